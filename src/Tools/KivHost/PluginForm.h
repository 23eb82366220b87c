#pragma once
// The plug-in's form: what its writer and reader do with the bytes of a label, a leaf name and
// the Newick text, as one table for the check of a written record and for normalize alike.

#include <cstddef>
#include <string>
#include <string_view>

namespace KivHost
{

// Where a rule's trigger takes effect. A leaf name is "unquoted" where the writer leaves it
// without quotes, which it does for every name without an underscore.
enum FormPlace : unsigned
{
    kInLabel = 1,
    kInName = 2,
    kInUnquotedName = 4,
    kInNewick = 8,     // anywhere in the Newick text, as written
    kInInnerLabel = 16 // an inner label that normalize writes into the Newick text
};

enum class FormTrigger
{
    kByte,    // any one of the rule's bytes
    kKeyword, // the rule's word, case-sensitively, anywhere in the entry's line
    kEndLine, // the line's first END, followed by nothing, white space, ";" or BLOCK
    kEmpty    // nothing at all
};

// How far a rule reaches when the written record is read back.
enum class FormReach
{
    kWriter,     // the writer's own change: the name reads back as the writer wrote it
    kEntryFatal, // the entry, and with it the rest of the file: the file cannot be read
    kEntry,      // the entry is read otherwise, or its line not as an entry
    kNewick,     // the Newick text is cut out otherwise
    kModel       // the plug-in keeps it; the host's tree model does not
};

// What normalize does to a leaf name or inner label to keep the rule from taking effect.
enum class FormFit
{
    kNone,
    kDrop,
    kUnderscore,
    kLowerCase
};

struct FormRule
{
    FormTrigger trigger;
    std::string_view bytes; // the bytes, or the keyword
    unsigned places;        // FormPlace bits
    FormReach reach;
    const char* what;   // the trigger as a message names it: "a tab", "\"[\"", "END"
    const char* effect; // what the plug-in does with it, as a message tells it
    FormFit fit;
};

// Every rule, in the order in which the writer and then the reader apply them to a TRANSLATE
// line; the first that applies to an entry is the cause of its difference.
inline constexpr FormRule kFormRules[] = {
    // The writer's own changes, which the name reads back with.
    {FormTrigger::kByte, "'", kInName, FormReach::kWriter, "a quote", "which the writer drops",
     FormFit::kDrop},
    {FormTrigger::kByte, " ", kInName, FormReach::kWriter, "a blank",
     "which the writer writes as \"_\" in a name without one, and keeps in one with one by quoting "
     "it",
     FormFit::kUnderscore},
    // The reader's: comments and line breaks, then keywords, then the split at white space, then
    // the characters that it deletes from a name.
    {FormTrigger::kByte, "[", kInLabel | kInName | kInNewick | kInInnerLabel,
     FormReach::kEntryFatal, "\"[\"", "which opens a comment when read", FormFit::kUnderscore},
    {FormTrigger::kByte, "\n\r", kInLabel | kInName | kInNewick | kInInnerLabel, FormReach::kEntry,
     "a line break", "which ends its line when read", FormFit::kUnderscore},
    {FormTrigger::kEndLine, "END", kInLabel | kInName, FormReach::kEntryFatal, "END",
     "which ends the TREES block when read", FormFit::kLowerCase},
    {FormTrigger::kKeyword, "TRANSLATE", kInLabel | kInName, FormReach::kEntry, "TRANSLATE",
     "which keeps its line from being read as an entry", FormFit::kLowerCase},
    {FormTrigger::kKeyword, "TREE", kInLabel | kInName, FormReach::kEntry, "TREE",
     "which keeps its line from being read as an entry", FormFit::kLowerCase},
    {FormTrigger::kKeyword, "END", kInLabel | kInName, FormReach::kEntry, "END",
     "which keeps its line from being read as an entry", FormFit::kLowerCase},
    {FormTrigger::kEmpty, "", kInLabel, FormReach::kEntry, "empty",
     "so the name is read as the label", FormFit::kNone},
    {FormTrigger::kByte, " ", kInLabel, FormReach::kEntry, "a blank",
     "where the label ends when read", FormFit::kNone},
    {FormTrigger::kByte, "\t", kInLabel, FormReach::kEntry, "a tab",
     "where the label ends when read", FormFit::kNone},
    {FormTrigger::kByte, "\v", kInLabel, FormReach::kEntry, "a vertical tab",
     "where the label ends when read", FormFit::kNone},
    {FormTrigger::kByte, "\f", kInLabel, FormReach::kEntry, "a form feed",
     "where the label ends when read", FormFit::kNone},
    {FormTrigger::kByte, "\t", kInUnquotedName, FormReach::kEntry, "a tab",
     "where the name ends when read", FormFit::kUnderscore},
    {FormTrigger::kByte, "\v", kInUnquotedName, FormReach::kEntry, "a vertical tab",
     "where the name ends when read", FormFit::kUnderscore},
    {FormTrigger::kByte, "\f", kInUnquotedName, FormReach::kEntry, "a form feed",
     "where the name ends when read", FormFit::kUnderscore},
    {FormTrigger::kByte, ",", kInName, FormReach::kEntry, "\",\"", "which is dropped when read",
     FormFit::kUnderscore},
    {FormTrigger::kByte, ";", kInName, FormReach::kEntry, "\";\"", "which is dropped when read",
     FormFit::kUnderscore},
    // The Newick text is cut out of the whole block, from the first "(" to the first ";" after
    // the last ")".
    {FormTrigger::kByte, "(", kInLabel | kInName, FormReach::kNewick, "\"(\"",
     "where the Newick text starts when read", FormFit::kUnderscore},
    {FormTrigger::kByte, ";", kInInnerLabel, FormReach::kNewick, "\";\"",
     "where the Newick text may end when read", FormFit::kUnderscore},
    // The host's Newick parser ends its text at a NUL.
    {FormTrigger::kByte, std::string_view("\0", 1), kInInnerLabel, FormReach::kModel, "a NUL",
     "where the tree model's Newick parser ends the text", FormFit::kUnderscore},
};

// How normalize fits names, as --help tells it.
inline constexpr const char* kFitRules =
    "Leaf names that the plug-in's form cannot carry are changed, always the same way: quotes are "
    "dropped; blanks, tabs, line breaks and , ; [ ( become \"_\"; TREE, TRANSLATE and END "
    "written in capitals are written in small letters. In inner labels [ ; and line breaks become "
    "\"_\", and a label with blanks or punctuation is quoted.";

// Whether `rule` applies to the TRANSLATE line of `label` and `written`, the leaf name as the
// writer wrote it (Plx::AppendWrittenLeafName), on the last line of the table or not: kInLabel
// where the label triggers it, else kInName where the name does, else 0. Only rules of a label or a
// name apply.
unsigned RuleHolder(const FormRule& rule, std::string_view label, std::string_view written,
                    bool last);

// A leaf name fitted to the form, so that the writer leaves it as it is and the reader gives it
// back: every rule for a name in its FormFit. False when the name is already such a name.
bool FitLeafName(std::string_view name, std::string& fitted);

// An inner label fitted to the form, and `written`, what goes into the Newick text: `fitted`,
// quoted where the host's Newick parser needs it. Returns whether the label changed.
bool FitInnerLabel(std::string_view label, std::string& fitted, std::string& written);

} // namespace KivHost
