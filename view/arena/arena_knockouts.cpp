// The moments that decide fights: downs and lifts in a duo, knock-outs of
// knights, crates, jars and guards with the player's streak and own fall,
// the rings under downed knights and gem carriers, and the slow-motion final
// blow that closes a battle on the process-wide time scale.
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "game/arena_rank.hpp"
#include "platform/scene/mesh.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "view/arena/arena_view.hpp"
#include "view/art/art.hpp"
#include "view/art/fx.hpp"
#include "view/art/ko_fx.hpp"
#include "view/art/sparks.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {

// Clamping comes first, so callers may pass values outside 0..1: _blow_camera relies on getting 0
// for a phase that has not begun and 1 for one that is done. Inside the range it eases at both
// ends, for example 0.25 gives 0.0625 * 2.5 = 0.156.
double smooth(double k) {
  k = std::clamp(k, 0.0, 1.0);
  return k * k * (3.0 - 2.0 * k);
}

constexpr Color rgb(uint32_t v) { return Color::rgb(v); }

}  // namespace

// ---- downs and lifts (duo) ----------------------------------------------------------

void ArenaView::_down_fx(const Brawl::Event& e) {
  const std::string_view k = e.kind();
  // An event without a hero gives -1. The view may also be missing, so v can be null, and the
  // sounds, banners and rings below do not depend on it.
  const int idx = int(e.num_i("hero", -1));
  const Vec2 pos = e.vec("pos");
  auto it = _views.find(idx);
  UnitView* v = it != _views.end() ? it->second.get() : nullptr;
  const bool ours_one = ours(idx);
  const bool near = ours_one || _near(pos, 22.0);
  const bool me = idx == player, partner = !me && idx == mate();
  if (k == "down") {
    if (v) {
      v->act("Sit_Floor_Down", 1.5f);
      // _down_look compares against this exact pose name to decide whether to clear it, so the two
      // strings must stay the same.
      v->pose = "Sit_Floor_Idle";
    }
    if (near) {
      _sparks(MapView::v3(pos, 1.0f), rgb(0xE0483A), 12, 3.0f, 0.6f, 0.26f);
      _ring_fx(MapView::v3(pos, 0.12f), rgb(0xE0483A), 0.4f, 2.4f, 0.4f);
      feedback->play("bust", ours_one ? -4.0f : -12.0f, 0.06);
    }
    if (me) {
      ahud->banner(std::string(T::t("ar_you_down")), rgb(0xFFB0A0));
      feedback->buzz(100);
      _shake = std::max(_shake, 0.4f);
    } else if (partner) {
      ahud->banner(std::string(T::t("ar_mate_down")), rgb(0xFFB0A0));
      feedback->play("arena_horn", -6.0f);
      feedback->buzz(50);
    }
    // The trailing true sets a down apart from a real fall; _fallen calls fell() without it.
    ahud->fell(int(e.num_i("by", -1)), idx, true);
  } else if (k == "lift") {
    if (v) {
      // The held sitting pose is cleared before the stand-up act starts.
      v->pose.clear();
      v->act("Sit_Floor_StandUp", 1.6f);
    }
    if (near) {
      _ring_fx(MapView::v3(pos, 0.12f), rgb(0x7CF0A0), 0.4f, 3.0f, 0.5f);
      _sparks(MapView::v3(pos, 0.8f), rgb(0x7CF0A0), 18, 3.5f, 0.7f, 0.26f, 4.0f);
      if (fx) fx->flash(MapView::v3(pos, 1.0f), 2.2f, rgb(0xC8FFD8), 0.25f);
      ++made["flash"];
      feedback->play("spell", ours_one ? -3.0f : -12.0f);
    }
    if (me) {
      ahud->banner(std::string(T::t("ar_lifted_you")), rgb(0x7CF0A0));
      feedback->buzz(70);
    } else if (partner) {
      ahud->banner(std::string(T::t("ar_lifted_mate")), rgb(0x7CF0A0));
      feedback->buzz(40);
    }
  } else if (k == "lift_break") {
    if (ours_one) {
      ahud->banner(std::string(T::t("ar_lift_broke")), rgb(0xFFB36A));
      feedback->play("crack", -6.0f);
    }
  }
}

