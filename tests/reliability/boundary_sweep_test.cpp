// Every registered MemoryBlock method on guarded blocks of many sizes, with
// offsets and counts around the boundaries, extremes and sums that wrap:
// nothing may touch a byte outside the block (the guard page faults), every
// call gives back its references, and a refusal is a standard exception with
// error number 0 or a silent neutral result.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

#include "reliability/sweep_support.h"
#include "support/host_test.h"

namespace {

// Running totals for one test. Bad outcomes are collected as text instead of asserted on the spot,
// so one bad call does not end the sweep.
struct Tally {
  int64_t calls = 0;
  int64_t raised = 0;
  std::vector<std::string> faults;
};

// Looks at the exception left by the call just made, so it has to run after each call, before the
// next one. Raising is allowed; a fault is recorded only for a non-standard class, a nonzero
// number or a nil message. `n` serves only the description, where -1 marks a receiver without
// data.
void CheckOutcome(host::Instance& h, const sweep::Method& m, int64_t n,
                  const std::vector<sweep::Value>& args, Tally& t) {
  auto e = h.take_exception();
  if (!e) return;
  ++t.raised;
  if (!sweep::IsStandardException(e->cls) || e->number != 0 || e->message_nil) {
    t.faults.push_back(sweep::Describe(m, n, args) + " raised " + e->cls + " number " +
                       std::to_string(e->number));
  }
}

// The raw 64-bit result is a reference only when the method's return type says so. Blocks and
// strings must be given back here, or the reference count checked at the end of the test would not
// be 0; other results need no release.
void ReleaseResult(host::Instance& h, const sweep::Method& m, uint64_t r) {
  if (r == 0) return;
  if (m.ret == sweep::Type::MemoryBlock) h.release(reinterpret_cast<REALmemoryBlock>(r));
  if (m.ret == sweep::Type::String) h.release(reinterpret_cast<REALstring>(r));
}

// Every size from 1 to 70, then one below, at and above 4096: 73 sizes in all.
std::vector<size_t> Sizes() {
  std::vector<size_t> s;
  for (size_t n = 1; n <= 70; ++n) s.push_back(n);
  for (size_t n : {4095u, 4096u, 4097u}) s.push_back(n);
  return s;
}

TEST(BoundarySweep, EveryExtensionMethodStaysInsideItsBlocks) {
  host::Options o;
  o.capture_log = false;
  auto h = host::Instance::load(o);
  sweep::InstallCrashReporter();
  const auto methods = sweep::ExtensionMethods(*h);
  ASSERT_FALSE(methods.empty());

  // A fixed seed repeats the same sequence on every run, so a failing call can be reproduced.
  std::mt19937_64 rng(20261222);
  Tally t;
  std::map<std::string, double> seconds;
  for (host::Guard g : {host::Guard::After, host::Guard::Before}) {
    for (size_t n : Sizes()) {
      std::vector<uint8_t> content(n);
      for (auto& b : content) b = static_cast<uint8_t>(rng());
      // One receiver serves all methods at this size, so later calls work on whatever bytes
      // earlier ones left.
      REALmemoryBlock receiver = h->guarded_block(content, g);
      const sweep::Pool pool = sweep::MakePool(*h, receiver, static_cast<int64_t>(n));
      for (const auto& m : methods) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& args : sweep::ArgumentLists(m, pool, rng, 16)) {
          // Recorded before the call, because a call that faults never returns to be described.
          sweep::SetCurrentCall(sweep::Describe(m, static_cast<int64_t>(n), args));
          ReleaseResult(*h, m, sweep::Invoke(*h, m, receiver, args));
          ++t.calls;
          CheckOutcome(*h, m, static_cast<int64_t>(n), args, t);
        }
        // Time adds up per method text over both guard sides and all sizes.
        seconds[m.text] +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
    }
  }
  // Receivers without data: nil and a block whose address is nil.
  REALmemoryBlock probe = h->guarded_block(16);
  // A receiver without data offers nothing to build arguments around, so they come from a real
  // 16-byte block.
  const sweep::Pool pool = sweep::MakePool(*h, probe, 16);
  // The cast gives both list elements the same type, which the braced list needs.
  for (REALmemoryBlock receiver : {static_cast<REALmemoryBlock>(nullptr), h->dataless_block(16)}) {
    for (const auto& m : methods) {
      for (const auto& args : sweep::ArgumentLists(m, pool, rng, 16)) {
        sweep::SetCurrentCall(sweep::Describe(m, -1, args));
        ReleaseResult(*h, m, sweep::Invoke(*h, m, receiver, args));
        ++t.calls;
        CheckOutcome(*h, m, -1, args, t);
      }
    }
  }
  std::printf("boundary sweep: %zu methods, %lld calls, %lld raised\n", methods.size(),
              static_cast<long long>(t.calls), static_cast<long long>(t.raised));
  for (const auto& [name, s] : seconds) {
    if (s > 2.0) std::printf("  slow: %.1f s  %s\n", s, name.c_str());
  }
  // Prints at most 20 faults; the check below still reports the full number.
  for (size_t i = 0; i < t.faults.size() && i < 20; ++i) ADD_FAILURE() << t.faults[i];
  EXPECT_TRUE(t.faults.empty()) << t.faults.size() << " calls raised something non-standard";
  EXPECT_EQ(h->plugin_references(), 0);
}

