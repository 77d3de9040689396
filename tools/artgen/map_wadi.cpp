// assets/map/wadi_*: the flood valley as one place. The bed, the water sheet
// and the canyon cliffs are made from the valley map's own flow, in world
// place; the dam with its sluice gates, winch sheds, capstans, the water
// wheel and its aqueduct, the cistern, rock-cut facades, flood posts,
// bridges, the island's bank, the sinkhole and the floating logs.
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "sim/map_data.hpp"
#include "tools/artgen/map_paint.hpp"

namespace artgen {

namespace {

using namespace qv;

// These are sRGB values; Painted::lin and the loop in strip turn them linear before they reach a
// vertex.
const Color STONE = hex("#C2A886"), STONE_DARK = hex("#8E7A5C"), STONE_TOP = hex("#DCC7A2"), IRON = hex("#4A4F5A"),
            WOOD = hex("#6A4228"), WOOD_LIGHT = hex("#8A5A34"), ROCK = hex("#B9643C");

// Boxes sit centred on pos, so a block standing on the ground passes half its height as y.
// Rotations are in degrees. The 0.18 shade lightens a face looking straight up by 0.09 and darkens
// one looking straight down by 0.18; upright faces keep the plain colour.
void B(Painted& p, glm::vec3 size, glm::vec3 pos, Color c, glm::vec3 rot = {}) { p.add(prim::box(size), at(pos, rot), c, 0.18f); }
// The top radius comes before the bottom one, and the cylinder stands along y until rot turns it.
// Axles, wheels and logs pass 90 about z to lie along x.
void C(Painted& p, float top, float bot, float h, glm::vec3 pos, Color c, int sides = 10, glm::vec3 rot = {}) {
  p.add(prim::cylinder(top, bot, h, sides, 1), at(pos, rot), c, 0.18f);
}
// The low default counts keep stones faceted. No rotation is passed, so squash stretches along the
// model's own axes: a stone with a larger x is longer along x wherever it sits on a ring.
void S(Painted& p, float r, glm::vec3 pos, Color c, glm::vec3 squash = glm::vec3(1), int radial = 7, int rings = 4) {
  p.add(prim::sphere(r, radial, rings), at(pos, {}, squash), c, 0.18f);
}

Color strata(float y, float top) {
  static const Color band[6] = {hex("#A4512E"), hex("#B9643C"), hex("#CF7646"), hex("#C0643A"), hex("#D88A58"), hex("#C87A4C")};
  return band[std::clamp(int(y / std::max(0.01f, top) * 6), 0, 5)];
}

// For meshes that need their own texture coordinates, which Painted does not write. mats must hold
// a name for each surface in list, as it is indexed unchecked. The list is taken by value because
// its surfaces are moved into the mesh.
std::string surfaces_bytes(const std::string& name, std::vector<Surface> list, const std::vector<std::string>& mats) {
  GltfWriter w;
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  for (size_t i = 0; i < list.size(); ++i) {
    auto m = flat_material(Color::white());
    m->name = mats[i];
    list[i].material = m;
    mesh->surfaces.push_back(std::move(list[i]));
  }
  w.add_mesh(name, mesh, -1);
  return w.glb();
}

// The flow's centre line as runs of joined points.
struct Run {
  // Three parallel arrays with one entry per station: the place, the distance along the flow and
  // the width there. They must grow together, since strip reads them by one shared index.
  std::vector<Vec2> pts;
  std::vector<float> dist, width;
};

std::vector<Run> runs(const MapData& m, float step) {
  std::vector<Run> out;
  for (size_t i = 0; i < m.flow.size(); ++i) {
    const FlowSeg& s = m.flow[i];
    // A segment carries on the last run if it starts within 1 cm of the previous end, has the same
    // ring value and the same width. A change of width therefore starts a new run with its own
    // cross-sections, and the strip steps there instead of tapering.
    bool joined = i > 0 && !out.empty() && (m.flow[i - 1].b - s.a).length() < 0.01 && m.flow[i - 1].ring == s.ring &&
                  std::fabs(m.flow[i - 1].w - s.w) < 1e-6;
    if (!joined) {
      out.push_back({});
      out.back().pts.push_back(s.a);
      out.back().dist.push_back(float(s.d));
      out.back().width.push_back(float(s.w));
    }
    Run& r = out.back();
    // Rounding up keeps pieces no longer than step: 5 m at step 2 gives 3 pieces of about 1.67 m.
    // The floor of 1 makes sure even a very short segment adds its end point.
    int n = std::max(1, int(std::ceil(s.len / step)));
    // Starts at 1 because the segment's first point is already there, either as the end of the
    // joined segment or pushed when the run was opened. Starting at 0 would double the point at
    // each joint.
    for (int k = 1; k <= n; ++k) {
      float t = float(k) / float(n);
      r.pts.push_back(s.a + (s.b - s.a) * double(t));
      r.dist.push_back(float(s.d + s.len * t));
      r.width.push_back(float(s.w));
    }
  }
  return out;
}

// Unit vector square to the flow, taken from the neighbours on both sides so that a bend gets the
// mean direction. At the ends of a run the missing neighbour is replaced by the point itself.
Vec2 across_at(const Run& r, size_t i) {
  Vec2 a = r.pts[i > 0 ? i - 1 : 0], b = r.pts[std::min(i + 1, r.pts.size() - 1)];
  Vec2 d = (b - a).normalized();
  return {-d.y, d.x};
}

// A strip along each run: cross-section offsets in metres from the middle
// line (as shares of the half width plus metres beyond it).
struct Cross {
  // A negative share puts the point on the other side of the middle line, and extra then grows
  // outward on that side too. A share of 0 counts as the positive side.
  float share, extra;
};

// Lays one row of vertices per station and stitches neighbouring rows within a run; separate runs
// share no vertices. The offsets in cross must run from the negative side to the positive, or the
// triangles turn over and look down. Widths and flow_len must not be zero, as both are divisors.
Surface strip(const MapData& m, float step, const std::vector<Cross>& cross, bool colours) {
  Surface s;
  const float L = float(m.flow_len);
  for (const Run& r : runs(m, step)) {
    uint32_t base = uint32_t(s.positions.size());
    const uint32_t nc = uint32_t(cross.size());
    for (size_t i = 0; i < r.pts.size(); ++i) {
      Vec2 ac = across_at(r, i);
      float w = r.width[i];
      for (size_t c = 0; c < cross.size(); ++c) {
        // With w = 5, {-1, 2.4} gives -5 - 2.4 = -7.4 and {0.55, 0} gives 2.75.
        float o = cross[c].share * w + (cross[c].share < 0 ? -cross[c].extra : cross[c].extra);
        Vec2 p = r.pts[i] + ac * double(o);
        s.positions.push_back({p.x, 0.0f, p.y});
        s.normals.emplace_back(0, 1, 0);
        // The first coordinate is the share of the whole flow's length, so it runs on across runs.
        // The second is 1 on the middle line, 0 at the water's edge and negative beyond it: with w
        // = 4 and o = 4.6 it is -0.15.
        s.uvs.emplace_back(r.dist[i] / L, 1.0f - std::fabs(o) / w);
        if (colours) {
          float k = std::clamp(std::fabs(o) / w, 0.0f, 1.6f);
          Color mid = hex("#B4A082"), bank = hex("#9A7E5E"), out = hex("#D2B27C");
          // Squaring k keeps the middle colour wide: halfway out it is only a quarter of the way
          // to bank. Past the edge the blend goes on to out, half done at k = 1.3 and complete at
          // 1.6, where k is clamped.
          Color col = k < 1 ? mid.blend(bank, k * k) : bank.blend(out, std::min(1.0f, (k - 1) / 0.6f));
          // Pebbly patches: some stations darker, some paler.
          float j = 0.09f * jitter(int(i), int(c), int(r.dist[0]));
          // j is at most 0.09 either way. Its sign picks the call, so both get a positive amount.
          col = j > 0 ? col.lightened(j) : col.darkened(-j);
          s.colors.push_back({srgb_to_linear(col.r), srgb_to_linear(col.g), srgb_to_linear(col.b), 1.0f});
        }
      }
    }
    for (uint32_t i = 0; i + 1 < uint32_t(r.pts.size()); ++i)
      for (uint32_t c = 0; c + 1 < nc; ++c) {
        // a and b are neighbours across the flow, d and e the same pair one station on. Taken as
        // a, b, d and b, e, d the triangles face up, because across_at turns the flow direction
        // from x toward z.
        uint32_t a = base + i * nc + c, b = a + 1, d = a + nc, e = d + 1;
        for (uint32_t v : {a, b, d, b, e, d}) s.indices.push_back(v);
      }
  }
  return s;
}

std::string wadi_bed(const MapData& m) {
  // Nine points across, reaching 2.4 m past the edge on both sides. The water sheet reaches 0.6 m,
  // so the bed still shows under its rim even though the two are cut at different steps and follow
  // bends slightly differently.
  Surface s = strip(m, 2.0f, {{-1, 2.4f}, {-1, 1.0f}, {-1.0f, 0.0f}, {-0.55f, 0}, {0, 0}, {0.55f, 0}, {1.0f, 0.0f}, {1, 1.0f}, {1, 2.4f}}, true);
  return surfaces_bytes("wadi_bed", {s}, {"bed"});
}

std::string wadi_water(const MapData& m) {
  // The finer step and closer points give the sheet more vertices than the bed. No vertex colours
  // are written; the sheet carries its flow coordinates instead.
  Surface s = strip(m, 1.2f, {{-1, 0.6f}, {-0.85f, 0}, {-0.5f, 0}, {-0.2f, 0}, {0, 0}, {0.2f, 0}, {0.5f, 0}, {0.85f, 0}, {1, 0.6f}}, false);
  return surfaces_bytes("wadi_water", {s}, {"water"});
}

// Canyon walls: a foot line, rising faces and a plateau, jittered along.
void cliff_wall(Painted& p, Vec2 a, Vec2 b, Vec2 in, float H, int seed) {
  // The wall runs from a to b, and in must be a unit vector pointing into the valley, since the
  // depths are measured in metres against it. Seeds differ per wall so that no two walls share a
  // profile.
  float len = float((b - a).length());
  int n = std::max(2, int(len / 3.5f));
  Vec2 out = -in;
  struct Row {
    float depth, h;
  };
  // Depth is metres back from the foot line and h a share of the wall's height. The last row lies
  // far back at nearly the height of the one before, which makes the plateau.
  const Row rows[5] = {{0, 0}, {1.4f, 0.42f}, {3.2f, 0.8f}, {4.6f, 1.0f}, {16.0f, 1.02f}};
  std::vector<std::array<glm::vec3, 5>> st(size_t(n + 1));
  for (int i = 0; i <= n; ++i) {
    Vec2 base = a + (b - a) * (double(i) / n);
    // The height at a station varies between 0.65 and 1.05 of H: for H = 18, from 11.7 to 18.9 m.
    // The rows of a station share this value, so a whole profile rises or sinks together.
    float hh = H * (0.85f + 0.2f * jitter(seed, i));
    for (int k = 0; k < 5; ++k) {
      // The foot wanders up to 0.6 m and the face rows up to 0.9 m, while the back edge of the
      // plateau stays straight. The foot's own third argument, 9, keeps its jitter apart from the
      // face rows, which use 1 to 3.
      float dj = k == 0 ? 0.6f * jitter(seed, i, 9) : k < 4 ? 0.9f * jitter(seed, i, k) : 0.0f;
      Vec2 q = base + out * double(rows[k].depth + dj);
      // The foot stays at exactly 0 so the wall meets the ground without gaps.
      float y = rows[k].h * hh * (k > 0 && k < 4 ? 1.0f + 0.08f * jitter(seed + 1, i, k) : 1.0f);
      st[size_t(i)][size_t(k)] = {q.x, y, q.y};
    }
  }
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 4; ++k) {
      glm::vec3 p0 = st[size_t(i)][size_t(k)], p1 = st[size_t(i + 1)][size_t(k)], q0 = st[size_t(i)][size_t(k + 1)],
                q1 = st[size_t(i + 1)][size_t(k + 1)];
      // The colour comes from the face's mean height against the nominal H, not the jittered one,
      // so the bands stay level where the rim rises and falls. The plateau has a colour of its
      // own.
      Color c = k == 3 ? hex("#D89A68") : strata((p0.y + q0.y) / 2, H);
      // Wind the faces toward the valley.
      glm::vec3 nrm = glm::cross(p1 - p0, q0 - p0);
      // The normal is tested against the valley direction plus straight up, so steep faces turn
      // inward and the plateau turns to the sky. One test serves both triangles of the cell; the
      // second is slightly darker, which brings out the facets.
      if (nrm.x * in.x + nrm.z * in.y + nrm.y < 0) {
        p.tri(p0, q0, p1, c);
        p.tri(p1, q0, q1, c.darkened(0.04f));
      } else {
        p.tri(p0, p1, q0, c);
        p.tri(p1, q1, q0, c.darkened(0.04f));
      }
    }
}

std::string wadi_cliffs() {
  Painted p;
  const float E = 101.0f;
  // Walls run 6 m past the corners so that neighbours cross there and leave no gap.
  cliff_wall(p, {-E, -E - 6}, {-E, E + 6}, {1.0f, 0.0f}, 18, 1);
  cliff_wall(p, {E, E + 6}, {E, -E - 6}, {-1.0f, 0.0f}, 20, 2);
  cliff_wall(p, {E + 6, E}, {-E - 6, E}, {0.0f, -1.0f}, 17, 3);
  // This side is in two parts, leaving x from -40 to 40 open for the gorge.
  cliff_wall(p, {-E - 6, -E}, {-40.0f, -E}, {0.0f, 1.0f}, 19, 4);
  cliff_wall(p, {40.0f, -E}, {E + 6, -E}, {0.0f, 1.0f}, 19, 5);
  // The gorge that holds the lake behind the dam.
  cliff_wall(p, {-40.0f, -E}, {-46.0f, -180.0f}, {1.0f, 0.0f}, 19, 6);
  cliff_wall(p, {46.0f, -180.0f}, {40.0f, -E}, {-1.0f, 0.0f}, 19, 7);
  // Closes the gorge 2 m short of where its side walls end, so the three overlap at the corners.
  cliff_wall(p, {-46.0f, -178.0f}, {46.0f, -178.0f}, {0.0f, 1.0f}, 22, 8);
  return p.bytes("wadi_cliffs");
}

// ---- dam and sluice works ------------------------------------------------------------------

// 70 m across, 13 m to the walkway, towers 18 m to their braziers at x = ±35.2.
std::string wadi_dam(const MapData& m) {
  Painted p;
  // Half the width and the full height of an opening: 4.8 m by 4.6 m, which the six 0.8 m boards
  // of wadi_gate fill exactly. Change both places together.
  const float gw = 2.4f, gh = 4.6f;
  // Lower course with the three sluice openings at x = -6, 0, 6.
  const float xs[5][2] = {{-33, -6 - gw}, {-6 + gw, -gw}, {gw, 6 - gw}, {6 + gw, 33}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    float x0 = xs[i][0], x1 = xs[i][1];
    B(p, {x1 - x0, gh, 6.0f}, {(x0 + x1) / 2, gh / 2, -3.0f}, STONE);
  }
  B(p, {66.0f, 8.4f, 5.6f}, {0, gh + 4.2f, -3.2f}, STONE);
  for (int r = 0; r < 5; ++r) B(p, {66.2f, 0.14f, 0.1f}, {0, 1.6f + 2.4f * float(r), 0.02f}, STONE_DARK);
  for (float x : {-6.0f, 0.0f, 6.0f}) {
    B(p, {2 * gw + 0.8f, 0.6f, 0.8f}, {x, gh + 0.3f, 0.1f}, STONE_TOP);
    for (float s : {-1.0f, 1.0f}) B(p, {0.25f, 9.5f, 0.3f}, {x + s * (gw + 0.1f), 4.75f, 0.1f}, IRON);
    B(p, {2 * gw + 0.6f, 0.3f, 0.5f}, {x, 9.6f, 0.1f}, IRON);
    B(p, {2 * gw, 0.2f, 6.0f}, {x, 0.1f, -3.0f}, STONE_DARK);
  }
  // Buttresses between and beyond the sluices.
  for (float x : {-30.0f, -22.0f, -14.0f, 14.0f, 22.0f, 30.0f}) {
    B(p, {1.6f, 11.0f, 1.6f}, {x, 5.5f, 0.6f}, STONE.darkened(0.05f));
    B(p, {1.8f, 0.3f, 1.8f}, {x, 11.1f, 0.6f}, STONE_TOP);
  }
  // Walkway and parapet.
  B(p, {67.0f, 0.4f, 6.2f}, {0, 12.6f, -3.1f}, STONE_TOP);
  for (float z : {0.1f, -6.1f}) {
    B(p, {67.0f, 0.8f, 0.4f}, {0, 13.2f, z}, STONE);
    for (int i = 0; i < 33; ++i) B(p, {0.9f, 0.6f, 0.42f}, {-32.0f + 2.0f * float(i), 13.9f, z}, STONE_TOP);
  }
  // The spillway apron below the sluices, as long as the pool the flood
  // fills there: longer, its end stood out as a strip of stone between the
  // pool's water and the river's.
  float apron = 0.0f;
  // Takes the furthest end among the segments as wide as the pool; d already counts from the start
  // of the flow, so lengths are not summed. The width is compared with a tolerance as it is a
  // floating-point value.
  for (const FlowSeg& f : m.flow)
    if (std::fabs(f.w - MapData::WADI_POOL) < 1e-6) apron = std::max(apron, float(f.d + f.len));
  B(p, {20.0f, 0.25f, apron}, {0, 0.12f, apron / 2}, STONE_DARK.lightened(0.1f));
  for (float s : {-1.0f, 1.0f}) B(p, {0.6f, 1.0f, apron}, {s * 10.3f, 0.5f, apron / 2}, STONE);
  // End towers with their braziers.
  for (float s : {-1.0f, 1.0f}) {
    float x = s * 35.2f;
    B(p, {5.6f, 1.0f, 5.6f}, {x, 0.5f, -2.4f}, STONE_DARK);
    B(p, {5.0f, 16.0f, 5.0f}, {x, 8.5f, -2.4f}, STONE);
    B(p, {5.5f, 0.4f, 5.5f}, {x, 16.7f, -2.4f}, STONE_TOP);
    for (int i = 0; i < 4; ++i) {
      float a = m::PI_F / 2 * float(i);
      // sin on x and cos on z put a block on each of the four sides, and turning it by the same
      // angle lays its long side along the edge.
      B(p, {1.0f, 0.8f, 0.5f}, {x + 2.5f * std::sin(a), 17.3f, -2.4f + 2.5f * std::cos(a)}, STONE_TOP, {0, glm::degrees(a), 0});
    }
    B(p, {1.0f, 2.0f, 0.2f}, {x, 1.5f, 0.12f}, WOOD);
    for (float y : {6.0f, 10.5f}) B(p, {0.3f, 1.2f, 0.2f}, {x, y, 0.12f}, hex("#2C2420"));
    C(p, 0.9f, 0.5f, 0.45f, {x, 17.15f, -2.4f}, hex("#8A5A2B"), 10);
    C(p, 0.8f, 0.8f, 0.06f, {x, 17.4f, -2.4f}, hex("#2A1A12"), 10);
  }
  return p.bytes("wadi_dam");
}

// A sluice leaf closed at height 0, 5 m wide.
std::string wadi_gate() {
  Painted p;
  for (int i = 0; i < 6; ++i)
    B(p, {0.8f, 4.6f, 0.35f}, {-2.0f + 0.8f * float(i), 2.3f, 0}, i % 2 ? WOOD : WOOD_LIGHT);
  for (float y : {0.5f, 2.3f, 4.1f}) B(p, {4.9f, 0.25f, 0.45f}, {0, y, 0}, IRON);
  B(p, {5.0f, 0.35f, 0.5f}, {0, 4.75f, 0}, IRON);
  // The chains belong to the leaf and reach from 4.9 to 8.9 m, so they rise with it when it is
  // lifted.
  for (float s : {-1.0f, 1.0f}) C(p, 0.06f, 0.06f, 4.0f, {s * 1.6f, 6.9f, 0}, hex("#8A8F98"), 5);
  return p.bytes("wadi_gate");
}

// Water leaving a lifted sluice: first coordinate down the water, second across.
std::string wadi_spill() {
  Surface s;
  const int na = 14, nc = 6;
  for (int i = 0; i <= na; ++i) {
    float t = float(i) / na;
    // A curve that falls steeply at first and then flattens: at t = 0 the water is 1.42 m high,
    // halfway 0.445 m and at the end 0.12 m. Meanwhile it fans out from 4.6 m wide, just inside
    // the 4.8 m opening, to 6.8 m.
    float z = 0.3f + 7.5f * t, y = 1.3f * (1 - t) * (1 - t) + 0.12f;
    float half = 2.3f + 1.1f * t;
    for (int c = 0; c <= nc; ++c) {
      float k = float(c) / nc;
      s.positions.push_back({(k - 0.5f) * 2 * half, y, z});
      s.normals.emplace_back(0, 1, 0);
      s.uvs.emplace_back(t, k);
    }
  }
  for (uint32_t i = 0; i < uint32_t(na); ++i)
    for (uint32_t c = 0; c < uint32_t(nc); ++c) {
      uint32_t a = i * (nc + 1) + c, b = a + 1, d = a + nc + 1, e = d + 1;
      // The order differs from strip because here the second index runs toward +x while the water
      // runs toward +z; a, d, b is what faces up.
      for (uint32_t v : {a, d, b, b, d, e}) s.indices.push_back(v);
    }
  return surfaces_bytes("wadi_spill", {s}, {"spill"});
}

// The sinkhole's funnel: first coordinate from the rim (0) to the throat (1).
std::string wadi_sink_water() {
  Surface s;
  const int nr = 8, na = 32;
  for (int i = 0; i <= nr; ++i) {
    float t = float(i) / nr;
    float r = 5.8f * (1 - t) + 0.5f * t, y = 0.16f - 0.1f * t;
    // One column more than the 32 steps: the last lies on the first but carries 1 where the first
    // carries 0. Sharing a single column would squeeze the whole texture backwards into the last
    // step.
    for (int j = 0; j <= na; ++j) {
      float a = 2 * m::PI_F * float(j) / na;
      s.positions.push_back({r * std::cos(a), y, r * std::sin(a)});
      s.normals.emplace_back(0, 1, 0);
      // Across runs once round the funnel, 0 to 1 back at the start's place:
      // the swirl's noise repeats a whole number of times round it, so it meets
      // itself without a seam (run there and back, it mirrored in V kinks).
      s.uvs.emplace_back(t, float(j) / na);
    }
  }
  for (uint32_t i = 0; i < uint32_t(nr); ++i)
    for (uint32_t j = 0; j < uint32_t(na); ++j) {
      uint32_t a = i * (na + 1) + j, b = a + 1, d = a + na + 1, e = d + 1;
      for (uint32_t v : {a, b, d, b, e, d}) s.indices.push_back(v);
    }
  return surfaces_bytes("wadi_sink_water", {s}, {"swirl"});
}

std::string wadi_sink() {
  Painted p;
  for (int i = 0; i < 22; ++i) {
    float a = 2 * m::PI_F * float(i) / 22;
    // The second argument of jitter tells radius, size and colour apart, so a large stone is not
    // also the furthest out. wadi_island and wadi_cistern use other numbers, which keeps their
    // patterns different from this one.
    float r = 6.4f + 0.4f * jitter(i, 101);
    S(p, 0.7f + 0.25f * jitter(i, 102), {r * std::cos(a), 0.15f, r * std::sin(a)},
      STONE_DARK.blend(hex("#6E5A44"), 0.5f + 0.5f * jitter(i, 103)), {1.3f, 0.55f, 1.0f});
  }
  const int n = 32;
  for (int i = 0; i < n; ++i) {
    float a0 = 2 * m::PI_F * float(i) / n, a1 = 2 * m::PI_F * float(i + 1) / n;
    auto Q = [](float a, float r, float y) { return glm::vec3(std::cos(a) * r, y, std::sin(a) * r); };
    p.ground(Q(a0, 5.7f, 0.02f), Q(a0, 7.6f, 0.01f), Q(a1, 7.6f, 0.01f), Q(a1, 5.7f, 0.02f), hex("#7A6248"));
    // The dark floor stays at 0.02 to 0.03 m, under the swirl sheet, which goes down to 0.06 m. It
    // reaches 0.1 m beneath the rim ring's inner edge so no ground shows between them. The inner
    // radius of 0 brings two corners together at the centre.
    p.ground(Q(a0, 0.0f, 0.03f), Q(a0, 5.8f, 0.02f), Q(a1, 5.8f, 0.02f), Q(a1, 0.0f, 0.03f), hex("#3A2E24"));
  }
  return p.bytes("wadi_sink");
}

// Bank stones round the island (radius 12.8).
std::string wadi_island() {
  Painted p;
  for (int i = 0; i < 40; ++i) {
    float a = 2 * m::PI_F * float(i) / 40;
    float r = 12.9f + 0.3f * jitter(i, 111);
    S(p, 0.5f + 0.15f * jitter(i, 112), {r * std::cos(a), 0.08f, r * std::sin(a)},
      STONE.blend(STONE_DARK, 0.5f + 0.5f * jitter(i, 113)), {1.4f, 0.45f, 1.0f});
  }
  const int n = 48;
  for (int i = 0; i < n; ++i) {
    float a0 = 2 * m::PI_F * float(i) / n, a1 = 2 * m::PI_F * float(i + 1) / n;
    auto Q = [](float a, float r, float y) { return glm::vec3(std::cos(a) * r, y, std::sin(a) * r); };
    p.ground(Q(a0, 11.2f, 0.03f), Q(a0, 12.8f, 0.05f), Q(a1, 12.8f, 0.05f), Q(a1, 11.2f, 0.03f), hex("#8FA65A"));
  }
  return p.bytes("wadi_island");
}

// A humped footbridge spanning 13.2 m along z.
std::string wadi_bridge() {
  Painted p;
  const int n = 6;
  for (int i = 0; i < n; ++i) {
    float z0 = -6.6f + 13.2f * float(i) / n, z1 = -6.6f + 13.2f * float(i + 1) / n;
    // A parabola, 0.35 m at the ends and 1.25 m in the middle.
    auto y = [](float z) { return 0.35f + 0.9f * (1 - (z / 6.6f) * (z / 6.6f)); };
    // The slab's middle lies on the curve and its tilt follows the chord: from z = 0 to 2.2 the
    // deck drops 0.1 m, a slope of about -2.6 degrees. A positive turn about x lowers the +z end,
    // hence the minus sign below. The extra 0.1 m of length closes the joints.
    float zm = (z0 + z1) / 2, slope = glm::degrees(std::atan2(y(z1) - y(z0), z1 - z0));
    B(p, {3.2f, 0.3f, (z1 - z0) + 0.1f}, {0, y(zm), zm}, STONE_TOP, {-slope, 0, 0});
    for (float s : {-1.0f, 1.0f}) B(p, {0.3f, 0.6f, (z1 - z0) + 0.1f}, {s * 1.55f, y(zm) + 0.45f, zm}, STONE, {-slope, 0, 0});
  }
  for (float z : {-6.6f, 6.6f}) {
    B(p, {4.0f, 0.8f, 1.4f}, {0, 0.4f, z}, STONE_DARK);
    for (float s : {-1.0f, 1.0f}) B(p, {0.6f, 1.3f, 0.6f}, {s * 1.7f, 0.9f, z}, STONE_DARK);
  }
  B(p, {2.6f, 1.4f, 1.6f}, {0, 0.55f, 0}, STONE_DARK);
  return p.bytes("wadi_bridge");
}

// An open shed over the pulley; the rope runs to the capstan 3.4 m in front (+z).
std::string wadi_winch_house() {
  Painted p;
  B(p, {3.6f, 0.3f, 3.2f}, {0, 0.15f, 0}, STONE_DARK);
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f}) B(p, {0.3f, 3.2f, 0.3f}, {sx * 1.5f, 1.6f, sz * 1.3f}, WOOD);
  B(p, {4.0f, 0.25f, 3.6f}, {0, 3.3f, 0}, WOOD_LIGHT, {0, 0, 0});
  B(p, {3.6f, 1.2f, 0.3f}, {0, 0.9f, -1.4f}, STONE);
  B(p, {3.2f, 0.2f, 0.2f}, {0, 2.3f, 0}, WOOD);
  B(p, {0.06f, 0.06f, 3.4f}, {0, 1.4f, 1.7f}, hex("#C9B48A"), {-15, 0, 0});
  return p.bytes("wadi_winch_house");
}

