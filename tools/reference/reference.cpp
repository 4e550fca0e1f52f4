/*
 * Reads the markdown pages of the reference into entries, and derives from an entry's declaration
 * and body what the page, the search and the registration check need. ReadPage splits a page at
 * its headings, lets ParseHeading take the declaration apart, and accepts the page only when the
 * entries have examples with output and mention their parameters. ParamsOf, ResultTypeOf, GetterOf
 * and ExtendsRewrite work on the declaration text alone, while PartsOf and ProseOf walk the body
 * and track code fences. Search text and query terms both pass through host::Fold, so they can be
 * compared directly. ExpectedListing turns all entries into sorted registration lines for either
 * of two host forms.
 */
#include "tools/reference/reference.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "host/fold.h"

namespace reference {

namespace {

// substr shortens to what is there, so a text shorter than the prefix compares unequal instead of
// failing.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A carriage return at the end is removed, so pages with CRLF line ends parse like the others;
// ReadPage opens its file in binary mode and would otherwise pass them on.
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

// Only a fence at the very start of a line counts; an indented one is ordinary text to all the
// parsers here.
bool IsFence(const std::string& line) { return StartsWith(line, "```"); }

// Strips spaces and tabs only. The result is a copy, so a caller may assign it back to the string
// it was cut from.
std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return std::string(s.substr(a, b - a));
}

// The fenced block that opens at lines[*i] ("```info"); *i ends after it.
std::string Fenced(const std::vector<std::string>& lines, size_t* i) {
  // *i has to stand on the opening fence. A block that is never closed runs to the last line and
  // leaves *i at lines.size(), which ends the callers' loops.
  std::string text;
  for (++*i; *i < lines.size() && !IsFence(lines[*i]); ++*i) text += lines[*i] + "\n";
  if (*i < lines.size()) ++*i;
  return text;
}

// Every ```xojo block with the ```text block right after it.
std::vector<Example> Examples(const std::vector<std::string>& lines, int first_line) {
  // Takes the index of lines[0] in the file as first_line, so that example positions can be
  // reported as file lines.
  std::vector<Example> out;
  size_t i = 0;
  while (i < lines.size()) {
    if (!IsFence(lines[i])) {
      ++i;
      continue;
    }
    const std::string info = Trim(lines[i].substr(3));
    // The line of the opening fence, taken now because Fenced moves i past the block.
    const int line = first_line + static_cast<int>(i);
    const std::string text = Fenced(lines, &i);
    // The other block has already been consumed whole, so its content is not searched for fences.
    if (info != "xojo") continue;
    Example e;
    e.line = line;
    e.code = text;
    // A second index looks ahead over blank lines. i follows only when a text block is found;
    // otherwise the block there gets its own turn as a possible example.
    size_t j = i;
    while (j < lines.size() && Trim(lines[j]).empty()) ++j;
    if (j < lines.size() && IsFence(lines[j]) && Trim(lines[j].substr(3)) == "text") {
      e.output = Fenced(lines, &j);
      // Tells an empty output block from a missing one, which output alone could not; ReadPage
      // rejects only the missing one.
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
  for (const Param& p : ParamsOf(decl)) names.push_back(p.name);
  return names;
}

// Whether a heading is a declaration: a name, then nothing, a parameter list
// or " as Type" (after an owner).
bool IsDeclaration(std::string_view text) {
  for (const char* owner : {"MemoryBlockJQX.", "MemoryBlock."}) {
    if (StartsWith(text, owner)) text.remove_prefix(std::string_view(owner).size());
  }
  // What follows the name decides: Size as Integer and Find(a as Integer) are declarations, while
  // How it works is not, because " it works" does not start with " as ". A heading of a single
  // word counts as a declaration.
  size_t i = 0;
  while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) {
    ++i;
  }
  if (i == 0) return false;
  const std::string_view rest = text.substr(i);
  return rest.empty() || rest[0] == '(' || StartsWith(host::Fold(rest), " as ");
}

// Fills the entry step by step, so after a false result its fields are only partly set and *why
// holds the reason.
bool ParseHeading(const std::string& heading, Entry* e, std::string* why) {
  e->heading = heading;
  std::string decl = heading;
  for (const char* owner : {"MemoryBlockJQX.", "MemoryBlock."}) {
    if (StartsWith(decl, owner)) {
      // One less than the prefix's length, to leave off the dot.
      e->owner = std::string(owner, std::string_view(owner).size() - 1);
      decl = decl.substr(std::string_view(owner).size());
      break;
    }
  }
  // Taken off before the rest is parsed, so the stored declaration ends with the type and the mark
  // survives only as read_only.
  constexpr std::string_view kReadOnly = " (read-only)";
  if (decl.size() > kReadOnly.size() &&
      decl.compare(decl.size() - kReadOnly.size(), kReadOnly.size(), kReadOnly) == 0) {
    e->read_only = true;
    decl.resize(decl.size() - kReadOnly.size());
  }
  // A property has a type but no parameter list: Debugging as Boolean is one, and Find(a as
  // Integer) as Boolean is not.
  const size_t paren = decl.find('(');
  const size_t as = host::Fold(decl).find(" as ");
  e->property = paren == std::string::npos && as != std::string::npos;
  if (e->read_only && !e->property) {
    *why = "only a property is read-only";
    return false;
  }
  // The name ends at the first parenthesis or space, whichever comes first. When neither exists
  // both are npos and the whole text is the name.
  const size_t end = std::min(paren, decl.find(' '));
  e->name = decl.substr(0, end);
  if (e->name.empty()) {
    *why = "an entry heading must start with a name";
    return false;
  }
  // The exact phrase matters, parameter name included, since GetterOf searches for the same one
  // when it derives the getter.
  e->setter = host::Fold(decl).find("assigns value as ") != std::string::npos;
  // Without owner and read-only mark. ExpectedListing compares this text with what GetterOf builds
  // and puts it into the listing lines as it stands.
  e->declaration = decl;
  return true;
}

}  // namespace

// Lowers ASCII capitals, turns a space into a dash and drops other punctuation: Find(start as
// Integer) becomes findstart-as-integer. Bytes from 0x80 up are kept, so UTF-8 letters stay whole.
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

// Stops at the first problem and returns nothing, with the file, line and reason in *error. The
// checks on examples and parameters run after the whole file has been split, because they need
// complete bodies.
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
  // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole path is the
  // file name.
  page.file = path.substr(path.find_last_of('/') + 1);
  // Expects an index from 0, whereas the line numbers stored in entries and examples count from 1;
  // callers take 1 off those.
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
  // The entry that receives body lines, or null while the introduction lasts. It points into
  // page.entries, which may move when it grows, so it is set again after each push_back.
  Entry* current = nullptr;
  std::vector<std::string> seen_anchors;
  for (; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Flipped before the heading tests, so a line such as "# comment" inside a code block is body
    // text and not a title.
    if (IsFence(line)) fenced = !fenced;
    // Headings that are not declarations may come only before the first entry. That way a mistyped
    // declaration later on is reported and not silently added to the entry above it.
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
      // Overloads differ in their parameters and so in their anchors. Two headings that differ
      // only in dropped punctuation or in case collide and are refused. Anchors are compared
      // within this page only.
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
  // The fence state was still open after the last line, so headings after the unclosed fence were
  // read as text; the position given is just past the end.
  if (fenced) return fail(lines.size(), "a code block without its closing fence");
  for (Entry& e : page.entries) {
    // The body's first line is the one after the heading, hence the 1 added.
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
      // The name in backticks may stand anywhere in the body, as a list item or in running text;
      // the search respects case.
      if (body.find("`" + p + "`") == std::string::npos) {
        return fail(line, e.heading + ": the parameter `" + p + "` is not described");
      }
    }
  }
  return page;
}

