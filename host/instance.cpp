// One emulated host: the loaded plugin copy, its objects and registrations,
// and the bookkeeping around every checked call.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <sstream>

#include "host/fold.h"
#include "host/internal.h"
#include "host/platform.h"

#ifndef JQX_PLUGIN_PATH
// The last choice in load(), after options.plugin_path and the JQX_PLUGIN environment variable.
#define JQX_PLUGIN_PATH ""
#endif

// Weak, so the program also links without LeakSanitizer. Both addresses are then null, which is
// why load() tests them before calling.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace host {

namespace {

std::mutex gReporterMutex;
// A function-local static is built on first use, so a failure reported during another file's
// static initialisation still finds a constructed object. Callers hold gReporterMutex while they
// touch it.
std::function<void(const std::string&)>& Reporter() {
  static std::function<void(const std::string&)> r;
  return r;
}

}  // namespace

void set_failure_reporter(std::function<void(const std::string&)> reporter) {
  std::lock_guard<std::mutex> lock(gReporterMutex);
  Reporter() = std::move(reporter);
}

// The reporter is copied under the mutex and called after it is released. A reporter that itself
// calls report_failure or set_failure_reporter would otherwise deadlock on the non-recursive
// mutex.
void report_failure(const std::string& message) {
  std::function<void(const std::string&)> r;
  {
    std::lock_guard<std::mutex> lock(gReporterMutex);
    r = Reporter();
  }
  if (r) {
    r(message);
  } else {
    std::fprintf(stderr, "host: %s\n", message.c_str());
  }
}

