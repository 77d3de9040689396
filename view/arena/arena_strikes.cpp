// The arena screen's looks of a hit, a super and a blast, and the weight the
// player's heavy blows get (hit-stop and camera kick).
#include <algorithm>
#include <cmath>

#include "view/arena/arena_view.hpp"
#include "view/art/fx.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {

// Turns three kinds of battle event into screen effects: _hit, _great and _blast read ids, places
// and numbers from the event by key, then start sparks, rings, sounds and shakes. hit_look and
// punch_of decide from plain numbers, and _hit applies what they return. The methods share _shake,
// which is raised with max so that a weak effect can't cut short a strong one, and _super_at,
// which _great stamps and _hit reads and clears. A super therefore has to pass through _great
// before its blow reaches _hit for the super's window to count.
constexpr Color PLATE = Color::rgb(0x9CD0FF), DAMAGE = Color::rgb(0xFFE45C);
bool fire_kind(std::string_view fx) { return fx == "firepot" || fx == "pot" || fx == "flask"; }

}  // namespace

// Hits the player neither dealt nor took show half the row's sparks but at least two: a count of
// 12 gives 6, a count of 3 gives 2. The flinch depends on damage alone, whoever is involved.
ArenaView::HitLook ArenaView::hit_look(double dmg, int row_sparks, bool mine) {
  HitLook l;
  l.flinch = dmg >= 700.0;
  l.sparks = mine ? row_sparks : std::max(2, row_sparks / 2);
  l.flash = mine || dmg >= 500.0;
  return l;
}

// Works from numbers alone, so it can be reasoned about without a battle. _hit acts on a stop
// above zero and on a kick of zero or more, and clears the super's window when uses_window comes
// back set.
ArenaView::Punch ArenaView::punch_of(double dmg, bool on_me, bool by_me, bool hit_knight, bool by_knight,
                                     bool in_window) {
  Punch p;
  if (on_me) {
    if (dmg >= HEAVY && by_knight) p.stop = 0.045;
    return p;
  }
  // Guards, crates and jars never stop the clock or kick the camera.
  if (!by_me || !hit_knight || (dmg < HEAVY && !in_window)) return p;
  // Runs from 0 at HEAVY to 1 at twice HEAVY. A blow inside the window may be lighter than HEAVY,
  // and the clamp then holds k at 0, giving a stop of 0.06 and a kick of 0.6. At one and a half
  // times HEAVY k is 0.5: 0.07 and 0.8 inside the window, 0.0525 and 0.5 outside it.
  const double k = std::clamp((dmg - HEAVY) / HEAVY, 0.0, 1.0);
  if (in_window) {
    p.uses_window = true;
    p.stop = 0.06 + 0.02 * k;
    p.kick = float(0.6 + 0.4 * k);
  } else {
    p.stop = 0.04 + 0.025 * k;
    // A blow of exactly HEAVY gives a kick of 0, which _hit still passes on because it tests for
    // zero or more; _kick_cam adds its own base push to it.
    p.kick = float(k);
  }
  return p;
}

