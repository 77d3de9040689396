/*
 * Simulates a fixed set of particle slots, each born again whenever the clock passes its next
 * birth time. The constructor gives slots, birth times and instances the same count, staggers the
 * births and runs the preprocess time. From then on step ages and moves the live particles, and
 * write turns the slots into instance transforms and colours, where a dead slot has scale 0.
 */
#include "platform/gfx3d/particles.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "core/qmath.hpp"
#include "core/rng.hpp"

namespace qv {

CpuParticles::CpuParticles(const Params& p, float quad, MaterialPtr material) : p_(p) {
  multimesh = std::make_shared<MultiMesh>();
  multimesh->mesh = prim::quad({quad, quad});
  multimesh->use_colors = true;
  multimesh->resize(size_t(std::max(0, p_.amount)));
  material_override = std::move(material);
  facing = Facing::Screen;
  cast_shadow = false;
  parts_.resize(size_t(std::max(0, p_.amount)));
  next_.resize(parts_.size());
  Rng& r = Rng::unseeded();
  float life = std::max(0.01f, p_.lifetime);
  // Staggers the first births over one lifetime: 4 slots with a life of 2 s are due at 0, 0.5, 1
  // and 1.5 s, each later by up to randomness times the 0.5 s gap.
  for (size_t i = 0; i < next_.size(); ++i) {
    float even = life * float(i) / float(std::max<size_t>(1, next_.size()));
    next_[i] = even + float(r.randf()) * p_.randomness * life / float(std::max<size_t>(1, next_.size()));
  }
  // Start as if it had run a while; in steps so the ages spread.
  float pre = std::max(0.0f, p_.preprocess);
  while (pre > 0) {
    float d = std::min(pre, 1.0f / 30.0f);
    step(d);
    pre -= d;
  }
  write();
}

void CpuParticles::spawn(P& q) {
  Rng& r = Rng::unseeded();
  // A point in the sphere (rejection keeps it uniform).
  glm::vec3 o(0.0f);
  for (int k = 0; k < 8; ++k) {
    o = glm::vec3(float(r.randf()) * 2 - 1, float(r.randf()) * 2 - 1, float(r.randf()) * 2 - 1);
    if (glm::dot(o, o) <= 1.0f) break;
  }
  q.pos = o * p_.sphere;
  // The square root leans the tilt towards the rim, where a ring of the cone is wider; an even
  // tilt would crowd the axis.
  float tilt = glm::radians(p_.spread) * std::sqrt(float(r.randf()));
  float turn = float(r.randf()) * m::TAU_F;
  glm::vec3 dir(std::sin(tilt) * std::cos(turn), std::cos(tilt), std::sin(tilt) * std::sin(turn));
  q.vel = dir * float(r.randf_range(p_.speed_min, p_.speed_max));
  q.damping = float(r.randf_range(p_.damping_min, p_.damping_max));
  q.scale = float(r.randf_range(p_.scale_min, p_.scale_max));
  q.age = 0;
  q.live = true;
}

void CpuParticles::step(float dt) {
  if (dt <= 0) return;
  clock_ += dt;
  float life = std::max(0.01f, p_.lifetime);
  Rng& r = Rng::unseeded();
  for (size_t i = 0; i < parts_.size(); ++i) {
    P& q = parts_[i];
    if (clock_ >= next_[i]) {
      spawn(q);
      // Counted from the slot's due time, not from the clock, so a late step does not delay later
      // births. Randomness 1 gives gaps of 0.5 to 1.5 lifetimes.
      next_[i] += life * (1.0f + p_.randomness * (float(r.randf()) - 0.5f));
    }
    if (!q.live) continue;
    q.age += dt;
    if (q.age >= life) {
      q.live = false;
      continue;
    }
    q.vel += p_.gravity * dt;
    float sp = glm::length(q.vel);
    if (sp > 0 && q.damping > 0) q.vel *= std::max(0.0f, sp - q.damping * dt) / sp;
    q.pos += q.vel * dt;
  }
  write();
}

void CpuParticles::write() {
  if (!multimesh) return;
  float life = std::max(0.01f, p_.lifetime);
  for (size_t i = 0; i < parts_.size(); ++i) {
    const P& q = parts_[i];
    float t = std::clamp(q.age / life, 0.0f, 1.0f);
    glm::mat4 m = glm::translate(glm::mat4(1.0f), q.pos) * glm::scale(glm::mat4(1.0f), glm::vec3(q.live ? q.scale : 0.0f));
    multimesh->set_transform(i, m);
    multimesh->set_color(i, p_.color_start.blend(p_.color_end, t));
  }
}

int CpuParticles::alive() const {
  return int(std::count_if(parts_.begin(), parts_.end(), [](const P& q) { return q.live; }));
}

}  // namespace qv
