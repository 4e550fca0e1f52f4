// Case-insensitive names, as Xojo compares identifiers, keywords and type
// names: ASCII letters fold to lower case, every other byte stays as it is.
// The one folding rule of the host, the shell and the tools.
#pragma once

#include <string>
#include <string_view>

namespace host {

inline char FoldChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string Fold(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = FoldChar(c);
  return r;
}

inline bool IEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldChar(a[i]) != FoldChar(b[i])) return false;
  }
  return true;
}

}  // namespace host