// Counts lines from 1 within the text given.
std::vector<Example> ExamplesOf(const std::string& markdown) {
  return Examples(Lines(markdown), 1);
}

// Reads only blocks marked console. A line starting with "$ " opens a command and the lines after
// it are its output; lines before the first command are dropped.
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
        // Recognises a quoted here-document and moves its text to input. From "tool <<'END' |
        // sort" the tag is END and the command left is "tool | sort"; the lines up to END become
        // the input.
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

// The page title is included, so a query for a family's name matches all of its entries. Code
// blocks are not part of it, because ProseOf leaves them out.
std::string SearchText(const Page& page, const Entry& e) {
  return host::Fold((e.owner.empty() ? "" : e.owner + ".") + e.declaration + " " + page.title +
                    " " + ProseOf(e));
}

// Works on the text between the first opening and the last closing parenthesis; a declaration
// without a list gives no parameters.
std::vector<Param> ParamsOf(std::string_view decl) {
  std::vector<Param> params;
  const size_t open = decl.find('(');
  const size_t close = decl.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return params;
  }
  std::string_view inside = decl.substr(open + 1, close - open - 1);
  while (!inside.empty()) {
    const size_t comma = inside.find(',');
    std::string text = Trim(inside.substr(0, comma));
    // The last part has no comma after it, and the empty view then ends the loop.
    inside = comma == std::string_view::npos ? std::string_view() : inside.substr(comma + 1);
    Param p;
    // The default is cut off before the words are split: "count as Integer = -1" leaves "count as
    // Integer" and the default "-1".
    const size_t eq = text.find('=');
    if (eq != std::string::npos) {
      p.default_value = Trim(text.substr(eq + 1));
      text = Trim(text.substr(0, eq));
    }
    std::istringstream words(text);
    std::string w;
    std::vector<std::string> ws;
    while (words >> w) ws.push_back(w);
    // Modifiers may come in any number and order before the name. Only assigns is recorded; the
    // others are skipped.
    size_t i = 0;
    while (i < ws.size()) {
      const std::string l = host::Fold(ws[i]);
      if (l == "extends" || l == "byref" || l == "byval" || l == "optional") {
        ++i;
      } else if (l == "assigns") {
        p.assigns = true;
        ++i;
      } else {
        break;
      }
    }
    // A part with nothing but modifiers, or nothing at all, has no name and adds no parameter.
    if (i >= ws.size()) continue;
    p.name = ws[i];
    bool array = false;
    // The array mark moves from the name to the type: "values() as Integer" gives the name values
    // and the type Integer().
    if (p.name.size() > 2 && p.name.compare(p.name.size() - 2, 2, "()") == 0) {
      p.name.resize(p.name.size() - 2);
      array = true;
    }
    if (i + 2 < ws.size() && host::Fold(ws[i + 1]) == "as") p.type = ws[i + 2];
    if (array) p.type += "()";
    params.push_back(std::move(p));
  }
  return params;
}

