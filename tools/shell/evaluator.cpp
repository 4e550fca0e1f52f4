#include "tools/shell/evaluator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/fold.h"
#include "tools/shell/invoke.h"
#include "tools/shell/lexer.h"

namespace shell {

namespace {

using host::Fold;
using host::IEqual;

// How deep statements and expressions may be walked, calls included, before
// StackOverflowException: far below what the stack holds.
constexpr int kMaxEvalDepth = 2000;

// A String argument that is the literal Nil: no string at all.
constexpr uint32_t kNilString = 0xFFFFFFFFu;

// An exception in flight, until a Try catches it.
struct Raised {
  Value exception;
};

// Double to integer as Xojo converts: the fraction dropped; out of range and
// NaN give the x86 "integer indefinite" value.
int64_t Truncate(double d) {
  if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(d);
}

double ToDouble(const Value& v) {
  if (IsFloat(v.type.kind)) return v.d;
  if (v.type.kind == Kind::UInt64) return static_cast<double>(static_cast<uint64_t>(v.i));
  return static_cast<double>(v.i);
}

int64_t ToInteger(const Value& v) { return IsFloat(v.type.kind) ? Truncate(v.d) : v.i; }

// Where each character of UTF-8 text starts, and the end.
std::vector<size_t> CharStarts(std::string_view s) {
  std::vector<size_t> r;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) r.push_back(i);
  }
  r.push_back(s.size());
  return r;
}

std::string Utf8(int64_t code) {
  std::string r;
  const auto c = static_cast<uint32_t>(code < 0 || code > 0x10FFFF ? 0xFFFD : code);
  if (c < 0x80) {
    r += static_cast<char>(c);
  } else if (c < 0x800) {
    r += static_cast<char>(0xC0 | (c >> 6));
    r += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    r += static_cast<char>(0xE0 | (c >> 12));
    r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    r += static_cast<char>(0xF0 | (c >> 18));
    r += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (c & 0x3F));
  }
  return r;
}

int64_t FirstCodePoint(std::string_view s) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  int n = b0 < 0x80 ? 0 : b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
  if (n < 0 || static_cast<size_t>(n) >= s.size()) return b0;
  int64_t c = n == 0 ? b0 : b0 & (0x3F >> n);
  for (int i = 1; i <= n; ++i) {
    const auto b = static_cast<unsigned char>(s[static_cast<size_t>(i)]);
    if ((b & 0xC0) != 0x80) return b0;
    c = (c << 6) | (b & 0x3F);
  }
  return c;
}

// The value of a hexadecimal digit in either case, or -1.
int HexDigit(char c) {
  return c >= '0' && c <= '9'   ? c - '0'
         : c >= 'a' && c <= 'f' ? c - 'a' + 10
         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                : -1;
}

// Val(): the number at the start of the text, 0 without one.
double ValOf(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i + 1 < s.size() && s[i] == '&') {
    const char b = s[i + 1];
    const int base = b == 'h' || b == 'H'   ? 16
                     : b == 'b' || b == 'B' ? 2
                     : b == 'o' || b == 'O' ? 8
                                            : 0;
    if (base != 0) {
      uint64_t v = 0;
      for (i += 2; i < s.size(); ++i) {
        const int d = HexDigit(s[i]);
        if (d < 0 || d >= base) break;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
      }
      return static_cast<double>(v);
    }
  }
  const std::string text(s.substr(i));
  return std::strtod(text.c_str(), nullptr);
}

// DecodeHex(): every character that is not a hex digit is passed over;
// the digits pair up in order, and a last digit without its pair is dropped.
std::string DecodeHexText(std::string_view s) {
  std::string r;
  int high = -1;
  for (char c : s) {
    const int d = HexDigit(c);
    if (d < 0) continue;
    if (high < 0) {
      high = d;
    } else {
      r += static_cast<char>(high * 16 + d);
      high = -1;
    }
  }
  return r;
}

// The part of n units that LeftB (the first args[0]), RightB (the last
// args[0]) or MidB (from args[0], args[1] of them or the rest) takes,
// clipped to the n; Left, Right and Middle take the same of characters.
struct Span {
  int64_t from = 0, count = 0;
};
Span Slice(int which, int64_t n, const std::vector<Value>& args) {
  auto clip = [&](int64_t k) { return k < 0 ? 0 : k > n ? n : k; };
  Span r;
  if (which == kLeftB) {
    r.count = clip(args[0].i);
  } else if (which == kRightB) {
    r.count = clip(args[0].i);
    r.from = n - r.count;
  } else {
    r.from = clip(args[0].i);
    r.count = args.size() > 1 ? clip(std::min(args[1].i, n - r.from)) : n - r.from;
  }
  return r;
}

const char* ExceptionClassOf(const Value& v) {
  return v.thrown ? v.thrown->cls.c_str() : "NilObjectException";
}

}  // namespace

Evaluator::Depth::Depth(Evaluator& ev) : ev(ev) {
  if (++ev.depth_ > kMaxEvalDepth) {
    --ev.depth_;
    ev.Raise("StackOverflowException", "the script nests or recurses more than " +
                                           std::to_string(kMaxEvalDepth) + " levels deep");
  }
}

void Evaluator::Fail(const std::string& why) const { throw ScriptError(line_, why); }

void Evaluator::Step() {
  if (limits_.steps > 0 && ++steps_ > limits_.steps) {
    Fail("the run took more than " + std::to_string(limits_.steps) + " steps");
  }
}

void Evaluator::Run(const Script& s) {
  if (main_.slots.size() < static_cast<size_t>(s.frame)) {
    main_.slots.resize(static_cast<size_t>(s.frame));
  }
  frame_ = &main_;
  try {
    std::string word;
    ExecBlock(s.main, &word);
  } catch (Raised& r) {
    frame_ = &main_;
    throw Unhandled{std::move(r.exception), line_};
  }
}

