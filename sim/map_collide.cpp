// Obstacles, collision and zones.
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "sim/map_data.hpp"

namespace qv {

namespace {

// Bucket of a coordinate; far-off values are held to a range no map reaches,
// so the cast stays defined. NaN never gets here (callers test first).
int64_t bucket(double v) {
  // Floor rather than truncation puts -0.5 in bucket -1 and 7.9 in bucket 0; a plain cast would
  // fold both sides of zero into one bucket of double width.
  double b = m::floor(m::clamp(v / MapData::OB_CELL, -1.0e9, 1.0e9));
  return static_cast<int64_t>(b);
}

// Tests for NaN only. An infinite corner passes, and bucket then holds it to the end of its range.
bool finite_box(Vec2 lo, Vec2 hi) {
  return !std::isnan(lo.x) && !std::isnan(lo.y) && !std::isnan(hi.x) && !std::isnan(hi.y);
}

// One push of the body out of a circle; true when it moved.
inline bool push_circle(double& px, double& py, const MapCircle& o, double radius) {
  double dx = px - o.c.x, dy = py - o.c.y;
  double mm = o.r + radius;
  double d2 = dx * dx + dy * dy;
  if (d2 >= mm * mm) return false;
  // Within 0.01 of the centre the direction is meaningless and the length may be zero, so the body
  // leaves toward +y instead of being divided by that length.
  double ux = 0.0, uy = 1.0;
  if (d2 >= 0.0001) {
    double l = m::sqrt(d2);
    ux = dx / l;
    uy = dy / l;
  }
  px = o.c.x + ux * mm;
  py = o.c.y + uy * mm;
  return true;
}

inline bool push_rect(double& px, double& py, const MapRect& o, double radius) {
  double hx = o.h.x + radius, hy = o.h.y + radius;
  double ax = m::abs(px - o.c.x), ay = m::abs(py - o.c.y);
  if (!(ax < hx && ay < hy)) return false;
  // The box is grown by the body's radius and the body leaves by the nearer side. With half size
  // (2, 1), radius 0.5 and an offset of (2.2, 0), the depths are 0.3 and 1.5, so x moves out to
  // 2.5. Equal depths move y.
  double dpx = hx - ax, dpy = hy - ay;
  if (dpx < dpy) {
    px = px >= o.c.x ? o.c.x + hx : o.c.x - hx;
  } else {
    py = py >= o.c.y ? o.c.y + hy : o.c.y - hy;
  }
  return true;
}

}  // namespace

void MapData::_ob_build() {
  _ob.clear();
  ob_x0_ = ob_y0_ = 0;
  ob_x1_ = ob_y1_ = -1;
  // _ob_near compares these two counts with the lists to tell whether the index is out of date.
  _ob_c = static_cast<int>(circles.size());
  _ob_r = static_cast<int>(rects.size());
  for (size_t i = 0; i < circles.size(); ++i) {
    const auto& o = circles[i];
    Vec2 rr(o.r, o.r);
    _ob_add(static_cast<uint32_t>(i), o.c - rr, o.c + rr);
  }
  for (size_t j = 0; j < rects.size(); ++j) {
    const auto& o = rects[j];
    // Rects are numbered on from the circles, so a number below _ob_c is a circle and any other is
    // rects[n - _ob_c].
    _ob_add(static_cast<uint32_t>(_ob_c + j), o.c - o.h, o.c + o.h);
  }
  ob_start_.clear();
  ob_list_.clear();
  if (ob_x0_ <= ob_x1_) {
    ob_start_.reserve(std::size_t((ob_x1_ - ob_x0_ + 1) * (ob_y1_ - ob_y0_ + 1)) + 1);
    for (int64_t bx = ob_x0_; bx <= ob_x1_; ++bx)
      for (int64_t by = ob_y0_; by <= ob_y1_; ++by) {
        // Each bucket in the range gets a start, even an empty one. Buckets holding 2, 0 and 1
        // entries give 0, 2, 2, and the closing entry after the loops adds 3.
        ob_start_.push_back(static_cast<uint32_t>(ob_list_.size()));
        auto it = _ob.find(_ob_key(bx, by));
        if (it != _ob.end()) ob_list_.insert(ob_list_.end(), it->second.begin(), it->second.end());
      }
    ob_start_.push_back(static_cast<uint32_t>(ob_list_.size()));
  }
  _ob.clear();
}

void MapData::_ob_add(uint32_t n, Vec2 lo, Vec2 hi) {
  if (!finite_box(lo, hi)) return;
  // Obstacles live near the origin; the key packing holds for buckets -64 to 191.
  int64_t x0 = std::max<int64_t>(bucket(lo.x), -64), x1 = std::min<int64_t>(bucket(hi.x), 191);
  int64_t y0 = std::max<int64_t>(bucket(lo.y), -64), y1 = std::min<int64_t>(bucket(hi.y), 191);
  if (x0 > x1 || y0 > y1) return;
  if (ob_x0_ > ob_x1_) {
    ob_x0_ = x0, ob_x1_ = x1, ob_y0_ = y0, ob_y1_ = y1;
  } else {
    ob_x0_ = std::min(ob_x0_, x0), ob_x1_ = std::max(ob_x1_, x1);
    ob_y0_ = std::min(ob_y0_, y0), ob_y1_ = std::max(ob_y1_, y1);
  }
  // An obstacle goes into each bucket its box touches, so a look-up over several buckets can meet
  // it more than once.
  for (int64_t bx = x0; bx <= x1; ++bx) {
    for (int64_t by = y0; by <= y1; ++by) _ob[_ob_key(bx, by)].push_back(n);
  }
}

std::span<const uint32_t> MapData::_ob_near(Vec2 lo, Vec2 hi) {
  // Only the counts are compared: after moving or resizing an obstacle in place, call _ob_build,
  // or look-ups go on using its old buckets.
  if (static_cast<int>(circles.size()) != _ob_c || static_cast<int>(rects.size()) != _ob_r) {
    _ob_build();
  }
  if (!finite_box(lo, hi)) return {};
  int64_t x0 = bucket(lo.x), x1 = bucket(hi.x), y0 = bucket(lo.y), y1 = bucket(hi.y);
  // One bucket's list is already ascending and free of repeats, so the answer points straight into
  // ob_list_. An answer over several buckets points into ob_scratch_, which the next such look-up
  // overwrites.
  if (x0 == x1 && y0 == y1) {
    if (x0 < ob_x0_ || x0 > ob_x1_ || y0 < ob_y0_ || y0 > ob_y1_) return {};
    return _ob_cell(x0, y0);
  }
  // Buckets beyond the filled range hold nothing: a huge box costs no more
  // than the whole index.
  x0 = std::max(x0, ob_x0_), x1 = std::min(x1, ob_x1_);
  y0 = std::max(y0, ob_y0_), y1 = std::min(y1, ob_y1_);
  ob_scratch_.clear();
  for (int64_t bx = x0; bx <= x1; ++bx) {
    for (int64_t by = y0; by <= y1; ++by) {
      const auto cell = _ob_cell(bx, by);
      ob_scratch_.insert(ob_scratch_.end(), cell.begin(), cell.end());
    }
  }
  // Sorting puts circles back before rects and brings repeats together for unique. push_out moves
  // the body one obstacle at a time, so its result depends on this order.
  std::sort(ob_scratch_.begin(), ob_scratch_.end());
  ob_scratch_.erase(std::unique(ob_scratch_.begin(), ob_scratch_.end()), ob_scratch_.end());
  return ob_scratch_;
}

Vec2 MapData::push_out(Vec2 p, double radius) {
  const Vec2 p0 = p;
  // The look-up box is wider than the body by OB_SLACK, so its list stays complete while the
  // pushes have carried the body no further than that from p0.
  double reach = radius + OB_SLACK;
  Vec2 rr(reach, reach);
  auto near = _ob_near(p0 - rr, p0 + rr);
  double px = p0.x, py = p0.y;
  // Read after _ob_near, which may rebuild the index and change _ob_c.
  const uint32_t nc = static_cast<uint32_t>(_ob_c);
  for (uint32_t n : near) {
    bool moved = n < nc ? push_circle(px, py, circles[n], radius)
                        : push_rect(px, py, rects[n - nc], radius);
    if (!moved) continue;
    // Keep the float point the record stores, so the slack test sees what a caller would.
    Vec2 q(px, py);
    px = q.x;
    py = q.y;
    double ex = double(q.x) - p0.x, ey = double(q.y) - p0.y;
    // Beyond the slack the body may meet obstacles that were not looked up, so the work starts
    // again from p0 over the full lists.
    if (ex * ex + ey * ey > OB_SLACK * OB_SLACK) return _push_out_all(p0, radius);
  }
  px = m::clamp(px, -bound, bound);
  py = m::clamp(py, -bound, bound);
  return Vec2(px, py);
}

// Takes the obstacles in the same order as the index and rounds to float after each push in the
// same way, so both routes agree.
Vec2 MapData::_push_out_all(Vec2 p, double radius) const {
  double px = p.x, py = p.y;
  for (const auto& o : circles) {
    if (push_circle(px, py, o, radius)) {
      Vec2 q(px, py);
      px = q.x;
      py = q.y;
    }
  }
  for (const auto& o : rects) {
    if (push_rect(px, py, o, radius)) {
      Vec2 q(px, py);
      px = q.x;
      py = q.y;
    }
  }
  px = m::clamp(px, -bound, bound);
  py = m::clamp(py, -bound, bound);
  return Vec2(px, py);
}

// One push can drive the body into an obstacle already passed, so push_out is repeated until the
// point settles. After six rounds the last point is returned, settled or not.
Vec2 MapData::clear(Vec2 p, double radius) {
  auto same = [](float a, float b) {
    double tol = std::max(0.00001, 0.00001 * std::max(m::abs(a), m::abs(b)));
    return m::abs(double(a) - double(b)) <= tol;
  };
  for (int i = 0; i < 6; ++i) {
    Vec2 q = push_out(p, radius);
    if (same(q.x, p.x) && same(q.y, p.y)) return p;
    p = q;
  }
  return p;
}

bool MapData::blocked(Vec2 p, double radius, bool skip_chests) {
  // The edge test is on the centre alone; the radius counts only against obstacles, where mere
  // touching does not block.
  if (m::abs(p.x) > bound || m::abs(p.y) > bound) return true;
  Vec2 rr(radius, radius);
  auto near = _ob_near(p - rr, p + rr);
  const uint32_t nc = static_cast<uint32_t>(_ob_c);
  for (uint32_t n : near) {
    if (n < nc) {
      const auto& o = circles[n];
      if (skip_chests && o.chest) continue;
      double dx = double(p.x) - o.c.x, dy = double(p.y) - o.c.y;
      double mm = o.r + radius;
      if (dx * dx + dy * dy < mm * mm) return true;
    } else {
      const auto& o = rects[n - nc];
      if (m::abs(double(p.x) - o.c.x) < o.h.x + radius &&
          m::abs(double(p.y) - o.c.y) < o.h.y + radius) {
        return true;
      }
    }
  }
  return false;
}

bool MapData::in_zone(const MapZone& z, Vec2 p) {
  double dx = double(p.x) - z.c.x, dy = double(p.y) - z.c.y;
  if (z.rx <= 0.0 || z.ry <= 0.0) return false;  // a flat zone holds nothing
  // Scales the ellipse to a unit circle: with rx 4 and ry 2, an offset of (2, 1) gives 0.25 + 0.25
  // = 0.5, inside. The rim counts as inside.
  return dx * dx / (z.rx * z.rx) + dy * dy / (z.ry * z.ry) <= 1.0;
}

// Where zones overlap, reeds win over quicksand and quicksand over the river bed.
std::string_view MapData::zone_at(Vec2 p) const {
  for (const auto& z : reeds) {
    if (in_zone(z, p)) return "reeds";
  }
  for (const auto& z : quicksand) {
    if (in_zone(z, p)) return "quicksand";
  }
  if (!flow.empty() && flow_at(p).z >= 0.0) return "bed";
  return "";
}

Vec2 MapData::point_in_zone(const MapZone& z, Rng& rng) {
  double a = m::TAU * rng.randf();
  // The square root spreads points evenly over the area instead of crowding the centre, and 0.75
  // keeps them off the rim: a draw of 0.25 gives 0.375.
  double k = 0.75 * m::sqrt(rng.randf());
  return Vec2(z.c.x + m::cos(a) * z.rx * k, z.c.y + m::sin(a) * z.ry * k);
}

bool MapData::in_deep(Vec2 p, double radius) const {
  for (const auto& w : deep) {
    if (m::abs(double(p.x) - w.c.x) < w.h.x + radius &&
        m::abs(double(p.y) - w.c.y) < w.h.y + radius) {
      return true;
    }
  }
  return false;
}

bool MapData::in_shallows(Vec2 p) const {
  for (const auto& w : shallows) {
    if (m::abs(double(p.x) - w.c.x) <= w.h.x && m::abs(double(p.y) - w.c.y) <= w.h.y) return true;
  }
  return false;
}

}  // namespace qv