namespace internal {

// A plain pointer without ownership. It is set before plugin code runs, because plugin functions
// get no instance argument, and ~Instance clears it if it still points at the dying instance.
std::atomic<Impl*> gCurrent{nullptr};

namespace {
std::mutex gInstancesMutex;
std::set<Impl*>& Instances() {
  static std::set<Impl*> s;
  return s;
}
// Compares the pointer with the registered set and never follows it, so it may be asked about an
// instance that has already been destroyed.
bool InstanceAlive(Impl* I) {
  std::lock_guard<std::mutex> lock(gInstancesMutex);
  return Instances().count(I) != 0;
}
// How many freed headers are kept so that a stale handle can still be recognised by its dead mark.
// Past this number the oldest header is really freed.
constexpr size_t kQuarantine = 4096;
}  // namespace

// One slot per thread. It names its owner because the same thread may work with several instances,
// and the slot can outlive the one that filled it.
Pending& ThreadPending() {
  thread_local Pending p;
  return p;
}

void DropPending(Pending& p) {
  // The owner may be gone by now, since this slot lives as long as the thread. In that case the
  // object went with it and the slot is just emptied.
  if (p.obj != nullptr && p.owner != nullptr && InstanceAlive(p.owner)) {
    // Callers such as before_call and TakePending already hold this lock, so HostLock has to let
    // the same thread in again.
    std::lock_guard<HostLock> lock(p.owner->mu);
    p.owner->Release(p.obj, kHost);
  }
  p = Pending{};
}

// Turns a handle into a header, or null. A null handle is accepted without a report, so callers
// must check the result themselves. The magic field is read through the handle, so a non-null
// handle must point at readable memory.
Header* Live(const void* handle, const char* service) {
  if (handle == nullptr) return nullptr;
  auto* h = static_cast<Header*>(const_cast<void*>(handle));
  if (h->magic == kLiveMagic) return h;
  if (h->magic == kDeadMagic) {
    report_failure(std::string(service) + " given an object that was already freed");
  } else {
    report_failure(std::string(service) + " given something that is not a host object");
  }
  return nullptr;
}

// The new object starts with one reference that belongs to no one yet: neither plugin_refs nor
// test_held is touched. The caller books it, as block() does by pushing the header onto test_held.
Header* Impl::NewHeader(Kind kind, const ClassInfo* cls) {
  // Header and body are separate allocations so that Free can delete the body and keep the header,
  // with its serial and dead mark, in quarantine.
  void* storage = std::calloc(1, sizeof(Header));
  if (storage == nullptr) return nullptr;
  auto* h = new (storage) Header();
  h->magic = kLiveMagic;
  h->owner = this;
  h->kind = kind;
  h->refcount = 1;
  h->serial = next_serial++;
  h->body = new Body;
  h->body->hdr = h;
  h->body->cls = cls;
  live.insert(h);
  return h;
}

// Lookup ignores case through Fold. Bodies keep the returned pointer for their whole life, so a
// class entry must stay in place while objects of that class exist.
const ClassInfo* Impl::FindClass(std::string_view name) {
  auto it = classes.find(host::Fold(name));
  return it != classes.end() ? &it->second : nullptr;
}

// Accepts the null that FindClass gives for an unknown class and passes it on. A class marked as a
// block wins over one marked as an exception.
Header* Impl::MakeObject(const ClassInfo* cls) {
  if (cls == nullptr) return nullptr;
  const Kind kind = cls->block ? Kind::kBlock : cls->exception ? Kind::kException : Kind::kObject;
  Header* h = NewHeader(kind, cls);
  if (h == nullptr) return nullptr;
  if (!cls->builtin) {
    // Rounds up to a multiple of 16, with at least one byte asked for. A data_size of 20 gives (20
    // + 15) & ~15 = 32, and 0 gives 16, so a class without data still gets a distinct address.
    const size_t n = (std::max<size_t>(cls->data_size, 1) + 15) & ~size_t{15};
    h->body->instance_data = Allocate16(n);
    if (h->body->instance_data != nullptr) std::memset(h->body->instance_data, 0, n);
  }
  return h;
}

Header* Impl::MakeString(const char* bytes, size_t n, uint32_t encoding) {
  Header* h = NewHeader(Kind::kString, nullptr);
  if (h == nullptr) return nullptr;
  if (n > 0) h->body->bytes.assign(bytes, n);
  h->body->encoding = encoding;
  return h;
}

// Takes an upper bound, not a count: -1 is an empty array and 2 holds three elements. Element
// types other than Integer and UInt8 are refused with null, as is a bound below -1.
Header* Impl::MakeArray(int32_t type, int64_t ubound) {
  size_t esize = 0;
  if (type == kREALArrayTypeInteger) esize = 8;
  if (type == kREALArrayTypeUInt8) esize = 1;
  if (esize == 0 || ubound < -1 || ubound > (int64_t{1} << 32)) return nullptr;
  Header* h = NewHeader(Kind::kArray, nullptr);
  if (h == nullptr) return nullptr;
  h->array_type = static_cast<uint32_t>(type);
  h->body->element_size = esize;
  h->body->ubound = ubound;
  // One element more than needed, so an empty array still has real storage. With ubound 2 and
  // 8-byte elements this is (2 + 1 + 1) * 8 = 32 zeroed bytes.
  h->body->elements = std::calloc(static_cast<size_t>(ubound + 1) + 1, esize);
  LayOutArray(h);
  return h;
}

// Writes the storage pointer, dimension count and upper bound into the raw bytes of the header,
// for code that reads the array by offset. The body stays the host's own record, so this has to
// run again if the elements or the bound change.
void Impl::LayOutArray(Header* h) {
  auto put = [h](size_t offset, const void* v, size_t n) {
    // Offsets count from the start of the header, not from area. memcpy avoids any need for the
    // target to be aligned for the value.
    std::memcpy(reinterpret_cast<unsigned char*>(h) + offset, v, n);
  };
  std::memset(h->area, 0, sizeof h->area);
  void* storage = h->body->elements;
  const auto ub = static_cast<int32_t>(h->body->ubound);
  // The foreign layout leaves offsets 56 to 84 zero and puts the values elsewhere, so a reader
  // that expects one of the usual layouts finds a null pointer there.
  if (options.foreign_array_layout) {
    put(96, &storage, sizeof storage);
    const int32_t dims = 1;
    put(104, &dims, 4);
    put(108, &ub, 4);
    return;
  }
  put(56, &storage, sizeof storage);
  // The storage pointer is at 56 in both layouts. From 2021.0 on the dimension count takes 8 bytes
  // and the bound sits at 84; before that the count takes 4 bytes and the bound sits at 76.
  if (options.version >= 2021.0) {
    const int64_t dims = 1;
    put(64, &dims, 8);
    put(84, &ub, 4);
  } else {
    const int32_t dims = 1;
    put(64, &dims, 4);
    put(76, &ub, 4);
  }
}

// Replaces the block's storage. The old bytes go first, whether they came from calloc or from
// mapped pages, so a refused or failed request leaves an empty block, not the previous contents.
bool Impl::AllocateBlock(Body* b, int64_t n) {
  if (b->owns_data) std::free(b->data);
  if (b->map != nullptr) UnmapPages(b->map, b->map_len);
  b->owns_data = false;
  b->map = nullptr;
  b->data = nullptr;
  b->size = 0;
  if (n < 0 || n > options.max_block_bytes) return false;
  // The extra byte makes a block of size 0 have a non-null data pointer, which sets it apart from
  // a block without memory.
  void* p = std::calloc(static_cast<size_t>(n) + 1, 1);
  if (p == nullptr) return false;
  b->data = static_cast<uint8_t*>(p);
  b->size = n;
  b->owns_data = true;
  return true;
}

// Called for each creation that can be made to fail. With fail_at 3 the third call returns false;
// with fail_from_then_on the fourth and later ones do too.
bool Impl::CreationAllowed(bool storage, bool* memoryless) {
  ++creation_count;
  if (fail_at > 0 &&
      (creation_count == fail_at || (fail_from_then_on && creation_count > fail_at))) {
    if (!fail_without_memory) {
      ++failed;
      return false;
    }
    // In the mode without memory the creation still succeeds, but the caller is told to leave out
    // the storage. A creation that has no storage passes untouched, even when its number matches,
    // and is not added to failed.
    if (storage) {
      ++failed;
      *memoryless = true;
    }
  }
  return true;
}

void Impl::Record(Header* h, int64_t delta, const char* what) {
  // Past the cap the per-object detail in after_call is cut short. The verdict is unaffected,
  // because it compares plugin_refs and not the events.
  if (recording && events.size() < 10000) events.push_back({h, delta, what});
}

// The real count is refcount. Plugin references are also tallied per object and per instance, and
// a test reference is one entry in test_held, so an object held twice by the test appears there
// twice. A kHost reference has no further record.
void Impl::Retain(Header* h, int who) {
  h->refcount += 1;
  if (who == kPlugin) {
    h->plugin_refs += 1;
    plugin_refs += 1;
    Record(h, +1, "lock");
  } else if (who == kTest) {
    test_held.push_back(h);
  }
}

// For kTest the caller must already have removed the entry from test_held, as ReleaseTest and
// release_all do. Leaving it there would make the list claim a reference that no longer exists.
void Impl::Release(Header* h, int who) {
  if (who == kPlugin) {
    h->plugin_refs -= 1;
    plugin_refs -= 1;
    Record(h, -1, "unlock");
  }
  // fetch_sub returns the count before the subtraction, so 1 means that this was the last
  // reference.
  if (h->refcount.fetch_sub(1) == 1) Free(h);
}

// Runs the plugin's destructor, drops the body and parks the header. It ignores the reference
// count, which lets ~Instance use it on objects that were leaked with references outstanding.
void Impl::Free(Header* h) {
  Body* b = h->body;
  // A destructor that takes and gives back a reference to its own object.
  if (b->freeing) return;
  // Set before the destructor runs. If the destructor takes the count from 0 to 1 and back,
  // Release calls Free again, and without this flag the body would be deleted twice.
  b->freeing = true;
  if (b->cls != nullptr && !b->cls->builtin && !b->destroyed) {
    b->destroyed = true;
    if (b->cls->def != nullptr && b->cls->def->destructor != nullptr) {
      // The destructor must see this instance as current even when another one was. The earlier
      // one is put back afterwards; if there was none, this one stays.
      Impl* previous = gCurrent.exchange(this);
      reinterpret_cast<void (*)(REALobject)>(b->cls->def->destructor)(
          reinterpret_cast<REALobject>(h));
      gCurrent.store(previous != nullptr ? previous : this);
    }
  }
  // During teardown the message is itself in the list that ~Instance walks. Releasing it here
  // could free it early, and the walk would then reach a header whose body is null.
  if (b->message != nullptr && !tearing_down) Release(b->message, kHost);
  if (b->owns_data) std::free(b->data);
  if (b->map != nullptr) UnmapPages(b->map, b->map_len);
  std::free(b->elements);
  std::free(b->instance_data);
  delete b;
  // A null body and the dead mark are what Describe and Live look for in a freed object.
  h->body = nullptr;
  h->magic = kDeadMagic;
  live.erase(h);
  test_held.erase(std::remove(test_held.begin(), test_held.end(), h), test_held.end());
  // Parked, not freed, so that its address is not handed out again at once and a late use is
  // reported as an object that was already freed.
  quarantine.push_back(h);
  if (quarantine.size() > kQuarantine) {
    std::free(quarantine.front());
    quarantine.pop_front();
  }
}

// Text for failure messages. A null header stands for a string data record, which has no header,
// and a freed object can still be named by its serial while its header is in quarantine.
std::string Impl::Describe(const Header* h) const {
  if (h == nullptr) return "a string data record";
  std::ostringstream out;
  if (h->body == nullptr) {
    out << "freed object #" << h->serial;
    return out.str();
  }
  switch (h->kind) {
    case Kind::kBlock:
      out << "MemoryBlock #" << h->serial << " (size " << h->body->size << ")";
      break;
    case Kind::kString: {
      std::string text = h->body->bytes.substr(0, 24);
      // Other bytes become dots so that binary content or a cut multi-byte character cannot garble
      // the report. With 30 bytes the first 24 are shown, followed by three dots.
      for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '.';
      }
      out << "string #" << h->serial << " \"" << text << (h->body->bytes.size() > 24 ? "..." : "")
          << "\"";
      break;
    }
    case Kind::kArray:
      out << "array #" << h->serial << " (ubound " << h->body->ubound << ")";
      break;
    default:
      out << (h->body->cls != nullptr ? h->body->cls->name : "object") << " #" << h->serial;
  }
  return out.str();
}

