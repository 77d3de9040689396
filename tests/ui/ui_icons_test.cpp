// Icons, pictograms, medals, orb, campfire and sparkles on the recording canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/gfx/recording_canvas.hpp"
#include "sim/defs.hpp"
#include "ui/ui.hpp"
#include "ui_kit_fixture.hpp"

namespace qv {
namespace {

using Kind = DrawItem::Kind;

// KitTest points the asset folder at one without pictures, so the tests here check the shapes
// drawn in code, and their item counts depend on that. Each test gets a fresh fixture, so `ci`
// starts empty.
class UiIcons : public test::KitTest {};

// A non-empty desc wins over kind: slam with desc quake gives "quake". With no desc the kind is
// used, and with neither the key is empty.
TEST_F(UiIcons, PowerKeyPrefersTheVariant) {
  FighterPower quake;
  quake.kind = "slam";
  quake.desc = "quake";
  FighterPower dash;
  dash.kind = "dash";
  EXPECT_EQ(Ui::power_key(quake), "quake");
  EXPECT_EQ(Ui::power_key(dash), "dash");
  EXPECT_EQ(Ui::power_key(FighterPower{}), "");
  // Every fighter's power has a key with a pictogram of its own.
  for (const UnitDef& u : Defs::UNITS.rows) {
    std::string_view key = Ui::power_key(u.power);
    EXPECT_FALSE(key.empty()) << u.id;
  }
}

// For centre (100, 100) and radius 10 the bolt's first point is (102, 90): 0.2 radii right and one
// radius up, as y grows downwards.
TEST_F(UiIcons, UnknownPowerKeyDrawsTheBolt) {
  Ui::power_icon(ci, "no_such_power", {100, 100}, 10, Ui::GOLD);
  ASSERT_EQ(ci.items().size(), 1u);
  const DrawItem& it = ci.items()[0];
  EXPECT_EQ(it.kind, Kind::Polygon);
  ASSERT_EQ(it.points.size(), 6u);
  EXPECT_NEAR(it.points[0].x, 102, 1e-4);
  EXPECT_NEAR(it.points[0].y, 90, 1e-4);
  EXPECT_EQ(it.color, Ui::GOLD);
}

// Shapes may reach 1.4 radii from the centre, so with radius 20 at 200 the bounds must stay within
// 172 to 228 on both axes.
TEST_F(UiIcons, EveryPictogramDrawsWithinItsBox) {
  const char* keys[] = {"dash", "slam", "volley", "dive", "net", "discount", "mend", "sprint", "guard", "rally",
                        "quake", "firepot", "fire", "heal", "freeze", "rage"};
  const Color cut = Color::rgb(0x101010);
  for (const char* k : keys) {
    ci.clear();
    Ui::power_icon(ci, k, {200, 200}, 20, Color::white(), cut);
    // An unknown key falls back to a single polygon, so a key that loses its pictogram fails here.
    ASSERT_GT(ci.items().size(), 1u) << k;  // not the one-polygon bolt
    for (const DrawItem& it : ci.items()) {
      EXPECT_GE(it.bounds.x, 200 - 1.4f * 20) << k;
      EXPECT_LE(it.bounds.right(), 200 + 1.4f * 20) << k;
      EXPECT_GE(it.bounds.y, 200 - 1.4f * 20) << k;
      EXPECT_LE(it.bounds.bottom(), 200 + 1.4f * 20) << k;
    }
  }
  // Cut shapes come in the cut colour: the heart's cross, the ringed shield.
  for (const char* k : {"mend", "slam", "guard", "rage", "fire", "firepot", "discount", "dive", "rally"}) {
    // The main colour is white, so an item in the cut colour shows that the last argument was
    // used.
    ci.clear();
    Ui::power_icon(ci, k, {200, 200}, 20, Color::white(), cut);
    bool has_cut = false;
    for (const DrawItem& it : ci.items()) has_cut |= it.color == cut;
    EXPECT_TRUE(has_cut) << k;
  }
}

TEST_F(UiIcons, TraitPictograms) {
  for (const UnitDef& u : Defs::UNITS.rows) {
    ci.clear();
    Ui::trait_icon(ci, u.id, {50, 50}, 10);
    bool picture_only = u.id == "bahhar" || u.id == "tajir" || u.id == "kashshaf";
    // Those three are pictures; with no art they draw nothing.
    EXPECT_EQ(ci.items().empty(), picture_only) << u.id;
  }
  ci.clear();
  // An unknown id falls back to the star in the caller's colour. Its first point is the top tip,
  // at y = 50 - 10 = 40.
  Ui::trait_icon(ci, "stranger", {50, 50}, 10, Ui::GOLD);
  ASSERT_EQ(ci.items().size(), 1u);
  EXPECT_EQ(ci.items()[0].points.size(), 10u);  // the five-pointed star
  EXPECT_NEAR(ci.items()[0].points[0].y, 40, 1e-4);
}

// Points alternate between outer tips and inner corners. star5 starts at the top with inner
// corners at 0.46 of the radius; star has four tips, inner corners at 0.4, and its last argument
// turns it by that many radians.
TEST_F(UiIcons, Stars) {
  Ui::star5(ci, {0, 0}, 10, Color::white());
  Ui::star(ci, {0, 0}, 10, Color::white(), 0.5f);
  auto p = ci.of(Kind::Polygon);
  ASSERT_EQ(p.size(), 2u);
  ASSERT_EQ(p[0]->points.size(), 10u);
  EXPECT_NEAR(p[0]->points[0].y, -10, 1e-4);
  EXPECT_NEAR(std::hypot(p[0]->points[1].x, p[0]->points[1].y), 4.6, 1e-4);
  ASSERT_EQ(p[1]->points.size(), 8u);
  EXPECT_NEAR(p[1]->points[0].x, 10 * std::cos(0.5f), 1e-4);
  EXPECT_NEAR(std::hypot(p[1]->points[1].x, p[1]->points[1].y), 4, 1e-4);
}

TEST_F(UiIcons, MedalColoursAndShine) {
  struct Case {
    int place;
    Color col;
    bool shine;
  } cases[] = {{1, Color::rgb(0xFFC531), true},
               {2, Color::rgb(0xC3CFDB), true},
               {3, Color::rgb(0xD98C4E), true},
               {4, Color::rgb(0x5A4638), false},
               {9, Color::rgb(0x5A4638), false}};
  // Places after the third share the plain brown and lose the shining arc, but keep the two
  // circles and the number. With radius 20 the back circle is 23 and the text is 29 px.
  for (const Case& c : cases) {
    ci.clear();
    Ui::medal(ci, {100, 100}, c.place, 20);
    auto circles = ci.of(Kind::Circle);
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0]->radius, 23);
    EXPECT_EQ(circles[1]->color, c.col);
    EXPECT_EQ(ci.of(Kind::Arc).size(), c.shine ? 1u : 0u) << c.place;
    auto t = ci.of(Kind::Text);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->text, std::to_string(c.place));
    EXPECT_EQ(t[0]->px, 29);
    EXPECT_EQ(t[0]->font, Ui::display().get());
  }
}

