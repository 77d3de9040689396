// The support tab without a screen: what a send answers and keeps, the
// thread rows' states and tag lines, a long thread cut at the top and
// scrolled a message at a time, the sides of the bubbles in both languages,
// the read that marks answers seen, and Enter in the tab's field.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/fake_backend.hpp"
#include "net/contact.hpp"
#include "net/news.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Drives the support tab by touches and drags and checks the texts drawn, the toast, the field and
// the calls that reach a fake backend. Tests of the layout fill the contact state by hand, while
// tests of sending and reading let the fake backend answer, either at once through a responder or
// when the test says so. Contact and news state outlive a single menu, so both are reset around
// every test. News is kept off the backend so that the counted calls belong to support alone.
Json msg(const char* who, const std::string& text, int64_t at) { return Json{{"who", who}, {"text", text}, {"at", at}}; }

// `at` defaults to the first of January. No `last` is set here; a test that needs the date of a
// later answer adds it to the result.
Json thread(int64_t id, const char* kind, Json msgs, bool fresh = false, int64_t at = 1767225600) {
  return Json{{"id", id}, {"at", at}, {"kind", kind}, {"fresh", fresh}, {"msgs", std::move(msgs)}};
}

class MenuContact : public MenuFixture {
 protected:
  // Loops call this again for each case. The menu is entered here, but tests create their fake
  // backend afterwards, so the lobby's read reaches it during the frames of `open_tab`.
  void SetUp() override {
    start(std::filesystem::path(QV_BINARY_DIR) / "no_assets_here");
    Contact::reset();
    News::reset();
    News::fake = true;  // only the support service talks to the backend here
    open_menu();
    ui->enter();
  }
  void TearDown() override {
    Contact::reset();
    News::reset();
    MenuFixture::TearDown();
  }
  // The contact tab, settled, with these made-up threads.
  void tab(Json threads) {
    // The threads are in place before the tab opens, so the settling frames already draw them.
    Contact::fake = true;
    Contact::messages = std::move(threads);
    open_tab();
  }
  void open_tab() {
    ui->_open("settings");
    ui->nav.set_tab = 3;
    run(0.6);
  }
  bool drawn(std::string_view text) const { return !ci.texts(text).empty(); }
  // Takes the last match, the one drawn on top. A function that returns a value can't use
  // `ASSERT`, so a missing text records a failure and yields a point off the screen.
  Vec2 at(std::string_view text) const {
    const auto t = ci.texts(text);
    EXPECT_FALSE(t.empty()) << text;
    return t.empty() ? Vec2{-1, -1} : t.back()->bounds.center();
  }
  void press(std::string_view text) { ui->touch(at(text)); }
  // A whole gesture and one frame. A positive `dy` pulls the messages down and brings older ones
  // into view.
  void drag_by(float dy) {
    const Vec2 p{640, 420};
    ui->event(ev(InputEvent::Kind::TouchDown, p));
    ui->event(ev(InputEvent::Kind::TouchMove, p + Vec2{0.0f, dy}));
    ui->event(ev(InputEvent::Kind::TouchUp, p + Vec2{0.0f, dy}));
    frame();
  }
  size_t seen_reads(const FakeBackend& fb) const {
    size_t n = 0;
    // Adds one for a read that carries the `seen` flag; the lobby's plain read of the same list
    // adds nothing.
    for (const auto& c : fb.calls) n += json_str(c.body, "do") == "contact_list" && json_bool(c.body, "seen");
    return n;
  }
};

