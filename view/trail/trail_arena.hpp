#pragma once
// The trail ground in the 3D world of the squad battle screen: the stage's
// props, quicksand, spike plates and fire pools built and sunk as the ground
// changes, the ground's cues (springing spikes, falling balls, burn sparks),
// the darkness veil of dark stages and the gust overlay on the 2D layer. It
// only reads the run's ground and cues, so it works the same offline and
// online; before the first stage (no ground) it does nothing. Its own
// animations run on unscaled frame time in `update`.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "core/json.hpp"
#include "view/trail/trail_arena_api.hpp"

namespace qv {

class MatchView;
class MeshInstance;
class Node3D;
class TrailRun;
struct Material;

class TrailArena : public TrailArenaApi {
 public:
  static constexpr double SINK = 0.3, RISE = 0.45, SAND_GROW = 0.5, POOL_OPEN = 0.35;
  static constexpr double VEIL_RATE = 1.6, LIGHT_R = 5.5, LIGHT_EDGE = 4.5, VEIL_MAX = 0.95;
  static constexpr float VEIL_SIZE = 160.0f, VEIL_H = 3.2f;
  static constexpr int STREAKS = 46;

  // `run_of` gives the controller's run (null or without ground: nothing to show).
  TrailArena(MatchView& mv, std::function<const TrailRun*()> run_of);
  ~TrailArena() override;

  void sync() override;
  void cue(const Json& c) override;
  void update(double real_dt) override;
  void draw(Canvas& c) override;
  double veil() const override { return strength; }

  struct Entry {
    std::vector<std::weak_ptr<Node3D>> nodes;
    std::weak_ptr<Node3D> spikes;
    double r = 1.0;
  };
  // One running animation of a node's scale or position; `done` frees it.
  struct Anim {
    std::weak_ptr<Node3D> node{};
    double wait = 0.0, t = 0.0, span = 1.0;
    glm::vec3 from{1.0f}, to{1.0f};
    enum class What { Scale, Position } what = What::Scale;
    enum class Ease { Linear, BackOut, CubicOut, QuadIn } ease = Ease::Linear;
    bool free_at_end = false;
    float spin = 0.0f;  // radians about the horizontal axis over the span
  };

  MatchView& mv;
  std::function<const TrailRun*()> run_of;
  int chapter = 1;
  std::shared_ptr<Node3D> root;
  std::map<int, Entry> rows;
  std::vector<Anim> anims;
  std::shared_ptr<MeshInstance> veil_node;
  std::shared_ptr<Material> veil_mat;
  double strength = 0.0;
  double clock = 0.0;

  static float ease(Anim::Ease e, float u);

 public:
  // A node of the row under `parent`, remembered for sinking.
  void _keep(Entry& e, const std::shared_ptr<Node3D>& n);
  void _anim(const std::shared_ptr<Node3D>& n, Anim a);

 private:
  std::vector<int> _live;
  void _sink(Entry& e);
  void _veil(double dt);
};

}  // namespace qv
