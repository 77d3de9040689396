// Sword trial: cuts along a stroke's segments within each target's reach at
// its depth, the stroke's own bonus, jars that cost time and the combo, the
// halves split along the swipe, the trail's age, and the seeded volleys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "game/mini_games.hpp"
#include "tests/view/games/minigame_fixture.hpp"
#include "view/games/sword_trial.hpp"

namespace qv {
namespace {

using ST = SwordTrial;

class Yard : public mini_test::Stage {
 protected:
  std::shared_ptr<ST> game() {
    auto g = std::make_shared<ST>();
    g->id = "sayyaf";
    return open(g);
  }
  void to_play(ST& g) {
    while (g.ready_t > 0) frame();
    clear(g);
  }
  static void clear(ST& g) {
    for (auto& t : g.targets) t.node->free();
    g.targets.clear();
    g.queue.clear();
    g.spawn_t = 99;
  }
  // A target of its own hanging at (x, y) in the plane (no speed, no turn).
  static ST::Target& put(ST& g, ST::Kind kind, float x, float y) {
    ST::Target t;
    t.id = g._next_id++;
    t.kind = kind;
    t.node = g._target(kind, &t.top, &t.bottom);
    t.node->position = {x, y, ST::PLANE_Z};
    g.add_child(t.node);
    g.targets.push_back(std::move(t));
    return g.targets.back();
  }
  static int draws_between(Rng before, const Rng& after) {
    for (int n = 0; n < 400; ++n) {
      if (before.state() == after.state()) return n;
      before.randi();
    }
    return -1;
  }
  // A horizontal stroke through the screen points of the given targets' row.
  static void swipe(ST& g, float y, float x0 = 0, float x1 = 1280) {
    g.press({x0, y});
    for (float x = x0 + 40; x <= x1; x += 40) g.drag({x, y});
    g.release({x1, y});
  }
};

TEST_F(Yard, OneStrokeThroughThreeBalesScoresTenTwentyThirtyAndANewPressStartsAgain) {
  auto g = game();
  to_play(*g);
  for (float x : {-2.0f, 1.0f, 4.0f}) put(*g, ST::BALE, x, 5);
  const float y = g->point_of(g->targets[0]).y;
  std::vector<int64_t> before_combo;
  std::vector<std::string> texts;
  int64_t last = 0;
  g->press({0.0f, y});
  for (float x = 40; x <= 1280; x += 40) {
    g->drag({x, y});
    if (g->score != last) {
      before_combo.push_back((g->score - last) / g->combo);
      texts.push_back(g->hud->_pops.back().text);
      last = g->score;
    }
  }
  EXPECT_EQ(before_combo, (std::vector<int64_t>{10, 20, 30}));
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].find("Double!"), std::string::npos);
  EXPECT_NE(texts[1].find("Double!"), std::string::npos);
  EXPECT_NE(texts[2].find("Triple!"), std::string::npos);
  EXPECT_EQ(g->count, 3);
  // A new stroke's first cut is worth 10 again, even before a release.
  put(*g, ST::BUNDLE, 1, 5);
  g->press({0.0f, y});
  g->drag({1280.0f, y});
  EXPECT_EQ((g->score - last) / g->combo, 15);
  EXPECT_EQ(g->hud->_pops.back().text.find("Double!"), std::string::npos);
}

TEST_F(Yard, ASegmentUnderFourPixelsNeverCutsButTheStrokeMovesOn) {
  auto g = game();
  to_play(*g);
  put(*g, ST::BALE, 1, 5);
  const Vec2 sp = g->point_of(g->targets[0]);
  g->press(sp - Vec2(150.0f, 0.0f));
  Vec2 end;
  for (float x = -150; x <= 150; x += 3.9f) g->drag(end = sp + Vec2(x, 0.0f));
  EXPECT_EQ(g->targets.size(), 1u);
  EXPECT_EQ(g->_last, end);
  // The same path in 4 px steps cuts.
  g->press(sp - Vec2(150.0f, 0.0f));
  for (float x = -146; x <= 150; x += 4) g->drag(sp + Vec2(x, 0.0f));
  EXPECT_TRUE(g->targets.empty());
}

