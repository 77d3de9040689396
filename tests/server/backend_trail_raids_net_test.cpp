// Raids, held caravans and revenge runs on the backend stand-in's trail.
#include "game/profile.hpp"
#include "game/trail_raider.hpp"
#include "tests/server/backend_fixture.hpp"

using backendtest::Answer;
using backendtest::Stand;
using qv::Json;
using qv::json_int;
using qv::json_list;
using qv::json_obj;
using qv::json_str;

namespace {

using Player = std::pair<std::string, std::string>;

Json social(Stand& st, const std::string& token, Json body) { return st.rpc(token, "social", body).body; }

// Starts a chapter-1 run; its result record.
Json start(Stand& st, const Player& p, int revenge = -1) {
  Json body{{"do", "trail_start"}, {"chapter", 1}, {"daily", false}};
  if (revenge >= 0) body["revenge"] = revenge;
  Json a = social(st, p.first, body);
  EXPECT_TRUE(qv::json_bool(a, "ok")) << qv::json_dump(a);
  return json_obj(a, "result");
}

// The match server reports a run that reached `stage`, beating its raider or not.
Json report(Stand& st, const Player& p, const std::string& run, int stage, bool beat) {
  const Json rep{{"chapter", 1},       {"stage", stage}, {"cleared", stage - 1}, {"outcome", "lost"},
                 {"payout", 10},        {"raid_won", beat},
                 {"roster", Json::array({Json::array({"faris", true}), Json::array({"rammah", false}),
                                         Json::array({"no_such_fighter", false})})}};
  Answer a = st.server_rpc("trail_report", Json{{"user", p.second}, {"run", run}, {"match", "m-1"}, {"report", rep},
                                                {"doubled", false}, {"ad", ""}});
  EXPECT_TRUE(qv::json_bool(a.body, "ok")) << qv::json_dump(a.body);
  return a.body;
}

Json trail_of(Stand& st, const Player& p) {
  return json_obj(json_obj(social(st, p.first, Json{{"do", "trail_state"}}), "result"), "trail");
}

Json progress(Stand& st, const Player& p) {
  return json_obj(st.rpc(p.first, "progress", Json::object()).body, "progress");
}

// Two players, and the first has finished a run, so it is the second's rival.
struct Pair {
  Stand st;
  Player victim, raider;
  Pair() {
    EXPECT_TRUE(st.start());
    victim = st.player("Wadi");
    raider = st.player("Rakan");
    report(st, victim, json_str(start(st, victim), "run"), 5, false);
  }
};

}  // namespace

TEST(BackendTrailRaids, ARivalsRunLeavesARaidOrIsHeldOff) {
  struct Case {
    const char* what;
    int stage;
    bool beat;
    size_t raids;
    int64_t held;
  } cases[] = {{"the raider beaten", 14, true, 1, 0},
               {"the run stopped by the raider", 12, false, 0, 1},
               {"the raider never met", 8, false, 0, 0}};
  for (const auto& c : cases) {
    Pair p;
    const Json run = start(p.st, p.raider);
    // The drawn squad under the rival's name.
    Json drawn = qv::trail_raider::draw(1, qv::trail_raider::seed_of(json_str(run, "run")));
    drawn["name"] = "Wadi";
    EXPECT_EQ(json_obj(run, "raider"), drawn) << c.what;
    const Json paid = report(p.st, p.raider, json_str(run, "run"), c.stage, c.beat);
    EXPECT_EQ(json_int(json_obj(paid, "given"), "revenge"), 0) << c.what;

    const Json t = trail_of(p.st, p.victim);
    ASSERT_EQ(json_list(t, "raids").size(), c.raids) << c.what;
    EXPECT_EQ(json_int(t, "held"), c.held) << c.what;
    EXPECT_EQ(json_int(t, "held_coins"), 30 * c.held) << c.what;
    if (c.raids > 0) {
      const Json& row = json_list(t, "raids")[0];
      EXPECT_EQ(json_str(row, "by"), "Rakan");
      EXPECT_FALSE(qv::json_bool(row, "back", true));
      // The squad that raided, fighters the game knows only.
      EXPECT_EQ(row["units"], (Json::array({Json::array({"faris", true}), Json::array({"rammah", false})})));
      // A second raid by the same player replaces the first.
      report(p.st, p.raider, json_str(start(p.st, p.raider), "run"), 15, true);
      EXPECT_EQ(json_list(trail_of(p.st, p.victim), "raids").size(), 1u);
    }
    // The device's copy of the trail never holds the held raiders.
    EXPECT_FALSE(json_obj(progress(p.st, p.victim), "trail").contains("held")) << c.what;
  }
}

