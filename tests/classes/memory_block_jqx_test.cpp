// The class MemoryBlockJQX through the host: its state table, its failure
// table, the copies its constructors make and the references its view holds.
#include <gtest/gtest.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "plugin/declarations.h"
#include "support/bytes.h"
#include "support/host_test.h"

namespace {

// Runs MemoryBlockJQX through a test host and checks it from outside, by its three properties and
// by the references held on its view. The fixture looks up methods and getters by name, and most
// tests build an object, call one operation and compare Address, Size and Memory with the state
// expected. Storage and view change together: a successful allocation replaces both, a failed
// constructor or create leaves neither, and a failed resize leaves both untouched. Tests that gain
// or lose a view announce the change in held references with expect_retained before the call that
// causes it.
constexpr int64_t kHuge = int64_t{1} << 62;  // no allocator grants this

// Huge requests abort under ASan unless it may return nil.
bool AllocatorMayRefuse() {
#if defined(__SANITIZE_ADDRESS__)
  // An unset variable counts as a refusal not being allowed. The search is for this exact text, so
  // another spelling of the same option leads to a skipped test.
  const char* o = std::getenv("ASAN_OPTIONS");
  return o != nullptr && std::strstr(o, "allocator_may_return_null=1") != nullptr;
#else
  return true;
#endif
}

class MemoryBlockJQXTest : public HostTest {
 protected:
  void SetUp() override {
    // The base goes first because the lookups below already use the host.
    HostTest::SetUp();
    constexpr const char* C = "MemoryBlockJQX";
    // The signatures are written by hand next to the declaration constants, so a changed parameter
    // list has to be changed here and in the matching member as well.
    resize = h().method<bool(REALobject, int64_t)>(C, jqx::decl::Resize);
    close = h().method<void(REALobject)>(C, jqx::decl::MemClose);
    create = h().method<bool(REALobject, int64_t)>(C, jqx::decl::CreateMem);
    ctor = h().method<void(REALobject)>(C, jqx::decl::Constructor);
    ctorSize = h().method<void(REALobject, int64_t)>(C, jqx::decl::ConstructorSize);
    ctorMem = h().method<void(REALobject, REALmemoryBlock)>(C, jqx::decl::ConstructorMem);
    ctorMemSize = h().method<void(REALobject, REALmemoryBlock, int64_t, int64_t)>(
        C, jqx::decl::ConstructorMemSize);
    ctorStr = h().method<void(REALobject, REALstring)>(C, jqx::decl::ConstructorStr);
    ctorStrSize = h().method<void(REALobject, REALstring, int64_t, int64_t)>(
        C, jqx::decl::ConstructorStrSize);
    address = Getter<int64_t>("Address");
    size = Getter<int64_t>("Size");
    memory = Getter<REALmemoryBlock>("Memory");
  }

  template <class T>
  host::Fn<T(REALobject, intptr_t)> Getter(const char* name) {
    // The getters take a second integer argument after the object; the tests pass 0 for it
    // throughout.
    return h().property<T(REALobject, intptr_t)>("MemoryBlockJQX", name);
  }

