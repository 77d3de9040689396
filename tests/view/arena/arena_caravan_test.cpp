// The caravan, the flock, the sand streaks and the ambient loops of the arena
// screen over a real last-knight battle on "arena_caravan": legs that step
// with the ground walked, drinking at a rest, the caravan's banners near and
// far, crates stood once, the birds' gate, the streak rates at two frame
// rates and the loops' target levels.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <vector>

#include "core/qmath.hpp"
#include "platform/audio/mixer.hpp"
#include "text/text.hpp"
#include "ui/sfx.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {


// Starts a real last-knight battle on the caravan arena and then drives single parts of the view
// by hand: camels, banners, birds, sand streaks and ambient loops. Tests write the battle's state
// (`van_rest`, `dark`, `mood`), call one view method with a chosen time step, and read what the
// view keeps. As the battle itself is not stepped meanwhile, nothing but the test changes that
// state. `Van` carries this set-up for nearly all tests; the loop levels and the loop files are
// checked without it.
struct Van {
  ArenaHarness h;
  // The choices are set before `start()`, so the battle begins with them. It then runs through the
  // landing into play and waits, for at most 900 more steps, until the dive is over. EXPECT is
  // used because gtest's ASSERT macros return from the function and cannot stand in a constructor,
  // so a test goes on even if play was not reached.
  Van() {
    h.av->mode = "last";
    h.av->hero_id = "rami";
    h.av->arena = "arena_caravan";
    h.av->twist_ask = "none";
    h.start();
    if (h.run_to_phase("land")) h.av->land_ready();
    EXPECT_TRUE(h.run_to_phase("play", 20000));
    for (int i = 0; i < 900 && h.av->diving(); ++i) h.run(1);
  }
  ArenaView& av() { return *h.av; }
  Brawl& b() { return *h.av->brawl; }
  // Near and far, and the loudness of the storm, are judged from the camera's target, so moving it
  // is enough to place the listener.
  void look_at(Vec2 p) { av().cam_target = MapView::v3(p, 0.6f); }
};

TEST(ArenaCaravan, BuiltOnceWithItsPartsAndBuiltAgainWithoutDoubling) {
  Van v;
  ASSERT_TRUE(v.b().caravan);
  ASSERT_EQ(v.av()._camels_shown.size(), v.b().camels.size());
  // No frame runs between the builds and the recount, so the old camels must be out of the child
  // list by the time `_build_caravan` returns.
  const size_t children = v.av().children().size();
  v.av()._build_caravan();
  v.av()._build_caravan();
  EXPECT_EQ(v.av()._camels_shown.size(), v.b().camels.size());
  EXPECT_EQ(v.av().children().size(), children) << "each build frees the camels before";
  for (size_t i = 0; i < v.av()._camels_shown.size(); ++i) {
    const auto& c = v.av()._camels_shown[i];
    // Each camel starts 1.3 radians after the one before, so they do not step in unison. A rebuild
    // starts these phases afresh.
    EXPECT_NEAR(c.phase, 1.3 * double(i), 1e-9);
    for (const auto& [hip, knee] : c.legs) {
      // The knee is a child of the hip, 0.6 below it, so turning the hip carries the lower leg
      // along.
      EXPECT_EQ(knee->parent(), hip.get());
      EXPECT_NEAR(knee->position.y, -0.6f, 1e-6);
    }
    EXPECT_NEAR(c.neck->position.z, ArenaView::CAMEL_NECK.z, 1e-6);
  }
}

