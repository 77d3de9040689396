// The trail controller on the squad battle screen, headless: offline choices
// and their timing, the test-advert panel, the end and its result, taps,
// cues, and the online mirror over a client on a fake socket.
#include "view/trail/trail.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "net/net_client.hpp"
#include "net/net_sim.hpp"
#include "net/net_socket_fake.hpp"
#include "net/proto.hpp"
#include "net/trail_net.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/text/font.hpp"
#include "sim/trail_ground.hpp"
#include "sim/trail_rules.hpp"
#include "text/text.hpp"
#include "ui/ads.hpp"
#include "ui/ui.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_harness.hpp"

namespace qv {
namespace {

// The dressing as a recorder.
struct FakeArena : TrailArenaApi {
  static inline std::vector<std::string> cues;
  static inline int syncs = 0;
  void sync() override { ++syncs; }
  void cue(const Json& c) override { cues.push_back(json_str(c, "c", "")); }
  void update(double) override {}
  void draw(Canvas&) override {}
  double veil() const override { return 0.0; }
};

// Adverts as a build without a service sees them: the test panel in debug
// and test builds, nothing in a release build.
struct AdBuild {
  bool was_debug = Ads::debug_build, was_forced = Ads::forced;
  explicit AdBuild(bool test_build) {
    Ads::debug_build = test_build;
    Ads::forced = false;
  }
  ~AdBuild() {
    Ads::debug_build = was_debug;
    Ads::forced = was_forced;
  }
};

struct TrailScreen {
  MatchHarness h;
  int menus = 0;
  std::vector<Json> done;

  TrailArenaMaker real = trail_arena_maker();