TEST_F(MenuContact, SendingSaysWhatHappenedAndKeepsTheTextUnlessSent) {
  struct Case {
    const char* text;
    const char* answer;  // "" no backend; "ok"; else the backend's refusal word
    const char* toast;
    bool kept;
  };
  // The short texts are paired with a backend that would accept them, so the refusal has to come
  // from the tab. Spaces at the ends don't count: "  hi  " is as short as "ab". A refusal word
  // that the tab doesn't know ends in the same toast as having no backend.
  const Case cases[] = {
      {"ab", "ok", "contact_short", true},
      {"  hi  ", "ok", "contact_short", true},
      {"The map is too dark", "", "contact_offline", true},
      {"The map is too dark", "too_many", "contact_too_many", true},
      {"The map is too dark", "odd_word", "contact_offline", true},
      {"The map is too dark", "ok", "contact_sent", false},
  };
  for (const Case& c : cases) {
    SetUp();
    std::unique_ptr<FakeBackend> fb;
    const std::string answer = c.answer;
    if (!answer.empty()) {
      fb = std::make_unique<FakeBackend>();
      fb->responder = [answer](const Json& body) {
        // Just the send is refused. Reads of the list still succeed, so the toast can't come from
        // one of them.
        if (answer != "ok" && json_str(body, "do") == "contact_send") return Json{{"_code", 200}, {"ok", false}, {"why", answer}};
        Json list = Json::array();
        if (json_str(body, "do") == "contact_send")
          list.push_back(thread(9, "problem", Json::array({msg("player", json_str(body, "text"), 1767225600)})));
        return Json{{"_code", 200}, {"ok", true}, {"result", {{"messages", list}, {"unread", 0}}}};
      };
    }
    open_tab();
    ASSERT_EQ(ui->_edit_mode, "contact");
    press(T::t("contact_problem"));
    EXPECT_EQ(ui->contact.kind, "problem");
    ui->_chat_edit.set_text(c.text);
    // The scroll and the focus are set on purpose, so that a successful send has something to
    // clear.
    ui->_scroll = 140;
    frame();
    ui->_chat_edit.focus();
    press(T::t("contact_send"));
    ASSERT_TRUE(ui->_toast) << c.text << " " << c.answer;
    EXPECT_EQ(ui->_toast->text, T::t(c.toast)) << c.text << " " << c.answer;
    // A refused text stays exactly as typed, its outer spaces included, so the player can mend it
    // and send again.
    EXPECT_EQ(ui->_chat_edit.text(), c.kept ? std::string(c.text) : std::string()) << c.text << " " << c.answer;
    if (!c.kept) {
      EXPECT_EQ(ui->_scroll, 0);
      EXPECT_FALSE(ui->_chat_edit.focused());
      ASSERT_NE(fb, nullptr);
      EXPECT_EQ(json_str(fb->calls.back().body, "kind"), "problem");
      // The new thread is listed at once.
      frame();
      EXPECT_TRUE(drawn(T::t("contact_waiting")));
    }
    // Drops the threads and any error before the next case, while this case's backend still
    // exists.
    Contact::reset();
  }
}

TEST_F(MenuContact, SendIsOffWhileACallRunsAndRepliesGoToTheOpenThread) {
  // Without a responder a call stays open until `reply_ok`, which lets the test press Send in the
  // middle of one.
  FakeBackend fb;  // answers only when told
  const Json first = Json::array({thread(4, "idea", Json::array({msg("player", "More maps please", 1767225600)}))});
  open_tab();
  // The lobby's own read is on its way: Send can't be pressed.
  ASSERT_TRUE(Contact::busy);
  ui->_chat_edit.set_text("Another idea");
  frame();
  press(T::t("contact_send"));
  EXPECT_FALSE(ui->_toast);
  // The one call is the lobby's read, so the press added none and raised no toast.
  EXPECT_EQ(fb.calls.size(), 1u);
  ASSERT_TRUE(fb.reply_ok({{"messages", first}, {"unread", 0}}));
  frame();
  press(std::string(T::t("contact_you")) + (": More maps please"));
  EXPECT_EQ(ui->contact.open, 4);
  frame();
  press(T::t("contact_send"));
  ASSERT_EQ(fb.calls.size(), 2u);
  // The whole body is compared: with a thread open the text goes out as a reply with its id, and
  // no kind is sent along.
  EXPECT_EQ(fb.calls.back().body, (Json{{"do", "contact_reply"}, {"id", 4}, {"text", "Another idea"}}));
  frame();
  press(T::t("contact_send"));
  EXPECT_EQ(fb.calls.size(), 2u) << "one message at a time";
  // The backend's answer holds the full list with the new message in it, and that list is what the
  // tab draws next.
  Json answered = first;
  answered[0]["msgs"].push_back(msg("player", "Another idea", 1767225700));
  ASSERT_TRUE(fb.reply_ok({{"messages", answered}, {"unread", 0}}));
  ASSERT_TRUE(ui->_toast);
  EXPECT_EQ(ui->_toast->text, T::t("contact_sent"));
  EXPECT_EQ(ui->_chat_edit.text(), "");
  frame();
  EXPECT_TRUE(drawn("Another idea"));
}

