// Trail run: boon offers, blessings, the storm strike, the raid, the bag and
// its multiplier.
#include <algorithm>
#include <cstdio>

#include "core/qmath.hpp"
#include "sim/trail_ground.hpp"
#include "sim/trail_run.hpp"

namespace qv {

// ---- the bag ---------------------------------------------------------------------

int TrailRun::bag() const {
  // The count starts as coins plus four per gem, then takes the chapter's loot factor, then half
  // again on a "frail" day; only the last step rounds, downward. With 37 coins, 2 gems and loot
  // 1.5: 45 becomes 67.5, a tenth is 6.75, and the bag holds 6. On a "frail" day it is 101.25, so
  // 10.
  const Sim::Squad& s = me();
  double v = double(s.coins + GEM_WORTH * s.gems) * chapter->loot;
  if (daily == "frail") v *= 1.5;
  // A hair of slack: a tenth of a whole count must not land just under it.
  return int(m::floor(v * BAG_RATE + 1e-9));
}

// The clamp keeps the index inside MULT whatever the camp count: no camp passed gives 1.5, one
// gives 2, two or more give 3.
double TrailRun::mult() const { return MULT[std::size_t(std::clamp(camps_passed, 0, 2))]; }

int TrailRun::score() const { return stage * 100 + bag(); }

std::string TrailRun::mult_text(double v) {
  char buf[32];
  // Whole values drop the decimal, so 2.0 reads "×2" while 1.5 reads "×1.5".
  if (v == m::floor(v)) {
    std::snprintf(buf, sizeof buf, "×%d", int(v));
  } else {
    std::snprintf(buf, sizeof buf, "×%.1f", v);
  }
  return buf;
}

int TrailRun::count(std::string_view id) const {
  int n = 0;
  for (const auto& u : me().units)
    if (u->alive && !u->fused && u->def_id == id) ++n;
  return n;
}

std::string TrailRun::twin_target() {
  // Each id is listed once, so three of one kind are no likelier to be drawn than a single one of
  // another.
  std::vector<std::string> ids;
  for (const auto& u : me().units)
    if (u->alive && !u->fused && std::find(ids.begin(), ids.end(), u->def_id) == ids.end())
      ids.push_back(u->def_id);
  if (ids.empty()) return "";
  return ids[std::size_t(sim.rng.randi_range(0, int64_t(ids.size()) - 1))];
}

// Boons are joined in offer order because a choice is an index into that list. Two picks at stage
// 3 might give "3|boon|2|1|3|fighter:ghoul,bless:might".
std::string TrailRun::offer_key() const {
  std::string k = std::to_string(stage) + "|" + state + "|" + std::to_string(picks_left) + "|" +
                  std::to_string(rerolls) + "|" + std::to_string(paid_left) + "|";
  for (std::size_t i = 0; i < boons.size(); ++i) {
    if (i) k += ",";
    k += boons[i].type + ":" + boons[i].id;
  }
  return k;
}

// ---- offers ---------------------------------------------------------------------------

std::vector<std::string> TrailRun::_pool() const {
  std::vector<std::string> pool;
  // The player's own list comes first, then the battle's; unknown ids are dropped before the
  // starters are tried as a last resort. Order matters as well as content: _roll_boons draws an
  // index into this list, so sorting it would change replays.
  auto h = sim.humans.find(player);
  if (h != sim.humans.end()) pool = h->second.allowed;
  if (pool.empty()) pool = sim.opts.allowed;
  pool.erase(std::remove_if(pool.begin(), pool.end(), [](const std::string& id) { return !Defs::UNITS.has(id); }),
             pool.end());
  if (pool.empty())
    for (auto id : TrailRules::STARTERS) pool.emplace_back(id);
  if (rescued && !captive.empty() && std::find(pool.begin(), pool.end(), captive) == pool.end())
    pool.push_back(captive);
  return pool;
}

void TrailRun::_offer() {
  boons = _roll_boons();
  // Stages up to 8 grant two picks from the same offer, later ones a single pick.
  picks_left = stage <= EVEN_BOONS_TO ? EARLY_PICKS : 1;
  state = "boon";
  state_t = 0.0;
  // The battle stands still while the offer is open; pick sets the speed back to 1 once the last
  // pick is spent.
  _speed(0.0);
  feel("card");
  sfx("card", -2.0);
  if (boons.empty()) {
    // Nothing could be dealt: the run goes on rather than wait on an empty offer.
    picks_left = 0;
    _speed(1.0);
    _begin_stage();
  }
}

std::vector<TrailRun::Boon> TrailRun::_roll_boons() {
  Rng& rng = sim.rng;
  const std::vector<std::string> pool = _pool();
  const int living = _living();
  const bool full = living >= MAX_UNITS;
  std::vector<Boon> out;
  auto add = [&](Boon b) {
    if (std::find(out.begin(), out.end(), b) == out.end()) out.push_back(std::move(b));
  };
  // One of the squad's own, most of the time.
  std::vector<std::string> mine;
  for (const std::string& id : pool)
    if (count(id) > 0) mine.push_back(id);
  int fighters = 0;
  if (!mine.empty()) {
    if (rng.randf() < 0.7) {
      const std::string& id = mine[std::size_t(rng.randi_range(0, int64_t(mine.size()) - 1))];
      // A full squad takes a fighter only when it already has FUSE_COUNT - 1 unfused ones of that
      // id, so the newcomer completes a fusion. The draws above are spent even when this test
      // refuses.
      if (!full || count(id) >= Defs::FUSE_COUNT - 1) {
        add({"fighter", id});
        ++fighters;
      }
    }
  }
  // Repeats and refused blessings use up a turn without adding a boon. The cap of 80 ends the
  // search when too few choices remain, so an offer can hold fewer than three boons, or none.
  for (int draws = 0; out.size() < 3 && draws < 80; ++draws) {
    const double r = rng.randf();
    // With fewer than four living, fighters are forced until two have been counted; after that,
    // and with four living, the chance is 0.5. From five to eight it is 0.3, and a full squad gets
    // none here.
    const bool fighter = ((living < 5 ? r < 0.5 : r < 0.3) || (living < 4 && fighters < 2)) && !full;
    if (fighter) {
      const std::string& id = pool[std::size_t(rng.randi_range(0, int64_t(pool.size()) - 1))];
      // Counted before add, so a repeat that add drops still counts toward the two forced
      // fighters.
      ++fighters;
      add({"fighter", id});
      continue;
    }
    const std::string_view b = DEALT[std::size_t(rng.randi_range(0, int64_t(DEALT.size()) - 1))];
    const Blessing* row = blessing(b);
    if (me().blessing(b) >= row->max) continue;
    // This test itself spends a generator draw whenever a target exists, though the id is thrown
    // away. Moving or caching it would shift every later draw of the run.
    if (b == "twin" && twin_target().empty()) continue;
    add({"bless", std::string(b)});
  }
  return out;
}

bool TrailRun::pick(int i) {
  if (state != "boon" || i < 0 || std::size_t(i) >= boons.size()) return false;
  // Copied, not referenced, because the erase on the next line would invalidate it. Later boons
  // move down one index for the second pick.
  const Boon b = boons[std::size_t(i)];
  boons.erase(boons.begin() + i);
  --picks_left;
  _take(b);
  if (picks_left > 0) {
    // The first pick may have filled the squad, so fighters that could no longer complete a fusion
    // leave the offer. If that empties it, the remaining pick is forfeited and the stage begins.
    if (_living() >= MAX_UNITS) {
      boons.erase(std::remove_if(boons.begin(), boons.end(),
                                 [&](const Boon& o) {
                                   return o.type == "fighter" && count(o.id) < Defs::FUSE_COUNT - 1;
                                 }),
                  boons.end());
    }
    if (!boons.empty()) {
      state_t = 0.0;
      return true;
    }
  }
  picks_left = 0;
  _speed(1.0);
  _begin_stage();
  return true;
}

bool TrailRun::reroll(bool paid) {
  if (state != "boon") return false;
  if (paid) {
    if (paid_left <= 0) return false;
    --paid_left;
  } else {
    if (rerolls <= 0) return false;
    --rerolls;
  }
  // The whole offer is replaced, even after a first pick; picks_left stays as it was.
  boons = _roll_boons();
  feel("card");
  sfx("card", -2.0);
  return true;
}

void TrailRun::_take(const Boon& b) {
  Sim::Squad& s = me();
  if (b.type == "fighter") {
    sim._add_unit(s, b.id);
    say("unit_" + b.id, 0.2);
  } else if (b.id == "feast") {
    for (const auto& u : s.units)
      if (u->alive) u->hp = u->max_hp;
    sim.ev_spell("heal", s.pos, 3.0, s.idx);
  } else if (b.id == "twin") {
    // The target is drawn anew here, so it need not be the id found while rolling the offer. Only
    // the first matching fighter is fused.
    const std::string id = twin_target();
    for (std::size_t i = 0; i < s.units.size(); ++i) {
      Sim::UnitRef u = s.units[i];
      if (u->alive && !u->fused && u->def_id == id) {
        sim.fuse_one(s, u);
        say("unit_" + id, 0.2);
        break;
      }
    }
  } else if (const Blessing* row = blessing(b.id)) {
    s.bless[b.id] = std::min(row->max, s.blessing(b.id) + 1);
    if (b.id == "vigor") {
      for (const auto& u : s.units) {
        if (!u->alive) continue;
        // The gain is taken from the old maximum, so it must come before the maximum grows: 40 of
        // 100 becomes 65 of 125.
        u->hp += 0.25 * u->max_hp;
        u->max_hp *= 1.25;
        u->hp = std::min(u->hp, u->max_hp);
      }
    }
  }
  feel("reward");
  sfx("reward", -2.0);
}

// ---- the storm strike --------------------------------------------------------------------

void TrailRun::_storm(double dt) {
  Sim::Squad& s = me();
  const int n = s.blessing("storm");
  if (!s.alive || n <= 0) return;
  storm_t -= dt;
  if (storm_t > 0.0) return;
  // The interval shrinks with the level: 5.5 s, 2.75 s, then about 1.83 s. It restarts before the
  // target search, so a strike that finds no monster is skipped, not held ready.
  storm_t = 5.5 / n;
  Sim::UnitRef cap = Sim::captain_of(s);
  if (!cap) return;
  const Sim::Unit* near = nullptr;
  for (const auto& m : sim.monsters)
    if (m->alive && m->team == Sim::TEAM_MONSTER &&
        (!near || s.pos.distance_squared_to(m->pos) < s.pos.distance_squared_to(near->pos)))
      near = m.get();
  if (!near) return;
  Sim::Blast b;
  b.timer = 0.35;
  // The spot is fixed now and the blast lands 0.35 s later; the warning ring repeats the same
  // position, radius and delay, so these must change together.
  b.pos = near->pos;
  b.radius = 2.2;
  b.dmg = 260.0 * boost();
  b.team = s.idx;
  b.src = cap;
  b.fx = "quake";
  sim.delayed.push_back(std::move(b));
  sim.emit("warn")
      .set("kind", "ring")
      .set("pos", near->pos)
      .set("radius", 2.2)
      .set("delay", 0.35)
      .set("mine", true);
}

// ---- the raid ---------------------------------------------------------------------------------

void TrailRun::_raid() {
  // The raider index doubles as the mark that the raid has already come.
  if (!raid_cfg || raider >= 0) return;
  const Raider& rc = *raid_cfg;
  Sim::Squad& s = me();
  // 1. The spot.
  const Vec2 at = s.pos.length() > 2.0 ? (Vec2() - s.pos).normalized() * 10.0 : Vec2(0.0f, -9.0f);
  // 2. The squad's measure.
  int living = 0, heroes = 0, levels = 0;
  for (const auto& u : s.units) {
    if (!u->alive) continue;
    ++living;
    if (u->fused) ++heroes;
    levels += u->level;
  }
  // 3. As many raiders as fighters, heroes matched one for one.
  std::vector<std::pair<std::string, bool>> rows;
  const std::size_t want = std::size_t(std::max(1, living));
  for (const auto& [id, hero] : rc.units) {
    if (rows.size() >= want) break;
    // A listed hero enters as one only while the squad has fused fighters left to match; the rest
    // come as ordinary fighters.
    const bool h = hero && heroes > 0;
    if (h) --heroes;
    rows.emplace_back(id, h);
  }
  // 4. Level.
  const int mean = living > 0 ? int(m::round(double(levels) / living)) : 1;
  // The raiders' level never exceeds the squad's rounded mean: levels 3, 4 and 4 average 3.67, so
  // a level 6 raider enters at 4, while a level 2 one stays at 2.
  const int level = std::min(rc.level, std::max(1, mean));
  // 5. In.
  raider = sim.add_raider(rc.name, rows, level, at).idx;
  banner(rc.revenge ? "tr_revenge_on" : "tr_raid", Json::array({rc.name}), "#FF8A6A");
  sfx("boss", -2.0);
}

void TrailRun::_steer_raider() {
  Sim::Squad* rd = _raider();
  Sim::Squad& s = me();
  if (!rd || !rd->alive || !s.alive) return;
  const Vec2 d = s.pos - rd->pos;
  const double dist = d.length();
  // Within 2.4 units a zero direction halts the raider instead of pushing it into the squad; the
  // power is tried from 7 units inward.
  sim.set_move(rd->idx, dist > 2.4 ? d.normalized() : Vec2());
  if (dist <= 7.0 && sim.power_ready(*rd, 0)) sim.use_power(rd->idx, d.normalized(), 0);
}

}  // namespace qv
