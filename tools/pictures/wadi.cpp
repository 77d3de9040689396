/*
 * Turns the built map into a JSON plan and a text report, and supplies the cameras that picture
 * it. plan() copies the map's measures and lists into one record, while report() searches paths to
 * find spawns, chests and camps that cannot be reached. The still views come from a fixed table of
 * eye, target and time, which chosen() filters. film_camera() instead works out its position from
 * the film time, following the flood along the map's flow for part of the way.
 */
#include "tools/pictures/wadi.hpp"

#include <algorithm>
#include <cmath>

#include "core/format.hpp"

namespace qv::pics::wadi {

namespace {

Json xy(Vec2 p) { return Json::array({double(p.x), double(p.y)}); }

std::string point(Vec2 p) { return qv::format("(%.1f, %.1f)", double(p.x), double(p.y)); }

Json zone(const MapZone& z) { return Json::array({double(z.c.x), double(z.c.y), z.rx, z.ry}); }

// k²(3 − 2k), k clamped to 0 .. 1.
double ease(double k) {
  // The curve is flat at both ends, so a camera move starts and stops softly: 0.25 gives about
  // 0.156 and 0.5 gives 0.5. The clamp holds the end position for times past the move.
  k = std::clamp(k, 0.0, 1.0);
  return k * k * (3.0 - 2.0 * k);
}

glm::vec3 mix(glm::vec3 a, glm::vec3 b, double s) { return a + (b - a) * float(s); }

// Only decor of these kinds enters the plan; a new kind has to be added here to show up in it.
constexpr std::string_view THINGS[] = {"aqueduct", "cistern", "noria", "plaza", "island", "dam"};

}  // namespace

MapData build() { return MapData::build(1, "wadi"); }

Json plan(const MapData& m) {
  Json p = Json::object();
  p["half"] = m.half;
  p["bound"] = m.bound;
  p["len"] = m.flow_len;
  p["top"] = m.flow_top;
  p["foot"] = m.flow_foot;
  p["ring"] = MapData::WADI_RING;
  p["moat"] = MapData::WADI_MOAT;
  p["isle"] = MapData::WADI_ISLE;
  p["w"] = MapData::WADI_W;
  p["pool"] = MapData::WADI_POOL;
  p["dam"] = MapData::WADI_DAM;
  p["sink"] = xy(MapData::WADI_SINK);
  Json winches = Json::array();
  for (Vec2 w : MapData::WINCHES) winches.push_back(xy(w));
  p["winches"] = winches;
  Json flow = Json::array();
  for (const FlowSeg& s : m.flow)
    flow.push_back(Json{{"a", xy(s.a)}, {"b", xy(s.b)}, {"w", s.w}, {"d", s.d}, {"len", s.len}, {"ring", s.ring}});
  p["flow"] = flow;
  Json bridges = Json::array();
  for (const MapBridge& b : m.bridges) bridges.push_back(Json{{"a", xy(b.a)}, {"b", xy(b.b)}, {"w", b.w}});
  p["bridges"] = bridges;
  Json things = Json::array();
  for (const DecorItem& d : m.decor)
    if (std::find(std::begin(THINGS), std::end(THINGS), d.kind) != std::end(THINGS))
      things.push_back(Json{{"kind", d.kind}, {"pos", xy(d.pos)}, {"rot", d.rot}, {"scale", d.scale}});
  p["things"] = things;
  Json fields = Json::array(), reeds = Json::array(), sand = Json::array();
  // The map keeps fields and reeds in one list, told apart by the zone's field flag; the plan
  // splits them in two.
  for (const MapZone& z : m.reeds) (z.field ? fields : reeds).push_back(zone(z));
  for (const MapZone& z : m.quicksand) sand.push_back(zone(z));
  p["fields"] = fields;
  p["reeds"] = reeds;
  p["quicksand"] = sand;
  return p;
}

std::string plan_text(const MapData& m) { return json_dump(plan(m), 1) + "\n"; }

std::vector<std::string> report(MapData& m) {
  std::vector<std::string> out;
  // Counts chests and camps standing in the flow's bed, where flow_at() gives a z of 0 or more.
  int bedded = 0;
  for (const ChestPlace& c : m.chests)
    if (m.flow_at(c.pos).z >= 0) ++bedded;
  for (const MapCamp& c : m.camps)
    if (m.flow_at(c.pos).z >= 0) ++bedded;
  out.push_back(qv::format("wadi: flow %.1f m in %d runs, span %.1f s; %d spawns %d chests %d camps %d crates; %d in the bed",
                           m.flow_len, int(m.flow.size()), m.flood_span(), int(m.spawns.size()), int(m.chests.size()),
                           int(m.camps.size()), int(m.crates.size()), bedded));
  // Each spawn is tested against one common point, (0, 8).
  for (Vec2 s : m.spawns)
    if (m.path(s, Vec2(0.0, 8.0)).empty()) out.push_back("NO ROUTE from " + point(s));
  int unreachable = 0;
  // Chests and camps are searched from the first spawn only, which keeps the number of searches
  // down to one per target. A map without spawns searches from a default Vec2.
  const Vec2 from = m.spawns.empty() ? Vec2() : m.spawns.front();
  std::vector<Vec2> targets;
  for (const ChestPlace& c : m.chests) targets.push_back(c.pos);
  for (const MapCamp& c : m.camps) targets.push_back(c.pos);
  // Stricter than the spawn test above: a path of a single point also counts as not reached.
  for (Vec2 t : targets)
    if (m.path(from, t).size() < 2) {
      out.push_back("cannot reach " + point(t));
      ++unreachable;
    }
  std::string kinds;
  for (const MapCache& c : m.caches) kinds += (kinds.empty() ? "" : ", ") + c.kind;
  out.push_back("unreachable: " + std::to_string(unreachable) + "  bridges " + std::to_string(m.bridges.size()) +
                "  caches " + kinds);
  return out;
}

const std::vector<View>& views() {
  // Times are set around the flood's start at 60, so t0 - 20 is 40, well before it, and t0 + 3.2
  // is 63.2. The name "top" matters: View::up() compares against it to pick -z as up, since that
  // view looks almost straight down, where +y would be nearly parallel to the line of sight.
  constexpr double t0 = SHOT_FLOOD_AT;
  static const std::vector<View> all = {
      {"top", {0, 330, 0.1f}, {0, 0, 0}, t0 - 20},
      {"hero", {0, 120, 175}, {0, 0, -25}, t0 + 3.2},
      {"hero_dry", {0, 120, 175}, {0, 0, -25}, t0 - 20},
      {"dam_warn", {0, 27, -60}, {0, 4, -96}, t0 - 2},
      {"dam_open", {0, 27, -60}, {0, 4, -96}, t0 + 1.4},
      {"winch", {26, 13, -78}, {15, 1, -92}, t0 - 20},
      {"island", {0, 36, 32}, {0, 0, 0}, t0 + 7.6},
      {"island_wet", {0, 36, 32}, {0, 0, 0}, t0 + 22},
      {"bridge", {26, 20, 66}, {14, 0, 46}, t0 + 11},
      {"sink", {0, 30, 66}, {0, 0, 92}, t0 + 16.4},
      {"village", {-22, 30, -12}, {-42, 2, -44}, t0 - 20},
      {"facades", {62, 20, 40}, {99, 7, 40}, t0 - 20},
      {"badlands", {40, 34, -26}, {60, 0, -64}, t0 - 20},
      {"caravan", {-36, 26, 84}, {-50, 0, 58}, t0 - 20},
  };
  return all;
}

// The loop runs over the table, not the names, so a name given twice still yields one view.
std::vector<View> chosen(const std::vector<std::string>& names) {
  std::vector<View> out;
  for (const View& v : views())
    if (names.empty() || std::find(names.begin(), names.end(), v.name) != names.end()) out.push_back(v);
  return out;
}

std::string shot_file(std::string_view name) { return "wadi_" + std::string(name) + ".png"; }

// Four shots with hard cuts at 4, 8 and 12.5 seconds; within a shot the move is continuous.
Camera film_camera(const MapData& m, double t) {
  if (t < 4) {
    const double s = ease(t / 4);
    return {mix({0, 70, 150}, {0, 46, 40}, s), mix({0, 0, 20}, {0, 2, -70}, s)};
  }
  if (t < 8) {
    const double s = ease((t - 4) / 4);
    return {mix({22, 24, -62}, {10, 16, -70}, s), mix({0, 4, -96}, {0, 2, -88}, s)};
  }
  if (t < 12.5) {
    // How far the flood has run since FILM_OPEN at 5 s; at t = 8 that is three seconds' worth. The
    // camera follows a point 4 behind the front, and the clamp keeps that point on the channel
    // before the water has run that far and after it passes the end.
    const double front = (t - FILM_OPEN) * MapData::FLOOD_SPEED;
    const Vec2 q = m.flow_point(std::clamp(front - 4.0, 0.0, m.flow_len), 1.0);
    const glm::vec3 p(float(q.x), 0.0f, float(q.y));
    return {p + glm::vec3(-6, 15, -16), p + glm::vec3(0, 0, 6)};
  }
  // The last shot takes 4.5 s and so ends exactly at FILM_LENGTH, 17. The eye swings from left to
  // right while the target stays on the map's centre.
  const double s = ease((t - 12.5) / 4.5);
  return {mix({-24, 30, 30}, {22, 26, 30}, s), {0, 0, 0}};
}

std::string_view film_sound(std::string_view phase) {
  if (phase == "warn") return "dam_horn";
  if (phase == "open") return "flood_burst";
  return "";
}

}  // namespace qv::pics::wadi
