// The arena heads-up layer's records: floating numbers and their merging,
// the feed, hit marks, bubbles, the sky drop, what bad notices are dropped,
// the per-frame calls and the end of a battle.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <limits>

#include "core/files.hpp"
#include "game/profile.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "text/text.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"

namespace qv {
namespace {

// Serves as a bad time where the bad-notice test needs a double, and is narrowed to float there
// for bad coordinates.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Two different tints, because a blow's colour helps decide whether it joins a number already on
// show.
const Color YELLOW = Color::rgb(0xFFE45C), PLATE = Color::rgb(0x9CD0FF);

// A battle with the layer attached and its members open to the test. The view and the test share
// ownership of the layer, so l.hud stays valid for as long as the test reads it.
struct Layer {
  ArenaHarness h;
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  // The layer, mode, hero and demo flag go onto the view before start(), so the battle starts with
  // all of them in place.
  explicit Layer(const char* mode, bool demo = false) {
    h.av->ahud = hud;
    h.av->mode = mode;
    h.av->hero_id = "rami";
    h.av->demo = demo;
    h.start();
  }
  // Counts the slots still switched on. _numbers.size() would not do, since a number that has died
  // keeps its slot with on set to false.
  int alive_numbers() const {
    int n = 0;
    for (const auto& x : hud->_numbers) n += x.on;
    return n;
  }
  // Index of a hero in the battle that matches `want` (a guard, a crate, a knight ≠ me).
  int find(const std::function<bool(const Brawl::Hero&)>& want) const {
    // Returns the index of the first match, or -1 for none. Check the result before passing it on,
    // because fell() takes -1 as a striker that is no hero.
    for (const auto& hr : h.av->brawl->heroes)
      if (want(*hr)) return hr->idx;
    return -1;
  }
};

TEST(ArenaHudNumbers, HitsOnOneHeroMergeWhileFreshAndInOneColour) {
  Layer l("gems");
  ASSERT_TRUE(l.h.run_to_phase("play"));
  ArenaHud& hud = *l.hud;
  // Three hits of 400 0.2 s apart: one number, 1200, size 32.
  for (int i = 0; i < 3; ++i) {
    // The arguments are the place, the id of the unit struck, the amount and the colour. The place
    // plays no part in the separations tested here: all five blows share it, and just the id and
    // the colour differ.
    hud.blow({1, 1, 1}, 5, 400, YELLOW);
    hud.update(0.2);
  }
  ASSERT_EQ(l.alive_numbers(), 1);
  EXPECT_EQ(hud._numbers[0].text, "1200");
  EXPECT_EQ(hud._numbers[0].px, 32);
  // The last hit starts the bump again from 0 and the update after it adds 0.2. Without that
  // restart it would stand at 0.6 after three rounds.
  EXPECT_EQ(hud._numbers[0].bump, 0.2);
  // A plated hit on the same hero at the same moment stands apart.
  hud.blow({1, 1, 1}, 5, 100, PLATE);
  // The yellow number was hit 0.2 s ago and would still take a yellow blow, so the colour alone
  // keeps these two apart.
  EXPECT_EQ(l.alive_numbers(), 2);
  // Another hero's hits never join.
  hud.blow({1, 1, 1}, 6, 100, YELLOW);
  EXPECT_EQ(l.alive_numbers(), 3);
}

TEST(ArenaHudNumbers, AStreamMergesForAtMostOnePointFiveSeconds) {
  Layer l("gems");
  ASSERT_TRUE(l.h.run_to_phase("play"));
  ArenaHud& hud = *l.hud;
  for (int i = 0; i < 6; ++i) {
    hud.blow({0, 0, 0}, 9, 100, YELLOW);
    // Hit i lands at i × 0.35 s, so the fifth comes at 1.40 and joins, while the sixth at 1.75 is
    // past 1.5. No update follows the sixth, which leaves its number at age 0.
    if (i < 5) hud.update(0.35);
  }
  // The first number is still alive after 1.75 s although a number dies at 0.9, so joining hits
  // must also restart its age. The 1.5 s limit is therefore measured from the first hit, apart
  // from that age.
  ASSERT_EQ(l.alive_numbers(), 2) << "the sixth hit, 1.75 s on, starts a new number";
  EXPECT_EQ(hud._numbers[0].text, "500");
  EXPECT_EQ(hud._numbers[1].text, "100");
  // Plain numbers never merge; a number dies at age 0.9.
  hud.number({0, 0, 0}, "+1", YELLOW);
  hud.number({0, 0, 0}, "+1", YELLOW);
  EXPECT_EQ(l.alive_numbers(), 4);
  // One step of 0.9 brings even the three newest numbers, all at age 0, to their end, so the limit
  // itself already counts as dead.
  hud.update(0.9);
  EXPECT_EQ(l.alive_numbers(), 0);
  EXPECT_EQ(hud._numbers.size(), 4u);
  hud.number({0, 0, 0}, "again", YELLOW);
  EXPECT_EQ(hud._numbers.size(), 4u) << "a dead slot is taken first";
  EXPECT_EQ(hud._numbers[0].text, "again");
}

TEST(ArenaHudNumbers, TheFortyFirstOverwritesTheOldest) {
  Layer l("gems");
  ASSERT_TRUE(l.h.run_to_phase("play"));
  ArenaHud& hud = *l.hud;
  for (int i = 0; i < 40; ++i) {
    hud.number({0, 0, 0}, std::to_string(i), YELLOW);
    // The small step gives each number its own age, so there is one clear oldest. After forty
    // steps the first is about 0.4 s old, well short of 0.9, so no dead slot is free and the next
    // number has to overwrite a live one.
    hud.update(0.01);
  }
  hud.number({0, 0, 0}, "new", YELLOW);
  ASSERT_EQ(hud._numbers.size(), ArenaHud::NUMBERS);
  EXPECT_EQ(hud._numbers[0].text, "new");
  EXPECT_EQ(hud._numbers[1].text, "1");
  // The jitter is the layer's own: the battle's generator is untouched.
  for (const auto& n : hud._numbers) EXPECT_LE(std::abs(n.off.x), 0.4f);
}

TEST(ArenaHudRecords, FeedMarksBubblesAndDropAge) {
  Layer l("last");
  ASSERT_TRUE(l.h.run_to_phase("land"));
  ArenaHud& hud = *l.hud;
  // fell() takes the striker, the fallen hero and whether he is merely down. With room for four
  // entries, the falls of 1 to 5 leave 2, 3, 4 and 5.
  for (int i = 1; i <= 5; ++i) hud.fell(-1, i, false);
  ASSERT_EQ(hud._feed.size(), 4u);
  EXPECT_EQ(hud._feed.front().who, 2) << "the fifth entry pushes out the oldest";
  // The falls reach 4.6 s in two steps while the return is 0.2 s old at the end. Entries therefore
  // age one by one: the old falls leave and the newer entry stays.
  hud.update(4.4);
  hud.came_back(3);
  hud.update(0.2);
  ASSERT_EQ(hud._feed.size(), 1u);
  EXPECT_TRUE(hud._feed[0].back);
  // Marks: a striker on top of the player adds none; at most six.
  hud.hit_from({0.3f, 0.3f});
  EXPECT_TRUE(hud._dirs.empty());
  // Seven marks along the same line: equal directions are not merged, so the limit of six is what
  // stops the list.
  for (int i = 0; i < 7; ++i) hud.hit_from({float(i + 1), 0.0f});
  ASSERT_EQ(hud._dirs.size(), 6u);
  hud.update(1.1);
  EXPECT_TRUE(hud._dirs.empty());
  // One bubble per hero, gone after 2.4 s.
  hud.say(2, "a");
  hud.update(1.0);
  hud.say(2, "b");
  ASSERT_EQ(hud._says.size(), 1u);
  EXPECT_EQ(hud._says.at(2).word, "b");
  hud.update(2.41);
  EXPECT_TRUE(hud._says.empty());
  // A drop whose time ran out waits at 0.01 for its landing.
  hud.drop({3, 4}, 0.5);
  hud.update(1.0);
  // 0.5 less 1.0 would be -0.5. The update holds the count just above zero, so running out of time
  // is not taken for the landing itself.
  EXPECT_DOUBLE_EQ(hud._drop->left, 0.01);
  hud.drop({3, 4}, 0.0);
  // The 0.01 floor belongs to update(). A notice that says 0.0 is stored as it is, which marks the
  // landing.
  EXPECT_EQ(hud._drop->left, 0.0);
}

TEST(ArenaHudRecords, OnlyThePlayersKnockOutOfAKnightCounts) {
  Layer l("duo");
  ASSERT_TRUE(l.h.run_to_phase("land"));
  ArenaHud& hud = *l.hud;
  const int me = l.h.av->player;
  // A knight has an empty npc name. Asking for another team rules out the partner as well as the
  // player, whose fall would be no knock-out of a foe.
  const int knight = l.find([&](const Brawl::Hero& x) { return x.npc.empty() && x.team != l.h.av->my_team; });
  const int npc = l.find([](const Brawl::Hero& x) { return !x.npc.empty(); });
  ASSERT_GE(knight, 0);
  struct Case {
    const char* name;
    int by, who;
    bool down, counts;
  };
  // A vector and not an array, because one more row is added below when the battle holds an npc.
  std::vector<Case> cases = {{"a downing", me, knight, true, false},
                             {"another's knock-out", knight, me, false, false},
                             {"the storm's", -1, knight, false, false},
                             {"the player's knock-out of a knight", me, knight, false, true}};
  // If find() gave -1 there is no npc to knock out, and the row is left out so that -1 is never
  // passed as the fallen hero.
  if (npc >= 0) cases.insert(cases.begin(), {"a guard or crate", me, npc, false, false});
  for (const Case& c : cases) {
    // 9.0 is a marker value. A counted knock-out sets the age to 0.0 and no update runs in
    // between, so an untouched 9.0 means the notice was passed over.
    hud._ko_age = 9.0;
    hud.fell(c.by, c.who, c.down);
    EXPECT_EQ(hud._ko_age, c.counts ? 0.0 : 9.0) << c.name;
  }
}

TEST(ArenaHudRecords, BadNoticesAreDroppedAndNothingGrows) {
  Layer l("gems");
  ASSERT_TRUE(l.h.run_to_phase("play"));
  ArenaHud& hud = *l.hud;
  const int n = int(l.h.av->brawl->heroes.size());
  const float nan = float(NaN);
  // Index n is one past the last hero, the nearest bad value above. For a striker -1 is allowed,
  // so the bad low value two lines down is put on the fallen hero.
  hud.fell(-1, n, false);
  hud.fell(n + 3, 0, false);
  hud.fell(-1, -2, true);
  hud.came_back(-5);
  hud.say(n, "x");
  hud.great_used(1 << 20);
  // There are two teams, 0 and 1, so 2 is the first bad one and would index past the pair in
  // _took.
  hud.took(2);
  hud.got("crown");
  hud.got("");
  // Each float notice has one bad part and is otherwise well formed, so a check of x alone, or for
  // NaN but not infinity, would fail here. A NaN kept in a record would compare false with every
  // age or distance limit.
  hud.number({nan, 0, 0}, "1", YELLOW);
  hud.blow({0, std::numeric_limits<float>::infinity(), 0}, 1, 5, YELLOW);
  hud.hit_from({nan, 1.0f});
  hud.drop({nan, 0.0f}, 3.0);
  hud.drop({1, 1}, NaN);
  // The first mood has a finite time and a name that is refused; the second has NaN as its time.
  hud.mood("rain", 10.0);
  hud.mood("stars", NaN);
  EXPECT_TRUE(hud._feed.empty());
  EXPECT_TRUE(hud._says.empty());
  EXPECT_TRUE(hud._great_age.empty());
  EXPECT_TRUE(hud._got.empty());
  EXPECT_TRUE(hud._numbers.empty());
  EXPECT_TRUE(hud._dirs.empty());
  EXPECT_FALSE(hud._drop.has_value());
  EXPECT_EQ(hud._mood, "");
  // Neither team's entry may have moved. Comparing the two avoids naming their starting value, and
  // a notice booked to one side would make them differ.
  EXPECT_EQ(hud._took[0], hud._took[1]);
  // Good ones land; "" ends a mood.
  hud.got("armor");
  hud.mood("haboob", 12.0);
  EXPECT_EQ(hud._got.count("armor"), 1u);
  EXPECT_EQ(hud._mood, "haboob");
  hud.mood("", 0.0);
  EXPECT_EQ(hud._mood, "");
  EXPECT_EQ(hud._mood_left, 0.0);
}

TEST(ArenaHudFrame, TheLastThirtySecondsComeOnceAndOnlyInGems) {
  for (const char* mode : {"gems", "last"}) {
    SCOPED_TRACE(mode);
    Layer l(mode);
    // The last-knight mode stops at the landing first and needs land_ready() before play can
    // begin; gems goes straight on.
    if (std::string(mode) == "last") {
      ASSERT_TRUE(l.h.run_to_phase("land"));
      l.h.av->land_ready();
    }
    ASSERT_TRUE(l.h.run_to_phase("play"));
    Brawl& b = *l.h.av->brawl;
    // Moves the clock so that 29 s remain: at time 20 with 100 left it becomes 91. The max keeps
    // the clock from going backwards when less than 29 s is left already.
    b.time = std::max(b.time, b.time + b.remaining() - 29.0);
    l.h.fb->clear();
    l.hud->update(0.01);
    // The same moment is seen by two frames, so a cue tied to the time left and not to its
    // crossing would sound twice.
    l.hud->update(0.01);
    const bool gems = std::string(mode) == "gems";
    EXPECT_EQ(l.hud->_banner == T::t("ar_last"), gems);
    EXPECT_EQ(l.h.fb->pitches.size(), gems ? 1u : 0u);
    if (gems) {
      EXPECT_FLOAT_EQ(l.h.fb->pitches[0], 1.06f);
    }
  }
}

TEST(ArenaHudFrame, TheSuperReadyCueAndTheHoldTicks) {
  Layer l("gems");
  ASSERT_TRUE(l.h.run_to_phase("play"));
  ArenaHud& hud = *l.hud;
  Brawl& b = *l.h.av->brawl;
  l.h.av->my_hero()->power = 1.0;
  l.h.fb->clear();
  hud.update(0.01);
  hud.update(0.01);
  EXPECT_EQ(l.h.fb->count("card"), 1) << "once per fill";
  // The first update notices the full bar and starts the age at 0; the second adds its 0.01.
  EXPECT_NEAR(hud._full_age, 0.01, 1e-9);
  struct Case {
    double left;
    int shown;
    float db;  // 0: no tick
  };
  // The shown number is the time rounded up, and a tick needs a new number of ten or less. 9.2
  // shows 10 and ticks; 9.05 still shows 10 and is silent; 12.0 changes the number but is too
  // high. The rows depend on their order, as each is compared with the number before it.
  const Case cases[] = {{9.2, 10, -7.0f}, {9.05, 10, 0.0f}, {5.0, 5, -2.0f}, {0.3, 1, -2.0f}, {12.0, 12, 0.0f}};
  b.hold_team = 0;
  for (const Case& c : cases) {
    b.hold_left = c.left;
    l.h.fb->clear();
    hud.update(0.01);
    EXPECT_EQ(hud._hold_n, c.shown) << c.left;
    const auto* tick = l.h.fb->last("tick");
    if (c.db == 0.0f) {
      EXPECT_EQ(tick, nullptr) << c.left;
    } else {
      ASSERT_NE(tick, nullptr) << c.left;
      EXPECT_EQ(tick->db, c.db) << c.left;
    }
  }
  // -1 means that no team holds, which takes the shown number back to 0.
  b.hold_team = -1;
  hud.update(0.01);
  EXPECT_EQ(hud._hold_n, 0);
}

TEST(ArenaHudLife, SavedChoicesFallBack) {
  struct Case {
    Json hero, mode, oath;
    const char* view_mode;
    const char* want_mode;
    const char* want_oath;
  };
  // The view's mode is taken if it is a known one, then the saved mode, then "last". In the second
  // row "storm" is no mode, so the saved "gems" is used; in the third neither is known.
  const Case cases[] = {
      {"nobody", "duo", "falcon", "gems", "gems", "falcon"},   // the screen's mode wins
      {42, "gems", 7, "storm", "gems", "stand"},               // wrong types count as missing
      {"", "chess", "nothing", "chess", "last", "stand"},
  };
  for (const Case& c : cases) {
    ArenaHarness h;
    Profile::data["arena_hero"] = c.hero;
    Profile::data["arena_mode"] = c.mode;
    Profile::data["arena_oath"] = c.oath;
    h.av->mode = c.view_mode;
    ArenaHud hud;
    // attach() reads the saved choices, so the profile and the view's mode have to be set before
    // it.
    hud.attach(h.av.get());
    const auto free = Profile::unlocked_ids();
    EXPECT_EQ(hud._pick, free.empty() ? "sayyaf" : free.front());
    EXPECT_EQ(hud._mode, c.want_mode);
    EXPECT_EQ(hud._oath, c.want_oath);
  }
}

TEST(ArenaHudLife, FinishedCountsOnceAndWaitsOutTheWinnersShow) {
  struct Case {
    const char* name;
    const char* mode;
    int seat;          // the player's seat
    int crowned;       // offset from the seat: 0 own, 1 the partner, -1 none
    bool fallen;
    double start;
  };
  // A start of 0.5 - WIN_SHOW holds the result back: its age needs WIN_SHOW seconds to climb to
  // 0.5. This applies when the player's own side is crowned, even if he has fallen himself.
  const Case cases[] = {
      {"solo: the player's own win", "last", 0, 0, false, 0.5 - ArenaView::WIN_SHOW},
      {"solo: out before the end", "last", 0, -1, true, 0.0},
      {"duo: the partner wins after the player fell", "duo", 0, 1, true, 0.5 - ArenaView::WIN_SHOW},
      {"duo online on seat 1, seat 0 crowned", "duo", 1, 1, false, 0.5 - ArenaView::WIN_SHOW},
      {"gems never waits", "gems", 0, 0, false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layer l(c.mode);
    ASSERT_TRUE(l.h.run_to_phase(std::string(c.mode) == "gems" ? "play" : "land"));
    ArenaView& av = *l.h.av;
    av.player = c.seat;
    const int before = int(json_int(Profile::data, "arena_played"));
    if (c.fallen) av.my_hero()->alive = false;
    av.phase = "over";
    av.place = c.crowned >= 0 ? 1 : 9;
    // Partners sit on neighbouring seats that differ in the lowest bit, so seat ^ 1 gives 1 for 0
    // and 0 for 1. The gems row has a winner too but no crown, which last_mode() sorts out.
    if (c.crowned >= 0 && av.brawl->last_mode()) av._crown(c.crowned == 0 ? c.seat : c.seat ^ 1);
    l.hud->finished(c.crowned >= 0 ? 0 : -1);
    EXPECT_DOUBLE_EQ(l.hud->_result_age, c.start);
    l.hud->finished(-1);  // a second call counts nothing more
    EXPECT_EQ(json_int(Profile::data, "arena_played"), before + 1);
  }
  // Demo play counts nothing.
  Layer d("gems", true);
  ASSERT_TRUE(d.h.run_to_phase("play"));
  const int64_t before = json_int(Profile::data, "arena_played");
  // A win is reported here, so it is the demo flag and not the outcome that keeps the count still.
  d.hud->finished(0);
  EXPECT_EQ(json_int(Profile::data, "arena_played"), before);
}

// Every table text the layer and the strike looks ask for, found in their
// sources, has both columns; every sound they play is one the game ships.
TEST(ArenaHudLife, EveryTextAndSoundTheLayerAsksForExists) {
  const std::string was(T::lang());
  std::set<std::string> keys, sounds;
  for (const char* file : {"arena_hud.cpp", "arena_hud_input.cpp", "arena_hud_play.cpp", "arena_hud_top.cpp",
                           "arena_strikes.cpp"}) {
    // An unreadable source becomes an empty string, which the next line refuses. Without that the
    // file would simply add no names and the test would pass.
    const std::string src = files::read_text(std::filesystem::path(QV_SOURCE_DIR) / "view/arena" / file).value_or("");
    ASSERT_FALSE(src.empty()) << file;
    // Every literal table key of the layer, also those picked by a condition.
    static const std::regex key_re(R"re("(ar_[a-z0-9_]+)")re");
    // Takes just a literal that directly follows play(, so play("card") yields card, while a name
    // picked by a condition inside the brackets is not collected.
    static const std::regex sound_re(R"re(play\("([a-z0-9_]+)")re");
    for (std::sregex_iterator it(src.begin(), src.end(), key_re), e; it != e; ++it) keys.insert((*it)[1]);
    for (std::sregex_iterator it(src.begin(), src.end(), sound_re), e; it != e; ++it) sounds.insert((*it)[1]);
  }
  // Proves that the scan found something: with an empty set the loop below would have nothing to
  // check.
  EXPECT_TRUE(keys.count("ar_swept_now") && keys.count("ar_being_lifted") && keys.count("ar_last"));
  for (const std::string& key : keys) {
    EXPECT_TRUE(T::has(key)) << key;
    for (const char* lang : {"ar", "en"}) {
      T::set_lang(lang);
      EXPECT_FALSE(T::t(key).empty()) << key << " in " << lang;
      // Catches a lookup that answers a missing text with the key itself, which is not empty and
      // would get past the line above.
      EXPECT_NE(T::t(key), key) << key << " in " << lang;
    }
  }
  T::set_lang(was);
  const auto& shipped = Sfx::NAMES();
  for (const std::string& s : sounds)
    EXPECT_NE(std::find(shipped.begin(), shipped.end(), s), shipped.end()) << s;
  EXPECT_TRUE(sounds.count("card") && sounds.count("tick") && sounds.count("arena_flask"));
  // The pictures the top bar and bars ask for by name.
  Ui::set_asset_dir(QV_ASSET_DIR);
  EXPECT_TRUE(Ui::has_tex("plate"));
  EXPECT_TRUE(Ui::has_tex("icons/power_guard"));
}

}  // namespace
}  // namespace qv
