// The map world's surfaces (water, quicksand, turf, grass), reed beds,
// lakes, rocks, palms, the mine, fire pieces, river, ford water, dunes and
// the painted-model loaders.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "view/art/art.hpp"
#include "view/art/mine_art.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {

// Drops alpha and converts the picked sRGB colour to linear, the space in which the surface
// shaders mix their tints.
glm::vec3 lin3(Color c) { return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)}; }
std::string MAPF(const std::string& f) { return std::string(MapView::MAP) + f; }

// Scale applies first, then the turn about Y, then the move. The yaw is in radians here, while the
// callers of _add in these pieces pass degrees.
glm::mat4 place(glm::vec3 p, float yaw, glm::vec3 s) {
  return glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), p), yaw, glm::vec3(0, 1, 0)), s);
}

}  // namespace

// ---- shader maker and flat surfaces -------------------------------------------------

ShaderCodePtr MapView::_code(const SurfaceShader& s) {
  // The separator keeps the two texts apart in the key, so "ab" with "c" and "a" with "bc" stay
  // distinct. Render flags are not part of the key, because _shader puts them on the material.
  std::string key = std::string(s.vertex) + '\x1f' + s.fragment;
  auto it = _surface_shaders.find(key);
  if (it != _surface_shaders.end()) return it->second;
  auto code = std::make_shared<ShaderCode>(ShaderCode{s.vertex, s.fragment});
  _surface_shaders.emplace(std::move(key), code);
  return code;
}

// Each call makes a fresh material around shared shader code, so inputs can differ from one
// surface to the next. noise_tex is bound only if it is set by now; shaders that sample it (TURF,
// RIVER, FORD_WATER, GROUND) need it in place before their material is made.
MaterialPtr MapView::_shader(const SurfaceShader& s, const std::map<std::string, ShaderParam>& inputs) {
  auto m = std::make_shared<Material>();
  m->shader = _code(s);
  m->unshaded = s.unshaded;
  m->both_faces = s.both_faces;
  m->depth_write = s.depth_write;
  m->blend = s.blend;
  m->vertex_color = s.vertex_color;
  m->roughness = 1.0f;
  m->specular = 0.0f;
  if (noise_tex) m->set_param("noise_tex", noise_tex);
  for (const auto& [k, v] : inputs) m->set_param(k, v);
  return m;
}

// rx and ry are half sizes, so the plane's edge midpoints land at distance 1 in the shaders'
// centred() coordinates and a unit circle there becomes the ellipse on the ground. The material
// also goes into _surface_mats, and the returned node can take values of its own, as _glow_pool
// does with "phase".
std::shared_ptr<MeshInstance> MapView::_surface(Vec2 p, float rx, float ry, float h, const SurfaceShader& s,
                                                const std::map<std::string, ShaderParam>& params) {
  auto mi = std::make_shared<MeshInstance>(prim::plane({2 * rx, 2 * ry}), "Surface");
  MaterialPtr m = _shader(s, params);
  mi->material_override = m;
  mi->cast_shadow = false;
  mi->position = v3(p, h);
  _surface_mats.push_back(m);
  add_child(mi);
  return mi;
}

// ---- reed beds ----------------------------------------------------------------------

glm::ivec2 MapView::grass_cell(Vec2 c) {
  // Borders belong to the lower cell except at -20: x = -20 and x = 0 both give 0, x = 20 gives 1,
  // and x = 20.1 gives 2. A zone centred on y = 0 falls in row 0.
  int x = c.x < -20 ? -1 : c.x <= 0 ? 0 : c.x <= 20 ? 1 : 2;
  int y = c.y > 0 ? 1 : 0;
  return {x, y};
}

