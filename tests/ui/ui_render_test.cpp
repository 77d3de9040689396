// The drawing kit under GL (Mesa llvmpipe, SDL's off-screen driver): a sheet
// of the whole kit painted in Arabic and in English to PNG in the build
// folder, and the picture-backed drawings checked on the recording canvas
// while a GL context is current (so the generated art loads).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "ui_kit_fixture.hpp"

namespace qv {
namespace {

using Kind = DrawItem::Kind;

// Loads the real asset folder and starts in Arabic. The kit's folder, caches and language are
// global, so a test may change them freely and TearDown puts the defaults back.
class UiKitRender : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, though TearDown still runs. The second
  // getenv is reached only when the variable is set, so a null pointer is never streamed.
  void SetUp() override {
    ASSERT_TRUE(ensure_gl_context()) << "no GL context: render tests need Mesa and SDL's offscreen driver; "
                                        "SDL_VIDEODRIVER="
                                     << (std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "");
    test::kit_setup(QV_ASSET_DIR, "ar");
  }
  void TearDown() override { test::kit_teardown(); }
};

// Both tables below fill these fields by position, so a new field needs its string at the same
// place in each of them.
struct Words {
  const char* play;
  const char* shop;
  const char* ok;
  const char* small;
  const char* coach;
  const char* coach2;
  const char* trophies;
  const char* powers;
  const char* traits;
  const char* left;
  const char* right;
  const char* title;
};
const Words kAr = {"العب", "المتجر", "حسناً", "رجوع", "المس البطاقة لتضمّها إلى فرقتك!", "اجمع ٣ نسخ لتدمجها",
                   "الكؤوس", "قدرات القادة والتعاويذ", "سمات الفرسان", "بداية السطر", "نهاية السطر", "عدّة الرسم"};
const Words kEn = {"Play", "Shop", "OK", "Back", "Tap the card to add it to your squad!", "Collect 3 to fuse",
                   "Trophies", "Captain powers and spells", "Fighter traits", "Line start", "Line end",
                   "Drawing kit"};

// One sheet of the kit. In Arabic the layout is mirrored, as screens do.
void draw_sheet(Canvas& ci, bool ar, float clock) {
  const float W = 1280;
  const Words& w = ar ? kAr : kEn;
  // X mirrors a left edge and needs the width to do it: R(40, 134, 200, 92) lands at x = 1280 - 40
  // - 200 = 1040 in Arabic. P passes no width, so a point at 40 goes to 1240.
  auto X = [&](float x, float width = 0) { return ar ? W - x - width : x; };
  auto R = [&](float x, float y, float ww, float hh) { return Rect(X(x, ww), y, ww, hh); };
  auto P = [&](float x, float y) { return Vec2(X(x), y); };

  ci.fill_rect_vertical({0, 0, 1280, 720}, Color::rgb(0xF3C77A), Color::rgb(0xC9833F));
  // Title band.
  Ui::sadu(ci, {0, 0, 1280, 18});
  Ui::sadu(ci, {0, 702, 1280, 18});
  // A missing logo gives a null texture and is skipped. The width follows the picture's
  // proportions at a height of 74.
  if (TexturePtr logo = Ui::tex(ar ? "logo" : "logo_en")) {
    float h = 74, lw = h * float(logo->width()) / float(logo->height());
    ci.image(logo, R(20, 26, lw, h));
  }
  // The point is mirrored by P but the alignment is not, so it is swapped by hand: English text
  // ends at 1260, Arabic text starts at 20.
  Ui::label(ci, P(1260, 78), w.title, 34, Ui::CREAM, 400, ar ? Align::Left : Align::Right);

  // Buttons: raised and pressed at full, half and quarter art.
  Ui::nine(ci, "panel_wood", R(16, 110, 470, 300));
  struct B {
    float x, y, w, h;
    Color c;
    const char* t;
    int px;
  };
  // The buttons come in pairs of equal size, and the loop below draws odd indexes pressed. Keep
  // the pairs together when adding one, or raised and pressed swap places.
  const B bs[] = {
      {40, 134, 200, 92, Ui::GOLD, w.play, 36},   {262, 134, 200, 92, Ui::GOLD, w.play, 36},
      {40, 250, 200, 60, Ui::GREEN, w.shop, 28},  {262, 250, 200, 60, Color::rgb(0xE0483A), w.shop, 28},
      {40, 334, 96, 38, Ui::BLUE, w.ok, 20},      {150, 334, 96, 38, Ui::BLUE, w.ok, 20},
      {262, 334, 96, 38, Color::rgb(0x6A6058), w.small, 18}, {372, 334, 96, 38, Color::rgb(0x6A6058), w.small, 18},
  };
  for (size_t i = 0; i < std::size(bs); ++i) {
    const B& b = bs[i];
    // The index is also the button's number, 0 to 7 here. The button on the little screen takes
    // 99, so no number is used twice on the sheet.
    Ui::button(ci, int(i), R(b.x, b.y, b.w, b.h), b.c, b.t, b.px, Color::white(), i % 2 == 1);
  }

  // Guided play on a little "screen": the spotlight dims it around a card,
  // the bubble points at the card, the hand taps a button; two orbs beside.
  Rect scr = R(500, 110, 764, 300);
  Ui::box(ci, scr, Color::rgb(0x2B6E68), 22, Ui::INK, 4);
  // `scr` is already mirrored, so what is placed from its edges must not go through R again, which
  // would mirror it back.
  Ui::sadu(ci, {scr.x + 14, scr.bottom() - 30, scr.w - 28, 14});
  Vec2 orb_c = P(580, 320);
  Ui::orb(ci, orb_c, 42, Color::rgb(0xE0483A));
  // The cut colour equals the orb's own colour, so the cut parts of the pictogram look like holes
  // in it.
  Ui::power_icon(ci, "fire", orb_c, 17, Color::white(), Color::rgb(0xE0483A));
  Ui::orb(ci, P(685, 320), 42, Ui::BLUE, true);
  Ui::power_icon(ci, "freeze", P(685, 320), 17, Color::white(), Ui::BLUE);
  Rect card_r = R(905, 200, 110, 150);
  Ui::card(ci, card_r, Ui::RARITY[2]);
  Ui::trait_icon(ci, "haddad", card_r.center() + Vec2(0.0f, -16.0f), 15, Ui::RARITY[2].darkened(0.2f));
  Ui::put(ci, {card_r.x, card_r.bottom() - 48, card_r.w, 36}, ar ? "حدّاد" : "Haddad", 22, Color::white(), 4);
  Ui::button(ci, 99, R(1080, 240, 160, 70), Ui::GREEN, w.play, 30);
  // The clip lies 4 px inside the screen, matching its border width, so the dimming neither covers
  // the frame nor spills onto the sheet. The card and button come before the spotlight, the hand
  // and bubble after it, so those two are neither dimmed nor clipped.
  ci.push_clip(scr.grown(-4));
  Ui::spot(ci, card_r.center(), 90, 1.0f, clock);
  ci.pop_clip();
  Ui::hand(ci, P(1170, 290), 0.2f, 0.75f, false);
  Ui::coach(ci, P(790, 150), w.coach, 26, 0.0f, card_r.center());
  // Every pictogram on indigo tiles, drawn as shapes (the painted pictures
  // of them are in the close-up).
  Ui::nine(ci, "tile_indigo", R(16, 426, 760, 122));
  Ui::nine(ci, "tile_wood", R(792, 426, 472, 122));
  // Kept so the real folder can be put back after the pictograms. The counters and glow further
  // down would otherwise be drawn without their pictures.
  const auto art_dir = Ui::asset_dir();
  Ui::set_asset_dir(std::filesystem::path(QV_BINARY_DIR) / "ui_kit_test_no_assets");
  Ui::label(ci, P(30, 452), w.powers, 20, Ui::CREAM, 400, ar ? Align::Right : Align::Left, false);
  const char* keys[] = {"dash",  "slam",  "volley", "dive",  "net",    "discount", "mend",  "sprint", "guard",
                        "rally", "quake", "firepot", "fire", "heal", "freeze",   "rage", "other"};
  for (size_t i = 0; i < std::size(keys); ++i) {
    // Seventeen keys at a step of 43.5 put the last centre at 48 + 16 * 43.5 = 744, and its circle
    // ends at 764, inside the tile's edge at 776. One more key would not fit.
    Vec2 c = P(48 + float(i) * 43.5f, 504);
    ci.circle(c, 20, Ui::INK.with_alpha(0.55f));
    Ui::power_icon(ci, keys[i], c, 13, i % 3 == 2 ? Ui::GOLD : Color::white(), Color::rgb(0x1E2456));
  }
  Ui::label(ci, P(806, 452), w.traits, 20, Ui::CREAM, 400, ar ? Align::Right : Align::Left, false);
  int i = 0;
  for (const char* id : {"faris", "sayyaf", "rami", "saqqar", "bahhar", "tajir", "kashshaf", "hakeem", "rammah",
                         "tabbal", "haddad", "naffat"}) {
    // Three traits are shown by a resource icon: those need the pictures.
    std::string_view sid = id;
    bool by_icon = sid == "bahhar" || sid == "tajir" || sid == "kashshaf";
    // The real folder is switched in for this one icon and out again straight after, so the next
    // traits are still drawn as shapes.
    if (by_icon) Ui::set_asset_dir(art_dir);
    Ui::trait_icon(ci, id, P(822 + float(i) * 37.5f, 504), 11, Ui::CREAM);
    if (by_icon) Ui::set_asset_dir(std::filesystem::path(QV_BINARY_DIR) / "ui_kit_test_no_assets");
    ++i;
  }
  Ui::set_asset_dir(art_dir);

  // Rewards row: resource counters, medals, campfires, stars, swords, glow.
  float y = 590;
  struct Res {
    const char* what;
    const char* n;
  };
  const Res res[] = {{"coin", "1250"}, {"gem", "86"}, {"trophy", "2140"}, {"cards", "12/20"}};
  for (int k = 0; k < 4; ++k) {
    Rect pr = R(24 + float(k) * 150, y - 22, 136, 44);
    Ui::plate(ci, pr);
    // The icon sits 8 px inside the leading edge of the plate, which is the right edge in Arabic.
    // `pr` is already mirrored, so the side is chosen by hand.
    Vec2 ic(ar ? pr.right() - 8 : pr.x + 8, pr.center().y);
    std::string_view what = res[k].what;
    if (what == "coin") Ui::coin(ci, ic, 18);
    else if (what == "gem") Ui::gem(ci, ic, 16);
    else if (what == "trophy") Ui::trophy(ci, ic, 17);
    else Ui::card_icon(ci, ic, 40);
    // The number's box is 92 px wide and leaves 36 px on the icon's side and 8 px on the other, in
    // either direction.
    Ui::put(ci, {ar ? pr.x + 8 : pr.x + 36, pr.y, pr.w - 44, pr.h}, res[k].n, 24, Color::white(), 4, true);
  }
  // Four medals, because the fourth shows the plain look shared by the places after the third.
  for (int k = 1; k <= 4; ++k) Ui::medal(ci, P(650 + float(k - 1) * 52, y), k, 20);
  Ui::campfire(ci, P(900, y + 20), 34, true, clock);
  Ui::campfire(ci, P(990, y + 20), 34, false, clock);
  // Halo, star and sparkles share one centre, so their order matters: the glow lies behind the
  // star and the sparkles in front.
  Ui::halo(ci, P(1090, y), 40, Ui::GOLD.with_alpha(0.4f), clock, 12);
  Ui::star5(ci, P(1090, y), 22, Ui::GOLD);
  Ui::sparkles(ci, P(1090, y), Vec2(50.0f, 40.0f), clock, 10, Color(1, 1, 0.85f, 1));
  Ui::swords(ci, P(1190, y), 30);
  Ui::star(ci, P(1240, y - 30), 12, Color::white(), clock);

  // Labels and marks: alignment and the tick/cross/plus strokes.
  y = 668;
  Ui::label(ci, P(30, y), w.left, 26, Ui::GOLD, 300, ar ? Align::Right : Align::Left);
  Ui::coach(ci, Vec2(640.0f, y - 10), w.coach2, 22, 0.5f);
  Ui::label(ci, P(1250, y), w.right, 26, Ui::GEM, 300, ar ? Align::Left : Align::Right);
  Ui::mark(ci, P(380, y - 10), 14, "✓", Ui::GREEN);
  Ui::mark(ci, P(420, y - 10), 14, "✕", Color::rgb(0xE0483A));
  Ui::mark(ci, P(460, y - 10), 14, "+", Ui::GOLD);
  Ui::put(ci, R(820, y - 30, 60, 40), "✓", 30, Ui::GREEN);
  Ui::box(ci, R(880, y - 32, 90, 40), Ui::BLUE, 17.9f, Ui::INK, 3.7f);
  Ui::put(ci, R(880, y - 32, 90, 40), "VS", 24, Color::white(), 3, true);
}

// Close-up: every pictogram large, and the generated art at its own sizes.
void draw_closeup(Canvas& ci) {
  // The close-up has no mirrored layout, so its coordinates are used as they stand, on a 1280 by
  // 720 canvas.
  ci.fill_rect_vertical({0, 0, 1280, 720}, Color::rgb(0x2B3680), Color::rgb(0x1B2150));
  const char* keys[] = {"dash",  "slam",  "volley", "dive",  "net",    "discount", "mend",  "sprint", "guard",
                        "rally", "quake", "firepot", "fire", "heal", "freeze",   "rage", "other"};
  const char* ids[] = {"faris",  "sayyaf", "rami",   "saqqar", "bahhar", "tajir", "kashshaf",
                       "hakeem", "rammah", "tabbal", "haddad", "naffat", "other"};
  const auto art_dir = Ui::asset_dir();
  // Left: the painted pictures; right of each, the pictogram drawn as shapes.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) Ui::set_asset_dir(std::filesystem::path(QV_BINARY_DIR) / "ui_kit_test_no_assets");
    for (size_t i = 0; i < std::size(keys); ++i) {
      // Nine to a row: index 10 is column 1 of row 1, at (116, 122). The second pass repeats the
      // block 170 px lower, so the shape for that key is at (116, 292).
      Vec2 c(40.0f + float(i % 9) * 76.0f, 40.0f + float(i / 9) * 82.0f + float(pass) * 170.0f);
      ci.circle(c, 32, Ui::INK.with_alpha(0.6f));
      Ui::power_icon(ci, keys[i], c, 22, i % 4 == 3 ? Ui::GOLD : Color::white(), Color::rgb(0x201610));
      Ui::put(ci, {c.x - 38, c.y + 29, 76, 14}, keys[i], 12, Ui::CREAM);
    }
  }
  // The folder must go back before the next loop, whose first pass shows the trait pictures again.
  Ui::set_asset_dir(art_dir);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) Ui::set_asset_dir(std::filesystem::path(QV_BINARY_DIR) / "ui_kit_test_no_assets");
    for (size_t i = 0; i < std::size(ids); ++i) {
      // Thirteen ids in one row, from x = 40 to 664, with the shapes 64 px under the pictures.
      Vec2 c(40.0f + float(i) * 52.0f, 372.0f + float(pass) * 64.0f);
      ci.circle(c, 24, Ui::INK.with_alpha(0.6f));
      Ui::trait_icon(ci, ids[i], c, 12, Ui::CREAM);
    }
  }
  Ui::set_asset_dir(art_dir);
  Ui::coin(ci, {50, 530}, 30);
  Ui::gem(ci, {140, 530}, 26);
  Ui::trophy(ci, {230, 530}, 28);
  Ui::card_icon(ci, {320, 530}, 74);
  Ui::icon(ci, "boot", {410, 530}, 74);
  Ui::halo(ci, {510, 530}, 44, Ui::GOLD.with_alpha(0.5f), 0);
  Ui::swords(ci, {510, 530}, 30);
  Ui::orb(ci, {610, 530}, 34, Ui::GOLD);
  Ui::power_icon(ci, "rally", {610, 530}, 15, Color::white(), Ui::GOLD);
  Ui::sadu(ci, {690, 560, 330, 28});
  // The float factor comes first, so the whole expression is computed in float and the proportions
  // are not lost to integer division.
  if (TexturePtr logo = Ui::tex("logo")) ci.image(logo, {20, 600, 100.0f * logo->width() / logo->height(), 100});
  if (TexturePtr logo = Ui::tex("logo_en")) ci.image(logo, {320, 605, 90.0f * logo->width() / logo->height(), 90});
  float x = 720, y = 20;
  // Each button picture is stretched to three sizes. The offsets of 16 and 32 centre the smaller
  // ones on the 96 px one, and the step of 108 leaves a 12 px gap.
  for (const char* n : {"btn_gold", "btn_green", "btn_blue", "btn_red", "btn_grey"}) {
    Ui::nine(ci, n, {x, y, 160, 96});
    Ui::nine(ci, n, {x + 170, y + 16, 80, 64});
    Ui::nine(ci, n, {x + 260, y + 32, 40, 32});
    y += 108;
  }
  float cx = 1040;
  Ui::nine(ci, "panel_wood", {cx, 20, 220, 200});
  Ui::nine(ci, "tile_wood", {cx, 240, 104, 104});
  Ui::nine(ci, "tile_indigo", {cx + 116, 240, 104, 104});
  Ui::card(ci, {cx, 360, 100, 140}, Ui::RARITY[0]);
  Ui::card(ci, {cx + 116, 360, 100, 140}, Ui::RARITY[1]);
  Ui::plate(ci, {cx, 520, 220, 52});
  Ui::put(ci, {cx + 40, 520, 170, 52}, "9,999", 28, Color::white(), 4, true);
  // The y of 546 is the middle of the plate above, 520 + 52 / 2.
  Ui::coin(ci, Vec2(cx + 22, 546.0f), 20);
}

