/*
 * Holds the plug-in's texts and hands them out by id. The table is registered with the host's
 * string loader by a static object, and KivString asks that loader rather than reading the table
 * itself.
 */
#include "ImportExport/KivImportExport/KivMessages.h"

#include "Bedrock/StringLoader.h"

namespace KivImportExport
{

namespace
{

// Rows pair an id with its text, and their order is not numeric: kNoNewickText (0xD80008) stands
// before kTreesBlockNotClosed (0xD80007). The ids carry the module number above their low 16 bits,
// 216 being 0xD8.
const Bedrock::StaticStringTable::StringEntry kMessages[] = {
    {kFormatName, L"KIV"},
    {kFilterText, L"Dendrogram Files (*.nex)"},
    {kImportFailed, L"Failed to import %1: %2"},
    {kExportFailed, L"Failed to export %1: %2"},
    {kReasonNotProvided, L"<Reason not provided>"},
    {kNoTreesBlock, L"Failed to find a TREES block in the file."},
    {kNoTranslateEntries, L"There needs to be a TRANSLATE block in the TREE block"},
    {kNoNewickText, L"This tree doesn't have a Newick representation."},
    {kNoLeafNames, L"This tree doesn't have any leaf names."},
    {kTreesBlockNotClosed, L"The TREES block is not closed by an END line."},
    {kNoNewickTree, L"The TREES block holds no tree in Newick notation."},
    {kWriteFailed, L"Failed to write the file."},
    {kReadFailed, L"Failed to read the file."},
};

// The library's one static object: registered at load, withdrawn at unload.
const Bedrock::StaticStringTable g_registration(kModuleNumber, kMessages,
                                                sizeof kMessages / sizeof kMessages[0]);

} // namespace

std::wstring KivString(std::uint32_t id)
{
    // Relies on g_registration having been constructed, so a static initialiser in another source
    // file may run too early to call this.
    return Bedrock::StringLoader::Instance().GetString(id);
}

} // namespace KivImportExport
