// The Majlis without a screen: the chat field's modes, kept words, limits
// and hiding; sending and its refusals; which side a line sits on; a face
// opening the card; friends, requests, direct messages; what the facade is
// told; and the social events one at a time.
#include <gtest/gtest.h>

#include "core/format.hpp"

#include <filesystem>

#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/contact.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Starts each test with an empty Social, the chat rules already agreed to and the menu entered.
// Tests either go through the ui as a player would or write to Social directly; after a direct
// write the rows may need cache.at = -1 to be drawn afresh.
class MenuSocial : public MenuFixture {
 protected:
  void SetUp() override {
    // A folder with no assets in it: these tests read the recorded draw items and need no
    // pictures.
    start(std::filesystem::path(QV_BINARY_DIR) / "no_assets_here");
    Social::reset();
    Profile::data["matches"] = 40;
    Profile::data["chat_ok"] = true;
    open_menu();
    ui->enter();
    // Cleared after the menu is up, so an event left from starting it can't raise a banner or
    // toast in the middle of a test.
    Social::events.clear();
  }
  void TearDown() override {
    Social::reset();
    MenuFixture::TearDown();
  }
  // The social panel open and past its opening, on `tab`.
  void open_social(std::string_view tab = "global") {
    ui->_open("social");
    ui->social._choose_social_tab(tab);
    run(0.5);
  }
  size_t lines(const std::string& channel) { return Social::chat_list(channel).size(); }
  // Gives the last drawn item with exactly these words, or null when none was drawn, so it also
  // serves as the check that something is or isn't on screen.
  const DrawItem* text(std::string_view s) const {
    auto t = ci.texts(s);
    return t.empty() ? nullptr : t.back();
  }
  // Runs the action of the last control registered over `p`.
  void tap(Vec2 p) { ui->touch(p); }
  // Pushes straight into the global channel, past _send_chat and its refusals. Setting cache.at to
  // -1 makes the next frame rebuild the rows; without it the new line could be missing from the
  // drawing.
  void say(const std::string& who, const std::string& words, bool mine = false) {
    Social::_push("global", Json{{"n", who}, {"f", "sayyaf"}, {"t", words}, {"me", mine}});
    ui->social.cache.at = -1;
  }
};

TEST_F(MenuSocial, EachFieldModeKeepsItsWordsLimitAndHint) {
  open_social();
  ASSERT_TRUE(ui->_chat_edit.visible);
  EXPECT_EQ(ui->_edit_mode, "chat");
  ui->_chat_edit.set_text("half a thought");
  struct Case {
    std::function<void()> go;
    std::string_view mode, hint;
    size_t limit;
    bool clear;
  };
  // The order matters: each step starts from the state the one before left behind. The walk begins
  // and ends in the chat mode, so the last row shows the field getting its first words back.
  const Case cases[] = {
      {[&] { ui->social._choose_social_tab("tribe"); }, "search", "tribe_search_hint", 24, true},
      {[&] { ui->nav.tribe_form = true; }, "form", "tribe_name_hint", 16, false},
      {[&] {
         // The form flag is dropped by hand before leaving, or the tribe page would still hold an
         // open form while the test goes on to other panels.
         ui->nav.tribe_form = false;
         ui->_open("settings");
         ui->nav.set_tab = 3;
       },
       "contact", "contact_hint", 500, false},
      {[&] {
         ui->_open("social");
         ui->social._choose_social_tab("global");
       },
       "chat", "chat_hint", 60, false},
  };
  for (const Case& c : cases) {
    c.go();
    run(0.5);
    EXPECT_EQ(ui->_edit_mode, c.mode);
    EXPECT_EQ(ui->_chat_edit.limit, c.limit) << c.mode;
    EXPECT_EQ(ui->_chat_edit.placeholder, T::t(c.hint)) << c.mode;
    EXPECT_EQ(ui->_chat_edit.clear_btn, c.clear) << c.mode;
    // Words typed here are looked for only after later steps have moved the field to another mode,
    // which proves they were put aside under their own mode's name.
    if (c.mode == "search") {
      EXPECT_EQ(ui->_chat_edit.text(), "") << "the search comes up empty";
      ui->_chat_edit.set_text("falcons");
    }
    if (c.mode == "form") ui->_chat_edit.set_text("a name far longer than sixteen letters");
  }
  EXPECT_EQ(ui->_chat_edit.text(), "half a thought") << "the unsent chat line survives the other tabs";
  EXPECT_EQ(ui->_chat_edit.caret(), ui->_chat_edit.letters());
  EXPECT_EQ(ui->_edit_texts["search"], "falcons");
  // Sixteen letters, spaces counted: "a name far " makes eleven and "longe" the other five.
  EXPECT_EQ(ui->_edit_texts["form"], "a name far longe") << "cut to the form's limit";
  // A chat line never passes the chat's limit.
  ui->_chat_edit.set_text(std::string(80, 'a'));
  // No frame runs between setting the text and counting, so the cut from 80 letters to 60 happens
  // in set_text itself.
  EXPECT_EQ(ui->_chat_edit.letters(), 60u);
}

