// glTF loading through tinygltf. The implementation of tinygltf is compiled
// here; the stb image functions come from the stb library the 2D side links.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_INCLUDE_STB_IMAGE
#define TINYGLTF_NO_INCLUDE_STB_IMAGE_WRITE
#include <stb_image.h>
#include <stb_image_write.h>
#include <tiny_gltf.h>

#include "platform/gfx3d/model.hpp"

#include <algorithm>
#include <cstring>
#include <functional>

#include <glm/gtc/type_ptr.hpp>

#include "core/log.hpp"
#include "platform/anim/skeleton.hpp"
#include "platform/scene/visual.hpp"

namespace qv {

namespace {

// Reads an accessor as floats, `comps` per element (normalised integers are
// scaled to 0..1). False when the accessor or its buffer is out of bounds.
bool read_floats(const tinygltf::Model& g, int index, int comps, std::vector<float>& out, size_t* count = nullptr) {
  // `out` is emptied first and later zero-filled to `count * comps`, so a caller may reuse one
  // vector for several accessors. After a false result its contents mean nothing, as some failures
  // come after the fill.
  out.clear();
  if (index < 0 || size_t(index) >= g.accessors.size()) return false;
  const auto& a = g.accessors[size_t(index)];
  int have = tinygltf::GetNumComponentsInType(uint32_t(a.type));
  if (have <= 0) return false;
  size_t n = a.count;
  if (count) *count = n;
  // Components the accessor lacks stay zero: asking for 4 from a two-component accessor gives x,
  // y, 0, 0. Surplus components are dropped by the `min` in the loop below.
  out.assign(n * size_t(comps), 0.0f);
  if (a.bufferView < 0) return true;  // all zeros
  if (size_t(a.bufferView) >= g.bufferViews.size()) return false;
  const auto& v = g.bufferViews[size_t(a.bufferView)];
  if (v.buffer < 0 || size_t(v.buffer) >= g.buffers.size()) return false;
  const auto& buf = g.buffers[size_t(v.buffer)].data;
  int csize = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
  if (csize <= 0) return false;
  size_t elem = size_t(csize) * size_t(have);
  // A zero `byteStride` means the elements are tightly packed, so the step is one element. With
  // interleaved vertices the stride is larger and skips over the other attributes.
  size_t stride = v.byteStride ? v.byteStride : elem;
  size_t start = v.byteOffset + a.byteOffset;
  // The last element needs just its own bytes, not a whole stride. With start 100, stride 32,
  // elements of 12 bytes and n = 10, the last byte read ends at 100 + 288 + 12 = 400, which must
  // fit both the buffer and the view. The `n > 0` test keeps `n - 1` from wrapping round.
  if (n > 0 && (start + stride * (n - 1) + elem > buf.size() || start + stride * (n - 1) + elem > v.byteOffset + v.byteLength))
    return false;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char* p = buf.data() + start + stride * i;
    for (int c = 0; c < std::min(comps, have); ++c) {
      const unsigned char* q = p + size_t(c) * size_t(csize);
      float f = 0;
      switch (a.componentType) {
        // Values are copied out with `memcpy` because a stride or offset may leave them unaligned
        // for a direct float read.
        case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&f, q, 4); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: f = float(*q) / (a.normalized ? 255.0f : 1.0f); break;
        case TINYGLTF_COMPONENT_TYPE_BYTE: f = float(int8_t(*q)) / (a.normalized ? 127.0f : 1.0f); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          uint16_t s;
          std::memcpy(&s, q, 2);
          f = float(s) / (a.normalized ? 65535.0f : 1.0f);
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
          int16_t s;
          std::memcpy(&s, q, 2);
          f = float(s) / (a.normalized ? 32767.0f : 1.0f);
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
          uint32_t s;
          std::memcpy(&s, q, 4);
          f = float(s);
          break;
        }
        default: return false;
      }
      out[i * size_t(comps) + size_t(c)] = f;
    }
    // The same fill happens for three-component animation output read with comps 4; the animation
    // code in `convert` puts 0 there instead.
    if (comps == 4 && have == 3) out[i * 4 + 3] = 1.0f;  // colours without alpha
  }
  return true;
}

