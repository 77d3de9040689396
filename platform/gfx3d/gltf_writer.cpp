/*
 * Collects bones, meshes, animations and base-colour pictures and turns them into one glTF 2.0
 * document, binary or JSON. add_tree() fills the same lists from a scene that the single add calls
 * fill by hand. encode() rebuilds the whole document from those lists on each call, appending raw
 * data to one buffer through Out and linking the parts by index. Bones become the first nodes, so
 * a bone number also serves as node index, skin joint and animation target. Tracks find their bone
 * by name during encoding, so animations may be added before the bones.
 */
#include "platform/gfx3d/gltf_writer.hpp"

#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif
#include <glm/gtx/matrix_decompose.hpp>

#include <cstring>
#include <map>
#include <sstream>

#define TINYGLTF_NO_INCLUDE_STB_IMAGE
#define TINYGLTF_NO_INCLUDE_STB_IMAGE_WRITE
#include <tiny_gltf.h>

#include <glm/gtc/type_ptr.hpp>

#include "core/files.hpp"
#include "core/log.hpp"
#include "platform/scene/visual.hpp"

namespace qv {

int GltfWriter::add_bone(const std::string& name, int parent, const BonePose& rest) {
  // The parent must have been added already; any other number makes a root. With one bone stored,
  // parent 0 is accepted but parent 1, the new bone itself, becomes -1. Parents thus come before
  // their children, and walks up the chain end.
  bones_.push_back({name, parent >= 0 && parent < int(bones_.size()) ? parent : -1, rest});
  return int(bones_.size()) - 1;
}

// With duplicate names the first bone added wins, and animation tracks go to that one.
int GltfWriter::find_bone(const std::string& name) const {
  for (size_t i = 0; i < bones_.size(); ++i)
    if (bones_[i].name == name) return int(i);
  return -1;
}

glm::mat4 GltfWriter::bone_rest_global(int b) const {
  glm::mat4 m(1.0f);
  // Each step up puts the parent's matrix on the left, so the root's transform is applied last. A
  // number out of range gives the identity.
  for (; b >= 0 && b < int(bones_.size()); b = bones_[size_t(b)].parent) m = bones_[size_t(b)].rest.matrix() * m;
  return m;
}

void GltfWriter::add_skinned_mesh(const std::string& name, MeshPtr mesh) {
  // The -1 and the empty pose are placeholders: encode() does not read them for a skinned mesh,
  // which the skin places. The mesh is shared and not copied, so changes made before encoding
  // reach the file.
  meshes_.push_back({name, std::move(mesh), true, -1, {}});
}

void GltfWriter::add_mesh(const std::string& name, MeshPtr mesh, int bone, const BonePose& local) {
  meshes_.push_back({name, std::move(mesh), false, bone, local});
}

void GltfWriter::add_animation(const Animation& a) { anims_.push_back(a); }

// Ties each vertex to one bone with full weight. The arrays get one entry per position because
// encode() writes joints and weights only when the counts match.
void bind_rigid(Mesh& mesh, int bone) {
  for (auto& s : mesh.surfaces) {
    s.joints.assign(s.positions.size(), glm::vec4(float(bone), 0, 0, 0));
    s.weights.assign(s.positions.size(), glm::vec4(1, 0, 0, 0));
  }
  mesh.changed();
}

namespace {

// Builds the binary side of the document: each call appends bytes to buffer 0, records what they
// are and returns the new view or accessor index. The model must already have its one buffer
// before the first call.
struct Out {
  tinygltf::Model g;
  std::vector<unsigned char>& data() { return g.buffers[0].data; }

