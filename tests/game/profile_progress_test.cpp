// Chests, bot level, skins, styles and the season road on a save in memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "core/clock.hpp"
#include "core/files.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "game/analytics.hpp"
#include "game/fake_backend.hpp"
#include "game/profile.hpp"
#include "game/skin_rules.hpp"

namespace fs = std::filesystem;
using qv::Json;
using qv::Profile;

namespace {

// 2026-01-15 12:00 UTC.
constexpr int64_t kMidJanuary = 1768478400;

// Runs chests, bot strength, skins, styles and the season road against a real save in a temporary
// directory, under a clock that stands still until a test moves it. Profile is static, so the
// fixture resets its shared state before a test and drops it afterwards. Tests put values straight
// into Profile::data, call Profile and compare the answer with memory or with the file read back.
// A FakeBackend declared inside a test or block changes who deals chests and which zone turns the
// month, for as long as it lives.
class ProfileProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep runs side by side out of each other's save.
    dir = fs::temp_directory_path() / ("qv_progress_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so a directory left by a run that broke off is removed
    // first.
    fs::remove_all(dir);
    // Set before reset() so that nothing from here on reads or writes the player's real directory.
    qv::files::set_user_dir(dir);
    Profile::enabled = true;
    Profile::today_override.clear();
    Profile::skin_trial.clear();
    Profile::skin_opened.clear();
    // A fixed seed makes the random draws of a test the same on each run.
    Profile::rng.seed(7);
    Profile::reset();
    qv::log::set_sink([](std::string_view) {});
  }
  void TearDown() override {
    qv::log::set_sink({});
    Profile::data = Json();
    // Unset before the directory is removed, so later code is not pointed at a path that is gone.
    qv::files::set_user_dir({});
    fs::remove_all(dir);
  }
  // Reads the file anew on each call, so it shows what was saved and not merely what was changed
  // in memory.
  Json on_disk() const { return qv::json_read_file(dir / "profile.json"); }
  // The reference points into the live save and dies when Profile::data is replaced; an id that is
  // missing gets an empty entry.
  Json& fighter(const char* id) { return Profile::data["fighters"][id]; }

  fs::path dir;
  // Built before SetUp runs, so reset() already sees the fake time.
  qv::clock::FakeClock clock{kMidJanuary, 0, 0};
};

}  // namespace

TEST_F(ProfileProgress, ChestKindsAndDoubling) {
  struct Kind {
    int cards;
    const char* kind;
  };
  // The counts sit on both sides of the limits: up to 3 cards is wood, 4 silver, 5 to 7 gold, and
  // 8 or more royal.
  for (auto k : {Kind{0, "wood"}, Kind{1, "wood"}, Kind{3, "wood"}, Kind{4, "silver"}, Kind{5, "gold"},
                 Kind{7, "gold"}, Kind{8, "royal"}, Kind{30, "royal"}}) {
    EXPECT_EQ(Profile::chest_type(k.cards), k.kind) << k.cards;
  }
  const std::set<std::string> starters(Profile::STARTERS.begin(), Profile::STARTERS.end());
  bool royal_all_coins = false;
  for (uint64_t seed = 1; seed < 3000; ++seed) {
    for (int cards : {3, 6, 8}) {
      // Seeding for each chest lets a failure be repeated from its seed and card count alone.
      Profile::rng.seed(seed);
      Json chest = Profile::roll_chest(cards);
      ASSERT_EQ(chest.size(), static_cast<size_t>(cards));
      // The allowance follows the kind: wood doubles nothing, gold one card and royal two.
      const int may_double = cards == 3 ? 0 : cards == 6 ? 1 : 2;
      int copies_seen = 0, big = 0, coin_cards = 0;
      for (const auto& c : chest) {
        const int64_t n = c["n"].get<int64_t>();
        if (c["kind"] == "coins") {
          ++coin_cards;
          EXPECT_TRUE(n >= 40 && n <= 120 && n % 10 == 0) << n;
          EXPECT_FALSE(c.contains("big"));
          continue;
        }
        ASSERT_EQ(c["kind"], "copies");
        EXPECT_TRUE(starters.count(c["id"].get<std::string>())) << c;
        ++copies_seen;
        const bool doubled = copies_seen <= may_double;  // the first copies cards double
        EXPECT_EQ(c.contains("big"), doubled) << chest;
        big += doubled;
        // A plain card holds 4 to 10 copies, so a doubled one holds 8 to 20 and is even.
        EXPECT_TRUE(doubled ? (n >= 8 && n <= 20 && n % 2 == 0) : (n >= 4 && n <= 10)) << n;
      }
      // Coin cards use up none of the allowance, and a royal chest with a single copies card
      // doubles just that one.
      EXPECT_EQ(big, std::min(copies_seen, may_double));
      // Rare, which is one reason for trying so many seeds; without such a chest the case of an
      // unused allowance goes untested.
      if (cards == 8 && coin_cards == 8) royal_all_coins = true;
    }
  }
  EXPECT_TRUE(royal_all_coins);  // and such a chest doubled nothing (checked above)
}

