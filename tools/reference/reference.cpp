#include "tools/reference/reference.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "host/fold.h"

namespace reference {

namespace {

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool IsFence(const std::string& line) { return StartsWith(line, "```"); }

std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return std::string(s.substr(a, b - a));
}

// The fenced block that opens at lines[*i] ("```info"); *i ends after it.
std::string Fenced(const std::vector<std::string>& lines, size_t* i) {
  std::string text;
  for (++*i; *i < lines.size() && !IsFence(lines[*i]); ++*i) text += lines[*i] + "\n";
  if (*i < lines.size()) ++*i;
  return text;
}

// Every ```xojo block with the ```text block right after it.
std::vector<Example> Examples(const std::vector<std::string>& lines, int first_line) {
  std::vector<Example> out;
  size_t i = 0;
  while (i < lines.size()) {
    if (!IsFence(lines[i])) {
      ++i;
      continue;
    }
    const std::string info = Trim(lines[i].substr(3));
    const int line = first_line + static_cast<int>(i);
    const std::string text = Fenced(lines, &i);
    if (info != "xojo") continue;
    Example e;
    e.line = line;
    e.code = text;
    size_t j = i;
    while (j < lines.size() && Trim(lines[j]).empty()) ++j;
    if (j < lines.size() && IsFence(lines[j]) && Trim(lines[j].substr(3)) == "text") {
      e.output = Fenced(lines, &j);
      e.has_output = true;
      i = j;
    }
    out.push_back(std::move(e));
  }
  return out;
}

// The parameter names of a declaration, in order.
std::vector<std::string> ParamNames(std::string_view decl) {
  std::vector<std::string> names;
  const size_t open = decl.find('(');
  const size_t close = decl.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return names;
  }
  std::string_view inside = decl.substr(open + 1, close - open - 1);
  while (!inside.empty()) {
    const size_t comma = inside.find(',');
    std::string param = Trim(inside.substr(0, comma));
    inside = comma == std::string_view::npos ? std::string_view() : inside.substr(comma + 1);
    std::istringstream words(param);
    std::string w;
    while (words >> w) {
      const std::string l = host::Fold(w);
      if (l == "extends" || l == "assigns" || l == "byref" || l == "byval" || l == "optional") {
        continue;
      }
      if (w.size() > 2 && w.compare(w.size() - 2, 2, "()") == 0) w.resize(w.size() - 2);
      names.push_back(w);
      break;
    }
  }
  return names;
}

// Whether a heading is a declaration: a name, then nothing, a parameter list
// or " as Type" (after an owner).
bool IsDeclaration(std::string_view text) {
  for (const char* owner : {"MemoryBlockJQX.", "MemoryBlock."}) {
    if (StartsWith(text, owner)) text.remove_prefix(std::string_view(owner).size());
  }
  size_t i = 0;
  while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) {
    ++i;
  }
  if (i == 0) return false;
  const std::string_view rest = text.substr(i);
  return rest.empty() || rest[0] == '(' || StartsWith(host::Fold(rest), " as ");
}

bool ParseHeading(const std::string& heading, Entry* e, std::string* why) {
  e->heading = heading;
  std::string decl = heading;
  for (const char* owner : {"MemoryBlockJQX.", "MemoryBlock."}) {
    if (StartsWith(decl, owner)) {
      e->owner = std::string(owner, std::string_view(owner).size() - 1);
      decl = decl.substr(std::string_view(owner).size());
      break;
    }
  }
  constexpr std::string_view kReadOnly = " (read-only)";
  if (decl.size() > kReadOnly.size() &&
      decl.compare(decl.size() - kReadOnly.size(), kReadOnly.size(), kReadOnly) == 0) {
    e->read_only = true;
    decl.resize(decl.size() - kReadOnly.size());
  }
  const size_t paren = decl.find('(');
  const size_t as = host::Fold(decl).find(" as ");
  e->property = paren == std::string::npos && as != std::string::npos;
  if (e->read_only && !e->property) {
    *why = "only a property is read-only";
    return false;
  }
  const size_t end = std::min(paren, decl.find(' '));
  e->name = decl.substr(0, end);
  if (e->name.empty()) {
    *why = "an entry heading must start with a name";
    return false;
  }
  e->setter = host::Fold(decl).find("assigns value as ") != std::string::npos;
  e->declaration = decl;
  return true;
}

}  // namespace

std::string Slug(std::string_view heading) {
  std::string r;
  for (char c : heading) {
    const auto u = static_cast<unsigned char>(c);
    if (c >= 'A' && c <= 'Z') {
      r += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               u >= 0x80) {
      r += c;
    } else if (c == ' ') {
      r += '-';
    }
  }
  return r;
}

