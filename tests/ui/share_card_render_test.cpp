// Share cards rendered off screen for several modes, places and both
// languages, written as PNG into the build folder (share_cards/) for a look;
// and the title card's key art and logo placement with real pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/qmath.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/loop/loop.hpp"
#include "platform/scene/node.hpp"
#include "platform/text/font.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "text/text.hpp"
#include "ui/fighter_face.hpp"
#include "ui/share_card.hpp"
#include "ui/title.hpp"
#include "ui/ui.hpp"
#include "ui_kit_fixture.hpp"

namespace qv {
namespace fs = std::filesystem;
namespace {


// Stand-in pictures for the ones the asset generators will make: a soft
// glow, the two logos and a few fighter splashes.
class ShareCardRender : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so it can touch only the static paths. Creating
  // folders that already exist is no error, and a later run reuses them.
  static void SetUpTestSuite() {
    Fonts::set_dir(std::string(QV_ASSET_DIR) + "/fonts");  // the stand-in logos are drawn in it
    assets = fs::path(QV_BINARY_DIR) / "share_card_render_assets";
    out = fs::path(QV_BINARY_DIR) / "share_cards";
    fs::create_directories(assets / "ui");
    fs::create_directories(assets / "splash");
    fs::create_directories(out);
  }
  void SetUp() override {
    ASSERT_TRUE(ensure_gl_context()) << "render tests need a GL context (Mesa, SDL offscreen driver)";
    // The rami splash marks the whole set as made, so later tests and runs skip the drawing. After
    // a change to the helpers below, the old pictures stay until that file is deleted. The GL
    // context has to come first because the helpers render through it.
    if (!fs::exists(assets / "splash" / "rami.png")) make_assets();
    test::kit_setup(assets, "ar");
  }
  void TearDown() override { test::kit_teardown(); }

