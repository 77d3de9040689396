// The placer of the marks over the world: where a mark goes round fixed boxes,
// round buttons, the screen's edges and the marks placed before it.
#include "ui/mark_placer.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

using Kind = MarkPlacer::Kind;
const Rect SCREEN{0, 0, 1280, 720};

bool meet(const Rect& a, const Rect& b) { return !a.intersect(b).empty(); }
bool on_round(const Rect& a, Vec2 c, float r) {
  const Vec2 n{std::clamp(c.x, a.x, a.right()), std::clamp(c.y, a.y, a.bottom())};
  return (n - c).length() < r;
}
bool whole(const Rect& a, const Rect& s) {
  return a.x >= s.x && a.y >= s.y && a.right() <= s.right() && a.bottom() <= s.bottom();
}
float moved_by(const MarkPlacer::Place& p) { return float(p.moved.length()); }

// One box in the way, on each side of the wanted spot in turn: the mark
// takes the nearest free side, whichever it is (toward the screen's middle or not).
TEST(MarkPlacer, AMarkTakesTheNearestFreeSideOfABox) {
  const Rect want{600, 300, 100, 40};
  struct Case {
    const char* what;
    Rect box;
    Vec2 moved;
  } cases[] = {
      {"box over its right end", {680, 280, 200, 80}, {-22.0f, 0.0f}},
      {"box over its left end", {420, 250, 200, 140}, {22.0f, 0.0f}},
      {"box over its bottom", {500, 330, 400, 200}, {0.0f, -12.0f}},
      {"box over its top", {500, 100, 400, 210}, {0.0f, 12.0f}},
      {"box under its middle, wide", {300, 311, 700, 20}, {0.0f, -31.0f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MarkPlacer p;
    p.begin(SCREEN);
    p.fixed(k.box);
    const auto at = p.place({Kind::Name, want});
    ASSERT_TRUE(at.shown);
    EXPECT_FALSE(at.under);
    EXPECT_FALSE(meet(at.box, k.box));
    EXPECT_NEAR(at.moved.x, k.moved.x, 0.05f);
    EXPECT_NEAR(at.moved.y, k.moved.y, 0.05f);
  }
  MarkPlacer p;
  p.begin(SCREEN);
  const auto at = p.place({Kind::Name, want});
  EXPECT_EQ(at.box, want) << "nothing in the way: it stays";
}

// By a round button the mark slides round its curve, nearer than squaring
// the button off would put it; it never ends on the disc.
TEST(MarkPlacer, ARoundButtonIsGoneRoundByItsCurve) {
  const Vec2 c{1100, 600};
  const float r = 80;
  MarkPlacer p;
  p.begin(SCREEN);
  p.fixed_round(c, r);
  // The tag's lower right corner inside the disc, up and left of its centre.
  const Rect want{c.x - 45 - 100, c.y - 45 - 40, 100, 40};
  ASSERT_TRUE(on_round(want, c, r));
  const auto at = p.place({Kind::Name, want});
  ASSERT_TRUE(at.shown);
  EXPECT_FALSE(on_round(at.box, c, r));
  EXPECT_LT(moved_by(at), 20.0f) << "squared off it would move 37";
}

// Half off an edge, a mark slides in whole; a mark larger than reach from
// any free spot still shows, whole on screen, marked as lying under.
TEST(MarkPlacer, MarksStandWholeOnScreenAndANeededOneIsNeverLeftOut) {
  const Rect screen = SCREEN.grown(-4);
  for (const Rect want : {Rect{-50, 300, 120, 40}, Rect{1230, 300, 120, 40}, Rect{600, -20, 120, 40},
                          Rect{600, 700, 120, 40}, Rect{-60, 700, 120, 40}}) {
    MarkPlacer p;
    p.begin(screen);
    const auto at = p.place({Kind::Name, want});
    ASSERT_TRUE(at.shown);
    EXPECT_TRUE(whole(at.box, screen)) << at.box.x << ", " << at.box.y;
    EXPECT_FALSE(at.under);
  }
  // Everything in reach is covered: the needed kinds show under; the others go.
  for (const Kind k : {Kind::Name, Kind::Price, Kind::Chat, Kind::Pointer, Kind::Number, Kind::Pop}) {
    MarkPlacer p;
    p.begin(screen);
    p.fixed({300, 100, 700, 500});
    p.fixed({540, 320, 160, 60});  // a smaller plate on it, where the mark wants to be
    const auto at = p.place({k, {560, 340, 120, 40}});
    EXPECT_EQ(at.shown, MarkPlacer::needed(k)) << int(k);
    if (!at.shown) continue;
    EXPECT_TRUE(at.under);
    EXPECT_TRUE(whole(at.box, screen));
    EXPECT_LE(moved_by(at), MarkPlacer::reach_of(k) + 0.1f);
    // Off the smaller plate if it can: the big one alone covers less.
    EXPECT_FALSE(meet(at.box, {540, 320, 160, 60}));
  }
}

// Two tags that want one spot, and three pushed by one box: they never land
// on one spot, and each stays near its own.
TEST(MarkPlacer, MarksPushedByOneBoxKeepOffEachOther) {
  MarkPlacer p;
  p.begin(SCREEN);
  p.fixed({560, 320, 160, 80});
  std::vector<Rect> got;
  for (int i = 0; i < 3; ++i) {
    const auto at = p.place({Kind::Name, {590.0f + 4.0f * float(i), 340, 100, 40}});
    ASSERT_TRUE(at.shown);
    EXPECT_FALSE(at.under);
    EXPECT_FALSE(meet(at.box, {560, 320, 160, 80}));
    got.push_back(at.box);
  }
  for (size_t i = 0; i < got.size(); ++i)
    for (size_t j = i + 1; j < got.size(); ++j) EXPECT_FALSE(meet(got[i], got[j])) << i << " on " << j;
  ASSERT_EQ(p.marks().size(), 3u);
  // Crowded out, a damage number gives way rather than land on a tag.
  MarkPlacer q;
  q.begin(SCREEN);
  q.fixed({0, 0, 1280, 300});
  q.fixed({0, 420, 1280, 300});
  for (float x = 0; x < 1280; x += 110) ASSERT_TRUE(q.place({Kind::Name, {x, 340, 104, 40}}).shown);
  EXPECT_FALSE(q.place({Kind::Number, {600, 340, 50, 40}}).shown);
}

// A price tag stays beside its chest: with the near side closed it shows
// under rather than stand a tag's width away; a name in the same spot walks on.
TEST(MarkPlacer, APriceTagStaysBesideItsChest) {
  const Rect want{500, 300, 120, 54};
  const Rect plate{400, 280, 400, 140};  // a plate with the tag's middle on it, the nearest free spot 76 off
  for (const Kind k : {Kind::Price, Kind::Name}) {
    MarkPlacer p;
    p.begin(SCREEN);
    p.fixed(plate);
    const auto at = p.place({k, want});
    ASSERT_TRUE(at.shown);
    if (k == Kind::Price) {
      EXPECT_TRUE(at.under);
      EXPECT_LE(moved_by(at), MarkPlacer::reach_of(Kind::Price) + 0.1f);
    } else {
      EXPECT_FALSE(at.under);
      EXPECT_FALSE(meet(at.box, plate));
    }
  }
}

// Last frame's spot is kept while it stays free and about as near as the
// nearest, so a tag doesn't flip sides each frame; far off, the nearest wins.
TEST(MarkPlacer, ATagKeepsItsSideWhileItIsNearlyAsNear) {
  const Rect want{600, 300, 100, 40};
  const Rect box{640, 200, 30, 260};  // splits the tag: left is 62 away, right 72
  struct Case {
    Vec2 hint;
    float moved_x;
  } cases[] = {{{72.0f, 0.0f}, 72}, {{-62.0f, 0.0f}, -62}, {{0.0f, 0.0f}, -62}, {{140.0f, 0.0f}, -62}};
  for (const Case& k : cases) {
    MarkPlacer p;
    p.begin(SCREEN);
    p.fixed(box);
    MarkPlacer::Mark m{Kind::Name, want};
    m.hint = k.hint;
    m.has_hint = true;
    const auto at = p.place(m);
    ASSERT_TRUE(at.shown);
    EXPECT_NEAR(at.moved.x, k.moved_x, 0.05f) << "hint " << k.hint.x;
  }
}

}  // namespace
}  // namespace qv
