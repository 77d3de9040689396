/*
 * Holds the rules behind the map probes: which maps to measure, where the camera stands, how
 * results are printed, and how a scene becomes a list of triangles. For a cost run, cost_maps
 * picks the keys, cost_grid sets the reach and camera for a map, cost_targets spreads the points,
 * and cost_row sums up what was measured there. For a dump, gather walks the node tree through
 * visit and write_dump saves the result as two files that belong together. The functions share no
 * state; what they need comes in as arguments.
 */
#include "tools/pictures/probes.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "core/files.hpp"
#include "core/format.hpp"
#include "platform/scene/material.hpp"
#include "platform/scene/mesh.hpp"
#include "platform/scene/visual.hpp"

namespace qv::pics::probes {

namespace {

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Accepts a number only when it fills the whole text: "1.5" is read, while "1.5m", " 1.5" and an
// empty field give nullopt. from_chars can also read "inf" and "nan", which the finite test turns
// down.
std::optional<float> read_float(std::string_view s) {
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

std::vector<std::string> default_maps() {
  std::vector<std::string> out;
  for (std::string_view l : MapData::LAYOUTS) out.push_back(std::string(l) + std::string(MapData::WIDE));
  for (std::string_view l : MapData::EXTRA) out.emplace_back(l);
  return out;
}

std::string short_name(std::string_view key) {
  std::string k(key);
  const size_t at = k.find(MapData::WIDE);
  if (at != std::string::npos) k.erase(at, MapData::WIDE.size());
  return k;
}

// The first word is taken off before the folder is made, so it is gone from the list even when
// making the folder fails.
std::optional<std::filesystem::path> take_folder(std::vector<std::string>& words, const char* tool) {
  if (words.empty()) {
    std::fprintf(stderr, "%s: give the output folder\n", tool);
    return std::nullopt;
  }
  std::filesystem::path out = words.front();
  words.erase(words.begin());
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  // The folder itself is tested, not the result of create_directories, which is also false when
  // the folder was already there.
  if (!std::filesystem::is_directory(out, ec)) {
    std::printf("could not make %s\n", out.string().c_str());
    return std::nullopt;
  }
  return out;
}

// The pitch is measured up from the horizontal and the eye keeps the target's x. With 44 degrees
// and 30 m the eye is about 20.8 m above the target and 21.6 m away along z.
glm::vec3 battle_eye(glm::vec3 target, float pitch_deg, float dist) {
  const float p = glm::radians(pitch_deg);
  return target + glm::vec3(0.0f, dist * std::sin(p), dist * std::cos(p));
}

void place(Camera3D& cam, glm::vec3 target, float pitch_deg, float dist) {
  cam.position = battle_eye(target, pitch_deg, dist);
  cam.look_at(target, {0.0f, 1.0f, 0.0f});
}

// Defaults come out in their own order under their full key, though they are matched by short
// name. A name that fits no default and does not begin with "arena" is dropped without a message.
std::vector<std::string> cost_maps(const std::vector<std::string>& names) {
  const std::vector<std::string> defaults = default_maps();
  std::vector<std::string> out;
  for (const std::string& d : defaults)
    if (names.empty() || std::find(names.begin(), names.end(), short_name(d)) != names.end()) out.push_back(d);
  for (const std::string& n : names) {
    if (n.rfind("arena", 0) != 0) continue;
    const bool is_default = std::any_of(defaults.begin(), defaults.end(), [&](const std::string& d) { return short_name(d) == n; });
    // The search through out keeps a key that was named twice from being measured twice.
    if (!is_default && std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  }
  return out;
}

CostGrid cost_grid(const MapData& m) {
  CostGrid g;
  const float b = float(m.bound);
  // The outermost targets stay at 92% of the way to the edge: a bound of 50 gives a reach of 46
  // each way.
  g.reach = {0.92f * b, 0.92f * b};
  if (m.key.rfind("arena", 0) == 0 && !m.big) {
    // The arena camera over the yard, as the arena screen frames it.
    g.reach = {0.92f * m.yard.x, 0.92f * m.yard.y};
    g.pitch = 56.0f;
    g.dist = MapData::is_yard(m.key) ? 37.5f : 34.0f;
  }
  return g;
}

// Dividing by 4 puts the first and last of the five steps right on the reach: for 46 they are -46,
// -23, 0, 23 and 46.
std::vector<Vec2> cost_targets(const CostGrid& g) {
  std::vector<Vec2> out;
  for (int gx = 0; gx < 5; ++gx)
    for (int gy = 0; gy < 5; ++gy)
      out.push_back({lerp(-g.reach.x, g.reach.x, float(gx) / 4.0f), lerp(-g.reach.y, g.reach.y, float(gy) / 4.0f)});
  return out;
}

// The column widths must stay in step with those in cost_row. A mean/max pair there takes both
// widths plus three for " / ", so 7 + 3 + 6 makes the 16 used here.
std::string cost_heading() {
  return qv::format("%-11s %5s %16s %16s %20s %12s %14s", "arena", "views", "draws mean/max", "objects mean/max",
                    "triangles mean/max", "of them shadow", "gpu ms mean/max");
}

// The shadow share is total shadow triangles over total triangles, not a mean of each view's
// share: views of 100 and 300 triangles with 50 shadow ones each give 100/400, or 25%. The lower
// limits of 1 on both divisors let an empty list, or views without triangles, print zeros.
std::string cost_row(std::string_view key, const std::vector<CostView>& views) {
  CostView sum, top;
  for (const CostView& v : views) {
    sum.draws += v.draws;
    sum.objects += v.objects;
    sum.triangles += v.triangles;
    sum.shadow += v.shadow;
    sum.gpu_ms += v.gpu_ms;
    top.draws = std::max(top.draws, v.draws);
    top.objects = std::max(top.objects, v.objects);
    top.triangles = std::max(top.triangles, v.triangles);
    top.gpu_ms = std::max(top.gpu_ms, v.gpu_ms);
  }
  const double n = std::max<double>(1.0, double(views.size()));
  const double tri_mean = sum.triangles / n;
  return qv::format("%-11s %5d %7.0f / %6.0f %7.0f / %6.0f %9.0f / %8.0f %11.0f%% %6.2f / %5.2f", std::string(key).c_str(),
                    int(views.size()), sum.draws / n, top.draws, sum.objects / n, top.objects, tri_mean, top.triangles,
                    100.0 * (sum.shadow / n) / std::max(1.0, tri_mean), sum.gpu_ms / n, top.gpu_ms);
}

// Spots are the centres of n by n equal cells, so none lies on the edge of the reach. A bound of
// 50 gives a reach of 40, and n = 2 then puts the spots at -20 and 20 on each axis. One cell, also
// used for n below 1, gives the map's centre.
std::vector<Vec2> flicker_spots(double bound, int n) {
  n = std::max(1, n);
  const float reach = 0.8f * float(bound);
  std::vector<Vec2> out;
  for (int gx = 0; gx < n; ++gx)
    for (int gy = 0; gy < n; ++gy)
      out.push_back({lerp(-reach, reach, (float(gx) + 0.5f) / float(n)), lerp(-reach, reach, (float(gy) + 0.5f) / float(n))});
  return out;
}

// Empty fields are kept by the split, so "a:1:2:" has four fields and is refused for its blank
// distance. "a:1:-2:20" sets the distance to 20 and leaves the default height. The distance must
// be above 0, while the height may be any finite number.
std::optional<GroundSpec> parse_ground(std::string_view spec) {
  std::vector<std::string_view> f;
  size_t from = 0;
  while (true) {
    const size_t at = spec.find(':', from);
    f.push_back(spec.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  if (f.size() < 3 || f.size() > 5 || f[0].empty()) return std::nullopt;
  GroundSpec g;
  g.key = std::string(f[0]);
  auto x = read_float(f[1]), z = read_float(f[2]);
  if (!x || !z) return std::nullopt;
  g.x = *x;
  g.z = *z;
  if (f.size() > 3) {
    auto d = read_float(f[3]);
    if (!d || *d <= 0) return std::nullopt;
    g.dist = *d;
  }
  if (f.size() > 4) {
    auto h = read_float(f[4]);
    if (!h) return std::nullopt;
    g.height = *h;
  }
  return g;
}

bool is_kind(std::string_view k) { return std::find(std::begin(KINDS), std::end(KINDS), k) != std::end(KINDS); }

// Reeds and quicksand come first, then circles in map order, then torch and plaza. The seen test
// reads the list as it grows, so a later item of a kind already found is passed over.
std::vector<Spot> spots(const MapData& m) {
  std::vector<Spot> out;
  auto seen = [&](std::string_view k) {
    return std::any_of(out.begin(), out.end(), [&](const Spot& s) { return s.kind == k; });
  };
  for (const MapZone& z : m.reeds)
    if (!z.awning) {
      // The camera stands further back for larger zones, by the longer of the two radii: 5 and 3
      // give 10 + 1.6 * 5 = 18 m.
      out.push_back({"reeds", z.c, 10.0f + 1.6f * float(std::max(z.rx, z.ry))});
      break;
    }
  if (!m.quicksand.empty()) {
    const MapZone& z = m.quicksand.front();
    out.push_back({"quicksand", z.c, 10.0f + 1.6f * float(std::max(z.rx, z.ry))});
  }
  constexpr std::string_view CIRCLE_KINDS[] = {"fire", "lit_pillar", "pillar", "lake", "tower", "tent", "mine"};
  for (const MapCircle& c : m.circles) {
    // A lit pillar counts as a kind of its own, so a map with both sorts gives a spot for each.
    const std::string kind = c.kind == "pillar" && c.lit ? "lit_pillar" : c.kind;
    if (std::find(std::begin(CIRCLE_KINDS), std::end(CIRCLE_KINDS), kind) == std::end(CIRCLE_KINDS) || seen(kind))
      continue;
    // A circle without a positive radius is treated as 1 m, which gives a distance of 11.4 m.
    const float r = c.r > 0 ? float(c.r) : 1.0f;
    out.push_back({kind, c.c, 9.0f + 2.4f * r});
  }
  for (const DecorItem& d : m.decor)
    if (d.kind == "torch" && !seen("torch")) out.push_back({"torch", d.pos, 9.0f});
  for (const DecorItem& d : m.decor)
    if (d.kind == "plaza" && !seen("plaza")) out.push_back({"plaza", d.pos, 10.0f + 1.4f * float(d.scale)});
  return out;
}

namespace {

// A surface drawn with blending: see-through standard materials, and custom
// shaders that write alpha or leave the depth buffer alone.
bool clear_surface(const Material* m, const GeometryNode& n) {
  // The node's own transparency is tested before the material, because it counts even when the
  // surface has no material.
  if (n.transparency > 0.0f) return true;
  if (!m) return false;
  if (m->transparent() || !m->depth_write) return true;
  // The shader is judged by its text: the word "alpha" anywhere in the fragment source counts as
  // blending.
  if (m->shader && m->shader->fragment.find("alpha") != std::string::npos) return true;
  return false;
}

// Climbs from the node to just below world, then joins the names from the top down. An unnamed
// node is written as "@" and its index in its parent, as in "hut/@2", so that it can still be told
// from its siblings.
std::string path_below(const Node& n, const Node& world) {
  std::vector<const Node*> chain;
  for (const Node* p = &n; p && p != &world; p = p->parent()) chain.push_back(p);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += (*it)->name.empty() ? "@" + std::to_string((*it)->index_in_parent()) : (*it)->name;
  }
  return out;
}

// Finds a label for where a mesh came from. File lookups are remembered by name, both hits and
// misses, so the disk is asked once per name however many meshes share it.
struct SrcFinder {
  std::filesystem::path dir;
  std::map<std::string, bool> known;
  bool is_model(const std::string& name) {
    if (name.empty()) return false;
    auto it = known.find(name);
    if (it != known.end()) return it->second;
    std::error_code ec;
    const bool yes = std::filesystem::exists(dir / (name + ".glb"), ec);
    known[name] = yes;
    return yes;
  }
  std::string src(const MeshInstance& mi, const Node& world) {
    // The mesh node itself is tried first and then its parents, so the nearest name with a model
    // file wins. Failing that, the label is the name of a mesh loaded from a model, or else the
    // size of its bounds. The caller must have checked that mi.mesh is set.
    for (const Node* p = &mi; p && p != &world; p = p->parent())
      if (is_model(p->name)) return p->name + ".glb";
    if (mi.mesh->from_model && !mi.mesh->name.empty()) return mi.mesh->name;
    const Aabb& b = mi.mesh->bounds();
    const glm::vec3 s = b.valid ? b.max - b.min : glm::vec3(0.0f);
    return qv::format("%s %.1fx%.1fx%.1f", "Mesh", double(s.x), double(s.y), double(s.z));
  }
};

// Goes depth first. A hidden node returns before its children are reached, so its whole branch is
// left out; a skinned mesh is left out alone, and its children are still visited.
void visit(Node& n, Node& world, SrcFinder& finder, TriDump& out) {
  if (!n.visible) return;
  if (n.kind() == NodeKind::Mesh) {
    auto& mi = static_cast<MeshInstance&>(n);
    if (mi.mesh && !mi.skin) {
      const glm::mat4 xf = mi.global();
      for (size_t s = 0; s < mi.mesh->surfaces.size(); ++s) {
        const Surface& sf = mi.mesh->surfaces[s];
        if (sf.positions.empty() || sf.primitive != PrimitiveType::Triangles) continue;
        // The surface's own override first, then the node's, then the mesh's.
        MaterialPtr mat = mi.surface_override(s);
        if (!mat) mat = mi.material_override;
        if (!mat) mat = sf.material;
        // Taken before the push, so the number equals the entry's index in drawings. Each triangle
        // carries it as the link back to its entry.
        const int number = int(out.drawings.size());
        out.drawings.push_back(Json{{"path", path_below(n, world)},
                                    {"src", finder.src(mi, world)},
                                    {"surface", int(s)},
                                    {"clear", clear_surface(mat.get(), mi)},
                                    {"copies", 1}});
        const size_t count = sf.indices.empty() ? sf.positions.size() : sf.indices.size();
        // Without indices the vertices are taken in threes as they stand. Leftovers that make no
        // full triangle are dropped: 7 indices give two triangles.
        for (size_t i = 0; i + 3 <= count; i += 3) {
          size_t v[3];
          bool ok = true;
          for (size_t k = 0; k < 3; ++k) {
            v[k] = sf.indices.empty() ? i + k : size_t(sf.indices[i + k]);
            ok = ok && v[k] < sf.positions.size();
          }
          if (!ok) continue;  // a corner outside the vertex list
          for (size_t k = 0; k < 3; ++k) {
            const glm::vec4 w = xf * glm::vec4(sf.positions[v[k]], 1.0f);
            out.data.insert(out.data.end(), {w.x, w.y, w.z});
          }
          // This tenth float closes the record after nine coordinates. TriDump::triangles divides
          // by ten, so the record length must not change here alone.
          out.data.push_back(float(number));
        }
      }
    }
  }
  for (Node* c : n.children()) visit(*c, world, finder, out);
}

}  // namespace

// The walk begins at the children, so neither a mesh on world itself nor its visible flag plays a
// part.
TriDump gather(Node& world, const std::filesystem::path& model_dir) {
  TriDump out;
  SrcFinder finder{model_dir, {}};
  for (Node* c : world.children()) visit(*c, world, finder, out);
  return out;
}

// Each float takes 4 bytes, so two triangles make 80. The bytes are swapped only on a big-endian
// machine, which keeps the file the same on both kinds.
bool write_dump(const TriDump& d, const std::filesystem::path& dir, std::string_view short_key) {
  std::string bytes(d.data.size() * 4, '\0');
  for (size_t i = 0; i < d.data.size(); ++i) {
    uint32_t u = std::bit_cast<uint32_t>(d.data[i]);
    if constexpr (std::endian::native == std::endian::big) u = __builtin_bswap32(u);
    std::memcpy(bytes.data() + i * 4, &u, 4);
  }
  const std::string name(short_key);
  // The drawing list is written only once the triangle file has succeeded. If the list then fails,
  // the new triangle file stays.
  return files::atomic_write(dir / (name + ".tri"), bytes) && files::atomic_write(dir / (name + ".json"), json_dump(d.drawings));
}

}  // namespace qv::pics::probes
