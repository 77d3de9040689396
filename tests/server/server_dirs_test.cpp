// The server programs' folders: the private folder maker (0700, parents
// too, a folder already there left as it is), the secrets file's modes, and
// the match server's logs in its data folder rather than the current one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/files.hpp"
#include "server/backend/secrets.hpp"
#include "server/server_dirs.hpp"
#include "tests/server/match_server_fixture.hpp"

namespace fs = std::filesystem;

namespace {

// Checks file modes and places on a real disk, in a throwaway folder named after the process and
// wiped when made and when dropped. Since the name is the same throughout a process, two such
// folders must not be alive at once. The first two tests run tables of cases, each in a fresh
// folder: set up what is there, make the call, then compare modes and contents. The last starts a
// whole match server with its data folder and current folder both pointed into the scratch folder.
struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("qv_dirs_" + std::to_string(::getpid()));
  Scratch() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() {
    // With an error code the removal cannot throw a filesystem error out of the destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

unsigned mode_of(const fs::path& p) {
  struct stat st {};
  // Keeps just the permission bits. A path that cannot be read gives 0, which matches none of the
  // modes expected here.
  return ::stat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

// Sets an environment variable for one scope.
struct EnvSet {
  std::string name;
  // Empty when the variable was not set at all, so that the destructor removes it instead of
  // leaving it set to nothing.
  std::optional<std::string> old;
  EnvSet(const char* n, const std::string& v) : name(n) {
    // Copied before the change, because the pointer from getenv may not survive setenv.
    if (const char* o = std::getenv(n)) old = o;
    ::setenv(n, v.c_str(), 1);
  }
  ~EnvSet() { old ? (void)::setenv(name.c_str(), old->c_str(), 1) : (void)::unsetenv(name.c_str()); }
};

}  // namespace

TEST(ServerDirs, PrivateFolderIsMadeWithItsParents) {
  struct Case {
    const char* name;
    // May be left empty, in which case the loop skips it.
    std::function<void(const fs::path&)> before;
    const char* make;
    bool ok;
    std::vector<std::pair<const char*, unsigned>> modes;  // what is there after
    const char* why;                                      // part of the reason when refused
  };
  const std::vector<Case> cases = {
      {"nothing there", {}, "a/b/c", true, {{"a", 0700}, {"a/b", 0700}, {"a/b/c", 0700}}, ""},
      {"trailing slash", {}, "a/b/", true, {{"a", 0700}, {"a/b", 0700}}, ""},
      {"an open parent stays open",
       [](const fs::path& r) {
         // The mode is set in a separate step because the umask would otherwise decide part of it.
         fs::create_directories(r / "open");
         ::chmod((r / "open").c_str(), 0755);
       },
       "open/in", true, {{"open", 0755}, {"open/in", 0700}}, ""},
      {"already there keeps its mode",
       [](const fs::path& r) {
         // 0750 differs from the 0700 given to new folders, so a call that reset the mode would be
         // noticed.
         fs::create_directories(r / "here");
         ::chmod((r / "here").c_str(), 0750);
       },
       "here", true, {{"here", 0750}}, ""},
      {"a file in the way", [](const fs::path& r) { std::ofstream(r / "file") << "x"; }, "file/in", false, {}, "file is not a folder"},
      {"a file of that name", [](const fs::path& r) { std::ofstream(r / "file") << "x"; }, "file", false, {}, "file is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    if (c.before) c.before(s.dir);
    std::string why;
    EXPECT_EQ(qv::make_private_dir(s.dir / c.make, &why), c.ok);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    for (const auto& [path, mode] : c.modes) {
      EXPECT_TRUE(fs::is_directory(s.dir / path)) << path;
      EXPECT_EQ(mode_of(s.dir / path), mode) << path;
    }
  }
  std::string why;
  EXPECT_FALSE(qv::make_private_dir("", &why));
  EXPECT_FALSE(why.empty());
}

TEST(ServerDirs, SecretsFileIsOnlyItsOwners) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file yet
    unsigned mode;
    bool same_keys;  // the keys in the file are kept
  };
  const std::vector<Case> cases = {
      {"made when missing", nullptr, 0, false},
      {"a loose file is tightened", "SERVER_KEY=s-one\nHTTP_KEY=h-one\n", 0644, true},
      {"a missing key is added", "# ours\nSERVER_KEY=s-one\n", 0640, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    const fs::path file = s.dir / "nakama.env";
    if (c.text) {
      // The temporary stream closes at the end of this statement, so the text is on disk before
      // the mode changes.
      std::ofstream(file) << c.text;
      ::chmod(file.c_str(), c.mode);
    }
    qv::backend::Secrets keys;
    ASSERT_TRUE(qv::backend::load_secrets(file.string(), keys));
    // Holds for a new file and for ones that began as 0644 or 0640.
    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_FALSE(keys.server_key.empty());
    EXPECT_FALSE(keys.http_key.empty());
    if (c.same_keys) {
      EXPECT_EQ(keys.server_key, "s-one");
    }
    const std::string text = qv::files::read_text(file).value_or("");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    if (c.text) {
      EXPECT_EQ(text.rfind(c.text, 0), 0u) << "the old lines stay first";
    }
    EXPECT_NE(text.find("HTTP_KEY=" + keys.http_key), std::string::npos);
  }
}

TEST(ServerDirs, MatchServerLogsGoToTheDataFolder) {
  Scratch s;
  const EnvSet data("QORVANE_SERVER_DIR", (s.dir / "data").string());
  const fs::path before = fs::current_path();
  // A log path relative to the current folder would now land in the scratch folder, where the last
  // check looks for it.
  fs::current_path(s.dir);
  {
    mstest::Rig r;
    r.server->cfg.log.clear();  // the default, as the program starts
    ASSERT_TRUE(r.server->start());
    r.run(6.0);  // past the first report
    EXPECT_EQ(fs::path(r.server->log_dir()), s.dir / "data" / "logs");
    EXPECT_EQ(mode_of(s.dir / "data"), 0700u);
    EXPECT_TRUE(fs::exists(s.dir / "data" / "logs" / "server.jsonl"));
  }
  // Steps out before the scratch folder is deleted, so the process is not left in a folder that no
  // longer exists.
  fs::current_path(before);
  EXPECT_FALSE(fs::exists(s.dir / "server")) << "nothing in the current folder";
}
