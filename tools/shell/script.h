// A script as the parser leaves it: a tree of statements and expressions,
// its Subs and Functions beside the main body. The checker fills in what each
// name and call stands for and the static type of every expression before
// anything runs; the evaluator then walks the same tree.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/shell/catalog.h"
#include "tools/shell/value.h"

namespace shell {

// How deep expressions and blocks may nest: deeper input is refused with a
// message rather than walked by recursion that could exhaust the stack.
inline constexpr int kMaxDepth = 200;
// How deep Subs and Functions may call each other before StackOverflowException.
inline constexpr int kMaxCalls = 200;

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;
struct Function;

// The language's own functions and the members of its values.
enum Builtin {
  kPrint,
  kEncodeHex,
  kDecodeHex,
  kStr,
  kVal,
  kHex,
  kChr,
  kAsc,
  kChrB,
  kAscB,
  kArray,
  kUboundOf,
  kToString,  // of an Integer, a Double, a Boolean
  kLength,    // of a String
  kBytes,
  kLeft,
  kMiddle,
  kRight,
  kIndexOf,
  kLastIndex,  // of an array, and Ubound
  kCount,
  kAdd,  // Add, AddRow, Append
  kLittleEndian,
  kBlockPtr,
  kLeftB,
  kMidB,
  kRightB,
  kMicroseconds,  // System.Microseconds
};

enum class ExprKind { Literal, Name, Member, Call, New, Unary, Binary };

// What the checker found a name, member or call to be.
enum class Ref {
  None,
  Variable,       // slot of the running frame
  Debugging,      // the shared property, through `property`
  Property,       // a property of MemoryBlockJQX
  Method,         // a registered method or global, through `callable`
  Builtin,        // a function of the language: `builtin`
  Member,         // a member of a value of the language: `builtin`
  BlockMember,    // MemoryBlock's own Size, Byte, UInt32Value, ...: `slot`
  ArrayElement,   // v(i)
  Module,         // a module name before '.'
  User,           // a Sub or Function of the script: `function`
  ExceptionProp,  // e.Message, e.ErrorNumber: `slot` 0 or 1
};

struct Expr {
  ExprKind kind = ExprKind::Literal;
  int column = 0;
  int depth = 1;              // of the subtree, at most kMaxDepth
  Value literal;              // Literal
  std::string name;           // Name, Member, New: the name as written
  std::string op;             // Unary, Binary: folded ("+", "mod", "and", ...)
  ExprPtr object;             // Member: its object; Call: the callee; Unary, Binary: left
  ExprPtr right;              // Binary
  std::vector<ExprPtr> args;  // Call, New
  bool parens = false;        // Call or New written with parentheses

  // Filled in by the checker.
  Type type;
  Ref ref = Ref::None;
  int slot = -1;
  int builtin = -1;
  const Callable* callable = nullptr;
  const Property* property = nullptr;
  const Function* function = nullptr;
  std::string cls;              // New of an exception class
  std::vector<Type> arg_types;  // what each argument is converted to
};

enum class StmtKind {
  Declare,
  Assign,
  Show,
  Call,
  If,
  For,
  ForEach,
  While,
  Do,
  Exit,
  Continue,
  Select,
  Try,
  Raise,
  Return,
};

struct Stmt;
using Block = std::vector<Stmt>;

struct VarDecl {
  std::string name;
  bool array = false;
  ExprPtr bound;  // the upper bound of `Var v(n) As ...`
  std::string type_name;
  bool is_new = false;
  ExprPtr init;  // `= expr`, or the New expression
  // Filled in by the checker.
  Type type;
  int slot = -1;
};

// One `Case` line's values: a value, `a To b`, or `Is op value`.
struct CaseItem {
  ExprPtr value;
  ExprPtr upper;   // a To b
  std::string is;  // Is <op>: the operator
};

struct Case {
  std::vector<CaseItem> items;  // empty: Case Else
  Block body;
};

struct Catch {
  std::string name;  // empty: a Catch without a variable
  std::string type_name;
  int line = 0;
  int slot = -1;
  Block body;
};

struct Stmt {
  StmtKind kind = StmtKind::Call;
  int line = 0;
  std::vector<VarDecl> decls;    // Declare
  ExprPtr target;                // Assign: the target; For: the counter
  ExprPtr value;                 // Assign, Show, Call, Raise, Return; For: the start; Select
  ExprPtr limit, step;           // For
  bool down = false;             // For ... DownTo
  std::string type_name;         // For/For Each i As T
  std::vector<ExprPtr> conds;    // If/ElseIf; While; Do: the condition
  std::vector<Block> bodies;     // If: one a condition, then Else's; loops: one
  bool until = false;            // Do/Loop Until (else While)
  bool test_first = false;       // Do Until c ... Loop (else Loop Until c)
  std::string word;              // Exit/Continue: "for", "while", "do", "sub", "function" or ""
  std::vector<Case> cases;       // Select
  std::vector<Catch> catches;    // Try
  std::optional<Block> finally;  // Try
  // Filled in by the checker.
  int slot = -1;  // For, For Each: the counter's slot
  Type type;      // For: the counter's type; Select: the value's
};

struct FunctionParam {
  std::string name;
  std::string type_name;
  bool array = false;
  bool byref = false;
  bool optional = false;
  ExprPtr default_value;
  Type type;  // filled in by the checker
};

struct Function {
  std::string name;
  bool returns = false;  // Function (else Sub)
  int line = 0;
  std::vector<FunctionParam> params;
  std::string result_name;
  bool result_array = false;
  Block body;
  // Filled in by the checker.
  Type result;
  int frame = 0;  // slots: the parameters first
};

struct Script {
  Block main;
  std::vector<std::unique_ptr<Function>> functions;
  int frame = 0;  // the main body's slots
};

// The script, or the first line that does not parse: *error_line and *error set.
std::optional<Script> Parse(const std::string& script, int* error_line, std::string* error);

}  // namespace shell
