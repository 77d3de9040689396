#pragma once
// What every target starts with: a check that stops the run, and a log sink
// that drops lines (the fuzzer's output would drown in them).
#include <cstdlib>
#include <string_view>

#include "core/log.hpp"

namespace qv::fuzz {

inline void require(bool ok) {
  if (!ok) std::abort();
}

// Once per process; cheap on every later input.
inline void quiet() {
  static const bool once = (log::set_sink([](std::string_view) {}), true);
  (void)once;
}

}  // namespace qv::fuzz
