// The props of assets/props/: the monsters' hand props (as .gltf with
// embedded buffers) and the courtyard's boxes, chest, barrel and crates.
#include "tools/artgen/shapes.hpp"

namespace artgen {

using namespace qv;

namespace {

// Shared by the builders below. They stand above reg, so within this file they are initialised
// before it.
const Color BONE = hex("#E8E0CC"), RUST = hex("#8A7A6A"), DARK = hex("#3A3030"), WOOD = hex("#8A5A34"),
            WOOD_D = hex("#5A3A22"), IRON = hex("#4A4E56"), GOLD = hex("#FFC531");

// The grip is centred on the origin and the weapon runs along +Z, because the 90 degree pitch
// turns the height of a cylinder or prism from Y to Z. Along Z the grip takes -0.12 to 0.12, the
// blade 0.17 to 1.03 and the tip 1.02 to 1.24, so the tip overlaps the blade slightly.
std::string skeleton_blade() {
  Piece p("Skeleton_Blade");
  p.add(cyl(0.035f, 0.045f, 0.24f, 6), at({0, 0, 0}, {90, 0, 0}), BONE);
  p.add(box(0.34f, 0.07f, 0.07f), at({0, 0, 0.14f}), DARK);
  p.add(box(0.13f, 0.03f, 0.86f), at({0, 0, 0.6f}), RUST);
  p.add(prism(0.13f, 0.22f, 0.03f), at({0, 0, 1.13f}, {90, 0, 0}), RUST);
  // Three notches at z 0.35, 0.57 and 0.79. Their thickness of 0.031 against the blade's 0.03
  // keeps the faces from being coplanar, which would flicker.
  for (int i = 0; i < 3; ++i) p.add(prism(0.05f, 0.08f, 0.031f), at({0.07f, 0, 0.35f + 0.22f * float(i)}, {90, 0, -90}), RUST.darkened(0.2f));
  return p.bytes(true);
}

std::string skeleton_axe() {
  Piece p("Skeleton_Axe");
  // The shaft runs from z -0.15 to 0.85, so the head at 0.72 sits just below its end.
  pole(p, 1.0f, 0.15f, 0.04f, WOOD_D);
  p.add(box(0.05f, 0.42f, 0.3f), at({0, 0.16f, 0.72f}), RUST);
  p.add(prism(0.05f, 0.16f, 0.3f), at({0, 0.45f, 0.72f}), RUST);
  p.add(box(0.08f, 0.1f, 0.14f), at({0, -0.06f, 0.72f}), DARK);
  return p.bytes(true);
}

std::string skeleton_staff() {
  Piece p("Skeleton_Staff");
  pole(p, 1.7f, 0.5f, 0.04f, WOOD_D);
  p.add(box(0.22f, 0.2f, 0.22f), at({0, 0, 1.32f}), BONE);
  p.add(box(0.16f, 0.07f, 0.14f), at({0, -0.12f, 1.34f}), BONE.darkened(0.2f));
  // The skull's front is at z 1.43 and the eyes reach 1.455, so they stand out of it.
  for (float s : {1.0f, -1.0f}) p.glow(box(0.05f, 0.05f, 0.03f), at({0.05f * s, 0.02f, 1.44f}), hex("#F06CFF"), 2.4f);
  return p.bytes(true);
}

std::string box_large() {
  Piece p("box_large");
  p.add(box(1.0f, 1.0f, 1.0f), at({0, 0.5f, 0}), WOOD);
  for (float y : {0.06f, 0.94f})
    for (float s : {1.0f, -1.0f}) {
      p.add(box(1.04f, 0.1f, 0.08f), at({0, y, 0.49f * s}), WOOD_D);
      p.add(box(0.08f, 0.1f, 1.04f), at({0.49f * s, y, 0}), WOOD_D);
    }
  p.add(box(0.1f, 1.2f, 0.04f), at({0, 0.5f, 0.51f}, {0, 0, 42}), WOOD_D);
  return p.bytes();
}

std::string chest_gold() {
  Piece p("chest_gold");
  p.add(box(1.0f, 0.55f, 0.66f), at({0, 0.275f, 0}), hex("#8A4A22"));
  for (float x : {-0.42f, 0.42f}) p.add(box(0.1f, 0.57f, 0.68f), at({x, 0.28f, 0}), GOLD);
  p.add(box(0.18f, 0.2f, 0.06f), at({0, 0.46f, 0.34f}), GOLD);
  // The chest body is a solid box ending at y 0.55; this slab reaches 0.56 so that it shows above
  // it.
  p.add(box(0.96f, 0.08f, 0.62f), at({0, 0.52f, 0}), hex("#FFD866"));  // the coins inside
  // The lid turns about its back hinge.
  p.begin("chest_gold_lid", {0, 0.55f, -0.33f});
  // From here on, positions are measured from the hinge: z 0.33 is half the chest's 0.66 depth and
  // puts the lid over its middle.
  p.add(cyl(0.33f, 0.33f, 1.0f, 8), at({0, 0.0f, 0.33f}, {0, 0, 90}, {1, 1, 0.6f}), hex("#8A4A22"));
  for (float x : {-0.42f, 0.42f}) p.add(cyl(0.34f, 0.34f, 0.1f, 8), at({x, 0.0f, 0.33f}, {0, 0, 90}, {1, 1, 0.62f}), GOLD);
  p.add(box(1.0f, 0.04f, 0.66f), at({0, -0.01f, 0.33f}), hex("#6A3418"));
  p.glow(ball(0.06f, 6, 3), at({0, 0.1f, 0.67f}), hex("#FFE070"), 2.0f);
  return p.bytes();
}

std::string barrel_small() {
  Piece p("barrel_small");
  p.add(cyl(0.3f, 0.3f, 0.8f, 12), at({0, 0.4f, 0}), WOOD);
  p.add(cyl(0.34f, 0.34f, 0.3f, 12), at({0, 0.4f, 0}), WOOD);
  // The hoop radius lies between the 0.3 of the barrel's ends and the 0.34 of its belly, so the
  // hoops show without standing out past it.
  for (float y : {0.1f, 0.7f}) p.add(cyl(0.33f, 0.33f, 0.06f, 12), at({0, y, 0}), IRON);
  p.add(cyl(0.28f, 0.28f, 0.02f, 12), at({0, 0.81f, 0}), WOOD_D);
  return p.bytes();
}

std::string crates_stacked() {
  Piece p("crates_stacked");
  // c is the middle of the crate's underside, so each box is lifted by a share of s and the crate
  // stands at c.y.
  auto crate = [&](glm::vec3 c, float s, float yaw) {
    p.add(box(s, s, s), at(c + glm::vec3(0, s * 0.5f, 0), {0, yaw, 0}), WOOD);
    p.add(box(s * 1.02f, s * 0.12f, s * 1.02f), at(c + glm::vec3(0, s * 0.9f, 0), {0, yaw, 0}), WOOD_D);
    p.add(box(s * 1.02f, s * 0.12f, s * 1.02f), at(c + glm::vec3(0, s * 0.1f, 0), {0, yaw, 0}), WOOD_D);
  };
  crate({-0.5f, 0, 0}, 0.9f, 4);
  crate({0.48f, 0, 0.05f}, 0.85f, -8);
  // The height 0.9 is the size of the first crate, which carries this one; change the two
  // together.
  crate({0, 0.9f, 0}, 0.75f, 14);
  return p.bytes();
}

Register reg("props", [](Emit& out) {
  out.push_back({"props/Skeleton_Blade.gltf", skeleton_blade()});
  out.push_back({"props/Skeleton_Axe.gltf", skeleton_axe()});
  out.push_back({"props/Skeleton_Staff.gltf", skeleton_staff()});
  out.push_back({"props/box_large.glb", box_large()});
  out.push_back({"props/chest_gold.glb", chest_gold()});
  out.push_back({"props/barrel_small.glb", barrel_small()});
  out.push_back({"props/crates_stacked.glb", crates_stacked()});
});

}  // namespace

}  // namespace artgen
