#pragma once
// One built battle map: ground size and bounds, obstacles, zones, markers,
// scenery, theme, water, gates, road and the navigation grid. Every battle,
// replica, view and tool makes its own copy with MapData::build(1, key) and
// must arrive at the same record, so everything here is deterministic.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "core/rng.hpp"
#include "core/vec2.hpp"

namespace qv {

// An obstacle or prop that blocks movement.
struct MapCircle {
  Vec2 c;
  double r = 0.0;
  std::string kind;
  std::optional<int> variant;
  std::optional<double> rot;
  bool lit = false;
  bool mesa = false;
  bool chest = false;
  std::optional<double> long_;  // a dune's half length along its rot
};

// An axis-aligned box obstacle.
struct MapRect {
  Vec2 c;
  Vec2 h;
  std::string kind;
  std::optional<double> height;
  std::string color;
  bool tall = false;
  bool lean = false;
};

// An axis-aligned ellipse: reeds (and awnings, fields) or quicksand.
struct MapZone {
  Vec2 c;
  double rx = 1.0;
  double ry = 1.0;
  bool plain = false;
  std::optional<double> tall;
  bool awning = false;
  std::string color;
  bool field = false;
  bool dry = false;
};

struct ChestPlace {
  Vec2 pos;
  int tier = 0;
};

struct MapCamp {
  Vec2 pos;
  std::vector<std::string> kinds;
};

struct MapCache {
  Vec2 pos;
  std::string kind;  // "glimmer", "vortex" or "sluice"
  int zone = -1;
};

struct DecorItem {
  std::string kind;
  Vec2 pos;
  double rot = 0.0;
  double scale = 1.0;
  int variant = 0;
};

struct SouqGate {
  Vec2 c;
  Vec2 h;
  bool shut = false;
};

// One straight piece of the wadi river's centre line.
struct FlowSeg {
  Vec2 a;
  Vec2 b;
  double w = 0.0;
  double d = 0.0;
  double len = 0.01;
  bool ring = false;
};

struct MapBridge {
  Vec2 a;
  Vec2 b;
  double w = 0.0;
};

// Rectangle by its lower corner and size; a point is on it on [x, x + w) × [y, y + h).
struct StageRect {
  Vec2 pos;
  Vec2 size;
};

// Water box by centre and half size.
struct WaterBox {
  Vec2 c;
  Vec2 h;
};

struct MapGood {
  Vec2 pos;
  std::string kind;  // "crate" or "jar"
};

struct MapChannel {
  Vec2 a;
  Vec2 b;
};

// Flow answer: (x, y) the unit direction downstream, z the river distance; z < 0 off the bed.
struct FlowTriple {
  double x = 0.0;
  double y = 0.0;
  double z = -1.0;
  bool operator==(const FlowTriple&) const = default;
};

struct NavCell {
  int x = 0;
  int y = 0;
  bool operator==(const NavCell&) const = default;
};

// Grid A* over square cells with a solid flag each: 8 neighbours, diagonals only
// past two free side cells, cost 1 and sqrt 2, straight-line estimate. Connected
// regions are kept so that a goal that cannot be reached is answered at once
// instead of by exploring the whole grid.
class NavGrid {
 public:
  void setup(int n, double cell, Vec2 first_centre);
  int size() const { return n_; }
  bool inside(NavCell c) const { return c.x >= 0 && c.y >= 0 && c.x < n_ && c.y < n_; }
  bool solid(NavCell c) const { return !inside(c) || solid_[idx(c)] != 0; }
  void set_solid(NavCell c, bool s);
  Vec2 centre(NavCell c) const;
  // Route of cell centres from a to b, both included; empty when unreachable or
  // the goal is solid. `out` is cleared and refilled.
  void route(NavCell a, NavCell b, std::vector<Vec2>& out);
  std::vector<Vec2> route(NavCell a, NavCell b);
  const std::vector<uint8_t>& solids() const { return solid_; }
  // Explicit recount of the regions (route does it itself when cells changed).
  void refresh_regions();
  int region_of(NavCell c);

