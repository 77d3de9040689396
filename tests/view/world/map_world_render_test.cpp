// Pictures of the built towns, decor, gates, storm and flood into
// build/mapview/: the souq's doors mid-fall, a town street, the ruins at
// night, the fort floor, the dressed caravan road, the square storm by day,
// at night and in a flash, the flood in eight frames, and a sheet of every
// thing builder.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/window/window.hpp"
#include "ui/settings.hpp"
#include "ui/ui.hpp"
#include "view/art/art.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

// Gives a path in the picture folder and creates the folder if need be; an existing one is no
// error. The flood test writes its text log through here as well.
std::filesystem::path out(const std::string& name) {
  auto d = std::filesystem::path(QV_BINARY_DIR) / "mapview";
  std::filesystem::create_directories(d);
  return d / name;
}

// Draws real frames through an offscreen GL context. Without a context the ASSERT in SetUp fails
// and the test body does not run. Quality 2 turns shadows and glow on, and the shared renderer's
// clock is set to a fixed time, so two pictures within a test differ through what the test changed
// and not through moving water or fire. Tests that run the flood set that clock themselves.
class MapWorldRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
    Ui::set_asset_dir(QV_ASSET_DIR);
    Settings::forced = {{"quality", 2}};
    MapView::PHONE = false;
    // The renderer is shared between tests, and the flood tests leave it at their last frame's
    // time.
    Renderer::shared().time = 3.0;
  }
  void TearDown() override { Settings::forced = Json::object(); }
};

// One viewport with a built map and a camera in its world. The test changes the map through `map`,
// aims with look() and then renders. The viewport's world holds the camera node, so the bare `cam`
// pointer is good for as long as the Shot lives.
struct Shot {
  Viewport3D view;
  std::shared_ptr<MapView> map;
  Camera3D* cam = nullptr;
  Shot(int w, int h, const MapData& m) : view(w, h) {
    map = std::make_shared<MapView>();
    view.world->add_child(map);
    map->build(m);
    auto c = view.world->add<Camera3D>("cam");
    c->current = true;
    c->far = 500;
    cam = c.get();
    look({0, 0});
  }
  // A camera `dist` metres from the target at `pitch` degrees, turned `yaw`.
  void look(Vec2 at, float dist = 29, float pitch = 44, float yaw = 0, float fov = 30) {
    cam->fov = fov;
    // Yaw 0 puts the camera on the +z side and yaw 90 on the +x side. With the default 29 m and 44
    // degrees it stands 20.1 m up and 20.9 m back from the target.
    float p = glm::radians(pitch), y = glm::radians(yaw);
    glm::vec3 t = MapView::v3(at);
    cam->position = t + glm::vec3(std::sin(y) * std::cos(p) * dist, std::sin(p) * dist, std::cos(y) * std::cos(p) * dist);
    cam->look_at(t);
  }
  // Renders again on each call, so changes to the map since the last picture are in it. If
  // rendering fails, no file is written.
  bool save(const std::string& name) { return view.render() && view.save_png(out(name)); }
  // Share of pixels that differ from `other` by more than a little.
  static double changed(const Image& a, const Image& b) {
    // Pictures of different sizes count as wholly changed, which also keeps the loop below from
    // reading past the shorter one.
    if (a.width != b.width || a.height != b.height) return 1.0;
    size_t n = 0;
    // Steps over RGBA pixels and leaves alpha out. The three differences are added up: 8 + 8 + 8 =
    // 24 still counts as equal, 9 + 8 + 8 = 25 as changed.
    for (size_t i = 0; i + 3 < a.pixels.size(); i += 4)
      if (std::abs(int(a.pixels[i]) - int(b.pixels[i])) + std::abs(int(a.pixels[i + 1]) - int(b.pixels[i + 1])) +
              std::abs(int(a.pixels[i + 2]) - int(b.pixels[i + 2])) > 24)
        ++n;
    return double(n) / double(a.pixels.size() / 4);
  }
};

