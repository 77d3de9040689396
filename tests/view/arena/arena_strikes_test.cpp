// The arena screen's hit, super and blast looks: the weight of the player's
// blows (hit-stop and kick), what a hit shows, and the looks over a real
// screen with a recording heads-up layer.
#include <gtest/gtest.h>

#include "view/arena/arena_harness.hpp"
#include "view/art/unit_view.hpp"

namespace qv {
namespace {

// Checks punch_of as a pure function: stop is the hit-stop in seconds, kick is the push, and
// uses_window tells whether the blow spends the short spell after the player's super.
TEST(ArenaStrikes, TheWeightOfABlow) {
  struct Case {
    const char* name;
    double dmg;
    bool on_me, by_me, hit_knight, by_knight, window;
    double stop;
    float kick;
    bool uses;
  };
  // Between 900 and 1800 both values rise in a straight line: 1350 is halfway, so stop is 0.04 +
  // 0.5 * 0.025 = 0.0525 and kick is 0.5. A kick of -1 means none at all, which is not the same as
  // the 0.0 expected at exactly 900.
  const Case cases[] = {
      {"900 on a knight", 900, false, true, true, true, false, 0.04, 0.0f, false},
      {"1350", 1350, false, true, true, true, false, 0.0525, 0.5f, false},
      {"1800", 1800, false, true, true, true, false, 0.065, 1.0f, false},
      {"3000 is capped", 3000, false, true, true, true, false, 0.065, 1.0f, false},
      {"899 is light", 899, false, true, true, true, false, 0.0, -1.0f, false},
      {"300 just after the super", 300, false, true, true, true, true, 0.06, 0.6f, true},
      {"1800 in the window", 1800, false, true, true, true, true, 0.08, 1.0f, true},
      {"a guard or crate never", 2000, false, true, false, true, true, 0.0, -1.0f, false},
      {"others' blows", 2000, false, false, true, true, true, 0.0, -1.0f, false},
      {"heavy on me by a knight", 1000, true, false, true, true, false, 0.045, -1.0f, false},
      {"heavy on me by a guard", 1000, true, false, true, false, false, 0.0, -1.0f, false},
      {"light on me", 899, true, false, true, true, false, 0.0, -1.0f, false},
  };
  for (const Case& c : cases) {
    const auto p = ArenaView::punch_of(c.dmg, c.on_me, c.by_me, c.hit_knight, c.by_knight, c.window);
    EXPECT_NEAR(p.stop, c.stop, 1e-9) << c.name;
    EXPECT_NEAR(p.kick, c.kick, 1e-6) << c.name;
    EXPECT_EQ(p.uses_window, c.uses) << c.name;
  }
}

TEST(ArenaStrikes, WhatAHitShows) {
  struct Case {
    double dmg;
    int row;
    bool mine;
    bool flinch, flash;
    int sparks;
  };
  // The rows sit on both sides of each threshold, so 700 and 500 are themselves included. The row
  // value is the full spark count: 6 halves to 3, while 3 halves to 1 and is raised to 2.
  const Case cases[] = {
      {700, 6, false, true, true, 3},   // 700 flinches
      {699, 6, false, false, true, 3},  // 699 only punches the scale
      {500, 6, false, false, true, 3},  // between two others: still flashes
      {499, 6, false, false, false, 3}, // only sparks, at half count
      {499, 3, false, false, false, 2}, // half, but at least two
      {10, 6, true, false, true, 6},    // the player's own: full count and a flash
  };
  for (const Case& c : cases) {
    const auto l = ArenaView::hit_look(c.dmg, c.row, c.mine);
    EXPECT_EQ(l.flinch, c.flinch) << c.dmg;
    EXPECT_EQ(l.flash, c.flash) << c.dmg;
    EXPECT_EQ(l.sparks, c.sparks) << c.dmg << " " << c.row;
  }
}

struct Screen {
  ArenaHarness h;
  explicit Screen(const char* mode) {
    h.av->mode = mode;
    h.av->hero_id = "rami";
    h.start();
  }
  // Picks the first hero who is neither the player nor an npc, without looking at sides. The
  // fallback needs a list that is not empty, and the reference stays owned by the battle.
  Brawl::Hero& other() {
    for (const auto& x : h.av->brawl->heroes)
      if (x->idx != h.av->player && x->npc.empty()) return *x;
    return *h.av->brawl->heroes.back();
  }
  // Only builds the event; nobody loses health, because the tests hand it straight to _hit. The
  // position is the unit's at the moment of the call, and src stays "rami" whoever strikes.
  Brawl::Event hit(const Brawl::Hero& on, int by, double dmg, double plate = 0.0) {
    Brawl::Event e("hit");
    e.set("id", on.unit->id).set("hero", on.idx).set("by", by).set("dmg", dmg).set("plate", plate);
    e.set("src", "rami").set("pos", on.unit->pos);
    return e;
  }
};

TEST(ArenaStrikes, TheHitLookOverTheScreen) {
  Screen s("gems");
  ASSERT_TRUE(s.h.run_to_phase("play"));
  ArenaView& av = *s.h.av;
  Brawl::Hero& o = s.other();
  auto& view = av._units.at(o.unit->id);
  // Set by hand, since a hidden figure would swallow the hit and the counts below would stay at
  // zero.
  view->visible = true;
  // The player's plated and plain hits give numbers of two colours.
  av._hit(s.hit(o, av.player, 400, 120));
  // No plate this time, so two numbers are told but the plate sound plays just once.
  av._hit(s.hit(o, av.player, 400));
  EXPECT_EQ(s.h.hud->count("blow:"), 2);
  EXPECT_EQ(s.h.fb->count("arena_plate"), 1);
  // A hidden figure shows nothing at all.
  view->visible = false;
  s.h.fb->clear();
  s.h.hud->told.clear();
  // This tally keeps running and is not cleared with the recorders, so its value is kept for
  // comparison.
  const int sparks = av.made["hit_sparks"];
  // 2000 is well past every threshold, so silence here can come only from the hidden figure.
  av._hit(s.hit(o, av.player, 2000));
  EXPECT_TRUE(s.h.hud->told.empty());
  EXPECT_EQ(s.h.fb->sounds.size(), 0u);
  EXPECT_EQ(av.made["hit_sparks"], sparks);
  // On the player: the edge flash, the mark and a buzz.
  Brawl::Hero& me = *av.my_hero();
  av._units.at(me.unit->id)->visible = true;
  av._hit(s.hit(me, o.idx, 300));
  EXPECT_EQ(s.h.hud->count("hurt"), 1);
  EXPECT_EQ(s.h.hud->count("hit_from"), 1);
  EXPECT_EQ(s.h.fb->buzzes.back(), 25);
}

TEST(ArenaStrikes, TheSuperOpensItsWindowOnce) {
  Screen s("gems");
  ASSERT_TRUE(s.h.run_to_phase("play"));
  ArenaView& av = *s.h.av;
  Brawl::Hero& me = *av.my_hero();
  Brawl::Event p("power");
  p.set("id", me.unit->id).set("hero", me.idx).set("kind", "rally").set("radius", 4.0);
  av._great(p);
  // Exact equality holds because no frame runs between the super and this check.
  EXPECT_EQ(av._super_at, av._clock);
  EXPECT_EQ(s.h.hud->count("great:"), 1);
  EXPECT_TRUE(s.h.fb->said("power_" + me.def_id));
  Brawl::Hero& o = s.other();
  av._units.at(o.unit->id)->visible = true;
  // 300 is too light to stop the screen by itself; it counts only inside the window, and so spends
  // it.
  av._hit(s.hit(o, av.player, 300));
  EXPECT_EQ(av._super_at, -99.0) << "the first hit on a knight used the window";
  // Another's super, its figure gone: rings and the mark still come.
  av._units.erase(o.unit->id);
  Brawl::Event q("power");
  q.set("id", o.unit->id).set("hero", o.idx).set("kind", "guard").set("radius", 3.0);
  av._great(q);
  EXPECT_EQ(s.h.hud->count("great:"), 2);
  // Still spent: a super by another hero must not open the player's window.
  EXPECT_EQ(av._super_at, -99.0);
}

TEST(ArenaStrikes, BlastsSoundAndShakeByKindAndDistance) {
  Screen s("gems");
  ASSERT_TRUE(s.h.run_to_phase("play"));
  ArenaView& av = *s.h.av;
  // Distances are measured from the point the camera looks at, with its x and z as the ground
  // plane.
  const Vec2 here{av.cam_target.x, av.cam_target.z};
  struct Case {
    const char* fx;
    Vec2 off;
    bool flask_sound;
    float shake;
  };
  const Case cases[] = {{"flask", {5, 0}, true, 0.3f},
                        {"flask", {20, 0}, true, 0.0f},
                        {"flask", {30, 0}, false, 0.0f},
                        {"pot", {2, 0}, false, 0.12f},
                        {"rock", {2, 0}, false, 0.3f}};
  for (const Case& c : cases) {
    s.h.fb->clear();
    // One screen serves all cases, so the 0.3 left by the first flask would otherwise spoil the
    // expected 0.0 of the next.
    av._shake = 0.0f;
    Brawl::Event e("blast");
    e.set("pos", here + c.off).set("radius", 2.0).set("fx", c.fx);
    av._blast(e);
    // The flask is heard farther than it is felt: at 20 it sounds without shaking, at 30 it does
    // neither. Pots and rocks shake but never play this sound.
    EXPECT_EQ(s.h.fb->count("arena_flask"), c.flask_sound ? 1 : 0) << c.fx << " " << c.off.x;
    EXPECT_FLOAT_EQ(av._shake, c.shake) << c.fx << " " << c.off.x;
  }
}

}  // namespace
}  // namespace qv
