#include "tools/shell/shell.h"

#include <cstring>
#include <map>
#include <set>
#include <stdexcept>

#include "tools/shell/catalog.h"
#include "tools/shell/invoke.h"
#include "tools/shell/lexer.h"
#include "tools/shell/script.h"

namespace shell {

namespace {

// A line that does not check, or cannot run.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The statement stopped at an exception, which has been printed.
struct Raised {};

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return r;
}

bool IEqual(std::string_view a, std::string_view b) { return Lower(a) == Lower(b); }

[[noreturn]] void Fail(const std::string& why) { throw ScriptError(why); }

// MemoryBlock's own members that the shell offers beside the plugin's.
struct BlockMember {
  const char* name;
  Kind kind;
  int width;  // bytes read or written at the offset; 0 for Size and StringValue
  int args;   // 0 for Size, 1 for the value accessors, 2 for StringValue
};
constexpr BlockMember kBlockMembers[] = {
    {"Size", Kind::Integer, 0, 0},       {"Byte", Kind::UInt8, 1, 1},
    {"UInt8Value", Kind::UInt8, 1, 1},   {"Int8Value", Kind::Int8, 1, 1},
    {"UInt16Value", Kind::UInt16, 2, 1}, {"Int16Value", Kind::Int16, 2, 1},
    {"UInt32Value", Kind::UInt32, 4, 1}, {"Int32Value", Kind::Int32, 4, 1},
    {"UInt64Value", Kind::UInt64, 8, 1}, {"Int64Value", Kind::Integer, 8, 1},
    {"SingleValue", Kind::Single, 4, 1}, {"DoubleValue", Kind::Double, 8, 1},
    {"StringValue", Kind::String, 0, 2},
};

int FindBlockMember(std::string_view name) {
  for (size_t i = 0; i < std::size(kBlockMembers); ++i) {
    if (IEqual(name, kBlockMembers[i].name)) return static_cast<int>(i);
  }
  return -1;
}

enum Builtin { kDecodeHex, kHex, kArray };

Type T(Kind k, bool array = false) {
  Type t;
  t.kind = k;
  t.array = array;
  return t;
}

// How well a value of type `from` passes where `to` is declared: 3 the same
// type, 2 a close conversion, 1 a further one, -1 none.
int Score(Type from, Type to) {
  if (from.kind == Kind::Nil) {
    if (to.array || to.kind == Kind::MemoryBlock || to.kind == Kind::Object ||
        to.kind == Kind::Ptr) {
      return 2;
    }
    return to.kind == Kind::String ? 1 : -1;
  }
  if (from.array || to.array) {
    if (!from.array || !to.array) return -1;
    if (from.kind == to.kind) return 3;
    return from.literal && IsInteger(from.kind) && IsInteger(to.kind) ? 2 : -1;
  }
  const Kind f = from.kind, t = to.kind;
  if (f == t) return 3;
  if (IsInteger(f) && IsInteger(t)) return 2;
  if (IsFloat(f) && IsFloat(t)) return 2;
  if (IsInteger(f) && (IsFloat(t) || t == Kind::Ptr)) return 1;
  if (f == Kind::Ptr && IsInteger(t)) return 1;
  if (f == Kind::String && t == Kind::MemoryBlock) return 1;
  if (f == Kind::MemoryBlock && (t == Kind::String || t == Kind::Ptr)) return 1;
  return -1;
}

std::string ArgList(const std::vector<Type>& types) {
  std::string r = "(";
  for (size_t i = 0; i < types.size(); ++i) r += (i ? ", " : "") + TypeName(types[i]);
  return r + ")";
}

class Shell {
 public:
  Shell(host::Instance& h, std::ostream& out) : h_(h), out_(out), catalog_(CatalogOf(h)) {}

  void Check(std::vector<Stmt>& script, int* line) {
    for (Stmt& s : script) {
      *line = s.line;
      CheckStmt(s);
    }
    slots_.assign(vars_.size(), Value());
  }

  void Exec(Stmt& s) {
    try {
      ExecStmt(s);
    } catch (const Raised&) {
      // Printed; the script goes on with the next statement.
    }
  }

  void Start() {
    for (const std::string& line : h_.load_log()) out_ << line << "\n";
  }

 private:
  // ------------------------------------------------------------ checking

  struct Var {
    std::string name;
    Type type;
  };

  int FindVar(std::string_view name) const {
    for (size_t i = 0; i < vars_.size(); ++i) {
      if (IEqual(vars_[i].name, name)) return static_cast<int>(i);
    }
    return -1;
  }

  const Property* FindProperty(std::string_view owner, std::string_view name) const {
    for (const Property& p : catalog_.properties) {
      if ((owner.empty() || p.owner == owner) && IEqual(p.name, name)) return &p;
    }
    return nullptr;
  }

  bool IsModule(std::string_view name) const {
    for (const std::string& m : catalog_.modules) {
      if (IEqual(m, name)) return true;
    }
    return false;
  }

  std::vector<const Callable*> Methods(std::string_view owner, std::string_view name,
                                       bool setter) const {
    std::vector<const Callable*> r;
    for (const Callable& c : catalog_.methods) {
      if (c.owner == owner && c.setter == setter && IEqual(c.name, name)) r.push_back(&c);
    }
    return r;
  }

