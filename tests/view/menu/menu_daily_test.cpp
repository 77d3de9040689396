// Today's minigame panel without a screen: the tries and the card's button
// through a day, PLAY without a minigame screen, refused starts, the test
// advert card and its log line, the button that a backend owning progress
// withholds, the board's rows and foot lines, the reward table and its crowd
// note, and the paid cards one at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "game/fake_backend.hpp"
#include "game/mini_games.hpp"
#include "game/profile.hpp"
#include "net/mini_daily.hpp"
#include "platform/os/device.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/screen_kinds.hpp"

namespace qv {
namespace {

// Drives the daily minigame panel through a recording canvas: a test puts state into MiniDaily, by
// playing or by writing its JSON, draws, then reads back texts, circles and boxes. MiniDaily,
// ScreenKinds, Device and the log sink are process-wide, so SetUp and TearDown put them back
// around each test. The order that matters is change, redraw, look: the panel draws from a cache,
// and helpers such as tap_text find their target in the last recorded frame. Starts are observed
// through the yard's minigame signal, which fills `started`.
class MenuDaily : public MenuFixture {
 protected:
  void SetUp() override {
    MiniDaily::reset();
    ScreenKinds::remove("minigame");
    start(std::filesystem::path(QV_BINARY_DIR) / "no_assets_here");
    Profile::data["matches"] = 10;
    open_menu(&yard);
    yard.minigame.connect([this](std::string id) { started.push_back(std::move(id)); });
    // Refreshed before the panel opens, so that its first frames already have a day's state to
    // draw; the run then gives the opening 0.6 s.
    MiniDaily::refresh();
    ui->_open("daily");
    run(0.6);
  }
  void TearDown() override {
    MiniDaily::reset();
    ScreenKinds::remove("minigame");
    // Undoes what single tests install. The advert test's sink holds a reference to a local
    // vector, so it must not stay in place for the next test.
    Device::set(nullptr);
    log::set_sink({});
    MenuFixture::TearDown();
  }
  // The factory returns a null node because being registered is all that PLAY looks for here;
  // these tests read the emitted game id and build no screen.
  static void with_screen() {
    ScreenKinds::add("minigame", [](const Json&) { return std::shared_ptr<Node>(); });
  }
  // Draws again with what the services hold now.
  void redraw() {
    // Marks the panel's cached values as stale. Without it a frame drawn right after a state
    // change could still show the old numbers.
    ui->daily.cache.at = -1;
    frame();
  }
  bool drawn(std::string_view text) const { return !ci.texts(text).empty(); }
  // The panel's own PLAY (the home screen's is larger), or a key's text drawn whole or wrapped.
  const DrawItem* play_btn() const {
    const DrawItem* got = nullptr;
    for (const DrawItem* it : ci.texts(T::t("play")))
      if (it->px <= 36) got = it;
    return got;
  }
  // PLAY needs its own path: a plain text search would also match the home screen's larger button
  // and report the panel's as present when it is not.
  bool shown(std::string_view key) const { return key == "play" ? play_btn() != nullptr : said(T::t(key)); }
  // Drawn whole or wrapped over lines.
  bool said(std::string_view text) const {
    // Text items are joined in draw order with a space between, so a sentence wrapped over two
    // lines matches again. It also matches inside a longer text, unlike a lookup of one item.
    std::string all;
    for (const DrawItem* it : ci.of(DrawItem::Kind::Text)) all += it->text + " ";
    return all.find(text) != std::string::npos;
  }
  // Try dots are recognised by exact colour and a width within half a unit of 22. The result holds
  // their x centres, so callers can check both number and side.
  std::vector<float> dots(Color c) const {
    std::vector<float> xs;
    for (const DrawItem* it : ci.of(DrawItem::Kind::Circle))
      if (it->color == c && std::abs(it->bounds.w - 22) < 0.5f) xs.push_back(it->bounds.center().x);
    return xs;
  }
  void tap_text(std::string_view text) {
    const auto found = ci.texts(text);
    ASSERT_FALSE(found.empty()) << text;
    // The last match is the one drawn on top. No frame follows the touch, so callers redraw before
    // they look at the result.
    ui->touch(found.back()->bounds.center());
  }
  std::string toast() const { return ui->_toast ? ui->_toast->text : ""; }
  // Plays the test advert to its end.
  void watch_test_ad() {
    ui->daily._daily_ad();
    // The card counts down from 3 s, so 3.2 s takes it past the end and the try is granted before
    // the redraw.
    run(3.2);
    redraw();
  }
  // n rows from place `from`; the row at place `own` has the id "me".
  static Json rows(int n, int from = 1, int own = 0) {
    // For example rows(10, 1, 4) gives ids p1, p2, p3, me, p5 and so on, with scores 900 down to
    // 810. The default `own` of 0 matches no row, as places start at 1.
    Json top = Json::array();
    for (int i = 0; i < n; ++i) {
      const std::string id = from + i == own ? "me" : "p" + std::to_string(from + i);
      top.push_back(Json{{"id", id}, {"name", "Player " + std::to_string(from + i)},
                         {"face", "rami"}, {"score", 900 - 10 * i}, {"rank", from + i}});
    }
    return top;
  }
  std::vector<std::string> started;
};

TEST_F(MenuDaily, TriesAndTheCardsButtonThroughADay) {
  with_screen();
  struct Step {
    const char* what;
    std::function<void()> act;
    size_t lit, spent;
    const char* button;
  };
  // The steps build on each other and can't be reordered. Three free tries are spent, one advert
  // adds a fourth dot (1 lit, 3 spent), and after three adverts have been watched and played all
  // six dots are spent.
  const Step steps[] = {
      {"a new day", [] {}, 3, 0, "play"},
      {"one play", [this] { ui->daily._daily_play(); }, 2, 1, "play"},
      {"three plays",
       [this] {
         ui->daily._daily_play();
         ui->daily._daily_play();
       },
       0, 3, "dg_ad"},
      {"an advert", [this] { watch_test_ad(); }, 1, 3, "play"},
      {"its try played", [this] { ui->daily._daily_play(); }, 0, 4, "dg_ad"},
      {"three adverts played",
       [this] {
         // Two more adverts on top of the one watched earlier make three. Each is played before
         // the next, because an advert gives nothing while a try is left.
         for (int i = 0; i < 2; ++i) {
           watch_test_ad();
           ui->daily._daily_play();
         }
       },
       0, 6, "dg_tomorrow"},
  };
  for (const Step& s : steps) {
    s.act();
    redraw();
    EXPECT_EQ(dots(qv::MenuDaily::DAILY_TRY).size(), s.lit) << s.what;
    EXPECT_EQ(dots(qv::MenuDaily::DAILY_SPENT).size(), s.spent) << s.what;
    EXPECT_TRUE(shown(s.button)) << s.what;
    // The three button states exclude one another, so the two that don't apply must be absent as
    // well.
    for (const char* other : {"play", "dg_ad", "dg_tomorrow"})
      if (std::string_view(other) != s.button) {
        EXPECT_FALSE(shown(other)) << s.what << ": " << other;
      }
  }
  EXPECT_EQ(started.size(), 6u) << "each try started today's game";
  EXPECT_EQ(started.front(), MiniGames::today());
}

TEST_F(MenuDaily, TheTriesLeftLeadFromTheReadingSide) {
  with_screen();
  ui->daily._daily_play();
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    redraw();
    const auto lit = dots(qv::MenuDaily::DAILY_TRY), spent = dots(qv::MenuDaily::DAILY_SPENT);
    ASSERT_EQ(lit.size(), 2u) << lang;
    ASSERT_EQ(spent.size(), 1u) << lang;
    const bool ar = std::string_view(lang) == "ar";
    // One play leaves two lit dots and one spent. In English both lit dots lie left of the spent
    // one, in Arabic both lie right of it.
    for (float x : lit) EXPECT_EQ(x > spent[0], ar) << lang;
  }
}

TEST_F(MenuDaily, PlayIsDisabledWithoutAMinigameScreenAndTakesNoTry) {
  redraw();
  ASSERT_TRUE(shown("play"));
  EXPECT_LT(play_btn()->color.a, 1.0f) << "drawn disabled";
  // Both ways in are tried, the touch and the direct call, since the refusal must hold in the
  // handler and not just in how the button looks.
  ui->touch(play_btn()->bounds.center());
  ui->daily._daily_play();
  redraw();
  EXPECT_EQ(MiniDaily::tries_left(), 3);
  EXPECT_TRUE(started.empty());
  with_screen();
  redraw();
  ASSERT_TRUE(play_btn());
  EXPECT_EQ(play_btn()->color.a, 1.0f);
  ui->touch(play_btn()->bounds.center());
  EXPECT_EQ(MiniDaily::tries_left(), 2);
  EXPECT_EQ(started, std::vector<std::string>{MiniGames::today()});
}

TEST_F(MenuDaily, ARefusedStartSaysWhy) {
  with_screen();
  struct Case {
    Json answer;
    const char* toast;
  };
  const Case cases[] = {
      {{{"_code", 200}, {"ok", false}, {"result", {{"game", "rami"}, {"tries_left", 0}, {"ads_left", 2}}}},
       "dg_no_tries"},
      {{{"_code", 0}}, "dg_need_net"},
  };
  for (const Case& c : cases) {
    FakeBackend fb;
    fb.responder = [&c](const Json& body) {
      // Only the start is refused. Other requests, such as the refresh, report three tries left,
      // so the toast has to come from the start's own answer and not from the local count.
      if (json_str(body, "do") == "mini_start") return c.answer;
      return Json{{"_code", 200}, {"ok", true}, {"result", {{"game", "rami"}, {"tries_left", 3}, {"ads_left", 3}}}};
    };
    // The reset comes after the fake backend exists, so the refresh that follows is answered by
    // it. The check for live() proves that before the case goes on.
    MiniDaily::reset();
    MiniDaily::refresh();
    ASSERT_TRUE(MiniDaily::live());
    // Cleared so that the toast of the previous case can't satisfy this one.
    ui->_toast.reset();
    ui->daily._daily_play();
    EXPECT_EQ(toast(), T::t(c.toast)) << c.toast;
    EXPECT_TRUE(started.empty()) << c.toast;
  }
}

TEST_F(MenuDaily, TheTestAdvertCardCountsDownThenAsks) {
  with_screen();
  std::vector<std::string> lines;
  log::set_sink([&lines](std::string_view l) { lines.emplace_back(l); });
  for (int i = 0; i < 3; ++i) ui->daily._daily_play();
  redraw();
  tap_text(T::t("dg_ad"));
  EXPECT_FLOAT_EQ(ui->daily.ad_t, 3);
  std::vector<std::string> counted;
  while (ui->daily.ad_t > 0) {
    frame(0.25);
    // Frames without the card's title are skipped, such as the one in which the countdown ends and
    // the card is gone.
    if (!shown("dg_ad_title")) continue;
    for (const DrawItem* it : ci.of(DrawItem::Kind::Text))
      if (it->px == 64 && (counted.empty() || counted.back() != it->text)) counted.push_back(it->text);
    ui->daily._daily_ad();  // a second ask while the card runs does nothing
  }
  EXPECT_EQ(counted, (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_EQ(MiniDaily::tries_left(), 1);
  EXPECT_EQ(toast(), T::t("dg_ad_got"));
  const std::string given = "ADS daily: watched to the end; one more try given";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), given), 1);
  // Asked again while a try is left: refused, only the log says so.
  ui->_toast.reset();
  ui->daily._daily_ad_done();
  // The day still has adverts left, so it is the unused try that blocks this grant. The log line
  // names both possible reasons.
  EXPECT_EQ(lines.back(), "ADS daily: watched to the end; one more try not given (tries remain, or the day's ads are used)");
  EXPECT_EQ(MiniDaily::tries_left(), 1);
  EXPECT_FALSE(ui->_toast);
}

