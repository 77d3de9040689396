#pragma once
// The knight's minigame: archers on rocks to both sides loose arrows at him;
// a tap on the left or right half raises the shield on that side just before
// an arrow lands. Volleys come from the layout generator (the planner of
// game/mini/faris, which the backend counts them by), rock turns from a
// fixed-seed one, so a daily try meets the same volleys however it opened.
#include <array>
#include "view/games/mini_trail.hpp"
#include <memory>
#include <string>
#include <vector>

#include "game/mini/faris.hpp"
#include "view/games/minigame.hpp"

namespace qv {

class ShieldWall : public MiniGame {
 public:
  static constexpr double BLOCK_TIME = 0.5, PERFECT = 0.2, HURT_COST = 2.0;
  static constexpr float SCALE = 1.5f;
  using Rules = mini::faris::Rules;
  using ArrowKind = Rules::ArrowKind;
  static constexpr auto ARROWS = Rules::ARROWS;
  static constexpr std::array<Color, 3> FLETCH = {Color::rgb(0xF3EAD6), Color::rgb(0xD9483A), pal::ORANGE_420};
  static constexpr glm::vec3 KNIGHT{0.0f, 0.32f, 1.0f};

  struct Archer {
    std::shared_ptr<Node3D> node;
    std::shared_ptr<AnimationPlayer> anim;
    int side = -1;
    glm::vec3 at{0.0f};  // launch point
    double from = 0;     // joining time
  };
  struct Arrow {
    std::shared_ptr<Node3D> node;
    int kind = 0;
    int side = -1;
    glm::vec3 from{0.0f}, to{0.0f};
    double t = 0, dur = 1;
    std::shared_ptr<MeshInstance> flame;
    MiniTrail<7> trail;
    // autoplay
    bool seen = false;
    double when = 0;
    bool skip = false, done = false;
  };
  struct Falling {
    std::shared_ptr<Node3D> node;
    glm::vec3 vel{0.0f};
    float spin = 0;
    double life = 1.2;
  };
  struct Planned {
    double at = 0;
    int side = -1;
    int kind = 0;
    int archer = 0;
    bool drawn = false;
    double speed = 11;
  };

  std::array<Archer, 4> archers;
  std::vector<Arrow> arrows;
  std::vector<Falling> falling;
  std::vector<Planned> plan;
  double clock = 0;
  int raised = 0;
  double raised_t = 0;
  double turn = 0;
  mini::faris::Deal volleys;
  std::shared_ptr<Node3D> _knight;
  std::array<float, 2> _press{0, 0};
  double _wall = 0;

  void _setup() override;
  void _play(double dt) override;
  void _waiting(double dt) override { _world(dt); }
  void _after(double dt) override { _world(dt); }
  void _reset() override;
  void press(Vec2 at) override;
  void draw_play(Canvas& ci) override;
  void autoplay(double dt) override;

  static glm::vec3 shield_point(int side);
  void _plan_more();
  void _loose(const Planned& p);
  void _world(double dt);
  void _arrive(Arrow& a);
  void _raise(int side);
  void _scene();
};

}  // namespace qv
