/*
 * Runs short-lived textured quads in two pools and builds effects out of them. A recipe such as
 * blast() turns a place and a size into calls to bit(), which adds to the glow or the dull pool;
 * step() then ages and moves the bits and writes their instances, from which the shader lays out
 * each quad. Bits added after a step first show at the next one, since only step() writes
 * instances and raises visible_count. Recipes other than firework() and shaft() test far() first,
 * so eye has to follow the viewer.
 */
#include "view/art/fx.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "core/rng.hpp"
#include "platform/gfx/texture.hpp"
#include "view/art/art.hpp"

namespace qv {

namespace {

// Corners are laid out in the shader from the instance's place, sizes and
// custom floats (cell, turn, orientation, solid); the sheet's red channel
// is the coverage.
const char* const kVertex = R"(
void world_vertex(inout vec3 wpos, inout vec3 wn) {
  vec3 c = g_model[3].xyz;
  float sx = length(g_model[0].xyz), sy = length(g_model[1].xyz);
  float cs = cos(v_custom.y), sn = sin(v_custom.y);
  vec2 q = vec2(v_local.x * cs - v_local.y * sn, v_local.x * sn + v_local.y * cs);
  vec3 right = u_cam_right, up = u_cam_up;
  if (v_custom.z > 1.5) {
    right = normalize(vec3(u_cam_right.x, 0.0, u_cam_right.z) + vec3(1e-6, 0.0, 0.0));
    up = vec3(0.0, 1.0, 0.0);
  } else if (v_custom.z > 0.5) {
    right = vec3(1.0, 0.0, 0.0);
    up = vec3(0.0, 0.0, -1.0);
  }
  wpos = c + right * q.x * sx + up * q.y * sy;
  wn = normalize(cross(right, up));
}
)";

// The cell number picks a quarter-wide tile, counted along rows: cell 9 is column 1, row 2. In the
// glow branch the colour is already multiplied by coverage, while alpha is scaled by solid: at
// solid 0 the bit only adds light, at 1 it fully covers what lies behind. The plain branch ignores
// solid and is the only one to use shade.
const char* const kFragment = R"(
uniform sampler2D sheet;
uniform vec3 shade;
uniform float glows;
void fragment(inout Frag f) {
  vec2 uv = vec2(v_local.x + 0.5, 0.5 - v_local.y);
  float cell = floor(v_custom.x + 0.5);
  uv = (clamp(uv, 0.0, 1.0) + vec2(mod(cell, 4.0), floor(cell / 4.0))) * 0.25;
  float a = texture(sheet, uv).r;
  float al = v_color.a * a;
  if (glows > 0.5) {
    f.albedo = v_color.rgb * al * (1.0 + 0.6 * v_custom.w);
    f.alpha = al * v_custom.w;
  } else {
    f.albedo = v_color.rgb * shade;
    f.alpha = al;
  }
  f.emission = vec3(0.0);
}
)";

// Both layers share this one code object; the "glows" parameter picks the branch, so an edit to
// the shader affects both.
ShaderCodePtr code() {
  static auto c = std::make_shared<ShaderCode>(ShaderCode{kVertex, kFragment});
  return c;
}

Rng& rnd() { return Rng::unseeded(); }
float rand(float a, float b) { return float(rnd().randf_range(a, b)); }
float ang() { return float(rnd().randf() * m::TAU); }
glm::vec3 dir(float a) { return {std::cos(a), 0.0f, std::sin(a)}; }

}  // namespace

float Fx::default_solid(int cell) {
  return (cell == FIRE || cell == FLAME || cell == BURST || cell == BOLT) ? 0.75f : 0.0f;
}

// The fallback is kept in the same static, so a failed load is not tried again. With every texel
// white the coverage is 1, and bits show as filled squares.
TexturePtr Fx::sheet() {
  static TexturePtr t;
  if (!t) {
    t = Texture::load(Art::file(ATLAS), {true, true, false});
    if (!t) {
      Image white(4, 4, 4);
      std::fill(white.pixels.begin(), white.pixels.end(), uint8_t(255));
      t = Texture::from_image(white);
    }
  }
  return t;
}

