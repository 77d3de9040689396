// The custom game room without a screen: its defaults, every choice written
// to the room record, the event's description, who is offered an invite and
// how many, readiness, the offline start record and the start signal, the
// live room's code and its one start, and Back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "game/fake_backend.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/screen_kinds.hpp"

namespace qv {
namespace {

// The live social side as the room reads it: friends with their presence,
// the invite (as the live service keeps it) and a room code.
class RoomLive : public SocialLive {
 public:
  Json friends() override { return rows; }
  std::string status_of(const std::string& id) override {
    auto it = status.find(id);
    return it == status.end() ? "offline" : it->second;
  }
  bool invite(const std::string& id) override {
    if (status_of(id) != "online" || !Social::invited(id).empty()) return false;
    Json& l = Social::room["invited"];
    if (int(l.size()) >= Social::room_max(Social::room)) return false;
    l.push_back(Json{{"id", id}, {"n", id}, {"f", "faris"}, {"wait", 1}});
    return true;
  }
  std::string room_code() override { return code; }
  void add(const std::string& id, const std::string& now) {
    rows.push_back(Json{{"id", id}, {"n", id}, {"f", "faris"}, {"t", 100}});
    status[id] = now;
  }
  Json rows = Json::array();
  std::map<std::string, std::string> status;
  std::string code = "0a1b2c3d4e";
};

class MenuRoom : public MenuFixture {
 protected:
  void SetUp() override {
    start(std::filesystem::path(QV_BINARY_DIR) / "no_assets_here");
    Social::reset();
    Social::close_room();
    Social::custom = Json::object();
    Profile::data["matches"] = 40;
    open_menu(&yard);
    ui->enter();
    yard.start.connect([this] { ++starts; });
  }
  void TearDown() override {
    Social::set_live(nullptr);
    backend.reset();
    Social::close_room();
    Social::custom = Json::object();
    Social::reset();
    MenuFixture::TearDown();
  }
  // Signed in to a backend that owns the progress, with the live side above.
  void online() {
    backend = std::make_unique<FakeBackend>();
    backend->set_user("me-1");
    Social::set_live(&live);
  }
  // Offline friends with the presence asked for at the fixed clock; their names.
  std::vector<std::string> befriend(int n, std::string_view status) {
    std::vector<std::string> got;
    for (int i = 0; int(got.size()) < n && i < 400; ++i) {
      const std::string name = "Pal" + std::to_string(i);
      if (Social::status_of(name) != status || !Social::friend_row(name).empty()) continue;
      Social::_befriend(name, "rami", 300);
      got.push_back(name);
    }
    EXPECT_EQ(int(got.size()), n) << "friends " << status;
    return got;
  }
  void open_room() {
    ui->party._open_room();
    run(0.6);
    frame();
  }
  void redraw() {
    ui->room.cache.at = -1;
    ui->social.cache.at = -1;
    frame();
  }
  qv::MenuRoom::Geom geom() const { return ui->room._room_geom(); }
  // A control answers at `r` with its own rectangle, not the panel's behind it.
  bool live_at(const Rect& r) const {
    for (size_t i = ui->_hits.size(); i-- > 0;)
      if (ui->_hits[i].rect.contains(r.center()))
        return ui->_hits[i].rect.x == r.x && ui->_hits[i].rect.y == r.y && ui->_hits[i].rect.w == r.w;
    return false;
  }
  void tap(const Rect& r) {
    ui->touch(r.center());
    frame();
  }
  bool drawn(std::string_view key) const { return !ci.texts(T::t(key)).empty(); }
  int rows_of(qv::MenuRoom::Row::Kind k) const {
    int n = 0;
    for (const auto& r : ui->room.cache.rows) n += r.kind == k;
    return n;
  }
  int row_named(const std::string& name) const {
    for (size_t i = 0; i < ui->room.cache.rows.size(); ++i)
      if (ui->room.cache.rows[i].name == name) return int(i);
    return -1;
  }
  size_t invited() const { return json_list(Social::room, "invited").size(); }