TEST_F(ProfileProgress, MaxLevelFightersAreRerolled) {
  // One of the four starters stays below the top, so rerolls can only end well on kashshaf.
  for (const char* id : {"sayyaf", "rami", "tajir"}) fighter(id)["level"] = Profile::max_level();
  std::map<std::string, int> got;
  Profile::rng.seed(11);
  for (int i = 0; i < 400; ++i) {
    for (const auto& c : Profile::roll_chest(5)) {
      if (c["kind"] == "copies") ++got[c["id"].get<std::string>()];
    }
  }
  int total = 0;
  for (auto& [id, n] : got) total += n;
  // Four picks at most: the low fighter comes up with odds 1 - (3/4)^4, about 68 %.
  const double share = static_cast<double>(got["kashshaf"]) / total;
  // 1 - 0.316 is 0.684. The margin still tells the number of picks apart: three would give 0.578
  // and five 0.763.
  EXPECT_NEAR(share, 1.0 - 0.75 * 0.75 * 0.75 * 0.75, 0.04);
  // All at the top: the last pick stands and cards are still dealt.
  fighter("kashshaf")["level"] = Profile::max_level();
  // With no fighter left to prefer, rerolling without a limit would never end.
  int copies = 0;
  for (int i = 0; i < 50; ++i) {
    for (const auto& c : Profile::roll_chest(3)) copies += c["kind"] == "copies";
  }
  EXPECT_GT(copies, 0);
}

TEST_F(ProfileProgress, OpenChest) {
  EXPECT_TRUE(Profile::open_chest().empty());
  // The 6.0 stands for a count that arrives as a floating-point number; it must still add 6
  // copies.
  Profile::data["chests"] = Json::parse(R"([[{"kind": "coins", "id": "", "n": 50},
      {"kind": "copies", "id": "rami", "n": 6.0}, {"kind": "unlock", "id": "naffat", "n": 0}], [{"kind": "coins", "id": "", "n": 1}]])");
  Json cards = Profile::open_chest();
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(Profile::data["coins"], 50);
  EXPECT_EQ(fighter("rami")["copies"], 6);
  EXPECT_EQ(fighter("naffat")["unlocked"], true);
  // One chest goes per call, from the front: the second stays queued and its single coin is not in
  // the 50 above.
  EXPECT_EQ(Profile::data["chests"].size(), 1u);
  EXPECT_EQ(on_disk()["coins"], 50);
}