  // A new object, constructed without arguments as the host does first.
  REALobject NewObject() {
    REALobject obj = h().new_object("MemoryBlockJQX");
    ctor(obj);
    return obj;
  }
  // Storage as the object sees it, read through its Address.
  Bytes Stored(REALobject obj) {
    // Returns a copy, so a result stays valid after a later resize or close. An empty object gives
    // address 0 and size 0, hence an empty range and no read.
    const auto* p = reinterpret_cast<const uint8_t*>(address(obj, 0));
    return Bytes(p, p + size(obj, 0));
  }
  // Empty means these three together: no size, no address and no view. Checking one alone would
  // miss an object that dropped its storage but kept its view.
  void ExpectEmpty(REALobject obj) {
    EXPECT_EQ(size(obj, 0), 0);
    EXPECT_EQ(address(obj, 0), 0);
    EXPECT_EQ(memory(obj, 0), nullptr);
  }
  // An Allocated object of n bytes 1, 2, 3, ...
  REALobject Allocated(int64_t n) {
    REALobject obj = NewObject();
    // The object goes from no view to one and keeps a reference to it, hence +1. A test that later
    // empties this object announces -1.
    h().expect_retained(1);
    ctorSize(obj, n);
    auto* p = reinterpret_cast<uint8_t*>(address(obj, 0));
    // Counting from 1 tells these bytes from zeroed storage. The cast wraps for large n: index 254
    // holds 255 and index 255 holds 0.
    for (int64_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(i + 1);
    return obj;
  }

  host::Fn<bool(REALobject, int64_t)> resize, create;
  host::Fn<void(REALobject)> close, ctor;
  host::Fn<void(REALobject, int64_t)> ctorSize;
  host::Fn<void(REALobject, REALmemoryBlock)> ctorMem;
  // After the source come the size and then the offset: 4, 2 over the bytes 1 to 8 selects 3, 4,
  // 5, 6. Both are int64_t, so swapped arguments would compile.
  host::Fn<void(REALobject, REALmemoryBlock, int64_t, int64_t)> ctorMemSize;
  host::Fn<void(REALobject, REALstring)> ctorStr;
  host::Fn<void(REALobject, REALstring, int64_t, int64_t)> ctorStrSize;
  host::Fn<int64_t(REALobject, intptr_t)> address, size;
  host::Fn<REALmemoryBlock(REALobject, intptr_t)> memory;
};

#if defined(__GLIBC__)
// The bytes the C heap has handed out and not taken back, as glibc counts them.
size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  // Large blocks may be mapped directly instead of coming from the arena, and glibc counts those
  // in hblkhd. Without that term a leak of 256 KiB blocks could go unseen.
  return m.uordblks + m.hblkhd;
}

// Every constructor that replaces the storage of a used object frees the old
// one: a hundred rounds of each leave the heap as it was, give or take the
// host's own records (a leak would keep 100 x 3 x 256 KiB).
TEST_F(MemoryBlockJQXTest, ReplacedStorageGoesBackToTheHeap) {
  constexpr int64_t kBytes = 256 * 1024;
  REALobject obj = Allocated(kBytes);
  REALmemoryBlock source = h().block(kBytes, 0x5A);
  REALstring text = h().string(std::string(kBytes, 'a'));
  // Taken once the object, the source and the text exist, so the difference shows what the loop
  // alone adds.
  const size_t before = HeapInUse();
  for (int round = 0; round < 100; ++round) {
    // The three calls work on the same object, and each finds storage left by the one before. No
    // change in references is announced, since an old view is given up for every new one.
    ctorSize(obj, kBytes);
    ctorMemSize(obj, source, kBytes, 0);
    ctorStrSize(obj, text, kBytes, 0);
  }
  EXPECT_EQ(size(obj, 0), kBytes);
  const size_t after = HeapInUse();
  // The allowance is 4 x 256 KiB = 1 MiB. A single constructor that leaked once a round would
  // already keep 100 x 256 KiB = 25 MiB.
  EXPECT_LT(after, before + 4 * static_cast<size_t>(kBytes)) << "in use before " << before;
}
#endif

TEST_F(MemoryBlockJQXTest, NewObjectIsEmptyAndClosingItDoesNothing) {
  REALobject obj = NewObject();
  ExpectEmpty(obj);
  close(obj);
  ExpectEmpty(obj);
}

TEST_F(MemoryBlockJQXTest, SizedConstructorGivesZeroedStorageSharedWithItsView) {
  REALobject obj = NewObject();
  h().expect_retained(1);
  ctorSize(obj, 16);
  EXPECT_EQ(size(obj, 0), 16);
  // An assertion that stops the test, because Stored reads through this address on the next line.
  ASSERT_NE(address(obj, 0), 0);
  EXPECT_EQ(Stored(obj), Bytes(16, 0));
  REALmemoryBlock view = memory(obj, 0);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(h().size(view), 0);  // a view of unknown size
  // Bytes written through Memory read back through a block made from Address.
  h().data(view)[5] = 0xAB;
  auto fromPtr = h().method<REALmemoryBlock(int64_t)>("", jqx::decl::newMemoryblockPtr);
  REALmemoryBlock other = fromPtr(address(obj, 0));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(h().data(other)[5], 0xAB);
}

TEST_F(MemoryBlockJQXTest, MemoryIsTheSameBlockUntilTheStorageChanges) {
  REALobject obj = Allocated(4);
  REALmemoryBlock first = memory(obj, 0);
  REALmemoryBlock again = memory(obj, 0);
  EXPECT_EQ(first, again);
  // The object's reference and the two handed to the test.
  EXPECT_EQ(h().refcount(first), 3);
  ASSERT_TRUE(resize(obj, 8));
  REALmemoryBlock after = memory(obj, 0);
  // The test still holds references to the old view, so its memory cannot have been reused and
  // different pointers do mean different blocks.
  EXPECT_NE(after, first);
  EXPECT_EQ(h().refcount(after), 2);
  // The object gave its reference to the old view back.
  EXPECT_EQ(h().refcount(first), 2);
}

TEST_F(MemoryBlockJQXTest, SizedConstructorRefusesSizesBelowOne) {
  for (int64_t n : {int64_t{0}, int64_t{-1}}) {
    SCOPED_TRACE(n);
    // Starts from a filled object to show that a refused size also drops the earlier storage.
    // Resize differs here: it refuses the same sizes but keeps what it has.
    REALobject obj = Allocated(8);
    h().expect_retained(-1);  // the previous view is given up
    ctorSize(obj, n);
    ExpectException("UnsupportedOperationException", "Size must be greater than zero.");
    ExpectEmpty(obj);
  }
}

TEST_F(MemoryBlockJQXTest, CreateReplacesOrEmpties) {
  REALobject obj = Allocated(4);
  REALmemoryBlock before = memory(obj, 0);
  EXPECT_TRUE(create(obj, 8));
  EXPECT_EQ(Stored(obj), Bytes(8, 0));
  EXPECT_NE(memory(obj, 0), before);
  // Covers both failing calls below: the first gives up the view, the second finds the object
  // already empty and has nothing left to release.
  h().expect_retained(-1);
  EXPECT_FALSE(create(obj, 0));
  ExpectEmpty(obj);
  EXPECT_FALSE(create(obj, -5));
  ExpectEmpty(obj);
  h().expect_retained(1);
  EXPECT_TRUE(create(obj, 3));
  EXPECT_EQ(Stored(obj), Bytes(3, 0));
}

TEST_F(MemoryBlockJQXTest, ResizeKeepsThePrefix) {
  REALobject obj = Allocated(4);
  EXPECT_TRUE(resize(obj, 6));
  // Growing from 4 to 6 bytes keeps the four old ones and clears the two new ones; shrinking to 2
  // then cuts the tail off.
  EXPECT_EQ(Stored(obj), (Bytes{1, 2, 3, 4, 0, 0}));
  EXPECT_TRUE(resize(obj, 2));
  EXPECT_EQ(Stored(obj), (Bytes{1, 2}));
  REALmemoryBlock view = memory(obj, 0);
  // Compares pointers and not contents, so a view still pointing at storage from before a resize
  // would be caught.
  EXPECT_EQ(h().data(view), reinterpret_cast<uint8_t*>(address(obj, 0)));
}

TEST_F(MemoryBlockJQXTest, ResizeBelowOneChangesNothing) {
  REALobject obj = Allocated(4);
  REALmemoryBlock view = memory(obj, 0);
  // The address is kept as well as the view, since a reallocation that copied the same four bytes
  // would pass a comparison of contents.
  const int64_t where = address(obj, 0);
  EXPECT_FALSE(resize(obj, 0));
  EXPECT_FALSE(resize(obj, -1));
  EXPECT_EQ(address(obj, 0), where);
  EXPECT_EQ(Stored(obj), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(memory(obj, 0), view);
}

TEST_F(MemoryBlockJQXTest, ResizeOfAnEmptyObjectAllocates) {
  REALobject obj = NewObject();
  // Starting from empty, resize acts as an allocation and the object gains a view. A resize
  // between two valid sizes swaps views and needs no announcement.
  h().expect_retained(1);
  EXPECT_TRUE(resize(obj, 5));
  EXPECT_EQ(size(obj, 0), 5);
  EXPECT_NE(address(obj, 0), 0);
  EXPECT_NE(memory(obj, 0), nullptr);
}

TEST_F(MemoryBlockJQXTest, CloseEmptiesAndGivesUpTheView) {
  REALobject obj = Allocated(4);
  REALmemoryBlock view = memory(obj, 0);
  // One reference is the object's and one was handed to the test by Memory. The second close below
  // must not release anything again, as the announced -1 is used up by the first.
  EXPECT_EQ(h().refcount(view), 2);
  h().expect_retained(-1);
  close(obj);
  ExpectEmpty(obj);
  EXPECT_EQ(h().refcount(view), 1);  // only the test's
  close(obj);
}

TEST_F(MemoryBlockJQXTest, DestructionReleasesTheView) {
  REALobject obj = Allocated(4);
  REALmemoryBlock view = memory(obj, 0);
  // Gives back the test's own reference, so that the object's is the last one. The view surviving
  // this line and dying with the object shows who kept it alive.
  h().release(view);
  ASSERT_TRUE(h().alive(view));
  h().release(obj);  // the last reference: the host runs the destructor
  EXPECT_FALSE(h().alive(obj));
  EXPECT_FALSE(h().alive(view));
}

TEST_F(MemoryBlockJQXTest, ConstructorFromMemoryBlockCopies) {
  REALmemoryBlock mem = h().guarded_block(Bytes{1, 2, 3, 4, 5});
  REALobject obj = NewObject();
  h().expect_retained(1);
  ctorMem(obj, mem);
  EXPECT_EQ(Stored(obj), (Bytes{1, 2, 3, 4, 5}));
  // Writing to the source afterwards tells a copy from storage shared with the block.
  h().data(mem)[0] = 9;
  EXPECT_EQ(Stored(obj), (Bytes{1, 2, 3, 4, 5}));
}

TEST_F(MemoryBlockJQXTest, ConstructorFromPartOfAMemoryBlock) {
  REALmemoryBlock mem = h().guarded_block(Bytes{1, 2, 3, 4, 5, 6, 7, 8});
  REALobject obj = NewObject();
  // One reference for three constructor calls: the first gains a view, the other two replace it
  // and leave the count unchanged.
  h().expect_retained(1);
  // The offset counts from 0, so size 4 at offset 2 takes the indexes 2 to 5, which hold 3, 4, 5,
  // 6.
  ctorMemSize(obj, mem, 4, 2);
  EXPECT_EQ(Stored(obj), (Bytes{3, 4, 5, 6}));
  // Up to the last byte of a guarded source.
  ctorMemSize(obj, mem, 3, 5);
  EXPECT_EQ(Stored(obj), (Bytes{6, 7, 8}));
  ctorMemSize(obj, mem, 8, 0);
  EXPECT_EQ(Stored(obj), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(MemoryBlockJQXTest, ConstructorsFromStrings) {
  REALobject obj = NewObject();
  h().expect_retained(1);
  // Five bytes as stored: no conversion of the UTF-8 text.
  ctorStr(obj, h().string("h\xC3\xA9ll"));
  // Size counts bytes and not characters: the four characters take five bytes, as the accented one
  // is stored in two.
  EXPECT_EQ(size(obj, 0), 5);
  EXPECT_EQ(Stored(obj), (Bytes{'h', 0xC3, 0xA9, 'l', 'l'}));
  ctorStrSize(obj, h().string("hello"), 3, 1);
  EXPECT_EQ(Stored(obj), (Bytes{'e', 'l', 'l'}));
  ctorStrSize(obj, h().string("hello"), 5, 0);
  EXPECT_EQ(Stored(obj), (Bytes{'h', 'e', 'l', 'l', 'o'}));
}

TEST_F(MemoryBlockJQXTest, ConstructorFromItsOwnMemoryReadsTheOldBytes) {
  REALobject obj = Allocated(6);
  REALmemoryBlock own = memory(obj, 0);
  // The source is a view of the very storage being replaced, so the bytes have to be copied before
  // the old storage is freed. The view reports no size, so no upper limit applies; offset 2 and
  // size 3 over 1 to 6 give 3, 4, 5.
  ctorMemSize(obj, own, 3, 2);
  EXPECT_EQ(Stored(obj), (Bytes{3, 4, 5}));
}

// One row of the failure table: the kind of source to build, the constructor form to call and the
// exception expected. With ranged false the form without a range is called, and size and offset
// are not used.
struct SourceFailure {
  const char* name;
  const char* source;  // "nil", "empty", "foreign", "dataless", "block", "nilstr", "emptystr"
  bool ranged;
  int64_t size;
  int64_t offset;
  const char* cls;
  const char* message;
};

// By name: gtest would otherwise print the raw bytes, padding included.
void PrintTo(const SourceFailure& c, std::ostream* os) { *os << c.name; }

class ConstructorFailures : public MemoryBlockJQXTest,
                            public testing::WithParamInterface<SourceFailure> {};

TEST_P(ConstructorFailures, RaiseAndLeaveTheObjectEmpty) {
  const SourceFailure& c = GetParam();
  static uint8_t foreign[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::string s = c.source;
  REALobject obj = Allocated(8);
  // The object starts with a view and has to end without one, whichever check rejects the
  // arguments.
  h().expect_retained(-1);
  // Picks the string constructors; "str" stands for the text hello. A name matched neither here
  // nor in the chain below ends up as the guarded block of 1 to 8, as "block" does.
  if (s == "nilstr" || s == "emptystr" || s == "str") {
    REALstring str = s == "nilstr" ? nullptr : h().string(s == "str" ? "hello" : "");
    c.ranged ? ctorStrSize(obj, str, c.size, c.offset) : ctorStr(obj, str);
  } else {
    REALmemoryBlock mem = s == "nil"        ? nullptr
                          : s == "empty"    ? h().block(Bytes{})
                          : s == "foreign"  ? h().foreign_block(foreign)
                          : s == "dataless" ? h().dataless_block(8)
                                            : h().guarded_block(Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    c.ranged ? ctorMemSize(obj, mem, c.size, c.offset) : ctorMem(obj, mem);
  }
  ExpectException(c.cls, c.message);
  ExpectEmpty(obj);
}

// Nil strings are expected to raise this same text, although it speaks of a memory block.
constexpr const char* kNil = "Memoryblock is nil";
constexpr const char* kSize = "Size must be greater than zero.";
constexpr const char* kNilObj = "NilObjectException";
constexpr const char* kUnsup = "UnsupportedOperationException";
constexpr const char* kOOB = "OutOfBoundsException";

// The upper limit for Offset is the length less 1, and for Size the length less the offset: with 8
// bytes and offset 2, Size may reach 6, so 7 fails. A size of INT64_MAX at offset 1 must be
// reported against 7, which an overflowing sum of offset and size could not do. A source of length
// 0 leaves the range 0 to -1, so even offset 0 is too big. An unknown size drops the upper limits,
// but a negative offset is still refused.
INSTANTIATE_TEST_SUITE_P(
    MemoryBlockJQX, ConstructorFailures,
    testing::Values(
        SourceFailure{"Mem_nil", "nil", false, 0, 0, kNilObj, kNil},
        SourceFailure{"Mem_empty", "empty", false, 0, 0, kUnsup, kSize},
        SourceFailure{"Mem_unknown_size", "foreign", false, 0, 0, kUnsup, kSize},
        SourceFailure{"Mem_without_data", "dataless", false, 0, 0, kUnsup, kSize},
        SourceFailure{"MemSize_nil", "nil", true, 4, 0, kNilObj, kNil},
        SourceFailure{"MemSize_zero", "block", true, 0, 0, kUnsup, kSize},
        SourceFailure{"MemSize_negative", "block", true, -1, 0, kUnsup, kSize},
        SourceFailure{"MemSize_negative_offset", "block", true, 4, -1, kOOB,
                      "The parameter Offset to method MemoryBlockJQX.Constructor is too small. "
                      "Range is 0 to 7, but value is -1."},
        SourceFailure{"MemSize_offset_at_end", "block", true, 1, 8, kOOB,
                      "The parameter Offset to method MemoryBlockJQX.Constructor is too big. "
                      "Range is 0 to 7, but value is 8."},
        SourceFailure{"MemSize_past_end", "block", true, 7, 2, kOOB,
                      "The parameter Size to method MemoryBlockJQX.Constructor is too big. "
                      "Range is 0 to 6, but value is 7."},
        SourceFailure{"MemSize_overflowing", "block", true, INT64_MAX, 1, kOOB,
                      "The parameter Size to method MemoryBlockJQX.Constructor is too big. "
                      "Range is 0 to 7, but value is 9223372036854775807."},
        SourceFailure{"MemSize_unknown_size_negative_offset", "foreign", true, 4, -2, kOOB,
                      "The parameter Offset to method MemoryBlockJQX.Constructor is too small. "
                      "Range is 0 to -1, but value is -2."},
        SourceFailure{"MemSize_without_data", "dataless", true, 4, 0, kOOB,
                      "The parameter Offset to method MemoryBlockJQX.Constructor is too big. "
                      "Range is 0 to -1, but value is 0."},
        SourceFailure{"Str_nil", "nilstr", false, 0, 0, kNilObj, kNil},
        SourceFailure{"Str_empty", "emptystr", false, 0, 0, kUnsup, kSize},
        SourceFailure{"StrSize_nil", "nilstr", true, 4, 0, kNilObj, kNil},
        SourceFailure{"StrSize_zero", "str", true, 0, 0, kUnsup, kSize},
        SourceFailure{"StrSize_past_end", "str", true, 4, 2, kOOB,
                      "The parameter Size to method MemoryBlockJQX.Constructor is too big. "
                      "Range is 0 to 3, but value is 4."},
        SourceFailure{"StrSize_empty_string", "emptystr", true, 1, 0, kOOB,
                      "The parameter Offset to method MemoryBlockJQX.Constructor is too big. "
                      "Range is 0 to -1, but value is 0."}),
    [](const testing::TestParamInfo<SourceFailure>& info) { return std::string(info.param.name); });

TEST_F(MemoryBlockJQXTest, RangedConstructorTrustsASourceOfUnknownSize) {
  uint8_t foreign[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  REALobject obj = NewObject();
  h().expect_retained(1);
  // The block cannot tell its length, so the range is taken as given and the caller has to make
  // sure it fits. Size 4 at offset 3 reads the indexes 3 to 6, within the eight bytes here.
  ctorMemSize(obj, h().foreign_block(foreign), 4, 3);
  EXPECT_EQ(Stored(obj), (Bytes{4, 5, 6, 7}));
}

// The host cannot make the view: every allocating operation fails as if the
// allocator had refused, and nothing leaks.
TEST_F(MemoryBlockJQXTest, ViewTheHostCannotMakeFailsEveryAllocation) {
  // Both sources are made before a fault is set, so that the failing creation is the view's and
  // not theirs.
  REALmemoryBlock mem = h().block(Bytes{1, 2, 3, 4});
  REALstring str = h().string("abcd");
  struct Case {
    const char* name;
    std::function<void(REALobject)> call;
  } ctors[] = {
      {"Size", [&](REALobject o) { ctorSize(o, 4); }},
      {"Mem", [&](REALobject o) { ctorMem(o, mem); }},
      {"MemSize", [&](REALobject o) { ctorMemSize(o, mem, 2, 1); }},
      {"Str", [&](REALobject o) { ctorStr(o, str); }},
      {"StrSize", [&](REALobject o) { ctorStrSize(o, str, 2, 1); }},
  };
  for (const Case& c : ctors) {
    SCOPED_TRACE(c.name);
    REALobject obj = Allocated(8);
    const int64_t failedBefore = h().failed_creations();
    // Set after Allocated, which needs a view of its own to succeed. The counter checked below
    // must rise by exactly one, which proves that the constructor reached the failing step.
    h().fail_creation(1);
    h().expect_retained(-1);
    c.call(obj);
    EXPECT_EQ(h().failed_creations(), failedBefore + 1);
    ExpectException("OutOfMemoryException", "Failed to allocate memory");
    ExpectEmpty(obj);
    // Cleared before the next round, whose Allocated has to create a view again.
    h().clear_faults();
  }

  REALobject obj = Allocated(4);
  h().fail_creation(1);
  h().expect_retained(-1);
  EXPECT_FALSE(create(obj, 4));
  ExpectEmpty(obj);
  h().clear_faults();

  obj = Allocated(4);
  REALmemoryBlock view = memory(obj, 0);
  // No -1 is announced here: unlike create and the constructors, a resize that fails must keep the
  // old bytes and the same view.
  h().fail_creation(1);
  EXPECT_FALSE(resize(obj, 16));
  EXPECT_EQ(Stored(obj), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(memory(obj, 0), view);
}

TEST_F(MemoryBlockJQXTest, SizesTheAllocatorRefuses) {
  if (!AllocatorMayRefuse()) GTEST_SKIP() << "needs ASAN_OPTIONS=allocator_may_return_null=1";
  REALobject obj = Allocated(4);
  REALmemoryBlock view = memory(obj, 0);
  EXPECT_FALSE(resize(obj, kHuge));
  EXPECT_FALSE(resize(obj, INT64_MAX));
  EXPECT_EQ(Stored(obj), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(memory(obj, 0), view);

  h().expect_retained(-1);
  EXPECT_FALSE(create(obj, kHuge));
  ExpectEmpty(obj);

  // The failed create left the object empty, so a new one is needed for the next -1 to have a view
  // to give up.
  obj = Allocated(4);
  h().expect_retained(-1);
  ctorSize(obj, kHuge);
  ExpectException("OutOfMemoryException", "Failed to allocate memory");
  ExpectEmpty(obj);

  // Only a source of unknown size lets a huge range through to the allocator.
  uint8_t foreign[4] = {};
  obj = Allocated(4);
  h().expect_retained(-1);
  // The source has four bytes, so the allocation has to fail before copying starts; otherwise the
  // copy would run far past its end.
  ctorMemSize(obj, h().foreign_block(foreign), kHuge, 0);
  ExpectException("OutOfMemoryException", "Failed to allocate memory");
  ExpectEmpty(obj);
}

// A host that does not offer PtrToMemoryBlock. The class then works without a view, whereas a view
// that the host offers but fails to create counts as running out of memory.
class MemoryBlockJQXWithoutViews : public MemoryBlockJQXTest {
  host::Options options() const override { return {.withdrawn = {"PtrToMemoryBlock"}}; }
};

TEST_F(MemoryBlockJQXWithoutViews, StorageWithoutAView) {
  REALobject obj = NewObject();
  // No retained reference is announced, because there is no view to hold.
  ctorSize(obj, 8);
  EXPECT_EQ(size(obj, 0), 8);
  EXPECT_NE(address(obj, 0), 0);
  EXPECT_EQ(memory(obj, 0), nullptr);
  EXPECT_TRUE(resize(obj, 12));
  EXPECT_EQ(Stored(obj), Bytes(12, 0));
  close(obj);
  ExpectEmpty(obj);
}

class MemoryBlockJQXRegistration : public HostTest, public testing::WithParamInterface<double> {
  host::Options options() const override { return {.version = GetParam()}; }
};

TEST_P(MemoryBlockJQXRegistration, ClassWithItsMethodsAndProperties) {
  int classes = 0, methods = 0, properties = 0;
  for (const host::Registration& r : h().registrations()) {
    // The space after the name keeps out classes whose longer names merely begin with it.
    if (r.kind == "class" && r.text.rfind("MemoryBlockJQX ", 0) == 0) {
      ++classes;
      EXPECT_EQ(r.text, "MemoryBlockJQX data=32 methods=9 properties=3");
      EXPECT_EQ(r.data_size, 32u);
    }
    // Methods and properties arrive as records of their own, so counting them checks the totals in
    // the class record. The nine methods are six constructors plus Resize, MemClose and CreateMem.
    if (r.owner != "MemoryBlockJQX") continue;
    if (r.kind == "method") ++methods;
    if (r.kind == "property") {
      ++properties;
      // A null setter makes the property read-only, which fits values that change only through the
      // methods.
      EXPECT_EQ(r.setter, nullptr) << r.text;
    }
  }
  EXPECT_EQ(classes, 1);
  EXPECT_EQ(methods, 9);
  EXPECT_EQ(properties, 3);
}

INSTANTIATE_TEST_SUITE_P(BothForms, MemoryBlockJQXRegistration, testing::Values(2019.1, 3000.0));

}  // namespace