// Brings one hero's pose and ring in line with h.down. The ring is built on the first downed call,
// reused after that, and dropped once the hero is no longer down; _fallen drops it too when the
// hero is knocked out.
void ArenaView::_down_look(const Brawl::Hero& h) {
  auto vit = _views.find(h.idx);
  if (vit == _views.end() || !vit->second) return;
  UnitView& v = *vit->second;
  auto rit = _down_rings.find(h.idx);
  // 1.
  if (!h.down) {
    // Just the sitting pose is cleared, so a pose set by something else survives.
    if (v.pose == "Sit_Floor_Idle") v.pose.clear();
    if (rit != _down_rings.end()) {
      // The map and the scene tree both hold the ring, so it has to leave both. The parent check
      // skips the removal if this view no longer holds it.
      if (rit->second && rit->second->parent() == this) remove_child(rit->second.get());
      _down_rings.erase(rit);
    }
    return;
  }
  // 2. A knight first seen downed (a rejoin) takes the pose at once.
  if (v.pose.empty()) v.pose = "Sit_Floor_Idle";
  // 3.
  if (rit == _down_rings.end()) {
    // The ring is a bare parent for the torus and the disc, so moving, hiding or scaling it
    // carries both.
    auto ring = std::make_shared<Node3D>("down_ring");
    auto torus = Art::torus(*ring, 0.95f, 1.15f, {0, 0, 0}, Color(0.95f, 0.25f, 0.18f, 0.85f));
    torus->scale.y = 0.15f;
    auto disc = std::make_shared<MeshInstance>(prim::cylinder(0.95f, 0.95f, 0.02f, 28), "down_disc");
    disc->material_override = _fx_mat(Color(0.55f, 0.05f, 0.05f, 0.3f));
    ring->add_child(disc);
    torus->cast_shadow = false;
    disc->cast_shadow = false;
    add_child(ring);
    rit = _down_rings.emplace(h.idx, ring).first;
  }
  // 4-5. The beat quickens as the bleed pool drains.
  const bool shown = brawl->sees(eye_team(), h.idx) && v.visible;
  Node3D& ring = *rit->second;
  ring.visible = shown;
  ring.position = v.position + glm::vec3(0.0f, 0.1f, 0.0f);
  // With no unit these fallbacks give 1 - 0 / 1 = 1, which counts as fully drained and beats
  // fastest.
  const double hp = h.unit ? h.unit->hp : 0.0, max_hp = h.unit ? h.unit->max_hp : 1.0;
  // The share of the bleed pool already lost: with a pool of 400 and 100 hp left it is 0.75. The
  // floor of 1.0 keeps a zero max_hp from dividing by zero.
  const double drained = 1.0 - hp / std::max(max_hp * Brawl::DOWN_POOL, 1.0);
  // The sine's rate goes from 5 at a full pool to 11 at an empty one; 0.75 drained gives 9.5. Its
  // negative half is cut to 0, so the ring swells by up to a tenth and then rests at its normal
  // size.
  const double b = 1.0 + 0.1 * std::max(0.0, std::sin(_clock * (5.0 + 6.0 * std::clamp(drained, 0.0, 1.0))));
  ring.scale = {float(b), 1.0f, float(b)};
  // 6.
  if (!shown) return;
  const double dt = std::max(0.0, _frame_dt);
  // Chance scales with frame time, so the spark rate stays about the same at any frame rate: a dt
  // of 0.02 gives 6% a frame, roughly 3 per unit of time.
  if (_rng.randf() < 3.0 * dt)
    _sparks(v.position + glm::vec3(float(_rng.randf_range(-0.4, 0.4)), 0.1f, float(_rng.randf_range(-0.4, 0.4))),
            rgb(0xB8282A), 1, 0.6f, 0.5f, 0.18f, 0.5f);
  // While a lift is under way, green sparks start from random points on a circle of radius 0.9
  // around the hero.
  if (h.lift > 0.0 && _rng.randf() < 16.0 * dt) {
    const double a = _rng.randf_range(0.0, m::TAU);
    _sparks(v.position + glm::vec3(float(0.9 * std::sin(a)), 0.2f, float(0.9 * std::cos(a))), rgb(0x7CF0A0), 1, 0.8f,
            0.6f, 0.2f, 2.5f, -1.0f);
  }
}

