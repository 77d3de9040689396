#pragma once
// The falconer's minigame: birds cross the sky in a plane before him; a touch
// sends the falcon along a curve to that point, where it takes every bird
// within reach on arrival and carries one home. While it flies, touches do
// nothing, so each strike has to lead the birds.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/mini/saqqar.hpp"
#include "view/games/minigame.hpp"

namespace qv {

class FalconHunt : public MiniGame {
 public:
  static constexpr float PLANE_Z = -8.0f, SKY_X = 19.0f, SKY_LOW = 4.0f, SKY_HIGH = 12.5f;
  static constexpr float DIVE_SPEED = 42.0f, BACK_SPEED = 27.0f, REACH = 2.0f;
  static constexpr glm::vec3 NO_ARM{-3.0f, 3.0f, 1.0f};

  // The rules of each kind (points, speeds, flock, seconds) are game/mini/saqqar's.
  using Rules = mini::saqqar::Rules;
  enum Kind { HOUBARA = Rules::HOUBARA, SANDGROUSE = Rules::SANDGROUSE, GOLDEN = Rules::GOLDEN };
  struct KindRow {
    const char* name;
    int points;
    float speed_lo, speed_hi, size;
    Color body, belly, marks;
    float flaps, wave;
    int flock;
    float glow;
    double time;
  };
  static constexpr std::array<KindRow, 3> KINDS = {{
      {"houbara", Rules::BIRDS[HOUBARA].points, Rules::BIRDS[HOUBARA].speed_lo, Rules::BIRDS[HOUBARA].speed_hi, 1.9f,
       Color::rgb(0xC9A46A), Color::rgb(0xF3EAD6), Color::rgb(0x2B2118), 5.5f, 0.35f, Rules::BIRDS[HOUBARA].flock, 0.0f,
       Rules::BIRDS[HOUBARA].seconds},
      {"sandgrouse", Rules::BIRDS[SANDGROUSE].points, Rules::BIRDS[SANDGROUSE].speed_lo,
       Rules::BIRDS[SANDGROUSE].speed_hi, 1.2f, pal::LEAGUE_BRONZE, Color::rgb(0xEBCB9C), Color::rgb(0x5A3A1E), 11.0f,
       0.6f, Rules::BIRDS[SANDGROUSE].flock, 0.0f, Rules::BIRDS[SANDGROUSE].seconds},
      {"golden", Rules::BIRDS[GOLDEN].points, Rules::BIRDS[GOLDEN].speed_lo, Rules::BIRDS[GOLDEN].speed_hi, 1.45f,
       pal::GOLD, Color::rgb(0xFFF2B0), Color::rgb(0xB8862B), 9.0f, 2.4f, Rules::BIRDS[GOLDEN].flock, 1.4f,
       Rules::BIRDS[GOLDEN].seconds},
  }};
  // The flying falcon: always the plain one, whatever the skin carries.
  static constexpr KindRow FALCON = {"falcon", 0, 0, 0, 1.6f, Color::rgb(0x6B4A2E), Color::rgb(0xF3EAD6),
                                     Color::rgb(0x3A281A), 7.0f, 0, 1, 0.0f, 0.0};

  // A bird model with its two wing hinges (right, left).
  struct Model {
    std::shared_ptr<Node3D> node;
    std::array<std::shared_ptr<Node3D>, 2> wings;
  };
  struct Bird {
    uint64_t id = 0;
    Model model;
    Kind kind = HOUBARA;
    glm::vec2 pos{0.0f};
    glm::vec2 vel{0.0f};
    float base_y = 0;
    double phase = 0;
  };
  enum State { ARM, OUT, BACK };
  struct Flight {
    State state = ARM;
    glm::vec3 from{0.0f}, ctrl{0.0f}, to{0.0f};
    double t = 0, dur = 0;
    Model carry;  // the bird carried home (no node: none)
    uint64_t carry_id = 0;
  };

  std::vector<Bird> birds;
  Flight falcon;
  std::shared_ptr<Node3D> arm_falcon;
  Model flyer;
  double spawn_t = Rules::FIRST;
  int golden_left = Rules::GOLDS;
  double _think = 0;
  double _wing = 0;  // the flying falcon's own clock for its beat
  uint64_t _next_id = 1;
  // Strikes made and spawns since the node was made (tests, benchmarks).
  int _strikes = 0;
  int _spawns = 0;

  void _setup() override;
  void _play(double dt) override;
  void _after(double dt) override;
  void _reset() override;
  void press(Vec2 at) override;
  void autoplay(double dt) override;

  // Where a bird is shown and caught: its x at its bobbing height.
  static glm::vec2 shown(const Bird& b);
  glm::vec3 arm_point() const;
  void _spawn(double dt);
  void _fly_falcon(double dt);
  void _strike_at(glm::vec3 at);
  // The primitive bird of a kind's row, at its size.
  static Model bird_node(const KindRow& k);
  static void beat(Model& m, float angle);
  static void fold(Model& m);
  void _place(Bird& b);
  void _land();
  void _scene();
};

}  // namespace qv