  static void make_assets() {
    // the kit's generated pictures (glow, logos, sadu), or stand-ins where the
    // generator has not run
    std::error_code ec;
    // With `ec` passed in, a missing source folder does not throw; the checks below then fill the
    // holes. Files already in the target are kept.
    fs::copy(fs::path(QV_ASSET_DIR) / "ui", assets / "ui", fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
    if (!fs::exists(assets / "ui" / "glow.png")) {
      Image glow(256, 256, 4);
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
          // Distance from the centre, which lies between pixels 127 and 128, in units of 128
          // pixels. The corners come out near 1.41, and the clamp below turns them fully
          // transparent.
          float d = std::hypot(float(x) - 127.5f, float(y) - 127.5f) / 128.0f;
          float a = std::clamp(1 - d, 0.0f, 1.0f);
          uint8_t* p = glow.at(x, y);
          p[0] = p[1] = p[2] = 255;
          // The colour stays white and only alpha falls off, as a square: halfway out a is 0.5, so
          // alpha is 255 * 0.25 = 63.75, rounded to 64.
          p[3] = uint8_t(std::lround(255 * a * a));
        }
      ASSERT_TRUE(write_png(assets / "ui" / "glow.png", glow));
    }
    if (!fs::exists(assets / "ui" / "logo.png")) logo("logo", "قورفان");
    if (!fs::exists(assets / "ui" / "logo_en.png")) logo("logo_en", "QORVANE");
    splash("sayyaf", Color::rgb(0x7A2E2A), Color::rgb(0xE8E0D0), true);
    splash("rami", Color::rgb(0x2E5A3A), Color::rgb(0xD8C8A0), false);
    splash("faris", Color::rgb(0x2E3E6A), Color::rgb(0xF0F0F0), true);
  }
  static void logo(const std::string& name, std::string_view text) {
    Image img = render_canvas(700, 240, [&](Canvas& ci) {
      Rect r(0, 0, 700, 240);
      TextStyle st;
      // The translucent dark copy, 8 pixels lower and with the wider outline, goes down first so
      // that the gold text lands on top of it as on a shadow.
      ci.text_centered(*Ui::display(), 150, text, r.moved({0.0f, 8.0f}), [] {
        TextStyle s;
        s.color = Color(0.16f, 0.08f, 0.05f, 0.6f);
        s.outline = 14;
        s.outline_color = Color(0.16f, 0.08f, 0.05f, 0.6f);
        return s;
      }());
      st.color = Ui::GOLD;
      st.outline = 10;
      st.outline_color = Ui::INK;
      ci.text_centered(*Ui::display(), 150, text, r, st);
    });
    ASSERT_FALSE(img.empty());
    ASSERT_TRUE(write_png(assets / "ui" / (name + ".png"), img));
  }
  // A robed fighter whose face sits where the face table says.
  static void splash(const std::string& id, Color robe, Color cloth, bool sword) {
    const int w = 640, h = 880;
    // The face is given as fractions of the picture, and the card places its hero by the same
    // table, so the drawing has to start from that point. Everything else is measured in head
    // radii: u = 0.11 * 640 = 70.4 pixels, which puts the neck about 84 pixels below the face.
    FighterFaces::Face f = FighterFaces::face_of(id);
    Image img = render_canvas(w, h, [&](Canvas& ci) {
      Vec2 face(f.x * w, f.y * h);
      float u = 0.11f * w;  // head radius
      Vec2 neck = face + Vec2(0.0f, 1.2f * u);
      // robe
      Vec2 robe_pts[] = {neck + Vec2(-1.6f * u, 0.2f * u), neck + Vec2(1.6f * u, 0.2f * u),
                         {std::min(float(w) - 10, neck.x + 3.6f * u), float(h)},
                         {std::max(10.0f, neck.x - 3.6f * u), float(h)}};
      // Ink first, fill second: the fill hides the inner part of the stroke and leaves a rim
      // outside. The hem's corners are held 10 pixels from the picture's sides, which matters for
      // a face far off centre.
      ci.polyline(robe_pts, Ui::INK, 10, true);
      ci.polygon(robe_pts, robe);
      ci.polygon(std::span<const Vec2>(robe_pts, 4), robe);
      Vec2 sash[] = {neck + Vec2(-2.3f * u, 3.2f * u), neck + Vec2(2.3f * u, 3.2f * u),
                     neck + Vec2(2.4f * u, 3.8f * u), neck + Vec2(-2.4f * u, 3.8f * u)};
      ci.polygon(sash, Ui::GOLD);
      // the weapon arm on the side with more room
      const bool mirror = f.x > 0.5f;
      // Maps x to 2 * face.x - x, a reflection about the face: with the face at 400, a point at
      // 500 moves to 300. The arm and weapon can then be written for the right side only. The
      // matching pop must come before the head is drawn.
      if (mirror) ci.push_transform(Affine{-1, 0, 0, 1, 2 * face.x, 0});
      // The same segment is drawn twice, and the extra 8 pixels of width leave 4 pixels of ink on
      // each side of the sleeve.
      ci.line(neck + Vec2(1.4f * u, 0.6f * u), neck + Vec2(2.9f * u, 2.6f * u), Ui::INK, 0.9f * u + 8);
      ci.line(neck + Vec2(1.4f * u, 0.6f * u), neck + Vec2(2.9f * u, 2.6f * u), robe.lightened(0.15f), 0.9f * u);
      if (sword) {
        // The hilt sits just past the end of the arm, and the blade rises 5.2 radii while leaning
        // 1.6 outward. The short gold line through the hilt is nearly at right angles to it.
        Vec2 hilt = neck + Vec2(3.0f * u, 2.6f * u);
        Vec2 tip = hilt + Vec2(1.6f * u, -5.2f * u);
        ci.line(hilt, tip, Ui::INK, 0.42f * u + 6);
        ci.line(hilt, tip, Color::rgb(0xE8EEF4), 0.42f * u);
        ci.line(hilt + Vec2(-0.7f * u, -0.2f * u), hilt + Vec2(0.7f * u, 0.2f * u), Ui::GOLD, 0.3f * u);
      } else {
        Vec2 bc = neck + Vec2(0.9f * u, 1.4f * u);
        float br = 3.3f * u;
        // The ends of the string use the same centre, radius and angles as the arc, so it meets
        // the tips of the bow. Changing the 1.2 in one place means changing it in all of them.
        Vec2 top = bc + Vec2(std::cos(-1.2f), std::sin(-1.2f)) * br, bot = bc + Vec2(std::cos(1.2f), std::sin(1.2f)) * br;
        ci.arc(bc, br, -1.2f, 1.2f, Ui::INK, 0.3f * u + 6, 32);
        ci.arc(bc, br, -1.2f, 1.2f, Color::rgb(0x8A5A2E), 0.3f * u, 32);
        ci.line(top, bot, Color::rgb(0xF4E6C8), 3);
      }
      if (mirror) ci.pop_transform();
      // head cloth, face, cord
      Vec2 cloth_pts[] = {face + Vec2(-1.25f * u, -0.5f * u), face + Vec2(1.25f * u, -0.5f * u),
                          face + Vec2(1.7f * u, 2.0f * u), face + Vec2(-1.7f * u, 2.0f * u)};
      ci.polyline(cloth_pts, Ui::INK, 8, true);
      ci.polygon(cloth_pts, cloth);
      ci.circle(face, u + 4, Ui::INK);
      ci.circle(face, u, Color::rgb(0xC98A5A));
      // This circle of cloth reaches 0.5 u below the middle of the face, past the eyes at 0.1 u.
      // The eyes and mouth therefore have to be drawn after it, or it would hide them.
      ci.circle(face + Vec2(0.0f, -0.55f * u), 1.05f * u, cloth);
      ci.circle(face + Vec2(-0.35f * u, 0.1f * u), 0.1f * u, Ui::INK);
      ci.circle(face + Vec2(0.35f * u, 0.1f * u), 0.1f * u, Ui::INK);
      ci.arc(face + Vec2(0.0f, 0.15f * u), 0.45f * u, 0.5f, m::PI_F - 0.5f, Ui::INK, 3, 10);
      ci.line(face + Vec2(-1.1f * u, -0.45f * u), face + Vec2(1.1f * u, -0.45f * u), Ui::INK, 0.25f * u);
    });
    ASSERT_FALSE(img.empty());
    ASSERT_TRUE(write_png(assets / "splash" / (id + ".png"), img));
  }

