// The souq: a walled market square of 48 m with a gateway in each side, a
// tower at each corner, and houses, stalls and awnings around the mine.
#include <algorithm>

#include "core/qmath.hpp"
#include "sim/map_build.hpp"

namespace qv::mapb {

namespace {
// Indexed by quarter in _souq, so there must be one colour for each of the four.
constexpr std::string_view kCloth[4] = {"#C9452F", "#EDBB3B", "#2F9488", "#3F6FE0"};

// Pushed radially out until the larger coordinate reaches 28.5: outside the walls.
Vec2 out(Vec2 p) {
  // Distance is measured on the larger axis because the walls form a square. (20, 10) gives 20 and
  // is scaled by 1.425 to (28.5, 14.25), which keeps its direction from the centre.
  double far = std::max(m::abs(p.x), m::abs(p.y));
  // The test against zero keeps the origin from dividing by zero; it comes back unchanged, as do
  // points already far enough out.
  if (far < 28.5 && far > 0.0) return p * (28.5 / far);
  return p;
}
}  // namespace

void _souq(MapData& m, Rng& rng) {
  const double w = MapData::SOUQ_HALF;
  m.theme = theme_of({"#ECBE7E", "#E2B070", "#D6A262", "#F2CA90", "#C08A56", "#F2B98A", "#FFE6CC",
                      1.0, "#FFD9B4", 1.15, -34.0, 42.0, 0.0});

  item(m, "paving", Vec2(0.0, 0.0), 0.0, w);
  item(m, "square", Vec2(0.0, 0.0), 0.0, 8.5);
  circle(m, Vec2(0.0, 0.0), 2.5, "mine");
  // A wall piece must run from the edge of the gateway to the corner: centre mid and half length
  // seg cover exactly SOUQ_GATE to w. With both signs of s that makes two pieces a side with the
  // gateway open between them.
  const double seg = (w - MapData::SOUQ_GATE) / 2.0, mid = MapData::SOUQ_GATE + seg;
  for (double s : {-1.0, 1.0}) {
    rect(m, Vec2(s * mid, -w), Vec2(seg, 0.6), "wall").tall = true;
    rect(m, Vec2(s * mid, w), Vec2(seg, 0.6), "wall").tall = true;
    rect(m, Vec2(-w, s * mid), Vec2(0.6, seg), "wall").tall = true;
    rect(m, Vec2(w, s * mid), Vec2(0.6, seg), "wall").tall = true;
  }
  for (Vec2 c : {Vec2(-w, -w), Vec2(-w, w), Vec2(w, -w), Vec2(w, w)}) circle(m, c, 1.9, "tower");
  const Vec2 along(MapData::SOUQ_GATE, 0.6), across(0.6, MapData::SOUQ_GATE);
  // North, east, south, west. The flag says whether the wall runs along x, which picks the half
  // size of the gate and its turn.
  const std::pair<Vec2, bool> gates[4] = {
      {Vec2(0.0, -w), true}, {Vec2(w, 0.0), false}, {Vec2(0.0, w), true}, {Vec2(-w, 0.0), false}};
  for (int i = 0; i < 4; ++i) {
    auto [c, on_x] = gates[i];
    m.gates.push_back({c, on_x ? along : across, false});
    // The index i is also the order in which the gates were pushed, so the drawn gate and its
    // entry in m.gates stay paired.
    item(m, "gate", c, on_x ? 0.0 : 90.0, 1.0, i);
  }
  // Signs that mirror one set of numbers into four quarters: q = 1 is (1, -1), so its second house
  // stands at (17, -7.4).
  const int quarters[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (int q = 0; q < 4; ++q) {
    double qx = quarters[q][0], qy = quarters[q][1];
    rect(m, Vec2(8 * qx, 8 * qy), Vec2(2.2, 2.2), "house").height = 3.2;
    rect(m, Vec2(17 * qx, 7.4 * qy), Vec2(2.6, 1.8), "house").height = 2.7;
    rect(m, Vec2(7.4 * qx, 17 * qy), Vec2(1.8, 2.6), "house").height = 2.9;
    rect(m, Vec2(21.6 * qx, 13.2 * qy), Vec2(0.9, 1.5), "stall").color = std::string(kCloth[q]);
    // Two places on in the cloth table, so the two stalls of a quarter differ: q = 0 takes colour
    // 0 for the first and colour 2 here.
    rect(m, Vec2(13.2 * qx, 21.6 * qy), Vec2(1.5, 0.9), "stall").color =
        std::string(kCloth[(q + 2) % 4]);
    MapZone& a = reeds(m, Vec2(12.3 * qx, 7.6 * qy), 2.0, 3.2);
    // An awning is a reeds zone with this flag set; the flags and colour go in through the
    // reference that reeds returns.
    a.awning = true;
    a.color = std::string(kCloth[(q + 2) % 4]);
    torch(m, Vec2(5.2 * qx, 5.2 * qy));
    pot_like(m, rng, "barrels", Vec2(22 * qx, 9.6 * qy));
    pot_like(m, rng, "pot", Vec2(4.8 * qx, 10.6 * qy));
  }
  static constexpr double lanes[4][4] = {
      {0, -16.5, 2.6, 4.4}, {16.5, 0, 4.4, 2.6}, {0, 16.5, 2.6, 4.4}, {-16.5, 0, 4.4, 2.6}};
  // One awning on each lane between a gateway and the square, its longer extent along the lane.
  for (const auto& l : lanes) {
    MapZone& a = reeds(m, Vec2(l[0], l[1]), l[2], l[3]);
    a.awning = true;
    a.plain = true;
    a.color = "#C9452F";
  }
  static constexpr double palms[12][2] = {{-36, -36}, {36, -36}, {-36, 36},   {36, 36},
                                          {-6, -37},  {7, 37.5}, {-37.5, 7},  {37, -6},
                                          {-30, -29}, {30.5, 29}, {29, -31},  {-29.5, 30.5}};
  for (const auto& p : palms) palm(m, rng, Vec2(p[0], p[1]));
  static constexpr double boulders[8][3] = {{-33, -8, 1.3}, {33, 9, 1.3},   {-9, 33, 1.2},
                                            {9.5, -33, 1.2}, {-38, 22, 1.4}, {38, -22, 1.4},
                                            {22, 38, 1.1},  {-22, -38.5, 1.1}};
  for (const auto& b : boulders) boulder(m, rng, Vec2(b[0], b[1]), b[2]);
  quicksand(m, Vec2(-34.0, 31.0), 4.2, 3.2);
  quicksand(m, Vec2(34.0, -31.0), 4.2, 3.2);
  static constexpr double torches[8][2] = {{-4.6, -27}, {4.6, -27}, {-4.6, 27}, {4.6, 27},
                                           {-27, -4.6}, {-27, 4.6}, {27, -4.6}, {27, 4.6}};
  for (const auto& t : torches) torch(m, Vec2(t[0], t[1]));
}

// Places go through m.clear with a radius that suits what stands there, from 1.4 for a crate to
// 2.2 for a spawn or a giant. The number closing a chest entry is its tier.
void _souq_markers(MapData& m, Rng& rng) {
  for (Vec2 p : MapData::_ring(38, 10, 0)) m.spawns.push_back(m.clear(p, 2.2));
  // A ring of 31 cuts inside the square near the diagonals: at 54 degrees the larger coordinate is
  // about 25.1, so out pushes the point to 28.5 before it is cleared.
  for (Vec2 p : MapData::_ring(31, 10, 18)) m.chests.push_back({m.clear(out(p), 2.0), 0});
  static constexpr double t1[6][2] = {{-17.6, -17.6}, {-17.6, 17.6}, {17.6, 17.6},
                                      {0, -12},       {0, 12},       {12, 0}};
  for (const auto& p : t1) m.chests.push_back({m.clear(Vec2(p[0], p[1]), 2.0), 1});
  static constexpr double t2[3][2] = {{17.6, -17.6}, {-6, 0}, {6, 0}};
  for (const auto& p : t2) m.chests.push_back({m.clear(Vec2(p[0], p[1]), 2.0), 2});
  for (Vec2 p : MapData::_ring(34.5, 10, 18)) {
    // The shift south comes before out, so it cannot leave a camp short of the 28.5 line.
    m.camps.push_back({m.clear(out(p + Vec2(0.0f, 3.0f)), 1.6), {"ghoul", "ghoul", "ghoul"}});
  }
  for (Vec2 p : MapData::_ring(30, 10, 0)) m.camps.push_back({m.clear(out(p), 1.6), {"ghoul", "ghoul"}});
  static constexpr double c6[6][2] = {{0, -20.5},     {20.5, 0},      {0, 20.5},
                                      {-20.5, -20.5}, {-20.5, 20.5},  {20.5, 20.5}};
  for (int i = 0; i < 6; ++i) {
    std::vector<std::string> k = i % 2 == 0 ? std::vector<std::string>{"brute", "ghoul", "ghoul"}
                                            : std::vector<std::string>{"warlock", "ghoul", "ghoul"};
    m.camps.push_back({m.clear(Vec2(c6[i][0], c6[i][1]), 1.8), std::move(k)});
  }
  static constexpr double c1[6][2] = {{-12.3, -12.6}, {12.3, -12.6}, {-12.3, 12.6},
                                      {12.3, 12.6},   {0, -6.2},     {0, 6.2}};
  for (int i = 0; i < 6; ++i) {
    m.camps.push_back({m.clear(Vec2(c1[i][0], c1[i][1]), 1.8), {i % 2 == 0 ? "brute" : "warlock"}});
  }
  // The first giant stands 3 off on both axes from the tier 2 chest at (17.6, -17.6).
  static constexpr double giants[3][2] = {{20.6, -20.6}, {-19.5, 0}, {-4.2, 5.4}};
  for (const auto& g : giants) m.camps.push_back({m.clear(Vec2(g[0], g[1]), 2.2), {"giant"}});
  for (Vec2 p : MapData::_ring(40.5, 12, 15)) m.crates.push_back(m.clear(p, 1.4));
  for (Vec2 p : MapData::_ring(33, 10, 0)) {
    // Two statements fix the order of the draws; as arguments of one call their order would be up
    // to the compiler.
    double dx = rng.randf_range(-2.0, 2.0);
    double dy = rng.randf_range(-2.0, 2.0);
    m.crates.push_back(m.clear(out(p + Vec2(dx, dy)), 1.4));
  }
}

}  // namespace qv::mapb