std::optional<Page> ReadPage(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot read it";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::vector<std::string> lines = Lines(text.str());
  Page page;
  page.file = path.substr(path.find_last_of('/') + 1);
  auto fail = [&](size_t line, const std::string& why) {
    *error = path + ":" + std::to_string(line + 1) + ": " + why;
    return std::nullopt;
  };
  size_t i = 0;
  while (i < lines.size() && Trim(lines[i]).empty()) ++i;
  if (i == lines.size() || !StartsWith(lines[i], "# "))
    return fail(i, "a page starts with '# Title'");
  page.title = lines[i].substr(2);
  page.anchor = Slug(page.title);
  ++i;
  bool fenced = false;
  Entry* current = nullptr;
  std::vector<std::string> seen_anchors;
  for (; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (IsFence(line)) fenced = !fenced;
    if (!fenced && StartsWith(line, "## ") && !IsDeclaration(line.substr(3))) {
      // A section of the introduction.
      if (current != nullptr)
        return fail(i, "a heading that is not a declaration after the entries");
      page.intro.push_back(line);
      continue;
    }
    if (!fenced && StartsWith(line, "## ")) {
      Entry e;
      e.line = static_cast<int>(i) + 1;
      std::string why;
      if (!ParseHeading(line.substr(3), &e, &why)) return fail(i, why);
      e.anchor = Slug(e.heading);
      if (std::find(seen_anchors.begin(), seen_anchors.end(), e.anchor) != seen_anchors.end()) {
        return fail(i, "a second entry with the anchor " + e.anchor);
      }
      seen_anchors.push_back(e.anchor);
      page.entries.push_back(std::move(e));
      current = &page.entries.back();
      continue;
    }
    if (!fenced && StartsWith(line, "# ")) return fail(i, "a page has one '# ' title");
    (current != nullptr ? current->body : page.intro).push_back(line);
  }
  if (fenced) return fail(lines.size(), "a code block without its closing fence");
  for (Entry& e : page.entries) {
    e.examples = Examples(e.body, e.line + 1);
    const size_t line = static_cast<size_t>(e.line) - 1;
    if (e.examples.empty()) return fail(line, e.heading + ": no ```xojo example");
    for (const Example& x : e.examples) {
      if (!x.has_output) {
        return fail(static_cast<size_t>(x.line) - 1, "an example without its ```text output");
      }
    }
    std::string body;
    for (const std::string& l : e.body) body += l + "\n";
    for (const std::string& p : ParamNames(e.declaration)) {
      if (body.find("`" + p + "`") == std::string::npos) {
        return fail(line, e.heading + ": the parameter `" + p + "` is not described");
      }
    }
  }
  return page;
}

std::vector<Example> ExamplesOf(const std::string& markdown) {
  return Examples(Lines(markdown), 1);
}

std::vector<Command> ConsoleCommandsOf(const std::string& markdown) {
  const std::vector<std::string> lines = Lines(markdown);
  std::vector<Command> out;
  size_t i = 0;
  while (i < lines.size()) {
    if (!IsFence(lines[i]) || Trim(lines[i].substr(3)) != "console") {
      ++i;
      continue;
    }
    for (++i; i < lines.size() && !IsFence(lines[i]); ++i) {
      const std::string& line = lines[i];
      if (StartsWith(line, "$ ")) {
        Command c;
        c.line = static_cast<int>(i) + 1;
        c.command = line.substr(2);
        const size_t here = c.command.find(" <<'");
        if (here != std::string::npos) {
          const size_t close = c.command.find('\'', here + 4);
          const std::string tag = c.command.substr(here + 4, close - here - 4);
          c.command = c.command.substr(0, here) + c.command.substr(close + 1);
          for (++i; i < lines.size() && lines[i] != tag && !IsFence(lines[i]); ++i) {
            c.input += lines[i] + "\n";
          }
        }
        out.push_back(std::move(c));
      } else if (!out.empty()) {
        out.back().output += line + "\n";
      }
    }
    if (i < lines.size()) ++i;
  }
  return out;
}

std::string SearchText(const Page& page, const Entry& e) {
  return host::Fold((e.owner.empty() ? "" : e.owner + ".") + e.declaration + " " + page.title);
}

bool Matches(const Page& page, const Entry& e, std::string_view query) {
  const std::string q = host::Fold(Trim(query));
  return q.empty() || SearchText(page, e).find(q) != std::string::npos;
}