TEST_F(Yard, TheReachIsTheTargetsRadiusInPixelsAtItsDepthAndIsInclusive) {
  struct Case {
    ST::Kind kind;
    float x, y;
  };
  for (const Case& c : {Case{ST::BALE, -3, 3}, Case{ST::BUNDLE, 6, 8}, Case{ST::GOLD, 1, 6}}) {
    SCOPED_TRACE(int(c.kind));
    auto g = game();
    to_play(*g);
    ST::Target& t = put(*g, c.kind, c.x, c.y);
    const glm::vec3 right = glm::normalize(glm::vec3(g->cam->global()[0]));
    const Vec2 sp = g->point_of(t);
    const float ppm = float(sp.distance_to(g->to_screen(t.node->position + right)));
    const float reach = g->reach_px(t);
    EXPECT_NEAR(reach, 1.35f * ST::KINDS[size_t(c.kind)].r * ppm, 1e-3f);
    // Just beyond, then just within, of a vertical segment beside the centre.
    g->press({sp.x + reach + 0.05f, sp.y - 80});
    g->drag({sp.x + reach + 0.05f, sp.y + 80});
    EXPECT_EQ(g->targets.size(), 1u);
    g->press({sp.x + reach - 0.05f, sp.y - 80});
    g->drag({sp.x + reach - 0.05f, sp.y + 80});
    EXPECT_TRUE(g->targets.empty());
    g->free();
  }
}

TEST_F(Yard, AJarCostsThreeSecondsAndTheComboButNoPointsNorTheStroke) {
  struct Case {
    double left;
    double after;
  };
  for (const Case& c : {Case{20, 17}, Case{2, 0}}) {
    SCOPED_TRACE(c.left);
    auto g = game();
    to_play(*g);
    put(*g, ST::BALE, -2, 5);
    put(*g, ST::JAR, 1, 5);
    put(*g, ST::BALE, 4, 5);
    g->t_left = c.left;
    heard.clear();
    swipe(*g, g->point_of(g->targets[0]).y);
    EXPECT_DOUBLE_EQ(g->t_left, c.after);
    EXPECT_EQ(g->count, 2);
    EXPECT_EQ(g->_broken, 1);
    EXPECT_EQ(g->combo, 1) << "the jar broke the combo; the bale after it started one";
    EXPECT_EQ(g->score, 10 + 20) << "the second bale is the stroke's second cut, the jar no cut";
    EXPECT_EQ(count("play", "bust"), 1);
    bool jar = false, cost = false;
    for (const auto& p : g->hud->_pops) {
      jar |= p.text == "A jar broke!";
      cost |= p.text == "-3 s" && p.big;
    }
    EXPECT_TRUE(jar);
    EXPECT_TRUE(cost);
    EXPECT_EQ(g->pieces.size(), 8u + 4u);
    frame();
    EXPECT_EQ(g->over, c.after == 0) << "with 2 s left the round ends at the next frame";
    g->free();
  }
}

TEST_F(Yard, FallingStrawIsAMissAboveTheBottomAndAFallingJarIsNot) {
  auto g = game();
  to_play(*g);
  ST::Target& a = put(*g, ST::BALE, 0, -1.45f);
  a.vel = {0, -1, 0};
  ST::Target& b = put(*g, ST::JAR, 3, -1.45f);
  b.vel = {0, -1, 0};
  g->combo = 2;
  g->_move(0.1, true);
  EXPECT_TRUE(g->targets.empty());
  EXPECT_EQ(g->combo, 0);
  int misses = 0;
  for (const auto& p : g->hud->_pops) {
    if (p.text != "Missed!") continue;
    ++misses;
    EXPECT_LE(p.at.y, 720 - 130);
  }
  EXPECT_EQ(misses, 1);
  // After the round nothing is judged.
  ST::Target& c = put(*g, ST::BALE, 0, -1.45f);
  c.vel = {0, -1, 0};
  g->_move(0.1, false);
  EXPECT_EQ(g->hud->_pops.size(), size_t(misses) + 0);
}

