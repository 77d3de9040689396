#pragma once
// Materials of the 3D renderer (no GL here). Colours are given as stored
// (sRGB); the renderer lights in linear light. A material with `shader` set
// runs custom code inside the standard pipeline (see ShaderCode).
#include <map>
#include <memory>
#include <string>
#include <variant>

#include <glm/glm.hpp>

#include "platform/geom/types.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/gfx/texture_array.hpp"

namespace qv {

// Premultiplied: the colour is added to what lies behind, which the alpha
// first dims (glows that may also cover).
enum class BlendMode { Opaque, Alpha, Additive, Premultiplied };

// Custom shader code given as source text (GLSL in the common subset of
// 3.30 core and ES 3.00). Compiled once per text. Either part may be empty.
//
// vertex: may define  void vertex(inout vec3 pos, inout vec3 normal)
//   in model space, before the node and instance transforms; reads a_color,
//   v_custom (the instance's four floats), u_time, g_model (the node's
//   transform times the instance's); and/or
//   void world_vertex(inout vec3 wpos, inout vec3 wnormal)  in world space,
//   after them and after camera facing; reads u_cam_right, u_cam_up, u_cam_fwd.
// A sampler2DArray uniform takes a TextureArray input.
// fragment: may define  void fragment(inout Frag f)  with
//   struct Frag { vec3 albedo; float alpha; vec3 emission; float roughness;
//                 float specular; vec3 normal; };
//   reads v_world, v_local, v_normal, v_uv, v_color (linear), v_custom,
//   u_time, u_camera_pos, and any uniforms it declares itself.
struct ShaderCode {
  std::string vertex;
  std::string fragment;
};
using ShaderCodePtr = std::shared_ptr<const ShaderCode>;

using ShaderParam = std::variant<float, int, glm::vec2, glm::vec3, glm::vec4, glm::mat4, TexturePtr, TextureArrayPtr>;

struct Material {
  std::string name;
  Color albedo = Color::white();
  TexturePtr albedo_texture;
  bool vertex_color = false;       // multiplies albedo by vertex colours
  bool vertex_color_srgb = false;  // the vertex colours are sRGB
  float roughness = 1.0f;
  float metallic = 0.0f;
  float specular = 0.5f;
  bool emission_on = false;
  Color emission = Color::black();
  float emission_energy = 1.0f;
  bool unshaded = false;
  BlendMode blend = BlendMode::Opaque;
  bool both_faces = false;
  bool depth_write = true;
  bool depth_test = true;
  int render_priority = 0;  // higher draws later among see-through surfaces
  ShaderCodePtr shader;
  std::map<std::string, ShaderParam> params;

  void set_param(const std::string& key, ShaderParam v) { params[key] = std::move(v); }
  bool transparent() const { return blend != BlendMode::Opaque || albedo.a < 1.0f; }
  std::shared_ptr<Material> copy() const { return std::make_shared<Material>(*this); }
};
using MaterialPtr = std::shared_ptr<Material>;

// A plain material of one colour (alpha below 1 blends; emission > 0 glows).
MaterialPtr flat_material(Color c, float emission = 0.0f, bool unshaded = false);

// Colour space helpers (per channel).
float srgb_to_linear(float c);
float linear_to_srgb(float c);

}  // namespace qv
