// The fighters' face table and its crop: the table fits the splash pictures
// the game makes, and a crop of any card's shape holds the face whole.
#include "ui/fighter_face.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/image/image.hpp"
#include "sim/defs.hpp"

namespace qv {
namespace {

bool near(const Rect& a, const Rect& b, float eps = 0.05f) {
  return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps && std::abs(a.w - b.w) < eps &&
         std::abs(a.h - b.h) < eps;
}

// `inner` lies within `outer` (to a hair: the sides are sums of fractions).
bool holds(const Rect& outer, const Rect& inner) {
  constexpr float e = 0.01f;
  return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.right() <= outer.right() + e &&
         inner.bottom() <= outer.bottom() + e;
}

std::string str(const Rect& r) {
  return "{" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + ", " +
         std::to_string(r.h) + "}";
}

// The face box and its room, in picture pixels.
Rect face_box(const FighterFaces::Face& f, float tw, float th, float pad = 0.0f) {
  const float w = tw * f.face_w * (1.0f + 2.0f * pad), h = th * f.face_h * (1.0f + 2.0f * pad);
  return {tw * f.x - w * 0.5f, th * f.y - h * 0.5f, w, h};
}

TEST(FighterFaceCrop, ByTheCardsShape) {
  // A face at (500, 200) of a 1000 x 1000 picture, 400 x 200 big; the close crop 600 wide.
  const FighterFaces::Face f{0.5f, 0.2f, 0.6f, 0.4f, 0.2f};
  struct Case {
    const char* name;
    FighterFaces::Face face;
    float tw, th;
    Rect into;
    Rect from, at;  // the picture's region and where it lands
  };
  const Case cases[] = {
      // 600 x 400 holds the face and its room (496 x 248): kept in the picture at its top.
      {"close", f, 1000, 1000, {0, 0, 150, 100}, {200, 0, 600, 400}, {0, 0, 150, 100}},
      // A wide strip: 600 x 120 would cut the face, so 1240 x 248, wider than
      // the picture: the picture stands in the middle of the strip.
      {"strip", f, 1000, 1000, {0, 0, 300, 60}, {0, 76, 1000, 248}, {300.0f * 120 / 1240, 0, 300.0f * 1000 / 1240, 60}},
      // A tall box asks for more than the picture's height: as tall as the
      // face's width allows (496 x 1488), the picture whole in it.
      {"tall", f, 1000, 1000, {0, 0, 100, 300}, {252, 0, 496, 1000}, {0, 300.0f * 488 / 1488, 100, 300.0f * 1000 / 1488}},
      // A face near the right edge: the crop is kept inside the picture.
      {"edge", {0.9f, 0.2f, 0.6f, 0.2f, 0.2f}, 800, 1000, {10, 20, 100, 100}, {320, 0, 480, 480}, {10, 20, 100, 100}},
      {"bad picture", f, 0, 1000, {0, 0, 100, 100}, {}, {}},
      {"bad box", f, 1000, 1000, {0, 0, 0, 100}, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const FighterFaces::Crop got = FighterFaces::crop(k.face, k.tw, k.th, k.into);
    EXPECT_TRUE(near(got.from, k.from)) << str(got.from);
    EXPECT_TRUE(near(got.into, k.at)) << str(got.into);
  }
  const FighterFaces::Crop none = FighterFaces::crop("nobody", 1000, 1000, {0, 0, 100, 100});
  const FighterFaces::Crop dflt = FighterFaces::crop(FighterFaces::FACE_DEFAULT, 1000, 1000, {0, 0, 100, 100});
  EXPECT_TRUE(near(none.from, dflt.from)) << "an id without an entry uses the default";
}

TEST(FighterFaceCrop, EveryFaceWholeAtEveryShape) {
  // From a wide strip to a tall box, on each fighter's own picture size.
  const float shapes[] = {4.0f, 2.13f, 1.5f, 1.125f, 1.0f, 0.92f, 0.5f};
  for (const auto& e : FighterFaces::FACE)
    for (float s : shapes) {
      SCOPED_TRACE(std::string(e.id) + " shape " + std::to_string(s));
      const float tw = 380.0f, th = 600.0f;
      const Rect r{0, 0, 100.0f * s, 100.0f};
      const FighterFaces::Crop c = FighterFaces::crop(e.face, tw, th, r);
      const Rect box = face_box(e.face, tw, th).intersect({0, 0, tw, th});
      EXPECT_TRUE(holds(c.from, box)) << str(c.from) << " misses the face " << str(box);
      EXPECT_TRUE(holds(r, c.into)) << str(c.into);
    }
}

// The table is measured on the pictures the game makes: each face box lies
// in the head at the figure's top, opaque and mostly skin or beard.
TEST(FighterFaceTable, FitsTheSplashPictures) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(QV_ASSET_DIR) / "splash";
  ASSERT_TRUE(fs::is_directory(dir)) << "no splash pictures in " << dir << " (build the splash_pictures target)";
  ASSERT_EQ(FighterFaces::FACE.size(), Defs::UNITS.size()) << "one face for each fighter";
  for (const auto& u : Defs::UNITS) {
    SCOPED_TRACE(std::string(u.id));
    const FighterFaces::Face f = FighterFaces::face_of(u.id);
    bool listed = false;
    for (const auto& e : FighterFaces::FACE) listed |= e.id == u.id;
    EXPECT_TRUE(listed) << "measured, not the default";
    const Image img = load_png(dir / (std::string(u.id) + ".png"));
    ASSERT_FALSE(img.pixels.empty());
    ASSERT_EQ(img.channels, 4);
    const Rect box = face_box(f, float(img.width), float(img.height));
    EXPECT_TRUE(holds({0, 0, float(img.width), float(img.height)}, box)) << str(box);
    EXPECT_LT(f.y, 0.34f) << "the head is in the figure's top third";
    int n = 0, solid = 0, skin = 0;
    for (int y = int(box.y); y < int(box.bottom()); ++y)
      for (int x = int(box.x); x < int(box.right()); ++x) {
        if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
        const uint8_t* p = &img.pixels[(std::size_t(y) * std::size_t(img.width) + std::size_t(x)) * 4];
        const int r = p[0], g = p[1], b = p[2];
        ++n;
        if (p[3] > 200) ++solid;
        if (p[3] > 200 && r > 140 && r - g >= 20 && g - b >= 10 && g > 70) ++skin;
      }
    ASSERT_GT(n, 0);
    EXPECT_GT(float(solid) / float(n), 0.85f) << "the face box stands on the figure";
    EXPECT_GT(float(skin) / float(n), 0.28f) << "the face box holds the face's skin";
  }
}

}  // namespace
}  // namespace qv
