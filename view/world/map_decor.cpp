// The decor dispatcher and the pieces it and the build place: bridges,
// plazas, the fort floor, paving, squares, torches, camp fires, pillars,
// rubble, ruin walls, tents, awnings, dunes, the caravan map's dressing and
// the thing builders made of one model or of a few primitives.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "view/art/art.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {

// Turns the map's decor items, circles, rectangles and zones into nodes under the map view.
// `_decor` builds a handful of kinds itself and sends the others through `thing_builder`, whose
// table gives the member function for a kind. Most builders take a ready model or put primitives
// under a group node, so the parts share its place and turn. The random ones draw from the view's
// `rng`, so the order in which pieces are built is part of the look; `_caravan_dress` has its own
// seeded generator instead. Flat layers lie a few millimetres or centimetres apart in height, and
// that order decides which one shows.
glm::vec3 lin3(Color c) { return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)}; }
// Brings a number of either sign into 0..n-1. In C++ `%` keeps the sign of the left side, so -1
// with n = 8 gives -1, then 7 after the second step. `n` must be above 0.
int wrap(int v, int n) { return ((v % n) + n) % n; }
std::string nature(const std::string& f) { return std::string(Art::NATURE) + f; }
// Turns a direction a quarter turn and keeps its length: (0, 1) becomes (1, 0).
Vec2 side_of(Vec2 d) { return {d.y, -d.x}; }
// A vector of almost no length gives (0, 1) instead of a division by zero, so callers get a usable
// direction even for a piece at the origin.
Vec2 unit(Vec2 a) {
  float l = std::sqrt(a.x * a.x + a.y * a.y);
  return l > 1e-9f ? Vec2{a.x / l, a.y / l} : Vec2{0, 1};
}

// The fort floor: a paving picture with its holes cut out.
const SurfaceShader FORT_FLOOR = {
    "",
    R"(uniform sampler2D floor_tex;
void fragment(inout Frag f) {
  vec4 c = texture(floor_tex, v_uv);
  if (c.a < 0.5) discard;
  f.albedo = srgb_to_linear(c.rgb);
  f.roughness = 1.0;
  f.specular = 0.0;
}
)",
    false, false, true, BlendMode::Opaque};

}  // namespace

// ---- dispatcher --------------------------------------------------------------------

MapView::Thing MapView::thing_builder(std::string_view kind) {
  // Built once, on the first call. The keys are views of string literals, which last as long as
  // the program. The kinds `_decor` handles by name, such as "bridge" or "plaza", have no entry
  // here.
  static const std::unordered_map<std::string_view, Thing> table = {
      {"dune", &MapView::_thing_dune},
      {"rock_arch", &MapView::_thing_rock_arch},
      {"hoodoo", &MapView::_thing_hoodoo},
      {"well", &MapView::_thing_well},
      {"cart", &MapView::_thing_cart},
      {"arch", &MapView::_thing_arch},
      {"statue", &MapView::_thing_statue},
      {"column_down", &MapView::_thing_column_down},
      {"bones", &MapView::_thing_bones},
      {"crystal", &MapView::_thing_crystal},
      {"dead_tree", &MapView::_thing_dead_tree},
      {"wreck", &MapView::_thing_wreck},
      {"salt", &MapView::_thing_salt},
      {"stonewall", &MapView::_thing_stonewall},
      {"fountain", &MapView::_thing_fountain},
      {"pool", &MapView::_thing_pool},
      {"tuft", &MapView::_thing_tuft},
      {"bush", &MapView::_thing_bush},
      {"banner", &MapView::_thing_banner},
      {"carpet", &MapView::_thing_carpet},
      {"flowers", &MapView::_thing_flowers},
      {"lily", &MapView::_thing_lily},
      {"boat", &MapView::_thing_boat},
      {"lanterns", &MapView::_thing_lanterns},
      {"planks", &MapView::_thing_planks},
      {"dam", &MapView::_thing_dam},
      {"winch", &MapView::_thing_winch},
      {"sink", &MapView::_thing_sink},
      {"island", &MapView::_thing_island},
      {"wadi_bridge", &MapView::_thing_wadi_bridge},
      {"noria", &MapView::_thing_noria},
      {"aqueduct", &MapView::_thing_aqueduct},
      {"cistern", &MapView::_thing_cistern},
      {"facade", &MapView::_thing_facade},
      {"flood_post", &MapView::_thing_flood_post},
  };
  auto it = table.find(kind);
  // Null means an unknown kind, and `_decor` tests for it before calling.
  return it == table.end() ? nullptr : it->second;
}

