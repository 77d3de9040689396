#pragma once
// The pearl diver's minigame: a cross-section of the sea under a boat. The
// diver swims toward the held finger and floats up when let go; grown oysters
// touched go into his bag, which counts only when brought to the surface.
// Breath runs down under water; jellyfish sting.
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "game/mini/bahhar.hpp"
#include "view/games/minigame.hpp"

namespace qv {

class PearlDive : public MiniGame {
 public:
  using Rules = mini::bahhar::Rules;
  static constexpr float BED = -9.3f, SEA_X = 11.5f, SPEED = Rules::SPEED, FLOAT = 1.6f, TAKE = Rules::TAKE,
                         STING = 0.95f, TOP = -0.2f, SURFACE = Rules::SURFACE;
  static constexpr double BREATH = 9.0, STING_COST = 2.5, GROW = Rules::GROW;
  static constexpr int BAG = Rules::BAG, OYSTERS = 9;
  struct Pearl {
    std::string_view kind;
    int points;
    Color col;
  };
  using Kind = Rules::Kind;
  using enum Rules::Kind;
  static constexpr std::array<Pearl, 4> PEARLS = {{{"white", Rules::POINTS[WHITE], Color::rgb(0xF6F1E7)},
                                                   {"pink", Rules::POINTS[PINK], Color::rgb(0xFF9FC2)},
                                                   {"black", Rules::POINTS[BLACK], Color::rgb(0x6E5BD6)},
                                                   {"gold", Rules::POINTS[GOLD], pal::GOLD}}};
  static constexpr auto ROCKS = Rules::ROCKS;
  static constexpr std::array<float, 8> BED_SPOTS = {-10.6f, -8.0f, -4.9f, -1.4f, 2.1f, 5.1f, 8.2f, 11.0f};

  struct Spot {
    Vec2 at;
    Kind kind;
    bool taken = false;
  };
  struct Oyster {
    std::shared_ptr<Node3D> node;
    Kind kind = WHITE;
    int spot = 0;
    double t = 0;
  };
  struct Jelly {
    std::shared_ptr<Node3D> node;
    Vec2 pos;
    float dir = 1;
    double speed = 0, base_y = 0, phase = 0;
  };

  std::vector<Spot> spots;
  std::vector<Oyster> oysters;
  std::vector<Jelly> jellies;
  Vec2 pos{0.0f, TOP}, vel, head{0.0f, 1.0f}, aim{0.0f, TOP};
  bool held = false;
  double breath = BREATH;
  std::vector<int> bag;  // kinds, in the order taken
  double faint = 0, stun = 0;
  double spawn_t = 0, jelly_t = 4.0, bubble_t = 0;
  int gold_left = 2;
  int grown = 0;      // oysters grown in this try
  int target = -1;    // the autoplay's oyster, by its spot
  std::shared_ptr<Node3D> diver;
  // The look of the sea: shafts of light from the surface that sway, and
  // the diver's own glow so the eye keeps him among the rocks.
  std::vector<std::shared_ptr<Node3D>> _shafts, _caustics;
  std::shared_ptr<PointLight> _lamp;
  double _sea_t = 0;
  // The diver's scale, and how far his feet are below the middle of his body.
  static constexpr float DIVER_SCALE = 1.05f, DIVER_MID = 0.76f / 0.8f * DIVER_SCALE;

  void _setup() override;
  void _play(double dt) override;
  void _waiting(double dt) override;
  void _after(double dt) override;
  void _reset() override;
  void press(Vec2 at) override;
  void drag(Vec2 at) override;
  void release(Vec2 at) override;
  void draw_play(Canvas& ci) override;
  void autoplay(double dt) override;

  void grow();
  void spawn_jelly();
  void swim(double dt);
  void drift(double dt);
  void pose();
  void take(size_t i);
  void count_bag();
  void out_of_breath();
  void sting(const Jelly& j);
  int jelly_cap() const;
  static Vec2 clamp_area(Vec2 p);

  // Where the diver and his air ring (with the bag's pearls under it and the
  // warning over it) lie on the screen, in content pixels: the game's pops
  // and lines keep off both.
  Rect diver_rect() const;
  Rect air_rect() const;
  // The air ring's centre, above the diver.
  Vec2 air_centre() const;
  // A point near `want` for a pop of `text` whose box keeps off the diver and
  // his air ring over its whole rise: beside them, away from where he swims
  // first, else above or below.
  Vec2 pop_spot(Vec2 want, std::string_view text, bool big) const;

 private:
  void _scene();
  std::shared_ptr<Node3D> _oyster_node(Kind k);
  std::shared_ptr<Node3D> _jelly_node(Color col);
};

}  // namespace qv
