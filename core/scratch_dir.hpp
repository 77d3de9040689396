#pragma once
// A folder of the process's own under the temporary folder (TMPDIR), made on
// first use and removed at exit, for benchmarks, fuzz targets and tools that
// must not touch the player's real user folder. The first call names it; a
// crash skips the exit handlers and leaves it behind, beside its cause.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace qv {

inline const std::filesystem::path& scratch_dir(std::string_view name) {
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

}  // namespace qv