// Two frames of 0.1 s leave the panel still opening; 0.4 s more brings it to 0.6 s, when the field
// must be up.
TEST_F(MenuSocial, TheFieldComesUpLateAndNeverUnderASheet) {
  ui->_open("social");
  frame(0.1);
  frame(0.1);
  EXPECT_FALSE(ui->_chat_edit.visible) << "not while the panel opens";
  run(0.4);
  EXPECT_TRUE(ui->_chat_edit.visible);
  // Focused first, so the sheet has to take away the focus as well as the field; a hidden field
  // that kept it would leave the keyboard up.
  ui->_chat_edit.focus();
  ui->_sheet_open("blocked");
  frame();
  EXPECT_FALSE(ui->_chat_edit.visible);
  EXPECT_FALSE(ui->_chat_edit.focused());
  ui->_close();  // the sheet
  run(0.2);
  EXPECT_TRUE(ui->_chat_edit.visible);
  ui->social._choose_social_tab("friends");  // no field in the list
  run(0.2);
  EXPECT_FALSE(ui->_chat_edit.visible);
  // With no sheet open _close now shuts the panel, whereas the earlier call shut only the sheet
  // and left the panel with its field.
  ui->_close();
  run(0.2);
  EXPECT_FALSE(ui->_chat_edit.visible);
}

TEST_F(MenuSocial, SendingAsksForTheRulesFirstKeepsRefusedWordsAndEmptiesOnSuccess) {
  // Overrides the fixture's agreed state, so the first send has to stop at the rules sheet and
  // leave both words and channel untouched.
  Profile::data["chat_ok"] = false;
  open_social();
  const size_t before = lines("global");
  ui->_chat_edit.set_text("salaam all");
  ui->_chat_edit.submitted.emit();  // Enter
  EXPECT_EQ(ui->_sheet, "rules");
  EXPECT_EQ(ui->_chat_edit.text(), "salaam all");
  EXPECT_EQ(lines("global"), before);
  // Agreeing to the rules sends it.
  Profile::data["chat_ok"] = true;
  ui->_close();
  // Scrolled away on purpose; from 0 the check below would pass even if sending never moved the
  // list.
  ui->_scroll = 120;
  ui->social._send_chat();
  EXPECT_EQ(lines("global"), before + 1);
  EXPECT_EQ(ui->_chat_edit.text(), "");
  EXPECT_EQ(ui->_scroll, 0) << "back to the newest line";
  // Refusals keep the words: a blank line, a message to a stranger.
  ui->_chat_edit.set_text("   ");
  ui->social._send_chat();
  EXPECT_EQ(lines("global"), before + 1);
  EXPECT_EQ(ui->_chat_edit.text(), "   ");
  // The thread is set up by hand, not through _open_dm, because "Nobody" is no friend and only the
  // refusal in _send_chat is wanted here.
  ui->nav.social_tab = "friends";
  ui->nav.friends_view = "dm";
  ui->social.dm_with = "Nobody";
  ui->_chat_edit.set_text("hi stranger");
  ui->social._send_chat();
  EXPECT_EQ(ui->_chat_edit.text(), "hi stranger");
  EXPECT_TRUE(Social::chat_list("dm:Nobody").empty());
}