// Parses rows from the given index on, so rows added in batches are not parsed or reported twice.
// A row that fails keeps an empty decl, which Validate skips and lookup reports. Properties are
// left for Validate.
void Impl::ParseRows(size_t from) {
  for (size_t i = from; i < rows.size(); ++i) {
    Row& r = rows[i];
    if (r.reg.kind != "method" && r.reg.kind != "global") continue;
    std::string error;
    if (r.reg.text.empty()) {
      registration_errors.push_back(r.reg.owner + ": a method without a declaration");
      continue;
    }
    r.decl = ParseDeclaration(r.reg.text, &error);
    if (!r.decl) registration_errors.push_back(r.reg.owner + ": " + r.reg.text + ": " + error);
  }
}

}  // namespace internal

using namespace internal;

struct Instance::Impl : internal::Impl {};

namespace {

using Lock = std::lock_guard<HostLock>;

// Types and duplicates, once every class is known.
void Validate(internal::Impl* I) {
  // A type is known if it has a boundary type of its own or names a registered class. That second
  // case is why this runs after REALPluginMain: a method may name a class registered after it.
  auto known = [I](const std::string& type) {
    return BoundaryTypeFor(type).has_value() || I->FindClass(type) != nullptr;
  };
  for (const Row& r : I->rows) {
    if (r.decl) {
      for (const DeclParam& p : r.decl->params) {
        if (!known(p.type)) {
          I->registration_errors.push_back(r.reg.owner + ": " + r.reg.text + ": unknown type " +
                                           p.type);
        }
      }
      if (!r.decl->return_type.empty() && !known(r.decl->return_type)) {
        I->registration_errors.push_back(r.reg.owner + ": " + r.reg.text + ": unknown type " +
                                         r.decl->return_type);
      }
    }
    if (r.reg.kind == "property") {
      if (r.prop_name.empty() || ParseDeclaration(r.prop_name) == std::nullopt) {
        I->registration_errors.push_back(r.reg.owner + ": property without a valid name");
      }
      if (!known(r.prop_type)) {
        I->registration_errors.push_back(r.reg.owner + ": property " + r.prop_name +
                                         ": unknown type " + r.prop_type);
      }
      if (r.reg.function == nullptr) {
        I->registration_errors.push_back(r.reg.owner + ": property " + r.prop_name +
                                         " without a getter");
      }
    }
  }
  // Two methods Xojo could not tell apart.
  auto key = [](const Row& r) {
    // Only the name and parameter types count; parameter names and the return type are left out.
    // Foo(a as Widget, assigns v as Widget) becomes "foo(widget,=widget,)" when Widget is a class.
    // Two type names with the same boundary type give the same key.
    std::string k = host::Fold(r.decl->name) + "(";
    for (const DeclParam& p : r.decl->params) {
      const auto t = BoundaryTypeFor(p.type);
      k += (p.assigns ? "=" : "") + (t ? std::string(BoundaryTypeName(*t)) : host::Fold(p.type)) +
           (p.array ? "[]" : "") + ",";
    }
    return k + ")";
  };
  std::map<std::string, const Row*> seen;
  for (const Row& r : I->rows) {
    if (!r.decl) continue;
    // The owner is part of the key, so equal methods on different classes do not clash.
    const std::string k = r.owner_kind + "|" + r.reg.owner + "|" + key(r);
    // emplace keeps the first row for a key, so a later duplicate is reported against the earliest
    // one.
    auto [it, fresh] = seen.emplace(k, &r);
    if (!fresh) {
      I->registration_errors.push_back(r.reg.owner + ": " + r.reg.text + ": same parameters as " +
                                       it->second->reg.text);
    }
  }
}

std::string Join(const std::vector<std::string>& v) {
  std::string out = "(";
  for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + v[i];
  return out + ")";
}

std::string ExceptionText(const Exception& e) {
  return e.cls + ": " + (e.message_nil ? std::string("(nil message)") : e.message);
}

// The exception this thread left pending, as the test sees it.
std::optional<Exception> TakePending(internal::Impl* I) {
  Pending& p = ThreadPending();
  // An exception that belongs to another instance is left in the slot for that instance to take.
  if (p.obj == nullptr || p.owner != I) return std::nullopt;
  Exception e;
  Body* b = p.obj->body;
  e.cls = b->cls != nullptr ? b->cls->name : "?";
  e.number = b->number;
  // message_nil is cleared only when there is a message object, so a test can tell a nil message
  // from an empty one.
  if (b->message != nullptr) {
    e.message_nil = false;
    Body* m = b->message->body;
    std::string utf8;
    // If the conversion fails, the original bytes are used as they are, so the text is not lost.
    if (m->encoding != kREALTextEncodingUTF8 &&
        Convert(m->bytes, m->encoding, kREALTextEncodingUTF8, &utf8)) {
      e.message = utf8;
    } else {
      e.message = m->bytes;
    }
  }
  // This comes after the copying, because dropping the slot may free the object and its message.
  DropPending(p);
  return e;
}

}  // namespace

Instance::Instance() : impl_(std::make_unique<Impl>()) {}

