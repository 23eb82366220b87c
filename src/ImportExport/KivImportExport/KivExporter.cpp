#include "ImportExport/KivImportExport/KivExporter.h"