TEST(BackendTrailRaids, RevengeMeetsTheRaidersSquadAndHeldCoinsAreClaimedOnce) {
  Pair p;
  report(p.st, p.raider, json_str(start(p.st, p.raider), "run"), 14, true);
  EXPECT_EQ(json_str(social(p.st, p.victim.first, Json{{"do", "trail_start"}, {"chapter", 1}, {"revenge", 1}}), "why"),
            "revenge");

  // A revenge run meets the raider's own squad, flagged, also in its seat.
  const Json first = start(p.st, p.victim, 0);
  const Json want{{"name", "Rakan"},
                  {"units", Json::array({Json::array({"faris", true}), Json::array({"rammah", false})})},
                  {"level", 1},
                  {"revenge", true}};
  EXPECT_EQ(json_obj(first, "raider"), want);
  const Json seat = p.st.server_rpc("trail_seat", Json{{"user", p.victim.second}, {"run", json_str(first, "run")},
                                                      {"match", "m-2"}}).body;
  EXPECT_EQ(json_obj(json_obj(seat, "seat"), "raider"), want);

  // Lost: the raider struck back, and its caravan held.
  EXPECT_EQ(json_int(json_obj(report(p.st, p.victim, json_str(first, "run"), 12, false), "given"), "revenge"), 0);
  ASSERT_EQ(json_list(trail_of(p.st, p.victim), "raids").size(), 1u);
  EXPECT_TRUE(qv::json_bool(json_list(trail_of(p.st, p.victim), "raids")[0], "back"));
  EXPECT_EQ(json_int(trail_of(p.st, p.raider), "held_coins"), 30);

  const int64_t coins = json_int(progress(p.st, p.raider), "coins");
  Json claim = social(p.st, p.raider.first, Json{{"do", "trail_held_claim"}});
  ASSERT_TRUE(qv::json_bool(claim, "ok"));
  EXPECT_EQ(json_int(json_obj(claim, "result"), "coins"), 30);
  EXPECT_EQ(json_int(json_obj(json_obj(json_obj(claim, "result"), "state"), "trail"), "held"), 0);
  EXPECT_EQ(json_int(progress(p.st, p.raider), "coins"), coins + 30);
  EXPECT_EQ(json_int(json_obj(social(p.st, p.raider.first, Json{{"do", "trail_held_claim"}}), "result"), "coins"), 0);
  EXPECT_EQ(json_int(progress(p.st, p.raider), "coins"), coins + 30);

  // Won: the raid goes and a revenge chest comes with the run's own.
  const size_t chests = json_list(progress(p.st, p.victim), "chests").size();
  const Json second = start(p.st, p.victim, 0);
  EXPECT_TRUE(qv::json_bool(json_obj(second, "raider"), "revenge"));
  const Json given = json_obj(report(p.st, p.victim, json_str(second, "run"), 14, true), "given");
  EXPECT_EQ(json_int(given, "revenge"), 4);
  EXPECT_TRUE(json_list(trail_of(p.st, p.victim), "raids").empty());
  EXPECT_EQ(json_list(progress(p.st, p.victim), "chests").size(), chests + 2);  // the run's 4 cards and the revenge's
  // A won revenge leaves no raid on the raider.
  EXPECT_TRUE(json_list(trail_of(p.st, p.raider), "raids").empty());
}
