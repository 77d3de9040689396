// The lobby menu's frame without a screen: the hit list and the input rules,
// automatic openings, guided unlocking, the spotlight, the homecoming, the
// kit's formatters, the text fields and their commit rules, and the text keys
// the menu asks for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "core/files.hpp"
#include "core/log.hpp"
#include "game/analytics.hpp"
#include "game/league.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/backend.hpp"
#include "platform/input/input.hpp"
#include "platform/os/device.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

class MenuTest : public MenuFixture {
 protected:
  void SetUp() override {
    frame_dt = 0.016;
    start(std::filesystem::path(QV_BINARY_DIR) / "no_assets_here");
    Profile::last = Json::object();
    MenuUi::coach_test = false;
    MenuUi::kb_test = -1;
    MenuUi::touch_test = 0;
    open_menu(&yard);
  }
  void TearDown() override {
    MenuUi::coach_test = false;
    MenuUi::kb_test = -1;
    MenuUi::touch_test = -1;
    MenuUi::next_toast.clear();
    MenuUi::told_locked_out = false;
    MenuFixture::TearDown();
  }
  std::string toast() const { return ui->_toast ? ui->_toast->text : ""; }
};

// A panel with one button over its body, drawn through the frame backdrop.
void demo_panel(MenuUi& ui, Canvas& ci, int& pressed) {
  const Rect c = ui._frame(ci, "Demo");
  ui._btn(ci, {c.x + 40, c.y + 40, 200, 70}, "Go", Ui::GREEN, true, [&pressed] { ++pressed; });
  ui._btn(ci, {c.x + 300, c.y + 40, 200, 70}, "Off", Ui::GREEN, false, [&pressed] { pressed += 100; });
}

