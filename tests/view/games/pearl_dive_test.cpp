// Pearl dive: hauls counted at the surface with their bonus, lost bags,
// stings that never faint, oysters that must grow and a bag that fills, the
// draws of oysters and jellyfish and the jellyfish cap off the clock, the aim
// and the float, the sea scene, and an autoplayed round.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "core/format.hpp"
#include "core/qmath.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "tests/view/games/minigame_fixture.hpp"
#include "view/games/pearl_dive.hpp"

namespace qv {
namespace {

using K = PearlDive::Kind;

class Dive : public mini_test::Stage {
 protected:
  std::shared_ptr<PearlDive> game() {
    auto g = std::make_shared<PearlDive>();
    g->id = "bahhar";
    return open(g);
  }
  void to_play(PearlDive& g) {
    while (g.ready_t > 0) frame();
  }
  static void clear_sea(PearlDive& g) {
    for (auto& o : g.oysters) o.node->free();
    for (auto& j : g.jellies) j.node->free();
    g.oysters.clear();
    g.jellies.clear();
    for (auto& s : g.spots) s.taken = false;
  }
  // A grown oyster of the kind on spot i.
  static void oyster(PearlDive& g, int spot, K kind, double age = 1.0) {
    PearlDive::Oyster o;
    o.kind = kind;
    o.spot = spot;
    o.t = age;
    o.node = std::make_shared<Node3D>("oyster");
    g.add_child(o.node);
    g.spots[size_t(spot)].taken = true;
    g.oysters.push_back(o);
  }
  static void jelly(PearlDive& g, Vec2 at) {
    PearlDive::Jelly j;
    j.pos = at;
    j.base_y = at.y;
    j.node = std::make_shared<Node3D>("jelly");
    g.add_child(j.node);
    g.jellies.push_back(j);
  }
  int pops(const MiniGame& g, std::string_view text) const {
    int n = 0;
    for (const auto& p : g.hud->_pops) n += p.text == text;
    return n;
  }
};

TEST_F(Dive, ABagCountsAtTheSurfaceWithABonusThatGrowsWithItsSize) {
  struct Case {
    int n;
    int64_t bonus;
  };
  for (const Case& c : {Case{1, 0}, Case{2, 6}, Case{3, 18}, Case{4, 36}, Case{5, 60}, Case{6, 90}}) {
    SCOPED_TRACE(c.n);
    auto g = game();
    to_play(*g);
    clear_sea(*g);
    g->bag.assign(size_t(c.n), K::WHITE);
    g->pos = {0.0f, -0.3f};
    heard.clear();
    g->swim(1.0 / 60);
    EXPECT_EQ(g->score, 5 * c.n + c.bonus);
    EXPECT_EQ(g->count, c.n);
    EXPECT_TRUE(g->bag.empty());
    EXPECT_EQ(g->hud->_pops.back().big, c.n >= 4);
    EXPECT_EQ(count("play", c.n >= 4 ? "reward" : "coin"), 1);
    g->free();
  }
  // The kinds' points add up: white, pink, black, gold.
  auto g = game();
  to_play(*g);
  g->bag = {K::WHITE, K::PINK, K::BLACK, K::GOLD};
  g->pos = {0.0f, -0.3f};
  g->swim(1.0 / 60);
  EXPECT_EQ(g->score, 5 + 10 + 20 + 40 + 36);
}

TEST_F(Dive, RunningOutOfBreathLosesTheBagButAGoldPearlsSecondsStay) {
  auto g = game();
  to_play(*g);
  clear_sea(*g);
  g->pos = {0.0f, -6.0f};
  oyster(*g, 14, K::GOLD);  // on the bed at x 11.0
  g->pos = g->spots[14].at + Vec2(0.3f, 0.0f);
  const double clock = g->t_left;
  g->swim(1e-6);
  ASSERT_EQ(g->bag.size(), 1u);
  EXPECT_NEAR(g->t_left, clock + 3.0, 1e-9);
  g->bag.assign(6, K::BLACK);
  g->breath = 0.01;
  g->combo = 2;
  g->swim(1.0 / 60);
  EXPECT_TRUE(g->bag.empty());
  EXPECT_EQ(g->score, 0);
  EXPECT_GT(g->faint, 0);
  EXPECT_EQ(g->combo, 0);
  EXPECT_NEAR(g->t_left, clock + 3.0, 1e-9);
  // Fainted: pulled up, neither taking nor stung, and a second at the surface.
  oyster(*g, 13, K::BLACK);
  g->pos = g->spots[13].at;
  jelly(*g, g->pos);
  g->swim(1.0 / 60);
  EXPECT_TRUE(g->bag.empty());
  EXPECT_EQ(g->stun, 0);
  EXPECT_FLOAT_EQ(g->vel.y, 0.9f * PearlDive::SPEED);
  g->jellies.clear();
  double t = 0;
  while (g->faint > 0 && t < 5) {
    g->swim(1.0 / 60);
    t += 1.0 / 60;
  }
  EXPECT_GT(g->pos.y, -0.26f);
  EXPECT_DOUBLE_EQ(g->breath, PearlDive::BREATH);
}

TEST_F(Dive, AStingCostsBreathButNeverFaintsAndComesAfterTakingOnceAFrame) {
  struct Case {
    double breath, after;
  };
  for (const Case& c : {Case{9.0, 6.5}, Case{3.0, 0.5}, Case{2.9, 0.4}, Case{1.0, 0.4}}) {
    SCOPED_TRACE(c.breath);
    auto g = game();
    to_play(*g);
    clear_sea(*g);
    g->pos = {0.0f, -4.0f};
    g->breath = c.breath;
    jelly(*g, {0.5f, -4.0f});
    jelly(*g, {-0.5f, -4.0f});
    g->swim(1e-6);
    EXPECT_NEAR(g->breath, c.after, 1e-5);
    EXPECT_EQ(g->faint, 0);
    EXPECT_DOUBLE_EQ(g->stun, 0.45);
    EXPECT_LT(g->vel.x, -6.9f) << "thrown away from the first jellyfish";
    g->hud->step(0);
    EXPECT_EQ(pops(*g, T::t("mg_stung")), 1) << "one sting a frame";
    g->free();
  }
  // An oyster and a jellyfish on the diver: the pearl is taken first.
  auto g = game();
  to_play(*g);
  clear_sea(*g);
  oyster(*g, 3, K::PINK);
  g->pos = g->spots[3].at;
  jelly(*g, g->pos);
  g->swim(1e-6);
  EXPECT_EQ(g->bag, std::vector<int>{K::PINK});
  EXPECT_GT(g->stun, 0);
  EXPECT_FLOAT_EQ(g->vel.y, 7.0f) << "straight up when the centres meet";
}

TEST_F(Dive, OnlyGrownOystersAreTakenAndAFullBagPassesThemBy) {
  auto g = game();
  to_play(*g);
  clear_sea(*g);
  oyster(*g, 0, K::WHITE, 0.29);
  g->pos = g->spots[0].at;
  g->swim(1e-6);
  EXPECT_TRUE(g->bag.empty()) << "younger than 0.3 s";
  g->oysters[0].t = 0.31;
  g->bag.assign(5, K::PINK);
  g->swim(1e-6);
  EXPECT_EQ(g->bag.size(), 6u);
  EXPECT_FALSE(g->spots[0].taken) << "its spot is free again";
  oyster(*g, 0, K::WHITE);
  g->swim(1e-6);
  EXPECT_EQ(g->bag.size(), 6u);
  EXPECT_EQ(g->oysters.size(), 1u);
  g->hud->step(0);
  EXPECT_EQ(pops(*g, T::t("mg_bag_full")), 1);
}

TEST_F(Dive, OystersAndJellyfishTakeTheirDrawsInOrder) {
  auto g = game();
  to_play(*g);
  struct Case {
    const char* what;
    int spot;  // the only free spot
    int grown, gold_left;
    double clock_run;
    int draws;
    bool gold;
  };
  for (const Case& c : {Case{"black, seventh", 10, 6, 2, 9, 2, true}, Case{"black, sixth", 10, 5, 2, 9, 1, false},
                        Case{"no gold left", 10, 6, 0, 9, 1, false}, Case{"first 8 s", 10, 6, 2, 7.9, 1, false},
                        Case{"white", 0, 6, 2, 9, 1, false}}) {
    SCOPED_TRACE(c.what);
    clear_sea(*g);
    for (auto& s : g->spots) s.taken = true;
    g->spots[size_t(c.spot)].taken = false;
    g->grown = c.grown;
    g->gold_left = c.gold_left;
    g->t_left = g->round_time - c.clock_run;
    // A seed whose second draw is below 0.22.
    uint64_t seed = 1;
    for (;; ++seed) {
      Rng r(seed);
      r.randi();
      if (r.randf() < 0.22) break;
    }
    g->rng.seed(seed);
    Rng twin = g->rng;
    for (int i = 0; i < c.draws; ++i) twin.randi();
    g->grow();
    EXPECT_EQ(g->rng.state(), twin.state());
    ASSERT_EQ(g->oysters.size(), 1u);
    EXPECT_EQ(g->oysters[0].spot, c.spot);
    EXPECT_EQ(g->oysters[0].kind == K::GOLD, c.gold);
  }
  // No free spot: no oyster and no draw.
  const uint64_t before = g->rng.state();
  g->grow();
  EXPECT_EQ(g->rng.state(), before);
  // The spot is u32 modulo the free spots, in spot order.
  clear_sea(*g);
  g->spots[0].taken = g->spots[2].taken = true;
  g->rng.seed(5);
  Rng twin(5);
  const uint32_t pick = twin.randi() % 13;
  g->grown = 0;
  g->grow();
  EXPECT_EQ(g->oysters[0].spot, pick == 0 ? 1 : int(pick) + 2);  // free: 1, 3, 4, ..., 14
  // A jellyfish: direction, colour, height, speed and phase.
  twin = g->rng;
  g->spawn_jelly();
  const bool right = twin.randf() < 0.5;
  twin.randf();
  const double base = twin.randf_range(PearlDive::BED + 2.2, -2.2);
  const double speed = twin.randf_range(1.4, 2.8);
  const double phase = twin.randf() * 2 * m::PI;
  EXPECT_EQ(g->rng.state(), twin.state());
  const auto& j = g->jellies.back();
  EXPECT_EQ(j.dir, right ? 1.0f : -1.0f);
  EXPECT_FLOAT_EQ(j.pos.x, right ? -14.5f : 14.5f);
  EXPECT_DOUBLE_EQ(j.base_y, base);
  EXPECT_DOUBLE_EQ(j.speed, speed);
  EXPECT_NEAR(j.phase, phase, 1e-12);
}

TEST_F(Dive, TheOysterIntervalIsDrawnAtEveryExpiryAndTheJellyfishCapFollowsTheClock) {
  auto g = game();
  to_play(*g);
  clear_sea(*g);
  for (int i = 0; i < 9; ++i) oyster(*g, i, K::WHITE);
  g->spawn_t = 0;
  g->jelly_t = 10;
  Rng twin = g->rng;
  g->_play(1e-6);
  twin.randf();
  EXPECT_EQ(g->rng.state(), twin.state()) << "nine live: the interval is drawn, nothing grows";
  EXPECT_EQ(g->oysters.size(), 9u);
  struct Case {
    double run;
    int cap;
  };
  for (const Case& c : {Case{0, 2}, Case{11.9, 2}, Case{12, 3}, Case{36, 5}, Case{47.9, 5}, Case{48, 6}}) {
    g->t_left = g->round_time - c.run;
    EXPECT_EQ(g->jelly_cap(), c.cap) << c.run;
  }
  // A gold pearl's seconds lower it again.
  g->t_left = g->round_time - 13;
  EXPECT_EQ(g->jelly_cap(), 3);
  g->t_left += 3;
  EXPECT_EQ(g->jelly_cap(), 2);
  // With the cap full the timer waits below zero; room lets one in at once.
  jelly(*g, {0, -3});
  jelly(*g, {0, -5});
  g->jelly_t = 0;
  g->spawn_t = 10;
  g->_play(0.1);
  EXPECT_EQ(g->jellies.size(), 2u);
  EXPECT_LT(g->jelly_t, 0);
  g->jellies.back().node->free();
  g->jellies.pop_back();
  g->_play(1e-6);
  EXPECT_EQ(g->jellies.size(), 2u);
  EXPECT_GE(g->jelly_t, 2.0);
}

TEST_F(Dive, TheAimIsClampedTheDiverRestsOnItAndFloatsUpWhenLetGo) {
  auto g = game();
  to_play(*g);
  clear_sea(*g);
  g->press({640, 5});  // above the water
  EXPECT_FLOAT_EQ(g->aim.y, PearlDive::TOP);
  g->drag({640, 715});  // below the bed
  EXPECT_FLOAT_EQ(g->aim.y, PearlDive::BED + 0.5f);
  g->drag({1279, 400});
  EXPECT_LE(g->aim.x, PearlDive::SEA_X);
  g->aim = {2.0f, -4.0f};
  g->pos = {2.05f, -4.05f};
  g->vel = {};
  g->breath = 9;
  g->swim(1.0 / 60);
  EXPECT_EQ(std::hypot(g->vel.x, g->vel.y), 0.0f);
  g->release({});
  for (int i = 0; i < 30; ++i) g->swim(1.0 / 60);
  EXPECT_FLOAT_EQ(g->vel.y, PearlDive::FLOAT);
  EXPECT_FLOAT_EQ(g->vel.x, 0.0f);
  // At the surface the breath is full again after 0.7 s.
  g->pos = {0.0f, PearlDive::TOP};
  g->breath = 0.0001;
  for (int i = 0; i < 42; ++i) g->swim(1.0 / 60);
  EXPECT_DOUBLE_EQ(g->breath, PearlDive::BREATH);
}

// Swimming hard to either side he stays whole in the picture, on a wide
// screen and on a narrow one, whose edges cut the sea's sides.
TEST_F(Dive, TheDiverStaysWholeOnScreenAtTheSeasSides) {
  for (const Vec2 content : {Vec2{1280.0f, 720.0f}, Vec2{1280.0f, 960.0f}})
    for (const float side : {-1.0f, 1.0f}) {
      SCOPED_TRACE(qv::format("%.0fx%.0f side %.0f", double(content.x), double(content.y), double(side)));
      auto g = game();
      g->set_size(content);
      to_play(*g);
      clear_sea(*g);
      g->breath = 9;
      g->held = true;
      for (int i = 0; i < 240; ++i) {
        g->aim = {side * PearlDive::SEA_X, -4.0f};
        g->swim(1.0 / 60);
        g->pose();
      }
      const Rect body = g->diver_rect();
      // With room for the bubble round him.
      EXPECT_GE(body.x, 20.0f) << body.x;
      EXPECT_LE(body.right(), content.x - 20.0f) << body.right();
      EXPECT_GT(std::abs(g->pos.x), 6.0f) << "he went to the side";
    }
}

TEST_F(Dive, TheSeaHasNoSkyAlwaysGlowsAndTheDiverLeavesHisAxeAshore) {
  auto g = game();
  ASSERT_TRUE(g->env);
  EXPECT_FALSE(g->env->sky.on);
  EXPECT_EQ(g->env->glow, !Renderer::compatibility());
  int axes = 0;
  ASSERT_TRUE(g->fighter.node);
  for (MeshInstance* m : Art::meshes(*g->fighter.node))
    if (m->name.find("Axe") != std::string::npos) {
      ++axes;
      EXPECT_FALSE(m->visible) << m->name;
    }
  EXPECT_GT(axes, 0);
  EXPECT_EQ(g->oysters.size(), 6u);
  for (const auto& o : g->oysters) EXPECT_NE(o.kind, K::GOLD) << "the first six are never gold";
}

TEST_F(Dive, AnAutoplayedRoundScoresAndTheBagLeftAtTheEndIsLost) {
  auto g = game();
  to_play(*g);
  while (!g->over) {
    const uint64_t before = g->rng.state();
    g->autoplay(1.0 / 60);
    ASSERT_EQ(g->rng.state(), before);
    frame();
  }
  EXPECT_GT(g->score, 0);
  EXPECT_GT(g->count, 0);
  EXPECT_LE(g->gold_left, 2);
  std::printf("pearl dive autoplay: score %lld, pearls %lld\n", (long long)g->score, (long long)g->count);
  // A bag still held when the clock ran out is never counted.
  g->bag.assign(3, K::PINK);
  const int64_t score = g->score;
  run(3.0);
  EXPECT_EQ(g->score, score);
  EXPECT_FLOAT_EQ(g->pos.y, PearlDive::TOP);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

bool meet(const Rect& a, const Rect& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// Every pop the game makes, over its whole rise, keeps off the diver's body
// (the core a metre and a bit across about his middle) and off his air ring
// with the bag's pearls under it: taking an oyster (a gold one too), a full
// bag, a haul at the surface, a sting and running out of breath, in both
// languages on both screens.
TEST_F(Dive, ThePopsAndTheLootLineKeepOffTheDiverAndHisAirRing) {
  struct Moment {
    const char* name;
    std::function<void(PearlDive&)> make;
  };
  const Moment moments[] = {
      {"an oyster taken",
       [](PearlDive& g) {
         g.pos = g.spots[10].at + Vec2(0.3f, 0.4f);
         oyster(g, 10, K::BLACK);
         g.swim(1.0 / 60);
       }},
      {"a gold pearl taken",
       [](PearlDive& g) {
         g.pos = g.spots[3].at + Vec2(-0.2f, 0.3f);
         oyster(g, 3, K::GOLD);
         g.swim(1.0 / 60);
       }},
      {"the bag filled",
       [](PearlDive& g) {
         g.bag.assign(5, K::PINK);
         g.pos = g.spots[12].at + Vec2(0.0f, 0.5f);
         oyster(g, 12, K::BLACK);
         g.swim(1.0 / 60);
       }},
      {"a haul at the surface",
       [](PearlDive& g) {
         g.bag = {K::BLACK, K::BLACK, K::PINK, K::WHITE};
         g.combo = 3;
         g.combo_t = 5;
         g.pos = {-2.0f, -0.3f};
         g.swim(1.0 / 60);
       }},
      {"a sting",
       [](PearlDive& g) {
         g.pos = {4.0f, -5.0f};
         jelly(g, g.pos + Vec2(0.5f, 0.0f));
         g.swim(1.0 / 60);
       }},
      {"out of breath",
       [](PearlDive& g) {
         g.bag = {K::PINK, K::WHITE};
         g.pos = {-6.0f, -7.0f};
         g.breath = 0.001;
         g.swim(1.0 / 60);
       }},
  };
  for (const char* lang : {"ar", "en"})
    for (Vec2 size : {Vec2{1280, 720}, Vec2{1600, 720}})
      for (const Moment& m : moments) {
        SCOPED_TRACE(std::string(lang) + " " + std::to_string(int(size.x)) + " " + m.name);
        T::set_lang(lang);
        auto g = std::make_shared<PearlDive>();
        g->id = "bahhar";
        open(g, size);
        to_play(*g);
        clear_sea(*g);
        g->hud->_pops.clear();
        m.make(*g);
        ASSERT_FALSE(g->hud->_pops.empty());
        // The test's own measure of him, as he stands when the pop comes, and
        // of his ring as the game draws it (the aim's circle left out).
        const Vec2 mid = g->to_screen({g->pos.x, g->pos.y, 0});
        const Vec2 core = g->to_screen({g->pos.x + 0.6f, g->pos.y - 0.6f, 0}) - mid;
        const Rect body{mid.x - core.x, mid.y - core.y, 2 * core.x, 2 * core.y};
        g->held = false;
        ci.clear();
        ci.set_size(size);
        ci.reset_state();
        g->draw_play(ci);
        ASSERT_FALSE(ci.items().empty());
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const DrawItem& it : ci.items()) {
          x0 = std::min(x0, it.bounds.x), y0 = std::min(y0, it.bounds.y);
          x1 = std::max(x1, it.bounds.right()), y1 = std::max(y1, it.bounds.bottom());
        }
        const Rect ring{x0, y0, x1 - x0, y1 - y0};
        EXPECT_FALSE(meet(ring, body)) << "the air ring on the diver";
        for (MiniGame::MiniHud::Pop p : g->hud->_pops)
          for (float age = 0.02f; age < MiniGame::MiniHud::POP_LIFE; age += 0.04f) {
            p.age = age;
            const Rect box = g->hud->pop_box(p);
            EXPECT_FALSE(meet(box, body)) << p.text << " on the diver at age " << age;
            EXPECT_FALSE(meet(box, ring)) << p.text << " on the air ring at age " << age;
            EXPECT_TRUE(box.x >= 0 && box.right() <= size.x && box.y >= 0 && box.bottom() <= size.y)
                << p.text << " off the screen";
          }
        g->free();
        frame();
      }
}

}  // namespace
}  // namespace qv
