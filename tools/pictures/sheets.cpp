#include "tools/pictures/sheets.hpp"

#include <algorithm>
#include <cmath>

namespace qv::pics::sheets {

std::vector<std::string> model_names(std::vector<std::string> files, std::string_view prefix) {
  std::vector<std::string> out;
  for (std::string& f : files)
    if (f.size() > 4 && f.compare(f.size() - 4, 4, ".glb") == 0 && f.rfind(prefix, 0) == 0) out.push_back(std::move(f));
  std::sort(out.begin(), out.end());
  return out;
}

Placed place(std::string_view name, int i, int n) {
  const int cols = std::max(1, std::min(MODEL_COLS, n));
  Placed p;
  p.pos = {float((double(i % cols) - double(cols - 1) / 2.0) * 4.4), 0.0f, float(double(i / cols) * 5.6 - 8.0)};
  if (name.rfind("pick_", 0) == 0 || name.rfind("fall_", 0) == 0) {
    p.pos.y = 1.0f;
    p.scale = 1.6f;
  }
  const auto has = [&](std::string_view w) { return name.find(w) != std::string_view::npos; };
  // Worn gear stands at its own height, whatever lift its name's start gave.
  if (has("cape") || has("collar") || has("crown") || has("pauldron")) p.pos.y = has("cape") ? 2.6f : 0.5f;
  return p;
}

SheetCamera model_camera(int n) {
  if (n > MODEL_COLS) return {34.0f, {0, 30, 26}, {0, 0.5f, -0.5f}};
  return {40.0f, {0, 9, 4}, {0, 0.6f, -8}};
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