// Problems go to report_failure, and the caller still gets an instance, not null. After a failed
// load that instance has no registrations, and its destructor copes with a missing library.
std::unique_ptr<Instance> Instance::load(Options options) {
  std::unique_ptr<Instance> inst(new Instance());
  Impl* I = inst->impl_.get();
  I->self = inst.get();
  I->options = options;
  // These two are copied out of the options because their setters can change them later, while
  // options keeps what was asked for at load.
  I->string_data_unterminated = options.string_data_unterminated;
  I->constructor_raises = options.constructor_raises;
  for (const auto& w : options.withdrawn) I->withdrawn.insert(w);
  for (const auto& u : options.unmakeable) I->unmakeable.insert(host::Fold(u));
  {
    ClassInfo mb;
    mb.name = "MemoryBlock";
    mb.block = true;
    I->classes["memoryblock"] = mb;
    for (const char* e : {"NilObjectException", "OutOfBoundsException", "OutOfMemoryException",
                          "RuntimeException", "UnsupportedOperationException"}) {
      ClassInfo c;
      c.name = e;
      c.exception = true;
      I->classes[host::Fold(e)] = c;
    }
  }
  {
    // Registered before plugin code runs, so that an exception raised in REALPluginMain can be
    // released by DropPending, which ignores unknown owners.
    std::lock_guard<std::mutex> lock(gInstancesMutex);
    Instances().insert(I);
  }

  // JQX_PLUGIN, when set, names the default instead: the suites run once
  // more against the library the package holds.
  const char* shipped = std::getenv("JQX_PLUGIN");
  // An explicit path wins, then a non-empty JQX_PLUGIN, then the path built in.
  const std::string path = !options.plugin_path.empty()          ? options.plugin_path
                           : shipped != nullptr && *shipped != 0 ? std::string(shipped)
                                                                 : std::string(JQX_PLUGIN_PATH);
  // A copy of its own, so each instance gets fresh statics.
  LoadFailure failure = LoadFailure::kNone;
  std::string why;
  I->dl = LoadCopy(path, &failure, &why);
  if (failure == LoadFailure::kNoTemporary) {
    report_failure("cannot make a temporary copy of the plugin");
    return inst;
  }
  if (I->dl == nullptr) {
    report_failure("cannot load the plugin " + path + ": " +
                   (failure == LoadFailure::kUnreadable ? std::string("cannot read it") : why));
    return inst;
  }
  auto main = reinterpret_cast<void (*)(REALResolver)>(FindSymbol(I->dl, "REALPluginMain"));
  if (main == nullptr) {
    report_failure("the plugin " + path + " has no REALPluginMain");
    return inst;
  }

  // Must come before main, which receives nothing but the resolver and so cannot tell its
  // instance.
  gCurrent.store(I);
  const bool capture = options.capture_log && CaptureBegin(&I->load_log);
  // What REALPluginMain hands over stays allocated for the process's life.
  if (&__lsan_disable != nullptr) __lsan_disable();
  main(options.with_resolver ? &Resolve : nullptr);
  if (&__lsan_enable != nullptr) __lsan_enable();
  if (capture) CaptureEnd();

  // Taken only now, so the instance lock is not held while REALPluginMain runs.
  Lock lock(I->mu);
  if (auto e = TakePending(I)) report_failure("REALPluginMain raised " + ExceptionText(*e));
  Validate(I);
  if (I->plugin_refs != 0) {
    report_failure("REALPluginMain kept " + std::to_string(I->plugin_refs) + " references");
  }
  // Creations made while loading do not count towards what a test sees or towards a later fail_at.
  I->creation_count = 0;
  return inst;
}

// The order matters: the test's references go first, then leaked objects are destroyed, then
// memory is freed, and only then is the library unloaded, because destructors are plugin code.
Instance::~Instance() {
  Impl* I = impl_.get();
  gCurrent.store(I);
  {
    Lock lock(I->mu);
    I->exception.reset();
    Pending& p = ThreadPending();
    if (p.owner == I) DropPending(p);
    release_all();
    // Objects the plugin leaked: their destructors still run while the
    // plugin is loaded, then everything goes.
    std::vector<Header*> rest(I->live.begin(), I->live.end());
    for (Header* h : rest) {
      // A destructor run earlier in this loop may have freed this object. The set is asked by
      // address before the header is touched.
      if (I->live.count(h) == 0) continue;
      Body* b = h->body;
      if (b->cls != nullptr && !b->cls->builtin && !b->destroyed && b->cls->def != nullptr &&
          b->cls->def->destructor != nullptr) {
        // Marked first, so that Free does not run the same destructor again, either from inside it
        // or in the later walk.
        b->destroyed = true;
        reinterpret_cast<void (*)(REALobject)>(b->cls->def->destructor)(
            reinterpret_cast<REALobject>(h));
      }
    }
    // From here Free leaves exception messages alone. The list is taken again because the
    // destructors may have freed objects or made new ones.
    I->tearing_down = true;
    rest.assign(I->live.begin(), I->live.end());
    for (Header* h : rest) I->Free(h);
    for (Header* h : I->quarantine) std::free(h);
    I->quarantine.clear();
    for (void* d : I->string_data) std::free(d);
    I->string_data.clear();
  }
  if (I->dl != nullptr) Unload(I->dl);
  {
    std::lock_guard<std::mutex> lock(gInstancesMutex);
    Instances().erase(I);
  }
  internal::Impl* expected = I;
  // Clears the current instance only if it is still this one; another may have been made current
  // since.
  gCurrent.compare_exchange_strong(expected, nullptr);
}

// ---------------------------------------------------------------- registrations

int32_t Instance::control_version() const { return impl_->control_version; }

// A single module row makes the whole plugin count as the module form. Without one the answer is
// "class-extension", even when nothing is registered.
std::string Instance::form() const {
  for (const Row& r : impl_->rows) {
    if (r.reg.kind == "module") return "module";
  }
  return "class-extension";
}

const std::vector<Registration>& Instance::registrations() const {
  Lock lock(impl_->mu);
  // The list is copied again only when the number of rows has changed. A rebuild replaces the
  // elements, so references into an earlier result do not survive it.
  if (impl_->regs.size() != impl_->rows.size()) {
    impl_->regs.clear();
    for (const Row& r : impl_->rows) impl_->regs.push_back(r.reg);
  }
  return impl_->regs;
}

const std::vector<std::string>& Instance::registration_errors() const {
  return impl_->registration_errors;
}

double Instance::version() const { return impl_->options.version; }

// ---------------------------------------------------------------- lookups

namespace {

std::string SigText(BoundaryType ret, const std::vector<BoundaryType>& params) {
  std::vector<std::string> names;
  for (BoundaryType t : params) names.emplace_back(BoundaryTypeName(t));
  return BoundaryTypeName(ret) + Join(names);
}

}  // namespace

