/*
 * Turns drawing calls in local coordinates into triangles in canvas coordinates, optionally
 * recording a DrawItem for each call as well. A public shape method rejects empty input, writes a
 * note if wants_notes(), then builds geometry if wants_geometry(). Vertices and indices gather in
 * mesh_, and flush_mesh hands them to submit and empties it. Circles and rounded boxes try a
 * single shader-cut quad first and fall back to fill_poly or stroke_path. Scratch buffers are
 * shared: shapes build outlines in path2_, while fill_poly and stroke_path write transformed
 * points to path_, so an input span must not view path_.
 */
#include "platform/gfx/canvas.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/qmath.hpp"

namespace qv {

namespace {

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
// A near-zero vector yields a default Vec2 instead of a division by almost nothing.
Vec2 norm(Vec2 v) {
  float l = std::sqrt(v.x * v.x + v.y * v.y);
  return l > 1e-12f ? Vec2(v.x / l, v.y / l) : Vec2();
}
// Shoelace sum whose sign gives the winding: the square (0,0), (1,0), (1,1), (0,1) gives +1, and
// the reverse order gives -1. fill_poly uses the sign to tell outside from inside.
float signed_area(std::span<const Vec2> p) {
  float a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) a += cross(p[i], p[(i + 1) % n]);
  return a * 0.5f;
}
// Compares the turn direction at each corner and fails on the first that disagrees. Nearly
// straight corners are skipped, since their sign is only rounding noise.
bool is_convex(std::span<const Vec2> p) {
  size_t n = p.size();
  if (n < 4) return true;
  int sign = 0;
  for (size_t i = 0; i < n; ++i) {
    float c = cross(p[(i + 1) % n] - p[i], p[(i + 2) % n] - p[(i + 1) % n]);
    if (std::fabs(c) < 1e-6f) continue;
    int s = c > 0 ? 1 : -1;
    if (sign == 0) sign = s;
    else if (s != sign) return false;
  }
  return true;
}
// Miter direction from two unit normals, length-limited so sharp corners
// don't throw spikes.
Vec2 miter(Vec2 n0, Vec2 n1) {
  Vec2 dm((n0.x + n1.x) * 0.5f, (n0.y + n1.y) * 0.5f);
  float d2 = dm.x * dm.x + dm.y * dm.y;
  if (d2 > 1e-6f) {
    // The averaged normals have length cos(t/2) for a turn of t, so dividing by the squared length
    // gives the miter length 1/cos(t/2). For (1,0) and (0,1) the average is (0.5,0.5), d2 is 0.5
    // and the result is (1,1).
    float inv = 1.0f / d2;
    // The cap takes effect once d2 falls below 0.25, a turn beyond 120 degrees, so the offset is
    // never longer than about 2 and shrinks again as the path folds back.
    if (inv > 4.0f) inv = 4.0f;
    dm.x *= inv;
    dm.y *= inv;
  }
  return dm;
}
}  // namespace

Canvas::Canvas(Vec2 size) : size_(size) {}
Canvas::~Canvas() = default;

// Also drops pushes that were never popped. Vertices waiting in mesh_ and the hits_ target are
// left alone.
void Canvas::reset_state() {
  xf_ = Affine::identity();
  xf_stack_.clear();
  clips_.clear();
  layer_ = 0;
}

void Canvas::push_transform(const Affine& m) {
  // The whole combined transform is saved, so popping restores it exactly and needs no inverse.
  xf_stack_.push_back(xf_);
  xf_ = xf_ * m;
}

void Canvas::pop_transform() {
  // A pop without a matching push falls back to identity.
  if (xf_stack_.empty()) {
    xf_ = Affine::identity();
    return;
  }
  xf_ = xf_stack_.back();
  xf_stack_.pop_back();
}

void Canvas::push_clip(const Rect& r) {
  // The clip is stored in canvas coordinates, so later transform changes don't move it.
  // Intersecting with the entry below means a nested clip can only narrow the area, and popping
  // brings the wider one back.
  Rect c = xf_.map_rect(r);
  if (!clips_.empty()) c = c.intersect(clips_.back());
  clips_.push_back(c);
}

void Canvas::pop_clip() {
  if (!clips_.empty()) clips_.pop_back();
}

// Stores the rectangle as mapped by the current transform, so it must be called while the
// transform used for drawing is still in force. Does nothing when no hits_ target is set.
void Canvas::hit(const Rect& r, int id, std::string_view name) {
  if (hits_) hits_->add(xf_.map_rect(r), id, name);
}

// Tests the points against the rectangles gathered since the previous call, then clears those
// rectangles. It therefore has to run before the new frame adds its own. Ids are kept because they
// must outlive rects_, and an id appears once per point that lands on it.
void HitRects::next_frame(std::span<const Vec2> presses, std::span<const Vec2> held) {
  pressed_.clear();
  held_.clear();
  for (Vec2 p : presses)
    if (const HitRect* h = at(p)) pressed_.push_back(h->id);
  for (Vec2 p : held)
    if (const HitRect* h = at(p)) held_.push_back(h->id);
  rects_.clear();
}

// ---- helpers ---------------------------------------------------------------

float Canvas::fringe() const { return aa_ > 0 ? aa_ / std::max(device_scale_, 1e-3f) : 0.0f; }

