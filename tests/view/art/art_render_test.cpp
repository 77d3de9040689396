// Pictures of the generated characters, drawn under Mesa into build/art/:
// the 25 looks in a row, each fighter in its own look and its three skins,
// every rig playing every clip at three phases, the gear, props and skin
// pieces, the skin stage, and the twelve fighters from the battle camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <functional>

#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/window/window.hpp"
#include "sim/defs.hpp"
#include "tests/platform/test_window.hpp"
#include "ui/ui.hpp"
#include "view/art/art.hpp"
#include "view/art/skin_data.hpp"
#include "view/art/skin_stage.hpp"

namespace qv {
namespace {

// The folder is created on each call, which does nothing when it exists, so any one of the tests
// can run alone.
std::filesystem::path out(const std::string& name) {
  auto d = std::filesystem::path(QV_BINARY_DIR) / "art";
  std::filesystem::create_directories(d);
  return d / name;
}

class ArtRender : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test draws without a context.
    ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
    Ui::set_asset_dir(QV_ASSET_DIR);
  }
};

// A studio: sky, ambient, sun with shadows, sand floor, a camera framing a
// figure of `height` metres.
struct Studio {
  Viewport3D view;
  // A plain pointer into the world, which owns the camera. It is valid only as long as the view
  // above.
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
  // Distance grows with height, so figures of different sizes fill a similar part of the picture.
  // For a height of 2.4 the camera is 6.72 m away at y 1.49, aimed at y 1.13, and sees about 3.6 m
  // from top to bottom.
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
    // Rounds up so that a part-filled last row still gets space: 48 tiles in 8 columns take 6
    // rows, and 49 would take 7.
    int rows = (n + cols - 1) / cols;
    img = Image(cols * tw, rows * th, 3);
  }
  // Tiles fill the sheet row by row: in 8 columns, tile 10 lands in column 2 of row 1. The index
  // must stay below the count given to the constructor, as it is not checked here. A tile larger
  // than its cell is cut off, and a smaller one leaves the rest of the cell as it was.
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

// Draws one character and then frees its node, so a character can be shot only once. With no clip
// named it plays the look's own idle, or "Idle" if the look has none.
Image shot(Studio& st, const Character& c, float height, const std::string& clip = "", float phase = -1) {
  st.view.world->add_child(c.node);
  if (c.anim) {
    std::string idle = c.look && c.look->contains("idle") ? (*c.look)["idle"].get<std::string>() : "Idle";
    std::string name = clip.empty() ? idle : clip;
    // A rig without the clip is drawn in the pose it was built with, and the test does not fail
    // for it.
    if (c.anim->has(name)) {
      c.anim->play(name);
      // A phase is a share of the clip, so 0.45 of a 2 second clip is 0.9 seconds in. The default
      // of -1 means a fixed 0.3 seconds.
      c.anim->advance(phase >= 0 ? phase * c.anim->length(name) : 0.3f);
    }
  }
  st.frame(height);
  EXPECT_TRUE(st.view.render());
  Image img = st.view.image(false);
  // The node has to leave the world after the picture is taken, or it would still stand in the
  // next shot from the same studio.
  c.node->free();
  return img;
}

float height_of(const LookPtr& look) {
  // A missing look or scale counts as 1, and a scale of 1.5 gives 3.45 m.
  float s = look && look->contains("scale") ? (*look)["scale"].get<float>() : 1.0f;
  return 2.3f * s;
}

TEST_F(ArtRender, LooksInARow) {
  const auto& looks = Art::LOOKS();
  Sheet sheet(int(looks.size()), 25, 160, 240);
  Studio st(160, 240);
  for (size_t i = 0; i < looks.size(); ++i) {
    Character c = Art::character(looks[i].id);
    ASSERT_TRUE(c.node);
    // Each figure is framed by its own scaled height, so the row does not show how large the looks
    // are next to each other.
    sheet.put(int(i), shot(st, c, height_of(c.look)));
  }
  ASSERT_TRUE(write_png(out("looks.png"), sheet.img));
}

TEST_F(ArtRender, FightersInTheirSkins) {
  // Twelve fighters with their own look and three skins make 48 tiles. Eight columns put two
  // fighters on each row, and the count must grow with the skin table.
  Sheet sheet(48, 8, 300, 400);
  Studio st(300, 400);
  int i = 0;
  for (const auto& f : SkinData::SKINS()) {
    sheet.put(i++, shot(st, Art::character(f.id), 2.4f));
    for (const auto& s : f.skins) sheet.put(i++, shot(st, Art::character(f.id, s.id), 2.4f));
  }
  ASSERT_TRUE(write_png(out("skins.png"), sheet.img));
}

