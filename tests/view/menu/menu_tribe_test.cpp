// The tribe tab without a screen: which view it shows, the search list's
// order and buttons, founding (coins, bad words), leaving, kicking, the
// weekly chest tiers and the card requests.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/clock.hpp"
#include "game/fake_backend.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "text/wordfilter.hpp"
#include "text/wordlist.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// A live tribe led by the player, with one member to put out.
class TribeLive : public SocialLive {
 public:
  // The returned values are fixed: a kick is recorded in kicked but changes neither the count here
  // nor the rows of members().
  Json tribe() override {
    return Json{{"id", "live-1"}, {"name", "Falcons"}, {"badge", "gem"}, {"color", "#2F8CE8"},
                {"members", 2},      {"need", 0},         {"trophies", 900}};
  }
  Json members() override {
    Json rows = Json::array();
    rows.push_back(Json{{"id", "u-2"}, {"name", "Rashid"}, {"face", "sayyaf"}, {"trophies", 500}, {"role", "member"},
                        {"me", false}});
    // The player's own row has an empty id and is marked by "me". Its role stays "leader" even
    // when the leader flag is false; that flag is read by can_kick() alone.
    rows.push_back(Json{{"id", ""}, {"name", "Nadia"}, {"face", "sayyaf"}, {"trophies", 400}, {"role", "leader"},
                        {"me", true}});
    return rows;
  }
  bool can_kick(const std::string& id) override { return leader && id == "u-2"; }
  void kick(const std::string& id) override { kicked.push_back(id); }
  bool leader = true;
  std::vector<std::string> kicked;
};

class MenuTribe : public MenuFixture {
 protected:
  // The numbers set here are relied on further down: 250 trophies decide which search rows can be
  // joined, and 1000 coins are the balance the founding test counts from. Events are cleared last,
  // so nothing raised while entering the menu is left to show as a notice.
  void SetUp() override {
    start(std::filesystem::path(QV_BINARY_DIR) / "no_assets_here");
    Social::reset();
    Profile::data["matches"] = 40;
    Profile::data["chat_ok"] = true;
    Profile::data["trophies"] = 250;
    Profile::data["coins"] = 1000;
    open_menu();
    ui->enter();
    Social::events.clear();
  }
  // The live tribe is a member of this fixture, so Social must let go of the pointer before the
  // fixture is destroyed.
  void TearDown() override {
    Social::set_live(nullptr);
    backend.reset();
    Social::reset();
    MenuFixture::TearDown();
  }
  void open_tribe() {
    ui->_open("social");
    ui->social._choose_social_tab("tribe");
    run(0.5);
  }
  // Tests change the state behind the menu's back, so both caches are marked stale before drawing.
  // Call this after such a change and before shows(), tap_text() or a look at the cached rows,
  // which otherwise see the earlier drawing.
  void redraw() {
    ui->tribe.cache.at = -1;
    ui->social.cache.at = -1;
    frame();
    frame();
  }
  bool shows(std::string_view s) const { return !ci.texts(s).empty(); }
  // Taps the middle of the last drawing of `s`.
  bool tap_text(std::string_view s) {
    // Works on what was last drawn and returns false when the text isn't there, so a test can
    // assert the tap itself.
    auto t = ci.texts(s);
    if (t.empty()) return false;
    ui->touch(t.back()->bounds.center());
    return true;
  }
  // No toast reads as an empty string, so comparing with "" checks that nothing was said.
  std::string toast() const { return ui->_toast ? ui->_toast->text : std::string(); }
  void join_first() {
    for (const auto& t : Social::find_tribes(""))
      if (Social::can_join(t) && Social::join(json_str(t, "id"))) return;
    // FAIL() returns from this helper and marks the test failed, but the calling test carries on.
    FAIL() << "no joinable tribe";
  }
  TribeLive live;
  std::unique_ptr<FakeBackend> backend;
};

