// The squad battle screen without a window: the step loop, start following,
// hit-stops, the event table, culling of effects, spectacle timings and
// leaving, all through the harness's recording fakes.
#include <gtest/gtest.h>

#include <cmath>

#include "net/net_client.hpp"
#include "net/net_sim.hpp"
#include "ui/ui.hpp"
#include "view/world/map_view.hpp"
#include "view/battle/net_fx.hpp"
#include "view/battle/match_harness.hpp"
#include "view/battle/match_plain_hud.hpp"
#include "text/text.hpp"
#include "view/art/unit_view.hpp"

namespace qv {
namespace {

// The fixture keeps only what outlives a single screen: the asset folder that the models and
// animation clips are loaded from, and one static switch of the screen. Each test builds its own
// harness, so battles never share a state.
class MatchViewTest : public ::testing::Test {
 protected:
  void SetUp() override { Ui::set_asset_dir(QV_ASSET_DIR); }
  // The switch is static, so the kill-streak test, which turns it on and leaves it on, would
  // otherwise change the kills of the tests that run after it in this process.
  void TearDown() override { MatchView::plain_kills = false; }
};

Sim::Event ev(std::string_view kind) { return Sim::Event(kind); }

// A hand-made actor at a plane point, stored as the screen stores them.
std::shared_ptr<UnitView> actor(MatchView& mv, int64_t id, int team, Vec2 at) {
  // The same view goes both into the tree as a child and into the screen's table of units: events
  // look their actor up by id, while drawing and removal go through the tree. The ids from 9000 up
  // keep these actors apart from the battle's own. A team below zero makes a ghoul, any other a
  // fighter.
  ActorUnit u;
  u.id = id;
  u.def_id = team >= 0 ? "sayyaf" : "ghoul";
  u.team = team;
  u.pos = {at.x, at.y};
  auto a = UnitView::create(u, Color(1, 1, 1));
  a->position = MapView::v3(at);
  mv.add_child(a);
  mv._units[id] = a;
  return a;
}

// ---- the step loop -----------------------------------------------------------

TEST_F(MatchViewTest, AFrameRunsAtMost240StepsAndCarriesTheRest) {
  MatchHarness h;
  h.start();
  // One step is a thirtieth of a second, so a 10 s frame owes 300 steps. The cap lets 240 of them
  // run, which is 8 s of battle, and the other 2 s stay in the accumulator.
  h.run(1, 10.0);
  EXPECT_EQ(h.mv->steps_last_frame, MatchView::MAX_STEPS);
  EXPECT_NEAR(h.mv->_acc, 10.0 - 240 * Defs::TICK, 1e-6);
  EXPECT_NEAR(h.mv->sim->time, 240 * Defs::TICK, 1e-6);
  // A frame of no length adds no time, so its 60 steps can only be the 2 s carried over from the
  // frame before.
  h.run(1, 0.0);
  EXPECT_EQ(h.mv->steps_last_frame, 60);
  EXPECT_LT(h.mv->_acc, Defs::TICK);
}

TEST_F(MatchViewTest, SpeedScalesBattleTimeButTheControllerGetsRealTime) {
  MatchHarness h;
  RecordingController* ctl = nullptr;
  h.mv->speed = 4.0;
  // The screen owns the controller; the test keeps a bare pointer to it, good for as long as the
  // harness lives. The factory runs inside start, so the pointer is null until then and is checked
  // before use.
  h.mv->make_controller = [&ctl](MatchView&) {
    auto c = std::make_unique<RecordingController>();
    ctl = c.get();
    return c;
  };
  h.start();
  // Sixty frames make one real second. At speed 4 the battle gains 4 s, give or take the one step
  // that may still wait in the accumulator, while the controller counts exactly 1 s.
  h.run(60);
  EXPECT_NEAR(h.mv->sim->time, 4.0, Defs::TICK + 1e-9);
  ASSERT_NE(ctl, nullptr);
  EXPECT_NEAR(ctl->real_time, 1.0, 1e-9);
  // Every step's events went to the controller after the screen; the list is empty.
  EXPECT_FALSE(ctl->kinds.empty());
  EXPECT_TRUE(h.mv->sim->events.empty());
}

TEST_F(MatchViewTest, AFreezeOwesNoTime) {
  MatchHarness h;
  h.start();
  // A hit-stop swallows the frame's time instead of saving it up: no step runs and the accumulator
  // stays at zero, so the battle does not leap ahead once the stop ends. The stop itself wears off
  // by the frame's real length.
  h.mv->_freeze = 0.5;
  h.run(1);
  EXPECT_EQ(h.mv->steps_last_frame, 0);
  EXPECT_EQ(h.mv->_acc, 0.0);
  EXPECT_NEAR(h.mv->_freeze, 0.5 - MatchHarness::DT, 1e-9);
}

TEST_F(MatchViewTest, IntroAndCountdownHoldTheBattleClockAtZero) {
  MatchHarness h;
  h.mv->intro = true;
  h.start();
  EXPECT_DOUBLE_EQ(h.mv->intro_left, Defs::INTRO_TIME);
  EXPECT_TRUE(h.hud->banners.empty());
  // Two frames more than the intro's length, so that rounding can't leave a sliver of it. The
  // countdown starts only when the intro has ended, hence it still holds more than 4.9 s here.
  h.run(int(Defs::INTRO_TIME * 60) + 2);
  EXPECT_EQ(h.mv->sim->time, 0.0);
  EXPECT_EQ(h.mv->intro_left, 0.0);
  EXPECT_GT(h.mv->count_left, 4.9);
  EXPECT_TRUE(h.fb->said("ready"));
  // This stops some ten frames short of the start, where the battle has neither moved nor saved up
  // any time. The 20 frames after it cross the start, and only then does the age of "go" stop
  // being negative.
  h.run(int(Defs::COUNTDOWN * 60) - 10);
  EXPECT_EQ(h.mv->sim->time, 0.0);
  EXPECT_EQ(h.mv->_acc, 0.0);
  EXPECT_LT(h.mv->go_age, 0.0);
  h.run(20);
  EXPECT_GE(h.mv->go_age, 0.0);
  EXPECT_TRUE(h.fb->said("start"));
  EXPECT_GT(h.mv->sim->time, 0.0);
  // The flyover ends over the squad at the battle distance.
  EXPECT_LT(h.mv->cam_dist, 40.0f);
}

TEST_F(MatchViewTest, BattleKindsSetBotsMusicAndBanner) {
  struct Case {
    const char* name;
    bool autoplay, tutorial;
    std::string training, mod;
    std::string music;
    size_t banners;
  };
  // The columns after the mod are the music expected and the number of banners. A tutorial and a
  // training battle play the calm track and have no chant; autoplay and the tutorial open without
  // a banner.
  const Case cases[] = {
      {"plain", false, false, "", "", "battle", 1},
      {"twist", false, false, "", "gem_rush", "battle", 1},
      {"autoplay", true, false, "", "", "battle", 0},
      {"tutorial", false, true, "", "", "calm", 0},
      {"training", false, false, "rami", "", "calm", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MatchHarness h(Json{{"nature", true}});
    h.mv->autoplay = c.autoplay;
    h.mv->intro = c.autoplay;  // ignored in autoplay
    h.mv->is_tutorial = c.tutorial;
    h.mv->training_id = c.training;
    h.mv->mod = c.mod;
    h.start();
    ASSERT_NE(h.mv->sim, nullptr);
    ASSERT_FALSE(h.fb->tracks.empty());
    EXPECT_EQ(h.fb->tracks.back(), "amb_" + c.music);
    EXPECT_EQ(h.mv->_chant != nullptr, c.music == "battle");
    EXPECT_EQ(h.hud->banners.size(), c.banners);
    EXPECT_EQ(h.mv->intro_left, 0.0);
    // With nobody playing, every squad needs a bot and the player's index is -1. Otherwise the
    // player is squad 0 and there is one bot fewer than there are squads.
    if (c.autoplay) {
      EXPECT_EQ(h.mv->player, -1);
      EXPECT_EQ(h.mv->bots->size(), h.mv->sim->squads.size());
    } else {
      EXPECT_EQ(h.mv->player, 0);
      EXPECT_EQ(h.mv->bots->size(), h.mv->sim->squads.size() - 1);
    }
    // A twist does not add a second banner: its text shares the one opening banner, and the colon
    // and space show that both parts are there.
    if (!c.mod.empty()) {
      EXPECT_NE(h.hud->banners[0].find(": "), std::string::npos);
    }
    if (c.tutorial || !c.training.empty()) {
      EXPECT_FALSE(h.mv->record);
    }
  }
}

TEST_F(MatchViewTest, BotEaseFollowsTheKindOfBattle) {
  struct Case {
    bool guided, record;
    double ease;
  };
  // Being guided outranks being recorded: the first case is both and still gets the full ease of
  // 1. A recorded battle takes the ease from the profile, and one that is neither gets none.
  for (const Case c : {Case{true, true, 1.0}, Case{false, true, Profile::bot_ease()}, Case{false, false, 0.0}}) {
    MatchHarness h;
    h.mv->guided = c.guided;
    h.mv->record = c.record;
    h.start();
    for (const auto& b : *h.mv->bots) EXPECT_DOUBLE_EQ(b.ease, c.ease);
  }
}

// ---- online start following --------------------------------------------------

struct Online {
  NetClient client{"ws://127.0.0.1:1/", Json::object()};
  // The client is never opened. Its state and its mirrored battle are planted by hand, so no
  // server is needed; the delay is the wait until the battle starts, and the seat makes the player
  // squad 2.
  explicit Online(double delay) {
    client.state = "playing";
    client.sim = std::make_unique<NetSim>(Json{{"delay", delay}, {"tick", 30}, {"you", 2}}, nullptr);
  }
};

// A screen mirroring an online battle that has started (the connection
// outlives the screen, as the root keeps it).
struct OnlineMatch {
  // The screen holds a plain pointer to this client. Members are destroyed in reverse order, so
  // the connection has to be declared before the harness to be there still while the screen goes.
  Online o{0.0};
  MatchHarness h;
  OnlineMatch() {
    h.mv->net = &o.client;
    h.start();
  }
};

TEST_F(MatchViewTest, OnlineStartWaitGivesIntroAndCountdown) {
  struct Case {
    double wait, intro, count;
    bool gone;
  };
  // The last five seconds of the wait belong to the countdown and whatever is above them to the
  // intro: a wait of 8 s gives 3 s of intro, and the countdown reads 0 until that is over. A wait
  // of 2 s skips the intro and counts from 2, and with no wait the battle has already begun.
  for (const Case c : {Case{8.0, 3.0, 0.0, false}, Case{2.0, 0.0, 2.0, false}, Case{0.0, 0.0, 0.0, true}}) {
    SCOPED_TRACE(c.wait);
    Online o(c.wait);  // outlives the screen
    MatchHarness h;
    h.mv->net = &o.client;
    h.mv->intro = true;
    h.start();
    EXPECT_EQ(h.mv->player, 2);
    EXPECT_EQ(h.mv->bots, nullptr);
    EXPECT_NEAR(h.mv->intro_left, c.intro, 1e-9);
    EXPECT_NEAR(h.mv->count_left, c.count, 1e-9);
    EXPECT_EQ(h.mv->go_age >= 0.0, c.gone);
    EXPECT_EQ(h.fb->said("ready"), c.count > 0.0);
    // A frame keeps following the server; the intro does not run down by itself.
    h.run(1);
    EXPECT_NEAR(h.mv->intro_left, c.intro, 1e-9);
  }
}

TEST_F(MatchViewTest, LeavingDropsMidBattleOnlyWhenQuitting) {
  for (const bool quitting : {true, false}) {
    Online o(0.0);
    MatchHarness h;
    h.mv->net = &o.client;
    h.start();
    if (quitting) h.mv->quit_request();
    // Leaving the tree is what makes the screen let go of its connection. After a quit request the
    // client is left as it was, still playing; without one the screen closes it.
    h.tree.root().remove_child(h.mv.get());
    EXPECT_EQ(o.client.state, quitting ? "playing" : "closed");
  }
}

// ---- hit-stops and kicks -----------------------------------------------------

TEST_F(MatchViewTest, HitStopsMergeInAFrameAndKeepTheirGap) {
  MatchHarness h;
  h.start();
  auto& mv = *h.mv;
  // The gap between hit-stops is measured on the screen's clock, which the test sets by hand as no
  // frame runs here. Two stops at the same moment merge into the longer one: 0.08 and 0.1 give
  // 0.1, not 0.18.
  mv._clock = 10.0;
  mv._hold(0.08, {});
  mv._hold(0.1, {});
  EXPECT_DOUBLE_EQ(mv._freeze, 0.1);
  mv._freeze = 0.0;
  // Half a second after the last stop a new one is refused, and at 0.6 s it is taken. The refused
  // one does not restart the gap, or the one at 10.6 would come only 0.1 s after it and be refused
  // too.
  mv._clock = 10.5;
  mv._hold(0.1, {});
  EXPECT_EQ(mv._freeze, 0.0);
  mv._clock = 10.6;
  mv._hold(0.1, {});
  EXPECT_DOUBLE_EQ(mv._freeze, 0.1);
}

TEST_F(MatchViewTest, PunchOffKeepsShakeAndZoomButNoHoldOrKick) {
  MatchHarness h(Json{{"punch", false}});
  h.start();
  auto& mv = *h.mv;
  mv._clock = 5.0;
  auto e = ev("fuse");
  e.set("squad", 0).set("def", "sayyaf").set("pos", mv.me()->pos + Vec2(3, 0));
  mv._handle(e);
  EXPECT_EQ(mv._freeze, 0.0);
  EXPECT_GE(mv._shake, 0.45f);
  EXPECT_FLOAT_EQ(mv._zoom_punch, 2.4f);
  // The fusion may not have asked for a kick at all, so one is asked for directly, at full
  // strength and close by, to show that the setting alone holds the camera still.
  mv._kick_cam(mv.me()->pos + Vec2(5, 0), 1.0f);
  EXPECT_EQ(glm::length(mv._kick_to), 0.0f);
  EXPECT_EQ(h.hud->fuses.size(), 1u);
  EXPECT_TRUE(h.fb->said("fused"));
}

TEST_F(MatchViewTest, OnlineOnlyBigHoldsStillNearbyActorsBriefly) {
  OnlineMatch om;
  auto& mv = *om.h.mv;
  auto near = actor(mv, 9001, 1, {3, 0});
  auto far = actor(mv, 9002, 1, {30, 0});
  mv._clock = 3.0;
  // The last argument marks a big moment. Online, a small one stops nothing, neither the actors
  // nearby nor the frame.
  mv._hold(0.16, {0, 0}, false);
  EXPECT_EQ(near->still, 0.0f);
  EXPECT_EQ(mv._freeze, 0.0);
  // A big one is cut to half of what was asked, 0.16 to 0.08, and stills only actors near its
  // point: the one 3 units away stops, the one 30 units away moves on.
  mv._hold(0.16, {0, 0}, true);
  EXPECT_FLOAT_EQ(near->still, 0.08f);
  EXPECT_EQ(far->still, 0.0f);
  EXPECT_DOUBLE_EQ(mv._freeze, 0.08);
}

// ---- events ------------------------------------------------------------------

TEST_F(MatchViewTest, HitsFlinchOrHurtAndPuffOncePerGap) {
  MatchHarness h;
  h.start();
  auto& mv = *h.mv;
  const Vec2 p = mv.me()->pos;
  auto a = actor(mv, 9001, 1, p + Vec2(1, 0));
  auto hit = [&](double dmg) {
    auto e = ev("hit");
    e.set("id", int64_t(9001)).set("dmg", dmg).set("pos", p + Vec2(1, 0)).set("by", 0).set("team", 1).set("src", "sayyaf");
    mv._handle(e);
  };
  // Cleared first, so that a busy time above zero can only come from the hits below. The heavier
  // reaction starts at 220 damage; 219.9 is still just a flinch.
  a->_busy = 0.0f;
  hit(219.9);
  EXPECT_EQ(a->_busy, 0.0f);  // a flinch only
  // The hurt reaction needs both clips in the model. Without them this hit is not sent, and the
  // count of hits expected at the end drops from four to three.
  if (a->_has("Hit_A") && a->_has("Hit_B")) {
    hit(220.0);
    EXPECT_GT(a->_busy, 0.0f);
  }
  const int puffs = mv.made["puff"];
  // A full second clears any earlier puff, so the first hit makes one. The second comes 0.04 s
  // later, inside the gap, and makes none, yet it still gets its damage number and its sound.
  mv._clock += 1.0;
  hit(10);
  mv._clock += 0.04;
  hit(10);
  EXPECT_EQ(mv.made["puff"] - puffs, 1);
  EXPECT_EQ(h.hud->damage.size(), a->_has("Hit_A") && a->_has("Hit_B") ? 4u : 3u);
  EXPECT_EQ(h.fb->count("hit"), int(h.hud->damage.size()));
}

TEST_F(MatchViewTest, HiddenAndSilentDeathsLeaveWithoutEffects) {
  MatchHarness h;
  h.start();
  auto& mv = *h.mv;
  const Vec2 p = mv.me()->pos;
  // The first pass hides the actor and sends an ordinary death; the second leaves it in view and
  // marks the death silent. Either one alone must be enough to remove the body with no new effect.
  for (const bool silent : {false, true}) {
    auto a = actor(mv, 9001, 1, p);
    if (!silent) a->visible = false;
    const int made = int(mv._effects.size());
    auto e = ev("die");
    e.set("id", int64_t(9001)).set("pos", p).set("def", "sayyaf").set("team", 1).set("by", 0);
    if (silent) e.set("silent", true);
    mv._handle(e);
    EXPECT_EQ(mv._units.count(9001), 0u);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(int(mv._effects.size()), made);
  }
}

TEST_F(MatchViewTest, KillStreakBuildsWithinThreeSeconds) {
  MatchHarness h;
  h.start();
  auto& mv = *h.mv;
  const Vec2 p = mv.me()->pos;
  int64_t id = 9000;
  // Each kill needs an actor of its own under a new id, because handling the death takes the actor
  // out of the table.
  auto kill = [&](double at) {
    mv._clock = at;
    actor(mv, ++id, 1, p + Vec2(2, 0));
    auto e = ev("die");
    e.set("id", id).set("pos", p + Vec2(2, 0)).set("def", "sayyaf").set("team", 1).set("by", 0);
    mv._handle(e);
    return mv._streak;
  };
  // The window is counted from the kill before, not from the first: 12.9 is 2.9 s after 10.0 and
  // continues the streak, while 15.9 is a full 3 s after 12.9 and starts again at 1.
  EXPECT_EQ(kill(10.0), 1);
  EXPECT_EQ(kill(12.9), 2);
  EXPECT_EQ(kill(15.9), 1);
  // Kills at 16 to 20 s carry the streak from 1 to 6. The sounds end at the fifth, so the sixth
  // plays "ko5" again, and the zoom stays at 1.6 + 0.3 × 4 = 2.8.
  for (int i = 0; i < 5; ++i) kill(16.0 + i);
  EXPECT_EQ(mv._streak, 6);
  EXPECT_EQ(h.fb->sounds.back().name, "ko5");
  EXPECT_FLOAT_EQ(h.fb->sounds.back().db, 2.0f);
  EXPECT_EQ(h.hud->streaks.back(), 6);
  // The zoom punch stops growing after the fourth.
  EXPECT_FLOAT_EQ(mv._zoom_punch, std::max(2.0f, 1.6f + 0.3f * 4));

  // With plain kills on, the death makes no streak pop-up and plays the ordinary sound. The flag
  // is left set here and cleared when the fixture is torn down.
  MatchView::plain_kills = true;
  const int pops = int(h.hud->streaks.size());
  kill(30.0);
  EXPECT_EQ(int(h.hud->streaks.size()), pops);
  EXPECT_EQ(h.fb->sounds.back().name, "die");
}

TEST_F(MatchViewTest, ChestAndEmoteEventsCheckTheirIndexes) {
  OnlineMatch om;
  auto& h = om.h;
  auto& mv = *h.mv;
  auto chest = ev("chest_open");
  // The index arrives with the event and may point past the chest models or below zero; both must
  // be turned away before it is used to look up a model.
  chest.set("chest", int64_t(mv._chests.size() + 5)).set("squad", 0);
  mv._handle(chest);  // beyond the models: ignored
  chest.set("chest", int64_t(-3));
  mv._handle(chest);

  auto emote = [&](int squad, std::string word) {
    auto e = ev("emote");
    e.set("squad", squad).set("word", word);
    mv._handle(e);
  };
  // Three emotes that must not show: the player's own squad, a squad that does not exist, and one
  // that is out of the battle. The player is squad 2 here, so squads 3 and 4 below are others.
  emote(mv.player, "hi");
  emote(99, "hi");
  mv.sim->squads[1]->alive = false;
  emote(1, "hi");
  EXPECT_TRUE(h.hud->emotes.empty());
  emote(3, "abcdefghijklmnop");
  emote(4, "مرحبا يا أصدقائي جميعا");
  ASSERT_EQ(h.hud->emotes.size(), 2u);
  // Words are cut to ten characters, not ten bytes. The Arabic one keeps eight letters and two
  // spaces, which take 18 bytes in UTF-8; a cut by bytes would end it sooner and could split a
  // letter.
  EXPECT_EQ(h.hud->emotes[0], "3:abcdefghij");
  EXPECT_EQ(h.hud->emotes[1], "4:مرحبا يا أ");
}

TEST_F(MatchViewTest, HostileEventsFromTheWireAreIgnored) {
  OnlineMatch om;
  auto& mv = *om.h.mv;
  const double nan = std::nan("");
  const Vec2 bad(float(nan), 0.0f), inf(1.0f, float(INFINITY));
  std::vector<Sim::Event> list;
  for (const char* k : {"hit", "die", "fuse", "spell", "slam", "stun", "bust", "blast", "summon", "warn", "boss",
                        "rampage", "cache_taken", "event"})
    list.push_back(Sim::Event(k).set("pos", bad).set("squad", 0).set("radius", 3.0).set("id", int64_t(1)));
  list.push_back(Sim::Event("thrust").set("from", inf).set("to", Vec2(1, 1)));
  list.push_back(Sim::Event("power").set("kind", "dash").set("squad", 0).set("from", bad).set("to", inf));
  list.push_back(Sim::Event("power").set("kind", "net").set("squad", 0).set("pos", bad));
  list.push_back(Sim::Event("power").set("kind", "slam").set("squad", 0).set("pos", inf).set("radius", 3.0));
  // Squads that don't exist, both as the one knocked out and as the one who did it: an index has
  // to be checked at both ends, since -7 is below any upper limit.
  list.push_back(Sim::Event("bust").set("squad", 42).set("pos", Vec2(1, 1)).set("by", -7));
  list.push_back(Sim::Event("fuse").set("squad", 1 << 20).set("pos", Vec2(1, 1)));
  // This index needs 64 bits. Narrowed to 32 it would become 0 and pass for the first chest, so
  // the range must be checked before any narrowing.
  list.push_back(Sim::Event("chest_ready").set("chest", int64_t(1) << 40));
  list.push_back(Sim::Event("emote").set("squad", -5).set("word", "x"));
  list.push_back(Sim::Event("flood").set("squad", 77).set("time", nan));
  list.push_back(Sim::Event(""));
  list.push_back(Sim::Event("made_up_kind").set("pos", Vec2(1, 1)));
  // Counted beforehand, so that a node left in the tree by any of these events shows up. The
  // frames run at the end show that nothing stored meanwhile upsets a later update.
  const size_t children = mv.child_count();
  mv._handle_all(list);
  EXPECT_TRUE(list.empty());
  // Points that are not real numbers make nothing.
  EXPECT_EQ(mv._effects.size(), 0u) << (mv._effects.empty() ? "" : mv._effects[0].kind);
  EXPECT_LE(mv.child_count(), children);
  EXPECT_TRUE(om.h.hud->results.empty());
  om.h.run(3);
}

TEST_F(MatchViewTest, ThePlayersKnockOutDrainsAndOpensResultsExceptOnTheTrail) {
  for (const bool trail : {false, true}) {
    MatchHarness h;
    if (trail) {
      h.mv->trail = Json{{"chapter", 9}};
    }
    h.start();
    auto& mv = *h.mv;
    if (trail) {  // above the chapters: the last
      EXPECT_EQ(mv.sim->map.name, "trail3");
    }
    auto e = ev("bust");
    e.set("squad", 0).set("pos", mv.me()->pos).set("by", 1);
    mv._handle(e);
    // On the trail the screen neither opens the results nor drains the world's colour. The long
    // buzz of the knock-out comes in both cases.
    EXPECT_EQ(h.hud->results.size(), trail ? 0u : 1u);
    EXPECT_EQ(mv.draining, !trail);
    EXPECT_NE(std::find(h.fb->buzzes.begin(), h.fb->buzzes.end(), 260), h.fb->buzzes.end());
    h.run(60);
    if (!trail) {
      EXPECT_FLOAT_EQ(mv.saturation, MatchView::DRAIN_SAT);
      EXPECT_FLOAT_EQ(mv.brightness, MatchView::DRAIN_BRIGHT);
    }
  }
}

TEST_F(MatchViewTest, ThePlainLayersResultButtonsEmitTheSignals) {
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    MatchHarness h;
    auto hud = std::make_shared<MatchPlainHud>();
    h.mv->hud = hud;
    int again = 0, menu = 0;
    h.mv->play_again.connect([&again] { ++again; });
    h.mv->back_to_menu.connect([&menu] { ++menu; });
    h.start();
    const Vec2 size = h.mv->content;
    auto centre = [](const Rect& r) { return Vec2(r.x + r.w * 0.5f, r.y + r.h * 0.5f); };
    // The layer takes the press even with no results up, but emits nothing; the sum of both
    // counters covers either button.
    EXPECT_EQ(h.tree.press(centre(MatchPlainHud::again_rect(size))), h.mv->layer.get());
    EXPECT_EQ(again + menu, 0);  // no results yet: nothing to press
    hud->show_results(false);
    // One press on the first place and two on the second: the uneven counts tell the buttons
    // apart. English gives 1 again and 2 menu; with the pair mirrored in Arabic it is 2 and 1.
    h.tree.press(centre(MatchPlainHud::again_rect(size)));
    h.tree.press(centre(MatchPlainHud::menu_rect(size)));
    h.tree.press(centre(MatchPlainHud::menu_rect(size)));
    // Arabic mirrors the pair: the right-hand button plays again.
    EXPECT_EQ(again, std::string(lang) == "en" ? 1 : 2);
    EXPECT_EQ(menu, std::string(lang) == "en" ? 2 : 1);
  }
  // The language is shared by the whole program, so it is put back for the tests that follow.
  T::set_lang("en");
}

TEST_F(MatchViewTest, AfterAKnockOutTheCameraFollowsTheLeader) {
  MatchHarness h;
  h.start();
  h.run(30);
  auto& mv = *h.mv;
  EXPECT_EQ(mv._followed(), 0);
  // The squad is marked as out in the battle itself and no event is handled, so the camera's
  // choice has to come from the battle's present state: the first squad of the ranking.
  mv.me()->alive = false;
  EXPECT_EQ(mv._followed(), mv.sim->ranking().front());
}

// ---- effects -----------------------------------------------------------------

// A tick that adds effects and then writes its own: its effect stays where
// it was however far the list grows under it (the address sanitizer's build
// of this test sees any write to a moved one).
TEST_F(MatchViewTest, ATickThatAddsEffectsThenWritesItsOwn) {
  MatchHarness h;
  h.start();
  auto& mv = *h.mv;
  mv._effects.clear();
  int ran = 0;
  mv._add_fx(nullptr, 5.0, "parent").tick = [&mv, &ran](MatchView::Effect& e, float) {
    ++ran;
    for (int i = 0; i < 1000; ++i) mv._add_fx(nullptr, 0.5, "child");
    e.kind = "written";
    e.span = 9.0;
    return true;
  };
  mv._advance_fx(0.1);
  EXPECT_EQ(ran, 1);
  // One parent and its thousand children. The children joined at the back and the parent kept its
  // place in front, with what its tick wrote after they were added.
  ASSERT_EQ(mv._effects.size(), 1001u);
  EXPECT_EQ(mv._effects.front().kind, "written");
  EXPECT_DOUBLE_EQ(mv._effects.front().span, 9.0);
  EXPECT_EQ(mv._effects.back().kind, "child");
}

TEST_F(MatchViewTest, EffectsBeyondTheViewRangeAreNotMade) {
  MatchHarness h;
  h.start();
  auto& mv = *h.mv;
  // Distances count from the point the camera looks at, not from the player or the camera itself.
  // The range ends between 43 and 45 units: the first ring is made, the second is not.
  const glm::vec3 c = mv.cam_target;
  const int before = mv.made["ring"];
  mv._ring_fx(c + glm::vec3(43.0f, 0, 0), Color(1, 1, 1), 0.5f, 10.0f, 0.5f);
  EXPECT_EQ(mv.made["ring"], before + 1);
  mv._ring_fx(c + glm::vec3(45.0f, 0, 0), Color(1, 1, 1), 0.5f, 10.0f, 0.5f);
  EXPECT_EQ(mv.made["ring"], before + 1);

  // Starting the battle plays sounds of its own; clearing them makes the counts below exact.
  h.fb->clear();
  mv._fx_sound("crack", c + glm::vec3(12.9f, 0, 0), false);
  ASSERT_EQ(h.fb->sounds.size(), 1u);
  EXPECT_FLOAT_EQ(h.fb->sounds[0].db, -8.0f);
  // The limit is exclusive, so exactly 13 units is already silent, along either axis of the
  // ground. With the last argument true, distance does not matter and the sound plays at full
  // level.
  mv._fx_sound("crack", c + glm::vec3(13.0f, 0, 0), false);
  mv._fx_sound("crack", c + glm::vec3(0, 0, 13.0f), false);
  EXPECT_EQ(h.fb->sounds.size(), 1u);
  mv._fx_sound("crack", c + glm::vec3(200.0f, 0, 0), true);
  EXPECT_FLOAT_EQ(h.fb->sounds.back().db, 0.0f);
}

TEST_F(MatchViewTest, LowestQualityHasNoImpactOrClipButSlamStillDazes) {
  MatchHarness h(Json{{"quality", 0}});
  h.start();
  auto& mv = *h.mv;
  const Vec2 p = mv.me()->pos;
  auto foe = actor(mv, 9001, 1, p + Vec2(1, 0));
  auto e = ev("power");
  e.set("kind", "slam").set("squad", 0).set("pos", p).set("radius", 3.0).set("fx", "quake");
  mv._handle(e);
  // The lowest quality drops the decoration only. The ring that marks the slam and the daze of the
  // foe inside it tell the player what happened, so they stay.
  EXPECT_EQ(mv.made["impact"], 0);
  EXPECT_EQ(mv.made["baked"], 0);
  EXPECT_GT(mv.made["ring"], 0);
  EXPECT_GT(foe->_dazed, 0.0f);
}

TEST_F(MatchViewTest, FlungBodiesEndSmall) {
  for (const float hard : {1.0f, 2.2f}) {
    MatchHarness h;
    h.start();
    auto& mv = *h.mv;
    auto a = actor(mv, 9001, 1, mv.me()->pos);
    // The body leaves the table of units first, so the fling alone looks after it. It remains in
    // the tree until its effect ends and takes it out.
    mv._units.erase(9001);
    const float s0 = a->scale.x;
    mv._fling(a, mv.me()->pos + Vec2(-1, 0), hard);
    // The loop stops as soon as the body is out of the tree, within a second at most. The test's
    // own pointer keeps it alive, so its last scale can be read: a fifth of its size after a plain
    // fling, a hundredth after a hard one.
    for (int i = 0; i < 60 && a->parent(); ++i) mv._advance_fx(1.0 / 60);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_NEAR(a->scale.x / s0, hard > 1.0f ? 0.01f : 0.2f, 1e-4);
  }
}

TEST_F(MatchViewTest, ANetBurstsAfterItLandsEvenWithAShortHold) {
  MatchHarness h;
  h.start();
  auto& mv = *h.mv;
  auto e = ev("power");
  // The hold of 0.01 s is shorter than the net's flight. Taken as it is, it would burst the net in
  // the air; the burst has to wait until at least 0.05 s after the landing.
  e.set("kind", "net").set("squad", 0).set("pos", mv.me()->pos + Vec2(2, 0)).set("radius", 2.5).set("time", 0.01);
  mv._handle(e);
  // The net is drawn from an animation file. Without the file nothing is made, and there are no
  // timings to compare.
  if (mv.made["net"] == 0) GTEST_SKIP() << "no net animation file in the asset folder";
  const MatchView::Effect* land = nullptr;
  const MatchView::Effect* burst = nullptr;
  for (const auto& f : mv._effects) {
    if (f.kind == "net_land") land = &f;
    if (f.kind == "net_burst") burst = &f;
  }
  ASSERT_NE(land, nullptr);
  ASSERT_NE(burst, nullptr);
  EXPECT_NEAR(land->wait, NetFx::lands_at(), 1e-6);
  EXPECT_GE(burst->wait, land->wait + 0.05 - 1e-6);
}

TEST_F(MatchViewTest, AGuardDomeGoesWithItsSquad) {
  MatchHarness h;
  h.start();
  auto& mv = *h.mv;
  mv._guard_dome(1, 5.0);
  mv._trails(0.1);
  ASSERT_EQ(mv._guards.size(), 1u);
  // Nothing but the squad's life changes between the two updates, so the dome's end is due to that
  // and not to its own time.
  mv.sim->squads[1]->alive = false;
  mv._trails(0.01);
  EXPECT_TRUE(mv._guards.empty());
}

TEST_F(MatchViewTest, SlainGearFliesOnlyInFullDetail) {
  for (const int q : {0, 2}) {
    MatchHarness h(Json{{"quality", q}});
    h.start();
    auto& mv = *h.mv;
    auto a = actor(mv, 9001, 1, mv.me()->pos + Vec2(2, 0));
    mv._drop_gear(a, {1, 0});
    if (q == 0) {
      EXPECT_EQ(mv.made["gear"], 0);
    } else {
      EXPECT_GT(mv.made["gear"], 0) << "a fighter's headgear and held items come off";
      // Two seconds of frames let every piece finish its flight; a piece that never ended would
      // keep the list of effects from emptying.
      for (int i = 0; i < 120; ++i) mv._advance_fx(1.0 / 60);
      EXPECT_EQ(mv.made["gear"] > 0 && mv._effects.empty(), true);
    }
  }
}

TEST_F(MatchViewTest, APotFliesInAnArc) {
  MatchHarness h;
  h.start();
  auto& mv = *h.mv;
  auto pot = std::make_shared<Sim::Proj>();
  pot->id = 777;
  pot->kind = "pot";
  pot->pos = mv.me()->pos;
  pot->aim = mv.me()->pos + Vec2(8, 0);
  mv.sim->projs.push_back(pot);
  // The heights at the throw, halfway and at the aim, 8 units off. A straight line from 1.5 down
  // to 0.5 would pass 1.0 in the middle, so the arc lifts the pot by 1.5 there. No time passes in
  // these updates: the height depends on where the pot is.
  const float heights[] = {1.5f, 2.5f, 0.5f};
  for (int i = 0; i < 3; ++i) {
    pot->pos = mv.me()->pos + Vec2(4.0f * float(i), 0.0f);
    mv._sync(0.0);
    EXPECT_NEAR(mv._projs.at(777)->position.y, heights[i], 1e-4);
  }
  mv.sim->projs.clear();
  mv._sync(0.0);
  EXPECT_EQ(mv._projs.count(777), 0u);
}

TEST_F(MatchViewTest, GemRainMarkerLeavesAfterItsTime) {
  MatchHarness h;
  h.start();
  auto& mv = *h.mv;
  mv.sim->event.kind = "gem_rain";
  auto e = ev("event");
  e.set("kind", "gem_rain").set("pos", mv.me()->pos).set("chest", -1);
  mv._handle(e);
  ASSERT_NE(mv._event_node, nullptr);
  EXPECT_EQ(h.hud->banners.back(), std::string(T::t("ev_gem_rain")));
  for (int i = 0; i < 11 * 60; ++i) mv._advance_fx(1.0 / 60);
  ASSERT_NE(mv._event_node, nullptr);  // the rain still runs at 11.2 s: kept
  // Letting go of the marker lets the same event make a new one. This time the battle no longer
  // has the rain running, so the marker must be gone once its time is up.
  mv._event_node.reset();
  mv._handle(e);
  mv.sim->event.kind = "";
  for (int i = 0; i < int(11.3 * 60); ++i) mv._advance_fx(1.0 / 60);
  EXPECT_EQ(mv._event_node, nullptr);
}

TEST_F(MatchViewTest, StormNewsOncePerChangeAndNotUnderAController) {
  for (const bool guided : {false, true}) {
    MatchHarness h;
    if (guided) h.mv->make_controller = [](MatchView&) { return std::make_unique<RecordingController>(); };
    h.start();
    auto& mv = *h.mv;
    mv.sim->storm_radius = 50.0;
    // The start may already have written to the feed, so only the lines added from here on are
    // counted.
    const size_t feeds = h.hud->feeds.size();
    // The same change reported again is no news, even as its wait runs down from 10 to 9; the wait
    // reaching 0 is. Four reports thus make two lines and one quake, and under a controller none
    // of either.
    mv._storm_news({50.0, 40.0, 10.0});
    mv._storm_news({50.0, 40.0, 9.0});
    mv._storm_news({50.0, 40.0, 0.0});
    mv._storm_news({50.0, 40.0, 0.0});
    EXPECT_EQ(h.hud->feeds.size() - feeds, guided ? 0u : 2u);
    EXPECT_EQ(h.fb->count("quake"), guided ? 0 : 1);
  }
}

TEST_F(MatchViewTest, TheDamHintComesOnce) {
  MatchHarness h;
  h.mv->map_name = "wadi";
  h.start();
  auto& mv = *h.mv;
  const Sim::Cache* sluice = nullptr;
  for (const auto& c : mv.sim->caches)
    if (c.kind == "sluice") sluice = &c;
  ASSERT_NE(sluice, nullptr);
  // The player is put within reach of the winch and stays there for both updates, so a hint tied
  // only to the distance would come twice.
  mv.me()->pos = sluice->pos + Vec2(3, 0);
  const auto hint = std::string(T::t("winch_hint"));
  mv._sync(0.0);
  mv._sync(0.0);
  EXPECT_EQ(std::count(h.hud->feeds.begin(), h.hud->feeds.end(), hint), 1);
}

TEST_F(MatchViewTest, TheWorldSeesTheBattlesFloodAndGates) {
  MatchHarness h;
  h.mv->map_name = "wadi";
  h.start();
  auto& mv = *h.mv;
  mv.sim->open_dam(0);
  // The gates are shut in the battle's map, while the checks below read the world's map: the
  // change can only get there through the update.
  for (auto& g : mv.sim->map.gates) g.shut = true;
  mv._handle_all(mv.sim->events);  // the "flood" event announces it
  mv._sync(0.0);
  EXPECT_EQ(mv.map_view->map->flood_at, mv.sim->map.flood_at);
  for (const auto& g : mv.map_view->map->gates) EXPECT_TRUE(g.shut);
  // The warning of the world's flood phase is not told again.
  EXPECT_EQ(h.hud->banners.back(), std::string(T::t("flood_you")));
}

TEST_F(MatchViewTest, QuickChatGetsAtMostOneNearbyAnswer) {
  MatchHarness h;
  h.start();
  auto& mv = *h.mv;
  // Every squad is put in the battle and within reach, so whether one answers is left to chance
  // alone and the two counts below mean something.
  for (auto& s : mv.sim->squads) {
    s->started = true;
    s->pos = mv.me()->pos + Vec2(2, 0);
  }
  int answers = 0;
  for (int i = 0; i < 40; ++i) {
    // No frame runs in this loop to send the answers off, so the list is emptied by hand;
    // otherwise they would pile up past one.
    mv._replies.clear();
    mv.player_emoted("hi");
    EXPECT_LE(mv._replies.size(), 1u);
    answers += int(mv._replies.size());
  }
  EXPECT_GT(answers, 30);  // with nine squads in reach one nearly always answers
  // Squad 1 answers in 0.01 s, which is less than one frame of a sixtieth of a second, so a single
  // frame is enough to show it.
  mv._replies = {{1, 0.01}};
  h.run(1);
  EXPECT_EQ(h.hud->emotes.size(), 1u);
}

}  // namespace
}  // namespace qv
