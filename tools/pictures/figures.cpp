/*
 * Frames single characters for portraits and splash pictures. A Shot selects a fixed spec of size,
 * lights, camera and pose, and a FigureStudio built from it is reused for one figure after
 * another. Each figure is loaded, turned, posed in a clip, shot, removed again, and cropped to its
 * outline if the spec has a margin.
 */
#include "tools/pictures/figures.hpp"

#include <glm/gtc/quaternion.hpp>

#include "sim/trail_run.hpp"

namespace qv::pics {

namespace {

// The portrait returns early; both splashes share the lights, the turn and the attack pose set
// after it and differ in size, camera and margin.
FigureSpec make(Shot s) {
  FigureSpec f;
  StudioSpec& st = f.studio;
  st.tonemap = ToneMap::Linear;
  if (s == Shot::Portrait) {
    st.width = st.height = 384;
    st.msaa = 4;
    st.ambient = Art::color("#D9DBF0");
    st.ambient_energy = 0.7f;
    st.lights = {{Art::color("#FFEBC8"), 1.2f, {-35, -30, 0}}};
    st.fov = 26;
    st.eye = {1.6f, 2.25f, 6.4f};
    st.target = {0, 1.38f, 0};
    f.yaw_deg = 18;
    return f;
  }
  st.msaa = 8;
  st.ambient = Art::color("#C9CCEC");
  st.ambient_energy = 0.75f;
  st.lights = {{Art::color("#FFE9C0"), 1.35f, {-28, -38, 0}}, {Art::color("#FFB868"), 1.1f, {-20, 150, 0}}};
  st.fov = 30;
  f.yaw_deg = 24;
  f.attack = true;
  if (s == Shot::Splash) {
    st.width = 528;
    st.height = 660;
    st.eye = {1.25f, 1.05f, 4.6f};
    st.target = {0, 1.22f, 0};
    f.margin = 6;
  } else {
    st.width = st.height = 1500;
    st.eye = {2.5f, 1.3f, 9.6f};
    st.target = {0, 1.55f, 0};
    f.margin = 10;
  }
  return f;
}

// A null look, an absent key and a value that isn't a string all give an empty string, which
// callers read as "use the default".
std::string text_of(const LookPtr& look, const char* key) {
  if (!look || !look->contains(key) || !(*look)[key].is_string()) return {};
  return (*look)[key].get<std::string>();
}

}  // namespace

// Indexed by the enum's value, so the entries must stand in the order of Shot's values.
const FigureSpec& figure_spec(Shot s) {
  static const std::array<FigureSpec, 3> t = {make(Shot::Portrait), make(Shot::Splash), make(Shot::SkinSplash)};
  return t[size_t(s)];
}

// How far into its attack clip a figure is frozen. Ids not in the table use 0.38; hakeem's 0.45 of
// a 2 s clip is 0.9 s.
double pose_fraction(std::string_view id) {
  static constexpr std::pair<std::string_view, double> T[] = {
      {"rami", 0.3}, {"saqqar", 0.42}, {"naffat", 0.42}, {"hakeem", 0.45}, {"tajir", 0.36}, {"kashshaf", 0.34}};
  for (const auto& [k, v] : T)
    if (k == id) return v;
  return 0.38;
}

std::filesystem::path portrait_file(std::string_view f) { return std::filesystem::path("portraits") / (std::string(f) + ".png"); }
std::filesystem::path splash_file(std::string_view f) { return std::filesystem::path("splash") / (std::string(f) + ".png"); }
std::filesystem::path skin_splash_file(std::string_view f, std::string_view s) {
  return std::filesystem::path("splash") / "skins" / (std::string(f) + "_" + std::string(s) + ".png");
}
// The kit's picture names ("monsters/boss") live under its ui folder.
std::filesystem::path monster_file(std::string_view id) {
  return std::filesystem::path("ui") / "monsters" / (std::string(id) + ".png");
}

std::vector<std::string> monster_ids() {
  std::vector<std::string> ids = {"ghoul", "runner", "boss"};
  for (const auto& ch : TrailRun::CHAPTERS) ids.emplace_back(ch.boss);
  return ids;
}

// Without an attack pose, the idle clip is taken at a fixed 0.4 seconds. Otherwise the first
// usable attack name wins, and with facing set, names containing "Spin" are passed over. If none
// is left, idle stays, timed by the fraction.
Pose pose_of(const Character& c, std::string_view id, const FigureSpec& spec, bool facing) {
  Pose p;
  std::string idle = text_of(c.look, "idle");
  if (idle.empty()) idle = "Idle";
  if (!spec.attack) {
    p.clip = idle;
    p.time = 0.4f;
    return p;
  }
  p.clip = idle;
  if (c.look && c.look->contains("attack") && (*c.look)["attack"].is_array())
    for (const Json& a : (*c.look)["attack"]) {
      if (!a.is_string()) continue;
      if (facing && a.get<std::string>().find("Spin") != std::string::npos) continue;
      p.clip = a.get<std::string>();
      break;
    }
  float len = c.anim ? c.anim->length(p.clip) : 0.0f;
  p.time = float(double(len) * pose_fraction(id));
  return p;
}

// Members are initialised in the order they are declared, so spec_ must be declared before
// studio_, which is built from it.
FigureStudio::FigureStudio(Shot s) : spec_(figure_spec(s)), studio_(spec_.studio) {}

Image FigureStudio::render(std::string_view id, std::string_view skin) {
  Character c = Art::character(id, skin);
  return shoot(c, id, false);
}

Image FigureStudio::render_monster(std::string_view id) {
  Character c = Art::character(id);
  // Divides the look's own scale back out, so a node scaled 1.6 returns to 1 and large monsters
  // fit the same frame. Zero or negative scales are ignored, which avoids a division by zero.
  if (c.node && c.look && c.look->contains("scale") && (*c.look)["scale"].is_number()) {
    float s = (*c.look)["scale"].get<float>();
    if (s > 0) c.node->scale /= s;
  }
  return shoot(c, id, true);
}

Image FigureStudio::shoot(Character& c, std::string_view id, bool monster) {
  if (!c.node) return {};
  // Multiplied from the left, so the yaw turns about the world's vertical axis whatever rotation
  // the model already has.
  c.node->rotation = glm::angleAxis(glm::radians(spec_.yaw_deg), glm::vec3(0, 1, 0)) * c.node->rotation;
  studio_.world().add_child(c.node);
  if (c.anim) {
    Pose p = pose_of(c, id, spec_, monster);
    // A model lacking the clip is still shot, just unposed.
    if (c.anim->has(p.clip)) {
      c.anim->play(p.clip, 0.0f);
      c.anim->seek(p.time, true);
      if (spec_.attack) c.anim->set_speed(0.0f);  // frozen: the same framing every run
    }
  }
  Image img = studio_.shoot();
  // Must follow the shot, and must happen before the next: the studio's world is reused, and a
  // figure left in it would show up in the next picture.
  c.node->free();
  // A negative margin means no crop; 0 would crop right to the outline.
  if (img.empty() || spec_.margin < 0) return img;
  return crop(img, alpha_box(img, spec_.margin));
}

}  // namespace qv::pics
