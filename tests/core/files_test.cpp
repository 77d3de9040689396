/*
 * Checks where the save and picture folders lie, that a write either replaces a file whole or
 * leaves the old one, and what reading broken JSON gives. The user folder, the environment and the
 * log sink belong to the whole process, so each test that changes them puts them back. Two tests
 * fork, because exit handlers and a killed writer can only be watched from another process.
 */
#include "core/files.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/log.hpp"

namespace fs = std::filesystem;

// Gives each test a folder of its own under the temporary one, named by process id and test name
// so that runs side by side don't meet.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qv_files_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier process with the same id may have left files here. The user folder is named but
    // not made, which the first test relies on.
    fs::remove_all(dir);
    qv::files::set_user_dir(dir / "user");
  }
  void TearDown() override {
    // An empty path drops the override, so nothing still points into the folder about to be
    // removed.
    qv::files::set_user_dir({});
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(FilesTest, UserDirIsCreatedOnFirstUse) {
  EXPECT_FALSE(fs::exists(dir / "user"));
  EXPECT_EQ(qv::files::user_dir(), dir / "user");
  EXPECT_TRUE(fs::is_directory(dir / "user"));
  EXPECT_EQ(qv::files::user_path("profile.json"), dir / "user" / "profile.json");
}

// The folders a process falls back on when none is named, by the one rule of
// core/folders.inc: the player's own under the home, whatever switch a
// player may have set (no test switch moves the save, nor removes it at the
// end); the pictures folder is only looked up, never made, until a picture
// is saved.
TEST_F(FilesTest, DefaultFoldersFollowTheOneRuleAndLeaveTheHomeAlone) {
  const fs::path home = dir / "home";
  fs::create_directories(home);
  struct Env {
    const char* name;
    std::string old;
    bool had;
  };
  const char* const vars[] = {"HOME", "XDG_DATA_HOME", "XDG_PICTURES_DIR", "QORVANE_USER_DIR", "QORVANE_TEST_FOLDERS"};
  std::vector<Env> saved;
  for (const char* v : vars) {
    // getenv's pointer may go stale at the next setenv, so the text is copied. "had" keeps an
    // unset variable apart from an empty one for the restore at the end.
    const char* o = std::getenv(v);
    saved.push_back({v, o ? o : "", o != nullptr});
  }
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::string>> env;  // set; the others unset
    fs::path user, pictures;
  };
  const std::vector<Case> cases = {
      {"a home alone", {}, home / ".local" / "share" / "qorvane", home / "Pictures"},
      {"an old test switch moves nothing",
       {{"QORVANE_TEST_FOLDERS", "1"}},
       home / ".local" / "share" / "qorvane",
       home / "Pictures"},
      {"the data and pictures variables",
       {{"XDG_DATA_HOME", (dir / "data").string()}, {"XDG_PICTURES_DIR", (dir / "pics").string()}},
       dir / "data" / "qorvane",
       dir / "pics"},
      {"the save's override wins",
       {{"QORVANE_USER_DIR", (dir / "over").string()}, {"XDG_DATA_HOME", "x"}},
       dir / "over",
       home / "Pictures"},
      {"an empty override counts as none",
       {{"QORVANE_USER_DIR", ""}},
       home / ".local" / "share" / "qorvane",
       home / "Pictures"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All are cleared first, or a variable from the row before, or from the developer's own shell,
    // would decide this one.
    for (const char* v : vars) ::unsetenv(v);
    ::setenv("HOME", home.c_str(), 1);
    for (const auto& [k, v] : c.env) ::setenv(k, v.c_str(), 1);
    // Comes after the environment is set, so that the folder is worked out from this row's
    // variables and not from the override made in SetUp.
    qv::files::set_user_dir({});
    EXPECT_EQ(qv::files::user_dir(), c.user);
    EXPECT_EQ(qv::files::pictures_dir(), c.pictures);
    EXPECT_FALSE(fs::exists(c.pictures)) << "looked up, not made";
  }
  // A process that ends leaves the save folder where it was.
  ::unsetenv("QORVANE_TEST_FOLDERS");
  ::unsetenv("QORVANE_USER_DIR");
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", home.c_str(), 1);
  // The child inherits the environment set above, with HOME in the test's folder, so its default
  // save folder lies there too.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("QORVANE_TEST_FOLDERS", "1", 1);
    qv::files::set_user_dir({});
    const bool ok = qv::files::atomic_write(qv::files::user_path("profile.json"), "{}");
    std::exit(ok ? 0 : 1);  // the exit handlers run
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Exit code 0 says the child's write succeeded; without that, a missing file below could not be
  // blamed on its exit.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(fs::exists(home / ".local" / "share" / "qorvane" / "profile.json"));
  fs::remove_all(home / ".local");
  qv::files::set_user_dir(dir / "user");
  for (const Env& e : saved) {
    if (e.had) ::setenv(e.name, e.old.c_str(), 1);
    else ::unsetenv(e.name);
  }
}

TEST_F(FilesTest, AtomicWriteReplacesAndReports) {
  fs::path p = qv::files::user_path("a.json");
  std::string why;
  ASSERT_TRUE(qv::files::atomic_write(p, "one", &why)) << why;
  ASSERT_TRUE(qv::files::atomic_write(p, "two", &why)) << why;
  EXPECT_EQ(qv::files::read_text(p).value_or(""), "two");
  // No temporary files are left behind.
  int n = 0;
  // The lock file is expected to stay in the folder and is left out of the count, so 1 means
  // a.json alone.
  for (auto& e : fs::directory_iterator(p.parent_path()))
    n += e.is_regular_file() && e.path().filename() != qv::files::LOCK_NAME;
  EXPECT_EQ(n, 1);
  // A folder that doesn't exist is a failure, reported, and nothing is written.
  EXPECT_FALSE(qv::files::atomic_write(dir / "nope" / "x.json", "z", &why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(fs::exists(dir / "nope"));
}

TEST_F(FilesTest, KilledWriterLeavesOldFileIntact) {
  fs::path p = qv::files::user_path("profile.json");
  ASSERT_TRUE(qv::files::atomic_write(p, "{\"v\":1}"));
  // 1 MiB, or 1048576 bytes, so even the largest cut of 500000 falls in the middle of the write; 0
  // kills the writer before its first byte.
  std::string big(1 << 20, 'x');
  for (int64_t cut : {0, 1, 65536, 500000}) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Set in the child only, so the parent's own writes are never cut.
      qv::files::testing::crash_after_bytes(cut);
      qv::files::atomic_write(p, big);
      ::_exit(0);  // not reached: the hook kills the writer
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Without this check a hook that never fired would end the child normally, and the test would
    // no longer be about a killed writer.
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer should have been killed at " << cut;
    EXPECT_EQ(qv::files::read_text(p).value_or(""), "{\"v\":1}") << "cut at " << cut;
    bool ok = false;
    EXPECT_EQ(qv::json_read_file(p, &ok)["v"], 1);
    EXPECT_TRUE(ok);
  }
}

TEST_F(FilesTest, InvalidJsonFileGivesEmptyRecordAndLogs) {
  std::vector<std::string> lines;
  // The sink holds a reference to a local, so it has to be taken out again before the test
  // returns.
  qv::log::set_sink([&](std::string_view l) { lines.emplace_back(l); });
  fs::path p = qv::files::user_path("bad.json");
  ASSERT_TRUE(qv::files::atomic_write(p, "{\"a\": [1, 2"));
  // Starts as true, so the false below must have been written by the reader.
  bool ok = true;
  qv::Json j = qv::json_read_file(p, &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(j.is_object() && j.empty());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("JSON ", 0), 0u);
  // A missing file gives the same empty record and false. The log was counted before this call, so
  // nothing is claimed about a line for it.
  qv::Json missing = qv::json_read_file(dir / "none.json", &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(missing.empty());
  qv::log::set_sink({});
}
