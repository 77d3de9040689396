/*
 * Turns a map's data into a lit 3D scene: sky and sun, one large sand plane, then a piece for each
 * zone, rectangle, circle and decor item. `build` drives it in a fixed order, because the ground
 * material must exist before later steps use it and welding must come after the static pieces and
 * before the moving ones. Welding gathers plain meshes by cell, material and shadow flag and swaps
 * them for merged ones. The ground's look comes from shader parameters plus a painted mask of what
 * stands where. `set_dusk` later re-tints the same light and ground without rebuilding.
 */
#include "view/world/map_view.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "view/art/art.hpp"
#include "view/art/art_caches.hpp"

namespace qv {

namespace {


// Reads a colour from the map's theme. A missing key, a value that is not a string and a string
// that does not parse all end at the fallback, so a faulty theme still gives a colour.
Color hexc(const Json& theme, const char* key, const char* fallback) {
  if (theme.is_object()) {
    auto it = theme.find(key);
    if (it != theme.end() && it->is_string())
      if (auto c = Art::parse_color(it->get<std::string>())) return *c;
  }
  return Art::color(fallback);
}

// Accepts integers and floats alike, since `is_number` covers both; a number written as a string
// gets the fallback.
float num(const Json& theme, const char* key, float fallback) {
  if (theme.is_object()) {
    auto it = theme.find(key);
    if (it != theme.end() && it->is_number()) return it->get<float>();
  }
  return fallback;
}

// Shader parameters take linear light, while theme colours are kept and blended as sRGB, so the
// conversion belongs at the point of upload.
glm::vec3 lin3(Color c) { return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)}; }

Color mix(Color a, Color b, float k) { return a.blend(b, k); }

// The night end of the dusk blend. `set_dusk` looks entries up with `at`, which throws on a
// missing key, so every name in SANDS plus sky, ambient and sun must stay listed here.
const std::map<std::string, Color>& night_theme() {
  static const std::map<std::string, Color> m = {
      {"sand_a", Color::rgb(0x34466F)}, {"sand_b", Color::rgb(0x3F5484)}, {"sand_c", Color::rgb(0x2B3B60)},
      {"sand_d", Color::rgb(0x3A4C7A)}, {"sand_out", Color::rgb(0x1B2542)}, {"sky", Color::rgb(0x10152B)},
      {"ambient", Color::rgb(0x93A4E6)}, {"sun", Color::rgb(0xBFD0FF)}};
  return m;
}
constexpr float NIGHT_AMBIENT_E = 0.62f, NIGHT_SUN_E = 0.5f;
// The halfway colours of dusk: `set_dusk` reaches them in full at k = 0.5 and then moves on to
// night.
const Color SUNSET_SKY = Color::rgb(0xE0703F), SUNSET_AMBIENT = Color::rgb(0xFFC29A), SUNSET_SUN = Color::rgb(0xFF8E4E);

// ---- seamless noise -----------------------------------------------------------

// Periodic gradient noise on a lattice of `period` cells.
float grad_noise(float x, float y, int period, uint32_t seed) {
  auto g = [&](int i, int j) {
    // C++ `%` keeps the sign of a negative operand, hence the second step: with period 6, i = -1
    // gives -1, then 5.
    i = ((i % period) + period) % period;
    j = ((j % period) + period) % period;
    uint32_t h = uint32_t(i) * 374761393u + uint32_t(j) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 16 bits of the hash choose an angle, so each corner's gradient has unit length and
    // only its direction varies.
    float a = float(h & 0xFFFF) / 65536.0f * 2 * m::PI_F;
    return glm::vec2(std::cos(a), std::sin(a));
  };
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  float fx = x - float(x0), fy = y - float(y0);
  // This quintic has zero slope and curvature at 0 and 1, so neighbouring cells join without
  // visible creases.
  auto fade = [](float t) { return t * t * t * (t * (t * 6 - 15) + 10); };
  float u = fade(fx), v = fade(fy);
  auto dot = [&](int i, int j) { return glm::dot(g(x0 + i, y0 + j), glm::vec2(fx - float(i), fy - float(j))); };
  float a = dot(0, 0) + (dot(1, 0) - dot(0, 0)) * u;
  float b = dot(0, 1) + (dot(1, 1) - dot(0, 1)) * u;
  return a + (b - a) * v;
}

}  // namespace

