// The squad battle screen over a connection whose match server goes away:
// the lost-link panel says only what is true, and the battle's clock keeps
// the time at which the link froze it, through the rejoin and after it fails.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/clock.hpp"
#include "core/format.hpp"
#include "net/net_client.hpp"
#include "net/net_sim.hpp"
#include "net/net_socket_fake.hpp"
#include "net/proto.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "tests/net/net_snap_fixture.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_harness.hpp"

namespace qv {
namespace {

// An online battle on a fake clock: every frame moves the clock by its length.
struct LinkBattle {
  clock::FakeClock clock{1767225600, 1'000'000};
  FakeNet net;
  NetClient client{"ws://match.test/", Json{{"battle", "squad"}}, net.maker()};
  MatchHarness h;
  std::shared_ptr<Hud> hud = std::make_shared<Hud>();

  LinkBattle() {
    Ui::set_asset_dir(QV_ASSET_DIR);
    client.open();
    net.open_last();
    client.poll(0.0);
    net.push(NetProto::json_msg(NetProto::S_START, Json{{"match", 5},
                                                        {"ticket", "0123456789abcdef"},
                                                        {"battle", "squad"},
                                                        {"tick", 30},
                                                        {"you", 0}}));
    client.poll(0.0);
    h.mv->hud = hud;
    h.mv->net = &client;
    h.start();
  }
  // While `serving`, the server's snapshot of each frame's time comes in.
  bool serving = true;
  testing::SquadSnap snap;
  void run(double seconds, double dt = 0.05) {
    for (double t = 0.0; t < seconds - 1e-9; t += dt) {
      clock.advance_usec(int64_t(dt * 1e6 + 0.5));
      if (serving && client.state == "playing") {
        snap.tick += 2;
        snap.time += dt;
        net.push(snap.bytes());
      }
      h.tree.frame(dt);
    }
  }
  static std::string clock_text(double left) {
    const int s = std::max(0, int(std::ceil(left)));
    return format("%d:%02d", s / 60, s % 60);
  }
  // How many times the layer drew `s`.
  size_t shown(const std::string& s) {
    RecordingCanvas c;
    hud->draw(c, {1280, 720});
    return c.texts(s).size();
  }
  size_t shown_key(const char* key) { return shown(std::string(T::t(key))); }
};

TEST(MatchViewLink, AKilledServerIsToldTrulyAndTheClockStaysWhereItFroze) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    LinkBattle b;
    b.run(3.0);
    ASSERT_EQ(b.client.state, "playing");
    const double left = b.h.mv->sim->remaining();
    ASSERT_LT(left, b.h.mv->sim->match_time - 2.0);  // the clock ran
    const std::string froze = LinkBattle::clock_text(left);
    EXPECT_EQ(b.shown(froze), 1u);

    // Killed: nothing listens, so every reconnect is refused at once.
    b.serving = false;
    b.net.start = NetSocket::Status::closed;
    b.net.kill_last();
    b.run(1.0);
    ASSERT_EQ(b.client.state, "rejoining");
    EXPECT_GT(b.client.back_refused, 0);
    EXPECT_TRUE(b.hud->link_down());
    EXPECT_EQ(b.shown_key("net_rejoining"), 1u);
    EXPECT_EQ(b.shown_key("net_bot_plays"), 0u) << "no server plays the squad on";
    EXPECT_EQ(b.shown(froze), 1u);

    // The rejoin gives up after its 75 s; the clock still reads the same.
    b.run(NetClient::BACK_MAX + 5.0, 0.1);
    ASSERT_EQ(b.client.state, "failed");
    EXPECT_EQ(b.shown_key("net_lost"), 1u);
    EXPECT_EQ(b.shown(froze), 1u) << "the clock ran on to " << LinkBattle::clock_text(b.h.mv->sim->remaining());
  }
  T::set_lang("en");
}

// A server that may still be there (its address never answers, or it has not
// yet): the squad line stays, as the squad may well fight on.
TEST(MatchViewLink, AnUnansweredRejoinStillSaysTheSquadFightsOn) {
  LinkBattle b;
  b.run(2.0);
  b.net.kill_last();  // new sockets stay connecting
  b.run(8.0);
  ASSERT_EQ(b.client.state, "rejoining");
  EXPECT_EQ(b.client.back_refused, 0);
  EXPECT_EQ(b.shown_key("net_rejoining"), 1u);
  EXPECT_EQ(b.shown_key("net_bot_plays"), 1u);
}

}  // namespace
}  // namespace qv
