// The battle chip and picker without a screen: which battle PLAY starts (the
// stored choice, its fallbacks, parties), the picker's taps, the search
// overlay's lines over a scripted connection, its Cancel, and the invite
// banner.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "game/analytics.hpp"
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

// What the lobby's signals told the root.
struct Told {
  int start = 0, cancel = 0;
  std::vector<std::string> arena;
  // The handlers capture `this`, so the object must stay where it is. Tests reset it by assigning
  // Told{}, which clears the counts in place and leaves the connections working; hooking again
  // would count each signal twice.
  void hook(MenuYardApi& y) {
    y.start.connect([this] { ++start; });
    y.cancel_search.connect([this] { ++cancel; });
    y.arena.connect([this](std::string m) { arena.push_back(m); });
  }
  // Names the signal if exactly one start or arena signal came, and otherwise gives the count, so
  // a missing or doubled signal fails with a readable text: two starts read "signals: 2". Cancels
  // are not counted here.
  std::string last() const {
    if (start + int(arena.size()) != 1) return "signals: " + std::to_string(start + int(arena.size()));
    return start ? "start" : "arena(" + arena.front() + ")";
  }
};

void arena_screen(bool on) {
  if (on) ScreenKinds::add("arena", [](const Json&) { return std::shared_ptr<Node>(); });
  else ScreenKinds::remove("arena");
}

// Drives the real lobby by touches and direct calls, and reads back its signals, toasts, settings
// and drawn texts. The fixture has the same name as the class it tests, so the tests write
// qv::MenuBattle when they mean that class.
class MenuBattle : public MenuFixture {
 protected:
  void SetUp() override {
    start(std::filesystem::path(QV_BINARY_DIR) / "no_assets_here");
    Party::forget();
    Social::reset();
    // Hooked once, before the first lobby; the yard is kept when open() builds another.
    told.hook(yard);
    open();
  }
  void TearDown() override {
    ui.reset();
    arena_screen(false);
    Party::forget();
    Social::invites.clear();
    Social::joining = Json::object();
    MenuUi::coach_test = false;
    MenuFixture::TearDown();
  }
  // A fresh lobby over the same save.
  void open() {
    // Signals from the lobby before are dropped, so last() speaks for the new one alone. The 1.5 s
    // let the lobby settle before a test touches it.
    told = Told{};
    open_menu(&yard);
    ui->enter();
    run(1.5);
  }
  // Turns on the guided mode, where features open by matches played, with a made-up count of
  // matches.
  void guided(int played) {
    MenuUi::coach_test = true;
    ui->played_test = played;
  }
  std::string toast() const { return ui->_toast ? ui->_toast->text : std::string(); }
  // The raw setting, as against _battle(), which applies the fallbacks.
  std::string stored() const { return json_str(Settings::all(), "battle"); }
  // Draws a frame before the touch and another after it, so that the touch meets a drawn screen
  // and its effect is drawn when the test looks. The rectangle is worked out by the caller, before
  // the first of these frames.
  void tap(const Rect& r) {
    frame();
    ui->touch(r.center());
    frame();
  }
  // The centre of the drawn text `key`, or far away when it is not drawn.
  Vec2 text_at(std::string_view key) const {
    // The far point lies outside the screen, so touching a missing text hits nothing and the test
    // fails on its later checks.
    const auto t = ci.texts(T::t(key));
    return t.empty() ? Vec2{-100, -100} : t.front()->bounds.center();
  }
  Told told;
};

