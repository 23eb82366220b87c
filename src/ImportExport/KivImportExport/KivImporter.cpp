#include "ImportExport/KivImportExport/KivImporter.h"
