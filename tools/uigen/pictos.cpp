// Icon pictures of the kit's own pictograms: each drawing is recorded on the
// recording canvas and painted here with an ink outline and soft shading, so
// power, spell and trait pictures match the drawn fallbacks shape for shape.
#include "tools/uigen/pictos.hpp"

#include <filesystem>

#include "platform/gfx/recording_canvas.hpp"
#include "tools/uigen/raster.hpp"
#include "ui/ui.hpp"

namespace qv::uigen {

namespace {

// Drawn in this colour, a shape is a hole.
constexpr Color kCut(1, 0, 1, 1);

struct Shape {
  Sdf sdf;
  bool cut;
};

std::vector<Shape> shapes_of(const RecordingCanvas& rc) {
  std::vector<Shape> out;
  for (const DrawItem& it : rc.items()) {
    bool cut = it.color == kCut;
    switch (it.kind) {
      case DrawItem::Kind::Polygon: {
        std::vector<V2> pts;
        for (Vec2 p : it.points) pts.push_back({p.x, p.y});
        out.push_back({[pts](V2 p) { return sd_poly(p, pts); }, cut});
        break;
      }
      case DrawItem::Kind::Circle: {
        V2 c(it.points[0].x, it.points[0].y);
        float r = it.radius;
        out.push_back({[c, r](V2 p) { return sd_circle(p, c, r); }, cut});
        break;
      }
      case DrawItem::Kind::Polyline: {
        std::vector<V2> pts;
        for (Vec2 p : it.points) pts.push_back({p.x, p.y});
        float hw = it.width * 0.5f;
        out.push_back({[pts, hw](V2 p) {
                         float d = 1e9f;
                         for (size_t i = 0; i + 1 < pts.size(); ++i) d = std::min(d, sd_segment(p, pts[i], pts[i + 1], hw));
                         return d;
                       },
                       cut});
        break;
      }
      case DrawItem::Kind::Arc: {
        float hw = it.width * 0.5f;
        if (it.points.size() == 1) {  // a full circle line
          V2 c(it.points[0].x, it.points[0].y);
          float r = it.radius;
          out.push_back({[c, r, hw](V2 p) { return std::fabs(sd_circle(p, c, r)) - hw; }, cut});
        } else {
          std::vector<V2> pts;
          for (Vec2 p : it.points) pts.push_back({p.x, p.y});
          out.push_back({[pts, hw](V2 p) {
                           float d = 1e9f;
                           for (size_t i = 0; i + 1 < pts.size(); ++i)
                             d = std::min(d, sd_segment(p, pts[i], pts[i + 1], hw));
                           return d;
                         },
                         cut});
        }
        break;
      }
      default:
        break;  // pictograms use only the shapes above
    }
  }
  return out;
}

Image paint(const std::vector<Shape>& shapes, int size, float outline) {
  if (shapes.empty()) return {};
  // The white drawing with its holes.
  Layer art(size, size, 1);
  const float s = float(size);
  for (const Shape& sh : shapes) {
    if (sh.cut) {
      art.erase(sh.sdf);
      continue;
    }
    art.fill(sh.sdf, [s](V2 p) {
      float t = std::clamp(p.y / s, 0.0f, 1.0f);
      return Col(1, 1, 1).mix(Col(0.8f, 0.8f, 0.8f), t);
    });
  }
  // An ink outline around the outside only: holes stay open, so the colour
  // behind the icon shows through them as the pictogram's cut shapes do.
  std::vector<float> a = art.alpha();
  std::vector<char> outside(a.size(), 0);
  std::vector<int> stack;
  auto seed = [&](int x, int y) {
    size_t i = size_t(y) * size_t(size) + size_t(x);
    if (!outside[i] && a[i] < 0.5f) {
      outside[i] = 1;
      stack.push_back(int(i));
    }
  };
  for (int i = 0; i < size; ++i) {
    seed(i, 0);
    seed(i, size - 1);
    seed(0, i);
    seed(size - 1, i);
  }
  while (!stack.empty()) {
    int i = stack.back();
    stack.pop_back();
    int x = i % size, y = i / size;
    if (x > 0) seed(x - 1, y);
    if (x + 1 < size) seed(x + 1, y);
    if (y > 0) seed(x, y - 1);
    if (y + 1 < size) seed(x, y + 1);
  }
  std::vector<float> ink = art.dilate(a, outline);
  for (size_t i = 0; i < ink.size(); ++i)
    if (!outside[i] && a[i] < 0.5f) ink[i] = 0;
  Layer l(size, size, 1);
  std::vector<float> shade = l.blur_mask(ink, outline * 0.6f, 0, int(std::lround(outline * 0.6f)));
  for (size_t i = 0; i < shade.size(); ++i)
    if (!outside[i]) shade[i] = 0;
  l.fill_mask(shade, [](V2) { return Col(0, 0, 0, 0.22f); });
  l.fill_mask(ink, [](V2) { return Col::hex(0x2A1A12); });
  l.over(art);
  return l.image();
}

}  // namespace

const std::vector<std::string>& power_keys() {
  static const std::vector<std::string> v = {"dash", "slam",     "volley", "dive",  "net",   "discount",
                                             "mend", "sprint",   "guard",  "rally", "quake", "firepot"};
  return v;
}
const std::vector<std::string>& spell_keys() {
  static const std::vector<std::string> v = {"fire", "heal", "freeze", "rage"};
  return v;
}
const std::vector<std::string>& trait_ids() {
  // The three traits shown by a resource icon (gem, coin, boot) keep it.
  static const std::vector<std::string> v = {"faris",  "sayyaf", "rami",   "saqqar", "hakeem",
                                             "rammah", "tabbal", "haddad", "naffat"};
  return v;
}

Image power_picture(const std::string& key) {
  // No pictures where the kit looks, so it draws its pictogram.
  Ui::set_asset_dir(std::filesystem::path("/nonexistent/uigen"));
  RecordingCanvas rc({128, 128});
  Ui::power_icon(rc, key, {64, 64}, 128 / 2.5f, Color::white(), kCut);
  return paint(shapes_of(rc), 128, 4.5f);
}

Image trait_picture(const std::string& id) {
  Ui::set_asset_dir(std::filesystem::path("/nonexistent/uigen"));
  RecordingCanvas rc({128, 128});
  Ui::trait_icon(rc, id, {64, 64}, 128 / 3.7f, Color::white());
  return paint(shapes_of(rc), 128, 4.5f);
}

}  // namespace qv::uigen
