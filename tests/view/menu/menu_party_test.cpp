// The party strip and the party panel without a screen: when the strip is
// there, the pill alone and the wide strip in a party with its faces, crown
// and label, the member rows and their tags, the battle row's Change, the
// friends column (who is listed, where it stops, when Invite is live), Leave,
// the offline panel, and the private room it opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "game/fake_backend.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/party.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/screen_kinds.hpp"

namespace qv {
namespace {

// The live social side as the panel reads it: friends, presence, and the
// lists it was asked to load again.
class PartyLive : public SocialLive {
 public:
  Json friends() override { return rows; }
  std::string status_of(const std::string& id) override {
    auto it = status.find(id);
    return it == status.end() ? "offline" : it->second;
  }
  void refresh(const std::string& key) override { refreshed.push_back(key); }
  void add(const std::string& id, const std::string& status_now) {
    rows.push_back(Json{{"id", id}, {"n", id}, {"f", "faris"}, {"t", 100}});
    status[id] = status_now;
  }
  Json rows = Json::array();
  std::map<std::string, std::string> status;
  std::vector<std::string> refreshed;
};

Json member(const std::string& id, bool lead, bool here = true) {
  return Json{{"id", id},      {"n", id},     {"f", "rami"}, {"t", 320}, {"here", here},
              {"lead", lead},  {"me", id == "me-1"}, {"hero", "sayyaf"}};
}

// A party record as the backend hands it: members in order, then invites.
Json party(const Json& members, const Json& invites = Json::array(), const std::string& battle = "squad") {
  bool i_lead = false;
  for (const auto& m : members)
    if (json_bool(m, "me") && json_bool(m, "lead")) i_lead = true;
  return Json{{"id", "p1"}, {"lead", i_lead}, {"battle", battle}, {"members", members}, {"invites", invites}};
}

Json asked(const std::string& id) { return Json{{"id", id}, {"n", id}, {"f", "bahhar"}}; }

class MenuParty : public MenuFixture {
 protected:
  void SetUp() override {
    start(std::filesystem::path(QV_BINARY_DIR) / "no_assets_here");
    Party::forget();
    Social::close_room();
    open_menu();
  }
  void TearDown() override {
    Social::set_live(nullptr);
    backend.reset();
    Party::forget();
    Social::close_room();
    MenuUi::coach_test = false;
    MenuFixture::TearDown();
  }
  // Signed in to a backend that owns the progress, with the live side above.
  void online() {
    backend.reset();  // the old one forgets the backend's address as it goes
    backend = std::make_unique<FakeBackend>();
    backend->set_user("me-1");
    Social::set_live(&live);
  }
  void settle() {
    ui->enter();
    run(1.2);
    frame();
  }
  void open_panel() {
    ui->party._open_party();
    run(1.0);
    frame();
  }
  bool strip_drawn() const {
    const Rect s = ui->party._party_strip_rect();
    for (const auto& h : ui->_hits)
      if (h.rect.x == s.x && h.rect.y == s.y && h.rect.w == s.w && h.rect.h == s.h) return true;
    return false;
  }
  std::vector<const DrawItem*> texts(std::string_view key) const { return ci.texts(T::t(key)); }
  // The control that a press on the text would run: its rectangle, or an
  // empty one when the text isn't drawn.
  Rect control_at(std::string_view text) const {
    auto t = ci.texts(text);
    if (t.empty()) return {};
    const Vec2 p = t.front()->bounds.center();
    for (size_t i = ui->_hits.size(); i-- > 0;)
      if (ui->_hits[i].rect.contains(p)) return ui->_hits[i].rect;
    return {};
  }
  // A button is live when its own rectangle (h high) answers a press on
  // its text, not the panel's behind it.
  bool live_button(std::string_view key, float h) const {
    const Rect r = control_at(T::t(key));
    return r.h == h && r.w < 600;
  }
  void press(std::string_view key) {
    auto t = texts(key);
    ASSERT_FALSE(t.empty()) << key;
    ui->touch(t.front()->bounds.center());
  }
  // Circles of the strip's faces (their fills), left to right.
  std::vector<const DrawItem*> strip_faces() const {
    const Rect s = ui->party._party_strip_rect();
    std::vector<const DrawItem*> out;
    for (const DrawItem* c : ci.of(DrawItem::Kind::Circle))
      if (s.contains(c->points[0]) && std::abs(c->radius - 17) < 0.01f &&
          (c->color == Color::rgb(0x3F7FE0) || c->color == Color::rgb(0x8A5A3A)))
        out.push_back(c);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->points[0].x < b->points[0].x; });
    return out;
  }
  int in_strip(DrawItem::Kind k, Color col) const {
    const Rect s = ui->party._party_strip_rect();
    int n = 0;
    for (const DrawItem* c : ci.of(k))
      if (s.contains(c->bounds.center()) && c->color == col) ++n;
    return n;
  }
  std::unique_ptr<FakeBackend> backend;
  PartyLive live;
};

