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

void ArenaView::_amb_start() {
  if (_amb_on) return;
  _amb_on = true;
  _amb_db = {-60.0, -60.0, -60.0, -60.0};
}
void ArenaView::_amb_tick(double) {}
void ArenaView::_birds_life(double) {}
void ArenaView::_wisps(double) {}
void ArenaView::_build_caravan() {}
void ArenaView::_caravan_fx(const Brawl::Event&) {}
void ArenaView::_tool_fx(const Brawl::Event&) {}
void ArenaView::_snare_fx(const Brawl::Event&) {}
void ArenaView::_drop_snare(int64_t) {}
void ArenaView::_fire_ground(Vec2, double, double) {}
void ArenaView::_bubble(std::map<int, std::shared_ptr<Node3D>>&, int, Color, float) {}
void ArenaView::_drop_bubbles(int) {}
void ArenaView::_drop_rings() {
  for (auto* store : {&_down_rings, &_count_rings}) {
    for (auto& [idx, n] : *store)
      if (n && n->parent() == this) remove_child(n.get());
    store->clear();
  }
}

// The swing's fan is the world's look; a heavy swing's impact and shake are here.
void ArenaView::_arc_flash(const Brawl::Event& e) {
  ++made["swing"];
  if (!e.flag("heavy")) return;
  _impact(e.vec("pos") + e.vec("dir") * float(e.num("range", 2.0) * 0.7), 1.4f, Color::rgb(0xFFB45A));
  _shake = std::max(_shake, 0.15f);
}

void ArenaView::_lance(glm::vec3, glm::vec3, Color) { ++made["lance"]; }

}  // namespace qv
