#include "ui/mark_placer.hpp"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Edges computed two ways (x + w against the other's x) differ in the last
// bit; a mark set flush against a box must not count as meeting it.
constexpr float EPS = 0.01f;
// A mark keeps last frame's spot while that is at most this much farther than
// the nearest one, so a tag doesn't hop from side to side as its squad walks.
constexpr float HINT_SLACK = 14.0f;
// In the covered-least choice, any spot on another mark is worse than every
// spot under fixed boxes alone: marks on marks are what can't be read.
constexpr float ON_MARK = 1000.0f;
// How much farther than its reach a needed mark goes when every spot in reach
// lies on another mark.
constexpr float STRETCH = 2.5f;

bool meets(const Rect& a, const Rect& b) {
  return a.x < b.right() + MarkPlacer::GAP - EPS && b.x < a.right() + MarkPlacer::GAP - EPS &&
         a.y < b.bottom() + MarkPlacer::GAP - EPS && b.y < a.bottom() + MarkPlacer::GAP - EPS;
}

float nearest_gap(const Rect& a, Vec2 c) {
  const float nx = std::clamp(c.x, a.x, a.right()), ny = std::clamp(c.y, a.y, a.bottom());
  return std::sqrt((nx - c.x) * (nx - c.x) + (ny - c.y) * (ny - c.y));
}

bool meets_round(const Rect& a, Vec2 c, float r) { return nearest_gap(a, c) < r + MarkPlacer::GAP - EPS; }

float area(const Rect& a, const Rect& b) {
  const Rect i = a.intersect(b);
  return i.w * i.h;
}

}  // namespace

float MarkPlacer::reach_of(Kind k) {
  switch (k) {
    case Kind::Name: return 150.0f;     // a tag may go round a button, and still reads as its squad's
    case Kind::Price: return 64.0f;     // a price stays beside its own chest, never among the next ones
    case Kind::Chat: return 150.0f;     // as a name: the word belongs to the tag it stands by
    case Kind::Pointer: return 120.0f;  // a pointer slides along its edge, off the discs beside it
    case Kind::Number: return 110.0f;   // a number far from its hit tells nothing: better left out
    case Kind::Pop: return 60.0f;       // a pop marks a spot; moved far it marks the wrong one
  }
  return 100.0f;
}

void MarkPlacer::begin(const Rect& screen) {
  screen_ = screen;
  boxes_.clear();
  marks_.clear();
  rounds_.clear();
}

void MarkPlacer::fixed(const Rect& r) {
  if (!r.empty()) boxes_.push_back(r);
}

void MarkPlacer::fixed_round(Vec2 centre, float radius) {
  if (radius > 0) rounds_.push_back({centre, radius});
}

Rect MarkPlacer::_onto_screen(const Rect& r) const {
  return {std::clamp(r.x, screen_.x, std::max(screen_.x, screen_.right() - r.w)),
          std::clamp(r.y, screen_.y, std::max(screen_.y, screen_.bottom() - r.h)), r.w, r.h};
}

bool MarkPlacer::_on_screen(const Rect& r) const {
  return r.x >= screen_.x - EPS && r.y >= screen_.y - EPS && r.right() <= screen_.right() + EPS &&
         r.bottom() <= screen_.bottom() + EPS;
}

bool MarkPlacer::free(const Rect& r) const {
  if (!_on_screen(r)) return false;
  for (const Rect& b : boxes_)
    if (meets(r, b)) return false;
  for (const Rect& b : marks_)
    if (meets(r, b)) return false;
  for (const Round& o : rounds_)
    if (meets_round(r, o.c, o.r)) return false;
  return true;
}

bool MarkPlacer::meets_fixed(const Rect& r) const {
  for (const Rect& b : boxes_)
    if (meets(r, b)) return true;
  for (const Round& o : rounds_)
    if (meets_round(r, o.c, o.r)) return true;
  return false;
}

