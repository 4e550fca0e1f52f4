// jqxdoc's reading of the reference pages: the entries a page yields, the
// listing lines they stand for in each registration form, and the pages it
// refuses (an entry without its example, output or parameters).
#include "tools/reference/reference.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// The page a Markdown text makes, read from a file as jqxdoc reads it.
std::optional<reference::Page> ReadText(const std::string& text, std::string* error) {
  // Per process: ctest may run this suite at several levels at once.
  const std::string path = ::testing::TempDir() + "page-" + std::to_string(getpid()) + ".md";
  std::ofstream(path, std::ios::binary) << text;
  auto page = reference::ReadPage(path, error);
  std::remove(path.c_str());
  return page;
}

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
  EXPECT_EQ(reference::ExpectedListing({*page}, false, &errors),
            (std::vector<std::string>{
                "global\t-\tSwapJQX(n as UInt16) as UInt16",
                "method\tMemoryBlock\tClearJQX",
                "method\tMemoryBlock\tTypeCodeJQX(offset as Integer) as String (setter)",
                "property\tMemoryBlockJQX\tSize as Int64 (getter)",
            }));
  EXPECT_TRUE(errors.empty());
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
  reference::ExpectedListing({*page}, false, &errors);
  EXPECT_EQ(errors.size(), 1u);
}

TEST(ReferencePages, RefusesIncompleteEntries) {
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