std::string wadi_capstan_base() {
  Painted p;
  // The base is a model apart from the capstan, so it can stand still while the capstan turns. The
  // drum starts at 0.3 m, the height of this plinth, so both go at the same origin.
  C(p, 1.3f, 1.4f, 0.3f, {0, 0.15f, 0}, STONE, 12);
  C(p, 1.0f, 1.0f, 0.04f, {0, 0.31f, 0}, STONE_TOP, 12);
  return p.bytes("wadi_capstan_base");
}

// Turns about the vertical at its origin.
std::string wadi_capstan() {
  Painted p;
  C(p, 0.32f, 0.38f, 1.0f, {0, 0.8f, 0}, WOOD_LIGHT, 10);
  C(p, 0.42f, 0.42f, 0.1f, {0, 1.33f, 0}, IRON, 10);
  for (int i = 0; i < 2; ++i) B(p, {2.6f, 0.12f, 0.12f}, {0, 1.15f, 0}, WOOD, {0, 90.0f * float(i), 0});
  return p.bytes("wadi_capstan");
}

// A wheel turning about its x axis.
std::string wadi_pulley() {
  Painted p;
  C(p, 0.45f, 0.45f, 0.16f, {0, 0, 0}, WOOD_LIGHT, 12, {0, 0, 90});
  C(p, 0.1f, 0.1f, 0.5f, {0, 0, 0}, IRON, 8, {0, 0, 90});
  // Three bars through the centre give six spokes. They are 0.18 m thick against the disc's 0.16
  // m, so they stand out 1 cm on both faces.
  for (int i = 0; i < 3; ++i) B(p, {0.18f, 0.8f, 0.08f}, {0, 0, 0}, WOOD, {60.0f * float(i), 0, 0});
  return p.bytes("wadi_pulley");
}

