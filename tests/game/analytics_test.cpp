/*
 * Logs events through Analytics into a real file in a temporary folder and checks the two places
 * an event ends up: a JSON line on disk and the queue in memory. The logger's state is static, so
 * the fixture resets it before and after each of its tests, and a fake clock fixes the times. The
 * file is opened by the first event, and its size matters only then, so a test fills the file
 * before logging and calls close() to imitate a new run.
 */
#include "game/analytics.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/clock.hpp"
#include "core/files.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("qv_analytics_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The name depends only on the seed and the test, so an earlier run that broke off may have
    // left the same folder behind.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    files::set_user_dir(dir_);
    reset();
  }
  void TearDown() override {
    // The log is closed before its folder is deleted, since some systems refuse to remove an open
    // file.
    reset();
    files::set_user_dir({});
    fs::remove_all(dir_);
  }
  static void reset() {
    Analytics::close();
    Analytics::enabled = true;
    // An empty session makes the next event draw a new one.
    Analytics::session.clear();
    Analytics::waiting.clear();
  }
  fs::path log_path() const { return dir_ / "events.jsonl"; }
  std::vector<std::string> lines() const {
    std::ifstream in(log_path());
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  void write_bytes(size_t n) const {
    std::ofstream out(log_path(), std::ios::binary);
    std::string row(99, 'x');
    row += '\n';
    // Writes rows of 100 bytes and cuts the last one to fit: 250 bytes come out as 100, 100 and
    // 50. A multiple of 100 therefore gives n / 100 whole lines.
    for (size_t done = 0; done < n; done += row.size()) out << row.substr(0, std::min(row.size(), n - done));
  }

  // As a member it outlives both SetUp and TearDown, so an event's time is this value until a test
  // moves it.
  clock::FakeClock clock_{1767225600};
  fs::path dir_;
};

TEST_F(AnalyticsTest, OversizedLogIsStartedAfreshAtOpen) {
  write_bytes(2500000);
  Analytics::log_event("app_start", {{"lang", "ar"}});
  auto l = lines();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(json_parse(l[0])["e"], "app_start");
}

TEST_F(AnalyticsTest, LogUnderTheLimitGrowsPastItDuringTheRun) {
  write_bytes(1900000);
  const Json big = {{"pad", std::string(60000, 'p')}};
  // Three rows of just over 60000 bytes take the file from 1900000 to past 2080000, across the
  // limit while it is open.
  for (int i = 0; i < 3; ++i) Analytics::log_event("ping", big);
  const auto size = fs::file_size(log_path());
  EXPECT_GT(size, 2000000u);  // size is tested only at open
  auto l = lines();
  EXPECT_EQ(l.size(), 19000u + 3u);
  EXPECT_EQ(json_parse(l.back())["e"], "ping");

  // The next run starts it afresh.
  Analytics::close();
  Analytics::log_event("app_start");
  EXPECT_EQ(lines().size(), 1u);
}

TEST_F(AnalyticsTest, FixedKeysComeFirstAndWin) {
  // The caller's own e, t and s must lose to the fixed ones, which leaves four keys, not seven.
  Analytics::log_event("ping", {{"e", "x"}, {"n", 1}, {"t", 5}, {"s", "mine"}});
  auto l = lines();
  ASSERT_EQ(l.size(), 1u);
  Json row = json_parse(l[0]);
  ASSERT_EQ(row.size(), 4u);
  auto it = row.begin();
  // Holds only while Json keeps the order of insertion; sorted keys would begin with "e".
  EXPECT_EQ(it.key(), "t");
  EXPECT_EQ(*it, 1767225600);
  EXPECT_EQ((++it).key(), "s");
  EXPECT_EQ(*it, Analytics::session);
  EXPECT_EQ((++it).key(), "e");
  EXPECT_EQ(*it, "ping");
  EXPECT_EQ((++it).key(), "n");
  EXPECT_EQ(*it, 1);
  ASSERT_EQ(Analytics::waiting.size(), 1u);
  EXPECT_EQ(Analytics::waiting.front(), row);
}

