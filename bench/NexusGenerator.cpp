/*
 * Builds the whole text of a NEXUS file in one string from a leaf count, a shape and a seed. A
 * single random generator feeds everything in a fixed order: leaf names, the joins of the tree,
 * then the branch lengths, so a draw added or moved changes all that comes after it. Trees are
 * held as numbered nodes, and the same numbers index the branch lengths and, for leaves, the
 * names. The header and the TRANSLATE entries are written first, then each tree as Newick.
 */
#include "NexusGenerator.h"

#include <charconv>
#include <stdexcept>
#include <utility>
#include <vector>

namespace KivBench
{

namespace
{

// splitmix64: tiny, fast, and fixed by its definition (unlike the standard distributions).
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t Next()
    {
        // The state moves by an odd constant and wraps modulo 2^64, so any seed works, zero
        // included; the lines below only mix a copy of it.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform enough in [0, bound) for bounds far below 2^64.
    std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(Next() % bound); }

private:
    std::uint64_t m_state;
};

// A binary tree: nodes 0..N-1 are the leaves (label i+1), N.. the inner nodes.
struct Tree
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> children; // of inner node N+k at k
    // Stays 0 for a tree of one leaf, where that leaf is the root and there are no inner nodes.
    std::uint32_t root = 0;
};

// Returns the new inner node's number, which follows from its position: with 5 leaves the third
// join is stored at index 2 and gets number 7. Children must exist before they are joined, so the
// last join is the root.
std::uint32_t Join(Tree& tree, std::uint32_t leaves, std::uint32_t a, std::uint32_t b)
{
    tree.children.emplace_back(a, b);
    return leaves + static_cast<std::uint32_t>(tree.children.size() - 1);
}

// Needs at least one leaf, as leaves - 1 would wrap at zero. Only the random shape draws from the
// generator.
Tree MakeTree(std::uint32_t leaves, TreeShape shape, Random& random)
{
    Tree tree;
    tree.children.reserve(leaves - 1);
    if (leaves == 1)
        return tree;
    switch (shape)
    {
    case TreeShape::kRandom:
    {
        std::vector<std::uint32_t> pool(leaves);
        for (std::uint32_t i = 0; i < leaves; ++i)
            pool[i] = i;
        // Removes a random node in constant time by moving the last one into its place: taking
        // index 1 of {0, 1, 2, 3} leaves {0, 3, 2}. The order left behind decides later picks, so
        // it is part of the reproducible result.
        auto take = [&pool, &random]()
        {
            std::uint32_t at = random.Below(static_cast<std::uint32_t>(pool.size()));
            std::uint32_t node = pool[at];
            pool[at] = pool.back();
            pool.pop_back();
            return node;
        };
        while (pool.size() > 1)
        {
            // Two statements fix which draw comes first; as arguments of one call, their order of
            // evaluation would be left to the compiler.
            std::uint32_t a = take();
            std::uint32_t b = take();
            pool.push_back(Join(tree, leaves, a, b));
        }
        tree.root = pool.front();
        break;
    }
    case TreeShape::kBalanced:
    {
        std::vector<std::uint32_t> level(leaves);
        for (std::uint32_t i = 0; i < leaves; ++i)
            level[i] = i;
        // Neighbours are paired level by level, and an odd last node moves up unchanged. Five
        // leaves go {0, 1, 2, 3, 4}, {5, 6, 4}, {7, 4}, {8}.
        while (level.size() > 1)
        {
            std::vector<std::uint32_t> next;
            next.reserve(level.size() / 2 + 1);
            for (std::size_t i = 0; i + 1 < level.size(); i += 2)
                next.push_back(Join(tree, leaves, level[i], level[i + 1]));
            if (level.size() % 2 != 0)
                next.push_back(level.back());
            level.swap(next);
        }
        tree.root = level.front();
        break;
    }
    case TreeShape::kCaterpillar:
    {
        // Starts with the two last leaves and puts each lower one in front, so 4 leaves give
        // (1,(2,(3,4))). The loop tests before it decrements, which lets the unsigned index reach
        // 0 and skips the loop for 2 leaves.
        std::uint32_t node = Join(tree, leaves, leaves - 2, leaves - 1);
        for (std::uint32_t i = leaves - 2; i-- > 0;)
            node = Join(tree, leaves, i, node);
        tree.root = node;
        break;
    }
    }
    return tree;
}