TEST_F(Yard, TheHalvesTurnSoTheSeamLiesAlongTheSwipeAndFlyApartAcrossIt) {
  struct Case {
    Vec2 dir;  // of the swipe on the screen
  };
  for (const Case& c : {Case{{1, 0}}, Case{{0.6f, -0.8f}}, Case{{-0.8f, 0.6f}}}) {
    SCOPED_TRACE(c.dir.x);
    auto g = game();
    to_play(*g);
    ST::Target& t = put(*g, ST::BALE, 1, 5);
    t.vel = {2, 4, 0};
    const Vec2 sp = g->point_of(t);
    g->press(sp - c.dir * 100.0f);
    g->drag(sp + c.dir * 100.0f);
    ASSERT_EQ(g->pieces.size(), 2u);
    const float th = std::atan2(-c.dir.y, c.dir.x);
    const glm::vec3 across(-std::sin(th), std::cos(th), 0);
    for (int i = 0; i < 2; ++i) {
      const auto& p = g->pieces[size_t(i)];
      const float side = i == 0 ? 1.0f : -1.0f;
      const glm::vec3 v = p.vel - glm::vec3(1, 2, 0) - glm::vec3(0, 1.5f, 0);
      EXPECT_NEAR(glm::dot(v, across), 3 * side, 1e-4f);
      EXPECT_NEAR(glm::length(v), 3, 1e-4f);
      // The half's seam end lies on the cut line through the centre; its centre across it.
      const glm::vec3 off = p.node->position - glm::vec3(1, 5, ST::PLANE_Z);
      EXPECT_NEAR(glm::dot(off, across), side * ST::KINDS[0].h / 4, 1e-3f);
      EXPECT_NEAR(p.life, 2.5, 1e-9);
      EXPECT_GE(std::fabs(p.spin), 3);
      EXPECT_LE(std::fabs(p.spin), 7);
    }
    g->free();
  }
}

TEST_F(Yard, TheTrailKeepsPointsYoungerThanASixthOfASecondOfTheLayersClock) {
  auto g = game();
  to_play(*g);
  g->press({100, 300});
  g->drag({200, 300});
  g->drag({300, 320});
  auto blade = [this] {
    int n = 0;
    for (const DrawItem* d : ci.of(DrawItem::Kind::Polyline))
      n += !d->points.empty() && (d->points[0] == Vec2(100, 300) || d->points[0] == Vec2(200, 300));
    return n;
  };
  draw(*g);
  EXPECT_EQ(blade(), 4) << "two segments, glow and core";
  g->hud->_clock += 0.17;
  draw(*g);
  EXPECT_EQ(blade(), 0);
  // The play clock stopping (the round over) does not keep the trail.
  g->press({100, 300});
  g->drag({200, 300});
  g->finish();
  run(0.2);
  draw(*g);
  EXPECT_EQ(blade(), 0);
}

