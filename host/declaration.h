// Declarations in Xojo syntax, as plugins hand them over:
//   Name[(param, ...)][ as Type]
//   param: [extends|assigns|byref|byval|optional ...] name[()] as Type [= literal]
// Keywords and type names are case-insensitive; names keep their case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct DeclParam {
  bool extends = false;
  bool assigns = false;
  bool byref = false;
  std::string name;
  bool array = false;                        // name() as Type
  std::string type;                          // as written
  std::optional<std::string> default_value;  // the literal as written
};

struct Declaration {
  std::string name;
  bool has_parens = false;
  std::vector<DeclParam> params;
  std::string return_type;  // empty: none
  bool return_array = false;
};

// Nullopt and the reason in *error when the text is not a declaration.
std::optional<Declaration> ParseDeclaration(std::string_view text, std::string* error = nullptr);

// The boundary type a Xojo type name stands for ("int64", "boolean",
// "memoryblock", ...), or "" for a name the host does not know (a class).
std::string BoundaryType(std::string_view xojo_type);

// Same name and parameter names (exactly), flags, types (names compared
// case-insensitively), defaults and return type.
bool SameDeclaration(const Declaration& a, const Declaration& b);

// Back to text, normalised: "Name(a as Integer, b as String = \"x\") as T".
std::string FormatDeclaration(const Declaration& d);

}  // namespace host
