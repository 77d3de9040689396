/*
 * Plays a thrown net from a baked point animation. The file is parsed once into shared data, and
 * its ropes and weights are worked out from the grid of points. A throw sizes its arrays from that
 * data, then each tick advances the clock and recomputes every point: first a computed flight,
 * then the baked landing with tents raised over caught units. After the hold, the ropes and
 * weights drift apart and shrink.
 */
#include "view/battle/net_fx.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include <glm/gtc/quaternion.hpp>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "core/rng.hpp"
#include "view/art/art.hpp"
#include "view/art/unit_view.hpp"

namespace qv {

namespace {

uint16_t u16(std::string_view b, size_t at) {
  return uint16_t(uint8_t(b[at]) | (uint16_t(uint8_t(b[at + 1])) << 8));
}
int16_t s16(std::string_view b, size_t at) { return int16_t(u16(b, at)); }
void put16(std::string& out, int v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char((v >> 8) & 0xFF));
}
float rand(float a, float b) { return float(Rng::unseeded().randf_range(a, b)); }

std::optional<NetFile>& shared() {
  static std::optional<NetFile> f;
  return f;
}

}  // namespace

std::optional<NetFile> NetFile::parse(std::string_view b) {
  if (b.size() < 16 || b.substr(0, 4) != "NET1") return std::nullopt;
  NetFile f;
  f.spokes = u16(b, 4);
  f.rings = u16(b, 6);
  f.frames = u16(b, 8);
  f.fps = u16(b, 10);
  f.landing = u16(b, 12);
  if (f.spokes < 1 || f.rings < 1 || f.frames < 1 || f.fps < 1) return std::nullopt;
  if (f.spokes > MAX_SPOKES || f.rings > MAX_RINGS || f.frames > MAX_FRAMES) return std::nullopt;
  // With 24 spokes and 8 rings a frame has 1 + 192 = 193 points of 6 bytes, 1158 in all. The
  // limits above come first so that a bad header cannot ask for a huge buffer, and the length
  // check keeps the loop below inside the bytes.
  uint64_t n = 1 + uint64_t(f.spokes) * uint64_t(f.rings);
  uint64_t need = 16 + uint64_t(f.frames) * n * 6;
  if (uint64_t(b.size()) < need) return std::nullopt;
  f.landing = std::min(f.landing, f.frames - 1);
  f.points.resize(size_t(uint64_t(f.frames) * n));
  size_t at = 16;
  for (auto& p : f.points) {
    p = {float(s16(b, at)) / SCALE, float(s16(b, at + 2)) / SCALE, float(s16(b, at + 4)) / SCALE};
    at += 6;
  }
  f.string_ropes();
  return f;
}

// Point 0 is the centre. Every fourth spoke ties it to ring 1, only even spokes run on to ring 3,
// and from there all do. The modulo closes each ring: with 24 spokes, spoke 23 joins spoke 0.
// Entry i here matches rope instance i and fling[i].
void NetFile::string_ropes() {
  ropes.clear();
  weights.clear();
  const int S = spokes, R = rings;
  for (int j = 0; j < S; ++j)
    if (j % 4 == 0) ropes.push_back({0, at(1, j), 0.05f});
  for (int k = 1; k < R; ++k)
    for (int j = 0; j < S; ++j)
      if (k >= 3 || j % 2 == 0) ropes.push_back({at(k, j), at(k + 1, j), 0.05f});
  for (int k = 1; k <= R; ++k)
    for (int j = 0; j < S; ++j) ropes.push_back({at(k, j), at(k, (j + 1) % S), k == R ? 0.1f : 0.05f});
  for (int j = 0; j < S; j += 3) weights.push_back(at(R, j));
}

