#pragma once
// A courtyard stand-in for the menu's tests and benchmarks: no wanderers,
// every point on screen.
#include "view/menu/menu_yard_api.hpp"

namespace qv {

struct StandInYard : MenuYardApi {
  size_t walker_count() const override { return 0; }
  YardWalker walker(size_t) const override { return {}; }
  Vec2 to_screen(glm::vec3, bool* behind) const override {
    if (behind) *behind = false;
    return {};
  }
  void update(double) override {}
};

}  // namespace qv