void ArenaView::_hit(const Brawl::Event& e) {
  auto it = _units.find(e.num_i("id", -1));
  if (it == _units.end() || !it->second || !it->second->visible) return;  // out of sight: nothing
  UnitView& v = *it->second;
  const int hero = int(e.num_i("hero", -1)), by = int(e.num_i("by", -1));
  const bool on_me = hero >= 0 && hero == player, by_me = by >= 0 && by == player;
  const bool mine = on_me || by_me;
  const double dmg = e.num("dmg");
  const Vec2 pos = e.vec("pos", Vec2{v.position.x, v.position.z});
  const float sc = v.scale.y;
  const HitRow& row = HIT_FX(e.str("src"));
  const HitLook look = hit_look(dmg, row.count, mine);
  if (look.flinch)
    v.hurt();
  else
    v.hit();
  _sparks(v.position + glm::vec3(0.0f, sc, 0.0f), row.col, look.sparks, row.speed, 0.45f, row.size);
  made["hit_sparks"] += look.sparks;
  if (look.flash) {
    ++made["hit_flash"];
    const float jx = float(_rng.randf_range(-0.2, 0.2)), jz = float(_rng.randf_range(-0.2, 0.2));
    if (fx) fx->hit(v.position + glm::vec3(jx, 1.1f * sc, jz), float(std::clamp(dmg / 500.0, 1.1, 2.6)), row.col);
  }
  if (mine) {
    feedback->play("hit", -6.0f, 0.06);
    _puff(v.position + glm::vec3(float(_rng.randf_range(-0.3, 0.3)), 0.9f * sc, float(_rng.randf_range(-0.3, 0.3))),
          Color::white(), 0.55f);
  } else if (_near(pos, 14.0)) {
    feedback->play("hit", -14.0f, 0.08);
  }
  const bool plated = e.num("plate") > 0.0;
  if (plated) {
    _sparks(v.position + glm::vec3(0.0f, 1.2f * sc, 0.0f), PLATE, mine ? 8 : 4, 3.0f, 0.4f, 0.18f);
    if (mine) feedback->play("arena_plate", -6.0f, 0.08);
  }
  if (by_me && ahud) ahud->blow(MapView::v3(pos, v.head_height + 2.1f), e.num_i("id", -1), int(std::lround(dmg)),
                                plated ? PLATE : DAMAGE);
  const Brawl::Hero* hit = brawl ? brawl->hero(hero) : nullptr;
  const Brawl::Hero* striker = brawl && by >= 0 ? brawl->hero(by) : nullptr;
  // _great stamps _super_at with _clock for the player's own super, so this holds for SUPER_LAND
  // seconds after it.
  const bool in_window = _clock - _super_at < SUPER_LAND;
  const Punch p = punch_of(dmg, on_me, by_me, hit && hit->npc.empty(), striker && striker->npc.empty(), in_window);
  if (on_me) {
    if (striker && striker->unit && hit && hit->unit) ahud->hit_from(striker->unit->pos - hit->unit->pos);
    ahud->hurt();
    feedback->buzz(25);
    _shake = std::max(_shake, 0.1f);
  } else if (p.stop > 0.0) {
    _shake = std::max(_shake, 0.14f);
  }
  // Closes the window by moving the stamp far into the past, so one super strengthens one blow,
  // not the whole flurry after it.
  if (p.uses_window) _super_at = -99.0;
  if (p.stop > 0.0) _hitstop(p.stop);
  if (p.kick >= 0.0f) _kick_cam(pos, p.kick);
}