  // The buffer is padded so that each view starts on a multiple of 4: after 6 bytes of data the
  // next view begins at 8. A target of 0 is left unset, which suits data that is neither vertices
  // nor indices, such as pictures and animation keys.
  int view(const void* bytes, size_t n, int target) {
    auto& d = data();
    while (d.size() % 4) d.push_back(0);
    tinygltf::BufferView v;
    v.buffer = 0;
    v.byteOffset = d.size();
    v.byteLength = n;
    if (target) v.target = target;
    d.insert(d.end(), static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + n);
    g.bufferViews.push_back(v);
    return int(g.bufferViews.size()) - 1;
  }
  // `count` is in elements, not floats: 10 positions of 3 components take 120 bytes. The limits
  // are asked for on positions and key times, where glTF demands them.
  int floats(const float* f, size_t count, int comps, int type, bool minmax = false, int target = TINYGLTF_TARGET_ARRAY_BUFFER) {
    tinygltf::Accessor a;
    a.bufferView = view(f, count * size_t(comps) * 4, target);
    a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    a.count = count;
    a.type = type;
    if (minmax && count) {
      a.minValues.assign(size_t(comps), 1e30);
      a.maxValues.assign(size_t(comps), -1e30);
      for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < comps; ++c) {
          double v = f[i * size_t(comps) + size_t(c)];
          a.minValues[size_t(c)] = std::min(a.minValues[size_t(c)], v);
          a.maxValues[size_t(c)] = std::max(a.maxValues[size_t(c)], v);
        }
    }
    g.accessors.push_back(a);
    return int(g.accessors.size()) - 1;
  }
  int indices(const std::vector<uint32_t>& idx) {
    tinygltf::Accessor a;
    a.bufferView = view(idx.data(), idx.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    a.count = idx.size();
    a.type = TINYGLTF_TYPE_SCALAR;
    g.accessors.push_back(a);
    return int(g.accessors.size()) - 1;
  }
  int joints(const std::vector<glm::vec4>& j) {
    std::vector<uint16_t> s(j.size() * 4);
    // Joint numbers are kept as floats in the mesh. Adding 0.5 before the cut rounds them, so
    // 6.9999 becomes 7, and a negative one becomes 0.
    for (size_t i = 0; i < j.size(); ++i)
      for (int c = 0; c < 4; ++c) s[i * 4 + size_t(c)] = uint16_t(std::max(0.0f, j[i][c]) + 0.5f);
    tinygltf::Accessor a;
    a.bufferView = view(s.data(), s.size() * 2, TINYGLTF_TARGET_ARRAY_BUFFER);
    a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    a.count = j.size();
    a.type = TINYGLTF_TYPE_VEC4;
    g.accessors.push_back(a);
    return int(g.accessors.size()) - 1;
  }
};

// glTF colour factors are linear, while alpha is not gamma coded and passes unchanged.
std::vector<double> linear_rgba(Color c) {
  return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b), c.a};
}

void put_pose(tinygltf::Node& n, const BonePose& p) {
  n.translation = {p.position.x, p.position.y, p.position.z};
  // glTF orders a quaternion x, y, z, w. Naming the components keeps this independent of how glm
  // lays them out.
  n.rotation = {p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w};
  n.scale = {p.scale.x, p.scale.y, p.scale.z};
}

}  // namespace

namespace {

// glTF nodes are written here as position, rotation and scale, so any shear or perspective in the
// matrix is dropped.
BonePose pose_of(const glm::mat4& m) {
  BonePose p;
  glm::vec3 skew;
  glm::vec4 persp;
  glm::quat q;
  if (glm::decompose(m, p.scale, q, p.position, skew, persp)) p.rotation = glm::normalize(q);
  return p;
}

// The transform from `n` up to (not including) `top`.
glm::mat4 under(const Node* n, const Node* top) {
  glm::mat4 m(1.0f);
  // Only Node3D nodes contribute; others on the way up are passed over as if they were identity.
  for (; n && n != top; n = n->parent())
    if (const auto* n3 = dynamic_cast<const Node3D*>(n)) m = n3->local() * m;
  return m;
}

// The mesh as a node draws it: its materials after the node's overrides and,
// for a skinned one, its joints as bone numbers.
MeshPtr as_drawn(const MeshInstance& mi, int first_bone) {
  bool same = !mi.skin || mi.skin->bones.empty();
  for (size_t i = 0; same && i < mi.mesh->surfaces.size(); ++i)
    same = mi.material_for(i) == mi.mesh->surfaces[i].material;
  // With no skin to renumber and no override, the original mesh is shared and no copy is made.
  if (same) return mi.mesh;
  auto copy = std::make_shared<Mesh>(*mi.mesh);
  for (size_t i = 0; i < copy->surfaces.size(); ++i) {
    Surface& s = copy->surfaces[i];
    if (MaterialPtr m = mi.material_for(i)) s.material = m;
    if (mi.skin)
      for (glm::vec4& j : s.joints)
        for (int c = 0; c < 4; ++c) {
          // A vertex joint indexes the skin's own bone list, whose entry is a skeleton bone, which
          // is then shifted to the writer's numbering. With skin bones {4, 7} and first_bone 10,
          // joint 1 becomes 17. An index outside the list becomes 0.
          const int k = int(j[c] + 0.5f);
          j[c] = k >= 0 && k < int(mi.skin->bones.size()) ? float(first_bone + mi.skin->bones[size_t(k)]) : 0.0f;
        }
  }
  return copy;
}

}  // namespace

