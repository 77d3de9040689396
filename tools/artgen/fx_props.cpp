// The squad battle's pick-ups, chests and effect clips: "trail/" chests,
// gems, heart and ground cracks, "props/" coin and key, and "fx/" the jar,
// the falcon, the fireball and the baked clips (jar break, slam, quake,
// feathers, fire blast). Each clip holds one animation; its parts are nodes
// of their own that the animation moves. Forward is -z (look_at's way).
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>

#include <glm/gtc/quaternion.hpp>

#include "core/qmath.hpp"
#include "core/rng.hpp"
#include "tools/artgen/shapes.hpp"

namespace artgen {

using namespace qv;

namespace {


const Color GOLD = hex("#FFC531"), GOLD_D = hex("#D89A1E"), WOOD = hex("#8A5A32"), WOOD_D = hex("#5A3A20"),
            CLAY = hex("#B5651D"), CLAY_D = hex("#7A3E16"), FLAME = hex("#FFB03A"), EMBER = hex("#FF7A2A");

float ease_out(float u) { return 1 - (1 - u) * (1 - u); }
float clamp01(float u) { return std::fmin(1.0f, std::fmax(0.0f, u)); }

// ---- still models ----------------------------------------------------------

struct ChestLook {
  const char* name;
  Color body, band, trim, jewel;
  bool glow;
};

// A chest 1 m wide standing on the ground, its lid on a back hinge: the
// tier shows in the bands, the trim and the jewel of the lock.
std::string chest(const ChestLook& k) {
  Piece p(k.name);
  p.add(box(1.0f, 0.55f, 0.66f), at({0, 0.275f, 0}), k.body);
  p.add(box(1.04f, 0.08f, 0.7f), at({0, 0.04f, 0}), k.body.darkened(0.35f));
  for (float x : {-0.42f, 0.0f, 0.42f}) p.add(box(0.1f, 0.57f, 0.68f), at({x, 0.28f, 0}), x == 0.0f ? k.trim : k.band);
  for (float x : {-0.5f, 0.5f})
    for (float z : {-0.33f, 0.33f}) p.add(box(0.09f, 0.12f, 0.09f), at({x, 0.06f, z}), k.band);
  p.add(box(0.2f, 0.22f, 0.06f), at({0, 0.44f, 0.34f}), k.trim);
  p.add(box(0.06f, 0.08f, 0.03f), at({0, 0.42f, 0.38f}), k.body.darkened(0.6f));
  p.begin(std::string(k.name) + "_lid", {0, 0.55f, -0.33f});
  p.add(cyl(0.33f, 0.33f, 1.0f, 8), at({0, 0.0f, 0.33f}, {0, 0, 90}, {1, 1, 0.6f}), k.body);
  for (float x : {-0.42f, 0.42f}) p.add(cyl(0.34f, 0.34f, 0.1f, 8), at({x, 0.0f, 0.33f}, {0, 0, 90}, {1, 1, 0.62f}), k.band);
  p.add(cyl(0.345f, 0.345f, 0.12f, 8), at({0, 0.0f, 0.33f}, {0, 0, 90}, {1, 1, 0.63f}), k.trim);
  if (k.glow)
    p.glow(ball(0.07f, 8, 4), at({0, 0.1f, 0.68f}), k.jewel, 2.2f);
  else
    p.add(ball(0.06f, 6, 3), at({0, 0.1f, 0.67f}), k.jewel);
  return p.bytes();
}

// A cut gem whose middle stands 0.36 above its foot; the big one has two
// small crystals leaning on it.
std::string gem(const char* name, bool big) {
  Piece p(name);
  const Color top = hex("#7DF5DC"), mid = hex("#3DDFC0"), low = hex("#1E9C8A");
  p.add(cyl(0.12f, 0.24f, 0.14f, 6), at({0, 0.43f, 0}), top);
  p.add(cyl(0.24f, 0.0f, 0.3f, 6), at({0, 0.21f, 0}), mid);
  p.add(cyl(0.0f, 0.12f, 0.06f, 6), at({0, 0.53f, 0}), hex("#C8FFF2"));
  p.glow(box(0.04f, 0.12f, 0.02f), at({-0.1f, 0.44f, 0.2f}, {0, 0, 20}), hex("#E8FFFA"), 2.0f);
  if (big)
    for (float s : {-1.0f, 1.0f}) {
      p.add(cyl(0.0f, 0.09f, 0.26f, 5), at({0.24f * s, 0.2f, 0.05f}, {0, 0, -22 * s}), low);
      p.add(cyl(0.09f, 0.0f, 0.1f, 5), at({0.21f * s, 0.05f, 0.05f}, {0, 0, -22 * s}), low.darkened(0.2f));
    }
  return p.bytes();
}

// A plump heart centred on its origin, facing +z.
std::string heart() {
  Piece p("pick_heart");
  const Color red = hex("#FF4A5A"), deep = hex("#C8283C");
  for (float s : {-1.0f, 1.0f}) p.add(ball(0.19f, 10, 6), at({0.12f * s, 0.08f, 0}, {}, {1, 1, 0.8f}), red);
  p.add(cyl(0.27f, 0.0f, 0.34f, 10), at({0, -0.12f, 0}, {}, {1, 1, 0.62f}), deep);
  p.glow(ball(0.05f, 6, 3), at({-0.14f, 0.16f, 0.13f}), hex("#FFD6DC"), 1.6f);
  return p.bytes();
}

// Dark splits in the ground, about 1 m across, lying flat just above it.
std::string crack() {
  Piece p("fx_crack");
  Rng rng(35);
  const Color c = hex("#2A1A12");
  for (int arm = 0; arm < 7; ++arm) {
    float a = 2 * m::PI_F * float(arm) / 7.0f + float(rng.randf_range(-0.25, 0.25));
    glm::vec2 q(0.0f);
    float w = 0.09f;
    for (int k = 0; k < 4; ++k) {
      const float len = 0.18f + float(rng.randf()) * 0.1f;
      a += float(rng.randf_range(-0.45, 0.45));
      const glm::vec2 d(std::sin(a), std::cos(a)), n = q + d * len;
      const glm::vec2 m = (q + n) * 0.5f;
      p.add(box(w, 0.02f, len + 0.02f), at({m.x, 0.01f, m.y}, {0, glm::degrees(a), 0}), c);
      if (k == 1) {
        const float b = a + (rng.randf() < 0.5 ? 0.8f : -0.8f);
        const glm::vec2 bd(std::sin(b), std::cos(b));
        const glm::vec2 bm = n + bd * 0.09f;
        p.add(box(w * 0.6f, 0.02f, 0.2f), at({bm.x, 0.01f, bm.y}, {0, glm::degrees(b), 0}), c);
      }
      q = n;
      w *= 0.7f;
    }
  }
  p.add(cyl(0.14f, 0.14f, 0.02f, 7), at({0, 0.01f, 0}), c);
  return p.bytes();
}

// A coin lying flat, 0.4 m across, with a raised rim and a stamped star.
std::string coin() {
  Piece p("coin");
  p.add(cyl(0.2f, 0.2f, 0.05f, 16), at({0, 0, 0}), GOLD);
  p.add(ring(0.16f, 0.2f, 16, 3), at({0, 0, 0}, {}, {1, 0.45f, 1}), GOLD_D);
  p.add(cyl(0.09f, 0.09f, 0.062f, 5), at({0, 0, 0}, {0, 18, 0}), hex("#FFE27A"));
  p.glow(box(0.03f, 0.066f, 0.1f), at({0.1f, 0, 0.06f}, {40, 0, 0}), hex("#FFF6C8"), 1.6f);
  return p.bytes();
}

// An upright key 0.34 m tall: a ring bow above, the bit below.
std::string key() {
  Piece p("key");
  p.add(ring(0.05f, 0.1f, 12, 4), at({0, 0.12f, 0}, {90, 0, 0}, {1, 0.5f, 1}), GOLD);
  p.add(box(0.04f, 0.26f, 0.04f), at({0, -0.05f, 0}), GOLD_D);
  p.add(box(0.08f, 0.03f, 0.05f), at({0, 0.02f, 0}), GOLD);
  for (float y : {-0.16f, -0.1f}) p.add(box(0.08f, 0.035f, 0.035f), at({0.05f, y, 0}), GOLD);
  p.glow(ball(0.025f, 6, 3), at({0, 0.12f, 0.0f}), hex("#FF4A5A"), 1.8f);
  return p.bytes();
}

// The fire pot thrown by a volley: a round clay jar with a burning rag.
std::string jar() {
  Piece p("jar");
  p.add(ball(0.2f, 10, 6), at({0, -0.02f, 0}, {}, {1, 1.1f, 1}), CLAY);
  p.add(ring(0.17f, 0.215f, 12, 3), at({0, 0.02f, 0}), CLAY_D);
  p.add(cyl(0.08f, 0.11f, 0.12f, 10), at({0, 0.23f, 0}), CLAY_D);
  p.add(cyl(0.1f, 0.1f, 0.03f, 10), at({0, 0.3f, 0}), CLAY);
  p.add(box(0.05f, 0.1f, 0.05f), at({0.03f, 0.34f, 0}, {0, 0, 20}), hex("#D8C8A0"));
  p.glow(cyl(0.0f, 0.08f, 0.2f, 6), at({0, 0.42f, 0}), FLAME, 2.6f);
  p.glow(cyl(0.0f, 0.05f, 0.12f, 5), at({0.04f, 0.4f, 0.03f}, {0, 0, -15}), EMBER, 2.2f);
  return p.bytes();
}

// ---- animated clips --------------------------------------------------------

// One layer of a part: a primitive moved by xf in a named flat material.
struct Layer {
  MeshPtr prim;
  glm::mat4 xf;
  const char* material;
  Color color;
  float emission = 0.0f;
};

// A mesh with one surface per material, flat shaded.
MeshPtr solid(const std::string& name, std::initializer_list<Layer> layers) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  std::map<std::string, size_t> slot;
  for (const Layer& l : layers) {
    auto [it, fresh] = slot.try_emplace(l.material, mesh->surfaces.size());
    if (fresh) {
      Surface s;
      auto m = flat_material(l.color, l.emission);
      m->name = l.material;
      m->roughness = 0.85f;
      s.material = m;
      mesh->surfaces.push_back(s);
    }
    Surface& s = mesh->surfaces[it->second];
    for (const Surface& src : l.prim->surfaces) {
      auto P = [&](uint32_t i) { return glm::vec3(l.xf * glm::vec4(src.positions[i], 1)); };
      if (!src.indices.empty())
        for (uint32_t i : src.indices) s.positions.push_back(P(i));
      else
        for (uint32_t i = 0; i < src.positions.size(); ++i) s.positions.push_back(P(i));
    }
  }
  for (Surface& s : mesh->surfaces) s.make_flat_normals();
  return mesh;
}

struct Pose {
  glm::vec3 p{0.0f};
  glm::quat r{1, 0, 0, 0};
  glm::vec3 s{1.0f};
};

// Parts on nodes of their own and one animation moving them.
class Clip {
 public:
  Clip(const char* anim, float length) {
    anim_.name = anim;
    anim_.length = length;
  }
  // A part whose pose over the clip's time comes from `pose`, sampled `keys` + 1 times.
  void part(const std::string& name, MeshPtr mesh, const std::function<Pose(float)>& pose, int keys = 12, int parent = -1) {
    BonePose rest;
    const Pose p0 = pose(0.0f);
    rest.position = p0.p;
    rest.rotation = p0.r;
    rest.scale = p0.s;
    const int b = w_.add_bone(name, parent, rest);
    w_.add_mesh(name + "_mesh", std::move(mesh), b, {});
    AnimTrack pos{name, AnimTrack::Kind::Position, false, {}, {}};
    AnimTrack rot{name, AnimTrack::Kind::Rotation, false, {}, {}};
    AnimTrack scl{name, AnimTrack::Kind::Scale, false, {}, {}};
    for (int k = 0; k <= keys; ++k) {
      const float t = anim_.length * float(k) / float(keys);
      const Pose q = pose(t);
      pos.times.push_back(t);
      pos.values.push_back(glm::vec4(q.p, 0));
      rot.times.push_back(t);
      rot.values.push_back({q.r.x, q.r.y, q.r.z, q.r.w});
      scl.times.push_back(t);
      scl.values.push_back(glm::vec4(q.s, 0));
    }
    anim_.tracks.push_back(pos);
    anim_.tracks.push_back(rot);
    anim_.tracks.push_back(scl);
  }
  int bone(const std::string& name) const { return w_.find_bone(name); }
  std::string bytes() {
    w_.add_animation(anim_);
    return w_.glb();
  }

