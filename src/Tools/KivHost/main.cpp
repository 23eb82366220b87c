// kivhost: the command-line host of the NEXUS dendrogram plug-in. It loads the plug-in with
// dlopen and drives it through the format, importer, exporter and document interfaces only.

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Bedrock/Exception.h"
#include "Bedrock/Text.h"
#include "Tools/KivHost/HostCommands.h"
#include "Tools/KivHost/HostError.h"
#include "Tools/KivHost/PluginLibrary.h"

namespace
{

constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;

struct Options
{
    std::string plugin;
    std::string command;
    std::vector<std::string> files;
    std::string in;
    std::string out;
    bool viaModel = false;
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
    std::fprintf(stderr, "%s\n", line.c_str());
    return kFailed;
}

// Fills `options` from the command line; gives the exit status when there is nothing more to do
// (help, version, wrong usage), or -1 to run the command.
int ParseCommandLine(int argc, char** argv, Options& options)
{
    CLI::App app("Opens, views, checks and converts NEXUS dendrograms (.nex) through the KIV "
                 "plug-in, the way the host application does.",
                 "kivhost");
    app.set_version_flag("--version", "kivhost " KIV_HOST_VERSION);
    app.set_help_flag("-h,--help", "Show this help and exit");
    app.add_option("--plugin", options.plugin,
                   "The plug-in library to load (default: the one installed beside kivhost)")
        ->type_name("PATH");
    app.footer("Examples:\n"
               "  kivhost show examples/primates.nex\n"
               "  kivhost dump tree.nex > record.txt\n"
               "  kivhost check *.nex\n"
               "  kivhost convert --via-model in.nex out.nex\n\n"
               "Exit status: 0 done, 1 the job failed (one line on standard error), 2 wrong "
               "usage.\n");
    app.require_subcommand(1);
    // --plugin may also follow the subcommand.
    app.fallthrough();

    CLI::App* check = app.add_subcommand("check", "Tell for each FILE whether it is NEXUS");
    check->add_option("FILE", options.files, "Files to check")->required()->type_name("");
    CLI::App* dump = app.add_subcommand(
        "dump", "Print the tree record exactly: Newick text, then label<TAB>name lines");
    dump->add_option("FILE", options.in, "NEXUS file")->required()->type_name("");
    CLI::App* show =
        app.add_subcommand("show", "Draw the dendrogram with leaf names and branch lengths");
    show->add_option("FILE", options.in, "NEXUS file")->required()->type_name("");
    CLI::App* convert =
        app.add_subcommand("convert", "Read IN and write it to OUT as NEXUS, replacing OUT only "
                                      "when the whole file was written");
    convert->add_option("IN", options.in, "NEXUS file to read")->required()->type_name("");
    convert->add_option("OUT", options.out, "NEXUS file to write")->required()->type_name("");
    convert->add_flag("--via-model", options.viaModel,
                      "Go through the host's tree model: OUT gets the labels 0, 1, 2, ...");

    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::CallForHelp& e)
    {
        return app.exit(e);
    }
    catch (const CLI::CallForVersion& e)
    {
        return app.exit(e);
    }
    catch (const CLI::ParseError& e)
    {
        // A mistyped command is left over as an argument of its own.
        const std::vector<std::string> extra = app.remaining();
        if (app.get_subcommands().empty() && !extra.empty() && extra.front()[0] != '-')
            std::fprintf(stderr, "kivhost: unknown command %s (see kivhost --help)\n",
                         extra.front().c_str());
        else
            std::fprintf(stderr, "kivhost: %s (see kivhost --help)\n", e.what());
        return kWrongUsage;
    }
    options.command = app.get_subcommands().front()->get_name();
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        Options options;
        const int status = ParseCommandLine(argc, argv, options);
        if (status >= 0)
            return status;

        // Declared first, so it unloads the library last: after the format, importers,
        // exporters and documents that the plug-in made.
        const KivHost::PluginLibrary library(
            options.plugin.empty() ? KivHost::PluginLibrary::DefaultPath() : options.plugin);
        try
        {
            const auto format = library.LoadFormat();
            KivHost::HostCommands commands(*format);
            if (options.command == "check")
                return commands.Check(options.files) ? 0 : kFailed;
            if (options.command == "dump")
                commands.Dump(options.in);
            else if (options.command == "show")
                commands.Show(options.in);
            else
                commands.Convert(options.in, options.out, options.viaModel);
            return 0;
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