TEST_F(MenuContact, ThreadRowsTellTheirStateKindDateAndCount) {
  struct Case {
    Json msgs;
    bool fresh;
    const char* pill;
    const char* last;  // as the row shows it
  };
  const int64_t t0 = 1767225600;  // 1/1 on the server's day
  const Case cases[] = {
      {Json::array({msg("player", "The game stops\nafter a battle", t0)}), false, "contact_waiting",
       "You: The game stops after a battle"},
      {Json::array({msg("player", "The game stops", t0), msg("team", "Fixed in the update", t0 + 86400)}), false,
       "contact_answered", "The team: Fixed in the update"},
      {Json::array({msg("player", "The game stops", t0), msg("team", "Fixed in the update", t0 + 86400)}), true,
       "contact_new_answer", "The team: Fixed in the update"},
  };
  for (const Case& c : cases) {
    SetUp();
    Json t = thread(1, "problem", c.msgs, c.fresh, t0);
    // With `last` set the row shows that date, so the answered threads read 2/1, a day after they
    // were opened. Without it the row falls back to `at` and reads 1/1.
    if (c.msgs.size() > 1) t["last"] = t0 + 86400;
    tab(Json::array({t}));
    EXPECT_TRUE(drawn(T::t(c.pill))) << c.pill;
    const std::string date = c.msgs.size() > 1 ? "2/1" : "1/1";
    const std::string tag = std::string(T::t("contact_problem")) + " · " + date + " · " + std::to_string(c.msgs.size());
    EXPECT_TRUE(drawn(tag)) << c.pill << ": " << tag;
    EXPECT_TRUE(drawn(c.last)) << c.pill;
    // Only a thread with an unseen answer sits on a green row.
    const DrawItem* row = nullptr;
    // The tag's centre lies inside several boxes, such as the panel and the row. The height
    // between 70 and 90 picks out the row.
    for (const DrawItem* it : ci.of(DrawItem::Kind::RoundBox))
      if (it->bounds.contains(at(tag)) && it->bounds.h > 70 && it->bounds.h < 90) row = it;
    ASSERT_NE(row, nullptr);
    const bool green = row->color.g > row->color.r + 0.05f && row->color.g > row->color.b + 0.05f;
    EXPECT_EQ(green, c.fresh) << c.pill;
    Contact::reset();
  }
}

TEST_F(MenuContact, ALongThreadIsCutAtTheTopAndDragsAMessageAtATime) {
  Json msgs = Json::array();
  // Odd numbers come from the team, so number 11, the last, makes the overview's row start with
  // the team's label.
  for (int i = 0; i < 12; ++i) msgs.push_back(msg(i % 2 ? "team" : "player", "Message number " + std::to_string(i), 1767225600 + i));
  tab(Json::array({thread(3, "other", msgs)}));
  press(std::string(T::t("contact_reply")) + (": Message number 11"));
  ASSERT_EQ(ui->contact.open, 3);
  frame();
  auto shown = [&] {
    std::vector<int> out;
    for (int i = 0; i < 12; ++i)
      if (drawn("Message number " + std::to_string(i))) out.push_back(i);
    return out;
  };
  const std::vector<int> all = shown();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back(), 11) << "the newest stands at the bottom";
  EXPECT_GT(all.front(), 0) << "the oldest are cut";
  EXPECT_LT(at("Message number 10").y, at("Message number 11").y);
  EXPECT_TRUE(drawn("…"));
  EXPECT_FALSE(drawn("▼"));
  struct Step {
    float drag;
    int newest;
  };
  // The drags add up and every full 70 hides one more of the newest: 69 hides none, 70 one, 210
  // three, 140 two. The big drags stop at the ends, at 770 and at 0.
  for (const Step& s : {Step{69, 11}, Step{1, 10}, Step{140, 8}, Step{-70, 9}, Step{5000, 0}, Step{-5000, 11}}) {
    drag_by(s.drag);
    const std::vector<int> now = shown();
    ASSERT_FALSE(now.empty());
    EXPECT_EQ(now.back(), s.newest) << "after " << s.drag;
    EXPECT_EQ(drawn("▼"), s.newest < 11) << "after " << s.drag;
    // The dots stand for older messages cut off above, so they vanish once number 0 is in view.
    EXPECT_EQ(drawn("…"), now.front() > 0) << "after " << s.drag;
  }
  // Dragging past the oldest stops with it alone at the bottom.
  drag_by(5000);
  // Eleven of the twelve messages are scrolled away at 70 each, which leaves the oldest.
  EXPECT_FLOAT_EQ(ui->_scroll, 11 * 70.0f);
  // Back returns to the overview.
  press(T::t("back"));
  EXPECT_EQ(ui->contact.open, 0);
}