TEST_F(MenuTribe, TabShowsHomeElseFormElseSearch) {
  // The view and the edit mode are checked apart because they can differ: in the last case the
  // tribe home is drawn while the mode is still "form".
  struct Case {
    bool tribe, form;
    std::string_view shown, mode;
  };
  const Case cases[] = {
      {false, false, "tribe_create", "search"},
      {false, true, "tribe_new", "form"},
      {true, false, "tribe_leave", "chat"},
      {true, true, "tribe_leave", "form"},  // a tribe wins over a stale form
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shown) + (c.form ? " with form" : ""));
    // Drops the tribe joined by the case before, so each row of the table starts without one.
    Social::leave();
    Social::reset();
    if (c.tribe) join_first();
    open_tribe();
    ui->nav.tribe_form = c.form;
    redraw();
    EXPECT_TRUE(shows(T::t(c.shown)));
    EXPECT_EQ(ui->_edit_mode, c.mode);
    EXPECT_EQ(ui->tribe._tribe_search_shown(), !c.tribe && !c.form);
  }
}

TEST_F(MenuTribe, SearchListsJoinableFirstInFoundOrderAndNarrows) {
  open_tribe();
  redraw();
  const Json found = Social::find_tribes("");
  Json want = Json::array(), rest = Json::array();
  // Splits the found tribes in two while keeping their order. If A is full and B and C are open,
  // found A, B, C becomes B, C, A once the rest is appended.
  for (const auto& t : found) (Social::can_join(t) ? want : rest).push_back(json_str(t, "id"));
  ASSERT_FALSE(want.empty());
  ASSERT_FALSE(rest.empty()) << "the fixture needs full or out-of-reach tribes";
  for (const auto& id : rest) want.push_back(id);
  Json got = Json::array();
  for (const auto& t : ui->nav.tribe_found) got.push_back(json_str(t, "id"));
  EXPECT_EQ(got, want);
  // The buttons say why a tribe can't be joined.
  for (size_t i = 0; i < ui->tribe.cache.rows.size(); ++i) {
    // The cached rows and the found tribes run in step, so one index serves both.
    const Json& t = ui->nav.tribe_found[i];
    const auto& row = ui->tribe.cache.rows[i];
    if (json_int(t, "members") >= Social::TRIBE_SIZE) {
      EXPECT_EQ(row.button, T::t("tribe_full")) << "full wins over the trophies";
    } else if (json_int(t, "need") > 250) {
      EXPECT_EQ(row.button, T::f("tribe_need", json_int(t, "need")));
    } else {
      EXPECT_EQ(row.button, T::t("tribe_join"));
    }
  }
  // A word of one name narrows the list; a word of none shows the empty note.
  const std::string name = Social::tribe_name(found[0]);
  // With no blank in the name, find() gives npos and substr() takes the whole name.
  const std::string word = name.substr(0, name.find(' '));
  ui->_chat_edit.set_text(word);
  redraw();
  ASSERT_FALSE(ui->nav.tribe_found.empty());
  EXPECT_LT(ui->nav.tribe_found.size(), found.size());
  // Both sides are folded before comparing, since the search may match a name whose raw spelling
  // differs from the typed word.
  for (const auto& t : ui->nav.tribe_found)
    EXPECT_NE(Social::fold(Social::tribe_name(t)).find(Social::fold(word)), std::string::npos);
  ui->_chat_edit.set_text("zzqx");
  redraw();
  EXPECT_TRUE(ui->nav.tribe_found.empty());
  EXPECT_TRUE(shows(T::t("tribe_none")));
}

