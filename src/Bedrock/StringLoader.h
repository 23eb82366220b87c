#pragma once
// The host's string service: modules register message tables, texts are fetched by message id.

#include <cstdint>
#include <string>

#include "Bedrock/BedrockExport.h"

namespace Bedrock
{

class BEDROCK_EXPORT StaticStringTable
{
public:
    struct StringEntry
    {
        std::uint32_t id;
        const wchar_t* text;
    };

    // Registers `rowCount` rows starting at `rows` for as long as this object lives. The rows
    // must stay valid until then; they are not copied.
    StaticStringTable(std::uint32_t moduleNumber, const StringEntry* rows, std::uint32_t rowCount);
    virtual ~StaticStringTable();

    StaticStringTable(const StaticStringTable&) = delete;
    StaticStringTable& operator=(const StaticStringTable&) = delete;
};

// GetString, and the registration and withdrawal of tables, may run on any threads at once: the
// tables are locked for each call, so a call sees a table that a library withdraws on another
// thread whole or not at all.
class BEDROCK_EXPORT StringLoader
{
public:
    // The one string loader of the process; it lives until the process ends, so tables withdrawn
    // by libraries unloaded late never outlive it.
    static StringLoader& Instance();

    // The text of the most recently registered row with this id. An id that no registered table
    // holds gives "<no message 0xD80007>", naming the id, so that a missing row stays visible.
    std::wstring GetString(std::uint32_t id) const;

    StringLoader(const StringLoader&) = delete;
    StringLoader& operator=(const StringLoader&) = delete;

private:
    friend class StaticStringTable;
    StringLoader();
    ~StringLoader();

    // Registrations are told apart by their table object, so that withdrawing one of two tables
    // over the same rows keeps the other.
    void Register(const StaticStringTable* owner, std::uint32_t moduleNumber,
                  const StaticStringTable::StringEntry* rows, std::uint32_t rowCount);
    void Withdraw(const StaticStringTable* owner);

    struct Tables;
    Tables* m_tables;
};

} // namespace Bedrock