// Axle pillars either side of the wheel (axle 2.9 m up) and the channel west to the aqueduct.
std::string wadi_noria_base() {
  Painted p;
  for (float s : {-1.0f, 1.0f}) {
    B(p, {0.8f, 3.3f, 1.2f}, {s * 0.75f, 1.65f, 0}, STONE);
    B(p, {1.0f, 0.3f, 1.4f}, {s * 0.75f, 3.4f, 0}, STONE_TOP);
  }
  for (float x : {-3.5f, -6.5f}) B(p, {1.0f, 5.4f, 1.0f}, {x, 2.7f, 0}, STONE);
  B(p, {9.0f, 0.5f, 1.2f}, {-5.1f, 5.6f, 0}, STONE_TOP);
  // The water lies at 5.88 m, above the 5.62 m of wadi_aqueduct, so it steps down where the two
  // channels meet.
  B(p, {9.0f, 0.08f, 0.7f}, {-5.1f, 5.88f, 0}, hex("#3C9AAE"));
  for (float s : {-1.0f, 1.0f}) B(p, {9.0f, 0.3f, 0.16f}, {-5.1f, 6.0f, s * 0.5f}, STONE);
  return p.bytes("wadi_noria_base");
}

std::string wadi_noria_wheel() {
  Painted p;
  const float R = 2.8f;
  const int n = 16;
  for (int i = 0; i < n; ++i) {
    // a is the angle of a paddle and am the middle of the rim piece between it and the next.
    float a = 2 * m::PI_F * float(i) / n, am = a + m::PI_F / n;
    // The chord between neighbouring paddles, 5.6 * sin(11.25 degrees) or about 1.09 m, plus 5 cm
    // so the rim pieces overlap.
    float seg = 2 * R * std::sin(m::PI_F / n) + 0.05f;
    for (float x : {-0.35f, 0.35f})
      B(p, {0.14f, 0.16f, seg}, {x, R * std::sin(am), R * std::cos(am)}, WOOD, {-glm::degrees(am) + 90, 0, 0});
    // Paddles reach out to 3.1 m from the axle. With the axle at 2.9 m they come up to 6.0 m,
    // above the channel's water, and dip 0.2 m below the base's origin.
    B(p, {0.9f, 0.35f, 0.4f}, {0, (R + 0.1f) * std::sin(a), (R + 0.1f) * std::cos(a)}, WOOD_LIGHT, {-glm::degrees(a), 0, 0});
  }
  for (int i = 0; i < 4; ++i) B(p, {0.12f, 2 * R, 0.12f}, {0, 0, 0}, WOOD, {45.0f * float(i), 0, 0});
  C(p, 0.25f, 0.25f, 1.6f, {0, 0, 0}, IRON, 8, {0, 0, 90});
  return p.bytes("wadi_noria_wheel");
}

