// mapshot: a top-down picture of a built battle map, for review.
//   mapshot <key> [out.png]     one map (default file: <key>.png)
//   mapshot --all <folder>      every layout key into the folder
// Ground and sand, then the navigation grid's solid cells (shaded), the river,
// floors, zones, boxes, circles, scenery and last the markers: spawns (white
// rings), chest places (bronze, silver, gold squares), camps (red, bigger for
// more monsters), crates (brown), caches (cyan glimmer, violet vortex, orange
// sluice) and souq gates (green open, black shut).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/map_data.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

using qv::MapData;
using qv::Vec2;

// Channels run from 0 to 1; put() turns them into bytes.
struct Rgb {
  double r, g, b;
};

// Takes only the seven character form "#rrggbb": "#ff8000" gives 1.0, about 0.502 and 0. An empty
// text, a missing "#" or another length gives the fallback, so themes and stalls may leave their
// colour out.
Rgb hex(const std::string& s, Rgb fallback) {
  if (s.size() != 7 || s[0] != '#') return fallback;
  unsigned v = 0;
  if (std::sscanf(s.c_str() + 1, "%6x", &v) != 1) return fallback;
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

// A square RGB picture of a world square centred on the origin. Each shape hands fill() a world
// box and a test, and fill() blends the passing pixels through put(). There is no depth: what is
// painted later lies on top. World y grows down the picture.
class Canvas {
 public:
  // The picture reaches 8 units beyond the map on each side. A half of 42 at 1000 px gives a view
  // of 50 and a scale of 10 pixels a unit.
  Canvas(double half, int px) : px_(px), view_(half + 8.0) {
    scale_ = px / (2.0 * view_);
    rgb_.assign(static_cast<size_t>(px) * px * 3, 0);
  }
  double sx(double x) const { return (x + view_) * scale_; }
  double sy(double y) const { return (y + view_) * scale_; }
  // The inverse of sx(), taken at the pixel's centre: with a view of 50 and a scale of 10, pixel 0
  // stands for x = -49.95.
  double wx(int i) const { return (i + 0.5) / scale_ - view_; }
  double wy(int j) const { return (j + 0.5) / scale_ - view_; }
  double scale() const { return scale_; }

  // Pixels outside the picture are dropped. Otherwise the colour is mixed into what is there, so
  // overlapping translucent shapes build up. White at 0.5 over black gives 0.5 * 255 + 0.5 = 128.
  void put(int i, int j, Rgb c, double a) {
    if (i < 0 || j < 0 || i >= px_ || j >= px_) return;
    unsigned char* p = &rgb_[(static_cast<size_t>(j) * px_ + i) * 3];
    Rgb cc[1] = {c};
    double v[3] = {cc[0].r, cc[0].g, cc[0].b};
    for (int k = 0; k < 3; ++k) {
      double old = p[k] / 255.0;
      double n = old + (v[k] - old) * a;
      p[k] = static_cast<unsigned char>(std::clamp(n, 0.0, 1.0) * 255.0 + 0.5);
    }
  }
  // Fill every pixel whose world centre passes `inside`, over a world box.
  template <class F>
  void fill(double x0, double y0, double x1, double y1, Rgb c, double a, F inside) {
    // Rounded outwards so no edge pixel is missed, as the test makes the final choice, then cut to
    // the picture. A box wholly outside leaves the first index above the last, and the loops do
    // nothing.
    int i0 = std::max(0, int(std::floor(sx(x0)))), i1 = std::min(px_ - 1, int(std::ceil(sx(x1))));
    int j0 = std::max(0, int(std::floor(sy(y0)))), j1 = std::min(px_ - 1, int(std::ceil(sy(y1))));
    for (int j = j0; j <= j1; ++j) {
      for (int i = i0; i <= i1; ++i) {
        if (inside(wx(i), wy(j))) put(i, j, c, a);
      }
    }
  }
  void disc(Vec2 c, double r, Rgb col, double a = 1.0) {
    // At least one pixel across, so that small scenery doesn't shrink away on a large map.
    r = std::max(r, 0.5 / scale_);
    fill(c.x - r, c.y - r, c.x + r, c.y + r, col, a, [&](double x, double y) {
      return (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) <= r * r;
    });
  }
  void ring(Vec2 c, double r, double w, Rgb col, double a = 1.0) {
    // The width is centred on the radius: r 7 and w 3 cover 5.5 to 8.5. When w is more than twice
    // r the inner edge stops at 0 and the ring becomes a disc.
    double ro = r + w / 2, ri = std::max(0.0, r - w / 2);
    fill(c.x - ro, c.y - ro, c.x + ro, c.y + ro, col, a, [&](double x, double y) {
      double d = (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y);
      return d <= ro * ro && d >= ri * ri;
    });
  }
  void box(Vec2 c, Vec2 h, Rgb col, double a = 1.0) {
    // At least one pixel wide and high, so a thin wall still catches a row of pixel centres.
    double hx = std::max<double>(h.x, 0.5 / scale_), hy = std::max<double>(h.y, 0.5 / scale_);
    fill(c.x - hx, c.y - hy, c.x + hx, c.y + hy, col, a, [&](double x, double y) {
      return std::abs(x - c.x) <= hx && std::abs(y - c.y) <= hy;
    });
  }
  // Unlike disc() and box() it has no smallest size. With a radius of zero the division gives
  // infinity or NaN, the comparison fails and nothing is drawn.
  void ellipse(Vec2 c, double rx, double ry, Rgb col, double a) {
    fill(c.x - rx, c.y - ry, c.x + rx, c.y + ry, col, a, [&](double x, double y) {
      double dx = (x - c.x) / rx, dy = (y - c.y) / ry;
      return dx * dx + dy * dy <= 1.0;
    });
  }
  // Here w is the distance from the middle line to the edge, so the band is 2 * w wide with round
  // ends. The floor on l2 avoids dividing by zero: when both ends are equal, t is 0 and the shape
  // is a disc.
  void capsule(Vec2 a, Vec2 b, double w, Rgb col, double alpha) {
    double x0 = std::min(a.x, b.x) - w, x1 = std::max(a.x, b.x) + w;
    double y0 = std::min(a.y, b.y) - w, y1 = std::max(a.y, b.y) + w;
    double abx = b.x - a.x, aby = b.y - a.y, l2 = std::max(abx * abx + aby * aby, 1e-9);
    fill(x0, y0, x1, y1, col, alpha, [&](double x, double y) {
      // The nearest point on the segment, as a fraction from a to b. For a (0, 0), b (10, 0) and
      // the pixel (12, 1), 1.2 is clamped to 1, leaving an offset of (2, 1) from b.
      double t = std::clamp(((x - a.x) * abx + (y - a.y) * aby) / l2, 0.0, 1.0);
      double dx = x - (a.x + abx * t), dy = y - (a.y + aby * t);
      return dx * dx + dy * dy <= w * w;
    });
  }
  void outline_square(double h, double w, Rgb col) {
    fill(-h - w, -h - w, h + w, h + w, col, 1.0, [&](double x, double y) {
      // The larger of the two distances is constant along a square around the origin, so a band of
      // this value is a square frame.
      double f = std::max(std::abs(x), std::abs(y));
      return f <= h + w / 2 && f >= h - w / 2;
    });
  }
  bool save(const std::string& path) const {
    return stbi_write_png(path.c_str(), px_, px_, 3, rgb_.data(), px_ * 3) != 0;
  }

 private:
  int px_;
  double view_;
  double scale_;
  std::vector<unsigned char> rgb_;
};

Rgb circle_colour(const qv::MapCircle& c) {
  const std::string& k = c.kind;
  if (k == "lake") return {0.23, 0.53, 0.78};
  if (k == "rock") return c.mesa ? Rgb{0.62, 0.38, 0.27} : Rgb{0.49, 0.43, 0.38};
  if (k == "palm") return {0.18, 0.49, 0.2};
  if (k == "boulder") return {0.55, 0.48, 0.42};
  if (k == "mine") return {0.61, 0.15, 0.69};
  if (k == "tower") return {0.36, 0.25, 0.22};
  if (k == "pillar") return c.lit ? Rgb{1.0, 0.75, 0.2} : Rgb{0.74, 0.7, 0.64};
  if (k == "rubble") return {0.62, 0.56, 0.49};
  if (k == "tent") return {0.84, 0.72, 0.54};
  if (k == "fire") return {1.0, 0.44, 0.0};
  if (k == "dune" || k == "dune_part") return {0.85, 0.7, 0.49};
  if (k == "solid") return c.chest ? Rgb{0.95, 0.8, 0.2} : Rgb{0.25, 0.25, 0.25};
  // Magenta makes a kind that has no colour here stand out in the picture.
  return {1.0, 0.0, 1.0};
}

Rgb rect_colour(const qv::MapRect& r) {
  const std::string& k = r.kind;
  if (k == "house") return {0.69, 0.48, 0.29};
  if (k == "wall") return r.tall ? Rgb{0.35, 0.28, 0.22} : Rgb{0.48, 0.42, 0.35};
  if (k == "stall") return hex(r.color, {0.8, 0.3, 0.2});
  if (k == "ruin") return {0.54, 0.5, 0.44};
  if (k == "river") return {0.25, 0.5, 0.69};
  if (k == "dam") return {0.42, 0.42, 0.45};
  if (k == "gate_shut") return {0.05, 0.05, 0.05};
  return {1.0, 0.0, 1.0};
}

// Paints one map layer by layer and writes it. The order of the loops is the stacking order, so
// moving one changes what hides what. The decor list is walked three times for this reason: ground
// patches, then bridges, then small scenery.
void draw(const MapData& m, const std::string& path) {
  Canvas cv(m.half, 1000);
  Rgb sand = hex(qv::json_str(m.theme, "sand_a"), {0.9, 0.77, 0.54});
  Rgb out = hex(qv::json_str(m.theme, "sand_out"), {0.72, 0.58, 0.4});
  double view = m.half + 8.0;
  // This view must match the margin in Canvas, so the outer sand covers the whole picture before
  // the map's own square goes on top.
  cv.box(Vec2(0.0f, 0.0f), Vec2(view, view), out);
  cv.box(Vec2(0.0f, 0.0f), Vec2(m.half, m.half), sand);
  // Solid navigation cells, shaded.
  int n = m.astar.size();
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      if (!m.astar.solid({x, y})) continue;
      Vec2 c = m.cell_centre({x, y});
      // Faint on purpose of layering: the ground shows through, and the shapes painted later cover
      // the shading, which stays visible where a solid cell has no shape over it.
      cv.box(c, Vec2(MapData::CELL / 2, MapData::CELL / 2), {0.2, 0.2, 0.3}, 0.22);
    }
  }
  cv.outline_square(m.bound, 0.25, {0.3, 0.2, 0.1});
  for (const auto& d : m.decor) {
    if (d.kind == "plaza" || d.kind == "square") cv.disc(d.pos, d.scale, {0.82, 0.74, 0.62}, 0.8);
    if (d.kind == "paving") cv.box(d.pos, Vec2(d.scale, d.scale), {0.8, 0.72, 0.6}, 0.6);
    if (d.kind == "island") cv.disc(d.pos, d.scale, {0.55, 0.7, 0.4}, 0.5);
  }
  for (const auto& r : m.rects) cv.box(r.c, r.h, rect_colour(r));
  // After the rects, because a river is one of them and would hide its bridges.
  for (const auto& d : m.decor) {
    if (d.kind == "bridge") cv.box(d.pos, Vec2(2.6 * d.scale, 3.4 * d.scale), {0.55, 0.36, 0.2});
  }
  for (const auto& s : m.flow) cv.capsule(s.a, s.b, s.w, s.ring ? Rgb{0.4, 0.6, 0.8} : Rgb{0.45, 0.65, 0.85}, 0.85);
  for (const auto& b : m.bridges) cv.capsule(b.a, b.b, b.w, {0.55, 0.36, 0.2}, 1.0);
  for (const auto& w : m.deep) cv.box(w.c, w.h, {0.15, 0.35, 0.65}, 0.9);
  for (const auto& w : m.shallows) cv.box(w.c, w.h, {0.45, 0.7, 0.85}, 0.8);
  if (m.road.size() > 1) {
    for (size_t i = 0; i < m.road.size(); ++i) {
      // The modulo joins the last point to the first, so the road is a closed loop: three points
      // give 0-1, 1-2 and 2-0. Fewer than two points draw nothing.
      cv.capsule(m.road[i], m.road[(i + 1) % m.road.size()], MapData::ROAD_W, {0.75, 0.6, 0.42}, 0.9);
    }
  }
  for (const auto& a : m.aflaj) cv.capsule(a.a, a.b, 0.8, {0.3, 0.55, 0.8}, 0.9);
  for (const auto& z : m.reeds) {
    Rgb c = z.awning ? hex(z.color, {0.8, 0.3, 0.2}) : z.field ? Rgb{0.55, 0.7, 0.25} : Rgb{0.37, 0.62, 0.29};
    cv.ellipse(z.c, z.rx, z.ry, c, z.plain ? 0.45 : 0.7);
  }
  for (const auto& z : m.quicksand) cv.ellipse(z.c, z.rx, z.ry, {0.66, 0.5, 0.25}, 0.75);
  for (const auto& c : m.circles) {
    // Chests are drawn from their own list among the markers.
    if (c.chest) continue;
    cv.disc(c.c, c.r, circle_colour(c), c.kind == "lake" ? 0.9 : 1.0);
  }
  // Kinds painted in the earlier passes, and kinds not named here, fall through without a mark;
  // decor has no magenta fallback.
  for (const auto& d : m.decor) {
    const std::string& k = d.kind;
    if (k == "edge_rock") cv.disc(d.pos, 0.8 * d.scale, {0.42, 0.36, 0.32});
    else if (k == "dry_grass" || k == "tuft" || k == "bush") cv.disc(d.pos, 0.35, {0.55, 0.6, 0.3});
    else if (k == "cactus") cv.disc(d.pos, 0.4, {0.2, 0.55, 0.3});
    else if (k == "pebble") cv.disc(d.pos, 0.25, {0.5, 0.47, 0.44});
    else if (k == "torch") cv.disc(d.pos, 0.45, {1.0, 0.6, 0.0});
    else if (k == "pot" || k == "barrels") cv.disc(d.pos, 0.55, {0.6, 0.35, 0.2});
    else if (k == "gate") cv.disc(d.pos, 0.6, {0.3, 0.8, 0.3});
    else if (k == "planks") cv.box(d.pos, d.rot == 0.0 ? Vec2(d.scale / 2, 1.2) : Vec2(1.2, d.scale / 2), {0.55, 0.36, 0.2});
    else if (k == "dune") cv.ellipse(d.pos, d.scale, 0.5 * d.scale, {0.85, 0.7, 0.49}, 0.8);
    else if (k == "well") cv.ring(d.pos, 1.0, 0.4, {0.2, 0.4, 0.7});
  }
  for (const auto& g : m.goods) cv.box(g.pos, Vec2(0.5f, 0.5f), g.kind == "jar" ? Rgb{0.85, 0.45, 0.2} : Rgb{0.45, 0.28, 0.12});
  for (Vec2 w : m.whirls) cv.ring(w, 1.5, 0.35, {0.95, 0.95, 0.95});
  for (const auto& g : m.gates) cv.box(g.c, g.h, g.shut ? Rgb{0, 0, 0} : Rgb{0.3, 0.85, 0.3}, 0.8);
  // Markers last, sized in pixels so they read on every map size.
  double px = 1.0 / cv.scale();
  // px is the world length of one pixel, so 4 * px is a radius of four pixels whatever the map's
  // size; at 10 pixels a unit that is 0.4.
  for (const auto& c : m.caches) {
    Rgb col = c.kind == "glimmer" ? Rgb{0.2, 0.9, 0.95} : c.kind == "vortex" ? Rgb{0.6, 0.3, 0.9} : Rgb{1.0, 0.55, 0.1};
    cv.disc(c.pos, 4 * px, col);
  }
  for (Vec2 c : m.crates) cv.box(c, Vec2(3 * px, 3 * px), {0.45, 0.28, 0.12});
  for (const auto& c : m.camps) {
    // Three pixels plus one and a half for each monster: a camp of four gets a radius of 9.
    double r = (3.0 + 1.5 * c.kinds.size()) * px;
    // Only the first monster decides the darker red. The check for an empty list must come first,
    // as kinds[0] needs an entry.
    bool boss = !c.kinds.empty() && (c.kinds[0] == "giant" || c.kinds[0] == "brute" || c.kinds[0] == "warlock");
    cv.disc(c.pos, r, boss ? Rgb{0.6, 0.0, 0.0} : Rgb{0.9, 0.15, 0.1});
  }
  static const Rgb tiers[3] = {{0.72, 0.45, 0.2}, {0.8, 0.8, 0.85}, {1.0, 0.84, 0.0}};
  for (const auto& c : m.chests) {
    // The black square is one pixel larger on each side and stays visible as an outline.
    cv.box(c.pos, Vec2(5 * px, 5 * px), {0, 0, 0});
    // The clamp keeps the index inside the table: a tier of 5 is shown as gold and -1 as bronze.
    cv.box(c.pos, Vec2(4 * px, 4 * px), tiers[std::clamp(c.tier, 0, 2)]);
  }
  for (Vec2 s : m.spawns) {
    cv.ring(s, 7 * px, 3 * px, {1, 1, 1});
    cv.disc(s, 2 * px, {0.1, 0.1, 0.1});
  }
  // A failed write gets a line on stderr and the function returns normally, so with --all the
  // remaining maps are still drawn.
  if (!cv.save(path)) {
    std::fprintf(stderr, "mapshot: cannot write %s\n", path.c_str());
  } else {
    std::printf("%s: %s (%zu circles, %zu rects, %zu decor, hash %llu)\n", m.key.c_str(), path.c_str(),
                m.circles.size(), m.rects.size(), m.decor.size(),
                static_cast<unsigned long long>(m.content_hash()));
  }
}

