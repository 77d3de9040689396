// The league shows (a new league, the week's result) and the streak page.
#include "view/menu/menu_ui.hpp"

namespace qv {}  // namespace qv