// The tests run in order and the table is asked last, so a name handled here wins over an entry of
// the same name in the table. A kind found in neither place adds nothing.
void MapView::_decor(const DecorItem& d) {
  const std::string& k = d.kind;
  const float s = float(d.scale), rot = float(d.rot);
  if (k == "edge_rock") {
    // `wrap` keeps the index inside the list for any variant: 10 picks "tallC", and so does 2.
    static const char* tall[8] = {"tallA", "tallB", "tallC", "tallD", "tallE", "tallF", "tallG", "tallH"};
    auto n = _add(Art::prop(nature(std::string("rock_") + tall[wrap(d.variant, 8)] + ".glb"), ROCK), d.pos, 1.0f, rot);
    // Replaces the even scale of 1 given to `_add`: with s = 1 the rock is 1.6 times as wide and
    // deep but 0.9 times as high.
    n->scale = {1.6f * s, 0.9f * s, 1.6f * s};
  } else if (k == "dry_grass") {
    auto mi = std::make_shared<MeshInstance>(_mesh_of("grass_clump_dry.glb"), "DryGrass");
    mi->material_override = _grass_mat();
    mi->cast_shadow = false;
    _add(mi, d.pos, 1.45f * s, rot);
  } else if (k == "pebble") {
    static const char* small[5] = {"smallA", "smallC", "smallE", "smallFlatA", "smallFlatB"};
    _add(Art::prop(nature(std::string("rock_") + small[wrap(d.variant, 5)] + ".glb"), ROCK), d.pos, 1.8f * s, rot);
  } else if (k == "cactus") {
    // Both material names of the model get the same green, so the plant comes out in one colour.
    Color g = Color::rgb(0x5E9E4A);
    _add(Art::prop(nature("cactus_short.glb"), {{"leafsGreen", g}, {"_defaultMat", g}}), d.pos, 2.6f * s, rot);
  } else if (k == "pot") {
    // Pots have a fixed size; the item's scale is not used for them, nor for the barrels and
    // crates below.
    _add(Art::prop(nature(d.variant == 0 ? "pot_large.glb" : "pot_small.glb"), POT), d.pos, 2.5f, rot);
  } else if (k == "barrels") {
    _add(Art::prop(std::string(Art::PROPS) + (d.variant == 0 ? "barrel_small.glb" : "crates_stacked.glb")), d.pos, 1.0f, rot);
  } else if (k == "bridge") {
    _bridge(d.pos);
  } else if (k == "plaza") {
    // Only a plaza at the middle of a wide map becomes the fort floor. The place is compared with
    // a small tolerance rather than for equality, and other plazas take the scale as their radius.
    if (_wide() && std::fabs(d.pos.x) < 1e-6f && std::fabs(d.pos.y) < 1e-6f) _fort_floor(d.pos);
    else _plaza(d.pos, s);
  } else if (k == "torch") {
    _torch(d.pos);
  } else if (k == "paving") {
    // A slab with two strips crossing on it, each reaching 4 m past the slab on both sides: s = 10
    // gives a slab of 20 and strips of 28. The strips' tops lie at 0.060 and 0.066, and those 6 mm
    // keep their crossing from flickering.
    for (auto [size, h, col] : {std::tuple{glm::vec3(2 * s, 0.04f, 2 * s), 0.02f, 0xD9A66A},
                                std::tuple{glm::vec3(2 * s + 8, 0.02f, 6.4f), 0.05f, 0xEFCB96},
                                std::tuple{glm::vec3(6.4f, 0.02f, 2 * s + 8), 0.056f, 0xEFCB96}})
      Art::box(*this, size, v3(d.pos, h), Color::rgb(uint32_t(col)))->cast_shadow = false;
  } else if (k == "square") {
    // Three discs 1 cm apart in height, so each smaller one shows on the one below. The first is
    // left visible as a rim half a metre wide.
    _disc(d.pos, s, s, 0.07f, Color::rgb(0xC9955C), 44);
    _disc(d.pos, s - 0.5f, s - 0.5f, 0.08f, Color::rgb(0xF3D9A8), 44);
    _disc(d.pos, 0.6f * s, 0.6f * s, 0.09f, Color::rgb(0xE6BE86), 40);
  } else if (k == "gate") {
    _gate_arch(d);
  } else if (Thing t = thing_builder(k)) {
    (this->*t)(d);
  }
}

// ---- pieces ------------------------------------------------------------------------

std::shared_ptr<Node3D> MapView::_bridge(Vec2 p) {
  // The parts are placed in the group's own space, with the crossing along z. Neither turn nor
  // scale is taken from the item.
  auto g = _add(std::make_shared<Node3D>("Bridge"), p);
  Art::box(*g, {6.4f, 0.3f, 7.0f}, {0, 0.16f, 0}, STONE_LIGHT);
  // Six dark joints from z = -2.9 to 2.9. The deck's top is at 0.31 and each joint fills 0.31 to
  // 0.33, so it lies on the stone and not in it.
  for (int i = 0; i < 6; ++i) Art::box(*g, {6.0f, 0.02f, 0.08f}, {0, 0.32f, -2.9f + 1.16f * i}, STONE_DARK)->cast_shadow = false;
  for (float sx : {-3.0f, 3.0f}) {
    // The side walls are 4 cm longer than the deck, so their end faces do not share a plane with
    // the deck's.
    Art::box(*g, {0.45f, 0.75f, 7.04f}, {sx, 0.6f, 0}, STONE);
    Art::box(*g, {0.6f, 0.14f, 7.2f}, {sx, 1.0f, 0}, STONE_LIGHT);
    for (float sz : {-3.5f, 3.5f}) Art::box(*g, {0.7f, 1.3f, 0.7f}, {sx, 0.65f, sz}, STONE_DARK);
  }
  return g;
}

