/*
 * Builds the trees the drawing tests work on. MakeTree passes Newick text to the host's own
 * parser, while AnnotatedTree reads it in a single pass from left to right and stores the
 * bracketed pairs on the nodes they follow. The generators write such text for a given number of
 * leaves, in the same way on each run, so expected results can be fixed. PageBlock works on
 * finished pages instead and takes embedded data out of them.
 */
#include "DrawingFixtures.h"

#include <cstdint>
#include <random>

#include <glib.h>

namespace DrawingTest
{

// The opening tag is matched as exact text, so the order of its attributes matters. Base64 has no
// "<", so the first closing tag after it ends the data.
std::string PageBlock(const std::string& page, const std::string& id)
{
    const std::string open = "<script type=\"application/octet-stream\" id=\"" + id + "\">";
    const std::size_t start = page.find(open);
    if (start == std::string::npos)
        return "missing";
    const std::size_t from = start + open.size();
    const std::string text = page.substr(from, page.find("</script>", from) - from);
    gsize size = 0;
    guchar* bytes = g_base64_decode(text.c_str(), &size);
    // Built with the decoded size, because the data may contain zero bytes; the copy is made
    // before g_free releases the buffer.
    std::string out(reinterpret_cast<const char*>(bytes), size);
    g_free(bytes);
    return out;
}

std::unique_ptr<NamedTree> MakeTree(const std::string& newick, std::vector<std::string> names)
{
    // A tree has one leaf more than it has commas, when no label holds a comma.
    std::size_t leaves = 1;
    for (const char c : newick)
        leaves += c == ',' ? 1 : 0;
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < leaves; ++i)
        labels.push_back(std::to_string(i));
    // The pointers lead into the strings of `labels`, so that vector must be complete before they
    // are taken: growing it later could move the strings.
    std::vector<char*> pointers;
    for (std::string& label : labels)
        pointers.push_back(label.data());

    auto named = std::make_unique<NamedTree>();
    const std::int16_t result = named->tree.SetupFromNewick(
        newick.c_str(), pointers.data(), static_cast<std::int32_t>(pointers.size()));
    // An ASSERT can only be used in a function that returns void, so a failed setup is recorded
    // here and the function goes on.
    EXPECT_EQ(result, 0) << "not set up: " << newick.substr(0, 100);
    if (names.empty())
    {
        names.resize(named->tree.GetLeafCount());
        // Leaves are stored by leaf index, not in node order; a negative index marks a node that
        // is no leaf.
        for (const auto& node : named->tree.GetNodes())
            if (node.leafIndex >= 0)
                names[node.leafIndex] = std::string(node.label);
    }
    named->names = std::move(names);
    return named;
}

namespace
{

// "k=v,k2={a,b},k3=\"x,y\"" as pairs, the quotes taken off.
std::vector<std::pair<std::string, std::string>> Annotations(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string key;
    std::string value;
    bool inValue = false;
    bool quoted = false;
    int braces = 0;
    // Ends a pair and starts the next. An empty key adds nothing, so empty text gives no pairs,
    // and a key without "=" gets an empty value.
    const auto flush = [&]
    {
        if (!key.empty())
            pairs.emplace_back(key, value);
        key.clear();
        value.clear();
        inValue = false;
    };
    for (const char c : text)
    {
        // Tested first, so that commas, braces and "=" between quotes are plain text.
        if (quoted && c != '"')
            value += c;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && braces == 0)
            flush();
        else if (c == '=' && !inValue)
            inValue = true;
        else
        {
            // Braces stay in the value and are counted, so the comma in {a,b} does not end the
            // pair; a second "=" also ends up in the value.
            braces += c == '{' ? 1 : c == '}' ? -1 : 0;
            (inValue ? value : key) += c;
        }
    }
    // The last pair has no comma behind it to end it.
    flush();
    return pairs;
}

} // namespace

