// The model writer's pictures and text form, and the rig and clip builder
// the generators use, read back through the loader.
#include <gtest/gtest.h>

#include "platform/gfx3d/gltf_writer.hpp"
#include "platform/gfx3d/model.hpp"
#include "platform/gfx3d/rig_builder.hpp"

namespace qv {
namespace {

// Builds small models in memory, writes them out and loads them again, then checks that names,
// pictures, bones and clips survived the trip. The box helper feeds the writer directly, while the
// rig test goes through the builder, whose own writer must have the finished rig and then the clip
// before its bytes are taken. Nothing touches the disk.
GltfWriter textured_box() {
  GltfWriter w;
  auto mat = flat_material(Color::white());
  mat->name = "Painted";
  auto mesh = prim::box({1, 1, 1});
  mesh->surfaces[0].material = mat;
  Image pic(4, 2, 4);
  // Steps one four-byte pixel at a time and sets its red and alpha. The picture is 4 by 2, so a
  // swapped width and height would show after loading.
  for (size_t i = 0; i < pic.pixels.size(); i += 4) pic.pixels[i] = 255, pic.pixels[i + 3] = 255;
  w.set_texture(mat, pic);
  w.add_mesh("Crate", mesh, -1, {});
  return w;
}

TEST(GltfWriter, EmbedsBaseColourPicturesInBothForms) {
  GltfWriter w = textured_box();
  std::string glb = w.glb(), text = w.gltf();
  ASSERT_EQ(glb.substr(0, 4), "glTF");
  ASSERT_EQ(text.front(), '{');
  EXPECT_NE(text.find("data:application/octet-stream;base64,"), std::string::npos);
  EXPECT_EQ(w.glb(), glb);  // the same bytes every time
  // Both forms go through the same loader call, which has to tell them apart by their content.
  for (const std::string& bytes : {glb, text}) {
    ModelPtr m = Model::load_memory(bytes, "crate");
    ASSERT_TRUE(m);
    MaterialPtr mat = m->material("Painted");
    ASSERT_TRUE(mat);
    ASSERT_TRUE(mat->albedo_texture);
    EXPECT_EQ(mat->albedo_texture->width(), 4);
    EXPECT_EQ(mat->albedo_texture->height(), 2);
    ASSERT_EQ(m->meshes.size(), 1u);
    EXPECT_EQ(m->meshes[0]->name, "Crate");
    // Six faces of two triangles each.
    EXPECT_EQ(m->meshes[0]->triangle_count(), 12u);
  }
}

TEST(RigBuilder, PartsAreSkinnedAndClipsKeyTheirBones) {
  RigBuilder rig;
  rig.bone("root", "", {0, 0, 0});
  rig.bone("hips", "root", {0, 1, 0});
  rig.bone("arm", "hips", {0.4f, 0.3f, 0});
  rig.bone("handslot", "arm", {0, -0.5f, 0});
  // Offsets are relative to the parent bone and add up along the chain: x is 0.4, and y is 1 + 0.3
  // - 0.5 = 0.8.
  EXPECT_EQ(rig.at("handslot"), glm::vec3(0.4f, 0.8f, 0));
  auto mat = flat_material(Color::white());
  mat->name = "Body";
  UvRect cell{{0.5f, 0.0f}, {0.75f, 0.25f}};
  rig.part("Body_Torso", mat, prim::box({0.5f, 0.5f, 0.3f}), glm::mat4(1.0f), "hips", cell);
  rig.part("Body_Arm", mat, prim::box({0.1f, 0.5f, 0.1f}), glm::mat4(1.0f), "arm", cell);
  rig.rigid("Stick", "handslot", mat, prim::box({0.05f, 0.05f, 0.6f}), glm::mat4(1.0f), cell);
  rig.finish();
  ClipBuilder clip("Wave", 1.0f, true);
  // The last argument of the middle key moves the hips, which is why the clip gets a second track
  // though only the arm is named. First and last poses are equal, so the loop closes without a
  // jump.
  clip.key(0, {{"arm", {0, 0, 0}}}).key(0.5f, {{"arm", {0, 0, 1.2f}}}, {0, -0.1f, 0}).key(1.0f, {{"arm", {0, 0, 0}}});
  Animation a = clip.build(rig);
  ASSERT_EQ(a.tracks.size(), 2u);  // the arm's turn and the hips' offset
  EXPECT_TRUE(a.loop);
  rig.writer.add_animation(a);

  ModelPtr m = Model::load_memory(rig.writer.glb(), "rig");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->bone_count(), 4u);
  ASSERT_TRUE(m->animations.count("Wave"));
  auto inst = m->instance();
  auto* stick = inst->find("Stick");
  ASSERT_TRUE(stick);
  EXPECT_EQ(stick->parent()->name, "handslot");
  auto* torso = inst->find_as<MeshInstance>("Body_Torso");
  ASSERT_TRUE(torso);
  EXPECT_TRUE(torso->skin);
  const Surface& s = torso->mesh->surfaces[0];
  for (const auto& uv : s.uvs) {
    // The part's texture coordinates must have been squeezed into the cell, whose u range is 0.5
    // to 0.75.
    EXPECT_GE(uv.x, 0.5f);
    EXPECT_LE(uv.x, 0.75f);
  }
  // Every vertex follows the hips bone fully.
  EXPECT_EQ(s.joints[0], glm::vec4(1, 0, 0, 0));
  // Joint 1 is the hips, the second bone added after root at 0. The whole weight sits in the first
  // slot, so the other three have no effect.
  EXPECT_EQ(s.weights[0], glm::vec4(1, 0, 0, 0));
}

}  // namespace
}  // namespace qv
