/*
 * Arrows fly at a knight's left or right, and a tap must raise the shield on the same side before
 * they land. Each _play step tops up the plan, looses the arrows whose flight has to begin now,
 * then lets _world move everything. An arrow that reaches its end passes through _arrive, which
 * scores a block or takes seconds off the round, and lives on as a falling prop. Taps and autoplay
 * both go through _raise, whose raised and raised_t decide how _arrive judges the hit.
 */
#include "view/games/shield_wall.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/qmath.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"

namespace qv {
namespace {

// Where the planner's archers stand, in its order (its sides and joining times).
struct ArcherSpot {
  glm::vec3 pos;
  // Scale of the rock set on the ground under pos; the two are tuned as a pair, so a change to the
  // height in pos needs a matching scale.
  float rock;
};
constexpr ArcherSpot kArchers[4] = {
    {{-10, 2.2f, -4}, 2.4f}, {{10, 2.2f, -4}, 2.4f}, {{-6.8f, 1.3f, -8.5f}, 1.44f}, {{6.8f, 1.3f, -8.5f}, 1.44f}};
// _scene reads both tables with the same index, so their lengths must agree.
static_assert(std::size(kArchers) == mini::faris::Rules::ARCHERS.size());
// The rocks' turns: scenery, the same for every round and every try.
constexpr uint64_t kRockSeed = 57;

// A straight line plus a sine hump that is 0 at both ends and 0.5 high at k = 0.5. Past k = 1 the
// hump turns negative, so the path simply carries on downward.
glm::vec3 arc_at(const glm::vec3& a, const glm::vec3& b, double k) {
  glm::vec3 p = a + (b - a) * float(k);
  p.y += 0.5f * float(std::sin(m::PI * k));
  return p;
}

}  // namespace

// side is -1 or 1. _play times the flight to this point and _loose aims at it, so both must use
// this function or arrows would land off their planned time.
glm::vec3 ShieldWall::shield_point(int side) { return KNIGHT + glm::vec3(float(side) * 0.85f, 1.25f * SCALE, 0.15f); }

void ShieldWall::_setup() {
  combo_gap = 3.0;
  count_key = "mg_count_blocks";
  _scene();
}

void ShieldWall::_scene() {
  desert({-28, 160, 0}, true);
  Art::cyl(*this, 2.6f, 2.6f, 0.16f, {0, 0.08f, 1.0f}, Art::color("#B9A48A"), 28);
  Art::cyl(*this, 2.1f, 2.25f, 0.16f, {0, 0.24f, 1.0f}, Art::color("#CDBB9F"), 28);
  static const float kWall[] = {2.6f, 3.4f, 1.8f, 3.8f, 2.2f, 3.0f, 1.6f};
  for (int i = 0; i < 7; ++i) {
    const float h = kWall[i];
    Art::box(*this, {1.6f, h, 1.0f}, {-5.4f + 1.8f * float(i), h * 0.5f, -6.5f},
             Art::color("#C9A57A").darkened(0.04f * float(i % 3)));
  }
  // A generator of its own, so the scenery draws nothing from the rng that deals the volleys.
  Rng rocks(kRockSeed);
  for (size_t i = 0; i < archers.size(); ++i) {
    const ArcherSpot& s = kArchers[i];
    prop("rock_tallA", {s.pos.x, 0, s.pos.z}, s.rock, float(rocks.randf() * 360.0));
    Character c = Art::character("rami");
    Archer& a = archers[i];
    a.side = Rules::ARCHERS[i].side;
    a.from = Rules::ARCHERS[i].from;
    a.at = s.pos + glm::vec3(0, 1.35f, 0);
    a.node = c.node ? c.node : std::make_shared<Node3D>("archer");
    a.anim = c.anim;
    a.node->position = s.pos;
    // Turns the archer's +z toward x = 0, z = 1. From x = -10, z = -4 that is atan2(10, 5), about
    // 63 degrees.
    a.node->rotation = glm::angleAxis(std::atan2(0.0f - s.pos.x, 1.0f - s.pos.z), glm::vec3(0, 1, 0));
    a.node->visible = a.from <= 0;
    add_child(a.node);
    if (a.anim && a.anim->has("2H_Ranged_Aiming")) {
      a.anim->set_loop("2H_Ranged_Aiming", true);
      a.anim->play("2H_Ranged_Aiming");
    }
  }
  put_fighter(KNIGHT, {0, 0.32f, 10}, SCALE);
  _knight = fighter.node;
  if (fighter.anim && fighter.anim->has("Blocking")) fighter.anim->set_loop("Blocking", true);
  put_camera({0, 2.7f, 11.5f}, {0, 1.9f, -1.0f}, 56);
}

void ShieldWall::_reset() {
  for (Arrow& a : arrows)
    if (a.node) a.node->free();
  for (Falling& f : falling)
    if (f.node) f.node->free();
  arrows.clear();
  falling.clear();
  plan.clear();
  clock = 0;
  raised = 0;
  raised_t = 0;
  // The planner starts afresh together with clock, since it is asked for volleys by that clock.
  volleys = mini::faris::Deal{};
  for (Archer& a : archers)
    if (a.node) a.node->visible = a.from <= 0;
  play_anim("Idle");
}

void ShieldWall::_plan_more() {
  mini::faris::Deal::Volley v{};
  while (volleys.next(rng, clock, round_time, v)) plan.push_back({v.at, v.side, v.kind, v.archer, false, v.speed});
}

void ShieldWall::_play(double dt) {
  clock += dt;
  for (Archer& a : archers)
    if (a.node && !a.node->visible && clock >= a.from) a.node->visible = true;
  _plan_more();
  for (size_t i = 0; i < plan.size();) {
    Planned& p = plan[i];
    const Archer& a = archers[size_t(p.archer)];
    // p.at is the landing time, so the arrow must leave one flight earlier. With a flight of 1 s
    // and a landing at 5.0, the archer starts his shot at 3.65 and the arrow leaves at 4.0.
    const double flight = glm::length(shield_point(p.side) - a.at) / p.speed;
    if (!p.drawn && clock >= p.at - flight - 0.35) {
      p.drawn = true;
      if (a.anim && a.anim->has("2H_Ranged_Shoot")) {
        a.anim->play_from_start("2H_Ranged_Shoot", 0.05f);
        a.anim->clear_queue();
        a.anim->queue("2H_Ranged_Aiming");
      }
    }
    if (clock >= p.at - flight) {
      // A copy, because p refers into plan and the erase puts the next entry in its place. For the
      // same reason i stays put after an erase.
      const Planned gone = p;
      plan.erase(plan.begin() + std::ptrdiff_t(i));
      _loose(gone);
      continue;
    }
    ++i;
  }
  _world(dt);
}

void ShieldWall::_loose(const Planned& p) {
  const Archer& a = archers[size_t(p.archer)];
  const ArrowKind& k = ARROWS[size_t(p.kind)];
  Arrow ar;
  ar.kind = p.kind;
  ar.side = p.side;
  ar.from = a.at;
  ar.to = shield_point(p.side);
  ar.dur = glm::length(ar.to - ar.from) / p.speed;
  ar.node = std::make_shared<Node3D>("arrow");
  Node3D& n = *ar.node;
  // Pointing along -z: the head in front, the vanes behind.
  Art::box(n, {0.035f, 0.035f, 1.0f}, {0, 0, 0}, Art::color("#6B4A2E"));
  auto head = Art::cyl(n, 0.0f, 0.05f, 0.16f, {0, 0, -0.56f}, Art::color("#C9D0D8"), 6);
  // The quarter turn lays the cone's upward axis along -z, the way the shaft points.
  head->set_euler({-m::PI_F * 0.5f, 0, 0});
  Art::box(n, {0.16f, 0.01f, 0.2f}, {0, 0, 0.42f}, FLETCH[size_t(p.kind)]);
  Art::box(n, {0.01f, 0.16f, 0.2f}, {0, 0, 0.42f}, FLETCH[size_t(p.kind)]);
  if (k.fire) {
    ar.flame = Art::cyl(n, 0.0f, 0.09f, 0.3f, {0, 0.1f, -0.5f}, Color::rgb(0xFF7A1E), 8, 2.5f);
    ar.flame->cast_shadow = false;
  }
  n.scale = glm::vec3(1.6f);
  n.position = ar.from;
  n.look_at(arc_at(ar.from, ar.to, 0.02));
  add_child(ar.node);
  arrows.push_back(std::move(ar));
  if (MiniSeams::now().play) MiniSeams::now().play("whoosh", -12.0f, 0.1);
}

void ShieldWall::_world(double dt) {
  _wall += dt;
  // The shield's timer runs before the arrows move, so an arrow landing in the step the shield
  // drops counts as unblocked.
  if (raised != 0) {
    raised_t += dt;
    if (raised_t > BLOCK_TIME) {
      raised = 0;
      play_anim("Idle", 0.15f);
    }
  }
  // Nine units a second: a swing from -1 to 1 takes about 0.22 s. This is looks only, as blocks
  // are judged by raised, which changes at once.
  const double step = 9 * dt;
  turn += std::clamp(double(raised) - turn, -step, step);
  if (_knight) _knight->rotation = glm::angleAxis(float(turn) * m::PI_F * 0.5f, glm::vec3(0, 1, 0));
  for (float& g : _press) g = std::max(0.0f, g - 3.0f * float(dt));
  for (size_t i = 0; i < arrows.size();) {
    Arrow& a = arrows[i];
    a.t += dt;
    const double k = std::min(1.0, a.t / a.dur);
    const glm::vec3 p = arc_at(a.from, a.to, k);
    a.node->position = p;
    // k stops at 1 but the point looked at goes 0.02 further, so it never falls on the arrow's own
    // position.
    a.node->look_at(arc_at(a.from, a.to, k + 0.02));
    a.trail.push_back(p);
    if (a.flame) a.flame->scale = {1.0f, 1.0f + 0.3f * std::sin(30.0f * float(_wall)), 1.0f};
    if (k >= 1) {
      // Taken out of the list before the erase, so _arrive still holds the node and can hand it to
      // falling.
      Arrow done = std::move(a);
      arrows.erase(arrows.begin() + std::ptrdiff_t(i));
      _arrive(done);
      continue;
    }
    ++i;
  }
  for (size_t i = 0; i < falling.size();) {
    Falling& f = falling[i];
    f.vel.y -= 14.0f * float(dt);
    f.node->position += f.vel * float(dt);
    f.node->rotation = f.node->rotation * glm::angleAxis(f.spin * float(dt), glm::vec3(1, 0, 0));
    f.life -= dt;
    if (f.life <= 0 || f.node->position.y < -1) {
      f.node->free();
      falling.erase(falling.begin() + std::ptrdiff_t(i));
      continue;
    }
    ++i;
  }
}

void ShieldWall::_arrive(Arrow& a) {
  const Vec2 at = to_screen(a.to);
  Falling f;
  f.node = a.node;
  // Thrown back along its flight and upward, whether blocked or not.
  f.vel = -5.0f * glm::normalize(a.to - a.from) + glm::vec3(0, 4, 0);
  f.spin = float(fx_rng.randf_range(8, 14));
  if (a.flame) a.flame->visible = false;
  falling.push_back(f);
  // Arrows still in the air when the round ends drop without scoring or costing time.
  if (over) return;
  MiniSeams& s = MiniSeams::now();
  const ArrowKind& k = ARROWS[size_t(a.kind)];
  if (raised == a.side) {
    // raised_t counts from the raise, so an early raise still blocks but earns plain points. A
    // block does not lower the shield, so one raise can stop several arrows on its side.
    const bool perfect = raised_t <= PERFECT;
    ++count;
    good(perfect ? Rules::PERFECT_TIMES * k.points : k.points, at - Vec2(0.0f, 60.0f), perfect ? T::t("mg_parry") : "",
         perfect);
    if (hud)
      hud->burst(at, {pal::AMBER_190, Color::white(), pal::LEAGUE_SILVER}, perfect ? 18 : 10, 330, 7);
    if (s.play) {
      s.play("hit", -1.0f, 0.03);
      if (perfect) s.play("coin", -4.0f, 0.05);
    }
    if (fighter.anim && fighter.anim->has("Block_Hit")) {
      fighter.anim->play_from_start("Block_Hit", 0.05f);
      fighter.anim->clear_queue();
      fighter.anim->queue("Blocking");
    }
    return;
  }
  missed(at - Vec2(0.0f, 60.0f), "mg_hurt");
  // The left-to-right mark keeps the minus sign in front of the digits inside Arabic text.
  const std::string cost = (T::arabic() ? "\u200E-" : "-") + std::to_string(int(HURT_COST)) + " ";
  if (hud) hud->pop(at - Vec2(0.0f, 16.0f), cost + std::string(T::t("mg_seconds")), true, Color::rgb(0xFF7A6A));
  t_left = std::max(0.0, t_left - HURT_COST);
  if (s.play) s.play("bust", -3.0f, 0.05);
  act("Hit_A");
}

void ShieldWall::_raise(int side) {
  raised = side;
  // A tap on the side already raised also restarts the timer, and with it the perfect window.
  raised_t = 0;
  _press[side < 0 ? 0 : 1] = 1;
  if (fighter.anim) {
    if (fighter.anim->has("Blocking"))
      fighter.anim->play("Blocking", 0.06f);
    else if (fighter.anim->has("Block"))
      fighter.anim->play("Block", 0.06f);
  }
  if (MiniSeams::now().play) MiniSeams::now().play("whoosh", -12.0f, 0.08);
}

void ShieldWall::press(Vec2 at) { _raise(at.x < screen().x * 0.5f ? -1 : 1); }

void ShieldWall::autoplay(double) {
  for (Arrow& a : arrows) {
    if (!a.seen) {
      a.seen = true;
      // Rolled once per arrow: for a flight of 1 s the raise comes between 0.66 and 0.94 s. About
      // 6 in 100 arrows are let through on purpose.
      a.when = a.dur - fx_rng.randf_range(0.06, 0.34);
      a.skip = fx_rng.randf() < 0.06;
    }
    if (a.skip || a.done || a.t < a.when) continue;
    a.done = true;
    // A shield raised on this side within the last 0.3 s is left alone, so close arrows share one
    // raise.
    if (!(raised == a.side && raised_t <= 0.3)) _raise(a.side);
  }
}

void ShieldWall::draw_play(Canvas& ci) {
  const Vec2 s = screen();
  for (const Arrow& a : arrows) {
    const size_t n = a.trail.size();
    if (n < 2) continue;
    const Color col = ARROWS[size_t(a.kind)].fire ? Color(1, 0.62f, 0.25f) : Color::white();
    Vec2 prev = to_screen(a.trail[0]);
    for (size_t i = 1; i < n; ++i) {
      const Vec2 p = to_screen(a.trail[i]);
      // The trail grows brighter and wider toward the arrow: with 10 points the last stretch has f
      // = 0.9, so alpha 0.54 and width 5.1.
      const float f = float(i) / float(n);
      ci.line(prev, p, col.with_alpha(0.6f * f), 1.5f + 4 * f);
      prev = p;
    }
  }
  for (int side : {-1, 1}) {
    const Vec2 c = side < 0 ? Vec2(110.0f, s.y - 110) : Vec2(s.x - 110, s.y - 110);
    const bool up = raised == side;
    const float g = _press[side < 0 ? 0 : 1];
    const float r = 54 + 6 * g;
    ci.circle(c + Vec2(0.0f, 5.0f), r + 5, Color(0, 0, 0, 0.3f));
    ci.circle(c, r + 5, Ui::INK);
    if (up) {
      ci.circle(c, r, pal::AMBER_370);
      ci.circle(c, r - 9, pal::LEAGUE_SILVER);
      ci.circle(c, r * 0.32f, pal::BROWN_730);
    } else {
      ci.circle(c, r, Color(0.2f, 0.14f, 0.1f, 0.75f));
      ci.circle_line(c, r - 9, Color(0.8f, 0.75f, 0.65f, 0.5f), 4);
    }
    const float ox = c.x + float(side) * (r + 30);
    const Color cv = up ? pal::AMBER_190 : Color(1, 1, 1, 0.55f);
    const Vec2 tip(ox + float(side) * 12, c.y);
    ci.line({ox - float(side) * 6, c.y - 16}, tip, cv, 6);
    ci.line({ox - float(side) * 6, c.y + 16}, tip, cv, 6);
  }
}

}  // namespace qv