bool MapView::PHONE =
#if defined(__ANDROID__) || defined(__EMSCRIPTEN__) || defined(QV_IOS)
    true;
#else
    false;
#endif
bool MapView::WELD = true;
bool MapView::PROPS_GROUND = true;

// The sand and night tables for rocks share their keys, as do those for boulders, so `build` can
// swap one for the other. A key added to one belongs in its twin too.
const MapView::Recolor MapView::ROCK_SAND = {{"dirt", Color::rgb(0xCF7646)}, {"grass", Color::rgb(0xE9A866)}, {"_defaultMat", Color::rgb(0xCF7646)}};
const MapView::Recolor MapView::ROCK_NIGHT = {{"dirt", Color::rgb(0x7C84AA)}, {"grass", Color::rgb(0x9CA4C8)}, {"_defaultMat", Color::rgb(0x7C84AA)}};
const MapView::Recolor MapView::BOULDER_SAND = {{"dirt", Color::rgb(0xB98A5E)}, {"grass", Color::rgb(0xDDB37E)}, {"_defaultMat", Color::rgb(0xB98A5E)}};
const MapView::Recolor MapView::BOULDER_NIGHT = {{"dirt", Color::rgb(0x8A90B0)}, {"grass", Color::rgb(0xA8AECC)}, {"_defaultMat", Color::rgb(0x8A90B0)}};
const MapView::Recolor MapView::PALM = {{"woodBark", Color::rgb(0x9A6B45)}, {"leafsGreen", Color::rgb(0x4FA63E)}};
const MapView::Recolor MapView::GREEN = {{"grass", Color::rgb(0x5FB446)}, {"leafsGreen", Color::rgb(0x5FB446)}, {"_defaultMat", Color::rgb(0x5FB446)}};
const MapView::Recolor MapView::DRY = {{"grass", Color::rgb(0xB9A24C)}, {"leafsGreen", Color::rgb(0xB9A24C)}, {"_defaultMat", Color::rgb(0xB9A24C)}};
const MapView::Recolor MapView::POT = {{"wood", Color::rgb(0xC96F45)}, {"woodBarkDark", Color::rgb(0x8E4A30)}};

MapView::MapView() : Node3D("MapView") {}

MapView::~MapView() {
  // The glow material is the process's: leave it resting for the next view.
  if (mine) set_mine_glow(0.6f);
  // Only on the mixer that made them: a mixer made since has players of its own.
  if (!_loops.empty() && &Sfx::mixer() == _loop_mixer)
    for (Mixer::PlayerId p : _loops) _loop_mixer->destroy_player(p);
}

// Places a piece by map position and hangs it on the view, overwriting whatever position, scale
// and rotation it had. A null piece is handed straight back, so callers can pass on a failed load
// unchecked.
std::shared_ptr<Node3D> MapView::_add(const std::shared_ptr<Node3D>& n, Vec2 p, float scale, float rot_deg) {
  if (!n) return n;
  n->position = v3(p);
  n->scale = glm::vec3(scale);
  n->rotation = glm::angleAxis(glm::radians(rot_deg), glm::vec3(0, 1, 0));
  add_child(n);
  return n;
}

bool MapView::_knights() const { return map && MapData::is_yard(map->name); }
bool MapView::_wide() const { return map && map->name == "deera"; }
// Returns an object even without a map or with a malformed theme, so callers can use `find`
// straight away.
Json MapView::theme() const { return map && map->theme.is_object() ? map->theme : Json::object(); }
bool MapView::night() const {
  // The copy needs a name: the iterator below points into it and would dangle if `find` were
  // called on the temporary.
  Json t = theme();
  auto it = t.find("night");
  return it != t.end() && it->is_boolean() && it->get<bool>();
}

// ---- build --------------------------------------------------------------------------

