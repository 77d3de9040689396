// The 174 skin pieces of assets/trail/: for every skin its head piece,
// shoulders, hand item and, as its row lists them, back, cape, tail, ground
// piece, orbit, left-hand item, bird and drum. Shapes follow the skin's
// theme; rarity 3 adds glowing accents.
#include <cmath>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include "core/qmath.hpp"
#include "tools/artgen/shapes.hpp"
#include "tools/artgen/skin_themes.hpp"
#include "view/art/skin_data.hpp"

namespace artgen {

using namespace qv;

namespace {


// Shared rule for small details: below rarity 3 the mesh is painted in the flat accent colour,
// from 3 on the same mesh glows in the glow colour. The shield boss and some tail tips go through
// here.
void accent(Piece& p, const SkinTheme& t, const MeshPtr& m, const glm::mat4& xf) {
  if (t.rarity >= 3)
    p.glow(m, xf, t.glow, 1.8f);
  else
    p.add(m, xf, t.accent);
}

// ---- head ----
void head(Piece& p, const SkinTheme& t) {
  // The base shape and the optional extra are chosen by two separate chains, so any base can be
  // combined with any extra. A base word with no branch of its own gets the leaf circlet.
  const std::string& k = t.head;
  if (k == "helm") {
    p.add(cyl(0.27f, 0.31f, 0.26f, 10), at({0, 0.2f, 0.01f}), t.metal);
    // Squashed to 60% height, the dome reaches 0.32 + 0.27 * 0.6 = 0.48 and closes the open top of
    // the cylinder below it.
    p.add(ball(0.27f, 10, 5), at({0, 0.32f, 0.01f}, {}, {1.05f, 0.6f, 1.0f}), t.metal);
    p.add(box(0.64f, 0.05f, 0.6f), at({0, 0.08f, 0.01f}), t.dark);
    p.add(box(0.08f, 0.2f, 0.08f), at({0, 0.14f, 0.3f}), t.accent);  // nose guard
  } else if (k == "crown") {
    p.add(cyl(0.3f, 0.29f, 0.12f, 10), at({0, 0.3f, 0.01f}), t.accent);
    // The points stay in the accent colour; the glow flag and colour come into play at rarity 3.
    spikes(p, {0, 0.4f, 0.01f}, 0.26f, 8, 0.2f, 8, t.accent, t.rarity >= 3, t.glow);
    p.add(ball(0.06f, 6, 3), at({0, 0.31f, 0.31f}), t.main);
  } else if (k == "hood") {
    p.add(box(0.6f, 0.44f, 0.54f), at({0, 0.16f, -0.03f}), t.main);
    p.add(prism(0.56f, 0.2f, 0.48f), at({0, 0.47f, -0.05f}), t.main);
    p.add(box(0.62f, 0.06f, 0.08f), at({0, -0.04f, 0.25f}), t.accent);
  } else if (k == "mane") {
    p.add(ball(0.36f, 10, 5), at({0, 0.14f, -0.06f}, {}, {1.05f, 1.0f, 0.8f}), t.main);
    spikes(p, {0, 0.12f, -0.02f}, 0.3f, 10, 0.26f, 70, t.dark);
    p.add(box(0.5f, 0.1f, 0.1f), at({0, 0.38f, 0.2f}), t.accent);
  } else if (k == "hat") {
    p.add(cyl(0.5f, 0.5f, 0.05f, 12), at({0, 0.3f, 0.01f}), t.main);
    p.add(cyl(0.24f, 0.28f, 0.26f, 10), at({0, 0.45f, 0.01f}), t.main);
    p.add(cyl(0.285f, 0.285f, 0.06f, 10), at({0, 0.36f, 0.01f}), t.accent);
  } else if (k == "fez") {
    p.add(cyl(0.26f, 0.3f, 0.3f, 10), at({0, 0.36f, 0.01f}), t.main);
    p.add(cyl(0.31f, 0.31f, 0.07f, 10), at({0, 0.24f, 0.01f}), t.accent);
    p.add(ball(0.05f, 6, 3), at({0, 0.28f, 0.32f}), t.glow);
  } else {  // leaf circlet
    p.add(ring(0.26f, 0.33f, 12, 4), at({0, 0.3f, 0.01f}), t.dark);
    // Seven leaves fan across the front from -70 to 68 degrees in steps of 23, leaving the back
    // open. The angle is used twice: in radians to place the leaf on the circle, and in degrees to
    // turn it to face outwards.
    for (int i = 0; i < 7; ++i) {
      float a = -70.0f + 23.0f * float(i);
      float r = glm::radians(a);
      p.add(box(0.1f, 0.22f, 0.03f), at({std::sin(r) * 0.32f, 0.4f, std::cos(r) * 0.32f}, {-15, a, 0}), t.main);
    }
  }
  // Extras have no final else, so an empty or unlisted word adds nothing.
  const std::string& o = t.head_opt;
  if (o == "ears") {
    // The sign s mirrors a pair: it has to flip both the sideways offset and the roll, or both
    // ears would lean the same way.
    for (float s : {1.0f, -1.0f}) p.add(cyl(0, 0.1f, 0.24f, 4), at({0.18f * s, 0.56f, -0.02f}, {0, 0, -14 * s}), t.main);
  } else if (o == "horns") {
    for (float s : {1.0f, -1.0f}) horn(p, {0.26f * s, 0.32f, 0.0f}, s, 0.42f, t.rarity >= 3 ? t.accent : Color(0.93f, 0.88f, 0.78f));
  } else if (o == "fin") {
    p.add(prism(0.06f, 0.26f, 0.48f), at({0, 0.58f, -0.04f}), t.accent);
  } else if (o == "plume") {
    // Each feather sits 0.04 higher, 0.1 further back and 25 degrees flatter than the one before;
    // the last is at height 0.70, depth -0.2 and tilt -50. The middle one takes the accent colour.
    for (int i = 0; i < 3; ++i) p.add(box(0.06f, 0.34f, 0.08f), at({0, 0.62f + 0.04f * float(i), -0.1f * float(i)}, {-25.0f * float(i), 0, 0}), i == 1 ? t.accent : t.main);
  } else if (o == "rays") {
    spikes(p, {0, 0.36f, -0.14f}, 0.34f, 9, 0.28f, 78, t.accent, t.rarity >= 3, t.glow);
  } else if (o == "tricorn") {
    // The right-hand matrix acts first: it pushes the flap 0.36 out from the centre, then the left
    // one swings it to 0, 120 or 240 degrees. In the other order the three flaps would turn in
    // place at one spot.
    for (int i = 0; i < 3; ++i) p.add(box(0.42f, 0.12f, 0.06f), at({0, 0.38f, 0.01f}, {-20, 120.0f * float(i), 0}) * at({0, 0, 0.36f}), t.dark);
  } else if (o == "goggles") {
    for (float s : {1.0f, -1.0f}) p.add(cyl(0.08f, 0.08f, 0.06f, 8), at({0.1f * s, 0.28f, 0.3f}, {90, 0, 0}), t.metal);
  }
  // The brow gem is added after both chains, so every rarity 3 head has it whatever its shape.
  if (t.rarity >= 3) p.glow(ball(0.06f, 6, 3), at({0, 0.36f, 0.33f}), t.glow, 2.2f);
}

// ---- shoulders (the left one; the right is the same turned) ----
void shoulder(Piece& p, const SkinTheme& t) {
  const std::string& k = t.shoulder;
  // Common anchor of the piece. All offsets below are added to it, so moving it shifts the whole
  // shoulder.
  glm::vec3 c(-0.02f, 0.2f, 0);
  // Both words build the same pad and fringe; they differ only in the fringe colour.
  if (k == "fur" || k == "feather") {
    p.add(ball(0.2f, 8, 4), at(c, {}, {1.1f, 0.7f, 1.0f}), t.main);
    for (int i = 0; i < 4; ++i) p.add(box(0.09f, 0.2f, 0.05f), at(c + glm::vec3(0.16f, -0.08f, -0.12f + 0.08f * float(i)), {0, 0, 25}), k == "fur" ? t.dark : t.accent);
  } else if (k == "leaf") {
    // The layers step down by 0.05 and turn -30, 0 and 30 degrees, while the droop grows from -20
    // to -36, so they spread like a fan.
    for (int i = 0; i < 3; ++i) p.add(box(0.3f, 0.03f, 0.14f), at(c + glm::vec3(0.03f * float(i), 0.04f - 0.05f * float(i), 0.0f), {0, -30.0f + 30.0f * float(i), -20.0f - 8.0f * float(i)}), i == 1 ? t.dark : t.main);
  } else if (k == "shell" || k == "scale") {
    // Overlapping flattened domes with radii 0.17, 0.14 and 0.11, each lower and further out than
    // the last.
    for (int i = 0; i < 3; ++i) p.add(ball(0.17f - 0.03f * float(i), 8, 4), at(c + glm::vec3(0.04f * float(i), -0.07f * float(i), 0), {0, 0, -15}, {1.0f, 0.45f, 1.0f}), i % 2 ? t.accent : t.main);
  } else {
    // The plate is the base for plate, spikes and crystal, and for any word not handled above. The
    // two tests below only add to it.
    p.add(box(0.32f, 0.12f, 0.36f), at(c, {0, 0, -14}), t.metal);
    p.add(box(0.34f, 0.05f, 0.38f), at(c + glm::vec3(0.02f, -0.08f, 0), {0, 0, -14}), t.accent);
    if (k == "spikes") spikes(p, c + glm::vec3(0, 0.08f, 0), 0.08f, 3, 0.2f, 20, t.dark, t.rarity >= 3, t.glow);
    if (k == "crystal") {
      // Crystals start to glow at rarity 2, one step earlier than most accents. The crystal back
      // piece follows the same rule.
      if (t.rarity >= 2)
        p.glow(cyl(0, 0.07f, 0.28f, 5), at(c + glm::vec3(0.02f, 0.16f, 0), {0, 0, -20}), t.glow, 1.6f);
      else
        p.add(cyl(0, 0.07f, 0.28f, 5), at(c + glm::vec3(0.02f, 0.16f, 0), {0, 0, -20}), t.accent);
    }
  }
}

// ---- hand items: along +z from the grip ----
void hand(Piece& p, const SkinTheme& t) {
  // The grip is the origin and the item extends along +z, so lengths below can be read as
  // distances from the hand. Words without a branch end up as the flask.
  const std::string& k = t.hand;
  if (k == "scimitar") blade(p, 0.78f, 0.1f, t.metal, t.accent, t.dark, true);
  else if (k == "sword") blade(p, 0.85f, 0.12f, t.metal, t.accent, t.dark);
  else if (k == "dagger") blade(p, 0.4f, 0.08f, t.metal, t.accent, t.dark);
  else if (k == "bow") {
    p.add(box(0.07f, 0.09f, 0.84f), at({0, 0.02f, 0.3f}), t.dark);
    for (float s : {1.0f, -1.0f}) p.add(box(0.34f, 0.05f, 0.06f), at({0.16f * s, 0.05f, 0.6f}, {0, 18 * s, 0}), t.main);
    p.add(box(0.04f, 0.04f, 0.5f), at({0, 0.1f, 0.42f}), t.metal);
  } else if (k == "harpoon" || k == "lance") {
    // With the foot 0.5 behind the grip, the pole covers z from -0.5 to 1.4.
    pole(p, 1.9f, 0.5f, 0.035f, t.dark);
    // A zero top radius makes a cone, and the 90 degree turn points its tip along +z. It covers z
    // from 1.38 to 1.72, so it overlaps the end of the pole by 0.02 and leaves no gap.
    p.add(cyl(0, 0.09f, 0.34f, 6), at({0, 0, 1.55f}, {90, 0, 0}), t.metal);
    p.add(box(0.26f, 0.04f, 0.06f), at({0, 0, 1.36f}), t.accent);
    if (k == "lance") p.add(cyl(0.1f, 0.04f, 0.24f, 8), at({0, 0, 0.12f}, {90, 0, 0}), t.main);
  } else if (k == "scepter") {
    pole(p, 0.7f, 0.15f, 0.03f, t.accent);
    p.add(ball(0.09f, 8, 4), at({0, 0, 0.58f}), t.main);
  } else if (k == "staff") {
    pole(p, 1.8f, 0.45f, 0.04f, t.dark);
    // The ring is centred at 1.3, just short of the pole end at 1.35. The rarity gem below is
    // placed at the same spot and fills its hole.
    p.add(ring(0.07f, 0.17f, 10, 4), at({0, 0, 1.3f}, {90, 0, 0}), t.accent);
  } else if (k == "mallet") {
    pole(p, 0.62f, 0.1f, 0.03f, t.dark);
    p.add(ball(0.1f, 8, 4), at({0, 0, 0.5f}), t.main);
  } else if (k == "hammer") {
    pole(p, 1.0f, 0.2f, 0.04f, t.dark);
    // The pole ends at 0.8, inside this block, which is centred at 0.78.
    p.add(box(0.42f, 0.22f, 0.24f), at({0, 0, 0.78f}), t.metal);
    p.add(box(0.44f, 0.06f, 0.26f), at({0, 0, 0.78f}), t.accent);
  } else {  // flask
    p.add(ball(0.15f, 8, 4), at({0, 0, 0.12f}), t.main);
    p.add(cyl(0.05f, 0.06f, 0.14f, 6), at({0, 0, 0.3f}, {90, 0, 0}), t.metal);
  }
  // The gem or glowing edge that marks the rarity.
  float tip = k == "harpoon" || k == "lance" ? 1.3f : k == "staff" ? 1.3f : k == "hammer" ? 0.78f : k == "bow" ? 0.6f : 0.16f;
  // Rarity 3 gets a glowing gem, rarity 2 a smaller one in the same colour without glow, rarity 1
  // none. The hammer gem is lifted by 0.13 because the head reaches 0.11 above the axis and would
  // otherwise swallow it. Blades, flask, scepter and mallet share the default place near the grip,
  // at 0.16.
  if (t.rarity >= 3)
    p.glow(ball(0.07f, 6, 3), at({0, k == "hammer" ? 0.13f : 0.0f, tip}), t.glow, 2.4f);
  else if (t.rarity == 2)
    p.add(ball(0.06f, 6, 3), at({0, k == "hammer" ? 0.13f : 0.0f, tip}), t.glow);
}

void left(Piece& p, const SkinTheme& t) {
  if (t.left == "shield") {
    // The 90 degree roll turns the disc axis sideways, so the shield faces along x. Rim and boss
    // sit at 0.12 and 0.15 to stand out from the face at 0.10.
    p.add(cyl(0.36f, 0.36f, 0.07f, 10), at({0.1f, 0.05f, 0.05f}, {0, 0, 90}), t.main);
    p.add(ring(0.3f, 0.38f, 10, 4), at({0.12f, 0.05f, 0.05f}, {0, 0, 90}), t.accent);
    accent(p, t, cyl(0.1f, 0.12f, 0.05f, 8), at({0.15f, 0.05f, 0.05f}, {0, 0, 90}));
  } else {
    // Anything but a shield becomes a blade, a little shorter than the 0.4 dagger of the main
    // hand.
    blade(p, 0.36f, 0.08f, t.metal, t.accent, t.dark);
  }
}

void back(Piece& p, const SkinTheme& t) {
  // A skin may ask for a back piece while its row names no shape; it then gets a quiver. Other
  // unlisted words fall through to the scroll case.
  std::string k = t.back.empty() ? "quiver" : t.back;
  if (k == "wings") {
    // Three feathers per side get shorter outwards: lengths 0.6, 0.48 and 0.36 at x 0.22, 0.44 and
    // 0.66. The squared term bends the line, giving heights 0.20, 0.28 and 0.28, while the roll
    // eases from 28 to 0 degrees.
    for (float s : {1.0f, -1.0f})
      for (int i = 0; i < 3; ++i)
        p.add(box(0.6f - 0.12f * float(i), 0.05f, 0.16f), at({s * (0.22f + 0.22f * float(i)), 0.2f + 0.12f * float(i) - 0.04f * float(i * i), -0.12f}, {0, 0, s * (28.0f - 14.0f * float(i))}), i == 2 ? t.accent : t.main);
    if (t.rarity >= 3)
      for (float s : {1.0f, -1.0f}) p.glow(box(0.5f, 0.03f, 0.06f), at({s * 0.5f, 0.05f, -0.13f}, {0, 0, s * 10}), t.glow, 1.6f);
  } else if (k == "quiver") {
    p.add(cyl(0.09f, 0.1f, 0.6f, 8), at({0.1f, 0.05f, -0.08f}, {0, 0, 25}), t.dark);
    for (int i = 0; i < 3; ++i) p.add(box(0.04f, 0.2f, 0.04f), at({-0.03f + 0.05f * float(i), 0.38f, -0.08f}, {0, 0, 25}), t.accent);
  } else if (k == "shell") {
    p.add(ball(0.34f, 10, 5), at({0, 0.0f, -0.1f}, {}, {1.0f, 1.1f, 0.45f}), t.main);
    // The flattened ball reaches back to about -0.1 - 0.34 * 0.45 = -0.25, so ribs at that depth
    // break through its surface.
    for (int i = 0; i < 3; ++i) p.add(box(0.06f, 0.5f, 0.04f), at({-0.14f + 0.14f * float(i), 0.0f, -0.25f}), t.accent);
  } else if (k == "tank") {
    for (float s : {1.0f, -1.0f}) p.add(cyl(0.12f, 0.12f, 0.5f, 8), at({0.13f * s, 0.02f, -0.1f}), t.metal);
    // This strip glows at every rarity and sits on one tank only.
    p.glow(box(0.06f, 0.3f, 0.05f), at({0.13f, 0.02f, -0.22f}), t.glow, 1.4f);
  } else if (k == "banner") {
    pole(p, 1.3f, 0.0f, 0.025f, t.dark);
    p.add(box(0.04f, 0.04f, 0.04f), at({0, 0, 0}), t.dark);
    // The pole stands up from the back; its flag waves above the head.
    p.add(cyl(0.025f, 0.025f, 1.3f, 6), at({0.12f, 0.45f, -0.08f}), t.dark);
    // The flag is 0.4 wide and centred 0.2 beside the pole, so its inner edge lies on the pole
    // axis. Its top, 0.95 + 0.15, meets the pole top at 1.10.
    p.add(box(0.4f, 0.3f, 0.02f), at({0.32f, 0.95f, -0.08f}), t.main);
    p.add(box(0.4f, 0.06f, 0.025f), at({0.32f, 0.8f, -0.08f}), t.accent);
  } else if (k == "crystal") {
    for (int i = 0; i < 3; ++i) {
      // One matrix serves both the glowing and the flat variant, which keeps their placement
      // identical. i % 2 lifts the middle crystal by 0.1.
      glm::mat4 xf = at({-0.16f + 0.16f * float(i), 0.15f + 0.1f * float(i % 2), -0.12f}, {-20, 0, -20.0f + 20.0f * float(i)});
      if (t.rarity >= 2) p.glow(cyl(0, 0.09f, 0.5f, 5), xf, t.glow, 1.6f);
      else p.add(cyl(0, 0.09f, 0.5f, 5), xf, t.accent);
    }
    p.add(box(0.4f, 0.14f, 0.1f), at({0, -0.05f, -0.08f}), t.metal);
  } else if (k == "fin") {
    p.add(prism(0.08f, 0.5f, 0.5f), at({0, 0.2f, -0.2f}, {90, 0, 0}), t.main);
  } else if (k == "gear") {
    p.add(ring(0.16f, 0.3f, 12, 4), at({0, 0.1f, -0.1f}, {90, 0, 0}), t.metal);
    spikes(p, {0, 0.1f, -0.1f}, 0.3f, 8, 0.1f, 90, t.accent);
  } else if (k == "tentacle") {
    // s takes -1 and 1 for the two sides. Each arm is four segments that thin by 0.015, climb by
    // 0.16 and roll 25 degrees more than the one below, up to 75 degrees at the tip.
    for (int s = -1; s <= 1; s += 2)
      for (int i = 0; i < 4; ++i)
        p.add(cyl(0.08f - 0.015f * float(i), 0.09f - 0.015f * float(i), 0.2f, 6), at({s * (0.14f + 0.07f * float(i)), 0.05f + 0.16f * float(i), -0.12f - 0.03f * float(i)}, {0, 0, -s * 25.0f * float(i)}), i % 2 ? t.accent : t.main);
  } else {  // scroll case
    p.add(cyl(0.1f, 0.1f, 0.62f, 8), at({0, 0.05f, -0.1f}, {0, 0, 80}), t.main);
    for (float s : {1.0f, -1.0f}) p.add(cyl(0.12f, 0.12f, 0.05f, 8), at({0.3f * s, 0.1f, -0.1f}, {0, 0, 80}), t.accent);
  }
}

void cape(Piece& p, const SkinTheme& t) {
  p.add(box(0.78f, 0.1f, 0.14f), at({0, 0.18f, 0.04f}), t.accent);
  p.add(box(0.74f, 1.05f, 0.05f), at({0, -0.36f, -0.02f}, {-7, 0, 0}), t.main);
  // Hem and edge are slightly wider and thicker than the cloth, 0.06 and 0.065 against 0.05, so
  // their faces stand proud instead of coinciding with it.
  p.add(box(0.76f, 0.08f, 0.06f), at({0, -0.88f, -0.08f}, {-7, 0, 0}), t.dark);
  if (t.rarity >= 3) p.glow(box(0.76f, 0.04f, 0.065f), at({0, -0.93f, -0.09f}, {-7, 0, 0}), t.glow, 1.5f);
  else p.add(box(0.76f, 0.04f, 0.065f), at({0, -0.93f, -0.09f}, {-7, 0, 0}), t.accent);
}

// A tail curling back and up from the lower back.
void low(Piece& p, const SkinTheme& t) {
  const std::string& k = t.low;
  // End point of the tail so far. After the loop it marks where the tip goes.
  glm::vec3 pos(0, 0, 0);
  // Each segment leaves at angle th above the backward direction, curling up.
  float th = k == "scorpion" ? -15.0f : -35.0f, step = k == "scorpion" ? 30.0f : 10.0f;
  // A scorpion tail runs through -15, 15, 45, 75, 105 and 135 degrees, so it passes the vertical
  // and ends pointing forward over the back. The other tails go from -35 to 15 and stay behind the
  // body.
  for (int i = 0; i < 6; ++i) {
    float r = 0.09f * (1.0f - 0.09f * float(i)), seg = 0.16f;
    float a = glm::radians(th);
    glm::vec3 dir(0, std::sin(a), -std::cos(a));
    // The cylinder is centred half a segment ahead of the joint. Its own axis is vertical, so a
    // turn of th - 90 lines it up with dir; changing the formula of one without the other breaks
    // the chain apart.
    p.add(cyl(r * 0.8f, r, seg, 6), at(pos + dir * seg * 0.5f, {th - 90.0f, 0, 0}), i % 2 ? t.main : t.dark);
    // Move the joint before bending: the angle updated next belongs to the following segment.
    pos += dir * seg;
    th += step;
  }
  // Tips are placed at the final joint. Tail words without a branch, viper and jackal among them,
  // get the stretched ball.
  if (k == "scorpion")
    accent(p, t, cyl(0, 0.07f, 0.22f, 5), at(pos + glm::vec3(0, 0.05f, 0.1f), {110, 0, 0}));
  else if (k == "phoenix" || k == "dragon")
    for (int i = -1; i <= 1; ++i) accent(p, t, box(0.08f, 0.04f, 0.36f), at(pos, {10, 25.0f * float(i), 0}) * at({0, 0, -0.16f}));
  else if (k == "shark")
    p.add(prism(0.04f, 0.3f, 0.24f), at(pos, {0, 0, 0}), t.main);
  else
    p.add(ball(0.1f, 6, 3), at(pos, {}, {1, 1, 1.8f}), t.accent);
}

void root(Piece& p, const SkinTheme& t) {
  if (t.root == "cloud") {
    for (int i = 0; i < 7; ++i) {
      float a = 2 * qv::m::PI_F * float(i) / 7.0f;
      // i % 3 varies the puff radius between 0.24, 0.29 and 0.34, so the ring looks uneven without
      // random numbers and comes out the same on each run.
      p.add(ball(0.24f + 0.05f * float(i % 3), 8, 4), at({std::sin(a) * 0.38f, 0.02f, std::cos(a) * 0.38f}, {}, {1, 0.55f, 1}), i % 2 ? Color(0.97f, 0.97f, 1.0f) : Color(0.86f, 0.9f, 1.0f));
    }
    p.glow(ring(0.42f, 0.5f, 16, 3), at({0, -0.04f, 0}), t.glow, 1.2f);
  } else {
    // The rings widen as they rise, from an inner radius of 0.34 at height 0.05 to 0.58 at 0.29,
    // and lean 6 degrees more each time, which gives a funnel.
    for (int i = 0; i < 3; ++i) p.add(ring(0.34f + 0.12f * float(i), 0.42f + 0.12f * float(i), 14, 3), at({0, 0.05f + 0.12f * float(i), 0}, {0, 25.0f * float(i), 6.0f * float(i)}), i == 1 ? t.accent : t.main);
    p.glow(ring(0.3f, 0.36f, 14, 3), at({0, 0.02f, 0}), t.glow, 1.4f);
  }
}

void orbit(Piece& p, const SkinTheme& t) {
  const std::string& k = t.orbit;
  int n = k == "rays" || k == "sand" ? 6 : 4;
  for (int i = 0; i < n; ++i) {
    float a = 360.0f * float(i) / float(n);
    float r = glm::radians(a);
    // The height wave shows only with six items: at 60 degrees it gives 0.47 and at 120 degrees
    // 0.37. With four items sin(2r) is zero at each stop, so all of them stay at 0.42.
    glm::vec3 c(std::sin(r) * 0.62f, 0.42f + 0.06f * std::sin(r * 2), std::cos(r) * 0.62f);
    MeshPtr m;
    // Default placement, kept by bubbles, snow, embers and sand. The other branches replace it
    // after the comma, which keeps mesh and matrix under the same if without braces.
    glm::mat4 xf = at(c, {0, a, 0});
    // The scale is multiplied on the right, so it flattens the sphere along its own axes before it
    // is tilted.
    if (k == "stars" || k == "rays") m = prim::sphere(0.06f, 6, 3), xf = at(c, {45, a, 45}) * glm::scale(glm::mat4(1), {1.4f, 1.4f, 0.5f});
    else if (k == "feathers" || k == "leaves") m = box(0.06f, 0.02f, 0.2f), xf = at(c, {20, a + 90, 0});
    else if (k == "bubbles" || k == "snow") m = prim::sphere(0.06f, 6, 3);
    else if (k == "coins") m = cyl(0.08f, 0.08f, 0.025f, 8), xf = at(c, {90, a, 0});
    else if (k == "moons") m = prim::torus(0.04f, 0.09f, 8, 3), xf = at(c, {90, a, 0});
    else if (k == "bolts") m = prism(0.05f, 0.22f, 0.03f), xf = at(c, {0, a, 20});
    else m = cyl(0, 0.06f, 0.16f, 5);  // embers and sand
    p.glow(m, xf, t.glow, 2.0f);
  }
  p.add(ring(0.6f, 0.63f, 16, 3), at({0, 0.42f, 0}), t.accent);
}

void bird(Piece& p, const SkinTheme& t) {
  // Scales most of the body and the spacing that goes with it; owl and falcon keep the base size.
  float big = t.bird == "roc" ? 1.25f : 1.0f;
  Color body = t.main, belly = t.accent;
  p.add(ball(0.16f * big, 8, 4), at({0, 0, 0}, {}, {0.8f, 0.85f, 1.4f}), body);
  p.add(ball(0.11f * big, 8, 4), at({0, 0.09f * big, 0.18f * big}), t.bird == "owl" ? body : belly);
  p.add(prism(0.08f, 0.07f, 0.1f), at({0, 0.07f * big, 0.3f * big}, {90, 0, 0}), Color(0.95f, 0.76f, 0.3f));
  for (float s : {1.0f, -1.0f}) p.add(box(0.5f * big, 0.03f, 0.22f), at({0.3f * big * s, 0.03f, -0.02f}, {0, -12 * s, 14 * s}), body.darkened(0.15f));
  p.add(box(0.16f, 0.02f, 0.24f * big), at({0, 0, -0.3f * big}), t.dark);
  if (t.bird == "owl")
    for (float s : {1.0f, -1.0f}) {
      // Tufts and eyes use plain numbers because only the owl has them and its scale is 1.
      p.add(cyl(0, 0.04f, 0.1f, 4), at({0.06f * s, 0.22f, 0.16f}), body);
      p.glow(ball(0.03f, 6, 3), at({0.045f * s, 0.11f, 0.28f}), t.glow, 2.0f);
    }
  if (t.bird == "roc") p.glow(box(0.9f * big, 0.02f, 0.05f), at({0, 0.05f, -0.1f}), t.glow, 1.8f);
}

void drum(Piece& p, const SkinTheme& t) {
  p.add(cyl(0.3f, 0.3f, 0.34f, 12), at({0, 0, 0}), t.main);
  p.add(cyl(0.31f, 0.31f, 0.04f, 12), at({0, 0.17f, 0}), t.accent);
  p.add(cyl(0.31f, 0.31f, 0.04f, 12), at({0, -0.17f, 0}), t.accent);
  // The drum skin is centred on the top face of the upper hoop, at 0.17 + 0.02 = 0.19, so half its
  // thickness shows above the rim.
  p.add(cyl(0.28f, 0.28f, 0.01f, 12), at({0, 0.19f, 0}), Color(0.95f, 0.9f, 0.8f));
  // The ring spans 0.28 to 0.32 around a barrel of radius 0.3, so its outer half shows. The horns
  // are chosen by skin name, not by a theme word, and are reached only below rarity 3.
  if (t.rarity >= 3) p.glow(ring(0.28f, 0.32f, 12, 3), at({0, 0, 0}), t.glow, 2.0f);
  else if (t.skin == "bull") for (float s : {1.0f, -1.0f}) horn(p, {0.28f * s, 0.1f, 0}, s, 0.3f, Color(0.93f, 0.88f, 0.78f));
}

Register reg("skin pieces", [](Emit& out) {
  // Piece names already written. Skins may share a piece; it is then built once, with the theme of
  // the first skin that lists it.
  std::set<std::string> done;
  for (const auto& f : SkinData::SKINS())
    for (const auto& s : f.skins) {
      const SkinTheme* t = skin_theme(f.id, s.id);
      // Skins without a theme row produce no pieces.
      if (!t) continue;
      std::vector<std::string> names;
      const Json& L = s.look;
      // The look data stores names in different forms: hand and left are lists that begin with the
      // name, bird and drum_model are plain strings, and each gear entry holds it at index 1.
      // Optional keys are tested first; gear is read directly, so a look needs to have it.
      if (L.contains("hand")) names.push_back(L["hand"][0].get<std::string>());
      if (L.contains("left")) names.push_back(L["left"][0].get<std::string>());
      if (L.contains("bird")) names.push_back(L["bird"].get<std::string>());
      if (L.contains("drum_model")) names.push_back(L["drum_model"].get<std::string>());
      for (const auto& g : L["gear"]) names.push_back(g[1].get<std::string>());
      for (const std::string& n : names) {
        if (!done.insert(n).second) continue;
        // The text after the last underscore selects the maker, so a name ending in _cape goes to
        // cape(). Without an underscore rfind gives npos, npos + 1 wraps to 0 and the whole name
        // is used.
        std::string part = n.substr(n.rfind('_') + 1);
        Piece p(n);
        if (part == "head") head(p, *t);
        else if (part == "shoulders") shoulder(p, *t);
        else if (part == "hand") hand(p, *t);
        else if (part == "left") left(p, *t);
        else if (part == "back") back(p, *t);
        else if (part == "cape") cape(p, *t);
        else if (part == "low") low(p, *t);
        else if (part == "root") root(p, *t);
        else if (part == "orbit") orbit(p, *t);
        else if (part == "bird") bird(p, *t);
        else if (part == "drum") drum(p, *t);
        // Runs for each new name, whether or not a branch above matched, so a new kind of part
        // needs its own branch to get any geometry.
        out.push_back({"trail/" + n + ".glb", p.bytes()});
      }
    }
});

}  // namespace

}  // namespace artgen
