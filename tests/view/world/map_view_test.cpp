// The map world built headless: build order and determinism, the weld and
// its cells, light and dusk, the ground and its props mask, reed beds and
// the nature pieces, painted models, the mine art and the generated files.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

#include "core/qmath.hpp"
#include "platform/gfx3d/model.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "tests/view/art/art_fixture.hpp"
#include "tests/view/world/map_fixture.hpp"
#include "ui/settings.hpp"
#include "view/art/mine_art.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

using art_test::ArtTest;
using map_test::circle;

// The determinism test builds each of these layouts twice. A layout missing from this list gets no
// such check, so a new key belongs here as well as in the map data.
const std::vector<std::string> KEYS = {"oasis", "ruins", "souq", "deera", "wadi", "arena", "arena2",
                                       "arena_ford", "arena_souq", "arena_dunes", "arena_caravan"};

// Each channel may differ by less than eps, and alpha is not compared. With the default, a colour
// that is one 8-bit step off (1/255) passes and one that is two steps off (2/255) does not, which
// leaves room for rounding in colour arithmetic.
bool near(Color a, Color b, float eps = 1.5f / 255) {
  return std::fabs(a.r - b.r) < eps && std::fabs(a.g - b.g) < eps && std::fabs(a.b - b.b) < eps;
}

// Everything a view made, in tree order, with transforms and drawn resources.
std::string signature(Node& root) {
  std::ostringstream o;
  // Five significant digits: 12.34567 is written as 12.346, so differences smaller than that do
  // not show in the signature.
  o.precision(5);
  root.walk([&](Node& n) {
    o << n.name << int(n.kind());
    if (n.spatial()) {
      auto& s = static_cast<Node3D&>(n);
      // Of the rotation only w and y are written, which is enough to pin a turn about the up axis.
      // A tilt about x or z shows through its effect on w.
      o << '(' << s.position.x << ',' << s.position.y << ',' << s.position.z << ' ' << s.scale.x << ',' << s.scale.y << ','
        << s.scale.z << ' ' << s.rotation.w << ',' << s.rotation.y << ')';
    }
    if (n.kind() == NodeKind::Mesh) {
      auto& m = static_cast<MeshInstance&>(n);
      // A node without a mesh writes 0 and one without an override writes a dash, so a null on
      // either side gives a plain difference in the strings, not a crash.
      o << (m.mesh ? m.mesh->triangle_count() : 0) << (m.material_override ? m.material_override->name : "-");
      // Parameters of other types, such as vectors and textures, are skipped by the get_if below.
      for (const auto& [k, v] : m.shader_params)
        if (auto* f = std::get_if<float>(&v)) o << k << *f;
    }
    if (n.kind() == NodeKind::MultiMesh) {
      auto& m = static_cast<MultiMeshInstance&>(n);
      o << m.multimesh->size();
      // Embers move from the process's generator: only their count is the build's.
      if (m.multimesh->size() && n.name != "Embers") o << m.multimesh->transform(0)[3].x;
    }
    o << ';';
    return true;
  });
  return o.str();
}

// Fixture for building views without drawing them. The forced settings, the MapView switches and
// the faked renderer are static and outlive a test, so they are reset around each test while the
// tests themselves change them freely. Most tests either run a whole build through built() or make
// a bare MapView, give it a blank map and call a single builder, so that the children they count
// come from that builder alone.
class MapViewTest : public ArtTest {
 protected:
  // Puts the switches in the state the tests assume: nothing forced in the settings, not a phone,
  // weld and props mask on. Passing -1 takes the faked renderer away, while 0 or 1 forces the
  // answer.
  void SetUp() override {
    ArtTest::SetUp();
    Settings::forced = Json::object();
    MapView::PHONE = false;
    MapView::WELD = true;
    MapView::PROPS_GROUND = true;
    Renderer::fake_compatibility(-1);
  }
  // The resets are made here and not at the end of the tests because a failed ASSERT leaves a test
  // early and would carry its switches into the next one.
  void TearDown() override {
    Settings::forced = Json::object();
    Renderer::fake_compatibility(-1);
    MapView::WELD = true;
    MapView::PROPS_GROUND = true;
  }
  // The returned pointer owns the view. A test that checks what happens when a view goes away has
  // to let this pointer die first.
  static std::shared_ptr<MapView> built(const MapData& m) {
    auto v = std::make_shared<MapView>();
    v->build(m);
    return v;
  }
  // A map with nothing placed on it, so a test adds just the items it asks about. Some builders
  // choose by the map's name, which is why tests overwrite the name with "arena", "deera" or
  // "arena_caravan" where they need that branch.
  static MapData blank(double half = 45.0) {
    MapData m;
    m.name = "test";
    m.key = "test";
    m.half = half;
    return m;
  }
  static size_t count_kind(Node& n, NodeKind k) {
    size_t c = 0;
    n.walk([&](Node& x) {
      c += x.kind() == k;
      return true;
    });
    return c;
  }
};

// The map's second coordinate becomes z and the height goes in between: map point (2, 3) at height
// 1.5 is (2, 1.5, 3). Without a height the point lies at 0.
TEST_F(MapViewTest, V3PutsHeightOnTheUpAxis) {
  EXPECT_EQ(MapView::v3(Vec2{2, 3}, 1.5f), glm::vec3(2, 1.5f, 3));
  EXPECT_EQ(MapView::v3(Vec2{2, 3}), glm::vec3(2, 0, 3));
}

TEST_F(MapViewTest, EveryLayoutBuildsTheSameWorldTwiceAndHeadless) {
  for (const auto& key : KEYS) {
    SCOPED_TRACE(key);
    MapData m = MapData::build(1, key);
    auto a = built(m), b = built(m);
    EXPECT_EQ(signature(*a), signature(*b));
    // Equal generator states mean that both builds drew equally often. A stray extra draw would
    // otherwise go unseen until some later piece landed elsewhere.
    EXPECT_EQ(a->rng.state(), b->rng.state());
    // Light, sun and ground alone make three children, as the lobby test shows, so a fourth proves
    // that the layout itself placed something.
    EXPECT_GT(a->child_count(), 3u);
    // No shader material was merged.
    a->walk([&](Node& n) {
      if (n.name == "Weld") {
        EXPECT_FALSE(static_cast<MeshInstance&>(n).material_override->shader);
      }
      return true;
    });
  }
}

