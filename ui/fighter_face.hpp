#pragma once
// Where each fighter's face sits in its splash picture: the share card crops
// around it, and the arena heads-up layer (view/) reads the same table.
#include <array>
#include <string_view>

namespace qv {

class FighterFaces {
 public:
  FighterFaces() = delete;
  // The face centre as fractions of the picture's width (x) and height (y),
  // and the width of a close crop around it as a fraction of the width (w).
  struct Face {
    float x, y, w;
  };
  struct FaceEntry {
    std::string_view id;
    Face face;
  };
  static constexpr Face FACE_DEFAULT = {0.5f, 0.3f, 0.74f};
  static constexpr std::array<FaceEntry, 12> FACE = {{
      {"sayyaf", {0.66f, 0.29f, 0.7f}},
      {"rami", {0.42f, 0.41f, 0.7f}},
      {"faris", {0.5f, 0.28f, 0.72f}},
      {"saqqar", {0.44f, 0.37f, 0.82f}},
      {"hakeem", {0.58f, 0.27f, 0.74f}},
      {"kashshaf", {0.74f, 0.29f, 0.6f}},
      {"rammah", {0.47f, 0.35f, 0.64f}},
      {"tajir", {0.5f, 0.25f, 0.8f}},
      {"tabbal", {0.5f, 0.27f, 0.72f}},
      {"haddad", {0.6f, 0.32f, 0.62f}},
      {"bahhar", {0.4f, 0.33f, 0.72f}},
      {"naffat", {0.5f, 0.34f, 0.66f}},
  }};
  // The entry of `id`, or FACE_DEFAULT for a fighter without one.
  static constexpr Face face_of(std::string_view id) {
    for (const auto& e : FACE)
      if (e.id == id) return e.face;
    return FACE_DEFAULT;
  }
};

}  // namespace qv
