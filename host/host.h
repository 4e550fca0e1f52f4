// The emulated host runtime: loads a fresh copy of the plugin, offers every
// service by entry name, keeps what the plugin registers, and makes every call
// observable (pending exceptions, reference balance, log lines, faults).
//
// How it behaves where a real host leaves room:
// - Every host object (block, string, array, exception, instance of a
//   registered class) starts with the same 128-byte header, reference count
//   (int64) at offset 24. Arrays keep their element storage pointer at 56,
//   the number of dimensions at 64 (int32 below 2021.0, int64 from 2021.0)
//   and the upper bound (int32) at 76 (below 2021.0) or 84 (from 2021.0);
//   Options::foreign_array_layout moves all three elsewhere.
// - REALBuildString leaves the encoding unknown (0xFFFF) until
//   REALSetStringEncoding. Converting from an unknown encoding succeeds only
//   for pure ASCII text. Characters the target cannot hold become '?',
//   undecodable input units U+FFFD (or '?'). Conversions go through iconv.
// - String data records end with four zero bytes, or with four 0x5A bytes
//   when set_string_data_unterminated(true) (readable, but not zero).
// - "Constructor(bytes as Integer)" allocates zero-filled storage; when the
//   allocation fails (injected, negative, above Options::max_block_bytes or
//   refused by the allocator) the block stays at size 0 with a nil address.
//   With constructor_raises on, the failure also raises OutOfMemoryException:
//   inside PluginCallFunctionWithExceptionHandler the handler returns that
//   exception (one reference for the caller, counted as the plugin's);
//   outside it the exception becomes pending, as any raise would.
// - Fault injection counts the creations made for the plugin through a
//   service: PluginNewInstance (any class), the storage of
//   "Constructor(bytes as Integer)", PtrToMemoryBlock, REALBuildString,
//   REALBuildStringWithEncoding, REALConvertString, PluginGetStringData and
//   RuntimeArrayCreateSingleDimBoundedArray. What the test makes itself
//   (block(), string(), ...) is not counted.
// - withdraw() hides an entry from the resolver from then on; the plugin
//   keeps an address it has already resolved, so withdraw before first use
//   (Options::withdrawn does it before REALPluginMain).
// - The plugin's references: one per object or string a service made for it,
//   one per lock, one per string data record handed out; minus unlocks,
//   disposals and the one handed to the test as a call's result. The host's
//   own references (a pending exception, an exception's message) and the
//   test's are not counted. An unlock of a reference the plugin does not hold
//   is reported and refused (the test's handle stays valid).
// - Pending exceptions are kept per thread; a checked call takes the one its
//   own thread left. Objects, reference counts and registries sit behind one
//   mutex per instance; memoryBlockGetPtr/GetSize read without locking.
//   Outside checked calls a lock or unlock only counts, with atomic
//   read-modify-writes; with Options::one_thread (a runtime whose threads
//   are cooperative) with plain loads and stores.
// - Options::lean_services gives the services a real runtime's cost: outside
//   checked calls a lock or an unlock is one atomic update of the object's own
//   count, and the block's pointer and size are field reads, with no check of
//   the handle and no instance-wide count. Checked calls still record
//   everything. References the plugin keeps across calls are then not
//   counted, so plugin_references() means nothing outside checked calls: for
//   benchmarks and the glue's instruction counts.
// - Log capture: during load and each checked call the C stream stderr is
//   swapped for a stream of the host's own; lines starting "JQX Debug: " go
//   to the instance's log, every other line on to the real stderr at once.
//   File descriptor 2 is left alone, so sanitizer reports and crash output
//   are never held back. Only one thread captures at a time: a checked call
//   made while another thread captures leaves its lines on stderr, and a
//   line another thread writes meanwhile may land in this call's log.
// - Checked calls on one instance are for one thread at a time; services may
//   be called from any thread.
// - Registrations: every declaration is parsed (host/declaration.h); one that
//   does not parse, a type the host does not know, a default that does not fit
//   its type, or two methods of one owner with the same parameter types end up
//   in registration_errors(), which the test fixture fails on.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "sdk/boundary.h"
#include "sdk/plugin_sdk.h"

