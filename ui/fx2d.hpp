#pragma once
// Short-lived 2D particles a screen shows above its own drawing: star
// bursts, confetti from the top edge, and reward icons that fly along a
// curve to their counter and report each arrival. One per screen; the screen
// calls update() once a frame and draw() near the end of its draw routine.
// Random draws come from the process-wide unseeded generator.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/geom/types.hpp"
#include "platform/gfx/canvas.hpp"

namespace qv {

// A flyer's arrival call. With an owner, it runs only while the owner lives.
struct Fx2DCallback {
  std::function<void()> fn;
  std::weak_ptr<void> owner;
  bool tracked = false;

  Fx2DCallback() = default;
  // Any callable converts, so callers pass a plain lambda.
  template <class F, class = std::enable_if_t<std::is_invocable_v<F&> &&
                                              !std::is_same_v<std::decay_t<F>, Fx2DCallback>>>
  Fx2DCallback(F f) : fn(std::move(f)) {}  // NOLINT(google-explicit-constructor)
  Fx2DCallback(std::weak_ptr<void> o, std::function<void()> f) : fn(std::move(f)), owner(std::move(o)), tracked(true) {}
  // Set, and its owner (if any) still exists.
  bool live() const { return fn && (!tracked || !owner.expired()); }
};

class Fx2D {
 public:
  using Callback = Fx2DCallback;

  struct Item {
    std::string kind;  // "star", "rect", or a flyer's "coin", "gem", "trophy", "card"
    Vec2 pos;
    Vec2 vel;
    float age = 0;
    float life = 1;
    float size = 12;
    Color col;
    float rot = 0;
    float vr = 0;
    float grav = 0;
    float delay = 0;
    Vec2 from, mid, to;  // flyers: start, control point, target
    bool fly = false;
    Callback done;
  };

  static constexpr std::array<Color, 6> CONFETTI = {Color::rgb(0xFFC531), Color::rgb(0x3DDFC0), Color::rgb(0xF0503C),
                                                    Color::rgb(0x49B8FF), Color::rgb(0xB45CF0), Color::rgb(0x4CC96A)};
  static constexpr float FLY_GAP = 0.045f;  // s between one flyer and the next

  std::vector<Item> items;

  void burst(Vec2 c, int n, const std::vector<Color>& colors, float speed = 420.0f, float size = 12.0f);
  void confetti(float width, int n);
  void fly(Vec2 from, Vec2 to, std::string_view kind, int n, Callback on_arrive = {}, float size = 15.0f);
  void update(double dt);
  // Leaves the canvas transform at the identity when a card flyer was drawn.
  void draw(Canvas& ci) const;
  void clear() { items.clear(); }
};

}  // namespace qv
