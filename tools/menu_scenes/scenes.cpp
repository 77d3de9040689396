/*
 * Stages the menu's pictures from a fixed list and turns one scene at a time into a finished
 * image. The order in render_scene matters: extra circles go into the map data first, the world is
 * built from that data, and only then come props, storm light and posed fighters. A single frame
 * is drawn at twice the size, reduced, and graded on the CPU at its final size. Scenes share no
 * state here beyond the list itself, and the random strokes start from a fixed seed, so they fall
 * in the same places on each run.
 */
#include "tools/menu_scenes/scenes.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <stb/stb_image_write.h>

#include "core/files.hpp"
#include "core/log.hpp"
#include "core/qmath.hpp"
#include "core/rng.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "sim/defs.hpp"
#include "sim/map_data.hpp"
#include "tools/pictures/figures.hpp"
#include "tools/pictures/studio.hpp"
#include "view/art/art.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv::pics {

namespace {

using D = Scene::Dress;

// Size and format stay at the Scene defaults, 640x400 and PNG. Eye and target both default to the
// origin, so the caller has to set them before the scene can be drawn.
Scene battle(std::string kind, std::string map, D dress) {
  Scene s;
  s.file = "ui/battle/" + kind + ".png";
  s.map = std::move(map);
  s.dress = dress;
  return s;
}

// The number picks both the output and the map: 2 gives trail/map2.jpg, built from the map key
// "trail2". No figures are added, so a chapter picture shows ground and props only.
Scene chapter(int n, D dress) {
  Scene s;
  s.file = "trail/map" + std::to_string(n) + ".jpg";
  s.map = "trail" + std::to_string(n);
  s.width = CHAPTER_W;
  s.height = CHAPTER_H;
  s.jpg = true;
  s.dress = dress;
  // The card shows a band from a third down: the arena sits there.
  s.eye = {0.0f, 27.0f, 30.0f};
  s.target = {0.0f, 0.0f, -3.0f};
  s.fov = 44;
  return s;
}

std::vector<Scene> make() {
  std::vector<Scene> v;
  {
    // Three squads meet on the lake's south shore: blue from the west,
    // red from the east, gold running round the far side.
    Scene s = battle("squad", "oasis", D::Oasis);
    s.eye = {-20.5f, 8.6f, 22.5f};
    s.target = {-21.5f, 0.6f, 7.8f};
    s.fov = 42;
    // Each entry reads id, plane point, facing in degrees, team, pose, clip fraction, fused. The
    // second coordinate of the point becomes world z, and the camera stands at z 22.5, so team 2
    // at about z -9 is the far group.
    s.figures = {
        {"faris", {-25.0f, 10.2f}, 70, 0, 'a', 0.4f, true}, {"sayyaf", {-23.2f, 12.4f}, 60, 0, 'a', 0.33f},
        {"rami", {-27.6f, 12.6f}, 55, 0, 'a', 0.3f},        {"hakeem", {-28.2f, 9.2f}, 75, 0, 'i'},
        {"haddad", {-18.6f, 10.8f}, -70, 1, 'a', 0.36f},    {"rammah", {-16.4f, 12.8f}, -60, 1, 'a', 0.3f},
        {"naffat", {-15.6f, 9.0f}, -80, 1, 'a', 0.42f},     {"tabbal", {-19.0f, -8.8f}, 120, 2, 'r', 0.6f},
        {"kashshaf", {-16.8f, -7.4f}, 125, 2, 'r', 0.1f},   {"saqqar", {-21.2f, -9.6f}, 115, 2, 'r', 0.35f},
    };
    v.push_back(std::move(s));
  }
  {
    // Knights close on the gem mine, gems spilled round it.
    Scene s = battle("gems", "arena", D::GemMine);
    s.eye = {0.0f, 7.4f, 10.6f};
    s.target = {0.0f, 0.9f, 0.0f};
    s.fov = 44;
    s.figures = {
        {"faris", {-3.6f, 3.4f}, 105, 0, 'a', 0.38f}, {"rami", {-5.8f, 1.0f}, 100, 0, 'a', 0.3f},
        {"bahhar", {3.8f, 3.0f}, -105, 1, 'a', 0.4f}, {"tajir", {5.4f, -1.4f}, -110, 1, 'a', 0.36f},
        {"saqqar", {-2.4f, -4.2f}, 20, 0, 'r', 0.3f},
    };
    s.grade.saturation = 1.12f;
    s.grade.brightness = 0.95f;
    s.grade.contrast = 1.1f;
    v.push_back(std::move(s));
  }
  {
    // One knight left standing as the sand walls close in.
    Scene s = battle("last", "arena_dunes", D::Storm);
    s.eye = {-16.4f, 2.5f, 16.4f};
    s.target = {-18.2f, 1.8f, 8.0f};
    s.fov = 46;
    // Team -1 gives the knight a white ring colour instead of a squad's.
    s.figures = {{"sayyaf", {-18.0f, 11.0f}, 25, -1, 'a', 0.5f}};
    // A storm at sunset: darker than the oasis but still warm and bright
    // enough to read on the picker's dark card.
    s.grade = {1.06f, 0.95f, 1.18f, {1.0f, 0.72f, 0.44f}, 0.16f, 0.42f, 0.42f, 420};
    v.push_back(std::move(s));
  }
  v.push_back(chapter(1, D::Chapter1));
  {
    // The moonlit ground is deep blue: calmer, a touch of silver.
    Scene s = chapter(2, D::Chapter2);
    // The values follow Grade's field order: saturation, brightness, contrast, tint, tint_k,
    // vignette. The two left out, top_dark and streaks, stay at 0.
    s.grade = {0.82f, 1.04f, 1.06f, {0.8f, 0.88f, 1.1f}, 0.15f, 0.42f};
    v.push_back(std::move(s));
  }
  {
    Scene s = chapter(3, D::Chapter3);
    s.grade.saturation = 0.95f;
    s.grade.vignette = 0.42f;
    s.grade.top_dark = 0.25f;
    v.push_back(std::move(s));
  }
  return v;
}

// Plane points are flat, so their y becomes world z and the height goes in between: {3, 5} at
// height 1 is {3, 1, 5}.
glm::vec3 at3(glm::vec2 p, float h = 0.0f) { return {p.x, h, p.y}; }

void place(Node3D& world, const std::string& model, glm::vec2 p, float size, float turn_deg) {
  auto n = Art::instance(std::string(Art::TRAIL) + model + ".glb");
  n->position = at3(p);
  n->scale = glm::vec3(size);
  n->rotation = glm::angleAxis(glm::radians(turn_deg), glm::vec3(0, 1, 0));
  world.add_child(n);
}

// h is the height of a point 0.36 model units above the model's origin. The offset grows with the
// scale, so both sizes keep that point at h: for h 0.55 the small gem's origin sits at 0.172 and
// the big one's at -0.026.
void gem(Node3D& world, glm::vec2 p, float h, float turn_deg, bool big) {
  const float s = big ? 1.6f : 1.05f;
  auto n = Art::instance(std::string(Art::TRAIL) + (big ? "pick_gem_big.glb" : "pick_gem.glb"));
  n->position = at3(p, h - 0.36f * s);
  n->scale = glm::vec3(s);
  n->rotation = glm::angleAxis(glm::radians(turn_deg), glm::vec3(0, 1, 0));
  world.add_child(n);
}

// Before the world is built: what the map gains for the picture.
void add_to_map(MapData& m, D dress) {
  // The returned reference points into m.circles and is used within the same statement, before
  // another circle is appended.
  auto circle = [&](glm::vec2 c, double r, const char* kind) -> MapCircle& {
    MapCircle& o = m.circles.emplace_back();
    o.c = Vec2(c.x, c.y);
    o.r = r;
    o.kind = kind;
    return o;
  };
  if (dress == D::Chapter1) {
    circle({8.5f, -6.0f}, 3.0, "lake");
    for (glm::vec2 c : {glm::vec2{12.6f, -4.0f}, {5.0f, -8.6f}}) circle(c, 0.5, "palm").variant = 1;
  } else if (dress == D::Chapter3) {
    // The fires at (-9, -6) and (4, 9) share their points with the two ember_rim props placed in
    // dress(), so a move here needs the same move there.
    for (glm::vec2 c : {glm::vec2{-9.0f, -6.0f}, {10.5f, -7.5f}, {-12.0f, 7.0f}, {4.0f, 9.0f}, {13.5f, 4.5f}})
      circle(c, 0.9, "fire");
  } else if (dress == D::Chapter2) {
    for (glm::vec2 c : {glm::vec2{-16.0f, -11.5f}, {16.0f, -11.5f}, {-16.0f, 11.5f}, {16.0f, 11.5f}})
      circle(c, 0.7, "pillar").lit = true;
  }
}

// After: the props a run of the chapter stands on the ground, gems, storm.
void dress(MapView& map, Node3D& world, D d) {
  // None and Oasis end in the default case and gain nothing: what they show is the map and its
  // figures.
  switch (d) {
    case D::GemMine: {
      const glm::vec2 gems[] = {{-1.6f, 3.6f}, {1.2f, 4.2f}, {3.2f, 1.9f}, {-4.0f, -1.6f}, {0.4f, 5.6f}, {-2.8f, 5.2f}};
      // Each gem is turned 40 degrees further than the one before, 0 to 200, so the copies don't
      // look alike. Only the second uses the big model.
      for (size_t i = 0; i < std::size(gems); ++i) gem(world, gems[i], 0.55f, 40.0f * float(i), i == 1);
      MapView::set_mine_glow(2.4f);
      break;
    }
    case D::Storm: {
      // The square has shrunk to a few metres: the curtains stand behind
      // the knight and the haze darkens the ground outside.
      map.set_storm(true, 12.0f, true, -1.0f, Vec2(-18.0f, 12.0f));
      map.wall_param("flash", 0.45f);
      map.wall_param("flash_at", glm::vec2(-24.0f, -1.0f));
      // This runs after the map is built, so these values replace the ones the map came with.
      // Either env or sun may be null, and its part is then skipped.
      if (map.env) {
        map.env->background = Art::color("#A85E34");
        map.env->ambient = Art::color("#E3C29C");
        map.env->ambient_energy = 0.72f;
        map.env->fog = true;
        map.env->fog_color = Art::color("#B8794A");
        map.env->fog_density = 0.02f;
        map.env->fog_begin = 9.0f;
      }
      if (map.sun) {
        map.sun->color = Art::color("#FFCB8E");
        map.sun->energy = 1.05f;
      }
      // A warm fill from the camera's side so the knight's front reads against the dust.
      auto fill = world.add<DirectionalLight>("fill");
      fill->color = Art::color("#FFD9A8");
      fill->energy = 0.7f;
      fill->rotation = turn({-25.0f, 16.0f, 0.0f});
      // With shadows off, the fill lifts the knight's front without laying a second shadow beside
      // the sun's.
      fill->shadows = false;
      gem(world, {-16.9f, 12.2f}, 0.45f, 30.0f, false);
      break;
    }
    case D::Chapter1:
      place(world, "oasis_marker", {0.0f, -2.0f}, 1.5f, 0.0f);
      place(world, "oasis_strata_a", {-10.0f, -6.5f}, 2.2f, 20.0f);
      place(world, "oasis_strata_b", {11.0f, 5.5f}, 2.0f, -35.0f);
      place(world, "oasis_strata_a", {13.5f, -9.5f}, 1.4f, 110.0f);
      place(world, "oasis_strata_b", {-12.5f, 7.0f}, 1.7f, 60.0f);
      place(world, "trap_plate", {-4.5f, 5.0f}, 1.7f, 0.0f);
      place(world, "trap_plate", {5.0f, 1.5f}, 1.7f, 0.0f);
      break;
    case D::Chapter2:
      place(world, "ruin_obelisk", {0.0f, -3.0f}, 1.9f, 10.0f);
      place(world, "ruin_column_a", {-8.0f, -6.0f}, 1.8f, 0.0f);
      place(world, "ruin_column_a", {8.0f, -6.0f}, 1.8f, 45.0f);
      place(world, "ruin_column_b", {-9.0f, 5.0f}, 1.8f, 80.0f);
      place(world, "ruin_column_a", {9.5f, 4.5f}, 1.8f, 20.0f);
      place(world, "ruin_column_b", {-3.0f, 8.0f}, 1.5f, -30.0f);
      place(world, "ruin_column_b", {4.0f, -9.0f}, 1.4f, 140.0f);
      place(world, "trap_spikes", {3.5f, 6.0f}, 1.7f, 0.0f);
      break;
    case D::Chapter3:
      place(world, "ember_basalt_a", {-5.5f, -4.0f}, 2.2f, 0.0f);
      place(world, "ember_basalt_b", {7.5f, -2.5f}, 2.0f, 70.0f);
      place(world, "ember_boulder_a", {-10.5f, 2.5f}, 2.0f, 30.0f);
      place(world, "ember_boulder_b", {10.5f, 8.0f}, 1.8f, -20.0f);
      place(world, "ember_shards_a", {0.5f, 3.0f}, 2.2f, 15.0f);
      place(world, "ember_rim", {-9.0f, -6.0f}, 1.6f, 0.0f);
      place(world, "ember_rim", {4.0f, 9.0f}, 1.6f, 0.0f);
      break;
    default:
      break;
  }
}

// A fighter as the battle shows it, held in one frame of its clip.
void pose(Node3D& world, const Figure& f) {
  // A throwaway unit, filled with just what the picture needs. All figures carry id 1, which does
  // no harm here because nothing in this code looks a unit up by id.
  ActorUnit u;
  u.id = 1;
  u.def_id = std::string(f.id);
  u.team = f.team;
  u.pos = f.at;
  u.facing = glm::radians(f.face_deg);
  u.fused = f.fused;
  // The team wraps round the colour table. The sign is tested first because -1 cast to size_t
  // would become a huge index and still yield some squad's colour.
  const Color ring = f.team >= 0 ? Art::color(Defs::SQUAD_COLORS[size_t(f.team) % Defs::SQUAD_COLORS.size()])
                                 : Color::white();
  auto v = UnitView::create(u, ring);
  if (v->model) v->model->scale = glm::vec3(v->base_scale);  // no pop-in
  if (v->anim) {
    // Idle is the fallback: an 'a' figure with none of its attack clips in the model, or a pose
    // letter not handled here, stays idle.
    std::string clip = v->idle_name();
    if (f.pose == 'r') clip = v->run_name();
    if (f.pose == 'a')
      for (const auto& a : v->attack_names())
        if (v->anim->has(a)) {
          clip = a;
          break;
        }
    if (v->anim->has(clip)) {
      v->anim->play(clip, 0.0f);
      // The fraction is clamped and scaled by the clip's length: 0.4 of a 1.5 s clip seeks to 0.6
      // s. The seek follows play() because it moves the clip that is playing, and the zero speed
      // then holds it there.
      v->anim->seek(v->anim->length(clip) * std::clamp(f.when, 0.0f, 1.0f), true);
      v->anim->set_speed(0.0f);
    }
  }
  world.add_child(v);
}

// Weighted brightness of the three bytes at p, from 0 for black to 1 for white.
float lum(const uint8_t* p) { return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f; }

}  // namespace

