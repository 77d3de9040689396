#pragma once
// The server programs run as a person starts them: a fresh HOME, a current
// folder and TMPDIR of their own (all three temporary and removed after),
// none of the folder variables set, output read from pipes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace progtest {

namespace fs = std::filesystem;

// Temporary HOME, current folder and TMPDIR for one program run.
struct Rooms {
  fs::path root, home, cwd, tmp;
  Rooms() {
    static int n = 0;
    root = fs::temp_directory_path() / ("qv_prog_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::remove_all(root);
    home = root / "home";
    cwd = root / "cwd";
    tmp = root / "tmp";
    for (const auto& d : {home, cwd, tmp}) fs::create_directories(d);
  }
  ~Rooms() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // Every file and folder under `dir`, relative to it.
  static std::vector<std::string> left_in(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      out.push_back(fs::relative(it->path(), dir).string());
    return out;
  }
};

inline std::string program(const std::string& name) { return std::string(QV_BINARY_DIR) + "/" + name; }

struct Run {
  pid_t pid = -1;
  int out = -1, err = -1;
  std::string stdout_text, stderr_text;
  bool exited = false;
  int status = -1;  // the exit code once exited
  // When set, a limit counts from the program's last output instead of its
  // start: a long run that keeps saying what it does is never cut short by a
  // loaded machine, and one that falls silent still is.
  bool limit_from_last_output = false;

  // Starts `name` (a program in the build folder) in `rooms`.
  bool start(const std::string& name, const std::vector<std::string>& args, const Rooms& rooms) {
    int o[2], e[2];
    if (::pipe2(o, O_CLOEXEC) != 0) return false;
    if (::pipe2(e, O_CLOEXEC) != 0) return false;
    const std::string bin = program(name);
    pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
      ::dup2(o[1], 1);
      ::dup2(e[1], 2);
      if (::chdir(rooms.cwd.c_str()) != 0) ::_exit(126);
      ::setenv("HOME", rooms.home.c_str(), 1);
      ::setenv("TMPDIR", rooms.tmp.c_str(), 1);
      for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "QORVANE_SERVER_DIR", "QORVANE_QUIET"})
        ::unsetenv(v);
      std::vector<char*> argv{const_cast<char*>(bin.c_str())};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(bin.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(o[1]);
    ::close(e[1]);
    out = o[0];
    err = e[0];
    return true;
  }

  // Reads both streams until `enough` says so (after each read) or both
  // close; false when `limit_s` runs out first. The limit only guards a
  // program that never ends: nothing waits on it in a passing run.
  bool read_until(const std::function<bool()>& enough, double limit_s) {
    const auto limit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(limit_s));
    auto end = std::chrono::steady_clock::now() + limit;
    while (out >= 0 || err >= 0) {
      if (enough && enough()) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
      if (::poll(fds, 2, int(left.count())) < 0) return false;
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buf[4096];
        const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
        if (n > 0) {
          (i == 0 ? stdout_text : stderr_text).append(buf, size_t(n));
          if (limit_from_last_output) end = std::chrono::steady_clock::now() + limit;
        } else {
          ::close(fds[i].fd);
          (i == 0 ? out : err) = -1;
        }
      }
    }
    return true;
  }

  // Waits for the program's end after its streams closed (or kills it).
  void finish(bool kill_first) {
    if (pid <= 0) return;
    if (kill_first) ::kill(pid, SIGKILL);
    int st = 0;
    if (::waitpid(pid, &st, 0) == pid && WIFEXITED(st)) {
      exited = true;
      status = WEXITSTATUS(st);
    }
    pid = -1;
    for (int* fd : {&out, &err})
      if (*fd >= 0) {
        ::close(*fd);
        *fd = -1;
      }
  }

  // The whole run: output to the end, within `limit_s` or killed.
  bool run(const std::string& name, const std::vector<std::string>& args, const Rooms& rooms, double limit_s) {
    if (!start(name, args, rooms)) return false;
    const bool ended = read_until({}, limit_s);
    finish(!ended);
    return ended;
  }

  ~Run() { finish(true); }
};

}  // namespace progtest