  // With `link`, the screen mirrors that connection's battle (it must outlive the screen).
  explicit TrailScreen(Json cfg = Json{{"chapter", 1}, {"run", "r1"}}, bool practice = false,
                       NetClient* link = nullptr) {
    trail_arena_maker() = [](Trail&) { return std::make_unique<FakeArena>(); };
    FakeArena::cues.clear();
    FakeArena::syncs = 0;
    h.mv->net = link;
    h.mv->trail = std::move(cfg);
    h.mv->practice = practice;
    h.mv->back_to_menu.connect([this] { ++menus; });
    h.mv->trail_done.connect([this](const Json& r) { done.push_back(r); });
    h.start();
    h.run(2);
  }
  ~TrailScreen() { trail_arena_maker() = real; }
  Trail& tr() { return *static_cast<Trail*>(h.mv->tutorial.get()); }
  TrailRun& run() { return *tr().run; }
  // The run straight into its offer, the offer standing `t` seconds.
  void offer(double t) {
    run()._offer();
    run().state_t = t;
  }
};

TEST(TrailOffline, TheScreenMakesTheControllerOnTheChaptersMap) {
  struct Case {
    Json chapter;
    const char* map;
    int id;
  };
  // Past either end the nearest chapter; a word or nothing is the first.
  const Case cases[] = {{1, "trail1", 1}, {2, "trail2", 2}, {3, "trail3", 3}, {9, "trail3", 3},
                        {0, "trail1", 1}, {-4, "trail1", 1}, {"two", "trail1", 1}, {nullptr, "trail1", 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.chapter.dump());
    Json cfg = Json{{"run", "r1"}};
    if (!k.chapter.is_null()) cfg["chapter"] = k.chapter;
    TrailScreen s(cfg);
    ASSERT_NE(dynamic_cast<Trail*>(s.h.mv->tutorial.get()), nullptr);
    EXPECT_FALSE(s.tr().online);
    EXPECT_TRUE(s.h.mv->opts.trail);
    EXPECT_EQ(s.h.mv->opts.map, k.map);
    EXPECT_EQ(s.h.mv->sim->map.name, k.map);
    EXPECT_EQ(s.tr().chapter->id, k.id);  // the run and the ground agree
    EXPECT_EQ(s.h.mv->opts.bot_level, 1);
    EXPECT_TRUE(s.h.mv->tutorial->wants_events());
  }
}

TEST(TrailOffline, TheHeadsUpLayerLeavesItsGemAndCoinPlatesToTheTrailsBag) {
  Ui::set_asset_dir(QV_ASSET_DIR);
  for (const bool trail : {false, true}) {
    SCOPED_TRACE(trail ? "trail" : "plain");
    MatchHarness h;
    auto hud = std::make_shared<Hud>();
    h.mv->hud = hud;
    if (trail) h.mv->trail = Json{{"chapter", 1}, {"run", "hud"}};
    h.start();
    hud->set_size(h.mv->content);
    h.run(2);
    // Counts no other control shows, so a text of them is a plate's.
    h.mv->me()->gems = 4321;
    h.mv->me()->coins = 8765;
    h.run(1);
    RecordingCanvas rec(h.mv->content);
    h.mv->layer->draw(rec);
    size_t plates = 0;
    for (const char* n : {"4321", "8765"})
      for (const DrawItem* t : rec.texts(n)) plates += t->bounds.y < 110.0f ? 1 : 0;
    EXPECT_EQ(plates, trail ? 0u : 2u);
    if (!trail) continue;
    // The bag's plate still bumps with the hidden coin counter.
    auto bag_x = [&] {
      rec.clear();
      h.mv->layer->draw(rec);
      const auto found = rec.texts(std::to_string(static_cast<Trail*>(h.mv->tutorial.get())->bag()));
      return found.empty() ? -1.0f : found.front()->bounds.x;
    };
    const float still = bag_x();
    ASSERT_GT(still, 0.0f);
    hud->_bumps["coin"] = 0.0;  // as a coin landing on the counter sets it
    h.run(9);
    EXPECT_LT(bag_x(), still - 4.0f);
  }
}

TEST(TrailOffline, ABoonIsTakenOnlyOnceTheOfferHasStood) {
  TrailScreen s;
  s.offer(0.3);
  ASSERT_EQ(s.run().state, "boon");
  const auto boons = s.run().boons;
  const int picks = s.run().picks_left;
  s.tr().press("boon0");
  EXPECT_EQ(s.run().boons, boons);
  EXPECT_EQ(s.run().picks_left, picks);
  s.run().state_t = 0.4;
  s.tr().press("boon0");
  EXPECT_TRUE(s.run().picks_left < picks || s.run().state != "boon");
  s.tr().press("boon7");  // no such card: nothing
}

TEST(TrailOffline, SyncAppliesTheRunsSpeedAndSteering) {
  TrailScreen s;
  s.run()._speed(0.25);
  s.run().auto_dir = Vec2(1, 0);
  s.tr().update(0.0);
  EXPECT_DOUBLE_EQ(s.h.mv->speed, 0.25);
  EXPECT_EQ(s.tr().auto_dir.x, 1.0f);
  EXPECT_GT(FakeArena::syncs, 0);
  // A speed set by someone else stays until the run's counter moves again.
  s.h.mv->speed = 1.0;
  s.tr().update(0.0);
  EXPECT_DOUBLE_EQ(s.h.mv->speed, 1.0);
}

TEST(TrailOffline, ReviveShowsTheTestPanelThenTheSquadRises) {
  struct Case {
    const char* name;
    bool test_build;
  };
  for (const Case k : {Case{"test build", true}, Case{"release without a service", false}}) {
    SCOPED_TRACE(k.name);
    AdBuild ads(k.test_build);
    TrailScreen s;
    s.run().stage = 3;
    s.run()._down();
    ASSERT_EQ(s.run().state, "down");
    s.tr().press("revive");
    if (!k.test_build) {
      EXPECT_FALSE(Trail::ads_offered());
      EXPECT_LT(s.tr().ad_t, 0.0);
      EXPECT_EQ(s.h.fb->count("tick"), 0);  // the press itself is refused: nothing to offer
      EXPECT_FALSE(s.run().revived);
      continue;
    }
    EXPECT_DOUBLE_EQ(s.tr().ad_t, 0.0);
    EXPECT_FALSE(s.tr().ad_real);
    for (int i = 0; i < 21; ++i) s.tr().update(0.1);
    EXPECT_EQ(s.run().state, "down");  // 2.1 s: still watching
    EXPECT_TRUE(s.tr().tap(*s.h.hud, Vec2(640, 360)));  // taps are swallowed meanwhile
    s.tr().update(0.15);
    EXPECT_LT(s.tr().ad_t, 0.0);
    EXPECT_TRUE(s.run().revived);
    EXPECT_NE(s.run().state, "down");
    // A second fall offers no second rise.
    s.run()._down();
    s.tr().press("revive");
    EXPECT_LT(s.tr().ad_t, 0.0);
  }
}

TEST(TrailOffline, RerollsFreeThenByAdvertThenGone) {
  AdBuild ads(true);
  TrailScreen s;
  s.offer(0.5);
  s.run().rerolls = 1;
  s.run().paid_left = 1;
  s.tr().press("reroll");
  EXPECT_EQ(s.run().rerolls, 0);
  EXPECT_LT(s.tr().ad_t, 0.0);
  s.tr().press("reroll");  // no free one left: the advert
  EXPECT_EQ(s.tr().ad_for, "reroll");
  for (int i = 0; i < 23; ++i) s.tr().update(0.1);
  EXPECT_EQ(s.run().paid_left, 0);
  const auto boons = s.run().boons;
  s.tr().press("reroll");  // none of either kind: nothing
  EXPECT_LT(s.tr().ad_t, 0.0);
  EXPECT_EQ(s.run().boons, boons);
}

TEST(TrailOffline, FinishEmitsTheResultAndLeavesOnce) {
  struct Case {
    const char* name;
    bool practice;
    bool double_it;
  };
  for (const Case k : {Case{"counting", false, true}, Case{"practice", true, true}}) {
    SCOPED_TRACE(k.name);
    AdBuild ads(true);
    TrailScreen s(Json{{"chapter", 1}, {"run", "r1"}}, k.practice);
    s.run().stage = 5;
    s.run().cleared = 4;
    s.run().me().coins = 40;
    s.run()._end("banked");
    ASSERT_EQ(s.run().state, "end");
    ASSERT_GT(s.run().payout, 0);
    if (k.double_it) {
      s.tr().press("double");
      for (int i = 0; i < 23; ++i) s.tr().update(0.1);
    }
    EXPECT_EQ(s.tr().doubled, !k.practice);
    s.tr().finish();
    s.tr().finish();
    s.tr().press("done");
    ASSERT_EQ(s.done.size(), 1u);
    EXPECT_EQ(s.menus, 1);
    const Json& r = s.done.front();
    EXPECT_EQ(json_bool(r, "practice"), k.practice);
    EXPECT_EQ(json_bool(r, "doubled"), !k.practice);
    EXPECT_EQ(json_int(r, "payout"), s.run().payout * (k.practice ? 1 : 2));
    EXPECT_FALSE(json_bool(r, "online"));
    EXPECT_FALSE(json_bool(r, "paid"));
    EXPECT_EQ(json_str(r, "outcome"), "banked");
    EXPECT_EQ(json_str(r, "run"), "r1");
    EXPECT_DOUBLE_EQ(s.h.mv->speed, 1.0);
  }
}

TEST(TrailOffline, FinishWithoutAnOutcomeSendsNoResult) {
  TrailScreen s;
  s.tr().finish();
  EXPECT_TRUE(s.done.empty());
  EXPECT_EQ(s.menus, 1);
}

TEST(TrailOffline, TapsPressTheLastFramesControlsOrAreSwallowedByOverlays) {
  TrailScreen s;
  s.tr()._rects["quit"] = Rect{30, 96, 56, 50};
  // Outside any control: passed on in a fight, swallowed under an overlay.
  s.run().state = "fight";
  EXPECT_FALSE(s.tr().tap(*s.h.hud, Vec2(600, 400)));
  for (const char* st : {"boon", "camp", "down", "end"}) {
    s.run().state = st;
    EXPECT_TRUE(s.tr().tap(*s.h.hud, Vec2(600, 400))) << st;
  }
  s.run().state = "fight";
  auto taps = [&] { return std::count(s.h.fb->feels.begin(), s.h.fb->feels.end(), "tap"); };
  EXPECT_TRUE(s.tr().tap(*s.h.hud, Vec2(50, 110)));
  EXPECT_EQ(taps(), 1);
  EXPECT_NE(s.run().state, "fight");  // the run took the quit
  EXPECT_DOUBLE_EQ(s.tr()._pressed["quit"], 0.0);
  // Closing swallows everything and presses nothing.
  s.tr()._closing = true;
  EXPECT_TRUE(s.tr().tap(*s.h.hud, Vec2(50, 110)));
  EXPECT_EQ(taps(), 1);
}

TEST(TrailOffline, CuesPlayOnTheScreenOrGoToTheArena) {
  T::set_lang("en");
  TrailScreen s;
  s.tr()._cue(Json{{"c", "banner"}, {"key", "tr_given_unlocked"}, {"args", Json::array({Json{{"unit", "rami"}}})},
                   {"col", "#FFD23F"}});
  ASSERT_FALSE(s.h.hud->banners.empty());
  EXPECT_EQ(s.h.hud->banners.back(), T::f("tr_given_unlocked", std::string(T::unit_name("rami"))));
  EXPECT_EQ(s.h.hud->banner_cols.back(), Color::rgb(0xFFD23F));
  s.tr()._cue(Json{{"c", "feed"}, {"key", "tr_stage_short"}, {"args", Json::array({3, 20})}});
  EXPECT_EQ(s.h.hud->feeds.back(), T::f("tr_stage_short", 3, 20));
  s.tr()._cue(Json{{"c", "sfx"}, {"n", "reward"}, {"db", -3.0}});
  EXPECT_EQ(s.h.fb->count("reward"), 1);
  s.tr()._cue(Json{{"c", "card"}});
  EXPECT_DOUBLE_EQ(s.tr()._card, 0.0);
  s.tr()._cue(Json{{"c", "collected"}, {"kind", "gem"}, {"pos", Json::array({1.0, 2.0})}});
  EXPECT_EQ(s.h.hud->collects.back(), "gem");
  const int rings = s.h.mv->made["ring"];
  s.tr()._cue(Json{{"c", "boss_down"}, {"pos", Json{{"_v", Json::array({0.0, 0.0})}}}});
  EXPECT_GE(s.h.mv->_shake, 1.0f);
  s.tr()._cue(Json{{"c", "elite"}, {"pos", "nowhere"}});  // a bad point makes nothing
  EXPECT_GE(s.h.mv->made["ring"], rings);
  for (const char* k : {"spikes", "drop", "burn"}) s.tr()._cue(Json{{"c", k}});
  EXPECT_EQ(FakeArena::cues, (std::vector<std::string>{"spikes", "drop", "burn"}));
  // Hostile cues change nothing and crash nothing.
  for (const Json& bad : {Json(3), Json::array(), Json{{"c", 5}}, Json{{"c", "banner"}, {"args", "x"}}})
    s.tr()._cue(bad);
  s.tr().update(3.0);
  EXPECT_LT(s.tr()._card, 0.0);  // the title card is gone after 2.4 s
}

TEST(TrailOffline, AnAutoRunThroughTheScreenEndsWithAResultWithinTheCap) {
  TrailScreen s(Json{{"chapter", 1}, {"run", "auto1"}, {"auto", true}});
  for (int i = 0; i < 60 * 60 * 12 && s.done.empty() && s.menus == 0; ++i) s.h.run(1);
  ASSERT_EQ(s.done.size(), 1u);
  EXPECT_EQ(s.menus, 1);
  const Json& r = s.done.front();
  for (const char* k : {"chapter", "stage", "cleared", "outcome", "bag", "payout", "roster", "doubled", "ad", "online",
                        "practice", "paid"})
    EXPECT_TRUE(r.contains(k)) << k;
  EXPECT_FALSE(json_str(r, "outcome").empty());
  EXPECT_LE(json_int(r, "payout"), TrailRules::cap(1, int(json_int(r, "cleared")), false, false));
}

// ---- online ------------------------------------------------------------------------

// The controller switched to mirroring a client on a fake socket.
struct OnlineTrail {
  clock::FakeClock clk{1767225600, 1'000'000};
  FakeNet fake;
  NetClient c{"ws://match.test/", Json{{"battle", "trail"}}, fake.maker()};
  TrailScreen s;
  Sim src_sim;
  TrailRun src;  // the server's run

