// Tokens of one script line in Xojo syntax: names, integer literals
// (decimal, &h hex, &b binary, &o octal), double literals, string literals
// ("" stands for one quote), operators and punctuation. A comment (' or //,
// or Rem) runs to the end of the line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

enum class Tok : uint8_t { Name, Integer, Double, String, Punct, End };

struct Token {
  Tok kind = Tok::End;
  std::string text;  // a name or punctuation as written; a string's bytes
  int64_t integer = 0;
  double number = 0;
  int column = 0;  // 1-based
};

// One statement with the line it starts on; " _" at the end of a line joins
// the next one to it.
struct Line {
  int number = 0;
  std::string text;
};
std::vector<Line> SplitLines(std::string_view script);

// The tokens of a line, ending with a Tok::End, or nullopt and the reason.
std::optional<std::vector<Token>> Tokenize(std::string_view line, std::string* error);

}  // namespace shell
