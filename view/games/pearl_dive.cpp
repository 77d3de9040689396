/*
 * Runs a diving game: the finger steers a diver who gathers pearls from oysters, and the pearls
 * score only once he carries them to the surface. _play() runs the spawn timers, then swim() for
 * motion, breath, pickups and stings, then drift() for the scenery, the oysters' growth and the
 * jellyfish; pose() turns the result into the model's place and heading. Play happens on the plane
 * z = 0 in world units, and only pops, bursts and the breath ring are worked out in screen pixels.
 * The spots live as long as the game, while oysters refer to them by index and mark them taken.
 */
#include "view/games/pearl_dive.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

// Without a play hook the call does nothing, so the game also runs with no sound attached.
void sfx(std::string_view name, float db, double gap = 0.05) {
  if (MiniSeams::now().play) MiniSeams::now().play(name, db, gap);
}

float len(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Moves `v` toward `to` by at most `step`.
Vec2 toward(Vec2 v, Vec2 to, float step) {
  // With l no greater than step the target itself is returned, which stops overshoot and also
  // keeps a zero distance out of the division. From (0, 0) toward (3, 4) with step 1, l is 5 and
  // the result is (0.6, 0.8).
  const Vec2 d = to - v;
  const float l = len(d);
  return l <= step ? to : v + d * (step / l);
}

glm::vec3 v3(Vec2 p) { return {p.x, p.y, 0.0f}; }

// The left-to-right mark keeps the sign before its digits in Arabic. The HUD's pop() swaps mark
// and number for an isolate, so the two ways of marking do not pile up.
std::string plus(int n) { return (T::arabic() ? "\u200E+" : "+") + std::to_string(n); }

constexpr Color kPearl = Color::rgb(0xF6F1E7), kPink = Color::rgb(0xFF8AD8);
// The air ring's outer edge with its ink, the warning's baseline over its
// centre, and the gap a pop keeps from the diver and the ring.
constexpr float kRingOut = 23.5f, kWarnAbove = 34.0f, kPopGap = 8.0f;
// The bag's row reaches this far under the ring's centre; the ring stays this
// far down the screen.
constexpr float kRowBelow = 44.5f, kAirTop = 126.0f;

}  // namespace

// The one box shared by the diver's position and the finger's aim: SEA_X to either side, half a
// unit over the bed, and TOP.
Vec2 PearlDive::clamp_area(Vec2 p) { return {std::clamp(p.x, -SEA_X, SEA_X), std::clamp(p.y, BED + 0.5f, TOP)}; }

void PearlDive::_setup() {
  combo_gap = 15.0;
  count_key = "mg_count_pearls";
  for (const Vec2& r : ROCKS) {
    // The oyster's own height, rock plus ON_ROCK, picks the pearl: above -5 is white, above -8
    // pink, the rest black. So -4.9 gives white, -5 gives pink and -8 gives black. Deeper means a
    // longer trip for the better pearl.
    const float y = r.y + Rules::ON_ROCK;
    spots.push_back({{r.x, y}, y > -5.0f ? WHITE : y > -8.0f ? PINK : BLACK});
  }
  for (float x : BED_SPOTS) spots.push_back({{x, -9.05f}, BLACK});
  _scene();
  for (int i = 0; i < Rules::START_OYSTERS; ++i) grow();
}

