#pragma once
// Battle maps photographed from straight above: the world a battle screen
// builds (MapData::build(1, key) shown by a MapView) under an orthographic
// camera centred on the map's origin, x to the right and the plane's y down.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "view/world/map_view.hpp"

namespace qv::pics {

constexpr int THUMB_RENDER_PX = 1000, THUMB_PX = 384, OVERVIEW_PX = 1000, MINIMAP_PX = 512;
// The painted map art: a wide picture the intro scales to cover the screen.
constexpr int MAPART_W = 1280, MAPART_H = 720;

// The squad layouts and then the extra maps (the thumbnails' list).
std::vector<std::string> thumbnail_layouts();
// Each squad layout and its wide form, the extra maps, then the two arenas
// that show a minimap.
std::vector<std::string> minimap_keys();

// Every map a battle intro or the custom room can name: the squad layouts,
// the extra maps, the training ground and the tutorial's field.
std::vector<std::string> mapart_maps();

std::filesystem::path thumbnail_file(std::string_view layout);  // ui/maps/<layout>.png
std::filesystem::path mapart_file(std::string_view map);        // ui/mapart/<map>.png
std::filesystem::path minimap_file(std::string_view key);       // ui/minimap/<key, "+" as "_">.png
std::filesystem::path overview_file(std::string_view layout);   // map_<layout>.png (in the shots folder)

class MapShot {
 public:
  MapShot(std::string_view key, int px, int msaa);
  double half() const;
  // The map's square plus `border` metres beyond each edge, opaque.
  Image shoot(double border);
  // Spawns (white), chest spots (#FFD23F, by tier) and camps (#E0483A, by size).
  void add_markers();
  MapView& map() { return *map_; }

 private:
  std::shared_ptr<Viewport3D> view_;
  std::shared_ptr<MapView> map_;
  Camera3D* cam_ = nullptr;
};

// A map seen low and from its south side under an open sky, haze over the
// far ground: the painted art of the intro and the room's map cards.
class MapArt {
 public:
  MapArt(std::string_view map, int w, int h, int msaa);
  Image shoot();
  MapView& map() { return *map_; }

 private:
  std::shared_ptr<Viewport3D> view_;
  std::shared_ptr<MapView> map_;
};

}  // namespace qv::pics
