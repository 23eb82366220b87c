#include "ImportExport/KivImportExport/KivFormat.h"

#include <string>
#include <string_view>

#include <boost/make_shared.hpp>

#include "Bedrock/LogContext.h"
#include "Bedrock/Text.h"
#include "ImportExport/KivImportExport/KivExporter.h"
#include "ImportExport/KivImportExport/KivImporter.h"
#include "ImportExport/KivImportExport/KivMessages.h"

namespace KivImportExport
{

namespace
{

// One line read is asked for at most this many bytes; the buffer keeps one more for the NUL.
constexpr std::int32_t kCheckSize = 512;
// The host's line-read mode for content checks.
constexpr std::int32_t kCheckReadMode = 113;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

} // namespace

KivFormat::KivFormat() : Stowage::Format(false) {}

KivFormat::~KivFormat() = default;

boost::shared_ptr<Stowage::Exporter>
KivFormat::CreateExporter(boost::shared_ptr<Stowage::OutputStream> stream, std::uint32_t, void*)
{
    return boost::make_shared<KivExporter>(stream);
}

boost::shared_ptr<Stowage::Importer>
KivFormat::CreateImporter(boost::shared_ptr<Stowage::InputStream> stream, std::uint32_t, void*)
{
    return boost::make_shared<KivImporter>(stream);
}

bool KivFormat::CheckContent(boost::shared_ptr<Stowage::InputStream> stream)
{
    if (!stream)
        return false;
    // What the stream logs while it is only probed is of no interest to anyone.
    Bedrock::LogContext log(Bedrock::ILogContext::kInfo);
    char buffer[kCheckSize + 1] = {};
    const std::int32_t count = stream->Read(buffer, kCheckSize, log, kCheckReadMode);
    // A count past the capacity breaks Read's contract; the NUL below must stay in the buffer.
    if (count <= 0 || count > kCheckSize)
        return false;
    buffer[count] = '\0';
    // Only the whole first line counts: "#NEXUS" followed by more text on it is no match. Editors
    // may put a byte-order mark before it and blanks after it, which change nothing.
    std::string_view line(buffer);
    if (line.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        line.remove_prefix(kByteOrderMark.size());
    const std::size_t last = line.find_last_not_of(" \t\r");
    line = line.substr(0, last == std::string_view::npos ? 0 : last + 1);
    return Bedrock::ToUpper(std::string(line)) == "#NEXUS";
}

bool KivFormat::IsFormatFlagA()
{
    return true;
}

bool KivFormat::IsFormatFlagB()
{
    return true;
}

bool KivFormat::IsFormatFlagC()
{
    return false;
}

bool KivFormat::AcceptsDataObject(boost::shared_ptr<Stowage::IDataObject>)
{
    return true;
}

bool KivFormat::IsFormatFlagD()
{
    return false;
}

bool KivFormat::IsFormatFlagE()
{
    return false;
}

std::wstring KivFormat::GetFormatNameA()
{
    return KivString(kFormatName);
}

std::wstring KivFormat::GetFormatNameB()
{
    return KivString(kFormatName);
}

std::wstring KivFormat::GetFilterText()
{
    return KivString(kFilterText);
}

std::wstring KivFormat::GetFormatNameC()
{
    return KivString(kFormatName);
}

std::wstring KivFormat::GetFormatNameD()
{
    return KivString(kFormatName);
}

} // namespace KivImportExport

extern "C" Stowage::Format* LoadFormat(std::int32_t version)
{
    if (version != 0)
        return nullptr;
    return new KivImportExport::KivFormat;
}
