// The shared art kit: material and arc caches with their keys, merged
// figures, the gather rules, tinted gear and failures of model files.
#include <filesystem>

#include "core/files.hpp"
#include "tests/view/art/art_fixture.hpp"

namespace qv {
namespace {

using art_test::ArtTest;
using art_test::LogCapture;

// Flat materials are compared by pointer here and in later tests, so equal arguments must give the
// very same object, not an equal copy.
TEST_F(ArtTest, FlatMaterialsAreSharedByKey) {
  Color c = Color::rgb(0x3FA9FF);
  MaterialPtr a = Art::flat(c);
  EXPECT_EQ(a, Art::flat(c));
  // The key joins the six-digit colour, the alpha, the glow energy and the flag. Alpha has its own
  // field, so half-clear blue reads "#3FA9FF|0.5|0|0" and cannot share a material with the opaque
  // one.
  EXPECT_EQ(Art::mat_key(c, 0, false), "#3FA9FF|1|0|0");
  EXPECT_NE(a, Art::flat(c, 0.6f));
  EXPECT_NE(a, Art::flat(c, 0, true));
  EXPECT_EQ(Art::mat_key(c, 0.6f, true), "#3FA9FF|1|0.6|1");
  MaterialPtr half = Art::flat(c.with_alpha(0.5f));
  EXPECT_EQ(Art::mat_key(c.with_alpha(0.5f), 0, false), "#3FA9FF|0.5|0|0");
  EXPECT_EQ(half->blend, BlendMode::Alpha);
  EXPECT_EQ(a->blend, BlendMode::Opaque);
  MaterialPtr glow = Art::flat(c, 2.6f);
  EXPECT_TRUE(glow->emission_on);
  EXPECT_FLOAT_EQ(glow->emission_energy, 2.6f);
  EXPECT_FLOAT_EQ(a->roughness, 1.0f);
  EXPECT_FLOAT_EQ(a->specular, 0.0f);
}

TEST_F(ArtTest, PrimitivesStandCentredWithTheirMaterial) {
  Node3D root;
  auto b = Art::box(root, {1, 2, 3}, {0, 1, 0}, Color::rgb(0xFF0000), glm::vec3(0, 90, 0));
  EXPECT_EQ(b->material_override, Art::flat(Color::rgb(0xFF0000)));
  // Bounds are those of the mesh alone: a box 2 high spans -1 to 1 although its node stands at y
  // 1. Position and turn belong to the node, not to the vertices.
  EXPECT_NEAR(b->mesh->bounds().min.y, -1.0f, 1e-5f);
  EXPECT_NEAR(b->mesh->bounds().max.y, 1.0f, 1e-5f);
  auto ball = Art::ball(root, 0.5f, {}, Color::white(), {1, 2, 1});
  EXPECT_EQ(ball->scale, glm::vec3(1, 2, 1));
  auto cone = Art::cyl(root, 0, 1, 2, {}, Color::white(), 12, 0.6f);
  EXPECT_TRUE(cone->material_override->emission_on);
  // Each helper attaches what it makes to the node passed in, so box, ball and cone are already
  // children of the root.
  EXPECT_EQ(root.child_count(), 3u);
}

TEST_F(ArtTest, FusedBuildsOncePerKeyAndReturnsANewNodeEachCall) {
  int builds = 0;
  auto build = [&]() -> std::shared_ptr<Node> {
    ++builds;
    auto n = std::make_shared<Node3D>();
    Art::box(*n, {1, 1, 1}, {0, 0, 0}, Color::rgb(0x112233));
    Art::box(*n, {1, 1, 1}, {2, 0, 0}, Color::rgb(0x112233));
    Art::ball(*n, 0.5f, {0, 2, 0}, Color::rgb(0x445566));
    return n;
  };
  // The first call runs the builder and stores the result under the key. The second returns
  // without calling it, so a builder must not rely on running for each caller.
  auto a = Art::fused("kit_test_fused", build);
  auto b = Art::fused("kit_test_fused", build);
  EXPECT_EQ(builds, 1);
  EXPECT_NE(a, b);
  // Three primitives but two colours: the boxes share one flat material and merge, and the ball
  // keeps a mesh of its own.
  ASSERT_EQ(a->child_count(), 2u);  // one mesh per material
  auto* ma = dynamic_cast<MeshInstance*>(a->child(0));
  auto* mb = dynamic_cast<MeshInstance*>(b->child(0));
  ASSERT_TRUE(ma && mb);
  // The nodes differ but point to one mesh. A caller may place its node freely, while an edit to
  // the mesh would show in both.
  EXPECT_EQ(ma->mesh, mb->mesh);
  // Both boxes, the second moved by its transform, in one mesh.
  EXPECT_EQ(ma->mesh->triangle_count(), 24u);
  // The second box is centred at x 2 and is half a metre to each side, so the merged vertices
  // reach 2.5.
  EXPECT_NEAR(ma->mesh->bounds().max.x, 2.5f, 1e-5f);
}

TEST_F(ArtTest, GatherTakesOnlyVisibleChildlessPrimitivesWithAPlainOverride) {
  Node3D root;
  Color c = Color::rgb(0x808080);
  auto keep = Art::box(root, {1, 1, 1}, {1, 0, 0}, c);
  auto hidden = Art::box(root, {1, 1, 1}, {}, c);
  hidden->visible = false;
  // Having a child rules this box out as a part, but the walk must still go below it to find the
  // inner one.
  auto parent = Art::box(root, {1, 1, 1}, {0, 5, 0}, c);
  auto inner = Art::box(*parent, {1, 1, 1}, {0, 1, 0}, c);  // reached through its parent
  auto from_file = Art::box(root, {1, 1, 1}, {}, c);
  // The flag is set on a copy, which leaves the mesh made by Art::box as it was.
  auto file_mesh = std::make_shared<Mesh>(*from_file->mesh);
  file_mesh->from_model = true;
  from_file->mesh = file_mesh;
  auto bare = Art::box(root, {1, 1, 1}, {}, c);
  bare->material_override = nullptr;
  auto shaded = Art::box(root, {1, 1, 1}, {}, c);
  // Art::flat returns the shared material that the kept boxes wear too. Setting a shader on it
  // without the copy would rule them out as well.
  shaded->material_override = Art::flat(c)->copy();
  shaded->material_override->shader = std::make_shared<ShaderCode>();
  auto skipped = Art::box(root, {1, 1, 1}, {}, c);

  Art::Groups groups;
  std::vector<Node*> found;
  Art::gather(root, glm::mat4(1.0f), groups, found, {skipped.get()});
  EXPECT_EQ(found, (std::vector<Node*>{keep.get(), inner.get()}));
  // Both kept boxes wear the same flat material, so they fall into one group.
  ASSERT_EQ(groups.size(), 1u);
  const auto& g = groups.begin()->second;
  // Each part pairs with its transform, whose column 3 is the translation: parent at y 5 plus
  // inner box at y 1 gives 6.
  ASSERT_EQ(g.parts.size(), 2u);
  // The inner box carries its parent's transform.
  EXPECT_NEAR(g.parts[1].second[3].y, 6.0f, 1e-5f);
}

TEST_F(ArtTest, MeshesListsANodeBeforeItsChildren) {
  Node3D root;
  auto outer = Art::box(root, {1, 1, 1}, {}, Color::white());
  outer->name = "outer";
  auto a = Art::box(*outer, {1, 1, 1}, {}, Color::white());
  a->name = "a";
  auto b = Art::box(*outer, {1, 1, 1}, {}, Color::white());
  b->name = "b";
  // The node passed in is listed too, so index 0 is the outer box and its children follow in the
  // order they were added.
  auto v = Art::meshes(*outer);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0]->name, "outer");
  EXPECT_EQ(v[1]->name, "a");
  EXPECT_EQ(v[2]->name, "b");
}