TEST_F(ArtRender, EveryRigPlaysEveryClipAtThreePhases) {
  // Each model is paired with a character that wears it, because characters are built by id and
  // not by model.
  const std::vector<std::pair<const char*, const char*>> rigs = {
      {"Rogue_Hooded", "sayyaf"}, {"Knight", "faris"},  {"Barbarian", "bahhar"}, {"Mage", "hakeem"},
      {"Rogue", "kashshaf"},      {"Skeleton_Minion", "ghoul"}, {"Skeleton_Warrior", "brute"}, {"Skeleton_Mage", "warlock"}};
  for (const auto& [model, id] : rigs) {
    Character probe = Art::character(id);
    ASSERT_TRUE(probe.anim);
    std::vector<std::string> clips = probe.anim->names();
    ASSERT_EQ(clips.size(), 44u) << model;
    // 44 clips at three phases are 132 tiles. Twelve columns hold four clips a row, so a clip's
    // phases always stand side by side.
    Sheet sheet(int(clips.size()) * 3, 12, 120, 150);
    Studio st(120, 150);
    st.view.settings.msaa = 0;
    st.view.settings.shadows = false;
    int i = 0;
    for (const auto& clip : clips)
      for (float phase : {0.0f, 0.45f, 0.9f}) {
        // A new character is needed for every tile, since shot frees the node it draws.
        Character c = Art::character(id);
        c.node->scale = glm::vec3(1.0f);  // every rig at its own size
        sheet.put(i++, shot(st, c, 2.6f, clip, phase));
      }
    ASSERT_TRUE(write_png(out(std::string("clips_") + model + ".png"), sheet.img));
  }
}

// A piece alone, framed by its bounds.
Image piece_shot(Studio& st, const std::shared_ptr<Node3D>& n) {
  // The bounds are gathered before the piece is moved or added to the world, and the shift below
  // relies on that.
  Aabb b;
  for (MeshInstance* m : Art::meshes(*n))
    if (m->mesh) b.merge(m->mesh->bounds().transformed(m->global()));
  // Half the diagonal serves as a radius. The lower limit of 0.2 keeps the camera away from the
  // target when a piece is tiny or has no mesh.
  float r = std::max(0.2f, glm::length(b.size()) * 0.5f);
  glm::vec3 c = b.valid ? b.center() : glm::vec3(0);
  // Centres the piece over the origin at height r + 0.05. Half its height is never more than r, so
  // it clears the floor by at least 5 cm.
  n->position = {-c.x, r - c.y + 0.05f, -c.z};
  st.view.world->add_child(n);
  float d = r * 3.4f;
  st.cam->fov = 30;
  st.cam->position = glm::vec3(d * 0.5f, r + d * 0.45f, d * 0.8f);
  st.cam->look_at({0, r, 0});
  EXPECT_TRUE(st.view.render());
  Image img = st.view.image(false);
  n->free();
  return img;
}

TEST_F(ArtRender, GearPropsAndSkinPieces) {
  std::vector<std::string> paths;
  for (const char* d : {"trail", "props"})
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(QV_ASSET_DIR) / d))
      if (e.path().extension() == ".glb")  // the trail folder also holds the chapter maps
        paths.push_back(std::string("assets/") + d + "/" + e.path().filename().string());
  // Directory order is unspecified, so sorting keeps each piece at the same place from run to run.
  std::sort(paths.begin(), paths.end());
  Sheet sheet(int(paths.size()), 16, 128, 128);
  Studio st(128, 128, Color::rgb(0x2E2250));
  st.view.settings.msaa = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    auto n = Art::instance(paths[i]);
    // Without this check, a model that came out empty would only leave a blank tile in the sheet.
    ASSERT_GT(n->child_count(), 0u) << paths[i];
    sheet.put(int(i), piece_shot(st, n));
  }
  ASSERT_TRUE(write_png(out("pieces.png"), sheet.img));
}

TEST_F(ArtRender, TwelveFightersFromTheBattleCamera) {
  Studio st(1280, 720);
  // The battle camera: a 30 degree lens, pitched 44 degrees down, 29 m away.
  float pitch = glm::radians(44.0f);
  st.cam->fov = 30;
  // With a pitch of 44 degrees the camera stands about 20.1 m up and 20.9 m back, which is 29 m
  // from the origin.
  st.cam->position = {0, 29 * std::sin(pitch), 29 * std::cos(pitch)};
  st.cam->look_at({0, 0, 0});
  // Holds every character, animator included, until the shared picture has been drawn.
  std::vector<Character> keep;
  int i = 0;
  for (const auto& u : Defs::UNITS) {
    Character c = Art::character(u.id);
    auto* n = c.node.get();
    // The x positions run from -8.25 to 8.25 in steps of 1.5, centred on the camera, and z
    // alternates to form two rows.
    n->position = {-8.25f + 1.5f * float(i % 12), 0, i % 2 ? 1.2f : -1.2f};
    n->rotate_y(glm::radians(-20.0f + 40.0f * float(i % 3)));
    if (c.anim) {
      std::string run = i % 3 == 0 ? "Running_A" : c.look->contains("idle") ? (*c.look)["idle"].get<std::string>() : "Idle";
      c.anim->play(run);
      // Each fighter is advanced a little further than the last, so those playing the same clip do
      // not stand in the same pose.
      c.anim->advance(0.2f + 0.05f * float(i));
    }
    st.view.world->add_child(c.node);
    keep.push_back(c);
    ++i;
  }
  ASSERT_TRUE(st.view.render());
  Image img = st.view.image(false);
  ASSERT_TRUE(write_png(out("battle_camera.png"), img));
  // A fighter stands about 70 px tall at 720 lines.
  Vec2 foot = st.cam->project({0, 0, 0}), crown = st.cam->project({0, 2.05f, 0});
  // This tests the camera alone, not the drawn figures. At 29 m the lens sees about 15.5 m over
  // 720 lines. Seen from 44 degrees above, 2.05 m of height comes to about 72 px, well inside the
  // 15 px margin.
  EXPECT_NEAR(foot.y - crown.y, 70.0f, 15.0f);
}

}  // namespace
}  // namespace qv
