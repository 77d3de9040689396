/*
 * Supplies the basic meshes and the reusable parts from which props are put together. The first
 * five functions only forward to prim, while the rest append to the caller's Piece, so they mix
 * freely with its own add() calls. Blades and poles keep the hand at the origin and run along +Z;
 * horns and spikes grow from a given base point.
 */
#include "tools/artgen/shapes.hpp"

#include <cmath>

namespace artgen {

using namespace qv;

MeshPtr box(float x, float y, float z) { return prim::box({x, y, z}); }
MeshPtr cyl(float top, float bottom, float h, int sides) { return prim::cylinder(top, bottom, h, sides); }
MeshPtr ball(float r, int radial, int rings) { return prim::sphere(r, radial, rings); }
MeshPtr prism(float x, float y, float z) { return prim::prism({x, y, z}); }
MeshPtr ring(float inner, float outer, int rings, int segs) { return prim::torus(inner, outer, rings, segs); }

void blade(Piece& p, float len, float width, Color steel, Color guard, Color grip, bool curved) {
  p.add(cyl(0.035f, 0.04f, 0.22f, 6), at({0, 0, 0.0f}, {90, 0, 0}), grip);
  p.add(box(0.07f, 0.07f, 0.06f), at({0, 0, -0.13f}), guard);
  p.add(box(width * 3.2f, 0.06f, 0.07f), at({0, 0, 0.13f}), guard);
  if (curved) {
    int n = 3;
    float seg = len / float(n);
    for (int i = 0; i < n; ++i) {
      float t = float(i) + 0.5f;
      // With t 0.5, 1.5 and 2.5 the bend is 0.0125, 0.1125 and 0.3125, a parabola that the tip
      // continues at t 3. Segments are 5 percent too long so that they overlap.
      float bend = 0.05f * t * t;
      p.add(box(width * (1.0f - 0.12f * float(i)), 0.025f, seg * 1.05f), at({0, bend, 0.16f + seg * t}, {-8.0f * float(i), 0, 0}), steel);
    }
    p.add(prism(width * 0.8f, 0.22f, 0.025f), at({0, 0.05f * 9.0f + 0.02f, 0.16f + len + 0.08f}, {90, 0, 0}), steel);
  } else {
    p.add(box(width, 0.03f, len), at({0, 0, 0.16f + len * 0.5f}), steel);
    p.add(prism(width, 0.2f, 0.03f), at({0, 0, 0.16f + len + 0.1f}, {90, 0, 0}), steel);
  }
}

void pole(Piece& p, float len, float grip, float r, Color c) {
  // Spans z from -grip to len - grip, so grip is the length behind the hand.
  p.add(cyl(r, r * 1.1f, len, 6), at({0, 0, len * 0.5f - grip}, {90, 0, 0}), c);
}

void horn(Piece& p, glm::vec3 base, float side, float len, Color c) {
  float seg = len / 3.0f;
  glm::vec3 pos = base;
  float ang = 20.0f;
  for (int i = 0; i < 3; ++i) {
    float r0 = 0.07f * (1.0f - 0.3f * float(i));
    float rad = glm::radians(ang);
    glm::vec3 dir(std::sin(rad) * side, std::cos(rad), 0);
    p.add(cyl(i == 2 ? 0.0f : r0 * 0.7f, r0, seg, 6), at(pos + dir * seg * 0.5f, {0, 0, -ang * side}), c);
    pos += dir * seg;
    // The angles run 20, -8 and -36 degrees, so the horn leans outward first and then curls back
    // in.
    ang -= 28.0f;
  }
}

void spikes(Piece& p, glm::vec3 c, float radius, int n, float len, float tilt, Color col, bool glow, Color glow_c) {
  for (int i = 0; i < n; ++i) {
    float a = 360.0f * float(i) / float(n);
    float r = glm::radians(a);
    // The base lies on the circle. The inner transform below raises the cone by half its length
    // first, so the tilt turns it about its base, not its middle.
    glm::vec3 pos = c + glm::vec3(std::sin(r) * radius, 0, std::cos(r) * radius);
    // Tilted outward: yaw to the spike's direction, then pitch about x.
    glm::mat4 xf = at(pos, {tilt, a, 0}) * at({0, len * 0.5f, 0});
    if (glow)
      p.glow(cyl(0, 0.06f, len, 5), xf, glow_c, 1.6f);
    else
      p.add(cyl(0, 0.07f, len, 5), xf, col);
  }
}

}  // namespace artgen
