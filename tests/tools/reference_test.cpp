// jqxdoc's reading of the reference pages: the entries a page yields, the
// listing lines they stand for in each registration form, the pages it
// refuses (an entry without its example, output or parameters), the parts and
// Compatibility line of an entry, and the debug log lines of the sources.
#include "tools/reference/reference.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tools/reference/log_lines.h"
#include "tools/reference/page.h"
#include "tools/reference/project.h"

namespace {

// The page a Markdown text makes, read from a file as jqxdoc reads it.
std::optional<reference::Page> ReadText(const std::string& text, std::string* error) {
  // Per process: ctest may run this suite at several levels at once.
  const std::string path = ::testing::TempDir() + "page-" + std::to_string(getpid()) + ".md";
  // The temporary stream closes the file at the end of this statement, so ReadPage sees the whole
  // text; binary mode keeps the line ends as given.
  std::ofstream(path, std::ios::binary) << text;
  auto page = reference::ReadPage(path, error);
  std::remove(path.c_str());
  return page;
}

// The two fenced blocks a complete entry needs, the code and its output. The leading line end
// leaves a blank line after the text that comes before.
const char* const kExample = "\n```xojo\nPrint 1\n```\n\n```text\n1\n```\n";

std::string Entry(const std::string& heading, const std::string& body) {
  return "## " + heading + "\n\n" + body + "\n" + kExample;
}

TEST(ReferencePages, EntriesStandForTheListingOfEachForm) {
  const std::string text =
      "# Family\n\nIntro.\n\n" +
      Entry("MemoryBlock.TypeCodeJQX(offset as Integer) as String", "- `offset`: where.") +
      Entry("MemoryBlock.TypeCodeJQX(offset as Integer, assigns value as String)",
            "- `offset`: where.\n- `value`: the code.") +
      Entry("MemoryBlock.ClearJQX", "Clears.") +
      Entry("SwapJQX(n as UInt16) as UInt16", "- `n`: the value.") +
      Entry("MemoryBlockJQX.Size as Int64 (read-only)", "The size.") +
      Entry("Debugging as Boolean", "The switch.");
  std::string error;
  const auto page = ReadText(text, &error);
  ASSERT_TRUE(page) << error;
  ASSERT_EQ(page->entries.size(), 6u);
  EXPECT_TRUE(page->entries[1].setter);
  EXPECT_TRUE(page->entries[4].property && page->entries[4].read_only);
  EXPECT_EQ(page->entries[4].owner, "MemoryBlockJQX");

  std::vector<std::string> errors;
  // With false, six entries give four lines: the two TypeCodeJQX headings share one line marked
  // (setter), and Debugging has no line in this form. The lines come sorted, not in page order.
  EXPECT_EQ(reference::ExpectedListing({*page}, false, &errors),
            (std::vector<std::string>{
                "global\t-\tSwapJQX(n as UInt16) as UInt16",
                "method\tMemoryBlock\tClearJQX",
                "method\tMemoryBlock\tTypeCodeJQX(offset as Integer) as String (setter)",
                "property\tMemoryBlockJQX\tSize as Int64 (getter)",
            }));
  EXPECT_TRUE(errors.empty());
  // With true, the same six entries give seven lines. The getter and the assigning form are listed
  // apart, each MemoryBlock method gains a leading parameter "extends ref as MemoryBlock", and
  // Debugging appears once per module. ClearJQX, written without parentheses in its heading, gets
  // them for that parameter.
  EXPECT_EQ(
      reference::ExpectedListing({*page}, true, &errors),
      (std::vector<std::string>{
          "method\tMemoryBlockMemoryExtensionJQX\tClearJQX(extends ref as MemoryBlock)",
          "method\tMemoryBlockMemoryExtensionJQX\tTypeCodeJQX(extends ref as MemoryBlock, offset "
          "as Integer) as String",
          "method\tMemoryBlockMemoryExtensionJQX\tTypeCodeJQX(extends ref as MemoryBlock, offset "
          "as Integer, assigns value as String)",
          "method\tMemoryGlobalsJQX\tSwapJQX(n as UInt16) as UInt16",
          "property\tMemoryBlockJQX\tSize as Int64 (getter)",
          "property\tMemoryBlockMemoryExtensionJQX\tDebugging as Boolean (getter,setter)",
          "property\tMemoryGlobalsJQX\tDebugging as Boolean (getter,setter)",
      }));
  EXPECT_TRUE(errors.empty());
}

TEST(ReferencePages, AnAssigningFormNeedsItsGetter) {
  const std::string text =
      "# Family\n\n" + Entry("MemoryBlock.TypeCodeJQX(offset as Integer, assigns value as String)",
                             "- `offset`: where.\n- `value`: the code.");
  std::string error;
  const auto page = ReadText(text, &error);
  ASSERT_TRUE(page) << error;
  std::vector<std::string> errors;
  // The returned lines are ignored. The class-extension form marks a setter on its getter's line,
  // so an assigning entry alone has no line to stand on and must leave one error.
  reference::ExpectedListing({*page}, false, &errors);
  EXPECT_EQ(errors.size(), 1u);
}

TEST(ReferencePages, RefusesIncompleteEntries) {
  // Some texts break more than one rule, and the reason tells which complaint the error must
  // contain: the first has neither example nor output and is refused for the example, the fourth
  // has no example either but is refused for marking a method read-only.
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"# F\n\n## MemoryBlock.AJQX(n as Integer)\n\n- `n`: n.\n", "no ```xojo example"},
      {"# F\n\n## MemoryBlock.AJQX(n as Integer)\n\n- `n`: n.\n\n```xojo\nPrint 1\n```\n",
       "without its ```text output"},
      {"# F\n\n## MemoryBlock.AJQX(n as Integer, m as Integer)\n\n- `n`: n.\n\n```xojo\nPrint "
       "1\n```\n\n```text\n1\n```\n",
       "the parameter `m` is not described"},
      {"# F\n\n## MemoryBlock.AJQX(n as Integer) (read-only)\n\n- `n`: n.\n",
       "only a property is read-only"},
      {"## MemoryBlock.AJQX\n", "a page starts with '# Title'"},
      {"# F\n\n## MemoryBlock.AJQX\n\n```xojo\nPrint 1\n", "without its closing fence"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadText(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << "\n" << error;
  }
}

}  // namespace