// `open` holds the nodes whose bracket is not yet closed, and `current` is the node that a name,
// length or annotation belongs to. In "((A,B)x:1,C);" the root is 0, the inner node 1, A 2, B 3
// and C 4; the ")" makes 1 current, so x and the length 1 go to it.
AnnotatedTree::AnnotatedTree(const std::string& newick)
{
    std::vector<std::int32_t> open;
    std::int32_t current = -1;
    // Extends all the per-node vectors together, so that one index is valid in each of them, and
    // numbers a parent before its children.
    const auto add = [&](std::int32_t parent)
    {
        const auto node = static_cast<std::int32_t>(m_parents.size());
        m_parents.push_back(parent);
        m_children.emplace_back();
        m_names.emplace_back();
        m_lengths.emplace_back();
        m_annotations.emplace_back();
        if (parent >= 0)
            m_children[At(parent)].push_back(node);
        return node;
    };
    std::size_t i = 0;
    const auto word = [&]
    {
        std::string text;
        while (i < newick.size() && std::string_view("(),:;[").find(newick[i]) == std::string::npos)
            text += newick[i++];
        return text;
    };
    while (i < newick.size() && newick[i] != ';')
    {
        const char c = newick[i];
        if (c == '(')
        {
            open.push_back(add(open.empty() ? -1 : open.back()));
            ++i;
        }
        else if (c == ',' || c == ')')
        {
            if (c == ')')
            {
                current = open.back();
                open.pop_back();
            }
            ++i;
            if (c == ')')
                m_names[At(current)] = word();
        }
        else if (c == ':')
        {
            ++i;
            m_lengths[At(current)] = word();
        }
        else if (c == '[')
        {
            // The annotation ends at the first "]", so a value cannot contain one, but it may hold
            // brackets, commas and semicolons.
            const std::size_t close = newick.find(']', i);
            const std::size_t from = i + (newick.compare(i, 2, "[&") == 0 ? 2 : 1);
            for (auto& pair : Annotations(newick.substr(from, close - from)))
                m_annotations[At(current)].push_back(std::move(pair));
            i = close + 1;
        }
        else
        {
            // The structural characters are dealt with above, so word() takes at least one
            // character here and the loop moves on.
            current = add(open.empty() ? -1 : open.back());
            m_names[At(current)] = word();
            ++m_leafCount;
        }
    }
}

// Uses a stack of its own instead of recursion, since random splits can nest deeply.
std::string RandomNewick(std::size_t leaves)
{
    // Items to emit, last first: a range of leaves to split, or one character.
    struct Item
    {
        std::size_t begin;
        std::size_t end; // 0 for a character
        char c;
    };

    std::mt19937_64 random(7);
    std::string text;
    std::vector<Item> stack{{0, 0, ';'}, {0, leaves, 0}};
    while (!stack.empty())
    {
        const Item item = stack.back();
        stack.pop_back();
        if (item.end == 0)
        {
            text += item.c;
        }
        else if (item.end - item.begin == 1)
        {
            text += "t" + std::to_string(item.begin);
        }
        else
        {
            // Lies between begin + 1 and end - 1, so neither side is empty: for leaves 0 to 4 (end
            // 5) it is 1 to 4.
            const std::size_t middle = item.begin + 1 + random() % (item.end - item.begin - 1);
            // Pushed in reverse, as the last item pushed is emitted first: after "(" come the left
            // part, the comma, the right part and ")".
            stack.push_back({0, 0, ')'});
            stack.push_back({middle, item.end, 0});
            stack.push_back({0, 0, ','});
            stack.push_back({item.begin, middle, 0});
            text += '(';
        }
    }
    return text;
}

// Three leaves give "(t0,(t1,t2));": one bracket opened for each leaf but the last, and all closed
// at the end.
std::string CaterpillarNewick(std::size_t leaves)
{
    std::string text;
    for (std::size_t i = 0; i + 1 < leaves; ++i)
        text += "(t" + std::to_string(i) + ",";
    text += "t" + std::to_string(leaves - 1);
    text.append(leaves - 1, ')');
    return text + ";";
}

std::string StarNewick(std::size_t leaves)
{
    std::string text = "(";
    for (std::size_t i = 0; i < leaves; ++i)
        text += (i == 0 ? "t" : ",t") + std::to_string(i);
    return text + ");";
}

} // namespace DrawingTest