// Every array gets its full length here, so add() and step() can index up to MAX - 1 without
// growing anything. A new per-bit field has to be resized here, set in add() and moved in copy().
Fx::Bits::Bits(bool g) : glows(g) {
  pos.resize(MAX);
  vel.resize(MAX);
  for (auto* v : {&age, &span, &from, &to, &tall, &turn, &spin, &grav, &drag, &hold, &solid, &cell, &held})
    v->resize(MAX);
  col.resize(MAX);
  lin.resize(MAX);
  multimesh = std::make_shared<MultiMesh>();
  multimesh->mesh = prim::quad({1.0f, 1.0f});
  multimesh->use_colors = true;
  multimesh->use_custom = true;
  multimesh->resize(MAX);
  multimesh->visible_count = 0;
  multimesh->custom_bounds = Aabb{{-200.0f, -5.0f, -200.0f}, {200.0f, 115.0f, 200.0f}, true};
  custom_bounds = multimesh->custom_bounds;
  cast_shadow = false;
  mat = std::make_shared<Material>();
  mat->name = g ? "fx_glow" : "fx_dull";
  mat->unshaded = true;
  mat->both_faces = true;
  mat->depth_write = false;
  mat->vertex_color = true;
  // Premultiplied goes with the glow branch of the fragment shader, which multiplies colour by
  // coverage itself; change one and the other must follow.
  mat->blend = g ? BlendMode::Premultiplied : BlendMode::Alpha;
  mat->render_priority = g ? 2 : 1;
  mat->shader = code();
  mat->set_param("glows", g ? 1.0f : 0.0f);
  mat->set_param("shade", glm::vec3(1.0f));
  material_override = mat;
}

void Fx::Bits::set_shade(glm::vec3 s) {
  shade_ = s;
  mat->set_param("shade", s);
}

void Fx::Bits::add(int c, glm::vec3 at, glm::vec3 v, float life, float w0, float w1, Color colour, const Opt& o) {
  if (n >= MAX) return;
  int i = n++;
  pos[i] = at;
  vel[i] = v;
  // Age starts below zero and step() counts it up, so a wait of 0.12 hides the bit for 0.12 s and
  // its life is counted from then on.
  age[i] = -o.wait;
  span[i] = life;
  from[i] = w0;
  to[i] = w1;
  tall[i] = o.tall;
  turn[i] = o.turn;
  spin[i] = o.spin;
  grav[i] = o.grav;
  drag[i] = o.drag;
  hold[i] = o.hold;
  solid[i] = o.solid < 0.0f ? default_solid(c) : o.solid;
  cell[i] = float(c);
  held[i] = o.held;
  col[i] = colour;
  lin[i] = {srgb_to_linear(colour.r), srgb_to_linear(colour.g), srgb_to_linear(colour.b)};
}

// Each per-bit array must appear here. One left out would give the moved bit the value of the dead
// bit whose slot it takes.
void Fx::Bits::copy(int d, int s) {
  pos[d] = pos[s];
  vel[d] = vel[s];
  age[d] = age[s];
  span[d] = span[s];
  from[d] = from[s];
  to[d] = to[s];
  tall[d] = tall[s];
  turn[d] = turn[s];
  spin[d] = spin[s];
  grav[d] = grav[s];
  drag[d] = drag[s];
  hold[d] = hold[s];
  solid[d] = solid[s];
  cell[d] = cell[s];
  held[d] = held[s];
  col[d] = col[s];
  lin[d] = lin[s];
}

