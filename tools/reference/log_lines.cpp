/*
 * Finds the log lines a C++ source can write and those a Markdown text documents, and decides
 * whether one of each fits the other. LogLinesOf strips line comments, looks for LogMessageX calls
 * and traces the message argument back to string literals by text search and regular expressions,
 * without compiling anything. DocumentedLogLines collects the code spans of table rows that start
 * with the log prefix. Documents then compares a pair by message and number of values. A call
 * whose message cannot be traced goes to the problem list instead of being dropped silently.
 */
#include "tools/reference/log_lines.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>

namespace reference {

namespace {

// DocumentedLogLines selects rows by this prefix and Documents puts it before the message, so both
// have to use the same text, trailing blank included.
constexpr std::string_view kPrefix = "JQX Debug: ";

// The cast is needed because isalnum is undefined for negative values, which a plain char can
// hold.
bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The arguments of the call whose '(' is at `open`, split at top-level
// commas; *end is set after its ')'.
std::vector<std::string> Arguments(const std::string& s, size_t open, size_t* end) {
  // The text "f(a, g(b, c))" gives "a" and " g(b, c)": blanks are kept, and the inner comma does
  // not split. An empty pair of parentheses gives one empty argument. When the call is not closed,
  // the unfinished last argument is left out.
  std::vector<std::string> args;
  std::string arg;
  int depth = 0;
  for (size_t i = open + 1; i < s.size(); ++i) {
    const char c = s[i];
    // Quoted text is copied whole, so commas and brackets inside it neither split an argument nor
    // change the depth.
    if (c == '"' || c == '\'') {
      const size_t start = i;
      for (++i; i < s.size() && s[i] != c; ++i) {
        if (s[i] == '\\') ++i;
      }
      arg += s.substr(start, i - start + 1);
      continue;
    }
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') {
      if (depth == 0) {
        args.push_back(arg);
        *end = i + 1;
        return args;
      }
      --depth;
    }
    if (c == ',' && depth == 0) {
      args.push_back(arg);
      arg.clear();
      continue;
    }
    arg += c;
  }
  *end = s.size();
  return args;
}

std::vector<std::string> Literals(const std::string& expr) {
  // A conditional such as a ? "x" : "y" gives both texts. An escape loses its backslash and keeps
  // the next character, so \" becomes a plain quote.
  std::vector<std::string> out;
  for (size_t i = 0; i < expr.size(); ++i) {
    if (expr[i] != '"') continue;
    std::string lit;
    for (++i; i < expr.size() && expr[i] != '"'; ++i) {
      if (expr[i] == '\\' && i + 1 < expr.size()) ++i;
      lit += expr[i];
    }
    out.push_back(lit);
  }
  return out;
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Counts line breaks before `at`; this fits the original source because the comment stripping in
// LogLinesOf keeps them.
int LineAt(const std::string& s, size_t at) {
  return 1 + static_cast<int>(std::count(s.begin(), s.begin() + static_cast<long>(at), '\n'));
}

// Every call "name(" in s that is not the definition at `skip`.
std::vector<std::vector<std::string>> CallsOf(const std::string& s, const std::string& name,
                                              size_t skip) {
  std::vector<std::vector<std::string>> calls;
  for (size_t at = s.find(name + "("); at != std::string::npos; at = s.find(name + "(", at + 1)) {
    // Passes over the definition itself, longer names that end in this one, and member calls
    // written with a dot.
    if (at == skip || (at > 0 && (IdentChar(s[at - 1]) || s[at - 1] == '.'))) continue;
    size_t end = 0;
    auto args = Arguments(s, at + name.size(), &end);
    // A definition: its parameter list is followed by a body.
    size_t k = end;
    while (k < s.size() && std::isspace(static_cast<unsigned char>(s[k]))) ++k;
    if (k < s.size() && s[k] == '{') continue;
    calls.push_back(std::move(args));
  }
  return calls;
}

}  // namespace

std::vector<LogLine> LogLinesOf(const std::string& file, const std::string& source,
                                std::vector<std::string>* problems) {
  // Without comments, which may name the function too.
  std::string s;
  for (size_t i = 0; i < source.size(); ++i) {
    // Strings are copied whole, so "a//b" is not cut off as a comment.
    if (source[i] == '"') {
      const size_t start = i;
      for (++i; i < source.size() && source[i] != '"'; ++i) {
        if (source[i] == '\\') ++i;
      }
      s += source.substr(start, i - start + 1);
    } else if (source.compare(i, 2, "//") == 0) {
      while (i < source.size() && source[i] != '\n') ++i;
      s += '\n';
    } else {
      s += source[i];
    }
  }
  std::vector<LogLine> lines;
  const std::string call = "LogMessageX(";
  for (size_t at = s.find(call); at != std::string::npos; at = s.find(call, at + 1)) {
    if (at > 0 && IdentChar(s[at - 1])) continue;
    size_t end = 0;
    const auto args = Arguments(s, at + call.size() - 1, &end);
    const std::string where = file + ":" + std::to_string(LineAt(s, at));
    // The format is argument 0 and the message argument 2, so three arguments are the least that
    // can be read.
    if (args.size() < 3) {
      problems->push_back(where + ": a LogMessageX call without a message");
      continue;
    }
    const auto formats = Literals(args[0]);
    if (formats.size() != 1 || formats[0].rfind("%s%s", 0) != 0) {
      problems->push_back(where + ": a format that does not start with %s%s");
      continue;
    }
    // Each % counts as one value, less the two of the leading %s%s: "%s%s %d, %d" has four and
    // gives 2.
    const int values = static_cast<int>(std::count(formats[0].begin(), formats[0].end(), '%')) - 2;
    const std::string expr = Trim(args[2]);
    std::vector<std::string> messages = Literals(expr);
    // Without a literal in the argument, its form decides: a member access stands for the rows of
    // a table, and a bare name for a constant or else a parameter.
    if (messages.empty()) {
      static const std::regex kMember(R"(^\w+\.(\w+)$)");
      static const std::regex kName(R"(^\w+$)");
      std::smatch m;
      if (std::regex_match(expr, m, kMember)) {
        // The first text of each row of the file's table.
        static const std::regex kRow(R"re(\n\s*\{\s*"((?:[^"\\]|\\.)*)")re");
        for (auto it = std::sregex_iterator(s.begin(), s.end(), kRow); it != std::sregex_iterator();
             ++it) {
          messages.push_back((*it)[1]);
        }
      } else if (std::regex_match(expr, kName)) {
        // The optional brackets cover both a pointer and an array constant; they are group 1, so
        // the text is group 2.
        const std::regex constant("\\b" + expr + R"re((\[\])?\s*=\s*"((?:[^"\\]|\\.)*)")re");
        std::smatch c;
        if (std::regex_search(s, c, constant)) {
          messages.push_back(c[2]);
        } else {
          // A parameter of the function around the call.
          static const std::regex kDefinition(R"(\b(\w+)\s*\(([^()]*)\)\s*\{)");
          std::string function;
          size_t def_at = std::string::npos;
          int position = -1;
          size_t arity = 0;
          // The search stops at the log call, so the last definition before it decides. One
          // without the parameter clears what an earlier one had set; otherwise a function further
          // up with a parameter of the same name would be taken.
          for (auto it =
                   std::sregex_iterator(s.begin(), s.begin() + static_cast<long>(at), kDefinition);
               it != std::sregex_iterator(); ++it) {
            const std::string name = (*it)[1];
            if (name == "if" || name == "for" || name == "while" || name == "switch" ||
                name == "catch") {
              continue;
            }
            std::stringstream list((*it)[2].str());
            std::string p;
            int index = 0, found = -1;
            while (std::getline(list, p, ',')) {
              static const std::regex kLast(R"((\w+)\s*$)");
              std::smatch last;
              const std::string t = Trim(p);
              // The last word of a parameter is its name: "const char* what" gives "what".
              if (std::regex_search(t, last, kLast) && last[1] == expr) found = index;
              ++index;
            }
            if (found >= 0) {
              arity = static_cast<size_t>(index);
              function = name;
              def_at = static_cast<size_t>(it->position(1));
              position = found;
            } else {
              function.clear();
            }
          }
          if (!function.empty()) {
            for (const auto& a : CallsOf(s, function, def_at)) {
              // Of overloads, the calls with this one's number of arguments.
              if (a.size() == arity) {
                for (const std::string& l : Literals(a[static_cast<size_t>(position)])) {
                  messages.push_back(l);
                }
              }
            }
          }
        }
      }
    }
    if (messages.empty()) {
      problems->push_back(where + ": cannot tell the message of " + expr);
      continue;
    }
    // One call can yield several lines, which share its place and its number of values.
    for (const std::string& m : messages) lines.push_back({where, m, values});
  }
  return lines;
}

std::vector<DocumentedLine> DocumentedLogLines(const std::string& markdown) {
  std::vector<DocumentedLine> out;
  std::istringstream in(markdown);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string t = Trim(line);
    // The three characters open a table row whose first cell is a code span, so the text starts at
    // offset 3.
    if (t.rfind("| `", 0) != 0) continue;
    const size_t close = t.find('`', 3);
    if (close == std::string::npos) continue;
    const std::string text = t.substr(3, close - 3);
    if (text.rfind(kPrefix, 0) == 0) out.push_back({number, text});
  }
  return out;
}

// For the message "SourceSize" with two values, "JQX Debug: SourceSize 2, 0" leaves " 2, 0" after
// the message; the blank is dropped, the one ", " is found at 1 and text follows it, so it fits.
// With one value the same text is refused because of the comma.
bool Documents(const DocumentedLine& d, const LogLine& l) {
  const std::string head = std::string(kPrefix) + l.message;
  if (d.text.compare(0, head.size(), head) != 0) return false;
  const std::string rest = d.text.substr(head.size());
  if (l.values == 0) return rest.empty();
  // The blank is required so that a message does not fit a longer one it is the beginning of.
  if (rest.size() < 2 || rest[0] != ' ') return false;
  const std::string v = rest.substr(1);
  const size_t comma = v.find(", ");
  if (l.values == 1) return comma == std::string::npos;
  return comma != std::string::npos && comma > 0 && comma + 2 < v.size() &&
         v.find(", ", comma + 2) == std::string::npos;
}

}  // namespace reference