TEST_F(MenuTribe, JoinMovesToTheChatWithAWelcome) {
  open_tribe();
  redraw();
  // Joinable tribes come first, so if row 0 can't be joined there is no join button to tap.
  ASSERT_TRUE(Social::can_join(ui->nav.tribe_found[0]));
  ASSERT_TRUE(tap_text(T::t("tribe_join")));  // the last one drawn; any joinable row will do
  EXPECT_FALSE(Social::my_tribe_id().empty());
  EXPECT_EQ(ui->nav.tribe_view, "chat");
  ASSERT_TRUE(ui->_cheer);
  EXPECT_EQ(ui->_cheer->text, T::f("tribe_welcome", Social::tribe_name(Social::my_tribe())));
}

TEST_F(MenuTribe, CreateAlwaysTappableAndSaysWhatIsShort) {
  struct Case {
    int64_t coins;
    bool form;
  };
  // The second case is one coin short of the cost, the closest balance that must be refused.
  for (const Case c : {Case{1000, true}, Case{Social::CREATE_COST - 1, false}}) {
    SCOPED_TRACE(c.coins);
    Profile::data["coins"] = c.coins;
    // The first case leaves the form open, which would hide the create button from the next one.
    ui->nav.tribe_form = false;
    ui->_toast.reset();
    open_tribe();
    redraw();
    ASSERT_TRUE(tap_text(T::t("tribe_create")));
    EXPECT_EQ(ui->nav.tribe_form, c.form);
    EXPECT_EQ(toast(), c.form ? "" : T::f("need_coins", int64_t(Social::CREATE_COST)));
  }
}

TEST_F(MenuTribe, FormFoundsOnlyACleanNonBlankName) {
  std::string rude;
  // Takes the first listed word of 3 to 12 bytes without a blank that the filter rejects on its
  // own, so the test follows the word list instead of spelling a word out.
  for (auto w : WordList::EN)
    if (rude.empty() && w.size() >= 3 && w.size() <= 12 && w.find(' ') == std::string_view::npos &&
        !WordFilter::is_clean(w))
      rude = std::string(w);
  ASSERT_FALSE(rude.empty());
  open_tribe();
  redraw();
  ASSERT_TRUE(tap_text(T::t("tribe_create")));
  redraw();
  ASSERT_EQ(ui->_edit_mode, "form");
  EXPECT_TRUE(ui->_chat_edit.text().empty()) << "the form opens with an empty name";
  struct Case {
    std::string name;
    bool founded;
    std::string toast;
  };
  // The accepted name must come last: founding closes the form and spends the coins, while the
  // refused names have to leave both as they were for the next case.
  const Case cases[] = {
      {"   ", false, ""},
      {rude, false, std::string(T::t("bad_word"))},
      {"Desert Hawks", true, T::f("tribe_welcome", "Desert Hawks")},
  };
  ui->tribe.form_badge = 2;
  ui->tribe.form_color = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui->_toast.reset();
    ui->_chat_edit.set_text(c.name);
    redraw();
    tap_text(T::t("tribe_found"));
    EXPECT_EQ(!Social::my_tribe_id().empty(), c.founded);
    EXPECT_EQ(json_int(Profile::data, "coins"), c.founded ? 1000 - Social::CREATE_COST : 1000);
    if (c.founded) {
      EXPECT_FALSE(ui->nav.tribe_form);
      EXPECT_EQ(ui->nav.tribe_view, "chat");
      ASSERT_TRUE(ui->_cheer);
      EXPECT_EQ(ui->_cheer->text, c.toast);
      const Json t = Social::my_tribe();
      // The form holds indexes, and the founded tribe stores the entries they point to: badge 2
      // and colour 3, as set before the loop.
      EXPECT_EQ(json_str(t, "badge"), Social::BADGES[2]);
      EXPECT_EQ(json_str(t, "color"), Social::COLORS[3]);
    } else {
      EXPECT_TRUE(ui->nav.tribe_form) << "the form stays open";
      EXPECT_EQ(toast(), c.toast);
    }
  }
}