// Same ring life cycle as _down_look, but for gem carriers of the team in brawl->hold_team. Losing
// the last gem, the hold passing to another team or the match ending removes the ring.
void ArenaView::_count_look(const Brawl::Hero& h) {
  auto vit = _views.find(h.idx);
  if (vit == _views.end() || !vit->second) return;
  const UnitView& v = *vit->second;
  auto rit = _count_rings.find(h.idx);
  // 1.
  if (h.gems <= 0 || h.team != brawl->hold_team || brawl->over) {
    if (rit != _count_rings.end()) {
      if (rit->second && rit->second->parent() == this) remove_child(rit->second.get());
      _count_rings.erase(rit);
    }
    return;
  }
  // 2.
  if (rit == _count_rings.end()) {
    auto ring = std::make_shared<Node3D>("count_ring");
    auto torus = Art::torus(*ring, 0.95f, 1.2f, {0, 0, 0}, Color(1.0f, 0.82f, 0.3f, 0.9f));
    torus->scale.y = 0.15f;
    torus->cast_shadow = false;
    add_child(ring);
    rit = _count_rings.emplace(h.idx, ring).first;
  }
  // 3.
  Node3D& ring = *rit->second;
  ring.visible = brawl->sees(eye_team(), h.idx) && v.visible;
  ring.position = v.position + glm::vec3(0.0f, 0.1f, 0.0f);
  // Unlike the downed ring, this beat keeps a fixed rate and swells up to 1.14.
  const float b = float(1.0 + 0.14 * std::max(0.0, std::sin(7.0 * _clock)));
  ring.scale = {b, 1.0f, b};
}

// ---- knock-outs ---------------------------------------------------------------------

