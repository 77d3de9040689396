#pragma once
// The hazards of a trail stage: props that block, quicksand, spike plates,
// fire pools, falling rocks or fire balls, sand gusts, a shrinking ring of
// fire and darkness. Owned by the run; writes its blockers and sands into the
// battle map, hurts the squad through the battle's delayed blasts and direct
// damage, and tells the screen through the run's cues. Draws come from the
// battle's generator in a fixed order.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/vec2.hpp"
#include "sim/map_data.hpp"

namespace qv {

class TrailRun;

class TrailGround {
 public:
  static constexpr double X = 16.5;
  static constexpr double Y = 12.5;
  static constexpr double HURT = 0.5;
  static constexpr double APART = 1.6;
  static constexpr double PALM = 0.35;
  static constexpr double PLATE_EVERY = 3.8;
  static constexpr int MAX_POOLS = 7;
  static constexpr std::array<std::string_view, 5> SHAPES = {"open", "ring", "pass", "scatter", "corners"};
  // Most rows of one kind a snapshot may carry.
  static constexpr std::size_t ROWS_MAX = 64;

  struct Prop {
    int id = 0;
    MapCircle circle;
    std::string model;  // "" for a palm
    double rot = 0.0;
    double size = 1.0;
  };
  struct Sand {
    int id = 0;
    MapZone z;
  };
  struct Plate {
    int id = 0;
    Vec2 pos;
    double r = 1.7;
    double t = 0.0;
    double every = PLATE_EVERY;
    bool warned = false;
  };
  struct Pool {
    int id = 0;
    Vec2 pos;
    double r = 2.0;
    double t = 0.0;  // <= 0: burning
    double rot = 0.0;
  };

  explicit TrailGround(TrailRun& run);

  void begin_stage(int stage, std::string_view kind);
  void fury();
  void update(double dt);
  double hurt(double base) const;
  Vec2 avoid(Vec2 pos) const;
  Json snapshot() const;
  // False when rows or values were refused: the first refused key goes to
  // `why` when given, else to one log line.
  bool adopt(const Json& s, std::string* why = nullptr);
  // The falls stop and the ring goes (the boss is down).
  void calm();

  TrailRun& run;
  int chapter = 1;
  std::vector<Prop> props;
  std::vector<Sand> sands;
  std::vector<Plate> plates;
  std::vector<Pool> pools;
  double ring = 0.0;
  double ring_to = 0.0;
  bool dark = false;
  Vec2 gust;
  double gust_left = 0.0;
  double gust_warn = 0.0;
  Vec2 gust_dir{1.0f, 0.0f};
  double fierce = 1.0;
  std::string falls;
  std::string kind;

  // Steps (public for the tests).
  Vec2 _spot(double room);
  void _lay(std::string_view shape);
  void _prop(Vec2 p, double r);
  void _drop(Vec2 p, double delay);
  void _add_sand(Vec2 c, double rx, double ry);
  void _add_plate(Vec2 p, double wait);
  void _add_pool(Vec2 p, double r, double t);
  void _clear_map();

  double fall_t = 3.0;
  double gust_t = 7.0;
  double pool_t = 5.0;
  double burn_t = 0.0;
  int stage = 0;
  int next_id = 1;

 private:
  void _plates(double dt);
  void _falls(double dt);
  void _burn();
  void _gusts(double dt);
};

}  // namespace qv