 private:
  int idx(NavCell c) const { return c.y * n_ + c.x; }
  bool step_ok(int x, int y, int dx, int dy) const;
  bool reachable(NavCell a, NavCell b);
  void heap_push(int node, double g, double h);
  int heap_pop();

  int n_ = 0;
  double cell_ = 1.5;
  Vec2 first_;
  std::vector<uint8_t> solid_;
  std::vector<int32_t> region_;
  bool regions_dirty_ = true;
  // Search scratch kept between calls (the per-cell arrays are the thread's).
  struct HeapItem {
    double f;
    double h;
    uint32_t seq;
    int32_t node;
  };
  std::vector<HeapItem> heap_;
  std::vector<int32_t> trail_;
  uint32_t seq_ = 0;
};

class MapData {
 public:
  // ---- constants -------------------------------------------------------
  static constexpr double HALF = 45.0;
  static constexpr double BOUND = 42.5;
  static constexpr double CELL = 1.5;
  static constexpr std::array<std::string_view, 3> LAYOUTS = {"oasis", "ruins", "souq"};
  static constexpr std::array<std::string_view, 2> EXTRA = {"deera", "wadi"};
  static constexpr std::array<std::string_view, 1> SOON = {"wadi"};
  static constexpr std::string_view WIDE = "+big";
  static constexpr double BIG_SCALE = 1.5;
  static constexpr double BIG_TIME = 210.0;
  // The paved plaza round a gem mine: no scenery stands on it (the view
  // paves this radius).
  static constexpr double MINE_PLAZA = 6.5;
  static constexpr std::array<std::string_view, 15> KEEP_SIZE = {
      "house", "stall", "palm",  "boulder", "pot",  "barrels", "torch", "fire",
      "pillar", "tent", "solid", "rubble",  "tower", "mine",   "ruin"};
  static constexpr double FFA_X = 26.0;
  static constexpr double FFA_Y = 17.0;
  static constexpr std::array<std::string_view, 5> ARENAS = {"arena", "arena2", "arena_ford",
                                                             "arena_souq", "arena_dunes"};
  static constexpr std::array<std::pair<std::string_view, Vec2>, 5> YARDS = {
      std::pair<std::string_view, Vec2>{"arena", Vec2{40.0f, 25.0f}},
      {"arena2", Vec2{40.0f, 25.0f}},
      {"arena_ford", Vec2{40.0f, 25.0f}},
      {"arena_souq", Vec2{40.0f, 25.0f}},
      {"arena_dunes", Vec2{40.0f, 25.0f}}};
  // Arena yard start lines (the frame places the yards' spawns).
  static constexpr double START_IN = 5.5;
  static constexpr double LANE_START = 7.5;
  // Read by the frame's scattered scenery on the town and caravan grounds.
  static constexpr double TOWN_IN = 54.75;
  static constexpr double ROAD_W = 2.6;

  // Obstacle index.
  static constexpr double OB_CELL = 8.0;
  static constexpr double OB_SLACK = 1.0;

  // Souq.
  static constexpr double SOUQ_HALF = 24.0;
  static constexpr double SOUQ_GATE = 3.2;
  static constexpr std::array<double, 3> SOUQ_SHUT = {45.0, 32.0, 20.0};

  // Deera.
  static constexpr double DEERA_HALF = 120.0;
  static constexpr double DEERA_TIME = 240.0;
  static constexpr double DEERA_LIP = 70.0;
  static constexpr double DEERA_GATE = 6.5;
  static constexpr std::array<std::string_view, 5> DEERA_ZONES = {"oasis", "ruins", "canyon",
                                                                  "souq", "marsh"};

