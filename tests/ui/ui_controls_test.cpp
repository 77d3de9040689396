// Buttons, easing curves and coach marks, drawn on the recording canvas.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/qmath.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/input/input.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "ui_kit_fixture.hpp"

namespace qv {
namespace {

using Kind = DrawItem::Kind;

// Draws the kit's controls on a canvas that records what is painted, and checks the recorded items
// instead of pixels. Drawing a button also registers its rectangle in the canvas's hit list, and
// presses are matched against the rectangles of the frame before, so the press tests draw once,
// hand over the presses and draw again. The hit list is a local of the test and is taken off the
// canvas before the test ends. Curves, transforms and coach marks are called with fixed times and
// compared with worked values.
class UiControls : public test::KitTest {};

// Adds up the differences of the three colour channels and leaves out alpha. The tie search below
// compares these sums exactly, so it holds only while button_art measures in the same way.
float dist(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

TEST_F(UiControls, ButtonArtIsTheNearestColour) {
  struct Case {
    Color col;
    const char* art;
  } cases[] = {
      {Ui::GOLD, "btn_gold"},          {Color::rgb(0xE0483A), "btn_red"}, {Color::white(), "btn_gold"},
      {Ui::GREEN, "btn_green"},        {Ui::BLUE, "btn_blue"},            {Color::rgb(0x6A6058), "btn_grey"},
      {Color::black(), "btn_grey"},    {Color::rgb(0x3DDFC0), "btn_green"},
  };
  // A colour from the table gets its own art and another colour the nearest: white lies 1.035 from
  // gold, the least of the five distances checked below, and so becomes gold.
  for (const Case& c : cases) EXPECT_EQ(Ui::button_art(c.col), c.art);

  // The distances from white, as the table stands.
  const float want[5] = {1.035f, 1.498f, 1.357f, 1.612f, 1.863f};
  for (size_t i = 0; i < Ui::BUTTONS.size(); ++i)
    EXPECT_NEAR(dist(Ui::BUTTONS[i].second, Color::white()), want[i], 0.001) << Ui::BUTTONS[i].first;

  // An exact tie between gold and green (searched for among 8-bit colours,
  // so the float sums match): the earlier entry wins.
  Color g = Ui::BUTTONS[0].second, n = Ui::BUTTONS[1].second;
  // Only 16 values of green are tried, against all 256 of red and blue, which keeps the search
  // short. Colours that are nearest to a third entry are passed over, since their answer says
  // nothing about the tie.
  int ties = 0;
  for (int r = 0; r < 256; ++r)
    for (int gg = 190; gg < 206; ++gg)
      for (int b = 0; b < 256; ++b) {
        Color c(float(r) / 255.0f, float(gg) / 255.0f, float(b) / 255.0f);
        if (dist(g, c) != dist(n, c) || Ui::button_art(c) == "btn_blue" || Ui::button_art(c) == "btn_red" ||
            Ui::button_art(c) == "btn_grey")
          continue;
        ++ties;
        EXPECT_EQ(Ui::button_art(c), "btn_gold");
      }
  // If no tie turned up, the loop would have checked nothing, so at least one is demanded.
  EXPECT_GT(ties, 0);
}

TEST_F(UiControls, PressedButtonSinksAndItsShadowShortens) {
  Ui::set_asset_dir(QV_ASSET_DIR);  // the generated art (size-only stand-ins here)
  Rect r{100, 100, 240, 88};
  for (bool pressed : {false, true}) {
    ci.clear();
    Ui::button(ci, 1, r, Ui::GOLD, "Play", 30, Color::white(), pressed);
    auto boxes = ci.of(Kind::RoundBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->bounds.y, r.y + (pressed ? 3 : 8));  // the shadow
    EXPECT_EQ(boxes[0]->radius, 26.0f);                      // min(0.3·88, 30) cut whole
    auto art = ci.of(Kind::NinePatch);
    ASSERT_EQ(art.size(), 1u) << "generated art missing in " << QV_ASSET_DIR;
    EXPECT_EQ(art[0]->bounds.y, r.y + (pressed ? 4 : 0));
    EXPECT_EQ(art[0]->color, Color::white());  // untinted: the art's own colour
    auto t = ci.of(Kind::Text);
    ASSERT_EQ(t.size(), 1u);
    // The label is centred on the face, not on the whole rectangle. At height 88 the face is 76
    // high, so the middle is 100 + 38 = 138 at rest and 142 when pressed.
    Rect f = Ui::face(r, pressed);
    EXPECT_NEAR(t[0]->bounds.center().y, f.center().y, 0.01);
    EXPECT_EQ(t[0]->width, 5.0f);  // max(3, 30 / 6)
    EXPECT_TRUE(t[0]->shadow);
  }
}

// Three buttons, one frame: A, then B over A's right end, then C under a
// transform. Presses go to the rectangles of the frame before.
struct Row {
  // A spans x 100 to 300 and B 250 to 450, so they share the area x 250 to 300, y 120 to 180. C is
  // given at the origin but drawn 600 to the right.
  static constexpr Rect A{100, 100, 200, 80}, B{250, 120, 200, 80}, C{0, 0, 100, 50};
  bool a = false, b = false, c = false;
  void draw(Canvas& ci) {
    a = Ui::button(ci, 1, A, Ui::GOLD, "A");
    b = Ui::button(ci, 2, B, Ui::GREEN, "B");
    ci.push_transform(Affine::translate({600, 0}));
    c = Ui::button(ci, 3, C, Ui::BLUE, "C");
    ci.pop_transform();
  }
};

TEST_F(UiControls, AButtonReportsThePressOfTheLastFrameAndTheLastRegisteredWins) {
  // Left and top edges belong to a button, the right edge does not: x = 250 + 200 = 450 misses B.
  // Where A and B overlap only B, drawn later, takes the press. Two presses in one frame can reach
  // two buttons.
  struct Case {
    const char* what;
    std::vector<Vec2> presses;
    bool a, b, c;
  } cases[] = {
      {"inside A alone", {{120, 110}}, true, false, false},
      {"where B lies over A", {{280, 150}}, false, true, false},
      {"inside B alone", {{440, 190}}, false, true, false},
      {"outside every button", {{50, 50}}, false, false, false},
      {"on A's left and top edges", {{100, 100}}, true, false, false},
      {"just past B's right edge", {{450, 150}}, false, false, false},
      {"C where it was drawn, moved", {{650, 25}}, false, false, true},
      {"C where its rectangle is unmoved", {{50, 25}}, false, false, false},
      {"two presses in one frame", {{120, 110}, {650, 25}}, true, false, true},
      {"no press", {}, false, false, false},
  };
  for (const Case& c : cases) {
    HitRects hits;
    ci.set_hits(&hits);
    Row row;
    row.draw(ci);
    EXPECT_FALSE(row.a || row.b || row.c) << c.what << ": nothing pressed before the first frame";
    ASSERT_EQ(hits.all().size(), 3u);
    // The list holds places on the screen: C's transform is applied when the rectangle is
    // registered, so presses need no knowledge of it.
    EXPECT_EQ(hits.all()[2].rect, Rect(600, 0, 100, 50));
    // Matches the presses against the rectangles just drawn and empties the list, which the next
    // draw fills again.
    hits.next_frame(c.presses);
    EXPECT_TRUE(hits.all().empty());
    row.draw(ci);
    EXPECT_EQ(row.a, c.a) << c.what;
    EXPECT_EQ(row.b, c.b) << c.what;
    EXPECT_EQ(row.c, c.c) << c.what;
    // a press is told once, in the frame after it
    hits.next_frame({});
    row.draw(ci);
    EXPECT_FALSE(row.a || row.b || row.c) << c.what;
  }
  ci.set_hits(nullptr);
  ci.clear();
  Row row;
  row.draw(ci);  // no hit list: draws, never pressed
  EXPECT_FALSE(row.a || row.b || row.c);
  EXPECT_EQ(ci.texts("A").size(), 1u);
}

TEST_F(UiControls, ButtonsTakeInjectedTouchesAndClicksAndSinkWhileHeld) {
  HitRects hits;
  ci.set_hits(&hits);
  Input in;
  Row row;
  // the shadow drops 8 under a resting button, 3 under a sunk one
  auto shadow_drop = [&](size_t i) { return ci.of(Kind::RoundBox)[i]->bounds.y - (i == 0 ? Row::A.y : Row::B.y); };
  // The order matters: the injected events are taken in, then matched against the rectangles of
  // the last draw, and only then is the row drawn anew.
  auto frame = [&] {
    in.begin_frame();
    Ui::take_input(hits, in);
    ci.clear();
    row.draw(ci);
  };
  // Registers the rectangles first; without this draw the first touch would find nothing to hit.
  row.draw(ci);
  in.inject_touch(InputEvent::Kind::TouchDown, 7, {120, 110});
  frame();
  EXPECT_TRUE(row.a);
  EXPECT_FALSE(row.b);
  EXPECT_EQ(shadow_drop(0), 3);
  EXPECT_EQ(shadow_drop(1), 8);
  frame();  // the finger stays: no new press, still sunk
  EXPECT_FALSE(row.a);
  EXPECT_EQ(shadow_drop(0), 3);
  in.inject_touch(InputEvent::Kind::TouchMove, 7, {440, 190});
  frame();  // slid onto B: B sinks, nothing is pressed
  EXPECT_FALSE(row.a || row.b);
  EXPECT_EQ(shadow_drop(0), 8);
  EXPECT_EQ(shadow_drop(1), 3);
  in.inject_touch(InputEvent::Kind::TouchUp, 7, {440, 190});
  frame();
  EXPECT_FALSE(row.a || row.b);
  EXPECT_EQ(shadow_drop(1), 8);

  // The press is reported although nothing is held by the time the row is drawn, so the button
  // acts without being drawn sunk.
  in.inject_click({440, 190});  // down and up within the frame
  frame();
  EXPECT_TRUE(row.b);
  EXPECT_EQ(shadow_drop(1), 8);
  in.inject_click({440, 190}, 3);  // the right button presses nothing
  frame();
  EXPECT_FALSE(row.b);
  // The canvas belongs to the fixture and outlives hits, so it must not keep the pointer.
  ci.set_hits(nullptr);
}

TEST_F(UiControls, AMirroredRowTakesPressesAtItsMirroredPlaces) {
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    const bool ar = T::arabic();
    HitRects hits;
    ci.set_hits(&hits);
    std::array<bool, 3> got{};
    auto draw = [&] {
      ci.clear();
      for (int i = 0; i < 3; ++i)
        got[size_t(i)] = Ui::button(ci, 10 + i, Ui::flip({40.0f + 220.0f * float(i), 600, 200, 80}, 1280), Ui::GOLD);
    };
    draw();
    // In Arabic flip mirrors a rectangle across the 1280 wide screen: the first button moves from
    // x 40 to 1280 - 40 - 200 = 1040.
    EXPECT_EQ(hits.all()[0].rect.x, ar ? 1040 : 40) << lang;
    // the first button sits at the start of the reading direction
    using Got = std::array<bool, 3>;
    // Each x lies in one button in one language and outside all three in the other. 700, for
    // example, is inside the mirrored third button, 600 to 800, but past the same button's
    // unmirrored end at 680.
    const struct {
      float x;
      Got en, ar;
    } presses[] = {
        {100, {true, false, false}, {}},
        {1180, {}, {true, false, false}},
        {300, {false, true, false}, {}},
        {900, {}, {false, true, false}},
        {700, {}, {false, false, true}},
    };
    for (const auto& p : presses) {
      hits.next_frame(std::vector<Vec2>{Vec2(p.x, 640.0f)});
      draw();
      EXPECT_EQ(got, ar ? p.ar : p.en) << lang << " at " << p.x;
    }
  }
  ci.set_hits(nullptr);
}

TEST_F(UiControls, FaceLipFollowsTheArtSize) {
  // The lip under the face is 12 px at height 88 and above (88 - 76), 6 px from 44 to 87 (87 -
  // 81), and 3 px below that (43 - 40). The rows sit on both sides of each step, where a wrong
  // comparison would show.
  struct Case {
    float h, face_h;
  } cases[] = {{88, 76}, {87, 81}, {44, 38}, {43, 40}, {120, 108}};
  for (const Case& c : cases) {
    Rect f = Ui::face({10, 20, 100, c.h});
    EXPECT_EQ(f.h, c.face_h) << c.h;
    EXPECT_EQ(f.y, 20);
    EXPECT_EQ(f.w, 100);
  }
  EXPECT_EQ(Ui::face({10, 20, 100, 88}, true).y, 24);
}

TEST_F(UiControls, EasingCurves) {
  // Times outside a curve's run must give its resting value. back and cubic stay at 1 after their
  // end, and spring and bump give 1 before the start and after the end, so a control that is not
  // being animated is drawn at its normal size.
  EXPECT_EQ(Ui::back(0), 0);
  EXPECT_FLOAT_EQ(Ui::back(1), 1);
  EXPECT_FLOAT_EQ(Ui::back(3), 1);
  EXPECT_EQ(Ui::back(-2), 0);
  EXPECT_FLOAT_EQ(Ui::cubic(0.5f), 0.875f);
  EXPECT_EQ(Ui::cubic(0), 0);
  EXPECT_EQ(Ui::cubic(1), 1);
  EXPECT_EQ(Ui::cubic(7), 1);
  for (float age : {9.0f, -0.01f, -5.0f, 0.61f}) EXPECT_EQ(Ui::spring(age), 1.0f) << age;
  for (float age : {9.0f, -0.01f, 0.71f}) EXPECT_EQ(Ui::bump(age), 1.0f) << age;
  EXPECT_FLOAT_EQ(Ui::spring(0), 1.0f);
  EXPECT_FLOAT_EQ(Ui::bump(0), 1.32f);

  // The telling extremes, found by sampling.
  auto extreme = [](auto f, float a, float b, bool low, float& at) {
    // Walks from a to b in steps of 0.0005 and keeps the lowest or highest value, with its time in
    // at. The time tolerances used below are several steps wide.
    float best = f(a);
    at = a;
    for (float t = a; t <= b; t += 0.0005f)
      if (low ? f(t) < best : f(t) > best) best = f(t), at = t;
    return best;
  };
  float at = 0;
  EXPECT_NEAR(extreme(Ui::back, 0, 1, false, at), 1.100f, 0.001);
  EXPECT_NEAR(at, 0.58f, 0.01);
  EXPECT_NEAR(extreme(Ui::spring, 0, 0.6f, true, at), 0.875f, 0.001);
  EXPECT_NEAR(at, 0.052f, 0.003);
  // Times before 0.1 count as 0 here, so the highest value found is the rebound that follows the
  // dip at 0.052.
  EXPECT_NEAR(extreme([](float t) { return t < 0.1f ? 0.0f : Ui::spring(t); }, 0, 0.6f, false, at), 1.044f, 0.001);
  EXPECT_NEAR(at, 0.183f, 0.003);
  EXPECT_NEAR(extreme(Ui::bump, 0, 0.7f, true, at), 0.914f, 0.001);
  EXPECT_NEAR(at, 0.136f, 0.003);
}

TEST_F(UiControls, MatScalesAndTurnsAboutTheCentre) {
  Vec2 c(300, 200);
  EXPECT_TRUE(Ui::mat(c, 1, 0).is_identity());
  Affine m = Ui::mat(c, 2);
  EXPECT_NEAR(m.apply(c).x, 300, 1e-4);
  EXPECT_NEAR(m.apply(c).y, 200, 1e-4);
  EXPECT_NEAR(m.apply(c + Vec2(1.0f, 0.0f)).x, 302, 1e-4);
  // A quarter turn is clockwise on screen: +x goes to +y (down).
  Affine q = Ui::mat(c, 1, m::PI_F / 2, {10, 0});
  // The shift comes after the turn: (301, 200) turns to (300, 201) and then moves 10 right to
  // (310, 201). Shifted first, the point would end at (300, 211).
  Vec2 p = q.apply(c + Vec2(1.0f, 0.0f));
  EXPECT_NEAR(p.x, 310, 1e-4);
  EXPECT_NEAR(p.y, 201, 1e-4);
}

TEST_F(UiControls, HandTapsUnlessStill) {
  const Vec2 tip(400, 300);
  const float scale = 1.5f;
  // The axis from the tip along the finger, down and a little to the right, scaled to length 1 so
  // that it can be multiplied by distances.
  const Vec2 d(0.42f / std::hypot(0.42f, 0.91f), 0.91f / std::hypot(0.42f, 0.91f));
  // The white finger is the first capsule of radius 11.5·scale; its first end
  // lies 11 units up the axis from the anchor.
  auto finger_start = [&](const RecordingCanvas& c) {
    for (const DrawItem* it : c.of(Kind::Circle))
      if (std::fabs(it->radius - 11.5f * scale) < 1e-3 && it->color == Color::white()) return it->points[0];
    // A place the hand is never drawn at here, so a missing finger fails the position checks.
    return Vec2(-1.0f, -1.0f);
  };
  // A still hand keeps 12 units off the tip at each of these clock values, so its finger starts
  // (12 + 11) × 1.5 = 34.5 px along the axis, and no rings appear.
  for (float clock : {0.0f, 0.3f, 0.6f, 0.9f, 2.0f}) {
    ci.clear();
    Ui::hand(ci, tip, clock, scale, true);
    EXPECT_TRUE(ci.of(Kind::Arc).empty()) << clock;
    Vec2 f = finger_start(ci);
    EXPECT_NEAR(f.x, tip.x + d.x * (12 + 11) * scale, 1e-3);
    EXPECT_NEAR(f.y, tip.y + d.y * (12 + 11) * scale, 1e-3);
  }
  ci.clear();
  Ui::hand(ci, tip, 0.6f, scale);
  auto rings = ci.of(Kind::Arc);
  ASSERT_EQ(rings.size(), 2u);
  // The rings begin at 0.55 s and last 0.55 s. At 0.6 s their age is 0.05, so the radius is (16 +
  // 44 / 11) × 1.5 = 30 and the alpha about 0.82. The finger has given up its 12 units of lift and
  // starts 11 × 1.5 = 16.5 px from the tip.
  EXPECT_NEAR(rings[0]->radius, (16 + 44 * (0.05f / 0.55f)) * scale, 1e-3);
  EXPECT_NEAR(rings[0]->color.a, 0.9f * (1 - 0.05f / 0.55f), 1e-4);
  EXPECT_NEAR(finger_start(ci).x, tip.x + d.x * 11 * scale, 1e-3);  // pressed onto the tip
  ci.clear();
  Ui::hand(ci, tip, 0.3f, scale);
  EXPECT_TRUE(ci.of(Kind::Arc).empty());
}

TEST_F(UiControls, SpotlightStrength) {
  // A strength this close to zero draws nothing at all, not even faint polygons.
  Ui::spot(ci, {640, 360}, 80, 0.01f, 0);
  EXPECT_TRUE(ci.items().empty());
  Ui::spot(ci, {640, 360}, 80, 1.0f, 0);
  auto polys = ci.of(Kind::Polygon);
  ASSERT_EQ(polys.size(), 96u);  // 48 sectors, soft edge and dark field each
  EXPECT_FLOAT_EQ(polys[1]->color.a, 0.66f);
  ASSERT_EQ(polys[0]->colors.size(), 4u);
  // The soft edge runs from clear at the hole to 0.66, the same darkness as the field it meets, so
  // no step shows between them.
  EXPECT_EQ(polys[0]->colors[0].a, 0);
  EXPECT_FLOAT_EQ(polys[0]->colors[2].a, 0.66f);
  EXPECT_EQ(ci.of(Kind::Arc).size(), 2u);
}

TEST_F(UiControls, CoachBubbleShrinksTextAndPopsIn) {
  std::string long_text(400, 'W');
  Rect b = Ui::coach(ci, {640, 300}, long_text, 40, 0, std::nullopt, 900, 9);
  auto t = ci.of(Kind::Text);
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.back()->px, 15);
  // The long text brings the size down from 40 to 15, and the height follows the size used: 1.2 ×
  // 15 + 26 = 44.
  EXPECT_FLOAT_EQ(b.h, 1.2f * 15 + 26);
  EXPECT_TRUE(ci.transform().is_identity());

