#pragma once
// The iris wipe the app shell swaps screens under: a dark cover closes in a
// shrinking circle, the swap runs while the screen is covered, and the circle
// opens on the new screen. Also the full-screen overlay layer the wipe and
// the title card are made of.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/geom/types.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/scene/node.hpp"

namespace qv {

// A full-screen 2D layer above the screens whose one surface takes every
// press, so nothing underneath can be touched while it is shown. It keeps
// running while the tree is paused: a swap under way must finish.
class Overlay : public Layer2D {
 public:
  explicit Overlay(int order, std::string name = {}) : Layer2D(order, std::move(name)) {
    takes_presses = true;
    process_mode = ProcessMode::Always;
  }
  // A key going down that nothing else handled; true when the layer took it.
  virtual bool key(bool /*repeat*/) { return false; }

  // Hands an unhandled key to the topmost overlay of `tree` that takes
  // presses (the scene tree routes presses itself; keys come from the shell).
  // True when one took it.
  static bool route_key(SceneTree& tree, bool repeat);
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
  // Replaces the sound service for the wipe's "whoosh" (tests listen here).
  static inline std::function<void(std::string_view, float)> play_sound;

  // Swaps under the wipe, whose layer goes under `host` (the shell's root
  // node). False when the request was dropped (a wipe is already under way:
  // mid never runs); true when mid ran or will run.
  static bool run(Node& host, std::function<void()> mid);

  // The hole's radius at an age, as a fraction of the full radius.
  static double hole(double age);

  class Layer;
};

class Transition::Layer : public Overlay {
 public:
  explicit Layer(std::function<void()> mid) : Overlay(ORDER, "transition"), mid_(std::move(mid)) {}
  ~Layer() override;
  void process(double dt) override;
  void draw(Canvas& ci) override;
  void press(Vec2) override {}  // swallowed: nothing underneath may be touched
  bool key(bool) override { return true; }
  double age() const { return age_; }
  bool mid_done() const { return ran_; }

 protected:
  void entered_tree() override;
  void exiting_tree() override;

 private:
  void finish();
  std::function<void()> mid_;
  double age_ = 0;
  bool ran_ = false;
  bool over_ = false;
  bool sounded_ = false;
};

}  // namespace qv
