#pragma once
// Particle layers: two pools of small textured quads ("bits"), each drawn
// with one instanced draw. The glow layer adds light (sparks, flares, rings,
// fire); the plain layer blends normally and dims at night (smoke, dust).
// Pools are fixed structures of arrays; a full pool drops new bits silently.
// Spreads draw from the process-wide generator, never a battle's.
#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "platform/geom/types.hpp"
#include "platform/scene/visual.hpp"

namespace qv {

// Particle options; fields in this order for designated initialisers.
// `solid` below 0 means the cell's default (0.75 for FIRE, FLAME, BURST
// and BOLT, else 0).
struct FxOpt {
  float wait = 0.0f;
  float tall = 1.0f;
  float turn = 0.0f;
  float spin = 0.0f;
  float grav = 0.0f;
  float drag = 0.0f;
  float hold = 0.15f;
  float solid = -1.0f;
  float held = 0.0f;  // Fx::FACE
};

class Fx : public Node3D {
 public:
  static constexpr int MAX = 400;
  // Three quarters of MAX: what room() leaves for a whole effect.
  static constexpr int ROOM = MAX * 3 / 4;

  // Cells of the 4x4 sheet "assets/fx/atlas.png" (cell 2 is unused).
  enum Cell : int {
    PUFF = 0, CLOUD = 1, DIRT = 3, FIRE = 4, FLAME = 5, BURST = 6, SCORCH = 7,
    RING = 8, GLOW = 9, FLARE = 10, GLINT = 11, BOLT = 12, CRACKLE = 13, STREAK = 14, TWIRL = 15
  };
  // Orientations, stored as floats.
  static constexpr float FACE = 0.0f, FLAT = 1.0f, UP = 2.0f;
  static constexpr Color SAND = Color::rgb(0xE8C98A);
  static constexpr Color PALE = Color::rgb(0xFFF6E2);
  static constexpr const char* ATLAS = "assets/fx/atlas.png";

  using Opt = FxOpt;
  static float default_solid(int cell);

  // One layer: every field in its own array of MAX, live bits in 0..n-1.
  class Bits : public MultiMeshInstance {
   public:
    explicit Bits(bool glows);
    const bool glows;
    std::vector<glm::vec3> pos, vel;
    std::vector<float> age, span, from, to, tall, turn, spin, grav, drag, hold, solid, cell, held;
    std::vector<Color> col;       // sRGB with alpha
    std::vector<glm::vec3> lin;   // col in linear light, converted once
    int n = 0;
    MaterialPtr mat;

    void add(int c, glm::vec3 at, glm::vec3 v, float life, float w0, float w1, Color colour, const Opt& o);
    void step(float dt);
    // The shade the plain layer multiplies its colours by.
    glm::vec3 shade() const { return shade_; }
    void set_shade(glm::vec3 s);

   private:
    void copy(int to, int from);
    glm::vec3 shade_{1.0f};
  };

  Fx();

  std::shared_ptr<Bits> glow, dull;
  glm::vec3 eye{0.0f};
  float reach = 46.0f;

  void bit(bool glows, int cell, glm::vec3 at, glm::vec3 vel, float life, float from, float to, Color col,
           const Opt& o = {});
  bool room(bool glows, int need) const;
  bool far(glm::vec3 at, float more = 0.0f) const;
  void set_night(float k);
  // Plain layer first, then glow.
  void step(float dt);
  void process(double dt) override { step(float(dt)); }

  // ---- recipes ----
  void dust(glm::vec3 at, float size, Color col = PALE, int count = 4, float lift = 1.0f);
  void shock(glm::vec3 at, float radius, Color col = PALE, Color light = {1.0f, 0.95f, 0.8f});
  void flash(glm::vec3 at, float size, Color col = {1.0f, 0.92f, 0.7f}, float time = 0.22f);
  void hit(glm::vec3 at, float size, Color col);
  void blast(glm::vec3 at, float radius, Color col = {1.0f, 0.5f, 0.14f});
  void bolt(glm::vec3 at, float height, Color col = {0.86f, 0.9f, 1.0f});
  void firework(glm::vec3 at, float size, Color col, float wait = 0.0f);
  void shaft(glm::vec3 at, float height, Color col, float time = 1.2f);
  // How many puffs a shock of this radius throws.
  static int shock_puffs(float radius);

  // The sheet shared by every layer (loaded on first use; white without GL).
  static TexturePtr sheet();
};

}  // namespace qv
