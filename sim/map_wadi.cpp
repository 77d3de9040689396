// The wadi: a 200 m valley with a dry river bed that floods. Dam and winches
// in the north, the river splitting round the island of the mine, a sink in
// the south; village and orchard, canyon, nomad camp and ruins around it.
#include <algorithm>

#include "core/qmath.hpp"
#include "sim/map_build.hpp"

namespace qv::mapb {

namespace {

using K = std::vector<std::string>;

// Lets point tables be written as plain doubles, which Vec2 then takes in without a cast at each
// entry.
std::vector<Vec2> pts(std::initializer_list<std::pair<double, double>> list) {
  std::vector<Vec2> out;
  for (auto [x, y] : list) out.emplace_back(x, y);
  return out;
}

// Lays the river as a chain. _flow_run returns the distance reached at the end of its run, and
// that value starts the next run, so distance grows without a break from the pool to the sink.
// flow_top and flow_foot mark where the river splits and joins again; the flood posts, chests and
// crates further down are placed by these distances.
void river(MapData& m) {
  double d = m._flow_run(pts({{0, -98.5}, {0, -92.5}}), MapData::WADI_POOL, 0.0);
  d = m._flow_run(MapData::_smooth(pts({{0, -92.5}, {4, -86}, {12, -77}, {12.5, -66}, {4, -57},
                                        {-8, -49}, {-14.5, -39}, {-12, -28}, {-4, -21}, {0, -17}})),
                  MapData::WADI_W, d);
  m.flow_top = d;
  double foot = d;
  for (double side : {-1.0, 1.0}) {
    std::vector<Vec2> arm;
    // Half a circle in 24 steps of 7.5 degrees: i = 0 is the north point (0, -R), i = 12 is (side
    // * R, 0) and i = 24 is the south point (0, R).
    for (int i = 0; i <= 24; ++i) {
      double a = m::PI * i / 24.0;
      arm.emplace_back(side * MapData::WADI_RING * m::sin(a), -MapData::WADI_RING * m::cos(a));
    }
    // Both arms start from the same d. They are mirror images and equally long, so it does not
    // matter that the second pass overwrites foot.
    foot = m._flow_run(arm, MapData::WADI_MOAT, d, true);
  }
  m.flow_foot = foot;
  // Carries on from foot, so the total counts the way round the island once, not twice.
  m.flow_len = m._flow_run(MapData::_smooth(pts({{0, 17}, {3, 23}, {11, 31}, {15.5, 42}, {12, 53},
                                                 {2, 60}, {-10, 67}, {-14, 77}, {-9, 85}, {0, 90.5}})),
                           MapData::WADI_W, foot);
  // Comes after the last run, as the index has to cover the whole river. The callers of flow_near
  // in this file run after it.
  m._flow_index();
}

void drawn_thing(MapData& m, Rng& rng, std::string_view kind, Vec2 pos, double solid, double s0,
                 double span, int variant) {
  // Two named draws, turn first and then size, because C++ leaves the order of argument evaluation
  // open and the result of a seed would hang on it. With s0 0.7 and span 0.5 the size lies between
  // 0.7 and 1.2.
  double rot = 360.0 * rng.randf();
  double scale = s0 + span * rng.randf();
  MapData::_thing(m, kind, pos, solid, rot, scale, variant);
}

}  // namespace

// The point given need only be near the river: flow_near supplies the centre and the direction of
// flow, and the bridge is laid square to that, 6.6 to either side. For a flow straight south, down
// is (0, 1), across is (-1, 0) and the turn comes to -90 degrees.
void _wadi_bridge(MapData& m, Vec2 at) {
  auto [c, down] = m.flow_near(at);
  Vec2 across(-down.y, down.x);
  m.bridges.push_back({c - across * 6.6, c + across * 6.6, 2.1});
  item(m, "wadi_bridge", c, m::rad_to_deg(m::atan2(across.x, -across.y)), 1.0, 0);
}

// The order of the blocks matters. river comes first because the bridges, the water wheel, the
// palms on the banks and the flood posts ask it for places; the sweep of tufts and bushes comes
// last because it tests against what has been built by then. In between, moving a block that draws
// from rng changes the blocks after it.
void _wadi(MapData& m, Rng& rng) {
  m.big = true;
  // Sim::setup takes this as the opening storm radius.
  m.half = MapData::WADI_HALF;
  m.bound = MapData::WADI_HALF - 2.5;
  // Above zero this replaces the match length in Sim::setup.
  m.match_time = MapData::WADI_TIME;
  m.theme = theme_of({"#D9B97F", "#E4C78F", "#C49F63", "#CEAF75", "#B08A58", "#A9C4D2", "#E6EEF2",
                      1.0, "#FFE0AC", 1.25, -46.0, -34.0, 0.0});
  river(m);

  for (Vec2 at : pts({{12.5, -71}, {-13.5, -34}, {14, 47}, {-12, 74}, {-17, 0}, {17, 0}})) {
    _wadi_bridge(m, at);
  }

  // Centre -101.5 and half depth 3 put the south face at y -98.5, the point where the river
  // starts.
  rect(m, Vec2(0.0, -101.5), Vec2(31.0, 3.0), "dam");
  item(m, "dam", Vec2(0.0, MapData::WADI_DAM));
  for (size_t i = 0; i < MapData::WINCHES.size(); ++i) {
    // Drawn 3.4 north of the point in WINCHES. _wadi_markers puts the sluice cache on the point
    // itself, so the two must be kept in step. The variant is the index of the winch.
    MapData::_thing(m, "winch", MapData::WINCHES[i] + Vec2(0.0f, -3.4f), 1.2, 0, 1, static_cast<int>(i));
  }
  MapData::_thing(m, "sink", MapData::WADI_SINK, 5.6);

  item(m, "island", Vec2(0.0, 0.0), 0.0, MapData::WADI_ISLE);
  circle(m, Vec2(0.0, 0.0), 2.5, "mine");
  for (Vec2 p : MapData::_ring(7.6, 4, 45)) circle(m, p, 0.65, "pillar").lit = true;
  // The angles leave 20 degrees free on both sides of the four axes, so no palm stands where the
  // two island bridges at (-17, 0) and (17, 0) lead in. The distance varies between 10.4 and 11.2.
  for (double a : {20.0, 70.0, 110.0, 160.0, 200.0, 250.0, 290.0, 340.0}) {
    double r = 10.4 + 0.8 * rng.randf();
    palm(m, rng, MapData::_pol(r, a));
  }
  MapData::_thing(m, "column_down", MapData::_pol(5.4, 135), 1.0, 30, 0.9, 0);

  // Water wheel and aqueduct.
  Vec2 q = m.flow_near(Vec2(-16.0f, -38.0f)).first;
  // The wheel hangs on the river: its centre is 5.3 west of the nearest point of the centre line,
  // and the posts, duct and cistern are all placed from it. A change to the river table moves the
  // whole group.
  Vec2 wheel(double(q.x) - 5.3, double(q.y));
  MapData::_thing(m, "noria", wheel, 1.9);
  circle(m, wheel + Vec2(0.0f, -2.2f), 0.8, "solid");
  circle(m, wheel + Vec2(0.0f, 2.2f), 0.8, "solid");
  circle(m, wheel + Vec2(-3.5f, 0.0f), 0.55, "solid");
  circle(m, wheel + Vec2(-6.5f, 0.0f), 0.55, "solid");
  Vec2 duct_from = wheel + Vec2(-9.6f, 0.0f);
  Vec2 duct_to(-57.0f, wheel.y);
  // The length of the duct goes in where other items pass a size of 1.
  item(m, "aqueduct", duct_from, 0.0, duct_from.distance_to(duct_to));
  // Posts every 4.5 going west, stopping more than 1 short of the cistern end. A duct from x -35
  // would get them at -39.5, -44, -48.5 and -53; the next, -57.5, is past the limit of -56.
  for (double x = double(duct_from.x) - 4.5; x > double(duct_to.x) + 1.0; x -= 4.5) {
    circle(m, Vec2(x, double(wheel.y)), 0.6, "solid");
  }
  MapData::_thing(m, "cistern", duct_to + Vec2(-2.6f, 0.0f), 2.4);

  // Village.
  static constexpr double houses[6][5] = {{-38, -66, 3.0, 2.3, 3.3}, {-47, -60, 2.6, 2.1, 2.8},
                                          {-50, -72, 3.2, 2.4, 3.6}, {-40, -77, 2.4, 2.0, 2.7},
                                          {-58, -66, 2.5, 2.0, 3.0}, {-31, -58, 2.4, 1.9, 2.6}};
  for (const auto& h : houses) rect(m, Vec2(h[0], h[1]), Vec2(h[2], h[3]), "house").height = h[4];
  rect(m, Vec2(-44.0, -83.0), Vec2(7.0, 0.35), "wall");
  rect(m, Vec2(-62.5, -72.0), Vec2(0.35, 5.5), "wall");
  rect(m, Vec2(-30.0, -70.0), Vec2(0.35, 4.0), "wall");
  MapData::_thing(m, "well", Vec2(-44.0, -69.5), 1.4, 0, 0.9, 0);
  MapData::_thing(m, "cart", Vec2(-34.0, -64.0), 1.2, 60, 1, 2);
  for (Vec2 p : pts({{-41, -62}, {-52, -64}, {-36, -73}, {-55, -60}})) {
    // The two western points, at -52 and -55, get pots and the other two get barrels.
    pot_like(m, rng, p.x < -45.0f ? "pot" : "barrels", p);
  }
  for (Vec2 p : pts({{-45, -66}, {-35, -61.5}, {-53, -69}})) torch(m, p);
  MapData::_thing(m, "carpet", Vec2(-44.0, -65.0), 0, 90, 1, 2);

  // Orchard.
  for (int row = 0; row < 6; ++row) {
    for (int col = 0; col < 5; ++col) {
      // Odd rows are shifted by 3.2, about half the spacing of 6.5, so the trees stand staggered:
      // row 1, column 0 is at (-84.8, -40). The jitter of 0.6 leaves at least 5.3 between
      // neighbours in a row.
      double x = -88.0 + 6.5 * col + (row % 2 == 1 ? 3.2 : 0.0), y = -46.0 + 6.0 * row;
      double dx = rng.randf_range(-0.6, 0.6);
      double dy = rng.randf_range(-0.6, 0.6);
      palm(m, rng, Vec2(x + dx, y + dy));
    }
  }
  reeds(m, Vec2(-73.0, -31.0), 5.5, 3.6).field = true;
  reeds(m, Vec2(-79.0, -19.0), 5.0, 3.2).field = true;

  // Canyon.
  static constexpr double mesas[11][3] = {{38, -84, 4.2}, {47, -78, 3.0}, {61, -86, 4.6},
                                          {74, -72, 3.8}, {83, -62, 3.0}, {54, -64, 3.4},
                                          {40, -46, 3.6}, {33, -55, 2.6}, {72, -30, 3.2},
                                          {86, -22, 2.8}, {60, -40, 2.6}};
  for (const auto& r : mesas) circle(m, Vec2(r[0], r[1]), r[2], "rock").mesa = true;
  const Vec2 arch(64.0f, -55.0f);
  // The arch gets a solid radius of 0 so that one can walk under it; the two circles below block
  // at its feet.
  MapData::_thing(m, "rock_arch", arch, 0, 35, 1, 0);
  // The sine is negated because y grows to the south. For 35 degrees this is about (0.82, -0.57),
  // and the feet come to about (68.6, -58.2) and (59.4, -51.8), with 7.2 free between them. The
  // turn here must equal the one passed to the arch.
  Vec2 along(m::cos(m::deg_to_rad(35.0)), -m::sin(m::deg_to_rad(35.0)));
  for (double s : {-5.6, 5.6}) circle(m, arch + along * s, 2.0, "solid");
  static constexpr double hoodoos[4][3] = {{48, -91, 1.0}, {78, -45, 0.9}, {30, -68, 0.8}, {90, -40, 1.1}};
  for (const auto& h : hoodoos) {
    double rot = 360.0 * rng.randf();
    // The solid radius follows the size: 0.96 for the hoodoo of size 0.8.
    MapData::_thing(m, "hoodoo", Vec2(h[0], h[1]), 1.2 * h[2], rot, h[2], 0);
  }
  MapData::_thing(m, "bones", Vec2(79.0, -43.0), 1.5, 40, 1, 0);
  for (Vec2 p : pts({{44, -71}, {58, -80}, {69, -64}, {79, -55}, {46, -52}})) {
    double rot = 360.0 * rng.randf();
    double scale = 0.9 + 0.4 * rng.randf();
    int v = whole_mod(rng, 3);
    MapData::_thing(m, "crystal", p, 0.6, rot, scale, v);
  }

  // Nomad camp.
  static constexpr double tents[5][3] = {
      {-46, 56, 20}, {-56, 47, -40}, {-38, 66, 150}, {-60, 62, 80}, {-50, 72, -120}};
  for (const auto& t : tents) circle(m, Vec2(t[0], t[1]), 1.9, "tent").rot = t[2];
  circle(m, Vec2(-49.0, 62.0), 0.8, "fire");
  circle(m, Vec2(-57.0, 55.0), 0.8, "fire");
  MapData::_thing(m, "cart", Vec2(-40.0, 50.0), 1.2, 200, 1, 3);
  MapData::_thing(m, "cart", Vec2(-66.0, 52.0), 1.2, 130, 1, 4);
  MapData::_thing(m, "well", Vec2(-46.0, 45.0), 1.4, 0, 0.9, 0);
  MapData::_thing(m, "carpet", Vec2(-52.0, 59.0), 0, 30, 1, 1);
  MapData::_thing(m, "carpet", Vec2(-44.0, 63.0), 0, -40, 1, 3);
  for (Vec2 p : pts({{-43, 58}, {-58, 59}, {-52, 66}})) pot_like(m, rng, "barrels", p);
  quicksand(m, Vec2(-28.0, 38.0), 5.0, 3.6);
  quicksand(m, Vec2(-76.0, 80.0), 5.0, 3.6);
  quicksand(m, Vec2(-70.0, 22.0), 4.4, 3.2);

  // Ruins.
  static constexpr double ruins[6][4] = {{40, 54, 5, 0.55},   {36, 59, 0.55, 4.5}, {62, 74, 4.5, 0.55},
                                         {66, 69, 0.55, 4},   {58, 52, 3.5, 0.55}, {42, 76, 0.55, 3.2}};
  for (const auto& r : ruins) rect(m, Vec2(r[0], r[1]), Vec2(r[2], r[3]), "ruin");
  for (int k = 0; k < 4; ++k) {
    // Pairs at x 46.2 and 53.8, going north from y 46 in steps of 6; those at y 40 and 28 are lit.
    for (double off : {-3.8, 3.8}) circle(m, Vec2(50.0 + off, 46.0 - 6.0 * k), 0.65, "pillar").lit = k % 2 == 1;
  }
  static constexpr double arches[2][4] = {{50, 85, 0, 0}, {73, 57, 90, 1}};
  for (const auto& a : arches) {
    Vec2 c(a[0], a[1]);
    MapData::_thing(m, "arch", c, 0, a[2], 1.3, static_cast<int>(a[3]));
    // The same rule as for the rock arch, with the turn read from the table: 0 sets the feet east
    // and west of the centre, 90 sets them north and south. They leave a passage of 4.52.
    Vec2 dir(m::cos(m::deg_to_rad(a[2])), -m::sin(m::deg_to_rad(a[2])));
    for (double s : {-2.86, 2.86}) circle(m, c + dir * s, 0.6, "solid");
  }
  static constexpr double cols[5][3] = {{57, 63, 30}, {44, 68, 110}, {64, 82, 70}, {52, 58, 160}, {74, 76, 20}};
  for (const auto& c : cols) MapData::_thing(m, "column_down", Vec2(c[0], c[1]), 1.2, c[2], 1, 0);
  MapData::_thing(m, "wreck", Vec2(29.0, 52.0), 2.4, 160, 1, 0);

  // East cliff.
  item(m, "facade", Vec2(99.3, 33.0), -90.0, 1.0, 0);
  item(m, "facade", Vec2(99.3, 48.5), -90.0, 1.0, 1);
  static constexpr double rubble[3][3] = {{33, 68, 1.3}, {70, 88, 1.2}, {80, 64, 1.1}};
  for (const auto& r : rubble) circle(m, Vec2(r[0], r[1]), r[2], "rubble").rot = 360.0 * rng.randf();

  static constexpr double boulders[22][3] = {
      {28, -18, 1.3}, {-28, -10, 1.2}, {30, 14, 1.2},   {-30, 18, 1.3},  {22, 70, 1.3},
      {-26, 86, 1.2}, {-60, 10, 1.4},  {62, 18, 1.4},   {-82, 40, 1.3},  {84, 36, 1.3},
      {-20, -88, 1.1}, {26, -96, 1.1}, {-70, -88, 1.3}, {88, -88, 1.3},  {-90, 88, 1.3},
      {90, 90, 1.2},  {44, 24, 1.1},   {-44, -24, 1.1}, {18, -40, 1.0},  {-20, 40, 1.0},
      {-36, 0, 1.2},  {38, -2, 1.2}};
  for (const auto& b : boulders) boulder(m, rng, Vec2(b[0], b[1]), b[2]);
  static constexpr double more[5][3] = {
      {-86, 64, 3.6}, {-78, 72, 2.8}, {88, 8, 3.4}, {-88, -66, 3.2}, {24, 90, 3.0}};
  for (const auto& r : more) circle(m, Vec2(r[0], r[1]), r[2], "rock").mesa = true;

  // Palms along the river: segments are walked by index, the list grows not.
  for (size_t i = 0; i < m.flow.size(); ++i) {
    const FlowSeg s = m.flow[i];
    // Skipped before the first draw, so the arms round the island and short segments use up no
    // random numbers.
    if (s.ring || s.len < 2.0) continue;
    if (rng.randf() < 0.45) continue;
    double side = rng.randf() < 0.5 ? 1.0 : -1.0;
    Vec2 mid = (s.a + s.b) * 0.5;
    // The segment turned by a quarter and brought to length 1: a flow straight south gives (1, 0).
    // side then picks the bank.
    Vec2 out = Vec2(double(s.b.y) - s.a.y, double(s.a.x) - s.b.x).normalized();
    Vec2 p = mid + out * (side * (7.4 + 2.6 * rng.randf()));
    // A point 7.4 to 10 off its own segment can still land near another bend, so the gap to the
    // bed is tested as well. A rejected point is dropped, not drawn again.
    if (!m.blocked(p, 1.4) && m.bed_gap(p) > 1.6 && m::abs(p.y) < 86.0 && p.length() > 23.2) {
      palm(m, rng, p);
    }
  }
  for (Vec2 p : pts({{60, -10}, {-62, 24}, {70, 44}, {-30, 80}, {36, -30}, {-22, -60}, {86, 76}, {-88, -8}})) {
    palm(m, rng, p);
  }
  for (Vec2 at : pts({{20, -62}, {-22, -50}, {25, -26}, {-26, -16}, {26, 14}, {-25, 26}, {25, 62},
                      {-24, 56}, {-26, 84}, {26, -84}})) {
    reeds(m, m.bank(at, 4.2, 0.6), 3.6, 2.8);
  }

  // Flood posts along the banks, then round the island.
  for (double d = 14.0; d < m.flow_len - 6.0; d += 21.0) {
    // Between these two distances the river has two arms, so one distance does not name one place.
    // The island gets its posts from the fixed angles below instead.
    if (d >= m.flow_top && d <= m.flow_foot) continue;
    for (double side : {-1.0, 1.0}) {
      // flow_point turns the distance into a place, and flow_near adds the direction needed to
      // step 6.2 sideways to the bank.
      auto [q2, down] = m.flow_near(m.flow_point(d));
      Vec2 post = q2 + Vec2(down.y, -down.x) * (side * 6.2);
      if (m.blocked(post, 0.8) || !(m.bed_gap(post) > 0.4)) continue;
      // Drawn after the tests, so a place that is ruled out costs no random number; about 7 in 10
      // of the rest get a post.
      if (rng.randf() < 0.7) {
        double rot = 360.0 * rng.randf();
        item(m, "flood_post", post, rot, 1.0, 0);
      }
    }
  }
  for (double a : {25.0, 155.0, 205.0, 335.0}) {
    double rot = 360.0 * rng.randf();
    item(m, "flood_post", MapData::_pol(22.4, a), rot, 1.0, 0);
  }

  MapData::_thing(m, "boat", Vec2(-21.0, 62.0), 0.9, 70, 0.9, 0);
  MapData::_thing(m, "boat", Vec2(22.0, -48.0), 0.9, -20, 0.9, 1);
  for (Vec2 p : pts({{-17, -34}, {8.5, -73}, {-6, 74}, {20, 44}, {-9, -88}, {9, -88}})) torch(m, p);

  for (int k = 0; k < 70; ++k) {
    double x = rng.randf_range(-92.0, 92.0);
    double y = rng.randf_range(-92.0, 92.0);
    // A solid radius of 0: tufts and bushes block nothing, so they can be scattered blindly here
    // and thinned out below.
    drawn_thing(m, rng, "tuft", Vec2(x, y), 0, 0.7, 0.5, k);
  }
  for (int k = 0; k < 30; ++k) {
    double x = rng.randf_range(-90.0, 90.0);
    double y = rng.randf_range(-90.0, 90.0);
    drawn_thing(m, rng, "bush", Vec2(x, y), 0, 0.8, 0.4, 3 + k % 3);
  }
  std::vector<DecorItem> kept;
  kept.reserve(m.decor.size());
  for (auto& d : m.decor) {
    // Thins the scatter in one pass at the end, so the number of draws above does not depend on
    // the map. Tufts and bushes in the bed, on the island or inside an obstacle go; other kinds
    // pass through, and the order of what stays is kept.
    if ((d.kind == "tuft" || d.kind == "bush") &&
        (m.bed_gap(d.pos) < 0.8 || d.pos.length() < MapData::WADI_ISLE + 1.0 || m.blocked(d.pos, 1.0))) {
      continue;
    }
    kept.push_back(std::move(d));
  }
  m.decor = std::move(kept);
}

// Needs a finished _wadi: it reads flow_foot and asks flow_point and bank for places. Things meant
// for dry ground go through m.bank, while the chests and crates placed by river distance are left
// in the bed.
void _wadi_markers(MapData& m, Rng& rng) {
  // Ten spawns, one every 36 degrees from 18. The camps in the loop below use the same angles, so
  // both must change together.
  for (int a = 0; a < 10; ++a) m.spawns.push_back(m.bank(MapData::_pol(83, 18 + 36.0 * a), 2.2, 8));
  for (Vec2 p : MapData::_ring(71, 10, 0)) m.chests.push_back({m.bank(p, 2.0), 0});
  // The lower two count from flow_foot, so they stay below the island if the upper river is made
  // longer or shorter.
  for (double d : {18.0, 57.0, m.flow_foot + 24.0, m.flow_foot + 62.0}) {
    m.chests.push_back({m.flow_point(d), 1});
  }
  for (Vec2 p : MapData::_ring(47, 4, 45)) m.chests.push_back({m.bank(p, 2.0), 1});
  m.chests.push_back({MapData::_pol(17, 40), 2});
  m.chests.push_back({MapData::_pol(17, 220), 2});
  m.chests.push_back({Vec2(0.0f, -90.0f), 2});

  const K g3{"ghoul", "ghoul", "ghoul"}, g2{"ghoul", "ghoul"};
  const K bgg{"brute", "ghoul", "ghoul"}, wgg{"warlock", "ghoul", "ghoul"};
  for (int a = 0; a < 10; ++a) {
    double s = 18.0 + 36.0 * a;
    // Two camps flank each spawn, 11 degrees to either side and a little further out; the third
    // stands on the same line, 11 nearer the centre.
    m.camps.push_back({m.bank(MapData::_pol(89, s - 11), 1.6), g3});
    m.camps.push_back({m.bank(MapData::_pol(89, s + 11), 1.6), g2});
    m.camps.push_back({m.bank(MapData::_pol(72, s), 1.6), g3});
  }
  int i = 0;
  for (Vec2 p : MapData::_ring(59, 8, 22.5)) m.camps.push_back({m.bank(p, 1.8), i++ % 2 == 0 ? bgg : wgg});
  i = 0;
  for (Vec2 p : MapData::_ring(43, 6, 0)) {
    m.camps.push_back({m.bank(p, 1.8), i++ % 2 == 0 ? K{"brute", "warlock"} : K{"brute", "ghoul"}});
  }
  for (Vec2 p : MapData::_ring(29, 4, 45)) m.camps.push_back({m.bank(p, 2.2), K{"giant"}});
  for (Vec2 w : MapData::WINCHES) {
    // The sign of x, 0 on the middle line: a winch west of the middle gets its guards 10 further
    // west and 4 to the south.
    double sx = w.x > 0.0f ? 1.0 : (w.x < 0.0f ? -1.0 : 0.0);
    m.camps.push_back({m.bank(w + Vec2(10.0 * sx, 4.0), 1.8), bgg});
  }
  for (Vec2 at : pts({{62, -58}, {-50, 54}, {52, 64}, {-44, -58}})) {
    // The two places east of the middle, at x 62 and 52, get the warlock and the brute.
    m.camps.push_back({m.bank(at, 1.8), at.x > 0.0f ? K{"warlock", "brute"} : bgg});
  }

  for (Vec2 p : MapData::_ring(93, 12, 15)) m.crates.push_back(m.bank(p, 1.4));
  for (Vec2 p : MapData::_ring(54, 8, 0)) {
    double dx = rng.randf_range(-2.0, 2.0);
    double dy = rng.randf_range(-2.0, 2.0);
    m.crates.push_back(m.bank(p + Vec2(dx, dy), 1.4));
  }
  const double foot = m.flow_foot;
  for (double d : {16.0, 56.0, 98.0, foot + 8.0, foot + 44.0, foot + 80.0}) {
    Vec2 p = m.flow_point(d);
    double dx = rng.randf_range(-1.5, 1.5);
    double dy = rng.randf_range(-1.5, 1.5);
    m.crates.push_back(p + Vec2(dx, dy));
  }
  for (Vec2 w : MapData::WINCHES) m.caches.push_back({w, "sluice", -1});
}

}  // namespace qv::mapb
