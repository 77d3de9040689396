#pragma once
// Models from glTF files (.glb or .gltf): meshes with their named materials,
// the node tree, one skeleton with skinning, named animations. A loaded
// model is a template; instance() makes a fresh node tree that shares the
// meshes, materials and animations (so a loop flag set once holds for all).
//
// An instance holds: plain nodes and mesh nodes named as in the file; a
// Skeleton "Skeleton" whose bones are the skin's joints, with the skinned
// meshes under it; a BoneAttachment for each bone that holds plain nodes in
// the file, named after the bone with '.' turned to '_' ("handslot.r" gives
// "handslot_r"); an AnimationPlayer "AnimationPlayer" when there are
// animations.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation.hpp"
#include "platform/scene/material.hpp"
#include "platform/scene/mesh.hpp"
#include "platform/scene/node.hpp"
#include "platform/scene/visual.hpp"

namespace qv {

class Model {
 public:
  // Null, with one "MODEL" log line, when the file is missing or broken.
  static std::shared_ptr<const Model> load(const std::filesystem::path& path);
  // `base_dir` is where a .gltf's external buffers and pictures are found.
  static std::shared_ptr<const Model> load_memory(std::string_view bytes, std::string_view what = "memory",
                                                  const std::filesystem::path& base_dir = {});
  // An instance of the file, or an empty node named after it when it can't be loaded.
  static std::shared_ptr<Node3D> instance_or_empty(const std::filesystem::path& path);

  std::shared_ptr<Node3D> instance() const;

  std::string name;
  std::vector<MeshPtr> meshes;
  std::vector<MaterialPtr> materials;
  std::map<std::string, AnimationPtr> animations;
  MaterialPtr material(std::string_view name) const;
  bool has_skeleton() const { return !bones_.empty(); }
  size_t bone_count() const { return bones_.size(); }

  // Internal description of the file's tree (filled by the loader).
  struct NodeDesc {
    std::string name;
    BonePose local;
    int mesh = -1;
    bool skinned = false;
    int bone = -1;  // this node is a joint: its bone index
    std::vector<int> children;
  };
  struct BoneDesc {
    std::string name;
    int parent = -1;
    BonePose rest;
    glm::mat4 base{1.0f};
    int node = -1;
  };
  std::vector<NodeDesc> nodes_;
  std::vector<int> roots_;
  std::vector<BoneDesc> bones_;
  std::shared_ptr<Skin> skin_;

 private:
  void build(Node3D& parent, int node, Node3D* skeleton_parent, std::shared_ptr<Node>* skeleton,
             const std::shared_ptr<Node3D>& root) const;
};
using ModelPtr = std::shared_ptr<const Model>;

}  // namespace qv
