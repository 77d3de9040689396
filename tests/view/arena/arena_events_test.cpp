// The arena screen's event layer over a real screen with recording seams:
// events in; banners, numbers, sounds with their volume and gap, delayed
// voices, buzzes and the screen's own state out.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "text/text.hpp"
#include "view/arena/arena_harness.hpp"
#include "sim/brawl_bot.hpp"
#include "game/profile.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

// A screen in play with its bots stopped, so only the events a test injects happen.
struct InPlay {
  // Owns the whole screen: the view, the battle and the recording HUD and sound seams that the
  // helpers below read.
  ArenaHarness h;
  // Mode and hero have to be in place before start(). The checks are EXPECT because gtest's ASSERT
  // macros return from the function and can't be used in a constructor.
  explicit InPlay(const char* mode) {
    h.av->mode = mode;
    h.av->hero_id = "rami";
    h.start();
    // Modes other than gems pass through the "land" phase first and go on to "play" once
    // land_ready() has been called.
    if (std::string(mode) != "gems") {
      EXPECT_TRUE(h.run_to_phase("land"));
      h.av->land_ready();
    }
    EXPECT_TRUE(h.run_to_phase("play"));
    // With the bots gone, quiet() then wipes whatever the run up to this point recorded, so a test
    // starts from empty logs.
    h.av->_abots.reset();
    quiet();
  }
  ArenaView& av() { return *h.av; }
  Brawl& b() { return *h.av->brawl; }
  // Resets the recordings, the pending voices, the effect counters and the shake, and puts the
  // camera target back at the origin, from which the landing cases measure distance. It leaves the
  // phase, the place, the drop-in shows and the battle's event queue as they are, so a test that
  // changes those must reset them itself.
  void quiet() {
    h.fb->clear();
    h.hud->told.clear();
    h.hud->banners.clear();
    h.av->_later.clear();
    h.av->made.clear();
    h.av->_shake = 0.0f;
    h.av->cam_target = {0.0f, 0.6f, 0.0f};
  }
  // Hands the event straight to the view's _events() without running a frame, so the battle
  // doesn't step and what was recorded comes from this event or from others still queued.
  void send(const Brawl::Event& e) {
    b().events.push_back(e);
    av()._events();
  }
  // No frame runs between send() and this check, so an entry's t is still the full delay it was
  // queued with. The tolerance only absorbs rounding.
  bool voice_due(const std::string& line, double t) const {
    for (const auto& l : h.av->_later)
      if (l.line == line && std::abs(l.t - t) < 1e-9) return true;
    return false;
  }
  // Matches the whole line, unlike the HUD's count(), which the tests call with just the start of
  // a line, such as "number:".
  bool told(const std::string& line) const {
    for (const auto& t : h.hud->told)
      if (t == line) return true;
    return false;
  }
};

// Expected texts are looked up by key, so the cases hold whatever wording the current language
// gives them.
std::string tx(std::string_view key) { return std::string(T::t(key)); }

