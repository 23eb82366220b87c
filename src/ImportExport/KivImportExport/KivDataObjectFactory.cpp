#include "ImportExport/KivImportExport/KivDataObjectFactory.h"

#include "ImportExport/KivImportExport/KivDataObject.h"

namespace KivImportExport
{

boost::shared_ptr<IKivDataObject> KivDataObjectFactory::Create()
{
    // boost::shared_ptr deletes the object itself if making the control block fails.
    return boost::shared_ptr<IKivDataObject>(new KivDataObject);
}

KivDataObjectFactory& KivDataObjectFactory::operator=(const KivDataObjectFactory&)
{
    return *this;
}

} // namespace KivImportExport
