// Squad battle: the clock's work. The storm square and its strikes, the map
// events (treasure thief, gem rain, royal chest), the two bosses, the gem mine
// of the final stretch, and the wadi's flood with its dam and sluices.
#include <algorithm>
#include <limits>

#include "core/qmath.hpp"
#include "sim/sim.hpp"

namespace qv {

namespace {

// Drives everything that hangs on the match clock. _timed_events runs the map event, bosses and
// gem mine first, then refreshes storm_radius from storm_plan, which storm_on and in_storm_square
// read. One map event at a time lives in event, with _runner holding the thief while that kind is
// active. The flood works from map.flood_at, which open_dam sets for both the automatic release
// and a finished sluice. Storm and flood damage share the TEAM_STORM source and half-second ticks.
constexpr double NEVER = std::numeric_limits<double>::infinity();

// Leaves without a knock-out: no loot, no credit, no respawn.
void silent_die(Sim& b, Sim::Unit& u) {
  u.alive = false;
  u.camp = -1;
  b.ev_die_silent(u);
}

}  // namespace

// ---- timed events -----------------------------------------------------------

void Sim::_timed_events(double dt) {
  // 1. Map event.
  _update_event(dt);

  // 2. Bosses, at most one a step.
  if (std::size_t(_bosses_spawned) < Defs::BOSS_TIMES.size() &&
      remaining() <= Defs::BOSS_TIMES[std::size_t(_bosses_spawned)]) {
    // Counted before the spawn, so a failed spawn is not tried again. If two times are due
    // together, the second boss comes on the next step.
    ++_bosses_spawned;
    UnitRef boss = _new_monster("boss", map.clear(Vec2(0.0, 5.5), 1.6));
    if (boss) {
      boss->home = boss->pos;
      ev_boss(boss->pos);
    }
  }

  // 3. Gem mine.
  if (remaining() <= Defs::FINAL_STRETCH) {
    if (!mine_open) {
      mine_open = true;
      ev_mine_open();
    }
    if (!mine_done) {
      _mine_timer = count_down(_mine_timer, dt);
      if (_mine_timer <= 0.0) {
        _mine_timer = Defs::MINE_INTERVAL;
        for (int i = 0; i < 2; ++i) _drop("gem", 1, map.centre, 5.5, 2.4);
      }
      // Until this moment gems come in pairs each interval; then forty drop at once and mine_done
      // stops the mine for good.
      if (remaining() <= Defs::MINE_BOOM) {
        mine_done = true;
        for (int i = 0; i < 40; ++i) _drop("gem", 1, map.centre, 9.0, 2.4);
        ev_mine_boom();
      }
    }
  }

  // 4. Storm.
  storm_radius = storm_plan(time)[0];
  // The radius is refreshed on every step, but harm below comes only twice a second.
  if (!storm_on()) return;
  _storm_tick = count_down(_storm_tick, dt);
  if (_storm_tick > 0.0) return;
  _storm_tick = 0.5;
  for (std::size_t i = 0; i < squads.size(); ++i) {
    Squad& s = *squads[i];
    if (!s.alive) continue;
    bool out = false;
    // Read before storm_t changes, so all units of the squad suffer the same ramp in this tick.
    const double ramp = 1.0 + Defs::STORM_RAMP * s.storm_t;
    for (std::size_t j = 0; j < s.units.size(); ++j) {
      Unit& u = *s.units[j];
      if (!u.alive || in_storm_square(u.pos)) continue;
      out = true;
      // The 0.5 turns damage per second into damage per half-second tick.
      _damage(u, u.max_hp * Defs::STORM_DPS * 0.5 * ramp, TEAM_STORM, nullptr);
    }
    // One living fighter outside is enough to raise the squad's exposure. It fades three times as
    // fast as it builds: 6 seconds outside take 2 seconds inside to clear.
    s.storm_t = out ? s.storm_t + 0.5 : std::max(0.0, s.storm_t - 1.5);
  }
  for (std::size_t i = 0; i < monsters.size(); ++i) {
    Unit& mo = *monsters[i];
    // Monsters caught outside vanish at once rather than losing health, bosses included.
    if (mo.alive && !in_storm_square(mo.pos)) silent_die(*this, mo);
  }
}

// ---- storm ------------------------------------------------------------------

std::array<double, 3> Sim::storm_plan(double t) const {
  // The result holds the current half-size of the square, the half-size it is heading for, and the
  // seconds until the next closing starts.
  struct Stage {
    double start, from, to;
  };
  const double full = map.half;
  const double mid = map.bound * Defs::STORM_MID;
  const double low = std::max(Defs::STORM_END_MIN, map.bound * Defs::STORM_END);
  const double last = match_time - Defs::FINAL_STRETCH;
  std::array<Stage, 2> stages{};
  std::size_t n = 0;
  // When the final stretch would begin less than 5 seconds after the first closing ends, both
  // closings merge into one that goes straight to the smallest size.
  if (last < Defs::STORM_FIRST + Defs::STORM_CLOSE + 5.0) {
    stages[n++] = {last, full, low};
  } else {
    stages[n++] = {Defs::STORM_FIRST, full, mid};
    stages[n++] = {last, mid, low};
  }
  double now = full;
  for (std::size_t i = 0; i < n; ++i) {
    const Stage& st = stages[i];
    if (t < st.start)
      return {now, st.start - t < Defs::STORM_WARN ? st.to : now, st.start - t};
    if (t - st.start <= Defs::STORM_CLOSE) {
      // Eases in and out. A quarter of the way through, the share is 0.0625 * 2.5 = 0.156, so a
      // closing from 40 to 20 stands at about 36.9.
      const double k = (t - st.start) / Defs::STORM_CLOSE;
      return {st.from + (st.to - st.from) * k * k * (3.0 - 2.0 * k), st.to, 0.0};
    }
    now = st.to;
  }
  // All closings are over: the size stays and no further start is due.
  return {now, now, NEVER};
}

bool Sim::storm_on() const { return storm_radius < map.half - 0.01; }

bool Sim::in_storm_square(Vec2 p, std::optional<double> half, double margin) const {
  // The larger coordinate decides, so (9, 9) is inside a half-size of 10 although it lies 12.7
  // from the centre. A positive margin makes the test stricter.
  return std::max(m::abs(p.x), m::abs(p.y)) <= half.value_or(storm_radius) - margin;
}

// ---- map events -------------------------------------------------------------

void Sim::_update_event(double dt) {
  if (!opts.tutorial && !opts.trail) _event_timer = count_down(_event_timer, dt);
  if (event.empty()) {
    if (_event_timer <= 0.0 && !final_stretch() && !opts.tutorial) {
      // Restarted when an event begins, so the wait overlaps the event itself; a timer that runs
      // out early waits until event is empty.
      _event_timer = Defs::EVENT_EVERY;
      _start_event();
    }
    return;
  }
  event.left = count_down(event.left, dt);
  bool ends = false;
  if (event.kind == "runner") {
    Unit* thief = _runner && _runner->alive ? _runner.get() : nullptr;
    // The event's position follows the thief while it lives. A thief killed before time runs out
    // ends the event too.
    if (thief) event.pos = thief->pos;
    if (event.left <= 0.0) {
      if (thief) silent_die(*this, *thief);
      ends = true;
    } else if (!thief) {
      ends = true;
    }
  } else if (event.kind == "gem_rain") {
    // The event starts with 3 seconds more than RAIN_TIME, which gives players a warning before
    // the first gem falls.
    if (event.left <= Defs::RAIN_TIME + Defs::DUE) {
      _rain_tick = count_down(_rain_tick, dt);
      if (_rain_tick <= 0.0) {
        _rain_tick = 0.33;
        _drop("gem", 1, event.pos, Defs::RAIN_RADIUS, 0.4);
      }
    }
    ends = event.left <= 0.0;
  } else if (event.kind == "royal_chest") {
    if (event.left <= 0.0) {
      if (event.chest >= 0 && std::size_t(event.chest) < chests.size()) {
        Chest& c = chests[std::size_t(event.chest)];
        if (c.ready) {
          c.ready = false;
          // An unopened royal chest is shut for good when its time is up; -1 says no squad opened
          // it.
          c.timer = NEVER;
          ev_chest_open(c.idx, -1);
        }
      }
      ends = true;
    }
  } else {
    ends = true;
  }
  if (ends) {
    event = MapEvent{};
    _runner.reset();
  }
}

void Sim::_start_event() {
  // 1. The shuffled cycle of kinds.
  if (_event_order.empty()) {
    for (std::string_view k : Defs::EVENT_KINDS) _event_order.emplace_back(k);
    // Shuffles the refilled list, and kinds are then taken from its back, so each entry comes up
    // once before the next refill. The list needs at least one kind because size() - 1 is
    // unsigned.
    for (std::size_t i = _event_order.size() - 1; i >= 1; --i) {
      const std::size_t j = rng.randi() % uint32_t(i + 1);
      std::swap(_event_order[i], _event_order[j]);
    }
  }
  MapEvent ev;
  ev.kind = std::move(_event_order.back());
  _event_order.pop_back();
  if (ev.kind == "runner") {
    UnitRef thief = _new_monster("runner", _free_spot(12.0, 26.0));
    // A failed spawn uses up this kind, and the next try waits for the timer that _update_event
    // has already restarted.
    if (!thief) return;
    thief->roam = thief->pos;
    ev.pos = thief->pos;
    ev.left = Defs::RUNNER_LIFE;
    ev.id = thief->id;
    _runner = thief;
  } else if (ev.kind == "gem_rain") {
    ev.pos = _free_spot(10.0, 24.0);
    ev.left = Defs::RAIN_TIME + 3.0;
  } else {
    Chest c;
    c.royal = true;
    // Must equal the chest's position in chests, because _update_event finds it again by this
    // index.
    c.idx = int(chests.size());
    c.pos = _free_spot(8.0, 22.0);
    c.tier = 2;
    c.ready = true;
    chests.push_back(c);
    ev.pos = c.pos;
    ev.left = 24.0;
    ev.chest = c.idx;
  }
  // Published only once complete. ev has been moved from, so the announcement reads event.
  event = std::move(ev);
  ev_event(event.kind, event.pos, event.chest);
}

Vec2 Sim::_free_spot(double rmin, double rmax) {
  // Tries twelve random points in a ring around the origin, then settles for a cleared point at
  // the inner distance.
  for (int i = 0; i < 12; ++i) {
    const double a = rng.randf_range(0.0, m::TAU);
    const double d = rng.randf_range(rmin, rmax);
    const Vec2 p = Vec2(m::cos(a), m::sin(a)) * d;
    if (!map.blocked(p, 2.0)) return p;
  }
  return map.clear(Vec2(0.0, rmin), 2.0);
}

// ---- the treasure thief -----------------------------------------------------

void Sim::_update_runner(Unit& m, double dt) {
  // 1. Frozen.
  if (m.frozen > 0.0) {
    m.frozen = count_down(m.frozen, dt);
    m.moving = false;
    return;
  }
  // 2. The nearest fighter strictly within 7.5 m.
  m.roam_t = count_down(m.roam_t, dt);
  _units_near(m.pos, 8.5, _seek_scratch);
  Unit* threat = nullptr;
  double best = 0.0;
  for (Unit* b : _seek_scratch) {
    if (!b->alive || b->team < 0) continue;
    const double d = m.pos.distance_to(b->pos);
    // The search reaches 8.5 so that this stricter distance test decides.
    if (d < 7.5 && (!threat || d < best)) threat = b, best = d;
  }
  // 3. Destination.
  if (threat) {
    const Vec2 away = (m.pos - threat->pos).normalized();
    const Vec2 out = m.pos.normalized();
    // Flight is bent back towards the map's centre. A thief at (10, 0) with a threat directly
    // below aims for about (7.3, 5.4) instead of straight up.
    m.roam = m.pos + (away * 0.8 - out * 0.4).normalized() * 6.0;
    // Keeps the flight goal for a moment after the threat is gone, before a new wander goal is
    // drawn.
    m.roam_t = 0.4;
  } else if (m.roam_t <= 0.0 || m.roam.distance_to(m.pos) < 1.0) {
    m.roam = _free_spot(8.0, 28.0);
    m.roam_t = 3.0;
  }
  // 4. Run.
  const Vec2 gap = m.roam - m.pos;
  const double dist = gap.length();
  if (dist > 0.2) {
    const double sp = m.md->speed * (threat ? 1.0 : 0.55);
    const Vec2 dir = gap / dist;
    // The step is capped at the remaining distance so the thief does not overshoot its goal.
    m.pos = map.push_out(m.pos + dir * std::min(sp * dt, dist), m.radius * 0.8);
    m.facing = facing_of(dir);
    m.moving = true;
  } else {
    m.moving = false;
  }
}

// ---- flood ------------------------------------------------------------------

void Sim::_flood(double dt) {
  // 1. Automatic release.
  if (map.flood_clock(time) < -100.0 && time >= _flood_auto_at - MapData::FLOOD_WARN)
    open_dam(-1);
  // 2. Water running.
  if (map.flood_clock(time) >= 0.0) {
    // Counts only while water runs, and gates damage alone; monsters are carried on every step.
    _flood_tick = count_down(_flood_tick, dt);
    const bool hurt = _flood_tick <= 0.0;
    if (hurt) {
      _flood_tick = 0.5;
      for (std::size_t i = 0; i < squads.size(); ++i) {
        Squad& s = *squads[i];
        if (!s.alive) continue;
        for (std::size_t j = 0; j < s.units.size(); ++j) {
          Unit& u = *s.units[j];
          if (u.alive && map.wet(u.pos, time).z >= 0.0)
            _damage(u, u.max_hp * MapData::FLOOD_DPS * 0.5, TEAM_STORM, nullptr);
        }
      }
    }
    for (std::size_t i = 0; i < monsters.size(); ++i) {
      Unit& mo = *monsters[i];
      if (!mo.alive || mo.def_id == "boss") continue;
      const FlowTriple w = map.wet(mo.pos, time);
      if (w.z < 0.0) continue;
      // Assigned, not added, so the current does not build up speed from step to step.
      mo.push = map.carry(mo.pos, w) * MapData::FLOOD_PUSH;
      if (hurt) _damage(mo, mo.max_hp * MapData::FLOOD_DPS_MONSTER * 0.5, TEAM_STORM, nullptr);
    }
  }
  // 3. The loot a passed flood leaves, once per release.
  if (time >= map.flood_at + map.flood_span() && map.flood_at > _flood_paid_at) {
    // Remembers which release was paid out, so the condition stays false until open_dam sets a
    // later flood_at.
    _flood_paid_at = map.flood_at;
    struct Item {
      std::string_view kind;
      int n;
    };
    const bool spell = rng.randf() < 0.4;
    const std::array<Item, 5> loot = {{{"coin", 20},
                                       {"gem", final_stretch() ? 12 : 6},
                                       {"heart", 2},
                                       {"boot", 1},
                                       {"spell", spell ? 1 : 0}}};
    for (const Item& it : loot) {
      for (int i = 0; i < it.n; ++i) {
        const double u = rng.randf();
        const double side = rng.randf() < 0.5 ? 1.0 : -1.0;
        // The exponent shifts loot towards the far end of the flow: a draw of 0.5 lands at 0.66 of
        // its length.
        const Vec2 at = map.flow_point(map.flow_len * m::pow(u, 0.6), side);
        _drop(it.kind, 1, at, 2.6, 0.2);
      }
    }
    ev_flood_left();
  }
}

// Does not check whether the dam may open; _flood and _update_sluice do that first. by is the
// squad index, or -1 for the automatic release.
void Sim::open_dam(int by) {
  map.flood_at = time + MapData::FLOOD_WARN;
  ++flood_count;
  _flood_auto_at = map.dam_full_at() + MapData::FLOOD_IDLE;
  ev_flood(by, map.flood_at);
}

bool Sim::dam_ready() const {
  return !map.flow.empty() && time >= map.dam_full_at() && map.flood_clock(time) < -100.0;
}

void Sim::_update_sluice(Cache& c, double dt) {
  if (!dam_ready()) {
    // The floor of 0.1 keeps the sluice showing as unavailable even when the fill time has passed
    // but a flood is still under way.
    c.cooldown = std::max(0.1, map.dam_full_at() - time);
    c.progress = 0.0;
    return;
  }
  c.cooldown = 0.0;
  Squad* turner = nullptr;
  // The first squad in list order within reach turns it; more squads do not speed it up. Progress
  // belongs to the sluice, so another squad can carry on from where one left off.
  for (const auto& s : squads) {
    if (s->alive && s->started && s->pos.distance_to(c.pos) <= MapData::SLUICE_R) {
      turner = s.get();
      break;
    }
  }
  if (!turner) {
    // Left alone, progress drains as fast as it was gained.
    c.progress = std::max(0.0, c.progress - dt / MapData::SLUICE_TIME);
    return;
  }
  c.progress += dt / MapData::SLUICE_TIME;
  // A hair of slack: ninety ticks of 1/90 must make a whole.
  if (c.progress >= 1.0 - 1e-9) {
    c.progress = 0.0;
    open_dam(turner->idx);
  }
}

}  // namespace qv