TEST(ArenaEvents, WarningsAndMoodsByTheirRows) {
  InPlay p("last");
  struct Case {
    const char* what;
    std::function<Brawl::Event()> make;
    std::string banner;
    const char* sound;
    float db;
    double gap;
    const char* voice;  // "" none
    double voice_t;
    int buzz;  // 0 none
  };
  // The seconds in a storm banner round up: 9.2 must read 10, while an exact 3.0 stays 3. Zone 1
  // also queues a voice 0.5 s later and zone 4 queues none. The dam horn is the one sound here
  // with a long gap, 3 s against 0.05.
  const Case cases[] = {
      {"storm in 9.2 s reads 10", [] { return Brawl::Event("storm_warn").set("zone", 1).set("in", 9.2); },
       T::f("ar_storm_in", 10), "arena_horn", -2.0f, 0.05, "lk_storm", 0.5, 30},
      {"the last zone has no voice", [] { return Brawl::Event("storm_warn").set("zone", 4).set("in", 3.0); },
       T::f("ar_storm_in", 3), "arena_horn", -2.0f, 0.05, "", 0.0, 30},
      {"a dam nobody opened", [] { return Brawl::Event("flood_warn").set("by", -1); }, tx("flood_self"), "dam_horn",
       -1.0f, 3.0, "", 0.0, 40},
      {"the duel", [] { return Brawl::Event("duel"); }, tx("ar_duel"), "boss", -4.0f, 0.05, "lk_duel", 1.2, 0},
      {"a dust storm coming", [] { return Brawl::Event("mood_warn").set("what", "haboob").set("in", 5.0); },
       tx("ar_mood_soon_haboob"), "arena_horn", -4.0f, 0.05, "lk_haboob", 0.6, 0},
      {"night", [] { return Brawl::Event("night"); }, tx("ar_night"), "arena_night", -2.0f, 0.05, "lk_night", 0.7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one screen, so without this the banners would pile up and the count of one
    // below would fail from the second case on.
    p.quiet();
    p.send(c.make());
    ASSERT_EQ(p.h.hud->banners.size(), 1u);
    EXPECT_EQ(p.h.hud->banners[0], c.banner);
    const auto* s = p.h.fb->last(c.sound);
    // last() gives null when the sound was not played, so the test must stop here before s is
    // read.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->db, c.db);
    EXPECT_DOUBLE_EQ(s->gap, c.gap);
    if (*c.voice) {
      EXPECT_TRUE(p.voice_due(c.voice, c.voice_t));
    } else {
      EXPECT_TRUE(p.av()._later.empty());
    }
    if (c.buzz) {
      EXPECT_EQ(p.h.fb->buzzes, std::vector<int>{c.buzz});
    }
    // The flood warning names nobody (by is -1), so the sound for a finished winch must stay
    // silent. The other warnings must not play it either.
    EXPECT_EQ(p.h.fb->count("winch_done"), 0);
    EXPECT_TRUE(p.b().events.empty());
  }
  EXPECT_TRUE(p.av()._saw_night) << "the player's knight stood when night fell";
}

// A drop-in show of the given kind still in the air over the hero's actor.
template <class P>
Entrance show_of(P& p, int hero, const char* kind) {
  // Takes the hero's actor from the view when there is one; otherwise unit keeps its default. The
  // caller puts the show into _entrances itself.
  Entrance en;
  en.hero = hero;
  en.kind = kind;
  en.view = &p.av();
  if (auto it = p.av()._views.find(hero); it != p.av()._views.end()) en.unit = it->second;
  return en;
}

TEST(ArenaEvents, LandingsByDistanceAndHardness) {
  InPlay p("last");
  // Any hero but the player's, because the player's own landing has extra effects, which are
  // checked after the loop.
  const int other = p.av().player == 0 ? 1 : 0;
  struct Case {
    const char* what;
    int hero;
    float at;       // metres from the camera target
    const char* show;  // "": no drop-in show (hardness 1)
    bool shock, impact, dust;
    float slam_db;  // 0: no slam
  };
  // With the target at the origin and the landing at (at, 0), at is the distance itself. A full
  // landing at 50 m gives only the shock, and at 20 m it adds the impact and a slam at -12 dB. At
  // 5 m the merchant's show leaves only dust, while the scout's 0.6 keeps shock and impact but
  // drops the slam to -17 dB.
  const Case cases[] = {
      {"another at 50 m", other, 50.0f, "", true, false, false, 0.0f},
      {"another at 20 m", other, 20.0f, "", true, true, false, -12.0f},
      {"a soft one near (the merchant's sail)", other, 5.0f, "tajir", false, false, true, 0.0f},
      {"a half-hard one near is softer (the scout's falcon, 0.6)", other, 5.0f, "kashshaf", true, true, false, -17.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.quiet();
    // quiet() keeps the shows, and one left from the case before could soften this landing.
    p.av()._entrances.clear();
    if (*c.show) p.av()._entrances.push_back(show_of(p, c.hero, c.show));
    p.send(Brawl::Event("land").set("hero", c.hero).set("id", int64_t(-5)).set("pos", Vec2{c.at, 0.0f}));
    EXPECT_EQ(p.av().made["shock"] > 0, c.shock);
    EXPECT_EQ(p.av().made["impact"] > 0, c.impact);
    EXPECT_EQ(p.av().made["dust"] > 0, c.dust);
    const auto* slam = p.h.fb->last("arena_slam");
    EXPECT_EQ(slam != nullptr, c.slam_db != 0.0f);
    // The EXPECT above doesn't end the test on a mismatch, so a null slam must still be kept from
    // being read here.
    if (slam && c.slam_db != 0.0f) {
      EXPECT_EQ(slam->db, c.slam_db);
    }
  }
  // The player's own soft landing still shakes, starts the battle and ends the overrides.
  p.quiet();
  p.av()._entrances = {show_of(p, p.av().player, "tajir")};
  // These three start away from the values expected below, so the checks can pass only if the
  // landing itself resets them. A negative go_age means the battle has not begun.
  p.av().go_age = -1.0;
  p.av().cine_pitch = 30.0;
  p.av().cam->far = 420.0f;
  p.send(Brawl::Event("land").set("hero", p.av().player).set("id", int64_t(-5)).set("pos", Vec2{2.0f, 0.0f}));
  EXPECT_NEAR(p.av()._shake, 0.175f, 1e-6);
  EXPECT_EQ(p.av().go_age, 0.0);
  EXPECT_EQ(p.av().cine_pitch, -1.0);
  EXPECT_EQ(p.av().cam->far, 200.0f);
  EXPECT_EQ(p.h.fb->buzzes, std::vector<int>{70});
}

TEST(ArenaEvents, TakesAnnounceTheirKind) {
  InPlay p("last");
  const int me = p.av().player;
  struct Case {
    const char* what;
    const char* relic;
    std::string number;  // "" none
    const char* told;    // the HUD's pop, "" none
    const char* sound;
    float db;
  };
  // A tool and a relic both show a number and a pop, but the pop is a fixed "got_tool" for the one
  // and carries the relic's id for the other. A heart shows only a number, and a gem neither.
  const Case cases[] = {
      {"tool", "smoke", "+ " + tx("ar_t_smoke"), "got_tool", "arena_relic", -3.0f},
      {"relic", "might", "+ " + ArenaView::relic_name("might"), "got:might", "arena_relic", -3.0f},
      {"heart", "", "+ " + tx("ar_kit"), "", "card", -2.0f},
      {"gem", "", "", "", "gem", -2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.quiet();
    p.send(Brawl::Event("take")
               .set("id", int64_t(1))
               .set("hero", me)
               .set("pos", Vec2{1.0f, 1.0f})
               .set("power", false)
               .set("what", c.what)
               .set("relic", c.relic));
    // Counting by the start of the line also catches a number with the wrong text, so a gem must
    // show none at all.
    EXPECT_EQ(p.h.hud->count("number:"), c.number.empty() ? 0 : 1);
    if (!c.number.empty()) {
      EXPECT_TRUE(p.told("number:" + c.number));
    }
    if (*c.told) {
      EXPECT_TRUE(p.told(c.told));
    }
    const auto* s = p.h.fb->last(c.sound);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->db, c.db);
    // The buzz and the "took:" line come with each kind of take, whatever its number or sound.
    EXPECT_EQ(p.h.fb->buzzes, std::vector<int>{18});
    EXPECT_EQ(p.h.hud->count("took:"), 1);
  }
}

TEST(ArenaEvents, QuietKindsAndLateEndsLeaveNoTrace) {
  InPlay p("last");
  // The three places differ on purpose: were the player finished again, the view's 4 would turn
  // into the hero's 9.
  p.av().phase = "over";
  p.av().place = 4;
  Brawl::Hero& me = *p.av().my_hero();
  me.alive = false;
  me.place = 9;
  for (auto* kind : {"oath", "gem", "vendetta", "sand_in", "landing", "no_such_kind"}) p.b().events.emplace_back(kind);
  p.b().events.push_back(Brawl::Event("vendetta_end").set("hero", p.av().player));
  // One call has to drain the whole batch, the unknown kind included.
  p.av()._events();
  EXPECT_TRUE(p.b().events.empty());
  EXPECT_TRUE(p.h.hud->told.empty());
  EXPECT_TRUE(p.h.fb->sounds.empty());
  EXPECT_TRUE(p.av()._later.empty());
  EXPECT_EQ(p.av().place, 4) << "a vendetta's end after the result changes nothing";
}

TEST(ArenaEvents, VendettaEndFinishesTheFallenPlayer) {
  InPlay p("last");
  Brawl::Hero& me = *p.av().my_hero();
  me.alive = false;
  me.place = 7;
  // The phase is still "play" here, so the same event that changes nothing after the result now
  // ends the match and copies the hero's place, 7, to the view.
  p.send(Brawl::Event("vendetta_end").set("hero", p.av().player));
  EXPECT_EQ(p.av().phase, "over");
  EXPECT_EQ(p.av().place, 7);
  EXPECT_EQ(p.h.hud->finishes, std::vector<int>{-1});
}

// Each event carries one bad value: a hero index past the end or negative, a NaN position, an
// endless countdown, or a killer who doesn't exist. They go in as one batch, so a bad one must
// neither stop the queue nor leave a trace.
TEST(ArenaEvents, HostileEventsAreSkipped) {
  InPlay p("last");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const int n = int(p.b().heroes.size());
  p.b().events.push_back(Brawl::Event("die").set("id", int64_t(3)).set("hero", n + 4).set("by", 0).set("pos", Vec2{}));
  p.b().events.push_back(Brawl::Event("stand").set("hero", -7).set("pos", Vec2{}));
  p.b().events.push_back(Brawl::Event("star").set("pos", Vec2{nan, 0.0f}).set("radius", 3.0));
  p.b().events.push_back(Brawl::Event("storm_warn").set("zone", 1).set("in", double(INFINITY)));
  p.b().events.push_back(Brawl::Event("die").set("id", int64_t(3)).set("hero", 1).set("by", 9999).set("pos", Vec2{}));
  // Index n is the first one past the end, the nearest miss a range check can have.
  p.b().events.push_back(Brawl::Event("emote").set("hero", n).set("word", "hi"));
  p.av()._events();
  EXPECT_TRUE(p.b().events.empty());
  EXPECT_TRUE(p.h.hud->told.empty());
  EXPECT_TRUE(p.h.fb->sounds.empty());
  EXPECT_EQ(p.av().phase, "play");
  // A sound one after them still plays.
  p.send(Brawl::Event("storm_close"));
  EXPECT_EQ(p.h.fb->count("arena_storm"), 1);
}

TEST(ArenaEvents, EmotesShowTheWordOrAMood) {
  InPlay p("gems");
  // A team-mate beside the camera: seen and near.
  const Brawl::Hero* mate = nullptr;
  // The player is left out so that the bubble belongs to someone else. If several team-mates fit,
  // the last one is kept.
  for (const auto& h : p.b().heroes)
    if (h->alive && h->is_knight() && h->team == p.av().my_team && h->idx != p.av().player) mate = h.get();
  ASSERT_NE(mate, nullptr);
  p.av().cam_target = MapView::v3(mate->unit->pos, 0.6f);
  p.send(Brawl::Event("emote").set("hero", mate->idx).set("word", "well played all"));
  // The closing colon keeps hero 1 from also matching hero 12.
  const std::string said = "say:" + std::to_string(mate->idx) + ":";
  ASSERT_EQ(p.h.hud->count(said), 1);
  EXPECT_EQ(p.h.hud->told.back(), said + MatchView::clean_emote("well played all"));
  // The 15 letters and spaces sent fill the limit, so the cleaned word comes out at exactly
  // EMOTE_MAX.
  EXPECT_EQ(MatchView::clean_emote("well played all").size(), size_t(Profile::EMOTE_MAX));
  p.send(Brawl::Event("emote").set("hero", mate->idx).set("mood", "win"));
  ASSERT_EQ(p.h.hud->count(said), 2);
  // A mood brings no text of its own, so the check is only that some word follows the prefix.
  EXPECT_GT(p.h.hud->told.back().size(), said.size()) << "a bot's word";
}

}  // namespace
}  // namespace qv