// Searching only after the last closing parenthesis keeps a parameter's type from being taken:
// Find(a as Integer) as Boolean gives Boolean, and a declaration without a result gives an empty
// string. The offset is found in the folded text but used on the original, so it depends on Fold
// keeping lengths.
std::string ResultTypeOf(std::string_view decl) {
  const size_t close = decl.rfind(')');
  const std::string_view tail = close == std::string_view::npos ? decl : decl.substr(close + 1);
  const size_t as = host::Fold(tail).find(" as ");
  return as == std::string::npos ? "" : Trim(tail.substr(as + 4));
}

// Gives the spelling of the table for a known type in whatever case it was written, so integer()
// becomes Integer(). An unknown type is returned unchanged.
std::string XojoType(std::string_view type) {
  static const char* const kTypes[] = {
      "Integer", "Int64",   "Int32",  "Int16",  "Int8", "UInt64",      "UInt32", "UInt16",
      "UInt8",   "Boolean", "Double", "Single", "Ptr",  "MemoryBlock", "String", "MemoryBlockJQX"};
  std::string base(type), suffix;
  if (base.size() > 2 && base.compare(base.size() - 2, 2, "()") == 0) {
    base.resize(base.size() - 2);
    suffix = "()";
  }
  for (const char* t : kTypes) {
    if (host::Fold(t) == host::Fold(base)) return std::string(t) + suffix;
  }
  return base + suffix;
}

