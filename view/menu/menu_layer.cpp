/*
 * Ties the 2D menu to the courtyard, sizing it to the yard's screen before entering it.
 */
#include "view/menu/menu_layer.hpp"

#include "view/menu/yard.hpp"

namespace qv {

MenuLayer::MenuLayer(Menu& yard) : Layer2D(10, "MenuUi"), ui(&yard) {
  takes_presses = true;
  ui.set_size(yard.screen);
  ui.enter();
}

std::shared_ptr<Node> make_menu_layer(Menu& yard) { return std::make_shared<MenuLayer>(yard); }

}  // namespace qv