// Lays one turf patch, then gathers tuft transforms by model file so that a file needs one
// multimesh rather than a node per tuft. When _knights() holds, the tufts are merged into
// _grass_cells and nothing is scattered here.
void MapView::_reeds(const MapZone& z) {
  bool dry = z.dry;
  float tall = z.tall ? float(*z.tall) : 1.0f;
  Color deep = Color::rgb(dry ? 0x9C8A48 : 0x4A8531), light = Color::rgb(dry ? 0xCDB26A : 0x8FC04F),
        edge = Color::rgb(dry ? 0xD9B477 : 0xB9A35C);
  _surface(z.c, 1.2f * float(z.rx), 1.2f * float(z.ry), 0.025f, TURF,
           {{"deep", lin3(deep)}, {"light", lin3(light)}, {"edge", lin3(edge)}, {"night", night() ? 1.0f : 0.0f}});
  // With rx = 4 and ry = 3 this is 31.2, so 31 tufts, or 46 when the zone's tall factor is above
  // 1.
  double cnt = z.rx * z.ry * 2.6;
  if (tall > 1) cnt *= 1.5;
  int n = int(std::floor(cnt));
  std::vector<std::pair<std::string, std::vector<glm::mat4>>> files;
  for (int i = 0; i < n; ++i) {
    Vec2 p = MapData::point_in_zone(z, rng);
    // Pushes the tuft 4% outwards from the centre, so some stand just past the zone's rim but
    // still over the turf, which reaches 1.2 radii.
    p = {z.c.x + (p.x - z.c.x) * 1.04f, z.c.y + (p.y - z.c.y) * 1.04f};
    // The draws come from the shared rng in a fixed order: point, pick, size, turn. Adding or
    // dropping one changes whatever is placed after it.
    float pick = float(rng.randf());
    // The floor of 0.1 avoids dividing by a zero radius. The result is 1 on the rim, and a tuft
    // pushed past it is clamped below so that inner never goes negative.
    float ex = (p.x - z.c.x) / std::max(float(z.rx), 0.1f), ey = (p.y - z.c.y) / std::max(float(z.ry), 0.1f);
    float inner = 1.0f - std::min(1.0f, std::sqrt(ex * ex + ey * ey));
    std::string file;
    // Dry beds take the dry clump about 65% of the time. Green ones split roughly 44% a, 30% b,
    // 19% c and 7% d.
    if (dry) file = pick > 0.35f ? "grass_clump_dry.glb" : "grass_clump_b.glb";
    else file = pick > 0.93f ? "grass_clump_d.glb" : pick > 0.74f ? "grass_clump_c.glb" : pick > 0.44f ? "grass_clump_b.glb" : "grass_clump_a.glb";
    // Tufts grow towards the middle: before tall, about 1.19 to 1.56 at the rim and 1.94 to 2.31
    // at the centre.
    float k = (0.95f + 0.6f * inner + 0.3f * float(rng.randf())) * 1.25f * tall;
    float turn = float(rng.randf()) * 2 * m::PI_F;
    glm::mat4 xf = place(v3(p, 0.02f), turn, glm::vec3(k));
    auto it = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == file; });
    if (it == files.end()) {
      files.push_back({file, {}});
      // push_back may move the storage, so the iterator is taken again.
      it = files.end() - 1;
    }
    it->second.push_back(xf);
  }
  if (_knights()) {
    glm::ivec2 key = grass_cell(z.c);
    auto c = std::find_if(_grass_cells.begin(), _grass_cells.end(), [&](const GrassCell& g) { return g.key == key; });
    if (c == _grass_cells.end()) {
      _grass_cells.push_back({key, {}});
      c = _grass_cells.end() - 1;
    }
    // Zones whose centres share a cell pool their transforms here, file by file, so beds that lie
    // close together can share a batch.
    for (auto& [file, xfs] : files) {
      // A lambda may not capture a structured binding under clang 14.
      const auto& name = file;
      auto f = std::find_if(c->files.begin(), c->files.end(), [&](const auto& x) { return x.first == name; });
      if (f == c->files.end()) c->files.push_back({file, xfs});
      else f->second.insert(f->second.end(), xfs.begin(), xfs.end());
    }
    return;
  }
  for (const auto& [file, xfs] : files) _scatter(file, xfs);
}