// Built on the first call and kept for the whole run, so references to its scenes stay valid.
const std::vector<Scene>& scenes() {
  static const std::vector<Scene> v = make();
  return v;
}

void grade(Image& img, const Grade& g) {
  if (img.empty()) return;
  const float cx = 0.5f * float(img.width), cy = 0.5f * float(img.height);
  // Half the diagonal, so the distance below nears 1 in the corners whatever the aspect: 640x400
  // gives about 377.
  const float reach = std::sqrt(cx * cx + cy * cy);
  for (int y = 0; y < img.height; ++y) {
    // 1 on the top row, 0 from the middle down. A quarter of the way down it is 0.5, squared 0.25,
    // so a top_dark of 0.42 takes off about a tenth there.
    const float up = std::clamp(1.0f - 2.0f * float(y) / float(img.height), 0.0f, 1.0f);
    const float top = 1.0f - g.top_dark * up * up;
    for (int x = 0; x < img.width; ++x) {
      uint8_t* p = img.at(x, y);
      // Read before the loop overwrites the channels, so all three are graded against the same
      // brightness.
      const float l = lum(p);
      const float dx = (float(x) + 0.5f - cx) / reach, dy = (float(y) + 0.5f - cy) / reach;
      // The power keeps the centre nearly untouched. At the default 0.32 a corner of a 640x400
      // picture drops to about 0.68 and the middle of its left edge to about 0.78.
      const float fall = 1.0f - g.vignette * std::pow(std::clamp(std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f), 2.2f);
      for (int c = 0; c < 3; ++c) {
        float v = float(p[c]) / 255.0f;
        // Moves the channel away from grey or towards it: 0 leaves only brightness, 1 changes
        // nothing.
        v = l + (v - l) * g.saturation;
        // Mixes in a one-colour version of the pixel, a little brightened: l 0.5 with a tint of 1
        // gives 0.625. A tint_k of 0 leaves v as it was.
        v = v * (1.0f - g.tint_k) + l * g.tint[c] * 1.25f * g.tint_k;
        // Pivots on mid grey: at contrast 1.18, 0.7 becomes 0.736 and 0.3 becomes 0.264.
        v = (v - 0.5f) * g.contrast + 0.5f;
        v *= g.brightness * fall * top;
        // The steps above may leave 0..1, so the clamp has to come before the cast, or a bright
        // channel would not fit its byte.
        p[c] = uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
      }
    }
  }
  // Sand on the wind: thin light strokes leaning with it, faint and many,
  // the same every run.
  Rng rng(43);
  const float sand[3] = {0.93f, 0.84f, 0.68f};
  // Drawn after the pixel loop, so the strokes keep their own colour and are not darkened by the
  // vignette or tinted.
  for (int i = 0; i < g.streaks; ++i) {
    // Starting as far as 0.2 widths left of the picture lets strokes enter across the left edge
    // too.
    const float x0 = float(rng.randf_range(-0.2, 1.1)) * float(img.width);
    const float y0 = float(rng.randf()) * float(img.height);
    const float len = float(rng.randf_range(0.03, 0.12)) * float(img.width);
    const float a = float(rng.randf_range(0.03, 0.14));
    const float dir = float(rng.randf_range(0.16, 0.26));
    // About one step per pixel of width: at 640 wide a stroke spans roughly 19 to 76 steps. It
    // sinks as it goes, 8 pixels over 40 at a dir of 0.2.
    const int steps = int(len);
    for (int k = 0; k <= steps; ++k) {
      // The max avoids dividing by zero when a very small picture makes a stroke shorter than one
      // pixel.
      const float t = float(k) / float(std::max(1, steps));
      const int x = int(x0 + t * len), y = int(y0 + t * len * dir);
      if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
      // Thickest in the middle of the stroke.
      const float w = a * std::sin(m::PI_F * t);
      uint8_t* p = img.at(x, y);
      // Blends towards the sand colour by w, at most 0.14, so the result lies between two byte
      // values and needs no clamp.
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::lround(float(p[c]) + (sand[c] * 255.0f - float(p[c])) * w));
    }
  }
}

