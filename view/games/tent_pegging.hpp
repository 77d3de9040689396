#pragma once
// The lancer's minigame: he rides along a straight track, ever faster, past
// tent pegs in the ground and rings hanging over the track; a tap low spears
// a peg and a tap high takes a ring as it shines. Targets follow the distance
// ridden, so a seed gives one track at any frame rate; the track and what
// a strike pays are game/mini/rammah's.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/mini/rammah.hpp"
#include "view/games/minigame.hpp"

namespace qv {

class TentPegging : public MiniGame {
 public:
  using Rules = mini::rammah::Rules;
  static constexpr double SPEED_LO = Rules::SPEED_LO, SPEED_HI = Rules::SPEED_HI, AHEAD = 4.4, REACH = Rules::REACH,
                          PERFECT = Rules::PERFECT, GOOD = Rules::GOOD, NEAR = 0.26, COOLDOWN = 0.22;
  static constexpr float PEG_Y = 0.32f, RING_Y = 2.05f;
  enum Kind { PEG = Rules::PEG, RING = Rules::RING, GOLD = Rules::GOLD };
  static constexpr std::array<int, 3> POINTS = Rules::POINTS;

  struct Target {
    std::shared_ptr<Node3D> node;
    Kind kind = PEG;
    double x = 0;
    bool high = false;
    std::shared_ptr<MeshInstance> halo;
    std::shared_ptr<Node3D> piece;
    bool done = false;
    bool seen = false;  // autoplay: err and skip are drawn
    double err = 0;
    bool skip = false;
  };
  struct Tossed {
    std::shared_ptr<Node3D> node;
    glm::vec3 vel{0.0f};
    float spin = 0;
    double life = 0.8;
    glm::vec3 size{1.0f};
  };

  std::shared_ptr<Node3D> runner;
  std::shared_ptr<MeshInstance> track;
  double x = 0;
  double speed = 0;
  std::vector<Target> targets;
  std::vector<Tossed> tossed;
  double next_x = Rules::FIRST;
  int gold_left = Rules::GOLDS;
  double cool = 0;
  std::array<float, 2> _press{0, 0};  // high, low
  std::string _anim;
  double _hold = 0;
  bool _cheered = false;
  // Where each scenery node stood when the scene was built.
  std::vector<glm::vec3> _home;
  // Every target placed this round, in order (tests compare tracks).
  std::vector<std::pair<Kind, double>> placed;

  void _setup() override;
  void _play(double dt) override;
  void _after(double dt) override;
  void _reset() override;
  void press(Vec2 at) override;
  void draw_play(Canvas& ci) override;
  void autoplay(double dt) override;

  double when(const Target& t) const { return (t.x - (x + REACH)) / std::max(1.0, speed); }
  void _run(double dt);
  void _place_next();
  void _target(Kind kind, double at);
  void _thrust(bool high);
  void _scene();
};

}  // namespace qv
