// The battle pictures and trail chapter maps the build renders: at the paths
// and sizes the menu loads, pictures and not flat fills, each scene's light
// telling it apart (the storm greyer and darker than the oasis, the moonlit
// ruins darker and bluer, the ember valley redder), and a named run that
// writes only its picture, as the build made it. Copies go
// to build/menu/3/ for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "platform/image/image.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;
const fs::path ASSETS = QV_ASSET_DIR;

struct Pic {
  const char* file;
  int w, h;
};
// The names the battle picker (Ui::tex "battle/<kind>") and the trail page load.
constexpr Pic PICS[] = {{"ui/battle/squad.png", 640, 400}, {"ui/battle/gems.png", 640, 400},
                        {"ui/battle/last.png", 640, 400},  {"trail/map1.jpg", 768, 432},
                        {"trail/map2.jpg", 768, 432},      {"trail/map3.jpg", 768, 432}};

struct Stats {
  double luma = 0, luma_sd = 0, sat = 0;
  double r = 0, g = 0, b = 0;
  double chroma_sd = 0;  // spread of the colours about their mean colour
  double detail = 0;     // mean luma step between neighbouring pixels
};

Stats stats_of(const Image& img) {
  Stats s;
  const size_t n = size_t(img.width) * img.height;
  auto luma = [&](int x, int y) {
    const uint8_t* p = img.at(x, y);
    return (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
  };
  double l2 = 0, c2 = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.at(x, y);
      const double r = p[0] / 255.0, g = p[1] / 255.0, b = p[2] / 255.0;
      const double l = luma(x, y), hi = std::max({r, g, b}), lo = std::min({r, g, b});
      s.luma += l;
      l2 += l * l;
      s.sat += hi > 0 ? (hi - lo) / hi : 0;
      s.r += r, s.g += g, s.b += b;
      c2 += r * r + g * g + b * b;
      if (x + 1 < img.width && y + 1 < img.height)
        s.detail += std::abs(luma(x + 1, y) - l) + std::abs(luma(x, y + 1) - l);
    }
  s.luma /= double(n);
  s.luma_sd = std::sqrt(std::max(0.0, l2 / double(n) - s.luma * s.luma));
  s.sat /= double(n);
  s.r /= double(n), s.g /= double(n), s.b /= double(n);
  s.chroma_sd = std::sqrt(std::max(0.0, c2 / double(n) - (s.r * s.r + s.g * s.g + s.b * s.b)));
  s.detail /= double(n);
  return s;
}

Image load(const char* rel) { return load_png(ASSETS / rel); }

TEST(MenuScenes, EachPictureIsThereAtItsSizeAndNotAFlatFill) {
  const fs::path review = fs::path(QV_BINARY_DIR) / "menu" / "3";
  std::error_code ec;
  fs::create_directories(review, ec);
  for (const Pic& p : PICS) {
    SCOPED_TRACE(p.file);
    Image img = load(p.file);
    ASSERT_FALSE(img.empty()) << "not rendered by the build";
    EXPECT_EQ(img.width, p.w);
    EXPECT_EQ(img.height, p.h);
    Stats s = stats_of(img);
    // Lit, shadowed, with models on the ground: the light and the colours
    // spread, and the picture has detail from edge to edge (flat boxes on
    // an empty ground give broad even areas).
    EXPECT_GT(s.luma_sd, 0.07);
    EXPECT_GT(s.chroma_sd, 0.1);
    EXPECT_GT(s.detail, 0.008);
    EXPECT_GT(s.luma, 0.08) << "black";
    EXPECT_LT(s.luma, 0.9) << "blown out";
    const fs::path rel = p.file;
    write_png(review / (rel.parent_path().filename().string() + "_" + rel.stem().string() + ".png"), img);
  }
}

TEST(MenuScenes, EachSceneKeepsItsOwnLight) {
  const Stats oasis = stats_of(load("ui/battle/squad.png")), storm = stats_of(load("ui/battle/last.png"));
  EXPECT_LT(storm.luma, oasis.luma) << "the storm is darker than the oasis";
  // ... but a warm sunset storm, not a dim grey one on the picker's dark card.
  EXPECT_GT(storm.luma, 0.7 * oasis.luma) << "dim";
  EXPECT_GT(storm.sat, 0.8 * oasis.sat) << "greyed";
  const Stats sun = stats_of(load("trail/map1.jpg")), moon = stats_of(load("trail/map2.jpg")),
              ember = stats_of(load("trail/map3.jpg"));
  EXPECT_LT(moon.luma, sun.luma) << "the ruins lie under the moon";
  EXPECT_GT(moon.b / moon.r, sun.b / sun.r) << "and bluer";
  EXPECT_GT(ember.r / ember.b, moon.r / moon.b) << "the ember valley glows red";
  EXPECT_GT(ember.r / ember.g, sun.r / sun.g);
}

// A run naming one picture writes that one only, and the picture the build
// made: the pictures come out alike every build.
TEST(MenuScenes, ANamedRunWritesOnlyThatPictureAndTheSamePicture) {
  const fs::path dir = fs::path(QV_BINARY_DIR) / "pictures_scratch" / "menu_scenes";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  for (const char* part : {"chars", "trail", "props", "fx", "map", "nature", "fonts"})
    if (fs::exists(ASSETS / part)) fs::create_directory_symlink(ASSETS / part, dir / part);
  // The folder borrows the build's trail models, so the chapter maps land in
  // a folder of their own: ask for a battle picture.
  const fs::path exe = fs::path(QV_BINARY_DIR) / "tools" / "menu_scenes" / "menu_scenes";
  const std::string cmd = "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 QORVANE_QUIET=1 '" + exe.string() +
                          "' --assets='" + dir.string() + "' last nosuch 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    EXPECT_EQ(pclose(p), 0) << cmd;
  }
  EXPECT_EQ(out, "ui/battle/last.png 640x400\n");
  std::set<std::string> made;
  for (const auto& e : fs::directory_iterator(dir / "ui" / "battle", ec)) made.insert(e.path().filename().string());
  EXPECT_EQ(made, (std::set<std::string>{"last.png"}));
  Image again = load_png(dir / "ui" / "battle" / "last.png"), built = load("ui/battle/last.png");
  ASSERT_FALSE(again.empty());
  // The same staging every run: llvmpipe may settle a few far pixels of
  // see-through pieces a level or so apart, nothing a person could see.
  ASSERT_EQ(again.pixels.size(), built.pixels.size());
  size_t off = 0;
  double sum = 0;
  for (size_t i = 0; i < again.pixels.size(); ++i) {
    const int d = std::abs(int(again.pixels[i]) - int(built.pixels[i]));
    off += d > 0;
    sum += d;
  }
  EXPECT_LT(double(off), 0.01 * double(again.pixels.size())) << "the storm picture differs between two runs";
  EXPECT_LT(sum / double(again.pixels.size()), 0.1);
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace qv