  clock::FakeClock fake;  // the offline world's presence is read from the wall clock
  RoomLive live;
  std::unique_ptr<FakeBackend> backend;
  int starts = 0;
};

TEST_F(MenuRoom, ANewRoomHasTheDefaultsAndEveryTapWritesItsChoice) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    Social::close_room();
    open_room();
    ASSERT_EQ(ui->nav.friends_view, "room");
    EXPECT_EQ(json_str(Social::room, "map"), "random");
    EXPECT_EQ(json_str(Social::room, "mod"), "random");
    EXPECT_EQ(json_int(Social::room, "squads"), 10);
    EXPECT_FALSE(json_bool(Social::room, "big"));
    EXPECT_EQ(ui->room.cache.map, 0);
    EXPECT_EQ(ui->room.cache.mod, 0);
    const qv::MenuRoom::Geom g = geom();
    // The settings side and the card row read from the right in Arabic.
    EXPECT_EQ(g.set.x < g.players.x, !T::arabic());
    EXPECT_EQ(g.maps[0].x < g.maps[5].x, !T::arabic());
    for (size_t i = 0; i < g.maps.size(); ++i) {
      tap(g.maps[i]);
      EXPECT_EQ(json_str(Social::room, "map"), qv::MenuRoom::ROOM_MAPS[i]);
      EXPECT_EQ(ui->room.cache.map, int(i)) << "the chosen card follows the record";
    }
    for (size_t i = 0; i < g.mods.size(); ++i) {
      tap(g.mods[i]);
      EXPECT_EQ(json_str(Social::room, "mod"), qv::MenuRoom::ROOM_MODS[i]);
    }
    for (size_t i = 0; i < g.squads.size(); ++i) {
      tap(g.squads[i]);
      EXPECT_EQ(json_int(Social::room, "squads"), qv::MenuRoom::ROOM_SQUADS[i]);
    }
    tap(g.sizes[1]);
    EXPECT_TRUE(json_bool(Social::room, "big"));
    tap(g.sizes[0]);
    EXPECT_FALSE(json_bool(Social::room, "big"));
  }
  // What is offered comes from the battle tables.
  EXPECT_EQ(qv::MenuRoom::ROOM_MAPS, (std::array<std::string_view, 6>{"random", "oasis", "ruins", "souq", "deera", "wadi"}));
  EXPECT_EQ(qv::MenuRoom::ROOM_MODS, (std::array<std::string_view, 5>{"random", "none", "gem_rush", "bargain", "chest_rush"}));
}

// A map's name too long for its card at a readable size goes on two lines,
// split at a space, the words unchanged and in their order.
TEST_F(MenuRoom, LongMapNamesTakeTwoLinesRatherThanShrink) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    Social::close_room();
    open_room();
    const auto& c = ui->room.cache;
    int split = 0;
    for (size_t i = 0; i < c.map_names.size(); ++i) {
      const std::string whole(i == 0 ? T::t("cg_random") : T::t("map_" + std::string(qv::MenuRoom::ROOM_MAPS[i])));
      SCOPED_TRACE(whole);
      EXPECT_EQ(c.map_names2[i].empty() ? c.map_names[i] : c.map_names[i] + " " + c.map_names2[i], whole);
      EXPECT_GE(c.map_px[i], 14);
      if (!c.map_names2[i].empty()) {
        ++split;
        EXPECT_FALSE(ci.texts(c.map_names2[i]).empty());
      }
    }
    EXPECT_GT(split, 0) << "the row's longest names are two lines";
  }
}

TEST_F(MenuRoom, OnlyARealEventShowsItsDescription) {
  open_room();
  for (const char* mod : {"random", "none", "gem_rush", "bargain", "chest_rush"}) {
    Social::room["mod"] = mod;
    redraw();
    const bool real = std::string_view(mod) != "random" && std::string_view(mod) != "none";
    EXPECT_EQ(ui->room.cache.desc.empty(), !real) << mod;
    for (const char* other : {"gem_rush", "bargain", "chest_rush"})
      EXPECT_EQ(drawn(std::string("modd_") + other), std::string_view(mod) == other) << mod << " / " << other;
  }
}

