/*
 * Collects primitives into named meshes and turns keyed poses into animation tracks, all addressed
 * by bone name. Bones go straight into the writer, while meshes wait in a pending list until
 * finish() hands them over, so every part() and rigid() call has to come before it. Both feed the
 * same append step, which bakes the transform into the vertices. ClipBuilder needs only the
 * finished skeleton, from which it reads bone indices and rest positions.
 */
#include "platform/gfx3d/rig_builder.hpp"

#include <set>

namespace qv {

// The rightmost factor acts first on a vector: the Z turn, then X, then Y.
glm::quat euler_quat(glm::vec3 e) {
  return glm::angleAxis(e.y, glm::vec3(0, 1, 0)) * glm::angleAxis(e.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(e.z, glm::vec3(0, 0, 1));
}

// The parent is looked up by name at once, so parents have to be added before their children.
int RigBuilder::bone(const std::string& name, const std::string& parent, glm::vec3 offset) {
  BonePose p;
  p.position = offset;
  return writer.add_bone(name, parent.empty() ? -1 : writer.find_bone(parent), p);
}

// Column 3 of the rest matrix is its translation.
glm::vec3 RigBuilder::at(const std::string& b) const {
  return glm::vec3(writer.bone_rest_global(writer.find_bone(b))[3]);
}

// The first call for a name fixes `skinned` and `bone`; later calls find the entry by name alone.
// The reference points into the vector, so a later call that adds a mesh can invalidate it.
RigBuilder::Pending& RigBuilder::get(const std::string& name, bool skinned, const std::string& bone) {
  for (auto& p : meshes_)
    if (p.name == name) return p;
  auto m = std::make_shared<Mesh>();
  m->name = name;
  meshes_.push_back({name, m, skinned, bone});
  return meshes_.back();
}

namespace {

void append(Surface& dst, const Surface& src, const glm::mat4& xf, int bone, UvRect uv,
            const std::vector<std::pair<glm::vec3, UvRect>>& faces, bool skin) {
  // The inverse transpose keeps normals perpendicular to their faces under uneven scaling, where
  // the plain matrix would tilt them.
  glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(xf)));
  auto base = uint32_t(dst.positions.size());
  // A mirroring transform reverses the winding of triangles, so their last two indices are swapped
  // below to keep the front sides outward.
  bool flip = glm::determinant(glm::mat3(xf)) < 0;
  Surface flat;
  const Surface* s = &src;
  // The source is shared and const, so missing normals are made on a copy; from here on everything
  // is read through `s`.
  if (src.normals.size() != src.positions.size()) {
    flat = src;
    flat.make_flat_normals();
    s = &flat;
  }
  for (size_t v = 0; v < s->positions.size(); ++v) {
    glm::vec3 n = glm::normalize(nm * s->normals[v]);
    dst.positions.push_back(glm::vec3(xf * glm::vec4(s->positions[v], 1)));
    dst.normals.push_back(n);
    glm::vec2 u = v < s->uvs.size() ? s->uvs[v] : glm::vec2(0.5f);
    UvRect r = uv;
    // Directions are compared in the primitive's own space, before `xf` turns it. With unit
    // directions, 0.9 accepts normals within about 26 degrees, and the last match wins.
    glm::vec3 local_n = glm::normalize(s->normals[v]);
    for (const auto& [dir, fr] : faces)
      if (glm::dot(local_n, dir) > 0.9f) r = fr;
    // A rect from (0.5, 0) to (1, 0.5) takes uv (0.5, 0.5) to (0.75, 0.25).
    dst.uvs.push_back(r.at(u));
    if (skin) {
      dst.joints.emplace_back(float(bone), 0, 0, 0);
      dst.weights.emplace_back(1, 0, 0, 0);
    }
  }
  std::vector<uint32_t> idx = s->indices;
  // A surface without indices is read as consecutive triangles; one or two leftover vertices form
  // none.
  if (idx.empty())
    for (uint32_t i = 0; i < s->positions.size(); ++i) idx.push_back(i);
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    if (flip)
      dst.indices.insert(dst.indices.end(), {base + idx[i], base + idx[i + 2], base + idx[i + 1]});
    else
      dst.indices.insert(dst.indices.end(), {base + idx[i], base + idx[i + 1], base + idx[i + 2]});
  }
}

}  // namespace