// One 4.5 m span of the aqueduct, running from x = 0 to its pier at x = -4.5.
std::string wadi_aqueduct() {
  Painted p;
  // A single pier at the far end, so spans placed 4.5 m apart share piers instead of doubling
  // them. The first span needs something else to hold its x = 0 end.
  B(p, {1.0f, 5.0f, 1.1f}, {-4.5f, 2.5f, 0}, STONE);
  B(p, {1.2f, 0.3f, 1.3f}, {-4.5f, 0.15f, 0}, STONE_DARK);
  const int n = 5;
  for (int i = 0; i < n; ++i) {
    float a = m::PI_F * (float(i) + 0.5f) / n;
    B(p, {0.8f, 0.5f, 1.0f}, {-2.25f - 1.75f * std::cos(a), 3.3f + 1.2f * std::sin(a), 0}, STONE.darkened(0.04f),
      {0, 0, glm::degrees(a) - 90});
  }
  // 4.6 m long for a 4.5 m span, so neighbouring channels overlap by 0.1 m and show no crack.
  B(p, {4.6f, 0.6f, 1.2f}, {-2.25f, 5.3f, 0}, STONE_TOP);
  B(p, {4.6f, 0.08f, 0.7f}, {-2.25f, 5.62f, 0}, hex("#3C9AAE"));
  for (float s : {-1.0f, 1.0f}) B(p, {4.6f, 0.3f, 0.16f}, {-2.25f, 5.75f, s * 0.5f}, STONE);
  return p.bytes("wadi_aqueduct");
}

