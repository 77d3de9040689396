// Pictures of the squad battle screen drawn under Mesa into build/match/: an
// oasis mid-fight in both languages and at a wide screen, the power effects,
// the storm square, the drained world and the intro's flyover. The checks
// are that each picture is drawn and not blank; the pictures are for eyes.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/clock.hpp"
#include "core/files.hpp"
#include "net/net_client.hpp"
#include "net/net_socket_fake.hpp"
#include "net/proto.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/world/map_view.hpp"
#include "tests/view/battle/match_render_fixture.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_harness.hpp"
#include "view/battle/match_plain_hud.hpp"

namespace qv {
namespace {

class MatchViewRender : public render_test::RenderTest {};

// A local battle on a screen of its own: squad 0 is played by a bot through
// the plain heads-up layer's stick, as a thumb would.
struct Battle : render_test::Shot<MatchPlainHud> {
  std::unique_ptr<BotBrain> thumb;

  using Shot::Shot;
  void start() {
    Shot::start();
    if (h.mv->player >= 0) thumb = std::make_unique<BotBrain>(*h.mv->sim, h.mv->player, 99);
  }
  // Frames of one step each, the thumb thinking before every one.
  void play(double seconds) {
    const int n = int(seconds * 30.0);
    for (int i = 0; i < n; ++i) {
      if (thumb && h.mv->count_left <= 0.0 && h.mv->intro_left <= 0.0) {
        thumb->update(Defs::TICK);
        if (const auto* s = h.mv->me()) {
          hud->stick = s->move;
          hud->turbo_on = s->turbo_held;
        }
      }
      h.tree.frame(Defs::TICK);
    }
  }
  bool save(const std::string& name) { return save_to("match", name); }
};

TEST_F(MatchViewRender, OasisMidFightInBothLanguages) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    Battle b(1280, 720, {1280, 720});
    b.h.mv->map_name = "oasis";
    b.start();
    b.play(40.0);
    ASSERT_FALSE(b.h.mv->_units.empty());
    EXPECT_FALSE(b.h.mv->_pickups.empty());
    EXPECT_TRUE(b.save(std::string("oasis_fight_") + lang + ".png"));
  }
}

TEST_F(MatchViewRender, WideScreenBigOasis) {
  Battle b(2400, 1080, {1600, 720});
  b.h.mv->map_name = "oasis+big";
  b.start();
  b.play(30.0);
  EXPECT_TRUE(b.save("oasis_big_2400.png"));
}

TEST_F(MatchViewRender, PowerEffects) {
  Battle b(1280, 720, {1280, 720});
  b.start();
  b.play(2.0);
  auto& mv = *b.h.mv;
  const Vec2 p = mv.me()->pos;
  auto slam = Sim::Event("power");
  slam.set("kind", "slam").set("squad", 1).set("pos", p + Vec2(-5, 0)).set("radius", 3.5).set("fx", "quake");
  mv._handle(slam);
  auto fire = Sim::Event("spell");
  fire.set("spell", "fire").set("pos", p + Vec2(5, -2)).set("radius", 3.0).set("squad", 0);
  mv._handle(fire);
  auto guard = Sim::Event("power");
  guard.set("kind", "guard").set("squad", 0).set("pos", p).set("radius", 3.0).set("time", 4.0);
  mv._handle(guard);
  auto net = Sim::Event("power");
  net.set("kind", "net").set("squad", 0).set("pos", p + Vec2(0, 6)).set("radius", 2.5).set("from", p);
  mv._handle(net);
  auto dash = Sim::Event("power");
  dash.set("kind", "dash").set("squad", 0).set("from", p + Vec2(-3, 3)).set("to", p + Vec2(4, 4)).set("width", 1.0);
  mv._handle(dash);
  mv._freeze = 0.0;
  for (int i = 0; i < 5; ++i) {
    mv._advance_fx(1.0 / 60);
    b.h.tree.frame(1.0 / 60);
  }
  EXPECT_TRUE(b.save("powers.png"));
}

