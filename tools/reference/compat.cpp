// Where each entry is registered, from the listings of `jqxhost list`.
#include <algorithm>

#include "tools/reference/page.h"

namespace reference {

namespace {

// A listing line without the flags `jqxhost list` puts after the text.
std::string Bare(const std::string& line, std::string* flags) {
  // The last " (" is taken, so parentheses earlier in the line are passed over. An empty line
  // fails this test before back() is reached and is returned as it is, with the flags cleared.
  const size_t open = line.rfind(" (");
  // Flags are one parenthesised group of lower-case words at the end.
  if (open != std::string::npos && line.back() == ')') {
    const std::string inner = line.substr(open + 2, line.size() - open - 3);
    // One blank, digit or capital letter rules the group out, so a text that itself ends in " (As
    // Integer)" keeps its parenthesis.
    if (!inner.empty() && std::all_of(inner.begin(), inner.end(),
                                      [](char c) { return (c >= 'a' && c <= 'z') || c == ','; })) {
      *flags = inner;
      return line.substr(0, open);
    }
  }
  flags->clear();
  return line;
}

bool Listed(const std::vector<std::string>& listing, const std::string& want,
            const std::string& need_flag) {
  for (const std::string& line : listing) {
    std::string flags;
    // Commas around both sides make the flag match as a whole word: "setter" is found in
    // ",getter,setter,", while "set" is not.
    if (Bare(line, &flags) == want &&
        (need_flag.empty() ||
         ("," + flags + ",").find("," + need_flag + ",") != std::string::npos)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The descriptions come out in the order of the checks below, and CompatibilityOf joins them with
// " and ", so reordering the checks changes the wording on the page.
std::vector<std::string> RegisteredIn(const Entry& e, const std::vector<std::string>& listing) {
  std::vector<std::string> where;
  auto check = [&](const std::string& line, const std::string& flag, const std::string& what) {
    if (Listed(listing, line, flag)) where.push_back(what);
  };
  if (e.owner == "MemoryBlock") {
    if (e.setter) {
      // A setter is looked up under the declaration GetterOf derives and needs the "setter" flag;
      // a line without that flag does not count for it.
      check("method\tMemoryBlock\t" + GetterOf(e.declaration), "setter",
            "the class extension of MemoryBlock");
    } else {
      check("method\tMemoryBlock\t" + e.declaration, "", "the class extension of MemoryBlock");
    }
    check("method\tMemoryBlockMemoryExtensionJQX\t" + ExtendsRewrite(e.declaration, "MemoryBlock"),
          "", "the module MemoryBlockMemoryExtensionJQX");
  } else if (e.owner.empty() && e.property) {
    for (const char* module : {"MemoryBlockMemoryExtensionJQX", "MemoryGlobalsJQX"}) {
      check(std::string("property\t") + module + "\t" + e.declaration, "",
            std::string("the module ") + module);
    }
  } else if (e.owner.empty()) {
    check("global\t-\t" + e.declaration, "", "a global method");
    check("method\tMemoryGlobalsJQX\t" + e.declaration, "", "the module MemoryGlobalsJQX");
  } else {
    check(std::string(e.property ? "property\t" : "method\t") + e.owner + "\t" + e.declaration, "",
          "the class " + e.owner);
  }
  return where;
}

// The listings must be in ascending host order, since neighbours are merged into ranges. With
// hosts 1, 2 and 3 registered as A, B and A, the result is "Hosts below 2 and hosts 3 and later:
// A. Hosts 2 up to below 3: B."
std::string CompatibilityOf(const Entry& e, const Registrations& r) {
  // Consecutive host versions with the same registration form one range.
  struct Range {
    size_t first, last;
    std::string where;
  };
  std::vector<Range> ranges;
  for (size_t i = 0; i < r.listings.size(); ++i) {
    const auto in = RegisteredIn(e, r.listings[i].second);
    std::string where;
    for (size_t k = 0; k < in.size(); ++k) where += (k == 0 ? "" : " and ") + in[k];
    // The absence of a registration is a value like the others, so hosts without the entry form
    // ranges too.
    if (where.empty()) where = "not registered";
    if (!ranges.empty() && ranges.back().where == where) {
      ranges.back().last = i;
    } else {
      ranges.push_back({i, i, where});
    }
  }
  // A range ends below the first version of the next one, so a change that happened between two
  // listed versions is dated to the later of them.
  auto span = [&](const Range& g) {
    const std::string& from = r.listings[g.first].first;
    if (g.first == 0 && g.last + 1 == r.listings.size()) return std::string("every host version");
    if (g.first == 0) return "hosts below " + r.listings[g.last + 1].first;
    if (g.last + 1 == r.listings.size()) return "hosts " + from + " and later";
    return "hosts " + from + " up to below " + r.listings[g.last + 1].first;
  };
  // Ranges with the same registration are named together.
  std::string text;
  // Marks ranges already named with an earlier one, so that each registration gets one sentence.
  std::vector<bool> done(ranges.size(), false);
  for (size_t i = 0; i < ranges.size(); ++i) {
    if (done[i]) continue;
    std::string spans = span(ranges[i]);
    for (size_t j = i + 1; j < ranges.size(); ++j) {
      if (!done[j] && ranges[j].where == ranges[i].where) {
        spans += " and " + span(ranges[j]);
        done[j] = true;
      }
    }
    spans[0] =
        static_cast<char>(spans[0] == 'h' || spans[0] == 'e' ? spans[0] - 'a' + 'A' : spans[0]);
    text += (text.empty() ? "" : " ") + spans + ": " + ranges[i].where + ".";
  }
  if (!r.platforms.empty()) {
    text += " Platforms in this package: ";
    for (size_t i = 0; i < r.platforms.size(); ++i) text += (i == 0 ? "" : ", ") + r.platforms[i];
    text += ".";
  }
  return text;
}

}  // namespace reference
