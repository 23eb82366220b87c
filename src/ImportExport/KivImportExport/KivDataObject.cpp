#include "ImportExport/KivImportExport/KivDataObject.h"
