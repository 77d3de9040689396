/*
 * Keeps a tree of nodes and runs it frame by frame. Parents own their children through shared
 * pointers, while children point back with a plain pointer that is cleared when the link ends. A
 * frame walks the tree to process nodes, advances the frame loop, then carries out the queued adds
 * and frees. Callbacks may change the tree during a walk, so a removed child can leave an empty
 * slot in the list, and freed nodes are marked and skipped. 3D nodes derive their matrices from
 * position, rotation and scale, and 2D layers register with the tree as they enter it.
 */
#include "platform/scene/node.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/matrix_decompose.hpp>

namespace qv {

// ---- Node --------------------------------------------------------------------

Node::Node(std::string n) : name(std::move(n)) {}

// Someone else may still hold a child, so its pointer back to this node has to be cleared.
Node::~Node() {
  for (auto& k : kids_)
    if (k) k->parent_ = nullptr;
}

void Node::add_child(const NodePtr& child) {
  if (!child || child.get() == this || child->freed_) return;
  // Refuse a cycle (adding an ancestor below itself).
  for (Node* p = this; p; p = p->parent_)
    if (p == child.get()) return;
  NodePtr keep = child;
  // Leaving the old parent comes first, so a node is never in two lists. It also leaves its tree,
  // so a move within one tree runs the exit and then the enter handlers. Adding a child again to
  // the same parent puts it last.
  if (child->parent_) child->parent_->remove_child(child.get());
  child->parent_ = this;
  kids_.push_back(child);
  // The parent link and the list entry are in place by now, so enter handlers can already look up
  // and down the tree.
  if (tree_) child->set_tree(tree_);
}

void Node::add_child_deferred(const NodePtr& child) {
  if (!child) return;
  if (tree_)
    tree_->defer_add(this, child);
  else
    add_child(child);
}

void Node::remove_child(Node* child) {
  if (!child || child->parent_ != this) return;
  for (auto& k : kids_) {
    if (k.get() != child) continue;
    NodePtr keep = k;
    // During a walk, erasing would shift the later children under the loop. The slot is emptied
    // instead, and compact() closes it later.
    if (walking_ > 0) {
      k.reset();
      holes_ = true;
    } else {
      kids_.erase(std::find(kids_.begin(), kids_.end(), keep));
    }
    keep->parent_ = nullptr;
    // The parent link is already cut when the exit handlers run, while `keep` holds the node alive
    // for them.
    if (keep->tree_) keep->set_tree(nullptr);
    return;
  }
}

// The returned pointer may be the only owner left, so dropping it destroys the node. The node must
// be held by a shared pointer, or shared_from_this throws.
NodePtr Node::detach() {
  NodePtr self = shared_from_this();
  if (parent_) parent_->remove_child(this);
  return self;
}

// Only marks the nodes. The objects live on until their last shared pointer goes, so holders must
// check the mark.
void Node::free_subtree() {
  freed_ = true;
  for (auto& k : kids_)
    if (k) k->free_subtree();
}

void Node::free() {
  if (freed_) return;
  // The parent's pointer may be the last one, so this keeps the node alive to the end of the call.
  // The check lets a node that no shared pointer owns be freed too.
  NodePtr keep;
  if (!weak_from_this().expired()) keep = shared_from_this();
  // The node leaves its tree before it is marked, so exit handlers still see freed_ as false. The
  // second branch is for a node in a tree without a parent, such as the root.
  if (parent_) parent_->remove_child(this);
  else if (tree_) set_tree(nullptr);
  free_subtree();
}

// Inside a tree the node stays usable until the end of the frame. Queuing it twice does no harm,
// as the second free() returns at once.
void Node::queue_free() {
  if (freed_) return;
  if (tree_ && !weak_from_this().expired())
    tree_->defer_free(shared_from_this());
  else
    free();
}

void Node::move_child(Node* child, size_t index) {
  if (!child || child->parent_ != this) return;
  compact();
  auto it = std::find_if(kids_.begin(), kids_.end(), [&](const NodePtr& k) { return k.get() == child; });
  if (it == kids_.end()) return;
  NodePtr keep = *it;
  kids_.erase(it);
  // The index counts after the child is taken out: moving a to 2 in [a, b, c, d] gives [b, c, a,
  // d]. Larger values mean the end. The node never leaves its tree, so no signals fire.
  index = std::min(index, kids_.size());
  kids_.insert(kids_.begin() + long(index), keep);
}

void Node::compact() {
  if (walking_ > 0 || !holes_) return;
  std::erase_if(kids_, [](const NodePtr& k) { return !k; });
  holes_ = false;
}

size_t Node::child_count() const {
  if (!holes_) return kids_.size();
  return size_t(std::count_if(kids_.begin(), kids_.end(), [](const NodePtr& k) { return bool(k); }));
}

NodePtr Node::child_ref(size_t i) const {
  if (!holes_) return i < kids_.size() ? kids_[i] : nullptr;
  // Counts down over the living children only. With slots [a, empty, c], index 1 gives c.
  for (const auto& k : kids_)
    if (k && i-- == 0) return k;
  return nullptr;
}

Node* Node::child(size_t i) const { return child_ref(i).get(); }

std::vector<Node*> Node::children() const {
  std::vector<Node*> out;
  out.reserve(kids_.size());
  for (const auto& k : kids_)
    if (k) out.push_back(k.get());
  return out;
}

// Empty slots are not counted, so the result fits child_ref() even during a walk.
int Node::index_in_parent() const {
  if (!parent_) return -1;
  int i = 0;
  for (const auto& k : parent_->kids_) {
    if (k.get() == this) return i;
    if (k) ++i;
  }
  return -1;
}

Node* Node::find(std::string_view n, bool recursive) const {
  // All direct children are tried before any deeper node, so a near match wins over one below an
  // earlier sibling. The node itself is not tested.
  for (const auto& k : kids_)
    if (k && k->name == n) return k.get();
  if (!recursive) return nullptr;
  for (const auto& k : kids_)
    if (k)
      if (Node* f = k->find(n, true)) return f;
  return nullptr;
}

void Node::walk(const std::function<bool(Node&)>& fn) {
  // `fn` may free this node, so it is held until its children have been visited. A false answer
  // skips the children only, not the siblings.
  NodePtr keep;
  if (!weak_from_this().expired()) keep = shared_from_this();
  if (freed_) return;
  if (!fn(*this)) return;
  each_child([&](Node& k) { k.walk(fn); });
}

bool Node::visible_in_tree() const {
  for (const Node* p = this; p; p = p->parent_)
    if (!p->visible) return false;
  return true;
}

bool Node::can_process() const {
  if (freed_) return false;
  bool paused = tree_ && tree_->paused();
  // The nearest mode other than Inherit decides, looking upwards from the node itself. An Always
  // node therefore runs even under a Disabled parent. With Inherit all the way up, the node
  // behaves as Pausable.
  for (const Node* p = this; p; p = p->parent_) {
    switch (p->process_mode) {
      case ProcessMode::Always: return true;
      case ProcessMode::Pausable: return !paused;
      case ProcessMode::Disabled: return false;
      case ProcessMode::Inherit: break;
    }
  }
  return !paused;
}

void Node::set_tree(SceneTree* t) {
  if (tree_ == t) return;
  // Exit handlers run while tree_ still names the old tree, which Layer2D needs to take itself off
  // its list. On leaving, a node goes before its children; on entering, the children are told
  // first.
  if (tree_) {
    tree_exiting.emit();
    exiting_tree();
  }
  tree_ = t;
  for (auto& k : kids_)
    if (k) k->set_tree(t);
  if (tree_) {
    entered_tree();
    tree_entered.emit();
  }
}

// ---- Node3D ------------------------------------------------------------------

const glm::mat4& Node3D::local() const {
  // Identity is made already; anything else is made again only once moved.
  if (position != made_pos_ || rotation != made_rot_ || scale != made_scale_) {
    // Scaling the columns of the rotation and then setting the last one gives translation *
    // rotation * scale. With position (5, 0, 0), scale 2 and no rotation, the point (1, 0, 0)
    // lands on (7, 0, 0).
    glm::mat4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = glm::vec4(position, 1.0f);
    local_ = m;
    made_pos_ = position;
    made_rot_ = rotation;
    made_scale_ = scale;
    world_ok_ = false;
  }
  return local_;
}

const glm::mat4& Node3D::world_under(const glm::mat4& parent) const {
  // Must come before the test below, because local() clears world_ok_ when the node has moved. The
  // world matrix is then made again only for a moved node or a different parent matrix.
  const glm::mat4& l = local();
  if (!world_ok_ || parent != world_parent_) {
    world_parent_ = parent;
    world_ = parent * l;
    world_ok_ = true;
  }
  return world_;
}

void Node3D::set_local(const glm::mat4& m) {
  // Skew and perspective are dropped, so a sheared matrix is not reproduced exactly.
  glm::vec3 skew;
  glm::vec4 persp;
  glm::decompose(m, scale, rotation, position, skew, persp);
}

void Node3D::set_euler(glm::vec3 r) {
  // Roll about Z applies first, then X, then Y. euler() must take the angles out in the same
  // order.
  rotation = glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z));
}

