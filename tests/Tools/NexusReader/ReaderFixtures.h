#pragma once
// Reading NEXUS text from memory with kivhost's reader, and the tree it gives as Newick text again.

#include <cstddef>
#include <optional>
#include <string>

#include "Tools/NexusReader/NexusFileReader.h"
#include "Tools/NexusReader/ReadError.h"

namespace KivTest
{

// The default buffer, and buffers small enough that every token, comment and line break of the
// fixtures crosses a refill somewhere.
inline constexpr std::size_t kBufferSizes[] = {NexusReader::NexusTokenizer::kBufferSize, 4, 5, 7};

// A tree chosen from a file, and what the reader must give for it.
struct ChoiceCase
{
    const char* name;
    NexusReader::TreeChoice choice;
    bool countAll;
    const char* treeName;
    std::size_t index;
    std::size_t count;
    const char* newick;
};

// Reads `text` with the case's choice and checks the tree's name, place, count and Newick text.
void ExpectChosen(const std::string& text, const ChoiceCase& c,
                  std::size_t bufferSize = NexusReader::NexusTokenizer::kBufferSize);

NexusReader::NexusTree ReadTree(const std::string& text, const NexusReader::TreeChoice& choice = {},
                                std::size_t bufferSize = NexusReader::NexusTokenizer::kBufferSize,
                                bool countAll = true);

// The tree as Newick text again, without quotes: names, inner labels and lengths as read; with
// `annotations`, each node's after its label as "[KEY=VALUE|KEY=VALUE]".
std::string Newick(const NexusReader::NexusTree& tree, bool annotations = false);

// What the reader threw for `text`, checked to be a ReadError; empty, with a failure at the
// caller's line, when it threw nothing.
std::optional<NexusReader::ReadError> ReadFailure(const std::string& text,
                                                  const NexusReader::TreeChoice& choice = {},
                                                  std::size_t bufferSize = 1 << 20,
                                                  const char* file = __builtin_FILE(),
                                                  int line = __builtin_LINE());

} // namespace KivTest
