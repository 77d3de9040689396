#pragma once
// The smith's minigame: a red-hot blade lies on the anvil; glowing spots
// light up along it and cool; a strike on a spot while it is hot scores by
// its heat. A spot that cools away, or a strike on no spot, breaks the combo.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/mini/haddad.hpp"
#include "view/games/mini_clips.hpp"
#include "view/games/minigame.hpp"

namespace qv {

class HotIron : public MiniGame {
 public:
  static constexpr float REACH = 62.0f, BLADE = 3.0f;
  using Rules = mini::haddad::Rules;
  static constexpr double LIFE0 = Rules::LIFE0, LIFE1 = Rules::LIFE1, EVERY0 = Rules::EVERY0, EVERY1 = Rules::EVERY1,
                          MOST0 = 2, MOST1 = 4;
  static constexpr double NEAR = 0.16, LO = Rules::LO, HI = Rules::HI;
  static constexpr int CANDIDATES = Rules::CANDIDATES;
  using Heat = Rules::Heat;
  static constexpr auto HEAT = Rules::HEAT;
  // Blade ends in the world.
  static constexpr glm::vec3 LEFT{-1.5f, 1.0f, 0.25f}, RIGHT{1.5f, 1.0f, 0.25f};

  struct Spot {
    uint64_t id = 0;
    double at = 0.5;
    double heat = 1.0;
    double life = LIFE0;
    double age = 0;
    double when = -1;  // the autoplay's strike moment; < 0 until it has seen the spot
  };

  std::vector<Spot> spots;
  double spawn_t = Rules::FIRST;
  int blows = 0;
  std::shared_ptr<PointLight> forge_light;
  double _wall = 0;  // the running time the forge flickers by, in every state
  uint64_t _next_id = 1;
  MiniClips _clips;
  // Spots spawned since the node was made (tests, benchmarks).
  uint64_t _spawned = 0;

  void _setup() override;
  void _play(double dt) override;
  void _waiting(double dt) override { _flicker(dt); }
  void _after(double dt) override { _flicker(dt); }
  void _reset() override;
  void press(Vec2 at) override;
  void draw_play(Canvas& ci) override;
  void autoplay(double dt) override;

  // The elapsed share of the round, 0..1.
  double progress() const;
  // The cap on live spots at share k: 2 + 2k, halves rounded up.
  static int cap(double k);
  // Points for a strike at this heat.
  static int points_for(double heat);
  // The ramp's colour at heat h (clamped).
  static Color ramp(double h);
  Vec2 spot_point(const Spot& s) const;
  // Spawns one spot with the life for share k: 1 + 13 draws.
  void _spawn(double k);
  void _flicker(double dt);
  void _scene();
};

}  // namespace qv
