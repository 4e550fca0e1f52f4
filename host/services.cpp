// The services the resolver hands out: plain C functions that find their
// instance through the handle they get, or the current instance.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "host/fold.h"
#include "host/internal.h"

namespace host::internal {

namespace {

using Lock = std::lock_guard<HostLock>;

// For services that get no handle to find their instance by. Callers must cope with nullptr, which
// has already been reported here.
Impl* Current(const char* service) {
  Impl* I = gCurrent.load(std::memory_order_relaxed);
  if (I == nullptr) report_failure(std::string(service) + " called with no host loaded");
  return I;
}

// The handle's header when it is a live object of the wanted kind.
Header* Expect(const void* handle, Kind kind, const char* service) {
  Header* h = Live(handle, service);
  if (h == nullptr) return nullptr;
  // The kind is read only after Live has accepted the handle. A wrong kind is reported with a
  // description of the object and then treated like a dead handle.
  if (h->kind != kind) {
    report_failure(std::string(service) + " given " + h->owner->Describe(h));
    return nullptr;
  }
  return h;
}

// Two declarations that Xojo reads the same.
bool SameText(const char* a, const char* b) {
  // A null text matches nothing, not even another null. Identical bytes match without parsing, so
  // a text ParseDeclaration rejects can still match itself. Otherwise both must parse, and their
  // formatted, folded forms are compared.
  if (a == nullptr || b == nullptr) return false;
  if (std::strcmp(a, b) == 0) return true;
  auto da = ParseDeclaration(a), db = ParseDeclaration(b);
  return da && db && host::Fold(FormatDeclaration(*da)) == host::Fold(FormatDeclaration(*db));
}

// Assigns a newly made object's one reference to the plugin.
template <class T>
T ForPlugin(Impl* I, Header* h, const char* what) {
  // Null passes through, so callers can hand over the result of a Make function unchecked.
  // refcount stays as it is: the maker's one reference becomes the plugin's, and only the plugin's
  // share and the instance total are raised. The caller holds I->mu, which Record needs.
  if (h == nullptr) return nullptr;
  h->plugin_refs = 1;
  I->plugin_refs += 1;
  I->Record(h, +1, what);
  return reinterpret_cast<T>(h);
}

// How many PluginCallFunctionWithExceptionHandler calls are open on this thread. Above zero,
// HostRaise leaves its exception for the handler instead of making it pending.
thread_local int tHandlerDepth = 0;
// The first exception HostRaise made inside the innermost handler, with the one reference that the
// handler later passes to the plugin.
thread_local Header* tHandlerCaught = nullptr;

// ---------------------------------------------------------------- version, registration

double GetRBVersion() {
  Impl* I = Current("REALGetRBVersion");
  return I != nullptr ? I->options.version : 0.0;
}

void RegisterPluginVersion(int32_t v) {
  if (Impl* I = Current("RegisterPluginVersion")) I->control_version = v;
}

// The one-line summary kept as a row's text: "Foo", 16, 3 and 0 give "Foo data=16 methods=3
// properties=0".
std::string ClassText(const char* name, uint32_t data, uint32_t methods, uint32_t properties) {
  return std::string(name != nullptr ? name : "") + " data=" + std::to_string(data) +
         " methods=" + std::to_string(methods) + " properties=" + std::to_string(properties);
}

// Appends one row per definition with the declaration as plain text. The caller notes the row
// count beforehand and runs ParseRows from there afterwards. A null table adds nothing, whatever
// its count says.
void AddMethodRows(Impl* I, const REALmethodDefinition* methods, uint32_t count,
                   const std::string& owner, const std::string& owner_kind, bool shared) {
  if (methods == nullptr) return;
  for (uint32_t i = 0; i < count; ++i) {
    Row r;
    r.reg.kind = owner_kind == "global" ? "global" : "method";
    r.reg.owner = owner;
    r.reg.flags = methods[i].mFlags;
    r.reg.text = methods[i].declaration != nullptr ? methods[i].declaration : "";
    r.reg.function = methods[i].function;
    r.reg.setter = methods[i].setterFunction;
    // The address of the plugin's own definition, not a copy, so it is good only as long as the
    // plugin's table is.
    r.reg.record = &methods[i];
    r.owner_kind = owner_kind;
    r.shared = shared;
    I->rows.push_back(std::move(r));
  }
}

void AddPropertyRows(Impl* I, const REALproperty* props, uint32_t count, const std::string& owner,
                     const std::string& owner_kind, bool shared) {
  if (props == nullptr) return;
  for (uint32_t i = 0; i < count; ++i) {
    Row r;
    r.reg.kind = "property";
    r.reg.owner = owner;
    r.reg.flags = props[i].flags;
    r.prop_name = props[i].name != nullptr ? props[i].name : "";
    r.prop_type = props[i].type != nullptr ? props[i].type : "";
    std::string access;
    if (props[i].getter != nullptr) access = "getter";
    // The comma appears only when a getter came first. A property Count of type Integer with both
    // accessors reads "Count as Integer (getter,setter)"; with a setter alone it ends in
    // "(setter)".
    if (props[i].setter != nullptr) access += access.empty() ? "setter" : ",setter";
    r.reg.text = r.prop_name + " as " + r.prop_type + " (" + access + ")";
    r.reg.function = props[i].getter;
    r.reg.setter = props[i].setter;
    r.reg.record = &props[i];
    r.owner_kind = owner_kind;
    r.shared = shared;
    I->rows.push_back(std::move(r));
  }
}

// Classes and extensions leave the same kinds of rows; only a class also gets a ClassInfo, which
// makes it known by name to the instance. Bad definitions are collected in registration_errors
// instead of being reported as failures.
void RegisterClassCommon(REALclassDefinition* def, bool extension) {
  Impl* I = Current(extension ? "PluginRegisterClassExtension" : "PluginRegisterClass");
  if (I == nullptr) return;
  Lock lock(I->mu);
  if (def == nullptr || def->name == nullptr) {
    I->registration_errors.push_back("a class definition without a name");
    return;
  }
  // Taken before the first push, so that ParseRows at the end covers this definition's rows and no
  // earlier ones.
  const size_t from = I->rows.size();
  const std::string name = def->name;
  const std::string kind = extension ? "class-extension" : "class";
  Row r;
  r.reg.kind = kind;
  r.reg.owner = name;
  r.reg.flags = def->mFlags;
  r.reg.text = ClassText(def->name, def->dataSize, def->methodCount, def->propertyCount);
  r.reg.data_size = def->dataSize;
  r.reg.record = def;
  r.owner_kind = kind;
  I->rows.push_back(std::move(r));
  AddMethodRows(I, def->methods, def->methodCount, name, kind, false);
  AddPropertyRows(I, def->properties, def->propertyCount, name, kind, false);
  AddMethodRows(I, def->sharedMethods, def->sharedMethodCount, name, kind, true);
  AddPropertyRows(I, def->sharedProperties, def->sharedPropertyCount, name, kind, true);
  if (!extension) {
    // The map is keyed by the folded name, so "Foo" and "foo" collide. The second registration is
    // noted as an error and the first ClassInfo stays, but the rows of both are kept.
    const std::string key = host::Fold(name);
    if (I->classes.count(key) != 0) {
      I->registration_errors.push_back("class " + name + " registered twice");
    } else {
      ClassInfo c;
      c.name = name;
      c.builtin = false;
      // Kept by pointer: NewInstance calls the constructor through it, and PluginGetClassData
      // compares it with the definition the plugin passes.
      c.def = def;
      c.data_size = def->dataSize;
      I->classes[key] = c;
    }
  }
  I->ParseRows(from);
}

void RegisterClass(REALclassDefinition* def) { RegisterClassCommon(def, false); }
void RegisterClassExtension(REALclassDefinition* def) { RegisterClassCommon(def, true); }

void RegisterModule(REALmoduleDefinition* def) {
  Impl* I = Current("PluginRegisterModule");
  if (I == nullptr) return;
  Lock lock(I->mu);
  if (def == nullptr || def->name == nullptr) {
    I->registration_errors.push_back("a module definition without a name");
    return;
  }
  const size_t from = I->rows.size();
  const std::string name = def->name;
  Row r;
  r.reg.kind = "module";
  r.reg.owner = name;
  r.reg.flags = def->mFlags;
  r.reg.text = ClassText(def->name, 0, def->methodCount, def->propertyCount);
  r.reg.record = def;
  r.owner_kind = "module";
  I->rows.push_back(std::move(r));
  // A module has no instances, so its methods and properties are all marked shared.
  AddMethodRows(I, def->methods, def->methodCount, name, "module", true);
  AddPropertyRows(I, def->properties, def->propertyCount, name, "module", true);
  I->ParseRows(from);
}

void RegisterMethod(REALmethodDefinition* def) {
  Impl* I = Current("PluginRegisterMethod");
  if (I == nullptr) return;
  Lock lock(I->mu);
  if (def == nullptr) {
    I->registration_errors.push_back("a nil method definition");
    return;
  }
  const size_t from = I->rows.size();
  // A lone method goes through the table path as a table of one, with "-" standing in for the
  // owner it does not have.
  AddMethodRows(I, def, 1, "-", "global", false);
  I->ParseRows(from);
}

// ---------------------------------------------------------------- objects

REALobject NewInstance(const char* className) {
  Impl* I = Current("PluginNewInstance");
  if (I == nullptr || className == nullptr) return nullptr;
  Header* h = nullptr;
  const ClassInfo* cls = nullptr;
  {
    Lock lock(I->mu);
    // Unmakeable and unknown classes return before CreationAllowed, so they do not use up a
    // counted creation.
    if (I->unmakeable.count(host::Fold(className)) != 0) return nullptr;
    cls = I->FindClass(className);
    if (cls == nullptr) return nullptr;
    if (!I->CreationAllowed()) return nullptr;
    h = I->MakeObject(cls);
    if (h == nullptr) return nullptr;
    ForPlugin<REALobject>(I, h, "PluginNewInstance");
  }
  // Runs after the lock is given up, so that plugin code does not keep other threads waiting on
  // mu. The reference is already booked to the plugin, so the constructor can lock and unlock its
  // own object.
  if (cls->def != nullptr && cls->def->constructor != nullptr) {
    reinterpret_cast<void (*)(REALobject)>(cls->def->constructor)(reinterpret_cast<REALobject>(h));
  }
  return reinterpret_cast<REALobject>(h);
}

// Raised by the host itself: pending, or caught by the handler around it.
void HostRaise(Impl* I, const char* cls, const std::string& message) {
  // Made without asking CreationAllowed, so reporting an injected fault does not itself count as a
  // creation. The reference MakeObject gives then goes one of three ways: to the open handler,
  // back through Release, or into the pending slot.
  Header* e = I->MakeObject(I->FindClass(cls));
  if (e == nullptr) return;
  Header* m = I->MakeString(message.data(), message.size(), kREALTextEncodingUTF8);
  e->body->message = m;  // its one reference is the exception's
  e->body->number = 0;
  // Inside a handler the first exception wins. The handler returns a single object, so a later one
  // is released at once.
  if (tHandlerDepth > 0) {
    if (tHandlerCaught == nullptr) {
      tHandlerCaught = e;
      return;
    }
    I->Release(e, kHost);
    return;
  }
  Pending& p = ThreadPending();
  // The slot may still hold an earlier exception and its reference; overwriting it without this
  // would lose that reference.
  DropPending(p);
  p.owner = I;
  p.obj = e;  // the host's reference
}

// Reached through the address LoadObjectMethod returns, on a block PluginNewInstance has already
// made. A failure has no return value to show in: the block is left without storage, and an
// exception follows only when constructor_raises is set.
void BlockConstructor(REALobject obj, int64_t bytes) {
  Header* h = Expect(obj, Kind::kBlock, "MemoryBlock.Constructor(bytes as Integer)");
  if (h == nullptr) return;
  Impl* I = h->owner;
  Lock lock(I->mu);
  bool memoryless = false;
  // The storage is counted apart from the object, so making a block and then constructing it
  // passes two counted creations.
  const bool allowed = I->CreationAllowed(true, &memoryless);
  // Tested before allowed, because this fault is no refusal. memoryBlockGetSize then reports the
  // size asked for, while data is left as it was.
  if (memoryless) {
    // The size asked for, but no memory behind it.
    h->body->size = bytes;
    return;
  }
  // A refused creation skips AllocateBlock altogether; a failed allocation ends in the same
  // branch.
  if (!allowed || !I->AllocateBlock(h->body, bytes)) {
    if (I->constructor_raises) {
      HostRaise(I, "OutOfMemoryException",
                "Failed to allocate a MemoryBlock of " + std::to_string(bytes) + " bytes");
    }
  }
}

// A block offers just its constructor, served by the host. An instance of a registered class gets
// the plugin's own function back, found through the rows made at registration. Other built-in
// objects have no methods here.
void* LoadObjectMethod(REALobject obj, const char* decl) {
  if (obj == nullptr || decl == nullptr) return nullptr;
  Header* h = Live(obj, "REALLoadObjectMethod");
  if (h == nullptr) return nullptr;
  Impl* I = h->owner;
  Lock lock(I->mu);
  if (h->kind == Kind::kBlock) {
    if (SameText(decl, "Constructor(bytes as Integer)")) {
      return reinterpret_cast<void*>(&BlockConstructor);
    }
    return nullptr;
  }
  const ClassInfo* cls = h->body->cls;
  if (cls == nullptr || cls->builtin) return nullptr;
  for (const Row& r : I->rows) {
    // Owner names are compared exactly, as both sides were copied from the same definition; only
    // the declaration is matched loosely. Extension rows carry another owner_kind and are passed
    // over. The first match wins.
    if (r.reg.kind == "method" && r.owner_kind == "class" && r.reg.owner == cls->name &&
        SameText(r.reg.text.c_str(), decl)) {
      return reinterpret_cast<void*>(r.reg.function);
    }
  }
  return nullptr;
}

// Counts bytes, not characters: a two-byte UTF-8 letter adds 2. A refused handle gives 0.
int64_t LenB(REALstring s) {
  Header* h = Expect(s, Kind::kString, "LenB");
  return h != nullptr ? static_cast<int64_t>(h->body->bytes.size()) : 0;
}

void* LoadGlobalMethod(const char* module, const char* decl) {
  (void)module;
  if (decl == nullptr) return nullptr;
  if (SameText(decl, "LenB( s as string ) as integer")) return reinterpret_cast<void*>(&LenB);
  return nullptr;
}

bool SetPropValueString(REALobject obj, const char* prop, REALstring value) {
  Header* h = Live(obj, "REALSetPropValueString");
  if (h == nullptr || prop == nullptr) return false;
  Impl* I = h->owner;
  Lock lock(I->mu);
  // The property name is folded, so "Message" and "message" both match. Other properties and other
  // kinds of object return false without a report.
  if (h->kind != Kind::kException || host::Fold(prop) != "message") return false;
  Header* s = nullptr;
  if (value != nullptr) {
    s = Expect(value, Kind::kString, "REALSetPropValueString");
    if (s == nullptr) return false;
    // Retained before the old message is released. If the same string is set again and the
    // exception holds its last reference, the other order would free it in between.
    I->Retain(s, kHost);
  }
  if (h->body->message != nullptr) I->Release(h->body->message, kHost);
  // A null value clears the message.
  h->body->message = s;
  return true;
}

bool SetPropValueInteger(REALobject obj, const char* prop, int64_t value) {
  Header* h = Live(obj, "REALSetPropValueInteger");
  if (h == nullptr || prop == nullptr) return false;
  Lock lock(h->owner->mu);
  if (h->kind != Kind::kException || host::Fold(prop) != "errornumber") return false;
  h->body->number = value;
  return true;
}

void RaiseException(REALobject obj) {
  Header* h = Live(obj, "RuntimeRaiseException");
  if (h == nullptr) return;
  if (h->kind != Kind::kException) {
    report_failure("RuntimeRaiseException given " + h->owner->Describe(h));
    return;
  }
  Impl* I = h->owner;
  Lock lock(I->mu);
  // Retained before DropPending for the case that this very object is already pending: dropping it
  // first could free it. The plugin's own reference is untouched, so the plugin still has to give
  // it back.
  I->Retain(h, kHost);
  Pending& p = ThreadPending();
  DropPending(p);
  p.owner = I;
  p.obj = h;
}

// Outside checked calls a lock or an unlock only counts, about what a real
// host spends on it; a checked call records each one under mu. Count adds
// delta and returns the value before; one thread needs no atomic update.
int64_t Count(std::atomic<int64_t>& n, int64_t delta, bool one_thread) {
  // Acquire and release ordering lets the thread that takes the last reference see what the others
  // wrote before it frees the object. The plain load and store below would lose updates between
  // threads, so one_thread must hold for the whole instance.
  if (!one_thread) return n.fetch_add(delta, std::memory_order_acq_rel);
  const int64_t before = n.load(std::memory_order_relaxed);
  n.store(before + delta, std::memory_order_relaxed);
  return before;
}

// Takes one from n unless it is already 0 or less.
bool TakeOne(std::atomic<int64_t>& n, bool one_thread) {
  // A failed exchange reloads held, and the loop tests it again. With one reference and two
  // threads, one takes it and the other then sees 0 and returns false, so the count is not driven
  // below zero.
  int64_t held = n.load(std::memory_order_relaxed);
  do {
    if (held <= 0) return false;
    if (one_thread) {
      n.store(held - 1, std::memory_order_relaxed);
      return true;
    }
  } while (!n.compare_exchange_weak(held, held - 1, std::memory_order_relaxed));
  return true;
}

// Raises three counts that belong together: the object's own, the plugin's share of it and the
// instance's total. ReleaseQuickly lowers the same three.
bool RetainQuickly(Header* h) {
  Impl* I = h->owner;
  // While a checked call is open each change must also become an event, which needs mu, so the
  // caller has to take the slow path.
  if (I->recording.load(std::memory_order_relaxed)) return false;
  const bool one = I->options.one_thread;
  Count(h->refcount, 1, one);
  Count(h->plugin_refs, 1, one);
  Count(I->plugin_refs, 1, one);
  return true;
}

// False when the slow path must decide (recording, or no reference to give up).
bool ReleaseQuickly(Header* h) {
  Impl* I = h->owner;
  if (I->recording.load(std::memory_order_relaxed)) return false;
  const bool one = I->options.one_thread;
  // The plugin's share is taken first and acts as the gate: if the plugin holds nothing, refcount
  // stays untouched and references of the test or the host cannot be given away.
  if (!TakeOne(h->plugin_refs, one)) return false;
  Count(I->plugin_refs, -1, one);
  // Count returns the value before the change, so 1 means this was the last reference. Only then
  // is the lock needed, for Free.
  if (Count(h->refcount, -1, one) == 1) {
    Lock lock(I->mu);
    I->Free(h);
  }
  return true;
}

// A live object other than a string, without a call; nil otherwise.
Header* LiveNonString(const void* handle) {
  // Reads the magic straight from the address, so a handle that is not null must point at readable
  // memory. Strings yield null too, which sends them to the reporting path of the caller.
  auto* h = static_cast<Header*>(const_cast<void*>(handle));
  return h != nullptr && h->magic == kLiveMagic && h->kind != Kind::kString ? h : nullptr;
}

void LockObject(REALobject obj) {
  Header* h = LiveNonString(obj);
  if (h != nullptr && RetainQuickly(h)) return;
  if (h == nullptr) {
    h = Live(obj, "REALLockObject");
    if (h == nullptr) return;
    // A string is reported but still retained below, so a matching unlock finds its reference.
    if (h->kind == Kind::kString) report_failure("REALLockObject given a string");
  }
  // Reached while a checked call is recording, or for a string. Retain books the reference under
  // mu.
  Lock lock(h->owner->mu);
  h->owner->Retain(h, kPlugin);
}

void UnlockCommon(Header* h, const char* service) {
  if (ReleaseQuickly(h)) return;
  Impl* I = h->owner;
  Lock lock(I->mu);
  // Tested here because ReleaseQuickly also returns false when it is merely recording, so its
  // refusal alone does not say that the plugin has no reference.
  if (h->plugin_refs <= 0) {
    // Refused, so that the test's own handle stays valid; the call is unbalanced.
    report_failure(std::string(service) + " gives up a reference the plugin does not hold, on " +
                   I->Describe(h));
    // Marks the open checked call as faulty even though no count has changed.
    I->call_fault = true;
    return;
  }
  I->Release(h, kPlugin);
}

void UnlockObject(REALobject obj) {
  Header* h = LiveNonString(obj);
  if (h == nullptr) {
    h = Live(obj, "REALUnlockObject");
    if (h == nullptr) return;
    if (h->kind == Kind::kString) report_failure("REALUnlockObject given a string");
  }
  UnlockCommon(h, "REALUnlockObject");
}

void LockString(REALstring s) {
  Header* h = Expect(s, Kind::kString, "REALLockString");
  if (h == nullptr) return;
  // Expect has already checked the handle, so unlike LockObject this needs no second lookup before
  // the slow path.
  if (RetainQuickly(h)) return;
  Lock lock(h->owner->mu);
  h->owner->Retain(h, kPlugin);
}

void UnlockString(REALstring s) {
  Header* h = Expect(s, Kind::kString, "REALUnlockString");
  if (h == nullptr) return;
  UnlockCommon(h, "REALUnlockString");
}

void* PluginGetClassData(REALobject obj, REALclassDefinition* def) {
  Header* h = Live(obj, "PluginGetClassData");
  if (h == nullptr) return nullptr;
  const ClassInfo* cls = h->body->cls;
  // The same definition pointer is enough; failing that, an equal name is accepted, so a second
  // definition of the same class works. Built-in classes are refused, having no registered
  // instance data.
  if (def == nullptr || cls == nullptr || cls->builtin ||
      (cls->def != def && (def->name == nullptr || cls->name != def->name))) {
    report_failure("PluginGetClassData: " + h->owner->Describe(h) + " is not of class " +
                   (def != nullptr && def->name != nullptr ? def->name : "(nil)"));
    return nullptr;
  }
  return h->body->instance_data;
}

// ---------------------------------------------------------------- blocks

void* BlockGetPtr(REALmemoryBlock mb) {
  auto* h = reinterpret_cast<Header*>(mb);
  // The three checks are made in place to keep the usual case free of calls. Expect runs only for
  // a bad handle, for the sake of its report.
  if (h == nullptr || h->magic != kLiveMagic || h->kind != Kind::kBlock) {
    Expect(mb, Kind::kBlock, "memoryBlockGetPtr");
    return nullptr;
  }
  return h->body->data;
}

int64_t BlockGetSize(REALmemoryBlock mb) {
  auto* h = reinterpret_cast<Header*>(mb);
  if (h == nullptr || h->magic != kLiveMagic || h->kind != Kind::kBlock) {
    Expect(mb, Kind::kBlock, "memoryBlockGetSize");
    return 0;
  }
  return h->body->size;
}

REALmemoryBlock PtrToMemoryBlock(const void* address) {
  Impl* I = Current("PtrToMemoryBlock");
  if (I == nullptr || address == nullptr) return nullptr;
  Lock lock(I->mu);
  if (!I->CreationAllowed()) return nullptr;
  Header* h = I->MakeObject(I->FindClass("MemoryBlock"));
  if (h == nullptr) return nullptr;
  // The block borrows the caller's memory: owns_data is not set, and the address must stay valid
  // as long as the block is used. The length is unknown, so the size is 0 although the pointer is
  // not null.
  h->body->data = static_cast<uint8_t*>(const_cast<void*>(address));
  h->body->size = 0;
  return ForPlugin<REALmemoryBlock>(I, h, "PtrToMemoryBlock");
}

// ---------------------------------------------------------------- strings

const char* StringGetCString(REALstring s) {
  Header* h = Expect(s, Kind::kString, "StringGetCString");
  // Points into the string's own bytes, so it is good only while the string lives; no reference is
  // added for it.
  return h != nullptr ? h->body->bytes.c_str() : nullptr;
}

REALstring NewString(const char* service, const char* bytes, int32_t count, uint32_t encoding) {
  Impl* I = Current(service);
  // Null bytes are fine with a count of 0 and make an empty string. Bad arguments return before
  // CreationAllowed and do not count as a creation. The count is in bytes.
  if (I == nullptr || count < 0 || (bytes == nullptr && count > 0)) return nullptr;
  Lock lock(I->mu);
  if (!I->CreationAllowed()) return nullptr;
  return ForPlugin<REALstring>(I, I->MakeString(bytes, static_cast<size_t>(count), encoding),
                               service);
}

REALstring BuildString(const char* bytes, int32_t count) {
  return NewString("REALBuildString", bytes, count, kREALTextEncodingUnknown);
}

REALstring BuildStringWithEncoding(const char* bytes, int32_t count, uint32_t encoding) {
  return NewString("REALBuildStringWithEncoding", bytes, count, encoding);
}

uint32_t GetStringEncoding(REALstring s) {
  Header* h = Expect(s, Kind::kString, "REALGetStringEncoding");
  return h != nullptr ? h->body->encoding : uint32_t{kREALTextEncodingUnknown};
}

// Changes the label only; the bytes stay as they are. ConvertString is the one that rewrites them.
void SetStringEncoding(REALstring s, uint32_t encoding) {
  Header* h = Expect(s, Kind::kString, "REALSetStringEncoding");
  if (h == nullptr) return;
  Lock lock(h->owner->mu);
  h->body->encoding = encoding;
}

REALstring ConvertString(REALstring s, uint32_t encoding) {
  Header* h = Expect(s, Kind::kString, "REALConvertString");
  if (h == nullptr) return nullptr;
  Impl* I = h->owner;
  Lock lock(I->mu);
  // Counted before the conversion is tried, so an unknown encoding uses up a creation as well.
  // Success makes a new string, and s keeps its references.
  if (!I->CreationAllowed()) return nullptr;
  std::string out;
  if (!Convert(h->body->bytes, h->body->encoding, encoding, &out)) return nullptr;
  return ForPlugin<REALstring>(I, I->MakeString(out.data(), out.size(), encoding),
                               "REALConvertString");
}

// Converts into a buffer outside any object, which the plugin returns through DisposeStringData.
// The record is cleared before the first check that can fail on the string, so after a failure it
// holds no stale pointer.
bool GetStringData(REALstring s, uint32_t encoding, REALstringData* out) {
  if (out == nullptr) {
    report_failure("PluginGetStringData given no record");
    return false;
  }
  *out = REALstringData{};
  Header* h = Expect(s, Kind::kString, "PluginGetStringData");
  if (h == nullptr) return false;
  Impl* I = h->owner;
  Lock lock(I->mu);
  if (!I->CreationAllowed()) return false;
  std::string text;
  if (!Convert(h->body->bytes, h->body->encoding, encoding, &text)) return false;
  // A text of 5 bytes gets a buffer of 9, while length still says 5.
  auto* buffer = static_cast<char*>(std::malloc(text.size() + 4));
  if (buffer == nullptr) return false;
  std::memcpy(buffer, text.data(), text.size());
  // Four bytes after the text: a terminator wide enough for every unit size,
  // or readable non-zero bytes when the test wants the plugin to copy.
  std::memset(buffer + text.size(), I->string_data_unterminated ? 0x5A : 0, 4);
  out->data = buffer;
  out->length = text.size();
  out->encoding = encoding;
  // The key for disposal: DisposeStringData looks this field up, not data.
  out->hostPrivate = buffer;
  I->string_data.insert(buffer);
  // The record counts as a reference held by the plugin, so one that is not disposed of shows in
  // the total. No object stands behind it, hence the null header in the event.
  I->plugin_refs += 1;
  I->Record(nullptr, +1, "PluginGetStringData");
  return true;
}

void DisposeStringData(REALstringData* data) {
  Impl* I = Current("PluginDisposeStringData");
  if (I == nullptr) return;
  if (data == nullptr) {
    report_failure("PluginDisposeStringData given no record");
    return;
  }
  Lock lock(I->mu);
  // Only a buffer found in the set is freed, so a foreign pointer is reported and left alone.
  // Success also clears the record, so disposing of the same record again looks up null and is
  // reported.
  auto it = I->string_data.find(data->hostPrivate);
  if (it == I->string_data.end()) {
    report_failure("PluginDisposeStringData given a record the host did not fill, or twice");
    return;
  }
  // Freed before the erase, which makes the iterator unusable.
  std::free(*it);
  I->string_data.erase(it);
  I->plugin_refs -= 1;
  I->Record(nullptr, -1, "PluginDisposeStringData");
  *data = REALstringData{};
}

// ---------------------------------------------------------------- handler

REALobject CallFunctionWithExceptionHandler(REALWorkProc fn, void* arg) {
  Impl* I = Current("PluginCallFunctionWithExceptionHandler");
  if (I == nullptr || fn == nullptr) return nullptr;
  // Handlers can nest. The outer one's catch is put aside, so that fn starts with an empty slot,
  // and put back afterwards; the inner exception does not reach the outer handler.
  Header* outer = tHandlerCaught;
  tHandlerCaught = nullptr;
  ++tHandlerDepth;
  fn(arg);
  --tHandlerDepth;
  Header* caught = tHandlerCaught;
  tHandlerCaught = outer;
  if (caught == nullptr) return nullptr;
  Lock lock(caught->owner->mu);
  // The reference HostRaise left in the slot becomes the plugin's, which must unlock the object.
  // It is booked on the exception's own instance. Null means that nothing was caught.
  return ForPlugin<REALobject>(caught->owner, caught, "PluginCallFunctionWithExceptionHandler");
}

// ---------------------------------------------------------------- arrays

REALarray CreateArray(int32_t type, int64_t ubound) {
  Impl* I = Current("RuntimeArrayCreateSingleDimBoundedArray");
  if (I == nullptr) return nullptr;
  Lock lock(I->mu);
  if (!I->CreationAllowed()) return nullptr;
  return ForPlugin<REALarray>(I, I->MakeArray(type, ubound),
                              "RuntimeArrayCreateSingleDimBoundedArray");
}

// The last index, not the count: 4 means five elements. A refused handle gives -1, the same value
// an empty array has.
int64_t ArrayUBound(REALarray a) {
  Header* h = Expect(a, Kind::kArray, "RuntimeUBound");
  return h != nullptr ? h->body->ubound : -1;
}

Header* IntegerArray(REALarray a, int64_t index, const char* service) {
  Header* h = Expect(a, Kind::kArray, service);
  if (h == nullptr) return nullptr;
  if (h->array_type != kREALArrayTypeInteger) {
    report_failure(std::string(service) + " on an array that is not an Integer array");
    return nullptr;
  }
  // The upper bound is included: with ubound 4, indexes 0 to 4 pass. With ubound -1 every index is
  // refused.
  if (index < 0 || index > h->body->ubound) {
    report_failure(std::string(service) + ": index " + std::to_string(index) + " outside 0.." +
                   std::to_string(h->body->ubound));
    return nullptr;
  }
  return h;
}

int64_t ArrayRead(REALarray a, int64_t index) {
  Header* h = IntegerArray(a, index, "Integer array reader");
  if (h == nullptr) return 0;
  int64_t v;
  // Elements are 8 bytes wide, so index 3 covers bytes 24 to 31 of the storage.
  std::memcpy(&v, static_cast<const char*>(h->body->elements) + 8 * index, 8);
  return v;
}

// The value comes before the index, and the order must stay: the plugin calls this through the
// pointer ArraySetProc returns.
void ArrayWrite(REALarray a, int64_t value, int64_t index) {
  Header* h = IntegerArray(a, index, "Integer array writer");
  if (h == nullptr) return;
  std::memcpy(static_cast<char*>(h->body->elements) + 8 * index, &value, 8);
}

// The plugin fetches this function once and calls it per element. For another element type it gets
// null without a report; the index is checked at each call.
REALIntegerArrayReader ArrayGetProc(REALarray a) {
  Header* h = Expect(a, Kind::kArray, "PluginIntegerArrayGetProc");
  return h != nullptr && h->array_type == kREALArrayTypeInteger ? &ArrayRead : nullptr;
}

REALIntegerArrayWriter ArraySetProc(REALarray a) {
  Header* h = Expect(a, Kind::kArray, "PluginIntegerArraySetProc");
  return h != nullptr && h->array_type == kREALArrayTypeInteger ? &ArrayWrite : nullptr;
}

// ---------------------------------------------------------------- lean services

// Options::lean_services: a lock or unlock is one atomic update of the
// object's count, pointer and size are field reads. A checked call takes the
// recording paths above.
bool LeanLock(void* handle) {
  // The result says whether the work is done, not whether a lock was taken: null counts as done,
  // and false means a checked call is recording. Only refcount moves here; plugin_refs and the
  // instance total do not.
  auto* h = static_cast<Header*>(handle);
  if (h == nullptr) return true;
  if (h->owner->recording.load(std::memory_order_relaxed)) return false;
  h->refcount.fetch_add(1, std::memory_order_relaxed);
  return true;
}

bool LeanUnlock(void* handle) {
  auto* h = static_cast<Header*>(handle);
  if (h == nullptr) return true;
  if (h->owner->recording.load(std::memory_order_relaxed)) return false;
  // fetch_sub returns the old value, so 1 marks the last reference. Free needs mu, which is taken
  // only for that case.
  if (h->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    Impl* I = h->owner;
    Lock lock(I->mu);
    I->Free(h);
  }
  return true;
}

// Each falls back to the recording service during a checked call.
void LeanLockObject(REALobject obj) {
  if (!LeanLock(obj)) LockObject(obj);
}
void LeanUnlockObject(REALobject obj) {
  if (!LeanUnlock(obj)) UnlockObject(obj);
}
void LeanLockString(REALstring s) {
  if (!LeanLock(s)) LockString(s);
}
void LeanUnlockString(REALstring s) {
  if (!LeanUnlock(s)) UnlockString(s);
}

void* LeanBlockGetPtr(REALmemoryBlock mb) {
  // Does not look at magic or kind as BlockGetPtr does, so a handle that is not null must be a
  // live block.
  return mb != nullptr ? reinterpret_cast<Header*>(mb)->body->data : nullptr;
}

int64_t LeanBlockGetSize(REALmemoryBlock mb) {
  return mb != nullptr ? reinterpret_cast<Header*>(mb)->body->size : 0;
}

// The address has lost its function type. Whoever resolves a name must cast it back to the exact
// signature of that service.
struct Entry {
  const char* name;
  void* address;
};

#define ENTRY(name, fn) \
  { name, reinterpret_cast<void*>(&(fn)) }
const Entry kEntries[] = {
    ENTRY("REALGetRBVersion", GetRBVersion),
    ENTRY("RegisterPluginVersion", RegisterPluginVersion),
    ENTRY("PluginRegisterClass", RegisterClass),
    ENTRY("PluginRegisterClassExtension", RegisterClassExtension),
    ENTRY("PluginRegisterModule", RegisterModule),
    ENTRY("PluginRegisterMethod", RegisterMethod),
    ENTRY("PluginNewInstance", NewInstance),
    ENTRY("REALLoadObjectMethod", LoadObjectMethod),
    ENTRY("REALLoadGlobalMethod", LoadGlobalMethod),
    ENTRY("REALSetPropValueString", SetPropValueString),
    ENTRY("REALSetPropValueInteger", SetPropValueInteger),
    ENTRY("RuntimeRaiseException", RaiseException),
    ENTRY("REALLockObject", LockObject),
    ENTRY("REALUnlockObject", UnlockObject),
    ENTRY("REALLockString", LockString),
    ENTRY("REALUnlockString", UnlockString),
    ENTRY("memoryBlockGetPtr", BlockGetPtr),
    ENTRY("memoryBlockGetSize", BlockGetSize),
    ENTRY("PtrToMemoryBlock", PtrToMemoryBlock),
    ENTRY("StringGetCString", StringGetCString),
    ENTRY("PluginGetStringData", GetStringData),
    ENTRY("PluginDisposeStringData", DisposeStringData),
    ENTRY("REALBuildString", BuildString),
    ENTRY("REALBuildStringWithEncoding", BuildStringWithEncoding),
    ENTRY("REALGetStringEncoding", GetStringEncoding),
    ENTRY("REALSetStringEncoding", SetStringEncoding),
    ENTRY("REALConvertString", ConvertString),
    ENTRY("PluginCallFunctionWithExceptionHandler", CallFunctionWithExceptionHandler),
    ENTRY("RuntimeArrayCreateSingleDimBoundedArray", CreateArray),
    ENTRY("RuntimeUBound", ArrayUBound),
    ENTRY("PluginIntegerArrayGetProc", ArrayGetProc),
    ENTRY("PluginIntegerArraySetProc", ArraySetProc),
    ENTRY("PluginGetClassData", PluginGetClassData),
};

// The same names as in kEntries with quicker functions behind them. Resolve tries this table first
// when lean_services is set, and names not listed here fall through to the full table.
const Entry kLeanEntries[] = {
    ENTRY("REALLockObject", LeanLockObject),     ENTRY("REALUnlockObject", LeanUnlockObject),
    ENTRY("REALLockString", LeanLockString),     ENTRY("REALUnlockString", LeanUnlockString),
    ENTRY("memoryBlockGetPtr", LeanBlockGetPtr), ENTRY("memoryBlockGetSize", LeanBlockGetSize),
};
#undef ENTRY

}  // namespace

void* Resolve(const char* entry) {
  if (entry == nullptr) return nullptr;
  Impl* I = gCurrent.load(std::memory_order_relaxed);
  // With no instance the full table still answers; services that need one report its absence when
  // they are called.
  if (I != nullptr) {
    Lock lock(I->mu);
    if (I->withdrawn.count(entry) != 0) return nullptr;
    // A version of 0 stands for a host that does not offer this entry at all.
    if (I->options.version == 0 && std::strcmp(entry, "REALGetRBVersion") == 0) return nullptr;
    // Decided when the name is resolved: a plugin that keeps the pointer keeps this variant,
    // whatever the options say later.
    if (I->options.lean_services) {
      for (const Entry& e : kLeanEntries) {
        if (std::strcmp(e.name, entry) == 0) return e.address;
      }
    }
  }
  for (const Entry& e : kEntries) {
    if (std::strcmp(e.name, entry) == 0) return e.address;
  }
  return nullptr;
}

}  // namespace host::internal