// ------------------------------------------------------------ statements

Evaluator::Flow Evaluator::ExecBlock(const Block& b, std::string* word) {
  for (const Stmt& s : b) {
    const Flow f = Exec(s, word);
    if (f != Flow::Next) return f;
  }
  return Flow::Next;
}

Evaluator::Flow Evaluator::Exec(const Stmt& s, std::string* word) {
  Depth depth(*this);
  line_ = s.line;
  Step();
  switch (s.kind) {
    case StmtKind::Declare:
      ExecDeclare(s);
      return Flow::Next;
    case StmtKind::Assign:
      Assign(s);
      return Flow::Next;
    case StmtKind::Show: {
      const Value v = Eval(*s.value);
      out_ << Show(v) << "\n";
      return Flow::Next;
    }
    case StmtKind::Call:
      Eval(*s.value);
      return Flow::Next;
    case StmtKind::If:
      for (size_t i = 0; i < s.conds.size(); ++i) {
        if (Eval(*s.conds[i]).b) return ExecBlock(s.bodies[i], word);
      }
      if (s.bodies.size() > s.conds.size()) return ExecBlock(s.bodies.back(), word);
      return Flow::Next;
    case StmtKind::While:
    case StmtKind::Do: {
      const bool is_while = s.kind == StmtKind::While;
      const char* kind = is_while ? "while" : "do";
      for (;;) {
        line_ = s.line;
        if (is_while || s.test_first) {
          const bool c = Eval(*s.conds[0]).b;
          if (is_while ? !c : (s.until ? c : !c)) return Flow::Next;
        }
        const Flow f = ExecBlock(s.bodies[0], word);
        if (f == Flow::Return) return f;
        if (f == Flow::Exit || f == Flow::Continue) {
          if (!word->empty() && *word != kind) return f;
          word->clear();
          if (f == Flow::Exit) return Flow::Next;
        }
        if (!is_while && !s.test_first && !s.conds.empty()) {
          line_ = s.line;
          const bool c = Eval(*s.conds[0]).b;
          if (s.until ? c : !c) return Flow::Next;
        }
        Step();
      }
    }
    case StmtKind::For:
    case StmtKind::ForEach:
      return ExecFor(s, word);
    case StmtKind::Exit:
      *word = s.word;
      return s.word == "sub" || s.word == "function" ? Flow::Return : Flow::Exit;
    case StmtKind::Continue:
      *word = s.word;
      return Flow::Continue;
    case StmtKind::Select:
      return ExecSelect(s, word);
    case StmtKind::Try:
      return ExecTry(s, word);
    case StmtKind::Raise: {
      Value e = Eval(*s.value);
      if (!e.thrown) Raise("NilObjectException", "");
      throw Raised{std::move(e)};
    }
    case StmtKind::Return:
      if (s.value) {
        const Value v = Eval(*s.value);
        frame_->result = v;
      }
      return Flow::Return;
  }
  return Flow::Next;
}

Evaluator::Flow Evaluator::ExecFor(const Stmt& s, std::string* word) {
  auto slot = [&]() -> Value& { return frame_->slots[static_cast<size_t>(s.slot)]; };
  // One round of the body: true to go on; false to leave the loop, with
  // *pass the flow to hand on (Next when the loop itself ends).
  Flow pass = Flow::Next;
  auto round = [&]() -> bool {
    const Flow f = ExecBlock(s.bodies[0], word);
    if (f == Flow::Return) {
      pass = f;
      return false;
    }
    if (f == Flow::Exit || f == Flow::Continue) {
      if (!word->empty() && *word != "for") {
        pass = f;
        return false;
      }
      word->clear();
      if (f == Flow::Exit) return false;
    }
    Step();
    return true;
  };
  if (s.kind == StmtKind::ForEach) {
    const Value list = Eval(*s.value);
    if (!list.items) Raise("NilObjectException", "the array is Nil");
    const std::vector<Value> items = *list.items;  // as they were when the loop began
    for (const Value& item : items) {
      slot() = Convert(item, s.type);
      if (!round()) break;
    }
    return pass;
  }
  const Value start = Convert(Eval(*s.value), s.type);
  const Value limit = Eval(*s.limit);
  const Value step = s.step ? Eval(*s.step) : Value::Int(Kind::Integer, 1);
  slot() = start;
  if (IsFloat(s.type.kind)) {
    const double lim = ToDouble(limit);
    const double st = s.down ? -std::fabs(ToDouble(step)) : ToDouble(step);
    if (st == 0) Raise("RuntimeException", "a For loop's Step is 0");
    while (st > 0 ? slot().d <= lim : slot().d >= lim) {
      if (!round()) break;
      slot() = Convert(Value::Float(Kind::Double, slot().d + st), s.type);
    }
    return pass;
  }
  const int64_t lim = ToInteger(limit);
  int64_t st = ToInteger(step);
  if (s.down) st = st < 0 ? st : static_cast<int64_t>(0 - static_cast<uint64_t>(st));
  if (st == 0) Raise("RuntimeException", "a For loop's Step is 0");
  const bool unsigned_counter = s.type.kind == Kind::UInt64;
  auto within = [&](int64_t at) {
    if (unsigned_counter) {
      return st > 0 ? static_cast<uint64_t>(at) <= static_cast<uint64_t>(lim)
                    : static_cast<uint64_t>(at) >= static_cast<uint64_t>(lim);
    }
    return st > 0 ? at <= lim : at >= lim;
  };
  while (within(slot().i)) {
    if (!round()) break;
    // The counter moves on; a step past the end of its type's range ends the loop.
    const int64_t now = slot().i;
    int64_t next;
    if (unsigned_counter) {
      uint64_t u;
      if (st > 0 ? __builtin_add_overflow(static_cast<uint64_t>(now), static_cast<uint64_t>(st), &u)
                 : __builtin_sub_overflow(static_cast<uint64_t>(now), 0 - static_cast<uint64_t>(st),
                                          &u)) {
        break;
      }
      next = static_cast<int64_t>(u);
    } else if (__builtin_add_overflow(now, st, &next)) {
      break;
    }
    slot() = Value::Int(s.type.kind, next);
    if (slot().i != next) break;
  }
  return pass;
}