// The node keeps its default place, so the transforms must already be in the map's own space, as
// _reeds builds them.
std::shared_ptr<MultiMeshInstance> MapView::_scatter(const std::string& file, const std::vector<glm::mat4>& xfs) {
  auto mm = std::make_shared<MultiMesh>();
  mm->mesh = _mesh_of(file);
  mm->resize(xfs.size());
  for (size_t i = 0; i < xfs.size(); ++i) mm->set_transform(i, xfs[i]);
  auto node = std::make_shared<MultiMeshInstance>(mm, "Grass");
  node->material_override = _grass_mat();
  node->cast_shadow = false;
  add_child(node);
  return node;
}

// One cache for all MapView objects. It lives until the program ends and keeps the loaded meshes
// alive between maps.
std::map<std::string, MeshPtr>& MapView::_meshes() {
  static std::map<std::string, MeshPtr> m;
  return m;
}

// Takes the first mesh of the model and ignores any others. A failed load is cached as null too,
// so it is logged once, not retried, and callers may get a null mesh.
MeshPtr MapView::_mesh_of(const std::string& file) {
  auto& cache = _meshes();
  auto it = cache.find(file);
  if (it != cache.end()) return it->second;
  auto node = Art::prop(MAPF(file));
  MeshPtr mesh;
  if (node) {
    auto list = Art::meshes(*node);
    if (!list.empty()) mesh = list.front()->mesh;
  }
  if (!mesh) log::f("MAPVIEW", "no mesh in %s", file.c_str());
  cache[file] = mesh;
  return mesh;
}

// All grass made by this view shares one material, so a change to its "wind" value moves every bed
// at once.
MaterialPtr MapView::_grass_mat() {
  if (!_grass_m) _grass_m = _shader(GRASS, {{"wind", 1.0f}});
  return _grass_m;
}

void MapView::_quicksand(const MapZone& z) {
  _surface(z.c, 1.12f * float(z.rx), 1.12f * float(z.ry), 0.045f, SWIRL,
           {{"sand", lin3(Color::rgb(0xEBC98F))}, {"wet", lin3(Color::rgb(0xCC9C5C))}, {"deep", lin3(Color::rgb(0x8E6234))},
            {"night", 0.0f}});
  auto n = _add(_landmark("ground_quicksand.glb"), z.c, 1.0f, float(rng.randf()) * 360.0f);
  // The height follows the mean of the two radii: rx = 4 and ry = 2 scale the model by 4, 3 and 2.
  n->scale = {float(z.rx), float(z.rx + z.ry) / 2, float(z.ry)};
}

void MapView::_lake(const MapCircle& c) {
  float r = float(c.r);
  auto n = _add(_landmark("ground_lake.glb"), c.c, 1.0f, float(rng.randf()) * 360.0f);
  n->scale = {r, 2.0f, r};
  // The water stops just inside the basin's radius. "clear" is the lowest opacity the shader uses,
  // which then rises towards the middle and in the foam.
  _surface(c.c, 0.985f * r, 0.985f * r, 0.12f, WATER, {{"tint", lin3(Color::rgb(0x2FB5C4))}, {"clear", 0.42f}, {"night", 0.0f}});
}

// ---- rocks, palms, mine -------------------------------------------------------------

