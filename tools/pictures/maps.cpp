#include "tools/pictures/maps.hpp"

#include "view/art/art.hpp"

namespace qv::pics {

std::vector<std::string> thumbnail_layouts() {
  std::vector<std::string> v;
  for (auto k : MapData::LAYOUTS) v.emplace_back(k);
  for (auto k : MapData::EXTRA) v.emplace_back(k);
  return v;
}

std::vector<std::string> minimap_keys() {
  std::vector<std::string> v;
  for (auto k : MapData::LAYOUTS) {
    v.emplace_back(k);
    v.push_back(std::string(k) + std::string(MapData::WIDE));
  }
  for (auto k : MapData::EXTRA) v.emplace_back(k);
  v.emplace_back("arena_town");
  v.emplace_back("arena_caravan");
  return v;
}

std::filesystem::path thumbnail_file(std::string_view layout) {
  return std::filesystem::path("ui") / "maps" / (std::string(layout) + ".png");
}

std::filesystem::path minimap_file(std::string_view key) {
  std::string name(key);
  for (char& c : name)
    if (c == '+') c = '_';
  return std::filesystem::path("ui") / "minimap" / (name + ".png");
}

std::filesystem::path overview_file(std::string_view layout) { return "map_" + std::string(layout) + ".png"; }

MapShot::MapShot(std::string_view key, int px, int msaa) : view_(std::make_shared<Viewport3D>(px, px, "map_shot")) {
  view_->settings.msaa = msaa;
  view_->update = Viewport3D::Update::Disabled;
  map_ = std::make_shared<MapView>();
  view_->world->add_child(map_);
  map_->build(MapData::build(1, key));
  auto cam = view_->world->add<Camera3D>("top");
  cam->projection = Camera3D::Projection::Orthogonal;
  cam->far = 300;
  cam->position = {0, 120, 0};
  // Looking straight down with the picture's top toward -z: right is +x and
  // down is +z, the map plane's +y.
  cam->look_at({0, 0, 0}, {0, 0, -1});
  cam->current = true;
  cam_ = cam.get();
}

double MapShot::half() const { return map_->map ? map_->map->half : MapData::HALF; }

Image MapShot::shoot(double border) {
  cam_->size = float(2.0 * half() + 2.0 * border);
  if (!view_->render()) return {};
  return view_->image(false);
}

void MapShot::add_markers() {
  if (!map_->map) return;
  const MapData& m = *map_->map;
  auto marks = std::make_shared<Node3D>("markers");
  for (Vec2 s : m.spawns) Art::ball(*marks, 1.0f, MapView::v3(s, 1.0f), Color::white(), glm::vec3(1.0f), 1.0f);
  for (const auto& c : m.chests)
    Art::ball(*marks, 0.8f + 0.35f * float(c.tier), MapView::v3(c.pos, 1.0f), Art::color("#FFD23F"), glm::vec3(1.0f), 1.0f);
  for (const auto& c : m.camps)
    Art::ball(*marks, 0.45f + 0.15f * float(c.kinds.size()), MapView::v3(c.pos, 1.0f), Art::color("#E0483A"),
              glm::vec3(1.0f), 1.0f);
  map_->add_child(marks);
}

}  // namespace qv::pics