  // While popping in, the bubble is drawn small but returned whole.
  ci.clear();
  Rect full = Ui::coach(ci, {640, 300}, "Tap here", 30, 0, std::nullopt, 900, 9);
  ci.clear();
  Rect popping = Ui::coach(ci, {640, 300}, "Tap here", 30, 0, std::nullopt, 900, 0.03f);
  // The last argument is the bubble's age. The rectangle returned is the full one even at 0.03 s,
  // so whatever is placed by it does not move during the pop. At age 0 the drawn width is a
  // thousandth of the full one, not zero.
  EXPECT_EQ(full, popping);
  auto boxes = ci.of(Kind::RoundBox);
  ASSERT_FALSE(boxes.empty());
  EXPECT_LT(boxes[1]->bounds.w, full.w * 0.5f);
  EXPECT_TRUE(ci.transform().is_identity());
  ci.clear();
  Ui::coach(ci, {640, 300}, "Tap here", 30, 0, std::nullopt, 900, 0);
  EXPECT_NEAR(ci.of(Kind::RoundBox)[1]->bounds.w, full.w * 0.001f, 1e-3);
}

TEST_F(UiControls, CoachBadgeSideFollowsTheLanguage) {
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    ci.clear();
    Rect b = Ui::coach(ci, {640, 300}, "Tap the card", 30, 0);
    Vec2 badge(-1.0f, -1.0f);
    for (const DrawItem* it : ci.of(Kind::Circle))
      if (it->radius == 14) badge = it->points[0];
    bool ar = std::string(lang) == "ar";
    // The badge sits 30 px in from the side where reading starts, on the left in English and on
    // the right in Arabic.
    EXPECT_NEAR(badge.x, ar ? b.right() - 30 : b.x + 30, 1e-3) << lang;
    EXPECT_NEAR(badge.y, b.center().y, 1e-3);
    const DrawItem* text = nullptr;
    for (const DrawItem* it : ci.of(Kind::Text))
      if (it->text == "Tap the card") text = it;
    ASSERT_NE(text, nullptr);
    // The text gets the bubble's width less 72 px: 54 on the badge's side and 18 on the other. The
    // area therefore starts 54 px in for English and 18 px in for Arabic.
    float area_x = ar ? b.x + 18 : b.x + 54;
    EXPECT_NEAR(text->bounds.center().x, area_x + (b.w - 72) / 2, 0.01) << lang;
    EXPECT_EQ(text->width, 4.0f);
    EXPECT_FALSE(text->shadow);
  }
}

