// When the lost-link panels of both battles come up: the squad battle's and
// the arena's heads-up layers follow one rule, through a real client whose
// link is killed, goes silent or meets a server that is gone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/clock.hpp"
#include "net/net_client.hpp"
#include "net/net_socket_fake.hpp"
#include "net/proto.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_harness.hpp"

namespace qv {
namespace {

constexpr double DT = 1.0 / 60.0;
const char* const TICKET = "0123456789abcdef";

// What a layer's panel says this frame.
struct Panel {
  bool shown = false;     // the rejoin's or the loss's title
  bool plays_on = false;  // the line that the battle goes on without us
  bool lost = false;
};

// One battle over a fake link on a fake clock; `frame` moves both on.
struct Battle {
  clock::FakeClock clock{1767225600, 1'000'000};
  FakeNet net;
  std::unique_ptr<NetClient> client;
  bool serving = true;  // the server's word comes every frame
  virtual ~Battle() = default;
  virtual void step() = 0;
  virtual Panel panel() = 0;
  void connect(const Json& start) {
    client = std::make_unique<NetClient>("ws://match.test/", Json{{"battle", json_str(start, "battle", "")}},
                                         net.maker());
    client->open();
    net.open_last();
    client->poll(0.0);
    net.push(NetProto::json_msg(NetProto::S_START, start));
    client->poll(0.0);
  }
  void frame() {
    clock.advance_usec(int64_t(DT * 1e6 + 0.5));
    if (serving && client->state == "playing") net.push(NetProto::json_msg(NetProto::S_ROOM, Json::object()));
    step();
  }
};

struct Squad final : Battle {
  MatchHarness h;
  std::shared_ptr<Hud> hud = std::make_shared<Hud>();
  Squad() {
    Ui::set_asset_dir(QV_ASSET_DIR);
    connect(Json{{"match", 5}, {"ticket", TICKET}, {"battle", "squad"}, {"tick", 30}, {"you", 0}});
    h.mv->hud = hud;
    h.mv->net = client.get();
    h.start();
  }
  void step() override { h.tree.frame(DT); }
  Panel panel() override {
    RecordingCanvas c;
    hud->draw(c, {1280, 720});
    return {!c.texts(std::string(T::t("net_rejoining"))).empty() || !c.texts(std::string(T::t("net_lost"))).empty(),
            !c.texts(std::string(T::t("net_bot_plays"))).empty(), !c.texts(std::string(T::t("net_lost"))).empty()};
  }
};

struct Arena final : Battle {
  ArenaHarness h;
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  Arena() {
    const int n = 6;
    connect(Json{{"match", 6},
                 {"ticket", TICKET},
                 {"battle", "gems"},
                 {"seed", 3},
                 {"you", 0},
                 {"picks", std::vector<std::string>(n, "")},
                 {"opts", {{"mode", "gems"}, {"map", "arena"}, {"duo", false}, {"twist", ""}}},
                 {"names", std::vector<std::string>(n, "n")},
                 {"humans", {0}},
                 {"tick", 30},
                 {"snap", 2},
                 {"delay", 0.0},
                 {"tick0", 0}});
    h.av->ahud = hud;
    h.av->net = client.get();
    h.start();
  }
  void step() override { h.run(1); }
  Panel panel() override {
    RecordingCanvas c;
    hud->_draw_net_state(c);
    return {!c.texts(std::string(T::t("net_rejoining"))).empty() || !c.texts(std::string(T::t("net_lost"))).empty(),
            !c.texts(std::string(T::t("ar_net_bot"))).empty(), !c.texts(std::string(T::t("net_lost"))).empty()};
  }
};

// A rejoin shows its panel once it has lasted the same short while in both
// battles, with the line that the battle plays on; reconnects refused
// outright show the panel at once and never that line.
TEST(LinkPanel, BothBattlesTellTheRejoinAlike) {
  struct Case {
    const char* battle;
    const char* cut;
  };
  const Case cases[] = {{"squad", "kill"}, {"squad", "silence"}, {"squad", "refusal"},
                        {"arena", "kill"}, {"arena", "silence"}, {"arena", "refusal"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.battle) + ", " + k.cut);
    std::unique_ptr<Battle> b;
    if (std::string(k.battle) == "squad") b = std::make_unique<Squad>();
    else b = std::make_unique<Arena>();
    for (int i = 0; i < 30; ++i) b->frame();
    ASSERT_EQ(b->client->state, "playing");
    EXPECT_FALSE(b->panel().shown);

    const std::string cut = k.cut;
    if (cut == "refusal") b->net.start = NetSocket::Status::closed;  // nothing listens any more
    if (cut == "silence") b->serving = false;
    else b->net.kill_last();
    // Up to the rejoin, nothing is told.
    for (int i = 0; i < 400 && b->client->state == "playing"; ++i) {
      b->frame();
      EXPECT_FALSE(b->panel().shown);
    }
    ASSERT_EQ(b->client->state, "rejoining");
    // Seconds into the rejoin: the panel first shown, gone again, lost, the
    // first refusal, the line first said.
    double shown_at = -1.0, went_at = -1.0, lost_at = -1.0, refused_at = -1.0, said_at = -1.0;
    for (double in = 0.0; in < 2.0; in += DT) {
      b->frame();
      if (refused_at < 0.0 && b->client->back_refused > 0) refused_at = in;
      const Panel p = b->panel();
      if (p.shown && shown_at < 0.0) shown_at = in;
      if (!p.shown && shown_at >= 0.0 && went_at < 0.0) went_at = in;
      if (p.lost && lost_at < 0.0) lost_at = in;
      if (p.plays_on && said_at < 0.0) said_at = in;
    }
    ASSERT_EQ(b->client->state, "rejoining");
    EXPECT_EQ(went_at, -1.0) << "the panel went while rejoining";
    EXPECT_EQ(lost_at, -1.0) << "told lost while rejoining";
    if (cut == "refusal") {
      ASSERT_GE(refused_at, 0.0);
      EXPECT_EQ(shown_at, refused_at) << "the panel waited for a refused rejoin";
      EXPECT_EQ(said_at, -1.0) << "told a gone server plays on";
    } else {
      EXPECT_EQ(b->client->back_refused, 0);
      EXPECT_NEAR(shown_at, NetClient::REJOIN_TOLD, 2 * DT);
      EXPECT_EQ(said_at, shown_at);
    }
  }
}

}  // namespace
}  // namespace qv