// Reads one pixel as red, green, blue and alpha. A picture without an alpha channel reports 255,
// so callers needn't look at the channel count; at least three channels are assumed.
std::array<int, 4> px(const Image& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  return {p[0], p[1], p[2], img.channels == 4 ? p[3] : 255};
}

TEST_F(UiKitRender, CloseUpOfPictogramsAndArt) {
  OffscreenOptions opt;
  opt.alpha = false;
  Image img = render_canvas(1280, 720, draw_closeup, opt);
  ASSERT_FALSE(img.empty());
  // Only drawing and writing are checked here; the look of the sheet is judged by eye from the
  // PNG.
  ASSERT_TRUE(write_png(std::filesystem::path(QV_BINARY_DIR) / "ui_kit_closeup.png", img));
}

TEST_F(UiKitRender, SheetInBothLanguages) {
  for (const char* lang : {"ar", "en"}) {
    // The language is set before drawing, and the layout flag is read back from it, so words,
    // shaping and mirroring agree.
    T::set_lang(lang);
    bool ar = T::arabic();
    OffscreenOptions opt;
    opt.clear = Color(0, 0, 0, 1);
    opt.alpha = false;
    Image img = render_canvas(1280, 720, [&](Canvas& c) { draw_sheet(c, ar, 1.3f); }, opt);
    ASSERT_FALSE(img.empty());
    std::filesystem::path out = std::filesystem::path(QV_BINARY_DIR) / (std::string("ui_kit_sheet_") + lang + ".png");
    ASSERT_TRUE(write_png(out, img)) << out;
    // The raised gold button's face is gold, mirrored in Arabic.
    int x = ar ? 1280 - 70 : 70;
    // The first button covers x 40 to 240 and y 134 to 226, so (70, 200) is on its lower left.
    // Mirrored, it covers 1040 to 1240 and the point moves to 1210. The limits are loose, to allow
    // for shading.
    auto p = px(img, x, 200);
    EXPECT_GT(p[0], 200) << lang;
    EXPECT_GT(p[1], 150) << lang;
    EXPECT_LT(p[2], 140) << lang;
  }
}

