#pragma once
// Where each fighter's face sits in its splash picture: the share card crops
// around it, and the arena heads-up layer (view/) reads the same table.
// The numbers are measured on the splash pictures the game makes
// (assets/splash: each fighter cropped to the figure, the head in the top
// third); tests/ui checks them against those pictures.
#include <algorithm>
#include <array>
#include <string_view>

#include "platform/geom/types.hpp"

namespace qv {

class FighterFaces {
 public:
  FighterFaces() = delete;
  // The face centre as fractions of the picture's width (x) and height (y),
  // and the width of a close crop around it as a fraction of the width (w).
  // The face itself, brow (or the headgear's rim) to chin (or beard), spans
  // face_w of the picture's width and face_h of its height: no crop cuts it.
  struct Face {
    float x, y, w;
    float face_w = 0.42f, face_h = 0.24f;
  };
  struct FaceEntry {
    std::string_view id;
    Face face;
  };
  static constexpr Face FACE_DEFAULT = {0.5f, 0.21f, 0.74f, 0.42f, 0.24f};
  static constexpr std::array<FaceEntry, 12> FACE = {{
      {"sayyaf", {0.565f, 0.175f, 0.66f, 0.37f, 0.17f}},
      {"rami", {0.62f, 0.19f, 0.66f, 0.38f, 0.2f}},
      {"faris", {0.42f, 0.22f, 0.66f, 0.4f, 0.22f}},
      {"saqqar", {0.45f, 0.235f, 0.56f, 0.34f, 0.23f}},
      {"hakeem", {0.385f, 0.295f, 0.66f, 0.39f, 0.23f}},
      {"kashshaf", {0.52f, 0.205f, 0.5f, 0.28f, 0.25f}},
      {"rammah", {0.61f, 0.17f, 0.58f, 0.34f, 0.24f}},
      {"tajir", {0.43f, 0.2f, 0.8f, 0.5f, 0.24f}},
      {"tabbal", {0.43f, 0.185f, 0.8f, 0.5f, 0.23f}},
      {"haddad", {0.52f, 0.2f, 0.68f, 0.4f, 0.26f}},
      {"bahhar", {0.44f, 0.2f, 0.72f, 0.44f, 0.24f}},
      {"naffat", {0.49f, 0.19f, 0.64f, 0.38f, 0.22f}},
  }};
  // The entry of `id`, or FACE_DEFAULT for a fighter without one.
  static constexpr Face face_of(std::string_view id) {
    for (const auto& e : FACE)
      if (e.id == id) return e.face;
    return FACE_DEFAULT;
  }

  // Room kept round the face in a crop, as a share of the face's size on each side.
  static constexpr float FACE_PAD = 0.12f;
  // A face crop: `from` in the picture's pixels, painted into `into`. `into`
  // is the whole destination unless the crop reaches past the picture's
  // edge (a card wider than the figure), where nothing is painted.
  struct Crop {
    Rect from, into;
  };
  // The crop of a tw x th picture that fills `r` at r's shape: as close as
  // the table's width, widened until the face and its room fit, and kept
  // inside the picture wherever the picture is large enough.
  static Crop crop(Face f, float tw, float th, const Rect& r) {
    if (!(tw > 0.0f) || !(th > 0.0f) || !(r.w > 0.0f) || !(r.h > 0.0f)) return {};
    const float shape = r.w / r.h;
    const float need_w = tw * f.face_w * (1.0f + 2.0f * FACE_PAD), need_h = th * f.face_h * (1.0f + 2.0f * FACE_PAD);
    float w = tw * f.w;
    float h = w / shape;
    if (h < need_h) {
      h = need_h;
      w = h * shape;
    }
    if (w < need_w) {
      w = need_w;
      h = w / shape;
    }
    // A tall destination: no taller than the picture, while the face still fits.
    if (h > th) {
      const float k = std::max({th / h, need_w / w, need_h / h});
      w *= k;
      h *= k;
    }
    // Centred on the face, inside the picture; a crop larger than the
    // picture holds all of it on that side.
    auto place = [](float centre, float len, float full) {
      const float at = centre - len * 0.5f;
      return len <= full ? std::clamp(at, 0.0f, full - len) : std::clamp(at, full - len, 0.0f);
    };
    const float x = place(tw * f.x, w, tw), y = place(th * f.y, h, th);
    const float x0 = std::max(x, 0.0f), y0 = std::max(y, 0.0f);
    const float x1 = std::min(x + w, tw), y1 = std::min(y + h, th);
    const float kx = r.w / w, ky = r.h / h;
    return {{x0, y0, x1 - x0, y1 - y0}, {r.x + (x0 - x) * kx, r.y + (y0 - y) * ky, (x1 - x0) * kx, (y1 - y0) * ky}};
  }
  static Crop crop(std::string_view id, float tw, float th, const Rect& r) { return crop(face_of(id), tw, th, r); }
};

}  // namespace qv
