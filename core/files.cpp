#include "core/files.hpp"

#include "core/folders.hpp"
#include "core/log.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace qv::files {
namespace fs = std::filesystem;
namespace {

std::mutex g_mu;
fs::path g_override;
fs::path g_resolved;
std::atomic<int64_t> g_crash_after{-1};

// The claim on the user folder: the folder it is for, the lock file's
// descriptor (-1 none), and whether another copy was found holding it.
fs::path g_claim_dir;
int g_claim_fd = -1;
bool g_locked_out = false;
bool (*g_folder_lock)() = nullptr;

void drop_claim() {
  if (g_claim_fd >= 0) ::close(g_claim_fd);
  g_claim_fd = -1;
  g_locked_out = false;
  g_claim_dir.clear();
}

// Whether `path` lies in `dir` or below it (lexically).
bool inside(const fs::path& path, const fs::path& dir) {
  const fs::path p = path.lexically_normal();
  const fs::path d = dir.lexically_normal();
  auto pi = p.begin();
  for (auto di = d.begin(); di != d.end(); ++di, ++pi) {
    if (di->empty() && std::next(di) == d.end()) break;  // trailing separator
    if (pi == p.end() || *pi != *di) return false;
  }
  return true;
}

fs::path default_dir() {
  if (fs::path dir = folders::get(folders::Folder::save); !dir.empty()) return dir;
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

// The folder user_dir() gives, without creating it.
static fs::path absolute_or_same(const fs::path& p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  return ec ? p : a;
}

static fs::path configured_dir() {
  std::lock_guard<std::mutex> lock(g_mu);
  return absolute_or_same(g_override.empty() ? default_dir() : g_override);
}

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
  drop_claim();
}

bool claim_user_dir() {
  user_dir();  // creates it
  const fs::path dir = configured_dir();
  bool first_refusal = false;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    if (g_claim_dir != dir) {
      drop_claim();
      g_claim_dir = dir;
    }
    if (g_claim_fd >= 0) return true;
    // Refused once, refused for good: this copy loaded its save while the
    // other one ran, and taking the folder over when that one quits would
    // let its stale record replace the other's progress.
    if (g_locked_out) return false;
    const bool platform_refused = g_folder_lock && !g_folder_lock();
    const fs::path file = dir / LOCK_NAME;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // No lock file (a read-only folder): nothing can be saved there anyway,
    // and the writes say why themselves.
    if (fd < 0 && !platform_refused) return true;
    if (!platform_refused && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      g_claim_fd = fd;
      g_locked_out = false;
      return true;
    }
    if (fd >= 0) ::close(fd);
    first_refusal = !g_locked_out;
    g_locked_out = true;
  }
  if (first_refusal)
    log::line("FILES", "the user folder " + dir.string() +
                           " is in use by another copy of the game: this copy writes nothing there");
  return false;
}

void set_folder_lock(bool (*held_here)()) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_folder_lock = held_here;
  drop_claim();
}

bool user_dir_locked_out() {
  const fs::path dir = configured_dir();
  std::lock_guard<std::mutex> lock(g_mu);
  return g_locked_out && g_claim_dir == dir;
}

fs::path user_path(std::string_view name) { return user_dir() / fs::path(std::string(name)); }

bool atomic_write(const fs::path& path, std::string_view data, std::string* why, unsigned mode) {
  static std::atomic<uint64_t> counter{0};
  auto fail = [&](const std::string& what) {
    if (why) *why = what + ": " + std::strerror(errno);
    return false;
  };
  fs::path dir = path.parent_path();
  if (inside(absolute_or_same(path), configured_dir()) && !claim_user_dir()) {
    errno = EBUSY;
    return fail("the user folder is in use by another copy of the game");
  }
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
#ifdef __EMSCRIPTEN__
  // The page stores the folder in IndexedDB once the rename is done.
  EM_ASM({
    if (Module["qvSyncUser"]) Module["qvSyncUser"]();
  });
#endif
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

fs::path pictures_dir() { return folders::get(folders::Folder::pictures); }

namespace testing {
void crash_after_bytes(int64_t n) { g_crash_after.store(n); }
}  // namespace testing

}  // namespace qv::files
