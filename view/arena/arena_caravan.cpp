// The arena's caravan, the air and the ambient loops: four camels walking
// the road of "arena_caravan" with their loads, the flock crossing the sky,
// sand streaks drifting over the ground, and the wind, storm, spring and
// night loops. The caravan's state is the battle's; birds, streaks and loops
// are the screen's own decoration, drawn from the screen's own random source.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "core/qmath.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/scene/visual.hpp"
#include "text/text.hpp"
#include "ui/sfx.hpp"
#include "view/arena/arena_programs.hpp"
#include "view/arena/arena_view.hpp"
#include "view/art/art.hpp"
#include "view/art/fx.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {

constexpr Color rgb(uint32_t v) { return Color::rgb(v); }
const glm::vec3 UP{0.0f, 1.0f, 0.0f};
const glm::vec3 SIDE{1.0f, 0.0f, 0.0f};

double lerp(double a, double b, double k) { return a + (b - a) * k; }
// Clamps before it shapes, so callers may pass values outside 0 to 1. The slope is flat at both
// ends: 0.25 gives 0.156 and 0.5 gives 0.5.
double smoothstep01(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3.0 - 2.0 * x);
}
// The shorter way from angle a to angle b.
double turn_to(double a, double b) { return std::remainder(b - a, 2.0 * m::PI); }

// Built on the first call and then shared by all camel parts, so a change made to it at run time
// shows on the whole caravan at once.
const MaterialPtr& camel_mat() {
  static const MaterialPtr m = [] {
    auto mat = std::make_shared<Material>();
    mat->name = "camel";
    mat->vertex_color = true;
    mat->vertex_color_srgb = true;
    mat->roughness = 1.0f;
    mat->specular = 0.0f;
    return mat;
  }();
  return m;
}

}  // namespace

// ---- the caravan ---------------------------------------------------------------------

std::shared_ptr<Node3D> ArenaView::_camel_part(const std::string& file, bool shadow) {
  auto part = MapView::painted(file);
  for (MeshInstance* mi : Art::meshes(*part)) {
    mi->mesh = MapView::srgb_painted(mi->mesh);
    if (mi->mesh)
      for (Surface& s : mi->mesh->surfaces)
        if (s.material && s.material->vertex_color) s.material->vertex_color_srgb = true;
    // One shared painted material: a camel's fade is its meshes' transparency.
    mi->material_override = camel_mat();
    mi->cast_shadow = shadow;
  }
  return part;
}

// Starts from nothing on each call: the old nodes leave the scene first, then the list is cleared,
// because clearing it drops the pointers needed to find them. With no caravan in the battle the
// list stays empty and _caravan_look has nothing to move.
void ArenaView::_build_caravan() {
  for (auto& c : _camels_shown)
    if (c.node && c.node->parent() == this) remove_child(c.node.get());
  _camels_shown.clear();
  if (!brawl || !brawl->caravan) return;
  const size_t n = brawl->camels.size();
  for (size_t i = 0; i < n; ++i) {
    const Brawl::Camel& cm = brawl->camels[i];
    CamelShown c;
    c.node = std::make_shared<Node3D>("camel");
    c.node->add_child(_camel_part("caravan_camel_body.glb", true));
    c.neck = std::make_shared<Node3D>("neck");
    c.neck->position = CAMEL_NECK;
    // The first and the last camel take the lead neck; with four camels these are 0 and 3.
    const bool lead = i == 0 || i + 1 == n;
    c.neck->add_child(_camel_part(lead ? "caravan_camel_neck_lead.glb" : "caravan_camel_neck.glb", true));
    c.node->add_child(c.neck);
    // The index k matters later: _caravan_look sets legs 1 and 3 half a cycle off the others and
    // bends knees 0 and 1 further, so CAMEL_HIPS must keep its order.
    for (size_t k = 0; k < CAMEL_HIPS.size(); ++k) {
      auto hip = std::make_shared<Node3D>("hip");
      hip->position = CAMEL_HIPS[k];
      hip->add_child(_camel_part("caravan_camel_thigh.glb", false));
      auto knee = std::make_shared<Node3D>("knee");
      // The knee hangs under the hip node, so turning the hip carries the shank along and the
      // knee's own turn adds to it.
      knee->position = {0.0f, -float(CAMEL_KNEE), 0.0f};
      knee->add_child(_camel_part("caravan_camel_shank.glb", false));
      hip->add_child(knee);
      c.node->add_child(hip);
      c.legs[k] = {hip, knee};
    }
    // Each camel starts 1.3 radians further into its stride (0, 1.3, 2.6, 3.9), so they don't step
    // in unison.
    c.phase = 1.3 * double(i);
    // Easing starts from these values. Seeding them from the battle keeps a new camel from gliding
    // in from the origin or spinning to its heading.
    c.last = cm.pos;
    c.face = cm.face;
    c.node->position = MapView::v3(cm.pos, 0.0f);
    c.node->rotation = glm::angleAxis(float(cm.face), UP);
    add_child(c.node);
    _camels_shown.push_back(std::move(c));
  }
  ++made["caravan"];
}