// The log lines a source can write: literal messages, both texts of a
// conditional, a constant of the file, a parameter of the function around
// the call (per overload, at each call), and the names of a table's rows.
TEST(ReferenceLog, FindsEveryMessageOfTheSources) {
  // The scanner only reads this text. Nil logs its parameter which but not message, so its second
  // argument must not be reported; the two Fail functions differ in their number of parameters,
  // and each call has to be matched to the right one.
  const std::string source = R"src(
const char kWarning[] = "Warning: no memory.";
struct Traits { const char* name; bool mask; };
constexpr Traits kTraits[] = {
    {"FirstJQX", true},
    {"SecondJQX", false},
};
void Nil(const char* which, const char* message) {
  if (DebugOn()) LogMessageX("%s%s %s", kLogPrefix, which, "is nil");  // "not this"
}
void Fail(const char* message, long long v) { LogMessageX("%s%s %lld", kLogPrefix, message, v); }
void Fail(const char* message) { LogMessageX("%s%s", kLogPrefix, message); }
void Run(const Traits& m, bool wide) {
  LogMessageX("%s%s", kLogPrefix, m.name);
  LogMessageX("%s%s %d, %d", kLogPrefix, "SourceSize", 1, 2);
  LogMessageX("%s%s", kLogPrefix, wide ? "wide end" : "narrow end");
  LogMessageX("%s%s", kLogPrefix, kWarning);
  Nil("sp", "Source Memoryblock is nil");
  Fail("ubound failed", 3);
  Fail("data is nil");
}
)src";
  std::vector<std::string> problems;
  std::vector<std::string> got;
  for (const auto& l : reference::LogLinesOf("x.cpp", source, &problems)) {
    // Joins the message and the number of values printed after it: SourceSize with 1 and 2 becomes
    // SourceSize/2, and sp followed by the text "is nil" becomes sp/1.
    got.push_back(l.message + "/" + std::to_string(l.values));
  }
  // front() is reached only when the check fails, because the macro evaluates the streamed text in
  // its failure branch; on an empty vector the call would be undefined.
  EXPECT_TRUE(problems.empty()) << problems.front();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"FirstJQX/0", "SecondJQX/0", "SourceSize/2",
                                           "Warning: no memory./0", "data is nil/0", "narrow end/0",
                                           "sp/1", "ubound failed/1", "wide end/0"}));

  // A message the scan cannot tell is a problem, not a line left out.
  problems.clear();
  EXPECT_TRUE(reference::LogLinesOf(
                  "y.cpp", "void F() { LogMessageX(\"%s%s\", kLogPrefix, Text()); }", &problems)
                  .empty());
  EXPECT_EQ(problems.size(), 1u);
}

