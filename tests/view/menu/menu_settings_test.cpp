// The settings panel without a screen: the sliders' steps and when they are
// kept, the switches' effects, the tabs, the account rows (ad choices, legal
// links, the about note), the delete sheet's countdown, lock and order, and
// the chat rules sheet sending the waiting line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files.hpp"
#include "game/analytics.hpp"
#include "game/fake_backend.hpp"
#include "game/notify.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/backend.hpp"
#include "net/contact.hpp"
#include "platform/os/device.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "ui/ads.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/menu/yard.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Records when the live social side is told to forget.
class ForgetfulLive : public SocialLive {
 public:
  // May be left empty, in which case forget() does nothing. MenuDelete fills it with checks that
  // run at the very moment the live side is told, which is how the order of the deletion steps
  // gets tested.
  std::function<void()> on_forget;
  void forget() override {
    if (on_forget) on_forget();
  }
};

// Runs the real menu against fakes: a FakeDevice that records pulses and opened pages, and a
// profile that stays off disk unless a test calls saving(). Many tests change static state such as
// Menu::SITE, Contact and Ads, which outlives the fixture, so TearDown has to put back whatever a
// new test touches.
class MenuSettings : public MenuFixture {
 protected:
  void SetUp() override {
    start(fs::path(QV_BINARY_DIR) / "no_assets_here");
    Social::reset();
    auto owned = std::make_unique<FakeDevice>();
    // A plain pointer is kept before ownership moves to Device, so tests can read the recorded
    // calls. It must not be used after TearDown replaces the device.
    dev = owned.get();
    dev->phone = true;
    Device::set(std::move(owned));
    open_menu(&yard);
    ui->enter();
  }
  void TearDown() override {
    Social::set_live(nullptr);
    Social::reset();
    Ads::privacy_test = false;
    Notify::drop_service();
    Notify::factory = nullptr;
    Contact::messages = Json::array();
    Contact::unread = 0;
    Analytics::enabled = false;
    Analytics::close();
    Analytics::waiting.clear();
    Menu::SITE = site_;
    LiveBackend::build_version = version_;
    Device::set(nullptr);
    // Saving is turned off and the user folder unset before the directory is deleted, so nothing
    // is left pointing at a folder that is gone.
    Profile::enabled = false;
    files::set_user_dir({});
    // dir_ is empty in tests that did not call saving(), and then there is nothing to remove.
    if (!dir_.empty()) fs::remove_all(dir_);
    MenuFixture::TearDown();
  }
  // Writes the save to a folder of its own, so tests can read what was kept.
  void saving() {
    // The process id keeps test programs running side by side out of one another's saves.
    dir_ = fs::temp_directory_path() / ("qv_settings_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    files::set_user_dir(dir_);
    Profile::enabled = true;
    // Writes a first save, so kept() has a file to read before the test changes anything. A failed
    // assertion here leaves this helper alone; the calling test carries on.
    ASSERT_TRUE(Profile::save());
  }
  // Reads the file afresh at each call. A missing file counts as an empty object, so a lookup then
  // falls back to its default instead of failing in the parser.
  Json kept() const {
    return json_parse(files::read_text(dir_ / Profile::FILE_NAME).value_or("{}"));
  }
  // Gives -1 when the section or the key is absent. That lies outside the sliders' range of 0 to
  // 1, so it can't pass for a kept value.
  double kept_setting(const char* key) const {
    const Json k = kept();
    return k.contains("settings") ? json_num(k.at("settings"), key, -1) : -1;
  }
  // The tab is written after _open, so it holds whichever tab opening would pick. The run lets the
  // panel settle, and the last frame leaves fresh texts and hit rectangles for press() and
  // switches() to look up.
  void open_tab(int tab) {
    ui->_open("settings");
    ui->nav.set_tab = tab;
    run(0.6);
    frame();
  }
  // The centre of the last control registered whose rectangle holds the drawn text.
  std::optional<Vec2> control_of(std::string_view text) const {
    // Works from the last drawn frame, so a state change needs a frame() before it. An empty
    // result means that the text is not drawn or that no control lies under it; the second is how
    // the tests recognise a disabled button.
    auto t = ci.texts(text);
    if (t.empty()) return std::nullopt;
    const Vec2 c = t.back()->bounds.center();
    // Walks backwards so that the control registered last wins where several overlap. Rectangles
    // 600 or wider are passed over, so a broad area behind a label is not taken for its button.
    for (size_t i = ui->_hits.size(); i-- > 0;)
      if (ui->_hits[i].rect.contains(c) && ui->_hits[i].rect.w < 600) return ui->_hits[i].rect.center();
    return std::nullopt;
  }
  // Touches the control and draws one more frame, so the checks that follow see the result. It
  // returns false without touching anything when the control can't be found, hence the ASSERT_TRUE
  // around most calls.
  bool press(std::string_view text) {
    const auto c = control_of(text);
    if (!c) return false;
    ui->touch(*c);
    frame();
    return true;
  }
  // The switches' grown rectangles, in row order.
  std::vector<Rect> switches() const {
    // Switches are recognised purely by their touch size of 132 by 72. If that size changes, or
    // another control takes it, the row indexes used by the tests no longer fit.
    std::vector<Rect> out;
    for (const auto& h : ui->_hits)
      if (h.rect.w == 132 && h.rect.h == 72) out.push_back(h.rect);
    return out;
  }
  // Tells whether the text is drawn, not whether it can be pressed; control_of() answers that.
  bool shown(std::string_view text) const { return !ci.texts(text).empty(); }

  FakeDevice* dev = nullptr;
  fs::path dir_;
  // Copied while the fixture is built, before a test can change the statics, and written back in
  // TearDown.
  std::string site_ = Menu::SITE, version_ = LiveBackend::build_version;
};

TEST_F(MenuSettings, SlidersStepByFivePercentAndKeepOnlyOnRelease) {
  saving();
  open_tab(0);
  ASSERT_EQ(ui->settings.sliders.size(), 3u);
  const Rect track = ui->settings.sliders[0].rect;  // music
  struct Case {
    float at;        // of the track's width, where the finger lifts
    double value;    // kept
  };
  // Values round to the nearest twentieth and stop at the ends: 0.333 is 6.66 steps, so 7 steps or
  // 0.35; 0.976 is 19.52 steps, so 1.0; 0.02 is 0.4 of a step, so 0. Lifting at 1.4 or -0.3,
  // beyond the track, gives 1 and 0.
  const Case cases[] = {{0.333f, 0.35}, {0.02f, 0.0}, {0.5f, 0.5}, {0.976f, 1.0}, {1.4f, 1.0}, {-0.3f, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    // 0.25 is none of the expected results, nor the 0.8 of the first press, so a right value
    // afterwards must come from the touch events.
    Settings::change("music", 0.25);
    const double before = kept_setting("music");
    // Grabbed 20 px above the bar, dragged, then let go.
    ui->event(ev(InputEvent::Kind::TouchDown, track.x + 0.8f * track.w, track.y - 20));
    EXPECT_NEAR(Settings::number("music"), 0.8, 1e-9) << "applied at once";
    ui->event(ev(InputEvent::Kind::TouchMove, track.x + c.at * track.w, track.y - 20));
    frame();
    EXPECT_EQ(kept_setting("music"), before) << "not kept while dragging";
    ui->event(ev(InputEvent::Kind::TouchUp, track.x + c.at * track.w, track.y - 20));
    EXPECT_NEAR(Settings::number("music"), c.value, 1e-9);
    EXPECT_NEAR(kept_setting("music"), c.value, 1e-9);
    // -1 stands for no slider being held.
    EXPECT_EQ(ui->settings.slide, -1);
  }
  // Far above the grab area nothing slides.
  ui->event(ev(InputEvent::Kind::TouchDown, track.x + 10, track.y - 40));
  EXPECT_EQ(ui->settings.slide, -1);
  // Nor under a sheet, whose presses go to the sheet.
  ui->_sheet_open("blocked");
  frame();
  // This is the middle of the bar's height, well inside the grab area, so the sheet alone can
  // explain why the slider does not take hold.
  ui->event(ev(InputEvent::Kind::TouchDown, track.x + 10, track.center().y));
  EXPECT_EQ(ui->settings.slide, -1);
}

TEST_F(MenuSettings, SlidersFillFromTheLeftInBothLanguages) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    Settings::change("lang", std::string(lang), false);
    Settings::change("sfx", 0.4, false);
    open_tab(0);
    const Rect track = ui->settings.sliders[1].rect;
    // The same sum serves both languages, since the track is not mirrored in Arabic. A value of
    // 0.4 shows the difference: a mirrored knob would stand at 0.6, while 0.5 would look right
    // either way.
    const float knob_x = track.x + 0.4f * track.w;
    bool knob = false;
    for (const DrawItem* c : ci.of(DrawItem::Kind::Circle))
      knob = knob || (std::abs(c->bounds.center().x - knob_x) < 0.5f && std::abs(c->bounds.center().y - track.center().y) < 0.5f);
    EXPECT_TRUE(knob) << "the knob stands 40 % from the track's left end";
    ui->_close();
  }
}

