/*
 * Exercises the file-backed credential store on real files and the in-memory fake that can replace
 * it for the whole process. A fixture gives each test its own user folder and collects log lines,
 * so tests can check permissions on disk, the warnings written and the absence of secret values in
 * the log. Damaged files, links, foreign owners and writers killed midway are set up directly on
 * the file system. The fixture undoes its global settings afterwards, as the log sink and user
 * folder are shared by the process.
 */
#include "platform/net/credentials.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/files.hpp"
#include "core/log.hpp"

namespace fs = std::filesystem;
using qv::net::FileCredentialStore;

namespace {
unsigned mode_of(const fs::path& p) {
  // Zeroed first, so a failed stat yields mode 0, which matches none of the expected modes.
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}
}  // namespace

class CredentialsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep cases that run side by side out of each other's folders.
    dir = fs::temp_directory_path() / ("qv_cred_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "user");
    // Deliberately looser than 0700, so that the first test can see the store tighten the folder
    // and log it.
    fs::permissions(dir / "user", fs::perms(0755));
    qv::files::set_user_dir(dir / "user");
    qv::log::set_sink([this](std::string_view l) { lines.emplace_back(l); });
  }
  void TearDown() override {
    // The sink captured this fixture, so it must go before the fixture is destroyed.
    qv::log::set_sink({});
    qv::files::set_user_dir({});
    fs::remove_all(dir);
  }
  bool logged(std::string_view part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  bool logged_anywhere(std::string_view secret) const { return logged(secret); }
  fs::path dir;
  std::vector<std::string> lines;
};

TEST_F(CredentialsTest, GetPutEraseWithPrivateModes) {
  FileCredentialStore store;
  EXPECT_EQ(store.path(), dir / "user" / "credentials.json");
  EXPECT_FALSE(store.get("account_code").has_value());
  ::umask(0);  // the file's own creation mode must keep others out
  ASSERT_TRUE(store.put("account_code", "ABCD-EFGH-JKMN"));
  ::umask(022);
  EXPECT_EQ(mode_of(store.path()), 0600u);
  EXPECT_EQ(mode_of(dir / "user"), 0700u);
  EXPECT_TRUE(logged("now 0700"));
  ASSERT_TRUE(store.put("other", "x"));
  // A fresh store object has to read the value from disk, which shows that the put reached the
  // file.
  EXPECT_EQ(FileCredentialStore().get("account_code").value_or(""), "ABCD-EFGH-JKMN");
  EXPECT_TRUE(store.erase("account_code"));
  // Erasing a key that is already gone still counts as success.
  EXPECT_TRUE(store.erase("account_code"));
  EXPECT_FALSE(store.get("account_code").has_value());
  EXPECT_EQ(store.get("other").value_or(""), "x");
  EXPECT_EQ(mode_of(store.path()), 0600u);
  EXPECT_FALSE(store.put("", "v"));
  EXPECT_FALSE(store.put("big", std::string(70000, 'v')));
  EXPECT_FALSE(logged_anywhere("ABCD-EFGH-JKMN"));
}

TEST_F(CredentialsTest, LooseFileIsTightenedAndDamagedOneKeptAside) {
  FileCredentialStore store;
  ASSERT_TRUE(store.put("k", "secret-value"));
  ::chmod(store.path().c_str(), 0644);
  EXPECT_EQ(store.get("k").value_or(""), "secret-value");
  EXPECT_EQ(mode_of(store.path()), 0600u);
  EXPECT_TRUE(logged("now 0600"));

  // Written with mode 0600 so that the cut-off JSON is the only thing wrong with the file.
  ASSERT_TRUE(qv::files::atomic_write(store.path(), "{\"k\": \"half", nullptr, 0600));
  EXPECT_FALSE(store.get("k").has_value());
  EXPECT_TRUE(fs::exists(dir / "user" / "credentials.json.bad"));
  EXPECT_TRUE(logged("damaged"));
  // With the damaged file moved to the .bad name, a put can start a new one.
  ASSERT_TRUE(store.put("k", "fresh"));
  EXPECT_EQ(store.get("k").value_or(""), "fresh");
  EXPECT_FALSE(logged_anywhere("secret-value"));
  EXPECT_FALSE(logged_anywhere("fresh"));
}

TEST_F(CredentialsTest, FileOfAnotherUserOrALinkIsNotUsed) {
  FileCredentialStore store;
  ASSERT_TRUE(store.put("k", "mine"));
  fs::path p = store.path();
  // A symbolic link planted in place of the file is never followed.
  fs::path elsewhere = dir / "elsewhere.json";
  ASSERT_TRUE(qv::files::atomic_write(elsewhere, "{\"k\": \"planted\"}"));
  fs::remove(p);
  fs::create_symlink(elsewhere, p);
  EXPECT_FALSE(store.get("k").has_value());
  EXPECT_FALSE(store.put("k", "v"));
  fs::remove(p);
  // Giving a file to another owner needs root, so this half is skipped for ordinary users.
  if (::geteuid() == 0) {
    ASSERT_TRUE(store.put("k", "mine"));
    ASSERT_EQ(::chown(p.c_str(), 4242, 4242), 0);
    EXPECT_FALSE(store.get("k").has_value());
    EXPECT_FALSE(store.put("k", "v"));
    EXPECT_TRUE(logged("another user"));
  }
}

TEST_F(CredentialsTest, KilledWriterLeavesTheOldContent) {
  FileCredentialStore store;
  ASSERT_TRUE(store.put("account_code", "OLD0-OLD0-OLD0"));
  // Below the 70000 bytes refused earlier, yet long enough for each cut to fall inside the write.
  std::string big(60000, 'n');
  for (int64_t cut : {0, 1, 4096, 30000}) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Set only in the forked child, so the parent's own file writes are unaffected.
      qv::files::testing::crash_after_bytes(cut);
      FileCredentialStore(dir / "user").put("account_code", big);
      ::_exit(0);  // not reached: the hook kills the writer
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A normal exit would mean the put had finished, and the check of the old content would prove
    // nothing about an interrupted write.
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer should have been killed at " << cut;
    EXPECT_EQ(store.get("account_code").value_or(""), "OLD0-OLD0-OLD0") << "cut at " << cut;
    EXPECT_EQ(mode_of(store.path()), 0600u);
  }
}

TEST(FakeCredentials, StandsInForTheProcessStore) {
  qv::net::FakeCredentialStore fake;
  qv::net::set_credentials(&fake);
  EXPECT_TRUE(qv::net::credentials().put("a", "1"));
  EXPECT_EQ(fake.values.at("a"), "1");
  EXPECT_EQ(qv::net::credentials().get("a").value_or(""), "1");
  fake.fail_writes = true;
  EXPECT_FALSE(qv::net::credentials().put("a", "2"));
  EXPECT_FALSE(qv::net::credentials().erase("a"));
  // The fake lives on this test's stack, so the process must let go of it before the test returns.
  qv::net::set_credentials(nullptr);
  EXPECT_NE(&qv::net::credentials(), static_cast<qv::net::CredentialStore*>(&fake));
}