uint32_t Canvas::pack(Color c) const {
  // Adding a half rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
  auto b = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  // Bytes r, g, b, a in memory order on a little-endian machine.
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

// Returns the index within the current mesh_, valid only until the next flush. The mode is stored
// per vertex, so flat, glyph and shader-cut shapes can share one mesh: here 0 goes with plain
// colour, 1 with pictures, 2 with glyphs, and 3 upwards with the round shapes.
uint32_t Canvas::vtx(Vec2 p, uint32_t col, float u, float v, float mode) {
  mesh_.v.push_back({p.x, p.y, u, v, col, mode});
  return uint32_t(mesh_.v.size() - 1);
}

void Canvas::flush_mesh(const Texture* tex, const TexturePtr* owner) {
  if (!mesh_.i.empty()) {
    triangles_ += mesh_.i.size() / 3;
    submit(mesh_.v, mesh_.i, tex, owner);
  }
  // Cleared even when there were no indices, so stray vertices can't shift the next shape's
  // numbering.
  mesh_.clear();
}

// Returns a number of segments, not points, for an arc of radius r in local units. A radius of 100
// device pixels gives a step of about 0.155 radians and 41 segments for a full turn, so a quarter
// turn needs 10.25, rounded up to 11.
int Canvas::arc_points(float r, float sweep) const {
  float rd = std::fabs(r) * xf_.mean_scale() * device_scale_;
  // Non-finite values must leave here, before the conversions to int below.
  if (!std::isfinite(rd) || !std::isfinite(sweep) || rd < 0.5f) return 3;
  // Segments so that the chord never strays more than ~0.3 device px.
  float step = 2.0f * std::acos(std::clamp(1.0f - 0.3f / rd, -1.0f, 1.0f));
  int full = int(std::ceil(2 * m::PI_F / std::max(step, 1e-3f)));
  full = std::clamp(full, 12, 256);
  if (std::fabs(sweep) > 2 * m::PI_F) sweep = 2 * m::PI_F;
  return std::max(2, int(std::ceil(full * std::fabs(sweep) / (2 * m::PI_F))));
}

// Gives device pixels per local unit, or 0 when a shader-cut quad can't be used. Callers test for
// px > 0 and fall back to triangles otherwise.
float Canvas::cut_scale() const {
  if (!round_quads() || aa_ != 1.0f) return 0;
  // Rotations and uniform scales keep a circle round (mirrored or not).
  const float k = xf_.mean_scale();
  const float tol = 1e-4f * std::max(k, 1e-6f);
  const bool similar = (std::fabs(xf_.a - xf_.d) <= tol && std::fabs(xf_.b + xf_.c) <= tol) ||
                       (std::fabs(xf_.a + xf_.d) <= tol && std::fabs(xf_.b - xf_.c) <= tol);
  const float px = k * device_scale_;
  return similar && std::isfinite(px) && px > 0 ? px : 0;
}

void Canvas::cut_quad(Vec2 c, Vec2 half, float unit, float mode, Color col, float px) {
  // Two device pixels of margin hold the fringe; the shader finds the
  // shape's half size again from a corner's uv.
  const float m = 2.0f / px;
  const Vec2 h(half.x + m, half.y + m);
  // The uv is the offset from the centre measured in `unit`. With half 10, unit 10 and px 2 the
  // margin is 1, so uv runs from -1.1 to 1.1 and the shape's edge lies at 1.
  const Vec2 e(h.x / unit, h.y / unit);
  const uint32_t pc = pack(col);
  uint32_t a = vtx(xf_.apply({c.x - h.x, c.y - h.y}), pc, -e.x, -e.y, mode);
  vtx(xf_.apply({c.x + h.x, c.y - h.y}), pc, e.x, -e.y, mode);
  vtx(xf_.apply({c.x + h.x, c.y + h.y}), pc, e.x, e.y, mode);
  vtx(xf_.apply({c.x - h.x, c.y + h.y}), pc, -e.x, e.y, mode);
  tri(a, a + 1, a + 2);
  tri(a, a + 2, a + 3);
}

// Draws a disc when half_width is negative, otherwise a ring centred on radius r. On success it
// has already flushed the mesh; on false it has added nothing, so the caller can build the shape
// from triangles.
bool Canvas::round_quad(Vec2 c, float r, float half_width, Color col) {
  const float px = cut_scale();
  if (!(px > 0) || !std::isfinite(c.x) || !std::isfinite(c.y)) return false;
  if (!(r * px >= 2.0f)) return false;  // tiny: leave it to the fan
  float mode = 3.0f, outer = r;
  if (half_width >= 0) {
    if (!std::isfinite(half_width) || (half_width + 1.0f / px) >= r) return false;  // covers the centre
    const float h = half_width / r;
    // The ring's relative half width rides in the fraction of the mode. h/(1+h) stays below 1, so
    // the whole part remains 4: r 10 with half width 2 gives h 0.2 and mode 4.167, and h comes
    // back as f/(1-f).
    mode = 4.0f + h / (1.0f + h);
    outer = r + half_width;
  }
  cut_quad(c, {outer, outer}, r, mode, col, px);
  flush_mesh();
  return true;
}

// A negative border asks for a filled box, a positive one for a border of that full width lying
// inside r. Unlike round_quad it doesn't flush, which lets round_box put fill and border in one
// mesh.
bool Canvas::round_box_quad(const Rect& r, float radius, float border, Color col) {
  const float px = cut_scale();
  if (!(px > 0) || !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.w) || !std::isfinite(r.h))
    return false;
  // Corners under two device pixels: the polygon is as cheap and exact.
  if (!(radius * px >= 2.0f) || !(radius <= std::min(r.w, r.h) * 0.5f * (1 + 1e-5f) + 1e-5f)) return false;
  float mode = 5.0f;
  if (border >= 0) {
    if (!std::isfinite(border) || !(border > 0)) return false;
    const float b = border / radius;
    // The border may be wider than the radius, hence the same folding as for rings: border 3 on
    // radius 2 gives b 1.5, a fraction of 0.6 and mode 6.6.
    mode = 6.0f + b / (1.0f + b);
  }
  cut_quad(r.center(), {r.w * 0.5f, r.h * 0.5f}, radius, mode, col, px);
  return true;
}

