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

enum class LabelOrder
{
    kNumeric, // 1, 2, ..., 9, 10, 11, ...: as programs that number their taxa write them
    kTextual, // 1, 10, 100, ..., 101, ...: the order in which the writer lists the table
};

enum class Dialect
{
    kPlugin,    // the form that NexusTreeWriter writes: one TREES block, one pair a line
    kRealWorld, // as tree programs write: lower case, a TAXA block, four pairs a line, [&U]
};

// The same options give the same bytes on every machine: the generator has its own random
// numbers and prints only integers. Every step is a loop, so any depth can be made.
class NexusGenerator
{
public:
    NexusGenerator(std::uint32_t leaves, TreeShape shape, std::uint64_t seed,
                   LabelOrder order = LabelOrder::kNumeric, Dialect dialect = Dialect::kPlugin,
                   std::uint32_t trees = 1);

    // "#NEXUS", one TREES block whose TRANSLATE table lists the labels 1..N in the chosen order
    // with names, and one TREE with a branch length on every node but the root. The names are
    // fixed points of the writer (letters, some with an underscore and therefore quoted), so
    // reading a file of textual order and writing it back gives the same bytes. Label i has the
    // same name in either order.
    //
    // The real-world dialect writes "#NEXUS", a TAXA block (dimensions, taxlabels), and a TREES
    // block of the same table, four pairs a line, and `trees` trees "tree STATE_k = [&U] ...;",
    // each of its own random shape past the first (k counts in steps of 1000, as MCMC samples).
    // Only this dialect holds more than one tree.
    std::string Generate() const;

private:
    std::uint32_t m_leaves;
    TreeShape m_shape;
    std::uint64_t m_seed;
    LabelOrder m_order;
    Dialect m_dialect;
    std::uint32_t m_trees;
};

} // namespace KivBench