// The expected cells fit squares of 30 m counted from the corner at -half, rounded down and then
// clamped. With half 45, x = 0 gives 45 / 30 = 1.5, so cell 1, and x = 48.5 gives 93.5 / 30 = 3.1,
// so cell 3. At -48.5 the quotient is just below zero and must round down to -1, not towards 0.
// Far points share the outermost cells: 400 lands in 3 for half 45 and in 8 for half 120.
TEST_F(MapViewTest, WeldCellsCountFromTheMapCorner) {
  struct Case {
    double half;
    float x;
    int cell;
  } cases[] = {{45, 48.5f, 3}, {45, -48.5f, -1}, {45, 0.0f, 1}, {45, -45.0f, 0}, {45, 400.0f, 3}, {45, -400.0f, -1},
               {120, 400.0f, 8}, {120, -400.0f, -1}, {120, 119.0f, 7}};
  for (const auto& c : cases) {
    MapView v;
    v.map = std::make_shared<MapData>(blank(c.half));
    EXPECT_EQ(v.weld_cell(c.x, 0).x, c.cell) << c.half << " " << c.x;
    EXPECT_EQ(v.weld_cell(0, c.x).y, c.cell);
  }
  // A view without a map must still answer, and gives these points the cells that a map of half 45
  // gives them.
  MapView lobby;
  EXPECT_EQ(lobby.weld_cell(48.5f, -48.5f), glm::ivec2(3, -1));
}

TEST_F(MapViewTest, WeldMergesByCellMaterialAndShadowAndKeepsTheRest) {
  MapData m = blank();
  // The mine is there for its crystals, which the weld has to leave as single nodes.
  m.circles.push_back(circle(Vec2{0, 0}, 3.0, "mine"));
  auto v = built(m);
  Color c = Color::rgb(0xFF0000);
  // Art::flat returns the same shared material for the same colour, so the boxes made below carry
  // this very pointer and the welds can be found by comparing with it.
  MaterialPtr red = Art::flat(c);
  auto a = Art::box(*v, {1, 1, 1}, {1, 0, 1}, c);
  auto b = Art::box(*v, {1, 1, 1}, {2, 0, 2}, c);
  // x = 60 is 105 m from the corner at -45, which is cell 3, while x = 1 is in cell 1.
  auto far = Art::box(*v, {1, 1, 1}, {60, 0, 1}, c);
  auto flat = Art::box(*v, {1, 1, 1}, {3, 0, 1}, c);
  // Same cell and same material as the first boxes; the shadow flag alone must put it in a weld of
  // its own.
  flat->cast_shadow = false;
  auto parent = Art::box(*v, {1, 1, 1}, {1, 0, 3}, c);
  // The parent is a mesh with a child of its own. The child is merged away while the parent has to
  // keep its node.
  auto child = Art::box(*parent, {1, 1, 1}, {0, 1, 0}, c);
  auto hidden = Art::box(*v, {1, 1, 1}, {1, 0, 4}, c);
  hidden->visible = false;
  auto holder = std::make_shared<Node3D>("Holder");
  v->add_child(holder);
  auto inner = Art::box(*holder, {1, 1, 1}, {0, 0, 0}, c);
  auto shaded = Art::box(*v, {1, 1, 1}, {1, 0, 1}, c);
  // The override carries a shader, which keeps the box out of the merge although it stands exactly
  // where the first box does.
  shaded->material_override = v->_shader(MapView::WATER);
  size_t crystals = v->mine_crystals.size();
  // The build has already welded once. This second run picks up the boxes added since, and must
  // cope with the welds and kept nodes of the first.
  v->_weld();
  EXPECT_TRUE(a->is_freed() && b->is_freed() && far->is_freed() && flat->is_freed() && child->is_freed() && inner->is_freed());
  EXPECT_FALSE(parent->is_freed());
  EXPECT_FALSE(hidden->is_freed());
  EXPECT_FALSE(shaded->is_freed());
  EXPECT_EQ(holder->parent(), v.get());  // empty holders stay
  int red_welds = 0;
  // Compares material pointers, so welds left by the build in other materials are not counted.
  for (Node* n : v->children())
    if (n->name == "Weld" && static_cast<MeshInstance*>(n)->material_override == red) ++red_welds;
  EXPECT_EQ(red_welds, 3);  // (cell 1,1 shadow), (cell 3,1 shadow), (cell 1,1 no shadow)
  EXPECT_EQ(v->mine_crystals.size(), crystals);
  for (auto& k : v->mine_crystals) EXPECT_FALSE(k->is_freed());
}

TEST_F(MapViewTest, WithWeldOffEveryPieceKeepsItsNode) {
  MapData m = MapData::build(1, "oasis");
  // The switch is read during the build, so it has to be set before built() is called and set back
  // before the second view.
  MapView::WELD = false;
  auto v = built(m);
  size_t welds = 0;
  v->walk([&](Node& n) {
    welds += n.name == "Weld";
    return true;
  });
  EXPECT_EQ(welds, 0u);
  MapView::WELD = true;
  auto w = built(m);
  // Without this the test would also pass if the weld did nothing with the switch on.
  EXPECT_LT(count_kind(*w, NodeKind::Mesh), count_kind(*v, NodeKind::Mesh));
}

