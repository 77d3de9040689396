// League rules and the client's league view: weeks, zones, prizes, gaps,
// the claim of an ended week, fetches and the developer mode.
#include "tests/game/profile2_fixture.hpp"

#include "game/fake_backend.hpp"
#include "game/league.hpp"
#include "game/league_rules.hpp"

namespace profile2 {
namespace {

using qv::FakeBackend;
using qv::League;
using qv::LeagueRules;

// Saturday 2026-01-17 21:00:00 UTC: Sunday 00:00 at UTC+3, a league week's start.
constexpr int64_t kTurn = 1768683600;

// Adds league cleanup to the economy fixture: the view, the friends and the fetch time are static
// and would otherwise reach the next test.
class LeagueView : public Economy {
 protected:
  void TearDown() override {
    League::clear();
    Economy::TearDown();
  }
  // Builds 30 rows with 20 points between neighbours: place 1 has 580, place 7 has 460 and place
  // 30 has 0. The row at `me` takes `mine` instead, and the table isn't sorted again afterwards.
  void rows_with_me(int me, int64_t mine) {
    Json rows = Json::array();
    for (int p = 1; p <= 30; ++p) {
      const int64_t pts = p == me ? mine : 600 - 20 * p;
      rows.push_back(Json{{"place", p}, {"id", "u" + std::to_string(p)}, {"pts", pts}, {"me", p == me}});
    }
    League::view = Json{{"week", League::week_of(kNoon)}, {"me", me}, {"pts", mine}, {"rows", rows}};
  }
};

TEST_F(LeagueView, WeekTurnsOnSaturdayAtTwentyOneUtc) {
  // The second before the turn still belongs to the old week, with 1 second left. The turn itself
  // opens the new week with 7 * 86400 = 604800 seconds.
  clock.set_unix(kTurn - 1);
  const int64_t old_week = League::week_of(qv::clock::unix_now());
  EXPECT_EQ(League::left(), 1);
  clock.set_unix(kTurn);
  EXPECT_EQ(League::week_of(qv::clock::unix_now()), old_week + 1);
  EXPECT_EQ(League::week_start(old_week + 1), kTurn);
  EXPECT_EQ(League::left(), 604800);
  EXPECT_EQ(League::week_of(League::week_start(1)), 1);
  EXPECT_EQ(League::week_of(League::week_start(1) - 1), 0);
}

TEST_F(LeagueView, LeftFollowsTheFetchedViewOfTheSameWeek) {
  const int64_t week = League::week_of(kNoon);
  Profile::data["league"]["week"] = week;
  // The view had 5000 seconds left when it was fetched 1000 seconds ago, so 4000 remain. With 500
  // the same sum gives -500, which is held at 0.
  League::view = Json{{"week", week}, {"left", 5000}};
  League::fetched_at = kNoon - 1000;
  EXPECT_EQ(League::left(), 4000);
  League::view["left"] = 500;
  EXPECT_EQ(League::left(), 0);  // never below 0
  League::view["week"] = week - 1;  // another week's view: from the clock
  // The week of kNoon ends at kTurn, so the clock gives 1768683600 - 1768478400 = 205200 seconds,
  // or 57 hours.
  EXPECT_EQ(League::left(), League::week_start(week + 1) - kNoon);
}

// zone() takes the tier from the profile, so each case sets it first. In a table of 30, tier 2
// promotes places 1 to 7 and relegates 26 to 30. Tier 0 has nowhere to fall and tier 5 nowhere to
// rise. Place 0 and below mean no place and give an empty zone.
TEST_F(LeagueView, ZonesPerTier) {
  struct Case {
    int tier, place;
    const char* zone;
  } cases[] = {{0, 1, "up"},    {0, 7, "up"},   {0, 8, ""},      {0, 30, ""},   {2, 7, "up"},
               {2, 8, ""},      {2, 25, ""},    {2, 26, "down"}, {2, 30, "down"}, {3, 6, "up"},
               {3, 7, ""},      {5, 1, ""},     {5, 26, "down"}, {2, 0, ""},    {2, -3, ""}};
  for (const auto& c : cases) {
    Profile::data["league"]["tier"] = c.tier;
    EXPECT_EQ(League::zone(c.place), c.zone) << "tier " << c.tier << " place " << c.place;
  }
  EXPECT_EQ(League::down_places(0), 0);
  EXPECT_EQ(League::up_places(5), 0);
  EXPECT_EQ(League::up_places(4), 5);
  EXPECT_EQ(League::name_key(5), "lg_champion");
}

TEST_F(LeagueView, Prizes) {
  // Tiers run from 0 to 5 and prized places from 1 to 3; outside them the prize is an empty
  // record.
  EXPECT_TRUE(LeagueRules::prize(0, 4).empty());
  EXPECT_TRUE(LeagueRules::prize(6, 1).empty());
  EXPECT_TRUE(LeagueRules::prize(-1, 1).empty());
  EXPECT_EQ(LeagueRules::prize(5, 1), (Json{{"coins", 700}, {"chest", 8}, {"item", "f_week"}}));
  EXPECT_EQ(LeagueRules::prize(3, 2), (Json{{"coins", 270}, {"chest", 5}, {"item", ""}}));
  EXPECT_EQ(LeagueRules::prize(0, 3), (Json{{"coins", 60}, {"chest", 3}, {"item", ""}}));
  EXPECT_EQ(LeagueRules::sources()["last"].size(), 16u);
  EXPECT_EQ(LeagueRules::source_points("gems", 3), 5);
  EXPECT_EQ(LeagueRules::source_points("gems", 4), 0);
}

TEST_F(LeagueView, PointsNeededToPassAPlace) {
  rows_with_me(9, 386);
  League::view["rows"][6]["pts"] = 420;
  // Row index 6 is place 7. Passing it takes one point more than a tie: 420 - 386 + 1 = 35. Place
  // 9 is the player's own, 12 lies behind it and 31 is off the table, so these give 0.
  EXPECT_EQ(League::to_place(7), 35);
  EXPECT_EQ(League::to_place(9), 0);
  EXPECT_EQ(League::to_place(12), 0);
  EXPECT_EQ(League::to_place(31), 0);
  League::view["me"] = 0;
  EXPECT_EQ(League::to_place(7), 0);
}

// Points count only together with their week. The old ones are hidden on reading, not erased:
// moving the stored week forward brings the 250 back.
TEST_F(LeagueView, PointsOfAnOlderWeekReadAsZero) {
  Profile::data["league"]["week"] = League::week_of(kNoon) - 1;
  Profile::data["league"]["pts"] = 250;
  EXPECT_EQ(League::points(), 0);
  Profile::data["league"]["week"] = League::week_of(kNoon);
  EXPECT_EQ(League::points(), 250);
}

TEST_F(LeagueView, ClaimPaysOnceAndSwapsAnOwnedFrame) {
  FakeBackend backend;
  Json& lg = Profile::data["league"];
  lg["last"] = Json{{"week", 40}, {"place", 1}, {"prize", LeagueRules::prize(2, 1)}};
  EXPECT_FALSE(League::claimable());  // no "claimed" field: counts as claimed
  lg["last"]["claimed"] = false;
  ASSERT_TRUE(League::claimable());
  Profile::data["style"]["own"] = Json::array({"f_week"});
  Profile::data["coins"] = 10;
  const size_t chests = Profile::data["chests"].size();
  // claim() pays into the profile, returns what it paid and stores the same record as "got". The
  // frame is already owned, so the item comes back empty with "swapped" set. Coins go from 10 to
  // 410.
  const Json got = League::claim();
  EXPECT_EQ(got, (Json{{"coins", 400}, {"chest", 5}, {"item", ""}, {"swapped", true}}));
  EXPECT_EQ(num("coins"), 410);
  EXPECT_EQ(Profile::data["chests"].size(), chests + 1);
  EXPECT_TRUE(Profile::tip_seen("lg_week_40"));
  EXPECT_EQ(on_disk()["league"]["last"]["got"], got);
  ASSERT_EQ(backend.moves.size(), 1u);
  EXPECT_EQ(backend.moves[0], (Json{{"do", "claim_league"}}));
  EXPECT_TRUE(League::claim().empty());
  EXPECT_TRUE(League::ended().empty());  // claimed and seen
}

TEST_F(LeagueView, ClaimGivesTheFrameWhenNotOwned) {
  Profile::data["league"]["last"] = Json{{"week", 41}, {"prize", LeagueRules::prize(0, 1)}, {"claimed", false}};
  EXPECT_FALSE(League::ended().empty());
  const Json got = League::claim();
  EXPECT_EQ(got["item"], "f_week");
  EXPECT_EQ(got["coins"], 150);
  EXPECT_EQ(got["swapped"], false);
  EXPECT_TRUE(Profile::style_owned("f_week"));
}

TEST_F(LeagueView, AnAbsurdPrizeChestIsBounded) {
  FakeBackend backend;
  // The chest number doesn't fit in 32 bits. A chest is stored as a list with that many entries,
  // so without the limit of 1000 this prize would ask for five billion of them.
  Profile::data["league"]["last"] =
      Json{{"week", 43}, {"prize", {{"coins", 5}, {"chest", int64_t{5000000000}}, {"item", ""}}}, {"claimed", false}};
  const size_t chests = Profile::data["chests"].size();
  const Json got = League::claim();
  EXPECT_EQ(got["chest"], 1000);
  ASSERT_EQ(Profile::data["chests"].size(), chests + 1);
  EXPECT_EQ(Profile::data["chests"].back().size(), 1000u);
}

TEST_F(LeagueView, EndedWeekWithoutPrizeStaysUntilSeen) {
  // The claimed flag alone doesn't close a week: ended() goes on returning it until it is marked
  // seen, so a player without a prize still gets the result.
  Profile::data["league"]["last"] = Json{{"week", 42}, {"place", 14}, {"claimed", true}};
  EXPECT_FALSE(League::ended().empty());
  League::mark_seen();
  EXPECT_TRUE(League::ended().empty());
}

TEST_F(LeagueView, FetchKeepsTheLastViewOnFailure) {
  EXPECT_FALSE([] {  // no session at all
    // ok starts as true, so a false result proves that the callback ran. It has to run before
    // fetch() returns, because the lambda refers to a local.
    bool ok = true;
    League::fetch([&](bool r) { ok = r; });
    return ok;
  }());
  FakeBackend backend;
  backend.responder = [](const Json& body) {
    if (body["do"] == "league") return qv::Backend::answer(200, Json{{"ok", true}, {"result", {{"week", 9}}}});
    return qv::Backend::answer(200, Json{{"ok", true}, {"result", {{"rows", Json::array({{{"id", "x"}}})}}}});
  };
  bool ok = false;
  League::fetch([&](bool r) { ok = r; });
  EXPECT_TRUE(ok);
  EXPECT_EQ(League::view, (Json{{"week", 9}}));
  EXPECT_EQ(League::fetched_at, kNoon);
  League::refresh(true);
  EXPECT_FALSE(League::busy);
  EXPECT_EQ(League::friends.size(), 1u);
  // One call comes from fetch() and two from refresh(true), which asks for the friends after the
  // league.
  ASSERT_EQ(backend.calls.size(), 3u);
  EXPECT_EQ(backend.calls[2].body, (Json{{"do", "league_friends"}}));

  // A status of 200 isn't enough: with "ok" false the fetch counts as failed and the view of week
  // 9 stays.
  backend.responder = [](const Json&) { return qv::Backend::answer(200, Json{{"ok", false}, {"why", "busy"}}); };
  League::fetch([&](bool r) { ok = r; });
  EXPECT_FALSE(ok);
  EXPECT_EQ(League::view, (Json{{"week", 9}}));

  backend.responder = nullptr;  // answers wait: a second refresh is dropped
  League::refresh();
  League::refresh();
  EXPECT_EQ(backend.waiting(), 1u);
  EXPECT_TRUE(League::busy);
  backend.reply_ok(Json{{"week", 10}});
  EXPECT_FALSE(League::busy);
  EXPECT_EQ(League::view["week"], 10);
}

TEST_F(LeagueView, DeveloperLeague) {
  // Puts the player at place 9 of tier 2 and makes up the week before. "up" with place 2 means
  // that week was played in tier 1, so its prize is looked up for tier 1.
  League::fake(2, 9, 180, "up", 2);
  EXPECT_TRUE(League::on());
  EXPECT_TRUE(League::live());
  const Json rows = League::rows();
  ASSERT_EQ(rows.size(), 30u);
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_LE(rows[i]["pts"], rows[i - 1]["pts"]);
  EXPECT_EQ(League::place(), 9);
  EXPECT_EQ(rows[8]["id"], "me");
  EXPECT_EQ(rows[8]["pts"], League::points());
  EXPECT_EQ(rows[0]["id"], "f0");
  EXPECT_EQ(League::tier(), 2);
  EXPECT_EQ(League::gain().at("before"), 11);
  EXPECT_EQ(League::left(), std::max<int64_t>(0, League::view["ends"].get<int64_t>() - kNoon));
  const Json last = League::record().at("last");
  EXPECT_EQ(last["from"], 1);
  EXPECT_EQ(last["place"], 2);
  EXPECT_EQ(last["prize"], LeagueRules::prize(1, 2));
  EXPECT_TRUE(League::claimable());
  ASSERT_EQ(League::friends.size(), 5u);
  EXPECT_EQ(League::friends[0]["pts"], rows[6]["pts"]);
  EXPECT_EQ(League::friends[4]["pts"], rows[18]["pts"]);
  // A friend's place counts among the friends: the fifth one shows 5, although the points are
  // those of row index 18, place 19 in the league.
  EXPECT_EQ(League::friends[4]["place"], 5);
  FakeBackend backend;
  League::claim();
  EXPECT_TRUE(backend.moves.empty());  // the developer league tells nothing
  League::fake(0, 1, 0, "down");
  EXPECT_EQ(League::record().at("last").at("place"), 28);
  EXPECT_EQ(League::record().at("last").at("claimed"), true);
  EXPECT_EQ(League::friends[0]["id"], League::rows().at(28).at("id"));  // counted from the end
}

}  // namespace
}  // namespace profile2
