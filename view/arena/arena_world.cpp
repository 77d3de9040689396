// The arena screen's world: the map view and the knock-out rings. The
// hazards and sky live in arena_hazards.cpp and arena_sky.cpp, the tools,
// caravan, birds and ambience in arena_tools.cpp and arena_caravan.cpp.
#include <algorithm>
#include <cmath>

#include "view/arena/arena_view.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {

// ---- map ------------------------------------------------------------------

void ArenaView::_replace_map(const std::string& key) {
  if (map_view) remove_child(map_view.get());
  MapData m = MapData::build(1, key);
  // The view's own copy: its reeds stand at one height whatever the rules did to theirs.
  for (auto& r : m.reeds) r.tall = REED_TALL;
  map_view = std::make_shared<MapView>();
  add_child(map_view);
  map_view->build(m);
}

// ---- knock-out rings --------------------------------------------------------------

void ArenaView::_drop_rings() {
  for (auto* store : {&_down_rings, &_count_rings}) {
    for (auto& [idx, n] : *store)
      if (n && n->parent() == this) remove_child(n.get());
    store->clear();
  }
}

}  // namespace qv