// A lone zero in Arabic text must not read as the Eastern five «٥»: at 20 px
// the fonts' zero is near round beside it, so in Arabic the zero is drawn as
// a narrow oval (in a sentence too) without a gap beside it; in English it
// keeps the font's shape.
TEST_F(UiKitRender, TheArabicZeroIsANarrowOvalBesideTheEasternFive) {
  // The line holds Arabic words and a single zero, which the glyph count further down relies on.
  const std::string_view zero = "0", five = "\u0665", line = "كؤوسك 0";
  for (const bool display : {false, true}) {
    SCOPED_TRACE(display ? "display face" : "body face");
    // This local hides the pixel reader of the same name inside the loop.
    const int px = display ? 24 : 20;
    T::set_lang("en");
    // The zero's shape depends on the current language, so each measurement must follow its own
    // set_lang; the font is fetched again after the switch too.
    const Rect en = Ui::ink(display ? Ui::display() : Ui::font(), zero, px);
    T::set_lang("ar");
    const FontPtr f = display ? Ui::display() : Ui::font();
    const Rect ar = Ui::ink(f, zero, px), e5 = Ui::ink(f, five, px);
    // If the five were 12 px wide, the zero could be at most 9. The next check compares it with
    // its own height, so shrinking the whole digit would not pass.
    EXPECT_LE(ar.w, 0.75f * e5.w) << "zero " << ar.w << " x " << ar.h << ", five " << e5.w << " x " << e5.h;
    EXPECT_LE(ar.w, 0.65f * ar.h) << "an oval, taller than wide";
    EXPECT_NEAR(ar.h, en.h, 0.5f) << "as tall as the font's own";
    EXPECT_NEAR(ar.x, en.x, 1.0f) << "its left side bearing kept";
    // Its advance loses what its ink lost, so no gap opens beside it.
    const float en_w = [&] {
      // English is set only for this measurement, then Arabic again, because the shaping calls
      // below expect it.
      T::set_lang("en");
      const float w = TextShaper::shape(*f, "10", px).width;
      T::set_lang("ar");
      return w;
    }();
    // If the ink narrows from 11 px to 8, "10" must get about 3 px shorter as well. An unchanged
    // advance would leave a gap after the zero.
    EXPECT_NEAR(TextShaper::shape(*f, "10", px).width, en_w - (en.w - ar.w), 1.0f) << "\"10\" drawn in";
    EXPECT_GT(en.w, 0.75f * e5.w) << "English keeps the font's zero";
    int narrowed = 0;
    // The narrowing is a flag bit carried in the glyph index, so it is tested with a mask. Exactly
    // one hit means the zero was found and no other glyph was narrowed.
    for (const ShapedGlyph& g : TextShaper::shape(*f, line, px).glyphs)
      narrowed += (g.index & ShapedGlyph::NARROW) != 0;
    EXPECT_EQ(narrowed, 1) << "the zero of a sentence";
  }
  // For eyes: the ranked pick's line, the home's streak chip and the five.
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    OffscreenOptions opt;
    opt.clear = Color::rgb(0x3B2A22);
    opt.alpha = false;
    const Image img = render_canvas(
        480, 160,
        [&](Canvas& c) {
          Ui::put(c, {10, 10, 220, 40}, line, 20, Ui::CREAM, 4);
          Ui::put(c, {240, 10, 60, 40}, zero, 20, Ui::CREAM, 4);
          Ui::put(c, {300, 10, 60, 40}, five, 20, Ui::CREAM, 4);
          // Both kinds of digit stand side by side, with the zero alone, at the end of a number
          // and in the middle of one.
          Ui::put(c, {10, 70, 300, 70}, "0 \u0665 10 \u0661\u0660 305", 40, Ui::GOLD, 6, true);
        },
        opt);
    ASSERT_FALSE(img.empty());
    ASSERT_TRUE(write_png(std::filesystem::path(QV_BINARY_DIR) / (std::string("ui_digits_") + lang + ".png"), img));
  }
  // The loop ends in English, so the fixture's starting language is set again.
  T::set_lang("ar");
}