  // Wadi and its river.
  static constexpr double WADI_HALF = 100.0;
  static constexpr double WADI_TIME = 240.0;
  static constexpr double WADI_W = 5.0;
  static constexpr double WADI_POOL = 7.5;
  static constexpr double WADI_RING = 17.0;
  static constexpr double WADI_MOAT = 4.2;
  static constexpr double WADI_ISLE = WADI_RING - WADI_MOAT;
  static constexpr double WADI_DAM = -98.5;
  static constexpr Vec2 WADI_SINK{0.0f, 94.5f};
  static constexpr std::array<Vec2, 2> WINCHES = {Vec2{-15.0f, -92.0f}, Vec2{15.0f, -92.0f}};
  static constexpr double FLOW_CELL = 8.0;
  static constexpr FlowTriple NO_FLOW{0.0, 0.0, -1.0};
  static constexpr double FLOOD_WARN = 6.0;
  static constexpr double FLOOD_SPEED = 16.0;
  static constexpr double FLOOD_HOLD = 6.0;
  static constexpr double FLOOD_REFILL = 28.0;
  static constexpr double FLOOD_FILL0 = 20.0;
  static constexpr double FLOOD_FIRST = 42.0;
  static constexpr double FLOOD_IDLE = 18.0;
  static constexpr double SLUICE_TIME = 3.0;
  static constexpr double SLUICE_R = 2.4;
  static constexpr double FLOOD_PUSH = 9.5;
  static constexpr double FLOOD_WADE = 0.7;
  static constexpr double BED_SPEED = 1.12;
  static constexpr double FLOOD_DPS = 0.08;
  static constexpr double FLOOD_DPS_MONSTER = 0.16;

  static constexpr double INF = std::numeric_limits<double>::infinity();

  // ---- record ----------------------------------------------------------
  std::vector<MapCircle> circles;
  std::vector<MapRect> rects;
  std::vector<MapZone> reeds;
  std::vector<MapZone> quicksand;
  std::vector<Vec2> spawns;
  std::vector<ChestPlace> chests;
  std::vector<MapCamp> camps;
  std::vector<Vec2> crates;
  std::vector<MapCache> caches;
  std::vector<DecorItem> decor;
  Vec2 centre;
  std::string name = "oasis";
  std::string key = "oasis";
  double half = HALF;
  double bound = BOUND;
  bool big = false;
  double match_time = 0.0;
  Json theme = Json::object();
  std::vector<SouqGate> gates;
  std::vector<FlowSeg> flow;
  double flow_len = 0.0;
  double flow_top = 0.0;
  double flow_foot = 0.0;
  std::vector<MapBridge> bridges;
  double flood_at = -1000.0;
  std::unordered_map<int64_t, std::vector<int32_t>> flow_grid;
  std::vector<StageRect> stage;
  Vec2 yard{40.0f, 25.0f};
  std::string idea;
  std::vector<WaterBox> deep;
  std::vector<WaterBox> shallows;
  std::vector<MapGood> goods;
  std::vector<Vec2> whirls;
  std::vector<MapChannel> aflaj;
  std::vector<Vec2> road;
  std::vector<double> road_cum;
  double road_len = 0.0;
  std::vector<double> stops;
  NavGrid astar;
  int _grid_n = 0;

  // Obstacle index: bucket key to ascending entry numbers (circles, then rects).
  // Obstacles by bucket while the index is built; emptied into the flat
  // index below once it is whole.
  std::unordered_map<int64_t, std::vector<uint32_t>> _ob;
  int _ob_c = -1;
  int _ob_r = -1;

  // ---- building --------------------------------------------------------
  static MapData build(uint64_t seed_value = 1, std::string_view layout = "oasis");
  static bool is_yard(std::string_view name);  // a key of YARDS

  // Placement helpers shared by every layout.
  static Vec2 _p(double px, double py) { return {px - 45.0, py - 45.0}; }
  static std::vector<Vec2> _ring(double r, int n, double off_deg = 0.0);
  static Vec2 _pol(double r, double deg);
  static void _thing(MapData& m, std::string_view kind, Vec2 pos, double solid = 0.0,
                     double rot = 0.0, double scale = 1.0, int variant = 0);

  // ---- queries on a built map -----------------------------------------
  bool _on_stage(Vec2 p) const;
  bool _near_marker(Vec2 p, double d) const;
  int ground_of(Vec2 p) const;
  bool apart(Vec2 a, Vec2 b) const;