TEST_F(MenuBattle, TheKindFallsBackToSquadWithoutTouchingTheSetting) {
  struct Case {
    const char* stored;
    int played;  // -1: not guided
    bool screen;
    const char* kind;
  };
  for (const Case c : {Case{"squad", -1, false, "squad"}, Case{"gems", -1, true, "gems"}, Case{"last", -1, true, "last"},
                       Case{"gems", -1, false, "squad"},   // no arena screen yet
                       Case{"last", 40, false, "squad"},   // the same, guided
                       Case{"gems", 1, true, "squad"},     // the feature "battle" still locked
                       Case{"gems", 2, true, "gems"},      // both open after two matches
                       Case{"duo", -1, true, "squad"},     // not a kind of the device setting
                       Case{"", -1, true, "squad"}}) {
    SCOPED_TRACE(std::string(c.stored) + " played " + std::to_string(c.played));
    // The screen, the setting and the guided count are set again for each case, so no case leans
    // on the one before.
    arena_screen(c.screen);
    Settings::all()["battle"] = c.stored;
    // A count of -1 switches the guided mode off, and the lock by matches with it.
    MenuUi::coach_test = c.played >= 0;
    ui->played_test = c.played;
    EXPECT_EQ(ui->battle._battle(), c.kind);
    // Among the counts used in the table, 1 is the one that locks the battle feature; a case with
    // 0 matches would need this condition widened.
    EXPECT_EQ(ui->battle._battle_open("gems"), c.screen && c.played != 1);
    // The fallback applies to reading alone: the player's choice is still there when the screen or
    // the feature opens.
    EXPECT_EQ(stored(), c.stored);
  }
  // A setting that is not text at all reads as never chosen.
  Settings::all()["battle"] = 7;
  EXPECT_EQ(ui->battle._battle(), "squad");
}

TEST_F(MenuBattle, PlayStartsTheChosenBattle) {
  struct Case {
    const char* kind;
    bool duo, screen;
    const char* told;
  };
  // Duo is no kind of its own in the settings: "last" with the duo flag goes out as "arena(duo)".
  // Without the screen each choice ends in the squad battle's start signal.
  for (const Case c : {Case{"squad", false, true, "start"}, Case{"gems", false, true, "arena(gems)"},
                       Case{"last", false, true, "arena(last)"}, Case{"last", true, true, "arena(duo)"},
                       Case{"gems", false, false, "start"}, Case{"last", true, false, "start"}}) {
    SCOPED_TRACE(std::string(c.kind) + (c.duo ? " duo" : "") + (c.screen ? "" : " without an arena screen"));
    arena_screen(c.screen);
    Settings::all()["battle"] = c.kind;
    Settings::all()["battle_duo"] = c.duo;
    // last() wants exactly one signal, so the counts start from zero for each case.
    told = Told{};
    ui->battle._play();
    EXPECT_EQ(told.last(), c.told);
  }
  // Return on the home screen is PLAY too.
  told = Told{};
  // The last case above left "last" stored and the arena screen removed, so the key goes through
  // the same fallback and gives "start".
  ui->key(key::Return);
  EXPECT_EQ(told.last(), "start");
}

TEST_F(MenuBattle, AStoredArenaChoiceSurvivesANewLobbyAndWaitsForItsScreen) {
  arena_screen(true);
  frame();
  tap(ui->battle._chip_rect());
  ASSERT_EQ(ui->_panel, "battle");
  // Gives the picker time to open before its cards are tapped.
  run(0.6);
  tap(ui->battle._battle_card_rect(1));
  EXPECT_EQ(stored(), "gems");
  EXPECT_EQ(ui->_panel, "") << "picking closes the picker";

  arena_screen(false);
  // A new lobby over the same settings, now without the arena screen.
  open();
  ui->battle._play();
  EXPECT_EQ(told.last(), "start") << "no arena screen: the squad battle";
  EXPECT_EQ(stored(), "gems");
  arena_screen(true);
  told = Told{};
  // The same lobby now starts gems: the screen is looked up when PLAY is pressed, not when the
  // lobby opens.
  ui->battle._play();
  EXPECT_EQ(told.last(), "arena(gems)");
}