void ArenaView::_fallen(const Brawl::Event& e) {
  const int idx = int(e.num_i("hero", -1));
  const int by = int(e.num_i("by", -1));
  const Vec2 pos = e.vec("pos");
  const std::string_view npc = e.str("npc");
  const int64_t uid = e.num_i("id", -1);
  // 1. The view leaves the tables; its rings go.
  std::shared_ptr<UnitView> v;
  if (auto it = _views.find(idx); it != _views.end()) {
    // This shared pointer keeps the view alive after the table entry is erased. From here each
    // branch must either call free_view or hand v on to _fling or _to_sand, or the node stays in
    // the scene with no table pointing at it.
    v = it->second;
    _views.erase(it);
  }
  for (auto* store : {&_down_rings, &_count_rings})
    if (auto it = store->find(idx); it != store->end()) {
      if (it->second && it->second->parent() == this) remove_child(it->second.get());
      store->erase(it);
    }
  _units.erase(uid);
  // Erased by the view's own uid as well, since the event may carry no id.
  if (v) _units.erase(v->uid);
  // A view that is missing or hidden gets no burst and is just removed.
  const bool seen = v && v->visible;
  auto free_view = [&] {
    if (v && v->parent() == this) remove_child(v.get());
  };
  // An absent killer reads as -1, so the by >= 0 test keeps it from ever matching player.
  const bool by_me = by >= 0 && by == player;
  // 2. Crates (and caravan loads).
  if (npc == "crate") {
    if (seen) {
      const glm::vec3 c = v->position;
      _puff(c + glm::vec3(0.0f, 0.6f, 0.0f), SAND, 1.6f);
      if (fx) {
        fx->dust(c, 1.2f);
        for (int i = 0; i < 4; ++i) {
          // A random heading and ground speed, turned into x and z by sine and cosine, with a
          // separate upward speed so the bits arc before gravity pulls them down.
          const double a = _rng.randf_range(0.0, m::TAU), sp = _rng.randf_range(2.0, 4.5);
          const glm::vec3 vel{float(sp * std::sin(a)), float(_rng.randf_range(3.5, 6.0)), float(sp * std::cos(a))};
          fx->bit(false, Fx::DIRT, c + glm::vec3(0.0f, 0.6f, 0.0f), vel, 0.9f, 0.35f, 0.3f, rgb(0xC9A46A),
                  {.spin = float(_rng.randf_range(-8.0, 8.0)), .grav = 13.0f});
        }
      }
      ++made["debris"];
      _sparks(c + glm::vec3(0.0f, 0.6f, 0.0f), rgb(0x6FB4FF), 14, 4.0f, 0.6f, 0.24f);
      _sparks(c + glm::vec3(0.0f, 0.6f, 0.0f), rgb(0xC9A46A), 10, 3.5f, 0.6f, 0.26f);
      _fx_sound("jar_break", c, by_me);
      if (by_me) {
        _shake = std::max(_shake, 0.15f);
        feedback->buzz(30);
      }
    }
    free_view();
    return;
  }
  // 3. Jars: the burst is the "jar" event's.
  if (npc == "jar") {
    free_view();
    return;
  }
  // 4. Guards.
  if (npc == "guard") {
    if (seen) {
      _puff(v->position + glm::vec3(0.0f, 1.0f, 0.0f), rgb(0xFFF4DC), 1.4f * v->base_scale);
      _sparks(v->position + glm::vec3(0.0f, 1.0f, 0.0f), v->glow_color(), 9, 4.0f, 0.6f, 0.26f);
      const Brawl::Hero* s = by >= 0 ? brawl->hero(by) : nullptr;
      // Flung relative to the killer's position, or to the event's own spot when there is no
      // killer or it has no unit.
      _fling(v, s && s->unit ? s->unit->pos : pos, 1.2f);
      if (by_me || _near(pos, 16.0)) feedback->play("die", by_me ? -4.0f : -10.0f, 0.08);
    } else {
      free_view();
    }
    return;
  }
  // 5. Knights.
  if (!npc.empty()) {
    // Other npc kinds stop here, so they touch neither the last fall nor the streak.
    free_view();
    return;
  }
  _drop_bubbles(idx);
  // Recorded even when the fall was not seen, because _blow_start uses it to place the final blow
  // and to tell whose blow it was.
  _last_fall = {pos, by};
  _fell_seen = true;
  const Color col = team_col(int(e.num_i("team", 0)));
  if (seen) {
    const glm::vec3 c = v->position;
    _puff(c + glm::vec3(0.0f, 1.0f, 0.0f), rgb(0xFFF4DC), 1.5f);
    _sparks(c + glm::vec3(0.0f, 1.0f, 0.0f), col, 16, 5.0f, 0.7f, 0.28f);
    _sparks(c + glm::vec3(0.0f, 1.0f, 0.0f), rgb(0xFFF4DC), 8, 3.5f, 0.6f, 0.24f);
    _impact(pos, 1.6f, col, false);
    if (fx) fx->hit(c + glm::vec3(0.0f, 1.1f, 0.0f), 3.0f, col);
    if (by_me && idx != player)
      if (const std::string ko = _my_fx("ko"); !ko.empty()) KoFx::play(_ko_layer(), sparks.get(), c, ko, true);
    const Brawl::Hero* s = by >= 0 ? brawl->hero(by) : nullptr;
    const Vec2 from = s && s->unit ? s->unit->pos : pos;
    if (brawl->last_mode())
      _to_sand(v, from, col);
    else
      _fling(v, from, 1.6f);
  } else {
    free_view();
  }
  // 5.3-5.4
  ahud->fell(by, idx);
  if (brawl->last_mode()) _count_call(by, idx);
  const Brawl::Hero* me = my_hero();
  // 5.5-5.6 The player's own fall, and the partner's after it.
  if (idx == player) {
    // The streak ends with the player's own fall.
    _kos_row = 0;
    // place == 0 means the player has no result yet. With vendetta or back_t still running, the
    // fall does not finish the match for the player.
    if (brawl->last_mode() && place == 0 && me && (me->vendetta > 0.0 || me->back_t > 0.0) && !brawl->over) {
      feedback->play("arena_vendetta", -2.0f);
      _later.push_back({1.0, "lk_vendetta"});
    } else if (brawl->duo && place == 0 && me && me->place == 0 && brawl->hero(mate()) &&
               brawl->hero(mate())->alive) {
      ahud->banner(std::string(T::t("ar_mate_fights")), rgb(0x7CF0A0));
    } else if (brawl->last_mode() && place == 0) {
      // The hero's place is used but never below 1: a 7 stays 7, while 0 or a missing hero becomes
      // 1. The place must be set before _finish, and -1 says that no winner is known.
      place = me ? std::max(1, me->place) : 1;
      _finish(-1);
    }
  } else if (brawl->duo && idx == mate() && me && !me->alive && place == 0 && me->place > 0) {
    // The player fell earlier and was waiting on the partner; now that the partner is out too, the
    // pair's result can be shown.
    place = me->place;
    _finish(-1);
  }
  // 5.7
  if (by_me && idx != player) {
    // The first knock-out shows no banner, the second uses ar_streak_2, and from the fourth on the
    // text stays at ar_streak_4. The sound has one step more, so a sixth in a row plays ko5.
    ++_kos_row;
    if (_kos_row >= 2)
      ahud->banner(std::string(T::t("ar_streak_" + std::to_string(std::min(_kos_row, 4)))), GOLD);
    if (_kos_row >= 3) feedback->say("rampage");
    _hitstop(_kos_row >= 2 ? 0.085 : 0.075);
    _kick_cam(pos, 1.0f);
    _zoom_punch = std::max(_zoom_punch, 2.0f);
    _shake = std::max(_shake, 0.4f);
    feedback->play("ko" + std::to_string(std::min(_kos_row, 5)), 0.0f);
    feedback->say("knockout");
    feedback->buzz(60);
  } else if (idx == player) {
    feedback->play("bust", -2.0f);
    feedback->buzz(120);
    _shake = std::max(_shake, 0.5f);
    _hitstop(STOP_MAX);
    const Brawl::Hero* m = brawl->duo ? brawl->hero(mate()) : nullptr;
    // The view follows the partner if still standing, otherwise the killer, which is -1 when there
    // was none.
    _watch = m && m->alive ? m->idx : by;
  } else if (_near(pos, 16.0)) {
    feedback->play("die", -8.0f, 0.08);
  }
}