TEST_F(MapViewTest, LobbyViewHasLightAndA220MetreGroundOnly) {
  // No map is given: the light and ground builders must fall back on defaults of their own. They
  // are called by hand, in the order that the child indices below rely on.
  MapView v;
  v.rng.seed(9);
  v._light();
  v._ground();
  ASSERT_EQ(v.child_count(), 3u);
  EXPECT_EQ(v.child(0)->kind(), NodeKind::Environment);
  EXPECT_EQ(v.child(1)->kind(), NodeKind::DirectionalLight);
  EXPECT_FLOAT_EQ(v.ground_side, 220.0f);
  EXPECT_TRUE(near(v.env->background, Color::rgb(0xE7B565)));
  EXPECT_TRUE(near(v.env->ambient, Color::rgb(0xCBCDE8)));
  EXPECT_FLOAT_EQ(v.env->ambient_energy, 0.62f);
  EXPECT_TRUE(near(v.sun->color, Color::rgb(0xFFEBC8)));
  EXPECT_FLOAT_EQ(v.sun->energy, 1.25f);
  glm::vec3 e = glm::degrees(v.sun->euler());
  EXPECT_NEAR(e.x, -50, 0.01);
  EXPECT_NEAR(e.y, -38, 0.01);
  EXPECT_FALSE(v.env->fog);
  // An extent of 0 goes with the empty mask checked at the end. Here at() throws if the parameter
  // is missing and std::get throws if it has another type, so these lines check both as well.
  EXPECT_FLOAT_EQ(std::get<float>(v.ground_mat->params.at("props_ext")), 0.0f);
  EXPECT_FLOAT_EQ(std::get<float>(v.ground_mat->params.at("bound")), 42.5f);
  // The array is present but has no layers, so the parameter can be read in the same way with or
  // without ground pictures.
  EXPECT_EQ(std::get<TextureArrayPtr>(v.ground_mat->params.at("ground_tex"))->layers(), 0);
  EXPECT_TRUE(near(v.sands[0], Color::rgb(0xEDBE6C)));
  EXPECT_TRUE(v.props_mask.empty());
}

// Each row changes one thing. Shadows need quality 1 or more, glow needs quality 2 and the normal
// renderer, a phone gets one shadow split over 58 m in place of two over 75 m, and the
// compatibility renderer halves both energies: 0.62 to 0.31 and 1.25 to 0.625.
TEST_F(MapViewTest, LightFollowsTheSettingsAndTheRenderer) {
  struct Case {
    int quality;
    bool phone, compat, shadows, glow;
    int splits;
    float dist, amb, sun;
  } cases[] = {{0, false, false, false, false, 2, 75, 0.62f, 1.25f},
               {1, false, false, true, false, 2, 75, 0.62f, 1.25f},
               {2, false, false, true, true, 2, 75, 0.62f, 1.25f},
               {2, true, false, true, true, 1, 58, 0.62f, 1.25f},
               {2, false, true, true, false, 2, 75, 0.31f, 0.625f}};
  for (const auto& c : cases) {
    Settings::forced = {{"quality", c.quality}};
    MapView::PHONE = c.phone;
    Renderer::fake_compatibility(c.compat);
    // The settings and the renderer are looked at when the light is made, so every row needs a new
    // view after its switches are set.
    MapView v;
    v._light();
    EXPECT_EQ(v.sun->shadows, c.shadows) << c.quality;
    EXPECT_EQ(v.env->glow, c.glow) << c.quality << c.compat;
    EXPECT_EQ(v.sun->shadow_splits, c.splits);
    EXPECT_FLOAT_EQ(v.sun->shadow_distance, c.dist);
    EXPECT_FLOAT_EQ(v.env->ambient_energy, c.amb);
    EXPECT_FLOAT_EQ(v.sun->energy, c.sun);
    EXPECT_FLOAT_EQ(v.sun->shadow_blur, 1.3f);
    EXPECT_FLOAT_EQ(v.sun->shadow_opacity, 0.7f);
  }
  Renderer::fake_compatibility(-1);
  EXPECT_FALSE(Renderer::compatibility());  // one renderer, lighting alike everywhere
}

TEST_F(MapViewTest, DuskBlendsFromTheDayTakenOnce) {
  auto v = built(MapData::build(1, "arena"));
  // Copies of the day's values, taken before any dusk, to compare with after the way to night and
  // back.
  Color sky = v->env->background, amb = v->env->ambient, sun = v->sun->color;
  float ae = v->env->ambient_energy, se = v->sun->energy;
  auto sands = v->sands;
  v->set_dusk(0.5f);
  // Sunset has colours of its own at 0.5 and is not the average of day and night. The night's red
  // is 0x10, or 16, so an average could reach 135 at most, while this red is 0xE0, or 224. The
  // energies below do go halfway: a day sun of 1.25 would give (1.25 + 0.5) / 2 = 0.875.
  EXPECT_TRUE(near(v->env->background, Color::rgb(0xE0703F)));
  EXPECT_TRUE(near(v->env->ambient, Color::rgb(0xFFC29A)));
  EXPECT_TRUE(near(v->sun->color, Color::rgb(0xFF8E4E)));
  EXPECT_NEAR(v->env->ambient_energy, (ae + 0.62f) / 2, 1e-5);
  EXPECT_NEAR(v->sun->energy, (se + 0.5f) / 2, 1e-5);
  v->set_dusk(1.7f);  // as 1
  EXPECT_TRUE(near(v->env->background, Color::rgb(0x10152B)));
  EXPECT_FLOAT_EQ(v->env->ambient_energy, 0.62f);
  EXPECT_FLOAT_EQ(v->sun->energy, 0.5f);
  EXPECT_NEAR(v->night_tint.x, 0.43f, 0.005f);
  EXPECT_NEAR(v->night_tint.y, 0.475f, 0.006f);
  EXPECT_NEAR(v->night_tint.z, 0.85f, 0.006f);
  EXPECT_FLOAT_EQ(v->clouds, 0.0f);
  // Blended from the day's sand, not from what the earlier call at 0.5 left behind. If each call
  // started from the current colour, repeated calls would darken the sand further and further.
  EXPECT_TRUE(near(v->sands[0], sands[0].blend(Color::rgb(0x34466F), 0.6f)));
  // Stops here on an empty list, on which the loop below would pass without checking a thing.
  ASSERT_FALSE(v->_surface_mats.empty());
  for (const auto& m : v->_surface_mats) EXPECT_FLOAT_EQ(std::get<float>(m->params.at("night")), 1.0f);
  v->set_dusk(-1.0f);  // as 0: the remembered day exactly
  // Exact equality, not near(): the day is put back from stored values. Working it out again from
  // the night colours would leave rounding errors.
  EXPECT_EQ(v->env->background, sky);
  EXPECT_EQ(v->env->ambient, amb);
  EXPECT_EQ(v->sun->color, sun);
  EXPECT_FLOAT_EQ(v->env->ambient_energy, ae);
  EXPECT_FLOAT_EQ(v->sun->energy, se);
  EXPECT_EQ(v->sands, sands);
  EXPECT_EQ(v->night_tint, glm::vec3(1.0f));
  EXPECT_FLOAT_EQ(v->clouds, 1.0f);
  for (const auto& m : v->_surface_mats) EXPECT_NE(m, v->_grass_m);  // grass keeps out of dusk
  MapView bare;
  bare.set_dusk(1.0f);  // before any light: nothing
  EXPECT_FALSE(bare.env);
}

