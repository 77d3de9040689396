#pragma once
// Room arena/: the arena battle screen family.
// The arena heads-up layer grows around this class. The fighters' face table
// lives with the share card in ui/ (below view/ in the link order); the
// layer reads it under its own name.
#include <string_view>

#include "ui/fighter_face.hpp"

namespace qv {

class ArenaHud {
 public:
  using Face = FighterFaces::Face;
  using FaceEntry = FighterFaces::FaceEntry;
  static constexpr const Face& FACE_DEFAULT = FighterFaces::FACE_DEFAULT;
  static constexpr const auto& FACE = FighterFaces::FACE;
  static constexpr Face face_of(std::string_view id) { return FighterFaces::face_of(id); }
};

}  // namespace qv
