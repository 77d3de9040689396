// keyart: the title card's picture. The lobby courtyard as the game builds
// it, in the late afternoon, its fighters walking, seen lower and closer than
// the lobby's own camera; rendered at twice the size, brought down, warmed
// and vignetted, into <assets>/ui/keyart.png. The card draws the game's
// title over it, so the bottom right corner is kept quiet for the logo.
//   keyart [--assets=<dir>]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/log.hpp"
#include "game/profile.hpp"
#include "tools/pictures/studio.hpp"
#include "view/menu/yard.hpp"
#include "view/menu/yard_shot.hpp"

using namespace qv;

namespace {

constexpr int W = 1920, H = 1080, SS = 2;

// A warm lift and darker corners, so the title and the tap line read on it.
void grade(Image& img) {
  const float cx = 0.5f * float(img.width), cy = 0.5f * float(img.height);
  const float far = std::sqrt(cx * cx + cy * cy);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      uint8_t* p = img.at(x, y);
      const float d = std::hypot(float(x) - cx, float(y) - cy) / far;
      const float v = 1.0f - 0.38f * d * d;
      const float rgb[3] = {1.05f, 1.0f, 0.9f};
      for (int c = 0; c < 3; ++c) {
        float f = float(p[c]) / 255.0f;
        f = 0.5f + (f - 0.5f) * 1.06f;  // a touch of contrast
        p[c] = uint8_t(std::clamp(f * rgb[c] * v, 0.0f, 1.0f) * 255.0f + 0.5f);
      }
    }
}

}  // namespace

int main(int argc, char** argv) {
  log::to_stderr();
  Args args = Args::parse(argc, argv);
  std::filesystem::path assets;
  if (!pics::start("keyart", args, assets)) return 1;
  Profile::enabled = false;
  Profile::data = Json();
  Menu::ui_maker() = nullptr;
  Menu::hour_test = 16.5f;
  YardShot shot(W * SS, H * SS, 2);
  shot.run(2.5);
  // Low over the paving from the gate side, the fountain and its walkers filling the frame.
  Camera3D& cam = *shot.menu()._cam;
  const glm::vec3 look(0.0f, 1.2f, -3.2f);
  const float up = glm::radians(27.0f);
  cam.fov = 36.0f;
  cam.position = look + glm::vec3(0.0f, std::sin(up), std::cos(up)) * 27.0f;
  cam.look_at(look);
  shot.run(0.1);
  Image img = shot.picture();
  if (img.empty()) {
    std::fprintf(stderr, "keyart: nothing was drawn\n");
    return 1;
  }
  img = pics::resize_lanczos(img, W, H);
  grade(img);
  std::error_code ec;
  std::filesystem::create_directories(assets / "ui", ec);
  if (!pics::save(assets / "ui" / "keyart.png", img)) {
    std::fprintf(stderr, "keyart: ui/keyart.png not written\n");
    return 1;
  }
  return 0;
}