Evaluator::Flow Evaluator::ExecSelect(const Stmt& s, std::string* word) {
  const Value v = Eval(*s.value);
  auto compare = [&](const Value& a, const Value& b) -> int {
    if (IsNumeric(a.type.kind) && IsNumeric(b.type.kind)) {
      if (IsFloat(a.type.kind) || IsFloat(b.type.kind)) {
        const double x = ToDouble(a), y = ToDouble(b);
        return x < y ? -1 : x > y ? 1 : 0;
      }
      if (a.type.kind == Kind::UInt64 || b.type.kind == Kind::UInt64) {
        const auto x = static_cast<uint64_t>(a.i), y = static_cast<uint64_t>(b.i);
        return x < y ? -1 : x > y ? 1 : 0;
      }
      return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
    }
    if (a.type.kind == Kind::String || b.type.kind == Kind::String) {
      const std::string x = Fold(Convert(a, T(Kind::String)).s);
      const std::string y = Fold(Convert(b, T(Kind::String)).s);
      return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.type.kind == Kind::Boolean) return a.b == b.b ? 0 : 1;
    return a.block == b.block && a.object == b.object && a.p == b.p && a.thrown == b.thrown ? 0 : 1;
  };
  for (const Case& c : s.cases) {
    bool match = c.items.empty();
    for (const CaseItem& item : c.items) {
      if (match) break;
      line_ = s.line;
      const Value a = Eval(*item.value);
      const int d = compare(v, a);
      if (item.upper) {
        const Value b = Eval(*item.upper);
        match = d >= 0 && compare(v, b) <= 0;
      } else if (item.is.empty() || item.is == "=") {
        match = d == 0;
      } else {
        const std::string& op = item.is;
        match = op == "<>"   ? d != 0
                : op == "<"  ? d < 0
                : op == ">"  ? d > 0
                : op == "<=" ? d <= 0
                             : d >= 0;
      }
    }
    if (match) return ExecBlock(c.body, word);
  }
  return Flow::Next;
}

Evaluator::Flow Evaluator::ExecTry(const Stmt& s, std::string* word) {
  Flow flow = Flow::Next;
  Frame* frame = frame_;
  auto finally = [&]() {
    if (!s.finally) return;
    std::string w;
    const Flow f = ExecBlock(*s.finally, &w);
    if (f != Flow::Next) {
      flow = f;
      *word = w;
    }
  };
  try {
    flow = ExecBlock(s.bodies[0], word);
  } catch (Raised& r) {
    frame_ = frame;
    const Catch* handler = nullptr;
    for (const Catch& c : s.catches) {
      if (handler == nullptr && (c.name.empty() || IEqual(c.type_name, "RuntimeException") ||
                                 IEqual(c.type_name, ExceptionClassOf(r.exception)))) {
        handler = &c;
      }
    }
    if (handler == nullptr) {
      finally();
      throw;
    }
    if (handler->slot >= 0) frame_->slots[static_cast<size_t>(handler->slot)] = r.exception;
    try {
      flow = ExecBlock(handler->body, word);
    } catch (Raised&) {
      frame_ = frame;
      finally();
      throw;
    }
  } finally();
  return flow;
}

void Evaluator::ExecDeclare(const Stmt& s) {
  for (const VarDecl& d : s.decls) {
    Value v = Zero(d.type);
    if (d.array && d.bound) {
      const int64_t bound = ToInteger(Eval(*d.bound));
      if (bound < -1)
        Raise("OutOfBoundsException", "an array's upper bound of " + std::to_string(bound));
      CheckLength(bound == INT64_MAX ? bound : bound + 1, "an array");
      v.items->assign(static_cast<size_t>(bound + 1), Zero(T(d.type.kind)));
    }
    if (d.init) v = Convert(Eval(*d.init), d.type);
    frame_->slots[static_cast<size_t>(d.slot)] = std::move(v);
  }
}

Value Evaluator::Zero(Type t) {
  Value v;
  v.type = t;
  v.type.literal = false;
  if (t.array) {
    v.items = std::make_shared<std::vector<Value>>();
  } else if (t.kind == Kind::String) {
    v.encoding = kREALTextEncodingUTF8;
  }
  return v;
}

void Evaluator::Assign(const Stmt& s) {
  const Expr& target = *s.target;
  if (target.ref == Ref::Method) {
    // A setter form: receiver, arguments, then the assigned value.
    const Value receiver = Eval(*target.object->object);
    std::vector<Value> args = EvalArgs(target);
    args.push_back(Convert(Eval(*s.value), target.arg_types.back()));
    CallRegistered(*target.callable, &receiver, std::move(args));
    return;
  }
  Store(target, Eval(*s.value));
}