TEST_F(MapWorldRender, SouqArchesWithDoorsMidFall) {
  MapData m = MapData::build(1, "souq");
  ASSERT_FALSE(m.gates.empty());
  Shot s(1280, 720, m);
  const SouqGate g = m.gates[0];
  // Looks at the gate's broad side: from +z when it is wider in x, otherwise from +x. Seen from
  // its end a door would hardly show.
  s.look(g.c, 24, 26, g.h.x > g.h.y ? 0.0f : 90.0f, 40);
  // The comma runs render() first and then reads the picture. Reading without it would give the
  // frame before.
  Image before = (s.view.render(), s.view.image(false));
  // Shuts the gates in the map data that the view holds. The call with 0 seconds must then report
  // each of them, and the next one lets the doors fall for 0.2 s so that they are caught halfway.
  s.map->map->shut_gates(int(m.gates.size()));
  EXPECT_EQ(s.map->update_gates(0.0).size(), m.gates.size());
  s.map->update_gates(0.2);
  ASSERT_TRUE(s.save("souq_gates_falling.png"));
  EXPECT_GT(Shot::changed(before, s.view.image(false)), 0.01);  // the doors show
  s.look({0, 0}, 60, 50, 20);
  ASSERT_TRUE(s.save("souq_town.png"));
}

TEST_F(MapWorldRender, TownStreetOfVariedTones) {
  MapData m = MapData::build(1, "arena_town");
  Shot s(1280, 720, m);
  // The first row house and its street.
  Vec2 at{0, 0};
  // Stops at the first house with a lean. If the layout had none, the picture would be of the
  // town's centre.
  for (const MapRect& r : m.rects)
    if (r.kind == "house" && r.lean) {
      at = r.c;
      break;
    }
  s.look(at, 30, 32, 25, 40);
  ASSERT_TRUE(s.save("town_street.png"));
  s.look({0, 0}, 70, 55, 0, 40);
  ASSERT_TRUE(s.save("town_above.png"));
}

// The picture is meant to be looked at: the test itself only asserts that the frames render and
// can be saved. Dusk is set before each picture is taken.
TEST_F(MapWorldRender, RuinsAtNightWithLitPillars) {
  MapData m = MapData::build(1, "wadi");
  Shot s(1280, 720, m);
  s.map->set_dusk(1.0f);
  s.look({50, 60}, 34, 38, 200, 40);
  ASSERT_TRUE(s.save("ruins_night.png"));
  MapData r = MapData::build(1, "ruins");
  Shot t(1280, 720, r);
  t.map->set_dusk(1.0f);
  t.look({0, 0}, 40, 45, 0, 40);
  ASSERT_TRUE(t.save("ruins_map_night.png"));
}

TEST_F(MapWorldRender, WideLandFortFloor) {
  Shot s(1280, 720, MapData::build(1, "deera"));
  s.look({0, 0}, 40, 55, 0, 40);
  ASSERT_TRUE(s.save("deera_fort_floor.png"));
}

TEST_F(MapWorldRender, CaravanDressed) {
  MapData m = MapData::build(1, "arena_caravan");
  Shot s(1280, 720, m);
  s.look({0, 0}, 80, 60, 0, 45);
  ASSERT_TRUE(s.save("caravan_dressed.png"));
  s.look(m.road_at(20), 22, 35, 40, 40);
  ASSERT_TRUE(s.save("caravan_road.png"));
}

TEST_F(MapWorldRender, SquareStormByDayAtNightAndInAFlash) {
  MapData m = MapData::build(1, "arena");
  Shot s(1280, 720, m);
  s.look({0, 0}, 75, 42, 0, 45);
  // The reference without a storm, taken from the same camera, so that what changes is the storm.
  Image clear = (s.view.render(), s.view.image(false));
  s.map->set_storm(true, 24, true, 16, {2, 0}, {4, 2});
  ASSERT_TRUE(s.save("storm_day.png"));
  EXPECT_GT(Shot::changed(clear, s.view.image(false)), 0.05);
  s.map->set_dusk(1.0f);
  ASSERT_TRUE(s.save("storm_night.png"));
  // The flash is compared with this night picture and not with the day, whose difference would be
  // mostly darkness. It lights a small part of the frame, hence the lower limit of 0.005.
  Image night = s.view.image(false);
  s.map->wall_param("flash", 1.0f);
  s.map->wall_param("flash_at", glm::vec2(2, -24));
  ASSERT_TRUE(s.save("storm_flash.png"));
  EXPECT_GT(Shot::changed(night, s.view.image(false)), 0.005);
  // The flash stays on until it is set back, and would otherwise show in the last picture too.
  s.map->wall_param("flash", 0.0f);
  s.map->set_dusk(0.0f);
  s.map->set_storm(true, 30, false);
  ASSERT_TRUE(s.save("storm_ring.png"));
}

