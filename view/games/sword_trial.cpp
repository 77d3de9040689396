/*
 * Runs a round in which tossed targets are cut by swipes. Each step counts down to the next
 * volley, queues its items with their delays, throws those that are due and moves everything under
 * gravity. Each drag tests the segment since the last pointer position against the targets and
 * turns a hit into score, time and flying pieces. Targets and pieces are list entries whose nodes
 * hang in the scene, so an entry that goes must have its node freed or handed on. Throws draw from
 * rng and effects from fx_rng, so an extra spark or shard does not shift the draws for later
 * throws.
 */
#include "view/games/sword_trial.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/qmath.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"

namespace qv {
namespace {

// With no play hook set this does nothing, so the game logic also runs without sound.
void sfx(std::string_view name, float db, double gap) {
  if (MiniSeams::now().play) MiniSeams::now().play(name, db, gap);
}

glm::quat roll_q(float a) { return glm::angleAxis(a, glm::vec3(0, 0, 1)); }

}  // namespace

void SwordTrial::_setup() {
  count_key = "mg_count_cuts";
  combo_gap = 2.2;
  targets.reserve(16);
  pieces.reserve(64);
  queue.reserve(16);
  // The reserved size is also the limit for trail and _skip: drag and autoplay drop the oldest
  // entry once size reaches capacity. Without the reserve the capacity would be zero and they
  // would erase from an empty vector.
  trail.reserve(64);
  _skip.reserve(64);
  _scene();
}

void SwordTrial::_scene() {
  desert({-24, 150, 0}, true);
  Art::box(*this, {60, 0.02f, 20}, {0, 0.01f, -2}, Art::color("#DDA466"));
  // The courtyard wall is the same every round: one fused figure, its brick
  // patches from a generator of its own.
  auto wall = Art::fused("sword_trial_wall", [] {
    auto n = std::make_shared<Node3D>("wall");
    const Color mud = Art::color("#C98C52");
    Art::box(*n, {70, WALL_H, 0.9f}, {0, WALL_H / 2, WALL_Z}, mud);
    Art::box(*n, {70.4f, 0.12f, 1.1f}, {0, WALL_H + 0.06f, WALL_Z}, mud.lightened(0.08f));
    // The 46 blocks share 70 units, a pitch of about 1.52, so blocks 0.72 wide leave gaps of about
    // 0.8. Their lower edge is at WALL_H + 0.12, just on top of the coping.
    for (int i = 0; i < 46; ++i)
      Art::box(*n, {0.72f, 0.5f, 0.8f}, {-35.0f + (70.0f / 46.0f) * (float(i) + 0.5f), WALL_H + 0.37f, WALL_Z}, mud);
    Art::box(*n, {1.7f, 2.0f, 0.12f}, {-7, 1.0f, WALL_Z + 0.46f}, Art::color("#6B4A2E"));
    Art::box(*n, {1.9f, 0.14f, 0.16f}, {-7, 2.06f, WALL_Z + 0.47f}, Art::color("#4A3220"));
    // The fixed seed gives the same patches each time. Every patch takes x, y, w, h in that order,
    // so another draw in the loop would move all the patches after it.
    Rng bricks(7);
    for (int i = 0; i < 40; ++i) {
      const float x = float(bricks.randf_range(-34, 34)), y = float(bricks.randf_range(0.3, 2.05));
      const float w = float(bricks.randf_range(0.5, 1.3)), h = float(bricks.randf_range(0.22, 0.45));
      Art::box(*n, {w, h, 0.04f}, {x, y, WALL_Z + 0.46f}, mud.darkened(0.14f));
    }
    return n;
  });
  add_child(wall);
  for (glm::vec3 p : {glm::vec3(4.5f, 0, -7.4f), glm::vec3(6.2f, 0, -6.8f)})
    Art::ball(*this, 0.8f, p, STRAW, {1.4f, 0.8f, 1.1f});
  prop("tree_palmDetailedTall", {-11, 0, -7}, 3.2f, 40);
  prop("tree_palmDetailedTall", {12.5f, 0, -7.5f}, 3.6f, 200);
  put_fighter({-3.7f, 0, 1.8f}, {0.8f, 0, -4.0f}, 1.3f, "Idle");
  put_camera({0, 2.0f, 9.4f}, {0.6f, 5.0f, -2.0f});
}

// Nodes are freed through the lists, so the lists are cleared only afterwards. Clearing _auto
// drops a swipe in progress. _next_id runs on, so an id is not used again for a later target.
void SwordTrial::_reset() {
  for (Target& t : targets) t.node->free();
  for (Piece& p : pieces) p.node->free();
  targets.clear();
  pieces.clear();
  queue.clear();
  trail.clear();
  _skip.clear();
  _auto = {};
  _stroke_cuts = 0;
  spawn_t = Rules::FIRST_VOLLEY;
  gold_left = Rules::GOLDS;
  play_anim("Idle");
}

// Without a hud the time stays at 0 and trail points do not age; the capacity check in drag still
// bounds the trail.
double SwordTrial::now() const { return hud ? hud->_clock : 0.0; }

// ---- volleys and throws

void SwordTrial::_play(double dt) {
  _spawn(dt);
  _move(dt, true);
  _swing_t = std::max(0.0, _swing_t - dt);
}

void SwordTrial::_spawn(double dt) {
  spawn_t -= dt;
  // Played time is worked out from the time left, so it is not a plain clock: a gold bale sets it
  // back and a broken jar moves it on, and the next volley is dealt for that time.
  const double p = played();
  if (spawn_t <= 0) {
    const mini::sayyaf::Deal::Volley v = mini::sayyaf::Deal::volley(rng, p, gold_left);
    spawn_t = v.next;
    for (int i = 0; i < v.items; ++i) queue.push_back({v.item[size_t(i)].delay, Kind(v.item[size_t(i)].kind)});
  }
  // Items queued just above lose this step's dt too, so one with a delay of zero is thrown in the
  // same step.
  for (Queued& q : queue) q.t -= dt;
  // Thrown in queue order; the rest keep theirs.
  size_t keep = 0;
  for (size_t i = 0; i < queue.size(); ++i) {
    if (queue[i].t <= 0) _throw(queue[i].kind);
    else queue[keep++] = queue[i];
  }
  queue.resize(keep);
}

void SwordTrial::_throw(Kind kind) {
  const KindRow& k = KINDS[size_t(kind)];
  const mini::sayyaf::Deal::Throw w = mini::sayyaf::Deal::toss(rng);
  // Launch speed follows from the height to climb: for an apex of 5.3 the climb is 6.5, vy is
  // sqrt(2 * 13 * 6.5) = 13 and the flight back to launch height takes 2 seconds. The sideways
  // speed then spreads x1 - x0 over that flight.
  const float vy = std::sqrt(2 * GRAVITY * (w.apex - LAUNCH_Y));
  const float flight = 2 * vy / GRAVITY;
  Target t;
  t.id = _next_id++;
  t.kind = kind;
  t.vel = {(w.x1 - w.x0) / flight, vy, 0};
  t.node = _target(kind, &t.top, &t.bottom);
  t.node->position = {w.x0, LAUNCH_Y, PLANE_Z};
  t.roll = w.roll;
  t.node->rotation = roll_q(t.roll);
  t.spin = w.spin * k.spin;
  add_child(t.node);
  targets.push_back(std::move(t));
  ++_thrown;
  sfx("whoosh", -14.0f, 0.12);
}

void SwordTrial::_move(double dt, bool judge) {
  const float fdt = float(dt);
  for (size_t i = 0; i < targets.size();) {
    Target& t = targets[i];
    t.vel.y -= GRAVITY * fdt;
    t.node->position += t.vel * fdt;
    t.roll += t.spin * fdt;
    t.node->rotation = roll_q(t.roll);
    // A target is lost once it falls 0.3 below its launch height. Only straw counts as a miss; a
    // jar that drops uncut costs nothing. The kind and the label position are read first, because
    // t refers into the vector and is invalid after the erase.
    if (t.vel.y < 0 && t.node->position.y < LAUNCH_Y - 0.3f) {
      const bool straw = t.kind != JAR;
      Vec2 at = to_screen({t.node->position.x, 0, PLANE_Z});
      at.y = std::min(at.y, screen().y - 130);
      t.node->free();
      targets.erase(targets.begin() + std::ptrdiff_t(i));
      if (judge && straw) missed(at);
      continue;
    }
    ++i;
  }
  for (size_t i = 0; i < pieces.size();) {
    Piece& p = pieces[i];
    p.vel.y -= GRAVITY * fdt;
    p.node->position += p.vel * fdt;
    p.roll += p.spin * fdt;
    p.node->rotation = roll_q(p.roll);
    p.life -= dt;
    if (p.life <= 0 || p.node->position.y < -3) {
      p.node->free();
      pieces.erase(pieces.begin() + std::ptrdiff_t(i));
      continue;
    }
    ++i;
  }
}

// ---- the stroke

void SwordTrial::press(Vec2 at) {
  _last = at;
  _stroke_cuts = 0;
  trail.clear();
  trail.push_back({at, now()});
}

void SwordTrial::drag(Vec2 at) {
  if (float(_last.distance_to(at)) > 36) sfx("whoosh", -9.0f, 0.22);
  _cut_along(_last, at);
  _last = at;
  _prune_trail();
  // At capacity the oldest point gives way, so the push does not reallocate.
  if (trail.size() == trail.capacity()) trail.erase(trail.begin());
  trail.push_back({at, now()});
}

void SwordTrial::release(Vec2) { _stroke_cuts = 0; }

// Points are stored in time order, so the expired ones form a run at the front and one erase
// removes them.
void SwordTrial::_prune_trail() {
  const double t = now();
  size_t drop = 0;
  while (drop < trail.size() && t - trail[drop].t >= TRAIL_LIFE) ++drop;
  if (drop) trail.erase(trail.begin(), trail.begin() + std::ptrdiff_t(drop));
}

// Projects p on the segment and clamps to its ends: for a = (0, 0), b = (10, 0) and p = (13, 4), k
// is 1.3 clamped to 1, the nearest point is b and the distance is 5. A segment of no length gives
// the distance to a.
float SwordTrial::to_segment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = ab.x * ab.x + ab.y * ab.y;
  float k = 0;
  if (len2 > 0) k = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0f, 1.0f);
  const Vec2 q(a.x + ab.x * k, a.y + ab.y * k);
  return float(p.distance_to(q));
}

