// The arena's hazards and sky as the world shows them, run headless: where
// lightning falls and how loud, springs by water and flood, the wind tip
// across battles, the sand wall's sweeps both ways, tunnel mouths and their
// lids, the flood's winch rings and alarm, soaked and wading knights, the
// sky's dusk steps, the veil's strength and reach, falling stars, wire input
// that names what the battle lacks, and builders that never double.
#include "core/qmath.hpp"
#include "view/arena/arena_harness.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/rng.hpp"
#include "game/profile.hpp"
#include "sim/brawl_bot.hpp"
#include "text/text.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

// Loops that run 60 * n steps below count on this being a sixtieth of a second, so that 60 * 3
// steps make three seconds.
constexpr double DT = ArenaHarness::DT;

// A screen brought to the "play" phase and then quieted. Gems goes straight there, while the other
// modes stop at "land" until land_ready() is called. The checks are EXPECT_ because a failed
// ASSERT_ returns, which a constructor does not allow, so after a failed phase construction still
// goes on.
struct InPlay {
  ArenaHarness h;
  explicit InPlay(const char* mode, const char* ground = "", const char* twist = "none") {
    h.av->mode = mode;
    h.av->hero_id = "rami";
    h.av->arena = ground;
    h.av->twist_ask = twist;
    h.start();
    // Wrapped in a string because != between two char pointers would compare their addresses, not
    // the words.
    if (std::string(mode) != "gems") {
      EXPECT_TRUE(h.run_to_phase("land"));
      h.av->land_ready();
    }
    EXPECT_TRUE(h.run_to_phase("play"));
    // The bots go first and the recorders are emptied last, so what a test counts comes from its
    // own calls and not from the way into play.
    h.av->_abots.reset();
    h.fb->sounds.clear();
    h.fb->buzzes.clear();
    h.hud->told.clear();
    h.hud->banners.clear();
  }
  ArenaView& av() { return *h.av; }
  Brawl& b() { return *h.av->brawl; }
  Brawl::Hero& me() { return *h.av->my_hero(); }
  UnitView& my_view() { return *h.av->_views.at(h.av->player); }
  // The camera over a plane point.
  void eye_on(Vec2 p) { av().cam_target = MapView::v3(p, 0.6f); }
  // The first living knight with a unit who is not the player, or -1 when there is none. Callers
  // that look the hero up check for -1 first.
  int other_knight() const {
    for (const auto& hp : h.av->brawl->heroes)
      if (hp->is_knight() && hp->idx != h.av->player && hp->alive && hp->unit) return hp->idx;
    return -1;
  }
};

int sounds(const RecordingFeedback& fb, std::string_view name) { return fb.count(name); }

// ---- lightning -------------------------------------------------------------------------

TEST(ArenaHazards, LightningFallsOnTheNearestCandidateWithin44m) {
  struct Case {
    const char* name;
    std::array<Vec2, 6> at;
    int want;
  };
  // Stands exactly on the limit. It fills the unused places in the rows, so it must never be
  // picked itself.
  const Vec2 far{44.0f, 0.0f};
  // Index into the six candidates, or -1. The first row has four points at exactly 44 m and still
  // gives -1, so the limit is exclusive. In the third row places 1, 2 and 3 are all 10 m away and
  // 1 wins, so a later candidate must be strictly nearer to take over.
  const Case cases[] = {
      {"every candidate at 44 m or more", {far, far, Vec2(0, 44), Vec2(-50, 0), Vec2(0.0f, -44.5f), far}, -1},
      {"the nearest wins", {Vec2(30, 0), Vec2(0, 12), Vec2(20, 0), far, far, far}, 1},
      {"equal distances: the earlier", {far, Vec2(0, 10), Vec2(10, 0), Vec2(0, 10), far, far}, 1},
      {"just inside 44 m", {far, far, far, far, far, Vec2(0.0f, 43.9f)}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ArenaView::bolt_pick(c.at, {0.0f, 0.0f}), c.want);
  }
}

TEST(ArenaHazards, ThunderFadesWithDistanceAndShakesOnlyClose) {
  struct Case {
    double d;
    float db;
    bool shake;
  };
  const Case cases[] = {{0.0, -2.0f, true}, {10.0, -6.5f, true}, {13.9, -8.255f, true},
                        {14.0, -8.3f, false}, {40.0, -20.0f, false}, {100.0, -22.0f, false}};
  InPlay p("last");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    EXPECT_NEAR(ArenaView::thunder_db(c.d), c.db, 1e-4);
    p.eye_on({0.0f, 0.0f});
    // Cleared for each row, or the shake of a near bolt would still be there when a far one is
    // checked.
    p.av()._shake = 0.0f;
    p.h.fb->sounds.clear();
    // The eye is at the origin, so a bolt at (d, 0) is d metres away and its recorded loudness can
    // be held against thunder_db(d).
    p.av()._storm_bolt({float(c.d), 0.0f});
    ASSERT_EQ(sounds(*p.h.fb, "arena_thunder"), 1);
    EXPECT_NEAR(p.h.fb->sounds.back().db, c.db, 1e-3);
    EXPECT_DOUBLE_EQ(p.h.fb->sounds.back().gap, 0.08);
    EXPECT_EQ(p.av()._shake >= 0.2f, c.shake);
    EXPECT_DOUBLE_EQ(p.av()._bolt_glow, 1.0);
  }
}

