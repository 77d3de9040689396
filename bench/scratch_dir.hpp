#pragma once
// A folder of the benchmark program's own under the temporary folder, made on
// first use and removed when the program ends, so a run leaves nothing behind
// and never touches the player's real user folder.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace qv::bench {

inline const std::filesystem::path& scratch_dir() {
  struct Dir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("qv_bench_" + std::to_string(::getpid()));
    Dir() { std::filesystem::create_directories(path); }
    ~Dir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static Dir d;
  return d.path;
}

}  // namespace qv::bench
