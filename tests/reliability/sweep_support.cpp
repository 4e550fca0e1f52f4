/*
 * Turns the host's registered declarations into callable descriptions, builds argument lists for
 * them and makes the calls through libffi. A sweep first collects its methods, then makes a pool
 * of values for one receiver, expands method and pool into argument lists, and invokes each list.
 * The parameter types and names of a method run in parallel with every argument list, and that
 * shared index ties value choice, call and description together. The text of the current call sits
 * in a global buffer that the crash handler prints, so it must be set before the call it
 * describes.
 */
#include "reliability/sweep_support.h"

#include <ffi.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace sweep {
namespace {

// The array flag is tested first, since the type text then names only the element. A name not in
// the list falls through to Object, which is passed as a pointer.
Type FromBoundary(const std::string& t, bool array) {
  if (array) return Type::Array;
  if (t == "int64") return Type::I64;
  if (t == "uint64") return Type::U64;
  if (t == "int32") return Type::I32;
  if (t == "uint32") return Type::U32;
  if (t == "int16") return Type::I16;
  if (t == "uint16") return Type::U16;
  if (t == "uint8") return Type::U8;
  if (t == "int8") return Type::I8;
  if (t == "boolean") return Type::Bool;
  if (t == "double") return Type::Double;
  if (t == "ptr") return Type::Ptr;
  if (t == "memoryblock") return Type::Block;
  if (t == "string") return Type::String;
  return Type::Object;
}

// Bool travels as one unsigned byte, matching the single byte CallFfi stores for it. Block,
// String, Array, Object and Ptr share the pointer default.
ffi_type* FfiType(Type t) {
  switch (t) {
    case Type::Void:
      return &ffi_type_void;
    case Type::I64:
      return &ffi_type_sint64;
    case Type::U64:
      return &ffi_type_uint64;
    case Type::I32:
      return &ffi_type_sint32;
    case Type::U32:
      return &ffi_type_uint32;
    case Type::I16:
      return &ffi_type_sint16;
    case Type::U16:
      return &ffi_type_uint16;
    case Type::U8:
      return &ffi_type_uint8;
    case Type::I8:
      return &ffi_type_sint8;
    case Type::Bool:
      return &ffi_type_uint8;
    case Type::Double:
      return &ffi_type_double;
    default:
      return &ffi_type_pointer;
  }
}

// Tells Invoke which results to hand to the host as handles. Ptr is left out: it is a raw address,
// so the host's check receives null for it.
bool IsHandle(Type t) {
  return t == Type::Block || t == Type::String || t == Type::Array || t == Type::Object;
}

// In the module form the first declared parameter is the extended receiver. It is dropped here
// because CallFfi passes the receiver separately; keeping it would shift each argument by one
// place. The receiver type stays at its default, Block, unless the caller changes it.
Method FromRegistration(const host::Registration& r, const host::Declaration& d, bool module_form) {
  Method m;
  m.text = r.text;
  m.name = d.name;
  m.fn = r.function;
  size_t first = 0;
  if (module_form && !d.params.empty() && d.params[0].extends) first = 1;
  for (size_t i = first; i < d.params.size(); ++i) {
    m.params.push_back(FromBoundary(host::BoundaryType(d.params[i].type), d.params[i].array));
    m.names.push_back(d.params[i].name);
  }
  m.ret = d.return_type.empty() ? Type::Void
                                : FromBoundary(host::BoundaryType(d.return_type), d.return_array);
  return m;
}

// Fixed static storage, so the handler can read the text without allocating.
char gCurrentCall[1024];
struct sigaction gOldSegv, gOldBus;

// Uses only calls that are allowed inside a signal handler. The earlier actions are put back
// before the signal is raised again; as the signal is blocked while its handler runs, the raised
// one is delivered under the old action after the return, and the process ends as it would have
// without the reporter.
void OnCrash(int sig) {
  const char head[] = "\n*** fault during sweep call: ";
  (void)!write(2, head, sizeof head - 1);
  (void)!write(2, gCurrentCall, strnlen(gCurrentCall, sizeof gCurrentCall));
  (void)!write(2, "\n", 1);
  sigaction(SIGSEGV, &gOldSegv, nullptr);
  sigaction(SIGBUS, &gOldBus, nullptr);
  raise(sig);
}

// The receiver takes place 0 in both vectors, so argument i stands at place i + 1. args must have
// one value for each entry of m.params.
uint64_t CallFfi(const Method& m, void* receiver, const std::vector<Value>& args) {
  std::vector<ffi_type*> types;
  std::vector<void*> values;
  types.push_back(FfiType(m.receiver));
  values.push_back(&receiver);
  // libffi reads each argument at its own width from these slots.
  std::vector<uint64_t> slots(args.size());
  // Narrow values are copied to the start of their slot, where libffi looks for them whatever the
  // byte order. Only the low bits survive: 2^32 + 1 reaches a 32-bit parameter as 1, and -1
  // reaches a uint8 as 255.
  for (size_t i = 0; i < args.size(); ++i) {
    types.push_back(FfiType(m.params[i]));
    switch (m.params[i]) {
      case Type::Double:
        std::memcpy(&slots[i], &args[i].d, 8);
        break;
      case Type::Bool: {
        uint8_t b = args[i].b ? 1 : 0;
        std::memcpy(&slots[i], &b, 1);
        break;
      }
      case Type::I32:
      case Type::U32: {
        uint32_t v = static_cast<uint32_t>(args[i].u);
        std::memcpy(&slots[i], &v, 4);
        break;
      }
      case Type::I16:
      case Type::U16: {
        uint16_t v = static_cast<uint16_t>(args[i].u);
        std::memcpy(&slots[i], &v, 2);
        break;
      }
      case Type::I8:
      case Type::U8: {
        uint8_t v = static_cast<uint8_t>(args[i].u);
        std::memcpy(&slots[i], &v, 1);
        break;
      }
      default:
        slots[i] = args[i].u;
        break;
    }
    // The address stays valid because slots was given its full size up front and never grows.
    values.push_back(&slots[i]);
  }
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(types.size()), FfiType(m.ret),
                   types.data()) != FFI_OK) {
    host::report_failure("ffi_prep_cif failed for " + m.text);
    return 0;
  }
  // Zeroed first, so a function without a result yields 0, which the callers treat as nothing to
  // release. The buffer must hold at least a full register, even for a one byte result.
  uint64_t result[2] = {0, 0};
  ffi_call(&cif, reinterpret_cast<void (*)()>(m.fn), result, values.data());
  // libffi may widen a narrow result to a full register, with its sign. The masks keep only the
  // declared width, so an int8 of -1 comes back as 255 and not as 64 set bits.
  switch (m.ret) {
    case Type::Bool:
    case Type::U8:
    case Type::I8:
      return result[0] & 0xFF;
    case Type::I16:
    case Type::U16:
      return result[0] & 0xFFFF;
    case Type::I32:
    case Type::U32:
      return result[0] & 0xFFFFFFFFu;
    default:
      return result[0];
  }
}

}  // namespace

