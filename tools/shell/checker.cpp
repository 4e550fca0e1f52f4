/*
 * Type-checks a parsed script and writes its findings into the tree: the type of an expression,
 * what a name refers to, variable slots, and the plugin method chosen for a call. Checking a
 * script declares its functions first, then walks the main code, then each function body;
 * statements go through CheckStmt and expressions through Check, which calls itself for operands
 * and arguments. The methods share line_, the line an error is reported at, and frame_, the scopes
 * and slots of the code being checked. The main frame and the declared functions stay from one
 * script to the next, and the first error ends the check with a ScriptError.
 */
#include "tools/shell/checker.h"

#include "host/fold.h"

namespace shell {

using host::Fold;
using host::IEqual;

// The last number of a row is args, how many arguments the member takes: none for Size, an offset
// for the numeric accessors, two for StringValue. An expression that refers to a row keeps its
// index in slot, so the order of the rows matters to whoever reads that slot.
const BlockMember kBlockMembers[13] = {
    {"Size", Kind::Integer, 0, 0},       {"Byte", Kind::UInt8, 1, 1},
    {"UInt8Value", Kind::UInt8, 1, 1},   {"Int8Value", Kind::Int8, 1, 1},
    {"UInt16Value", Kind::UInt16, 2, 1}, {"Int16Value", Kind::Int16, 2, 1},
    {"UInt32Value", Kind::UInt32, 4, 1}, {"Int32Value", Kind::Int32, 4, 1},
    {"UInt64Value", Kind::UInt64, 8, 1}, {"Int64Value", Kind::Integer, 8, 1},
    {"SingleValue", Kind::Single, 4, 1}, {"DoubleValue", Kind::Double, 8, 1},
    {"StringValue", Kind::String, 0, 2},
};

namespace {

int FindBlockMember(std::string_view name) {
  for (size_t i = 0; i < std::size(kBlockMembers); ++i) {
    if (IEqual(name, kBlockMembers[i].name)) return static_cast<int>(i);
  }
  return -1;
}

std::string ArgList(const std::vector<Type>& types) {
  std::string r = "(";
  for (size_t i = 0; i < types.size(); ++i) r += (i ? ", " : "") + TypeName(types[i]);
  return r + ")";
}

// "an Integer", "a String".
std::string A(Type t) {
  const std::string n = TypeName(t);
  return (std::string_view("AEIOU").find(n[0]) != std::string_view::npos ? "an " : "a ") + n;
}

struct NamedBuiltin {
  const char* name;
  int id;
};
// Names that work as plain functions. Microseconds is not among them, since CheckMember accepts it
// only as a member of System. Declare refuses a script function with one of these names, and they
// are looked up before the plugin's globals.
constexpr NamedBuiltin kFunctions[] = {
    {"Print", kPrint},
    {"EncodeHex", kEncodeHex},
    {"DecodeHex", kDecodeHex},
    {"Str", kStr},
    {"Val", kVal},
    {"Hex", kHex},
    {"Chr", kChr},
    {"Asc", kAsc},
    {"ChrB", kChrB},
    {"AscB", kAscB},
    {"Array", kArray},
    {"Ubound", kUboundOf},
};

// Xojo functions the shell does not run: named as such rather than unknown.
bool IsXojoFunction(std::string_view name) {
  // Asked only after variables, script functions, built-ins and the plugin's globals have failed
  // to match, so a global registered under one of these names still works. The answer changes the
  // wording of the error and nothing else.
  for (const char* f : {"Format",
                        "Round",
                        "Floor",
                        "Ceiling",
                        "Ceil",
                        "Abs",
                        "Min",
                        "Max",
                        "Sqrt",
                        "Sin",
                        "Cos",
                        "Tan",
                        "Atan2",
                        "Exp",
                        "Log",
                        "Pow",
                        "Uppercase",
                        "Lowercase",
                        "Titlecase",
                        "Trim",
                        "LTrim",
                        "RTrim",
                        "Replace",
                        "ReplaceAll",
                        "Split",
                        "Join",
                        "InStr",
                        "InStrB",
                        "Mid",
                        "Len",
                        "LenB",
                        "Left",
                        "Right",
                        "LeftB",
                        "RightB",
                        "MidB",
                        "CStr",
                        "CDbl",
                        "CLong",
                        "Integer",
                        "Ticks",
                        "Microseconds",
                        "System",
                        "DateTime",
                        "Rnd",
                        "Random",
                        "NthField",
                        "CountFields",
                        "ConvertEncoding",
                        "DefineEncoding",
                        "Encodings",
                        "Bin",
                        "Oct",
                        "StrComp",
                        "IsNumeric",
                        "Redim",
                        "Introspection",
                        "GetTypeInfo"}) {
    if (IEqual(name, f)) return true;
  }
  return false;
}

int FindFunctionBuiltin(std::string_view name) {
  for (const NamedBuiltin& b : kFunctions) {
    if (IEqual(name, b.name)) return b.id;
  }
  return -1;
}

// A member of a value of the language's own types; -1 when it has none of
// that name.
int FindValueMember(Type t, std::string_view name) {
  // The array test comes first and returns in every case, because an array's kind is that of its
  // elements: without it, an array of String would be offered Length and Left. The id returned is
  // later handed to CheckBuiltin, which checks the arguments.
  auto is = [&](const char* n) { return IEqual(name, n); };
  if (t.array) {
    if (is("Ubound") || is("LastIndex") || is("LastRowIndex")) return kLastIndex;
    if (is("Count")) return kCount;
    if (is("Add") || is("AddRow") || is("Append")) return kAdd;
    return -1;
  }
  if ((IsNumeric(t.kind) || t.kind == Kind::Boolean) && is("ToString")) return kToString;
  if (t.kind == Kind::String) {
    if (is("Length")) return kLength;
    if (is("Bytes")) return kBytes;
    if (is("Left")) return kLeft;
    if (is("Middle")) return kMiddle;
    if (is("Right")) return kRight;
    if (is("IndexOf")) return kIndexOf;
  }
  if (t.kind == Kind::MemoryBlock) {
    if (is("LittleEndian")) return kLittleEndian;
    if (is("Ptr")) return kBlockPtr;
    if (is("LeftB")) return kLeftB;
    if (is("MidB")) return kMidB;
    if (is("RightB")) return kRightB;
  }
  return -1;
}

bool IsIntegerType(Type t) { return !t.array && IsInteger(t.kind); }
bool IsNumberType(Type t) { return !t.array && IsNumeric(t.kind); }

}  // namespace

// Rates how well a value of one type fits another: 3 for the same kind, 2 for a close conversion,
// 1 for a distant one, -1 for none. Expect looks only at the sign, while Resolve adds the numbers
// up to choose between overloads. The order of the arguments matters: String to MemoryBlock is 1,
// but Boolean to Integer is -1 both ways.
int Score(Type from, Type to) {
  if (from.kind == Kind::Nil) {
    // Nil fits a MemoryBlock better (2) than a String (1), so when two overloads differ only in
    // that parameter, passing Nil chooses the MemoryBlock one instead of being ambiguous.
    if (to.array || to.kind == Kind::MemoryBlock || to.kind == Kind::Object ||
        to.kind == Kind::Ptr || to.kind == Kind::Exception) {
      return 2;
    }
    return to.kind == Kind::String ? 1 : -1;
  }
  if (from.array || to.array) {
    if (!from.array || !to.array) return -1;
    if (from.kind == to.kind) return 3;
    // Arrays do not convert element by element, with one exception: an array marked literal, such
    // as Array(1, 2), also fits an array of another integer kind. An array variable does not,
    // because NewSlot clears the mark.
    return from.literal && IsInteger(from.kind) && IsInteger(to.kind) ? 2 : -1;
  }
  const Kind f = from.kind, t = to.kind;
  if (f == Kind::Void || t == Kind::Void) return -1;
  if (f == t) return 3;
  if (IsInteger(f) && IsInteger(t)) return 2;
  if (IsFloat(f) && IsFloat(t)) return 2;
  if (IsInteger(f) && (IsFloat(t) || t == Kind::Ptr)) return 1;
  if (IsFloat(f) && IsInteger(t)) return 1;  // the fraction dropped, as Xojo converts
  if (f == Kind::Ptr && IsInteger(t)) return 1;
  if (f == Kind::String && t == Kind::MemoryBlock) return 1;
  if (f == Kind::MemoryBlock && (t == Kind::String || t == Kind::Ptr)) return 1;
  return -1;
}

// Does not return. Several methods with a result end in this call instead of a return statement,
// and the line reported is whatever line_ holds, so line_ has to be set before the code it
// describes is checked.
void Checker::Fail(const std::string& why) const { throw ScriptError(line_, why); }

void Checker::Expect(Type from, Type to, const std::string& what) {
  // Tested before the score, which would refuse Void as well but with a message about types that
  // hides the real cause, a call without a result.
  if (from.kind == Kind::Void && !from.array) Fail(what + ": that call gives no value");
  if (Score(from, to) < 0) {
    Fail("type mismatch: " + what + " is " + A(to) + ", not " + A(from));
  }
}

// Searches from the innermost scope outwards, and only in the current frame, so a function body
// cannot see the variables of the main code. The result is nullptr for an unknown name.
const Checker::Var* Checker::FindVar(std::string_view name) const {
  const std::string key = Fold(name);
  for (auto s = frame_->scopes.rbegin(); s != frame_->scopes.rend(); ++s) {
    auto it = s->find(key);
    if (it != s->end()) return &it->second;
  }
  return nullptr;
}

const Function* Checker::FindFunction(std::string_view name) const {
  auto it = functions_.find(Fold(name));
  return it == functions_.end() ? nullptr : it->second;
}

// A name that is visible in any enclosing scope is refused, so there is no shadowing, but two
// blocks side by side may each declare i. Slots are not reused: if the first i gets slot 3, the
// second gets 4 or higher, and the final count is the frame size.
int Checker::NewSlot(const std::string& name, Type t) {
  if (FindVar(name) != nullptr) Fail(name + " is declared already");
  if (FindFunction(name) != nullptr) Fail(name + " is the name of a method of the script");
  // The literal mark belongs to a value written in the script. Left on a variable, it would let
  // the variable use the looser rules of Score and of the integer operators.
  t.literal = false;
  const int slot = frame_->slots++;
  frame_->scopes.back()[Fold(name)] = Var{slot, t};
  return slot;
}

// When cls is given it receives the exception class for an exception type and an empty string for
// any other, since all exception classes share one Kind.
Type Checker::TypeOf(const std::string& name, bool array, std::string* cls) {
  Kind k;
  if (!KindFromName(name, &k)) Fail("unknown type " + name);
  if (cls != nullptr) *cls = k == Kind::Exception ? ExceptionClass(name) : "";
  return T(k, array);
}

// An empty owner matches a property of any owner and the first hit wins. In Methods, by contrast,
// an empty owner means the globals only.
const Property* Checker::FindProperty(std::string_view owner, std::string_view name) const {
  for (const Property& p : catalog_.properties) {
    if ((owner.empty() || p.owner == owner) && IEqual(p.name, name)) return &p;
  }
  return nullptr;
}

bool Checker::IsModule(std::string_view name) const {
  for (const std::string& m : catalog_.modules) {
    if (IEqual(m, name)) return true;
  }
  return false;
}

// The pointers lead into the catalog's own vector and end up in the tree as e.callable, so that
// vector must not change while a checked script is in use.
std::vector<const Callable*> Checker::Methods(std::string_view owner, std::string_view name,
                                              bool setter) const {
  std::vector<const Callable*> r;
  for (const Callable& c : catalog_.methods) {
    if (c.owner == owner && c.setter == setter && IEqual(c.name, name)) r.push_back(&c);
  }
  return r;
}

// ------------------------------------------------------------ the script

void Checker::Check(Script& s) {
  // A piece that does not check leaves what was known before it.
  const Frame main = main_;
  // Copied together with the main frame: Declare adds to functions_ before anything else is
  // checked, and a failed script must not leave pointers to its functions behind.
  const auto functions = functions_;
  try {
    // All functions are declared before any code is checked, so that the main code can call a
    // function defined further down and functions can call themselves and each other.
    for (auto& f : s.functions) Declare(*f);
    // Created once and then kept, which is how a later script still sees the variables of an
    // earlier one.
    if (main_.scopes.empty()) main_.scopes.emplace_back();
    frame_ = &main_;
    for (Stmt& st : s.main) CheckStmt(st);
    // Counts the slots of all scripts so far: if one declared three variables and the next adds
    // two, the second has a frame of 5.
    s.frame = main_.slots;
    for (auto& f : s.functions) CheckBody(*f);
    frame_ = &main_;
  } catch (...) {
    main_ = main;
    functions_ = functions;
    // An error inside CheckBody leaves frame_ pointing at that method's local Frame, which is gone
    // by now, so it has to be set back before the next use.
    frame_ = &main_;
    throw;
  }
}

void Checker::Declare(Function& f) {
  line_ = f.line;
  if (FindFunction(f.name) != nullptr) Fail(f.name + " is defined already");
  if (FindFunctionBuiltin(f.name) >= 0 || !Methods("", f.name, false).empty()) {
    Fail(f.name + " is the name of a function the shell has already");
  }
  // Arguments are matched by position, so once a parameter can be left out, all those after it
  // must be optional too. With (a, b = 1, c) a call with two arguments would leave c without a
  // value.
  bool defaults = false;
  for (FunctionParam& p : f.params) {
    p.type = TypeOf(p.type_name, p.array);
    if (p.default_value || p.optional) {
      defaults = true;
    } else if (defaults) {
      Fail("parameter " + p.name + " without a default after one with a default");
    }
    if (p.byref && (p.default_value || p.optional)) Fail("a ByRef parameter has no default");
  }
  f.result = f.returns ? TypeOf(f.result_name, f.result_array) : T(Kind::Void);
  // Keeps a pointer to the node in the script's tree, so the script has to live as long as later
  // ones may call its functions.
  functions_[Fold(f.name)] = &f;
}

void Checker::CheckBody(Function& f) {
  // A function starts from an empty frame of its own. Its parameters are given slots before
  // anything in the body, in the order of their declaration.
  Frame frame;
  frame.function = &f;
  frame.scopes.emplace_back();
  frame_ = &frame;
  line_ = f.line;
  for (FunctionParam& p : f.params) {
    // The default is checked before its parameter gets a slot, and nothing but a literal is
    // accepted, so it cannot depend on another parameter or on a call.
    if (p.default_value) {
      const Type t = Check(*p.default_value);
      if (p.default_value->kind != ExprKind::Literal) Fail("a default is a constant value");
      Expect(t, p.type, "the default of " + p.name);
    }
    NewSlot(p.name, p.type);
  }
  CheckBlock(f.body);
  f.frame = frame.slots;
  frame_ = &main_;
}

void Checker::CheckBlock(Block& b) {
  // Names declared in the block end with it. The slot count is not set back, so their slots stay
  // taken.
  frame_->scopes.emplace_back();
  for (Stmt& s : b) CheckStmt(s);
  frame_->scopes.pop_back();
}

void Checker::CheckStmt(Stmt& s) {
  line_ = s.line;
  switch (s.kind) {
    case StmtKind::Declare:
      CheckDeclare(s);
      return;
    case StmtKind::Assign:
      CheckAssign(s);
      return;
    case StmtKind::Show: {
      const Type t = Check(*s.value);
      if (t.kind == Kind::Void && !t.array) Fail("that call gives no value to show");
      return;
    }
    case StmtKind::Call: {
      Expr& e = *s.value;
      const Type t = Check(e);
      // An expression may stand alone only if it is a call that can have an effect: a plugin
      // method, a script function, Print, or Add on an array. The result of such a call may be
      // dropped. Something like x + 1 or s.Length is refused, with a different message when it has
      // no value at all.
      const bool call = e.ref == Ref::Method || e.ref == Ref::User ||
                        (e.ref == Ref::Builtin && e.builtin == kPrint) ||
                        (e.ref == Ref::Member && e.builtin == kAdd);
      if (!call) {
        Fail(t.kind == Kind::Void ? "that is not a statement"
                                  : "the value of that expression is not used");
      }
      return;
    }
    case StmtKind::If:
      for (ExprPtr& c : s.conds) Expect(Check(*c), T(Kind::Boolean), "an If condition");
      for (Block& b : s.bodies) CheckBlock(b);
      return;
    case StmtKind::While:
    case StmtKind::Do: {
      // Conditions are checked before the body's scope opens, so they cannot use a variable that
      // the body declares.
      for (ExprPtr& c : s.conds) {
        Expect(Check(*c), T(Kind::Boolean),
               s.kind == StmtKind::While ? "a While condition" : "a Do condition");
      }
      frame_->loops.push_back(s.kind == StmtKind::While ? "while" : "do");
      CheckBlock(s.bodies[0]);
      frame_->loops.pop_back();
      line_ = s.line;
      return;
    }
    case StmtKind::For: {
      // The limits and the step are checked before the loop's scope exists, so they cannot name a
      // counter that the loop itself declares.
      const Type from = Check(*s.value);
      const Type to = Check(*s.limit);
      if (!IsNumberType(from) || !IsNumberType(to)) Fail("a For loop counts with numbers");
      if (s.step && !IsNumberType(Check(*s.step))) Fail("a For loop's Step is a number");
      // This extra scope holds a counter declared in the loop's header, so that the name is free
      // again after the loop and a second loop can declare it anew.
      frame_->scopes.emplace_back();
      CheckLoopVar(s, T(Kind::Integer));
      if (!IsNumberType(s.type)) Fail("a For loop's counter is a number");
      frame_->loops.push_back("for");
      CheckBlock(s.bodies[0]);
      frame_->loops.pop_back();
      frame_->scopes.pop_back();
      return;
    }
    case StmtKind::ForEach: {
      const Type list = Check(*s.value);
      if (!list.array) Fail("For Each goes through an array, not " + A(list));
      frame_->scopes.emplace_back();
      CheckLoopVar(s, T(list.kind));
      // The elements must fit the variable, not the other way round: an array of UInt8 can be
      // walked with an Integer variable, but not with a String one.
      Expect(T(list.kind), s.type, "the loop's variable");
      // Entered under the same word as a counting loop, so Exit For and Continue For work in both.
      frame_->loops.push_back("for");
      CheckBlock(s.bodies[0]);
      frame_->loops.pop_back();
      frame_->scopes.pop_back();
      return;
    }
    case StmtKind::Exit:
    case StmtKind::Continue: {
      const bool exit = s.kind == StmtKind::Exit;
      const char* what = exit ? "Exit" : "Continue";
      // Handled before the loops are looked at, because leaving the whole method is allowed from
      // inside a loop and outside one. The word must agree with the kind of method: Exit Sub in a
      // Function is an error.
      if (s.word == "sub" || s.word == "function") {
        const Function* f = frame_->function;
        if (f == nullptr || f->returns != (s.word == "function")) {
          Fail(std::string("Exit ") + (s.word == "sub" ? "Sub" : "Function") + " outside a " +
               (s.word == "sub" ? "Sub" : "Function"));
        }
        return;
      }
      if (frame_->loops.empty()) {
        if (exit && s.word.empty() && frame_->function != nullptr) {
          // A bare Exit outside any loop leaves the method. The word is written into the
          // statement, so that later stages see the same thing as for a spelled-out Exit Sub or
          // Exit Function.
          s.word = frame_->function->returns ? "function" : "sub";
          return;
        }
        Fail(std::string(what) + " outside a loop");
      }
      if (!s.word.empty()) {
        bool found = false;
        // Any enclosing loop of that kind will do, not just the innermost, so Exit While is
        // accepted in a For loop that stands inside a While loop.
        for (const std::string& l : frame_->loops) found = found || l == s.word;
        if (!found) Fail(std::string(what) + " " + s.word + " outside such a loop");
      }
      return;
    }
    case StmtKind::Select: {
      const Type v = Check(*s.value);
      if (v.array || v.kind == Kind::Void) Fail("Select Case of " + A(v));
      s.type = v;
      for (Case& c : s.cases) {
        for (CaseItem& item : c.items) {
          // The body of the previous Case has moved line_ on, so it is set back to report a bad
          // Case value at the Select line.
          line_ = s.line;
          const Type a = Check(*item.value);
          // A conversion in either direction is enough, since the two values are only compared.
          // The same holds for the upper end of a range.
          if (Score(a, v) < 0 && Score(v, a) < 0) {
            Fail("type mismatch: a Case of " + A(v) + " with " + A(a));
          }
          if (item.upper) {
            const Type b = Check(*item.upper);
            if (Score(b, v) < 0 && Score(v, b) < 0) {
              Fail("type mismatch: a Case of " + A(v) + " with " + A(b));
            }
          }
        }
        CheckBlock(c.body);
      }
      return;
    }
    case StmtKind::Try:
      CheckBlock(s.bodies[0]);
      for (Catch& c : s.catches) {
        line_ = c.line;
        frame_->scopes.emplace_back();
        // Only a Catch with a variable gets a slot. Without a declared class it counts as
        // RuntimeException, and type_name is replaced by what ExceptionClass gives for the name.
        // The variable lives in a scope of its own around the handler's body.
        if (!c.name.empty()) {
          std::string cls;
          const std::string type = c.type_name.empty() ? "RuntimeException" : c.type_name;
          const Type t = TypeOf(type, false, &cls);
          if (t.kind != Kind::Exception) Fail("Catch takes an exception class, not " + type);
          c.type_name = cls;
          c.slot = NewSlot(c.name, t);
        }
        CheckBlock(c.body);
        frame_->scopes.pop_back();
      }
      if (s.finally) CheckBlock(*s.finally);
      return;
    case StmtKind::Raise: {
      const Type t = Check(*s.value);
      if (t.array || t.kind != Kind::Exception) Fail("Raise takes an exception, not " + A(t));
      return;
    }
    case StmtKind::Return: {
      const Function* f = frame_->function;
      // The main code may return nothing or something that converts to Integer. A Sub must not
      // give a value and a Function must.
      if (f == nullptr) {
        if (s.value) Expect(Check(*s.value), T(Kind::Integer), "Return in the main code");
        return;
      }
      if (!f->returns) {
        if (s.value) Fail("a Sub returns no value");
        return;
      }
      if (!s.value) Fail(f->name + " returns " + A(f->result));
      Expect(Check(*s.value), f->result, f->name + "'s result");
      return;
    }
  }
}

// With a type in the loop's header the variable is new and belongs to the scope the caller has
// just opened. Without one it must exist already, and the loop then uses that variable's slot and
// type.
void Checker::CheckLoopVar(Stmt& s, Type element) {
  const std::string& name = s.target->name;
  if (!s.type_name.empty()) {
    s.type = TypeOf(s.type_name, false);
    s.slot = NewSlot(name, s.type);
  } else {
    const Var* v = FindVar(name);
    if (v == nullptr) Fail("unknown name " + name);
    s.slot = v->slot;
    s.type = v->type;
  }
  (void)element;
}

void Checker::CheckDeclare(Stmt& s) {
  for (VarDecl& d : s.decls) {
    std::string cls;
    d.type = TypeOf(d.type_name, d.array, &cls);
    if (d.bound) Expect(Check(*d.bound), T(Kind::Integer), "an upper bound");
    if (d.init) {
      const Type t = Check(*d.init);
      Expect(t, d.type, d.name);
    }
    // The name gets its slot last, so an initial value cannot refer to the variable being
    // declared, though it can use those declared earlier in the same statement.
    d.slot = NewSlot(d.name, d.type);
  }
}

// The value is checked first, then the form of the target decides: a plain name or member, an
// array element, or a member with arguments. What is only readable ends in an error that names it.
void Checker::CheckAssign(Stmt& s) {
  Expr& target = *s.target;
  const Type value = Check(*s.value);
  if (target.kind == ExprKind::Name || target.kind == ExprKind::Member) {
    if (target.kind == ExprKind::Member) {
      // MemoryBlock.LittleEndian and an exception's two properties.
      const Type obj = Check(*target.object);
      // Caught before the general path, where Check would resolve LittleEndian as a readable
      // member and the assignment would be refused.
      if (!obj.array && obj.kind == Kind::MemoryBlock && IEqual(target.name, "LittleEndian")) {
        target.ref = Ref::Member;
        target.builtin = kLittleEndian;
        target.type = T(Kind::Boolean);
        Expect(value, target.type, "LittleEndian");
        return;
      }
      if (!obj.array && obj.kind == Kind::Exception) {
        Check(target);
        Expect(value, target.type, target.name);
        return;
      }
    }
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
    // Parentheses after a plain name can mean an element or a call. Check finds out which, and
    // only an element can be assigned to.
    const Type t = Check(target);
    if (target.ref != Ref::ArrayElement) Fail("cannot assign to a call of " + callee.name);
    Expect(value, t, callee.name + "(...)");
    return;
  }
  // A setter form, or one of MemoryBlock's own accessors.
  const Type obj = Check(*callee.object);
  if (obj.kind == Kind::MemoryBlock && !obj.array) {
    // The plugin's setters come before the built-in accessors of the same name. The assigned value
    // is added as the last argument, which is where the catalog puts a setter's value parameter:
    // block.Name(4) = 7 is resolved as a call with (4, 7).
    auto setters = Methods("MemoryBlock", callee.name, true);
    if (!setters.empty()) {
      std::vector<Type> args = CheckArgs(target);
      args.push_back(value);
      Resolve(setters, args, "MemoryBlock." + callee.name + " =", target);
      target.type = T(Kind::Void);
      return;
    }
    const int m = FindBlockMember(callee.name);
    // Asking for at least one argument keeps Size out, which cannot be assigned in this form.
    if (m >= 0 && kBlockMembers[m].args > 0) {
      Check(target);
      Expect(value, target.type, callee.name);
      return;
    }
  }
  Fail("cannot assign to " + callee.name + "(...)");
}

// ------------------------------------------------------------ expressions

std::vector<Type> Checker::CheckArgs(Expr& call) {
  std::vector<Type> types;
  for (ExprPtr& a : call.args) types.push_back(Check(*a));
  return types;
}

// Chooses the overload with the highest sum of scores. Extra arguments or one that does not
// convert rule a candidate out, and a missing argument needs a default. For an Integer argument,
// an overload taking Integer scores 3 and one taking UInt8 scores 2, so the first wins.
const Callable* Checker::Resolve(const std::vector<const Callable*>& candidates,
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
      // A tie counts only between the best candidates, so a better one clears a tie among weaker
      // ones.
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
  // Lists all the parameters, also those left to their defaults, so arg_types can be longer than
  // the arguments given. CheckUserCall lists only the given ones.
  for (const Param& p : best->params) e.arg_types.push_back(p.type);
  return best;
}

Type Checker::CheckCall(Expr& call, const std::vector<const Callable*>& candidates,
                        const std::string& what) {
  const std::vector<Type> args = CheckArgs(call);
  const Callable* c = Resolve(candidates, args, what, call);
  call.type = c->result;
  return call.type;
}

// Script functions have no overloads, so a mismatch can be reported for the exact parameter. A
// name without parentheses arrives here too, as a call without arguments.
Type Checker::CheckUserCall(Expr& e, const Function& f) {
  const std::vector<Type> args = CheckArgs(e);
  if (args.size() > f.params.size()) {
    Fail(f.name + " takes " + std::to_string(f.params.size()) + " argument(s), not " +
         std::to_string(args.size()));
  }
  e.arg_types.clear();
  for (size_t i = 0; i < f.params.size(); ++i) {
    const FunctionParam& p = f.params[i];
    if (i >= args.size()) {
      if (!p.default_value && !p.optional) Fail(f.name + " needs its parameter " + p.name);
      continue;
    }
    Expect(args[i], p.type, "parameter " + p.name + " of " + f.name);
    // A ByRef argument must be something that can be written to, and of exactly the parameter's
    // type: a UInt8 variable is refused for an Integer parameter although its value would convert.
    if (p.byref) {
      const Expr& a = *e.args[i];
      if (a.ref != Ref::Variable && a.ref != Ref::ArrayElement) {
        Fail("ByRef parameter " + p.name + " of " + f.name + " takes a variable");
      }
      if (!(args[i] == p.type)) {
        Fail("type mismatch: ByRef parameter " + p.name + " of " + f.name + " is " + A(p.type) +
             ", not " + A(args[i]));
      }
    }
    e.arg_types.push_back(p.type);
  }
  e.ref = Ref::User;
  e.function = &f;
  return e.type = f.result;
}

Type Checker::Check(Expr& e) {
  switch (e.kind) {
    case ExprKind::Literal:
      return e.type = e.literal.type;
    case ExprKind::Name:
      return CheckName(e);
    case ExprKind::Member: {
      // A member read without parentheses: a property, a member of a value,
      // or a method called without arguments.
      const Type t = CheckMember(e, nullptr);
      // CheckMember only finds out what the member is. Built-in members and plugin methods still
      // need their arguments checked, and here there are none; the other kinds are complete
      // already.
      if (e.ref == Ref::Member) return CheckBuiltin(e, e.builtin, {});
      if (e.ref == Ref::Method) {
        Resolve(Candidates(e), {}, e.name, e);
        return e.type = e.callable->result;
      }
      return t;
    }
    case ExprKind::Call:
      return CheckCallExpr(e);
    case ExprKind::New:
      return CheckNew(e);
    case ExprKind::Unary:
      return CheckUnary(e);
    case ExprKind::Binary:
      return CheckBinary(e);
  }
  return e.type;
}

Type Checker::CheckName(Expr& e) {
  // The order of the lookups decides which meaning wins: a variable comes before a script
  // function, then Debugging, modules, built-ins and last the plugin's globals. CheckCallExpr
  // follows the same order for names with parentheses.
  if (const Var* v = FindVar(e.name)) {
    e.ref = Ref::Variable;
    e.slot = v->slot;
    return e.type = v->type;
  }
  if (const Function* f = FindFunction(e.name)) return CheckUserCall(e, *f);
  if (IEqual(e.name, "Debugging")) {
    e.property = FindProperty("", "Debugging");
    if (e.property == nullptr) {
      Fail("Debugging is not registered in the " + catalog_.form + " form (host " +
           ShortestDouble(h_.version()) + ")");
    }
    e.ref = Ref::Debugging;
    return e.type = T(Kind::Boolean);
  }
  if (IsModule(e.name)) {
    e.ref = Ref::Module;
    // A module has no value of its own. With the type Void, Expect refuses it wherever a value is
    // needed.
    return e.type = T(Kind::Void);
  }
  const int b = FindFunctionBuiltin(e.name);
  if (b >= 0) return CheckBuiltin(e, b, {});
  auto globals = Methods("", e.name, false);
  if (!globals.empty()) return CheckCall(e, globals, e.name);  // without parentheses
  if (IsXojoFunction(e.name)) Fail("the shell does not run " + e.name);
  Fail("unknown name " + e.name);
}

// A member; `args` the argument types when it is called with parentheses.
Type Checker::CheckMember(Expr& e, std::vector<Type>* args) {
  // e is the Member node; for a call, the Call node carries the arguments
  // and the results, which the caller copies.
  Expr& obj = *e.object;
  std::vector<Type> none;
  // A null args means the member was written without parentheses, which is not the same as an
  // empty list: some members below are accepted only in that form.
  std::vector<Type>& a = args != nullptr ? *args : none;
  // System is not a value, so checking it as an expression would fail. It is marked by hand
  // instead, unless the script has a variable of that name.
  if (obj.kind == ExprKind::Name && FindVar(obj.name) == nullptr && IEqual(obj.name, "System") &&
      IEqual(e.name, "Microseconds") && args == nullptr) {
    obj.ref = Ref::Module;
    obj.type = T(Kind::Void);
    e.ref = Ref::Builtin;
    e.builtin = kMicroseconds;
    return e.type = T(Kind::Double);
  }
  if (obj.kind == ExprKind::Name && FindVar(obj.name) == nullptr && IsModule(obj.name)) {
    obj.ref = Ref::Module;
    obj.type = T(Kind::Void);
    if (IEqual(e.name, "Debugging") && args == nullptr) {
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
    e.ref = Ref::Method;
    e.slot = -2;  // candidates looked up again by the caller
    return T(Kind::Void);
  }
  const Type t = Check(obj);
  // The language's own members come first, so MemoryBlock.LeftB means the built-in even if the
  // plugin registers a method with that name.
  const int member = FindValueMember(t, e.name);
  if (member >= 0) {
    e.ref = Ref::Member;
    e.builtin = member;
    return T(Kind::Void);
  }
  if (t.array) Fail("an array has no member " + e.name);
  if (t.kind == Kind::Exception) {
    if (IEqual(e.name, "Message") && a.empty()) {
      e.ref = Ref::ExceptionProp;
      e.slot = 0;
      return e.type = T(Kind::String);
    }
    if (IEqual(e.name, "ErrorNumber") && a.empty()) {
      e.ref = Ref::ExceptionProp;
      e.slot = 1;
      return e.type = T(Kind::Integer);
    }
    Fail("an exception has no member " + e.name);
  }
  if (t.kind == Kind::MemoryBlock) {
    const int m = FindBlockMember(e.name);
    // Here the plugin wins: when it registers a method named like an accessor, the name goes to
    // overload resolution. Size, the one member without arguments, stays the built-in.
    if (m >= 0 && (kBlockMembers[m].args == 0 || Methods("MemoryBlock", e.name, false).empty())) {
      e.ref = Ref::BlockMember;
      e.slot = m;
      return e.type = T(kBlockMembers[m].kind);
    }
    if (Methods("MemoryBlock", e.name, false).empty()) Fail("MemoryBlock has no member " + e.name);
    e.ref = Ref::Method;
    return T(Kind::Void);
  }
  if (t.kind == Kind::Object) {
    if (args == nullptr) {
      // Properties are considered only without parentheses, and before the methods. With
      // parentheses the name must be a method.
      if (const Property* p = FindProperty("MemoryBlockJQX", e.name)) {
        e.ref = Ref::Property;
        e.property = p;
        return e.type = p->type;
      }
    }
    // Constructor is registered like a method but can be reached only through New.
    if (Methods("MemoryBlockJQX", e.name, false).empty() || IEqual(e.name, "Constructor")) {
      Fail("MemoryBlockJQX has no member " + e.name);
    }
    e.ref = Ref::Method;
    return T(Kind::Void);
  }
  Fail(A(t) + " has no member " + e.name);
}

// The registered methods a member names, by what its object is.
std::vector<const Callable*> Checker::Candidates(const Expr& member) const {
  // Relies on the ref and type that CheckMember has left on the object, so it must be called after
  // it.
  const Expr& obj = *member.object;
  if (obj.ref == Ref::Module) return Methods("", member.name, false);
  if (obj.type.kind == Kind::MemoryBlock) return Methods("MemoryBlock", member.name, false);
  return Methods("MemoryBlockJQX", member.name, false);
}

Type Checker::CheckCallExpr(Expr& e) {
  Expr& callee = *e.object;
  if (callee.kind == ExprKind::Name) {
    // A variable hides functions of the same name, so parentheses after it always mean an index,
    // and a variable that is not an array is an error.
    if (const Var* v = FindVar(callee.name)) {
      if (!v->type.array) Fail(callee.name + " is not an array");
      const auto args = CheckArgs(e);
      if (args.size() != 1 || !IsIntegerType(args[0])) {
        Fail("an array element takes one integer index");
      }
      e.ref = Ref::ArrayElement;
      e.slot = v->slot;
      return e.type = T(v->type.kind);
    }
    if (const Function* f = FindFunction(callee.name)) return CheckUserCall(e, *f);
    const int b = FindFunctionBuiltin(callee.name);
    if (b >= 0) return CheckBuiltin(e, b, CheckArgs(e));
    auto globals = Methods("", callee.name, false);
    if (globals.empty()) {
      if (IsXojoFunction(callee.name)) Fail("the shell does not run " + callee.name);
      Fail("unknown name " + callee.name);
    }
    return CheckCall(e, globals, callee.name);
  }
  // A member called with arguments.
  std::vector<Type> args = CheckArgs(e);
  // The findings land on the callee node. The cases below carry them over to the call node e,
  // which is the one that gets the type of the result.
  CheckMember(callee, &args);
  const Expr& obj = *callee.object;
  switch (callee.ref) {
    case Ref::Member:
      return CheckBuiltin(e, callee.builtin, args);
    case Ref::BlockMember: {
      const BlockMember& m = kBlockMembers[callee.slot];
      if (static_cast<int>(args.size()) != m.args) {
        Fail(std::string("MemoryBlock.") + m.name + " takes " + std::to_string(m.args) +
             " argument(s)");
      }
      for (const Type& t : args) Expect(t, T(Kind::Integer), "an offset");
      e.ref = Ref::BlockMember;
      e.slot = callee.slot;
      e.arg_types.assign(args.size(), T(Kind::Integer));
      return e.type = T(m.kind);
    }
    case Ref::Method: {
      const char* owner = obj.ref == Ref::Module               ? ""
                          : obj.type.kind == Kind::MemoryBlock ? "MemoryBlock."
                                                               : "MemoryBlockJQX.";
      Resolve(Candidates(callee), args, owner + callee.name, e);
      return e.type = e.callable->result;
    }
    default:
      Fail(callee.name + " cannot be called");
  }
}

namespace {

// The built-ins whose parameters and result are fixed: up to two parameters
// (the optional ones after `required`), each with its type and its name in
// messages.
struct Signature {
  int id;
  size_t required;
  std::initializer_list<std::pair<Kind, const char*>> params;
  Kind result;
};
// A row gives the least number of arguments, and the length of its list gives the most: EncodeHex
// takes one or two, and Ptr none or an offset. Functions whose types depend on their arguments are
// handled in CheckBuiltin.
const Signature kSignatures[] = {
    {kEncodeHex, 1, {{Kind::String, "the text"}, {Kind::Boolean, "insertSpaces"}}, Kind::String},
    {kDecodeHex, 1, {{Kind::String, "the text"}}, Kind::String},
    {kVal, 1, {{Kind::String, "the text"}}, Kind::Double},
    {kChr, 1, {{Kind::Integer, "the code"}}, Kind::String},
    {kChrB, 1, {{Kind::Integer, "the code"}}, Kind::String},
    {kAsc, 1, {{Kind::String, "the text"}}, Kind::Integer},
    {kAscB, 1, {{Kind::String, "the text"}}, Kind::Integer},
    {kToString, 0, {}, Kind::String},
    {kLength, 0, {}, Kind::Integer},
    {kBytes, 0, {}, Kind::Integer},
    {kLastIndex, 0, {}, Kind::Integer},
    {kCount, 0, {}, Kind::Integer},
    {kLeft, 1, {{Kind::Integer, "the count"}}, Kind::String},
    {kRight, 1, {{Kind::Integer, "the count"}}, Kind::String},
    {kMiddle, 1, {{Kind::Integer, "the start"}, {Kind::Integer, "the length"}}, Kind::String},
    {kLittleEndian, 0, {}, Kind::Boolean},
    {kBlockPtr, 0, {{Kind::Integer, "the offset"}}, Kind::Ptr},
    {kLeftB, 1, {{Kind::Integer, "the count"}}, Kind::MemoryBlock},
    {kRightB, 1, {{Kind::Integer, "the count"}}, Kind::MemoryBlock},
    {kMidB, 1, {{Kind::Integer, "the offset"}, {Kind::Integer, "the length"}}, Kind::MemoryBlock},
};

}  // namespace

Type Checker::CheckBuiltin(Expr& e, int which, const std::vector<Type>& args) {
  e.builtin = which;
  // Member marks a built-in that works on a receiver and Builtin a free function. A call such as
  // s.Left(2) is a Call node that has no ref yet, so it is recognised by its callee on the next
  // line.
  if (e.ref != Ref::Member) e.ref = Ref::Builtin;
  if (e.kind == ExprKind::Call && e.object->kind == ExprKind::Member) e.ref = Ref::Member;
  const std::string name = e.kind == ExprKind::Call ? e.object->name : e.name;
  auto count = [&](size_t lo, size_t hi) {
    if (args.size() < lo || args.size() > hi) {
      Fail(name + " takes " +
           (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) +
           " argument(s), not " + std::to_string(args.size()));
    }
  };
  for (const Signature& sig : kSignatures) {
    if (sig.id != which) continue;
    count(sig.required, sig.params.size());
    e.arg_types.clear();
    size_t i = 0;
    for (const auto& [kind, what] : sig.params) {
      // Only the arguments given are tested, but arg_types also gets the kinds of the optional
      // ones left out.
      if (i < args.size()) Expect(args[i], T(kind), std::string(what) + " of " + name);
      e.arg_types.push_back(T(kind));
      ++i;
    }
    return e.type = T(sig.result);
  }
  // The receiver of a member, checked already.
  const Type self = e.kind == ExprKind::Call && e.object->kind == ExprKind::Member
                        ? e.object->object->type
                    : e.kind == ExprKind::Member ? e.object->type
                                                 : T(Kind::Void);
  switch (which) {
    case kPrint:
      count(1, 1);
      if (args[0].array || (args[0].kind != Kind::String && args[0].kind != Kind::MemoryBlock)) {
        Fail("Print takes a String, not " + A(args[0]));
      }
      e.arg_types = {T(Kind::String)};
      return e.type = T(Kind::Void);
    case kStr:
      count(1, 1);
      if (args[0].array || !(IsNumeric(args[0].kind) || args[0].kind == Kind::Boolean)) {
        Fail("Str takes a number or a Boolean, not " + A(args[0]));
      }
      e.arg_types = {args[0]};
      return e.type = T(Kind::String);
    case kHex:
      count(1, 1);
      if (!IsNumberType(args[0])) Fail("Hex takes an integer, not " + A(args[0]));
      // An integer keeps its own kind, and any other number is treated as an Integer.
      e.arg_types = {IsIntegerType(args[0]) ? args[0] : T(Kind::Integer)};
      return e.type = T(Kind::String);
    case kArray: {
      if (args.empty()) Fail("Array takes at least one value");
      Type t = args[0];
      for (const Type& a : args) {
        if (a.array || a.kind == Kind::Void || a.kind == Kind::Nil) {
          Fail("Array takes values, not " + A(a));
        }
        // The first value sets the element type, and a fraction after integers widens it to
        // Double: Array(1, 2.5) is an array of Double. Later values only have to convert, so
        // Array(2.5, 1) is one too, while Array(1, "a") is refused.
        if (IsFloat(a.kind) && IsInteger(t.kind)) t = T(Kind::Double);
        if (!(a.kind == t.kind) && Score(a, t) < 0) Fail("Array's values are of one type");
      }
      e.arg_types.assign(args.size(), T(t.kind));
      e.type = T(t.kind, true);
      // Hands the literal mark on to the array, which is what allows Array(1, 2) to initialise an
      // array of UInt8.
      e.type.literal = t.literal;
      return e.type;
    }
    case kUboundOf:
      count(1, 1);
      if (!args[0].array) Fail("Ubound takes an array, not " + A(args[0]));
      return e.type = T(Kind::Integer);
    case kIndexOf:
      count(1, 2);
      // IndexOf(text) or IndexOf(start, text).
      e.arg_types = args.size() == 2 ? std::vector<Type>{T(Kind::Integer), T(Kind::String)}
                                     : std::vector<Type>{T(Kind::String)};
      for (size_t i = 0; i < args.size(); ++i) {
        Expect(args[i], e.arg_types[i],
               std::string(i + 1 < args.size() ? "the start" : "the text") + " of " + name);
      }
      return e.type = T(Kind::Integer);
    case kAdd:
      count(1, 1);
      // On an array the receiver's kind is the kind of its elements, so the new value must convert
      // to that.
      Expect(args[0], T(self.kind), "the value added");
      e.arg_types = {T(self.kind)};
      return e.type = T(Kind::Void);
  }
  Fail("unknown function " + name);
}

Type Checker::CheckNew(Expr& e) {
  Kind k;
  if (!KindFromName(e.name, &k) ||
      (k != Kind::MemoryBlock && k != Kind::Object && k != Kind::Exception)) {
    Fail("New makes a MemoryBlock, a MemoryBlockJQX or an exception, not " + e.name);
  }
  if (k == Kind::MemoryBlock) {
    const auto args = CheckArgs(e);
    if (args.size() != 1) Fail("New MemoryBlock takes its size");
    Expect(args[0], T(Kind::Integer), "the size of a MemoryBlock");
    e.arg_types = {T(Kind::Integer)};
    return e.type = T(Kind::MemoryBlock);
  }
  if (k == Kind::Exception) {
    const auto args = CheckArgs(e);
    if (args.size() > 2) Fail("New " + e.name + " takes a message and an error number");
    if (!args.empty()) Expect(args[0], T(Kind::String), "the message");
    if (args.size() > 1) Expect(args[1], T(Kind::Integer), "the error number");
    e.arg_types = {T(Kind::String), T(Kind::Integer)};
    // Cut to the number of arguments given, because both the message and the error number may be
    // left out.
    e.arg_types.resize(args.size());
    e.cls = ExceptionClass(e.name);
    return e.type = T(Kind::Exception);
  }
  auto ctors = Methods("MemoryBlockJQX", "Constructor", false);
  if (ctors.empty()) Fail("MemoryBlockJQX has no constructor");
  CheckCall(e, ctors, "MemoryBlockJQX constructor");
  // Replaces the type that CheckCall took from the constructor's declaration, since the value of
  // New is the object.
  return e.type = T(Kind::Object);
}

Type Checker::CheckUnary(Expr& e) {
  const Type t = Check(*e.object);
  // The result is built anew without the literal mark, so a negated literal counts as an ordinary
  // value of its kind.
  if (e.op == "-" && IsNumberType(t)) return e.type = T(t.kind);
  if (e.op == "not" && !t.array && (t.kind == Kind::Boolean || IsInteger(t.kind))) {
    return e.type = T(t.kind);
  }
  Fail("'" + std::string(e.op == "not" ? "Not" : e.op) + "' cannot apply to " + A(t));
}

Type Checker::CheckBinary(Expr& e) {
  const Type a = Check(*e.object);
  const Type b = Check(*e.right);
  const std::string& op = e.op;
  auto refuse = [&]() -> Type {
    const std::string shown = op == "mod"   ? "Mod"
                              : op == "and" ? "And"
                              : op == "or"  ? "Or"
                              : op == "xor" ? "Xor"
                                            : op;
    Fail("'" + shown + "' cannot apply to " + A(a) + " and " + A(b));
  };
  if (a.array || b.array || a.kind == Kind::Void || b.kind == Kind::Void) return refuse();
  const bool numbers = IsNumeric(a.kind) && IsNumeric(b.kind);
  const bool integers = IsInteger(a.kind) && IsInteger(b.kind);
  // The integer type of an operation: a literal takes the other side's type;
  // two integers of other types give an Integer (a UInt64 stays unsigned).
  auto integer_type = [&]() {
    // An operation on two literals stays a literal Integer. Otherwise the result is UInt64 if the
    // deciding side is UInt64 and Integer if not: adding 1 to a UInt8 variable gives an Integer,
    // adding it to a UInt64 gives a UInt64.
    if (a.literal && b.literal) {
      Type t = T(Kind::Integer);
      t.literal = true;
      return t;
    }
    if (a.literal) return T(b.kind == Kind::UInt64 ? Kind::UInt64 : Kind::Integer);
    if (b.literal) return T(a.kind == Kind::UInt64 ? Kind::UInt64 : Kind::Integer);
    if (a.kind == Kind::UInt64 || b.kind == Kind::UInt64) return T(Kind::UInt64);
    return T(Kind::Integer);
  };
  if (op == "+" || op == "-" || op == "*") {
    if (numbers) {
      // One fractional side is enough, and even two Singles give a Double.
      if (IsFloat(a.kind) || IsFloat(b.kind)) return e.type = T(Kind::Double);
      return e.type = integer_type();
    }
    // The pointer must be on the left: a Ptr plus or minus an integer is a Ptr, an integer plus a
    // Ptr is refused.
    if (op != "*" && a.kind == Kind::Ptr && IsInteger(b.kind)) return e.type = T(Kind::Ptr);
    // At least one side must be a String, so a MemoryBlock can be joined to a text but not to
    // another MemoryBlock.
    if (op == "+" && (a.kind == Kind::String || a.kind == Kind::MemoryBlock) &&
        (b.kind == Kind::String || b.kind == Kind::MemoryBlock) &&
        (a.kind == Kind::String || b.kind == Kind::String)) {
      return e.type = T(Kind::String);
    }
    return refuse();
  }
  if (op == "/" || op == "^") {
    if (!numbers) return refuse();
    // Division gives a Double even for two integers, so 6 / 2 is not an integer; the backslash
    // operator below is the one that stays whole.
    return e.type = T(Kind::Double);
  }
  if (op == "\\" || op == "mod") {
    if (!numbers) return refuse();
    if (!integers) return e.type = T(Kind::Integer);
    return e.type = integer_type();
  }
  if (op == "and" || op == "or" || op == "xor") {
    if (a.kind == Kind::Boolean && b.kind == Kind::Boolean) return e.type = T(Kind::Boolean);
    if (integers) return e.type = integer_type();
    return refuse();
  }
  if (op == "is") {
    auto handle = [](Type t) {
      return t.array || t.kind == Kind::MemoryBlock || t.kind == Kind::Object ||
             t.kind == Kind::Exception || t.kind == Kind::Nil;
    };
    if (!handle(a) || !handle(b)) Fail("'Is' compares objects, not " + A(a) + " and " + A(b));
    return e.type = T(Kind::Boolean);
  }
  // Comparisons.
  const bool same = a.kind == b.kind;
  // Nil can be compared with whatever it converts to under Score, a String included, and with
  // itself.
  const bool handle_and_nil =
      (a.kind == Kind::Nil || b.kind == Kind::Nil) &&
      (Score(a, b) >= 0 || Score(b, a) >= 0 || (a.kind == Kind::Nil && b.kind == Kind::Nil));
  const bool text = (a.kind == Kind::String || a.kind == Kind::MemoryBlock) &&
                    (b.kind == Kind::String || b.kind == Kind::MemoryBlock) &&
                    (a.kind == Kind::String || b.kind == Kind::String);
  const bool ordered = op != "=" && op != "<>";
  // Equality works within one kind, between numbers, with Nil, and between a String and a
  // MemoryBlock. Ordering asks for more: two Booleans or two MemoryBlocks can be tested with = but
  // not with <, while a MemoryBlock and a String can be ordered.
  if (!(numbers || same || handle_and_nil || text) ||
      (ordered && !numbers && a.kind != Kind::String && !text)) {
    Fail("'" + op + "' cannot compare " + A(a) + " and " + A(b));
  }
  return e.type = T(Kind::Boolean);
}

}  // namespace shell