void PearlDive::_scene() {
  const bool compat = Renderer::compatibility();
  env = std::make_shared<Environment>();
  env->sky.on = false;
  env->background = Art::color("#BFE6FA");
  env->ambient = Art::color("#DDF2FF");
  env->ambient_energy = 1.0f * (compat ? MapView::COMPAT_AMBIENT : 1.0f);
  env->tonemap = ToneMap::Linear;
  // The sea glows whatever the setting; the simple path has no glow at all.
  env->glow = !compat;
  env->glow_intensity = 0.5f;
  env->glow_threshold = 1.0f;
  add<WorldEnvironment>(env, "WorldEnvironment");
  sun = add<DirectionalLight>("Sun");
  sun->color = Art::color("#FFF4DC");
  sun->energy = 1.2f * (compat ? MapView::COMPAT_SUN : 1.0f);
  sun->set_euler(glm::radians(glm::vec3(-55, 20, 0)));
  sun->shadows = false;

  auto unlit = [this](glm::vec3 size, glm::vec3 at, std::string_view hex) {
    auto m = Art::box(*this, size, at, Art::color(hex));
    m->material_override = Art::flat(Art::color(hex), 0.0f, true);
    m->cast_shadow = false;
    return m;
  };
  // The sea: one sheet shaded from the lit water under the surface down to
  // the deep, so depth reads as a slow darkening rather than steps.
  {
    struct Stop {
      float y;
      const char* hex;
    };
    static constexpr Stop kSea[] = {{0.0f, "#7FDCEF"}, {-0.7f, "#3FB6D9"}, {-2.5f, "#2E9CCB"}, {-4.5f, "#2283B8"},
                                    {-6.5f, "#1A6BA2"}, {-8.5f, "#14568A"}, {-12.0f, "#0F4472"}};
    auto mesh = std::make_shared<Mesh>();
    auto mat = std::make_shared<Material>();
    mat->name = "pearl_sea";
    mat->unshaded = true;
    mat->vertex_color = true;
    mat->vertex_color_srgb = true;
    Surface& sf = mesh->add_surface(mat);
    for (size_t i = 0; i < std::size(kSea); ++i) {
      const Color c = Art::color(kSea[i].hex);
      for (float x : {-30.0f, 30.0f}) {
        sf.positions.push_back({x, kSea[i].y, 0.0f});
        sf.normals.push_back({0, 0, 1});
        sf.colors.push_back({c.r, c.g, c.b, 1.0f});
      }
      if (i == 0) continue;
      // Each stop adds a left and a right vertex, so from the second stop on a is the left vertex
      // of the row above. For i = 1 that is 0, and the triangles 0-2-1 and 1-2-3 fill the band
      // between the rows, facing the camera.
      const uint32_t a = uint32_t(2 * i - 2);
      sf.indices.insert(sf.indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    auto sea = std::make_shared<MeshInstance>(mesh, "sea");
    sea->position = {0, 0, -3};
    sea->cast_shadow = false;
    add_child(sea);
  }
  // The surface seen from below: a thin bright film, not a hard white bar.
  {
    auto film = Art::box(*this, {60, 0.07f, 0.12f}, {0, -0.02f, -2.9f}, Art::color("#E9FAFF"));
    auto m = Art::flat(Color(0.91f, 0.98f, 1.0f, 0.55f), 0.0f, true)->copy();
    m->name = "pearl_film";
    m->depth_write = false;
    film->material_override = m;
    film->cast_shadow = false;
  }
  // Shafts of sunlight fanning down from the surface, brightest at the top.
  {
    auto mat = std::make_shared<Material>();
    mat->name = "pearl_shaft";
    mat->unshaded = true;
    mat->vertex_color = true;
    mat->vertex_color_srgb = true;
    mat->blend = BlendMode::Additive;
    mat->depth_write = false;
    mat->both_faces = true;
    static constexpr float kShaftX[] = {-9.0f, -4.5f, 0.5f, 5.0f, 9.5f};
    for (size_t i = 0; i < std::size(kShaftX); ++i) {
      // Half widths at the surface and at the foot; the two different cycles keep neighbours
      // unlike. Shaft 0 gets 0.7 and 1.9, shaft 1 gets 0.95 and 2.4, shaft 2 gets 0.7 and 2.9.
      const float top = 0.7f + 0.25f * float(i % 2), foot = 1.9f + 0.5f * float(i % 3), length = 10.5f;
      auto mesh = std::make_shared<Mesh>();
      Surface& sf = mesh->add_surface(mat);
      const glm::vec4 lit(0.55f, 0.85f, 0.95f, 1.0f), none(0.0f, 0.0f, 0.0f, 1.0f);
      const glm::vec4 k = lit * (0.16f + 0.05f * float(i % 2));
      sf.positions = {{-top, 0, 0}, {top, 0, 0}, {-foot, -length, 0}, {foot, -length, 0}};
      sf.normals.assign(4, {0, 0, 1});
      // With additive blending black adds nothing, so the black lower corners make the light fade
      // out toward the foot without any alpha.
      sf.colors = {glm::vec4(glm::vec3(k), 1), glm::vec4(glm::vec3(k), 1), none, none};
      sf.indices = {0, 2, 1, 1, 2, 3};
      auto node = std::make_shared<Node3D>("shaft");
      // The mesh hangs down from the node's origin, so the rotation drift() sets swings the shaft
      // about its top end at the surface.
      node->position = {kShaftX[i], -0.05f, -2.6f};
      auto mi = std::make_shared<MeshInstance>(mesh, "shaft_light");
      mi->cast_shadow = false;
      node->add_child(mi);
      add_child(node);
      _shafts.push_back(node);
    }
  }
  // Dunes of the far shore above the horizon.
  for (int i = 0; i < 4; ++i) {
    // Each ball's centre lies 0.55 r below the water line, so only its top 0.45 r shows as a dune:
    // 2.25 units for r = 5.
    const float x = -18.0f + 12.0f * float(i), r = 5.0f + 1.5f * float(i % 2);
    Art::ball(*this, r, {x, -0.55f * r, -30}, Art::color(i % 2 ? "#EBB56C" : "#F4C47E"), {2.0f, 1.0f, 1.0f});
  }
  // The boat at the surface.
  auto boat = std::make_shared<Node3D>("boat");
  boat->position = {-1.2f, 0, -1.6f};
  const Color wood = Art::color("#7A4E2C"), deck = Art::color("#A8754A");
  Art::box(*boat, {4.2f, 0.7f, 1.4f}, {0, 0.05f, 0}, wood);
  Art::box(*boat, {4.0f, 0.08f, 1.3f}, {0, 0.42f, 0}, deck);
  // Bow and stern sweep up from the hull's ends.
  Art::box(*boat, {1.1f, 0.5f, 1.2f}, {2.35f, 0.3f, 0}, wood, glm::vec3(0, 0, 32));
  Art::box(*boat, {0.9f, 0.45f, 1.2f}, {-2.25f, 0.28f, 0}, wood, glm::vec3(0, 0, -28));
  Art::box(*boat, {4.3f, 0.08f, 1.42f}, {0, 0.28f, 0}, Art::color("#F2C14E"));
  Art::cyl(*boat, 0.06f, 0.08f, 3.6f, {0.2f, 2.2f, 0}, wood, 6);
  Art::box(*boat, {2.6f, 0.07f, 0.07f}, {0.2f, 3.6f, 0}, wood, glm::vec3(0, 0, -12));
  Art::prism(*boat, {2.4f, 2.6f, 0.04f}, {0.4f, 2.35f, 0.05f}, Art::color("#F3EAD6"));
  add_child(boat);
  // The sand bed and the rocks, shaded from their own generator.
  // Sand seen through nine metres of water takes the sea's blue.
  const Color deep = Art::color("#14568A");
  auto bed = unlit({60, 4, 8}, {0, BED - 2.0f, -2}, "#D9B98A");
  bed->material_override = Art::flat(Art::color("#D9B98A").blend(deep, 0.22f), 0.0f, true);
  // The fixed seed gives the same sea bed every time, and scenery takes no draws from the
  // generator used in play. The rocks draw first and the plants after them, so another rock would
  // also move the plants.
  Rng shade(7);
  for (const Vec2& r : ROCKS) {
    const float k = float(shade.randf());
    // The deeper a rock stands, the more of the sea's blue lies over it; its
    // cap catches the light from above.
    const float under = std::clamp((-r.y - 3.0f) / 6.0f, 0.0f, 1.0f);
    // The blend toward the sea's blue runs from 0.12 for a rock at -3 or higher to 0.32 at -9 or
    // lower; at -6 under is 0.5 and the blend 0.22.
    const Color col = Art::color("#5E6E86").blend(Art::color("#3F4C66"), k).blend(deep, 0.12f + 0.2f * under);
    // The column's centre goes half of h above the bed, so its foot stands on the sand and its top
    // reaches r.y, where the cap sits.
    const float h = r.y - BED;
    // Set back so the cap's front edge meets the plane of play, where its oyster sits.
    Art::cyl(*this, 0.75f, 1.25f, h, {r.x, BED + h * 0.5f, -0.9f}, col, 7);
    Art::ball(*this, 0.75f, {r.x, r.y, -0.9f}, col.lightened(0.18f), {1.0f, 0.3f, 1.0f});
  }
  // Sunlight rippling on the sand: pale patches that drift with the shafts.
  {
    auto m = Art::flat(Color(0.45f, 0.6f, 0.55f, 1.0f), 0.0f, true)->copy();
    m->name = "pearl_caustic";
    m->blend = BlendMode::Additive;
    m->depth_write = false;
    for (int i = 0; i < 14; ++i) {
      const float x = -13.0f + 2.0f * float(i), z = -1.0f + 0.9f * float(i % 3);
      auto patch = Art::ball(*this, 0.55f + 0.2f * float(i % 2), {x, BED + 0.02f, z}, Color::white(),
                             {1.6f, 0.02f, 0.7f});
      patch->material_override = m;
      patch->cast_shadow = false;
      _caustics.push_back(patch);
    }
  }
  static const char* const kCoral[] = {"#FF7A8A", "#FFB03A", "#C77DFF", "#4FD8B0"};
  for (int i = 0; i < 16; ++i) {
    const float x = float(shade.randf_range(-13, 13));
    // Every third step plants a tuft of three blades 0.14 apart; the others place one coral ball.
    // The branches draw different amounts of random numbers, so changing one shifts all that
    // follows.
    if (i % 3 == 0) {
      for (int b = 0; b < 3; ++b) {
        const float h = float(shade.randf_range(0.9, 1.8)), tilt = float(shade.randf_range(-12, 12));
        Art::box(*this, {0.12f, h, 0.05f}, {x + 0.14f * float(b - 1), BED + h * 0.5f, -1.4f},
                 Art::color("#2E9E6A"), glm::vec3(0, 0, tilt));
      }
    } else {
      const float r = float(shade.randf_range(0.3, 0.6));
      Art::ball(*this, r, {x, BED + r * 0.6f, -1.6f}, Art::color(kCoral[i % 4]));
    }
  }
  // The diver in his own look, without the axe he carries on land.
  diver = std::make_shared<Node3D>("diver");
  add_child(diver);
  fighter = Art::character("bahhar", "");
  if (!fighter.node) {
    log::line("MODEL", "no character for bahhar: an empty node stands in");
    fighter.node = std::make_shared<Node3D>("bahhar");
  }
  fighter.node->scale *= DIVER_SCALE;
  // Lowering the model by DIVER_MID puts the diver node's origin inside his body, so pose() turns
  // him about that point, and pos means that point too.
  fighter.node->position = {0, -DIVER_MID, 0};
  for (MeshInstance* m : Art::meshes(*fighter.node))
    if (m->name.find("Axe") != std::string::npos) m->visible = false;
  diver->add_child(fighter.node);
  // A soft glow behind him and a light of his own on the rocks he passes.
  {
    auto glow = Art::ball(*diver, 1.5f, {0, 0, -0.8f}, Art::color("#BFF3FF"), {1.0f, 1.0f, 0.2f});
    auto m = Art::flat(Color(0.75f, 0.92f, 1.0f, 0.3f), 0.0f, true)->copy();
    m->name = "pearl_diver_glow";
    m->blend = BlendMode::Additive;
    m->depth_write = false;
    glow->material_override = m;
    glow->cast_shadow = false;
    _lamp = std::make_shared<PointLight>("diver_light");
    _lamp->color = Art::color("#CFF6FF");
    _lamp->energy = 1.1f;
    _lamp->range = 4.5f;
    _lamp->position = {0, 0.3f, 1.2f};
    diver->add_child(_lamp);
  }
  play_anim("Jump_Idle");
  pose();
  put_camera({0, -3.1f, 17}, {0, -3.1f, 0}, 45);
}

// Puts the game back to its start. The nodes are freed while the lists still point at them, and
// the spots, grown and gold_left are reset before the grow() calls at the end, which read all
// three. The first jellyfish waits four seconds of play.
void PearlDive::_reset() {
  for (Oyster& o : oysters) o.node->free();
  for (Jelly& j : jellies) j.node->free();
  oysters.clear();
  jellies.clear();
  bag.clear();
  pos = {0.0f, TOP};
  vel = {};
  head = {0.0f, 1.0f};
  aim = pos;
  breath = BREATH;
  faint = stun = 0;
  held = false;
  spawn_t = 0;
  jelly_t = 4.0;
  gold_left = Rules::GOLDS;
  grown = 0;
  target = -1;
  for (Spot& s : spots) s.taken = false;
  for (int i = 0; i < Rules::START_OYSTERS; ++i) grow();
  pose();
}

// ---- oysters and jellyfish

void PearlDive::grow() {
  // Collects the indices of the free spots and picks one evenly. The array has room for 15, so
  // rocks and bed spots together must not number more.
  int free_spots[15];
  int n = 0;
  for (size_t i = 0; i < spots.size(); ++i)
    if (!spots[i].taken) free_spots[n++] = int(i);
  if (n == 0) return;
  const int at = free_spots[rng.randi() % uint32_t(n)];
  Kind k = spots[size_t(at)].kind;
  // Gold replaces a black pearl only after six oysters have grown, while golds are left and once
  // the clock is more than 8 seconds below the full round; then the chance is 22 in 100. The draw
  // stands last so that it is made only when the other conditions hold, which keeps the sequence
  // of random numbers the same.
  if (k == BLACK && grown >= 6 && gold_left > 0 && t_left < round_time - 8 && rng.randf() < 0.22) {
    k = GOLD;
    --gold_left;
  }
  ++grown;
  spots[size_t(at)].taken = true;
  Oyster o;
  o.kind = k;
  o.spot = at;
  o.node = _oyster_node(k);
  o.node->position = v3(spots[size_t(at)].at);
  // Starts almost invisible, as drift() scales the oyster up with its age; the same 0.001 is the
  // floor there, so the scale is never zero.
  o.node->scale = glm::vec3(0.001f);
  add_child(o.node);
  oysters.push_back(std::move(o));
}

void PearlDive::spawn_jelly() {
  Jelly j;
  j.dir = rng.randf() < 0.5 ? 1.0f : -1.0f;
  const Color col = rng.randf() < 0.6 ? kPink : Color::rgb(0xB79CFF);
  j.base_y = rng.randf_range(BED + 2.2, -2.2);
  j.speed = rng.randf_range(1.4, 2.8);
  j.phase = rng.randf() * 2 * m::PI;
  // Enters from the side it swims away from. 14.5 has to stay within the limit of SEA_X + 4 in
  // drift(), or the jellyfish would be removed as soon as it came.
  j.pos = {j.dir > 0 ? -14.5f : 14.5f, float(j.base_y)};
  j.node = _jelly_node(col);
  j.node->position = v3(j.pos);
  add_child(j.node);
  jellies.push_back(std::move(j));
}

// One more jellyfish is allowed for every 12 seconds gone: 30 seconds in, 2 + int(2.5) gives 4. A
// gold pearl raises t_left, so the cap can step back, but that only holds up new ones and removes
// none.
int PearlDive::jelly_cap() const { return 2 + int((round_time - t_left) / 12); }

// ---- play

void PearlDive::_play(double dt) {
  spawn_t -= dt;
  if (spawn_t <= 0) {
    // The wait is drawn anew even when the sea is full, so a freed place is not refilled at once
    // but at the next tick.
    spawn_t = rng.randf_range(Rules::GROW_GAP, 1.5);
    if (int(oysters.size()) < OYSTERS) grow();
  }
  jelly_t -= dt;
  // Unlike the oysters' timer, this one stays at or below zero while the cap is reached, so the
  // next jellyfish comes in the first step that has room.
  if (jelly_t <= 0 && int(jellies.size()) < jelly_cap()) {
    jelly_t = rng.randf_range(2.0, 3.6);
    spawn_jelly();
  }
  // Moving the diver first tests him against the jellyfish where the last step left them. swim()
  // ends with pose(), so it is not called again here.
  swim(dt);
  drift(dt);
}

// Before play only the scenery moves: oysters already grow, but breath and the spawn timers stand
// still.
void PearlDive::_waiting(double dt) {
  drift(dt);
  pose();
}

// After the round he floats up at twice the usual rate. swim() is passed by, so no breath is spent
// and no bag is counted any more; vel is set only so that pose() points his head upward.
void PearlDive::_after(double dt) {
  held = false;
  vel = {0.0f, 2 * FLOAT};
  pos.y = std::min(TOP, pos.y + 2 * FLOAT * float(dt));
  drift(dt);
  pose();
}

void PearlDive::swim(double dt) {
  const float f = float(dt);
  stun = std::max(0.0, stun - dt);
  // The states rank: a faint overrules a sting, a sting overrules the finger, and without any of
  // them he floats up.
  if (faint > 0) {
    vel = {0.0f, 0.9f * SPEED};
    if (pos.y >= -0.25f) {
      // The faint's one second runs only near the surface, so he stays helpless for the whole way
      // up. Air refills in 0.9 seconds, so he wakes with full breath.
      faint -= dt;
      breath = std::min(BREATH, breath + BREATH / 0.9 * dt);
    }
  } else if (stun > 0) {
    vel = toward(vel, {}, 14 * f);
  } else if (held) {
    const Vec2 d = aim - pos;
    const float l = len(d);
    // Within 0.12 of the aim he wants to stand still, which stops him trembling around the finger
    // and keeps l = 0 out of the division. Farther off he wants full speed, whatever the distance.
    const Vec2 want = l <= 0.12f ? Vec2{} : d * (SPEED / l);
    vel = toward(vel, want, 30 * f);
  } else {
    vel = toward(vel, {0.0f, FLOAT}, 12 * f);
  }
  // Only the position is held at the border; vel keeps its value, so he still faces the way he
  // pushes.
  pos = clamp_area(pos + vel * dt);
  // His body and his bubble stay whole in the picture: on a narrow screen the
  // sea's sides lie past its edges.
  if (const float seen = screen_to_plane({screen().x, 0.5f * screen().y}, 0.0f).x - 1.5f * DIVER_SCALE; seen > 1.0f)
    pos.x = std::clamp(pos.x, -seen, seen);
  if (pos.y >= SURFACE) {
    // An empty breath is full again after 0.7 seconds at the surface. count_bag() empties the bag,
    // so each haul is scored once, in the first step up here.
    breath = std::min(BREATH, breath + BREATH / 0.7 * dt);
    if (faint <= 0 && !bag.empty()) count_bag();
  } else if (faint <= 0) {
    // Breath is counted in seconds and drains only below the surface and outside a faint;
    // otherwise out_of_breath() would start over in each step of the way up.
    breath -= dt;
    if (breath <= 0) out_of_breath();
  }
  bubble_t -= dt;
  if (bubble_t <= 0 && pos.y < SURFACE) {
    // Bubbles come about three times as often in the last 2.5 seconds of breath, a warning seen on
    // the diver himself.
    bubble_t = breath <= 2.5 ? 0.12 : 0.35;
    if (hud)
      hud->burst(to_screen(v3(pos + head * 0.8f)), {Color(1, 1, 1, 0.7f), Color(0.75f, 0.92f, 1.0f, 0.7f)}, 2, 70,
                 6);
  }
  // faint is tested afresh because out_of_breath() may have set it a few lines above; a diver who
  // has just fainted gathers nothing and is not stung.
  if (faint <= 0 && stun <= 0) {
    for (size_t i = 0; i < oysters.size();) {
      const Oyster& o = oysters[i];
      if (o.t > GROW && len(spots[size_t(o.spot)].at - pos) < TAKE && int(bag.size()) < BAG) {
        // take() erases entry i, so the next oyster moves into this index and i must not advance.
        // The reference o is no longer valid after the call.
        take(i);
        continue;
      }
      ++i;
    }
    // One sting per step is enough: sting() sets stun, which skips this whole block for the next
    // 0.45 seconds.
    for (const Jelly& j : jellies)
      if (len(j.pos - pos) < STING) {
        sting(j);
        break;
      }
  }
  pose();
}

// Moves oyster i into the bag; the caller has checked that it is grown and that there is room. The
// entry is moved out before the erase, so its node and spot can still be used. The spot is free
// for grow() at once, but the points wait for count_bag().
void PearlDive::take(size_t i) {
  Oyster o = std::move(oysters[i]);
  oysters.erase(oysters.begin() + std::ptrdiff_t(i));
  spots[size_t(o.spot)].taken = false;
  if (target == o.spot) target = -1;
  bag.push_back(o.kind);
  const Pearl& p = PEARLS[size_t(o.kind)];
  const Vec2 at = to_screen(v3(spots[size_t(o.spot)].at));
  o.node->free();
  if (hud) {
    hud->burst(at, {p.col, Color::white()}, 10, 220, 7);
    const std::string text = plus(p.points);
    hud->pop(pop_spot(at - Vec2(0.0f, 26.0f), text, false), text, false, p.col.lightened(0.3f));
  }
  if (o.kind == GOLD) {
    // Adds to the round's clock itself, so jelly_cap() and the gold condition in grow() also see
    // an earlier moment of the round.
    t_left += Rules::GOLD_TIME;
    const std::string text = plus(int(Rules::GOLD_TIME)) + " " + std::string(T::t("mg_seconds"));
    if (hud) hud->pop(pop_spot(at + Vec2(0.0f, 12.0f), text, false), text, false, pal::GREEN_220);
    sfx("reward", -3.0f);
  }
  sfx("coin", -4.0f, 0.05);
  // True only for the pearl that fills the last place, so the message shows once per full bag.
  if (int(bag.size()) == BAG && hud) {
    const std::string_view text = T::t("mg_bag_full");
    hud->pop(pop_spot(to_screen(v3(pos)) - Vec2(0.0f, 70.0f), text, false), text, false, pal::AMBER_190);
  }
}

// Scores a haul as the bonus for its size plus the value of each pearl. The bag must not be empty;
// swim() checks that. The effects start from the water line above him rather than from his body.
void PearlDive::count_bag() {
  const int n = int(bag.size());
  int64_t points = Rules::haul_bonus(n);
  for (int k : bag) points += PEARLS[size_t(k)].points;
  count += n;
  bag.clear();
  const Vec2 at = to_screen({pos.x, 0, 0});
  // The loot line as the frame will write it, to find it room beside the diver.
  const std::string label = T::f("mg_haul", n);
  // Used only to measure the text that pop_spot() has to fit in; good() gets the plain points.
  // With 50 points and a combo of 2, the text is measured with 150, provided COMBO_MAX is at least
  // 3.
  const int64_t add = points * std::min(COMBO_MAX, combo + 1);
  const bool big = n >= 4 || combo + 1 >= 3;
  good(points, pop_spot(at + Vec2(0.0f, 70.0f), label + "  " + plus(int(add)), big), label, n >= 4);
  if (hud) hud->burst(at, {kPearl, pal::SAFFRON, Color::white()}, 8 + 4 * n, 320, 8);
  sfx(n >= 4 ? "reward" : "coin", -2.0f);
}

// The whole bag is lost and he faints. Setting faint keeps swim() from draining breath or calling
// this again until he has recovered at the surface.
void PearlDive::out_of_breath() {
  faint = 1.0;
  breath = 0;
  const Vec2 at = to_screen(v3(pos));
  // Has to come before the bag is cleared, since the number of lost pearls sets the size of the
  // burst: five of them give 21 sparks.
  if (!bag.empty() && hud) hud->burst(at, {kPearl, Color::rgb(0xFF9FC2)}, 6 + 3 * int(bag.size()), 200, 7);
  bag.clear();
  missed(pop_spot(at - Vec2(0.0f, 60.0f), T::t("mg_breath"), false), "mg_breath");
  sfx("tick", -2.0f);
}

void PearlDive::sting(const Jelly& j) {
  stun = 0.45;
  // The floor of 0.4 seconds means that a sting alone never makes him faint; he still has to run
  // out of air by himself.
  breath = std::max(0.4, breath - STING_COST);
  const Vec2 d = pos - j.pos;
  const float l = len(d);
  // Thrown straight away from the jellyfish at 7 units a second, or upward if both share one point
  // and there is no direction. swim() then brakes by 14 a second, so after the 0.45 seconds of
  // stun about 0.7 is left.
  vel = l < 1e-5f ? Vec2{0.0f, 7.0f} : d * (7.0f / l);
  const Vec2 at = to_screen(v3(pos));
  if (hud) hud->burst(at, {kPink, Color::white()}, 12, 260, 7);
  missed(pop_spot(at - Vec2(0.0f, 60.0f), T::t("mg_stung"), false), "mg_stung");
  sfx("tick", -3.0f);
}

void PearlDive::drift(double dt) {
  // The light shafts sway slowly, each on its own beat.
  _sea_t += dt;
  for (size_t i = 0; i < _shafts.size(); ++i) {
    const float a = 0.07f * float(std::sin(0.45 * _sea_t + 1.7 * double(i)));
    _shafts[i]->rotation = glm::angleAxis(a, glm::vec3(0, 0, 1));
  }
  for (size_t i = 0; i < _caustics.size(); ++i) {
    const double ph = 0.8 * _sea_t + 2.3 * double(i);
    // The first two terms repeat the patch's starting x from _scene(); change the row in both
    // places, or the patches jump in the first step.
    _caustics[i]->position.x = -13.0f + 2.0f * float(i) + 0.35f * float(std::sin(ph));
    // k swings between 0.75 and 1.25, and the depth shrinks as the width grows: at 1.25 the patch
    // scales by 2.0 across and 0.525 deep.
    const float k = 1.0f + 0.25f * float(std::sin(1.9 * ph));
    _caustics[i]->scale = {1.6f * k, 0.02f, 0.7f * (2.0f - k)};
  }
  for (Oyster& o : oysters) {
    o.t += dt;
    // Full size is reached at age GROW, the same age after which swim() lets him take the oyster,
    // so one that still grows cannot be picked.
    o.node->scale = glm::vec3(float(std::clamp(o.t / GROW, 0.001, 1.0)));
  }
  for (size_t i = 0; i < jellies.size();) {
    Jelly& j = jellies[i];
    j.phase += dt;
    j.pos.x += j.dir * float(j.speed * dt);
    // Height is worked out from base_y each time rather than added up, so the path stays within
    // 0.8 of it however long the jellyfish lives.
    j.pos.y = float(j.base_y + 0.8 * std::sin(1.3 * j.phase));
    const float s = float(std::sin(3 * j.phase));
    j.node->position = v3(j.pos);
    j.node->scale = {1 + 0.08f * s, 1 - 0.1f * s, 1};
    // Gone well past the sea's side, so it can be removed unseen. The next one takes over this
    // index, hence no ++i.
    if (std::fabs(j.pos.x) > SEA_X + 4) {
      j.node->free();
      jellies.erase(jellies.begin() + std::ptrdiff_t(i));
      continue;
    }
    ++i;
  }
}

// Turns the speed into a heading and puts the model there. Below one unit a second he rights
// himself to head up. head is updated even without a model, because the bubbles and diver_rect()
// read it.
void PearlDive::pose() {
  const float speed = len(vel);
  const Vec2 want = speed > 1.0f ? vel * (1.0f / speed) : Vec2{0.0f, 1.0f};
  // Each call covers 18% of the way to the wanted heading, so he swings round instead of snapping;
  // the length is brought back to 1 below.
  head = head + (want - head) * 0.18f;
  const float l = len(head);
  head = l < 1e-4f ? Vec2{0.0f, 1.0f} : head * (1.0f / l);
  if (!diver) return;
  const glm::vec3 up{head.x, head.y, 0.0f};
  glm::vec3 fwd = std::fabs(head.x) > 0.2f ? glm::normalize(glm::vec3(0.35f * (head.x > 0 ? 1.0f : -1.0f), 0, 1))
                                           : glm::vec3(0, 0, 1);
  // Takes out the part of fwd that lies along up, which makes side, up and fwd square to each
  // other as a rotation matrix needs. up has no z and fwd has a large one, so the two are never
  // parallel and the length here is not zero.
  fwd = glm::normalize(fwd - up * glm::dot(fwd, up));
  const glm::vec3 side = glm::cross(up, fwd);
  diver->rotation = glm::quat_cast(glm::mat3(side, up, fwd));
  diver->position = v3(pos);
}

// ---- the finger

void PearlDive::press(Vec2 at) {
  held = true;
  drag(at);
}

void PearlDive::drag(Vec2 at) {
  const glm::vec3 p = screen_to_plane(at, 0.0f);
  // The finger may point at the sky or under the sand; the aim is held to the same box as the
  // diver.
  aim = clamp_area({p.x, p.y});
}

// Letting go does not stop him: swim() falls through to its last branch and he drifts upward.
void PearlDive::release(Vec2) { held = false; }

// Plays by setting held and aim as a finger would, so swim() needs no case of its own. It heads up
// with a full enough bag or short breath, otherwise goes for an oyster, and steers round jellyfish
// last.
void PearlDive::autoplay(double) {
  if (faint > 0) {
    held = false;
    return;
  }
  held = true;
  // In 4 of 1000 calls the reserve of air drops from 1.5 to 0.6 seconds. The draw comes from
  // fx_rng, so it does not disturb the rng that places oysters and jellyfish.
  const double margin = fx_rng.randf() < 0.004 ? 0.6 : 1.5;
  const float depth = -pos.y;
  const Vec2 up{pos.x, TOP};
  // Turns back when the breath left is less than the swim up plus the margin. If SPEED were 6, a
  // depth of 9 would take 1.5 seconds, so he would turn with under 3 seconds left.
  if (bag.size() >= 4 || breath < depth / SPEED + margin || (oysters.empty() && !bag.empty())) {
    aim = up;
    target = -1;
  } else {
    const Oyster* keep = nullptr;
    // Stays with the chosen oyster while it exists, so he does not waver between two alike. It is
    // known by its spot, as its index shifts when others are taken.
    for (const Oyster& o : oysters)
      if (o.spot == target) keep = &o;
    if (!keep) {
      float best = 1e9f;
      for (const Oyster& o : oysters) {
        // Each point counts as 0.12 units nearer: a pearl worth 10 at distance 5 scores 3.8 and
        // beats a worthless one at 4.
        const float d = len(spots[size_t(o.spot)].at - pos) - 0.12f * float(PEARLS[size_t(o.kind)].points);
        if (d < best) {
          best = d;
          keep = &o;
        }
      }
    }
    target = keep ? keep->spot : -1;
    aim = keep ? spots[size_t(keep->spot)].at : up;
  }
  for (const Jelly& j : jellies) {
    const Vec2 away = pos - j.pos;
    const float l = len(away);
    if (l >= 2.4f) continue;
    const Vec2 a = l < 1e-5f ? Vec2{0.0f, 1.0f} : away * (1.0f / l);
    const Vec2 to = aim - pos;
    const float lt = len(to);
    const Vec2 b = lt < 1e-5f ? Vec2{} : to * (1.0f / lt);
    // Three parts away from the jellyfish and one and a half toward the goal, so he slips past
    // rather than flees. With it one unit to his right and the goal straight below, the new aim is
    // 3 left and 1.5 down.
    aim = pos + a * 3.0f + b * 1.5f;
    aim.y = std::clamp(aim.y, BED + 0.5f, TOP);
  }
}

// ---- where the pops go

Vec2 PearlDive::air_centre() const {
  // Clear over his head with room for the bag's row under it, whichever way
  // he turns; yet under the clock and the score at the surface.
  const Rect body = diver_rect();
  // Screen y grows downward, so max() picks the lower place. With his top edge at 300 the centre
  // lies at 251.5; at 150 it would be 101.5, so kAirTop holds it at 126.
  return {body.center().x, std::max(kAirTop, body.y - kPopGap * 0.5f - kRowBelow)};
}

Rect PearlDive::diver_rect() const {
  // His body along his head's way, arms and legs beside it, as drawn at his scale.
  const Vec2 along = head * (1.0f * DIVER_SCALE), across = Vec2(-head.y, head.x) * (0.85f * DIVER_SCALE);
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (float a : {-1.0f, 1.0f})
    for (float b : {-1.0f, 1.0f}) {
      const Vec2 p = to_screen(v3(pos + along * a + across * b));
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect PearlDive::air_rect() const {
  const Vec2 c = air_centre();
  // The ring and its ink, the bag's row of pearls under it, the warning over it.
  const int n = int(bag.size());
  // Row dots stand 17 apart with radius 8.5: five pearls reach 42.5 to each side, wider than the
  // ring, while a single one leaves the ring's 23.5. The numbers must agree with draw_play().
  const float half = std::max(kRingOut, n > 0 ? 17.0f * float(n - 1) * 0.5f + 8.5f : 0.0f);
  const float top = c.y - (breath < 0.3 * BREATH ? kWarnAbove + 24.0f : kRingOut);
  const float bottom = c.y + (n > 0 ? kRowBelow : kRingOut);
  return {c.x - half, top, 2 * half, bottom - top};
}

// Finds a place where a pop stays on the screen and off both the diver and his air ring for its
// whole life. The wanted place wins if it is clear, then the two sides, above and below; if none
// is clear the text shows at the wanted place anyway. Without a HUD nothing can be measured and
// want is returned.
Vec2 PearlDive::pop_spot(Vec2 want, std::string_view text, bool big) const {
  if (!hud) return want;
  const Rect keep[2] = {diver_rect(), air_rect()};
  const Vec2 s = screen();
  // The box a pop sweeps from its start to its end, with the bounce of its growth.
  auto swept = [&](Vec2 at) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    // Its growth bounces past full size early on; then it only rises.
    for (float age : {0.1f, 0.15f, 0.22f, 0.999f * MiniHud::POP_LIFE}) {
      const Rect b = hud->pop_box({std::string(text), at, age, Color::white(), big});
      x0 = std::min(x0, b.x), y0 = std::min(y0, b.y), x1 = std::max(x1, b.right()), y1 = std::max(y1, b.bottom());
    }
    // Four pixels of margin on each side.
    return Rect{x0 - 4, y0 - 4, x1 - x0 + 8, y1 - y0 + 8};
  };
  auto clear = [&](Vec2 at) {
    const Rect b = swept(at);
    if (b.x < 0 || b.y < 0 || b.right() > s.x || b.bottom() > s.y) return false;
    for (const Rect& k : keep)
      if (b.x < k.right() && k.x < b.right() && b.y < k.bottom() && k.y < b.bottom()) return false;
    return true;
  };
  if (clear(want)) return want;
  const Rect b = swept(want);
  const float left = std::min(keep[0].x, keep[1].x), right = std::max(keep[0].right(), keep[1].right());
  const float top = std::min(keep[0].y, keep[1].y), bottom = std::max(keep[0].bottom(), keep[1].bottom());
  const float mid = keep[0].center().y;
  // Offsets from the pop's point to its swept box.
  const float dx = want.x - b.x, dy = want.y - b.y;
  // dx and dy turn a wanted box edge back into the pop's point. With want.x 200 and a box from 100
  // to 300, dx is 100; for left = 500 the point becomes 392 and the box spans 292 to 492, the gap
  // of 8 short of the diver.
  const Vec2 west{left - kPopGap - b.w + dx, mid - b.h * 0.5f + dy};
  const Vec2 east{right + kPopGap + dx, mid - b.h * 0.5f + dy};
  const Vec2 over{want.x, top - kPopGap - b.h + dy};
  const Vec2 under{want.x, bottom + kPopGap + dy};
  // Away from where he swims, so he does not swim into it.
  const bool west_first = vel.x >= 0;
  for (Vec2 at : {west_first ? west : east, west_first ? east : west, over, under})
    if (clear(at)) return at;
  return want;
}

// ---- drawing

void PearlDive::draw_play(Canvas& ci) {
  // Once the round is over neither ring nor bag is drawn, which leaves the screen to the result
  // panel.
  if (over) return;
  const Vec2 c = air_centre();
  const float frac = float(std::clamp(breath / BREATH, 0.0, 1.0));
  const bool low = breath < 0.3 * BREATH;
  ci.circle(c, 22, Color(0.04f, 0.08f, 0.14f, 0.55f));
  Color arc = Color::rgb(0x7FE3FF);
  if (low) arc = int(hud ? hud->_clock / 0.13 : 0) % 2 == 0 ? pal::CORAL_320 : Color::rgb(0xFFD0C8);
  // Starts at the top of the ring and covers the share of breath left, so half a breath fills half
  // the circle. At zero nothing is drawn.
  if (frac > 0) ci.arc(c, 17, -m::PI_F / 2, -m::PI_F / 2 + 2 * m::PI_F * frac, arc, 7);
  ci.circle_line(c, 22, Ui::INK, 3);
  const int n = int(bag.size());
  for (int i = 0; i < n; ++i) {
    // The row is centred under the ring, and its dots' lower edge falls exactly on kRowBelow, the
    // limit that air_rect() and air_centre() count with.
    const Vec2 d(c.x + 17 * (float(i) - float(n - 1) * 0.5f), c.y + kRowBelow - 8.5f);
    ci.circle(d, 8.5f, Ui::INK);
    ci.circle(d, 6.5f, PEARLS[size_t(bag[size_t(i)])].col);
  }
  // Just under the surface the call to go up is left out, since he is nearly there, and in a faint
  // he cannot obey it.
  if (low && pos.y < -1 && faint <= 0)
    Ui::label(ci, c - Vec2(0.0f, kWarnAbove), T::t("mg_go_up"), 24, Color::rgb(0xFFD0C8));
  if (held && faint <= 0) ci.circle_line(to_screen(v3(aim)), 16, Color(1, 1, 1, 0.45f), 3);
}

// ---- models

std::shared_ptr<Node3D> PearlDive::_oyster_node(Kind k) {
  auto n = std::make_shared<Node3D>("oyster");
  const Color shell = Art::color("#8E7FA8");
  Art::ball(*n, 0.36f, {0, 0.02f, 0}, shell, {1.0f, 0.32f, 0.85f});
  auto lid = std::make_shared<Node3D>("lid");
  lid->position = {0, 0.06f, -0.28f};
  // The lid node sits at the shell's back edge and its ball is shifted forward by the same 0.28,
  // so the turn works like a hinge and lifts the front edge to show the pearl.
  lid->rotation = glm::angleAxis(glm::radians(-38.0f), glm::vec3(1, 0, 0));
  Art::ball(*lid, 0.36f, {0, 0.02f, 0.28f}, shell.darkened(0.1f), {1.0f, 0.26f, 0.85f});
  n->add_child(lid);
  const bool gold = k == GOLD;
  Art::ball(*n, gold ? 0.26f : 0.2f, {0, 0.16f, 0.06f}, PEARLS[size_t(k)].col, glm::vec3(1.0f), gold ? 1.6f : 0.7f);
  return n;
}

std::shared_ptr<Node3D> PearlDive::_jelly_node(Color col) {
  auto n = std::make_shared<Node3D>("jelly");
  Art::ball(*n, 0.55f, {0, 0, 0}, col, {1.0f, 0.68f, 1.0f}, 0.8f);
  Art::ball(*n, 0.36f, {0, -0.08f, 0.12f}, col.lightened(0.4f), {1.0f, 0.6f, 1.0f}, 1.0f);
  for (int i = 0; i < 4; ++i) {
    // Four arms at -0.3, -0.1, 0.1 and 0.3 hang from 0.1 to 0.9 below the centre. They are only
    // for show: swim() measures the sting from the node's origin.
    const float x = -0.3f + 0.2f * float(i);
    Art::cyl(*n, 0.035f, 0.02f, 0.8f, {x, -0.5f, 0.05f}, col.lightened(0.2f), 5, 0.6f);
  }
  return n;
}

}  // namespace qv