// Slots 0 to n-1 of the arrays match the same instances of the multimesh, so a live bit has to
// write its instance on every pass, even while it is waiting.
void Fx::Bits::step(float dt) {
  MultiMesh& mm = *multimesh;
  int i = 0;
  while (i < n) {
    age[i] += dt;
    if (age[i] >= span[i]) {
      // The last bit fills the gap and i stays put, because that bit has not been aged yet this
      // step. When i is already the last, it copies onto itself and n drops past it. Bits
      // therefore don't keep the order in which they were added.
      copy(i, n - 1);
      --n;
      continue;
    }
    // A waiting bit neither moves nor spins. Its tiny, fully clear instance overwrites whatever
    // the slot drew before, which would otherwise stay visible.
    if (age[i] < 0.0f) {
      glm::mat4 m(0.0001f);
      m[3] = glm::vec4(pos[i], 1.0f);
      mm.set_instance(size_t(i), m, glm::vec4(0.0f), {cell[i], turn[i], held[i], solid[i]});
      ++i;
      continue;
    }
    glm::vec3 v = vel[i];
    v.y -= grav[i] * dt;
    // Drag 2.6 over 0.1 s keeps 0.74 of the speed. The floor at zero stops a long frame from
    // turning the motion backwards.
    v *= std::max(0.0f, 1.0f - drag[i] * dt);
    vel[i] = v;
    pos[i] += v * dt;
    turn[i] += spin[i] * dt;
    // Here age is at least 0 and below span, so span is above zero and k stays under 1. Growth is
    // fast first and then slows: at k 0.5 the width has covered 0.75 of the way.
    float k = age[i] / span[i];
    float grown = 1.0f - (1.0f - k) * (1.0f - k);
    float w = from[i] + (to[i] - from[i]) * grown;
    // The matrix carries only size and place; the vertex shader reads the sizes back as column
    // lengths and takes the turn from the custom values.
    glm::mat4 m(1.0f);
    m[0][0] = w;
    m[1][1] = w * tall[i];
    m[3] = glm::vec4(pos[i], 1.0f);
    // Opacity holds until k reaches hold, then falls with the square: hold 0.6 at k 0.8 gives out
    // 0.5 and a quarter of the alpha. The 0.001 avoids a division by zero at hold 1. The other
    // factor fades in from 0.3 and is full at k 0.05.
    float out = std::clamp((1.0f - k) / std::max(1.0f - hold[i], 0.001f), 0.0f, 1.0f);
    float a = col[i].a * std::min(1.0f, 14.0f * k + 0.3f) * out * out;
    mm.set_instance(size_t(i), m, glm::vec4(lin[i], a), {cell[i], turn[i], held[i], solid[i]});
    ++i;
  }
  mm.visible_count = n;
}

Fx::Fx() : Node3D("fx") {
  dull = std::make_shared<Bits>(false);
  dull->name = "dull";
  glow = std::make_shared<Bits>(true);
  glow->name = "glow";
  add_child(dull);
  add_child(glow);
  TexturePtr t = sheet();
  dull->mat->set_param("sheet", t);
  glow->mat->set_param("sheet", t);
}

void Fx::bit(bool glows, int c, glm::vec3 at, glm::vec3 vel, float life, float w0, float w1, Color colour,
             const Opt& o) {
  (glows ? *glow : *dull).add(c, at, vel, life, w0, w1, colour, o);
}

// With ROOM at 300, a layer holding 280 takes 20 more but not 21. This reserves nothing, and bit()
// itself can still fill the pool to MAX.
bool Fx::room(bool glows, int need) const { return (glows ? glow->n : dull->n) + need <= ROOM; }

// Only ground distance counts, so height never hides an effect. Callers pass the effect's own size
// as more, to keep one whose edge may still reach into range.
bool Fx::far(glm::vec3 at, float more) const {
  float dx = at.x - eye.x, dz = at.z - eye.z;
  return std::sqrt(dx * dx + dz * dz) > reach + more;
}

// Halfway, k 0.5 gives a shade of (0.71, 0.73, 0.81). The glow layer is left out, as its shader
// branch doesn't read shade.
void Fx::set_night(float k) {
  glm::vec3 night{0.42f, 0.46f, 0.62f};
  dull->set_shade(glm::mix(glm::vec3(1.0f), night, std::clamp(k, 0.0f, 1.0f)));
}

