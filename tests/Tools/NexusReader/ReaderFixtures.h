#pragma once
// Reading NEXUS text from memory with kivhost's reader, and the tree it gives as Newick text again.

#include <cstddef>
#include <optional>
#include <string>

#include "Tools/NexusReader/NexusFileReader.h"
#include "Tools/NexusReader/ReadError.h"

namespace KivTest
{

NexusReader::NexusTree ReadTree(const std::string& text, const NexusReader::TreeChoice& choice = {},
                                std::size_t bufferSize = NexusReader::NexusTokenizer::kBufferSize,
                                bool countAll = true);

// The tree as Newick text again, without quotes: names, inner labels and lengths as read.
std::string Newick(const NexusReader::NexusTree& tree);

// What the reader threw for `text`, checked to be a ReadError; empty, with a failure at the
// caller's line, when it threw nothing.
std::optional<NexusReader::ReadError> ReadFailure(const std::string& text,
                                                  const NexusReader::TreeChoice& choice = {},
                                                  std::size_t bufferSize = 1 << 20,
                                                  const char* file = __builtin_FILE(),
                                                  int line = __builtin_LINE());

} // namespace KivTest
