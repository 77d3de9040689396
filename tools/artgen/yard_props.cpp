// Props of assets/props/ for the courtyard and the chest pictures: the large
// barrel, the open tent (its cloth and wood are plain named materials the
// game tints), the small wooden trunk and the iron-banded chest.
#include <cmath>

#include "core/qmath.hpp"
#include "tools/artgen/shapes.hpp"

namespace artgen {

using namespace qv;

namespace {

const Color WOOD = hex("#8A5A34"), WOOD_D = hex("#5A3A22"), WOOD_L = hex("#B07A48"), IRON = hex("#4A4E56"),
            STEEL = hex("#A8B0BC"), STEEL_D = hex("#6E7684"), GOLD = hex("#FFC531"), CLOTH = hex("#E9DCC0");

std::string barrel_large() {
  Piece p("barrel_large");
  p.add(cyl(0.42f, 0.42f, 1.2f, 14), at({0, 0.6f, 0}), WOOD);
  p.add(cyl(0.47f, 0.47f, 0.5f, 14), at({0, 0.6f, 0}), WOOD);
  for (float y : {0.12f, 0.42f, 0.78f, 1.08f}) p.add(cyl(0.465f, 0.465f, 0.07f, 14), at({0, y, 0}), IRON);
  p.add(cyl(0.39f, 0.39f, 0.02f, 14), at({0, 1.21f, 0}), WOOD_D);
  p.add(box(0.5f, 0.03f, 0.06f), at({0, 1.225f, 0}), WOOD_L);
  return p.bytes();
}

// An open-fronted tent 3 m across: a ridge pole on two posts and a cloth roof
// running down to the ground at the back and the sides.
std::string tent_open() {
  Piece p("tent_detailedOpen");
  const Color white = Color::white();
  for (float z : {-1.3f, 1.3f}) p.tint("wood", cyl(0.05f, 0.05f, 2.3f, 6), at({0, 1.15f, z}), white);
  p.tint("wood", cyl(0.045f, 0.045f, 2.8f, 6), at({0, 2.28f, 0}, {90, 0, 0}), white);
  for (float x : {-1.45f, 1.45f})
    for (float z : {-1.3f, 1.3f}) p.tint("wood", cyl(0.04f, 0.04f, 0.9f, 5), at({x, 0.45f, z}), white);
  // The two roof slopes and the back wall.
  for (float s : {1.0f, -1.0f})
    p.tint("cloth", box(1.85f, 0.04f, 2.8f), at({0.74f * s, 1.6f, 0}, {0, 0, 37.0f * s}), white);
  p.tint("cloth", prism(2.9f, 1.4f, 0.04f), at({0, 0.9f, -1.36f}), white);
  for (float s : {1.0f, -1.0f}) p.tint("cloth", box(0.04f, 0.9f, 2.8f), at({1.46f * s, 0.45f, 0}), white);
  // Flaps tied back at the open front.
  for (float s : {1.0f, -1.0f})
    p.tint("cloth", prism(0.7f, 1.5f, 0.05f), at({0.95f * s, 0.75f, 1.38f}, {0, 0, 0}), white);
  p.add(box(2.6f, 0.02f, 2.4f), at({0, 0.01f, 0.05f}), CLOTH.darkened(0.15f));  // the rug
  return p.bytes();
}

// The minigames' camp tent, open at the front (+z), 1.3 m across so that the
// scenes' scale of 2.4 makes it a family tent: cream cloth over a ridge pole
// and posts, the roof slopes meeting at the ridge, walls at the back and the
// sides, flaps tied back and a rug.
struct CampTent {
  const char* name;
  float w, d, ridge, eave;  // half width, half depth, ridge and eave heights
  Color cloth, shade, band;
};

std::string camp_tent(const CampTent& t) {
  Piece p(t.name);
  const float w = t.w, d = t.d, ridge = t.ridge, eave = t.eave;
  for (float z : {-d, d}) p.tint("wood", cyl(0.022f, 0.022f, ridge, 6), at({0, ridge * 0.5f, z}), WOOD);
  p.tint("wood", cyl(0.02f, 0.02f, 2 * d + 0.1f, 6), at({0, ridge, 0}, {90, 0, 0}), WOOD);
  const float run = std::sqrt(w * w + (ridge - eave) * (ridge - eave));
  const float tilt = std::atan2(ridge - eave, w) * 57.29578f;
  for (float s : {1.0f, -1.0f}) {
    const glm::vec3 mid{0.5f * w * s, 0.5f * (ridge + eave), 0};
    p.tint("cloth", box(run, 0.018f, 2 * d), at(mid, {0, 0, -tilt * s}), t.cloth);
    for (float z : {-0.4f * d, 0.4f * d})
      p.tint("band", box(run * 1.002f, 0.02f, 0.12f * d), at(mid + glm::vec3(0, 0, z), {0, 0, -tilt * s}), t.band);
    if (eave > 0.05f) p.tint("shade", box(0.018f, eave, 2 * d), at({w * s, eave * 0.5f, 0}), t.shade);
    if (eave > 0.05f) p.tint("wood", cyl(0.016f, 0.016f, eave, 5), at({w * s, eave * 0.5f, d}), WOOD);
  }
  if (eave > 0.05f) p.tint("shade", box(2 * w, eave, 0.018f), at({0, eave * 0.5f, -d}), t.shade);
  p.tint("shade", prism(2 * w, ridge - eave, 0.018f), at({0, eave + 0.5f * (ridge - eave), -d}), t.shade);
  p.add(box(1.7f * w, 0.01f, 1.6f * d), at({0, 0.005f, 0.05f}), hex("#8A2F2A"));  // the rug inside
  return p.bytes();
}

// A ring of fire-blackened stones about a bed of ash and three crossed logs;
// the flames are the game's own.
std::string campfire_stones() {
  Piece p("campfire_stones");
  const Color stone = hex("#9C8A74"), stone_d = hex("#6E5E4E"), ash = hex("#3A302A");
  p.add(cyl(0.34f, 0.36f, 0.03f, 10), at({0, 0.015f, 0}), ash);
  for (int i = 0; i < 9; ++i) {
    const float a = m::TAU_F * float(i) / 9.0f;
    const float r = 0.4f, sz = 0.13f + 0.03f * float(i % 3);
    p.add(box(sz * 1.3f, sz, sz), at({r * std::cos(a), sz * 0.45f, r * std::sin(a)}, {0, -57.3f * a, 8.0f * float(i % 2)}),
          i % 2 ? stone : stone_d);
  }
  for (int i = 0; i < 3; ++i)
    p.add(cyl(0.045f, 0.05f, 0.62f, 6), at({0, 0.09f, 0}, {90, 60.0f * float(i), 18}), WOOD_D);
  return p.bytes();
}

// A small wooden trunk, 1 m wide, its domed lid hinged at the back (the
// dome is a cylinder along x, flattened in height).
std::string trunk_small() {
  Piece p("trunk_small_A");
  p.add(box(1.0f, 0.5f, 0.62f), at({0, 0.25f, 0}), WOOD);
  for (float x : {-0.36f, 0.36f}) p.add(box(0.08f, 0.51f, 0.63f), at({x, 0.255f, 0}), WOOD_D);
  p.add(box(1.01f, 0.06f, 0.63f), at({0, 0.03f, 0}), WOOD_D);
  p.add(box(0.12f, 0.14f, 0.04f), at({0, 0.42f, 0.32f}), IRON);
  p.begin("trunk_small_A_lid", {0, 0.5f, -0.31f});
  p.add(cyl(0.31f, 0.31f, 1.0f, 10), at({0, 0, 0.31f}, {0, 0, 90}, {0.6f, 1, 1}), WOOD_L);
  for (float x : {-0.36f, 0.36f}) p.add(cyl(0.315f, 0.315f, 0.08f, 10), at({x, 0, 0.31f}, {0, 0, 90}, {0.62f, 1, 1}), WOOD_D);
  return p.bytes();
}

// An iron-banded chest 2 m wide with a rounded lid hinged at the back.
std::string chest() {
  Piece p("chest");
  p.add(box(2.0f, 0.9f, 1.24f), at({0, 0.45f, 0}), STEEL_D);
  for (float x : {-0.72f, 0.0f, 0.72f}) p.add(box(0.14f, 0.92f, 1.26f), at({x, 0.46f, 0}), STEEL);
  p.add(box(2.02f, 0.1f, 1.26f), at({0, 0.05f, 0}), STEEL);
  p.add(box(0.3f, 0.32f, 0.06f), at({0, 0.7f, 0.63f}), GOLD);
  p.begin("chest_lid", {0, 0.9f, -0.62f});
  p.add(cyl(0.62f, 0.62f, 2.0f, 12), at({0, 0, 0.62f}, {0, 0, 90}, {0.55f, 1, 1}), STEEL_D);
  for (float x : {-0.72f, 0.0f, 0.72f})
    p.add(cyl(0.63f, 0.63f, 0.14f, 12), at({x, 0, 0.62f}, {0, 0, 90}, {0.57f, 1, 1}), STEEL);
  return p.bytes();
}

Register reg("yard_props", [](Emit& out) {
  out.push_back({"props/barrel_large.glb", barrel_large()});
  out.push_back({"props/tent_detailedOpen.glb", tent_open()});
  out.push_back({"props/trunk_small_A.glb", trunk_small()});
  out.push_back({"props/chest.glb", chest()});
  // The minigames' camp.
  // Both about a metre across: the scenes place them at a scale of 2.4.
  out.push_back({"nature/tent_detailedOpen.glb",
                 camp_tent({"tent_detailedOpen", 0.65f, 0.6f, 0.95f, 0.38f, hex("#E2CFA8"), hex("#C9B48C"),
                            hex("#8A2F2A")})});
  out.push_back({"nature/tent_smallOpen.glb", camp_tent({"tent_smallOpen", 0.42f, 0.45f, 0.72f, 0.12f, hex("#5A4636"),
                                                         hex("#4A3A2C"), hex("#D9B98A")})});
  out.push_back({"nature/campfire_stones.glb", campfire_stones()});
});

}  // namespace

}  // namespace artgen
