// The battle effects' files: the particle sheet "fx/atlas.png", the baked
// net drop "fx/net.bin", the ice block and its break-up "fx/ice.glb" and
// "fx/ice_break.glb", the trail's wooden cage and the flat star burst
// "trail/cage.glb" and "trail/fx_burst.glb".
#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "core/qmath.hpp"
#include "tools/artgen/shapes.hpp"
#include "view/art/fx.hpp"
#include "view/battle/net_fx.hpp"

namespace artgen {

using namespace qv;

namespace {


// Makes the bytes of six effect files, which fx_files() collects as pairs of path and content. The
// particle sheet samples cover(), a set of soft-edged shapes built on sstep(), once per cell of a
// 4 by 4 grid. The net is a small cloth simulation whose poses are stored frame by frame. The ice
// block and the cage are assembled with Piece, while the break-up and the star burst gather
// triangles in One and go straight to a GltfWriter. Variation comes from hash1(), which has no
// state, so runs repeat.
float sstep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
// Gives 0 to 1, both included, from the low 16 bits of the mix; the same two arguments give the
// same value.
float hash1(int a, int b) {
  uint32_t h = uint32_t(a) * 374761393u + uint32_t(b) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float(h & 0xFFFF) / 65535.0f;
}
// Distance from p to the segment ab.
float seg(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  glm::vec2 ab = b - a;
  // Projects p on the line and clamps to the ends. The 1e-9 floor avoids dividing by zero when a
  // and b coincide, where the result is the distance to a.
  float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.0f, 1.0f);
  return glm::length(p - (a + ab * t));
}
float polyline(glm::vec2 p, const std::vector<glm::vec2>& pts) {
  float d = 1e9f;
  for (size_t i = 0; i + 1 < pts.size(); ++i) d = std::min(d, seg(p, pts[i], pts[i + 1]));
  return d;
}

// Coverage of each cell at a point in -1..1 (y up), soft-edged; 0 near the
// cell's border so mipmaps do not bleed into neighbours.
float cover(int cell, glm::vec2 p) {
  float r = glm::length(p), a = std::atan2(p.y, p.x);
  switch (cell) {
    case Fx::PUFF: return 1 - sstep(0.35f, 0.85f, r);
    case Fx::CLOUD: {
      float c = 0;
      const glm::vec3 lumps[5] = {{-0.35f, -0.1f, 0.42f}, {0.3f, -0.15f, 0.45f}, {0.0f, 0.25f, 0.45f},
                                  {-0.15f, -0.35f, 0.35f}, {0.38f, 0.25f, 0.3f}};
      // Takes the strongest lump, not the sum, so overlaps do not show as brighter patches.
      for (auto l : lumps) c = std::max(c, 1 - sstep(l.z * 0.55f, l.z, glm::length(p - glm::vec2(l.x, l.y))));
      return c;
    }
    case Fx::DIRT: {
      float c = 0;
      for (int i = 0; i < 6; ++i) {
        glm::vec2 q{hash1(i, 1) * 1.2f - 0.6f, hash1(i, 2) * 1.2f - 0.6f};
        float rr = 0.1f + 0.14f * hash1(i, 3);
        glm::vec2 d = p - q;
        float ang = std::atan2(d.y, d.x);
        float edge = rr * (1 + 0.25f * std::sin(5 * ang + float(i)));
        c = std::max(c, 1 - sstep(edge * 0.7f, edge, glm::length(d)));
      }
      return c;
    }
    case Fx::FIRE: {
      // A teardrop: round below, pointed above.
      float y = p.y + 0.3f;
      float w = y < 0 ? 0.55f * std::sqrt(std::max(0.0f, 1 - (y / 0.55f) * (y / 0.55f)))
                      : 0.55f * std::pow(std::max(0.0f, 1 - y / 1.05f), 1.2f);
      float flick = 0.05f * std::sin(9 * p.y);
      // The 0.001 keeps the two edges apart where w is 0; equal edges would make sstep() divide by
      // zero. FLAME and STREAK need the same margin.
      return (1 - sstep(w * 0.6f, w + 0.001f, std::abs(p.x - flick))) * (1 - sstep(0.65f, 0.8f, y));
    }
    case Fx::FLAME: {
      float y = p.y + 0.55f;
      float w = 0.32f * std::sin(std::clamp(y / 1.45f, 0.0f, 1.0f) * m::PI_F) * (1 - 0.5f * std::clamp(y / 1.45f, 0.0f, 1.0f));
      return 1 - sstep(w * 0.5f, w + 0.001f, std::abs(p.x - 0.08f * std::sin(4 * y)));
    }
    case Fx::BURST: {
      // |cos(6a)| peaks every 30 degrees, which gives 12 rays reaching 0.85 from a body of 0.55;
      // the sixth power narrows them.
      float rays = 0.55f + 0.3f * std::pow(std::abs(std::cos(6 * a)), 6.0f);
      return std::max(1 - sstep(rays * 0.6f, rays, r), 1 - sstep(0.15f, 0.4f, r));
    }
    case Fx::SCORCH: {
      // The multiples of a are whole numbers so that the outline meets itself where atan2 jumps
      // from pi to -pi.
      float edge = 0.6f + 0.12f * std::sin(7 * a) + 0.08f * std::sin(13 * a + 1.3f) + 0.05f * std::sin(23 * a);
      return 1 - sstep(edge * 0.75f, edge, r);
    }
    case Fx::RING: return 1 - sstep(0.04f, 0.09f, std::abs(r - 0.72f));
    case Fx::GLOW: {
      float k = std::clamp(1 - r / 0.9f, 0.0f, 1.0f);
      return k * k;
    }
    case Fx::FLARE: {
      float ax = std::abs(p.x), ay = std::abs(p.y);
      float arms = std::max(1 - sstep(0.0f, 0.07f + 0.1f * (1 - ay / 0.9f), ax) * 1.0f, 0.0f) * (1 - sstep(0.5f, 0.9f, ay));
      float arms2 = std::max(1 - sstep(0.0f, 0.07f + 0.1f * (1 - ax / 0.9f), ay), 0.0f) * (1 - sstep(0.5f, 0.9f, ax));
      return std::max({arms, arms2, 1 - sstep(0.1f, 0.35f, r)});
    }
    case Fx::GLINT: {
      float ax = std::abs(p.x), ay = std::abs(p.y);
      float d = std::sqrt(ax) + std::sqrt(ay);  // a pinched four-point sparkle
      return 1 - sstep(0.7f, 0.95f, d);
    }
    case Fx::BOLT: {
      std::vector<glm::vec2> z = {{0.05f, 0.88f}, {-0.18f, 0.45f}, {0.12f, 0.2f}, {-0.15f, -0.15f},
                                  {0.15f, -0.4f}, {-0.05f, -0.88f}};
      float d = polyline(p, z);
      return 1 - sstep(0.03f, 0.08f, d);
    }
    case Fx::CRACKLE: {
      // a2 and a3 start on points of a1, so the branches join the main spark; move such a point in
      // both lists.
      std::vector<glm::vec2> a1 = {{-0.8f, 0.1f}, {-0.4f, -0.1f}, {-0.1f, 0.15f}, {0.3f, -0.05f}, {0.8f, 0.2f}};
      std::vector<glm::vec2> a2 = {{-0.1f, 0.15f}, {0.0f, 0.5f}, {-0.2f, 0.8f}};
      std::vector<glm::vec2> a3 = {{0.3f, -0.05f}, {0.2f, -0.45f}, {0.45f, -0.75f}};
      float d = std::min({polyline(p, a1), polyline(p, a2), polyline(p, a3)});
      return 1 - sstep(0.02f, 0.06f, d);
    }
    case Fx::STREAK: {
      float w = 0.22f * (1 - sstep(0.3f, 0.9f, std::abs(p.y)));
      return (1 - sstep(w * 0.3f, w + 0.001f, std::abs(p.x))) * (1 - sstep(0.7f, 0.9f, std::abs(p.y)));
    }
    case Fx::TWIRL: {
      // A spiral arm of one and a half turns.
      float best = 1e9f;
      for (int i = 0; i < 64; ++i) {
        float f = float(i) / 63.0f, ang = 3 * m::PI_F * f;
        glm::vec2 q = 0.82f * f * glm::vec2(std::cos(ang), std::sin(ang));
        // Subtracting the stroke's radius makes best negative inside the arm. At the outer end
        // samples lie about 0.12 apart with a radius of 0.11, so the discs merge into one stroke.
        best = std::min(best, glm::length(p - q) - 0.02f - 0.09f * f);
      }
      return 1 - sstep(0.0f, 0.05f, best);
    }
    default: return 0;  // cell 2
  }
}

std::string atlas() {
  constexpr int C = 64, N = 4 * C, PAD = 3, SS = 3;
  Image img(N, N, 4);
  for (int cell = 0; cell < 16; ++cell) {
    int cx = (cell % 4) * C, cy = (cell / 4) * C;
    for (int y = 0; y < C; ++y)
      for (int x = 0; x < C; ++x) {
        float sum = 0;
        if (x >= PAD && y >= PAD && x < C - PAD && y < C - PAD)
          for (int sy = 0; sy < SS; ++sy)
            for (int sx = 0; sx < SS; ++sx) {
              float u = (float(x) + (float(sx) + 0.5f) / SS) / C * 2 - 1;
              float v = 1 - (float(y) + (float(sy) + 0.5f) / SS) / C * 2;
              // Dividing by 0.9 fits the range -1..1 to the area inside the padding: at x = 3 the
              // first sample has u = -0.901, which becomes about -1.0.
              sum += std::clamp(cover(cell, glm::vec2(u, v) / 0.9f), 0.0f, 1.0f);
            }
        uint8_t c = uint8_t(std::lround(sum / (SS * SS) * 255));
        uint8_t* p = img.at(cx + x, cy + y);
        // Coverage goes into the colour while alpha stays 255, so strength has to be read from the
        // colour. Nine samples summing to 4.5 give 127.5, stored as 128.
        p[0] = p[1] = p[2] = c;
        p[3] = 255;
      }
  }
  return encode_png(img);
}

// A cloth drop: 16 spokes by 4 rings of points joined by springs fall from
// an open dome, drape and settle on the ground. Units of the net's radius.
std::string net() {
  NetFile f;
  f.spokes = 16;
  f.rings = 4;
  f.fps = 30;
  const int S = f.spokes, R = f.rings, N = f.count();
  std::vector<glm::vec3> p(static_cast<size_t>(N)), prev;
  auto place = [&](int i, float rad, float ang) {
    p[size_t(i)] = {rad * std::cos(ang), 0.62f - 0.3f * rad * rad, rad * std::sin(ang)};
  };
  place(0, 0, 0);
  for (int k = 1; k <= R; ++k)
    for (int j = 0; j < S; ++j) place(f.at(k, j), 0.96f * float(k) / float(R), 2 * m::PI_F * float(j) / float(S));
  // Must come after the points are placed and before the springs, which take their pairs from
  // f.ropes and their rest lengths from the dome.
  f.string_ropes();
  std::vector<std::pair<std::pair<int, int>, float>> springs;
  for (const auto& r : f.ropes) springs.push_back({{r.a, r.b}, glm::length(p[size_t(r.a)] - p[size_t(r.b)])});
  // Radial springs on every spoke keep the disc from folding on itself.
  for (int k = 1; k < R; ++k)
    for (int j = 0; j < S; ++j)
      springs.push_back({{f.at(k, j), f.at(k + 1, j)}, glm::length(p[size_t(f.at(k, j))] - p[size_t(f.at(k + 1, j))])});
  for (int j = 0; j < S; ++j) springs.push_back({{0, f.at(1, j)}, glm::length(p[size_t(f.at(1, j))])});
  // Speed is held as the difference between p and prev, so equal arrays start the net at rest.
  prev = p;
  // Eight steps of 1/240 s make one frame of 1/30 s; dt, the number of steps and f.fps must change
  // together.
  const float g = 9.8f / 3.0f, dt = 1.0f / 240.0f;
  std::vector<glm::vec3> frames = p;
  int landing = -1;
  float weight_mass = 3.0f;
  for (int frame = 1; frame < 90; ++frame) {
    for (int sub = 0; sub < 8; ++sub) {
      for (int i = 0; i < N; ++i) {
        glm::vec3 v = (p[size_t(i)] - prev[size_t(i)]) * 0.995f;
        prev[size_t(i)] = p[size_t(i)];
        // Relies on the outer ring having the highest indices. Its points fall 15 percent faster
        // than the rest.
        bool rim = i >= f.at(R, 0);
        p[size_t(i)] += v + glm::vec3(0, -g * (rim ? 1.15f : 1.0f), 0) * dt * dt;
      }
      for (int it = 0; it < 6; ++it)
        for (const auto& [ab, len] : springs) {
          glm::vec3& a = p[size_t(ab.first)];
          glm::vec3& b = p[size_t(ab.second)];
          glm::vec3 d = b - a;
          float l = glm::length(d);
          if (l < 1e-6f || l < len) continue;  // ropes pull, never push
          // Rim points weigh three times as much as the others: when a rim point and an inner one
          // are pulled together, the rim moves a quarter of the way and the inner point three
          // quarters.
          float wa = ab.first >= f.at(R, 0) ? 1 / weight_mass : 1, wb = ab.second >= f.at(R, 0) ? 1 / weight_mass : 1;
          glm::vec3 c = d * ((l - len) / l) / (wa + wb);
          a += c * wa;
          b -= c * wb;
        }
      // Runs after the springs so that no stored pose has a point below the ground. Rewriting prev
      // drops the vertical speed and keeps 40 percent of the sideways speed.
      for (int i = 0; i < N; ++i)
        if (p[size_t(i)].y < 0) {
          p[size_t(i)].y = 0;
          glm::vec3 v = p[size_t(i)] - prev[size_t(i)];
          prev[size_t(i)] = p[size_t(i)] - glm::vec3(v.x * 0.4f, 0, v.z * 0.4f);  // ground friction
        }
    }
    frames.insert(frames.end(), p.begin(), p.end());
    // Landing is the first frame whose lowest rim point is under 0.01. Up to 30 more frames, one
    // second, are then recorded while the net settles.
    if (landing < 0) {
      float low = 1e9f;
      for (int j = 0; j < S; ++j) low = std::min(low, p[size_t(f.at(R, j))].y);
      if (low < 0.01f) landing = frame;
    }
    if (landing >= 0 && frame >= landing + 30) break;
  }
  // The size has to be read before frames is moved from below. If the rim never landed, landing is
  // stored as 0, not -1.
  f.frames = int(frames.size()) / N;
  f.landing = std::max(0, landing);
  f.points = std::move(frames);
  return f.encode();
}

// A mesh of one surface in a named flat material.
struct One {
  MeshPtr mesh = std::make_shared<Mesh>();
  Surface s;
  // Writes three separate vertices for each triangle so that done() can give each face its own
  // normal. The winding is kept, so xf must not mirror.
  void add(const MeshPtr& prim, const glm::mat4& xf) {
    for (const Surface& src : prim->surfaces) {
      auto P = [&](uint32_t i) { return glm::vec3(xf * glm::vec4(src.positions[i], 1)); };
      if (!src.indices.empty())
        for (uint32_t i : src.indices) s.positions.push_back(P(i));
      else
        for (uint32_t i = 0; i < src.positions.size(); ++i) s.positions.push_back(P(i));
    }
  }
  // Call once, after the last add(): each call appends the surface to the same mesh.
  MeshPtr done(const std::string& name, const std::string& mat, Color c) {
    s.make_flat_normals();
    auto m = flat_material(c);
    m->name = mat;
    m->roughness = 0.3f;
    s.material = m;
    mesh->name = name;
    mesh->surfaces.push_back(s);
    return mesh;
  }
};

// The ice block: leaning faceted slabs around a core, about 1.2 m wide and
// 2.2 m tall, standing on the ground.
std::string ice() {
  Piece p("ice");
  const Color a = hex("#BFE8FF"), b = hex("#8FD0F5"), c = hex("#E6F7FF");
  p.add(cyl(0.42f, 0.58f, 2.1f, 6), at({0, 1.05f, 0}, {0, 15, 0}), a);
  for (int i = 0; i < 6; ++i) {
    float ang = 60.0f * float(i) + 10.0f * (hash1(i, 6) * 2 - 1);
    float rad = glm::radians(ang);
    float h = 1.3f + 0.7f * hash1(i, 7);
    p.add(prism(0.5f, h, 0.36f), at({0.38f * std::sin(rad), h * 0.5f, 0.38f * std::cos(rad)}, {ang, 8 - 16 * hash1(i, 8), 0}),
          i % 2 ? b : c);
  }
  p.add(prism(0.7f, 0.5f, 0.7f), at({0, 2.2f - 0.25f, 0}, {45, 0, 0}), c);
  return p.bytes();
}

// Shards held by their own nodes; one clip flings them out and down.
std::string ice_break() {
  GltfWriter w;
  Animation anim;
  anim.name = "break";
  anim.length = 0.5f;
  const int n = 9;
  for (int i = 0; i < n; ++i) {
    float ang = 2 * m::PI_F * float(i) / float(n) + 0.3f * hash1(i, 1);
    float y0 = 0.3f + 1.6f * hash1(i, 2);
    glm::vec3 start{0.35f * std::sin(ang), y0, 0.35f * std::cos(ang)};
    std::string bone = "shard_" + std::to_string(i);
    BonePose rest;
    rest.position = start;
    // The mesh hangs on its bone without an offset, and the tracks name that bone, so both must
    // use the same string.
    int b = w.add_bone(bone, -1, rest);
    One o;
    float s = 0.22f + 0.18f * hash1(i, 3);
    o.add(prim::prism({s, s * 1.8f, s * 0.7f}), glm::mat4(1.0f));
    w.add_mesh(bone + "_mesh", o.done(bone, "ice", hex("#BFE8FF")), b, {});
    glm::vec3 out{std::sin(ang), 0, std::cos(ang)};
    AnimTrack pos{bone, AnimTrack::Kind::Position, false, {}, {}};
    AnimTrack rot{bone, AnimTrack::Kind::Rotation, false, {}, {}};
    AnimTrack scl{bone, AnimTrack::Kind::Scale, false, {}, {}};
    // The level part of the axis is at right angles to out, so the shard's top tips outwards as it
    // flies; the 0.3 adds some turn about the vertical.
    glm::vec3 axis = glm::normalize(glm::vec3(out.z, 0.3f, -out.x));
    for (int k = 0; k <= 10; ++k) {
      float t = 0.05f * float(k);
      glm::vec3 q = start + out * (1.6f + hash1(i, 4)) * t + glm::vec3(0, 2.2f * t - 9.8f * t * t, 0);
      q.y = std::max(q.y, 0.05f);
      pos.times.push_back(t);
      pos.values.push_back(glm::vec4(q, 0));
      glm::quat r = glm::angleAxis(7.0f * t * (1 + hash1(i, 5)), axis);
      rot.times.push_back(t);
      rot.values.push_back({r.x, r.y, r.z, r.w});
      // Full size until 0.3 s, then down to a tenth at 0.5 s: t = 0.4 gives k01 = 0.5 and a scale
      // of 0.55.
      float k01 = std::clamp((t - 0.3f) / 0.2f, 0.0f, 1.0f);
      scl.times.push_back(t);
      scl.values.push_back(glm::vec4(glm::vec3(1 - 0.9f * k01), 0));
    }
    anim.tracks.push_back(pos);
    anim.tracks.push_back(rot);
    anim.tracks.push_back(scl);
  }
  w.add_animation(anim);
  return w.glb();
}

// A wooden cage: a plank floor, corner posts, bars all round and a roof,
// 1.9 m across and 2.3 m tall inside, room for a seated fighter.
std::string cage() {
  Piece p("cage");
  const Color wood = hex("#8A5A32"), dark = hex("#5A3A20"), rope = hex("#C9A46A");
  const float h = 2.4f, half = 1.0f;
  p.add(box(2.1f, 0.12f, 2.1f), at({0, 0.06f, 0}), dark);
  p.add(box(2.2f, 0.14f, 2.2f), at({0, h, 0}), dark);
  p.add(prism(2.3f, 0.5f, 2.3f), at({0, h + 0.32f, 0}), wood);
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f}) p.add(box(0.14f, h, 0.14f), at({sx * half, h * 0.5f, sz * half}), dark);
  for (int side = 0; side < 4; ++side)
    for (int i = 1; i < 5; ++i) {
      // i = 1 to 4 gives -0.6, -0.2, 0.2 and 0.6; the ends at -1 and 1 belong to the corner posts.
      float u = -half + 2 * half * float(i) / 5.0f;
      glm::vec3 q = side < 2 ? glm::vec3(u, h * 0.5f, side == 0 ? half : -half) : glm::vec3(side == 2 ? half : -half, h * 0.5f, u);
      // The bars run from 0.05 to 2.35, so their ends sink into the floor, whose top is at 0.12,
      // and the roof plate, which starts at 2.33.
      p.add(cyl(0.04f, 0.045f, h - 0.1f, 6), at(q), wood);
    }
  for (float y : {0.6f, 1.7f})
    for (int side = 0; side < 4; ++side) {
      bool along_x = side < 2;
      float o = side % 2 ? -half : half;
      p.add(box(along_x ? 2.05f : 0.08f, 0.08f, along_x ? 0.08f : 2.05f), at(along_x ? glm::vec3(0, y, o) : glm::vec3(o, y, 0)),
            rope);
    }
  return p.bytes();
}

