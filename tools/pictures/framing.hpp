#pragma once
// Framing the review sheets: where a figure's box falls in the picture, and
// a camera pulled back along its line until every figure is inside.
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/mesh.hpp"
#include "platform/scene/node.hpp"

namespace qv::pics {

// The world box of every drawn mesh under a node (hidden ones left out).
Aabb world_box(Node3D& root);

// A picture rectangle in pixels, y down.
struct PixelBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
struct Shot {
  float fov = 30.0f;  // vertical, degrees
  glm::vec3 eye{0.0f, 0.0f, 10.0f}, target{0.0f};
  int width = 1280, height = 720;
};
// Where a world box falls in the shot; a box reaching behind the eye comes
// back as the whole plane (never inside).
PixelBox screen_box(const Shot& shot, const Aabb& box);
// Whole inside the picture with `margin` pixels to spare on every side.
bool inside(const Shot& shot, const PixelBox& b, float margin);
// The shot looking the same way at the middle of the boxes from the nearest
// distance that keeps every box inside with a margin of `margin` × the
// picture's height; the shot as it was without a valid box.
Shot fit(Shot shot, const std::vector<Aabb>& boxes, float margin);

}  // namespace qv::pics
