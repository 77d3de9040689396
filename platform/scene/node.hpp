#pragma once
// The scene tree: plain nodes, nodes with a 3D transform and 2D layers.
// Children keep their order; a node may be detached or freed at any time,
// also while its parent's children are being walked (the walk skips it).
// Nodes are shared: the parent holds one reference, callers may hold more.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/signal.hpp"
#include "core/vec2.hpp"
#include "platform/loop/loop.hpp"

namespace qv {

class Canvas;
class SceneTree;
class Node;
using NodePtr = std::shared_ptr<Node>;

// What a node is, for walks that must not pay for dynamic_cast (the renderer).
enum class NodeKind : uint8_t { Plain, Spatial, Mesh, MultiMesh, Camera, DirectionalLight, PointLight, Environment, Viewport };

// Whether a node runs its per-frame update while the game is paused.
enum class ProcessMode { Inherit, Pausable, Always, Disabled };

class Node : public std::enable_shared_from_this<Node> {
 public:
  explicit Node(std::string name = {});
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  std::string name;
  bool visible = true;
  ProcessMode process_mode = ProcessMode::Inherit;
  // Emitted each frame after process() (when the node may run).
  Signal<double> processed;
  Signal<> tree_entered;
  Signal<> tree_exiting;

  // ---- children ----
  template <class T, class... A>
  std::shared_ptr<T> add(A&&... args) {
    auto n = std::make_shared<T>(std::forward<A>(args)...);
    add_child(n);
    return n;
  }
  // Appends `child` (detaching it from any old parent); null or self does nothing.
  void add_child(const NodePtr& child);
  // Adds at the end of the current frame (at once when not in a tree).
  void add_child_deferred(const NodePtr& child);
  // Detaches; the caller's references keep the node alive.
  void remove_child(Node* child);
  // Detaches from the parent and returns the owning reference.
  NodePtr detach();
  // Detaches and marks this node and its subtree freed (processing and
  // drawing stop); memory goes with the last reference.
  void free();
  // free() at the end of the current frame.
  void queue_free();
  bool is_freed() const { return freed_; }
  void move_child(Node* child, size_t index);

  Node* parent() const { return parent_; }
  SceneTree* tree() const { return tree_; }
  bool in_tree() const { return tree_ != nullptr; }
  size_t child_count() const;
  Node* child(size_t i) const;
  NodePtr child_ref(size_t i) const;
  std::vector<Node*> children() const;
  int index_in_parent() const;
  // First node of the name in the subtree (depth first, not this node).
  Node* find(std::string_view name, bool recursive = true) const;
  template <class T>
  T* find_as(std::string_view n, bool recursive = true) const {
    return dynamic_cast<T*>(find(n, recursive));
  }
  // Visits this node and its subtree, parents before children, in child
  // order; return false from fn to skip a node's children.
  void walk(const std::function<bool(Node&)>& fn);
  template <class T>
  std::vector<T*> all_of() {
    std::vector<T*> out;
    walk([&](Node& n) {
      if (auto* t = dynamic_cast<T*>(&n)) out.push_back(t);
      return true;
    });
    return out;
  }
  // Runs fn for each child, safe against children detached, added or freed
  // meanwhile (added ones wait for the next walk; each child is held while
  // fn runs). A template, so a walk calls no std::function.
  template <class F>
  void each_child(F&& fn) {
    ++walking_;
    size_t n = kids_.size();
    for (size_t i = 0; i < n && i < kids_.size(); ++i) {
      NodePtr k = kids_[i];
      if (k && !k->freed_ && k->parent_ == this) fn(*k);
    }
    --walking_;
    compact();
  }

  bool visible_in_tree() const;
  bool can_process() const;

  NodeKind kind() const { return kind_; }
  // Has a 3D transform (a Node3D).
  bool spatial() const { return spatial_; }
  // Calls fn(Node&) for each live child; the same safety as each_child
  // without the std::function (hot walks).
  template <class F>
  void for_children(F&& fn) {
    ++walking_;
    size_t n = kids_.size();
    for (size_t i = 0; i < n && i < kids_.size(); ++i) {
      Node* k = kids_[i].get();
      if (k && !k->freed_ && k->parent_ == this) fn(*k);
    }
    --walking_;
    compact();
  }

  // Per-frame update; override in subclasses.
  virtual void process(double /*dt*/) {}

 protected:
  virtual void entered_tree() {}
  virtual void exiting_tree() {}
  NodeKind kind_ = NodeKind::Plain;
  bool spatial_ = false;

 private:
  friend class SceneTree;
  void set_tree(SceneTree* t);
  void compact();
  void free_subtree();

