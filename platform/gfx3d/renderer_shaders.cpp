/*
 * Supplies the GLSL text that surface, sky, glow and composite programs are built from. A surface
 * stage is a head, then the custom hooks, then a main that calls them, so that order must hold;
 * kColourFns has to stand ahead of the surface, sky and composite fragments, which call its tone,
 * linear_to_srgb and adjust. The pieces carry no #version line, and the QV_ names tested by #if
 * must be defined before the text, since GLSL does not take an undefined name as 0. Light is
 * summed in linear colour and becomes display colour once: in the surface and sky shaders when
 * u_direct is 1, otherwise in the composite.
 */
#include "platform/gfx3d/renderer_shaders.hpp"

namespace qv::shaders3d {

// Instance transforms and bones both arrive as three rows of an affine matrix; the code adds the
// constant fourth row and transposes, because mat4 takes columns. The 192 vectors of u_bones
// therefore hold 64 bones, and a joint index must lie in 0 to 63. Joint 5 gives int(5.5) * 3 = 15
// and reads rows 15, 16 and 17; the added 0.5 keeps a float just under 5 from falling to bone 4.
// In srgb_to_linear, step picks the straight part below 0.04045 and the power curve from there on,
// so 0.5 becomes about 0.214.
const char* const kVertexHead = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in vec4 a_joints;
layout(location = 5) in vec4 a_weights;
layout(location = 6) in vec4 i_row0;
layout(location = 7) in vec4 i_row1;
layout(location = 8) in vec4 i_row2;
layout(location = 9) in vec4 i_color;
layout(location = 10) in vec4 i_custom;
uniform mat4 u_model;
uniform mat3 u_normal_mat;
uniform mat4 u_view_proj;
uniform float u_time;
uniform vec3 u_camera_pos;
uniform int u_vcolor_srgb;
uniform vec3 u_cam_right;
uniform vec3 u_cam_up;
uniform vec3 u_cam_fwd;
uniform int u_facing;
mat4 g_model;  // the node's transform times the instance's (hooks read it)
#ifdef SKINNED
uniform vec4 u_bones[192];
mat4 bone_matrix(float j) {
  int i = int(j + 0.5) * 3;
  return transpose(mat4(u_bones[i], u_bones[i + 1], u_bones[i + 2], vec4(0.0, 0.0, 0.0, 1.0)));
}
#endif
out vec3 v_world;
out vec3 v_local;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
out vec4 v_custom;
vec3 srgb_to_linear(vec3 c) {
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
)";

// Skinning comes first, then the vertex hook in local space, the model matrix, the facing quads
// and last the world hook, whose result is what gets lit and projected. v_local is taken before
// the vertex hook, so it keeps the skinned but otherwise unmoved position. Bone weights must sum
// to 1, as nothing divides by their total. An instance scaled by 2 along x has a squared length of
// 4, so the normal's x becomes x / 4 * 2, half its size, as an inverse transpose gives. Facing
// meshes lose their z, and their scale comes from column lengths, so mirroring is lost.
const char* const kVertexMain = R"(
void main() {
  vec3 pos = a_pos;
  vec3 nrm = a_normal;
#ifdef SKINNED
  mat4 sk = bone_matrix(a_joints.x) * a_weights.x + bone_matrix(a_joints.y) * a_weights.y +
            bone_matrix(a_joints.z) * a_weights.z + bone_matrix(a_joints.w) * a_weights.w;
  pos = (sk * vec4(pos, 1.0)).xyz;
  nrm = mat3(sk) * nrm;
#endif
  v_color = a_color;
  if (u_vcolor_srgb == 1) v_color.rgb = srgb_to_linear(v_color.rgb);
  v_custom = vec4(0.0);
  mat4 model = u_model;
#ifdef INSTANCED
  mat4 inst = transpose(mat4(i_row0, i_row1, i_row2, vec4(0.0, 0.0, 0.0, 1.0)));
  model = u_model * inst;
  v_color *= i_color;
  v_custom = i_custom;
#endif
  g_model = model;
  v_local = pos;
#ifdef USER_VERTEX
  vertex(pos, nrm);
#endif
  vec4 w = model * vec4(pos, 1.0);
#ifdef INSTANCED
  // Rotation times scale: the inverse transpose is the basis over the
  // squared scales (no inverse per vertex).
  mat3 b = mat3(inst);
  nrm = b * (nrm / max(vec3(dot(b[0], b[0]), dot(b[1], b[1]), dot(b[2], b[2])), vec3(1e-8)));
#endif
  v_normal = u_normal_mat * nrm;
  if (u_facing != 0) {
    // Camera-facing quads: the mesh's x and y laid along the camera's right
    // and up (or its level right and the world's up), keeping place and scale.
    vec3 right = u_cam_right, up = u_cam_up;
    if (u_facing == 2) {
      right = normalize(vec3(u_cam_right.x, 0.0, u_cam_right.z) + vec3(1e-6, 0.0, 0.0));
      up = vec3(0.0, 1.0, 0.0);
    }
    vec3 c = (model * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    float sx = length(model[0].xyz), sy = length(model[1].xyz);
    w = vec4(c + right * pos.x * sx + up * pos.y * sy, 1.0);
    v_normal = normalize(cross(right, up));
  }
#ifdef USER_WORLD
  world_vertex(w.xyz, v_normal);
#endif
  v_world = w.xyz;
  v_uv = a_uv;
  gl_Position = u_view_proj * w;
}
)";

// Colour output shared by the lit surfaces and the final composite.
const char* const kColourFns = R"(
uniform int u_tonemap;
vec3 linear_to_srgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
vec3 tone(vec3 c) {
  if (u_tonemap == 1) return c / (c + 1.0);
  if (u_tonemap == 2) {
    vec3 x = max(vec3(0.0), c - 0.004);
    return pow((x * (6.2 * x + 0.5)) / (x * (6.2 * x + 1.7) + 0.06), vec3(2.2));
  }
  if (u_tonemap == 3) return clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
  return c;
}
// Saturation, brightness and an on flag, applied to display values.
uniform vec4 u_adjust;
vec3 adjust(vec3 c) {
  if (u_adjust.z < 0.5) return c;
  float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
  return clamp(mix(vec3(l), c, u_adjust.x) * u_adjust.y, 0.0, 1.0);
}
)";