glm::vec3 Node3D::euler() const {
  float y, x, z;
  glm::extractEulerAngleYXZ(glm::mat4_cast(rotation), y, x, z);
  return {x, y, z};
}

void Node3D::rotate_y(float radians) {
  // Multiplying on the left turns about the parent's Y axis, even when the node itself is tilted.
  rotation = glm::angleAxis(radians, glm::vec3(0, 1, 0)) * rotation;
}

void Node3D::look_at(glm::vec3 target, glm::vec3 up) {
  // The target is in the parent's space, like position. One closer than about 1e-6 gives no
  // direction, so the rotation stays as it was.
  glm::vec3 d = target - position;
  if (glm::dot(d, d) < 1e-12f) return;
  glm::mat4 v = glm::lookAt(position, target, up);
  // A view matrix takes the world into the eye's space, so its inverse is the rotation of the eye
  // itself.
  rotation = glm::quat_cast(glm::inverse(glm::mat3(v)));
}

glm::mat4 Node3D::parent_global() const {
  if (top_level) return glm::mat4(1.0f);
  // Plain nodes between 3D ones are passed over, so grouping under them moves nothing. The result
  // is worked out up the whole chain on each call.
  for (Node* p = parent(); p; p = p->parent())
    if (p->spatial()) return static_cast<Node3D*>(p)->global();
  return glm::mat4(1.0f);
}

