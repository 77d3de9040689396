/*
 * Supplies shader text, procedural meshes and starting uniform values for the funnel, sand wall,
 * birds and screen veil. The funnel shader reads the uv grid funnel_mesh lays, and the bird's
 * vertex stage reads the alpha channel bird_mesh writes, so each pair has to change together.
 * Uniform names are repeated as text in the shader strings and in the functions that fill them, so
 * a rename must reach both. The bird's shader code and the veil program are built on first use and
 * shared by later calls.
 */
#include "view/arena/arena_programs.hpp"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "core/qmath.hpp"

namespace qv {

namespace {

glm::vec3 lin(float r, float g, float b) { return {srgb_to_linear(r), srgb_to_linear(g), srgb_to_linear(b)}; }

}  // namespace

// The bands close without a seam only when bands is a whole number, because uv.x 0 and 1 meet on
// the same edge. Opacity follows the pattern: with strength 0.9, halfway up, k = 0 gives 0.9 *
// 0.45 = 0.405 and k = 1 gives 0.9.
const SurfaceShader ArenaPrograms::FUNNEL = {
    "",
    R"(uniform vec3 light;
uniform vec3 dark;
uniform float speed;
uniform float bands;
uniform float strength;
uniform float dim;
const float TAU = 6.2831853;
void fragment(inout Frag f) {
  float h = clamp(v_uv.y, 0.0, 1.0);
  float t = u_time * speed;
  // Two sets of diagonal bands wind around the funnel, the finer one faster.
  float coarse = 0.5 + 0.5 * sin(TAU * (bands * v_uv.x + 1.6 * h - t));
  float fine = 0.5 + 0.5 * sin(TAU * (2.0 * bands * v_uv.x - 2.4 * h - 1.5 * t));
  float k = 0.65 * coarse + 0.35 * fine;
  float ends = smoothstep(0.0, 0.18, h) * (1.0 - smoothstep(0.82, 1.0, h));
  f.albedo = mix(dark, light, k) * dim;
  f.alpha = clamp(strength * ends * (0.45 + 0.55 * k), 0.0, 1.0);
}
)",
    true, true, false, BlendMode::Alpha};

// With half_depth 4 and travel 1, the leading edge lies at z = 4 and the shadow ahead of it fades
// out at k = 1.3, z = 5.2, so a mesh ending at half_depth would cut the shadow off.
const SurfaceShader ArenaPrograms::SAND_WALL = {
    "",
    R"(uniform sampler2D noise_tex;
uniform float travel;
uniform float half_depth;
uniform float strength;
uniform float haze;
uniform vec3 dark;
uniform vec3 light;
void fragment(inout Frag f) {
  // k: -1 at the back of the wall, 1 at its leading edge, beyond 1 ahead of it.
  float k = travel * v_local.z / max(half_depth, 0.01);
  vec2 p = v_world.xz;
  float drift = travel * u_time;
  float n1 = texture(noise_tex, 0.035 * p + vec2(0.11 * drift, 0.02 * u_time)).r;
  float n2 = texture(noise_tex, 0.09 * p + vec2(0.27 * drift, -0.05 * u_time)).r;
  float mottle = 0.6 * n1 + 0.4 * n2;
  vec3 body = mix(dark, light, smoothstep(0.25, 0.8, mottle));
  float crest = smoothstep(0.62, 0.9, k) * (1.0 - smoothstep(0.9, 1.0, k));
  float shade = smoothstep(0.98, 1.04, k) * (1.0 - smoothstep(1.04, 1.3, k));
  vec3 c = mix(body, light * 1.08, crest);
  c = mix(c, dark * 0.55, shade);
  // Haze flattens the contrast toward the middle tone.
  c = mix(c, 0.5 * (dark + light), clamp(haze, 0.0, 1.0));
  float inside = smoothstep(-1.0, -0.75, k) * (1.0 - smoothstep(1.0, 1.02, k));
  float a = inside * (0.78 + 0.22 * mottle) + 0.55 * shade;
  f.albedo = c;
  f.alpha = min(strength * a, 0.95);
}
)",
    true, true, false, BlendMode::Alpha};

