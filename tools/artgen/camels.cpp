// assets/map/caravan_camel_*: the caravan's dromedary in five jointed parts,
// vertex-painted like the other map models. Each part's origin is its joint:
// the body stands on the ground point, the neck hangs from its root, each
// thigh from its hip and each shank from its knee 0.6 m below the hip. The
// screen places the joints (neck root (0, 1.62, 0.92), hips at 1.25 m), so
// the parts must meet there. +z is the camel's forward, +x its side.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/mesh.hpp"
#include "tools/artgen/map_paint.hpp"

namespace artgen {
namespace {

namespace prim = qv::prim;

// The world's palette: warm desert browns, a madder-red cloth, indigo weave.
const Color HIDE = hex("#C8955A");
const Color HIDE_DARK = hex("#A8743F");
const Color HIDE_LIGHT = hex("#DDB27A");
const Color PAD = hex("#6B4A2E");
const Color CLOTH = hex("#B8392E");
const Color WEAVE = hex("#27406E");
const Color WEAVE_LIGHT = hex("#E9C46A");
const Color HALTER = hex("#8E2A22");
const Color TASSEL = hex("#F2B33D");
const Color EYE = hex("#2A1A12");

constexpr float KNEE = 0.6f;       // knee below the hip
constexpr float LEG_TO_GROUND = 0.65f;  // the hips stand 1.25 m up

glm::mat4 at(glm::vec3 p, glm::vec3 scale = glm::vec3(1.0f)) {
  return glm::scale(glm::translate(glm::mat4(1.0f), p), scale);
}

glm::mat4 tilted(glm::vec3 p, float deg_x, glm::vec3 scale = glm::vec3(1.0f)) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
  m = glm::rotate(m, glm::radians(deg_x), glm::vec3(1, 0, 0));
  return glm::scale(m, scale);
}

// Body: barrel, chest, rump, the hump under a saddle cloth with a woven band,
// a short tail. The legs' hips sit at y 1.25, z 0.62 and -0.72.
std::string body() {
  Painted p;
  // Barrel and its two ends, slightly deeper at the chest.
  p.add(prim::sphere(1.0f, 14, 8), at({0, 1.42f, -0.04f}, {0.36f, 0.34f, 0.86f}), HIDE, 0.22f);
  p.add(prim::sphere(1.0f, 12, 7), at({0, 1.36f, 0.52f}, {0.33f, 0.36f, 0.36f}), HIDE, 0.22f);
  p.add(prim::sphere(1.0f, 12, 7), at({0, 1.4f, -0.7f}, {0.34f, 0.32f, 0.32f}), HIDE_DARK, 0.22f);
  // The belly's pale underside and the chest callus.
  p.add(prim::sphere(1.0f, 10, 5), at({0, 1.14f, 0.0f}, {0.26f, 0.1f, 0.6f}), HIDE_LIGHT, 0.1f);
  p.add(prim::sphere(1.0f, 8, 4), at({0, 1.06f, 0.5f}, {0.12f, 0.07f, 0.14f}), PAD, 0.1f);
  // The hump.
  p.add(prim::sphere(1.0f, 12, 7), at({0, 1.78f, -0.08f}, {0.27f, 0.26f, 0.38f}), HIDE, 0.25f);
  // Saddle cloth draped over the hump: two side panels and a top, with a
  // woven band of indigo and gold near the hem.
  for (float side : {-1.0f, 1.0f}) {
    p.add(prim::box({0.03f, 0.42f, 0.7f}), at({side * 0.35f, 1.5f, -0.06f}), CLOTH, 0.1f);
    p.add(prim::box({0.032f, 0.07f, 0.7f}), at({side * 0.352f, 1.36f, -0.06f}), WEAVE, 0.0f);
    for (int k = 0; k < 5; ++k)
      p.add(prim::box({0.034f, 0.03f, 0.06f}), at({side * 0.354f, 1.36f, -0.34f + 0.14f * float(k)}), WEAVE_LIGHT,
            0.0f);
    // Fringe along the hem.
    for (int k = 0; k < 7; ++k)
      p.add(prim::cylinder(0.0f, 0.018f, 0.08f, 4), at({side * 0.35f, 1.255f, -0.36f + 0.1f * float(k)}), TASSEL,
            0.0f);
  }
  // Over the hump the cloth is a blanket the hump's ends peek out of, ringed
  // by the woven band.
  p.add(prim::sphere(1.0f, 14, 7), at({0, 1.8f, -0.08f}, {0.31f, 0.25f, 0.3f}), CLOTH, 0.2f);
  p.add(prim::torus(0.97f, 1.03f, 20, 4), at({0, 1.74f, -0.08f}, {0.31f, 1.0f, 0.3f}), WEAVE, 0.0f);
  p.add(prim::torus(0.97f, 1.03f, 20, 4), at({0, 1.7f, -0.08f}, {0.305f, 0.6f, 0.295f}), WEAVE_LIGHT, 0.0f);
  // A girth strap under the belly.
  p.add(prim::box({0.62f, 0.05f, 0.08f}), at({0, 1.12f, 0.06f}), WEAVE, 0.0f);
  // The neck's root: a collar of hide meeting the neck part at (0, 1.62, 0.92).
  p.add(prim::sphere(1.0f, 10, 6), tilted({0, 1.55f, 0.8f}, -30.0f, {0.2f, 0.2f, 0.24f}), HIDE, 0.22f);
  // Hips and shoulders, so the thighs join the body.
  for (float side : {-1.0f, 1.0f}) {
    p.add(prim::sphere(1.0f, 8, 5), at({side * 0.25f, 1.3f, 0.62f}, {0.13f, 0.2f, 0.16f}), HIDE, 0.2f);
    p.add(prim::sphere(1.0f, 8, 5), at({side * 0.27f, 1.3f, -0.72f}, {0.14f, 0.22f, 0.18f}), HIDE_DARK, 0.2f);
  }
  // Tail with a dark tuft.
  p.limb({0, 1.52f, -0.98f}, {0, 1.1f, -1.06f}, 0.045f, 0.03f, HIDE_DARK);
  p.add(prim::cylinder(0.02f, 0.06f, 0.16f, 5), at({0, 1.02f, -1.07f}), PAD, 0.1f);
  return p.bytes("caravan_camel_body");
}

// Neck from its root, S-curved forward and up, the head with muzzle, eyes and
// ears. The lead camels wear a halter with gold tassels.
std::string neck(bool lead) {
  Painted p;
  const glm::vec3 pts[] = {{0, 0, 0}, {0, -0.06f, 0.26f}, {0, 0.02f, 0.5f}, {0, 0.26f, 0.66f}, {0, 0.5f, 0.72f}};
  const float radius[] = {0.16f, 0.13f, 0.11f, 0.095f, 0.09f};
  for (int i = 0; i + 1 < 5; ++i) {
    p.limb(pts[i], pts[i + 1], radius[i], radius[i + 1], i % 2 ? HIDE : HIDE_LIGHT.blend(HIDE, 0.5f), 7);
    p.add(prim::sphere(radius[i + 1], 7, 4), at(pts[i + 1]), HIDE, 0.2f);
  }
  // Head: skull, long muzzle drooping lip, eyes, ears.
  const glm::vec3 head(0, 0.56f, 0.8f);
  p.add(prim::sphere(1.0f, 10, 6), at(head, {0.12f, 0.12f, 0.16f}), HIDE, 0.22f);
  p.add(prim::sphere(1.0f, 10, 6), tilted(head + glm::vec3(0, -0.04f, 0.2f), 12.0f, {0.085f, 0.09f, 0.17f}), HIDE_LIGHT,
        0.2f);
  p.add(prim::sphere(1.0f, 6, 4), at(head + glm::vec3(0, -0.1f, 0.3f), {0.06f, 0.035f, 0.06f}), HIDE_DARK, 0.1f);
  for (float side : {-1.0f, 1.0f}) {
    p.add(prim::sphere(0.022f, 6, 4), at(head + glm::vec3(side * 0.1f, 0.04f, 0.07f)), EYE, 0.0f);
    p.add(prim::cylinder(0.0f, 0.03f, 0.09f, 4), tilted(head + glm::vec3(side * 0.08f, 0.13f, -0.06f), -20.0f),
          HIDE_DARK, 0.1f);
    p.add(prim::sphere(0.012f, 4, 3), at(head + glm::vec3(side * 0.075f, -0.05f, 0.37f)), PAD, 0.0f);  // nostril
  }
  if (lead) {
    // Halter: a noseband and a headpiece, a lead rope falling from the chin.
    p.add(prim::torus(0.09f, 0.11f, 12, 4), tilted(head + glm::vec3(0, -0.03f, 0.2f), 78.0f), HALTER, 0.0f);
    p.add(prim::torus(0.12f, 0.14f, 12, 4), tilted(head + glm::vec3(0, 0.01f, -0.05f), 100.0f), HALTER, 0.0f);
    p.limb(head + glm::vec3(0, -0.12f, 0.14f), head + glm::vec3(0, -0.5f, 0.05f), 0.012f, 0.012f, HALTER, 4);
    // Tassels on the cheeks and the brow.
    for (glm::vec3 t : {glm::vec3(-0.12f, -0.06f, 0.16f), glm::vec3(0.12f, -0.06f, 0.16f), glm::vec3(0, 0.13f, 0.06f)}) {
      p.add(prim::sphere(0.022f, 5, 3), at(head + t), TASSEL, 0.0f);
      p.add(prim::cylinder(0.012f, 0.03f, 0.09f, 5), at(head + t + glm::vec3(0, -0.065f, 0)), TASSEL, 0.0f);
    }
    // A woven collar at the neck's foot with a hanging bell.
    p.add(prim::torus(0.14f, 0.17f, 12, 4), tilted({0, -0.02f, 0.22f}, 65.0f), WEAVE, 0.0f);
    p.add(prim::sphere(0.035f, 6, 4), at({0, -0.2f, 0.26f}), WEAVE_LIGHT, 0.2f);
  }
  return p.bytes(lead ? "caravan_camel_neck_lead" : "caravan_camel_neck");
}

// Thigh: hip at the origin, the knee 0.6 m below.
std::string thigh() {
  Painted p;
  p.limb({0, 0.04f, 0}, {0, -KNEE, 0.02f}, 0.11f, 0.065f, HIDE, 7);
  p.add(prim::sphere(1.0f, 8, 5), at({0, -0.12f, 0}, {0.12f, 0.2f, 0.13f}), HIDE, 0.2f);
  p.add(prim::sphere(0.07f, 7, 4), at({0, -KNEE, 0.02f}), HIDE_DARK, 0.2f);  // knee callus
  return p.bytes("caravan_camel_thigh");
}

// Shank: knee at the origin, down to the broad soft pad on the ground.
std::string shank() {
  Painted p;
  p.limb({0, 0, 0.02f}, {0, -LEG_TO_GROUND + 0.1f, 0}, 0.06f, 0.042f, HIDE, 6);
  p.add(prim::sphere(0.05f, 6, 4), at({0, -LEG_TO_GROUND + 0.1f, 0}), HIDE_DARK, 0.2f);  // fetlock
  p.add(prim::cylinder(0.07f, 0.095f, 0.08f, 8), at({0, -LEG_TO_GROUND + 0.04f, 0.03f}), PAD, 0.1f);
  // Two toes at the front of the pad.
  for (float side : {-1.0f, 1.0f})
    p.add(prim::sphere(1.0f, 6, 3), at({side * 0.035f, -LEG_TO_GROUND + 0.03f, 0.1f}, {0.035f, 0.03f, 0.04f}), PAD,
          0.1f);
  return p.bytes("caravan_camel_shank");
}

void camels(Emit& out) {
  auto put = [&](const std::string& name, std::string bytes) { out.push_back({"map/" + name, std::move(bytes)}); };
  put("caravan_camel_body.glb", body());
  put("caravan_camel_neck.glb", neck(false));
  put("caravan_camel_neck_lead.glb", neck(true));
  put("caravan_camel_thigh.glb", thigh());
  put("caravan_camel_shank.glb", shank());
}

Register reg("camels", camels);

}  // namespace
}  // namespace artgen
