// Render tests: GL under Mesa (llvmpipe) with SDL's off-screen driver. They
// fail, never skip, when no GL context can be had.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/qmath.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/gl_canvas.hpp"
#include "platform/gfx/shader.hpp"
#include "platform/text/font.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "tests/platform/test_window.hpp"

namespace qv {
namespace {


// Draws a fixed scene through the canvas, reads the pixels back and compares them with known
// colours, with a second rendering or with draw-call counts. Small helpers build textures, read a
// pixel and compare it within a tolerance, and one sheet function supplies the big scene to two of
// the tests. Some tests render off-screen through render_canvas. Others open a window, draw
// between begin_frame and end_frame, and take the screenshot before end_frame. Expected pixels
// follow from the coordinates in the drawing code, so moving a shape means moving its check too.
const Color INK = Color::rgb(0x2A1A12);
const Color CREAM = Color::rgb(0xFFF4DC);
const Color GOLD = Color::rgb(0xFFC531);
const Color GEM = Color::rgb(0x3DDFC0);
const Color BLUE = Color::rgb(0x2F8CE8);
const Color GREEN = Color::rgb(0x4CC96A);
const Color RED = Color::rgb(0xE0483A);

// Sets the font directory once for the suite, then checks for a GL context before each test. Tests
// that load fonts or textures depend on both steps having run.
class PlatformRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Fonts::set_dir(std::string(QV_ASSET_DIR) + "/fonts");
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test gets as far as GL
    // calls without a context. The message shows the video driver variable, or nothing when it is
    // unset.
    ASSERT_TRUE(ensure_gl_context()) << "no GL context: render tests need Mesa and SDL's offscreen "
                                        "(or an X) video driver; SDL_VIDEODRIVER="
                                     << (std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "");
  }
};

// Widens the bytes to int, so callers can subtract two channels and get a negative result. An
// image without four channels reports alpha 255, which gives both layouts the same four-value
// form.
std::array<int, 4> px(const Image& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  return {p[0], p[1], p[2], img.channels == 4 ? p[3] : 255};
}

// Scales the float channels to 0..255 and rounds before comparing each one with the tolerance.
// Alpha takes no part. With the default of 3, a red of 0x2A (42) accepts 39 to 45.
bool near(const std::array<int, 4>& a, Color c, int tol = 3) {
  auto b = [](float v) { return int(std::lround(v * 255)); };
  return std::abs(a[0] - b(c.r)) <= tol && std::abs(a[1] - b(c.g)) <= tol && std::abs(a[2] - b(c.b)) <= tol;
}

// Cells are 8 px, so the picture holds 8 by 8 of them and the one at the top left is white. Pixel
// (8, 0) gives 1 + 0, which is odd, and is dark.
TexturePtr checker_texture() {
  Image img(64, 64, 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      bool on = ((x / 8) + (y / 8)) % 2 == 0;
      uint8_t* p = img.at(x, y);
      p[0] = on ? 255 : 40;
      p[1] = on ? 255 : 40;
      p[2] = on ? 255 : 60;
      p[3] = 255;
    }
  return Texture::from_image(img, {false, false, false});
}

// A nine-patch art: a dark frame 12 px wide with a light centre and corner dots.
TexturePtr frame_texture() {
  Image img(48, 48, 4);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      bool edge = x < 12 || y < 12 || x >= 36 || y >= 36;
      bool corner = (x < 12 || x >= 36) && (y < 12 || y >= 36);
      uint8_t* p = img.at(x, y);
      // Each corner pixel also counts as an edge, so the corner has to be tested first or the red
      // dots would vanish into the frame. The 12 px border matches the margins passed to
      // nine_patch in draw_sheet.
      p[0] = corner ? 220 : edge ? 120 : 255;
      p[1] = corner ? 60 : edge ? 70 : 244;
      p[2] = corner ? 60 : edge ? 40 : 220;
      p[3] = 255;
    }
  return Texture::from_image(img);
}

