// glTF models: broken files give a log line and an empty node; the test
// character written through the writer loads back with its bones, meshes,
// materials and animations; the player moves the pose; meshes and merging.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "core/log.hpp"
#include "platform/anim/animation.hpp"
#include "platform/gfx3d/model.hpp"
#include "platform/gfx3d/test_character.hpp"
#include "platform/scene/visual.hpp"

namespace qv {
namespace {

// Collects log lines for as long as it lives. The destructor installs an empty sink rather than
// the one that was there before, so two captures must not overlap: the end of either would cut off
// the other.
struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    // The sink holds this object's address, so a capture has to stay where it was built. Each view
    // is copied into a string of its own, which lets the lines outlast the call.
    log::set_sink([this](std::string_view l) { lines.emplace_back(l); });
  }
  ~LogCapture() { log::set_sink({}); }
  int count(std::string_view tag) const {
    int n = 0;
    // Searching backwards from position 0 can only match at the start, so this counts lines that
    // begin with the tag, not lines that merely contain it.
    for (const auto& l : lines) n += l.rfind(tag, 0) == 0;
    return n;
  }
};

// Files stay in the build tree after a run, so every test needs file names of its own.
std::filesystem::path tmp(const std::string& name) {
  auto d = std::filesystem::path(QV_BINARY_DIR) / "plat3d_test";
  std::filesystem::create_directories(d);
  return d / name;
}

TEST(Plat3dModel, BrokenFilesLogAndGiveAnEmptyNode) {
  std::string good = build_test_character().glb();
  ASSERT_GT(good.size(), 1000u);
  std::string cut = good.substr(0, good.size() / 2);
  std::string bad_index = good;
  // Same header but the JSON chunk claims more than the file holds.
  bad_index[12] = char(0xFF);
  // Bytes 12 to 15 of a GLB hold the first chunk's length, low byte first. With both low bytes at
  // 0xFF the length reads as at least 65535.
  bad_index[13] = char(0xFF);
  struct Case { const char* name; std::string bytes; };
  // Two of these are well-formed JSON with bad contents. In json_garbage node 0 lists itself as
  // its child; in bad_accessor 99 VEC3 floats need 1188 bytes while the view has 4.
  const Case cases[] = {
      {"empty", ""},
      {"text", "hello, not a model at all"},
      {"json_garbage", "{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [{\"children\": [0]}]}"},
      {"bad_accessor", R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4,"uri":"data:application/octet-stream;base64,AAAAAA=="}],
        "bufferViews":[{"buffer":0,"byteLength":4}],
        "accessors":[{"bufferView":0,"componentType":5126,"count":99,"type":"VEC3"}],
        "meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}]})"},
      {"truncated_glb", cut},
      {"bad_chunk", bad_index},
  };
  for (const auto& c : cases) {
    LogCapture cap;
    auto path = tmp(std::string(c.name) + ".glb");
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the load reads them.
    std::ofstream(path, std::ios::binary) << c.bytes;
    EXPECT_EQ(Model::load(path), nullptr) << c.name;
    // Counted before instance_or_empty gets the same path, so that only the line from Model::load
    // is in the count.
    EXPECT_EQ(cap.count("MODEL"), 1) << c.name;
    auto node = Model::instance_or_empty(path);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->child_count(), 0u) << c.name;
  }
  LogCapture cap;
  EXPECT_EQ(Model::load(tmp("missing_file.glb")), nullptr);
  EXPECT_EQ(cap.count("MODEL"), 1);
}

