// Every test program's main: before any test runs, the process gets a home
// and XDG folders of its own under the build tree, removed when it ends, so
// no test (nor a program a test starts) reaches the user's home or another
// test's files, however it is started: by ctest, by the soak, or by hand.
// Only the cache folder is shared by the build's tests (the GL driver's
// compiled shaders, which every render test would otherwise make again).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#ifndef QV_BINARY_DIR
#error "test programs are built with QV_BINARY_DIR (cmake/qv.cmake)"
#endif

namespace {

namespace fs = std::filesystem;

const fs::path* g_home = nullptr;
pid_t g_owner = 0;

void own_home(const char* argv0) {
  const std::string exe = fs::path(argv0).filename().string();
  g_home = new fs::path(fs::path(QV_BINARY_DIR) / "homes" / (exe + "-" + std::to_string(::getpid())));
  const fs::path& h = *g_home;
  std::error_code ec;
  fs::remove_all(h, ec);
  fs::create_directories(h, ec);
  ::setenv("HOME", h.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (h / ".local" / "share").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (h / ".config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (fs::path(QV_BINARY_DIR) / "homes" / "cache").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (h / ".local" / "state").c_str(), 1);
  ::setenv("XDG_PICTURES_DIR", (h / "Pictures").c_str(), 1);
  // The user's own folders, named by these, are theirs alone.
  ::unsetenv("QORVANE_USER_DIR");
  ::unsetenv("QORVANE_SERVER_DIR");
  // A crash skips this and leaves the folder beside its cause; a forked
  // child that exits leaves it to its parent.
  g_owner = ::getpid();
  std::atexit([] {
    if (::getpid() != g_owner) return;
    std::error_code e;
    fs::remove_all(*g_home, e);
  });
}

}  // namespace

int main(int argc, char** argv) {
  own_home(argv[0]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