// Paints the shared scene on a 1280 by 1000 canvas. The sheet test reads single pixels of it, and
// the per-kind test draws it twice and compares every channel, so the result must depend on
// nothing but the arguments and the fonts.
void draw_sheet(Canvas& c, const TexturePtr& checker, const TexturePtr& frame) {
  FontPtr body = Fonts::body(800), bold = Fonts::body(700), semi = Fonts::body(600), disp = Fonts::display();
  // A fatal assertion in a helper returns from the helper alone. The calling test goes on with an
  // unpainted sheet, though it is already marked as failed.
  ASSERT_TRUE(body && bold && semi && disp) << "fonts missing under " << Fonts::dir() << " (run scripts/setup)";
  c.fill_rect_vertical({0, 0, 1280, 1000}, Color::rgb(0x3B2A22), Color::rgb(0x1E1030));
  TextStyle label;
  label.color = CREAM;
  auto caption = [&](float x, float y, const char* s) { c.text(*semi, 16, s, {x, y}, label); };

  // Row 1: rectangles and boxes.
  caption(20, 24, "rects, boxes, gradient, polygons");
  c.fill_rect({20, 40, 100, 70}, RED);
  c.stroke_rect({135, 40, 100, 70}, GOLD, 5);
  c.round_box({250, 40, 120, 70}, 18, BLUE, INK, 4);
  c.round_box({385, 40, 120, 70}, 35, Color::clear(), GOLD, 6);
  c.fill_round_rect({520, 40, 100, 70}, 12, GREEN.with_alpha(0.6f));
  c.fill_rect_vertical({635, 40, 100, 70}, GOLD, RED);
  // One colour per corner, in the same order as the points: red at the lower left, green at the
  // top, blue at the lower right.
  const Vec2 tri[3] = {{760, 110}, {810, 40}, {860, 110}};
  const Color tri_c[3] = {RED, GREEN, BLUE};
  c.polygon(tri, tri_c);
  std::vector<Vec2> star;
  for (int i = 0; i < 10; ++i) {
    // Starts straight up, because y grows downwards, and turns 36 degrees a step. Even steps use
    // the outer radius 36 and odd ones the inner 16: i = 0 gives (930, 40), i = 1 about (939, 63).
    // The outline is concave, so the polygon fill has to cope with more than convex shapes.
    float a = -m::PI_F / 2 + i * m::PI_F / 5, r = i % 2 ? 16.0f : 36.0f;
    star.push_back({930 + r * std::cos(a), 76 + r * std::sin(a)});
  }
  c.polygon(star, GOLD);
  std::vector<Vec2> dune;
  // 25 points run along the wavy top from x = 990 to 1230. The two points added after the loop are
  // the bottom corners, right one first, so the outline goes round without crossing itself.
  for (int i = 0; i <= 24; ++i) dune.push_back({990.0f + i * 10, 80 - 20 * std::sin(i * 0.5f)});
  dune.push_back({1230, 110});
  dune.push_back({990, 110});
  c.polygon(dune, Color::rgb(0xC9703F));

  // Row 2: circles, arcs, lines.
  caption(20, 144, "circles, arcs, sectors, polylines");
  c.circle({60, 200}, 38, GEM);
  c.circle_line({150, 200}, 36, CREAM, 3);
  c.arc({240, 200}, 34, -m::PI_F / 2, m::PI_F, GOLD, 8);
  c.sector({330, 200}, 38, 0, m::PI_F * 1.5f, RED);
  for (int w = 0; w < 5; ++w) {
    std::vector<Vec2> zig;
    // Odd points sit 12 px lower than even ones, and each line starts 16 px below the one before.
    for (int i = 0; i < 8; ++i) zig.push_back({400.0f + i * 22, 168.0f + w * 16 + (i % 2) * 12});
    // Widths go 0.5, 2, 3.5, 5 and 6.5, so the row covers a line thinner than a pixel as well as
    // thick joins.
    c.polyline(zig, Color(1, 1, 1, 1), 0.5f + w * 1.5f);
  }
  std::vector<Vec2> wave;
  for (int i = 0; i <= 60; ++i) wave.push_back({600.0f + i * 5, 200 + 26 * std::sin(i * 0.25f)});
  c.polyline(wave, GEM, 6);
  c.line({920, 170}, {1060, 235}, GOLD, 10);
  c.line({920, 235}, {1060, 170}, INK, 2);
  const Vec2 closed[4] = {{1100, 170}, {1240, 175}, {1230, 235}, {1110, 225}};
  c.polyline(closed, CREAM, 4, true);

  // Row 3: pictures, nine-patch, transforms, clipping, layers.
  caption(20, 274, "image+tint+region, nine-patch, transform, clip, layers");
  c.image(checker, {20, 290, 100, 100});
  c.image(checker, {135, 290, 100, 100}, GOLD);
  c.image(checker, {250, 290, 100, 100}, Color::white(), {0, 0, 16, 16});
  c.nine_patch(frame, {370, 290, 200, 100}, {12, 12, 12, 12});
  c.nine_patch(frame, {585, 290, 60, 100}, {12, 12, 12, 12}, BLUE);
  // The pivot (720, 340) is the centre of the box drawn next, so the box turns by 22.5 degrees in
  // place. Each push here is paired with a pop, or the rest of the sheet would be transformed as
  // well.
  c.push_transform(Affine::about({720, 340}, 1.0f, m::PI_F / 8));
  c.round_box({680, 300, 80, 80}, 10, GREEN, INK, 3);
  c.pop_transform();
  // Scaling about (830, 340) moves the text origin too: (805, 350) lands at (790, 356), since the
  // offset (-25, 10) grows to (-40, 16).
  c.push_transform(Affine::about({830, 340}, 1.6f));
  c.text(*disp, 24, "x1.6", {805, 350}, CREAM);
  c.pop_transform();
  // The circle below spans 880..1000 by 280..400 and the clip 900..980 by 300..380, so it is cut
  // on all four sides. The sheet test looks at (940, 290), which lies in the circle but above the
  // clip.
  c.push_clip({900, 300, 80, 80});
  c.circle({940, 340}, 60, RED);
  c.pop_clip();
  c.stroke_rect({900, 300, 80, 80}, CREAM, 1);
  // The gold and blue squares overlap in 1070..1100 by 330..360. Gold is submitted first, so only
  // the higher layer can keep it on top there. The layer goes back to 0 for everything that
  // follows.
  c.set_layer(1);
  c.fill_rect({1040, 300, 60, 60}, GOLD);  // drawn first, on top
  c.set_layer(0);
  c.fill_rect({1070, 330, 60, 60}, BLUE);
  c.circle({1190, 340}, 30, GEM);

  // Row 4 onward: text.
  caption(20, 430, "text: Arabic joining, right-to-left, digits and Latin inside Arabic, outline, shadow");
  TextStyle plain;
  plain.color = CREAM;
  c.text(*body, 40, "مرحبا بكم في قورفان", {20, 490}, plain);
  c.text(*body, 40, "Welcome to Qorvane", {640, 490}, plain);
  TextStyle outl;
  outl.color = GOLD;
  // This style is used again for the rotated text below, so outline, shadow and transform get
  // drawn together there.
  outl.outline = 8;
  outl.outline_color = INK;
  outl.shadow = true;
  outl.shadow_offset = {0, 4};
  outl.shadow_color = INK;
  c.text(*disp, 56, "فاز الفارس بـ 12 جوهرة!", {20, 570}, outl);
  c.text(*disp, 56, "Victory 12:05", {700, 570}, outl);
  TextStyle mixed;
  mixed.color = Color::white();
  mixed.outline = 5;
  mixed.outline_color = INK;
  c.text(*body, 32, "العب Qorvane الآن على الهاتف، مجانًا؟", {20, 640}, mixed);
  c.text(*body, 32, "المركز 3 من 10 · 1500 كأس", {700, 640}, mixed);

  // Ink-centred text in boxes, right-aligned Arabic, weights.
  Rect boxes[3] = {{20, 670, 300, 80}, {340, 670, 300, 80}, {660, 670, 300, 80}};
  const char* words[3] = {"ابدأ", "Play", "جواهر 25"};
  for (int i = 0; i < 3; ++i) {
    c.round_box(boxes[i], 20, BLUE, INK, 4);
    TextStyle st;
    st.color = Color::white();
    st.outline = 6;
    st.outline_color = INK;
    c.text_centered(*disp, 44, words[i], boxes[i], st);
    // The two thin lines cross at the middle of the box, (170, 710) for the first, so text that is
    // off centre shows at a glance in the saved picture.
    c.line({boxes[i].x, boxes[i].center().y}, {boxes[i].right(), boxes[i].center().y}, RED.with_alpha(0.5f), 1);
    c.line({boxes[i].center().x, boxes[i].y}, {boxes[i].center().x, boxes[i].bottom()}, RED.with_alpha(0.5f), 1);
  }
  TextStyle right;
  right.color = CREAM;
  right.align = Align::Right;
  // The line box starts at the x passed to text, so 980 + 280 puts the right edge at 1260, the
  // same as the frame stroked below.
  right.width = 280;
  c.stroke_rect({980, 670, 280, 80}, CREAM.with_alpha(0.4f), 1);
  c.text(*body, 28, "محاذاة إلى اليمين", {980, 720}, right);

  c.text(*semi, 30, "وزن 600 Weight", {20, 800}, plain);
  c.text(*bold, 30, "وزن 700 Weight", {340, 800}, plain);
  c.text(*body, 30, "وزن 800 Weight", {660, 800}, plain);
  c.text(*disp, 30, "Lalezar لالزار", {980, 800}, plain);

  // Rotated text under the transform stack.
  c.push_transform(Affine::about({200, 900}, 1.0f, -0.15f));
  c.text(*disp, 40, "نص مائل 2026", {80, 915}, outl);
  c.pop_transform();
  TextStyle shadow_only;
  shadow_only.color = GEM;
  shadow_only.shadow = true;
  shadow_only.shadow_offset = {3, 3};
  c.text(*body, 36, "Shadow ظل", {520, 915}, shadow_only);
}