TEST_F(ArtTest, SlashesShareAnArcPerColourAndReachToOneDecimal) {
  Color c = Color::rgb(0xFF8A2A);
  // This call must come first. The reach is rounded for the key but not for the shape, so starting
  // with 1.7 would store a smaller arc and fail the 1.74 checks below.
  auto a = Art::slash(c, 1.74f);
  auto b = Art::slash(c, 1.7f);
  // 1.76 rounds to 1.8 and gets its own arc, while 1.74 and 1.7 both round to 1.7.
  auto other = Art::slash(c, 1.76f);
  EXPECT_EQ(a->mesh, b->mesh);
  EXPECT_NE(a->mesh, other->mesh);
  EXPECT_EQ(Art::slash_key(c, 1.74f), "#FF8A2AFF|1.7");
  EXPECT_FALSE(a->cast_shadow);
  const Surface& s = a->mesh->surfaces[0];
  // The strip is 19 pairs of points, the even index on the inner edge and the odd one on the
  // outer. Points 18 and 19 are therefore the middle pair.
  ASSERT_EQ(s.positions.size(), 38u);
  EXPECT_EQ(s.primitive, PrimitiveType::TriangleStrip);
  // Thin and clear where the cut starts, bright and near white at its end.
  EXPECT_NEAR(glm::length(s.positions[0]), glm::length(s.positions[1]), 1e-4f);
  EXPECT_FLOAT_EQ(s.colors[0].a, 0.0f);
  EXPECT_FLOAT_EQ(s.colors[37].a, 1.0f);
  // Blue 0x2A is 42/255, about 0.165. Moving it 80 percent of the way to white gives about 0.833.
  EXPECT_NEAR(s.colors[37].b, 0.165f + (1 - 0.165f) * 0.8f, 0.01f);
  // Half the reach wide in the middle, spanning 164 degrees about +z; the
  // shared arc is the one made for the reach asked first.
  EXPECT_NEAR(glm::length(s.positions[18]), 1.74f * 0.5f, 1e-3f);
  EXPECT_NEAR(glm::length(s.positions[19]), 1.74f, 1e-3f);
  // With x first, atan2 measures the angle from +z, so the last point lies at half of the 164
  // degrees.
  EXPECT_NEAR(std::atan2(s.positions[37].x, s.positions[37].z), glm::radians(82.0f), 1e-4f);
  EXPECT_TRUE(s.material->unshaded);
  EXPECT_TRUE(s.material->both_faces);
}