float SwordTrial::reach_px(const Target& t) const {
  if (!cam) return 0;
  // One world unit along the camera's right axis, projected at the target's depth, gives the
  // pixels per unit there. A bale reaches 1.35 * 0.58 = 0.783 units, or about 78 pixels at 100
  // pixels per unit.
  const glm::vec3 right = glm::normalize(glm::vec3(cam->global()[0]));
  const glm::vec3 c = t.node->position;
  const float ppm = float(to_screen(c).distance_to(to_screen(c + right)));
  return REACH * KINDS[size_t(t.kind)].r * ppm;
}

void SwordTrial::_cut_along(Vec2 a, Vec2 b) {
  const float len = float(a.distance_to(b));
  // Very short moves have no dependable direction for the seam, and the return also keeps the
  // division below away from zero.
  if (len < MIN_SEGMENT) return;
  const Vec2 dir((b.x - a.x) / len, (b.y - a.y) / len);
  // The index stays put after a hit, because _cut and _break both erase entry i and the next
  // target moves into its place.
  for (size_t i = 0; i < targets.size();) {
    const Target& t = targets[i];
    if (to_segment(point_of(t), a, b) <= reach_px(t)) {
      if (t.kind == JAR) _break(i);
      else _cut(i, dir);
      continue;
    }
    ++i;
  }
}

