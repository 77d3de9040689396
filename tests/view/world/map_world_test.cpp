// The built towns, decor, gates, storm and flood, headless: house looks and
// town tones, crenels and walls, towers, the decor dispatcher and its pieces,
// the caravan dressing, thing builders, falling gate doors, the storm's
// truth table and curtains, the flood's phases, moving works and loops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "tests/view/art/art_fixture.hpp"
#include "tests/view/world/map_fixture.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

using art_test::ArtTest;
using art_test::LogCapture;
using map_test::circle;
using map_test::rect;

bool near(Color a, Color b, float eps = 1.5f / 255) {
  return std::fabs(a.r - b.r) < eps && std::fabs(a.g - b.g) < eps && std::fabs(a.b - b.b) < eps;
}

class MapWorldTest : public ArtTest {
 protected:
  void SetUp() override {
    ArtTest::SetUp();
    Settings::forced = Json::object();
    MapView::WELD = true;
  }
  void TearDown() override { MapView::WELD = true; }
  static MapData blank(const std::string& name = "test") {
    MapData m;
    m.name = name;
    m.key = name;
    return m;
  }
  // A view holding only the map record, for calling pieces one by one.
  static std::shared_ptr<MapView> holder(const MapData& m) {
    auto v = std::make_shared<MapView>();
    v->map = std::make_shared<MapData>(m);
    return v;
  }
  static std::vector<MeshInstance*> direct_meshes(Node& n) {
    std::vector<MeshInstance*> out;
    n.for_children([&](Node& c) {
      if (c.kind() == NodeKind::Mesh) out.push_back(static_cast<MeshInstance*>(&c));
    });
    return out;
  }
  static std::set<uint32_t> vertex_colours(Node& n) {
    std::set<uint32_t> out;
    for (MeshInstance* mi : direct_meshes(n))
      for (const Surface& s : mi->mesh->surfaces)
        for (glm::vec4 c : s.colors)
          out.insert(uint32_t(std::lround(c.r * 255)) << 16 | uint32_t(std::lround(c.g * 255)) << 8 | uint32_t(std::lround(c.b * 255)));
    return out;
  }
  static uint32_t hex(Color c) {
    return uint32_t(std::lround(c.r * 255)) << 16 | uint32_t(std::lround(c.g * 255)) << 8 | uint32_t(std::lround(c.b * 255));
  }
};

// ---- buildings -------------------------------------------------------------------------

TEST_F(MapWorldTest, HouseLookNumbersAndTheirColours) {
  struct Case {
    Vec2 c;
    int look;
  };
  for (const Case& k : {Case{{0, 0}, 0}, Case{{1, 0}, 17979}}) EXPECT_EQ(MapView::house_look(k.c), k.look);
  // (1, 0): tone 3, trim TRIM, band #E9DFC9, door #5E7A3A, on a painted row house.
  MapData m = blank();
  MapRect r = rect({1, 0}, {2.5f, 2.5f}, "house");
  r.height = 3.5;
  r.lean = true;
  m.rects.push_back(r);
  auto v = holder(m);
  auto h = v->_house(r);
  auto cols = vertex_colours(*h);
  for (Color want : {MapView::TOWN_TONES[3].wall, MapView::TOWN_TONES[3].foot, MapView::TRIM, Color::rgb(0xE9DFC9),
                     Color::rgb(0x5E7A3A), Color::rgb(0x5E7A3A).darkened(0.3f)})
    EXPECT_TRUE(cols.count(hex(want))) << Art::hex(want);
  EXPECT_FALSE(cols.count(0xC9452F));  // the diamonds are the plain houses'
  // At most two meshes with the one paint material, shadows only from the wall and foot.
  auto parts = direct_meshes(*h);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]->material_override, v->_paint_mat);
  EXPECT_EQ(parts[1]->material_override, v->_paint_mat);
  EXPECT_TRUE(parts[0]->cast_shadow);
  EXPECT_FALSE(parts[1]->cast_shadow);
  for (glm::vec4 c : parts[0]->mesh->surfaces[0].colors) {
    Color cc(c.r, c.g, c.b);
    EXPECT_TRUE(near(cc, MapView::TOWN_TONES[3].wall) || near(cc, MapView::TOWN_TONES[3].foot));
  }
}

TEST_F(MapWorldTest, TouchingRowHousesTakeTheNextFreeToneAndKeepTheRest) {
  // Find two touching houses whose hashes give the same tone.
  MapData m = blank();
  bool found = false;
  for (int i = 0; i < 400 && !found; ++i) {
    Vec2 a{float(i) * 0.37f, 3.0f}, b{a.x + 4.5f, 3.0f};
    if (MapView::house_look(a) % 4 != MapView::house_look(b) % 4) continue;
    for (Vec2 c : {a, b}) {
      MapRect r = rect(c, {2, 2}, "house");
      r.lean = true;
      m.rects.push_back(r);
    }
    found = true;
  }
  ASSERT_TRUE(found);
  // A plain house in between plays no part.
  m.rects.push_back(rect({0, -40}, {2, 2}, "house"));
  auto looks = MapView::town_looks(m);
  ASSERT_EQ(looks.size(), 2u);
  Vec2 a = m.rects[0].c, b = m.rects[1].c;
  int ka = MapView::house_look(a), kb = MapView::house_look(b);
  EXPECT_EQ(looks.at({a.x, a.y}), ka);
  int got = looks.at({b.x, b.y});
  EXPECT_EQ(got % 4, (kb % 4 + 1) % 4);
  EXPECT_EQ(got / 4, kb / 4);  // trim, band and door as hashed
  // Moved 2 m apart they no longer touch and keep their own tones.
  m.rects[1].c.x += 2.0f;
  Vec2 b2 = m.rects[1].c;
  EXPECT_EQ(MapView::town_looks(m).at({b2.x, b2.y}), MapView::house_look(b2));
}