void Evaluator::Store(const Expr& target, Value v) {
  switch (target.ref) {
    case Ref::Variable:
      frame_->slots[static_cast<size_t>(target.slot)] = Convert(v, target.type);
      return;
    case Ref::Debugging: {
      const Value b = Convert(v, T(Kind::Boolean));
      h_.property_assign<void(int8_t)>(target.property->owner, "Debugging")(b.b ? 1 : 0);
      AfterCall();
      return;
    }
    case Ref::ArrayElement: {
      const Value& arr = frame_->slots[static_cast<size_t>(target.slot)];
      const int64_t index = ToInteger(Eval(*target.args[0]));
      if (!arr.items) Raise("NilObjectException", "the array is Nil");
      if (index < 0 || index >= static_cast<int64_t>(arr.items->size())) {
        Raise("OutOfBoundsException",
              "index " + std::to_string(index) + " is outside 0 to " +
                  std::to_string(static_cast<int64_t>(arr.items->size()) - 1));
      }
      (*arr.items)[static_cast<size_t>(index)] = Convert(v, target.type);
      return;
    }
    case Ref::BlockMember: {
      const Value block = Eval(*target.object->object);
      const std::vector<Value> args = EvalArgs(target);
      WriteBlock(block, kBlockMembers[target.slot], args, Convert(v, target.type));
      return;
    }
    case Ref::Member: {  // LittleEndian
      const Value block = Eval(*target.object);
      if (block.block == nullptr) Raise("NilObjectException", "the MemoryBlock is Nil");
      if (Convert(v, T(Kind::Boolean)).b) {
        big_endian_.erase(block.block);
      } else {
        big_endian_.insert(block.block);
      }
      return;
    }
    case Ref::ExceptionProp: {
      const Value e = Eval(*target.object);
      if (!e.thrown) Raise("NilObjectException", "the exception is Nil");
      if (target.slot == 0) {
        e.thrown->message = Convert(v, T(Kind::String)).s;
      } else {
        e.thrown->number = ToInteger(v);
      }
      return;
    }
    default:
      Fail("cannot assign to that");
  }
}

// ------------------------------------------------------------ expressions

std::vector<Value> Evaluator::EvalArgs(const Expr& call) {
  std::vector<Value> args;
  for (size_t i = 0; i < call.args.size(); ++i) {
    const Value v = Eval(*call.args[i]);
    args.push_back(i < call.arg_types.size() ? Convert(v, call.arg_types[i]) : v);
  }
  return args;
}

Value Evaluator::Eval(const Expr& e) {
  Depth depth(*this);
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
        return v.type.kind == Kind::Boolean ? Value::Bool(!v.b) : Value::Int(e.type.kind, ~v.i);
      }
      if (IsFloat(v.type.kind)) return Value::Float(e.type.kind, -v.d);
      return Value::Int(e.type.kind, static_cast<int64_t>(0 - static_cast<uint64_t>(v.i)));
    }
    case ExprKind::Binary:
      return EvalBinary(e);
  }
  return Value();
}

// The receiver of a member or a member call, or null.
const Expr* Evaluator::Receiver(const Expr& e) const {
  const Expr* callee = e.kind == ExprKind::Call ? e.object.get() : &e;
  if (callee->kind != ExprKind::Member) return nullptr;
  return callee->object.get();
}

Value Evaluator::EvalRef(const Expr& e) {
  switch (e.ref) {
    case Ref::Variable:
      return frame_->slots[static_cast<size_t>(e.slot)];
    case Ref::Debugging: {
      const bool on = h_.property<bool()>(e.property->owner, "Debugging")();
      AfterCall();
      return Value::Bool(on);
    }
    case Ref::Property:
      return ReadProperty(Eval(*e.object), *e.property);
    case Ref::ExceptionProp: {
      const Value x = Eval(*e.object);
      if (!x.thrown) Raise("NilObjectException", "the exception is Nil");
      return e.slot == 0 ? Value::Str(x.thrown->message)
                         : Value::Int(Kind::Integer, x.thrown->number);
    }
    case Ref::BlockMember: {
      const Value block = Eval(*Receiver(e));
      const std::vector<Value> args = e.kind == ExprKind::Call ? EvalArgs(e) : std::vector<Value>{};
      return ReadBlock(block, kBlockMembers[e.slot], args);
    }
    case Ref::ArrayElement: {
      const Value& arr = frame_->slots[static_cast<size_t>(e.slot)];
      const int64_t index = ToInteger(Eval(*e.args[0]));
      const Value& again = frame_->slots[static_cast<size_t>(e.slot)];
      if (!again.items) Raise("NilObjectException", "the array is Nil");
      if (index < 0 || index >= static_cast<int64_t>(again.items->size())) {
        Raise("OutOfBoundsException",
              "index " + std::to_string(index) + " is outside 0 to " +
                  std::to_string(static_cast<int64_t>(again.items->size()) - 1));
      }
      (void)arr;
      return (*again.items)[static_cast<size_t>(index)];
    }
    case Ref::Builtin:
    case Ref::Member:
      return EvalBuiltin(e);
    case Ref::User:
      return CallUser(e);
    case Ref::Method: {
      const Expr* obj = Receiver(e);
      Value receiver;
      const Value* r = nullptr;
      if (obj != nullptr && obj->ref != Ref::Module && !e.callable->owner.empty()) {
        receiver = Eval(*obj);
        r = &receiver;
      }
      return CallRegistered(*e.callable, r, EvalArgs(e));
    }
    default:
      Fail("cannot evaluate that");
  }
}

Value Evaluator::CallUser(const Expr& e) {
  const Function& f = *e.function;
  std::vector<Value> args = EvalArgs(e);
  Frame frame;
  frame.slots.resize(static_cast<size_t>(f.frame));
  for (size_t i = 0; i < f.params.size(); ++i) {
    const FunctionParam& p = f.params[i];
    if (i < args.size()) {
      frame.slots[i] = Convert(args[i], p.type);
    } else if (p.default_value) {
      frame.slots[i] = Convert(p.default_value->literal, p.type);
    } else {
      frame.slots[i] = Zero(p.type);
    }
  }
  frame.result = Zero(f.result);
  Frame* caller = frame_;
  const int line = line_;
  frame_ = &frame;
  try {
    std::string word;
    ExecBlock(f.body, &word);
  } catch (...) {
    frame_ = caller;
    throw;
  }
  frame_ = caller;
  line_ = line;
  // ByRef parameters hand their last value back to the caller's variable.
  for (size_t i = 0; i < args.size() && i < f.params.size(); ++i) {
    if (f.params[i].byref) Store(*e.args[i], frame.slots[i]);
  }
  return f.returns ? Convert(frame.result, f.result) : Value();
}

