// The eight rigged character models of assets/chars/: one skeleton each, the
// body as skinned one-surface parts sharing one textured material, the named
// hats and capes, and the hand items on the hand-slot bones.
#include <glm/gtc/matrix_transform.hpp>

#include "tools/artgen/artgen.hpp"
#include "tools/artgen/clips.hpp"

namespace artgen {

using namespace qv;

namespace {

// One row of kRigs. The name does double duty: it forms the output path and it selects the extras
// in build_rig() and skeleton_extras(), so renaming a row also drops its hat, cape and items
// unless the comparisons there change too.
struct Spec {
  const char* name;
  float h;          // head height: the skin pieces of the head sit here
  // Multiplies the sizes in the non-bony branch of body(); the bony branch uses fixed bone
  // thicknesses instead.
  float bulk;       // torso and limb thickness
  float shoulder;   // half distance between the shoulders
  // Selects the part set in body(), the glowing eyes, and which paint function receives the paint
  // name.
  bool bony;        // a skeleton
  const char* paint;  // the texture embedded as the model's own
};

// The humanoid: bones, body parts and named extras are added by the spec.
struct Body {
  // Parts refer to bones by name, so skeleton() fills the rig with bones before any part is added.
  RigBuilder rig;
  MaterialPtr mat;
  MaterialPtr glow;
  Spec s;

