/*
 * Turns a seed and a layout key into a finished map record, and holds the placement helpers that
 * layouts share. MapData::build settles the name, finds its row in a table, and runs that row's
 * ground function and then its markers function on the record. Widening, caches, loose scenery,
 * blockers, the navigation grid and chest obstacles follow in that order, and later steps read
 * what earlier ones placed. One generator runs through all of it, so adding, dropping or moving a
 * draw changes what is drawn after it.
 */
#include "sim/map_data.hpp"

#include <algorithm>
#include <charconv>

#include "core/qmath.hpp"
#include "sim/map_arena.hpp"
#include "sim/map_build.hpp"

namespace qv {

namespace {

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool ends_with(std::string_view s, std::string_view p) {
  // The size test comes first because the subtraction would wrap round for a string shorter than
  // the suffix.
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}
template <size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// The whole number written after "trail"; 0 when there is none. Huge numbers
// saturate instead of overflowing.
int trail_chapter(std::string_view name) {
  // The name must be at least five characters long, which the "trail" row ensures. "trail12b"
  // gives 12, while "trail" and "trailx" give 0.
  std::string_view rest = name.substr(5);
  size_t n = 0;
  while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
  if (n == 0) return 0;
  int v = 0;
  auto res = std::from_chars(rest.data(), rest.data() + n, v);
  if (res.ec != std::errc()) return 1 << 30;
  return v;
}

// Keys starting with "arena" or "trail" are kept whole even when the rest is unknown, since prefix
// rows build them. Other unknown keys become "oasis".
std::string pick_name(std::string_view k) {
  if (listed(MapData::LAYOUTS, k) || listed(MapData::EXTRA, k) || k == "film" ||
      k == "training" || k == "tutorial" || starts_with(k, "arena") || starts_with(k, "trail")) {
    return std::string(k);
  }
  return "oasis";
}

void edge_rocks(MapData& m, Rng& rng) {
  for (int k = 0; k < 46; ++k) {
    double a = m::TAU * k / 46.0 + 0.08 * rng.randf();
    double rr = m.half + 3.0 + 5.0 * rng.randf();
    double dx = m::cos(a), dy = m::sin(a);
    // Dividing by the larger component carries the direction out to a square instead of a circle.
    // With half 45 and zero draws, the 45 degree diagonal gives 47.5 / 0.7071, about 67.2, which
    // lands near (47.5, 47.5). The cap of 1.5 rr limits how far out a corner rock can go.
    double s = (m.half + 2.5 + 4.0 * rng.randf()) / std::max(m::abs(dx), m::abs(dy));
    double t = std::min(s, 1.5 * rr);
    DecorItem it;
    it.kind = "edge_rock";
    it.pos = Vec2(dx * t, dy * t);
    it.rot = 360.0 * rng.randf();
    it.scale = 3.2 + 2.6 * rng.randf();
    it.variant = mapb::whole_mod(rng, 8);
    m.decor.push_back(std::move(it));
  }
}

bool scenery_refused(const MapData& m, Vec2 p) {
  // Distances multiplied by g are written for a half of 45 and grow with the map: at 67.5, g is
  // 1.5 and the clear circle of the ruins has radius 18. The souq's clear area is a square,
  // measured by far.
  double g = m.half / 45.0;
  double far = std::max(m::abs(p.x), m::abs(p.y));
  if (m.name == "ruins") return p.length() < 12.0 * g;
  if (m.name == "souq") return far < 26.0 * g;
  if (m.name == "arena_town") return far < MapData::TOWN_IN + 1.0;
  if (m.name == "arena_caravan") return m.road_gap(p) < MapData::ROAD_W + 2.0;
  return false;
}

// Within a step of a mine's paved plaza.
bool on_plaza(const MapData& m, Vec2 p) {
  for (const auto& c : m.circles)
    if (c.kind == "mine" && p.distance_to(c.c) < MapData::MINE_PLAZA + 0.5) return true;
  return false;
}

// A bridge's deck (with a step of margin either side), a river bed or water:
// no scenery stands there.
bool kept_clear(const MapData& m, Vec2 p) {
  for (const auto& br : m.bridges) {
    const Vec2 ab = br.b - br.a;
    const double l2 = ab.x * ab.x + ab.y * ab.y;
    // Position of the nearest point on the bridge's centre line, held between its ends. From (0,
    // 0) to (10, 0), the point (4, 3) gives 0.4 and a distance of 3. A bridge of no length uses
    // its end a.
    const double t = l2 > 0.0 ? m::clamp(((p.x - br.a.x) * ab.x + (p.y - br.a.y) * ab.y) / l2, 0.0, 1.0) : 0.0;
    if (p.distance_to(br.a + ab * t) < br.w + 1.5) return true;
  }
  return m.bed_gap(p) < 1.0 || m.in_deep(p, 1.0) || m.in_shallows(p);
}

void scatter(MapData& m, Rng& rng) {
  // dry_grass is listed twice to give it half of the picks.
  static constexpr std::string_view kinds[4] = {"dry_grass", "dry_grass", "pebble", "cactus"};
  double reach = m.half - 4.0;
  // The count grows with the side, not the area: 70 tries at half 45, 105 at 67.5. Refused tries
  // are not repeated, so fewer items may stand.
  int tries = static_cast<int>(70.0 * m.half / 45.0);
  for (int i = 0; i < tries; ++i) {
    double x = rng.randf_range(-reach, reach);
    double y = rng.randf_range(-reach, reach);
    Vec2 p(x, y);
    // A spot refused here has used only its two position draws. A new condition in this test
    // therefore shifts the draws of later spots, while one in the test after the item's draws does
    // not.
    if (m.blocked(p, 1.2) || !m.zone_at(p).empty() || m._on_stage(p) || scenery_refused(m, p)) {
      continue;
    }
    DecorItem it;
    it.kind = std::string(kinds[rng.randi() % 4]);
    it.pos = p;
    it.rot = 360.0 * rng.randf();
    it.scale = 1.0 + 0.6 * rng.randf();
    it.variant = mapb::whole_mod(rng, 5);
    // Drawn before the test, so a refused spot leaves the draws of the rest as they were.
    if (kept_clear(m, p) || (it.kind == "cactus" && on_plaza(m, p))) continue;
    m.decor.push_back(std::move(it));
  }
}

void oasis_props(MapData& m, Rng& rng) {
  double g = m.half / 45.0;
  static constexpr double pots[4][2] = {{-12, -29}, {11.5, -28.5}, {-4, -21.5}, {4, -22}};
  static constexpr double barrels[4][2] = {{-13.5, 26}, {14, 26.5}, {0.5, 32.5}, {-7, 19}};
  for (const auto& q : pots) mapb::pot_like(m, rng, "pot", Vec2(q[0] * g, q[1] * g));
  for (const auto& q : barrels) mapb::pot_like(m, rng, "barrels", Vec2(q[0] * g, q[1] * g));
}

// Small scenery that stands in the way gets a blocker, unless it stands next to
// a marker, where it would trap a squad or a chest: then it goes (or a cactus
// turns into grass).
void scenery_blockers(MapData& m) {
  std::vector<DecorItem> kept;
  kept.reserve(m.decor.size());
  for (auto& it : m.decor) {
    // A negative radius marks kinds that do not stand in the way; they are kept unchanged.
    double r = -1.0;
    if (it.kind == "cactus") r = 0.45 * it.scale;
    else if (it.kind == "pot") r = 0.6;
    else if (it.kind == "barrels") r = 0.8;
    else if (it.kind == "torch") r = 0.3;
    if (r < 0.0) {
      kept.push_back(std::move(it));
      continue;
    }
    // Spawns, chests, camps and caches count as markers here, so they must be in place before this
    // runs. Pots, barrels and torches too close to one are dropped.
    if (m._near_marker(it.pos, r + 2.6)) {
      if (it.kind == "cactus") {
        it.kind = "dry_grass";
        kept.push_back(std::move(it));
      }
      continue;
    }
    mapb::circle(m, it.pos, r, "solid");
    kept.push_back(std::move(it));
  }
  // Kept items were moved out one by one, so the old list is replaced whole.
  m.decor = std::move(kept);
}

void yard_spawns(MapData& m) {
  if (m.name == "arena_ffa") {
    static constexpr int s[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                    {1, 1},   {0, 1},  {-1, 1}, {-1, 0}};
    for (const auto& q : s) {
      // Eight points round a rectangle, corners and side middles, at x of 0 or 22.36 and y of 0 or
      // 13.94 either way.
      m.spawns.emplace_back(q[0] * MapData::FFA_X * 0.86, q[1] * MapData::FFA_Y * 0.82);
    }
    return;
  }
  // The three spawns on the -x side come first, then the three on the +x side. With a yard half
  // width of 40 they stand at x = -34.5 and 34.5, with y at -7.5, 0 and 7.5.
  for (int side : {-1, 1}) {
    for (double y : {-MapData::LANE_START, 0.0, MapData::LANE_START}) {
      m.spawns.emplace_back(side * (m.yard.x - MapData::START_IN), y);
    }
  }
}


void trail_layout(MapData& m, Rng& rng) { mapb::_trail(m, rng, trail_chapter(m.name)); }
// All ten spawns share one point, and assign replaces any the layout has left.
void trail_markers(MapData& m, Rng&) { m.spawns.assign(10, Vec2(0.0f, 5.0f)); }
void tutorial_markers(MapData& m, Rng&) {
  m.spawns.assign(10, Vec2(0.0f, 3.0f));
  m.camps.push_back({Vec2(-9.0f, -1.0f), {"ghoul", "ghoul", "ghoul"}});
  m.chests.push_back({Vec2(9.0f, -1.0f), 0});
}
void training_markers(MapData& m, Rng&) {
  m.spawns.assign(10, Vec2(0.0f, 2.0f));
  m.chests.push_back({Vec2(7.0f, -3.5f), 0});
  m.chests.push_back({Vec2(10.5f, 0.5f), 1});
}
void yard_markers(MapData& m, Rng&) { yard_spawns(m); }

// Every layout key's builders: the ground, then its markers. A key is matched
// whole, or by its start where `prefix` is set; the first row that matches
// builds it, and names no row matches build the oasis.
struct LayoutRow {
  std::string_view key;
  bool prefix;
  void (*layout)(MapData&, Rng&);
  void (*markers)(MapData&, Rng&);
};

// Order matters. The exact arena keys must stand before the "arena" prefix row, which would
// otherwise take them; "arena_ffa" has no row of its own and reaches that prefix row. The oasis
// row must stay last, because layout_row falls back to the last one.
constexpr LayoutRow LAYOUT_ROWS[] = {
    {"training", false, mapb::_training, training_markers},
    {"tutorial", false, mapb::_training, tutorial_markers},
    {"trail", true, trail_layout, trail_markers},
    {"arena", false, mapb::_reed_yard, yard_markers},
    {"arena2", false, mapb::_moon_ruins, yard_markers},
    {"arena_ford", false, mapb::_ford, yard_markers},
    {"arena_souq", false, mapb::_alleys, yard_markers},
    {"arena_dunes", false, mapb::_dunes, yard_markers},
    {"arena_town", false, mapb::_town, mapb::_town_markers},
    {"arena_caravan", false, mapb::_caravan, mapb::_caravan_markers},
    {"arena", true, mapb::_ember, yard_markers},  // any other arena key
    {"ruins", false, mapb::_ruins, mapb::standard_markers},
    {"souq", false, mapb::_souq, mapb::_souq_markers},
    {"film", false, mapb::_film, mapb::standard_markers},
    {"deera", false, mapb::_deera, mapb::_deera_markers},
    {"wadi", false, mapb::_wadi, mapb::_wadi_markers},
    {"oasis", false, mapb::_oasis, mapb::standard_markers},
};

const LayoutRow& layout_row(std::string_view name) {
  for (const LayoutRow& r : LAYOUT_ROWS) {
    if (r.prefix ? starts_with(name, r.key) : name == r.key) return r;
  }
  return LAYOUT_ROWS[std::size(LAYOUT_ROWS) - 1];
}

}  // namespace

// Matches whole keys only, so "arena_town" is not a yard although it starts with "arena".
bool MapData::is_yard(std::string_view n) {
  for (const auto& [k, v] : YARDS) {
    if (k == n) return true;
  }
  return false;
}

MapData MapData::build(uint64_t seed_value, std::string_view layout) {
  MapData m;
  Rng rng(seed_value);

  std::string_view k = layout;
  bool wide = ends_with(k, WIDE);
  if (wide) k.remove_suffix(WIDE.size());
  std::string name = pick_name(k);
  // Only names in LAYOUTS can be widened. "souq+big" stays wide, "deera+big" becomes plain
  // "deera", and an unknown name with the suffix becomes "oasis+big".
  wide = wide && listed(LAYOUTS, name);
  m.name = name;
  m.key = wide ? name + std::string(WIDE) : name;

  const LayoutRow& row = layout_row(name);
  // The ground goes first because marker functions such as standard_markers push their points
  // clear of the obstacles already standing.
  row.layout(m, rng);
  row.markers(m, rng);

  // Widening.
  if (wide) {
    mapb::_grow(m, BIG_SCALE);
    if (name == "oasis") {
      // The wide oasis replaces its standard markers, but the draws spent on them stay spent;
      // skipping that earlier step would change everything drawn from here on.
      m.spawns.clear();
      m.chests.clear();
      m.camps.clear();
      m.crates.clear();
      mapb::_big_markers(m, rng);
    }
  }

  // Caches: after any the markers placed (the wadi's sluices).
  for (size_t i = 0; i < m.reeds.size(); ++i) {
    // Plain reeds get no cache and use no draw.
    if (m.reeds[i].plain) continue;
    Vec2 at = point_in_zone(m.reeds[i], rng);
    m.caches.push_back({at, "glimmer", static_cast<int>(i)});
  }
  for (size_t i = 0; i < m.quicksand.size(); ++i) {
    // The zone number counts within quicksand, while a glimmer's counts within reeds, so it has to
    // be read together with the kind.
    m.caches.push_back({m.quicksand[i].c, "vortex", static_cast<int>(i)});
  }

  if (name != "wadi" && name != "arena_town") edge_rocks(m, rng);
  scatter(m, rng);
  if (name == "oasis") oasis_props(m, rng);
  // Must follow the caches and all scenery, since it tests the first and gives obstacles to the
  // second.
  scenery_blockers(m);
  m._build_nav();
  // Chest obstacles come after _build_nav, so the grid is made from a record that does not hold
  // them yet. The chest flag lets blocked pass over them when asked.
  for (const auto& c : m.chests) {
    MapCircle& b = mapb::circle(m, c.pos, 0.7, "solid");
    b.chest = true;
  }
  return m;
}

// ---- shared placement -------------------------------------------------------

std::vector<Vec2> MapData::_ring(double r, int n, double off_deg) {
  std::vector<Vec2> out;
  if (n <= 0) return out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(_pol(r, off_deg + i * 360.0 / n));
  return out;
}

// Angles start at -y and turn toward +x, unlike dir_deg: 0 degrees gives (0, -r) and 90 gives (r,
// 0). _ring(10, 4) therefore yields (0, -10), (10, 0), (0, 10), (-10, 0), give or take rounding.
Vec2 MapData::_pol(double r, double deg) {
  double a = m::deg_to_rad(deg);
  return Vec2(r * m::sin(a), -r * m::cos(a));
}

void MapData::_thing(MapData& m, std::string_view kind, Vec2 pos, double solid, double rot,
                     double scale, int variant) {
  mapb::item(m, kind, pos, rot, scale, variant);
  // A solid of zero or less leaves pure decoration without an obstacle.
  if (solid > 0.0) mapb::circle(m, pos, solid, "solid");
}

bool MapData::_on_stage(Vec2 p) const {
  for (const auto& s : stage) {
    if (p.x >= s.pos.x && p.x < s.pos.x + s.size.x && p.y >= s.pos.y && p.y < s.pos.y + s.size.y) {
      return true;
    }
  }
  return false;
}

// Crates are not tested. Distances are compared squared, and a marker exactly d away does not
// count.
bool MapData::_near_marker(Vec2 p, double d) const {
  double dd = d * d;
  for (const auto& s : spawns) {
    if (p.distance_squared_to(s) < dd) return true;
  }
  for (const auto& c : chests) {
    if (p.distance_squared_to(c.pos) < dd) return true;
  }
  for (const auto& c : camps) {
    if (p.distance_squared_to(c.pos) < dd) return true;
  }
  for (const auto& c : caches) {
    if (p.distance_squared_to(c.pos) < dd) return true;
  }
  return false;
}

// Number 0 to 9 of the 36 degree sector a point lies in, with angles as in _pol, or -1 off the
// deera map and inside DEERA_LIP.
int MapData::ground_of(Vec2 p) const {
  if (name != "deera" || p.length() < DEERA_LIP) return -1;
  double a = m::rad_to_deg(m::atan2(p.x, -p.y));
  // Brings the angle into 0 up to 360. Adding 360 to a tiny negative angle can round to 360
  // itself, which the next test turns into 0.
  if (a < 0.0) a += 360.0;
  if (a >= 360.0) a -= 360.0;
  // Sectors are centred on multiples of 36, so sector 0 spans the start line: 350 degrees rounds
  // to 10, and the modulo makes it 0.
  return static_cast<int>(m::posmod(static_cast<int64_t>(m::round(a / 36.0)), 10));
}

// A point inside the lip has no sector and so is apart from nothing.
bool MapData::apart(Vec2 a, Vec2 b) const {
  int ga = ground_of(a), gb = ground_of(b);
  return ga >= 0 && gb >= 0 && ga != gb;
}

// ---- builder helpers ----------------------------------------------------------

namespace mapb {

Vec2 dir_deg(double deg) {
  double a = m::deg_to_rad(deg);
  return Vec2(m::cos(a), m::sin(a));
}

Json theme_of(const ThemeColours& t) {
  Json j = Json::object();
  j["sand_a"] = t.sand_a;
  j["sand_b"] = t.sand_b;
  j["sand_c"] = t.sand_c;
  j["sand_d"] = t.sand_d;
  j["sand_out"] = t.sand_out;
  j["sky"] = t.sky;
  j["ambient"] = t.ambient;
  j["ambient_energy"] = t.ambient_energy;
  j["sun"] = t.sun;
  j["sun_energy"] = t.sun_energy;
  j["sun_rot"] = Json::array({t.rot_x, t.rot_y, t.rot_z});
  // The key is written only for night grounds; its absence means day.
  if (t.night) j["night"] = true;
  return j;
}

// The reference points into m.circles and is valid only until another circle is added, so set
// extra fields at once. The obstacle index is not touched here; the changed count makes the next
// look-up rebuild it.
MapCircle& circle(MapData& m, Vec2 c, double r, std::string_view kind) {
  MapCircle& o = m.circles.emplace_back();
  o.c = c;
  o.r = r;
  o.kind = std::string(kind);
  return o;
}

MapRect& rect(MapData& m, Vec2 c, Vec2 h, std::string_view kind) {
  MapRect& o = m.rects.emplace_back();
  o.c = c;
  o.h = h;
  o.kind = std::string(kind);
  return o;
}

MapZone& reeds(MapData& m, Vec2 c, double rx, double ry) {
  MapZone& z = m.reeds.emplace_back();
  z.c = c;
  z.rx = rx;
  z.ry = ry;
  return z;
}

MapZone& quicksand(MapData& m, Vec2 c, double rx, double ry) {
  MapZone& z = m.quicksand.emplace_back();
  z.c = c;
  z.rx = rx;
  z.ry = ry;
  return z;
}

DecorItem& item(MapData& m, std::string_view kind, Vec2 pos, double rot, double scale,
                int variant) {
  DecorItem& it = m.decor.emplace_back();
  it.kind = std::string(kind);
  it.pos = pos;
  it.rot = rot;
  it.scale = scale;
  it.variant = variant;
  return it;
}

MapCircle& palm(MapData& m, Rng& rng, Vec2 c) {
  MapCircle& o = circle(m, c, 0.45, "palm");
  o.variant = whole_mod(rng, 6);
  o.rot = 360.0 * rng.randf();
  return o;
}

MapCircle& boulder(MapData& m, Rng& rng, Vec2 c, double r) {
  MapCircle& o = circle(m, c, r, "boulder");
  o.variant = whole_mod(rng, 6);
  o.rot = 360.0 * rng.randf();
  return o;
}

void torch(MapData& m, Vec2 pos) { item(m, "torch", pos, 0.0, 1.0, 0); }

void pot_like(MapData& m, Rng& rng, std::string_view kind, Vec2 pos) {
  // Drawn into locals because C++ does not fix the order in which arguments are evaluated.
  // Rotation comes first here, the reverse of palm and boulder.
  double rot = 360.0 * rng.randf();
  int v = whole_mod(rng, 2);
  item(m, kind, pos, rot, 1.0, v);
}

// Needs the obstacles in place, as clear moves each point off them; markers are not kept apart
// from one another. Chest tiers rise toward the centre: ten of tier 0 at radius 31, six of tier 1
// at 20, three of tier 2 at 11.5.
void standard_markers(MapData& m, Rng& rng) {
  for (Vec2 p : MapData::_ring(38, 10)) m.spawns.push_back(m.clear(p, 2.2));
  for (Vec2 p : MapData::_ring(31, 10, 18)) m.chests.push_back({m.clear(p, 2.0), 0});
  for (Vec2 p : MapData::_ring(20, 6, 30)) m.chests.push_back({m.clear(p, 2.0), 1});
  for (Vec2 p : MapData::_ring(11.5, 3, 0)) m.chests.push_back({m.clear(p, 2.0), 2});
  for (Vec2 p : MapData::_ring(34.5, 10, 18)) {
    // These camps share the angles of the tier 0 chests and are then shifted by 3 in y. The first
    // goes from about (10.7, -32.8) to (10.7, -29.8), next to the chest at (9.6, -29.5).
    m.camps.push_back({m.clear(p + Vec2(0.0f, 3.0f), 1.6), {"ghoul", "ghoul", "ghoul"}});
  }
  for (Vec2 p : MapData::_ring(28, 10, 0)) m.camps.push_back({m.clear(p, 1.6), {"ghoul", "ghoul"}});
  int i = 0;
  for (Vec2 p : MapData::_ring(24, 6, 0)) {
    // Even turns lead with a brute and odd ones with a warlock, three camps of each round the
    // ring.
    std::vector<std::string> k = (i++ % 2 == 0) ? std::vector<std::string>{"brute", "ghoul", "ghoul"}
                                                : std::vector<std::string>{"warlock", "ghoul", "ghoul"};
    m.camps.push_back({m.clear(p, 1.8), std::move(k)});
  }
  i = 0;
  for (Vec2 p : MapData::_ring(17, 6, 30)) {
    m.camps.push_back({m.clear(p, 1.8), {(i++ % 2 == 0) ? "brute" : "warlock"}});
  }
  // Giants stand at 60, 180 and 300 degrees, midway between the tier 2 chests at 0, 120 and 240.
  for (Vec2 p : MapData::_ring(14, 3, 60)) m.camps.push_back({m.clear(p, 2.2), {"giant"}});
  for (Vec2 p : MapData::_ring(40.5, 12, 15)) m.crates.push_back(m.clear(p, 1.4));
  for (Vec2 p : MapData::_ring(33, 10, 0)) {
    // The only draws in this function. Separate statements keep x before y.
    double dx = rng.randf_range(-2.0, 2.0);
    double dy = rng.randf_range(-2.0, 2.0);
    m.crates.push_back(m.clear(p + Vec2(dx, dy), 1.4));
  }
}

}  // namespace mapb

}  // namespace qv
