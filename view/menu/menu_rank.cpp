// The ranking screen.
#include "view/menu/menu_ui.hpp"

namespace qv {}  // namespace qv
