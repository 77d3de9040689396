// The record that brings a player back into an interrupted online battle.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app_glue_fixture.hpp"
#include "core/files.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "net/net_client.hpp"
#include "net/online.hpp"
#include "text/text.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Follows the record through its life: _note_match writes it for a seated connection, an online
// trail rewrites it while playing, and the next start reads it once and deletes it before
// connecting. A test puts JSON at file(), calls start() or _try_return(), then looks at the app's
// connection in _mm, the count of "connect" entries and the captured log lines. The same URL
// stands in Online::url and in the record, since a record naming another server is refused. Ages
// are measured against the fixture's clock f.now, so the limits can be tested to the second.
constexpr const char* URL = "ws://127.0.0.1:7350/match";
constexpr const char* TICKET = "0123456789abcdef";

struct Resume : ::testing::Test {
  AppFixture f;
  LogLines log;
  // A reference into log, so log must stay declared above it; tests clear it between cases so that
  // a line from an earlier case cannot satisfy logged().
  std::vector<std::string>& lines = log.lines;

  // The address is a static that outlives the test, so TearDown empties it again.
  void SetUp() override { Online::url = URL; }
  void TearDown() override { Online::url.clear(); }

  static fs::path file() { return files::user_path(App::RESUME_FILE); }
  // A failed ASSERT here returns from put() alone; the calling test is marked failed but runs on.
  static void put(const std::string& text) { ASSERT_TRUE(files::atomic_write(file(), text)); }
  static Json read() { return json_read_file(file()); }
  // The time is counted back from f.now, so a negative age gives a time in the future: -30 yields
  // now + 30.
  Json record(int64_t age, bool trail) const {
    return Json{{"url", URL}, {"match", 41}, {"ticket", TICKET}, {"at", f.now - age}, {"trail", trail}};
  }
  // A returning player's start: the lobby, then the try to return.
  void start(std::vector<std::string> args = {}, bool tutorial_done = true) {
    restart(f, std::move(args), tutorial_done);
  }
  // A started battle's connection as the server left it.
  std::unique_ptr<NetClient> seated(bool trail, std::string ticket = TICKET) {
    // No handshake is run: the fields a seated player would have are set by hand. An empty ticket
    // stands for a connection that never got a seat.
    auto c = std::make_unique<NetClient>(URL, Json::object(), f.net.maker());
    c->ticket = std::move(ticket);
    c->match_id = 41;
    c->start = Json{{"battle", trail ? "trail" : "squad"}, {"match", 41}};
    c->state = "playing";
    return c;
  }
  bool logged(std::string_view what) const { return log.has("RESUME", what); }
};

