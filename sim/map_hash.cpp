// Content hash of a built map: the record's own fields in declaration order,
// reals by their bits, so any change of any placement shows.
#include <algorithm>
#include <bit>

#include "core/hash.hpp"
#include "sim/map_data.hpp"

namespace qv {

namespace {

// Feeds a map's fields one after another into a single Hasher, through small typed helpers that
// turn each value into integers or text. Lists give their length before their items and optionals
// a presence flag before their value, so neighbouring fields can't run together. The order of
// calls is part of the result: moving, adding or dropping one changes the hash of maps that did
// not change. Reals go in by bit pattern, so 0.0 and -0.0 count as different.
struct H {
  Hasher h;
  void i(int64_t v) { h.add(v); }
  void s(std::string_view v) { h.add(v); }
  void b(bool v) { h.add(int64_t(v ? 1 : 0)); }
  void f(float v) { h.add(int64_t(std::bit_cast<uint32_t>(v))); }
  void d(double v) { h.add(static_cast<int64_t>(std::bit_cast<uint64_t>(v))); }
  void p(Vec2 v) { f(v.x); f(v.y); }
  void od(const std::optional<double>& v) { b(v.has_value()); if (v) d(*v); }
  void oi(const std::optional<int>& v) { b(v.has_value()); if (v) i(*v); }
  template <class T, class F>
  void list(const std::vector<T>& v, F each) {
    i(static_cast<int64_t>(v.size()));
    for (const auto& e : v) each(e);
  }
  void zone(const MapZone& z) {
    p(z.c); d(z.rx); d(z.ry); b(z.plain); od(z.tall); b(z.awning); s(z.color); b(z.field); b(z.dry);
  }
};

}  // namespace

// Fields are listed by hand, so a new MapData field counts once it is added here.
uint64_t MapData::content_hash() const {
  H x;
  x.list(circles, [&](const MapCircle& c) {
    x.p(c.c); x.d(c.r); x.s(c.kind); x.oi(c.variant); x.od(c.rot);
    x.b(c.lit); x.b(c.mesa); x.b(c.chest); x.od(c.long_);
  });
  x.list(rects, [&](const MapRect& r) {
    x.p(r.c); x.p(r.h); x.s(r.kind); x.od(r.height); x.s(r.color); x.b(r.tall); x.b(r.lean);
  });
  // The length prefix matters here: without it, moving the last reed zone to the front of
  // quicksand would give the same stream.
  x.list(reeds, [&](const MapZone& z) { x.zone(z); });
  x.list(quicksand, [&](const MapZone& z) { x.zone(z); });
  x.list(spawns, [&](Vec2 v) { x.p(v); });
  x.list(chests, [&](const ChestPlace& c) { x.p(c.pos); x.i(c.tier); });
  x.list(camps, [&](const MapCamp& c) {
    x.p(c.pos);
    x.list(c.kinds, [&](const std::string& k) { x.s(k); });
  });
  x.list(crates, [&](Vec2 v) { x.p(v); });
  x.list(caches, [&](const MapCache& c) { x.p(c.pos); x.s(c.kind); x.i(c.zone); });
  x.list(decor, [&](const DecorItem& it) {
    x.s(it.kind); x.p(it.pos); x.d(it.rot); x.d(it.scale); x.i(it.variant);
  });
  x.p(centre);
  x.s(name);
  x.s(key);
  x.d(half);
  x.d(bound);
  x.b(big);
  x.d(match_time);
  x.s(theme.dump());
  // The shut flag is included, and shut_gates also adds rectangles, so the hash changes as gates
  // close during a battle.
  x.list(gates, [&](const SouqGate& g) { x.p(g.c); x.p(g.h); x.b(g.shut); });
  x.list(flow, [&](const FlowSeg& g) {
    x.p(g.a); x.p(g.b); x.d(g.w); x.d(g.d); x.d(g.len); x.b(g.ring);
  });
  x.d(flow_len);
  x.d(flow_top);
  x.d(flow_foot);
  x.list(bridges, [&](const MapBridge& g) { x.p(g.a); x.p(g.b); x.d(g.w); });
  x.d(flood_at);
  std::vector<int64_t> keys;
  keys.reserve(flow_grid.size());
  for (const auto& [k, v] : flow_grid) keys.push_back(k);
  // Sorted so that the container's own iteration order can't affect the hash. The order of the
  // values inside one cell's list still counts.
  std::sort(keys.begin(), keys.end());
  x.i(static_cast<int64_t>(keys.size()));
  for (int64_t k : keys) {
    x.i(k);
    x.list(flow_grid.at(k), [&](int32_t v) { x.i(v); });
  }
  x.list(stage, [&](const StageRect& r) { x.p(r.pos); x.p(r.size); });
  x.p(yard);
  x.s(idea);
  x.list(deep, [&](const WaterBox& w) { x.p(w.c); x.p(w.h); });
  x.list(shallows, [&](const WaterBox& w) { x.p(w.c); x.p(w.h); });
  x.list(goods, [&](const MapGood& g) { x.p(g.pos); x.s(g.kind); });
  x.list(whirls, [&](Vec2 v) { x.p(v); });
  x.list(aflaj, [&](const MapChannel& c) { x.p(c.a); x.p(c.b); });
  x.list(road, [&](Vec2 v) { x.p(v); });
  x.list(road_cum, [&](double v) { x.d(v); });
  x.d(road_len);
  x.list(stops, [&](double v) { x.d(v); });
  x.i(_grid_n);
  // The grid's solid flags, eight cells a number.
  const auto& solid = astar.solids();
  // The cell count goes first, since a part-filled last word looks the same as one padded with
  // free cells.
  x.i(static_cast<int64_t>(solid.size()));
  for (size_t i = 0; i < solid.size(); i += 8) {
    int64_t word = 0;
    // The first cell goes to bit 0: flags 1, 0, 1 give 5. Ten cells make two words, the second
    // holding two flags.
    for (size_t j = 0; j < 8 && i + j < solid.size(); ++j) word |= int64_t(solid[i + j] & 1) << j;
    x.i(word);
  }
  return x.h.value();
}

}  // namespace qv
