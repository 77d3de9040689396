// The arena screen's world: the per-frame sync of the actors, the play
// camera, the map view, the styles, and the hazard visuals, effects and
// sounds of the arena. The hazard visuals (springs, winds, sand wall, tunnel
// mouths, caravan, veil, sky life, ambient loops) come with the arena's world
// looks: until then those routines leave the scene as it is, and the battle
// plays the same.
#include <algorithm>
#include <cmath>

#include "game/profile.hpp"
#include "view/arena/arena_view.hpp"
#include "view/battle/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {

// ---- map, styles ------------------------------------------------------------------

void ArenaView::_replace_map(const std::string& key) {
  if (map_view) remove_child(map_view.get());
  MapData m = MapData::build(1, key);
  // The view's own copy: its reeds stand at one height whatever the rules did to theirs.
  for (auto& r : m.reeds) r.tall = REED_TALL;
  map_view = std::make_shared<MapView>();
  add_child(map_view);
  map_view->build(m);
}

void ArenaView::_fill_styles() {
  styles.assign(brawl ? brawl->heroes.size() : 0, Json::object());
  if (!brawl) return;
  if (const Brawl::Hero* me = my_hero(); me && me->is_knight()) {
    Json s = Json::object();
    for (const char* k : {"title", "frame", "ko", "trail"})
      if (std::string id = Profile::style_on(k); !id.empty()) s[k] = id;
    styles[size_t(player)] = s;
  }
}

std::string ArenaView::_my_fx(std::string_view kind) const {
  if (player < 0 || size_t(player) >= styles.size()) return "";
  return json_str(styles[size_t(player)], kind);
}

// ---- per frame ----------------------------------------------------------------------

void ArenaView::_sync_all(double dt) {
  if (!brawl) return;
  const float fdt = float(dt);
  const glm::vec2 focus(cam_target.x, cam_target.z);
  const float range2 = float((VIEW_RANGE + 20.0) * (VIEW_RANGE + 20.0));
  for (size_t i = 0; i < brawl->heroes.size(); ++i) {
    Brawl::Hero& h = *brawl->heroes[i];
    auto it = _views.find(h.idx);
    // Heroes the battle adds later (a sky drop's royal crate) get their actor on sight.
    if (it == _views.end() && h.alive && h.unit && !online()) {
      _stand(h);
      it = _views.find(h.idx);
    }
    if (it == _views.end() || !it->second) continue;
    UnitView& v = *it->second;
    // Dead and not yet landed knights are out of sight; the knock-out looks come later.
    const bool in_air = phase == "land" || phase == "intro";
    const bool shown = h.alive && h.unit && !(h.is_knight() && brawl->last_mode() && in_air);
    v.visible = shown;
    if (!shown) continue;
    const ActorUnit au = ActorUnit::of(*h.unit);
    const glm::vec2 d = glm::vec2(h.unit->pos.x, h.unit->pos.y) - focus;
    v.sync(au, fdt, glm::dot(d, d) < range2);
    if (h.falling > 0.0) {
      const double k = std::clamp(h.falling / Brawl::LAND_FALL, 0.0, 1.0);
      v.position.y = float(FALL_FROM * k * k);
    } else if (h.flying > 0.0) {
      const double k = std::clamp(h.flying / std::max(0.01, h.fly_dur), 0.0, 1.0);
      v.position.y = float(6.0 * 4.0 * k * (1.0 - k));
    }
    if (brawl->duo) _down_look(h);
    if (!brawl->last_mode()) _count_look(h);
  }
}

