#pragma once
// The thrown fishing net: it flies from the thrower's hand to its spot,
// opening and spinning, lands along a baked animation of its points
// ("assets/fx/net.bin", read once per process), tents over the units caught
// under it, holds, then breaks apart and removes itself. Ropes and lead
// weights are two instanced sets placed every frame.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/visual.hpp"

namespace qv {

class UnitView;

// The baked net: frames of N = 1 + S x R points in units of the net's radius.
struct NetFile {
  static constexpr int MAX_SPOKES = 256, MAX_RINGS = 256, MAX_FRAMES = 4096;
  static constexpr float SCALE = 8192.0f;
  int spokes = 0, rings = 0, frames = 0, fps = 0, landing = 0;
  std::vector<glm::vec3> points;  // frame-major
  struct Rope {
    int a, b;
    float width;
  };
  std::vector<Rope> ropes;
  std::vector<int> weights;

  int count() const { return 1 + spokes * rings; }
  int at(int ring, int spoke) const { return 1 + (ring - 1) * spokes + spoke; }
  const glm::vec3* frame(int f) const { return points.data() + size_t(f) * size_t(count()); }

  // Null for anything but a sound "NET1" file: short, bad magic, truncated,
  // no frames, no fps, or more than 256 spokes, 256 rings or 4,096 frames.
  // The landing frame is clamped to the last.
  static std::optional<NetFile> parse(std::string_view bytes);
  // The bytes of a file (the generator writes with it).
  std::string encode() const;
  void string_ropes();
};

class NetFx : public Node3D {
 public:
  static constexpr float FLY = 0.3f;
  static constexpr float BREAK = 0.34f;
  static constexpr Color ROPE = Color::rgb(0x6B4622);
  static constexpr const char* PATH = "assets/fx/net.bin";

  NetFx();

  // The shared file, read on first use; a failed read is tried again next time.
  static const NetFile* data();
  // Forget the shared file (tests that swap the asset folder).
  static void reset_data();
  static float lands_at();

  float radius = 3.0f;
  float hold = 2.0f;
  float clock = 0.0f;
  bool done = false;

  bool throw_net(glm::vec3 from, float r, float time, const std::vector<std::weak_ptr<UnitView>>& caught);
  void tick(float dt);
  void process(double dt) override { tick(float(dt)); }

  struct Tent {
    std::weak_ptr<UnitView> view;
    float tall = 0, inner = 0, outer = 0, presence = 1;
    bool seen = false;
    glm::vec3 at{0.0f};
    // This frame's shape: active, centre, height and outer radius.
    bool active = false;
    float cx = 0, cz = 0, h = 0, reach = 0;
  };
  std::vector<Tent> tents;
  std::vector<glm::vec3> pts;  // current points, node space
  std::vector<glm::vec3> fling;
  glm::vec3 from{0.0f};
  std::shared_ptr<MultiMeshInstance> ropes, weights;
  std::shared_ptr<MeshInstance> wash;
  MaterialPtr wash_mat;

  void place(float t, float dt);
};

}  // namespace qv
