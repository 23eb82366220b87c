#pragma once
// The plug-in's face of a tree document, for the host: the record and the tree-model conversions.
// All inline, so a host can cast to it and call it without linking the plug-in.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "ImportExport/KivImportExport/KivImportExportExport.h"
#include "Plx/KivData.h"
#include "Plx/KivDataModel.h"

namespace KivImportExport
{

class KIVIMPORTEXPORT_EXPORT IKivDataObject
{
public:
    virtual ~IKivDataObject() = default;

    // The document's own pointer to its record (empty when it holds none); copy it to keep it.
    virtual const boost::shared_ptr<Plx::KivData>& GetData() const = 0;

    // Shares `data`; an empty pointer leaves the document without a record.
    virtual void SetData(const boost::shared_ptr<Plx::KivData>& data) = 0;

    // Fills a new record from the model's tree, leaf i named leafNames[i] under the label "i".
    virtual void LoadFromModel(Plx::KivDataModel& model,
                               const std::vector<std::string>& leafNames) = 0;

    // Copies the record's table into `table` and sets the model's tree up from the record, its
    // leaves labelled "0", "1", ... in leaf order. Throws Bedrock::Exception if the tree cannot be
    // set up from the record's Newick text.
    virtual void StoreToModel(Plx::KivDataModel& model, Plx::KivData::TranslateTable& table) = 0;
};

} // namespace KivImportExport