// Takes the target out of the list first and works on its own copy. The stroke's first cut earns
// the plain points, the second adds one STROKE_BONUS and the third two; from the third on the
// label stays mg_triple.
void SwordTrial::_cut(size_t i, Vec2 dir) {
  Target t = std::move(targets[i]);
  targets.erase(targets.begin() + std::ptrdiff_t(i));
  const KindRow& k = KINDS[size_t(t.kind)];
  const Vec2 sp = point_of(t);
  const int m = ++_stroke_cuts;
  ++count;
  ++_cuts;
  t_left += k.time;
  const char* text = m >= 3 ? "mg_triple" : m == 2 ? "mg_double" : "";
  good(k.points + Rules::STROKE_BONUS * (m - 1), sp - Vec2(0.0f, 50.0f), *text ? T::t(text) : std::string_view(),
       t.kind == GOLD || m >= 2);
  if (t.kind == GOLD) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "+%d ", int(std::lround(k.time)));
    if (hud) hud->pop(sp + Vec2(0.0f, 2.0f), std::string(buf) + std::string(T::t("mg_seconds")), false,
                      pal::GREEN_220);
    sfx("reward", -3.0f, 0.0);
  }
  if (hud) hud->burst(sp, {k.straw, k.straw.lightened(0.3f), k.cord}, 16, 320, 8);
  sfx("hit", -4.0f, 0.03);
  // Cuts within 0.3 seconds of the last swing share its animation, so a stroke through several
  // targets does not restart the clip each time.
  if (_swing_t <= 0) {
    const std::string swing = SWINGS[size_t(_swing) % SWINGS.size()];
    if (_clips.has(fighter.anim.get(), id, swing)) act(swing);
    ++_swing;
    _swing_t = 0.3;
  }
  // The seam turns along the swipe; the halves fly apart across it.
  const float th = std::atan2(-dir.y, dir.x);
  t.node->rotation = roll_q(th);
  for (int side : {1, -1}) {
    std::shared_ptr<Node3D> half = side > 0 ? t.top : t.bottom;
    if (!half) continue;
    // The global transform is taken before the half changes parent and put back afterwards;
    // otherwise it would jump to its local offset in the scene.
    const glm::mat4 g = half->global();
    t.node->remove_child(half.get());
    add_child(half);
    half->set_global(g);
    Piece p;
    p.node = half;
    p.vel = 0.5f * t.vel + 3.0f * float(side) * glm::vec3(-std::sin(th), std::cos(th), 0) + glm::vec3(0, 1.5f, 0);
    p.spin = float(side) * float(fx_rng.randf_range(3, 7));
    // _move rebuilds the rotation from roll at each step, so roll has to start at the seam angle
    // or the half would snap upright.
    p.roll = th;
    p.life = 2.5;
    pieces.push_back(std::move(p));
  }
  t.node->free();
}

