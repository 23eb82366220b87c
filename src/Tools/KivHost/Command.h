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

// A subcommand is its file, which defines its factory, and its row in main's table of commands;
// main adds it to the command line under the row's name and runs the one chosen.
class Command
{
public:
    virtual ~Command() = default;

    // Gives `command`, the subcommand on the command line, its description and options; they are
    // filled into the object.
    virtual void Add(CLI::App& command) = 0;

    // The job, once the plug-in is loaded: the exit status (0 done, 1 not every file passed).
    // A failed job throws HostError with its one line.
    virtual int Run(PluginDriver& plugin) = 0;
};

using CommandFactory = std::unique_ptr<Command> (*)();

} // namespace KivHost