void RigBuilder::part(const std::string& mesh, const MaterialPtr& m, const MeshPtr& prim, const glm::mat4& xf,
                      const std::string& bone, UvRect uv, const std::vector<std::pair<glm::vec3, UvRect>>& faces) {
  Pending& p = get(mesh, true, "");
  Surface* dst = nullptr;
  for (auto& s : p.mesh->surfaces)
    if (s.material == m) dst = &s;
  if (!dst) dst = &p.mesh->add_surface(m);
  for (const auto& s : prim->surfaces) append(*dst, s, xf, writer.find_bone(bone), uv, faces, true);
  p.mesh->changed();
}

void RigBuilder::rigid(const std::string& mesh, const std::string& bone, const MaterialPtr& m, const MeshPtr& prim,
                       const glm::mat4& xf, UvRect uv) {
  Pending& p = get(mesh, false, bone);
  if (p.mesh->surfaces.empty()) p.mesh->add_surface(m);
  // A rigid mesh keeps to one surface, with the material of its first call.
  for (const auto& s : prim->surfaces) append(p.mesh->surfaces[0], s, xf, 0, uv, {}, false);
  p.mesh->changed();
}

void RigBuilder::finish() {
  for (const auto& p : meshes_)
    if (p.skinned) writer.add_skinned_mesh(p.name, p.mesh);
  for (const auto& p : meshes_)
    if (!p.skinned) writer.add_mesh(p.name, p.mesh, writer.find_bone(p.bone), {});
  // Emptying the list keeps a second call from writing the same meshes again.
  meshes_.clear();
}

// Keys are kept in call order and not sorted, so they should be added by rising time.
ClipBuilder& ClipBuilder::key(float t, std::map<std::string, glm::vec3> turn, glm::vec3 hips) {
  keys_.push_back({t, std::move(turn), hips});
  return *this;
}

Animation ClipBuilder::build(const RigBuilder& rig) const {
  Animation a;
  a.name = name_;
  a.length = length_;
  a.loop = loop_;
  std::set<std::string> bones;
  bool hips = false;
  for (const auto& k : keys_) {
    for (const auto& [b, e] : k.turn) bones.insert(b);
    if (k.hips != glm::vec3(0.0f)) hips = true;
  }
  for (const auto& b : bones) {
    if (rig.bone_index(b) < 0) continue;
    AnimTrack tr;
    tr.target = b;
    tr.kind = AnimTrack::Kind::Rotation;
    for (const auto& k : keys_) {
      auto it = k.turn.find(b);
      // A bone turned in any key gets a value at every key; where it is unlisted that is a zero
      // turn, so it moves back to rest there.
      glm::quat q = euler_quat(it == k.turn.end() ? glm::vec3(0.0f) : it->second);
      tr.times.push_back(k.t);
      tr.values.emplace_back(q.x, q.y, q.z, q.w);
    }
    a.tracks.push_back(std::move(tr));
  }
  if (hips && rig.bone_index("hips") >= 0) {
    // Tracks hold positions relative to the parent, hence the subtraction of the root. With the
    // hips 0.95 above it, a key offset of -0.05 gives y = 0.9.
    glm::vec3 rest = rig.at("hips") - rig.at("root");
    AnimTrack tr;
    tr.target = "hips";
    tr.kind = AnimTrack::Kind::Position;
    for (const auto& k : keys_) {
      tr.times.push_back(k.t);
      glm::vec3 p = rest + k.hips;
      tr.values.emplace_back(p.x, p.y, p.z, 0);
    }
    a.tracks.push_back(std::move(tr));
  }
  return a;
}

}  // namespace qv