TEST_F(MapWorldRender, FloodInEightFrames) {
  MapData m = MapData::build(1, "wadi");
  m.flood_at = 20.0;
  Shot s(1280, 720, m);
  std::ofstream told(out("flood_told.txt"));
  struct Frame {
    const char* name;
    double time;
    Vec2 at;
    float dist, pitch, yaw;
  };
  // The time the flood's head needs to a point is its distance along the flow divided by the
  // speed, added to the start at 20. At 6 m/s, for example, a point 60 m down would be reached at
  // 30. The frames are timed from these moments, so they follow if the speed or the course
  // changes.
  const double head_isle = 20.0 + s.map->map->flow_top / MapData::FLOOD_SPEED;
  const double head_sink = 20.0 + s.map->map->flow_len / MapData::FLOOD_SPEED;
  // Frames must be in order of time, since each one goes on from where the last one stopped.
  const Frame frames[] = {
      {"flood_0_dry", 10.0, {0, -80}, 45, 40, 0},
      {"flood_1_trickle", 17.0, {0, -80}, 45, 40, 0},
      {"flood_2_gates_up", 20.7, {0, -94}, 30, 22, 20},
      {"flood_3_head_at_island", head_isle + 0.3, {0, -15}, 40, 45, 0},
      {"flood_4_logs_and_spray", head_isle + 2.2, {0, 0}, 40, 50, 0},
      {"flood_5_swirl_at_sink", head_sink + 1.0, {0, 88}, 30, 45, 0},
      {"flood_6_wet_bed", head_sink + 8.0, {0, -40}, 45, 45, 0},
      {"flood_7_puddles", head_sink + 40.0, {0, -40}, 30, 50, 0},
  };
  double last = 0;
  std::vector<std::string> words;
  for (const Frame& f : frames) {
    // Walk the clock up to the frame so the told words come in order.
    for (double t = last; t < f.time; t += 0.1) {
      std::string_view w = s.map->update_wadi(t, 0.1, Vec2{0, 0});
      if (!w.empty()) {
        // Stored as a string of its own, so the list does not depend on how long the returned view
        // stays valid.
        words.emplace_back(w);
        told << t << " " << w << "\n";
      }
    }
    last = f.time;
    // The steps of 0.1 s may stop a little off the frame's time. A last update with no time
    // passing sets the water for exactly that moment, and the renderer's clock is set to match.
    s.map->update_wadi(f.time, 0.0, Vec2{0, 0});
    Renderer::shared().time = f.time;
    s.look(f.at, f.dist, f.pitch, f.yaw, 40);
    ASSERT_TRUE(s.save(std::string(f.name) + ".png")) << f.name;
  }
  // The exact list: each word is told once and in this order, however many steps are taken. A word
  // repeated on every step would fail here.
  EXPECT_EQ(words, (std::vector<std::string>{"warn", "open", "left"}));
  s.look({0, -20}, 230, 70, 0, 45);
  ASSERT_TRUE(s.save("wadi_valley.png"));
}

TEST_F(MapWorldRender, FloodSeenCloseWhereItsSurfacesMeet) {
  // Close looks where the bed's strips, the sheet's head, the pool under the
  // gates and the sink meet: the seams a player sees standing there.
  MapData m = MapData::build(1, "wadi");
  m.flood_at = 20.0;
  Shot s(1280, 720, m);
  const double head_isle = 20.0 + m.flow_top / MapData::FLOOD_SPEED;
  const double head_sink = 20.0 + m.flow_len / MapData::FLOOD_SPEED;
  struct Frame {
    const char* name;
    double time;
    Vec2 at;
    float dist, pitch, yaw;
  };
  const Vec2 head = s.map->map->flow_point(m.flow_top - 0.3 * MapData::FLOOD_SPEED + 0.3 * MapData::FLOOD_SPEED);
  const Frame frames[] = {
      {"flood_close_bank", head_isle + 0.3, {-7, -19}, 16, 50, 0},
      {"flood_close_head", head_isle + 0.3, head, 14, 30, 0},
      {"flood_close_pool", 21.5, {0, -90}, 16, 35, 15},
      {"flood_close_sink", head_sink + 1.0, {2, 89}, 16, 50, 0},
  };
  for (const Frame& f : frames) {
    // Runs just the 3 s before the frame, about thirty steps, and not the whole flood. That gives
    // the moving parts time to build up.
    for (double t = f.time - 3.0; t < f.time; t += 0.1) s.map->update_wadi(t, 0.1, Vec2{0, 0});
    s.map->update_wadi(f.time, 0.0, Vec2{0, 0});
    Renderer::shared().time = f.time;
    s.look(f.at, f.dist, f.pitch, f.yaw, 40);
    ASSERT_TRUE(s.save(std::string(f.name) + ".png")) << f.name;
  }
}