void SwordTrial::_break(size_t i) {
  Target t = std::move(targets[i]);
  targets.erase(targets.begin() + std::ptrdiff_t(i));
  const Vec2 sp = point_of(t);
  const glm::vec3 c = t.node->position;
  for (int s = 0; s < 8; ++s) {
    auto shard = std::make_shared<Node3D>("shard");
    Art::box(*shard, {0.22f, 0.16f, 0.06f}, {0, 0, 0}, s % 3 == 0 ? CLAY_DARK : CLAY);
    shard->position = c + glm::vec3(float(fx_rng.randf_range(-0.3, 0.3)), float(fx_rng.randf_range(-0.3, 0.3)),
                                    float(fx_rng.randf_range(-0.3, 0.3)));
    add_child(shard);
    Piece p;
    p.node = shard;
    p.vel = {float(fx_rng.randf_range(-5, 5)), float(fx_rng.randf_range(1, 6)), float(fx_rng.randf_range(-1, 2))};
    p.spin = float(fx_rng.randf_range(-12, 12));
    p.life = 1.6;
    pieces.push_back(std::move(p));
  }
  t.node->free();
  ++_broken;
  if (hud) hud->burst(sp, {CLAY, CLAY.lightened(0.2f), CLAY_DARK}, 22, 360, 9);
  missed(sp - Vec2(0.0f, 44.0f), "mg_jar");
  char buf[16];
  std::snprintf(buf, sizeof buf, "-%d ", int(JAR_COST));
  if (hud) hud->pop(sp + Vec2(0.0f, 4.0f), std::string(buf) + std::string(T::t("mg_seconds")), true,
                    Color::rgb(0xFF7A6A));
  // The clamp keeps the time from going negative: with less than JAR_COST left, the round is
  // simply at zero.
  t_left = std::max(0.0, t_left - JAR_COST);
  sfx("bust", -2.0f, 0.0);
  if (_clips.has(fighter.anim.get(), id, "Hit_A")) act("Hit_A");
}

// ---- models