// Frag is what the surface main and a custom fragment hook share: main fills it from the material,
// vertex colour and texture, calls the hook, then lights whatever it holds, so the struct must be
// declared ahead of the hook's text. Albedo and emission are linear colour. The normal is
// normalised again after the hook, so it may have any length but zero. Roughness is clamped to 0
// to 1 where it is used and alpha on output, while specular is taken as it is. Diffuse-only builds
// ignore both roughness and specular.
const char* const kFragmentHead = R"(
in vec3 v_world;
in vec3 v_local;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
in vec4 v_custom;
uniform float u_time;
uniform vec3 u_camera_pos;
out vec4 o_color;
struct Frag {
  vec3 albedo;
  float alpha;
  vec3 emission;
  float roughness;
  float specular;
  vec3 normal;
};
vec3 srgb_to_linear(vec3 c) {
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
)";

const char* const kFragmentMain = R"(
uniform vec4 u_albedo;
uniform sampler2D u_albedo_tex;
uniform int u_use_tex;
uniform int u_use_vcolor;
uniform vec3 u_emission;
uniform float u_roughness;
uniform float u_specular;
uniform int u_unshaded;
uniform float u_alpha_mul;
uniform vec3 u_ambient;
uniform int u_sun_on;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform int u_point_count;
uniform vec4 u_point_pos[8];
uniform vec4 u_point_color[8];
uniform int u_shadow_on;
uniform highp sampler2DShadow u_shadow_map;
uniform mat4 u_shadow_mat[2];
uniform vec4 u_shadow_info;
uniform vec2 u_shadow_bias;
uniform vec3 u_cam_fwd;
uniform int u_fog_on;
uniform vec3 u_fog_color;
uniform vec2 u_fog;
uniform int u_direct;
uniform float u_exposure;

