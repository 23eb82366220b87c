#pragma once
// Makes empty tree documents for a host that does not know the concrete class.

#include <boost/shared_ptr.hpp>

#include "ImportExport/KivImportExport/IKivDataObject.h"

namespace KivImportExport
{

class KivDataObjectFactory
{
public:
    // A new, empty KivDataObject; its shared control block destroys the whole object.
    KIVIMPORTEXPORT_EXPORT static boost::shared_ptr<IKivDataObject> Create();

    // The factory has no state: assigning changes nothing.
    KIVIMPORTEXPORT_EXPORT KivDataObjectFactory& operator=(const KivDataObjectFactory& other);
};

} // namespace KivImportExport
