#pragma once
// The drawn nodes of a 3D scene: meshes, instanced meshes, camera, lights,
// environment. Plain data; the renderer (platform/gfx3d/renderer.hpp) reads
// them each frame.
#include <map>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "platform/scene/material.hpp"
#include "platform/scene/mesh.hpp"
#include "platform/scene/node.hpp"

namespace qv {

class Skeleton;

// Joint i of a skinned mesh follows bone `bones[i]` of its skeleton.
struct Skin {
  std::vector<int> bones;
  std::vector<glm::mat4> inverse_binds;
};
using SkinPtr = std::shared_ptr<const Skin>;

// Camera-facing quads: the mesh's x and y axes are laid along the camera's
// right and up (Screen), or along its right kept level and the world's up
// (Upright, turning about the vertical only); the node's or instance's
// position and scale stay.
enum class Facing : uint8_t { None, Screen, Upright };

class GeometryNode : public Node3D {
 public:
  using Node3D::Node3D;
  Facing facing = Facing::None;
  // Shader inputs of this node laid over its material's: one shared material
  // drawn with a value per node (a flame's phase).
  std::map<std::string, ShaderParam> shader_params;
  MaterialPtr material_override;  // wins over everything
  bool cast_shadow = true;
  // 0 opaque .. 1 invisible; above 0 the node draws blended.
  float transparency = 0.0f;
  // Replaces the computed bounds for culling when set (local space).
  std::optional<Aabb> custom_bounds;
};

class MeshInstance : public GeometryNode {
 public:
  explicit MeshInstance(MeshPtr m = nullptr, std::string name = {})
      : GeometryNode(std::move(name)), mesh(std::move(m)) {
    kind_ = NodeKind::Mesh;
  }
  MeshPtr mesh;
  std::vector<MaterialPtr> surface_overrides;  // by surface index

  // Skinned: drawn in the skeleton's space, joints from `skin`.
  std::weak_ptr<Node> skeleton;
  SkinPtr skin;

  // The material a surface draws with: the node's override, else the
  // surface override, else the mesh's own.
  MaterialPtr material_for(size_t surface) const;
  void set_surface_override(size_t surface, MaterialPtr m);
  MaterialPtr surface_override(size_t surface) const {
    return surface < surface_overrides.size() ? surface_overrides[surface] : nullptr;
  }
};

// Many copies of one mesh: a transform, a colour and four custom floats each.
class MultiMesh {
 public:
  MeshPtr mesh;
  bool use_colors = false;
  bool use_custom = false;

  void resize(size_t n);
  size_t size() const { return xf_.size(); }
  // How many are drawn (-1: all).
  int visible_count = -1;
  void set_transform(size_t i, const glm::mat4& m);
  void set_color(size_t i, Color c);
  // A colour already in linear light (pools that convert once per item).
  void set_color_linear(size_t i, glm::vec4 c);
  // Transform, linear colour and custom floats at once (pools rewritten every frame).
  void set_instance(size_t i, const glm::mat4& m, glm::vec4 linear_color, glm::vec4 custom) {
    if (i >= xf_.size()) return;
    xf_[i] = m;
    col_[i] = linear_color;
    custom_[i] = custom;
    ++version_;
  }
  void set_custom(size_t i, glm::vec4 v);
  const glm::mat4& transform(size_t i) const { return xf_[i]; }
  Color color(size_t i) const;
  glm::vec4 custom(size_t i) const { return custom_[i]; }
  size_t drawn() const;
  // Local bounds of the drawn instances (or the custom bounds when set).
  std::optional<Aabb> custom_bounds;
  Aabb bounds() const;

  uint64_t version() const { return version_; }
  const float* packed();  // 20 floats an instance: 3 rows, colour, custom

  mutable std::shared_ptr<void> gpu;
  mutable uint64_t gpu_version = 0;

 private:
  std::vector<glm::mat4> xf_;
  std::vector<glm::vec4> col_;  // linear colours
  std::vector<glm::vec4> custom_;
  std::vector<float> packed_;
  uint64_t version_ = 1, packed_version_ = 0;
  mutable Aabb bounds_;
  mutable uint64_t bounds_version_ = 0;
};
using MultiMeshPtr = std::shared_ptr<MultiMesh>;

class MultiMeshInstance : public GeometryNode {
 public:
  explicit MultiMeshInstance(MultiMeshPtr mm = nullptr, std::string name = {})
      : GeometryNode(std::move(name)), multimesh(std::move(mm)) {
    kind_ = NodeKind::MultiMesh;
  }
  MultiMeshPtr multimesh;
};

// A ray from the camera through a screen point.
struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 dir{0.0f, 0.0f, -1.0f};
  // Where it meets the plane y = h (false when parallel or behind).
  bool hit_plane_y(float h, glm::vec3& out) const;
};