Value Evaluator::EvalBinary(const Expr& e) {
  const std::string& op = e.op;
  const Value a = Eval(*e.object);
  if (a.type.kind == Kind::Boolean && (op == "and" || op == "or")) {
    // And and Or of Booleans stop at the left side when it settles the result.
    if (op == "and" && !a.b) return Value::Bool(false);
    if (op == "or" && a.b) return Value::Bool(true);
    return Value::Bool(Eval(*e.right).b);
  }
  const Value b = Eval(*e.right);
  const Kind k = e.type.kind;
  if (op == "+" || op == "-" || op == "*") {
    if (k == Kind::String) {
      const Value x = Convert(a, T(Kind::String)), y = Convert(b, T(Kind::String));
      CheckLength(static_cast<int64_t>(x.s.size() + y.s.size()), "a string");
      return Value::Str(x.s + y.s, a.type.kind == Kind::String ? a.encoding : b.encoding);
    }
    if (k == Kind::Ptr) {
      const int64_t off = ToInteger(b);
      Value r;
      r.type = T(Kind::Ptr);
      r.p = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(a.p) +
                                    static_cast<uintptr_t>(op == "+" ? off : -off));
      return r;
    }
    if (IsFloat(k)) {
      const double x = ToDouble(a), y = ToDouble(b);
      return Value::Float(k, op == "+" ? x + y : op == "-" ? x - y : x * y);
    }
    const auto x = static_cast<uint64_t>(a.i), y = static_cast<uint64_t>(b.i);
    return Value::Int(k, static_cast<int64_t>(op == "+" ? x + y : op == "-" ? x - y : x * y));
  }
  if (op == "/") return Value::Float(Kind::Double, ToDouble(a) / ToDouble(b));
  if (op == "^") return Value::Float(Kind::Double, std::pow(ToDouble(a), ToDouble(b)));
  if (op == "\\" || op == "mod") {
    const int64_t x = ToInteger(a), y = ToInteger(b);
    if (y == 0) Raise("RuntimeException", op == "mod" ? "Mod by zero" : "integer division by zero");
    if (k == Kind::UInt64) {
      const auto ux = static_cast<uint64_t>(x), uy = static_cast<uint64_t>(y);
      return Value::Int(k, static_cast<int64_t>(op == "mod" ? ux % uy : ux / uy));
    }
    if (y == -1)
      return Value::Int(k, op == "mod" ? 0 : static_cast<int64_t>(0 - static_cast<uint64_t>(x)));
    return Value::Int(k, op == "mod" ? x % y : x / y);
  }
  if (op == "and" || op == "or" || op == "xor") {
    if (k == Kind::Boolean) return Value::Bool(a.b != b.b);  // Xor
    const int64_t x = a.i, y = b.i;
    return Value::Int(k, op == "and" ? (x & y) : op == "or" ? (x | y) : (x ^ y));
  }
  // Comparisons.
  int c = 0;
  const Kind ka = a.type.kind, kb = b.type.kind;
  if (IsNumeric(ka) && IsNumeric(kb)) {
    if (IsFloat(ka) || IsFloat(kb)) {
      const double x = ToDouble(a), y = ToDouble(b);
      c = x < y ? -1 : x > y ? 1 : 0;
    } else if (ka == Kind::UInt64 || kb == Kind::UInt64) {
      const auto x = static_cast<uint64_t>(a.i), y = static_cast<uint64_t>(b.i);
      c = x < y ? -1 : x > y ? 1 : 0;
    } else {
      c = a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
    }
  } else if (op != "is" && (ka == Kind::String || kb == Kind::String) && ka != Kind::Nil &&
             kb != Kind::Nil) {
    // Xojo compares text without regard to ASCII case.
    const std::string x = Fold(Convert(a, T(Kind::String)).s);
    const std::string y = Fold(Convert(b, T(Kind::String)).s);
    c = x < y ? -1 : x > y ? 1 : 0;
  } else if (ka == Kind::Boolean && kb == Kind::Boolean) {
    c = a.b == b.b ? 0 : 1;
  } else {
    auto identity = [](const Value& v) -> const void* {
      switch (v.type.kind) {
        case Kind::MemoryBlock:
          return v.block;
        case Kind::Object:
          return v.object;
        case Kind::Ptr:
          return v.p;
        case Kind::Exception:
          return v.thrown.get();
        default:
          return v.type.array ? v.items.get() : nullptr;
      }
    };
    c = identity(a) == identity(b) ? 0 : 1;
  }
  if (op == "=" || op == "is") return Value::Bool(c == 0);
  if (op == "<>") return Value::Bool(c != 0);
  if (op == "<") return Value::Bool(c < 0);
  if (op == ">") return Value::Bool(c > 0);
  if (op == "<=") return Value::Bool(c <= 0);
  return Value::Bool(c >= 0);
}