  // Frames of the tree until `c` is done.
  template <class V>
  V wait(Completion<V> c) {
    // The render completes while the tree is being stepped, so waiting means running frames here.
    // The limit of 20 turns a render that never finishes into a failed test instead of a hang.
    for (int i = 0; i < 20 && !c.done(); ++i) tree.frame(1.0 / 60);
    EXPECT_TRUE(c.done());
    return c.value();
  }

  // Static because the suite's setup fills them once, while each test gets a fresh fixture object
  // with its own loop and tree.
  static inline fs::path assets, out;
  // Declared before the tree, which keeps a pointer to it: members are destroyed in reverse order,
  // so the loop outlives the tree.
  FrameLoop loop;
  SceneTree tree{&loop};
};

// Returns the first three channels as ints, so that sums and comparisons in the checks do not work
// on bytes; an alpha channel would be left out.
std::array<int, 3> px(const Image& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  return {p[0], p[1], p[2]};
}

// The rows mix modes and languages with the odd cases: a duo whose mate is an empty string, a hero
// without a splash, and a name too long for its plate.
TEST_F(ShareCardRender, CardsForModesPlacesAndLanguages) {
  struct Case {
    const char* file;
    const char* lang;
    const char* data;
  } cases[] = {
      {"squad_p1_en", "en", R"({"hero":"sayyaf","mode":"squad","place":1,"of":10,"name":"Layla","kos":3,"gems":42})"},
      {"squad_p2_ar", "ar", R"({"hero":"rami","mode":"squad","place":2,"of":10,"name":"ليلى","kos":1,"gems":17})"},
      {"last_p1_ar", "ar", R"({"hero":"faris","mode":"last","place":1,"of":16,"name":"فارس الصحراء","kos":6,"lasted":245})"},
      {"last_p5_en", "en", R"({"hero":"rami","mode":"last","place":5,"of":16,"name":"Omar","kos":2,"lasted":59})"},
      {"duo_p1_en", "en", R"({"hero":"sayyaf","mode":"duo","place":1,"of":8,"mate":"rami","name":"Noor","kos":4,"lasted":311})"},
      {"duo_p3_ar", "ar", R"({"hero":"faris","mode":"duo","place":3,"of":8,"mate":"","name":"نور","kos":0,"lasted":130})"},
      {"gems_ar", "ar", R"({"hero":"sayyaf","mode":"gems","place":1,"score":[7,3],"name":"سالم","kos":5,"gems":12})"},
      {"gems_en_no_splash", "en", R"({"hero":"naffat","mode":"gems","place":1,"score":[10,9],"name":"Salem","kos":2,"gems":9})"},
      {"long_name_en", "en", R"({"hero":"faris","mode":"squad","place":3,"of":16,"name":"An Extremely Long Display Name For The Plate","kos":8,"gems":120})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    T::set_lang(c.lang);
    Json d = json_parse(c.data);
    Image img = wait(ShareCard::render(tree.root(), d));
    ASSERT_FALSE(img.empty());
    EXPECT_EQ(img.width, ShareCard::W);
    EXPECT_EQ(img.height, ShareCard::H);
    EXPECT_EQ(img.channels, 3);
    ASSERT_TRUE(write_png(out / (std::string(c.file) + ".png"), img));
    // the ink frame at the very edge, the gold frame inside it, dusk at the foot
    auto edge = px(img, 540, 10);
    // Colour limits are loose on purpose of tolerance: a sum below 200 out of 765 means dark,
    // whatever the exact ink. The gold check asks for strong red and green with weak blue.
    EXPECT_LT(edge[0] + edge[1] + edge[2], 200);
    auto gold = px(img, 19, 675);
    EXPECT_GT(gold[0], 180);
    EXPECT_GT(gold[1], 130);
    EXPECT_LT(gold[2], 120);
    auto sky = px(img, 100, 120);
    EXPECT_LT(sky[1], 80);  // deep violet at the top
  }
}

// Centred by its ink box, a tall Arabic headline (dots and tails below the
// line) once spilled onto the subline. Every mode and place, and a long name,
// keep the headline's inked box (with outline and shadow) inside its band,
// clear of the subline, the name tag and the frames.
TEST_F(ShareCardRender, ArabicHeadlinesStayInTheirBandForEveryModeAndPlace) {
  struct Mode {
    const char* mode;
    int of;
  } modes[] = {{"squad", 10}, {"gems", 3}, {"last", 16}, {"duo", 8}};
  struct Look {
    std::string file;
    Json data;
  };
  std::vector<Look> looks;
  for (const Mode& m : modes) {
    for (int place : {1, 2, 3, 5}) {
      // One record carries the fields of all four modes, so the loop sets just mode, place and
      // group size. Four modes by four places give 16 cards, and the long name below makes 17.
      Json d = json_parse(R"({"hero":"rami","name":"ليلى","kos":4,"gems":23,"lasted":131,"score":[9,4],"mate":"faris"})");
      d["mode"] = m.mode;
      d["place"] = place;
      d["of"] = m.of;
      looks.push_back({std::string("ar_") + m.mode + "_p" + std::to_string(place), d});
    }
  }
  looks.push_back({"ar_squad_p2_long_name",
                   json_parse(R"({"hero":"faris","mode":"squad","place":2,"of":10,"kos":7,"gems":88,)"
                              R"("name":"عبد الرحمن بن سليمان الجزيري الكبير"})")});

  // The language is set before any headline, layout or render is asked for, as the measured boxes
  // depend on the text.
  T::set_lang("ar");
  const float tag_bottom = 952 + 74 - 10 + 34;  // the name tag under the plate
  for (const Look& l : looks) {
    SCOPED_TRACE(l.file + "  " + ShareCard::headline(l.data) + "  /  " + ShareCard::subline(l.data));
    // The boxes come from the layout call, not from pixels, so the limits can be checked exactly.
    // The picture rendered afterwards is for looking at.
    ShareCard::ResultLayout r = ShareCard::result_layout(l.data);
    const Rect head = r.head_box, sub = r.sub_box;
    EXPECT_GE(head.y, ShareCard::HEAD_BAND.y);
    EXPECT_LE(head.bottom(), ShareCard::HEAD_BAND.bottom());
    EXPECT_GT(head.y, tag_bottom);
    EXPECT_TRUE(head.intersect(sub).empty()) << "headline bottom " << head.bottom() << ", subline top " << sub.y;
    EXPECT_GE(head.x, 22.0f);  // inside the inner edge of the gold frame
    EXPECT_LE(head.right(), float(ShareCard::W) - 22);
    // A floor on the type size, so a headline cannot meet the box limits above merely by shrinking
    // until it is too small to read.
    EXPECT_GE(r.head_px, 48);
    Image img = wait(ShareCard::render(tree.root(), l.data));
    ASSERT_FALSE(img.empty());
    ASSERT_TRUE(write_png(out / (l.file + ".png"), img));
  }
}

TEST_F(ShareCardRender, PrepareCachesAPngThatDecodesBackAndShareDeliversIt) {
  T::set_lang("en");
  // The cache is shared by the whole process. Clearing it here makes the first prepare start from
  // nothing, and clearing it at the end leaves no card for later tests.
  ShareCard::clear_cache();
  Json d = json_parse(R"({"hero":"rami","mode":"last","place":2,"name":"Test"})");
  ASSERT_TRUE(wait(ShareCard::prepare(tree.root(), d)));
  EXPECT_EQ(ShareCard::cached_key(), ShareCard::cache_key(d));
  Image back = decode_image(ShareCard::cached_png());
  EXPECT_EQ(back.width, 1080);
  EXPECT_EQ(back.height, 1350);
  // A copy of the first card's bytes, held for comparison with the cache after each of the next
  // two calls.
  std::string png = ShareCard::cached_png();
  ASSERT_TRUE(wait(ShareCard::prepare(tree.root(), d)));  // cached: no second render
  EXPECT_EQ(ShareCard::cached_png(), png);
  T::set_lang("ar");
  ASSERT_TRUE(wait(ShareCard::prepare(tree.root(), d)));  // a change of language renders again
  EXPECT_NE(ShareCard::cached_png(), png);
  ShareCard::clear_cache();
}

TEST_F(ShareCardRender, HeroStandsOnTheDunesWithItsFaceUnderTheSun) {
  ShareCard card(json_parse(R"({"hero":"sayyaf"})"));
  // The recording canvas keeps draw calls instead of pixels. The hero's area and face point are
  // read after this draw.
  RecordingCanvas ci({1080.0f, 1350.0f});
  card.draw(ci);
  ASSERT_TRUE(card.has_hero());
  Rect a = card.hero_area();
  EXPECT_NEAR(a.bottom(), 1000, 0.01f);
  EXPECT_NEAR(a.h, 760, 0.01f);  // 640×880 scaled by min(760/880, 960/640)
  // Placed by the face table's numbers for the hero.
  const FighterFaces::Face f = FighterFaces::face_of("sayyaf");
  // The picture moves by half of the face's offset from its middle. With f.x = 0.4 and a width of
  // 552.7 that is 27.6 pixels to the right, so the left edge goes from 263.6 to 291.3. The clamp
  // then keeps 40 pixels free on both sides of the card.
  float expect_left = 540 - a.w / 2 + (0.5f - f.x) * a.w * 0.5f;
  EXPECT_NEAR(a.x, std::clamp(expect_left, 40.0f, 1040 - a.w), 0.01f);
  EXPECT_NEAR(card.face_point().x, a.x + f.x * a.w, 0.01f);
  EXPECT_NEAR(card.face_point().y, a.y + f.y * a.h, 0.01f);
}

TEST_F(ShareCardRender, TitleCardKeyArtCoversAndTheLogoStandsLowerRight) {
  Image art(1000, 1000, 4);
  ASSERT_TRUE(write_png(assets / "ui" / "keyart.png", art));
  // Drops pictures already looked up, so that the key art just written is found. The same is
  // needed after the file is removed.
  Ui::clear_caches();
  T::set_lang("en");
  auto card = std::make_shared<TitleCard>();
  tree.root().add_child(card);
  tree.frame(1.0);
  RecordingCanvas ci({1280.0f, 720.0f});
  tree.draw_layers(ci);
  // Removed before the checks, because a failed ASSERT leaves the test at once and would leave the
  // key art behind for other tests.
  fs::remove(assets / "ui" / "keyart.png");
  Ui::clear_caches();  // the shots below show the flat fallback
  auto imgs = ci.of(DrawItem::Kind::Image);
  ASSERT_EQ(imgs.size(), 3u);  // art, logo shadow, logo
  // To cover 1280×720 the square art needs the larger of 1.28 and 0.72. The slow zoom adds 3% over
  // 2.05 seconds; after the one-second frame k is about 1.2987, a width of 1298.7.
  float k = 1.28f * (1 + 0.03f * float(1.0 / 2.05));
  EXPECT_NEAR(imgs[0]->bounds.w, 1000 * k, 0.05f);
  EXPECT_NEAR(imgs[0]->bounds.center().x, 640, 0.05f);
  EXPECT_NEAR(imgs[0]->bounds.center().y, 360, 0.05f);
  // The logo's width is 34% of the screen, at most 480: here 435.2. Its right edge stands at 1248,
  // so its left is at 812.8, and its bottom is at 687.6.
  float b = std::min(0.34f * 1280, 480.0f);
  EXPECT_NEAR(imgs[2]->bounds.w, b, 0.05f);
  EXPECT_NEAR(imgs[2]->bounds.x, 0.975f * 1280 - b, 0.05f);
  EXPECT_NEAR(imgs[2]->bounds.bottom(), 0.955f * 720, 0.05f);
  EXPECT_NEAR(imgs[1]->bounds.y - imgs[2]->bounds.y, 6, 0.01f);

  // a frame of the card and one of the wipe, for a look
  Image shot = render_canvas(1280, 720, [&](Canvas& c) {
    // A loop and tree of their own keep the card added above out of this shot. One step of 1.2
    // seconds brings the card to the moment shown.
    auto t2 = std::make_shared<TitleCard>();
    t2->wait_tap = true;
    FrameLoop l2;
    SceneTree h2(&l2);
    h2.root().add_child(t2);
    h2.frame(1.2);
    h2.draw_layers(c);
  });
  ASSERT_FALSE(shot.empty());
  EXPECT_TRUE(write_png(out / "title_tap_en.png", shot));
  Image wipe = render_canvas(1280, 720, [&](Canvas& c) {
    c.fill_rect({0, 0, 1280, 720}, Color::rgb(0x49B8FF));
    FrameLoop l2;
    SceneTree h2(&l2);
    Transition::enabled = true;
    // The silent hook is in place before the transition starts and is taken out again once the
    // frame is drawn, since it is shared state.
    Transition::play_sound = [](std::string_view, float) {};
    Transition::run(h2.root(), [] {});
    h2.frame(0.61);
    h2.draw_layers(c);
    Transition::play_sound = nullptr;
  });
  EXPECT_TRUE(write_png(out / "wipe_opening.png", wipe));
}

}  // namespace
}  // namespace qv