TEST_F(ProfileProgress, BackendChestsWaitForTheirCards) {
  qv::FakeBackend backend;
  // A chest without cards is not queued at all, or it would take a place in the queue and give
  // nothing.
  Profile::queue_chest(0);
  EXPECT_TRUE(Profile::data["chests"].empty());
  Profile::queue_chest(5);
  ASSERT_EQ(Profile::data["chests"][0].size(), 5u);
  // With a backend the cards are not rolled here; placeholders hold the place and the number of
  // cards until it sends the real ones.
  EXPECT_EQ(Profile::data["chests"][0][0], (Json{{"kind", "wait"}, {"id", ""}, {"n", 0}}));
  EXPECT_TRUE(Profile::chest_pending());
  // Refusing to open must leave the chest in the queue and tell the backend nothing, as the next
  // lines check.
  EXPECT_TRUE(Profile::open_chest().empty());
  EXPECT_EQ(Profile::data["chests"].size(), 1u);
  EXPECT_TRUE(backend.moves.empty());
  // The backend's progress fills the queue; then it opens and the move is told.
  Profile::adopt_progress(Json::parse(R"({"chests": [[{"kind": "coins", "id": "", "n": 90}]]})"));
  EXPECT_FALSE(Profile::chest_pending());
  EXPECT_EQ(Profile::open_chest().size(), 1u);
  ASSERT_EQ(backend.moves.size(), 1u);
  EXPECT_EQ(backend.moves[0], (Json{{"do", "open_chest"}}));
}

TEST_F(ProfileProgress, PlaceholdersLeftWithoutABackendAreDealtOnOpening) {
  {
    // The inner block ends the backend's life while its placeholders stay in the save.
    qv::FakeBackend backend;
    Profile::queue_chest(5);
  }
  // No backend will fill them now; the queue must not stay blocked.
  Profile::queue_chest(3);
  EXPECT_FALSE(Profile::chest_pending());
  // The five placeholders are rolled at this point, so the player gets as many cards as were
  // promised.
  const Json cards = Profile::open_chest();
  ASSERT_EQ(cards.size(), 5u);
  int big = 0;
  for (const auto& c : cards) {
    const std::string kind = c["kind"].get<std::string>();
    EXPECT_TRUE(kind == "coins" || kind == "copies") << c;
    EXPECT_GT(c["n"].get<int64_t>(), 0) << c;
    // Plain cards carry no "big" key, so a default is needed when reading it.
    big += c.value("big", false) ? 1 : 0;
  }
  EXPECT_LE(big, 1);  // dealt as the gold chest it is
  EXPECT_EQ(Profile::data["chests"].size(), 1u);
  EXPECT_EQ(Profile::open_chest().size(), 3u);
}

TEST_F(ProfileProgress, BotLevelAndEase) {
  struct Case {
    int64_t trophies;
    double level;
  };
  // Between fixed points the level rises in a straight line: 175 trophies lie halfway from 100 to
  // 250, and 3.5 halfway from 2.5 to 4.5. From 3000 on it stays at 20.
  for (auto c : {Case{0, 1.0}, Case{100, 2.5}, Case{175, 3.5}, Case{250, 4.5}, Case{750, 8.75}, Case{2999, 19.99583333},
                 Case{3000, 20.0}, Case{5000, 20.0}}) {
    EXPECT_NEAR(Profile::bot_level_exact(c.trophies), c.level, 1e-6) << c.trophies;
  }
  Profile::data["trophies"] = 750;
  EXPECT_DOUBLE_EQ(Profile::bot_level_exact(), 8.75);
  std::set<int> seen;
  // The exact level 3.5 is drawn as 3 or 4, and 200 draws make it practically certain that both
  // turn up.
  for (int i = 0; i < 200; ++i) seen.insert(Profile::bot_level(175));
  EXPECT_EQ(seen, (std::set<int>{3, 4}));
  EXPECT_EQ(Profile::bot_level(0), 1);
  EXPECT_EQ(Profile::bot_level(5000), 20);

  struct Ease {
    int64_t played;
    double ease;
  };
  // Ease falls with the matches played and is gone from the ninth on; a negative count gets none
  // either, rather than the full ease of a newcomer.
  for (auto e : {Ease{0, 1.0}, Ease{1, 1.0}, Ease{2, 0.8}, Ease{3, 0.65}, Ease{8, 0.1}, Ease{9, 0.0}, Ease{500, 0.0},
                 Ease{-1, 0.0}}) {
    EXPECT_DOUBLE_EQ(Profile::bot_ease_for(e.played), e.ease) << e.played;
  }
  Profile::data["matches"] = 3;
  EXPECT_DOUBLE_EQ(Profile::bot_ease(), 0.65);
}