Value Evaluator::EvalBuiltin(const Expr& e) {
  const Expr* self_expr = e.ref == Ref::Member ? Receiver(e) : nullptr;
  const Value self = self_expr != nullptr ? Eval(*self_expr) : Value();
  const std::vector<Value> args = e.kind == ExprKind::Call ? EvalArgs(e) : std::vector<Value>{};
  auto str = [](const Value& v) -> std::string {
    switch (v.type.kind) {
      case Kind::Boolean:
        return v.b ? "True" : "False";
      case Kind::Single:
      case Kind::Double:
        return XojoStr(v.d);
      case Kind::UInt64:
        return std::to_string(static_cast<uint64_t>(v.i));
      default:
        return std::to_string(v.i);
    }
  };
  auto text = [&]() -> const std::string& { return self.s; };
  auto array = [&]() -> std::vector<Value>& {
    if (!self.items) Raise("NilObjectException", "the array is Nil");
    return *self.items;
  };
  auto block = [&]() {
    if (self.block == nullptr) Raise("NilObjectException", "the MemoryBlock is Nil");
    return self.block;
  };
  switch (e.builtin) {
    case kPrint:
      out_ << args[0].s << "\n";
      return Value();
    case kMicroseconds:
      return Value::Float(Kind::Double, std::chrono::duration<double, std::micro>(
                                            std::chrono::steady_clock::now().time_since_epoch())
                                            .count());
    case kEncodeHex:
      return Value::Str(EncodeHexBytes(args[0].s, args.size() > 1 && args[1].b));
    case kDecodeHex:
      return Value::Str(DecodeHexText(args[0].s), kREALTextEncodingUnknown);
    case kStr:
    case kToString:
      return Value::Str(str(e.builtin == kStr ? args[0] : self));
    case kVal:
      return Value::Float(Kind::Double, ValOf(args[0].s));
    case kHex:
      return Value::Str(HexOf(args[0].type.kind, args[0].i));
    case kChr:
      return Value::Str(Utf8(args[0].i));
    case kChrB:
      return Value::Str(std::string(1, static_cast<char>(args[0].i)), kREALTextEncodingUnknown);
    case kAsc:
      return Value::Int(Kind::Integer, FirstCodePoint(args[0].s));
    case kAscB:
      return Value::Int(Kind::Integer,
                        args[0].s.empty() ? 0 : static_cast<unsigned char>(args[0].s[0]));
    case kArray: {
      Value r = Zero(e.type);
      r.type.literal = e.type.literal;
      *r.items = args;
      return r;
    }
    case kUboundOf:
      if (!args[0].items) Raise("NilObjectException", "the array is Nil");
      return Value::Int(Kind::Integer, static_cast<int64_t>(args[0].items->size()) - 1);
    case kLength:
      return Value::Int(Kind::Integer, static_cast<int64_t>(CharStarts(text()).size()) - 1);
    case kBytes:
      return Value::Int(Kind::Integer, static_cast<int64_t>(text().size()));
    case kLeft:
    case kRight:
    case kMiddle: {
      const std::vector<size_t> at = CharStarts(text());
      const Span r = Slice(e.builtin == kLeft    ? kLeftB
                           : e.builtin == kRight ? kRightB
                                                 : kMidB,
                           static_cast<int64_t>(at.size()) - 1, args);
      const size_t a = at[static_cast<size_t>(r.from)];
      const size_t b = at[static_cast<size_t>(r.from + r.count)];
      return Value::Str(text().substr(a, b - a), self.encoding);
    }
    case kIndexOf: {
      const int64_t start = args.size() == 2 ? args[0].i : 0;
      const std::string& needle = args.back().s;
      const std::vector<size_t> at = CharStarts(text());
      const auto chars = static_cast<int64_t>(at.size()) - 1;
      if (start < 0 || start > chars) return Value::Int(Kind::Integer, -1);
      const std::string hay = Fold(text()), pin = Fold(needle);
      const size_t found = hay.find(pin, at[static_cast<size_t>(start)]);
      if (found == std::string::npos) return Value::Int(Kind::Integer, -1);
      return Value::Int(Kind::Integer,
                        static_cast<int64_t>(CharStarts(text().substr(0, found)).size()) - 1);
    }
    case kLastIndex:
      return Value::Int(Kind::Integer, static_cast<int64_t>(array().size()) - 1);
    case kCount:
      return Value::Int(Kind::Integer, static_cast<int64_t>(array().size()));
    case kAdd:
      CheckLength(static_cast<int64_t>(array().size()) + 1, "an array");
      array().push_back(args[0]);
      return Value();
    case kLittleEndian:
      return Value::Bool(big_endian_.count(block()) == 0);
    case kBlockPtr: {
      Value r;
      r.type = T(Kind::Ptr);
      r.p = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(h_.data(block())) +
                                    static_cast<uintptr_t>(args.empty() ? 0 : args[0].i));
      return r;
    }
    case kLeftB:
    case kRightB:
    case kMidB: {
      const REALmemoryBlock b = block();
      const uint8_t* data = h_.data(b);
      const Span r = Slice(e.builtin, data == nullptr ? 0 : h_.size(b), args);
      if (r.count == 0) return MakeBlock({});
      return MakeBlock(std::string_view(reinterpret_cast<const char*>(data) + r.from,
                                        static_cast<size_t>(r.count)));
    }
  }
  Fail("cannot evaluate that");
}

