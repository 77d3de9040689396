// The map world's shader texts (GLSL in the common subset of 3.30 core and
// ES 3.00, hooked into the standard pipeline: see platform/scene/material.hpp).
#include "view/world/map_view.hpp"

namespace qv {

namespace {

// Pasted into shader texts by joining string literals. centred() turns 0..1 texture coordinates
// into -1..1 with the origin in the middle of the plane, so length() is 1 at the middle of each
// edge and more in the corners. hash2 gives a repeatable value from 0 up to 1 for a point, with no
// texture needed.
#define QV_COMMON                                                                       \
  "vec2 centred() { return v_uv * 2.0 - 1.0; }\n"                                      \
  "float hash2(vec2 p) { return fract(43758.5453 * sin(12.9898 * p.x + 78.233 * p.y)); }\n"

}  // namespace

// Cuts the plane to a disc, then adds moving rings, glints and a foam rim. The ripple w shifts
// rings and foam together. Its angle terms use whole multiples, 7 and 13, so the pattern closes
// without a seam where atan jumps from pi to -pi. Opacity is highest in the foam, at 0.9;
// elsewhere it falls from clear + 0.3 in the middle to clear near the rim, so 0.72 to 0.42 for the
// lake.
const SurfaceShader MapView::WATER = {
    "",
    "uniform vec3 tint;\nuniform float clear;\nuniform float night;\n" QV_COMMON R"(
void fragment(inout Frag f) {
  vec2 uv = centred();
  float d = length(uv);
  if (d > 1.0) discard;
  float a = atan(uv.y, uv.x);
  float t = u_time;
  float w = 0.012 * sin(7.0 * a + 0.8 * t) + 0.008 * sin(13.0 * a - 1.1 * t);
  float rings = smoothstep(0.90, 1.0, sin(30.0 * (d + w) - 1.3 * t)) * (0.15 + 0.45 * d);
  float glints = 0.5 * smoothstep(0.93, 1.0, sin(23.0 * uv.x + 0.9 * t) * sin(19.0 * uv.y - 0.7 * t));
  float foam = smoothstep(0.90 + w, 0.96 + w, d);
  vec3 c = tint + vec3(0.22 * rings + 0.35 * glints);
  c = mix(c, vec3(1.0), 0.8 * foam);
  c *= mix(vec3(1.0), vec3(0.5, 0.6, 0.82), night);
  float op = clear + 0.3 * smoothstep(0.2, 0.9, 1.0 - d);
  op = mix(op, 0.9, foam);
  f.albedo = c;
  f.alpha = op;
}
)",
    true, true, false, BlendMode::Alpha};

const SurfaceShader MapView::SWIRL = {
    "",
    "uniform vec3 sand;\nuniform vec3 wet;\nuniform vec3 deep;\nuniform float night;\n" QV_COMMON R"(
void fragment(inout Frag f) {
  vec2 uv = centred();
  float d = length(uv);
  float a = atan(uv.y, uv.x);
  float t = u_time;
  float R = 0.90 + 0.05 * sin(5.0 * a + 1.3) + 0.035 * sin(9.0 * a - 0.7);
  float r = d / R;
  float twist = a + 2.4 * (1.0 - r);
  float steps = 5.0 * r + 0.11 * t + 0.07 * sin(3.0 * twist);
  float fr = fract(steps);
  vec3 c = mix(deep, wet, smoothstep(0.0, 0.7, r));
  c = mix(c, sand, 0.75 * smoothstep(0.7, 1.0, r));
  c *= mix(0.80, 1.0, clamp(fr / 0.16, 0.0, 1.0));
  c += vec3(0.085 * smoothstep(0.14, 0.22, fr) * (1.0 - smoothstep(0.22, 0.45, fr)) * r);
  vec2 sp = vec2(9.0 * twist, 7.0 * steps);
  vec2 cell = floor(sp);
  float grain = 0.0;
  if (hash2(cell) > 0.955) grain = 1.0 - smoothstep(0.15, 0.4, length(fract(sp) - 0.5));
  c = mix(c, sand * 1.12, 0.75 * grain * smoothstep(0.15, 0.5, r));
  c = mix(c, deep * 0.55, 1.0 - smoothstep(0.03, 0.2, r));
  for (int i = 0; i < 3; ++i) {
    float clock = 0.4 * t + 0.37 * float(i);
    float life = fract(clock);
    float cyc = floor(clock) + 7.0 * float(i);
    vec2 at = vec2(cos(2.4 * cyc), sin(1.7 * cyc)) * (0.16 + 0.2 * hash2(vec2(cyc, 3.0)));
    float ring = 1.0 - smoothstep(0.0, 0.018, abs(length(uv - at) - 0.075 * life));
    c += vec3(0.28 * (1.0 - life) * ring);
  }
  c *= mix(vec3(1.0), vec3(0.36, 0.42, 0.66), night);
  f.albedo = c;
  f.alpha = 0.96 * (1.0 - smoothstep(R - 0.10, R, d));
}
)",
    true, true, false, BlendMode::Alpha};

