// Screen particles: bursts, confetti and reward flyers.
#include "ui/fx2d.hpp"

#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "core/rng.hpp"
#include "ui/ui.hpp"

namespace qv {
namespace {


float U(float a, float b) { return float(Rng::unseeded().randf_range(a, b)); }

}  // namespace

void Fx2D::burst(Vec2 c, int n, const std::vector<Color>& colors, float speed, float size) {
  // With no colours the random index below would have an empty range.
  if (colors.empty()) return;
  for (int i = 0; i < n; ++i) {
    Item it;
    it.kind = "star";
    float a = U(0, 2 * m::PI_F);
    it.vel = Vec2(std::cos(a), std::sin(a)) * (speed * U(0.35f, 1.0f));
    it.life = U(0.45f, 0.8f);
    it.size = size * U(0.6f, 1.3f);
    it.col = colors[size_t(Rng::unseeded().randi_range(0, int64_t(colors.size()) - 1))];
    it.rot = U(0, 2 * m::PI_F);
    it.vr = U(-6, 6);
    it.grav = 700;
    it.pos = c;
    items.push_back(std::move(it));
  }
}

void Fx2D::confetti(float width, int n) {
  for (int i = 0; i < n; ++i) {
    Item it;
    it.kind = "rect";
    // Starts just above the top edge, so pieces fall into view instead of popping up.
    it.pos = {U(0, width), -20.0f};
    it.vel = {U(-60, 60), U(160, 380)};
    it.life = U(2.0f, 3.2f);
    it.size = U(8, 15);
    it.col = CONFETTI[size_t(Rng::unseeded().randi_range(0, int64_t(CONFETTI.size()) - 1))];
    it.rot = U(0, 2 * m::PI_F);
    it.vr = U(-8, 8);
    it.grav = 120;
    items.push_back(std::move(it));
  }
}

// Each flyer carries its own copy of on_arrive, so it can run n times, once per arrival, and not
// at all when n is 0. A kind that draw() doesn't know flies unseen but still reports.
void Fx2D::fly(Vec2 from, Vec2 to, std::string_view kind, int n, Callback on_arrive, float size) {
  Vec2 d = to - from;
  Vec2 side = Vec2(-d.y, d.x).normalized();
  for (int i = 0; i < n; ++i) {
    Item it;
    it.kind = std::string(kind);
    it.fly = true;
    it.from = from + Vec2(U(-26, 26), U(-26, 26));
    // The control point lies up to 160 to either side of the straight path and 60 higher, so the
    // flyers spread out and meet again at the target.
    it.mid = (from + to) * 0.5 + side * U(-160, 160) + Vec2(0.0f, -60.0f);
    it.to = to;
    it.life = U(0.5f, 0.7f);
    it.size = size;
    it.delay = FLY_GAP * float(i);
    it.pos = from;
    it.done = on_arrive;
    items.push_back(std::move(it));
  }
}

void Fx2D::update(double dt) {
  const float fdt = float(dt);
  size_t i = 0;
  while (i < items.size()) {
    Item& it = items[i];
    // A waiting item neither ages nor moves, and time left over in the frame its delay ends is
    // dropped.
    if (it.delay > 0) {
      it.delay -= fdt;
      ++i;
      continue;
    }
    it.age += fdt;
    if (it.fly) {
      float t = std::clamp(it.age / it.life, 0.0f, 1.0f);
      // Smoothstep eases both ends (t = 0.25 gives about 0.16); the three lerps then trace a
      // quadratic curve from `from` to `to`, bent towards `mid`.
      float e = t * t * (3 - 2 * t);
      Vec2 a = it.from.lerp(it.mid, e), b = it.mid.lerp(it.to, e);
      it.pos = a.lerp(b, e);
    } else {
      it.vel.y += it.grav * fdt;
      it.pos += it.vel * fdt;
      it.rot += it.vr * fdt;
    }
    if (it.age >= it.life) {
      // Take the callback out first: it may add particles (and move the list).
      Callback done = std::move(it.done);
      // `it` is invalid from here on. The index stays put because the next item has moved into
      // this slot, and the size is read again each round, so a callback may add items or clear the
      // list.
      items.erase(items.begin() + std::ptrdiff_t(i));
      if (done.live()) done.fn();
      continue;
    }
    ++i;
  }
}

void Fx2D::draw(Canvas& ci) const {
  for (const Item& it : items) {
    if (it.delay > 0) continue;
    float t = it.life > 0 ? it.age / it.life : 1.0f;
    const std::string& k = it.kind;
    if (k == "coin") {
      Ui::coin(ci, it.pos, it.size * (1 + 0.4f * std::sin(m::PI_F * t)));
    } else if (k == "gem") {
      Ui::gem(ci, it.pos, it.size * (1 + 0.4f * std::sin(m::PI_F * t)));
    } else if (k == "trophy") {
      Ui::trophy(ci, it.pos, it.size);
    } else if (k == "card") {
      // The card is drawn around the origin, so the transform both places and rocks it.
      ci.set_transform(Affine::translate(it.pos) * Affine::rotate(0.5f * std::sin(9 * t)));
      Ui::card_icon(ci, {0.0f, 0.0f}, 2 * it.size * (1 + 0.5f * std::sin(m::PI_F * t)));
      ci.set_transform(Affine::identity());
    } else if (k == "star") {
      Ui::star(ci, it.pos, it.size * (1 - 0.6f * t), it.col.with_alpha(1 - t * t), it.rot);
    } else if (k == "rect") {
      // The width follows the cosine of the spin, so the flat piece seems to tumble; below, it
      // keeps at least 2 units when edge-on.
      float w = it.size * std::fabs(std::cos(it.rot));
      // Opaque for the first two thirds of its life, then fading: at t = 0.8 the alpha is 0.6.
      ci.fill_rect(Rect(it.pos.x - w / 2, it.pos.y - it.size / 2, std::max(2.0f, w), 0.6f * it.size),
                   it.col.with_alpha(std::clamp(3 * (1 - t), 0.0f, 1.0f)));
    }
  }
}

}  // namespace qv
