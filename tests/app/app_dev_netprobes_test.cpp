// The online probes' bookkeeping on a fake screen: which moment of a trail
// run a frame marks, when a gap or a download rate is a sample, and the
// report lines both probes print, empty lists and armour plates included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dev/netprobes.hpp"

namespace qv {
namespace {

using dev::TrailBook;
using dev::TrailFrame;

// Fields not set here keep their defaults, and the rows lean on that: without a raider, mode word
// or payout, a bare stage 2 fight can only be "fight".
TrailFrame at(int stage, std::string_view state, double t = 0.0) {
  TrailFrame f;
  f.stage = stage;
  f.state = state;
  f.state_t = t;
  return f;
}

// The book remembers the keys it has given out, so what a frame returns depends on the frames
// before it. Fights and intros count from their first frame, while the other states need some
// time: a boon offer gives nothing at 0.5 s and "boon" at 0.7 s.
TEST(TrailBook, EachMomentIsMarkedOnceByTheFirstRuleThatHolds) {
  const Json paid{{"ok", true}, {"given", {{"coins", 30}}}};
  // A payout that is present but empty must count like no payout at all, so the pointer being set
  // is not enough.
  const Json none = Json::object();
  struct Case {
    const char* what;
    TrailFrame f;
    std::string_view key;
  };
  // Takes the frame by value and hands back the changed copy, which lets a row alter one field
  // within the initializer.
  auto with = [](TrailFrame f, auto fn) {
    fn(f);
    return f;
  };
  // Some frames point at the two payouts above, which therefore have to outlive this table.
  const std::vector<Case> cases = {
      // A fight's or an intro's moment on its first frame: the server's
      // clock ends them however few frames a loaded machine draws.
      {"a fight at stage 2", at(2, "fight"), "fight"},
      {"a fight at stage 3 is no fight shot", at(3, "fight", 5.0), ""},
      {"the cage stage", at(TrailBook::CAGE_STAGE, "fight"), "cage"},
      {"a live raider", with(at(9, "fight"), [](TrailFrame& f) { f.raider_alive = true; }), "raid"},
      {"a stage with a mode", with(at(4, "fight"), [](TrailFrame& f) { f.mode_word = "survive"; }), "survive"},
      {"the last stage's card", with(at(TrailBook::LAST_STAGE, "intro"), [](TrailFrame& f) { f.card_up = true; }),
       "card"},
      {"the last stage's intro without its card", at(TrailBook::LAST_STAGE, "intro"), ""},
      {"the card on another stage", with(at(19, "intro"), [](TrailFrame& f) { f.card_up = true; }), ""},
      // The states the run's own choice ends, a set time in.
      {"a boon offer", at(3, "boon", 0.7), "boon"},
      {"a boon offer, too soon", at(3, "boon", 0.5), ""},
      {"a camp", at(5, "camp", 0.6), "camp"},
      {"down", at(8, "down", 0.6), "down"},
      {"down, too soon", at(8, "down", 0.4), ""},
      {"the end", at(8, "end", 1.1), "end"},
      {"the end, paid: the end shot comes first", with(at(8, "end", 1.1), [&](TrailFrame& f) { f.paid = &paid; }),
       "end"},
      {"the end too soon, paid", with(at(8, "end", 0.2), [&](TrailFrame& f) { f.paid = &paid; }), "paid"},
      {"an empty payout is none", with(at(8, "end", 0.2), [&](TrailFrame& f) { f.paid = &none; }), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh book for each row, or a key marked by an earlier row would be skipped in a later
    // one.
    TrailBook book;
    EXPECT_EQ(book.frame(c.f), c.key);
    // Seen once: the same frame again marks nothing of that key.
    const std::string_view again = book.frame(c.f);
    // The second answer need not be empty: a paid end gives "end" first and then "paid". A row
    // that expects no key has nothing to repeat, so it is compared with a word that is no key.
    EXPECT_NE(again, c.key.empty() ? "x" : c.key);
  }
}

// When two rules hold on one frame, each call gives one key, so the payout comes out on the second
// call. The list keeps the order of marking, not of stages: the stage 2 fight stands last because
// it was fed last.
TEST(TrailBook, AFrameMarksOneKeyAndTheLineListsThemInOrder) {
  TrailBook book;
  const Json paid{{"given", {{"coins", 5}}}};
  TrailFrame f = at(8, "end", 1.5);
  f.paid = &paid;
  EXPECT_EQ(book.frame(f), "end");
  EXPECT_EQ(book.frame(f), "paid");
  EXPECT_EQ(book.frame(f), "");
  EXPECT_EQ(book.frame(at(2, "fight", 3.0)), "fight");
  EXPECT_EQ(book.seen_words(), "end paid fight");
  EXPECT_TRUE(book.seen("paid"));
  EXPECT_FALSE(book.seen("boon"));
}

// A gap is sampled only when the snapshot count moves on from a known one, here from 10 to 11, and
// only in a fight with a live, steered, predicted squad. Each row but the first breaks one of
// these conditions.
TEST(TrailBook, GapsCountOnNewSnapshotsOfASteeredLiveSquadAndRatesInTheFirstTenth) {
  struct Case {
    const char* what;
    bool predicts, steering, alive;
    std::string_view state;
    bool counted;
  };
  const std::vector<Case> cases = {
      {"all holds", true, true, true, "fight", true},
      {"no prediction", false, true, true, "fight", false},
      {"not steered", true, false, true, "fight", false},
      {"squad down", true, true, false, "fight", false},
      {"not a fight", true, true, true, "boon", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrailBook book;
    TrailFrame f = at(3, c.state, 0.1);
    f.predicts = c.predicts;
    f.steering = c.steering;
    f.alive = c.alive;
    f.snaps = 10;
    f.last_err = 0.4;
    book.frame(f);  // the first count is the base, no sample
    book.frame(f);  // no new snapshot
    f.snaps = 11;
    book.frame(f);
    EXPECT_EQ(book.gaps().size(), c.counted ? 1u : 0u);
  }
  // Rates go by the fraction of the run's clock: 2.09 is 0.09 into its second and counts, while
  // 0.1 is already outside. Every frame inside the tenth is a sample, so 0.0 and 0.05 both count.
  TrailBook book;
  for (double t : {0.0, 0.05, 0.1, 0.5, 1.02, 1.5, 2.09}) {
    TrailFrame f = at(3, "fight", 1.0);
    f.t = t;
    f.kb_in_s = 2.0;
    book.frame(f);
  }
  EXPECT_EQ(book.downs().size(), 4u) << "0.0, 0.05, 1.02 and 2.09 lie in a first tenth";
  TrailFrame idle = at(3, "fight", 1.0);
  // 3.0 lies in a first tenth, so the missing rate alone keeps this frame out.
  idle.t = 3.0;
  book.frame(idle);
  EXPECT_EQ(book.downs().size(), 4u) << "a rate of 0 is no sample";
}

TEST(TrailBook, TheLastRecordKeepsTheChoicesAndThePayout) {
  TrailBook book;
  // Out of order on purpose: sorted they are 0.1, 0.2, 0.3, which gives the median of 200 ms and
  // the maximum of 300 ms.
  const std::vector<double> choices = {0.3, 0.1, 0.2};
  const Json paid{{"ok", true}, {"given", {{"coins", 40}}}};
  TrailFrame f = at(6, "camp", 0.6);
  f.choices = choices;
  f.paid = &paid;
  f.rtt_ms = 88;
  f.outcome = "home";
  book.frame(f);
  const std::vector<std::string> lines = dev::trail_lines({240.0, 20.0, &book, Json{{"coins", 40}}});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0],
            "TRAILNET lag 240 ms round trip + 20 jitter, ping measured 88 ms; stage 6 camp outcome 'home'; seen camp");
  // One frame gives no gap and no rate, and a list without samples reports -1, which cannot be
  // taken for a measured 0.
  EXPECT_EQ(lines[1], "TRAILNET own squad: gap to the server's word median -1.000 m, 90% -1.000 m, max -1.000 m over "
                      "0 snapshots");
  EXPECT_EQ(lines[2], "TRAILNET choices: 3, server's word after median 200 ms, max 300 ms; down median -1.00 kB/s, "
                      "90% -1.00 kB/s");
  // Only the "given" part of the payout is printed, without "ok"; the lobby's word is the separate
  // value passed to trail_lines.
  EXPECT_EQ(lines[3], R"(TRAILNET paid: {"coins":40}; the lobby's word: {"coins":40})");
}

TEST(ArenaReport, LinesFromSamplesAndFromNone) {
  EXPECT_EQ(dev::plates(0.0), 0);
  struct Plate {
    double armour;
    int plates;
  };
  // Each started 700 of armour is one plate: 700 is still one, 701 is two, 2100 is exactly three.
  // Zero and below give none.
  for (const Plate& p : {Plate{-3.0, 0}, Plate{1.0, 1}, Plate{700.0, 1}, Plate{701.0, 2}, Plate{2100.0, 3}}) {
    EXPECT_EQ(dev::plates(p.armour), p.plates) << p.armour;
  }
  dev::ArenaReport r;
  r.ground = "oasis+big";
  r.twist = "";
  r.lag_ms = 240;
  r.jitter_ms = 20;
  r.rtt_ms = 251;
  r.snaps = 300;
  r.down_kb_s = 3.456;
  r.rejoins = 1;
  r.gaps = {0.3, 0.1, 0.2};
  // With an even count the median is the upper of the middle two, so 0.05 and 0.25 report 250 ms
  // and not their mean of 150.
  r.strike_lags = {0.25, 0.05};
  // Printed as the metres moved in all. Over the half second below the rate would be 24 m a
  // second, but the one second floor makes it 12. The count of times put right at once is a
  // different field, left at 0 here.
  r.corrected = 12.0;
  r.clock = 0.5;  // under a second: the rate is over one second
  r.hero = "rami";
  r.level = 4;
  r.relics = R"({"might":2})";
  r.armour = 1050.0;
  r.carrying = 3;
  std::vector<std::string> lines = dev::arena_lines(r);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "ARENANET ground oasis+big, twist '', lag 240 ms round trip + 20 jitter, rtt measured 251 ms, "
                      "snapshots 300, decode errors 0, down 3.46 kB/s, rejoins 1, over false winner -1");
  EXPECT_EQ(lines[1], "ARENANET own knight: gap to the server's word median 0.200 m, 90% 0.300 m, max 0.300 m over 3 "
                      "snapshots; moved 12.00 m in all (12.000 m a second), put right at once 0 times");
  EXPECT_EQ(lines[2], "ARENANET strikes: 2, the server's word on one came after median 250 ms, 90% 250 ms (the swing "
                      "is shown at once)");
  EXPECT_EQ(lines[3], R"(ARENANET relics: own knight (rami, level 4) carries {"might":2} and 2 plates; 3 knights told carrying relics)");
  // The same report with its samples gone: both lists must fall back to -1 instead of reading from
  // an empty list.
  r.gaps.clear();
  r.strike_lags.clear();
  lines = dev::arena_lines(r);
  EXPECT_NE(lines[1].find("median -1.000 m, 90% -1.000 m, max -1.000 m over 0 snapshots"), std::string::npos);
  EXPECT_NE(lines[2].find("strikes: 0, the server's word on one came after median -1 ms, 90% -1 ms"),
            std::string::npos);
}

// Only the form is checked. A byte below 16 has to keep its leading zero, or the tag would fall
// short of eight digits. The two tags are not compared, since random ones may rightly be equal.
TEST(TrailTag, FourSecureBytesAsEightHexDigits) {
  const std::string a = dev::secure_tag(), b = dev::secure_tag();
  for (const std::string& t : {a, b}) {
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos) << t;
  }
}

}  // namespace
}  // namespace qv