// The halving also applies to the night's targets: 0.62 becomes 0.31 and 0.5 becomes 0.25.
// Otherwise the scene would grow brighter against its day on this renderer as dusk falls.
TEST_F(MapViewTest, DuskOnTheCompatibilityRendererHalvesTheNightEnergies) {
  Renderer::fake_compatibility(1);
  MapView v;
  v._light();
  v.set_dusk(1.0f);
  EXPECT_FLOAT_EQ(v.env->ambient_energy, 0.31f);
  EXPECT_FLOAT_EQ(v.sun->energy, 0.25f);
}

// A wide map gets a larger ground plane, mask extent and layer count. The mask keeps its size, so
// it gets coarser: 512 texels over 2 * 57 m is about 4.5 per metre, and over 2 * 132 m about 1.9.
TEST_F(MapViewTest, GroundPlaneMaskExtentAndNightTint) {
  struct Case {
    std::string key;
    float side, ext;
    int layers;
  } cases[] = {{"oasis", 220, 57, 2}, {"deera", 310, 132, 5}};
  for (const auto& c : cases) {
    auto v = built(MapData::build(1, c.key));
    EXPECT_FLOAT_EQ(v->ground_side, c.side) << c.key;
    EXPECT_FLOAT_EQ(v->props_ext, c.ext) << c.key;
    EXPECT_EQ(std::get<TextureArrayPtr>(v->ground_mat->params.at("ground_tex"))->layers(), c.layers);
    // The stone layer's index depends on which pictures the map loads, so the shader has to be
    // told it and cannot assume a fixed one.
    EXPECT_EQ(std::get<int>(v->ground_mat->params.at("layer_stone")), c.key == "deera" ? 3 : 1);
    // Two squares of 512 texels side by side, each covering the whole extent with channels of its
    // own.
    EXPECT_EQ(v->props_mask.width, 1024);
  }
  MapData night = blank();
  // A night theme comes from the map and is in force from the build on, without a call to
  // set_dusk.
  night.theme = {{"night", true}};
  auto n = built(night);
  EXPECT_NEAR(n->night_tint.x, 0.05f, 1e-4);
  EXPECT_NEAR(n->night_tint.y, 0.126f, 0.002);
  EXPECT_NEAR(n->night_tint.z, 0.75f, 0.003);
  EXPECT_FLOAT_EQ(std::get<float>(n->ground_mat->params.at("clouds")), 0.0f);
  EXPECT_EQ(n->ROCK, MapView::ROCK_NIGHT);
  MapView::PROPS_GROUND = false;
  auto off = built(night);
  EXPECT_FLOAT_EQ(off->props_ext, 0.0f);
  // With the props ground off, the tint stays neutral even though the theme still says night.
  EXPECT_EQ(off->night_tint, glm::vec3(1.0f));
  EXPECT_TRUE(off->props_mask.empty());
}

TEST_F(MapViewTest, StampsLandUnderTheirItemAndSaturate) {
  MapData m = blank();
  m.circles.push_back(circle(Vec2{20, -10}, 1.0, "palm"));
  m.circles.push_back(circle(Vec2{-30, 30}, 2.0, "lake"));
  auto v = built(m);
  float E = v->props_ext, px = 512 / (2 * E);
  // Turns a map point into a texel of the mask, where set 1 is the right half, 512 columns further
  // on. With an extent of 57 there are 4.49 texels per metre, so (20, -10) is column 77 * 4.49 =
  // 345 and row 47 * 4.49 = 211.
  auto at = [&](Vec2 p, int set) { return v->props_mask.at(int((p.x + E) * px) + 512 * set, int((p.y + E) * px)); };
  EXPECT_GT(at({20, -10}, 0)[1], 230);  // soil and grass under the palm, row = its y
  EXPECT_EQ(at({20, 10}, 0)[1], 0);     // not mirrored
  EXPECT_EQ(at({-20, -10}, 0)[1], 0);
  EXPECT_GT(at({-30, 30}, 1)[2], 200);  // damp sand under the lake, right half
  EXPECT_EQ(at({-30, 30}, 0)[2], 0);
  // The same stamp twice on an empty spot: the sum has to stop at 255, since a byte that wrapped
  // round would leave a hole in the middle of overlapping stamps.
  v->_stamp({0, 0}, 3, 3, 0, 1.0f, 0);
  v->_stamp({0, 0}, 3, 3, 0, 1.0f, 0);
  EXPECT_EQ(at({0, 0}, 0)[0], 255);  // two full stamps saturate
  // 2.4 of the radius 3 is inside the soft edge, so the value lies strictly between nothing and
  // full, even after two stamps.
  EXPECT_GT(at({2.4f, 0.0f}, 0)[0], 0);
  EXPECT_LT(at({2.4f, 0.0f}, 0)[0], 255);
}

TEST_F(MapViewTest, CaravanRoadPatchesComeFromTheirOwnGenerator) {
  MapData m = MapData::build(1, "arena_caravan");
  auto a = built(m), b = built(m);
  EXPECT_EQ(a->props_mask.pixels, b->props_mask.pixels);
  // With the switch off no patches are made. Equal generator states with and without them
  // therefore prove that the patches take no draws from the view; if they did, the switch would
  // move every piece drawn later.
  MapView::PROPS_GROUND = false;
  auto c = built(m);
  EXPECT_EQ(a->rng.state(), c->rng.state());  // the view's generator is untouched by the patches
}

