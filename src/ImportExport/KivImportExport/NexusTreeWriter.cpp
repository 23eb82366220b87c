#include "ImportExport/KivImportExport/NexusTreeWriter.h"
