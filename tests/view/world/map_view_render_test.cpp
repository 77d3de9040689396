// Pictures of the map world drawn under Mesa into build/mapview/: every
// layout from the battle camera and from above, by day and at dusk, the wide
// land with its props mask on and off, the masks themselves, the three mine
// styles and a sheet of the generated pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/window/window.hpp"
#include "ui/settings.hpp"
#include "ui/ui.hpp"
#include "view/art/art.hpp"
#include "view/art/mine_art.hpp"
#include "tests/view/world/map_fixture.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

using map_test::circle;

// Makes the folder on every call, so a test can save a picture without preparing anything; a
// folder that already exists is no error.
std::filesystem::path out(const std::string& name) {
  auto d = std::filesystem::path(QV_BINARY_DIR) / "mapview";
  std::filesystem::create_directories(d);
  return d / name;
}

// Quality, PHONE, PROPS_GROUND and the renderer's clock are process-wide, so they are set before a
// test builds its map. TearDown puts back the first three, even when an ASSERT has left the test
// early.
class MapViewRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
    Ui::set_asset_dir(QV_ASSET_DIR);
    Settings::forced = {{"quality", 2}};
    MapView::PHONE = true;
    MapView::PROPS_GROUND = true;
    // Pins the shared clock, so pictures do not depend on how long earlier tests ran.
    Renderer::shared().time = 3.0;
  }
  void TearDown() override {
    Settings::forced = Json::object();
    MapView::PHONE = false;
    MapView::PROPS_GROUND = true;
  }
};

// One built map in its own viewport with a camera. The constructor ends in battle(), so a Shot can
// be saved at once; battle() and above() only move the camera and never rebuild the map.
struct Shot {
  Viewport3D view;
  std::shared_ptr<MapView> map;
  Camera3D* cam = nullptr;
  Shot(int w, int h, const std::string& key) : view(w, h) {
    map = std::make_shared<MapView>();
    view.world->add_child(map);
    map->build(MapData::build(1, key));
    auto c = view.world->add<Camera3D>("cam");
    c->current = true;
    cam = c.get();
    battle();
  }
  // The battle camera: 30 degree lens, 44 degree pitch, 29 m away.
  void battle(Vec2 at = {0.0f, 0.0f}) {
    // Set again on each call because above() leaves the camera orthogonal.
    cam->projection = Camera3D::Projection::Perspective;
    cam->fov = 30;
    float p = glm::radians(44.0f);
    glm::vec3 t = MapView::v3(at);
    // Sine and cosine of the pitch split the 29 m into about 20.1 up and 20.9 back along +Z, so
    // the distance to the target stays 29 wherever it lies.
    cam->position = t + glm::vec3(0, std::sin(p) * 29, std::cos(p) * 29);
    cam->look_at(t);
  }
  void above() {
    float h = float(map->map->half);
    cam->projection = Camera3D::Projection::Orthogonal;
    cam->size = 2 * h + 6;
    // The camera hangs 250 up, so the far plane has to lie beyond that for the ground to be drawn.
    cam->far = 600;
    cam->position = {0, 250, 0.01f};
    // The view runs almost straight down, nearly parallel to a vertical up vector, so -Z is given
    // as up; it also puts -Z at the top of the picture.
    cam->look_at({0, 0, 0}, {0, 0, -1});
  }
  // A failed render stops here and writes no picture.
  bool save(const std::string& name) { return view.render() && view.save_png(out(name)); }
};

const char* KEYS[] = {"oasis", "ruins", "souq", "deera", "wadi", "arena", "arena2", "arena_ford", "arena_souq",
                      "arena_dunes", "arena_caravan"};

TEST_F(MapViewRender, EveryLayoutFromTheBattleCameraAndFromAbove) {
  for (const char* key : KEYS) {
    SCOPED_TRACE(key);
    Shot s(1280, 720, key);
    ASSERT_TRUE(s.save(std::string(key) + "_battle.png"));
    // Read before the view from above is rendered, so the count belongs to the battle picture.
    const RenderStats& st = Renderer::shared().stats();
    EXPECT_GT(st.draws, 3);
    s.above();
    ASSERT_TRUE(s.save(std::string(key) + "_above.png"));
    Image img = s.view.image(false);
    // Something other than the sky was drawn in the middle.
    const uint8_t* c = img.at(img.width / 2, img.height / 2);
    // The three channels are summed: a pixel of 20, 20, 20 gives 60 and still fails.
    EXPECT_GT(int(c[0]) + c[1] + c[2], 60);
  }
}