// Fills the fields common to all kinds, using the transform, layer and clip in force at the call.
// Callers add the fields for their own kind before passing it to note().
DrawItem Canvas::item(DrawItem::Kind k, const Rect& local_bounds, Color c) const {
  DrawItem it;
  it.kind = k;
  it.bounds = xf_.map_rect(local_bounds);
  it.color = c;
  it.layer = layer_;
  it.clip = clip_rect();
  return it;
}

static Rect bounds_of(std::span<const Vec2> pts) {
  if (pts.empty()) return {};
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (auto p : pts) {
    x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Fills a simple polygon given in local coordinates, with a fringe of fading alpha
// outside its edge when `aa`. Convex polygons are fanned; others are cut into
// ears.
void Canvas::fill_poly(std::span<const Vec2> pts, std::span<const Color> cols, bool aa) {
  size_t n = pts.size();
  if (n < 3) return;
  path_.clear();
  for (auto p : pts)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;  // bad input draws nothing
  for (auto p : pts) {
    Vec2 q = xf_.apply(p);
    // Points that coincide after the transform are dropped, because a zero-length edge has no
    // usable normal for the fringe.
    if (path_.empty() || std::fabs(q.x - path_.back().x) + std::fabs(q.y - path_.back().y) > 1e-5f)
      path_.push_back(q);
  }
  // An outline that repeats its first point at the end would leave the same kind of empty edge
  // where it closes.
  if (path_.size() > 2 && std::fabs(path_.front().x - path_.back().x) + std::fabs(path_.front().y - path_.back().y) <= 1e-5f)
    path_.pop_back();
  n = path_.size();
  if (n < 3) return;
  float area = signed_area(path_);
  // Without area there is no winding to tell the outside from the inside.
  if (std::fabs(area) < 1e-6f) return;
  bool uniform = cols.size() < 2;
  // Needs at least one colour. Vertices beyond the end of the list take the last one.
  auto col_at = [&](size_t i) { return uniform ? cols[0] : cols[std::min(i, cols.size() - 1)]; };

  // Triangles over indices 0..n-1 of path_.
  std::vector<uint32_t>& tris = scratch_tris_;
  tris.clear();
  if (is_convex(path_)) {
    // A fan around vertex 0: five points give (0,1,2), (0,2,3) and (0,3,4).
    for (uint32_t i = 1; i + 1 < n; ++i) tris.insert(tris.end(), {0u, i, i + 1});
  } else {
    // Ear clipping on a copy of the index ring.
    std::vector<uint32_t>& ring = scratch_ring_;
    ring.resize(n);
    for (uint32_t i = 0; i < n; ++i) ring[i] = i;
    // Multiplying each cross product by this makes positive mean convex for either winding.
    float orient = area > 0 ? 1.0f : -1.0f;
    size_t guard = 0;
    while (ring.size() > 3 && guard++ < n * n) {
      bool cut = false;
      for (size_t k = 0; k < ring.size(); ++k) {
        uint32_t ia = ring[(k + ring.size() - 1) % ring.size()], ib = ring[k], ic = ring[(k + 1) % ring.size()];
        Vec2 a = path_[ia], b = path_[ib], c = path_[ic];
        // Straight corners are passed over as well, as their ear would have no area.
        if (cross(b - a, c - b) * orient <= 0) continue;  // reflex corner
        bool inside = false;
        // An ear may only be cut if no other remaining vertex lies in its triangle or on its
        // border; otherwise the triangle would cover ground outside the polygon.
        for (uint32_t j : ring) {
          if (j == ia || j == ib || j == ic) continue;
          Vec2 p = path_[j];
          if (cross(b - a, p - a) * orient >= 0 && cross(c - b, p - b) * orient >= 0 &&
              cross(a - c, p - c) * orient >= 0) {
            inside = true;
            break;
          }
        }
        if (inside) continue;
        tris.insert(tris.end(), {ia, ib, ic});
        // Each cut removes one vertex and the scan starts afresh, because the two neighbours now
        // have different corners.
        ring.erase(ring.begin() + long(k));
        cut = true;
        break;
      }
      if (!cut) break;  // self-crossing outline: fan what is left
    }
    // After a normal finish three vertices are left and this adds the last triangle, making n - 2
    // in total.
    for (size_t k = 1; k + 1 < ring.size(); ++k) tris.insert(tris.end(), {ring[0], ring[k], ring[k + 1]});
  }

  uint32_t base = uint32_t(mesh_.v.size());
  float f = aa ? fringe() : 0.0f;
  if (f <= 0) {
    // One vertex per point here, so the triangle indices only need the base added.
    for (size_t i = 0; i < n; ++i) vtx(path_[i], pack(col_at(i)));
    for (uint32_t t : tris) mesh_.i.push_back(base + t);
    return;
  }
  // Outward unit normals per edge, then miter per vertex.
  normals_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    Vec2 d = norm(path_[(i + 1) % n] - path_[i]);
    // The perpendicular is chosen by winding so that it points outwards. With positive area, the
    // edge (1,0) along the low-y side of a square gets (0,-1), away from the body.
    normals_[i] = area > 0 ? Vec2(d.y, -d.x) : Vec2(-d.y, d.x);
  }
  for (size_t i = 0; i < n; ++i) {
    Vec2 dm = miter(normals_[(i + n - 1) % n], normals_[i]);
    Color c = col_at(i);
    // The fringe straddles the true edge: with f of 1 full alpha ends 0.5 inside and reaches zero
    // 0.5 outside. The outer vertex keeps its colour and loses only alpha, so the blend doesn't
    // shift hue.
    vtx(path_[i] - dm * (f * 0.5f), pack(c));                    // inner: base + 2i
    vtx(path_[i] + dm * (f * 0.5f), pack(c.with_alpha(0.0f)));  // outer: base + 2i + 1
  }
  // The body uses only the inner vertices, which sit at even offsets, hence the doubled index.
  for (uint32_t t : tris) mesh_.i.push_back(base + 2 * t);
  // Each edge gets a quad between its inner and outer vertices, with the last edge wrapping to
  // vertex 0.
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t j = (i + 1) % uint32_t(n);
    uint32_t i0 = base + 2 * i, i1 = i0 + 1, j0 = base + 2 * j, j1 = j0 + 1;
    tri(i0, i1, j1);
    tri(i0, j1, j0);
  }
}

