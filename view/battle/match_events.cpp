// The battle's events as the player sees, hears and feels them.
#include <algorithm>
#include <cmath>

#include "core/log.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "text/wordfilter.hpp"
#include "net/net_client.hpp"
#include "net/net_sim.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "view/art/art.hpp"
#include "view/art/ko_fx.hpp"
#include "view/world/map_view.hpp"
#include "view/battle/match_view.hpp"
#include "view/art/unit_view.hpp"

namespace qv {
using namespace prim;

namespace {

constexpr Color WHITE = Color(1, 1, 1, 1);
Color hex(uint32_t v) { return Color::rgb(v); }

// True when both coordinates are real numbers. NaN or an infinity in either one fails, because
// std::isfinite rejects both.
bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

// The first byte of a character tells its length: 0x41 counts as one byte, 0xC3 (>> 5 is 6) as
// two, 0xE2 (>> 4 is 14) as three, 0xF0 (>> 3 is 30) as four. A stray byte that fits no pattern
// counts as one character of one byte, so the loop moves on even through malformed text.
std::string MatchView::clean_emote(std::string_view word) {
  // Cut to EMOTE_MAX characters (UTF-8 sequences kept whole), then masked.
  size_t end = 0;
  int chars = 0;
  while (end < word.size() && chars < Profile::EMOTE_MAX) {
    const unsigned char c = static_cast<unsigned char>(word[end]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence whose tail is missing at the end of the word is dropped whole, so the cut doesn't
    // leave half a character or read past the end.
    if (end + len > word.size()) break;
    end += len;
    ++chars;
  }
  return WordFilter::mask(word.substr(0, end));
}

// The kinds the screen answers, all in one place: each kind's handler keeps
// its own effects in their order, and a kind not listed here passes unseen.
namespace {

// Pairs an event kind with the member function that answers it. All handlers share one signature,
// so _handle can call them through the same pointer type.
struct Answer {
  std::string_view kind;
  void (MatchView::*run)(const Sim::Event& e, Vec2 pos);
};

// _handle searches this from the top and stops at the first match, so a kind listed twice would
// run its upper row. Two kinds share _ring_under_unit, which reads the kind again to choose its
// ring.
constexpr Answer ANSWERS[] = {
    {"hit", &MatchView::_show_hit},
    {"die", &MatchView::_show_fall},
    {"stun", &MatchView::_show_daze},
    {"heal_pulse", &MatchView::_ring_under_unit},
    {"veteran", &MatchView::_ring_under_unit},
    {"thrust", &MatchView::_show_thrust},
    {"spell", &MatchView::_show_spell},
    {"power", &MatchView::_show_power},
    {"slam", &MatchView::_show_slam},
    {"warn", &MatchView::_show_warning},
    {"summon", &MatchView::_show_summon},
    {"blast", &MatchView::_show_blast},
    {"fuse", &MatchView::_show_fusion},
    {"bust", &MatchView::_show_knockout},
    {"emote", &MatchView::_show_emote},
    {"chest_open", &MatchView::_open_chest},
    {"chest_ready", &MatchView::_show_chest},
    {"collect", &MatchView::_tell_pickup},
    {"cache_taken", &MatchView::_show_cache_taken},
    {"event", &MatchView::_announce_event},
    {"rampage", &MatchView::_announce_rampage},
    {"flood", &MatchView::_announce_flood},
    {"boss", &MatchView::_announce_boss},
    {"mine_open", &MatchView::_announce_final},
    {"mine_boom", &MatchView::_burst_mine},
    {"over", &MatchView::_open_results},
};

}  // namespace

// Checks the shared fields first, then hands the event to one handler. Handlers can therefore use
// pos and "squad" as already checked, but other points such as "from" and "to" are not covered
// here and need their own test.
void MatchView::_handle(const Sim::Event& e) {
  const std::string_view k = e.kind();
  if (k.empty()) return;
  // Points that come from outside (online) must be real numbers.
  const Vec2 pos = e.vec("pos");
  if (e.has("pos") && !finite(pos)) return;
  // A squad index names a squad of the battle, or -1 for none.
  if (e.has("squad")) {
    // Compared in 64 bits because handlers narrow the value to int afterwards: 4294967296 would
    // typically turn into 0 and pass for the first squad. With 8 squads, -1 to 7 is accepted.
    const int64_t sq = e.num_i("squad", -1);
    if (sq < -1 || sq >= int64_t(sim->squads.size())) return;
  }
  for (const Answer& a : ANSWERS)
    if (a.kind == k) {
      (this->*a.run)(e, pos);
      return;
    }
}

// ---- hits, falls and marks on one unit -------------------------------------------

void MatchView::_show_hit(const Sim::Event& e, Vec2 pos) {
  auto it = _units.find(e.num_i("id", -1));
  if (it == _units.end() || !it->second->visible) return;
  auto& a = it->second;
  const double dmg = e.num("dmg");
  // Heavy hits get the stronger reaction: 219.9 damage calls hit(), 220 calls hurt().
  if (dmg >= 220.0) {
    a->hurt();
  } else {
    a->hit();
  }
  const int by = int(e.num_i("by", Sim::NOBODY));
  const int team = int(e.num_i("team", a->team));
  const std::string src(e.str("src"));
  // The player >= 0 test matters because monsters have a negative team, so without it a view with
  // no player (-1) could match a monster's team as its own.
  if (player >= 0 && (by == player || team == player)) {
    // Heat builds with the player's hits and stops at 1: from 0, nine hits without any cooling
    // give 0.99 and the tenth is capped.
    _heat = std::min(1.0f, _heat + 0.11f);
    feedback->play("hit", -8.0f, 0.07);
    const glm::vec3 p = a->position;
    // The white puff has a minimum gap, shared by all units through _spark_t, so a crowd of hits
    // doesn't fill the screen. Damage numbers and coloured sparks are not held back by it.
    if (_clock - _spark_t >= HIT_PUFF_GAP) {
      _spark_t = _clock;
      const float jx = float(look_rng_.randf_range(-0.3, 0.3)), jz = float(look_rng_.randf_range(-0.3, 0.3));
      _puff(p + glm::vec3(jx, 1.0f * a->base_scale, jz), WHITE, 0.5f);
    }
    hud->damage_number(MapView::v3(pos, 0.8f * a->head_height), int(std::lround(dmg)), team == player);
    const HitRow& row = HIT_FX(src);
    _sparks(p + glm::vec3(0, a->base_scale, 0), row.col, row.count, row.speed, 0.4f, row.size);
  }
  // This source adds a ground impact whoever struck, but the camera shakes just for the player's
  // own blow. Taking the maximum keeps a stronger shake already running.
  if (src == "haddad") {
    _impact({a->position.x, a->position.z}, 1.25f, hex(0xFFB45A));
    _puff(a->position + glm::vec3(0, 0.3f, 0), hex(0xE8C98A), 1.1f);
    if (by == player && player >= 0) _shake = std::max(_shake, 0.12f);
  }
}

// Takes the unit out of the living ones, then plays its fall: bursts, kill rewards for the player,
// and finally a topple or a fling of the body.
void MatchView::_show_fall(const Sim::Event& e, Vec2 pos) {
  auto it = _units.find(e.num_i("id", -1));
  if (it == _units.end()) return;
  // Copied, not referenced, because the erase on the next line destroys the map's own pointer
  // while the body is still needed below. Once erased, later events with this id find no unit.
  auto a = it->second;
  _units.erase(it);
  // A hidden unit or a silent death leaves no body or effects, so the node is removed from the
  // tree at once.
  if (!a->visible || e.flag("silent")) {
    remove_child(a.get());
    return;
  }
  const float sc = a->base_scale;
  const glm::vec3 p = a->position;
  const int team = int(e.num_i("team", a->team));
  const int by = int(e.num_i("by", Sim::NOBODY));
  const bool monster = team < 0;
  _puff(p + glm::vec3(0, 1.0f, 0), hex(0xFFF4DC), 1.4f * sc);
  const Color c = monster ? a->glow_color() : _ring_color(team);
  _sparks(p + glm::vec3(0, 1.0f, 0), c, monster ? 7 : 12, 5, 0.6f, 0.3f * sc);
  _sparks(p + glm::vec3(0, 1.0f, 0), hex(0xFFF4DC), 6, 3.5f, 0.5f, 0.22f);
  // Losing a unit of one's own team is not a kill. A scored kill must also be of another squad's
  // unit: for player 0, a monster of team -1 makes mine_kill true but scored false, so it gets the
  // plain "die" sound instead of the kill pop.
  const bool mine_kill = player >= 0 && by == player && team != player;
  const bool scored = mine_kill && team >= 0 && !plain_kills;
  if (scored) {
    _kill_pop(a, e);
    const std::string ko = _worn("ko");
    if (!ko.empty()) KoFx::play(_ko_layer(), sparks.get(), p, ko, false);
  } else if (player >= 0 && (by == player || team == player)) {
    feedback->play("die", -6.0f, 0.08);
  }
  if (team == player && player >= 0 && !autoplay) feedback->buzz(45);
  const std::string def(e.str("def"));
  // rfind with position 0 tests the start of the name alone, so "boss" and "boss_a" count as big,
  // while "miniboss" doesn't.
  const bool big = def == "giant" || def.rfind("boss", 0) == 0;
  // A "runner" earns the same hold, zoom and shake as a big kill, but it isn't big, so its body is
  // still flung below.
  if (mine_kill && (big || def == "runner")) {
    _hold(0.09, pos);
    _zoom_punch = 2.0f;
    _shake = std::max(_shake, 0.35f);
  }
  if (big) {
    _topple(a);
  } else {
    Vec2 from = pos;
    // The body flies relative to the killer's squad. When no squad did it, a random point exactly
    // 1 unit from pos stands in, since using pos itself would give no direction.
    if (const auto* s = sim->squad(by)) {
      from = s->pos;
    } else {
      const double ang = look_rng_.randf_range(0.0, 6.2831853);
      from = pos - Vec2(float(std::sin(ang)), float(std::cos(ang)));
    }
    _fling(a, from, scored ? 2.2f : 1.0f);
  }
}

void MatchView::_show_daze(const Sim::Event& e, Vec2) {
  auto it = _units.find(e.num_i("id", -1));
  if (it == _units.end()) return;
  auto& a = it->second;
  // Set before the visibility test, so a hidden unit is dazed too; just the sparks, ring and puff
  // are skipped for it.
  a->dazed(3.0f);
  if (a->visible) {
    _sparks(a->position + glm::vec3(0, a->head_height, 0), hex(0xFFE45C), 7, 3, 0.6f, 0.26f, 3, 6);
    _ring_fx(a->position + glm::vec3(0, 0.1f, 0), hex(0xFFE45C), 0.2f, 1.6f, 0.3f);
    _puff(a->position + glm::vec3(0, 2.2f, 0), hex(0xFFE45C), 0.7f);
  }
}

void MatchView::_ring_under_unit(const Sim::Event& e, Vec2) {
  const std::string_view k = e.kind();
  auto it = _units.find(e.num_i("id", -1));
  if (it == _units.end() || !it->second->visible) return;
  const glm::vec3 feet = it->second->position + glm::vec3(0, 0.1f, 0);
  // Green for a healing pulse; the other kind routed here, "veteran", takes the orange and
  // slightly wider ring.
  if (k == "heal_pulse") {
    _ring_fx(feet, hex(0x5CE08A), 0.3f, 2.2f, 0.4f);
  } else {
    _ring_fx(feet, hex(0xFF9A3A), 0.3f, 2.6f, 0.5f);
  }
}

// Draws a wedge that darts along the line from attacker to target and then thins out and fades.
void MatchView::_show_thrust(const Sim::Event& e, Vec2) {
  const Vec2 a = e.vec("from"), b = e.vec("to");
  // _handle checks "pos" alone, so both ends are tested here before they shape a mesh.
  if (!finite(a) || !finite(b)) return;
  const glm::vec3 A = MapView::v3(a, 1.0f), B = MapView::v3(b, 1.0f);
  if (!_in_range(A, 0.0)) return;
  // The lower limit keeps the prism from having zero length when both ends coincide.
  const float len = std::max(0.05f, glm::distance(A, B));
  auto holder = std::make_shared<Node3D>("thrust");
  auto mat = _fx_mat(hex(0xF4F8FF));
  auto wedge = std::make_shared<MeshInstance>(prism({0.5f, 0.08f, len}));
  wedge->material_override = mat;
  wedge->cast_shadow = false;
  holder->add_child(wedge);
  // Starts a quarter of the way along and later moves to the middle: for a thrust from 0 to 4,
  // from 1 to 2.
  holder->position = A + (B - A) * 0.25f;
  holder->look_at(B);
  holder->scale = {0.6f, 0.5f, 1.0f};
  add_child(holder);
  const glm::vec3 mid = (A + B) * 0.5f, start = holder->position;
  auto& fx = _add_fx(holder, 0.21, "thrust");
  // The effect holds the same material as the wedge, so lowering its alpha in the tick fades what
  // is drawn.
  fx.mat = mat;
  // start and mid are captured by value because the tick runs after this function has returned.
  fx.tick = [start, mid](Effect& f, float) {
    const float t = float(f.age);
    if (t < 0.07f) {
      // Eases out over the first 0.07: the dart is fast at first and slows down. Halfway, at
      // 0.035, u is 1 - 0.5 * 0.5 = 0.75.
      const float u = 1.0f - (1.0f - t / 0.07f) * (1.0f - t / 0.07f);
      f.node->position = start + (mid - start) * u;
      f.node->scale = glm::vec3(0.6f + 0.4f * u, 0.5f + 0.5f * u, 1.0f);
    } else {
      // The remaining 0.14 narrows the wedge to 5% of its width while it fades. Together the two
      // phases make the 0.21 given to _add_fx, so changing one means changing the other.
      const float u = std::min(1.0f, (t - 0.07f) / 0.14f);
      f.node->position = mid;
      f.node->scale = glm::vec3(1.0f - 0.95f * u, 1.0f, 1.0f);
      f.mat->albedo.a = 1.0f - u;
    }
    return t < 0.21f;
  };
  _sparks(MapView::v3(b, 1.0f), hex(0xF4F8FF), 5, 4, 0.3f, 0.16f);
}

// ---- spells, powers, slams and blasts --------------------------------------------

void MatchView::_show_spell(const Sim::Event& e, Vec2 pos) {
  const std::string sp(e.str("spell"));
  const int sq = int(e.num_i("squad", -1));
  const float radius = float(e.num("radius", 3.0));
  // Fire is offered to _fireball first. When that returns true it has taken over the showing, and
  // when it returns false the plain ring, sound and puff below are used.
  if (sp == "fire" && _fireball(e)) return;
  // Gold remains for a spell that none of the four names match.
  Color col = hex(0xFFD23F);
  if (sp == "fire") col = hex(0xFF7A2A);
  else if (sp == "heal") col = hex(0x5CE08A);
  else if (sp == "freeze") col = hex(0x7CCBFF);
  else if (sp == "rage") col = hex(0xFF4A5A);
  _ring_fx(MapView::v3(pos, 0.12f), col, 0.4f, radius, 0.45f);
  if (_mine(sq)) {
    feedback->play(sp == "fire" ? "blast" : "heal");
    if (sp == "fire") _hold(0.07, pos);
  }
  if (sp == "fire") {
    _puff(MapView::v3(pos, 1.0f), hex(0xFFB03A), radius * 1.3f);
    _shake = 0.5f;
  }
}

// The power's effects and motion show for all squads; the buzz, voice and camera work follow for
// the player's squad alone.
void MatchView::_show_power(const Sim::Event& e, Vec2 pos) {
  _power_fx(e);
  _power_act(e);
  const int sq = int(e.num_i("squad", -1));
  if (_mine(sq)) {
    if (!autoplay) feedback->buzz(22);
    feedback->play("power");
    // The owner: the captain or second captain whose power matches.
    std::string owner;
    const auto* s = sim->squad(sq);
    const std::string kind(e.str("kind"));
    std::string fx(e.str("fx"));
    // Takes the word "arrows" (6 letters) out of the effect name before comparing it with a
    // captain's power, so "arrowsfire" would be matched as "fire".
    if (auto p = fx.find("arrows"); p != std::string::npos) fx.erase(p, 6);
    if (s) {
      // The first captain is tried before the second and wins if both match. An event without "fx"
      // is matched on kind alone.
      for (const auto& cap : {s->captain, s->captain2}) {
        if (!cap || !cap->d) continue;
        const auto& pw = cap->d->power;
        if (pw.kind == kind && (!e.has("fx") || pw.desc == fx)) {
          owner = cap->def_id;
          break;
        }
      }
      // If neither power matches, the first captain speaks, so a squad that has one still gets a
      // voice line.
      if (owner.empty() && s->captain) owner = s->captain->def_id;
    }
    // At least 3 on the clock must pass between power lines, whichever captain speaks: after one
    // at 10.0, a power at 12.5 stays silent and one at 13.0 is heard.
    if (!owner.empty() && _clock - _power_said >= 3.0) {
      _power_said = _clock;
      feedback->say("power_" + owner, 3.0);
    }
    if (kind == "dash" || kind == "slam" || kind == "dive") {
      // Powers that move the squad centre the camera kick on the landing point. Without "pos" that
      // is "to", which _handle hasn't checked, hence the finite test.
      const Vec2 land = e.has("pos") ? pos : e.vec("to");
      if (finite(land)) {
        _hold(0.05, land, !autoplay);
        _kick_cam(land, 0.7f);
        _zoom_punch = 1.4f;
      }
    }
  }
}

void MatchView::_show_slam(const Sim::Event& e, Vec2 pos) {
  const glm::vec3 at = MapView::v3(pos);
  const float radius = float(e.num("radius", 2.0));
  if (e.str("proj") == "pot") {
    _ring_fx(MapView::v3(pos, 0.12f), hex(0xFF7A2A), 0.3f, radius, 0.3f);
    _puff(MapView::v3(pos, 0.6f), hex(0xFFB03A), radius * 0.9f);
    _sparks(MapView::v3(pos, 0.5f), hex(0xFF8A2A), 10, 5, 0.6f, 0.3f, 4, 9);
  } else {
    _ring_fx(MapView::v3(pos, 0.12f), hex(0xB040D8), 0.4f, radius, 0.35f);
    // Distance is measured on the ground, ignoring height, so slams more than 14 from the camera's
    // target don't shake the screen.
    if (glm::distance(glm::vec2(at.x, at.z), glm::vec2(cam_target.x, cam_target.z)) <= 14.0f) _shake = 0.35f;
  }
}

void MatchView::_show_warning(const Sim::Event& e, Vec2 pos) {
  // The first match wins: a warning that is both "mine" and "soft" is green, and one with neither
  // flag is red.
  const Color col = e.flag("mine") ? hex(0x9CF09C) : e.flag("soft") ? hex(0xFFE9A8) : hex(0xFF4A3A);
  const float delay = float(e.num("delay", 0.5));
  if (e.str("kind") == "line") {
    const Vec2 to = e.vec("to");
    if (!finite(to)) return;
    const float w = float(e.num("width", 1.0));
    // Five rings sit at the middle of five equal parts. For a line from 0 to 10 they land at 1, 3,
    // 5, 7 and 9, so none lies on the ends.
    for (int i = 0; i < 5; ++i) {
      const float f = (float(i) + 0.5f) / 5.0f;
      const Vec2 p = pos + (to - pos) * f;
      _ring_fx(MapView::v3(p, 0.12f), col, w * 0.9f, w * 0.35f, delay + 0.1f);
    }
  } else {
    const float r = float(e.num("radius", 2.0));
    // Two rings share the spot and the delay. With radius 2 their second sizes are 0.6 and 1.92,
    // one well inside the area and one close to its edge.
    _ring_fx(MapView::v3(pos, 0.12f), col, r, r * 0.3f, delay);
    _ring_fx(MapView::v3(pos, 0.12f), col, r, r * 0.96f, delay);
  }
}

void MatchView::_show_summon(const Sim::Event& e, Vec2 pos) {
  _ring_fx(MapView::v3(pos, 0.12f), hex(0xF06CFF), 0.4f, float(e.num("radius", 3.0)), 0.5f);
  _sparks(MapView::v3(pos, 1.0f), hex(0xF06CFF), 16, 5, 0.7f, 0.3f, 5);
}

void MatchView::_show_blast(const Sim::Event& e, Vec2 pos) {
  const glm::vec3 at = MapView::v3(pos);
  const float r = float(e.num("radius", 2.0));
  const bool pot = e.str("fx") == "firepot";
  _puff(MapView::v3(pos, 0.8f), hex(0xFFE9B0), r * 1.2f);
  _impact(pos, r, pot ? hex(0xFFB03A) : hex(0xFFF2D0));
  _ring_fx(MapView::v3(pos, 0.12f), hex(0xFFB03A), 0.4f, r, 0.35f);
  if (pot) {
    // A random angle within a full turn keeps broken jars from all lying the same way.
    _baked("jar_break", at, 1.5f, float(look_rng_.randf_range(0.0, 6.2831853)));
    _fx_sound("jar_break", at, false);
    _burning(at, r);
    _sparks(MapView::v3(pos, 0.5f), hex(0xFF7A2A), 26, 7, 0.9f, 0.4f, 6, 9);
    _sparks(MapView::v3(pos, 0.5f), hex(0xFFE08A), 12, 5, 0.7f, 0.26f, 7, 9);
    _spark_ring(MapView::v3(pos, 0.2f), hex(0x3A2A22), 12, r, 4, 0.7f, 0.3f);
    _shake = std::max(_shake, 0.3f);
  } else {
    _spark_ring(MapView::v3(pos, 0.2f), hex(0xE8DCC0), 14, r, 3, 0.5f, 0.26f);
    _sparks(MapView::v3(pos, 0.4f), hex(0xF6EBD6), 10, 4, 0.5f, 0.2f, 4);
  }
}

// ---- squads: fusions, knock-outs and words ---------------------------------------

void MatchView::_show_fusion(const Sim::Event& e, Vec2 pos) {
  const int sq = int(e.num_i("squad", -1));
  _ring_fx(MapView::v3(pos, 0.1f), hex(0xFFD23F), 0.5f, 4.0f, 0.5f);
  _puff(MapView::v3(pos, 1.4f), hex(0xFFE680), 2.6f);
  _sparks(MapView::v3(pos, 1.2f), hex(0xFFD23F), 30, 6, 0.9f, 0.34f, 6, 12, 0.7f);
  _sparks(MapView::v3(pos, 1.2f), WHITE, 12, 4, 0.7f, 0.22f, 7);
  if (_mine(sq)) {
    _hold(0.1, pos);
    _zoom_punch = 2.4f;
    _shake = std::max(_shake, 0.45f);
    _ring_fx(MapView::v3(pos, 0.1f), WHITE, 0.8f, 7.5f, 0.7f);
    _ring_fx(MapView::v3(pos, 0.1f), hex(0xFFD23F), 0.2f, 10.0f, 0.95f);
    _puff(MapView::v3(pos, 2.2f), hex(0xFFF3C4), 4.2f);
    _sparks(MapView::v3(pos, 1.6f), hex(0xFFE680), 46, 9, 1.2f, 0.4f, 7, 16, 0.8f);
    hud->fused(e.str("def"));
    feedback->feel("fuse");
    feedback->play("fuse");
    // Reached for other squads. The lookup guards against -1, and roughly three in ten of these
    // fusions draw a word from the squad.
    feedback->say("fused");
  } else if (sim->squad(sq)) {
    if (look_rng_.randf() < 0.3) hud->emote(sq, Social::bot_word());
    feedback->play("fuse", -9.0f);
  }
}

// Layers the reactions to a squad's fall: a ring for all, camera effects by distance, a notice by
// who did it, and the results when the player is the one knocked out.
void MatchView::_show_knockout(const Sim::Event& e, Vec2 pos) {
  const glm::vec3 at = MapView::v3(pos);
  const int sq = int(e.num_i("squad", -1));
  const int by = int(e.num_i("by", Sim::NOBODY));
  if (!sim->squad(sq)) return;
  _ring_fx(MapView::v3(pos, 0.12f), WHITE, 0.5f, 5.0f, 0.6f);
  const float d = glm::distance(glm::vec2(at.x, at.z), glm::vec2(cam_target.x, cam_target.z));
  // Being one's own undoing doesn't count as the player's knock-out.
  const bool mine_did = _mine(by) && sq != player;
  // The camera reacts within 16, while the sound further down carries to 24, so a knock-out at 20
  // is heard but doesn't shake the view.
  if (d <= 16.0f) {
    _hold(0.12, pos, mine_did && !autoplay);
    _shake = std::max(_shake, 0.6f);
    _zoom_punch = 2.5f;
  }
  if (!mine_did || autoplay) {
    // The name is isolated so an Arabic name doesn't turn an English line around.
    hud->feed(qv::format("\u2068%s\u2069 %s", _squad_name(sq), T::t("busted")));
  }
  // The random number is drawn last, after the checks that the player didn't do it and that a real
  // squad did.
  if (!mine_did && sim->squad(by) && look_rng_.randf() < 0.6) hud->emote(by, Social::bot_word());
  // Runs after the distance block on purpose: its stronger values replace those, zoom 3.0 over 2.5
  // and shake 0.7 over 0.6, and they apply at any distance.
  if (mine_did && !autoplay) {
    _hold(0.16, pos, true);
    _kick_cam(pos, 1.0f);
    _shake = std::max(_shake, 0.7f);
    _zoom_punch = 3.0f;
    _ring_fx(MapView::v3(pos, 0.12f), hex(0x9CF09C), 0.3f, 8.0f, 0.8f);
    const std::string ko = _worn("ko");
    if (!ko.empty()) KoFx::play(_ko_layer(), sparks.get(), at, ko, true);
    hud->knocked(_squad_name(sq));
    feedback->say("knockout");
    feedback->buzz(120);
  }
  if (d <= 24.0f) feedback->play("bust");
  if (sq == player && player >= 0) {
    if (!autoplay) {
      feedback->buzz(260);
      _hold(0.12, pos, true);
    }
    // A non-empty trail object means the player's fall doesn't drain the colour or open the
    // results here.
    const bool trail_run = trail.is_object() && !trail.empty();
    if (!trail_run) {
      _drain_colour();
      // The flag is shared with _open_results, so whichever comes first opens the panel and sets
      // its argument; a later "over" won't reopen it.
      if (!_results_open) {
        _results_open = true;
        hud->show_results(true);
      }
    }
  }
}

// Shows words sent by others in an online battle. Offline this does nothing; bot words reach the
// HUD straight from the fusion and knock-out handlers.
void MatchView::_show_emote(const Sim::Event& e, Vec2) {
  const bool online = net && net->sim;
  if (!online) return;
  const int sq = int(e.num_i("squad", -1));
  const auto* s = sim->squad(sq);
  // The player's own word, an unknown squad and a fallen squad are all skipped.
  if (sq == player || !s || !s->alive) return;
  std::string word(e.str("word"));
  // Other players' words: cut and masked before they reach the screen.
  word = clean_emote(word);
  if (!word.empty()) hud->emote(sq, word);
}

// ---- chests and pick-ups ---------------------------------------------------------

void MatchView::_open_chest(const Sim::Event& e, Vec2) {
  const int64_t ci = e.num_i("chest", -1);
  // The index is checked in 64 bits before it is used, and an empty slot in the list is passed
  // over.
  if (ci < 0 || ci >= int64_t(_chests.size()) || !_chests[size_t(ci)]) return;
  auto& node = _chests[size_t(ci)];
  // The royal chest's marker goes when that very chest opens; opening another one leaves it
  // standing. It is detached from the tree before the pointer is dropped.
  if (_event_node && _event_kind == "royal_chest" && sim->event.chest == ci) {
    remove_child(_event_node.get());
    _event_node.reset();
  }
  _puff(node->position + glm::vec3(0, 0.8f, 0), hex(0xFFE08A), 1.8f);
  _sparks(node->position + glm::vec3(0, 0.8f, 0), hex(0xFFC531), 14, 4.5f, 0.7f, 0.28f, 5);
  // Hidden rather than removed, because _show_chest makes the same node visible again when the
  // chest is ready.
  node->visible = false;
  if (_mine(int(e.num_i("squad", -1)))) {
    feedback->feel("chest");
    feedback->play("chest");
  }
}

void MatchView::_show_chest(const Sim::Event& e, Vec2) {
  const int64_t ci = e.num_i("chest", -1);
  if (ci < 0 || ci >= int64_t(_chests.size()) || !_chests[size_t(ci)]) return;
  _chests[size_t(ci)]->visible = true;
}

void MatchView::_tell_pickup(const Sim::Event& e, Vec2 pos) {
  if (!_mine(int(e.num_i("squad", -1)))) return;
  const std::string kind(e.str("kind"));
  hud->collected(kind, MapView::v3(pos, 1.0f));
  // The coin sound serves any kind not named below; spells and keys share one sound.
  std::string_view snd = "coin";
  if (kind == "gem") snd = "gem";
  else if (kind == "heart") snd = "heal";
  else if (kind == "boot") snd = "boot";
  else if (kind == "spell" || kind == "key") snd = "spell";
  feedback->play(snd, -6.0f, 0.06);
}

void MatchView::_show_cache_taken(const Sim::Event&, Vec2 pos) {
  _puff(MapView::v3(pos, 0.8f), hex(0xFFF2A0), 1.2f);
}

// ---- the battle's news and its end -----------------------------------------------

void MatchView::_announce_event(const Sim::Event& e, Vec2) {
  const std::string kind(e.str("kind"));
  hud->banner(std::string(T::t("ev_" + kind)), hex(0xC77DFF), kind == "runner" ? "monsters/runner" : "");
  feedback->play("reward");
  feedback->say("event_" + kind);
  _event_marker(e);
}

void MatchView::_announce_rampage(const Sim::Event& e, Vec2 pos) {
  if (!_mine(int(e.num_i("squad", -1)))) return;
  hud->banner(std::string(T::t("rampage")), hex(0xFF4A5A));
  feedback->say("rampage");
  _ring_fx(MapView::v3(pos, 0.12f), hex(0xFF4A5A), 0.5f, 4.5f, 0.5f);
}

void MatchView::_announce_flood(const Sim::Event& e, Vec2) {
  // Falls back to the battle's current time when the event carries none.
  _flood_told = e.num("time", sim->time);
  const int sq = int(e.num_i("squad", -1));
  // Three cases: the player's squad, another known squad, or none at all (-1), which gets the text
  // for a flood that nobody started.
  if (_mine(sq)) {
    hud->banner(std::string(T::t("flood_you")), hex(0x7FD8E6));
  } else if (sim->squad(sq)) {
    hud->banner(T::f("flood_by", _squad_name(sq)), hex(0x7FD8E6));
  } else {
    hud->banner(std::string(T::t("flood_self")), hex(0x7FD8E6));
  }
  // With no squad behind the flood there is no winch sound; another squad's winch is played
  // quieter than the player's own.
  if (sim->squad(sq)) feedback->play("winch_done", _mine(sq) ? 0.0f : -7.0f);
  if (!autoplay) feedback->buzz(40);
}

void MatchView::_announce_boss(const Sim::Event&, Vec2 pos) {
  hud->banner(std::string(T::t("boss")), hex(0xD070FF), "monsters/boss");
  feedback->play("boss");
  feedback->say("boss");
  _ring_fx(MapView::v3(pos, 0.12f), hex(0xB040D8), 0.5f, 7.0f, 0.8f);
}

void MatchView::_announce_final(const Sim::Event&, Vec2) {
  hud->banner(std::string(T::t("final")), hex(0x3DDFC0));
  // The music is raised by 7% just while the "nature" setting is off.
  if (!Settings::on("nature")) feedback->music_pitch(1.07f);
  feedback->play("reward");
  if (!autoplay) feedback->buzz(60);
  feedback->say("final");
}

void MatchView::_burst_mine(const Sim::Event&, Vec2) {
  // The burst is placed at the world's origin and ignores the event's own position.
  _puff({0.0f, 2.0f, 0.0f}, hex(0x7CFFE0), 9.0f);
  _ring_fx({0.0f, 0.12f, 0.0f}, hex(0x3DDFC0), 1.0f, 10.0f, 0.7f);
  _shake = 0.7f;
  feedback->play("blast");
  // The crystals are hidden where they stand, with empty entries skipped; without a map view the
  // effects above still play.
  if (map_view)
    for (auto& c : map_view->mine_crystals)
      if (c) c->visible = false;
}

void MatchView::_open_results(const Sim::Event&, Vec2) {
  // If the player's knock-out has already opened the results they are left as they are, but the
  // cheer still runs.
  if (!_results_open) {
    _results_open = true;
    hud->show_results(false);
  }
  _cheer();
}

}  // namespace qv
