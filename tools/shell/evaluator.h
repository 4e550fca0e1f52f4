// The evaluator: runs a checked script's tree against the plugin in the
// host. Values move as the checker typed them; registered methods are called
// through invoke.h, the host's exceptions come back as Xojo exceptions that
// a Try catches; the plugin's log lines are written as each call writes them.
#pragma once

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/host.h"
#include "tools/shell/checker.h"
#include "tools/shell/script.h"

namespace shell {

// An exception no Try caught: the run stops there.
struct Unhandled {
  Value exception;
  int line = 0;
};

// What a run may take; the defaults are those of Xojo code (no limits, and
// the caller's addresses trusted as the plugin trusts them). A bounded run
// (the fuzz target's) sets them all.
struct Limits {
  int64_t steps = 0;       // statements and loop rounds; 0: no limit
  int64_t bytes = 0;       // the longest block, string or array the shell makes, and the size
                           // of a MemoryBlockJQX; 0: no limit of the shell's own
  bool raw_memory = true;  // false: Ptr arguments and blocks of unknown size are refused
};

class Evaluator {
 public:
  Evaluator(host::Instance& h, std::ostream& out, Limits limits = {})
      : h_(h), out_(out), limits_(limits) {}

  // What the main body's Return gave (nothing: an empty Value).
  const Value& returned() const { return main_.result; }
  // Runs the main body of a checked script; the main frame keeps its values
  // from one piece to the next. Throws ScriptError for a line that cannot
  // run and Unhandled for an exception no Try caught.
  void Run(const Script& s);
  // The value in the display form: a block's size and hex dump, a string in
  // quotes, "MemoryBlockJQX(Size n)", "Nil".
  std::string Show(const Value& v);

 private:
  enum class Flow { Next, Exit, Continue, Return };
  struct Frame {
    std::vector<Value> slots;
    Value result;
  };
  struct Depth {
    explicit Depth(Evaluator& ev);
    ~Depth() { --ev.depth_; }
    Evaluator& ev;
  };

  Flow ExecBlock(const Block& b, std::string* word);
  Flow Exec(const Stmt& s, std::string* word);
  Flow ExecFor(const Stmt& s, std::string* word);
  Flow ExecSelect(const Stmt& s, std::string* word);
  Flow ExecTry(const Stmt& s, std::string* word);
  void ExecDeclare(const Stmt& s);
  void Assign(const Stmt& s);
  void Store(const Expr& target, Value v);
  Value Eval(const Expr& e);
  Value EvalRef(const Expr& e);
  Value EvalBinary(const Expr& e);
  Value EvalBuiltin(const Expr& e);
  Value EvalNew(const Expr& e);
  Value CallUser(const Expr& e);
  std::vector<Value> EvalArgs(const Expr& call);
  const Expr* Receiver(const Expr& e) const;
  void Step();

  Value MakeBlock(std::string_view bytes);
  Value Convert(const Value& v, Type to);
  Value Default(const Param& p);
  Value Zero(Type t);
  void AfterCall();
  [[noreturn]] void Raise(const std::string& cls, const std::string& message);
  Value CallRegistered(const Callable& c, const Value* receiver, std::vector<Value> args);
  Value ReadProperty(const Value& obj, const Property& p);
  uint8_t* BlockBytes(const Value& block, int64_t offset, int64_t width, const char* member);
  Value ReadBlock(const Value& block, const BlockMember& m, const std::vector<Value>& args);
  void WriteBlock(const Value& block, const BlockMember& m, const std::vector<Value>& args,
                  const Value& v);
  bool Known(REALmemoryBlock b);
  void CheckLength(int64_t n, const char* what);
  void CheckRawMemory(const Callable& c, const Value* receiver, const std::vector<Value>& args);
  [[noreturn]] void Fail(const std::string& why) const;

  host::Instance& h_;
  std::ostream& out_;
  Limits limits_;
  Frame main_;
  Frame* frame_ = &main_;
  int line_ = 0;
  int depth_ = 0;
  int64_t steps_ = 0;
  std::set<REALmemoryBlock> empty_blocks_;  // made by the shell with no bytes: size known
  std::set<REALmemoryBlock> big_endian_;    // blocks whose LittleEndian is False
};

}  // namespace shell