bool read_indices(const tinygltf::Model& g, int index, std::vector<uint32_t>& out) {
  std::vector<float> f;
  // Indices up to 2^24 survive the float trip; bigger ones are read directly.
  if (index < 0 || size_t(index) >= g.accessors.size()) return false;
  const auto& a = g.accessors[size_t(index)];
  // 32-bit indices are copied as they are, since a float has 24 bits of mantissa and would round
  // 16777217 to 16777216. Byte and short indices fit exactly and go through `read_floats` below.
  if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
    if (a.bufferView < 0 || size_t(a.bufferView) >= g.bufferViews.size()) return false;
    const auto& v = g.bufferViews[size_t(a.bufferView)];
    if (v.buffer < 0 || size_t(v.buffer) >= g.buffers.size()) return false;
    const auto& buf = g.buffers[size_t(v.buffer)].data;
    size_t stride = v.byteStride ? v.byteStride : 4;
    size_t start = v.byteOffset + a.byteOffset;
    if (a.count > 0 && start + stride * (a.count - 1) + 4 > buf.size()) return false;
    out.resize(a.count);
    for (size_t i = 0; i < a.count; ++i) std::memcpy(&out[i], buf.data() + start + stride * i, 4);
    return true;
  }
  if (!read_floats(g, index, 1, f)) return false;
  out.resize(f.size());
  for (size_t i = 0; i < f.size(); ++i) out[i] = uint32_t(f[i]);
  return true;
}