// With radius 50 the sunk face moves down by 0.06 * 50 = 3 px, while the shadow, outline and rim
// stay put. The circles are told apart by draw order, so reordering them in the orb breaks this
// test.
TEST_F(UiIcons, SunkOrbMovesOnlyItsFace) {
  const float r = 50;
  Ui::orb(ci, {100, 100}, r, Ui::BLUE, false);
  auto up = ci.of(Kind::Circle);
  // The centres are copied by value because `up` holds pointers to recorded items, which must not
  // be used after clear().
  std::vector<Vec2> raised;
  for (auto* c : up) raised.push_back(c->points[0]);
  ci.clear();
  Ui::orb(ci, {100, 100}, r, Ui::BLUE, true);
  auto down = ci.of(Kind::Circle);
  ASSERT_EQ(down.size(), 5u);
  EXPECT_EQ(down[0]->points[0], raised[0]);  // drop shadow
  EXPECT_EQ(down[1]->points[0], raised[1]);  // outline
  EXPECT_EQ(down[2]->points[0], raised[2]);  // rim
  EXPECT_NEAR(down[3]->points[0].y - raised[3].y, 0.06f * r, 1e-4);
  EXPECT_NEAR(down[4]->points[0].y - raised[4].y, 0.06f * r, 1e-4);
  EXPECT_EQ(down[2]->color, Ui::BLUE.darkened(0.4f));
}

TEST_F(UiIcons, CampfireOut) {
  Ui::campfire(ci, {200, 200}, 40, false, 1.0f);
  EXPECT_TRUE(ci.of(Kind::Image).empty());
  const Color flames[3] = {Color::rgb(0xF0602A), Color::rgb(0xFFB23A), Color::rgb(0xFFF0B0)};
  // No item of the unlit fire may use a flame colour. Lighting it raises the polygon count from
  // two to four.
  for (const DrawItem& it : ci.items())
    for (Color f : flames) EXPECT_NE(it.color, f);
  auto polys = ci.of(Kind::Polygon);
  ASSERT_EQ(polys.size(), 2u);  // the ash heap, ink then ash
  EXPECT_EQ(polys[1]->color, Color::rgb(0x6B5E56));
  ci.clear();
  Ui::campfire(ci, {200, 200}, 40, true, 1.0f);
  EXPECT_EQ(ci.of(Kind::Polygon).size(), 4u);
}

TEST_F(UiIcons, SparklesAreSteadyAndSkipFaintOnes) {
  Ui::sparkles(ci, {300, 300}, {100, 60}, 2.5f, 40, Ui::GOLD);
  // A copy, so the first run outlives the clear(). The same arguments and clock must then give the
  // same points and colours, in the same order.
  std::vector<DrawItem> first = ci.items();
  ci.clear();
  Ui::sparkles(ci, {300, 300}, {100, 60}, 2.5f, 40, Ui::GOLD);
  ASSERT_EQ(ci.items().size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(ci.items()[i].points, first[i].points);
    EXPECT_EQ(ci.items()[i].color, first[i].color);
  }
  EXPECT_LT(first.size(), 40u);  // some are at the ends of their path or twinkle
  EXPECT_GT(first.size(), 5u);
  for (const DrawItem& it : first) {
    EXPECT_GT(it.color.a, 0.02f);
    // These limits ask only that a sparkle touches the band from 224 to 376, which is the 60 px
    // half height plus 16 px of slack; it may stick out of it.
    EXPECT_GE(it.bounds.bottom(), 300 - 60 - 16);
    EXPECT_LE(it.bounds.y, 300 + 60 + 16);
  }
}

}  // namespace
}  // namespace qv