void ArenaView::_camera_on(double dt) {
  if (_blow_t >= 0.0) {
    _blow_camera();
    return;
  }
  const Brawl::Hero* follow = my_hero();
  if (follow && !follow->alive) {
    if (const Brawl::Hero* w = watched(); w && w->alive) follow = w;
  }
  if (_win >= 0 && brawl)
    if (const Brawl::Hero* w = brawl->hero(_win)) follow = w;
  if (follow && follow->unit) {
    const glm::vec3 to = MapView::v3(follow->unit->pos, 0.6f);
    // While the player's knight still falls the camera waits over the landing point.
    if (!(diving() && follow == my_hero()))
      cam_target += (to - cam_target) * float(1.0 - std::exp(-8.0 * dt));
  }
  cam_dist += (float(_match_dist()) - cam_dist) * float(1.0 - std::exp(-4.0 * dt));
  _place_camera();
}

void ArenaView::_aim_show() {
  const bool on = phase == "play" && !ahud->aiming().empty() && my_hero() && my_hero()->alive;
  for (auto& l : _aim_lanes) l->visible = false;
  if (_aim_ring) _aim_ring->visible = false;
  if (_aim_fan) _aim_fan->visible = false;
  if (!on || _aim_lanes.empty()) return;
  // One lane along the aim until the previews of each kind come.
  const Brawl::Hero& me = *my_hero();
  Vec2 a = ahud->aim_vec();
  if (a.length() < 0.05f) a = _aim_dir;
  const float len = float(me.kit.attack.range.value_or(6.0));
  const Vec2 dir = a / std::max(0.001f, float(a.length()));
  auto& lane = _aim_lanes.front();
  lane->visible = true;
  lane->position = MapView::v3(me.unit->pos + dir * (len * 0.5f), 0.08f);
  lane->rotation = glm::angleAxis(std::atan2(dir.x, dir.y), glm::vec3(0, 1, 0));
  lane->scale = {0.5f, 1.0f, len};
}

// ---- the world's looks, still to come -----------------------------------------------

void ArenaView::_amb_start() {
  if (_amb_on) return;
  _amb_on = true;
  _amb_db = {-60.0, -60.0, -60.0, -60.0};
}
void ArenaView::_amb_tick(double) {}
void ArenaView::_storm_life(double) {}
void ArenaView::_birds_life(double) {}
void ArenaView::_wisps(double) {}
void ArenaView::_build_springs() {}
void ArenaView::_build_winds() {}
void ArenaView::_build_sand() {}
void ArenaView::_build_mouths() {}
void ArenaView::_build_caravan() {}
void ArenaView::_wind_fx(const Brawl::Event&) {}
void ArenaView::_channel_fx(const Brawl::Event&) {}
void ArenaView::_caravan_fx(const Brawl::Event&) {}
void ArenaView::_tool_fx(const Brawl::Event&) {}
void ArenaView::_snare_fx(const Brawl::Event&) {}
void ArenaView::_drop_snare(int64_t) {}
void ArenaView::_star_fx(const Brawl::Event&) {}
void ArenaView::_fire_ground(Vec2, double, double) {}
void ArenaView::_drop_beam(Vec2) {}
void ArenaView::_bubble(std::map<int, std::shared_ptr<Node3D>>&, int, Color, float) {}
void ArenaView::_drop_bubbles(int) {}
void ArenaView::_to_sand(const std::shared_ptr<UnitView>&, Vec2, Color) {}
void ArenaView::_count_call(int, int) {}
void ArenaView::_hitstop(double) {}
void ArenaView::_drop_rings() {
  for (auto* store : {&_down_rings, &_count_rings}) {
    for (auto& [idx, n] : *store)
      if (n && n->parent() == this) remove_child(n.get());
    store->clear();
  }
}

void ArenaView::_put_crown(int hero) { _crown_on = hero; }

// The swing's fan is the world's look; a heavy swing's impact and shake are here.
void ArenaView::_arc_flash(const Brawl::Event& e) {
  ++made["swing"];
  if (!e.flag("heavy")) return;
  _impact(e.vec("pos") + e.vec("dir") * float(e.num("range", 2.0) * 0.7), 1.4f, Color::rgb(0xFFB45A));
  _shake = std::max(_shake, 0.15f);
}

void ArenaView::_lance(glm::vec3, glm::vec3, Color) { ++made["lance"]; }

}  // namespace qv
