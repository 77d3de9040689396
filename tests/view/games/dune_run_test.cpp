// Dune run: jumps and the heights they clear, the collision box's edge, trip
// time, gold gems and the run-out; a layout that depends on the seed alone
// (frame rate, again) with the draws of each placement; the scenery that
// wraps and comes back; models that stand as tall as their boxes.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <tuple>

#include "game/mini/kashshaf.hpp"
#include "game/mini_games.hpp"
#include "platform/scene/mesh.hpp"
#include "tests/view/games/minigame_fixture.hpp"
#include "view/games/dune_run.hpp"

namespace qv {
namespace {

class Dunes : public mini_test::Stage {
 protected:
  std::shared_ptr<DuneRun> game() {
    auto g = std::make_shared<DuneRun>();
    g->id = "kashshaf";
    return open(g);
  }
  void to_play(DuneRun& g) {
    while (g.ready_t > 0) frame();
  }
  // A track with one obstacle of the kind at `at` and nothing else ahead.
  static void alone(DuneRun& g, DuneRun::Kind k, double at) {
    for (auto& o : g.obstacles) o.node->free();
    for (auto& m : g.gems) m.node->free();
    g.obstacles.clear();
    g.gems.clear();
    DuneRun::Block b;
    b.kind = k;
    b.x = at;
    b.node = g._block_node(k, at, 0);
    g.obstacles.push_back(std::move(b));
    g.next_x = 1e9;
  }
  // The first n obstacles met, as "kind@x" (x to the centimetre).
  std::string layout(DuneRun& g, double dt, size_t n = 20) {
    std::vector<std::string> seen;
    double last = -1;
    auto note = [&] {
      for (const auto& o : g.obstacles)
        if (o.x > last) {
          char s[48];
          std::snprintf(s, sizeof s, "%s@%.2f", DuneRun::OBSTACLES[size_t(o.kind)].kind, o.x);
          seen.emplace_back(s);
          last = o.x;
        }
    };
    note();
    while (seen.size() < n && !g.over) {
      frame(dt);
      note();
    }
    std::string out;
    for (size_t i = 0; i < n && i < seen.size(); ++i) out += seen[i] + " ";
    return out;
  }
};

TEST_F(Dunes, TapsJumpOnceFromTheGroundAgainInTheAirAndThenWaitForTheLanding) {
  struct Case {
    const char* what;
    int jumps;
    double y, vy, trip;
    int jumps_after;
    double vy_after;
  };
  for (const Case& c : {Case{"ground", 0, 0, 0, 0, 1, 9.6}, Case{"ground, tripped", 0, 0, 0, 0.7, 1, 9.6},
                        Case{"rising", 1, 1.0, 4.0, 0, 2, 8.6}, Case{"falling fast", 1, 0.4, -8.0, 0, 2, 8.6},
                        Case{"third tap", 2, 1.2, -3.0, 0, 2, -3.0}}) {
    SCOPED_TRACE(c.what);
    auto g = game();
    to_play(*g);
    g->jumps = c.jumps;
    g->y = c.y;
    g->vy = c.vy;
    g->trip_t = c.trip;
    heard.clear();
    g->press({100, 100});
    EXPECT_EQ(g->jumps, c.jumps_after);
    EXPECT_DOUBLE_EQ(g->vy, c.vy_after);
    EXPECT_EQ(count("play", "whoosh"), c.jumps_after != c.jumps ? 1 : 0);
    g->free();
  }
}

TEST_F(Dunes, OneJumpClearsRockFlatAndCactusAndTheTallCactusNeedsTheSecond) {
  struct Case {
    DuneRun::Kind kind;
    int jumps;
    bool clears;
  };
  for (const Case& c : {Case{DuneRun::ROCK, 1, true}, Case{DuneRun::FLAT, 1, true}, Case{DuneRun::CACTUS, 1, true},
                        Case{DuneRun::TALL, 1, false}, Case{DuneRun::TALL, 2, true}}) {
    SCOPED_TRACE(std::string(DuneRun::OBSTACLES[size_t(c.kind)].kind) + " " + std::to_string(c.jumps));
    auto g = game();
    to_play(*g);
    alone(*g, c.kind, 30);
    g->obstacles[0].err = 0;
    g->speed = 8;
    g->x = 20;
    double apex = 0;
    // The autoplay's timing, with no error; one jump only when the case says so.
    for (int f = 0; f < 600 && !g->obstacles.empty() && !g->obstacles[0].cleared; ++f) {
      if (c.jumps == 2 || g->jumps == 0) g->autoplay(1.0 / 240);
      g->motion(1.0 / 240);
      g->collide();
      apex = std::max(apex, g->y);
    }
    const bool cleared = !g->obstacles.empty() && g->obstacles[0].cleared;
    EXPECT_EQ(cleared, c.clears);
    EXPECT_EQ(g->trip_t > 0, !c.clears);
    if (c.jumps == 1 && c.clears) {
      // 1.65 m, less the half step the motion's order of updates gives up.
      EXPECT_NEAR(apex, 1.65 - 9.6 / 480, 0.005);
    }
    g->free();
  }
}

TEST_F(Dunes, FeetAtTheBoxTopLessEightCentimetresPassAndAnyLowerTrip) {
  for (const auto& ob : DuneRun::OBSTACLES) {
    for (double below : {0.0, 1e-6}) {
      SCOPED_TRACE(std::string(ob.kind) + (below > 0 ? " just below" : " at the edge"));
      auto g = game();
      to_play(*g);
      const auto k = DuneRun::Kind(&ob - DuneRun::OBSTACLES.data());
      alone(*g, k, 30);
      g->x = 30 - ob.w * 0.5 - 0.29;  // overlapping by a centimetre
      g->y = ob.h - 0.08 - below;
      g->collide();
      EXPECT_EQ(g->trip_t > 0, below > 0);
      EXPECT_EQ(g->obstacles.size(), below > 0 ? 0u : 1u) << "a trip takes the obstacle out of the list";
      g->free();
    }
  }
}

TEST_F(Dunes, TripTimePassesObstaclesUnscoredAndItsFirstPartRunsSlower) {
  auto g = game();
  to_play(*g);
  alone(*g, DuneRun::ROCK, 30);
  g->x = 29.5;
  g->speed = 8;
  g->collide();
  ASSERT_DOUBLE_EQ(g->trip_t, 1.0);
  EXPECT_EQ(g->flying.size(), 1u);
  EXPECT_EQ(g->combo, 0);
  // A second obstacle met during the trip: passed through, neither tripped nor scored.
  alone(*g, DuneRun::CACTUS, 30);
  const int64_t score = g->score;
  heard.clear();
  g->collide();
  ASSERT_EQ(g->obstacles.size(), 1u);
  EXPECT_TRUE(g->obstacles[0].hit);
  g->x = 31;
  g->collide();
  EXPECT_FALSE(g->obstacles[0].cleared);
  EXPECT_EQ(g->score, score);
  EXPECT_EQ(count("play", "hit"), 0);
  // 55 % while more than 0.55 s of trip time is left, full speed after.
  struct Case {
    double trip, factor;
  };
  for (const Case& c : {Case{1.0, 0.55}, Case{0.56, 0.55}, Case{0.55, 1.0}, Case{0.2, 1.0}}) {
    g->trip_t = c.trip;
    g->t_left = g->round_time;
    g->next_x = 1e9;
    g->_play(1e-9);
    EXPECT_NEAR(g->speed, 8 * c.factor, 1e-6) << c.trip;
  }
}

TEST_F(Dunes, AGoldGemAddsTwoSecondsEvenInTheLastFrame) {
  auto g = game();
  to_play(*g);
  alone(*g, DuneRun::ROCK, 300);
  g->gold_left = 1;
  g->rng.seed(1);
  // A gold gem right at the runner's chest, with the clock about to run out.
  DuneRun::Gem gem;
  gem.x = g->x + 0.2;
  gem.y = 0.8;
  gem.gold = true;
  gem.node = std::make_shared<Node3D>("gem");
  g->add_child(gem.node);
  g->gems.push_back(gem);
  g->t_left = 1.0 / 120;
  frame();
  EXPECT_FALSE(g->over);
  EXPECT_NEAR(g->t_left, 2.0 + 1.0 / 120 - 1.0 / 60, 1e-9);
  EXPECT_EQ(g->score, 30);
  EXPECT_EQ(count("play", "reward"), 1);
}

TEST_F(Dunes, EachPlacementTakesItsDrawsAndGoldOnlyPastAHundredMetres) {
  auto g = game();
  struct Case {
    double next_x;
    int gold_left;
  };
  for (const Case& c : {Case{50, 2}, Case{150, 2}, Case{150, 0}, Case{250, 1}}) {
    SCOPED_TRACE(c.next_x);
    for (uint64_t seed = 1; seed <= 40; ++seed) {
      g->rng.seed(seed);
      g->next_x = c.next_x;
      g->gold_left = c.gold_left;
      Rng twin = g->rng;
      const uint32_t kinds = 4u + (c.next_x > 70) + (c.next_x > 200);
      EXPECT_LT(twin.randi() % kinds, kinds);  // the kind
      twin.randf();  // turn
      twin.randf();  // err
      twin.randf();  // skip
      int gold = c.gold_left;
      auto gem = [&](double gx) {
        if (gold > 0 && gx > 100 && twin.randf() < 0.035) --gold;
      };
      if (twin.randf() < 0.65)
        for (double dx : {-1.4, 0.0, 1.4}) gem(c.next_x + dx);
      const double gap = (8 + 5 * std::clamp(c.next_x / 470, 0.0, 1.0)) * twin.randf_range(1.05, 1.7);
      if (twin.randf() < 0.5)
        for (double f : {0.38, 0.49, 0.60}) gem(c.next_x + f * gap);
      g->place();
      EXPECT_EQ(g->rng.state(), twin.state()) << seed;
      EXPECT_DOUBLE_EQ(g->next_x, c.next_x + gap);
      EXPECT_EQ(g->gold_left, gold);
    }
  }
  // Over whole tries: never at or before 100 m, never more than two.
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    g->rng.seed(seed);
    g->_reset();
    while (g->next_x < 700) g->place();
    int golds = 0;
    for (const auto& m : g->gems)
      if (m.gold) {
        ++golds;
        EXPECT_GT(m.x, 100) << seed;
      }
    EXPECT_LE(golds, 2) << seed;
  }
}

TEST_F(Dunes, TheLayoutDependsOnTheSeedAloneAtAnyFrameRateAndAfterAgain) {
  const std::string pinned =
      "cactus@24.00 cactus@33.68 flat@42.68 cactus@56.53 rock@69.53 cactus@84.17 rock@98.98 flat@113.20 "
      "rock@124.14 flat@135.84 cactus@151.52 cactus@162.48 cactus@177.22 cactus@192.75 cactus@206.85 "
      "tall@218.91 cactus@235.11 rock@252.05 tall@265.24 cactus@283.35 ";
  std::string first;
  for (double fps : {30.0, 60.0, 144.0}) {
    SCOPED_TRACE(fps);
    auto g = game();
    g->rng.seed(777);
    g->_reset();
    g->autoplaying = true;
    const std::string l = layout(*g, 1 / fps);
    if (first.empty()) first = l;
    EXPECT_EQ(l, first);
    // A new try of the same seed meets the same track.
    g->again();
    g->rng.seed(777);
    g->_reset();
    EXPECT_EQ(layout(*g, 1 / fps), first);
    g->free();
  }
  EXPECT_EQ(first, pinned);
}

// The backend lays a try's track with the game's own placings: the track a
// daily round runs, every obstacle and gem with its gold, is theirs.
TEST_F(Dunes, ADailyRoundRunsTheTrackThePlacingsLayFromTheTrysSeed) {
  bool ok = false;
  MiniDaily::start([&](bool r) { ok = r; });
  ASSERT_TRUE(ok);
  auto g = std::make_shared<DuneRun>();
  g->id = "kashshaf";
  g->daily = true;
  g->autoplaying = true;
  open(g);
  const int64_t seed = MiniGames::try_seed(MiniDaily::day(), MiniDaily::try_no());
  std::set<std::tuple<double, int, bool>> ran;  // x, kind (-1 a gem), gold
  auto note = [&] {
    for (const auto& o : g->obstacles) ran.insert({o.x, int(o.kind), false});
    for (const auto& m : g->gems) ran.insert({m.x, -1, m.gold});
  };
  note();
  while (!g->over) {
    frame();
    note();
  }
  Rng rng{uint64_t(seed)};
  double next_x = mini::kashshaf::Rules::FIRST;
  int gold_left = mini::kashshaf::Rules::GOLDS;
  std::set<std::tuple<double, int, bool>> laid;
  while (next_x < g->next_x) {
    const mini::kashshaf::Deal::Placing p = mini::kashshaf::Deal::place(rng, next_x, gold_left);
    laid.insert({p.x, int(p.kind), false});
    for (int i = 0; i < p.gems; ++i) laid.insert({p.gem[size_t(i)].x, -1, p.gem[size_t(i)].gold});
  }
  EXPECT_GT(ran.size(), 100u);
  EXPECT_EQ(ran, laid);
}

TEST_F(Dunes, SceneryWrapsAheadAndTheResetPutsEveryPieceBack) {
  auto g = game();
  to_play(*g);
  std::vector<glm::vec3> home;
  g->_each_piece([&](Node3D& n, size_t) { home.push_back(n.position); });
  ASSERT_EQ(home.size(), g->scenery.size() + 52);
  g->next_x = 1e9;
  g->speed = 10;
  for (int i = 0; i < 400; ++i) g->motion(0.1);  // 400 m
  const float cx = g->cam->position.x;
  EXPECT_FLOAT_EQ(cx, 400 + 4.6f);
  int moved = 0;
  g->_each_piece([&](Node3D& n, size_t i) {
    EXPECT_GE(n.position.x, cx - 95) << i;
    moved += n.position.x != home[i].x;
  });
  EXPECT_GT(moved, 40);
  g->_reset();
  g->_each_piece([&](Node3D& n, size_t i) { EXPECT_EQ(n.position, home[i]) << i; });
  EXPECT_FLOAT_EQ(g->cam->position.x, 4.6f);
  EXPECT_EQ(g->track->position.x, 0);
  EXPECT_EQ(g->obstacles.size(), 5u);
  EXPECT_DOUBLE_EQ(g->obstacles[0].x, 24.0);
}

TEST_F(Dunes, AnAutoplayedRoundScoresFreezesTheCountInTheRunOutAndCheers) {
  auto g = game();
  to_play(*g);
  // The autoplay is run by hand here to see that it never draws from the layout generator.
  while (!g->over) {
    const uint64_t before = g->rng.state();
    g->autoplay(1.0 / 60);
    ASSERT_EQ(g->rng.state(), before);
    frame();
  }
  EXPECT_GT(g->score, 0);
  EXPECT_EQ(g->count, int64_t(g->x));
  const int64_t metres = g->count;
  std::printf("dune run autoplay: score %lld, %lld m\n", (long long)g->score, (long long)metres);
  run(3.0);
  EXPECT_EQ(g->count, metres);
  EXPECT_GT(g->x, double(metres) + 1) << "the run-out goes on";
  EXPECT_EQ(g->speed, 0);
  EXPECT_TRUE(g->cheered);
}

TEST_F(Dunes, ObstaclesStandAsTallAsTheirBoxes) {
  auto g = game();
  for (size_t k = 0; k < DuneRun::OBSTACLES.size(); ++k) {
    const auto& ob = DuneRun::OBSTACLES[k];
    SCOPED_TRACE(ob.kind);
    auto n = g->_block_node(DuneRun::Kind(k), 50, 0);
    Aabb box;
    for (MeshInstance* m : Art::meshes(*n)) box.merge(m->mesh->bounds().transformed(m->global()));
    ASSERT_TRUE(box.valid) << "the model loads";
    EXPECT_NEAR(box.max.y, ob.h, 0.01);
    // Across the track it keeps its width within a third of the box.
    EXPECT_NEAR(box.size().x, ob.w, ob.w / 3);
  }
  for (const std::string& l : lines) EXPECT_EQ(l.find("MODEL"), std::string::npos) << l;
}

}  // namespace
}  // namespace qv
