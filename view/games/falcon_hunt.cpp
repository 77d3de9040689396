/*
 * Sends a falcon from the falconer's arm to the tapped point and back, catching birds near that
 * point on arrival. press() starts a flight only from the ARM state, _fly_falcon() carries it
 * through OUT and BACK, _strike_at() settles the catch between the two legs, and _land() returns
 * to ARM. Two falcon models take turns: the one on the arm is hidden while the flyer is shown.
 * Birds move on a plane of constant depth, and shown() gives the position used for both drawing
 * and hitting them. After the round, birds and falcon keep moving, but nothing spawns or scores.
 */
#include "view/games/falcon_hunt.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "platform/anim/skeleton.hpp"
#include "text/text.hpp"

namespace qv {
namespace {

void sfx(std::string_view name, float db) {
  if (MiniSeams::now().play) MiniSeams::now().play(name, db, 0.0);
}

// A quadratic curve from a to b pulled toward c. Halfway it lies at a quarter of a, half of c and
// a quarter of b, so it doesn't pass through c.
glm::vec3 bezier(glm::vec3 a, glm::vec3 c, glm::vec3 b, float t) {
  const float u = 1 - t;
  return u * u * a + 2 * u * t * c + t * t * b;
}

// The first child of the bone attachment on "lowerarm.l" under `n`.
Node* arm_bird(Node& n) {
  if (auto* ba = dynamic_cast<BoneAttachment*>(&n); ba && ba->bone_name == "lowerarm.l" && ba->child_count() > 0)
    return ba->child(0);
  for (size_t i = 0; i < n.child_count(); ++i)
    if (Node* f = arm_bird(*n.child(i))) return f;
  return nullptr;
}

}  // namespace

void FalconHunt::_setup() {
  count_key = "mg_count_birds";
  birds.reserve(32);
  _scene();
}

void FalconHunt::_scene() {
  desert();
  for (glm::vec3 p : {glm::vec3(-9, 0, -6), glm::vec3(6, 0, -9), glm::vec3(12, 0, -5)}) prop("rock_smallC", p, 2.2f);
  // The sand mound the falconer stands on.
  auto mound = Art::ball(*this, 2.2f, {-3.6f, 0, 1.0f}, Art::color("#EDB874"), {1.45f, 0.39f, 1.25f});
  mound->cast_shadow = false;
  put_fighter({-3.6f, 0.85f, 1.0f}, {-3.15f, 0.85f, 0.0f});
  // The search needs the fighter's node tree, so it follows put_fighter(). The bird stays a child
  // of the bone, and this handle shares its ownership.
  if (fighter.node)
    if (Node* b = arm_bird(*fighter.node)) arm_falcon = std::static_pointer_cast<Node3D>(b->shared_from_this());
  if (!arm_falcon) log::line("MODEL", "no bird on the falconer's forearm: the falcon starts from the air");
  flyer = bird_node(FALCON);
  flyer.node->name = "flyer";
  flyer.node->visible = false;
  add_child(flyer.node);
  put_camera({-0.6f, 3.0f, 11.0f}, {2.0f, 7.2f, -8.0f});
}

void FalconHunt::_reset() {
  for (Bird& b : birds) b.model.node->free();
  birds.clear();
  // The carried bird has left the birds list, so the loop above doesn't reach it; its node must be
  // freed before the flight record is overwritten.
  if (falcon.carry.node) falcon.carry.node->free();
  falcon = Flight{};
  flyer.node->visible = false;
  if (arm_falcon) arm_falcon->visible = true;
  spawn_t = Rules::FIRST;
  golden_left = Rules::GOLDS;
  _think = 0;
}

glm::vec2 FalconHunt::shown(const Bird& b) {
  const KindRow& k = KINDS[size_t(b.kind)];
  const double w = b.kind == GOLDEN ? 3.2 : 1.4;
  // The wave is added to base_y here and not stored in pos, so it can't build up from frame to
  // frame.
  return {b.pos.x, b.base_y + float(std::sin(b.phase * w)) * k.wave};
}

glm::vec3 FalconHunt::arm_point() const { return arm_falcon ? arm_falcon->global_position() : NO_ARM; }

// ---- the sky

void FalconHunt::_play(double dt) {
  _spawn(dt);
  _after(dt);
}

void FalconHunt::_spawn(double dt) {
  spawn_t -= dt;
  if (spawn_t > 0) return;
  const bool late = t_left < Rules::LATE;
  // Catches can add seconds to t_left, so the wait for gold is measured on the remaining clock,
  // not on time played.
  const bool may_gold = golden_left > 0 && t_left < round_time - Rules::GOLD_AFTER;
  const mini::saqqar::Deal::Spawn s = mini::saqqar::Deal::spawn(rng, late, may_gold);
  spawn_t = s.wait;
  const Kind kind = Kind(s.kind);
  if (kind == GOLDEN) --golden_left;
  const float dir = float(s.dir);
  const KindRow& k = KINDS[size_t(kind)];
  const float speed = float(s.speed) * (late ? 1.2f : 1.0f);
  // Maps the dealt fraction onto the sky band: 0 gives SKY_LOW, 1 gives SKY_HIGH, and 0.5 the
  // middle.
  const float y = float(double(SKY_LOW) + (double(SKY_HIGH) - double(SKY_LOW)) * s.y);
  // Height offsets within a flock. There are three entries, so a deal must not hold more than
  // three birds.
  static constexpr float kRank[3] = {0.0f, 0.6f, -0.6f};
  for (int i = 0; i < s.birds; ++i) {
    Bird b;
    b.id = _next_id++;
    b.kind = kind;
    // Starts on the side the bird flies away from, each follower 1.8 further back: heading right,
    // the birds start at x = -21, -22.8 and -24.6.
    b.pos = {-dir * (21.0f + 1.8f * float(i)), y + kRank[i]};
    b.base_y = b.pos.y;
    b.vel = {dir * speed, 0.0f};
    b.phase = s.phase[size_t(i)] * 2 * m::PI;
    b.model = bird_node(k);
    add_child(b.model.node);
    _place(b);
    birds.push_back(std::move(b));
  }
  ++_spawns;
}

void FalconHunt::_place(Bird& b) {
  const KindRow& k = KINDS[size_t(b.kind)];
  const glm::vec2 p = shown(b);
  Node3D& n = *b.model.node;
  n.position = {p.x, p.y, PLANE_Z};
  // Facing along the flight (the model looks down -z), banked.
  const float yaw = b.vel.x >= 0 ? -0.5f * m::PI_F : 0.5f * m::PI_F;
  n.rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(0.25f, glm::vec3(0, 0, 1));
  // phase advances by one per second, so flaps is the number of wing beats per second; the wings
  // swing up to 0.75 radians either way.
  beat(b.model, 0.75f * float(std::sin(2 * m::PI * k.flaps * b.phase)));
}

void FalconHunt::_after(double dt) {
  for (size_t i = 0; i < birds.size();) {
    Bird& b = birds[i];
    b.pos += b.vel * float(dt);
    b.phase += dt;
    _place(b);
    // The direction is tested with the position, so a bird still entering from beyond an edge
    // isn't taken for one that has left.
    if ((b.vel.x > 0 && b.pos.x > SKY_X + 4) || (b.vel.x < 0 && b.pos.x < -SKY_X - 4)) {
      b.model.node->free();
      birds.erase(birds.begin() + std::ptrdiff_t(i));
      continue;
    }
    ++i;
  }
  _fly_falcon(dt);
}

void FalconHunt::press(Vec2 at) {
  if (falcon.state != ARM) return;
  glm::vec3 to = screen_to_plane(at, PLANE_Z);
  // Keeps the target within the sky and above the ground, wherever the tap falls on the screen.
  to = {std::clamp(to.x, -SKY_X, SKY_X), std::clamp(to.y, 1.5f, SKY_HIGH + 2.5f), PLANE_Z};
  const glm::vec3 from = arm_point();
  falcon.state = OUT;
  falcon.from = from;
  falcon.to = to;
  // Raising the control point by 2.2 lifts the middle of the path by half that, 1.1, above the
  // straight line.
  falcon.ctrl = (from + to) * 0.5f + glm::vec3(0, 2.2f, 0);
  falcon.t = 0;
  // The minimum keeps a very near target from giving a zero duration, which _fly_falcon() divides
  // by.
  falcon.dur = std::max(0.18, double(glm::distance(from, to)) / DIVE_SPEED);
  if (arm_falcon) arm_falcon->visible = false;
  flyer.node->visible = true;
  flyer.node->position = from;
  fold(flyer);
  if (hud) hud->ring(at);
  sfx("whoosh", -2.0f);
}

void FalconHunt::_fly_falcon(double dt) {
  if (falcon.state == ARM) return;
  falcon.t = std::min(1.0, falcon.t + dt / falcon.dur);
  // On the way back the arm's position is read every frame, so the falcon still meets it if the
  // falconer moves.
  const glm::vec3 end = falcon.state == OUT ? falcon.to : arm_point();
  const float t = float(falcon.t);
  const glm::vec3 p = bezier(falcon.from, falcon.ctrl, end, t);
  const glm::vec3 ahead = bezier(falcon.from, falcon.ctrl, end, std::min(1.0f, t + 0.05f));
  Node3D& n = *flyer.node;
  n.position = p;
  glm::vec3 d = ahead - p;
  // At the end of a leg both samples coincide and give no direction, so the line from start to end
  // is used instead.
  if (glm::length(d) < 1e-5f) d = end - falcon.from;
  if (glm::length(d) > 1e-5f) {
    // Near the vertical the usual up vector is almost parallel to the flight and can't fix the
    // roll, so another axis stands in.
    const glm::vec3 up = std::fabs(glm::normalize(d).y) > 0.98f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    n.look_at(p + glm::normalize(d), up);
  }
  if (falcon.state == OUT) {
    fold(flyer);
  } else {
    _wing += dt;
    beat(flyer, 0.7f * float(std::sin(2 * m::PI * 7.0 * _wing)));
  }
  if (falcon.carry.node) falcon.carry.node->position = p - glm::vec3(0, 0.45f, 0);
  if (falcon.t < 1) return;
  if (falcon.state == OUT) {
    // The strike comes before the turn, as it may fill carry for the way home. The next leg starts
    // exactly where this one ended.
    _strike_at(falcon.to);
    const glm::vec3 home = arm_point();
    falcon.state = BACK;
    falcon.from = falcon.to;
    falcon.ctrl = (falcon.to + home) * 0.5f + glm::vec3(0, 2.5f, 0);
    falcon.t = 0;
    // Twice the distance to the control point stands for the curve's length, so the arch counts as
    // well as the straight way.
    falcon.dur = std::max(0.25, 2.0 * double(glm::distance(falcon.to, falcon.ctrl)) / BACK_SPEED);
    _wing = 0;
    // The placing of the carried bird earlier in this call ran before the strike, so a fresh catch
    // is moved under the falcon here.
    if (falcon.carry.node) falcon.carry.node->position = falcon.to - glm::vec3(0, 0.45f, 0);
    return;
  }
  _land();
}

void FalconHunt::_land() {
  if (falcon.carry.node) falcon.carry.node->free();
  falcon.carry = {};
  falcon.carry_id = 0;
  falcon.state = ARM;
  flyer.node->visible = false;
  if (arm_falcon) arm_falcon->visible = true;
}

void FalconHunt::_strike_at(glm::vec3 at) {
  ++_strikes;
  // A falcon sent before the bell can arrive after it: the birds are still caught and removed, but
  // points, count and time stay as they are.
  const bool scores = running();
  const Vec2 sp = to_screen(at);
  int n = 0, points = 0;
  bool gold = false;
  double seconds = 0;
  for (size_t i = 0; i < birds.size();) {
    Bird& b = birds[i];
    const glm::vec2 p = shown(b);
    // Distance is measured across the plane to where the bird is drawn. Every bird within REACH is
    // caught, not just the nearest.
    if (glm::distance(p, glm::vec2(at.x, at.y)) > REACH) {
      ++i;
      continue;
    }
    const KindRow& k = KINDS[size_t(b.kind)];
    ++n;
    points += k.points;
    seconds += k.time;
    gold = gold || b.kind == GOLDEN;
    if (hud) {
      const bool g = b.kind == GOLDEN;
      hud->burst(to_screen({p.x, p.y, PLANE_Z}), {k.body, k.belly, Color::white()}, g ? 26 : 14, g ? 380.0f : 300.0f,
                 9);
    }
    if (!falcon.carry.node) {
      // The first caught bird is carried home, a little smaller.
      falcon.carry = b.model;
      // The model now belongs to the flight too, so erasing the bird below leaves its node in the
      // scene until _land() or _reset() frees it.
      falcon.carry_id = b.id;
      falcon.carry.node->scale = glm::vec3(0.8f);
      falcon.carry.node->rotation = glm::angleAxis(0.5f * m::PI_F, glm::vec3(0, 0, 1));
      fold(falcon.carry);
    } else {
      b.model.node->free();
    }
    birds.erase(birds.begin() + std::ptrdiff_t(i));
  }
  if (!scores) return;
  if (n == 0) {
    missed(sp);
    sfx("tick", -6.0f);
    return;
  }
  t_left += seconds;
  count += n;
  // Each bird beyond the first adds MORE: a catch of three earns its own points plus twice MORE.
  if (n >= 2) points += Rules::MORE * (n - 1);
  const char* text = n >= 3 ? "mg_triple" : n == 2 ? "mg_double" : "";
  good(points, sp - Vec2(0.0f, 30.0f), *text ? std::string_view(T::t(text)) : std::string_view(), n >= 2 || gold);
  if (gold && hud) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "+%d ", int(std::lround(seconds)));
    hud->pop(sp + Vec2(0.0f, 14.0f), std::string(buf) + std::string(T::t("mg_seconds")), false,
             pal::GREEN_220);
  }
  sfx("coin", -2.0f);
  if (combo >= 3) sfx("card", -4.0f);
  if (gold) sfx("reward", -2.0f);
}

