#pragma once
// The gem mine's centrepiece in one of three styles. The world's map view
// places it; it lives with the art kit because it is built from the kit's
// primitives and nothing of the map.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/rng.hpp"
#include "platform/geom/types.hpp"
#include "platform/scene/node.hpp"
#include "platform/scene/visual.hpp"

namespace qv {

class MineArt {
 public:
  MineArt() = delete;
  using Recolor = std::map<std::string, Color>;  // the same shape as the map view's
  static constexpr const char* STYLE = "mine";
  static constexpr Color GEM = Color::rgb(0x3DDFC0), GEM_LIGHT = Color::rgb(0x9DF5E2), GEM_DEEP = Color::rgb(0x1FA892),
                         WOOD = Color::rgb(0x7A4B2E), WOOD_DARK = Color::rgb(0x5A3520), IRON = Color::rgb(0x4A4F5A),
                         STONE = Color::rgb(0xB9A98E), STONE_DARK = Color::rgb(0x96866C);
  static const Recolor ROCK, ROCK_DARK;

  struct Record {
    std::shared_ptr<Node3D> node;
    std::vector<std::shared_ptr<MeshInstance>> crystals;
  };
  static Record build(const std::string& style, Rng& rng);
};

}  // namespace qv
