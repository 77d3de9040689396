// The character half of the art kit: skin materials, body merging, head
// pieces, the falcon and the builder itself.
#include <algorithm>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "view/art/art.hpp"
#include "view/art/art_caches.hpp"

namespace qv {

namespace {

// A missing key or a value that isn't an array counts as not listed, and entries that aren't text
// are passed over. The match is exact, case included.
bool has_name(const Json& look, const char* key, const std::string& name) {
  auto it = look.find(key);
  if (it == look.end() || !it->is_array()) return false;
  for (const auto& v : *it)
    if (v.is_string() && v.get<std::string>() == name) return true;
  return false;
}

// A value of the wrong type is treated like a missing one, so a bad look entry falls back to `def`
// instead of throwing.
std::string str(const Json& look, const char* key, const std::string& def = "") {
  auto it = look.find(key);
  return it != look.end() && it->is_string() ? it->get<std::string>() : def;
}

// Needs a JSON true: a 1 or the text "true" reads as false.
bool flag(const Json& look, const char* key) {
  auto it = look.find(key);
  return it != look.end() && it->is_boolean() && it->get<bool>();
}

float number(const Json& v, float def) { return v.is_number() ? v.get<float>() : def; }

// Fewer than three entries gives the zero vector, entries past the third are ignored, and a
// component that isn't a number becomes 0.
glm::vec3 vec(const Json& v) {
  if (!v.is_array() || v.size() < 3) return glm::vec3(0.0f);
  return {number(v[0], 0), number(v[1], 0), number(v[2], 0)};
}

// Position, then the Euler turn (yaw, pitch, roll order of Node3D), then scale.
glm::mat4 place_of(glm::vec3 pos, glm::vec3 euler, float scale) {
  // A throwaway node composes the matrix, so a placement here turns and scales exactly as a scene
  // node with the same values would.
  Node3D t;
  t.position = pos;
  t.set_euler(euler);
  t.scale = glm::vec3(scale);
  return t.local();
}

// The node must already be owned by a shared_ptr and really be a Node3D, since the cast is
// unchecked.
std::shared_ptr<Node3D> ref3(Node* n) {
  return n ? std::static_pointer_cast<Node3D>(n->shared_from_this()) : nullptr;
}

// The hand slot node of the instance, made on the bone when missing.
std::shared_ptr<Node3D> slot(Node3D& inst, Skeleton* skel, const char* node_name, const char* bone) {
  // A slot that came with the model is reused, so kept hand items and newly added ones hang under
  // the same node.
  if (Node* n = inst.find(node_name)) return ref3(n);
  if (!skel) return nullptr;
  auto att = std::make_shared<BoneAttachment>(bone, node_name);
  skel->add_child(att);
  att->follow();
  return att;
}

}  // namespace

// The texture name alone is the key, so looks sharing a texture get the very same material
// pointer. _join_body groups by that pointer. The first base seen for a texture supplies whatever
// isn't overwritten below.
MaterialPtr Art::_skin_mat(const MaterialPtr& base, const std::string& tex_name) {
  auto& c = art_caches();
  auto it = c.skins.find(tex_name);
  if (it != c.skins.end()) return it->second;
  // The base belongs to the cached model that its instances share, so the changes go on a copy.
  MaterialPtr m = base->copy();
  // When the picture can't be loaded, the copy keeps the base's own texture and is still cached
  // under this name, so the load isn't tried again.
  if (TexturePtr t = Texture::load(file(std::string(CHARS) + tex_name + ".png"), {true, true, false}))
    m->albedo_texture = t;
  m->name = tex_name;
  m->roughness = 1.0f;
  m->metallic = 0.0f;
  m->specular = 0.0f;
  c.skins[tex_name] = m;
  return m;
}

// `place` is given in the skeleton's space at the rest pose, not relative to the bone. Undoing the
// bone's rest transform makes the piece sit at `place` at rest and move with the bone afterwards.
// For an unturned bone resting at height 1.2, a place at height 2.0 becomes a local height of 0.8.
std::shared_ptr<BoneAttachment> Art::_attach(Skeleton& skel, const std::string& bone,
                                             const std::shared_ptr<Node3D>& piece, const glm::mat4& place) {
  // The piece's name goes into the attachment's name, as in "sack@chest", so a piece has to be
  // named before it gets here.
  auto att = std::make_shared<BoneAttachment>(bone, piece->name + "@" + bone);
  skel.add_child(att);
  att->follow();
  int b = skel.find_bone(bone);
  // For an unknown bone the rest is the identity, and `place` is used as it stands.
  glm::mat4 rest = b >= 0 ? skel.bone_rest_global(b) : glm::mat4(1.0f);
  piece->set_local(glm::inverse(rest) * place);
  att->add_child(piece);
  return att;
}

// Replaces skinned meshes that share a material with one mesh, to save draws. It has to run after
// hiding and reskinning: it merges whatever meshes are left and groups them by the overrides set
// by then.
void Art::_join_body(Skeleton& skel, const std::string& model) {
  struct Part {
    MeshInstance* mi;
    MaterialPtr mat;
  };
  // Parts are collected first because the merge below frees some of these children and adds new
  // ones.
  std::vector<Part> parts;
  skel.for_children([&](Node& n) {
    if (n.kind() != NodeKind::Mesh) return;
    auto& mi = static_cast<MeshInstance&>(n);
    // Unskinned meshes and those with several surfaces stay separate nodes.
    if (!mi.skin || !mi.mesh || mi.mesh->surfaces.size() != 1) return;
    MaterialPtr m = mi.surface_override(0) ? mi.surface_override(0) : mi.mesh->surfaces[0].material;
    if (m) parts.push_back({&mi, m});
  });
  // Groups in order of first appearance.
  std::vector<std::pair<MaterialPtr, std::vector<MeshInstance*>>> groups;
  // A list searched by pointer, not a map ordered by address, keeps the order of the new bodies
  // the same from run to run.
  for (const auto& p : parts) {
    auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& x) { return x.first == p.mat; });
    if (g == groups.end()) {
      groups.push_back({p.mat, {}});
      g = groups.end() - 1;
    }
    g->second.push_back(p.mi);
  }
  auto& c = art_caches();
  for (auto& [mat, list] : groups) {
    // A material used by one mesh gains nothing from merging, so that mesh stays as it is.
    if (list.size() < 2) continue;
    char id[32];
    std::snprintf(id, sizeof id, "%p", static_cast<const void*>(mat.get()));
    std::string key = model + "|" + id;
    // Two looks of one model may hide different parts; with the part names in the key, they don't
    // get each other's body.
    for (MeshInstance* mi : list) key += "|" + mi->name;
    MeshPtr merged;
    auto it = c.bodies.find(key);
    if (it != c.bodies.end()) {
      merged = it->second;
    } else {
      merged = std::make_shared<Mesh>();
      merged->name = "Body";
      merged->from_model = true;
      Surface& dst = merged->add_surface(mat);
      for (MeshInstance* mi : list) {
        const Surface& src = mi->mesh->surfaces[0];
        glm::mat4 t = mi->local();
        // The inverse transpose keeps normals perpendicular to the surface even when a part is
        // scaled unevenly.
        glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(t)));
        // Indices of each part shift by the vertices already merged: after a first part of 100
        // vertices, index 5 of the second becomes 105.
        auto base = uint32_t(dst.positions.size());
        size_t n = src.positions.size();
        for (size_t v = 0; v < n; ++v) {
          dst.positions.push_back(glm::vec3(t * glm::vec4(src.positions[v], 1)));
          // Missing attributes get fillers so that the arrays stay as long as the positions. A
          // vertex without weights hangs fully on its first joint.
          dst.normals.push_back(v < src.normals.size() ? glm::normalize(nm * src.normals[v]) : glm::vec3(0, 1, 0));
          dst.uvs.push_back(v < src.uvs.size() ? src.uvs[v] : glm::vec2(0));
          dst.joints.push_back(v < src.joints.size() ? src.joints[v] : glm::vec4(0));
          dst.weights.push_back(v < src.weights.size() ? src.weights[v] : glm::vec4(1, 0, 0, 0));
        }
        if (src.indices.empty())
          for (uint32_t k = 0; k < n; ++k) dst.indices.push_back(base + k);
        else
          for (uint32_t k : src.indices) dst.indices.push_back(base + k);
      }
      merged->changed();
      c.bodies[key] = merged;
    }
    auto body = std::make_shared<MeshInstance>(merged, "Body");
    // Joint numbers were copied without remapping, so the parts of a group must share the first
    // part's skin and skeleton.
    body->skin = list.front()->skin;
    body->skeleton = list.front()->skeleton;
    body->set_surface_override(0, mat);
    // The old parts are freed last, after their names, geometry, skin and skeleton have been read.
    for (MeshInstance* mi : list) mi->free();
    skel.add_child(body);
  }
}