// A stroke of `width` (local units) along a path in local coordinates.
void Canvas::stroke_path(std::span<const Vec2> pts, Color c, float width, bool closed) {
  path_.clear();
  if (!std::isfinite(width)) return;
  for (auto p : pts)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  for (auto p : pts) {
    Vec2 q = xf_.apply(p);
    if (path_.empty() || std::fabs(q.x - path_.back().x) + std::fabs(q.y - path_.back().y) > 1e-5f)
      path_.push_back(q);
  }
  // Only a closed path drops a repeated end point, since the closing segment would otherwise have
  // no length.
  if (closed && path_.size() > 2 &&
      std::fabs(path_.front().x - path_.back().x) + std::fabs(path_.front().y - path_.back().y) <= 1e-5f)
    path_.pop_back();
  size_t n = path_.size();
  if (n < 2 || width <= 0) return;
  // The points are already in canvas coordinates, so the width has to be scaled to match.
  float w = width * xf_.mean_scale();
  float f = fringe();
  float alpha = 1.0f;
  if (w < f && f > 0) {  // thinner than a pixel: fade instead
    // A width of 0.25 with a fringe of 1 is drawn one fringe wide at a quarter of the alpha, so
    // thin lines grow faint instead of breaking up.
    alpha = w / f;
    w = f;
  }
  // Half the width of the solid middle. For w 3 and f 1 it is 1 and the fade ends at 2, which puts
  // half alpha at 1.5, the true edge.
  float core = std::max(0.0f, (w - f) * 0.5f);
  size_t segs = closed ? n : n - 1;
  normals_.resize(n);
  for (size_t i = 0; i < segs; ++i) {
    Vec2 d = norm(path_[(i + 1) % n] - path_[i]);
    normals_[i] = Vec2(-d.y, d.x);
  }
  if (!closed) normals_[n - 1] = normals_[n - 2];
  uint32_t col = pack(c.with_alpha(c.a * alpha));
  uint32_t col0 = pack(c.with_alpha(0.0f));
  uint32_t base = uint32_t(mesh_.v.size());
  for (size_t i = 0; i < n; ++i) {
    Vec2 dm;
    // Corners where two segments meet share a miter. The ends of an open path use their own
    // segment's normal, which cuts them off square.
    if (closed) dm = miter(normals_[(i + n - 1) % n], normals_[i]);
    else if (i == 0) dm = normals_[0];
    else if (i == n - 1) dm = normals_[n - 2];
    else dm = miter(normals_[i - 1], normals_[i]);
    Vec2 p = path_[i];
    if (f > 0) {
      // The vertices run across the stroke from the positive to the negative side, and the strip
      // loop below relies on this order and on the same count at every point.
      vtx(p + dm * (core + f), col0);
      vtx(p + dm * core, col);
      vtx(p - dm * core, col);
      vtx(p - dm * (core + f), col0);
    } else {
      vtx(p + dm * (w * 0.5f), col);
      vtx(p - dm * (w * 0.5f), col);
    }
  }
  uint32_t per = f > 0 ? 4 : 2;
  for (uint32_t i = 0; i < segs; ++i) {
    uint32_t j = (i + 1) % uint32_t(n);
    uint32_t a = base + i * per, b = base + j * per;
    // Neighbouring lanes are joined by quads: three per segment with a fringe (fade, core, fade),
    // one without. The index j wraps only for closed paths, as open ones have one segment fewer
    // than points.
    for (uint32_t k = 0; k + 1 < per; ++k) {
      tri(a + k, b + k, b + k + 1);
      tri(a + k, b + k + 1, a + k + 1);
    }
  }
}

