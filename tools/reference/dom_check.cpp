/*
 * Compares the HTML of a rendered page with the entries of its source pages and returns one
 * sentence for each problem, or an empty list when the two agree. CheckDom first gathers the ids
 * and the sections of the HTML into maps, then walks the pages and entries, and last checks the
 * totals and the line for an empty search result. What should be visible comes from Matches with
 * the query, and what is visible from the absence of a hidden attribute. The HTML is searched as
 * plain text rather than parsed, so the tags and attribute order spelled out here must match what
 * the page contains.
 */
#include <algorithm>
#include <map>
#include <set>

#include "tools/reference/page.h"

namespace reference {

namespace {

std::string Unescape(std::string s) {
  // The ampersand comes last: "&amp;lt;" has to become the text "&lt;", and replacing "&amp;"
  // first would let a later pass turn it into "<".
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : kEntities) {
    const std::string f = from;
    // The search goes on one character further, past the replacement, so "&amp;amp;" becomes
    // "&amp;" and is not reduced again.
    for (size_t at = s.find(f); at != std::string::npos; at = s.find(f, at + 1))
      s.replace(at, f.size(), to);
  }
  return s;
}

// The attributes of the start tag that begins at `at` (just after "<tag").
std::map<std::string, std::string> Attributes(const std::string& dom, size_t at, size_t* end) {
  // A name without "=" is stored with an empty value, which is how Visible can see a bare hidden
  // attribute. *end is left on the closing ">", or at the end of the text when there is none.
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

// The text between `open` (an offset of a start tag) and the end tag of the
// element, for elements that do not nest in themselves.
std::string Element(const std::string& dom, size_t open, const std::string& tag) {
  // The first end tag after `open` closes the element; without one, the rest of the text is
  // returned. The result starts at `open`, so a caller that wants the content alone passes an
  // offset behind the start tag.
  const size_t close = dom.find("</" + tag + ">", open);
  return close == std::string::npos ? dom.substr(open) : dom.substr(open, close - open);
}

// The texts of every <td class="CLASS"> of a fragment, tags removed.
std::vector<std::string> Cells(const std::string& html, const std::string& cls) {
  // The class attribute must be the cell's sole attribute and equal to the name, as the start tag
  // is compared literally.
  std::vector<std::string> cells;
  const std::string open = "<td class=\"" + cls + "\">";
  for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
    const std::string inner = Element(html, at + open.size(), "td");
    std::string text;
    bool tag = false;
    for (char c : inner) {
      if (c == '<') tag = true;
      if (!tag) text += c;
      if (c == '>') tag = false;
    }
    // Entities are decoded after the tags are gone; the other way round, an escaped "<" in a cell
    // would be dropped as the start of a tag.
    cells.push_back(Unescape(text));
  }
  return cells;
}

// The attribute's presence decides, whatever its value, as in HTML: hidden="" hides too.
bool Visible(const std::map<std::string, std::string>& attrs) { return attrs.count("hidden") == 0; }

}  // namespace

