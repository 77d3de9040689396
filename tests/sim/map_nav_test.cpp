#include <gtest/gtest.h>

#include "core/qmath.hpp"
#include "sim/map_data.hpp"

using qv::MapData;
using qv::NavCell;
using qv::NavGrid;
using qv::Vec2;

namespace {
Vec2 V(double x, double y) { return Vec2(x, y); }
}  // namespace

namespace {

NavGrid grid(int n, std::initializer_list<NavCell> solid = {}) {
  NavGrid g;
  g.setup(n, 1.0, V(0.5f, 0.5f));
  for (NavCell c : solid) g.set_solid(c, true);
  return g;
}

double route_cost(const std::vector<Vec2>& r) {
  double c = 0.0;
  for (size_t i = 1; i < r.size(); ++i) c += r[i - 1].distance_to(r[i]);
  return c;
}

MapData boxed_map(Vec2 box_c, Vec2 box_h) {
  MapData m;
  qv::MapRect r;
  r.c = box_c;
  r.h = box_h;
  r.kind = "wall";
  m.rects.push_back(r);
  m._build_nav();
  return m;
}

}  // namespace

TEST(MapNav, RouteCases) {
  struct Case {
    const char* what;
    int n;
    std::vector<NavCell> solid;
    NavCell a, b;
    size_t points;  // 0: no route
    double cost;
  };
  const std::vector<Case> cases = {
      {"same cell", 5, {}, {2, 2}, {2, 2}, 1, 0.0},
      {"straight", 6, {}, {0, 0}, {5, 0}, 6, 5.0},
      {"shortest 8-connected", 10, {}, {0, 0}, {5, 2}, 6, 3.0 + 2.0 * qv::m::sqrt(2.0)},
      {"no corner cutting past one solid side", 3, {{1, 0}}, {0, 0}, {1, 1}, 3, 2.0},
      {"no squeezing between corner-touching solids", 3, {{1, 0}, {0, 1}}, {0, 0}, {1, 1}, 0, 0},
      {"solid goal", 4, {{3, 3}}, {0, 0}, {3, 3}, 0, 0},
      {"walled off", 6, {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}, {0, 0}, {5, 5}, 0, 0},
      {"solid start still leaves", 5, {{0, 0}}, {0, 0}, {4, 0}, 5, 4.0},
      {"detour around a wall", 7, {{3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}}, {0, 6}, {6, 6},
       0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NavGrid g;
    g.setup(c.n, 1.0, V(0.5f, 0.5f));
    for (NavCell s : c.solid) g.set_solid(s, true);
    auto r = g.route(c.a, c.b);
    if (c.cost < 0) {  // only check it is a valid detour
      ASSERT_FALSE(r.empty());
      EXPECT_EQ(r.front(), g.centre(c.a));
      EXPECT_EQ(r.back(), g.centre(c.b));
      continue;
    }
    ASSERT_EQ(r.size(), c.points);
    if (r.empty()) continue;
    EXPECT_EQ(r.front(), g.centre(c.a));
    EXPECT_EQ(r.back(), g.centre(c.b));
    EXPECT_NEAR(route_cost(r), c.cost, 1e-5);
  }
}

TEST(MapNav, RoutesNeverCutCorners) {
  // A scatter of solid cells: every diagonal step of every route has both sides free.
  NavGrid g = grid(20);
  qv::Rng rng(5);
  for (int i = 0; i < 90; ++i) g.set_solid({int(rng.randi() % 20), int(rng.randi() % 20)}, true);
  g.set_solid({0, 0}, false);
  int found = 0;
  for (int gy = 0; gy < 20; gy += 3) {
    for (int gx = 0; gx < 20; gx += 3) {
      auto r = g.route({0, 0}, {gx, gy});
      if (r.empty()) continue;
      ++found;
      for (size_t i = 1; i < r.size(); ++i) {
        int x0 = int(r[i - 1].x), y0 = int(r[i - 1].y), x1 = int(r[i].x), y1 = int(r[i].y);
        ASSERT_LE(std::abs(x1 - x0), 1);
        ASSERT_LE(std::abs(y1 - y0), 1);
        ASSERT_FALSE(g.solid({x1, y1}));
        if (x1 != x0 && y1 != y0) {
          ASSERT_FALSE(g.solid({x1, y0}));
          ASSERT_FALSE(g.solid({x0, y1}));
        }
      }
    }
  }
  EXPECT_GT(found, 10);
}

TEST(MapNav, RegionsFollowCellChanges) {
  NavGrid g = grid(6, {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}});
  EXPECT_FALSE(g.route({0, 0}, {5, 0}).empty());  // round the end of the wall
  g.set_solid({3, 5}, true);
  EXPECT_TRUE(g.route({0, 0}, {5, 0}).empty());
  g.set_solid({3, 2}, false);
  EXPECT_EQ(g.route({0, 2}, {5, 2}).size(), 6u);
}