// The age limit is inclusive and depends on the battle: 200 s for a squad and 130 s for a trail
// still return, 201 s and 131 s do not. A slightly negative age counts as fresh, so a small clock
// correction does not cost the player the battle.
TEST_F(Resume, AFreshRecordReturnsAStaleOneDoesNotAndEitherIsGone) {
  struct Case {
    const char* name;
    bool trail;
    int64_t age;
    bool returns;
  };
  const Case cases[] = {{"squad at 150 s", false, 150, true},
                        {"squad at 200 s", false, 200, true},
                        {"squad at 201 s", false, 201, false},
                        {"trail at 130 s", true, 130, true},
                        {"trail at 131 s", true, 131, false},
                        {"squad from a clock set back by 30 s", false, -30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    // The record has to be on disk before start(), because the start is what reads it.
    put(json_dump(record(c.age, c.trail)));
    start();
    // Gone whether or not the player returns, so one record cannot send them back twice.
    EXPECT_FALSE(fs::exists(file()));
    if (!c.returns) {
      EXPECT_EQ(f.app->_mm, nullptr);
      EXPECT_EQ(f.count("connect"), 0);
      EXPECT_TRUE(logged("s old"));
      continue;
    }
    ASSERT_NE(f.app->_mm, nullptr);
    EXPECT_EQ(f.app->_mm->url, URL);
    // A return carries no join of its own: no name, no sign-in token.
    EXPECT_FALSE(f.app->_mm->join.contains("token"));
    EXPECT_FALSE(f.app->_mm->join.contains("name"));
    EXPECT_EQ(f.app->_mm->state, "returning");
    EXPECT_EQ(f.app->_mm->match_id, 41);
    EXPECT_EQ(f.app->_mm->ticket, TICKET);
    EXPECT_TRUE(f.app->_mm_back);
    EXPECT_FALSE(f.app->_mm_going);
    // The lobby is still behind the opening wipe: the title card covers the wait.
    f.settle();
    ASSERT_NE(f.lobby(), nullptr);
    EXPECT_FALSE(f.lobby()->ui._toast.has_value());
  }
}

TEST_F(Resume, AReturnAskedWithTheLobbyUpSaysWhereItGoes) {
  start();
  f.settle();
  ASSERT_NE(f.lobby(), nullptr);
  for (const bool trail : {false, true}) {
    // A connection already in _mm would make _try_return leave the record alone, so the first
    // pass's one is dropped before the second.
    f.app->_mm.reset();
    put(json_dump(record(5, trail)));
    f.app->_try_return();
    ASSERT_NE(f.app->_mm, nullptr);
    ASSERT_TRUE(f.lobby()->ui._toast.has_value());
    EXPECT_EQ(f.lobby()->ui._toast->text, T::t(trail ? "tr_net_back" : "net_back"));
  }
}

// A reloaded web page asks its own server.json for the match server's
// address while it starts: the record waits for the answer, and gives up on
// one that never names the server.
TEST_F(Resume, InTheBrowserTheReturnWaitsForThePagesAddress) {
  struct Case {
    const char* name;
    double answer_after;  // seconds; < 0: the page's file names no server
    bool search;          // a search begins while the return waits
    bool returns;
    const char* said;
  };
  const Case cases[] = {{"answered in 2 s", 2.0, false, true, "returning to match 41"},
                        {"never named", -1.0, false, false, "no match server is known"},
                        {"a search first", 1.0, true, false, "a search began"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    Online::url.clear();
    Online::asked = true;
    put(json_dump(record(5, false)));
    start();
    EXPECT_FALSE(fs::exists(file())) << "read once, at the start";
    EXPECT_EQ(f.app->_mm, nullptr);
    EXPECT_TRUE(logged("waits for the page's addresses"));
    // Still set when the address arrives after 1 s, so the return gives way to the search instead
    // of opening a second connection.
    if (c.search) f.app->_mm_pending = true;
    // Turns seconds into a frame index; at 60 frames a second, 2 s is frame 120. With -1 the index
    // never matches, so the address stays empty through the loop.
    const int answer = c.answer_after < 0 ? -1 : int(c.answer_after / AppFixture::DT);
    // Ends as soon as a connection appears; otherwise it runs 12 s, long enough for the wait to be
    // given up and logged.
    for (int i = 0; i < int(12.0 / AppFixture::DT) && !f.app->_mm; ++i) {
      if (i == answer) Online::url = URL;
      f.frames(1);
    }
    f.app->_mm_pending = false;
    EXPECT_TRUE(logged(c.said));
    if (!c.returns) {
      EXPECT_EQ(f.app->_mm, nullptr);
      continue;
    }
    ASSERT_NE(f.app->_mm, nullptr);
    EXPECT_EQ(f.app->_mm->state, "returning");
    EXPECT_EQ(f.app->_mm->match_id, 41);
    EXPECT_TRUE(f.app->_mm_back);
  }
  // A static like the address: left on, it would make a later start without an address wait for
  // one.
  Online::asked = false;
}

TEST_F(Resume, CorruptOrHostileRecordsAreALogLineAndNoReturn) {
  struct Case {
    const char* name;
    std::string text;
    const char* said;
  };
  // Each altered record starts from a fresh, valid one and changes a single field, so the expected
  // log line can only come from that field.
  Json other_host = record(5, false);
  other_host["url"] = "ws://203.0.113.9:7350/match";
  Json odd_ticket = record(5, false);
  odd_ticket["ticket"] = "../../x\n";
  Json number_ticket = record(5, false);
  number_ticket["ticket"] = 12345;
  Json no_url = record(5, false);
  no_url.erase("url");
  Json text_at = record(5, false);
  text_at["at"] = "now";
  Json lowest_at = record(5, false);
  // Subtracting this from the current time does not fit in an int64_t, so the age check has to
  // cope with it and still call the record old.
  lowest_at["at"] = std::numeric_limits<int64_t>::min();
  Json far_future = record(5, false);
  // Too far ahead to be a clock correction: 30 s in the future is accepted elsewhere, 100000 s is
  // refused as old.
  far_future["at"] = f.now + 100000;
  // The binary text gives its length, 4, since a plain literal would end at its leading zero byte.
  // The oversized one is a valid record followed by spaces, so its length is the sole reason to
  // refuse it.
  const Case cases[] = {
      {"cut short", json_dump(record(5, false)).substr(0, 30), "not a JSON object"},
      {"a list", "[1, 2, 3]", "not a JSON object"},
      {"binary", std::string("\0\xff\xfe{", 4), "not a JSON object"},
      {"empty", "", "not a JSON object"},
      {"no address", json_dump(no_url), "lacks"},
      {"a number for a ticket", json_dump(number_ticket), "lacks"},
      {"a ticket that is not one", json_dump(odd_ticket), "malformed"},
      {"another server", json_dump(other_host), "another match server"},
      {"a text for the time", json_dump(text_at), "s old"},
      {"the lowest time", json_dump(lowest_at), "s old"},
      {"far in the future", json_dump(far_future), "s old"},
      {"too big to be ours", json_dump(record(5, false)) + std::string(8000, ' '), "too big"},
  };
  start();
  f.settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    put(c.text);
    f.app->_try_return();
    EXPECT_EQ(f.app->_mm, nullptr);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(logged(c.said));
    // The ticket is what gets a player back into the seat, so no refusal may copy it into the log.
    for (const auto& l : lines) EXPECT_EQ(l.find(TICKET), std::string::npos) << l;
  }
  // A folder where the record should be is not read, and nothing breaks.
  fs::create_directories(file() / "inside");
  // The record's path is now a folder with something in it, so reading it as a file must fail.
  lines.clear();
  f.app->_try_return();
  EXPECT_EQ(f.app->_mm, nullptr);
  EXPECT_TRUE(logged("could not be read"));
  EXPECT_EQ(f.count("connect"), 0);
}

TEST_F(Resume, TheReturnIsNotTriedWhereItMustNotBe) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool tutorial_done;
    bool save_on;
  };
  const Case cases[] = {{"tutorial not done", {}, false, true},
                        {"save switched off", {}, true, false},
                        {"a battle of its own", {"--match"}, true, true},
                        {"autoplay", {"--autoplay"}, true, true},
                        {"pictures", {"--shots"}, true, true},
                        {"the heads-up picture", {"--hudshot"}, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(json_dump(record(5, false)));
    // Set before the start, so the switched-off save already holds when the app first considers a
    // return.
    Profile::enabled = c.save_on;
    start(c.args, c.tutorial_done);
    // Asked again once started, whichever first screen the start chose.
    f.app->_try_return();
    EXPECT_EQ(f.app->_mm, nullptr);
    EXPECT_EQ(f.count("connect"), 0);
    Profile::enabled = true;
    std::error_code ec;
    // The record may still be there after a refused return; it must not reach the next case.
    fs::remove(file(), ec);
  }
  // A matchmaking connection already there keeps the record for later.
  start();
  f.settle();
  put(json_dump(record(5, false)));
  f.app->_mm = seated(false);
  // Kept to compare addresses: the same object must still be there, not an equal replacement.
  NetClient* searching = f.app->_mm.get();
  f.app->_try_return();
  EXPECT_EQ(f.app->_mm.get(), searching);
  EXPECT_TRUE(fs::exists(file()));
}

