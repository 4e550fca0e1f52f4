// A script as the parser leaves it: one statement a line, each made of
// expressions. The checker fills in what each name and call stands for and
// the static type of every expression before anything runs.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/shell/catalog.h"
#include "tools/shell/value.h"

namespace shell {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

enum class ExprKind { Literal, Name, Member, Call, New, Unary, Binary };

// What the checker found a name, member or call to be.
enum class Ref {
  None,
  Variable,      // slot
  Debugging,     // the shared property, through `property`
  Property,      // a property of MemoryBlockJQX
  Method,        // a registered method or global, through `callable`
  Builtin,       // DecodeHex, Hex, Array
  BlockMember,   // MemoryBlock's own Size, Byte, UInt32Value, ...
  ArrayElement,  // v(i)
  Module,        // a module name before '.'
};

struct Expr {
  ExprKind kind = ExprKind::Literal;
  int column = 0;
  Value literal;              // Literal
  std::string name;           // Name, Member, New: the name as written
  std::string op;             // Unary, Binary
  ExprPtr object;             // Member: its object; Call: the callee; Unary, Binary: left
  ExprPtr right;              // Binary
  std::vector<ExprPtr> args;  // Call, New
  bool parens = false;        // Call or New written with parentheses

  // Filled in by the checker.
  Type type;
  Ref ref = Ref::None;
  int slot = -1;
  const Callable* callable = nullptr;
  const Property* property = nullptr;
  std::vector<Type> arg_types;  // what each argument is converted to
};

enum class StmtKind { Declare, Assign, Print, Call };

struct Stmt {
  StmtKind kind = StmtKind::Call;
  int line = 0;
  // Declare: Var NAME[(bound)] As [New] TYPE[(args)] [= init]
  std::string var;
  bool var_array = false;
  ExprPtr bound;  // the upper bound of `Var v(n) As ...`
  std::string type_name;
  bool is_new = false;
  ExprPtr init;  // `= expr`, or the New expression
  // Assign: target = value; Print: value (may be null); Call: value.
  ExprPtr target;
  ExprPtr value;

  // Filled in by the checker.
  Type var_type;
  int slot = -1;
};

// The statements of a script, or the first line that does not parse:
// *error_line and *error set.
std::optional<std::vector<Stmt>> Parse(const std::string& script, int* error_line,
                                       std::string* error);

}  // namespace shell
