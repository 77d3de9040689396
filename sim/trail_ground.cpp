// Trail ground: stage layouts, hazards and their snapshot.
#include "sim/trail_ground.hpp"

#include <algorithm>
#include <span>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "sim/trail_run.hpp"

namespace qv {

namespace {

// The repeated "oasis_strata_a" weights the even draw in _prop(): it comes up two times in four,
// the other two names once in four each.
constexpr std::array<std::string_view, 4> MODELS_1 = {"oasis_strata_a", "oasis_strata_b", "oasis_strata_a",
                                                      "oasis_marker"};
// Weighted the same way: "ruin_column_a" fills two of the four slots.
constexpr std::array<std::string_view, 4> MODELS_2 = {"ruin_column_a", "ruin_column_a", "ruin_column_b",
                                                      "ruin_obelisk"};
constexpr std::array<std::string_view, 5> MODELS_3 = {"ember_basalt_a", "ember_basalt_b", "ember_boulder_a",
                                                      "ember_boulder_b", "ember_shards_a"};

// adopt() refuses a prop row whose model name is not found here, so a model added to _prop() must
// also be in a list this function searches.
bool known_model(std::string_view m) {
  for (auto list : {std::span<const std::string_view>(MODELS_1), std::span<const std::string_view>(MODELS_2),
                    std::span<const std::string_view>(MODELS_3)})
    if (std::find(list.begin(), list.end(), m) != list.end()) return true;
  return false;
}

// Away from c, or (1, 0) exactly on it.
Vec2 away(Vec2 pos, Vec2 c) {
  const Vec2 d = pos - c;
  // A point exactly on c has no direction to normalise. The result must not be zero, because
  // avoid() uses the zero vector for "no danger".
  return d.length_squared() > 0.0 ? d.normalized() : Vec2(1.0f, 0.0f);
}

// Values a snapshot may carry.
constexpr double AREA_X = 20.0, AREA_Y = 16.0;
// Wider than the ranges used by _spot() and _lay(), so positions placed by this class pass when
// their snapshot is read back.
bool in_area(Vec2 p) { return m::abs(p.x) <= AREA_X && m::abs(p.y) <= AREA_Y; }
bool num_in(const Json& v, double lo, double hi, double& out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  // NaN compares false with both bounds, so the finite test is what stops it. On refusal out stays
  // untouched, which lets adopt() preload a default.
  if (!m::is_finite(d) || d < lo || d > hi) return false;
  out = d;
  return true;
}

}  // namespace

TrailGround::TrailGround(TrailRun& r) : run(r), chapter(r.chapter->id) {}

// Takes on 70% of the growth in boost, then halves the result: at a boost of 2.0, hurt(120) is 120
// × 1.7 × 0.5 = 102.
double TrailGround::hurt(double base) const { return base * m::lerp(1.0, run.boost(), 0.7) * HURT; }

// ---- laying out a stage --------------------------------------------------------

void TrailGround::_clear_map() {
  // The map holds copies of our circles and sands beside its own, so each copy is found by exact
  // value and erased one for one. The lists must still be full here, as they tell what to take
  // out.
  MapData& map = run.sim.map;
  for (const Prop& p : props) {
    auto it = std::find_if(map.circles.begin(), map.circles.end(), [&](const MapCircle& c) {
      return c.c == p.circle.c && c.r == p.circle.r && c.kind == p.circle.kind;
    });
    if (it != map.circles.end()) map.circles.erase(it);
  }
  for (const Sand& s : sands) {
    auto it = std::find_if(map.quicksand.begin(), map.quicksand.end(), [&](const MapZone& z) {
      return z.c == s.z.c && z.rx == s.z.rx && z.ry == s.z.ry;
    });
    if (it != map.quicksand.end()) map.quicksand.erase(it);
  }
  props.clear();
  sands.clear();
  plates.clear();
  pools.clear();
  map._ob_build();
}

// The order matters: old things go first, then the shape, then the chapter's hazards. _spot()
// measures against what is already laid, so later steps keep clear of earlier ones, and the
// sequence of random draws stays fixed.
void TrailGround::begin_stage(int st, std::string_view k) {
  Rng& rng = run.sim.rng;
  stage = st;
  kind.assign(k);
  // 1. The last stage's things go.
  _clear_map();
  // 2. Plain state.
  dark = kind == "dark";
  // A ring of 0 means there is none; ring_to is the radius it closes to.
  ring = ring_to = 0.0;
  fierce = 1.0;
  falls.clear();
  gust = Vec2();
  gust_left = gust_warn = 0.0;
  // These clocks run down in update() and give the stage a quiet opening: at fierce 1.0 the first
  // fall comes after 3.5 seconds of fight.
  gust_t = 6.0;
  fall_t = 3.5;
  pool_t = 4.0;
  const bool treasure = kind == "treasure";
  // 3. Shape and props.
  std::string_view shape = "open";
  if (stage == TrailRun::STAGES) {
    shape = "ring";
  } else if (stage > 2 && !treasure) {
    shape = SHAPES[std::size_t(rng.randi_range(0, int64_t(SHAPES.size()) - 1))];
  }
  _lay(shape);
  // 4. The chapter's own hazards.
  if (chapter == 1) {
    if (stage >= 2) {
      // Stage 10 gets 2 + 10 / 5 = 4 sands; the cap of 5 is reached at stage 15.
      const int n = std::min(2 + stage / 5, 5);
      for (int i = 0; i < n; ++i) {
        // Drawn into named values first: C++ does not fix the order in which a call's arguments
        // are evaluated, and these draws must keep one order.
        const Vec2 c = _spot(3.6);
        const double rx = rng.randf_range(2.3, 3.3);
        const double ry = rng.randf_range(1.9, 2.7);
        _add_sand(c, rx, ry);
      }
    }
  } else if (chapter == 2) {
    if (stage >= 2) {
      const int n = std::min(3 + stage / 4, 8);
      for (int i = 0; i < n; ++i) {
        const Vec2 p = _spot(3.0);
        // The random part staggers the plates, which share one period and would otherwise strike
        // together.
        _add_plate(p, 2.5 + rng.randf_range(0.0, 3.0));
      }
    }
    if (stage >= 3) falls = "rock";
  } else {
    const int n = std::min(2 + stage / 6, 4);
    for (int i = 0; i < n; ++i) {
      const Vec2 p = _spot(3.4);
      // With t at 0 these pools burn from the start of the fight; the ones update() adds get 1.3
      // seconds to heat up.
      _add_pool(p, rng.randf_range(1.7, 2.5), 0.0);
    }
    if (stage >= 4) falls = "fire";
    if (stage >= 16 && stage != TrailRun::STAGES) {
      // Closing 12.5 at 0.3 a second takes about 42 seconds. The last stage is left out here and
      // gets its ring from fury().
      ring = 23.0;
      ring_to = 10.5;
    }
  }
  // 5. Treasure rains.
  if (treasure) {
    // Comes after the chapter's hazards to override their falls, so a treasure stage has falls in
    // chapter 1 too.
    falls = chapter == 3 ? "fire" : "rock";
    fierce = 1.7;
  }
}

// Tries up to 30 random points until one keeps its distance from the player and from the things
// laid so far, so the number of draws depends on the layout. After 30 misses the last point is
// returned although it is too close to something.
Vec2 TrailGround::_spot(double room) {
  Rng& rng = run.sim.rng;
  const Vec2 me = run.me().pos;
  Vec2 p;
  for (int tries = 0; tries < 30; ++tries) {
    const double x = rng.randf_range(-15.0, 15.0);
    const double y = rng.randf_range(-11.0, 11.0);
    p = Vec2(x, y);
    bool bad = p.distance_to(me) < room + 1.5;
    for (const Prop& q : props) bad = bad || p.distance_to(q.circle.c) < room + q.circle.r;
    for (const Plate& q : plates) bad = bad || p.distance_to(q.pos) < room + 1.0;
    for (const Pool& q : pools) bad = bad || p.distance_to(q.pos) < room + 1.0;
    for (const Sand& q : sands) bad = bad || p.distance_to(q.z.c) < room + 1.5;
    if (!bad) return p;
  }
  return p;
}

void TrailGround::_lay(std::string_view shape) {
  Rng& rng = run.sim.rng;
  std::vector<Vec2> cand;
  if (shape == "open") {
    for (int i = 0; i < 3; ++i) {
      const double x = rng.randf_range(-13.5, 13.5);
      const double y = rng.randf_range(-9.5, 9.5);
      cand.emplace_back(x, y);
    }
  } else if (shape == "ring") {
    const double turn = rng.randf_range(0.0, m::TAU);
    for (int i = 0; i < 6; ++i) {
      const double a = turn + i * m::deg_to_rad(60.0);
      cand.emplace_back(9.0 * m::cos(a), 6.5 * m::sin(a));
    }
  } else if (shape == "pass") {
    const double side = rng.randf() < 0.5 ? -1.0 : 1.0;
    for (double cx : {-5.5 * side, 5.5 * side}) {
      const double gap = rng.randf_range(-5.0, 5.0);
      // Seven rows, from -10.9 to 8.9. With the gap at 0, the rows at -1.0 and 2.3 lie within 3.0
      // of it and are left out, which opens a way through.
      for (double y = -10.9; y < 11.5; y += 3.3) {
        if (m::abs(y - gap) < 3.0) continue;
        cand.emplace_back(cx + rng.randf_range(-0.4, 0.4), y);
      }
    }
  } else if (shape == "scatter") {
    for (int i = 0; i < 9; ++i) {
      const double x = rng.randf_range(-14.5, 14.5);
      const double y = rng.randf_range(-10.5, 10.5);
      cand.emplace_back(x, y);
    }
  } else if (shape == "corners") {
    for (double sx : {-1.0, 1.0})
      for (double sy : {-1.0, 1.0}) {
        cand.emplace_back(11.5 * sx, 8.0 * sy);
        cand.emplace_back(8.0 * sx, 9.6 * sy);
        cand.emplace_back(13.0 * sx, 4.8 * sy);
      }
  }
  const Vec2 me = run.me().pos;
  // Kept free in each shape, because TrailRun::_begin_stage() puts the captive's cage here.
  const Vec2 cage(0.0f, -6.0f);
  for (Vec2 p : cand) {
    // Drawn before the skip test, so a dropped candidate still uses up its draw in chapters 1 and
    // 3.
    const double r = chapter == 2 ? 0.8 : rng.randf_range(1.15, 1.6);
    bool skip = p.distance_to(me) < r + 2.6 || p.distance_to(cage) < r + 2.2;
    for (const Prop& q : props) skip = skip || p.distance_to(q.circle.c) < r + q.circle.r + 1.3;
    if (!skip) _prop(p, r);
  }
  run.sim.map._ob_build();
}

// Stores the prop twice with equal values, as a circle in the map and as a row in props;
// _clear_map() needs the row to find the circle again. The caller rebuilds the map once its props
// are in.
void TrailGround::_prop(Vec2 p, double r) {
  Rng& rng = run.sim.rng;
  Prop row;
  row.id = next_id++;
  row.circle.c = p;
  // The chapter test comes first, so chapters 2 and 3 make no palm draw. A palm ignores r and
  // keeps an empty model, by which adopt() recognises it.
  if (chapter == 1 && rng.randf() < PALM) {
    row.circle.r = 0.5;
    row.circle.kind = "palm";
    row.circle.variant = int(rng.randi_range(0, 5));
    row.circle.rot = rng.randf_range(0.0, 360.0);
  } else {
    std::span<const std::string_view> list = chapter == 1   ? std::span<const std::string_view>(MODELS_1)
                                             : chapter == 2 ? std::span<const std::string_view>(MODELS_2)
                                                            : std::span<const std::string_view>(MODELS_3);
    row.circle.r = r;
    row.circle.kind = "rock";
    row.model.assign(list[std::size_t(rng.randi_range(0, int64_t(list.size()) - 1))]);
    row.rot = rng.randf_range(0.0, m::TAU);
    row.size = chapter == 2 ? r / 0.8 : r;
    if (row.model == "oasis_marker") row.size *= 1.5;
  }
  run.sim.map.circles.push_back(row.circle);
  props.push_back(std::move(row));
}

void TrailGround::_add_sand(Vec2 c, double rx, double ry) {
  Sand s;
  s.id = next_id++;
  s.z.c = c;
  s.z.rx = rx;
  s.z.ry = ry;
  run.sim.map.quicksand.push_back(s.z);
  sands.push_back(s);
}

void TrailGround::_add_plate(Vec2 p, double wait) {
  Plate pl;
  pl.id = next_id++;
  pl.pos = p;
  pl.r = 1.7;
  pl.t = wait;
  plates.push_back(pl);
}

void TrailGround::_add_pool(Vec2 p, double r, double t) {
  Pool pl;
  pl.id = next_id++;
  pl.pos = p;
  pl.r = r;
  pl.t = t;
  // A fixed turn per id (golden angle): the look varies with no draw.
  pl.rot = m::fposmod(pl.id * 2.399963229728653, m::TAU);
  pools.push_back(pl);
}

void TrailGround::fury() {
  Rng& rng = run.sim.rng;
  // Speeds up the clocks that are multiplied by it: a plate's period of 3.8 then passes in about
  // 2.4 seconds.
  fierce = 1.6;
  gust_t = 1.5;
  fall_t = 1.0;
  if (chapter == 1) {
    for (int i = 0; i < 3; ++i) _add_sand(_spot(3.0), 2.8, 2.3);
  } else if (chapter == 2) {
    falls = "rock";
    for (int i = 0; i < 3; ++i) {
      const Vec2 p = _spot(3.0);
      _add_plate(p, rng.randf_range(0.0, 2.0));
    }
  } else {
    falls = "fire";
    ring = 22.0;
    ring_to = 11.0;
  }
}

void TrailGround::calm() {
  // Stops new drops; blasts already queued in the battle are not touched.
  falls.clear();
  ring = ring_to = 0.0;
}

// ---- running --------------------------------------------------------------------

void TrailGround::update(double dt) {
  // Written as a negation so that NaN is turned away too. Outside the fight the hazards and their
  // clocks stand still.
  if (!(dt > 0.0) || run.state != "fight") return;
  _plates(dt);
  _falls(dt);
  Rng& rng = run.sim.rng;
  // 3. New pools.
  if (chapter == 3 && kind != "treasure") {
    pool_t -= dt * fierce;
    // Pools go only through _clear_map(), so once the limit is reached the stage gets no more of
    // them.
    if (pool_t <= 0.0 && int(pools.size()) < MAX_POOLS) {
      // Stage 5 waits (9.0 - 1.0) × 1.6 = 12.8, stage 20 waits 5.0 × 1.6 = 8.0.
      pool_t = std::max(4.5, 9.0 - 0.2 * stage) * APART;
      const Vec2 p = _spot(3.4);
      const double r = rng.randf_range(1.6, 2.3);
      _add_pool(p, r, 1.3);
      run.sim.ev_warn_ring(p, r, 1.3);
    }
  }
  // 4. Pools heat up.
  for (Pool& p : pools) p.t -= dt;
  // 5. Burning.
  burn_t -= dt;
  if (burn_t <= 0.0) {
    burn_t = 0.4;
    _burn();
  }
  // 6. The ring closes.
  if (ring > 0.0) ring = m::move_toward(ring, ring_to, 0.3 * fierce * dt);
  // 7. Gusts.
  if (chapter == 1 && stage >= 4) _gusts(dt);
}

void TrailGround::_plates(double dt) {
  Sim& sim = run.sim;
  for (Plate& p : plates) {
    p.t -= dt * fierce;
    if (!p.warned && p.t <= 0.9) {
      p.warned = true;
      // The clock runs at fierce speed, so the 0.9 left on it lasts 0.9 / fierce seconds: about
      // 0.56 at 1.6.
      sim.ev_warn_ring(p.pos, p.r, 0.9 / fierce);
    }
    // Tested apart from the warning, so a long step that crosses both marks still warns before it
    // strikes.
    if (p.t <= 0.0) {
      p.t = p.every;
      p.warned = false;
      Sim::Blast b;
      b.timer = 0.0;
      b.pos = p.pos;
      b.radius = p.r - 0.2;
      b.dmg = hurt(120.0);
      b.team = Sim::TEAM_MONSTER;
      b.fx = "spikes";
      sim.delayed.push_back(std::move(b));
      run.cue("spikes")["id"] = p.id;
    }
  }
}

void TrailGround::_falls(double dt) {
  if (falls.empty()) return;
  fall_t -= dt * fierce;
  if (fall_t > 0.0) return;
  Rng& rng = run.sim.rng;
  // Stage 10 waits (6.5 - 1.6) × 1.6 = 7.84, run down faster while fierce is above 1.
  fall_t = std::max(2.6, 6.5 - 0.16 * stage) * APART;
  // Stage 14 with a raised fierce gives 1 + 2 + 1 = 4 drops: the first on the squad's own spot,
  // the others 2.8 to 6.5 away before the clamp.
  const int n = 1 + stage / 7 + (fierce > 1.0 ? 1 : 0);
  const Vec2 at = run.me().pos;
  for (int i = 0; i < n; ++i) {
    Vec2 p = at;
    if (i > 0) {
      const double x = rng.randf_range(-1.0, 1.0);
      const double y = rng.randf_range(-1.0, 1.0);
      const double d = rng.randf_range(2.8, 6.5);
      p = at + Vec2(x, y).normalized() * d;
    }
    p = Vec2(m::clamp<double>(p.x, -X, X), m::clamp<double>(p.y, -Y, Y));
    _drop(p, 1.1 + 0.25 * i);
  }
}

// Blast, warning ring and cue share one place, radius and delay, so what the player sees agrees
// with what hits.
void TrailGround::_drop(Vec2 p, double delay) {
  const bool fire = falls == "fire";
  const double r = fire ? 2.0 : 1.9;
  Sim::Blast b;
  b.timer = delay;
  b.pos = p;
  b.radius = r;
  b.dmg = hurt(150.0);
  b.team = Sim::TEAM_MONSTER;
  b.fx = fire ? "firepot" : "quake";
  run.sim.delayed.push_back(std::move(b));
  run.sim.ev_warn_ring(p, r, delay);
  Json& c = run.cue("drop");
  c["pos"] = trail_point_json(p);
  c["delay"] = delay;
  c["fire"] = fire;
  c["r"] = r;
}

void TrailGround::_burn() {
  Sim::Squad& s = run.me();
  // _rise() in the run sets guard, so a squad just brought back does not burn in its first
  // seconds.
  if (!s.alive || s.guard > 0.0) return;
  for (std::size_t i = 0; i < s.units.size(); ++i) {
    Sim::Unit& u = *s.units[i];
    if (!u.alive) continue;
    bool hot = ring > 0.0 && u.pos.length() > ring;
    for (const Pool& p : pools) hot = hot || (p.t <= 0.0 && u.pos.distance_to(p.pos) < p.r);
    if (!hot) continue;
    // The share of max health is a floor for sturdy fighters: 3.5% every 0.4 seconds is 8.75% a
    // second. Standing in two pools burns no faster, as hot is a flag and not a sum.
    run.sim._damage(u, std::max(hurt(26.0), 0.035 * u.max_hp), Sim::TEAM_STORM, nullptr, 0.0);
    run.cue("burn")["pos"] = trail_point_json(u.pos);
  }
}

void TrailGround::_gusts(double dt) {
  // Three phases, tested from last to first: blowing (gust_left), announced (gust_warn), waiting
  // (gust_t). The early returns keep a call within one phase, so the wait resumes after the wind
  // has died down.
  Sim& sim = run.sim;
  if (gust_left > 0.0) {
    gust_left = std::max(0.0, gust_left - dt);
    // Full strength until the last 0.4 seconds, then a linear fade: with 0.2 left the speed is
    // 1.55.
    gust = gust_dir * (3.1 * std::min(1.0, gust_left / 0.4));
    Sim::Squad& s = run.me();
    if (s.alive) s.pos = sim.map.push_out(s.pos + gust * dt, 0.8);
    for (std::size_t i = 0; i < sim.monsters.size(); ++i) {
      Sim::Unit& m = *sim.monsters[i];
      if (!m.alive || !m.hunts || m.team != Sim::TEAM_MONSTER || (m.md && m.md->size == "boss")) continue;
      m.pos = sim.map.push_out(m.pos + gust * (0.6 * dt), m.radius);
    }
    return;
  }
  gust = Vec2();
  if (gust_warn > 0.0) {
    gust_warn = std::max(0.0, gust_warn - dt);
    if (gust_warn <= 0.0) {
      gust_left = 2.6;
      run.sfx("whoosh", -2.0);
    }
    return;
  }
  gust_t -= dt * fierce;
  if (gust_t > 0.0) return;
  gust_t = std::max(6.0, 13.0 - 0.3 * stage);
  gust_warn = 1.1;
  const double a = sim.rng.randf_range(0.0, m::TAU);
  gust_dir = Vec2(m::cos(a), m::sin(a));
  if (run.tell_once("gust")) run.feed("tr_gust", Json::array());
  run.sfx("whoosh", -8.0);
}

// Returns a way out of the first danger found, or zero when there is none. Pools count while they
// still heat up, plates once they have warned.
Vec2 TrailGround::avoid(Vec2 pos) const {
  for (const Pool& p : pools)
    if (pos.distance_to(p.pos) < p.r + 0.8) return away(pos, p.pos);
  for (const Plate& p : plates)
    if (p.warned && pos.distance_to(p.pos) < p.r + 0.8) return away(pos, p.pos);
  // The arguments are swapped on purpose: away from pos, seen from the centre, points inward.
  if (ring > 0.0 && pos.length() > ring - 1.5) return away(Vec2(), pos);
  return {};
}

// ---- records ----------------------------------------------------------------------

// Millimetres and milliseconds are plenty for a mirror, and keep the record
// small on the wire.
static double r3(double v) { return m::round(v * 1000.0) / 1000.0; }
static Json pt3(Vec2 p) { return Json::array({r3(p.x), r3(p.y)}); }

// Rows are bare arrays whose slots adopt() reads by position, so a change of layout must be made
// in both. ring_to and the clocks for falls, gusts and new pools are not carried.
Json TrailGround::snapshot() const {
  Json s = Json::object();
  s["ring"] = r3(ring);
  s["dark"] = dark;
  s["gust"] = r3(gust_left);
  s["warn"] = r3(gust_warn);
  s["dir"] = pt3(gust_dir);
  s["falls"] = falls;
  s["fierce"] = fierce;
  Json& pr = s["props"] = Json::array();
  for (const Prop& p : props)
    pr.push_back(Json::array({p.id, pt3(p.circle.c), r3(p.circle.r), p.model, r3(p.rot), r3(p.size),
                              p.circle.variant.value_or(0), r3(p.circle.rot.value_or(0.0))}));
  Json& sa = s["sands"] = Json::array();
  for (const Sand& z : sands) sa.push_back(Json::array({z.id, pt3(z.z.c), r3(z.z.rx), r3(z.z.ry)}));
  Json& pl = s["plates"] = Json::array();
  for (const Plate& p : plates) pl.push_back(Json::array({p.id, pt3(p.pos), r3(p.r), r3(p.t), p.warned}));
  Json& po = s["pools"] = Json::array();
  // A burning pool's t keeps falling, but its sign is what counts by then, so the number is held
  // at -60.
  for (const Pool& p : pools) po.push_back(Json::array({p.id, pt3(p.pos), r3(p.r), r3(std::max(p.t, -60.0)), r3(p.rot)}));
  return s;
}

// Takes what is good and refuses the rest: a bad scalar gets its default, a bad row is skipped.
// False can therefore mean a ground that has changed in part; a value that is no object changes
// nothing.
bool TrailGround::adopt(const Json& s, std::string* why) {
  if (!s.is_object()) {
    if (why) {
      *why = "not a record";
    } else {
      log::f("TRAIL", "ground snapshot is not a record; ignored");
    }
    return false;
  }
  std::string bad;
  auto refuse = [&](const char* what) {
    if (bad.empty()) bad = what;
  };
  auto scalar = [&](const char* key, double lo, double hi, double def) {
    if (!s.contains(key)) return def;
    double v = def;
    if (!num_in(s[key], lo, hi, v)) refuse(key);
    return v;
  };
  ring = scalar("ring", 0.0, 40.0, 0.0);
  // ring_to is not in the record. Without this limit a ring smaller than the old target would grow
  // back out to it.
  ring_to = std::min(ring_to, ring);
  if (s.contains("dark") && !s["dark"].is_boolean()) refuse("dark");
  dark = json_bool(s, "dark", false);
  gust_left = scalar("gust", 0.0, 10.0, 0.0);
  gust_warn = scalar("warn", 0.0, 10.0, 0.0);
  gust_dir = Vec2(1.0f, 0.0f);
  if (s.contains("dir")) {
    Vec2 d;
    // The slack above 1 allows for a unit vector whose parts were rounded to thousandths.
    if (trail_point(s["dir"], d) && d.length() <= 1.01) {
      gust_dir = d;
    } else {
      refuse("dir");
    }
  }
  const std::string f = json_str(s, "falls", "");
  falls = (f == "rock" || f == "fire") ? f : "";
  if (f != falls) refuse("falls");
  fierce = scalar("fierce", 0.1, 4.0, 1.0);

  // Must run before rows are taken, or the old blockers would stay in the map beside the new ones.
  _clear_map();
  int top = 0;
  auto rows = [&](const char* key, std::size_t len, auto&& take) {
    const Json& list = json_list(s, key);
    if (list.size() > ROWS_MAX) refuse(key);
    for (std::size_t i = 0; i < list.size() && i < ROWS_MAX; ++i) {
      const Json& r = list[i];
      Vec2 p;
      // The tests build on each other: length before indexing, integer before reading, range
      // before the id is narrowed to int. take() comes last and adds nothing when it refuses.
      if (!r.is_array() || r.size() < len || !r[0].is_number_integer() || r[0].get<int64_t>() < 1 ||
          r[0].get<int64_t>() > 1000000 || !trail_point(r[1], p) || !in_area(p) || !take(r, int(r[0].get<int64_t>()), p)) {
        refuse(key);
        continue;
      }
      top = std::max(top, int(r[0].get<int64_t>()));
    }
  };
  rows("props", 8, [&](const Json& r, int id, Vec2 p) {
    double rad = 0, rot = 0, size = 0, var = 0, prot = 0;
    if (!num_in(r[2], 0.05, 5.0, rad) || !r[3].is_string() || !num_in(r[4], -100.0, 100.0, rot) ||
        !num_in(r[5], 0.0, 20.0, size) || !num_in(r[6], 0.0, 5.0, var) || !num_in(r[7], -360.0, 720.0, prot))
      return false;
    Prop q;
    q.id = id;
    q.model = r[3].get<std::string>();
    if (!q.model.empty() && !known_model(q.model)) return false;
    q.circle.c = p;
    if (q.model.empty()) {
      q.circle.r = 0.5;
      q.circle.kind = "palm";
      q.circle.variant = int(var);
      q.circle.rot = prot;
    } else {
      q.circle.r = rad;
      q.circle.kind = "rock";
    }
    q.rot = rot;
    q.size = size;
    run.sim.map.circles.push_back(q.circle);
    props.push_back(std::move(q));
    return true;
  });
  rows("sands", 4, [&](const Json& r, int id, Vec2 p) {
    double rx = 0, ry = 0;
    if (!num_in(r[2], 0.1, 8.0, rx) || !num_in(r[3], 0.1, 8.0, ry)) return false;
    Sand z;
    z.id = id;
    z.z.c = p;
    z.z.rx = rx;
    z.z.ry = ry;
    run.sim.map.quicksand.push_back(z.z);
    sands.push_back(z);
    return true;
  });
  rows("plates", 5, [&](const Json& r, int id, Vec2 p) {
    double rad = 0, t = 0;
    if (!num_in(r[2], 0.1, 5.0, rad) || !num_in(r[3], -10.0, 60.0, t) || !r[4].is_boolean()) return false;
    Plate q;
    q.id = id;
    q.pos = p;
    q.r = rad;
    q.t = t;
    q.warned = r[4].get<bool>();
    plates.push_back(q);
    return true;
  });
  rows("pools", 5, [&](const Json& r, int id, Vec2 p) {
    double rad = 0, t = 0, rot = 0;
    if (!num_in(r[2], 0.1, 5.0, rad) || !num_in(r[3], -1e6, 60.0, t) || !num_in(r[4], -100.0, 100.0, rot))
      return false;
    Pool q;
    q.id = id;
    q.pos = p;
    q.r = rad;
    q.t = t;
    q.rot = rot;
    pools.push_back(q);
    return true;
  });
  // Keeps new ids clear of adopted ones: with a highest accepted id of 12 and next_id at 5, the
  // next thing gets 13.
  next_id = std::max(next_id, top + 1);
  run.sim.map._ob_build();
  if (!bad.empty()) {
    if (why) {
      *why = bad;
    } else {
      log::f("TRAIL", "ground snapshot: bad \"%s\" refused", bad);
    }
    return false;
  }
  return true;
}

}  // namespace qv