// ---- the models

FalconHunt::Model FalconHunt::bird_node(const KindRow& k) {
  Model m;
  const float s = k.size;
  m.node = std::make_shared<Node3D>(k.name);
  Node3D& n = *m.node;
  const float glow = k.glow;
  // The model looks down -z: head at the front, tail behind.
  Art::ball(n, 0.28f * s, {0, 0, 0}, k.body, {0.85f, 0.75f, 1.55f}, glow);
  Art::ball(n, 0.22f * s, {0, -0.07f * s, -0.04f * s}, k.belly, {0.85f, 0.6f, 1.3f}, glow);
  Art::ball(n, 0.15f * s, {0, 0.1f * s, -0.44f * s}, k.body, glm::vec3(1.0f), glow);
  Art::ball(n, 0.1f * s, {0, 0.03f * s, -0.34f * s}, k.marks, {1.15f, 0.8f, 0.8f});
  Art::box(n, {0.06f * s, 0.05f * s, 0.14f * s}, {0, 0.08f * s, -0.62f * s}, Art::color("#3A2A1A"), glm::vec3(-12, 0, 0));
  Art::box(n, {0.24f * s, 0.03f * s, 0.36f * s}, {0, 0.03f * s, 0.52f * s}, k.marks, glm::vec3(8, 0, 0));
  // The wing boxes hang outward from a hinge at the body's side, so turning the hinge swings the
  // wing from the shoulder. sx mirrors the second wing.
  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? 1.0f : -1.0f;
    auto hinge = std::make_shared<Node3D>(side == 0 ? "wing_r" : "wing_l");
    hinge->position = {sx * 0.14f * s, 0.06f * s, -0.02f * s};
    Art::box(*hinge, {0.64f * s, 0.03f * s, 0.32f * s}, {sx * 0.32f * s, 0, 0}, k.body.darkened(0.12f));
    Art::box(*hinge, {0.22f * s, 0.025f * s, 0.24f * s}, {sx * 0.72f * s, 0, 0.04f * s}, k.marks);
    n.add_child(hinge);
    m.wings[size_t(side)] = hinge;
  }
  return m;
}