TEST(Plat3dModel, TestCharacterRoundTrips) {
  auto path = tmp("test_character.glb");
  ASSERT_TRUE(write_test_character(path));
  auto model = Model::load(path);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->name, "test_character");
  EXPECT_TRUE(model->has_skeleton());
  for (const char* m : {"Cloth", "Skin", "Glow", "Steel"}) EXPECT_NE(model->material(m), nullptr) << m;
  EXPECT_TRUE(model->material("Glow")->emission_on);
  EXPECT_NEAR(model->material("Glow")->emission_energy, 2.0f, 1e-5);
  EXPECT_NEAR(model->material("Cloth")->albedo.b, Color::rgb(0x2F6FD0).b, 1e-3);

  // The plain pointers taken below point into this instance, so it has to stay in scope to the end
  // of the test.
  auto inst = model->instance();
  auto* sk = inst->find_as<Skeleton>("Skeleton");
  ASSERT_NE(sk, nullptr);
  for (const char* b : {"root", "chest", "head", "handslot.r", "lowerarm.l"}) EXPECT_GE(sk->find_bone(b), 0) << b;
  for (const char* m : {"Body", "Head", "Arms"}) {
    auto* mi = inst->find_as<MeshInstance>(m);
    ASSERT_NE(mi, nullptr) << m;
    EXPECT_EQ(mi->parent(), sk);
    EXPECT_NE(mi->skin, nullptr);
  }
  // The node is looked up with an underscore, while bone_name keeps the dot of the bone's real
  // name.
  auto* slot = inst->find_as<BoneAttachment>("handslot_r");
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->bone_name, "handslot.r");
  ASSERT_NE(slot->find("Sword"), nullptr);
  auto* ap = inst->find_as<AnimationPlayer>("AnimationPlayer");
  ASSERT_NE(ap, nullptr);
  for (const char* a : {"Idle", "Running_A", "Wave"}) EXPECT_TRUE(ap->has(a)) << a;
  EXPECT_NEAR(ap->length("Wave"), 1.2f, 1e-5);
  // Rest pose of the hand slot: beside the chest, 0.6 m under the shoulder.
  glm::vec3 rest = slot->global_position();
  EXPECT_NEAR(rest.x, -0.34f, 1e-4);
  // The sum comes to 0.97, the height that the later pose checks compare against.
  EXPECT_NEAR(rest.y, 0.95f + 0.3f + 0.32f - 0.6f, 1e-4);

  // The wave raises the hand above the head; the sword follows.
  auto* sword = dynamic_cast<Node3D*>(slot->find("Sword"));
  ASSERT_TRUE(ap->play("Wave"));
  ap->advance(0.5f);
  glm::vec3 up = slot->global_position();
  EXPECT_GT(up.y, 1.9f);
  EXPECT_NEAR(glm::length(sword->global_position() - up), 0, 1e-4);
  // Cross-fade: halfway through a 0.2 s blend the hand is between poses.
  ASSERT_TRUE(ap->play("Idle", 0.2f));
  ap->advance(0.1f);
  glm::vec3 mid = slot->global_position();
  // The hand was above 1.9 and rests near 0.97, so a margin of 0.2 at each end rules out both a
  // jump straight to Idle and a blend that has not begun.
  EXPECT_LT(mid.y, up.y - 0.2f);
  EXPECT_GT(mid.y, rest.y + 0.2f);
  // This brings the total to 0.3 s, past the 0.2 s blend, so Idle alone sets the pose.
  ap->advance(0.2f);
  EXPECT_NEAR(slot->global_position().y, rest.y, 0.02f);
  // Loops and the end signal.
  std::string ended;
  ap->finished.connect([&](std::string n) { ended = n; });
  ap->play("Wave");
  // Wave lasts 1.2 s, so one step of 2 s runs over its end. This has to come before the loop flag
  // is set on Wave further down, since a looping animation would not finish.
  ap->advance(2.0f);
  EXPECT_EQ(ended, "Wave");
  EXPECT_FALSE(ap->is_playing());
  // glTF keeps no loop flags: the game sets them once per model.
  ap->set_loop("Running_A", true);
  ap->play("Running_A");
  ap->advance(5.0f);
  EXPECT_TRUE(ap->is_playing());
  EXPECT_FALSE(ap->play("NoSuchAnimation"));
  // Shared animation data: a loop flag set on one instance holds for another.
  auto other = model->instance();
  ap->set_loop("Wave", true);
  EXPECT_TRUE(other->find_as<AnimationPlayer>("AnimationPlayer")->library.at("Wave")->loop);
}