void MapView::build(const MapData& m) {
  map = std::make_shared<MapData>(m);
  _town_looks.clear();
  // A fixed seed makes pieces that draw from `rng` fall the same way on each build of the same
  // map, as long as the order of the draws below is kept.
  rng.seed(5);
  if (night()) {
    ROCK = ROCK_NIGHT;
    BOULDER = BOULDER_NIGHT;
  }
  _light();
  _ground();
  _grass_cells.clear();
  for (const MapZone& z : map->reeds) {
    if (z.awning) _awning(z);
    else _reeds(z);
  }
  // Scattering waits until all zones have been read, so grass collected in one cell from several
  // zones goes out together, with one `_scatter` per file in the cell.
  for (const GrassCell& c : _grass_cells)
    for (const auto& [file, xfs] : c.files) _scatter(file, xfs);
  _grass_cells.clear();
  for (const MapZone& z : map->quicksand) _quicksand(z);
  _river();
  if (!map->deep.empty() || !map->shallows.empty()) _ford_water();
  for (const MapRect& r : map->rects) {
    if (r.kind == "house") _house(r);
    else if (r.kind == "wall") _wall(r);
    else if (r.kind == "stall") _stall(r);
    else if (r.kind == "ruin") _ruin(r);
  }
  for (const MapCircle& c : map->circles) {
    if (c.kind == "tower") _tower(c);
    else if (c.kind == "lake") _lake(c);
    else if (c.kind == "rock") _rock(c);
    else if (c.kind == "boulder") _boulder(c);
    else if (c.kind == "palm") _palm(c);
    else if (c.kind == "mine") _mine(c);
    else if (c.kind == "dune") _dune(c);
    else if (c.kind == "pillar") _pillar(c);
    else if (c.kind == "rubble") _rubble(c);
    else if (c.kind == "tent") _tent(c);
    else if (c.kind == "fire") _fire(c);
  }
  for (const DecorItem& d : map->decor) _decor(d);
  if (map->name == "arena_caravan") _caravan_dress();
  const bool flow = !map->flow.empty();
  if (flow) _wadi_ground();
  if (WELD) _weld();
  // What moves from here on stays out of the weld.
  if (flow) _wadi_live();
  _gate_doors();
  _storm();
}

// ---- welding ------------------------------------------------------------------------

glm::ivec2 MapView::weld_cell(float x, float z) const {
  float H = map ? float(map->half) : 45.0f;
  int top = int(std::ceil(2 * H / 30.0f));
  auto c = [&](float v) { return std::clamp(int(std::floor((v + H) / 30.0f)), -1, top); };
  return {c(x), c(z)};
}

// Walks the tree, carrying each node's transform relative to the view, and lists the meshes that
// can be merged. It only records them: removing a child here would change the list being iterated.
void MapView::_gather(Node& n, const glm::mat4& xf, std::vector<WeldGroup>& groups, std::vector<Node*>& taken) {
  n.for_children([&](Node& ch) {
    // The gem mine is left out with its whole subtree, so its nodes remain separate after welding.
    if (&ch == mine.get() || !ch.spatial()) return;
    auto& n3 = static_cast<Node3D&>(ch);
    glm::mat4 t = xf * n3.local();
    if (ch.kind() == NodeKind::Mesh && ch.visible && ch.child_count() == 0) {
      auto& mi = static_cast<MeshInstance&>(ch);
      // A merged mesh keeps just a material and a shadow flag, so meshes that turn to the camera
      // or carry parameters of their own must stay single. The childless condition above matters
      // too, since freeing a taken node would take its children along.
      bool ok = mi.mesh && !mi.mesh->surfaces.empty() && mi.facing == Facing::None && mi.shader_params.empty();
      if (ok)
        for (size_t s = 0; s < mi.mesh->surfaces.size(); ++s) {
          MaterialPtr mat = mi.material_for(s);
          // All surfaces are checked before any is recorded. One missing material or custom shader
          // keeps the whole mesh out; otherwise its other surfaces would be drawn twice or lost.
          if (!mat || mat->shader) {
            ok = false;
            break;
          }
        }
      if (ok) {
        // The mesh's origin alone picks the cell, so a large piece is never split and may reach
        // into neighbouring cells.
        glm::ivec2 cell = weld_cell(t[3].x, t[3].z);
        for (size_t s = 0; s < mi.mesh->surfaces.size(); ++s) {
          MaterialPtr mat = mi.material_for(s);
          WeldGroup* g = nullptr;
          for (auto& x : groups)
            if (x.cell == cell && x.material == mat && x.shadow == mi.cast_shadow) {
              g = &x;
              break;
            }
          if (!g) {
            groups.push_back({cell, mat, mi.cast_shadow, {}, {}});
            g = &groups.back();
          }
          g->parts.push_back({mi.mesh.get(), int(s), t});
          // Parts hold raw mesh pointers; this shared pointer keeps the mesh alive until the merge
          // is done.
          g->keep.push_back(mi.mesh);
        }
        taken.push_back(&ch);
        return;
      }
    }
    // A mesh that was turned down stays in the tree, but its children can still be welded on their
    // own.
    _gather(ch, t, groups, taken);
  });
}

