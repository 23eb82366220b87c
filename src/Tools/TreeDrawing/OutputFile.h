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
    // Creates or truncates `path`.
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(const void* data, std::size_t size);

    // For callbacks that must not throw: false on a failed write, which Close then reports.
    bool TryWrite(const void* data, std::size_t size) noexcept;

    // Flushes and closes the file; throws for this or any earlier failure.
    void Close();

private:
    [[noreturn]] void Fail(int error) const;

    std::string m_path;
    std::FILE* m_file;
    int m_error = 0;
};

} // namespace TreeDrawing