TEST_F(Resume, TheRecordNamesTheMatchAndOnlyItsOwnerReadsIt) {
  start();
  f.settle();
  f.app->_note_match(*seated(false));
  Json rec = read();
  EXPECT_EQ(rec, (Json{{"url", URL}, {"match", 41}, {"ticket", TICKET}, {"at", f.now}, {"trail", false}}));
  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  // Masks the group and other permission bits: mode 0600 gives 0, while 0644 would give 044 and
  // fail.
  EXPECT_EQ(st.st_mode & 077, 0u);
  f.app->_note_match(*seated(true));
  EXPECT_EQ(read()["trail"], true);
  f.app->_forget_match();
  EXPECT_FALSE(fs::exists(file()));
  f.app->_forget_match();  // nothing there: nothing happens
  EXPECT_FALSE(logged("could not be deleted"));
}

TEST_F(Resume, NoRecordWithoutATicketOrWithTheSaveOff) {
  start();
  f.settle();
  // A local battle's connection never got a seat.
  f.app->_note_match(*seated(false, ""));
  EXPECT_FALSE(fs::exists(file()));
  Profile::enabled = false;
  f.app->_note_match(*seated(false));
  EXPECT_FALSE(fs::exists(file()));
  // A developer mode's own record file is still written.
  const fs::path elsewhere = f.dir / "dev_resume.json";
  // With the path changed from the default, the switched-off save no longer stops the write.
  f.app->_resume_file = elsewhere;
  f.app->_note_match(*seated(false));
  EXPECT_EQ(json_read_file(elsewhere)["match"], 41);
  Profile::enabled = true;
}

