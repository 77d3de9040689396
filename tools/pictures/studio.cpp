/*
 * Makes still pictures on a see-through ground and prepares them for saving. A tool calls start()
 * first, since rendering needs the GL context it sets up, then fills a Studio's world and takes an
 * Image with shoot(). The rest works on plain Images: alpha_box() finds the drawn part, crop()
 * cuts out that Box, resize_lanczos() scales it and save() writes it. A failed shot travels down
 * as an empty Image, which the resize passes on and save() reports as false.
 */
#include "tools/pictures/studio.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/quaternion.hpp>

#include "core/qmath.hpp"
#include "platform/text/font.hpp"
#include "platform/window/window.hpp"
#include "ui/ui.hpp"

namespace qv::pics {

// A product of quaternions acts from the right, so a vector is turned about z first, then x, then
// y, all about fixed axes. With (90, 90, 0), +z goes to -y by the x turn, and the y turn then
// leaves it there.
glm::quat turn(glm::vec3 deg) {
  glm::vec3 r = glm::radians(deg);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

Studio::Studio(const StudioSpec& s) : view_(std::make_shared<Viewport3D>(s.width, s.height, "studio")) {
  view_->settings.msaa = s.msaa;
  view_->settings.shadows = false;
  view_->settings.glow = false;
  view_->update = Viewport3D::Update::Disabled;
  Node3D& w = *view_->world;
  auto env = std::make_shared<Environment>();
  env->background = Color(0, 0, 0, 0);  // see-through: the picture keeps its alpha
  env->ambient = s.ambient;
  env->ambient_energy = s.ambient_energy;
  env->tonemap = s.tonemap;
  w.add<WorldEnvironment>(env, "env");
  int i = 0;
  for (const Light& l : s.lights) {
    auto d = w.add<DirectionalLight>("light" + std::to_string(i++));
    d->color = l.color;
    d->energy = l.energy;
    d->rotation = turn(l.rot_deg);
    d->shadows = false;
  }
  auto cam = w.add<Camera3D>("camera");
  cam->fov = s.fov;
  cam->position = s.eye;
  cam->look_at(s.target);
  cam->current = true;
  // A bare pointer that owns nothing: camera() is good only while the camera node stays in the
  // world.
  cam_ = cam.get();
}

Image Studio::shoot() {
  if (!view_->render()) return {};
  return view_->image(true);
}

Box alpha_box(const Image& img, int margin) {
  // The box starts inside out, so the first drawn pixel sets all four sides, and x1 still at -1
  // means nothing was drawn. A picture without four channels skips the scan and comes back whole
  // the same way.
  int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
  if (img.channels == 4)
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (img.at(x, y)[3] > 0) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y);
        }
  if (x1 < 0) return {0, 0, img.width, img.height};
  x0 = std::max(0, x0 - margin);
  y0 = std::max(0, y0 - margin);
  x1 = std::min(img.width - 1, x1 + margin);
  // Both ends are inclusive here, hence the + 1 in the size. In a picture 100 wide, pixels 10 to
  // 19 with a margin of 4 become 6 to 23, a width of 18.
  y1 = std::min(img.height - 1, y1 + margin);
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Copies row by row without clipping, so the box must lie inside the picture, as one from
// alpha_box() on the same picture does.
Image crop(const Image& img, const Box& b) {
  Image out(b.w, b.h, img.channels);
  for (int y = 0; y < b.h; ++y)
    std::copy_n(img.at(b.x, b.y + y), size_t(b.w) * img.channels, out.at(0, y));
  return out;
}

namespace {

// The kernel sinc(x) · sinc(x / 3), zero from 3 outwards. Its value near 0 is given directly
// because the formula would be 0 / 0 there. It dips below zero, about -0.135 at x = 1.5, which
// keeps edges crisp but lets results overshoot.
double lanczos(double x) {
  constexpr double A = 3.0;
  x = std::abs(x);
  if (x < 1e-9) return 1.0;
  if (x >= A) return 0.0;
  double px = m::PI * x;
  return A * std::sin(px) * std::sin(px / A) / (px * px);
}

// One pass along x (horizontal) or y, on premultiplied float pixels.
std::vector<float> pass(const std::vector<float>& src, int sw, int sh, int ch, int dw, int dh, bool horizontal) {
  std::vector<float> dst(size_t(dw) * dh * ch, 0.0f);
  const int n_src = horizontal ? sw : sh, n_dst = horizontal ? dw : dh;
  // When shrinking, the kernel is stretched to cover every source pixel: 400 to 100 gives scale 4,
  // reach 12 and step 4. When enlarging, it keeps its natural reach of 3 and step of 1.
  const double scale = double(n_src) / n_dst, support = 3.0 * std::max(1.0, scale);
  const double step = std::max(1.0, scale);
  for (int o = 0; o < n_dst; ++o) {
    // Pixels are matched by their centres. At scale 4, output 0 sits at 1.5, the middle of source
    // pixels 0 to 3; without the halves the picture would shift.
    double centre = (o + 0.5) * scale - 0.5;
    int lo = int(std::floor(centre - support)), hi = int(std::ceil(centre + support));
    std::vector<std::pair<int, double>> taps;
    double sum = 0;
    for (int i = lo; i <= hi; ++i) {
      double w = lanczos((i - centre) / step);
      if (w == 0.0) continue;
      // Taps beyond the border read the edge pixel again, so one index may appear several times,
      // each with its own weight.
      taps.emplace_back(std::clamp(i, 0, n_src - 1), w);
      sum += w;
    }
    // Weights are made to add up to 1, so a flat area keeps its exact brightness.
    for (auto& t : taps) t.second /= sum;
    const int lines = horizontal ? sh : sw;
    for (int l = 0; l < lines; ++l)
      for (int c = 0; c < ch; ++c) {
        double acc = 0;
        for (const auto& [i, w] : taps) {
          size_t s = horizontal ? (size_t(l) * sw + i) * ch + c : (size_t(i) * sw + l) * ch + c;
          acc += w * src[s];
        }
        size_t d = horizontal ? (size_t(l) * dw + o) * ch + c : (size_t(o) * dw + l) * ch + c;
        dst[d] = float(acc);
      }
  }
  return dst;
}

}  // namespace

Image resize_lanczos(const Image& img, int w, int h) {
  if (img.empty() || w <= 0 || h <= 0) return {};
  const int ch = img.channels;
  const bool alpha = ch == 4;
  std::vector<float> f(size_t(img.width) * img.height * ch);
  for (size_t i = 0; i < size_t(img.width) * img.height; ++i) {
    // Colour is multiplied by alpha before filtering, so the hidden colour of see-through pixels
    // cannot bleed into the edges.
    float a = alpha ? img.pixels[i * ch + 3] / 255.0f : 1.0f;
    for (int c = 0; c < ch; ++c)
      f[i * ch + c] = (alpha && c == 3) ? a : img.pixels[i * ch + c] / 255.0f * a;
  }
  auto across = pass(f, img.width, img.height, ch, w, img.height, true);
  // The second pass reads the first one's output, which already has the new width but still the
  // old height.
  auto done = pass(across, w, img.height, ch, w, h, false);
  Image out(w, h, ch);
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    // Overshoot can push alpha outside 0 to 1, so it is clamped before colour is divided by it.
    // Zero alpha gives black instead of a division by zero.
    float a = alpha ? std::clamp(done[i * ch + 3], 0.0f, 1.0f) : 1.0f;
    for (int c = 0; c < ch; ++c) {
      float v = (alpha && c == 3) ? a : (a > 0 ? done[i * ch + c] / a : 0.0f);
      out.pixels[i * ch + c] = uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }
  }
  return out;
}

std::filesystem::path shots_dir(const Args& args, const std::filesystem::path& assets) {
  // With an error code, absolute() reports a failure there rather than throwing.
  std::error_code ec;
  return args.get("shotdir", (std::filesystem::absolute(assets, ec).parent_path() / "shots").string());
}

bool start(const char* tool, const Args& args, std::filesystem::path& assets) {
  assets = args.get("assets", "assets");
  Ui::set_asset_dir(assets);
  Fonts::set_dir(assets / "fonts");
  if (!ensure_gl_context()) {
    std::fprintf(stderr, "%s: no GL context (set SDL_VIDEODRIVER=offscreen with Mesa present)\n", tool);
    return false;
  }
  return true;
}

// An empty picture is refused before any file is touched.
bool save(const std::filesystem::path& path, const Image& img) { return !img.empty() && write_png(path, img); }

}  // namespace qv::pics