glm::mat4 Node3D::global() const { return parent_global() * local(); }

void Node3D::set_global(const glm::mat4& m) { set_local(glm::inverse(parent_global()) * m); }

void Node3D::set_global_position(glm::vec3 p) {
  // Rotation and scale stay as they are. Under an unturned parent at (10, 0, 0), the global point
  // (12, 0, 0) gives position (2, 0, 0).
  position = glm::vec3(glm::inverse(parent_global()) * glm::vec4(p, 1.0f));
}

// ---- Layer2D -----------------------------------------------------------------

void Layer2D::entered_tree() {
  if (tree()) tree()->layers_.push_back(this);
}

void Layer2D::exiting_tree() {
  if (tree()) std::erase(tree()->layers_, this);
}

// ---- SceneTree ---------------------------------------------------------------

SceneTree::SceneTree(FrameLoop* loop) : root_(std::make_shared<Node>("root")), loop_(loop ? loop : &FrameLoop::main()) {
  // Nodes that inherit their mode all the way up end here, so they stop while the tree is paused.
  root_->process_mode = ProcessMode::Pausable;
  root_->set_tree(this);
}

SceneTree::~SceneTree() {
  // Nodes held elsewhere can outlive the tree. Taking the root out clears their tree pointers
  // while layers_ still exists for the layers to leave.
  root_->set_tree(nullptr);
}