TEST_F(MapViewRender, FordAndItsIslandPlazaSeenClose) {
  // The ford next to the island and the mine's plaza where the water begins.
  Shot s(1280, 720, "arena_ford");
  // front() on an empty list is undefined, so the test stops here if the layout has no shallows.
  ASSERT_FALSE(s.map->map->shallows.empty());
  const WaterBox& ford = s.map->map->shallows.front();
  s.battle({ford.c.x, ford.c.y});
  ASSERT_TRUE(s.save("ford_close.png"));
  s.battle({4.0f, 0.0f});
  ASSERT_TRUE(s.save("ford_plaza_edge.png"));
}

TEST_F(MapViewRender, ArenaAtDusk) {
  Shot s(960, 540, "arena_dunes");
  for (float k : {0.0f, 0.5f, 1.0f}) {
    s.map->set_dusk(k);
    char name[64];
    std::snprintf(name, sizeof name, "arena_dunes_dusk_%.1f.png", double(k));
    ASSERT_TRUE(s.save(name));
  }
  Shot f(960, 540, "arena_ford");
  f.map->set_dusk(0.5f);
  ASSERT_TRUE(f.save("arena_ford_dusk_0.5.png"));
  Shot o(960, 540, "oasis");
  o.map->set_dusk(0.5f);
  ASSERT_TRUE(o.save("oasis_dusk_0.5.png"));
}

TEST_F(MapViewRender, WideLandWithAndWithoutTheMask) {
  {
    Shot s(1280, 720, "deera");
    s.above();
    ASSERT_TRUE(s.save("deera_mask_on.png"));
    ASSERT_TRUE(write_png(out("deera_props_mask.png"), s.map->props_mask.to_rgb()));
  }
  // Read from a static, so it must change before the next Shot builds its map, and go back to true
  // before the oasis one below.
  MapView::PROPS_GROUND = false;
  Shot s(1280, 720, "deera");
  s.above();
  ASSERT_TRUE(s.save("deera_mask_off.png"));
  MapView::PROPS_GROUND = true;
  Shot o(512, 256, "oasis");
  ASSERT_TRUE(write_png(out("oasis_props_mask.png"), o.map->props_mask.to_rgb()));
}

TEST_F(MapViewRender, MineStylesSideBySide) {
  Viewport3D view(1200, 500);
  auto map = std::make_shared<MapView>();
  view.world->add_child(map);
  // build() is not used here: light and ground are laid directly and the mines are the only pieces
  // added.
  map->_light();
  map->_ground();
  const char* styles[3] = {"mine", "geode", "vault"};
  for (int i = 0; i < 3; ++i) {
    // Seeded afresh for each style, so all three draw from the same random sequence and reordering
    // them changes nothing.
    Rng r(5);
    auto rec = MineArt::build(styles[i], r);
    rec.node->position = {float(i - 1) * 9.0f, 0, 0};
    map->add_child(rec.node);
    map->_disc({float(i - 1) * 9.0f, 0.0f}, 4.0f, 4.0f, 0.015f, Color::rgb(0xE3D2B0), 48);
  }
  auto cam = view.world->add<Camera3D>("cam");
  cam->current = true;
  cam->fov = 30;
  cam->position = {0, 11, 26};
  cam->look_at({0, 1.2f, 0});
  ASSERT_TRUE(view.render());
  ASSERT_TRUE(view.save_png(out("mine_styles.png")));
}