TEST_F(MenuSocial, EnterOutsideTheChatOnlyClosesTheKeyboard) {
  open_social("tribe");
  ASSERT_EQ(ui->_edit_mode, "search");
  ui->_chat_edit.show();
  ui->_chat_edit.set_text("falcons");
  ui->_chat_edit.focus();
  // Enter runs the same signal as in the chat, so the mode alone must decide: the count, the empty
  // sheet name and the kept word together show that no sending was tried.
  const size_t before = lines("global");
  ui->_chat_edit.submitted.emit();
  EXPECT_FALSE(ui->_chat_edit.focused());
  EXPECT_EQ(ui->_chat_edit.text(), "falcons");
  EXPECT_EQ(ui->_sheet, "");
  EXPECT_EQ(lines("global"), before);
}

TEST_F(MenuSocial, OwnLinesSitAtTheRightEdgeInBothLanguages) {
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    // Drops the lines of the English pass, so the Arabic one finds only its own.
    Social::reset();
    open_social();
    say(Profile::display_name(), "my own words", true);
    say("Rami", "words of another");
    frame();
    const DrawItem* mine = text("my own words");
    const DrawItem* theirs = text("words of another");
    ASSERT_TRUE(mine && theirs) << lang;
    // Sides are judged by whole boxes: the player's line must start right of the middle and the
    // other's end left of it. The same test holds for both languages because the sides don't
    // mirror.
    const float mid = ui->_panel_rect().center().x;
    EXPECT_GT(mine->bounds.x, mid) << lang;
    EXPECT_LT(theirs->bounds.right(), mid) << lang;
    EXPECT_GT(theirs->bounds.y, mine->bounds.y) << "newest at the bottom, " << lang;
  }
}

// With the keyboard up the typing bar repeats the channel's last four lines
// (never a note), newest lowest, the player's own in gold.
TEST_F(MenuSocial, TheTypingBarRepeatsTheChannelsLastFourLines) {
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    Social::reset();
    open_social();
    for (int i = 0; i < 5; ++i) say("Rami", "line " + std::to_string(i));
    say(Profile::display_name(), "my words", true);
    Social::_push("global", Json{{"sys", "joined"}, {"n", "Omar"}, {"u", "omar"}});
    ui->social.cache.at = -1;
    frame();
    // Stands in for a keyboard 300 high. It is a static of MenuUi and outlives this pass, hence
    // the -1 at the end of the loop.
    MenuUi::kb_test = 300;
    ui->_chat_edit.focus();
    frame();
    ASSERT_EQ(ui->_typing, &ui->_chat_edit) << lang;
    const auto own = ci.texts(qv::format("%s:  %s", std::string(T::t("you")), "my words"));
    ASSERT_EQ(own.size(), 1u) << lang;
    EXPECT_EQ(own[0]->color, Color::rgb(0xFFE9A8));
    // y grows downwards, so walking from the newest line to the oldest each one must have a
    // smaller y than the last.
    float above = own[0]->bounds.y;
    for (int i : {4, 3, 2}) {
      const auto t = ci.texts("Rami:  line " + std::to_string(i));
      ASSERT_EQ(t.size(), 1u) << lang << " line " << i;
      EXPECT_LT(t[0]->bounds.y, above) << "newest lowest";
      above = t[0]->bounds.y;
    }
    EXPECT_TRUE(ci.texts("Rami:  line 1").empty()) << "four lines at most";
    ui->_chat_edit.unfocus();
    MenuUi::kb_test = -1;
  }
}

