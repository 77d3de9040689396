#pragma once
// The iris wipe the app shell swaps screens under: a dark cover closes in a
// shrinking circle, the swap runs while the screen is covered, and the circle
// opens on the new screen. Also the small overlay host the wipe and the title
// card live on until the scene tree's 2D layers take their place.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gfx/canvas.hpp"
#include "platform/gfx/types.hpp"

namespace qv {

// A full-screen 2D layer above the screens; higher order lies on top.
class Overlay {
 public:
  explicit Overlay(int order) : order(order) {}
  virtual ~Overlay() = default;
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  const int order;
  virtual void entered() {}
  virtual void process(double dt) = 0;
  virtual void draw(Canvas& ci) = 0;
  // A press on the layer's surface; true when it took it.
  virtual bool press(Vec2) { return false; }
  // A key going down that nothing else handled; true when it took it.
  virtual bool key(bool /*repeat*/) { return false; }
  void remove() { removed_ = true; }
  bool removed() const { return removed_; }

 private:
  bool removed_ = false;
};

// Holds overlays in order, steps, draws and routes presses to them.
class OverlayHost {
 public:
  void add(std::shared_ptr<Overlay> o);
  // Steps every layer (in the order they were added) and drops removed ones.
  void frame(double dt);
  void draw(Canvas& ci);
  // The topmost layer that takes the press gets it; true when one did.
  bool press(Vec2 p);
  bool key(bool repeat);
  size_t size() const { return layers_.size(); }
  template <class L>
  L* find() const {
    for (const auto& l : layers_)
      if (auto* p = dynamic_cast<L*>(l.get()); p && !l->removed()) return p;
    return nullptr;
  }
  void clear() { layers_.clear(); }

 private:
  std::vector<std::shared_ptr<Overlay>> layers_;
};

class Transition {
 public:
  Transition() = delete;

  static constexpr double CLOSE = 0.32;  // s closing
  static constexpr double SHUT = 0.08;   // s fully covered
  static constexpr double OPEN = 0.42;   // s opening
  static constexpr double TOTAL = CLOSE + SHUT + OPEN;
  static constexpr int ORDER = 100;

  // Developer and test modes switch the wipe off: run() then calls mid at once.
  static inline bool enabled = true;
  // From a run() until its layer is gone.
  static inline bool busy = false;
  // Plays a named sound at a level in dB; the app wires the sound service in.
  static inline std::function<void(std::string_view, float)> play_sound;

  // Swaps under the wipe. False when the request was dropped (a wipe is
  // already under way: mid never runs); true when mid ran or will run.
  static bool run(OverlayHost& host, std::function<void()> mid);

  // The hole's radius at an age, as a fraction of the full radius.
  static double hole(double age);

  class Layer;
};

class Transition::Layer : public Overlay {
 public:
  explicit Layer(std::function<void()> mid) : Overlay(ORDER), mid_(std::move(mid)) {}
  ~Layer() override;
  void entered() override;
  void process(double dt) override;
  void draw(Canvas& ci) override;
  bool press(Vec2) override { return true; }  // nothing underneath may be touched
  bool key(bool) override { return true; }
  double age() const { return age_; }
  bool mid_done() const { return ran_; }

 private:
  std::function<void()> mid_;
  double age_ = 0;
  bool ran_ = false;
  bool over_ = false;
};

}  // namespace qv