TEST(ReferenceLog, ADocumentedLineShowsItsMessageAndValues) {
  const auto documented = reference::DocumentedLogLines(
      "| Line | By |\n|---|---|\n| `JQX Debug: SourceSize 2, 0` | x |\n| `JQX Debug: sp is nil` | "
      "y |\n"
      "| `JQX Debug: AndBits64JQX` | z |\n| `Other` | w |\n");
  ASSERT_EQ(documented.size(), 3u);
  using L = reference::LogLine;
  // Two numbers separated by a comma count as two values, so a source line with one value does not
  // match.
  EXPECT_TRUE(reference::Documents(documented[0], L{"", "SourceSize", 2}));
  EXPECT_FALSE(reference::Documents(documented[0], L{"", "SourceSize", 1}));
  // The words after sp stand for one text value.
  EXPECT_TRUE(reference::Documents(documented[1], L{"", "sp", 1}));
  EXPECT_TRUE(reference::Documents(documented[2], L{"", "AndBits64JQX", 0}));
  // A message must match whole: AndBits64 is only the beginning of AndBits64JQX.
  EXPECT_FALSE(reference::Documents(documented[2], L{"", "AndBits64", 0}));
}

// The parts of an entry the page lays out, and the Compatibility line drawn
// from what each host version lists.
TEST(ReferencePages, EntryPartsAndCompatibility) {
  const std::string text =
      "# Family\n\nIntro.\n\n"
      "## MemoryBlock.TypeCodeJQX(offset as Integer, assigns value as String)\n\n"
      "Writes a code.\n\n- `offset`: where,\n  in bytes.\n- `value`: the code.\n\n"
      "**Exceptions and neutral results:**\n\n- none.\n\n**Example:**\n" +
      std::string(kExample) + Entry("Debugging as Boolean", "The switch.");
  std::string error;
  const auto page = ReadText(text, &error);
  ASSERT_TRUE(page) << error;
  const auto& setter = page->entries[0];
  const auto parts = reference::PartsOf(setter);
  ASSERT_EQ(parts.meanings.size(), 2u);
  // The bullet runs over two lines in the page; they are joined with one space and the indentation
  // is dropped.
  EXPECT_EQ(parts.meanings[0], (std::pair<std::string, std::string>{"offset", "where, in bytes."}));
  EXPECT_NE(std::find(parts.exceptions.begin(), parts.exceptions.end(), "- none."),
            parts.exceptions.end());
  EXPECT_NE(std::find(parts.description.begin(), parts.description.end(), "Writes a code."),
            parts.description.end());
  const auto params = reference::ParamsOf(setter.declaration);
  ASSERT_EQ(params.size(), 2u);
  EXPECT_TRUE(params[1].assigns);
  EXPECT_EQ(reference::XojoType(params[0].type), "Integer");

  // The classic line marks the setter on the getter, while the module line names the assigning
  // form itself; both must count as a registration of the same entry.
  reference::Registrations r;
  const std::vector<std::string> classic = {
      "method\tMemoryBlock\tTypeCodeJQX(offset as Integer) as String (setter)"};
  const std::vector<std::string> modules = {
      "method\tMemoryBlockMemoryExtensionJQX\tTypeCodeJQX(extends ref as MemoryBlock, offset as "
      "Integer, assigns value as String)",
      "property\tMemoryBlockMemoryExtensionJQX\tDebugging as Boolean (getter,setter)",
      "property\tMemoryGlobalsJQX\tDebugging as Boolean (getter,setter)"};
  // Version ranges come from where the listing changes. 2013.0 and 2019.1 list the same and merge
  // into one range; 2012.5 and 3000.0 lie on either side of it with equal results, so one sentence
  // names both.
  r.listings = {{"2012.5", classic}, {"2013.0", modules}, {"2019.1", modules}, {"3000.0", classic}};
  r.platforms = {"Linux x86-64"};
  EXPECT_EQ(reference::CompatibilityOf(setter, r),
            "Hosts below 2013.0 and hosts 3000.0 and later: the class extension of MemoryBlock. "
            "Hosts 2013.0 up to below 3000.0: the module MemoryBlockMemoryExtensionJQX. Platforms "
            "in this package: Linux x86-64.");
  // Debugging is in neither classic listing and in two modules, so the text says not registered
  // for the outer hosts and names both modules for the others.
  EXPECT_EQ(reference::CompatibilityOf(page->entries[1], r),
            "Hosts below 2013.0 and hosts 3000.0 and later: not registered. Hosts 2013.0 up to "
            "below 3000.0: the module MemoryBlockMemoryExtensionJQX and the module "
            "MemoryGlobalsJQX. Platforms in this package: Linux x86-64.");
  // A getter listed without its setter does not stand for the assigning form.
  r.listings = {{"2012.5", {"method\tMemoryBlock\tTypeCodeJQX(offset as Integer) as String"}}};
  // Without platforms the sentence about them is left out, and a single listing makes the range
  // every host version.
  r.platforms.clear();
  EXPECT_EQ(reference::CompatibilityOf(setter, r), "Every host version: not registered.");
}