TEST_F(MapWorldTest, CrenelsAndWalls) {
  auto v = std::make_shared<MapView>();  // the lobby: no map, parts stay apart
  auto crenels = [&](Node& n, float y) {
    int c = 0;
    for (MeshInstance* mi : direct_meshes(n))
      if (std::fabs(mi->position.y - y) < 1e-4f && mi->rotation == glm::quat(1, 0, 0, 0)) ++c;
    return c;
  };
  struct Case {
    float w;
    int front;  // on each of front and back
  };
  for (const Case& k : {Case{2.3f, 0}, Case{5.0f, 4}}) {
    MapRect r = rect({0, 0}, {k.w / 2, 1.15f}, "house");
    r.height = 3.0;
    auto h = v->_house(r);
    EXPECT_EQ(crenels(*h, 3.94f), 2 * k.front) << k.w;
    EXPECT_GT(h->child_count(), 20u);  // separate parts
  }
  // Row houses space their crenels 1.6 m apart: 5 m wide has 2 a side, 3.3 m
  // has 1, so the painted meshes differ by two prisms.
  auto painted_vertices = [&](float w) {
    MapData m = blank();
    MapRect r = rect({0, 0}, {w / 2, 1.15f}, "house");
    r.height = 3.0;
    r.lean = true;
    m.rects.push_back(r);
    auto h = holder(m)->_house(r);
    size_t n = 0;
    for (MeshInstance* mi : direct_meshes(*h)) n += mi->mesh->surfaces[0].positions.size();
    return n;
  };
  EXPECT_EQ(painted_vertices(5.0f) - painted_vertices(3.3f), 2 * prim::prism({1, 1, 1})->surfaces[0].positions.size());
  // A wall 4 m long: five crenels at -1.6 .. 1.6.
  auto w = v->_wall(rect({0, 0}, {2.0f, 0.3f}, "wall"));
  std::vector<float> xs;
  for (MeshInstance* mi : direct_meshes(*w))
    if (std::fabs(mi->position.y - 2.04f) < 1e-4f) xs.push_back(mi->position.x);
  ASSERT_EQ(xs.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(xs[size_t(i)], -1.6f + 0.8f * float(i), 1e-5f);
  // Along the second axis: turned, and lifted 6 mm so crossing walls never fight.
  MapRect side = rect({5, 0}, {0.3f, 2.0f}, "wall");
  side.tall = true;
  auto s = v->_wall(side);
  EXPECT_NEAR(glm::degrees(2 * std::acos(s->rotation.w)), 90.0f, 1e-3f);
  EXPECT_EQ(s->scale, glm::vec3(1.0f, 1.9f, 1.7f));
  EXPECT_NEAR(direct_meshes(*s)[0]->position.y, (1.7f + 0.006f) / 2, 1e-6f);
}

TEST_F(MapWorldTest, TowersFaceAwayFromTheCentre) {
  auto v = std::make_shared<MapView>();
  struct Case {
    Vec2 c;
    float yaw;
  };
  for (const Case& k : {Case{{0, 0}, 0}, Case{{0.05f, 0.05f}, 0}, Case{{10, 0}, 90}, Case{{0, -10}, 180}}) {
    auto t = v->_tower(circle(k.c, 3.8, "tower"));
    glm::vec3 front = t->rotation * glm::vec3(0, 0, 1);
    glm::vec3 want(std::sin(glm::radians(k.yaw)), 0, std::cos(glm::radians(k.yaw)));
    EXPECT_NEAR(glm::distance(front, want), 0.0f, 1e-4f) << k.c.x << "," << k.c.y;
    EXPECT_FLOAT_EQ(t->scale.x, 2.0f);
  }
}

// ---- decor ------------------------------------------------------------------------------

TEST_F(MapWorldTest, DispatcherCasesAndUnknownKinds) {
  struct Case {
    std::string map;
    std::string kind;
    Vec2 pos;
    double scale;
    size_t added;          // direct children added
    std::string first;     // name of the first added node ("" any)
  };
  const Case cases[] = {
      {"test", "road", {0, 0}, 2.6, 0, ""},
      {"test", "no_such_thing", {0, 0}, 1, 0, ""},
      {"deera", "plaza", {0, 0}, 20, 1, "FortFloor"},
      {"deera", "plaza", {30, 0}, 6, 16, ""},
      {"test", "plaza", {0, 0}, 6, 16, ""},
      {"test", "pot", {0, 0}, 7, 1, "pot_large"},
      {"test", "square", {0, 0}, 4, 3, ""},
      {"test", "paving", {0, 0}, 4, 3, ""},
      {"test", "bridge", {0, 0}, 1, 1, "Bridge"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.map + " " + k.kind);
    auto v = holder(blank(k.map));
    DecorItem d;
    d.kind = k.kind;
    d.pos = k.pos;
    d.scale = k.scale;
    size_t before = v->child_count();
    v->_decor(d);
    ASSERT_EQ(v->child_count() - before, k.added);
    if (!k.first.empty()) {
      EXPECT_EQ(v->child(before)->name, k.first);
    }
  }
  EXPECT_EQ(MapView::thing_builder("road"), nullptr);
  EXPECT_NE(MapView::thing_builder("planks"), nullptr);
  // "pot" keeps 2.5 whatever the scale; "barrels" keeps its model's colours.
  auto v = holder(blank());
  DecorItem pot{"pot", {0, 0}, 0, 9, 0};
  v->_decor(pot);
  EXPECT_FLOAT_EQ(static_cast<Node3D*>(v->child(0))->scale.x, 2.5f);
  DecorItem barrels{"barrels", {0, 0}, 0, 1, 0};
  v->_decor(barrels);
  auto plain = Art::prop("assets/props/barrel_small.glb");
  auto got = Art::meshes(*v->child(1));
  auto want = Art::meshes(*plain);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i]->material_for(0), want[i]->material_for(0));
}