void Fx::step(float dt) {
  dull->step(dt);
  glow->step(dt);
}

// ---- recipes ----------------------------------------------------------------

int Fx::shock_puffs(float r) { return int(std::clamp(5.0f * r, 9.0f, 20.0f)); }

void Fx::dust(glm::vec3 at, float s, Color c, int count, float lift) {
  if (far(at)) return;
  for (int k = 0; k < count; ++k) {
    float a = ang();
    glm::vec3 o = dir(a);
    bit(false, k % 2 ? CLOUD : PUFF, at + 0.15f * s * o + glm::vec3(0, 0.25f * s, 0),
        s * rand(0.5f, 1.3f) * o + glm::vec3(0, lift * rand(0.5f, 1.2f), 0), rand(0.55f, 0.95f), 0.5f * s,
        s * rand(1.1f, 1.6f), c.with_alpha(0.8f), {.turn = ang(), .spin = rand(-0.9f, 0.9f), .drag = 1.6f});
  }
}

// Everything starts from g, near ground height whatever at.y is, so a shock set off in the air
// still spreads along the ground.
void Fx::shock(glm::vec3 at, float r, Color c, Color light) {
  if (far(at, r)) return;
  glm::vec3 g{at.x, 0.12f, at.z};
  bit(true, RING, g, {}, 0.45f, 0.5f * r, 2.8f * r, light.with_alpha(1.0f), {.hold = 0, .solid = 0.5f, .held = FLAT});
  bit(true, GLOW, g + glm::vec3(0, 0.3f, 0), {}, 0.3f, 2.2f * r, 3.0f * r, light.with_alpha(0.8f),
      {.hold = 0, .solid = 0.3f});
  // Radius 3 gives 15 puffs; below 1.8 the count stays at 9, above 4 at 20.
  int m = shock_puffs(r);
  for (int k = 0; k < m; ++k) {
    // Even at 20 puffs the directions are 0.314 rad apart, so a jitter below 0.3 leaves no puff
    // overtaking its neighbour and no wide gap in the ring.
    glm::vec3 o = dir(m::TAU_F * float(k) / float(m) + rand(0.0f, 0.3f));
    bit(false, k % 2 ? CLOUD : PUFF, g + 0.3f * r * o + glm::vec3(0, 0.4f, 0),
        r * rand(2.4f, 3.6f) * o + glm::vec3(0, rand(0.3f, 1.4f), 0), rand(0.75f, 1.2f), 0.5f * r,
        r * rand(1.0f, 1.5f), c.with_alpha(0.85f), {.turn = ang(), .spin = rand(-1.2f, 1.2f), .drag = 2.6f});
  }
  for (int k = 0; k < 6; ++k)
    bit(false, DIRT, g + glm::vec3(0, 0.3f, 0), r * rand(1.0f, 2.4f) * dir(ang()) + glm::vec3(0, rand(3.0f, 6.0f), 0),
        rand(0.5f, 0.8f), 0.4f * r, r, {0.5f, 0.36f, 0.22f, 0.95f},
        {.turn = ang(), .spin = rand(-3, 3), .grav = 13, .hold = 0.6f});
}

void Fx::flash(glm::vec3 at, float s, Color c, float time) {
  if (far(at)) return;
  bit(true, FLARE, at, {}, time, 0.6f * s, 1.5f * s, c.with_alpha(1.0f), {.turn = ang(), .hold = 0, .solid = 0.5f});
  bit(true, GLOW, at, {}, 1.3f * time, 0.9f * s, 1.6f * s, c.with_alpha(0.7f), {.hold = 0, .solid = 0.3f});
}

