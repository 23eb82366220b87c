#include "ImportExport/KivImportExport/KivFormat.h"