BonePose node_pose(const tinygltf::Node& n) {
  BonePose p;
  // A full matrix takes precedence over separate translation, rotation and scale. A temporary node
  // splits it into the three parts, because poses are stored that way. Both glTF and glm keep
  // matrices column by column, so the 16 numbers copy straight across.
  if (n.matrix.size() == 16) {
    glm::mat4 m;
    for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = float(n.matrix[size_t(i)]);
    Node3D tmp;
    tmp.set_local(m);
    p.position = tmp.position;
    p.rotation = tmp.rotation;
    p.scale = tmp.scale;
    return p;
  }
  if (n.translation.size() == 3) p.position = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
  // glTF stores a quaternion as x, y, z, w while this glm constructor takes w first, hence index 3
  // in front. [0, 0.7071, 0, 0.7071] becomes w = 0.7071, y = 0.7071, a quarter turn about Y.
  // Normalising removes rounding left in the file.
  if (n.rotation.size() == 4)
    p.rotation = glm::normalize(glm::quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
  if (n.scale.size() == 3) p.scale = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
  return p;
}

// glTF colour factors are linear, and the materials here take sRGB, so the three colour channels
// are clamped and converted. Alpha is coverage, not light, and passes through unchanged. A missing
// channel counts as 1, and a three-value colour such as the emissive factor gets `alpha`.
Color srgb_of(const std::vector<double>& f, float alpha = 1.0f) {
  auto c = [&](size_t i) { return i < f.size() ? linear_to_srgb(std::clamp(float(f[i]), 0.0f, 1.0f)) : 1.0f; };
  return {c(0), c(1), c(2), f.size() > 3 ? float(f[3]) : alpha};
}

std::shared_ptr<Model> convert(const tinygltf::Model& g, const std::string& what) {
  auto m = std::make_shared<Model>();
  m->name = what;
  // Textures from the embedded images.
  std::vector<TexturePtr> images(g.images.size());
  for (size_t i = 0; i < g.images.size(); ++i) {
    const auto& im = g.images[i];
    // A picture that can't be used leaves a null entry instead of being removed, so `images` keeps
    // the same indices as `g.images` and the texture lookups below stay right.
    if (im.width <= 0 || im.height <= 0 || im.image.empty()) continue;
    Image img(im.width, im.height, 4);
    if (im.component == 4 && im.bits == 8 && im.image.size() >= img.pixels.size()) {
      std::memcpy(img.pixels.data(), im.image.data(), img.pixels.size());
    } else if (im.component == 3 && im.bits == 8 && im.image.size() >= size_t(im.width) * im.height * 3) {
      // RGB is widened to opaque RGBA: pixel 2 is read from bytes 6 to 8 and written to bytes 8 to
      // 10, with 255 in byte 11.
      for (size_t p = 0; p < size_t(im.width) * im.height; ++p) {
        std::memcpy(&img.pixels[p * 4], &im.image[p * 3], 3);
        img.pixels[p * 4 + 3] = 255;
      }
    } else {
      continue;
    }
    images[i] = Texture::from_image(img, {true, false, true});
  }
  // A material names a texture, and the texture names an image, so the lookup takes two steps. An
  // index out of range at either step gives null, and the material then has no picture.
  auto texture_of = [&](int tex) -> TexturePtr {
    if (tex < 0 || size_t(tex) >= g.textures.size()) return nullptr;
    int src = g.textures[size_t(tex)].source;
    return src >= 0 && size_t(src) < images.size() ? images[size_t(src)] : nullptr;
  };
  for (const auto& gm : g.materials) {
    auto mat = std::make_shared<Material>();
    mat->name = gm.name;
    const auto& pbr = gm.pbrMetallicRoughness;
    mat->albedo = srgb_of(pbr.baseColorFactor);
    mat->roughness = float(pbr.roughnessFactor);
    mat->metallic = float(pbr.metallicFactor);
    mat->albedo_texture = texture_of(pbr.baseColorTexture.index);
    mat->both_faces = gm.doubleSided;
    if (gm.alphaMode == "BLEND") mat->blend = BlendMode::Alpha;
    // An all-zero emissive factor is glTF's default and leaves emission off. The strength
    // extension is read inside this branch, so a strength without a colour has no effect.
    if (gm.emissiveFactor.size() == 3 && (gm.emissiveFactor[0] > 0 || gm.emissiveFactor[1] > 0 || gm.emissiveFactor[2] > 0)) {
      mat->emission_on = true;
      mat->emission = srgb_of(gm.emissiveFactor);
      auto it = gm.extensions.find("KHR_materials_emissive_strength");
      if (it != gm.extensions.end() && it->second.Has("emissiveStrength") &&
          it->second.Get("emissiveStrength").IsNumber())
        mat->emission_energy = float(it->second.Get("emissiveStrength").GetNumberAsDouble());
    }
    if (gm.extensions.count("KHR_materials_unlit")) mat->unshaded = true;
    // One material is pushed for each one in the file, in the same order, because primitives refer
    // to them by index.
    m->materials.push_back(mat);
  }
  for (const auto& gm : g.meshes) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = gm.name;
    mesh->from_model = true;
    for (const auto& pr : gm.primitives) {
      // Points, lines and fans are skipped. The -1 is the value a tinygltf primitive holds when no
      // mode has been set, and it is taken as triangles.
      if (pr.mode != TINYGLTF_MODE_TRIANGLES && pr.mode != TINYGLTF_MODE_TRIANGLE_STRIP && pr.mode != -1) continue;
      auto pos = pr.attributes.find("POSITION");
      if (pos == pr.attributes.end()) continue;
      Surface s;
      s.primitive = pr.mode == TINYGLTF_MODE_TRIANGLE_STRIP ? PrimitiveType::TriangleStrip : PrimitiveType::Triangles;
      std::vector<float> f;
      size_t n = 0;
      // From here on, broken data throws instead of returning. `load_memory` catches it, logs the
      // reason and returns null, so no half-converted model gets out.
      if (!read_floats(g, pos->second, 3, f, &n)) throw std::runtime_error("bad POSITION accessor");
      s.positions.resize(n);
      // Each position is three 4-byte floats, 12 bytes, copied as one block; this relies on the
      // vector type having no padding.
      std::memcpy(s.positions.data(), f.data(), n * 12);
      // Copies one optional attribute. An absent one leaves `dst` empty, while one whose count
      // differs from the positions' is an error, since every vertex array is indexed alike. The
      // element type of `dst` must be exactly `comps` floats, or the block copy would go wrong.
      auto get = [&](const char* key, int comps, auto& dst) {
        auto it = pr.attributes.find(key);
        if (it == pr.attributes.end()) return;
        size_t k = 0;
        if (!read_floats(g, it->second, comps, f, &k) || k != n) throw std::runtime_error(std::string("bad ") + key);
        dst.resize(n);
        std::memcpy(dst.data(), f.data(), n * size_t(comps) * 4);
      };
      get("NORMAL", 3, s.normals);
      get("COLOR_0", 4, s.colors);
      get("TEXCOORD_0", 2, s.uvs);
      get("JOINTS_0", 4, s.joints);
      get("WEIGHTS_0", 4, s.weights);
      if (pr.indices >= 0) {
        if (!read_indices(g, pr.indices, s.indices)) throw std::runtime_error("bad indices");
        // Every index is checked against the vertex count here, so code that follows the indices
        // later can't reach past the vertex arrays.
        for (uint32_t i : s.indices)
          if (i >= n) throw std::runtime_error("index out of range");
      }
      if (pr.material >= 0 && size_t(pr.material) < m->materials.size()) s.material = m->materials[size_t(pr.material)];
      mesh->surfaces.push_back(std::move(s));
    }
    mesh->changed();
    // The mesh is added even when all its primitives were skipped, because nodes refer to meshes
    // by index.
    m->meshes.push_back(mesh);
  }

  // Nodes, and the first skin as the one skeleton.
  m->nodes_.resize(g.nodes.size());
  std::vector<int> parent(g.nodes.size(), -1);
  for (size_t i = 0; i < g.nodes.size(); ++i) {
    const auto& n = g.nodes[i];
    auto& d = m->nodes_[i];
    // An unnamed node takes the name of its mesh, if it has one; otherwise the name stays empty.
    d.name = n.name.empty() ? (n.mesh >= 0 && size_t(n.mesh) < g.meshes.size() ? g.meshes[size_t(n.mesh)].name : "") : n.name;
    d.local = node_pose(n);
    d.mesh = n.mesh >= 0 && size_t(n.mesh) < m->meshes.size() ? n.mesh : -1;
    d.skinned = n.skin >= 0 && !g.skins.empty();
    for (int c : n.children) {
      // A node may have one parent at most and can't be its own child. This keeps the later
      // recursive walks on a tree.
      if (c < 0 || size_t(c) >= g.nodes.size() || parent[size_t(c)] >= 0 || size_t(c) == i) throw std::runtime_error("bad node tree");
      parent[size_t(c)] = int(i);
      d.children.push_back(c);
    }
  }
  int scene = g.defaultScene >= 0 && size_t(g.defaultScene) < g.scenes.size() ? g.defaultScene : 0;
  if (!g.scenes.empty()) {
    // A scene entry that also has a parent is dropped here, as it is reached through that parent;
    // keeping it would make it count as visited twice.
    for (int r : g.scenes[size_t(scene)].nodes)
      if (r >= 0 && size_t(r) < g.nodes.size() && parent[size_t(r)] < 0) m->roots_.push_back(r);
  } else {
    for (size_t i = 0; i < g.nodes.size(); ++i)
      if (parent[i] < 0) m->roots_.push_back(int(i));
  }
  // A node reached twice (a cycle) is a broken file.
  {
    // Since each node has at most one parent, a second visit means the scene lists the same root
    // twice. A closed ring has no parentless node, so it gets no root and is left out of the walk.
    // The depth limit of 256 also bounds the recursion of `order` and `build`, which follow the
    // same tree.
    std::vector<char> seen(g.nodes.size(), 0);
    std::function<void(int, int)> visit = [&](int i, int depth) {
      if (seen[size_t(i)] || depth > 256) throw std::runtime_error("node cycle");
      seen[size_t(i)] = 1;
      for (int c : m->nodes_[size_t(i)].children) visit(c, depth + 1);
    };
    for (int r : m->roots_) visit(r, 0);
  }
  if (!g.skins.empty()) {
    const auto& sk = g.skins[0];
    std::vector<char> is_joint(g.nodes.size(), 0);
    for (int j : sk.joints) {
      if (j < 0 || size_t(j) >= g.nodes.size()) throw std::runtime_error("bad joint");
      is_joint[size_t(j)] = 1;
    }
    // Bones in tree order, so a parent always comes first.
    std::function<void(int, int, glm::mat4)> order = [&](int i, int bone_parent, glm::mat4 above) {
      // `above` gathers the transforms of the plain nodes over a root bone, and `bone_parent` is
      // the nearest bone higher up, or -1. If a plain node moved by (0, 1, 0) holds the first
      // joint, that bone's `base` is the (0, 1, 0) move and its `rest` is the joint's own local
      // pose. Below a bone the gathering starts again from identity, because the skeleton applies
      // the parent bone itself.
      auto& d = m->nodes_[size_t(i)];
      int me = bone_parent;
      glm::mat4 here = above * d.local.matrix();
      if (is_joint[size_t(i)]) {
        Model::BoneDesc b;
        // An unnamed joint gets a name from its node index, such as "bone7". Animation tracks and
        // attachments take the name from `bones_`, so they agree with it.
        b.name = d.name.empty() ? "bone" + std::to_string(i) : d.name;
        b.parent = bone_parent;
        b.rest = d.local;
        b.base = bone_parent < 0 ? above : glm::mat4(1.0f);
        b.node = i;
        // The index is taken before the push, so it is the place the bone is about to occupy.
        // Setting `d.bone` also marks the node as a joint for the animation code and for `build`.
        d.bone = int(m->bones_.size());
        me = d.bone;
        m->bones_.push_back(b);
        here = glm::mat4(1.0f);
      }
      for (int c : d.children) order(c, me, me >= 0 ? here : above * d.local.matrix());
    };
    for (int r : m->roots_) order(r, -1, glm::mat4(1.0f));
    auto skin = std::make_shared<Skin>();
    std::vector<float> ibm;
    // Without usable inverse bind matrices each joint keeps identity, which is glTF's own default.
    bool have_ibm = sk.inverseBindMatrices >= 0 && read_floats(g, sk.inverseBindMatrices, 16, ibm) &&
                    ibm.size() >= sk.joints.size() * 16;
    for (size_t j = 0; j < sk.joints.size(); ++j) {
      // Vertex joints number the skin's joint list, not the bones, so this list must keep the
      // file's order. If the joints are nodes 5 and 3, and 3 is the parent of 5, node 3 becomes
      // bone 0 and node 5 bone 1, and `skin->bones` is {1, 0}. A joint outside the chosen scene
      // was not visited and gives -1.
      int b = m->nodes_[size_t(sk.joints[j])].bone;
      skin->bones.push_back(b);
      glm::mat4 inv(1.0f);
      if (have_ibm) std::memcpy(glm::value_ptr(inv), &ibm[j * 16], 64);
      skin->inverse_binds.push_back(inv);
    }
    m->skin_ = skin;
    if (sk.joints.size() > 64)
      log::f("MODEL", "%s has %d joints; only the first 64 deform the mesh", what, int(sk.joints.size()));
  }
  // Animations: channels on joints drive bones, others drive nodes by name.
  for (size_t ai = 0; ai < g.animations.size(); ++ai) {
    const auto& ga = g.animations[ai];
    auto anim = std::make_shared<Animation>();
    anim->name = ga.name.empty() ? "anim" + std::to_string(ai) : ga.name;
    for (const auto& ch : ga.channels) {
      // A channel with a bad sampler or without a valid target node is skipped, and the rest of
      // the animation still loads. Unreadable key data further down fails the whole model.
      if (ch.sampler < 0 || size_t(ch.sampler) >= ga.samplers.size()) continue;
      if (ch.target_node < 0 || size_t(ch.target_node) >= g.nodes.size()) continue;
      const auto& sm = ga.samplers[size_t(ch.sampler)];
      AnimTrack tr;
      const auto& nd = m->nodes_[size_t(ch.target_node)];
      // Joints are addressed by bone name, which may be a generated one, and other nodes by their
      // own name.
      tr.target = nd.bone >= 0 ? m->bones_[size_t(nd.bone)].name : nd.name;
      int comps = 3;
      if (ch.target_path == "translation") tr.kind = AnimTrack::Kind::Position;
      else if (ch.target_path == "rotation") { tr.kind = AnimTrack::Kind::Rotation; comps = 4; }
      else if (ch.target_path == "scale") tr.kind = AnimTrack::Kind::Scale;
      else continue;
      tr.step = sm.interpolation == "STEP";
      bool cubic = sm.interpolation == "CUBICSPLINE";
      std::vector<float> t, v;
      // Output is read four wide for every kind, so three-component positions and scales share the
      // layout of rotations.
      if (!read_floats(g, sm.input, 1, t) || !read_floats(g, sm.output, 4, v)) throw std::runtime_error("bad sampler");
      // A cubic spline stores three values per key: in-tangent, value, out-tangent. The middle one
      // is kept and the tangents are dropped. Key 2 therefore starts at float (2 * 3 + 1) * 4 =
      // 28, against 2 * 4 = 8 for other samplers.
      size_t per = cubic ? 3 : 1;
      if (v.size() / 4 < t.size() * per) throw std::runtime_error("short sampler output");
      for (size_t k = 0; k < t.size(); ++k) {
        tr.times.push_back(t[k]);
        const float* p = &v[(k * per + (cubic ? 1 : 0)) * 4];
        glm::vec4 val(p[0], p[1], p[2], comps == 4 ? p[3] : 0.0f);
        tr.values.push_back(val);
        // The animation lasts until the latest key of any of its tracks.
        anim->length = std::max(anim->length, t[k]);
      }
      anim->tracks.push_back(std::move(tr));
    }
    // The map is keyed by name, so of two animations with the same name the later one stays.
    m->animations[anim->name] = anim;
  }
  return m;
}

}  // namespace