TEST_F(MapWorldTest, RuinsAwningsTentsAndPillars) {
  auto v = holder(blank());
  // A short ruin keeps two segments; a square one runs along z on its taller foot.
  struct Case {
    Vec2 h;
    bool along_z;
    float foot;
    int segments_at_least;
  };
  for (const Case& k : {Case{{1.0f, 0.4f}, false, 0.35f, 2}, Case{{2.0f, 2.0f}, true, 0.357f, 3}}) {
    auto g = v->_ruin(rect({0, 0}, k.h, "ruin"));
    EXPECT_EQ(std::fabs(g->rotation.w) < 0.9f, k.along_z);
    auto parts = direct_meshes(*g);
    EXPECT_NEAR(parts[0]->position.y, k.foot / 2 - 0.005f, 1e-6f);
    int segs = 0;
    for (MeshInstance* mi : parts) segs += std::fabs(mi->position.z) < 1e-6f && mi->position.y > 0.5f && mi->position.y < 3.0f;
    EXPECT_GE(segs, k.segments_at_least);
  }
  // Awnings: rx = ry runs along x; a short one still has four stripes.
  MapZone z;
  z.c = {0, 0};
  z.rx = z.ry = 1.5;
  z.awning = true;
  size_t before = v->child_count();
  auto a = v->_awning(z);
  EXPECT_EQ(v->child_count() - before, 2u);  // the shade disc and the group
  EXPECT_NEAR(a->rotation.w, 1.0f, 1e-6f);
  int stripes = 0;
  for (MeshInstance* mi : direct_meshes(*a)) stripes += std::fabs(mi->position.y - 3.1f) < 1e-5f;
  EXPECT_EQ(stripes, 4);
  // A tent at the origin keeps yaw 0; elsewhere it faces the centre.
  EXPECT_NEAR(v->_tent(circle({0, 0}, 1.9, "tent"))->rotation.w, 1.0f, 1e-6f);
  glm::vec3 f = v->_tent(circle({10, 0}, 1.9, "tent"))->rotation * glm::vec3(0, 0, 1);
  EXPECT_NEAR(f.x, -1.0f, 1e-5f);
  // A lit pillar takes no whole-or-broken draw: its column's turn is the first draw.
  v->rng.seed(11);
  MapCircle lit = circle({0, 0}, 0.65, "pillar");
  lit.lit = true;
  auto p = v->_pillar(lit);
  Rng ref(11);
  float yaw = 360.0f * float(ref.randf());
  auto* col = static_cast<Node3D*>(p->child(0));
  EXPECT_EQ(col->name, "ruin_column");
  EXPECT_NEAR(glm::degrees(2 * std::acos(std::min(1.0f, std::fabs(col->rotation.w)))), std::fmod(yaw, 360.0f) > 180 ? 360 - yaw : yaw, 0.01f);
}

TEST_F(MapWorldTest, CaravanDressingIsItsOwnAndBounded) {
  MapData m = MapData::build(1, "arena_caravan");
  auto a = std::make_shared<MapView>(), b = std::make_shared<MapView>();
  a->build(m);
  b->build(m);
  EXPECT_EQ(a->dressed_bones, b->dressed_bones);
  EXPECT_EQ(a->dressed_bushes, b->dressed_bushes);
  EXPECT_EQ(a->child_count(), b->child_count());
  EXPECT_EQ(a->rng.state(), b->rng.state());
  EXPECT_LE(a->dressed_bones, 10);
  EXPECT_LE(a->dressed_bushes, 70);
  EXPECT_LE(a->dressing_tries_bones, 200);
  EXPECT_LE(a->dressing_tries_bushes, 400);
  EXPECT_GT(a->dressed_bushes, 0);
  // The view's own generator is untouched by the dressing: dressing again
  // leaves it where it was.
  uint64_t s = a->rng.state();
  a->_caravan_dress();
  EXPECT_EQ(a->rng.state(), s);
  // No open spot anywhere: nothing is placed and the caps hold.
  MapData crowded = m;
  crowded.bound = 2.0;
  auto c = holder(crowded);
  c->_caravan_dress();
  EXPECT_EQ(c->dressed_bones, 0);
  EXPECT_EQ(c->dressed_bushes, 0);
  EXPECT_EQ(c->dressing_tries_bones, 200);
  EXPECT_EQ(c->dressing_tries_bushes, 400);
}

TEST_F(MapWorldTest, ThingBuildersOfPrimitives) {
  struct Case {
    std::string kind;
    double scale;
    int cylinders, balls, boxes;
  };
  const Case cases[] = {
      {"planks", 0.5, 2, 0, 0},  // no planks, one pair of posts
      {"planks", 5.0, 6, 0, 8},
      {"lanterns", 0.4, 2, 7, 1},
      {"lanterns", 12.0, 2, 7, 1},
      {"banner", 1.0, 1, 1, 3},
      {"carpet", 1.0, 0, 0, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind + " " + std::to_string(k.scale));
    auto v = holder(blank());
    DecorItem d{k.kind, {0, 0}, 0, k.scale, 0};
    v->_decor(d);
    ASSERT_EQ(v->child_count(), 1u);
    int cyl = 0, ball = 0, box = 0;
    for (MeshInstance* mi : direct_meshes(*v->child(0))) {
      const std::string& n = mi->mesh->name;
      cyl += n == "cylinder";
      ball += n == "sphere";
      box += n == "box";
    }
    EXPECT_EQ(cyl, k.cylinders);
    EXPECT_EQ(ball, k.balls);
    EXPECT_EQ(box, k.boxes);
  }
  // Crystals: a, b, a glowing blue, violet, blue.
  struct Crystal {
    int variant;
    const char* model;
    glm::vec3 glow;
  };
  for (const Crystal& k : {Crystal{0, "canyon_crystal_a", {0.4f, 0.85f, 1.0f}}, Crystal{1, "canyon_crystal_b", {0.75f, 0.5f, 1.0f}},
                           Crystal{2, "canyon_crystal_a", {0.4f, 0.85f, 1.0f}}}) {
    auto v = holder(blank());
    DecorItem d{"crystal", {0, 0}, 0, 1, k.variant};
    v->_decor(d);
    ASSERT_EQ(v->child_count(), 2u);
    EXPECT_EQ(v->child(0)->name, k.model);
    auto* pool = static_cast<MeshInstance*>(v->child(1));
    auto tint = std::get<glm::vec3>(pool->material_override->params.at("tint"));
    glm::vec3 want(srgb_to_linear(k.glow.r), srgb_to_linear(k.glow.g), srgb_to_linear(k.glow.b));
    EXPECT_NEAR(glm::distance(tint, want), 0.0f, 1e-4f);
  }
}