// Finds a method and returns its address only if the caller's signature matches the declaration.
// Calling through a mismatched pointer would corrupt arguments, so a mismatch is reported and
// gives null.
void* Instance::lookup(std::string_view owner, std::string_view decl, const TypeList& sig,
                       bool setter) {
  Impl* I = impl_.get();
  Lock lock(I->mu);
  const std::string what = (owner.empty() ? std::string("global") : std::string(owner)) + " " +
                           std::string(decl) + (setter ? " (setter)" : "");
  std::string error;
  auto given = ParseDeclaration(decl, &error);
  if (!given) {
    report_failure("cannot look up " + what + ": " + error);
    return nullptr;
  }
  const Row* found = nullptr;
  bool module_form = false;
  // The class extension form is tried first and needs the exact declaration text. The module form
  // is compared by its parsed parts, as its text differs.
  if (host::IEqual(owner, "MemoryBlock")) {
    for (const Row& r : I->rows) {
      if (r.reg.kind == "method" && r.owner_kind == "class-extension" &&
          host::IEqual(r.reg.owner, owner) && r.reg.text == decl) {
        found = &r;
        break;
      }
    }
    if (found == nullptr) {
      // The module form: the receiver as "extends ref as MemoryBlock", a
      // setter's value as the trailing "assigns value as T".
      Declaration want = *given;
      // As a setter, Foo(a as Integer) as Integer is searched for as a method with "extends ref as
      // MemoryBlock", "a as Integer" and "assigns value as Integer", and with no return type.
      DeclParam ref;
      ref.extends = true;
      ref.name = "ref";
      ref.type = "MemoryBlock";
      want.params.insert(want.params.begin(), ref);
      want.has_parens = true;
      if (setter) {
        DeclParam value;
        value.assigns = true;
        value.name = "value";
        value.type = given->return_type;
        value.array = given->return_array;
        want.params.push_back(value);
        want.return_type.clear();
        want.return_array = false;
      }
      for (const Row& r : I->rows) {
        if (r.reg.kind == "method" && r.owner_kind == "module" &&
            r.reg.owner == "MemoryBlockMemoryExtensionJQX" && r.decl &&
            SameDeclaration(*r.decl, want)) {
          found = &r;
          module_form = true;
          break;
        }
      }
    }
  } else if (owner.empty()) {
    for (const Row& r : I->rows) {
      if (r.reg.text == decl && (r.reg.kind == "global" ||
                                 (r.reg.kind == "method" && r.reg.owner == "MemoryGlobalsJQX"))) {
        found = &r;
        break;
      }
    }
  } else {
    for (const Row& r : I->rows) {
      if (r.reg.kind == "method" && r.reg.owner == owner && r.reg.text == decl) {
        found = &r;
        break;
      }
    }
  }
  if (found == nullptr) {
    // Lists the rows that share the name, since a miss is often just a difference in parameters or
    // spelling.
    std::string near;
    for (const Row& r : I->rows) {
      if (r.decl && host::IEqual(r.decl->name, given->name))
        near += "\n  " + r.reg.owner + " " + r.reg.text;
    }
    report_failure("no registered method " + what +
                   (near.empty() ? std::string() : "; registered with that name:" + near));
    return nullptr;
  }
  if (!found->decl) {
    report_failure(what + ": its declaration does not parse");
    return nullptr;
  }
  // In the module form a setter is an ordinary method with an assigns parameter, so its address is
  // in function, not in setter.
  REALproc proc = (setter && !module_form) ? found->reg.setter : found->reg.function;
  if (proc == nullptr) {
    report_failure(what + ": registered without " +
                   (setter && !module_form ? "a setter function" : "a function"));
    return nullptr;
  }
  // The signature the declaration asks for.
  std::vector<BoundaryType> params;
  // Instance methods take the receiver as a first argument that their declaration does not
  // mention. A module method needs nothing added, because its extends parameter is already in the
  // declaration.
  if (found->owner_kind == "class-extension" && !found->shared) {
    params.push_back(host::IEqual(found->reg.owner, "MemoryBlock") ? BoundaryType::MemoryBlock
                                                                   : BoundaryType::Object);
  } else if (found->owner_kind == "class" && !found->shared) {
    params.push_back(BoundaryType::Object);
  }
  for (const DeclParam& p : found->decl->params) params.push_back(ParamBoundaryType(p));
  BoundaryType ret = ResultBoundaryType(*found->decl);
  // A setter takes the value last and returns nothing. A getter with (Object, Int64) and result
  // Double thus has the setter form (Object, Int64, Double) and result Void.
  if (setter && !module_form) {
    params.push_back(ret);
    ret = BoundaryType::Void;
  }
  if (ret != sig.ret || params != sig.params) {
    report_failure(what + ": declared as " + SigText(ret, params) + ", looked up as " +
                   SigText(sig.ret, sig.params));
    return nullptr;
  }
  return reinterpret_cast<void*>(proc);
}

// An empty owner matches a property on any class, and the first row with the name wins. As in
// lookup, the address is returned only when the signature agrees.
void* Instance::property_lookup(std::string_view owner, std::string_view name, const TypeList& sig,
                                bool setter) {
  Impl* I = impl_.get();
  Lock lock(I->mu);
  const std::string what =
      "property " + std::string(owner) + "." + std::string(name) + (setter ? " (setter)" : "");
  const Row* found = nullptr;
  for (const Row& r : I->rows) {
    if (r.reg.kind == "property" && (owner.empty() || r.reg.owner == owner) &&
        host::IEqual(r.prop_name, name)) {
      found = &r;
      break;
    }
  }
  if (found == nullptr) {
    report_failure("no registered " + what);
    return nullptr;
  }
  REALproc proc = setter ? found->reg.setter : found->reg.function;
  if (proc == nullptr) {
    report_failure(what + ": registered without " + (setter ? "a setter" : "a getter"));
    return nullptr;
  }
  // A type without a boundary type of its own is a class and is passed as an object.
  const BoundaryType type = BoundaryTypeFor(found->prop_type).value_or(BoundaryType::Object);
  std::vector<BoundaryType> params;
  // An instance property's functions take the object and a 64-bit integer before any value; a
  // shared property's take neither.
  if (!found->shared) params = {BoundaryType::Object, BoundaryType::Int64};
  BoundaryType ret = type;
  if (setter) {
    // Booleans reach a setter as one signed byte.
    params.push_back(type == BoundaryType::Boolean && !sig.params.empty() &&
                             sig.params.back() == BoundaryType::Int8
                         ? BoundaryType::Int8
                         : type);
    ret = BoundaryType::Void;
  }
  if (ret != sig.ret || params != sig.params) {
    report_failure(what + ": declared as " + SigText(ret, params) + ", looked up as " +
                   SigText(sig.ret, sig.params));
    return nullptr;
  }
  return reinterpret_cast<void*>(proc);
}

Instance::TypeList Instance::type_list(const Signature& sig) {
  return {sig.result, std::vector<BoundaryType>(sig.params, sig.params + sig.count)};
}

REALproc Instance::function(std::string_view owner, std::string_view declaration,
                            const Signature& sig, bool setter) {
  return reinterpret_cast<REALproc>(lookup(owner, declaration, type_list(sig), setter));
}

REALproc Instance::property_function(std::string_view owner, std::string_view name,
                                     const Signature& sig, bool setter) {
  return reinterpret_cast<REALproc>(property_lookup(owner, name, type_list(sig), setter));
}