// On a map named "arena" the reeds are only gathered by yard cell and file, for the build to draw
// later. On the other map used here they become draws at once. A tall bed of the same size holds
// more clumps, 28 against 18.
TEST_F(MapViewTest, ReedBedsCountClumpsAndGatherYardCells) {
  struct Case {
    double tall;
    size_t clumps;
  } cases[] = {{1.75, 28}, {1.0, 18}};
  for (const auto& c : cases) {
    MapData m = blank();
    m.name = "arena";
    MapZone z;
    z.c = Vec2{5.0f, 3.0f};
    z.rx = 3;
    z.ry = 2.4;
    z.tall = c.tall;
    MapView v;
    v.map = std::make_shared<MapData>(m);
    v._reeds(z);
    ASSERT_EQ(v._grass_cells.size(), 1u);
    EXPECT_EQ(v._grass_cells[0].key, glm::ivec2(1, 1));
    // A cell lists its transforms per model file, so the clumps of the bed are the sum over its
    // files.
    size_t n = 0;
    for (auto& [f, xfs] : v._grass_cells[0].files) n += xfs.size();
    EXPECT_EQ(n, c.clumps);
    EXPECT_EQ(count_kind(v, NodeKind::MultiMesh), 0u);  // drawn later by the build
  }
  // Bands are about 20 m wide and their edges matter: 20 is still band 1 and 20.5 is band 2, while
  // -20 is band 0 and -20.5 is band -1. Exactly 0 belongs to band 0, though 1 already belongs to
  // band 1.
  struct Band {
    Vec2 c;
    glm::ivec2 key;
  } bands[] = {{Vec2{20.0f, 1.0f}, {1, 1}}, {Vec2{20.5f, 1.0f}, {2, 1}}, {Vec2{-20.0f, 0.0f}, {0, 0}}, {Vec2{-20.5f, -3.0f}, {-1, 0}}, {Vec2{0.0f, 0.0f}, {0, 0}}};
  for (const auto& b : bands) EXPECT_EQ(MapView::grass_cell(b.c), b.key) << b.c.x;
  MapZone dry;
  dry.c = Vec2{0.0f, 0.0f};
  dry.rx = 4;
  dry.ry = 4;
  dry.dry = true;
  MapView v;
  v.map = std::make_shared<MapData>(blank());
  v._reeds(dry);
  // Raw pointers are enough because _mesh_of returns the same kept mesh for a name each time,
  // which is checked again further down. Meshes loaded afresh on each call would match nothing
  // here.
  std::set<const Mesh*> allowed = {MapView::_mesh_of("grass_clump_dry.glb").get(), MapView::_mesh_of("grass_clump_b.glb").get()};
  size_t draws = 0;
  for (Node* n : v.children())
    if (n->kind() == NodeKind::MultiMesh) {
      ++draws;
      auto* mm = static_cast<MultiMeshInstance*>(n);
      EXPECT_TRUE(allowed.count(mm->multimesh->mesh.get()));
      EXPECT_FALSE(mm->cast_shadow);
    }
  // One draw for each of the two models, however many clumps the bed has.
  EXPECT_EQ(draws, 2u);
  EXPECT_EQ(MapView::_mesh_of("grass_clump_a.glb"), MapView::_mesh_of("grass_clump_a.glb"));
  MapView other;
  EXPECT_EQ(other._grass_mat(), other._grass_mat());
  // The grass material is made once per view and is not shared between views, so changing it in
  // one leaves the other alone.
  EXPECT_NE(other._grass_mat(), v._grass_mat());
}

// Every _shader call gives a new material, so parameters can differ, but the compiled shader
// behind it is shared for the same text. The _surface call reuses it too, which is why the shader
// count stays at 1.
TEST_F(MapViewTest, ShadersCompileOncePerTextAndView) {
  MapView v;
  auto a = v._shader(MapView::WATER), b = v._shader(MapView::WATER);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->shader, b->shader);
  v._surface({0, 0}, 1, 1, 0.1f, MapView::WATER, {});
  EXPECT_EQ(v._surface_shaders.size(), 1u);
  EXPECT_EQ(v._surface_mats.size(), 1u);  // _shader alone never enters the dusk list
}

TEST_F(MapViewTest, RocksBouldersPalmsAndMesas) {
  // Builds one rock in a bare view and returns its height scale. The main rock has to be the first
  // child for this to read the right node.
  auto rock_height = [&](double r) {
    MapView v;
    v.map = std::make_shared<MapData>(blank());
    v._rock(circle(Vec2{0, 0}, r, "rock"));
    EXPECT_EQ(v.child_count(), 4u);  // the main rock and three side stones
    return static_cast<Node3D*>(v.child(0))->scale.y;
  };
  // The height does not grow in step with the radius: radius 4 gives 0.9 of it and radius 2 gives
  // 1.15 of it, so small rocks stand steeper.
  EXPECT_FLOAT_EQ(rock_height(4), 3.6f);
  EXPECT_FLOAT_EQ(rock_height(2), 2.3f);
  MapCircle mesa = circle(Vec2{0, 0}, 3.2, "rock");
  mesa.mesa = true;
  MapView v;
  v.map = std::make_shared<MapData>(blank());
  v._rock(mesa);
  EXPECT_EQ(v.child_count(), 1u);
  // The same radius without the mesa flag: here the map itself turns the rock into a single mesa,
  // with no side stones.
  MapData wide = blank(120);
  wide.name = "deera";
  MapView w;
  w.map = std::make_shared<MapData>(wide);
  w._rock(circle(Vec2{0, 0}, 3.2, "rock"));
  EXPECT_EQ(w.child_count(), 1u);
  MapData car = blank();
  car.name = "arena_caravan";
  MapView c;
  c.map = std::make_shared<MapData>(car);
  uint64_t before = c.rng.state();
  MapCircle bo = circle(Vec2{1, 2}, 0.8, "boulder");
  bo.rot = 30.0;
  c._boulder(bo);
  EXPECT_EQ(c.rng.state(), before);  // boulders draw nothing
  // Twice the radius, 2 * 0.8. The caravan map takes this branch; the view without a map below
  // takes the other, whose height is 3.4 * 0.8 = 2.72.
  EXPECT_FLOAT_EQ(static_cast<Node3D*>(c.child(0))->scale.x, 1.6f);
  MapView b;
  b._boulder(bo);
  EXPECT_FLOAT_EQ(static_cast<Node3D*>(b.child(0))->scale.y, 3.4f * 0.8f);
  // Comparing with the other view's state works because new views start from the same generator
  // state.
  EXPECT_EQ(b.rng.state(), before);
  auto palms = built(MapData::build(1, "oasis"));
  // Counted after the build and its weld, so the palm added next keeps its node and can be
  // counted.
  size_t n = palms->child_count();
  MapCircle p = circle(Vec2{3, 3}, 1.0, "palm");
  p.variant = 2;
  palms->_palm(p);
  EXPECT_EQ(palms->child_count(), n + 1);  // exactly one direct child
}