// Accepts both ways a method can be registered: on MemoryBlock directly, or in the extension
// module with the receiver as an explicit first parameter. Entries that do not parse or have no
// function are skipped silently, so callers check that the list is not empty.
std::vector<Method> ExtensionMethods(host::Instance& h) {
  std::vector<Method> out;
  for (const auto& r : h.registrations()) {
    if (r.kind != "method") continue;
    const bool module_form = r.owner == "MemoryBlockMemoryExtensionJQX";
    if (!module_form && r.owner != "MemoryBlock") continue;
    auto d = host::ParseDeclaration(r.text);
    if (!d || r.function == nullptr) continue;
    out.push_back(FromRegistration(r, *d, module_form));
  }
  return out;
}

// These methods take their own object as receiver, so the Block default is replaced by Object and
// no parameter is dropped.
std::vector<Method> ClassMethods(host::Instance& h, const char* class_name) {
  std::vector<Method> out;
  for (const auto& r : h.registrations()) {
    if (r.kind != "method" || r.owner != class_name) continue;
    auto d = host::ParseDeclaration(r.text);
    if (!d || r.function == nullptr) continue;
    Method m = FromRegistration(r, *d, false);
    m.receiver = Type::Object;
    out.push_back(m);
  }
  return out;
}

// The two host hooks must enclose exactly one call. The result goes to the second hook as a handle
// only if its declared type is one; a number passed there would be taken for an address.
uint64_t Invoke(host::Instance& h, const Method& m, void* receiver,
                const std::vector<Value>& args) {
  host::detail::before_call(h);
  const uint64_t r = CallFfi(m, receiver, args);
  host::detail::after_call(h, IsHandle(m.ret) ? reinterpret_cast<void*>(r) : nullptr,
                           IsHandle(m.ret));
  return r;
}

