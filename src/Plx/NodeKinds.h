#pragma once
// Which nodes of a tree are inner nodes, and how many of each kind come before a node.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Plx
{

// A tree numbers its leaves in the order of its nodes, and so does CTree its inner nodes' child
// ranges: the number of a node among its kind is the count of its kind before it. One bit a node
// and a count before every 64th node give that count in constant time, at under 1.5 bits a node
// where a number of 32 bits a node would take 32.
class NodeKinds final
{
public:
    void Reserve(std::size_t nodes)
    {
        m_bits.reserve((nodes + kWordBits - 1) / kWordBits);
        m_innerBefore.reserve(m_bits.capacity());
    }

    // Appends node Size(), inner or a leaf.
    void Add(bool inner)
    {
        const std::size_t bit = m_size % kWordBits;
        if (bit == 0)
        {
            m_bits.push_back(0);
            m_innerBefore.push_back(static_cast<std::uint32_t>(m_innerCount));
        }
        if (inner)
        {
            m_bits.back() |= std::uint64_t{1} << bit;
            ++m_innerCount;
        }
        ++m_size;
    }

    std::size_t Size() const { return m_size; }

    // 0 <= node < Size().
    bool IsInner(std::size_t node) const
    {
        return (m_bits[node / kWordBits] >> (node % kWordBits) & 1) != 0;
    }

    std::size_t InnerCount() const { return m_innerCount; }

    // The inner nodes among 0, 1, ..., node - 1; 0 <= node < Size().
    std::size_t InnerBefore(std::size_t node) const
    {
        const std::size_t word = node / kWordBits;
        const std::uint64_t below = (std::uint64_t{1} << (node % kWordBits)) - 1;
        return m_innerBefore[word] + Ones(m_bits[word] & below);
    }

    // The leaves among 0, 1, ..., node - 1; 0 <= node < Size().
    std::size_t LeavesBefore(std::size_t node) const { return node - InnerBefore(node); }

    void Swap(NodeKinds& other) noexcept
    {
        m_bits.swap(other.m_bits);
        m_innerBefore.swap(other.m_innerBefore);
        std::swap(m_size, other.m_size);
        std::swap(m_innerCount, other.m_innerCount);
    }

private:
    static constexpr std::size_t kWordBits = 64;

    // The set bits of `bits`, counted in registers: the compiler's own count calls a function
    // where the processor's instruction is not assumed, and a tree asks for one on every node.
    static std::size_t Ones(std::uint64_t bits)
    {
        bits -= (bits >> 1) & 0x5555555555555555u;
        bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
        bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fu;
        return static_cast<std::size_t>((bits * 0x0101010101010101u) >> 56);
    }

    std::vector<std::uint64_t> m_bits;        // node i is bit i % 64 of word i / 64
    std::vector<std::uint32_t> m_innerBefore; // inner nodes before word w's first node
    std::size_t m_size = 0;
    std::size_t m_innerCount = 0;
};

} // namespace Plx