// The first match wins when several materials share a name; null when there is none.
MaterialPtr Model::material(std::string_view n) const {
  for (const auto& mt : materials)
    if (mt && mt->name == n) return mt;
  return nullptr;
}

std::shared_ptr<const Model> Model::load_memory(std::string_view bytes, std::string_view what,
                                               const std::filesystem::path& base_dir) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model g;
  std::string err, warn;
  bool ok = false;
  std::string label(what);
  // A binary glTF header alone takes 12 bytes, so anything shorter is turned away before the
  // parser sees it.
  if (bytes.size() < 12) {
    log::f("MODEL", "cannot load %s: too short to be a model", label);
    return nullptr;
  }
  try {
    // The leading magic bytes decide between binary and text, so a wrong file ending doesn't
    // matter.
    if (bytes.substr(0, 4) == "glTF")
      ok = loader.LoadBinaryFromMemory(&g, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                       unsigned(bytes.size()), base_dir.string());
    else
      ok = loader.LoadASCIIFromString(&g, &err, &warn, bytes.data(), unsigned(bytes.size()), base_dir.string());
  } catch (const std::exception& e) {
    err = e.what();
    ok = false;
  }
  if (!ok) {
    // The parser may report several lines; just the first is kept so that a failure stays one log
    // line.
    std::string first = err.substr(0, err.find('\n'));
    log::f("MODEL", "cannot load %s: %s", label, first.empty() ? std::string("not a glTF file") : first);
    return nullptr;
  }
  try {
    auto m = convert(g, label);
    return m;
  } catch (const std::exception& e) {
    log::f("MODEL", "cannot load %s: %s", label, std::string(e.what()));
    return nullptr;
  }
}