TEST_F(MapViewTest, MinePlazaKeepsToTheLand) {
  // On dry ground the plaza is the map's; on the ford's island it shrinks
  // until no point of its rim (with a margin) lies in the river or a ford.
  EXPECT_FLOAT_EQ(MapView::plaza_radius(MapData::build(1, "oasis"), {0, 0}), float(MapData::MINE_PLAZA));
  const MapData ford = MapData::build(1, "arena_ford");
  const float r = MapView::plaza_radius(ford, {0, 0});
  EXPECT_LT(r, float(MapData::MINE_PLAZA));
  EXPECT_GT(r, 4.0f);
  // Sixty-four points round the rim, each 0.3 m outside it. For a radius of 5 m they lie about
  // half a metre apart.
  for (int k = 0; k < 64; ++k) {
    const double a = 6.283185307 * k / 64.0;
    const Vec2 p(std::cos(a) * (r + 0.3), std::sin(a) * (r + 0.3));
    EXPECT_FALSE(ford.in_deep(p, 0.0) || ford.in_shallows(p)) << k;
  }
}

TEST_F(MapViewTest, MineGlowIsSharedAndRestoredWhenTheViewGoes) {
  MapData m = blank();
  m.circles.push_back(circle(Vec2{0, 0}, 3.0, "mine"));
  {
    auto v = built(m);
    EXPECT_EQ(v->mine_crystals.size(), 22u);
    // Changes the shared gem material itself. It is still looked up by its first energy, 0.6, so
    // the lookup below finds the same material with 2.5 in it. Left like that, the next view would
    // start with this glow.
    MapView::set_mine_glow(2.5f);
    EXPECT_FLOAT_EQ(Art::flat(MineArt::GEM, 0.6f)->emission_energy, 2.5f);
    EXPECT_EQ(v->mine_crystals[0]->material_override, Art::flat(MineArt::GEM, 0.6f));
    EXPECT_EQ(v->mine->parent(), v.get());
  }
  EXPECT_FLOAT_EQ(Art::flat(MineArt::GEM, 0.6f)->emission_energy, 0.6f);
}

TEST_F(MapViewTest, FireParts) {
  MapView v;
  v.map = std::make_shared<MapData>(blank());
  auto holder = std::make_shared<Node3D>();
  v.add_child(holder);
  auto f1 = v._flame(*holder, {0, 0.1f, 0}, 2.5f);
  auto f2 = v._flame(*holder, {1, 0.1f, 0}, 2.5f);
  EXPECT_EQ(f1->material_override, f2->material_override);  // one flame material, a phase each
  // The phase is set on the node and not in the material. That lets flames share one material
  // without flickering in step.
  EXPECT_NE(std::get<float>(f1->shader_params.at("phase")), std::get<float>(f2->shader_params.at("phase")));
  EXPECT_FLOAT_EQ(f1->scale.x, 0.62f * 2.5f);
  EXPECT_FALSE(f1->cast_shadow);
  // Taken after the flames and just before the embers, so the comparison concerns the embers
  // alone.
  uint64_t st = v.rng.state();
  auto e = v._embers(*holder, {0, 0.7f, 0}, 1.2f);
  EXPECT_EQ(v.rng.state(), st);  // embers never draw from the view's generator
  EXPECT_EQ(e->params().amount, 9);
  EXPECT_GT(e->alive(), 0);  // started as if it had run 1.5 s
  EXPECT_EQ(e->facing, Facing::Screen);
  auto g = v._glow_pool({0, 0}, 5.0f);
  EXPECT_FLOAT_EQ(std::get<float>(g->material_override->params.at("strength")), 0.24f);
  EXPECT_FLOAT_EQ(g->position.y, 0.15f);
}