// Renders the sheet once, saves it with two close-ups for people to look at, then checks a handful
// of pixels. The PNG files land in the build directory and are overwritten by each run.
TEST_F(PlatformRender, SheetOfEveryPrimitiveAndText) {
  TexturePtr checker = checker_texture(), frame = frame_texture();
  ASSERT_TRUE(checker && frame);
  Image img = render_canvas(1280, 1000, [&](Canvas& c) { draw_sheet(c, checker, frame); },
                            {Color::black(), false});
  ASSERT_FALSE(img.empty());
  std::string out = std::string(QV_BINARY_DIR) + "/platform_render_sheet.png";
  ASSERT_TRUE(write_png(out, img)) << out;

  // A 4x close-up of the boxes, circles and outlined text, for looking at the
  // anti-aliased edges.
  auto zoom = [&](int x0, int y0, int w, int h, const char* name) {
    Image z(w * 4, h * 4, 3);
    // Integer division repeats each source pixel as a 4 by 4 block, with no smoothing that would
    // hide the edges: pixel (5, 2) of the close-up comes from (x0 + 1, y0). Three bytes are copied
    // per pixel, so both images need their colour in the first three channels.
    for (int y = 0; y < h * 4; ++y)
      for (int x = 0; x < w * 4; ++x) std::memcpy(z.at(x, y), img.at(x0 + x / 4, y0 + y / 4), 3);
    write_png(std::string(QV_BINARY_DIR) + "/" + name, z);
  };
  zoom(240, 30, 280, 210, "platform_render_zoom_shapes.png");
  zoom(20, 520, 300, 70, "platform_render_zoom_text.png");

  // Spot checks of what the sheet must show.
  EXPECT_TRUE(near(px(img, 70, 75), RED));               // filled rect
  // The stroke is 5 px wide and lies within the rectangle, covering y = 40 to 45, so row 42 is
  // well inside it.
  EXPECT_TRUE(near(px(img, 185, 42), GOLD));             // stroke along the inside
  EXPECT_TRUE(near(px(img, 310, 75), BLUE));             // box fill
  // The border covers x = 250 to 254. The wider tolerance allows for some blending with its
  // neighbours.
  EXPECT_TRUE(near(px(img, 252, 75), INK, 12));          // its border
  EXPECT_TRUE(near(px(img, 60, 200), GEM));              // circle
  // Ten pixels into a picture that shows 64 texels over 100 px is texel 6.4, still within the
  // first 8 px cell.
  EXPECT_TRUE(near(px(img, 30, 300), Color::white()));   // checker, white cell
  EXPECT_TRUE(near(px(img, 1050, 310), GOLD));           // layer 1 over layer 0
  EXPECT_TRUE(near(px(img, 1110, 380), BLUE));
  EXPECT_TRUE(near(px(img, 940, 340), RED));             // inside the clip
  // The point is 50 px from the centre of a circle of radius 60, so it would be red without the
  // clip. The wide tolerance makes this stricter, since even a reddish pixel fails.
  EXPECT_FALSE(near(px(img, 940, 290), RED, 40));        // clipped away
}

