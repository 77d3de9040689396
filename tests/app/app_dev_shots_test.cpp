// What the share card and heads-up layer shots decide from their words: the
// card's record, the results moment's gems, the moment and focus choices, the
// films and the report lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_args.hpp"
#include "app/dev/dev.hpp"
#include "app/dev/shots.hpp"
#include "core/rng.hpp"

namespace qv {
namespace {

using Words = std::vector<std::string>;
namespace shots = dev::shots;

// A new key must be added to the list below at the place the record gives it, since names and
// order are compared one by one. The second argument false asks for the English sample name, and
// that name's text is left to a later test.
TEST(ShareCardShot, EveryKeyIsFilledInEveryMode) {
  struct Case {
    const char* what;
    Words args;
    const char* mode;
    // How many the place is counted out of, which follows the mode: duo gives 8, half of the 16 of
    // the last mode, and gems gives 6, two sides times three. A missing, empty or unknown mode
    // falls back to last and 16.
    int of;
  };
  const Case cases[] = {
      {"no mode", {}, "last", 16},
      {"last", {"--mode=last"}, "last", 16},
      {"duo: half the knights", {"--mode=duo"}, "duo", 8},
      {"gems: two sides of three", {"--mode=gems"}, "gems", 6},
      {"squad", {"--mode=squad"}, "squad", 10},
      {"any other word", {"--mode=foo"}, "last", 16},
      {"an empty word", {"--mode="}, "last", 16},
  };
  const char* keys[] = {"hero", "mode", "place", "of", "mate", "kos", "lasted", "gems", "score", "name"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Json d = shots::card_record(c.args, false);
    // The size has to match before the loop runs, because keys[i++] would read past the array if
    // the record held more entries than the list.
    ASSERT_EQ(d.size(), std::size(keys));
    size_t i = 0;
    for (const auto& [k, v] : d.items()) EXPECT_EQ(k, keys[i++]) << "keys in the record's order";
    EXPECT_EQ(d["mode"], c.mode);
    EXPECT_EQ(d["of"], c.of);
    EXPECT_EQ(d["hero"], "rami");
    EXPECT_EQ(d["mate"], "faris");
    EXPECT_EQ(d["place"], 1);
    EXPECT_EQ(d["kos"], 7);
    EXPECT_EQ(d["lasted"], 312.0);
    EXPECT_EQ(d["gems"], 14);
    EXPECT_EQ(d["score"], Json::array({10, 6}));
  }
}

// An unreadable value leaves the default in the record and adds a note, so a typing mistake still
// yields a full card. A score with one number is not a mistake: 7 becomes 7 to 0 with no note,
// while 7:x gives back 10 to 6 and is noted.
TEST(ShareCardShot, ValuesFromTheWordsAndTheirFallbacks) {
  struct Case {
    const char* what;
    Words args;
    const char* key;
    Json want;
    bool noted;
  };
  const Case cases[] = {
      {"a score without its second number", {"--score=7"}, "score", Json::array({7, 0}), false},
      {"a whole score", {"--score=3:9"}, "score", Json::array({3, 9}), false},
      {"a score that is not one", {"--score=7:x"}, "score", Json::array({10, 6}), true},
      {"a place", {"--place=4"}, "place", 4, false},
      {"a place that is not a number", {"--place=first"}, "place", 1, true},
      {"knock-outs", {"--kos=0"}, "kos", 0, false},
      {"seconds with a fraction", {"--lasted=61.5"}, "lasted", 61.5, false},
      {"seconds that are not", {"--lasted=soon"}, "lasted", 312.0, true},
      {"gems", {"--gems=120"}, "gems", 120, false},
      {"the fighter", {"--hero=sayyaf"}, "hero", "sayyaf", false},
      {"the partner", {"--mate=rami"}, "mate", "rami", false},
      {"a name given", {"--name=Layla"}, "name", "Layla", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> notes;
    const Json d = shots::card_record(c.args, true, &notes);
    EXPECT_EQ(d[c.key], c.want);
    EXPECT_EQ(!notes.empty(), c.noted) << ::testing::PrintToString(notes);
  }
}

TEST(ShareCardShot, TheSampleNameIsWrittenInTheCardsLanguage) {
  const auto arabic_letters = [](const std::string& s) {
    // Arabic letters are two bytes in UTF-8 led by 0xD8 to 0xDB.
    return std::any_of(s.begin(), s.end(), [](char ch) {
      // Plain char may be signed, and then a lead byte such as 0xD8 would be negative and never
      // fall in the range. The cast makes the comparison work on 0 to 255.
      const auto b = static_cast<unsigned char>(ch);
      return b >= 0xD8 && b <= 0xDB;
    });
  };
  const auto latin_only = [](const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
  };
  const std::string ar = shots::card_record({}, true)["name"];
  const std::string en = shots::card_record({}, false)["name"];
  EXPECT_TRUE(arabic_letters(ar)) << ar;
  EXPECT_TRUE(latin_only(en)) << en;
  // An empty string would pass the Latin check, because all_of is true when there is nothing to
  // look at.
  EXPECT_FALSE(en.empty());
}

// A name is refused when it is empty, absolute or climbs above the folder. The last case has to be
// followed part by part: a goes one level down, the first .. comes back, and the second .. leaves
// the folder.
TEST(ShareCardShot, TheFileStaysInsideTheShotsFolder) {
  struct Case {
    const char* file;
    bool ok;
  };
  for (const Case c : {Case{"card.png", true}, Case{"cards/gems.png", true}, Case{"", false},
                       Case{"/tmp/card.png", false}, Case{"../card.png", false}, Case{"a/../../b.png", false}})
    EXPECT_EQ(shots::card_file_ok(c.file), c.ok) << c.file;
}

// A place p needs p - 1 others ahead. They get steps of five that end at 45, so third place deals
// 50 and 45, and tenth deals 85 down to 45.
TEST(HudShot, TheResultsPlaceDealsTheOthersGemsAroundTheSquads31) {
  struct Case {
    int place;
    std::vector<int> ahead;  // the first others in index order
  };
  // The player is squad 0 of 10 in a local battle.
  for (const Case& c : {Case{1, {}}, Case{3, {50, 45}}, Case{10, {85, 80, 75, 70, 65, 60, 55, 50, 45}}}) {
    SCOPED_TRACE(c.place);
    Rng rng(7);
    const std::vector<int> gems = shots::results_gems(10, 0, c.place, rng);
    ASSERT_EQ(gems.size(), 10u);
    EXPECT_EQ(gems[0], 31);
    for (size_t k = 0; k < c.ahead.size(); ++k) EXPECT_EQ(gems[k + 1], c.ahead[k]);
    // Index 0 is the squad and the next ones were dealt above it, so the rest start at size + 1.
    // For place 10 that is index 10 and the loop has nothing left to check.
    for (size_t i = c.ahead.size() + 1; i < gems.size(); ++i) {
      EXPECT_GE(gems[i], 0);
      EXPECT_LE(gems[i], 30) << "the rest stay behind the squad";
    }
    // Ranked by gems, the squad stands at the place asked for.
    const int above = int(std::count_if(gems.begin() + 1, gems.end(), [](int g) { return g > 31; }));
    // Only squads with more than 31 gems count as above. As the rest hold 30 at most, no tie with
    // the squad can blur its place.
    EXPECT_EQ(above + 1, c.place);
  }
  // Another player's index is skipped the same way.
  Rng rng(3);
  // With the player at index 2 and place 3, the two squads ahead take indexes 0 and 1, and the
  // squad's 31 stays at its own index.
  const std::vector<int> mid = shots::results_gems(10, 2, 3, rng);
  EXPECT_EQ(mid[0], 50);
  EXPECT_EQ(mid[1], 45);
  EXPECT_EQ(mid[2], 31);
  // Without a place the others draw from 0 to 40 and may pass it.
  Rng free_rng(11);
  // Place 0 means that no place was asked for. Only the range of the draws is checked, so the test
  // does not depend on the numbers this seed gives.
  const std::vector<int> open = shots::results_gems(10, 0, 0, free_rng);
  EXPECT_TRUE(std::all_of(open.begin() + 1, open.end(), [](int g) { return g >= 0 && g <= 40; }));
}

TEST(HudShot, OnlyTheFirstMomentCountsAndEveryFocusIsKept) {
  // Through the command line's check, as the game gets them.
  const cli::Checked got =
      cli::check({"--hudshot", "--moment=net", "--focus=1,2", "--moment=storm", "--focus=-3.5,4", "--map=souq",
                  "--map=oasis"});
  EXPECT_EQ(shots::first_moment(got.args), "net");
  const std::vector<Vec2> focus = shots::focus_points(got.args);
  ASSERT_EQ(focus.size(), 2u);
  EXPECT_EQ(focus[0], (Vec2{1.0, 2.0}));
  EXPECT_EQ(focus[1], (Vec2{-3.5, 4.0}));
  EXPECT_EQ(std::count(got.args.begin(), got.args.end(), "--map=oasis"), 1) << "other names keep their last";
  EXPECT_EQ(std::count(got.args.begin(), got.args.end(), "--map=souq"), 0);

  // No moment word at all gives an empty optional, which callers can tell apart from a word that
  // is given but unknown.
  EXPECT_FALSE(shots::first_moment({"--hudshot", "--fuse"}).has_value());
  EXPECT_EQ(shots::first_moment({"--moment=bogus"}), "bogus") << "an unknown word still picks the moment shot";
  std::vector<std::string> notes;
  // A focus needs two numbers. Each bad word is left out of the list and adds its own note, so two
  // bad words give no points and two notes.
  EXPECT_TRUE(shots::focus_points({"--focus=3", "--focus=a,b"}, &notes).empty());
  EXPECT_EQ(notes.size(), 2u);
}

TEST(HudShot, TheMomentTableAndItsFilms) {
  EXPECT_EQ(shots::MOMENTS.size(), 24u);
  for (std::string_view m : shots::MOMENTS) EXPECT_TRUE(shots::known_moment(m)) << m;
  EXPECT_FALSE(shots::known_moment("bogus"));
  struct Case {
    const char* word;
    size_t frames;
    double first, last;
  };
  const Case films[] = {{"net", 8, 0.1, 0.06},    {"slam", 6, 0.06, 0.6}, {"quake", 6, 0.06, 0.6},
                        {"freeze", 6, 0.06, 0.12}, {"dive", 6, 0.03, 0.3}, {"fire", 6, 0.05, 0.5},
                        {"firepot", 6, 0.3, 0.4}};
  for (const Case& c : films) {
    SCOPED_TRACE(c.word);
    // A word with a film gets a pointer to its list of waits, and a still moment gets null. The
    // pointer and the length are therefore asserted before front and back are read.
    const shots::Film* f = shots::film(c.word);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->waits.size(), c.frames);
    EXPECT_DOUBLE_EQ(f->waits.front(), c.first);
    EXPECT_DOUBLE_EQ(f->waits.back(), c.last);
    EXPECT_TRUE(shots::known_moment(c.word));
  }
  for (const char* still : {"ko", "results", "storm", "kill", "win"}) EXPECT_EQ(shots::film(still), nullptr) << still;
}

TEST(HudShot, ReportLinesAndWaits) {
  // Milliseconds are rounded to the nearest whole number, not cut off: 379.6 prints as 380 and
  // 300.2 as 300.
  EXPECT_EQ(shots::frame_line("net", 3, 379.6), "net frame 3 at 380 ms");
  EXPECT_EQ(shots::frame_line("firepot", 0, 300.2), "firepot frame 0 at 300 ms");
  // The factor is the first strength over the second, here 2.4 / 1.6 = 1.50. With both at zero the
  // smallest divisor makes it 0 / 0.001 = 0.00 instead of a division by zero, and 0.002 / 0.001
  // gives 2.00.
  EXPECT_EQ(shots::rivals_line("Saud", 6, 2.4, 1.6), "rivals: Saud, 6 fighters, strength x1.50 of the player's");
  EXPECT_EQ(shots::rivals_line("Noor", 0, 0.0, 0.0), "rivals: Noor, 0 fighters, strength x0.00 of the player's");
  EXPECT_EQ(shots::rivals_line("Omar", 3, 0.002, 0.0), "rivals: Omar, 3 fighters, strength x2.00 of the player's")
      << "the divisor is at least 0.001";
  // The flood and winch waits follow the map's constants.
  EXPECT_DOUBLE_EQ(shots::flood_second_wait(), 8.75);
  EXPECT_DOUBLE_EQ(shots::winch_time(), 20.5);
  EXPECT_DOUBLE_EQ(shots::winch_last_wait(), 6.4);
  EXPECT_DOUBLE_EQ(shots::final_time(), 172.6);
  EXPECT_EQ(shots::storm_times(), (std::array<double, 2>{53, 67}));
}

TEST(HudShot, BothShotRowsArePicked) {
  for (const char* flag : {"--sharecard=card.png", "--hudshot"}) {
    const dev::Mode& m = dev::pick({flag});
    // The row holds the bare flag, so the word with =card.png must still find --sharecard. The
    // flag goes through string_view because == on two char pointers would compare addresses, not
    // text.
    EXPECT_EQ(m.flag, std::string_view(flag) == "--hudshot" ? "--hudshot" : "--sharecard");
  }
}

}  // namespace
}  // namespace qv
