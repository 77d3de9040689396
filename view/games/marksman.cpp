/*
 * Runs a shooting range where targets pop up at different depths and bolts fly under gravity and a
 * drifting wind. Timers in waiting turn into targets through _spawn; _world then moves the
 * targets, lets _fly advance the bolts, and clears what has fallen or expired. Pressing and
 * dragging set the aim, and release fires along the camera ray through the swaying cross. A hit
 * moves the bolt's node under its target, makes the target fall and queues a replacement. The
 * autoplay goes through press, drag and release as well, with an aim found by simulating the
 * flight.
 */
#include "view/games/marksman.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/qmath.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"

namespace qv {
namespace {

constexpr Color kWood = Color::rgb(0x6B4A2E), kStraw = Color::rgb(0xD9B45A), kStrawGold = Color::rgb(0xB8862B);
// A target starts kRiseDrop below its place: its centre rises from 1.35 - 2.9 = -1.55 to 1.35.
constexpr float kRiseDrop = 2.9f, kFaceY = 1.35f;

void look_along(Node3D& n, glm::vec3 pos, glm::vec3 dir) {
  n.position = pos;
  // A direction of almost no length cannot be normalised, so the node then keeps its old rotation.
  if (glm::length(dir) > 1e-5f) n.look_at(pos + glm::normalize(dir));
}

}  // namespace

void Marksman::_setup() {
  count_key = "mg_count_hits";
  combo_gap = 3.5;
  _scene();
  // Three timers make three targets, a little apart. A spawn uses up one timer and a hit adds one,
  // so timers and targets not yet hit come to three throughout the round.
  waiting = {0.0, 0.15, 0.3};
}

void Marksman::_scene() {
  desert({-22, 150, 0}, true);
  Art::box(*this, {1.8f, 0.03f, 1.4f}, {-2.3f, 0.015f, 0.9f}, Art::color("#8A2F2A"));
  Art::box(*this, {1.8f, 0.035f, 0.08f}, {-2.3f, 0.018f, 0.2f}, Art::color("#F2C14E"));
  for (int d : {10, 18, 26, 34, 42}) {
    for (float side : {-1.0f, 1.0f}) {
      // The boards flank the lane: at distance 10 they stand 5 to each side, at 42 they stand
      // 14.6. Targets keep within 0.22 of their distance, at most 9.24 at 42.
      const float bx = side * (0.3f * float(d) + 2.0f);
      Art::box(*this, {0.12f, 1.3f, 0.12f}, {bx, 0.65f, -float(d)}, kWood);
      Art::box(*this, {0.9f, 0.55f, 0.06f}, {bx, 1.45f, -float(d) + 0.07f}, Art::color("#F3EAD6"));
    }
  }
  Art::cyl(*this, 0.06f, 0.07f, 4.2f, {7, 2.1f, -22}, kWood, 6);
  pennant = std::make_shared<Node3D>("pennant");
  pennant->position = {7, 3.85f, -22};
  Art::prism(*pennant, {0.5f, 1.4f, 0.04f}, {0.7f, 0, 0}, Art::color("#D9483A"), glm::vec3(0, 0, -90));
  add_child(pennant);
  put_fighter({-2.3f, 0, 0.9f}, {-1.8f, 0, -10.0f}, 1.0f, "2H_Ranged_Aiming");
  if (fighter.anim && fighter.anim->has("2H_Ranged_Aiming")) fighter.anim->set_loop("2H_Ranged_Aiming", true);
  // muzzle points into the fighter's model, so it must not be used after that model is gone. If no
  // mesh has this name, _muzzle_point falls back to a fixed offset.
  if (fighter.node)
    for (MeshInstance* m : Art::meshes(*fighter.node))
      if (m->name == "2H_Crossbow") muzzle = m;
  put_camera({0.3f, 2.3f, 6.6f}, {0.3f, 2.2f, -30.0f}, 34);
}

void Marksman::_reset() {
  // The nodes are freed while the lists still hold them. A bolt that hit has already left bolts
  // and hangs under its target, so no list frees it a second time.
  for (Target& t : targets)
    if (t.node) t.node->free();
  for (Bolt& b : bolts)
    if (b.node) b.node->free();
  for (Stuck& s : stuck)
    if (s.node) s.node->free();
  targets.clear();
  bolts.clear();
  stuck.clear();
  waiting = {0.0, 0.15, 0.3};
  aiming = false;
  reload_t = 0;
  wind = wind_to = 0;
  wind_t = 6.0;
  gold_left = Rules::GOLDS;
  _auto = false;
  _rest = 0.6;
  _clock = 0;
  play_anim("2H_Ranged_Aiming");
}

// ---- play

void Marksman::_play(double dt) {
  _clock += dt;
  reload_t = std::max(0.0, reload_t - dt);
  wind_t -= dt;
  if (wind_t <= 0) {
    wind_t = rng.randf_range(7, 10);
    // The wind stays within 3 either way during the first 15 s and within 5.5 after that.
    const double m = round_time - t_left < 15 ? 3.0 : 5.5;
    wind_to = rng.randf_range(-m, m);
  }
  const double step = 2.5 * dt;
  // The wind drifts towards its goal by 2.5 a second, so going from -3 to 2 takes 2 s.
  wind += std::clamp(wind_to - wind, -step, step);
  // Walking backwards lets an expired timer be erased without skipping the next one.
  for (size_t i = waiting.size(); i-- > 0;) {
    waiting[i] -= dt;
    if (waiting[i] <= 0) {
      waiting.erase(waiting.begin() + std::ptrdiff_t(i));
      _spawn();
    }
  }
  _world(dt);
}

void Marksman::_spawn() {
  // This is the elapsed time as t_left shows it, so the seconds won with a gold target set it
  // back.
  const double p = round_time - t_left;
  const double g = rng.randf(), m = rng.randf();
  const bool gold = gold_left > 0 && p > 12 && g < 0.14;
  if (gold) --gold_left;
  const double d = gold ? rng.randf_range(18, 30) : rng.randf_range(NEAR, FAR);
  const double h = 0.22 * d;
  // All eleven places are drawn before any is tested, so the number of random draws does not
  // depend on which targets stand.
  double cand[11];
  for (double& c : cand) c = rng.randf_range(-h, h);
  // The last place is the fallback and is taken untested when the other ten are blocked.
  double x = cand[10];
  for (int i = 0; i < 10; ++i) {
    bool clear = true;
    for (const Target& o : targets) {
      if (o.state == FALL) continue;
      // A place is blocked only if it is close both across and in depth. With a target at x 1,
      // depth 25, a new one at x 3 is refused at depth 30 but allowed at depth 35.
      if (std::fabs(o.base.x - cand[i]) <= 3.2 && std::fabs(-o.base.z - d) <= 8.0) {
        clear = false;
        break;
      }
    }
    if (clear) {
      x = cand[i];
      break;
    }
  }
  const bool moves = gold || (p > 12 && m < 0.45);
  // The speed and its sign are drawn for a still target too, which keeps the random sequence the
  // same either way.
  double speed = rng.randf_range(1.4, 2.8) * (gold ? 1.5 : 1.0);
  if (rng.randf() < 0.5) speed = -speed;
  Target t;
  t.gold = gold;
  t.r = gold ? 0.6f * R : R;
  t.vel_x = moves ? float(speed) : 0.0f;
  t.lo = float(-h);
  t.hi = float(h);
  t.base = {float(x), kFaceY, float(-d)};
  t.node = _target_node(t.r, gold);
  t.node->position = t.base - glm::vec3(0, kRiseDrop, 0);
  add_child(t.node);
  targets.push_back(std::move(t));
  ++_spawned;
}

void Marksman::_world(double dt) {
  _wall += dt;
  for (size_t i = 0; i < targets.size();) {
    Target& t = targets[i];
    t.t += dt;
    if (t.state == RISE) {
      // The rise takes 0.45 s. The target can already be hit during it, since _check_hit leaves
      // out falling targets only.
      const float k = float(std::min(1.0, t.t / 0.45));
      t.node->position = t.base - glm::vec3(0, kRiseDrop * (1 - Ui::back(k)), 0);
      if (k >= 1) {
        t.state = STAND;
        t.t = 0;
      }
    } else if (t.state == STAND) {
      if (t.vel_x != 0) {
        t.base.x += t.vel_x * float(dt);
        // The clamp matters as much as the turn: a target left outside its limits could reverse
        // again on the next frame and get stuck at the edge.
        if (t.base.x < t.lo || t.base.x > t.hi) {
          t.vel_x = -t.vel_x;
          t.base.x = std::clamp(t.base.x, t.lo, t.hi);
        }
      }
      t.node->position = t.base;
    } else {
      // The target tips backwards within 0.3 s, sinks from 0.6 s on and is removed after 1.4 s.
      t.node->rotation = glm::angleAxis(-float(std::min(1.0, t.t / 0.3)) * 1.45f, glm::vec3(1, 0, 0));
      if (t.t > 0.6) t.node->position.y -= 5.0f * float(dt);
      if (t.t > 1.4) {
        t.node->free();
        targets.erase(targets.begin() + std::ptrdiff_t(i));
        continue;
      }
    }
    ++i;
  }
  // Bolts move after the targets, so hits are tested against this frame's positions.
  _fly(dt);
  for (size_t i = 0; i < stuck.size();) {
    stuck[i].life -= dt;
    if (stuck[i].life <= 0) {
      stuck[i].node->free();
      stuck.erase(stuck.begin() + std::ptrdiff_t(i));
      continue;
    }
    ++i;
  }
  if (pennant) {
    // Wind of 2.75 gives k = 0.5 and a pennant 0.675 long. The lower limit keeps it visible in a
    // calm.
    const float k = std::clamp(float(std::fabs(wind)) / 5.5f, 0.15f, 1.0f);
    const glm::quat face = glm::angleAxis(wind >= 0 ? 0.0f : m::PI_F, glm::vec3(0, 1, 0));
    const glm::quat flutter = glm::angleAxis(0.18f * k * std::sin(9.0f * float(_wall)), glm::vec3(1, 0, 0));
    pennant->rotation = face * flutter;
    pennant->scale = {0.35f + 0.65f * k, 1, 1};
  }
}

void Marksman::_fly(double dt) {
  const Vec2 s = screen();
  for (size_t i = 0; i < bolts.size();) {
    Bolt& b = bolts[i];
    b.prev = b.pos;
    // The velocity changes before the position does. _solve steps in the same order, so change
    // both together or the autoplay's aim will drift.
    b.vel.y -= GRAVITY * float(dt);
    b.vel.x += float(wind) * WIND_PUSH * float(dt);
    b.pos += b.vel * float(dt);
    b.age += dt;
    // The bolt really flies from the camera but is drawn from the crossbow. The offset between the
    // two fades out over 0.16 s, and the hit test uses pos, not this point.
    const glm::vec3 drawn = b.pos + b.offset * (1.0f - float(std::min(1.0, b.age / 0.16)));
    look_along(*b.node, drawn, b.vel);
    b.trail.push_back(drawn);
    // After a hit the node belongs to the target, so only the list entry goes; freeing the node
    // here would take the bolt out of the face.
    if (_check_hit(b)) {
      bolts.erase(bolts.begin() + std::ptrdiff_t(i));
      continue;
    }
    if (b.pos.y <= 0) {
      const glm::vec3 at{b.pos.x, 0.12f, b.pos.z};
      look_along(*b.node, at, b.vel);
      // The node passes to stuck, which frees it after 2 s.
      stuck.push_back({b.node, 2.0});
      if (!over) _miss(to_screen({b.pos.x, 0.6f, b.pos.z}));
      bolts.erase(bolts.begin() + std::ptrdiff_t(i));
      continue;
    }
    if (b.pos.z < -90 || b.age > 3.0) {
      b.node->free();
      if (!over) _miss({s.x * 0.5f, 0.4f * s.y});
      bolts.erase(bolts.begin() + std::ptrdiff_t(i));
      continue;
    }
    ++i;
  }
}

bool Marksman::_check_hit(Bolt& b) {
  for (Target& t : targets) {
    if (t.state == FALL) continue;
    // The node's own position is used, so a rising target is hit where it is seen.
    const glm::vec3 c = t.node->position;
    // A fast bolt may jump right over the face in one step, so the test asks whether it crossed
    // the target's plane. The strict comparison also keeps the division below from being by zero.
    if (!(b.prev.z > c.z && b.pos.z <= c.z)) continue;
    // The share of the step at the crossing: from z -19.5 to -20.5 past a target at -20 it is 0.5.
    const float k = (b.prev.z - c.z) / (b.prev.z - b.pos.z);
    const glm::vec3 at = b.prev + (b.pos - b.prev) * k;
    // The distance from the centre as a share of the radius, so 1 is the rim for targets of either
    // size.
    const float off = std::hypot(at.x - c.x, at.y - c.y) / t.r;
    if (off > 1.0f) continue;
    _hit(b, t, at, off);
    return true;
  }
  return false;
}

void Marksman::_hit(Bolt& b, Target& t, glm::vec3 at, float off) {
  // RINGS must run from the centre outwards, since the first ring that holds the hit wins. The
  // last one is the default.
  size_t ring = RINGS.size() - 1;
  for (size_t i = 0; i < RINGS.size(); ++i)
    if (off <= RINGS[i].frac) {
      ring = i;
      break;
    }
  // A bolt still in the air when the round ends knocks its target over but earns nothing.
  const bool scores = !over;
  // The bolt sticks a little into the face and falls with the target.
  const glm::vec3 dir = glm::normalize(b.vel);
  const glm::vec3 tip = at + dir * 0.25f;
  b.node->detach();
  t.node->add_child(b.node);
  // The bolt is now a child of the target, so its place must be in the target's space. Two points
  // are converted, and their difference gives the direction there.
  const glm::mat4 inv = glm::inverse(t.node->global());
  const glm::vec3 local = glm::vec3(inv * glm::vec4(tip, 1.0f));
  const glm::vec3 ahead = glm::vec3(inv * glm::vec4(tip + dir, 1.0f));
  look_along(*b.node, local, ahead - local);
  t.state = FALL;
  t.t = 0;
  waiting.push_back(0.5);
  const Vec2 sp = to_screen(at);
  const bool bull = ring == 0;
  if (hud) hud->burst(sp, {RINGS[ring].col, kStraw, Color::white()}, bull ? 22 : 12, 320, 8);
  MiniSeams& s = MiniSeams::now();
  if (s.play) s.play("hit", -2.0f, 0.03);
  if (!scores) return;
  ++count;
  const int points = RINGS[ring].points * (t.gold ? Rules::GOLD_TIMES : 1);
  good(points, sp - Vec2(0.0f, 44.0f), bull ? T::t("mg_bull") : "", bull || t.gold);
  if (bull && s.play) s.play("coin", -2.0f, 0.05);
  if (t.gold) {
    t_left += Rules::GOLD_TIME;
    const std::string plus = (T::arabic() ? "\u200E+" : "+") + std::to_string(int(Rules::GOLD_TIME)) + " ";
    if (hud) hud->pop(sp + Vec2(0.0f, 6.0f), plus + std::string(T::t("mg_seconds")), false, pal::GREEN_220);
    if (s.play) s.play("reward", -3.0f, 0.05);
  }
}

void Marksman::_miss(Vec2 at) {
  const Vec2 s = screen();
  // Keeps the message off the screen's edges: a miss at x = -50 is shown at 80.
  missed({std::clamp(at.x, 80.0f, s.x - 80), std::clamp(at.y, 140.0f, s.y - 120)});
  if (MiniSeams::now().play) MiniSeams::now().play("tick", -6.0f, 0.05);
}

// ---- aiming and shooting

void Marksman::press(Vec2 at) {
  aiming = true;
  aim = at;
}

void Marksman::drag(Vec2 at) { aim = at; }

void Marksman::release(Vec2 at) {
  aim = at;
  // A release without a press before it moves the aim but does not shoot.
  if (!aiming) return;
  aiming = false;
  _shoot(_aim_point());
}

// Both the drawn cross and the shot use this point, so the bolt starts out along the cross, sway
// included. On touch the point is lifted by AIM_ABOVE, clear of the finger.
Vec2 Marksman::_aim_point() const {
  const float c = float(_clock);
  const Vec2 sway(5 * std::sin(1.15f * c), 4 * std::sin(1.7f * c + 1));
  return aim - Vec2(0.0f, by_touch ? AIM_ABOVE : 0.0f) + sway;
}

glm::vec3 Marksman::_muzzle_point() const {
  if (muzzle) return muzzle->global_position();
  const glm::vec3 f = fighter.node ? fighter.node->global_position() : glm::vec3(-2.3f, 0, 0.9f);
  return f + glm::vec3(0.2f, 1.4f, -0.5f);
}

void Marksman::_shoot(Vec2 at) {
  // A shot during the reload is dropped, not kept for later.
  if (reload_t > 0) return;
  reload_t = RELOAD;
  const Ray r = screen_ray(at);
  const glm::vec3 eye = cam ? cam->global_position() : glm::vec3(0.0f);
  Bolt b;
  b.pos = b.prev = eye;
  b.vel = glm::normalize(r.dir) * BOLT_SPEED;
  b.offset = _muzzle_point() - eye;
  b.node = _bolt_node();
  look_along(*b.node, eye + b.offset, b.vel);
  add_child(b.node);
  bolts.push_back(std::move(b));
  if (fighter.anim && fighter.anim->has("2H_Ranged_Shoot")) {
    fighter.anim->play_from_start("2H_Ranged_Shoot", 0.05f);
    // Clears what an earlier shot may have left in the queue, so the reload follows this shot
    // directly.
    fighter.anim->clear_queue();
    fighter.anim->queue("2H_Ranged_Reload");
    fighter.anim->queue("2H_Ranged_Aiming");
  }
  if (MiniSeams::now().play) MiniSeams::now().play("whoosh", -3.0f, 0.05);
}

// ---- autoplay

Vec2 Marksman::_solve(const Target& t) const {
  const glm::vec3 eye = cam ? cam->global_position() : glm::vec3(0.0f);
  glm::vec3 aim_at = t.node->position;
  // Each pass flies a trial bolt to the target's depth and moves the aim by the amount it missed.
  // As the aim changes the flight, the correction is repeated.
  for (int pass = 0; pass < 5; ++pass) {
    glm::vec3 p = eye, v = glm::normalize(aim_at - eye) * BOLT_SPEED;
    double time = 0;
    const float dz = t.node->position.z;
    while (p.z > dz && time < 3.0) {
      const float h = 1.0f / 60.0f;
      v.y -= GRAVITY * h;
      v.x += float(wind) * WIND_PUSH * h;
      p += v * h;
      time += h;
    }
    glm::vec3 led = t.node->position;
    // The lead covers the flight, the 0.3 s the autoplay holds its aim and a little more. At speed
    // 2 and 0.5 s of flight that is 1.64. A turn at the end of the target's path is not foreseen.
    led.x += t.vel_x * float(time + 0.32);
    aim_at.x += led.x - p.x;
    aim_at.y += led.y - p.y;
  }
  return to_screen(aim_at);
}

void Marksman::autoplay(double dt) {
  // While an aim is held, the cross stays on the chosen point until the time is up, then the shot
  // goes off.
  if (_auto) {
    _auto_hold -= dt;
    drag(_auto_at);
    if (_auto_hold <= 0) {
      _auto = false;
      release(_auto_at);
      _rest = fx_rng.randf_range(0.15, 0.5);
    }
    return;
  }
  _rest -= dt;
  if (_rest > 0 || reload_t > 0) return;
  const Target* pick = nullptr;
  for (const Target& t : targets)
    if (t.state == STAND && (!pick || t.node->position.z > pick->node->position.z)) pick = &t;
  if (!pick) return;
  // Screen pixels per metre at the target's depth, for the aim's scatter.
  const Vec2 c = _solve(*pick);
  const Vec2 side = to_screen(pick->node->position + glm::vec3(1, 0, 0)) - to_screen(pick->node->position);
  const float ppm = std::max(1.0f, std::hypot(side.x, side.y));
  // The error is set in world units and then scaled: at 40 pixels per metre, a spread of 0.2
  // becomes 8 pixels. Far targets are therefore no harder to hit through scatter alone.
  const float ex = float(fx_rng.randfn(0.0, 0.2)), ey = float(fx_rng.randfn(0.0, 0.2));
  // Turns off the touch lift, which would otherwise raise the computed aim.
  by_touch = false;
  _auto_at = c + Vec2(ex * ppm, -ey * ppm);
  press(_auto_at);
  _auto = true;
  _auto_hold = 0.3;
}

// ---- models

std::shared_ptr<Node3D> Marksman::_target_node(float r, bool gold) {
  auto n = std::make_shared<Node3D>(gold ? "target_gold" : "target");
  for (float sx : {-0.55f, 0.55f})
    Art::box(*n, {0.1f, 1.6f, 0.1f}, {sx * r, -0.75f, -0.12f}, kWood, glm::vec3(-8, 0, 0));
  const glm::vec3 face(90, 0, 0);
  Art::mesh(*n, prim::cylinder(1.07f * r, 1.07f * r, 0.12f, 24), {0, 0, -0.02f}, gold ? kStrawGold : kStraw, face);
  // The discs share one centre and get thicker inwards, so each smaller ring stands out in front
  // of the larger one.
  for (size_t i = RINGS.size(); i-- > 0;) {
    const float th = 0.13f + 0.012f * float(RINGS.size() - i);
    Color col = RINGS[i].col;
    float glow = 0.0f;
    if (gold) {
      col = i % 2 == 0 ? pal::GOLD : Color::rgb(0xFFF2B0);
      glow = 0.5f;
    }
    Art::mesh(*n, prim::cylinder(RINGS[i].frac * r, RINGS[i].frac * r, th, 24), {0, 0, 0}, col, face, glow);
  }
  return n;
}

std::shared_ptr<Node3D> Marksman::_bolt_node() {
  auto n = std::make_shared<Node3D>("bolt");
  Art::box(*n, {0.025f, 0.025f, 0.55f}, {0, 0, 0.1f}, Art::color("#6B4A2E"));
  auto head = Art::cyl(*n, 0.0f, 0.03f, 0.09f, {0, 0, -0.2f}, Art::color("#C9D0D8"), 5);
  // Tips the upright cone over so that its point faces -z, the bolt's front.
  head->set_euler({-m::PI_F * 0.5f, 0, 0});
  Art::box(*n, {0.09f, 0.006f, 0.12f}, {0, 0, 0.32f}, Art::color("#F3EAD6"));
  return n;
}

// ---- drawing

Rect Marksman::wind_plate() const { return {screen().x * 0.5f - 120, 100, 240, 46}; }

void Marksman::draw_play(Canvas& ci) {
  for (const Bolt& b : bolts) {
    const size_t n = b.trail.size();
    for (size_t i = 1; i < n; ++i) {
      bool back_a = false, back_b = false;
      const Vec2 a = to_screen(b.trail[i - 1], &back_a), c = to_screen(b.trail[i], &back_b);
      // A point behind the camera has no usable place on the screen, so its segment is left out.
      if (back_a || back_b) continue;
      const float k = float(i) / float(n);
      ci.line(a, c, Color(1, 1, 1, 0.55f * k), 1 + 3 * k);
    }
  }
  // The result panel covers the play; a plate of it would peek out above the panel.
  if (over) return;
  // The wind plate: the label toward the reading side, the arrow (never mirrored) at the other.
  const Rect plate = wind_plate();
  Ui::plate(ci, plate, 0.9f);
  const bool ar = T::arabic();
  const Rect label = ar ? Rect{plate.x + 130, plate.y, 100, plate.h} : Rect{plate.x + 10, plate.y, 100, plate.h};
  Ui::put(ci, label, T::t("mg_wind"), 20, Ui::CREAM, 0, false, Ui::font(800));
  const Vec2 mid = ar ? Vec2(plate.x + 70, plate.y + 28) : Vec2(plate.x + 170, plate.y + 28);
  const float wmag = float(std::fabs(wind));
  // Such a weak wind would round to 0, so a dash stands in for the arrow and number.
  if (wmag < 0.4f) {
    Ui::put(ci, {mid.x - 30, plate.y, 60, plate.h}, "—", 22, Ui::CREAM);
  } else {
    const Color blue = Color::rgb(0x9CE0FF);
    // The arrow grows with the wind: 37 px at 3, and 59.5 px at the strongest, 5.5.
    const float len = 10 + 9 * wmag, dir = wind > 0 ? 1.0f : -1.0f;
    const Vec2 a(mid.x - dir * len * 0.5f, mid.y), b(mid.x + dir * len * 0.5f, mid.y);
    ci.line(a, b, blue, 5);
    ci.line(b, b + Vec2(-dir * 9, -7.0f), blue, 5);
    ci.line(b, b + Vec2(-dir * 9, 7.0f), blue, 5);
    char num[8];
    std::snprintf(num, sizeof num, "%d", int(std::lround(wmag)));
    Ui::put(ci, {mid.x - 20, plate.y + 2, 40, 16}, num, 14, Color::white());
  }
  if (aiming && running()) {
    const Vec2 p = _aim_point();
    const float a = reload_t > 0 ? 0.45f : 1.0f;
    // The wide dark pass goes first, giving the white cross an outline on bright ground.
    for (int pass = 0; pass < 2; ++pass) {
      const Color col = pass == 0 ? Color(0, 0, 0, 0.45f) : Color(1, 1, 1, a);
      const float w = pass == 0 ? 6.0f : 3.0f;
      ci.circle_line(p, 26, col, w);
      ci.line(p + Vec2(14.0f, 0.0f), p + Vec2(36.0f, 0.0f), col, w);
      ci.line(p - Vec2(14.0f, 0.0f), p - Vec2(36.0f, 0.0f), col, w);
      ci.line(p + Vec2(0.0f, 14.0f), p + Vec2(0.0f, 36.0f), col, w);
      ci.line(p - Vec2(0.0f, 14.0f), p - Vec2(0.0f, 36.0f), col, w);
    }
    ci.circle(p, 4, Color::rgb(0xFF5A4A));
  }
}

}  // namespace qv
