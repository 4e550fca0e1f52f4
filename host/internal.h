// The host's inside: object headers, bodies, the instance state the services
// share. Not for tests; host.h is the API.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "host/declaration.h"
#include "host/host.h"

namespace host::internal {

struct Impl;
struct Body;

enum class Kind : uint32_t { kObject = 1, kBlock, kString, kArray, kException };

constexpr uint64_t kLiveMagic = 0x4a51584f424a4543ull;  // "JQXOBJEC"
constexpr uint64_t kDeadMagic = 0x4a51584445414421ull;  // "JQXDEAD!"

// What every handle points at. The array probe reads fields of it directly,
// so the layout is fixed: reference count at 24, array fields from 56 on.
struct Header {
  uint64_t magic;                    // 0
  Impl* owner;                       // 8
  Kind kind;                         // 16
  uint32_t array_type;               // 20
  std::atomic<int64_t> refcount;     // 24
  Body* body;                        // 32
  std::atomic<int64_t> plugin_refs;  // 40: references the plugin holds on it
  uint64_t serial;                   // 48
  unsigned char area[72];            // 56..127: array storage, dimensions, upper bound
};
static_assert(sizeof(Header) == 128);
static_assert(sizeof(std::atomic<int64_t>) == 8 && std::atomic<int64_t>::is_always_lock_free);
static_assert(offsetof(Header, refcount) == 24);
static_assert(offsetof(Header, area) == 56);

struct ClassInfo {
  std::string name;
  bool builtin = true;
  bool exception = false;
  bool block = false;
  const REALclassDefinition* def = nullptr;  // registered classes
  uint32_t data_size = 0;
};

struct Body {
  Header* hdr = nullptr;
  const ClassInfo* cls = nullptr;
  bool destroyed = false;  // registered destructor has run
  bool freeing = false;
  // block
  uint8_t* data = nullptr;
  int64_t size = 0;
  bool owns_data = false;  // malloc'd
  void* map = nullptr;     // guarded storage
  size_t map_len = 0;
  // string
  std::string bytes;  // keeps a trailing zero
  uint32_t encoding = kREALTextEncodingUnknown;
  // instance of a registered class
  void* instance_data = nullptr;
  // exception
  Header* message = nullptr;  // a string; the host's own reference
  int64_t number = -1;
  // array
  void* elements = nullptr;
  size_t element_size = 0;
  int64_t ubound = -1;
};

// Registration as parsed.
struct Row {
  Registration reg;
  std::optional<Declaration> decl;   // methods and globals
  std::string prop_name, prop_type;  // properties
  std::string owner_kind;            // class, class-extension, module, global
  bool shared = false;               // a module's or a class's shared member
};

struct StringDataRecord {
  void* buffer;
};

// A recursive lock that costs one atomic exchange when nobody else holds it.
// The plugin takes and gives back references on every call (views, passed
// destinations); a real host does that with an increment, so the emulation's
// bookkeeping lock must not dominate the timings of small calls.
class HostLock {
 public:
  void lock() {
    const std::thread::id me = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == me) {
      ++depth_;
      return;
    }
    while (busy_.exchange(true, std::memory_order_acquire)) {
      while (busy_.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
    owner_.store(me, std::memory_order_relaxed);
    depth_ = 1;
  }
  void unlock() {
    if (--depth_ > 0) return;
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    busy_.store(false, std::memory_order_release);
  }

 private:
  std::atomic<bool> busy_{false};
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;
};

struct Impl {
  Instance* self = nullptr;
  Options options;
  void* dl = nullptr;
  HostLock mu;

  int32_t control_version = 0;
  std::vector<Row> rows;
  std::vector<Registration> regs;  // rows' registrations, as handed to tests
  std::vector<std::string> registration_errors;
  std::map<std::string, ClassInfo> classes;  // by lower-case name
  std::set<std::string> withdrawn;
  std::set<std::string> unmakeable;  // lower-case
  bool string_data_unterminated = false;
  bool constructor_raises = false;

  // objects
  std::unordered_set<Header*> live;
  std::deque<Header*> quarantine;  // freed headers, kept a while to catch late use
  uint64_t next_serial = 1;
  std::vector<Header*> test_held;  // one entry per test reference
  bool tearing_down = false;

  // references
  std::atomic<int64_t> plugin_refs{0};
  std::unordered_set<void*> string_data;  // records' buffers handed out
  struct Event {
    Header* h;
    int64_t delta;
    const char* what;
  };
  std::vector<Event> events;           // during the current checked call
  std::atomic<bool> recording{false};  // while set, locks and unlocks go through mu
  std::vector<int64_t> call_stack;     // plugin_refs at each open checked call
  int64_t expect_retained = 0;
  bool last_balanced = true;
  bool capturing = false;
  std::vector<std::string> captured;  // during the current checked call
  bool call_fault = false;            // a refused service call during the current checked call

  // exceptions
  std::optional<Exception> exception;

  // log
  std::vector<std::string> log, load_log;

  // faults
  int64_t creation_count = 0;
  int fail_at = 0;
  bool fail_from_then_on = false;
  bool fail_without_memory = false;  // a block's storage fails; other creations go ahead
  int64_t failed = 0;

  // --- helpers (lock held by the caller unless said otherwise)
  Header* NewHeader(Kind kind, const ClassInfo* cls);
  void Retain(Header* h, int who);  // who: kPlugin, kTest, kHost
  void Release(Header* h, int who);
  void Free(Header* h);
  // Counts a creation; false when an injected fault refuses it. `storage`:
  // the storage of a block, which a memoryless fault leaves without memory
  // (*memoryless set) instead of refusing.
  bool CreationAllowed(bool storage = false, bool* memoryless = nullptr);
  void Record(Header* h, int64_t delta, const char* what);
  const ClassInfo* FindClass(std::string_view name);
  Header* MakeObject(const ClassInfo* cls);  // zero-filled instance, ref 1 for the maker
  Header* MakeString(const char* bytes, size_t n, uint32_t encoding);
  Header* MakeArray(int32_t type, int64_t ubound);
  bool AllocateBlock(Body* b, int64_t n);
  void LayOutArray(Header* h);
  std::string Describe(const Header* h) const;
  void ParseRows(size_t from);
};

constexpr int kPlugin = 0, kTest = 1, kHost = 2;

// The instance whose services the plugin reaches.
extern std::atomic<Impl*> gCurrent;
// The header behind a handle, when it is a live object of some instance.
Header* Live(const void* handle, const char* service);

void* Resolve(const char* entry);

// Text conversion between host encoding numbers; false for an unknown number
// (encoding_rule.cpp).
bool Convert(const std::string& in, uint32_t from, uint32_t to, std::string* out);
// What each platform's encoding file gives it: the numbers it converts,
// whether two of them are one conversion, and the conversion of two known,
// different ones.
bool KnownEncoding(uint32_t encoding);
bool SameConversion(uint32_t from, uint32_t to);
bool Transcode(const std::string& in, uint32_t from, uint32_t to, std::string* out);

// Log capture around load and checked calls (process-wide): the plugin's
// lines go to *lines, the others straight on to standard error.
bool CaptureBegin(std::vector<std::string>* lines);
void CaptureEnd();

// The pending exception of this thread.
struct Pending {
  Impl* owner = nullptr;
  Header* obj = nullptr;
};
Pending& ThreadPending();
void DropPending(Pending& p);

}  // namespace host::internal
