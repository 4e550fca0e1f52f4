// The checker: what Xojo's compiler would refuse, refused before anything
// runs. It resolves every name (variables in their scopes, the script's Subs
// and Functions, the language's functions, the plugin's methods, globals and
// properties), picks overloads, gives every expression its static type and
// every variable its slot in its frame.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host.h"
#include "tools/shell/script.h"

namespace shell {

// A line that does not check, or cannot run.
struct ScriptError : std::runtime_error {
  ScriptError(int line, const std::string& why) : std::runtime_error(why), line(line) {}
  int line;
};

// MemoryBlock's own members that the shell offers beside the plugin's.
struct BlockMember {
  const char* name;
  Kind kind;
  int width;  // bytes read or written at the offset; 0 for Size and StringValue
  int args;   // 0 for Size, 1 for the value accessors, 2 for StringValue
};
extern const BlockMember kBlockMembers[13];

// How well a value of type `from` passes where `to` is declared: 3 the same
// type, 2 a close conversion, 1 a further one, -1 none.
int Score(Type from, Type to);

inline Type T(Kind k, bool array = false) {
  Type t;
  t.kind = k;
  t.array = array;
  return t;
}

class Checker {
 public:
  Checker(const host::Instance& h, const Catalog& catalog) : h_(h), catalog_(catalog) {}

  // Checks a script (in interactive use, one piece after another: the main
  // body's variables and the Subs stay known). Throws ScriptError. The main
  // frame's size is left in s.frame.
  void Check(Script& s);

 private:
  struct Var {
    int slot;
    Type type;
  };
  struct Frame {
    std::vector<std::map<std::string, Var>> scopes;
    int slots = 0;
    const Function* function = nullptr;  // null: the main body
    std::vector<std::string> loops;      // "for", "while", "do", innermost last
  };

  void Declare(Function& f);
  void CheckBody(Function& f);
  void CheckBlock(Block& b);
  void CheckStmt(Stmt& s);
  void CheckDeclare(Stmt& s);
  void CheckAssign(Stmt& s);
  void CheckLoopVar(Stmt& s, Type element);
  Type Check(Expr& e);
  Type CheckName(Expr& e);
  Type CheckMember(Expr& e, std::vector<Type>* args);
  Type CheckCallExpr(Expr& e);
  Type CheckNew(Expr& e);
  Type CheckUnary(Expr& e);
  Type CheckBinary(Expr& e);
  Type CheckBuiltin(Expr& e, int which, const std::vector<Type>& args);
  Type CheckUserCall(Expr& e, const Function& f);
  Type CheckCall(Expr& call, const std::vector<const Callable*>& candidates,
                 const std::string& what);
  std::vector<Type> CheckArgs(Expr& call);
  const Callable* Resolve(const std::vector<const Callable*>& candidates,
                          const std::vector<Type>& args, const std::string& what, Expr& e);
  std::vector<const Callable*> Candidates(const Expr& member) const;
  std::vector<const Callable*> Methods(std::string_view owner, std::string_view name,
                                       bool setter) const;
  const Property* FindProperty(std::string_view owner, std::string_view name) const;
  bool IsModule(std::string_view name) const;
  const Var* FindVar(std::string_view name) const;
  const Function* FindFunction(std::string_view name) const;
  Type TypeOf(const std::string& name, bool array, std::string* cls = nullptr);
  int NewSlot(const std::string& name, Type t);
  void Expect(Type from, Type to, const std::string& what);
  [[noreturn]] void Fail(const std::string& why) const;

  const host::Instance& h_;
  const Catalog& catalog_;
  std::map<std::string, const Function*> functions_;
  Frame main_;
  Frame* frame_ = &main_;
  int line_ = 0;
};

}  // namespace shell