std::string wadi_cistern() {
  Painted p;
  const int n = 14;
  for (int i = 0; i < n; ++i) {
    float a = 2 * m::PI_F * float(i) / n;
    B(p, {1.16f, 1.3f, 0.4f}, {2.4f * std::sin(a), 0.65f, 2.4f * std::cos(a)}, STONE.blend(STONE_DARK, 0.3f + 0.3f * jitter(i, 121)),
      {0, glm::degrees(a), 0});
  }
  C(p, 2.6f, 2.6f, 0.12f, {0, 1.34f, 0}, STONE_TOP, 14);
  C(p, 2.2f, 2.2f, 0.06f, {0, 1.1f, 0}, hex("#2F7F8E"), 14);
  // Three steps going down away from the wall, with tops at 0.9, 0.6 and 0.3 m.
  for (int i = 0; i < 3; ++i) B(p, {1.2f, 0.3f, 0.5f}, {2.9f + 0.45f * float(i), 0.15f + 0.3f * float(2 - i), 0}, STONE_DARK);
  return p.bytes("wadi_cistern");
}

// A tomb front cut into the east cliff, facing +z.
std::string wadi_facade(bool b) {
  Painted p;
  const Color face = hex("#D08A5C"), cut = hex("#B06E48"), dark = hex("#3A2418");
  float W = b ? 9.0f : 11.0f, H = b ? 11.0f : 13.5f;
  // The rock behind is wider and taller than the face by 3 m and 2 m, giving a border that can
  // sink into the cliff.
  B(p, {W + 3, H + 2, 2.0f}, {0, (H + 2) / 2, -1.2f}, ROCK);
  B(p, {W, H, 0.6f}, {0, H / 2, 0}, face);
  int cols = b ? 2 : 4;
  for (int i = 0; i < cols; ++i) {
    // Columns spread evenly, 1 m in from the sides: at -4.5, -1.5, 1.5 and 4.5 for the wide front,
    // which clears the 2 m doorway. Dividing by cols - 1 needs at least two columns.
    float x = -W / 2 + 1.0f + (W - 2.0f) * float(i) / float(cols - 1);
    B(p, {0.7f, H * 0.55f, 0.4f}, {x, H * 0.3f, 0.4f}, cut);
    B(p, {1.0f, 0.4f, 0.55f}, {x, H * 0.6f, 0.45f}, face.lightened(0.1f));
  }
  B(p, {2.0f, 3.2f, 0.4f}, {0, 1.6f, 0.35f}, dark);
  B(p, {2.8f, 0.4f, 0.6f}, {0, 3.4f, 0.45f}, face.lightened(0.12f));
  B(p, {W - 0.6f, 0.5f, 0.7f}, {0, H * 0.64f, 0.45f}, cut);
  if (b) {
    p.add(prim::prism({W * 0.7f, 2.0f, 0.6f}), at({0, H * 0.64f + 1.25f, 0.4f}), face, 0.18f);
  } else {
    for (int i = 0; i < 5; ++i) {
      float x = -W / 2 + 0.9f + (W - 1.8f) * float(i) / 4;
      // Three blocks of 1.2, 0.9 and 0.6 m stacked on one another form a stepped crenel.
      for (int s = 0; s < 3; ++s) B(p, {1.2f - 0.3f * float(s), 0.5f, 0.5f}, {x, H - 1.2f + 0.5f * float(s), 0.35f}, face.lightened(0.05f));
    }
  }
  return p.bytes(b ? "wadi_facade_b" : "wadi_facade_a");
}

