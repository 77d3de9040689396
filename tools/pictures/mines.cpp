/*
 * Builds a small off-screen scene for one mine style, renders it to an image, and repeats that for
 * each entry of MINE_STYLES. mine_picture makes a new view and world per call, so nothing carries
 * over from one style to the next. write_mines keeps the images in memory while it saves them one
 * by one, because the joined sheet is put together from the same images at the end.
 */
#include "tools/pictures/mines.hpp"

#include <memory>

#include "core/rng.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/scene/visual.hpp"
#include "tools/pictures/sheets.hpp"
#include "view/art/art.hpp"
#include "view/art/mine_art.hpp"
#include "view/world/map_view.hpp"

namespace qv::pics::sheets {

// One style's picture: ten frames, then the next one drawn.
Image mine_picture(const std::string& style) {
  auto view = std::make_shared<Viewport3D>(sheets::MINE_W, sheets::MINE_H, "mine_options");
  view->settings.msaa = 4;
  view->update = Viewport3D::Update::Disabled;
  auto world = std::make_shared<MapView>();
  view->world->add_child(world);
  world->_light();
  world->_ground();
  world->_disc({0.0, 0.0}, 6.5f, 6.5f, 0.015f, Color::rgb(0xE3D2B0), 48);
  world->_disc({0.0, 0.0}, 5.6f, 5.6f, 0.025f, Color::rgb(0xD8C39A), 48);
  // The generator is made anew with the same seed on each call, so every style is built from the
  // same start of the random sequence.
  Rng rng(5);
  const MineArt::Record mine = MineArt::build(style, rng);
  if (mine.node) world->add_child(mine.node);
  const Character fighter = Art::character("sayyaf");
  if (fighter.node) {
    fighter.node->position = {3.4f, 0.0f, 1.6f};
    fighter.node->rotation = glm::angleAxis(-0.6f, glm::vec3(0, 1, 0));
    world->add_child(fighter.node);
  }
  if (fighter.anim) fighter.anim->play_from_start("Idle");
  auto cam = view->world->add<Camera3D>("camera");
  cam->fov = 34.0f;
  cam->position = {0.6f, 11.0f, 12.5f};
  cam->look_at({0.4f, 1.3f, 0.0f});
  cam->current = true;
  // The clip moves on 1/60 s before each of the 11 renders, so the picture shows the pose 11/60 s,
  // about 0.18 s, into Idle. The first render that fails gives an empty image.
  for (int f = 0; f < 11; ++f) {
    if (fighter.anim) fighter.anim->advance(1.0f / 60.0f);
    if (!view->render()) return {};
  }
  return view->image(false);
}


bool write_mines(const std::filesystem::path& shots, std::filesystem::path* failed) {
  std::vector<Image> kept;
  for (const char* style : MINE_STYLES) {
    kept.push_back(mine_picture(style));
    const std::filesystem::path file = shots / ("mine_" + std::string(style) + ".png");
    // The first failure ends the run: pictures already written stay on disk, and the later styles
    // and the sheet are not tried.
    if (kept.back().empty() || !write_png(file, kept.back())) {
      if (failed) *failed = file;
      return false;
    }
  }
  const std::filesystem::path sheet = shots / "mine_options.png";
  const Image joined = join(kept);
  if (joined.empty() || !write_png(sheet, joined)) {
    if (failed) *failed = sheet;
    return false;
  }
  return true;
}

}  // namespace qv::pics::sheets
