/*
 * Builds triangle meshes on the CPU and works out their normals, bounds and triangle counts, next
 * to the colour curves and the one-colour material they are used with. Each primitive starts as a
 * mesh with a single empty surface, appends vertices and indices to it, then calls changed() so
 * the version moves and the cached bounds are made again. Faceted shapes go through shared quad
 * and triangle helpers that copy corners for each face, while round and subdivided ones lay out a
 * grid of shared vertices and index its cells. Merging moves the surfaces of many parts into one
 * mesh, gathering them by material pointer and turning everything into triangle lists. Front faces
 * are wound counter-clockwise seen from outside throughout.
 */
#include "platform/scene/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/qmath.hpp"

namespace qv {

// ---- colour and materials ------------------------------------------------------

float srgb_to_linear(float c) {
  // The two pieces meet at the threshold: 0.04045 / 12.92 is about 0.00313, the limit used in
  // linear_to_srgb. A middle grey of 0.5 gives about 0.214. Zero and negative values take the
  // straight piece, so pow never gets a negative base.
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float linear_to_srgb(float c) {
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

MaterialPtr flat_material(Color c, float emission, bool unshaded) {
  auto m = std::make_shared<Material>();
  m->albedo = c;
  m->roughness = 1.0f;
  m->specular = 0.0f;
  m->unshaded = unshaded;
  // Alpha below 1 needs blending as well as the alpha itself, so a colour with alpha 0.5 selects
  // BlendMode::Alpha while alpha 1 stays Opaque.
  if (c.a < 1.0f) m->blend = BlendMode::Alpha;
  if (emission > 0) {
    m->emission_on = true;
    // The strength goes into emission_energy and the colour stays as given, so an emission of 2
    // doubles the glow without changing the stored colour. Zero or a negative strength leaves
    // emission off.
    m->emission = c.with_alpha(1);
    m->emission_energy = emission;
  }
  return m;
}

// ---- bounds ----------------------------------------------------------------------

void Aabb::add(glm::vec3 p) {
  // The first point replaces the default corners. Growing from them instead would always pull the
  // origin into the box.
  if (!valid) {
    min = max = p;
    valid = true;
    return;
  }
  min = glm::min(min, p);
  max = glm::max(max, p);
}

// Adding the two opposite corners is enough to cover the whole other box. An empty one is skipped,
// since its zero corners are not real points.
void Aabb::merge(const Aabb& o) {
  if (!o.valid) return;
  add(o.min);
  add(o.max);
}

Aabb Aabb::transformed(const glm::mat4& m) const {
  if (!valid) return {};
  // Arvo's method: centre moved, extents through |M|.
  glm::vec3 c = glm::vec3(m * glm::vec4(center(), 1.0f));
  glm::vec3 e = size() * 0.5f;
  // Each world axis sums how far every local half extent reaches along it, signs dropped. Half
  // extents (1, 2, 3) turned 90 degrees about Z become (2, 1, 3). The result encloses the turned
  // box and may be looser than bounds made from the points themselves.
  glm::vec3 r(0.0f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i] += std::fabs(m[j][i]) * e[j];
  Aabb out;
  out.min = c - r;
  out.max = c + r;
  out.valid = true;
  return out;
}

// ---- surfaces and meshes -----------------------------------------------------------

size_t Surface::triangle_count() const {
  // Without indices the positions themselves are the list. Six entries make 2 triangles as a list
  // and 4 as a strip; line surfaces count as none.
  size_t n = indices.empty() ? positions.size() : indices.size();
  switch (primitive) {
    case PrimitiveType::Triangles: return n / 3;
    case PrimitiveType::TriangleStrip: return n >= 3 ? n - 2 : 0;
    case PrimitiveType::Lines: return 0;
  }
  return 0;
}

void Surface::make_flat_normals() {
  // Every vertex starts with an upward normal, which stays for strips, lines, and vertices that no
  // triangle uses. This also keeps normals the same length as positions, as merge_meshes needs.
  normals.assign(positions.size(), glm::vec3(0, 1, 0));
  if (primitive != PrimitiveType::Triangles) return;
  auto tri = [&](uint32_t a, uint32_t b, uint32_t c) {
    // A triangle with an index past the end is left out whole rather than read out of range.
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) return;
    glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    float l = glm::length(n);
    // A triangle with practically no area has no direction to normalise, so it gets the upward
    // normal.
    n = l > 1e-12f ? n / l : glm::vec3(0, 1, 0);
    // A vertex shared by several triangles keeps the normal of the last one. True flat shading
    // therefore needs separate vertices for each face.
    normals[a] = normals[b] = normals[c] = n;
  };
  if (indices.empty())
    for (uint32_t i = 0; i + 2 < positions.size(); i += 3) tri(i, i + 1, i + 2);
  else
    for (size_t i = 0; i + 2 < indices.size(); i += 3) tri(indices[i], indices[i + 1], indices[i + 2]);
}

const Aabb& Mesh::bounds() const {
  // The box is made again only after changed(). Code that edits positions directly must call it,
  // or this returns the box of the old points. Every position counts, including those no index
  // refers to.
  if (bounds_dirty_) {
    bounds_ = {};
    for (const auto& s : surfaces)
      for (const auto& p : s.positions) bounds_.add(p);
    bounds_dirty_ = false;
  }
  return bounds_;
}

size_t Mesh::triangle_count() const {
  size_t n = 0;
  for (const auto& s : surfaces) n += s.triangle_count();
  return n;
}

// ---- primitives ------------------------------------------------------------------------

namespace prim {

namespace {
// Appends a flat quad a b c d (counter-clockwise seen from outside).
void quad4(Surface& s, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
  // Indices are relative to the vertices already in the surface, so many faces can be appended to
  // one surface. The normal comes from a, b and c alone, so d is expected to lie in their plane.
  auto base = uint32_t(s.positions.size());
  glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
  for (auto p : {a, b, c, d}) {
    s.positions.push_back(p);
    s.normals.push_back(n);
  }
  // Texture v runs downwards: the a-b edge gets v = 1 and the d-c edge v = 0.
  s.uvs.insert(s.uvs.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
  s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}
void tri3(Surface& s, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  auto base = uint32_t(s.positions.size());
  glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
  for (auto p : {a, b, c}) {
    s.positions.push_back(p);
    s.normals.push_back(n);
  }
  s.uvs.insert(s.uvs.end(), {{0, 1}, {1, 1}, {0.5f, 0}});
  s.indices.insert(s.indices.end(), {base, base + 1, base + 2});
}
// Gives a named mesh whose surfaces[0] exists. The callers keep a reference to that surface while
// filling it, so no surface may be added before they are done.
MeshPtr one(const char* name) {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  m->add_surface();
  return m;
}
}  // namespace

MeshPtr box(glm::vec3 size) {
  auto m = one("box");
  Surface& s = m->surfaces[0];
  glm::vec3 h = size * 0.5f;
  // Corners 0 to 3 go round the back face (-z) and 4 to 7 round the front in the same order. Each
  // face copies its four corners because normals differ by face, giving 24 vertices and 12
  // triangles.
  glm::vec3 p[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                    {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
  quad4(s, p[4], p[5], p[6], p[7]);  // +z
  quad4(s, p[1], p[0], p[3], p[2]);  // -z
  quad4(s, p[5], p[1], p[2], p[6]);  // +x
  quad4(s, p[0], p[4], p[7], p[3]);  // -x
  quad4(s, p[7], p[6], p[2], p[3]);  // +y
  quad4(s, p[0], p[1], p[5], p[4]);  // -y
  m->changed();
  return m;
}

MeshPtr prism(glm::vec3 size) {
  auto m = one("prism");
  Surface& s = m->surfaces[0];
  glm::vec3 h = size * 0.5f;
  // a, b and c form the front triangle, and a2, b2, c2 the same one at the back. A size of (2, 1,
  // 4) puts the base at y -0.5 with x from -1 to 1, and the ridge at y 0.5 from z -2 to 2.
  glm::vec3 a(-h.x, -h.y, h.z), b(h.x, -h.y, h.z), c(0, h.y, h.z);
  glm::vec3 a2(-h.x, -h.y, -h.z), b2(h.x, -h.y, -h.z), c2(0, h.y, -h.z);
  tri3(s, a, b, c);       // front
  tri3(s, b2, a2, c2);    // back
  quad4(s, b, b2, c2, c); // right slope
  quad4(s, a2, a, c, c2); // left slope
  quad4(s, a2, b2, b, a); // base
  m->changed();
  return m;
}

MeshPtr cylinder(float top, float bottom, float height, int sides, int rings) {
  // Fewer than three sides enclose nothing, and zero rings would divide by zero in ring_at.
  sides = std::max(3, sides);
  rings = std::max(1, rings);
  auto m = one(top <= 0 ? "cone" : "cylinder");
  Surface& s = m->surfaces[0];
  float hh = height * 0.5f;
  // Ring 0 is the bottom edge and ring `rings` the top, the radius going evenly from one to the
  // other. With bottom 2, top 1 and two rings, the middle ring has radius 1.5. Angle 0 points
  // along +Z and grows towards +X.
  auto ring_at = [&](int r, int i) {
    float t = float(r) / float(rings);
    float rad = bottom + (top - bottom) * t;
    float a = 2 * m::PI_F * float(i) / float(sides);
    return glm::vec3(std::sin(a) * rad, -hh + height * t, std::cos(a) * rad);
  };
  // Side: flat-shaded facets, each quad its own normal.
  for (int r = 0; r < rings; ++r)
    for (int i = 0; i < sides; ++i) {
      // Corners a and b are on the lower ring, c and d above them. In the last ring of a cone c
      // and d meet at the tip, so one triangle replaces the quad.
      glm::vec3 a = ring_at(r, i), b = ring_at(r, i + 1), c = ring_at(r + 1, i + 1), d = ring_at(r + 1, i);
      if (r == rings - 1 && top <= 0)
        tri3(s, a, b, c);
      else
        quad4(s, a, b, c, d);
    }
  // The caps are fans around the axis. The bottom one takes the ring points in reverse order so
  // that it faces down; a cone has no top cap.
  for (int i = 0; i < sides; ++i) {
    tri3(s, glm::vec3(0, -hh, 0), ring_at(0, i + 1), ring_at(0, i));
    if (top > 0) tri3(s, glm::vec3(0, hh, 0), ring_at(rings, i), ring_at(rings, i + 1));
  }
  m->changed();
  return m;
}

MeshPtr sphere(float radius, int radial, int rings) {
  radial = std::max(3, radial);
  rings = std::max(2, rings);
  auto m = one("sphere");
  Surface& s = m->surfaces[0];
  // Rows run from the top pole (r = 0) to the bottom. Both loops include their last value, so the
  // column at u = 1 repeats the positions of u = 0 and the texture can wrap without a smeared
  // strip. The defaults, 16 by 8, give 17 * 9 = 153 vertices.
  for (int r = 0; r <= rings; ++r) {
    float v = float(r) / float(rings);
    float phi = v * m::PI_F;
    for (int i = 0; i <= radial; ++i) {
      float u = float(i) / float(radial);
      float th = u * 2 * m::PI_F;
      glm::vec3 n(std::sin(phi) * std::sin(th), std::cos(phi), std::sin(phi) * std::cos(th));
      s.positions.push_back(n * radius);
      s.normals.push_back(n);
      s.uvs.emplace_back(u, v);
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int i = 0; i < radial; ++i) {
      // A row holds radial + 1 vertices, so c lies straight below a. The order a, c, b faces
      // outward. At the poles one triangle of each cell has no area, which keeps the indexing
      // regular.
      uint32_t a = uint32_t(r * (radial + 1) + i), b = a + 1, c = a + uint32_t(radial + 1), d = c + 1;
      s.indices.insert(s.indices.end(), {a, c, b, b, c, d});
    }
  m->changed();
  return m;
}

MeshPtr torus(float inner, float outer, int rings, int segments) {
  rings = std::max(3, rings);
  segments = std::max(3, segments);
  auto m = one("torus");
  Surface& s = m->surfaces[0];
  // The tube's centre line lies midway between the two radii: inner 1 and outer 3 give mid 2 and
  // tube 1. The first and last rows and columns coincide in place but differ in uv, as the seam
  // needs.
  float tube = (outer - inner) * 0.5f, mid = (outer + inner) * 0.5f;
  for (int r = 0; r <= rings; ++r) {
    float a = 2 * m::PI_F * float(r) / float(rings);
    glm::vec3 dir(std::sin(a), 0, std::cos(a));
    for (int k = 0; k <= segments; ++k) {
      float b = 2 * m::PI_F * float(k) / float(segments);
      glm::vec3 n = dir * std::cos(b) + glm::vec3(0, std::sin(b), 0);
      s.positions.push_back(dir * mid + n * tube);
      s.normals.push_back(n);
      s.uvs.emplace_back(float(r) / float(rings), float(k) / float(segments));
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int k = 0; k < segments; ++k) {
      uint32_t a = uint32_t(r * (segments + 1) + k), b = a + 1, c = a + uint32_t(segments + 1), d = c + 1;
      s.indices.insert(s.indices.end(), {a, c, b, b, c, d});
    }
  m->changed();
  return m;
}

MeshPtr plane(glm::vec2 size, int subdivide) {
  // `subdivide` counts the extra cuts per side: 0 gives one cell with 4 vertices, 1 gives 2 by 2
  // cells with 9. Negative values count as 0, and size.y is the length along Z.
  int n = std::max(0, subdivide) + 1;
  auto m = one("plane");
  Surface& s = m->surfaces[0];
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      float u = float(x) / float(n), v = float(z) / float(n);
      s.positions.emplace_back((u - 0.5f) * size.x, 0, (v - 0.5f) * size.y);
      s.normals.emplace_back(0, 1, 0);
      s.uvs.emplace_back(u, v);
    }
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      uint32_t a = uint32_t(z * (n + 1) + x), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
      s.indices.insert(s.indices.end(), {a, c, b, b, c, d});
    }
  m->changed();
  return m;
}

MeshPtr quad(glm::vec2 size) {
  auto m = one("quad");
  glm::vec2 h = size * 0.5f;
  quad4(m->surfaces[0], {-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0});
  m->changed();
  return m;
}

}  // namespace prim

// ---- merging ---------------------------------------------------------------------------

MeshPtr merge_meshes(const std::vector<MeshPart>& parts) {
  auto out = std::make_shared<Mesh>();
  out->name = "merged";
  // Maps a material to its index in out->surfaces. An index is kept rather than a pointer because
  // adding surfaces can move the earlier ones. Null is a key like any other, so parts without a
  // material share one surface.
  std::map<const Material*, size_t> slot;
  for (const auto& part : parts) {
    if (!part.mesh) continue;
    // Normals go through the inverse transpose so that they stay at right angles to the surface
    // under uneven scaling. Stretching x by 2 turns the direction (1, 1, 0) into (0.5, 1, 0),
    // which is normalised later.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(part.transform)));
    for (size_t si = 0; si < part.mesh->surfaces.size(); ++si) {
      if (part.surface >= 0 && size_t(part.surface) != si) continue;
      const Surface& src = part.mesh->surfaces[si];
      // Lines are skipped before a slot is made, so they never leave an empty surface in the
      // result.
      if (src.primitive == PrimitiveType::Lines) continue;
      MaterialPtr mat = part.material ? part.material : src.material;
      auto it = slot.find(mat.get());
      if (it == slot.end()) {
        it = slot.emplace(mat.get(), out->surfaces.size()).first;
        out->surfaces.emplace_back();
        out->surfaces.back().material = mat;
      }
      Surface& dst = out->surfaces[it->second];
      auto base = uint32_t(dst.positions.size());
      bool need_colors = !src.colors.empty() || !dst.colors.empty();
      // Colours and uvs must stay in step with the positions. When the first coloured source
      // arrives after 100 plain vertices, those get 100 whites before anything is appended; later
      // plain sources add white too. Uvs do the same with zeros.
      if (need_colors && dst.colors.size() < dst.positions.size()) dst.colors.resize(dst.positions.size(), glm::vec4(1));
      bool need_uvs = !src.uvs.empty() || !dst.uvs.empty();
      if (need_uvs && dst.uvs.size() < dst.positions.size()) dst.uvs.resize(dst.positions.size(), glm::vec2(0));
      Surface flat;
      const Surface* s = &src;
      // Missing or incomplete normals are made on a copy, since the source mesh must stay
      // unchanged.
      if (src.normals.size() != src.positions.size()) {
        flat = src;
        flat.make_flat_normals();
        s = &flat;
      }
      for (size_t v = 0; v < s->positions.size(); ++v) {
        dst.positions.push_back(glm::vec3(part.transform * glm::vec4(s->positions[v], 1)));
        glm::vec3 n = nm * s->normals[v];
        float l = glm::length(n);
        dst.normals.push_back(l > 1e-12f ? n / l : glm::vec3(0, 1, 0));
        if (need_colors) dst.colors.push_back(v < s->colors.size() ? s->colors[v] : glm::vec4(1));
        if (need_uvs) dst.uvs.push_back(v < s->uvs.size() ? s->uvs[v] : glm::vec2(0));
      }
      // Indices as a triangle list.
      std::vector<uint32_t> idx;
      if (s->indices.empty()) {
        idx.resize(s->positions.size());
        for (uint32_t i = 0; i < idx.size(); ++i) idx[i] = i;
      } else {
        idx = s->indices;
      }
      // Every second triangle of a strip has the opposite winding, so its first two indices are
      // swapped: 0 1 2 3 becomes (0, 1, 2) and (2, 1, 3).
      if (s->primitive == PrimitiveType::TriangleStrip) {
        for (size_t i = 0; i + 2 < idx.size(); ++i) {
          if (i % 2 == 0)
            dst.indices.insert(dst.indices.end(), {base + idx[i], base + idx[i + 1], base + idx[i + 2]});
          else
            dst.indices.insert(dst.indices.end(), {base + idx[i + 1], base + idx[i], base + idx[i + 2]});
        }
      } else {
        // A mirroring transform turns faces inside out: swap the winding.
        bool flip = glm::determinant(glm::mat3(part.transform)) < 0;
        // One or two indices left over at the end are dropped.
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
          if (flip)
            dst.indices.insert(dst.indices.end(), {base + idx[i], base + idx[i + 2], base + idx[i + 1]});
          else
            dst.indices.insert(dst.indices.end(), {base + idx[i], base + idx[i + 1], base + idx[i + 2]});
        }
      }
    }
  }
  // Surfaces were added to the vector directly, without add_surface, so the version is raised
  // here.
  out->changed();
  return out;
}

}  // namespace qv