// _reeds draws this on a plane 1.2 times the zone, and the factor 1.2 on d undoes that: D is the
// distance in zone radii, pushed in or out by the noise. With q at 0.5 the patch begins to fade at
// 0.92 radii and is gone at 1.18. A change to either 1.2 needs the other changed too. The noise is
// read at world positions, so neighbouring beds show one continuous pattern and not the same patch
// twice.
const SurfaceShader MapView::TURF = {
    "",
    "uniform vec3 deep;\nuniform vec3 light;\nuniform vec3 edge;\nuniform float night;\nuniform sampler2D noise_tex;\n" QV_COMMON R"(
void fragment(inout Frag f) {
  vec2 uv = centred();
  float d = length(uv);
  float n = texture(noise_tex, v_world.xz * 0.2).r;
  float q = texture(noise_tex, v_world.xz * 0.09 + vec2(0.31, 0.77)).r;
  float D = 1.2 * d + 0.5 * (q - 0.5);
  vec3 c = mix(deep, light, 0.85 * smoothstep(0.3, 0.8, n)) * (0.93 + 0.14 * q);
  c = mix(c, edge, 0.65 * smoothstep(0.7, 1.05, D));
  c *= 1.0 - 0.35 * night;
  f.albedo = c;
  f.alpha = 1.0 - smoothstep(0.92, 1.18, D);
  f.roughness = 1.0;
  f.specular = 0.0;
}
)",
    false, false, false, BlendMode::Alpha};

// The sway grows with the square of the height, so the roots stay put and the tips move most: at
// height 1 and wind 1 the x shift is at most about 0.1. Points below the ground are held still by
// the max. The phase comes from the model's origin, so the wind seems to travel across the field.
// Normals are forced upwards so that blades are lit evenly, whichever way they face.
const SurfaceShader MapView::GRASS = {
    R"(uniform float wind;
void vertex(inout vec3 pos, inout vec3 normal) {
  float h = max(0.0, pos.y);
  vec3 o = g_model[3].xyz;
  float T = 1.7 * u_time + 0.23 * o.x + 0.17 * o.z;
  float s = (0.65 * sin(T) + 0.25 * sin(2.3 * T + 1.1)) * wind;
  pos.x += 0.11 * s * h * h;
  pos.z += 0.06 * s * h * h;
  normal = vec3(0.0, 1.0, 0.0);
}
)",
    R"(
void fragment(inout Frag f) {
  f.roughness = 1.0;
  f.specular = 0.0;
}
)",
    false, true, true, BlendMode::Opaque, true};

const SurfaceShader MapView::FLAME = {
    R"(uniform float phase;
void vertex(inout vec3 pos, inout vec3 normal) {
  float h = clamp(pos.y, 0.0, 1.2);
  float T = 5.0 * u_time + phase;
  pos.x += (0.07 * sin(1.3 * T + 4.0 * h) + 0.03 * sin(2.9 * T + 7.0 * h)) * h * h;
  pos.z += (0.06 * cos(1.1 * T + 3.6 * h) + 0.025 * sin(3.7 * T + 6.0 * h)) * h * h;
  pos.y *= 0.9 + 0.1 * sin(1.9 * T + phase) + 0.05 * sin(4.3 * T);
}
)",
    R"(uniform float phase;
void fragment(inout Frag f) {
  f.albedo = v_color.rgb * (1.3 + 0.12 * sin(11.0 * u_time + phase));
}
)",
    true, true, true, BlendMode::Opaque, true};