// ---- generated models ------------------------------------------------------------------

TEST_F(MapWorldTest, GeneratedMapModelsCarryWhatTheViewReadsFromThem) {
  const char* painted[] = {"fort_tower", "fort_wall", "fire_torch", "fire_pit", "fire_brazier", "camp_tent", "camp_well",
                           "camp_cart", "ruin_column", "ruin_column_broken", "ruin_arch", "ruin_arch_fallen", "ruin_statue",
                           "ruin_statue_broken", "ruin_drums", "canyon_arch", "canyon_hoodoo", "canyon_skeleton",
                           "canyon_crystal_a", "canyon_crystal_b", "marsh_tree_a", "marsh_tree_b", "marsh_wreck", "marsh_salt",
                           "souq_fountain", "ground_brine", "caravan_trough", "caravan_bones", "caravan_bush_a",
                           "caravan_bush_b", "caravan_ruin_a", "caravan_ruin_b", "wadi_dam", "wadi_winch_house",
                           "wadi_capstan_base", "wadi_capstan", "wadi_pulley", "wadi_sink", "wadi_island", "wadi_bridge",
                           "wadi_noria_base", "wadi_noria_wheel", "wadi_cistern", "wadi_aqueduct", "wadi_facade_a",
                           "wadi_facade_b", "wadi_post", "wadi_cliffs", "wadi_gate", "wadi_log"};
  for (const char* name : painted) {
    SCOPED_TRACE(name);
    auto model = Art::scene(std::string(MapView::MAP) + name + ".glb");
    ASSERT_TRUE(model);
    bool colours = false;
    for (const auto& mesh : model->meshes)
      for (const Surface& s : mesh->surfaces) {
        ASSERT_TRUE(s.material);
        if (s.material->emission_on) continue;
        EXPECT_FALSE(s.material->shader);
        colours = colours || s.colors.size() == s.positions.size();
      }
    EXPECT_TRUE(colours);
  }
  auto bounds = [](const char* name) {
    Aabb b;
    for (const auto& mesh : Art::scene(std::string(MapView::MAP) + name + ".glb")->meshes) b.merge(mesh->bounds());
    return b;
  };
  // Sizes the view's placements rely on.
  Aabb tower = bounds("fort_tower"), dam = bounds("wadi_dam"), gate = bounds("wadi_gate"), wheel = bounds("wadi_noria_wheel");
  EXPECT_NEAR(tower.max.x, 1.9f, 0.4f);  // the plinth stands a little wider
  EXPECT_NEAR(dam.size().x, 70.0f, 6.0f);
  EXPECT_NEAR(dam.max.y, 18.0f, 0.5f);
  EXPECT_LT(dam.max.y, 18.05f);  // the flames stand on the towers
  EXPECT_NEAR(gate.min.y, 0.0f, 1e-3f);  // closed at height 0
  EXPECT_NEAR(wheel.center().y, 0.0f, 0.2f);  // turns about its own axle
  EXPECT_LT(wheel.size().x, 2.0f);  // the axle runs along x
  // The post's lamp glows on a material of its own.
  bool lamp = false;
  for (const auto& m : Art::scene("assets/map/wadi_post.glb")->materials) lamp = lamp || m->emission_on;
  EXPECT_TRUE(lamp);
  // Bed and sheet: first coordinate the share of the bed from the dam, the
  // second 1 on the middle line and 0 at the banks, below 0 past them on the bed.
  MapData m = MapData::build(1, "wadi");
  for (const char* name : {"wadi_bed", "wadi_water"}) {
    SCOPED_TRACE(name);
    const Surface& s = Art::scene(std::string(MapView::MAP) + name + ".glb")->meshes[0]->surfaces[0];
    ASSERT_EQ(s.uvs.size(), s.positions.size());
    float lo = 1, hi = 0, vmin = 1, vmax = 0;
    for (glm::vec2 uv : s.uvs) {
      lo = std::min(lo, uv.x);
      hi = std::max(hi, uv.x);
      vmin = std::min(vmin, uv.y);
      vmax = std::max(vmax, uv.y);
    }
    EXPECT_NEAR(lo, 0.0f, 1e-4f);
    EXPECT_NEAR(hi, 1.0f, 1e-4f);
    EXPECT_NEAR(vmax, 1.0f, 1e-4f);
    EXPECT_LT(vmin, 0.0f);
    // The first vertex stands at the dam in world place.
    EXPECT_NEAR(s.positions[0].z, float(MapData::WADI_DAM), 0.1f);
  }
  EXPECT_FALSE(Art::scene("assets/map/wadi_bed.glb")->meshes[0]->surfaces[0].colors.empty());
  for (const char* name : {"wadi_spill", "wadi_sink_water"})
    EXPECT_FALSE(Art::scene(std::string(MapView::MAP) + name + ".glb")->meshes[0]->surfaces[0].uvs.empty()) << name;
  // The sink's across coordinate runs once round each ring of the funnel,
  // 0 to 1, its last vertex on its first: turning back, the swirl mirrored there in V kinks.
  {
    const Surface& s = Art::scene(std::string(MapView::MAP) + "wadi_sink_water.glb")->meshes[0]->surfaces[0];
    ASSERT_EQ(s.uvs.size(), s.positions.size());
    size_t rings = 0;
    for (size_t i = 0; i < s.uvs.size();) {
      size_t j = i + 1;
      while (j < s.uvs.size() && std::fabs(s.uvs[j].x - s.uvs[i].x) < 1e-5f) ++j;
      SCOPED_TRACE(testing::Message() << "ring " << rings);
      EXPECT_NEAR(s.uvs[i].y, 0.0f, 1e-5f);
      EXPECT_NEAR(s.uvs[j - 1].y, 1.0f, 1e-5f);
      EXPECT_LT(glm::distance(s.positions[i], s.positions[j - 1]), 1e-3f);
      for (size_t k = i + 1; k < j; ++k) EXPECT_GT(s.uvs[k].y, s.uvs[k - 1].y) << "turns back at " << k - i;
      ++rings;
      i = j;
    }
    EXPECT_GT(rings, 2u);
  }
  // The fort floor's paving is cut out in places.
  Image floor = load_png(Art::file("assets/map/fort_floor.png"));
  ASSERT_EQ(floor.channels, 4);
  int holes = 0, stones = 0;
  for (size_t i = 3; i < floor.pixels.size(); i += 4) (floor.pixels[i] < 128 ? holes : stones)++;
  EXPECT_GT(holes, 1000);
  EXPECT_GT(stones, holes);
}