// The y stretch makes the clear area 1.2 times wider than tall. With radius 0.4, softness 0.16 and
// no dust, the veil starts at r = 0.24 and is full at 0.56; full dust lets the noise shift that
// edge by up to 0.11 either way.
const char* const ArenaPrograms::VEIL = R"(uniform vec2 centre;
uniform float radius;
uniform float softness;
uniform vec4 tint;
uniform float strength;
uniform float dust;
uniform float aspect;
uniform float clock;
vec4 shade(vec2 uv) {
  vec2 d = uv - centre;
  d.x *= aspect;
  d.y *= 1.2;
  float r = length(d);
  vec2 q = uv * vec2(aspect, 1.0);
  float n1 = texture(u_tex, 0.9 * q + vec2(0.045 * clock, 0.012 * clock)).r;
  float n2 = texture(u_tex, 2.3 * q + vec2(-0.1 * clock, 0.06 * clock)).r;
  float n = 0.6 * n1 + 0.4 * n2;
  float edge = radius + (n - 0.5) * 0.22 * dust;
  float a = strength * smoothstep(edge - softness, edge + softness, r);
  // Blowing sand lays a thin haze over the clear circle too.
  a = max(a, dust * mix(0.1, 0.4, n));
  vec3 c = tint.rgb * (1.0 + (n - 0.5) * 0.4 * dust);
  return vec4(c, min(a, 0.97));
}
)";

// At weight 1 the lift swings between -0.32 and 0.52 and the tip is drawn in by up to 22% at the
// top of the beat; weight 0 stays rigid. The 0.01 floor keeps a bird with a zero speed factor
// moving.
const char* const ArenaPrograms::BIRD = R"(void vertex(inout vec3 pos, inout vec3 normal) {
  float w = a_color.a;
  float beat = sin(9.0 * u_time * max(v_custom.y, 0.01) + v_custom.x * 6.2831853);
  pos.y += w * (0.42 * beat + 0.1);
  pos.x *= 1.0 - w * 0.22 * (0.5 + 0.5 * beat);
}
)";

MeshPtr ArenaPrograms::bird_mesh() {
  static const ShaderCodePtr code = std::make_shared<ShaderCode>(ShaderCode{BIRD, ""});
  auto mat = std::make_shared<Material>();
  mat->name = "arena_bird";
  mat->shader = code;
  mat->unshaded = true;
  // Mirroring the wing for side = -1 reverses its winding, so one-sided drawing would lose
  // triangles.
  mat->both_faces = true;
  mat->vertex_color = true;
  mat->vertex_color_srgb = true;
  auto m = std::make_shared<Mesh>();
  m->name = "bird";
  Surface& s = m->add_surface(mat);
  const glm::vec4 pale(0.93f, 0.9f, 0.84f, 0.0f), dark(0.2f, 0.15f, 0.12f, 0.0f), tip(0.2f, 0.15f, 0.12f, 1.0f);
  auto tri = [&](glm::vec3 a, glm::vec4 ca, glm::vec3 b, glm::vec4 cb, glm::vec3 c, glm::vec4 cc) {
    for (auto [p, col] : {std::pair{a, ca}, std::pair{b, cb}, std::pair{c, cc}}) {
      s.positions.push_back(p);
      s.normals.emplace_back(0.0f, 1.0f, 0.0f);
      s.colors.push_back(col);
    }
  };
  tri({0, 0, 0.55f}, pale, {0.11f, 0, 0.05f}, pale, {-0.11f, 0, 0.05f}, pale);  // breast to the beak
  tri({0.11f, 0, 0.05f}, pale, {0, 0, -0.5f}, dark, {-0.11f, 0, 0.05f}, pale);  // tail
  // Only the outer corner carries flap weight 1, so the wing hinges along its inner edge at x =
  // 0.08.
  for (float side : {1.0f, -1.0f})
    tri({side * 0.08f, 0, 0.2f}, pale, {side * 0.08f, 0, -0.12f}, dark, {side * 0.95f, 0, -0.12f}, tip);
  m->changed();
  return m;
}

