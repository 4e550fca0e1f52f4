/*
 * Turns script text into tokens in two stages. SplitLines cuts the script into logical lines,
 * dropping comments and joining continued lines under the number of their first physical line;
 * Tokenize then scans one such line from left to right. The two share no state, but the order
 * matters: Tokenize knows no comments, so an apostrophe outside a string is an error there and //
 * becomes two slash tokens.
 */
#include "tools/shell/lexer.h"

#include <cerrno>
#include <cstdlib>

#include "host/fold.h"
#include "tools/shell/value.h"

namespace shell {

namespace {

// Bytes from 0x80 up count as letters, so UTF-8 names pass without being decoded. The cast matters
// where char is signed, as such bytes would compare negative.
bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// Where a line's code ends: at a comment outside a string literal.
size_t CodeEnd(std::string_view line) {
  bool in_string = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (in_string) {
      // A doubled quote needs no case here: the first closes the string and the second reopens it
      // at once.
      if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '\'') {
      return i;
    } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
      return i;
    } else if ((c == 'R' || c == 'r') &&
               line.substr(0, i).find_first_not_of(" \t") == std::string_view::npos &&
               host::IEqual(line.substr(i, 3), "rem") &&
               (i + 3 == line.size() || !IsNameChar(line[i + 3]))) {
      // Rem counts only as the first word of the line and as a whole word: in "Remove = 1" the o
      // continues the name, so the line stays code.
      return i;
    }
  }
  return line.size();
}

}  // namespace

std::vector<Line> SplitLines(std::string_view script) {
  std::vector<Line> lines;
  // A UTF-8 byte-order mark before the first line is not part of it.
  if (script.substr(0, 3) == "\xEF\xBB\xBF") script.remove_prefix(3);
  int number = 0;
  Line pending;
  bool continuing = false;
  size_t at = 0;
  // With <= an empty script still gives one empty line, and a final newline gives an empty last
  // line.
  while (at <= script.size()) {
    size_t end = script.find('\n', at);
    if (end == std::string_view::npos) end = script.size();
    std::string_view raw = script.substr(at, end - at);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    ++number;
    std::string_view code = raw.substr(0, CodeEnd(raw));
    while (!code.empty() && (code.back() == ' ' || code.back() == '\t')) code.remove_suffix(1);
    // The underscore must follow a blank, so a name such as total_ at the end of a line does not
    // continue it.
    const bool joins = code.size() >= 2 && code.back() == '_' &&
                       (code[code.size() - 2] == ' ' || code[code.size() - 2] == '\t');
    // Only the underscore goes; the blank before it stays and keeps the tokens of the two lines
    // apart.
    if (joins) code.remove_suffix(1);
    if (!continuing) {
      pending.number = number;
      pending.text.clear();
    }
    pending.text += std::string(code);
    continuing = joins;
    if (!continuing) lines.push_back(pending);
    if (end == script.size()) break;
    at = end + 1;
  }
  // The script ended on a continuation, so what was gathered still counts as a line.
  if (continuing) lines.push_back(pending);
  return lines;
}

