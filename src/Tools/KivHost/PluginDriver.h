#pragma once
// kivhost's one way of driving the plug-in: import, export, the tree model, and their reports.

#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "ImportExport/KivImportExport/IKivDataObject.h"
#include "Plx/CTree.h"
#include "Plx/KivData.h"
#include "Plx/KivDataModel.h"
#include "Stowage/FileStreams.h"
#include "Stowage/Format.h"
#include "Tools/KivHost/PluginLibrary.h"

namespace KivHost
{

// Runs the plug-in the way the host runs it, for one job: it holds the job's document, its
// record and the tree model set up from it, and lets each go as soon as the job's next step no
// longer needs it, so that at no time two whole records, or a record beside a model it was made
// from, are held where one would do. Every call throws HostError for a failed job, with the one
// line to show: the plug-in's logged report as it stands, or what went wrong around it. Files
// are named as the user gave them. What it holds comes from the plug-in and must go before the
// plug-in library is unloaded.
class PluginDriver final
{
public:
    // Keeps `format` by reference; `createDocument` is the plug-in's document factory, where a
    // command makes documents of its own.
    explicit PluginDriver(Stowage::Format& format,
                          PluginLibrary::DocumentFactory createDocument = nullptr);

    ~PluginDriver();

    PluginDriver(const PluginDriver&) = delete;
    PluginDriver& operator=(const PluginDriver&) = delete;

    Stowage::Format& GetFormat() const { return m_format; }

    // The job's document is the one that the plug-in reads from `file`; its record. When the
    // plug-in cannot read a file that kivhost normalize can, the line says so.
    const Plx::KivData& Import(const std::string& file);

    // The job's document is a new one from the plug-in's factory, holding `record`, which the job
    // takes over; later reports name `file`.
    const Plx::KivData& Adopt(const boost::shared_ptr<Plx::KivData>& record,
                              const std::string& file);

    // The job's record, after Import or Adopt.
    const Plx::KivData& GetRecord() const;

    // Sets the job's tree model up from its record, as the host does (the document's
    // StoreToModel), and returns the tree. The record then keeps its table but lets its Newick
    // text go: the tree holds the shape. A tree that the model refuses is reported with the
    // file's name.
    const Plx::CTree& StoreToModel();

    // Replaces the job's record by the one that the plug-in makes from the model's tree, leaf i
    // named `leafNames[i]` under the label "i". The old record goes first, and the model after.
    void LoadFromModel(const std::vector<std::string>& leafNames);

    // Whether Export reads its file back before the file takes the target's place.
    enum class ReadBack
    {
        kVerify,
        kSkip
    };

    // Writes the job's document to `file`, replacing `file` only once the export has succeeded.
    // With kVerify, the written file is then imported again and must give the record back as
    // the writer's rules change it (ExportedRecord); where it does not, the job fails naming the
    // first difference, and `file` is left as it was. The check takes the record over, so that
    // only one whole record is held at a time: the document is left without one. A target that
    // is written directly (a device, a pipe) cannot be read back and is not checked.
    void Export(const std::string& file, ReadBack readBack);

    // The job is done with its document, record and model: they go now, before a last step that
    // needs room of its own.
    void Release();

    // The job is done and its output flushed and checked: what it still holds is left for the
    // process's end (LeaveAtExit) instead of being freed piece by piece.
    void LeaveForExit();

private:
    // Import from the open `stream`, whose reports name `file`.
    boost::shared_ptr<KivImportExport::IKivDataObject>
    ImportFrom(const boost::shared_ptr<Stowage::FileInputStream>& stream, const std::string& file,
               const std::string& progressText);

    KivImportExport::IKivDataObject& Document() const;

    // The read-back check of Export, on the written file at `path`.
    void Verify(const std::string& path, const std::string& file);

    Stowage::Format& m_format;
    PluginLibrary::DocumentFactory m_createDocument;
    std::string m_file;
    boost::shared_ptr<KivImportExport::IKivDataObject> m_document;
    std::unique_ptr<Plx::KivDataModel> m_model;
    boost::shared_ptr<KivImportExport::IKivDataObject> m_readBack;
};

} // namespace KivHost
