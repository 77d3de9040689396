// The arena's tools and blows in the world, over a real last-knight screen
// with recording fakes: who sees a snare, the war horn's banner heard from
// out of sight, smoke built however far, flames that never flatten, a
// monster's white swing, the thrust's streak, and shield and guard bubbles
// with a crate's breaking seal.
#include <gtest/gtest.h>

#include <cmath>

#include "text/text.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/art/art.hpp"
#include "view/art/sparks.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

struct Field {
  ArenaHarness h;
  // Brings the battle to a player standing on open ground, where every test here begins.
  // land_ready cuts the landing short, up to 900 frames let the dive end, and ten more let things
  // settle. The loop has a cap so that a knight who never lands cannot hang the test.
  explicit Field(const char* ground = "arena_caravan") {
    h.av->mode = "last";
    h.av->hero_id = "rami";
    h.av->arena = ground;
    h.av->twist_ask = "none";
    h.start();
    if (h.run_to_phase("land")) h.av->land_ready();
    // EXPECT and not ASSERT, because gtest's fatal macros return from the function and a
    // constructor cannot hold them.
    EXPECT_TRUE(h.run_to_phase("play", 20000));
    for (int i = 0; i < 900 && h.av->diving(); ++i) h.run(1);
    h.run(10);
  }
  ArenaView& av() { return *h.av; }
  Brawl::Hero& me() { return *h.av->my_hero(); }
  Vec2 my_pos() { return me().unit->pos; }
  // Another living knight, not the player's.
  Brawl::Hero& foe() {
    // The unit and the view must both be there, since the callers read the foe's position and look
    // its index up in _views. The search runs afresh on each call, so a test that changes a
    // knight's state should keep the index or reference it first got.
    for (const auto& x : av().brawl->heroes)
      if (x->idx != av().player && x->npc.empty() && x->alive && x->unit && x->falling <= 0.0 &&
          x->flying <= 0.0 && x->under <= 0.0 && av()._views.count(x->idx))
        return *x;
    return *av().brawl->heroes.back();
  }
  // Moves only the camera's target. Tests use it to put an event near the view or far from it
  // while the knights stay where they are.
  void look_at(Vec2 p) { av().cam_target = MapView::v3(p, 0.6f); }
  // Advances the tools' drawing by one frame without going through h.run, so the battle itself
  // takes no step between two checks.
  void frame() {
    av()._tool_look(ArenaHarness::DT);
  }
};

// Holds the fields that the tool events here share. The caller adds those of its own tool: radius
// and heard for the horn, radius and time for smoke.
Brawl::Event tool(const char* what, int hero, Vec2 pos) {
  Brawl::Event e("tool");
  e.set("what", std::string(what)).set("hero", int64_t(hero)).set("id", int64_t(-1)).set("pos", pos);
  return e;
}

TEST(ArenaTools, AnEnemySnareShowsOnlyToTheLivingPlayerCloseBy) {
  Field f;
  const Vec2 me = f.my_pos();
  struct Case {
    const char* name;
    bool mine;
    float dist;
    bool alive;
    bool shown;
  };
  // The first two rows sit on either side of the sight limit, 2.9 m shown and 3.1 m hidden. The
  // third is well inside it, so only the knock-out can hide the snare, and the fourth is far
  // outside, so only ownership can show it.
  const Case cases[] = {
      {"an enemy's at 2.9 m", false, 2.9f, true, true},
      {"an enemy's at 3.1 m", false, 3.1f, true, false},
      {"an enemy's under a knocked-out player", false, 1.0f, false, false},
      {"the player's own far off", true, 25.0f, true, true},
  };
  int64_t id = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.me().alive = c.alive;
    const int by = c.mine ? f.av().player : f.foe().idx;
    f.av()._snare_node(++id, me + Vec2(c.dist, 0.0f), by);
    // A reference into the map's entry: _drop_snare erases that entry, so s must not be read after
    // it.
    auto& s = f.av()._snare_nodes.at(id);
    EXPECT_EQ(s.node->visible, c.mine) << "set: seen by its setter only";
    f.frame();
    EXPECT_EQ(s.node->visible, c.shown);
    EXPECT_EQ(s.node->find("mark", true) != nullptr, c.mine) << "the blue ring marks the player's own";
    f.av()._drop_snare(id);
    EXPECT_EQ(f.av()._snare_nodes.count(id), 0u);
    f.me().alive = true;
  }
  f.av()._drop_snare(424242);  // an id it never held
}