TEST_F(ProfileProgress, SkinsOpenByLevel) {
  fighter("rami")["level"] = 15;
  EXPECT_TRUE(Profile::skin_open("rami", "ranger"));
  EXPECT_TRUE(Profile::skin_open("rami", "viper"));
  EXPECT_FALSE(Profile::skin_open("rami", "phoenix"));
  fighter("faris")["level"] = 20;  // locked
  EXPECT_FALSE(Profile::skin_open("faris", "lion"));
  Json open = Profile::skins_open();
  // Each row holds fighter, skin and the skin's position in the fighter's list, counted from 0.
  EXPECT_EQ(open, Json::parse(R"([["rami", "ranger", 0], ["rami", "viper", 1]])"));
}

TEST_F(ProfileProgress, SkinOfferFeatureAndPurchase) {
  fighter("sayyaf")["level"] = 5;
  EXPECT_EQ(Profile::open_skin_offer("sayyaf"), "falcon");
  EXPECT_EQ(Profile::skin_opened, "falcon");
  EXPECT_EQ(Profile::skin_offer_left("sayyaf", "falcon"), 48 * 3600);
  // A quarter off 300 leaves 225. The offer ends at exactly 48 hours, when the full price is back.
  EXPECT_EQ(Profile::skin_price("sayyaf", "falcon"), 225);
  EXPECT_EQ(Profile::skin_price("sayyaf", "falcon", kMidJanuary + 48 * 3600), 300);  // offer over
  // Level 6 opens no skin of its own, so falcon is not offered a second time.
  fighter("sayyaf")["level"] = 6;
  EXPECT_EQ(Profile::open_skin_offer("sayyaf"), "");

  // Featured on the same day: the larger cut alone counts.
  Profile::pick_featured_skin(Profile::today());
  EXPECT_EQ(Profile::skin_featured(), "sayyaf/falcon");
  // The feature alone takes a fifth off, giving 240; both cuts together would give 180, so 225
  // shows that they do not add up.
  EXPECT_EQ(Profile::skin_price("sayyaf", "falcon"), 225);
  EXPECT_EQ(Profile::skin_price("sayyaf", "falcon", kMidJanuary + 49 * 3600), 240);

  struct Buy {
    const char* fighter;
    const char* skin;
    int pearls;
    const char* why;
  };
  // The first rows have pearls to spare, so the skin itself is what gets refused; the last is one
  // pearl under the price of 225.
  const Buy refusals[] = {
      {"sayyaf", "lion", 5000, "no_skin"},  {"faris", "lion", 5000, "no_skin"},  {"ghost", "x", 5000, "no_skin"},
      {"sayyaf", "scorpion", 5000, "level"}, {"sayyaf", "falcon", 224, "pearls"},
  };
  for (const auto& b : refusals) {
    Profile::data["pearls"] = b.pearls;
    const Json before = Profile::data;
    EXPECT_EQ(Profile::buy_skin(b.fighter, b.skin), b.why) << b.fighter << "/" << b.skin;
    EXPECT_EQ(Profile::data, before);
  }
  // Created after the refusals, so the moves counted below come from the purchase and the repeated
  // attempt alone.
  qv::FakeBackend backend;
  Profile::data["pearls"] = 300;
  EXPECT_EQ(Profile::buy_skin("sayyaf", "falcon"), "");
  EXPECT_EQ(Profile::data["pearls"], 75);
  EXPECT_TRUE(Profile::skin_owned("sayyaf", "falcon"));
  // A skin that is bought is put on at once.
  EXPECT_EQ(Profile::skin_on("sayyaf"), "falcon");
  EXPECT_FALSE(Profile::data["skin_offers"].contains("sayyaf/falcon"));
  // 75 pearls would not pay for it either, but ownership is checked first.
  EXPECT_EQ(Profile::buy_skin("sayyaf", "falcon"), "owned");
  EXPECT_EQ(Profile::skin_featured(), "");  // owned now
  ASSERT_EQ(backend.moves.size(), 1u);
  EXPECT_EQ(backend.moves[0], (Json{{"do", "buy_skin"}, {"fighter", "sayyaf"}, {"skin", "falcon"}}));
  EXPECT_EQ(on_disk()["skins"]["sayyaf"]["on"], "falcon");
}

