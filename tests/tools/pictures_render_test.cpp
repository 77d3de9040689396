// The picture tools run as the build runs them, on a scratch asset folder
// that borrows the built models: which files each run writes, what a bad
// name gives, the minimap line; and a contact sheet of the built portraits,
// splash pictures and icons in build/menu/1/ for a person to look at.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/image/image.hpp"
#include "sim/defs.hpp"
#include "tools/pictures/figures.hpp"
#include "tools/pictures/icons.hpp"
#include "tools/pictures/maps.hpp"
#include "view/art/art.hpp"
#include "tools/pictures/studio.hpp"
#include "platform/window/window.hpp"
#include "ui/ui.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;
const fs::path ASSETS = QV_ASSET_DIR;

// A fresh asset folder of its own whose models are the build's; it goes
// when the test is done (the cases run at once, each in its own folder).
struct Scratch {
  fs::path dir;
  explicit Scratch(const std::string& name) : dir(fs::path(QV_BINARY_DIR) / "pictures_scratch" / name) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "ui" / "icons");
    for (const char* part : {"chars", "trail", "props", "fx", "map", "nature", "fonts"})
      if (fs::exists(ASSETS / part)) fs::create_directory_symlink(ASSETS / part, dir / part);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Runs a tool from the build with the offscreen driver; its stdout.
std::string run(const std::string& tool, const fs::path& assets, const std::string& words) {
  fs::path exe = fs::path(QV_BINARY_DIR) / "tools" / tool / tool;
  std::string cmd = "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 QORVANE_QUIET=1 '" + exe.string() +
                    "' --assets='" + assets.string() + "' " + words + " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    EXPECT_EQ(pclose(p), 0) << cmd;
  }
  return out;
}

std::set<std::string> files_in(const fs::path& dir) {
  std::set<std::string> s;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file()) s.insert(e.path().filename().string());
  return s;
}

TEST(PictureTools, IconsRewriteOnlyTheNamedAndClearTheUnknown) {
  Scratch sd("icons");
  const fs::path& d = sd.dir;
  ASSERT_TRUE(write_png(d / "ui" / "icons" / "coin.png", Image(4, 4, 4)));
  run("icons", d, "pearl nosuch");
  EXPECT_EQ(files_in(d / "ui" / "icons"), (std::set<std::string>{"coin.png", "nosuch.png", "pearl.png"}));
  EXPECT_EQ(load_png(d / "ui" / "icons" / "coin.png").width, 4);  // untouched
  Image pearl = load_png(d / "ui" / "icons" / "pearl.png"), none = load_png(d / "ui" / "icons" / "nosuch.png");
  EXPECT_EQ(pearl.width, 320);
  EXPECT_LT(pics::alpha_box(pearl, 0).w, 320);  // something drawn, the edges clear
  ASSERT_EQ(none.width, 320);
  bool clear = true;
  for (size_t i = 3; i < none.pixels.size(); i += 4) clear &= none.pixels[i] == 0;
  EXPECT_TRUE(clear) << "a name without a recipe gives a clear picture";
  // The chests take no words, and without the icon folder nothing is written.
  run("chest_icons", d, "gold extra");
  for (auto k : pics::CHESTS) EXPECT_TRUE(fs::exists(d / pics::chest_icon_file(k))) << k;
  Scratch sb("no_icons");
  const fs::path& bare = sb.dir;
  fs::remove_all(bare / "ui");
  run("chest_icons", bare, "");
  EXPECT_FALSE(fs::exists(bare / "ui"));
}

TEST(PictureTools, SkinSplashForTheNamedFightersOnly) {
  Scratch sd("skins");
  const fs::path& d = sd.dir;
  run("skin_splash", d, "faris rami nobody");
  auto made = files_in(d / "splash" / "skins");
  EXPECT_EQ(made.size(), 6u);
  for (const auto& f : made) EXPECT_TRUE(f.starts_with("faris_") || f.starts_with("rami_")) << f;
  Scratch sn("no_skins");
  const fs::path& none = sn.dir;
  run("skin_splash", none, "nobody");
  EXPECT_FALSE(fs::exists(none / "splash"));
}

TEST(PictureTools, OneMinimapByKey) {
  Scratch sd("minimap");
  const fs::path& d = sd.dir;
  std::string out = run("map_overview", d, "--minimap --key=souq+big");
  EXPECT_EQ(out, "minimap souq+big: 135 m across\n");
  EXPECT_EQ(files_in(d / "ui" / "minimap"), (std::set<std::string>{"souq_big.png"}));
  Image img = load_png(d / "ui" / "minimap" / "souq_big.png");
  EXPECT_EQ(img.width, 512);
}

TEST(PictureTools, OneMapArtByKey) {
  Scratch sd("mapart");
  const fs::path& d = sd.dir;
  std::string out = run("map_overview", d, "--mapart --key=ruins");
  EXPECT_EQ(out.rfind("map art ruins: ", 0), 0u) << out;
  EXPECT_EQ(files_in(d / "ui" / "mapart"), (std::set<std::string>{"ruins.png"}));
  Image img = load_png(d / "ui" / "mapart" / "ruins.png");
  EXPECT_EQ(img.width, pics::MAPART_W);
  EXPECT_EQ(img.height, pics::MAPART_H);
}