void MapView::_rock(const MapCircle& c) {
  float r = float(c.r);
  // The mesa flag wins over _wide(), so a mesa circle looks the same in both modes. Otherwise a
  // wide map gets one ridge model, and other maps get a tall rock with three smaller ones around
  // it.
  if (c.mesa) {
    _mesa(c);
    return;
  }
  if (_wide()) {
    static const char* pick[5] = {"a", "b", "c", "a", "b"};
    std::string file = std::string("ridge_") + pick[rng.randi() % 5] + ".glb";
    auto n = _add(_landmark(file), c.c, 1.0f, float(rng.randf()) * 360.0f);
    // A radius of 3.2 gives a scale of 1.12, and only the height is varied, so the footprint still
    // follows the circle.
    float k = r / 3.2f * 1.12f;
    n->scale = {k, k * float(rng.randf_range(0.9, 1.2)), k};
    return;
  }
  static const char* tall[8] = {"tallA", "tallB", "tallC", "tallD", "tallE", "tallF", "tallG", "tallH"};
  std::string kind = tall[rng.randi() % 8];
  auto main = _add(Art::prop(std::string(Art::NATURE) + "rock_" + kind + ".glb", ROCK), c.c, 1.0f, float(rng.randf()) * 360.0f);
  // The height stops growing at 3.6, reached near r = 3.13, while the width goes on following the
  // radius.
  main->scale = {2 * r, std::min(1.15f * r, 3.6f), 2 * r};
  static const char* side[5] = {"largeA", "largeC", "largeE", "smallB", "smallD"};
  for (int i = 0; i < 3; ++i) {
    float a = float(rng.randf()) * 2 * m::PI_F;
    std::string k = side[rng.randi() % 5];
    float turn = float(rng.randf()) * 360.0f;
    // Side rocks sit at 0.8 of the radius at random angles, so they break the tall rock's outline;
    // nothing keeps them from overlapping.
    Vec2 p{c.c.x + std::cos(a) * 0.8f * r, c.c.y + std::sin(a) * 0.8f * r};
    _add(Art::prop(std::string(Art::NATURE) + "rock_" + k + ".glb", ROCK), p, 0.75f * r, turn);
  }
}

void MapView::_boulder(const MapCircle& c) {
  float r = float(c.r);
  float rot = c.rot ? float(*c.rot) : 0.0f;
  if (map && map->name == "arena_caravan") {
    // A cairn at r = 0.5 has scale 1. Only this arena uses it, and the variant is ignored here.
    _add(_caravan_piece("caravan_cairn.glb", true), c.c, r / 0.5f, rot);
    return;
  }
  static const char* kinds[6] = {"largeA", "largeB", "largeC", "largeD", "largeE", "largeF"};
  int v = c.variant ? *c.variant : 0;
  // The double modulo keeps the index in 0 to 5 for negative variants as well: -1 gives 5. The
  // shape comes from the map data and not from rng.
  auto n = _add(Art::prop(std::string(Art::NATURE) + "rock_" + kinds[((v % 6) + 6) % 6] + ".glb", BOULDER), c.c, 1.0f, rot);
  n->scale = {2.3f * r, 3.4f * r, 2.3f * r};
}

void MapView::_palm(const MapCircle& c) {
  static const char* kinds[6] = {"palm", "palmTall", "palmBend", "palmShort", "palmDetailedTall", "palmDetailedShort"};
  int v = c.variant ? *c.variant : 0;
  auto node = Art::prop(std::string(Art::NATURE) + "tree_" + kinds[((v % 6) + 6) % 6] + ".glb", PALM);
  // Shape and turn come from the map data; only the size, 3.9 to 4.6, is random.
  float s = 3.9f + float(rng.randf()) * 0.7f;
  _add(node, c.c, s, c.rot ? float(*c.rot) : 0.0f);
}

// Shrinks the plaza in steps of 0.25 until a ring 0.4 outside it touches no deep or shallow water,
// or until it is down to 3 or less. The steps can overshoot 3 by less than 0.25. Being static, it
// can be asked for the radius without a view.
float MapView::plaza_radius(const MapData& m, Vec2 at) {
  const auto wet = [&](float rr) {
    // Tests 32 points on the ring, 11.25 degrees apart; the inside of the circle is not tested.
    for (int k = 0; k < 32; ++k) {
      const double a = 2.0 * 3.14159265358979 * k / 32.0;
      const Vec2 p = at + Vec2(std::cos(a) * rr, std::sin(a) * rr);
      if (m.in_deep(p, 0.0) || m.in_shallows(p)) return true;
    }
    return false;
  };
  float r = float(MapData::MINE_PLAZA);
  while (r > 3.0f && wet(r + 0.4f)) r -= 0.25f;
  return r;
}

