// Runs the suite and prints, for every "<Name>/plugin/<size>" beside
// "<Name>/anchor/<size>", the throughput of both and their ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <span>
#include <string>
#include <utility>

#include "bench_support.h"

namespace jqxbench {

host::Instance& Host() {
  static std::unique_ptr<host::Instance> h =
      host::Instance::load({.version = 2019.1, .one_thread = true, .lean_services = true});
  return *h;
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

size_t Lead(uint32_t seed) {
  if (seed == 1 || seed == 3) return 1024;
  if (seed == 2 || seed == 4) return 2048;
  return 0;
}

REALmemoryBlock Placed(std::span<const uint8_t> bytes, size_t lead) {
  return Host().guarded_block(bytes, host::Guard::Before, lead);
}

REALmemoryBlock Shared(size_t n, uint32_t seed) {
  static std::map<std::pair<size_t, uint32_t>, REALmemoryBlock> blocks;
  // The null entry reserves the slot; fresh is true only for a new key, so a block is filled and
  // placed once.
  auto [it, fresh] = blocks.emplace(std::make_pair(n, seed), nullptr);
  if (fresh) {
    const std::vector<uint8_t> bytes = seed == 0 ? std::vector<uint8_t>(n) : RandomBytes(n, seed);
    it->second = Placed(bytes, Lead(seed));
  }
  return it->second;
}

}  // namespace jqxbench

namespace {

// The glibc tunables that keep its string functions to a level's instruction
// sets, so that memchr, memcmp, memmove, memset and memmem run the forms a
// processor of that level gets.
const char* TunablesOf(const std::string& level) {
  if (level == "avx2") return "glibc.cpu.hwcaps=-AVX512F,-AVX512BW,-AVX512VL,-AVX512DQ,-AVX512CD";
  if (level == "sse2") {
    return "glibc.cpu.hwcaps=-AVX512F,-AVX512BW,-AVX512VL,-AVX512DQ,-AVX512CD,-AVX2,-AVX,-BMI1,"
           "-BMI2,-LZCNT,-MOVBE,-FMA,-SSE4_1,-SSE4_2,-SSSE3,-POPCNT";
  }
  return "";
}

// An executable built for a level runs at it: the plugin's kernels through
// JQX_CPU_LEVEL and glibc through its tunables, both read once at start, so
// the process starts itself again with them when they are not set yet.
// --level_environment prints the two settings and ends (for runs under a
// tool, bench/percall.py, that are to see no second start).
void RunAtLevel(int argc, char** argv) {
  const std::string level = jqxbench::kBenchLevel;
  const char* tunables = TunablesOf(level);
  if (argc == 2 && std::strcmp(argv[1], "--level_environment") == 0) {
    if (!level.empty())
      std::printf("JQX_CPU_LEVEL=%s\nGLIBC_TUNABLES=%s\n", level.c_str(), tunables);
    std::exit(0);
  }
  if (level.empty()) return;
  const char* cpu = std::getenv("JQX_CPU_LEVEL");
  const char* glibc = std::getenv("GLIBC_TUNABLES");
  const bool set = cpu != nullptr && level == cpu &&
                   (*tunables == 0 ? glibc == nullptr || *glibc == 0
                                   : glibc != nullptr && std::strcmp(glibc, tunables) == 0);
  if (set) return;
  setenv("JQX_CPU_LEVEL", level.c_str(), 1);
  if (*tunables != 0) {
    setenv("GLIBC_TUNABLES", tunables, 1);
  } else {
    unsetenv("GLIBC_TUNABLES");
  }
  execv("/proc/self/exe", argv);
  std::perror("jqx_bench: starting at the level");
  std::exit(1);
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // With repetitions the library also reports aggregates such as mean and median, which must
      // not compete as fastest time.
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      // Interference from the rest of the machine only ever adds time, so
      // with --benchmark_repetitions the fastest repetition stands for the
      // benchmark.
      double bps = 0;
      auto it = r.counters.find("bytes_per_second");
      if (it != r.counters.end()) bps = it->second;
      // The adjusted time is per iteration in the benchmark's own unit, which is nanoseconds
      // unless a benchmark changes it.
      const Time t{r.GetAdjustedRealTime(), bps};
      auto [slot, fresh] = times_.emplace(r.run_name.str(), t);
      if (!fresh && t.ns < slot->second.ns) slot->second = t;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const char* level = std::getenv("JQX_CPU_LEVEL");
    const char* glibc = std::getenv("GLIBC_TUNABLES");
    std::printf("\nlevel %s, anchors built with %s, GLIBC_TUNABLES=%s\n",
                level != nullptr ? level : "(the processor's)", jqxbench::kAnchorArch,
                glibc != nullptr ? glibc : "");
    std::printf("\n%-46s %11s %11s %11s %11s %7s\n", "kernel/size", "plugin ns", "anchor ns",
                "plugin GB/s", "anchor GB/s", "ratio");
    for (const auto& [name, t] : times_) {
      auto pos = name.find("/plugin/");
      if (pos == std::string::npos) continue;
      std::string anchor = name.substr(0, pos) + "/anchor/" + name.substr(pos + 8);
      auto a = times_.find(anchor);
      if (a == times_.end()) continue;
      std::string label = name.substr(0, pos) + "/" + name.substr(pos + 8);
      std::printf("%-46s %11.2f %11.2f %11.2f %11.2f %7.2f\n", label.c_str(), t.ns, a->second.ns,
                  t.bps / 1e9, a->second.bps / 1e9, a->second.ns / t.ns);
    }
    PrintScaling();
  }

  // Rows run at several thread counts: each row's throughput at N threads
  // over its own at one, the plugin's beside its anchor's.
  void PrintScaling() const {
    bool header = false;
    for (const auto& [name, t] : times_) {
      const auto pos = name.find("/plugin/");
      const auto threads = name.rfind("/threads:");
      if (pos == std::string::npos || threads == std::string::npos) continue;
      const std::string base = name.substr(0, threads);
      const std::string count = name.substr(threads + 9);
      if (count == "1") continue;
      const std::string anchor = name.substr(0, pos) + "/anchor/" + name.substr(pos + 8);
      const std::string anchor_base = anchor.substr(0, anchor.rfind("/threads:"));
      const auto p1 = times_.find(base + "/threads:1");
      const auto a = times_.find(anchor);
      const auto a1 = times_.find(anchor_base + "/threads:1");
      if (p1 == times_.end() || a == times_.end() || a1 == times_.end()) continue;
      if (p1->second.bps <= 0 || a1->second.bps <= 0 || a->second.bps <= 0) continue;
      if (!header) {
        std::printf("\n%-46s %8s %15s %15s %12s\n", "threads", "count", "plugin scaling",
                    "anchor scaling", "plugin/anchor");
        header = true;
      }
      const double ps = t.bps / p1->second.bps, as = a->second.bps / a1->second.bps;
      std::printf("%-46s %8s %15.2f %15.2f %12.2f\n", name.substr(0, pos).c_str(), count.c_str(),
                  ps, as, ps / as);
    }
  }

 private:
  struct Time {
    double ns;
    double bps;
  };
  // Keys sort as text, so the sizes of one kernel print as 16777216, 262144, 4096, 64.
  std::map<std::string, Time> times_;
};

}  // namespace

int main(int argc, char** argv) {
  RunAtLevel(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
