#pragma once
// One kivhost subcommand: its place on the command line, what it needs set up, and its job.

#include <memory>
#include <string>
#include <vector>

namespace CLI
{
class App;
}

namespace KivHost
{

class PluginDriver;

// What a command needs before it runs, as flags of its row in main's table; main sets each up in
// one place for every command that has it.
enum Needs : unsigned
{
    kNothing = 0,
    // Reads the files Command::Reads gives: "-" among them is standard input.
    kReadsFiles = 1U << 0,
    // Writes the file Command::Writes gives: "-" is standard output.
    kWritesOut = 1U << 1,
    // Refuses an OUT that is the file it reads itself (it reads IN as it writes, or OUT is the
    // only copy of IN that a failed write would leave).
    kRefusesOutIsIn = 1U << 2,
};

// A subcommand is its file, which defines its factory, and its row in main's table of commands;
// main adds it to the command line under the row's name, sets up what the row says it needs and
// runs the one chosen.
class Command
{
public:
    virtual ~Command() = default;

    // Gives `command`, the subcommand on the command line, its description, options and footer;
    // they are filled into the object.
    virtual void Add(CLI::App& command) = 0;

    // The job, once the plug-in is loaded: the exit status (0 done, 1 not every file passed).
    // A failed job throws HostError with its one line.
    virtual int Run(PluginDriver& plugin) = 0;

    // The arguments that name the files read (kReadsFiles) and the file written (kWritesOut), as
    // the command line filled them in; main rewrites the standard streams' "-" in them.
    virtual std::vector<std::string*> Reads() { return {}; }

    virtual std::string* Writes() { return nullptr; }
};

using CommandFactory = std::unique_ptr<Command> (*)();

} // namespace KivHost
