#pragma once
// TextCursor: a text written front to back through a pointer, with room asked for ahead.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace Plx
{

// A writer of a long text made of many short pieces asks for the room of a few pieces at a time
// and then puts their bytes with no check of its own, where appending to a std::string checks
// the capacity on every piece. Invariant: the bytes written so far are [m_text.data(), m_at), and
// [m_at, m_end) is room that no byte of the text holds yet; Put writes only into room that
// Reserve made.
class TextCursor final
{
public:
    // Starts with room for `expected` bytes, the whole text when the writer knows its length.
    explicit TextCursor(std::size_t expected) : m_text(expected, '\0') { Rewind(0); }

    TextCursor(const TextCursor&) = delete;
    TextCursor& operator=(const TextCursor&) = delete;

    // Makes room for `bytes` more bytes, keeping what was written.
    void Reserve(std::size_t bytes)
    {
        if (static_cast<std::size_t>(m_end - m_at) < bytes)
            Grow(bytes);
    }

    // Within room that Reserve made.
    void Put(char c) { *m_at++ = c; }

    void Put(std::string_view text)
    {
        if (!text.empty())
            std::memcpy(m_at, text.data(), text.size());
        m_at += text.size();
    }

    std::size_t Size() const { return static_cast<std::size_t>(m_at - m_text.data()); }

    // The text written so far, valid until the next Reserve or Clear.
    std::string_view View() const { return std::string_view(m_text.data(), Size()); }

    // Forgets the text written, keeping its room, for a writer that hands its text on in pieces.
    void Clear() { Rewind(0); }

    // The text written; the cursor is left empty.
    std::string Take()
    {
        m_text.resize(Size());
        std::string text = std::move(m_text);
        m_text.clear();
        Rewind(0);
        return text;
    }

private:
    void Rewind(std::size_t written)
    {
        m_at = m_text.data() + written;
        m_end = m_text.data() + m_text.size();
    }

    // At least doubles, so that a text that outgrows its estimate is copied a few times at most.
    void Grow(std::size_t bytes)
    {
        const std::size_t written = Size();
        m_text.resize(std::max(written + bytes, 2 * m_text.size()));
        Rewind(written);
    }

    std::string m_text;
    char* m_at = nullptr;
    char* m_end = nullptr;
};

} // namespace Plx
