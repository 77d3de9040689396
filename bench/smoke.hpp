#pragma once
// The benchmarks' smoke runs (ctest sets QV_BENCH_SMOKE): every case runs and
// reports once, so a case may shorten what it sets up; a measured run never
// sees this.
#include <cstdlib>

namespace qv::bench {

inline bool smoke_run() { return std::getenv("QV_BENCH_SMOKE") != nullptr; }

}  // namespace qv::bench