  // The best of the candidates for the argument types (the assigned value
  // last for a setter); fills in the types the arguments become.
  const Callable* Resolve(const std::vector<const Callable*>& candidates,
                          const std::vector<Type>& args, const std::string& what, Expr& e) {
    const Callable* best = nullptr;
    int best_score = -1;
    bool tie = false;
    for (const Callable* c : candidates) {
      if (!c->usable || args.size() > c->params.size()) continue;
      int score = 0;
      for (size_t i = 0; i < c->params.size() && score >= 0; ++i) {
        if (i < args.size()) {
          const int s = Score(args[i], c->params[i].type);
          score = s < 0 ? -1 : score + s;
        } else if (!c->params[i].default_text) {
          score = -1;
        }
      }
      if (score < 0) continue;
      if (score > best_score) {
        best = c;
        best_score = score;
        tie = false;
      } else if (score == best_score) {
        tie = true;
      }
    }
    if (best == nullptr) {
      std::string known;
      for (const Callable* c : candidates) known += "\n  " + c->declaration;
      Fail("no " + what + " takes " + ArgList(args) + "; there are:" + known);
    }
    if (tie) Fail(what + " " + ArgList(args) + " is ambiguous");
    e.callable = best;
    e.ref = Ref::Method;
    e.arg_types.clear();
    for (const Param& p : best->params) e.arg_types.push_back(p.type);
    return best;
  }

  std::vector<Type> CheckArgs(Expr& call) {
    std::vector<Type> types;
    for (ExprPtr& a : call.args) types.push_back(Check(*a));
    return types;
  }

  void Expect(Type from, Type to, const std::string& what) {
    if (Score(from, to) < 0) {
      Fail(what + ": a " + TypeName(from) + " cannot become a " + TypeName(to));
    }
  }

  // A call of a registered method or global, once its candidates are known.
  Type CheckCall(Expr& call, const std::vector<const Callable*>& candidates,
                 const std::string& what) {
    const std::vector<Type> args = CheckArgs(call);
    const Callable* c = Resolve(candidates, args, what, call);
    call.type = c->result;
    return call.type;
  }

  Type Check(Expr& e) {
    switch (e.kind) {
      case ExprKind::Literal:
        return e.type = e.literal.type;
      case ExprKind::Name:
        return CheckName(e);
      case ExprKind::Member:
        return CheckMember(e);
      case ExprKind::Call:
        return CheckCallExpr(e);
      case ExprKind::New:
        return CheckNew(e);
      case ExprKind::Unary: {
        const Type t = Check(*e.object);
        if (e.op == "-" && IsNumeric(t.kind) && !t.array) return e.type = T(t.kind);
        if (e.op == "not" && (t.kind == Kind::Boolean || IsInteger(t.kind)) && !t.array) {
          return e.type = T(t.kind);
        }
        Fail("'" + e.op + "' cannot apply to a " + TypeName(t));
      }
      case ExprKind::Binary:
        return CheckBinary(e);
    }
    return e.type;
  }

  Type CheckName(Expr& e) {
    const int v = FindVar(e.name);
    if (v >= 0) {
      e.ref = Ref::Variable;
      e.slot = v;
      return e.type = vars_[static_cast<size_t>(v)].type;
    }
    if (IEqual(e.name, "Debugging")) {
      e.property = FindProperty("", "Debugging");
      if (e.property == nullptr) {
        Fail("Debugging is not registered in the " + catalog_.form + " form (host " + Version() +
             ")");
      }
      e.ref = Ref::Debugging;
      return e.type = T(Kind::Boolean);
    }
    if (IsModule(e.name)) {
      e.ref = Ref::Module;
      return e.type = T(Kind::Void);
    }
    auto globals = Methods("", e.name, false);
    if (!globals.empty()) {
      // A global called without parentheses.
      return CheckCall(e, globals, e.name);
    }
    Fail("unknown name " + e.name);
  }

  Type CheckMember(Expr& e) {
    Expr& obj = *e.object;
    if (obj.kind == ExprKind::Name && FindVar(obj.name) < 0 && IsModule(obj.name)) {
      obj.ref = Ref::Module;
      if (IEqual(e.name, "Debugging")) {
        e.property = nullptr;
        for (const Property& p : catalog_.properties) {
          if (IEqual(p.owner, obj.name) && IEqual(p.name, "Debugging")) e.property = &p;
        }
        if (e.property == nullptr) Fail(obj.name + " has no Debugging");
        e.ref = Ref::Debugging;
        return e.type = T(Kind::Boolean);
      }
      auto globals = Methods("", e.name, false);
      if (globals.empty()) Fail(obj.name + " has no member " + e.name);
      return CheckCall(e, globals, e.name);
    }
    const Type t = Check(obj);
    if (t.array) Fail("an array has no member " + e.name);
    if (t.kind == Kind::MemoryBlock) {
      const int m = FindBlockMember(e.name);
      if (m >= 0 && kBlockMembers[m].args == 0) {
        e.ref = Ref::BlockMember;
        e.slot = m;
        return e.type = T(kBlockMembers[m].kind);
      }
      auto methods = Methods("MemoryBlock", e.name, false);
      if (methods.empty()) Fail("MemoryBlock has no member " + e.name);
      return CheckCall(e, methods, "MemoryBlock." + e.name);
    }
    if (t.kind == Kind::Object) {
      if (const Property* p = FindProperty("MemoryBlockJQX", e.name)) {
        e.ref = Ref::Property;
        e.property = p;
        return e.type = p->type;
      }
      auto methods = Methods("MemoryBlockJQX", e.name, false);
      if (methods.empty() || IEqual(e.name, "Constructor")) {
        Fail("MemoryBlockJQX has no member " + e.name);
      }
      return CheckCall(e, methods, "MemoryBlockJQX." + e.name);
    }
    Fail("a " + TypeName(t) + " has no member " + e.name);
  }