  // Collision (not read-only: a changed obstacle count rebuilds the index).
  Vec2 push_out(Vec2 p, double radius);
  Vec2 clear(Vec2 p, double radius);
  bool blocked(Vec2 p, double radius, bool skip_chests = false);
  Vec2 _push_out_all(Vec2 p, double radius) const;
  void _ob_build();
  void _ob_add(uint32_t n, Vec2 lo, Vec2 hi);
  std::span<const uint32_t> _ob_near(Vec2 lo, Vec2 hi);
  static int64_t _ob_key(int64_t bx, int64_t by) { return (bx + 64) * 256 + by + 64; }

  // Zones and water.
  static bool in_zone(const MapZone& z, Vec2 p);
  std::string_view zone_at(Vec2 p) const;
  static Vec2 point_in_zone(const MapZone& z, Rng& rng);
  bool in_deep(Vec2 p, double radius) const;
  bool in_shallows(Vec2 p) const;

  // Navigation.
  void _build_nav();
  std::vector<Vec2> path(Vec2 a, Vec2 b);
  void path(Vec2 a, Vec2 b, std::vector<Vec2>& out);  // refills out
  NavCell _cell(Vec2 p) const;
  NavCell _free_cell(NavCell c) const;
  Vec2 cell_centre(NavCell c) const { return astar.centre(c); }
  void goods_nav(std::span<const MapGood> standing);
  void goods_nav(std::span<const Vec2> standing);
  bool _nav_wet(Vec2 p) const;
  static bool _nav_goods(Vec2 p, std::span<const Vec2> standing);

  // Souq gates.
  int gates_due(double remaining) const;
  std::vector<int> shut_gates(int n);

  // River.
  double _flow_run(const std::vector<Vec2>& pts, double w, double d0, bool ring = false);
  static std::vector<Vec2> _smooth(const std::vector<Vec2>& pts, double step = 4.0);
  void _flow_index();
  static int64_t _flow_key(int64_t cx, int64_t cy) { return (cx + 512) * 1024 + cy + 512; }
  FlowTriple flow_at(Vec2 p) const;
  double bed_gap(Vec2 p) const;
  double flood_clock(double time) const;
  double dam_full_at() const;
  double dam_fill(double time) const;
  double flood_span() const;
  FlowTriple wet(Vec2 p, double time) const;
  double water_near(Vec2 p, double time) const;
  Vec2 carry(Vec2 p, const FlowTriple& f) const;
  Vec2 flow_point(double d, double side = 1.0) const;
  std::pair<Vec2, Vec2> flow_near(Vec2 p) const;
  Vec2 bank(Vec2 p, double keep, double gap = 2.0);

  // Road: distance to the road's centre line, infinity without a road.
  double road_gap(Vec2 p) const;

  // Deterministic hash over the record's contents (not the derived indexes).
  uint64_t content_hash() const;

  // ---- arena grounds ----------------------------------------------------
  // Lanes of the team yards: side lanes at y = -LANE_Y and +LANE_Y, the middle
  // one through the mine.
  static constexpr double LANE_Y = 17.0;