TEST_F(MenuBattle, ThePickersTaps) {
  arena_screen(true);
  ui->_open("battle");
  run(0.6);
  // Duo chooses Last Knight in pairs and keeps the picker open.
  tap(ui->battle._battle_duo_rect(1));
  // One tap on Duo sets two things, the kind and the pair flag.
  EXPECT_EQ(stored(), "last");
  EXPECT_TRUE(json_bool(Settings::all(), "battle_duo"));
  EXPECT_EQ(ui->_panel, "battle");
  // PLAY is called with the picker still open. No signal has come since SetUp, so last() sees this
  // one alone.
  ui->battle._play();
  EXPECT_EQ(told.last(), "arena(duo)");
  tap(ui->battle._battle_duo_rect(0));
  // The other half of the same switch goes back to solo, and the kind stays "last".
  EXPECT_FALSE(ui->battle._battle_duo());
  // An unknown kind is ignored.
  ui->battle._choose_battle("arena");
  EXPECT_EQ(stored(), "last");
  // The Squad card picks and closes.
  tap(ui->battle._battle_card_rect(0));
  EXPECT_EQ(stored(), "squad");
  EXPECT_EQ(ui->_panel, "");

  // Without an arena screen the arena cards are locked faces: a tap only tells.
  arena_screen(false);
  ui->_open("battle");
  run(0.6);
  tap(ui->battle._battle_card_rect(2));
  EXPECT_EQ(toast(), T::t("perk_soon"));
  EXPECT_EQ(stored(), "squad");
  EXPECT_EQ(ui->_panel, "battle");
  // Guided and one match short, the lock counts the matches.
  arena_screen(true);
  // The screen is back, so the lock that remains is the guided one, and the toast changes from
  // "soon" to the matches still to play.
  guided(1);
  tap(ui->battle._battle_card_rect(1));
  EXPECT_EQ(toast(), T::t("opens_1"));
  EXPECT_EQ(stored(), "squad");
}

TEST_F(MenuBattle, TheChipShowsAfterTwoMatchesAndOpensThePicker) {
  guided(1);
  frame();
  EXPECT_TRUE(ci.texts(T::t("bt_squad")).empty());
  // The chip has a rectangle even while it is hidden, so the touch must be turned away by the lock
  // and not by a lack of layout.
  ui->touch(ui->battle._chip_rect().center());
  EXPECT_EQ(ui->_panel, "");
  guided(4);
  frame();
  EXPECT_FALSE(ci.texts(T::t("bt_squad")).empty());
  tap(ui->battle._chip_rect());
  EXPECT_EQ(ui->_panel, "battle");
  // Opening the picker is not what this checks: four matches also open the trail, and the tip is
  // marked as seen.
  EXPECT_TRUE(Profile::tip_seen("trail_pointed")) << "the trail is open: the chip has pointed at it";
}

TEST_F(MenuBattle, APartyMemberFollowsTheLeader) {
  arena_screen(true);
  Settings::all()["battle"] = "squad";
  struct Case {
    const char* party;
    const char* kind;
    bool duo;
  };
  // The party holds one word for kind and pairs together: "duo" reads as "last" with the flag on.
  // A word that is not known falls back to squad.
  for (const Case c : {Case{"gems", "gems", false}, Case{"duo", "last", true}, Case{"last", "last", false},
                       Case{"bogus", "squad", false}}) {
    SCOPED_TRACE(c.party);
    Party::fake(2, false, c.party);
    EXPECT_EQ(ui->battle._battle(), c.kind);
    EXPECT_EQ(ui->battle._battle_duo(), c.duo);
  }
  Party::fake(2, false, "gems");
  told = Told{};
  ui->battle._play();
  EXPECT_EQ(toast(), T::t("pt_wait_leader"));
  // A waiting member's PLAY must send nothing, or one player would leave for a battle without the
  // party.
  EXPECT_EQ(told.start + told.arena.size(), 0u);
  ui->_open("battle");
  run(0.6);
  EXPECT_FALSE(ci.texts(T::t("pt_picks_sub")).empty());
  for (const Rect& r : {ui->battle._battle_card_rect(0), ui->battle._battle_duo_rect(1), ui->battle._battle_duo_rect(0)}) {
    // The three taps expect the same text, so the old toast is removed first; otherwise a tap that
    // did nothing would pass on the toast of the one before.
    ui->_toast.reset();
    tap(r);
    EXPECT_EQ(toast(), T::t("pt_leader_picks"));
    EXPECT_EQ(stored(), "squad");
  }
  // Neither the member's own setting nor the party's battle has moved.
  EXPECT_EQ(json_str(Party::state, "battle"), "gems");
}

