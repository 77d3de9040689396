// The map world's pieces: assets/nature/ (rocks, palms, plants and pots with
// the named materials the map view recolours) and assets/map/ (vertex-coloured
// clumps, ground pieces, ridges, mesas, the flame, caravan pieces, the ground
// tiles and the wadi floor picture). Faceted, flat-shaded, chunky.
#include <cmath>
#include <map>

#include <glm/gtc/matrix_transform.hpp>

#include "core/qmath.hpp"
#include "core/rng.hpp"
#include "sim/map_data.hpp"
#include "tools/artgen/shapes.hpp"

namespace artgen {

using namespace qv;

namespace {


// Deterministic jitter in -1..1.
float jit(int a, int b, int c = 0) {
  // Unsigned arithmetic wraps by definition, so negative and large inputs are fine and equal
  // inputs give equal results. The low 16 bits are scaled: 0 gives -1, 65535 gives 65535 / 32767.5
  // - 1 = 1.
  uint32_t h = uint32_t(a) * 73856093u ^ uint32_t(b) * 19349663u ^ uint32_t(c) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return float(h & 0xFFFF) / 32767.5f - 1.0f;
}

// A model of named-material surfaces, each a flat-shaded triangle list with
// optional vertex colours.
struct Build {
  struct Part {
    // The key that part() searches by, and the material's name in the written file.
    std::string mat;
    // Fixed when the part is created. A later triangle with another colour does not change it.
    Color base;
    Surface s;
  };
  std::vector<Part> parts;
  // Decides where tri() puts colour: into each vertex when true, into the part's base when false.
  // Set it before the first triangle, or a surface ends up with fewer colours than positions.
  bool colors = false;