std::string NetFile::encode() const {
  std::string out = "NET1";
  put16(out, spokes);
  put16(out, rings);
  put16(out, frames);
  put16(out, fps);
  put16(out, landing);
  put16(out, 0);
  // Fixed point with 8192 steps to one net radius, so coordinates reach about 4 radii either way;
  // anything beyond is clamped instead of wrapping to the other sign.
  for (const glm::vec3& p : points)
    for (float v : {p.x, p.y, p.z}) put16(out, int(std::lround(std::clamp(v * SCALE, -32768.0f, 32767.0f))));
  return out;
}

const NetFile* NetFx::data() {
  auto& f = shared();
  // A failed parse leaves the shared value empty, which makes the next call read again. The
  // returned pointer is good only until reset_data().
  if (!f) {
    std::ifstream in(Art::file(PATH), std::ios::binary);
    std::stringstream ss;
    if (in) ss << in.rdbuf();
    f = NetFile::parse(ss.str());
    if (!f) log::f("NET", "unreadable net file %s", PATH);
  }
  return f ? &*f : nullptr;
}

void NetFx::reset_data() { shared().reset(); }

float NetFx::lands_at() {
  const NetFile* f = data();
  return f ? FLY + float(f->landing) / float(f->fps) : FLY;
}

NetFx::NetFx() : Node3D("net") {}

// The node must already stand at the landing spot, since the start point is stored relative to it.
// Without net data it returns false and builds nothing.
bool NetFx::throw_net(glm::vec3 from_world, float r, float time, const std::vector<std::weak_ptr<UnitView>>& caught) {
  const NetFile* f = data();
  if (!f) return false;
  radius = r;
  hold = std::max(time, lands_at() + 0.3f);
  from = from_world - global_position();
  tents.clear();
  for (const auto& w : caught) {
    auto v = w.lock();
    if (!v) continue;
    Tent t;
    t.view = w;
    // A head height of 2 at scale 1 gives a tent 1.8 tall, flat out to 0.4 and ending at 0.4 +
    // 1.116 = 1.516.
    t.tall = std::min(0.9f * v->head_height, 2.4f);
    t.inner = 0.4f * v->base_scale;
    t.outer = t.inner + 0.62f * t.tall;
    tents.push_back(t);
  }
  Aabb bounds{{-12.0f, -2.0f, -12.0f}, {12.0f, 12.0f, 12.0f}, true};
  auto rope_mat = flat_material(ROPE);
  rope_mat->roughness = 1.0f;
  auto rm = std::make_shared<MultiMesh>();
  rm->mesh = prim::box({1.0f, 1.0f, 1.0f});
  rm->resize(f->ropes.size());
  rm->custom_bounds = bounds;
  ropes = std::make_shared<MultiMeshInstance>(rm, "ropes");
  ropes->material_override = rope_mat;
  ropes->cast_shadow = UnitView::fancy;
  ropes->custom_bounds = bounds;
  add_child(ropes);
  auto weight_mat = flat_material(Color::rgb(0x39434C));
  weight_mat->roughness = 0.6f;
  auto wm = std::make_shared<MultiMesh>();
  wm->mesh = prim::sphere(0.5f, 8, 4);
  wm->resize(f->weights.size());
  wm->custom_bounds = bounds;
  weights = std::make_shared<MultiMeshInstance>(wm, "weights");
  weights->material_override = weight_mat;
  weights->cast_shadow = UnitView::fancy;
  weights->custom_bounds = bounds;
  add_child(weights);
  wash_mat = flat_material(Color{1.0f, 0.95f, 0.8f, 0.0f}, 0.0f, true);
  wash_mat->blend = BlendMode::Alpha;
  wash = std::make_shared<MeshInstance>(prim::cylinder(r, r, 0.02f, 32), "wash");
  wash->position = {0.0f, -0.04f, 0.0f};
  wash->material_override = wash_mat;
  wash->cast_shadow = false;
  add_child(wash);
  fling.resize(f->ropes.size());
  for (auto& v : fling) {
    float a = rand(0.0f, m::TAU_F);
    v = glm::vec3(std::cos(a), 0.0f, std::sin(a)) * rand(0.5f, 2.5f) + glm::vec3(0.0f, rand(1.5f, 4.5f), 0.0f);
  }
  pts.assign(size_t(f->count()), glm::vec3(0.0f));
  clock = 0.0f;
  place(0.0f, 0.0f);
  return true;
}