// A drum with flat discs on it, each 5 mm above the last (0.12, 0.125, 0.13, 0.135). Only the drum
// is returned; the spokes are built on the map view itself and do not follow if the drum is moved.
std::shared_ptr<Node3D> MapView::_plaza(Vec2 p, float r) {
  auto base = Art::cyl(*this, r, r, 0.12f, v3(p, 0.06f), STONE_DARK, 44);
  base->cast_shadow = false;
  _disc(p, r - 0.5f, r - 0.5f, 0.125f, STONE, 44);
  _disc(p, 0.66f * r, 0.66f * r, 0.13f, STONE_DARK, 40);
  _disc(p, 0.62f * r, 0.62f * r, 0.135f, STONE_LIGHT, 40);
  for (int i = 0; i < 12; ++i) {
    // Twelve spokes 30 degrees apart, laid on the ring between the inner discs and the rim. With r
    // = 10 they are centred at 8 and reach from 6.3 to 9.7.
    float a = 2 * m::PI_F * float(i) / 12;
    Vec2 at{p.x + 0.8f * r * std::cos(a), p.y + 0.8f * r * std::sin(a)};
    // The yaw is minus the angle because a positive turn about y carries x towards -z, while the
    // map's y runs along +z. At 90 degrees the long side must end up along z.
    Art::box(*this, {0.34f * r, 0.01f, 0.12f}, v3(at, 0.139f), STONE_DARK, glm::vec3(0, -glm::degrees(a), 0))->cast_shadow = false;
  }
  return base;
}

std::shared_ptr<MeshInstance> MapView::_fort_floor(Vec2 p) {
  auto mi = std::make_shared<MeshInstance>(prim::plane({25.0f, 25.0f}), "FortFloor");
  // The holes come from the picture's alpha: the program drops pixels below 0.5, so the ground
  // under the plane shows through them.
  mi->material_override =
      _shader(FORT_FLOOR, {{"floor_tex", Texture::load(Art::file(std::string(MAP) + "fort_floor.png"), {true, false, true})}});
  mi->cast_shadow = false;
  mi->position = v3(p, 0.07f);
  add_child(mi);
  return mi;
}

std::shared_ptr<Node3D> MapView::_torch(Vec2 p) {
  // The random turn takes one draw from `rng` per torch, so adding or dropping a torch changes the
  // draws of the pieces built after it.
  auto g = _add(std::make_shared<Node3D>("Torch"), p, 1.0f, 360.0f * float(rng.randf()));
  g->add_child(_landmark("fire_torch.glb"));
  _flame(*g, {0, 2.14f, 0}, 1.6f);
  // The flame hangs on the group, but the glow is given the map place, since it belongs on the
  // ground.
  _glow_pool(p, 2.6f);
  return g;
}

std::shared_ptr<Node3D> MapView::_fire(const MapCircle& c) {
  // The model fits a circle of radius 0.8, so a radius of 1.2 scales the group by 1.5, flame and
  // embers with it. The glow pool below keeps its size of 5.
  auto g = _add(std::make_shared<Node3D>("Fire"), c.c, float(c.r) / 0.8f, 360.0f * float(rng.randf()));
  g->add_child(_landmark("fire_pit.glb"));
  _flame(*g, {0, 0.1f, 0}, 2.5f);
  _embers(*g, {0, 0.7f, 0}, 1.2f);
  _glow_pool(c.c, 5.0f);
  return g;
}

std::shared_ptr<Node3D> MapView::_pillar(const MapCircle& c) {
  auto g = _add(std::make_shared<Node3D>("Pillar"), c.c);
  // A lit pillar is always whole, because its brazier has to stand on the top. The test stops
  // early when `lit` is set, so a lit pillar takes no draw here, while an unlit one takes one and
  // is broken about four times in ten.
  bool whole = c.lit || rng.randf() > 0.4;
  auto col = _landmark(whole ? "ruin_column.glb" : "ruin_column_broken.glb");
  col->rotate_y(glm::radians(360.0f * float(rng.randf())));
  g->add_child(col);
  if (c.lit) {
    auto b = _landmark("fire_brazier.glb");
    // The brazier stands at the height of the whole column's top, and flame and embers are set to
    // match. A column of another height needs all three changed.
    b->position = {0, 4.74f, 0};
    b->rotate_y(glm::radians(360.0f * float(rng.randf())));
    g->add_child(b);
    _flame(*g, {0, 5.0f, 0}, 1.7f);
    _embers(*g, {0, 5.5f, 0}, 0.8f);
    _glow_pool(c.c, 3.6f);
  }
  return g;
}

std::shared_ptr<Node3D> MapView::_rubble(const MapCircle& c) {
  float r = float(c.r);
  // The turn is optional in the map's data; without it the heap is not turned.
  auto g = _add(std::make_shared<Node3D>("Rubble"), c.c, 1.0f, c.rot ? float(*c.rot) : 0.0f);
  const Color cols[3] = {STONE, STONE_DARK, STONE_LIGHT};
  for (int k = 0; k < 6; ++k) {
    // The stones stand 60 degrees apart, each pushed on by at most half a radian, about 29
    // degrees, so they keep their order round the heap and do not bunch up.
    float a = 2 * m::PI_F * float(k) / 6 + 0.5f * float(rng.randf());
    float s = 0.5f + 0.7f * float(rng.randf());
    // Each angle is drawn in a statement of its own, which fixes the order of the draws. As
    // arguments of one call their order would be left to the compiler.
    glm::vec3 rot;
    rot.x = 20.0f * float(rng.randf());
    rot.y = 180.0f * float(rng.randf());
    rot.z = 20.0f * float(rng.randf());
    Art::box(*g, {1.3f * s, s, s}, {0.5f * r * std::cos(a), 0.45f * s, 0.5f * r * std::sin(a)}, cols[k % 3], rot);
  }
  auto drum = Art::cyl(*g, 0.42f, 0.48f, 1.1f, {0, 0.45f, 0}, STONE_LIGHT, 10);
  // `set_euler` takes radians, so the angles are converted here, while the `rot` handed to
  // `Art::box` above is in degrees.
  drum->set_euler(glm::radians(glm::vec3(70, 30, 0)));
  return g;
}