TEST_F(MenuParty, TheStripNeedsBattleAndSocialOpenAndAReachableService) {
  struct Case {
    int played;
    const char* backend;  // "" none
    bool faked, shown;
  } cases[] = {
      {3, "ready", false, true},   {2, "ready", false, false},  {1, "", true, false},
      {3, "", false, false},       {3, "offline", false, false}, {3, "signing_in", false, false},
      {3, "", true, true},
  };
  MenuUi::coach_test = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.played) + " played, backend '" + c.backend + "'" + (c.faked ? ", faked" : ""));
    SetUp();
    backend.reset();
    if (*c.backend) {
      online();
      backend->set_state(c.backend);
    }
    if (c.faked) Party::fake(2);
    ui->played_test = c.played;
    settle();
    EXPECT_EQ(strip_drawn(), c.shown);
    Social::set_live(nullptr);
    backend.reset();
    Party::forget();
  }
  // A tap opens the panel and asks the live side for the friends again.
  SetUp();
  online();
  ui->played_test = 3;
  settle();
  ASSERT_TRUE(strip_drawn());
  ui->touch(ui->party._party_strip_rect().center());
  EXPECT_EQ(ui->_panel, "party");
  EXPECT_EQ(live.refreshed, std::vector<std::string>{"friends"});
}

