/*
 * Serves message texts from tables that StaticStringTable objects add in their constructor and
 * remove in their destructor. All of them go through the one Instance(), whose list of tables is
 * guarded by a single mutex. The list only points at the registered rows, so GetString reads them
 * under that lock and hands back a copy.
 */
#include "Bedrock/StringLoader.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace Bedrock
{

struct StringLoader::Tables
{
    struct Table
    {
        const StaticStringTable* owner;
        std::uint32_t moduleNumber;
        const StaticStringTable::StringEntry* rows;
        std::uint32_t rowCount;
    };

    mutable std::mutex mutex;
    std::vector<Table> tables; // in order of registration; later ones win
};

StringLoader::StringLoader() : m_tables(new Tables) {}

StringLoader::~StringLoader()
{
    delete m_tables;
}

StringLoader& StringLoader::Instance()
{
    // Never destroyed: libraries may withdraw their tables from their own static destructors,
    // in whatever order the loader runs them at exit.
    static StringLoader* instance = new StringLoader;
    return *instance;
}

std::wstring StringLoader::GetString(std::uint32_t id) const
{
    {
        // The returned wstring is built before this lock is released, so a table cannot be
        // withdrawn while its text is being copied.
        std::lock_guard<std::mutex> lock(m_tables->mutex);
        // Newest table first, but within a table the first matching row wins. A row with null text
        // is passed over, so an older table can still supply the id.
        for (auto table = m_tables->tables.rbegin(); table != m_tables->tables.rend(); ++table)
            for (std::uint32_t i = 0; i < table->rowCount; ++i)
                if (table->rows[i].id == id && table->rows[i].text)
                    return table->rows[i].text;
    }
    // The longest result is 14 characters, 8 hex digits, ">" and the terminator: 24 of the 32.
    wchar_t missing[32];
    std::swprintf(missing, sizeof missing / sizeof missing[0], L"<no message 0x%X>", id);
    return missing;
}

void StringLoader::Register(const StaticStringTable* owner, std::uint32_t moduleNumber,
                            const StaticStringTable::StringEntry* rows, std::uint32_t rowCount)
{
    std::lock_guard<std::mutex> lock(m_tables->mutex);
    // Null rows are stored with a count of 0, so GetString never reads through the pointer.
    m_tables->tables.push_back({owner, moduleNumber, rows, rows ? rowCount : 0});
}

void StringLoader::Withdraw(const StaticStringTable* owner)
{
    std::lock_guard<std::mutex> lock(m_tables->mutex);
    auto& tables = m_tables->tables;
    tables.erase(std::remove_if(tables.begin(), tables.end(),
                                [owner](const Tables::Table& t) { return t.owner == owner; }),
                 tables.end());
}

StaticStringTable::StaticStringTable(std::uint32_t moduleNumber, const StringEntry* rows,
                                     std::uint32_t rowCount)
{
    StringLoader::Instance().Register(this, moduleNumber, rows, rowCount);
}

StaticStringTable::~StaticStringTable()
{
    StringLoader::Instance().Withdraw(this);
}

} // namespace Bedrock