float shadow_at(vec3 p, vec3 n, float ndl) {
  float depth = dot(p - u_camera_pos, u_cam_fwd);
  int split = (u_shadow_info.x > 1.5 && depth > u_shadow_info.y) ? 1 : 0;
  float nb = split == 0 ? u_shadow_bias.x : u_shadow_bias.y;
  vec4 c = u_shadow_mat[split] * vec4(p + n * nb * (1.5 - ndl), 1.0);
  vec3 s = c.xyz / c.w;
  if (s.z >= 1.0 || s.y < 0.0 || s.y > 1.0) return 1.0;
  float lo = split == 0 ? 0.0 : 0.5;
  float hi = u_shadow_info.x > 1.5 ? lo + 0.5 : 1.0;
  if (s.x < lo || s.x > hi) return 1.0;
  float t = u_shadow_info.w;
  float z = s.z - 0.0015;
  float sum = texture(u_shadow_map, vec3(s.xy + vec2(-t, -t), z)) + texture(u_shadow_map, vec3(s.xy + vec2(t, -t), z)) +
              texture(u_shadow_map, vec3(s.xy + vec2(-t, t), z)) + texture(u_shadow_map, vec3(s.xy + vec2(t, t), z));
  return mix(1.0, sum * 0.25, u_shadow_info.z);
}
void main() {
  Frag f;
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  f.albedo = u_albedo.rgb;
  f.alpha = u_albedo.a;
  if (u_use_vcolor == 1) {
    f.albedo *= v_color.rgb;
    f.alpha *= v_color.a;
  }
  if (u_use_tex == 1) {
    vec4 t = texture(u_albedo_tex, v_uv);
    f.albedo *= srgb_to_linear(t.rgb);
    f.alpha *= t.a;
  }
  f.emission = u_emission;
  f.roughness = u_roughness;
  f.specular = u_specular;
  f.normal = n;
#ifdef USER_FRAGMENT
  fragment(f);
#endif
  vec3 col;
  if (u_unshaded == 1) {
    col = f.albedo + f.emission;
  } else {
    vec3 N = normalize(f.normal);
    vec3 light = u_ambient;
    vec3 spec = vec3(0.0);
#ifdef DIFFUSE_ONLY
    {
      // Diffuse only: what software rasterisers can afford at the lowest
      // quality. A program of its own: a branch on a uniform costs both sides
      // under a software rasteriser.
      if (u_sun_on == 1) {
        float d = max(dot(N, -u_sun_dir), 0.0);
        float sh = (u_shadow_on == 1 && d > 0.0) ? shadow_at(v_world, N, d) : 1.0;
        light += u_sun_color * d * sh;
      }
      for (int i = 0; i < 8; ++i) {
        if (i >= u_point_count) break;
        vec3 dv = u_point_pos[i].xyz - v_world;
        float dist = length(dv);
        float range = u_point_pos[i].w;
        if (dist >= range) continue;
        float att = pow(max(0.0, 1.0 - dist / range), u_point_color[i].w);
        light += u_point_color[i].rgb * max(dot(N, dv / max(dist, 1e-4)), 0.0) * att;
      }
    }
#else
    {
      vec3 V = normalize(u_camera_pos - v_world);
      float shin = exp2(10.0 * (1.0 - clamp(f.roughness, 0.0, 1.0)) + 1.0);
      // Rough surfaces scatter the highlight away: none at roughness 1.
      float sk = f.specular * (1.0 - clamp(f.roughness, 0.0, 1.0)) * (shin + 2.0) / 8.0 * 0.25;
      if (u_sun_on == 1) {
        vec3 L = -u_sun_dir;
        float d = max(dot(N, L), 0.0);
        float sh = (u_shadow_on == 1 && d > 0.0) ? shadow_at(v_world, N, d) : 1.0;
        light += u_sun_color * d * sh;
        vec3 H = normalize(L + V);
        spec += u_sun_color * pow(max(dot(N, H), 0.0), shin) * sk * sh * (d > 0.0 ? 1.0 : 0.0);
      }
      for (int i = 0; i < 8; ++i) {
        if (i >= u_point_count) break;
        vec3 dv = u_point_pos[i].xyz - v_world;
        float dist = length(dv);
        float range = u_point_pos[i].w;
        if (dist >= range) continue;
        vec3 L = dv / max(dist, 1e-4);
        float att = pow(max(0.0, 1.0 - dist / range), u_point_color[i].w);
        float d = max(dot(N, L), 0.0);
        light += u_point_color[i].rgb * d * att;
        vec3 H = normalize(L + V);
        spec += u_point_color[i].rgb * pow(max(dot(N, H), 0.0), shin) * sk * att * (d > 0.0 ? 1.0 : 0.0);
      }
    }
#endif
    col = f.albedo * light + spec + f.emission;
  }
  if (u_fog_on == 1) {
    float dist = length(v_world - u_camera_pos);
    float k = 1.0 - exp(-u_fog.x * max(0.0, dist - u_fog.y));
    col = mix(col, u_fog_color, clamp(k, 0.0, 1.0));
  }
  if (u_direct == 1) col = adjust(linear_to_srgb(tone(col * u_exposure)));
  o_color = vec4(col, clamp(f.alpha * u_alpha_mul, 0.0, 1.0));
}
)";