TEST_F(MenuParty, APillAloneAndTheChipsWidthWithFacesInAParty) {
  const Json me_lead = member("me-1", true), me = member("me-1", false);
  struct Case {
    const char* what;
    Json record;  // null: no party
    int filled, crowns, dark;
    const char* label;
  } cases[] = {
      {"alone", Json(), 0, 0, 0, "Party"},
      {"two and an invite", party(Json::array({me_lead, member("Badr", false)}), Json::array({asked("Faisal")})), 3, 1, 1, "Your party"},
      {"a member of three", party(Json::array({member("Rakan", true), me, member("Lulwa", false, false)})), 3, 1, 1,
       "Rakan's party"},
      {"two", party(Json::array({me_lead, member("Badr", false)})), 2, 1, 0, "Your party"},
  };
  for (const char* lang : {"en", "ar"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " in " + lang);
      SetUp();
      T::set_lang(lang);
      online();
      if (!c.record.is_null()) Party::take(c.record);
      settle();
      ASSERT_TRUE(strip_drawn());
      const Rect chip = ui->battle._chip_rect(), s = ui->party._party_strip_rect();
      EXPECT_FLOAT_EQ(s.bottom(), chip.y - 10);
      if (c.record.is_null()) {
        EXPECT_FLOAT_EQ(s.w, 190);
        EXPECT_FLOAT_EQ(s.h, 46);
        EXPECT_FLOAT_EQ(s.right(), chip.right());
      } else {
        EXPECT_FLOAT_EQ(s.x, chip.x);
        EXPECT_FLOAT_EQ(s.w, chip.w);
        EXPECT_FLOAT_EQ(s.h, 54);
      }
      if (std::string(lang) == "en") {
        EXPECT_EQ(ci.texts(c.label).size(), 1u);
      }
      const auto faces = strip_faces();
      EXPECT_EQ(int(faces.size()), c.filled);
      EXPECT_EQ(in_strip(DrawItem::Kind::Polygon, MenuUi::GOLD), c.crowns);
      EXPECT_EQ(in_strip(DrawItem::Kind::Circle, Color(0.06f, 0.08f, 0.16f, 0.55f)), c.dark);
      if (c.filled == 0) continue;
      // 46 px apart, from the leading side; empty places are faint rings.
      for (size_t i = 1; i < faces.size(); ++i)
        EXPECT_NEAR(faces[i]->points[0].x - faces[i - 1]->points[0].x, 46, 0.01);
      const float lead_edge = T::arabic() ? s.right() - faces.back()->points[0].x : faces.front()->points[0].x - s.x;
      EXPECT_NEAR(lead_edge, 12 + 19, 0.01);
      EXPECT_EQ(in_strip(DrawItem::Kind::Arc, Color(1, 1, 1, 0.3f)), 3 - c.filled);
      Social::set_live(nullptr);
      backend.reset();
      Party::forget();
    }
  }
  // A member's crown sits on the leader's face, the first in the service's
  // order: the leftmost in English, the rightmost in Arabic.
  for (const char* lang : {"en", "ar"}) {
    SetUp();
    T::set_lang(lang);
    online();
    Party::take(party(Json::array({member("Rakan", true), me})));
    settle();
    const auto faces = strip_faces();
    ASSERT_EQ(faces.size(), 2u);
    const DrawItem* leader = T::arabic() ? faces.back() : faces.front();
    int above = 0;
    for (const DrawItem* p : ci.of(DrawItem::Kind::Polygon))
      if (p->color == MenuUi::GOLD && std::abs(p->bounds.center().x - leader->points[0].x) < 1 &&
          p->bounds.bottom() <= leader->points[0].y - 17)
        ++above;
    EXPECT_EQ(above, 1) << lang;
    Social::set_live(nullptr);
    backend.reset();
  }
}

TEST_F(MenuParty, MemberRowsCarryTheirTagsAtTheTrailingSide) {
  struct Case {
    const char* what;
    Json record;
    std::map<std::string, size_t> counts;
  } cases[] = {
      {"alone", Json(), {{"you", 1}, {"pt_leader", 1}, {"pt_slot", 2}, {"pt_here", 0}}},
      {"leading three",
       party(Json::array({member("me-1", true), member("Badr", false), member("Samir", false, false)})),
       {{"you", 1}, {"pt_leader", 1}, {"pt_here", 1}, {"pt_away", 1}, {"pt_slot", 0}}},
      {"a member with an invite",
       party(Json::array({member("me-1", false), member("Badr", true)}), Json::array({asked("Faisal")})),
       {{"you", 1}, {"pt_leader", 1}, {"pt_here", 1}, {"pt_invited", 1}, {"pt_slot", 0}}},
  };
  for (const char* lang : {"en", "ar"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " in " + lang);
      SetUp();
      T::set_lang(lang);
      online();
      if (!c.record.is_null()) Party::take(c.record);
      settle();
      open_panel();
      for (const auto& [key, n] : c.counts) EXPECT_EQ(texts(key).size(), n) << key;
      // The tag is across the row from the name; the friends column is across
      // the panel from the rows.
      const Rect you = texts("you").front()->bounds, lead = texts("pt_leader").front()->bounds;
      const Rect head = texts("pt_friends").front()->bounds;
      EXPECT_EQ(lead.x > you.x, !T::arabic());
      EXPECT_EQ(head.x > you.right(), !T::arabic());
      Social::set_live(nullptr);
      backend.reset();
      Party::forget();
    }
  }
}

