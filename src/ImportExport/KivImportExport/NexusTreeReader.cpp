#include "ImportExport/KivImportExport/NexusTreeReader.h"
