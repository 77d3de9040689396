#pragma once
// A small particle emitter simulated on the processor: particles born in a
// sphere, flying within a cone around +Y, accelerated, damped, scaled and
// coloured over their life, drawn as one instanced, camera-facing quad mesh.
// Its random spreads come from the process-wide generator (Rng::unseeded),
// never from a battle's or a view's.
#include <vector>

#include "platform/scene/visual.hpp"

namespace qv {

class CpuParticles : public MultiMeshInstance {
 public:
  struct Params {
    int amount = 8;
    float lifetime = 1.0f;
    float preprocess = 0.0f;   // seconds run ahead at the start
    float randomness = 0.0f;   // 0..1 of the birth timing jittered
    float sphere = 0.0f;       // radius of the birth sphere
    float spread = 45.0f;      // degrees around +Y
    float speed_min = 1.0f, speed_max = 1.0f;
    glm::vec3 gravity{0.0f, -9.8f, 0.0f};
    float damping_min = 0.0f, damping_max = 0.0f;
    float scale_min = 1.0f, scale_max = 1.0f;
    Color color_start = Color::white();
    Color color_end = Color::white();
  };

  // `quad`: the size of a particle's side at scale 1.
  CpuParticles(const Params& p, float quad, MaterialPtr material);

  const Params& params() const { return p_; }
  // Advances the particles by dt seconds (the frame loop calls it).
  void step(float dt);
  void process(double dt) override { step(float(dt)); }
  int alive() const;

 private:
  struct P {
    glm::vec3 pos{0.0f}, vel{0.0f};
    float age = 0, damping = 0, scale = 1;
    bool live = false;
  };
  void spawn(P& q);
  void write();

  Params p_;
  std::vector<P> parts_;
  std::vector<float> next_;  // per slot: time of the next birth
  float clock_ = 0;
};

}  // namespace qv