namespace host {

struct Options {
  double version = 2019.1;                     // 0: the resolver offers no "REALGetRBVersion"
  bool with_resolver = true;                   // false: REALPluginMain(nullptr)
  std::vector<std::string> withdrawn{};        // entry names the resolver does not offer
  bool foreign_array_layout = false;           // arrays laid out where the probe does not look
  std::vector<std::string> unmakeable{};       // class names PluginNewInstance refuses
  std::string plugin_path{};                   // default: $JQX_PLUGIN, else this build's plugin
  bool capture_log = true;                     // keep the plugin's log lines (see above)
  bool string_data_unterminated = false;       // string data followed by 0x5A bytes, not zeros
  bool constructor_raises = false;             // a failed block constructor raises (see above)
  int64_t max_block_bytes = int64_t{1} << 32;  // larger block storage is refused
  bool one_thread = false;                     // plugin called from one thread only (see above)
  bool lean_services = false;                  // services at a real runtime's cost (see above)
};

// Where the host reports what a test should fail on (lookup misses, unbalanced
// calls, misuse of a service). The default prints to standard error.
void set_failure_reporter(std::function<void(const std::string&)> reporter);
void report_failure(const std::string& message);

struct Exception {
  std::string cls;      // class name, e.g. "NilObjectException"
  std::string message;  // "Message" property (empty when nil)
  bool message_nil = true;
  int64_t number = -1;  // "ErrorNumber" property (-1 when never set)
};

// One registration as the host keeps it.
struct Registration {
  std::string kind;   // class, class-extension, module, method, property, global
  std::string owner;  // class or module name; "-" for a global
  uint32_t flags = 0;
  // The declaration; for a class, class extension or module
  // "NAME data=.. methods=.. properties=.."; for a property "NAME as TYPE (getter[,setter])".
  std::string text;
  REALproc function = nullptr;
  REALproc setter = nullptr;
  uint32_t data_size = 0;        // classes
  const void* record = nullptr;  // the definition record the plugin handed over
};

enum class Guard { After, Before };  // inaccessible page right after / right before the bytes

class Instance;

namespace detail {
// Called around every typed call: sets the current host, checks the balance
// afterwards and adopts a returned handle as the test's.
void before_call(Instance& h);
void after_call(Instance& h, void* returned_handle, bool returns_handle);
template <class T>
constexpr bool is_handle_v = std::is_same_v<T, REALmemoryBlock> || std::is_same_v<T, REALstring> ||
                             std::is_same_v<T, REALobject> || std::is_same_v<T, REALarray>;
}  // namespace detail

// A registered function looked up by declaration, callable like the function
// itself. Each call is checked: balance of references, pending exception kept.
template <class Sig>
class Fn;
template <class R, class... A>
class Fn<R(A...)> {
 public:
  using Raw = R (*)(A...);
  Fn() = default;
  Fn(Instance* h, Raw raw) : h_(h), raw_(raw) {}
  R operator()(A... args) const {
    if (raw_ == nullptr) {
      report_failure("call of a registered function that was not found");
      if constexpr (std::is_void_v<R>) {
        return;
      } else {
        return R{};
      }
    }
    detail::before_call(*h_);
    if constexpr (std::is_void_v<R>) {
      raw_(args...);
      detail::after_call(*h_, nullptr, false);
    } else {
      R r = raw_(args...);
      if constexpr (detail::is_handle_v<R>) {
        detail::after_call(*h_, reinterpret_cast<void*>(r), true);
      } else {
        detail::after_call(*h_, nullptr, false);
      }
      return r;
    }
  }
  Raw raw() const { return raw_; }
  explicit operator bool() const { return raw_ != nullptr; }