Value Evaluator::EvalNew(const Expr& e) {
  if (e.type.kind == Kind::MemoryBlock) {
    const int64_t n = ToInteger(Convert(Eval(*e.args[0]), T(Kind::Integer)));
    const int64_t most = limits_.bytes > 0 ? limits_.bytes : int64_t{1} << 32;
    if (n < 0 || n > most) {
      Raise("OutOfMemoryException", "the shell makes blocks of 0 to " + std::to_string(most) +
                                        " bytes, not " + std::to_string(n));
    }
    Value v;
    v.type = T(Kind::MemoryBlock);
    v.block = h_.block(static_cast<size_t>(n));
    if (v.block == nullptr || (n > 0 && h_.data(v.block) == nullptr)) {
      Raise("OutOfMemoryException",
            "the host cannot make a block of " + std::to_string(n) + " bytes");
    }
    if (n == 0) empty_blocks_.insert(v.block);
    return v;
  }
  if (e.type.kind == Kind::Exception) {
    const std::vector<Value> args = EvalArgs(e);
    Value v;
    v.type = T(Kind::Exception);
    v.thrown = std::make_shared<Thrown>();
    v.thrown->cls = e.cls;
    if (!args.empty()) v.thrown->message = args[0].s;
    if (args.size() > 1) v.thrown->number = args[1].i;
    return v;
  }
  std::vector<Value> args = EvalArgs(e);
  Value obj;
  obj.type = T(Kind::Object);
  obj.object = h_.new_object("MemoryBlockJQX");
  if (obj.object == nullptr) Raise("OutOfMemoryException", "the host cannot make a MemoryBlockJQX");
  CallRegistered(*e.callable, &obj, std::move(args));
  return obj;
}

// ------------------------------------------------------------ conversions