uint64_t InvokeRaw(const Method& m, void* receiver, const std::vector<Value>& args) {
  return CallFfi(m, receiver, args);
}

// The order of the entries matters: the baseline in ArgumentLists picks blocks[4], strings[2],
// arrays[1], pointers[1] and handles[0] by position. Append new values at the end, or adjust those
// indexes too.
Pool MakePool(host::Instance& h, REALmemoryBlock receiver, int64_t n) {
  Pool p;
  p.n = n;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // For n = 16 the values around the end are 15, 16 and 17 as bytes and 127, 128 and 129 as bits.
  // kMax - n is the largest offset to which n can be added without overflow.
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
  // The receiver is in the list so that a method also meets itself as its own argument. Entry 4
  // has the receiver's size, entry 5 is three bytes longer with its guard in front.
  p.blocks = {nullptr,
              receiver,
              h.guarded_block(1, 0x5A),
              h.guarded_block(13, 0xC3),
              h.guarded_block(static_cast<size_t>(n), 0x0F),
              h.guarded_block(static_cast<size_t>(n) + 3, 0xF0, host::Guard::Before),
              h.dataless_block(16)};
  // The last string needs its explicit length of 4: it begins with a zero byte, at which a plain C
  // string would end.
  p.strings = {nullptr, h.string(""), h.string("abcd"), h.string("h\xC3\xA9llo w\xC3\xB6rld"),
               h.string(std::string("\x00\x41\x00\x42", 4), kREALTextEncodingUTF16BE)};
  const uint8_t few[] = {0, 1, 0x80, 255};
  p.arrays = {nullptr, h.uint8_array(few), h.uint8_array(std::span<const uint8_t>{})};
  REALmemoryBlock raw = h.guarded_block(static_cast<size_t>(n), 0x33);
  p.pointers = {nullptr, h.data(raw)};
  // A handle is the address of a pointer; the slot lives in raw memory of its own.
  REALmemoryBlock slot = h.guarded_block(sizeof(void*));
  void* target = h.data(raw);
  std::memcpy(h.data(slot), &target, sizeof target);
  p.handles = {reinterpret_cast<int64_t>(h.data(slot))};
  return p;
}