TEST_F(MenuSocial, AFaceOpensThatPlayersCardAndBlockingHidesTheirLines) {
  open_social();
  say("Rami", "words of another");
  frame();
  const DrawItem* line = text("words of another");
  ASSERT_TRUE(line);
  // The face sits at the box's start, level with the line.
  const Rect p = ui->_panel_rect();
  // 24 + 12 + 26 puts the tap 62 from the panel's left edge; the height comes from the drawn line,
  // so the test needn't know how rows are stacked.
  tap({p.x + 24 + 12 + 26, line->bounds.center().y});
  ASSERT_EQ(ui->_panel, "player");
  EXPECT_EQ(json_str(ui->nav.viewing, "name"), "Rami");
  run(0.5);
  ASSERT_TRUE(text(T::t("blk_btn")));
  ui->player._toggle_block();
  EXPECT_TRUE(Social::is_blocked("Rami"));
  frame();
  EXPECT_TRUE(text(T::t("blk_undo"))) << "a blocked player's card offers Unblock";
  // The card was opened from the Majlis, so closing it goes back there. The test doesn't reset
  // cache.at after the block: the rows have to drop the lines without its help.
  ui->_close();
  EXPECT_EQ(ui->_panel, "social") << "the card returns to the Majlis";
  frame();
  EXPECT_FALSE(text("words of another")) << "a blocked player's lines are gone at once";
}

TEST_F(MenuSocial, RequestsShowAtMostTwoAndAnsweringActs) {
  for (const char* who : {"Huda", "Omar", "Zaid"})
    Social::store()["freq_in"].push_back(Json{{"n", who}, {"f", "sayyaf"}, {"t", 300}});
  open_social("friends");
  EXPECT_TRUE(text("Huda"));
  EXPECT_TRUE(text("Omar"));
  EXPECT_FALSE(text("Zaid")) << "two request rows at most";
  // The first row's green tick accepts.
  const DrawItem* huda = text("Huda");
  const Rect p = ui->_panel_rect();
  // The panel's right edge less a margin of 24. The tick is tapped 86 left of that, which is 110
  // in from the panel's edge.
  const float side_right = p.x + 24 + p.w - 48;
  tap({side_right - 110 + 24, huda->bounds.center().y});
  EXPECT_EQ(Social::friend_state("Huda"), "friend");
  EXPECT_EQ(Social::requests().size(), 2u);
  frame();
  EXPECT_TRUE(text("Zaid")) << "the next request moves up";
  // With the list full, Add friend shows greyed and takes no tap.
  for (int i = Social::friends().size(); i < Social::FRIENDS_MAX; ++i)
    Social::_befriend("Pal" + std::to_string(i), "sayyaf", 100);
  // The friends were added behind the ui's back, so the rows must be rebuilt before the full list
  // can grey the button.
  ui->social.cache.at = -1;
  frame();
  const auto adds = ci.texts(T::t("fr_add"));
  ASSERT_FALSE(adds.empty());
  EXPECT_LT(adds.front()->color.a, 1.0f);
  tap(adds.front()->bounds.center());
  EXPECT_EQ(Social::friends().size(), size_t(Social::FRIENDS_MAX));
}

TEST_F(MenuSocial, MessagesOpenTheThreadAndRemoveActsAtOnce) {
  Social::_befriend("Lina", "sayyaf", 420);
  Social::store()["dm_unread"]["Lina"] = 2;
  open_social("friends");
  EXPECT_GT(ui->social.cache.waiting, 0) << "the tab's dot";
  ui->social._open_dm("Lina");
  frame();
  ASSERT_EQ(ui->nav.friends_view, "dm");
  EXPECT_EQ(Social::watching, "dm:Lina");
  // Unread was 2 before the thread opened; drawing one frame with it on screen is enough to clear
  // the count.
  EXPECT_EQ(Social::dm_unread("Lina"), 0) << "an open thread is read";
  ui->_chat_edit.set_text("see you in the arena");
  ui->social._send_chat();
  EXPECT_EQ(Social::chat_list("dm:Lina").size(), 1u);
  frame();
  const DrawItem* rm = text(T::t("fr_remove"));
  ASSERT_TRUE(rm);
  tap(rm->bounds.center());
  EXPECT_EQ(Social::friend_state("Lina"), "none") << "no question first";
  // Checked without another frame: the tap itself goes back to the list. The removal further down
  // goes straight to Social instead, and there the page gets 1.1 s to notice.
  EXPECT_EQ(ui->nav.friends_view, "list");
  // A friend removed elsewhere while the thread is open: back to the list.
  Social::_befriend("Lina", "sayyaf", 420);
  ui->social._open_dm("Lina");
  frame();
  Social::remove_friend("Lina");
  run(1.1);
  EXPECT_EQ(ui->nav.friends_view, "list");
}