TEST(MapNav, StandardGridAndOuterRings) {
  MapData m = MapData::build(1, "oasis");
  ASSERT_EQ(m._grid_n, 60);
  ASSERT_EQ(m.astar.size(), 60);
  for (int i = 0; i < 60; ++i) {
    for (int ring : {0, 1, 58, 59}) {
      EXPECT_TRUE(m.astar.solid({ring, i}));
      EXPECT_TRUE(m.astar.solid({i, ring}));
    }
  }
  EXPECT_EQ(m.cell_centre({0, 0}), V(-44.25f, -44.25f));
  EXPECT_EQ(m._cell(V(-44.25f, -44.25f)), (NavCell{0, 0}));
  EXPECT_EQ(m._cell(V(500, -500)), (NavCell{59, 0}));  // off the grid: nearest edge cell
  // Chest blockers come after the grid: the cell under a chest is open unless
  // something else covers it.
  for (const auto& c : m.chests) {
    Vec2 p = m.cell_centre(m._cell(c.pos));
    EXPECT_EQ(m.astar.solid(m._cell(c.pos)), m.blocked(p, 0.95, true));
  }
}

TEST(MapNav, PathEnds) {
  MapData m = MapData::build(1, "oasis");
  // From beyond the map: the start moves to a free cell near the edge.
  auto r = m.path(V(-80, 0), V(0, 20));
  ASSERT_FALSE(r.empty());
  EXPECT_FALSE(m.astar.solid(m._cell(r.front())));
  EXPECT_EQ(r.back(), m.cell_centre(m._cell(V(0, 20))));
  // A goal inside the lake: the route ends at the first free cell around it.
  NavCell goal = m._cell(V(-26, 0));
  ASSERT_TRUE(m.astar.solid(goal));
  NavCell free = m._free_cell(goal);
  ASSERT_FALSE(m.astar.solid(free));
  auto into = m.path(V(0, 20), V(-26, 0));
  ASSERT_FALSE(into.empty());
  EXPECT_EQ(into.back(), m.cell_centre(free));
  // Same cell after the move to free cells: one point.
  EXPECT_EQ(m.path(V(0.1f, 20), V(0.2f, 20.1f)).size(), 1u);
}

TEST(MapNav, FreeCellScansRingsInRowOrder) {
  MapData m = boxed_map(V(0, 0), V(4, 4));
  NavCell c = m._cell(V(0, 0));
  ASSERT_TRUE(m.astar.solid(c));
  // Ring by ring, rows from the top, each row from the left.
  NavCell f = m._free_cell(c);
  EXPECT_FALSE(m.astar.solid(f));
  int r = std::max(std::abs(f.x - c.x), std::abs(f.y - c.y));
  for (int rr = 1; rr < r; ++rr) {
    for (int dy = -rr; dy <= rr; ++dy) {
      for (int dx = -rr; dx <= rr; ++dx) EXPECT_TRUE(m.astar.solid({c.x + dx, c.y + dy}));
    }
  }
  EXPECT_EQ(f.y - c.y, -r);  // the top row of the first ring that has one
  // Goal cell and five rings round it solid: no route.
  MapData big = boxed_map(V(0, 0), V(12, 12));
  EXPECT_TRUE(big.path(V(-30, -30), V(0, 0)).empty());
  EXPECT_FALSE(big.path(V(-30, -30), V(30, 30)).empty());
}

TEST(MapNav, FreeCellTakesRowOrderNotNearest) {
  MapData m;
  m._build_nav();
  NavCell c{10, 10};
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) m.astar.set_solid({c.x + dx, c.y + dy}, true);
  }
  m.astar.set_solid({11, 9}, false);   // diagonal, top row
  m.astar.set_solid({10, 11}, false);  // straight below, nearer
  EXPECT_EQ(m._free_cell(c), (NavCell{11, 9}));
}

TEST(MapNav, GoodsNav) {
  MapData m;
  m.goods.push_back({V(0, 0), "crate"});
  m.goods.push_back({V(10, 0), "jar"});
  m._build_nav();
  NavCell a = m._cell(V(0, 0)), b = m._cell(V(10, 0));
  EXPECT_TRUE(m.astar.solid(a));
  EXPECT_TRUE(m.astar.solid(b));
  EXPECT_FALSE(m.path(V(-5, 0), V(5, 0)).empty());
  std::vector<qv::MapGood> none;
  m.goods_nav(std::span<const qv::MapGood>(none));
  EXPECT_FALSE(m.astar.solid(a));
  EXPECT_FALSE(m.astar.solid(b));
  std::vector<Vec2> one = {V(10, 0)};
  m.goods_nav(std::span<const Vec2>(one));
  EXPECT_FALSE(m.astar.solid(a));
  EXPECT_TRUE(m.astar.solid(b));
  // Deep water stays solid whatever the goods do.
  MapData w;
  w.deep.push_back({V(0, 0), V(3, 3)});
  w.goods.push_back({V(0, 0), "crate"});
  w._build_nav();
  w.goods_nav(std::span<const qv::MapGood>(none));
  EXPECT_TRUE(w.astar.solid(w._cell(V(0, 0))));
}

TEST(MapNav, EmptyGridIsSafe) {
  MapData m;  // never built
  EXPECT_TRUE(m.path(V(0, 0), V(5, 5)).empty());
  EXPECT_EQ(m._cell(V(3, 3)), (NavCell{0, 0}));
  std::vector<Vec2> none;
  m.goods_nav(std::span<const Vec2>(none));
}