TEST_F(MatchViewRender, StormSquareAndDrainedWorld) {
  Battle b(1280, 720, {1280, 720});
  b.start();
  b.play(1.0);
  auto& mv = *b.h.mv;
  mv.sim->storm_radius = 30.0;
  mv.sim->time = 100.0;
  b.play(0.5);
  EXPECT_TRUE(b.save("storm.png"));
  auto bust = Sim::Event("bust");
  bust.set("squad", 0).set("pos", mv.me()->pos).set("by", 1);
  mv._handle(bust);
  b.play(1.2);
  EXPECT_FLOAT_EQ(mv.brightness, MatchView::DRAIN_BRIGHT);
  EXPECT_TRUE(b.save("drained.png"));
}

TEST_F(MatchViewRender, WadiFlood) {
  Battle b(1280, 720, {1280, 720});
  b.h.mv->map_name = "wadi";
  b.start();
  auto& mv = *b.h.mv;
  b.play(1.0);
  // The dam opens: follow the flood down the riverbed for a few seconds.
  mv.sim->open_dam(0);
  b.play(MapData::FLOOD_WARN + 3.0);
  // Look at the front: FLOOD_SPEED metres of the riverbed a second.
  if (!mv.sim->map.flow.empty()) mv.debug_focus = mv.sim->map.flow_point(MapData::FLOOD_SPEED * 2.5, 1);
  b.play(1.0);
  EXPECT_TRUE(b.save("wadi_flood.png"));
}

TEST_F(MatchViewRender, IntroFlyover) {
  Battle b(1280, 720, {1280, 720});
  b.h.mv->intro = true;
  b.start();
  b.play(1.0);
  EXPECT_TRUE(b.save("flyover_1s.png"));
  b.play(3.0);
  EXPECT_TRUE(b.save("flyover_4s.png"));
}

TEST_F(MatchViewRender, LowestQualityBattle) {
  Battle b(1280, 720, {1280, 720}, Json{{"quality", 0}});
  b.view->settings = RenderSettings::lowest();
  b.start();
  b.play(20.0);
  EXPECT_TRUE(b.save("oasis_q0.png"));
}

// An online battle whose match server was killed: the lost-link panel while
// every reconnect is refused (no line that the squad fights on), then once
// the rejoin has given up, the clock still at the time the link froze it.
TEST_F(MatchViewRender, KilledServerPanels) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    clock::FakeClock clock{1767225600, 1'000'000};
    FakeNet net;
    NetClient client("ws://match.test/", Json{{"battle", "squad"}}, net.maker());
    client.open();
    net.open_last();
    client.poll(0.0);
    net.push(NetProto::json_msg(NetProto::S_START, Json{{"match", 5}, {"ticket", "0123456789abcdef"},
                                                        {"battle", "squad"}, {"tick", 30}, {"you", 0}}));
    client.poll(0.0);
    render_test::Shot<Hud> b(1280, 720, {1280, 720});
    b.h.mv->net = &client;
    b.start();
    bool alive = true;  // the server still talks: the link is not quiet
    auto run = [&](double seconds, double dt) {
      for (double t = 0.0; t < seconds - 1e-9; t += dt) {
        if (alive) net.push(NetProto::json_msg(NetProto::S_QUEUE, Json::object()));
        clock.advance_usec(int64_t(dt * 1e6 + 0.5));
        b.h.tree.frame(dt);
      }
    };
    run(40.0, 0.1);
    ASSERT_EQ(client.state, "playing");
    alive = false;
    net.start = NetSocket::Status::closed;
    net.kill_last();
    run(1.0, 0.05);
    ASSERT_GT(client.back_refused, 0);
    EXPECT_TRUE(b.save_to("match", std::string("net_refused_") + lang + ".png"));
    run(NetClient::BACK_MAX + 2.0, 0.1);
    ASSERT_EQ(client.state, "failed");
    EXPECT_TRUE(b.save_to("match", std::string("net_lost_frozen_") + lang + ".png"));
  }
}

}  // namespace
}  // namespace qv
