// The menu's trail page: chapters, the captive, the pass, raids and the daily run.
#include "view/menu/menu_ui.hpp"

namespace qv {

void MenuUi::_open_trail_page() { _open("trail"); }

}  // namespace qv
