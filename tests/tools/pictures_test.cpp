// The pictures the build renders: every name the battle screens and the menu
// ask for is in the build's asset folder at its size, with clear corners or
// an opaque view as each kind has it, and the crop margins the arena's face
// windows rely on. The names come from the tools' own tables (fighters,
// skins, monsters, icons, chests, maps), not from a copy here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/image/image.hpp"
#include "sim/defs.hpp"
#include "tools/pictures/figures.hpp"
#include "tools/pictures/icons.hpp"
#include "tools/pictures/maps.hpp"
#include "tools/pictures/studio.hpp"
#include "view/art/skin_data.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;
const fs::path ASSETS = QV_ASSET_DIR;

Image load(const fs::path& rel) { return load_png(ASSETS / rel); }

bool clear_corners(const Image& img) {
  if (img.channels != 4) return false;
  for (auto [x, y] : {std::pair{0, 0}, {img.width - 1, 0}, {0, img.height - 1}, {img.width - 1, img.height - 1}})
    if (img.at(x, y)[3] != 0) return false;
  return true;
}

bool opaque(const Image& img) {
  if (img.channels == 3) return true;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (img.at(x, y)[3] != 255) return false;
  return true;
}

// Each side of a cropped picture lies `margin` pixels beyond the figure, or
// nearer where the figure came within the margin of the view's edge (the
// crop stops there).
void expect_margins(const Image& img, int margin, int view_w, int view_h, const std::string& what) {
  ASSERT_FALSE(img.empty()) << what;
  EXPECT_LE(img.width, view_w) << what;
  EXPECT_LE(img.height, view_h) << what;
  pics::Box fig = pics::alpha_box(img, 0);
  ASSERT_LT(fig.w * fig.h, img.width * img.height) << what << " shows no figure";
  int sides[4] = {fig.x, fig.y, img.width - (fig.x + fig.w), img.height - (fig.y + fig.h)};
  int at_margin = 0;
  for (int s : sides) {
    EXPECT_LE(s, margin) << what << ": a side " << s << " px from the figure";
    at_margin += s == margin;
  }
  // A figure can't touch all four edges of a view taller than it is wide.
  EXPECT_GE(at_margin, 1) << what;
}

TEST(BuiltPictures, FighterPortraitsAndSplashes) {
  for (const auto& u : Defs::UNITS) {
    std::string id(u.id);
    Image p = load(pics::portrait_file(id));
    ASSERT_FALSE(p.empty()) << "portrait of " << id;
    EXPECT_EQ(p.width, 384);
    EXPECT_EQ(p.height, 384);
    EXPECT_TRUE(clear_corners(p)) << id;
    expect_margins(load(pics::splash_file(id)), 6, 528, 660, "splash of " + id);
  }
}

TEST(BuiltPictures, EverySkinSplash) {
  int n = 0;
  for (const auto& f : SkinData::SKINS())
    for (const auto& s : f.skins) {
      expect_margins(load(pics::skin_splash_file(f.id, s.id)), 10, 1500, 1500, "skin " + f.id + "_" + s.id);
      ++n;
    }
  EXPECT_EQ(n, 36);
  // The default look has none.
  EXPECT_FALSE(fs::exists(ASSETS / "splash" / "skins" / "faris_.png"));
}

TEST(BuiltPictures, MonstersTheBannersShow) {
  auto ids = pics::monster_ids();
  for (const char* must : {"ghoul", "runner", "boss"}) EXPECT_NE(std::find(ids.begin(), ids.end(), must), ids.end());
  EXPECT_EQ(ids.size(), 6u);  // and the three trail chapters' bosses
  for (const auto& id : ids) {
    Image img = load(pics::monster_file(id));
    expect_margins(img, 6, 528, 660, "monster " + id);
  }
}