TEST_F(Resume, AFailedWriteIsLoggedWithoutTheTicket) {
  start();
  f.settle();
  // The parent folder does not exist, so the write cannot succeed.
  f.app->_resume_file = f.dir / "no_such_folder" / "resume.json";
  f.app->_note_match(*seated(false));
  EXPECT_TRUE(logged("not written"));
  for (const auto& l : lines) EXPECT_EQ(l.find(TICKET), std::string::npos) << l;
}

// The writer is killed before the first byte, after one and partway through the text. A reader
// must then find the complete old record, or no file if there was none, and never a cut-short one.
TEST_F(Resume, AKilledWriterLeavesTheOldRecordOrNone) {
  start();
  f.settle();
  for (const bool had_one : {true, false}) {
    std::error_code ec;
    fs::remove(file(), ec);
    // A trail aged 60 s, unlike the squad record the child writes, so the comparison shows which
    // of the two survived.
    const std::string old = json_dump(record(60, true));
    if (had_one) put(old);
    for (const int64_t cut : {0, 1, 40}) {
      SCOPED_TRACE(cut);
      // The write runs in a child process because the hook kills whoever is writing; the test
      // itself has to live on to inspect the file.
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        files::testing::crash_after_bytes(cut);
        f.app->_note_match(*seated(false));
        ::_exit(0);  // not reached: the hook kills the writer
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      // Proves the hook fired: a child that finished its write would leave through _exit and not
      // by a signal.
      ASSERT_TRUE(WIFSIGNALED(status));
      if (had_one)
        EXPECT_EQ(files::read_text(file()).value_or(""), old);
      else
        EXPECT_FALSE(fs::exists(file()));
    }
  }
}

TEST_F(Resume, AnOnlineTrailKeepsItsRecordFreshWhilePlaying) {
  start();
  f.settle();
  auto conn = seated(true);
  // The app takes ownership below; this raw pointer lets the test change the link's state while
  // the run holds the connection.
  NetClient* c = conn.get();
  conn->start["trail"] = Json{{"chapter", 2}};
  f.app->_begin_net_trail(std::move(conn), false);
  ASSERT_NE(f.battle(), nullptr);
  const int64_t first = f.now;
  EXPECT_EQ(read()["at"], first);
  // The record's "at" after n frames of half a second, the wall clock one
  // second on.
  auto at_after = [&](int n) {
    // The wall clock moves by one second per call whatever n is, so a rewritten record shows a new
    // time, while the frames alone drive the 5 s interval.
    f.now += 1;
    f.frames(n, 0.5);
    return json_int(read(), "at");
  };
  EXPECT_EQ(at_after(9), first);  // 4.5 s
  EXPECT_EQ(at_after(1), f.now);  // 5 s: written again
  // While the link is down the clock runs on, and the first frame back writes.
  const int64_t before_drop = f.now;
  c->state = "rejoining";
  // 16 frames are 8 s, past the interval, yet nothing is written while rejoining; the write is
  // then overdue, so one frame after the link returns is enough.
  EXPECT_EQ(at_after(16), before_drop);
  c->state = "playing";
  EXPECT_EQ(at_after(1), f.now);
  // Leaving the run deletes it.
  f.battle()->back_to_menu.emit();
  EXPECT_FALSE(fs::exists(file()));
}

}  // namespace
}  // namespace qv