TEST_F(MenuSocial, TheFacadeIsToldWhatIsOnScreen) {
  open_social();
  // Set by hand so that the zero after the frame is the work of showing the channel, not a
  // leftover.
  Social::unread = 3;
  frame();
  EXPECT_EQ(Social::watching, "global");
  EXPECT_EQ(Social::unread, 0);
  EXPECT_TRUE(Social::panel_open);
  EXPECT_EQ(Social::tab, "global");
  ui->social._choose_social_tab("friends");
  frame();
  EXPECT_EQ(Social::watching, "");
  EXPECT_EQ(Social::tab, "friends");
  // The ranking tab keeps the Majlis tab and leaves a way back.
  ui->social._choose_social_tab("rank");
  // The ranking is a panel of its own, so nav.social_tab still says "friends" while the facade is
  // told "rank". rank_back is what makes the first _close return to the Majlis and only the second
  // leave it.
  EXPECT_EQ(ui->_panel, "rank");
  EXPECT_TRUE(ui->nav.rank_back);
  EXPECT_EQ(ui->nav.social_tab, "friends");
  ui->nav.rank_tab = "world";
  frame();
  EXPECT_EQ(Social::tab, "rank");
  EXPECT_TRUE(Social::panel_open);
  ui->_close();
  EXPECT_EQ(ui->_panel, "social");
  ui->_close();
  // The facade is told while a frame runs, so one is needed after closing before panel_open can
  // turn false.
  frame();
  EXPECT_FALSE(Social::panel_open);
}

TEST_F(MenuSocial, SocialEventsShowOneAtATimeWhileNoToastShows) {
  // Four events for two places: the first takes the banner, the second the toast, and the other
  // two wait their turn. The third carries a text key under "say" in place of a kind, and is shown
  // as that text.
  Social::events = {Json{{"kind", "accepted"}, {"n", "Lina"}, {"f", "sayyaf"}},
                    Json{{"kind", "accepted"}, {"n", "Omar"}, {"f", "sayyaf"}},
                    Json{{"say", "chat_slow"}}, Json{{"kind", "dm"}, {"n", "Lina"}}};
  // Steps of 0.01 s are far too short for a banner or toast to run out, so each frame shows what a
  // single event does.
  frame(0.01);
  ASSERT_TRUE(ui->_cheer);
  EXPECT_EQ(ui->_cheer->text, T::f("fr_accepted", "Lina"));
  EXPECT_FALSE(ui->_toast);
  frame(0.01);
  ASSERT_TRUE(ui->_toast) << "the second arrives while the banner shows";
  EXPECT_EQ(ui->_toast->text, T::f("fr_accepted", "Omar"));
  frame(0.01);
  EXPECT_EQ(Social::events.size(), 2u) << "waits for the toast";
  // Just 0.1 s past a toast's life: the old one has gone and the next is up, but hasn't had time
  // to give way to the one after it.
  run(MenuUi::TOAST_LIFE + 0.1, 0.05);
  ASSERT_TRUE(ui->_toast);
  EXPECT_EQ(ui->_toast->text, T::t("chat_slow"));
  run(MenuUi::TOAST_LIFE + 0.1, 0.05);
  ASSERT_TRUE(ui->_toast);
  EXPECT_EQ(ui->_toast->text, T::f("fr_dm", "Lina"));
}

}  // namespace
}  // namespace qv