void Canvas::round_rect_path(const Rect& r, float radius, std::vector<Vec2>& out) const {
  out.clear();
  // A radius above half the shorter side would make opposite corners overlap.
  float rad = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
  if (rad < 0.5f) {
    out.insert(out.end(), {Vec2(r.x, r.y), Vec2(r.right(), r.y), Vec2(r.right(), r.bottom()), Vec2(r.x, r.bottom())});
    return;
  }
  int seg = std::max(2, arc_points(rad, m::PI_F * 0.5f));
  const Vec2 centres[4] = {{r.x + rad, r.y + rad}, {r.right() - rad, r.y + rad},
                           {r.right() - rad, r.bottom() - rad}, {r.x + rad, r.bottom() - rad}};
  // The angles follow the order of the centres, starting at the left end of the top-left corner,
  // so the four arcs form one continuous loop. When the radius is half a side, adjoining arcs meet
  // in the same point, which the fill and stroke code removes.
  const float starts[4] = {m::PI_F, 1.5f * m::PI_F, 0.0f, 0.5f * m::PI_F};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k <= seg; ++k) {
      float a = starts[c] + 0.5f * m::PI_F * float(k) / float(seg);
      out.push_back({centres[c].x + rad * std::cos(a), centres[c].y + rad * std::sin(a)});
    }
}

void Canvas::quad_tex(const Rect& d, float u0, float v0, float u1, float v1, uint32_t col, float mode) {
  uint32_t a = vtx(xf_.apply({d.x, d.y}), col, u0, v0, mode);
  vtx(xf_.apply({d.right(), d.y}), col, u1, v0, mode);
  vtx(xf_.apply({d.right(), d.bottom()}), col, u1, v1, mode);
  vtx(xf_.apply({d.x, d.bottom()}), col, u0, v1, mode);
  tri(a, a + 1, a + 2);
  tri(a, a + 2, a + 3);
}

// ---- shapes ----------------------------------------------------------------

void Canvas::fill_rect(const Rect& r, Color c) {
  if (r.empty()) return;
  if (wants_notes()) note(item(DrawItem::Kind::Rect, r, c));
  if (!wants_geometry()) return;
  if (xf_.b == 0 && xf_.c == 0) {
    // Axis-aligned: no fringe needed, four corners straight in.
    uint32_t col = pack(c);
    quad_tex(r, 0, 0, 0, 0, col, 0);
  } else {
    const Vec2 p[4] = {{r.x, r.y}, {r.right(), r.y}, {r.right(), r.bottom()}, {r.x, r.bottom()}};
    // Rotated or skewed edges no longer run along the pixel grid, so they go through fill_poly to
    // get a fringe.
    fill_poly(p, std::span<const Color>(&c, 1), true);
  }
  flush_mesh();
}

void Canvas::fill_rect_vertical(const Rect& r, Color top, Color bottom) {
  if (r.empty()) return;
  if (wants_notes()) {
    DrawItem it = item(DrawItem::Kind::Polygon, r, top);
    it.points = {xf_.apply(r.pos()), xf_.apply({r.right(), r.y}), xf_.apply({r.right(), r.bottom()}),
                 xf_.apply({r.x, r.bottom()})};
    it.colors = {top, top, bottom, bottom};
    note(std::move(it));
  }
  if (!wants_geometry()) return;
  const Vec2 p[4] = {{r.x, r.y}, {r.right(), r.y}, {r.right(), r.bottom()}, {r.x, r.bottom()}};
  // Colours pair with the corners in order, upper two first. The triangles then blend them from
  // top to bottom.
  const Color c[4] = {top, top, bottom, bottom};
  fill_poly(p, c, false);
  flush_mesh();
}

void Canvas::stroke_rect(const Rect& r, Color c, float width) {
  if (r.empty() || width <= 0) return;
  if (wants_notes()) {
    DrawItem it = item(DrawItem::Kind::RectOutline, r, c);
    it.width = width;
    note(std::move(it));
  }
  if (!wants_geometry()) return;
  float h = width * 0.5f;
  // The path is moved in by half the width so that the stroke's outer edge falls on r: width 2 on
  // a box from 0 to 10 runs along 1 and 9.
  Rect in = r.grown(-h);
  const Vec2 p[4] = {{in.x, in.y}, {in.right(), in.y}, {in.right(), in.bottom()}, {in.x, in.bottom()}};
  stroke_path(p, c, width, true);
  flush_mesh();
}

void Canvas::fill_round_rect(const Rect& r, float radius, Color c) { round_box(r, radius, c); }

void Canvas::round_box(const Rect& r, float radius, Color fill, Color border, float bw) {
  if (r.empty()) return;
  // A fully transparent border counts as none, so the fill then reaches the edge of the box.
  bool has_border = bw > 0 && border.a > 0;
  if (wants_notes()) {
    DrawItem it = item(DrawItem::Kind::RoundBox, r, fill);
    it.border = border;
    it.width = has_border ? bw : 0;
    it.radius = radius;
    note(std::move(it));
  }
  if (!wants_geometry()) return;
  if (fill.a > 0) {
    // Under an opaque border the fill reaches halfway into it (no seam).
    float inset = !has_border ? 0.0f : (border.a >= 0.999f ? bw * 0.5f : bw);
    const Rect in = r.grown(-inset);
    const float rad = std::clamp(radius - inset, 0.0f, std::min(in.w, in.h) * 0.5f);
    // The radius shrinks along with the inset, keeping the corners concentric with the box. Small
    // radii and refused quads take the polygon route.
    if (in.empty() || rad < 0.5f || !round_box_quad(in, rad, -1.0f, fill)) {
      round_rect_path(in, radius - inset, path2_);
      fill_poly(path2_, std::span<const Color>(&fill, 1), true);
    }
  }
  if (has_border) {
    // h is half the drawn border width, capped so that opposite sides can't overlap: a 10-wide
    // square with bw 8 gets h 2.5 and a border of 5.
    float h = std::min(bw, std::min(r.w, r.h) * 0.5f) * 0.5f;
    // The stroke's middle line is rounded by rad; its outer edge by rad + h.
    const Rect mid = r.grown(-h);
    const float rad = std::clamp(radius - h, 0.0f, std::min(mid.w, mid.h) * 0.5f);
    // The quad takes the outer box, outer radius and full width, while stroke_path takes the
    // middle line and its smaller radius. Both cover the same band.
    if (rad < 0.5f || !round_box_quad(r, rad + h, 2 * h, border)) {
      round_rect_path(mid, radius - h, path2_);
      stroke_path(path2_, border, h * 2, true);
    }
  }
  // Fill and border go out together, with the fill's triangles first so that the border lands on
  // top.
  flush_mesh();
}