TEST_F(MenuContact, SupportStandsAtTheReadingSideInBothLanguages) {
  for (const char* lang : {"en", "ar"}) {
    SetUp();
    T::set_lang(lang);
    tab(Json::array({thread(5, "idea", Json::array({msg("player", "A desert map", 1767225600),
                                                    msg("team", "Thanks, noted", 1767225700)}))}));
    const bool ar = T::arabic();
    // The kinds run from the reading side.
    EXPECT_EQ(at(T::t("contact_idea")).x < at(T::t("contact_other")).x, !ar) << lang;
    ui->contact.open = 5;
    frame();
    // The panel's own middle is the measure, so the check holds wherever the panel stands.
    const float mid = ui->_panel_rect().center().x;
    EXPECT_EQ(at("Thanks, noted").x < mid, !ar) << lang;
    EXPECT_EQ(at("A desert map").x > mid, !ar) << lang;
    Contact::reset();
  }
}

TEST_F(MenuContact, AnswersAreReadAtOnceOnlyWhileUnreadAndNotBusy) {
  FakeBackend fb;
  const Json fresh = Json::array({thread(2, "idea", Json::array({msg("player", "Hello", 1767225600),
                                                                 msg("team", "Hi!", 1767225700)}), true)});
  open_tab();
  // The lobby's own read is in flight: no second one.
  ASSERT_EQ(fb.calls.size(), 1u);
  EXPECT_EQ(seen_reads(fb), 0u);
  ASSERT_TRUE(fb.reply_ok({{"messages", fresh}, {"unread", 1}}));
  frame();
  // The reply left one answer unread, and a single frame with the tab open is enough to send the
  // read that marks it seen.
  EXPECT_EQ(seen_reads(fb), 1u);
  run(0.3);
  EXPECT_EQ(seen_reads(fb), 1u) << "not while it runs";
  Json seen = fresh;
  seen[0]["fresh"] = false;
  ASSERT_TRUE(fb.reply_ok({{"messages", seen}, {"unread", 0}}));
  EXPECT_EQ(Contact::unread, 0);
  run(0.3);
  EXPECT_EQ(seen_reads(fb), 1u) << "nothing left unread";
  EXPECT_TRUE(drawn(T::t("contact_answered")));
  // Elsewhere in the settings an unread answer waits for the tab.
  Contact::unread = 1;
  // The count is raised again but another tab is shown, so no read may go out and mark an answer
  // the player hasn't looked at.
  ui->nav.set_tab = 0;
  run(0.3);
  EXPECT_EQ(seen_reads(fb), 1u);
}

TEST_F(MenuContact, EnterInTheFieldOnlyClosesTheKeyboard) {
  FakeBackend fb;
  fb.responder = [](const Json&) { return Json{{"_code", 200}, {"ok", true}, {"result", {{"messages", Json::array()}}}}; };
  open_tab();
  ui->_chat_edit.set_text("Half a thought");
  ui->_chat_edit.focus();
  // Stands for pressing Enter. The field gives up its focus and keeps the text, because sending is
  // left to the button.
  ui->_chat_edit.submitted.emit();
  EXPECT_FALSE(ui->_chat_edit.focused());
  EXPECT_EQ(ui->_chat_edit.text(), "Half a thought");
  for (const auto& c : fb.calls) EXPECT_NE(json_str(c.body, "do"), "contact_send");
}

}  // namespace
}  // namespace qv
