#pragma once
// Writes rigged models as glTF through tinygltf, binary (.glb) or text
// (.gltf with its buffers embedded): bones, meshes skinned to them, rigid
// meshes held by bones, named materials (with embedded base-colour pictures)
// and named animations. The asset generators build their models with it.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/anim/animation.hpp"
#include "platform/anim/skeleton.hpp"
#include "platform/image/image.hpp"
#include "platform/scene/mesh.hpp"
#include "platform/scene/node.hpp"

namespace qv {

class GltfWriter {
 public:
  // Bones in order; a parent comes before its children. Returns the index.
  int add_bone(const std::string& name, int parent, const BonePose& rest);
  int find_bone(const std::string& name) const;
  std::string bone_name(int bone) const { return bone >= 0 && bone < int(bones_.size()) ? bones_[size_t(bone)].name : ""; }
  // The bone's rest transform in model space.
  glm::mat4 bone_rest_global(int bone) const;
  // A mesh skinned to the bones: every surface's joints hold bone indices.
  void add_skinned_mesh(const std::string& name, MeshPtr mesh);
  // A rigid mesh node held by a bone (-1: the model's root) at a place.
  void add_mesh(const std::string& name, MeshPtr mesh, int bone, const BonePose& local = {});
  // Tracks name bones.
  void add_animation(const Animation& a);

  // A built node tree under `root`: the first skeleton's bones (a root bone
  // takes the plain nodes above it in the model), every skinned mesh with its
  // joints mapped to those bones, the meshes riding on bone attachments at
  // their places on the bone, the other meshes at their places under the
  // root, and every animation of the tree's players. Materials are the ones
  // the meshes draw with (node and surface overrides win). False when the
  // tree holds no mesh.
  bool add_tree(Node3D& root);

  // The material's base colour comes from this picture (embedded as PNG).
  void set_texture(const MaterialPtr& material, const Image& picture);

  // The file's bytes; empty on failure.
  std::string glb() const;
  std::string gltf() const;
  bool write_glb(const std::filesystem::path& path) const;
  // .gltf text or .glb binary by the path's ending.
  bool write(const std::filesystem::path& path) const;

 private:
  struct BoneRec {
    std::string name;
    int parent;
    BonePose rest;
  };
  struct MeshRec {
    std::string name;
    MeshPtr mesh;
    bool skinned;
    int bone;
    BonePose local;
  };
  std::vector<BoneRec> bones_;
  std::vector<MeshRec> meshes_;
  std::vector<Animation> anims_;
  std::vector<std::pair<MaterialPtr, std::string>> textures_;  // material, PNG bytes

  std::string encode(bool binary) const;
};

// Skins every vertex of `mesh` fully to `bone` (rigid parts of a rig).
void bind_rigid(Mesh& mesh, int bone);

}  // namespace qv