TEST_F(MenuTribe, LeaveAtOnceBackToTheSearch) {
  join_first();
  open_tribe();
  // Starts from a view other than the chat, so the check below proves that leaving resets it.
  ui->nav.tribe_view = "members";
  redraw();
  ASSERT_TRUE(tap_text(T::t("tribe_leave")));
  EXPECT_TRUE(Social::my_tribe_id().empty());
  EXPECT_EQ(ui->nav.tribe_view, "chat");
  EXPECT_EQ(toast(), T::t("tribe_left"));
  redraw();
  EXPECT_TRUE(shows(T::t("tribe_create")));
}

TEST_F(MenuTribe, WatchingTribeOnlyOnItsChatView) {
  join_first();
  open_tribe();
  // Moving off the chat must empty the watched channel, not just leave it unchanged, so the chat
  // case runs first.
  for (auto [view, watching] : {std::pair{"chat", "tribe"}, std::pair{"members", ""}, std::pair{"goals", ""}}) {
    ui->nav.tribe_view = view;
    redraw();
    EXPECT_EQ(Social::watching, watching) << view;
  }
}

TEST_F(MenuTribe, KickOnlyWhereAllowed) {
  // The made-up tribes have no kicking.
  join_first();
  open_tribe();
  ui->nav.tribe_view = "members";
  redraw();
  // Counts the rows flagged with a kick button in the cached list, so it needs a redraw after each
  // change.
  auto kicks = [&] {
    int n = 0;
    for (const auto& m : ui->tribe.cache.members) n += m.kick;
    return n;
  };
  EXPECT_EQ(kicks(), 0);
  // A live tribe: only its leader sees the button.
  backend = std::make_unique<FakeBackend>();
  backend->set_user("me-1");
  Social::set_live(&live);
  // The leader case runs last on purpose: its drawing, with the button in it, is the one the tap
  // below lands on.
  for (bool leader : {false, true}) {
    SCOPED_TRACE(leader);
    live.leader = leader;
    redraw();
    EXPECT_TRUE(shows("Rashid"));
    EXPECT_EQ(kicks(), leader ? 1 : 0);
  }
  // The button sits at the row's end, over the row's own tap.
  auto name = ci.texts("Rashid");
  ASSERT_FALSE(name.empty());
  // 26 px in from the right edge of the row's clip, at the height of the name. A tap that fell
  // through to the row would fill nav.viewing.
  ui->touch({name.back()->clip.right() - 26, name.back()->bounds.center().y});
  EXPECT_EQ(live.kicked, std::vector<std::string>{"u-2"});
  EXPECT_EQ(toast(), T::f("tribe_put_out", "Rashid"));
  EXPECT_TRUE(ui->nav.viewing.empty()) << "the button takes the tap over the row";
}