TEST_F(UiControls, CoachPointerGoesTowardTheTarget) {
  // The target lies above the bubble and far to its right, so the pointer leaves the top edge and
  // its x is held 34 px inside the right end.
  Rect b = Ui::coach(ci, {640, 300}, "Here", 30, 0, Vec2(2000, 100));
  auto polys = ci.of(Kind::Polygon);
  ASSERT_EQ(polys.size(), 2u);
  // Outline first: up, at the right end clamped 34 px in, tip 25 px out.
  EXPECT_NEAR(polys[0]->points[2].x, b.right() - 34, 1e-3);
  EXPECT_NEAR(polys[0]->points[2].y, b.y - 25, 1e-3);
  EXPECT_NEAR(polys[0]->points[0].y, b.y + 3, 1e-3);
  // The second polygon is the fill over the outline. Its tip reaches 20 px out against 25, and its
  // base starts 5 px inside the bubble against 3, which leaves the outline showing as a rim.
  EXPECT_NEAR(polys[1]->points[2].y, b.y - 20, 1e-3);
  EXPECT_NEAR(polys[1]->points[0].y, b.y + 5, 1e-3);
  ci.clear();
  // Now the target is below and to the left, so the pointer leaves the bottom edge and is held 34
  // px inside the left end.
  b = Ui::coach(ci, {640, 300}, "Here", 30, 0, Vec2(0, 700));
  polys = ci.of(Kind::Polygon);
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_NEAR(polys[0]->points[2].x, b.x + 34, 1e-3);
  EXPECT_NEAR(polys[0]->points[2].y, b.bottom() + 25, 1e-3);
}

}  // namespace
}  // namespace qv