void MarkPlacer::_gather(const Rect& around) {
  near_boxes_.clear();
  near_marks_.clear();
  near_rounds_.clear();
  for (const Rect& b : boxes_)
    if (meets(around, b)) near_boxes_.push_back(b);
  for (const Rect& b : marks_)
    if (meets(around, b)) near_marks_.push_back(b);
  for (const Round& o : rounds_)
    if (meets_round(around, o.c, o.r)) near_rounds_.push_back(o);
  near_all_.clear();
  near_all_.insert(near_all_.end(), near_boxes_.begin(), near_boxes_.end());
  near_all_.insert(near_all_.end(), near_marks_.begin(), near_marks_.end());
  blocker_ = 0;
}

bool MarkPlacer::_near_free(const Rect& r) const {
  // Spots next to each other are mostly blocked by the same box: ask it first.
  if (blocker_ < near_all_.size() && meets(r, near_all_[blocker_])) return false;
  for (std::size_t i = 0; i < near_all_.size(); ++i)
    if (meets(r, near_all_[i])) return blocker_ = i, false;
  for (const Round& o : near_rounds_)
    if (meets_round(r, o.c, o.r)) return false;
  return true;
}

float MarkPlacer::_cover(const Rect& r, float limit) const {
  float sum = 0;
  // Marks first: they weigh most, so a spot on one is given up soonest.
  for (const Rect& b : near_marks_)
    if ((sum += ON_MARK * area(r, b.grown(GAP))) > limit) return sum;
  for (const Rect& b : near_boxes_)
    if ((sum += area(r, b)) > limit) return sum;
  // A disc counts as the square of its own area about its centre.
  for (const Round& o : near_rounds_) {
    const float h = o.r * 0.8862f;
    sum += area(r, {o.c.x - h, o.c.y - h, 2 * h, 2 * h});
  }
  return sum;
}

MarkPlacer::Place MarkPlacer::_take(const Mark& m, const Rect& at, bool under) {
  marks_.push_back(at);
  return {at, {at.x - m.want.x, at.y - m.want.y}, true, under};
}

void MarkPlacer::_candidates(const Rect& w, float reach) {
  _gather(w.grown(reach + GAP));
  // The spots worth trying: the wanted one, flush with the screen's edges and
  // flush with every side of what lies near. The nearest free spot is always
  // one of their crossings (the corners of the free room), so trying them all
  // finds it, on every side, not only away from what is in the way.
  xs_.clear();
  ys_.clear();
  xs_.insert(xs_.end(), {w.x, screen_.x, screen_.right() - w.w});
  ys_.insert(ys_.end(), {w.y, screen_.y, screen_.bottom() - w.h});
  auto sides = [&](const Rect& b) {
    xs_.insert(xs_.end(), {b.x - GAP - w.w, b.right() + GAP});
    ys_.insert(ys_.end(), {b.y - GAP - w.h, b.bottom() + GAP});
  };
  for (const Rect& b : near_boxes_) sides(b);
  for (const Rect& b : near_marks_) sides(b);
  for (const Round& o : near_rounds_) {
    sides({o.c.x - o.r, o.c.y - o.r, 2 * o.r, 2 * o.r});
    // A disc's rounded corner lets a mark come closer along the line from its
    // centre: the first spot on that line that clears it.
    Vec2 d = w.center() - o.c;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    d = len > 1e-3f ? Vec2(d.x / len, d.y / len) : Vec2(0.0f, -1.0f);
    if (meets_round(w.moved(d * double(reach)), o.c, o.r)) continue;
    float lo = 0, hi = reach;
    for (int i = 0; i < 10; ++i) {
      const float mid = (lo + hi) / 2;
      (meets_round(w.moved(d * double(mid)), o.c, o.r) ? lo : hi) = mid;
    }
    const Rect at = w.moved(d * double(hi));
    xs_.push_back(at.x);
    ys_.push_back(at.y);
  }
  const float x_lo = screen_.x, x_hi = std::max(x_lo, screen_.right() - w.w);
  const float y_lo = screen_.y, y_hi = std::max(y_lo, screen_.bottom() - w.h);
  for (float& x : xs_) x = std::clamp(x, x_lo, x_hi);
  for (float& y : ys_) y = std::clamp(y, y_lo, y_hi);
  // Nearest first along each axis, so a search can stop as soon as no
  // crossing left can beat the best one.
  std::sort(xs_.begin(), xs_.end(), [&](float a, float b) { return std::abs(a - w.x) < std::abs(b - w.x); });
  std::sort(ys_.begin(), ys_.end(), [&](float a, float b) { return std::abs(a - w.y) < std::abs(b - w.y); });
  xs_.erase(std::unique(xs_.begin(), xs_.end()), xs_.end());
  ys_.erase(std::unique(ys_.begin(), ys_.end()), ys_.end());
}