 private:
  Instance* h_ = nullptr;
  Raw raw_ = nullptr;
};

class Instance {
 public:
  // A fresh copy of the plugin file, REALPluginMain called with this host's resolver.
  static std::unique_ptr<Instance> load(Options options = {});
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // --- what REALPluginMain did
  int32_t control_version() const;  // as passed to RegisterPluginVersion (0 if never)
  std::string form() const;         // "class-extension" or "module"
  const std::vector<Registration>& registrations() const;
  const std::vector<std::string>& registration_errors() const;  // declarations that did not parse
  double version() const;

  // Registered function by owner and exact declaration, in either form: owner
  // "MemoryBlock" finds the class extension's method or the extension module's
  // rewritten one; owner "" finds a global or the globals module's method;
  // owner "MemoryBlockJQX" a class method. Sig is checked against the
  // declaration's Xojo types; a mismatch or no such method fails the test.
  template <class Sig>
  Fn<Sig> method(std::string_view owner, std::string_view declaration) {
    return Fn<Sig>(this, reinterpret_cast<typename Fn<Sig>::Raw>(
                             lookup(owner, declaration, signature_of<Sig>(), false)));
  }
  // The setter of a method with an assigning form (OSTypeJQX).
  template <class Sig>
  Fn<Sig> setter(std::string_view owner, std::string_view declaration) {
    return Fn<Sig>(this, reinterpret_cast<typename Fn<Sig>::Raw>(
                             lookup(owner, declaration, signature_of<Sig>(), true)));
  }
  // Property setter of a class or module ("Debugging" in either module,
  // "Size" of "MemoryBlockJQX").
  REALproc property_setter(std::string_view owner, std::string_view name);
  // Checked property accessors, typed like method(): a class property's getter
  // is R(REALobject, intptr_t), its setter void(REALobject, intptr_t, T); a
  // module's shared property getter R(), setter void(T) (Boolean: int8_t).
  template <class Sig>
  Fn<Sig> property(std::string_view owner, std::string_view name) {
    return Fn<Sig>(this, reinterpret_cast<typename Fn<Sig>::Raw>(
                             property_lookup(owner, name, signature_of<Sig>(), false)));
  }
  template <class Sig>
  Fn<Sig> property_assign(std::string_view owner, std::string_view name) {
    return Fn<Sig>(this, reinterpret_cast<typename Fn<Sig>::Raw>(
                             property_lookup(owner, name, signature_of<Sig>(), true)));
  }
  // The same lookups for a signature known only at run time (the receiver,
  // where there is one, first), as a registration's typed row records it.
  REALproc function(std::string_view owner, std::string_view declaration, const Signature& sig,
                    bool setter = false);
  REALproc property_function(std::string_view owner, std::string_view name, const Signature& sig,
                             bool setter = false);
  // Sets Debugging through the registered setter (needs the module form).
  void set_debugging(bool on);

  // --- memory blocks (held by the test; released when the instance goes)
  REALmemoryBlock block(std::initializer_list<uint8_t> bytes);
  REALmemoryBlock block(std::span<const uint8_t> bytes);
  REALmemoryBlock block(size_t n, uint8_t fill = 0);
  // Storage flush against an inaccessible page (after or before the bytes).
  REALmemoryBlock guarded_block(std::span<const uint8_t> bytes, Guard g = Guard::After);
  REALmemoryBlock guarded_block(std::initializer_list<uint8_t> bytes, Guard g = Guard::After);
  REALmemoryBlock guarded_block(size_t n, uint8_t fill = 0, Guard g = Guard::After);
  // Guard::Before with the bytes `lead` bytes after the inaccessible page, so
  // their start has any alignment; the lead bytes (and those after the block,
  // up to the page end) are accessible memory the test may fill and check.
  REALmemoryBlock guarded_block(std::span<const uint8_t> bytes, Guard g, size_t lead);
  // Over foreign memory: size reported 0.
  REALmemoryBlock foreign_block(void* address);
  // A block whose address the host reports as nil, with a reported size.
  REALmemoryBlock dataless_block(int64_t reported_size = 0);
  std::vector<uint8_t> bytes(REALmemoryBlock b);
  uint8_t* data(REALmemoryBlock b);
  int64_t size(REALmemoryBlock b);