Value Evaluator::MakeBlock(std::string_view bytes) {
  Value v;
  v.type = T(Kind::MemoryBlock);
  v.block = h_.block(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  if (v.block == nullptr)
    Raise("OutOfMemoryException",
          "the host cannot make a block of " + std::to_string(bytes.size()) + " bytes");
  if (bytes.empty()) empty_blocks_.insert(v.block);
  return v;
}

Value Evaluator::Convert(const Value& v, Type to) {
  const Kind f = v.type.kind;
  if (to.array) {
    Value r;
    r.type = to;
    r.type.literal = false;
    if (f == Kind::Nil || !v.items) return r;
    if (f == to.kind) {
      r.items = v.items;  // arrays are shared, not copied
      return r;
    }
    r.items = std::make_shared<std::vector<Value>>();
    for (const Value& x : *v.items) r.items->push_back(Convert(x, T(to.kind)));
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
    if (IsFloat(f)) return Value::Int(t, Truncate(v.d));
    if (f == Kind::Ptr)
      return Value::Int(t, static_cast<int64_t>(reinterpret_cast<uintptr_t>(v.p)));
  }
  if (IsFloat(t)) {
    if (IsFloat(f)) return Value::Float(t, v.d);
    if (IsInteger(f)) return Value::Float(t, ToDouble(v));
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
    if (d == nullptr || n <= 0) return Value::Str("", kREALTextEncodingUnknown);
    return Value::Str(std::string(reinterpret_cast<const char*>(d), static_cast<size_t>(n)),
                      kREALTextEncodingUnknown);
  }
  Fail(TypeName(v.type) + " cannot become " + TypeName(to));
}

// ------------------------------------------------------------ the host

void Evaluator::AfterCall() {
  for (const std::string& line : h_.take_log()) out_ << line << "\n";
  if (auto e = h_.take_exception()) {
    Value v;
    v.type = T(Kind::Exception);
    v.thrown = std::make_shared<Thrown>();
    v.thrown->cls = e->cls;
    v.thrown->message = e->message_nil ? "" : e->message;
    v.thrown->number = e->number < 0 ? 0 : e->number;
    throw Raised{std::move(v)};
  }
}

void Evaluator::Raise(const std::string& cls, const std::string& message) {
  Value v;
  v.type = T(Kind::Exception);
  v.thrown = std::make_shared<Thrown>();
  v.thrown->cls = cls;
  v.thrown->message = message;
  throw Raised{std::move(v)};
}

namespace {

Arg ToArg(host::Instance& h, const Value& v, Type declared) {
  Arg a;
  a.type = declared;
  if (declared.array) {
    if (!v.items) return a;
    if (declared.kind == Kind::UInt8) {
      std::vector<uint8_t> bytes;
      for (const Value& x : *v.items) bytes.push_back(static_cast<uint8_t>(x.i));
      a.p = h.uint8_array(bytes);
    } else {
      std::vector<int64_t> ints;
      for (const Value& x : *v.items) ints.push_back(x.i);
      a.p = h.integer_array(ints);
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
      if (v.encoding != kNilString) a.p = h.string(v.s, v.encoding);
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

Value FromArg(host::Instance& h, const Arg& a, Type t) {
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
        v.s = h.string_bytes(s);
        v.encoding = h.encoding(s);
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

}  // namespace

Value Evaluator::CallRegistered(const Callable& c, const Value* receiver, std::vector<Value> args) {
  CheckRawMemory(c, receiver, args);
  std::vector<Arg> boundary;
  if (receiver != nullptr) {
    if (receiver->type.kind == Kind::Object && receiver->object == nullptr) {
      Raise("NilObjectException", "the MemoryBlockJQX is Nil");
    }
    boundary.push_back(ToArg(h_, *receiver, receiver->type));
  }
  for (size_t i = 0; i < c.params.size(); ++i) {
    if (i < args.size()) {
      boundary.push_back(ToArg(h_, args[i], c.params[i].type));
    } else {
      boundary.push_back(ToArg(h_, Default(c.params[i]), c.params[i].type));
    }
  }
  std::string error;
  const auto result = Invoke(h_, c, boundary, &error);
  if (!result) Fail(error);
  AfterCall();
  return FromArg(h_, *result, c.result);
}

Value Evaluator::Default(const Param& p) {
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

Value Evaluator::ReadProperty(const Value& obj, const Property& p) {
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

// Arrays stay below 2^24 elements; in a bounded run blocks, strings and
// arrays stay within its limit.
void Evaluator::CheckLength(int64_t n, const char* what) {
  const int64_t most = limits_.bytes > 0                      ? limits_.bytes
                       : std::string_view(what) == "an array" ? int64_t{1} << 24
                                                              : INT64_MAX;
  if (n > most) {
    Raise("OutOfMemoryException", std::string(what) + " of " + std::to_string(n) +
                                      " is longer than this run allows (" + std::to_string(most) +
                                      ")");
  }
}

// A run without raw memory passes no Ptr, no block of reported size 0 (whose
// size the plugin takes as unknown), and no size above its limit to
// MemoryBlockJQX.
void Evaluator::CheckRawMemory(const Callable& c, const Value* receiver,
                               const std::vector<Value>& args) {
  if (limits_.raw_memory) return;
  auto refuse = [&](const std::string& what) {
    Raise("UnsupportedOperationException", what + " in a run without raw memory");
  };
  // The plugin reads a reported size of 0 as unknown, an empty block the
  // shell made included.
  auto unknown = [&](const Value& v) {
    return v.type.kind == Kind::MemoryBlock && !v.type.array && v.block != nullptr &&
           h_.data(v.block) != nullptr && h_.size(v.block) == 0;
  };
  if (receiver != nullptr && unknown(*receiver)) refuse("a block of unknown size");
  for (size_t i = 0; i < args.size() && i < c.params.size(); ++i) {
    const Type t = c.params[i].type;
    if (t.kind == Kind::Ptr && !t.array) refuse("a Ptr");
    if (unknown(args[i])) refuse("a block of unknown size");
    if (c.owner == "MemoryBlockJQX" && IsInteger(t.kind) && !t.array && limits_.bytes > 0 &&
        args[i].i > limits_.bytes) {
      refuse("a MemoryBlockJQX size above " + std::to_string(limits_.bytes));
    }
  }
}

bool Evaluator::Known(REALmemoryBlock b) { return h_.size(b) > 0 || empty_blocks_.count(b) != 0; }

uint8_t* Evaluator::BlockBytes(const Value& block, int64_t offset, int64_t width,
                               const char* member) {
  if (block.block == nullptr) Raise("NilObjectException", "the MemoryBlock is Nil");
  uint8_t* data = h_.data(block.block);
  const int64_t size = h_.size(block.block);
  if (!limits_.raw_memory && data != nullptr && !Known(block.block)) {
    Raise("UnsupportedOperationException", "a block of unknown size in a run without raw memory");
  }
  if (data == nullptr ||
      (Known(block.block) && (offset < 0 || width > size || offset > size - width))) {
    Raise("OutOfBoundsException", std::string("MemoryBlock.") + member + " at offset " +
                                      std::to_string(offset) + " is outside the block's " +
                                      std::to_string(size) + " bytes");
  }
  return data + offset;
}

Value Evaluator::ReadBlock(const Value& block, const BlockMember& m,
                           const std::vector<Value>& args) {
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
  uint8_t bytes[8];
  // Every accessor's width is at most 8; bounded so that the compiler sees it too.
  const size_t width = std::min(static_cast<size_t>(m.width), sizeof bytes);
  std::memcpy(bytes, p, width);
  if (big_endian_.count(block.block) != 0) std::reverse(bytes, bytes + width);
  if (m.kind == Kind::Single) {
    float f;
    std::memcpy(&f, bytes, 4);
    return Value::Float(Kind::Single, f);
  }
  if (m.kind == Kind::Double) {
    double d;
    std::memcpy(&d, bytes, 8);
    return Value::Float(Kind::Double, d);
  }
  uint64_t u = 0;
  std::memcpy(&u, bytes, width);  // little-endian hosts
  return Value::Int(m.kind, static_cast<int64_t>(u));
}

void Evaluator::WriteBlock(const Value& block, const BlockMember& m, const std::vector<Value>& args,
                           const Value& v) {
  if (m.kind == Kind::String) {
    // StringValue(offset, length) = text: the text's first `length` bytes.
    const int64_t n = args[1].i;
    if (n < 0) Raise("OutOfBoundsException", "MemoryBlock.StringValue with a negative length");
    uint8_t* p = BlockBytes(block, args[0].i, n, m.name);
    const size_t count = std::min(v.s.size(), static_cast<size_t>(n));
    std::memcpy(p, v.s.data(), count);
    return;
  }
  uint8_t* p = BlockBytes(block, args[0].i, m.width, m.name);
  uint8_t bytes[8];
  const size_t width = std::min(static_cast<size_t>(m.width), sizeof bytes);
  if (m.kind == Kind::Single) {
    const auto f = static_cast<float>(v.d);
    std::memcpy(bytes, &f, 4);
  } else if (m.kind == Kind::Double) {
    std::memcpy(bytes, &v.d, 8);
  } else {
    const auto u = static_cast<uint64_t>(v.i);
    std::memcpy(bytes, &u, 8);
  }
  if (big_endian_.count(block.block) != 0) std::reverse(bytes, bytes + width);
  std::memcpy(p, bytes, width);
}

std::string Evaluator::Show(const Value& v) {
  if (v.type.array) {
    if (!v.items) return "Nil";
    std::string r = "Array(";
    for (size_t i = 0; i < v.items->size(); ++i) r += (i ? ", " : "") + Show((*v.items)[i]);
    return r + ")";
  }
  switch (v.type.kind) {
    case Kind::MemoryBlock:
      if (v.block == nullptr) return "Nil";
      return FormatBlock(h_.data(v.block), h_.size(v.block), Known(v.block));
    case Kind::Object: {
      if (v.object == nullptr) return "Nil";
      static const Property kSize{"MemoryBlockJQX", "Size", T(Kind::Integer), false};
      return "MemoryBlockJQX(Size " + std::to_string(ReadProperty(v, kSize).i) + ")";
    }
    case Kind::Exception:
      if (!v.thrown) return "Nil";
      return v.thrown->cls + "(" + QuoteBytes(v.thrown->message) + ")";
    default:
      return FormatScalar(v);
  }
}

}  // namespace shell
