// The shared half of the art kit: model cache, flat materials, primitives,
// recolouring, merging and cut arcs.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "ui/ui.hpp"
#include "view/art/art.hpp"
#include "view/art/art_caches.hpp"

namespace qv {

// Builds the reusable pieces of the game's art and keeps them in one ArtCaches object that lives
// for the whole run. Primitives such as box and ball end in mesh(), which takes its material from
// flat(). prop() and gear() start from instance(), which gets its model through scene(), and then
// override surfaces by material name. fused() runs a builder once, lets gather() sort the pieces
// and weld() join them, and afterwards hands out light nodes over the stored meshes. Cached
// materials and meshes are shared by pointer, so changing one in place changes every node that
// uses it.
ArtCaches& art_caches() {
  static ArtCaches c;
  return c;
}

namespace {

// %g drops trailing zeros, so 1.0 gives "1" and 0.5 gives "0.5", which keeps cache keys short and
// stable.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace

// The prefix is optional: "assets/a/b.glb" and "a/b.glb" name the same file. substr clamps its
// length, so a path shorter than seven characters is fine.
std::filesystem::path Art::file(std::string_view packaged) {
  std::string_view rel = packaged;
  if (rel.substr(0, 7) == "assets/") rel.remove_prefix(7);
  return Ui::asset_dir() / std::filesystem::path(std::string(rel));
}

// Accepts '#' followed by exactly six or eight hex digits in either case; everything else gives
// nullopt, so callers can tell a bad string from a real colour.
std::optional<Color> Art::parse_color(std::string_view h) {
  // The size test must come first: it keeps h[0] from being read on an empty view.
  if ((h.size() != 7 && h.size() != 9) || h[0] != '#') return std::nullopt;
  uint32_t v = 0;
  for (size_t i = 1; i < h.size(); ++i) {
    char c = h[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return std::nullopt;
    // Eight digits fill the 32 bits exactly, so the value cannot overflow. "#FF8000" ends as
    // 0xFF8000.
    v = v * 16 + uint32_t(d);
  }
  return h.size() == 7 ? Color::rgb(v) : Color::rgba(v);
}

// Bad input turns white without a report. Use parse_color() where a failure has to be noticed.
Color Art::color(std::string_view h) { return parse_color(h).value_or(Color::white()); }

// Works on the packed 32-bit value. Without alpha the lowest byte is shifted out: 0xF2C14EFF
// prints as "#F2C14E".
std::string Art::hex(Color c, bool alpha) {
  uint32_t v = c.to_rgba32();
  char buf[16];
  if (alpha)
    std::snprintf(buf, sizeof buf, "#%08X", v);
  else
    std::snprintf(buf, sizeof buf, "#%06X", v >> 8);
  return buf;
}

// ---- models ----------------------------------------------------------------

ModelPtr Art::scene(const std::string& path) {
  // The key is the path as given, before file() strips its prefix, so two spellings of one file
  // make two entries.
  auto& c = art_caches();
  auto it = c.scenes.find(path);
  if (it != c.scenes.end()) return it->second;
  // A failure is cached too: one "MODEL" line per file, not one per build.
  ModelPtr m = Model::load(file(path));
  c.scenes[path] = m;
  return m;
}

// A model that failed to load becomes an empty node named after the file stem, "gear_axe" for
// "x/gear_axe.glb", so callers can place it and walk it like a real one.
std::shared_ptr<Node3D> Art::instance(const std::string& path) {
  ModelPtr m = scene(path);
  if (m) return m->instance();
  return std::make_shared<Node3D>(std::filesystem::path(path).stem().string());
}

// ---- flat materials ------------------------------------------------------------

std::string Art::mat_key(Color col, float emission, bool unshaded) {
  // Alpha is rounded to thousandths: 0.33333 becomes 333, then 0.333. Colours that differ by less
  // than the key shows share one material.
  return hex(col) + "|" + num(double(std::lround(double(col.a) * 1000.0)) / 1000.0) + "|" + num(emission) + "|" +
         (unshaded ? "1" : "0");
}

// The first request for a key fixes the material, and later ones get the same pointer. Treat the
// result as read-only.
MaterialPtr Art::flat(Color col, float emission, bool unshaded) {
  auto& c = art_caches();
  std::string key = mat_key(col, emission, unshaded);
  auto it = c.mats.find(key);
  if (it != c.mats.end()) return it->second;
  MaterialPtr m = flat_material(col, emission, unshaded);
  m->name = key;
  c.mats[key] = m;
  return m;
}

// ---- primitives ------------------------------------------------------------------

std::shared_ptr<MeshInstance> Art::mesh(Node& parent, MeshPtr m, glm::vec3 pos, Color col,
                                        std::optional<glm::vec3> rot_deg, float emission) {
  auto mi = std::make_shared<MeshInstance>(std::move(m));
  // The colour goes on the node, not into the mesh; gather() takes only pieces that have this
  // override.
  mi->material_override = flat(col, emission);
  mi->position = pos;
  // Angles arrive in degrees and are turned into radians here.
  if (rot_deg) mi->set_euler(glm::radians(*rot_deg));
  parent.add_child(mi);
  return mi;
}

std::shared_ptr<MeshInstance> Art::box(Node& parent, glm::vec3 size, glm::vec3 pos, Color col,
                                       std::optional<glm::vec3> rot_deg) {
  return mesh(parent, prim::box(size), pos, col, rot_deg);
}

std::shared_ptr<MeshInstance> Art::prism(Node& parent, glm::vec3 size, glm::vec3 pos, Color col,
                                         std::optional<glm::vec3> rot_deg) {
  return mesh(parent, prim::prism(size), pos, col, rot_deg);
}

std::shared_ptr<MeshInstance> Art::cyl(Node& parent, float top, float bottom, float height, glm::vec3 pos, Color col,
                                       int sides, float emission) {
  return mesh(parent, prim::cylinder(top, bottom, height, sides, 1), pos, col, std::nullopt, emission);
}

std::shared_ptr<MeshInstance> Art::ball(Node& parent, float radius, glm::vec3 pos, Color col, glm::vec3 squash,
                                        float emission) {
  auto mi = mesh(parent, prim::sphere(radius, 16, 8), pos, col, std::nullopt, emission);
  // The squash is a node scale, so the mesh depends on the radius alone: (1, 0.5, 1) halves the
  // height. gather() picks it up through the node's local transform.
  mi->scale = squash;
  return mi;
}

std::shared_ptr<MeshInstance> Art::torus(Node& parent, float inner, float outer, glm::vec3 pos, Color col,
                                         std::optional<glm::vec3> rot_deg) {
  return mesh(parent, prim::torus(inner, outer, 24, 8), pos, col, rot_deg);
}

// ---- recoloured instances ------------------------------------------------------------

std::vector<MeshInstance*> Art::meshes(Node& node) {
  // The pointers do not own their nodes, so the caller must keep the tree alive while using the
  // list.
  std::vector<MeshInstance*> out;
  node.walk([&](Node& n) {
    if (n.kind() == NodeKind::Mesh) out.push_back(static_cast<MeshInstance*>(&n));
    return true;
  });
  return out;
}

// Maps material names to flat colours. Names that match no surface are ignored, and unmatched
// surfaces keep their own material.
std::shared_ptr<Node3D> Art::prop(const std::string& path, const std::map<std::string, Color>& colors) {
  auto inst = instance(path);
  if (colors.empty()) return inst;
  for (MeshInstance* mi : meshes(*inst)) {
    if (!mi->mesh) continue;
    for (size_t s = 0; s < mi->mesh->surfaces.size(); ++s) {
      const MaterialPtr& m = mi->mesh->surfaces[s].material;
      if (!m) continue;
      auto it = colors.find(m->name);
      // This replaces the whole material: only the new colour goes into flat(), unlike gear(),
      // which tints a copy. The override sits on the instance, so the mesh's own material stays as
      // it was.
      if (it != colors.end()) mi->set_surface_override(s, flat(it->second));
    }
  }
  return inst;
}

MaterialPtr Art::_tint_mat(const MaterialPtr& base, Color col) {
  auto& c = art_caches();
  auto key = std::make_pair(static_cast<const Material*>(base.get()), hex(col, true));
  auto it = c.tinted.find(key);
  if (it != c.tinted.end()) return it->second.second;
  MaterialPtr m = base->copy();
  // The base keeps its own alpha. Tinting an opaque base with "#FF000080" gives opaque red, though
  // the tint's alpha is still part of the key.
  m->albedo = Color(col.r, col.g, col.b, base->albedo.a);
  // The glow follows the tint only where the base already had emission switched on.
  if (base->emission_on) m->emission = col.with_alpha(1);
  // The pair keeps the base alive, so its address is never reused for another.
  c.tinted[key] = {base, m};
  return m;
}

// Tints is an object from material name to hex string. Each bad entry is skipped on its own, so
// one wrong value does not stop the others.
std::shared_ptr<Node3D> Art::gear(const std::string& name, const Json& tints) {
  auto inst = instance(std::string(TRAIL) + name + ".glb");
  if (!tints.is_object() || tints.empty()) return inst;
  for (MeshInstance* mi : meshes(*inst)) {
    if (!mi->mesh) continue;
    for (size_t s = 0; s < mi->mesh->surfaces.size(); ++s) {
      const MaterialPtr& m = mi->mesh->surfaces[s].material;
      // Only plain materials: a custom shader's colours mean something else.
      if (!m || m->shader) continue;
      auto it = tints.find(m->name);
      if (it == tints.end() || !it->is_string()) continue;
      // parse_color() and not color(): a malformed string leaves the surface as it is instead of
      // turning it white.
      auto col = parse_color(it->get<std::string>());
      if (!col) continue;
      mi->set_surface_override(s, _tint_mat(m, *col));
    }
  }
  return inst;
}

std::shared_ptr<Node3D> Art::weapon(const std::string& kind) { return gear("gear_" + kind); }

// ---- merging --------------------------------------------------------------------------

void Art::gather(Node& node, const glm::mat4& xf, Groups& groups, std::vector<Node*>& found,
                 const std::set<const Node*>& skip) {
  // Walks below node, whose own transform is not applied; xf must already carry it.
  node.for_children([&](Node& ch) {
    // Returning here drops the child with its whole subtree.
    if (!ch.spatial() || skip.count(&ch)) return;
    auto& n3 = static_cast<Node3D&>(ch);
    // Parent on the left, so t takes the child's points into the space of the starting node.
    glm::mat4 t = xf * n3.local();
    // Only a visible mesh without children is collected. Other nodes fall through to the
    // recursion, so pieces below them are still reached.
    if (ch.kind() == NodeKind::Mesh && ch.visible && ch.child_count() == 0) {
      auto& mi = static_cast<MeshInstance&>(ch);
      const MaterialPtr& mat = mi.material_override;
      if (mi.mesh && !mi.mesh->from_model && mat && !mat->shader) {
        // Grouping is by material address, which works because flat() returns one pointer per key.
        // The shadow flag is in the key because a welded piece has a single setting for it.
        auto key = std::make_pair(static_cast<const Material*>(mat.get()), mi.cast_shadow);
        Group& g = groups[key];
        if (!g.material) {
          g.material = mat;
          g.shadow = mi.cast_shadow;
        }
        g.parts.emplace_back(mi.mesh, t);
        found.push_back(&ch);
        return;
      }
    }
    gather(ch, t, groups, found, skip);
  });
}

// Joins the parts into one mesh with at most one surface. The raw pointers given to merge_meshes()
// stay valid because parts holds the meshes.
MeshPtr Art::weld(const std::vector<std::pair<MeshPtr, glm::mat4>>& parts) {
  std::vector<MeshPart> mp;
  mp.reserve(parts.size());
  for (const auto& [m, t] : parts)
    if (m && !m->surfaces.empty()) mp.push_back({m.get(), 0, t, nullptr});
  MeshPtr out = merge_meshes(mp);
  // One surface: the material comes from the node that draws it.
  if (out->surfaces.size() > 1) {
    for (size_t i = 1; i < out->surfaces.size(); ++i) {
      Surface& dst = out->surfaces[0];
      const Surface& src = out->surfaces[i];
      // Must be read before the append: it shifts the incoming indices. With 4 vertices already
      // present, index 2 becomes 6.
      auto base = uint32_t(dst.positions.size());
      dst.positions.insert(dst.positions.end(), src.positions.begin(), src.positions.end());
      dst.normals.insert(dst.normals.end(), src.normals.begin(), src.normals.end());
      if (!dst.uvs.empty() || !src.uvs.empty()) {
        // Pads before and after the append so the array stays level with positions. If 4 vertices
        // without UVs meet 3 with them, the result is 4 zero pairs and then the 3 real ones.
        dst.uvs.resize(base, glm::vec2(0));
        dst.uvs.insert(dst.uvs.end(), src.uvs.begin(), src.uvs.end());
        dst.uvs.resize(dst.positions.size(), glm::vec2(0));
      }
      if (!dst.colors.empty() || !src.colors.empty()) {
        // Same padding for colours, but with ones, so vertices without a colour count as white.
        dst.colors.resize(base, glm::vec4(1));
        dst.colors.insert(dst.colors.end(), src.colors.begin(), src.colors.end());
        dst.colors.resize(dst.positions.size(), glm::vec4(1));
      }
      for (uint32_t k : src.indices) dst.indices.push_back(base + k);
    }
    out->surfaces.resize(1);
  }
  if (!out->surfaces.empty()) out->surfaces[0].material = nullptr;
  out->name = "welded";
  out->changed();
  return out;
}

// The key alone decides the result: build runs only when the key is new, so two different shapes
// need two keys. An empty or null build is stored as an empty list and yields a node without
// children. Pieces that gather() passes over do not appear in the result.
std::shared_ptr<Node3D> Art::fused(const std::string& key, const std::function<std::shared_ptr<Node>()>& build) {
  auto& c = art_caches();
  auto it = c.fused.find(key);
  if (it == c.fused.end()) {
    std::vector<ArtCaches::FusedPart> list;
    std::shared_ptr<Node> src = build ? build() : nullptr;
    if (src) {
      Groups groups;
      std::vector<Node*> found;
      // Starting from identity leaves out the root's own transform, so place the returned node
      // instead.
      gather(*src, glm::mat4(1.0f), groups, found);
      // Groups in the order their first piece was built, so draws keep it.
      std::vector<std::pair<const Material*, bool>> order;
      for (Node* n : found) {
        auto& mi = static_cast<MeshInstance&>(*n);
        auto key = std::make_pair(static_cast<const Material*>(mi.material_override.get()), mi.cast_shadow);
        if (std::find(order.begin(), order.end(), key) == order.end()) order.push_back(key);
      }
      for (const auto& k : order) {
        const Group& g = groups.at(k);
        list.push_back({weld(g.parts), g.material, g.shadow});
      }
      // Only after welding, since found points into this tree. The stored meshes and materials are
      // held by their own shared pointers.
      src->free();
    }
    it = c.fused.emplace(key, std::move(list)).first;
  }
  auto node = std::make_shared<Node3D>(key);
  // Each call makes fresh nodes over the shared meshes, so moving one copy does not move another.
  for (const auto& p : it->second) {
    auto mi = node->add<MeshInstance>(p.mesh);
    mi->material_override = p.material;
    mi->cast_shadow = p.shadow;
  }
  return node;
}

// ---- the cut arc ------------------------------------------------------------------

std::string Art::slash_key(Color col, float reach) {
  // Reach counts to one decimal: 2.0 and 2.04 share a key and therefore the mesh built first.
  char buf[32];
  std::snprintf(buf, sizeof buf, "|%.1f", double(reach));
  return hex(col, true) + buf;
}

std::shared_ptr<MeshInstance> Art::slash(Color col, float reach) {
  auto& c = art_caches();
  std::string key = slash_key(col, reach);
  auto it = c.slashes.find(key);
  if (it == c.slashes.end()) {
    auto mat = std::make_shared<Material>();
    mat->name = "slash";
    mat->unshaded = true;
    mat->blend = BlendMode::Alpha;
    // The colour lives in the vertices, not the material, which is why it belongs in the key.
    mat->vertex_color = true;
    mat->vertex_color_srgb = true;
    mat->both_faces = true;
    // The arc is blended, so it must not write depth and hide what is drawn behind it later.
    mat->depth_write = false;
    auto m = std::make_shared<Mesh>();
    m->name = "slash";
    Surface& s = m->add_surface(mat);
    s.primitive = PrimitiveType::TriangleStrip;
    for (int i = 0; i <= 18; ++i) {
      float k = float(i) / 18.0f;
      // Sweeps from -82 to +82 degrees around Y; the middle step, k = 0.5, points along +Z.
      float a = glm::radians(-82.0f + 164.0f * k);
      glm::vec3 d(std::sin(a), 0, std::cos(a));
      float w = std::pow(std::sin(m::PI_F * k), 0.7f) * 0.5f;
      // Opacity grows along the sweep, so the arc trails off towards its start. At k = 0.5, g is
      // about 0.38, giving alpha 0.17 inside and 0.45 at the rim.
      float g = std::pow(k, 1.4f);
      // Shifts the rim towards white: a tenth of the way at k = 0.5, eight tenths at k = 1.
      float h = k * k * k * 0.8f;
      // Inner point first, then the rim, at every step; the triangle strip relies on this
      // alternation, and colours follow the same order.
      s.positions.push_back(d * reach * (1 - w));
      s.colors.emplace_back(col.r, col.g, col.b, 0.45f * g);
      s.positions.push_back(d * reach);
      s.colors.emplace_back(col.r + (1 - col.r) * h, col.g + (1 - col.g) * h, col.b + (1 - col.b) * h,
                            std::min(1.0f, 1.2f * g));
      s.normals.emplace_back(0, 1, 0);
      s.normals.emplace_back(0, 1, 0);
    }
    m->changed();
    it = c.slashes.emplace(key, m).first;
  }
  auto mi = std::make_shared<MeshInstance>(it->second, "slash");
  mi->cast_shadow = false;
  return mi;
}

// Filled by position, so the order here must match the fields of CacheSizes. Failed loads and
// empty fused lists count as entries too.
Art::CacheSizes Art::cache_sizes() {
  auto& c = art_caches();
  return {c.scenes.size(), c.mats.size(),    c.tinted.size(), c.fused.size(),
          c.slashes.size(), c.skins.size(), c.bodies.size(), c.looped.size()};
}

}  // namespace qv
