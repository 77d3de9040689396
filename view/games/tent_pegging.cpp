/*
 * Runs a rider along a straight course, where a timed thrust must take low pegs or high rings as
 * they come within reach. _play sets the speed, _run moves the rider, camera, ground, effects and
 * course together, and then targets that have gone by are counted as missed. A press goes to
 * _thrust, which picks the nearest target of that height and judges its timing by when(t), a value
 * that falls through zero and turns negative once the target is past. The done flag makes sure a
 * target is judged only once. Targets are added ahead and removed behind as x grows.
 */
#include "view/games/tent_pegging.hpp"

#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"

namespace qv {
namespace {

constexpr Color kHalo = Color::rgb(0xFFE07A);
constexpr double kRoadside = 192.0;  // the fence and the flags repeat this often

// Does not clamp k; _play does that before the call.
double lerp(double a, double b, double k) { return a + (b - a) * k; }

}  // namespace

void TentPegging::_setup() {
  combo_gap = 3.2;
  count_key = "mg_count_pegs";
  _scene();
  for (int i = 0; i < 5; ++i) _place_next();
}

void TentPegging::_scene() {
  desert({-26, 35, 0}, true);
  track = Art::mesh(*this, prim::plane({400.0f, 1.8f}), {0, 0.01f, 0}, Art::color("#E2A660"));
  track->cast_shadow = false;
  const Color wood = Art::color("#7A5232"), light = wood.lightened(0.25f);
  // 64 sections of 3 units make 192, as do the 12 flags at 16 below, which is kRoadside. A count
  // or spacing changed alone would leave a gap or an overlap where the row wraps. Twelve flags
  // also hold whole rounds of the four colours.
  for (int i = 0; i < 64; ++i) {
    auto sec = std::make_shared<Node3D>("fence");
    sec->position = {-30.0f + 3.0f * float(i), 0, -2.6f};
    Art::box(*sec, {0.14f, 1.0f, 0.14f}, {0, 0.5f, 0}, wood);
    Art::box(*sec, {3.0f, 0.08f, 0.06f}, {1.5f, 0.82f, 0}, light);
    Art::box(*sec, {3.0f, 0.08f, 0.06f}, {1.5f, 0.42f, 0}, light);
    add_child(sec);
    scenery.push_back(sec);
  }
  static const char* const kFlags[] = {"#D9483A", "#2E9C6E", "#F2C14E", "#2E6FD0"};
  for (int i = 0; i < 12; ++i) {
    auto pole = std::make_shared<Node3D>("flag");
    pole->position = {-30.0f + 16.0f * float(i), 0, -3.4f};
    Art::cyl(*pole, 0.05f, 0.06f, 3.6f, {0, 1.8f, 0}, wood, 6);
    Art::prism(*pole, {0.9f, 0.6f, 0.03f}, {0.45f, 3.25f, 0}, Art::color(kFlags[i % 4]), glm::vec3(0, 0, -90));
    add_child(pole);
    scenery.push_back(pole);
  }
  // A generator of its own keeps the plants the same and leaves rng, which deals the targets,
  // untouched.
  Rng side(11);
  static const char* const kPlants[] = {"grass", "grass_large", "plant_bushSmall"};
  for (int i = 0; i < 14; ++i) {
    const float px = float(side.randf_range(-30, 160)), pz = float(side.randf_range(2.4, 3.8));
    const float sc = float(side.randf_range(1.8, 2.4)), turn = float(side.randf() * 360.0);
    scenery.push_back(prop(kPlants[i % 3], {px, 0, pz}, sc, turn));
  }
  // Start positions are noted by index once the scenery is complete, because _run shifts the
  // pieces and _reset puts them back from this list.
  for (const auto& n : scenery) _home.push_back(n->position);
  put_fighter({0, 0, 0}, {10, 0, 0}, 0.85f, "2H_Melee_Idle");
  runner = fighter.node;
  _anim = "2H_Melee_Idle";
  put_camera({float(AHEAD), 1.9f, 8.0f}, {float(AHEAD), 2.1f, 0}, 50);
}

void TentPegging::_reset() {
  for (Target& t : targets)
    if (t.node) t.node->free();
  for (Tossed& p : tossed)
    if (p.node) p.node->free();
  targets.clear();
  tossed.clear();
  placed.clear();
  x = 0;
  speed = 0;
  // next_x and gold_left must be back at their start before the _place_next calls below, since the
  // dealing goes on from them.
  next_x = Rules::FIRST;
  gold_left = Rules::GOLDS;
  cool = 0;
  _press = {0, 0};
  _hold = 0;
  _cheered = false;
  for (size_t i = 0; i < scenery.size() && i < _home.size(); ++i) scenery[i]->position = _home[i];
  if (runner) runner->position = {0, 0, 0};
  if (cam) cam->position.x = float(AHEAD);
  if (ground) ground->position.x = 0;
  if (track) track->position.x = 0;
  play_anim("2H_Melee_Idle");
  // _anim has to name the clip really playing: _run compares against it and starts a clip only on
  // a difference.
  _anim = "2H_Melee_Idle";
  if (fighter.anim) fighter.anim->set_speed(1.0f);
  for (int i = 0; i < 5; ++i) _place_next();
}

void TentPegging::_place_next() {
  const mini::rammah::Deal::Placing p = mini::rammah::Deal::place(rng, next_x, gold_left);
  for (int i = 0; i < p.targets; ++i) _target(Kind(p.target[size_t(i)].kind), p.target[size_t(i)].x);
}

// The part that can be struck off hangs under piece, while stand and halo hang on the node itself.
// That lets _thrust carry the piece away and leave the rest standing.
void TentPegging::_target(Kind kind, double at) {
  Target t;
  t.kind = kind;
  t.x = at;
  t.high = kind != PEG;
  t.node = std::make_shared<Node3D>("target");
  t.node->position = {float(at), 0, 0};
  t.piece = std::make_shared<Node3D>("piece");
  if (!t.high) {
    Art::box(*t.piece, {0.14f, 0.42f, 0.14f}, {0, PEG_Y - 0.21f, 0}, Art::color("#8A5A32"));
    Art::box(*t.piece, {0.15f, 0.05f, 0.15f}, {0, PEG_Y - 0.02f, 0}, Art::color("#F3EAD6"));
    t.halo = Art::mesh(*t.node, prim::torus(0.3f, 0.42f), {0, 0.02f, 0}, kHalo, std::nullopt, 1.6f);
  } else {
    const Color red = Art::color("#D9483A"), cream = Art::color("#F3EAD6");
    // The post is seven bands of equal height from the ground to 0.42 above the ring. It stands to
    // the side at z -1.15, and the beam reaches over to z 0, the rider's line.
    const float top = RING_Y + 0.42f, seg = top / 7.0f;
    for (int i = 0; i < 7; ++i)
      Art::cyl(*t.node, 0.06f, 0.06f, seg, {0, seg * (float(i) + 0.5f), -1.15f}, i % 2 ? cream : red, 8);
    Art::box(*t.node, {0.08f, 0.08f, 1.25f}, {0, top, -0.55f}, red.darkened(0.2f));
    Art::cyl(*t.node, 0.09f, 0.09f, 0.12f, {0, top, -1.15f}, red, 8);
    Art::cyl(*t.node, 0.015f, 0.015f, 0.14f, {0, top - 0.07f, 0}, Art::color("#C9D0D8"), 6);
    Art::prism(*t.node, {0.04f, 0.22f, 0.3f}, {0, top + 0.2f, -1.05f}, Art::color("#FFC531"));
    const glm::vec3 tilt(90, 28, 0);
    Art::mesh(*t.piece, prim::torus(0.2f, 0.3f), {0, RING_Y, 0},
              kind == GOLD ? Art::color("#FFC531") : Art::color("#C9D0D8"), tilt, kind == GOLD ? 0.4f : 0.0f);
    t.halo = Art::mesh(*t.node, prim::torus(0.34f, 0.42f), {0, RING_Y, 0}, kHalo, tilt, 1.6f);
  }
  t.halo->cast_shadow = false;
  t.halo->visible = false;
  t.node->add_child(t.piece);
  add_child(t.node);
  // placed keeps every placement since the reset; unlike targets it is not trimmed as the rider
  // passes.
  placed.push_back({kind, at});
  targets.push_back(std::move(t));
}

void TentPegging::_play(double dt) {
  const double played = round_time - t_left;
  // Speed rises evenly with played time and is midway between SPEED_LO and SPEED_HI at half the
  // round. Gold adds time and so slows the ride a little; the clamp covers more time left than
  // round_time.
  speed = lerp(SPEED_LO, SPEED_HI, std::clamp(played / round_time, 0.0, 1.0));
  cool = std::max(0.0, cool - dt);
  _run(dt);
  for (Target& t : targets) {
    if (t.done || when(t) >= -GOOD) continue;
    t.done = true;
    t.halo->visible = false;
    missed(to_screen({float(t.x), (t.high ? RING_Y : PEG_Y) + 1.0f, 0}));
  }
}

// The rider brakes by 12 per second, so a speed of 8 runs out in about 0.67 seconds. Targets
// passed now are not judged. _cheered starts the cheer once and keeps _run from replacing it.
void TentPegging::_after(double dt) {
  speed = std::max(0.0, speed - 12 * dt);
  _run(dt);
  if (speed <= 0 && !_cheered) {
    _cheered = true;
    play_anim("Cheer");
    _anim = "Cheer";
  }
}

void TentPegging::_run(double dt) {
  x += speed * dt;
  if (runner) runner->position = {float(x), 0, 0};
  _hold -= dt;
  // While _hold runs, the stab clip is left alone; after that the running or idle clip takes over
  // again.
  if (!_cheered && _hold <= 0) {
    const std::string want = speed > 0 ? "Running_A" : "2H_Melee_Idle";
    if (want != _anim) {
      play_anim(want, 0.12f);
      _anim = want;
    }
  }
  if (fighter.anim)
    fighter.anim->set_speed(_anim == "Running_A" ? float(std::clamp(speed / 8.0, 1.0, 1.4)) : 1.0f);
  for (float& g : _press) g = std::max(0.0f, g - 3.0f * float(dt));
  const bool live = running();
  for (Target& t : targets)
    if (!t.done) t.halo->visible = live && std::fabs(when(t)) <= GOOD;
  for (size_t i = 0; i < tossed.size();) {
    Tossed& p = tossed[i];
    p.vel.y -= 16.0f * float(dt);
    p.node->position += p.vel * float(dt);
    // The turn is multiplied on the left, so the piece spins about the scene's z axis even when
    // the ring itself is tilted.
    p.node->rotation = glm::angleAxis(p.spin * float(dt), glm::vec3(0, 0, 1)) * p.node->rotation;
    p.life -= dt;
    // Shrinks over the last 0.3 seconds: at 0.15 left the scale is half. It is taken from the
    // stored size each time, so the shrinking does not compound.
    p.node->scale = p.size * float(std::clamp(p.life / 0.3, 0.0, 1.0));
    if (p.life <= 0) {
      p.node->free();
      tossed.erase(tossed.begin() + std::ptrdiff_t(i));
      continue;
    }
    ++i;
  }
  if (cam) cam->position.x = float(x + AHEAD);
  if (ground) ground->position.x = float(x);
  if (track) track->position.x = float(x);
  const float cx = cam ? cam->position.x : float(x);
  // Scenery more than 95 behind the camera hops 192 ahead: a section at -96 comes back at +96,
  // beyond the one in front of it.
  for (const auto& n : scenery)
    if (n->position.x < cx - 95.0f) n->position.x += float(kRoadside);
  for (size_t i = 0; i < targets.size();) {
    if (targets[i].x < x - 12) {
      targets[i].node->free();
      targets.erase(targets.begin() + std::ptrdiff_t(i));
      continue;
    }
    ++i;
  }
  while (next_x < x + 70) _place_next();
}

void TentPegging::press(Vec2 at) { _thrust(at.y < screen().y * 0.5f); }

// A thrust during the cooldown is ignored and costs nothing. Otherwise there are three outcomes:
// no target of that height within NEAR is a miss that leaves the targets alone, one found beyond
// GOOD is spent as a miss, and one within GOOD scores.
void TentPegging::_thrust(bool high) {
  if (cool > 0) return;
  cool = COOLDOWN;
  _press[high ? 0 : 1] = 1;
  act("2H_Melee_Attack_Stab", "Running_A");
  // Skips the start of the stab so it answers the press sooner; the check keeps the seek from
  // jumping in some other clip.
  if (fighter.anim && fighter.anim->current() == "2H_Melee_Attack_Stab") fighter.anim->seek(0.12f);
  _anim = "2H_Melee_Attack_Stab";
  _hold = 0.35;
  MiniSeams& s = MiniSeams::now();
  if (s.play) s.play("whoosh", -7.0f, 0.08);
  // took points into targets, so nothing may be added to or erased from the vector while it is in
  // use. On equal distance the earlier entry stays chosen.
  Target* took = nullptr;
  double best_d = NEAR;
  for (Target& t : targets) {
    if (t.done || t.high != high) continue;
    const double d = std::fabs(when(t));
    if (d <= best_d && (!took || d < best_d)) {
      best_d = d;
      took = &t;
    }
  }
  if (!took) {
    missed(to_screen({float(x + REACH), high ? RING_Y + 0.9f : 1.3f, 0}));
    return;
  }
  Target& t = *took;
  t.done = true;
  t.halo->visible = false;
  const double d = std::fabs(when(t));
  const Vec2 pt = to_screen({float(t.x), (t.high ? RING_Y : PEG_Y) + 0.6f, 0});
  if (d > GOOD) {
    missed(pt);
    return;
  }
  const bool perfect = d <= PERFECT;
  const int points = POINTS[size_t(t.kind)] * (perfect ? Rules::PERFECT_TIMES : 1);
  ++count;
  good(points, pt - Vec2(0.0f, 40.0f), perfect ? T::t("mg_lifted") : "", perfect || t.kind == GOLD);
  if (hud) hud->burst(pt, {Color::rgb(0xF3EAD6), pal::AMBER_370, Color::white()}, perfect ? 16 : 9, 300, 7);
  if (s.play) {
    s.play("hit", -3.0f, 0.03);
    if (perfect) s.play("coin", -4.0f, 0.05);
  }
  if (t.kind == GOLD) {
    t_left += Rules::GOLD_TIME;
    // In Arabic a left-to-right mark goes before the plus, so right-to-left layout does not move
    // the sign to the wrong side of the number.
    const std::string plus = (T::arabic() ? "\u200E+" : "+") + std::to_string(int(Rules::GOLD_TIME)) + " ";
    if (hud) hud->pop(pt + Vec2(0.0f, 6.0f), plus + std::string(T::t("mg_seconds")), false, pal::GREEN_220);
    if (s.play) s.play("reward", -3.0f, 0.05);
  }
  // The struck piece leaves the target where it is and flies off.
  Tossed p;
  const glm::mat4 at = t.piece->global();
  p.node = t.piece;
  t.piece->detach();
  add_child(p.node);
  p.node->set_global(at);
  // Read after set_global, so it holds the scale that _run shrinks from.
  p.size = p.node->scale;
  p.vel = {float(0.9 * speed), perfect ? 9.0f : 6.5f, 0.6f};
  const float rate = float(fx_rng.randf_range(5, 9));
  p.spin = perfect ? -rate : rate;  // forward (toward +x) turns clockwise about +z
  p.life = 0.8;
  tossed.push_back(p);
}

// Looks only at the first target not yet done. Its timing error and the one-in-twenty skip are
// drawn once; drawing them each step would soon skip nearly every target. An error of 0.04 strikes
// slightly early, -0.04 slightly late. A skipped target blocks the next until _play counts it as
// missed.
void TentPegging::autoplay(double) {
  for (Target& t : targets) {
    if (t.done) continue;
    if (!t.seen) {
      t.seen = true;
      t.err = fx_rng.randfn(0.0, 0.05);
      t.skip = fx_rng.randf() < 0.05;
    }
    if (!t.skip && when(t) <= t.err && cool <= 0) _thrust(t.high);
    return;
  }
}

void TentPegging::draw_play(Canvas& ci) {
  const Vec2 s = screen();
  // Marks the half-height line at which press tells a high thrust from a low one.
  ci.line({s.x - 190, s.y * 0.5f}, {s.x - 30, s.y * 0.5f}, Color(1, 1, 1, 0.25f), 2);
  for (int i = 0; i < 2; ++i) {
    const bool high = i == 0;
    const Vec2 c(s.x - 92, high ? 0.3f * s.y : 0.72f * s.y);
    // The index matches _thrust: 0 is high, 1 is low. The glow jumps to 1 on a thrust and fades in
    // a third of a second.
    const float g = _press[size_t(i)];
    ci.circle(c + Vec2(0.0f, 5.0f), 48, Color(0, 0, 0, 0.3f));
    ci.circle(c, 48, Ui::INK);
    ci.circle(c, 43, Color(0.24f, 0.16f, 0.11f, 0.9f).blend(pal::AMBER_370, g));
    if (high) {
      ci.circle_line(c, 18, Color::rgb(0xE6EAF0), 7);
    } else {
      ci.fill_rect({c.x - 7, c.y - 16, 14, 34}, pal::BROWN_650);
      ci.fill_rect({c.x - 8, c.y - 20, 16, 7}, Color::rgb(0xF3EAD6));
    }
    const float dy = high ? -66.0f : 66.0f;
    const Vec2 tip = c + Vec2(0.0f, dy + (high ? -8.0f : 8.0f));
    ci.line({c.x - 14, c.y + dy}, tip, Color::white(), 6);
    ci.line({c.x + 14, c.y + dy}, tip, Color::white(), 6);
  }
}

}  // namespace qv