// The wall is built along the group's x and turned 90 degrees when the rectangle is longer in y.
// Only the longer side counts: the thickness is fixed, whatever the shorter side says. A square
// rectangle runs along z.
std::shared_ptr<Node3D> MapView::_ruin(const MapRect& r) {
  bool along_x = r.h.x > r.h.y;
  auto g = _add(std::make_shared<Node3D>("Ruin"), r.c, 1.0f, along_x ? 0.0f : 90.0f);
  float l = 2 * std::max(r.h.x, r.h.y);
  // The foot along z is a hair taller so the two never fight where walls cross.
  float f = along_x ? 0.35f : 0.357f;
  Art::box(*g, {l + 0.2f, f, 1.3f}, {0, f / 2 - 0.005f, 0}, STONE_DARK);
  // Blocks come out at about 1.15 m or a little more, and there are at least two. A wall of 10 m
  // gets 8 blocks of 1.25 m.
  int n = std::max(2, int(std::floor(l / 1.15f)));
  float w = l / float(n);
  for (int i = 0; i < n; ++i) {
    // Heights run from 1.3 to 3.2, and about one block in six is cut to a stump of 0.5. The height
    // is drawn even for a stump, so each block takes two draws.
    float h = 1.3f + 1.9f * float(rng.randf());
    if (rng.randf() < 0.18) h = 0.5f;
    float x = -l / 2 + (float(i) + 0.5f) * w;
    Art::box(*g, {w - 0.04f, h, 1.0f}, {x, 0.35f + h / 2, 0}, i % 2 == 0 ? STONE : STONE_LIGHT);
    // Only tall blocks keep a cap stone, a little wider than the block so that it overhangs on
    // each side.
    if (h > 2.5f) Art::box(*g, {w + 0.12f, 0.18f, 1.15f}, {x, 0.35f + h + 0.09f, 0}, STONE_LIGHT);
  }
  // One fallen stone on either side of the wall, at a random place along it, just clear of the
  // blocks.
  for (float z : {0.95f, -0.95f}) {
    float x = float(rng.randf_range(-l / 2, l / 2));
    float yaw = 90.0f * float(rng.randf());
    Art::box(*g, {0.7f, 0.5f, 0.6f}, {x, 0.25f, z}, STONE_DARK, glm::vec3(0, yaw, 10));
  }
  return g;
}

std::shared_ptr<Node3D> MapView::_tent(const MapCircle& c) {
  Vec2 d = c.c;
  float len = std::sqrt(d.x * d.x + d.y * d.y);
  // Turns the tent's +z towards the middle of the map. At (10, 0) the direction is (-1, 0) and the
  // yaw -90 degrees. Closer than 0.1 to the middle there is no clear direction, so +z is taken.
  d = len < 0.1f ? Vec2{0, 1} : Vec2{-d.x / len, -d.y / len};
  return _add(_landmark("camp_tent.glb"), c.c, 0.62f, glm::degrees(std::atan2(d.x, d.y)));
}

std::shared_ptr<Node3D> MapView::_awning(const MapZone& z) {
  Color col = z.color.empty() ? Color::rgb(0xC9452F) : Art::color(z.color);
  // This dark, clear disc is the awning's shade on the ground; the cloth strips themselves cast no
  // shadow. It takes `rx` and `ry` as they are, since it is not part of the turned group.
  _disc(z.c, float(z.rx), float(z.ry), 0.06f, Color(0.25f, 0.14f, 0.10f, 0.22f), 36);
  bool along_x = z.rx >= z.ry;
  auto g = _add(std::make_shared<Node3D>("Awning"), z.c, 1.0f, along_x ? 0.0f : 90.0f);
  float l = 2 * float(std::max(z.rx, z.ry)), w = 2 * float(std::min(z.rx, z.ry));
  // Strips of about 1.1 m, never fewer than four. Each fills 0.96 of its share: l = 6 gives 5
  // strips, 1.152 wide on a step of 1.2, with narrow gaps between them.
  int n = std::max(4, int(std::lround(l / 1.1f)));
  for (int i = 0; i < n; ++i) {
    Color c = i % 2 == 0 ? Color(col.r, col.g, col.b, 0.5f) : Color(TRIM.r, TRIM.g, TRIM.b, 0.42f);
    Art::box(*g, {0.96f * l / float(n), 0.05f, w}, {-l / 2 + (float(i) + 0.5f) * l / float(n), 3.1f, 0}, c)->cast_shadow = false;
  }
  // Three pairs of posts, at both ends and the middle, drawn in slightly from the cloth's edge.
  for (float sx : {-1.0f, 0.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f}) Art::box(*g, {0.14f, 3.1f, 0.14f}, {sx * (l / 2 - 0.1f), 1.55f, sz * (w / 2 - 0.05f)}, WOOD);
  return g;
}

void MapView::_thing_dune(const DecorItem& d) {
  float r = float(d.scale);
  float yaw = 90.0f - float(d.rot);
  // The caravan map has a dune shape of its own. The yaw goes to it in radians, already turned
  // from the item's angle.
  if (map && map->name == "arena_caravan") {
    _caravan_dune(d.pos, r, glm::radians(yaw), 0.3f);
    return;
  }
  Json t = theme();
  // The default stays when the theme has no such entry, when it is not a string, or when it does
  // not parse as a colour.
  Color sand = Color::rgb(0xF6DEAC);
  if (auto it = t.find("sand_d"); it != t.end() && it->is_string())
    if (auto c = Art::parse_color(it->get<std::string>())) sand = *c;
  // A ball flattened into a low mound and sunk a little. With r = 5 it is 1.6 high from its middle
  // and sits 0.4 lower, so 1.2 shows above the ground.
  auto b = Art::ball(*this, r, v3(d.pos, -0.08f * r), sand.darkened(0.04f), {1.7f, 0.32f, 1.0f});
  b->rotate_y(glm::radians(yaw));
  b->cast_shadow = false;
}