// Walks the tree for the skeleton, then the meshes, then the animation players. Poses are taken
// relative to `root`, whose own transform is left out. Returns false when no mesh was found,
// though bones and animations may still have been added.
bool GltfWriter::add_tree(Node3D& root) {
  Skeleton* skel = nullptr;
  root.walk([&](Node& n) {
    // The test keeps the first skeleton found; skins, attachments and bones below all refer to
    // this one.
    if (!skel) skel = dynamic_cast<Skeleton*>(&n);
    return !skel;
  });
  // Bones already in the writer shift the new ones: with 5 present, skeleton parent 2 is stored as
  // 7.
  const size_t first_bone = bones_.size();
  if (skel) {
    // A root bone carries the skeleton's place under the root and the plain
    // nodes above it in the model file.
    const glm::mat4 at = under(skel, &root);
    for (const Bone& b : skel->bones) {
      BonePose rest = b.rest;
      if (b.parent < 0) rest = pose_of(at * b.base * b.rest.matrix());
      add_bone(b.name, b.parent < 0 ? -1 : int(first_bone) + b.parent, rest);
    }
  }
  size_t found = 0;
  root.walk([&](Node& n) {
    auto* mi = dynamic_cast<MeshInstance*>(&n);
    if (!mi || !mi->mesh) return true;
    ++found;
    // The number counts named meshes too, so an unnamed third mesh is called mesh3.
    const std::string name = mi->name.empty() ? "mesh" + std::to_string(found) : mi->name;
    if (mi->skin && skel) {
      add_skinned_mesh(name, as_drawn(*mi, int(first_bone)));
      return true;
    }
    // On a bone attachment: its place on that bone.
    for (const Node* up = mi->parent(); up && up != &root; up = up->parent())
      if (const auto* ba = dynamic_cast<const BoneAttachment*>(up); ba && skel) {
        const int b = skel->find_bone(ba->bone_name);
        // An attachment to an unknown bone is passed over and the search goes on upwards. If none
        // fits, the mesh is placed relative to the root below.
        if (b >= 0) {
          add_mesh(name, as_drawn(*mi, int(first_bone)), int(first_bone) + b, pose_of(under(mi, ba)));
          return true;
        }
      }
    add_mesh(name, as_drawn(*mi, int(first_bone)), -1, pose_of(under(mi, &root)));
    return true;
  });
  root.walk([&](Node& n) {
    if (auto* player = dynamic_cast<AnimationPlayer*>(&n))
      for (const auto& [clip, anim] : player->library)
        if (anim) {
          // Copied so that a nameless animation can take its library key as name without changing
          // the shared one.
          Animation a = *anim;
          if (a.name.empty()) a.name = clip;
          add_animation(a);
        }
    return true;
  });
  return found > 0;
}

void GltfWriter::set_texture(const MaterialPtr& material, const Image& picture) {
  if (!material) return;
  // The picture is encoded at once, so later changes to it have no effect. Entries are matched by
  // material object, not by name, and a second call for the same material replaces the first.
  std::string png = encode_png(picture);
  for (auto& t : textures_)
    if (t.first == material) {
      t.second = png;
      return;
    }
  textures_.emplace_back(material, std::move(png));
}

std::string GltfWriter::glb() const { return encode(true); }
std::string GltfWriter::gltf() const { return encode(false); }