// ---- gates ------------------------------------------------------------------------------

TEST_F(MapWorldTest, GateDoorsFallOnceAndNeverRise) {
  MapData m = MapData::build(1, "souq");
  ASSERT_GE(m.gates.size(), 3u);
  auto v = std::make_shared<MapView>();
  v->build(m);
  ASSERT_EQ(v->gate_doors.size(), m.gates.size());
  for (const auto& d : v->gate_doors) {
    EXPECT_FALSE(d.node->visible);
    EXPECT_EQ(d.clock, -1.0);
  }
  // One gate already shut before the first call.
  v->map->gates[1].shut = true;
  EXPECT_EQ(v->update_gates(0.0), std::vector<int>{1});
  EXPECT_TRUE(v->gate_doors[1].node->visible);
  EXPECT_FLOAT_EQ(v->gate_doors[1].node->position.y, 4.2f);  // dt 0: shown at the top
  // Two gates in one frame, ascending; the first keeps falling.
  v->map->gates[2].shut = v->map->gates[0].shut = true;
  EXPECT_EQ(v->update_gates(0.1), (std::vector<int>{0, 2}));
  EXPECT_NEAR(v->gate_doors[1].node->position.y, 4.2f * (1 - std::pow(0.1f / 0.35f, 2.0f)), 1e-5f);
  EXPECT_TRUE(v->update_gates(0.0).empty());
  // A negative step counts as none: no door rises.
  float y = v->gate_doors[0].node->position.y;
  EXPECT_TRUE(v->update_gates(-5.0).empty());
  EXPECT_FLOAT_EQ(v->gate_doors[0].node->position.y, y);
  // Down after 0.35 s and down for good, whatever the record says.
  v->update_gates(1.0);
  v->map->gates[1].shut = false;
  v->update_gates(0.1);
  EXPECT_FLOAT_EQ(v->gate_doors[1].node->position.y, 0.0f);
  EXPECT_TRUE(v->gate_doors[1].node->visible);
  // No gates, no answer.
  auto plain = std::make_shared<MapView>();
  plain->build(MapData::build(1, "oasis"));
  EXPECT_TRUE(plain->gate_doors.empty());
  EXPECT_TRUE(plain->update_gates(0.1).empty());
}

// ---- storm ------------------------------------------------------------------------------

TEST_F(MapWorldTest, StormTruthTable) {
  auto v = std::make_shared<MapView>();
  v->build(MapData::build(1, "arena"));
  // Before any call everything is hidden.
  EXPECT_FALSE(v->storm_haze->visible);
  EXPECT_FALSE(v->storm_edge->visible);
  struct Case {
    bool active;
    float radius;
    bool square;
    float next;
    bool haze, ring, sides, nexts, walls;
  };
  const Case cases[] = {
      {true, 30, false, -1, true, true, false, false, false},
      {true, 30, false, 20, true, true, false, false, false},
      {true, 30, true, -1, true, false, true, false, true},
      {true, 30, true, 0, true, false, true, false, true},
      {true, 30, true, 20, true, false, true, true, true},
      {true, 1, true, -1, true, false, true, false, false},
      {false, 30, true, 20, false, false, false, true, false},
      {false, 30, true, -1, false, false, false, false, false},
      {false, 30, false, 20, false, false, false, false, false},
      {true, 1e6f, true, -1, true, false, true, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.active << " " << k.radius << " " << k.square << " " << k.next);
    v->set_storm(k.active, k.radius, k.square, k.next, {3, -2}, {1, 1});
    EXPECT_EQ(v->storm_haze->visible, k.haze);
    EXPECT_EQ(v->storm_edge->visible, k.ring);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(v->storm_sides[size_t(i)]->visible, k.sides);
      EXPECT_EQ(v->storm_next[size_t(i)]->visible, k.nexts);
      EXPECT_EQ(v->storm_walls[size_t(i)]->visible, k.walls);
      EXPECT_TRUE(std::isfinite(v->storm_walls[size_t(i)]->position.x));
    }
  }
  // The circular storm's ring stays on the origin; only the haze takes the centre.
  v->set_storm(true, 25, false, -1, {7, 9});
  EXPECT_EQ(v->storm_edge->position, glm::vec3(0, 0.08f, 0));
  EXPECT_EQ(v->storm_edge->scale, glm::vec3(25, 4, 25));
  EXPECT_EQ(std::get<glm::vec2>(v->storm_haze->material_override->params.at("centre")), glm::vec2(7, 9));
  // A storm that can't be placed shows nothing and says so once.
  LogCapture log;
  for (float bad : {NAN, INFINITY}) {
    v->set_storm(true, bad, true, 10);
    EXPECT_FALSE(v->storm_haze->visible);
    EXPECT_FALSE(v->storm_next[0]->visible);
    EXPECT_FALSE(v->storm_walls[0]->visible);
  }
  v->set_storm(true, 20, true, -1, Vec2{NAN, 0.0f});
  EXPECT_FALSE(v->storm_haze->visible);
  EXPECT_EQ(log.count("STORM"), 1);
}

