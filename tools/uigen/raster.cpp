/*
 * Turns distance functions and masks into pixels. A Layer holds premultiplied float RGBA, row by
 * row; each fill computes a coverage from 0 to 1 and blends its paint over what is there, so the
 * order of calls decides what lies on top. Shapes and paints see design units, while masks, shifts
 * and mask blurs count in pixels. Only image() divides the colour by alpha and rounds to bytes, so
 * no precision is lost between fills.
 */
#include "tools/uigen/raster.hpp"

namespace qv::uigen {

float sd_circle(V2 p, V2 c, float r) { return len(p - c) - r; }

float sd_round_rect(V2 p, float x, float y, float w, float h, float r) {
  // A radius above half the shorter side would turn the inner box negative, so it is capped there,
  // which gives a pill.
  r = std::min({r, w * 0.5f, h * 0.5f});
  float cx = x + w * 0.5f, cy = y + h * 0.5f;
  // Folds the point into one quadrant and measures from the box shrunk by r. In a 10 by 10 box
  // with r = 2, the centre gives -3 on both axes and a final distance of -5.
  float qx = std::fabs(p.x - cx) - (w * 0.5f - r), qy = std::fabs(p.y - cy) - (h * 0.5f - r);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float sd_poly(V2 p, const std::vector<V2>& v) {
  size_t n = v.size();
  // Fewer than three points enclose nothing; the huge distance gives zero coverage.
  if (n < 3) return 1e9f;
  float d = dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    V2 e = v[j] - v[i], w = p - v[i];
    // Nearest point on the edge, as a fraction of its length. The lower bound on the divisor lets
    // repeated points through without dividing by zero.
    float t = std::clamp(dot(w, e) / std::max(dot(e, e), 1e-12f), 0.0f, 1.0f);
    V2 b = w - e * t;
    d = std::min(d, dot(b, b));
    // Each edge that crosses the point's horizontal ray flips the sign, so an odd number of
    // crossings means inside, whichever way the points wind. Using >= at one end and < at the
    // other counts a shared vertex once.
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// hw is half the line's thickness. Clamping h rounds the ends, and equal end points give a plain
// disc.
float sd_segment(V2 p, V2 a, V2 b, float hw) {
  V2 pa = p - a, ba = b - a;
  float h = std::clamp(dot(pa, ba) / std::max(dot(ba, ba), 1e-12f), 0.0f, 1.0f);
  return len(pa - ba * h) - hw;
}

namespace {
float hash2(int x, int y) {
  // Unsigned arithmetic wraps by definition, so negative cells are fine and the result is
  // repeatable. The low 24 bits fit a float exactly and give 0 to 1.
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xFFFFFF) / float(0xFFFFFF);
}
}  // namespace

float noise(float x, float y) {
  // floor, not a cast, keeps cells left of zero the same size as the others. The easing below
  // flattens the slope at cell borders, which hides the grid.
  int ix = int(std::floor(x)), iy = int(std::floor(y));
  float fx = x - float(ix), fy = y - float(iy);
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = hash2(ix, iy), b = hash2(ix + 1, iy), c = hash2(ix, iy + 1), d = hash2(ix + 1, iy + 1);
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

Layer::Layer(int w, int h, float k) : w_(w), h_(h), k_(k), px_(size_t(w) * size_t(h) * 4, 0.0f) {}

void Layer::fill(const Sdf& sdf, const Paint& paint) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      V2 p((float(x) + 0.5f) / k_, (float(y) + 0.5f) / k_);
      // Times k, the distance is in pixels, so the edge fades over one pixel: a centre right on
      // the edge gets 0.5, one a quarter pixel inside gets 0.75.
      float cov = std::clamp(0.5f - sdf(p) * k_, 0.0f, 1.0f);
      if (cov <= 0) continue;
      Col c = paint(p);
      float a = std::clamp(c.a, 0.0f, 1.0f) * cov;
      float* q = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
      q[0] = c.r * a + q[0] * (1 - a);
      q[1] = c.g * a + q[1] * (1 - a);
      q[2] = c.b * a + q[2] * (1 - a);
      q[3] = a + q[3] * (1 - a);
    }
}

void Layer::erase(const Sdf& sdf) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      V2 p((float(x) + 0.5f) / k_, (float(y) + 0.5f) / k_);
      float cov = std::clamp(0.5f - sdf(p) * k_, 0.0f, 1.0f);
      if (cov <= 0) continue;
      float* q = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
      // The colour is premultiplied, so all four channels shrink together; scaling alpha alone
      // would brighten the remaining colour.
      for (int i = 0; i < 4; ++i) q[i] *= 1 - cov;
    }
}

