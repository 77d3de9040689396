#pragma once
// The still studio shared by the picture tools: one off-screen view with its
// environment, lights and camera, shot once per subject; the alpha crop and
// the Lanczos resize the tools apply to what it takes.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/args.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"

namespace qv::pics {

struct Light {
  Color color = Color::white();
  float energy = 1.0f;
  glm::vec3 rot_deg{0.0f};  // yaw about y, then the turned x, then the turned z
};

struct StudioSpec {
  int width = 256, height = 256;
  int msaa = 4;
  Color ambient = Color::white();
  float ambient_energy = 0.5f;
  ToneMap tonemap = ToneMap::Linear;
  std::vector<Light> lights;
  float fov = 30.0f;
  glm::vec3 eye{0.0f, 1.0f, 5.0f}, target{0.0f};
};

class Studio {
 public:
  explicit Studio(const StudioSpec& spec);

  Viewport3D& view() { return *view_; }
  Node3D& world() { return *view_->world; }
  Camera3D& camera() { return *cam_; }
  // Renders the world as it stands; empty without GL.
  Image shoot();

 private:
  std::shared_ptr<Viewport3D> view_;
  Camera3D* cam_ = nullptr;
};

// A turn in degrees as the tools give it: about y, then x, then z.
glm::quat turn(glm::vec3 deg);

// The smallest rectangle holding every pixel with alpha above 0, grown by
// `margin` on each side and clipped to the picture. A picture with nothing
// drawn comes back whole.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};
Box alpha_box(const Image& img, int margin);
Image crop(const Image& img, const Box& b);
// A windowed-sinc (Lanczos, a = 3) resize, alpha kept.
Image resize_lanczos(const Image& img, int w, int h);

// The start every picture tool shares: the asset folder (--assets=, default
// "assets") given to the kits, a GL context. False (and a line on stderr)
// without GL.
bool start(const char* tool, const Args& args, std::filesystem::path& assets);
// Where a review tool writes: --shotdir=, else "shots" beside the asset folder.
std::filesystem::path shots_dir(const Args& args, const std::filesystem::path& assets);
// Writes a PNG, making no folders; false when it could not.
bool save(const std::filesystem::path& path, const Image& img);

}  // namespace qv::pics