TEST_F(MenuParty, TheBattleRowChangesOnlyAloneOrLeading) {
  Settings::change("battle", "gems");
  // The row names what PLAY starts: the arena kinds need a screen to play on.
  ScreenKinds::add("arena", [](const Json&) { return std::shared_ptr<Node>(); });
  struct Case {
    const char* what;
    Json record;
    bool change;
    const char* name;
    const char* sub;  // "" the pay line
  } cases[] = {
      {"alone", Json(), true, "Gem Mine", ""},
      {"leading", party(Json::array({member("me-1", true), member("Badr", false)}), Json::array(), "gems"), true, "Gem Mine",
       ""},
      {"a member", party(Json::array({member("Badr", true), member("me-1", false)}), Json::array(), "duo"), false,
       "Last Knight · Duo", "The party's leader picks it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Settings::change("battle", "gems");
    online();
    if (!c.record.is_null()) Party::take(c.record);
    settle();
    open_panel();
    // Once in the panel's battle row (the chip behind the panel names it too).
    const auto& items = ci.items();
    const auto title = std::find_if(items.begin(), items.end(),
                                    [](const DrawItem& d) { return d.kind == DrawItem::Kind::Text && d.text == T::t("pt_title"); });
    ASSERT_NE(title, items.end());
    EXPECT_EQ(std::count_if(title, items.end(),
                            [&](const DrawItem& d) { return d.kind == DrawItem::Kind::Text && d.text == c.name; }),
              1);
    if (*c.sub) {
      EXPECT_EQ(ci.texts(c.sub).size(), 1u);
    } else {
      bool pay = false;
      for (const DrawItem* t : ci.of(DrawItem::Kind::Text)) pay = pay || t->text.rfind("Trophies · ", 0) == 0;
      EXPECT_TRUE(pay);
    }
    EXPECT_EQ(texts("pt_change").size(), c.change ? 1u : 0u);
    if (c.change) {
      press("pt_change");
      EXPECT_EQ(ui->_panel, "battle");
    }
    Social::set_live(nullptr);
    backend.reset();
    Party::forget();
  }
  ScreenKinds::remove("arena");
}

TEST_F(MenuParty, FriendsOnlineNotInThePartyAreListedWhileTheyFit) {
  online();
  live.add("Amal", "online");
  live.add("Busy", "match");
  live.add("Gone", "offline");
  live.add("Badr", "online");    // in the party
  live.add("Faisal", "online");  // asked already
  for (int i = 0; i < 12; ++i) live.add("Friend" + std::to_string(i), "online");
  Party::take(party(Json::array({member("me-1", true), member("Badr", false)}), Json::array({asked("Faisal")})));
  settle();
  open_panel();
  EXPECT_EQ(ci.texts("Amal").size(), 1u);
  EXPECT_TRUE(ci.texts("Busy").empty()) << "in a match";
  EXPECT_TRUE(ci.texts("Gone").empty());
  EXPECT_EQ(ci.texts("Badr").size(), 1u) << "only the member row";
  EXPECT_EQ(ci.texts("Faisal").size(), 1u) << "only the invited row";
  // Rows stop while a row's top still lies 128 px above the column's foot
  // (at 680 px the eighth row's top falls 110 px above it).
  for (float h : {720.0f, 680.0f}) {
    SCOPED_TRACE(h);
    ui->set_size({1280.0f, h});
    ui->party.cache.at = -1;
    frame();
    const float foot = ui->_panel_rect().bottom() - 22;
    auto invites = texts("pt_invite");
    ASSERT_FALSE(invites.empty());
    EXPECT_LT(invites.size(), 13u) << "the list is cut";
    float last_top = 0;
    for (const DrawItem* t : invites) last_top = std::max(last_top, t->bounds.center().y - 24);
    EXPECT_LE(last_top, foot - 128 + 0.5f);
    EXPECT_GT(last_top + 54, foot - 128);
  }
  ui->set_size({1280.0f, 720.0f});
  // Two members and an invitation fill the party: nobody more can be asked.
  EXPECT_FALSE(live_button("pt_invite", 38));
  // With room, Invite asks the backend for that friend...
  Party::take(party(Json::array({member("me-1", true), member("Badr", false)})));
  frame();
  ASSERT_TRUE(live_button("pt_invite", 38));
  press("pt_invite");
  ASSERT_FALSE(backend->calls.empty());
  EXPECT_EQ(json_str(backend->calls.back().body, "do"), "party_invite");
  EXPECT_EQ(json_str(backend->calls.back().body, "to"), "Amal");
  // ...and while that call runs no Invite is live.
  EXPECT_EQ(Party::busy, "invite");
  frame();
  EXPECT_FALSE(live_button("pt_invite", 38));
  // Nobody online: the column says so.
  Party::busy.clear();
  live.rows = Json::array();
  ui->party.cache.at = -1;
  frame();
  EXPECT_TRUE(texts("pt_invite").empty());
  EXPECT_EQ(texts("pt_no_friends").size(), 1u);
}

TEST_F(MenuParty, LeaveOnlyInAPartyWithNoCallRunning) {
  struct Case {
    const char* what;
    bool in_party;
    const char* busy;
    bool live;
  } cases[] = {{"alone", false, "", false}, {"a call running", true, "go", false}, {"in a party", true, "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    online();
    if (c.in_party) Party::take(party(Json::array({member("me-1", false), member("Badr", true)})));
    Party::busy = c.busy;
    settle();
    open_panel();
    EXPECT_EQ(live_button("pt_leave", 56), c.live);
    if (c.live) {
      press("pt_leave");
      EXPECT_FALSE(Party::active());
      EXPECT_EQ(ui->_panel, "");
      ASSERT_FALSE(backend->calls.empty());
      EXPECT_EQ(json_str(backend->calls.back().body, "do"), "party_leave");
      // The strip is the pill again.
      run(0.5);
      frame();
      EXPECT_FLOAT_EQ(ui->party._party_strip_rect().w, 190);
      EXPECT_TRUE(strip_drawn());
    }
    Social::set_live(nullptr);
    backend.reset();
    Party::forget();
  }
}

TEST_F(MenuParty, OfflineThePanelShowsThePlayerAloneAndNeedsAConnection) {
  settle();
  EXPECT_FALSE(strip_drawn());
  open_panel();
  EXPECT_EQ(texts("pt_offline").size(), 1u);
  EXPECT_EQ(texts("you").size(), 1u);
  EXPECT_TRUE(texts("pt_invite").empty());
  EXPECT_TRUE(texts("pt_no_friends").empty());
  // The room still opens; Leave does not.
  EXPECT_TRUE(live_button("pt_room", 56));
  EXPECT_FALSE(live_button("pt_leave", 56));
}

TEST_F(MenuParty, PrivateRoomOpensTheFriendsRoomViewWithOneRoom) {
  settle();
  open_panel();
  press("pt_room");
  EXPECT_EQ(ui->_panel, "social");
  EXPECT_EQ(ui->nav.social_tab, "friends");
  EXPECT_EQ(ui->nav.friends_view, "room");
  ASSERT_FALSE(Social::room.empty());
  EXPECT_EQ(json_str(Social::room, "map"), "random");
  EXPECT_EQ(json_str(Social::room, "mod"), "random");
  EXPECT_EQ(json_int(Social::room, "squads"), 10);
  EXPECT_FALSE(json_bool(Social::room, "big"));
  // Opening it again shows the same room, not a new one.
  Social::room["squads"] = 5;
  ui->nav.friends_view = "list";
  ui->_close();
  ui->party._open_room();
  EXPECT_EQ(ui->nav.friends_view, "room");
  EXPECT_EQ(json_int(Social::room, "squads"), 5);
  // Behind the social lock the room button is not live.
  MenuUi::coach_test = true;
  ui->played_test = 2;
  ui->_open("party");
  run(1.0);
  frame();
  ASSERT_FALSE(texts("pt_room").empty());
  EXPECT_FALSE(live_button("pt_room", 56));
}

}  // namespace
}  // namespace qv