// An empty result means that the declaration does not assign. Otherwise the text must come out
// exactly as the getter's entry is written, because ExpectedListing looks for an equal string.
std::string GetterOf(std::string_view d) {
  const size_t at = host::Fold(d).find("assigns value as ");
  if (at == std::string::npos) return "";
  // 17 is the length of "assigns value as "; the type runs from there to the last closing
  // parenthesis.
  const std::string type = Trim(d.substr(at + 17, d.rfind(')') - at - 17));
  std::string head = Trim(d.substr(0, at));
  // A comma means other parameters come first, so the list is closed again after them. Without
  // one, Name(assigns value as T) becomes Name as T.
  if (!head.empty() && head.back() == ',') {
    head.pop_back();
    return Trim(head) + ") as " + type;
  }
  head.pop_back();  // the '(' of a setter without other parameters
  return head + " as " + type;
}

// Sorts the body lines into sections with one pointer to the list being filled; it starts at the
// description and moves when a bold head is met.
EntryParts PartsOf(const Entry& e) {
  EntryParts parts;
  const std::vector<std::string> names = ParamNames(e.declaration);
  std::vector<std::string>* to = &parts.description;
  bool fenced = false, in_item = false;
  for (const std::string& line : e.body) {
    if (IsFence(line)) fenced = !fenced;
    // Once the example section has begun no head is recognised any more, so all that follows
    // belongs to it, and neither are heads inside a code block.
    if (!fenced && to != &parts.example) {
      static const std::pair<const char*, int> kHeads[] = {
          {"**Result:**", 0}, {"**Exceptions and neutral results:**", 1}, {"**Example:**", 2}};
      bool head = false;
      for (const auto& [text, which] : kHeads) {
        if (StartsWith(line, text)) {
          to = which == 0 ? &parts.result : which == 1 ? &parts.exceptions : &parts.example;
          const std::string rest = Trim(line.substr(std::string_view(text).size()));
          // Text on the same line as the head becomes the first line of its section.
          if (!rest.empty()) to->push_back(rest);
          head = true;
          in_item = false;
        }
      }
      if (head) continue;
      if (to == &parts.description) {
        // "- `start`: first byte" gives the name start and the meaning "first byte". An item whose
        // name is not a parameter stays in the description as an ordinary list line.
        if (StartsWith(line, "- `")) {
          const size_t close = line.find("`:", 3);
          const std::string name = close == std::string::npos ? "" : line.substr(3, close - 3);
          if (std::find(names.begin(), names.end(), name) != names.end()) {
            parts.meanings.emplace_back(name, Trim(line.substr(close + 2)));
            in_item = true;
            continue;
          }
        }
        // An indented line continues the meaning above it, joined by one space. in_item is set
        // only after a meaning was added, so back() has an element.
        if (in_item && StartsWith(line, "  ") && !Trim(line).empty()) {
          parts.meanings.back().second += " " + Trim(line);
          continue;
        }
        // A blank or unindented line ends the item; indented text after it goes to the
        // description.
        in_item = false;
      }
    }
    to->push_back(line);
  }
  return parts;
}

// Joins the lines outside code blocks with single spaces, so a phrase broken over two lines can
// still be found.
std::string ProseOf(const Entry& e) {
  std::string text;
  bool fenced = false;
  for (const std::string& line : e.body) {
    if (IsFence(line)) {
      fenced = !fenced;
      continue;
    }
    if (!fenced && !Trim(line).empty()) text += (text.empty() ? "" : " ") + Trim(line);
  }
  // Markdown's marks are not words of the text.
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '`' || c == '*'; }),
             text.end());
  return text;
}