// ---- caravan dressing ------------------------------------------------------------------

void MapView::_caravan_dress() {
  if (!map || map->road_len <= 0) return;
  // This local does not get in the way of `m::PI_F` further down: a name before `::` is looked up
  // only among namespaces and types.
  MapData& m = *map;
  Rng g(4242);
  const float L = float(m.road_len);
  Json t = theme();
  Color out = Color::rgb(0xB87443);
  if (auto it = t.find("sand_out"); it != t.end() && it->is_string())
    if (auto c = Art::parse_color(it->get<std::string>())) out = *c;
  const Color rut = out.darkened(0.1f), print = rut.darkened(0.04f);
  // All ruts and prints go into this one surface, so the whole track is a single mesh.
  Surface s;
  // Adds a flat strip of width `w` from a to b, 1.8 cm above the ground. `base` is read before the
  // corners go in, so the six indices point at this strip's own four.
  auto quad = [&](Vec2 a, Vec2 b, float w, Color c) {
    Vec2 n = side_of(unit(b - a)) * (w / 2);
    uint32_t base = uint32_t(s.positions.size());
    for (Vec2 p : {a - n, a + n, b + n, b - n}) {
      s.positions.push_back(v3(p, 0.018f));
      s.normals.emplace_back(0, 1, 0);
      s.colors.push_back({c.r, c.g, c.b, 1.0f});
    }
    // This order makes both triangles face up, in line with the stored normals.
    for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) s.indices.push_back(base + i);
  };
  // A point at distance `e` along the road, `off` to its side, with a slow sway of 0.16. `off` is
  // also in the sine, so the two ruts sway out of step instead of running parallel.
  auto rut_at = [&](float e, float off) {
    Vec2 p = m.road_at(e);
    Vec2 sd = side_of(m.road_dir(e));
    return p + sd * (off + 0.16f * std::sin(0.17f * e + off));
  };
  for (float off : {-0.8f, 0.8f}) {
    // Each rut is broken into runs of 5 to 12 m with gaps of 2 to 6. Each piece starts where the
    // last one ended, so a run has no breaks. The last piece may ask for a point up to 0.9 past
    // the road's end.
    float e = float(g.randf_range(0.0, 6.0));
    while (e < L) {
      float end = e + float(g.randf_range(5.0, 12.0));
      for (; e < end && e < L; e += 0.9f) quad(rut_at(e, off), rut_at(e + 0.9f, off), 0.22f, rut);
      e += float(g.randf_range(2.0, 6.0));
    }
  }
  // One pair of prints for about every 1.6 m of road: 100 m gives 62.
  int pairs = int(L / 1.6f);
  for (int i = 0; i < pairs; ++i) {
    float a = L * float(g.randf());
    float shift = float(g.randf_range(-0.45, 0.45));
    Vec2 p = m.road_at(a) + side_of(m.road_dir(a)) * shift;
    // Half the length of a print, so each is 0.18 long. `side_of` keeps that length, which puts
    // the second print 0.198 to the side of the first.
    Vec2 d = m.road_dir(a) * 0.09f;
    quad(p - d, p + d, 0.15f, print);
    Vec2 q = p + side_of(d) * 2.2f;
    quad(q - d, q + d, 0.13f, print);
  }
  auto tracks_m = std::make_shared<Material>();
  tracks_m->name = "tracks";
  tracks_m->vertex_color = true;
  tracks_m->vertex_color_srgb = true;
  tracks_m->roughness = 1.0f;
  tracks_m->specular = 0.0f;
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "tracks";
  // The material has to be set before the surface is moved into the mesh. After the move `quad`
  // must not be called, as it writes to `s`.
  s.material = tracks_m;
  mesh->surfaces.push_back(std::move(s));
  auto tracks = std::make_shared<MeshInstance>(mesh, "Tracks");
  tracks->material_override = tracks_m;
  tracks->cast_shadow = false;
  add_child(tracks);
  for (const DecorItem& d : m.decor) {
    if (d.kind != "well") continue;
    // `o` points from the middle of the map to the well, so the trough stands 1.65 m on the inner
    // side and 0.3 along. A well at (10, 0) gets its trough at (8.35, -0.3).
    Vec2 o = unit(d.pos), tt = side_of(o);
    _add(_caravan_piece("caravan_trough.glb", true), d.pos - o * 1.65f + tt * 0.3f, 1.0f,
         glm::degrees(std::atan2(tt.x, tt.y) + m::PI_F / 2));
  }
  const float bound = float(m.bound);
  // A spot will do if nothing blocks it within `room`, it is more than 2.5 m beyond the road's
  // width, and it lies over 2 m inside the bounds.
  auto open = [&](Vec2 p, float room) {
    return !m.blocked(p, room) && m.road_gap(p) > MapData::ROAD_W + 2.5 && std::fabs(p.x) < bound - 2 &&
           std::fabs(p.y) < bound - 2;
  };
  auto candidate = [&] {
    Vec2 p;
    p.x = float(g.randf_range(-(bound - 3), bound - 3));
    p.y = float(g.randf_range(-(bound - 3), bound - 3));
    return p;
  };
  // The counts are members, so they can be read after the build. They are zeroed here so that a
  // second call does not add to the first.
  dressed_bones = dressed_bushes = dressing_tries_bones = dressing_tries_bushes = 0;
  // Tries random spots until ten are filled or 200 tries are spent, so a crowded map ends with
  // fewer and the loop still stops.
  for (int i = 0; i < 200 && dressed_bones < 10; ++i) {
    ++dressing_tries_bones;
    Vec2 p = candidate();
    if (!open(p, 2.4f)) continue;
    // Size and turn are drawn only for a spot that passed, so a change to `open` shifts the draws
    // after it too.
    float sc = float(g.randf_range(0.9, 1.15));
    float yaw = 360.0f * float(g.randf());
    _add(_caravan_piece("caravan_bones.glb", false), p, sc, yaw);
    ++dressed_bones;
  }
  for (int i = 0; i < 400 && dressed_bushes < 70; ++i) {
    ++dressing_tries_bushes;
    Vec2 p = candidate();
    if (!open(p, 1.2f)) continue;
    float sc = float(g.randf_range(1.2, 1.7));
    float yaw = 360.0f * float(g.randf());
    _add(_caravan_piece(dressed_bushes % 2 == 0 ? "caravan_bush_a.glb" : "caravan_bush_b.glb", false), p, sc, yaw);
    ++dressed_bushes;
  }
  const float H = float(m.half);
  struct Spot {
    Vec2 at;
    const char* file;
    float yaw;
  };
  // Places are given as parts of the half size and then stretched, which puts each ruin 3.5 m past
  // the edge. With H = 40 the first stands at (-26.97, -43.5).
  for (const Spot& sp : {Spot{{-0.62f, -1.0f}, "caravan_ruin_a.glb", 0.0f}, Spot{{-1.0f, -0.46f}, "caravan_ruin_b.glb", 90.0f},
                         Spot{{0.55f, 1.0f}, "caravan_ruin_a.glb", 180.0f}}) {
    float yaw = sp.yaw + float(g.randf_range(-6.0, 6.0));
    _add(_caravan_piece(sp.file, true), sp.at * (H + 3.5f), 1.0f, yaw);
  }
  _add(_landmark("camp_tent.glb"), Vec2{-0.38f, -1.0f} * (H + 4.0f), 0.62f, 0.0f);
  _add(_landmark("camp_tent.glb"), Vec2{0.78f, 1.0f} * (H + 4.0f), 0.62f, 180.0f);
}