namespace {

// k is reduced modulo the size of the list, so it may be a running index or a raw random number.
// Integer parameters with "Handle" in their name get a real address from the pool instead of a
// boundary value.
Value Pick(const Method& m, size_t i, const Pool& p, size_t k) {
  Value v{};
  const std::string& name = m.names[i];
  const bool handle = name.find("Handle") != std::string::npos;
  switch (m.params[i]) {
    case Type::Double:
      v.d = p.doubles[k % p.doubles.size()];
      break;
    case Type::Bool:
      v.b = (k % 2) != 0;
      break;
    case Type::Ptr:
      v.p = p.pointers[k % p.pointers.size()];
      break;
    case Type::Block:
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

// Has to agree with the list Pick draws from. Too small a count would leave values untried, too
// large a one would repeat them through the modulo.
size_t PoolSize(const Method& m, size_t i, const Pool& p) {
  if (m.names[i].find("Handle") != std::string::npos) return p.handles.size();
  switch (m.params[i]) {
    case Type::Double:
      return p.doubles.size();
    case Type::Bool:
      return 2;
    case Type::Ptr:
      return p.pointers.size();
    case Type::Block:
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
  return t == Type::I64 || t == Type::U64 || t == Type::I32 || t == Type::U32 || t == Type::I16 ||
         t == Type::U16 || t == Type::U8 || t == Type::I8;
}

}  // namespace

// For two int64 parameters and 16 random lists this gives 1 baseline, 2 * 28 single changes, 10
// pairs and 16 random lists, 83 in all. A method without parameters gets only empty lists, one
// plus random_lists of them.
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
      case Type::Bool:
        v.b = true;
        break;
      case Type::Ptr:
        v.p = p.pointers[1];
        break;
      case Type::Block:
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
  // One parameter changes while the others keep their baseline, so an early refusal of one extreme
  // value does not hide how another is handled.
  for (size_t i = 0; i < m.params.size(); ++i) {
    const size_t count = PoolSize(m, i, p);
    for (size_t k = 0; k < count; ++k) {
      auto a = base;
      a[i] = Pick(m, i, p, k);
      out.push_back(a);
    }
  }
  // Neighbouring integers whose sum wraps, or lands exactly on the end.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  // With n = 16, {n, kMax - n + 1} sums to 2^63 and wraps to kMin, {n - 1, 2} ends at 17, one past
  // the end, and {n, 0} lands on the end itself. The third pair is computed without overflow as
  // long as n is at least 1.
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
  // Written as i + 1 < size, because size - 1 would wrap to a huge number for a method without
  // parameters.
  for (size_t i = 0; i + 1 < m.params.size(); ++i) {
    if (!IsInteger(m.params[i]) || !IsInteger(m.params[i + 1])) continue;
    if (m.names[i].find("Handle") != std::string::npos) continue;
    if (m.names[i + 1].find("Handle") != std::string::npos) continue;
    for (const auto& pr : pairs) {
      auto a = base;
      a[i].i = pr[0];
      a[i + 1].i = pr[1];
      out.push_back(a);
    }
  }
  // Each parameter consumes one number from the shared generator, so adding a method or a
  // parameter changes the random lists of everything after it.
  for (int r = 0; r < random_lists; ++r) {
    auto a = base;
    for (size_t i = 0; i < m.params.size(); ++i) a[i] = Pick(m, i, p, static_cast<size_t>(rng()));
    out.push_back(a);
  }
  return out;
}

// Integers are printed as the signed 64-bit value chosen, before CallFfi narrows them: a uint8
// parameter shown as -1 was called with 255. Handles and pointers appear as addresses, which can
// differ between runs.
std::string Describe(const Method& m, int64_t n, const std::vector<Value>& args) {
  std::string s = m.text + " on " + std::to_string(n) + " bytes with (";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) s += ", ";
    switch (m.params[i]) {
      case Type::Double:
        s += std::to_string(args[i].d);
        break;
      case Type::Bool:
        s += args[i].b ? "true" : "false";
        break;
      case Type::Ptr:
      case Type::Block:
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

// Copies at most 1023 bytes, so the last byte of the zero-initialised buffer stays the terminator.
// strncpy fills the rest with zeros, which removes the tail of a longer earlier description.
void SetCurrentCall(const std::string& description) {
  std::strncpy(gCurrentCall, description.c_str(), sizeof gCurrentCall - 1);
}

// Installed once per process, though each test asks for it. A second installation would save
// OnCrash itself as the old action, and the signal raised again would come back to it without end.
void InstallCrashReporter() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction sa {};
    sa.sa_handler = OnCrash;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGSEGV, &sa, &gOldSegv);
    sigaction(SIGBUS, &sa, &gOldBus);
  });
}

// Compares exact class names, so a subclass of one of these counts as non-standard.
bool IsStandardException(const std::string& cls) {
  return cls == "NilObjectException" || cls == "OutOfBoundsException" ||
         cls == "OutOfMemoryException" || cls == "UnsupportedOperationException" ||
         cls == "RuntimeException";
}

}  // namespace sweep
