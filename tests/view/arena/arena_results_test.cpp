// The arena results painters on the recording canvas over a real screen:
// the buttons' places with and without watching, the table's rows, the day's
// cards and the survival line under them, the fresh seal settling, the
// rewards plate's streak line, and the final blow's bars.
#include <gtest/gtest.h>

#include <cmath>

#include "game/arena_rank.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "sim/brawl_bot.hpp"
#include "text/text.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"

namespace qv {
namespace {

struct Results {
  ArenaHarness h;
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  RecordingCanvas c{{1280.0f, 720.0f}};
  explicit Results(const char* mode) {
    h.av->ahud = hud;
    h.av->mode = mode;
    h.av->hero_id = "rami";
    h.start();
    if (std::string(mode) != "gems") {
      EXPECT_TRUE(h.run_to_phase("land"));
      h.av->land_ready();
    }
    EXPECT_TRUE(h.run_to_phase("play"));
    h.av->_abots.reset();
    hud->size = {1280.0f, 720.0f};
  }
  ArenaView& av() { return *h.av; }
  Brawl& b() { return *h.av->brawl; }
  // The player's knight out with a place, the result shown for `age` seconds.
  void out_at(int place, double age) {
    Brawl::Hero& me = *av().my_hero();
    me.alive = false;
    me.place = place;
    av().place = place;
    av().phase = "over";
    hud->_result = -1;
    hud->_result_age = age;
  }
  void draw(double age) {
    hud->_result_age = age;
    c.clear();
    hud->_draw_result(c, b());
  }
  std::vector<const DrawItem*> boxes(Color fill) const {
    std::vector<const DrawItem*> out;
    for (const DrawItem* d : c.of(DrawItem::Kind::RoundBox))
      if (std::abs(d->color.r - fill.r) < 0.01f && std::abs(d->color.g - fill.g) < 0.01f &&
          std::abs(d->color.b - fill.b) < 0.01f)
        out.push_back(d);
    return out;
  }
};

bool same(const Rect& a, const Rect& b) {
  return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f && std::abs(a.w - b.w) < 0.01f &&
         std::abs(a.h - b.h) < 0.01f;
}

TEST(ArenaResults, ButtonsMakeRoomForWatching) {
  Results r("last");
  EXPECT_FALSE(r.hud->_can_watch()) << "the player's knight still stands";
  EXPECT_TRUE(same(r.hud->_again_rect(), {654, 624, 300, 70}));
  EXPECT_TRUE(same(r.hud->_lobby_rect(), {326, 624, 300, 70}));
  EXPECT_TRUE(same(r.hud->_share_rect(), {1066, 624, 196, 70}));
  r.out_at(12, 2.0);
  EXPECT_TRUE(r.hud->_can_watch());
  EXPECT_TRUE(same(r.hud->_again_rect(), {790, 624, 270, 70}));
  EXPECT_TRUE(same(r.hud->_lobby_rect(), {220, 624, 270, 70}));
  EXPECT_TRUE(same(r.hud->_watch_rect(), {505, 624, 270, 70}));
  EXPECT_TRUE(same(r.hud->_share_rect(), {1066, 538, 196, 70})) << "too close to Play again: it moves up";
  // The buttons and the watch offer are drawn from 1.6 s on.
  r.draw(1.5);
  EXPECT_TRUE(r.c.texts(T::t("ar_watch_back")).empty());
  r.draw(2.0);
  EXPECT_EQ(r.c.texts(T::t("ar_watch_back")).size(), 1u);
  EXPECT_EQ(r.c.texts(T::t("again")).size(), 1u);
  r.b().over = true;
  EXPECT_FALSE(r.hud->_can_watch()) << "the battle's end takes the watch away";
  // Gems: taller buttons higher up.
  Results g("gems");
  EXPECT_TRUE(same(g.hud->_again_rect(), {654, 610, 300, 78}));
}

TEST(ArenaResults, TwelfthOfSixteenShowsTheFirstSevenAndThePlayer) {
  Results r("last");
  r.out_at(12, 3.0);
  const std::vector<int> order = r.b().ranking();
  ASSERT_GE(order.size(), 8u);
  std::vector<int> want(order.begin(), order.begin() + 7);
  const bool among = std::find(want.begin(), want.end(), r.av().player) != want.end();
  ASSERT_FALSE(among) << "the player's fallen knight ranks below the first seven";
  want.push_back(r.av().player);
  EXPECT_EQ(r.hud->_result_rows(r.b()), want);
  r.draw(3.0);
  EXPECT_EQ(r.c.texts(T::f("ar_place", 12, 16)).size(), 1u);
  // Eight rows; the gold-bordered one, the player's, is last.
  std::vector<const DrawItem*> rows;
  for (const DrawItem* d : r.c.of(DrawItem::Kind::RoundBox))
    if (d->bounds.w > 930.0f && d->bounds.w < 950.0f) rows.push_back(d);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows.back()->width, 4.0f);
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->width, 3.0f);
    EXPECT_LT(rows[i]->bounds.y, rows[i + 1]->bounds.y);
  }
  // Before 1.1 s the table waits.
  r.draw(1.0);
  rows.clear();
  for (const DrawItem* d : r.c.of(DrawItem::Kind::RoundBox))
    if (d->bounds.w > 930.0f && d->bounds.w < 950.0f) rows.push_back(d);
  EXPECT_TRUE(rows.empty());
}

