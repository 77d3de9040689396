#pragma once
// A small photo studio for one fighter in one skin: an off-screen view with a
// world of its own, the fighter idling on a disc coloured by the skin's
// rarity, turning by itself and by drags. It renders only between show_skin
// and rest; the last picture stays. The menu's skins tab and shop show it;
// it sits in art/ with the characters it poses.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx3d/viewport.hpp"
#include "view/art/art.hpp"

namespace qv {

class SkinStage {
 public:
  static constexpr int WIDTH = 640, HEIGHT = 800;
  static constexpr float START_YAW = 0.4f;
  static constexpr float DRAG_TURN = 0.012f;   // rad per pixel
  static constexpr float IDLE_AFTER = 2.5f;    // s before it turns by itself
  static constexpr float SELF_TURN = 0.55f;    // rad/s
  static constexpr float SPIN_TURN = 0.9f;     // rad/s of the orbit pieces
  // Disc colours by rarity; 0 is the fighter's own look.
  static constexpr std::array<std::string_view, 4> RARITY = {"#9A93A8", "#3F8CFF", "#B45CFF", "#FFC531"};
  static constexpr std::string_view LOCKED_DISC = "#4A4452";
  static constexpr std::string_view SILHOUETTE = "#120E1C";

  SkinStage();

  // The off-screen view; the owner puts it into its scene tree.
  std::shared_ptr<Viewport3D> view;

  float yaw = START_YAW;
  float idle = 9.0f;

  void show_skin(std::string_view fighter, std::string_view skin = "", bool hidden = false);
  void turn(float dx_pixels);
  void tick(float dt);
  void rest();

  bool rendering() const { return view->update != Viewport3D::Update::Disabled; }
  const std::string& who() const { return who_; }
  const std::shared_ptr<Node3D>& body() const { return body_; }
  const std::vector<std::shared_ptr<Node3D>>& spinning() const { return spin_; }
  const std::shared_ptr<MeshInstance>& disc() const { return disc_; }
  const Character& shown() const { return char_; }

 private:
  std::string who_;
  std::shared_ptr<Node3D> body_;
  std::vector<std::shared_ptr<Node3D>> spin_;
  std::shared_ptr<MeshInstance> disc_;
  Character char_;
};

}  // namespace qv
