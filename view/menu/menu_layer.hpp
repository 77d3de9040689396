#pragma once
// The menu's 2D frame as a layer of the lobby: the courtyard makes it when it
// enters, the tree updates it every frame and draws it over the 3D yard.
#include <memory>

#include "platform/scene/node.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

class Menu;

class MenuLayer : public Layer2D {
 public:
  explicit MenuLayer(Menu& yard);

  MenuUi ui;

  void process(double dt) override { ui.update(dt); }
  void draw(Canvas& c) override { ui.draw(c); }
};

// The courtyard's default maker of its menu.
std::shared_ptr<Node> make_menu_layer(Menu& yard);

}  // namespace qv