  Type CheckCallExpr(Expr& e) {
    Expr& callee = *e.object;
    if (callee.kind == ExprKind::Name) {
      const int v = FindVar(callee.name);
      if (v >= 0) {
        const Type t = vars_[static_cast<size_t>(v)].type;
        if (!t.array) Fail(callee.name + " is not an array");
        const auto args = CheckArgs(e);
        if (args.size() != 1 || !IsInteger(args[0].kind) || args[0].array) {
          Fail("an array element takes one integer index");
        }
        e.ref = Ref::ArrayElement;
        e.slot = v;
        return e.type = T(t.kind);
      }
      if (IEqual(callee.name, "DecodeHex") || IEqual(callee.name, "Hex")) {
        const auto args = CheckArgs(e);
        const bool decode = IEqual(callee.name, "DecodeHex");
        if (args.size() != 1 || args[0].array ||
            (decode ? args[0].kind != Kind::String : !IsInteger(args[0].kind))) {
          Fail(callee.name + (decode ? " takes one String" : " takes one integer"));
        }
        e.ref = Ref::Builtin;
        e.slot = decode ? kDecodeHex : kHex;
        return e.type = T(Kind::String);
      }
      if (IEqual(callee.name, "Array")) {
        const auto args = CheckArgs(e);
        if (args.empty()) Fail("Array takes at least one value");
        for (const Type& a : args) {
          if (!IsInteger(a.kind) || a.array) Fail("Array takes integers");
        }
        e.ref = Ref::Builtin;
        e.slot = kArray;
        e.type = T(Kind::Integer, true);
        e.type.literal = true;
        return e.type;
      }
      auto globals = Methods("", callee.name, false);
      if (globals.empty()) Fail("unknown function " + callee.name);
      return CheckCall(e, globals, callee.name);
    }
    // A member called with arguments.
    Expr& obj = *callee.object;
    if (obj.kind == ExprKind::Name && FindVar(obj.name) < 0 && IsModule(obj.name)) {
      obj.ref = Ref::Module;
      auto globals = Methods("", callee.name, false);
      if (globals.empty()) Fail(obj.name + " has no method " + callee.name);
      return CheckCall(e, globals, callee.name);
    }
    const Type t = Check(obj);
    if (t.array) Fail("an array has no member " + callee.name);
    if (t.kind == Kind::MemoryBlock) {
      const int m = FindBlockMember(callee.name);
      auto methods = Methods("MemoryBlock", callee.name, false);
      if (m >= 0 && methods.empty()) {
        const auto args = CheckArgs(e);
        if (static_cast<int>(args.size()) != kBlockMembers[m].args) {
          Fail(std::string("MemoryBlock.") + kBlockMembers[m].name + " takes " +
               std::to_string(kBlockMembers[m].args) + " argument(s)");
        }
        for (size_t i = 0; i < args.size(); ++i) Expect(args[i], T(Kind::Integer), "an offset");
        e.ref = Ref::BlockMember;
        e.slot = m;
        e.arg_types.assign(args.size(), T(Kind::Integer));
        return e.type = T(kBlockMembers[m].kind);
      }
      if (methods.empty()) Fail("MemoryBlock has no method " + callee.name);
      return CheckCall(e, methods, "MemoryBlock." + callee.name);
    }
    if (t.kind == Kind::Object) {
      auto methods = Methods("MemoryBlockJQX", callee.name, false);
      if (methods.empty() || IEqual(callee.name, "Constructor")) {
        Fail("MemoryBlockJQX has no method " + callee.name);
      }
      return CheckCall(e, methods, "MemoryBlockJQX." + callee.name);
    }
    Fail("a " + TypeName(t) + " has no method " + callee.name);
  }

  Type CheckNew(Expr& e) {
    Kind k;
    if (!KindFromName(e.name, &k) || (k != Kind::MemoryBlock && k != Kind::Object)) {
      Fail("New makes a MemoryBlock or a MemoryBlockJQX, not a " + e.name);
    }
    if (k == Kind::MemoryBlock) {
      const auto args = CheckArgs(e);
      if (args.size() != 1) Fail("New MemoryBlock takes its size");
      Expect(args[0], T(Kind::Integer), "the size of a MemoryBlock");
      e.arg_types = {T(Kind::Integer)};
      return e.type = T(Kind::MemoryBlock);
    }
    auto ctors = Methods("MemoryBlockJQX", "Constructor", false);
    if (ctors.empty()) Fail("MemoryBlockJQX has no constructor");
    CheckCall(e, ctors, "MemoryBlockJQX constructor");
    return e.type = T(Kind::Object);
  }