TEST_F(MenuSettings, SwitchesCarryOutTheirEffects) {
  auto service = std::make_unique<FakeNotifyService>();
  FakeNotifyService* notify = service.get();
  // std::function needs a callable that can be copied, and a lambda holding a unique_ptr can't be,
  // so the service sits behind a shared_ptr. The factory can hand it over once; a second call
  // would return null.
  auto holder = std::make_shared<std::unique_ptr<FakeNotifyService>>(std::move(service));
  Notify::factory = [holder]() -> std::unique_ptr<NotifyService> { return std::move(*holder); };
  // Drops any service already made, so that the next use goes through the factory above and gets
  // the fake.
  Notify::drop_service();
  struct Case {
    int row;          // 0 saver ... 5 notify
    const char* key;
    bool from;
    bool granted;     // the system's permission to notify
    bool pulse;       // a 40 ms pulse
    bool asked;       // permission asked rather than the plan rebuilt
  };
  // Vibration pulses when turned on and stays still when turned off. Turning notices on without
  // permission asks for it and leaves the old plan alone; with permission, or when turning them
  // off, nothing is asked and the old plan is cancelled.
  const Case cases[] = {
      {1, "vibrate", false, false, true, false},
      {1, "vibrate", true, false, false, false},
      {5, "notify", false, false, false, true},
      {5, "notify", false, true, false, false},
      {5, "notify", true, false, false, false},
  };
  open_tab(1);
  ASSERT_EQ(switches().size(), 6u);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.from ? " off" : " on") + (c.granted ? " granted" : ""));
    Settings::change(c.key, c.from, false);
    notify->granted = c.granted;
    notify->requests = 0;
    notify->cancelled.clear();
    dev->pulses.clear();
    frame();
    ui->touch(switches()[size_t(c.row)].center());
    EXPECT_EQ(Settings::on(c.key), !c.from);
    // Counts pulses of 40 ms alone, so a pulse of another length does not upset the check.
    EXPECT_EQ(std::count(dev->pulses.begin(), dev->pulses.end(), 40), c.pulse ? 1 : 0);
    if (std::string_view(c.key) == "notify") {
      EXPECT_EQ(notify->requests, c.asked ? 1 : 0);
      EXPECT_EQ(notify->cancelled.empty(), c.asked) << "a refresh first cancels the old plan";
    }
  }
  // Nature sounds restart the lobby's track at once, either way.
  ui->nav.set_tab = 0;
  frame();
  for (bool from : {true, false}) {
    Settings::change("nature", from, false);
    // Blanked so that a lobby track found here later must have been asked for again, not left over
    // from an earlier round.
    Sfx::_host().want_track.clear();
    frame();
    ASSERT_EQ(switches().size(), 1u);
    ui->touch(switches()[0].center());
    EXPECT_EQ(Settings::on("nature"), !from);
    EXPECT_EQ(Sfx::_host().want_track, Menu::lobby_track());
  }
}

