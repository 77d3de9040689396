#pragma once
// Room arena/: the arena battle screen family.
// A hero's drop-in show: a plain object (not a node) that dresses one fall
// from the sky with the fighter's own prop, path, trail, landing flourish and
// after-show; a fighter without a show of its own falls as a comet. It only
// moves the hero's actor and its own props; the battle is never touched. It
// holds the actor weakly: an actor freed mid-show is never touched again.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "sim/brawl.hpp"

namespace qv {

class ArenaView;
class Node3D;
class UnitView;

struct Entrance {
  // The fall progress at which the falcon lets go of the hero.
  static constexpr double LET_GO = 0.85;
  static constexpr double KITE_GO = 0.93;

  ArenaView* view = nullptr;
  int hero = -1;
  std::string kind;
  bool mine = false;
  std::weak_ptr<UnitView> unit;
  std::shared_ptr<Node3D> root;
  glm::vec3 at{0.0f}, side{0.0f, 0.0f, 1.0f}, perp{1.0f, 0.0f, 0.0f}, fwd{0.0f, 0.0f, 1.0f};
  glm::vec3 eye{0.0f};
  double age = 0.0;
  double landed = -1.0;  // below 0 until it lands
  bool done = false;
  std::map<std::string, std::shared_ptr<Node3D>> parts;
  double trail_t = 0.0, trail2_t = 0.0;
  glm::vec3 prev{0.0f};
  int frames = 0;
  glm::vec3 travel{0.0f, 0.0f, -1.0f};
  bool released = false;
  glm::vec3 prop_vel{0.0f};
  bool struck = false;
  double struck_t = 0.0;
  bool blow = false;
  bool near = false;
  bool sounded = false;
  std::vector<bool> arrived;  // the arrows that have struck

  // A new show for a falling hero: the geometry fixed, the props built under the screen.
  static Entrance make(ArenaView& view, const Brawl::Hero& h, const std::shared_ptr<UnitView>& actor);
  // One frame of the fall: progress (unclamped), the fall height, seconds.
  void step(double k, double height, double dt);
  // Ends the fall: the flourish, and the landing's hardness (0 soft to 1.6);
  // 1.0 with nothing played when the actor is gone.
  double land();
  // The after-show; frees the props when it ends.
  void after(double dt);
  // Frees the props (safe twice, and after the screen freed them).
  void free_all();

  // ---- the show's pieces, open to the tests
  bool _near(double d) const;
  void _play(const char* name, float db) const;
  glm::vec3 _arrow_target(int i) const;
  glm::vec3 _arrow_lean(int i) const;
};

}  // namespace qv
