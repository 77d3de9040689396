/*
 * Picks mesh materials, keeps per-instance arrays with results cached from them, and converts
 * between world and screen space. MultiMesh writes raise a version, and bounds() and packed()
 * rebuild when it has moved on, so a new setter that leaves the version alone would leave both
 * stale. The camera's conversions go through its view and projection, with pixels measured against
 * viewport_size.
 */
#include "platform/scene/visual.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace qv {

MaterialPtr MeshInstance::material_for(size_t surface) const {
  if (material_override) return material_override;
  // A null slot counts as no override and falls through to the mesh's own material.
  if (surface < surface_overrides.size() && surface_overrides[surface]) return surface_overrides[surface];
  if (mesh && surface < mesh->surfaces.size()) return mesh->surfaces[surface].material;
  return nullptr;
}

void MeshInstance::set_surface_override(size_t surface, MaterialPtr m) {
  // Setting surface 3 on an empty list leaves slots 0 to 2 null, which material_for() passes over.
  if (surface_overrides.size() <= surface) surface_overrides.resize(surface + 1);
  surface_overrides[surface] = std::move(m);
}

// ---- MultiMesh ------------------------------------------------------------------

void MultiMesh::resize(size_t n) {
  // The three arrays keep one length, so checking an index against one covers all; new instances
  // start as identity, white and zero.
  xf_.resize(n, glm::mat4(1.0f));
  col_.resize(n, glm::vec4(1.0f));
  custom_.resize(n, glm::vec4(0.0f));
  ++version_;
}

void MultiMesh::set_transform(size_t i, const glm::mat4& m) {
  if (i >= xf_.size()) return;
  xf_[i] = m;
  ++version_;
}

void MultiMesh::set_color(size_t i, Color c) {
  if (i >= col_.size()) return;
  // Stored linear, with alpha left unconverted; color() reverses this.
  col_[i] = {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b), c.a};
  ++version_;
}

void MultiMesh::set_color_linear(size_t i, glm::vec4 c) {
  if (i >= col_.size()) return;
  col_[i] = c;
  ++version_;
}

Color MultiMesh::color(size_t i) const {
  const glm::vec4& c = col_[i];
  return {linear_to_srgb(c.r), linear_to_srgb(c.g), linear_to_srgb(c.b), c.a};
}

void MultiMesh::set_custom(size_t i, glm::vec4 v) {
  if (i >= custom_.size()) return;
  custom_[i] = v;
  ++version_;
}

size_t MultiMesh::drawn() const {
  if (visible_count < 0) return xf_.size();
  return std::min(size_t(visible_count), xf_.size());
}

Aabb MultiMesh::bounds() const {
  if (custom_bounds) return *custom_bounds;
  // The mesh's version and the drawn count matter too: version 3, mesh version 2 and 10 drawn give
  // (3 * 31 + 2) * 31 + 10 = 2955.
  uint64_t key = (version_ * 31 + (mesh ? mesh->version() : 0)) * 31 + drawn();
  if (bounds_version_ != key) {
    bounds_ = {};
    if (mesh) {
      const Aabb& mb = mesh->bounds();
      for (size_t i = 0; i < drawn(); ++i) bounds_.merge(mb.transformed(xf_[i]));
    }
    bounds_version_ = key;
  }
  return bounds_;
}

const float* MultiMesh::packed() {
  if (packed_version_ != version_) {
    packed_.resize(xf_.size() * 20);
    float* p = packed_.data();
    for (size_t i = 0; i < xf_.size(); ++i, p += 20) {
      const glm::mat4& m = xf_[i];
      // glm indexes column first, so the swap writes rows: the translation lands in p[3], p[7] and
      // p[11], and the fourth row is dropped.
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) p[r * 4 + c] = m[c][r];
      glm::vec4 col = use_colors ? col_[i] : glm::vec4(1.0f);
      glm::vec4 cu = custom_[i];
      for (int k = 0; k < 4; ++k) {
        p[12 + k] = col[k];
        p[16 + k] = cu[k];
      }
    }
    packed_version_ = version_;
  }
  return packed_.data();
}

// ---- Camera ------------------------------------------------------------------------

bool Ray::hit_plane_y(float h, glm::vec3& out) const {
  if (std::fabs(dir.y) < 1e-8f) return false;
  // With origin.y 5, dir.y -0.5 and h 0, t is 10; a negative t means the plane lies behind the
  // origin.
  float t = (h - origin.y) / dir.y;
  if (t < 0) return false;
  out = origin + dir * t;
  return true;
}

glm::mat4 Camera3D::view() const { return glm::inverse(global()); }

glm::mat4 Camera3D::projection_matrix(float aspect) const {
  aspect = aspect > 0 ? aspect : 1.0f;
  if (projection == Projection::Orthogonal) {
    float h = size * 0.5f, w = h * aspect;
    return glm::ortho(-w, w, -h, h, near, far);
  }
  return glm::perspective(glm::radians(fov), aspect, near, far);
}

glm::mat4 Camera3D::view_projection() const {
  return projection_matrix(viewport_size.x / std::max(1.0f, viewport_size.y)) * view();
}

Vec2 Camera3D::project(glm::vec3 world, bool* behind) const {
  glm::vec4 c = view_projection() * glm::vec4(world, 1.0f);
  if (behind) *behind = c.w <= 0;
  float w = std::fabs(c.w) > 1e-8f ? c.w : 1e-8f;
  glm::vec2 ndc(c.x / w, c.y / w);
  // Clip space has y up and the screen y down, hence the flip; ndc (0, 0) at 1280 by 720 gives
  // (640, 360).
  return {(ndc.x * 0.5f + 0.5f) * viewport_size.x, (0.5f - ndc.y * 0.5f) * viewport_size.y};
}

bool Camera3D::is_behind(glm::vec3 world) const {
  glm::vec3 v = glm::vec3(view() * glm::vec4(world, 1.0f));
  return v.z > 0;
}

Ray Camera3D::ray(Vec2 s) const {
  glm::vec2 ndc(s.x / viewport_size.x * 2 - 1, 1 - s.y / viewport_size.y * 2);
  glm::mat4 inv = glm::inverse(view_projection());
  // The same pixel at two depths; joining the two points gives the ray for either projection.
  glm::vec4 a = inv * glm::vec4(ndc, -1, 1), b = inv * glm::vec4(ndc, 1, 1);
  glm::vec3 pa = glm::vec3(a) / a.w, pb = glm::vec3(b) / b.w;
  Ray r;
  r.origin = pa;
  r.dir = glm::normalize(pb - pa);
  return r;
}

glm::vec3 Camera3D::unproject(Vec2 s, float depth) const {
  Ray r = ray(s);
  glm::mat4 g = global();
  glm::vec3 fwd = -glm::normalize(glm::vec3(g[2]));
  float k = glm::dot(r.dir, fwd);
  glm::vec3 cam = glm::vec3(g[3]);
  // Orthogonal rays run along fwd but start across the view, so the step is the depth less what
  // the origin already lies ahead: depth 10 with an origin 2 ahead steps 8.
  if (projection == Projection::Orthogonal) return r.origin + r.dir * (depth - glm::dot(r.origin - cam, fwd));
  // Depth is measured along fwd and a slanted ray is longer: k 0.5 and depth 3 give a length of 6.
  return cam + r.dir * (depth / std::max(1e-6f, k));
}

glm::vec3 DirectionalLight::direction() const {
  return -glm::normalize(glm::vec3(global()[2]));
}

}  // namespace qv