// Poses the built camels from the battle's state without changing that state. The order inside
// matters: the shown point gives the distance moved, that drives the gait, and the load copies the
// finished pose last.
void ArenaView::_caravan_look(double dt) {
  if (!brawl || !brawl->caravan) return;
  const Brawl& b = *brawl;
  const bool resting = b.van_rest > 0.0 && !b.van_done && !b.van_halt;
  // van_rest is the time left, so heads go down 0.6 s into the rest and come up with 1.3 s to go.
  // The drink value changes by 0.8 per second and needs 1.25 s for the full way, so the neck is up
  // again before the road goes on.
  const bool drinking = resting && b.van_rest < Brawl::CARAVAN_REST - 0.6 && b.van_rest > 1.3;
  // The exponential form makes the easing independent of frame rate. At 60 frames per second ease
  // is about 0.26 and turn_k about 0.06 per frame; with dt 0 both are 0 and nothing moves.
  const double ease = 1.0 - std::exp(-18.0 * dt), turn_k = 1.0 - std::exp(-3.5 * dt);
  const size_t n = std::min(_camels_shown.size(), b.camels.size());
  for (size_t i = 0; i < n; ++i) {
    CamelShown& c = _camels_shown[i];
    const Brawl::Camel& cm = b.camels[i];
    Node3D& node = *c.node;
    // 1. Gone: fade, sink and hide.
    if (b.van_gone) {
      // A camel already hidden, by distance or by a finished fade, is left hidden. The others fade
      // out over 0.9 s.
      if (!node.visible) continue;
      c.gone = std::min(1.0, c.gone + dt / 0.9);
      for (MeshInstance* mi : Art::meshes(node)) mi->transparency = float(c.gone);
      node.position.y = float(-0.5 * c.gone);
      if (c.gone >= 1.0) node.visible = false;
      continue;
    }
    // last, phase and face build on their own earlier values, so one NaN would stay in them for
    // good. The camel keeps its former pose for this frame instead.
    if (!std::isfinite(cm.pos.x) || !std::isfinite(cm.pos.y) || !std::isfinite(cm.face)) continue;
    // 2-3. The shown point eases to the camel's; the gait follows the ground covered.
    const Vec2 now = c.last + (cm.pos - c.last) * float(ease);
    const double moved = double((now - c.last).length());
    c.last = now;
    // One CAMEL_STRIDE of ground is one full leg cycle, so feet keep pace with the ground and stop
    // when the camel stops. The fmod keeps the phase within one turn.
    c.phase = std::fmod(c.phase + moved / CAMEL_STRIDE * 2.0 * m::PI, 2.0 * m::PI);
    // 4. Bob and turn.
    node.position = MapView::v3(now, float(std::abs(std::sin(c.phase)) * 0.04));
    // Turning from 3.0 to -3.0 goes forward by 0.28 radians across the half turn, not back by 6.
    c.face += turn_to(c.face, cm.face) * turn_k;
    node.rotation = glm::angleAxis(float(c.face), UP);
    // 5. Legs pace: the two of a side together.
    for (size_t k = 0; k < c.legs.size(); ++k) {
      const double p = c.phase + (k == 1 || k == 3 ? m::PI : 0.0);
      c.legs[k].first->rotation = glm::angleAxis(float(std::sin(p) * CAMEL_SWING), SIDE);
      // The knee bends during the half of the cycle where cos(p) is negative, most at p = PI, and
      // is straight for the rest.
      c.legs[k].second->rotation = glm::angleAxis(float(std::max(0.0, -std::cos(p)) * (k < 2 ? 0.75 : 0.55)), SIDE);
    }
    // 6. Drinking at the well, nodding on the road.
    c.drink += std::clamp((drinking ? 1.0 : 0.0) - c.drink, -0.8 * dt, 0.8 * dt);
    const double d = smoothstep01(c.drink);
    // Three parts add up: the bow to the water, up to 0.62 radians; a nod twice per leg cycle,
    // which holds still when the camel does; and a slow sway that appears only with drinking and
    // is offset by i so heads differ.
    const double bow = d * 0.62 + std::sin(2.0 * c.phase) * 0.05 + std::sin(2.1 * _clock + double(i)) * 0.03 * d;
    c.neck->rotation = glm::angleAxis(float(bow), SIDE);
    // 7. Shown near 70 only.
    node.visible = _near(now, 70.0);
    // 8. Dust from a walking camel.
    if (dt > 0.0 && moved / dt > 1.0 && node.visible && _near(now, 30.0) && _rng.randf() < 3.0 * dt)
      _sparks(MapView::v3(now, 0.1f), rgb(0xE8B98A), 1, 0.7f, 0.5f, 0.3f, 1.0f, 1.0f);
    // 9. The load rides on its camel.
    if (const Brawl::Hero* load = cm.load >= 0 ? b.hero(cm.load) : nullptr; load && load->alive)
      if (auto v = _views.find(cm.load); v != _views.end() && v->second) {
        // Uses the node's position after the bob was applied, so the load rises and falls with its
        // camel.
        v->second->position = node.position;
        v->second->rotation = node.rotation;
      }
  }
}

