// The squad battle's ranking box through a rejoin: the server's first word
// after the gap may reorder the whole box, and its rows never lie on top of
// each other on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clock.hpp"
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

constexpr double DT = 1.0 / 60.0;
const char* const TICKET = "0123456789abcdef";

// An online squad battle on a fake clock whose server sends a snapshot each
// frame while `serving`; ten named squads, the player's first.
struct RankBattle {
  clock::FakeClock clock{1767225600, 1'000'000};
  FakeNet net;
  NetClient client{"ws://match.test/", Json{{"battle", "squad"}}, net.maker()};
  MatchHarness h;
  std::shared_ptr<Hud> hud = std::make_shared<Hud>();
  testing::SquadSnap snap;
  bool serving = true;
  Json start_rec() const {
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back("Squad" + std::to_string(i));
    return Json{{"match", 5}, {"ticket", TICKET}, {"battle", "squad"}, {"tick", 30}, {"you", 0}, {"names", names}};
  }
  RankBattle() {
    Ui::set_asset_dir(QV_ASSET_DIR);
    client.open();
    net.open_last();
    client.poll(0.0);
    net.push(NetProto::json_msg(NetProto::S_START, start_rec()));
    client.poll(0.0);
    h.mv->hud = hud;
    h.mv->net = &client;
    h.start();
    for (int i = 0; i < 10; ++i) snap.ranking.push_back(i);
  }
  void frame() {
    clock.advance_usec(int64_t(DT * 1e6 + 0.5));
    if (serving && client.state == "playing" && net.last().status == NetSocket::Status::open) {
      snap.tick += 2;
      snap.time += DT;
      net.push(snap.bytes());
    }
    h.tree.frame(DT);
  }
  // The names' rectangles in the ranking box, in draw order.
  std::vector<Rect> rows() {
    RecordingCanvas c;
    hud->draw(c, {1280, 720});
    std::vector<Rect> out;
    for (const DrawItem& it : c.items())
      if (it.kind == DrawItem::Kind::Text && (it.text.rfind("Squad", 0) == 0 || it.text == T::t("you")) &&
          it.bounds.x < 300)
        out.push_back(it.bounds);
    return out;
  }
};

// Rows of the box whose rectangles overlap, as "a/b" by draw order; "" when none.
std::string overlap(const std::vector<Rect>& rows) {
  for (std::size_t a = 0; a < rows.size(); ++a)
    for (std::size_t b = a + 1; b < rows.size(); ++b)
      if (rows[a].y < rows[b].y + rows[b].h && rows[b].y < rows[a].y + rows[a].h)
        return std::to_string(a) + "/" + std::to_string(b);
  return "";
}

TEST(HudRankRejoin, RowsNeverOverlapAfterARejoin) {
  struct Case {
    const char* name;
    std::vector<int> ranking;  // after the rejoin; squad 0 is the player's
  };
  const Case cases[] = {
      {"the player falls from first to fifth", {3, 1, 2, 4, 0, 5, 6, 7, 8, 9}},
      {"the top three turn over", {2, 0, 1, 3, 4, 5, 6, 7, 8, 9}},
      {"a new leader and the player second", {7, 0, 1, 2, 3, 4, 5, 6, 8, 9}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RankBattle b;
    for (int i = 0; i < 60; ++i) b.frame();
    ASSERT_EQ(b.rows().size(), 3u);
    b.serving = false;
    b.net.kill_last();
    for (int i = 0; i < 60; ++i) b.frame();
    ASSERT_EQ(b.client.state, "rejoining");
    b.net.open_last();
    b.frame();
    b.net.push(NetProto::json_msg(NetProto::S_START, b.start_rec()));
    b.snap.ranking = k.ranking;
    b.serving = true;
    for (int i = 0; i < 60; ++i) {
      b.frame();
      ASSERT_EQ(b.client.state, "playing");
      const std::vector<Rect> rows = b.rows();
      ASSERT_GE(rows.size(), 3u) << "frame " << i;
      EXPECT_EQ(overlap(rows), "") << "frame " << i << " after the rejoin";
    }
  }
}

}  // namespace
}  // namespace qv