  Type CheckBinary(Expr& e) {
    const Type a = Check(*e.object);
    const Type b = Check(*e.right);
    if (a.array || b.array) Fail("'" + e.op + "' cannot apply to an array");
    const std::string& op = e.op;
    if (op == "+" || op == "-" || op == "*") {
      if (IsNumeric(a.kind) && IsNumeric(b.kind)) {
        if (IsFloat(a.kind) || IsFloat(b.kind)) return e.type = T(Kind::Double);
        if (a.literal && b.literal) {
          e.type = T(Kind::Integer);
          e.type.literal = true;
          return e.type;
        }
        if (a.literal) return e.type = T(b.kind);
        if (b.literal) return e.type = T(a.kind);
        return e.type = T(a.kind == b.kind ? a.kind : Kind::Integer);
      }
      if (op != "*" && a.kind == Kind::Ptr && IsInteger(b.kind)) return e.type = T(Kind::Ptr);
      if (op == "+" && a.kind == Kind::String && b.kind == Kind::String) {
        return e.type = T(Kind::String);
      }
      Fail("'" + op + "' cannot apply to a " + TypeName(a) + " and a " + TypeName(b));
    }
    // Comparisons.
    const bool numbers = IsNumeric(a.kind) && IsNumeric(b.kind);
    const bool same = a.kind == b.kind && a.kind != Kind::Void;
    const bool handle_and_nil =
        (a.kind == Kind::Nil || b.kind == Kind::Nil) &&
        (Score(a, b) >= 0 || Score(b, a) >= 0 || (a.kind == Kind::Nil && b.kind == Kind::Nil));
    const bool ordered = op != "=" && op != "<>";
    if (!(numbers || same || handle_and_nil) || (ordered && !numbers && a.kind != Kind::String)) {
      Fail("'" + op + "' cannot compare a " + TypeName(a) + " and a " + TypeName(b));
    }
    return e.type = T(Kind::Boolean);
  }

  void CheckStmt(Stmt& s) {
    switch (s.kind) {
      case StmtKind::Declare: {
        if (FindVar(s.var) >= 0) Fail(s.var + " is declared already");
        Kind k;
        if (!KindFromName(s.type_name, &k)) Fail("unknown type " + s.type_name);
        s.var_type = T(k, s.var_array);
        if (s.var_array && !IsInteger(k)) Fail("the shell's arrays hold integers");
        if (s.bound) {
          const Type b = Check(*s.bound);
          Expect(b, T(Kind::Integer), "an upper bound");
        }
        if (s.init) {
          const Type t = Check(*s.init);
          Expect(t, s.var_type, s.var);
        }
        vars_.push_back({s.var, s.var_type});
        s.slot = static_cast<int>(vars_.size()) - 1;
        return;
      }
      case StmtKind::Print: {
        if (!s.value) return;
        const Type t = Check(*s.value);
        if (t.array) Fail("Print shows one value, not an array");
        if (t.kind == Kind::Void) Fail("that call gives no value to print");
        return;
      }
      case StmtKind::Call: {
        Expr& e = *s.value;
        const Type t = Check(e);
        if (e.ref != Ref::Method) {
          Fail("a statement must be a call, an assignment, a declaration or Print");
        }
        (void)t;
        return;
      }
      case StmtKind::Assign:
        CheckAssign(s);
        return;
    }
  }

  void CheckAssign(Stmt& s) {
    Expr& target = *s.target;
    const Type value = Check(*s.value);
    if (target.kind == ExprKind::Name || target.kind == ExprKind::Member) {
      const Type t = Check(target);
      if (target.ref == Ref::Variable) {
        Expect(value, t, target.name);
        return;
      }
      if (target.ref == Ref::Debugging) {
        if (!target.property->settable) Fail("Debugging is read-only");
        Expect(value, T(Kind::Boolean), "Debugging");
        return;
      }
      if (target.ref == Ref::Property) Fail(target.property->name + " is read-only");
      Fail("cannot assign to " + target.name);
    }
    if (target.kind != ExprKind::Call) Fail("cannot assign to that");
    Expr& callee = *target.object;
    if (callee.kind == ExprKind::Name) {
      // An array element.
      const Type t = Check(target);
      if (target.ref != Ref::ArrayElement) Fail("cannot assign to a call of " + callee.name);
      Expect(value, t, callee.name + "(...)");
      return;
    }
    // A setter form, or one of MemoryBlock's own accessors.
    const Type obj = Check(*callee.object);
    if (obj.kind == Kind::MemoryBlock && !obj.array) {
      auto setters = Methods("MemoryBlock", callee.name, true);
      if (!setters.empty()) {
        std::vector<Type> args = CheckArgs(target);
        args.push_back(value);
        Resolve(setters, args, "MemoryBlock." + callee.name + " =", target);
        target.type = T(Kind::Void);
        return;
      }
      const int m = FindBlockMember(callee.name);
      if (m >= 0 && kBlockMembers[m].args > 0) {
        Check(target);
        Expect(value, target.type, callee.name);
        return;
      }
    }
    Fail("cannot assign to " + callee.name + "(...)");
  }

  std::string Version() const { return ShortestDouble(h_.version()); }

  // ------------------------------------------------------------ running

  void ExecStmt(Stmt& s) {
    switch (s.kind) {
      case StmtKind::Declare: {
        Value v;
        v.type = s.var_type;
        if (s.var_array) {
          if (s.bound) {
            const int64_t bound = Convert(Eval(*s.bound), T(Kind::Integer)).i;
            if (bound < -1 || bound > (int64_t{1} << 24)) Fail("an upper bound out of range");
            v.elements.assign(static_cast<size_t>(bound + 1), 0);
          }
        } else if (IsFloat(s.var_type.kind)) {
          v.d = 0;
        }
        if (s.init) v = Convert(Eval(*s.init), s.var_type);
        slots_[static_cast<size_t>(s.slot)] = std::move(v);
        return;
      }
      case StmtKind::Print: {
        if (!s.value) {
          out_ << "\n";
          return;
        }
        const Value v = Eval(*s.value);
        out_ << Show(v) << "\n";
        return;
      }
      case StmtKind::Call:
        Eval(*s.value);
        return;
      case StmtKind::Assign:
        Assign(s);
        return;
    }
  }

