// The screen wipe and the overlay host.
#include "ui/transition.hpp"

#include <algorithm>
#include <cmath>

#include "ui/ui.hpp"

namespace qv {

void OverlayHost::add(std::shared_ptr<Overlay> o) {
  if (!o) return;
  layers_.push_back(o);
  o->entered();
}

void OverlayHost::frame(double dt) {
  // Layers added during this frame wait for the next one.
  size_t n = layers_.size();
  for (size_t i = 0; i < n && i < layers_.size(); ++i) {
    std::shared_ptr<Overlay> l = layers_[i];
    if (!l->removed()) l->process(dt);
  }
  std::erase_if(layers_, [](const std::shared_ptr<Overlay>& l) { return l->removed(); });
}

void OverlayHost::draw(Canvas& ci) {
  std::vector<Overlay*> order;
  order.reserve(layers_.size());
  for (auto& l : layers_)
    if (!l->removed()) order.push_back(l.get());
  std::stable_sort(order.begin(), order.end(), [](Overlay* a, Overlay* b) { return a->order < b->order; });
  for (Overlay* l : order) l->draw(ci);
}

bool OverlayHost::press(Vec2 p) {
  std::vector<std::shared_ptr<Overlay>> order(layers_);
  std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a->order > b->order; });
  for (auto& l : order)
    if (!l->removed() && l->press(p)) return true;
  return false;
}

bool OverlayHost::key(bool repeat) {
  std::vector<std::shared_ptr<Overlay>> order(layers_);
  std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a->order > b->order; });
  for (auto& l : order)
    if (!l->removed() && l->key(repeat)) return true;
  return false;
}

bool Transition::run(OverlayHost& host, std::function<void()> mid) {
  if (!enabled) {
    if (mid) mid();
    return true;
  }
  if (busy) return false;
  busy = true;
  host.add(std::make_shared<Layer>(std::move(mid)));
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

void Transition::Layer::entered() {
  if (play_sound) play_sound("whoosh", -2.0f);
}

void Transition::Layer::process(double dt) {
  if (over_) return;
  age_ += dt;
  if (!ran_ && age_ >= CLOSE) {
    ran_ = true;
    auto mid = std::move(mid_);
    if (mid) mid();
  }
  if (age_ >= TOTAL) {
    over_ = true;
    busy = false;
    remove();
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
