// Trail run: creation, the states and their update, stages, waves, the
// fight, the boss, camps, the fall, the end and autoplay.
#include "sim/trail_run.hpp"

#include <algorithm>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "sim/trail_ground.hpp"

namespace qv {

namespace {

bool is_boss(const Sim::Unit& u) { return u.md && u.md->size == "boss"; }

std::string_view special_of(int stage) {
  for (const auto& s : TrailRun::SPECIAL)
    if (s.stage == stage) return s.mode;
  return "";
}

}  // namespace

// ---- creation -----------------------------------------------------------------

const TrailRun::Chapter& TrailRun::chapter_row(int64_t c) {
  // The clamp keeps the index inside the table, so a chapter of 0 or 99 from the settings gives
  // the first or the last row.
  return CHAPTERS[std::size_t(TrailRules::chapter_of(c) - 1)];
}

const TrailRun::Blessing* TrailRun::blessing(std::string_view id) {
  for (const auto& b : BLESS)
    if (b.id == id) return &b;
  return nullptr;
}

// Reads the settings leniently: an unknown curse, captive or fighter is passed over and the run
// goes on without it. A raider left with no valid fighter gets one "sayyaf", so a raid has
// somebody to meet.
TrailRun::TrailRun(Sim& s, int p, Json c) : sim(s), player(p), cfg(std::move(c)) {
  if (!cfg.is_object()) cfg = Json::object();
  if (!sim.squad(player)) {
    log::f("TRAIL", "no squad %d in the battle; the run takes squad 0", player);
    player = 0;
  }
  // me() hands out _none when the battle has no such squad; being dead, it fails the alive tests
  // made throughout the run.
  _none.alive = false;
  chapter = &chapter_row(json_int(cfg, "chapter", 1));
  const std::string d = json_str(cfg, "daily", "");
  if (TrailRules::is_curse(d)) daily = d;
  const std::string cap = json_str(cfg, "captive", "");
  if (Defs::UNITS.has(cap)) captive = cap;
  const Json& r = json_obj(cfg, "raider");
  if (!r.empty()) {
    Raider rd;
    rd.name = json_str(r, "name", rd.name);
    for (const Json& row : json_list(r, "units")) {
      if (!row.is_array() || row.empty() || !row[0].is_string()) continue;
      const std::string id = row[0].get<std::string>();
      if (!Defs::UNITS.has(id)) continue;
      rd.units.emplace_back(id, row.size() > 1 && row[1].is_boolean() && row[1].get<bool>());
    }
    if (rd.units.empty()) rd.units.emplace_back("sayyaf", false);
    rd.level = int(std::clamp<int64_t>(json_int(r, "level", 1), 1, Defs::MAX_LEVEL));
    rd.revenge = json_bool(r, "revenge");
    raid_cfg = std::move(rd);
  }
  if (daily == "glass" && sim.squad(player)) me().bless["might"] = 2;
}

TrailRun::~TrailRun() = default;

Json TrailRun::sim_opts(const Json& cfg, const std::vector<std::string>& allowed,
                        const std::map<std::string, int>& levels) {
  Json o = Json::object();
  o["solo"] = true;
  o["trail"] = true;
  o["allowed"] = allowed;
  Json lv = Json::object();
  for (const auto& [id, n] : levels) lv[id] = n;
  o["levels"] = lv;
  o["bot_level"] = 1;
  // Reads the chapter with the same default and clamp as the constructor, so the battle's map
  // matches the run's chapter.
  o["map"] = std::string(chapter_row(json_int(cfg, "chapter", 1)).map);
  return o;
}

// ---- readers ----------------------------------------------------------------------

Sim::Squad& TrailRun::me() const {
  Sim::Squad* s = sim.squad(player);
  return s ? *s : _none;
}

double TrailRun::boost_at(int st, double hard) {
  // Growth steepens after stage 10. Stage 15 at hard 1.0: 1 + 0.11 × 14 + 0.07 × 5 = 2.89.
  return (1.0 + 0.11 * (st - 1) + 0.07 * std::max(0, st - 10)) * hard;
}
double TrailRun::boost() const { return boost_at(stage, chapter->hard); }

double TrailRun::wave_budget(int st, bool swarm) {
  // Stage 12: 2.4 + 22.8 + 2.4 = 27.6, or 41.4 with the swarm curse. _begin_stage() divides this
  // among the stage's waves.
  const double b = 2.4 + 1.9 * st + 1.2 * std::max(0, st - 10);
  return swarm ? b * 1.5 : b;
}
int TrailRun::wave_parts(int st) { return st >= 13 ? 3 : st >= 4 ? 2 : 1; }

double TrailRun::ring() const { return ground ? ground->ring : 0.0; }

// Counts living bodies of the monster team. The cage is on the crate team, so leaving it shut does
// not hold up a clear, and announced monsters count once they have stepped in.
int TrailRun::foes() const {
  int n = 0;
  for (const auto& m : sim.monsters)
    if (m->alive && m->team == Sim::TEAM_MONSTER) ++n;
  return n;
}

int TrailRun::_living() const {
  int n = 0;
  for (const auto& u : me().units)
    if (u->alive) ++n;
  return n;
}

Sim::UnitRef TrailRun::_unit(int64_t id) const {
  // -1 stands for "no unit" in _boss and cage_id.
  if (id < 0) return nullptr;
  for (const auto& m : sim.monsters)
    if (m->id == id) return m;
  return nullptr;
}

Sim::Squad* TrailRun::_raider() const { return raider >= 0 ? sim.squad(raider) : nullptr; }

// ---- cues -----------------------------------------------------------------------------

Json& TrailRun::cue(std::string_view kind) {
  // The returned reference points into the array, so a cue must be filled in before the next one
  // is added.
  cues.push_back(Json{{"c", kind}});
  return cues.back();
}
void TrailRun::sfx(std::string_view name, double db) {
  Json& c = cue("sfx");
  c["n"] = name;
  c["db"] = db;
}
void TrailRun::feel(std::string_view n) { cue("feel")["n"] = n; }
void TrailRun::say(std::string_view n, double gap) {
  Json& c = cue("say");
  c["n"] = n;
  c["gap"] = gap;
}
void TrailRun::banner(std::string_view key, Json args, std::string_view col) {
  Json& c = cue("banner");
  c["key"] = key;
  c["args"] = std::move(args);
  c["col"] = col;
}
void TrailRun::feed(std::string_view key, Json args) {
  Json& c = cue("feed");
  c["key"] = key;
  c["args"] = std::move(args);
}
// emplace() reports true for a first insertion, so a hint keyed by this name is shown once in a
// run.
bool TrailRun::tell_once(std::string_view what) { return _told.emplace(what).second; }

Json TrailRun::take_cues() {
  Json out = std::move(cues);
  // A moved-from value is not to be relied on, so cues is made an empty array again.
  cues = Json::array();
  return out;
}

void TrailRun::_speed(double v) {
  speed = v;
  // Goes up even when the value stays the same, so a reader can tell that the speed was set again.
  ++speed_n;
}

// ---- the frame --------------------------------------------------------------------------

void TrailRun::frame(double dt, int max_steps) {
  // Time is gathered here and spent in whole ticks. At speed 0 the battle takes no new time, while
  // update() below still gets the real dt.
  _acc += dt * speed;
  int n = 0;
  while (_acc >= Defs::TICK && n < max_steps) {
    _acc -= Defs::TICK;
    ++n;
    sim.step(Defs::TICK);
    for (std::size_t i = 0; i < sim.events.size(); ++i) event(sim.events[i]);
    sim.events.clear();
  }
  // Drops the backlog of a long stall. From an empty store, a frame worth five ticks with
  // max_steps 3 runs three, keeps one and loses the fifth.
  _acc = std::min(_acc, Defs::TICK);
  update(dt, speed);
}

void TrailRun::update(double dt, double scale) {
  if (!m::is_finite(dt) || dt < 0.0) dt = 0.0;
  if (!m::is_finite(scale) || scale < 0.0) scale = 0.0;
  // Two clocks: ground, fight and seconds use scaled time; state_t and _slow use real time. That
  // is why the waits in camp and down, where speed is 0, still pass.
  const double sdt = dt * scale;
  state_t += dt;
  if (ground) ground->update(sdt);
  if (_slow > 0.0) {
    _slow -= dt;
    // The state test keeps the end of the slow motion from restarting a battle that has since been
    // stopped or has ended.
    if (_slow <= 0.0 && (state == "fight" || state == "loot")) _speed(1.0);
  }
  if (state == "start") {
    if (me().started) {
      const int at = int(json_int(cfg, "start", 0));
      // Later starts are limited to the last stage. _start_from() must run before _begin_stage(),
      // which counts the stage up.
      if (at > 1) _start_from(std::min(at, STAGES));
      _begin_stage();
    }
  } else if (state == "intro") {
    if (state_t >= (stage == STAGES ? 2.3 : 1.1)) {
      state = "fight";
      // A stage entered from a camp still has speed 0 here and would not move without this.
      if (speed != 1.0) _speed(1.0);
      _call_wave();
      if (mode == "treasure") _scatter_treasure();
      if (stage == RAID_STAGE && raid_cfg) _raid();
    }
  } else if (state == "fight") {
    seconds += sdt;
    _fight(sdt);
  } else if (state == "loot") {
    if (state_t >= 0.9) _after_loot();
  }
  if (json_bool(cfg, "auto")) autoplay();
}

void TrailRun::_start_from(int at) {
  // One short of the target, since _begin_stage() adds one: a start at 11 sets 10.
  stage = at - 1;
  camps_passed = 0;
  for (int c : CAMPS)
    if (c < at) ++camps_passed;
  Sim::Squad& s = me();
  for (const Json& row : json_list(cfg, "squad")) {
    if (row.is_string()) {
      sim._add_unit(s, row.get<std::string>());
    } else if (row.is_array() && !row.empty() && row[0].is_string()) {
      sim._add_unit(s, row[0].get<std::string>(), row.size() > 1 && row[1].is_boolean() && row[1].get<bool>());
    }
  }
  s.bless["might"] = 2;
  s.bless["vigor"] = 2;
  s.bless["haste"] = 1;
}

// ---- stages and waves -------------------------------------------------------------------------

void TrailRun::_begin_stage() {
  // 1. The stage.
  ++stage;
  state = "intro";
  state_t = 0.0;
  waves.clear();
  _roster.clear();
  // Remembers who is alive at the start of the stage; _rise() rebuilds the squad from this list,
  // so fighters gained later in the stage are not in it.
  for (const auto& u : me().units)
    if (u->alive) _roster.emplace_back(u->def_id, u->fused);
  // 2. Mode and ground.
  mode.assign(special_of(stage));
  mode_t = 0.0;
  if (!ground) ground = std::make_unique<TrailGround>(*this);
  // The mode must be set before this, as it decides the layout, and the waves come after it, as
  // _spots() asks the map for places clear of the new props.
  ground->begin_stage(stage, mode);
  // 3. Cues.
  if (stage == STAGES) {
    cue("card");
  } else if (mode == "dark") {
    banner("tr_mode_dark", Json::array(), "#C9A8FF");
  } else if (mode == "treasure") {
    banner("tr_mode_treasure", Json::array(), "#FFD23F");
  } else if (mode == "survive") {
    banner("tr_mode_survive", Json::array(), "#FF8A6A");
  } else {
    banner("tr_stage", Json::array({stage, STAGES}), "#FFE9A8");
  }
  sfx(stage == STAGES ? "boss" : "whoosh", -4.0);
  // 4. Waves.
  if (stage == STAGES) {
    waves.push_back(_spots({std::string(chapter->boss)}));
  } else if (mode == "treasure") {
    // No wave is queued for a treasure stage; _timed() ends it when mode_t runs out.
    mode_t = TREASURE_SECONDS;
  } else if (mode == "survive") {
    mode_t = SURVIVE_SECONDS;
    _refill = 0.0;
    // A third of the basic budget, as refills follow: stage 8 opens with 17.6 / 3 = 5.87.
    waves.push_back(_spots(_buy((2.4 + 1.9 * stage) / 3.0)));
  } else if (stage == 10) {
    waves.push_back(_spots({"giant", "charger", "slinger", "slinger"}));
  } else if (stage == 15) {
    waves.push_back(_spots({"giant", "giant", "bomber", "bomber", "bomber"}));
  } else if (stage == RAID_STAGE && raid_cfg) {
    waves.push_back(_spots({"ghoul", "ghoul", "ghoul"}));
  } else {
    const int parts = wave_parts(stage);
    const double each = wave_budget(stage, daily == "swarm") / parts;
    for (int i = 0; i < parts; ++i) waves.push_back(_spots(_buy(each)));
  }
  // 5. The captive's cage.
  if (stage == CAGE_STAGE && !captive.empty()) {
    cue("captive")["id"] = captive;
    // _lay() keeps props away from this point. The crate team set below leaves the cage out of
    // foes().
    Sim::UnitRef c = sim._new_monster("cage", sim.map.clear(Vec2(0.0f, -6.0f), 1.2));
    if (c) {
      c->team = Sim::TEAM_CRATE;
      cage_id = c->id;
    }
    feed("tr_cage_hint", Json::array({Json{{"unit", captive}}}));
  }
}

std::vector<std::string> TrailRun::_buy(double budget) {
  std::vector<const Cost*> offer;
  for (const Cost& c : COST)
    if (c.from <= stage) offer.push_back(&c);
  std::vector<std::string> out;
  // A draw too dear for what is left buys nothing but still counts, so 60 draws bound the loop
  // when no offer fits. The list also stops at 14, and an empty one gets a ghoul so that a wave
  // has somebody in it.
  for (int draws = 0; budget >= 1.0 && draws < 60 && out.size() < 14 && !offer.empty(); ++draws) {
    const Cost& c = *offer[std::size_t(sim.rng.randi_range(0, int64_t(offer.size()) - 1))];
    if (c.price <= budget) {
      out.emplace_back(c.kind);
      budget -= c.price;
    }
  }
  if (out.empty()) out.emplace_back("ghoul");
  return out;
}

// Picks a place for each monster when the wave is made. The waves queued by _begin_stage() are
// thus measured from where the squad stood then, not from where it stands when they are called.
TrailRun::Wave TrailRun::_spots(const std::vector<std::string>& kinds) {
  Rng& rng = sim.rng;
  const Vec2 me_at = me().pos;
  const double turn = rng.randf_range(0.0, m::TAU);
  Wave w;
  for (const std::string& k : kinds) {
    bool found = false;
    Vec2 at;
    for (int tries = 0; tries < 12 && !found; ++tries) {
      const double a = turn + rng.randf_range(0.0, m::TAU);
      const double f = rng.randf_range(0.75, 1.0);
      const Vec2 p = Vec2(13.0 * m::cos(a), 9.0 * m::sin(a)) * f;
      // Twelve tries to land more than 8 from the squad on a 13 by 9 ellipse, or a little inside
      // it.
      if (p.distance_to(me_at) > 8.0) {
        at = sim.map.clear(p, 0.8);
        found = true;
      }
    }
    if (!found) {
      // The fallback is 9 from the centre on the side away from the squad: for a squad at (10, 0)
      // that is (-9, 0), for one at the centre (9, 0).
      const Vec2 d = (Vec2() - me_at).normalized();
      at = (d.length_squared() > 0.0 ? d : Vec2(1.0f, 0.0f)) * 9.0;
    }
    w.push_back({k, at});
  }
  return w;
}

void TrailRun::_call_wave() {
  if (waves.empty()) return;
  Wave w = std::move(waves.front());
  waves.erase(waves.begin());
  // Elites, drawn without repeats.
  std::vector<bool> elite(w.size(), false);
  // In a survive stage, refills called once mode_t is down to 29 bring no elites.
  if (stage >= ELITE_FROM && stage < STAGES && (mode != "survive" || mode_t > 29.0)) {
    std::vector<std::size_t> cand;
    for (std::size_t i = 0; i < w.size(); ++i) {
      const MonsterDef* md = Defs::MONSTERS.find(w[i].kind);
      if (w[i].kind != "bomber" && w[i].kind != "giant" && !(md && md->size == "boss")) cand.push_back(i);
    }
    const int n = stage >= 15 ? 2 : 1;
    for (int k = 0; k < n && !cand.empty(); ++k) {
      const std::size_t j = std::size_t(sim.rng.randi_range(0, int64_t(cand.size()) - 1));
      elite[cand[j]] = true;
      // Removing the pick from the candidates makes the second elite a different monster.
      cand.erase(cand.begin() + std::ptrdiff_t(j));
    }
  }
  for (std::size_t i = 0; i < w.size(); ++i) {
    Coming c;
    c.kind = w[i].kind;
    c.pos = w[i].pos;
    // The entries are staggered: 0.9, 0.96, 1.02 seconds and so on. The warning ring gets the same
    // delay.
    c.t = 0.9 + 0.06 * double(i);
    if (elite[i]) c.elite.assign(ELITES[std::size_t(sim.rng.randi_range(0, int64_t(ELITES.size()) - 1))]);
    sim.emit("warn")
        .set("kind", "ring")
        .set("pos", c.pos)
        .set("radius", 0.9)
        .set("delay", c.t)
        .set("soft", true);
    coming.push_back(std::move(c));
  }
}

// The multipliers stack on the fresh monster's own values: at a boost of 2.0 an elite with 100
// health gets 100 × 2.0 × 2.4 = 480. Damage follows 70% of the boost, before the fixed factors.
void TrailRun::_step_in(const Coming& c) {
  Sim::UnitRef m = sim._new_monster(c.kind, c.pos);
  if (!m) return;
  m->hunts = true;
  const double b = boost();
  const bool boss = is_boss(*m);
  m->boost = b;
  m->max_hp *= b;
  m->dmg *= m::lerp(1.0, b, 0.7);
  m->soft = FOE_DMG;
  m->dmg *= boss ? BOSS_DMG : FOE_DMG;
  if (daily == "frail") m->dmg *= 1.4;
  if (daily == "glass") {
    m->max_hp *= 0.6;
    m->dmg *= 1.6;
  }
  if (!c.elite.empty()) {
    // Kept by id outside the unit, so event() can still look up the trick when the death is
    // reported.
    _elites[m->id] = c.elite;
    m->elite = c.elite;
    m->max_hp *= 2.4;
    m->dmg *= 1.25;
    m->radius *= 1.2;
    cue("elite")["pos"] = trail_point_json(m->pos);
    if (tell_once("elite_" + c.elite)) feed("tr_elite_" + c.elite, Json::array());
    sfx("boss", -9.0);
  }
  // Must follow the last change to max_hp, or the monster would step in wounded.
  m->hp = m->max_hp;
  if (boss) {
    _boss = m->id;
    m->ability_t = 2.5;
    sim.ev_boss(m->pos);
  }
}

// ---- the fight -------------------------------------------------------------------------------

void TrailRun::_fight(double dt) {
  // 1. Announced monsters step in.
  for (auto& c : coming) c.t -= dt;
  for (std::size_t i = 0; i < coming.size();) {
    if (coming[i].t <= 0.0) {
      const Coming c = std::move(coming[i]);
      // Taken out before it steps in. The index stays put because the next entry slides into this
      // slot.
      coming.erase(coming.begin() + std::ptrdiff_t(i));
      _step_in(c);
    } else {
      ++i;
    }
  }
  // 2. Curses, the storm blessing, the raider.
  _curses(dt);
  _storm(dt);
  _steer_raider();
  // 3. Elite tricks.
  _elite_tricks(dt);
  // 4. Fury.
  _fury_check();
  // 5. Timed stages.
  if (mode == "treasure" || mode == "survive") {
    _timed(dt);
    // Timed stages end by the clock, so the wave count below must not clear them.
    return;
  }
  // 6. Waves and the clear.
  const Sim::Squad* rd = _raider();
  if (!me().alive || !coming.empty() || (rd && rd->alive)) return;
  // The next wave is called with up to two foes left; the last one must be beaten to nobody.
  if (foes() > (waves.empty() ? 0 : 2)) return;
  if (!waves.empty()) {
    _call_wave();
  } else {
    _cleared();
  }
}

bool TrailRun::_timed(double dt) {
  mode_t = std::max(0.0, mode_t - dt);
  // No refill in the last 3 seconds. Before that one comes when its 6.5 seconds are up, or at once
  // when the field is empty.
  if (mode == "survive" && mode_t > 3.0) {
    _refill -= dt;
    if (coming.empty() && (_refill <= 0.0 || foes() == 0)) {
      _refill = 6.5;
      waves.insert(waves.begin(), _spots(_buy((2.4 + 1.9 * stage) / 3.5)));
      _call_wave();
    }
  }
  // With the squad down the stage is not cleared, even with no time left.
  if (mode_t > 0.0 || !me().alive) return false;
  if (mode == "treasure") {
    // Unclaimed treasure has to go before _cleared(), which would otherwise hand all of it to the
    // squad.
    for (const auto& p : sim.pickups) sim.ev_pickup_gone(*p);
    sim.pickups.clear();
  } else {
    _crumble();
  }
  coming.clear();
  waves.clear();
  _cleared();
  return true;
}

void TrailRun::_push_toward_target(Sim::Unit& m, double k, double dt) {
  if (!m.target || !m.target->alive || !m.md) return;
  const Vec2 d = m.target->pos - m.pos;
  // Stops 1.0 short of the attack range, so the push shortens the approach without shoving a
  // monster into its target.
  if (d.length() <= m.def_range() + 1.0) return;
  m.pos = sim.map.push_out(m.pos + d.normalized() * (k * m.md->speed * dt), 0.8 * m.radius);
}

void TrailRun::_curses(double dt) {
  if (daily == "swift_foes") {
    for (std::size_t i = 0; i < sim.monsters.size(); ++i) {
      Sim::Unit& m = *sim.monsters[i];
      if (m.alive && m.hunts && m.team == Sim::TEAM_MONSTER && m.state == 0 && m.frozen <= 0.0)
        _push_toward_target(m, 0.3, dt);
    }
  } else if (daily == "no_hearts") {
    for (std::size_t i = 0; i < sim.pickups.size();) {
      if (sim.pickups[i]->kind == "heart") {
        sim.ev_pickup_gone(*sim.pickups[i]);
        sim.pickups.erase(sim.pickups.begin() + std::ptrdiff_t(i));
      } else {
        ++i;
      }
    }
  }
}

void TrailRun::_elite_tricks(double dt) {
  for (std::size_t i = 0; i < sim.monsters.size(); ++i) {
    Sim::Unit& m = *sim.monsters[i];
    if (!m.alive || m.elite.empty() || m.frozen > 0.0) continue;
    if (m.elite == "regen") {
      // 2.5% of max health a second, so a full recovery takes 40 seconds; being frozen stops it.
      m.hp = std::min(m.max_hp, m.hp + 0.025 * m.max_hp * dt);
    } else if (m.elite == "swift" && m.moving) {
      _push_toward_target(m, 0.45, dt);
    }
  }
}

void TrailRun::_fury_check() {
  if (_fury || _boss < 0) return;
  Sim::UnitRef b = _unit(_boss);
  // Strictly below half: with 1000 max health, 500 does not set it off and 499 does. _fury then
  // keeps it from happening twice.
  if (!b || !b->alive || b->hp >= 0.5 * b->max_hp) return;
  _fury = true;
  b->fury = true;
  b->ability_t = std::min(b->ability_t, 1.0);
  if (ground) ground->fury();
  banner("tr_fury", Json::array(), "#FF4A3A");
  cue("fury")["pos"] = trail_point_json(b->pos);
  sfx("boss", 0.0);
}

void TrailRun::_crumble() {
  // By index, re-reading the length: a splitter's children die too.
  for (std::size_t i = 0; i < sim.monsters.size(); ++i) {
    Sim::Unit& m = *sim.monsters[i];
    if (!m.alive || m.team != Sim::TEAM_MONSTER) continue;
    // Set before _kill() so that the death is put down to the player.
    m.last_hit_team = player;
    sim._kill(m);
  }
}

void TrailRun::_scatter_treasure() {
  Rng& rng = sim.rng;
  for (int i = 0; i < 9; ++i) {
    const double x = rng.randf_range(-14.0, 14.0);
    const double y = rng.randf_range(-10.5, 10.5);
    const Vec2 p(x, y);
    // Nine piles of four make 36 coins; piles 0, 3 and 6 add a gem each.
    for (int k = 0; k < 4; ++k) sim._drop("coin", 1, p, 2.2, 0.2);
    if (i % 3 == 0) sim._drop("gem", 1, p, 1.6, 0.2);
  }
  sfx("coin", 0.0);
}

void TrailRun::_cleared() {
  state = "loot";
  state_t = 0.0;
  Sim::Squad& s = me();
  // Everything left on the ground comes home.
  std::vector<Sim::PickupRef> left = std::move(sim.pickups);
  sim.pickups.clear();
  for (const auto& p : left) {
    sim._collect(s, *p);
    sim.ev_pickup_gone(*p);
    Json& c = cue("collected");
    c["kind"] = p->kind;
    c["pos"] = trail_point_json(p->pos);
  }
  for (const auto& u : s.units)
    if (u->alive) u->hp = std::min(u->max_hp, u->hp + 0.12 * u->max_hp);
  s.coins += 8;
  feel("reward");
  sfx("reward", -3.0);
  if (stage == STAGES) say("win");
}

void TrailRun::_after_loot() {
  if (stage >= STAGES) {
    // Set before _end(), which works out the pay.
    camps_passed = 2;
    _end("won");
  } else if (stage == CAMPS[0] || stage == CAMPS[1]) {
    state = "camp";
    state_t = 0.0;
    _speed(0.0);
    feel("unlock");
    sfx("unlock", -3.0);
  } else if (stage <= EVEN_BOONS_TO && stage % 2 == 1) {
    _begin_stage();
  } else {
    _offer();
  }
}

// ---- events -----------------------------------------------------------------------------------

void TrailRun::event(const Sim::Event& e) {
  if (e.is("die")) {
    const int64_t id = e.num_i("id", -1);
    const int team = int(e.num_i("team", 0));
    // A silent death ends here: no kill is counted, and neither elite, boss nor cage handling
    // runs.
    if (e.flag("silent")) return;
    if (team == Sim::TEAM_MONSTER && e.num_i("by", Sim::NOBODY) == player) ++kills;
    if (auto it = _elites.find(id); it != _elites.end()) {
      const std::string trick = it->second;
      _elites.erase(it);
      const Vec2 at = e.vec("pos");
      for (int i = 0; i < 6; ++i) sim._drop("coin", 1, at, 2.0, 0.3);
      cue("elite_down")["pos"] = trail_point_json(at);
      if (trick == "burst") {
        Sim::Blast b;
        b.timer = 0.9;
        b.pos = at;
        b.radius = 2.8;
        // The fallback repeats the formula of TrailGround::hurt() for a run that has no ground
        // yet.
        b.dmg = ground ? ground->hurt(170.0) : 170.0 * m::lerp(1.0, boost(), 0.7) * TrailGround::HURT;
        b.team = Sim::TEAM_MONSTER;
        b.fx = "firepot";
        sim.delayed.push_back(std::move(b));
        sim.ev_warn_ring(at, 2.8, 0.9);
      }
    }
    // An event without an id reads as -1, which is also the value of "no boss"; the second test
    // keeps the two from matching.
    if (id == _boss && _boss >= 0) {
      _boss = -1;
      _speed(0.2);
      // 1.5 seconds of real time at a fifth of the speed, after which update() returns to 1.0.
      _slow = 1.5;
      _crumble();
      cue("boss_down")["pos"] = trail_point_json(e.vec("pos"));
      if (ground) ground->calm();
    }
    if (id == cage_id && cage_id >= 0) {
      cage_id = -1;
      if (!captive.empty() && me().alive) {
        rescued = true;
        sim._add_unit(me(), captive);
        banner("tr_freed", Json::array({Json{{"unit", captive}}}), "#9CF09C");
        feel("unlock");
        sfx("unlock", 0.0);
        say("unit_" + captive, 0.2);
      }
    }
  } else if (e.is("bust")) {
    const int sq = int(e.num_i("squad", -1));
    if (sq == player) {
      if (state != "end") _down();
    } else if (sq == raider && raider >= 0 && !raid_won) {
      raid_won = true;
      // A revenge in chapter 2 pays 30 × 2 × 2 = 120. raid_won lets this happen once.
      me().coins += 30 * chapter->id * (raid_cfg && raid_cfg->revenge ? 2 : 1);
      const std::string name = raid_cfg ? raid_cfg->name : "";
      banner(raid_cfg && raid_cfg->revenge ? "tr_revenge_won" : "tr_raid_won", Json::array({name}), "#9CF09C");
      feel("reward");
      sfx("reward", 0.0);
    }
  }
}

// ---- camps, fall, end ---------------------------------------------------------------------------

bool TrailRun::home() {
  if (state != "camp") return false;
  _end("banked");
  return true;
}

bool TrailRun::onward() {
  if (state != "camp") return false;
  // Counted before the banner reads mult(), so the player is shown the new value.
  ++camps_passed;
  banner("tr_on", Json::array({mult_text(mult())}), "#FFD23F");
  _offer();
  return true;
}

void TrailRun::_down() {
  Sim::Squad& s = me();
  if (s.blessing("phoenix") > 0) {
    // The blessing is used up and the fight goes on without entering "down", so the single
    // revive() stays available.
    s.bless.erase("phoenix");
    _rise();
    banner("tr_phoenix", Json::array(), "#FFB03A");
    return;
  }
  state = "down";
  state_t = 0.0;
  _speed(0.0);
  feel("lose");
  sfx("lose", -4.0);
}

bool TrailRun::revive() {
  if (state != "down" || revived) return false;
  revived = true;
  _rise();
  return true;
}

bool TrailRun::give_up() {
  if (state != "down") return false;
  _end("lost");
  return true;
}

bool TrailRun::quit() {
  if (state != "fight" && state != "intro" && state != "loot") return false;
  _end("lost");
  return true;
}

// Brings the squad back in the running fight. The mark of the fall is wiped first, then the roster
// is rebuilt around the old position, and three seconds of guard cover the return.
void TrailRun::_rise() {
  Sim::Squad& s = me();
  s.alive = true;
  s.bust_time = -1.0;
  s.pending.reset();
  auto& order = sim._bust_order;
  order.erase(std::remove(order.begin(), order.end(), s.idx), order.end());
  // With nobody remembered, one fighter from the pool, or else the first starter, stands in.
  if (_roster.empty()) {
    const std::vector<std::string> pool = _pool();
    _roster.emplace_back(pool.empty() ? std::string(TrailRules::STARTERS[0]) : pool.front(), false);
  }
  for (const auto& [id, fused] : _roster) {
    Sim::UnitRef u = sim._make_unit(id, s.idx, fused);
    if (!u) continue;
    const double ox = sim.rng.randf_range(-1.0, 1.0);
    const double oy = sim.rng.randf_range(-1.0, 1.0);
    u->pos = sim.map.clear(s.pos + Vec2(ox, oy), u->radius);
    s.units.push_back(u);
    sim.ev_join(*u, s.idx);
  }
  s.captain = s.units.empty() ? nullptr : s.units.front();
  s.captain2 = nullptr;
  sim._layout(s);
  s.guard = 3.0;
  s.guard_cut = 0.0;
  sim.ev_spell("heal", s.pos, 4.0, s.idx);
  state = "fight";
  _speed(1.0);
  feel("unlock");
  sfx("unlock", 0.0);
}

void TrailRun::_end(std::string_view how) {
  const bool lost = how == "lost";
  // Reads state before it is overwritten below. A run lost in the fight of stage 7 has cleared 6;
  // a won or banked run counts the current stage.
  cleared = (!lost || state == "boon" || state == "camp") ? stage : std::max(0, stage - 1);
  outcome.assign(how);
  state = "end";
  state_t = 0.0;
  _speed(how == "won" ? 0.35 : 0.0);
  // Halves away from zero; the share of a lost run is taken in tenths so that
  // 15 × 0.3 lands on 4.5 exactly.
  const double raw = lost ? bag() * (KEEP_IF_LOST * 10.0) / 10.0 : bag() * mult();
  const int64_t cap = TrailRules::cap(chapter->id, cleared, false, !daily.empty());
  // Rounded first, then held to the cap: a loss in chapter 1 with 6 stages cleared pays 15 × 6 =
  // 90 at most, without a daily curse.
  payout = int(std::min<int64_t>(int64_t(m::round(raw)), cap));
  feel("win");
  sfx(lost ? "lose" : "win", 0.0);
  if (how == "won") say("win");
}

// ---- autoplay ---------------------------------------------------------------------------------------

void TrailRun::autoplay() {
  Sim::Squad& s = me();
  if (s.pending && s.alive) sim.choose(player, 0);
  if (state == "boon") {
    if (state_t <= 0.4 || boons.empty()) return;
    int at = 0;
    for (std::size_t i = 0; i < boons.size(); ++i)
      if (boons[i].type == "fighter") at = int(i);
    // The last fighter on offer wins, as later matches overwrite at; without one it is the first
    // boon.
    pick(at);
  } else if (state == "camp") {
    if (state_t > 0.3) json_bool(cfg, "auto_home") ? home() : onward();
  } else if (state == "down") {
    // revive() refuses a second time, and the run is then given up, so autoplay cannot stay stuck
    // here.
    if (state_t > 0.3 && !revive()) give_up();
  } else if (state == "fight" || state == "intro") {
    if (!s.alive) return;
    const Vec2 at = s.pos;
    // Toward the nearest body to fight (the raider first).
    Vec2 goal;
    bool has_goal = false;
    double best = 0.0;
    if (const Sim::Squad* rd = _raider(); rd && rd->alive) {
      goal = rd->pos;
      has_goal = true;
    } else {
      for (const auto& m : sim.monsters) {
        if (!m->alive || m->team == Sim::TEAM_STORM) continue;
        const double d = at.distance_squared_to(m->pos);
        if (!has_goal || d < best) goal = m->pos, best = d, has_goal = true;
      }
    }
    Vec2 dir;
    if (has_goal && at.distance_to(goal) > 2.2) dir = (goal - at).normalized();
    // Away from blasts that are not ours.
    Vec2 flee;
    for (const auto& b : sim.delayed)
      if (b.team != player && at.distance_to(b.pos) < b.radius + 1.2) flee += (at - b.pos).normalized();
    // Later choices override earlier ones: fleeing a blast beats chasing the goal, a ground hazard
    // beats both, and in a treasure stage pickups come ahead of blasts but not of hazards.
    if (flee.length_squared() > 0.0) dir = flee.normalized();
    const Vec2 hz = ground ? ground->avoid(at) : Vec2();
    if (hz.length_squared() > 0.0) {
      dir = hz;
    } else if (mode == "treasure" && !sim.pickups.empty()) {
      const Sim::Pickup* near = nullptr;
      for (const auto& p : sim.pickups)
        if (!near || at.distance_squared_to(p->pos) < at.distance_squared_to(near->pos)) near = p.get();
      dir = (near->pos - at).normalized();
    }
    auto_dir = dir;
    sim.set_move(player, dir);
    if (!s.spell.empty() && foes() >= 3) sim.cast(player, 0);
    if (sim.power_ready(s, 0)) {
      for (const auto& m : sim.monsters) {
        // The first body within 6.0 in list order is the target, not the nearest; the break limits
        // it to one use.
        if (m->alive && m->team != Sim::TEAM_STORM && at.distance_to(m->pos) <= 6.0) {
          sim.use_power(player, (m->pos - at).normalized(), 0);
          break;
        }
      }
    }
  }
}

}  // namespace qv