// On failure the tokens so far are dropped and *error is set, so error must not be null.
std::optional<std::vector<Token>> Tokenize(std::string_view line, std::string* error) {
  std::vector<Token> out;
  size_t i = 0;
  // The column is where scanning stopped, not where the token began: an unclosed string reports
  // one past the end of the line.
  auto fail = [&](const std::string& why) {
    *error = why + " at column " + std::to_string(i + 1);
    return std::nullopt;
  };
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    Token t;
    t.column = static_cast<int>(i) + 1;
    if (IsNameStart(c)) {
      const size_t start = i;
      while (i < line.size() && IsNameChar(line[i])) ++i;
      t.kind = Tok::Name;
      t.text = std::string(line.substr(start, i - start));
    } else if (c == '"') {
      ++i;
      t.kind = Tok::String;
      for (;;) {
        if (i >= line.size()) return fail("string literal without its closing quote");
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            t.text += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        t.text += line[i++];
      }
    } else if (c == '&' && i + 1 < line.size() &&
               std::string_view("hHbBoO").find(line[i + 1]) != std::string_view::npos) {
      const char base_char = static_cast<char>(line[i + 1] | 0x20);
      const int base = base_char == 'h' ? 16 : base_char == 'b' ? 2 : 8;
      i += 2;
      const size_t start = i;
      uint64_t v = 0;
      while (i < line.size()) {
        const char d = line[i];
        int digit = -1;
        if (d >= '0' && d <= '9') digit = d - '0';
        if (d >= 'a' && d <= 'f') digit = d - 'a' + 10;
        if (d >= 'A' && d <= 'F') digit = d - 'A' + 10;
        if (digit < 0 || digit >= base) break;
        // Tests before multiplying, since unsigned overflow would wrap silently. Sixteen hex F
        // digits just fit; a seventeenth digit fails.
        if (v > (UINT64_MAX - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) {
          return fail("integer literal too large");
        }
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        ++i;
      }
      if (i == start) return fail("no digits after &" + std::string(1, base_char));
      // Catches a digit outside the base: &b12 stops at the 2.
      if (i < line.size() && IsNameChar(line[i])) return fail("bad digit in a literal");
      t.kind = Tok::Integer;
      // Prefixed literals may use all 64 bits, so &hFFFFFFFFFFFFFFFF becomes -1.
      t.integer = static_cast<int64_t>(v);
      t.text = std::string(line.substr(start - 2, i - start + 2));
    } else if ((c >= '0' && c <= '9') ||
               (c == '.' && i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9')) {
      const size_t start = i;
      bool floating = false;
      while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
      if (i < line.size() && line[i] == '.') {
        floating = true;
        ++i;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
      }
      if (i < line.size() && (line[i] == 'e' || line[i] == 'E')) {
        // Looks ahead so that i moves only for a complete exponent; in 2e+ it stays on the e,
        // which is then refused as a bad digit.
        size_t j = i + 1;
        if (j < line.size() && (line[j] == '+' || line[j] == '-')) ++j;
        if (j < line.size() && line[j] >= '0' && line[j] <= '9') {
          floating = true;
          i = j;
          while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
        }
      }
      if (i < line.size() && IsNameChar(line[i])) return fail("bad digit in a number");
      t.text = std::string(line.substr(start, i - start));
      if (floating) {
        t.kind = Tok::Double;
        t.number = std::strtod(t.text.c_str(), nullptr);
      } else {
        // strtoull leaves errno alone on success, so an old ERANGE would look like an overflow.
        errno = 0;
        const unsigned long long v = std::strtoull(t.text.c_str(), nullptr, 10);
        if (errno == ERANGE || v > static_cast<unsigned long long>(INT64_MAX)) {
          return fail("integer literal too large");
        }
        t.kind = Tok::Integer;
        t.integer = static_cast<int64_t>(v);
      }
    } else {
      // Pairs are tried before single characters, or <= would split into two tokens.
      constexpr std::string_view kTwo[] = {"<>", "<=", ">="};
      t.kind = Tok::Punct;
      const std::string_view pair = line.substr(i, 2);
      bool two = false;
      for (std::string_view p : kTwo) two = two || pair == p;
      if (two) {
        t.text = std::string(pair);
      } else {
        if (std::string_view("()=,.+-*/\\^<>#").find(c) == std::string_view::npos) {
          return fail("unexpected character " + QuoteBytes(std::string_view(&line[i], 1)));
        }
        t.text = std::string(1, c);
      }
      i += t.text.size();
    }
    out.push_back(std::move(t));
  }
  // The closing token keeps the default kind, so even an empty line yields one token.
  Token end;
  end.column = static_cast<int>(line.size()) + 1;
  out.push_back(end);
  return out;
}

}  // namespace shell
