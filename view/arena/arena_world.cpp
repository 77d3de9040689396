// The arena screen's world: the per-frame sync of the actors, the play
// camera, the map view, the styles, and the hazard visuals, effects and
// sounds of the arena. The hazard visuals (springs, winds, sand wall, tunnel
// mouths, caravan, veil, sky life, ambient loops) come with the arena's world
// looks: until then those routines leave the scene as it is, and the battle
// plays the same.
#include <algorithm>
#include <cmath>

#include "view/arena/arena_view.hpp"
#include "view/battle/unit_view.hpp"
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

// ---- the world's looks, still to come -----------------------------------------------

void ArenaView::_storm_life(double) {}
void ArenaView::_build_springs() {}
void ArenaView::_build_winds() {}
void ArenaView::_build_sand() {}
void ArenaView::_build_mouths() {}
void ArenaView::_wind_fx(const Brawl::Event&) {}
void ArenaView::_channel_fx(const Brawl::Event&) {}
void ArenaView::_star_fx(const Brawl::Event&) {}
void ArenaView::_drop_rings() {
  for (auto* store : {&_down_rings, &_count_rings}) {
    for (auto& [idx, n] : *store)
      if (n && n->parent() == this) remove_child(n.get());
    store->clear();
  }
}

}  // namespace qv