// Terms are cut and folded here in the same way for every query; SearchText folds but does not
// cut, which works because a shortened term is looked for as a part of the text.
std::vector<std::string> QueryTerms(std::string_view query) {
  std::vector<std::string> terms;
  std::istringstream words{std::string(query)};
  std::string w;
  while (words >> w) {
    // A word typed in lower case stands for its other forms too:
    // "reverse" finds "reversing", "reversed" and "reverses".
    const bool plain = std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    // At least four letters must remain. For bytes, "es" would leave three, so only "s" is cut and
    // byte remains, while reverse and reverses both become revers. A longer ending is tried before
    // the shorter one it contains, and only one is removed.
    if (plain && w.size() > 4) {
      for (const char* suffix : {"ing", "ed", "es", "s", "e"}) {
        const size_t n = std::string_view(suffix).size();
        if (w.size() >= n + 4 && w.compare(w.size() - n, n, suffix) == 0) {
          w.resize(w.size() - n);
          break;
        }
      }
    }
    // Folded only now, since the test above has to see the case as typed: a word with a capital,
    // such as an exact method name, is not shortened.
    terms.push_back(host::Fold(w));
  }
  return terms;
}

// All terms have to occur, in any order and also inside longer words. An empty query has no terms
// and so matches every entry.
bool Matches(const Page& page, const Entry& e, std::string_view query) {
  const std::string text = SearchText(page, e);
  for (const std::string& t : QueryTerms(query)) {
    if (text.find(t) == std::string::npos) return false;
  }
  return true;
}

// Works in one pass, so the ampersands it writes are not escaped again. With the double quote
// replaced too, the result fits element text and double-quoted attribute values.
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

// Writes a method as an extension of cls, with the receiver as first parameter. Reset becomes
// Reset(extends ref as MemoryBlock), and Find(a as Integer) becomes Find(extends ref as
// MemoryBlock, a as Integer).
std::string ExtendsRewrite(std::string_view decl, std::string_view cls) {
  const std::string receiver = "extends ref as " + std::string(cls);
  const size_t cut = decl.find_first_of(" (");
  if (cut == std::string_view::npos) return std::string(decl) + "(" + receiver + ")";
  if (decl[cut] == '(') {
    return std::string(decl.substr(0, cut)) + "(" + receiver + ", " +
           std::string(decl.substr(cut + 1));
  }
  // A space before any parenthesis means a result type without a parameter list, so the new list
  // goes in between: Name as Integer becomes Name(extends ref as MemoryBlock) as Integer.
  return std::string(decl.substr(0, cut)) + "(" + receiver + ")" + std::string(decl.substr(cut));
}

// Lines have the kind, the owner and the declaration, separated by tabs. In the module form
// MemoryBlock entries are listed as extension methods and ownerless ones under the globals module;
// in the other form they appear as class methods and as globals.
std::vector<std::string> ExpectedListing(const std::vector<Page>& pages, bool module_form,
                                         std::vector<std::string>* errors) {
  constexpr const char* kExtension = "MemoryBlockMemoryExtensionJQX";
  constexpr const char* kGlobals = "MemoryGlobalsJQX";
  std::vector<std::string> lines;
  // Collected over all pages before any line is written, because a getter's line depends on an
  // assigning entry that may come later.
  std::vector<std::string> getters_with_setters;
  // The getter an assigning form belongs to: "Name(p, assigns value as T)"
  // belongs to "Name(p) as T".
  for (const Page& p : pages) {
    for (const Entry& e : p.entries) {
      if (e.setter) getters_with_setters.push_back(GetterOf(e.declaration));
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
        // Here getter and assigning form are two methods with a line each. In the other form they
        // share one: the getter's line gets the mark (setter), and the assigning entry adds no
        // line of its own.
        if (module_form) {
          lines.push_back(std::string("method\t") + kExtension + "\t" +
                          ExtendsRewrite(e.declaration, "MemoryBlock"));
        } else if (!e.setter) {
          const bool setter = has_setter(e);
          // Counts the getters that found their assigning form, for the comparison after the
          // loops.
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
  // A smaller count means that some assigning form has no getter entry with the derived text, so
  // it would be absent from the listing without notice. The module form lists such entries
  // directly and needs no such test.
  if (!module_form && matched_setters != getters_with_setters.size()) {
    errors->push_back("an assigning form without its getter entry");
  }
  // Sorted so that the result does not depend on the order of pages and entries.
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace reference
