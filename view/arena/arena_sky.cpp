// The last-knight battle's sky: the world re-lit as the battle darkens (only
// in steps that show), the torch over the focused knight at night, the
// full-screen veil that hides what lies beyond the knight's sight at night
// and in a sand storm, the darker sky of the winner's show, and the warnings
// of falling stars. The battle decides all of it; this only shows it.
#include <algorithm>
#include <cmath>

#include "view/arena/arena_view.hpp"
#include "view/art/art.hpp"
#include "view/art/fx.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {

double toward(double v, double to, double step) { return v < to ? std::min(to, v + step) : std::max(to, v - step); }
float mixf(double a, double b, double k) { return float(a + (b - a) * k); }

}  // namespace

glm::vec3 ArenaView::star_fall(glm::vec3 from, glm::vec3 to, double t, double time) {
  const double k = time > 0.0 ? std::clamp(t / time, 0.0, 1.0) : 1.0;
  const float q = float(k * k);
  // Written so that q = 1 gives the target itself, not a rounding away from it.
  return from * (1.0f - q) + to * q;
}

void ArenaView::_sync_sky(double dt) {
  if (!brawl) return;
  const bool show = _win >= 0;  // the winner's show
  // 1-2. Darkness, applied only when the change would show.
  if (show) _feast_dark = toward(_feast_dark, 0.72, 0.5 * dt);
  const double dark = std::max(brawl->dark, _feast_dark);
  if (std::abs(dark - _dusk) > 0.004) {
    _dusk = dark;
    if (map_view) map_view->set_dusk(float(dark));
    if (fx) fx->set_night(float(dark));
    for (const MaterialPtr& m : _funnel_mats)
      if (m) m->set_param("dim", float(1.0 - 0.5 * dark));
  }
  // 3. The focus: the player's knight, or the watched one once it is out.
  const Brawl::Hero* me = my_hero();
  const Brawl::Hero* focus = me;
  if (!(me && me->alive))
    if (const Brawl::Hero* w = watched()) focus = w;
  const Vec2 fp = focus && focus->unit ? focus->unit->pos : Vec2(cam_target.x, cam_target.z);
  // 4. The torch and the springs' size.
  if (auto* torch = dynamic_cast<PointLight*>(_torch_node.get())) {
    torch->visible = dark > 0.02;
    torch->energy = float((show ? 8.5 : 4.2) * dark *
                          (1.0 + 0.06 * std::sin(11.0 * _clock) + 0.04 * std::sin(17.3 * _clock)));
    torch->position = MapView::v3(fp, 3.2f);
  }
  const bool flood_mood = brawl->mood_on && brawl->mood == "flood";
  _flood = toward(_flood, flood_mood ? Brawl::FLOOD_R : 1.0, 1.2 * dt);
  // 5-6. The veil's strength.
  double hab = 0.0;
  if (brawl->mood_on && brawl->mood == "haboob")
    hab = std::clamp(std::min(Brawl::HABOOB_TIME - brawl->mood_t, brawl->mood_t) / 2.0, 0.0, 1.0);
  const bool playing = phase == "play" || phase == "over";
  const double target = playing && !show ? std::max(hab, 0.8 * brawl->dark) : 0.0;
  _veil_k = toward(_veil_k, target, 1.5 * dt);
  const bool drawn = _veil_k > 0.01;
  if (_veil_layer) {
    if (!_veil_layer->on_draw) _veil_layer->on_draw = [this](Canvas& c) { _draw_veil(c); };
    _veil_layer->visible = drawn;
  }
  // 7. Its look, from the sight reach projected around the focus.
  if (drawn && cam) {
    double sight = brawl->sight < 500.0 ? brawl->sight : Brawl::DUSK_SIGHT;
    if (me && me->alive && me->oath == "falcon") sight *= Brawl::OATH_FALCON_SIGHT;
    const Vec2 vs = {std::max(cam->viewport_size.x, 1.0f), std::max(cam->viewport_size.y, 1.0f)};
    const Vec2 a = cam->project(MapView::v3(fp, 0.8f));
    // The reach is laid along the camera's own right on the ground, so a
    // turned camera measures the same circle as an upright one.
    const glm::mat4 g = cam->global();
    glm::vec2 right(g[0][0], g[0][2]);
    right = glm::length(right) > 1e-4f ? glm::normalize(right) : glm::vec2(1.0f, 0.0f);
    const Vec2 b = cam->project(MapView::v3(fp + Vec2(right.x, right.y) * float(sight), 0.8f));
    _veil_look.radius = std::abs(b.x - a.x) / vs.y * mixf(1.0, 0.86, hab);
    _veil_look.centre = {a.x / vs.x, a.y / vs.y};
    _veil_look.softness = mixf(0.16, 0.1, hab);
    _veil_look.aspect = vs.x / vs.y;
    _veil_look.dust = float(hab);
    _veil_look.strength = float(_veil_k) * mixf(0.72, 0.93, hab);
    _veil_look.tint = Color(mixf(0.03, 0.8, hab), mixf(0.04, 0.63, hab), mixf(0.1, 0.4, hab), 1.0f);
    _veil_look.time = float(_clock);
    ArenaPrograms::veil_uniforms(_veil_look, _veil_u);
  }
  // Falling stars in flight.
  for (size_t i = 0; i < _stars_shown.size();) {
    StarShown& s = _stars_shown[i];
    s.t += dt;
    const double k = std::clamp(s.t / s.time, 0.0, 1.0);
    if (k >= 1.0) {
      for (auto* n : {s.disc.get(), s.ball.get()})
        if (n && n->parent() == this) remove_child(n);
      _stars_shown.erase(_stars_shown.begin() + std::ptrdiff_t(i));
      continue;
    }
    s.ball->position = star_fall(s.from, s.to, s.t, s.time);
    s.mat->albedo.a = float(0.16 + 0.3 * k + 0.08 * std::sin(24.0 * _clock));
    if (_rng.randf() < 60.0 * dt) {
      const Color c = _rng.randf() < 0.7 ? pal::AMBER_250 : pal::BLUE_130;
      _sparks(s.ball->position, c, 1, 1.2f, 0.5f, 0.22f, 0.5f, 2.0f);
    }
    ++i;
  }
}