TEST_F(MenuSettings, SwitchesShowOnAtTheRightAndSitAtTheFarEnd) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    Settings::change("lang", std::string(lang), false);
    Settings::change("punch", true, false);
    Settings::change("lefty", false, false);
    open_tab(1);
    const auto sw = switches();
    const float mid = ui->size().x / 2;
    // The row mirrors with the language: the switch sits on the right in English and on the left
    // in Arabic. The knob inside does not mirror, and on is at the right in both, as the checks
    // below show.
    for (const Rect& r : sw) EXPECT_EQ(r.center().x > mid, std::string_view(lang) == "en") << "far from the label";
    const Rect punch = sw[2], lefty = sw[3];
    // Finds the knob as the white circle whose centre lies inside the switch. ADD_FAILURE is used
    // because the lambda returns a value, and gtest's ASSERT macros work only in functions that
    // return nothing.
    auto knob_right = [&](const Rect& r) {
      for (const DrawItem* c : ci.of(DrawItem::Kind::Circle))
        if (r.contains(c->bounds.center()) && c->color == Color::white()) return c->bounds.center().x > r.center().x;
      ADD_FAILURE() << "no knob";
      return false;
    };
    EXPECT_TRUE(knob_right(punch));
    EXPECT_FALSE(knob_right(lefty));
    ui->_close();
  }
}