// ---- the final blow -------------------------------------------------------------------

bool ArenaView::blow_crowns_me() const {
  // _blow_end is filled between _blow_start and the end of the blow in _blow_on, so outside that
  // span the answer is false.
  if (!brawl || !_blow_end || rules_mode() != "last") return false;
  const int w = int(_blow_end->num_i("winner", -1));
  // In a duo the whole winning pair is crowned, the fallen partner too.
  if (brawl->duo) return ours(w);
  const Brawl::Hero* me = my_hero();
  // Without a partner, the player must be both the winner and still alive.
  return w == player && me && me->alive;
}

double ArenaView::_blow_speed(double t, double len, bool mine) {
  if (t < (mine ? 0.1 : 0.07)) return 0.05;
  const double s = mine ? 0.18 : 0.24;
  if (t < len / 2.0) return s;
  const double k = smooth((t - len / 2.0) / (len / 2.0));
  return s + (1.0 - s) * k;
}

bool ArenaView::_blow_start(const Brawl::Event& e) {
  // Returning false means no blow is played, and all such exits come before any state changes. On
  // true the event is held back and reaches _over when _blow_on ends the blow.
  if (!brawl) return false;
  const int w = int(e.num_i("winner", -1));
  Vec2 point;
  bool own = false, low = false;
  if (brawl->last_mode()) {
    // 1.
    if (!_fell_seen) return false;
    if (phase == "over" && !ahud->watching()) return false;
    point = _last_fall.pos;
    own = _last_fall.by >= 0 && _last_fall.by == player;
    low = true;
  } else {
    // 2.
    if (w < 0) return false;
    // The win came by the count when the winner holds and its timer has run out. A win that is
    // neither this nor in overtime gets no blow.
    const bool counted = brawl->hold_team == w && brawl->hold_left <= 0.0;
    if (!counted && !brawl->overtime) return false;
    const Brawl::Hero* pick = nullptr;
    if (counted || !_fell_seen)
      for (const auto& hp : brawl->heroes) {
        const Brawl::Hero& h = *hp;
        if (!h.alive || !h.is_knight() || h.team != w || !h.unit) continue;
        // The player wins over everyone; otherwise the one with most gems, the first found on a
        // tie. With gems 3, 5 and then the player with 1, the pick moves from 3 to 5 to the
        // player.
        if (!pick || h.idx == player || (pick->idx != player && h.gems > pick->gems)) pick = &h;
      }
    if (pick)
      point = pick->unit->pos;
    else if (_fell_seen)
      point = _last_fall.pos;
    else if (const Brawl::Hero* me = my_hero(); me && me->unit)
      point = me->unit->pos;
    own = w == my_team;
  }
  // 3.
  _blow_end = e;
  _blow_mine = own;
  _blow_len = own ? BLOW_MINE : BLOW;
  // Zero marks the blow as running; a negative value means there is none, which _blow_on and
  // _blow_camera test first.
  _blow_t = 0.0;
  _blow_at = MapView::v3(point, 0.0f);
  // 4.
  _freeze = 0.0;
  _kick_to = glm::vec3(0.0f);
  for (auto& [id, uv] : _units)
    if (uv) uv->still = 0.0f;
  // 5.
  _blow_from = cam_target;
  // A cinematic distance of 0 or more overrides the normal one. It is saved here because
  // _blow_camera resets cine_dist.
  _blow_dist = cine_dist >= 0.0 ? cine_dist : double(cam_dist);
  // 6. Walls or reeds between the spot and the camera's side lift the camera.
  for (double d : {1.2, 2.4, 3.6, 4.8, 6.0})
    for (double s : {-0.8, 0.0, 0.8}) {
      // Up to 15 spots are probed on the +y side: for a point at (10, 20), from (9.2, 21.2) to
      // (10.8, 26). The first blocked one clears low, and this test then skips the rest.
      if (!low) break;
      const Vec2 p{float(point.x + s), float(point.y + d)};
      if (brawl->_solid(p, 0.4) || brawl->map.zone_at(p) == "reeds") low = false;
    }
  // 7.
  _blow_tilt = low ? (own ? -14.0 : -10.0) : 14.0;
  _lead = glm::vec3(0.0f);
  // 8.
  const glm::vec3 up = _blow_at + glm::vec3(0.0f, 1.1f, 0.0f);
  if (fx) {
    fx->flash(up, own ? 4.2f : 3.2f, rgb(0xFFF2D0), 0.3f);
    fx->shock(_blow_at, own ? 3.0f : 2.4f, Fx::PALE, {1.0f, 0.88f, 0.5f});
  }
  ++made["blow"];
  _ring_fx(_blow_at + glm::vec3(0.0f, 0.14f, 0.0f), GOLD, 0.4f, own ? 6.0f : 4.6f, 0.6f);
  _sparks(up, GOLD, own ? 30 : 20, 6.5f, 1.0f, 0.3f, 6.0f);
  _shake = std::max(_shake, own ? 0.5f : 0.32f);
  feedback->play("arena_slam", own ? -1.0f : -5.0f);
  feedback->buzz(own ? 110 : 50);
  // The ducking outlasts the blow by 0.6.
  feedback->duck(_blow_len + 0.6, -22.0f);
  // 9.
  SceneTree::set_time_scale(_blow_speed(0.0, _blow_len, own));
  return true;
}