TEST_F(MenuBattle, ALeaderPicksForTheParty) {
  arena_screen(true);
  // Two: the choice goes to the party, Duo included; PLAY is the party's launch.
  Party::fake(2, true, "squad");
  ui->battle._choose_battle("gems");
  EXPECT_EQ(json_str(Party::state, "battle"), "gems");
  // Turning Duo on moves the party from gems to "duo", since pairs belong to Last Knight.
  ui->battle._set_duo(true);
  EXPECT_EQ(json_str(Party::state, "battle"), "duo");
  told = Told{};
  ui->battle._play();
  EXPECT_EQ(told.start + told.arena.size(), 0u) << "the root starts the search when the launch comes back";
  // With a launch already under way, a second press must stay silent too.
  Party::busy = "go";
  ui->battle._play();
  EXPECT_EQ(told.start + told.arena.size(), 0u);
  // Cleared so that the party of three below does not start out busy.
  Party::busy.clear();

  // Three: too many for pairs; Duo tells so and the party plays Last Knight solo.
  Party::fake(3, true, "last");
  ui->_open("battle");
  run(0.6);
  EXPECT_FALSE(ci.texts(T::t("pt_duo_three")).empty()) << "the card's footer";
  ui->_toast.reset();
  tap(ui->battle._battle_duo_rect(1));
  EXPECT_EQ(toast(), T::t("pt_duo_three"));
  EXPECT_TRUE(json_bool(Settings::all(), "battle_duo")) << "the setting stays for a party of two";
  // The stored flag and the effective one differ here: the flag is on, but three members cannot
  // form pairs, so the party's choice comes out as "last" and not "duo".
  EXPECT_FALSE(ui->battle._battle_duo());
  EXPECT_EQ(ui->battle._party_choice(), "last");
}

TEST_F(MenuBattle, FactsAndPays) {
  // These are called on the class, with no lobby involved. Pairs halve the knights: 16 become 8
  // pairs.
  EXPECT_EQ(qv::MenuBattle::_battle_facts("squad", false), (std::vector<std::string>{"10 squads", "3 min"}));
  EXPECT_EQ(qv::MenuBattle::_battle_facts("gems", false), (std::vector<std::string>{"3 v 3", "3 min"}))
      << "150 s rounds half away from zero";
  EXPECT_EQ(qv::MenuBattle::_battle_facts("last", false), (std::vector<std::string>{"16 knights"}));
  EXPECT_EQ(qv::MenuBattle::_battle_facts("last", true), (std::vector<std::string>{"8 pairs"}));
  EXPECT_TRUE(qv::MenuBattle::_battle_facts("nope", false).empty());
  const std::string pays = qv::MenuBattle::_battle_pays("gems");
  // rfind with position 0 looks for the word at the very start, so the trophies must come first in
  // the line.
  EXPECT_EQ(pays.rfind("Trophies", 0), 0u) << pays;
  EXPECT_NE(pays.find("Quests · Season"), std::string::npos) << pays;
}