// A copy started while another holds the save folder: entering the lobby
// says once that its progress is not saved; a toast waiting comes later.
TEST_F(MenuTest, AnotherCopyOnTheSaveFolderIsToldOnce) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("qv_menu_locked_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path before = files::user_dir();
  files::set_user_dir(dir);
  // The other copy: its own open description of the lock file, held.
  const int other = ::open((dir / files::LOCK_NAME).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(files::claim_user_dir());
  ASSERT_TRUE(Profile::save_locked_out());
  MenuUi::next_toast = "later";
  ui->_toast.reset();
  ui->enter();
  EXPECT_EQ(toast(), T::t("acc_other_copy"));
  ui->_toast.reset();
  ui->enter();
  EXPECT_EQ(toast(), "later");
  ui->_toast.reset();
  ui->enter();
  EXPECT_EQ(toast(), "");
  ::close(other);
  files::set_user_dir(before);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

TEST_F(MenuTest, HitListRunsTheLastRectangleAndDropsWhatIsNotLive) {
  int pressed = 0;
  ui->panels["fighters"] = [&](Canvas& c) { demo_panel(*ui, c, pressed); };
  ui->enter();
  ui->_open("fighters");
  frame(0.5);
  const Rect body = ui->_panel_rect();
  const Rect go{body.x + 24 + 40, body.y + 86 + 40, 200, 70};
  // The control over the body and the backdrop wins.
  ui->touch(go.center());
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(ui->_panel, "fighters");
  // The disabled button registers nothing: the press lands on the empty body.
  ui->touch({body.x + 24 + 300 + 100, go.center().y});
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(ui->_panel, "fighters");
  // Outside the panel the backdrop closes it.
  ui->touch({body.x - 10 > 0 ? body.x - 10 : 2, body.y + 200});
  EXPECT_EQ(ui->_panel, "");
  EXPECT_EQ(ui->_closing, "fighters");
  // During the fade the panel is drawn but its buttons pass to the home screen.
  frame(0.02);
  ASSERT_LT(ui->_close_t, MenuUi::CLOSE_FADE);
  ui->touch(go.center());
  EXPECT_EQ(pressed, 1);
}

TEST_F(MenuTest, SheetSwallowsTouchesAndEscClosesOneLayerAtATime) {
  int pressed = 0;
  ui->panels["settings"] = [&](Canvas& c) { demo_panel(*ui, c, pressed); };
  ui->sheets["delete"] = [&](Canvas& c) { ui->_sheet_box(c, 500, 300, "Sure?"); };
  ui->enter();
  ui->_open("settings");
  ui->_sheet_open("delete");
  frame(0.5);
  const Rect p = ui->_panel_rect();
  ui->touch({p.right() - 44, p.y + 40});  // the panel's close button
  ui->touch({5, 5});                      // outside everything
  EXPECT_EQ(ui->_panel, "settings");
  EXPECT_EQ(ui->_sheet, "delete");
  ui->key(key::Escape);
  EXPECT_EQ(ui->_sheet, "");
  EXPECT_EQ(ui->_panel, "settings");
  ui->key(key::Escape);
  EXPECT_EQ(ui->_panel, "");
  // Esc leaves the panels that end only through their own controls.
  for (const char* k : {"chest", "login", "name"}) {
    ui->_open(k);
    ui->key(key::Escape);
    EXPECT_EQ(ui->_panel, k);
  }
  // An unknown sheet clears itself on the next draw.
  ui->_open("settings");
  ui->_sheet_open("nope");
  frame();
  EXPECT_EQ(ui->_sheet, "");
}

// A panel whose drawer is missing is not opened (it would dim the lobby and
// show nothing); the refusal is logged and the panel left as it was.
TEST_F(MenuTest, APanelWithoutADrawerIsNotOpened) {
  ui->enter();
  std::vector<std::string> lines;
  qv::log::set_sink([&](std::string_view l) { lines.emplace_back(l); });
  ui->panels.erase("news");
  ui->_open("news");
  ui->_open("nope");
  qv::log::set_sink({});
  EXPECT_EQ(ui->_panel, "");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("news"), std::string::npos);
  // The panels drawn outside the table still open.
  for (const char* k : {"name", "login", "settings"}) {
    ui->_open(k);
    EXPECT_EQ(ui->_panel, k);
  }
}

TEST_F(MenuTest, ShelfDragThresholdAndGrownSliders) {
  ui->enter();
  int hits = 0;
  ui->_open("shop");
  ui->panels["shop"] = [&](Canvas&) { ui->_hit({0, 0, 2000, 2000}, [&hits] { ++hits; }); };
  frame();
  ui->shop.len = 1000;
  auto drag = [&](float dx, bool arabic) {
    T::set_lang(arabic ? "ar" : "en");
    ui->shop.x = 200;
    InputEvent d = ev(InputEvent::Kind::TouchDown, 400, 300);
    ui->event(d);
    InputEvent m = ev(InputEvent::Kind::TouchMove, 400 + dx, 300);
    ui->event(m);
    InputEvent u = ev(InputEvent::Kind::TouchUp, 400 + dx, 300);
    ui->event(u);
    T::set_lang("en");
  };
  drag(14, false);  // a small wobble presses what lies under the lift
  EXPECT_EQ(hits, 1);
  EXPECT_FLOAT_EQ(ui->shop.x, 200);
  drag(-40, false);  // a real drag moves the shelf and presses nothing
  EXPECT_EQ(hits, 1);
  EXPECT_FLOAT_EQ(ui->shop.x, 240);
  drag(-40, true);  // mirrored in Arabic
  EXPECT_FLOAT_EQ(ui->shop.x, 160);
  // With the odds sheet over the shop neither a drag nor the wheel moves the shelf.
  ui->_sheet_open("odds");
  ASSERT_EQ(ui->_sheet, "odds");
  drag(-40, false);
  EXPECT_FLOAT_EQ(ui->shop.x, 200);
  ui->shop.v = 0;
  ui->event(ev(InputEvent::Kind::Wheel, 400, 300));
  EXPECT_EQ(ui->shop.v, 0);
  EXPECT_EQ(ui->_sheet, "odds");
  ui->_sheet.clear();

  // A slider grabbed 20 px above its bar still slides, and keeps on release.
  ui->_open("settings");
  float value = -1;
  bool kept = false;
  ui->settings.sliders.push_back({{300, 300, 200, 20}, [&](float f, bool keep) { value = f, kept = keep; }});
  ui->event(ev(InputEvent::Kind::TouchDown, 400, 280));
  EXPECT_NEAR(value, 0.5f, 1e-4);
  EXPECT_FALSE(kept);
  ui->event(ev(InputEvent::Kind::TouchUp, 450, 280));
  EXPECT_NEAR(value, 0.75f, 1e-4);
  EXPECT_TRUE(kept);
  value = -1;
  ui->event(ev(InputEvent::Kind::TouchDown, 400, 250));  // 30 px above: missed
  EXPECT_EQ(value, -1);
}

TEST_F(MenuTest, ShowsSwallowTouchesUntilTheyMayLeave) {
  ui->enter();
  frame();
  ui->_reveal.on = true;
  ui->_reveal.age = 2.4f;
  ui->touch(ui->home._play_rect().center());
  EXPECT_FALSE(ui->_reveal.leaving);
  ui->_reveal.age = 2.6f;
  ui->touch(ui->home._play_rect().center());
  EXPECT_TRUE(ui->_reveal.leaving);
}

TEST_F(MenuTest, AutomaticOpeningsComeInOrderOnePerFrame) {
  Profile::data["name"] = "";
  Profile::data["login"]["claimed"] = false;
  ui->enter();
  EXPECT_EQ(ui->_panel, "name");  // a first run asks the name first
  // The late login waits while the name is needed.
  frame();
  EXPECT_EQ(ui->_panel, "name");
  // After the name: 1.6 s, then the login reward.
  Profile::data["name"] = "Nadia";
  ui->_panel.clear();
  ui->_after_name = 0;
  frame(1.0);
  EXPECT_EQ(ui->_panel, "");
  frame(0.7);
  EXPECT_EQ(ui->_panel, "login");
  EXPECT_TRUE(ui->_login_offered);
}

TEST_F(MenuTest, LateLoginOpensWhenItBecomesDue) {
  ui->enter();
  frame();
  EXPECT_EQ(ui->_panel, "");
  Profile::data["login"]["claimed"] = false;
  frame();
  EXPECT_EQ(ui->_panel, "login");
  ui->_panel.clear();
  frame();
  EXPECT_EQ(ui->_panel, "");  // offered once a visit
}

TEST_F(MenuTest, GatesTellHowManyMatchesAreLeft) {
  MenuUi::coach_test = true;
  ui->enter();
  frame(2.0);
  struct Case {
    Rect r;
    const char* toast;
  };
  const std::string n3 = T::f("opens_n", 3);
  const Case none[] = {{ui->home._road_rect(), "opens_1"},
                       {ui->home._fighters_rect(), "opens_1"},
                       {ui->home._quests_rect(), "opens_2"},
                       {ui->home._shop_rect(), "opens_2"},
                       {ui->home._social_rect(), nullptr}};
  for (const Case& c : none) {
    ui->_toast.reset();
    ui->touch(c.r.center());
    EXPECT_EQ(toast(), c.toast ? std::string(T::t(c.toast)) : n3);
    EXPECT_EQ(ui->_panel, "");
  }
  // The guided match counts as one: road and fighters open, quests stay shut.
  Profile::mark_tip("guided_match");
  frame();
  ui->touch(ui->home._fighters_rect().center());
  EXPECT_EQ(ui->_panel, "fighters");
  ui->_panel.clear();
  ui->_toast.reset();
  frame();
  ui->touch(ui->home._quests_rect().center());
  EXPECT_EQ(ui->_panel, "");
  EXPECT_EQ(toast(), T::t("opens_1"));
}

TEST_F(MenuTest, SpotlightShowsOneFeatureAndOnlyTheBattleChipLate) {
  MenuUi::coach_test = true;
  ui->enter();
  ui->played_test = 3;
  frame(1.5);
  EXPECT_EQ(ui->home._spot_key(), "fighters");
  ui->_open("fighters");  // opening marks it seen
  ui->_close();
  frame(0.2);  // the fade is over: the next one shows
  EXPECT_EQ(ui->home._spot_key(), "road");
  ui->played_test = 11;
  EXPECT_EQ(ui->home._spot_key(), "battle");
  Profile::mark_tip("open_battle");
  EXPECT_EQ(ui->home._spot_key(), "");
  // Hidden during a closing fade.
  ui->played_test = 3;
  ui->_open("road");
  ui->_close();
  frame(0.05);
  EXPECT_EQ(ui->home._spot_key(), "");
}

TEST_F(MenuTest, HomecomingFliesClampedCounts) {
  struct Case {
    int trophies, coins;
    size_t trophy_icons, coin_icons;
  };
  const Case cases[] = {{25, 0, 10, 0}, {1, 30, 3, 4}, {0, 600, 0, 12}, {-7, 0, 0, 0}};
  for (const Case& c : cases) {
    SetUp();
    Profile::data["trophies"] = 100;
    Profile::data["coins"] = 1000;
    Profile::last = Json{{"trophies", c.trophies}, {"coins", c.coins}};
    ui->enter();
    frame(0.5);
    EXPECT_TRUE(ui->_fx.items.empty());
    frame(0.5);  // 0.9 s reached
    size_t t = 0, k = 0;
    for (const auto& it : ui->_fx.items) t += it.fly && it.kind == "trophy", k += it.fly && it.kind == "coin";
    EXPECT_EQ(t, c.trophy_icons) << c.trophies;
    EXPECT_EQ(k, c.coin_icons) << c.coins;
    EXPECT_TRUE(json_bool(Profile::last, "shown"));
    if (c.trophies > 0) {
      EXPECT_EQ(ui->_roll("trophies", 100), 100 - c.trophies);  // held until arrival
    }
  }
}

TEST_F(MenuTest, OnlySecureWebPagesOpen) {
  auto owned = std::make_unique<FakeDevice>();
  FakeDevice* dev = owned.get();
  Device::set(std::move(owned));
  const struct {
    std::string_view url;
    bool opens;
  } cases[] = {{"https://qorvane.game/privacy", true}, {"http://qorvane.game/privacy", false},
               {"javascript:alert(1)", false},        {"file:///etc/passwd", false},
               {"https://", false},                   {"https://a.b/x\"onload=1", false},
               {"HTTPS://qorvane.game", false},       {"", false}};
  for (const auto& c : cases) EXPECT_EQ(MenuUi::_open_web(c.url), c.opens) << c.url;
  EXPECT_EQ(dev->opened, std::vector<std::string>{"https://qorvane.game/privacy"});
  Device::set(nullptr);
}

TEST_F(MenuTest, NewsDatesAreTheServersDay) {
  // 2026-01-01 21:30 UTC is already the 2nd at UTC+3.
  EXPECT_EQ(MenuContact::_news_date(1767225600 + 21 * 3600 + 1800), "2/1");
  EXPECT_EQ(MenuContact::_news_date(1767225600 + 20 * 3600), "1/1");
  EXPECT_EQ(MenuContact::_news_date(1709251200 - 3 * 3600 - 1), "29/2");  // 2024-03-01 00:00 UTC+3 less a second
  EXPECT_EQ(MenuContact::_news_date(0), "1/1");
}

TEST_F(MenuTest, KitFormatters) {
  EXPECT_EQ(MenuUi::_thousands(999), "999");
  EXPECT_EQ(MenuUi::_thousands(1000), "1\u00A0000");
  EXPECT_EQ(MenuUi::_thousands(1234567), "1\u00A0234\u00A0567");
  EXPECT_EQ(MenuUi::_time_left(59), "0:59");
  EXPECT_EQ(MenuUi::_time_left(3600), T::f("time_hm", 1, 0));
  EXPECT_EQ(MenuUi::_span(86400 + 3600 + 60), "1d 1h");
  EXPECT_EQ(MenuUi::_span(3599), T::count(59, "n_minute"));
  EXPECT_EQ(MenuUi::_span(30), T::count(1, "n_minute"));
  T::set_lang("ar");
  EXPECT_EQ(MenuUi::_span(2 * 86400), T::count(2, "n_day"));
  T::set_lang("en");
  // _fit_px never goes below its floor.
  EXPECT_EQ(MenuUi::_fit_px("a very long line that cannot fit at all", 40, 14, 20), 14);
  EXPECT_EQ(MenuUi::_fit_px("ok", 30, 14, 500), 30);
  // _window clamps the shared scroll and picks the rows.
  ui->_scroll = -1000;
  EXPECT_EQ(ui->_window({0, 0, 100, 100}, 20, 12, false), std::make_pair(7, 5));
  EXPECT_FLOAT_EQ(ui->_scroll, -140);
  ui->_scroll = 40;
  EXPECT_EQ(ui->_window({0, 0, 100, 100}, 20, 12, true), std::make_pair(5, 5));
  ui->_scroll = 0;
  EXPECT_EQ(ui->_window({0, 0, 100, 100}, 20, 3, false), std::make_pair(0, 3));
  EXPECT_EQ(league_col(""), league_col("silver"));
  EXPECT_EQ(league_col("nope"), Color::rgb(0xC9D0D8));
}

TEST_F(MenuTest, RollingCounterApproachesAndHolds) {
  ui->_dt = 0.1f;
  EXPECT_EQ(ui->_roll("coins", 500), 500);  // never set: at once
  ui->_numbers["coins"] = 400;
  const int a = ui->_roll("coins", 500);
  EXPECT_NEAR(a, 400 + 100 * (1 - std::exp(-0.4)), 1);
  ui->_numbers["coins"] = 498;
  EXPECT_NEAR(ui->_roll("coins", 500), 498 + 2 * (1 - std::exp(-0.9)), 1);
  ui->_numbers["coins_hold"] = 1;
  ui->_numbers["coins"] = 10;
  EXPECT_EQ(ui->_roll("coins", 500), 10);
}

// ---- fields

TEST(TextField, LimitCaretAndEditingNeverSplitALetter) {
  T::set_lang("en");
  TextField f;
  f.limit = 4;
  f.show();
  f.focus();
  f.insert("ab\ncdef");
  EXPECT_EQ(f.text(), "ab c");  // the line break is a blank; the rest cut
  f.set_text("");
  // Arabic letters with vowel marks: a mark joins its letter.
  f.insert("\xD9\x85\xD9\x8E\xD8\xAD\xD9\x92\xD9\x85\xD9\x8F\xD9\x88\xD8\xAF");  // مَحْمُود
  EXPECT_EQ(f.letters(), 4u);
  EXPECT_EQ(f.text(), "\xD9\x85\xD9\x8E\xD8\xAD\xD9\x92\xD9\x85\xD9\x8F\xD9\x88");
  f.insert("\xD9\x8E");  // a mark at the limit still joins
  EXPECT_EQ(f.letters(), 4u);
  f.backspace();  // the last letter with its mark
  EXPECT_EQ(f.text(), "\xD9\x85\xD9\x8E\xD8\xAD\xD9\x92\xD9\x85\xD9\x8F");
  f.set_caret(0);
  f.del();
  EXPECT_EQ(f.text(), "\xD8\xAD\xD9\x92\xD9\x85\xD9\x8F");
  f.insert("\xFF\xFEz");  // broken bytes dropped
  EXPECT_EQ(f.text().substr(0, 1), "z");
  // Arrows follow the screen: left goes forward in Arabic.
  f.set_text("abc");
  f.set_caret(1);
  f.left();
  EXPECT_EQ(f.caret(), 0u);
  T::set_lang("ar");
  f.left();
  EXPECT_EQ(f.caret(), 1u);
  T::set_lang("en");
}

TEST(TextField, EventsTypePasteSubmitAndClear) {
  T::set_lang("en");
  TextField f;
  f.limit = 20;
  f.rect = {100, 100, 300, 60};
  f.show();
  int submits = 0, lost = 0;
  f.submitted.connect([&] { ++submits; });
  f.focus_lost.connect([&] { ++lost; });
  InputEvent early;
  early.kind = InputEvent::Kind::Text;
  early.text = "x";
  EXPECT_FALSE(f.event(early));  // not focused
  EXPECT_TRUE(f.event(ev(InputEvent::Kind::TouchDown, 150, 130)));
  EXPECT_TRUE(f.focused());
  InputEvent t;
  t.kind = InputEvent::Kind::Text;
  t.text = "hi";
  f.event(t);
  InputEvent k;
  k.kind = InputEvent::Kind::KeyDown;
  k.key = key::Return;
  f.event(k);
  EXPECT_EQ(submits, 1);
  EXPECT_EQ(f.text(), "hi");
  EXPECT_TRUE(f.event(ev(InputEvent::Kind::TouchDown, f.clear_rect().center().x, f.clear_rect().center().y)));
  EXPECT_EQ(f.text(), "");
  f.unfocus();
  EXPECT_EQ(lost, 1);
}

// Empty and focused, a centred field's caret stands where typing begins:
// before the hint in English, after it (its right end) in Arabic.
TEST_F(MenuTest, AnEmptyCentredFieldsCaretStandsBesideTheHint) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    TextField f;
    f.centred = true;
    f.placeholder = "Type your name";
    f.rect = {100, 100, 500, 64};
    f.show();
    f.focus();
    RecordingCanvas rc({1280, 720});
    f.draw(rc);
    const auto hint = rc.texts("Type your name");
    ASSERT_EQ(hint.size(), 1u);
    const DrawItem* caret = nullptr;
    for (const DrawItem& d : rc.items())
      if (d.kind == DrawItem::Kind::Rect && d.bounds.w == 3) caret = &d;
    ASSERT_NE(caret, nullptr);
    if (T::arabic()) EXPECT_GE(caret->bounds.x, hint[0]->bounds.right());
    else EXPECT_LE(caret->bounds.right(), hint[0]->bounds.x);
  }
  T::set_lang("en");
}