  void Assign(Stmt& s) {
    Expr& target = *s.target;
    if (target.ref == Ref::Variable) {
      Value v = Convert(Eval(*s.value), target.type);
      slots_[static_cast<size_t>(target.slot)] = std::move(v);
      return;
    }
    if (target.ref == Ref::Debugging) {
      const Value v = Convert(Eval(*s.value), T(Kind::Boolean));
      h_.property_assign<void(int8_t)>(target.property->owner, "Debugging")(v.b ? 1 : 0);
      AfterCall();
      return;
    }
    if (target.ref == Ref::ArrayElement) {
      Value& arr = slots_[static_cast<size_t>(target.slot)];
      const int64_t index = Convert(Eval(*target.args[0]), T(Kind::Integer)).i;
      const Value v = Convert(Eval(*s.value), target.type);
      CheckIndex(arr, index);
      arr.elements[static_cast<size_t>(index)] = v.i;
      return;
    }
    if (target.ref == Ref::BlockMember) {
      const Value block = Eval(*target.object->object);
      const Value offset = Convert(Eval(*target.args[0]), T(Kind::Integer));
      const Value v = Convert(Eval(*s.value), target.type);
      WriteBlock(block, kBlockMembers[target.slot], offset.i, v);
      return;
    }
    // A setter form: receiver, arguments, then the assigned value.
    const Value receiver = Eval(*target.object->object);
    std::vector<Value> args = EvalArgs(target);
    args.push_back(Convert(Eval(*s.value), target.arg_types.back()));
    CallRegistered(*target.callable, &receiver, std::move(args));
  }

  std::vector<Value> EvalArgs(Expr& call) {
    std::vector<Value> args;
    for (size_t i = 0; i < call.args.size(); ++i) {
      args.push_back(Convert(Eval(*call.args[i]), call.arg_types[i]));
    }
    return args;
  }

  Value Eval(Expr& e) {
    switch (e.kind) {
      case ExprKind::Literal:
        return e.literal;
      case ExprKind::Name:
      case ExprKind::Member:
      case ExprKind::Call:
        return EvalRef(e);
      case ExprKind::New:
        return EvalNew(e);
      case ExprKind::Unary: {
        const Value v = Eval(*e.object);
        if (e.op == "not") {
          return v.type.kind == Kind::Boolean ? Value::Bool(!v.b) : Value::Int(v.type.kind, ~v.i);
        }
        if (IsFloat(v.type.kind)) return Value::Float(v.type.kind, -v.d);
        return Value::Int(v.type.kind, static_cast<int64_t>(0 - static_cast<uint64_t>(v.i)));
      }
      case ExprKind::Binary:
        return EvalBinary(e);
    }
    return Value();
  }

  Value EvalRef(Expr& e) {
    switch (e.ref) {
      case Ref::Variable:
        return slots_[static_cast<size_t>(e.slot)];
      case Ref::Debugging: {
        const bool on = h_.property<bool()>(e.property->owner, "Debugging")();
        AfterCall();
        return Value::Bool(on);
      }
      case Ref::Property:
        return ReadProperty(Eval(*e.object), *e.property);
      case Ref::BlockMember: {
        Expr& obj = e.kind == ExprKind::Member ? *e.object : *e.object->object;
        const Value block = Eval(obj);
        const BlockMember& m = kBlockMembers[e.slot];
        const std::vector<Value> args =
            e.kind == ExprKind::Call ? EvalArgs(e) : std::vector<Value>{};
        return ReadBlock(block, m, args);
      }
      case Ref::ArrayElement: {
        const Value& arr = slots_[static_cast<size_t>(e.slot)];
        const int64_t index = Convert(Eval(*e.args[0]), T(Kind::Integer)).i;
        CheckIndex(arr, index);
        return Value::Int(e.type.kind, arr.elements[static_cast<size_t>(index)]);
      }
      case Ref::Builtin:
        return EvalBuiltin(e);
      case Ref::Method: {
        // The receiver: the object before the method's name, if any.
        Expr* callee = e.kind == ExprKind::Call ? e.object.get() : &e;
        Value receiver;
        const Value* r = nullptr;
        if (callee->kind == ExprKind::Member && callee->object->ref != Ref::Module &&
            e.callable->owner != "") {
          receiver = Eval(*callee->object);
          r = &receiver;
        }
        return CallRegistered(*e.callable, r, EvalArgs(e));
      }
      default:
        Fail("cannot evaluate that");
    }
  }

  Value EvalBuiltin(Expr& e) {
    std::vector<Value> args;
    for (ExprPtr& a : e.args) args.push_back(Eval(*a));
    if (e.slot == kDecodeHex) {
      std::string hex;
      for (char c : args[0].s) {
        if (c == ' ' || c == '\t') continue;
        const bool digit =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit) Fail(std::string("DecodeHex: '") + c + "' is not a hex digit");
        hex += c;
      }
      if (hex.size() % 2 != 0) Fail("DecodeHex: an odd number of hex digits");
      std::string bytes;
      for (size_t i = 0; i < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      }
      return Value::Str(bytes, kREALTextEncodingUnknown);
    }
    if (e.slot == kHex) return Value::Str(HexOf(args[0].type.kind, args[0].i));
    Value arr;
    arr.type = e.type;
    for (const Value& a : args) arr.elements.push_back(a.i);
    return arr;
  }

