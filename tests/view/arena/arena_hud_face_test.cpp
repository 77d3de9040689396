// The arena heads-up layer reads the fighters' face table of ui/ itself.
#include "view/arena/arena_hud.hpp"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ArenaHudFace, IsTheSharedTableNotACopy) {
  EXPECT_EQ(ArenaHud::FACE.data(), FighterFaces::FACE.data());
  const ArenaHud::Face rami = ArenaHud::face_of("rami");
  EXPECT_EQ(rami.x, FighterFaces::face_of("rami").x);
  EXPECT_EQ(rami.y, FighterFaces::face_of("rami").y);
  const ArenaHud::Face none = ArenaHud::face_of("nobody");
  EXPECT_EQ(none.w, ArenaHud::FACE_DEFAULT.w);
  EXPECT_EQ(none.x, 0.5f);
}

}  // namespace
}  // namespace qv