// ---- thing builders of one model ----------------------------------------------------------

std::shared_ptr<Node3D> MapView::_one(const DecorItem& d, const std::string& file, float scale, bool from_nature,
                                      const Recolor& recolor) {
  // The recolouring reaches only models from the nature set; a landmark keeps its own colours even
  // if `recolor` is given.
  auto n = from_nature ? Art::prop(nature(file), recolor) : _landmark(file);
  return _add(n, d.pos, scale, float(d.rot));
}

void MapView::_thing_rock_arch(const DecorItem& d) { _one(d, "canyon_arch.glb", float(d.scale)); }
void MapView::_thing_hoodoo(const DecorItem& d) { _one(d, "canyon_hoodoo.glb", float(d.scale)); }
void MapView::_thing_well(const DecorItem& d) { _one(d, "camp_well.glb", 0.95f * float(d.scale)); }
void MapView::_thing_cart(const DecorItem& d) { _one(d, "camp_cart.glb", 0.8f * float(d.scale)); }
void MapView::_thing_arch(const DecorItem& d) {
  // A scale of 1.3 shows the arch at the model's own size.
  _one(d, d.variant == 0 ? "ruin_arch.glb" : "ruin_arch_fallen.glb", float(d.scale) / 1.3f);
}
void MapView::_thing_statue(const DecorItem& d) {
  _one(d, d.variant == 0 ? "ruin_statue.glb" : "ruin_statue_broken.glb", float(d.scale));
}
void MapView::_thing_column_down(const DecorItem& d) { _one(d, "ruin_drums.glb", float(d.scale)); }
void MapView::_thing_bones(const DecorItem& d) { _one(d, "canyon_skeleton.glb", 0.62f * float(d.scale)); }
void MapView::_thing_crystal(const DecorItem& d) {
  bool even = wrap(d.variant, 2) == 0;
  _one(d, even ? "canyon_crystal_a.glb" : "canyon_crystal_b.glb", float(d.scale));
  _glow_pool(d.pos, 2.6f, even ? Color(0.4f, 0.85f, 1.0f) : Color(0.75f, 0.5f, 1.0f));
}
void MapView::_thing_dead_tree(const DecorItem& d) {
  // The tree is picked by a draw and not by the item's variant, so it depends on what was built
  // before it.
  _one(d, rng.randi() % 2 == 0 ? "marsh_tree_a.glb" : "marsh_tree_b.glb", 1.1f * float(d.scale));
}
void MapView::_thing_wreck(const DecorItem& d) {
  auto n = _add(_landmark("marsh_wreck.glb"), d.pos, 1.2f * float(d.scale));
  // Sets the whole turn at once, an 11 degree list plus the yaw, which is why `_add` gets no
  // angle. The hull is then sunk by 0.7.
  n->set_euler(glm::radians(glm::vec3(11.0f, float(d.rot) - 90.0f, 0.0f)));
  n->position.y = -0.7f;
}
void MapView::_thing_salt(const DecorItem& d) { _one(d, "marsh_salt.glb", 1.2f * float(d.scale)); }
// The scale is the wanted length in metres if the model is 4.6 long: 9.2 doubles it.
void MapView::_thing_stonewall(const DecorItem& d) { _one(d, "fort_wall.glb", float(d.scale) / 4.6f); }
void MapView::_thing_fountain(const DecorItem& d) {
  float s = float(d.scale);
  _add(_landmark("souq_fountain.glb"), d.pos, 0.9f * s);
  // The water follows the basin's scale in both radius and height. `lin3` turns the tint from sRGB
  // to linear before it goes to the shader.
  _surface(d.pos, 1.5f * s, 1.5f * s, 0.33f * s, WATER, {{"tint", lin3(Color::rgb(0x2FB5C4))}, {"clear", 0.5f}, {"night", 0.0f}});
}
void MapView::_thing_pool(const DecorItem& d) {
  float s = float(d.scale);
  auto n = _add(_landmark("ground_brine.glb"), d.pos, 1.0f, 360.0f * float(rng.randf()));
  // The height factor stays 1.6 for a pool of any size; only the outline grows with the scale.
  n->scale = {s, 1.6f, 0.85f * s};
  for (MeshInstance* mi : Art::meshes(*n)) mi->cast_shadow = false;
  _surface(d.pos, 0.98f * s, 0.98f * 0.85f * s, 0.1f, WATER,
           {{"tint", lin3(Color::rgb(0x9BE0D8))}, {"clear", 0.5f}, {"night", 0.0f}});
}
void MapView::_thing_tuft(const DecorItem& d) {
  static const char* kinds[4] = {"grass", "grass_large", "grass_leafs", "grass_leafsLarge"};
  _one(d, std::string(kinds[wrap(d.variant, 4)]) + ".glb", 2.6f * float(d.scale), true, GREEN);
}
void MapView::_thing_bush(const DecorItem& d) {
  static const char* kinds[3] = {"plant_bush", "plant_bushLarge", "plant_bushSmall"};
  // The shape wraps every three variants, but the colour does not: variant 1 is a green large bush
  // and variant 4 the same bush dry.
  _one(d, std::string(kinds[wrap(d.variant, 3)]) + ".glb", 3.0f * float(d.scale), true, d.variant < 3 ? GREEN : DRY);
}