// The light fades by the square of the distance from the middle and reaches zero at the rim, so
// the plane's corners add nothing and no discard is needed. As the blend is additive, the fade is
// carried by the colour while alpha stays at 1. Flicker runs between 0.72 and 1, so strength is
// the peak. phase comes from the node set in _glow_pool, not from the material.
const SurfaceShader MapView::GLOW = {
    "",
    "uniform vec3 tint;\nuniform float strength;\nuniform float phase;\n" QV_COMMON R"(
void fragment(inout Frag f) {
  float d = length(centred());
  float k = max(0.0, 1.0 - d);
  k *= k;
  float flicker = 0.86 + 0.09 * sin(7.3 * u_time + phase) + 0.05 * sin(15.1 * u_time + 1.7 * phase);
  f.albedo = tint * k * strength * flicker;
  f.alpha = 1.0;
}
)",
    true, false, false, BlendMode::Additive};

// Two noise layers drift along x in opposite directions, and pale streaks appear where their mean
// passes about 0.6, so the streaks form and dissolve instead of sliding by as a fixed picture.
// Lower scales on x than on y stretch the pattern along the river. It works in world coordinates,
// so the length of the plane doesn't stretch it. There is no night input here.
const SurfaceShader MapView::RIVER = {
    "",
    "uniform sampler2D noise_tex;\n" R"(
void fragment(inout Frag f) {
  vec2 p = v_world.xz;
  float t = u_time;
  float n = texture(noise_tex, vec2(p.x * 0.05 + 0.03 * t, p.y * 0.12)).r;
  float q = texture(noise_tex, vec2(p.x * 0.11 - 0.05 * t, p.y * 0.2 - 0.1)).r;
  vec3 c = mix(vec3(0.09, 0.33, 0.62), vec3(0.15, 0.52, 0.80), smoothstep(0.45, 0.6, n));
  c = mix(c, vec3(0.74, 0.93, 1.0), 0.7 * smoothstep(0.60, 0.64, (n + q) * 0.5));
  f.albedo = c;
}
)",
    true, false, true, BlendMode::Opaque};

// boxd and rbox give distances that are negative inside a box; rbox rounds the corners by up to 2,
// less for small boxes. The island is cut out, and foam gathers where bank, the distance to the
// nearer of the river's side and the island, drops below about 0.55. Shoals take the nearest of
// four boxes, so a repeated box changes nothing. Before the noise, a shoal is full 1.4 inside its
// edge, 0.55 on it and gone 1.6 outside. Unlike RIVER, the flow runs along z.
const SurfaceShader MapView::FORD_WATER = {
    "",
    "uniform sampler2D noise_tex;\nuniform vec2 river;\nuniform vec4 isle;\nuniform vec4 shoal_a;\n"
    "uniform vec4 shoal_b;\nuniform vec4 shoal_c;\nuniform vec4 shoal_d;\nuniform float night;\n" R"(
float boxd(vec2 p, vec4 r) { vec2 q = abs(p - r.xy) - r.zw; return max(q.x, q.y); }
float rbox(vec2 p, vec4 r) {
  float k = min(2.0, min(r.z, r.w));
  vec2 q = abs(p - r.xy) - r.zw + k;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - k;
}
void fragment(inout Frag f) {
  vec2 p = v_world.xz;
  float t = u_time;
  float di = boxd(p, isle);
  if (di < 0.0) discard;
  float bank = min(river.x - abs(p.x), di);
  float n = texture(noise_tex, vec2(p.x * 0.09, p.y * 0.035 - 0.05 * t)).r;
  float q = texture(noise_tex, vec2(p.x * 0.16 - 0.03, p.y * 0.07 - 0.09 * t)).r;
  // The fords are sandbars, not pasted boxes: rounded ends, a ragged edge
  // (still noise, so it does not crawl) and a wide fall into the deep.
  float sd = min(min(rbox(p, shoal_a), rbox(p, shoal_b)), min(rbox(p, shoal_c), rbox(p, shoal_d)));
  float rag = texture(noise_tex, p * 0.07 + vec2(0.31, 0.17)).r - 0.5;
  float shoal = 1.0 - smoothstep(-1.4, 1.6, sd + 2.2 * rag);
  vec3 deepc = mix(vec3(0.015, 0.09, 0.20), vec3(0.03, 0.17, 0.31), smoothstep(0.4, 0.62, n));
  vec3 shal = mix(vec3(0.30, 0.50, 0.42), vec3(0.48, 0.62, 0.46), smoothstep(0.42, 0.6, n));
  vec3 c = mix(deepc, shal, shoal);
  c = mix(c, vec3(0.62, 0.84, 0.92), smoothstep(0.60, 0.65, (n + q) * 0.5) * (0.35 + 0.35 * shoal));
  c = mix(c, vec3(0.93, 0.97, 0.95), 0.85 * (1.0 - smoothstep(0.0, 0.55, bank + 0.5 * (q - 0.5))));
  c *= mix(vec3(1.0), vec3(0.5, 0.6, 0.82), night);
  f.albedo = c;
}
)",
    true, false, true, BlendMode::Opaque};