TEST_F(MenuTest, NameEditsCommitAndCodesRestoreOnlyOnSubmit) {
  ui->enter();
  frame();
  // A touch away from the player card's name field saves the name.
  Profile::data["name_at"] = 0;
  ui->names._edit_name({200, 200, 300, 60});
  ui->_name_edit.set_text("  Samir  ");
  ui->touch({900, 600});
  EXPECT_FALSE(ui->_name_edit.visible);
  EXPECT_EQ(json_str(Profile::data, "name"), "Samir");
  // A code typed on the account card is not restored by a stray tap.
  Backend::me = nullptr;
  ui->names._edit_code({200, 200, 300, 60});
  ui->_name_edit.set_text("abcd-efgh-jkmn");
  ui->_toast.reset();
  ui->touch({900, 600});
  EXPECT_FALSE(ui->_name_edit.visible);
  EXPECT_EQ(toast(), "");
  // Enter does restore (here: no backend, so the offline answer).
  ui->names._edit_code({200, 200, 300, 60});
  ui->_name_edit.set_text("abcd-efgh-jkmn");
  InputEvent k;
  k.kind = InputEvent::Kind::KeyDown;
  k.key = key::Return;
  ui->event(k);
  EXPECT_EQ(toast(), T::t("acc_off"));
  // _close also just closes the code field.
  ui->_toast.reset();
  ui->_open("player");
  ui->names._edit_code({200, 200, 300, 60});
  ui->_name_edit.set_text("abcd-efgh-jkmn");
  ui->_close();
  EXPECT_FALSE(ui->_name_edit.visible);
  EXPECT_EQ(toast(), "");
}