// The numbers all come from one scale: content 1280 wide in a 1000 px window gives 0.78125. The
// 960 content rows then take 750 px, and the 250 left over split into bars of 125 above and below.
TEST_F(PlatformRender, WindowLetterboxesAndScreenshots) {
  Window w;
  WindowConfig cfg = test_window(1000, 1000);
  ASSERT_TRUE(w.open(cfg)) << w.error();
  EXPECT_EQ(w.content_size(), Vec2(1280, 960));  // narrower than 4:3
  Rect vp = w.viewport();
  EXPECT_FLOAT_EQ(vp.w, 1000);
  EXPECT_FLOAT_EQ(vp.h, 750);
  EXPECT_FLOAT_EQ(vp.y, 125);
  Input in;
  EXPECT_TRUE(w.poll(in));
  w.begin_frame(Color::rgb(0x204060));
  // Other GL drawing (3D under the canvas) gets the content area, GL y up.
  w.bind_viewport();
  GLint view[4];
  // Reads the viewport back from GL itself and not from the window's own record. The bars are
  // equal, so y is 125 whether it is counted from the top or the bottom.
  glGetIntegerv(GL_VIEWPORT, view);
  EXPECT_EQ(view[0], 0);
  EXPECT_EQ(view[1], 125);
  EXPECT_EQ(view[2], 1000);
  EXPECT_EQ(view[3], 750);
  w.canvas().fill_rect({0, 0, 640, 480}, RED);  // a quarter of the content
  // The shot holds the content area without the bars, hence 1000 by 750, and its pixel (0, 0) is
  // the content's top left corner.
  Image shot = w.screenshot();
  w.end_frame();
  ASSERT_EQ(shot.width, 1000);
  ASSERT_EQ(shot.height, 750);
  EXPECT_TRUE(near(px(shot, 100, 100), RED));
  EXPECT_TRUE(near(px(shot, 900, 700), Color::rgb(0x204060)));
  // The red quarter ends at 640 * 0.78125 = 500 across and 480 * 0.78125 = 375 down. This is its
  // last pixel, and (501, 376) is just past the corner.
  EXPECT_TRUE(near(px(shot, 499, 374), RED));
  EXPECT_FALSE(near(px(shot, 501, 376), RED, 40));
  // Window points map into content space through the letterbox.
  Vec2 p = w.to_content({500, 125});
  // 500 / 0.78125 is 640, and y = 125 is where the upper bar ends, so it maps to 0.
  EXPECT_NEAR(p.x, 640, 0.5);
  EXPECT_NEAR(p.y, 0, 0.5);

  // Platform events arrive in content space; the mouse copy SDL makes of a
  // touch is dropped (the touch itself counts).
  SDL_Event ev{};
  ev.type = SDL_FINGERDOWN;
  ev.tfinger.fingerId = 3;
  // SDL gives finger positions as fractions of the window. Half of 1000 is 500, which maps to x =
  // 640 and, after taking off the bar, y = 375 / 0.78125 = 480.
  ev.tfinger.x = 0.5f;
  ev.tfinger.y = 0.5f;
  SDL_PushEvent(&ev);
  SDL_Event mb{};
  mb.type = SDL_MOUSEBUTTONDOWN;
  mb.button.button = 1;
  // This id is how SDL marks a mouse event it made from a touch. The position is the same as the
  // finger's, so counting both would turn one tap into two.
  mb.button.which = SDL_TOUCH_MOUSEID;
  mb.button.x = 500;
  mb.button.y = 500;
  SDL_PushEvent(&mb);
  // SDL_PushEvent copies the event into the queue, so the struct can be changed and pushed again,
  // this time as a real mouse click at the content's top left corner.
  mb.button.which = 0;
  mb.button.x = 0;
  mb.button.y = 125;
  SDL_PushEvent(&mb);
  EXPECT_TRUE(w.poll(in));
  // Has to be fatal, because at(3) below throws when the finger is not there.
  ASSERT_EQ(in.touches().count(3), 1u);
  EXPECT_NEAR(in.touches().at(3).x, 640, 0.5);
  EXPECT_NEAR(in.touches().at(3).y, 480, 0.5);
  auto taps = in.taps();
  ASSERT_EQ(taps.size(), 2u);  // the finger and the real click
  EXPECT_NEAR(taps[1].x, 0, 0.5);
  EXPECT_NEAR(taps[1].y, 0, 0.5);
}

