#include "platform/loop/loop.hpp"

#include <algorithm>

namespace qv {

// ---- Tween -------------------------------------------------------------------

Tween& Tween::add(Track t) {
  bool side = (next_parallel_ || all_parallel_) && !steps_.empty();
  next_parallel_ = false;
  if (side)
    steps_.back().push_back(std::move(t));
  else
    steps_.push_back({std::move(t)});
  return *this;
}

Tween& Tween::interval(double seconds) {
  Track t;
  t.duration = std::max(0.0, seconds);
  return add(std::move(t));
}

Tween& Tween::callback(std::function<void()> fn) {
  Track t;
  t.call = std::move(fn);
  return add(std::move(t));
}

Tween& Tween::delay(double seconds) {
  if (!steps_.empty() && !steps_.back().empty()) steps_.back().back().delay = std::max(0.0, seconds);
  return *this;
}

double Tween::step_length(size_t i) const {
  double len = 0;
  for (const auto& t : steps_[i]) len = std::max(len, t.delay + t.duration);
  return len;
}

void Tween::finish() {
  done_ = true;
  fin_.resolve();
  finished.emit();
}

bool Tween::step(double dt) {
  if (dead_ || done_) return false;
  if (bound_ && owner_.expired()) {
    dead_ = true;
    return false;
  }
  if (paused_) return true;
  if (steps_.empty()) {
    finish();
    return false;
  }
  double left = std::max(0.0, dt * speed_);
  total_ += left;
  // Walks steps, carrying the rest of the frame into the next step. A loop
  // of only zero-length steps ends after one pass per frame.
  int guard = 0;
  while (!dead_) {
    double len = step_length(cur_);
    double t = std::min(len, in_step_ + left);
    left -= t - in_step_;
    in_step_ = t;
    for (size_t i = 0; i < steps_[cur_].size() && !dead_; ++i) {
      Track& tr = steps_[cur_][i];
      if (tr.ended || in_step_ < tr.delay) continue;
      if (!tr.started) {
        tr.started = true;
        if (tr.begin) tr.begin();
        if (tr.call) tr.call();
      }
      double k = tr.duration > 0 ? (in_step_ - tr.delay) / tr.duration : 1.0;
      if (k >= 1) {
        k = 1;
        tr.ended = true;
      }
      if (tr.apply) tr.apply(float(k));
    }
    if (dead_) return false;
    if (in_step_ < len) return true;
    // The step is over: next step, next loop or the end.
    in_step_ = 0;
    if (++cur_ >= steps_.size()) {
      cur_ = 0;
      ++loop_i_;
      if (loops_ > 0 && loop_i_ >= loops_) {
        finish();
        return false;
      }
    }
    for (auto& tr : steps_[cur_]) tr.started = tr.ended = false;
    // A loop of zero-length steps runs one pass a frame.
    if (++guard > int(steps_.size())) return true;
  }
  return false;
}

// ---- FrameLoop -----------------------------------------------------------------

FrameLoop& FrameLoop::main() {
  static FrameLoop loop;
  return loop;
}

TimerPtr FrameLoop::timer(double seconds, bool while_paused) {
  TimerPtr t(new Timer(*this));
  t->left_ = std::max(0.0, seconds);
  t->active_ = true;
  t->always_ = while_paused;
  timers_.push_back(t);
  return t;
}

Completion<void> FrameLoop::after(double seconds, bool while_paused) {
  return timer(seconds, while_paused)->completion();
}

TweenPtr FrameLoop::tween(bool while_paused) {
  TweenPtr t(new Tween(*this));
  t->always_ = while_paused;
  tweens_.push_back(t);
  return t;
}

void FrameLoop::advance(double dt, bool paused) {
  ++frame_;
  dt = std::max(0.0, dt);
  time_ += dt;
  // By index, re-reading the length: a timeout may start new timers (they
  // wait for the next frame).
  size_t n = timers_.size();
  for (size_t i = 0; i < n && i < timers_.size(); ++i) {
    TimerPtr t = timers_[i];
    if (!t->active_ || (paused && !t->always_)) continue;
    t->left_ -= dt;
    if (t->left_ <= 0) {
      t->left_ = 0;
      t->active_ = false;
      t->timeout.emit();
      t->done_.resolve();
    }
  }
  std::erase_if(timers_, [](const TimerPtr& t) { return !t->active_; });

  n = tweens_.size();
  for (size_t i = 0; i < n && i < tweens_.size(); ++i) {
    TweenPtr t = tweens_[i];
    if (paused && !t->always_) continue;
    t->step(dt);
  }
  std::erase_if(tweens_, [](const TweenPtr& t) { return !t->running(); });

  // Completions resolved this frame deliver now; a chain that resolves more
  // runs a few rounds, then waits for the next frame.
  for (int round = 0; round < 8 && !posted_.empty(); ++round) {
    auto batch = std::move(posted_);
    posted_.clear();
    for (auto& fn : batch) fn();
  }
}

}  // namespace qv
