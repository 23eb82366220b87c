#pragma once
// kivhost's one way of driving the plug-in: import, export, the tree model, and their reports.

#include <string>

#include <boost/shared_ptr.hpp>

#include "ImportExport/KivImportExport/IKivDataObject.h"
#include "Plx/KivData.h"
#include "Plx/KivDataModel.h"
#include "Stowage/FileStreams.h"
#include "Stowage/Format.h"

namespace KivHost
{

// Runs the plug-in the way the host runs it. Every call throws HostError for a failed job, with
// the one line to show: the plug-in's logged report as it stands, or what went wrong around it.
// Files are named as the user gave them. Only the documents handed out hold on to plug-in
// objects; they must go before the plug-in library is unloaded.
class PluginDriver final
{
public:
    using DocumentFactory = boost::shared_ptr<KivImportExport::IKivDataObject> (*)();

    // Keeps `format` by reference; `createDocument` is the plug-in's document factory, where a
    // command makes documents of its own.
    explicit PluginDriver(Stowage::Format& format, DocumentFactory createDocument = nullptr);

    Stowage::Format& GetFormat() const { return m_format; }

    // The tree document that the plug-in reads from `file`, with a record. When the plug-in
    // cannot read a file that kivhost normalize can, the line says so.
    boost::shared_ptr<KivImportExport::IKivDataObject> Import(const std::string& file);

    // A new, empty tree document from the plug-in's factory.
    boost::shared_ptr<KivImportExport::IKivDataObject> CreateDocument() const;

    // Whether Export reads its file back before the file takes the target's place.
    enum class ReadBack
    {
        kVerify,
        kSkip
    };

    // Writes `document` to `file`, replacing `file` only once the export has succeeded. With
    // kVerify, the written file is then imported again and must give the record back as the
    // writer's rules change it (ExportedRecord); where it does not, the job fails naming the
    // first difference, and `file` is left as it was. To keep only one whole record at a time,
    // the check takes the record over: `document` is left without one. A target that is written
    // directly (a device, a pipe) cannot be read back and is not checked.
    void Export(const boost::shared_ptr<KivImportExport::IKivDataObject>& document,
                const std::string& file, ReadBack readBack);

    // Sets `model`'s tree (a new, empty CTree) up from the document's record, and returns the
    // translation table that goes with it: RecordTable. A tree that the model refuses is
    // reported with `file`'s name.
    static const Plx::KivData::TranslateTable&
    StoreToModel(KivImportExport::IKivDataObject& document, Plx::KivDataModel& model,
                 const std::string& file);

    // The record's own table, writable: the one place where kivhost writes through the record's
    // const face. StoreToModel assigns the record's table to the table it is given; given this
    // one, that is a self-assignment, which leaves it as it is, so a table of a million entries
    // is never held twice (the document's tests pin that it assigns). A caller may also move the
    // table out once the tree is set up, when the record is about to be dropped.
    static Plx::KivData::TranslateTable& RecordTable(KivImportExport::IKivDataObject& document);

private:
    // Import from the open `stream`, whose reports name `file`.
    boost::shared_ptr<KivImportExport::IKivDataObject>
    ImportFrom(const boost::shared_ptr<Stowage::FileInputStream>& stream, const std::string& file,
               const std::string& progressText);

    // The read-back check of Export, on the written file at `path`.
    void Verify(KivImportExport::IKivDataObject& document, const std::string& path,
                const std::string& file);

    Stowage::Format& m_format;
    DocumentFactory m_createDocument;
};

} // namespace KivHost
