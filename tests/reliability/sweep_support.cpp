/*
 * Turns the registered rows of calls::All() into Method records and tries each with argument
 * values around a block's boundaries. A sweep collects methods through one of the three listing
 * functions, builds a Pool around its receiver, expands it with ArgumentLists, and passes the
 * lists to Invoke or InvokeRaw, which convert arguments to typed values and results to raw bits.
 * Pools hold blocks, strings and arrays made by the host instance, so a pool is used with the
 * instance that built it. The crash reporter shares one process-wide text buffer with
 * SetCurrentCall, which has to run before the call it describes.
 */
#include "reliability/sweep_support.h"

#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace sweep {
namespace {

// Builds the record from two sources, the typed signature and the parsed declaration text, and
// reports a failure when they disagree. The record keeps the address of the row, so the rows must
// outlive it. If the declaration does not parse, the record comes back with no names and no
// parameters.
Method FromEntry(host::Instance& h, const calls::Entry& e) {
  Method m;
  m.text = e.declaration;
  m.entry = &e;
  m.fn = calls::Function(h, e);
  // Globals have no receiver: their parameters start at the first.
  const bool global = *e.owner == '\0';
  m.receiver = global ? Type::Void : e.signature.params[0];
  auto d = host::ParseDeclaration(e.declaration);
  if (!d) {
    host::report_failure(std::string("typed row with a declaration that does not parse: ") +
                         e.declaration);
    return m;
  }
  m.name = d->name;
  for (const host::DeclParam& p : d->params) m.names.push_back(p.name);
  // The declaration's own parameters leave out the assigned value that the signature counts, so a
  // name is added for it. Without this, each setter would fail the length check below.
  if (e.kind == calls::Kind::Setter) m.names.push_back("value");
  // signature.count includes the receiver: a member row with count 3 yields two parameters here, a
  // global row with count 3 yields three.
  m.params.assign(e.signature.params + (global ? 0 : 1), e.signature.params + e.signature.count);
  m.ret = e.signature.result;
  // Pick, PoolSize and ArgumentLists index names and params with the same i, so the two have to be
  // equally long.
  if (m.names.size() != m.params.size()) {
    host::report_failure(std::string("typed row and declaration differ in length: ") +
                         e.declaration);
  }
  return m;
}

// A fixed static buffer, so the signal handler can read the text without allocating or touching a
// std::string that may be half changed.
char gCurrentCall[1024];
struct sigaction gOldSegv, gOldBus;

// Uses write, sigaction and raise because they may be called from a signal handler; printf and
// allocation may not.
void OnCrash(int sig) {
  const char head[] = "\n*** fault during sweep call: ";
  (void)!write(2, head, sizeof head - 1);
  (void)!write(2, gCurrentCall, strnlen(gCurrentCall, sizeof gCurrentCall));
  (void)!write(2, "\n", 1);
  // The former handlers go back before the raise. The signal stays blocked while this handler
  // runs, so the raised one is delivered on return and reaches the former handler or the default
  // action.
  sigaction(SIGSEGV, &gOldSegv, nullptr);
  sigaction(SIGBUS, &gOldBus, nullptr);
  raise(sig);
}

// Puts the receiver, if the method has one, in slot 0 and shifts the arguments by one. Each
// argument is read through the union member its parameter type calls for, so args must follow
// m.params in order and be no longer.
std::vector<calls::Value> Typed(const Method& m, void* receiver, const std::vector<Value>& args) {
  const size_t first = m.receiver == Type::Void ? 0 : 1;
  std::vector<calls::Value> out(args.size() + first);
  if (first == 1) {
    out[0].type = m.receiver;
    out[0].p = receiver;
  }
  for (size_t i = 0; i < args.size(); ++i) {
    calls::Value& v = out[i + first];
    v.type = m.params[i];
    switch (v.type) {
      case Type::Double:
      case Type::Single:
        v.d = args[i].d;
        break;
      case Type::Boolean:
        v.b = args[i].b;
        break;
      default:
        // Pointers and integers alike travel as the full 64 bits of the union.
        v.u = args[i].u;
        break;
    }
  }
  return out;
}

// The result as raw bits: integers cut to their width, as the callee gives them.
uint64_t Bits(const calls::Value& r) {
  // Cutting to the width makes results comparable whatever the upper bits hold: an Int8 of -1
  // becomes 0xFF, an Int32 of -1 becomes 0xFFFFFFFF, neither sign-extended.
  switch (r.type) {
    case Type::Boolean:
      return r.b ? 1 : 0;
    case Type::UInt8:
    case Type::Int8:
      return r.u & 0xFF;
    case Type::Int16:
    case Type::UInt16:
      return r.u & 0xFFFF;
    case Type::Int32:
    case Type::UInt32:
      return r.u & 0xFFFFFFFFu;
    default:
      return r.u;
  }
}

}  // namespace

