/*
 * Moves a runner along the x axis and scores what he passes. In play, _play() sets the speed from
 * the round's clock, motion() integrates the run and the jump and drags the camera, ground and
 * decoration along, and collide() then scores, trips, collects and lays more track ahead. A tap
 * changes just the vertical speed and the jump counter; motion() turns these into height and
 * clears them on landing. Pieces keep fixed world positions in vectors, and their nodes are freed
 * before the records are dropped, except a tripped block's, which passes to the flying list.
 */
#include "view/games/dune_run.hpp"

#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "platform/anim/animation.hpp"
#include "platform/scene/mesh.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"

namespace qv {
namespace {

void sfx(std::string_view name, float db, double gap = 0.05) {
  if (MiniSeams::now().play) MiniSeams::now().play(name, db, gap);
}

// The box of a model's meshes in its own space (unscaled), invalid without any.
Aabb model_box(Node3D& n) {
  // Undoing the node's own global transform takes its position, turn and scale out of the result,
  // so _block_node() can divide by this box to get a scale.
  const glm::mat4 inv = glm::inverse(n.global());
  Aabb box;
  for (MeshInstance* m : Art::meshes(n))
    if (m->mesh) box.merge(m->mesh->bounds().transformed(inv * m->global()));
  return box;
}

}  // namespace

void DuneRun::_setup() {
  count_key = "mg_count_metres";
  combo_gap = 3.0;
  _scene();
  // Taken once scenery and deco are filled. _reset() looks each piece up by the same running
  // index, so adding, removing or reordering pieces later would mix up their places.
  _each_piece([this](Node3D& n, size_t) { _home.push_back(n.position); });
  next_x = Rules::FIRST;
  gold_left = Rules::GOLDS;
  for (int i = 0; i < 5; ++i) place();
}

void DuneRun::_scene() {
  desert({-24, 32, 0}, true);
  track = Art::box(*this, {400.0f, 0.02f, 1.8f}, {0, 0.01f, 0}, Art::color("#E2A660"));
  track->cast_shadow = false;
  put_fighter({0, 0, 0}, {1, 0, 0}, 0.8f, "Idle");
  // The same decoration every day: a generator of its own.
  Rng back(3);
  static const char* const kSmall[] = {"grass", "grass_large", "plant_bushSmall", "rock_smallA", "rock_smallFlatA"};
  static const char* const kPalms[] = {"tree_palm", "tree_palmShort", "tree_palmBend"};
  // Each piece takes four draws from the generator in this order, so an added or moved draw shifts
  // every piece after it.
  auto piece = [&](const char* name, double z0, double z1, double s0, double s1) {
    const double px = back.randf_range(-40, 150), pz = back.randf_range(z0, z1);
    const double sc = back.randf_range(s0, s1), turn = back.randf_range(0, 360);
    deco.push_back(prop(name, {float(px), 0, float(pz)}, float(sc), float(turn)));
  };
  for (int i = 0; i < 34; ++i) piece(kSmall[i % 5], -7, -2.2, 1.6, 2.6);
  // This strip lies between the track and the camera; the modulo of 3 keeps it to the first three
  // names, which leaves the rocks out.
  for (int i = 0; i < 10; ++i) piece(kSmall[i % 3], 2.5, 4.0, 1.8, 2.4);
  for (int i = 0; i < 8; ++i) piece(kPalms[i % 3], -15, -9, 3.4, 4.6);
  put_camera({float(AHEAD), 1.8f, 8.5f}, {float(AHEAD), 2.6f, 0}, 50);
}

void DuneRun::_reset() {
  for (Block& o : obstacles) o.node->free();
  for (Gem& g : gems) g.node->free();
  for (Flying& f : flying) f.node->free();
  obstacles.clear();
  gems.clear();
  flying.clear();
  x = y = vy = speed = trip_t = 0;
  jumps = 0;
  next_x = Rules::FIRST;
  gold_left = Rules::GOLDS;
  cheered = false;
  // An empty name differs from every clip motion() can want, so its first call after a reset
  // starts one.
  anim.clear();
  hold = 0;
  if (fighter.node) fighter.node->position = {0, 0, 0};
  if (cam) cam->position.x = float(AHEAD);
  if (ground) ground->position.x = 0;
  if (track) track->position.x = 0;
  _each_piece([this](Node3D& n, size_t i) { n.position = _home[i]; });
  play_anim("Idle");
  for (int i = 0; i < 5; ++i) place();
}

// ---- the layout

void DuneRun::place() {
  // Nothing else here moves next_x forward between resets, and the laying loop at the end of
  // collide() ends only once it has grown past x + LAID.
  const mini::kashshaf::Deal::Placing p = mini::kashshaf::Deal::place(rng, next_x, gold_left);
  Block b;
  b.kind = Kind(p.kind);
  b.x = p.x;
  b.node = _block_node(b.kind, p.x, p.turn);
  b.err = p.err;
  b.skip = p.skip;
  obstacles.push_back(std::move(b));
  for (int i = 0; i < p.gems; ++i) _gem(p.gem[size_t(i)]);
}

std::shared_ptr<Node3D> DuneRun::_block_node(Kind k, double at, float turn) {
  const Obstacle& ob = OBSTACLES[size_t(k)];
  std::shared_ptr<Node3D> n;
  if (k == CACTUS || k == TALL) {
    // The cactuses' own materials are left to the world to colour, as the map does.
    const Color green = Color::rgb(0x5E9E4A);
    n = Art::prop(std::string(Art::NATURE) + ob.model + ".glb",
                  {{"leafsGreen", green}, {"_defaultMat", Color::rgb(0xD29A58)}});
    n->position = {float(at), 0, 0};
    n->scale = glm::vec3(ob.scale);
    n->rotation = glm::angleAxis(glm::radians(turn), glm::vec3(0, 1, 0));
    add_child(n);
  } else {
    n = prop(ob.model, {float(at), 0, 0}, ob.scale, turn);
  }
  // Some nature models stand taller (and the short cactus's arms wider) than
  // the box the runner trips on: they are fitted to it, so what is seen is
  // what is jumped.
  const Aabb box = model_box(*n);
  // Without a usable box the table's scale stays, which also avoids dividing by zero below.
  if (!box.valid || box.max.y <= 0) return n;
  // The box is unscaled, so this puts the model's top exactly at ob.h: a model 0.5 high for a box
  // 1.0 high gets a y scale of 2.
  n->scale.y = ob.h / box.max.y;
  const float across = std::max(box.size().x, box.size().z) * ob.scale;
  // Width is corrected only when it is over by more than a fifth, and never enlarged. With w =
  // 1.0, a model 1.5 across is shrunk to 1.0, while one 1.1 across is kept.
  if (across > 1.2f * ob.w) n->scale.x = n->scale.z = ob.scale * ob.w / across;
  return n;
}

void DuneRun::_gem(const mini::kashshaf::Deal::Gem& at) {
  Gem g;
  g.x = at.x;
  g.y = at.y;
  g.gold = at.gold;
  const Color col = g.gold ? GOLD : GEM;
  const float s = g.gold ? 1.25f : 1.0f;
  g.node = std::make_shared<Node3D>(g.gold ? "gold_gem" : "gem");
  g.node->position = {float(g.x), float(g.y), 0};
  // Two cones meet base to base at the node's origin, so the gem's stored position is its widest
  // point.
  Art::cyl(*g.node, 0.0f, 0.3f * s, 0.32f * s, {0, 0.16f * s, 0}, col, 6, 0.9f);
  Art::cyl(*g.node, 0.3f * s, 0.0f, 0.42f * s, {0, -0.21f * s, 0}, col.darkened(0.18f), 6, 0.9f);
  add_child(g.node);
  gems.push_back(std::move(g));
}

// ---- play

void DuneRun::_play(double dt) {
  // A gold gem adds to t_left, so it also sets the speed back a little. The clamp holds the
  // starting speed if t_left rises above round_time.
  speed = SPEED_START + (SPEED_END - SPEED_START) * std::clamp((round_time - t_left) / round_time, 0.0, 1.0);
  // Slows the first 0.45 s after a trip, as long as the hit clip is held. The speed is computed
  // afresh each frame, so the factor doesn't compound.
  if (trip_t > TRIP - 0.45) speed *= 0.55;
  trip_t = std::max(0.0, trip_t - dt);
  motion(dt);
  count = int64_t(x);
  collide();
}

void DuneRun::_after(double dt) {
  speed = std::max(0.0, speed - 14 * dt);
  motion(dt);
  // Waits for the landing as well as the stop, since a round can end in mid-jump. Setting cheered
  // also stops motion() from replacing the clip.
  if (speed <= 0 && y <= 0 && !cheered) {
    play_anim("Cheer");
    cheered = true;
  }
}

void DuneRun::motion(double dt) {
  x += speed * dt;
  if (y > 0 || vy > 0) {
    vy -= GRAVITY * dt;
    y += vy * dt;
    if (y <= 0) {
      y = vy = 0;
      jumps = 0;
    }
  }
  if (fighter.node) fighter.node->position = {float(x), float(y), 0};
  hold = std::max(0.0, hold - dt);
  if (!cheered && hold <= 0) {
    const char* want = speed <= 0 ? "Idle" : y > 0 ? "Jump_Idle" : "Running_A";
    // Starting a clip only on a change keeps it from restarting every frame.
    if (anim != want) {
      anim = want;
      play_anim(anim, 0.1f);
    }
  }
  if (fighter.anim) {
    const bool running = fighter.anim->current().rfind("Running", 0) == 0;
    // The stride follows the run: normal rate up to speed 8, 1.25 at 10, and 1.5 from 12 on.
    fighter.anim->set_speed(running ? float(std::clamp(speed / 8, 1.0, 1.5)) : 1.0f);
  }
  const glm::quat gem_turn = glm::angleAxis(2.5f * float(dt), glm::vec3(0, 1, 0));
  for (Gem& g : gems) g.node->rotation = gem_turn * g.node->rotation;
  for (size_t i = 0; i < flying.size();) {
    Flying& f = flying[i];
    f.vel.y -= 16.8f * float(dt);
    f.node->position += f.vel * float(dt);
    f.node->rotation = glm::angleAxis(-f.spin * float(dt), glm::vec3(0, 0, 1)) * f.node->rotation;
    f.life -= dt;
    if (f.life <= 0) {
      f.node->free();
      flying.erase(flying.begin() + std::ptrdiff_t(i));
      continue;
    }
    ++i;
  }
  const float cx = float(x + AHEAD);
  if (cam) cam->position.x = cx;
  if (ground) ground->position.x = float(x);
  if (track) track->position.x = float(x);
  _each_piece([cx](Node3D& n, size_t) {
    // Leapfrogs decoration from behind to in front: with cx at 100, a piece at 4 is past the limit
    // of 5 and moves to 194.
    if (n.position.x < cx - float(WRAP_BEHIND)) n.position.x += float(WRAP_BY);
  });
}

void DuneRun::collide() {
  const double left = x - BODY_W * 0.5, right = x + BODY_W * 0.5;
  for (size_t i = 0; i < obstacles.size();) {
    Block& o = obstacles[i];
    const Obstacle& ob = OBSTACLES[size_t(o.kind)];
    if (!o.cleared && !o.hit) {
      const bool across = right > o.x - ob.w * 0.5 && left < o.x + ob.w * 0.5;
      // Tested on every frame of the overlap, so coming down on a block too early trips too. Feet
      // up to 0.08 below its top still pass.
      if (across && y < ob.h - 0.08) {
        // While the last trip is running, a block is marked as hit instead: it costs nothing more,
        // but earns no clearing points either.
        if (trip_t > 0) {
          o.hit = true;
        } else {
          // trip() erases entry i, so o is dangling afterwards and the next block already sits at
          // i.
          trip(i);
          continue;
        }
      } else if (left > o.x + ob.w * 0.5) {
        o.cleared = true;
        good(Rules::CLEARED, to_screen({float(o.x), ob.h + 1.0f, 0}));
      }
    }
    if (o.x < x - BEHIND) {
      o.node->free();
      obstacles.erase(obstacles.begin() + std::ptrdiff_t(i));
      continue;
    }
    ++i;
  }
  for (size_t i = 0; i < gems.size();) {
    Gem& g = gems[i];
    // The reach runs from 0.35 below the feet to 0.35 above the head: on the ground, gem heights
    // between -0.35 and 1.95.
    if (std::fabs(g.x - x) < Rules::PICKUP && g.y > y - 0.35 && g.y < y + BODY_H + 0.35) {
      collect(i);
      continue;
    }
    if (g.x < x - BEHIND) {
      g.node->free();
      gems.erase(gems.begin() + std::ptrdiff_t(i));
      continue;
    }
    ++i;
  }
  while (next_x < x + LAID) place();
}

void DuneRun::trip(size_t i) {
  // The record is moved out before the erase because its node lives on in flying, where motion()
  // frees it when its life runs out.
  Block o = std::move(obstacles[i]);
  obstacles.erase(obstacles.begin() + std::ptrdiff_t(i));
  o.hit = true;
  trip_t = TRIP;
  missed(to_screen({float(x), float(y) + 2.6f, 0}), "mg_trip");
  sfx("hit", -2.0f);
  act("Hit_A", "Running_A");
  // Matches the clip that act() was given to follow the hit, so motion() doesn't start it again
  // when hold ends.
  anim = "Running_A";
  hold = 0.45;
  Flying f;
  f.node = o.node;
  f.vel = {float(0.7 * speed + 3), 5.0f, -1.2f};
  f.spin = float(fx_rng.randf_range(5, 9));
  f.life = 1.3;
  flying.push_back(std::move(f));
}

void DuneRun::collect(size_t i) {
  Gem g = std::move(gems[i]);
  gems.erase(gems.begin() + std::ptrdiff_t(i));
  const Vec2 at = to_screen({float(g.x), float(g.y), 0});
  g.node->free();
  if (g.gold) {
    t_left += Rules::GOLD_TIME;
    good(Rules::GOLD, at - Vec2(0.0f, 30.0f), "", true);
    if (hud) {
      // The left-to-right mark keeps the plus sign in front of the number within right-to-left
      // text.
      const std::string plus = (T::arabic() ? "\u200E+" : "+") + std::to_string(int(Rules::GOLD_TIME)) + " ";
      hud->pop(at + Vec2(0.0f, 8.0f), plus + std::string(T::t("mg_seconds")), false, pal::GREEN_220);
      hud->burst(at, {pal::SAFFRON, Color::white()}, 18, 300, 8);
    }
    sfx("reward", -3.0f);
  } else {
    good(Rules::GEM, at, "", false, true);
    if (hud) hud->burst(at, {GEM, Color::white()}, 8, 200, 6);
    sfx("gem", -7.0f, 0.04);
  }
}

// ---- jumping

void DuneRun::press(Vec2) { jump(); }

void DuneRun::jump() {
  if (jumps == 0 && y <= 0) {
    vy = JUMP;
    y = 0.001;
    jumps = 1;
    sfx("whoosh", -8.0f);
  } else if (jumps == 1) {
    // Replaces the vertical speed instead of adding to it, so the second jump lifts about 1.3 from
    // wherever it starts, even in a fall; the first lifts about 1.6. Further taps do nothing until
    // landing.
    vy = JUMP2;
    jumps = 2;
    sfx("whoosh", -5.0f);
    if (hud) hud->ring(to_screen({float(x), float(y) + 0.2f, 0}));
  }
}

int DuneRun::ahead() const {
  for (size_t i = 0; i < obstacles.size(); ++i)
    if (!obstacles[i].cleared && !obstacles[i].hit) return int(i);
  return -1;
}

void DuneRun::autoplay(double) {
  const int i = ahead();
  if (i < 0) return;
  const Block& o = obstacles[size_t(i)];
  const Obstacle& ob = OBSTACLES[size_t(o.kind)];
  const double gap = (o.x - ob.w * 0.5) - (x + BODY_W * 0.5);
  const double lead = (o.kind == TALL ? 0.40 : 0.26) + o.err;
  // The lead is in seconds, shifted by the block's own error: at speed 8 with no error, a low
  // block is jumped once the gap is under 2.08. A skipped block gets no jump and is run into. The
  // second jump over a tall one waits until the rise has nearly ended.
  if (y <= 0 && jumps == 0 && !o.skip && gap > 0 && gap < speed * lead) jump();
  else if (o.kind == TALL && jumps == 1 && vy < 1.0) jump();
}

}  // namespace qv