std::string EscapeHtml(std::string_view text) {
  std::string r;
  for (char c : text) {
    switch (c) {
      case '&':
        r += "&amp;";
        break;
      case '<':
        r += "&lt;";
        break;
      case '>':
        r += "&gt;";
        break;
      case '"':
        r += "&quot;";
        break;
      default:
        r += c;
    }
  }
  return r;
}

namespace {

std::string Inline(std::string_view s, const std::function<std::string(const std::string&)>& link) {
  std::string r;
  bool strong = false, em = false;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\\' && i + 1 < s.size() && std::ispunct(static_cast<unsigned char>(s[i + 1]))) {
      r += EscapeHtml(s.substr(i + 1, 1));
      i += 2;
    } else if (c == '`') {
      const size_t end = s.find('`', i + 1);
      if (end == std::string_view::npos) {
        r += "`";
        ++i;
        continue;
      }
      r += "<code>" + EscapeHtml(s.substr(i + 1, end - i - 1)) + "</code>";
      i = end + 1;
    } else if (c == '*' && i + 1 < s.size() && s[i + 1] == '*') {
      r += strong ? "</strong>" : "<strong>";
      strong = !strong;
      i += 2;
    } else if (c == '*' && (em || (i + 1 < s.size() && s[i + 1] != ' '))) {
      r += em ? "</em>" : "<em>";
      em = !em;
      ++i;
    } else if (c == '[') {
      const size_t close = s.find("](", i);
      const size_t end = close == std::string_view::npos ? close : s.find(')', close);
      if (end == std::string_view::npos) {
        r += "[";
        ++i;
        continue;
      }
      const std::string text = Inline(s.substr(i + 1, close - i - 1), link);
      const std::string target = link(std::string(s.substr(close + 2, end - close - 2)));
      r += target.empty() ? text : "<a href=\"" + EscapeHtml(target) + "\">" + text + "</a>";
      i = end + 1;
    } else {
      r += EscapeHtml(s.substr(i, 1));
      ++i;
    }
  }
  if (em) r += "</em>";
  if (strong) r += "</strong>";
  return r;
}

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string t = Trim(row);
  if (!t.empty() && t.front() == '|') t.erase(0, 1);
  if (!t.empty() && t.back() == '|') t.pop_back();
  std::string cell;
  bool code = false;
  for (char c : t) {
    if (c == '`') code = !code;
    if (c == '|' && !code) {
      cells.push_back(Trim(cell));
      cell.clear();
    } else {
      cell += c;
    }
  }
  cells.push_back(Trim(cell));
  return cells;
}

bool StartsBlock(const std::string& line) {
  return IsFence(line) || StartsWith(line, "#") || StartsWith(line, "- ") ||
         StartsWith(line, "* ") || StartsWith(Trim(line), "|");
}

}  // namespace

std::string MarkdownToHtml(const std::vector<std::string>& lines,
                           const std::function<std::string(const std::string&)>& link,
                           int heading_offset) {
  std::string html;
  size_t i = 0;
  while (i < lines.size()) {
    const std::string& line = lines[i];
    if (Trim(line).empty()) {
      ++i;
    } else if (IsFence(line)) {
      const std::string info = Trim(line.substr(3));
      const std::string code = Fenced(lines, &i);
      html += "<pre" + (info.empty() ? std::string() : " class=\"" + EscapeHtml(info) + "\"") +
              "><code>" + EscapeHtml(code) + "</code></pre>\n";
    } else if (StartsWith(line, "#")) {
      size_t level = 0;
      while (level < line.size() && line[level] == '#') ++level;
      const std::string text = Trim(line.substr(level));
      const std::string h =
          "h" + std::to_string(std::min<size_t>(6, level + static_cast<size_t>(heading_offset)));
      html += "<" + h + " id=\"" + EscapeHtml(Slug(text)) + "\">" + Inline(text, link) + "</" + h +
              ">\n";
      ++i;
    } else if (StartsWith(line, "- ") || StartsWith(line, "* ")) {
      html += "<ul>\n";
      while (i < lines.size() && (StartsWith(lines[i], "- ") || StartsWith(lines[i], "* "))) {
        std::string item = lines[i].substr(2);
        for (++i; i < lines.size() && StartsWith(lines[i], "  ") && !Trim(lines[i]).empty(); ++i) {
          item += " " + Trim(lines[i]);
        }
        html += "<li>" + Inline(item, link) + "</li>\n";
        while (i < lines.size() && Trim(lines[i]).empty() && i + 1 < lines.size() &&
               (StartsWith(lines[i + 1], "- ") || StartsWith(lines[i + 1], "* "))) {
          ++i;
        }
      }
      html += "</ul>\n";
    } else if (StartsWith(Trim(line), "|")) {
      std::vector<std::vector<std::string>> rows;
      for (; i < lines.size() && StartsWith(Trim(lines[i]), "|"); ++i)
        rows.push_back(Cells(lines[i]));
      html += "<table>\n";
      for (size_t r = 0; r < rows.size(); ++r) {
        if (r == 1 && !rows[r].empty() && rows[r][0].find("---") != std::string::npos) continue;
        const char* cell = r == 0 ? "th" : "td";
        html += "<tr>";
        for (const std::string& c : rows[r]) {
          html += std::string("<") + cell + ">" + Inline(c, link) + "</" + cell + ">";
        }
        html += "</tr>\n";
      }
      html += "</table>\n";
    } else {
      std::string text = Trim(line);
      for (++i; i < lines.size() && !Trim(lines[i]).empty() && !StartsBlock(lines[i]); ++i) {
        text += " " + Trim(lines[i]);
      }
      html += "<p>" + Inline(text, link) + "</p>\n";
    }
  }
  return html;
}