// Noise sampled at world scale s: the 512-pixel picture covers one unit of
// texture space, so a scale per metre is per picture unit here.
const SurfaceShader MapView::GROUND = {
    "",
    R"(uniform sampler2D noise_tex;
uniform vec3 sand_a;
uniform vec3 sand_b;
uniform vec3 sand_c;
uniform vec3 sand_d;
uniform vec3 sand_out;
uniform float bound;
uniform float land;
uniform highp sampler2DArray ground_tex;
uniform int layer_grass;
uniform int layer_stone;
uniform float wadi;
uniform sampler2D wadi_tex;
uniform float wadi_ext;
uniform float clouds;
uniform sampler2D props_tex;
uniform float props_ext;
uniform vec3 night_tint;
float nz(vec2 p, float s, vec2 o) { return texture(noise_tex, p * s + o).r; }
vec3 lin(vec3 c) { return pow(c, vec3(2.2)); }
vec3 layer(int i, vec2 p, float every) { return srgb_to_linear(texture(ground_tex, vec3(p / every, float(i))).rgb); }
void fragment(inout Frag f) {
  vec2 p = v_world.xz;
  float n = nz(p, 0.030, vec2(0.0));
  float q = nz(p, 0.085, vec2(0.37, 0.11));
  vec3 c = mix(sand_a, sand_b, smoothstep(0.50, 0.54, n));
  c = mix(c, sand_d, 0.8 * smoothstep(0.66, 0.70, q));
  float r = sin(0.9 * p.x + 3.1 * p.y + 9.0 * q);
  float ripple = smoothstep(0.80, 0.95, r) * smoothstep(0.42, 0.58, q) * (1.0 - smoothstep(0.62, 0.68, q));
  c = mix(c, sand_c, 0.6 * ripple);
  if (land > 0.5) {
    float R = length(p);
    float Rn = R + 5.0 * (q - 0.5);
    float B = degrees(atan(p.x, -p.y));
    if (B < 0.0) B += 360.0;
    float k = 0.01745 * R;
    float wd = mod(B + 18.0, 36.0) - 18.0;
    float way = (1.0 - smoothstep(1.4, 3.0, abs(wd) * k + 2.0 * (n - 0.5))) * smoothstep(24.0, 30.0, Rn) *
                (1.0 - smoothstep(98.0, 104.0, Rn));
    float sb = B + 36.0;
    int sec = int(mod(floor(sb / 72.0), 5.0));
    float into = mod(sb, 72.0);
    float border = min(into, 72.0 - into) * k;
    float ring = smoothstep(29.0, 33.0, Rn) * (1.0 - smoothstep(64.0, 68.0, Rn));
    float fade = smoothstep(0.0, 4.0, border + 4.0 * (n - 0.5)) * ring;
    float every = sec == 0 ? 11.0 : sec == 1 ? 15.0 : sec == 2 ? 17.0 : sec == 3 ? 8.0 : 13.0;
    vec3 g = layer(sec, p, every) * (0.92 + 0.16 * q);
    if (sec == 0) g = mix(g, c, 0.85 * smoothstep(0.64, 0.72, n));
    c = mix(c, g, fade);
    vec3 fort = layer(1, p, 13.0) * vec3(1.22, 1.04, 0.74) * (0.95 + 0.1 * q);
    c = mix(c, fort, 1.0 - smoothstep(26.0, 30.0, Rn));
    c = mix(c, lin(vec3(0.97, 0.87, 0.68)), 0.55 * way);
  }
  if (wadi > 0.5) {
    vec4 W = texture(wadi_tex, (p + wadi_ext) / (2.0 * wadi_ext));
    c = mix(c, c * lin(vec3(0.8, 0.8, 0.74)), 0.75 * W.r);
    c = mix(c, lin(vec3(0.6, 0.66, 0.36)) * (0.85 + 0.3 * q), 0.4 * W.r * smoothstep(0.56, 0.74, q));
    float row = mix(0.82, 1.1, 0.5 + 0.5 * sin(1.9 * p.x + 0.5 * p.y));
    c = mix(c, lin(vec3(0.44, 0.62, 0.27)) * (0.82 + 0.3 * n) * row, 0.85 * W.g);
    c = mix(c, lin(vec3(0.95, 0.85, 0.66)), 0.55 * W.b);
    c = mix(c, lin(vec3(0.66, 0.55, 0.44)) * (0.8 + 0.4 * q), 0.42 * W.a);
  }
  if (props_ext > 0.0) {
    vec2 m = (p + props_ext) / (2.0 * props_ext);
    if (m.x > 0.0 && m.x < 1.0 && m.y > 0.0 && m.y < 1.0) {
      vec3 L = texture(props_tex, vec2(m.x * 0.5, m.y)).rgb;
      vec3 P = texture(props_tex, vec2(m.x * 0.5 + 0.5, m.y)).rgb;
      if (L.r + L.g + L.b + P.r + P.g + P.b > 0.02) {
        float br = nz(p, 0.19, vec2(0.42, 0.17));
        float fine = nz(p, 0.77, vec2(0.13, 0.61));
        float e = 0.55 * (br - 0.5);
        c = mix(c, c * lin(vec3(0.74, 0.71, 0.66)), 0.8 * smoothstep(0.3, 0.62, P.b + e));
        float tt = smoothstep(0.28, 0.6, L.b + e);
        vec3 earth = mix(c, sand_out * lin(vec3(1.0, 0.85, 0.7)), 0.66) * (0.93 + 0.12 * fine);
        float crack = 1.0 - smoothstep(0.0, 0.035, abs(nz(p, 0.33, vec2(0.7, 0.3)) - 0.5));
        earth *= 1.0 - 0.28 * crack * smoothstep(0.45, 0.85, L.b);
        c = mix(c, earth, 0.95 * tt);
        c = mix(c, lin(vec3(0.16, 0.14, 0.13)) * (0.8 + 0.4 * fine) * night_tint, 0.85 * smoothstep(0.25, 0.7, P.g + 0.6 * e));
        vec3 soil = c * lin(vec3(0.74, 0.64, 0.52));
        vec3 grass = layer(layer_grass, p, 9.0) * night_tint;
        vec3 turf = mix(soil, grass, smoothstep(0.48, 0.82, L.g + 0.45 * (fine - 0.5)));
        c = mix(c, turf, smoothstep(0.3, 0.6, L.g + 1.1 * e));
        vec3 grav = mix(c, sand_out, 0.32) * (0.9 + 0.2 * fine);
        grav = mix(grav, sand_out * 0.68, 0.9 * smoothstep(0.58, 0.63, nz(p, 1.7, vec2(0.2, 0.9))));
        grav = mix(grav, c * 1.12, 0.7 * smoothstep(0.62, 0.67, nz(p, 2.9, vec2(0.6, 0.1))));
        c = mix(c, grav, 0.9 * smoothstep(0.3, 0.62, L.r + e));
        vec3 pave = mix(layer(layer_stone, p, 6.5) * night_tint, c * 0.86, 0.25);
        c = mix(c, pave, 0.9 * smoothstep(0.32, 0.64, P.r + e) * smoothstep(0.3, 0.6, fine + 0.4 * P.r));
      }
    }
  }
  float cl = nz(p, 0.006, vec2(0.004, 0.0015) * u_time);
  c *= 1.0 - 0.17 * clouds * smoothstep(0.52, 0.72, cl);
  float dd = max(abs(p.x), abs(p.y));
  c = mix(c, sand_out, 0.75 * smoothstep(bound, bound + 2.5, dd + 2.0 * q));
  f.albedo = c;
  f.roughness = 1.0;
  f.specular = 0.0;
}
)",
    false, false, true, BlendMode::Opaque};

}  // namespace qv