bool MarkPlacer::_least_covered(const Rect& w, float reach, Rect& out) const {
  const float reach2 = reach * reach + EPS;
  float least = 1e30f, best = 1e30f;
  // The nearest crossings only: in a crush the far ones are rarely less
  // covered, and trying every one would cost a frame's budget.
  const std::size_t nx = std::min<std::size_t>(xs_.size(), 40), ny = std::min<std::size_t>(ys_.size(), 40);
  for (std::size_t i = 0; i < nx; ++i)
    for (std::size_t j = 0; j < ny; ++j) {
      const float x = xs_[i], y = ys_[j];
      const float d2 = (x - w.x) * (x - w.x) + (y - w.y) * (y - w.y);
      if (d2 > reach2) continue;
      const Rect r(x, y, w.w, w.h);
      const float c = _cover(r, least + 0.5f);
      if (c < least - 0.5f || (c < least + 0.5f && d2 < best)) least = c, best = d2, out = r;
    }
  if (best > 1e29f) {
    out = _onto_screen(w);
    return false;
  }
  for (const Rect& b : near_marks_)
    if (meets(out, b)) return false;
  return true;
}

MarkPlacer::Place MarkPlacer::place(const Mark& m) {
  const Rect& w = m.want;
  const float reach = m.reach >= 0 ? m.reach : reach_of(m.kind);
  _candidates(w, reach);
  const float reach2 = reach * reach + EPS;
  float best = 1e30f;
  Rect best_at;
  for (const float x : xs_) {
    const float dx2 = (x - w.x) * (x - w.x);
    if (dx2 > reach2 || dx2 >= best) break;
    for (const float y : ys_) {
      const float d2 = dx2 + (y - w.y) * (y - w.y);
      if (d2 > reach2 || d2 >= best) break;
      const Rect r(x, y, w.w, w.h);
      if (_near_free(r)) best = d2, best_at = r;
    }
  }
  if (m.has_hint) {
    const Rect r = _onto_screen(w.moved(m.hint));
    const float d2 = (r.x - w.x) * (r.x - w.x) + (r.y - w.y) * (r.y - w.y);
    const float keep = best < 1e29f ? std::sqrt(best) + HINT_SLACK : reach;
    if (d2 <= reach2 && d2 <= keep * keep && _near_free(r)) best = d2, best_at = r;
  }
  if (best < 1e29f) return _take(m, best_at, false);
  // Nothing free within reach: an optional mark gives way.
  if (!needed(m.kind)) return {};
  // A needed one is never lost: it takes the spot covered least, under the
  // buttons, rather than a clear one far from what it names.
  if (_least_covered(w, reach, best_at)) return _take(m, best_at, true);
  // Every spot in reach lies on another mark: it goes farther rather than
  // land on one, which would leave both unread.
  Rect farther;
  _candidates(w, STRETCH * reach);
  if (_least_covered(w, STRETCH * reach, farther)) return _take(m, farther, true);
  return _take(m, best_at, true);
}

}  // namespace qv