// Needs map to be set, since the plaza radius is read from its water.
void MapView::_mine(const MapCircle& c) {
  mine = std::make_shared<Node3D>("Mine");
  mine->position = v3(c.c);
  add_child(mine);
  // The plaza keeps to the land: on the ford's island it shrinks to clear
  // the water, which would otherwise cut it with a straight line.
  const float r = plaza_radius(*map, c.c);
  _disc(c.c, r, r, 0.015f, Color::rgb(0xE3D2B0), 48);
  // Keeps the inner disc in proportion when the plaza shrinks, and lifts it 0.01 so the two discs
  // do not flicker through each other.
  _disc(c.c, r * 5.6f / 6.5f, r * 5.6f / 6.5f, 0.025f, Color::rgb(0xD8C39A), 48);
  MineArt::Record rec = MineArt::build(MineArt::STYLE, rng);
  mine->add_child(rec.node);
  mine_crystals = rec.crystals;
}

// Reaches the gems through the material Art::flat returns for the gem colour and 0.6, without
// touching mine_crystals.
void MapView::set_mine_glow(float energy) {
  MaterialPtr m = Art::flat(MineArt::GEM, 0.6f);
  m->emission_energy = energy;
}

// ---- fire pieces --------------------------------------------------------------------

std::shared_ptr<MeshInstance> MapView::_flame(Node& parent, glm::vec3 pos, float s) {
  // The material is shared by this view's flames. The phase is set on the node instead, so that
  // neighbouring fires do not sway in step.
  if (!_flame_m) _flame_m = _shader(FLAME);
  auto f = std::make_shared<MeshInstance>(_mesh_of("fire_flame.glb"), "Flame");
  f->material_override = _flame_m;
  f->cast_shadow = false;
  f->position = pos;
  f->scale = glm::vec3(0.62f * s);
  f->rotate_y(float(rng.randf()) * 2 * m::PI_F);
  f->shader_params["phase"] = float(rng.randf()) * 20.0f;
  parent.add_child(f);
  return f;
}

std::shared_ptr<CpuParticles> MapView::_embers(Node& parent, glm::vec3 pos, float s) {
  // Alpha blending without depth writes lets overlapping sparks show through one another, and
  // vertex colour carries the fade from color_start to color_end.
  if (!_ember_m) {
    _ember_m = std::make_shared<Material>();
    _ember_m->unshaded = true;
    _ember_m->vertex_color = true;
    _ember_m->blend = BlendMode::Alpha;
    _ember_m->depth_write = false;
    _ember_m->both_faces = true;
  }
  CpuParticles::Params p;
  p.amount = 9;
  p.lifetime = 1.5f;
  // Equal to the lifetime, so the plume is already full when first seen.
  p.preprocess = 1.5f;
  p.randomness = 0.6f;
  p.sphere = 0.22f * s;
  p.spread = 18.0f;
  p.speed_min = 0.6f * s;
  p.speed_max = 1.4f * s;
  // Gravity points up, so the sparks keep rising while damping slows them. It does not grow with
  // s, unlike the speeds and sizes.
  p.gravity = {0.0f, 0.9f, 0.0f};
  p.damping_min = 0.4f;
  p.damping_max = 0.9f;
  p.scale_min = 0.6f;
  p.scale_max = 1.3f;
  p.color_start = Color(1.0f, 0.86f, 0.45f, 1.0f);
  p.color_end = Color(1.0f, 0.32f, 0.08f, 0.0f);
  auto e = std::make_shared<CpuParticles>(p, 0.07f * s, _ember_m);
  e->name = "Embers";
  e->position = pos;
  parent.add_child(e);
  return e;
}

std::shared_ptr<MeshInstance> MapView::_glow_pool(Vec2 p, float r, Color col) {
  bool n = night();
  // At night the passed colour gives way to a fixed orange. Both tint and strength are chosen
  // once, when the pool is built.
  Color tint = n ? Color(1.0f, 0.6f, 0.26f) : col;
  auto g = _surface(p, r, r, 0.15f, GLOW, {{"tint", lin3(tint)}, {"strength", n ? 0.62f : 0.24f}});
  g->shader_params["phase"] = float(rng.randf()) * 20.0f;
  return g;
}

// ---- river, ford, dunes ------------------------------------------------------------

