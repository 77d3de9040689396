// The caravan camel's five part models meet at the joints the arena screen
// places them at: the thigh hangs from the hip down to the knee 0.6 m below,
// the shank from the knee to the ground (hips stand 1.25 m up), the neck
// from its root, the body stands on the ground; all vertex-painted.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx3d/model.hpp"
#include "tests/view/art/art_fixture.hpp"

namespace qv {
namespace {

using CamelParts = art_test::ArtTest;

Aabb bounds_of(const std::string& file) {
  auto m = Art::scene("assets/map/" + file);
  EXPECT_TRUE(m) << file;
  Aabb b;
  if (!m) return b;
  for (const auto& mesh : m->meshes) {
    b.merge(mesh->bounds());
    EXPECT_FALSE(mesh->surfaces.empty() || mesh->surfaces[0].colors.empty()) << file << " is vertex-painted";
  }
  return b;
}

TEST_F(CamelParts, PartsMeetAtTheirJoints) {
  struct Case {
    const char* file;
    float top_min, top_max, bottom_min, bottom_max;  // y of the part's extent about its joint
  };
  const Case cases[] = {
      {"caravan_camel_body.glb", 1.95f, 2.15f, 0.9f, 1.1f},       // the hump under its cloth on top, the tail below
      {"caravan_camel_thigh.glb", 0.0f, 0.3f, -0.7f, -0.6f},      // hip to the knee 0.6 m down
      {"caravan_camel_shank.glb", 0.0f, 0.1f, -0.67f, -0.63f},    // knee to the ground 0.65 m down
      {"caravan_camel_neck.glb", 0.6f, 0.9f, -0.3f, 0.0f},        // up to the head's ears
      {"caravan_camel_neck_lead.glb", 0.6f, 0.9f, -0.7f, -0.2f},  // its lead rope hangs lower
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Aabb b = bounds_of(c.file);
    EXPECT_GE(b.max.y, c.top_min);
    EXPECT_LE(b.max.y, c.top_max);
    EXPECT_GE(b.min.y, c.bottom_min);
    EXPECT_LE(b.min.y, c.bottom_max);
  }
  // The head reaches forward of the neck's root; the body stays within a camel's length.
  EXPECT_GT(bounds_of("caravan_camel_neck.glb").max.z, 1.0f);
  Aabb body = bounds_of("caravan_camel_body.glb");
  EXPECT_LT(body.max.z - body.min.z, 2.3f);
  EXPECT_LT(body.max.x - body.min.x, 0.9f);
}

}  // namespace
}  // namespace qv
