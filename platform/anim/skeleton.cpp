/*
 * Turns bone poses into skeleton-space matrices and keeps attachments on their bones. Pose edits
 * set a dirty flag, and bone_global() rebuilds the whole cache on the next read. Code that writes
 * bone poses directly must finish with pose_changed(), which also moves the attachments.
 */
#include "platform/anim/skeleton.hpp"

namespace qv {

glm::mat4 BonePose::matrix() const {
  // Scaling the columns gives rotation * scale, so a point is scaled first, then turned, then
  // moved.
  glm::mat4 m = glm::mat4_cast(rotation);
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = glm::vec4(position, 1.0f);
  return m;
}

int Skeleton::add_bone(std::string n, int parent, const BonePose& rest) {
  Bone b;
  b.name = std::move(n);
  // Parents must be added before children: with 3 bones stored, a parent of 3 or more makes the
  // new bone a root.
  b.parent = parent >= 0 && parent < int(bones.size()) ? parent : -1;
  b.rest = rest;
  b.pose = rest;
  bones.push_back(std::move(b));
  dirty_ = true;
  return int(bones.size()) - 1;
}

int Skeleton::find_bone(std::string_view n) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == n) return int(i);
  return -1;
}

void Skeleton::update_globals() const {
  globals_.resize(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    glm::mat4 m = bones[i].pose.matrix();
    int p = bones[i].parent;
    // One forward pass is enough because a parent's matrix is already final here; base enters only
    // at roots.
    globals_[i] = p >= 0 && p < int(i) ? globals_[size_t(p)] * m : bones[i].base * m;
  }
  dirty_ = false;
}

const glm::mat4& Skeleton::bone_global(int i) const {
  static const glm::mat4 identity(1.0f);
  if (i < 0 || i >= int(bones.size())) return identity;
  if (dirty_ || globals_.size() != bones.size()) update_globals();
  return globals_[size_t(i)];
}

glm::mat4 Skeleton::bone_rest_global(int i) const {
  glm::mat4 m(1.0f);
  int b = i;
  for (; b >= 0 && b < int(bones.size()); b = bones[size_t(b)].parent) {
    m = bones[size_t(b)].rest.matrix() * m;
    if (bones[size_t(b)].parent < 0) m = bones[size_t(b)].base * m;
  }
  return m;
}

void Skeleton::set_pose(int i, const BonePose& p) {
  if (i < 0 || i >= int(bones.size())) return;
  bones[size_t(i)].pose = p;
  // Attachments and pose_version() stay as they are until pose_changed() runs.
  dirty_ = true;
}

void Skeleton::reset_pose() {
  for (auto& b : bones) b.pose = b.rest;
  pose_changed();
}

void Skeleton::pose_changed() {
  dirty_ = true;
  ++pose_version_;
  each_child([](Node& n) {
    if (auto* a = dynamic_cast<BoneAttachment*>(&n)) a->follow();
  });
}

void BoneAttachment::follow() {
  auto* sk = dynamic_cast<Skeleton*>(parent());
  if (!sk) return;
  int b = sk->find_bone(bone_name);
  if (b < 0) return;
  set_local(sk->bone_global(b));
}

}  // namespace qv