  // Here pos is in model space in the rest pose, with the ground at y 0, not relative to the bone.
  // Calls repeat a mesh name to build one mesh from many primitives, each following a single bone.
  // z picks the texture cell for the whole primitive; faces gives chosen sides, by their normal,
  // another rectangle.
  void skinned(const char* mesh, const MeshPtr& prim, glm::vec3 pos, const char* bone, int z,
               glm::vec3 rot = glm::vec3(0), glm::vec3 scale = glm::vec3(1), std::vector<std::pair<glm::vec3, UvRect>> faces = {}) {
    rig.part(mesh, mat, prim, at(pos, rot, scale), bone, cell(z), faces);
  }
  // Unlike in skinned(), pos is relative to the bone, so {0, 0, 0} is the hand slot itself and
  // items can be laid out around the grip.
  void held(const char* mesh, const char* bone, const MeshPtr& prim, glm::vec3 pos, int z, glm::vec3 rot = glm::vec3(0)) {
    rig.rigid(mesh, bone, mat, prim, at(pos, rot), cell(z));
  }
};

MeshPtr B(float x, float y, float z) { return prim::box({x, y, z}); }
// A top radius of 0 gives a cone, as used for the horns and the pointed hats.
MeshPtr C(float top, float bottom, float h, int sides = 8) { return prim::cylinder(top, bottom, h, sides); }

// Offsets are relative to the parent, while body() places its parts in model space, so moving a
// bone means moving its parts as well. In model space the hips are at y 0.92, chest 1.08, upper
// arm 1.44, lower arm 1.14, hand 0.87, hand slot 0.79, upper leg 0.86, lower leg 0.48 and foot
// 0.12.
void skeleton(Body& b) {
  const float h = b.s.h, sh = b.s.shoulder;
  auto& r = b.rig;
  r.bone("root", "", {0, 0, 0});
  r.bone("hips", "root", {0, 0.92f, 0});
  r.bone("chest", "hips", {0, 0.16f, 0});
  // Subtracting 1.08, the chest's height, puts the neck joint at h - 0.2. With h 1.8 the joint is
  // at 1.6 and the head block, centred on h + 0.08, spans 1.63 to 2.13.
  r.bone("head", "chest", {0, h - 0.2f - 1.08f, 0});
  // Left is +X and the model faces +Z; the suffix and the sign of x must agree with the loops in
  // body().
  for (int side : {1, -1}) {
    const char* sfx = side > 0 ? ".l" : ".r";
    auto n = [&](const char* base) { return std::string(base) + sfx; };
    float x = sh * float(side);
    r.bone(n("upperarm"), "chest", {x, 1.44f - 1.08f, 0});
    r.bone(n("lowerarm"), n("upperarm"), {0.01f * float(side), -0.3f, 0});
    r.bone(n("hand"), n("lowerarm"), {0.01f * float(side), -0.27f, 0});
    // The frame that held items hang on: moving it shifts each weapon and shield of the rigs along
    // with it.
    r.bone(n("handslot"), n("hand"), {0, -0.08f, 0.03f});
    r.bone(n("upperleg"), "hips", {0.15f * float(side), -0.06f, 0});
    r.bone(n("lowerleg"), n("upperleg"), {0, -0.38f, 0});
    r.bone(n("foot"), n("lowerleg"), {0, -0.36f, 0});
  }
}

// Limbs, torso and head, in the shared zones.
void body(Body& b) {
  const float h = b.s.h, k = b.s.bulk, sh = b.s.shoulder;
  const bool bony = b.s.bony;
  int skin = bony ? zone::BONE : zone::SKIN;
  for (int side : {1, -1}) {
    float sx = float(side);
    std::string sfx = side > 0 ? ".l" : ".r";
    auto n = [&](const char* base) { return std::string(base) + sfx; };
    if (bony) {
      // The string made by n() lives until the end of this full expression, so its c_str() pointer
      // is good for the call but must not be kept in a variable.
      b.skinned("Body_Legs", B(0.09f, 0.4f, 0.09f), {0.15f * sx, 0.67f, 0}, n("upperleg").c_str(), zone::BONE);
      b.skinned("Body_Legs", B(0.08f, 0.36f, 0.08f), {0.15f * sx, 0.3f, 0}, n("lowerleg").c_str(), zone::BONE);
      // The knee sits just above the joint at y 0.48 and belongs to the lower leg, so it swings
      // with the shin.
      b.skinned("Body_Legs", B(0.14f, 0.08f, 0.12f), {0.15f * sx, 0.5f, 0.01f}, n("lowerleg").c_str(), zone::BONE_DARK);
      b.skinned("Body_Legs", B(0.18f, 0.12f, 0.3f), {0.15f * sx, 0.06f, 0.05f}, n("foot").c_str(), zone::BONE_DARK);
      b.skinned("Body_Arms", B(0.08f, 0.3f, 0.08f), {(sh + 0.01f) * sx, 1.29f, 0}, n("upperarm").c_str(), zone::BONE);
      b.skinned("Body_Arms", B(0.07f, 0.27f, 0.07f), {(sh + 0.02f) * sx, 1.0f, 0}, n("lowerarm").c_str(), zone::BONE);
      b.skinned("Body_Arms", B(0.15f, 0.15f, 0.13f), {(sh + 0.03f) * sx, 0.8f, 0.01f}, n("hand").c_str(), zone::BONE_DARK);
      b.skinned("Body_Arms", C(0.09f, 0.09f, 0.1f, 6), {(sh + 0.0f) * sx, 1.43f, 0}, n("upperarm").c_str(), zone::BONE);
    } else {
      // The thigh spans y 0.45 to 0.87 and the shin 0.19 to 0.49. Each box is stiff and follows
      // one bone, so this overlap of 0.04 is what covers the knee when it bends.
      b.skinned("Body_Legs", B(0.2f * k, 0.42f, 0.22f * k), {0.15f * sx, 0.66f, 0}, n("upperleg").c_str(), zone::TROUSER);
      b.skinned("Body_Legs", B(0.18f * k, 0.3f, 0.2f * k), {0.15f * sx, 0.34f, 0}, n("lowerleg").c_str(), zone::TROUSER);
      // The boot is split at the ankle: this shaft follows the lower leg and the next box follows
      // the foot. It is wider than the trouser leg, so it hides the cloth inside it.
      b.skinned("Body_Legs", B(0.21f * k, 0.22f, 0.23f * k), {0.15f * sx, 0.2f, 0.0f}, n("lowerleg").c_str(), zone::BOOT);
      b.skinned("Body_Legs", B(0.22f * k, 0.14f, 0.36f), {0.15f * sx, 0.07f, 0.06f}, n("foot").c_str(), zone::BOOT);
      b.skinned("Body_Arms", B(0.17f * k, 0.32f, 0.18f * k), {(sh + 0.01f) * sx, 1.3f, 0}, n("upperarm").c_str(), zone::SLEEVE);
      b.skinned("Body_Arms", B(0.15f * k, 0.27f, 0.16f * k), {(sh + 0.02f) * sx, 1.01f, 0}, n("lowerarm").c_str(), zone::SLEEVE);
      b.skinned("Body_Arms", B(0.19f * k, 0.18f, 0.19f * k), {(sh + 0.03f) * sx, 0.8f, 0.01f}, n("hand").c_str(), zone::GLOVE);
      b.skinned("Body_Arms", C(0.13f * k, 0.15f * k, 0.18f, 6), {(sh - 0.01f) * sx, 1.44f, 0}, n("upperarm").c_str(), zone::SLEEVE);
    }
  }
  if (bony) {
    b.skinned("Body_Torso", B(0.34f, 0.14f, 0.2f), {0, 0.9f, 0}, "hips", zone::BONE_DARK);
    b.skinned("Body_Torso", B(0.08f, 0.34f, 0.08f), {0, 1.1f, -0.04f}, "chest", zone::BONE);
    // Three ribs at y 1.4, 1.28 and 1.16, with top radii 0.2, 0.18 and 0.16, so the cage narrows
    // downward.
    for (int i = 0; i < 3; ++i)
      b.skinned("Body_Torso", C(0.2f - 0.02f * float(i), 0.19f - 0.02f * float(i), 0.06f, 8), {0, 1.4f - 0.12f * float(i), 0},
                "chest", zone::BONE, glm::vec3(0), {1.25f, 1, 0.8f});
    b.skinned("Body_Torso", B(2 * sh + 0.04f, 0.08f, 0.14f), {0, 1.47f, -0.02f}, "chest", zone::BONE);
    // The rag's width follows the shoulders, with 0.38 as the reference: a shoulder of 0.32 gives
    // about 0.51 in place of 0.6.
    b.skinned("Body_Torso", B(0.6f * (sh / 0.38f), 0.34f, 0.3f), {0, 1.22f, 0}, "chest", zone::RAG);
  } else {
    b.skinned("Body_Torso", B(0.5f * k, 0.24f, 0.32f * k), {0, 0.9f, 0}, "hips", zone::TROUSER);
    b.skinned("Body_Torso", B(0.54f * k, 0.09f, 0.35f * k), {0, 1.0f, 0}, "hips", zone::BELT);
    // With 8 sides one side covers 45 degrees, so the 22.5 degree yaw swaps corners and flats. The
    // z scale makes the chest wider than it is deep.
    b.skinned("Body_Torso", C(0.34f * k, 0.29f * k, 0.42f, 8), {0, 1.26f, 0}, "chest", zone::SHIRT, glm::vec3(0, 22.5f, 0),
              {1.0f, 1.0f, 0.72f});
    b.skinned("Body_Torso", C(0.3f * k, 0.3f * k, 0.1f, 8), {0, 1.09f, 0}, "chest", zone::SHIRT_TRIM, glm::vec3(0, 22.5f, 0),
              {1.0f, 1.0f, 0.74f});
    b.skinned("Body_Torso", B(0.16f, 0.1f, 0.16f), {0, 1.5f, 0}, "chest", zone::SKIN);
  }
  // The head: a chunky block, face painted on its front.
  float hy = h + 0.08f;
  // Only the side whose normal is +Z gets the painted face; the other sides keep the cell of the
  // head's zone, which is hair for the living and bone for skeletons.
  std::vector<std::pair<glm::vec3, UvRect>> face = {{{0, 0, 1}, face_rect()}};
  b.skinned("Body_Head", B(0.5f, 0.5f, 0.46f), {0, hy, 0.02f}, "head", bony ? zone::BONE : zone::HAIR, glm::vec3(0),
            glm::vec3(1), face);
  if (!bony) {
    // Ears and the back of the head in skin; hair over the top.
    b.skinned("Body_Head", B(0.06f, 0.12f, 0.1f), {0.27f, hy - 0.02f, 0.02f}, "head", skin);
    b.skinned("Body_Head", B(0.06f, 0.12f, 0.1f), {-0.27f, hy - 0.02f, 0.02f}, "head", skin);
    // This block is on the front: the face lies at z 0.25 and the block spans 0.24 to 0.3, so it
    // stands out from the middle of the face.
    b.skinned("Body_Head", B(0.08f, 0.08f, 0.06f), {0, hy - 0.04f, 0.27f}, "head", skin);
  } else {
    b.skinned("Body_Head", B(0.36f, 0.12f, 0.3f), {0, hy - 0.28f, 0.06f}, "head", zone::BONE_DARK);
  }
}

// Calls rig.part() directly because skinned() always uses the textured material and the eyes need
// the glowing one, hence also a mesh name of their own. They reach z 0.28, in front of the face at
// 0.25.
void eyes(Body& b) {
  float hy = b.s.h + 0.08f;
  for (float x : {0.11f, -0.11f}) b.rig.part("Skeleton_Eyes", b.glow, prim::box({0.1f, 0.08f, 0.04f}), at({x, hy + 0.02f, 0.26f}), "head", cell(zone::WHITE));
}

// A cape hanging from the shoulders down the back.
void cape(Body& b, const char* mesh, float len, int z) {
  b.skinned(mesh, B(2 * b.s.shoulder + 0.02f, 0.08f, 0.12f), {0, 1.47f, -0.12f}, "chest", zone::CAPE_IN);
  // Centring the cloth half its length below 1.47 keeps the top at the shoulders for any len; with
  // len 1.0 the centre is at 0.97. The sheet follows the chest alone, so it swings stiffly.
  b.skinned(mesh, B(2 * b.s.shoulder - 0.04f, len, 0.05f), {0, 1.47f - len * 0.5f, -0.24f}, "chest", z, glm::vec3(-8, 0, 0));
}

void knight_extras(Body& b) {
  float hy = b.s.h + 0.08f;
  // Larger than the 0.5 wide head so that it encloses the crown. Its lower edge is at hy - 0.08,
  // which leaves the lower face visible.
  b.skinned("Knight_Helmet", B(0.58f, 0.36f, 0.54f), {0, hy + 0.1f, 0.02f}, "head", zone::PLATE);
  b.skinned("Knight_Helmet", B(0.1f, 0.16f, 0.48f), {0, hy + 0.34f, 0.0f}, "head", zone::GOLD);
  b.skinned("Knight_Helmet", B(0.58f, 0.05f, 0.1f), {0, hy + 0.02f, 0.26f}, "head", zone::STEEL_DARK);
  cape(b, "Knight_Cape", 1.0f, zone::CAPE);
  // Shoulder plates and breastplate are part of the body.
  for (float x : {b.s.shoulder, -b.s.shoulder})
    b.skinned("Body_Torso", B(0.28f, 0.14f, 0.3f), {x * 1.02f, 1.52f, 0}, "chest", zone::PLATE);
  b.skinned("Body_Torso", B(0.5f, 0.3f, 0.1f), {0, 1.28f, 0.21f}, "chest", zone::PLATE_TRIM);
  // The sword runs along the slot's +Z: grip -0.11 to 0.11, guard 0.1 to 0.16, blade 0.16 to 0.96,
  // and a point that overlaps the blade's end.
  b.held("1H_Sword", "handslot.r", B(0.05f, 0.05f, 0.22f), {0, 0, 0}, zone::LEATHER);
  b.held("1H_Sword", "handslot.r", B(0.3f, 0.06f, 0.06f), {0, 0, 0.13f}, zone::GOLD);
  b.held("1H_Sword", "handslot.r", B(0.1f, 0.03f, 0.8f), {0, 0, 0.56f}, zone::STEEL);
  b.held("1H_Sword", "handslot.r", prim::prism({0.1f, 0.12f, 0.03f}), {0, 0, 1.0f}, zone::STEEL, glm::vec3(90, 0, 0));
  // The 90 degree roll lays the disc's axis along X, so the shield faces sideways from the left
  // hand. The boss sits 0.05 further out to stand clear of the disc.
  b.held("Round_Shield", "handslot.l", C(0.38f, 0.38f, 0.07f, 10), {0.1f, 0.05f, 0.05f}, zone::PLATE_TRIM, glm::vec3(0, 0, 90));
  b.held("Round_Shield", "handslot.l", C(0.12f, 0.14f, 0.06f, 8), {0.15f, 0.05f, 0.05f}, zone::GOLD, glm::vec3(0, 0, 90));
}

// The hood goes into Body_Head and Body_Torso, so unlike the helmets and hats it has no mesh name
// of its own.
void rogue_hood(Body& b) {
  float hy = b.s.h + 0.08f;
  // The hood's front edge is at z 0.22, behind the face at 0.25, so it does not cover the painted
  // face.
  b.skinned("Body_Head", B(0.56f, 0.4f, 0.5f), {0, hy + 0.1f, -0.03f}, "head", zone::HOOD);
  b.skinned("Body_Head", prim::prism({0.5f, 0.16f, 0.42f}), {0, hy + 0.37f, -0.06f}, "head", zone::HOOD);
  b.skinned("Body_Torso", C(0.36f, 0.44f, 0.14f, 8), {0, 1.5f, -0.02f}, "chest", zone::HOOD, glm::vec3(0, 22.5f, 0), {1, 1, 0.8f});
}

void rogue_items(Body& b, bool knives, bool crossbow) {
  if (knives) {
    for (const char* slot : {"handslot.r", "handslot.l"}) {
      // The std::string makes this a comparison of text; == on two const char pointers would
      // compare addresses.
      const char* name = std::string(slot) == "handslot.r" ? "Knife" : "Knife_Offhand";
      b.held(name, slot, B(0.05f, 0.05f, 0.16f), {0, 0, 0}, zone::LEATHER);
      b.held(name, slot, B(0.16f, 0.04f, 0.04f), {0, 0, 0.09f}, zone::GOLD);
      b.held(name, slot, prim::prism({0.07f, 0.42f, 0.025f}), {0, 0, 0.31f}, zone::STEEL, glm::vec3(90, 0, 0));
    }
  }
  if (crossbow) {
    b.held("2H_Crossbow", "handslot.r", B(0.08f, 0.1f, 0.7f), {0, 0.02f, 0.2f}, zone::WOOD);
    b.held("2H_Crossbow", "handslot.r", B(0.78f, 0.06f, 0.07f), {0, 0.06f, 0.46f}, zone::STEEL_DARK);
    b.held("2H_Crossbow", "handslot.r", B(0.04f, 0.04f, 0.5f), {0, 0.1f, 0.3f}, zone::STEEL);
    b.held("2H_Crossbow", "handslot.r", B(0.12f, 0.16f, 0.12f), {0, -0.06f, -0.1f}, zone::LEATHER);
  }
}

void barbarian_extras(Body& b) {
  float hy = b.s.h + 0.08f;
  b.skinned("Barbarian_Hat", B(0.56f, 0.2f, 0.52f), {0, hy + 0.2f, 0.02f}, "head", zone::PLATE);
  // The sign of the roll follows x, so both horns lean outward.
  for (float x : {0.32f, -0.32f})
    b.skinned("Barbarian_Hat", C(0, 0.07f, 0.34f, 6), {x, hy + 0.34f, 0.02f}, "head", zone::BONE, glm::vec3(0, 0, x > 0 ? -30.0f : 30.0f));
  cape(b, "Barbarian_Cape", 0.8f, zone::CAPE);
  b.skinned("Barbarian_Cape", B(2 * b.s.shoulder + 0.16f, 0.16f, 0.4f), {0, 1.5f, -0.04f}, "chest", zone::HAIR);
  b.held("1H_Axe", "handslot.r", B(0.06f, 0.06f, 0.78f), {0, 0, 0.22f}, zone::WOOD);
  b.held("1H_Axe", "handslot.r", B(0.04f, 0.3f, 0.22f), {0, 0.12f, 0.5f}, zone::STEEL);
  b.held("1H_Axe", "handslot.r", B(0.05f, 0.08f, 0.1f), {0, -0.05f, 0.52f}, zone::STEEL_DARK);
}

void mage_extras(Body& b) {
  float hy = b.s.h + 0.08f;
  b.skinned("Mage_Hat", C(0.5f, 0.5f, 0.05f, 10), {0, hy + 0.2f, 0.02f}, "head", zone::HAT_BAND);
  b.skinned("Mage_Hat", C(0, 0.28f, 0.62f, 8), {0, hy + 0.52f, -0.02f}, "head", zone::HOOD, glm::vec3(-8, 0, 0));
  // The robe's skirt.
  b.skinned("Body_Robe", C(0.33f, 0.44f, 0.62f, 8), {0, 0.62f, 0}, "hips", zone::SKIRT, glm::vec3(0, 22.5f, 0), {1, 1, 0.82f});
  // Wand and staff both hang on the right hand slot and occupy the same space, so they are
  // separate meshes of which one is meant to show at a time.
  b.held("1H_Wand", "handslot.r", C(0.03f, 0.04f, 0.5f, 6), {0, 0, 0.2f}, zone::WOOD, glm::vec3(90, 0, 0));
  b.held("1H_Wand", "handslot.r", prim::sphere(0.07f, 6, 4), {0, 0, 0.47f}, zone::GEM);
  b.held("2H_Staff", "handslot.r", C(0.04f, 0.05f, 1.7f, 6), {0, 0, 0.35f}, zone::WOOD, glm::vec3(90, 0, 0));
  b.held("2H_Staff", "handslot.r", prim::torus(0.07f, 0.16f, 8, 4), {0, 0, 1.22f}, zone::GOLD, glm::vec3(90, 0, 0));
  // The gem's radius of 0.09 exceeds the ring's inner radius of 0.07, so it fills the hole and
  // looks held.
  b.held("2H_Staff", "handslot.r", prim::sphere(0.09f, 6, 4), {0, 0, 1.22f}, zone::GEM);
}

// A name that matches neither branch, such as Skeleton_Minion, adds nothing and keeps the plain
// bony body.
void skeleton_extras(Body& b, const std::string& name) {
  float hy = b.s.h + 0.08f;
  if (name == "Skeleton_Warrior") {
    b.skinned("Skeleton_Warrior_Helmet", B(0.58f, 0.3f, 0.54f), {0, hy + 0.16f, 0.0f}, "head", zone::STEEL_DARK);
    b.skinned("Skeleton_Warrior_Helmet", prim::prism({0.08f, 0.22f, 0.5f}), {0, hy + 0.4f, 0}, "head", zone::STEEL);
    b.skinned("Skeleton_Warrior_Cloak", B(2 * b.s.shoulder + 0.1f, 0.14f, 0.36f), {0, 1.48f, -0.02f}, "chest", zone::PLATE);
    b.skinned("Skeleton_Warrior_Cloak", B(2 * b.s.shoulder - 0.1f, 0.9f, 0.05f), {0, 1.0f, -0.22f}, "chest", zone::CAPE, glm::vec3(-6, 0, 0));
  } else if (name == "Skeleton_Mage") {
    b.skinned("Skeleton_Mage_Hat", C(0.0f, 0.34f, 0.7f, 8), {0, hy + 0.48f, -0.04f}, "head", zone::HOOD, glm::vec3(-12, 0, 0));
    b.skinned("Skeleton_Mage_Hat", C(0.46f, 0.46f, 0.05f, 10), {0, hy + 0.16f, 0.02f}, "head", zone::HAT_BAND);
    b.skinned("Body_Robe", C(0.26f, 0.4f, 0.6f, 8), {0, 0.62f, 0}, "hips", zone::RAG, glm::vec3(0, 22.5f, 0), {1, 1, 0.8f});
  }
}

// The order matters: bones, then parts, then finish() once the last part is in, then texture and
// clips, and glb() last to serialise the result.
std::string build_rig(const Spec& s, std::vector<std::pair<std::string, Image>>* tex_out) {
  Body b;
  b.s = s;
  // White leaves the colours of the texture untinted.
  b.mat = flat_material(Color::white());
  b.mat->name = "Body";
  b.glow = flat_material(hex("#7CFFC0"), 2.0f);
  b.glow->name = "Glow";
  skeleton(b);
  body(b);
  std::string n = s.name;
  if (s.bony) {
    eyes(b);
    skeleton_extras(b, n);
  } else if (n == "Knight") {
    // Whole names are compared, so Rogue and Rogue_Hooded cannot be confused whatever the order of
    // the tests.
    knight_extras(b);
  } else if (n == "Rogue_Hooded") {
    rogue_hood(b);
    cape(b, "Rogue_Cape", 0.95f, zone::CAPE);
    rogue_items(b, false, true);
  } else if (n == "Rogue") {
    cape(b, "Rogue_Cape", 0.7f, zone::CAPE);
    rogue_items(b, true, false);
  } else if (n == "Barbarian") {
    barbarian_extras(b);
  } else if (n == "Mage") {
    mage_extras(b);
  }
  b.rig.finish();
  Paint p = s.bony ? monster_paint(s.paint) : fighter_paint(s.paint);
  Image img = paint_texture(p);
  // The image is tied to the shared body material only; the glow material keeps its flat colour.
  b.rig.writer.set_texture(b.mat, img);
  add_clips(b.rig);
  (void)tex_out;
  return b.rig.writer.glb();
}

// Columns follow Spec: name, h, bulk, shoulder, bony, paint. A new living row with a name unknown
// to build_rig() still yields a valid plain body, without extras.
const Spec kRigs[] = {
    {"Rogue_Hooded", 1.72f, 0.95f, 0.36f, false, "sayyaf"}, {"Knight", 1.8f, 1.1f, 0.4f, false, "faris"},
    {"Barbarian", 1.68f, 1.2f, 0.42f, false, "bahhar"},     {"Mage", 1.7f, 1.0f, 0.37f, false, "tajir"},
    {"Rogue", 1.7f, 0.95f, 0.36f, false, "kashshaf"},       {"Skeleton_Minion", 1.6f, 0.9f, 0.32f, true, "tex_ghoul"},
    {"Skeleton_Warrior", 1.7f, 1.0f, 0.38f, true, "tex_brute"}, {"Skeleton_Mage", 1.66f, 0.9f, 0.34f, true, "tex_warlock"},
};

// Writes one file for each row, for example chars/Knight.glb.
Register reg("rigs", [](Emit& out) {
  for (const Spec& s : kRigs) out.push_back({std::string("chars/") + s.name + ".glb", build_rig(s, nullptr)});
});

}  // namespace

}  // namespace artgen
