#include "ImportExport/KivImportExport/KivDataObjectFactory.h"

#include <boost/make_shared.hpp>

#include "ImportExport/KivImportExport/KivDataObject.h"

namespace KivImportExport
{

boost::shared_ptr<IKivDataObject> KivDataObjectFactory::Create()
{
    // One allocation for the object and its control block, which destroys the whole
    // KivDataObject whichever face the last owner holds; nothing is left when it fails.
    return boost::make_shared<KivDataObject>();
}

KivDataObjectFactory& KivDataObjectFactory::operator=(const KivDataObjectFactory&)
{
    return *this;
}

} // namespace KivImportExport