// Leg phase comes from ground covered, not from time: 2.04 m make one cycle. The camel is moved by
// hand in 200 small steps, 0.0102 m each for a full stride, and the cases follow one another on
// the same camel, so each takes its own starting phase.
TEST(ArenaCaravan, LegsStepWithTheGroundWalkedAndRestWhenStill) {
  Van v;
  auto& c = v.av()._camels_shown[0];
  Brawl::Camel& cm = v.b().camels[0];
  v.b().van_rest = 0.0;
  v.b().van_gone = false;
  // Settle in place first, so the shown point sits on the camel.
  for (int i = 0; i < 120; ++i) v.av()._caravan_look(1.0 / 60.0);
  struct Case {
    const char* name;
    double walk;  // metres in total, in small steps
    double turns;  // leg cycles
  };
  const Case cases[] = {{"still", 0.0, 0.0}, {"one stride", 2.04, 1.0}, {"half a stride", 1.02, 0.5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const double p0 = c.phase;
    const glm::quat hip0 = c.legs[0].first->rotation;
    const int steps = 200;
    for (int i = 0; i < steps; ++i) {
      cm.pos.x += float(k.walk / steps);
      v.av()._caravan_look(1.0 / 60.0);
    }
    for (int i = 0; i < 200; ++i) v.av()._caravan_look(1.0 / 60.0);  // the shown point catches up
    // Takes the difference modulo a full turn, so it does not matter whether the phase wraps.
    // Whole cycles drop out with it; the half stride is the case that must end at an odd half
    // turn.
    const double moved = std::remainder(c.phase - p0 - k.turns * 2.0 * m::PI, 2.0 * m::PI);
    EXPECT_NEAR(moved, 0.0, 1e-3);
    if (k.walk == 0.0) {
      EXPECT_NEAR(c.legs[0].first->rotation.w, hip0.w, 1e-6);
      EXPECT_NEAR(c.legs[0].first->rotation.x, hip0.x, 1e-6);
    }
  }
  // The two legs of a side move together, opposite the other side.
  const double s0 = std::asin(2.0 * c.legs[0].first->rotation.x * c.legs[0].first->rotation.w);
  const double s2 = std::asin(2.0 * c.legs[2].first->rotation.x * c.legs[2].first->rotation.w);
  const double s1 = std::asin(2.0 * c.legs[1].first->rotation.x * c.legs[1].first->rotation.w);
  EXPECT_NEAR(s0, s2, 1e-4);
  EXPECT_NEAR(s0, -s1, 1e-4);
}

TEST(ArenaCaravan, TheCamelsDrinkFromJustAfterAStopToJustBeforeLeaving) {
  Van v;
  // With these flags cleared, the rest time left is what decides whether the camels drink.
  v.b().van_done = v.b().van_halt = v.b().van_gone = false;
  auto& c = v.av()._camels_shown[1];
  struct Case {
    double rest;  // seconds of rest left
    bool bowing;
  };
  // Heads go down once less than 6.5 s are left and rise again somewhere between 1.4 and 1.2 s.
  // `drink` moves gradually between 0 and 1, so each case checks its direction, or that it already
  // sits at the end it is heading for.
  const Case cases[] = {{7.0, false}, {6.5, false}, {6.3, true}, {3.0, true}, {1.4, true}, {1.2, false}, {0.0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rest);
    const double was = c.drink;
    v.b().van_rest = k.rest;
    v.av()._caravan_look(0.1);
    if (k.bowing)
      EXPECT_TRUE(c.drink > was || c.drink == 1.0);
    else
      EXPECT_TRUE(c.drink < was || c.drink == 0.0);
  }
  // A whole rest: the heads go right down and come back up.
  c.drink = 0.0;
  double deepest = 0.0;
  // Counts a full rest down at 60 frames a second. The head must reach exactly 1 on the way, and
  // at the end it need only be on its way up, hence the loose 0.9.
  for (double rest = Brawl::CARAVAN_REST; rest > 0.0; rest -= 1.0 / 60.0) {
    v.b().van_rest = rest;
    v.av()._caravan_look(1.0 / 60.0);
    deepest = std::max(deepest, c.drink);
  }
  EXPECT_NEAR(deepest, 1.0, 1e-9);
  EXPECT_LT(c.drink, 0.9);
}

// Stops and departures are told only to a player near the caravan, while the last stop and the
// falling chest are told at any distance. A turn raises no banner. Each row is run in both
// languages, 5 m and 120 m being the near and far distances.
TEST(ArenaCaravan, TheCaravansBannersNearAndFar) {
  struct Case {
    const char* kind;
    bool far;
    const char* en;  // "" for no banner
    const char* ar;
  };
  const Case cases[] = {
      {"caravan_stop", false, "The caravan rests at the well, its loads made up again",
       "تتوقف القافلة عند البئر وتتجدد حمولتها"},
      {"caravan_stop", true, "", ""},
      {"caravan_last", true, "The caravan heads for its last stop", "القافلة متّجهة إلى آخر محطة لها"},
      {"caravan_end", true, "The caravan's walk is over: a royal chest falls from it!",
       "بلغت القافلة آخر محطة، وسقط منها صندوق ملكي!"},
      {"caravan_gone", false, "The caravan moves off before the storm reaches it",
       "مضت القافلة بعيدًا قبل أن تدركها العاصفة"},
      {"caravan_gone", true, "", ""},
      {"caravan_turn", false, "", ""},
  };
  Van v;
  const Vec2 at = v.b().van_pos();
  for (const Case& c : cases)
    for (const char* lang : {"en", "ar"}) {
      SCOPED_TRACE(std::string(c.kind) + (c.far ? " far " : " near ") + lang);
      // Set before the event, because the banner's words are chosen when it is raised.
      T::set_lang(lang);
      v.h.hud->banners.clear();
      v.h.hud->told.clear();
      v.look_at(at + Vec2(c.far ? 120.0f : 5.0f, 0.0f));
      Brawl::Event e(c.kind);
      e.set("pos", at);
      v.av()._caravan_fx(e);
      // Wrapped in a string_view so that the letters are compared, not the two pointers.
      const std::string want = std::string_view(lang) == "en" ? c.en : c.ar;
      if (want.empty()) {
        EXPECT_TRUE(v.h.hud->banners.empty());
      } else {
        ASSERT_EQ(v.h.hud->banners.size(), 1u);
        EXPECT_EQ(v.h.hud->banners[0], want);
      }
      if (std::string_view(c.kind) == "caravan_last") {
        EXPECT_EQ(v.h.hud->count("drop"), 1);
      }
    }
  // The language is global and would otherwise stay Arabic for whatever runs next.
  T::set_lang("en");
  // With the player's knight out, every caravan event counts as near.
  v.av().my_hero()->alive = false;
  v.h.hud->banners.clear();
  // The same 120 m at which a stop raised no banner above.
  v.look_at(at + Vec2(120.0f, 0.0f));
  Brawl::Event e("caravan_stop");
  e.set("pos", at);
  v.av()._caravan_fx(e);
  EXPECT_EQ(v.h.hud->banners.size(), 1u);
}

TEST(ArenaCaravan, AFillStandsEachNewCrateOnceAndSkipsWhatTheBattleLacks) {
  Van v;
  // A crate the battle holds, without an actor yet.
  Brawl::Hero* crate = nullptr;
  for (const auto& x : v.b().heroes)
    if (x->npc == "crate" && x->unit) crate = x.get();
  ASSERT_NE(crate, nullptr);
  // Takes the actor away while the battle keeps the crate, which is the state a newly filled crate
  // is in.
  v.av()._free_view(crate->idx);
  ASSERT_EQ(v.av()._views.count(crate->idx), 0u);
  // One good index given twice, one too large, one negative and one that is no number. The repeat
  // must not make a second actor or reward, and the others must be passed over without stopping
  // the fill.
  Json list = Json::array({crate->idx, crate->idx, 99999, -3, "x"});
  Brawl::Event e("caravan_fill");
  e.set("heroes", Brawl::Event::Value(list)).set("pos", crate->unit->pos);
  v.look_at(crate->unit->pos);
  v.av()._caravan_fx(e);
  ASSERT_EQ(v.av()._views.count(crate->idx), 1u);
  auto first = v.av()._views.at(crate->idx);
  EXPECT_EQ(v.h.fb->count("reward"), 1);
  // Told again, the actor it has stays.
  v.av()._caravan_fx(e);
  // The actor made the first time is kept, not replaced by an equal one.
  EXPECT_EQ(v.av()._views.at(crate->idx), first);
}

TEST(ArenaCaravan, GoneCamelsFadeSinkAndHide) {
  Van v;
  v.b().van_gone = true;
  // The fade lasts 0.9 s. After 30 frames, 0.5 s, `gone` is 0.556 and the camel has sunk half of
  // that, 0.278. The 40 frames below bring it to 1.17 s, past the end, so every camel is hidden.
  for (int i = 0; i < 30; ++i) v.av()._caravan_look(1.0 / 60.0);
  const auto& c = v.av()._camels_shown[0];
  EXPECT_NEAR(c.gone, 0.5 / 0.9, 1e-6);
  EXPECT_NEAR(c.node->position.y, -0.5 * c.gone, 1e-5);
  for (int i = 0; i < 40; ++i) v.av()._caravan_look(1.0 / 60.0);
  for (const auto& cc : v.av()._camels_shown) EXPECT_FALSE(cc.node->visible);
}

TEST(ArenaAir, TheFlockWaitsForADayWithoutSandStorm) {
  struct Case {
    const char* name;
    double dark;
    bool haboob;
    const char* phase;
    bool flies;
  };
  const Case cases[] = {{"a clear day", 0.0, false, "play", true},
                        {"dusk 0.39", 0.39, false, "play", true},
                        {"night 0.4", 0.4, false, "play", false},
                        {"the sand storm", 0.0, true, "play", false},
                        {"the pick", 0.0, false, "pick", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Van v;
    ArenaView& av = v.av();
    av._birds_life(0.0);  // made on the first call, hidden
    ASSERT_NE(av._flock, nullptr);
    // Ends the wait, so the next call starts a flight or not by the gate alone: the play phase,
    // darkness below 0.4 and no sand storm.
    av._birds_in = 0.0;
    v.b().dark = c.dark;
    v.b().mood = c.haboob ? "haboob" : "";
    v.b().mood_on = c.haboob;
    av.phase = c.phase;
    av._birds_life(1.0 / 60.0);
    EXPECT_EQ(av._flock->visible, c.flies);
    if (!c.flies) continue;
    EXPECT_NEAR(av._birds_left, ArenaView::BIRDS_WAY, 1e-9);
    EXPECT_GE(av._birds_at.y, 6.5f);
    EXPECT_LE(av._birds_at.y, 9.0f);
    EXPECT_EQ(av._flock->multimesh->size(), 7u);
    // The night falls mid-flight: the flight finishes, then no other starts.
    v.b().dark = 0.8;
    int frames = 0;
    // The frame limit keeps a flight that never ends from hanging the test.
    while (av._flock->visible && frames < 2000) {
      av._birds_life(1.0 / 60.0);
      ++frames;
    }
    EXPECT_NEAR(frames / 60.0, ArenaView::BIRDS_WAY / ArenaView::BIRDS_SPEED, 0.05);
    // When a flight ends, the next wait is drawn between 11 and 24 s. Setting it to 0 afterwards
    // shows that darkness, not the wait, holds the flock back.
    EXPECT_GE(av._birds_in, 11.0);
    EXPECT_LE(av._birds_in, 24.0);
    av._birds_in = 0.0;
    av._birds_life(1.0 / 60.0);
    EXPECT_FALSE(av._flock->visible);
  }
}

// The rate must not depend on the frame rate, so time left over after a streak has to carry into
// the next. At 30 frames a second, 0.07 s is 2.1 frames; restarting from zero each time would give
// one streak every 3 frames, 10 a second instead of 14.3.
TEST(ArenaAir, StreaksComeFourASecondAndFourteenInTheSandStorm) {
  struct Case {
    bool haboob;
    double fps;
    double rate;
  };
  const Case cases[] = {{false, 60.0, 1.0 / 0.24}, {true, 60.0, 1.0 / 0.07}, {false, 30.0, 1.0 / 0.24},
                        {true, 30.0, 1.0 / 0.07}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fps) + (c.haboob ? " haboob" : ""));
    Van v;
    ArenaView& av = v.av();
    v.b().mood = c.haboob ? "haboob" : "";
    v.b().mood_on = c.haboob;
    // Reaching play may already have made streaks, so only the growth is counted. Over 10 s, the
    // tolerance of 0.15 a second allows 1.5 streaks.
    const int before = av.made["wisp"];
    const int frames = int(10.0 * c.fps);
    for (int i = 0; i < frames; ++i) av._wisps(1.0 / c.fps);
    EXPECT_NEAR((av.made["wisp"] - before) / 10.0, c.rate, 0.15);
  }
  // None in the pick or the landing.
  for (const char* p : {"pick", "land"}) {
    Van v;
    v.av().phase = p;
    const int before = v.av().made["wisp"];
    // Two seconds, in which calm play would bring about eight streaks.
    for (int i = 0; i < 120; ++i) v.av()._wisps(1.0 / 60.0);
    EXPECT_EQ(v.av().made["wisp"], before) << p;
  }
}