// The touch is injected before the loop starts and must show up as a tap in exactly one frame,
// while the finger itself stays down until something releases it.
TEST_F(PlatformRender, RunLoopDrivesFramesWithInjectedInput) {
  Window w;
  WindowConfig cfg = test_window(640, 360, 240);
  ASSERT_TRUE(w.open(cfg)) << w.error();
  Input in;
  in.inject_touch(InputEvent::Kind::TouchDown, 7, {640, 360});  // a test's finger, content space
  int frames = 0;
  std::vector<size_t> taps;
  std::vector<double> dts;
  w.run(in, [&](double dt) {
    taps.push_back(in.taps().size());
    dts.push_back(dt);
    w.canvas().fill_rect({0, 0, 100, 100}, GOLD);
    // Returning false ends the loop. The third call raises the count to 3, so 3 < 3 stops it after
    // three frames.
    return ++frames < 3;
  });
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(taps, (std::vector<size_t>{1, 0, 0}));  // seen in the first frame only
  EXPECT_EQ(in.touches().count(7), 1u);             // still held
  // Includes the first frame, which has no earlier frame to measure from.
  for (double dt : dts) EXPECT_GT(dt, 0.0);
}

TEST_F(PlatformRender, ShareCardSizeRendersOffscreen) {
  Image img = render_canvas(1080, 1350, [](Canvas& c) {
    c.fill_rect_vertical({0, 0, 1080, 1350}, Color::rgb(0x1E1030), Color::rgb(0xFFC46A));
    c.round_box({16, 16, 1048, 1318}, 26, Color::clear(), GOLD, 6);
  }, {Color::black(), false});
  ASSERT_EQ(img.width, 1080);
  ASSERT_EQ(img.height, 1350);
  EXPECT_EQ(img.channels, 3);
  // Two rows down, the gradient has moved by less than one level out of 255, so the top colour
  // still fits. The box starts only at y = 16.
  EXPECT_TRUE(near(px(img, 540, 2), Color::rgb(0x1E1030), 4));
  // The border covers y = 16 to 22, which puts row 19 in its middle, and x = 540 is far from the
  // rounded corners.
  EXPECT_TRUE(near(px(img, 540, 19), GOLD));
  std::string png = encode_png(img);
  Image back = decode_image(png);
  ASSERT_EQ(back.width, 1080);
  // The decoded picture has four channels and the rendered one three, so the same pixel, number
  // 21060, starts at byte 84240 in one and 63180 in the other. PNG is lossless, so its red must
  // match exactly.
  EXPECT_EQ(back.pixels[(19 * 1080 + 540) * 4 + 0], img.pixels[(19 * 1080 + 540) * 3 + 0]);
}