TEST_F(ProfileProgress, FeaturedSkinWithNothingOpen) {
  Profile::pick_featured_skin(Profile::today());
  // The date is stored even with an empty key, which tells a day without a candidate from a day
  // not yet picked.
  EXPECT_EQ(Profile::data["skin_feature"], (Json{{"date", "2026-01-15"}, {"key", ""}}));
  EXPECT_EQ(Profile::skin_featured(), "");
}

TEST_F(ProfileProgress, WearingSkins) {
  EXPECT_FALSE(Profile::wear_skin("rami", "ranger"));  // not owned
  // Ownership is written straight into the save, so wearing is tested apart from buying.
  Profile::data["skins"]["rami"] = Json{{"own", Json::array({"ranger"})}, {"on", ""}};
  EXPECT_TRUE(Profile::wear_skin("rami", "ranger"));
  EXPECT_EQ(Profile::worn(), (Json{{"rami", "ranger"}}));
  Profile::skin_trial = "tajir/lion";  // another fighter's skin: ignored
  EXPECT_EQ(Profile::worn_now(), (Json{{"rami", "ranger"}}));
  // A trial is laid over the worn skins without being owned; it must name one of the fighter's own
  // skins to count.
  Profile::skin_trial = "tajir/mogul";
  EXPECT_EQ(Profile::worn_now(), (Json{{"rami", "ranger"}, {"tajir", "mogul"}}));
  EXPECT_TRUE(Profile::wear_skin("rami", ""));
  EXPECT_EQ(Profile::skin_on("rami"), "");
}

TEST_F(ProfileProgress, EarnedAndGivenStyles) {
  EXPECT_FALSE(Profile::style_owned("f_sadu"));
  EXPECT_FALSE(Profile::wear_style("frame", "f_sadu"));
  EXPECT_EQ(Profile::style_progress("f_sadu"), (std::array<int64_t, 2>{0, 50}));
  // A floating-point 50.0 must reach the goal of 50 just as an integer would.
  Profile::data["matches"] = 50.0;
  EXPECT_TRUE(Profile::style_owned("f_sadu"));
  EXPECT_TRUE(Profile::data["style"]["own"].empty());  // owned by the statistic alone
  EXPECT_TRUE(Profile::wear_style("frame", "f_sadu"));
  EXPECT_EQ(Profile::style_on("frame"), "f_sadu");
  EXPECT_FALSE(Profile::wear_style("title", "f_sadu"));  // wrong kind
  // Even the empty id, which elsewhere takes an item off, is refused for an unknown kind.
  EXPECT_FALSE(Profile::wear_style("hat", ""));
  // The backend's progress lowers the figure: the worn frame is no longer shown.
  Profile::adopt_progress(Json{{"matches", 3}});
  // The choice was valid when it was made, so ownership has to be tested again on reading.
  EXPECT_EQ(Profile::style_on("frame"), "");

  // Other statistics.
  Profile::data["peak"] = 100;
  Profile::data["trophies"] = 300;
  EXPECT_TRUE(Profile::style_owned("f_gold"));
  fighter("rami")["level"] = 15;
  EXPECT_TRUE(Profile::style_owned("f_blades"));
  fighter("faris")["level"] = 20;  // locked fighters do not count
  EXPECT_EQ(Profile::style_stat("level"), 15);
  EXPECT_EQ(Profile::style_stat("fighters"), 4);
  EXPECT_EQ(Profile::style_stat("nothing"), 0);

  // Given items.
  EXPECT_FALSE(Profile::style_owned("f_palm"));
  // A given item has no figure to reach, so its goal is 0 and progress cannot earn it.
  EXPECT_EQ(Profile::style_progress("f_palm"), (std::array<int64_t, 2>{0, 0}));
  EXPECT_TRUE(Profile::style_give("f_palm"));
  // False stands for nothing new given: the item is already owned here, and the next id does not
  // exist.
  EXPECT_FALSE(Profile::style_give("f_palm"));
  EXPECT_FALSE(Profile::style_give("f_nothing"));
  EXPECT_TRUE(Profile::wear_style("frame", "f_palm"));

  // New items, in kind and display order, until marked seen.
  EXPECT_EQ(Profile::style_unseen(), (std::vector<std::string>{"f_gold", "f_blades", "f_palm"}));
  Profile::mark_style_seen("f_gold");
  EXPECT_EQ(Profile::style_unseen(), (std::vector<std::string>{"f_blades", "f_palm"}));

  // A broken section is repaired on read.
  Profile::data["style"] = "junk";
  EXPECT_EQ(Profile::style()["on"]["trail"], "");
  EXPECT_EQ(Profile::style_on("frame"), "");
}

