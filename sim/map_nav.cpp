// Navigation grid and route search.
#include <algorithm>

#include "core/qmath.hpp"
#include "sim/map_data.hpp"

namespace qv {

namespace {
// Keeps a square grid of solid flags and finds shortest eight-way routes on it with A*. MapData
// marks the cells from obstacles, deep water and standing goods, and turns world points into free
// cells before asking for a route. Connected regions are numbered lazily: a changed flag makes
// them stale, and the next query refills them, so hopeless searches end early. Equal-cost choices
// are settled by fixed rules, which makes a route depend on the grid and its endpoints alone.
constexpr int kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
// Index k names one step in both tables: 0 to 3 are straight, 4 to 7 diagonal. route prices steps
// by k < 4, so the order must hold.
constexpr int kDy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
// The diagonal step cost, √2 correctly rounded (what sqrt(2.0) gives), as a
// constant so no start-up order can leave it 0.
constexpr double kDiag = 1.4142135623730951;

// Strict total order on open entries, so the route never depends on the heap's
// own tie handling: lower f, then nearer the goal, then pushed first.
struct HeapLess {
  template <class T>
  bool operator()(const T& a, const T& b) const {
    if (a.f != b.f) return a.f < b.f;
    if (a.h != b.h) return a.h < b.h;
    // seq is unique within a search, so no two entries compare equal.
    return a.seq < b.seq;
  }
};
}  // namespace

namespace {
// One search's scratch, shared by every grid searched on this thread: a
// search reads only the cells it stamped with its own generation, so which
// grid used the room before changes no route, and a thousand replicas (or a
// worker's matches) hold one scratch instead of one each.
struct SearchScratch {
  std::vector<double> g;
  std::vector<int32_t> parent;
  std::vector<uint32_t> seen;    // generation stamp: g and parent valid
  std::vector<uint32_t> closed;  // generation stamp: finalised
  uint32_t gen = 0;
};
SearchScratch& search_scratch() {
  thread_local SearchScratch s;
  return s;
}
}  // namespace

void NavGrid::setup(int n, double cell, Vec2 first_centre) {
  n_ = std::max(n, 0);
  cell_ = cell;
  first_ = first_centre;
  size_t cells = static_cast<size_t>(n_) * static_cast<size_t>(n_);
  solid_.assign(cells, 0);
  region_.assign(cells, -1);
  heap_.clear();
  regions_dirty_ = true;
}

void NavGrid::set_solid(NavCell c, bool s) {
  if (!inside(c)) return;
  uint8_t v = s ? 1 : 0;
  uint8_t& cur = solid_[idx(c)];
  // Marking a cell with the value it already has leaves the regions valid and saves a refill.
  if (cur != v) {
    cur = v;
    regions_dirty_ = true;
  }
}

Vec2 NavGrid::centre(NavCell c) const {
  return Vec2(double(first_.x) + c.x * cell_, double(first_.y) + c.y * cell_);
}

bool NavGrid::step_ok(int x, int y, int dx, int dy) const {
  int tx = x + dx, ty = y + dy;
  if (tx < 0 || ty < 0 || tx >= n_ || ty >= n_) return false;
  // Only the target and side cells are tested, not the start, so a walker standing in a solid cell
  // can step out.
  if (solid_[ty * n_ + tx]) return false;
  if (dx != 0 && dy != 0) {
    // No cutting corners: going from (2,2) to (3,3) needs (3,2) and (2,3) free as well.
    if (solid_[y * n_ + tx] || solid_[ty * n_ + x]) return false;
  }
  return true;
}

// Flood fill with an explicit stack. Between free cells step_ok holds in both directions, so two
// of them share a number exactly when a route joins them. Solid cells stay at -1.
void NavGrid::refresh_regions() {
  std::fill(region_.begin(), region_.end(), -1);
  int next = 0;
  trail_.clear();
  for (int start = 0; start < n_ * n_; ++start) {
    if (solid_[start] || region_[start] >= 0) continue;
    region_[start] = next;
    trail_.push_back(start);
    while (!trail_.empty()) {
      int cur = trail_.back();
      trail_.pop_back();
      int x = cur % n_, y = cur / n_;
      for (int k = 0; k < 8; ++k) {
        if (!step_ok(x, y, kDx[k], kDy[k])) continue;
        int t = (y + kDy[k]) * n_ + x + kDx[k];
        if (region_[t] < 0) {
          // Numbered when pushed, not when popped, so a cell enters the stack once.
          region_[t] = next;
          trail_.push_back(t);
        }
      }
    }
    ++next;
  }
  regions_dirty_ = false;
}

int NavGrid::region_of(NavCell c) {
  if (!inside(c)) return -1;
  if (regions_dirty_) refresh_regions();
  return region_[idx(c)];
}

// Both cells must lie inside the grid; route checks that first.
bool NavGrid::reachable(NavCell a, NavCell b) {
  if (regions_dirty_) refresh_regions();
  int rb = region_[idx(b)];
  if (!solid_[idx(a)]) return region_[idx(a)] == rb;
  // A solid start may still step out onto any free neighbour.
  for (int k = 0; k < 8; ++k) {
    if (step_ok(a.x, a.y, kDx[k], kDy[k]) && region_[(a.y + kDy[k]) * n_ + a.x + kDx[k]] == rb) {
      return true;
    }
  }
  return false;
}

void NavGrid::heap_push(int node, double g, double h) {
  heap_.push_back({g + h, h, seq_++, node});
  // The standard heap keeps the greatest entry on top; swapping the arguments brings the least one
  // up. heap_pop must use the same order.
  std::push_heap(heap_.begin(), heap_.end(), [](const HeapItem& a, const HeapItem& b) {
    return HeapLess()(b, a);
  });
}

int NavGrid::heap_pop() {
  std::pop_heap(heap_.begin(), heap_.end(), [](const HeapItem& a, const HeapItem& b) {
    return HeapLess()(b, a);
  });
  int node = heap_.back().node;
  heap_.pop_back();
  return node;
}

std::vector<Vec2> NavGrid::route(NavCell a, NavCell b) {
  std::vector<Vec2> out;
  route(a, b, out);
  return out;
}

void NavGrid::route(NavCell a, NavCell b, std::vector<Vec2>& out) {
  out.clear();
  // Nothing is thrown on failure: an outside cell, a solid goal or an unreachable one leaves out
  // empty. Equal cells give a single point.
  if (!inside(a) || !inside(b) || solid_[idx(b)]) return;
  if (a == b) {
    out.push_back(centre(a));
    return;
  }
  if (!reachable(a, b)) return;

  SearchScratch& sc = search_scratch();
  const size_t cells = static_cast<size_t>(n_) * static_cast<size_t>(n_);
  // The scratch grows but does not shrink. New cells carry stamp 0, which no search uses as its
  // generation.
  if (sc.seen.size() < cells) {
    sc.g.resize(cells, 0.0);
    sc.parent.resize(cells, -1);
    sc.seen.resize(cells, 0);
    sc.closed.resize(cells, 0);
  }
  if (++sc.gen == 0) {  // stamps wrapped: start clean
    std::fill(sc.seen.begin(), sc.seen.end(), 0);
    std::fill(sc.closed.begin(), sc.closed.end(), 0);
    sc.gen = 1;
  }
  const uint32_t gen = sc.gen;
  std::vector<double>& g = sc.g;
  std::vector<int32_t>& parent = sc.parent;
  std::vector<uint32_t>& seen = sc.seen;
  std::vector<uint32_t>& closed = sc.closed;
  heap_.clear();
  seq_ = 0;
  const int start = idx(a), goal = idx(b);
  auto est = [&](int node) {
    double dx = node % n_ - b.x, dy = node / n_ - b.y;
    // Straight-line distance in cells can't exceed the true cost with steps of 1 and √2, so a
    // cell's cost is final once it is closed.
    return m::sqrt(dx * dx + dy * dy);
  };
  g[start] = 0.0;
  parent[start] = -1;
  seen[start] = gen;
  heap_push(start, 0.0, est(start));
  bool found = false;
  while (!heap_.empty()) {
    int cur = heap_pop();
    // A cheaper way to a cell pushes a second entry instead of changing the first; the leftover is
    // dropped here.
    if (closed[cur] == gen) continue;
    closed[cur] = gen;
    if (cur == goal) {
      found = true;
      break;
    }
    int x = cur % n_, y = cur / n_;
    for (int k = 0; k < 8; ++k) {
      if (!step_ok(x, y, kDx[k], kDy[k])) continue;
      int t = (y + kDy[k]) * n_ + x + kDx[k];
      if (closed[t] == gen) continue;
      double ng = g[cur] + (k < 4 ? 1.0 : kDiag);
      // On equal cost the earlier parent stays, which keeps routes repeatable.
      if (seen[t] == gen && ng >= g[t]) continue;
      seen[t] = gen;
      g[t] = ng;
      parent[t] = cur;
      heap_push(t, ng, est(t));
    }
  }
  if (!found) return;
  // Walks back from the goal by parent, hence the reversal afterwards. Both endpoints are in the
  // result.
  for (int cur = goal; cur >= 0; cur = parent[cur]) {
    out.push_back(centre({cur % n_, cur / n_}));
    if (cur == start) break;
  }
  std::reverse(out.begin(), out.end());
}

// ---- the map's grid -------------------------------------------------------------

void MapData::_build_nav() {
  _grid_n = static_cast<int>(m::floor(half * 2.0 / CELL));
  // Cell centres sit half a cell in from the edge.
  Vec2 first(-half + CELL / 2.0, -half + CELL / 2.0);
  astar.setup(_grid_n, CELL, first);
  standing_scratch_.clear();
  for (const auto& g : goods) standing_scratch_.push_back(g.pos);
  for (int y = 0; y < _grid_n; ++y) {
    for (int x = 0; x < _grid_n; ++x) nav_mark({x, y}, standing_scratch_);
  }
}

void MapData::nav_mark(NavCell c, std::span<const Vec2> standing) {
  Vec2 p = astar.centre(c);
  // Writes both ways: a cell whose obstacle or goods are gone becomes free again.
  astar.set_solid(c, blocked(p, 0.95) || _nav_wet(p) || _nav_goods(p, standing));
}

bool MapData::_nav_wet(Vec2 p) const { return !deep.empty() && in_deep(p, 0.4); }

bool MapData::_nav_goods(Vec2 p, std::span<const Vec2> standing) {
  for (Vec2 s : standing) {
    if (p.distance_squared_to(s) < 1.3 * 1.3) return true;
  }
  return false;
}

NavCell MapData::_cell(Vec2 p) const {
  if (_grid_n <= 0) return {0, 0};
  auto axis = [&](float v) {
    double f = m::floor((double(v) + half) / CELL);
    if (!(f >= 0.0)) return 0;  // also catches NaN
    // Compared as a double before the cast, since a huge value would not fit an int. Points off
    // the map land on the border cells.
    if (f > _grid_n - 1) return _grid_n - 1;
    return static_cast<int>(f);
  };
  return {axis(p.x), axis(p.y)};
}

NavCell MapData::_free_cell(NavCell c) const {
  if (!astar.solid(c)) return c;
  // Squares grow up to five cells out, and the first free cell in row order wins, not the nearest
  // by distance. If none is found the solid cell comes back, and as a goal it yields an empty
  // path.
  for (int r = 1; r <= 5; ++r) {
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        NavCell q{c.x + dx, c.y + dy};
        if (astar.inside(q) && !astar.solid(q)) return q;
      }
    }
  }
  return c;
}

void MapData::path(Vec2 a, Vec2 b, std::vector<Vec2>& out) {
  astar.route(_free_cell(_cell(a)), _free_cell(_cell(b)), out);
}

std::vector<Vec2> MapData::path(Vec2 a, Vec2 b) {
  std::vector<Vec2> out;
  path(a, b, out);
  return out;
}

void MapData::goods_nav(std::span<const Vec2> standing) {
  if (_grid_n <= 0) return;
  // Goes over all placed goods, not just the standing ones, so the 5 by 5 cells round a removed
  // one are freed.
  for (const auto& g : goods) {
    NavCell c = _cell(g.pos);
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        NavCell q{c.x + dx, c.y + dy};
        if (astar.inside(q)) nav_mark(q, standing);
      }
    }
  }
}

void MapData::goods_nav(std::span<const MapGood> standing) {
  standing_scratch_.clear();
  for (const auto& g : standing) standing_scratch_.push_back(g.pos);
  std::vector<Vec2> pos;
  // Lends the scratch buffer to a local for the call and takes it back after, keeping its capacity
  // for next time.
  pos.swap(standing_scratch_);
  goods_nav(std::span<const Vec2>(pos));
  pos.swap(standing_scratch_);
}

}  // namespace qv