std::vector<Method> ExtensionMethods(host::Instance& h) {
  std::vector<Method> out;
  for (const calls::Entry& e : calls::All()) {
    // No test of the row's kind here, unlike the two functions below, which is how setters get
    // into the list.
    if (std::string_view(e.owner) != "MemoryBlock") continue;
    out.push_back(FromEntry(h, e));
  }
  return out;
}

std::vector<Method> GlobalMethods(host::Instance& h) {
  std::vector<Method> out;
  for (const calls::Entry& e : calls::All()) {
    if (e.kind == calls::Kind::Method && *e.owner == '\0') out.push_back(FromEntry(h, e));
  }
  return out;
}

std::vector<Method> ClassMethods(host::Instance& h, const char* class_name) {
  std::vector<Method> out;
  for (const calls::Entry& e : calls::All()) {
    if (e.kind != calls::Kind::Method || std::string_view(e.owner) != class_name) continue;
    out.push_back(FromEntry(h, e));
  }
  return out;
}

uint64_t Invoke(host::Instance& h, const Method& m, void* receiver,
                const std::vector<Value>& args) {
  return Bits(calls::Call(h, *m.entry, m.fn, Typed(m, receiver, args)));
}

uint64_t InvokeRaw(const Method& m, void* receiver, const std::vector<Value>& args) {
  return Bits(calls::CallRaw(*m.entry, m.fn, Typed(m, receiver, args)));
}

// The order of the entries matters: ArgumentLists takes its baseline from fixed positions,
// blocks[4], strings[2], arrays[1] and pointers[1]. Add new values at the end, or adjust those
// indices too.
Pool MakePool(host::Instance& h, REALmemoryBlock receiver, int64_t n) {
  Pool p;
  p.n = n;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // Besides the extremes, the values surround the ends of the block in bytes and in bits. With n =
  // 24 they include 23, 24, 25 and 191, 192, 193; kMax - n is the largest offset to which n can be
  // added without overflow.
  p.integers = {kMin,
                kMin + 1,
                -(int64_t{1} << 32),
                -(int64_t{1} << 31),
                -2,
                -1,
                0,
                1,
                2,
                3,
                4,
                8,
                n / 2,
                n - 1,
                n,
                n + 1,
                4 * n,
                8 * n - 1,
                8 * n,
                8 * n + 1,
                int64_t{1} << 31,
                (int64_t{1} << 31) - 1,
                int64_t{1} << 32,
                (int64_t{1} << 32) + 1,
                int64_t{1} << 62,
                kMax - n,
                kMax - 1,
                kMax};
  p.doubles = {0.0,
               -0.0,
               0.5,
               1.0,
               1.5,
               2.0,
               -0.5,
               -1.0,
               1e300,
               -1e300,
               1e-300,
               std::numeric_limits<double>::infinity(),
               -std::numeric_limits<double>::infinity(),
               std::numeric_limits<double>::quiet_NaN()};
  p.blocks = {nullptr,
              receiver,
              h.guarded_block(1, 0x5A),
              h.guarded_block(13, 0xC3),
              h.guarded_block(static_cast<size_t>(n), 0x0F),
              h.guarded_block(static_cast<size_t>(n) + 3, 0xF0, host::Guard::Before),
              h.dataless_block(16)};
  // The accented text has 11 characters in 13 bytes, so lengths in characters and in bytes differ.
  // The UTF-16 string is given its length, since its first byte is zero and would end a C string.
  p.strings = {nullptr, h.string(""), h.string("abcd"), h.string("h\xC3\xA9llo w\xC3\xB6rld"),
               h.string(std::string("\x00\x41\x00\x42", 4), kREALTextEncodingUTF16BE)};
  const uint8_t few[] = {0, 1, 0x80, 255};
  p.arrays = {nullptr, h.uint8_array(few), h.uint8_array(std::span<const uint8_t>{})};
  REALmemoryBlock raw = h.guarded_block(static_cast<size_t>(n), 0x33);
  p.pointers = {nullptr, h.data(raw)};
  // A handle is the address of a pointer; the slot lives in raw memory of its own.
  REALmemoryBlock slot = h.guarded_block(sizeof(void*));
  void* target = h.data(raw);
  // Copies the pointer itself into the slot, so reading through the handle gives the data of raw,
  // the same memory that pointers[1] names.
  std::memcpy(h.data(slot), &target, sizeof target);
  p.handles = {reinterpret_cast<int64_t>(h.data(slot))};
  return p;
}