 private:
  GltfWriter w_;
  Animation anim_;
};

glm::quat spin(float angle, glm::vec3 axis) { return glm::angleAxis(angle, glm::normalize(axis)); }

// Thrown pieces: out along `dir` and up, tumbling, shrinking away at the end.
Pose thrown(glm::vec3 start, glm::vec3 vel, glm::vec3 axis, float turn, float t, float life, float gravity = 9.8f) {
  Pose q;
  q.p = start + vel * t + glm::vec3(0, -0.5f * gravity * t * t, 0);
  q.p.y = std::fmax(q.p.y, 0.04f);
  q.r = spin(turn * t, axis);
  q.s = glm::vec3(1.0f - 0.95f * clamp01((t - life * 0.7f) / (life * 0.3f)));
  return q;
}

// The fire pot bursting: clay shards, the rag and a flash of flame.
std::string jar_break() {
  Clip c("break", 0.6f);
  Rng rng(7);
  for (int i = 0; i < 10; ++i) {
    const float a = 2 * m::PI_F * float(i) / 10.0f + float(rng.randf_range(-0.2, 0.2));
    const float sz = 0.08f + 0.06f * float(rng.randf());
    const glm::vec3 dir(std::sin(a), 0, std::cos(a));
    const glm::vec3 vel = dir * (1.6f + 1.4f * float(rng.randf())) + glm::vec3(0, 2.2f + 1.5f * float(rng.randf()), 0);
    const glm::vec3 axis(dir.z, 0.4f, -dir.x);
    const float turn = 8.0f + 6.0f * float(rng.randf());
    c.part("shard_" + std::to_string(i),
           solid("shard", {{prism(sz * 1.6f, sz, sz * 0.4f), glm::mat4(1.0f), "clay", i % 3 ? CLAY : CLAY_D}}),
           [=](float t) { return thrown(dir * 0.15f + glm::vec3(0, 0.25f, 0), vel, axis, turn, t, 0.6f); });
  }
  c.part("flash", solid("flash", {{ball(0.5f, 8, 5), glm::mat4(1.0f), "flame", FLAME, 2.6f}}), [](float t) {
    Pose q;
    q.p = {0, 0.4f, 0};
    const float g = t < 0.08f ? t / 0.08f : 1.0f - clamp01((t - 0.08f) / 0.25f);
    q.s = glm::vec3(0.01f + 1.1f * g, 0.01f + 0.8f * g, 0.01f + 1.1f * g);
    return q;
  });
  return c.bytes();
}

// Ground chunks thrown up from a ring and falling back, in the four ground
// materials the screen recolours to the map's sand.
void ground_chunks(Clip& c, Rng& rng, int n, float radius, float lift, float life, float size) {
  for (int i = 0; i < n; ++i) {
    const float a = 2 * m::PI_F * float(i) / float(n) + float(rng.randf_range(-0.15, 0.15));
    const float r = radius * (0.55f + 0.45f * float(rng.randf()));
    const float s = size * (0.7f + 0.6f * float(rng.randf()));
    const glm::vec3 dir(std::sin(a), 0, std::cos(a));
    const bool stone = i % 4 == 3;
    auto mesh = stone ? solid("chunk", {{prism(s, s * 0.8f, s * 0.9f), glm::mat4(1.0f), "ground_stone", hex("#B98A52")},
                                        {box(s * 0.7f, s * 0.3f, s * 0.6f), at({0, -s * 0.4f, 0}), "ground_dark", hex("#5A3A22")}})
                      : solid("chunk", {{box(s, s * 0.22f, s * 0.9f), at({0, s * 0.28f, 0}), "ground_top", hex("#D09A50")},
                                        {box(s * 0.92f, s * 0.5f, s * 0.82f), at({0, -0.06f * s, 0}), "ground_side", hex("#9A6432")},
                                        {box(s * 0.6f, s * 0.2f, s * 0.5f), at({0, -s * 0.38f, 0}), "ground_dark", hex("#5A3A22")}});
    const float up = lift * (0.75f + 0.5f * float(rng.randf()));
    const float tilt = float(rng.randf_range(-1.2, 1.2));
    const float when = 0.08f * float(rng.randf());
    c.part("chunk_" + std::to_string(i), mesh, [=](float t) {
      Pose q;
      const float u = clamp01((t - when) / (life - when));
      const float h = 4.0f * up * u * (1.0f - u);
      q.p = dir * r * (1.0f + 0.25f * u) + glm::vec3(0, h - s * 0.5f * (1 - std::sin(m::PI_F * std::fmin(1.0f, u * 2))), 0);
      q.r = spin(tilt * std::sin(m::PI_F * u), glm::vec3(dir.z, 0, -dir.x));
      q.s = glm::vec3(t < when ? 0.01f : 1.0f - 0.99f * clamp01((u - 0.85f) / 0.15f));
      return q;
    });
  }
}

// A fighter's slam: a ring of raised chunks 3 m out, up and back in 0.8 s.
std::string slam() {
  Clip c("slam", 0.8f);
  Rng rng(31);
  ground_chunks(c, rng, 12, 2.6f, 0.9f, 0.8f, 0.55f);
  return c.bytes();
}

// A quake: a wider double ring of heavier slabs and a dark rift, 1.1 s.
std::string quake() {
  Clip c("quake", 1.1f);
  Rng rng(42);
  ground_chunks(c, rng, 10, 2.0f, 1.3f, 1.0f, 0.8f);
  ground_chunks(c, rng, 14, 4.0f, 0.8f, 1.1f, 0.6f);
  c.part("rift",
         solid("rift", {{cyl(1.6f, 1.6f, 0.03f, 9), glm::mat4(1.0f), "ground_dark", hex("#5A3A22")},
                        {ring(1.5f, 1.8f, 9, 3), at({0, 0.02f, 0}, {}, {1, 0.1f, 1}), "ground_stone", hex("#B98A52")}}),
         [](float t) {
           Pose q;
           q.p = {0, 0.02f, 0};
           const float g = ease_out(clamp01(t / 0.2f)) * (1.0f - clamp01((t - 0.8f) / 0.3f));
           q.s = glm::vec3(0.01f + g, 1.0f, 0.01f + g);
           return q;
         });
  return c.bytes();
}

// Falcon feathers puffing out at head height and drifting down, rocking.
std::string feathers() {
  Clip c("drift", 1.2f);
  Rng rng(5);
  const Color tones[] = {hex("#6B4A2E"), hex("#8A6440"), hex("#F3EAD6")};
  for (int i = 0; i < 7; ++i) {
    const float a = 2 * m::PI_F * float(i) / 7.0f + float(rng.randf_range(-0.3, 0.3));
    const glm::vec3 dir(std::sin(a), 0, std::cos(a));
    const float out = 0.6f + 0.6f * float(rng.randf()), rock = 2.5f + 2.0f * float(rng.randf());
    const float h0 = 0.9f + 0.4f * float(rng.randf());
    auto mesh = solid("feather", {{box(0.1f, 0.015f, 0.3f), glm::mat4(1.0f), "feather", tones[i % 3]},
                                  {box(0.014f, 0.022f, 0.34f), at({0, 0.005f, -0.02f}), "quill", hex("#F3EAD6")}});
    c.part("feather_" + std::to_string(i), mesh, [=](float t) {
      Pose q;
      const float burst = ease_out(clamp01(t / 0.25f));
      q.p = dir * out * burst + glm::vec3(0, std::fmax(0.03f, h0 + 0.3f * burst - 0.85f * t), 0) +
            glm::vec3(0.12f * std::sin(rock * t), 0, 0);
      q.r = spin(a + 2.0f * t, {0, 1, 0}) * spin(0.6f * std::sin(rock * t * 1.3f), {1, 0, 0.3f});
      q.s = glm::vec3(t < 0.02f ? 0.2f : 1.0f - 0.99f * clamp01((t - 1.0f) / 0.2f));
      return q;
    }, 16);
  }
  return c.bytes();
}

// A burst of flame 3.6 m across: tongues leap, a hot core swells, all sink.
std::string fire_blast() {
  Clip c("blast", 0.8f);
  Rng rng(9);
  c.part("core", solid("core", {{ball(1.0f, 10, 6), glm::mat4(1.0f), "flame", FLAME, 2.6f}}), [](float t) {
    Pose q;
    q.p = {0, 0.5f, 0};
    const float g = ease_out(clamp01(t / 0.12f)) * (1.0f - clamp01((t - 0.2f) / 0.5f));
    q.s = glm::vec3(0.01f + 1.6f * g, 0.01f + 1.0f * g, 0.01f + 1.6f * g);
    return q;
  });
  for (int i = 0; i < 9; ++i) {
    const float a = 2 * m::PI_F * float(i) / 9.0f + float(rng.randf_range(-0.2, 0.2));
    const float r = 1.2f + 1.8f * float(rng.randf()), h = 1.1f + 1.1f * float(rng.randf());
    const float when = 0.1f * float(rng.randf());
    const glm::vec3 dir(std::sin(a), 0, std::cos(a));
    auto mesh = solid("tongue", {{cyl(0.0f, 0.45f, 1.0f, 6), at({0, 0.5f, 0}), "flame", i % 2 ? FLAME : EMBER, 2.4f},
                                 {cyl(0.0f, 0.22f, 0.6f, 5), at({0, 0.3f, 0}), "flame_core", hex("#FFE08A"), 2.8f}});
    c.part("tongue_" + std::to_string(i), mesh, [=](float t) {
      Pose q;
      const float u = clamp01((t - when) / 0.6f);
      q.p = dir * r * (0.4f + 0.6f * ease_out(u));
      q.r = spin(0.35f * u, glm::vec3(dir.z, 0, -dir.x));
      const float g = std::sin(m::PI_F * std::sqrt(u));
      q.s = glm::vec3(0.01f + 0.9f * g, 0.01f + h * g, 0.01f + 0.9f * g);
      return q;
    });
  }
  return c.bytes();
}

// The falcon of the dive: a body with beak ahead (-z), wings that beat and
// a fanned tail, one wing cycle a third of a second over a 1.2 s clip.
std::string falcon() {
  Clip c("fly", 1.2f);
  const Color body = hex("#6B4A2E"), pale = hex("#F3EAD6"), dark = hex("#3A281A"), beak = hex("#F2C14E");
  c.part("body",
         solid("body", {{ball(0.16f, 10, 6), at({0, 0, 0}, {}, {0.8f, 0.8f, 1.5f}), "falcon", body},
                        {ball(0.11f, 8, 5), at({0, 0.07f, -0.2f}), "falcon_pale", pale},
                        {prism(0.09f, 0.08f, 0.1f), at({0, 0.05f, -0.33f}, {-90, 0, 0}), "beak", beak},
                        {ball(0.02f, 4, 3), at({0.06f, 0.1f, -0.26f}), "eye", dark},
                        {ball(0.02f, 4, 3), at({-0.06f, 0.1f, -0.26f}), "eye", dark}}),
         [](float t) {
           Pose q;
           q.p = {0, 0.02f * std::sin(2 * m::PI_F * t / 0.3f), 0};
           return q;
         },
         24);
  const int b = c.bone("body");
  for (float s : {1.0f, -1.0f}) {
    auto wing = solid("wing", {{box(0.3f, 0.03f, 0.22f), at({0.15f * s, 0, 0}), "falcon", body},
                               {box(0.26f, 0.025f, 0.16f), at({0.42f * s, 0, 0.03f}, {0, -14 * s, 0}), "falcon", body},
                               {box(0.2f, 0.02f, 0.06f), at({0.36f * s, -0.01f, 0.12f}), "falcon_dark", dark}});
    c.part(s > 0 ? "wing_r" : "wing_l", wing,
           [s](float t) {
             Pose q;
             q.p = {0.08f * s, 0.04f, 0.0f};
             q.r = spin(s * 0.7f * std::sin(2 * m::PI_F * t / 0.3f), {0, 0, 1});
             return q;
           },
           24, b);
  }
  c.part("tail", solid("tail", {{box(0.16f, 0.02f, 0.22f), at({0, 0, 0.11f}), "falcon_dark", dark}}),
         [](float t) {
           Pose q;
           q.p = {0, 0, 0.2f};
           q.r = spin(0.12f * std::sin(2 * m::PI_F * t / 0.6f), {1, 0, 0});
           return q;
         },
         12, b);
  return c.bytes();
}

// The fire spell's ball: a hot core in a flickering shell trailing flames
// behind it (+z), looped over 0.48 s.
std::string fireball() {
  Clip c("burn", 0.48f);
  c.part("core", solid("core", {{ball(0.3f, 10, 6), glm::mat4(1.0f), "fire_core", hex("#FFE08A"), 3.0f}}),
         [](float t) {
           Pose q;
           q.s = glm::vec3(1.0f + 0.08f * std::sin(2 * m::PI_F * t / 0.24f));
           return q;
         },
         12);
  c.part("shell", solid("shell", {{ball(0.45f, 8, 5), glm::mat4(1.0f), "fire", FLAME, 2.4f}}),
         [](float t) {
           Pose q;
           q.r = spin(2 * m::PI_F * t / 0.48f, {0, 0, 1});
           q.s = glm::vec3(1.0f + 0.06f * std::sin(2 * m::PI_F * t / 0.16f), 1.0f - 0.05f * std::sin(2 * m::PI_F * t / 0.16f), 1.0f);
           return q;
         },
         12);
  for (int i = 0; i < 5; ++i) {
    const float a = 2 * m::PI_F * float(i) / 5.0f;
    const glm::vec2 off(0.18f * std::sin(a), 0.18f * std::cos(a));
    c.part("flame_" + std::to_string(i),
           solid("flame", {{cyl(0.0f, 0.16f, 0.7f, 5), at({0, 0, 0.35f}, {90, 0, 0}), "fire_tail", EMBER, 2.2f}}),
           [=](float t) {
             Pose q;
             const float ph = 2 * m::PI_F * (t / 0.48f + float(i) / 5.0f);
             q.p = {off.x, off.y, 0.2f};
             q.s = glm::vec3(1.0f, 1.0f, 0.8f + 0.35f * std::sin(ph) * std::sin(ph));
             return q;
           },
           12);
  }
  return c.bytes();
}

Register reg("fx_props", [](Emit& out) {
  const ChestLook chests[] = {
      {"chest_wood", WOOD, WOOD_D, hex("#B9C0C8"), hex("#3A3030"), false},
      {"chest_silver", hex("#4A5A7A"), hex("#C8D0DA"), hex("#E9EEF5"), hex("#7CCBFF"), true},
      {"chest_gold", hex("#8A4A22"), GOLD, hex("#FFD866"), hex("#FF4A5A"), true},
      {"chest_royal", hex("#5A2A7A"), GOLD, hex("#FFE27A"), hex("#C77DFF"), true},
  };
  for (const auto& k : chests) out.push_back({std::string("trail/") + k.name + ".glb", chest(k)});
  out.push_back({"trail/pick_gem.glb", gem("pick_gem", false)});
  out.push_back({"trail/pick_gem_big.glb", gem("pick_gem_big", true)});
  out.push_back({"trail/pick_heart.glb", heart()});
  out.push_back({"trail/fx_crack.glb", crack()});
  out.push_back({"props/coin.glb", coin()});
  out.push_back({"props/key.glb", key()});
  out.push_back({"fx/jar.glb", jar()});
  out.push_back({"fx/jar_break.glb", jar_break()});
  out.push_back({"fx/slam.glb", slam()});
  out.push_back({"fx/quake.glb", quake()});
  out.push_back({"fx/feathers.glb", feathers()});
  out.push_back({"fx/fire_blast.glb", fire_blast()});
  out.push_back({"fx/falcon.glb", falcon()});
  out.push_back({"fx/fireball.glb", fireball()});
});

}  // namespace

}  // namespace artgen
