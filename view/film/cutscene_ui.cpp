// The 3D film's overlay, painted every frame from the film's clock alone.
#include <algorithm>
#include <cmath>

#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/film/cutscene.hpp"

namespace qv {
namespace {

constexpr Color BROWN = Color::rgb(0x22140D);
constexpr Color VEIL = Color::rgb(0x2A160C);
constexpr Color WARM = Color::rgb(0xFFB347);

float clamp01(double v) { return float(std::clamp(v, 0.0, 1.0)); }

// Two chevrons pointing along `dir` (+1 right, -1 left), centred at c.
void chevrons(Canvas& ci, Vec2 c, float dir, Color col) {
  for (int i = 0; i < 2; ++i) {
    // The two sit 4.5 either side of c.x, so the pair stays centred whichever way `dir` points.
    float x = c.x + dir * (float(i) * 9.0f - 4.5f);
    Vec2 pts[3] = {{x - dir * 5.0f, c.y - 8.0f}, {x + dir * 4.0f, c.y}, {x - dir * 5.0f, c.y + 8.0f}};
    ci.polyline(pts, col, 3.5f);
  }
}

}  // namespace

// The smaller of two ramps: in over 0.5 s from 0.25 s after the shot's start, out over 0.4 s until
// 0.1 s before its end. With a start of 5.2 and an end of 9.4, the caption is full from 5.95 to
// 8.9 and gone at 9.3.
float CutsceneUi::caption_alpha(double t) {
  int s = Cutscene::shot_at(t);
  if (!*Cutscene::SHOTS[size_t(s)].caption) return 0.0f;
  double start = Cutscene::SHOTS[size_t(s)].start, next = Cutscene::shot_end(s);
  return clamp01(std::min((t - start - 0.25) / 0.5, (next - t - 0.1) / 0.4));
}

int CutsceneUi::caption_px(std::string_view text, float w) {
  // Measured at 34 px against the width of the caption band in draw(), 1200 on a screen 1280 wide.
  Rect r = Ui::ink(Ui::display(), text, 34);
  return r.w < w - 80.0f ? 34 : 28;
}

float CutsceneUi::logo_scale(double age) {
  if (age < 0.24) return 3.0f - 2.0f * Ui::cubic(float(age / 0.24));
  return Ui::bump(float(age - 0.24));
}

void CutsceneUi::draw(Canvas& ci) {
  if (!film_) return;
  const double t = film_->t;
  const Vec2 sz = ci.size();
  const float w = sz.x, h = sz.y;
  film_->screen = sz;
  const bool ar = T::lang() == "ar";

  if (film_->flash > 0.0f) ci.fill_rect({0, 0, w, h}, Color(1, 1, 1, std::min(1.0f, film_->flash)));

  // Negative until the title shot starts, so each title block below tests it first.
  const double age = t - Cutscene::SHOTS[5].start;
  const Vec2 c(w * 0.5f, h * 0.5f - 24.0f);
  if (age > 0.0) {
    ci.fill_rect({0, 0, w, h}, VEIL.with_alpha(0.5f * clamp01(age / 0.4)));
    if (auto glow = Ui::tex("glow"))
      ci.image(glow, {c.x - GLOW_R, c.y - GLOW_R, 2 * GLOW_R, 2 * GLOW_R},
               Ui::GOLD.blend(WARM, 0.3f).with_alpha(0.3f * clamp01(age / 0.5)));
    float sp = clamp01((age - 0.3) / 0.5);
    if (sp > 0.0f) Ui::sparkles(ci, c, {220.0f, 100.0f}, float(t), SPARKLES, Ui::GOLD.with_alpha(sp));
  }

  // Painted after the flash, veil and sparkles, so the bars stay solid over them. The logo comes
  // later and may cross the bars while it is still large.
  ci.fill_rect({0, 0, w, BAR}, BROWN);
  ci.fill_rect({0, h - BAR_LOW, w, BAR_LOW}, BROWN);
  Ui::sadu(ci, {0, BAR - 7.0f, w, BAND});
  Ui::sadu(ci, {0, h - BAR_LOW - 2.0f, w, BAND});

  const int s = Cutscene::shot_at(t);
  if (const char* key = Cutscene::SHOTS[size_t(s)].caption; *key) {
    float a = caption_alpha(t);
    if (a > 0.0f) {
      std::string_view text = T::t(key);
      int px = caption_px(text, w);
      // Runs from just inside the lower woven band to the screen's edge: at a height of 720 it
      // starts at 635 and is 85 high.
      Rect band{40.0f, h - BAR_LOW + BAND - 2.0f, w - 80.0f, BAR_LOW - BAND + 2.0f};
      Ui::put(ci, band, text, px, Ui::CREAM.with_alpha(a), 0, false, Ui::display());
    }
  }

  if (age > 0.0) {
    float k = clamp01(age / 0.24);
    float sc = logo_scale(age);
    auto logo = Ui::tex(ar ? "logo" : "logo_en");
    ci.push_transform(Ui::mat(c, sc));
    // How far below the centre the logo's letters end, for the tagline.
    float foot = 80.0f;
    if (logo && logo->width() > 0) {
      // The Arabic wordmark is the taller: held to LOGO_H so it and its
      // tagline fit between the bars.
      float lw = std::min({760.0f, w - 120.0f, LOGO_H * float(logo->width()) / float(logo->height())});
      float lh = lw * float(logo->height()) / float(logo->width());
      ci.image(logo, {c.x - lw * 0.5f, c.y - lh * 0.5f, lw, lh}, Color(1, 1, 1, k));
      // LOGO_INK counts from the picture's top and the centre lies at 0.5, so the letters end 0.4
      // of the height below c: 136 px for a logo 340 high, which puts the tagline's box 150 below
      // c.
      foot = lh * (LOGO_INK - 0.5f);
    } else {
      Ui::put(ci, {c.x - w * 0.5f, c.y - 80.0f, w, 160.0f}, T::t("title"), 120, Ui::GOLD.with_alpha(k), 6.0f,
              true, Ui::display());
    }
    // Popped before the tagline, which is laid out at full size and must not take the logo's
    // scale.
    ci.pop_transform();
    if (age > 0.9) {
      float sa = clamp01((age - 0.9) / 0.4);
      Ui::put(ci, {0, c.y + std::max(foot + 14.0f, 105.0f), w, 50.0f}, T::t("subtitle"), 32, Ui::CREAM.with_alpha(sa),
              3.0f, true, Ui::display());
    }
  }

  if (t > 0.8 && !film_->done && film_->skip_plate) {
    skip_button(ci, Cutscene::skip_rect(w), 0.85f * clamp01((t - 0.8) / 0.4), T::t("skip"), 24);
  }
}

void CutsceneUi::skip_button(Canvas& ci, const Rect& r, float a, std::string_view label, int px) {
  const bool ar = T::lang() == "ar";
  Ui::plate(ci, r, a);
  // Chevrons at the end the film runs toward: the right in English, the left in Arabic.
  const float dir = ar ? -1.0f : 1.0f;
  Rect text_r = ar ? Rect{r.x + 44.0f, r.y, r.w - 56.0f, r.h} : Rect{r.x + 12.0f, r.y, r.w - 56.0f, r.h};
  // Callers pass at most 0.85, which keeps the plate slightly sheer; dividing by it brings the
  // label and chevrons to full opacity.
  Ui::put(ci, text_r, label, px, Ui::CREAM.with_alpha(a / 0.85f), 0, false);
  chevrons(ci, {ar ? r.x + 26.0f : r.right() - 26.0f, r.y + r.h * 0.5f}, dir, Ui::GOLD.with_alpha(a / 0.85f));
}

void pass_press_below(Layer2D& self, Vec2 p) {
  SceneTree* tree = self.tree();
  if (!tree) return;
  auto ls = tree->layers();
  // Layers are walked from the end of the list, and those met before `self` are passed over. If
  // `self` is not in the list, the press goes nowhere.
  bool below = false;
  for (auto it = ls.rbegin(); it != ls.rend(); ++it) {
    if (*it == &self) {
      below = true;
      continue;
    }
    if (below && (*it)->takes_presses) {
      // Holds the layer alive through its own press(), which may take it out of the tree.
      NodePtr keep = (*it)->shared_from_this();
      (*it)->press(p);
      return;
    }
  }
}

void CutsceneUi::Catcher::press(Vec2 p) {
  if (film_ && film_->press_at(p)) return;
  pass_press_below(*this, p);
}

}  // namespace qv
