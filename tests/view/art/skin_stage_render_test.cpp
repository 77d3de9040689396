// The skin stage drawing under Mesa: a rarity-3 skin in colour and a locked
// one as a silhouette, written to build/art/.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/window/window.hpp"
#include "ui/ui.hpp"
#include "view/art/skin_stage.hpp"

namespace qv {
namespace {

std::filesystem::path out(const std::string& name) {
  auto d = std::filesystem::path(QV_BINARY_DIR) / "art";
  std::filesystem::create_directories(d);
  return d / name;
}

int lum(const Image& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
}

TEST(SkinStageRender, ARareSkinInColourAndALockedOneAsASilhouette) {
  ASSERT_TRUE(ensure_gl_context());
  Ui::set_asset_dir(QV_ASSET_DIR);
  SkinStage st;
  st.show_skin("faris", "sun");
  st.tick(0.5f);
  ASSERT_TRUE(st.view->render());
  Image lit = st.view->image(false);
  ASSERT_EQ(lit.width, 640);
  ASSERT_EQ(lit.height, 800);
  ASSERT_TRUE(write_png(out("stage_faris_sun.png"), lit));

  st.show_skin("faris", "sun", true);
  ASSERT_TRUE(st.view->render());
  Image dark = st.view->image(false);
  ASSERT_TRUE(write_png(out("stage_faris_sun_locked.png"), dark));
  // The figure's middle: coloured when open, near black when locked.
  Vec2 mid = st.view->world->find_as<Camera3D>("camera")->project({0, 1.2f, 0});
  EXPECT_GT(lum(lit, int(mid.x), int(mid.y)), 40);
  EXPECT_LT(lum(dark, int(mid.x), int(mid.y)), 30);

  // Resting keeps the last picture and draws nothing new.
  st.rest();
  uint64_t n = st.view->render_count();
  Viewport3D::render_all(*st.view);
  EXPECT_EQ(st.view->render_count(), n);
  EXPECT_TRUE(st.view->texture());
  st.show_skin("faris", "sun", true);
  Viewport3D::render_all(*st.view);
  EXPECT_EQ(st.view->render_count(), n + 1);
}

}  // namespace
}  // namespace qv