// Recording while GL is current: the generated pictures load.
class UiKitArt : public UiKitRender {
 protected:
  // The base SetUp has made a GL context current, so textures really load while the draw calls are
  // only recorded. Tests can then compare texture pointers and bounds instead of pixels.
  RecordingCanvas ci;
};

TEST_F(UiKitArt, GeneratedPicturesLoadWithTheirMargins) {
  // Every picture with stretch margins must exist in all three sizes: the plain name, "_s" and
  // "_xs".
  for (const auto& [name, m] : Ui::MARGINS)
    for (const char* suffix : {"", "_s", "_xs"}) EXPECT_TRUE(Ui::tex(name + suffix)) << name << suffix;
  for (const char* n : {"icons/coin", "icons/gem", "icons/trophy", "icons/cards", "icons/boot", "sadu", "glow", "logo",
                        "logo_en", "icons/power_quake", "icons/power_firepot", "icons/spell_rage",
                        "icons/trait_haddad"})
    EXPECT_TRUE(Ui::tex(n)) << n;
  // A 100 by 50 target picks the "_s" art, and the margins must be the ones for that size. They
  // differ between top and bottom, so swapped sides would show.
  Ui::nine(ci, "btn_gold", {0, 0, 100, 50});
  auto n = ci.of(Kind::NinePatch);
  ASSERT_EQ(n.size(), 1u);
  // Comparing raw pointers works because a repeated lookup returns the same cached texture.
  EXPECT_EQ(n[0]->texture, Ui::tex("btn_gold_s").get());
  EXPECT_EQ(n[0]->margins.left, 26);
  EXPECT_EQ(n[0]->margins.top, 20);
  EXPECT_EQ(n[0]->margins.right, 26);
  EXPECT_EQ(n[0]->margins.bottom, 24);
}

