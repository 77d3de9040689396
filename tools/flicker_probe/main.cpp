// flicker_probe: six shots from each spot of a grid of battle-camera views,
// two from the same pose and four nudged by 5 mm, to compare shadow flicker
// between nearly equal views (the shadow map 2048 texels, 16-bit, hard).
//   flicker_probe [<short map name> ...] [--points=N] [--noshadow] [--out=<dir>] [--assets=<dir>]
//     <short name>_<spot>_<base|again|r|l|u|d>.png into --out= (default
//     "flicker" in the shots folder, made with its parents).
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/args.hpp"
#include "core/log.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/scene/visual.hpp"
#include "tools/pictures/probes.hpp"
#include "tools/pictures/studio.hpp"
#include "view/world/map_view.hpp"

using namespace qv;
namespace probes = qv::pics::probes;
namespace fs = std::filesystem;

namespace {

// Goes depth first, a node before its children, so lights nested at any depth are reached. The
// cast rests on kind() alone to tell the node's real type, and fn may change the light in place.
void each_sun(Node& n, const std::function<void(DirectionalLight&)>& fn) {
  if (n.kind() == NodeKind::DirectionalLight) fn(static_cast<DirectionalLight&>(n));
  for (Node* c : n.children()) each_sun(*c, fn);
}

}  // namespace

int main(int argc, char** argv) {
  log::to_stderr();
  const Args args = Args::parse(argc, argv);
  fs::path assets;
  if (!pics::start("flicker_probe", args, assets)) return 1;
  MapView::PHONE = true;
  const fs::path out = args.has("out") ? fs::path(args.get("out")) : pics::shots_dir(args, assets) / "flicker";
  // The error code keeps a failed create_directories from throwing. A folder that is still absent
  // shows up as a failed save further down, which ends the run with exit 1.
  std::error_code ec;
  fs::create_directories(out, ec);
  // Clamped while still 64-bit, so a huge number can't wrap when narrowed to int: --points=0 gives
  // 1 and --points=500 gives 64.
  const int n = int(std::clamp<int64_t>(args.get_int("points", 3), 1, 64));
  const std::vector<std::string>& names = args.positional();
  for (const std::string& key : probes::default_maps()) {
    const std::string name = probes::short_name(key);
    // Words only filter the default maps by short name. A word that matches none of them adds no
    // map and gets no message.
    if (!names.empty() && std::find(names.begin(), names.end(), name) == names.end()) continue;
    // A fresh viewport and world for each map, so nothing from the previous map can stay in the
    // scene.
    auto view = std::make_shared<Viewport3D>(2026, 936, "flicker_probe");
    view->update = Viewport3D::Update::Disabled;
    view->settings.msaa = 2;
    view->settings.shadow_size = 2048;
    view->settings.shadow_depth16 = true;
    view->settings.shadow_hard = true;
    const MapData m = MapData::build(1, key);
    auto world = std::make_shared<MapView>();
    view->world->add_child(world);
    world->build(m);
    // The walk finds only lights already in the tree, so it has to come after build().
    if (args.has("noshadow")) each_sun(*view->world, [](DirectionalLight& l) { l.shadows = false; });
    auto cam = view->world->add<Camera3D>("eye");
    cam->fov = 30.0f;
    cam->near = 1.0f;
    cam->far = 200.0f;
    cam->current = true;
    const std::vector<Vec2> spots = probes::flicker_spots(m.bound, n);
    for (size_t k = 0; k < spots.size(); ++k) {
      const glm::vec3 target = MapView::v3(spots[k], probes::HEIGHT);
      const glm::vec3 eye = probes::battle_eye(target, probes::PITCH, probes::DIST);
      const glm::vec3 fwd = glm::normalize(target - eye);
      // The eye must not look straight up or down: the cross product with the world's up would
      // then be zero and have no direction to normalize.
      const glm::vec3 right = glm::normalize(glm::cross(fwd, glm::vec3(0, 1, 0)));
      // Already of unit length, since right and fwd are perpendicular unit vectors.
      const glm::vec3 up = glm::cross(right, fwd);
      for (const probes::Nudge& nd : probes::NUDGES) {
        // Eye and target get the same offset, so the camera slides sideways or up without turning.
        // A nudge of right 1, up 0 moves both by NUDGE along right.
        const glm::vec3 off = (right * nd.right + up * nd.up) * probes::NUDGE;
        cam->position = eye + off;
        cam->look_at(target + off, {0.0f, 1.0f, 0.0f});
        bool drawn = true;
        // render() stands before the && so all three frames are drawn even after one fails; drawn
        // stays true only when each of them succeeded.
        for (int f = 0; f < 3; ++f) drawn = view->render() && drawn;
        const fs::path file = out / (name + "_" + std::to_string(k) + "_" + nd.name + ".png");
        if (!drawn || !pics::save(file, view->image(false))) {
          std::printf("could not save %s\n", file.string().c_str());
          return 1;
        }
      }
    }
    std::printf("%s: %d views\n", name.c_str(), int(spots.size()));
    // Shows progress map by map when stdout is a pipe or a file, which would otherwise be
    // buffered.
    std::fflush(stdout);
  }
  return 0;
}
