/*
 * Runs a round in which ghouls and runners cross a field while thrown pots burst among them. _play
 * counts down to the next pack, then moves the foes, flies the pots, burns the fires and fades the
 * dead, in that order. A touch goes from press to _throw; when the pot lands, _fly calls _break,
 * which kills by distance, scores and lights a fire that can kill later arrivals through _burn. A
 * killed foe passes from foes to dying, so it cannot be hit twice. Flames and autoplay draw from
 * fx_rng, which leaves the sequence of rng, and so the deal, alone.
 */
#include "view/games/fire_pots.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "platform/anim/animation.hpp"
#include "text/text.hpp"

namespace qv {
namespace {

void sfx(std::string_view name, float db) {
  if (MiniSeams::now().play) MiniSeams::now().play(name, db, 0.0);
}

constexpr Color kWood = Color::rgb(0x7A5232);

}  // namespace

void FirePots::_setup() {
  count_key = "mg_count_burnt";
  combo_gap = 3.2;
  foes.reserve(48);
  pots.reserve(8);
  fires.reserve(8);
  dying.reserve(32);
  _scene();
}

void FirePots::_scene() {
  desert({-32, 150, 0}, false, "#4E6FB0", "#FFC98A");
  for (int i = 0; i < 8; ++i) {
    const float fi = float(i);
    prop("rock_smallC", {-(10.7f + 0.8f * float(i % 2)), 0, -2 - 3 * fi}, 5 + 1.2f * float(i % 3), 47 * fi);
    prop("rock_smallC", {10.7f + 0.8f * float(i % 2), 0, -3.4f - 3 * fi}, 5 + 1.2f * float((i + 1) % 3), 83 * fi);
  }
  // The fence and the platform are the same every round: one fused figure.
  auto fence = Art::fused("fire_pots_fence", [] {
    auto n = std::make_shared<Node3D>("fence");
    for (int i = 0; i < 12; ++i) {
      const float x = -9.5f + 19.0f * float(i) / 11.0f;
      Art::cyl(*n, 0.09f, 0.1f, 1.25f, {x, 0.625f, -0.7f}, kWood, 8);
      Art::cyl(*n, 0.0f, 0.09f, 0.25f, {x, 1.375f, -0.7f}, kWood.lightened(0.1f), 8);
    }
    for (float y : {0.75f, 0.35f}) Art::box(*n, {19.4f, 0.1f, 0.08f}, {0, y, -0.62f}, kWood.darkened(0.1f));
    // The platform is 0.5 high and centred on x -5.6. The fighter's feet, the spare pots and HAND
    // are placed to match, so they have to move together.
    Art::box(*n, {2.4f, 0.5f, 2.0f}, {-5.6f, 0.25f, 1.6f}, kWood);
    Art::box(*n, {2.5f, 0.05f, 2.1f}, {-5.6f, 0.5f, 1.6f}, kWood.lightened(0.12f));
    return n;
  });
  add_child(fence);
  for (int i = 0; i < 3; ++i) {
    auto spare = Art::weapon("pot");
    spare->position = {-6.5f + 0.28f * float(i), 0.52f, 2.2f - 0.1f * float(i)};
    spare->scale *= 1.3f;
    add_child(spare);
  }
  put_fighter({-5.6f, 0.5f, 1.5f}, {-1.0f, 0.5f, -12.0f}, 1.1f, "Idle");
  put_camera({0, 9.6f, 8.2f}, {0, 0, -6.4f}, 50);
}

// Nodes are freed while the vectors still hold their handles. A pot's mark is a child of the game,
// not of the pot, and needs its own free. _next_id runs on, so ids do not repeat from round to
// round.
void FirePots::_reset() {
  for (Foe& f : foes) f.node->free();
  for (Pot& p : pots) {
    p.node->free();
    p.mark->free();
  }
  for (Fire& f : fires) f.node->free();
  for (Dying& d : dying) d.node->free();
  foes.clear();
  pots.clear();
  fires.clear();
  dying.clear();
  throw_t = 0;
  pack_t = Rules::FIRST;
  runner_left = Rules::RUNNERS;
  play_anim("Idle");
}

// Share of the round gone by, from 0 to 1, which steers the packs: 15 of 60 seconds left gives
// 0.75. Runner seconds can lift t_left above round_time, and the clamp then holds the result at 0.
// A round without length counts as over, which also avoids dividing by zero.
double FirePots::progress() const {
  if (round_time <= 0) return 1;
  return std::clamp((round_time - t_left) / round_time, 0.0, 1.0);
}

// ---- packs and foes

void FirePots::_play(double dt) {
  throw_t = std::max(0.0, throw_t - dt);
  pack_t -= dt;
  if (pack_t <= 0) {
    const double k = progress();
    // The wait is drawn before the pack and both take from rng, so swapping these two lines would
    // change the deal for a given seed.
    pack_t = mini::naffat::Deal::wait(k, mini::naffat::Deal::beat(rng));
    _pack(k);
  }
  _move(dt, false);
  _fly(dt);
  _burn(dt);
  _fade(dt);
}

// Lets what is in motion play out after the round: no new packs come, and ghouls reaching the
// fence cost no miss.
void FirePots::_after(double dt) {
  _move(dt, true);
  _fly(dt);
  _burn(dt);
  _fade(dt);
}

void FirePots::_pack(double k) {
  for (const mini::naffat::Deal::Foe& f : mini::naffat::Deal::pack(rng, k, runner_left > 0)) {
    if (f.runner) --runner_left;
    _foe(f);
  }
}

void FirePots::_foe(Kind kind, glm::vec2 pos, float speed) {
  _foe(mini::naffat::Deal::foe(rng, kind == RUNNER, pos.x, pos.y, speed));
}

void FirePots::_foe(const mini::naffat::Deal::Foe& dealt) {
  const Kind kind = dealt.runner ? RUNNER : GHOUL;
  const float speed = dealt.speed;
  Foe f;
  f.id = _next_id++;
  f.kind = kind;
  f.pos = {dealt.x, dealt.z};
  f.speed = speed;
  Character c = Art::character(kind == RUNNER ? "runner" : "ghoul");
  if (!c.node) {
    log::line("MODEL", std::string("no character for ") + (kind == RUNNER ? "runner" : "ghoul") +
                           ": an empty node stands in");
    c.node = std::make_shared<Node3D>(kind == RUNNER ? "runner" : "ghoul");
  }
  c.node->scale *= SCALE;
  f.node = c.node;
  f.anim = c.anim;
  std::string run = c.look ? json_str(*c.look, "run") : "";
  if (run.empty()) run = "Running_A";
  // The start is dealt whether the model has the clip or not.
  const float start = dealt.start;
  if (_clips.has(f.anim.get(), kind == RUNNER ? "runner" : "ghoul", run)) {
    f.anim->play(run, 0.0f, speed / 3.2f);
    f.anim->seek(start);
  }
  f.sway = dealt.sway;
  f.phase = dealt.phase;
  add_child(f.node);
  _place(f, 0.0f);
  foes.push_back(std::move(f));
  ++_made;
}

void FirePots::_place(Foe& f, float side) const {
  f.node->position = {f.pos.x, 0, f.pos.y};
  // Turns the foe toward its real heading: sideways speed 1 with forward speed 2 gives a yaw of
  // about 27 degrees. The floor of 0.01 keeps a standing foe from dividing by zero.
  f.node->rotation = glm::angleAxis(std::atan2(side / std::max(0.01f, f.speed), 1.0f), glm::vec3(0, 1, 0));
}

// Advances foes by a steady forward speed and a sideways one that swings as a cosine of the foe's
// own phase. The index grows only when the foe stays, since erasing shifts the next one into its
// slot.
void FirePots::_move(double dt, bool idle) {
  for (size_t i = 0; i < foes.size();) {
    Foe& f = foes[i];
    f.phase += dt;
    const double w = f.kind == RUNNER ? Rules::RUNNER_SWAY_W : Rules::GHOUL_SWAY_W;
    const float side = float(std::cos(f.phase * w)) * f.sway;
    f.pos.x = std::clamp(f.pos.x + side * float(dt), -WIDE, WIDE);
    f.pos.y += f.speed * float(dt);
    _place(f, side);
    if (f.pos.y >= FENCE) {
      const bool ghoul = f.kind == GHOUL;
      // Kind and screen point are taken first, since f no longer refers to this foe once it is
      // erased.
      const Vec2 at = to_screen({f.pos.x, 1.0f, FENCE});
      f.node->free();
      foes.erase(foes.begin() + std::ptrdiff_t(i));
      if (!idle && ghoul) {
        missed(at, "mg_through");
        sfx("tick", -4.0f);
      }
      continue;
    }
    ++i;
  }
}

// ---- pots

void FirePots::press(Vec2 at) {
  if (throw_t > 0) return;
  const Ray r = screen_ray(at);
  // At or above the horizon the ray never meets the field.
  if (-r.dir.y < 0.01f) return;
  // The distance along the ray is the camera's height over the ray's drop per unit: from height
  // 9.6 with a drop of 0.5 it is 19.2 units.
  const glm::vec3 g = r.origin + r.dir * (-r.origin.y / r.dir.y);
  _throw({std::clamp(g.x, -9.5f, 9.5f), 0.2f, std::clamp(g.z, FAR + 2, FENCE - 0.5f)});
}

void FirePots::_throw(glm::vec3 to) {
  // EVERY is shorter than FLIGHT (0.55 against 0.8 seconds), so a second pot can be in the air
  // before the first lands.
  throw_t = EVERY;
  if (_clips.has(fighter.anim.get(), id, "Throw")) act("Throw");
  Pot p;
  p.from = HAND;
  p.to = {to.x, 0.2f, to.z};
  p.node = Art::weapon("pot");
  p.node->scale *= 1.5f;
  p.node->position = HAND;
  add_child(p.node);
  p.mark = std::make_shared<Node3D>("pot_mark");
  auto ring = Art::torus(*p.mark, 2.08f, 2.3f, {0, 0, 0}, Art::color("#FF8A2A"));
  ring->material_override = Art::flat(pal::ORANGE_420.with_alpha(0.6f), 1.2f);
  ring->cast_shadow = false;
  p.mark->position = {to.x, 0.04f, to.z};
  p.mark->scale = {1, 0.15f, 1};
  add_child(p.mark);
  pots.push_back(std::move(p));
  ++_throws;
  sfx("whoosh", -4.0f);
}

void FirePots::_fly(double dt) {
  for (size_t i = 0; i < pots.size();) {
    Pot& p = pots[i];
    p.t = std::min(1.0, p.t + dt / FLIGHT);
    const float t = float(p.t);
    // The added arc is zero at both ends and 5 units high halfway, where 20 * 0.5 * 0.5 = 5.
    p.node->position = glm::mix(p.from, p.to, t) + glm::vec3(0, 20 * t * (1 - t), 0);
    p.node->rotation = glm::angleAxis(float(9 * p.t * FLIGHT), glm::vec3(1, 0, 0));
    if (p.t < 1) {
      ++i;
      continue;
    }
    const glm::vec2 at{p.to.x, p.to.z};
    p.node->free();
    p.mark->free();
    pots.erase(pots.begin() + std::ptrdiff_t(i));
    _break(at);
  }
}

int64_t FirePots::burst_points(int n, int runners) {
  using R = Rules;
  // The pair term grows with the square of the crowd: three foes with one runner give two ghouls'
  // points, one runner's and 6 times PAIR. A single foe earns no pair bonus.
  return int64_t(R::GHOUL_POINTS * (n - runners) + R::RUNNER_POINTS * runners + R::PAIR * n * (n - 1));
}

void FirePots::_break(glm::vec2 at) {
  ++_bursts;
  // A pot landing after the round still burns foes and leaves its fire, but the early return below
  // keeps it from scoring or counting as a miss.
  const bool scores = running();
  const Vec2 sp = to_screen({at.x, 0.8f, at.y});
  _fire(at);
  if (hud) hud->burst(sp, {pal::ORANGE_420, pal::SAFFRON, Color::rgb(0xFF4A2A)}, 18, 340, 10);
  sfx("blast", -3.0f);
  int n = 0, runners = 0;
  for (size_t i = 0; i < foes.size();) {
    if (glm::distance(foes[i].pos, at) <= BLAST) {
      ++n;
      runners += foes[i].kind == RUNNER;
      _kill(i);
      continue;
    }
    ++i;
  }
  if (!scores) return;
  if (n == 0) {
    missed(sp - Vec2(0.0f, 30.0f));
    return;
  }
  count += n;
  std::string text;
  if (n == 2) text = T::t("mg_double");
  else if (n == 3) text = T::t("mg_triple");
  else if (n >= 4) text = T::f("mg_crowd", n);
  good(burst_points(n, runners), sp - Vec2(0.0f, 40.0f), text, n >= 3 || runners > 0);
  if (runners > 0) {
    t_left += Rules::RUNNER_SECONDS;
    if (hud)
      hud->pop(sp + Vec2(0.0f, 4.0f),
               "+" + std::to_string(int(Rules::RUNNER_SECONDS)) + " " + std::string(T::t("mg_seconds")), false,
               pal::GREEN_220);
    sfx("reward", -2.0f);
  } else if (n >= 3) {
    sfx("coin", -2.0f);
  }
}

// Hands the foe's node over to dying and erases its entry. Later entries shift down by one, so
// callers must not advance their index, and must read what they need from the foe beforehand.
void FirePots::_kill(size_t i) {
  Foe f = std::move(foes[i]);
  foes.erase(foes.begin() + std::ptrdiff_t(i));
  f.dead = true;
  if (f.anim) f.anim->set_speed(1.6f);
  if (_clips.has(f.anim.get(), f.kind == RUNNER ? "runner" : "ghoul", "Death_A")) f.anim->play("Death_A", 0.05f, 1.6f);
  const MaterialPtr charred = Art::flat(CHAR);
  for (MeshInstance* m : Art::meshes(*f.node)) m->material_override = charred;
  dying.push_back({f.node, 0.0, f.node->scale});
}

void FirePots::_fade(double dt) {
  for (size_t i = 0; i < dying.size();) {
    Dying& d = dying[i];
    d.t += dt;
    if (d.t >= CHAR_T + SHRINK_T) {
      d.node->free();
      dying.erase(dying.begin() + std::ptrdiff_t(i));
      continue;
    }
    if (d.t > CHAR_T) {
      // Shrinks from the saved scale, not the current one, so frames do not compound: 0.6 seconds
      // in, k is 0.5 and the scale is 0.525 of the start.
      const float k = float((d.t - CHAR_T) / SHRINK_T);
      d.node->scale = d.scale * (1.0f - 0.95f * k);
    }
    ++i;
  }
}

// ---- fires

void FirePots::_fire(glm::vec2 at) {
  Fire f;
  f.at = at;
  f.node = std::make_shared<Node3D>("fire");
  f.node->position = {at.x, 0, at.y};
  auto scorch = Art::cyl(*f.node, 1.6f, 1.6f, 0.02f, {0, 0.015f, 0}, Art::color("#3A2418"), 20);
  scorch->cast_shadow = false;
  f.flash = std::make_shared<Node3D>("flash");
  f.flash->position = {0, 0.3f, 0};
  // _burn swells this 0.8 of BLAST by up to 1.25, so at its widest the flash shows the true reach
  // of the burst.
  auto ball = Art::ball(*f.flash, 0.8f * BLAST, {0, 0, 0}, Art::color("#FFB03A"), {1.0f, 0.35f, 1.0f}, 2.0f);
  ball->cast_shadow = false;
  f.node->add_child(f.flash);
  for (size_t i = 0; i < f.flames.size(); ++i) {
    const float r = i == 0 ? 0.0f : float(fx_rng.randf_range(0.5, 1.6));
    const float h = float(fx_rng.randf_range(0.8, 1.5));
    const float a = float(i) * 2 * m::PI_F / 6.0f;
    Flame& fl = f.flames[i];
    fl.pivot = std::make_shared<Node3D>("flame");
    fl.pivot->position = {r * std::cos(a), 0, r * std::sin(a)};
    fl.phase = float(fx_rng.randf() * 2 * m::PI);
    // Raising the cone by half its height puts its foot at the pivot, so scaling the pivot
    // stretches the flame from the ground up.
    auto cone = Art::cyl(*fl.pivot, 0.0f, 0.32f + 0.1f * h, h, {0, h / 2, 0},
                         Art::color(i % 2 == 0 ? "#FF7A1E" : "#FFC531"), 8, 2.0f);
    cone->cast_shadow = false;
    f.node->add_child(fl.pivot);
  }
  f.light = std::make_shared<PointLight>("fire_light");
  f.light->color = Art::color("#FF8A3A");
  f.light->range = 7.0f;
  f.light->energy = 3.0f;
  f.light->position = {0, 1.2f, 0};
  f.node->add_child(f.light);
  add_child(f.node);
  fires.push_back(std::move(f));
}

// A fire kills from just after FIRE_WAIT until LINGER, 0.12 to 1.1 seconds, and only while the
// round runs. Its dwindling flames stay until 1.35 times LINGER, about 1.49 seconds.
void FirePots::_burn(double dt) {
  const bool judging = running();
  for (size_t i = 0; i < fires.size();) {
    Fire& f = fires[i];
    f.t += dt;
    const double k = f.t / LINGER;
    if (k >= 1.35) {
      f.node->free();
      fires.erase(fires.begin() + std::ptrdiff_t(i));
      continue;
    }
    f.light->energy = float(3.0 * std::max(0.0, 1 - 0.8 * k));
    const float whole = float(std::max(0.05, 1 - k * k));
    for (Flame& fl : f.flames) {
      const float hgt = 0.8f + 0.3f * std::sin(22 * float(f.t) + fl.phase);
      fl.pivot->scale = {whole, whole * hgt, whole};
    }
    const float fs = f.t < 0.12 ? 1 + 0.25f * float(f.t / 0.12)
                     : f.t < 0.28 ? 1.25f * (1 - float((f.t - 0.12) / 0.16))
                                  : 0.0f;
    f.flash->visible = fs > 0.001f;
    if (f.flash->visible) f.flash->scale = {fs, 1, fs};
    if (judging && k < 1 && f.t > FIRE_WAIT) {
      for (size_t j = 0; j < foes.size();) {
        if (glm::distance(foes[j].pos, f.at) > LINGER_R) {
          ++j;
          continue;
        }
        const bool runner = foes[j].kind == RUNNER;
        const Vec2 sp = to_screen({foes[j].pos.x, 1.0f, foes[j].pos.y});
        _kill(j);
        ++count;
        good(runner ? Rules::RUNNER_POINTS : Rules::GHOUL_POINTS, sp, T::t("mg_walked_in"), runner);
        if (runner) t_left += Rules::RUNNER_SECONDS;
      }
    }
    ++i;
  }
}

// ---- autoplay

void FirePots::autoplay(double dt) {
  _think -= dt;
  if (_think > 0 || throw_t > 0) return;
  _think = fx_rng.randf_range(0.1, 0.45);
  const Foe* pick = nullptr;
  double best_v = 0;
  for (const Foe& f : foes) {
    if (f.pos.y < FAR + 4) continue;
    const glm::vec2 ahead{f.pos.x, f.pos.y + f.speed * float(FLIGHT)};
    bool covered = false;
    for (const Pot& p : pots)
      if (glm::distance(glm::vec2(p.to.x, p.to.z), ahead) <= BLAST) covered = true;
    if (covered) continue;
    // Depth, a runner's bonus and company add up: a ghoul 10 units past FAR with one neighbour
    // gets 0.8 + 2 = 2.8, a lone runner 5 units past FAR 0.4 + 3 + 1 = 4.4. The loop below counts
    // the foe itself too.
    double v = 0.08 * (f.pos.y - FAR) + (f.kind == RUNNER ? 3 : 0);
    for (const Foe& o : foes) v += glm::distance(o.pos, f.pos) <= 0.8f * BLAST;
    if (v > best_v) {
      best_v = v;
      pick = &f;
    }
  }
  if (!pick) return;
  // Leads the foe by the pot's flight time; its sway is not foreseen.
  glm::vec2 aim{pick->pos.x, pick->pos.y + pick->speed * float(FLIGHT)};
  if (fx_rng.randf() < 0.2) {
    aim.x += float(fx_rng.randf_range(-2.5, 2.5));
    aim.y += float(fx_rng.randf_range(-3.0, 3.0));
  }
  _throw({std::clamp(aim.x, -WIDE, WIDE), 0.2f, std::clamp(aim.y, FAR + 2, FENCE - 0.5f)});
}

}  // namespace qv
