#pragma once
// An off-screen view: a 3D world of its own drawn into a texture of a given
// size (4x multisampled by default), for portraits, share cards and shots.
// Lives in the scene tree like any node; its world is not part of the main
// view. With update Always it redraws every frame render_all() runs, with
// Once on the next one only, Disabled never (render() still works).
#include <filesystem>
#include <memory>

#include "platform/gfx/texture.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/image/image.hpp"
#include "platform/scene/node.hpp"

namespace qv {

class RenderTarget;

class Viewport3D : public Node {
 public:
  enum class Update { Disabled, Once, Always };

  explicit Viewport3D(int width = 256, int height = 256, std::string name = {});
  ~Viewport3D() override;

  // The view's own world: add a camera, lights, an environment and models.
  std::shared_ptr<Node3D> world;
  int width, height;
  Update update = Update::Always;
  RenderSettings settings;  // MSAA 4, shadows on, scale 1 unless changed
  // A see-through background: give the world's environment a background
  // colour with alpha 0.

  void set_size(int w, int h);
  // Draws the world now; false with no context, no camera or a bad size.
  bool render(Renderer* r = nullptr);
  // Draws the world with the view's settings straight into `out` (a
  // window's content area) instead of its own picture, saving the two
  // copies of a whole frame that drawing the picture again would take.
  bool render_into(const RenderOutput& out, Renderer* r = nullptr);
  // The picture, rows top to bottom (what the 2D canvas draws).
  TexturePtr texture() const;
  Image image(bool with_alpha = true) const;
  bool save_png(const std::filesystem::path& path, bool with_alpha = false) const;
  uint64_t render_count() const { return renders_; }

  // Renders every view under `root` whose update asks for it.
  static void render_all(Node& root, Renderer* r = nullptr);

 private:
  std::unique_ptr<RenderTarget> target_;
  uint64_t renders_ = 0;
};

}  // namespace qv