TEST(BuiltPictures, RewardAndChestIcons) {
  struct Kind {
    std::vector<fs::path> files;
    int px;
  };
  Kind kinds[2];
  for (auto n : pics::ICONS) kinds[0].files.push_back(pics::icon_file(n));
  for (auto k : pics::CHESTS) kinds[1].files.push_back(pics::chest_icon_file(k));
  kinds[0].px = 320;
  kinds[1].px = 512;
  for (const Kind& k : kinds)
    for (const auto& f : k.files) {
      Image img = load(f);
      ASSERT_FALSE(img.empty()) << f;
      EXPECT_EQ(img.width, k.px) << f;
      EXPECT_EQ(img.height, k.px) << f;
      EXPECT_TRUE(clear_corners(img)) << f;
      pics::Box b = pics::alpha_box(img, 0);
      // A model stands about the middle, well inside the frame.
      EXPECT_LT(b.w * b.h, img.width * img.height) << f << " is empty";
      EXPECT_GT(b.w, k.px / 4) << f;
      EXPECT_NEAR(b.x + b.w / 2.0, k.px / 2.0, k.px / 5.0) << f;
    }
  // The chests fill their frame, so a chest drawn at a size shows at that size, and none is cut at an edge.
  for (auto k : pics::CHESTS) {
    Image img = load(pics::chest_icon_file(k));
    const pics::Box b = pics::alpha_box(img, 0);
    EXPECT_GT(std::max(b.w, b.h), 512 * 7 / 10) << k;
    EXPECT_GT(std::min({b.x, b.y, 512 - (b.x + b.w), 512 - (b.y + b.h)}), 2) << k;
  }
  // The heads-up layer's other pictures by the kit's names.
  for (const char* n : {"key", "boot", "coin", "coins", "scroll", "chest", "chest_wood", "chest_silver", "chest_gold",
                        "chest_royal", "cards"})
    EXPECT_TRUE(fs::exists(ASSETS / "ui" / "icons" / (std::string(n) + ".png"))) << n;
}

TEST(BuiltPictures, TheTitleCardsKeyArtIsAFullPicture) {
  // The name the title card loads; without it the card is a flat sand colour.
  Image img = load(fs::path("ui") / "keyart.png");
  ASSERT_FALSE(img.empty());
  EXPECT_EQ(img.width, 1920);
  EXPECT_EQ(img.height, 1080);
  EXPECT_TRUE(opaque(img));
  // A scene, not a fill: the brightness spreads wide across the picture.
  double sum = 0, sq = 0;
  int n = 0;
  for (int y = 0; y < img.height; y += 8)
    for (int x = 0; x < img.width; x += 8) {
      const uint8_t* p = img.at(x, y);
      const double v = (p[0] + p[1] + p[2]) / 3.0;
      sum += v;
      sq += v * v;
      ++n;
    }
  const double mean = sum / n, spread = std::sqrt(sq / n - mean * mean);
  EXPECT_GT(spread, 25.0);
  EXPECT_GT(mean, 70.0);
}

TEST(BuiltPictures, MapThumbnailsAndMinimaps) {
  for (const auto& l : pics::thumbnail_layouts()) {
    Image img = load(pics::thumbnail_file(l));
    ASSERT_FALSE(img.empty()) << l;
    EXPECT_EQ(img.width, 384);
    EXPECT_EQ(img.height, 384);
    EXPECT_TRUE(opaque(img)) << l;
  }
  auto keys = pics::minimap_keys();
  EXPECT_EQ(keys.size(), 10u);
  for (const auto& k : keys) {
    Image img = load(pics::minimap_file(k));
    ASSERT_FALSE(img.empty()) << k;
    EXPECT_EQ(img.width, 512);
    EXPECT_EQ(img.height, 512);
    EXPECT_TRUE(opaque(img)) << k;
  }
  EXPECT_TRUE(fs::exists(ASSETS / "ui" / "minimap" / "oasis_big.png"));
}

// The mean colour of a band of rows.
struct Mean {
  double r = 0, g = 0, b = 0;
};
Mean rows(const Image& img, int y0, int y1) {
  Mean m;
  double n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < img.width; ++x, ++n) {
      const uint8_t* p = img.at(x, y);
      m.r += p[0];
      m.g += p[1];
      m.b += p[2];
    }
  m.r /= n;
  m.g /= n;
  m.b /= n;
  return m;
}

// Every map an intro or the custom room names has its art, seen low: sky
// at the top, ground of another colour below, and not one flat colour.
TEST(BuiltPictures, PaintedMapArtForEveryMapTheScreensName) {
  std::vector<std::string> want;
  for (auto k : MapData::LAYOUTS) want.emplace_back(k);
  for (auto k : MapData::EXTRA) want.emplace_back(k);
  want.emplace_back("training");
  want.emplace_back("tutorial");
  auto maps = pics::mapart_maps();
  for (const auto& m : want) EXPECT_NE(std::find(maps.begin(), maps.end(), m), maps.end()) << m;
  for (const auto& m : maps) {
    SCOPED_TRACE(m);
    EXPECT_EQ(pics::mapart_file(m), fs::path("ui") / "mapart" / (m + ".png"));
    Image img = load(pics::mapart_file(m));
    ASSERT_FALSE(img.empty());
    EXPECT_EQ(img.width, pics::MAPART_W);
    EXPECT_EQ(img.height, pics::MAPART_H);
    EXPECT_TRUE(opaque(img));
    const Mean sky = rows(img, 0, 24), ground = rows(img, img.height * 3 / 4, img.height);
    EXPECT_GT(sky.b, sky.r) << "no sky over the map";
    EXPECT_GT(std::fabs(ground.r - sky.r) + std::fabs(ground.g - sky.g) + std::fabs(ground.b - sky.b), 60.0)
        << "no ground under it";
    double sum = 0, sq = 0, n = 0;
    for (int y = img.height / 3; y < img.height; y += 3)
      for (int x = 0; x < img.width; x += 3, ++n) {
        const double l = img.at(x, y)[1];
        sum += l;
        sq += l * l;
      }
    EXPECT_GT(std::sqrt(sq / n - (sum / n) * (sum / n)), 15.0) << "the map itself shows nothing";
  }
}

