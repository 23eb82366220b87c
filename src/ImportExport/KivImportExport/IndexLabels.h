#pragma once
// IndexLabels: the leaves' index labels "0", "1", "2", ... as writable C strings in one block.

#include <cstddef>
#include <memory>
#include <vector>

namespace KivImportExport
{

// What StoreToModel hands to SetupFromNewick: `count` writable NUL-terminated labels, label i the
// decimal text of i with no leading zeros. The labels lie back to back in one block sized
// exactly, each a pointer into it, so a million leaves cost one allocation and a few megabytes,
// and each label is made from the one before by adding one to its digits, not from its number.
class IndexLabels final
{
public:
    explicit IndexLabels(std::size_t count) : m_block(new char[BlockSize(count)]), m_labels(count)
    {
        char digits[24] = {'0'};
        std::size_t size = 1;
        char* next = m_block.get();
        for (char*& label : m_labels)
        {
            label = next;
            for (std::size_t i = 0; i < size; ++i)
                *next++ = digits[i];
            *next++ = '\0';
            size = Increment(digits, size);
        }
    }

    // The labels, or null for none.
    char** Get() { return m_labels.empty() ? nullptr : m_labels.data(); }

    std::size_t Count() const { return m_labels.size(); }

    // The bytes of the labels of 0 to count - 1 with their NULs.
    static std::size_t BlockSize(std::size_t count)
    {
        std::size_t bytes = 0;
        std::size_t digits = 1;
        // Numbers of `digits` digits are [low, 10 * low), 0 counting as one digit.
        for (std::size_t low = 0, high = 10; low < count; low = high, high *= 10, ++digits)
            bytes += ((count < high ? count : high) - low) * (digits + 1);
        return bytes;
    }

private:
    // Adds one to the decimal number in digits[0, size) and returns its new size.
    static std::size_t Increment(char* digits, std::size_t size)
    {
        std::size_t at = size;
        while (at > 0 && digits[at - 1] == '9')
            digits[--at] = '0';
        if (at > 0)
        {
            ++digits[at - 1];
            return size;
        }
        // All nines: a 1 and as many zeros.
        digits[0] = '1';
        digits[size] = '0';
        return size + 1;
    }

    std::unique_ptr<char[]> m_block;
    std::vector<char*> m_labels;
};

} // namespace KivImportExport
