#pragma once
// A file written by a renderer: every failed write or close is a DrawingError naming the file.

#include <cstddef>
#include <cstdio>
#include <string>

namespace TreeDrawing
{

class OutputFile final
{
public:
    // Creates or truncates `path`; reports name the file `shownName`, or `path` when it is empty.
    explicit OutputFile(const std::string& path, const std::string& shownName = {});
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(const void* data, std::size_t size);

    // For callbacks that must not throw: false on a failed write, which Close then reports.
    bool TryWrite(const void* data, std::size_t size) noexcept;

    // Flushes the file to the disk and closes it; throws for this or any earlier failure.
    void Close();

private:
    [[noreturn]] void Fail(int error) const;

    std::string m_shownName;
    std::FILE* m_file;
    int m_error = 0;
};

} // namespace TreeDrawing