// `amb_targets` works from the phase, the listener's point and the battle alone, so a bare `Brawl`
// will do. The storm is centred on 0 with a half size of 40: x = 45 is 5 m outside and hears it at
// -4, x = 32 is 8 m inside at -25.5, and from 16 m inside it stays at -42. The landing and the
// results have levels of their own and ignore spring, darkness and sand storm.
TEST(ArenaAmbience, TheLoopsAimAtTheirLevels) {
  Brawl b;
  b.storm_c = {0.0f, 0.0f};
  b.storm_half = 40.0;
  struct Case {
    const char* name;
    const char* phase;
    Vec2 at;
    double water, dark;
    bool haboob;
    std::array<double, 4> want;  // wind, storm, spring, night
  };
  const Vec2 spring{10.0f, 0.0f};
  const Case cases[] = {
      {"outside the storm", "play", {45.0f, 0.0f}, 0.0, 0.0, false, {-21, -4, -60, -60}},
      {"8 m inside", "play", {32.0f, 0.0f}, 0.0, 0.0, false, {-21, -25.5, -60, -60}},
      {"16 m inside", "play", {24.0f, 0.0f}, 0.0, 0.0, false, {-21, -42, -60, -60}},
      {"the middle", "play", {0.0f, 0.0f}, 0.0, 0.0, false, {-21, -42, -60, -60}},
      {"a spring 5 m off", "play", {5.0f, 0.0f}, 1.0, 0.0, false, {-21, -42, -29.5, -60}},
      {"a dry spring", "play", {5.0f, 0.0f}, 0.1, 0.0, false, {-21, -42, -60, -60}},
      {"darkness 0.5", "play", {0.0f, 0.0f}, 0.0, 0.5, false, {-21, -42, -60, -28}},
      {"darkness 0.3", "play", {0.0f, 0.0f}, 0.0, 0.3, false, {-21, -42, -60, -60}},
      {"the sand storm", "play", {0.0f, 0.0f}, 0.0, 0.0, true, {-7, -14, -60, -60}},
      {"the landing", "land", {45.0f, 0.0f}, 1.0, 0.9, true, {-21, -34, -60, -60}},
      {"the results", "over", {0.0f, 0.0f}, 1.0, 0.9, false, {-32, -60, -60, -60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b.springs.clear();
    // Water 0 stands for no spring at all, while 0.1 puts one there that is too dry to be heard.
    if (c.water > 0.0) b.springs.push_back({spring, c.water});
    b.dark = c.dark;
    b.mood = c.haboob ? "haboob" : "";
    b.mood_on = c.haboob;
    const auto t = ArenaView::amb_targets(c.phase, c.at, b);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(t[i], c.want[i], 1e-9) << ArenaView::AMB_LOOPS[i];
  }
}

TEST(ArenaAmbience, FourLoopsMadeOnceAndMovingAt24DbASecond) {
  Van v;
  ArenaView& av = v.av();
  const auto ids = av._amb.id;
  av._amb_on = false;  // a second start makes none again
  av._amb_start();
  EXPECT_EQ(av._amb.id, ids);
  for (int id : ids) EXPECT_GE(id, 0) << "every loop file is made by the sound generator";
  av._amb_db = {-60.0, -60.0, -60.0, -60.0};
  // Places the listener 5 m outside the storm's edge, where its loop aims at -4.
  av.cam_target = MapView::v3(v.b().storm_c + Vec2(float(v.b().storm_half + 5.0), 0.0f), 0.6f);
  av._amb_tick(0.5);
  EXPECT_NEAR(av._amb_db[1], -48.0, 1e-9) << "12 dB in half a second toward -4";
  // Five more seconds, though the remaining 44 dB take under two at 24 a second. The level must
  // stop at its target and not run past it.
  for (int i = 0; i < 10; ++i) av._amb_tick(0.5);
  EXPECT_NEAR(av._amb_db[1], -4.0, 1e-9);
}

TEST(ArenaAmbience, EachLoopJoinsItsEndToItsStartWithoutAClick) {
  for (std::string_view name : ArenaView::AMB_LOOPS) {
    SCOPED_TRACE(std::string(name));
    const ClipPtr clip = AudioClip::load(Sfx::sfx_path(std::string(name) + ".ogg"));
    ASSERT_NE(clip, nullptr);
    // With a single channel, neighbouring samples follow each other in time, so their difference
    // is a true step of the wave.
    ASSERT_EQ(clip->channels, 1);
    const std::vector<float>& x = clip->samples;
    ASSERT_GT(x.size(), size_t(clip->rate));
    // The step across the join against the loop's own steps inside it.
    std::vector<float> steps;
    steps.reserve(x.size());
    for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::abs(x[i] - x[i - 1]));
    // Puts the step that about 99.9 percent of the others do not exceed in its place without a
    // full sort. Using it instead of the largest step keeps a few sharp peaks inside the loop from
    // excusing a jump at the join, where the last sample is followed by the first.
    std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 999 / 1000), steps.end());
    const float usual = steps[steps.size() * 999 / 1000];
    EXPECT_LE(std::abs(x.front() - x.back()), usual);
  }
}

}  // namespace
}  // namespace qv