// A banded depth post with a lamp cage; the lamp glows.
std::string wadi_post() {
  Painted p;
  B(p, {0.6f, 0.25f, 0.6f}, {0, 0.12f, 0}, STONE_DARK);
  for (int i = 0; i < 6; ++i) B(p, {0.22f, 0.4f, 0.22f}, {0, 0.45f + 0.4f * float(i), 0}, i % 2 ? hex("#C9352B") : hex("#F2EDE0"));
  B(p, {0.5f, 0.08f, 0.5f}, {0, 2.7f, 0}, IRON);
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f}) B(p, {0.05f, 0.45f, 0.05f}, {sx * 0.2f, 2.95f, sz * 0.2f}, IRON);
  B(p, {0.52f, 0.1f, 0.52f}, {0, 3.2f, 0}, IRON);
  // Painted keeps one lamp colour and energy per model and the last call to glow wins, so a second
  // lamp in another colour would repaint this one. The globe spans 2.79 to 3.11 m, between the
  // cage's two plates.
  p.glow(prim::sphere(0.16f, 8, 5), at({0, 2.95f, 0}), hex("#FFC65A"), 1.1f);
  return p.bytes("wadi_post");
}

std::string wadi_log() {
  Painted p;
  C(p, 0.2f, 0.24f, 2.8f, {0, 0, 0}, hex("#6E5238"), 7, {0, 0, 90});
  // The pale sawn face sits just proud of the +x end; the other end keeps the bark colour.
  C(p, 0.19f, 0.19f, 0.04f, {1.41f, 0, 0}, hex("#C9A877"), 7, {0, 0, 90});
  C(p, 0.05f, 0.09f, 0.8f, {0.4f, 0.15f, 0.3f}, hex("#5B4A3C"), 5, {50, 0, 20});
  return p.bytes("wadi_log");
}