void Fx::hit(glm::vec3 at, float s, Color c) {
  if (far(at)) return;
  bit(true, SCORCH, at, {}, 0.2f, 0.5f * s, 1.5f * s, c.with_alpha(1.0f), {.turn = ang(), .hold = 0, .solid = 0.6f});
  bit(true, GLOW, at, {}, 0.16f, s, 1.3f * s, {1, 1, 1, 0.6f}, {.hold = 0, .solid = 0.3f});
}

void Fx::blast(glm::vec3 at, float r, Color c) {
  if (far(at, r)) return;
  glm::vec3 g{at.x, 0.14f, at.z};
  bit(true, SCORCH, g, {}, 0.5f, r, 3 * r, c.with_alpha(1.0f), {.turn = ang(), .hold = 0, .solid = 0.5f, .held = FLAT});
  bit(true, RING, g, {}, 0.4f, 0.5f * r, 3 * r, {1.0f, 0.9f, 0.7f, 0.9f}, {.hold = 0, .solid = 0.4f, .held = FLAT});
  bit(true, GLOW, g + glm::vec3(0, 0.9f, 0), {}, 0.3f, 1.2f * r, 2.4f * r, {1.0f, 0.96f, 0.78f, 1.0f},
      {.hold = 0.1f, .solid = 0.9f});
  // With solid 0.85 these puffs hide most of what is behind them although they sit in the glow
  // layer, which gives the fire a body. Scaling green alone shifts the hue: the default 0.5 lands
  // between 0.4 and 0.75, from red-orange to yellow-orange.
  for (int k = 0; k < 7; ++k) {
    glm::vec3 o = dir(ang());
    bit(true, k % 2 ? CLOUD : PUFF, g + r * rand(0.1f, 0.5f) * o + glm::vec3(0, 0.7f, 0),
        r * rand(0.8f, 1.9f) * o + glm::vec3(0, rand(1.5f, 4.5f), 0), rand(0.4f, 0.65f), 0.6f * r,
        r * rand(1.1f, 1.6f), {c.r, c.g * rand(0.8f, 1.5f), c.b, 1.0f},
        {.turn = ang(), .spin = rand(-1.5f, 1.5f), .drag = 2.4f, .hold = 0.3f, .solid = 0.85f});
  }
  // The smoke waits 0.12 s, so the fire is seen before the dark puffs rise out of it.
  for (int k = 0; k < 6; ++k) {
    glm::vec3 o = dir(ang());
    bit(false, k % 2 ? PUFF : CLOUD, g + 0.3f * r * o + glm::vec3(0, 0.9f, 0),
        r * rand(0.5f, 1.4f) * o + glm::vec3(0, rand(1.4f, 3.0f), 0), rand(1.0f, 1.6f), 0.7f * r,
        r * rand(1.4f, 2.0f), {0.2f, 0.17f, 0.16f, 0.75f},
        {.wait = 0.12f, .turn = ang(), .spin = rand(-0.8f, 0.8f), .drag = 1.5f});
  }
  for (int k = 0; k < 7; ++k)
    bit(false, DIRT, g + glm::vec3(0, 0.4f, 0), r * rand(1.2f, 2.8f) * dir(ang()) + glm::vec3(0, rand(4.0f, 7.5f), 0),
        rand(0.55f, 0.85f), 0.4f * r, r, {0.28f, 0.2f, 0.15f, 0.95f},
        {.turn = ang(), .spin = rand(-3, 3), .grav = 14, .hold = 0.6f});
}