  // --- strings
  REALstring string(std::string_view bytes, uint32_t encoding = kREALTextEncodingUTF8);
  std::string string_bytes(REALstring s);
  uint32_t encoding(REALstring s);

  // --- arrays
  REALarray uint8_array(std::span<const uint8_t> values);
  REALarray integer_array(std::span<const int64_t> values);

  // --- objects of registered classes
  REALobject new_object(const char* class_name);  // held by the test
  void* instance_data(REALobject obj);
  void release(REALobject obj);  // the test's reference
  void release(REALmemoryBlock b);
  void release(REALstring s);
  void release(REALarray a);
  // Takes over one reference the plugin handed out through a raw() call, as a
  // checked call does with its result (release() does it by itself).
  void adopt(const void* handle);
  // Gives up every reference the test holds (registered destructors run).
  void release_all();
  int64_t refcount(const void* handle) const;  // 0 when freed or unknown
  bool alive(const void* handle) const;

  // --- exceptions: the one the last checked call left pending (taken once)
  std::optional<Exception> take_exception();
  bool exception_pending() const;

  // --- references
  // True when every reference the plugin took during the last call was given
  // back, except the one it handed out as the result.
  bool balanced() const;
  // References the plugin holds right now (created for it or locked by it,
  // less those it gave back or handed out).
  int64_t plugin_references() const;
  // The next checked call may keep n references (e.g. a view an object holds).
  void expect_retained(int64_t n);

  // --- log capture: the plugin's lines as the system log got them
  std::vector<std::string> take_log();
  const std::vector<std::string>& load_log() const;  // lines written during REALPluginMain

  // --- fault injection
  void withdraw(std::string_view entry);  // the resolver stops offering it
  void restore(std::string_view entry);
  // The n-th creation (1-based, counted from now) of an object, block or
  // string fails; from_then_on: that one and all later ones.
  void fail_creation(int n, bool from_then_on = false);
  // The n-th creation (counted from now), when it is the storage of a block
  // ("Constructor(bytes as Integer)"), leaves that block reporting the size
  // asked for with a nil address; other creations go ahead.
  void leave_without_memory(int n);
  void clear_faults();
  int64_t failed_creations() const;  // how many injections hit
  int64_t creations() const;         // counted since load or the last fail_creation/clear_faults
  void set_string_data_unterminated(bool on);
  void set_constructor_raises(bool on);
  // Plugin allocations (malloc/calloc/realloc in the module form) are not the host's.

  // --- the raw resolver this instance hands out
  REALResolver resolver() const;

 private:
  Instance();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  friend void detail::before_call(Instance&);
  friend void detail::after_call(Instance&, void*, bool);

  // Type descriptors for the signature check.
  struct TypeList {
    BoundaryType ret;
    std::vector<BoundaryType> params;
  };
  static TypeList type_list(const Signature& sig);
  template <class Sig>
  struct SigOf;
  template <class R, class... A>
  struct SigOf<R(A...)> {
    static TypeList get() { return {BoundaryTypeOf<R>(), {BoundaryTypeOf<A>()...}}; }
  };
  template <class Sig>
  static TypeList signature_of() {
    return SigOf<Sig>::get();
  }
  void* lookup(std::string_view owner, std::string_view decl, const TypeList& sig, bool setter);
  void* property_lookup(std::string_view owner, std::string_view name, const TypeList& sig,
                        bool setter);
};

}  // namespace host