TEST_F(Yard, EachVolleyDrawsByThePlayedTimeAndEachThrowTakesFive) {
  struct Case {
    double played;
    int size_draws;  // before the interval
    bool jar_test;
  };
  for (const Case& c : {Case{2, 0, false}, Case{6, 0, true}, Case{9, 1, true}, Case{12, 1, true}, Case{23, 2, true},
                        Case{35, 3, true}}) {
    SCOPED_TRACE(c.played);
    auto g = game();
    to_play(*g);
    for (int k = 0; k < 6; ++k) {
      clear(*g);
      g->t_left = g->round_time - c.played;
      const int gold_before = g->gold_left;
      const int thrown = g->_thrown;
      Rng twin = g->rng;
      g->spawn_t = 0;
      g->_spawn(1.0);  // long enough for the whole volley to leave at once
      const int n = g->_thrown - thrown - (g->targets.back().kind == ST::JAR ? 1 : 0);
      const bool jar = g->targets.back().kind == ST::JAR;
      const int volley = draws_between(twin, g->rng) - 5 * (g->_thrown - thrown);
      // Two a target, three while gold may still come after 10 s; the jar's test and delay.
      const int per = c.played > 10 && gold_before > 0 ? 3 : 2;
      const int gold_made = gold_before - g->gold_left;
      if (per == 2 || gold_made == 0) {
        EXPECT_EQ(volley, c.size_draws + 1 + per * n + (c.jar_test ? 1 + jar : 0));
      } else {
        EXPECT_GE(volley, c.size_draws + 1 + 2 * n + (c.jar_test ? 1 + jar : 0));
        EXPECT_LE(volley, c.size_draws + 1 + 3 * n + (c.jar_test ? 1 + jar : 0));
      }
      EXPECT_GE(n, c.played > 22 ? 2 : 1);
      EXPECT_LE(n, c.played > 34 ? 4 : c.played > 22 ? 3 : c.played > 8 ? 2 : 1);
      EXPECT_TRUE(g->queue.empty());
    }
    g->free();
  }
}

TEST_F(Yard, QueuedThrowsLeaveInQueueOrderInOneFrame) {
  auto g = game();
  to_play(*g);
  g->queue = {{0.05, ST::BUNDLE}, {0.3, ST::BALE}, {0.01, ST::JAR}, {0.02, ST::GOLD}};
  Rng twin = g->rng;
  g->_spawn(0.1);
  ASSERT_EQ(g->targets.size(), 3u);
  EXPECT_EQ(g->targets[0].kind, ST::BUNDLE);
  EXPECT_EQ(g->targets[1].kind, ST::JAR);
  EXPECT_EQ(g->targets[2].kind, ST::GOLD);
  ASSERT_EQ(g->queue.size(), 1u);
  EXPECT_NEAR(g->queue[0].t, 0.2, 1e-9);
  EXPECT_EQ(draws_between(twin, g->rng), 15);
  // The first throw's draws, in order.
  const float x0 = float(twin.randf_range(-4.6, 8.0));
  const float apex = float(twin.randf_range(5.2, 8.6));
  const float vy = std::sqrt(2 * 13.0f * (apex + 1.2f));
  // Near, not equal: the node's place is summed in floats, and near zero a
  // few units in the last place are a large share of the value.
  EXPECT_NEAR(g->targets[0].node->position.x, x0, 1e-5f);
  EXPECT_NEAR(g->targets[0].vel.y, vy, 1e-4f);
  const float x1 = std::clamp(x0 + float(twin.randf_range(-6, 6)), -4.6f, 8.0f);
  EXPECT_NEAR(g->targets[0].vel.x, (x1 - x0) / (2 * vy / 13.0f), 1e-4f);
}