void ArenaView::_caravan_fx(const Brawl::Event& e) {
  if (!brawl) return;
  const std::string_view k = e.kind();
  const Vec2 pos = e.vec("pos");
  const Brawl::Hero* me = my_hero();
  // A player without a living hero counts as near everything, so the caravan's news still reaches
  // a spectator.
  const bool out = !me || !me->alive;
  const bool near = out || _near(pos, 45.0);
  const Color sand_col = rgb(0xFFD9A0);
  if (k == "caravan_stop") {
    if (!near) return;
    ahud->banner(std::string(T::t("ar_van_stop")), sand_col);
    feedback->play("tick", -6.0f);
  } else if (k == "caravan_fill") {
    const Json* list = e.find("heroes") ? std::get_if<Json>(e.find("heroes")) : nullptr;
    bool any = false;
    std::set<int64_t> stood;
    if (list && list->is_array())
      for (const Json& j : *list) {
        if (!j.is_number_integer()) continue;
        const int64_t idx = j.get<int64_t>();
        // Each crate once: a repeated index or one already shown keeps its actor.
        if (idx < 0 || idx >= int64_t(brawl->heroes.size()) || !stood.insert(idx).second) continue;
        Brawl::Hero* h = brawl->hero(int(idx));
        if (!h || !h->unit) continue;
        any = true;
        // _stand runs only where no actor exists yet. The map is searched again afterwards because
        // the actor may have just been added.
        if (auto v = _views.find(int(idx)); v == _views.end() || !v->second) _stand(*h);
        if (auto v = _views.find(int(idx)); v != _views.end() && v->second && _near(pos, 40.0))
          _sparks(v->second->position + glm::vec3(0, 2.2f, 0), rgb(0x9FD0FF), 10, 3.0f, 0.8f, 0.26f, 4.0f);
      }
    if (near && any) feedback->play("reward", -8.0f);
  } else if (k == "caravan_last") {
    ahud->banner(std::string(T::t("ar_van_last")), sand_col);
    // The countdown is the rest still to run, plus the road left divided by the speed, plus the
    // chest's time. Without a head camel or a finite van_end the road's share is left out.
    double left = brawl->van_rest + Brawl::CARAVAN_CHEST;
    if (const Brawl::Camel* head = brawl->van_head(); head && std::isfinite(brawl->van_end))
      left += std::abs(brawl->van_end - head->at) / Brawl::CARAVAN_SPEED;
    ahud->drop(pos, left);
    feedback->play("boss", -10.0f);
  } else if (k == "caravan_end") {
    ahud->banner(std::string(T::t("ar_van_end")), GOLD);
    if (near) feedback->play("unlock", -4.0f);
  } else if (k == "caravan_gone") {
    if (fx)
      for (const auto& c : _camels_shown)
        if (c.node && c.node->visible) fx->dust(c.node->position + glm::vec3(0, 0.6f, 0), 2.4f, rgb(0xE8C68E), 5, 1.4f);
    if (near) {
      ahud->banner(std::string(T::t("ar_van_gone")), sand_col);
      feedback->play("arena_crumble", -6.0f);
    }
  }
}

// ---- birds ---------------------------------------------------------------------------

MeshPtr ArenaView::_bird_mesh() { return ArenaPrograms::bird_mesh(); }