TEST_F(MenuSettings, TabsMirrorAndTheContactDotWaitsForAnAnswer) {
  auto red_dots = [&] {
    int n = 0;
    for (const DrawItem* c : ci.of(DrawItem::Kind::Circle)) n += c->color == Color::rgb(0xF0413A);
    return n;
  };
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    Settings::change("lang", std::string(lang), false);
    Contact::unread = 0;
    open_tab(0);
    const int others = red_dots();  // the home screen's own marks under the panel
    const float sound = ci.texts(T::t("set_tab_sound")).back()->bounds.center().x;
    const float contact = ci.texts(T::t("set_tab_contact")).back()->bounds.center().x;
    EXPECT_EQ(sound < contact, std::string_view(lang) == "en");
    // Two unread answers still add a single dot: it marks that something waits and is not a count.
    Contact::unread = 2;
    frame();
    EXPECT_EQ(red_dots(), others + 1);
    ASSERT_TRUE(press(T::t("set_tab_contact")));
    EXPECT_EQ(ui->nav.set_tab, 3);
    frame();
    EXPECT_EQ(red_dots(), others) << "not on the tab being read";
    ui->_close();
  }
}

TEST_F(MenuSettings, ChoicesSetTheirValueAndLanguagesReadInTheirOwnScript) {
  open_tab(0);
  EXPECT_TRUE(shown("English"));
  EXPECT_TRUE(shown("العربية"));
  ASSERT_TRUE(press("العربية"));
  EXPECT_EQ(Settings::value("lang"), "ar");
  EXPECT_TRUE(T::arabic());
  frame();
  EXPECT_TRUE(shown("English")) << "still in its own script";
  ASSERT_TRUE(press("English"));
  EXPECT_FALSE(T::arabic());
  // The tab changes while the panel stays open. The frame must come before press(), which can find
  // only what has been drawn.
  ui->nav.set_tab = 1;
  frame();
  ASSERT_TRUE(press(T::t("set_low")));
  EXPECT_EQ(Settings::quality(), 0);
}

TEST_F(MenuSettings, AccountRowsAdChoicesOnlyWhileNeeded) {
  for (bool needed : {false, true}) {
    SCOPED_TRACE(needed);
    Ads::privacy_test = needed;
    open_tab(2);
    EXPECT_EQ(shown(T::t("ad_choices")), needed);
    // The extra row is made room for by setting the rows closer, 60 apart instead of 70, which
    // keeps the credits row in view.
    EXPECT_EQ(ui->settings.pitch, needed ? 60 : 70);
    EXPECT_TRUE(shown(T::t("set_credits"))) << "the last row stays on the card";
    ui->_close();
  }
}

