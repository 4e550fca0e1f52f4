#include <map>
#include <set>

#include "tools/reference/page.h"

namespace reference {

namespace {

std::string Unescape(std::string s) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : kEntities) {
    const std::string f = from;
    for (size_t at = s.find(f); at != std::string::npos; at = s.find(f, at + 1))
      s.replace(at, f.size(), to);
  }
  return s;
}

// The attributes of the start tag that begins at `at` (just after "<tag").
std::map<std::string, std::string> Attributes(const std::string& dom, size_t at, size_t* end) {
  std::map<std::string, std::string> attrs;
  size_t i = at;
  while (i < dom.size() && dom[i] != '>') {
    if (dom[i] == ' ' || dom[i] == '\n' || dom[i] == '\t' || dom[i] == '/') {
      ++i;
      continue;
    }
    const size_t name_start = i;
    while (i < dom.size() && dom[i] != '=' && dom[i] != ' ' && dom[i] != '>') ++i;
    const std::string name = dom.substr(name_start, i - name_start);
    std::string value;
    if (i < dom.size() && dom[i] == '=') {
      ++i;
      const char quote = dom[i];
      if (quote == '"' || quote == '\'') {
        const size_t close = dom.find(quote, i + 1);
        value = dom.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        const size_t start = i;
        while (i < dom.size() && dom[i] != ' ' && dom[i] != '>') ++i;
        value = dom.substr(start, i - start);
      }
    }
    attrs[name] = Unescape(value);
  }
  *end = i;
  return attrs;
}

}  // namespace

std::vector<std::string> CheckDom(const std::vector<Page>& pages, const std::string& dom,
                                  const std::string& query) {
  std::vector<std::string> problems;
  std::map<std::string, bool> shown;  // data-entry -> visible
  for (size_t at = dom.find("<section"); at != std::string::npos;
       at = dom.find("<section", at + 1)) {
    size_t end = 0;
    const auto attrs = Attributes(dom, at + 8, &end);
    const auto cls = attrs.find("class");
    if (cls == attrs.end() || cls->second != "entry") continue;
    const auto entry = attrs.find("data-entry");
    if (entry == attrs.end()) {
      problems.push_back("an entry section without data-entry");
      continue;
    }
    if (shown.count(entry->second) != 0) problems.push_back("entry twice: " + entry->second);
    shown[entry->second] = attrs.count("hidden") == 0;
  }
  size_t expected_shown = 0, total = 0;
  for (const Page& p : pages) {
    for (const Entry& e : p.entries) {
      ++total;
      const bool match = Matches(p, e, query);
      expected_shown += match ? 1 : 0;
      const auto it = shown.find(e.heading);
      if (it == shown.end()) {
        problems.push_back("missing from the page: " + e.heading);
      } else if (it->second != match) {
        problems.push_back(std::string(match ? "hidden although it matches: "
                                             : "shown although it does not match: ") +
                           e.heading);
      }
    }
  }
  if (shown.size() != total) {
    problems.push_back("the page holds " + std::to_string(shown.size()) + " entries, the pages " +
                       std::to_string(total));
  }
  const std::string count =
      std::to_string(expected_shown) + " of " + std::to_string(total) + " entries";
  if (dom.find(">" + count + "<") == std::string::npos) {
    problems.push_back("the count does not read '" + count + "'");
  }
  if (!query.empty() && expected_shown == 0) problems.push_back("no entry matches " + query);
  return problems;
}

}  // namespace reference
