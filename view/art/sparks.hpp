#pragma once
// Sparks: up to 360 small round dots that fly out, fall, bounce on the
// ground and shrink away; one instanced draw of camera-facing quads. The
// cheap spray of both battle screens, so it sits in art/ below both. Spreads
// draw from the process-wide generator.
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/visual.hpp"

namespace qv {

class Sparks : public MultiMeshInstance {
 public:
  static constexpr int MAX = 360;
  static constexpr float DRAWN = 2.1f;
  static constexpr float FLOOR = 0.08f;  // bounce height
  static constexpr float KEEP = 0.35f;   // share of the speed a bounce keeps

  Sparks();

  void burst(glm::vec3 at, Color col, int count, float speed, float life, float size, float lift = 2.0f,
             float gravity = 12.0f, float spread = 1.0f);
  void ring(glm::vec3 at, Color col, int count, float radius, float speed, float life, float size);
  void step(float dt);
  void process(double dt) override { step(float(dt)); }

  int n = 0;
  std::vector<glm::vec3> pos, vel;
  std::vector<float> life, span, size, grav;
  std::vector<Color> col;
  std::vector<glm::vec3> lin;

  // The 32x32 disc picture (opaque white to 62 % of the radius, clear at 72 %).
  static Image disc_image();

 private:
  void add(glm::vec3 p, glm::vec3 v, float sp, float sz, float g, Color c);
  void copy(int d, int s);
};

}  // namespace qv
