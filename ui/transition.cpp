// The screen wipe and the overlay layer.
#include "ui/transition.hpp"

#include <algorithm>
#include <cmath>

#include "ui/sfx.hpp"
#include "ui/ui.hpp"

namespace qv {

bool Overlay::route_key(SceneTree& tree, bool repeat) {
  auto layers = tree.layers();
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    if (!(*it)->takes_presses) continue;
    auto* o = dynamic_cast<Overlay*>(*it);
    if (!o) return false;  // a surface that is not an overlay captures input
    NodePtr keep = o->shared_from_this();
    return o->key(repeat);
  }
  return false;
}

bool Transition::run(Node& host, std::function<void()> mid) {
  if (!enabled) {
    if (mid) mid();
    return true;
  }
  if (busy) return false;
  busy = true;
  host.add_child(std::make_shared<Layer>(std::move(mid)));
  return true;
}

double Transition::hole(double age) {
  if (age < CLOSE) {
    double k = age / CLOSE;
    return 1 - k * k;
  }
  if (age <= CLOSE + SHUT) return 0;
  return Ui::cubic(float(std::min(1.0, (age - CLOSE - SHUT) / OPEN)));
}

Transition::Layer::~Layer() {
  // A wipe torn down with its host must not leave every later swap refused.
  if (!over_) busy = false;
}

void Transition::Layer::finish() {
  if (over_) return;
  over_ = true;
  busy = false;
}

void Transition::Layer::entered_tree() {
  Overlay::entered_tree();
  if (sounded_) return;
  sounded_ = true;
  if (play_sound) play_sound("whoosh", -2.0f);
  else Sfx::play("whoosh", -2.0f);
}

void Transition::Layer::exiting_tree() {
  Overlay::exiting_tree();
  // Taken out of the tree before its end (its host went): it is gone.
  finish();
}

void Transition::Layer::process(double dt) {
  if (over_) {
    queue_free();  // taken out of the tree mid-way and put back: it is over
    return;
  }
  age_ += dt;
  if (!ran_ && age_ >= CLOSE) {
    ran_ = true;
    auto mid = std::move(mid_);
    if (mid) mid();
  }
  if (!over_ && age_ >= TOTAL) {
    finish();
    queue_free();
  }
}

void Transition::Layer::draw(Canvas& ci) {
  Vec2 size = ci.size();
  Vec2 c = size * 0.5;
  float full = float(c.length()) + 40;
  float r = full * float(hole(age_));
  if (r <= 1) {
    ci.fill_rect(Rect(0, 0, size.x, size.y), Ui::INK);
    return;
  }
  ci.circle_line(c, r + full, Ui::INK, 2 * full, 96);
  ci.circle_line(c, r, Ui::GOLD, 10, 96);
}

}  // namespace qv
