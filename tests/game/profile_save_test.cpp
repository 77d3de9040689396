/*
 * Checks how the player's record is loaded, merged, carried over from older versions, saved and
 * adopted, using real files in a temporary folder. Profile keeps its state in static members, so
 * the fixture resets them around each test and points the file layer at a folder of its own. Most
 * tests put a file there, call load_data, then compare the record in memory with what is on disk.
 * A load has to come before a save, because save refuses to write over a file it has not read.
 * Crashes and second copies of the game are played by forked child processes.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "core/files.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "game/fake_backend.hpp"
#include "game/profile.hpp"

namespace fs = std::filesystem;
using qv::Json;
using qv::Profile;

namespace {

// Gives each test an empty user folder, an empty record and a captured log. The record, the sink,
// the load steps and the folder belong to the whole process, so whatever a test changes there must
// be undone before the next one.
class ProfileSave : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests running side by side out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("qv_profile_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    qv::files::set_user_dir(dir);
    ASSERT_EQ(qv::files::user_dir(), dir);  // creates it
    Profile::data = Json();
    Profile::last = Json::object();
    Profile::enabled = true;
    Profile::today_override.clear();
    qv::log::set_sink([this](std::string_view l) { lines.emplace_back(l); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it has to go before the fixture does, or a
    // later log line would write into a dead object.
    qv::log::set_sink({});
    // The steps registered below capture variables local to their test, so they must be gone
    // before anything loads again.
    Profile::remove_load_step("test_a");
    Profile::remove_load_step("test_b");
    Profile::remove_load_step("test_settings");
    Profile::data = Json();
    qv::files::set_user_dir({});
    fs::remove_all(dir);
  }
  fs::path file() const { return dir / "profile.json"; }
  // Goes through atomic_write, so it also claims the folder for this process. A failed assertion
  // only leaves this helper; the test itself carries on.
  void write(const std::string& text) { ASSERT_TRUE(qv::files::atomic_write(file(), text)); }
  Json on_disk() const { return qv::json_read_file(file()); }
  // Finds the copies of unreadable saves, which are recognised by the start of their file name
  // alone.
  std::vector<fs::path> kept_aside() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir)) {
      if (e.path().filename().string().rfind("profile.json.bad-", 0) == 0) out.push_back(e.path());
    }
    return out;
  }
  bool logged(std::string_view part) const {
    for (const auto& l : lines) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }
  // Returned as a set so that tests compare who is unlocked without depending on the order of the
  // fighters.
  std::set<std::string> unlocked() const {
    std::set<std::string> out;
    for (auto& [id, f] : Profile::data["fighters"].items()) {
      if (f["unlocked"].get<bool>()) out.insert(id);
    }
    return out;
  }

  fs::path dir;
  std::vector<std::string> lines;
};

// Unlocked in a fresh record. Tests add to a copy of this set to say who else they expect.
const std::set<std::string> kStarters = {"sayyaf", "rami", "tajir", "kashshaf"};

}  // namespace

TEST_F(ProfileSave, FreshRecord) {
  Profile::load_data();
  const Json& d = Profile::data;
  // The record keeps its keys in insertion order, so the version comes first in the file too.
  EXPECT_EQ(d.begin().key(), "v");
  EXPECT_EQ(d["v"], 3);
  for (const char* k : {"trophies", "coins", "pearls", "matches", "wins", "road_claimed"}) EXPECT_EQ(d[k], 0) << k;
  EXPECT_EQ(d["avatar"], "sayyaf");
  EXPECT_EQ(d["emotes"], Json::array({"هلا", "كفو", "ههه"}));
  EXPECT_EQ(d["login"]["claimed"], true);
  EXPECT_EQ(d["league"]["tier"], -1);
  EXPECT_EQ(d["league"]["day"].size(), 7u);
  EXPECT_TRUE(d["days"]["due"].is_array());
  EXPECT_EQ(d["style"]["on"].size(), 4u);
  // Locked fighters are present as well: twelve entries, of which only the four starters are
  // unlocked.
  ASSERT_EQ(d["fighters"].size(), 12u);
  EXPECT_EQ(d["fighters"].begin().key(), "sayyaf");
  EXPECT_EQ(unlocked(), kStarters);
  for (auto& [id, f] : d["fighters"].items()) {
    EXPECT_EQ(f["level"], 1) << id;
    EXPECT_EQ(f["copies"], 0) << id;
  }
  EXPECT_FALSE(fs::exists(file()));  // loading alone writes nothing
}

// The target decides the type and the source gives the value. Objects merge key by key, arrays are
// replaced whole, and a value that cannot be converted, such as text for a number, replaces the
// old one as it is.
TEST_F(ProfileSave, TypedMerge) {
  struct Case {
    const char* target;
    const char* source;
    const char* want;
  };
  // Reals are cut towards zero, so -7.9 becomes -7. A whole number that is too big is skipped,
  // leaving the old value or no key at all, but inside an array it turns into null so that the
  // items after it keep their positions.
  const Case cases[] = {
      {R"({"coins": 0})", R"({"coins": 250.0})", R"({"coins": 250})"},
      {R"({"coins": 0})", R"({"coins": -7.9})", R"({"coins": -7})"},
      {R"({"on": false})", R"({"on": 1})", R"({"on": true})"},
      {R"({"on": true})", R"({"on": 0.0})", R"({"on": false})"},
      {R"({"list": [1, 2, 3]})", R"({"list": [9]})", R"({"list": [9]})"},
      {R"({"a": {"x": 1, "y": 2}})", R"({"a": {"y": 5.0, "z": "new"}})", R"({"a": {"x": 1, "y": 5, "z": "new"}})"},
      {R"({"coins": 0})", R"({"coins": "lots"})", R"({"coins": "lots"})"},
      {R"({"name": ""})", R"({"extra": {"k": 1}})", R"({"name": "", "extra": {"k": 1}})"},
      {R"({"a": {"x": 1}})", R"({"a": 3})", R"({"a": 3})"},
      // Whole numbers past 2^63 - 1 never enter the record.
      {R"({"coins": 5})", R"({"coins": 18446744073709551615})", R"({"coins": 5})"},
      {R"({"coins": 5})", R"({"coins": 9223372036854775808})", R"({"coins": 5})"},
      {R"({"coins": 5})", R"({"coins": 9223372036854775807})", R"({"coins": 9223372036854775807})"},
      {R"({})", R"({"gems": 18446744073709551615})", R"({})"},
      {R"({"a": {}})", R"({"a": {"b": {"c": 18446744073709551615, "d": 1}}})", R"({"a": {"b": {"d": 1}}})"},
      {R"({"list": []})", R"({"list": [1, 18446744073709551615, 3]})", R"({"list": [1, null, 3]})"},
  };
  for (const auto& c : cases) {
    Json t = Json::parse(c.target);
    Profile::typed_merge(t, Json::parse(c.source));
    const Json want = Json::parse(c.want);
    EXPECT_EQ(t, want) << c.source;
    // Whole numbers stay whole numbers, not reals that print the same.
    if (want.contains("coins") && want["coins"].is_number()) {
      // The comparison above treats 250 and 250.0 as equal, so the type needs a check of its own.
      EXPECT_TRUE(t["coins"].is_number_integer());
    }
  }
}

// One bad number costs only its own key: coins fall back to the default while trophies still load
// from the same file.
TEST_F(ProfileSave, TooBigWholeNumberInTheFileKeepsTheRecordsValue) {
  write(R"({"v": 3, "coins": 18446744073709551615, "trophies": 12})");
  Profile::load_data();
  EXPECT_EQ(Profile::data["coins"], Profile::defaults()["coins"]);
  EXPECT_EQ(Profile::data["trophies"], 12);
  EXPECT_TRUE(logged("64-bit range"));
}

TEST_F(ProfileSave, FileLoadsTypedAndKeepsUnknownKeys) {
  write(R"({"v": 3, "coins": 250.0, "trophies": 12, "from_backend": {"x": 1}, "fighters": {"faris": {"unlocked": 1}}})");
  Profile::load_data();
  ASSERT_TRUE(Profile::data["coins"].is_number_integer());
  EXPECT_EQ(Profile::data["coins"], 250);
  EXPECT_EQ(Profile::data["trophies"], 12);
  EXPECT_EQ(Profile::data["from_backend"]["x"], 1);
  // The file says 1, but the default is a bool, so the merge turns it into true.
  EXPECT_EQ(Profile::data["fighters"]["faris"]["unlocked"], true);
  EXPECT_EQ(Profile::data["fighters"]["faris"]["level"], 1);  // inner keys the file lacks stay fresh
  ASSERT_TRUE(Profile::save());
  EXPECT_EQ(on_disk()["from_backend"]["x"], 1);
  EXPECT_EQ(on_disk()["coins"], 250);
}

// Older files say how far the road was claimed but not who that unlocked, so loading works out
// both. Files of version 3 and up keep their claimed count and unlock nobody extra.
TEST_F(ProfileSave, CarryOverOlderVersions) {
  struct Case {
    const char* version;  // JSON text of "v", "" for none
    int claimed;
    int want_claimed;
    std::set<std::string> more;  // unlocked besides the starters
  };
  const std::set<std::string> all8 = {"faris", "rammah", "hakeem", "tabbal", "saqqar", "haddad", "bahhar", "naffat"};
  // Version 1 and a missing version behave alike: 9 and 40 both end at 14 with the same seven
  // fighters, while 0 stays 0. In version 2 a count of 4 stays and brings two fighters, and 13
  // becomes 16 and brings all eight. A version written as 2.0 counts as 2, and a file marked 7 is
  // in memory as 3.
  const Case cases[] = {
      {"1", 9, 14, {"faris", "rammah", "hakeem", "tabbal", "saqqar", "haddad", "bahhar"}},
      {"", 9, 14, {"faris", "rammah", "hakeem", "tabbal", "saqqar", "haddad", "bahhar"}},
      {"1", 40, 14, {"faris", "rammah", "hakeem", "tabbal", "saqqar", "haddad", "bahhar"}},
      {"2", 4, 4, {"faris", "rammah"}},
      {"2.0", 4, 4, {"faris", "rammah"}},
      {"2", 13, 16, all8},
      {"1", 0, 0, {}},
      {"2", 1, 1, {}},
      {"3", 5, 5, {}},
      {"7", 5, 5, {}},
  };
  for (const auto& c : cases) {
    // Dropped so that fighters unlocked by the previous case cannot show up in this one.
    Profile::data = Json();
    std::string text = "{";
    if (*c.version) text += std::string("\"v\": ") + c.version + ", ";
    text += "\"road_claimed\": " + std::to_string(c.claimed) + "}";
    write(text);
    Profile::load_data();
    EXPECT_EQ(Profile::data["v"], 3) << text;
    EXPECT_EQ(Profile::data["road_claimed"], c.want_claimed) << text;
    std::set<std::string> want = kStarters;
    want.insert(c.more.begin(), c.more.end());
    EXPECT_EQ(unlocked(), want) << text;
  }
}

TEST_F(ProfileSave, BrokenFileIsKeptAsideAndGameStartsFresh) {
  // The cut-off text, the garbage and the empty file do not parse. The array and the string are
  // valid JSON, but a save has to be an object, so they are treated the same way.
  const std::string texts[] = {"{\"v\": 3, \"coins\": 900, \"fight", "\x01\x02 garbage", "[1, 2, 3]", "", "\"text\""};
  for (const auto& text : texts) {
    // Copies from earlier rounds would spoil the count of exactly one below.
    for (auto& p : kept_aside()) fs::remove(p);
    Profile::data = Json();
    lines.clear();
    write(text);
    Profile::load_data();
    EXPECT_EQ(Profile::data["coins"], 0);
    EXPECT_EQ(unlocked(), kStarters);
    auto kept = kept_aside();
    ASSERT_EQ(kept.size(), 1u) << text;
    // The copy must match byte for byte, since it is all that is left of the player's file.
    EXPECT_EQ(qv::files::read_text(kept[0]).value_or("?"), text);
    EXPECT_TRUE(logged("PROFILE")) << text;
    EXPECT_FALSE(fs::exists(file()));
    // The next save writes a fresh file and leaves the kept copy alone.
    Profile::data["coins"] = 5;
    ASSERT_TRUE(Profile::save());
    EXPECT_EQ(on_disk()["coins"], 5);
    EXPECT_EQ(qv::files::read_text(kept[0]).value_or("?"), text);
  }
}

TEST_F(ProfileSave, InterruptedWriteKeepsPreviousSave) {
  Profile::load_data();
  Profile::data["coins"] = 100;
  ASSERT_TRUE(Profile::save());
  const std::string before = qv::files::read_text(file()).value();
  // Each cut stops the writer at a different point, from before the first byte to well into the
  // text. The child works on its own copy of the record, so the 999 never reaches this process.
  for (int64_t cut : {0, 1, 40, 400}) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      qv::files::testing::crash_after_bytes(cut);
      Profile::data["coins"] = 999;
      Profile::save();
      ::_exit(0);  // not reached
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A save that got to its end would let the child exit normally, so this also proves that the
    // cut fell inside the write.
    ASSERT_TRUE(WIFSIGNALED(status)) << cut;
    EXPECT_EQ(qv::files::read_text(file()).value_or(""), before) << cut;
    Profile::data = Json();
    Profile::load_data();
    EXPECT_EQ(Profile::data["coins"], 100) << cut;
    EXPECT_TRUE(kept_aside().empty());
    // Only profile.json may remain. The lock file is left out of the count because it may stay in
    // the folder.
    size_t files = 0;  // the dead writer's temporary file is cleared on load
    for (auto& e : fs::directory_iterator(dir))
      files += e.is_regular_file() && e.path().filename() != qv::files::LOCK_NAME;
    EXPECT_EQ(files, 1u) << cut;
  }
}

// Two copies of the game on one folder: the first keeps it, the second reads
// but never writes, not even once the first has quit, and a killed first
// copy leaves the folder free for the next start.
TEST_F(ProfileSave, SecondCopyOnTheFolderWritesNothing) {
  write(R"({"v": 3, "coins": 5})");
  // The fixture's write claimed the folder for this process; start over so
  // the child can be the first copy.
  qv::files::set_user_dir({});
  qv::files::set_user_dir(dir);
  // The pipes fix the order: ready tells the parent that 50 saves are done, and go lets the child
  // carry on. In between, the child is alive and holds the folder while the parent plays the
  // second copy.
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  // The child leaves through _exit, so it never runs TearDown, which would delete the folder under
  // the parent.
  if (first == 0) {
    qv::log::set_sink([](std::string_view) {});
    Profile::data = Json();
    Profile::load_data();
    bool all = true;
    for (int i = 1; i <= 50; ++i) {
      Profile::data["coins"] = i;
      // The save stands on the left of && so that it still runs after an earlier one has failed.
      all = Profile::save() && all;
    }
    char c = 1;
    (void)!::write(ready[1], &c, 1);
    (void)!::read(go[0], &c, 1);
    for (int i = 51; i <= 100; ++i) {
      Profile::data["coins"] = i;
      all = Profile::save() && all;
    }
    ::_exit(all ? 0 : 1);
  }
  char c = 0;
  // Blocks until the first copy has written coins 50, so the load below cannot run too early.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // The second copy: reads the first one's progress, says so, saves nothing.
  Profile::data = Json();
  Profile::load_data();
  EXPECT_EQ(Profile::data["coins"], 50);
  EXPECT_TRUE(logged("another copy of the game"));
  Profile::data["coins"] = 999;
  EXPECT_FALSE(Profile::save());
  EXPECT_TRUE(Profile::save_failed());
  // The lockout covers the whole folder, not just the profile.
  EXPECT_FALSE(qv::files::atomic_write(qv::files::user_path("other.json"), "{}"));
  EXPECT_EQ(on_disk()["coins"], 50);
  (void)!::write(go[1], &c, 1);
  int status = 0;
  ::waitpid(first, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "every save of the first copy landed";
  // The child's later saves landed untouched by the 999 this process tried to write.
  EXPECT_EQ(on_disk()["coins"], 100);
  // The first copy has quit. This one loaded coins 50 while the other still
  // played: no later write of any kind takes the folder over, so its stale
  // record never lands on the first one's progress.
  EXPECT_TRUE(Profile::save_locked_out());
  EXPECT_FALSE(qv::files::atomic_write(qv::files::user_path("analytics.jsonl"), "{}\n"));
  EXPECT_FALSE(qv::files::claim_user_dir());
  EXPECT_FALSE(Profile::save());
  EXPECT_TRUE(Profile::save_failed());
  EXPECT_EQ(on_disk()["coins"], 100);
  EXPECT_FALSE(fs::exists(qv::files::user_path("analytics.jsonl")));
  EXPECT_FALSE(fs::exists(qv::files::user_path("other.json")));
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);

  // A first copy killed while it holds the folder frees it for the next start.
  const pid_t killed = ::fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    // The fork inherited the parent's lockout. Setting the folder to nothing and back drops it, as
    // a new start of the game would.
    qv::files::set_user_dir({});
    qv::files::set_user_dir(dir);
    // Exit code 3 means the folder was not free, and the check for a signal below then fails.
    if (!qv::files::claim_user_dir()) ::_exit(3);
    ::kill(::getpid(), SIGKILL);
  }
  ::waitpid(killed, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  // The parent's own lockout lasts until the folder is set anew, so it needs the same reset before
  // it can claim.
  qv::files::set_user_dir({});
  qv::files::set_user_dir(dir);
  Profile::data = Json();
  Profile::load_data();
  Profile::data["coins"] = 101;
  EXPECT_TRUE(Profile::save());
  EXPECT_EQ(on_disk()["coins"], 101);
}

// A platform lock held elsewhere (a web page's other tab) counts as another
// copy: the save is read, and nothing is written into the folder.
TEST_F(ProfileSave, APlatformLockHeldElsewhereWritesNothing) {
  // Written before the lock is put in place, since afterwards this write would be refused as well.
  write(R"({"v": 3, "coins": 5})");
  qv::files::set_folder_lock([] { return false; });
  // Setting the folder again forgets the claim made by the write above, so the next one has to ask
  // the platform lock.
  qv::files::set_user_dir({});
  qv::files::set_user_dir(dir);
  Profile::data = Json();
  Profile::load_data();
  EXPECT_EQ(Profile::data["coins"], 5);
  EXPECT_TRUE(logged("another copy of the game"));
  EXPECT_TRUE(qv::files::user_dir_locked_out());
  Profile::data["coins"] = 9;
  EXPECT_FALSE(Profile::save());
  EXPECT_EQ(on_disk()["coins"], 5);
  // The lock is shared by the whole process and TearDown does not reset it, so leaving it would
  // lock out the tests that follow.
  qv::files::set_folder_lock(nullptr);
}

TEST_F(ProfileSave, FailedWriteIsReportedAndRetried) {
  Profile::load_data();
  Profile::data["coins"] = 7;
  fs::create_directories(file());  // a folder where the file goes: the rename fails
  EXPECT_FALSE(Profile::save());
  EXPECT_TRUE(Profile::save_failed());
  EXPECT_TRUE(logged("save failed"));
  // Removes the folder that was in the way, which works because it is empty. The record in memory
  // still has the 7, so the retry needs nothing set again.
  fs::remove(file());
  EXPECT_TRUE(Profile::save());
  EXPECT_FALSE(Profile::save_failed());
  EXPECT_TRUE(logged("saved again"));
  EXPECT_EQ(on_disk()["coins"], 7);
}

TEST_F(ProfileSave, SaveBeforeLoadNeverReplacesTheFile) {
  write(R"({"v": 3, "coins": 321})");
  // Nothing has been loaded, so writing now would replace the player's 321 coins with an empty
  // record.
  EXPECT_FALSE(Profile::save());
  Profile::mark_tip("early");  // a reader touching the record first makes no difference
  EXPECT_FALSE(Profile::save());
  EXPECT_EQ(on_disk()["coins"], 321);
  // Adopting before the first load reads the file first.
  Profile::adopt_progress(Json{{"pearls", 5}});
  // The pearls were merged into the record read from the file, so the coins survived the save that
  // adopting makes.
  EXPECT_EQ(on_disk()["coins"], 321);
  EXPECT_EQ(on_disk()["pearls"], 5);
}

TEST_F(ProfileSave, Adoption) {
  Profile::load_data();
  Profile::data["coins"] = 10;
  Profile::data["trophies"] = 44;
  // Local values in sections that are adopted further down, there to show what gets thrown away.
  Profile::data["shop"]["refreshes"] = 3;
  Profile::data["fighters"]["faris"]["unlocked"] = true;
  Profile::data["fighters"]["sayyaf"]["level"] = 9;

  // Keys that are not sent stay as they are, and the result says whether anything changed. Sending
  // the same 50 again returns false.
  EXPECT_TRUE(Profile::adopt_progress(Json{{"coins", 50.0}}));
  EXPECT_EQ(Profile::data["coins"], 50);
  EXPECT_TRUE(Profile::data["coins"].is_number_integer());
  EXPECT_EQ(Profile::data["trophies"], 44);
  EXPECT_EQ(on_disk()["coins"], 50);
  EXPECT_FALSE(Profile::adopt_progress(Json{{"coins", 50}}));

  // A section that is sent starts over from its defaults and does not merge with the local one:
  // refreshes disappears and chest_bought is back to its default.
  EXPECT_TRUE(Profile::adopt_progress(Json::parse(R"({"shop": {"date": "2026-01-02", "deals": []}})")));
  EXPECT_FALSE(Profile::data["shop"].contains("refreshes"));
  EXPECT_EQ(Profile::data["shop"]["chest_bought"], false);

  EXPECT_TRUE(Profile::adopt_progress(Json::parse(
      R"({"fighters": {"naffat": {"unlocked": true, "level": 4.0}, "rami": {"unlocked": true, "copies": 3}}})")));
  std::set<std::string> want = kStarters;
  want.insert("naffat");
  // The same holds for fighters: faris is locked again and sayyaf falls from level 9 to 1, while
  // the starters stay unlocked because the defaults have them so.
  EXPECT_EQ(unlocked(), want);
  EXPECT_EQ(Profile::data["fighters"]["sayyaf"]["level"], 1);
  EXPECT_EQ(Profile::data["fighters"]["naffat"]["level"], 4);
  EXPECT_EQ(Profile::data["fighters"]["rami"]["copies"], 3);

  EXPECT_TRUE(Profile::adopt_progress(Json{{"league_extra", Json{{"a", 1}}}}));
  EXPECT_EQ(on_disk()["league_extra"]["a"], 1);
  // Only an object can be adopted; an array is turned down.
  EXPECT_FALSE(Profile::adopt_progress(Json::array({1})));
}

TEST_F(ProfileSave, TipsWriteOnlyWhenNew) {
  Profile::load_data();
  EXPECT_FALSE(Profile::tip_seen("guided_match"));
  Profile::mark_tip("guided_match");
  EXPECT_TRUE(Profile::tip_seen("guided_match"));
  EXPECT_EQ(on_disk()["tips"]["guided_match"], true);
  // With the file gone, any further write would bring it back, which makes a needless save
  // visible.
  fs::remove(file());
  Profile::mark_tip("guided_match");
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(ProfileSave, SwitchedOffNeverTouchesTheFile) {
  write(R"({"v": 3, "coins": 5})");
  Profile::enabled = false;
  Profile::load_data();
  EXPECT_EQ(Profile::data["coins"], 0);
  Profile::data["coins"] = 77;
  // Reports success although nothing is written, so callers do not treat switched off saving as a
  // failure.
  EXPECT_TRUE(Profile::save());
  Profile::mark_tip("x");
  // Compared as raw text, so even a rewrite with the same values but other spacing would show.
  EXPECT_EQ(qv::files::read_text(file()).value_or(""), R"({"v": 3, "coins": 5})");
  EXPECT_TRUE(kept_aside().empty());
}

TEST_F(ProfileSave, LoadStepsRunInOrderOnEveryLoad) {
  std::vector<std::string> ran;
  // Registered first but run second: the stage sets the order, not the time of registration. The
  // daily step prints the version to show that the record is already filled when the steps run.
  Profile::add_load_step("test_b", Profile::STEP_SETTINGS, [&] { ran.push_back("settings"); });
  Profile::add_load_step("test_a", Profile::STEP_DAILY, [&] { ran.push_back("daily:" + qv::json_dump(Profile::data["v"])); });
  Profile::load_data();
  Profile::load_data();
  EXPECT_EQ(ran, (std::vector<std::string>{"daily:3", "settings", "daily:3", "settings"}));
  // Registering a key again replaces its step.
  ran.clear();
  Profile::add_load_step("test_a", Profile::STEP_DAILY, [&] { ran.push_back("daily2"); });
  Profile::load_data();
  EXPECT_EQ(ran, (std::vector<std::string>{"daily2", "settings"}));
  // The old audio mode runs only the settings steps, then saves.
  ran.clear();
  Profile::set_audio(2);
  EXPECT_EQ(ran, (std::vector<std::string>{"settings"}));
  EXPECT_EQ(on_disk()["audio"], 2);
}

TEST_F(ProfileSave, BackendOwnershipAndMoves) {
  Profile::load_data();
  EXPECT_FALSE(Profile::server_owned());
  // With no backend there is nobody to tell, and the call must simply do nothing.
  Profile::tell(Json{{"do", "claim_road"}});  // dropped
  {
    qv::FakeBackend backend;
    backend.set_state("off");
    EXPECT_FALSE(Profile::server_owned());
    Profile::tell(Json{{"do", "claim_road"}});
    EXPECT_TRUE(backend.moves.empty());
    // Offline still counts as owned by the server, so moves keep being handed over; only the off
    // state gives the record back to the device.
    backend.set_state("offline");
    EXPECT_TRUE(Profile::server_owned());
    Profile::tell(Json{{"do", "rename"}, {"name", "Sara"}});
    Profile::tell(Json{{"name", "no move word"}});
    // The second message has no "do" key and is dropped, so only the rename arrives.
    ASSERT_EQ(backend.moves.size(), 1u);
    EXPECT_EQ(backend.moves[0]["do"], "rename");
  }
  // The backend went away with its scope, and the ownership with it.
  EXPECT_FALSE(Profile::server_owned());
}

TEST_F(ProfileSave, Days) {
  // 2026-01-31 22:30 UTC.
  qv::clock::FakeClock clock(1769898600, 0, -5 * 3600);
  // Local time is five hours behind UTC, so it is 17:30 on the 31st. The server day runs three
  // hours ahead of UTC, where it is already 01:30 on the 1st, whatever the device's offset says.
  EXPECT_EQ(Profile::today(), "2026-01-31");
  EXPECT_EQ(Profile::server_day(), "2026-02-01");
  EXPECT_EQ(Profile::server_day_number(), (1769898600 + 3 * 3600) / 86400);
  clock.set_offset(3 * 3600);
  EXPECT_EQ(Profile::today(), "2026-02-01");
  // The override wins over the clock. SetUp clears it, so it does not reach the next test of this
  // fixture.
  Profile::today_override = "2030-05-06";
  EXPECT_EQ(Profile::today(), "2030-05-06");
}