void ArenaView::_great(const Brawl::Event& e) {
  const int idx = int(e.num_i("hero", -1));
  const Brawl::Hero* h = brawl ? brawl->hero(idx) : nullptr;
  if (!h) return;
  const bool mine = idx == player;
  // The event's place comes first. A hero without a unit also takes this branch, which keeps the
  // unit pointer from being read when it is null.
  const Vec2 at = e.has("pos") || !h->unit ? e.vec("pos") : h->unit->pos;
  const float r = float(e.num("radius", 3.0));
  const Color col = team_col(h->team);
  _power_act(e);  // skips itself without a visible figure
  _ring_fx(MapView::v3(at, 0.08f), col, 0.3f, 2.6f, 0.35f);
  _sparks(MapView::v3(at, 1.4f), GOLD, 14, 4.0f, 0.6f, 0.22f);
  if (mine) {
    feedback->play("power");
    feedback->say("power_" + h->def_id, 3.0);
    feedback->buzz(45);
    _zoom_punch = std::max(_zoom_punch, 1.4f);
    _super_at = _clock;
  } else if (_near(at, 18.0)) {
    feedback->play("power", -9.0f);
  }
  ahud->great_used(idx);
  const std::string_view kind = e.str("kind");
  if (kind == "dash" || kind == "dive" || kind == "slam" || kind == "volley" || kind == "net" || kind == "sprint") {
    // The squad screen tells its player's supers by squad; here the hero does.
    Brawl::Event own = e;
    // _power_fx compares squads, so the player's own super gets the player's number and another's
    // gets one that can't match it: with player 1, other heroes send -2.
    own.set("squad", mine ? player : -1 - player);
    _power_fx(own);
  } else if (kind == "mend") {
    _ring_fx(MapView::v3(at, 0.08f), Color::rgb(0x5CE08A), 0.4f, r, 0.55f);
    _ring_fx(MapView::v3(at, 0.1f), Color::rgb(0xC8FFD8), 0.2f, 0.7f * r, 0.4f);
    if (mine)
      feedback->play("heal");
    else if (_near(at, 16.0))
      feedback->play("heal", -8.0f);
  } else if (kind == "rally") {
    _ring_fx(MapView::v3(at, 0.08f), Color::rgb(0xFF4A5A), 0.4f, r, 0.4f);
    _ring_fx(MapView::v3(at, 0.1f), GOLD, 0.2f, 1.3f * r, 0.6f);
    _spark_ring(MapView::v3(at, 0.6f), pal::CORAL_320, 16, r, 2.5f, 0.5f, 0.2f);
  } else if (kind == "guard") {
    const Color pale = Color::rgb(0xE9EEF5);
    _ring_fx(MapView::v3(at, 0.08f), pale, 0.4f, r, 0.35f);
    _spark_ring(MapView::v3(at, 0.6f), pale, 14, 0.5f * r, 2.0f, 0.5f, 0.18f);
    // The dome is kept under the hero's index; _bubble_look moves it with the figure and removes
    // it once the hero's guard has run down to zero.
    _bubble(_domes, idx, Color(0.92f, 0.95f, 1.0f, 0.26f), 1.5f);
  } else if (kind == "bargain") {
    _sparks(MapView::v3(at, 1.2f), GOLD, 22, 4.0f, 0.7f, 0.2f);
    if (mine)
      feedback->play("coin");
    else if (_near(at, 16.0))
      feedback->play("coin", -8.0f);
  }
}

void ArenaView::_blast(const Brawl::Event& e) {
  const Vec2 at = e.vec("pos");
  // A place that isn't finite is dropped before it can reach the node positions, and the radius
  // below is held between 0.1 and 20.
  if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
  const float r = float(std::clamp(e.num("radius", 1.5), 0.1, 20.0));
  const std::string_view kind = e.str("fx");
  const bool fire = fire_kind(kind);
  _puff(MapView::v3(at, 0.8f), Color::rgb(0xFFE9B0), 1.2f * r);
  _impact(at, r, fire ? Color::rgb(0xFFB03A) : Color::rgb(0xFFF2D0));
  _ring_fx(MapView::v3(at, 0.08f), Color::rgb(0xFFB03A), 0.4f, r, 0.35f);
  if (fire) {
    // The three fire kinds part here: a firepot breaks a baked jar and starts _burning, a flask
    // leaves a timed patch through _fire_ground, and a pot gets just the sound and sparks they
    // share.
    if (kind == "firepot") {
      _baked("jar_break", MapView::v3(at), 1.5f, float(_rng.randf_range(0.0, 6.283185307)));
      _burning(MapView::v3(at), r);
    } else if (kind == "flask") {
      _fire_ground(at, 0.85 * r, Brawl::FLAME_TIME);
      if (_near(at, 24.0)) feedback->play("arena_flask", -3.0f, 0.05);
    }
    _fx_sound("jar_break", MapView::v3(at), false);
    _sparks(MapView::v3(at, 0.6f), Color::rgb(0xFF7A2A), kind == "firepot" ? 22 : 12, 5.0f, 0.6f, 0.22f);
    _sparks(MapView::v3(at, 0.6f), pal::AMBER_250, 10, 4.0f, 0.5f, 0.16f);
  } else {
    _spark_ring(MapView::v3(at, 0.3f), Color::rgb(0xE8DCC0), 14, r, 3.0f, 0.5f, 0.2f);
    _sparks(MapView::v3(at, 0.5f), Color::rgb(0xF6EBD6), 10, 3.5f, 0.5f, 0.16f);
  }
  if (_near(at, 13.0)) _shake = std::max(_shake, kind == "pot" ? 0.12f : 0.3f);
}

}  // namespace qv
