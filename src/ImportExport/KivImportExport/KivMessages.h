#pragma once
// The plug-in's message ids (module 216) and the one way to fetch their texts.

#include <cstdint>
#include <string>

namespace KivImportExport
{

constexpr std::uint32_t kModuleNumber = 216;

constexpr std::uint32_t kFormatName = 0xD80000;
constexpr std::uint32_t kFilterText = 0xD80001;
constexpr std::uint32_t kImportFailed = 0xD80002;
constexpr std::uint32_t kExportFailed = 0xD80003;
constexpr std::uint32_t kReasonNotProvided = 0xD80004;
constexpr std::uint32_t kNoTreesBlock = 0xD80005;
constexpr std::uint32_t kNoTranslateEntries = 0xD80006;
constexpr std::uint32_t kTreesBlockNotClosed = 0xD80007;
constexpr std::uint32_t kNoNewickText = 0xD80008;
constexpr std::uint32_t kNoLeafNames = 0xD80009;
constexpr std::uint32_t kNoNewickTree = 0xD8000A;
constexpr std::uint32_t kWriteFailed = 0xD8000B;
constexpr std::uint32_t kReadFailed = 0xD8000C;

// The text of `id`, fetched from the host's string loader at every call; nothing is cached.
std::wstring KivString(std::uint32_t id);

} // namespace KivImportExport
