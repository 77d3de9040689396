// Pictures of the generated characters, drawn under Mesa into build/art/:
// the 25 looks in a row, each fighter in its own look and its three skins,
// every rig playing every clip at three phases, the gear, props and skin
// pieces, the skin stage, and the twelve fighters from the battle camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/window/window.hpp"
#include "sim/defs.hpp"
#include "tests/platform/test_window.hpp"
#include "ui/ui.hpp"
#include "view/art.hpp"
#include "view/skin_data.hpp"
#include "view/skin_stage.hpp"

namespace qv {
namespace {

// Draws characters on a small 3D stage and pastes the pictures into PNG sheets under the build
// folder. A test keeps one Studio and one Sheet; shot() hangs a character in the studio, poses it,
// renders it and frees it again, which leaves the stage empty for the next. The checks cover that
// rendering and writing succeed, while no pixel is compared. All of it needs the GL context that
// ArtRender::SetUp asks for first.
std::filesystem::path out(const std::string& name) {
  auto d = std::filesystem::path(QV_BINARY_DIR) / "art";
  std::filesystem::create_directories(d);
  return d / name;
}

class ArtRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
    Ui::set_asset_dir(QV_ASSET_DIR);
  }
};

// A studio: sky, ambient, sun with shadows, sand floor, a camera framing a
// figure of `height` metres.
struct Studio {
  Viewport3D view;
  // Borrowed: the camera is a child of the world node, which keeps it alive as long as the studio.
  Camera3D* cam = nullptr;
  Studio(int w, int h, Color sky = Color::rgb(0xE7C48A)) : view(w, h) {
    Node3D& world = *view.world;
    auto env = std::make_shared<Environment>();
    env->background = sky;
    env->ambient = Color::rgb(0xD8D0F0);
    env->ambient_energy = 0.7f;
    env->tonemap = ToneMap::Filmic;
    env->glow = true;
    env->glow_intensity = 0.5f;
    world.add<WorldEnvironment>(env, "env");
    auto sun = world.add<DirectionalLight>("sun");
    sun->color = Color::rgb(0xFFF1D8);
    sun->energy = 1.3f;
    sun->set_euler(glm::radians(glm::vec3(-45, -30, 0)));
    sun->shadows = true;
    sun->shadow_opacity = 0.6f;
    Art::mesh(world, prim::plane({60, 60}), {0, 0, 0}, Color::rgb(0xD9B97F));
    auto c = world.add<Camera3D>("cam");
    c->current = true;
    cam = c.get();
  }
  // Distance and aim grow with the height, so large and small figures fill the tile alike. A
  // height of 2.3 puts the camera 6.49 m away at 1.43 m, looking at 1.08 m.
  void frame(float height, float yaw_deg = 20) {
    float d = height * 2.3f + 1.2f;
    float a = glm::radians(yaw_deg);
    cam->fov = 30;
    cam->position = {std::sin(a) * d, height * 0.62f, std::cos(a) * d};
    cam->look_at({0, height * 0.47f, 0});
  }
};

// Pastes tiles into one sheet, `cols` a row.
struct Sheet {
  Image img;
  int tw, th, cols;
  Sheet(int n, int cols_, int tw_, int th_) : tw(tw_), th(th_), cols(cols_) {
    // Rounds up so that a part-filled last row gets its space: 25 tiles at 13 a row give 37 / 13 =
    // 2 rows.
    int rows = (n + cols - 1) / cols;
    img = Image(cols * tw, rows * th, 3);
  }
  // A tile larger than its place is trimmed and a smaller one leaves the rest untouched. The index
  // itself is not checked, so it must stay below the n given to the constructor.
  void put(int i, const Image& tile) {
    int ox = (i % cols) * tw, oy = (i / cols) * th;
    for (int y = 0; y < th && y < tile.height; ++y)
      for (int x = 0; x < tw && x < tile.width; ++x) {
        const uint8_t* s = tile.at(x, y);
        uint8_t* d = img.at(ox + x, oy + y);
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
  }
};

// Uses the character up, since its node is freed at the end. An empty clip means the look's own
// idle, or "Idle" if the look names none. A negative phase means 0.3 s into the clip, otherwise it
// is a fraction of the clip's length.
Image shot(Studio& st, const Character& c, float height, const std::string& clip = "", float phase = -1) {
  st.view.world->add_child(c.node);
  if (c.anim) {
    std::string idle = c.look && c.look->contains("idle") ? (*c.look)["idle"].get<std::string>() : "Idle";
    std::string name = clip.empty() ? idle : clip;
    // A rig without the named clip is drawn in the pose it was made in.
    if (c.anim->has(name)) {
      c.anim->play(name);
      c.anim->advance(phase >= 0 ? phase * c.anim->length(name) : 0.3f);
    }
  }
  st.frame(height);
  EXPECT_TRUE(st.view.render());
  Image img = st.view.image(false);
  // Without this the figure would stand in every later picture of the same studio.
  c.node->free();
  return img;
}

float height_of(const LookPtr& look) {
  // A look without a scale counts as 1, so 1.3 gives a frame for 2.99 m.
  float s = look && look->contains("scale") ? (*look)["scale"].get<float>() : 1.0f;
  return 2.3f * s;
}

TEST_F(ArtRender, LooksInARow) {
  const auto& looks = Art::LOOKS();
  Sheet sheet(int(looks.size()), 13, 160, 240);
  Studio st(160, 240);
  for (size_t i = 0; i < looks.size(); ++i) {
    Character c = Art::character(looks[i].id);
    ASSERT_TRUE(c.node);
    sheet.put(int(i), shot(st, c, height_of(c.look)));
  }
  ASSERT_TRUE(write_png(out("looks.png"), sheet.img));
}

TEST_F(ArtRender, FightersInTheirSkins) {
  // Twelve fighters with four pictures each, the own look and three skins, make 48 tiles, two
  // fighters to a row. The number has to grow with the skin list, as put() writes by index.
  Sheet sheet(48, 8, 200, 280);
  Studio st(200, 280);
  int i = 0;
  for (const auto& f : SkinData::SKINS()) {
    sheet.put(i++, shot(st, Art::character(f.id), 2.4f));
    for (const auto& s : f.skins) sheet.put(i++, shot(st, Art::character(f.id, s.id), 2.4f));
  }
  ASSERT_TRUE(write_png(out("skins.png"), sheet.img));
}

}  // namespace
}  // namespace qv