TEST_F(MapWorldTest, StormStripsAndCurtains) {
  auto v = std::make_shared<MapView>();
  // Before the build the curtains' inputs do nothing.
  v->wall_param("flash", 1.0f);
  v->build(MapData::build(1, "arena"));
  const Vec2 c{4, -3};
  const float r = 20;
  v->set_storm(true, r, true, 12, c, {2, 2});
  // Side strips: 0 and 1 along x at c.y -+ r, 2 and 3 along z at c.x -+ r.
  EXPECT_EQ(v->storm_sides[0]->position, glm::vec3(c.x, 0.09f, c.y - r));
  EXPECT_EQ(v->storm_sides[3]->position, glm::vec3(c.x + r, 0.09f, c.y));
  EXPECT_FLOAT_EQ(v->storm_sides[2]->scale.x, 2 * r + 0.36f);
  EXPECT_EQ(v->storm_next[1]->position, glm::vec3(2, 0.1f, 2 + 12));
  float a = v->storm_next_m->albedo.a;
  EXPECT_GE(a, 0.15f - 1e-5f);
  EXPECT_LE(a, 0.95f + 1e-5f);
  // Curtains: tall = clamp(0.45 r, 4.5, 11), leaning out by WALL_LEAN, span L.
  const float tall = 9.0f, L = 2 * r + 2 * tall * std::sin(MapView::WALL_LEAN);
  const glm::vec3 outs[4] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    auto& q = v->storm_walls[size_t(k)];
    const MaterialPtr& m = q->material_override;
    EXPECT_EQ(m->render_priority, -1);
    EXPECT_FLOAT_EQ(std::get<float>(m->params.at("start")), 37.0f * float(k));
    EXPECT_FLOAT_EQ(std::get<float>(m->params.at("tall")), tall);
    EXPECT_NEAR(std::get<float>(m->params.at("span")), L, 1e-4f);
    glm::vec3 u = glm::normalize(std::cos(MapView::WALL_LEAN) * glm::vec3(0, 1, 0) + std::sin(MapView::WALL_LEAN) * outs[k]);
    glm::vec3 foot = glm::vec3(c.x, 0, c.y) + r * outs[k];
    EXPECT_NEAR(glm::distance(q->position, foot + u * (tall / 2)), 0.0f, 1e-3f);
    glm::vec3 up = q->rotation * glm::vec3(0, 1, 0);
    EXPECT_NEAR(glm::distance(up, u), 0.0f, 1e-4f);
    EXPECT_NEAR(q->scale.x, L, 1e-3f);
    EXPECT_NEAR(q->scale.y, tall, 1e-4f);
    EXPECT_FALSE(q->cast_shadow);
  }
  // wall_param reaches all four; the dusk control sets their night input.
  v->wall_param("flash_at", glm::vec2(5, 6));
  v->set_dusk(0.5f);
  for (const auto& m : v->storm_wall_m) {
    EXPECT_EQ(std::get<glm::vec2>(m->params.at("flash_at")), glm::vec2(5, 6));
    EXPECT_FLOAT_EQ(std::get<float>(m->params.at("night")), 0.5f);
  }
  // The storm survives the weld apart and hidden at first in a fresh view.
  auto w = std::make_shared<MapView>();
  w->build(MapData::build(1, "souq"));
  EXPECT_EQ(w->storm_haze->parent(), w.get());
  EXPECT_FALSE(w->storm_walls[0]->visible);
}

// ---- flood --------------------------------------------------------------------------------

struct Sluice {
  std::string kind;
  Vec2 pos;
  double progress;
};

class FloodTest : public MapWorldTest {
 protected:
  void SetUp() override {
    MapWorldTest::SetUp();
    v = std::make_shared<MapView>();
    MapData m = MapData::build(1, "wadi");
    v->build(m);
    ASSERT_TRUE(v->flood_water);
  }
  std::shared_ptr<MapView> v;
  MapData& map() { return *v->map; }
};

TEST_F(FloodTest, OtherMapsTellNothingAndChangeNothing) {
  auto o = std::make_shared<MapView>();
  o->build(MapData::build(1, "oasis"));
  o->map->flood_at = 5;
  for (double t : {0.0, 2.0, 6.0, 40.0}) EXPECT_EQ(o->update_wadi(t, 0.1, Vec2{0, 0}), "");
  o->set_bed_alarm(1.0f);
  EXPECT_FALSE(o->bed_mat);
  EXPECT_FALSE(o->flood_water);
}

TEST_F(FloodTest, BeforeAnyReleaseTheBedIsDryAndTheLakeFills) {
  for (double t : {0.0, 10.0, 25.0}) {
    EXPECT_EQ(v->update_wadi(t, 0.1), "");
    EXPECT_FALSE(v->flood_sheet->visible);
    EXPECT_FLOAT_EQ(std::get<float>(v->sheet_mat->params.at("front")), -1.0f);
    EXPECT_FLOAT_EQ(std::get<float>(v->sheet_mat->params.at("trickle")), 0.0f);
    // Long past any flood for the bed program: dry, no puddles.
    EXPECT_FLOAT_EQ(std::get<float>(v->bed_mat->params.at("opened")), float(t + 1000));
    for (const auto& g : v->dam_gates) EXPECT_FLOAT_EQ(g->position.y, 0.0f);
    for (const auto& j : v->jets) EXPECT_FALSE(j->visible);
    EXPECT_NEAR(v->lake->position.y, 3.4 + 7.2 * map().dam_fill(t), 1e-4);
  }
  EXPECT_EQ(v->dam_gates.size(), 3u);
  EXPECT_EQ(v->winches.size(), MapData::WINCHES.size());
  EXPECT_TRUE(v->wheel);
  EXPECT_TRUE(v->post_glow);
  v->set_bed_alarm(0.7f);
  EXPECT_FLOAT_EQ(std::get<float>(v->bed_mat->params.at("alarm")), 0.7f);
}