  // Finds or creates the part for a material. The reference points into the parts vector, so the
  // next call that adds a material may invalidate it; tri() therefore fetches it afresh each time.
  Surface& part(const std::string& mat, Color base = Color::white()) {
    for (auto& p : parts)
      if (p.mat == mat) return p.s;
    parts.push_back({mat, base, {}});
    return parts.back().s;
  }
  // Without vertex colours, col counts only for the first triangle of a material, where it becomes
  // the base. With them the base stays white, so it does not tint the vertices.
  void tri(const std::string& mat, glm::vec3 a, glm::vec3 b, glm::vec3 c, Color col = Color::white()) {
    Surface& s = part(mat, colors ? Color::white() : col);
    // Each triangle gets three vertices of its own, unindexed, so neighbours share no normal and
    // the facets stay hard-edged.
    for (glm::vec3 p : {a, b, c}) {
      s.positions.push_back(p);
      // glTF vertex colours are linear.
      if (colors) s.colors.push_back({srgb_to_linear(col.r), srgb_to_linear(col.g), srgb_to_linear(col.b), 1.0f});
    }
  }
  // A primitive moved by xf, one colour.
  void add(const std::string& mat, const MeshPtr& prim, const glm::mat4& xf, Color col = Color::white()) {
    for (const Surface& src : prim->surfaces) {
      // Only positions are carried over. The primitive's own normals are dropped, because bytes()
      // works out new ones from the moved triangles.
      auto P = [&](uint32_t i) { return glm::vec3(xf * glm::vec4(src.positions[i], 1)); };
      if (!src.indices.empty()) {
        // Testing i + 2 < size skips an incomplete last triple, and handles an empty list without
        // the unsigned wrap that size - 2 would cause.
        for (size_t i = 0; i + 2 < src.indices.size(); i += 3) tri(mat, P(src.indices[i]), P(src.indices[i + 1]), P(src.indices[i + 2]), col);
      } else {
        for (size_t i = 0; i + 2 < src.positions.size(); i += 3) tri(mat, P(uint32_t(i)), P(uint32_t(i + 1)), P(uint32_t(i + 2)), col);
      }
    }
  }
  // Finishes the model: normals can only be made once all the triangles are in, so this comes
  // last. It writes normals and a material into each part, then copies the surface into one mesh,
  // giving one surface per material name.
  std::string bytes(const std::string& name) {
    GltfWriter w;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    for (auto& p : parts) {
      p.s.make_flat_normals();
      auto m = flat_material(p.base);
      m->name = p.mat;
      p.s.material = m;
      mesh->surfaces.push_back(p.s);
    }
    w.add_mesh(name, mesh, -1);
    return w.glb();
  }
};

// A faceted lump: rings of jittered points from the foot to a flat-ish top.
// Faces looking up take `top`, the rest `side`.
void lump(Build& b, int seed, int sides, float radius, float height, float taper, const std::string& side,
          const std::string& top, Color side_c = Color::white(), Color top_c = Color::white(), glm::vec3 at = {}) {
  // Three bands of faces need four rings of points, k = 0 to 3.
  const int rings = 3;
  std::vector<std::vector<glm::vec3>> ring(rings + 1);
  for (int k = 0; k <= rings; ++k) {
    float t = float(k) / rings;
    // The radius shrinks with the square of height, so the foot stays broad, and the last ring is
    // pulled in further. With radius 0.5 and taper 0.45, ring 1 is 0.5 * 0.95 = 0.475 and ring 3
    // is 0.5 * 0.55 * 0.72 = 0.198.
    float rr = radius * (1.0f - taper * t * t) * (k == rings ? 0.72f : 1.0f);
    float y = height * t;
    for (int i = 0; i < sides; ++i) {
      // A point strays at most 0.35 of a step, so neighbours stay at least 0.3 of a step apart and
      // never swap order, which would fold the faces over.
      float a = 2 * m::PI_F * (i + 0.35f * jit(seed, i, k)) / sides;
      float r = rr * (0.82f + 0.2f * jit(seed + 7, i, k));
      // The foot ring gets no height jitter, so the lump stands flat at the height of at. The
      // other rings move by up to 8% of the height.
      float yy = k == 0 ? 0.0f : y + height * 0.08f * jit(seed + 3, i, k);
      ring[k].push_back(at + glm::vec3(std::cos(a) * r, yy, std::sin(a) * r));
    }
  }
  // The threshold 0.62 on the unit normal's y counts a face as top when it tilts less than about
  // 52 degrees from level. The point order must wind outwards, or upward faces would test as side.
  auto face = [&](glm::vec3 p, glm::vec3 q, glm::vec3 r) {
    glm::vec3 n = glm::normalize(glm::cross(q - p, r - p));
    bool up = n.y > 0.62f;
    b.tri(up ? top : side, p, q, r, up ? top_c : side_c);
  };
  for (int k = 0; k < rings; ++k)
    for (int i = 0; i < sides; ++i) {
      // The last column wraps round to point 0 and closes the ring.
      int j = (i + 1) % sides;
      face(ring[k][i], ring[k + 1][i], ring[k][j]);
      face(ring[k][j], ring[k + 1][i], ring[k + 1][j]);
    }
  // The cap is a fan about the mean of the top ring, raised by 4% of the height to make a shallow
  // peak. The ring points already include at, so the centre does too. The underside is left open.
  glm::vec3 c(0);
  for (auto& p : ring[rings]) c += p / float(sides);
  c.y += height * 0.04f;
  for (int i = 0; i < sides; ++i) face(ring[rings][i], c, ring[rings][(i + 1) % sides]);
}

std::string rock(int seed, float height, float taper, int sides, bool plain) {
  Build b;
  // A plain rock passes one name for side and top, so all faces land in a single part, whose base
  // is the colour of the first face made. Otherwise the rock has up to two parts, dirt and grass.
  lump(b, seed, sides, 0.5f, height, taper, plain ? "_defaultMat" : "dirt", plain ? "_defaultMat" : "grass",
       hex("#CF7646"), hex("#E9A866"));
  return b.bytes("rock");
}

// A palm: a leaning, ringed trunk and a crown of drooping fronds.
std::string palm(float height, float bend, int fronds, bool detailed) {
  Build b;
  const int seg = detailed ? 7 : 5;
  glm::vec3 prev(0);
  float r0 = 0.045f;
  for (int i = 0; i < seg; ++i) {
    float t0 = float(i) / seg, t1 = float(i + 1) / seg;
    // The sideways offset grows with the square of t, so the trunk leaves the ground upright and
    // leans more towards the crown. With bend 0.45 it is 0.11 across at half height and 0.45 at
    // the top.
    glm::vec3 p0(bend * t0 * t0, height * t0, 0), p1(bend * t1 * t1, height * t1, 0);
    // The upper end of each segment is widened by 1.15 and overhangs the narrower foot of the
    // next, which makes the rings. With five segments the first ends at 0.048 and the second
    // starts at 0.042.
    float ra = r0 * (1.0f - 0.35f * t0), rb = r0 * (1.0f - 0.35f * t1) * 1.15f;
    glm::vec3 d = p1 - p0;
    glm::mat4 xf = glm::translate(glm::mat4(1), (p0 + p1) * 0.5f);
    // Turning by atan2(-d.x, d.y) about z carries the cylinder's +y axis onto d. One rotation is
    // enough because the trunk curve stays in the plane z = 0.
    xf = xf * glm::mat4(glm::mat3(glm::rotate(glm::mat4(1), std::atan2(-d.x, d.y), glm::vec3(0, 0, 1))));
    b.add("woodBark", prim::cylinder(rb, ra, glm::length(d), 6, 1), xf);
    prev = p1;
  }
  glm::vec3 top = prev;
  // The ball covers the trunk's end and the point where all fronds start.
  b.add("woodBark", prim::sphere(0.07f, 6, 3), glm::translate(glm::mat4(1), top), Color::white());
  for (int f = 0; f < fronds; ++f) {
    float a = 2 * m::PI_F * (f + 0.3f * jit(fronds, f)) / fronds;
    glm::vec3 dir(std::cos(a), 0, std::sin(a)), side(-std::sin(a), 0, std::cos(a));
    const int n = detailed ? 4 : 3;
    float len = 0.5f + 0.08f * jit(f, 3);
    glm::vec3 p = top;
    for (int k = 0; k < n; ++k) {
      float t0 = float(k) / n, t1 = float(k + 1) / n;
      // The frond's centre line first rises, then the cubic term pulls it down. At length 0.5 the
      // tip ends at 0.12 - 0.21 = -0.09, below the crown.
      auto at = [&](float t) { return top + dir * (len * t) + glm::vec3(0, 0.12f * t - 0.42f * t * t * t * len, 0); };
      glm::vec3 a0 = at(t0), a1 = at(t1);
      // Half-width follows a sine that starts part way up: about 0.07 at the crown, widest near t
      // = 0.41, and 0.01 at the tip.
      float w0 = 0.11f * std::sin(m::PI_F * (0.15f + 0.85f * t0)) + 0.02f, w1 = 0.11f * std::sin(m::PI_F * (0.15f + 0.85f * t1)) + 0.01f;
      // Both edges hang 0.03 below the centre line, so each frond has a ridge along its middle and
      // its two halves catch the light differently.
      glm::vec3 drop(0, -0.03f, 0);
      b.tri("leafsGreen", a0, a0 + side * w0 + drop, a1 + side * w1 + drop);
      b.tri("leafsGreen", a0, a1 + side * w1 + drop, a1);
      b.tri("leafsGreen", a0, a1, a1 - side * w1 + drop);
      b.tri("leafsGreen", a0, a1 - side * w1 + drop, a0 - side * w0 + drop);
      p = a1;
    }
    (void)p;
  }
  return b.bytes("palm");
}

// Tufts of chunky blades about the origin on the ground.
void blades(Build& b, int seed, int n, float reach, float h, const std::string& mat, Color lo, Color hi) {
  for (int i = 0; i < n; ++i) {
    float a = 2 * m::PI_F * (i + 0.4f * jit(seed, i)) / n;
    // Jitter is mapped to 0..1 first, so blades stand between 0.25 and 0.85 of reach from the
    // origin.
    float r = reach * (0.25f + 0.6f * (0.5f + 0.5f * jit(seed, i, 2)));
    glm::vec3 base(std::cos(a) * r, 0, std::sin(a) * r);
    float hh = h * (0.7f + 0.3f * jit(seed, i, 3));
    // The tip leans outwards from the origin by 0.35 of the blade's height, so the tuft spreads
    // open.
    glm::vec3 tip = base + glm::vec3(std::cos(a) * hh * 0.35f, hh, std::sin(a) * hh * 0.35f);
    glm::vec3 side(-std::sin(a) * 0.05f, 0, std::cos(a) * 0.05f);
    glm::vec3 mid = (base + tip) * 0.5f + glm::vec3(0, 0, 0);
    Color c = lo.blend(hi, 0.5f + 0.5f * jit(seed, i, 4));
    // Four triangles make a blade. lo colours the low one and hi the full-height one, while the
    // other two take the blend. These differ only when the build has vertex colours.
    b.tri(mat, base - side * 1.6f, mid + side * 0.2f, base + side * 1.6f, lo);
    b.tri(mat, base + side * 1.6f, mid + side * 1.1f, tip, c);
    b.tri(mat, base - side * 1.6f, tip, mid - side * 1.1f, c);
    b.tri(mat, base - side * 1.6f, base + side * 1.6f, tip, hi);
  }
}

std::string clump(int seed, int n, float reach, float h, Color lo, Color hi) {
  Build b;
  // Must precede blades(), since the several shades of one material survive only as vertex
  // colours.
  b.colors = true;
  blades(b, seed, n, reach, h, "grass", lo, hi);
  return b.bytes("clump");
}

std::string plant(const std::string& mat, int seed, int n, float reach, float h) {
  Build b;
  // White is passed for both shades because this build has no vertex colours; the material name
  // alone tells plants apart.
  blades(b, seed, n, reach, h, mat, Color::white(), Color::white());
  return b.bytes("plant");
}

std::string bush(float r, int seed) {
  Build b;
  for (int i = 0; i < 4; ++i) {
    // The jitter here is in whole radians, up to 1 either way against a quarter turn of 1.57, so
    // the balls can bunch up and leave the bush lopsided.
    float a = 2 * m::PI_F * i / 4 + jit(seed, i);
    glm::vec3 c(std::cos(a) * r * 0.45f, r * 0.55f, std::sin(a) * r * 0.45f);
    b.add("leafsGreen", prim::sphere(r * 0.6f, 6, 4), glm::translate(glm::mat4(1), c));
  }
  b.add("woodBark", prim::cylinder(0.04f, 0.06f, r * 0.5f, 5), glm::translate(glm::mat4(1), {0, r * 0.25f, 0}));
  return b.bytes("bush");
}

std::string cactus() {
  Build b;
  b.add("leafsGreen", prim::cylinder(0.12f, 0.14f, 0.7f, 7), glm::translate(glm::mat4(1), {0, 0.35f, 0}));
  b.add("leafsGreen", prim::sphere(0.12f, 7, 3), glm::translate(glm::mat4(1), {0, 0.7f, 0}));
  for (float s : {1.0f, -1.0f}) {
    // The sideways arm runs from x = 0.09 to 0.31, so its inner end is buried in the trunk and its
    // outer end lies inside the upright piece at 0.3.
    b.add("leafsGreen", prim::cylinder(0.07f, 0.07f, 0.22f, 6), glm::translate(glm::mat4(1), {0.2f * s, 0.42f, 0}) *
                                                              glm::rotate(glm::mat4(1), m::PI_F / 2, {0, 0, 1}));
    b.add("leafsGreen", prim::cylinder(0.07f, 0.08f, 0.28f, 6), glm::translate(glm::mat4(1), {0.3f * s, 0.56f, 0}));
  }
  b.add("_defaultMat", prim::cylinder(0.22f, 0.25f, 0.06f, 7), glm::translate(glm::mat4(1), {0, 0.03f, 0}));
  return b.bytes("cactus");
}

// A saguaro-like column with two raised arms, 0.72 tall and 0.33 across
// with its arms, so that at the dune run's scale (2.7) it stands as its
// 1.95 m by 0.9 m box.
std::string cactus_tall() {
  Build b;
  b.add("leafsGreen", prim::cylinder(0.095f, 0.11f, 0.62f, 8), glm::translate(glm::mat4(1), {0, 0.31f, 0}));
  b.add("leafsGreen", prim::sphere(0.095f, 8, 4), glm::translate(glm::mat4(1), {0, 0.62f, 0}));
  for (float s : {1.0f, -1.0f}) {
    // The +x arm sits lower and reaches further than the -x one, so the plant is not symmetrical.
    const float lift = s > 0 ? 0.3f : 0.38f, reach = s > 0 ? 0.2f : 0.14f;
    // The length and centre together make the arm span 0.06 to reach. It starts inside the trunk,
    // whose radius is at least 0.095, and ends on the axis of the upright piece.
    b.add("leafsGreen", prim::cylinder(0.05f, 0.05f, reach - 0.06f, 6),
          glm::translate(glm::mat4(1), {(0.03f + reach * 0.5f) * s, lift, 0}) * glm::rotate(glm::mat4(1), m::PI_F / 2, {0, 0, 1}));
    b.add("leafsGreen", prim::cylinder(0.05f, 0.055f, 0.2f, 6), glm::translate(glm::mat4(1), {reach * s, lift + 0.1f, 0}));
    b.add("leafsGreen", prim::sphere(0.05f, 6, 3), glm::translate(glm::mat4(1), {reach * s, lift + 0.2f, 0}));
  }
  b.add("_defaultMat", prim::cylinder(0.15f, 0.17f, 0.04f, 8), glm::translate(glm::mat4(1), {0, 0.02f, 0}));
  return b.bytes("cactus_tall");
}

std::string pot(float h, float r) {
  Build b;
  // The stacked pieces meet at equal heights and radii: foot 0 to 0.25 h, belly to 0.65 h,
  // shoulder to 0.9 h, rim to h. Changing one piece means changing its neighbours.
  b.add("wood", prim::cylinder(r * 0.7f, r * 0.6f, h * 0.25f, 9), glm::translate(glm::mat4(1), {0, h * 0.125f, 0}));
  b.add("wood", prim::cylinder(r, r * 0.7f, h * 0.4f, 9), glm::translate(glm::mat4(1), {0, h * 0.45f, 0}));
  b.add("wood", prim::cylinder(r * 0.5f, r, h * 0.25f, 9), glm::translate(glm::mat4(1), {0, h * 0.775f, 0}));
  b.add("woodBarkDark", prim::cylinder(r * 0.55f, r * 0.5f, h * 0.1f, 9), glm::translate(glm::mat4(1), {0, h * 0.95f, 0}));
  // The band is a little wider than the belly's greatest radius, so it stands proud of the surface
  // and does not flicker against it.
  b.add("woodBarkDark", prim::cylinder(r * 1.01f, r * 1.01f, h * 0.06f, 9), glm::translate(glm::mat4(1), {0, h * 0.6f, 0}));
  return b.bytes("pot");
}

// ---- map pieces (vertex colours) ------------------------------------------------

// A flat ring of jittered stones and a lip: the lake's bank (unit radius).
std::string ground_lake() {
  Build b;
  b.colors = true;
  const Color mud = hex("#8A6A48"), wet = hex("#5E7A5A"), stone = hex("#B8A58A");
  const int n = 28;
  for (int i = 0; i < n; ++i) {
    float a0 = 2 * m::PI_F * i / n, a1 = 2 * m::PI_F * (i + 1) / n;
    auto P = [](float a, float r, float y) { return glm::vec3(std::cos(a) * r, y, std::sin(a) * r); };
    // The bank climbs from 0.92 to a lip at 1.1, then falls to 1.26. These first two triangles are
    // the inner slope.
    b.tri("bank", P(a0, 0.92f, 0.01f), P(a1, 0.92f, 0.01f), P(a0, 1.1f, 0.02f), wet);
    b.tri("bank", P(a1, 0.92f, 0.01f), P(a1, 1.1f, 0.02f), P(a0, 1.1f, 0.02f), wet);
    b.tri("bank", P(a0, 1.1f, 0.02f), P(a1, 1.1f, 0.02f), P(a0, 1.26f, 0.005f), mud);
    b.tri("bank", P(a1, 1.1f, 0.02f), P(a1, 1.26f, 0.005f), P(a0, 1.26f, 0.005f), mud);
    // A slice of the disc that fills the middle. It lies at height 0, just under the bank's inner
    // edge at 0.01.
    b.tri("bank", P(a0, 0.0f, 0.0f), P(a1, 0.92f, 0.0f), P(a0, 0.92f, 0.0f), hex("#1F6E7A"));
  }
  for (int i = 0; i < 11; ++i) {
    float a = 2 * m::PI_F * (i + 0.4f * jit(3, i)) / 11;
    glm::vec3 c(std::cos(a) * 1.08f, 0.0f, std::sin(a) * 1.08f);
    b.add("bank", prim::box({0.12f, 0.04f, 0.09f}), glm::translate(glm::mat4(1), c + glm::vec3(0, 0.02f, 0)) *
                                                        glm::rotate(glm::mat4(1), a, {0, 1, 0}), stone);
  }
  return b.bytes("ground_lake");
}

std::string ground_quicksand() {
  Build b;
  b.colors = true;
  const int n = 30;
  for (int i = 0; i < n; ++i) {
    float a0 = 2 * m::PI_F * i / n, a1 = 2 * m::PI_F * (i + 1) / n;
    // The wobble belongs to the spoke, not the segment. The modulo makes the last segment use
    // spoke 0's value, so segments share their edges and the ring closes without a gap.
    float w0 = 1.0f + 0.05f * jit(9, i), w1 = 1.0f + 0.05f * jit(9, (i + 1) % n);
    auto P = [](float a, float r, float y) { return glm::vec3(std::cos(a) * r, y, std::sin(a) * r); };
    Color lip = hex("#E6C48C"), out = hex("#D8AE72");
    // In profile the lip is 0.02 high at radius 0.9, 0.06 at 1.0 and 0 at 1.12, each scaled by the
    // spoke's wobble. Nothing is built inside the inner edge.
    b.tri("lip", P(a0, 1.0f * w0, 0.06f), P(a0, 1.12f * w0, 0.0f), P(a1, 1.0f * w1, 0.06f), out);
    b.tri("lip", P(a1, 1.0f * w1, 0.06f), P(a0, 1.12f * w0, 0.0f), P(a1, 1.12f * w1, 0.0f), out);
    b.tri("lip", P(a0, 0.9f * w0, 0.02f), P(a0, 1.0f * w0, 0.06f), P(a1, 0.9f * w1, 0.02f), lip);
    b.tri("lip", P(a1, 0.9f * w1, 0.02f), P(a0, 1.0f * w0, 0.06f), P(a1, 1.0f * w1, 0.06f), lip);
  }
  return b.bytes("ground_quicksand");
}

// Terracotta strata: colour by height.
Color strata(float y, float top) {
  // The floor of 0.01 prevents division by zero for a zero top.
  float t = y / std::max(0.01f, top);
  static const Color band[] = {hex("#B55A34"), hex("#CF7646"), hex("#E08C55"), hex("#C96A3E"), hex("#E9A866")};
  // With top 3, a height of 1.6 gives int(2.13) = 2, the third band. The fifth band is reached
  // only at top or above, and the clamp catches jittered points outside the range.
  int k = std::clamp(int(t * 4.0f), 0, 4);
  return band[k];
}

void strata_lump(Build& b, int seed, int sides, float radius, float height, float taper, glm::vec3 at, float top) {
  // The shape is built apart, then copied with a colour per face. Giving lump() one name for side
  // and top guarantees that everything is in parts[0]. The target must have vertex colours on, or
  // only the first colour would count.
  Build tmp;
  lump(tmp, seed, sides, radius, height, taper, "r", "r", Color::white(), Color::white(), at);
  const Surface& s = tmp.parts[0].s;
  for (size_t i = 0; i + 2 < s.positions.size(); i += 3) {
    glm::vec3 a = s.positions[i], c = s.positions[i + 1], d = s.positions[i + 2];
    glm::vec3 n = glm::normalize(glm::cross(c - a, d - a));
    // Positions already include at, so bands follow height in the whole model. Lumps given the
    // same top have strata that line up across them.
    float y = (a.y + c.y + d.y) / 3.0f;
    // Uses the same limit as lump(), as the material split there was given up by naming both sides
    // alike.
    Color col = n.y > 0.62f ? hex("#EBB27A") : strata(y, top);
    b.tri("rock", a, c, d, col);
  }
}

std::string ridge(int seed) {
  Build b;
  b.colors = true;
  for (int i = 0; i < 4; ++i) {
    // Lumps stand 1.6 apart with radius 1.3, so they overlap and read as one ridge.
    float x = -2.4f + 1.6f * i + 0.3f * jit(seed, i);
    float h = 1.6f + 1.2f * (0.5f + 0.5f * jit(seed, i, 1));
    strata_lump(b, seed * 10 + i, 7, 1.3f, h, 0.4f, {x, 0, 0.4f * jit(seed, i, 2)}, 3.0f);
  }
  return b.bytes("ridge");
}

std::string mesa(int seed) {
  Build b;
  b.colors = true;
  strata_lump(b, seed, 9, 3.2f, 2.6f, 0.12f, {0, 0, 0}, 4.2f);
  // The upper block starts at 2.2, sunk into the lower one, which is about 2.6 high. Both pass 4.2
  // as top, so the bands carry on from one to the other.
  strata_lump(b, seed + 5, 8, 2.5f, 1.8f, 0.2f, {0.2f * jit(seed, 1), 2.2f, 0.2f * jit(seed, 2)}, 4.2f);
  for (int i = 0; i < 3; ++i) {
    float a = 2 * m::PI_F * i / 3 + jit(seed, i);
    strata_lump(b, seed + 20 + i, 6, 0.8f, 0.9f, 0.3f, {std::cos(a) * 3.3f, 0, std::sin(a) * 3.3f}, 4.2f);
  }
  return b.bytes("canyon_mesa");
}

std::string flame() {
  Build b;
  b.colors = true;
  // A top radius of zero turns the cylinder into a cone, and lifting it by half its height puts
  // its base on the ground.
  b.add("flame", prim::cylinder(0.0f, 0.32f, 1.0f, 6), glm::translate(glm::mat4(1), {0, 0.5f, 0}), hex("#FF6A1E"));
  // The paler cones are smaller and shifted towards +z, so they show in front of the outer one
  // from that side.
  b.add("flame", prim::cylinder(0.0f, 0.22f, 0.78f, 5), glm::translate(glm::mat4(1), {0.04f, 0.39f, 0.1f}), hex("#FFA53A"));
  b.add("flame", prim::cylinder(0.0f, 0.13f, 0.5f, 5), glm::translate(glm::mat4(1), {0, 0.25f, 0.16f}), hex("#FFE27A"));
  for (int i = 0; i < 3; ++i) {
    float a = 2 * m::PI_F * i / 3 + 0.4f;
    b.add("flame", prim::cylinder(0.0f, 0.14f, 0.55f, 5), glm::translate(glm::mat4(1), {std::cos(a) * 0.22f, 0.275f, std::sin(a) * 0.22f}),
          hex("#FF8A2A"));
  }
  // The flame's mesh is one mesh; keep it one surface for the flame shader.
  return b.bytes("fire_flame");
}

std::string cairn() {
  Build b;
  b.colors = true;
  float y = 0;
  float r = 0.5f;
  for (int i = 0; i < 4; ++i) {
    float h = 0.22f - 0.03f * i;
    Build tmp;
    lump(tmp, 40 + i, 7, r, h, 0.2f, "s", "s", Color::white(), Color::white(), {0.03f * jit(i, 1), y, 0.03f * jit(i, 2)});
    Color c = (i % 2 ? hex("#9C8266") : hex("#B89C7A"));
    const Surface& s = tmp.parts[0].s;
    for (size_t k = 0; k + 2 < s.positions.size(); k += 3) b.tri("cairn", s.positions[k], s.positions[k + 1], s.positions[k + 2], c);
    // Each stone rises by only 92% of its height and so sits slightly in the one below. The feet
    // are at 0, 0.202, 0.377 and 0.524.
    y += h * 0.92f;
    r *= 0.72f;
  }
  return b.bytes("caravan_cairn");
}

// A unit-radius dune with a gentle +z-facing windward side and a steeper lee.
std::string dune(int seed, float tall) {
  Build b;
  b.colors = true;
  const int sides = 14, rings = 4;
  Color lo = hex("#DDA655"), hi = hex("#F3CB80"), crest = hex("#F8DA98");
  // A grid point on spoke i and ring k, from the foot (k = 0) to the summit. Jitter depends on the
  // spoke alone, so repeated calls agree and faces meet. At k = rings the radius is 0 and all
  // spokes share one point.
  auto P = [&](int i, int k) {
    float a = 2 * m::PI_F * i / sides;
    float t = float(k) / rings;
    float r = (1.0f - t) * (0.9f + 0.1f * jit(seed, i));
    float x = std::cos(a) * r, z = std::sin(a) * r * 0.7f;
    // Moves the summit towards -z. The +z slope then covers about 0.9 on the ground and the other
    // about 0.5 for the same rise.
    float crest_z = -0.2f;
    // A power below 1 lifts the lower rings: at t = 0.25 the height is already 0.33 of tall.
    float y = tall * (1.0f - t * 0.0f) * std::pow(t, 0.8f);
    return glm::vec3(x, y * (k == rings ? 1.0f : 1.0f), z + crest_z * t);
  };
  for (int k = 0; k < rings; ++k)
    for (int i = 0; i < sides; ++i) {
      int j = (i + 1) % sides;
      Color c = lo.blend(hi, float(k + 1) / rings);
      if (k == rings - 1) c = crest;
      b.tri("dune", P(i, k), P(i, k + 1), P(j, k), c);
      b.tri("dune", P(j, k), P(i, k + 1), P(j, k + 1), c);
    }
  return b.bytes("caravan_dune");
}

// ---- ground tiles -----------------------------------------------------------------

Image tile(const std::string& kind) {
  const int N = 128;
  Image img(N, N, 4);
  auto put = [&](int x, int y, Color c) {
    // Adding N before the modulo also wraps coordinates down to -N back into the tile.
    uint8_t* p = img.at((x + N) % N, (y + N) % N);
    p[0] = uint8_t(std::clamp(c.r, 0.0f, 1.0f) * 255);
    p[1] = uint8_t(std::clamp(c.g, 0.0f, 1.0f) * 255);
    p[2] = uint8_t(std::clamp(c.b, 0.0f, 1.0f) * 255);
    p[3] = 255;
  };
  // Seamless value noise with a period of the tile.
  auto noise = [&](float x, float y, int cells, int seed) {
    float fx = x * cells / N, fy = y * cells / N;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    // Smoothstep flattens the blend at lattice points, so the grid does not show as creases.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    // Lattice indices wrap at cells, which makes opposite edges match. With 8 cells, pixel 127
    // lies between columns 7 and 8, and 8 wraps to 0. The double modulo keeps negative indices in
    // range.
    auto v = [&](int a, int b) { return 0.5f + 0.5f * jit(((a % cells) + cells) % cells, ((b % cells) + cells) % cells, seed); };
    return (v(x0, y0) * (1 - tx) + v(x0 + 1, y0) * tx) * (1 - ty) + (v(x0, y0 + 1) * (1 - tx) + v(x0 + 1, y0 + 1) * tx) * ty;
  };
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // The weights add up to 1, so n stays in 0..1 and works directly as a blend factor.
      float n = noise(float(x), float(y), 8, 1) * 0.6f + noise(float(x), float(y), 16, 2) * 0.4f;
      Color c;
      if (kind == "grass") {
        c = hex("#5FA83E").blend(hex("#8CC456"), n);
        if (noise(float(x), float(y), 32, 3) > 0.8f) c = hex("#4A8A30");
      } else if (kind == "salt") {
        c = hex("#EDE6D6").blend(hex("#D8CCB4"), n);
        // Hexagon-ish crust lines.
        float u = float(x % 32), v = float(y % 32);
        // Draws the two sides and the diagonal of each 32-pixel square. 32 divides 128, so the
        // lines continue from tile to tile.
        if (u < 2 || v < 2 || std::fabs(u - v) < 1.2f) c = hex("#C9B896");
      } else if (kind == "redrock") {
        c = hex("#B9643C").blend(hex("#D88A58"), n);
        // Darker patches appear only in alternate 16-pixel rows, which gives the rock a layered
        // look.
        if ((y / 16) % 2 == 0 && noise(float(x), float(y), 16, 5) > 0.7f) c = hex("#A4512E");
      } else {
        // Stones laid in rows: paving large slabs, cobble small setts.
        int cell = kind == "paving" ? 32 : 16;
        int row = y / cell;
        // Odd rows shift by half a stone, as in brickwork. The tile holds 4 paving or 8 cobble
        // rows, both even, so the stagger carries on across the top and bottom edges.
        int xs = x + (row % 2) * cell / 2;
        int cu = xs % cell, cv = y % cell;
        bool joint = cu < 2 || cv < 2;
        Color stone = kind == "paving" ? hex("#D9C7A4") : hex("#B8AFA6");
        Color dark = kind == "paving" ? hex("#B89F78") : hex("#8C847C");
        // One value per stone, from its column and row, so a whole stone shares a shade while n
        // varies it within.
        float k = 0.5f + 0.5f * jit(xs / cell, row, kind == "paving" ? 7 : 8);
        c = stone.blend(dark, 0.35f * k + 0.2f * n);
        if (joint) c = kind == "paving" ? hex("#8E7A5C") : hex("#6A625A");
      }
      put(x, y, c);
    }
  return img;
}

// The wadi floor over -130..130 m: red the damp bed, green the fields, blue
// the trodden ways, alpha the stony ground.
Image wadi_picture() {
  MapData m = MapData::build(1, "wadi");
  const int N = 512;
  const float E = 130.0f;
  Image img(N, N, 4);
  for (int py = 0; py < N; ++py)
    for (int px = 0; px < N; ++px) {
      // Samples at pixel centres: px = 0 lies at -129.75 and px = 511 at +129.75, about 0.51 m
      // apart.
      Vec2 p{(float(px) + 0.5f) / N * 2 * E - E, (float(py) + 0.5f) / N * 2 * E - E};
      float bed = 0, field = 0, way = 0, stony = 0;
      for (const auto& s : m.flow) {
        Vec2 ab = s.b - s.a;
        // Keeps a segment whose ends coincide from dividing by zero; it then acts as a single
        // point.
        float L2 = std::max(1e-4f, ab.x * ab.x + ab.y * ab.y);
        float t = std::clamp(((p.x - s.a.x) * ab.x + (p.y - s.a.y) * ab.y) / L2, 0.0f, 1.0f);
        float dx = p.x - (s.a.x + ab.x * t), dy = p.y - (s.a.y + ab.y * t);
        float d = std::sqrt(dx * dx + dy * dy);
        // Full strength up to 1 m beyond the width, fading to nothing 4 m further out. With w = 3,
        // a distance of 4 gives 1, 6 gives 0.5 and 8 gives 0. Taking the maximum lets segments
        // join without bright overlaps.
        bed = std::max(bed, 1.0f - std::clamp((d - float(s.w) - 1.0f) / 4.0f, 0.0f, 1.0f));
      }
      for (const auto& z : m.reeds) {
        if (!z.field) continue;
        float u = (p.x - z.c.x) / float(z.rx * 1.3), v = (p.y - z.c.y) / float(z.ry * 1.3);
        // An elliptical falloff: full out to 0.8 * 1.3 = 1.04 of the patch's radii and gone at 1.1
        // * 1.3 = 1.43.
        field = std::max(field, 1.0f - std::clamp((std::sqrt(u * u + v * v) - 0.8f) / 0.3f, 0.0f, 1.0f));
      }
      for (const auto& b : m.bridges) {
        Vec2 ab = b.b - b.a;
        float L2 = std::max(1e-4f, ab.x * ab.x + ab.y * ab.y);
        float t = std::clamp(((p.x - b.a.x) * ab.x + (p.y - b.a.y) * ab.y) / L2, 0.0f, 1.0f);
        float dx = p.x - (b.a.x + ab.x * t), dy = p.y - (b.a.y + ab.y * t);
        float d = std::sqrt(dx * dx + dy * dy);
        // Distance to the bridge's centre line, full up to 2 m past its width and zero at 5 m
        // past.
        way = std::max(way, 1.0f - std::clamp((d - float(b.w) - 2.0f) / 3.0f, 0.0f, 1.0f));
      }
      for (const auto& c : m.circles) {
        if (c.kind != "rock" && c.kind != "boulder") continue;
        float d = std::hypot(p.x - c.c.x, p.y - c.c.y);
        stony = std::max(stony, 1.0f - std::clamp((d - float(c.r) * 1.6f) / 4.0f, 0.0f, 1.0f));
      }
      // The larger coordinate measures distance to a square border, so stony ground fades in from
      // 95 to 105 m on all four sides.
      float edge = std::max(std::fabs(p.x), std::fabs(p.y));
      stony = std::max(stony, std::clamp((edge - 95.0f) / 10.0f, 0.0f, 1.0f));
      uint8_t* q = img.at(px, py);
      // Each mask is clamped to 0..1, so the cast cannot overflow. Alpha is a fourth mask here,
      // not opacity.
      q[0] = uint8_t(bed * 255);
      q[1] = uint8_t(field * 255);
      q[2] = uint8_t(way * 255);
      q[3] = uint8_t(stony * 255);
    }
  return img;
}

// Runs every builder and appends path and bytes pairs to out. Seeds and sizes are literals, so
// changing one reshapes that piece alone.
void nature(Emit& out) {
  auto put = [&](const std::string& path, std::string bytes) { out.push_back({path, std::move(bytes)}); };
  // Tall rocks: height 1 at radius 0.5; large: height 0.45; small: 0.35.
  const char* tall = "ABCDEFGH";
  // Later letters taper more, from 0.45 for A to 0.73 for H, and the side count cycles through 6,
  // 7 and 8.
  for (int i = 0; i < 8; ++i) put(std::string("nature/rock_tall") + tall[i] + ".glb", rock(100 + i, 1.0f, 0.45f + 0.04f * i, 6 + i % 3, false));
  for (int i = 0; i < 6; ++i) put(std::string("nature/rock_large") + tall[i] + ".glb", rock(200 + i, 0.45f + 0.04f * (i % 3), 0.3f, 7 + i % 2, false));
  // Odd entries, B and D, are the plain single-material rocks.
  for (int i = 0; i < 5; ++i) put(std::string("nature/rock_small") + tall[i] + ".glb", rock(300 + i, 0.35f, 0.35f, 6, i % 2 == 1));
  for (int i = 0; i < 2; ++i) put(std::string("nature/rock_smallFlat") + tall[i] + ".glb", rock(400 + i, 0.14f, 0.15f, 7, false));
  put("nature/tree_palm.glb", palm(1.15f, 0.12f, 7, false));
  put("nature/tree_palmTall.glb", palm(1.4f, 0.08f, 7, false));
  put("nature/tree_palmBend.glb", palm(1.1f, 0.45f, 6, false));
  put("nature/tree_palmShort.glb", palm(0.8f, 0.1f, 6, false));
  put("nature/tree_palmDetailedTall.glb", palm(1.35f, 0.2f, 9, true));
  put("nature/tree_palmDetailedShort.glb", palm(0.9f, 0.16f, 8, true));
  put("nature/cactus_short.glb", cactus());
  put("nature/cactus_tall.glb", cactus_tall());
  put("nature/pot_large.glb", pot(0.9f, 0.36f));
  put("nature/pot_small.glb", pot(0.55f, 0.24f));
  put("nature/grass.glb", plant("grass", 1, 7, 0.16f, 0.3f));
  put("nature/grass_large.glb", plant("grass", 2, 10, 0.24f, 0.45f));
  put("nature/grass_leafs.glb", plant("leafsGreen", 3, 6, 0.18f, 0.28f));
  put("nature/grass_leafsLarge.glb", plant("leafsGreen", 4, 9, 0.26f, 0.42f));
  put("nature/plant_bush.glb", bush(0.35f, 1));
  put("nature/plant_bushLarge.glb", bush(0.5f, 2));
  put("nature/plant_bushSmall.glb", bush(0.24f, 3));

  const Color g0 = hex("#3F7F2A"), g1 = hex("#7DBE48");
  put("map/grass_clump_a.glb", clump(11, 7, 0.22f, 0.34f, g0, g1));
  put("map/grass_clump_b.glb", clump(12, 9, 0.28f, 0.42f, hex("#4E8A2E"), hex("#A3C75A")));
  put("map/grass_clump_c.glb", clump(13, 11, 0.3f, 0.5f, g0, hex("#92CC56")));
  put("map/grass_clump_d.glb", clump(14, 6, 0.18f, 0.62f, hex("#5C8A34"), hex("#C9C46A")));
  put("map/grass_clump_dry.glb", clump(15, 8, 0.26f, 0.4f, hex("#9C8246"), hex("#D9BF72")));
  put("map/ground_quicksand.glb", ground_quicksand());
  put("map/ground_lake.glb", ground_lake());
  put("map/ridge_a.glb", ridge(1));
  put("map/ridge_b.glb", ridge(2));
  put("map/ridge_c.glb", ridge(3));
  put("map/canyon_mesa_a.glb", mesa(21));
  put("map/canyon_mesa_b.glb", mesa(22));
  put("map/canyon_mesa_c.glb", mesa(23));
  put("map/fire_flame.glb", flame());
  put("map/caravan_cairn.glb", cairn());
  put("map/caravan_dune_a.glb", dune(1, 0.42f));
  put("map/caravan_dune_b.glb", dune(2, 0.36f));
  put("map/caravan_dune_c.glb", dune(3, 0.48f));
  // These names must match the strings tile() compares. cobble is not compared as a ground kind
  // there but falls to the last branch, as would a misspelt name.
  for (const char* k : {"grass", "paving", "redrock", "cobble", "salt"}) put(std::string("map/ground/") + k + ".png", encode_png(tile(k)));
  put("map/wadi_ground.png", encode_png(wadi_picture()));
}

// An object at namespace scope, so its constructor hands over the name and function during static
// initialisation, with no call from here.
Register reg("nature", nature);

}  // namespace

}  // namespace artgen
