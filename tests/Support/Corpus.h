#pragma once
// The folder of real NEXUS files that the robustness tests read, when it is there.

#include <filesystem>
#include <string>
#include <vector>

namespace KivTest
{

// KIV_CORPUS_DIR/nexus; it may be absent on a clone of the project alone.
std::filesystem::path CorpusFolder();

// The names of the corpus's files, sorted (not its README or hidden files), or one empty name
// when there are none, so that a parameterised test has a case that can skip with a message.
std::vector<std::string> CorpusFiles();

// A test name for a file of CorpusFiles(): its name with every character but letters and digits
// made "_", or "absent" for the empty name.
std::string CorpusTestName(const std::string& file);

} // namespace KivTest