TEST_F(MenuTest, TypingBarNeedsAKeyboardOfFortyPixels) {
  ui->enter();
  ui->names._edit_name({200, 200, 300, 60});
  MenuUi::kb_test = 39;
  frame();
  EXPECT_EQ(ui->_typing, nullptr);
  EXPECT_EQ(ui->_name_edit.rect, Rect(200, 200, 300, 60));
  MenuUi::kb_test = 300;
  frame();
  ASSERT_EQ(ui->_typing, &ui->_name_edit);
  EXPECT_FLOAT_EQ(ui->_name_edit.rect.y, 720 - 300 - 68 + 2);
  // Done commits the name field.
  ui->_name_edit.set_text("Layla");
  ui->touch(ui->_bar_btn.center());
  EXPECT_FALSE(ui->_name_edit.visible);
  EXPECT_EQ(json_str(Profile::data, "name"), "Layla");
}

TEST_F(MenuTest, NameAskFocusesOnlyWithoutATouchScreen) {
  for (int touch : {0, 1}) {
    SetUp();
    MenuUi::touch_test = touch;
    Profile::data["name"] = "";
    ui->enter();
    ASSERT_EQ(ui->_panel, "name");
    frame(0.4);
    frame(0.016);
    EXPECT_TRUE(ui->_name_edit.visible);
    EXPECT_EQ(ui->_name_edit.focused(), touch == 0);
    // A tap away keeps the field and its text.
    ui->_name_edit.set_text("Zed");
    ui->touch({5, 700});
    EXPECT_TRUE(ui->_name_edit.visible);
    EXPECT_EQ(ui->_name_edit.text(), "Zed");
    ui->names._confirm_name();
    EXPECT_EQ(ui->_panel, "");
    EXPECT_EQ(json_str(Profile::data, "name"), "Zed");
    EXPECT_FLOAT_EQ(ui->_after_name, 0);
  }
}

