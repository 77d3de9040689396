// Pictures of the battle chip, the picker, the search overlay and the invite
// banner drawn under Mesa into build/menu/3/, in Arabic and English at
// 1280×720 and 2400×1080 (1600×720 of content). The checks are that each is
// drawn; the pictures are for eyes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/clock.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/net_client.hpp"
#include "net/net_socket_fake.hpp"
#include "net/party.hpp"
#include "net/proto.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/screen_kinds.hpp"

namespace qv {
namespace {

class MenuBattleRender : public MenuRenderFixture {
 protected:
  void SetUp() override {
    MenuRenderFixture::SetUp();
    // The factory hands back a null node: these tests look at the lobby and start no battle, so
    // being registered is enough.
    ScreenKinds::add("arena", [](const Json&) { return std::shared_ptr<Node>(); });
  }
  void TearDown() override {
    // ThePicker has already removed the kind when it gets here, so this runs a second time for it.
    ScreenKinds::remove("arena");
    Party::forget();
    Social::invites.clear();
    Social::joining = Json::object();
    MenuRenderFixture::TearDown();
  }
};

// Filled by position in the tests, so the order of the fields matters: {"last", true, 3, true,
// "last"} is a stored Last Knight with Duo on, in a party of three that this player leads and
// whose battle is "last".
struct Choice {
  const char* kind = "squad";
  bool duo = false;
  int party = 0;  // members; 0 alone
  bool lead = true;
  const char* party_battle = "squad";
};

// Turns a Choice into a MenuShot and hands it to the fixture. The last call is written qv::shoot
// because this function has the same name inside the unnamed namespace.
void shoot(const std::string& name, Choice c, const std::function<void(MenuUi&)>& setup, double seconds = 1.6,
           const std::function<void(MenuUi&, const RecordingCanvas&)>& check = {}) {
  MenuShot shot;
  shot.folder = "3";
  shot.name = name;
  // Sets the device's own choice and the party's separately, since a member's lobby follows the
  // party and not the setting. The choice is captured by value, so the callback does not depend on
  // this call's arguments.
  shot.player = [c] {
    lobby_player();
    Settings::all()["battle"] = c.kind;
    Settings::all()["battle_duo"] = c.duo;
    Party::fake(c.party, c.lead, c.party_battle);
  };
  shot.yard = [] { return std::make_unique<StandInYard>(); };
  shot.setup = setup;
  shot.seconds = seconds;
  shot.slack = 1e-6;
  shot.reset_glyphs = true;
  shot.check = check;
  qv::shoot(shot);
}

void open_picker(MenuUi& ui) { ui._open("battle"); }

// Whether `p` lies in `r` with its corners rounded by `rad`.
bool in_round(Vec2 p, const Rect& r, float rad) {
  // After the plain bounds test, the point is clamped to the rectangle shrunk by the radius, and
  // its distance to that clamped point decides. With a 100×100 box at the origin and radius 10,
  // (0, 0) clamps to (10, 10), 14.1 away, and is outside; (0, 50) clamps to (10, 50), 10 away, and
  // is inside. The radius must not exceed half of either side, or std::clamp gets its limits
  // reversed.
  if (p.x < r.x - 0.01f || p.x > r.right() + 0.01f || p.y < r.y - 0.01f || p.y > r.bottom() + 0.01f) return false;
  const Vec2 k{std::clamp(p.x, r.x + rad, r.right() - rad), std::clamp(p.y, r.y + rad, r.bottom() - rad)};
  return (p - k).length() <= rad + 0.05f;
}

TEST_F(MenuBattleRender, HomeWithTheChip) {
  // The chip's picture keeps inside its frame's round corners.
  auto inside_frame = [](MenuUi& ui, const RecordingCanvas& rec) {
    const Rect chip = ui.battle._chip_rect();
    const DrawItem* frame = nullptr;
    for (const DrawItem& it : rec.items())
      if (it.kind == DrawItem::Kind::RoundBox && it.color.a == 0 && it.width == 3 && chip.contains(it.bounds.center()))
        frame = &it;
    // Leaves the lambda here, before the null frame would be read below.
    ASSERT_NE(frame, nullptr);
    int pics = 0;
    for (const DrawItem& it : rec.items()) {
      if (it.kind != DrawItem::Kind::Image || !frame->bounds.contains(it.bounds.center())) continue;
      ++pics;
      const Rect& b = it.bounds;
      // A rounded box is convex, so four corners inside it put the whole picture inside it.
      for (const Vec2 p : {Vec2{b.x, b.y}, Vec2{b.right(), b.y}, Vec2{b.x, b.bottom()}, Vec2{b.right(), b.bottom()}})
        EXPECT_TRUE(in_round(p, frame->bounds, frame->radius)) << "a corner of the picture at " << p.x << ", " << p.y;
    }
    // Without this the test would pass when no picture was drawn at all.
    EXPECT_GT(pics, 0);
  };
  shoot(
      "home_chip", {}, [](MenuUi&) {}, 2.0, inside_frame);
  shoot(
      "home_chip_duo", {"last", true}, [](MenuUi&) {}, 2.0, inside_frame);
}

TEST_F(MenuBattleRender, ThePicker) {
  shoot("picker_squad", {}, open_picker);
  shoot("picker_gems", {"gems"}, open_picker);
  shoot("picker_last", {"last"}, open_picker);
  shoot("picker_duo", {"last", true}, open_picker);
  // A member whose own setting is squad while the leader has chosen gems, so the two sources
  // differ in the picture.
  shoot("picker_member", {"squad", false, 2, false, "gems"}, open_picker);
  shoot("picker_party_of_three", {"last", true, 3, true, "last"}, open_picker);
  // No arena screen: the arena cards wait behind their lock.
  ScreenKinds::remove("arena");
  shoot("picker_arena_soon", {}, open_picker);
}

TEST_F(MenuBattleRender, TheSearchOverlay) {
  // One connection state to draw: `drive` brings the client there, `join` is what it asked for,
  // and `room` says whether the lobby is joining a friend's room.
  struct State {
    const char* name;
    std::function<void(NetClient&, FakeNet&)> drive;
    Json join = Json{{"battle", "squad"}};
    bool room = false;
  };
  const State states[] = {
      {"search_connecting", [](NetClient&, FakeNet&) {}},
      {"search_queued",
       [](NetClient& c, FakeNet& net) {
         // The first poll takes in the opened socket and the second reads the pushed record.
         net.open_last();
         c.poll(0.05);
         net.push(NetProto::json_msg(NetProto::S_QUEUE, Json{{"humans", 3}, {"left", 7.4}}));
         c.poll(0.05);
       }},
      {"search_playing",
       [](NetClient& c, FakeNet&) {
         // Set straight on the client, with no messages exchanged.
         c.state = "playing";
         c.start = Json{{"humans", 4}};
       }},
      {"search_room",
       [](NetClient& c, FakeNet& net) {
         net.open_last();
         c.poll(0.05);
         net.push(NetProto::json_msg(NetProto::S_ROOM, Json{{"code", "QX42"}, {"players", Json::array({1, 2, 3})}}));
         c.poll(0.05);
       },
       Json{{"battle", "squad"}}, true},
      {"search_trail", [](NetClient&, FakeNet&) {}, Json{{"battle", "trail"}}},
  };
  for (const State& s : states) {
    // Declared before the client, so the sockets outlive it.
    FakeNet net;
    NetClient c("ws://match.test/", s.join, net.maker());
    c.open();
    s.drive(c, net);
    const bool room = s.room;
    shoot(s.name, {}, [&c, room](MenuUi& ui) {
      ui.searching = &c;
      // Written for each state, so that the room of one picture does not carry over into the next.
      Social::joining = room ? Json{{"code", "QX42"}, {"n", T::arabic() ? "ليلى" : "Layla"}} : Json::object();
    });
  }
}

TEST_F(MenuBattleRender, TheInviteBanner) {
  for (const bool party : {true, false}) {
    shoot(party ? "invite_party" : "invite_room", {}, [party](MenuUi&) {
      // The time is in seconds on the monotonic clock, three seconds in the past. The name follows
      // the current language, which is why the invite is built inside the setup.
      Json inv{{"from", "u2"}, {"n", T::arabic() ? "راكان" : "Rakan"}, {"f", "hakeem"},
               {"t", double(clock::mono_usec()) / 1e6 - 3}};
      if (party) inv["party"] = "p1";
      else inv["room"] = "QX42";
      // Clearing first leaves exactly one invite however often the setup runs.
      Social::invites.clear();
      Social::invites.push_back(inv);
    });
  }
}

}  // namespace
}  // namespace qv