void MapView::_river() {
  if (!map) return;
  bool any = false;
  float lo = 0, hi = 0, hw = 0, line = 0;
  // Joins all river rects into one strip, gaps included. Half width and centre line come from the
  // last one, so the rects are expected to share a row. Rects centred at x = -10 and 10 with half
  // length 8 span -18 to 18, and after the 30 added at both ends the strip is 96 long.
  for (const MapRect& r : map->rects) {
    if (r.kind != "river") continue;
    float l = r.c.x - r.h.x, h = r.c.x + r.h.x;
    lo = any ? std::min(lo, l) : l;
    hi = any ? std::max(hi, h) : h;
    hw = r.h.y;
    line = r.c.y;
    any = true;
  }
  if (!any) return;
  lo -= 30;
  hi += 30;
  float len = hi - lo, mid = (lo + hi) / 2;
  // The bank is 1.6 wider than the water, so 0.8 of it shows on either side.
  auto bank = Art::box(*this, {len, 0.04f, 2 * hw + 1.6f}, v3(mid, line, 0.01f), Color::rgb(0x27305A));
  bank->cast_shadow = false;
  auto water = std::make_shared<MeshInstance>(prim::plane({len, 2 * hw}), "River");
  water->material_override = _shader(RIVER);
  water->cast_shadow = false;
  water->position = v3(mid, line, 0.05f);
  add_child(water);
}

void MapView::_ford_water() {
  float hx = 9.0f, hy = map->yard.y + 1.2f;
  std::map<std::string, ShaderParam> in = {{"river", glm::vec2(hx, hy)}, {"isle", glm::vec4(0, 0, 6.0f, 7.5f)}, {"night", 0.0f}};
  const char* keys[4] = {"shoal_a", "shoal_b", "shoal_c", "shoal_d"};
  // A box of no size 10000 units away, so with no shallows the shader finds no shoal in view. With
  // one to three, the last box fills the remaining slots, which leaves the nearest distance
  // unchanged.
  glm::vec4 last(1e4f, 1e4f, 0, 0);
  for (int i = 0; i < 4; ++i) {
    if (size_t(i) < map->shallows.size()) {
      const WaterBox& w = map->shallows[size_t(i)];
      last = {w.c.x, w.c.y, w.h.x, w.h.y};
    }
    in[keys[i]] = last;
  }
  MaterialPtr m = _shader(FORD_WATER, in);
  _surface_mats.push_back(m);
  auto q = std::make_shared<MeshInstance>(prim::plane({2 * hx, 2 * hy}), "Ford");
  q->material_override = m;
  q->cast_shadow = false;
  // Centred on the origin, because the shader measures the river, island and shoals in world
  // coordinates.
  q->position = {0, 0.04f, 0};
  add_child(q);
}

void MapView::_dune(const MapCircle& c) {
  float turn = glm::radians(c.rot ? float(*c.rot) : 0.0f);
  float lg = c.long_ ? float(*c.long_) : 0.0f;
  // A turn about Y swings the x axis towards negative z, hence the minus: with rot = 90 and long_
  // = 4 the dune sits 4 lower in y than its circle's centre.
  Vec2 mid{c.c.x + std::cos(turn) * lg, c.c.y - std::sin(turn) * lg};
  _caravan_dune(mid, float(c.r), turn, 0.33f);
}

std::shared_ptr<Node3D> MapView::_caravan_dune(Vec2 p, float r, float turn, float height) {
  // The shape depends on the place alone, so a dune at the same spot always looks the same: (2, 1)
  // gives 17.7, then 17, then index 2. The absolute value keeps the index from going negative.
  int v = int(std::floor(std::fabs(7.3f * p.x + 3.1f * p.y))) % 3;
  static const char* names[3] = {"caravan_dune_a.glb", "caravan_dune_b.glb", "caravan_dune_c.glb"};
  // Toned down to the sand they rise from and casting their shade, so a dune
  // reads as a slope of the ground rather than a pale blob laid on it.
  auto n = _caravan_piece(names[v], true);
  // Copies _caravan_m, which the _caravan_piece call above has made by now; that order must stay.
  if (!_dune_m) {
    _dune_m = std::make_shared<Material>(*_caravan_m);
    _dune_m->name = "caravan_dune";
    _dune_m->albedo = Color(0.9f, 0.74f, 0.56f);
  }
  for (MeshInstance* mi : Art::meshes(*n)) mi->material_override = _dune_m;
  // A dune heading against the wind is turned by half a circle. That flips the sign of both sine
  // and cosine, so its line on the ground stays the same.
  if (std::sin(turn) * CARAVAN_WIND.x + std::cos(turn) * CARAVAN_WIND.y < 0) turn += m::PI_F;
  _add(n, p, 1.0f, glm::degrees(turn));
  // Dividing by the model's entry in DUNE_TALL evens out the three shapes; that table must keep
  // the order of names.
  n->scale = {r, r * height / DUNE_TALL[size_t(v)], r};
  return n;
}

