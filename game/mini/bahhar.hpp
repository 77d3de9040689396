#pragma once
// Pearl dive: the bag, the pearls' worth, the haul's bonus, how soon oysters
// grow and where the shallowest lie, how fast the diver swims, the gold
// pearls' seconds, and the most a round can score. Every draw of the sea
// falls between the player's moves, so the seed deals no layout the bound
// could count by.
#include <algorithm>
#include <array>
#include <cstdint>

#include "core/vec2.hpp"

namespace qv::mini::bahhar {

struct Rules {
  static constexpr int BAG = 6;             // pearls the diver carries up at once
  static constexpr int START_OYSTERS = 6;   // grown before the round
  static constexpr double GROW_GAP = 0.9;   // the least time between two grows
  static constexpr double GROW = 0.3;       // an oyster's growing, before its pearl can be taken
  static constexpr int GOLDS = 2;           // gold pearls a round, at most
  static constexpr double GOLD_TIME = 3.0;  // seconds a gold pearl adds
  enum Kind { WHITE, PINK, BLACK, GOLD };
  static constexpr std::array<int, 4> POINTS = {5, 10, 20, 40};
  // A haul of n pearls pays their points and this.
  static constexpr int64_t haul_bonus(int64_t n) { return 3 * n * (n - 1); }
  // The diver swims at most SPEED m/s, takes a pearl within TAKE m of him and
  // hands in his bag at SURFACE.
  static constexpr float SPEED = 6.6f, TAKE = 0.95f, SURFACE = -0.45f;
  // The rocks an oyster grows on, ON_ROCK above each; the bed's lie deeper.
  static constexpr std::array<Vec2, 7> ROCKS = {
      {{-9.6f, -4.2f}, {-6.4f, -6.6f}, {-3.4f, -3.4f}, {0.6f, -5.6f}, {3.6f, -7.4f}, {6.6f, -4.6f}, {9.8f, -6.2f}}};
  static constexpr float ON_ROCK = 0.25f;
  // The shallowest an oyster grows.
  static constexpr float shallowest() {
    float y = ROCKS[0].y;
    for (const Vec2& r : ROCKS) y = std::max(y, r.y);
    return y + ON_ROCK;
  }
};

int64_t bound(int64_t seed, int64_t count);

}  // namespace qv::mini::bahhar