void MapView::_weld() {
  std::vector<WeldGroup> groups;
  std::vector<Node*> taken;
  // Starting from the identity gives transforms in the view's own space, which suits the merged
  // meshes because they hang directly on the view with no transform.
  _gather(*this, glm::mat4(1.0f), groups, taken);
  for (const WeldGroup& g : groups) {
    std::vector<MeshPart> parts;
    parts.reserve(g.parts.size());
    for (const auto& p : g.parts) parts.push_back({p.mesh, p.surface, p.xf, g.material});
    MeshPtr merged = merge_meshes(parts);
    merged->name = "weld";
    auto mi = std::make_shared<MeshInstance>(merged, "Weld");
    mi->material_override = g.material;
    mi->cast_shadow = g.shadow;
    add_child(mi);
  }
  // Freed last, once the merged copies exist and the walk over the tree is over.
  for (Node* n : taken) n->free();
}

// ---- light --------------------------------------------------------------------------

void MapView::_light() {
  Json t = theme();
  bool compat = Renderer::compatibility();
  env = std::make_shared<Environment>();
  env->background = hexc(t, "sky", "#E7B565");
  env->ambient = hexc(t, "ambient", "#CBCDE8");
  env->ambient_energy = num(t, "ambient_energy", 0.62f) * (compat ? COMPAT_AMBIENT : 1.0f);
  env->tonemap = ToneMap::Linear;
  env->glow = Settings::glow() && !compat;
  env->glow_intensity = 0.5f;
  env->glow_bloom = 0.05f;
  env->glow_threshold = 1.1f;
  env->fog = false;
  add<WorldEnvironment>(env, "WorldEnvironment");
  sun = add<DirectionalLight>("Sun");
  sun->color = hexc(t, "sun", "#FFEBC8");
  sun->energy = num(t, "sun_energy", 1.25f) * (compat ? COMPAT_SUN : 1.0f);
  // These colours replace the theme's, while the energies only scale what was read above, so a
  // theme can still tune the caravan's brightness.
  if (map && map->name == "arena_caravan") {
    // The caravan's pale sand under its near-white sky light washes out to a
    // flat yellow: a warmer, weaker fill lets the sun model the dunes.
    env->ambient = Color::rgb(0xE8C8A4);
    env->ambient_energy *= 0.62f;
    sun->color = Color::rgb(0xFFE2B8);
    sun->energy *= 0.95f;
  }
  glm::vec3 rot(-50, -38, 0);
  // Angles are in degrees. The array must hold exactly three entries, yet an entry that is not a
  // number merely keeps its default angle.
  if (auto it = t.find("sun_rot"); it != t.end() && it->is_array() && it->size() == 3)
    for (int i = 0; i < 3; ++i)
      if ((*it)[size_t(i)].is_number()) rot[i] = (*it)[size_t(i)].get<float>();
  sun->set_euler(glm::radians(rot));
  sun->shadows = Settings::shadows();
  sun->shadow_splits = PHONE ? 1 : 2;
  sun->shadow_distance = PHONE ? 58.0f : 75.0f;
  sun->shadow_blur = 1.3f;
  sun->shadow_opacity = 0.7f;
}

glm::vec3 MapView::night_ratio(Color sand_a) {
  glm::vec3 a = lin3(sand_a), d = lin3(Color::rgb(0xD9B97F));
  return glm::clamp(a / d, glm::vec3(0.05f), glm::vec3(1.2f));
}

// `i` must be 0 to 4. The sRGB colour is stored even when there is no material yet, because
// `set_dusk` takes its day colours from `sands`.
void MapView::set_sand(int i, Color c) {
  sands[size_t(i)] = c;
  if (ground_mat) ground_mat->set_param(SANDS[size_t(i)], lin3(c));
}

