// The title card.
#include "ui/title.hpp"

#include <algorithm>
#include <cmath>

#include "text/text.hpp"
#include "ui/ui.hpp"

namespace qv {

void TitleCard::process(double dt) {
  if (done_) return;
  age_ += dt;
  clock_ += dt;
  // Until a tap, age stops at HOLD, where opacity is still 1; clock_ is not capped, so the hint
  // keeps beating even without a tree.
  if (wait_tap && !tapped_) age_ = std::min(age_, HOLD);
  if (age_ >= HOLD + FADE) {
    done_ = true;
    queue_free();
  }
}

void TitleCard::tap() {
  tapped_ = true;
  // Skips what is left of the hold: a tap at 0.4 s jumps to 1.5 and the fade starts. During the
  // fade max keeps the larger age, so further taps cannot restart it.
  age_ = std::max(age_, HOLD);
}

void TitleCard::press(Vec2 p) {
  tap();
  Overlay::press(p);
}

bool TitleCard::key(bool repeat) {
  if (repeat) return true;  // swallowed, but a held key does not dismiss
  tap();
  return true;
}

// 1 through the hold, then linear down to 0: at 1.775 s, 0.275 / 0.55 gives 0.5.
float TitleCard::opacity() const { return 1 - std::clamp(float((age_ - HOLD) / FADE), 0.0f, 1.0f); }

float TitleCard::hint() const {
  if (!wait_tap) return 0;
  return std::clamp(float((age_ - 0.6) / 0.4), 0.0f, 1.0f);
}

void TitleCard::draw(Canvas& ci) {
  const Vec2 size = ci.size();
  const float W = size.x, H = size.y;
  const float a = opacity();
  const float age = float(age_);

  if (TexturePtr art = Ui::tex("keyart"); art && art->width() > 0 && art->height() > 0) {
    // The larger ratio covers the screen at any aspect; centring the picture crops the overflow
    // evenly.
    float k = std::max(W / float(art->width()), H / float(art->height()));
    k *= 1 + 0.03f * std::clamp(age / float(HOLD + FADE), 0.0f, 1.0f);
    float w = float(art->width()) * k, h = float(art->height()) * k;
    ci.image(art, Rect((W - w) / 2, (H - h) / 2, w, h), Color(1, 1, 1, a));
  } else {
    ci.fill_rect(Rect(0, 0, W, H), Color(0.9f, 0.7f, 0.42f, a));
  }

  if (TexturePtr logo = Ui::tex(T::arabic() ? "logo" : "logo_en"); logo && logo->width() > 0) {
    float b = std::min(0.34f * W, 480.0f);
    float g = Ui::back(std::clamp(age / 0.45f, 0.0f, 1.0f));
    float w = b * (0.8f + 0.2f * g);
    float h = w * float(logo->height()) / float(logo->width());
    // The centre stays at 0.975 W - b / 2 and the bottom at 0.955 H while w changes, so the logo
    // grows in place; at w = b its right edge is at 0.975 W.
    Rect r(0.975f * W - (b + w) / 2, 0.955f * H - h, w, h);
    ci.image(logo, r.moved({0.0f, 6.0f}), Color(0.16f, 0.08f, 0.05f, 0.45f * a * g));
    ci.image(logo, r, Color(1, 1, 1, a * std::clamp(age / 0.25f, 0.0f, 1.0f)));
  }

  // A tap removes the hint at once; it does not fade with the card.
  if (wait_tap && !tapped_ && age_ > 0.6) {
    float show = hint();
    // the beat follows the app's running time (the tree's), not the card's age
    float beat = std::sin(3.2f * float(tree() ? tree()->time() : clock_));
    std::string_view text = T::t("tap_start");
    FontPtr font = Ui::display();
    float tw = font ? Ui::ink(font, text, 36).w : 200.0f;
    Vec2 c(0.5f * W, 0.9f * H);
    ci.push_transform(Affine::about(c, 1 + 0.035f * beat));
    Rect pill(c.x - (tw + 80) / 2, c.y - 34, tw + 80, 68);
    Ui::box(ci, pill, Color(0.1f, 0.06f, 0.04f, 0.66f * show), 34, Color(1.0f, 0.85f, 0.4f, 0.85f * show), 3);
    Ui::put(ci, pill, text, 36, Color(1, 1, 1, show * (0.8f + 0.2f * beat)), 5, false, font);
    ci.pop_transform();
  }
}

}  // namespace qv
