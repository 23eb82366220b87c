#pragma once
// One kivhost subcommand: its place on the command line, and its job.

#include <memory>

namespace CLI
{
class App;
}

namespace KivHost
{

class PluginDriver;

// Each subcommand adds itself and its options to the command line; main runs the one chosen.
class Command
{
public:
    virtual ~Command() = default;

    // Adds the subcommand to `app` and returns it; its options are filled into the object.
    virtual CLI::App* Add(CLI::App& app) = 0;

    // The job, once the plug-in is loaded: the exit status (0 done, 1 not every file passed).
    // A failed job throws HostError with its one line.
    virtual int Run(PluginDriver& plugin) = 0;
};

std::unique_ptr<Command> MakeCheckCommand();
std::unique_ptr<Command> MakeDumpCommand();
std::unique_ptr<Command> MakeShowCommand();
std::unique_ptr<Command> MakeConvertCommand();
std::unique_ptr<Command> MakeDrawCommand();
std::unique_ptr<Command> MakeNormalizeCommand();

} // namespace KivHost
