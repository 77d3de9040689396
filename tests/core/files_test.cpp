#include "core/files.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/json.hpp"
#include "core/log.hpp"

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qv_files_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    qv::files::set_user_dir(dir / "user");
  }
  void TearDown() override {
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

TEST_F(FilesTest, AtomicWriteReplacesAndReports) {
  fs::path p = qv::files::user_path("a.json");
  std::string why;
  ASSERT_TRUE(qv::files::atomic_write(p, "one", &why)) << why;
  ASSERT_TRUE(qv::files::atomic_write(p, "two", &why)) << why;
  EXPECT_EQ(qv::files::read_text(p).value_or(""), "two");
  // No temporary files are left behind.
  int n = 0;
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
  std::string big(1 << 20, 'x');
  for (int64_t cut : {0, 1, 65536, 500000}) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      qv::files::testing::crash_after_bytes(cut);
      qv::files::atomic_write(p, big);
      ::_exit(0);  // not reached: the hook kills the writer
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer should have been killed at " << cut;
    EXPECT_EQ(qv::files::read_text(p).value_or(""), "{\"v\":1}") << "cut at " << cut;
    bool ok = false;
    EXPECT_EQ(qv::json_read_file(p, &ok)["v"], 1);
    EXPECT_TRUE(ok);
  }
}

TEST_F(FilesTest, InvalidJsonFileGivesEmptyRecordAndLogs) {
  std::vector<std::string> lines;
  qv::log::set_sink([&](std::string_view l) { lines.emplace_back(l); });
  fs::path p = qv::files::user_path("bad.json");
  ASSERT_TRUE(qv::files::atomic_write(p, "{\"a\": [1, 2"));
  bool ok = true;
  qv::Json j = qv::json_read_file(p, &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(j.is_object() && j.empty());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("JSON ", 0), 0u);
  qv::Json missing = qv::json_read_file(dir / "none.json", &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(missing.empty());
  qv::log::set_sink({});
}
