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
#include "Tools/KivHost/ExportedRecord.h"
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

    // What an import gives: the record, or the one line that tells why there is none (the
    // plug-in's report, or a file that cannot be opened).
    struct Imported
    {
        const Plx::KivData* record = nullptr;
        std::string report;

        explicit operator bool() const { return record != nullptr; }
    };

    // The job's document is the one that the plug-in reads from `file`, where it can; what it
    // gave. Throws only where the plug-in fails otherwise than by its report (no memory).
    Imported TryImport(const std::string& file) { return TryImport(file, file); }

    // TryImport of the text at `path`, which reports name `file`.
    Imported TryImport(const std::string& file, const std::string& path);

    // TryImport, whose report is the job's failure.
    const Plx::KivData& Import(const std::string& file);

    // The job's document is a new one from the plug-in's factory, holding `record`, which the job
    // takes over; later reports name `file`.
    const Plx::KivData& Adopt(const boost::shared_ptr<Plx::KivData>& record,
                              const std::string& file);

    // The job's record, after Import or Adopt, and until StoreToModel takes it.
    const Plx::KivData& GetRecord() const;

    // The job's tree in the host's model, and the leaf names by label that its record held: the
    // driver holds them until LoadFromModel or Release, and a caller may take names out of them.
    struct ModelTree
    {
        const Plx::CTree& tree;
        Plx::KivData::TranslateTable& names;
    };

    // Sets the job's tree model up from its record, as the host does (the document's
    // StoreToModel, given the record's own table, so that the table is never copied). The record
    // goes: the tree holds the shape, and the driver the table, until Release. A tree that the
    // model refuses is reported with the file's name, and the record stays.
    ModelTree StoreToModel();

    // Replaces the model by the record that the plug-in makes from its tree, leaf i named
    // `leafNames[i]` under the label "i". The old table goes first, and the model after.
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
    // is written directly (a device, a pipe by its name) cannot be read back and is not checked;
    // one that names a descriptor (/dev/stdout, "-") is checked before it gets the text.
    void Export(const std::string& file, ReadBack readBack);

    // The job is done with its document, record and model: they go now, before a last step that
    // needs room of its own.
    void Release();

    // The job is done and its output flushed and checked: what it still holds is left for the
    // process's end (LeaveAtExit) instead of being freed piece by piece.
    void LeaveForExit();

private:
    KivImportExport::IKivDataObject& Document() const;

    // The read-back check of Export, on the written file at `path`, against the record as it was
    // written (its Newick text still to come from the record).
    void Verify(const std::string& path, const std::string& file, ExportedRecord written);

    // The document read from `stream`, whose reports name `file`; none, with `report` set, where
    // the plug-in reported a failure.
    boost::shared_ptr<KivImportExport::IKivDataObject>
    TryImportFrom(const boost::shared_ptr<Stowage::FileInputStream>& stream,
                  const std::string& file, const std::string& progressText, std::string& report);

    Stowage::Format& m_format;
    PluginLibrary::DocumentFactory m_createDocument;
    std::string m_file;
    boost::shared_ptr<KivImportExport::IKivDataObject> m_document;
    std::unique_ptr<Plx::KivDataModel> m_model;
    Plx::KivData::TranslateTable m_modelNames;
    boost::shared_ptr<KivImportExport::IKivDataObject> m_readBack;
};

} // namespace KivHost
