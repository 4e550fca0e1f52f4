// Guarded blocks: the bytes sit flush against an inaccessible page, so one
// byte too far faults at once instead of going unnoticed.
#include <gtest/gtest.h>

#include "support/bytes.h"
#include "support/host_test.h"

namespace {

using HostGuardDeathTest = HostTest;

uint8_t Read(const uint8_t* p) { return *static_cast<const volatile uint8_t*>(p); }

TEST_F(HostGuardDeathTest, OneByteTooFarFaults) {
  for (size_t n : {size_t{1}, size_t{15}, size_t{4096}, size_t{5000}}) {
    SCOPED_TRACE(n);
    REALmemoryBlock after = h().guarded_block(n, 0xAB);
    uint8_t* p = h().data(after);
    EXPECT_EQ(Read(p), 0xAB);
    EXPECT_EQ(Read(p + n - 1), 0xAB);
    p[n - 1] = 1;
    EXPECT_EQ(h().size(after), static_cast<int64_t>(n));
    EXPECT_DEATH(Read(p + n), "");

    REALmemoryBlock before = h().guarded_block(n, 0xCD, host::Guard::Before);
    uint8_t* q = h().data(before);
    EXPECT_EQ(Read(q + n - 1), 0xCD);
    EXPECT_DEATH(Read(q - 1), "");
  }
}

TEST_F(HostGuardDeathTest, KeepsTheBytesItWasGiven) {
  REALmemoryBlock b = h().guarded_block({1, 2, 3});
  EXPECT_BYTES_EQ(h().bytes(b), (Bytes{1, 2, 3}));
  REALmemoryBlock empty = h().guarded_block(0);
  EXPECT_EQ(h().size(empty), 0);
  EXPECT_DEATH(Read(h().data(empty)), "");
}

}  // namespace
