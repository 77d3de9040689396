#pragma once
// The fire-thrower's minigame: packs of ghouls run down a sandy field toward
// the fence; a touch on the ground throws a fire pot there, which bursts and
// burns every foe within reach and leaves a fire that burns those walking in.
// A ghoul that reaches the fence breaks the combo.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/mini/naffat.hpp"
#include "view/games/mini_clips.hpp"
#include "view/games/minigame.hpp"

namespace qv {

class FirePots : public MiniGame {
 public:
  using Rules = mini::naffat::Rules;
  static constexpr float FAR = Rules::FAR, FENCE = Rules::FENCE, WIDE = Rules::WIDE, BLAST = Rules::BLAST,
                         LINGER_R = 1.6f, SCALE = 1.45f;
  static constexpr double FLIGHT = 0.8, EVERY = 0.55, LINGER = 1.1, FIRE_WAIT = 0.12, CHAR_T = 0.45, SHRINK_T = 0.3;
  static constexpr glm::vec3 HAND{-5.6f, 2.0f, 1.4f};
  static constexpr Color CHAR = Color::rgb(0x2A1A14);

  enum Kind { GHOUL, RUNNER };
  struct Foe {
    uint64_t id = 0;
    std::shared_ptr<Node3D> node;
    std::shared_ptr<AnimationPlayer> anim;
    glm::vec2 pos{0.0f};  // (x, z) on the field
    float speed = 0;
    Kind kind = GHOUL;
    float sway = 0;
    double phase = 0;
    bool dead = false;
  };
  struct Pot {
    std::shared_ptr<Node3D> node, mark;
    glm::vec3 from{0.0f}, to{0.0f};
    double t = 0;
  };
  struct Flame {
    std::shared_ptr<Node3D> pivot;
    float phase = 0;
  };
  struct Fire {
    std::shared_ptr<Node3D> node;
    glm::vec2 at{0.0f};
    double t = 0;
    std::shared_ptr<PointLight> light;
    std::shared_ptr<Node3D> flash;
    std::array<Flame, 7> flames;
  };
  // A burnt foe on its way out: charred, dying, then shrinking away.
  struct Dying {
    std::shared_ptr<Node3D> node;
    double t = 0;
    glm::vec3 scale{1.0f};
  };

  std::vector<Foe> foes;
  std::vector<Pot> pots;
  std::vector<Fire> fires;
  std::vector<Dying> dying;
  double throw_t = 0;
  double pack_t = Rules::FIRST;
  int runner_left = Rules::RUNNERS;
  double _think = 0.3;
  uint64_t _next_id = 1;
  MiniClips _clips;
  // Throws, bursts and foes made since the node was made (tests, benchmarks).
  int _throws = 0, _bursts = 0, _made = 0;

  void _setup() override;
  void _play(double dt) override;
  void _waiting(double dt) override { _burn(dt); }
  void _after(double dt) override;
  void _reset() override;
  std::string _music() override { return "battle"; }
  void press(Vec2 at) override;
  void autoplay(double dt) override;

  double progress() const;
  void _pack(double k);
  void _foe(const mini::naffat::Deal::Foe& dealt);
  // One foe of its own at pos with its speed, its own draws taken now.
  void _foe(Kind kind, glm::vec2 pos, float speed);
  void _move(double dt, bool idle);
  void _throw(glm::vec3 to);
  void _fly(double dt);
  void _break(glm::vec2 at);
  void _kill(size_t i);
  void _fire(glm::vec2 at);
  void _burn(double dt);
  void _fade(double dt);
  void _place(Foe& f, float side) const;
  // Points of one burst of n foes, r of them runners.
  static int64_t burst_points(int n, int runners);
  void _scene();
};

}  // namespace qv
