/*
 * Measures figures in the world, projects their boxes into picture pixels and searches for the
 * camera distance that holds them all. world_box() supplies the boxes; fit() then tries distances
 * by running screen_box() and inside() on every valid box.
 */
#include "tools/pictures/framing.hpp"

#include <algorithm>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/visual.hpp"

namespace qv::pics {

Aabb world_box(Node3D& root) {
  Aabb out;
  root.walk([&](Node& n) {
    auto* s = dynamic_cast<Node3D*>(&n);
    if (!s) return true;
    if (!s->visible) return false;
    Aabb local;
    if (n.kind() == NodeKind::Mesh) {
      auto& m = static_cast<MeshInstance&>(n);
      if (m.custom_bounds) local = *m.custom_bounds;
      else if (m.mesh) local = m.mesh->bounds();
    } else if (n.kind() == NodeKind::MultiMesh) {
      auto& m = static_cast<MultiMeshInstance&>(n);
      if (m.multimesh) local = m.multimesh->bounds();
    }
    // A node without drawn geometry leaves `local` invalid and adds nothing.
    if (local.valid) out.merge(local.transformed(s->global()));
    return true;
  });
  return out;
}

PixelBox screen_box(const Shot& shot, const Aabb& box) {
  const float w = float(shot.width), h = float(shot.height);
  const glm::mat4 vp = glm::perspective(glm::radians(shot.fov), w / h, 0.05f, 1000.0f) *
                       glm::lookAt(shot.eye, shot.target, glm::vec3(0, 1, 0));
  constexpr float inf = std::numeric_limits<float>::infinity();
  // Starts inside out, so the first corner sets all four sides.
  PixelBox r{inf, inf, -inf, -inf};
  for (int k = 0; k < 8; ++k) {
    // The three bits of k pick min or max per axis: k = 5 is max x, min y, max z.
    const glm::vec3 c((k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y, (k & 4) ? box.max.z : box.min.z);
    const glm::vec4 p = vp * glm::vec4(c, 1.0f);
    // w is the depth in front of the eye; dividing by zero or a negative one would give a false
    // position, so the box becomes endless and fails inside().
    if (p.w <= 1e-4f) return {-inf, -inf, inf, inf};
    const float x = (p.x / p.w * 0.5f + 0.5f) * w, y = (0.5f - p.y / p.w * 0.5f) * h;
    r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x), std::max(r.y1, y)};
  }
  return r;
}

bool inside(const Shot& shot, const PixelBox& b, float margin) {
  return b.x0 >= margin && b.y0 >= margin && b.x1 <= float(shot.width) - margin && b.y1 <= float(shot.height) - margin;
}

Shot fit(Shot shot, const std::vector<Aabb>& boxes, float margin) {
  Aabb all;
  for (const Aabb& b : boxes)
    if (b.valid) all.merge(b);
  if (!all.valid) return shot;
  glm::vec3 dir = shot.eye - shot.target;
  if (glm::length(dir) < 1e-4f) dir = {0, 0, 1};
  dir = glm::normalize(dir);
  shot.target = all.center();
  const float px = margin * float(shot.height);
  const auto fits = [&](float d) {
    Shot s = shot;
    s.eye = shot.target + dir * d;
    for (const Aabb& b : boxes)
      if (b.valid && !inside(s, screen_box(s, b), px)) return false;
    return true;
  };
  // Doubles hi until it fits, then halves the gap: hi keeps a distance that fits, which is why the
  // eye ends there and not at mid. A margin above 0.5 can never fit, and the 1e5 cap ends the
  // doubling.
  float lo = 0.0f, hi = std::max(1.0f, glm::length(all.size()));
  while (!fits(hi) && hi < 1e5f) hi *= 2.0f;
  for (int i = 0; i < 40; ++i) {
    const float mid = 0.5f * (lo + hi);
    (fits(mid) ? hi : lo) = mid;
  }
  shot.eye = shot.target + dir * hi;
  return shot;
}

}  // namespace qv::pics
