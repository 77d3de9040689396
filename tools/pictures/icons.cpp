/*
 * Builds the reward icons and chests from primitives and prop models, and sets the camera and
 * lights they are shot under. icon_model() and chest_model() pick a recipe by name and return a
 * new node tree; the recipes hang their parts on the group they are given, mostly through put(),
 * with rotations in degrees. Materials from mat() are shared between parts and models, while a
 * prop chest is tinted through copies of its own.
 */
#include "tools/pictures/icons.hpp"

#include <cmath>
#include <map>

#include "view/art/art.hpp"

namespace qv::pics {

namespace {

// A lit material: colour, roughness, metallic, and a glow in its own colour.
MaterialPtr mat(const char* hex, float rough = 0.5f, float metal = 0.0f, float emit = 0.0f) {
  static std::map<std::string, MaterialPtr> cache;
  // All four values make the key, as in "#F0A000/0.360000/0.700000/0.000000", so equal requests
  // share one material. Changing a returned material would change every part that uses it.
  std::string key = std::string(hex) + "/" + std::to_string(rough) + "/" + std::to_string(metal) + "/" + std::to_string(emit);
  auto& m = cache[key];
  if (!m) {
    m = std::make_shared<Material>();
    m->name = key;
    m->albedo = Art::color(hex);
    m->roughness = rough;
    m->metallic = metal;
    if (emit > 0) {
      m->emission_on = true;
      m->emission = m->albedo;
      m->emission_energy = emit;
    }
  }
  return m;
}

MaterialPtr gold() { return mat("#F0A000", 0.36f, 0.7f); }

// The rotation turns a part about its own centre, not about the group's origin; parts that must
// turn together need a group() of their own.
void put(Node3D& g, const MeshPtr& mesh, glm::vec3 pos, glm::vec3 rot, glm::vec3 scale, const MaterialPtr& m) {
  auto mi = std::make_shared<MeshInstance>();
  mi->mesh = mesh;
  mi->material_override = m;
  mi->position = pos;
  mi->set_euler(glm::radians(rot));
  mi->scale = scale;
  mi->cast_shadow = false;
  g.add_child(mi);
}
// Here the material comes before the rotation, the reverse of the full form; that order selects
// the overload.
void put(Node3D& g, const MeshPtr& mesh, glm::vec3 pos, const MaterialPtr& m, glm::vec3 rot = {}) {
  put(g, mesh, pos, rot, glm::vec3(1.0f), m);
}

std::shared_ptr<Node3D> group(const char* name, glm::vec3 pos = {}, glm::vec3 rot = {}, float scale = 1.0f) {
  auto g = std::make_shared<Node3D>(name);
  g->position = pos;
  g->set_euler(glm::radians(rot));
  g->set_uniform_scale(scale);
  return g;
}

MeshPtr cyl(float top, float bottom, float h, int sides) { return prim::cylinder(top, bottom, h, sides, 1); }

// The rim, face and ornaments are only on the +y side, so icon_model() tips its single coin 62
// degrees about x to turn that side towards the camera on +z.
void coin(Node3D& parent, glm::vec3 pos, glm::vec3 rot, float scale) {
  auto g = group("coin", pos, rot, scale);
  put(*g, cyl(0.5f, 0.5f, 0.2f, 48), {}, mat("#B96A00", 0.55f, 0.3f));
  put(*g, prim::torus(0.39f, 0.5f, 48, 12), {0, 0.1f, 0}, {}, {1, 0.7f, 1}, mat("#FFBE28", 0.35f, 0.45f));
  put(*g, cyl(0.41f, 0.41f, 0.03f, 48), {0, 0.1f, 0}, mat("#E88F00", 0.75f));
  put(*g, cyl(0.12f, 0.25f, 0.07f, 4), {0, 0.14f, 0}, {0, 45, 0}, {1, 1, 1.25f}, mat("#FFE07A"));
  put(*g, prim::box({0.05f, 0.012f, 0.3f}), {-0.27f, 0.125f, -0.12f}, mat("#FFF6C8", 0.2f, 0, 1.2f), {0, 38, 0});
  parent.add_child(g);
}

void gem(Node3D& g) {
  auto in = group("gem", {}, {12, 30, -8});
  // Crown and base meet at y = 0.16: 0.37 less half of 0.42, and -0.24 plus half of 0.8. Change a
  // height and its offset must follow, or the stone splits.
  put(*in, cyl(0, 0.62f, 0.42f, 6), {0, 0.37f, 0}, mat("#2FE6C2", 0.12f, 0.25f, 0.25f));
  put(*in, cyl(0.62f, 0, 0.8f, 6), {0, -0.24f, 0}, mat("#17B89A", 0.15f, 0.25f, 0.2f));
  put(*in, cyl(0, 0.34f, 0.24f, 6), {0, 0.5f, 0}, mat("#B8FFF0", 0.1f, 0.1f, 0.5f));
  g.add_child(in);
}

void trophy(Node3D& g) {
  put(g, cyl(0.62f, 0.32f, 0.75f, 32), {0, 0.38f, 0}, gold());
  put(g, cyl(0.66f, 0.66f, 0.1f, 32), {0, 0.76f, 0}, gold());
  put(g, cyl(0.12f, 0.12f, 0.34f, 32), {0, -0.16f, 0}, gold());
  put(g, cyl(0.3f, 0.42f, 0.16f, 32), {0, -0.4f, 0}, gold());
  // An unturned torus lies flat, as on the coin's rim; 90 degrees about x stands the handles up.
  // Their inner edge reaches x = 0.34, inside the cup wall, so no gap shows.
  for (float x : {-0.66f, 0.66f}) put(g, prim::torus(0.2f, 0.32f, 32, 10), {x, 0.42f, 0}, gold(), {90, 0, 0});
  put(g, cyl(0.5f, 0.52f, 0.2f, 32), {0, -0.58f, 0}, mat("#7A4A2A", 0.6f));
  put(g, prim::prism({0.36f, 0.36f, 0.1f}), {0, 0.42f, 0.52f}, mat("#FFF0A8", 0.3f, 0.6f));
}

// Our key and gold chest models are smaller than the ones the recipes were
// sized for (the battle draws them at their own size): these factors bring
// them to the recipes' size, so the hoards sit in the chest and the key fills
// its icon.
float fit(std::string_view file) {
  // The factor multiplies the recipe's scale: the key icon ends at 2.3 × 2 = 4.6. A file not named
  // here keeps the recipe's scale.
  if (file == "key.glb") return 2.0f;
  if (file == "chest_gold.glb") return 1.25f;
  return 1.0f;
}

void prop_model(Node3D& g, const char* file, float scale, glm::vec3 pos, glm::vec3 rot) {
  auto p = Art::instance(std::string(Art::PROPS) + file);
  p->position = pos;
  p->set_euler(glm::radians(rot));
  p->set_uniform_scale(scale * fit(file));
  g.add_child(p);
}

void scroll(Node3D& g) {
  // Each part is tilted about its own centre and the offsets below are not tilted with it, so a
  // new angle needs new offsets to keep the lines on the sheet.
  const glm::vec3 tilt{-8, -18, 0};
  put(g, prim::box({1.0f, 1.25f, 0.05f}), {}, mat("#F6E7C4", 0.9f), tilt);
  for (float s : {1.0f, -1.0f})
    put(g, cyl(0.11f, 0.11f, 1.16f, 16), {0, 0.66f * s, 0.02f * s}, mat("#E3CFA0", 0.9f), {-8, -18, 90});
  for (int i = 0; i < 3; ++i) {
    float y = 0.32f - 0.3f * float(i);
    put(g, prim::box({0.62f, 0.07f, 0.03f}), {0.06f, y, 0.05f}, mat("#8A6A48", 0.9f), tilt);
    put(g, prim::sphere(0.08f, 16, 8), {-0.36f, y, 0.12f}, mat("#3FBF5F", 0.4f));
  }
  put(g, cyl(0.17f, 0.17f, 0.07f, 16), {0.3f, -0.5f, 0.1f}, mat("#C0362C", 0.4f), {82, 0, 0});
}

void boot(Node3D& g) {
  // The toe runs along +z; the -58 degree turn swings it to the picture's left and shows the boot
  // from the side.
  auto in = group("boot", {}, {0, -58, 0});
  put(*in, prim::box({0.5f, 0.9f, 0.56f}), {-0.1f, 0.2f, 0}, mat("#3FA9FF", 0.35f, 0.1f));
  put(*in, prim::box({0.5f, 0.4f, 1.05f}), {-0.1f, -0.42f, 0.24f}, mat("#3FA9FF", 0.35f, 0.1f));
  put(*in, prim::box({0.58f, 0.2f, 0.64f}), {-0.1f, 0.68f, 0}, mat("#FFFFFF", 0.5f));
  put(*in, prim::prism({0.5f, 0.36f, 0.08f}), {-0.4f, 0.3f, -0.36f}, mat("#FFF4DC", 0.5f), {0, 90, -20});
  g.add_child(in);
}

void pearl(Node3D& g) {
  put(g, prim::sphere(0.5f, 32, 16), {0, 0.1f, 0.05f}, mat("#F0D2E0", 0.22f, 0.55f));
  put(g, prim::sphere(0.12f, 16, 8), {-0.2f, 0.34f, 0.36f}, mat("#FFFFFF", 0.1f, 0, 1.4f));
  // Seven petals fan out behind the pearl from -60 to 60 degrees: k = 0 sits at x = -0.36 rolled
  // 54 degrees outwards, k = 3 is in the middle at no roll.
  for (int k = 0; k <= 6; ++k) {
    float a = -60.0f + 20.0f * float(k), r = glm::radians(a);
    put(g, cyl(0, 0.2f, 0.95f, 4), {0.42f * std::sin(r), -0.34f + 0.1f * std::cos(r), -0.2f},
        mat(k % 2 == 0 ? "#F08AA8" : "#F8B4C6", 0.5f, 0, 0.1f), {-62, 0, -0.9f * a});
  }
  put(g, cyl(0.3f, 0.2f, 0.16f, 8), {0, -0.5f, 0}, mat("#E8A82A", 0.3f, 0.6f, 0.2f));
}

// ---- chests -------------------------------------------------------------

void chest_coin(Node3D& g, glm::vec3 pos, glm::vec3 rot, float scale) {
  put(g, cyl(0.17f, 0.17f, 0.07f, 24), pos, rot, glm::vec3(scale), mat("#FFC21F", 0.3f, 0.75f));
  // The inner disc is 0.005 thicker, so it stands 0.0025 proud of both faces and does not flicker
  // against them; the coin looks right either way up.
  put(g, cyl(0.11f, 0.11f, 0.075f, 24), pos, rot, glm::vec3(scale), mat("#FFE27A", 0.3f, 0.7f));
}

void chest_gem(Node3D& parent, const char* col, glm::vec3 pos, glm::vec3 rot, float scale) {
  auto g = group("gem", pos, rot, scale);
  put(*g, cyl(0, 0.2f, 0.2f, 6), {0, 0.1f, 0}, mat(col, 0.12f, 0.2f, 0.5f));
  put(*g, cyl(0.2f, 0, 0.26f, 6), {0, -0.13f, 0}, mat(col, 0.12f, 0.2f, 0.5f));
  parent.add_child(g);
}

// `lid` is the opening angle in degrees, `scale` is applied before fit()'s factor, and `tint` may
// go above 1 to brighten the texture.
struct ChestKind {
  std::string_view kind;
  const char* file;
  glm::vec3 tint;
  float lid, scale;
  glm::vec3 pos;
};
constexpr ChestKind KINDS[] = {{"wood", "trunk_small_A.glb", {1.0f, 0.9f, 0.8f}, 0, 1.75f, {0, -0.42f, 0}},
                               {"silver", "chest.glb", {0.66f, 0.8f, 1.1f}, 0, 0.82f, {0, -0.5f, 0}},
                               {"gold", "chest_gold.glb", {1.3f, 1.02f, 0.42f}, 38, 0.98f, {0, -0.56f, 0}},
                               {"royal", "chest_gold.glb", {0.86f, 0.5f, 1.15f}, 52, 1.12f, {0, -0.6f, 0}}};

void tinted_chest(Node3D& g, const ChestKind& k) {
  auto p = Art::instance(std::string(Art::PROPS) + k.file);
  p->position = k.pos;
  p->set_uniform_scale(k.scale * fit(k.file));
  for (MeshInstance* mi : Art::meshes(*p)) {
    MaterialPtr first = mi->material_for(0);
    // Tinting a copy keeps the colour on this chest, whatever else uses the prop's material. The
    // first surface's copy then covers the whole mesh.
    MaterialPtr m = first ? first->copy() : std::make_shared<Material>();
    m->albedo = Color(k.tint.x, k.tint.y, k.tint.z, 1.0f);
    mi->material_override = m;
    if (mi->name.ends_with("_lid")) mi->set_euler(glm::radians(glm::vec3(-k.lid, 0, 0)));
  }
  g.add_child(p);
}

void gold_hoard(Node3D& g) {
  put(g, prim::box({1.08f, 0.1f, 0.74f}), {0, 0.16f, -0.02f}, mat("#FFC21F", 0.3f, 0.2f, 2.4f));
  // The remainders scatter the coins without random numbers, so each build gives the same heap: k
  // = 7 lands at x = 0, y = 0.37, z = 0.12.
  for (int k = 0; k <= 8; ++k)
    chest_coin(g, {-0.5f + 0.25f * float(k % 5), 0.32f + 0.05f * float(k % 2), 0.12f * float(k % 3)},
               {70.0f + 13.0f * float(k), 40.0f * float(k), 20}, 1.0f);
  const float ground[5][3] = {{-0.95f, 0.6f, 0}, {-0.75f, 0.85f, 30}, {0.95f, 0.55f, 60}, {0.7f, 0.9f, 10}, {0.2f, 0.95f, 80}};
  // Each row is x, z and a turn about y; the height is fixed, as these coins lie around the
  // chest's foot.
  for (const auto& c : ground) chest_coin(g, {c[0], -0.5f, c[1]}, {0, c[2], 0}, 1.15f);
  chest_gem(g, "#3DDFC0", {0.52f, 0.5f, 0.2f}, {10, 20, 15}, 0.8f);
}

void royal_hoard(Node3D& g) {
  put(g, prim::box({2.5f, 0.08f, 1.9f}), {0, -0.64f, 0.05f}, mat("#7A2FC0", 0.9f));
  // The gold sheet is 0.06 wider on each side and its top lies 0.04 lower, so it shows only as a
  // border round the purple one.
  put(g, prim::box({2.62f, 0.06f, 2.02f}), {0, -0.67f, 0.05f}, mat("#FFC21F", 0.3f, 0.8f));
  put(g, prim::box({1.24f, 0.1f, 0.86f}), {0, 0.2f, -0.02f}, mat("#FFC21F", 0.3f, 0.2f, 2.8f));
  // The remainders by 6, 3 and 4 first repeat together after 12 steps, so these twelve coins all
  // get different places; a thirteenth would fall on the first.
  for (int k = 0; k <= 11; ++k)
    chest_coin(g, {-0.6f + 0.24f * float(k % 6), 0.4f + 0.05f * float(k % 3), -0.05f + 0.1f * float(k % 4)},
               {60.0f + 17.0f * float(k), 37.0f * float(k), 25}, 1.05f);
  const float ground[8][3] = {{-1.15f, 0.7f, 0}, {-0.9f, 1.0f, 30}, {-1.3f, 0.3f, 50}, {1.15f, 0.65f, 60},
                              {0.85f, 1.02f, 10}, {1.3f, 0.3f, 20},  {0.2f, 1.1f, 80},  {-0.3f, 1.12f, 5}};
  for (const auto& c : ground) chest_coin(g, {c[0], -0.56f, c[1]}, {0, c[2], 0}, 1.2f);
  struct G {
    const char* col;
    glm::vec3 pos, rot;
    float s;
  };
  const G gems[] = {{"#3DDFC0", {0.6f, 0.62f, 0.2f}, {10, 20, 15}, 1.0f},
                    {"#FF4FA8", {-0.55f, 0.6f, 0.25f}, {-12, 50, -10}, 0.9f},
                    {"#7FD4FF", {0.05f, 0.7f, 0.3f}, {5, 10, 20}, 0.8f},
                    {"#3DDFC0", {-1.0f, -0.36f, 0.95f}, {60, 0, 10}, 0.9f},
                    {"#FF4FA8", {1.05f, -0.36f, 0.92f}, {-60, 30, 0}, 0.8f}};
  for (const G& e : gems) chest_gem(g, e.col, e.pos, e.rot, e.s);
  auto crown = group("crown", {0, 0.62f, 0.12f}, {14, 0, -8}, 1.35f);
  put(*crown, cyl(0.34f, 0.34f, 0.2f, 24), {}, mat("#FFC21F", 0.28f, 0.85f));
  // Five points stand 72 degrees apart at radius 0.29, inside the band's 0.34, each with a ball at
  // its tip.
  for (int k = 0; k <= 4; ++k) {
    float a = glm::radians(72.0f * float(k)), x = 0.29f * std::cos(a), z = 0.29f * std::sin(a);
    put(*crown, cyl(0, 0.1f, 0.3f, 4), {x, 0.24f, z}, mat("#FFC21F", 0.28f, 0.85f));
    put(*crown, prim::sphere(0.06f, 12, 6), {x, 0.4f, z}, mat(k % 2 == 0 ? "#FF4FA8" : "#3DDFC0", 0.1f, 0.2f, 0.8f));
  }
  g.add_child(crown);
}

}  // namespace

std::filesystem::path icon_file(std::string_view name) {
  return std::filesystem::path("ui") / "icons" / (std::string(name) + ".png");
}
std::filesystem::path chest_icon_file(std::string_view kind) {
  // The prefix keeps kinds apart from the icons in the same folder: the icon "chest" is chest.png,
  // the kind "gold" is chest_gold.png.
  return std::filesystem::path("ui") / "icons" / ("chest_" + std::string(kind) + ".png");
}

StudioSpec icon_stage(bool chests) {
  StudioSpec s;
  s.width = s.height = chests ? CHEST_PX : ICON_PX;
  s.msaa = 8;
  // The warm sky only lights the model: its mean colour as the ambient.
  s.ambient = Art::color("#FFE6B8");
  s.ambient_energy = 0.6f;
  s.tonemap = ToneMap::Filmic;
  s.lights = {{Color::white(), 1.3f, {-42, -38, 0}}, {Art::color("#BFD8FF"), 0.7f, {-20, 150, 0}}};
  // At the target the chest view spans about 3.7 units against 2.6 for an icon, which leaves room
  // for the royal chest's wide rug and its coins.
  if (chests) {
    s.fov = 24;
    s.eye = {0, 1.5f, 8.6f};
    s.target = {0, 0, 0};
  } else {
    s.fov = 20;
    s.eye = {0, 0.9f, 7.2f};
    s.target = {0, 0.05f, 0};
  }
  return s;
}

std::shared_ptr<Node3D> icon_model(std::string_view name) {
  auto g = std::make_shared<Node3D>(std::string(name));
  if (name == "coin") {
    coin(*g, {}, {62, -22, 10}, 1.5f);
  } else if (name == "coins") {
    // The 0.17 step is less than a coin's scaled thickness of 0.19, so the stack shows no gaps.
    for (int k = 0; k < 4; ++k) coin(*g, {-0.36f, -0.52f + 0.17f * float(k), 0}, {14, 20.0f * float(k), 0}, 0.95f);
    for (int k = 0; k < 2; ++k) coin(*g, {0.5f, -0.52f + 0.17f * float(k), 0.25f}, {14, 30.0f * float(k), 0}, 0.95f);
    coin(*g, {0.42f, 0.22f, 0.2f}, {64, -24, 12}, 1.05f);
  } else if (name == "gem") {
    gem(*g);
  } else if (name == "trophy") {
    trophy(*g);
  } else if (name == "chest") {
    prop_model(*g, "chest_gold.glb", 0.95f, {0, -0.5f, 0}, {0, -28, 0});
  } else if (name == "key") {
    prop_model(*g, "key.glb", 2.3f, {-0.2f, -0.3f, 0}, {0, 20, 40});
  } else if (name == "scroll") {
    scroll(*g);
  } else if (name == "boot") {
    boot(*g);
  } else if (name == "pearl") {
    pearl(*g);
  }
  return g;
}

std::shared_ptr<Node3D> chest_model(std::string_view kind) {
  auto g = group("chest");
  g->name = "chest_" + std::string(kind);
  // The turn is on the outer group, so chest, studs and hoard swing together and their recipes can
  // use the chest's straight axes.
  g->set_euler(glm::radians(glm::vec3(0, -28, 0)));
  for (const ChestKind& k : KINDS) {
    if (k.kind != kind) continue;
    tinted_chest(*g, k);
    if (kind == "silver")
      for (float x : {-0.5f, 0.5f})
        put(*g, cyl(0.07f, 0.07f, 0.05f, 12), {x, -0.2f, 0.52f}, mat("#E8F0FF", 0.25f, 0.9f), {90, 0, 0});
    // The hoards hang on the group beside the prop, so the scale and position in KINDS do not move
    // them; changing either means placing the coins again.
    if (kind == "gold") gold_hoard(*g);
    if (kind == "royal") royal_hoard(*g);
  }
  return g;
}

}  // namespace qv::pics