  OnlineTrail()
      : src_sim(7, 0, Sim::Options::from_json(TrailRun::sim_opts(Json{{"chapter", 1}}, {"sayyaf", "rami", "tajir"}, {}))),
        src(src_sim, 0, Json{{"chapter", 1}}) {
    c.open();
    fake.open_last();
    c.poll(0.05);
    fake.push(NetProto::json_msg(NetProto::S_START, Json{{"match", 5}, {"ticket", "0123456789abcdef"}, {"battle", "trail"}}));
    c.poll(0.05);
    s.tr().online = true;
    s.tr().net = &c;
  }
  // The server's snapshot as the client keeps it.
  void snap(bool with_ground = true) {
    Json w = TrailRun::to_wire(src.snapshot());
    if (!with_ground) w.erase("ground");
    Json body = Json{{"run", NetProto::wire(w)}};
    fake.push(NetProto::json_msg(NetProto::S_TRAIL, body));
    c.poll(0.0);
  }
  std::vector<Json> choices() {
    std::vector<Json> out;
    for (const auto& m : fake.last().sent)
      if (!m.empty() && m[0] == NetProto::C_TRAIL) out.push_back(NetProto::json_of(m));
    return out;
  }
};

TEST(TrailOnline, AdoptionFollowsTheCounterCampsAndGround) {
  OnlineTrail o;
  o.src.sim.choose(0, 0);
  for (int i = 0; i < 120 && o.src.stage < 1; ++i) o.src.frame(1.0 / 30.0);
  ASSERT_GE(o.src.stage, 1);
  o.src.camps_passed = 0;
  o.snap();
  o.s.tr().update(0.0);
  EXPECT_EQ(o.s.tr().stage(), o.src.stage);
  EXPECT_EQ(o.s.tr().camps_passed(), 0);  // "camps" 1 on the wire
  ASSERT_TRUE(o.s.run().ground);
  const size_t props = o.s.run().ground->props.size();
  // A snapshot without ground keeps the ground adopted before.
  o.src.camps_passed = 1;
  o.src.ground->props.clear();
  o.snap(false);
  o.s.tr().update(0.0);
  EXPECT_EQ(o.s.tr().camps_passed(), 1);
  EXPECT_EQ(o.s.run().ground->props.size(), props);
  // No new counter: nothing adopted, the state clock runs on locally.
  o.src.camps_passed = 0;
  const double st = o.s.tr().state_t();
  o.s.tr().update(0.25);
  EXPECT_EQ(o.s.tr().camps_passed(), 1);
  EXPECT_NEAR(o.s.tr().state_t(), st + 0.25, 1e-9);
  // Clocks: a near server clock keeps the local one, a far one wins.
  o.src.camps_passed = 1;
  o.src.state = o.s.run().state;
  o.src.stage = o.s.run().stage;
  o.src.state_t = o.s.tr().state_t() + 0.4;
  o.snap(false);
  o.s.tr().update(0.0);
  EXPECT_NEAR(o.s.tr().state_t(), st + 0.25, 1e-9);
  o.src.state_t = st + 5.0;
  o.snap(false);
  o.s.tr().update(0.0);
  EXPECT_NEAR(o.s.tr().state_t(), st + 5.0, 1e-6);
}

TEST(TrailOnline, ChoicesWaitCarryTheOfferKeyAndAreGivenUpAfterFourSeconds) {
  AdBuild ads(true);
  OnlineTrail o;
  o.s.offer(0.5);
  o.s.tr().press("boon1");
  o.s.tr().press("boon0");  // the first still waits
  auto sent = o.choices();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(json_str(sent[0], "a"), "pick");
  EXPECT_EQ(json_int(sent[0], "i"), 1);
  EXPECT_EQ(json_str(sent[0], "key"), o.s.run().offer_key());
  for (int i = 0; i < 41; ++i) o.s.tr().update(0.1);
  EXPECT_TRUE(o.s.tr()._asked.empty());
  o.s.tr().press("boon0");
  sent = o.choices();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(json_int(sent[1], "i"), 0);
  // The server's answer (a changed offer) clears the wait and is measured.
  o.src.state = "fight";
  o.snap();
  o.s.tr().update(0.0);
  EXPECT_TRUE(o.s.tr()._asked.empty());
  EXPECT_EQ(o.s.tr().choices_answered, 1);
  EXPECT_GE(o.s.tr().choice_rtt, 0.0);
  // A paid reroll after its advert carries "paid" and the key; the run is never stepped here.
  o.s.offer(0.5);
  o.s.run().rerolls = 0;
  o.s.run().paid_left = 2;
  o.s.tr().press("reroll");
  for (int i = 0; i < 23; ++i) o.s.tr().update(0.1);
  sent = o.choices();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(json_str(sent[2], "a"), "reroll");
  EXPECT_TRUE(json_bool(sent[2], "paid"));
  EXPECT_EQ(o.s.run().paid_left, 2);
}

TEST(TrailOnline, AnAutoRunThatIsDownRisesByAnAdvertOrGivesUpWithoutOne) {
  struct Case {
    bool ads, revived;
    const char* sent;  // the choice sent, "" none
    bool advert;
  };
  const Case cases[] = {{true, false, "", true}, {false, false, "give_up", false}, {true, true, "give_up", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ads ") + (c.ads ? "on" : "off") + (c.revived ? ", risen once" : ""));
    AdBuild ads(c.ads);
    OnlineTrail o;
    o.s.tr().cfg["auto"] = true;
    o.s.run().state = "down";
    o.s.run().state_t = 0.6;
    o.s.run().revived = c.revived;
    o.s.tr().update(0.0);
    const auto sent = o.choices();
    if (*c.sent) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(json_str(sent[0], "a"), c.sent);
    } else {
      EXPECT_TRUE(sent.empty());
    }
    EXPECT_EQ(o.s.tr().ad_t >= 0.0, c.advert);
  }
}

TEST(TrailOnline, PredictionCuesAndEventsComeFromTheClient) {
  OnlineTrail o;
  ASSERT_TRUE(o.c.sim);
  o.s.run().state = "fight";
  o.s.run().speed = 1.0;
  o.s.tr().update(0.0);
  EXPECT_TRUE(o.c.sim->predict);
  o.s.run().state = "boon";
  o.s.tr().update(0.0);
  EXPECT_FALSE(o.c.sim->predict);
  o.s.run().state = "fight";
  o.s.run().speed = 0.3;
  o.s.tr().update(0.0);
  EXPECT_FALSE(o.c.sim->predict);
  o.c.trail_cues = Json::array({Json{{"c", "collected"}, {"kind", "coin"}, {"pos", Json::array({3.0, 4.0})}},
                                Json{{"c", "spikes"}, {"id", 4}}});
  o.c.trail_events = Json::array({Json{{"t", "warn"}, {"kind", "ring"}, {"pos", Json{{"_v", Json::array({1.0, 1.0})}}}, {"radius", 2.0}}});
  const size_t events = o.s.h.mv->sim->events.size();
  o.s.tr().update(0.0);
  EXPECT_EQ(o.s.h.hud->collects.back(), "coin");
  EXPECT_EQ(FakeArena::cues.back(), "spikes");
  EXPECT_TRUE(o.c.trail_cues.empty());
  EXPECT_TRUE(o.c.trail_events.empty());
  ASSERT_EQ(o.s.h.mv->sim->events.size(), events + 1);
  EXPECT_TRUE(o.s.h.mv->sim->events.back().is("warn"));
}

TEST(TrailOnline, DoneWaitsForThePaymentAndDoubleCarriesItsTicket) {
  struct Case {
    const char* name;
    bool ok;
    bool doubled;
  };
  for (const Case k : {Case{"paid", true, false}, Case{"unpaid", false, false}, Case{"doubled", true, true}}) {
    SCOPED_TRACE(k.name);
    AdBuild ads(true);
    OnlineTrail o;
    o.s.run().stage = 5;
    o.s.run().me().coins = 30;
    o.s.run()._end("banked");
    if (k.doubled) {
      o.s.tr().ad_ticket = "tk1";
      o.s.tr().press("double");
      for (int i = 0; i < 23; ++i) o.s.tr().update(0.1);
      const auto sent = o.choices();
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(json_str(sent[0], "a"), "double");
      EXPECT_EQ(json_str(sent[0], "ad"), "tk1");
      EXPECT_TRUE(o.s.tr()._done_sent);
    } else {
      o.s.tr().press("done");
      ASSERT_EQ(o.choices().size(), 1u);
      EXPECT_EQ(json_str(o.choices()[0], "a"), "done");
    }
    o.s.tr().press("done");  // no answer yet, link alive: stays
    EXPECT_EQ(o.s.menus, 0);
    o.c.trail_paid = Json{{"ok", k.ok}};
    const int coins = o.s.h.fb->count("coin");
    o.s.tr().update(0.0);
    EXPECT_EQ(json_bool(o.s.tr().paid, "ok"), k.ok);
    EXPECT_EQ(o.s.h.fb->count("coin"), coins + (k.ok ? 1 : 0));
    EXPECT_EQ(json_bool(TrailNet::given, "failed"), !k.ok);
    o.s.tr().press("done");
    o.s.tr().press("done");
    EXPECT_EQ(o.s.menus, 1);
    ASSERT_EQ(o.s.done.size(), 1u);
    EXPECT_TRUE(json_bool(o.s.done[0], "online"));
    EXPECT_TRUE(json_bool(o.s.done[0], "paid"));
    EXPECT_EQ(json_bool(o.s.done[0], "doubled"), k.doubled);
    TrailNet::reset();
  }
}

// The whole online path through the screen: the client's replica is the
// screen's battle, the frames poll the socket, the layer's presses reach the
// controller, and the choices go out on the socket.
struct ServedTrail {
  clock::FakeClock clk{1767225600, 1'000'000};
  FakeNet fake;
  NetClient c{"ws://match.test/", Json{{"battle", "trail"}}, fake.maker()};
  Sim src_sim;
  TrailRun src;  // the server's run
  std::unique_ptr<TrailScreen> s;

