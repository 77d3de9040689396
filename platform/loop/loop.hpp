#pragma once
// The frame loop's own clockwork, all on the one game thread and without GL:
// one-shot timers, awaitable completions (a small promise/future that the
// loop resolves, so an HTTP call or a timer is waited on without threads),
// and property tweens with easing. The scene tree advances one FrameLoop a
// frame; tests advance their own.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/signal.hpp"
#include "platform/geom/types.hpp"
#include "platform/loop/easing.hpp"

namespace qv {

class FrameLoop;
class Timer;
class Tween;

// ---- Completions -----------------------------------------------------------

template <class T>
class Promise;

// The waiting side. Callbacks given to then() run from the loop's advance
// after the value is set (never inside resolve(), never on another thread),
// in the order they were given; one given after the value is there runs on
// the next advance.
template <class T = void>
class Completion {
 public:
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  Completion() = default;
  bool valid() const { return s_ != nullptr; }
  bool done() const { return s_ && s_->value.has_value(); }
  // The value once done; a default one before (check done() first).
  const Stored& value() const {
    static const Stored none{};
    return done() ? *s_->value : none;
  }
  Stored value_or(Stored fallback) const { return done() ? *s_->value : std::move(fallback); }

  // fn(const T&) for a value, fn() for Completion<void>.
  template <class F>
  Completion& then(F fn) {
    if (!s_) return *this;
    std::function<void(const Stored&)> cb;
    if constexpr (std::is_void_v<T>)
      cb = [fn = std::move(fn)](const Stored&) mutable { fn(); };
    else
      cb = [fn = std::move(fn)](const Stored& v) mutable { fn(v); };
    s_->callbacks.push_back(std::move(cb));
    if (done()) schedule(s_);
    return *this;
  }

  // Ready at once (a cached answer, an offline refusal).
  static Completion ready(FrameLoop& loop, Stored v = {});

 private:
  friend class Promise<T>;
  struct State {
    FrameLoop* loop = nullptr;
    std::optional<Stored> value;
    std::vector<std::function<void(const Stored&)>> callbacks;
    bool queued = false;
  };
  explicit Completion(std::shared_ptr<State> s) : s_(std::move(s)) {}
  static void schedule(const std::shared_ptr<State>& s);
  static void deliver(const std::shared_ptr<State>& s) {
    s->queued = false;
    auto cbs = std::move(s->callbacks);
    s->callbacks.clear();
    for (auto& cb : cbs) cb(*s->value);
  }
  std::shared_ptr<State> s_;
};

// The producing side: whoever finishes the work resolves it once; later
// resolves are ignored (a late answer after a time-out).
template <class T = void>
class Promise {
 public:
  using Stored = typename Completion<T>::Stored;
  explicit Promise(FrameLoop& loop) : s_(std::make_shared<State>()) { s_->loop = &loop; }
  Completion<T> completion() const { return Completion<T>(s_); }
  bool resolved() const { return s_->value.has_value(); }
  // False when it was already resolved.
  bool resolve(Stored v = {}) {
    if (s_->value) return false;
    s_->value = std::move(v);
    if (!s_->callbacks.empty()) Completion<T>::schedule(s_);
    return true;
  }

 private:
  using State = typename Completion<T>::State;
  std::shared_ptr<State> s_;
};

// ---- Timers ------------------------------------------------------------------

class Timer {
 public:
  Signal<> timeout;
  double left() const { return left_; }
  bool active() const { return active_; }
  bool runs_while_paused() const { return always_; }
  // Stops without firing; its completion never resolves.
  void stop() { active_ = false; }
  Completion<void> completion() const { return done_.completion(); }

 private:
  friend class FrameLoop;
  explicit Timer(FrameLoop& loop) : done_(loop) {}
  double left_ = 0;
  bool active_ = false;
  bool always_ = false;
  Promise<void> done_;
};
using TimerPtr = std::shared_ptr<Timer>;

// ---- Tweens ------------------------------------------------------------------

template <class V>
V tween_lerp(const V& a, const V& b, float k) { return a + (b - a) * k; }
inline Color tween_lerp(const Color& a, const Color& b, float k) { return a.blend(b, k); }
inline double tween_lerp(const double& a, const double& b, float k) { return a + (b - a) * double(k); }

// A sequence of steps; each step runs its tracks side by side and lasts as
// long as its longest track. Tracks added one after another run one after
// another unless parallel() is called before adding (or set_parallel(true)).
class Tween {
 public:
  Signal<> finished;