TEST_F(Yard, TheAutoplayLeavesTheLayoutAloneAndAFixedSeedLaysOutTheSameAfterAgain) {
  auto layout = [this](ST& g) {
    clear(g);
    g.rng.seed(99);
    g.t_left = g.round_time - 30;
    std::vector<float> seen;
    for (int i = 0; i < 8; ++i) {
      g.spawn_t = 0;
      g._spawn(1.0);
      for (const auto& t : g.targets) {
        seen.push_back(t.node->position.x);
        seen.push_back(t.vel.x);
        seen.push_back(float(t.kind));
      }
      clear(g);
    }
    return seen;
  };
  auto a = game();
  to_play(*a);
  const auto fresh = layout(*a);
  a->finish();
  a->again();
  EXPECT_TRUE(a->targets.empty() && a->pieces.empty() && a->trail.empty());
  EXPECT_DOUBLE_EQ(a->spawn_t, 0.6);
  EXPECT_EQ(a->gold_left, 2);
  to_play(*a);
  EXPECT_EQ(layout(*a), fresh);
  // Targets at the top of their flights: the autoplay swipes from its own generator.
  for (float x : {-2.0f, 3.0f}) put(*a, ST::BALE, x, 6);
  // The looks' generator is unseeded; a fixed seed keeps its one-in-ten
  // passes from skipping both targets on some runs.
  a->fx_rng.seed(5);
  const uint64_t st = a->rng.state();
  for (int i = 0; i < 120; ++i) a->autoplay(1.0 / 60);
  EXPECT_EQ(a->rng.state(), st);
  EXPECT_GT(a->_cuts, 0);
}

TEST_F(Yard, AnAutoplayedRoundCutsTargets) {
  auto g = game();
  g->autoplaying = true;
  while (g->ready_t > 0) frame();
  while (!g->over) frame();
  EXPECT_GT(g->count, 15);
  EXPECT_GT(g->score, 0);
  std::printf("sword trial autoplayed: score %lld, cuts %lld, jars %d\n", (long long)g->score, (long long)g->count,
              g->_broken);
}

// One stroke held the whole round, drawn to a straw on the screen each frame
// as soon as it can go there without touching a jar: the flawless play the
// bound must admit, whose stroke bonus grows with every cut. A slow device
// (a tenth of a second a frame) throws the straws on its own timing, and a
// stroke that breaks every jar too moves the played clock on by 3 s a jar.
TEST_F(Yard, AStrokeHeldTheWholeRoundStaysWithinTheBoundOfItsSeedAndTheBoundIsNearIt) {
  const MiniGames::Round* r = MiniGames::round_of("sayyaf");
  for (uint64_t seed : {327312u, 334241u}) {
    for (auto [dt, jars] : {std::pair{1.0 / 60, false}, {0.1, false}, {1.0 / 60, true}}) {
      SCOPED_TRACE(std::to_string(seed) + " at " + std::to_string(dt) + (jars ? " breaking jars" : ""));
      auto g = game();
      while (g->ready_t > 0) frame();
      g->rng.seed(seed);
      const Vec2 s = g->screen();
      g->press({s.x * 0.5f, s.y - 40});
      while (!g->over) {
        frame(dt);
        if (g->over) break;
        for (size_t i = 0; i < g->targets.size(); ++i) {
          const ST::Target& t = g->targets[i];
          const Vec2 p = g->point_of(t);
          if ((t.kind == ST::JAR && !jars) || p.x < 0 || p.x > s.x || p.y < 0 || p.y > s.y) continue;
          bool clear_way = true;
          for (const ST::Target& j : g->targets)
            if (!jars && j.kind == ST::JAR && ST::to_segment(g->point_of(j), g->_last, p) <= g->reach_px(j) + 20)
              clear_way = false;
          if (!clear_way || g->_last.distance_to(p) < ST::MIN_SEGMENT) continue;
          g->drag(p);
          break;
        }
      }
      const int64_t most = r->most(int64_t(seed), -1);
      std::printf("one stroke at %.0f fps: %lld in %lld cuts (%d jars), bound %lld (%.2f), with its count %lld\n",
                  1 / dt, (long long)g->score, (long long)g->count, g->_broken, (long long)most,
                  double(most) / double(g->score), (long long)r->most(int64_t(seed), g->count));
      EXPECT_GT(g->count, 30);
      EXPECT_LE(g->score, r->most(int64_t(seed), g->count));
      if (dt < 0.05 && !jars) {
        EXPECT_LE(most, int64_t(1.3 * double(g->score)));
        EXPECT_LT(r->most(int64_t(seed), g->count / 2), g->score);
      }
      g->free();
    }
  }
}

}  // namespace
}  // namespace qv