  Value EvalNew(Expr& e) {
    if (e.type.kind == Kind::MemoryBlock) {
      const int64_t n = Convert(Eval(*e.args[0]), T(Kind::Integer)).i;
      if (n < 0 || n > (int64_t{1} << 32)) {
        Raise("OutOfMemoryException",
              "the shell makes blocks of 0 to 4294967296 bytes, not " + std::to_string(n));
      }
      return MakeBlock(std::string(static_cast<size_t>(n), '\0'));
    }
    std::vector<Value> args = EvalArgs(e);
    Value obj;
    obj.type = T(Kind::Object);
    obj.object = h_.new_object("MemoryBlockJQX");
    if (obj.object == nullptr) Fail("the host cannot make a MemoryBlockJQX");
    CallRegistered(*e.callable, &obj, std::move(args));
    return obj;
  }

  static int Compare(const Value& a, const Value& b) {
    if (IsFloat(a.type.kind) || IsFloat(b.type.kind)) {
      const double x = IsFloat(a.type.kind) ? a.d : static_cast<double>(a.i);
      const double y = IsFloat(b.type.kind) ? b.d : static_cast<double>(b.i);
      return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.type.kind == Kind::UInt64 || b.type.kind == Kind::UInt64) {
      const auto x = static_cast<uint64_t>(a.i), y = static_cast<uint64_t>(b.i);
      return x < y ? -1 : x > y ? 1 : 0;
    }
    return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
  }

  Value EvalBinary(Expr& e) {
    const Value a = Eval(*e.object);
    const Value b = Eval(*e.right);
    const std::string& op = e.op;
    if (op == "+" || op == "-" || op == "*") {
      const Kind k = e.type.kind;
      if (k == Kind::String) return Value::Str(a.s + b.s, a.encoding);
      if (k == Kind::Ptr) {
        const int64_t off = Convert(b, T(Kind::Integer)).i;
        Value r;
        r.type = T(Kind::Ptr);
        r.p = static_cast<uint8_t*>(a.p) + (op == "+" ? off : -off);
        return r;
      }
      if (IsFloat(k)) {
        const double x = Convert(a, T(Kind::Double)).d, y = Convert(b, T(Kind::Double)).d;
        return Value::Float(k, op == "+" ? x + y : op == "-" ? x - y : x * y);
      }
      const auto x = static_cast<uint64_t>(a.i), y = static_cast<uint64_t>(b.i);
      return Value::Int(k, static_cast<int64_t>(op == "+" ? x + y : op == "-" ? x - y : x * y));
    }
    int c = 0;
    const Kind ka = a.type.kind, kb = b.type.kind;
    if (IsNumeric(ka) && IsNumeric(kb)) {
      c = Compare(a, b);
    } else if (ka == Kind::String && kb == Kind::String) {
      // Xojo compares text without regard to ASCII case.
      const std::string x = Lower(a.s), y = Lower(b.s);
      c = x < y ? -1 : x > y ? 1 : 0;
    } else if (ka == Kind::Boolean && kb == Kind::Boolean) {
      c = a.b == b.b ? 0 : 1;
    } else {
      c = Identity(a) == Identity(b) ? 0 : 1;
    }
    if (op == "=") return Value::Bool(c == 0);
    if (op == "<>") return Value::Bool(c != 0);
    if (op == "<") return Value::Bool(c < 0);
    if (op == ">") return Value::Bool(c > 0);
    if (op == "<=") return Value::Bool(c <= 0);
    return Value::Bool(c >= 0);
  }

  static const void* Identity(const Value& v) {
    switch (v.type.kind) {
      case Kind::MemoryBlock:
        return v.block;
      case Kind::Object:
        return v.object;
      case Kind::Ptr:
        return v.p;
      default:
        return nullptr;
    }
  }

  // ------------------------------------------------------------ conversions