void Canvas::polygon(std::span<const Vec2> pts, Color c, bool aa) {
  polygon(pts, std::span<const Color>(&c, 1), aa);
}

void Canvas::polygon(std::span<const Vec2> pts, std::span<const Color> colors, bool aa) {
  if (pts.size() < 3 || colors.empty()) return;
  if (wants_notes()) {
    DrawItem it = item(DrawItem::Kind::Polygon, bounds_of(pts), colors[0]);
    for (auto p : pts) it.points.push_back(xf_.apply(p));
    it.colors.assign(colors.begin(), colors.end());
    note(std::move(it));
  }
  if (!wants_geometry()) return;
  fill_poly(pts, colors, aa);
  flush_mesh();
}

void Canvas::circle(Vec2 c, float r, Color col, int segments) {
  // The negated test also rejects NaN, which a plain r <= 0 would let through.
  if (!(r > 0) || !std::isfinite(r)) return;
  if (wants_notes()) {
    DrawItem it = item(DrawItem::Kind::Circle, {c.x - r, c.y - r, 2 * r, 2 * r}, col);
    it.radius = r;
    it.points = {xf_.apply(c)};
    note(std::move(it));
  }
  if (!wants_geometry()) return;
  // Two segments or fewer means the count is chosen here. An explicit count always gets a real
  // polygon, so a caller can ask for a hexagon with 6.
  if (segments <= 2 && round_quad(c, r, -1.0f, col)) return;
  int n = segments > 2 ? std::min(segments, 4096) : arc_points(r, 2 * m::PI_F);
  path2_.clear();
  // Stops before n because fill_poly joins the last point to the first itself.
  for (int i = 0; i < n; ++i) {
    float a = 2 * m::PI_F * float(i) / float(n);
    path2_.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  fill_poly(path2_, std::span<const Color>(&col, 1), true);
  flush_mesh();
}

void Canvas::oval(Vec2 c, float rx, float ry, Color col, float rot, int points) {
  std::array<Vec2, 64> pts;
  // The clamp keeps the points within the fixed array and gives at least a triangle.
  const int n = std::clamp(points, 3, int(pts.size()));
  const float cr = std::cos(rot), sr = std::sin(rot);
  for (int k = 0; k < n; ++k) {
    const float a = float(k) * 2 * m::PI_F / float(n);
    const float x = rx * std::cos(a), y = ry * std::sin(a);
    // The radii are applied first and the rotation second, so rot turns the finished ellipse about
    // its centre.
    pts[size_t(k)] = {c.x + x * cr - y * sr, c.y + x * sr + y * cr};
  }
  polygon(std::span<const Vec2>(pts.data(), size_t(n)), col);
}

void Canvas::oval_line(Vec2 c, float rx, float ry, Color col, float width, float start, int points) {
  std::array<Vec2, 65> pts;
  // One slot is held back because the loop writes n + 1 points, the last landing where the first
  // one began.
  const int n = std::clamp(points, 3, int(pts.size()) - 1);
  for (int i = 0; i <= n; ++i) {
    const float a = start + m::TAU_F * float(i) / float(n);
    pts[size_t(i)] = {c.x + rx * std::cos(a), c.y + ry * std::sin(a)};
  }
  polyline(std::span<const Vec2>(pts.data(), size_t(n) + 1), col, std::max(1.0f, width), true);
}

void Canvas::circle_line(Vec2 c, float r, Color col, float width, int segments) {
  if (!(r > 0) || !(width > 0) || !std::isfinite(r)) return;
  if (wants_notes()) {
    DrawItem it = item(DrawItem::Kind::Arc, {c.x - r, c.y - r, 2 * r, 2 * r}, col);
    it.radius = r;
    it.width = width;
    it.points = {xf_.apply(c)};
    note(std::move(it));
  }
  if (!wants_geometry()) return;
  // round_quad takes half the width, measured to each side of r.
  if (segments <= 2 && round_quad(c, r, 0.5f * width, col)) return;
  int n = segments > 2 ? std::min(segments, 4096) : arc_points(r, 2 * m::PI_F);
  path2_.clear();
  for (int i = 0; i < n; ++i) {
    float a = 2 * m::PI_F * float(i) / float(n);
    path2_.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  stroke_path(path2_, col, width, true);
  flush_mesh();
}

void Canvas::arc(Vec2 c, float r, float a0, float a1, Color col, float width, int points) {
  if (!(r > 0) || !(width > 0) || !std::isfinite(r) || !std::isfinite(a0) || !std::isfinite(a1) || a0 == a1) return;
  // `points` counts points while n counts segments, so 5 points make 4 segments and the inclusive
  // loop below yields 5 again.
  int n = points > 1 ? std::min(points, 4096) - 1 : arc_points(r, a1 - a0);
  // Built before the note, which needs the points and their bounds.
  path2_.clear();
  for (int i = 0; i <= n; ++i) {
    float a = a0 + (a1 - a0) * float(i) / float(n);
    path2_.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  if (wants_notes()) {
    DrawItem it = item(DrawItem::Kind::Arc, bounds_of(path2_).grown(width * 0.5f), col);
    it.radius = r;
    it.width = width;
    for (auto p : path2_) it.points.push_back(xf_.apply(p));
    note(std::move(it));
  }
  if (!wants_geometry()) return;
  bool full = std::fabs(a1 - a0) >= 2 * m::PI_F - 1e-4f;
  // On a full turn the last point repeats the first. Dropping it and closing the path gives a
  // mitered join instead of two butt ends.
  if (full) path2_.pop_back();
  stroke_path(path2_, col, width, full);
  flush_mesh();
}

void Canvas::sector(Vec2 c, float r, float a0, float a1, Color col, int points) {
  if (!(r > 0) || !std::isfinite(r) || !std::isfinite(a0) || !std::isfinite(a1) || a0 == a1) return;
  int n = points > 1 ? std::min(points, 4096) - 1 : arc_points(r, a1 - a0);
  path2_.clear();
  // The centre comes first, so the outline runs from it, along the arc and back. A sweep beyond
  // half a turn makes the centre a reflex corner, which fill_poly handles by cutting ears.
  path2_.push_back(c);
  for (int i = 0; i <= n; ++i) {
    float a = a0 + (a1 - a0) * float(i) / float(n);
    path2_.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  if (wants_notes()) {
    DrawItem it = item(DrawItem::Kind::Polygon, bounds_of(path2_), col);
    for (auto p : path2_) it.points.push_back(xf_.apply(p));
    it.colors = {col};
    note(std::move(it));
  }
  if (!wants_geometry()) return;
  fill_poly(path2_, std::span<const Color>(&col, 1), true);
  flush_mesh();
}

void Canvas::polyline(std::span<const Vec2> pts, Color c, float width, bool closed) {
  if (pts.size() < 2 || width <= 0) return;
  if (wants_notes()) {
    // The bounds grow by half the width because the stroke extends that far beyond its points.
    DrawItem it = item(DrawItem::Kind::Polyline, bounds_of(pts).grown(width * 0.5f), c);
    it.width = width;
    for (auto p : pts) it.points.push_back(xf_.apply(p));
    note(std::move(it));
  }
  if (!wants_geometry()) return;
  stroke_path(pts, c, width, closed);
  flush_mesh();
}

void Canvas::line(Vec2 a, Vec2 b, Color c, float width) {
  const Vec2 p[2] = {a, b};
  polyline(p, c, width, false);
}

// ---- pictures --------------------------------------------------------------

void Canvas::image(const TexturePtr& tex, const Rect& dst, Color tint, Rect region) {
  if (!tex || !tex->valid() || dst.empty()) return;
  // The region is in texels, and an empty one means the whole picture. On a 64-wide texture, x 16
  // and width 16 become u 0.25 to 0.5.
  if (region.empty()) region = {0, 0, float(tex->width()), float(tex->height())};
  if (wants_notes()) {
    DrawItem it = item(DrawItem::Kind::Image, dst, tint);
    it.texture = tex.get();
    it.region = region;
    note(std::move(it));
  }
  if (!wants_geometry()) return;
  float iw = 1.0f / float(tex->width()), ih = 1.0f / float(tex->height());
  quad_tex(dst, region.x * iw, region.y * ih, region.right() * iw, region.bottom() * ih, pack(tint), 1);
  flush_mesh(tex.get(), &tex);
}

void Canvas::shaded_rect(const Rect& r, const CanvasProgramPtr& program, std::span<const CanvasUniform> uniforms,
                         const TexturePtr& tex, Color tint) {
  if (!program || r.empty()) return;
  if (wants_notes()) {
    DrawItem it = item(DrawItem::Kind::Shaded, r, tint);
    it.texture = tex.get();
    it.text = program->name;
    it.program = program;
    it.uniforms.assign(uniforms.begin(), uniforms.end());
    note(std::move(it));
  }
  if (!wants_geometry()) return;
  quad_tex(r, 0, 0, 1, 1, pack(tint), 0);
  // When the program can't be used, the same four vertices are recoloured with its fallback times
  // the tint and sent as a plain quad. Their mode is already 0, so only colour and uv change.
  if (!submit_shaded(mesh_.v, mesh_.i, program, uniforms, tex)) {
    const Color f = program->fallback;
    const uint32_t col = pack(Color(f.r * tint.r, f.g * tint.g, f.b * tint.b, f.a * tint.a));
    for (auto& x : mesh_.v) {
      x.rgba = col;
      x.u = x.v = 0;
    }
    flush_mesh();
    return;
  }
  // This path skips flush_mesh, so it has to count the triangles and clear the mesh itself.
  triangles_ += mesh_.i.size() / 3;
  mesh_.clear();
}

void Canvas::nine_patch(const TexturePtr& tex, const Rect& dst, const NineMargins& m, Color tint) {
  if (!tex || !tex->valid() || dst.empty()) return;
  if (wants_notes()) {
    DrawItem it = item(DrawItem::Kind::NinePatch, dst, tint);
    it.texture = tex.get();
    it.region = {0, 0, float(tex->width()), float(tex->height())};
    it.margins = m;
    note(std::move(it));
  }
  if (!wants_geometry()) return;
  float tw = float(tex->width()), th = float(tex->height());
  // Margins shrink together when the box is smaller than the two of them.
  float sx = std::min(1.0f, dst.w / std::max(m.left + m.right, 1e-3f));
  float sy = std::min(1.0f, dst.h / std::max(m.top + m.bottom, 1e-3f));
  float xs[4] = {dst.x, dst.x + m.left * sx, dst.right() - m.right * sx, dst.right()};
  float ys[4] = {dst.y, dst.y + m.top * sy, dst.bottom() - m.bottom * sy, dst.bottom()};
  // Texture margins aren't scaled, so a squeezed border still shows its whole strip of the
  // picture.
  float us[4] = {0, m.left / tw, 1 - m.right / tw, 1};
  float vs[4] = {0, m.top / th, 1 - m.bottom / th, 1};
  uint32_t col = pack(tint);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      // Columns or rows without a margin, or a middle that was squeezed away, add no quad.
      if (cell.w <= 0 || cell.h <= 0) continue;
      quad_tex(cell, us[i], vs[j], us[i + 1], vs[j + 1], col, 1);
    }
  flush_mesh(tex.get(), &tex);
}

// ---- text ------------------------------------------------------------------

void Canvas::glyphs(const Font& font, int px, const ShapedLine& line, Vec2 pen, float outline, Color c) {
  if (c.a <= 0) return;
  (void)font;
  uint32_t col = pack(c);
  const float inv = 1.0f / float(GlyphAtlas::SIZE);
  // Glyphs are rasterised at the device's resolution (a 1080p window shows
  // 720p content at 1.5x) and at enlarging transforms, in quarter steps so a
  // pop-in animation makes few sizes.
  float xs = xf_.mean_scale();
  // Shrinking transforms don't lower the size. At device scale 1.5 and transform scale 1.6 the
  // product 2.4 rounds to 2.5, so 20 px text is rasterised at 50.
  float k = std::round(device_scale_ * std::max(1.0f, xs) * 4.0f) / 4.0f;
  k = std::clamp(k, 0.25f, 4.0f);
  int rpx = std::max(1, int(std::lround(float(px) * k)));
  float kk = float(rpx) / float(px);  // the exact ratio of the sizes
  float inv_k = 1.0f / kk;
  // Under a plain move the line starts on a whole device pixel (crisper);
  // glyphs keep their places within it, so joined letters stay joined.
  if (xf_.a == 1 && xf_.d == 1 && xf_.b == 0 && xf_.c == 0) {
    float ds = device_scale_;
    // Rounds the transformed position and then takes the translation off again, as quad_tex will
    // add it back. At scale 1.5 without translation, 10.2 becomes 15.3, then 15, then 10.
    pen.x = std::round((pen.x + xf_.e) * ds) / ds - xf_.e;
    pen.y = std::round((pen.y + xf_.f) * ds) / ds - xf_.f;
  }
  for (const ShapedGlyph& g : line.glyphs) {
    if (g.index == 0) continue;
    // Each shaped glyph names its own font. The outline is scaled by the same ratio as the glyph,
    // so it keeps its width in local units.
    const GlyphImage& gi = GlyphAtlas::get(*g.font, g.index, rpx, outline * kk);
    if (!gi.placed) continue;
    float ox = pen.x + g.x, oy = pen.y + g.y;
    // Bitmap offsets and sizes are in raster pixels and are brought back to local units here.
    Rect d{ox + float(gi.left) * inv_k, oy + float(gi.top) * inv_k, float(gi.w) * inv_k, float(gi.h) * inv_k};
    quad_tex(d, gi.ax * inv, gi.ay * inv, (gi.ax + gi.w) * inv, (gi.ay + gi.h) * inv, col, 2);
  }
}

void Canvas::text(const Font& font, int px, std::string_view s, Vec2 pen, const TextStyle& st) {
  if (s.empty() || px <= 0) return;
  // Looked up again below: measuring may shape and so empty the cache.
  const ShapedLine& shaped = TextShaper::shape(font, s, px);
  float w = shaped.width;
  if (st.width > 0) {
    // For width 100 and a line of 60, centring moves the pen by 20. Alignment applies only when a
    // width is set.
    if (st.align == Align::Center) pen.x += (st.width - w) * 0.5f;
    else if (st.align == Align::Right) pen.x += st.width - w;
  }
  if (wants_notes()) {
    Rect ink = ink_box(font, s, px);
    DrawItem it = item(DrawItem::Kind::Text, ink.moved(pen), st.color);
    it.text = std::string(s);
    it.px = px;
    it.font = &font;
    it.pen = xf_.apply(pen);
    it.border = st.outline_color;
    it.width = st.outline;
    it.shadow = st.shadow;
    note(std::move(it));
  }
  if (!wants_geometry()) return;
  const ShapedLine& line = TextShaper::shape(font, s, px);
  // Painted back to front: shadow, outline, then the face. The shadow is given the outline's width
  // too, so it matches the outlined shape.
  if (st.shadow) glyphs(font, px, line, pen + st.shadow_offset, st.outline, st.shadow_color);
  if (st.outline > 0) glyphs(font, px, line, pen, st.outline, st.outline_color);
  glyphs(font, px, line, pen, 0, st.color);
  flush_mesh();
}

void Canvas::text_centered(const Font& font, int px, std::string_view s, const Rect& r, const TextStyle& style) {
  Rect ink = ink_box(font, s, px);
  // Centres the visible ink and not the advance width, so side bearings and unused ascent don't
  // push the text off the middle.
  Vec2 pen = r.center() - ink.center();
  TextStyle st = style;
  // Turns off alignment in text(), which would otherwise move the computed pen again.
  st.width = 0;
  text(font, px, s, pen, st);
}

}  // namespace qv