  Node* parent_ = nullptr;
  SceneTree* tree_ = nullptr;
  std::vector<NodePtr> kids_;
  int walking_ = 0;
  bool holes_ = false;
  bool freed_ = false;
};

// A node with a position, rotation and scale relative to its parent's 3D
// frame (nodes without one in between are skipped over).
class Node3D : public Node {
 public:
  explicit Node3D(std::string name = {}) : Node(std::move(name)) {
    kind_ = NodeKind::Spatial;
    spatial_ = true;
  }

  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  // Ignores the parents' transforms (world-space trails).
  bool top_level = false;

  // Made from position, rotation and scale; kept until one of them changes.
  const glm::mat4& local() const;
  void set_local(const glm::mat4& m);
  // Euler angles in radians, applied Y, then X, then Z (yaw, pitch, roll).
  void set_euler(glm::vec3 radians);
  glm::vec3 euler() const;
  void rotate_y(float radians);
  void set_uniform_scale(float s) { scale = glm::vec3(s); }
  // Turns -Z toward `target` (parent space), with `up` kept up.
  void look_at(glm::vec3 target, glm::vec3 up = {0, 1, 0});

  glm::mat4 global() const;
  glm::vec3 global_position() const { return glm::vec3(global()[3]); }
  void set_global(const glm::mat4& m);
  void set_global_position(glm::vec3 p);

  // The transform of the nearest 3D ancestor (identity at the top).
  glm::mat4 parent_global() const;
  // parent × local() for a walk that brings the parent's world transform
  // down (the renderer's); kept while neither changes.
  const glm::mat4& world_under(const glm::mat4& parent) const;

 private:
  mutable glm::vec3 made_pos_{0.0f}, made_scale_{1.0f};
  mutable glm::quat made_rot_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable glm::mat4 local_{1.0f};
  mutable glm::mat4 world_parent_{1.0f}, world_{1.0f};
  mutable bool world_ok_ = false;
};

// A 2D layer: drawn in order of `order` (higher on top); the topmost visible
// layer that takes presses captures a press, layers below never see it.
class Layer2D : public Node {
 public:
  explicit Layer2D(int order = 0, std::string name = {}) : Node(std::move(name)), order(order) {}

  int order = 0;
  bool takes_presses = false;
  std::function<void(Canvas&)> on_draw;
  Signal<Vec2> pressed;

  virtual void draw(Canvas& c) {
    if (on_draw) on_draw(c);
  }
  // Called for a captured press; emits `pressed`.
  virtual void press(Vec2 p) { pressed.emit(p); }

 protected:
  void entered_tree() override;
  void exiting_tree() override;
};

class SceneTree {
 public:
  // The game's tree drives FrameLoop::main() (null); tests may pass their own.
  explicit SceneTree(FrameLoop* loop = nullptr);
  ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  Node& root() { return *root_; }
  const NodePtr& root_ref() const { return root_; }
  FrameLoop& loop() { return *loop_; }

  bool paused() const { return paused_; }
  void set_paused(bool on) { paused_ = on; }

  // One frame: every node that may run gets process(dt) (parents first,
  // child order), then the loop's timers, tweens and completions, then the
  // nodes added and freed for the end of the frame.
  void frame(double dt);
  uint64_t frame_count() const { return frames_; }
  double time() const { return time_; }

  // The process-wide time scale: every node's dt is multiplied by it, so
  // steps, animations and particles slow together (the arena's final blow).
  // Timers and tweens of the loop and time() keep wall time. Clamped to
  // 0..8 (a hands-off self-check runs at 6); a non-finite value leaves it
  // unchanged.
  static double time_scale() { return time_scale_; }
  static void set_time_scale(double k);

  // Layers in drawing order (lowest first), visible ones only.
  std::vector<Layer2D*> layers() const;
  void draw_layers(Canvas& c);
  // The layer that captured the press, or null.
  Layer2D* press(Vec2 p);

  // End-of-frame queues (the nodes use these).
  void defer_add(Node* parent, NodePtr child);
  void defer_free(NodePtr n);

 private:
  friend class Layer2D;
  void process_walk(Node& n, bool parent_runs);
  void flush_end_of_frame();

  NodePtr root_;
  FrameLoop* loop_;
  bool paused_ = false;
  uint64_t frames_ = 0;
  double time_ = 0;
  double last_dt_ = 0;
  static inline double time_scale_ = 1.0;
  std::vector<Layer2D*> layers_;
  // The live, visible layers in drawing order (stable by `order`).
  void _shown_layers(std::vector<Layer2D*>& out) const;
  std::vector<Layer2D*> drawn_;  // draw_layers' list, kept so a frame allocates none
  bool drawing_ = false;
  std::vector<std::pair<std::weak_ptr<Node>, NodePtr>> adds_;
  std::vector<NodePtr> frees_;
};

}  // namespace qv
