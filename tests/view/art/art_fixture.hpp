#pragma once
// Shared by the art tests: the generated asset folder, a log capture and
// small walks over built characters.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "ui/ui.hpp"
#include "view/art/art.hpp"

namespace qv::art_test {

struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    log::set_sink([this](std::string_view l) { lines.emplace_back(l); });
  }
  ~LogCapture() { log::set_sink({}); }
  int count(std::string_view tag) const {
    int n = 0;
    for (const auto& l : lines) n += l.rfind(tag, 0) == 0;
    return n;
  }
};

class ArtTest : public ::testing::Test {
 protected:
  void SetUp() override { Ui::set_asset_dir(QV_ASSET_DIR); }
};

inline std::multiset<std::string> mesh_names(Node& n) {
  std::multiset<std::string> out;
  for (MeshInstance* m : Art::meshes(n)) out.insert(m->name);
  return out;
}

inline size_t triangles(Node& n) {
  size_t t = 0;
  for (MeshInstance* m : Art::meshes(n))
    if (m->mesh && m->visible_in_tree()) t += m->mesh->triangle_count();
  return t;
}

// Draw calls: one per surface of every mesh node.
inline size_t draws(Node& n) {
  size_t d = 0;
  for (MeshInstance* m : Art::meshes(n))
    if (m->mesh) d += m->mesh->surfaces.size();
  return d;
}

inline Skeleton* skeleton_of(Node& n) {
  Skeleton* s = nullptr;
  n.walk([&](Node& x) {
    if (!s) s = dynamic_cast<Skeleton*>(&x);
    return true;
  });
  return s;
}

}  // namespace qv::art_test
