/*
 * Lists the corpus folder for parameterised tests and turns each file name into one that a test
 * may carry.
 */
#include "Support/Corpus.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace KivTest
{

std::filesystem::path CorpusFolder()
{
    return std::filesystem::path(KIV_CORPUS_DIR) / "nexus";
}

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    std::error_code error;
    // With an error code, a missing folder gives an empty range instead of an exception, and the
    // list then gets its one empty name.
    for (const auto& entry : std::filesystem::directory_iterator(CorpusFolder(), error))
    {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.front() != '.' && entry.path().extension() != ".md")
            files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    if (files.empty())
        files.emplace_back();
    return files;
}

std::string CorpusTestName(const std::string& file)
{
    std::string name = file.empty() ? "absent" : file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace KivTest