// Blends the scene from its built look (k = 0) to night (k = 1). Does nothing until `_light` has
// run.
void MapView::set_dusk(float k) {
  if (!env || !sun) return;
  // The first call records the starting look, and later calls blend from that record rather than
  // from the current colours. Repeated calls therefore do not drift, and k may go up or down
  // freely.
  if (!_day) {
    Day d;
    d.sky = env->background;
    d.ambient = env->ambient;
    d.ambient_energy = env->ambient_energy;
    d.sun = sun->color;
    d.sun_energy = sun->energy;
    d.has_sands = ground_mat != nullptr;
    d.sands = sands;
    _day = d;
  }
  k = std::clamp(k, 0.0f, 1.0f);
  // Colours move in two legs, `a` towards sunset and then `b` towards night: k = 0.25 gives a =
  // 0.5, b = 0, and k = 0.75 gives a = 1, b = 0.5. The energies below take a single straight line
  // over k.
  float a = std::clamp(2 * k, 0.0f, 1.0f), b = std::clamp(2 * k - 1, 0.0f, 1.0f);
  const auto& N = night_theme();
  env->background = mix(mix(_day->sky, SUNSET_SKY, a), N.at("sky"), b);
  env->ambient = mix(mix(_day->ambient, SUNSET_AMBIENT, a), N.at("ambient"), b);
  sun->color = mix(mix(_day->sun, SUNSET_SUN, a), N.at("sun"), b);
  bool compat = Renderer::compatibility();
  float na = NIGHT_AMBIENT_E * (compat ? 0.5f : 1.0f), ns = NIGHT_SUN_E * (compat ? 0.5f : 1.0f);
  env->ambient_energy = _day->ambient_energy + (na - _day->ambient_energy) * k;
  sun->energy = _day->sun_energy + (ns - _day->sun_energy) * k;
  if (ground_mat && _day->has_sands) {
    // Sand goes only NIGHT_SAND of the way, so even at k = 1 it is 60 % night colour and 40 % the
    // map's own.
    for (int i = 0; i < 5; ++i) set_sand(i, mix(_day->sands[size_t(i)], N.at(SANDS[size_t(i)]), NIGHT_SAND * k));
    night_tint = glm::mix(glm::vec3(1.0f), night_ratio(N.at("sand_a")), NIGHT_SAND * k);
    ground_mat->set_param("night_tint", night_tint);
    clouds = 1.0f - k;
    ground_mat->set_param("clouds", clouds);
  }
  for (const MaterialPtr& m : _surface_mats) m->set_param("night", k);
}

// ---- ground -------------------------------------------------------------------------

const Image& MapView::noise_image() {
  // Three octaves at 0.012 per pixel: 6 lattice cells across the picture,
  // so it repeats seamlessly.
  static const Image img = [] {
    const int N = 512;
    Image out(N, N, 4);
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        float v = 0, amp = 0.5f, tot = 0;
        int period = 6;
        for (int o = 0; o < 3; ++o) {
          // The scale and the wrap both use `period`, which doubles per octave (6, 12, 24), so
          // each octave closes at the picture's edge by itself. The differing seeds keep the
          // octaves from repeating one pattern.
          v += grad_noise(float(x) * period / N, float(y) * period / N, period, uint32_t(o + 1)) * amp;
          tot += amp;
          amp *= 0.5f;
          period *= 2;
        }
        // Dividing by the summed amplitudes (0.875 for three octaves) keeps the contrast the same
        // if octaves are added; 0.5 puts the signed noise around mid grey.
        float s = std::clamp(0.5f + v / tot * 0.95f, 0.0f, 1.0f);
        uint8_t b = uint8_t(std::lround(s * 255));
        uint8_t* p = out.at(x, y);
        p[0] = p[1] = p[2] = b;
        p[3] = 255;
      }
    return out;
  }();
  return img;
}

namespace {

// A GPU picture of the ground made once per GL context; headless views get a
// fresh stand-in, which must not be kept into a later context.
TexturePtr ground_texture(const std::string& key, const std::function<TexturePtr()>& make) {
  if (!gl::has_context()) return make();
  TexturePtr& t = art_caches().ground_tex[key];
  if (!t) t = make();
  return t;
}

}  // namespace