TEST_F(MapViewRender, SheetOfPieces) {
  Viewport3D view(1600, 900);
  auto map = std::make_shared<MapView>();
  view.world->add_child(map);
  // The sheet needs its own map record because the boulder entries below change its name while
  // they run.
  map->map = std::make_shared<MapData>(MapData::build(1, "arena_caravan"));
  map->_light();
  map->_ground();
  std::vector<std::function<void(Vec2)>> pieces;
  auto rock = [&](double r, bool mesa) {
    // Copies r and mesa, since the returned function runs in the loop below, long after this
    // call's arguments are gone.
    return [=](Vec2 p) {
      MapCircle c = circle(p, r, "rock");
      c.mesa = mesa;
      map->_rock(c);
    };
  };
  pieces.push_back(rock(2.5, false));
  pieces.push_back(rock(3.2, true));
  for (int v = 0; v < 6; ++v)
    pieces.push_back([=](Vec2 p) {
      MapCircle c = circle(p, 1.0, "palm");
      c.variant = v;
      map->_palm(c);
    });
  for (int v = 0; v < 3; ++v)
    pieces.push_back([=](Vec2 p) {
      MapCircle c = circle(p, 0.9, "boulder");
      c.variant = v;
      // The name is switched only around this call, so these three boulders are built under
      // "arena" and the next entry under "arena_caravan".
      map->map->name = "arena";
      map->_boulder(c);
      map->map->name = "arena_caravan";
    });
  pieces.push_back([=](Vec2 p) { map->_boulder(circle(p, 0.8, "boulder")); });
  pieces.push_back([=](Vec2 p) { map->_caravan_dune(p, 3.0f, 0.4f, 0.33f); });
  pieces.push_back([=](Vec2 p) { map->_lake(circle(p, 3.0, "lake")); });
  pieces.push_back([=](Vec2 p) {
    MapZone z;
    z.c = p;
    z.rx = 3;
    z.ry = 2.2;
    map->_quicksand(z);
  });
  pieces.push_back([=](Vec2 p) {
    MapZone z;
    z.c = p;
    z.rx = 3;
    z.ry = 2.5;
    map->_reeds(z);
  });
  pieces.push_back([=](Vec2 p) {
    MapZone z;
    z.c = p;
    z.rx = 3;
    z.ry = 2.5;
    z.dry = true;
    map->_reeds(z);
  });
  pieces.push_back([=](Vec2 p) {
    map->_flame(*map, MapView::v3(p, 0.1f), 2.5f);
    map->_embers(*map, MapView::v3(p, 0.7f), 1.2f);
    map->_glow_pool(p, 5.0f);
  });
  const int cols = 6;
  for (size_t i = 0; i < pieces.size(); ++i) {
    // The 18 pieces fill three rows of six, 9 apart and centred on the origin: piece 0 lands at
    // (-22.5, -9), piece 7 at (-13.5, 0). Adding pieces beyond 18 starts a row at y = 18. The cast
    // to float comes before the subtraction, as the unsigned index would otherwise mix into it.
    float x = (float(i % cols) - 2.5f) * 9.0f, y = (float(i / cols) - 1.0f) * 9.0f;
    pieces[i]({x, y});
  }
  map->_weld();
  auto cam = view.world->add<Camera3D>("cam");
  cam->current = true;
  cam->fov = 30;
  float p = glm::radians(44.0f);
  // Same pitch as the battle camera, but 82 away to take in the whole grid.
  cam->position = {0, std::sin(p) * 82, std::cos(p) * 82};
  cam->look_at({0, 0, 0});
  ASSERT_TRUE(view.render());
  ASSERT_TRUE(view.save_png(out("pieces.png")));
}

// Every view of a land shares one ground stack and noise picture: a lobby
// built again after a battle decodes and uploads none of them again.
TEST_F(MapViewRender, GroundPicturesAreSharedBetweenViews) {
  // Throws, and so fails the test, if the material has no ground_tex or it holds another type.
  auto ground = [](MapView& m) { return std::get<TextureArrayPtr>(m.ground_mat->params.at("ground_tex")); };
  // All three stay alive together, so equal pointers below mean real sharing and not a reused
  // address. Nothing is rendered, hence the tiny size.
  Shot a(64, 64, "oasis"), b(64, 64, "ruins"), wide(64, 64, "deera");
  ASSERT_TRUE(ground(*a.map) && a.map->noise_tex);
  EXPECT_EQ(ground(*a.map).get(), ground(*b.map).get());
  EXPECT_EQ(a.map->noise_tex.get(), b.map->noise_tex.get());
  // The wide land has a stack of its own, with five layers against two.
  EXPECT_NE(ground(*wide.map).get(), ground(*a.map).get());
  EXPECT_EQ(ground(*wide.map)->layers(), 5);
  EXPECT_EQ(ground(*a.map)->layers(), 2);
}

}  // namespace
}  // namespace qv
