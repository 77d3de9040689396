#pragma once
// Named animations (keyframed position, rotation and scale of bones or of
// nodes found by name) and the player that runs them with cross-fades,
// speed and pause. Animations are shared by every instance of a model, so
// their loop flags are set once per model.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/skeleton.hpp"
#include "platform/scene/node.hpp"

namespace qv {

struct AnimTrack {
  enum class Kind { Position, Rotation, Scale };
  std::string target;  // a bone of the skeleton, else a node under the player's root
  Kind kind = Kind::Position;
  bool step = false;   // no interpolation
  std::vector<float> times;
  std::vector<glm::vec4> values;  // xyz, or a quaternion as (x, y, z, w)

  glm::vec4 sample(float t) const;
};

struct Animation {
  std::string name;
  float length = 0.0f;
  bool loop = false;
  std::vector<AnimTrack> tracks;
};
using AnimationPtr = std::shared_ptr<Animation>;

class AnimationPlayer : public Node {
 public:
  explicit AnimationPlayer(std::string name = "AnimationPlayer") : Node(std::move(name)) {}

  // Where targets are looked up: the skeleton's bones first, then nodes
  // under `root` by name. Default: the parent.
  std::weak_ptr<Node> root;
  std::map<std::string, AnimationPtr> library;
  float default_blend = 0.0f;
  float speed_scale = 1.0f;
  bool paused = false;

  // Emitted when a non-looping animation reaches its end.
  Signal<std::string> finished;

  bool has(const std::string& name) const { return library.count(name) > 0; }
  std::vector<std::string> names() const;
  float length(const std::string& name) const;
  void set_loop(const std::string& name, bool on);

  // Plays `name` (blend < 0 uses default_blend). Restarts only when asked
  // for another animation or after it stopped. False when there is no such.
  bool play(const std::string& name, float blend = -1.0f, float speed = 1.0f);
  // Plays `name` from its start even when it plays now (a repeated one-shot).
  bool play_from_start(const std::string& name, float blend = -1.0f, float speed = 1.0f);
  // Animations to play one after another once the current one ends (a
  // looping one never ends); play() leaves the queue as it is.
  void queue(const std::string& name);
  void clear_queue() { queue_.clear(); }
  const std::vector<std::string>& queued() const { return queue_; }
  void stop(bool reset_pose = false);
  void seek(float t, bool apply_now = true);
  bool is_playing() const { return playing_; }
  const std::string& current() const { return cur_; }
  float position() const { return t_; }
  float speed() const { return speed_; }
  void set_speed(float s) { speed_ = s; }

  // Moves time on and applies the pose (process() calls it).
  void advance(float dt);
  void process(double dt) override { advance(float(dt)); }

 private:
  struct Target {
    int bone = -1;
    Node3D* node = nullptr;
  };
  Node* target_root() const;
  Skeleton* skeleton() const;
  void apply();
  float wrap(const Animation& a, float t) const;

  std::string cur_, prev_;
  float t_ = 0, prev_t_ = 0, speed_ = 1, prev_speed_ = 1;
  float blend_ = 0, blend_left_ = 0;
  bool playing_ = false;
  std::vector<std::string> queue_;
};

}  // namespace qv