// Fills in every ground parameter, then adds the plane. The material comes first because
// `set_sand` uploads only when there is one.
void MapView::_ground() {
  Json t = theme();
  noise_tex = ground_texture("noise", [] { return Texture::from_image(noise_image(), {true, true, true}); });
  ground_mat = _shader(GROUND);
  const char* defaults[5] = {"#EDBE6C", "#F3CB80", "#DDA655", "#E4AE5C", "#C4873F"};
  for (int i = 0; i < 5; ++i) set_sand(i, hexc(t, SANDS[size_t(i)], defaults[i]));
  ground_mat->set_param("bound", float(map ? map->bound : MapData::BOUND));
  ground_mat->set_param("land", _wide() ? 1.0f : 0.0f);
  clouds = night() ? 0.0f : 1.0f;
  ground_mat->set_param("clouds", clouds);
  bool wadi = map && !map->flow.empty();
  ground_mat->set_param("wadi", wadi ? 1.0f : 0.0f);
  ground_mat->set_param("wadi_ext", 130.0f);
  ground_mat->set_param("wadi_tex", wadi ? ground_texture("wadi", [] {
    return Texture::load(Art::file(std::string(MAP) + "wadi_ground.png"), {true, false, false});
  })
                                         : TexturePtr());
  ground_mat->set_param("props_ext", 0.0f);
  ground_mat->set_param("props_tex", TexturePtr());
  ground_mat->set_param("night_tint", night_tint);
  ground_mat->set_param("layer_grass", 0);
  ground_mat->set_param("layer_stone", 3);
  // The layers upload on first use, so one stack serves every view (headless ones too).
  TextureArrayPtr& stack = art_caches().ground_layers[!map ? "none" : _wide() ? "wide" : "narrow"];
  if (!stack) {
    std::vector<Image> layers;
    if (map) {
      std::vector<const char*> names = _wide() ? std::vector<const char*>{"grass", "paving", "redrock", "cobble", "salt"}
                                               : std::vector<const char*>{"grass", "cobble"};
      for (const char* n : names) {
        Image img = load_png(Art::file(std::string(MAP) + "ground/" + n + ".png"));
        if (img.empty()) img = Image(4, 4, 4);  // logged by the loader; a black layer keeps the indices
        layers.push_back(img.to_rgba());
      }
    }
    stack = std::make_shared<TextureArray>(layers);
  }
  // The index of "cobble" in the list chosen above: 3 in the wide one, 1 in the narrow. Reordering
  // the names means changing these numbers.
  if (map) ground_mat->set_param("layer_stone", _wide() ? 3 : 1);
  // Always bound, even empty: a sampler array left on unit 0 would clash with the 2D samplers there.
  ground_mat->set_param("ground_tex", stack);
  if (map) _props_ground(ground_mat, t);
  float half = map ? float(map->half) : 0.0f;
  // Leaves 35 m of sand beyond the map on each side but never less than 220 m in all: half = 45
  // gives 160, so 220 is used, while half = 90 gives 250.
  ground_side = map ? std::max(220.0f, 2 * half + 70) : 220.0f;
  auto plane = std::make_shared<MeshInstance>(prim::plane({ground_side, ground_side}), "Ground");
  plane->material_override = ground_mat;
  plane->cast_shadow = false;
  add_child(plane);
}

