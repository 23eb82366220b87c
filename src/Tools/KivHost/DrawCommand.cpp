// kivhost draw FILE -o OUT: the dendrogram as a picture, SVG, PNG or PDF, or as a page, HTML, by
// OUT's extension or --format.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "Tools/KivHost/Command.h"
#include "Tools/KivHost/HostError.h"
#include "Tools/KivHost/LeafNames.h"
#include "Tools/KivHost/NexusTreeView.h"
#include "Tools/KivHost/PluginDriver.h"
#include "Tools/KivHost/ReaderRecord.h"
#include "Tools/KivHost/ReplacementFile.h"
#include "Tools/KivHost/TerminalText.h"
#include "Tools/TreeDrawing/DrawingError.h"
#include "Tools/TreeDrawing/Graphics.h"
#include "Tools/TreeDrawing/ImageFile.h"
#include "Tools/TreeDrawing/ModelTreeView.h"
#include "Tools/TreeDrawing/NodeValues.h"
#include "Tools/TreeDrawing/OutputKind.h"
#include "Tools/TreeDrawing/PageWriter.h"
#include "Tools/TreeDrawing/TextMeasurer.h"
#include "Tools/TreeDrawing/TimeAxis.h"
#include "Tools/TreeDrawing/TreeLayouter.h"

namespace KivHost
{

namespace
{

using TreeDrawing::PageWriter;
using TreeDrawing::TreeLayouter;

// `fn()`, with a drawing that fails reported as kivhost's one line.
template <typename Fn> auto Drawn(Fn&& fn)
{
    try
    {
        return fn();
    }
    catch (const TreeDrawing::DrawingError& e)
    {
        throw HostError("kivhost: " + std::string(e.what()));
    }
}

// The tree is read through the plug-in and set up in the host's tree model, laid out (or made
// into the page), and let go before the picture is painted; OUT is replaced only once the
// picture is wholly written. The page lays itself out in the browser: --width and --height are
// the pictures' only.
class DrawCommand final : public Command
{
public:
    void Add(CLI::App& command) override
    {
        command.description(
            "Draw the dendrogram as a picture, SVG, PNG or PDF, or as a page to explore in a "
            "browser, HTML, by OUT's extension");
        command.add_option("FILE", m_file, "NEXUS file")->required()->type_name("");
        command
            .add_option("-o,--output", m_out,
                        "The picture or page to write (.svg, .png, .pdf or .html)")
            ->required()
            ->type_name("OUT");
        command
            .add_option("--format", m_format,
                        "The format of OUT, where its extension does not tell it (OUT -)")
            ->check(CLI::IsMember({"svg", "png", "pdf", "html"}, CLI::ignore_case))
            ->type_name("FORMAT");
        const auto range = CLI::Range(TreeLayouter::kMinSide, TreeLayouter::kMaxSide);
        command
            .add_option("--width", m_options.width,
                        "Width in pixels (points in a PDF); by default it grows with the leaves")
            ->check(range)
            ->type_name("N");
        command
            .add_option("--height", m_options.height,
                        "Height in pixels; by default it grows with the leaves, up to a cap")
            ->check(range)
            ->type_name("N");
        command.add_flag("--cladogram", m_options.cladogram,
                         "Place the nodes by depth, even where the tree has branch lengths");
        command.add_flag("--no-inner-labels", m_noInnerLabels,
                         "Leave out the labels of inner nodes (support values)");
        AddAnnotationOptions(command);
        AddTreeOption(command, m_tree);
        command.footer(
            "A file that the plug-in cannot read, or whose tree the host's model "
            "refuses, or a tree chosen with --tree, is read as kivhost normalize reads "
            "it, and the names, inner labels too, are drawn as the file has them. A FILE that "
            "can be read only once (standard input, a pipe, a FIFO) is first kept in a "
            "temporary file in $TMPDIR (or /tmp), removed at the end, so that both readers "
            "read it.\n\nExamples:\n"
            "  kivhost draw examples/mammals.nex -o mammals.png\n"
            "  kivhost draw tree.nex -o - --format svg > tree.svg");
    }

    std::vector<std::string*> Reads() override { return {&m_file}; }

    std::string* Writes() override { return &m_out; }