// The head's spray on both arms round the island shows whole over the water
// sheet: the sheet's strips never paint over a puff (they cut it along a
// straight line), so the spray changes about as many pixels with the sheet
// shown as with it hidden.
TEST_F(MapWorldRender, TheHeadsSprayShowsWholeOverTheSheet) {
  MapData m = MapData::build(1, "wadi");
  m.flood_at = 20.0;
  Shot s(640, 360, m);
  const double at = 20.0 + m.flow_top / MapData::FLOOD_SPEED + 0.3;
  for (double t = at - 3.0; t < at; t += 0.1) s.map->update_wadi(t, 0.1, Vec2{0, 0});
  s.map->update_wadi(at, 0.0, Vec2{0, 0});
  Renderer::shared().time = at;
  s.look(s.map->map->flow_point(m.flow_top), 14, 30, 0, 40);
  // Measures how much of the picture the spray makes up by rendering with and without it. Each
  // puff then gets back the visibility it had, so that the second call starts from the same state.
  auto spray_share = [&] {
    std::vector<bool> shown;
    for (auto& p : s.map->spray) shown.push_back(p.node->visible);
    Image with = (s.view.render(), s.view.image(false));
    for (auto& p : s.map->spray) p.node->visible = false;
    Image without = (s.view.render(), s.view.image(false));
    for (size_t i = 0; i < shown.size(); ++i) s.map->spray[i].node->visible = shown[i];
    return Shot::changed(with, without);
  };
  const double over_sheet = spray_share();
  s.map->flood_sheet->visible = false;
  const double bare = spray_share();
  // With no spray in view both shares would be near zero and the comparison below would mean
  // nothing.
  ASSERT_GT(bare, 0.01) << "no spray in sight";
  // If the spray alone changes 4% of the picture, it must still change more than 3.4% with the
  // sheet shown.
  EXPECT_GT(over_sheet, 0.85 * bare) << "the sheet hides part of the spray";
}

TEST_F(MapWorldRender, QuietWaterDrawsNothing) {
  // A sheet with no head, tail or trickle and jets and a swirl at flow 0 are
  // fully transparent: shown or hidden, the picture is the same.
  Shot s(640, 360, MapData::build(1, "wadi"));
  s.look({0, -92}, 26, 30, 10, 40);
  // Long before any flood, and with no time passing, so the sheet, the jets and the swirl stand at
  // their resting values. They are then shown by hand to see whether those values really draw
  // nothing.
  s.map->update_wadi(5, 0.0);
  Image hidden = (s.view.render(), s.view.image(false));
  s.map->flood_sheet->visible = true;
  for (auto& j : s.map->jets) j->visible = true;
  Image shown = (s.view.render(), s.view.image(false));
  // Exactly zero, so there is no pixel whose channels differ by more than 24 in sum.
  EXPECT_EQ(Shot::changed(hidden, shown), 0.0);
  s.look(MapData::WADI_SINK, 20, 50, 0, 40);
  s.map->funnel->visible = false;
  hidden = (s.view.render(), s.view.image(false));
  s.map->funnel->visible = true;
  shown = (s.view.render(), s.view.image(false));
  EXPECT_EQ(Shot::changed(hidden, shown), 0.0);
  // A bed never opened shows its dry colours: the same as one long dry.
  s.look({0, -60}, 26, 50, 0, 40);
  s.map->bed_mat->set_param("opened", -1000.0f);
  Image never = (s.view.render(), s.view.image(false));
  s.map->bed_mat->set_param("opened", 5000.0f);
  Image dry = (s.view.render(), s.view.image(false));
  EXPECT_EQ(Shot::changed(never, dry), 0.0);
  s.map->bed_mat->set_param("opened", 30.0f);
  Image wet = (s.view.render(), s.view.image(false));
  // Shows that the parameter does reach the shader. If it were ignored, the equality above would
  // hold for no reason.
  EXPECT_GT(Shot::changed(never, wet), 0.01);
}