// The glow is drawn stronger than the colour's alpha: 0.1 becomes 0.28, a factor of 2.8. An alpha
// of 0.5 would give 1.4 and is held at 0.9. The other channels pass through, as the green shows.
TEST_F(UiKitArt, HaloAlphaIsCapped) {
  Ui::halo(ci, {100, 100}, 40, Color(1, 0.5f, 0, 0.5f), 0);
  auto im = ci.of(Kind::Image);
  ASSERT_EQ(im.size(), 1u);
  EXPECT_FLOAT_EQ(im[0]->color.a, 0.9f);
  EXPECT_EQ(im[0]->color.g, 0.5f);
  EXPECT_NEAR(im[0]->bounds.w, 100, 1e-3);  // half side 1.25·r at phase 0
  ci.clear();
  Ui::halo(ci, {100, 100}, 40, Color(1, 1, 1, 0.1f), 0);
  EXPECT_NEAR(ci.of(Kind::Image)[0]->color.a, 0.28f, 1e-5);
}

TEST_F(UiKitArt, TraitPicturesAndResourceIcons) {
  // The grey passed here must not reach the picture, which is drawn in white and so keeps its own
  // colours. Radius 10 gives a 24 px picture.
  Ui::trait_icon(ci, "tajir", {50, 50}, 10, Color(0.5f, 0.5f, 0.5f, 1));
  auto im = ci.of(Kind::Image);
  ASSERT_EQ(im.size(), 1u);
  EXPECT_EQ(im[0]->texture, Ui::tex("icons/coin").get());
  EXPECT_EQ(im[0]->color, Color::white());
  EXPECT_NEAR(im[0]->bounds.w, 24, 1e-4);
  ci.clear();
  Ui::gem(ci, {0, 0}, 10);
  Ui::trophy(ci, {0, 0}, 10);
  Ui::card_icon(ci, {0, 0}, 40);
  Ui::coin(ci, {0, 0}, 10);
  // Fetched again, since the earlier pointers belong to items that were cleared. The results
  // follow the drawing order: gem, trophy, card, coin.
  im = ci.of(Kind::Image);
  ASSERT_EQ(im.size(), 4u);
  // Each drawer has its own scale: radius 10 gives 29 px for the gem, 27 for the trophy and 25 for
  // the coin, while a card of size 40 gives 46.
  EXPECT_NEAR(im[0]->bounds.w, 29, 1e-4);
  EXPECT_NEAR(im[1]->bounds.w, 27, 1e-4);
  EXPECT_NEAR(im[2]->bounds.w, 46, 1e-4);
  EXPECT_NEAR(im[3]->bounds.w, 25, 1e-4);
}