// Adds a soft ellipse to one channel of the mask. The two sets lie side by side in the image, so
// set 1 is shifted right by PROPS_PX. `props_ext` and `props_mask` must be ready first.
void MapView::_stamp(Vec2 p, float rx, float ry, int channel, float strength, int set) {
  float E = props_ext;
  // Pixels per metre: with half = 45 the extent is 57, so 512 / 114 is about 4.5.
  float px = float(PROPS_PX) / (2 * E);
  float cx = (p.x + E) * px + float(PROPS_PX * set), cy = (p.y + E) * px;
  float hx = rx * px, hy = ry * px;
  if (hx <= 0 || hy <= 0) return;
  // Columns are clamped to the set's own half, or a stamp at the map's edge would spill into the
  // other set. A stamp wholly outside leaves an empty range and paints nothing.
  int x0 = std::max(PROPS_PX * set, int(std::floor(cx - hx))), x1 = std::min(PROPS_PX * (set + 1) - 1, int(std::ceil(cx + hx)));
  int y0 = std::max(0, int(std::floor(cy - hy))), y1 = std::min(PROPS_PX - 1, int(std::ceil(cy + hy)));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float dx = (float(x) + 0.5f - cx) / hx, dy = (float(y) + 0.5f - cy) / hy;
      float d2 = dx * dx + dy * dy;
      if (d2 >= 1) continue;
      float d = std::sqrt(d2);
      // The blob: white at the centre, 0.62 at 55 % of the radius, black at the rim.
      float b = d < 0.55f ? 1.0f - 0.38f * d / 0.55f : 0.62f * (1.0f - (d - 0.55f) / 0.45f);
      uint8_t* q = props_mask.at(x, y);
      int add = int(b * strength * 255 + 0.5f);  // lround for these non-negative values
      // Overlapping stamps add up and stop at 255 instead of wrapping: two centres at strength
      // 0.95 add 242 each and end at 255.
      q[channel] = uint8_t(std::min(255, int(q[channel]) + add));
    }
}

