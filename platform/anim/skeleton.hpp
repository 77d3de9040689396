#pragma once
// A skeleton: named bones with rest and posed transforms (parent space), and
// attachments that follow a bone. Skinned meshes under it draw in its space.
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/node.hpp"

namespace qv {

struct BonePose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  glm::mat4 matrix() const;
};

struct Bone {
  std::string name;
  int parent = -1;  // always a lower index
  // For a bone without a parent bone: the transform of the plain nodes
  // above it in the model file, applied before its own pose.
  glm::mat4 base{1.0f};
  BonePose rest;
  BonePose pose;
};

class Skeleton : public Node3D {
 public:
  using Node3D::Node3D;

  std::vector<Bone> bones;

  int add_bone(std::string name, int parent, const BonePose& rest);
  int find_bone(std::string_view name) const;
  size_t bone_count() const { return bones.size(); }
  // Skeleton-space transforms (recomputed lazily after a pose change).
  const glm::mat4& bone_global(int i) const;
  glm::mat4 bone_rest_global(int i) const;
  void set_pose(int i, const BonePose& p);
  void reset_pose();
  // Marks poses changed and moves every attachment onto its bone.
  void pose_changed();
  uint64_t pose_version() const { return pose_version_; }

 private:
  void update_globals() const;
  mutable std::vector<glm::mat4> globals_;
  mutable bool dirty_ = true;
  uint64_t pose_version_ = 1;
};

// Follows a bone of the skeleton it is a child of; its children ride along.
class BoneAttachment : public Node3D {
 public:
  explicit BoneAttachment(std::string bone = {}, std::string name = {})
      : Node3D(std::move(name)), bone_name(std::move(bone)) {}
  std::string bone_name;
  // Copies the bone's current transform into this node's local transform.
  void follow();

 protected:
  void entered_tree() override { follow(); }
};

}  // namespace qv
