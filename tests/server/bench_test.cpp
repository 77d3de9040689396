// The match bench: the tools' option reading, a clean checked run, bot-only
// runs, seeds, a corrupted mailbox, planted findings and the step cap.
#include "server/bench.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/format.hpp"
#include "net/net_sim.hpp"
#include "net/proto.hpp"
#include "server/bench_options.hpp"
#include "server/server_match.hpp"

namespace qv {
namespace {

bool has_line(const std::vector<std::string>& lines, const std::string& s) {
  return std::find(lines.begin(), lines.end(), s) != lines.end();
}

std::vector<std::string> starting(const std::vector<std::string>& lines, const std::string& head) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind(head, 0) == 0) out.push_back(l);
  return out;
}

MatchBench::Options opts(int matches, int humans) {
  MatchBench::Options o;
  o.matches = matches;
  o.humans = humans;
  return o;
}

TEST(ToolFlags, ValuesTakeTheTypeOfTheirDefault) {
  const Json defs{{"n", 3}, {"stagger", 0.2}, {"quiet", false}, {"url", "ws://localhost:8070"}};
  struct Case {
    std::vector<std::string> args;
    Json want;  // keys checked
    int problems;
  };
  const Case cases[] = {
      {{"--n=12", "--stagger=1", "--quiet", "--url=ws://h:1/a=b"},
       {{"n", 12}, {"stagger", 1.0}, {"quiet", true}, {"url", "ws://h:1/a=b"}},
       0},
      {{"--n=2.5", "--stagger=x", "--quiet=off", "stray", "-n=9"}, {{"n", 3}, {"stagger", 0.2}, {"quiet", false}}, 2},
      // Flags outside the table are problems and add no key.
      {{"--secrets=/tmp/s", "--flagonly", "--n=4"}, {{"n", 4}}, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    const Json got = read_tool_flags(defs, c.args, &problems);
    for (auto it = c.want.begin(); it != c.want.end(); ++it) EXPECT_EQ(got[it.key()], it.value()) << it.key();
    EXPECT_EQ(int(problems.size()), c.problems) << ::testing::PrintToString(problems);
    EXPECT_FALSE(got.contains("secrets"));
    EXPECT_FALSE(got.contains("flagonly"));
  }
  EXPECT_EQ(read_tool_flags(defs, {"--n=7"})["n"].get<int64_t>(), 7);
  const MatchBench::Options o = MatchBench::options_of(
      read_tool_flags(MatchBench::defaults(), {"--compress", "--aoi=40", "--label=run", "--humans=99"}));
  EXPECT_TRUE(o.compress);
  EXPECT_FALSE(o.full);
  EXPECT_DOUBLE_EQ(o.aoi, 40.0);
  EXPECT_EQ(o.label, "run");
  EXPECT_EQ(o.humans, 10);  // a match seats at most ten
  EXPECT_EQ(o.matches, 6);
  EXPECT_EQ(o.seed, 100);
}

// Two checked matches agree with the server; compression sends every
// snapshot as S_SNAPZ and plays the same matches.
TEST(MatchBench, CheckedRunAgreesAndCompressionPlaysTheSameMatches) {
  MatchBench::Options o = opts(2, 3);
  o.check = true;
  MatchBench plain(o);
  const auto a = plain.run();
  EXPECT_EQ(a.exit_code, 0);
  EXPECT_EQ(a.decode_errors, 0);
  EXPECT_TRUE(a.mismatches.empty()) << a.mismatches.front();
  EXPECT_TRUE(has_line(a.lines, "  check: every player's copy agreed with the server"));
  EXPECT_EQ(a.lines.front(), "BENCH  matches=2 humans=3 tick=30 snap_every=2 aoi=36.0 full=false compress=false");
  EXPECT_EQ(starting(a.lines, "  per player: down ").size(), 1u);
  EXPECT_EQ(starting(a.lines, "  client decode + its bot: ").size(), 1u);
  EXPECT_TRUE(starting(a.lines, "  compression:").empty());
  ASSERT_EQ(a.rows.size(), 2u);
  EXPECT_LE(a.rows[0]["max_snapshot_B"].get<int64_t>(), 1200);

  o.compress = true;
  MatchBench zipped(o);
  int plain_snaps = 0, zip_snaps = 0;
  zipped.filter = [&](int, std::vector<uint8_t>& m) {
    plain_snaps += m[0] == NetProto::S_SNAP;
    zip_snaps += m[0] == NetProto::S_SNAPZ;
  };
  const auto z = zipped.run();
  EXPECT_EQ(z.exit_code, 0);
  EXPECT_EQ(plain_snaps, 0);
  EXPECT_GT(zip_snaps, 1000);
  EXPECT_EQ(starting(z.lines, "SIG "), starting(a.lines, "SIG "));
  EXPECT_EQ(starting(z.lines, "  compression: ").size(), 1u);
  const std::string json = starting(z.lines, "JSON ").at(0).substr(5);
  const Json j = json_parse(json);
  EXPECT_EQ(j["compress"], true);
  EXPECT_EQ(j["matches"], 2);
  EXPECT_EQ(j["decode_errors"], 0);
  EXPECT_EQ(j["avg"].size(), 9u);
}

// A squad's end statistics go out in the same round as the snapshot with the
// last events they already count (its own knockout of another squad among
// them): each copy counts that knockout once, as the server does.
TEST(MatchBench, KnockoutsInTheStatsRoundAreCountedOnce) {
  MatchBench::Options o = opts(4, 2);
  o.check = true;
  const auto r = MatchBench(o).run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

// Bot-only matches leave the per-player lines out; the seed of match i is
// seed + i and its id i + 1.
TEST(MatchBench, BotOnlyRunsAndSeeds) {
  MatchBench::Options o = opts(2, 0);
  o.seed = 5;
  const auto two = MatchBench(o).run();
  o.matches = 1;
  o.seed = 6;
  const auto six = MatchBench(o).run();
  ASSERT_EQ(two.rows.size(), 2u);
  EXPECT_EQ(two.rows[0]["match"], 1);
  EXPECT_EQ(two.rows[1]["match"], 2);
  EXPECT_EQ(two.rows[1]["sig"], six.rows[0]["sig"]);
  EXPECT_NE(two.rows[0]["sig"], two.rows[1]["sig"]);
  EXPECT_TRUE(starting(two.lines, "  per player").empty());
  EXPECT_TRUE(starting(two.lines, "  client decode").empty());
  const Json avg = json_parse(starting(two.lines, "JSON ").at(0).substr(5))["avg"];
  EXPECT_EQ(avg["down_B_per_s_per_player"], 0.0);
  EXPECT_EQ(avg["max_snapshot_B"], 0.0);
  EXPECT_EQ(two.exit_code, 0);
}

TEST(MatchBench, CorruptedMailFailsTheRun) {
  MatchBench b(opts(1, 2));
  int n = 0;
  b.filter = [&](int slot, std::vector<uint8_t>& m) {
    if (slot == 1 && m[0] == NetProto::S_SNAP && ++n % 50 == 0) m.resize(std::min<std::size_t>(m.size(), 7));
  };
  const auto r = b.run();
  EXPECT_GT(r.decode_errors, 0);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(starting(r.lines, "  highest entity id: ").at(0).ends_with("decode errors: 0") );
}

// Planted differences show as the check's texts, eight at most in the report.
TEST(MatchBench, FindingsAreNamedAndTheReportShowsEight) {
  MatchBench::Options o = opts(1, 3);
  o.check = true;
  MatchBench b(o);
  b.filter = [](int slot, std::vector<uint8_t>& m) {
    if (slot == 2 && m[0] == NetProto::S_START) m[0] = 0;  // never opened
  };
  std::vector<std::string> want;
  b.at_end = [&](int i, ServerMatch& m, std::vector<std::unique_ptr<NetSim>>& reps) {
    ASSERT_TRUE(reps[0] && reps[1]);
    ASSERT_FALSE(reps[2]);
    NetSim& r = *reps[0];
    for (std::size_t s = 0; s < r.squads.size() && s < 9; ++s) {
      r.squads[s]->gems += 1;
      const auto& y = *m.sim->squads[s];
      want.push_back(format("match %d player 0 squad %d gems %d/%d alive %s/%s", i, int(s), y.gems + 1, y.gems,
                            y.alive ? "true" : "false", y.alive ? "true" : "false"));
    }
    NetSim& q = *reps[1];
    q.squads[0]->stat_busts += 2;
    want.push_back(format("match 0 player 1 squad 0 knockouts %d/%d", m.sim->squads[0]->stat_busts + 2,
                          m.sim->squads[0]->stat_busts));
    want.push_back("match 0 player 2 never started");
  };
  const auto r = b.run();
  EXPECT_EQ(r.mismatches, want);
  ASSERT_EQ(r.mismatches.size(), 11u);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(has_line(r.lines, "  check: 11 MISMATCHES"));
  EXPECT_EQ(starting(r.lines, "    match ").size(), 8u);
  EXPECT_TRUE(has_line(r.lines, "    " + want[7]));
  EXPECT_FALSE(has_line(r.lines, "    " + want[8]));
}

// The own squad's fighters, coins and spells, on a squad alive at the end.
TEST(MatchBench, OwnSquadFindings) {
  MatchBench::Options o = opts(4, 3);
  o.check = true;
  MatchBench b(o);
  std::vector<std::string> want;
  b.at_end = [&](int i, ServerMatch& m, std::vector<std::unique_ptr<NetSim>>& reps) {
    for (int slot = 0; slot < 3; ++slot) {
      NetSim& r = *reps[std::size_t(slot)];
      auto& mine = *r.squads[std::size_t(r.you)];
      const auto& srv = *m.sim->squads[std::size_t(r.you)];
      if (!want.empty() || !srv.alive || srv.units.empty()) continue;
      r.units_by_id.at(srv.units[0]->id)->pos.x += 0.1;
      mine.units.pop_back();
      mine.spell2 = "quake";
      want = {format("match %d player %d has %d fighters, server %d", i, slot, int(srv.units.size()) - 1,
                     int(srv.units.size())),
              format("match %d player %d fighter %d off", i, slot, srv.units[0]->id),
              format("match %d player %d coins %d/%d", i, slot, srv.coins, srv.coins)};
    }
  };
  const auto r = b.run();
  ASSERT_FALSE(want.empty()) << "no squad of a player lived to the end";
  EXPECT_EQ(r.mismatches, want);
  EXPECT_EQ(r.exit_code, 1);
}

// A match stopped by the step cap is marked and fails the run.
TEST(MatchBench, StepCapMarksTheRow) {
  MatchBench b(opts(1, 1));
  b.step_cap = 90;
  const auto r = b.run();
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0].value("capped", false), true);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.decode_errors, 0);
}

}  // namespace
}  // namespace qv