TEST_F(FloodTest, ToldWordsOncePerFlood) {
  struct Step {
    double time;
    double flood_at;
    const char* told;
  };
  const double span = map().flood_span();
  const std::vector<std::vector<Step>> films = {
      // A whole flood walked frame by frame: warn, open, left.
      {{10, 20, ""}, {14.5, 20, "warn"}, {16, 20, ""}, {20.0, 20, "open"}, {25, 20, ""},
       {20 + span + 0.5, 20, "left"}, {20 + span + 2, 20, ""}},
      // A jump from before the warning into the running flood: "open" once.
      {{2, 20, ""}, {21, 20, "open"}, {22, 20, ""}},
      // A warning called off: back to "" without a word.
      {{15, 20, "warn"}, {16, 60, ""}, {17, 60, ""}, {54.5, 60, "warn"}},
  };
  for (size_t f = 0; f < films.size(); ++f) {
    SetUp();
    for (const Step& s : films[f]) {
      SCOPED_TRACE(testing::Message() << "film " << f << " at " << s.time);
      map().flood_at = s.flood_at;
      EXPECT_EQ(v->update_wadi(s.time, 0.05, Vec2{0, 0}), s.told);
    }
  }
}

TEST_F(FloodTest, GatesJetsSheetAndSink) {
  map().flood_at = 20;
  v->update_wadi(17, 0.02);  // warning: gates tremble a little, the trickle widens
  EXPECT_NEAR(std::get<float>(v->sheet_mat->params.at("trickle")), 0.5f, 1e-4f);
  for (const auto& g : v->dam_gates) EXPECT_LT(g->position.y, 0.3f);
  EXPECT_TRUE(v->flood_sheet->visible);
  v->update_wadi(21, 0.02);  // gates up 3.5 m, jets gushing
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(v->dam_gates[i]->position.y, 3.5f);
    EXPECT_TRUE(v->jets[i]->visible);
    EXPECT_FLOAT_EQ(std::get<float>(v->jet_mats[i]->params.at("flow")), 1.0f);
  }
  const float reach = float(MapData::FLOOD_SPEED / map().flow_len);
  EXPECT_NEAR(std::get<float>(v->sheet_mat->params.at("front")), 1 * reach, 1e-5f);
  EXPECT_NEAR(std::get<float>(v->sheet_mat->params.at("tail")), -5 * reach, 1e-5f);
  EXPECT_FALSE(v->funnel->visible);
  v->update_wadi(20 + 7.5, 0.02);  // gates back down by 7.5 s
  EXPECT_FLOAT_EQ(v->dam_gates[0]->position.y, 0.0f);
  EXPECT_FALSE(v->jets[0]->visible);
  double at_sink = 20 + map().flow_len / MapData::FLOOD_SPEED;
  v->update_wadi(at_sink + 0.5, 0.02);
  EXPECT_TRUE(v->funnel->visible);
  v->update_wadi(at_sink + 7.0, 0.02);
  EXPECT_FALSE(v->funnel->visible);
}

TEST_F(FloodTest, LogsTrailTheHeadAndSprayShowsOnBothArms) {
  map().flood_at = 0;
  const double S = MapData::FLOOD_SPEED, L = map().flow_len;
  auto at_head = [&](double head) { v->update_wadi(head / S, 0.0); };
  for (int k = 0; k < MapView::DEBRIS; ++k) {
    SCOPED_TRACE(k);
    double lag = 3 + 4.7 * k;
    EXPECT_FLOAT_EQ(v->debris[size_t(k)].lag, float(lag));
    at_head(lag + 1.9);
    EXPECT_FALSE(v->debris[size_t(k)].node->visible);
    at_head(lag + 2.3);
    EXPECT_TRUE(v->debris[size_t(k)].node->visible);
  }
  // On the ring round the island even logs take the +x arm, odd logs the -x arm.
  double mid = (map().flow_top + map().flow_foot) / 2;
  at_head(mid + 3 + 4.7 * 6 + 0.5);
  for (int k = 0; k < MapView::DEBRIS; ++k) {
    const auto& l = v->debris[size_t(k)];
    double d = mid + 3 + 4.7 * 6 + 0.5 - l.lag;
    if (d <= map().flow_top + 2 || d >= map().flow_foot - 2) continue;
    EXPECT_TRUE(l.node->visible);
    EXPECT_EQ(l.node->position.x > 0, k % 2 == 0) << k;
  }
  // Spray: both groups on the ring, one per arm; only the +1 group elsewhere.
  at_head(mid);
  int plus = 0, minus = 0;
  for (const auto& s : v->spray)
    if (s.node->visible) (s.node->position.x > 0 ? plus : minus)++;
  EXPECT_EQ(plus, 5);
  EXPECT_EQ(minus, 5);
  at_head(map().flow_foot + 10);
  int shown = 0;
  for (const auto& s : v->spray) shown += s.node->visible;
  EXPECT_EQ(shown, 5);
  // Every log is gone 4 m before the sink.
  at_head(L - 3.9 + 3);
  EXPECT_FALSE(v->debris[0].node->visible);
}

// Wherever the head runs, every spray puff stays inside the bed's banks and
// above its floor by its own reach: a bank's wall through a puff cuts it along
// a straight line.
TEST_F(FloodTest, SprayPuffsStayInsideTheBanksAndAboveTheBed) {
  map().flood_at = 0;
  const double S = MapData::FLOOD_SPEED, L = map().flow_len;
  int seen = 0;
  for (double head = 1.0; head < L - 2; head += 1.3)
    for (double wobble : {0.0, 0.05, 0.11}) {
      v->update_wadi(head / S + wobble, 0.0);
      for (const auto& s : v->spray) {
        if (!s.node->visible) continue;
        ++seen;
        const float reach = MapView::SPRAY_REACH * s.node->scale.x;
        const Vec2 p{s.node->position.x, s.node->position.z};
        EXPECT_LE(map().bed_gap(p), -reach + 0.15) << "a puff over the bank, head at " << head;
        EXPECT_GE(s.node->position.y - reach, 0.0f) << "a puff through the floor, head at " << head;
      }
    }
  EXPECT_GT(seen, 100);
}