TEST_F(MenuSettings, LegalPagesOpenOnlyAsHttpsAddresses) {
  struct Case {
    const char* site;
    bool opens;
  };
  // The rows can be pressed in all three cases; what differs is whether the device is handed an
  // address. Plain http is refused as well as a script address.
  for (const Case& c : {Case{"https://qorvane.game/", true}, Case{"http://qorvane.game/", false},
                        Case{"javascript:alert(1)//", false}}) {
    SCOPED_TRACE(c.site);
    Menu::SITE = c.site;
    dev->opened.clear();
    open_tab(2);
    ASSERT_TRUE(press(T::t("set_privacy")));
    ASSERT_TRUE(press(T::t("set_terms")));
    if (c.opens)
      EXPECT_EQ(dev->opened, (std::vector<std::string>{Menu::site_page("privacy"), Menu::site_page("terms")}));
    else
      EXPECT_TRUE(dev->opened.empty());
    ui->_close();
  }
}

TEST_F(MenuSettings, AboutNoteNamesTheVersionAndThePlayer) {
  struct Case {
    const char* version;
    const char* user;  // nullptr: no backend
    const char* note;
  };
  // The player ID is the first eight characters of the user id in capitals, so 9f3ab21c-77de-4b0a
  // shows as 9F3AB21C. A shorter id such as ab1 is shown whole, and without a backend a dash takes
  // its place.
  const Case cases[] = {
      {"", nullptr, "Version 0.1 · Player ID —"},
      {"1.4.2", "", "Version 1.4.2 · Player ID —"},
      {"2.0", "9f3ab21c-77de-4b0a", "Version 2.0 · Player ID 9F3AB21C"},
      {"2.0", "ab1", "Version 2.0 · Player ID AB1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    LiveBackend::build_version = c.version;
    std::optional<FakeBackend> fake;
    if (c.user) fake.emplace().set_user(c.user);
    // Resets the cache's mark so the note is built from this case's version and user, not carried
    // over from the case before.
    ui->settings.cache.at = -1;
    open_tab(2);
    EXPECT_TRUE(shown(c.note));
    // The backend goes before the next case, so one case's user can't show up in another.
    fake.reset();
    ui->_close();
  }
}

TEST_F(MenuSettings, BlockedRowCountsAndOpensItsSheet) {
  open_tab(2);
  const std::string label = std::string(T::t("set_open")) + "  " + std::to_string(Social::blocked().size());
  ASSERT_TRUE(press(label));
  EXPECT_EQ(ui->_sheet, "blocked");
  // Closes the sheet and leaves the settings panel open beneath it, which is why the account row
  // can be pressed below without opening the panel again.
  ui->_close();
  frame();
  EXPECT_TRUE(ui->_sheet.empty());
  // The account row opens the own card on its account view.
  ui->nav.viewing = Json{{"id", "someone"}};
  ASSERT_TRUE(press(T::t("set_open")));
  EXPECT_EQ(ui->_panel, "player");
  EXPECT_EQ(ui->nav.card_view, "account");
  EXPECT_TRUE(ui->nav.viewing.is_null());
}

// ---- the delete sheet

class MenuDelete : public MenuSettings {
 protected:
  void SetUp() override {
    MenuSettings::SetUp();
    // With saving on, these tests can compare the save on disk with the profile in memory; a
    // deletion has to reach both.
    saving();
    Analytics::enabled = true;
    Contact::messages = Json::array({Json{{"id", 4}, {"text", "my chest vanished"}}});
    Contact::unread = 1;
    // The checks run inside the signal, not after it, so they pin the order: by then the sheet is
    // closed, the live side has forgotten, the contact messages are read off and the cleared save
    // is written. A listener may therefore rely on all of that.
    yard.account_deleted.connect([this] {
      ++deleted;
      // Everything else is done before the lobby hears of it.
      EXPECT_TRUE(ui->_sheet.empty());
      EXPECT_EQ(json_str(Profile::data, "name"), "");
      EXPECT_EQ(json_str(kept(), "name"), "") << "written";
      EXPECT_EQ(Contact::unread, 0);
      EXPECT_TRUE(forgot);
    });
    // Runs in the middle of the deletion. The analytics event must already be waiting and the
    // contact count cleared when the live side forgets.
    live.on_forget = [this] {
      forgot = true;
      ASSERT_FALSE(Analytics::waiting.empty());
      EXPECT_EQ(json_str(Analytics::waiting.back(), "e"), "account_deleted") << "logged first";
      EXPECT_EQ(Contact::unread, 0);
    };
    // A signed-in session makes the social world the live one.
    backend = std::make_unique<FakeBackend>();
    Social::set_live(&live);
    open_tab(2);
    ASSERT_TRUE(press(T::t("set_delete_btn")));
    ASSERT_EQ(ui->_sheet, "delete");
  }
  void TearDown() override {
    // Social was given the address of a member of this fixture, so it is withdrawn before the
    // backend and the rest are taken down.
    Social::set_live(nullptr);
    backend.reset();
    MenuSettings::TearDown();
  }
  ForgetfulLive live;
  std::unique_ptr<FakeBackend> backend;
  int deleted = 0;
  bool forgot = false;
};

TEST_F(MenuDelete, GoWaitsThreeSecondsThenLocksTheSheetUntilTheAnswer) {
  std::function<void(const std::string&)> answer;
  int calls = 0;
  // Stands in for the request and holds on to its callback, so the test decides when the answer
  // comes and can look at the sheet in between.
  ui->settings.delete_call = [&](std::function<void(const std::string&)> done) {
    ++calls;
    answer = std::move(done);
  };
  struct Step {
    double at;
    const char* go;
  };
  // The button shows the seconds left, rounded up: at 0.3 there are 2.7 left and it reads 3, at
  // 1.1 there are 1.9 and it reads 2, at 2.1 there are 0.9 and it reads 1.
  for (const Step s : {Step{0.3, "Delete forever (3)"}, Step{1.1, "Delete forever (2)"},
                       Step{2.1, "Delete forever (1)"}}) {
    SCOPED_TRACE(s.go);
    ui->_sheet_t = float(s.at);
    // A frame of no length redraws without moving the countdown on from the time just set.
    frame(0.0);
    EXPECT_TRUE(shown(s.go));
    EXPECT_FALSE(control_of(s.go)) << "disabled";
    EXPECT_TRUE(control_of("Keep my account"));
  }
  ui->_sheet_t = 3.05f;
  frame(0.0);
  ASSERT_TRUE(press("Delete forever"));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(ui->settings.deleting);
  EXPECT_TRUE(shown("Deleting…"));
  EXPECT_FALSE(control_of("Keep my account")) << "no keeping while it runs";
  // Called directly, past the button, to show that the function itself turns down a second
  // deletion and doesn't depend on the button being disabled.
  ui->settings._delete_account();
  EXPECT_EQ(calls, 1) << "one deletion at a time";
  // Both ways out are tried, the close call and the Escape key; the sheet must withstand them
  // while the answer is awaited.
  ui->_close();
  ui->key(key::Escape);
  frame();
  EXPECT_EQ(ui->_sheet, "delete") << "the sheet holds while deleting";
  EXPECT_EQ(deleted, 0);

  // The whole clean-up happens inside this call, so the checks below need no frame in between.
  answer("");
  EXPECT_EQ(deleted, 1);
  EXPECT_FALSE(ui->settings.deleting);
  EXPECT_TRUE(Contact::messages.empty());
  Json fresh = Profile::data;
  fresh.erase("social");  // the social world's own section, made again by its reset
  EXPECT_EQ(fresh, Profile::defaults()) << "the save is back to a first start";
  frame();
  EXPECT_EQ(deleted, 1) << "told once";
  // A sheet opened again counts down afresh.
  ui->_sheet_open("delete");
  frame(0.0);
  EXPECT_TRUE(shown("Delete forever (3)"));
}

// No delete_call is set here, so the menu's own path runs against the fake backend. The deletion
// is finished by the time press() returns, with no waiting state left behind.
TEST_F(MenuDelete, WithoutALiveSessionItSucceedsAtOnce) {
  ui->_sheet_t = 3.5f;
  frame(0.0);
  ASSERT_TRUE(press("Delete forever"));
  EXPECT_EQ(deleted, 1);
  EXPECT_FALSE(ui->settings.deleting);
  EXPECT_TRUE(ui->_sheet.empty());
}

TEST_F(MenuDelete, AFailureClosesWithAToastAndResetsNothing) {
  struct Case {
    const char* name;
    bool live_backend;  // the live session, offline; else a refusing stand-in
  };
  for (const Case& c : {Case{"refused", false}, Case{"live offline", true}}) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<LiveBackend> session;
    // The account state is static, so it is remembered here and put back before the checks.
    const std::string state = LiveBackend::account_state;
    if (c.live_backend) {
      session = std::make_unique<LiveBackend>();
      // The qualified name runs the base class's attach itself, not an override in LiveBackend.
      session->Backend::attach();
      LiveBackend::account_state = "offline";
      ui->settings.delete_call = nullptr;
    } else {
      ui->settings.delete_call = [](std::function<void(const std::string&)> done) { done("offline"); };
    }
    // A failed deletion closes the sheet, so each case has to open it again and move it past the
    // three seconds.
    ui->_sheet_open("delete");
    ui->_sheet_t = 3.5f;
    frame(0.0);
    ASSERT_TRUE(press("Delete forever"));
    if (session) session->Backend::detach();
    LiveBackend::account_state = state;
    EXPECT_TRUE(ui->_sheet.empty());
    // Must be an ASSERT, as the next line reads through the toast.
    ASSERT_TRUE(ui->_toast);
    EXPECT_EQ(ui->_toast->text, T::t("del_fail"));
    EXPECT_EQ(deleted, 0);
    EXPECT_FALSE(forgot);
    EXPECT_EQ(json_str(Profile::data, "name"), "Nadia");
    // Checked on disk as well as in memory: a failure must not leave a cleared save behind to be
    // loaded at the next start.
    EXPECT_EQ(json_str(kept(), "name"), "Nadia");
    EXPECT_EQ(Contact::unread, 1);
    EXPECT_EQ(Contact::messages.size(), 1u);
    EXPECT_FALSE(ui->settings.deleting);
  }
}

