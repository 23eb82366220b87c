#pragma once
// Makes NEXUS tree files of any size, in the form that NexusTreeWriter writes, for benchmarks.

#include <cstdint>
#include <string>

namespace KivBench
{

enum class TreeShape
{
    kRandom,      // pairs joined at random: leaves in random order, depth about log N
    kBalanced,    // neighbours joined level by level: leaves 1..N in order, depth log2 N
    kCaterpillar, // (1,(2,(3,...(N-1,N)))): depth N-1
};

// The same options give the same bytes on every machine: the generator has its own random
// numbers and prints only integers. Every step is a loop, so any depth can be made.
class NexusGenerator
{
public:
    NexusGenerator(std::uint32_t leaves, TreeShape shape, std::uint64_t seed);

    // "#NEXUS", one TREES block whose TRANSLATE table lists the labels 1..N in textual order
    // ("1", "10", "100", ...) with names, and one TREE with a branch length on every node but
    // the root. The names are fixed points of the writer (letters, some with an underscore and
    // therefore quoted), so reading the text and writing it back gives the same bytes.
    std::string Generate() const;

    // "random", "balanced" or "caterpillar"; false for anything else.
    static bool ParseShape(const std::string& text, TreeShape& shape);

private:
    std::uint32_t m_leaves;
    TreeShape m_shape;
    std::uint64_t m_seed;
};

} // namespace KivBench