// ---- thing builders of primitives ------------------------------------------------------------

void MapView::_thing_banner(const DecorItem& d) {
  static const Color cols[5] = {Color::rgb(0xC9352B), Color::rgb(0x2B6FC8), Color::rgb(0x2E9E55), Color::rgb(0xE8A91C),
                                Color::rgb(0x8A4BC8)};
  Color c = cols[wrap(d.variant, 5)], gold = Color::rgb(0xFFD23F);
  auto g = _add(std::make_shared<Node3D>("Banner"), d.pos, float(d.scale), float(d.rot));
  Art::cyl(*g, 0.07f, 0.09f, 4.6f, {0, 2.3f, 0}, WOOD, 8);
  Art::ball(*g, 0.15f, {0, 4.7f, 0}, gold);
  Art::box(*g, {1.5f, 0.08f, 0.08f}, {0, 4.3f, 0.08f}, WOOD);
  Art::box(*g, {1.3f, 1.9f, 0.05f}, {0, 3.3f, 0.1f}, c);
  // The gold band is a little thicker and further forward than the cloth, so it stands out on the
  // front.
  Art::box(*g, {1.3f, 0.22f, 0.06f}, {0, 3.9f, 0.11f}, gold);
  // Turned over so that the point hangs down. Its upper edge, at 2.35, meets the lower edge of the
  // cloth.
  Art::prism(*g, {1.3f, 0.5f, 0.05f}, {0, 2.1f, 0.1f}, c, glm::vec3(180, 0, 0));
}

void MapView::_thing_carpet(const DecorItem& d) {
  static const std::pair<uint32_t, uint32_t> pairs[4] = {
      {0xB3261E, 0xF2C94C}, {0x1F6F8B, 0xF6EBD6}, {0x7B2D8B, 0xF2C94C}, {0x2F7D4F, 0xF6EBD6}};
  auto [a, b] = pairs[wrap(d.variant, 4)];
  float w = 2.2f * float(d.scale), l = 3.6f * float(d.scale);
  auto g = _add(std::make_shared<Node3D>("Carpet"), d.pos, 1.0f, float(d.rot));
  struct L {
    float kw, kl, h;
    uint32_t c;
  };
  // Four mats, each smaller and 1 cm higher than the last, in two colours by turns, which leaves
  // borders and a middle patch.
  for (const L& x : {L{1, 1, 0.03f, a}, L{0.82f, 0.88f, 0.04f, b}, L{0.66f, 0.78f, 0.05f, a}, L{0.2f, 0.3f, 0.06f, b}})
    Art::box(*g, {x.kw * w, 0.02f, x.kl * l}, {0, x.h, 0}, Color::rgb(x.c))->cast_shadow = false;
}