// The order here is the order of drawing. The layouts come twice, plain and with the wide suffix.
// The names spelled out below stand in none of the loops above them, so a new map of that sort has
// to be added by hand.
std::vector<std::string> all_keys() {
  std::vector<std::string> keys;
  for (auto k : MapData::LAYOUTS) keys.emplace_back(k);
  for (auto k : MapData::LAYOUTS) keys.push_back(std::string(k) + std::string(MapData::WIDE));
  for (auto k : MapData::EXTRA) keys.emplace_back(k);
  for (auto k : MapData::ARENAS) keys.emplace_back(k);
  for (const char* k : {"arena_town", "arena_caravan", "arena_ffa", "trail1", "trail2", "trail3",
                        "training", "tutorial", "film"}) {
    keys.emplace_back(k);
  }
  return keys;
}

// Works on its own copy of the key, swapping each "+" for "-": "a+b" becomes "a-b.png".
std::string file_of(std::string key) {
  for (char& c : key) {
    if (c == '+') c = '-';
  }
  return key + ".png";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mapshot <key> [out.png] | mapshot --all <folder>\n");
    return 2;
  }
  std::string first = argv[1];
  if (first == "--all") {
    // Without a folder the pictures go into "mapshots" under the current directory.
    std::filesystem::path dir = argc > 2 ? argv[2] : "mapshots";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const auto& k : all_keys()) draw(MapData::build(1, k), (dir / file_of(k)).string());
    return 0;
  }
  // The default name has no folder, so the picture lands in the current directory.
  draw(MapData::build(1, first), argc > 2 ? argv[2] : file_of(first));
  return 0;
}