// The pools with a modulo let callers pass either a running index or a raw random number as k.
Value Pick(const Method& m, size_t i, const Pool& p, size_t k) {
  Value v{};
  const std::string& name = m.names[i];
  const bool handle = name.find("Handle") != std::string::npos;
  switch (m.params[i]) {
    case Type::Double:
      v.d = p.doubles[k % p.doubles.size()];
      break;
    case Type::Boolean:
      v.b = (k % 2) != 0;
      break;
    case Type::Ptr:
      v.p = p.pointers[k % p.pointers.size()];
      break;
    case Type::MemoryBlock:
      v.p = p.blocks[k % p.blocks.size()];
      break;
    case Type::String:
      v.p = p.strings[k % p.strings.size()];
      break;
    case Type::Array:
      v.p = p.arrays[k % p.arrays.size()];
      break;
    case Type::Object:
      v.p = nullptr;
      break;
    default:
      if (handle) {
        v.i = p.handles[k % p.handles.size()];
      } else {
        v.i = p.integers[k % p.integers.size()];
      }
      break;
  }
  return v;
}

namespace {

// How many different k values Pick has for this parameter: two for a Boolean, one for an Object,
// which is always nil. It has to change together with Pick, or values are skipped or repeated.
size_t PoolSize(const Method& m, size_t i, const Pool& p) {
  if (m.names[i].find("Handle") != std::string::npos) return p.handles.size();
  switch (m.params[i]) {
    case Type::Double:
      return p.doubles.size();
    case Type::Boolean:
      return 2;
    case Type::Ptr:
      return p.pointers.size();
    case Type::MemoryBlock:
      return p.blocks.size();
    case Type::String:
      return p.strings.size();
    case Type::Array:
      return p.arrays.size();
    case Type::Object:
      return 1;
    default:
      return p.integers.size();
  }
}

bool IsInteger(Type t) {
  return t == Type::Int64 || t == Type::UInt64 || t == Type::Int32 || t == Type::UInt32 ||
         t == Type::Int16 || t == Type::UInt16 || t == Type::UInt8 || t == Type::Int8;
}

}  // namespace

