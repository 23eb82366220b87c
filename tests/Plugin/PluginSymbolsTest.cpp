// What the built plug-in exports, as the dynamic symbol table lists it.

#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <cxxabi.h>
#include <gtest/gtest.h>
#include <stdio.h>

namespace
{

struct Symbol
{
    char type;
    std::string name;      // as in the table
    std::string demangled; // as a person reads it
};

std::string Demangle(const std::string& name)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), std::free);
    return status == 0 && text ? std::string(text.get()) : name;
}

// The defined dynamic symbols of `path`, from nm; fails the test when nm cannot be run.
std::vector<Symbol> DefinedSymbols(const std::string& path)
{
    std::vector<Symbol> symbols;
    const std::string command = "nm -D --defined-only '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
    {
        ADD_FAILURE() << "cannot run " << command;
        return symbols;
    }
    std::string output;
    char chunk[4096];
    std::size_t count;
    while ((count = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, count);
    EXPECT_EQ(pclose(pipe), 0) << command;

    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name)
            symbols.push_back({type[0], name, Demangle(name)});
    }
    return symbols;
}

TEST(KivPluginSymbols, ExportsTheEntryAndTheFactoryOnly)
{
    const std::vector<Symbol> symbols = DefinedSymbols(KIV_PLUGIN_PATH);
    ASSERT_FALSE(symbols.empty());

    const std::set<std::string> functions = {
        "LoadFormat",
        "KivImportExport::KivDataObjectFactory::Create()",
        "KivImportExport::KivDataObjectFactory::operator=(KivImportExport::KivDataObjectFactory "
        "const&)",
    };
    // The document's two classes keep their type information visible for casts by the host.
    std::set<std::string> typeData;
    for (const char* kind : {"typeinfo for ", "typeinfo name for ", "vtable for "})
    {
        for (const char* type :
             {"KivImportExport::IKivDataObject", "KivImportExport::KivDataObject"})
            typeData.insert(std::string(kind) + type);
    }

    std::set<std::string> found;
    for (const Symbol& symbol : symbols)
    {
        found.insert(symbol.demangled);
        if (functions.count(symbol.demangled))
            EXPECT_EQ(symbol.type, 'T') << symbol.demangled;
        else
            EXPECT_TRUE(typeData.count(symbol.demangled))
                << "stray symbol " << symbol.type << " " << symbol.demangled;
    }
    for (const std::string& function : functions)
        EXPECT_TRUE(found.count(function)) << function << " is not exported";

    // The entry is found by its plain name, as a C function is.
    bool undecorated = false;
    for (const Symbol& symbol : symbols)
        undecorated = undecorated || (symbol.name == "LoadFormat" && symbol.type == 'T');
    EXPECT_TRUE(undecorated);
}

} // namespace