  // The town arena and its channels (mouth 2i is end a of channel i, 2i + 1 end b).
  static constexpr double TOWN_HALF = 66.0;
  static constexpr double TOWN_WALL = 65.2;
  static constexpr double TOWN_DEEP = 4.5;
  static constexpr double MOUTH_R = 1.1;
  static constexpr std::array<std::array<double, 2>, 6> TOWN_XS = {
      {{-54.75, -38.25}, {-33.75, -15.75}, {-12.75, -2.25}, {2.25, 12.75}, {15.75, 35.25},
       {39.75, 54.75}}};
  static constexpr std::array<std::array<double, 2>, 6> TOWN_YS = {
      {{-54.75, -41.25}, {-38.25, -15.75}, {-12.75, -2.25}, {2.25, 12.75}, {17.25, 36.75},
       {39.75, 54.75}}};
  static constexpr std::array<MapChannel, 6> AFLAJ = {{
      {Vec2{-24.75f, -31.0f}, Vec2{27.75f, 30.0f}},
      {Vec2{25.5f, -31.0f}, Vec2{-24.75f, 30.0f}},
      {Vec2{-25.5f, -59.25f}, Vec2{7.5f, 7.5f}},
      {Vec2{-59.25f, 21.0f}, Vec2{37.5f, 26.0f}},
      {Vec2{25.5f, 59.25f}, Vec2{-7.5f, -7.5f}},
      {Vec2{59.25f, -21.0f}, Vec2{-36.0f, -26.0f}},
  }};
  static constexpr std::array<Vec2, 6> TOWN_SPRINGS = {
      Vec2{-24.75f, -23.5f}, Vec2{24.0f, 26.5f},   Vec2{25.5f, -23.5f},
      Vec2{-24.75f, 26.0f},  Vec2{-46.5f, -27.0f}, Vec2{-46.5f, 27.0f}};
  static constexpr std::array<Vec2, 14> TOWN_WINDS = {
      Vec2{-59.0f, -40.0f}, Vec2{59.0f, 40.0f},  Vec2{40.0f, -59.0f}, Vec2{-40.0f, 59.0f},
      Vec2{0.0f, -36.0f},   Vec2{36.75f, 0.0f},  Vec2{-36.0f, 0.0f},  Vec2{0.0f, 36.0f},
      Vec2{-59.0f, -6.0f},  Vec2{59.0f, 6.0f},   Vec2{-6.0f, 59.0f},  Vec2{6.0f, -59.0f},
      Vec2{20.0f, 0.0f},    Vec2{-20.0f, 0.0f}};

  // The caravan arena (ROAD_W, the road's half width, stands with the frame's constants).
  static constexpr double CARAVAN_HALF = 70.0;
  static constexpr int ROAD_N = 120;
  static constexpr int ROAD_STOPS = 5;

  // The ford: a river along x = 0 with an island, two fords and bridges.
  static constexpr double FORD_X = 9.0;
  static constexpr double ISLE_X = 6.0;
  static constexpr double ISLE_Y = 7.5;
  static constexpr double FORD_Y = 12.0;
  static constexpr double BRIDGE_W = 1.2;
  static constexpr double SPAN_Y = 18.0;
  static constexpr double WALL_FORD = 22.5;

  // The wind dunes: the centre wall's openings and the whirlwinds' throw.
  static constexpr double DUNE_WALL = 5.6;
  static constexpr std::array<double, 2> DUNE_GAP = {14.25, 20.25};
  static constexpr double DUNE_FAR = 18.0;

  // Share of the yard under cover: blocked, in reeds or in deep water.
  double cover_share();

  // Channel mouths: the nearest mouth within r (ties to the higher number), -1
  // when none; a mouth's end point, the centre for a number with no channel.
  int mouth_near(Vec2 p, double r) const;
  Vec2 mouth_at(int n) const;

  // The caravan road. Positions wrap both ways; without a road road_at gives the
  // centre, road_dir (1, 0) and road_near {infinity, 0}.
  Vec2 road_at(double at) const;
  Vec2 road_dir(double at) const;
  std::pair<double, double> road_near(Vec2 p) const;
  // ---- end of arena grounds ---------------------------------------------

 private:
  std::vector<uint32_t> ob_scratch_;
  // Bucket range that holds any list, so far-off or huge queries stay bounded.
  int64_t ob_x0_ = 0, ob_x1_ = -1, ob_y0_ = 0, ob_y1_ = -1;
  // The index over that range, bucket by bucket (x major): bucket i holds
  // ob_list_[ob_start_[i] .. ob_start_[i + 1]). A look-up is an array read,
  // not a hash, for every mover's every step.
  std::vector<uint32_t> ob_start_, ob_list_;
  std::span<const uint32_t> _ob_cell(int64_t bx, int64_t by) const {
    const std::size_t i = std::size_t((bx - ob_x0_) * (ob_y1_ - ob_y0_ + 1) + (by - ob_y0_));
    return {ob_list_.data() + ob_start_[i], ob_start_[i + 1] - ob_start_[i]};
  }
  std::vector<Vec2> standing_scratch_;
  void nav_mark(NavCell c, std::span<const Vec2> standing);
};

}  // namespace qv