TEST_F(MenuDaily, ABackendOwningProgressGetsNoUntestedTry) {
  FakeBackend fb;
  fb.responder = [](const Json&) {
    return Json{{"_code", 200}, {"ok", true}, {"result", {{"game", "rami"}, {"tries_left", 0}, {"ads_left", 3}}}};
  };
  MiniDaily::refresh();
  ASSERT_TRUE(MiniDaily::live());
  // The backend reports no tries and three adverts, a state that would otherwise offer the advert.
  // Only the device's debug flag changes between the passes, and it decides both the button and
  // whether the countdown starts.
  for (bool debug : {false, true}) {
    auto dev = std::make_unique<FakeDevice>();
    dev->debug = debug;
    Device::set(std::move(dev));
    redraw();
    EXPECT_EQ(shown("dg_ad"), debug) << debug;
    ui->daily._daily_ad();
    EXPECT_EQ(ui->daily.ad_t > 0, debug) << debug;
    ui->daily.ad_t = 0;
  }
}

TEST_F(MenuDaily, TheBoardsRowsAndFootLines) {
  struct Case {
    const char* what;
    Json top;
    int me, best;
    bool live;
    size_t rows;
    std::string foot, note;  // "" none
    bool own;
  };
  // The own row goes by id and not by place: in "more than ten sent" the player is third, yet no
  // row is marked because none carries the player's id. Placed 14th, the player is off the board
  // and gets the foot line with the best score instead.
  const Case cases[] = {
      {"placed 14th", rows(10), 14, 77, true, 10, T::f("dg_you_out", 77), "", false},
      {"fourth, own row", rows(10, 1, 4), 4, 870, true, 10, "", "", true},
      {"more than ten sent", rows(12), 3, 880, true, 10, "", "", false},
      {"empty and live", Json::array(), 0, 0, true, 0, "", std::string(T::t("dg_empty")), false},
      {"empty offline with a best", Json::array(), 0, 40, false, 0, T::f("dg_best", 40), std::string(T::t("dg_offline")), false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<FakeBackend> fb;
    if (c.live) fb = std::make_unique<FakeBackend>();
    if (fb) fb->set_user("");  // an id-less row is never the player's
    MiniDaily::state = Json{{"game", "rami"}, {"tries_left", 3}, {"ads_left", 3}, {"top", c.top}, {"me", c.me},
                            {"best", c.best}, {"mine", c.own ? "me" : ""}};
    if (!c.top.empty()) MiniDaily::state["top"][0]["id"] = "";
    redraw();
    size_t names = 0;
    // Counts up to 12, past the ten rows the board may show, so that an eleventh or twelfth row
    // would be noticed.
    for (int i = 1; i <= 12; ++i) names += drawn("Player " + std::to_string(i));
    EXPECT_EQ(names, c.rows) << c.what;
    EXPECT_EQ(!c.foot.empty() && drawn(c.foot), !c.foot.empty()) << c.what;
    for (const char* k : {"dg_you_out", "dg_best"})
      if (c.foot.empty()) {
        EXPECT_FALSE(said(T::f(k, c.best))) << c.what;
      }
    if (c.note.empty()) {
      EXPECT_FALSE(shown("dg_empty") || shown("dg_offline")) << c.what;
    } else {
      EXPECT_TRUE(said(c.note)) << c.what;
    }
    bool own = false;
    for (const DrawItem* it : ci.of(DrawItem::Kind::RoundBox))
      own |= it->border == MenuUi::GOLD && it->bounds.h == 40 && it->color == Color::rgb(0x2F6FD0);
    EXPECT_EQ(own, c.own) << c.what;
  }
}

TEST_F(MenuDaily, TheSmallTableCarriesTheCrowdNote) {
  const std::string note = T::f("dg_crowd", T::count(MiniGames::CROWD, "n_player"));
  // 29 and 30 are neighbours around the point where the table changes, while `few` is computed
  // from MiniGames::CROWD. The small table drops the 4-10 line and the 1,500 prize but keeps the
  // reward for everyone else.
  for (int players : {0, 29, 30, 200}) {
    MiniDaily::state = Json{{"game", "rami"}, {"players", players}};
    redraw();
    const bool few = players < MiniGames::CROWD;
    EXPECT_EQ(said(note), few) << players;
    EXPECT_EQ(drawn("4-10"), !few) << players;
    EXPECT_TRUE(said(T::t("dg_others"))) << players;
    EXPECT_TRUE(drawn(MenuUi::_thousands(MiniGames::PLAYED_COINS))) << players;
    EXPECT_EQ(drawn(MenuUi::_thousands(1500)), !few) << players;
  }
}

TEST_F(MenuDaily, PaidCardsComeOneAtATime) {
  with_screen();
  // Rank 2 gets the wording with a place and rank 25 the one for having played. The claim removes
  // the front entry, so the array works as a queue.
  MiniDaily::paid = Json::array({Json{{"rank", 2}, {"game", "rami"}, {"coins", 1000}, {"cards", 20}},
                                 Json{{"rank", 25}, {"game", "tajir"}, {"coins", 50}, {"cards", 0}}});
  redraw();
  const std::string first = T::f("dg_paid_rank", 2, T::t("mg_rami"));
  const std::string second = T::f("dg_paid_played", T::t("mg_tajir"));
  EXPECT_TRUE(said(first));
  EXPECT_FALSE(said(second));
  EXPECT_TRUE(drawn("+20"));
  // The card swallows presses on the panel under it.
  ASSERT_TRUE(play_btn());
  // The position is kept because the same spot is pressed twice: under the card, where no try may
  // be taken, and after both claims, where one is.
  const Vec2 play = play_btn()->bounds.center();
  ui->touch(play);
  EXPECT_EQ(MiniDaily::tries_left(), 3);
  tap_text(T::t("claim"));
  ASSERT_EQ(MiniDaily::paid.size(), 1u);
  redraw();
  EXPECT_FALSE(said(first));
  EXPECT_TRUE(said(second));
  EXPECT_FALSE(drawn("+20")) << "no cards on that one";
  tap_text(T::t("claim"));
  EXPECT_TRUE(MiniDaily::paid.empty());
  redraw();
  EXPECT_FALSE(shown("claim"));
  ui->touch(play);
  EXPECT_EQ(MiniDaily::tries_left(), 2) << "the panel answers again";
}

}  // namespace
}  // namespace qv