TEST_F(MapViewTest, RiverFordAndDunes) {
  MapData r = blank();
  // Three river pieces in a row from -45 to 45 must become one strip of water, which runs on 30 m
  // past both ends, to -75 and 75. Separate strips would show seams.
  for (float x : {-30.0f, 0.0f, 30.0f}) {
    MapRect river;
    river.c = {x, 4.0f};
    river.h = {15.0f, 3.0f};
    river.kind = "river";
    r.rects.push_back(river);
  }
  MapView v;
  v.map = std::make_shared<MapData>(r);
  v._river();
  // An ASSERT because the next line takes child(1) and casts it without a check.
  ASSERT_EQ(v.child_count(), 2u);
  auto* water = static_cast<MeshInstance*>(v.child(1));
  // The mesh's bounds are in its own space, so they are moved by the node's transform before being
  // compared with map coordinates.
  Aabb b = water->mesh->bounds().transformed(water->local());
  EXPECT_NEAR(b.min.x, -75, 1e-3);
  EXPECT_NEAR(b.max.x, 75, 1e-3);
  EXPECT_NEAR(b.center().z, 4, 1e-3);

  MapData f = blank();
  f.shallows.push_back({Vec2{0.0f, 9.0f}, Vec2{3.0f, 1.5f}});
  f.shallows.push_back({Vec2{0.0f, -9.0f}, Vec2{3.0f, 1.5f}});
  MapView fv;
  fv.map = std::make_shared<MapData>(f);
  fv._ford_water();
  ASSERT_EQ(fv._surface_mats.size(), 1u);
  const auto& p = fv._surface_mats[0]->params;
  // A ford is packed as centre x, centre z and the two half sizes. With two fords, the slots left
  // over repeat the last one, so the shader can go through its slots without a count and an unused
  // slot adds no ford elsewhere.
  EXPECT_EQ(std::get<glm::vec4>(p.at("shoal_b")), glm::vec4(0, -9, 3, 1.5f));
  EXPECT_EQ(std::get<glm::vec4>(p.at("shoal_c")), std::get<glm::vec4>(p.at("shoal_b")));
  EXPECT_EQ(std::get<glm::vec4>(p.at("shoal_d")), std::get<glm::vec4>(p.at("shoal_b")));
  EXPECT_EQ(std::get<glm::vec2>(p.at("river")), glm::vec2(9, 26.2f));

  MapView d;
  MapCircle dune = circle(Vec2{10, 5}, 2.0, "dune");
  dune.rot = 0.0;
  dune.long_ = 1.4;
  d._dune(dune);
  auto* n = static_cast<Node3D*>(d.child(0));
  // The dune is drawn 1.4 m along x from its circle's centre of 10. With rot 0 there is no shift
  // in z.
  EXPECT_NEAR(n->position.x, 11.4f, 1e-5);
  EXPECT_NEAR(n->position.z, 5.0f, 1e-5);
  auto against = d._caravan_dune({0, 0}, 2.0f, m::PI_F, 0.33f);  // (sin, cos) . wind < 0: a further half turn
  // The given half turn and the added one make a full turn, so the rotation is the identity. Its w
  // may come out as 1 or -1, which stand for the same rotation, hence the fabs.
  EXPECT_NEAR(std::fabs(against->rotation.w), 1.0f, 1e-4);
  auto with = d._caravan_dune({0, 0}, 2.0f, 0.5f, 0.33f);
  EXPECT_NEAR(glm::angle(with->rotation), 0.5f, 1e-4);
  // Wanted height over the model's own height: 2.0 * 0.33 = 0.66 m, divided by DUNE_TALL for that
  // model. The file test below checks that table against the models, since a wrong entry would
  // scale dunes wrongly.
  EXPECT_NEAR(with->scale.y, 2.0f * 0.33f / MapView::DUNE_TALL[0], 1e-5);
}

TEST_F(MapViewTest, PaintedModelsSwitchSharedMaterialsOnce) {
  auto a = MapView::painted("canyon_mesa_a.glb");
  auto ms = Art::meshes(*a);
  ASSERT_FALSE(ms.empty());
  MaterialPtr m = ms[0]->mesh->surfaces[0].material;
  // White lets the painted vertex colours through unchanged. The change is made in the material
  // that the cached model shares, so a second load finds it already switched and gets the same
  // pointer.
  EXPECT_TRUE(m->vertex_color);
  EXPECT_EQ(m->albedo, Color::white());
  EXPECT_FLOAT_EQ(m->specular, 0.0f);
  auto b = MapView::painted("canyon_mesa_a.glb");
  EXPECT_EQ(Art::meshes(*b)[0]->mesh->surfaces[0].material, m);
  // An emissive part keeps its colour and glow.
  Material& f = *Art::meshes(*MapView::painted("fire_flame.glb"))[0]->mesh->surfaces[0].material;
  // The material belongs to the shared flame model, so it is copied here and put back below; other
  // tests would otherwise see the altered flame. The reference outlives the temporary node because
  // it is the shared model's material and not the node's own.
  Material keep = f;
  f.vertex_color = false;
  f.emission_on = true;
  f.albedo = Color::rgb(0xFF8800);
  MapView::painted("fire_flame.glb");
  EXPECT_FALSE(f.vertex_color);
  EXPECT_EQ(f.albedo, Color::rgb(0xFF8800));
  f = keep;
  // sRGB copies: one per source mesh; a surface without colours is copied as is.
  auto src = std::make_shared<Mesh>();
  // A source with one painted surface and one without colours, to check both ways through the
  // copy. The first surface is filled in before the second is added, so its reference is not used
  // after the list has grown.
  auto mat = flat_material(Color::rgb(0x3DDFC0), 2.0f);
  auto& s0 = src->add_surface(mat);
  s0.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  s0.colors = {{0.5f, 0.2f, 0.0f, 0.3f}, {1, 1, 1, 1}, {0, 0, 0, 1}};
  auto& s1 = src->add_surface();
  s1.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  auto c1 = MapView::srgb_painted(src), c2 = MapView::srgb_painted(src);
  EXPECT_EQ(c1, c2);
  // Colour channels are converted, 0.5 becoming about 0.735, but alpha is not a colour and stays
  // at 0.3. The material is passed on by pointer and not copied.
  EXPECT_NEAR(c1->surfaces[0].colors[0].r, linear_to_srgb(0.5f), 1e-6);
  EXPECT_FLOAT_EQ(c1->surfaces[0].colors[0].a, 0.3f);
  EXPECT_EQ(c1->surfaces[0].material, mat);
  EXPECT_TRUE(c1->surfaces[1].colors.empty());
  EXPECT_EQ(c1->surfaces[1].positions, src->surfaces[1].positions);
}