// Paints a mask of what stands where, then hands it to the ground material. Map bounds reach 12 m
// past the playable half so that stamps round pieces at the edge still fit. With the switch off,
// the values set by `_ground` stay.
void MapView::_props_ground(const MaterialPtr& mat, const Json& theme) {
  if (!PROPS_GROUND || !map) return;
  const MapData& m = *map;
  props_ext = float(m.half) + 12.0f;
  props_mask = Image(PROPS_PX * 2, PROPS_PX, 4);
  for (size_t i = 3; i < props_mask.pixels.size(); i += 4) props_mask.pixels[i] = 255;
  enum { R = 0, G = 1, B = 2 };
  auto st = [&](Vec2 p, float rx, float ry, int ch, float s, int set) { _stamp(p, rx, ry, ch, s, set); };
  for (const MapCircle& c : m.circles) {
    // A circle without a usable radius counts as 1 m, since a zero radius would leave no stamp at
    // all.
    float r = c.r > 0 ? float(c.r) : 1.0f;
    if (c.kind == "rock" || c.kind == "boulder") st(c.c, (c.mesa ? 1.7f : 2.1f) * r, (c.mesa ? 1.7f : 2.1f) * r, R, 0.95f, 0);
    else if (c.kind == "rubble") st(c.c, 2.6f * r, 2.6f * r, R, 0.9f, 1);
    else if (c.kind == "pillar") st(c.c, 2.8f, 2.8f, R, 0.85f, 1);
    else if (c.kind == "palm") st(c.c, 3.4f, 3.4f, G, 0.95f, 0);
    else if (c.kind == "lake") {
      st(c.c, r + 5.5f, r + 5.5f, G, 1.0f, 0);
      st(c.c, r + 2.6f, r + 2.6f, B, 0.9f, 1);
    } else if (c.kind == "tower") st(c.c, 2.8f * r, 2.8f * r, B, 0.85f, 0);
    else if (c.kind == "tent") st(c.c, 4.8f, 4.8f, B, 1.0f, 0);
    else if (c.kind == "fire") {
      st(c.c, 4.4f, 4.4f, B, 1.0f, 0);
      st(c.c, 2.3f, 2.3f, G, 1.0f, 1);
    }
  }
  for (const MapRect& r : m.rects) {
    float hx = r.h.x, hy = r.h.y;
    if (r.kind == "house") st(r.c, hx + 2.8f, hy + 2.8f, B, 1.0f, 0);
    else if (r.kind == "stall") st(r.c, hx + 2.2f, hy + 2.2f, B, 0.9f, 0);
    else if (r.kind == "wall") st(r.c, hx + 1.4f, hy + 1.4f, B, 0.55f, 0);
    else if (r.kind == "ruin") st(r.c, hx + 2.6f, hy + 2.6f, R, 1.0f, 1);
  }
  for (const MapZone& z : m.reeds)
    if (!z.awning) st(z.c, 1.6f * float(z.rx) + 1, 1.6f * float(z.ry) + 1, G, 0.7f, 0);
  for (const MapZone& z : m.quicksand) {
    st(z.c, 1.5f * float(z.rx), 1.5f * float(z.ry), B, 0.35f, 0);
    st(z.c, 1.35f * float(z.rx), 1.35f * float(z.ry), B, 0.6f, 1);
  }
  for (const DecorItem& d : m.decor) {
    float k = float(d.scale);
    const std::string& kd = d.kind;
    if (kd == "edge_rock") st(d.pos, 2.2f * k, 2.2f * k, R, 0.5f, 0);
    else if (kd == "pebble") st(d.pos, 1.4f * k, 1.4f * k, R, 0.5f, 0);
    else if (kd == "pot" || kd == "barrels" || kd == "cart" || kd == "crate" || kd == "crates") st(d.pos, 2.4f, 2.4f, B, 0.7f, 0);
    else if (kd == "torch") {
      st(d.pos, 1.8f, 1.8f, B, 0.4f, 0);
      st(d.pos, 0.8f, 0.8f, G, 0.5f, 1);
    } else if (kd == "well") {
      st(d.pos, 3.4f, 3.4f, G, 0.8f, 0);
      st(d.pos, 2.2f, 2.2f, B, 0.8f, 1);
    } else if (kd == "cactus") st(d.pos, 1.2f, 1.2f, R, 0.3f, 0);
    else if (kd == "road" && m.road_len > 0) {
      // Stamps of radius k + 1 every 1.1 m overlap into a continuous band that follows the road's
      // bends. The smaller ones are set off to both sides, along the road's direction turned by 90
      // degrees.
      for (double s = 0; s < m.road_len; s += 1.1) {
        Vec2 p = m.road_at(s);
        st(p, k + 1, k + 1, B, 0.62f, 0);
        if (int64_t(s / 1.1) % 3 == 0) {
          Vec2 dir = m.road_dir(s);
          Vec2 side{-dir.y, dir.x};
          float off = k + 0.9f;
          st({p.x + side.x * off, p.y + side.y * off}, 0.9f, 0.9f, R, 0.45f, 0);
          st({p.x - side.x * off, p.y - side.y * off}, 0.9f, 0.9f, R, 0.45f, 0);
        }
      }
      // A generator of its own with a fixed seed: the patches come out the same each time, and the
      // view's `rng` is not advanced, so switching the mask off does not move other pieces.
      Rng pr(77);
      double h = m.half;
      for (int i = 0; i < 46; ++i) {
        Vec2 p;
        // x and y are drawn in separate statements because C++ leaves the order of evaluation of
        // function arguments open, which could swap the two draws between compilers.
        p.x = float(pr.randf_range(-h, h));
        p.y = float(pr.randf_range(-h, h));
        // Patches too near the road are dropped, not retried, so 46 is an upper limit. The skip
        // comes before the size draws, so changing this distance also shifts all later patches.
        if (m.road_gap(p) < k + 4) continue;
        float rx, ry, s;
        if (i % 3 == 0) {
          rx = float(pr.randf_range(3.0, 6.5));
          ry = float(pr.randf_range(3.0, 6.5));
          s = float(pr.randf_range(0.55, 0.75));
          st(p, rx, ry, B, s, 1);
        } else {
          rx = float(pr.randf_range(1.8, 4.2));
          ry = float(pr.randf_range(1.8, 4.2));
          s = float(pr.randf_range(0.7, 0.95));
          st(p, rx, ry, R, s, 0);
        }
      }
    }
  }
  // Black background: the mask's alpha plays no part.
  mat->set_param("props_tex", Texture::from_image(props_mask, {true, false, false}));
  mat->set_param("props_ext", props_ext);
  bool is_night = night();
  // A night map gets its tint from its own sand here; a day map starts at 1, meaning no tint,
  // until `set_dusk` changes it.
  night_tint = is_night ? night_ratio(hexc(theme, "sand_a", "#34466F")) : glm::vec3(1.0f);
  mat->set_param("night_tint", night_tint);
}

// A flat ellipse made from a unit disc: x and z are stretched to the radii while y stays at 1, so
// the thickness is the same for all sizes.
std::shared_ptr<MeshInstance> MapView::_disc(Vec2 p, float rx, float ry, float h, Color col, int sides) {
  auto d = Art::cyl(*this, 1.0f, 1.0f, 0.02f, v3(p, h), col, sides);
  d->scale = {rx, 1.0f, ry};
  d->cast_shadow = false;
  return d;
}

}  // namespace qv
