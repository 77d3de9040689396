// The souq's gate arches and falling doors, and the closing storm: haze,
// ring, side strips, the pulsing next square and four leaning sand curtains.
#include <algorithm>
#include <chrono>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "core/log.hpp"
#include "view/art/art.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {

// The builders create the nodes once, and the update methods then only move, scale, fade and show
// them. _gate_doors stores one door per map gate in map order, so update_gates can pair the two
// lists by index and drop each door as its gate shuts. _storm has to run before set_storm, which
// does nothing without the haze node and otherwise places the storm parts from the current radius
// and centre and the next square. The curtains share one program but hold a material each, since
// their span and start are set separately, while the next-square strips share a single material so
// that one write pulses them all.
bool finite2(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

// ---- gates --------------------------------------------------------------------------

std::shared_ptr<Node3D> MapView::_gate_arch(const DecorItem& d) {
  const float g = float(MapData::SOUQ_GATE);
  auto n = _add(std::make_shared<Node3D>("GateArch"), d.pos, 1.0f, float(d.rot));
  for (float s : {-1.0f, 1.0f}) {
    float x = s * (g + 0.2f);
    Art::box(*n, {1.3f, 4.6f, 1.5f}, {x, 2.3f, 0}, MUD);
    Art::box(*n, {1.5f, 0.4f, 1.7f}, {x, 0.2f, 0}, MUD_DARK);
    Art::prism(*n, {1.0f, 0.6f, 1.2f}, {x, 4.9f, 0}, TRIM);
  }
  // The beam spans y 3.9 to 4.59: it starts exactly where a closed 3.9 high door ends and stops
  // 0.01 below the pier tops, so the two top faces don't coincide and flicker.
  Art::box(*n, {2 * g + 1.6f, 0.69f, 1.2f}, {0, 4.245f, 0}, MUD_DARK);
  Art::box(*n, {2 * g + 1.0f, 0.14f, 1.3f}, {0, 4.67f, 0}, TRIM);
  return n;
}

void MapView::_gate_doors() {
  gate_doors.clear();
  if (!map) return;
  const float w = 2 * float(MapData::SOUQ_GATE);
  for (const SouqGate& gate : map->gates) {
    // The door is modelled along x and turned 90 degrees when the gate's longer half extent is y;
    // equal extents count as turned too.
    auto n = _add(std::make_shared<Node3D>("GateDoor"), gate.c, 1.0f, gate.h.x > gate.h.y ? 0.0f : 90.0f);
    Art::box(*n, {w, 3.9f, 0.5f}, {0, 1.95f, 0}, WOOD);
    for (int i = 0; i < 5; ++i)
      Art::box(*n, {0.12f, 3.9f, 0.56f}, {-w / 2 + w * (float(i) + 0.5f) / 5, 1.95f, 0}, Color::rgb(0x3E2616));
    for (float y : {0.8f, 2.9f}) Art::box(*n, {w, 0.22f, 0.6f}, {0, y, 0}, Color::rgb(0x8A8F98));
    n->visible = false;
    // A clock of -1 means the door has not started to fall; update_gates tests only the sign.
    gate_doors.push_back({n, -1.0});
  }
}

// Fills out with the indices of doors that began to fall in this call, so each index is reported
// once per build of the doors. The list is cleared first, even when there is no map.
void MapView::update_gates(double dt, std::vector<int>& out) {
  out.clear();
  if (!map) return;
  dt = std::max(0.0, dt);
  for (size_t i = 0; i < gate_doors.size() && i < map->gates.size(); ++i) {
    GateDoor& d = gate_doors[i];
    // Only a door that hasn't started waits on the shut flag. Once its clock runs it keeps falling
    // and stays down, even if the flag is cleared again.
    if (!map->gates[i].shut && d.clock < 0) continue;
    if (d.clock < 0) {
      d.clock = 0;
      out.push_back(int(i));
    }
    d.clock += dt;
    d.node->visible = true;
    // The fall takes 0.35 s and speeds up like a dropped weight, since the height goes with 1 - k
    // * k. After 0.175 s k is 0.5 and the door hangs at 4.2 * 0.75 = 3.15; from 0.35 s on it rests
    // at 0.
    double k = std::clamp(d.clock / 0.35, 0.0, 1.0);
    d.node->position.y = float(4.2 * (1.0 - k * k));
  }
}

std::vector<int> MapView::update_gates(double dt) {
  std::vector<int> out;
  update_gates(dt, out);
  return out;
}

// ---- storm --------------------------------------------------------------------------

double MapView::wall_clock() {
  // The start is fixed by the first call, so values begin near zero and never run backwards,
  // whatever happens to the system time.
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void MapView::_storm() {
  // Leaves at least 40 units of haze beyond each map edge: a half of 100 gives a side of 280,
  // while 80 or less stays at 240.
  const float side = map ? std::max(240.0f, 2 * float(map->half) + 80) : 240.0f;
  storm_haze = std::make_shared<MeshInstance>(prim::plane({side, side}), "StormHaze");
  // HAZE measures distance as a circle or, with square at 1, as the larger of the two axis
  // offsets. Noise shifts the fade outwards by up to 2.5 units: at radius 40 and noise 0.5 it runs
  // from 40.75 to 45.25.
  storm_haze->material_override = _shader(HAZE, {{"radius", 80.0f}, {"square", 0.0f}, {"centre", glm::vec2(0.0f)}});
  storm_haze->position = {0, 2.6f, 0};
  const Color orange = Color::rgb(0xFF7A2A);
  // Ring and strips are built at unit size because set_storm scales them to the radius on every
  // update.
  storm_edge = std::make_shared<MeshInstance>(prim::torus(0.985f, 1.0f, 96, 4), "StormRing");
  storm_edge->material_override = Art::flat(orange, 0.0f, true);
  storm_edge->position = {0, 0.08f, 0};
  add_child(storm_haze);
  add_child(storm_edge);
  storm_next_m = flat_material(Color(1, 1, 1, 0.8f), 0.0f, true);
  storm_next_m->name = "storm_next";
  storm_next_m->blend = BlendMode::Alpha;
  for (int i = 0; i < 4; ++i) {
    storm_sides[size_t(i)] = std::make_shared<MeshInstance>(prim::box({1.0f, 0.05f, 0.36f}), "StormSide");
    storm_sides[size_t(i)]->material_override = Art::flat(orange, 0.0f, true);
    storm_next[size_t(i)] = std::make_shared<MeshInstance>(prim::box({1.0f, 0.05f, 0.3f}), "StormNext");
    storm_next[size_t(i)]->material_override = storm_next_m;
    add_child(storm_sides[size_t(i)]);
    add_child(storm_next[size_t(i)]);
  }
  for (int k = 0; k < 4; ++k) {
    // The start offset of 0, 37, 74 or 111 shifts each curtain's noise lookup, so the four sides
    // don't show the same pattern.
    MaterialPtr m = _shader(CURTAIN, {{"night", 0.0f}, {"flash", 0.0f}, {"flash_at", glm::vec2(0.0f)}, {"tall", 10.0f},
                                      {"span", 100.0f}, {"start", 37.0f * float(k)}});
    m->render_priority = -1;
    storm_wall_m[size_t(k)] = m;
    _surface_mats.push_back(m);
    auto q = std::make_shared<MeshInstance>(prim::quad({1.0f, 1.0f}), "StormWall");
    q->material_override = m;
    Aabb b;
    b.add({-40.5f, -40.5f, -40.0f});
    b.add({40.5f, 40.5f, 40.0f});
    q->custom_bounds = b;
    storm_walls[size_t(k)] = q;
    add_child(q);
  }
  for (auto* list : {&storm_sides, &storm_next, &storm_walls})
    for (auto& n : *list) {
      n->cast_shadow = false;
      n->visible = false;
    }
  storm_haze->cast_shadow = storm_edge->cast_shadow = false;
  storm_haze->visible = storm_edge->visible = false;
}

// Strips 0 and 1 run along x at the two z edges, and 2 and 3 are turned to run along z at the x
// edges. Hidden strips keep their old transform, so a bad half or centre never reaches it.
void MapView::_square_strips(const std::array<std::shared_ptr<MeshInstance>, 4>& strips, float half, bool shown,
                             float height, Vec2 c) {
  for (int i = 0; i < 4; ++i) {
    auto& s = strips[size_t(i)];
    if (!s) continue;
    s->visible = shown;
    if (!shown) continue;
    // The extra 0.36 is one side strip's width, which fills the corners: with half 20 the strip is
    // 40.36 long and ends at the outer edge of its neighbours.
    s->scale = {2 * half + 0.36f, 1.0f, 1.0f};
    if (i < 2) {
      s->rotation = glm::quat(1, 0, 0, 0);
      s->position = {c.x, height, i == 0 ? c.y - half : c.y + half};
    } else {
      s->rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
      s->position = {i == 2 ? c.x - half : c.x + half, height, c.y};
    }
  }
}

void MapView::set_storm(bool active, float radius, bool square, float next, Vec2 centre, Vec2 next_centre) {
  if (!storm_haze) return;
  // Non-finite input is treated as no storm and no next square, which hides all the parts and
  // keeps such values out of the transforms. The flag limits the log to one line, as this may run
  // every frame.
  if (!std::isfinite(radius) || !finite2(centre) || !std::isfinite(next) || !finite2(next_centre)) {
    if (!_storm_logged) log::f("STORM", "storm not shown: radius %f centre (%f, %f)", double(radius), double(centre.x), double(centre.y));
    _storm_logged = true;
    active = false;
    next = -1;
  }
  storm_haze->visible = active;
  storm_edge->visible = active && !square;
  if (active) {
    MaterialPtr& hm = storm_haze->material_override;
    hm->set_param("radius", radius);
    hm->set_param("square", square ? 1.0f : 0.0f);
    hm->set_param("centre", glm::vec2(centre.x, centre.y));
    storm_edge->scale = {radius, 4.0f, radius};
  }
  _square_strips(storm_sides, radius, active && square, 0.09f, centre);
  // This doesn't depend on active, so the next square can be shown before the storm itself is.
  _square_strips(storm_next, next, square && next > 0, 0.1f, next_centre);
  // Curtain height follows the radius between fixed limits: radius 20 gives 9, anything under 10
  // gives 4.5 and anything above about 24.4 gives 11.
  float tall = std::clamp(0.45f * radius, 4.5f, 11.0f);
  bool walls = active && square && radius > 1;
  if (active && square)
    for (auto& m : storm_wall_m) m->set_param("tall", tall);
  const glm::vec3 up(0, 1, 0);
  // Leaning moves each top edge out by tall * sin(WALL_LEAN), so the quad is widened by that much
  // at both ends to let neighbouring curtains meet at the top.
  const float L = 2 * radius + 2 * tall * std::sin(WALL_LEAN);
  for (int k = 0; k < 4; ++k) {
    auto& q = storm_walls[size_t(k)];
    q->visible = walls;
    if (!walls) continue;
    glm::vec3 o = k == 0 ? glm::vec3(0, 0, -1) : k == 1 ? glm::vec3(0, 0, 1) : k == 2 ? glm::vec3(-1, 0, 0) : glm::vec3(1, 0, 0);
    glm::vec3 a = k < 2 ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
    glm::vec3 u = glm::normalize(std::cos(WALL_LEAN) * up + std::sin(WALL_LEAN) * o);
    glm::vec3 f = glm::vec3(centre.x, 0, centre.y) + radius * o;
    // The columns map the unit quad's width to a * L and its height to u * tall. Its centre goes
    // half a height up the slope from f, which leaves the lower edge on the ground at the radius.
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(a * L, 0);
    m[1] = glm::vec4(u * tall, 0);
    m[2] = glm::vec4(glm::cross(a, u), 0);
    m[3] = glm::vec4(f + u * (tall / 2), 1);
    q->set_local(m);
    storm_wall_m[size_t(k)]->set_param("span", L);
  }
  // Alpha swings between 0.15 and 0.95 about once a second, in real time, and only advances when
  // this method is called.
  if (next > 0) storm_next_m->albedo.a = float(0.55 + 0.4 * std::sin(6.0 * wall_clock()));
}

void MapView::wall_param(const std::string& name, ShaderParam value) {
  // The entries are null until _storm has run, so an earlier call is simply ignored.
  for (auto& m : storm_wall_m)
    if (m) m->set_param(name, value);
}

// ---- storm programs ---------------------------------------------------------------------

const SurfaceShader MapView::HAZE = {
    "",
    R"(uniform sampler2D noise_tex;
uniform float radius;
uniform float square;
uniform vec2 centre;
void fragment(inout Frag f) {
  vec2 p = v_world.xz;
  float t = u_time;
  vec2 q = p - centre;
  float d = mix(length(q), max(abs(q.x), abs(q.y)), square);
  float n = texture(noise_tex, 0.04 * p + t * vec2(0.09, 0.03)).r;
  float m = texture(noise_tex, 0.11 * p - t * vec2(0.05, 0.12)).r;
  float op = smoothstep(radius - 0.5 + 2.5 * n, radius + 4.0 + 2.5 * n, d);
  f.albedo = mix(vec3(0.86, 0.60, 0.30), vec3(0.60, 0.36, 0.16), m);
  f.alpha = op * (0.62 + 0.25 * m);
}
)",
    true, true, false, BlendMode::Alpha};

// Noise is sampled in world lengths, using span and tall, so sand grains don't stretch as the
// square shrinks. Strong billows lower the ragged top: at billow 0.5 the sand is gone at full
// height, at 0.75 already at h 0.725. Relief comes from comparing the noise with a slightly
// shifted sample, and flash light halves about every 10 units from flash_at.
const SurfaceShader MapView::CURTAIN = {
    "",
    R"(uniform sampler2D noise_tex;
uniform float night;
uniform float flash;
uniform vec2 flash_at;
uniform float tall;
uniform float span;
uniform float start;
void fragment(inout Frag f) {
  float t = u_time;
  float h = 1.0 - v_uv.y;
  float along = v_uv.x * span + start;
  float rise = h * tall;
  vec2 sn = vec2(0.021 * along + 0.035 * t, 0.05 * rise - 0.11 * t);
  float n = texture(noise_tex, sn).r;
  float m = texture(noise_tex, vec2(0.06 * along - 0.03 * t, 0.13 * rise - 0.24 * t)).r;
  float billow = 0.62 * n + 0.38 * m;
  float top = 1.0 - smoothstep(0.3, 1.0, h + 1.1 * (billow - 0.5));
  float foot = smoothstep(0.0, 0.05, h);
  float lit = texture(noise_tex, sn + vec2(0.0, 0.035)).r - n;
  float puff = smoothstep(0.28, 0.74, billow);
  vec3 c = mix(vec3(0.42, 0.23, 0.09), vec3(1.0, 0.86, 0.58), clamp(0.7 * puff + 0.3 * h, 0.0, 1.0));
  c *= 1.0 + clamp(7.0 * lit, -0.4, 0.35);
  c = mix(c, c * vec3(0.3, 0.36, 0.62), night);
  float near = exp(-0.07 * distance(v_world.xz, flash_at));
  c += vec3(0.8, 0.86, 1.0) * flash * near * (0.35 + 0.9 * billow);
  f.albedo = c;
  f.alpha = top * foot * clamp(0.62 + 0.36 * puff + 0.3 * flash * near, 0.0, 0.97);
}
)",
    true, true, false, BlendMode::Alpha};

}  // namespace qv
