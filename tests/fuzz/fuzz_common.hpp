#pragma once
// What every target starts with: a check that stops the run, a log sink that
// drops lines (the fuzzer's output would drown in them: every target calls
// quiet() first, and scripts/fuzz fails one whose log shows the game's
// lines), and a temporary folder that goes when the process does.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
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

// One folder per process under TMPDIR, made on first use and removed at
// exit. A crash skips the exit handlers and leaves it, beside its input.
inline const std::filesystem::path& temp_dir(std::string_view name) {
  // Never destroyed: the exit handler reads it after the statics are gone.
  static const std::filesystem::path* dir = [name] {
    auto* d = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        (std::string(name) + "_" + std::to_string(::getpid())));
    std::error_code ec;
    std::filesystem::remove_all(*d, ec);
    std::filesystem::create_directories(*d, ec);
    std::atexit([] {
      std::error_code e;
      std::filesystem::remove_all(*dir, e);
    });
    return d;
  }();
  return *dir;
}

}  // namespace qv::fuzz
