#include "ImportExport/KivImportExport/KivDataObjectFactory.h"