// Hands out the address without a signature check and returns null without a report, which suits a
// test that asks whether a setter exists.
REALproc Instance::property_setter(std::string_view owner, std::string_view name) {
  Lock lock(impl_->mu);
  for (const Row& r : impl_->rows) {
    if (r.reg.kind == "property" && (owner.empty() || r.reg.owner == owner) &&
        host::IEqual(r.prop_name, name)) {
      return r.reg.setter;
    }
  }
  return nullptr;
}

void Instance::set_debugging(bool on) {
  // int8_t is the one-byte form that property_lookup accepts for a Boolean setter.
  auto set = property_assign<void(int8_t)>("", "Debugging");
  if (set) set(static_cast<int8_t>(on ? 1 : 0));
}

// ---------------------------------------------------------------- blocks

namespace {

REALmemoryBlock AsBlock(Header* h) { return reinterpret_cast<REALmemoryBlock>(h); }

// A null handle gives null without a report. Dead handles are reported by Live and wrong kinds
// here.
Header* TestBlock(internal::Impl* I, const void* b, const char* what) {
  Header* h = Live(b, what);
  if (h != nullptr && h->kind != Kind::kBlock) {
    report_failure(std::string(what) + " given " + I->Describe(h));
    return nullptr;
  }
  return h;
}

}  // namespace

REALmemoryBlock Instance::block(std::initializer_list<uint8_t> bytes) {
  return block(std::span<const uint8_t>(bytes.begin(), bytes.size()));
}

REALmemoryBlock Instance::block(std::span<const uint8_t> bytes) {
  Impl* I = impl_.get();
  Lock lock(I->mu);
  Header* h = I->MakeObject(I->FindClass("MemoryBlock"));
  if (h == nullptr || !I->AllocateBlock(h->body, static_cast<int64_t>(bytes.size()))) {
    report_failure("cannot make a block of " + std::to_string(bytes.size()) + " bytes");
    // Free, not Release: the block is not in test_held yet, so its single reference has no other
    // record.
    if (h != nullptr) I->Free(h);
    return nullptr;
  }
  if (!bytes.empty()) std::memcpy(h->body->data, bytes.data(), bytes.size());
  // The list takes over the reference the object was created with, so the count stays 1.
  I->test_held.push_back(h);
  return AsBlock(h);
}

REALmemoryBlock Instance::block(size_t n, uint8_t fill) {
  std::vector<uint8_t> bytes(n, fill);
  return block(std::span<const uint8_t>(bytes));
}

REALmemoryBlock Instance::guarded_block(std::span<const uint8_t> bytes, Guard g) {
  return guarded_block(bytes, g, 0);
}

// Puts the bytes next to a page that may not be touched, so that an access past that edge faults
// at once. Guard::After protects the page behind the bytes and ignores lead; the other case
// protects the page in front and leaves lead accessible bytes between it and the data.
REALmemoryBlock Instance::guarded_block(std::span<const uint8_t> bytes, Guard g, size_t lead) {
  Impl* I = impl_.get();
  Lock lock(I->mu);
  const size_t page = PageSize();
  const size_t n = bytes.size();
  if (g == Guard::After) lead = 0;
  // With 4096-byte pages and 10 bytes, rounded is 4096 and len is 8192. Guard::After puts the data
  // at offset 4086, so index 10 is the first protected byte. In front, with lead 3, the data
  // starts at offset 4099.
  const size_t rounded = (n + lead + page - 1) / page * page;
  // With no bytes and no lead, rounded is 0. The case with the guard in front still needs one
  // usable page for data to point at; the other can point straight at the guard.
  const size_t len = (g == Guard::After ? rounded : std::max(rounded, page)) + page;
  void* map = MapPages(len);
  if (map == nullptr) {
    report_failure("cannot map a guarded block of " + std::to_string(n) + " bytes");
    return nullptr;
  }
  auto* base = static_cast<uint8_t*>(map);
  uint8_t* data;
  if (g == Guard::After) {
    ProtectPages(base + rounded, page);
    data = base + rounded - n;
  } else {
    ProtectPages(base, page);
    data = base + page + lead;
  }
  if (n > 0) std::memcpy(data, bytes.data(), n);
  Header* h = I->MakeObject(I->FindClass("MemoryBlock"));
  // Recording the mapping makes Free unmap the whole range. data points into the middle of it and
  // must not go to free().
  h->body->map = map;
  h->body->map_len = len;
  h->body->data = data;
  h->body->size = static_cast<int64_t>(n);
  I->test_held.push_back(h);
  return AsBlock(h);
}

REALmemoryBlock Instance::guarded_block(std::initializer_list<uint8_t> bytes, Guard g) {
  return guarded_block(std::span<const uint8_t>(bytes.begin(), bytes.size()), g);
}

REALmemoryBlock Instance::guarded_block(size_t n, uint8_t fill, Guard g) {
  std::vector<uint8_t> bytes(n, fill);
  return guarded_block(std::span<const uint8_t>(bytes), g);
}

// The address remains the caller's: neither owns_data nor map is set here, so Free does not
// release it. With size 0, bytes() returns nothing while data() still gives the address.
REALmemoryBlock Instance::foreign_block(void* address) {
  Impl* I = impl_.get();
  Lock lock(I->mu);
  Header* h = I->MakeObject(I->FindClass("MemoryBlock"));
  h->body->data = static_cast<uint8_t*>(address);
  h->body->size = 0;
  I->test_held.push_back(h);
  return AsBlock(h);
}

// A block that claims a size but has no memory behind it. bytes() therefore tests the pointer as
// well as the size.
REALmemoryBlock Instance::dataless_block(int64_t reported_size) {
  Impl* I = impl_.get();
  Lock lock(I->mu);
  Header* h = I->MakeObject(I->FindClass("MemoryBlock"));
  h->body->data = nullptr;
  h->body->size = reported_size;
  I->test_held.push_back(h);
  return AsBlock(h);
}

std::vector<uint8_t> Instance::bytes(REALmemoryBlock b) {
  Lock lock(impl_->mu);
  Header* h = TestBlock(impl_.get(), b, "bytes()");
  if (h == nullptr || h->body->data == nullptr || h->body->size <= 0) return {};
  return std::vector<uint8_t>(h->body->data, h->body->data + h->body->size);
}

uint8_t* Instance::data(REALmemoryBlock b) {
  Lock lock(impl_->mu);
  Header* h = TestBlock(impl_.get(), b, "data()");
  return h != nullptr ? h->body->data : nullptr;
}

int64_t Instance::size(REALmemoryBlock b) {
  Lock lock(impl_->mu);
  Header* h = TestBlock(impl_.get(), b, "size()");
  return h != nullptr ? h->body->size : 0;
}

// ---------------------------------------------------------------- strings

