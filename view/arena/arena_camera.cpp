// The arena's play camera: whom it follows (the player's knight, the watched
// one once it is out, the winner), how it leads, holds inside a large yard,
// frames a falling knight and the victory show; and the hit-stop, which holds
// the offline battle and the actors near the aim for a few hundredths of a
// second without touching the engine's time scale.
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "ui/settings.hpp"
#include "view/arena/arena_view.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {


// The share of the remaining gap to close in dt. Two half steps equal one whole step, so following
// doesn't depend on the frame rate.
double ease(double rate, double dt) { return 1.0 - std::exp(-rate * dt); }
double smoothstep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3.0 - 2.0 * x);
}
// The shorter way round from a to b, by k.
double angle_blend(double a, double b, double k) {
  // From 350 to 10 degrees the raw difference of -340 becomes +20, so the turn never takes the
  // long way.
  double d = std::fmod(b - a, 2.0 * m::PI);
  if (d > m::PI) d -= 2.0 * m::PI;
  if (d < -m::PI) d += 2.0 * m::PI;
  return a + d * k;
}

}  // namespace

const Brawl::Hero* ArenaView::_mate() const {
  const Brawl::Hero* me = my_hero();
  if (!brawl) return me;
  for (size_t i = 0; i < brawl->heroes.size(); ++i) {
    const Brawl::Hero& h = *brawl->heroes[i];
    if (h.alive && h.team == my_team) return &h;
  }
  return me;
}

int ArenaView::_best_alive() const {
  if (!brawl) return -1;
  // Starting kos at -1 lets a knight with none qualify. On a tie the earlier one stays, and -1
  // comes back if no knight is alive.
  int best = -1, kos = -1;
  for (size_t i = 0; i < brawl->heroes.size(); ++i) {
    const Brawl::Hero& h = *brawl->heroes[i];
    if (!h.alive || !h.is_knight()) continue;
    if (h.kos > kos) {
      best = h.idx;
      kos = h.kos;
    }
  }
  return best;
}