TEST(RestoreCode, CleanCodeTakesLowerCaseAndMissingDashes) {
  const std::string want = LiveBackend::clean_code("ABCD-EFGH-JKMN");
  ASSERT_EQ(want.size(), 14u);
  EXPECT_EQ(LiveBackend::clean_code("abcdefghjkmn"), want);
  EXPECT_EQ(LiveBackend::clean_code(" abcd efgh-jkmn "), want);
  EXPECT_NE(LiveBackend::clean_code("abcd-efgh-jkm!").size(), 14u);
}

// Every text key the menu's sources ask for by name is in the table, and so
// are the keys it builds from its own tables.
TEST(MenuText, EveryKeyIsInTheTable) {
  const std::filesystem::path dir = std::filesystem::path(QV_SOURCE_DIR) / "view" / "menu";
  const std::regex lit(R"re(T::(?:t|f)\("([a-z0-9_]+)"\s*[,)])re");
  std::set<std::string> keys;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".cpp") continue;
    std::ifstream in(e.path());
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string src = ss.str();
    for (std::sregex_iterator it(src.begin(), src.end(), lit), end; it != end; ++it) keys.insert((*it)[1]);
  }
  EXPECT_GT(keys.size(), 40u);
  for (auto k : MenuUi::NEW_ORDER) keys.insert(k == "trail" ? "new_trail_in" : "new_" + std::string(k));
  for (const auto& [panel, info] : MenuUi::INFO_PANELS) {
    keys.insert("coach_" + std::string(info));
    keys.insert("tr_info_" + std::string(info));
    keys.insert("tr_info_" + std::string(info) + "_t");
  }
  for (const char* k : {"fr_request", "fr_dm", "fr_accepted", "fr_declined", "chest_wood", "chest_silver",
                        "chest_gold", "chest_royal", "acc_bad_code", "acc_no_net", "tribe_name_hint", "contact_hint",
                        "emote_hint", "ask_name"})
    keys.insert(k);
  for (const auto& k : keys) EXPECT_TRUE(T::has(k)) << "missing text key " << k;
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(MenuTest, CloseReturnsFromSubViewsOneLayerAtATime) {
  ui->enter();
  ui->_open("fighter");
  ui->key(key::Escape);
  EXPECT_EQ(ui->_panel, "fighters");
  EXPECT_FLOAT_EQ(ui->_panel_t, 0.12f);
  // Another player's card opened from the ranking screen goes back there.
  ui->_open("rank");
  ui->_open("player");
  EXPECT_EQ(ui->nav.view_back, "rank");
  ui->nav.viewing = Json{{"id", "u9"}};
  ui->key(key::Escape);
  EXPECT_EQ(ui->_panel, "rank");
  EXPECT_TRUE(ui->nav.viewing.is_null());
  // The ranking screen opened from the Majlis returns to it.
  ui->nav.rank_back = true;
  ui->key(key::Escape);
  EXPECT_EQ(ui->_panel, "social");
  // The tribe form closes first, emptying the chat field; the panel stays.
  ui->nav.tribe_form = true;
  ui->_chat_edit.set_text("Falcons");
  ui->_close();
  EXPECT_EQ(ui->_panel, "social");
  EXPECT_EQ(ui->_chat_edit.text(), "");
  ui->_close();
  EXPECT_EQ(ui->_panel, "");
  // A deletion in progress keeps its sheet.
  ui->_open("settings");
  ui->_sheet_open("delete");
  ui->settings.deleting = true;
  ui->_close();
  EXPECT_EQ(ui->_sheet, "delete");
}