    int Run(PluginDriver& plugin) override
    {
        const std::optional<TreeDrawing::OutputKind> kind =
            m_format.empty() ? TreeDrawing::OutputKindOfPath(m_out)
                             : TreeDrawing::OutputKindNamed(m_format);
        if (!kind)
            throw HostError("kivhost: cannot draw " + m_out +
                            ": unknown picture format, expected .svg, .png, .pdf or .html "
                            "(or --format)");
        const bool page = *kind == TreeDrawing::OutputKind::Page;
        m_options.title = std::string(FileName(m_file));
        m_options.innerLabels = !m_noInnerLabels;
        m_options.labelForm = m_percent     ? TreeDrawing::NumberForm::Percent
                              : m_asWritten ? TreeDrawing::NumberForm::AsWritten
                                            : TreeDrawing::NumberForm::Rounded;
        if (!m_latestDate.empty())
        {
            m_options.latestDate = TreeDrawing::ReadDate(m_latestDate);
            if (!m_options.latestDate)
                throw HostError("kivhost: --latest-date: expected a date such as 2014-10-23, "
                                "2014-10, 2014 or 2014.81, found \"" +
                                ShownName(m_latestDate) + "\"");
        }
        const std::unique_ptr<TreeDrawing::TextMeasurer> measurer =
            Drawn([] { return TreeDrawing::Graphics::Get().makeTextMeasurer(); });
        TreeDrawing::Layout layout;
        std::string pageText;
        {
            // Both readers may read the file: a pipe is kept for the second, and goes before OUT
            // is made.
            const SpooledInput input(m_file);
            LayOut(plugin, input.GetReadPath(), *measurer, page, layout, pageText);
            // The picture is made from the layout alone.
            plugin.Release();
        }
        ReplacementFile target(m_out);
        Drawn(
            [&]
            {
                if (page)
                    PageWriter::Write(pageText, target.GetWritePath(), m_out);
                else
                    TreeDrawing::ImageFile::Write(layout, ImageFormatOf(*kind),
                                                  target.GetWritePath(), m_out);
                return 0;
            });
        target.Commit();
        return 0;
    }

private:
    // The options that show the nodes' annotations ([&KEY=VALUE]), as kivhost's reader keeps them.
    void AddAnnotationOptions(CLI::App& command)
    {
        command
            .add_option("--node-labels", m_options.nodeLabelKey,
                        "Show the annotation KEY ([&KEY=VALUE]) of each inner node in place of "
                        "its label, to four significant digits, where it has room")
            ->type_name("KEY");
        CLI::Option* percent = command.add_flag(
            "--percent", m_percent, "Show --node-labels' values from 0 to 1 as percentages");
        command
            .add_flag("--as-written", m_asWritten,
                      "Show --node-labels' values as the file writes them")
            ->excludes(percent);
        command
            .add_option("--colour-by", m_options.colourKey,
                        "Colour the branches by the annotation KEY, with a legend: a colour a "
                        "value, or a gradient for many numbers")
            ->type_name("KEY");
        command
            .add_option("--node-bars", m_options.barKey,
                        "Draw the annotation KEY, a range of heights {a,b} such as "
                        "height_95%_HPD, as a bar at each node")
            ->type_name("KEY");
        command
            .add_option("--latest-date", m_latestDate,
                        "The date of the leaf farthest from the root (2014-10-23, 2014-10, 2014 "
                        "or 2014.81): a tree in years gets an axis of calendar time")
            ->type_name("DATE");
        command.add_flag("--dates-from-names", m_options.datesFromNames,
                         "Date a tree in years by the dates that end its leaves' names "
                         "(...|2014-10-23, ..._1995)");
    }

    // The layout of the job's tree, or the page's text: from the host's tree model where the
    // plug-in reads the file and the model takes its record, unless --tree asks for a tree or
    // the drawing shows annotations, which the model does not keep; else from kivhost's own
    // reader, said on one line with what the drawing showed and left out. A file that neither
    // reads is reported as the plug-in reports it.
    // `path` holds the text of FILE, which reports name as the user gave it.
    void LayOut(PluginDriver& plugin, const std::string& path,
                const TreeDrawing::TextMeasurer& measurer, bool page, TreeDrawing::Layout& layout,
                std::string& pageText) const
    {
        std::string report;
        if (m_tree.empty() && !ShowsAnnotations())
        {
            const PluginDriver::Imported imported = plugin.TryImport(m_file, path);
            report = imported.report;
            std::optional<PluginDriver::ModelTree> model;
            if (imported)
            {
                try
                {
                    model.emplace(plugin.StoreToModel());
                }
                catch (const HostError& refused)
                {
                    report = refused.what();
                }
            }
            if (model)
            {
                const TreeDrawing::ModelTreeView view = Drawn(
                    [&] {
                        return TreeDrawing::ModelTreeView(model->tree,
                                                          LeafNames(model->tree, model->names));
                    });
                // Only what the options asked and could not be drawn is said: the model keeps
                // no annotations to name.
                const std::string drawn = LayOut(view, {}, measurer, page, layout, pageText);
                if (!drawn.empty())
                    ReportLine("kivhost: drew " + m_file + ": " + drawn);
                return;
            }
            plugin.Release();
        }
        const NexusReader::NexusTree tree = ReadAsNormalizeDoes(path, report);
        const NexusTreeView view(tree);
        const std::vector<TreeDrawing::KeyCount> keys = TreeDrawing::AnnotationKeys(view);
        CheckKeys(tree, keys);
        std::string said = "kivhost: drew " + TreeOfFile(tree, m_file) +
                           " as kivhost normalize reads it" +
                           (!m_tree.empty()      ? ""
                            : ShowsAnnotations() ? ", as the host's model keeps no annotations"
                                                 : ", which the plug-in cannot read") +
                           SkipsAndDoubts(tree);
        const std::string drawn = LayOut(view, keys, measurer, page, layout, pageText);
        ReportLine(said + (drawn.empty() ? "" : "; " + drawn));
    }

