// kivhost: the command-line host of the NEXUS dendrogram plug-in. It loads the plug-in with
// dlopen and drives it through the format, importer, exporter and document interfaces only.

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "Bedrock/Exception.h"
#include "Bedrock/Text.h"
#include "Tools/KivHost/Command.h"
#include "Tools/KivHost/HostError.h"
#include "Tools/KivHost/PluginDriver.h"
#include "Tools/KivHost/PluginLibrary.h"
#include "Tools/KivHost/SameFile.h"
#include "Tools/KivHost/StandardDescriptors.h"
#include "Tools/KivHost/StandardOutput.h"
#include "Tools/KivHost/TerminalText.h"

namespace
{

using KivHost::Command;
using KivHost::CommandFactory;
using KivHost::ReportLine;

constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;

} // namespace

// The subcommands, in the order that --help lists them, each with what it needs set up: a
// subcommand is its file, which defines Make<Name>Command, and its row here.
// clang-format off
#define KIVHOST_COMMANDS(ROW)                                                                      \
    ROW(check,     Check,     kReadsFiles)                                                         \
    ROW(dump,      Dump,      kReadsFiles)                                                         \
    ROW(show,      Show,      kReadsFiles)                                                         \
    ROW(convert,   Convert,   kReadsFiles | kWritesOut)                                            \
    ROW(draw,      Draw,      kReadsFiles | kWritesOut | kRefusesOutIsIn)                          \
    ROW(normalize, Normalize, kReadsFiles | kWritesOut | kRefusesOutIsIn)

// clang-format on

namespace KivHost
{
#define KIVHOST_DECLARE_COMMAND(name, Name, needs) std::unique_ptr<Command> Make##Name##Command();
KIVHOST_COMMANDS(KIVHOST_DECLARE_COMMAND)
#undef KIVHOST_DECLARE_COMMAND
} // namespace KivHost

namespace
{

using KivHost::kReadsFiles;
using KivHost::kRefusesOutIsIn;
using KivHost::kWritesOut;

struct CommandRow
{
    const char* name;
    CommandFactory make;
    unsigned needs;
};

constexpr CommandRow kCommands[] = {
#define KIVHOST_COMMAND_ROW(name, Name, needs) {#name, KivHost::Make##Name##Command, needs},
    KIVHOST_COMMANDS(KIVHOST_COMMAND_ROW)
#undef KIVHOST_COMMAND_ROW
};

// The one line for the exception in flight. Called while the plug-in is still loaded, since an
// exception that it raised may need its code.
int ReportFailure()
{
    std::string line;
    try
    {
        throw;
    }
    catch (const KivHost::HostError& e)
    {
        line = e.what();
    }
    catch (const Bedrock::Exception& e)
    {
        line = Bedrock::NarrowUtf8(e.GetMessageText());
    }
    catch (const std::bad_alloc&)
    {
        line = "kivhost: out of memory";
    }
    catch (const std::exception& e)
    {
        line = std::string("kivhost: ") + e.what();
    }
    catch (...)
    {
        line = "kivhost: unexpected failure";
    }
    std::fflush(stdout);
    ReportLine(line);
    return kFailed;
}

// Help and the version are results on standard output like any other: a failed write of them is
// a failed job.
int PrintHelp(const CLI::App& app, const CLI::Error& request)
{
    std::ostringstream text;
    const int status = app.exit(request, text);
    try
    {
        KivHost::StandardOutput out;
        out.Write(text.str());
        out.Flush();
    }
    catch (const KivHost::HostError& e)
    {
        ReportLine(e.what());
        return kFailed;
    }
    return status;
}

// The chosen command from the command line, with its options filled in; or the exit status when
// there is nothing more to do (help, version, wrong usage).
struct Parsed
{
    std::unique_ptr<Command> command;
    int status = 0;
    const char* name = nullptr;
    unsigned needs = KivHost::kNothing;
};

// kivhost's own description and options, before the commands are added.
void Describe(CLI::App& app, std::string& plugin)
{
    app.description("Opens, views, checks, converts and draws NEXUS dendrograms (.nex) through "
                    "the KIV plug-in, the way the host application does.");
    app.set_version_flag("--version", "kivhost " KIV_HOST_VERSION);
    app.set_help_flag("-h,--help", "Show this help and exit");
    app.add_option("--plugin", plugin,
                   "The plug-in library to load (default: the one installed beside kivhost)")
        ->type_name("PATH");
}

// What `needs` lets "-" mean, for the help of a command.
std::string StreamsNote(unsigned needs)
{
    if ((needs & KivHost::kReadsFiles) == 0)
        return {};
    if ((needs & KivHost::kWritesOut) == 0)
        return "A file to read named - is standard input, read once; a file of that name is ./-.";
    return "A file to read named - is standard input, read once, and OUT - is standard output; a "
           "file of that name is ./-.";
}

// The first example of a command's footer, the line that begins with "  kivhost ".
std::string FirstExample(const std::string& footer)
{
    const std::size_t start = footer.find("\n  kivhost ");
    if (start == std::string::npos)
        return {};
    const std::size_t end = footer.find('\n', start + 1);
    return footer.substr(start + 1, end == std::string::npos ? end : end - start - 1);
}

// Each command's footer starts with what its row lets "-" mean; kivhost's own footer gives the
// first example of each.
void AddFooters(CLI::App& app, const std::vector<CLI::App*>& subcommands)
{
    std::string examples = "Examples:";
    for (std::size_t i = 0; i < subcommands.size(); ++i)
    {
        CLI::App& command = *subcommands[i];
        const std::string own = command.get_footer();
        const std::string example = FirstExample(own);
        if (!example.empty())
            examples += "\n" + example;
        const std::string note = StreamsNote(kCommands[i].needs);
        if (!note.empty())
            command.footer(own.empty() ? note : note + "\n\n" + own);
    }
    app.footer(examples +
               "\n\nExit status: 0 done, 1 the job failed (one line on standard error), 2 wrong "
               "usage.\n");
}

// The one line for a command line that does not parse.
void ReportWrongUsage(const CLI::App& app, const CLI::ParseError& e)
{
    // A mistyped command or option is left over as an argument of its own; an option is named
    // without a value given to it with "=".
    const std::vector<std::string> extra = app.remaining(true);
    const std::string first = extra.empty() ? std::string() : extra.front();
    if (first.size() > 1 && first[0] == '-')
        ReportLine("kivhost: unknown option " + first.substr(0, first.find('=')) +
                   " (see kivhost --help)");
    else if (app.get_subcommands().empty() && !first.empty())
        ReportLine("kivhost: unknown command " + first + " (see kivhost --help)");
    else
        ReportLine(std::string("kivhost: ") + e.what() + " (see kivhost --help)");
}

Parsed ParseCommandLine(int argc, char** argv, std::string& plugin)
{
    CLI::App app("", "kivhost");
    Describe(app, plugin);
    app.require_subcommand(1);
    // --plugin may also follow the subcommand.
    app.fallthrough();
    std::vector<std::unique_ptr<Command>> commands;
    std::vector<CLI::App*> subcommands;
    for (const CommandRow& row : kCommands)
    {
        commands.push_back(row.make());
        subcommands.push_back(app.add_subcommand(row.name));
        commands.back()->Add(*subcommands.back());
    }
    AddFooters(app, subcommands);

    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::CallForHelp& e)
    {
        return {nullptr, PrintHelp(app, e)};
    }
    catch (const CLI::CallForVersion& e)
    {
        return {nullptr, PrintHelp(app, e)};
    }
    catch (const CLI::ParseError& e)
    {
        ReportWrongUsage(app, e);
        return {nullptr, kWrongUsage};
    }
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (subcommands[i]->parsed())
            return {std::move(commands[i]), 0, kCommands[i].name, kCommands[i].needs};
    return {nullptr, kWrongUsage};
}