std::string ExtendsRewrite(std::string_view decl, std::string_view cls) {
  const std::string receiver = "extends ref as " + std::string(cls);
  const size_t cut = decl.find_first_of(" (");
  if (cut == std::string_view::npos) return std::string(decl) + "(" + receiver + ")";
  if (decl[cut] == '(') {
    return std::string(decl.substr(0, cut)) + "(" + receiver + ", " +
           std::string(decl.substr(cut + 1));
  }
  return std::string(decl.substr(0, cut)) + "(" + receiver + ")" + std::string(decl.substr(cut));
}

std::vector<std::string> ExpectedListing(const std::vector<Page>& pages, bool module_form,
                                         std::vector<std::string>* errors) {
  constexpr const char* kExtension = "MemoryBlockMemoryExtensionJQX";
  constexpr const char* kGlobals = "MemoryGlobalsJQX";
  std::vector<std::string> lines;
  std::vector<std::string> getters_with_setters;
  // The getter an assigning form belongs to: "Name(p, assigns value as T)"
  // belongs to "Name(p) as T".
  for (const Page& p : pages) {
    for (const Entry& e : p.entries) {
      if (!e.setter) continue;
      const std::string& d = e.declaration;
      const size_t at = host::Fold(d).find("assigns value as ");
      const std::string type = Trim(d.substr(at + 17, d.rfind(')') - at - 17));
      std::string head = Trim(d.substr(0, at));
      std::string getter;
      if (!head.empty() && head.back() == ',') {
        head.pop_back();
        getter = Trim(head) + ") as " + type;
      } else {
        head.pop_back();  // the '(' of a setter without other parameters
        getter = head + " as " + type;
      }
      getters_with_setters.push_back(getter);
    }
  }
  auto has_setter = [&](const Entry& e) {
    return std::find(getters_with_setters.begin(), getters_with_setters.end(), e.declaration) !=
           getters_with_setters.end();
  };
  size_t matched_setters = 0;
  for (const Page& p : pages) {
    for (const Entry& e : p.entries) {
      if (e.property) {
        const std::string flags = e.read_only ? " (getter)" : " (getter,setter)";
        if (e.owner.empty()) {
          // Debugging: a shared property of both modules, registered only in
          // the module form.
          if (module_form) {
            lines.push_back(std::string("property\t") + kExtension + "\t" + e.declaration + flags);
            lines.push_back(std::string("property\t") + kGlobals + "\t" + e.declaration + flags);
          }
        } else {
          lines.push_back("property\t" + e.owner + "\t" + e.declaration + flags);
        }
        continue;
      }
      if (e.owner == "MemoryBlock") {
        if (module_form) {
          lines.push_back(std::string("method\t") + kExtension + "\t" +
                          ExtendsRewrite(e.declaration, "MemoryBlock"));
        } else if (!e.setter) {
          const bool setter = has_setter(e);
          matched_setters += setter ? 1 : 0;
          lines.push_back("method\tMemoryBlock\t" + e.declaration + (setter ? " (setter)" : ""));
        }
      } else if (e.owner.empty()) {
        lines.push_back(module_form ? std::string("method\t") + kGlobals + "\t" + e.declaration
                                    : "global\t-\t" + e.declaration);
      } else {
        lines.push_back("method\t" + e.owner + "\t" + e.declaration);
      }
    }
  }
  if (!module_form && matched_setters != getters_with_setters.size()) {
    errors->push_back("an assigning form without its getter entry");
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace reference
