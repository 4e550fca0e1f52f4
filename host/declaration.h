// Declarations in Xojo syntax, as plugins hand them over:
//   Name[(param, ...)][ as Type]
//   param: [extends|assigns|byref|byval|optional ...] name[()] as Type [= literal]
// Keywords and type names are case-insensitive; names keep their case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/boundary.h"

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

// The C type a Xojo type name stands for at the boundary (Integer: Int64,
// Boolean: a one-byte bool, MemoryBlock, ...), or nullopt for a name the host
// does not know as a value type (a class). The one table from Xojo types to
// C types: the host's lookups, the parser's defaults and the sweeps use it.
std::optional<BoundaryType> BoundaryTypeFor(std::string_view xojo_type);

// The C type of a declared parameter or result: an array is Array, a class
// Object, no result Void.
BoundaryType ParamBoundaryType(const DeclParam& p);
BoundaryType ResultBoundaryType(const Declaration& d);

// Same name and parameter names (exactly), flags, types (names compared
// case-insensitively), defaults and return type.
bool SameDeclaration(const Declaration& a, const Declaration& b);

// Back to text, normalised: "Name(a as Integer, b as String = \"x\") as T".
std::string FormatDeclaration(const Declaration& d);

}  // namespace host