std::shared_ptr<const Model> Model::load(const std::filesystem::path& path) {
  std::error_code ec;
  // The `error_code` overload reports a failed lookup as false instead of throwing.
  if (!std::filesystem::is_regular_file(path, ec)) {
    log::f("MODEL", "cannot load %s: no such file", path.string());
    return nullptr;
  }
  std::string bytes;
  {
    FILE* f = std::fopen(path.string().c_str(), "rb");
    if (!f) {
      log::f("MODEL", "cannot load %s: unreadable", path.string());
      return nullptr;
    }
    char buf[65536];
    size_t k;
    while ((k = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, k);
    std::fclose(f);
  }
  auto m = load_memory(bytes, path.string(), path.parent_path());
  if (!m) return nullptr;
  // `load_memory` named the model after the full path; the stem replaces it and becomes the name
  // of each instance's root node. Casting away const is allowed because the object was made as a
  // plain `Model`, and nobody else holds it yet.
  auto named = std::const_pointer_cast<Model>(m);
  named->name = path.stem().string();
  return m;
}

std::shared_ptr<Node3D> Model::instance_or_empty(const std::filesystem::path& path) {
  auto m = load(path);
  if (m) return m->instance();
  return std::make_shared<Node3D>(path.stem().string());
}

void Model::build(Node3D& parent, int i, Node3D* skel, std::shared_ptr<Node>* skel_ref,
                  const std::shared_ptr<Node3D>& root) const {
  const NodeDesc& d = nodes_[size_t(i)];
  // A joint gets no node of its own, as the skeleton already has it as a bone. Child joints are
  // passed over in the same way, while plain children go under the bone's attachment so that they
  // follow it.
  if (d.bone >= 0 && skel) {
    auto* sk = static_cast<Skeleton*>(skel);
    for (int c : d.children) {
      if (nodes_[size_t(c)].bone >= 0) {
        build(parent, c, skel, skel_ref, root);
        continue;
      }
      std::string bname = bones_[size_t(d.bone)].name;
      std::string aname = bname;
      std::replace(aname.begin(), aname.end(), '.', '_');
      // An attachment made for an earlier child is found by name and reused, so several plain
      // nodes on one bone share it.
      auto* att = sk->find_as<BoneAttachment>(aname, false);
      if (!att) {
        auto a = std::make_shared<BoneAttachment>(bname, aname);
        sk->add_child(a);
        att = a.get();
      }
      build(*att, c, skel, skel_ref, root);
    }
    return;
  }
  std::shared_ptr<Node3D> node;
  if (d.mesh >= 0) {
    auto mi = std::make_shared<MeshInstance>(meshes[size_t(d.mesh)], d.name);
    // A skinned mesh goes directly under the skeleton without its local pose, since in glTF the
    // joints place such a mesh and its node's own transform is ignored. Other meshes keep their
    // place in the tree.
    if (d.skinned && skel && skin_) {
      mi->skin = skin_;
      mi->skeleton = *skel_ref;
      skel->add_child(mi);
    } else {
      mi->position = d.local.position;
      mi->rotation = d.local.rotation;
      mi->scale = d.local.scale;
      parent.add_child(mi);
    }
    node = mi;
  } else {
    node = std::make_shared<Node3D>(d.name);
    node->position = d.local.position;
    node->rotation = d.local.rotation;
    node->scale = d.local.scale;
    parent.add_child(node);
  }
  for (int c : d.children) build(*node, c, skel, skel_ref, root);
}

std::shared_ptr<Node3D> Model::instance() const {
  auto root = std::make_shared<Node3D>(name);
  std::shared_ptr<Node> skel_ref;
  Skeleton* skel = nullptr;
  // The skeleton is complete before any node is built, because `build` looks up attachments in it
  // and hands it to the skinned meshes. Bones are added parent first, so each parent index already
  // exists.
  if (!bones_.empty()) {
    auto sk = std::make_shared<Skeleton>("Skeleton");
    for (const auto& b : bones_) {
      int bi = sk->add_bone(b.name, b.parent, b.rest);
      sk->bones[size_t(bi)].base = b.base;
    }
    root->add_child(sk);
    skel = sk.get();
    skel_ref = sk;
  }
  for (int r : roots_) build(*root, r, skel, &skel_ref, root);
  // The pose is announced after the walk, when the bone bases are set and all attachments and
  // skinned meshes are in place.
  if (skel) skel->pose_changed();
  if (!animations.empty()) {
    auto ap = std::make_shared<AnimationPlayer>();
    ap->library = animations;
    ap->root = root;
    root->add_child(ap);
  }
  return root;
}

}  // namespace qv