// Guards the batching: 5000 rectangles, 200 texts and a picture must fit in three draw calls. The
// count is read through the pointer after render_canvas returns, so the canvas has to outlive that
// call.
TEST_F(PlatformRender, FewDrawCallsForManyShapes) {
  GlCanvas* seen = nullptr;
  TexturePtr checker = checker_texture();
  render_canvas(1280, 720, [&](Canvas& c) {
    // Fills a grid of 100 columns and 50 rows. The integer division i / 100 picks the row before
    // the cast to float.
    for (int i = 0; i < 5000; ++i) c.fill_rect({float(i % 100) * 12, float(i / 100) * 12, 10, 10}, GOLD);
    for (int i = 0; i < 200; ++i) c.text(*Fonts::body(800), 20, "نص 12 text", {float(i % 10) * 120, float(i / 10) * 30 + 20}, CREAM);
    c.image(checker, {0, 0, 50, 50});
    c.fill_rect({60, 0, 50, 50}, RED);
    seen = dynamic_cast<GlCanvas*>(&c);
  });
  ASSERT_NE(seen, nullptr);
  // Flat shapes and glyphs share one batch, the picture joins it; within it
  // the large runs of flat shapes and of glyphs draw by their own programs,
  // and the picture with the last rectangle after them.
  EXPECT_LE(seen->draw_calls(), 3);
}