// The order is baseline, single changes, integer pairs, random mixes, so a caller that cuts the
// result, as the thread test does at 24, keeps the front. Two plain integer parameters give 1 + 2
// * 28 + 8 = 65 lists before the random ones.
std::vector<std::vector<Value>> ArgumentLists(const Method& m, const Pool& p, std::mt19937_64& rng,
                                              int random_lists) {
  std::vector<std::vector<Value>> out;
  // Baseline: small in-range values, a real block, a real string.
  std::vector<Value> base(m.params.size());
  for (size_t i = 0; i < m.params.size(); ++i) {
    Value v{};
    switch (m.params[i]) {
      case Type::Double:
        v.d = 1.5;
        break;
      case Type::Boolean:
        v.b = true;
        break;
      case Type::Ptr:
        v.p = p.pointers[1];
        break;
      case Type::MemoryBlock:
        // Block 4 has n bytes, the receiver's size, and is a separate block, so the baseline does
        // not overlap the receiver.
        v.p = p.blocks[4];
        break;
      case Type::String:
        v.p = p.strings[2];
        break;
      case Type::Array:
        v.p = p.arrays[1];
        break;
      case Type::Object:
        v.p = nullptr;
        break;
      default:
        v.i = m.names[i].find("Handle") != std::string::npos ? p.handles[0] : 1;
        break;
    }
    base[i] = v;
  }
  out.push_back(base);
  for (size_t i = 0; i < m.params.size(); ++i) {
    const size_t count = PoolSize(m, i, p);
    for (size_t k = 0; k < count; ++k) {
      // Starts from a fresh copy of the baseline, so one parameter at a time is unusual and a
      // failure points at it.
      auto a = base;
      a[i] = Pick(m, i, p, k);
      out.push_back(a);
    }
  }
  // Neighbouring integers whose sum wraps, or lands exactly on the end.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  // With n = 24 the third pair is 24 and kMax - 23, whose sum is kMax + 1 and wraps. The pair n -
  // 1 and 2 ends one byte past the block, while n and 0 is an empty range at its end.
  const int64_t pairs[][2] = {{kMax, 1},
                              {1, kMax},
                              {p.n, kMax - p.n + 1},
                              {kMax, kMax},
                              {kMin, -1},
                              {-1, kMin},
                              {p.n - 1, 2},
                              {0, p.n + 1},
                              {p.n, 0},
                              {int64_t{1} << 62, int64_t{1} << 62}};
  for (size_t i = 0; i + 1 < m.params.size(); ++i) {
    if (!IsInteger(m.params[i]) || !IsInteger(m.params[i + 1])) continue;
    // A handle parameter is an address that gets followed, so the pairs must not overwrite it with
    // a plain number.
    if (m.names[i].find("Handle") != std::string::npos) continue;
    if (m.names[i + 1].find("Handle") != std::string::npos) continue;
    for (const auto& pr : pairs) {
      auto a = base;
      a[i].i = pr[0];
      a[i + 1].i = pr[1];
      out.push_back(a);
    }
  }
  for (int r = 0; r < random_lists; ++r) {
    auto a = base;
    for (size_t i = 0; i < m.params.size(); ++i) a[i] = Pick(m, i, p, static_cast<size_t>(rng()));
    out.push_back(a);
  }
  return out;
}

std::string Describe(const Method& m, int64_t n, const std::vector<Value>& args) {
  std::string s = m.text + " on " + std::to_string(n) + " bytes with (";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) s += ", ";
    switch (m.params[i]) {
      case Type::Double:
        s += std::to_string(args[i].d);
        break;
      case Type::Boolean:
        s += args[i].b ? "true" : "false";
        break;
      case Type::Ptr:
      case Type::MemoryBlock:
      case Type::String:
      case Type::Array:
      case Type::Object: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%p", args[i].p);
        s += buf;
        break;
      }
      default:
        s += std::to_string(args[i].i);
        break;
    }
  }
  return s + ")";
}

void SetCurrentCall(const std::string& description) {
  // Copies at most 1023 characters; the last byte of the static buffer is never written and stays
  // zero, so a longer text is cut but still terminated. strncpy also zero-fills the rest, leaving
  // nothing of a longer earlier text.
  std::strncpy(gCurrentCall, description.c_str(), sizeof gCurrentCall - 1);
}

void InstallCrashReporter() {
  static std::once_flag once;
  // Installing twice would save OnCrash as the former handler, and its raise would then come back
  // to itself without end. Both signals are taken because a bad access arrives as one or the
  // other, depending on the platform.
  std::call_once(once, [] {
    struct sigaction sa {};
    sa.sa_handler = OnCrash;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGSEGV, &sa, &gOldSegv);
    sigaction(SIGBUS, &sa, &gOldBus);
  });
}

bool IsStandardException(const std::string& cls) {
  // Compares whole names, so an exception class outside these five is rejected even if it derives
  // from one of them.
  return cls == "NilObjectException" || cls == "OutOfBoundsException" ||
         cls == "OutOfMemoryException" || cls == "UnsupportedOperationException" ||
         cls == "RuntimeException";
}

}  // namespace sweep