const CanvasProgramPtr& ArenaPrograms::veil() {
  // A failed veil falls back to a soft night dim rather than nothing.
  static const CanvasProgramPtr p =
      std::make_shared<CanvasProgram>(CanvasProgram{"arena_veil", VEIL, Color(0.03f, 0.04f, 0.1f, 0.45f)});
  return p;
}

MeshPtr ArenaPrograms::funnel_mesh(float bottom, float top, float height, int sides, int rings) {
  sides = std::max(3, sides);
  rings = std::max(1, rings);
  auto m = std::make_shared<Mesh>();
  m->name = "funnel";
  Surface& s = m->add_surface();
  // The normal tilts against the widening: bottom 1, top 3, height 4 gives -0.5, so it points
  // outward and partly down.
  const float slope = (bottom - top) / std::max(height, 0.01f);
  for (int r = 0; r <= rings; ++r) {
    const float v = float(r) / float(rings);
    const float rad = bottom + (top - bottom) * v;
    // The extra vertex at i = sides repeats the first position with u = 1; sharing vertex 0
    // instead would run the texture backwards across the last face.
    for (int i = 0; i <= sides; ++i) {
      const float u = float(i) / float(sides);
      const float a = m::TAU_F * u;
      const glm::vec3 out(std::sin(a), 0.0f, std::cos(a));
      s.positions.push_back(out * rad + glm::vec3(0.0f, height * v, 0.0f));
      s.normals.push_back(glm::normalize(out + glm::vec3(0.0f, slope, 0.0f)));
      s.uvs.emplace_back(u, v);
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int i = 0; i < sides; ++i) {
      // Each row holds sides + 1 vertices, so with 24 sides the first quad is 0, 1, 25, 26. Both
      // triangles run counter-clockwise seen from outside.
      const uint32_t a = uint32_t(r * (sides + 1) + i), b = a + 1, c = a + uint32_t(sides + 1), d = c + 1;
      s.indices.insert(s.indices.end(), {a, b, c, b, d, c});
    }
  m->changed();
  return m;
}

std::map<std::string, ShaderParam> ArenaPrograms::funnel_defaults() {
  return {{"light", lin(0.95f, 0.82f, 0.58f)}, {"dark", lin(0.6f, 0.43f, 0.25f)}, {"speed", 1.6f},
          {"bands", 6.0f}, {"strength", 0.9f}, {"dim", 1.0f}};
}

std::map<std::string, ShaderParam> ArenaPrograms::sand_wall_defaults(float travel) {
  // Only the sign of travel is kept, as its size would scale k in the shader; 0 counts as +1.
  return {{"travel", travel < 0.0f ? -1.0f : 1.0f}, {"half_depth", 4.0f}, {"strength", 1.0f}, {"haze", 0.0f},
          {"dark", lin(0.62f, 0.42f, 0.2f)}, {"light", lin(0.95f, 0.83f, 0.62f)}};
}

void ArenaPrograms::veil_uniforms(const Veil& v, VeilUniforms& out) {
  auto set = [](CanvasUniform& u, const char* name, int n, float a, float b = 0, float c = 0, float d = 0) {
    if (u.name != name) u.name = name;
    u.n = n;
    u.v[0] = a;
    u.v[1] = b;
    u.v[2] = c;
    u.v[3] = d;
  };
  set(out[0], "centre", 2, v.centre.x, v.centre.y);
  set(out[1], "radius", 1, v.radius);
  set(out[2], "softness", 1, v.softness);
  set(out[3], "tint", 4, v.tint.r, v.tint.g, v.tint.b, v.tint.a);
  set(out[4], "strength", 1, v.strength);
  set(out[5], "dust", 1, v.dust);
  set(out[6], "aspect", 1, v.aspect);
  set(out[7], "clock", 1, v.time);
}

}  // namespace qv
