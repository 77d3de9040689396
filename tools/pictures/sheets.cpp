#include "tools/pictures/sheets.hpp"

#include <algorithm>
#include <cmath>

#include "view/art/art.hpp"

namespace qv::pics::sheets {

std::vector<std::string> model_names(std::vector<std::string> files, std::string_view prefix) {
  std::vector<std::string> out;
  for (std::string& f : files)
    if (f.size() > 4 && f.compare(f.size() - 4, 4, ".glb") == 0 && f.rfind(prefix, 0) == 0) out.push_back(std::move(f));
  std::sort(out.begin(), out.end());
  return out;
}

int model_cols(int n) {
  if (n <= 0) return 1;
  // A cell shows about 0.95 of its width deep from the steep camera.
  const double across = double(MODELS_W) / double(MODELS_H) * 0.95;
  return std::clamp(int(std::ceil(std::sqrt(double(n) * across))), 1, n);
}

Placed place(std::string_view name, int i, int n, float cell) {
  const int cols = model_cols(n);
  const int rows = (std::max(n, 1) + cols - 1) / cols;
  Placed p;
  p.pos = {float((double(i % cols) - double(cols - 1) / 2.0) * cell), 0.0f,
           float((double(i / cols) - double(rows - 1) / 2.0) * cell * DEEP)};
  if (name.rfind("pick_", 0) == 0 || name.rfind("fall_", 0) == 0) {
    p.pos.y = 1.0f;
    p.scale = 1.6f;
  }
  const auto has = [&](std::string_view w) { return name.find(w) != std::string_view::npos; };
  // Worn gear stands at its own height, whatever lift its name's start gave.
  if (has("cape") || has("collar") || has("crown") || has("pauldron")) p.pos.y = has("cape") ? 2.6f : 0.5f;
  return p;
}

Shot model_shot(int n, const std::vector<Aabb>& boxes) {
  Shot s;
  s.width = MODELS_W;
  s.height = MODELS_H;
  const bool one_row = n <= model_cols(n);
  // A long lens over a grid, so its far rows are not squeezed.
  s.fov = one_row ? 40.0f : 20.0f;
  s.target = {0, 0.5f, 0};
  s.eye = s.target + (one_row ? glm::vec3(0, 8.4f, 12.0f) : glm::vec3(0, 29.5f, 26.5f));
  return fit(s, boxes, 0.04f);
}

float model_cell(const std::vector<Aabb>& boxes) {
  std::vector<float> wide;
  for (const Aabb& b : boxes)
    if (b.valid) wide.push_back(std::max(b.size().x, b.size().z / DEEP));
  if (wide.empty()) return 4.4f;
  // Sized to most models rather than the largest, which are shrunk to fit
  // (`stand_models`), so a folder of small things is not lost in space.
  std::sort(wide.begin(), wide.end());
  return std::max(0.2f, 1.3f * wide[(wide.size() * 3) / 4]);
}

std::vector<std::shared_ptr<Node3D>> stand_models(Node3D& world, const std::vector<std::string>& names) {
  std::vector<std::shared_ptr<Node3D>> out;
  std::vector<Aabb> boxes;
  const int n = int(names.size());
  // Each model turned and scaled at the origin first, to measure the cell.
  for (int i = 0; i < n; ++i) {
    const std::string& name = names[size_t(i)];
    auto model = Art::gear(name.substr(0, name.size() - 4));
    if (!model) model = std::make_shared<Node3D>(name);
    model->rotation = glm::angleAxis(0.5f, glm::vec3(0, 1, 0));
    model->scale = glm::vec3(place(name, i, n, 1.0f).scale);
    world.add_child(model);
    boxes.push_back(world_box(*model));
    out.push_back(model);
  }
  const float cell = model_cell(boxes);
  for (int i = 0; i < n; ++i) {
    const Placed p = place(names[size_t(i)], i, n, cell);
    const Aabb& b = boxes[size_t(i)];
    const float wide = b.valid ? std::max(b.size().x, b.size().z / DEEP) : 0.0f;
    const float k = wide > cell / 1.15f ? cell / 1.15f / wide : 1.0f;
    Node3D& m = *out[size_t(i)];
    m.scale *= k;
    // Centred on its cell whatever the model's own origin.
    const glm::vec3 off = b.valid ? glm::vec3(b.center().x, 0.0f, b.center().z) * k : glm::vec3(0.0f);
    m.position = p.pos - off;
    m.position.y = p.pos.y * k;
  }
  return out;
}

Image join(const std::vector<Image>& pics) {
  if (pics.empty() || pics.front().empty()) return {};
  const Image& first = pics.front();
  for (const Image& p : pics)
    if (p.width != first.width || p.height != first.height || p.channels != first.channels) return {};
  Image out(first.width * int(pics.size()), first.height, first.channels);
  const size_t row = size_t(first.width) * size_t(first.channels);
  for (size_t k = 0; k < pics.size(); ++k)
    for (int y = 0; y < first.height; ++y)
      std::copy_n(pics[k].pixels.data() + size_t(y) * row, row, out.pixels.data() + size_t(y) * row * pics.size() + k * row);
  return out;
}

}  // namespace qv::pics::sheets