void wadi(Emit& out) {
  // One map serves the bed, the water and the dam's apron, so they agree on the course and width
  // of the flow. The other models take nothing from it.
  MapData m = MapData::build(1, "wadi");
  auto put = [&](const std::string& name, std::string bytes) { out.push_back({"map/" + name, std::move(bytes)}); };
  put("wadi_bed.glb", wadi_bed(m));
  put("wadi_water.glb", wadi_water(m));
  put("wadi_cliffs.glb", wadi_cliffs());
  put("wadi_dam.glb", wadi_dam(m));
  put("wadi_gate.glb", wadi_gate());
  put("wadi_spill.glb", wadi_spill());
  put("wadi_sink.glb", wadi_sink());
  put("wadi_sink_water.glb", wadi_sink_water());
  put("wadi_island.glb", wadi_island());
  put("wadi_bridge.glb", wadi_bridge());
  put("wadi_winch_house.glb", wadi_winch_house());
  put("wadi_capstan_base.glb", wadi_capstan_base());
  put("wadi_capstan.glb", wadi_capstan());
  put("wadi_pulley.glb", wadi_pulley());
  put("wadi_noria_base.glb", wadi_noria_base());
  put("wadi_noria_wheel.glb", wadi_noria_wheel());
  put("wadi_aqueduct.glb", wadi_aqueduct());
  put("wadi_cistern.glb", wadi_cistern());
  put("wadi_facade_a.glb", wadi_facade(false));
  put("wadi_facade_b.glb", wadi_facade(true));
  put("wadi_post.glb", wadi_post());
  put("wadi_log.glb", wadi_log());
}

// The constructor runs during static initialisation and receives the name and the function. It
// stands last so that the colour constants above, initialised in order of definition, are ready
// before it.
Register reg("wadi", wadi);

}  // namespace

}  // namespace artgen