// The mask must hold one value per pixel of this layer, row by row, as its size is not checked.
// The paint still receives design units.
void Layer::fill_mask(const std::vector<float>& mask, const Paint& paint) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float cov = mask[size_t(y) * size_t(w_) + size_t(x)];
      if (cov <= 0) continue;
      V2 p((float(x) + 0.5f) / k_, (float(y) + 0.5f) / k_);
      Col c = paint(p);
      float a = std::clamp(c.a, 0.0f, 1.0f) * std::min(cov, 1.0f);
      float* q = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
      q[0] = c.r * a + q[0] * (1 - a);
      q[1] = c.g * a + q[1] * (1 - a);
      q[2] = c.b * a + q[2] * (1 - a);
      q[3] = a + q[3] * (1 - a);
    }
}

std::vector<float> Layer::shift_mask(const std::vector<float>& m, int dx, int dy) const {
  std::vector<float> out(m.size(), 0.0f);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      // Reads from the opposite side, so positive values move the mask right and down. What leaves
      // the layer is lost, and the freed pixels stay 0.
      int sx = x - dx, sy = y - dy;
      if (sx < 0 || sy < 0 || sx >= w_ || sy >= h_) continue;
      out[size_t(y) * size_t(w_) + size_t(x)] = m[size_t(sy) * size_t(w_) + size_t(sx)];
    }
  return out;
}

std::vector<float> Layer::blur_mask(const std::vector<float>& m, float radius_px, int dx, int dy) const {
  std::vector<float> a = shift_mask(m, dx, dy), b(a.size());
  // Half-width of the box: a radius of 8 gives 5, a window of 11 pixels. It is at least 1, so this
  // always softens a little.
  int r = std::max(1, int(std::lround(radius_px / 1.7f)));
  // Three box passes each way come close to a Gaussian.
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h_; ++y) {
      float acc = 0;
      for (int x = -r; x <= r; ++x) acc += (x >= 0 && x < w_) ? a[size_t(y) * size_t(w_) + size_t(x)] : 0.0f;
      for (int x = 0; x < w_; ++x) {
        // Divides by the full window even at the border, so pixels outside count as 0 and masks
        // fade there. The running sum then gains one pixel and drops one, which keeps the cost
        // independent of the radius.
        b[size_t(y) * size_t(w_) + size_t(x)] = acc / float(2 * r + 1);
        int add = x + r + 1, sub = x - r;
        if (add < w_) acc += a[size_t(y) * size_t(w_) + size_t(add)];
        if (sub >= 0) acc -= a[size_t(y) * size_t(w_) + size_t(sub)];
      }
    }
    // The rows went from a to b and the columns go back from b to a, so each pass ends in a.
    for (int x = 0; x < w_; ++x) {
      float acc = 0;
      for (int y = -r; y <= r; ++y) acc += (y >= 0 && y < h_) ? b[size_t(y) * size_t(w_) + size_t(x)] : 0.0f;
      for (int y = 0; y < h_; ++y) {
        a[size_t(y) * size_t(w_) + size_t(x)] = acc / float(2 * r + 1);
        int add = y + r + 1, sub = y - r;
        if (add < h_) acc += b[size_t(add) * size_t(w_) + size_t(x)];
        if (sub >= 0) acc -= b[size_t(sub) * size_t(w_) + size_t(x)];
      }
    }
  }
  return a;
}

