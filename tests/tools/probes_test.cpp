// The map render probes' plain rules: which maps a cost run measures and
// through which camera, the ground shots' spot specifications, the first
// feature of each kind, and the triangle dump's records.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "core/files.hpp"
#include "platform/scene/mesh.hpp"
#include "platform/scene/visual.hpp"
#include "tools/pictures/probes.hpp"

namespace qv {
namespace {

namespace probes = pics::probes;
namespace fs = std::filesystem;

// Checks the probe helpers on small inputs, so that map names, camera figures, parsed specs and
// dump bytes can be compared with numbers worked out by hand. The cost run is followed from names
// to maps, then from a map to its CostGrid and from that grid to the camera's targets. The dump
// check goes furthest: it builds a node tree, gathers its triangles, writes them to a temporary
// folder and reads the bytes back. The tests share no state and can run in any order.
TEST(MapProbes, CostRunsMeasureTheDefaultsByShortNameAndArenasAfter) {
  const std::vector<std::string> all = probes::default_maps();
  ASSERT_EQ(all, (std::vector<std::string>{"oasis+big", "ruins+big", "souq+big", "deera", "wadi"}));
  struct Case {
    std::vector<std::string> names, want;
  };
  // Names come back in the order of the default list, not of the request: wadi, ruins gives
  // ruins+big, wadi. Arena names follow the defaults even when asked for first. A request that
  // matches nothing gives an empty run; the full list belongs to the empty request.
  const Case cases[] = {
      {{}, all},
      {{"oasis"}, {"oasis+big"}},
      {{"oasis+big"}, {}},  // the filter reads short names
      {{"wadi", "ruins"}, {"ruins+big", "wadi"}},
      {{"arena_town", "souq"}, {"souq+big", "arena_town"}},
      {{"elsewhere"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(probes::cost_maps(c.names), c.want) << c.names.size();
}

TEST(MapProbes, CostGridFramesArenaYardsWithTheArenaCamera) {
  const MapData town = MapData::build(1, "arena_town");
  // The name begins like the arena's, but this is a big map, so it must get the shared pitch and
  // distance and a reach taken from its bound.
  ASSERT_TRUE(town.big);
  const probes::CostGrid g = probes::cost_grid(town);
  EXPECT_FLOAT_EQ(g.pitch, probes::PITCH);
  EXPECT_FLOAT_EQ(g.dist, probes::DIST);
  EXPECT_NEAR(g.reach.x, 0.92 * town.bound, 1e-4);

  const MapData yard = MapData::build(1, "arena");
  const probes::CostGrid y = probes::cost_grid(yard);
  EXPECT_FLOAT_EQ(y.pitch, 56.0f);
  EXPECT_FLOAT_EQ(y.dist, 37.5f);
  EXPECT_NEAR(y.reach.x, 0.92 * yard.yard.x, 1e-4);
  EXPECT_NEAR(y.reach.y, 0.92 * yard.yard.y, 1e-4);

  const std::vector<Vec2> t = probes::cost_targets(y);
  // Five places along x times five along z. Neighbours stand half a reach apart, at -1, -0.5, 0,
  // 0.5 and 1 times the reach.
  ASSERT_EQ(t.size(), 25u);
  EXPECT_NEAR(t.front().x, -y.reach.x, 1e-4);
  EXPECT_NEAR(t[1].y, -y.reach.y / 2, 1e-4);  // z runs inner
  EXPECT_NEAR(t.back().x, y.reach.x, 1e-4);
}

TEST(MapProbes, BattleEyeStandsBehindAndAboveTheTarget) {
  // At 44 degrees and 30 m the eye rises 30 * sin = 20.84 and backs off 30 * cos = 21.58 along +z,
  // ending near (2, 21.44, 18.58). The target's own height is added in.
  const glm::vec3 e = probes::battle_eye({2, 0.6f, -3}, 44.0f, 30.0f);
  EXPECT_NEAR(e.x, 2.0f, 1e-5);
  EXPECT_NEAR(e.y, 0.6f + 30.0f * std::sin(glm::radians(44.0f)), 1e-4);
  EXPECT_NEAR(e.z, -3.0f + 30.0f * std::cos(glm::radians(44.0f)), 1e-4);
}

TEST(MapProbes, GroundSpecsNeedMapAndBothCoordinates) {
  struct Case {
    const char* spec;
    bool ok;
    float x, z, dist, height;
  };
  // Distance and height are optional and default to 30 and 0.6. An empty map name, a zero or NaN
  // distance and a sixth field each refuse the whole spec.
  const Case cases[] = {
      {"oasis:1:2", true, 1, 2, 30, 0.6f},
      {"souq+big:-4.5:6:24", true, -4.5f, 6, 24, 0.6f},
      {"wadi:0:0:18:2.5", true, 0, 0, 18, 2.5f},
      {"oasis:1", false, 0, 0, 0, 0},
      {"oasis", false, 0, 0, 0, 0},
      {":1:2", false, 0, 0, 0, 0},
      {"oasis:a:2", false, 0, 0, 0, 0},
      {"oasis:1:2:0", false, 0, 0, 0, 0},
      {"oasis:1:2:nan", false, 0, 0, 0, 0},
      {"oasis:1:2:3:4:5", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto g = probes::parse_ground(c.spec);
    ASSERT_EQ(g.has_value(), c.ok) << c.spec;
    // A refused spec has no value to read; the zeros in its row are fillers.
    if (!g) continue;
    EXPECT_FLOAT_EQ(g->x, c.x) << c.spec;
    EXPECT_FLOAT_EQ(g->z, c.z) << c.spec;
    EXPECT_FLOAT_EQ(g->dist, c.dist) << c.spec;
    EXPECT_FLOAT_EQ(g->height, c.height) << c.spec;
  }
}

TEST(MapProbes, SpotsKeepTheFirstOfEachKindInOrderOfDiscovery) {
  MapData m;
  MapZone awning;
  awning.c = {9, 9};
  awning.awning = true;
  MapZone reeds;
  reeds.c = {1, 2};
  reeds.rx = 3;
  reeds.ry = 5;
  // The awning stands first so that taking the first zone blindly would give (9, 9) instead of (1,
  // 2).
  m.reeds = {awning, reeds};
  MapZone sand;
  sand.c = {-4, 4};
  sand.rx = 2;
  sand.ry = 1;
  m.quicksand = {sand};
  auto circle = [](Vec2 c, double r, const char* kind, bool lit) {
    MapCircle k;
    k.c = c;
    k.r = r;
    k.kind = kind;
    k.lit = lit;
    return k;
  };
  // The pillar at (8, 8) repeats a kind already found, while the lit one counts as a kind of its
  // own. The palm gives no spot.
  m.circles = {circle({5, 5}, 2, "pillar", false), circle({6, 6}, 0, "fire", false),
               circle({7, 7}, 1.5, "pillar", true), circle({8, 8}, 3, "pillar", false),
               circle({0, 9}, 1, "palm", false)};
  m.decor = {{"plaza", {3, 3}, 0, 2.0, 0}, {"torch", {-1, -1}, 0, 1.0, 0}, {"torch", {-2, -2}, 0, 1.0, 0}};

  const std::vector<probes::Spot> s = probes::spots(m);
  std::vector<std::string> kinds;
  for (const auto& p : s) kinds.push_back(p.kind);
  // The torch comes before the plaza although the decor list holds the plaza first, so the map's
  // list order does not settle this alone.
  EXPECT_EQ(kinds, (std::vector<std::string>{"reeds", "quicksand", "pillar", "fire", "lit_pillar", "torch", "plaza"}));
  // A zone's distance grows with its larger radius: the reeds' 3 and 5 give 10 + 1.6 * 5 = 18.
  EXPECT_FLOAT_EQ(s[0].dist, 10.0f + 1.6f * 5.0f);  // the awning is passed over
  EXPECT_EQ(s[0].at, (Vec2{1, 2}));
  EXPECT_FLOAT_EQ(s[1].dist, 10.0f + 1.6f * 2.0f);
  EXPECT_FLOAT_EQ(s[2].dist, 9.0f + 2.4f * 2.0f);
  EXPECT_FLOAT_EQ(s[3].dist, 9.0f + 2.4f * 1.0f);  // no radius counts as 1
  EXPECT_EQ(s[5].at, (Vec2{-1, -1}));
  EXPECT_FLOAT_EQ(s[6].dist, 10.0f + 1.4f * 2.0f);
  for (const auto& p : s) EXPECT_TRUE(probes::is_kind(p.kind)) << p.kind;
}

TEST(MapProbes, TriangleDumpWritesEachDrawnTriangleInWorldSpace) {
  auto world = std::make_shared<Node3D>("world");
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "plate";
  mesh->add_surface(flat_material(Color::white()));
  mesh->add_surface();
  mesh->add_surface();  // empty: no triangle
  // The references are taken once the three surfaces exist, since adding another could move them.
  Surface& tri = mesh->surfaces[0];
  tri.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
  tri.indices = {0, 1, 2, 1, 3, 2, 0};  // two triangles and a trailing index
  Surface& lines = mesh->surfaces[1];
  lines.primitive = PrimitiveType::Lines;
  lines.positions = {{0, 0, 0}, {1, 1, 1}};
  mesh->changed();
  auto group = std::make_shared<Node3D>("group");
  group->position = {10, 0, 0};
  world->add_child(group);
  auto mi = std::make_shared<MeshInstance>(mesh, "plate");
  mi->position = {0, 2, 0};
  group->add_child(mi);
  // The same mesh seen through glass, and once hidden.
  auto glass = std::make_shared<MeshInstance>(mesh, "glass");
  glass->surface_overrides = {flat_material(Color(1, 1, 1, 0.5f))};
  glass->material_override = flat_material(Color::white());
  world->add_child(glass);
  auto hidden = std::make_shared<MeshInstance>(mesh, "hidden");
  hidden->visible = false;
  world->add_child(hidden);

  const probes::TriDump d = probes::gather(*world, fs::path("/nowhere"));
  // Two triangles from the plate and two from the glass. The line surface, the empty one and the
  // hidden instance add none.
  ASSERT_EQ(d.triangles(), 4);
  ASSERT_EQ(d.drawings.size(), 2u);
  EXPECT_EQ(d.drawings[0]["path"], "group/plate");
  EXPECT_EQ(d.drawings[0]["clear"], false);
  EXPECT_EQ(d.drawings[0]["surface"], 0);
  EXPECT_EQ(d.drawings[0]["copies"], 1);
  // The triangles lie flat at y = 0; the line surface is what reaches y = 1.
  EXPECT_EQ(d.drawings[0]["src"], "Mesh 1.0x1.0x1.0");  // made in code: its class and size
  EXPECT_EQ(d.drawings[1]["clear"], true);             // the surface's own override wins
  // The second triangle's corners in world space: (11, 2, 0), (11, 2, 1), (10, 2, 1).
  const float* t1 = d.data.data() + 10;
  // A record is ten floats: three corners of x, y, z, then the drawing's number. So t1[5] is the
  // second corner's z and t1[9] the drawing.
  EXPECT_FLOAT_EQ(t1[0], 11.0f);
  EXPECT_FLOAT_EQ(t1[1], 2.0f);
  EXPECT_FLOAT_EQ(t1[5], 1.0f);
  EXPECT_FLOAT_EQ(t1[9], 0.0f);
  EXPECT_FLOAT_EQ(d.data.back(), 1.0f);

  // The process id keeps runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("qv_probes_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_TRUE(probes::write_dump(d, dir, "plate"));
  std::ifstream in(dir / "plate.tri", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 4u * 40u);
  const unsigned char* last = reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size() - 4;
  // Joining the bytes by shifts reads them as little-endian whatever the host's own order.
  const uint32_t u = uint32_t(last[0]) | uint32_t(last[1]) << 8 | uint32_t(last[2]) << 16 | uint32_t(last[3]) << 24;
  float f = 0;
  std::memcpy(&f, &u, 4);
  EXPECT_FLOAT_EQ(f, 1.0f);  // little-endian, the drawing's number last
  const Json list = json_read_file(dir / "plate.json");
  EXPECT_EQ(list.size(), 2u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv
