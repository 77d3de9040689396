#pragma once
// Meshes built in code (no GL here): surfaces of vertex, normal, colour, uv
// and index arrays, optional skin weights, a material each. Rebuild and call
// changed() (trails do it every frame); the renderer re-uploads.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/material.hpp"

namespace qv {

struct Aabb {
  glm::vec3 min{0.0f}, max{0.0f};
  bool valid = false;

  void add(glm::vec3 p);
  void merge(const Aabb& o);
  Aabb transformed(const glm::mat4& m) const;
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return max - min; }
};

enum class PrimitiveType { Triangles, TriangleStrip, Lines };

struct Surface {
  PrimitiveType primitive = PrimitiveType::Triangles;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;   // empty: face normals are made on upload
  std::vector<glm::vec4> colors;    // empty: white
  std::vector<glm::vec2> uvs;
  std::vector<glm::vec4> joints;    // skin: four joint indices (as floats)
  std::vector<glm::vec4> weights;
  std::vector<uint32_t> indices;    // empty: not indexed
  MaterialPtr material;
  std::string name;

  size_t vertex_count() const { return positions.size(); }
  size_t triangle_count() const;
  // Face normals for a triangle list (flat shading), in place.
  void make_flat_normals();
};

class Mesh {
 public:
  std::string name;
  std::vector<Surface> surfaces;
  // True for meshes from model files (only generated primitives merge).
  bool from_model = false;

  Surface& add_surface(MaterialPtr m = nullptr) {
    surfaces.emplace_back();
    surfaces.back().material = std::move(m);
    changed();
    return surfaces.back();
  }
  void clear() {
    surfaces.clear();
    changed();
  }
  void changed() { ++version_; bounds_dirty_ = true; }
  uint64_t version() const { return version_; }
  const Aabb& bounds() const;
  size_t triangle_count() const;

  // The renderer's uploaded copy (opaque here).
  mutable std::shared_ptr<void> gpu;
  mutable uint64_t gpu_version = 0;

 private:
  uint64_t version_ = 1;
  mutable Aabb bounds_;
  mutable bool bounds_dirty_ = true;
};
using MeshPtr = std::shared_ptr<Mesh>;

// Primitives, each centred on the origin (boxes, prisms and cylinders reach
// half their height above and below it), flat normals on the faceted ones.
namespace prim {
MeshPtr box(glm::vec3 size);
// Base of size.x by size.z, height size.y, ridge along z at the top centre.
MeshPtr prism(glm::vec3 size);
// Capped; top radius 0 gives a cone.
MeshPtr cylinder(float top_radius, float bottom_radius, float height, int sides = 20, int rings = 1);
MeshPtr sphere(float radius, int radial = 16, int rings = 8);
// Lying flat around the Y axis: `inner` is the hole's radius, `outer` the ring's.
MeshPtr torus(float inner, float outer, int rings = 24, int segments = 8);
// On the XZ plane facing +Y.
MeshPtr plane(glm::vec2 size, int subdivide = 0);
// On the XY plane facing +Z.
MeshPtr quad(glm::vec2 size);
}  // namespace prim

struct MeshPart {
  const Mesh* mesh = nullptr;
  int surface = -1;  // -1: every surface
  glm::mat4 transform{1.0f};
  MaterialPtr material;  // overrides the surface's own when set
};
// One mesh holding the parts' surfaces moved by their transforms, one
// surface per material (in order of first use); strips become triangle lists.
MeshPtr merge_meshes(const std::vector<MeshPart>& parts);

}  // namespace qv