REALstring Instance::string(std::string_view bytes, uint32_t encoding) {
  Impl* I = impl_.get();
  Lock lock(I->mu);
  Header* h = I->MakeString(bytes.data(), bytes.size(), encoding);
  I->test_held.push_back(h);
  return reinterpret_cast<REALstring>(h);
}

std::string Instance::string_bytes(REALstring s) {
  Lock lock(impl_->mu);
  Header* h = Live(s, "string_bytes()");
  if (h == nullptr || h->kind != Kind::kString) return {};
  return h->body->bytes;
}

uint32_t Instance::encoding(REALstring s) {
  Lock lock(impl_->mu);
  Header* h = Live(s, "encoding()");
  if (h == nullptr || h->kind != Kind::kString) return kREALTextEncodingUnknown;
  return h->body->encoding;
}

// ---------------------------------------------------------------- arrays

REALarray Instance::uint8_array(std::span<const uint8_t> values) {
  Impl* I = impl_.get();
  Lock lock(I->mu);
  // Count to upper bound: three values give 2 and none give -1.
  Header* h = I->MakeArray(kREALArrayTypeUInt8, static_cast<int64_t>(values.size()) - 1);
  if (!values.empty()) std::memcpy(h->body->elements, values.data(), values.size());
  I->test_held.push_back(h);
  return reinterpret_cast<REALarray>(h);
}

REALarray Instance::integer_array(std::span<const int64_t> values) {
  Impl* I = impl_.get();
  Lock lock(I->mu);
  Header* h = I->MakeArray(kREALArrayTypeInteger, static_cast<int64_t>(values.size()) - 1);
  if (!values.empty()) std::memcpy(h->body->elements, values.data(), values.size() * 8);
  I->test_held.push_back(h);
  return reinterpret_cast<REALarray>(h);
}

// ---------------------------------------------------------------- objects

REALobject Instance::new_object(const char* class_name) {
  Impl* I = impl_.get();
  Header* h = nullptr;
  const ClassInfo* cls = nullptr;
  {
    Lock lock(I->mu);
    cls = I->FindClass(class_name != nullptr ? class_name : "");
    if (cls == nullptr) {
      report_failure(std::string("new_object: no class ") + (class_name ? class_name : "(nil)"));
      return nullptr;
    }
    h = I->MakeObject(cls);
    I->test_held.push_back(h);
  }
  // The constructor runs after the lock is released and with this instance current. The object is
  // already in test_held, so it has an owner while its constructor runs.
  if (cls->def != nullptr && cls->def->constructor != nullptr) {
    gCurrent.store(I);
    reinterpret_cast<void (*)(REALobject)>(cls->def->constructor)(reinterpret_cast<REALobject>(h));
  }
  return reinterpret_cast<REALobject>(h);
}

void* Instance::instance_data(REALobject obj) {
  Lock lock(impl_->mu);
  Header* h = Live(obj, "instance_data()");
  return h != nullptr ? h->body->instance_data : nullptr;
}

namespace {

void ReleaseTest(internal::Impl* I, const void* handle, const char* what) {
  if (handle == nullptr) return;
  gCurrent.store(I);
  Lock lock(I->mu);
  auto* h = static_cast<Header*>(const_cast<void*>(handle));
  // Asks the live set instead of reading the header, because a header that has left quarantine is
  // no longer memory of ours.
  if (I->live.count(h) == 0) {
    report_failure(std::string(what) + " of an object that is gone");
    return;
  }
  // Searches from the back so that the latest of several entries goes. For [A, B, A] and A, it
  // stands on the last element, and next(it).base() is the forward iterator to that same element.
  auto it = std::find(I->test_held.rbegin(), I->test_held.rend(), h);
  if (it != I->test_held.rend()) {
    I->test_held.erase(std::next(it).base());
    I->Release(h, kTest);
    return;
  }
  // A raw() call does not go through after_call, so its result is still booked to the plugin. Both
  // tallies are lowered here before the real count.
  if (h->plugin_refs > 0) {
    // A result that a raw() call handed out.
    h->plugin_refs -= 1;
    I->plugin_refs -= 1;
    if (h->refcount.fetch_sub(1) == 1) I->Free(h);
    return;
  }
  report_failure(std::string(what) + " of " + I->Describe(h) + ", which the test does not hold");
}

}  // namespace

void Instance::release(REALobject obj) { ReleaseTest(impl_.get(), obj, "release()"); }
void Instance::release(REALmemoryBlock b) { ReleaseTest(impl_.get(), b, "release()"); }
void Instance::release(REALstring s) { ReleaseTest(impl_.get(), s, "release()"); }
void Instance::release(REALarray a) { ReleaseTest(impl_.get(), a, "release()"); }

// Moves one reference from the plugin's account to the test's. refcount does not change, as the
// reference only gets a new holder.
void Instance::adopt(const void* handle) {
  Impl* I = impl_.get();
  Lock lock(I->mu);
  Header* h = Live(handle, "adopt()");
  if (h == nullptr) return;
  if (h->plugin_refs <= 0) {
    report_failure("adopt() of " + I->Describe(h) + ", on which the plugin holds no reference");
    return;
  }
  h->plugin_refs -= 1;
  I->plugin_refs -= 1;
  I->test_held.push_back(h);
}

void Instance::release_all() {
  Impl* I = impl_.get();
  gCurrent.store(I);
  Lock lock(I->mu);
  while (!I->test_held.empty()) {
    Header* h = I->test_held.back();
    // Popped before the release, which may free the object and run a destructor that changes this
    // list. The loop reads the list afresh on each turn for the same reason.
    I->test_held.pop_back();
    if (I->live.count(h) != 0) I->Release(h, kTest);
  }
}

int64_t Instance::refcount(const void* handle) const {
  Lock lock(impl_->mu);
  auto* h = static_cast<Header*>(const_cast<void*>(handle));
  // Dead handles give 0 without being followed, so this may be asked about an object after its
  // release.
  return impl_->live.count(h) != 0 ? h->refcount.load() : 0;
}

bool Instance::alive(const void* handle) const {
  Lock lock(impl_->mu);
  return impl_->live.count(static_cast<Header*>(const_cast<void*>(handle))) != 0;
}

// ---------------------------------------------------------------- exceptions, references

std::optional<Exception> Instance::take_exception() {
  Lock lock(impl_->mu);
  std::optional<Exception> e = std::move(impl_->exception);
  // Moving from an optional leaves it holding a moved-from value, so without the reset
  // exception_pending() would stay true.
  impl_->exception.reset();
  return e;
}

bool Instance::exception_pending() const {
  Lock lock(impl_->mu);
  return impl_->exception.has_value();
}

bool Instance::balanced() const {
  Lock lock(impl_->mu);
  // The verdict on the last outermost checked call; nested calls do not set it.
  return impl_->last_balanced;
}

int64_t Instance::plugin_references() const {
  Lock lock(impl_->mu);
  return impl_->plugin_refs;
}