std::vector<std::string> CheckDom(const std::vector<Page>& pages, const std::string& dom,
                                  const std::string& query) {
  std::vector<std::string> problems;
  std::set<std::string> ids;
  // The leading blank keeps names that merely end in id, such as data-id, out of the set. The ids
  // are gathered before the entries are checked, because a See also link may lead forward as well
  // as back.
  for (size_t at = dom.find(" id=\""); at != std::string::npos; at = dom.find(" id=\"", at + 1)) {
    ids.insert(Unescape(dom.substr(at + 5, dom.find('"', at + 5) - at - 5)));
  }
  std::map<std::string, bool> shown;        // data-entry -> visible
  std::map<std::string, std::string> html;  // data-entry -> its section
  std::map<std::string, bool> page_shown;   // page id -> visible
  std::map<std::string, std::string> page_html;
  for (size_t at = dom.find("<section"); at != std::string::npos;
       at = dom.find("<section", at + 1)) {
    size_t end = 0;
    const auto attrs = Attributes(dom, at + 8, &end);
    const auto cls = attrs.find("class");
    if (cls != attrs.end() && cls->second == "page") {
      const auto id = attrs.find("id");
      if (id != attrs.end()) {
        page_shown[id->second] = Visible(attrs);
        // What is kept for a page stops at the first entry section after its start tag, so an
        // introduction is found only when it stands before the entries.
        const size_t next = dom.find("<section class=\"entry\"", end);
        page_html[id->second] = dom.substr(end, next == std::string::npos ? 0 : next - end);
      }
      continue;
    }
    if (cls == attrs.end() || cls->second != "entry") continue;
    const auto entry = attrs.find("data-entry");
    if (entry == attrs.end()) {
      problems.push_back("an entry section without data-entry");
      continue;
    }
    // A repeated entry is reported here, and its later section replaces the earlier one in both
    // maps.
    if (shown.count(entry->second) != 0) problems.push_back("entry twice: " + entry->second);
    shown[entry->second] = Visible(attrs);
    // `end` is on the ">" of the start tag. The text runs to the first end tag, so an entry must
    // not contain a section of its own or its later parts would be cut off.
    html[entry->second] = Element(dom, end, "section");
  }
  size_t expected_shown = 0, total = 0;
  for (const Page& p : pages) {
    bool page_matches = false;
    for (const Entry& e : p.entries) {
      ++total;
      const bool match = Matches(p, e, query);
      expected_shown += match ? 1 : 0;
      page_matches = page_matches || match;
      // The heading is the key shared by both sides: it must equal the decoded data-entry value.
      const auto it = shown.find(e.heading);
      if (it == shown.end()) {
        problems.push_back("missing from the page: " + e.heading);
        continue;
      }
      if (it->second != match) {
        problems.push_back(std::string(match ? "hidden although it matches: "
                                             : "shown although it does not match: ") +
                           e.heading);
      }
      // The layout of the entry.
      const std::string& section = html[e.heading];
      const std::vector<Param> params = ParamsOf(e.declaration);
      if (!params.empty()) {
        const auto names = Cells(section, "name");
        const auto types = Cells(section, "type");
        // The counts must agree before the rows are compared, since the loop below indexes both
        // cell lists by parameter number.
        if (names.size() != params.size() || types.size() != params.size()) {
          problems.push_back(e.heading + ": the parameters table has " +
                             std::to_string(names.size()) + " rows for " +
                             std::to_string(params.size()) + " parameters");
        } else {
          for (size_t i = 0; i < params.size(); ++i) {
            const std::string type = XojoType(params[i].type);
            // The name must be equal, but the type cell need only begin with the type, so
            // "Integer, optional" is accepted for Integer.
            if (names[i] != params[i].name || types[i].rfind(type, 0) != 0) {
              problems.push_back(e.heading + ": parameter row " + std::to_string(i + 1) +
                                 " reads " + names[i] + " " + types[i] + ", not " + params[i].name +
                                 " " + type);
            }
          }
        }
      }
      const size_t see = section.find("<ul class=\"see-also\">");
      if (see == std::string::npos) {
        problems.push_back(e.heading + ": no See also");
      } else {
        const std::string list = Element(section, see, "ul");
        size_t links = 0;
        // Only links within the page are counted and followed; seven is the length of the searched
        // text, after which the target id begins.
        for (size_t at = list.find("href=\"#"); at != std::string::npos;
             at = list.find("href=\"#", at + 1)) {
          ++links;
          const std::string target = Unescape(list.substr(at + 7, list.find('"', at + 7) - at - 7));
          if (ids.count(target) == 0) {
            problems.push_back(e.heading + ": See also leads to #" + target + ", not on the page");
          }
        }
        if (links == 0) problems.push_back(e.heading + ": See also without links");
      }
      if (section.find("<figure class=\"output\"><figcaption>Output</figcaption>") ==
          std::string::npos) {
        problems.push_back(e.heading + ": no labelled output");
      }
      const size_t compat = section.find("<p class=\"compat\"><strong>Compatibility:</strong> ");
      if (compat == std::string::npos || section.find("host", compat) == std::string::npos) {
        problems.push_back(e.heading + ": no Compatibility line naming the hosts");
      }
    }
    // A family with matching entries keeps its introduction reachable.
    if (query.empty() || !page_matches) continue;
    const std::string id = "page-" + p.anchor;
    // A page section that was not found reads as false from the map and so is reported as hidden.
    if (!page_shown[id])
      problems.push_back(p.title + ": its page is hidden although entries match");
    const bool has_intro = std::any_of(p.intro.begin(), p.intro.end(),
                                       [](const std::string& l) { return !l.empty(); });
    if (has_intro && page_html[id].find("<details class=\"intro\" id=\"intro-" + p.anchor) ==
                         std::string::npos) {
      problems.push_back(p.title + ": its introduction is not reachable while entries match");
    }
  }
  // Missing entries were reported above; comparing the totals also finds sections that belong to
  // no entry of the pages.
  if (shown.size() != total) {
    problems.push_back("the page holds " + std::to_string(shown.size()) + " entries, the pages " +
                       std::to_string(total));
  }
  const std::string count =
      std::to_string(expected_shown) + " of " + std::to_string(total) + " entries";
  // The angle brackets demand that the count is the whole text between two tags, so "3 of 12
  // entries" is not found inside "13 of 12 entries".
  if (dom.find(">" + count + "<") == std::string::npos) {
    problems.push_back("the count does not read '" + count + "'");
  }
  // The line that says that nothing matches: shown exactly when nothing does.
  const size_t none = dom.find("<p id=\"none\"");
  if (none == std::string::npos) {
    problems.push_back("no line for a search that matches nothing");
  } else {
    size_t end = 0;
    const bool none_shown = Visible(Attributes(dom, none + 2, &end));
    const std::string text = Element(dom, end + 1, "p");
    // Both directions are wrong: the line shown beside matching entries, and the line hidden when
    // there are none. Its wording is checked only when it is rightly shown.
    if (none_shown != (expected_shown == 0)) {
      problems.push_back(none_shown ? "'no entries match' is shown although entries match"
                                    : "nothing matches, and no line says so");
    } else if (none_shown && text.find("No entries match") == std::string::npos) {
      problems.push_back("the line for no matches reads '" + text + "'");
    }
  }
  return problems;
}

}  // namespace reference