TEST_F(AnalyticsTest, SessionIsHexTimeThenHexRandomForTheWholeRun) {
  EXPECT_EQ(Analytics::session, "");
  Analytics::log_event("app_start");
  const std::string s = Analytics::session;
  EXPECT_EQ(s.rfind("6955b900", 0), 0u) << s;  // 1767225600 in hex
  EXPECT_GT(s.size(), 8u);
  // The time takes 8 digits, which leaves 1 to 8 for the random part.
  EXPECT_LE(s.size(), 16u);
  EXPECT_EQ(s.find_first_not_of("0123456789abcdef"), std::string::npos) << s;
  clock_.advance_sec(100);
  Analytics::log_event("ping");
  EXPECT_EQ(Analytics::session, s);
  EXPECT_EQ(Analytics::waiting.back()["t"], 1767225700);
}

TEST_F(AnalyticsTest, QueueKeepsTheNewestFourHundred) {
  for (int i = 0; i < 401; ++i) Analytics::log_event("tap", {{"i", i}});
  ASSERT_EQ(Analytics::waiting.size(), 400u);
  // Event 0 was pushed out by the 401st, so the queue runs from 1 to 400.
  EXPECT_EQ(Analytics::waiting.front()["i"], 1);
  EXPECT_EQ(Analytics::waiting.back()["i"], 400);
  EXPECT_EQ(lines().size(), 401u);  // the file keeps everything
}

TEST_F(AnalyticsTest, SwitchedOffWritesAndQueuesNothing) {
  Analytics::enabled = false;
  Analytics::log_event("app_start", {{"lang", "en"}});
  EXPECT_FALSE(fs::exists(log_path()));
  EXPECT_TRUE(Analytics::waiting.empty());
  // The switch acts before a session is drawn, not just before the write.
  EXPECT_EQ(Analytics::session, "");
}

TEST_F(AnalyticsTest, UnopenableLogDropsTheEventAndTheNextOneTriesAgain) {
  // A file cannot be opened for writing where a folder stands. The lost event must not be queued
  // either, and the failure must not be remembered once the folder is gone.
  fs::create_directories(log_path());  // a folder where the file should be
  Analytics::log_event("first");
  EXPECT_TRUE(Analytics::waiting.empty());
  fs::remove(log_path());
  Analytics::log_event("second");
  ASSERT_EQ(Analytics::waiting.size(), 1u);
  EXPECT_EQ(Analytics::waiting.front()["e"], "second");
  EXPECT_EQ(lines().size(), 1u);
}

TEST_F(AnalyticsTest, SecretsAndPlayersWordsNeverEnterAnEvent) {
  Analytics::log_event("chat_send", {{"channel", "tribe"},
                                     {"text", "hello there"},
                                     {"token", "abc.def.ghi"},
                                     {"restore_code", "ABCD-EFGH-JKMN"},
                                     {"ad_ticket", "T-1"},
                                     {"Message", "hi"},
                                     {"len", 11}});
  const Json& row = Analytics::waiting.back();
  // Comparing the dumps also checks the order of the keys, which comparing counts or single values
  // would not.
  EXPECT_EQ(row.dump(), Json({{"t", 1767225600}, {"s", Analytics::session}, {"e", "chat_send"},
                              {"channel", "tribe"}, {"len", 11}})
                            .dump());
  EXPECT_EQ(lines()[0], row.dump());
  EXPECT_FALSE(Analytics::withheld("place"));
  EXPECT_FALSE(Analytics::withheld("earned"));
  // An ordinary name is kept even though it contains a shorter word, here "key".
  EXPECT_FALSE(Analytics::withheld("monkey"));
}

TEST(AnalyticsPlatformTest, NamesThisSystem) {
#if defined(__linux__) && !defined(__ANDROID__)
  // Android defines __linux__ too, hence the double condition; elsewhere the name only has to be
  // non-empty.
  EXPECT_EQ(Analytics::platform(), "linux");
#else
  EXPECT_FALSE(Analytics::platform().empty());
#endif
}

}  // namespace
}  // namespace qv