  ServedTrail()
      : src_sim(7, 0, Sim::Options::from_json(TrailRun::sim_opts(Json{{"chapter", 2}}, {"sayyaf", "rami", "tajir"}, {}))),
        src(src_sim, 0, Json{{"chapter", 2}}) {
    c.open();
    fake.open_last();
    c.poll(0.05);
    fake.push(NetProto::json_msg(NetProto::S_START, Json{{"match", 8},
                                                         {"ticket", "0123456789abcdef"},
                                                         {"battle", "trail"},
                                                         {"map", "trail2"},
                                                         {"you", 0}}));
    c.poll(0.05);
    s = std::make_unique<TrailScreen>(Json{{"chapter", 2}, {"run", "net1"}}, false, &c);
  }
  void snap(Json extra = Json::object()) {
    extra["run"] = NetProto::wire(TrailRun::to_wire(src.snapshot()));
    fake.push(NetProto::json_msg(NetProto::S_TRAIL, extra));
  }
  std::vector<Json> sent() {
    std::vector<Json> out;
    for (const auto& m : fake.last().sent)
      if (!m.empty() && m[0] == NetProto::C_TRAIL) out.push_back(NetProto::json_of(m));
    return out;
  }
  // One frame of the screen, then the layer drawn as the window would.
  std::vector<std::string> frame() {
    s->h.run(1);
    RecordingCanvas rec(s->h.mv->content);
    s->h.mv->layer->draw(rec);
    std::vector<std::string> keys;
    for (const auto& [k, r] : s->tr()._rects) keys.push_back(k);
    return keys;
  }
  bool press(const std::string& key) {
    const auto& rects = s->tr()._rects;
    auto it = rects.find(key);
    if (it == rects.end()) return false;
    s->h.mv->layer->pressed.emit(it->second.center());
    return true;
  }
};

TEST(TrailOnline, TheScreenMirrorsAServedRunFromTheFirstSnapshotToDone) {
  Ui::set_asset_dir(QV_ASSET_DIR);
  AdBuild ads(false);  // no advert buttons beside "done"
  ServedTrail o;
  TrailScreen& s = *o.s;
  ASSERT_TRUE(o.c.sim);
  EXPECT_EQ(s.h.mv->sim, o.c.sim.get());
  EXPECT_EQ(s.h.mv->sim->map.name, "trail2");
  ASSERT_TRUE(s.tr().online);
  // The first snapshot: the run is adopted as the server has it.
  o.src.sim.choose(0, 0);
  for (int i = 0; i < 200 && !(o.src.stage >= 1 && o.src.state == "fight"); ++i) o.src.frame(1.0 / 30.0);
  ASSERT_EQ(o.src.state, "fight");
  o.snap();
  EXPECT_EQ(o.frame(), std::vector<std::string>({"quit"}));
  EXPECT_EQ(s.tr().stage(), o.src.stage);
  EXPECT_EQ(s.tr().state(), "fight");
  ASSERT_TRUE(s.run().ground);
  // An offer: the card pressed on the layer goes out with the offer's key, once.
  o.src._offer();
  o.src.state_t = 1.0;
  o.snap();
  const auto keys = o.frame();
  ASSERT_EQ(s.tr().state(), "boon");
  ASSERT_TRUE(o.press("boon0")) << ::testing::PrintToString(keys);
  ASSERT_TRUE(o.press("boon1"));  // still waiting for the first
  auto sent = o.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(json_str(sent[0], "a"), "pick");
  EXPECT_EQ(json_int(sent[0], "i"), 0);
  EXPECT_EQ(json_str(sent[0], "key"), o.src.offer_key());
  EXPECT_EQ(s.run().state, "boon");  // the mirror never takes it itself
  // The server takes it; its next snapshot answers the wait.
  ASSERT_TRUE(o.src.pick(0));
  o.snap();
  o.frame();
  EXPECT_EQ(s.run().offer_key(), o.src.offer_key());
  EXPECT_TRUE(s.tr()._asked.empty());
  EXPECT_EQ(s.tr().choices_answered, 1);
  // The end: "done" is sent, the button waits for the payment, then leaves once.
  o.src._end("banked");
  o.src.state_t = 2.0;
  o.snap();
  ASSERT_EQ(o.frame(), std::vector<std::string>({"done"}));
  ASSERT_TRUE(o.press("done"));
  sent = o.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(json_str(sent[1], "a"), "done");
  EXPECT_TRUE(o.frame().empty());  // counting: nothing to press
  EXPECT_EQ(s.menus, 0);
  o.fake.push(NetProto::json_msg(NetProto::S_TRAIL, Json{{"paid", Json{{"ok", true}}}}));
  ASSERT_EQ(o.frame(), std::vector<std::string>({"done"}));
  EXPECT_TRUE(json_bool(s.tr().paid, "ok"));
  ASSERT_TRUE(o.press("done"));
  o.press("done");
  EXPECT_EQ(s.menus, 1);
  ASSERT_EQ(s.done.size(), 1u);
  EXPECT_EQ(json_str(s.done[0], "outcome"), "banked");
  EXPECT_TRUE(json_bool(s.done[0], "online"));
  EXPECT_TRUE(json_bool(s.done[0], "paid"));
  EXPECT_EQ(o.sent().size(), 2u);
  TrailNet::reset();
}

TEST(TrailOnline, ALostLinkLetsThePlayerLeaveWithoutPayment) {
  OnlineTrail o;
  o.s.run()._end("lost");
  o.s.tr().press("done");
  o.s.tr().press("done");
  EXPECT_EQ(o.s.menus, 0);
  o.c.state = "failed";
  o.s.tr().press("done");
  EXPECT_EQ(o.s.menus, 1);
  ASSERT_EQ(o.s.done.size(), 1u);
  EXPECT_FALSE(json_bool(o.s.done[0], "paid"));
}


// Each blessing's Arabic note with a percent: the sign stays on the left of
// its number ("+25") and the Arabic percent sign on the reading side, left of
// the digits, as in the notes whose number has no sign ("35٪").
TEST(TrailNotes, ArabicPercentsStandOnTheReadingSideOfTheirNumbers) {
  Fonts::set_dir(std::string(QV_ASSET_DIR) + "/fonts");
  T::set_lang("ar");
  const Font& f = *Ui::font(800);
  int checked = 0;
  for (const auto& bl : TrailRun::BLESS) {
    const std::string note(T::t("tr_bd_" + std::string(bl.id)));
    const size_t pct = note.find("٪");
    if (pct == std::string::npos) continue;
    SCOPED_TRACE(note);
    const std::u32string u = utf8_to_u32(note);
    const ShapedLine l = TextShaper::shape_uncached(f, note, 18);
    auto x_of = [&](size_t i) {
      for (const ShapedGlyph& g : l.glyphs)
        if (g.cluster == i) return g.x;
      return -1.0f;
    };
    size_t p = 0, digit = u.size();
    for (size_t i = 0; i < u.size(); ++i) {
      if (u[i] == U'٪') p = i;
      if (digit == u.size() && u[i] >= U'0' && u[i] <= U'9') digit = i;
    }
    ASSERT_LT(digit, u.size());
    EXPECT_LT(x_of(p), x_of(digit)) << "the percent sign left of the number";
    if (digit > 0 && u[digit - 1] == U'+') {
      EXPECT_LT(x_of(digit - 1), x_of(digit)) << "the sign on the number's left";
    }
    ++checked;
  }
  EXPECT_GE(checked, 4);
  T::set_lang("en");
}


// The event line shows through a fight; while the offer, the camp or the
// fall stands, whose title takes the line's place, it gives way.
TEST(TrailOffline, TheEventLineGivesWayToTheOverlaysTitles) {
  Ui::set_asset_dir(QV_ASSET_DIR);
  MatchHarness h;
  auto hud = std::make_shared<Hud>();
  h.mv->hud = hud;
  h.mv->trail = Json{{"chapter", 1}, {"run", "line"}};
  h.start();
  hud->set_size(h.mv->content);
  h.run(2);
  Trail& tr = *static_cast<Trail*>(h.mv->tutorial.get());
  const std::string line = "Stage 2 of 20";
  auto shown = [&] {
    hud->banner(line, Hud::GOLD);
    hud->banner_now->age = 1.0;
    RecordingCanvas rec(h.mv->content);
    h.mv->layer->draw(rec);
    return !rec.texts(line).empty() && !hud->_banner_plate().empty();
  };
  for (const char* st : {"fight", "boon", "camp", "down"}) {
    SCOPED_TRACE(st);
    tr.run->state = st;
    tr.run->state_t = 1.0;
    EXPECT_EQ(shown(), std::string(st) == "fight");
  }
}

}  // namespace
}  // namespace qv
