#pragma once
// Building rigged characters in code: a skeleton of named bones, skinned
// one-surface parts made of primitives, rigid items held by bones, and clips
// keyed as poses (Euler turns of bones and a hip offset at times). The test
// character and the generated character art are made with it.
#include <map>
#include <string>
#include <vector>

#include "platform/gfx3d/gltf_writer.hpp"

namespace qv {

// A rectangle of a texture in uv space (0..1, v down) that a part's faces map into.
struct UvRect {
  glm::vec2 min{0.0f}, max{1.0f};
  glm::vec2 at(glm::vec2 uv) const { return min + (max - min) * uv; }
};

class RigBuilder {
 public:
  GltfWriter writer;

  int bone(const std::string& name, const std::string& parent, glm::vec3 offset);
  int bone_index(const std::string& name) const { return writer.find_bone(name); }
  // The bone's rest position in model space.
  glm::vec3 at(const std::string& bone) const;

  // Appends `prim` moved by `xf` (model space) to the skinned mesh `mesh`
  // (to its surface of material `m`), every vertex bound to `bone`. Each face's uvs map into `uv`, or, for the
  // faces listed in `faces` by their outward direction, into another rect.
  void part(const std::string& mesh, const MaterialPtr& m, const MeshPtr& prim, const glm::mat4& xf,
            const std::string& bone, UvRect uv, const std::vector<std::pair<glm::vec3, UvRect>>& faces = {});
  // Appends to a rigid mesh held by `bone` (xf in the bone's space).
  void rigid(const std::string& mesh, const std::string& bone, const MaterialPtr& m, const MeshPtr& prim,
             const glm::mat4& xf, UvRect uv);
  // Writes the collected meshes into `writer` (skinned first, in order of first use).
  void finish();

 private:
  struct Pending {
    std::string name;
    MeshPtr mesh;
    bool skinned;
    std::string bone;
  };
  std::vector<Pending> meshes_;
  Pending& get(const std::string& name, bool skinned, const std::string& bone);
};

// Poses of bones keyed at times; unlisted bones stay at rest for the clip.
class ClipBuilder {
 public:
  struct Key {
    float t;
    std::map<std::string, glm::vec3> turn;  // bone -> Euler radians (yaw Y, then X, then Z)
    glm::vec3 hips{0.0f};                    // offset of the "hips" bone from rest
  };
  ClipBuilder(std::string name, float length, bool loop) : name_(std::move(name)), length_(length), loop_(loop) {}
  ClipBuilder& key(float t, std::map<std::string, glm::vec3> turn, glm::vec3 hips = glm::vec3(0.0f));
  Animation build(const RigBuilder& rig) const;

 private:
  std::string name_;
  float length_;
  bool loop_;
  std::vector<Key> keys_;
};

glm::quat euler_quat(glm::vec3 e);

}  // namespace qv