TEST_F(UiKitArt, PowerArtPrefersPowerThenSpellPictures) {
  // The test builds its own asset folder in the build directory, so which pictures exist is fully
  // known: "only" has just a spell picture, "zap" has both kinds and "none" has neither.
  auto dir = std::filesystem::path(QV_BINARY_DIR) / "ui_kit_render_assets";
  std::filesystem::create_directories(dir / "ui" / "icons");
  Image dot(8, 8, 4);
  for (auto& b : dot.pixels) b = 255;
  ASSERT_TRUE(write_png(dir / "ui" / "icons" / "spell_zap.png", dot));
  ASSERT_TRUE(write_png(dir / "ui" / "icons" / "power_zap.png", dot));
  ASSERT_TRUE(write_png(dir / "ui" / "icons" / "spell_only.png", dot));
  Ui::set_asset_dir(dir);
  std::vector<std::string> lines;
  // The sink refers to the local `lines`, so it must be removed before that vector goes out of
  // scope.
  log::set_sink([&](std::string_view l) { lines.emplace_back(l); });
  // "only" is found under its spell name, so its absent power picture must not be logged. "none"
  // finds neither and is logged once, under the power name.
  Ui::power_icon(ci, "only", {100, 100}, 10, Ui::GOLD);
  Ui::power_icon(ci, "none", {100, 100}, 10, Ui::GOLD);
  log::set_sink(nullptr);
  // Only what is really missing is logged: the key with neither picture.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("icons/power_none.png"), std::string::npos) << lines[0];
  ci.clear();
  Ui::power_icon(ci, "only", {100, 100}, 10, Ui::GOLD);
  auto im = ci.of(Kind::Image);
  ASSERT_EQ(im.size(), 1u);
  EXPECT_EQ(im[0]->texture, Ui::tex("icons/spell_only").get());
  EXPECT_EQ(im[0]->color, Ui::GOLD);
  // Radius 10 gives a 25 px square, so its corner is at 100 - 12.5 = 87.5.
  EXPECT_EQ(im[0]->bounds, Rect(87.5f, 87.5f, 25, 25));
  ci.clear();
  // With both pictures present, the power one must win.
  Ui::power_icon(ci, "zap", {100, 100}, 10);
  ASSERT_EQ(ci.of(Kind::Image).size(), 1u);
  EXPECT_EQ(ci.of(Kind::Image)[0]->texture, Ui::tex("icons/power_zap").get());
}