// The set-up that the chosen command's row asks for: "-" made the standard stream that it stands
// for, and an OUT that is the file read refused.
void SetUp(const Parsed& parsed)
{
    Command& command = *parsed.command;
    const std::vector<std::string*> reads = command.Reads();
    std::string* const writes = command.Writes();
    if ((parsed.needs & KivHost::kReadsFiles) != 0)
        for (std::string* file : reads)
            if (*file == "-")
                *file = "/dev/stdin";
    if ((parsed.needs & KivHost::kWritesOut) != 0 && writes != nullptr && *writes == "-")
        *writes = "/dev/stdout";
    if ((parsed.needs & KivHost::kRefusesOutIsIn) != 0 && writes != nullptr)
        for (const std::string* file : reads)
            KivHost::RefuseToOverwrite(*file, *writes, parsed.name);
}

} // namespace

int main(int argc, char** argv)
{
    if (!KivHost::HoldStandardDescriptors())
    {
        ReportLine("kivhost: cannot open /dev/null in the place of a closed standard descriptor");
        return kFailed;
    }
    try
    {
        std::string pluginPath;
        const Parsed parsed = ParseCommandLine(argc, argv, pluginPath);
        if (!parsed.command)
            return parsed.status;
        SetUp(parsed);

        // Declared first, so it unloads the library last: after the format, importers,
        // exporters and documents that the plug-in made.
        const KivHost::PluginLibrary library(
            pluginPath.empty() ? KivHost::PluginLibrary::DefaultPath() : pluginPath);
        try
        {
            const auto format = library.LoadFormat();
            KivHost::PluginDriver plugin(*format, library.GetDocumentFactory());
            const int status = parsed.command->Run(plugin);
            plugin.LeaveForExit();
            return status;
        }
        catch (...)
        {
            return ReportFailure();
        }
    }
    catch (...)
    {
        return ReportFailure();
    }
}
