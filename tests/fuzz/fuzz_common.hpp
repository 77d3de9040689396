#pragma once
// What every target starts with: a check that stops the run, a log sink that
// drops lines (the fuzzer's output would drown in them: every target calls
// quiet() first, and scripts/fuzz fails one whose log shows the game's
// lines), and a temporary folder that goes when the process does.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/log.hpp"
#include "core/scratch_dir.hpp"

namespace qv::fuzz {

inline void require(bool ok) {
  if (!ok) std::abort();
}

// Once per process; cheap on every later input.
inline void quiet() {
  static const bool once = (log::set_sink([](std::string_view) {}), true);
  (void)once;
}

// One folder per process under TMPDIR, removed at exit (core/scratch_dir.hpp).
inline const std::filesystem::path& temp_dir(std::string_view name) { return qv::scratch_dir(name); }

}  // namespace qv::fuzz