void MapView::_thing_flowers(const DecorItem& d) {
  static const Color heads[5] = {Color::rgb(0xF25F8B), Color::rgb(0xFFD23F), Color::rgb(0xF6F2FF), Color::rgb(0xB56BE8),
                                 Color::rgb(0xFF8A3D)};
  float s = float(d.scale);
  for (int i = 0; i < 7; ++i) {
    Vec2 p;
    // The scale widens only the patch; stems and heads keep their size. x and y are drawn in
    // separate statements to fix their order.
    p.x = d.pos.x + s * float(rng.randf_range(-1.6, 1.6));
    p.y = d.pos.y + s * float(rng.randf_range(-1.6, 1.6));
    Art::cyl(*this, 0.03f, 0.03f, 0.4f, v3(p, 0.2f), Color::rgb(0x3F8E36), 5)->cast_shadow = false;
    Art::ball(*this, 0.16f, v3(p, 0.45f), heads[wrap(d.variant + i, 5)], {1.0f, 0.6f, 1.0f})->cast_shadow = false;
  }
}

void MapView::_thing_lily(const DecorItem& d) {
  float s = float(d.scale);
  for (int i = 0; i < 5; ++i) {
    Vec2 p;
    p.x = d.pos.x + s * float(rng.randf_range(-1.0, 1.0));
    p.y = d.pos.y + s * float(rng.randf_range(-1.0, 1.0));
    _disc(p, 0.34f, 0.34f, 0.1f, Color::rgb(0x3F9E46), 8);
    // Leaves 0, 2 and 4 carry a flower, so there are three to five leaves.
    if (i % 2 == 0) Art::ball(*this, 0.13f, v3(p, 0.16f), Color::rgb(0xF7B6D2), {1.0f, 0.7f, 1.0f})->cast_shadow = false;
  }
}

void MapView::_thing_boat(const DecorItem& d) {
  const Color wood = Color::rgb(0x8A5A34);
  auto g = _add(std::make_shared<Node3D>("Boat"), d.pos, float(d.scale), float(d.rot));
  Art::box(*g, {1.3f, 0.35f, 3.4f}, {0, 0.25f, 0}, wood);
  // Laid on their sides, the two prisms close the hull's ends as bow and stern, each reaching 5 cm
  // into the hull so that no gap shows.
  Art::prism(*g, {1.3f, 0.9f, 0.35f}, {0, 0.25f, 2.1f}, wood, glm::vec3(90, 0, 0));
  Art::prism(*g, {1.3f, 0.9f, 0.35f}, {0, 0.25f, -2.1f}, wood, glm::vec3(-90, 0, 0));
  for (float z : {-0.8f, 0.6f}) Art::box(*g, {1.2f, 0.08f, 0.3f}, {0, 0.46f, z}, Color::rgb(0xB98A5E));
  if (d.variant == 1) {
    Art::cyl(*g, 0.06f, 0.07f, 3.0f, {0, 1.8f, -0.2f}, WOOD, 6);
    Art::prism(*g, {0.06f, 2.2f, 1.6f}, {0, 2.1f, 0.6f}, Color::rgb(0xF6EBD6));
  }
}

void MapView::_thing_lanterns(const DecorItem& d) {
  static const Color cols[4] = {Color::rgb(0xFFB03A), Color::rgb(0xFF6B4A), Color::rgb(0xFFE08A), Color::rgb(0x5AD0C0)};
  // The scale is the distance between the posts, so it goes into the parts' places and not into
  // the group, which would swell the lamps as well.
  float span = float(d.scale);
  auto g = _add(std::make_shared<Node3D>("Lanterns"), d.pos, 1.0f, float(d.rot));
  for (float sx : {-0.5f, 0.5f}) Art::cyl(*g, 0.07f, 0.09f, 4.2f, {sx * span, 2.1f, 0}, WOOD, 6);
  for (int k = 0; k < 7; ++k) {
    // Lamps sit at the middles of seven equal parts. The sine makes them sag: the outer ones hang
    // at about 3.84, the middle one at 3.3.
    float t = (float(k) + 0.5f) / 7;
    Art::ball(*g, 0.2f, {(t - 0.5f) * span, 4.0f - 0.7f * std::sin(m::PI_F * t), 0}, cols[k % 4], {1.0f, 1.25f, 1.0f}, 2.2f)
        ->cast_shadow = false;
  }
  Art::box(*g, {span, 0.03f, 0.03f}, {0, 3.85f, 0}, Color::rgb(0x3A2A22))->cast_shadow = false;
}

void MapView::_thing_planks(const DecorItem& d) {
  float span = float(d.scale);
  auto g = _add(std::make_shared<Node3D>("Planks"), d.pos, 1.0f, float(d.rot));
  // One plank for each 0.62 m, centred on the item. A span of 5 gives 8, from -2.17 to 2.17;
  // length and a turn of -2, 0 or 2 degrees repeat every three planks.
  int n = int(span / 0.62f);
  for (int k = 0; k < n; ++k)
    Art::box(*g, {0.5f, 0.1f, 2.0f + 0.12f * float(k % 3)}, {(float(k) + 0.5f - float(n) / 2) * 0.62f, 0.1f, 0},
             Color::rgb(k % 2 == 0 ? 0x9A7148 : 0x84603C), glm::vec3(0, 2.0f * float(k % 3 - 1), 0))
        ->cast_shadow = false;
  int posts = int(span / 2.4f);
  // Posts count from one end, both sides, and `<=` gives one pair more than `posts`: a span of 5
  // has pairs at -2.5, -0.1 and 2.3.
  for (int j = 0; j <= posts; ++j)
    for (float z : {-1.1f, 1.1f}) Art::cyl(*g, 0.09f, 0.09f, 0.9f, {2.4f * float(j) - span / 2, 0.3f, z}, WOOD, 6);
}

}  // namespace qv
