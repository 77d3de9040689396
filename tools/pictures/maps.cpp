#include "tools/pictures/maps.hpp"

#include <cmath>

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

std::vector<std::string> mapart_maps() {
  std::vector<std::string> v = thumbnail_layouts();
  v.emplace_back("training");
  v.emplace_back("tutorial");
  return v;
}

std::filesystem::path mapart_file(std::string_view map) {
  return std::filesystem::path("ui") / "mapart" / (std::string(map) + ".png");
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

MapArt::MapArt(std::string_view map, int w, int h, int msaa)
    : view_(std::make_shared<Viewport3D>(w, h, "map_art")) {
  view_->settings.msaa = msaa;
  view_->update = Viewport3D::Update::Disabled;
  map_ = std::make_shared<MapView>();
  view_->world->add_child(map_);
  map_->build(MapData::build(1, map));
  const float half = float(map_->map ? map_->map->half : MapData::HALF);
  const float yaw = glm::radians(24.0f), pitch = glm::radians(14.5f), dist = 2.1f * half;
  if (map_->env) {
    // An open sky over the map (the moonlit ones under a night sky), and haze
    // that melts the far ground (and the ground's own edge) into its foot.
    Environment& e = *map_->env;
    const bool night = map_->night();
    const Color haze = night ? Color::rgb(0x34406E) : Color::rgb(0xF3D9AE);
    e.sky.on = true;
    e.sky.top = night ? Color::rgb(0x070A1C) : Color::rgb(0x3F7FCC);
    e.sky.horizon = haze;
    e.sky.curve = 0.06f;
    e.sky.energy = 1.0f;
    e.sky.ground_horizon = haze;
    e.sky.ground_bottom = haze;
    e.fog = true;
    e.fog_color = haze;
    e.fog_begin = 0.85f * dist;
    e.fog_density = 0.014f;
  }
  // Desert on past the ground's square, a hand's breadth lower, so the
  // haze meets sand rather than the sky's foot.
  Art::box(*view_->world, glm::vec3(24.0f * half, 0.2f, 24.0f * half), glm::vec3(0.0f, -0.3f, 0.0f), map_->sands[3]);
  auto cam = view_->world->add<Camera3D>("low");
  cam->fov = 44.0f;
  cam->far = 8.0f * half;
  // From beyond the south edge, a little to the east, low enough for the far
  // edge to meet the sky a fifth of the way down.
  const glm::vec3 target(0.0f, 0.0f, -0.18f * half);
  cam->position = target + dist * glm::vec3(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
  cam->look_at(target);
  cam->current = true;
}

Image MapArt::shoot() {
  if (!view_->render()) return {};
  return view_->image(false);
}

}  // namespace qv::pics