void AppendNumber(std::string& out, std::uint64_t value)
{
    // The largest 64-bit value has 20 digits, so the conversion always fits.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// "0." and six digits: fixed width, so no floating-point printing is involved.
void AppendLength(std::string& out, std::uint32_t micros)
{
    char digits[8] = {'0', '.', '0', '0', '0', '0', '0', '0'};
    // Filled from the right, so 1234 gives 0.001234. A value above 999999 would lose its leading
    // digits; the callers' lengths stay within 1 to 999999.
    for (int i = 7; i >= 2; --i, micros /= 10)
        digits[i] = static_cast<char>('0' + micros % 10);
    out.append(digits, sizeof digits);
}

// A capitalised word of lower-case letters, and for one name in three a second word after an
// underscore, which the writer quotes. Upper case appears only as a first letter, so no name
// can hold the reader's keywords (TREE, END, TRANSLATE).
std::string MakeName(Random& random)
{
    std::string name(1, static_cast<char>('A' + random.Below(26)));
    for (std::uint32_t n = 4 + random.Below(5); n > 0; --n)
        name += static_cast<char>('a' + random.Below(26));
    if (random.Below(3) == 0)
    {
        name = "'" + name + "_";
        for (std::uint32_t n = 3 + random.Below(4); n > 0; --n)
            name += static_cast<char>('a' + random.Below(26));
        name += "'";
    }
    return name;
}

// Walks the tree with its own stack, since a caterpillar is nearly as deep as it has leaves and
// recursion could exhaust the call stack.
void AppendNewick(std::string& out, const Tree& tree, std::uint32_t leaves,
                  const std::vector<std::uint32_t>& lengths)
{
    // The lone leaf is also the root, so the walk below would write it without parentheses.
    if (leaves == 1)
    {
        out += "(1:";
        AppendLength(out, lengths[0]);
        out += ");";
        return;
    }
    // Each frame is a node and how many of its children are written so far.
    std::vector<std::pair<std::uint32_t, int>> stack;
    stack.emplace_back(tree.root, 0);
    while (!stack.empty())
    {
        const std::uint32_t node = stack.back().first;
        const int written = stack.back().second;
        if (node < leaves)
        {
            AppendNumber(out, node + 1);
            out += ':';
            AppendLength(out, lengths[node]);
            stack.pop_back();
            continue;
        }
        if (written == 2)
        {
            out += ')';
            if (node != tree.root)
            {
                out += ':';
                AppendLength(out, lengths[node]);
            }
            stack.pop_back();
            continue;
        }
        out += written == 0 ? '(' : ',';
        const auto& pair = tree.children[node - leaves];
        // The parent's count must be raised before the push, after which back() is the child.
        stack.back().second = written + 1;
        stack.emplace_back(written == 0 ? pair.first : pair.second, 0);
    }
    out += ';';
}

} // namespace

NexusGenerator::NexusGenerator(std::uint32_t leaves, TreeShape shape, std::uint64_t seed,
                               LabelOrder order, Dialect dialect, std::uint32_t trees)
    : m_leaves(leaves), m_shape(shape), m_seed(seed), m_order(order), m_dialect(dialect),
      m_trees(trees)
{
    if (leaves == 0)
        throw std::invalid_argument("a tree needs at least one leaf");
    if (trees == 0)
        throw std::invalid_argument("a file needs at least one tree");
    if (trees > 1 && dialect == Dialect::kPlugin)
        throw std::invalid_argument(
            "the plug-in's form holds one tree: use the real-world dialect");
}