TEST_F(MenuTest, NewTrophyLeagueShowsOnlyWhileTheWeeklyLeagueIsOff) {
  Profile::data["trophies"] = 350;  // gold
  ui->enter();
  frame(1.2);
  EXPECT_EQ(ui->_panel, "league");
  EXPECT_EQ(json_int(Profile::data, "league_seen"), Profile::league_reached());
  // With the weekly league on, a new league is only noted.
  SetUp();
  Profile::data["trophies"] = 350;
  League::fake(1);
  ui->enter();
  frame(1.2);
  EXPECT_NE(ui->_panel, "league");
  EXPECT_EQ(json_int(Profile::data, "league_seen"), Profile::league_reached());
  League::clear();
  // An adopted record whose trophies fell below its peak (164 -> 0) reached its
  // league elsewhere and earlier: the peak is noted, nothing is celebrated.
  SetUp();
  Profile::data.erase("league_seen");
  Profile::data["peak"] = 164;
  Profile::data["trophies"] = 0;
  ui->enter();
  frame(1.2);
  EXPECT_NE(ui->_panel, "league");
  EXPECT_EQ(json_int(Profile::data, "league_seen"), 1);
  // Climbing past a league not yet seen shows it again.
  Profile::data["trophies"] = 320;
  frame(1.2);
  EXPECT_EQ(ui->_panel, "league");
  EXPECT_EQ(json_int(Profile::data, "league_seen"), 2);
}