// The shadow map needs depth alone, which the rasteriser writes from gl_Position without help, so
// main stays empty; the text is still needed because a GLSL ES program does not link without a
// fragment stage. Nothing here looks at alpha or a texture, so each covered texel gets depth,
// however see-through the surface.
const char* const kShadowFragment = R"(
void main() {}
)";

// Builds one triangle that covers the whole target from gl_VertexID alone, so a draw needs three
// vertices and no vertex data. IDs 0, 1 and 2 give p = (0,0), (2,0) and (0,2), which land at
// (-1,-1), (3,-1) and (-1,3) in clip space; the parts beyond 1 are clipped, leaving v_uv running
// from 0 to 1 across the target. A flip changes only v_uv, not the positions, so the winding stays
// the same. kSkyVertex repeats this arithmetic with z at 1, so a change to the mapping belongs in
// both.
const char* const kQuadVertex = R"(
out vec2 v_uv;
uniform int u_flip;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  if (u_flip == 1) v_uv.y = 1.0 - v_uv.y;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The sky's triangle lies on the far plane: the depth test leaves it only
// the pixels no surface covered.
const char* const kSkyVertex = R"(
out vec2 v_uv;
uniform int u_flip;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  if (u_flip == 1) v_uv.y = 1.0 - v_uv.y;
  gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// Samples are averaged while still linear, before the tone curve, just as a blit would do it. An
// edge pixel with two samples at 4 and two at 0 averages to 2, which tone mode 1 at exposure 1
// turns into 2 / 3. The multisampled path fetches the texel under v_uv without filtering, so it
// suits a scene of the output's own size; the clamp keeps uv = 1 inside the texture. Glow is added
// before exposure, so exposure scales both. With u_hdr at 0 the colour passes through untouched,
// which keeps display values from being encoded twice.
const char* const kCompositeFragment = R"(
in vec2 v_uv;
#if QV_MS
// The multisampled scene, resolved here (the box average a blit makes) so no
// pass of its own writes and reads the resolved picture.
// QV_MS is the sample count.
uniform sampler2DMS u_scene;
vec4 scene(vec2 uv) {
  ivec2 size = textureSize(u_scene);
  ivec2 p = clamp(ivec2(uv * vec2(size)), ivec2(0), size - 1);
  vec4 s = vec4(0.0);
  for (int i = 0; i < QV_MS; ++i) s += texelFetch(u_scene, p, i);
  return s / float(QV_MS);
}
#else
uniform sampler2D u_scene;
vec4 scene(vec2 uv) { return texture(u_scene, uv); }
#endif
uniform sampler2D u_glow;
uniform int u_glow_on;
uniform float u_glow_intensity;
uniform int u_hdr;
uniform float u_exposure;
out vec4 o_color;
// Built three times (QV_COMPOSE 0: a copy, 1: tone mapping, 2: and glow), as
// a software rasteriser runs a branch's work for every pixel, taken or not.
void main() {
  vec4 c = scene(v_uv);
  vec3 col = c.rgb;
#if QV_COMPOSE > 0
  if (u_hdr == 1) {
#if QV_COMPOSE > 1
    if (u_glow_on == 1) col += texture(u_glow, v_uv).rgb * u_glow_intensity;
#endif
    col = adjust(linear_to_srgb(tone(col * u_exposure)));
  }
#endif
  o_color = vec4(col, c.a);
}
)";

