#pragma once
// The crossbowman's minigame: round straw targets rise down a range; the
// player presses to aim, drags the crosshair and lifts to shoot. Bolts fall
// under gravity and drift with a wind that changes during the round.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/mini/rami.hpp"
#include "view/games/mini_trail.hpp"
#include "view/games/minigame.hpp"

namespace qv {

class Marksman : public MiniGame {
 public:
  using Rules = mini::rami::Rules;
  static constexpr float BOLT_SPEED = Rules::BOLT_SPEED, GRAVITY = 9.8f, WIND_PUSH = 0.6f, AIM_ABOVE = 100.0f, R = 1.2f;
  static constexpr double RELOAD = Rules::RELOAD, NEAR = Rules::NEAR, FAR = Rules::FAR;
  static constexpr int LIVE = 3;
  struct Ring {
    float frac;
    int points;
    Color col;
  };
  // The bullseye first: the backend counts every hit as one.
  static constexpr std::array<Ring, 4> RINGS = {{{0.2f, Rules::BULL, pal::GOLD},
                                                 {0.45f, 30, Color::rgb(0xD9483A)},
                                                 {0.7f, 20, Color::rgb(0x2E6FD0)},
                                                 {1.0f, 10, Color::rgb(0xF3EAD6)}}};
  enum Phase { RISE, STAND, FALL };

  struct Target {
    std::shared_ptr<Node3D> node;
    float r = R;
    bool gold = false;
    float vel_x = 0;
    float lo = 0, hi = 0;
    Phase state = RISE;
    double t = 0;
    glm::vec3 base{0.0f};
  };
  struct Bolt {
    std::shared_ptr<Node3D> node;
    glm::vec3 pos{0.0f}, prev{0.0f}, vel{0.0f}, offset{0.0f};
    double age = 0;
    MiniTrail<6> trail;
  };
  struct Stuck {
    std::shared_ptr<Node3D> node;
    double life = 2.0;
  };

  std::vector<Target> targets;
  std::vector<Bolt> bolts;
  std::vector<Stuck> stuck;
  std::vector<double> waiting;
  bool aiming = false;
  Vec2 aim;
  double reload_t = 0;
  double wind = 0, wind_to = 0, wind_t = 6.0;
  int gold_left = Rules::GOLDS;
  std::shared_ptr<Node3D> pennant;
  MeshInstance* muzzle = nullptr;
  double _clock = 0;
  double _wall = 0;  // the running time the pennant flutters by
  // Autoplay: the held shot and the rest between shots.
  bool _auto = false;
  Vec2 _auto_at;
  double _auto_hold = 0;
  double _rest = 0.6;
  int _spawned = 0;

  void _setup() override;
  void _play(double dt) override;
  void _waiting(double dt) override { _world(dt); }
  void _after(double dt) override { _world(dt); }
  void _reset() override;
  void press(Vec2 at) override;
  void drag(Vec2 at) override;
  void release(Vec2 at) override;
  void draw_play(Canvas& ci) override;
  // The wind plate under the clock (content pixels).
  Rect wind_plate() const;
  void autoplay(double dt) override;

  Vec2 _aim_point() const;
  void _shoot(Vec2 at);
  void _spawn();
  void _world(double dt);
  void _fly(double dt);
  bool _check_hit(Bolt& b);
  void _hit(Bolt& b, Target& t, glm::vec3 at, float off);
  void _miss(Vec2 at);
  Vec2 _solve(const Target& t) const;
  std::shared_ptr<Node3D> _target_node(float r, bool gold);
  std::shared_ptr<Node3D> _bolt_node();
  glm::vec3 _muzzle_point() const;
  void _scene();
};

}  // namespace qv