TEST_F(UiKitArt, SaduTilesAndCutsTheLastOne) {
  TexturePtr t = Ui::tex("sadu");
  ASSERT_TRUE(t);
  float tile = float(t->width()) * 20 / float(t->height());  // 80 px at 20 high
  // The strip is two and a half tiles long: at 80 px a tile it spans 200 px, with tiles at 10, 90
  // and 170 and the last one 40 px wide.
  Ui::sadu(ci, {10, 0, 2.5f * tile, 20});
  auto im = ci.of(Kind::Image);
  ASSERT_EQ(im.size(), 3u);
  EXPECT_NEAR(im[0]->bounds.w, tile, 1e-3);
  EXPECT_NEAR(im[2]->bounds.x, 10 + 2 * tile, 1e-3);
  EXPECT_NEAR(im[2]->bounds.w, 0.5f * tile, 1e-3);
  // The region is in texture pixels and the bounds in canvas units, so both must be halved
  // together.
  EXPECT_NEAR(im[2]->region.w, 0.5f * float(t->width()), 1e-3);  // the left share, not squeezed
}

TEST_F(UiKitArt, CampfireGlowsOnlyWhenLit) {
  // The glow is the fire's only picture, so counting images is enough to tell lit from unlit.
  Ui::campfire(ci, {100, 100}, 30, true, 0.0f);
  auto im = ci.of(Kind::Image);
  ASSERT_EQ(im.size(), 1u);
  EXPECT_EQ(im[0]->texture, Ui::tex("glow").get());
  ci.clear();
  Ui::campfire(ci, {100, 100}, 30, false, 0.0f);
  EXPECT_TRUE(ci.of(Kind::Image).empty());
}