TEST_F(PlatformRender, ProgramsPerKindDrawTheSamePixels) {
  // A veil over the whole sheet and large panels between texts go as calls
  // of their own, each by the program of the kinds it holds.
  TexturePtr checker = checker_texture(), frame = frame_texture();
  FontPtr body = Fonts::body(800);
  ASSERT_TRUE(checker && frame && body);
  // Renders the whole scene with the given setting and hands back the image and its draw-call
  // count. The two shots differ in that setting alone, so a differing pixel comes from the choice
  // of program.
  auto shot = [&](bool per_kind, int& calls) {
    GlCanvas* seen = nullptr;
    Image img = render_canvas(1280, 1000, [&](Canvas& c) {
      seen = dynamic_cast<GlCanvas*>(&c);
      // Set before the first shape, so the whole frame is drawn one way.
      if (seen) seen->set_kind_programs(per_kind);
      draw_sheet(c, checker, frame);
      c.fill_rect({0, 0, 1280, 1000}, Color::rgb(0x1A0F08).with_alpha(0.6f));
      for (int i = 0; i < 4; ++i) {
        // Cards start at x = 40, 340, 640 and 940, which leaves 40 px between them. Each mixes a
        // box, text, a circle and a picture, in an order that blending makes visible.
        const Rect card{40.0f + float(i) * 300, 600, 260, 300};
        c.round_box(card, 24, CREAM.with_alpha(0.9f), INK, 4);
        c.text(*body, 28, "بطاقة card", {card.x + 20, card.y + 60}, INK);
        c.circle({card.x + 130, card.y + 200}, 50, GEM.with_alpha(0.7f));
        c.image(checker, {card.x + 20, card.y + 240, 40, 40});
      }
    }, {Color::black(), false});
    // If the canvas were of another type, both counts would be -1 and the comparison below would
    // fail instead of passing unnoticed.
    calls = seen ? seen->draw_calls() : -1;
    // Switches the per-kind programs back on, so the setting does not leak into later drawing.
    if (seen) seen->set_kind_programs(true);
    return img;
  };
  int kinds_calls = 0, one_calls = 0;
  const Image per_kind = shot(true, kinds_calls), one = shot(false, one_calls);
  ASSERT_FALSE(per_kind.empty());
  // Must be fatal, because the loop below uses one index for both buffers.
  ASSERT_EQ(per_kind.pixels.size(), one.pixels.size());
  EXPECT_GT(kinds_calls, one_calls) << "the veil and the panels drawn apart";
  size_t differ = 0;
  // Each comparison adds 0 or 1, so the sum is the number of differing channels. No tolerance is
  // allowed.
  for (size_t i = 0; i < one.pixels.size(); ++i) differ += per_kind.pixels[i] != one.pixels[i];
  EXPECT_EQ(differ, 0u) << "channels that differ between the per-kind programs and the full one";
}

TEST_F(PlatformRender, ShadersAlsoCompileAsGlslEs) {
  // The ES text differs only by its prefix; check it is what a phone gets.
  std::string es = ShaderProgram::with_prefix(GlCanvas::fragment_source(), true, true);
  // Searching backwards from position 0 can match only at the very start, so this reads as "starts
  // with".
  EXPECT_EQ(es.rfind("#version 300 es\nprecision highp float;", 0), 0u);
  // And the body builds on this context.
  ShaderProgram p;
  EXPECT_TRUE(p.build(GlCanvas::vertex_source(), GlCanvas::fragment_source())) << p.error();
}