std::shared_ptr<Node3D> Art::_turban(Color col, Color band) {
  return gear("gear_turban", Json{{"tint_main", hex(col)}, {"tint_band", hex(band)}, {"tint_jewel", hex(band)}});
}

std::shared_ptr<Node3D> Art::_helmet(Color col, Color band) {
  // A shade at 84% of the main colour: a channel of 0.5 becomes 0.42. Alpha is set to full.
  Color dark(col.r * 0.84f, col.g * 0.84f, col.b * 0.84f, 1.0f);
  return gear("gear_helmet", Json{{"tint_main", hex(col)}, {"tint_band", hex(band)}, {"tint_main_dark", hex(dark)}});
}

std::shared_ptr<Node> Art::_falcon_parts() {
  auto root = std::make_shared<Node3D>("falcon");
  Color body = Color::rgb(0x6B4A2E);
  // The squash stretches the body along z: 0.16 * 1.5 gives a half length of 0.24, against 0.128
  // across. The head and beak lie toward +z, the tail toward -z, and the wings mirror each other
  // in x and in their angles.
  ball(*root, 0.16f, {0, 0, 0}, body, {0.8f, 0.8f, 1.5f});
  ball(*root, 0.1f, {0, 0.07f, 0.2f}, Color::rgb(0xF3EAD6));
  prism(*root, {0.1f, 0.08f, 0.1f}, {0, 0.06f, 0.32f}, Color::rgb(0xF2C14E), glm::vec3(90, 0, 0));
  box(*root, {0.5f, 0.03f, 0.2f}, {0.3f, 0.03f, -0.02f}, body, glm::vec3(0, -12, 12));
  box(*root, {0.5f, 0.03f, 0.2f}, {-0.3f, 0.03f, -0.02f}, body, glm::vec3(0, 12, -12));
  box(*root, {0.14f, 0.02f, 0.2f}, {0, 0, -0.3f}, Color::rgb(0x3A281A));
  return root;
}