std::string GltfWriter::encode(bool binary) const {
  Out o;
  o.g.asset.version = "2.0";
  o.g.asset.generator = "qorvane";
  // Out writes into buffer 0, so it has to exist before any view is added.
  o.g.buffers.emplace_back();
  std::map<const Material*, int> mats;
  // Writes a material on first use and returns the same index afterwards, so surfaces sharing one
  // also share its picture. -1 is glTF's mark for no material.
  auto material = [&](const MaterialPtr& m) -> int {
    if (!m) return -1;
    auto it = mats.find(m.get());
    if (it != mats.end()) return it->second;
    tinygltf::Material gm;
    gm.name = m->name;
    gm.pbrMetallicRoughness.baseColorFactor = linear_rgba(m->albedo);
    gm.pbrMetallicRoughness.roughnessFactor = m->roughness;
    gm.pbrMetallicRoughness.metallicFactor = m->metallic;
    gm.doubleSided = m->both_faces;
    if (m->blend != BlendMode::Opaque) gm.alphaMode = "BLEND";
    if (m->emission_on) {
      auto e = linear_rgba(m->emission);
      gm.emissiveFactor = {e[0], e[1], e[2]};
      // The core emissive factor cannot exceed 1, so the energy goes into an extension, and only
      // when it differs from the default of 1.
      if (m->emission_energy != 1.0f) {
        tinygltf::Value::Object ext;
        ext["emissiveStrength"] = tinygltf::Value(double(m->emission_energy));
        gm.extensions["KHR_materials_emissive_strength"] = tinygltf::Value(ext);
      }
    }
    if (m->unshaded) gm.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
    for (const auto& [tm, png] : textures_) {
      if (tm != m || png.empty()) continue;
      tinygltf::Image im;
      im.name = m->name;
      im.mimeType = "image/png";
      im.bufferView = o.view(png.data(), png.size(), 0);
      o.g.images.push_back(im);
      tinygltf::Texture tx;
      tx.source = int(o.g.images.size()) - 1;
      o.g.textures.push_back(tx);
      gm.pbrMetallicRoughness.baseColorTexture.index = int(o.g.textures.size()) - 1;
    }
    o.g.materials.push_back(gm);
    mats[m.get()] = int(o.g.materials.size()) - 1;
    return mats[m.get()];
  };
  // Runs once per record, so a mesh added twice is stored twice, while its materials are still
  // shared.
  auto mesh_of = [&](const MeshRec& r) {
    tinygltf::Mesh gm;
    gm.name = r.name;
    for (const auto& src : r.mesh->surfaces) {
      // A copy, because flat normals may have to be made and the source mesh must stay as it is.
      Surface s = src;
      if (s.positions.empty()) continue;
      if (s.normals.size() != s.positions.size()) s.make_flat_normals();
      tinygltf::Primitive p;
      p.mode = s.primitive == PrimitiveType::TriangleStrip ? TINYGLTF_MODE_TRIANGLE_STRIP : TINYGLTF_MODE_TRIANGLES;
      // Read after the normals are made, so a vertex count changed by that step is the one used
      // below.
      size_t n = s.positions.size();
      p.attributes["POSITION"] = o.floats(glm::value_ptr(s.positions[0]), n, 3, TINYGLTF_TYPE_VEC3, true);
      p.attributes["NORMAL"] = o.floats(glm::value_ptr(s.normals[0]), n, 3, TINYGLTF_TYPE_VEC3);
      // All attributes of a primitive must have the same count in glTF, so an optional array that
      // does not match the positions is left out.
      if (s.colors.size() == n) p.attributes["COLOR_0"] = o.floats(glm::value_ptr(s.colors[0]), n, 4, TINYGLTF_TYPE_VEC4);
      if (s.uvs.size() == n) p.attributes["TEXCOORD_0"] = o.floats(glm::value_ptr(s.uvs[0]), n, 2, TINYGLTF_TYPE_VEC2);
      if (r.skinned && s.joints.size() == n && s.weights.size() == n) {
        p.attributes["JOINTS_0"] = o.joints(s.joints);
        p.attributes["WEIGHTS_0"] = o.floats(glm::value_ptr(s.weights[0]), n, 4, TINYGLTF_TYPE_VEC4);
      }
      if (!s.indices.empty()) p.indices = o.indices(s.indices);
      p.material = material(s.material);
      gm.primitives.push_back(p);
    }
    o.g.meshes.push_back(gm);
    return int(o.g.meshes.size()) - 1;
  };

  tinygltf::Scene scene;
  // Bone nodes first, so node i is bone i.
  for (size_t i = 0; i < bones_.size(); ++i) {
    tinygltf::Node n;
    n.name = bones_[i].name;
    put_pose(n, bones_[i].rest);
    o.g.nodes.push_back(n);
  }
  for (size_t i = 0; i < bones_.size(); ++i) {
    if (bones_[i].parent >= 0)
      o.g.nodes[size_t(bones_[i].parent)].children.push_back(int(i));
    else
      scene.nodes.push_back(int(i));
  }
  bool any_skinned = false;
  for (const auto& r : meshes_) {
    if (!r.mesh) continue;
    tinygltf::Node n;
    n.name = r.name;
    n.mesh = mesh_of(r);
    if (r.skinned) {
      // Refers to the single skin built after this loop. A skinned node gets no pose, since glTF
      // ignores the transform of such a node.
      n.skin = 0;
      any_skinned = true;
    } else {
      put_pose(n, r.local);
    }
    o.g.nodes.push_back(n);
    int id = int(o.g.nodes.size()) - 1;
    // A bone's number is its node index, so the mesh becomes a child of that node and follows it.
    // Without a usable bone it hangs from the scene.
    if (!r.skinned && r.bone >= 0 && r.bone < int(bones_.size()))
      o.g.nodes[size_t(r.bone)].children.push_back(id);
    else
      scene.nodes.push_back(id);
  }
  if (!bones_.empty() && any_skinned) {
    tinygltf::Skin sk;
    sk.name = "Skeleton";
    std::vector<float> ibm;
    for (size_t i = 0; i < bones_.size(); ++i) {
      sk.joints.push_back(int(i));
      // Takes a vertex from model space into the bone's space at rest: a bone resting at x = 3
      // gets a shift of -3. At rest the two cancel and the mesh keeps its modelled shape.
      glm::mat4 inv = glm::inverse(bone_rest_global(int(i)));
      ibm.insert(ibm.end(), glm::value_ptr(inv), glm::value_ptr(inv) + 16);
    }
    sk.inverseBindMatrices = o.floats(ibm.data(), bones_.size(), 16, TINYGLTF_TYPE_MAT4, false, 0);
    o.g.skins.push_back(sk);
  }
  for (const auto& a : anims_) {
    tinygltf::Animation ga;
    ga.name = a.name;
    for (const auto& tr : a.tracks) {
      int b = find_bone(tr.target);
      // A track with an unknown bone, no keys or unequal key and value counts is left out; the
      // others in the animation are still written.
      if (b < 0 || tr.times.empty() || tr.values.size() != tr.times.size()) continue;
      tinygltf::AnimationSampler sm;
      sm.input = o.floats(tr.times.data(), tr.times.size(), 1, TINYGLTF_TYPE_SCALAR, true, 0);
      bool rot = tr.kind == AnimTrack::Kind::Rotation;
      std::vector<float> v;
      // Values are stored four wide, but only rotations use the fourth, so the rest are packed to
      // three to match the accessor.
      for (const auto& x : tr.values) {
        v.push_back(x.x);
        v.push_back(x.y);
        v.push_back(x.z);
        if (rot) v.push_back(x.w);
      }
      sm.output = o.floats(v.data(), tr.values.size(), rot ? 4 : 3, rot ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, false, 0);
      sm.interpolation = tr.step ? "STEP" : "LINEAR";
      ga.samplers.push_back(sm);
      tinygltf::AnimationChannel ch;
      ch.sampler = int(ga.samplers.size()) - 1;
      ch.target_node = b;
      ch.target_path = rot ? "rotation" : tr.kind == AnimTrack::Kind::Scale ? "scale" : "translation";
      ga.channels.push_back(ch);
    }
    o.g.animations.push_back(ga);
  }
  // Rounds the length up to a multiple of 4, as a GLB chunk needs: 13 bytes become 16.
  o.g.buffers[0].data.resize((o.g.buffers[0].data.size() + 3) / 4 * 4, 0);
  o.g.scenes.push_back(scene);
  o.g.defaultScene = 0;

  tinygltf::TinyGLTF w;
  std::ostringstream ss;
  // A stream has no place for a separate data file, so in the JSON form the buffer is embedded as
  // base64 text.
  if (!w.WriteGltfSceneToStream(&o.g, ss, false, binary)) {
    log::line("MODEL", "glTF write failed");
    // The empty string is the failure mark that write() and write_glb() test before touching the
    // file.
    return {};
  }
  return ss.str();
}

bool GltfWriter::write_glb(const std::filesystem::path& path) const {
  std::string bytes = glb();
  if (bytes.empty()) return false;
  if (!files::atomic_write(path, bytes)) {
    log::f("MODEL", "cannot write %s", path.string());
    return false;
  }
  return true;
}

bool GltfWriter::write(const std::filesystem::path& path) const {
  // Only the exact extension .gltf gives JSON; any other, or none, gives the binary form.
  std::string bytes = path.extension() == ".gltf" ? gltf() : glb();
  if (bytes.empty()) return false;
  if (!files::atomic_write(path, bytes)) {
    log::f("MODEL", "cannot write %s", path.string());
    return false;
  }
  return true;
}

}  // namespace qv