TEST_F(MenuTribe, WeeklyTiersAndTheClaim) {
  join_first();
  open_tribe();
  ui->nav.tribe_view = "goals";
  Json& w = Social::week();
  struct Case {
    double points;
    int claimed;
    int offers;  // the tier's cards on the claim button, 0: none
    bool done;
  };
  // Points alone don't make an offer; the next unclaimed tier must be reached. 250 is short of the
  // first tier and 300 reaches it for 3 cards. With two tiers claimed, 1100 offers nothing and
  // 1200 offers 5. Once all three are claimed the done note takes over.
  const Case cases[] = {
      {250, 0, 0, false}, {300, 0, 3, false}, {800, 1, 4, false},
      {1100, 2, 0, false}, {1200, 2, 5, false}, {1300, 3, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    w["points"] = c.points;
    w["claimed"] = c.claimed;
    w["t"] = double(clock::unix_now()) + 3600;  // no filling while we look
    redraw();
    const std::string claim = c.offers ? T::f("week_claim", T::count(c.offers, "n_prize")) : "";
    EXPECT_EQ(ui->tribe.cache.claim, claim);
    if (c.offers) {
      EXPECT_TRUE(shows(claim));
    }
    EXPECT_EQ(shows(T::t("week_done")), c.done);
    int green = 0;  // the claimed tiers' tags
    // The tags are recognised by their look, a green round box of 60 by 30, so a change of size or
    // colour in the menu must be made here too.
    for (const DrawItem* d : ci.of(DrawItem::Kind::RoundBox))
      green += d->bounds.w == 60 && d->bounds.h == 30 && d->color == Ui::GREEN;
    EXPECT_EQ(green, c.claimed) << "a tick on each claimed tier";
  }
  // Claiming the second tier queues its chest and opens it.
  w["points"] = 800.0;
  w["claimed"] = 1;
  redraw();
  const size_t queued = Profile::data["chests"].size();
  ASSERT_TRUE(tap_text(T::f("week_claim", T::count(4, "n_prize"))));
  EXPECT_EQ(json_int(Social::week(), "claimed"), 2);
  // Either outcome counts, as the chest may still be in the queue or already be open on its panel.
  EXPECT_TRUE(Profile::data["chests"].size() > queued || ui->_panel == "chest");
}

TEST_F(MenuTribe, RequestShowsProgressThenTheWait) {
  join_first();
  open_tribe();
  ui->nav.tribe_view = "goals";
  redraw();
  ASSERT_TRUE(Social::can_request());
  EXPECT_TRUE(shows(T::t("req_pick")));
  const std::string unit = Profile::unlocked_ids().front();
  ASSERT_TRUE(Social::request(unit));
  // Written straight into the store, since no other player is there to give cards; two of the four
  // needed reads "2/4".
  Social::store()["req"]["got"] = 2;
  redraw();
  EXPECT_TRUE(shows(T::f("req_mine", std::string(T::unit_name(unit)))));
  EXPECT_TRUE(shows("2/4"));
  EXPECT_FALSE(shows(T::t("req_pick")));
  // Filled: the wait in hours and minutes.
  Social::store()["req"] = Json::object();
  struct Case {
    int64_t left;
    const char* text;
  };
  // Minutes are rounded up: 59 seconds read 0:01, and 3 hours 59 minutes 30 seconds read 4:00.
  // Rounding up also keeps each text the same if a second passes between setting the time and
  // drawing.
  for (const Case c : {Case{3 * 3600 + 5 * 60, "3:05"}, Case{59, "0:01"}, Case{3 * 3600 + 59 * 60 + 30, "4:00"}}) {
    // Places the request in the past so that exactly c.left seconds of the wait remain.
    Social::store()["req_t"] = double(clock::unix_now()) + double(c.left) - Social::REQUEST_WAIT;
    redraw();
    EXPECT_TRUE(shows(T::f("req_wait", std::string(c.text)))) << c.text;
  }
}

TEST_F(MenuTribe, AtMostThreeAsksShown) {
  join_first();
  Json asks = Json::array();
  const std::string unit = Profile::unlocked_ids().front();
  for (const char* n : {"Amal", "Badr", "Dana", "Faris", "Ghada"})
    asks.push_back(Json{{"n", n}, {"unit", unit}, {"got", 1}, {"need", 4}, {"gave", false}});
  // Badr is among the first three, so the thanks for a given card must be visible; on a later row
  // it would be cut off.
  asks[1]["gave"] = true;
  Social::store()["asks"] = asks;
  open_tribe();
  ui->nav.tribe_view = "goals";
  redraw();
  // All five requests ask for the same fighter, so only the name in front tells the rows apart.
  const std::string fighter(T::unit_name(unit));
  for (const char* n : {"Amal", "Badr", "Dana"}) EXPECT_TRUE(shows(std::string(n) + ": " + fighter)) << n;
  for (const char* n : {"Faris", "Ghada"}) EXPECT_FALSE(shows(std::string(n) + ": " + fighter)) << n;
  EXPECT_TRUE(shows(T::t("gave_done")));
  Social::store()["asks"] = Json::array();
  redraw();
  EXPECT_TRUE(shows(T::t("asks_none")));
}

}  // namespace
}  // namespace qv