TEST_F(MenuRoom, InvitesGoToOnlineFriendsOnlyEachOnceUpToTheRoomsMax) {
  const auto on = befriend(5, "online");
  const auto off = befriend(2, "offline");
  open_room();
  Social::room["squads"] = 5;
  redraw();
  // Offline friends are never offered.
  for (const auto& n : off) EXPECT_EQ(row_named(n), -1) << n;
  ASSERT_EQ(rows_of(qv::MenuRoom::Row::Kind::Offer), 5);
  const qv::MenuRoom::Geom g = geom();
  for (int k = 0; k < 4; ++k) {
    const int row = row_named(on[size_t(k)]);
    ASSERT_GE(row, 0) << on[size_t(k)];
    ASSERT_TRUE(live_at(g.row_invite(row))) << k;
    tap(g.row_invite(row));
    ASSERT_EQ(invited(), size_t(k + 1));
    // The friend now waits in the room and is offered no second invite.
    const int now = row_named(on[size_t(k)]);
    ASSERT_GE(now, 0);
    EXPECT_EQ(ui->room.cache.rows[size_t(now)].kind, qv::MenuRoom::Row::Kind::Invited);
    EXPECT_FALSE(Social::invite(on[size_t(k)]));
  }
  // Four friends and the host fill five squads: the fifth Invite is off and
  // the facade refuses it.
  EXPECT_TRUE(ui->room.cache.full);
  const int fifth = row_named(on[4]);
  ASSERT_GE(fifth, 0);
  EXPECT_FALSE(live_at(g.row_invite(fifth)));
  ui->room._room_invite(fifth);
  EXPECT_EQ(invited(), 4u);
  EXPECT_EQ(ui->room.cache.heading, std::string(T::t("cg_players")) + "  5/5");
  // A squad count that would leave someone out is off; the rest still answer.
  for (size_t i = 0; i < g.squads.size(); ++i)
    EXPECT_EQ(live_at(g.squads[i]), qv::MenuRoom::ROOM_SQUADS[i] >= 5) << qv::MenuRoom::ROOM_SQUADS[i];
  // ✕ takes an invite back, and that friend is offered again.
  const int first = row_named(on[0]);
  tap(g.row_x(first));
  EXPECT_EQ(invited(), 3u);
  EXPECT_EQ(ui->room.cache.rows[size_t(row_named(on[0]))].kind, qv::MenuRoom::Row::Kind::Offer);
}

TEST_F(MenuRoom, EightOnlineFriendsAreOfferedOnlyUpToSixRowsInAll) {
  const auto on = befriend(8, "online");
  open_room();
  EXPECT_EQ(ui->room.cache.rows.size(), 6u);
  EXPECT_EQ(rows_of(qv::MenuRoom::Row::Kind::Offer), 5);
  const qv::MenuRoom::Geom g = geom();
  for (int k = 0; k < 2; ++k) tap(g.row_invite(1 + k));
  EXPECT_EQ(invited(), 2u);
  // The invited stay and the offers shrink to keep six rows.
  EXPECT_EQ(ui->room.cache.rows.size(), 6u);
  EXPECT_EQ(rows_of(qv::MenuRoom::Row::Kind::Invited), 2);
  EXPECT_EQ(rows_of(qv::MenuRoom::Row::Kind::Offer), 3);
  // Past six, the invited still show while they fit above the buttons.
  for (const auto& n : on) Social::invite(n);
  redraw();
  EXPECT_EQ(rows_of(qv::MenuRoom::Row::Kind::Invited), 8);
  EXPECT_EQ(rows_of(qv::MenuRoom::Row::Kind::Offer), 0);
  EXPECT_FALSE(g.row_fits(int(ui->room.cache.rows.size()) - 1)) << "nine rows reach past the buttons";
  EXPECT_TRUE(live_at(g.back));
}

TEST_F(MenuRoom, InvitedFriendsWaitThenShowReady) {
  const auto on = befriend(1, "online");
  open_room();
  tap(geom().row_invite(1));
  ASSERT_EQ(invited(), 1u);
  EXPECT_TRUE(drawn("cg_joining"));
  EXPECT_FALSE(drawn("cg_ready"));
  run(3.6);  // the offline wait is at most 3.5 s
  frame();
  EXPECT_TRUE(drawn("cg_ready"));
  EXPECT_FALSE(drawn("cg_joining"));
}

TEST_F(MenuRoom, OfflineStartSendsOnlyTheReadyFriendsAndEmitsStart) {
  const auto on = befriend(2, "online");
  open_room();
  const qv::MenuRoom::Geom g = geom();
  tap(g.maps[3]);
  tap(g.mods[2]);
  tap(g.squads[1]);
  tap(g.sizes[1]);
  Social::invite(on[0]);
  Social::invite(on[1]);
  Social::room["invited"][0]["wait"] = 0.0;
  Social::room["invited"][1]["wait"] = 2.5;  // still joining
  redraw();
  ASSERT_TRUE(live_at(g.start));
  tap(g.start);
  EXPECT_EQ(starts, 1) << "the menu asks the root at once";
  EXPECT_TRUE(Social::room.empty());
  EXPECT_EQ(ui->nav.friends_view, "list");
  EXPECT_EQ(Social::custom, (Json{{"map", "souq"}, {"mod", "gem_rush"}, {"squads", 6}, {"big", true},
                                  {"friends", Json::array({on[0]})}}));
}