void Layer::shadow(const Sdf& sdf, V2 off, float blur, Col c) {
  std::vector<float> m(size_t(w_) * size_t(h_));
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      V2 p((float(x) + 0.5f) / k_ - off.x, (float(y) + 0.5f) / k_ - off.y);
      m[size_t(y) * size_t(w_) + size_t(x)] = std::clamp(0.5f - sdf(p) * k_, 0.0f, 1.0f);
    }
  // Below 0.75 pixels the blur is skipped, since even the smallest box would smear more than was
  // asked.
  if (blur * k_ >= 0.75f) m = blur_mask(m, blur * k_);
  fill_mask(m, [c](V2) { return c; });
}

void Layer::over(const Layer& top) {
  for (size_t i = 0; i < px_.size(); i += 4) {
    float a = top.px_[i + 3];
    // Premultiplied colour is added as it is. Both layers must have the same size, because one
    // index serves both.
    for (int c = 0; c < 4; ++c) px_[i + size_t(c)] = top.px_[i + size_t(c)] + px_[i + size_t(c)] * (1 - a);
  }
}

std::vector<float> Layer::alpha() const {
  std::vector<float> a(size_t(w_) * size_t(h_));
  for (size_t i = 0; i < a.size(); ++i) a[i] = px_[i * 4 + 3];
  return a;
}

std::vector<float> Layer::dilate(const std::vector<float>& m, float r) const {
  std::vector<float> out(m.size(), 0.0f);
  // The weight reaches zero at r + 0.5, so this square holds the whole disc: r = 4.5 searches 6
  // pixels each way. Taking the maximum, not a sum, keeps the result within the mask's range.
  int ri = int(std::ceil(r)) + 1;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float best = 0;
      for (int dy = -ri; dy <= ri; ++dy)
        for (int dx = -ri; dx <= ri; ++dx) {
          int sx = x + dx, sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= w_ || sy >= h_) continue;
          float k = std::clamp(r + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
          best = std::max(best, m[size_t(sy) * size_t(w_) + size_t(sx)] * k);
        }
      out[size_t(y) * size_t(w_) + size_t(x)] = best;
    }
  return out;
}

Image Layer::image() const {
  Image img(w_, h_, 4);
  for (size_t i = 0; i < size_t(w_) * size_t(h_); ++i) {
    float a = px_[i * 4 + 3];
    auto ch = [&](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // Undoes the premultiplication. Near zero alpha the division is skipped, and the colour bytes
    // keep the values the new Image gave them.
    if (a > 1e-6f) {
      img.pixels[i * 4 + 0] = ch(px_[i * 4 + 0] / a);
      img.pixels[i * 4 + 1] = ch(px_[i * 4 + 1] / a);
      img.pixels[i * 4 + 2] = ch(px_[i * 4 + 2] / a);
    }
    img.pixels[i * 4 + 3] = ch(a);
  }
  return img;
}

std::vector<float> text_mask(const Layer& l, const Font& f, std::string_view s, int px, float outline,
                             float pen_x, float pen_y) {
  const int w = l.width(), h = l.height();
  std::vector<float> m(size_t(w) * size_t(h), 0.0f);
  ShapedLine line = TextShaper::shape_uncached(f, s, px);
  const uint8_t* atlas = GlyphAtlas::pixels();
  for (const ShapedGlyph& g : line.glyphs) {
    // Index 0 is the font's missing-glyph slot, so such characters are left out instead of drawn
    // as boxes.
    if (g.index == 0) continue;
    const GlyphImage& gi = GlyphAtlas::get(*g.font, g.index, px, outline);
    if (!gi.placed) continue;
    // The pen is rounded before the glyph's own offsets are added, so atlas pixels land on whole
    // pixels without resampling.
    int ox = int(std::lround(pen_x + g.x)) + gi.left, oy = int(std::lround(pen_y + g.y)) + gi.top;
    for (int j = 0; j < gi.h; ++j)
      for (int i = 0; i < gi.w; ++i) {
        int x = ox + i, y = oy + j;
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        float v = float(atlas[size_t(gi.ay + j) * GlyphAtlas::SIZE + size_t(gi.ax + i)]) / 255.0f;
        float& d = m[size_t(y) * size_t(w) + size_t(x)];
        d = std::max(d, v);  // glyphs may overlap where letters join
      }
  }
  return m;
}

}  // namespace qv::uigen