TEST(Plat3dModel, TextGltfFindsItsBufferBesideIt) {
  // A .gltf (hand props come as these) with its buffer in a separate file.
  const float tri[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  auto dir = tmp("gltf_dir");
  // tmp creates only the parent folder, so this one has to be made before the files are written.
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "tri.bin", std::ios::binary).write(reinterpret_cast<const char*>(tri), sizeof tri);
  std::ofstream(dir / "Tri_Prop.gltf") << R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":36,"uri":"tri.bin"}],
    "bufferViews":[{"buffer":0,"byteLength":36}],
    "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}],
    "materials":[{"name":"wood"}],
    "meshes":[{"name":"Tri","primitives":[{"attributes":{"POSITION":0},"material":0}]}],
    "nodes":[{"name":"Tri","mesh":0,"translation":[0,2,0]}],"scenes":[{"nodes":[0]}]})";
  auto m = Model::load(dir / "Tri_Prop.gltf");
  ASSERT_NE(m, nullptr);
  auto inst = m->instance();
  auto* tri_node = inst->find_as<MeshInstance>("Tri");
  ASSERT_NE(tri_node, nullptr);
  // The primitive has no indices, so its three vertices in order form the single triangle.
  EXPECT_EQ(tri_node->mesh->triangle_count(), 1u);
  EXPECT_EQ(tri_node->material_for(0)->name, "wood");
  EXPECT_NEAR(tri_node->global_position().y, 2, 1e-6);
  EXPECT_FALSE(m->has_skeleton());
}

TEST(Plat3dModel, PrimitivesAndMerging) {
  // Expected counts follow from the shape arguments: the cylinder's 20 segments give 40 side
  // triangles and 20 per cap, the sphere 16 * 8 * 2 = 256, and the plane with one subdivision 2 *
  // 2 cells of two.
  struct Case { const char* name; MeshPtr mesh; size_t tris; glm::vec3 size; };
  const Case cases[] = {
      {"box", prim::box({1, 2, 3}), 12, {1, 2, 3}},
      {"prism", prim::prism({2, 1, 1}), 8, {2, 1, 1}},
      {"cylinder", prim::cylinder(0.5f, 0.5f, 2, 20), 80, {1, 2, 1}},
      {"cone", prim::cylinder(0, 1, 1, 8), 16, {2, 1, 2}},
      {"sphere", prim::sphere(1, 16, 8), 256, {2, 2, 2}},
      {"plane", prim::plane({4, 2}, 1), 8, {4, 0, 2}},
      {"quad", prim::quad({2, 1}), 2, {2, 1, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.mesh->triangle_count(), c.tris) << c.name;
    glm::vec3 s = c.mesh->bounds().size();
    EXPECT_NEAR(glm::length(s - c.size), 0, 0.02f) << c.name;
    EXPECT_NEAR(glm::length(c.mesh->bounds().center()), 0, 1e-4) << c.name;
  }
  auto t = prim::torus(1, 1.5f);
  // The arguments act as inner and outer radius: the width is 2 * 1.5 = 3 and the tube is 1.5 - 1
  // = 0.5 thick.
  EXPECT_NEAR(t->bounds().size().x, 3.0f, 1e-3);
  EXPECT_NEAR(t->bounds().size().y, 0.5f, 1e-3);
  // Outward faces: each box normal points away from the centre.
  const Surface& s = cases[0].mesh->surfaces[0];
  for (size_t i = 0; i < s.positions.size(); ++i) EXPECT_GT(glm::dot(s.normals[i], s.positions[i]), 0);

  auto red = flat_material(Color::rgb(0xFF0000)), blue = flat_material(Color::rgb(0x0000FF), 0, true);
  auto b = prim::box({1, 1, 1});
  auto merged = merge_meshes({{b.get(), -1, glm::translate(glm::mat4(1), {5, 0, 0}), red},
                              {b.get(), -1, glm::mat4(1), blue},
                              {b.get(), -1, glm::translate(glm::mat4(1), {-5, 0, 0}), red}});
  ASSERT_EQ(merged->surfaces.size(), 2u);  // one per material, in first-use order
  EXPECT_EQ(merged->surfaces[0].material, red);
  EXPECT_EQ(merged->surfaces[0].triangle_count(), 24u);
  // Boxes one unit wide at x = 5 and x = -5 reach from -5.5 to 5.5.
  EXPECT_NEAR(merged->bounds().size().x, 11, 1e-4);
  EXPECT_TRUE(flat_material(Color(1, 1, 1, 0.5f))->transparent());

  MultiMesh mm;
  mm.mesh = b;
  mm.resize(3);
  mm.set_transform(2, glm::translate(glm::mat4(1), {10, 0, 0}));
  EXPECT_NEAR(mm.bounds().max.x, 10.5f, 1e-4);
  mm.visible_count = 2;
  // Instance 2 at x = 10 is now outside the visible count, so the bounds shrink to the first two,
  // which still sit at the origin.
  EXPECT_NEAR(mm.bounds().max.x, 0.5f, 1e-4);
}

}  // namespace
}  // namespace qv