TEST(ArenaHazards, LightningWaitsForAStormOutsideThePick) {
  InPlay p("last");
  ArenaView& av = p.av();
  const Vec2 here = p.me().unit->pos;
  p.eye_on(here);
  struct Case {
    const char* name;
    const char* phase;
    double half;
    bool strikes;
  };
  // With the eye at the storm's centre, a half of 20 puts the square's edges 20 m away and its
  // corners about 28.3 m, within the 44 m of bolt_pick. A half of 600 puts even the nearest edge
  // far outside it.
  const Case cases[] = {{"no storm square yet", "play", 600.0, false},
                        {"the pick", "pick", 20.0, false},
                        {"a storm close by", "play", 20.0, true},
                        {"the landing too", "land", 20.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter adds up over the screen's life, so it starts again from zero in each row.
    av.made["bolt"] = 0;
    av.phase = c.phase;
    p.b().storm_half = c.half;
    p.b().storm_c = here;
    // Three seconds to the next bolt against twenty seconds of steps: where lightning is allowed
    // at all, the countdown has ample time to run out.
    av._bolt_in = 3.0;
    for (int i = 0; i < 60 * 20; ++i) av._storm_life(DT);
    EXPECT_EQ(av.made["bolt"] > 0, c.strikes);
  }
}

// ---- springs -----------------------------------------------------------------------------

TEST(ArenaHazards, SpringsShowTheirWaterAndWidenInTheFlood) {
  InPlay p("last");
  ArenaView& av = p.av();
  ASSERT_FALSE(av._springs_shown.empty());
  ASSERT_EQ(av._springs_shown.size(), p.b().springs.size());
  struct Case {
    const char* name;
    double water, flood;
    float disc;
    bool glow;
  };
  // The disc is flood * (0.3 + 0.7 * water): at water 0.3 that is 0.3 + 0.21 = 0.51, and full
  // water in a 1.6 flood gives 1.6. The glow's size follows the flood alone, and it shows only
  // above 0.3 water, so the row at exactly 0.3 has none.
  const Case cases[] = {{"full", 1.0, 1.0, 1.0f, true},
                        {"dry keeps a puddle", 0.0, 1.0, 0.3f, false},
                        {"at 0.3 no glow", 0.3, 1.0, 0.51f, false},
                        {"widened by the flood", 1.0, 1.6, 1.6f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& s : p.b().springs) s.water = c.water;
    av._flood = c.flood;
    av._springs_look(DT);
    for (const auto& sp : av._springs_shown) {
      EXPECT_NEAR(sp.water->scale.x, c.disc, 1e-4);
      // The rim stays outside the water however wide it grows.
      const glm::vec3 st = sp.stones[0]->position;
      // The stone's place is relative to its spring, so its distance in x and z is the rim's
      // radius, held against the water's own radius from the same formula as the disc.
      EXPECT_GT(std::hypot(st.x, st.z), Brawl::SPRING_R * c.flood * (0.3 + 0.7 * c.water));
      EXPECT_NEAR(sp.glow->scale.x, c.flood, 1e-4);
      EXPECT_EQ(sp.glow->visible, c.glow);
    }
  }
}

// A quarter second lifts the width from 1.0 to 1.3, a rate of 1.2 per second. Another full second
// would reach 2.5, so the second step shows the cap at FLOOD_R. Once the mood is off, half a
// second is enough to come back to 1.0 without falling below it.
TEST(ArenaHazards, TheFloodMoodWidensSpringsAtItsRate) {
  InPlay p("last");
  ArenaView& av = p.av();
  p.b().mood = "flood";
  p.b().mood_on = true;
  av._flood = 1.0;
  av._sync_sky(0.25);
  EXPECT_NEAR(av._flood, 1.3, 1e-9);
  av._sync_sky(1.0);
  EXPECT_NEAR(av._flood, Brawl::FLOOD_R, 1e-9);
  p.b().mood_on = false;
  av._sync_sky(0.5);
  EXPECT_NEAR(av._flood, 1.0, 1e-9);
}

TEST(ArenaHazards, HealingNumbersOnlyForTheOwnKnightEverySixTenths) {
  InPlay p("last");
  ArenaView& av = p.av();
  Brawl::Hero& me = p.me();
  me.springing = true;
  // One number stands for the healing of 0.6 s, rounded down, so the text must be built with the
  // same floor to match.
  const int want = int(std::floor(me.unit->max_hp * Brawl::SPRING_HEAL * 0.6));
  // Counted from the first step, the numbers come at 0, 0.6, 1.2, 1.8 and 2.4 s. The one due at
  // 3.0 s lies just past these 180 steps, which makes five.
  for (int i = 0; i < 60 * 3; ++i) av._spring_show(me, p.my_view(), DT);
  // At once, then every 0.6 s over three seconds.
  EXPECT_EQ(p.h.hud->count("number:+" + std::to_string(want)), 5);
  const int other = p.other_knight();
  ASSERT_GE(other, 0);
  Brawl::Hero& o = *p.b().hero(other);
  o.springing = true;
  // The eye goes to the other knight so that distance cannot be the reason why no number appears.
  p.eye_on(o.unit->pos);
  p.h.hud->told.clear();
  if (auto it = av._views.find(other); it != av._views.end())
    for (int i = 0; i < 60 * 3; ++i) av._spring_show(o, *it->second, DT);
  EXPECT_EQ(p.h.hud->count("number:"), 0);
}

// ---- whirlwinds ------------------------------------------------------------------------------

TEST(ArenaHazards, TheWindTipShowsOnTheFirstTwoOwnThrowsAcrossBattles) {
  const std::string tip(T::t("ar_wind_tip"));
  int shown = 0;
  int64_t kept = 0;  // the save record's count, carried from one screen to the next
  // Each battle has one throw of another knight and two of the player's. The first battle uses up
  // both showings; the second starts with a saved count of 2 and adds none, so four own throws
  // give two tips.
  for (int battle = 0; battle < 2; ++battle) {
    InPlay p("last");
    // Written after the new screen has started and read back after its throws. This is what
    // carries the count across battles, since the screen itself is built anew.
    Profile::data["arena_winds_seen"] = kept;
    const Vec2 at = p.me().unit->pos;
    auto throw_of = [&](int hero, int64_t id) {
      return Brawl::Event("wind").set("hero", hero).set("id", id).set("from", at).set("to", at + Vec2(4, 0)).set(
          "time", 0.8);
    };
    const int other = p.other_knight();
    p.av()._wind_fx(throw_of(other, 987654));  // an unknown unit skips its part only
    p.av()._wind_fx(throw_of(p.av().player, p.me().unit->id));
    p.av()._wind_fx(throw_of(p.av().player, p.me().unit->id));
    for (const auto& b : p.h.hud->banners) shown += b == tip;
    // Three throws, three sounds: the throw with the unknown unit id is still heard.
    EXPECT_EQ(p.h.fb->count("arena_wind"), 3);
    kept = json_int(Profile::data, "arena_winds_seen", 0);
  }
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(kept, 2);
}

// Ring k of every whirlwind must point at the same _funnel_mats[k], not at an equal copy. The dusk
// is written to that shared material once, and a ring with its own material would miss it.
TEST(ArenaHazards, WhirlwindsShareTwoFunnelMaterialsAndHideFar) {
  InPlay p("last", "arena_town", "winds");
  ArenaView& av = p.av();
  ASSERT_EQ(av._winds_shown.size(), p.b().winds.size());
  ASSERT_GE(av._winds_shown.size(), 14u);
  for (const auto& w : av._winds_shown)
    for (int k = 0; k < 2; ++k) {
      auto* mi = dynamic_cast<MeshInstance*>(w.rings[size_t(k)].get());
      ASSERT_NE(mi, nullptr);
      EXPECT_EQ(mi->material_override, av._funnel_mats[size_t(k)]);
    }
  const Vec2 c = av._winds_shown[0].c;
  // Shown at 39 m and hidden at 40 m, so the limit is somewhere above 39 and no further than 40.
  p.eye_on(c + Vec2(39.0f, 0.0f));
  av._winds_look(DT);
  EXPECT_TRUE(av._winds_shown[0].node->visible);
  p.eye_on(c + Vec2(40.0f, 0.0f));
  av._winds_look(DT);
  EXPECT_FALSE(av._winds_shown[0].node->visible);
  // Dimmed with a new dusk only.
  av._dusk = 0.0;
  // The shown dusk was just put to 0, so 0.5 is a change large enough to count as a new dusk and
  // be passed on to the materials.
  p.b().dark = 0.5;
  av._sync_sky(DT);
  EXPECT_FLOAT_EQ(std::get<float>(av._funnel_mats[0]->params.at("dim")), 0.75f);
}

// ---- the sand wall ----------------------------------------------------------------------------

TEST(ArenaHazards, TheSandWallSlidesInSweepsBothWaysAndFadesOut) {
  InPlay p("gems", "arena_dunes");
  ArenaView& av = p.av();
  Brawl& b = p.b();
  ASSERT_TRUE(b.sand);
  ASSERT_TRUE(av._sand_node);
  // The way of one sweep: from SAND_HALF beyond one edge of the yard to SAND_HALF beyond the
  // other, so the wall's centre is at 0 halfway through. Dividing by the speed gives the sweep's
  // time.
  const double span = (double(b.map.yard.y) + Brawl::SAND_HALF) * 2.0;
  const double sweep = span / Brawl::SAND_SPEED;
  struct Case {
    const char* name;
    double t;
    bool shown;
    double z;  // the wall's place when shown
  };
  // The first two sweeps are enough to see both directions, as they run opposite ways.
  const double t0 = Brawl::SAND_FIRST, t1 = t0 + Brawl::SAND_EVERY;
  // The plane's y is z in the world. Going +y the wall is at -span / 2 + SAND_SPEED * (t - t0), so
  // 4 s early it is still 4 * SAND_SPEED short of its start. The second sweep mirrors this, and 3
  // s early it waits beyond the positive side.
  const Case cases[] = {
      {"more than 5 s to the first sweep", t0 - 6.0, false, 0.0},
      {"5 s before: beyond the yard's near edge", t0 - 4.0, true, -(span / 2 + 4.0 * Brawl::SAND_SPEED)},
      {"mid-sweep, going +y", t0 + sweep / 2, true, 0.0},
      {"the second sweep comes from the far side", t1 - 3.0, true, span / 2 + 3.0 * Brawl::SAND_SPEED},
      {"mid-sweep, going -y", t1 + sweep / 2, true, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b.time = c.t;
    // Put halfway before each row so the fade left by one row does not decide the next. At 6 s
    // before the sweep the wall must be hidden in spite of it.
    av._sand_k = 0.5;
    av._sand_look(DT);
    EXPECT_EQ(av._sand_node->visible, c.shown);
    if (c.shown) {
      EXPECT_NEAR(av._sand_node->position.z, c.z, 1e-3);
    }
  }
  // Leaving: the target falls toward two thirds in the wall's last metre.
  b.time = t0 + (span - 0.5) / Brawl::SAND_SPEED;
  // The battle's time stands still half a metre before the sweep's end, so the fade's target is
  // fixed and the 1 ms steps only ease toward it from full.
  av._sand_k = 1.0;
  for (int i = 0; i < 60; ++i) av._sand_look(1e-3);
  EXPECT_LT(av._sand_k, 1.0);
  EXPECT_FLOAT_EQ(std::get<float>(av._sand_mats[0]->params.at("travel")), 1.0f);
}

// ---- tunnel mouths --------------------------------------------------------------------------

TEST(ArenaHazards, MouthsShowTheirLidWhileShutAndIgnoreStrangePairs) {
  InPlay p("last", "arena_town");
  ArenaView& av = p.av();
  Brawl& b = p.b();
  ASSERT_TRUE(b.aflaj);
  ASSERT_EQ(av._mouths_shown.size(), 2 * b.map.aflaj.size());
  // Shuts pair 0 and opens the others, so one pass over the mouths sees both looks. Two mouths
  // share each pair, and so share its state.
  for (size_t i = 0; i < b.channels.size(); ++i) b.channels[i] = i != 0;
  for (const auto& m : av._mouths_shown) {
    p.eye_on(m.at);
    av._mouths_look(DT);
    const bool open = m.pair != 0;
    EXPECT_EQ(m.lid->visible, !open);
    for (const auto& lit : m.lit) EXPECT_EQ(lit->visible, open);
  }
  // Arrows stop at the first blocked point; the pole stands where it is free.
  MapData& map = *av.map_view->map;
  for (const auto& m : av._mouths_shown) {
    int arrows = 0;
    // The lit parts hold more than arrows, so these are told apart by name.
    for (const auto& lit : m.lit) arrows += lit->name == "arrow";
    EXPECT_LE(arrows, 3);
    const Node* pole_node = m.node->find("pole", false);
    ASSERT_NE(pole_node, nullptr);
    const auto* pole = dynamic_cast<const Node3D*>(pole_node);
    // The pole's position is relative to its mouth, with x and z standing for the plane's x and y.
    const Vec2 at = m.at + Vec2(pole->position.x, pole->position.z);
    EXPECT_NEAR(double((at - m.at).length()), 1.95, 1e-4);
    bool any_free = false;
    for (int k = 0; k < 8; ++k) {
      // Eight places 45 degrees apart on a circle of 1.95 m. A name before :: is looked up among
      // namespaces and types only, so m::TAU is found although the loop's mouth is also called m.
      const double a = k * m::TAU / 8.0;
      any_free |= !map.blocked(m.at + Vec2(float(std::cos(a)), float(std::sin(a))) * 1.95f, 0.35);
    }
    // With all eight places blocked there is no free spot to ask for, so the pole's place is
    // checked only when at least one is free.
    if (any_free) {
      EXPECT_FALSE(map.blocked(at, 0.35)) << m.at.x << "," << m.at.y;
    }
    if (arrows < 3) {
      // The way to the partner: the mouth's own arrow row is cut at a blocked point.
      Vec2 way{};
      // The partner is the mouth of the same pair that stands elsewhere; the 0.01 keeps a mouth
      // from finding itself and dividing by zero.
      for (const auto& o : av._mouths_shown)
        if (o.pair == m.pair && (o.at - m.at).length() > 0.01f) way = (o.at - m.at) / (o.at - m.at).length();
      // Looks half an arrow's step past the place where the next arrow would be: with one arrow
      // drawn, 2.55 + 0.62 + 0.31 = 3.48 m out. A row shorter than three is right only if the
      // ground there is blocked.
      EXPECT_TRUE(map.blocked(m.at + way * float(2.55 + 0.62 * arrows + 0.31), 0.3));
    }
  }
  const std::string shut(T::t("ar_town_shut"));
  struct Case {
    const char* name;
    int64_t pair;
    const char* phase;
    bool demo;
    bool banner;
  };
  // The first pair past the list equals its size, and a negative one must not turn into a huge
  // index. The last two rows name a real pair, so there it is the phase or the demo alone that
  // holds the banner back.
  const Case cases[] = {{"a real pair in play", 0, "play", false, true},
                        {"a pair past the list", int64_t(b.map.aflaj.size()), "play", false, false},
                        {"a negative pair", -3, "play", false, false},
                        {"not in play", 0, "over", false, false},
                        {"a demo", 0, "play", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p.h.hud->banners.clear();
    av.phase = c.phase;
    av.demo = c.demo;
    av._channel_fx(Brawl::Event("channel_shut").set("pair", c.pair));
    // The hero is the player but the unit id is unknown, so this event must also pass without
    // finding its figure.
    av._channel_fx(Brawl::Event("tunnel_up").set("hero", av.player).set("id", int64_t(424242)).set("pos",
                                                                                                      Vec2(1, 1)).set(
        "pair", c.pair));
    EXPECT_EQ(!p.h.hud->banners.empty() && p.h.hud->banners[0] == shut, c.banner);
  }
}

TEST(ArenaHazards, TunnelAndWindSoundsByWhoseAndHowFar) {
  InPlay p("last", "arena_town");
  ArenaView& av = p.av();
  const int me = av.player;
  const int other = p.other_knight();
  ASSERT_GE(other, 0);
  const Vec2 here = p.me().unit->pos;
  struct Case {
    const char* kind;
    bool own;
    double away;
    const char* sound;
    float db;  // 1: no sound
    int buzz;  // 0: none
  };
  // The player's own events keep one loudness and buzz even at 40 m. Another knight's are quieter,
  // never buzz, and fall silent with distance: by 27 m for a tunnel, by 25 m for the wind. As the
  // real values are all negative, 1 can stand for silence.
  const Case cases[] = {{"tunnel_down", true, 40.0, "arena_tunnel_down", -2.0f, 20},
                        {"tunnel_down", false, 10.0, "arena_tunnel_down", -12.0f, 0},
                        {"tunnel_down", false, 27.0, "arena_tunnel_down", 1.0f, 0},
                        {"tunnel_up", true, 40.0, "arena_tunnel_up", -1.0f, 25},
                        {"tunnel_up", false, 10.0, "arena_tunnel_up", -9.0f, 0},
                        {"wind", true, 40.0, "arena_wind", -1.0f, 30},
                        {"wind", false, 10.0, "arena_wind", -10.0f, 0},
                        {"wind", false, 25.0, "arena_wind", 1.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.own ? " own" : " other") + " at " + std::to_string(c.away));
    p.h.fb->sounds.clear();
    p.h.fb->buzzes.clear();
    p.eye_on(here);
    const Vec2 at = here + Vec2(float(c.away), 0.0f);
    Brawl::Event e(c.kind);
    // One event carries the fields of both kinds, the place and pair for tunnels and both ends of
    // the throw for the wind, so the rows need no separate builders.
    e.set("hero", c.own ? me : other).set("id", int64_t(-5)).set("pos", at).set("from", at).set("to", at).set("pair",
                                                                                                              0);
    if (std::string_view(c.kind) == "wind")
      av._wind_fx(e);
    else
      av._channel_fx(e);
    ASSERT_EQ(p.h.fb->count(c.sound), c.db < 0.0f ? 1 : 0);
    if (c.db < 0.0f) {
      EXPECT_FLOAT_EQ(p.h.fb->sounds.back().db, c.db);
    }
    EXPECT_EQ(p.h.fb->buzzes.empty() ? 0 : p.h.fb->buzzes.back(), c.buzz);
  }
}

// ---- flood, soaking, wading -----------------------------------------------------------------

TEST(ArenaHazards, WinchRingsPulseUntilTurnedAndTheBedWarnsBeforeARelease) {
  InPlay p("last", "wadi");
  ArenaView& av = p.av();
  Brawl& b = p.b();
  ASSERT_TRUE(b.flood);
  av._flood_look(DT);
  ASSERT_EQ(av._winch_rings.size(), b.sluices.size());
  ASSERT_FALSE(b.sluices.empty());
  // The rings show only while a winch can be turned.
  const double now = b.time;
  // One second short of full: the dam is not ready and the rings must be hidden.
  b.time = b._dam_full_at() - 1.0;
  av._flood_look(DT);
  EXPECT_FALSE(b.dam_ready());
  EXPECT_FALSE(av._winch_rings[0]->visible);
  // The later of the two times, so the battle's clock is not set back behind where it stood.
  b.time = std::max(now, b._dam_full_at());
  ASSERT_TRUE(b.dam_ready());
  {
    b.sluices[0].progress = 1.0;
    av._flood_look(DT);
    // A winch turned all the way has a still ring at its full size.
    EXPECT_NEAR(av._winch_rings[0]->scale.x, 1.0f, 1e-5);
    b.sluices[0].progress = 0.0;
    av._clock = 0.5;
    av._flood_look(DT);
    // 0.75 + 0.25 * sin(1.5) is about 0.9994, close to the still ring's 1.0. The tolerance of 1e-5
    // is what tells them apart, so it must not be loosened.
    EXPECT_NEAR(av._winch_rings[0]->scale.x, 0.75 + 0.25 * std::sin(1.5), 1e-5);
  }
  // The bed's alarm: only in the horn's window before a release.
  auto alarm = [&] { return std::get<float>(av.map_view->bed_mat->params.at("alarm")); };
  ASSERT_TRUE(av.map_view->bed_mat);
  {
    struct Case {
      double in;
      bool on;
    };
    // The alarm starts a little before the horn, on at 0.04 s beyond FLOOD_HORN and off at 0.06 s.
    // It stays on to the release and is off once the time is past.
    for (const Case& c : {Case{Brawl::FLOOD_HORN + 0.04, true}, Case{Brawl::FLOOD_HORN + 0.06, false},
                          Case{0.5, true}, Case{-1.0, false}}) {
      SCOPED_TRACE(c.in);
      b.map.flood_at = b.time + c.in;
      av._flood_look(DT);
      ASSERT_NEAR(b.flood_in(), c.in, 1e-6);
      EXPECT_EQ(alarm() > 0.0f, c.on);
    }
  }
  // The view's flood clock follows the battle, then runs on alone.
  EXPECT_DOUBLE_EQ(av._flood_t, b.time);
  b.over = true;
  const double was = av._flood_t;
  av._flood_look(0.5);
  EXPECT_NEAR(av._flood_t, was + 0.5, 1e-9);
  // The view's map has its own release time, which must match the battle's for both to see the
  // same water.
  EXPECT_DOUBLE_EQ(av.map_view->map->flood_at, b.map.flood_at);
}

TEST(ArenaHazards, SoakedKnightsSinkAndRiseOnceTheWaterHasGone) {
  InPlay p("last");
  ArenaView& av = p.av();
  Brawl::Hero& me = p.me();
  UnitView& v = p.my_view();
  me.soaked = true;
  for (int i = 0; i < 60; ++i) av._soak(me, v, true, DT);
  EXPECT_NEAR(av._sunk[me.idx], 0.3, 1e-9);
  // _sunk counts downward, so a positive value lowers the figure by that much.
  EXPECT_NEAR(v.position.y, -0.3f, 1e-6);
  // After the end the flag alone is not enough: no water here at the view's clock.
  p.b().over = true;
  for (int i = 0; i < 60; ++i) av._soak(me, v, true, DT);
  EXPECT_NEAR(av._sunk[me.idx], 0.0, 1e-9);
}

TEST(ArenaHazards, FordKnightsWadeLowerAndStandHigherOnBridges) {
  InPlay p("gems", "arena_ford");
  ArenaView& av = p.av();
  Brawl::Hero& me = p.me();
  UnitView& v = p.my_view();
  struct Case {
    const char* name;
    Vec2 at;
    bool wading;
    double depth;
  };
  // Depth is measured down from the ground, so -0.14 on a bridge lifts the figure by 0.14. Whether
  // a place is a bridge comes from the point alone, while wading comes from the knight's flag.
  const Case cases[] = {{"wading", {0.0f, 10.0f}, true, ArenaView::WADE_SINK},
                        {"on the island bridge", {7.0f, 0.5f}, false, -0.14},
                        {"on a span", {3.0f, 18.5f}, false, -0.14},
                        {"on dry ground", {20.0f, 5.0f}, false, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    me.unit->pos = c.at;
    me.wading = c.wading;
    EXPECT_EQ(ArenaView::on_bridge(c.at), c.depth < 0.0);
    for (int i = 0; i < 60; ++i) av._wade(me, v, true, DT);
    EXPECT_NEAR(av._sunk[me.idx], c.depth, 1e-9);
    if (c.depth != 0.0) {
      EXPECT_NEAR(v.position.y, float(-c.depth), 1e-6);
    }
  }
  // Eased at 2.5 m/s.
  me.unit->pos = {20.0f, 5.0f};
  // The last row left the knight on dry ground with a depth of 0, and this step starts from there:
  // 2.5 * 0.1 = 0.25. A row added after it with another depth would change this result.
  me.wading = true;
  av._wade(me, v, true, 0.1);
  EXPECT_NEAR(av._sunk[me.idx], 0.25, 1e-9);
}

// ---- the sky -------------------------------------------------------------------------------

TEST(ArenaSky, DuskCreepsInVisibleStepsOfJustOver0004) {
  InPlay p("last");
  ArenaView& av = p.av();
  p.b().dark = 0.0;
  av._sync_sky(DT);
  EXPECT_DOUBLE_EQ(av._dusk, 0.0);
  double last = av._dusk;
  int steps = 0;
  // The battle darkens by 0.001 a frame, but the shown dusk moves only when it is more than 0.004
  // behind. From 0 it stays put up to 0.004 and jumps to 0.005 on the fifth frame, so at the end
  // it may still lag by up to 0.004.
  for (int i = 1; i <= 300; ++i) {
    p.b().dark = 0.001 * i;
    av._sync_sky(DT);
    if (av._dusk != last) {
      EXPECT_GT(av._dusk - last, 0.004);
      EXPECT_LT(av._dusk - last, 0.0051);
      last = av._dusk;
      ++steps;
    }
  }
  EXPECT_GT(steps, 0);
  EXPECT_LE(0.3 - av._dusk, 0.004 + 1e-9);
}

TEST(ArenaSky, TheVeilRampsInAHaboobAndOnlyInPlay) {
  struct Case {
    const char* name;
    const char* phase;
    double mood_t;  // seconds of haboob left (-1: none)
    double dark;
    bool win;
    double target;
  };
  const double H = Brawl::HABOOB_TIME;
  // The haboob takes two seconds to rise and two to fall: one second in, or one second before its
  // end, gives 0.5. It still shows once the phase is "over". The night's 0.8 belongs to play alone
  // and is gone in the landing and in the winner's show.
  const Case cases[] = {{"haboob's first second", "play", H - 1.0, 0.0, false, 0.5},
                        {"haboob in full", "play", H / 2, 0.0, false, 1.0},
                        {"haboob's last second", "over", 1.0, 0.0, false, 0.5},
                        {"night", "play", -1.0, 1.0, false, 0.8},
                        {"night in the landing", "land", -1.0, 1.0, false, 0.0},
                        {"the winner's show", "over", -1.0, 1.0, true, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InPlay p("last");
    ArenaView& av = p.av();
    av.phase = c.phase;
    p.b().mood = c.mood_t >= 0.0 ? "haboob" : "";
    p.b().mood_on = c.mood_t >= 0.0;
    p.b().mood_t = c.mood_t;
    p.b().dark = c.dark;
    if (c.win) av._win = av.player;
    // The battle itself does not advance here, so mood_t stays fixed and the veil has time to
    // settle on its target.
    for (int i = 0; i < 120; ++i) av._sync_sky(DT);
    EXPECT_NEAR(av._veil_k, c.target, 1e-6);
    EXPECT_EQ(av._veil_layer->visible, c.target > 0.01);
    if (c.target > 0.01) {
      const double hab = c.mood_t >= 0.0 ? c.target : 0.0;
      EXPECT_NEAR(av._veil_look.dust, hab, 1e-6);
      // Dust thickens the veil: a full haboob gives 0.72 + 0.21 = 0.93, half of one 0.5 * 0.825 =
      // 0.4125, and a clear night 0.8 * 0.72 = 0.576.
      EXPECT_NEAR(av._veil_look.strength, c.target * (0.72 + 0.21 * hab), 1e-5);
    }
  }
}

TEST(ArenaSky, FalconWidensTheClearCircleAndTheWatchedKnightHoldsIt) {
  InPlay p("last");
  ArenaView& av = p.av();
  p.b().dark = 1.0;
  p.b().sight = Brawl::NIGHT_SIGHT;
  // Lets the sky settle for 90 steps before reading, so a radius still easing from the last oath
  // is not measured.
  auto radius = [&] {
    for (int i = 0; i < 90; ++i) av._sync_sky(DT);
    return av._veil_look.radius;
  };
  p.me().oath = "stand";
  const float plain = radius();
  ASSERT_GT(plain, 0.0f);
  p.me().oath = "falcon";
  const float wide = radius();
  // Compared as a ratio, so the camera's own scale drops out and the oath's factor is left.
  EXPECT_NEAR(wide / plain, Brawl::OATH_FALCON_SIGHT, 0.02) << plain << " " << wide;
  // Out: the veil and torch follow the watched knight.
  const int other = p.other_knight();
  ASSERT_GE(other, 0);
  p.me().alive = false;
  av._watch = other;
  av._sync_sky(DT);
  const Vec2 at = p.b().hero(other)->unit->pos;
  // The veil's centre is a fraction of the viewport, taken from a point 0.8 above the knight's
  // ground. A single step came before this, so veil and torch must move to the watched knight at
  // once.
  const Vec2 s = av.cam->project(MapView::v3(at, 0.8f));
  EXPECT_NEAR(av._veil_look.centre.x, s.x / av.cam->viewport_size.x, 1e-5);
  EXPECT_NEAR(av._veil_look.centre.y, s.y / av.cam->viewport_size.y, 1e-5);
  ASSERT_TRUE(av._torch_node);
  EXPECT_NEAR(av._torch_node->position.x, at.x, 1e-5);
  EXPECT_NEAR(av._torch_node->position.z, at.y, 1e-5);
  EXPECT_NEAR(av._torch_node->position.y, 3.2f, 1e-5);
  p.me().alive = true;
}

TEST(ArenaSky, TheWinnersShowDarkensTheSkyAndBurnsTheTorchBrighter) {
  InPlay p("last");
  ArenaView& av = p.av();
  p.b().dark = 0.0;
  av._win = av.player;
  for (int i = 0; i < 60 * 3; ++i) av._sync_sky(DT);
  // The battle's own dark is 0, so the whole 0.72 comes from the show. The dusk beside it has a
  // wider tolerance because it moves in steps.
  EXPECT_NEAR(av._feast_dark, 0.72, 1e-9);
  EXPECT_NEAR(av._dusk, 0.72, 0.005);
  auto* torch = dynamic_cast<PointLight*>(av._torch_node.get());
  ASSERT_NE(torch, nullptr);
  EXPECT_TRUE(torch->visible);
  // 8.5 * 0.72 is 6.12, and the torch may stray from it by 11 percent, about 0.67.
  EXPECT_NEAR(torch->energy, 8.5 * 0.72, 8.5 * 0.72 * 0.11);
}

TEST(ArenaSky, AStarLandsExactlyWhenItsWarningEndsAtAnyFrameTimes) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    InPlay p("last");
    ArenaView& av = p.av();
    const Vec2 at = p.me().unit->pos;
    p.eye_on(at);
    av._stars_shown.clear();
    av._star_fx(Brawl::Event("star_warn").set("pos", at).set("radius", 2.5).set("time", 2.0));
    ASSERT_EQ(av._stars_shown.size(), 1u);
    EXPECT_EQ(p.h.fb->count("arena_star_fall"), 1);
    // Copied out, since the star's entry leaves the list on landing while the path is still
    // needed.
    const glm::vec3 from = av._stars_shown[0].from, to = av._stars_shown[0].to;
    EXPECT_EQ(ArenaView::star_fall(from, to, 2.0, 2.0), to);
    Rng rng(seed);
    double t = 0.0;
    while (!av._stars_shown.empty()) {
      // Uneven frames from a fixed seed, so a failing run can be repeated. The time is added
      // before the sky's step, which makes t the time the star has reached after that step: below
      // 2.0 it must be on its path, and on the first frame at or past 2.0 it must already be gone.
      const double dt = 0.005 + 0.06 * rng.randf();
      t += dt;
      av._sync_sky(dt);
      if (t < 2.0) {
        ASSERT_EQ(av._stars_shown.size(), 1u) << t;
        const glm::vec3 q = av._stars_shown[0].ball->position;
        const glm::vec3 want = ArenaView::star_fall(from, to, t, 2.0);
        EXPECT_NEAR(q.y, want.y, 1e-3);
      } else {
        EXPECT_TRUE(av._stars_shown.empty()) << t;
      }
    }
    EXPECT_GE(t, 2.0 - 1e-9);
  }
}

TEST(ArenaSky, StarWarningsFromTheWireAreCheckedAndClamped) {
  InPlay p("last");
  ArenaView& av = p.av();
  const Vec2 at = p.me().unit->pos;
  struct Case {
    const char* name;
    double time, radius;
    bool shown;
  };
  // A time of zero or less drops the warning. A radius that is too large does not: the star still
  // shows, with its disc cut down.
  const Case cases[] = {{"no time", 0.0, 2.0, false},
                        {"negative time", -1.0, 2.0, false},
                        {"a radius past the map", 2.0, 1e7, true},
                        {"a plain one", 2.0, 2.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    av._stars_shown.clear();
    av._star_fx(Brawl::Event("star_warn").set("pos", at).set("radius", c.radius).set("time", c.time));
    ASSERT_EQ(av._stars_shown.size(), c.shown ? 1u : 0u);
    if (c.shown) {
      auto* disc = dynamic_cast<MeshInstance*>(av._stars_shown[0].disc.get());
      ASSERT_NE(disc, nullptr);
      // The disc's width is at most twice the map's half, or 2 where that half is below 1.
      EXPECT_LE((disc->mesh->bounds().max.x - disc->mesh->bounds().min.x), 2.0 * std::max(1.0, p.b().map.half) + 1e-3);
    }
  }
}

// ---- builders ------------------------------------------------------------------------------

// One screen, three battles: the rings stand at this battle's winches, a map
// without a flood keeps none of the last one's, and none are left in the tree.
TEST(ArenaHazards, WinchRingsBelongToTheirBattle) {
  InPlay p("last", "wadi");
  ArenaView& av = p.av();
  // Counts the screen's children that are rings in the current list; if the count equals the
  // list's size, each ring hangs in the tree once.
  const auto rings_in_tree = [&] {
    size_t n = 0;
    for (size_t i = 0; i < av.child_count(); ++i)
      for (const auto& r : av._winch_rings) n += av.child(i) == r.get();
    return n;
  };
  ASSERT_EQ(av._winch_rings.size(), p.b().sluices.size());
  p.b().time = std::max(p.b().time, p.b()._dam_full_at());
  ASSERT_TRUE(p.b().dam_ready());
  av._flood_look(DT);
  ASSERT_TRUE(av._winch_rings[0]->visible);
  // Kept as plain addresses to compare with later and never read through, as the rings themselves
  // go with their battle. There are two, so first[i] below needs a ground with no more than two
  // winches.
  const std::vector<MeshInstance*> first = {av._winch_rings[0].get(), av._winch_rings[1].get()};

  struct Case {
    const char* ground;
    bool flood;
  };
  // The order matters: the ground without a flood shows that old rings are taken away, and the
  // return to the wadi that new ones are built at the new winches.
  for (const Case& c : {Case{"arena_town", false}, Case{"wadi", true}}) {
    SCOPED_TRACE(c.ground);
    av.arena = c.ground;
    // Starts another battle on the same screen. p.b() looks the battle up anew on each call, so
    // the checks below read this one; a reference kept from before would not.
    av.begin("rami");
    ASSERT_EQ(p.b().flood, c.flood);
    EXPECT_EQ(av._winch_rings.size(), c.flood ? p.b().sluices.size() : 0u);
    EXPECT_EQ(rings_in_tree(), av._winch_rings.size());
    for (size_t i = 0; i < av._winch_rings.size(); ++i) {
      const auto& r = *av._winch_rings[i];
      EXPECT_FALSE(r.visible);  // a new dam is not full yet
      EXPECT_NE(&r, first[i]);
      EXPECT_NEAR(r.position.x, p.b().sluices[i].pos.x, 1e-5);
      EXPECT_NEAR(r.position.z, p.b().sluices[i].pos.y, 1e-5);
    }
    for (MeshInstance* old : first)
      for (size_t i = 0; i < av.child_count(); ++i) EXPECT_NE(av.child(i), old);
  }
}

TEST(ArenaHazards, BuildersCalledTwiceBuildOnce) {
  struct Case {
    const char* mode;
    const char* ground;
    const char* twist;
  };
  // Between them the grounds give the builders something to build: winds and mouths in the town,
  // the wall in the dunes, winch rings in the wadi. Where a ground lacks a hazard, its builder
  // must add nothing.
  const Case cases[] = {{"last", "arena_town", "winds"}, {"gems", "arena_dunes", "none"}, {"last", "wadi", "none"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ground);
    InPlay p(c.mode, c.ground, c.twist);
    ArenaView& av = p.av();
    // The count of children also covers the winch rings, which have no count of their own here.
    const size_t children = av.child_count();
    const size_t springs = av._springs_shown.size(), winds = av._winds_shown.size(), mouths = av._mouths_shown.size();
    const bool sand = bool(av._sand_node);
    av._build_springs();
    av._build_winds();
    av._build_sand();
    av._build_mouths();
    av._build_winches();
    EXPECT_EQ(av.child_count(), children);
    EXPECT_EQ(av._springs_shown.size(), springs);
    EXPECT_EQ(av._winds_shown.size(), winds);
    EXPECT_EQ(av._mouths_shown.size(), mouths);
    EXPECT_EQ(bool(av._sand_node), sand);
  }
}

}  // namespace
}  // namespace qv