TEST_F(ArtTest, GearTintsOnlyColourValuesAndSharesTintedCopies) {
  // A number and a colour name stand beside one hex string, and only the hex string may lead to an
  // override.
  Json tints = {{"tint_main", "#FF0000"}, {"tint_band", 5}, {"tint_jewel", "gold"}};
  auto a = Art::gear("gear_turban", tints);
  auto b = Art::gear("gear_turban", tints);
  auto mesh_a = Art::meshes(*a), mesh_b = Art::meshes(*b);
  ASSERT_EQ(mesh_a.size(), 1u);
  MeshInstance* m = mesh_a[0];
  int tinted = 0;
  for (size_t s = 0; s < m->mesh->surfaces.size(); ++s) {
    const MaterialPtr& base = m->mesh->surfaces[s].material;
    // The tint sits on the instance as a surface override, and the mesh keeps its base material.
    MaterialPtr over = m->surface_override(s);
    if (base->name == "tint_main") {
      ASSERT_TRUE(over);
      EXPECT_EQ(Art::hex(over->albedo), "#FF0000");
      EXPECT_EQ(over, mesh_b[0]->surface_override(s));
      EXPECT_EQ(over, Art::_tint_mat(base, Color::rgb(0xFF0000)));
      ++tinted;
    } else {
      EXPECT_FALSE(over) << base->name;
    }
  }
  // Exactly one surface must have been tinted. Without this count the loop would also pass on a
  // model with no tint_main at all.
  EXPECT_EQ(tinted, 1);
  // The model's own material is never changed.
  EXPECT_EQ(Art::hex(Art::scene("assets/trail/gear_turban.glb")->material("tint_main")->albedo), "#FFFFFF");
}

TEST_F(ArtTest, PropsRecolourNamedMaterials) {
  auto p = Art::prop("assets/props/box_large.glb", {{"Palette", Color::rgb(0x00FF00)}, {"nothing", Color::white()}});
  auto ms = Art::meshes(*p);
  ASSERT_FALSE(ms.empty());
  // Unlike gear, a recoloured prop wears the shared flat material itself, not a tinted copy of the
  // model's own.
  EXPECT_EQ(ms[0]->surface_override(0), Art::flat(Color::rgb(0x00FF00)));
}

TEST_F(ArtTest, AMissingOrBrokenModelLogsOnceAndGivesAnEmptyNode) {
  auto dir = std::filesystem::path(QV_BINARY_DIR) / "art_test_assets";
  std::filesystem::create_directories(dir / "props");
  ASSERT_TRUE(files::atomic_write(dir / "props" / "broken.glb", "glTF\x02\0\0\0 not a model at all"));
  // The asset folder is global state. Paths starting with "assets/" now resolve inside the scratch
  // folder, where kit_missing.glb was never written.
  Ui::set_asset_dir(dir);
  {
    LogCapture log;
    EXPECT_FALSE(Art::scene("assets/props/kit_missing.glb"));
    EXPECT_FALSE(Art::scene("assets/props/kit_missing.glb"));
    auto n = Art::prop("assets/props/kit_missing.glb");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->name, "kit_missing");
    EXPECT_EQ(n->child_count(), 0u);
    // Two scene calls and one prop call hit the same missing path, yet one line is logged, so the
    // failure is remembered per path.
    EXPECT_EQ(log.count("MODEL"), 1);
  }
  {
    LogCapture log;
    auto n = Art::prop("assets/props/broken.glb");
    EXPECT_EQ(n->child_count(), 0u);
    EXPECT_EQ(Art::prop("assets/props/broken.glb")->child_count(), 0u);
    EXPECT_EQ(log.count("MODEL"), 1);
  }
  // Put the real folder back, since the setting outlives this test.
  Ui::set_asset_dir(QV_ASSET_DIR);
}

}  // namespace
}  // namespace qv