// Bright pass (on the way down) and a separable blur.
const char* const kGlowFragment = R"(
in vec2 v_uv;
#if QV_MS
// The bright pass reading the multisampled scene (QV_MS samples): each linear
// tap made of the four texels around it, each the average of its samples.
uniform sampler2DMS u_src;
vec3 texel_at(ivec2 p, ivec2 size) {
  p = clamp(p, ivec2(0), size - 1);
  vec3 s = vec3(0.0);
  for (int i = 0; i < QV_MS; ++i) s += texelFetch(u_src, p, i).rgb;
  return s / float(QV_MS);
}
vec3 tap(vec2 uv) {
  ivec2 size = textureSize(u_src);
  vec2 q = uv * vec2(size) - 0.5;
#if QV_CENTRED
  // A scene four times the glow's size puts every tap on a texel's centre,
  // where the linear filter gives that texel alone.
  return texel_at(ivec2(floor(q + 0.5)), size);
#else
  ivec2 i = ivec2(floor(q));
  vec2 f = q - floor(q);
  vec3 a = mix(texel_at(i, size), texel_at(i + ivec2(1, 0), size), f.x);
  vec3 b = mix(texel_at(i + ivec2(0, 1), size), texel_at(i + ivec2(1, 1), size), f.x);
  return mix(a, b, f.y);
#endif
}
#else
uniform sampler2D u_src;
vec3 tap(vec2 uv) { return texture(u_src, uv).rgb; }
#endif
uniform vec2 u_texel;
uniform vec2 u_dir;
uniform int u_bright;
uniform float u_threshold;
uniform float u_bloom;
out vec4 o_color;
// Built as the bright pass (QV_BRIGHT 1, from the multisampled scene when
// QV_MS) and as the blur.
void main() {
#if QV_BRIGHT
  if (u_bright == 1) {
    vec3 c = (tap(v_uv + u_texel * vec2(-0.5, -0.5)) + tap(v_uv + u_texel * vec2(0.5, -0.5)) +
              tap(v_uv + u_texel * vec2(-0.5, 0.5)) + tap(v_uv + u_texel * vec2(0.5, 0.5))) * 0.25;
    float l = max(c.r, max(c.g, c.b));
    vec3 g = c * (max(0.0, l - u_threshold) / max(l, 1e-4)) + c * u_bloom;
    o_color = vec4(g, 1.0);
    return;
  }
#endif
  vec3 sum = tap(v_uv) * 0.227;
  sum += (tap(v_uv + u_dir * u_texel * 1.38) + tap(v_uv - u_dir * u_texel * 1.38)) * 0.316;
  sum += (tap(v_uv + u_dir * u_texel * 3.23) + tap(v_uv - u_dir * u_texel * 3.23)) * 0.07;
  o_color = vec4(sum, 1.0);
}
)";

// The procedural sky behind a world that asks for one: each pixel's view
// ray picks a colour from the horizon up to the top (or down to the ground
// colours), and a disc with a soft rim about the sun.
const char* const kSkyFragment = R"(
in vec2 v_uv;
uniform mat4 u_inv_vp;
uniform vec3 u_top, u_horizon, u_ground_bottom, u_ground_horizon, u_sun_dir, u_sun_col;
uniform vec4 u_curves;  // sky curve, ground curve, sun curve, energy
uniform vec2 u_sun;     // disc size and rim reach, radians
uniform int u_sun_on;
uniform int u_direct;
uniform float u_exposure;
out vec4 o_color;
const float PI = 3.14159265;
void main() {
  vec4 a = u_inv_vp * vec4(v_uv * 2.0 - 1.0, -1.0, 1.0);
  vec4 b = u_inv_vp * vec4(v_uv * 2.0 - 1.0, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float v = acos(clamp(dir.y, -1.0, 1.0));
  float c = 1.0 - v / (PI * 0.5);
  vec3 sky = mix(u_horizon, u_top, clamp(1.0 - pow(1.0 - clamp(c, 0.0, 1.0), 1.0 / u_curves.x), 0.0, 1.0));
  sky *= u_curves.w;
  if (u_sun_on == 1) {
    float ang = acos(clamp(dot(u_sun_dir, dir), -1.0, 1.0));
    if (ang < u_sun.x) {
      sky = u_sun_col;
    } else if (ang < u_sun.y) {
      float k = (ang - u_sun.x) / (u_sun.y - u_sun.x);
      sky = mix(u_sun_col, sky, clamp(1.0 - pow(1.0 - k, 1.0 / u_curves.z), 0.0, 1.0));
    }
  }
  float g = clamp((v - PI * 0.5) / (PI * 0.5), 0.0, 1.0);
  vec3 ground = mix(u_ground_horizon, u_ground_bottom, clamp(1.0 - pow(1.0 - g, 1.0 / u_curves.y), 0.0, 1.0));
  vec3 col = dir.y >= 0.0 ? sky : ground;
  if (u_direct == 1) col = adjust(linear_to_srgb(tone(col * u_exposure)));
  o_color = vec4(col, 1.0);
}
)";

}  // namespace qv::shaders3d