void Instance::expect_retained(int64_t n) {
  Lock lock(impl_->mu);
  // Holds for the next outermost call to finish, after which after_call sets it back to 0.
  impl_->expect_retained = n;
}

std::vector<std::string> Instance::take_log() {
  Lock lock(impl_->mu);
  std::vector<std::string> out;
  out.swap(impl_->log);
  return out;
}

const std::vector<std::string>& Instance::load_log() const { return impl_->load_log; }

// ---------------------------------------------------------------- faults

void Instance::withdraw(std::string_view entry) {
  Lock lock(impl_->mu);
  impl_->withdrawn.insert(std::string(entry));
}

void Instance::restore(std::string_view entry) {
  Lock lock(impl_->mu);
  impl_->withdrawn.erase(std::string(entry));
}

void Instance::fail_creation(int n, bool from_then_on) {
  Lock lock(impl_->mu);
  // Counting starts again here, so n is 1 for the very next creation. With n = 0 nothing fails,
  // because CreationAllowed wants fail_at above 0.
  impl_->creation_count = 0;
  impl_->fail_at = n;
  impl_->fail_from_then_on = from_then_on;
  impl_->fail_without_memory = false;
}

void Instance::leave_without_memory(int n) {
  Lock lock(impl_->mu);
  impl_->creation_count = 0;
  impl_->fail_at = n;
  impl_->fail_from_then_on = false;
  // The nth creation succeeds but comes without its storage. It happens once and does not carry on
  // to later creations.
  impl_->fail_without_memory = true;
}

void Instance::clear_faults() {
  Lock lock(impl_->mu);
  impl_->creation_count = 0;
  // Stops the faults but leaves failed alone, which is a running total over the instance's life.
  impl_->fail_at = 0;
  impl_->fail_from_then_on = false;
  impl_->fail_without_memory = false;
}

int64_t Instance::failed_creations() const {
  Lock lock(impl_->mu);
  return impl_->failed;
}

int64_t Instance::creations() const {
  Lock lock(impl_->mu);
  return impl_->creation_count;
}

void Instance::set_string_data_unterminated(bool on) {
  Lock lock(impl_->mu);
  impl_->string_data_unterminated = on;
}

void Instance::set_constructor_raises(bool on) {
  Lock lock(impl_->mu);
  impl_->constructor_raises = on;
}

REALResolver Instance::resolver() const { return &Resolve; }

// ---------------------------------------------------------------- checked calls

namespace detail {

void before_call(Instance& inst) {
  auto* I = static_cast<internal::Impl*>(inst.impl_.get());
  gCurrent.store(I);
  bool outermost;
  {
    Lock lock(I->mu);
    // Calls can nest when plugin code leads to another checked call. Cleaning up, recording and
    // log capture belong to the outermost one.
    outermost = I->call_stack.empty();
    if (outermost) {
      // An exception nobody took is reported now, so it is not mistaken for a result of the call
      // about to start.
      if (I->exception) {
        report_failure("unexpected exception " + ExceptionText(*I->exception));
        I->exception.reset();
      }
      Pending& p = ThreadPending();
      if (p.obj != nullptr) DropPending(p);  // left by a raw() call
      I->events.clear();
      I->recording = true;
      I->call_fault = false;
    }
    // The baseline for this level. after_call pops it and compares, so the two functions must be
    // called in pairs.
    I->call_stack.push_back(I->plugin_refs);
  }
  if (outermost) {
    I->captured.clear();
    I->capturing = I->options.capture_log && CaptureBegin(&I->captured);
  }
}

void after_call(Instance& inst, void* returned, bool returns_handle) {
  auto* I = static_cast<internal::Impl*>(inst.impl_.get());
  bool outermost;
  {
    Lock lock(I->mu);
    // Read before the pop, so a depth of 1 means the matching before_call was the outermost.
    outermost = I->call_stack.size() == 1;
  }
  // Capture ends before the checks, so their own reports do not land in the plugin's log.
  if (outermost && I->capturing) {
    I->capturing = false;
    CaptureEnd();
    Lock lock(I->mu);
    for (auto& l : I->captured) I->log.push_back(std::move(l));
    I->captured.clear();
  }
  gCurrent.store(I);
  Lock lock(I->mu);
  if (I->call_stack.empty()) return;
  const int64_t before = I->call_stack.back();
  I->call_stack.pop_back();
  bool ok = true;
  // A returned handle must carry a reference for the caller. It is moved to test_held before the
  // balance is taken: starting from 0, a new block makes plugin_refs 1, the move makes it 0, and
  // the difference is 0.
  if (returns_handle && returned != nullptr) {
    Header* r = Live(returned, "the call's result");
    if (r == nullptr) {
      ok = false;
    } else if (r->plugin_refs <= 0) {
      report_failure("the call returned " + I->Describe(r) + " without a reference for the caller");
      ok = false;
    } else {
      r->plugin_refs -= 1;
      I->plugin_refs -= 1;
      I->Record(r, -1, "returned");
      I->test_held.push_back(r);
    }
  }
  // Nested calls must balance exactly; an announced surplus applies to the outermost call alone.
  const int64_t expected = outermost ? I->expect_retained : 0;
  const int64_t delta = I->plugin_refs - before;
  if (delta != expected) {
    ok = false;
    // Net change per object, in the order they first appeared.
    std::vector<Header*> order;
    std::map<Header*, std::pair<int64_t, std::string>> net;
    for (const auto& e : I->events) {
      auto [it, fresh] = net.emplace(e.h, std::make_pair(int64_t{0}, std::string()));
      if (fresh) order.push_back(e.h);
      it->second.first += e.delta;
      it->second.second +=
          std::string(it->second.second.empty() ? "" : ", ") + (e.delta > 0 ? "+" : "-") + e.what;
    }
    std::string detail;
    for (Header* h : order) {
      const auto& [n, what] = net[h];
      // Objects that came out even are left out. One locked twice and unlocked once is listed as
      // +1 (+lock, +lock, -unlock).
      if (n == 0) continue;
      detail += "\n  " + I->Describe(h) + ": " + (n > 0 ? "+" : "") + std::to_string(n) + " (" +
                what + ")";
    }
    report_failure("references not balanced: the plugin holds " + std::to_string(delta) +
                   " more than before the call" +
                   (expected != 0 ? " (expected " + std::to_string(expected) + ")" : "") + detail);
  }
  if (outermost) {
    I->last_balanced = ok && !I->call_fault;
    I->expect_retained = 0;
    I->recording = false;
    // This comes after the balance. The pending object is released as a host reference, so it does
    // not alter plugin_refs, and the exception then waits for take_exception().
    if (auto e = TakePending(I)) I->exception = std::move(e);
  }
}

}  // namespace detail

}  // namespace host