// The same methods on blocks starting at every alignment: each block sits
// `lead` bytes after an inaccessible page, with sentinel bytes before it and
// after it that no call may change.
TEST(BoundarySweep, EveryStartAlignmentKeepsTheSentinels) {
  host::Options o;
  o.capture_log = false;
  auto h = host::Instance::load(o);
  sweep::InstallCrashReporter();
  const auto methods = sweep::ExtensionMethods(*h);
  ASSERT_FALSE(methods.empty());
  constexpr uint8_t kBefore = 0xA5, kAfter = 0x5A;
  constexpr size_t kTrail = 64;
  std::mt19937_64 rng(1512);
  Tally t;
  std::vector<std::string> trampled;
  // Leads 1 to 15 after a page boundary give every nonzero start address modulo 16.
  for (size_t lead = 1; lead < 16; ++lead) {
    for (size_t n : {1u, 2u, 3u, 5u, 8u, 13u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 70u}) {
      std::vector<uint8_t> content(n);
      for (auto& b : content) b = static_cast<uint8_t>(rng());
      REALmemoryBlock receiver = h->guarded_block(content, host::Guard::Before, lead);
      uint8_t* data = h->data(receiver);
      std::memset(data - lead, kBefore, lead);
      // The inaccessible page lies only in front, so writes past the end are caught by these 64
      // bytes.
      std::memset(data + n, kAfter, kTrail);
      const sweep::Pool pool = sweep::MakePool(*h, receiver, static_cast<int64_t>(n));
      for (const auto& m : methods) {
        for (const auto& args : sweep::ArgumentLists(m, pool, rng, 4)) {
          sweep::SetCurrentCall(sweep::Describe(m, static_cast<int64_t>(n), args));
          ReleaseResult(*h, m, sweep::Invoke(*h, m, receiver, args));
          ++t.calls;
          CheckOutcome(*h, m, static_cast<int64_t>(n), args, t);
        }
        // Checked once per method, after all its argument lists, so a report names the method,
        // size and alignment but not the arguments.
        const bool before_ok =
            std::all_of(data - lead, data, [](uint8_t b) { return b == kBefore; });
        const bool after_ok =
            std::all_of(data + n, data + n + kTrail, [](uint8_t b) { return b == kAfter; });
        if (!before_ok || !after_ok) {
          trampled.push_back(m.text + " on " + std::to_string(n) + " bytes at alignment " +
                             std::to_string(lead) + (before_ok ? "" : " wrote before the block") +
                             (after_ok ? "" : " wrote after the block"));
          // Restores the sentinels so that the next method is not blamed for this one's damage.
          std::memset(data - lead, kBefore, lead);
          std::memset(data + n, kAfter, kTrail);
        }
      }
    }
  }
  std::printf("alignment sweep: %lld calls\n", static_cast<long long>(t.calls));
  for (size_t i = 0; i < trampled.size() && i < 20; ++i) ADD_FAILURE() << trampled[i];
  for (size_t i = 0; i < t.faults.size() && i < 20; ++i) ADD_FAILURE() << t.faults[i];
  EXPECT_TRUE(trampled.empty());
  EXPECT_EQ(h->plugin_references(), 0);
}

}  // namespace