// Label order and dialect draw no random numbers, so the same leaves, shape and seed give the same
// names and first tree in all of them.
std::string NexusGenerator::Generate() const
{
    Random random(m_seed);
    std::vector<std::string> names;
    names.reserve(m_leaves);
    for (std::uint32_t i = 0; i < m_leaves; ++i)
        names.push_back(MakeName(random));
    Tree tree = MakeTree(m_leaves, m_shape, random);
    // A tree has 2N - 1 nodes, so one length is spare, yet it is drawn too and counts in the
    // sequence. Widening before doubling keeps large counts from wrapping.
    std::vector<std::uint32_t> lengths(std::size_t{m_leaves} * 2);
    for (auto& length : lengths)
        length = 1 + random.Below(999999);

    std::string out;
    const bool realWorld = m_dialect == Dialect::kRealWorld;
    out.reserve(std::size_t{m_leaves} * (realWorld ? 40 + 32 * std::size_t{m_trees} : 56) + 64);
    if (realWorld)
    {
        out += "#NEXUS\n[generated by kiv-generate]\n\nbegin taxa;\n\tdimensions ntax=";
        AppendNumber(out, m_leaves);
        out += ";\n\ttaxlabels";
        for (std::uint32_t i = 0; i < m_leaves; ++i)
        {
            out += i % 8 == 0 ? "\n\t\t" : " ";
            out += names[i];
        }
        out += "\n\t;\nend;\n\nbegin trees;\n\ttranslate\n";
    }
    else
    {
        out += "#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n";
    }
    std::uint32_t entries = 0;
    // Labels start at 1, names at 0. In the real-world form six entries make a line of four and a
    // line of two; the last entry is tested first, so a full final line still ends in a semicolon.
    auto appendEntry = [&](std::uint64_t label, bool last)
    {
        if (!realWorld || entries % 4 == 0)
            out += "\t\t";
        AppendNumber(out, label);
        out += ' ';
        out += names[label - 1];
        ++entries;
        if (last)
            out += ";\n";
        else if (!realWorld || entries % 4 == 0)
            out += ",\n";
        else
            out += ", ";
    };
    if (m_order == LabelOrder::kNumeric)
    {
        for (std::uint32_t label = 1; label <= m_leaves; ++label)
            appendEntry(label, label == m_leaves);
    }
    else
    {
        // The labels 1..N in textual order, as the table iterates them: 1, 10, 100, ..., 101, ...
        std::uint64_t label = 1;
        // Each step goes a digit deeper if that label exists, otherwise to the next sibling,
        // dropping digits while there is none. For N = 12: 1, 10, 11, 12, then 12 drops to 1 and
        // steps to 2, and so on to 9.
        for (std::uint32_t i = 0; i < m_leaves; ++i)
        {
            appendEntry(label, i + 1 == m_leaves);
            if (label * 10 <= m_leaves)
            {
                label *= 10;
                continue;
            }
            while (label % 10 == 9 || label + 1 > m_leaves)
                label /= 10;
            ++label;
        }
    }
    if (!realWorld)
    {
        out += "\tTREE tree = ";
        AppendNewick(out, tree, m_leaves, lengths);
        out += "\nEND;\n";
        return out;
    }
    for (std::uint32_t k = 0; k < m_trees; ++k)
    {
        if (k != 0)
        {
            // Later trees are random whatever the chosen shape, as the other two would repeat the
            // same topology. They continue the same random sequence, so asking for more trees
            // leaves the earlier ones unchanged.
            tree = MakeTree(m_leaves, TreeShape::kRandom, random);
            for (auto& length : lengths)
                length = 1 + random.Below(999999);
        }
        out += "\ttree STATE_";
        // The third tree is STATE_2000; the product is taken in 64 bits because it passes 32 bits
        // after some 4.29 million trees.
        AppendNumber(out, std::uint64_t{k} * 1000);
        out += " = [&U] ";
        AppendNewick(out, tree, m_leaves, lengths);
        out += '\n';
    }
    out += "end;\n";
    return out;
}

} // namespace KivBench