// Window and content differ by a factor of 4, so pixel (60, 35) is content (240, 140), the centre
// of the gold box.
TEST_F(PlatformRender, CanvasRunsOnAnOpenGlEsContext) {
  // Phones and WebGL2 give GLSL ES 3.00: the same shader bodies must build.
  Window w;
  WindowConfig cfg = test_window(320, 180);
  cfg.gles = true;
  ASSERT_TRUE(w.open(cfg)) << w.error();
  w.begin_frame(Color::rgb(0x102030));
  w.canvas().round_box({40, 40, 400, 200}, 30, GOLD, INK, 6);
  w.canvas().text(*Fonts::display(), 120, "جوهرة", {500, 500}, Color::white());
  Image shot = w.screenshot();
  w.end_frame();
  ASSERT_EQ(shot.width, 320);
  EXPECT_TRUE(near(px(shot, 60, 35), GOLD));  // content 1280x720 scaled by 1/4
  int inked = 0;
  // These rows and columns are content 480..1000 by 360..520, around the text's baseline at y =
  // 500. The gold box ends at row 60, so bright red channels here can come only from the white
  // text.
  for (int y = 90; y < 130; ++y)
    for (int x = 120; x < 250; ++x) inked += px(shot, x, y)[0] > 200;
  EXPECT_GT(inked, 100) << "text drawn on the ES context";
}

// Draws the same word on two canvases and compares the inked pixels. A canvas whose copy of the
// atlas lacked the new glyphs would show far fewer.
TEST_F(PlatformRender, GlyphsReachEveryCanvasTexture) {
  // The window's canvas and the off-screen one each mirror the glyph atlas.
  Window w;
  WindowConfig cfg = test_window(640, 360);
  cfg.auto_content = false;
  // Content equal to the window size gives a scale of 1, so both canvases draw the word at the
  // same pixel size and the counts can be compared.
  cfg.content = {640, 360};
  ASSERT_TRUE(w.open(cfg)) << w.error();
  auto ink_count = [](const Image& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) n += px(img, x, y)[0] > 128;
    return n;
  };
  const char* word = "قفز 77";
  w.begin_frame(Color::black());
  w.canvas().text(*Fonts::body(700), 60, word, {50, 200}, Color::white());
  int on_window = ink_count(w.screenshot());
  w.end_frame();
  Image off = render_canvas(640, 360, [&](Canvas& c) {
    c.text(*Fonts::body(700), 60, word, {50, 200}, Color::white());
  }, {Color::black(), false});
  EXPECT_GT(on_window, 200);
  // Allows 5 percent plus 5 pixels: a count of 1000 may be off by 55.
  EXPECT_NEAR(ink_count(off), on_window, on_window / 20 + 5);
}

TEST_F(PlatformRender, TextIsRasterisedAtTheDeviceResolution) {
  // A 1080p window shows the 720p content at 1.5x: text drawn at 40 px must
  // look like text drawn at 60 px on a 1080p canvas, not a blown-up 40.
  Window w;
  WindowConfig cfg = test_window(1920, 1080);
  ASSERT_TRUE(w.open(cfg)) << w.error();
  const char* s = "سرعة 88 Fast";
  w.begin_frame(Color::black());
  w.canvas().text(*Fonts::body(800), 40, s, {100, 100}, Color::white());
  Image scaled = w.screenshot();
  w.end_frame();
  // The scale is 1920 / 1280 = 1.5, so size 40 at (100, 100) on the window matches size 60 at
  // (150, 150) here.
  Image native = render_canvas(1920, 1080, [&](Canvas& c) {
    c.text(*Fonts::body(800), 60, s, {150, 150}, Color::white());
  }, {Color::black(), false});
  ASSERT_EQ(scaled.width, 1920);
  long diff = 0, ink = 0;
  for (int y = 60; y < 200; ++y)
    for (int x = 120; x < 700; ++x) {
      diff += std::abs(px(scaled, x, y)[0] - px(native, x, y)[0]);
      ink += px(native, x, y)[0];
    }
  // Keeps the division below from dividing by zero when no text was drawn, and stops two blank
  // images from passing as equal.
  ASSERT_GT(ink, 0);
  // The summed difference may be at most a twentieth of the summed brightness. Text enlarged from
  // 40 px would have softer edges and a larger difference.
  EXPECT_LT(double(diff) / double(ink), 0.05);
}

// Loading reports failure through a null pointer, and the canvas must accept that pointer and
// still finish the frame.
TEST_F(PlatformRender, MissingPictureIsNullNotACrash) {
  TexturePtr t = Texture::load("/nonexistent/picture.png");
  EXPECT_EQ(t, nullptr);
  Image img = render_canvas(32, 32, [&](Canvas& c) { c.image(t, {0, 0, 32, 32}); });
  EXPECT_FALSE(img.empty());
}

}  // namespace
}  // namespace qv