TEST_F(UiKitArt, MissingPictureIsOneLogLine) {
  std::vector<std::string> lines;
  log::set_sink([&](std::string_view l) { lines.emplace_back(l); });
  // The first lookup logs the miss and the second finds it remembered. Ui::icon looks for the same
  // file under "icons/", so it adds no line and draws nothing.
  EXPECT_FALSE(Ui::tex("icons/not_made_yet"));
  EXPECT_FALSE(Ui::tex("icons/not_made_yet"));
  Ui::icon(ci, "not_made_yet", {10, 10}, 20);
  // An empty sink, so nothing logged later can reach the local vector.
  log::set_sink({});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("UI missing picture"), std::string::npos);
  EXPECT_TRUE(ci.items().empty());
}

// Packaged pictures are decoded once per GL context and shared, so a screen
// built again (the lobby after every battle) doesn't decode them again.
TEST_F(UiKitArt, PicturesAreSharedUntilTheCachesGo) {
  const auto path = std::filesystem::path(QV_ASSET_DIR) / "ui" / "glow.png";
  // picture() takes a full path with its extension, while tex() takes a name relative to the asset
  // folder's pictures.
  TexturePtr a = Ui::picture(path);
  ASSERT_TRUE(a && a->on_gpu());
  EXPECT_EQ(Ui::picture(path).get(), a.get());
  // The options are part of what identifies a cached texture, so the same file with different ones
  // must not share it.
  EXPECT_NE(Ui::picture(path, {true, true, false}).get(), a.get());  // other options, another texture
  EXPECT_FALSE(Ui::picture(std::filesystem::path(QV_ASSET_DIR) / "ui" / "never_made.png"));
  Ui::clear_caches();
  TexturePtr b = Ui::picture(path);
  ASSERT_TRUE(b);
  // `a` still holds the old texture here, so the new one can't reuse its address and different
  // pointers really mean a second load.
  EXPECT_NE(b.get(), a.get());
}

}  // namespace
}  // namespace qv