Image render_scene(const Scene& s) {
  const int w = s.width * SUPERSAMPLE, h = s.height * SUPERSAMPLE;
  auto view = std::make_shared<Viewport3D>(w, h, "menu_scene");
  view->settings.msaa = 4;
  view->settings.shadows = true;
  view->settings.glow = true;
  view->update = Viewport3D::Update::Disabled;
  MapData m = MapData::build(1, s.map);
  // Has to come before map->build(m) below, which makes the world from this data; a circle added
  // later would not be in it.
  add_to_map(m, s.dress);
  auto map = std::make_shared<MapView>();
  view->world->add_child(map);
  map->build(m);
  if (map->sun) {
    map->sun->shadows = true;
    map->sun->shadow_distance = 60.0f;
  }
  if (map->env) map->env->glow = true;
  // Runs after the sun and glow settings above, so a dress has the last word on the light. The
  // storm changes colour, energy and fog but leaves shadows and glow on.
  dress(*map, *view->world, s.dress);
  for (const Figure& f : s.figures) pose(*view->world, f);
  auto cam = view->world->add<Camera3D>("camera");
  cam->fov = s.fov;
  cam->far = 260;
  cam->position = s.eye;
  // The position is set first because the direction to the target depends on it.
  cam->look_at(s.target);
  cam->current = true;
  // A failed render gives an empty image, which save_jpg turns into false.
  if (!view->render()) return {};
  Image big = view->image(false).to_rgb();
  Image out = resize_lanczos(big, s.width, s.height);
  // Graded after the reduction, so a one-pixel stroke stays one pixel wide instead of being
  // averaged away.
  grade(out, s.grade);
  return out;
}

bool save_jpg(const std::filesystem::path& path, const Image& img, int quality) {
  if (img.empty()) return false;
  // The encoder is told 3 components, so the buffer must hold exactly three bytes per pixel.
  Image rgb = img.to_rgb();
  std::string bytes;
  // The encoder hands over its output in pieces, so each one is appended. Collecting it in memory
  // means a failed encode never touches the file on disk.
  auto sink = [](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size_t(size));
  };
  if (!stbi_write_jpg_to_func(sink, &bytes, rgb.width, rgb.height, 3, rgb.pixels.data(), quality) || bytes.empty()) {
    log::f("IMAGE", "could not encode %s", path.string());
    return false;
  }
  std::string why;
  if (!files::atomic_write(path, bytes, &why)) {
    log::f("IMAGE", "could not write %s: %s", path.string(), why);
    return false;
  }
  return true;
}

}  // namespace qv::pics