  // A value track from `from` to `to` over `seconds`, handed to `set`.
  template <class V>
  Tween& prop(std::function<void(V)> set, V from, V to, double seconds,
              Trans trans = Trans::Linear, Ease how = Ease::InOut) {
    Track t;
    t.duration = seconds;
    t.apply = [set = std::move(set), from, to, trans, how](float k) {
      set(tween_lerp(from, to, ease(k, trans, how)));
    };
    return add(std::move(t));
  }
  // Starts from whatever `get` reads when the track begins.
  template <class V>
  Tween& prop_from(std::function<V()> get, std::function<void(V)> set, V to, double seconds,
                   Trans trans = Trans::Linear, Ease how = Ease::InOut) {
    Track t;
    t.duration = seconds;
    auto from = std::make_shared<V>();
    t.begin = [get = std::move(get), from] { *from = get(); };
    t.apply = [set = std::move(set), from, to, trans, how](float k) {
      set(tween_lerp(*from, to, ease(k, trans, how)));
    };
    return add(std::move(t));
  }
  // Writes straight into a variable that outlives the tween.
  template <class V>
  Tween& to(V& target, V to_value, double seconds, Trans trans = Trans::Linear, Ease how = Ease::InOut) {
    V* p = &target;
    return prop_from<V>([p] { return *p; }, [p](V v) { *p = v; }, to_value, seconds, trans, how);
  }
  Tween& interval(double seconds);
  Tween& callback(std::function<void()> fn);
  // The next track runs beside the one added last.
  Tween& parallel() { next_parallel_ = true; return *this; }
  Tween& set_parallel(bool on) { all_parallel_ = on; return *this; }
  // Delays the track added last.
  Tween& delay(double seconds);
  // 1 plays once; 0 repeats for ever.
  Tween& set_loops(int n) { loops_ = n; return *this; }
  Tween& set_speed(double s) { speed_ = s; return *this; }
  // Stops when `owner` is gone (the node whose values it drives).
  Tween& bind(std::weak_ptr<void> owner) { owner_ = std::move(owner); bound_ = true; return *this; }

  void pause(bool on) { paused_ = on; }
  void kill() { dead_ = true; }
  bool running() const { return !dead_ && !done_; }
  double elapsed() const { return total_; }
  Completion<void> completion() const { return fin_.completion(); }

  // Moves the tween on by dt (the loop calls it); true while it still runs.
  bool step(double dt);

 private:
  friend class FrameLoop;
  explicit Tween(FrameLoop& loop) : fin_(loop) {}
  struct Track {
    double delay = 0, duration = 0;
    std::function<void()> begin;
    std::function<void(float)> apply;
    std::function<void()> call;
    bool started = false, ended = false;
  };
  Tween& add(Track t);
  double step_length(size_t i) const;
  void finish();

  std::vector<std::vector<Track>> steps_;
  size_t cur_ = 0;
  double in_step_ = 0, total_ = 0;
  int loops_ = 1, loop_i_ = 0;
  double speed_ = 1;
  bool next_parallel_ = false, all_parallel_ = false;
  bool paused_ = false, dead_ = false, done_ = false;
  bool always_ = false, bound_ = false;
  std::weak_ptr<void> owner_;
  Promise<void> fin_;
};
using TweenPtr = std::shared_ptr<Tween>;

// ---- The loop ----------------------------------------------------------------

class FrameLoop {
 public:
  FrameLoop() = default;
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;

  // The game's loop (the scene tree advances it); tests make their own.
  static FrameLoop& main();

  // One frame: timers, then tweens, then completion callbacks. While
  // `paused`, only timers and tweens made to run while paused move.
  void advance(double dt, bool paused = false);
  double time() const { return time_; }
  uint64_t frame() const { return frame_; }

  // A one-shot timer, started; the loop keeps it until it fires or stops,
  // so the handle may be dropped.
  TimerPtr timer(double seconds, bool while_paused = false);
  // Resolves after `seconds` of loop time.
  Completion<void> after(double seconds, bool while_paused = false);
  TweenPtr tween(bool while_paused = false);
  // Runs `fn` on the next advance (after this frame's timers and tweens).
  void post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

  size_t timer_count() const { return timers_.size(); }
  size_t tween_count() const { return tweens_.size(); }

 private:
  std::vector<TimerPtr> timers_;
  std::vector<TweenPtr> tweens_;
  std::vector<std::function<void()>> posted_;
  double time_ = 0;
  uint64_t frame_ = 0;
};

// Resolves on the signal's next emit (the loop delivers the callbacks).
template <class... A>
Completion<void> next_emit(Signal<A...>& sig, FrameLoop& loop) {
  Promise<void> p(loop);
  sig.connect_once([p](A...) mutable { p.resolve(); });
  return p.completion();
}

template <class T>
void Completion<T>::schedule(const std::shared_ptr<State>& s) {
  if (s->queued) return;
  s->queued = true;
  s->loop->post([s] { deliver(s); });
}

template <class T>
Completion<T> Completion<T>::ready(FrameLoop& loop, Stored v) {
  Promise<T> p(loop);
  p.resolve(std::move(v));
  return p.completion();
}

}  // namespace qv