TEST(ArenaTools, ASprungSnareGoesAndTellsWhoWasCaught) {
  Field f;
  T::set_lang("en");
  const int foe = f.foe().idx, me = f.av().player;
  struct Case {
    const char* name;
    int caught, by;
    const char* banner;  // "" for none
    int numbers;
    int buzz;
  };
  const Case cases[] = {
      {"the player caught", me, foe, "You stepped in a snare!", 0, 60},
      {"the player's snare caught a foe", foe, me, "", 1, 0},
  };
  int64_t id = 7000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One field serves both cases, so the recorders are emptied first; otherwise the second case
    // would count the first one's banner, sound and buzz.
    f.h.hud->told.clear();
    f.h.hud->banners.clear();
    f.h.fb->clear();
    f.av()._snare_node(++id, f.my_pos(), c.by);
    Brawl::Event e("snare");
    e.set("id", id).set("hero", int64_t(c.caught)).set("by", int64_t(c.by)).set("pos", f.my_pos());
    f.av()._snare_fx(e);
    EXPECT_EQ(f.av()._snare_nodes.count(id), 0u);
    EXPECT_EQ(f.h.fb->count("arena_snare"), 1);
    if (*c.banner) {
      ASSERT_EQ(f.h.hud->banners.size(), 1u);
      EXPECT_EQ(f.h.hud->banners[0], c.banner);
    } else {
      EXPECT_TRUE(f.h.hud->banners.empty());
    }
    EXPECT_EQ(f.h.hud->count("number:Snared!"), c.numbers);
    EXPECT_EQ(f.h.fb->buzzes.size(), c.buzz ? 1u : 0u);
    auto v = f.av()._views.at(c.caught);
    EXPECT_NEAR(v->_dazed, 2.0 * Brawl::SNARE_HOLD, 1e-5) << "daze for twice the battle's hold";
  }
}

TEST(ArenaTools, AWarHornHeardFromOutOfSightStillWarnsInBothLanguages) {
  Field f;
  const int foe = f.foe().idx;
  struct Case {
    const char* lang;
    float from;  // metres from the player's knight
    const char* banner;
  };
  // 18 m and 30 m from the knight fall on either side of the warning's reach. The Arabic row
  // repeats the 18 m case to check that the banner is in the language set at that moment.
  const Case cases[] = {
      {"en", 18.0f, "A war horn! You can't hide now"},
      {"ar", 18.0f, "بوق حرب! لا مخبأ لك الآن"},
      {"en", 30.0f, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.from));
    T::set_lang(c.lang);
    f.h.hud->banners.clear();
    f.h.fb->clear();
    const Vec2 at = f.my_pos() + Vec2(c.from, 0.0f);
    // The camera looks far away: the horn itself is out of sight and hearing.
    f.look_at(f.my_pos() + Vec2(-200.0f, 0.0f));
    Brawl::Event e = tool("horn", foe, at);
    e.set("radius", Brawl::HORN_R).set("heard", int64_t(1));
    f.av()._tool_fx(e);
    if (*c.banner) {
      ASSERT_EQ(f.h.hud->banners.size(), 1u);
      EXPECT_EQ(f.h.hud->banners[0], c.banner);
    } else {
      EXPECT_TRUE(f.h.hud->banners.empty());
    }
    EXPECT_EQ(f.h.fb->count("arena_warhorn"), 0) << "an unseen horn far off is not heard";
  }
  // The player's own horn: the rings, the sound and the count revealed.
  T::set_lang("en");
  f.look_at(f.my_pos());
  f.h.hud->told.clear();
  // Rings are counted as a difference, since the foe's horns above may already have added to the
  // tally.
  const int rings = f.av().made["ring"];
  Brawl::Event own = tool("horn", f.av().player, f.my_pos());
  own.set("radius", Brawl::HORN_R).set("heard", int64_t(3));
  f.av()._tool_fx(own);
  EXPECT_EQ(f.av().made["ring"], rings + 2);
  EXPECT_EQ(f.h.hud->count("number:3 revealed"), 1);
  EXPECT_EQ(f.h.hud->count("used_tool:horn"), 1);
  ASSERT_NE(f.h.fb->last("arena_warhorn"), nullptr);
  EXPECT_FLOAT_EQ(f.h.fb->last("arena_warhorn")->db, -1.0f);
}