void Fx::bolt(glm::vec3 at, float h, Color c) {
  if (far(at, 12.0f)) return;
  // Quads are centred on their place, hence the half height. The bolts are 0.5 h wide and 2.0
  // times as tall, so at h 8 they are 4 by 8 and stand exactly from at.y to at.y + h.
  glm::vec3 mid{at.x, at.y + h / 2, at.z};
  bit(false, STREAK, mid, {}, 0.3f, 0.55f * h, 0.6f * h, {0.1f, 0.1f, 0.24f, 0.5f},
      {.tall = 1.9f, .hold = 0.4f, .held = UP});
  // The second stroke starts at 0.11 s, while the first lasts 0.13 s, so they overlap briefly.
  // About half the time the second is turned upside down and doesn't look like a repeat.
  for (int k = 0; k < 2; ++k) {
    float turn = (k == 1 && rnd().randf() < 0.5) ? m::PI_F : 0.0f;
    bit(true, BOLT, mid + glm::vec3(rand(-0.3f, 0.3f), 0, 0), {}, 0.13f, 0.5f * h, 0.5f * h, c.with_alpha(1.0f),
        {.wait = 0.11f * float(k), .tall = 2.0f, .turn = turn, .hold = 0.5f, .held = UP});
  }
  bit(true, CRACKLE, at + glm::vec3(0, 0.6f, 0), {}, 0.3f, 0.4f * h, 0.7f * h, c.with_alpha(1.0f),
      {.turn = ang(), .hold = 0.2f, .solid = 0.6f});
  bit(true, GLOW, at + glm::vec3(0, 1.0f, 0), {}, 0.36f, 1.2f * h, 1.6f * h, c.with_alpha(0.7f),
      {.hold = 0.1f, .solid = 0.25f});
  bit(true, RING, {at.x, 0.12f, at.z}, {}, 0.4f, 0.6f, 0.5f * h, c.with_alpha(0.9f),
      {.hold = 0, .solid = 0.4f, .held = FLAT});
}

// Takes 37 glow bits at any distance from eye and doesn't ask room(). All of them share the same
// wait, which keeps the flash and the sparks together.
void Fx::firework(glm::vec3 at, float s, Color c, float wait) {
  bit(true, FLARE, at, {}, 0.4f, 0.6f * s, 2.4f * s, {1, 1, 1, 1}, {.wait = wait, .turn = ang(), .hold = 0, .solid = 0.6f});
  bit(true, GLOW, at, {}, 1.0f, 1.6f * s, 3.6f * s, c.with_alpha(0.75f), {.wait = wait, .hold = 0.1f, .solid = 0.3f});
  bit(true, RING, at, {}, 0.6f, 0.3f * s, 3.0f * s, c.with_alpha(0.9f), {.wait = wait, .hold = 0, .solid = 0.4f});
  for (int k = 0; k < 34; ++k) {
    // Spreads the sparks evenly over a sphere: y goes down in equal steps from 0.97 to -0.97 and
    // never reaches a pole, while the angle moves on by 2.39996 rad so that neighbours don't line
    // up.
    float y = 1.0f - 2.0f * (float(k) + 0.5f) / 34.0f;
    float rho = std::sqrt(1.0f - y * y);
    float a = 2.39996f * float(k);
    glm::vec3 o{rho * std::cos(a), y, rho * std::sin(a)};
    bit(true, k % 3 == 0 ? FLARE : GLINT, at, s * rand(2.8f, 3.6f) * o, rand(1.2f, 1.8f), 0.8f * s, 0.3f * s,
        c.lightened(rand(0.0f, 0.4f)).with_alpha(1.0f),
        {.wait = wait, .turn = ang(), .spin = rand(-4, 4), .grav = 2.4f, .drag = 2.0f, .hold = 0.6f, .solid = 0.8f});
  }
}

// The streak starts 0.34 h wide and three times as tall, about h, and is centred at half height so
// that its foot begins at at.y.
void Fx::shaft(glm::vec3 at, float h, Color c, float time) {
  bit(true, STREAK, at + glm::vec3(0, h / 2, 0), {}, time, 0.34f * h, 0.5f * h, c.with_alpha(0.8f),
      {.tall = 3.0f, .hold = 0.4f, .held = UP});
  bit(true, GLOW, at + glm::vec3(0, 0.4f, 0), {}, time, 0.5f * h, 0.8f * h, c.with_alpha(0.5f),
      {.hold = 0.4f, .held = FLAT});
}

}  // namespace qv