void ArenaView::_camera_on(double dt) {
  // 1.
  if (_blow_t >= 0.0) {
    _blow_camera();
    return;
  }
  if (!brawl || !cam) {
    _place_camera();
    return;
  }
  // 2. Focus.
  const Brawl::Hero* me = my_hero();
  const Brawl::Hero* focus = me;
  if (brawl->last_mode() && (!me || !me->alive)) {
    const Brawl::Hero* w = watched();
    // The watched knight is kept while it lives. After that a living mate in duo comes first, then
    // the living knight with the most kos.
    if (!w || !w->alive || !w->is_knight()) {
      const Brawl::Hero* m = brawl->duo ? brawl->hero(mate()) : nullptr;
      _watch = m && m->alive ? m->idx : _best_alive();
    }
    if (const Brawl::Hero* w2 = watched()) focus = w2;
  } else if (!brawl->last_mode() && me && !me->alive && watched()) {
    // With respawn at 5, the watched one is shown while respawn_t is above 3.4, and a living
    // teammate otherwise.
    focus = me->respawn_t > brawl->respawn - 1.6 ? watched() : _mate();
  }
  if (!focus || !focus->unit) {
    _place_camera();
    return;
  }
  // 3. The plane point, along a tunnel while underground.
  Vec2 at = focus->unit->pos;
  if (focus->under > 0.0) {
    const double k = smoothstep(1.0 - focus->under / Brawl::TUNNEL_TIME);
    at = focus->under_from + (focus->under_to - focus->under_from) * k;
  }
  // 4. Lead.
  Vec2 head = focus->move * 1.6;
  if (focus == me && !ahud->aiming().empty() && ahud->aim_vec().length() > 0.1) head += ahud->aim_vec() * 2.4;
  // The lead is eased on its own and more slowly than the target, so quick changes of direction
  // don't jerk the view.
  _lead += (glm::vec3(head.x, 0.0f, head.y) - _lead) * float(ease(3.0, dt));
  glm::vec3 want = MapView::v3(at, 0.6f);
  if (phase != "over") want += _lead;
  // 5. Held inside a large gems yard.
  if (large() && !brawl->last_mode()) {
    const double aspect = cam->viewport_size.y > 0 ? double(cam->viewport_size.x / cam->viewport_size.y) : 16.0 / 9.0;
    // Half the width seen at the match distance: a field of view of 90 degrees, distance 10 and
    // aspect 2 give 20.
    const double side = std::tan(glm::radians(double(cam->fov)) * 0.5) * _match_dist() * aspect;
    // The floor of zero keeps the clamp's bounds in order; a yard narrower than the view pins x to
    // the middle.
    const double hx = std::max(double(brawl->map.yard.x) - HOLD_SIDE * side, 0.0);
    want.x = float(std::clamp(double(want.x), -hx, hx));
    want.z = float(std::clamp(double(want.z), -std::max(double(brawl->map.yard.y) - HOLD_FAR, 0.0),
                              std::max(double(brawl->map.yard.y) - HOLD_NEAR, 0.0)));
  }
  // 6.
  if (debug_focus) want = MapView::v3(*debug_focus, 0.6f);
  // 7. The victory show.
  if (_win >= 0 && _views.count(_win) && _views[_win]) {
    const UnitView& v = *_views[_win];
    // Over 1.6 seconds w goes from 0 to 1 and carries pitch, distance and yaw from the play view
    // into the show together.
    const double w = smoothstep(_win_t / 1.6);
    cine_pitch = PITCH + (6.0 - PITCH) * w;
    cine_dist = cam_dist + (10.5 - cam_dist) * w;
    cine_yaw = angle_blend(0.0, _win_yaw, w) + 0.3 * std::sin(0.33 * _win_t) * w;
    cam->far = 420.0f;
    const glm::vec3 to = v.position + glm::vec3(0.0f, float(1.0 + 1.5 * w), 0.0f);
    cam_target += (to - cam_target) * float(ease(6.0, dt));
    _win_face = angle_blend(_win_face, cine_yaw, ease(5.0, dt));
    _shake = std::max(0.0f, _shake - float(1.6 * dt));
    _place_camera();
    return;
  }
  // 8. A falling knight.
  if (focus->falling > 0.0 && phase != "over") {
    const double k = std::clamp(1.0 - focus->falling / Brawl::LAND_FALL, 0.0, 1.0), e = smoothstep(k);
    cine_pitch = 26.0 + (PITCH - 26.0) * e;
    cine_dist = 10.0 + (DIST + 6.0 - 10.0) * k * k;
    // Near the middle of the map the direction outward is ill-defined, so a fixed one is used,
    // which makes the starting yaw 0.
    const Vec2 out = at.length() < 6.0 ? Vec2(0.0f, 1.0f) : at;
    cine_yaw = angle_blend(std::atan2(out.x, out.y), 0.0, e * e);
    cam->far = 420.0f;
    cam_target = MapView::v3(at, float(_fall_height(*focus) + 0.6));
    for (const Entrance& e : _entrances)
      if (e.hero == focus->idx && e.landed < 0.0 && !e.done) cam_target = e.eye + glm::vec3(0.0f, 0.6f, 0.0f);
    // Matches cine_dist at the end of the fall, so the normal view takes over without a jump and
    // eases in from there.
    cam_dist = float(DIST + 6.0);
    _place_camera();
    return;
  }
  // 9.
  if (phase == "over" && focus->falling > 0.0)
    want.y += float(0.75 * _fall_height(*focus));
  else if (focus->flying > 0.0)
    want.y += float(0.55 * _fly_height(*focus));
  // 10.
  if (cine_pitch >= 0.0 && phase != "over" && !debug_focus && !_cine_held) {
    cine_pitch = -1.0;
    cine_dist = -1.0;
    cine_yaw = 0.0;
    cam->far = 200.0f;
  }
  // 11-13.
  cam_target += (want - cam_target) * float(ease(7.0, dt));
  _zoom_punch = std::max(0.0f, _zoom_punch - float(9.0 * dt));
  const bool watching = ahud->watching();
  double dist = phase == "over" && !watching ? 26.0 : _match_dist();
  dist -= _zoom_punch;
  // Moves 5 closer for the final duel, when just two are left standing outside duo.
  if (phase == "play" && brawl->last_mode() && !brawl->duo && brawl->standing() == 2) dist -= 5.0;
  cam_dist += (float(dist) - cam_dist) * float(ease(5.0, dt));
  // 14.
  _shake = std::max(0.0f, _shake - float(1.6 * dt));
  _place_camera();
}

void ArenaView::_hitstop(double secs) {
  if (!Settings::on("punch") || !brawl || brawl->over || _blow_t >= 0.0 || diving()) return;
  if (phase != "play" && phase != "over") return;
  if (const Brawl::Hero* me = my_hero(); me && me->falling > 0.0) return;
  // The clock sums frame lengths, so a gap of exactly STOP_GAP may read a hair short.
  const double since = _clock - _stop_at;
  // A gap of zero means another hit in the same frame; it passes, so a stronger one can still
  // lengthen the stop.
  if (since != 0.0 && since < STOP_GAP - 1e-6) return;
  const double d = std::clamp(secs, STOP_MIN, STOP_MAX);
  _stop_at = _clock;
  // Only an offline battle is frozen. Online, just the views below hold still.
  if (!online()) _freeze = std::max(_freeze, d);
  for (auto& [idx, v] : _views) {
    if (!v || !v->visible) continue;
    const glm::vec3 off = v->position - cam_target;
    // 256 is 16 squared: only actors within 16 of the aim on the ground plane are held, and height
    // is ignored.
    if (off.x * off.x + off.z * off.z < 256.0f) v->still = std::max(v->still, float(d));
  }
}

}  // namespace qv
