// The arena results painters on the recording canvas over a real screen:
// the buttons' places with and without watching, the table's rows, the day's
// cards and the survival line under them, the fresh seal settling, the
// rewards plate's streak line, and the final blow's bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/arena_rank.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "sim/brawl_bot.hpp"
#include "text/text.hpp"
#include "ui/share_card.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"

namespace qv {
namespace {

struct Results {
  ArenaHarness h;
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  RecordingCanvas c;
  explicit Results(const char* mode, Vec2 layer = {1280.0f, 720.0f}) : c(layer) {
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
    hud->size = layer;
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

// Every face at a row's start lies within the row's inside (its rounded
// end and its border), for the last knight's short rows and gems' tall ones.
TEST(ArenaResults, TheRowsFacesStayInsideTheirRoundedEnds) {
  for (const char* mode : {"last", "gems"}) {
    SCOPED_TRACE(mode);
    Results r(mode);
    if (std::string(mode) == "gems") {
      r.av().phase = "over";
      r.hud->_result = r.av().my_team;
    } else {
      r.out_at(3, 3.0);
    }
    r.draw(3.0);
    std::vector<const DrawItem*> rows;
    for (const DrawItem* d : r.c.of(DrawItem::Kind::RoundBox))
      if (d->bounds.w > 930.0f && d->bounds.w < 950.0f) rows.push_back(d);
    ASSERT_FALSE(rows.empty());
    int faces = 0;
    std::vector<float> top(rows.size(), 1e9f), top_w(rows.size(), 0.0f), widest(rows.size(), 0.0f);
    for (const DrawItem* img : r.c.of(DrawItem::Kind::Image)) {
      const Rect& b = img->bounds;
      for (std::size_t ri = 0; ri < rows.size(); ++ri) {
        const DrawItem* row = rows[ri];
        const Rect& o = row->bounds;
        if (b.center().y < o.y || b.center().y > o.bottom() || b.x > o.x + 60.0f) continue;
        ++faces;
        if (b.y < top[ri]) {
          top[ri] = b.y;
          top_w[ri] = b.w;
        }
        widest[ri] = std::max(widest[ri], b.w);
        const float bw = row->width, rad = row->radius - bw;
        const Rect in{o.x + bw, o.y + bw, o.w - 2 * bw, o.h - 2 * bw};
        // Each corner of the piece inside the inner round box.
        for (const Vec2 p :
             {Vec2{b.x, b.y}, Vec2{b.right(), b.y}, Vec2{b.x, b.bottom()}, Vec2{b.right(), b.bottom()}}) {
          const float cx = std::clamp(p.x, in.x + rad, in.right() - rad),
                      cy = std::clamp(p.y, in.y + rad, in.bottom() - rad);
          EXPECT_LE((p - Vec2{cx, cy}).length(), rad + 0.05f) << "a corner of a face at (" << p.x << ", " << p.y << ")";
        }
      }
    }
    EXPECT_GT(faces, 0);
    // The face's own corners are rounded: its top row is narrower than its middle.
    for (std::size_t ri = 0; ri < rows.size(); ++ri) {
      if (widest[ri] > 0.0f) {
        EXPECT_LT(top_w[ri], widest[ri] - 1.0f) << "row " << ri << " has a square face";
      }
    }
  }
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

bool meets(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The share toast stays up 4.5 s over the results: it covers none of the
// table's rows, at either layer width, solo and in gems.
TEST(ArenaResults, TheShareToastCoversNoRow) {
  for (const char* mode : {"gems", "last"})
    for (float W : {1280.0f, 1600.0f}) {
      SCOPED_TRACE(std::string(mode) + " " + std::to_string(int(W)));
      Results r(mode, {W, 720.0f});
      if (std::string(mode) == "gems") {
        r.av().phase = "over";
        r.hud->_result = r.av().my_team;
        r.hud->_result_age = 3.0;
      } else {
        r.out_at(2, 3.0);
      }
      ShareCard::say(T::t("share_saved"), T::t("share_in_pictures"));
      r.c.clear();
      r.hud->_draw_result(r.c, r.b());
      const Rect toast = ShareCard::toast_box(r.hud->size, r.hud->_toast_at(r.b()));
      ASSERT_FALSE(toast.empty());
      int rows = 0;
      for (const DrawItem* d : r.c.of(DrawItem::Kind::RoundBox))
        if (d->bounds.w > 930.0f && d->bounds.w < 950.0f) {
          ++rows;
          EXPECT_FALSE(meets(toast, d->bounds)) << "the toast meets the row at y " << d->bounds.y;
        }
      EXPECT_GT(rows, 5);
      EXPECT_GE(toast.x, 0.0f);
      EXPECT_LE(toast.right(), W);
      EXPECT_GE(toast.y, 0.0f);
      ShareCard::hush();
    }
}

// Over a last-knight battle's results the rank bar's name stands clear of
// the column heads under it, in both languages (in Arabic it stands above them).
TEST(ArenaResults, TheRankNameClearsTheColumnHeads) {
  const std::string was(T::lang());
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    Results r("last");
    r.out_at(1, 3.0);
    r.av().rank = Json{{"before", 40}, {"after", 43}, {"gain", 3}, {"up", false},
                       {"done", Json::array()}, {"bonus", 0}, {"seal", ""}, {"kos", 0}};
    r.draw(3.0);
    const int rank = std::clamp(ArenaRank::rank_of(43), 0, int(ArenaRank::RANKS.size()) - 1);
    const auto name = r.c.texts(T::t(ArenaRank::RANKS[size_t(rank)].key));
    ASSERT_EQ(name.size(), 1u);
    // The name's line box reaches a quarter of its size below the line (the
    // marks under Arabic letters); the heads' from their own top.
    const Rect nb = name[0]->bounds;
    const Rect low{nb.x, nb.y, nb.w, nb.h + 0.25f * float(name[0]->px)};
    for (const char* key : {"ar_kos", "ar_dealt", "ar_marks"}) {
      const auto head = r.c.texts(T::t(key));
      ASSERT_EQ(head.size(), 1u) << key;
      EXPECT_FALSE(meets(low, head[0]->bounds.grown(2.0f)))
          << key << " at y " << head[0]->bounds.y << " under the name down to " << low.bottom();
    }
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