// ---- painted models -----------------------------------------------------------------

std::shared_ptr<Node3D> MapView::painted(const std::string& file) {
  // Switches the model's materials in place to show vertex colours, so anything sharing them
  // changes too. Materials with a shader, emission or vertex colour already on are left alone,
  // which makes a second pass over the same ones harmless.
  auto inst = Art::prop(MAPF(file));
  for (MeshInstance* mi : Art::meshes(*inst)) {
    if (!mi->mesh) continue;
    for (Surface& s : mi->mesh->surfaces) {
      Material* m = s.material.get();
      if (!m || m->shader || m->emission_on || m->vertex_color) continue;
      m->vertex_color = true;
      m->albedo = Color::white();
      m->roughness = 1.0f;
      m->specular = 0.0f;
    }
  }
  return inst;
}

// Returns a copy whose vertex colours are sRGB encoded, as _caravan_m expects, and leaves the
// source untouched. Null gives null. The copy is shared through the cache, so don't edit it;
// passing a copy back in would encode it twice.
MeshPtr MapView::srgb_painted(const MeshPtr& mesh) {
  static std::map<const Mesh*, std::pair<MeshPtr, MeshPtr>> cache;  // source kept so its address stays its own
  if (!mesh) return mesh;
  auto it = cache.find(mesh.get());
  if (it != cache.end()) return it->second.second;
  auto out = std::make_shared<Mesh>();
  out->name = mesh->name;
  out->from_model = mesh->from_model;
  for (const Surface& s : mesh->surfaces) {
    Surface c = s;
    c.primitive = PrimitiveType::Triangles;
    for (glm::vec4& col : c.colors) col = {linear_to_srgb(col.r), linear_to_srgb(col.g), linear_to_srgb(col.b), col.a};
    out->surfaces.push_back(std::move(c));
  }
  cache[mesh.get()] = {mesh, out};
  return out;
}

void MapView::_mesa(const MapCircle& c) {
  static const char* v[3] = {"a", "b", "c"};
  std::string file = std::string("canyon_mesa_") + v[rng.randi() % 3] + ".glb";
  auto n = _add(_landmark(file), c.c, 1.0f, 360.0f * float(rng.randf()));
  // A radius of 6.4 doubles the model; the height then varies from 0.92 to 1.12 of that.
  float k = float(c.r) / 3.2f;
  n->scale = {k, k * float(rng.randf_range(0.92, 1.12)), k};
}

// The pieces share one material, so per-piece looks need another override, as _caravan_dune does.
// The shadow flag is set on each mesh node.
std::shared_ptr<Node3D> MapView::_caravan_piece(const std::string& file, bool shadow) {
  if (!_caravan_m) {
    _caravan_m = std::make_shared<Material>();
    _caravan_m->name = "caravan";
    _caravan_m->vertex_color = true;
    _caravan_m->vertex_color_srgb = true;
    _caravan_m->roughness = 1.0f;
    _caravan_m->specular = 0.0f;
  }
  auto inst = Art::prop(MAPF(file));
  for (MeshInstance* mi : Art::meshes(*inst)) {
    // Must go with vertex_color_srgb on the material: one encodes the colours and the other
    // declares them so. Changing only one would shift the colours.
    mi->mesh = srgb_painted(mi->mesh);
    mi->material_override = _caravan_m;
    mi->cast_shadow = shadow;
  }
  return inst;
}

}  // namespace qv