// A flat eight-point star burst of radius 1 m in the xz plane.
std::string burst() {
  One o;
  const int pts = 8;
  for (int i = 0; i < pts * 2; ++i) {
    float a0 = 2 * m::PI_F * float(i) / float(pts * 2), a1 = 2 * m::PI_F * float(i + 1) / float(pts * 2);
    // Each triangle ends on the radius the next one starts with, so the 16 of them close into a
    // star without gaps.
    float r0 = i % 2 == 0 ? 1.0f : 0.42f, r1 = i % 2 == 0 ? 0.42f : 1.0f;
    glm::vec3 c{0, 0.02f, 0}, p0{r0 * std::sin(a0), 0, r0 * std::cos(a0)}, p1{r1 * std::sin(a1), 0, r1 * std::cos(a1)};
    o.s.positions.insert(o.s.positions.end(), {c, p1, p0});
  }
  GltfWriter w;
  w.add_mesh("fx_burst", o.done("fx_burst", "burst", hex("#FFE45C")), -1, {});
  return w.glb();
}

void fx_files(Emit& out) {
  out.push_back({"fx/atlas.png", atlas()});
  out.push_back({"fx/net.bin", net()});
  out.push_back({"fx/ice.glb", ice()});
  out.push_back({"fx/ice_break.glb", ice_break()});
  out.push_back({"trail/cage.glb", cage()});
  out.push_back({"trail/fx_burst.glb", burst()});
}

// Only records the function at start-up; the art is made when fx_files() is called through the
// registry.
Register reg("fx", fx_files);

}  // namespace

}  // namespace artgen