// The examples' Xojo project: its files in the text format, the examples'
// Print calls collecting their output (text in quotes kept), the documented
// output without the log's lines; and the check refusing broken files.
TEST(ReferenceProject, FollowsTheTextFormatAndTheCheckSeesBrokenFiles) {
  // The example holds Print( twice, as a call and inside a quoted text, and the output holds a log
  // line and quotation marks: each is a place where a plain text replacement would go wrong.
  const std::string text =
      "# Family\n\nIntro.\n\n## MemoryBlock.ClearJQX\n\nClears.\n\n```xojo\n"
      "Var mb As New MemoryBlock(2)\nTry\n  Print(\"Print(\" + Str(mb.Size))\nCatch e As "
      "NilObjectException\nEnd Try\n```\n\n```text\nJQX Debug: ClearJQX\nPrint(2\n\"q\"\n```\n";
  std::string error;
  const auto page = ReadText(text, &error);
  ASSERT_TRUE(page) << error;
  auto family_page = *page;
  // ReadText names its file after the process id. A fixed name gives the module the name
  // PageExamples in every run, which the lookups below rely on.
  family_page.file = "page.md";
  auto files = reference::XojoProject({family_page}, "Examples");
  EXPECT_EQ(files.size(), 5u);  // project, App, runner, timings, the family
  const auto problems = reference::CheckXojoProject(files);
  EXPECT_TRUE(problems.empty()) << problems.front();
  const std::string& family = files.at("PageExamples.xojo_code");
  // The call became an Append to examplePrinted, while Print( between the quotes stayed.
  EXPECT_NE(family.find("\t\t    examplePrinted.Append(\"Print(\" + Str(mb.Size))\n"),
            std::string::npos)
      << family;
  // Each quotation mark of the output is doubled inside a Xojo literal, so the line "q" is written
  // with three marks on each side; a line end becomes Chr(10).
  EXPECT_NE(family.find("expected = \"Print(2\" + Chr(10) + _\n\t\t    \"\"\"q\"\"\"\n"),
            std::string::npos)
      << family;
  EXPECT_EQ(family.find("JQX Debug"), std::string::npos);
  EXPECT_EQ(files.at("Examples.xojo_project").rfind("Type=Console\n", 0), 0u);

  struct Break {
    const char* file;
    const char* from;
    const char* to;
  };
  // Each break harms one rule of the format: a missing end tag, a missing End Sub, an unclosed
  // class, a module whose name differs from its file, a wrong project type, a hexadecimal field
  // with too few digits. Module=Ex at the end of the last pattern selects an entry directly
  // followed by such a module.
  for (const Break& b :
       {Break{"PageExamples.xojo_code", "\t#tag EndMethod\n", ""},
        Break{"PageExamples.xojo_code", "\t\tEnd Sub\n", ""},
        Break{"App.xojo_code", "#tag EndClass\n", ""},
        Break{"PageExamples.xojo_code", "Protected Module PageExamples", "Protected Module Other"},
        Break{"Examples.xojo_project", "Type=Console", "Type=Desktop"},
        Break{"Examples.xojo_project", ";&h0000000000000000;false\nModule=Ex",
              ";&h00000000000000;false\nModule=Ex"}}) {
    // A fresh copy for each break, so that the check sees one at a time.
    auto broken = files;
    std::string& f = broken.at(b.file);
    const size_t at = f.find(b.from);
    // If the generated text changes and a pattern no longer occurs, this says so; replace at npos
    // would throw.
    ASSERT_NE(at, std::string::npos) << b.from;
    f.replace(at, std::string(b.from).size(), b.to);
    EXPECT_FALSE(reference::CheckXojoProject(broken).empty()) << b.file << ": " << b.from;
  }
}