    // What was drawn of the annotations (TreeDrawing::ReportText), "" for nothing to say.
    std::string LayOut(const TreeDrawing::TreeView& view,
                       const std::vector<TreeDrawing::KeyCount>& keys,
                       const TreeDrawing::TextMeasurer& measurer, bool page,
                       TreeDrawing::Layout& layout, std::string& pageText) const
    {
        TreeDrawing::LayoutReport report;
        if (page)
        {
            pageText = Drawn([&] { return PageWriter::Render(view, m_options); });
            // Every key is the page's to show, in its panel and its menus.
            if (!keys.empty())
                report.notes.emplace_back(
                    "the page offers " +
                    (keys.size() == 1 ? std::string("its annotation key")
                                      : "its " + std::to_string(keys.size()) + " annotation keys") +
                    " in its menus" +
                    (ShowsAnnotations() ? ", those asked for chosen when it opens" : ""));
            return TreeDrawing::ReportText(report, {}, m_options);
        }
        else
        {
            layout =
                Drawn([&] { return TreeLayouter(measurer).Compute(view, m_options, &report); });
        }
        return TreeDrawing::ReportText(report, keys, m_options);
    }

    bool ShowsAnnotations() const
    {
        return !m_options.nodeLabelKey.empty() || !m_options.colourKey.empty() ||
               !m_options.barKey.empty();
    }

    // Every key that the options name is one that some node of the tree carries.
    void CheckKeys(const NexusReader::NexusTree& tree,
                   const std::vector<TreeDrawing::KeyCount>& keys) const
    {
        for (const std::string* key :
             {&m_options.nodeLabelKey, &m_options.colourKey, &m_options.barKey})
        {
            if (key->empty() ||
                std::any_of(keys.begin(), keys.end(),
                            [&](const TreeDrawing::KeyCount& k) { return k.key == *key; }))
                continue;
            std::string present;
            for (const TreeDrawing::KeyCount& k : keys)
                present += (present.empty() ? "" : ", ") + ShownName(k.key);
            throw HostError("kivhost: no node of " + TreeOfFile(tree, m_file) +
                            " has the annotation " + ShownName(*key) +
                            (keys.empty() ? " (it has none)" : " (it has: " + present + ")"));
        }
    }

    // The tree as kivhost normalize reads it, with its names as the file has them; where that
    // fails and the plug-in had failed before, the plug-in's `report` is the job's.
    NexusReader::NexusTree ReadAsNormalizeDoes(const std::string& path,
                                               const std::string& report) const
    {
        NexusReader::NexusTree tree;
        try
        {
            tree = ReadNexusTree(m_file, m_tree, "", path);
            // A bare leaf is read, but drawn no more than the plug-in's form holds it.
            if (tree.nodes.front().IsLeaf())
                throw HostError("kivhost: " + m_file + ": tree \"" + tree.name +
                                "\" is a single leaf, which the plug-in's form cannot hold");
        }
        catch (const HostError&)
        {
            if (!report.empty())
                throw HostError(report);
            throw;
        }
        return tree;
    }

    static TreeDrawing::ImageFormat ImageFormatOf(TreeDrawing::OutputKind kind)
    {
        switch (kind)
        {
        case TreeDrawing::OutputKind::Png:
            return TreeDrawing::ImageFormat::Png;
        case TreeDrawing::OutputKind::Pdf:
            return TreeDrawing::ImageFormat::Pdf;
        default:
            return TreeDrawing::ImageFormat::Svg;
        }
    }

    static std::string_view FileName(std::string_view path)
    {
        const std::size_t slash = path.rfind('/');
        return slash == std::string_view::npos ? path : path.substr(slash + 1);
    }

    std::string m_file;
    std::string m_out;
    std::string m_format;
    TreeDrawing::DrawingOptions m_options;
    bool m_noInnerLabels = false;
    bool m_percent = false;
    bool m_asWritten = false;
    std::string m_latestDate;
    std::string m_tree;
};

} // namespace

std::unique_ptr<Command> MakeDrawCommand()
{
    return std::make_unique<DrawCommand>();
}

} // namespace KivHost