// Looks down its -Z axis. Screen points are pixels of `viewport_size`, y down
// (the renderer sets the size it drew at).
class Camera3D : public Node3D {
 public:
  explicit Camera3D(std::string name = {}) : Node3D(std::move(name)) { kind_ = NodeKind::Camera; }
  enum class Projection { Perspective, Orthogonal };
  Projection projection = Projection::Perspective;
  float fov = 70.0f;    // vertical, degrees
  float size = 10.0f;   // orthogonal: visible height in metres
  float near = 0.05f, far = 400.0f;
  bool current = false;
  glm::vec2 viewport_size{1280.0f, 720.0f};

  glm::mat4 view() const;
  glm::mat4 projection_matrix(float aspect) const;
  glm::mat4 view_projection() const;
  // Screen point of a world point; `behind` tells whether it is behind the camera.
  Vec2 project(glm::vec3 world, bool* behind = nullptr) const;
  Ray ray(Vec2 screen) const;
  // The world point at `depth` metres in front of the camera under a screen point.
  glm::vec3 unproject(Vec2 screen, float depth) const;
  bool is_behind(glm::vec3 world) const;
};

// Shines along its -Z axis.
class DirectionalLight : public Node3D {
 public:
  explicit DirectionalLight(std::string name = {}) : Node3D(std::move(name)) { kind_ = NodeKind::DirectionalLight; }
  Color color = Color::white();
  float energy = 1.0f;
  bool shadows = false;
  float shadow_opacity = 1.0f;
  float shadow_blur = 1.0f;
  int shadow_splits = 1;            // 1 or 2
  float shadow_distance = 60.0f;    // metres covered from the camera
  glm::vec3 direction() const;      // world direction the light travels
};

class PointLight : public Node3D {
 public:
  explicit PointLight(std::string name = {}) : Node3D(std::move(name)) { kind_ = NodeKind::PointLight; }
  Color color = Color::white();
  float energy = 1.0f;
  float range = 5.0f;
  float attenuation = 1.0f;
};

enum class ToneMap { Linear, Reinhard, Filmic, Aces };

struct Environment {
  Color background = Color::rgb(0x303030);
  Color ambient = Color::rgb(0x808080);
  float ambient_energy = 0.5f;
  ToneMap tonemap = ToneMap::Linear;
  float exposure = 1.0f;
  // Colour adjustment of the displayed picture: 0 saturation is grey, 1 and 1
  // leave every pixel as it was.
  float saturation = 1.0f;
  float brightness = 1.0f;
  bool glow = false;
  float glow_intensity = 0.8f;
  float glow_bloom = 0.0f;
  float glow_threshold = 1.0f;  // linear brightness above which light glows
  bool fog = false;
  Color fog_color = Color::rgb(0xB0B8C8);
  float fog_density = 0.01f;
  float fog_begin = 0.0f;  // metres before fog starts
  // A procedural sky drawn behind everything instead of the flat
  // background: a curve from the horizon colour up to the top colour, the
  // ground colours below the horizon, and a disc about the first sun. Off
  // unless a screen asks for it, so other worlds clear as they always did.
  struct Sky {
    bool on = false;
    Color top = Color::rgb(0x5E9BD8);
    Color horizon = Color::rgb(0xFFD9A3);
    float curve = 0.13f;
    float energy = 1.15f;
    Color ground_bottom = Color::rgb(0xC98E4E);
    Color ground_horizon = Color::rgb(0xFBD49A);
    float ground_curve = 0.02f;
    float sun_angle_max = 7.0f;  // degrees: the disc's glow reaches this far
    float sun_curve = 0.06f;
    float sun_size = 0.5f;       // degrees: the solid disc
  } sky;
};
using EnvironmentPtr = std::shared_ptr<Environment>;

class WorldEnvironment : public Node {
 public:
  explicit WorldEnvironment(EnvironmentPtr e = std::make_shared<Environment>(), std::string name = {})
      : Node(std::move(name)), environment(std::move(e)) {
    kind_ = NodeKind::Environment;
  }
  EnvironmentPtr environment;
};

}  // namespace qv