TEST(ArenaResults, TheDaysCardsPushTheSurvivalLineDown) {
  Results r("last");
  r.out_at(3, 3.0);
  r.av().rank = Json{{"before", 100}, {"after", 150}, {"gain", 50}, {"up", false},
                     {"done", Json::array({"top3", "kos"})}, {"bonus", 40}, {"seal", ""}, {"kos", 5}};
  r.draw(3.0);
  const auto cards = r.boxes(Color::rgb(0x1F6A3A));
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_NEAR(cards[0]->bounds.y, 496.0f, 0.5f);
  EXPECT_NEAR(cards[1]->bounds.y, 532.0f, 0.5f);
  EXPECT_EQ(r.hud->_survival_y(), 570.0f);
  const Brawl::Hero& me = *r.av().my_hero();
  const int64_t s = int64_t(std::floor(me.survived));
  const std::string line = T::f("ar_survived", qv::format("%d:%02d", s / 60, s % 60));
  ASSERT_EQ(r.c.texts(line).size(), 1u);
  // Without a result of the arena rank there are no cards and the line stays at 498.
  r.av().rank = Json::object();
  EXPECT_EQ(r.hud->_survival_y(), 498.0f);
}

TEST(ArenaResults, AFreshSealPopsInAndSettlesLarger) {
  Results r("last");
  r.out_at(2, 1.5);
  r.av().rank = Json{{"before", 100}, {"after", 130}, {"gain", 30}, {"up", false},
                     {"done", Json::array()}, {"bonus", 10}, {"seal", "stand"}, {"kos", 1}};
  const size_t at = size_t(std::find(Brawl::OATHS.begin(), Brawl::OATHS.end(), "stand") - Brawl::OATHS.begin());
  auto disc_w = [&]() -> float {
    // The oath's ring: the first circle drawn around its row's centre.
    const float y = 150.0f + 62.0f + 36.0f * float(at);
    for (const DrawItem* d : r.c.of(DrawItem::Kind::Circle))
      if (std::abs(d->bounds.y + d->bounds.h * 0.5f - y) < 0.5f) return d->bounds.w;
    return 0.0f;
  };
  r.draw(1.5);
  EXPECT_EQ(disc_w(), 0.0f) << "hidden before 1.6 s";
  EXPECT_TRUE(r.c.texts(T::f("ar_seal_new", ArenaRank::SEAL)).empty());
  r.draw(4.0);
  EXPECT_NEAR(disc_w(), 2.0f * 17.0f * 1.5f, 0.5f);
  EXPECT_EQ(r.c.texts(T::f("ar_seal_new", ArenaRank::SEAL)).size(), 1u);
}

TEST(ArenaResults, TheRewardsPlateCountsUpAndShowsTheStreak) {
  Results r("last");
  const Rect plate{410, 100, 460, 48};
  const std::string was(T::lang());
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    // Arabic puts a left-to-right mark before the sign, so it stays in front.
    const std::string mark = T::arabic() ? "\u200E" : "";
    r.av().paid = Json{{"trophies", 8}, {"coins", 40}, {"cards", 0}, {"streak", 3}, {"bonus", 0.2}};
    r.c.clear();
    r.hud->_draw_paid(r.c, plate, 0.4);
    EXPECT_TRUE(r.c.texts(T::f("streak", 3, 20)).empty()) << "the streak waits for 0.6 s";
    EXPECT_TRUE(r.c.texts(mark + "+8").empty()) << "still counting";
    r.c.clear();
    r.hud->_draw_paid(r.c, plate, 1.0);
    EXPECT_EQ(r.c.texts(T::f("streak", 3, 20)).size(), 1u);
    EXPECT_EQ(r.c.texts(mark + "+8").size(), 1u);
    EXPECT_EQ(r.c.texts(mark + "+40").size(), 1u);
    // A loss of trophies reads as the plain negative number.
    r.av().paid["trophies"] = -6;
    r.c.clear();
    r.hud->_draw_paid(r.c, plate, 1.0);
    EXPECT_EQ(r.c.texts(mark + "-6").size(), 1u);
  }
  T::set_lang(was);
}

TEST(ArenaResults, TheBlowsBarsSlideInAndLeaveUnlessHeld) {
  Results r("last");
  r.av()._blow_len = ArenaView::BLOW;
  r.av()._blow_mine = false;
  r.av()._blow_end = Brawl::Event("over").set("winner", r.av().player == 0 ? 1 : 0);
  auto bar_h = [&](double t) {
    r.av()._blow_t = t;
    r.c.clear();
    r.hud->_draw_blow(r.c);
    for (const DrawItem* d : r.c.of(DrawItem::Kind::Rect))
      if (d->bounds.y == 0.0f && d->bounds.w == 1280.0f && d->bounds.h < 100.0f) return d->bounds.h;
    return 0.0f;
  };
  EXPECT_NEAR(bar_h(0.5), 64.0f, 0.01f);
  EXPECT_NEAR(bar_h(0.81), 64.0f * 0.5f, 0.5f) << "leaving over the last fifth";
  EXPECT_FALSE(r.hud->_bars_held);
  // The player's own winning blow keeps them for the celebration.
  r.av()._blow_end = Brawl::Event("over").set("winner", r.av().player);
  EXPECT_NEAR(bar_h(0.89), 64.0f, 0.01f);
  EXPECT_TRUE(r.hud->_bars_held);
  r.av()._blow_t = -1.0;
  r.av()._blow_end.reset();
}

}  // namespace
}  // namespace qv