std::shared_ptr<Node3D> SwordTrial::_target(Kind kind, std::shared_ptr<Node3D>* top,
                                            std::shared_ptr<Node3D>* bottom) const {
  const KindRow& k = KINDS[size_t(kind)];
  auto n = std::make_shared<Node3D>(k.name);
  if (kind == JAR) {
    Art::ball(*n, 0.6f, {0, 0, 0}, CLAY, {1.0f, 0.92f, 1.0f});
    Art::cyl(*n, 0.2f, 0.26f, 0.34f, {0, 0.62f, 0}, CLAY, 14);
    Art::cyl(*n, 0.27f, 0.27f, 0.07f, {0, 0.8f, 0}, CLAY.lightened(0.1f), 14);
    Art::cyl(*n, 0.605f, 0.605f, 0.09f, {0, 0.12f, 0}, CLAY_DARK, 18);
    Art::cyl(*n, 0.56f, 0.56f, 0.06f, {0, -0.22f, 0}, Art::color("#F0D9B0"), 18);
    return n;
  }
  for (int side : {1, -1}) {
    auto half = std::make_shared<Node3D>(side > 0 ? "top" : "bottom");
    half->position = {0, float(side) * k.h / 4, 0};
    Art::cyl(*half, k.r, k.r, k.h / 2, {0, 0, 0}, k.straw, 14, k.glow);
    Art::cyl(*half, k.r * 0.96f, k.r * 0.96f, 0.05f, {0, float(side) * (k.h / 4 + 0.02f), 0}, k.straw.lightened(0.25f),
             14, k.glow);
    Art::cyl(*half, k.r * 1.04f, k.r * 1.04f, 0.09f, {0, -float(side) * (k.h / 4 - 0.12f), 0}, k.cord, 14);
    n->add_child(half);
    (side > 0 ? *top : *bottom) = half;
  }
  return n;
}

// ---- drawing and autoplay

void SwordTrial::draw_play(Canvas& ci) {
  const double t = now();
  // Expired points are skipped here as well, because pruning happens only in drag; a trail under a
  // resting pointer still runs out.
  size_t first = 0;
  while (first < trail.size() && t - trail[first].t >= TRAIL_LIFE) ++first;
  const size_t n = trail.size() - first;
  if (n < 2) return;
  const float segs = float(n - 1);
  // The whole glow is drawn before the white core, so no glow segment covers the core. With five
  // points k runs 0.25, 0.5, 0.75, 1 towards the newest, and the glow widens from 9.5 to 26.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = first; i + 1 < trail.size(); ++i) {
      const float k = float(i - first + 1) / segs;
      const std::array<Vec2, 2> seg = {trail[i].at, trail[i + 1].at};
      if (pass == 0) ci.polyline(seg, Color(1, 0.86f, 0.5f, 0.35f * k), 4 + 22 * k);
      else ci.polyline(seg, Color(1, 1, 1, 0.95f * k), 2 + 9 * k);
    }
  }
}

// Plays through the same press, drag and release as a player. A running swipe moves on by dt /
// SWIPE until k reaches 1; then a short random rest passes before the next target is sought.
void SwordTrial::autoplay(double dt) {
  if (_auto.on) {
    _auto.k = std::min(1.0, _auto.k + dt / SWIPE);
    const float k = float(_auto.k);
    const Vec2 p(_auto.from.x + (_auto.to.x - _auto.from.x) * k, _auto.from.y + (_auto.to.y - _auto.from.y) * k);
    drag(p);
    if (_auto.k >= 1) {
      release(p);
      _auto.on = false;
      _rest = fx_rng.randf_range(0.08, 0.3);
    }
    return;
  }
  _rest -= dt;
  if (_rest > 0) return;
  for (const Target& t : targets) {
    if (t.kind == JAR || std::find(_skip.begin(), _skip.end(), t.id) != _skip.end()) continue;
    // Waits until the target is high and has nearly stopped rising or is falling, since the swipe
    // line is fixed once it starts.
    if (t.vel.y > 3.5f || t.node->position.y < 3.0f) continue;
    // One time in ten the target is left alone on purpose; its id is remembered so that later
    // steps do not try it again.
    if (fx_rng.randf() < 0.1) {
      if (_skip.size() == _skip.capacity()) _skip.erase(_skip.begin());
      _skip.push_back(t.id);
      continue;
    }
    double ang = fx_rng.randf_range(-0.7, 0.7);
    if (fx_rng.randf() < 0.5) ang += m::PI;
    const Vec2 sp = point_of(t), dir(float(std::cos(ang)), float(-std::sin(ang)));
    const Vec2 a(sp.x - dir.x * 120, sp.y - dir.y * 120), b(sp.x + dir.x * 120, sp.y + dir.y * 120);
    // Gives up this line if a jar lies within its reach plus 30 pixels. The target stays eligible,
    // and the next step tries a new random angle.
    bool jar_near = false;
    for (const Target& j : targets)
      if (j.kind == JAR && to_segment(point_of(j), a, b) <= reach_px(j) + 30) jar_near = true;
    if (jar_near) continue;
    press(a);
    _auto = {true, a, b, 0};
    return;
  }
}

}  // namespace qv