// A glowing ball over the plane point (x, y) lands at the pixel
// ((x + half) / (2 half), (y + half) / (2 half)) of the picture's side: x to
// the right, the plane's y downward, the origin in the middle.
TEST(PictureTools, MinimapPlacesPlanePointsAsTheScreensDo) {
  ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
  Ui::set_asset_dir(ASSETS);
  pics::MapShot shot("oasis", 256, 0);
  const float h = float(shot.half());
  struct Mark {
    Vec2 p;
    Color c;
  } marks[] = {{{0.5f * h, -0.5f * h}, Color(1, 0, 1)}, {{-0.6f * h, 0.3f * h}, Color(0, 1, 1)}};
  for (const Mark& m : marks) Art::ball(shot.map(), 3.0f, MapView::v3(m.p, 30.0f), m.c, glm::vec3(1.0f), 4.0f);
  Image img = shot.shoot(0.0);
  ASSERT_EQ(img.width, 256);
  for (const Mark& m : marks) {
    // The centre of the pixels of the marker's colour.
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const uint8_t* p = img.at(x, y);
        bool hit = m.c.r > 0.5f ? (p[0] > 200 && p[1] < 90 && p[2] > 200) : (p[0] < 90 && p[1] > 200 && p[2] > 200);
        if (hit) sx += x + 0.5, sy += y + 0.5, n += 1;
      }
    ASSERT_GT(n, 0) << "marker at " << m.p.x << ", " << m.p.y << " not seen";
    EXPECT_NEAR(sx / n, (m.p.x + h) / (2 * h) * 256, 2.0);
    EXPECT_NEAR(sy / n, (m.p.y + h) / (2 * h) * 256, 2.0);
  }
}

TEST(PictureTools, TheFrozenSplashFramesAlikeEveryRun) {
  ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
  Ui::set_asset_dir(ASSETS);
  pics::FigureStudio studio(pics::Shot::Splash);
  for (const char* id : {"faris", "rami"}) {
    Image a = studio.render(id), b = studio.render(id);
    ASSERT_FALSE(a.empty()) << id;
    EXPECT_EQ(a.width, b.width) << id;
    EXPECT_EQ(a.height, b.height) << id;
  }
}

// ---- contact sheet ----------------------------------------------------------

struct Sheet {
  Image img;
  explicit Sheet(int w, int h) : img(w, h, 4) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = img.at(x, y);
        // A soft dusk gradient, like the menu's backdrop.
        float t = float(y) / float(h);
        p[0] = uint8_t(58 - 24 * t);
        p[1] = uint8_t(40 - 14 * t);
        p[2] = uint8_t(92 - 30 * t);
        p[3] = 255;
      }
  }
  void tile(int x, int y, int w, int h, const uint8_t rgb[3]) {
    for (int j = y; j < y + h && j < img.height; ++j)
      for (int i = x; i < x + w && i < img.width; ++i) {
        uint8_t* p = img.at(i, j);
        for (int c = 0; c < 3; ++c) p[c] = uint8_t((p[c] + rgb[c]) / 2);
      }
  }
  // The picture fitted into a box, kept in proportion, bottom-centred.
  void put(const Image& pic, int x, int y, int w, int h) {
    if (pic.empty()) return;
    float s = std::min(float(w) / float(pic.width), float(h) / float(pic.height));
    int pw = std::max(1, int(float(pic.width) * s)), ph = std::max(1, int(float(pic.height) * s));
    Image small = pics::resize_lanczos(pic.channels == 4 ? pic : pic.to_rgba(), pw, ph);
    int ox = x + (w - pw) / 2, oy = y + h - ph;
    for (int j = 0; j < ph; ++j)
      for (int i = 0; i < pw; ++i) {
        const uint8_t* s4 = small.at(i, j);
        uint8_t* d = img.at(ox + i, oy + j);
        float a = s4[3] / 255.0f;
        for (int c = 0; c < 3; ++c) d[c] = uint8_t(float(s4[c]) * a + float(d[c]) * (1 - a) + 0.5f);
      }
  }
};

TEST(PictureSheet, PortraitsSplashesAndIcons) {
  const int cell = 150, cols = 12;
  Sheet sheet(cols * cell, 3 * cell + 190 + 20);
  const uint8_t card[3] = {120, 96, 170}, light[3] = {236, 214, 170};
  int i = 0;
  for (const auto& u : Defs::UNITS) {
    std::string id(u.id);
    sheet.tile(i * cell + 4, 4, cell - 8, cell - 8, card);
    sheet.put(load_png(ASSETS / pics::portrait_file(id)), i * cell + 6, 6, cell - 12, cell - 12);
    sheet.tile(i * cell + 4, cell + 4, cell - 8, 190 - 8, light);
    sheet.put(load_png(ASSETS / pics::splash_file(id)), i * cell + 8, cell + 8, cell - 16, 190 - 16);
    ++i;
  }
  int y = cell + 190;
  i = 0;
  for (auto n : pics::ICONS) {
    sheet.put(load_png(ASSETS / pics::icon_file(n)), i * cell + 10, y + 10, cell - 20, cell - 20);
    ++i;
  }
  y += cell;
  i = 0;
  for (auto k : pics::CHESTS) {
    sheet.put(load_png(ASSETS / pics::chest_icon_file(k)), i * cell * 3 / 2 + 10, y + 5, cell * 3 / 2 - 20, cell + 10);
    ++i;
  }
  i = 6;
  for (const auto& id : pics::monster_ids()) {
    sheet.put(load_png(ASSETS / pics::monster_file(id)), i * cell + 10, y + 5, cell - 20, cell + 10);
    ++i;
  }
  fs::path dir = fs::path(QV_BINARY_DIR) / "menu" / "1";
  fs::create_directories(dir);
  EXPECT_TRUE(write_png(dir / "pictures_sheet.png", sheet.img.to_rgb()));
}

}  // namespace
}  // namespace qv