TEST_F(ProfileProgress, SeasonThemesAndTimeLeft) {
  struct Case {
    int64_t unix;
    const char* theme;
  };
  // 2026-01-15, 2026-02-15, 2025-12-15 and 2026-03-15.
  for (auto c : {Case{kMidJanuary, "caravan"}, Case{kMidJanuary + 31 * 86400, "storm"},
                 Case{kMidJanuary - 31 * 86400, "nights"}, Case{kMidJanuary + 59 * 86400, "nights"}}) {
    clock.set_unix(c.unix);
    // The theme comes as a pointer that the next line follows, so a null has to stop the test
    // here.
    ASSERT_NE(Profile::season_theme(), nullptr);
    EXPECT_EQ(Profile::season_theme()->id, c.theme) << c.unix;
  }
  // 2026-01-31 20:00 UTC: one hour before the server's month turns.
  const int64_t t = 1769889600;
  clock.set_unix(t);
  {
    qv::FakeBackend backend;
    // The backend's month turns at midnight UTC+3, which is 21:00 UTC, whatever the device's
    // offset.
    clock.set_offset(-5 * 3600);  // the device's zone plays no part with a backend
    EXPECT_EQ(Profile::season_left(), 3600);
    EXPECT_EQ(Profile::season_month(), "2026-01");
    clock.set_unix(t + 3600);
    EXPECT_EQ(Profile::season_left(), 28 * 24 * 3600);  // all of February, UTC+3
    EXPECT_EQ(Profile::season_month(), "2026-02");
    // Back to the same moment, so the device's own zone can be compared once the backend is gone.
    clock.set_unix(t);
  }
  // The same moment on a device at UTC-5 with no backend: 05:00 UTC, 9 hours on.
  EXPECT_EQ(Profile::season_left(), 9 * 3600);
  // At UTC+3 it is 23:00 on the device, so its own midnight falls together with the server's.
  clock.set_offset(3 * 3600);
  EXPECT_EQ(Profile::season_left(), 3600);
  clock.set_offset(-5 * 3600);
  // One second before local midnight on the device; the month must change at midnight itself and
  // not before.
  clock.set_unix(t + 9 * 3600 - 1);
  EXPECT_EQ(Profile::season_month(), "2026-01");
  clock.set_unix(t + 9 * 3600);
  EXPECT_EQ(Profile::season_month(), "2026-02");
}

