#pragma once
// What the 2D menu needs of the lobby courtyard that owns it: the eight
// signals through which every menu control asks the root for another screen,
// the wanderers with their speech bubbles, and the projection of a courtyard
// point to the screen. The courtyard implements it; the menu's tests use a
// small stand-in.
#include <cstddef>
#include <string>

#include <glm/vec3.hpp>

#include "core/json.hpp"
#include "core/signal.hpp"
#include "core/vec2.hpp"

namespace qv {

class Canvas;

// A wanderer as the menu draws its bubble.
struct YardWalker {
  std::string id;     // fighter id
  glm::vec3 pos{0};   // where it stands, on the ground (metres)
  bool talking = false;
  std::string name;   // the bubble's sender
  std::string text;
  float age = 0;      // s since the bubble appeared
  bool me = false;    // the player's own line
};

class MenuYardApi {
 public:
  static constexpr float SAY_TIME = 4.0f;  // s a speech bubble stays

  virtual ~MenuYardApi() = default;

  // ---- the lobby's signals (the root connects them before entry)
  Signal<> start;
  Signal<> cancel_search;
  Signal<std::string> minigame;  // minigame id
  Signal<std::string> training;  // fighter id
  Signal<> tutorial;
  Signal<Json> trail;            // trail run config
  Signal<std::string> arena;     // "gems", "last" or "duo"
  Signal<> account_deleted;

  // ---- read by the menu's drawing
  virtual size_t walker_count() const = 0;
  virtual YardWalker walker(size_t i) const = 0;
  // The screen point (menu layout pixels) of a courtyard point; `behind`
  // tells a point behind the camera.
  virtual Vec2 to_screen(glm::vec3 p, bool* behind = nullptr) const = 0;

  // ---- run by the lobby each frame (the menu is drawn over the 3D scene)
  virtual void update(double dt) = 0;
};

}  // namespace qv
