#pragma once
// A tree of any NEXUS file, read with kivhost's own reader and made into the record that the
// plug-in would hold: what normalize writes, and what draw draws of a file the plug-in cannot read.

#include <cstddef>
#include <string>
#include <string_view>

#include "Plx/KivData.h"
#include "Tools/NexusReader/NexusTree.h"

namespace CLI
{
class App;
}

namespace KivHost
{

// The names that had to change: how many, and the first in the order of the tree; leaves
// without a name among them, which are given one.
struct NameChanges
{
    std::size_t count = 0;
    std::string from;
    std::string to;
    std::size_t unnamed = 0;
    std::string firstUnnamed;

    void Note(std::string_view original, const std::string& changed);
    void NoteUnnamed(const std::string& given);
    // "2 names changed to fit ..., the first ...; 1 leaf without a name named "unnamed_leaf_3"",
    // `written` or not ("would change", "would be named").
    std::string Describe(bool written) const;
};

// Adds --tree N|NAME to `command`, filled into `choice`: "" for the first tree.
void AddTreeOption(CLI::App& command, std::string& choice);

// The tree `choice` of `file` (AddTreeOption), with `support`'s annotation values as inner
// labels where it is not empty. Throws HostError with one line: the file that cannot be opened,
// or the place of the first fault, what was expected and what was found. The text is read from
// `path` where it is given, and reports still name `file`.
NexusReader::NexusTree ReadNexusTree(const std::string& file, const std::string& choice,
                                     const std::string& support = "", const std::string& path = "");

// "tree "NAME" of FILE (tree I of N)", with what cut the count short where something did:
// "tree "STATE_990000" of run.trees (tree 100 of 100 complete; the file ends inside the TREES
// block begun at 14:1)".
std::string TreeOfFile(const NexusReader::NexusTree& tree, const std::string& file);

// What reading the file passed by or read otherwise than written, each after "; ": blocks and
// text skipped, what the reader could not be sure of, support taken from annotations, the
// annotations' keys that were dropped (last).
std::string ReadingNotes(const NexusReader::NexusTree& tree);

// The first two of ReadingNotes alone, for a reader of the tree that says what it does with the
// annotations itself (draw): blocks and text skipped, what the reader could not be sure of.
std::string SkipsAndDoubts(const NexusReader::NexusTree& tree);

// "tree I of N", with what cut the count short where something did.
std::string CountOfTrees(const NexusReader::NexusTree& tree);

// Why a strict reading refuses the tree: "tree I of N" with the damage after it and what the
// reader could not be sure of, each after "; "; empty where there is neither.
std::string StrictRefusal(const NexusReader::NexusTree& tree);

// A name as a report shows it (Bedrock::kReportText): cut after 80 characters with an
// ellipsis, its controls and each byte that is not part of well-formed UTF-8 written \xHH, so
// that the line stays short and true.
std::string ShownName(std::string_view name);

// The record of `tree` for the plug-in to write: leaves labelled 1..n in their order, their names
// fitted to the plug-in's form (so that it writes and reads them back the same) in the table,
// the Newick text with its branch lengths as read and its inner labels fitted; every change is
// noted in `changes`. A leaf without a name, which a TRANSLATE entry cannot hold, is named for
// what it is and its number, "unnamed_leaf_2". Throws HostError, naming `file`, for a tree that
// is a bare leaf or that has too many leaves.
void MakeRecord(const NexusReader::NexusTree& tree, const std::string& file, Plx::KivData& record,
                NameChanges& changes);

} // namespace KivHost