// ---- the studio's pixel work ----------------------------------------------

Image blank(int w, int h) { return Image(w, h, 4); }
void dot(Image& img, int x, int y) {
  uint8_t* p = img.at(x, y);
  p[0] = p[1] = p[2] = 200;
  p[3] = 255;
}

TEST(PictureCrop, GrowsByTheMarginAndStopsAtTheEdge) {
  struct Case {
    int x0, y0, x1, y1, margin;
    pics::Box want;
  } cases[] = {
      {20, 30, 40, 50, 6, {14, 24, 33, 33}},   // room on every side
      {2, 3, 40, 97, 6, {0, 0, 47, 100}},      // clipped at the top left and bottom
      {0, 0, 99, 99, 10, {0, 0, 100, 100}},    // the figure fills the view
      {50, 50, 50, 50, 0, {50, 50, 1, 1}},     // one pixel, no margin
  };
  for (const Case& c : cases) {
    Image img = blank(100, 100);
    dot(img, c.x0, c.y0);
    dot(img, c.x1, c.y1);
    pics::Box b = pics::alpha_box(img, c.margin);
    EXPECT_EQ(b.x, c.want.x);
    EXPECT_EQ(b.y, c.want.y);
    EXPECT_EQ(b.w, c.want.w);
    EXPECT_EQ(b.h, c.want.h);
    Image cut = pics::crop(img, b);
    EXPECT_EQ(cut.width, b.w);
    EXPECT_EQ(cut.at(c.x0 - b.x, c.y0 - b.y)[3], 255);
  }
  // A faint edge pixel counts; nothing drawn keeps the whole picture.
  Image faint = blank(64, 64);
  faint.at(63, 10)[3] = 1;
  EXPECT_EQ(pics::alpha_box(faint, 6).x, 57);
  pics::Box none = pics::alpha_box(blank(64, 48), 6);
  EXPECT_EQ(none.w, 64);
  EXPECT_EQ(none.h, 48);
}

TEST(PictureResize, KeepsFlatAreasAndClearEdgesClean) {
  // A red square on clear ground, shrunk: no dark fringe (colour divided back
  // out of the alpha), corners stay clear, the middle stays solid red.
  Image img = blank(300, 300);
  for (int y = 100; y < 200; ++y)
    for (int x = 100; x < 200; ++x) {
      uint8_t* p = img.at(x, y);
      p[0] = 255;
      p[1] = p[2] = 0;
      p[3] = 255;
    }
  Image small = pics::resize_lanczos(img, 120, 120);
  ASSERT_EQ(small.width, 120);
  ASSERT_EQ(small.height, 120);
  EXPECT_EQ(small.at(0, 0)[3], 0);
  EXPECT_EQ(small.at(60, 60)[3], 255);
  EXPECT_EQ(small.at(60, 60)[0], 255);
  for (int x = 36; x < 84; ++x) {
    const uint8_t* p = small.at(x, 60);
    if (p[3] > 8) {
      EXPECT_GT(p[0], 200) << "dark fringe at " << x;
    }
  }
  // An opaque picture stays opaque and a flat colour stays that colour.
  Image grey(50, 40, 3);
  std::fill(grey.pixels.begin(), grey.pixels.end(), uint8_t(90));
  Image g = pics::resize_lanczos(grey, 19, 13);
  EXPECT_TRUE(std::all_of(g.pixels.begin(), g.pixels.end(), [](uint8_t v) { return v == 90; }));
  EXPECT_TRUE(pics::resize_lanczos(Image(), 10, 10).empty());
}

TEST(PictureNames, FilesFollowTheKitsNames) {
  EXPECT_EQ(pics::minimap_file("souq+big"), fs::path("ui/minimap/souq_big.png"));
  EXPECT_EQ(pics::skin_splash_file("faris", "lion"), fs::path("splash/skins/faris_lion.png"));
  EXPECT_EQ(pics::chest_icon_file("royal"), fs::path("ui/icons/chest_royal.png"));
  EXPECT_DOUBLE_EQ(pics::pose_fraction("rami"), 0.3);
  EXPECT_DOUBLE_EQ(pics::pose_fraction("faris"), 0.38);
}

}  // namespace
}  // namespace qv
