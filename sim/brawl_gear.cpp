// Arena belongings and quick moves: random loot, what a knight may pick up,
// the roll, the healing kit and the four tools.
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "sim/brawl.hpp"

namespace qv {

namespace {

// Rejects NaN and infinity on either axis, so roll and use_tool can fall back to something usable
// instead of carrying a bad vector into positions and facings.
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// _loot reads weights through here both for the total and for the walk down the table. The two
// passes must agree, or the draw could run past the last row without choosing anything.
int Brawl::_odds(const Odds& row) const {
  return row.id == "tool" && twist == "tools" ? row.w * TWIST_TOOL_ODDS : row.w;
}

void Brawl::_loot(Vec2 at, std::string_view forced, int mark) {
  std::string_view id = forced;
  if (id.empty()) {
    int total = 0;
    for (const Odds& r : RELIC_ODDS) total += _odds(r);
    // A weighted draw: n lies in 0 to total - 1, and the first row to push it below zero wins.
    // With weights 3 and 2, n = 3 becomes 0 after the first row and -2 after the second, so the
    // second is taken. The total must be above zero for the modulo.
    int n = int(rng.randi() % uint32_t(total));
    for (const Odds& r : RELIC_ODDS) {
      n -= _odds(r);
      if (n < 0) {
        id = r.id;
        break;
      }
    }
  }
  if (id == "kit") {
    _gem(at, 2.5 + rng.randf() * 2.0, mark, "heart");
  } else if (id == "tool") {
    // The speed is drawn in its own statement because C++ leaves the order of argument evaluation
    // open. With both draws inside the call, the same seed could give different loot under another
    // compiler.
    const double speed = 2.5 + rng.randf() * 2.0;
    _gem(at, speed, mark, "tool", TOOLS[rng.randi() % TOOLS.size()]);
  } else {
    _gem(at, 2.5 + rng.randf() * 2.0, mark, "relic", id);
  }
}

// _gems asks this before choosing a taker, so a knight with no room leaves the pickup for others.
// An id missing from RELICS can be taken by nobody.
bool Brawl::can_take(const Hero& h, const Pickup& p) const {
  if (p.kind == "heart") return h.kits < KITS_MAX;
  if (p.kind == "tool") return h.tool.empty();
  if (p.kind == "relic") {
    // Armor is a pool of up to three plates, not a count. A knight missing one point or less is
    // refused, so a plate isn't spent on a scratch.
    if (p.spell == "armor") return h.armor < ARMOR * 3.0 - 1.0;
    for (std::size_t i = 0; i < RELICS.size(); ++i)
      if (RELICS[i].id == p.spell) return h.relics[i] < RELICS[i].cap;
    return false;
  }
  return true;
}

double Brawl::roll_wait(const Hero& h) const {
  const double wait = h.oath == "wind" ? OATH_ROLL_CD : ROLL_CD;
  // The twist scales the wait by a ratio, so the wind oath keeps its proportion. For other knights
  // the result is simply TWIST_ROLL_CD.
  return twist == "light_feet" ? wait * TWIST_ROLL_CD / ROLL_CD : wait;
}

bool Brawl::can_roll(int idx) const {
  const Hero* h = hero(idx);
  if (!h || !h->unit || !h->alive || h->down || over || !h->is_knight()) return false;
  return h->unit->frozen <= 0.0 && h->roll_cd <= 0.0 && h->rolling <= 0.0 && !airborne(*h) &&
         !h->wading;
}

bool Brawl::roll(int idx, Vec2 dir) {
  if (!can_roll(idx)) return false;
  Hero& h = *hero(idx);
  // The given direction comes first, then the current movement, then the facing. The 0.1 limits
  // keep a nearly zero vector from being normalised into a meaningless heading.
  Vec2 way = finite(dir) && dir.length() > 0.1 ? dir
             : h.move.length() > 0.1           ? h.move
                                               : facing_dir(h.unit->facing);
  h.roll_dir = way.normalized();
  h.rolling = ROLL_TIME;
  h.roll_cd = roll_wait(h);
  h.unit->facing = facing_of(h.roll_dir);
  h.rolls += 1;
  _emit("roll").set("hero", idx).set("id", h.unit->id).set("pos", h.unit->pos).set("dir",
                                                                                    h.roll_dir);
  return true;
}

bool Brawl::can_kit(int idx) const {
  const Hero* h = hero(idx);
  if (!h || !h->unit || !h->alive || h->down || over) return false;
  // Refusing at full health saves the kit, and the mending test stops a second one from being
  // spent while the first still works.
  return h->kits > 0 && h->mending <= 0.0 && h->unit->hp < h->unit->max_hp && !airborne(*h);
}

bool Brawl::use_kit(int idx) {
  if (!can_kit(idx)) return false;
  Hero& h = *hero(idx);
  h.kits -= 1;
  // No health is added here; this only starts the mending clock.
  h.mending = KIT_TIME;
  _emit("kit").set("hero", idx).set("id", h.unit->id).set("pos", h.unit->pos);
  return true;
}

bool Brawl::can_tool(int idx) const {
  const Hero* h = hero(idx);
  if (!h || !h->unit || !h->alive || h->down || over) return false;
  return !h->tool.empty() && h->unit->frozen <= 0.0 && !airborne(*h);
}

bool Brawl::use_tool(int idx, Vec2 aim) {
  if (!can_tool(idx)) return false;
  Hero& h = *hero(idx);
  // A moved-from string has no guaranteed content, so the clear is needed: can_tool and can_take
  // both read an empty tool as a free hand.
  const std::string what = std::move(h.tool);
  h.tool.clear();
  h.tools_used += 1;
  const Vec2 pos = h.unit->pos;
  BattleEvent ev("tool");
  ev.set("what", what).set("hero", idx).set("id", h.unit->id).set("pos", pos);
  if (what == "smoke") {
    clouds.push_back(Cloud{pos, SMOKE_TIME, idx});
    ev.set("radius", SMOKE_R).set("time", SMOKE_TIME);
  } else if (what == "flask") {
    static constexpr Move FLASK{.kind = "lob", .range = FLASK_RANGE, .dmg = FLASK_DMG,
                                .speed = 10.0, .width = 0.3, .proj = "flask"};
    // A non-finite aim is passed on as the zero vector.
    const Aim a = _aimed(h, finite(aim) ? aim : Vec2{}, FLASK_RANGE);
    ShotRef s = _shot(h, FLASK, a.dir, 0.5);
    s->lob = true;
    s->amb = false;
    s->from = s->pos = pos;
    // Strength scales the distance, so a strength of 0.5 lands the flask at half of FLASK_RANGE.
    s->to = pos + a.dir * (FLASK_RANGE * a.strength);
    s->dur = FLASK_FLIGHT;
    s->radius = FLASK_R;
    h.unit->facing = facing_of(a.dir);
    h.unit->attack_seq += 1;
    h.quiet = 0.0;
    h.reveal = REVEAL;
    _emit("lob")
        .set("id", s->id)
        .set("to", s->to)
        .set("radius", s->radius)
        .set("time", s->dur)
        .set("team", s->team);
    ev.set("to", s->to).set("radius", FLASK_R).set("time", FLASK_FLIGHT);
  } else if (what == "snare") {
    const int64_t id = _next_id++;
    snares.push_back(Snare{id, pos, SNARE_TIME, idx});
    ev.set("snare", id);
  } else if (what == "horn") {
    int heard = 0;
    for (std::size_t i = 0; i < knights.size(); ++i) {
      Hero& o = *knights[i];
      if (!o.alive || !o.unit || friends(h.team, o.team)) continue;
      if (o.unit->pos.distance_squared_to(pos) > HORN_R * HORN_R) continue;
      // Taking the larger value means the horn can lengthen a reveal that is already running but
      // never cut it short.
      o.reveal = std::max(o.reveal, HORN_TIME);
      ++heard;
    }
    h.haste = std::max(h.haste, HORN_HASTE);
    ev.set("radius", HORN_R).set("heard", heard);
  }
  // Pushed last because each branch above adds its own fields to the event.
  events.push_back(std::move(ev));
  return true;
}

bool Brawl::in_smoke(Vec2 p) const {
  for (const Cloud& c : clouds)
    if (p.distance_squared_to(c.c) <= SMOKE_R * SMOKE_R) return true;
  return false;
}

double Brawl::wind_reach() const { return mode == "last" ? WIND_FAR : MapData::DUNE_FAR; }

}  // namespace qv
