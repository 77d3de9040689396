#pragma once
// The scout's minigame: the runner races by himself along a sand track that
// speeds up through the round; a tap jumps, a second tap in the air jumps
// again. Clearing rocks and cactuses and collecting gems score; running into
// one trips. The count is the distance run in whole metres.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/mini/kashshaf.hpp"
#include "view/games/minigame.hpp"

namespace qv {

class DuneRun : public MiniGame {
 public:
  using Rules = mini::kashshaf::Rules;
  static constexpr double GRAVITY = 28.0, JUMP = 9.6, JUMP2 = 8.6, SPEED_START = Rules::SPEED_START,
                          SPEED_END = Rules::SPEED_END, AHEAD = 4.6, TRIP = 1.0, LAID = 70.0, BEHIND = 14.0,
                          WRAP_BEHIND = 95.0, WRAP_BY = 190.0;
  static constexpr float BODY_W = Rules::BODY_W, BODY_H = 1.6f;
  static constexpr Color GEM = Color::rgb(0x35E6C4), GOLD = pal::GOLD;
  enum Kind { ROCK = Rules::ROCK, FLAT = Rules::FLAT, CACTUS = Rules::CACTUS, TALL = Rules::TALL };
  struct Obstacle {
    const char* kind;
    const char* model;
    float scale, w, h;
  };
  // The boxes are the track's, which the backend lays too.
  static constexpr std::array<Obstacle, 4> OBSTACLES = {
      {{"rock", "rock_tallA", 0.85f, Rules::BOXES[ROCK].w, Rules::BOXES[ROCK].h},
       {"flat", "rock_largeA", 2.2f, Rules::BOXES[FLAT].w, Rules::BOXES[FLAT].h},
       {"cactus", "cactus_short", 2.3f, Rules::BOXES[CACTUS].w, Rules::BOXES[CACTUS].h},
       {"tall", "cactus_tall", 2.7f, Rules::BOXES[TALL].w, Rules::BOXES[TALL].h}}};

  struct Block {
    std::shared_ptr<Node3D> node;
    Kind kind = ROCK;
    double x = 0;
    bool cleared = false;
    bool hit = false;
    double err = 0;
    bool skip = false;
  };
  struct Gem {
    std::shared_ptr<Node3D> node;
    double x = 0, y = 0;
    bool gold = false;
  };
  struct Flying {
    std::shared_ptr<Node3D> node;
    glm::vec3 vel{0.0f};
    float spin = 0;
    double life = 0;
  };

  // The runner.
  double x = 0, y = 0, vy = 0, speed = 0, trip_t = 0;
  int jumps = 0;
  std::string anim;
  double hold = 0;
  bool cheered = false;
  // The layout.
  std::vector<Block> obstacles;
  std::vector<Gem> gems;
  std::vector<Flying> flying;
  double next_x = Rules::FIRST;
  int gold_left = Rules::GOLDS;
  std::shared_ptr<MeshInstance> track;
  // The game's own decoration, and where every scenery piece stood after the set-up.
  std::vector<std::shared_ptr<Node3D>> deco;
  std::vector<glm::vec3> _home;

  void _setup() override;
  void _play(double dt) override;
  void _after(double dt) override;
  void _reset() override;
  void press(Vec2 at) override;
  void autoplay(double dt) override;

  void motion(double dt);
  void collide();
  void place();
  void jump();
  void trip(size_t i);
  void collect(size_t i);
  // The first obstacle neither cleared nor hit, or -1.
  int ahead() const;

  void _scene();
  void _gem(const mini::kashshaf::Deal::Gem& at);
  std::shared_ptr<Node3D> _block_node(Kind k, double at, float turn);
  // Every scenery piece: the frame's and the game's.
  template <class F>
  void _each_piece(F&& f) {
    size_t i = 0;
    for (auto& n : scenery) f(*n, i++);
    for (auto& n : deco) f(*n, i++);
  }
};

}  // namespace qv