TEST_F(MenuTest, SocialNoticesWaitForTheToastAndStayText) {
  Social::events.clear();
  ui->enter();
  ui->_say("busy");
  Social::events.push_back(Json{{"kind", "request"}, {"n", "%s%s%n"}});
  frame(0.5);
  EXPECT_EQ(toast(), "busy");
  EXPECT_EQ(Social::events.size(), 1u);
  frame(1.2);  // the toast ends
  frame();
  EXPECT_EQ(toast(), T::f("fr_request", "%s%s%n"));  // the name is text, not a format
  EXPECT_TRUE(Social::events.empty());
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(MenuTest, NameTakenReopensTheAskOrToasts) {
  // A first run: the ask comes back at once with the refused name.
  Profile::data["name"] = "";
  ui->enter();
  ui->_panel.clear();
  LiveBackend::name_taken = "Falcon77";
  frame();
  EXPECT_EQ(ui->_panel, "name");
  EXPECT_EQ(ui->_ask_error, T::f("ask_taken", "Falcon77"));
  EXPECT_TRUE(LiveBackend::name_taken.empty());
  // A named player only hears of it.
  SetUp();
  ui->enter();
  LiveBackend::name_taken = "Falcon77";
  frame();
  EXPECT_EQ(ui->_panel, "");
  EXPECT_EQ(toast(), T::f("ask_taken", "Falcon77"));
}

}  // namespace
}  // namespace qv