TEST_F(ProfileProgress, SeasonPointsUnderDailyCaps) {
  // Points added first start the season, and as there was none before, no summary of a last one
  // exists.
  Profile::season_add("login", 5);
  EXPECT_EQ(Profile::season()["id"], "2026-01");
  EXPECT_TRUE(Profile::season()["last"].empty());
  for (int i = 0; i < 8; ++i) Profile::season_add("match", 14);
  EXPECT_EQ(Profile::season()["pts"], 5 + 112);
  // 112 + 14 would be 126, so only 8 points are taken and the daily match points stop at 120.
  Profile::season_add("match", 14);
  EXPECT_EQ(Profile::season()["pts"], 5 + 120);
  Profile::season_add("match", 14);
  EXPECT_EQ(Profile::season()["pts"], 5 + 120);
  // Quest points fall outside the match cap, and a negative amount takes nothing away: 5 + 120 +
  // 10 = 135.
  Profile::season_add("quest", 10);
  Profile::season_add("match", -20);
  EXPECT_EQ(Profile::season()["pts"], 135);
  Profile::season_add("trail", 20);
  // The trail has its own cap of 30, so the second 20 counts for 10.
  Profile::season_add("trail", 20);
  EXPECT_EQ(Profile::season()["pts"], 165);
  EXPECT_EQ(Profile::season()["day_trail"], 30);
  // A day later both daily counters start again, so 14 and 20 count in full.
  clock.set_unix(kMidJanuary + 86400);
  Profile::season_add("match", 14);
  Profile::season_add("trail", 20);
  EXPECT_EQ(Profile::season()["pts"], 165 + 14 + 20);
}

TEST_F(ProfileProgress, SeasonClaimAndTurn) {
  qv::FakeBackend backend;
  // The backend object exists but is switched off, so rewards are paid here and no move may be
  // sent.
  backend.set_state("off");
  // A step takes 40 points, so 130 reach three steps, of which one is claimed below.
  Profile::season_add("quest", 130);
  EXPECT_TRUE(Profile::season_claimable());
  Json r = Profile::claim_season();
  EXPECT_EQ(r, (Json{{"kind", "coins"}, {"n", 50}, {"id", ""}, {"swapped", false}}));
  EXPECT_EQ(Profile::data["coins"], 50);
  EXPECT_EQ(on_disk()["season"]["claimed"], 1);
  // Step 2 is item slot 0 of January (caravan); the player already owns it.
  Profile::style_give("t_cv_guard");
  // The argument counts from 0, so 1 is step 2. An item already owned turns into 60 coins, and
  // "swapped" says so.
  EXPECT_EQ(Profile::season_reward(1), (Json{{"kind", "item"}, {"n", 60}, {"id", "t_cv_guard"}, {"swapped", true}}));
  EXPECT_EQ(Profile::season_reward(-1), Json::object());
  EXPECT_EQ(Profile::season_reward(5)["kind"], "chest");

  // February: the turn pays steps 2 and 3 (80 and 120 points), not step 4.
  clock.set_unix(kMidJanuary + 31 * 86400);
  EXPECT_EQ(Profile::season_month(), "2026-02");
  // The old season is closed before the claim is judged, so January's open steps are paid by the
  // turn and not returned here.
  EXPECT_TRUE(Profile::claim_season().empty());  // turns the season, nothing to claim yet
  const Json& s = Profile::season();
  EXPECT_EQ(s["id"], "2026-02");
  EXPECT_EQ(s["pts"], 0);
  EXPECT_EQ(s["claimed"], 0);
  // Step 1 was claimed by hand and is left out: two steps, 60 coins for the owned item and 60 for
  // step 3.
  EXPECT_EQ(s["last"], Json::parse(R"({"id": "2026-01", "theme": "caravan", "steps": 2, "coins": 120,
      "chests": 0, "items": []})"));
  EXPECT_EQ(Profile::data["coins"], 50 + 60 + 60);
  EXPECT_TRUE(backend.moves.empty());  // no backend owns this progress
}