std::shared_ptr<Node3D> Art::falcon() { return fused("falcon", [] { return _falcon_parts(); }); }

Character Art::character(std::string_view def_id, std::string_view skin) {
  Character out;
  // 1. The look.
  out.look = look_of(def_id, skin);
  // An unknown id still yields an empty look and an empty named node, so callers can use both
  // without a null check; the player, held slot and drum stay null.
  if (!out.look) {
    log::f("ART", "no look for %s", std::string(def_id));
    out.look = std::make_shared<const Json>(Json::object());
    out.node = std::make_shared<Node3D>(std::string(def_id));
    return out;
  }
  const Json& look = *out.look;
  const std::string model = str(look, "model");

  // 2. An instance of the model, its skeleton and player.
  std::shared_ptr<Node3D> inst = instance(std::string(CHARS) + model + ".glb");
  Skeleton* skel = nullptr;
  inst->walk([&](Node& n) {
    // The first skeleton and the first player met in the walk are the ones used.
    if (!skel) skel = dynamic_cast<Skeleton*>(&n);
    if (!out.anim)
      if (auto* ap = dynamic_cast<AnimationPlayer*>(&n))
        out.anim = std::static_pointer_cast<AnimationPlayer>(ap->shared_from_this());
    return true;
  });

  // 3. Hidden meshes and hand items go; textures and glow are set.
  const std::string tex = str(look, "tex");
  const Json* tex_for = look.contains("tex_for") && look["tex_for"].is_object() ? &look["tex_for"] : nullptr;
  const std::string glow = str(look, "glow");
  for (MeshInstance* mi : meshes(*inst)) {
    if (mi->is_freed()) continue;
    Node* p = mi->parent();
    // The prefix test covers the right and the left slot alike.
    bool in_hand = p && dynamic_cast<BoneAttachment*>(p) && p->name.rfind("handslot", 0) == 0;
    // The two lists work in opposite ways: a mesh in a hand goes unless "keep" names it, while any
    // other mesh stays unless "hide" names it. A name in both lists is removed.
    if (has_name(look, "hide", mi->name) || (in_hand && !has_name(look, "keep", mi->name))) {
      mi->free();
      continue;
    }
    if (!mi->mesh) continue;
    for (size_t s = 0; s < mi->mesh->surfaces.size(); ++s) {
      const MaterialPtr& m = mi->mesh->surfaces[s].material;
      // Surfaces drawn by their own shader keep it.
      if (!m || m->shader) continue;
      if (m->name == "Glow") {
        // An override touches this instance alone; the mesh is shared with other instances of the
        // model. A Glow surface never takes the skin texture, even when the look sets no glow.
        if (!glow.empty()) mi->set_surface_override(s, flat(color(glow), 2.6f));
      } else if (m->albedo_texture) {
        // The mesh's own entry in "tex_for" wins over "tex". If the result is empty, the surface
        // keeps the model's material.
        std::string t = tex;
        if (tex_for && tex_for->contains(mi->name) && (*tex_for)[mi->name].is_string())
          t = (*tex_for)[mi->name].get<std::string>();
        if (!t.empty()) mi->set_surface_override(s, _skin_mat(m, t));
      }
    }
  }

  // 4. One drawn body mesh per material.
  if (skel) _join_body(*skel, model);

  // 5, 6. Hand items.
  std::shared_ptr<Node3D> right_slot, left_slot;
  if (look.contains("right") || look.contains("hand") || look.contains("weapon")) {
    right_slot = slot(*inst, skel, "handslot_r", "handslot.r");
    if (right_slot) {
      // "right" carries a full file name with its extension, while "hand" and "left" give a bare
      // name that gets ".glb" added.
      if (look.contains("right") && look["right"].is_string())
        right_slot->add_child(instance(std::string(PROPS) + look["right"].get<std::string>()));
      if (look.contains("hand") && look["hand"].is_array() && !look["hand"].empty() && look["hand"][0].is_string()) {
        const Json& h = look["hand"];
        auto piece = instance(std::string(TRAIL) + h[0].get<std::string>() + ".glb");
        // The entry reads as name, scale, turn; the last two may be left out and default to 1 and
        // 0.
        piece->scale = glm::vec3(h.size() > 1 ? number(h[1], 1) : 1.0f);
        if (h.size() > 2) piece->rotate_y(number(h[2], 0));
        right_slot->add_child(piece);
      }
      if (look.contains("weapon") && look["weapon"].is_string()) right_slot->add_child(weapon(look["weapon"].get<std::string>()));
    }
  }
  if (look.contains("left") && look["left"].is_array() && !look["left"].empty() && look["left"][0].is_string()) {
    left_slot = slot(*inst, skel, "handslot_l", "handslot.l");
    if (left_slot) {
      const Json& l = look["left"];
      auto piece = instance(std::string(TRAIL) + l[0].get<std::string>() + ".glb");
      piece->scale = glm::vec3(l.size() > 1 ? number(l[1], 1) : 1.0f);
      left_slot->add_child(piece);
    }
  }

  if (skel) {
    // 7. Gear on bones.
    if (look.contains("gear") && look["gear"].is_array())
      for (const Json& g : look["gear"]) {
        // A row is bone, model name, position, turn, scale. Short rows or ones without text names
        // are skipped, and the rest of the list still applies.
        if (!g.is_array() || g.size() < 5 || !g[0].is_string() || !g[1].is_string()) continue;
        std::string name = g[1].get<std::string>();
        auto piece = instance(std::string(TRAIL) + name + ".glb");
        piece->name = name;
        _attach(*skel, g[0].get<std::string>(), piece, place_of(vec(g[2]), vec(g[3]), number(g[4], 1)));
      }
    // 8. The drum.
    std::string drum_model = str(look, "drum_model");
    // Naming a model is enough to get a drum, and that name wins over the standard one the flag
    // gives.
    if (flag(look, "drum") || !drum_model.empty()) {
      out.drum = gear(drum_model.empty() ? "gear_drum" : drum_model);
      _attach(*skel, "chest", out.drum, place_of({0, 0.82f, 0.5f}, {0.5f, 0, 0}, 1));
    }
    // 9. The head piece.
    std::string head = str(look, "head");
    Color hc = color(str(look, "head_color", "#FFFFFF")), bc = color(str(look, "band_color", "#FFFFFF"));
    // Any other head text adds no piece.
    if (head == "turban") _attach(*skel, "head", _turban(hc, bc), place_of({0, 2.0f, -0.02f}, {0, 0, 0}, 1));
    if (head == "helmet") _attach(*skel, "head", _helmet(hc, bc), place_of({0, 2.02f, -0.02f}, {0, 0, 0}, 1));
    // 10. The falcon or a bird on the left forearm.
    std::string bird = str(look, "bird");
    // A named bird replaces the built falcon, even when the flag is set too.
    if (flag(look, "falcon") || !bird.empty()) {
      auto b = bird.empty() ? falcon() : instance(std::string(TRAIL) + bird + ".glb");
      // Turns are in radians: this is a quarter turn about the upright axis.
      _attach(*skel, "lowerarm.l", b, place_of({0.62f, 1.32f, 0.05f}, {0, m::PI_F / 2, 0}, 1.5f));
    }
    // 11. The loot sack.
    if (flag(look, "sack")) {
      auto sack = std::make_shared<Node3D>("sack");
      ball(*sack, 0.42f, {0, 0, 0}, Color::rgb(0xB8862B), {1.0f, 1.15f, 0.9f});
      ball(*sack, 0.2f, {0, 0.42f, 0}, Color::rgb(0x8A5A12), {1.0f, 0.7f, 1.0f});
      cyl(*sack, 0.12f, 0.12f, 0.05f, {0.08f, 0.56f, 0.02f}, Color::rgb(0xFFC531), 12, 0.6f);
      cyl(*sack, 0.12f, 0.12f, 0.05f, {-0.1f, 0.6f, -0.04f}, Color::rgb(0xFFC531), 12, 0.6f);
      _attach(*skel, "chest", sack, place_of({0, 1.25f, -0.5f}, {0, 0, 0}, 1));
    }
  }

  // 12, 13. Scale, and the wrapper of a floating look.
  inst->scale = glm::vec3(look.contains("scale") ? number(look["scale"], 1) : 1.0f);
  if (look.contains("float") && look["float"].is_number()) {
    auto wrap = std::make_shared<Node3D>(inst->name + "_float");
    // The lift sits on the inner node, so moving or scaling the wrapper doesn't overwrite it. It
    // isn't multiplied by the look's scale: a float of 0.5 on a look of scale 2 still lifts by
    // 0.5.
    inst->position.y = look["float"].get<float>();
    wrap->add_child(inst);
    out.node = wrap;
  } else {
    out.node = inst;
  }

  // 14. Loops, once per model (the animations are shared by its instances).
  auto& c = art_caches();
  if (out.anim && !c.looped.count(model)) {
    for (const char* n : {"Idle", "Running_A", "Running_B", "Running_C", "Idle_Combat", "2H_Ranged_Aiming", "Walking_A"})
      if (out.anim->has(n)) out.anim->set_loop(n, true);
    c.looped.insert(model);
  }

  // 15. What the hands hold.
  auto holds = [&](const char* name) -> std::shared_ptr<Node3D> {
    // An empty slot counts as holding nothing, for instance one made above for an entry that
    // turned out unusable.
    Node* n = inst->find(name);
    return n && n->child_count() > 0 ? ref3(n) : nullptr;
  };
  // With both hands full, the right one is reported.
  out.held = holds("handslot_r");
  if (!out.held) out.held = holds("handslot_l");
  return out;
}

}  // namespace qv