void ArenaView::_blow_on(double rdt) {
  if (_blow_t < 0.0) return;
  // 1.
  _blow_t += rdt;
  _shake = std::max(0.0f, _shake - float(1.4 * rdt));
  // 2.
  if (_blow_t < _blow_len) {
    SceneTree::set_time_scale(_blow_speed(_blow_t, _blow_len, _blow_mine));
    return;
  }
  // 3.
  SceneTree::set_time_scale(1.0);
  _blow_t = -1.0;
  cine_pitch = -1.0;
  const std::optional<Brawl::Event> held = std::move(_blow_end);
  // Moving from an optional leaves it engaged, so it must be reset explicitly to count as empty.
  _blow_end.reset();
  feedback->play("whoosh", -6.0f);
  if (held) _over(*held);
}

void ArenaView::_blow_camera() {
  if (_blow_t < 0.0) return;
  const double t = _blow_t, len = _blow_len;
  // k moves the camera in over the first 38% of the blow, and out eases it back from 60% to the
  // end. With len 2.0 the move in is done at 0.76 and the way back starts at 1.2.
  const double k = smooth(t / (0.38 * len));
  const double out = smooth((t - 0.6 * len) / (0.4 * len));
  const glm::vec3 goal = _blow_at + glm::vec3(0.0f, 1.0f, 0.0f);
  cam_target = _blow_from + (goal - _blow_from) * float(k);
  const double f = !brawl || !brawl->last_mode() ? 0.6 : (_blow_mine ? 0.42 : 0.5);
  // From a distance of 20 with f 0.5 the camera closes to 10, then eases back to 20 - 10 * 0.55 =
  // 14.5, so it ends still closer than it began.
  cam_dist = float(_blow_dist + (_blow_dist * f - _blow_dist) * k * (1.0 - 0.45 * out));
  cine_dist = -1.0;
  // The tilt fades out completely, so the pitch is back at PITCH when the blow ends.
  cine_pitch = PITCH + _blow_tilt * k * (1.0 - out);
  _place_camera();
}

void ArenaView::_over(const Brawl::Event& e) {
  const int w = int(e.num_i("winner", -1));
  // 1. The player's result already shows: crown, settle a backed knight.
  if (phase == "over" && rules_mode() == "last") {
    // The player's own result stays up; the winner is crowned without a second _finish.
    _crown(w);
    // A backed knight's win changes the rank only outside demo and online play.
    if (backed >= 0 && backed == w && !demo && !online()) {
      backed_won = true;
      rank = ArenaRank::backed(rank);
      feedback->play("unlock", -2.0f);
      _later.push_back({0.8, "lk_backed"});
    }
    ahud->match_over();
  }
  // 2.
  _finish(w);
}

}  // namespace qv