// Works in two states told apart by the flock's visibility: hidden, counting down to the next
// flight, or flying until its distance is used up. The mesh instances are made once, on the first
// call.
void ArenaView::_birds_life(double dt) {
  if (!_flock) {
    auto mm = std::make_shared<MultiMesh>();
    mm->mesh = _bird_mesh();
    mm->use_custom = true;
    mm->resize(BIRDS);
    for (int i = 0; i < BIRDS; ++i) {
      mm->set_transform(size_t(i), glm::mat4(1.0f));
      mm->set_custom(size_t(i), {float(_rng.randf()), float(0.85 + 0.3 * _rng.randf()), 0.0f, 0.0f});
    }
    // Rows lie 1.7 apart, so row 8 at 13.6 back is the last inside this box. That covers 17 birds;
    // a larger BIRDS needs a larger box.
    mm->custom_bounds = Aabb{{-14, -3, -14}, {14, 3, 14}, true};
    _flock = std::make_shared<MultiMeshInstance>(mm, "birds");
    _flock->cast_shadow = false;
    _flock->visible = false;
    add_child(_flock);
  }
  if (!_flock->visible) {
    // The count keeps falling while a pick, darkness or a haboob holds the birds back, so an
    // overdue flock sets off as soon as the sky allows.
    _birds_in -= dt;
    const bool calm = brawl && brawl->dark < 0.4 && !(brawl->mood == "haboob" && brawl->mood_on);
    if (_birds_in > 0.0 || phase == "pick" || !calm) return;
    const double a = _rng.randf() * 2.0 * m::PI;
    _birds_way = {float(std::cos(a)), 0.0f, float(std::sin(a))};
    const glm::vec3 across{-_birds_way.z, 0.0f, _birds_way.x};
    const glm::vec3 eye{cam_target.x, 0.0f, cam_target.z};
    // Starts 52 behind the camera's target along the heading, up to 9 to either side, so the line
    // of flight passes close to the view's centre.
    _birds_at = eye - _birds_way * 52.0f + across * float(-9.0 + 18.0 * _rng.randf());
    _birds_at.y = float(6.5 + 2.5 * _rng.randf());
    _birds_left = BIRDS_WAY;
    _flock->visible = true;
    _flock->position = _birds_at;
    // Turns local +z onto the heading: for (1, 0, 0) this is a quarter turn. The rows sit at
    // negative z and therefore trail the leader.
    _flock->rotation = glm::angleAxis(float(std::atan2(_birds_way.x, _birds_way.z)), UP);
    MultiMesh& mm = *_flock->multimesh;
    for (int i = 0; i < BIRDS; ++i) {
      // Makes a V: bird 0 is row 0 and leads, 1 and 2 form row 1, 3 and 4 row 2, with even numbers
      // on the positive side.
      const int row = (i + 1) / 2;
      const float side = i % 2 == 0 ? 1.0f : -1.0f;
      const glm::vec3 at{side * (1.5f * float(row) + float(_rng.randf_range(-0.3, 0.3))),
                         float(_rng.randf_range(-0.4, 0.4)), -1.7f * float(row)};
      mm.set_transform(size_t(i), glm::translate(glm::mat4(1.0f), row == 0 ? glm::vec3(0.0f, at.y, 0.0f) : at));
    }
    return;
  }
  const double step = BIRDS_SPEED * dt;
  _birds_at += _birds_way * float(step);
  _flock->position = _birds_at;
  _birds_left -= step;
  if (_birds_left <= 0.0) {
    _flock->visible = false;
    _birds_in = 11.0 + 13.0 * _rng.randf();
  }
}

// ---- sand streaks ------------------------------------------------------------------------

void ArenaView::_wisps(double dt) {
  // At most one streak leaves per call. The wait is 0.24 s, or 0.07 s in a haboob, which is about
  // 4 or 14 streaks per second.
  _wisp_in -= dt;
  if (_wisp_in > 0.0 || phase == "pick" || phase == "land" || !fx) return;
  const bool haboob = brawl && brawl->mood == "haboob" && brawl->mood_on;
  // The time over carries on, so the rate holds at any frame rate.
  _wisp_in = std::max(0.0, _wisp_in + (haboob ? 0.07 : 0.24));
  const glm::vec3 at{cam_target.x + float(_rng.randf_range(-26.0, 20.0)), 0.16f,
                     cam_target.z + float(_rng.randf_range(-17.0, 15.0))};
  const glm::vec3 vel{float(_rng.randf_range(6.0, 9.5)), 0.0f, float(_rng.randf_range(-0.6, 0.6))};
  Fx::Opt o;
  o.tall = float(_rng.randf_range(5.0, 9.0));
  o.turn = float(m::PI / 2.0);
  o.hold = 0.3f;
  o.held = Fx::FLAT;
  fx->bit(false, Fx::STREAK, at, vel, float(_rng.randf_range(1.0, 1.7)), 0.5f, 0.8f,
          Color(1.0f, 0.96f, 0.86f, haboob ? 0.42f : 0.3f), o);
  ++made["wisp"];
}