TEST_F(MenuDelete, AnAnswerAfterTheMenuIsGoneStillForgetsTheAccount) {
  std::function<void(const std::string&)> answer;
  ui->settings.delete_call = [&](std::function<void(const std::string&)> done) { answer = std::move(done); };
  ui->_sheet_t = 3.5f;
  frame(0.0);
  ASSERT_TRUE(press("Delete forever"));
  // Destroys the menu while the request is still open. The callback must not lean on the menu
  // being there, yet it still has to clear the profile, since the account is gone by then. The
  // yard outlives the menu here, so a count of 0 shows that the signal is not sent.
  ui.reset();
  answer("");
  EXPECT_EQ(json_str(Profile::data, "name"), "");
  EXPECT_EQ(deleted, 0) << "no lobby left to tell";
}

// ---- the chat rules

TEST_F(MenuSettings, TheFirstChatLineWaitsForTheRulesAndThenGoesOut) {
  Profile::data["matches"] = 40;
  // Without this consent _send_chat opens the rules sheet instead of sending.
  Profile::data["chat_ok"] = false;
  ui->_open("social");
  ui->social._choose_social_tab("global");
  run(0.5);
  // The channel may be full (it keeps its newest lines), so count the player's own line.
  const auto mine = [] {
    size_t n = 0;
    for (const auto& l : Social::chat_list("global")) n += Social::text_of(l) == "salaam all";
    return n;
  };
  ui->_chat_edit.set_text("salaam all");
  ui->social._send_chat();
  ASSERT_EQ(ui->_sheet, "rules");
  run(0.4);
  EXPECT_TRUE(shown(T::t("rules_1")));
  EXPECT_EQ(mine(), 0u);
  // One press does three things: it records the consent, closes the sheet and sends the line that
  // was waiting, so the player needn't press send again.
  ASSERT_TRUE(press(T::t("rules_agree")));
  EXPECT_TRUE(json_bool(Profile::data, "chat_ok", false));
  EXPECT_TRUE(ui->_sheet.empty());
  // Exactly one, so the waiting line is neither lost nor sent twice.
  EXPECT_EQ(mine(), 1u);
  EXPECT_EQ(Social::text_of(Social::chat_list("global").back()), "salaam all");
  EXPECT_EQ(ui->_chat_edit.text(), "");
}

}  // namespace
}  // namespace qv
