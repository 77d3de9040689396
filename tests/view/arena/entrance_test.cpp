// The drop-in shows stepped at a fixed frame: each show's timed events in the
// fall, its hardness and when its after-show ends; a late drop, an early
// landing, the anvil's shake, the sound rule and an actor freed mid-show.
#include <gtest/gtest.h>

#include <cmath>

#include "view/arena/arena_harness.hpp"
#include "view/arena/entrance.hpp"
#include "view/art/unit_view.hpp"

namespace qv {
namespace {

// Drives the drop-in shows by hand against a started arena, one sixtieth of a second at a time. A
// fall lasts 2.2 s, so progress is seconds / 2.2, and each step also gets the height for that
// progress. The calls follow a show's life: step() during the fall, land() once for the hardness,
// then after() until done. The last test instead lets the arena create, step and land its own
// shows.
constexpr double DT = 1.0 / 60.0;

// Each case builds its own Stage, so a changed fighter kind, camera target or shake value can't
// reach the next case.
struct Stage {
  ArenaHarness h;
  Stage() {
    h.av->mode = "last";
    h.av->hero_id = "rami";
    h.start();
    EXPECT_TRUE(h.run_to_phase("play", 4000));
  }
  ArenaView& av() { return *h.av; }
  // A show for hero `idx` as fighter `kind`, the camera on it unless told.
  Entrance make(int idx, const char* kind, bool look = true) {
    // The kind is overwritten before Entrance::make() receives the hero, so one started arena can
    // stage the show of any fighter, even of an id with no show.
    Brawl::Hero& k = *av().brawl->hero(idx);
    k.def_id = kind;
    if (look) av().cam_target = glm::vec3(k.unit->pos.x, 0.6f, k.unit->pos.y);
    return Entrance::make(av(), k, av()._views.at(idx));
  }
  // Full height at progress 0 and zero from 1 on. A late drop starts higher: at -0.2 the factor is
  // 1.2^1.35, about 1.28. The lower clamp also keeps pow() from a negative base, which would give
  // NaN.
  static double height(double k) { return ArenaView::FALL_FROM * std::pow(std::clamp(1.0 - k, 0.0, 1.5), 1.35); }
};

TEST(Entrance, EachShowsTimedEventsHardnessAndEnd) {
  struct Case {
    const char* kind;
    double event_from, event_to;  // seconds into the fall of its timed event (-1 none)
    double hard;
    double ends;  // seconds of after-show
  };
  const Case cases[] = {
      {"rami", 0.88, 1.85, 0.8, 1.6},  {"saqqar", 1.87, 1.87, 0.7, 1.9}, {"kashshaf", 2.05, 2.05, 0.6, 1.5},
      {"rammah", 1.32, 1.32, 1.0, 0.65}, {"haddad", 1.36, 1.36, 1.0, 0.62}, {"sayyaf", -1, -1, 1.0, 0.0},
      {"naffat", -1, -1, 1.0, 0.0},      {"faris", -1, -1, 1.6, 0.7},       {"hakeem", -1, -1, 0.0, 0.55},
      {"tabbal", -1, -1, 1.3, 0.0},      {"bahhar", -1, -1, 0.0, 1.3},
      {"tajir", -1, -1, 0.0, 1.4},       {"nobody", -1, -1, 1.0, 0.0},  // no show of its own: a comet
  };
  for (const Case& c : cases) {
    Stage s;
    // Takes hero 3, or 4 when the player is 3, so the show under test belongs to somebody else.
    Entrance e = s.make(s.av().player == 3 ? 4 : 3, c.kind);
    double first = -1.0, last = -1.0;
    int n = 0;
    for (double t = DT; t <= 2.2 + 1e-9; t += DT, ++n) {
      const double k = t / 2.2;
      // The flags and the arrow count are read before the step, so an event is dated to the very
      // frame that caused it. With several arrivals, as for rami, first and last differ: 0.88 and
      // 1.85.
      const bool before = e.released || e.struck;
      const size_t arrows = size_t(std::count(e.arrived.begin(), e.arrived.end(), true));
      e.step(k, Stage::height(k), DT);
      const bool happened = (!before && (e.released || e.struck)) ||
                            size_t(std::count(e.arrived.begin(), e.arrived.end(), true)) != arrows;
      if (happened) {
        if (first < 0) first = t;
        last = t;
      }
    }
    if (c.event_from < 0) {
      EXPECT_LT(first, 0.0) << c.kind;
    } else {
      EXPECT_NEAR(first, c.event_from, 0.02) << c.kind;
      EXPECT_NEAR(last, c.event_to, 0.02) << c.kind;
    }
    EXPECT_DOUBLE_EQ(e.land(), c.hard) << c.kind;
    double t = 0.0;
    // The 5 s limit ends the loop for a show that never finishes; the check on done then reports
    // it.
    while (!e.done && t < 5.0) {
      e.after(DT);
      t += DT;
    }
    EXPECT_TRUE(e.done) << c.kind;
    // With an end of 0.0 the expected time is one frame, give or take a frame, so a show already
    // done at landing passes too.
    EXPECT_NEAR(t, std::max(c.ends, DT), DT + 1e-9) << c.kind;
    EXPECT_FALSE(e.root) << "the props go with the show";
  }
}

TEST(Entrance, ALateDropHoldsProgressZero) {
  Stage s;
  Entrance e = s.make(2, "saqqar");
  // More than 2.2 s of fall left: the progress is below 0.
  e.step(-0.2, Stage::height(-0.2), DT);
  const glm::vec3 out = e.at + e.side * 18.0f;
  EXPECT_NEAR(e.eye.x, out.x, 1e-3);
  EXPECT_NEAR(e.eye.z, out.z, 1e-3);
  Entrance a = s.make(5, "haddad");
  a.step(-0.2, Stage::height(-0.2), DT);
  EXPECT_NEAR(a.parts.at("anvil")->position.y, 50.0f, 1e-3) << "the anvil waits at the top";
}

TEST(Entrance, AnEarlyLandingReleasesFalconAndKiteAtTheLetGoVelocity) {
  for (const char* kind : {"saqqar", "kashshaf"}) {
    Stage s;
    Entrance e = s.make(2, kind);
    // Stops at 1 s, before the let-go times of 1.87 and 2.05 s, so that land() itself has to
    // release the prop.
    for (double t = DT; t < 1.0; t += DT) e.step(t / 2.2, Stage::height(t / 2.2), DT);
    ASSERT_FALSE(e.released) << kind;
    e.land();
    EXPECT_TRUE(e.released) << kind;
    const glm::vec3 want = std::string(kind) == "saqqar" ? e.travel * 13.0f + glm::vec3(0, 5, 0)
                                                         : e.travel * 11.0f + glm::vec3(0, 6, 0);
    EXPECT_NEAR(glm::distance(e.prop_vel, want), 0.0f, 1e-4) << kind;
  }
}

TEST(Entrance, TheAnvilShakesOnlyTheOwnHeroAndNeverLowers) {
  struct Case {
    bool mine;
    float before, fall, blow;
  };
  // Shake expected after the strike and after the landing blow. From 0 it goes to 0.3 and then
  // 0.35; a stronger 0.9 already there must survive both, and another hero's anvil leaves it at 0.
  for (const Case c : {Case{true, 0.0f, 0.3f, 0.35f}, Case{true, 0.9f, 0.9f, 0.9f}, Case{false, 0.0f, 0.0f, 0.0f}}) {
    Stage s;
    const int idx = c.mine ? s.av().player : (s.av().player == 3 ? 4 : 3);
    Entrance e = s.make(idx, "haddad");
    s.av()._shake = c.before;
    for (double t = DT; t <= 1.5; t += DT) e.step(t / 2.2, Stage::height(t / 2.2), DT);
    ASSERT_TRUE(e.struck);
    EXPECT_FLOAT_EQ(s.av()._shake, c.fall) << c.mine << " " << c.before;
    e.land();
    for (int i = 0; i < 20; ++i) e.after(DT);
    EXPECT_FLOAT_EQ(s.av()._shake, c.blow) << c.mine << " " << c.before;
  }
}

TEST(Entrance, OthersSoundsOnlyWithin22MetresTenDecibelsSofter) {
  struct Case {
    const char* kind;
    const char* sound;
    double away;
    int sounds;
    float db;
  };
  // 35 m lies between the limits: too far for trails (30) and for sound (22), yet near enough for
  // the landing to show (40).
  const Case cases[] = {{"haddad", "hit", 35.0, 0, 0.0f},
                        {"haddad", "hit", 20.0, 1, -13.0f},
                        {"tajir", "coin", 35.0, 0, 0.0f},
                        {"tajir", "coin", 20.0, 1, -13.0f}};
  for (const Case& c : cases) {
    Stage s;
    const int idx = s.av().player == 3 ? 4 : 3;
    Brawl::Hero& k = *s.av().brawl->hero(idx);
    Entrance e = s.make(idx, c.kind, false);
    s.av().cam_target = glm::vec3(k.unit->pos.x + float(c.away), 0.6f, k.unit->pos.y);
    // Drops the sounds recorded while the arena started, so only this show's are counted.
    s.h.fb->sounds.clear();
    for (double t = DT; t <= 2.2; t += DT) e.step(t / 2.2, Stage::height(t / 2.2), DT);
    EXPECT_EQ(e.near, c.away < 30.0) << "trails only within 30 m";
    e.land();
    int heard = 0;
    for (const auto& snd : s.h.fb->sounds)
      if (snd.name == c.sound) {
        ++heard;
        EXPECT_FLOAT_EQ(snd.db, c.db) << c.kind;
      }
    EXPECT_EQ(heard, c.sounds) << c.kind << " at " << c.away;
    EXPECT_TRUE(e.near) << "the landing shows within 40 m";
  }
}

TEST(Entrance, AFreedActorIsNeverTouchedAndFreeAllIsSafeTwice) {
  Stage s;
  const int idx = s.av().player == 3 ? 4 : 3;
  Entrance e = s.make(idx, "rami");
  e.step(0.2, Stage::height(0.2), DT);
  s.av()._free_view(idx);
  e.step(0.3, Stage::height(0.3), DT);  // nothing to move
  EXPECT_TRUE(e.unit.expired());
  // With its actor gone the show reports a hardness of 1.0, not the 0.8 that rami gives otherwise.
  EXPECT_DOUBLE_EQ(e.land(), 1.0);
  e.after(DT);
  e.free_all();
  e.free_all();
  EXPECT_TRUE(e.done);
}

// The mirror makes one show per fall and lands it when the knight is down.
TEST(Entrance, TheMirrorMakesOneShowPerFallAndLandsIt) {
  Stage s;
  ArenaView& av = s.av();
  s.h.run(1);
  const Brawl::Hero& me = *av.my_hero();
  ASSERT_GT(me.falling, 0.0);
  // Counted by hero index, so a second show made for the same fall would be caught.
  int mine = 0;
  for (const Entrance& e : av._entrances) mine += e.hero == me.idx;
  EXPECT_EQ(mine, 1);
  const glm::vec3 eye = std::find_if(av._entrances.begin(), av._entrances.end(),
                                     [&](const Entrance& e) { return e.hero == me.idx; })->eye;
  EXPECT_NEAR(av.cam_target.y, eye.y + 0.6f, 1e-3) << "the camera follows the show's eye";
  // A knight out mid-fall, its actor gone, takes its show's props with it.
  const int other = av.player == 3 ? 4 : 3;
  av.brawl->hero(other)->alive = false;
  av._free_view(other);
  s.h.run(150);
  for (const Entrance& e : av._entrances) EXPECT_NE(e.hero, other) << "its show ended with its actor";
  // Waits at most 600 runs for go_age to leave its negative value, then runs on so the after-show
  // can end.
  for (int i = 0; i < 600 && av.go_age < 0.0; ++i) s.h.run(1);
  s.h.run(240);
  for (const Entrance& e : av._entrances) EXPECT_NE(e.hero, me.idx) << "landed and done";
}

}  // namespace
}  // namespace qv
