#pragma once
// The tree document: a Stowage document that shares one tree record.

#include "ImportExport/KivImportExport/IKivDataObject.h"
#include "Stowage/DataObject.h"

namespace KivImportExport
{

// Not exported: the host reaches it only through IKivDataObject and Stowage::IDataObject, whose
// type information is visible, and through KivDataObjectFactory::Create.
class KivDataObject final : public IKivDataObject, public Stowage::DataObject
{
public:
    // The document's type is the text of kFormatName ("KIV"); it starts without a record.
    KivDataObject();
    ~KivDataObject() override;

    const boost::shared_ptr<Plx::KivData>& GetData() const override;
    void SetData(const boost::shared_ptr<Plx::KivData>& data) override;
    void LoadFromModel(Plx::KivDataModel& model,
                       const std::vector<std::string>& leafNames) override;
    void StoreToModel(Plx::KivDataModel& model, Plx::KivData::TranslateTable& table) override;

private:
    boost::shared_ptr<Plx::KivData> m_data;
};

} // namespace KivImportExport
