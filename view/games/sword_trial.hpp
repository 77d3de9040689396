#pragma once
// The swordsman's minigame: straw targets are tossed up in a plane before a
// courtyard wall and fall back; a swipe cuts every target it passes over,
// and each further cut of the same stroke adds a bonus. Clay jars tossed up
// among them break when cut, which costs the combo and three seconds.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/mini/sayyaf.hpp"
#include "view/games/mini_clips.hpp"
#include "view/games/minigame.hpp"

namespace qv {

class SwordTrial : public MiniGame {
 public:
  static constexpr float PLANE_Z = -2.0f, WALL_Z = -9.0f, WALL_H = 2.4f, LAUNCH_Y = -1.2f, GRAVITY = 13.0f;
  using Rules = mini::sayyaf::Rules;
  static constexpr float SKY_X0 = Rules::SKY_X0, SKY_X1 = Rules::SKY_X1;
  static constexpr double JAR_COST = Rules::JAR_COST, TRAIL_LIFE = 0.16, SWIPE = 0.11;
  static constexpr float MIN_SEGMENT = 4.0f, REACH = 1.35f;
  static constexpr Color STRAW = Color::rgb(0xE4C268), CLAY = Color::rgb(0xB8643A), CLAY_DARK = Color::rgb(0x5E2E18);

  enum Kind { BALE = Rules::BALE, BUNDLE = Rules::BUNDLE, GOLD = Rules::GOLD, JAR = Rules::JAR };
  struct KindRow {
    const char* name;
    int points;
    float h, r;
    Color straw, cord;
    float spin, glow;
    double time;
  };
  static constexpr std::array<KindRow, 4> KINDS = {{
      {"bale", Rules::BALE_POINTS, 1.5f, 0.58f, Color::rgb(0xE4C268), pal::RED_490, 2.4f, 0.0f, 0.0},
      {"bundle", Rules::BUNDLE_POINTS, 1.9f, 0.34f, Color::rgb(0xD6AE52), Color::rgb(0x2E6FD0), 4.2f, 0.0f, 0.0},
      {"gold", Rules::GOLD_POINTS, 1.5f, 0.58f, pal::GOLD, Color::rgb(0xFFFFFF), 3.0f, 0.7f, Rules::GOLD_TIME},
      {"jar", 0, 1.3f, 0.6f, CLAY, CLAY_DARK, 1.2f, 0.0f, 0.0},
  }};
  static constexpr std::array<const char*, 3> SWINGS = {"1H_Melee_Attack_Slice_Diagonal", "1H_Melee_Attack_Chop",
                                                        "1H_Melee_Attack_Slice_Horizontal"};

  struct Target {
    uint64_t id = 0;
    std::shared_ptr<Node3D> node, top, bottom;
    Kind kind = BALE;
    glm::vec3 vel{0.0f};
    float spin = 0;
    float roll = 0;  // turn about the view axis
  };
  struct Piece {
    std::shared_ptr<Node3D> node;
    glm::vec3 vel{0.0f};
    float spin = 0, roll = 0;
    double life = 0;
  };
  struct Queued {
    double t = 0;
    Kind kind = BALE;
  };
  struct TrailPoint {
    Vec2 at;
    double t = 0;
  };
  struct Swipe {
    bool on = false;
    Vec2 from, to;
    double k = 0;
  };

  std::vector<Target> targets;
  std::vector<Piece> pieces;
  std::vector<Queued> queue;
  std::vector<TrailPoint> trail;
  double spawn_t = Rules::FIRST_VOLLEY;
  int gold_left = Rules::GOLDS;
  Vec2 _last;
  int _stroke_cuts = 0;
  int _swing = 0;
  double _swing_t = 0;
  Swipe _auto;
  double _rest = 0;
  std::vector<uint64_t> _skip;
  uint64_t _next_id = 1;
  MiniClips _clips;
  // Throws, cuts and broken jars since the node was made (tests, benchmarks).
  int _thrown = 0, _cuts = 0, _broken = 0;

  void _setup() override;
  void _play(double dt) override;
  void _after(double dt) override { _move(dt, false); }
  void _reset() override;
  void press(Vec2 at) override;
  void drag(Vec2 at) override;
  void release(Vec2 at) override;
  void draw_play(Canvas& ci) override;
  void autoplay(double dt) override;

  // The application's running time (the layer's clock, in every state).
  double now() const;
  double played() const { return round_time - t_left; }
  void _spawn(double dt);
  void _throw(Kind kind);
  void _move(double dt, bool judge);
  void _cut_along(Vec2 a, Vec2 b);
  void _cut(size_t i, Vec2 dir);
  void _break(size_t i);
  // A target's cutting reach in pixels at its depth.
  float reach_px(const Target& t) const;
  Vec2 point_of(const Target& t) const { return to_screen(t.node->position); }
  static float to_segment(Vec2 p, Vec2 a, Vec2 b);
  std::shared_ptr<Node3D> _target(Kind kind, std::shared_ptr<Node3D>* top, std::shared_ptr<Node3D>* bottom) const;
  void _prune_trail();
  void _scene();
};

}  // namespace qv