TEST_F(ProfileProgress, SeasonTurnOfAbsurdPointsStaysBounded) {
  Profile::season_add("quest", 0);  // January begins
  // Too large for 32 bits, and at 40 points a step it would mean 100 million rewards; the turn
  // must stop at 1000 steps.
  Profile::data["season"]["pts"] = int64_t{4000000000};
  clock.set_unix(kMidJanuary + 31 * 86400);
  EXPECT_TRUE(Profile::season_turn(Profile::season_month()));
  const Json last = Profile::season()["last"];
  EXPECT_EQ(last["steps"], 1000);
  // The summary has to match what really went into the queue.
  EXPECT_EQ(last["chests"].get<int64_t>(), static_cast<int64_t>(Profile::data["chests"].size()));
  EXPECT_LT(Profile::data["chests"].size(), 1000u);
}

TEST_F(ProfileProgress, SeasonTurnGivesNewItemsAndChests) {
  // 240 / 40 = 6 steps: three of coins, two items and one chest, as the checks below add up.
  Profile::season_add("quest", 240);  // January: steps 1 to 6
  clock.set_unix(kMidJanuary + 31 * 86400);
  EXPECT_TRUE(Profile::season_turn(Profile::season_month()));
  // The season already carries this month, so a second turn must not pay again.
  EXPECT_FALSE(Profile::season_turn(Profile::season_month()));
  const Json last = Profile::season()["last"];
  EXPECT_EQ(last["steps"], 6);
  EXPECT_EQ(last["coins"], 50 + 60 + 60);
  EXPECT_EQ(last["chests"], 1);
  EXPECT_EQ(last["items"], Json::array({"t_cv_guard", "k_cv_lantern"}));
  EXPECT_TRUE(Profile::style_owned("k_cv_lantern"));
  EXPECT_EQ(Profile::data["chests"].size(), 1u);
  EXPECT_EQ(Profile::data["chests"][0].size(), 3u);
}

TEST_F(ProfileProgress, ClaimsAndPurchasesLogTheirEvents) {
  qv::Analytics::enabled = true;
  // The list is shared by the whole process, so rows from earlier tests would shift the indexes
  // below.
  qv::Analytics::waiting.clear();
  Profile::data["chests"] = Json::parse(R"([[{"kind": "coins", "id": "", "n": 50}, {"kind": "coins", "id": "", "n": 40}]])");
  Profile::open_chest();
  fighter("sayyaf")["level"] = 5;
  Profile::data["pearls"] = 300;
  // No offer was opened, since the level was set by hand, so the full 300 is charged and logged.
  // Putting the skin on as part of the purchase logs no skin_wear.
  Profile::buy_skin("sayyaf", "falcon");
  Profile::wear_skin("sayyaf", "");
  Profile::data["matches"] = 25;
  Profile::wear_style("trail", "r_dust");
  // Exactly one step, so the first claim succeeds and the second has nothing left.
  Profile::season_add("quest", 40);
  Profile::claim_season();
  // Refusals log nothing.
  Profile::buy_skin("sayyaf", "falcon");
  Profile::wear_style("trail", "r_flame");
  Profile::claim_season();
  Profile::open_chest();
  qv::Analytics::close();

  std::vector<std::string> names;
  for (const auto& row : qv::Analytics::waiting) names.push_back(row["e"].get<std::string>());
  // Stops the test on a mismatch, as the rows below are read by position.
  ASSERT_EQ(names, (std::vector<std::string>{"chest_open", "skin_buy", "skin_wear", "style_wear", "season_claim"}));
  const auto& w = qv::Analytics::waiting;
  EXPECT_EQ(w[0]["cards"], 2);
  EXPECT_EQ(w[1]["fighter"], "sayyaf");
  EXPECT_EQ(w[1]["skin"], "falcon");
  EXPECT_EQ(w[1]["tier"], 0);
  EXPECT_EQ(w[1]["pearls"], 300);
  EXPECT_EQ(w[3]["kind"], "trail");
  EXPECT_EQ(w[3]["id"], "r_dust");
  EXPECT_EQ(w[4]["step"], 1);
  EXPECT_EQ(w[4]["kind"], "coins");
  // Emptied again so that these rows do not reach a later test.
  qv::Analytics::waiting.clear();
}