void ArenaView::_draw_veil(Canvas& c) {
  if (_veil_k <= 0.01) return;
  c.shaded_rect({0.0f, 0.0f, content.x, content.y}, ArenaPrograms::veil(), _veil_u,
                map_view ? map_view->noise_tex : nullptr);
}

void ArenaView::_star_fx(const Brawl::Event& e) {
  if (!brawl) return;
  const double time = e.num("time", 0.0);
  const Vec2 pos = e.vec("pos");
  // A warning with no time to run, or off the map's numbers, shows nothing.
  if (!(time > 0.0) || !std::isfinite(time) || !std::isfinite(pos.x) || !std::isfinite(pos.y)) return;
  double r = e.num("radius", 2.0);
  r = std::clamp(std::isfinite(r) ? r : 2.0, 0.1, std::max(1.0, brawl->map.half));
  ++made["star_warn"];
  _ring_fx(MapView::v3(pos, 0.1f), Color::rgb(0xFFB36A), float(r), float(r * 0.25), float(time));
  StarShown s;
  s.t = 0.0;
  s.time = time;
  auto disc = std::make_shared<MeshInstance>(prim::cylinder(float(r), float(r), 0.03f, 36), "star_disc");
  s.mat = _fx_mat(Color::rgba(0xFF8A3A33));
  s.mat->albedo.a = 0.2f;
  disc->material_override = s.mat;
  disc->cast_shadow = false;
  disc->position = MapView::v3(pos, 0.04f);
  add_child(disc);
  s.disc = disc;
  s.to = MapView::v3(pos, 0.5f);
  s.from = s.to + glm::vec3(9.0f, 38.0f, -6.0f);
  auto ball = std::make_shared<MeshInstance>(prim::sphere(0.55f, 14, 7), "star_ball");
  ball->material_override = Art::flat(pal::YELLOW_170, 3.5f, true);
  ball->cast_shadow = false;
  ball->position = s.from;
  add_child(ball);
  s.ball = ball;
  _stars_shown.push_back(std::move(s));
  if (_near(pos, 16.0)) feedback->play("arena_star_fall", -6.0f, 0.08);
}

}  // namespace qv
