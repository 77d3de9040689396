#include "core/files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace qv::files {
namespace fs = std::filesystem;
namespace {

std::mutex g_mu;
fs::path g_override;
fs::path g_resolved;
std::atomic<int64_t> g_crash_after{-1};

fs::path default_dir() {
  if (const char* e = std::getenv("QORVANE_USER_DIR"); e && *e) return fs::path(e);
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "qorvane";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "qorvane";
  return fs::current_path() / "qorvane-user";
}

bool write_all(int fd, std::string_view data) {
  size_t done = 0;
  const size_t chunk = 64 * 1024;
  while (done < data.size()) {
    int64_t crash = g_crash_after.load();
    if (crash >= 0 && static_cast<int64_t>(done) >= crash) {
      ::kill(::getpid(), SIGKILL);
    }
    size_t n = std::min(chunk, data.size() - done);
    if (crash >= 0 && static_cast<int64_t>(done + n) > crash) n = static_cast<size_t>(crash) - done;
    if (n == 0) n = 1;
    ssize_t w = ::write(fd, data.data() + done, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

fs::path user_dir() {
  std::lock_guard<std::mutex> lock(g_mu);
  fs::path dir = g_override.empty() ? default_dir() : g_override;
  if (dir != g_resolved) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    g_resolved = dir;
  }
  return dir;
}

void set_user_dir(const fs::path& dir) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_override = dir;
  g_resolved.clear();
}

fs::path user_path(std::string_view name) { return user_dir() / fs::path(std::string(name)); }

bool atomic_write(const fs::path& path, std::string_view data, std::string* why, unsigned mode) {
  static std::atomic<uint64_t> counter{0};
  auto fail = [&](const std::string& what) {
    if (why) *why = what + ": " + std::strerror(errno);
    return false;
  };
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::string tmp = (dir / ("." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                            std::to_string(counter.fetch_add(1))))
                        .string();
  // A fresh file, never a leftover one whose looser mode O_CREAT would keep.
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode_t(mode));
  if (fd < 0) return fail("open " + tmp);
  if (!write_all(fd, data)) {
    int e = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = e;
    return fail("write " + tmp);
  }
  if (::fsync(fd) != 0) {
    int e = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = e;
    return fail("flush " + tmp);
  }
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return fail("close " + tmp);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    errno = e;
    return fail("rename to " + path.string());
  }
  // Make the rename itself durable.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  if (why) why->clear();
  return true;
}

std::optional<std::string> read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

fs::path pictures_dir() {
  fs::path dir;
  if (const char* p = std::getenv("XDG_PICTURES_DIR"); p && *p) {
    dir = p;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    dir = fs::path(h) / "Pictures";
  }
  std::error_code ec;
  if (!dir.empty() && (fs::create_directories(dir, ec) || fs::is_directory(dir, ec))) return dir;
  return user_dir();
}

namespace testing {
void crash_after_bytes(int64_t n) { g_crash_after.store(n); }
}  // namespace testing

}  // namespace qv::files