void FalconHunt::beat(Model& m, float angle) {
  // Opposite angles raise both tips together, because the wings point in opposite directions. The
  // whole rotation is overwritten, so beat() also undoes fold().
  if (m.wings[0]) m.wings[0]->rotation = glm::angleAxis(angle, glm::vec3(0, 0, 1));
  if (m.wings[1]) m.wings[1]->rotation = glm::angleAxis(-angle, glm::vec3(0, 0, 1));
}

void FalconHunt::fold(Model& m) {
  // Swept back toward the tail (+z).
  if (m.wings[0]) m.wings[0]->rotation = glm::angleAxis(-0.9f, glm::vec3(0, 1, 0));
  if (m.wings[1]) m.wings[1]->rotation = glm::angleAxis(0.9f, glm::vec3(0, 1, 0));
}

// ---- autoplay

void FalconHunt::autoplay(double dt) {
  if (falcon.state != ARM || birds.empty() || !arm_falcon) {
    // The delay is drawn again while no shot is possible, so 0.25 to 0.8 s pass after the falcon
    // is back and a bird is up.
    _think = fx_rng.randf_range(0.25, 0.8);
    return;
  }
  _think -= dt;
  if (_think > 0) return;
  const glm::vec3 eye = cam ? cam->position : glm::vec3(0.0f);
  const Bird* pick = nullptr;
  float near = 1e30f;
  for (const Bird& b : birds) {
    // Birds near the edges are left out. If none remains, _think stays spent and the search runs
    // again next frame.
    if (std::fabs(b.pos.x) >= SKY_X - 3) continue;
    const float d = glm::distance(eye, b.model.node->position);
    if (d < near) {
      near = d;
      pick = &b;
    }
  }
  if (!pick) return;
  const glm::vec2 p = shown(*pick);
  const float lead = glm::distance(arm_point(), glm::vec3(p, PLANE_Z)) / DIVE_SPEED;
  // Aims ahead by the straight flight time to the bird's present place: at 5 units per second and
  // 0.4 s of flight, 2 units in front. The arch and the wave aren't reckoned in.
  glm::vec2 aim{p.x + pick->vel.x * lead, p.y};
  // About one shot in four is pushed off by a random amount, so autoplay misses at times.
  if (fx_rng.randf() < 0.25) {
    aim.x += float(fx_rng.randf_range(-3.5, 3.5));
    aim.y += float(fx_rng.randf_range(-2.5, 2.5));
  }
  press(to_screen({aim, PLANE_Z}));
}

}  // namespace qv
