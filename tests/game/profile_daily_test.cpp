// The day's dealing, quests, the shop, the trophy road and league pearls.
#include <set>

#include "game/fake_backend.hpp"
#include "tests/game/profile2_fixture.hpp"

namespace profile2 {
namespace {

using Daily = Economy;

// On a fresh record the shop deals cards of these four fighters.
const std::set<std::string> kStarters = {"sayyaf", "rami", "tajir", "kashshaf"};

TEST_F(Daily, FreshRecordIsDealtOnLoad) {
  const Json& d = Profile::data;
  EXPECT_EQ(d["login"], (Json{{"date", "2026-01-15"}, {"day", 1}, {"claimed", false}}));
  const Json& q = d["quests"];
  EXPECT_EQ(q["date"], "2026-01-15");
  // This number marks the rules the list was dealt by; ensure_daily() looks at it to replace an
  // older list.
  EXPECT_EQ(q["deal"], 2);
  EXPECT_EQ(q["bonus"], false);
  ASSERT_EQ(q["list"].size(), 3u);
  // The position in the list is also the tier, one quest for each.
  for (int tier = 0; tier < 3; ++tier) {
    const auto* row = Profile::quest_row(q["list"][tier]["id"].get<std::string>());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->tier, tier);
  }
  const Json& shop = d["shop"];
  ASSERT_EQ(shop["deals"].size(), 3u);
  std::set<std::string> ids;
  for (const auto& deal : shop["deals"]) ids.insert(deal["id"].get<std::string>());
  EXPECT_EQ(ids.size(), 3u);
  for (const auto& id : ids) EXPECT_TRUE(kStarters.count(id)) << id;
  EXPECT_EQ(shop["refreshes"], 0);
  EXPECT_EQ(shop["chest_bought"], false);
  EXPECT_EQ(d["season"]["id"], "2026-01");
  EXPECT_EQ(on_disk()["quests"], q);  // the dealing is saved
  // A later load of the same day deals nothing new.
  const std::string before = qv::json_dump(d);
  Profile::load_data();
  EXPECT_EQ(qv::json_dump(Profile::data), before);
}

TEST_F(Daily, LoginDayAdvancesOncePerDateAndWraps) {
  EXPECT_TRUE(Profile::claim_login());
  EXPECT_FALSE(Profile::claim_login());
  EXPECT_EQ(num("coins"), 100);
  EXPECT_EQ(num("pearls"), 3);
  EXPECT_EQ(Profile::season()["pts"], 5);
  EXPECT_EQ(event("login_claim")["day"], 1);
  EXPECT_EQ(on_disk()["login"]["claimed"], true);

  Profile::today_override = "2026-01-19";  // four days later: one step on
  Profile::ensure_daily();
  EXPECT_EQ(Profile::data["login"]["day"], 2);
  struct Want {
    const char* kind;
    int n;
    int pearls;
  };
  // The rows are days 2 to 7 and then day 1 again, which pays the 100 coins and 3 pearls of the
  // first claim above.
  const Want want[] = {{"coins", 150, 3}, {"chest", 3, 3},  {"coins", 200, 3}, {"coins", 250, 3},
                       {"coins", 300, 3}, {"chest", 5, 15}, {"coins", 100, 3}};
  for (int i = 0; i < 7; ++i) {
    const Json r = Profile::login_reward();
    EXPECT_EQ(r["kind"], want[i].kind) << i;
    EXPECT_EQ(r["n"], want[i].n) << i;
    EXPECT_EQ(r["pearls"], want[i].pearls) << i;
    // Seven new dates, the 20th to the 26th, take the day from 2 once around the week and back to
    // 2.
    Profile::today_override = "2026-01-" + std::to_string(20 + i);
    Profile::ensure_daily();  // unclaimed days still advance
  }
  EXPECT_EQ(Profile::data["login"]["day"], 2);
  // Day 0 with an empty date is a record that hasn't had a login day yet; the first step has to
  // give day 1.
  Profile::data["login"]["day"] = 0;
  Profile::data["login"]["date"] = "";
  Profile::ensure_daily();
  EXPECT_EQ(Profile::data["login"]["day"], 1);
}

// A list with an older mark, or none, is replaced as long as nothing in it is claimed. After a
// claim it stays, even with a single quest, because a new deal would open a second set of rewards
// on the same day.
TEST_F(Daily, OldQuestDealIsRedealtUnlessClaimed) {
  Json& q = Profile::data["quests"];
  q["list"] = Json::array({Json{{"id", "boss"}, {"progress", 0}, {"claimed", false}}});
  q.erase("deal");
  Profile::ensure_daily();
  EXPECT_EQ(q["list"].size(), 3u);
  EXPECT_EQ(q["deal"], 2);

  q["list"] = Json::array({Json{{"id", "boss"}, {"progress", 1}, {"claimed", true}}});
  q["deal"] = 1;
  Profile::ensure_daily();
  EXPECT_EQ(q["list"].size(), 1u);
}

TEST_F(Daily, DealtQuestsNeverShareAStat) {
  Profile::enabled = false;  // thousands of dealings: keep them off the disk
  std::set<std::string> seen;
  int all_arena = 0;
  for (uint64_t seed = 1; seed <= 3000; ++seed) {
    Profile::rng.seed(seed);
    // An empty date differs from today, which makes ensure_daily() deal again.
    Profile::data["quests"]["date"] = "";
    // Odd seeds set the lock and even seeds leave it as it was: 1 and 2 run with the fighter
    // unlocked, 3 and 4 with it locked, and so on.
    if (seed % 2) Profile::data["fighters"]["faris"]["unlocked"] = seed % 4 == 1;
    Profile::ensure_daily();
    const Json& list = Profile::data["quests"]["list"];
    ASSERT_EQ(list.size(), 3u) << seed;
    std::set<std::string> stats;
    int not_arena = 0;
    for (int tier = 0; tier < 3; ++tier) {
      const std::string id = list[tier]["id"].get<std::string>();
      const Profile::QuestRow* row = Profile::quest_row(id);
      ASSERT_NE(row, nullptr) << id;
      EXPECT_EQ(row->tier, tier);
      EXPECT_TRUE(row->dealt) << id;
      EXPECT_LE(row->table, Profile::QUEST_TABLE);
      EXPECT_TRUE(stats.insert(std::string(row->stat)).second) << "seed " << seed << " repeats " << row->stat;
      if (!Profile::quest_knights(*row)) ++not_arena;
      // A quest tied to a fighter must name one the player has unlocked, or it couldn't be
      // finished today. Other quests carry no such field.
      if (row->fighter) {
        const std::string f = list[tier]["fighter"].get<std::string>();
        EXPECT_TRUE(Profile::data["fighters"][f]["unlocked"].get<bool>()) << f;
      } else {
        EXPECT_FALSE(list[tier].contains("fighter"));
      }
      seen.insert(id);
    }
    // One quest of a dealing at most may be of the kind quest_knights() turns down. The count of
    // dealings with none shows that this is a limit and not a fixed share.
    EXPECT_LE(not_arena, 1) << seed;
    if (not_arena == 0) ++all_arena;
  }
  EXPECT_FALSE(seen.count("boss"));
  EXPECT_FALSE(seen.count("royal"));
  EXPECT_EQ(seen.size(), 19u);  // every dealt row turns up
  EXPECT_GT(all_arena, 0);
}

TEST_F(Daily, QuestPoolHonoursItsLimits) {
  auto ids = [](const std::vector<const Profile::QuestRow*>& pool) {
    std::vector<std::string> out;
    for (auto* r : pool) out.emplace_back(r->id);
    return out;
  };
  EXPECT_EQ(ids(Profile::quest_pool(0, {}, true)), (std::vector<std::string>{"play", "stay"}));
  // Ruling out "matches" removes "play", so the second argument lists stats already taken, not
  // quest ids.
  EXPECT_EQ(ids(Profile::quest_pool(0, {"matches"}, true)), (std::vector<std::string>{"stay"}));
  EXPECT_EQ(ids(Profile::quest_pool(0, {}, false, 1)), (std::vector<std::string>{"chests", "powers", "coins"}));
  EXPECT_EQ(ids(Profile::quest_pool(2, {}, false)),
            (std::vector<std::string>{"busts", "top3", "survive", "monsters_one"}));
  EXPECT_TRUE(Profile::quest_def("nope").empty());
  EXPECT_EQ(Profile::quest_def("gems")["mine"], true);
}

TEST_F(Daily, QuestTextsAndNumbers) {
  qv::T::set_lang("en");
  struct Case {
    Json entry;
    const char* text;
  };
  // An empty text means that only the check for leftover placeholders applies. The wording of
  // "pick" depends on the fighter's name and is compared below.
  const Case cases[] = {
      {Json{{"id", "monsters"}}, "Defeat 40 monsters in Squad Battle"},
      {Json{{"id", "stay"}}, "Stay in battle for 3 minutes"},
      {Json{{"id", "play"}}, "Play 2 matches"},
      {Json{{"id", "top3"}}, "Finish in the top three"},
      {Json{{"id", "pick"}, {"fighter", "rami"}}, ""},
      {Json{{"id", "rampages"}}, "Knock out 5 monsters within 5 seconds, 1 time in Squad Battle"},
  };
  for (const auto& c : cases) {
    const std::string t = Profile::quest_text(c.entry);
    if (*c.text) {
      EXPECT_EQ(t, c.text);
    }
    EXPECT_EQ(t.find('%'), std::string::npos) << t;
  }
  EXPECT_EQ(Profile::quest_text(Json{{"id", "pick"}, {"fighter", "rami"}}),
            "Pick the " + std::string(qv::T::unit_name("rami")) + " 3 times");
  // Progress is kept in seconds and shown in whole minutes: 150 / 60 rounds down to 2, of 6.
  EXPECT_EQ(Profile::quest_numbers(Json{{"id", "minutes"}, {"progress", 150}}), Json::array({2, 6}));
}

TEST_F(Daily, QuestClaimsAndBonus) {
  Json& list = Profile::data["quests"]["list"];
  // The first and the last quest have reached their goals; the middle one stands at 2 of 3.
  list = Json::array({Json{{"id", "play"}, {"progress", 2}, {"claimed", false}},
                      Json{{"id", "matches"}, {"progress", 2}, {"claimed", false}},
                      Json{{"id", "top3"}, {"progress", 1}, {"claimed", false}}});
  EXPECT_TRUE(Profile::quest_claimable());
  EXPECT_FALSE(Profile::claim_quest(1));  // short of its goal
  EXPECT_FALSE(Profile::claim_quest(5));
  EXPECT_FALSE(Profile::claim_quest(-1));
  EXPECT_FALSE(Profile::claim_quest_bonus());
  EXPECT_TRUE(Profile::claim_quest(0));
  EXPECT_FALSE(Profile::claim_quest(0));
  EXPECT_EQ(num("coins"), 80);
  EXPECT_EQ(num("pearls"), 4);
  EXPECT_EQ(event("quest_claim")["quest"], "play");
  EXPECT_TRUE(Profile::claim_quest(2));
  EXPECT_FALSE(Profile::quest_claimable());
  list[1]["progress"] = 3;
  EXPECT_TRUE(Profile::claim_quest(1));
  EXPECT_TRUE(Profile::quests_all_claimed());
  // No quest is left to claim, but the bonus now is, so the answer turns true again until the
  // bonus is taken.
  EXPECT_TRUE(Profile::quest_claimable());
  const size_t chests = Profile::data["chests"].size();
  EXPECT_TRUE(Profile::claim_quest_bonus());
  EXPECT_FALSE(Profile::claim_quest_bonus());
  EXPECT_FALSE(Profile::quest_claimable());
  EXPECT_EQ(Profile::data["chests"].size(), chests + 1);
  EXPECT_EQ(Profile::data["chests"].back().size(), 4u);
  // Three quests at 4 pearls and the bonus at 6 make 18.
  EXPECT_EQ(num("pearls"), 4 * 3 + 6);
  EXPECT_EQ(Profile::season()["pts"], 40);
  EXPECT_EQ(on_disk()["quests"]["bonus"], true);
}

TEST_F(Daily, RefreshCostsAndTheShopChest) {
  // This covers the whole loop: 400 for the first chest, 2350 for six refreshes and 2400 for six
  // more chests leave 850.
  Profile::data["coins"] = 6000;
  EXPECT_TRUE(Profile::buy_chest());
  EXPECT_FALSE(Profile::buy_chest());
  EXPECT_EQ(num("coins"), 5600);
  int64_t coins = num("coins");
  // The cost doubles with each refresh of the day, from 50 up to a ceiling of 800.
  for (int cost : {50, 100, 200, 400, 800, 800}) {
    EXPECT_EQ(Profile::refresh_cost(), cost);
    ASSERT_TRUE(Profile::refresh_shop());
    coins -= cost;
    EXPECT_EQ(num("coins"), coins);
    EXPECT_EQ(event("shop_refresh")["cost"], cost);
    EXPECT_EQ(Profile::data["shop"]["deals"].size(), 3u);
    EXPECT_TRUE(Profile::buy_chest());  // each refresh reopens it
    coins -= 400;
  }
  EXPECT_EQ(Profile::data["shop"]["refreshes"], 6);
  // Short of the cost: nothing changes.
  Profile::data["coins"] = 799;
  const std::string before = qv::json_dump(Profile::data);
  EXPECT_FALSE(Profile::refresh_shop());
  // 799 coins would pay for a chest at 400; it is refused because one was already bought since the
  // last refresh.
  EXPECT_FALSE(Profile::buy_chest());
  EXPECT_EQ(qv::json_dump(Profile::data), before);
  // A new day starts the costs again.
  Profile::today_override = "2026-01-16";
  Profile::ensure_daily();
  EXPECT_EQ(Profile::refresh_cost(), 50);
}

TEST_F(Daily, BuyingADeal) {
  Json& deals = Profile::data["shop"]["deals"];
  deals = Json::array({Json{{"id", "rami"}, {"bought", false}}, Json{{"id", "bahhar"}, {"bought", false}},
                       Json{{"id", "nobody"}, {"bought", false}}});
  Profile::data["coins"] = 239;
  // Three refusals that must not touch the coins: one coin short, an id that belongs to no
  // fighter, and an index past the end.
  EXPECT_FALSE(Profile::buy_deal(1));  // rarity 2 costs 240
  EXPECT_FALSE(Profile::buy_deal(2));
  EXPECT_FALSE(Profile::buy_deal(3));
  EXPECT_EQ(num("coins"), 239);
  EXPECT_TRUE(Profile::buy_deal(0));
  EXPECT_FALSE(Profile::buy_deal(0));
  // 239 - 120 = 119; the refused second purchase takes nothing.
  EXPECT_EQ(num("coins"), 119);
  EXPECT_EQ(fighter("rami")["copies"], 8);
  EXPECT_EQ(event("shop_buy")["item"], "rami");
  EXPECT_EQ(event("shop_buy")["price"], 120);
  Profile::data["coins"] = 240;
  EXPECT_TRUE(Profile::buy_deal(1));  // locked fighters' cards are sold too
  EXPECT_EQ(fighter("bahhar")["copies"], 8);
  EXPECT_EQ(on_disk()["coins"], 0);
}

TEST_F(Daily, TrophyRoad) {
  Profile::data["trophies"] = 250;
  // road_claimed counts the steps taken and is thus the index of the next one, so steps are
  // claimed in the order of the table.
  int claimed = 0;
  while (Profile::road_claimable()) {
    const Json step = Profile::claim_road();
    ASSERT_FALSE(step.empty());
    EXPECT_EQ(step["at"], Profile::ROAD[static_cast<size_t>(claimed)].at);
    ++claimed;
  }
  EXPECT_EQ(claimed, 9);
  EXPECT_TRUE(Profile::claim_road().empty());
  EXPECT_EQ(num("road_claimed"), 9);
  EXPECT_EQ(num("pearls"), 90);
  EXPECT_EQ(num("coins"), 200 + 400);
  EXPECT_EQ(Profile::data["chests"].size(), 7u);
  EXPECT_EQ(event("road_claim")["at"], 230);
  // The next step stands at 270, and reaching it exactly is enough.
  Profile::data["trophies"] = 269;
  EXPECT_FALSE(Profile::road_claimable());
  Profile::data["trophies"] = 270;
  EXPECT_EQ(Profile::claim_road()["n"], 8);
  // The current trophies count, not the peak.
  Profile::data["peak"] = 5000;
  Profile::data["trophies"] = 0;
  EXPECT_FALSE(Profile::road_claimable());
  // With 40 steps claimed none is left, so no number of trophies may open another.
  Profile::data["road_claimed"] = 40;
  Profile::data["trophies"] = 9000;
  EXPECT_FALSE(Profile::road_claimable());
}

TEST_F(Daily, LeaguePearlsOnce) {
  EXPECT_EQ(Profile::league_index(0), 0);
  EXPECT_EQ(Profile::league_index(99), 0);
  EXPECT_EQ(Profile::league_index(100), 1);
  EXPECT_EQ(Profile::league_index(1499), 4);
  EXPECT_EQ(Profile::league_index(1500), 5);
  Profile::data["trophies"] = 1200;
  EXPECT_FALSE(Profile::offer_bundles(kNoon));  // not before the tutorial
  EXPECT_EQ(num("pearls"), 0);
  Profile::data["trophies"] = 0;
  Profile::finish_tutorial(100, 3);
  EXPECT_EQ(num("pearls"), 0);
  EXPECT_TRUE(Profile::data["bundles"].contains("bronze"));
  // The match adds 10 trophies, and 1000 takes the player from league 0 to league 4 at once. All
  // 200 pearls come from this one match, and the five bundles counted at the end show that the
  // leagues passed on the way were handed out too.
  Profile::data["trophies"] = 990;
  Profile::record_match(1, 0, Json::object());  // reaches 1000
  EXPECT_EQ(Profile::league_reached(), 4);
  EXPECT_EQ(num("pearls"), 200);
  // A direct offer, another match and a new day each try again and must find the bundles already
  // recorded.
  EXPECT_FALSE(Profile::offer_bundles(kNoon));
  Profile::record_match(1, 0, Json::object());
  Profile::today_override = "2026-01-16";
  Profile::ensure_daily();
  EXPECT_EQ(num("pearls"), 200);
  EXPECT_EQ(Profile::data["bundles"].size(), 5u);
}

// With a session attached the dealing is left to the backend: a new date changes nothing in the
// record, neither through ensure_daily() nor on load. Claims and purchases still change the local
// record at once, and each sends its move.
TEST_F(Daily, BackendOwnedDayAndMoves) {
  qv::FakeBackend backend;
  Profile::today_override = "2026-01-16";
  const std::string before = qv::json_dump(Profile::data);
  Profile::ensure_daily();
  Profile::load_data();
  EXPECT_EQ(qv::json_dump(Profile::data), before);

  Profile::data["coins"] = 1000;
  // High enough for the goal of whichever quest was dealt first.
  Profile::data["quests"]["list"][0]["progress"] = 1000;
  ASSERT_TRUE(Profile::refresh_shop());
  // The new deals come from the backend, so the refresh takes its 50 coins and marks the shop as
  // waiting. Until that shop arrives another refresh is refused, or the player would pay twice for
  // one deal.
  EXPECT_EQ(Profile::data["shop"]["waiting"], true);
  EXPECT_FALSE(Profile::refresh_shop());
  EXPECT_EQ(num("coins"), 950);
  ASSERT_TRUE(Profile::claim_login());
  ASSERT_TRUE(Profile::claim_quest(0));
  ASSERT_TRUE(Profile::buy_chest());
  Profile::data["trophies"] = 10;
  ASSERT_FALSE(Profile::claim_road().empty());
  ASSERT_TRUE(Profile::buy_deal(2));
  std::vector<Json> want = {
      Json{{"do", "shop_refresh"}}, Json{{"do", "claim_login"}}, Json{{"do", "claim_quest"}, {"i", 0}},
      Json{{"do", "buy_chest"}},    Json{{"do", "claim_road"}},  Json{{"do", "buy_deal"}, {"i", 2}}};
  // Moves go out in the order of the calls, and the refused refresh sends none. Those that choose
  // an entry carry its index as "i".
  EXPECT_EQ(backend.moves, want);
  // The backend's shop ends the wait.
  Profile::adopt_progress(Json{{"shop", {{"date", "2026-01-16"}, {"deals", Json::array()}}}});
  EXPECT_TRUE(Profile::refresh_shop());
}

TEST_F(Daily, DeviceDealEndsAWaitForTheBackendsShop) {
  {
    // The inner scope ends the session while the shop still waits, so no backend is left to
    // answer.
    qv::FakeBackend backend;
    Profile::data["coins"] = 1000;
    ASSERT_TRUE(Profile::refresh_shop());
    ASSERT_EQ(Profile::data["shop"]["waiting"], true);
  }
  // Without a backend the next day's deal is the device's own.
  Profile::today_override = "2026-01-16";
  Profile::ensure_daily();
  // The local deal has to remove the mark; if it stayed, refresh_shop() would go on refusing.
  EXPECT_FALSE(Profile::data["shop"].contains("waiting"));
  EXPECT_EQ(Profile::data["shop"]["deals"].size(), 3u);
  EXPECT_TRUE(Profile::refresh_shop());
}

}  // namespace
}  // namespace profile2