TEST_F(FloodTest, WinchesSpinWhileTheirSluiceRisesAndRestWithin052Seconds) {
  const Vec2 at = v->winches[0].pos;
  std::vector<Sluice> rows = {{"sluice", at, 0.0}, {"glimmer", at, 0.9}};
  double t = 0;
  for (int i = 0; i < 40; ++i) {
    rows[0].progress += 0.02 / 3;
    v->update_wadi(t += 0.02, 0.02, rows, Vec2{at.x, at.y + 2});
  }
  EXPECT_NEAR(v->winches[0].spin, 2.6, 1e-9);
  EXPECT_DOUBLE_EQ(v->winches[1].spin, 0.0);
  EXPECT_GT(v->crank_level, 0.0f);
  // Progress stops rising: at rest within 2.6 / 5 s.
  for (int i = 0; i < 26; ++i) v->update_wadi(t += 0.02, 0.02, rows, Vec2{at.x, at.y});
  EXPECT_NEAR(v->winches[0].spin, 0.0, 1e-9);
}

TEST_F(FloodTest, LoopsFadeWithoutAnEarAndKeepTheirLevelWithoutAFile) {
  // A missing file: no sound, but the level is still tracked.
  MapView::Loop none = v->_loop_player("no_such_loop.ogg");
  EXPECT_FALSE(none.clip);
  float lv = 0;
  for (int i = 0; i < 10; ++i) lv = v->_loop_level(none, lv, 1.0f, 0.1f, -4.0f);
  EXPECT_NEAR(lv, 1.0f, 1e-5f);
  lv = v->_loop_level(none, lv, 0.0f, 0.25f, -4.0f);
  EXPECT_NEAR(lv, 0.6f, 1e-5f);  // at most 1.6 a second
  EXPECT_FALSE(Sfx::mixer().is_playing(none.player));
  // A loop with a sound: starts above 0.01, never at minus infinity, stops at 0.
  auto dir = std::filesystem::temp_directory_path() / "qv_loop_test";
  std::filesystem::create_directories(dir / "sfx");
  {
    // A second of 16-bit mono silence as a WAV file under the loop's name.
    const int rate = 8000, n = rate;
    std::ofstream f(dir / "sfx" / "loop.ogg", std::ios::binary);
    auto u32 = [&](uint32_t x) { f.write(reinterpret_cast<const char*>(&x), 4); };
    auto u16 = [&](uint16_t x) { f.write(reinterpret_cast<const char*>(&x), 2); };
    f.write("RIFF", 4);
    u32(36 + 2 * n);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(2 * n);
    for (int i = 0; i < n; ++i) u16(0);
  }
  Ui::set_asset_dir(dir);
  MapView::Loop loop = v->_loop_player("loop.ogg");
  Ui::set_asset_dir(QV_ASSET_DIR);
  ASSERT_TRUE(loop.clip);
  Mixer& mx = Sfx::mixer();
  EXPECT_FLOAT_EQ(mx.volume_db(loop.player), -60.0f);
  lv = v->_loop_level(loop, 0.0f, 1.0f, 0.005f, -4.0f);  // 0.008: still silent
  EXPECT_FALSE(mx.is_playing(loop.player));
  lv = v->_loop_level(loop, lv, 1.0f, 0.5f, -4.0f);
  EXPECT_TRUE(mx.is_playing(loop.player));
  EXPECT_NEAR(mx.volume_db(loop.player), 20 * std::log10(lv) - 4.0f, 1e-3f);
  EXPECT_GE(mx.position(loop.player), 0.0);
  EXPECT_LE(mx.position(loop.player), 0.9 + 1e-6);
  for (int i = 0; i < 10; ++i) lv = v->_loop_level(loop, lv, 0.0f, 0.1f, -4.0f);
  EXPECT_FALSE(mx.is_playing(loop.player));
  EXPECT_TRUE(std::isfinite(mx.volume_db(loop.player)));
  std::filesystem::remove_all(dir);
  // No ear: the flood's loops fade out.
  map().flood_at = 0;
  for (int i = 0; i < 20; ++i) v->update_wadi(2.0 + 0.1 * i, 0.1, Vec2{0, -90});
  float with_ear = v->rush_level;
  EXPECT_GT(with_ear, 0.1f);
  for (int i = 0; i < 20; ++i) v->update_wadi(4.0 + 0.1 * i, 0.1);
  EXPECT_FLOAT_EQ(v->rush_level, 0.0f);
  EXPECT_FLOAT_EQ(v->crank_level, 0.0f);
}

TEST_F(FloodTest, PostsFlashInTheAlarmAndTheWheelTurnsFasterInWater) {
  map().flood_at = 20;
  v->update_wadi(10, 0.1);
  EXPECT_TRUE(near(v->post_glow->emission, Color::rgb(0xFFC65A)));
  EXPECT_FLOAT_EQ(v->post_glow->emission_energy, 1.1f);
  v->update_wadi(16, 0.1);
  EXPECT_TRUE(near(v->post_glow->emission, Color::rgb(0xFF4A2A)));
  v->update_wadi(20 + map().flood_span() - 1, 0.1);
  EXPECT_TRUE(near(v->post_glow->emission, Color::rgb(0xFFC65A)));
  // The wheel: -0.22 rad/s dry, -3.2 rad/s while the water passes it.
  auto turn = [&](double t) {
    glm::quat before = v->wheel->rotation;
    v->update_wadi(t, 0.1);
    return 2 * std::acos(std::min(1.0f, std::fabs(glm::dot(before, v->wheel->rotation))));
  };
  EXPECT_NEAR(turn(5), 0.022f, 1e-4f);
  Vec2 w = v->wheel_at;
  double wd = map().flow_at({w.x + 5.3f, w.y}).z;
  ASSERT_GT(wd, 0);
  EXPECT_NEAR(turn(20 + wd / MapData::FLOOD_SPEED + 1), 0.32f, 1e-4f);
}

}  // namespace
}  // namespace qv