// ---- ambient loops ---------------------------------------------------------------------

ArenaView::AmbPlayers::~AmbPlayers() {
  for (int& p : id)
    if (p >= 0) {
      Sfx::mixer().destroy_player(p);
      p = -1;
    }
}

// Runs once. The flag is set before loading, so a loop that fails to load is not tried again on
// later calls.
void ArenaView::_amb_start() {
  if (_amb_on) return;
  _amb_on = true;
  // Matches the -60 dB each player starts with, so _amb_tick fades the loops in from silence.
  _amb_db = {-60.0, -60.0, -60.0, -60.0};
  Mixer& mx = Sfx::mixer();
  for (size_t i = 0; i < AMB_LOOPS.size(); ++i) {
    if (_amb[i] >= 0) continue;
    const std::filesystem::path p = Sfx::sfx_path(std::string(AMB_LOOPS[i]) + ".ogg");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) continue;  // a missing loop is left out
    ClipPtr clip = AudioClip::load_streamed(p);
    if (!clip) continue;
    const Mixer::PlayerId id = mx.create_player(mx.has_bus("SFX") ? "SFX" : "Master");
    mx.set_loop(id, true);
    mx.set_volume_db(id, -60.0f);
    mx.play(id, clip);
    _amb[i] = id;
  }
}

// Gives the wanted levels in dB for wind, storm, spring and night, in that order. It reads just
// its arguments; here phase is the parameter, not the screen's member.
std::array<double, 4> ArenaView::amb_targets(std::string_view phase, Vec2 at, const Brawl& b) {
  const bool playing = phase == "play" || phase == "land" || phase == "intro" || phase == "count";
  std::array<double, 4> t{playing ? -21.0 : -32.0, -60.0, -60.0, -60.0};
  if (phase == "land") {
    t[1] = -34.0;
  } else if (phase == "play") {
    // Distance to the nearest edge of the square storm zone, negative outside it. With storm_half
    // 20 and a point 15 and 4 from the centre it is 5, which gives 1 - 5/16 = 0.69 and about -19
    // dB.
    const double inside =
        b.storm_half - std::max(std::abs(double(at.x - b.storm_c.x)), std::abs(double(at.y - b.storm_c.y)));
    t[1] = inside < 0.0 ? -4.0 : lerp(-42.0, -9.0, std::clamp(1.0 - inside / 16.0, 0.0, 1.0));
    double best = 99.0;
    bool any = false;
    for (const auto& s : b.springs)
      if (s.water > 0.12) {
        any = true;
        // Only the nearest spring with enough water counts. At 4 away the level is -26.6 dB, and
        // from 10 outwards it stays at -44.
        best = std::min(best, double((s.c - at).length()));
      }
    if (any) t[2] = lerp(-44.0, -15.0, std::clamp(1.0 - best / 10.0, 0.0, 1.0));
    if (b.dark > 0.3) t[3] = lerp(-40.0, -16.0, std::clamp(b.dark, 0.0, 1.0));
    // Comes last because it overrides the wind's level and raises a quieter storm loop to -14 dB,
    // while a louder one keeps its level.
    if (b.mood == "haboob" && b.mood_on) {
      t[0] = -7.0;
      t[1] = std::max(t[1], -14.0);
    }
  }
  return t;
}

void ArenaView::_amb_tick(double dt) {
  if (!brawl) return;
  bool any = false;
  for (int id : _amb.id) any = any || id >= 0;
  if (!any) return;
  const std::array<double, 4> want = amb_targets(phase, Vec2(cam_target.x, cam_target.z), *brawl);
  Mixer& mx = Sfx::mixer();
  // Levels move at most 24 dB per second, so the jump at the storm's edge is heard as a slide. The
  // max matters: std::clamp needs its lower bound not above its upper, which a negative dt would
  // break.
  const double step = 24.0 * std::max(0.0, dt);
  for (size_t i = 0; i < _amb.size(); ++i) {
    _amb_db[i] += std::clamp(want[i] - _amb_db[i], -step, step);
    if (_amb[i] >= 0) mx.set_volume_db(_amb[i], float(_amb_db[i]));
  }
}

}  // namespace qv