TEST_F(MapWorldRender, SheetOfThingBuilders) {
  Viewport3D view(1920, 1080);
  auto map = std::make_shared<MapView>();
  view.world->add_child(map);
  // The map is set by hand and build() is not called, so the light, the ground and the things from
  // the list are all there is.
  map->map = std::make_shared<MapData>(MapData::build(1, "oasis"));
  map->_light();
  map->_ground();
  const std::vector<std::pair<const char*, double>> kinds = {
      {"rock_arch", 0.6}, {"hoodoo", 1.0}, {"well", 1.0}, {"cart", 1.0}, {"arch", 1.0}, {"statue", 1.0},
      {"column_down", 1.0}, {"bones", 1.0}, {"crystal", 1.0}, {"dead_tree", 1.0}, {"wreck", 1.0}, {"salt", 1.0},
      {"stonewall", 4.6}, {"fountain", 1.0}, {"pool", 2.0}, {"tuft", 1.0}, {"bush", 1.0}, {"banner", 1.0},
      {"carpet", 1.0}, {"flowers", 1.0}, {"lily", 1.0}, {"boat", 1.0}, {"lanterns", 5.0}, {"planks", 5.0},
      {"dune", 3.0}, {"gate", 1.0}, {"torch", 1.0}, {"plaza", 3.5}, {"square", 3.5}, {"paving", 3.0},
      {"edge_rock", 1.5}, {"dry_grass", 1.0}, {"pebble", 1.0}, {"cactus", 1.0}, {"pot", 1.0}, {"barrels", 1.0}};
  const int cols = 6;
  for (size_t i = 0; i < kinds.size(); ++i) {
    DecorItem d;
    d.kind = kinds[i].first;
    d.scale = kinds[i].second;
    // Six columns, 11 m apart and centred on the origin: item 0 lies at (-27.5, -27.5) and item 7
    // at (-16.5, -16.5). The row comes from whole-number division, and the 36 kinds fill six rows.
    d.pos = {(float(i % cols) - 2.5f) * 11.0f, (float(i / cols) - 2.5f) * 11.0f};
    // Variants 0 and 1 take turns. With six columns, the ones in a column share a variant.
    d.variant = int(i % 2);
    map->_decor(d);
  }
  map->_weld();
  auto cam = view.world->add<Camera3D>("cam");
  cam->current = true;
  cam->fov = 34;
  cam->far = 500;
  cam->position = {0, 70, 80};
  cam->look_at({0, 0, 4});
  ASSERT_TRUE(view.render() && view.save_png(out("things_sheet.png")));
  // The first two rows up close.
  cam->position = {0, 16, 2};
  cam->look_at({0, 0, -22});
  ASSERT_TRUE(view.render() && view.save_png(out("things_close.png")));
}

TEST_F(MapWorldRender, SheetOfFloodValleyBuilders) {
  Viewport3D view(1920, 1080);
  auto map = std::make_shared<MapView>();
  view.world->add_child(map);
  map->map = std::make_shared<MapData>(MapData::build(1, "wadi"));
  map->_light();
  map->_ground();
  struct Item {
    const char* kind;
    Vec2 pos;
    double rot, scale;
    int variant;
  };
  const Item items[] = {{"winch", {-36, -14}, 0, 1, 0},      {"sink", {-18, -14}, 0, 1, 0},   {"wadi_bridge", {0, -14}, 90, 1, 0},
                        {"noria", {18, -14}, 0, 1, 0},       {"cistern", {36, -14}, 0, 1, 0}, {"aqueduct", {-27, 8}, 0, 13.5, 0},
                        {"facade", {-4, 8}, 0, 1, 0},        {"facade", {12, 8}, 0, 1, 1},    {"flood_post", {26, 8}, 0, 1, 0},
                        {"island", {0, 40}, 0, 1, 0},        {"dam", {0, -60}, 0, 1, 0}};
  for (const Item& it : items) map->_decor(DecorItem{it.kind, it.pos, it.rot, it.scale, it.variant});
  // Before the wheel and the capstans are added, because the weld would merge their meshes into
  // its cells and free the nodes that have to turn.
  map->_weld();
  // The wheel and capstans are the live pieces' (after the weld).
  for (auto& w : map->winches) {
    // The winch keeps the pointer besides the tree, so its capstan can be reached later without
    // searching for it.
    w.capstan = MapView::painted("wadi_capstan.glb");
    w.capstan->position = MapView::v3(w.pos);
    map->add_child(w.capstan);
  }
  auto wheel = MapView::painted("wadi_noria_wheel.glb");
  wheel->position = MapView::v3(Vec2{18, -14}, 2.9f);
  map->add_child(wheel);
  auto cam = view.world->add<Camera3D>("cam");
  cam->current = true;
  cam->fov = 40;
  cam->far = 500;
  cam->position = {0, 55, 70};
  cam->look_at({0, 0, -6});
  ASSERT_TRUE(view.render() && view.save_png(out("wadi_things_sheet.png")));
  // One entry for the one winch in the list, and the post's glow was made by the flood_post item.
  EXPECT_EQ(map->winches.size(), 1u);
  EXPECT_TRUE(map->post_glow);
}

}  // namespace
}  // namespace qv