  Value MakeBlock(const std::string& bytes) {
    Value v;
    v.type = T(Kind::MemoryBlock);
    v.block = h_.block(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (v.block == nullptr) Fail("the host cannot make a block of " + std::to_string(bytes.size()));
    if (bytes.empty()) empty_blocks_.insert(v.block);
    return v;
  }

  Value Convert(const Value& v, Type to) {
    const Kind f = v.type.kind;
    if (to.array) {
      Value r;
      r.type = to;
      if (f == Kind::Nil) {
        r.nil_array = true;
        return r;
      }
      r.nil_array = v.nil_array;
      for (int64_t x : v.elements) r.elements.push_back(WrapTo(to.kind, x));
      return r;
    }
    const Kind t = to.kind;
    if (f == t) {
      Value r = v;
      r.type = to;
      r.type.literal = false;
      return r;
    }
    Value r;
    r.type = T(t);
    if (f == Kind::Nil) {
      if (t == Kind::String) r.encoding = kNilString;
      return r;
    }
    if (IsInteger(t)) {
      if (IsInteger(f)) return Value::Int(t, v.i);
      if (f == Kind::Ptr)
        return Value::Int(t, static_cast<int64_t>(reinterpret_cast<uintptr_t>(v.p)));
    }
    if (IsFloat(t)) {
      if (IsFloat(f)) return Value::Float(t, v.d);
      if (f == Kind::UInt64)
        return Value::Float(t, static_cast<double>(static_cast<uint64_t>(v.i)));
      if (IsInteger(f)) return Value::Float(t, static_cast<double>(v.i));
    }
    if (t == Kind::Ptr) {
      if (IsInteger(f)) {
        r.p = reinterpret_cast<void*>(static_cast<uintptr_t>(v.i));
        return r;
      }
      if (f == Kind::MemoryBlock) {
        r.p = v.block != nullptr ? h_.data(v.block) : nullptr;
        return r;
      }
    }
    if (t == Kind::MemoryBlock && f == Kind::String) return MakeBlock(v.s);
    if (t == Kind::String && f == Kind::MemoryBlock) {
      if (v.block == nullptr) return Value::Str("");
      const int64_t n = h_.size(v.block);
      const uint8_t* d = h_.data(v.block);
      return Value::Str(std::string(reinterpret_cast<const char*>(d), static_cast<size_t>(n)),
                        kREALTextEncodingUnknown);
    }
    Fail("a " + TypeName(v.type) + " cannot become a " + TypeName(to));
  }

  // A String argument that is the literal Nil: no string at all.
  static constexpr uint32_t kNilString = 0xFFFFFFFFu;

  // ------------------------------------------------------------ the host

  void AfterCall() {
    for (const std::string& line : h_.take_log()) out_ << line << "\n";
    if (auto e = h_.take_exception()) {
      out_ << e->cls << (e->message_nil ? "" : ": " + e->message) << "\n";
      throw Raised{};
    }
  }

  [[noreturn]] void Raise(const std::string& cls, const std::string& message) {
    out_ << cls << ": " << message << "\n";
    throw Raised{};
  }

  Arg ToArg(const Value& v, Type declared) {
    Arg a;
    a.type = declared;
    if (declared.array) {
      if (v.nil_array) return a;
      if (declared.kind == Kind::UInt8) {
        std::vector<uint8_t> bytes(v.elements.begin(), v.elements.end());
        a.p = h_.uint8_array(bytes);
      } else {
        a.p = h_.integer_array(v.elements);
      }
      return a;
    }
    switch (declared.kind) {
      case Kind::Boolean:
        a.b = v.b;
        break;
      case Kind::Single:
      case Kind::Double:
        a.d = v.d;
        break;
      case Kind::String:
        if (v.encoding != kNilString) a.p = h_.string(v.s, v.encoding);
        break;
      case Kind::Ptr:
        a.p = v.p;
        break;
      case Kind::MemoryBlock:
        a.p = v.block;
        break;
      case Kind::Object:
        a.p = v.object;
        break;
      default:
        a.i = v.i;
        break;
    }
    return a;
  }

  Value FromArg(const Arg& a, Type t) {
    Value v;
    v.type = t;
    switch (t.kind) {
      case Kind::Void:
        break;
      case Kind::Boolean:
        v.b = a.b;
        break;
      case Kind::Single:
      case Kind::Double:
        v.d = a.d;
        break;
      case Kind::String: {
        const auto s = static_cast<REALstring>(a.p);
        if (s != nullptr) {
          v.s = h_.string_bytes(s);
          v.encoding = h_.encoding(s);
        }
        break;
      }
      case Kind::Ptr:
        v.p = a.p;
        break;
      case Kind::MemoryBlock:
        v.block = static_cast<REALmemoryBlock>(a.p);
        break;
      case Kind::Object:
        v.object = static_cast<REALobject>(a.p);
        break;
      default:
        v.i = WrapTo(t.kind, a.i);
        break;
    }
    return v;
  }

  Value CallRegistered(const Callable& c, const Value* receiver, std::vector<Value> args) {
    std::vector<Arg> boundary;
    if (receiver != nullptr) {
      if (receiver->type.kind == Kind::Object && receiver->object == nullptr) {
        Raise("NilObjectException", "the MemoryBlockJQX is Nil");
      }
      boundary.push_back(ToArg(*receiver, receiver->type));
    }
    for (size_t i = 0; i < c.params.size(); ++i) {
      if (i < args.size()) {
        boundary.push_back(ToArg(args[i], c.params[i].type));
      } else {
        boundary.push_back(ToArg(Default(c.params[i]), c.params[i].type));
      }
    }
    std::string error;
    const auto result = Invoke(h_, c, boundary, &error);
    if (!result) Fail(error);
    AfterCall();
    return FromArg(*result, c.result);
  }

  Value Default(const Param& p) {
    std::string why;
    auto tokens = Tokenize(*p.default_text, &why);
    Value v;
    if (tokens && tokens->size() >= 2) {
      const Token& t = (*tokens)[0];
      const bool negative = t.kind == Tok::Punct && t.text == "-";
      const Token& n = negative ? (*tokens)[1] : t;
      if (n.kind == Tok::Integer) {
        v = Value::Int(Kind::Integer, negative ? -n.integer : n.integer);
      } else if (n.kind == Tok::Double) {
        v = Value::Float(Kind::Double, negative ? -n.number : n.number);
      } else if (n.kind == Tok::String) {
        v = Value::Str(n.text);
      } else if (n.kind == Tok::Name && IEqual(n.text, "true")) {
        v = Value::Bool(true);
      } else if (n.kind == Tok::Name && IEqual(n.text, "false")) {
        v = Value::Bool(false);
      } else if (n.kind == Tok::Name && IEqual(n.text, "nil")) {
        v.type.kind = Kind::Nil;
      } else {
        Fail("cannot read the default " + *p.default_text + " of " + p.name);
      }
    }
    return Convert(v, p.type);
  }

  Value ReadProperty(const Value& obj, const Property& p) {
    if (obj.object == nullptr) Raise("NilObjectException", "the MemoryBlockJQX is Nil");
    Value v;
    v.type = p.type;
    switch (p.type.kind) {
      case Kind::Integer:
        v.i = h_.property<int64_t(REALobject, int64_t)>(p.owner, p.name)(obj.object, 0);
        break;
      case Kind::MemoryBlock:
        v.block = h_.property<REALmemoryBlock(REALobject, int64_t)>(p.owner, p.name)(obj.object, 0);
        break;
      case Kind::Boolean:
        v.b = h_.property<bool(REALobject, int64_t)>(p.owner, p.name)(obj.object, 0);
        break;
      case Kind::Double:
        v.d = h_.property<double(REALobject, int64_t)>(p.owner, p.name)(obj.object, 0);
        break;
      default:
        Fail("the shell cannot read a " + TypeName(p.type) + " property");
    }
    AfterCall();
    return v;
  }

  void CheckIndex(const Value& arr, int64_t index) {
    if (arr.nil_array) Raise("NilObjectException", "the array is Nil");
    if (index < 0 || index >= static_cast<int64_t>(arr.elements.size())) {
      Raise("OutOfBoundsException",
            "index " + std::to_string(index) + " is outside 0 to " +
                std::to_string(static_cast<int64_t>(arr.elements.size()) - 1));
    }
  }

  // The bytes at offset..offset+width of a block, checked against its size
  // when the host knows it.
  uint8_t* BlockBytes(const Value& block, int64_t offset, int64_t width, const char* member) {
    if (block.block == nullptr) Raise("NilObjectException", "the MemoryBlock is Nil");
    uint8_t* data = h_.data(block.block);
    const int64_t size = h_.size(block.block);
    const bool known = size > 0 || empty_blocks_.count(block.block) != 0;
    if (data == nullptr || (known && (offset < 0 || width > size || offset > size - width))) {
      Raise("OutOfBoundsException", std::string("MemoryBlock.") + member + " at offset " +
                                        std::to_string(offset) + " is outside the block's " +
                                        std::to_string(size) + " bytes");
    }
    return data + offset;
  }

  Value ReadBlock(const Value& block, const BlockMember& m, const std::vector<Value>& args) {
    if (m.args == 0) {
      if (block.block == nullptr) Raise("NilObjectException", "the MemoryBlock is Nil");
      return Value::Int(Kind::Integer, h_.size(block.block));
    }
    if (m.kind == Kind::String) {
      const int64_t n = args[1].i;
      if (n < 0) Raise("OutOfBoundsException", "MemoryBlock.StringValue with a negative length");
      const uint8_t* p = BlockBytes(block, args[0].i, n, m.name);
      return Value::Str(std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)),
                        kREALTextEncodingUnknown);
    }
    const uint8_t* p = BlockBytes(block, args[0].i, m.width, m.name);
    if (m.kind == Kind::Single) {
      float f;
      std::memcpy(&f, p, 4);
      return Value::Float(Kind::Single, f);
    }
    if (m.kind == Kind::Double) {
      double d;
      std::memcpy(&d, p, 8);
      return Value::Float(Kind::Double, d);
    }
    uint64_t u = 0;
    std::memcpy(&u, p, static_cast<size_t>(m.width));  // little-endian hosts
    return Value::Int(m.kind, static_cast<int64_t>(u));
  }

  void WriteBlock(const Value& block, const BlockMember& m, int64_t offset, const Value& v) {
    if (m.kind == Kind::String) Fail("MemoryBlock.StringValue cannot be assigned in the shell");
    uint8_t* p = BlockBytes(block, offset, m.width, m.name);
    if (m.kind == Kind::Single) {
      const auto f = static_cast<float>(v.d);
      std::memcpy(p, &f, 4);
    } else if (m.kind == Kind::Double) {
      std::memcpy(p, &v.d, 8);
    } else {
      const auto u = static_cast<uint64_t>(v.i);
      std::memcpy(p, &u, static_cast<size_t>(m.width));
    }
  }

  std::string Show(const Value& v) {
    switch (v.type.kind) {
      case Kind::MemoryBlock: {
        if (v.block == nullptr) return "Nil";
        const int64_t size = h_.size(v.block);
        const bool known = size > 0 || empty_blocks_.count(v.block) != 0;
        return FormatBlock(h_.data(v.block), size, known);
      }
      case Kind::Object: {
        if (v.object == nullptr) return "Nil";
        const Property* size = FindProperty("MemoryBlockJQX", "Size");
        if (size == nullptr) return "MemoryBlockJQX";
        return "MemoryBlockJQX(Size " + std::to_string(ReadProperty(v, *size).i) + ")";
      }
      default:
        return FormatScalar(v);
    }
  }

  host::Instance& h_;
  std::ostream& out_;
  Catalog catalog_;
  std::vector<Var> vars_;
  std::vector<Value> slots_;
  std::set<REALmemoryBlock> empty_blocks_;  // made by the shell with no bytes: size known
};

}  // namespace

int Run(host::Instance& h, const std::string& script, std::ostream& out, std::ostream& err) {
  int line = 0;
  std::string error;
  auto statements = Parse(script, &line, &error);
  if (!statements) {
    err << "line " << line << ": " << error << "\n";
    return 2;
  }
  Shell shell(h, out);
  try {
    shell.Check(*statements, &line);
  } catch (const ScriptError& e) {
    err << "line " << line << ": " << e.what() << "\n";
    return 2;
  }
  shell.Start();
  for (Stmt& s : *statements) {
    try {
      shell.Exec(s);
    } catch (const ScriptError& e) {
      out.flush();
      err << "line " << s.line << ": " << e.what() << "\n";
      return 2;
    }
  }
  out.flush();
  return 0;
}

}  // namespace shell