// An empty or unknown style falls back to the plain mine. Two generators with the same seed must
// give the same art and finish in the same state, or whatever is built after the mine would
// differ.
TEST_F(MapViewTest, MineArtStylesCrystalsAndDraws) {
  struct Case {
    std::string style;
    size_t crystals;
  } cases[] = {{"mine", 22}, {"", 22}, {"other", 22}, {"geode", 30}, {"vault", 26}};
  for (const auto& c : cases) {
    Rng r1(5), r2(5);
    auto a = MineArt::build(c.style, r1), b = MineArt::build(c.style, r2);
    EXPECT_EQ(a.crystals.size(), c.crystals) << c.style;
    EXPECT_EQ(signature(*a.node), signature(*b.node));
    EXPECT_EQ(r1.state(), r2.state());
    // Crystals are listed in pairs, the shaft at an even index and its tip right after it. The
    // list must have an even length for i + 1 to stay in range: 22 entries are 11 pairs.
    for (size_t i = 0; i < a.crystals.size(); i += 2) {
      EXPECT_FALSE(a.crystals[i]->cast_shadow);
      EXPECT_EQ(a.crystals[i]->parent(), a.crystals[i + 1]->parent());  // shaft, then tip
    }
  }
  Rng r(5), q(5);
  EXPECT_EQ(signature(*MineArt::build("", q).node), signature(*MineArt::build("mine", r).node));
  Rng g1(1), g2(2);
  auto x = MineArt::build("geode", g1), y = MineArt::build("mine", g2);
  EXPECT_EQ(x.crystals[0]->material_override, y.crystals[0]->material_override);  // one shared shaft glow
  // With the crystals hidden, whatever still has an emissive override must be another part of the
  // model.
  for (auto& k : x.crystals) k->visible = false;
  size_t lit = 0;
  x.node->walk([&](Node& n) {
    if (n.kind() == NodeKind::Mesh && n.visible) {
      auto& mi = static_cast<MeshInstance&>(n);
      lit += mi.material_override && mi.material_override->emission_on;
    }
    return true;
  });
  EXPECT_EQ(lit, 1u);  // only the geode's pool still glows
}

// Lists the model files with the material names that must be in them, then loads each. Names are
// only looked for, so a model may have further materials, and an empty set asks just that the file
// loads.
TEST_F(MapViewTest, GeneratedFilesExistWithTheirMaterials) {
  struct F {
    std::string path;
    std::set<std::string> mats;
  };
  std::vector<F> files;
  for (char k : std::string("ABCDEFGH")) files.push_back({std::string("assets/nature/rock_tall") + k + ".glb", {"dirt", "grass"}});
  for (char k : std::string("ABCDEF")) files.push_back({std::string("assets/nature/rock_large") + k + ".glb", {"dirt"}});
  for (char k : std::string("ABCDE")) files.push_back({std::string("assets/nature/rock_small") + k + ".glb", {}});
  for (char k : std::string("AB")) files.push_back({std::string("assets/nature/rock_smallFlat") + k + ".glb", {}});
  for (const char* p : {"palm", "palmTall", "palmBend", "palmShort", "palmDetailedTall", "palmDetailedShort"})
    files.push_back({std::string("assets/nature/tree_") + p + ".glb", {"woodBark", "leafsGreen"}});
  files.push_back({"assets/nature/pot_large.glb", {"wood", "woodBarkDark"}});
  files.push_back({"assets/nature/pot_small.glb", {"wood", "woodBarkDark"}});
  for (const char* p : {"cactus_short", "grass", "grass_large", "grass_leafs", "grass_leafsLarge", "plant_bush", "plant_bushLarge",
                        "plant_bushSmall"})
    files.push_back({std::string("assets/nature/") + p + ".glb", {}});
  for (const char* p : {"grass_clump_a", "grass_clump_b", "grass_clump_c", "grass_clump_d", "grass_clump_dry", "ground_quicksand",
                        "ground_lake", "ridge_a", "ridge_b", "ridge_c", "canyon_mesa_a", "canyon_mesa_b", "canyon_mesa_c",
                        "fire_flame", "caravan_cairn", "caravan_dune_a", "caravan_dune_b", "caravan_dune_c"})
    files.push_back({std::string("assets/map/") + p + ".glb", {}});
  for (const auto& f : files) {
    auto model = Art::scene(f.path);
    // A model that fails to load ends the test here, before its materials are read through a null
    // pointer.
    ASSERT_TRUE(model) << f.path;
    std::set<std::string> names;
    for (const auto& m : model->materials) names.insert(m->name);
    for (const auto& want : f.mats) EXPECT_TRUE(names.count(want)) << f.path << " " << want;
  }
  for (const auto& m : Art::scene("assets/nature/rock_smallB.glb")->materials) EXPECT_EQ(m->name, "_defaultMat");
  // These models get their look from vertex colours, so a first surface without any would come out
  // plain white once painted() has switched its material.
  for (const char* p : {"grass_clump_a", "fire_flame", "caravan_dune_b", "ridge_a"}) {
    auto model = Art::scene(std::string("assets/map/") + p + ".glb");
    EXPECT_FALSE(model->meshes[0]->surfaces[0].colors.empty()) << p;
  }
  EXPECT_EQ(Art::scene("assets/map/fire_flame.glb")->meshes.size(), 1u);
  // The base of the flame lies at height 0, so the model stands on the point it is placed at and
  // does not float above it or sink in.
  EXPECT_NEAR(Art::scene("assets/map/fire_flame.glb")->meshes[0]->bounds().min.y, 0.0f, 1e-4);
  for (int i = 0; i < 3; ++i) {
    auto model = Art::scene(std::string("assets/map/caravan_dune_") + char('a' + i) + ".glb");
    EXPECT_NEAR(model->meshes[0]->bounds().max.y, MapView::DUNE_TALL[size_t(i)], 0.005f);
  }
  for (const char* p : {"grass", "paving", "redrock", "cobble", "salt"})
    EXPECT_FALSE(load_png(Art::file(std::string("assets/map/ground/") + p + ".png")).empty()) << p;
  Image wadi = load_png(Art::file("assets/map/wadi_ground.png"));
  ASSERT_EQ(wadi.width, 512);
  int red = 0;
  // Column 256 is the middle of the 512 wide picture. The brightest red along it has to be high,
  // while the corner stays 0.
  for (int y = 0; y < 512; ++y) red = std::max(red, int(wadi.at(256, y)[0]));
  EXPECT_GT(red, 200);  // the bed runs down the middle
  EXPECT_EQ(wadi.at(4, 4)[0], 0);
}

}  // namespace
}  // namespace qv
