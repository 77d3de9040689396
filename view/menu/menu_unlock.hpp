#pragma once
// The unlock sheet's state (menu_unlock.cpp): where its two buttons rested.
#include "platform/geom/types.hpp"

namespace qv {

struct MenuUnlock {
  Rect keep, go;
};

}  // namespace qv