void SceneTree::process_walk(Node& n, bool) {
  if (n.freed_) return;
  // A node that may not process is still walked through, since a child can have its own mode. The
  // freed checks are repeated because both callbacks may free the node.
  if (n.can_process()) {
    n.process(last_dt_);
    if (!n.freed_) n.processed.emit(last_dt_);
  }
  if (n.freed_) return;
  n.each_child([&](Node& k) { process_walk(k, true); });
}

void SceneTree::frame(double dt) {
  ++frames_;
  dt = std::max(0.0, dt);
  time_ += dt;
  // Only the nodes see scaled time: a dt of 0.02 at scale 0.5 gives them 0.01, while time_ and the
  // loop get the full 0.02. Negative steps count as 0.
  last_dt_ = dt * time_scale_;
  NodePtr keep = root_;
  process_walk(*root_, true);
  loop_->advance(dt, paused_);
  // Comes last so that adds and frees requested by nodes or by the loop take effect in this same
  // frame.
  flush_end_of_frame();
}

void SceneTree::set_time_scale(double k) {
  // NaN and infinities leave the scale unchanged. At 0 the nodes are still processed, with a step
  // of 0.
  if (std::isfinite(k)) time_scale_ = std::clamp(k, 0.0, 8.0);
}

void SceneTree::defer_add(Node* parent, NodePtr child) {
  if (!parent || !child) return;
  // The parent is held weakly, so a waiting add does not keep it alive; the child is owned until
  // the flush.
  adds_.emplace_back(parent->weak_from_this(), std::move(child));
}

void SceneTree::defer_free(NodePtr n) {
  if (n) frees_.push_back(std::move(n));
}

void SceneTree::flush_end_of_frame() {
  // The list is moved out first because enter handlers may queue more adds, which wait for the
  // next flush. Frees are collected after the adds, so one requested by an enter handler still
  // happens now.
  auto adds = std::move(adds_);
  adds_.clear();
  for (auto& [parent, child] : adds)
    if (auto p = parent.lock(); p && !p->is_freed()) p->add_child(child);
  auto frees = std::move(frees_);
  frees_.clear();
  for (auto& n : frees) n->free();
}

// Layers of equal order keep the order in which they entered the tree, so the later one draws on
// top.
void SceneTree::_shown_layers(std::vector<Layer2D*>& out) const {
  out.clear();
  for (Layer2D* l : layers_)
    if (!l->is_freed() && l->visible_in_tree()) out.push_back(l);
  // Stable, in place (stable_sort would take a buffer): a few layers.
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && out[j]->order < out[j - 1]->order; --j) std::swap(out[j], out[j - 1]);
}

std::vector<Layer2D*> SceneTree::layers() const {
  std::vector<Layer2D*> out;
  _shown_layers(out);
  return out;
}

void SceneTree::draw_layers(Canvas& c) {
  // Into a kept list (a layer that draws the tree again gets a list of its own).
  std::vector<Layer2D*> own;
  std::vector<Layer2D*>& ls = drawing_ ? own : drawn_;
  _shown_layers(ls);
  // The earlier value is restored rather than false, so after a nested draw the outer one still
  // counts as running and drawn_ stays reserved for it.
  const bool was = drawing_;
  drawing_ = true;
  for (Layer2D* l : ls) l->draw(c);
  drawing_ = was;
}

Layer2D* SceneTree::press(Vec2 p) {
  auto ls = layers();
  // Goes against the drawing order, so the topmost layer that takes presses gets it and those
  // below do not, whatever the point is.
  for (auto it = ls.rbegin(); it != ls.rend(); ++it)
    if ((*it)->takes_presses) {
      // The press handler may free the layer, so it is held during the call.
      NodePtr keep = (*it)->shared_from_this();
      (*it)->press(p);
      return *it;
    }
  return nullptr;
}

}  // namespace qv