TEST_F(MenuRoom, TheLiveRoomKeepsItsCodeAndStartsOnce) {
  online();
  live.add("amal", "online");
  live.add("badr", "match");
  open_room();
  EXPECT_EQ(json_str(Social::room, "code"), "0a1b2c3d4e");
  EXPECT_EQ(row_named("badr"), -1) << "a friend in a match is not offered";
  const qv::MenuRoom::Geom g = geom();
  tap(g.row_invite(row_named("amal")));
  ASSERT_EQ(invited(), 1u);
  // The root's room glue starts a live room.
  EXPECT_TRUE(live_at(g.start));
  tap(g.start);
  EXPECT_EQ(starts, 0) << "the root's room glue starts a live room";
  EXPECT_EQ(ui->nav.friends_view, "room");
  EXPECT_EQ(json_str(Social::room, "code"), "0a1b2c3d4e");
  EXPECT_TRUE(json_bool(Social::room, "start"));
  EXPECT_TRUE(json_bool(Social::room, "started"));
  // Starting shows and cannot be pressed again; the choices hold still.
  EXPECT_TRUE(drawn("cg_starting"));
  EXPECT_FALSE(live_at(g.start));
  Social::room.erase("start");  // the root sent the order
  tap(g.start);
  EXPECT_FALSE(Social::room.contains("start"));
  tap(g.maps[2]);
  EXPECT_EQ(json_str(Social::room, "map"), "random");
  EXPECT_TRUE(live_at(g.back));
  // When the room's match begins the root clears the room; the view goes back to the list.
  Social::close_room();
  frame();
  EXPECT_EQ(ui->nav.friends_view, "list");
  // A live room without a code could never be found: its start is off.
  live.code.clear();
  open_room();
  EXPECT_EQ(json_str(Social::room, "code"), "");
  EXPECT_FALSE(live_at(g.start));
  ui->room._room_start();
  EXPECT_FALSE(json_bool(Social::room, "started"));
}

// No code for a live room (no secure random source): the friends list stays
// and the toast says so.
TEST_F(MenuRoom, ALiveRoomWithNoCodeStaysShutWithItsToast) {
  online();
  live.code = "";
  ui->nav.friends_view = "list";
  open_room();
  EXPECT_TRUE(Social::room.empty());
  EXPECT_NE(ui->nav.friends_view, "room");
  ASSERT_TRUE(ui->_toast.has_value());
  EXPECT_EQ(ui->_toast->text, T::t("cg_room_failed"));
}

TEST_F(MenuRoom, BackClosesTheRoomAndTheNextOneIsFresh) {
  open_room();
  const qv::MenuRoom::Geom g = geom();
  tap(g.maps[1]);
  tap(g.squads[0]);
  tap(g.back);
  EXPECT_TRUE(Social::room.empty());
  EXPECT_EQ(ui->nav.friends_view, "list");
  EXPECT_EQ(starts, 0);
  // The friends list's Custom game makes a new room with the defaults.
  auto t = ci.texts(T::t("custom_game"));
  ASSERT_FALSE(t.empty());
  ui->touch(t.front()->bounds.center());
  frame();
  EXPECT_EQ(ui->nav.friends_view, "room");
  EXPECT_EQ(json_str(Social::room, "map"), "random");
  EXPECT_EQ(json_int(Social::room, "squads"), 10);
  // Closing the panel leaves the room; the friends tab shows it again.
  ui->_close();
  run(0.3);
  ui->_open("social");
  run(0.5);
  EXPECT_FALSE(Social::room.empty());
  EXPECT_EQ(ui->nav.friends_view, "room");
}

TEST_F(MenuRoom, WithNoFriendsTheRoomSaysHowToGetSome) {
  open_room();
  EXPECT_TRUE(ui->room.cache.no_friends);
  EXPECT_TRUE(drawn("cg_nofriends"));
  EXPECT_EQ(ui->room.cache.rows.size(), 1u) << "the player alone";
  befriend(1, "offline");
  redraw();
  EXPECT_FALSE(drawn("cg_nofriends"));
  EXPECT_EQ(ui->room.cache.rows.size(), 1u);
}

}  // namespace
}  // namespace qv