void NetFx::tick(float dt) {
  if (done) return;
  clock += dt;
  // A hold of 2 seconds ends at 2.34. The node may be gone once freed, so nothing may touch its
  // members after this.
  if (clock >= hold + BREAK) {
    done = true;
    if (in_tree())
      queue_free();
    else
      free();
    return;
  }
  place(clock, dt);
}

void NetFx::place(float t, float dt) {
  const NetFile* f = data();
  if (!f || !ropes) return;
  const int N = f->count();
  const float gone = std::clamp((t - hold) / BREAK, 0.0f, 1.0f);
  if (t < FLY) {
    float u = t / FLY, open = 1.0f - (1.0f - u) * (1.0f - u);
    float wide = radius * (0.08f + 0.92f * open), tall = radius * (0.3f + 0.7f * u);
    float away = std::sqrt(from.x * from.x + from.z * from.z);
    // The centre moves evenly in x and z while 4u(1 - u) adds an arc, 2.4 high halfway for a throw
    // from 10 units away. At u = 1 offset, spin and tilt are zero and both scales equal the
    // radius, so the points meet baked frame 0 without a jump.
    glm::vec3 c{from.x * (1 - u), (from.y - 0.9f) * (1 - u) + 4 * u * (1 - u) * (1.2f + 0.12f * away), from.z * (1 - u)};
    glm::quat spin = glm::angleAxis((1 - open) * 5.5f, glm::vec3(0, 1, 0));
    glm::vec3 axis = away > 0.01f ? glm::normalize(glm::vec3(from.z, 0, -from.x)) : glm::vec3(1, 0, 0);
    glm::quat tilt = glm::angleAxis((1 - u) * 0.9f, axis);
    const glm::vec3* p0 = f->frame(0);
    for (int i = 0; i < N; ++i) {
      glm::vec3 p = p0[i];
      pts[size_t(i)] = c + tilt * (spin * glm::vec3(p.x * wide, (p.y - 0.55f) * tall, p.z * wide)) +
                       glm::vec3(0, 0.55f * tall, 0);
    }
  } else {
    // At 30 fps, t = 0.55 gives ft = 7.5, halfway between frames 7 and 8. ft keeps growing after
    // the last frame, so both indexes are held there.
    float ft = (t - FLY) * float(f->fps);
    int i0 = std::min(int(std::floor(ft)), f->frames - 1);
    int i1 = std::min(i0 + 1, f->frames - 1);
    float fr = i0 == i1 ? 0.0f : ft - std::floor(ft);
    const glm::vec3 *a = f->frame(i0), *b = f->frame(i1);
    for (int i = 0; i < N; ++i) pts[size_t(i)] = glm::mix(a[i], b[i], fr) * radius;
    // Tents over the caught.
    const glm::vec3 me = global_position();
    for (Tent& tn : tents) {
      auto v = tn.view.lock();
      bool shown = v && !v->is_freed() && v->visible_in_tree();
      // A tent rises or sinks fully in 0.2 seconds. When its unit goes or hides, tn.at keeps the
      // last place, so the net settles there instead of dropping at once.
      tn.presence = std::clamp(tn.presence + (shown ? 1.0f : -1.0f) * 5.0f * dt, 0.0f, 1.0f);
      if (shown) {
        tn.at = v->global_position() - me;
        tn.seen = true;
      }
      tn.active = tn.seen && tn.presence > 0.01f;
      if (!tn.active) continue;
      float beta = std::sin(17 * t + 3 * tn.tall);
      tn.cx = tn.at.x + 0.05f * std::sin(26 * t);
      tn.cz = tn.at.z;
      tn.h = tn.tall * tn.presence * (1 + 0.035f * beta);
      tn.reach = tn.outer * (1 + 0.03f * beta);
    }
    float settle = std::clamp((ft - float(f->landing)) / 12.0f, 0.0f, 1.0f);
    for (int i = 0; i < N; ++i) {
      glm::vec3& p = pts[size_t(i)];
      float top = -1e9f;
      for (const Tent& tn : tents) {
        if (!tn.active) continue;
        float dx = p.x - tn.cx, dz = p.z - tn.cz, d = std::sqrt(dx * dx + dz * dz);
        if (d >= tn.reach) continue;
        float x = std::clamp((d - tn.inner) / std::max(tn.reach - tn.inner, 1e-4f), 0.0f, 1.0f);
        // x runs from 0 at the flat top to 1 at the rim. Halfway the height is 0.5 * 0.775 = 0.39
        // of the full one, so the net sags below a straight slope. Where tents overlap, the
        // highest wins.
        top = std::max(top, tn.h * (1 - x) * (1 - 0.45f * x));
      }
      if (top > p.y)
        p.y = top;
      else
        p.y += 0.012f * settle * std::sin(15 * t + 1.7f * float(i));
    }
  }
  // Ropes and weights.
  const float thin = 1.0f - gone, st = std::max(0.0f, t - hold);
  MultiMesh& rm = *ropes->multimesh;
  for (size_t i = 0; i < f->ropes.size(); ++i) {
    const auto& r = f->ropes[i];
    glm::vec3 a = pts[size_t(r.a)], b = pts[size_t(r.b)];
    glm::vec3 z = b - a, mid = (a + b) * 0.5f;
    if (st > 0) {
      const glm::vec3& fl = fling[i];
      // Each rope now drifts as its own piece, outward and then down to a floor of 0.03. Only its
      // middle moves, so length and direction stay.
      mid += glm::vec3(fl.x + 0.9f * mid.x, fl.y, fl.z + 0.9f * mid.z) * st;
      mid.y = std::max(0.03f, mid.y - 9 * st * st);
    }
    // The columns stretch a unit box: z carries the length, x and y the thickness. A vertical rope
    // has no level side vector and a fully thinned one no cross product, so fallbacks avoid
    // dividing by zero.
    glm::vec3 x{z.z, 0, -z.x};
    x = glm::dot(x, x) < 1e-6f ? glm::vec3(1, 0, 0) : glm::normalize(x);
    x *= r.width * thin;
    glm::vec3 y = glm::cross(z, x);
    float yl = glm::length(y);
    y = yl > 1e-9f ? y / yl * (r.width * thin) : glm::vec3(0, r.width * thin, 0);
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(x, 0);
    m[1] = glm::vec4(y, 0);
    m[2] = glm::vec4(z * 1.04f, 0);
    m[3] = glm::vec4(mid, 1);
    rm.set_transform(i, m);
  }
  MultiMesh& wm = *weights->multimesh;
  for (size_t i = 0; i < f->weights.size(); ++i) {
    glm::vec3 p = pts[size_t(f->weights[i])];
    if (st > 0) {
      glm::vec3 h{p.x, 0, p.z};
      float l = glm::length(h);
      if (l > 1e-6f) p += h / l * 2.0f * st;
    }
    // mat4(s) also scales the last diagonal element, so the translation column must be written
    // afterwards to bring w back to 1.
    glm::mat4 m(0.34f * thin);
    m[3] = glm::vec4(p + glm::vec3(0, 0.08f, 0), 1);
    wm.set_transform(i, m);
  }
  float la = lands_at();
  wash_mat->albedo.a = 0.26f * std::clamp((t - la) / 0.12f, 0.0f, 1.0f) * (1 - gone);
}

}  // namespace qv