// A connection over fake sockets on a fake clock, scripted by the test.
struct Line {
  // The members are built in this order and destroyed in reverse: the client takes its socket
  // maker from the net, so the net must come first and go last.
  clock::FakeClock clock{1767225600, 1'000'000};
  FakeNet net;
  NetClient c;
  explicit Line(Json join = Json{{"battle", "squad"}}) : c("ws://match.test/", std::move(join), net.maker()) {
    c.open();
  }
  // Moves the fake clock by 50,000 µs and gives the client the same 0.05 s, so the two measures of
  // time agree.
  void poll() {
    clock.advance_usec(50'000);
    c.poll(0.05);
  }
  void push(uint8_t kind, const Json& body) {
    net.push(NetProto::json_msg(kind, body));
    poll();
  }
};

TEST_F(MenuBattle, TheOverlaysLinesFollowTheConnection) {
  Line l;
  ui->searching = &l.c;
  // Draws a frame, then compares the overlay's three texts. The first line is also looked for
  // among the drawn texts, which catches a stale drawing behind a correct string; the second line
  // is compared as a string alone.
  auto says = [&](const char* head, const std::string& first, const std::string& second) {
    frame();
    const qv::MenuBattle::SearchText t = ui->battle._search_text();
    EXPECT_EQ(t.head, head);
    EXPECT_EQ(t.first, first);
    EXPECT_EQ(t.second, second);
    EXPECT_FALSE(ci.texts(first).empty()) << "drawn: " << first;
  };
  SCOPED_TRACE("connecting");
  says("Finding players", "Connecting…", "");
  l.net.open_last();
  l.poll();
  ASSERT_EQ(l.c.state, "queued");
  says("Finding players", "Connecting…", "");  // queued, no queue record yet
  // The seconds are rounded up: 3.2 shows as 4, 3.0 as 3 and 0.4 as 1, so the countdown does not
  // show 0 while time is left.
  l.push(NetProto::S_QUEUE, Json{{"humans", 2}, {"left", 3.2}});
  says("Finding players", "Players: 2", "Starts in 4s   ·   Bots fill the rest");
  // A record without "humans" counts one player, the one who is waiting.
  l.push(NetProto::S_QUEUE, Json{{"left", 3.0}});
  says("Finding players", "Players: 1", "Starts in 3s   ·   Bots fill the rest");
  // The first line redrawn as the seconds go: the cache follows the figures.
  l.push(NetProto::S_QUEUE, Json{{"humans", 5}, {"left", 0.4}});
  says("Finding players", "Players: 5", "Starts in 1s   ·   Bots fill the rest");
  l.c.state = "playing";
  // Here "humans" is a list, and its length gives the 3. In the queue record it is a plain number.
  l.c.start = Json{{"humans", Json::array({"a", "b", "c"})}};
  says("Finding players", "Players: 3", "");

  SCOPED_TRACE("a room");
  Line room;
  ui->searching = &room.c;
  Social::joining = Json{{"code", "QX42"}, {"n", "Layla"}};
  room.net.open_last();
  room.poll();
  // The number of entries gives the 3 of 3/10; the entries themselves may be empty. The name in
  // the heading comes from Social::joining, not from this record.
  room.push(NetProto::S_ROOM, Json{{"code", "QX42"}, {"players", Json::array({Json::object(), Json::object(), Json::object()})}});
  says("In Layla's room", "Waiting for them to start", "Players  3/10");
  // Emptied so that the trail below is not shown as a friend's room.
  Social::joining = Json::object();

  SCOPED_TRACE("the trail");
  Line trail(Json{{"battle", "trail"}});
  ui->searching = &trail.c;
  says("Entering the trail", std::string(T::t("tr_net_enter_note")), std::string(T::t("tr_net_counts")));

  // The dots step three times a second.
  auto lit_x = [&] {
    frame();
    const auto& items = ci.items();
    // Searches backwards, so it finds the gold circle drawn last, which belongs to the overlay on
    // top. The lit dot's x tells which dot it is.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
      if (it->kind == DrawItem::Kind::Circle && it->color == MenuUi::GOLD) return it->bounds.center().x;
    return -1.0f;
  };
  const float a = lit_x();
  // One third of a second is one step, so the lit dot must have moved.
  run(1.0 / 3);
  const float b = lit_x();
  EXPECT_NE(a, b);
  // Rules out the -1 that stands for no gold circle, since a missing dot in the first frame would
  // also differ from a later one.
  EXPECT_GT(a, 0);
}

TEST_F(MenuBattle, OnlyCancelAnswersWhileTheOverlayIsUp) {
  EXPECT_TRUE(ui->battle.cancel.w <= 0) << "no connection: no cancel";
  Line l;
  ui->searching = &l.c;
  frame();
  // Copied, because the member is worked out again as frames are drawn and has no width once the
  // search is gone.
  const Rect cancel = ui->battle.cancel;
  EXPECT_EQ(cancel.w, 220.0f);
  EXPECT_EQ(cancel.h, 66.0f);
  const std::string panel = ui->_panel;
  // Touches places that do something on the bare home screen, PLAY and the chip among them, and a
  // corner; the overlay must swallow them all.
  for (const Rect& r : {ui->home._play_rect(), ui->battle._chip_rect(), ui->home._road_rect(), Rect{0, 0, 40, 40}}) {
    ui->touch(r.center());
    frame();
  }
  EXPECT_EQ(told.start + told.cancel + told.arena.size(), 0u);
  EXPECT_EQ(ui->_panel, panel);
  ui->touch(cancel.center());
  // The button just signals: the connection stays set until the test clears it below, as the
  // lobby's owner would.
  EXPECT_EQ(told.cancel, 1);
  EXPECT_EQ(told.start + told.arena.size(), 0u);
  EXPECT_EQ(ui->_panel, panel);
  ui->searching = nullptr;
  frame();
  EXPECT_TRUE(ui->battle.cancel.w <= 0);
}

TEST_F(MenuBattle, TheInviteBanner) {
  const double now = double(clock::mono_usec()) / 1e6;
  // Adds one invite, five seconds old, to the end of the list. The two sorts differ in sender and
  // name, so the drawn sentence tells which one the banner shows.
  auto invite = [&](bool party) {
    Json inv{{"from", party ? "u2" : "u3"}, {"n", party ? "Rakan" : "Layla"}, {"f", "sayyaf"}, {"t", now - 5}};
    if (party) inv["party"] = "p1";
    else inv["room"] = "QX42";
    Social::invites.push_back(inv);
  };
  // Not over the name ask, the chest or the overlay.
  invite(false);
  for (const char* panel : {"chest", "name"}) {
    // Sets the panel's name directly, without _open, because the name is all this check needs.
    ui->_panel = panel;
    frame();
    EXPECT_TRUE(ci.texts("Layla invites you to a custom game").empty()) << panel;
  }
  ui->_panel.clear();
  {
    Line l;
    ui->searching = &l.c;
    frame();
    EXPECT_TRUE(ci.texts("Layla invites you to a custom game").empty()) << "under the overlay";
    // Taken away before the connection goes out of scope, so that the lobby does not keep a
    // pointer to a dead client.
    ui->searching = nullptr;
  }

  // Join: the host's room is being joined, and the open panel closes.
  ui->_open("fighters");
  run(0.5);
  // The same invite, held back until now, shows over the fighters panel: waiting does not use it
  // up.
  EXPECT_FALSE(ci.texts("Layla invites you to a custom game").empty());
  ui->touch(text_at("cg_join"));
  EXPECT_EQ(json_str(Social::joining, "n"), "Layla");
  EXPECT_TRUE(Social::invites.empty());
  EXPECT_EQ(ui->_panel, "");

  // The cross declines the first invite only.
  Social::joining = Json::object();
  // The order matters: the banner shows the first in the list, so the party invite comes up and
  // the room invite waits behind it.
  invite(true);
  invite(false);
  frame();
  EXPECT_FALSE(ci.texts("Rakan invites you to their party").empty());
  // The banner's place written out by hand: 660 wide, centred, 92 from the top and 92 high. The
  // cross is touched 14 + 24 = 38 in from the right edge; on a screen 1280 wide that is x = 932, y
  // = 138. Moving the banner means changing these numbers.
  const Rect b{ui->size().x / 2 - 330, 92, 660, 92};
  ui->touch({b.right() - 14 - 24, b.center().y});
  // One invite is left, and the next frame shows it in the same place.
  EXPECT_EQ(Social::invites.size(), 1u);
  frame();
  EXPECT_FALSE(ci.texts("Layla invites you to a custom game").empty());
  // A touch on the banner away from its buttons reaches nothing behind it.
  told = Told{};
  ui->touch({b.center().x, b.center().y});
  // The invite is still there and no panel has opened, so the touch neither answered the banner
  // nor fell through to the lobby.
  EXPECT_EQ(Social::invites.size(), 1u);
  EXPECT_EQ(ui->_panel, "");
}

}  // namespace
}  // namespace qv