TEST(ArenaTools, SmokeIsBuiltHoweverFarAndFadesByItself) {
  Field f;
  struct Case {
    const char* name;
    bool own;
    float far;
    bool heard;
  };
  // The camera stays on the player, so 80 m is out of earshot and 10 m within it. The last row
  // shows that the player's own smoke is heard at a distance where a foe's is not.
  const Case cases[] = {{"a foe's at 80 m", false, 80.0f, false},
                        {"a foe's at 10 m", false, 10.0f, true},
                        {"the player's own at 80 m", true, 80.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.h.fb->clear();
    f.look_at(f.my_pos());
    // No frame runs inside this loop, so the clouds of earlier cases are still shown and each case
    // must add exactly one more.
    const size_t before = f.av()._clouds_shown.size();
    Brawl::Event e = tool("smoke", c.own ? f.av().player : f.foe().idx, f.my_pos() + Vec2(c.far, 0.0f));
    e.set("radius", Brawl::SMOKE_R).set("time", 4.0);
    f.av()._tool_fx(e);
    ASSERT_EQ(f.av()._clouds_shown.size(), before + 1);
    EXPECT_EQ(f.h.fb->count("arena_smoke"), c.heard ? 1 : 0);
    auto& cloud = f.av()._clouds_shown.back();
    EXPECT_EQ(cloud.mats.size(), 11u);
    for (size_t i = 1; i < cloud.mats.size(); ++i) EXPECT_NE(cloud.mats[i], cloud.mats[0]) << "one material a ball";
  }
  // A radius from the wire beyond the map is held to the map's span.
  {
    Brawl::Event e = tool("smoke", f.foe().idx, f.my_pos());
    e.set("radius", 1e9).set("time", 4.0);
    f.av()._tool_fx(e);
    // The farthest a ball may lie from the cloud's centre is 1.44 times the map's half span, plus
    // a little for rounding. With a half of 30 that is 43.2 m, however large the radius sent.
    const double most = 0.72 * 2.0 * f.av().brawl->map.half + 1e-3;
    for (MeshInstance* m : Art::meshes(*f.av()._clouds_shown.back().node)) {
      EXPECT_LE(std::hypot(m->position.x, m->position.z), most);
      EXPECT_LE(m->scale.x, 2.1f * 1.25f + 1e-4f) << "the balls keep their own size";
    }
  }
  // A second in, every ball is at 0.78; at the end they go.
  double t = 0.0;
  while (t < 1.0) {
    f.frame();
    t += ArenaHarness::DT;
  }
  for (auto& c : f.av()._clouds_shown) EXPECT_NEAR(c.mats[3]->albedo.a, 0.78, 1e-3);
  // Every cloud was given 4.0 s and none had aged before the first of these frames, so they all
  // end together. The extra 0.05 s covers the step of a frame and the rounding of the sum.
  while (t < 4.05) {
    f.frame();
    t += ArenaHarness::DT;
  }
  EXPECT_TRUE(f.av()._clouds_shown.empty());
}

TEST(ArenaTools, FlamesShrinkAtTheEndButNeverFlatten) {
  Field f;
  f.av()._fire_ground(f.my_pos(), 2.0, Brawl::FLAME_TIME);
  ASSERT_EQ(f.av()._fires_shown.size(), 1u);
  // A fixed seed gives the same uneven frames, from 5 to 35 ms, on every run, so a failure can be
  // repeated.
  Rng rng(11);
  // Frames of uneven length, as a real device gives them.
  double t = 0.0;
  while (!f.av()._fires_shown.empty()) {
    const double dt = 0.005 + 0.03 * rng.randf();
    // The clock is moved by hand because this loop calls _tool_look directly and not through
    // h.run.
    f.av()._clock += dt;
    f.av()._tool_look(dt);
    t += dt;
    // The fire may have ended in this very frame, and index 0 below would then reach into an empty
    // list.
    if (f.av()._fires_shown.empty()) break;
    for (auto& fl : f.av()._fires_shown[0].flames) {
      EXPECT_GT(fl->scale.y, 0.0f) << "at " << t;
    }
    // The fire's t is the time it has left. In its last 0.05 s the flames must be lower than 0.1
    // yet still above zero, as the check before asks.
    if (f.av()._fires_shown[0].t < 0.05) {
      for (auto& fl : f.av()._fires_shown[0].flames) EXPECT_LT(fl->scale.y, 0.1f);
    }
  }
  // The loop stops on the first frame at or past the end, so t can overshoot by one frame, at most
  // 0.035 s, which the 0.04 allows for.
  EXPECT_NEAR(t, Brawl::FLAME_TIME, 0.04);
  // Bad input from the wire makes nothing.
  f.av()._fire_ground(Vec2(NAN, 1.0f), 2.0, 3.0);
  EXPECT_TRUE(f.av()._fires_shown.empty());
}

TEST(ArenaTools, TheSwingFanTakesTheFightersColourAndAMonsterFlashesWhite) {
  Field f;
  f.look_at(f.my_pos());
  struct Case {
    const char* def;
    std::optional<Color> want;
  };
  const Case cases[] = {{"sayyaf", MatchView::SWING("sayyaf")}, {"no_such_monster", Color::white()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.def);
    ASSERT_TRUE(c.want.has_value());
    Brawl::Hero& foe = f.foe();
    // The fan's colour is looked up by the fighter's def_id, so renaming a living foe is enough to
    // try both cases. An id with no swing colour of its own falls back to white.
    foe.def_id = c.def;
    Brawl::Event e("swing");
    e.set("hero", int64_t(foe.idx)).set("pos", f.my_pos()).set("dir", Vec2(1.0f, 0.0f)).set("range", 2.0).set("arc", 120.0);
    const size_t before = f.av()._effects.size();
    f.av()._arc_flash(e);
    ASSERT_EQ(f.av()._effects.size(), before + 1);
    auto& fx = f.av()._effects.back();
    EXPECT_EQ(fx.kind, "swing_fan");
    EXPECT_NEAR(fx.mat->albedo.r, c.want->r, 1e-5);
    EXPECT_NEAR(fx.mat->albedo.g, c.want->g, 1e-5);
    EXPECT_NEAR(fx.mat->albedo.a, 0.55f, 1e-5);
    // A turn about one axis has w = cos(angle / 2). The direction (1, 0) gives atan2(1, 0), a
    // quarter turn, so w is cos(45°), about 0.707.
    EXPECT_NEAR(fx.node->rotation.w, std::cos(std::atan2(1.0, 0.0) / 2.0), 1e-5) << "turned to its direction";
  }
  // Beyond 20 m nothing.
  Brawl::Event far("swing");
  far.set("hero", int64_t(f.foe().idx)).set("pos", f.my_pos() + Vec2(25.0f, 0.0f)).set("dir", Vec2(1.0f, 0.0f));
  const size_t before = f.av()._effects.size();
  f.av()._arc_flash(far);
  EXPECT_EQ(f.av()._effects.size(), before);
}

TEST(ArenaTools, TheThrustStreakRunsFromAQuarterToTheMiddleAndGoes) {
  Field f;
  const glm::vec3 a{0, 1, 0}, b{0, 1, 8};
  f.av()._lance(a, b, Color::rgb(0xF4F8FF));
  auto& fx = f.av()._effects.back();
  ASSERT_EQ(fx.kind, "lance_streak");
  // fx refers into _effects, whose entry goes when the streak ends, so the node's handle is copied
  // out for the checks that follow.
  auto node = fx.node;
  // The streak runs 8 m along z. It starts with its centre at 2, a quarter of the way, and at 0.6
  // of its full width, 0.33.
  EXPECT_NEAR(node->position.z, 2.0f, 1e-4);
  EXPECT_NEAR(node->scale.x, 0.55f * 0.6f, 1e-4);
  for (int i = 0; i < 6; ++i) f.av()._advance_fx(1.0 / 60.0);  // 0.1 s: grown, narrowing
  EXPECT_NEAR(node->position.z, 4.0f, 1e-4);
  EXPECT_LT(node->scale.x, 0.55f);
  EXPECT_NEAR(node->scale.z, 8.0f, 1e-4);
  // Twelve more frames make 18 in all, 0.3 s, which is past the streak's life of 0.23 s.
  for (int i = 0; i < 12; ++i) f.av()._advance_fx(1.0 / 60.0);
  EXPECT_EQ(node->parent(), nullptr) << "freed after 0.23 s";
  // A streak of no length makes nothing.
  const size_t n = f.av()._effects.size();
  f.av()._lance(a, a, Color::white());
  EXPECT_EQ(f.av()._effects.size(), n);
}

TEST(ArenaTools, BubblesFollowTheirKnightAndACratesSealBreaksWithSparks) {
  Field f;
  Brawl::Hero& k = f.foe();
  k.shield = 1.0;
  f.look_at(f.my_pos());
  f.h.run(2);
  ASSERT_EQ(f.av()._shields.count(k.idx), 1u);
  auto b = f.av()._shields.at(k.idx);
  // Asks by hand for a second bubble on the same knight; the handle in the map must still be the
  // first one.
  f.av()._bubble(f.av()._shields, k.idx, Color::white(), 2.0f);
  EXPECT_EQ(f.av()._shields.at(k.idx), b) << "a live bubble is never doubled";
  k.shield = 0.0;
  f.h.run(1);
  EXPECT_EQ(f.av()._shields.count(k.idx), 0u);
  EXPECT_EQ(b->parent(), nullptr);
  // A guard dome lives while the guard does and goes with a knock-out.
  k.guard = 2.0;
  f.av()._bubble(f.av()._domes, k.idx, Color(0.92f, 0.95f, 1.0f, 0.26f), 1.5f);
  f.h.run(1);
  ASSERT_EQ(f.av()._domes.count(k.idx), 1u);
  f.av()._drop_bubbles(k.idx);
  EXPECT_EQ(f.av()._domes.count(k.idx), 0u);

  // A sealed crate: sparks when its seal breaks in sight and near, none far off.
  Brawl::Hero* crate = nullptr;
  for (const auto& x : f.av().brawl->heroes)
    if (x->npc == "crate" && x->alive && x->unit && f.av()._views.count(x->idx)) crate = x.get();
  // A skip returns from the test at this point, so the shield and guard checks above have already
  // run on any ground.
  if (!crate) GTEST_SKIP() << "no crate on this ground";
  for (float far : {0.0f, 45.0f}) {
    SCOPED_TRACE(far);
    crate->shield = 5.0;
    f.look_at(crate->unit->pos + Vec2(far, 0.0f));
    // _sync_heroes is called directly, so no battle step comes between the two spark counts. The
    // first call builds the seal's bubble at shield 5, and the second finds the shield at 0 and
    // breaks it.
    f.av()._sync_heroes(ArenaHarness::DT);
    ASSERT_EQ(f.av()._shields.count(crate->idx), 1u);
    crate->shield = 0.0;
    // Counts the live sparks of the seal's colour, matching red and blue to within 1e-4, because
    // other effects share the same pool.
    auto seal_sparks = [&] {
      const Sparks& sp = *f.av().sparks;
      int n = 0;
      for (int i = 0; i < sp.n; ++i) n += std::abs(sp.col[size_t(i)].b - Color::rgb(0xCFEAFF).b) < 1e-4f &&
                                            std::abs(sp.col[size_t(i)].r - Color::rgb(0xCFEAFF).r) < 1e-4f;
      return n;
    };
    for (auto& x : f.av().brawl->heroes) x->haste = 0.0;  // haste motes share the colour
    const int sparks = seal_sparks();
    f.av()._sync_heroes(ArenaHarness::DT);
    EXPECT_EQ(f.av()._shields.count(crate->idx), 0u);
    // Near the camera the 16 sparks also need the crate to be seen by the watching team. When it
    // is near but unseen, the count is left unchecked.
    if (far == 0.0f && f.av().brawl->sees(f.av().eye_team(), crate->idx)) {
      EXPECT_EQ(seal_sparks(), sparks + 16);
    } else if (far > 0.0f) {
      EXPECT_EQ(seal_sparks(), sparks);
    }
  }
}

TEST(ArenaTools, TheToolActionOutsidePlayDoesNothing) {
  Field f;
  // The knight does hold a tool, so the phase alone is what stops its use. The tool must stay in
  // hand, with no sound and no refusal shown.
  f.me().tool = "smoke";
  f.av().phase = "land";
  f.h.fb->clear();
  f.h.hud->told.clear();
  f.av().use_tool();
  EXPECT_EQ(f.me().tool, "smoke");
  EXPECT_TRUE(f.h.fb->sounds.empty());
  EXPECT_EQ(f.h.hud->count("refused"), 0);
}

}  // namespace
}  // namespace qv
