// Runs the suite and prints, for every "<Name>/plugin/<size>" beside
// "<Name>/anchor/<size>", the throughput of both and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>

#include "bench_support.h"

namespace jqxbench {

host::Instance& Host() {
  static std::unique_ptr<host::Instance> h = host::Instance::load({.version = 2019.1});
  return *h;
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

}  // namespace jqxbench

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      // With --benchmark_repetitions the median stands for the benchmark.
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type != Run::RT_Iteration && !median) continue;
      const std::string name = r.run_name.str();
      if (!median && medians_.count(name) != 0) continue;
      double bps = 0;
      auto it = r.counters.find("bytes_per_second");
      if (it != r.counters.end()) bps = it->second;
      times_[name] = {r.GetAdjustedRealTime(), bps};
      if (median) medians_.insert(name);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-52s %12s %12s %8s\n", "kernel/size", "plugin GB/s", "anchor GB/s", "ratio");
    for (const auto& [name, t] : times_) {
      auto pos = name.find("/plugin/");
      if (pos == std::string::npos) continue;
      std::string anchor = name.substr(0, pos) + "/anchor/" + name.substr(pos + 8);
      auto a = times_.find(anchor);
      if (a == times_.end()) continue;
      std::string label = name.substr(0, pos) + "/" + name.substr(pos + 8);
      std::printf("%-52s %12.2f %12.2f %8.2f\n", label.c_str(), t.bps / 1e9, a->second.bps / 1e9,
                  a->second.ns / t.ns);
    }
  }

 private:
  struct Time {
    double ns;
    double bps;
  };
  std::map<std::string, Time> times_;
  std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
