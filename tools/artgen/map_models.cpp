// assets/map/: the painted models of the towns, camps, ruins, canyon and
// marsh (fort tower and wall, fires, tents, wells, carts, columns, arches,
// statues, rock arches, hoodoos, skeletons, crystals, dead trees, wreck,
// salt, fountain, brine pool), the caravan pieces and the fort floor.
// Mud brick with lime trim, sun-bleached stone, red canyon rock.
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/qmath.hpp"
#include "platform/image/image.hpp"
#include "tools/artgen/map_paint.hpp"

namespace artgen {

namespace {

using namespace qv;

const Color MUD = hex("#C9895A"), MUD_DARK = hex("#AE7149"), TRIM = hex("#F6EBD6"), WOOD = hex("#5F3A22"),
            WOOD_LIGHT = hex("#8A5A34"), IRON = hex("#4A4F5A"), BLEACH = hex("#E8DCC0"), BLEACH_DARK = hex("#CDBB98"),
            BONE = hex("#EDE3CC"), ROCK_RED = hex("#B9643C"), ROCK_LIGHT = hex("#D88A58"), SOOT = hex("#2C2420");

// The position is the centre of the box and the rotation is in degrees. B, C, S and P all pass the
// same 0.18 to Painted::add; change it in all four together so that the parts of a model keep
// matching.
void B(Painted& p, glm::vec3 size, glm::vec3 pos, Color c, glm::vec3 rot = {}) { p.add(prim::box(size), at(pos, rot), c, 0.18f); }
// The top radius comes before the bottom one, and a top of 0 would give a cone. The cylinder is
// centred on pos, so to stand on the ground it needs pos.y = h / 2, as with the tower's foot:
// height 0.7 at y 0.35.
void C(Painted& p, float top, float bot, float h, glm::vec3 pos, Color c, int sides = 10, glm::vec3 rot = {}) {
  p.add(prim::cylinder(top, bot, h, sides, 1), at(pos, rot), c, 0.18f);
}
// Takes a scale but no rotation; the flattening is along the world axes.
void S(Painted& p, float r, glm::vec3 pos, Color c, glm::vec3 squash = glm::vec3(1), int radial = 8, int rings = 5) {
  p.add(prim::sphere(r, radial, rings), at(pos, {}, squash), c, 0.18f);
}
void P(Painted& p, glm::vec3 size, glm::vec3 pos, Color c, glm::vec3 rot = {}) { p.add(prim::prism(size), at(pos, rot), c, 0.18f); }

// A faceted lump standing on y = at.y: rings of jittered points, coloured by
// height through `col` (0 at the foot, 1 at the top).
void lump(Painted& p, int seed, int sides, float radius, float height, float taper, glm::vec3 pos,
          const std::function<Color(float, bool)>& col) {
  // Four bands of faces need five rings of points, k = 0 to 4. The foot is left open, so a lump
  // must stand on something or be sunk into it.
  const int rings = 4;
  std::vector<std::vector<glm::vec3>> ring(rings + 1);
  for (int k = 0; k <= rings; ++k) {
    float t = float(k) / rings;
    // The radius shrinks evenly with height, and the top ring is pulled in by another quarter to
    // round the shoulder. With radius 1.3 and taper 0.25, ring 2 gets 1.1375 and ring 4 gets 1.3 *
    // 0.75 * 0.75 = 0.73.
    float rr = radius * (1.0f - taper * t) * (k == rings ? 0.75f : 1.0f);
    for (int i = 0; i < sides; ++i) {
      // Jitter is used as a value from -1 to 1. At 0.35 of a step, two neighbours close in by at
      // most 0.7 of a step, so points keep their order round the ring and faces do not fold over.
      // The offsets 7 and 3 on the seed below give radius and height their own noise.
      float a = 2 * m::PI_F * (float(i) + 0.35f * jitter(seed, i, k)) / float(sides);
      float r = rr * (0.84f + 0.18f * jitter(seed + 7, i, k));
      // The foot ring gets no height jitter, so it lies flat at pos.y without gaps under it.
      float y = k == 0 ? 0.0f : height * t + height * 0.05f * jitter(seed + 3, i, k);
      ring[size_t(k)].push_back(pos + glm::vec3(std::cos(a) * r, y, std::sin(a) * r));
    }
  }
  // Colours a face by the height of its centre and by whether it looks up. The limit 0.62 on n.y
  // takes in slopes up to about 52 degrees from level. Jitter and the raised cap can pass the full
  // height, hence the clamp, and the 0.01 guards against dividing by a zero height.
  auto face = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    float y = (a.y + b.y + c.y) / 3 - pos.y;
    p.tri(a, b, c, col(std::clamp(y / std::max(0.01f, height), 0.0f, 1.0f), n.y > 0.62f));
  };
  for (int k = 0; k < rings; ++k)
    for (int i = 0; i < sides; ++i) {
      // The wrap joins the last side to the first. The corner order in the two calls below makes
      // the normal point outward; reversing it would also upset the upward test in face().
      int j = (i + 1) % sides;
      face(ring[size_t(k)][size_t(i)], ring[size_t(k + 1)][size_t(i)], ring[size_t(k)][size_t(j)]);
      face(ring[size_t(k)][size_t(j)], ring[size_t(k + 1)][size_t(i)], ring[size_t(k + 1)][size_t(j)]);
    }
  // The cap is a fan round the average of the top ring, raised by 3 percent of the height so that
  // the top is not quite flat.
  glm::vec3 c(0);
  for (auto& q : ring[rings]) c += q / float(sides);
  c.y += height * 0.03f;
  for (int i = 0; i < sides; ++i) face(ring[rings][size_t(i)], c, ring[rings][size_t((i + 1) % sides)]);
}

Color red_rock(float t, bool up) {
  if (up) return hex("#E0A070");
  static const Color band[5] = {hex("#A4512E"), hex("#B9643C"), hex("#CF7646"), hex("#C96A3E"), hex("#D88A58")};
  // Five layers from foot to top: t = 0.5 gives band 2. At t = 1 the product is 5, one past the
  // end, so the clamp is needed.
  return band[std::clamp(int(t * 5), 0, 4)];
}

// ---- town and fort -------------------------------------------------------------------

std::string fort_tower() {
  // The parts are stacked by their centres: foot 0 to 0.7, shaft 0.6 to 6.6, head 6.6 to 7.5, trim
  // 7.5 to 7.64. A change of height in one means moving those above it.
  Painted p;
  C(p, 2.05f, 2.2f, 0.7f, {0, 0.35f, 0}, MUD_DARK, 12);
  C(p, 1.75f, 1.9f, 6.0f, {0, 3.6f, 0}, MUD, 12);
  C(p, 1.8f, 1.8f, 0.14f, {0, 4.4f, 0}, TRIM, 12);
  C(p, 2.0f, 1.95f, 0.9f, {0, 7.05f, 0}, MUD, 12);
  C(p, 2.06f, 2.06f, 0.14f, {0, 7.57f, 0}, TRIM, 12);
  C(p, 1.6f, 1.6f, 0.1f, {0, 7.45f, 0}, hex("#D79C6B"), 12);
  for (int i = 0; i < 12; ++i) {
    float a = 2 * m::PI_F * float(i) / 12;
    // The same angle places the merlon and yaws it, so its flat side faces outward. It starts at y
    // 7.635, a hair inside the trim, so no slit shows.
    P(p, {0.46f, 0.45f, 0.3f}, {1.9f * std::sin(a), 7.86f, 1.9f * std::cos(a)}, TRIM, {0, glm::degrees(a), 0});
  }
  // Door and slits on the front (+z).
  B(p, {1.3f, 2.3f, 0.2f}, {0, 1.45f, 1.82f}, TRIM);
  // Frame, door and straps reach z 1.92, 1.97 and 2.00. Each layer has to stand out further than
  // the one behind it or it would vanish inside.
  B(p, {1.0f, 2.0f, 0.24f}, {0, 1.3f, 1.85f}, WOOD);
  for (float y : {0.8f, 1.7f}) B(p, {1.02f, 0.09f, 0.28f}, {0, y, 1.86f}, hex("#3D2414"));
  for (int i = 0; i < 4; ++i) {
    // Starting at 45 degrees keeps the four slits off the front, where the door is.
    float a = m::PI_F / 4 + m::PI_F / 2 * float(i);
    B(p, {0.16f, 0.8f, 0.2f}, {1.76f * std::sin(a), 5.3f, 1.76f * std::cos(a)}, SOOT, {0, glm::degrees(a), 0});
  }
  for (int i = 0; i < 6; ++i) {
    // The beams reach from radius 1.6 to 2.3, so their inner ends are buried in the tower and the
    // outer ones jut out just under the head.
    float a = 2 * m::PI_F * float(i) / 6 + 0.3f;
    B(p, {0.14f, 0.12f, 0.7f}, {1.95f * std::sin(a), 6.5f, 1.95f * std::cos(a)}, WOOD, {0, glm::degrees(a), 0});
  }
  return p.bytes("fort_tower");
}

// A fort wall 4.6 m long along x, of dressed sandstone.
std::string fort_wall() {
  Painted p;
  const Color stone = hex("#D2AE7C"), dark = hex("#B08A5C");
  B(p, {4.7f, 0.5f, 1.3f}, {0, 0.25f, 0}, dark);
  B(p, {4.6f, 2.6f, 1.0f}, {0, 1.8f, 0}, stone);
  for (int r = 0; r < 4; ++r)
    for (int i = 0; i < 5; ++i) {
      // Odd rows shift by half a stone for a brick bond. Their fifth stone would land at x 2.30,
      // beyond the wall's end, and is skipped, so odd rows have four stones and even rows five.
      float x = -2.3f + 0.46f + 0.92f * float(i) + (r % 2 ? 0.46f : 0.0f);
      if (x > 2.2f) continue;
      // Stones are 0.86 by 0.56 on a 0.92 by 0.62 grid, which leaves joints of 0.06. They are 1.04
      // deep against the core's 1.0, so they stand 0.02 proud on both faces and the core shows as
      // the joint.
      B(p, {0.86f, 0.56f, 1.04f}, {x, 0.85f + 0.62f * float(r), 0}, stone.blend(dark, 0.25f + 0.25f * jitter(r, i)));
    }
  B(p, {4.7f, 0.16f, 1.14f}, {0, 3.18f, 0}, hex("#E8D2A8"));
  for (int i = 0; i < 5; ++i) B(p, {0.56f, 0.55f, 1.0f}, {-1.84f + 0.92f * float(i), 3.52f, 0}, stone);
  return p.bytes("fort_wall");
}

// ---- fire ------------------------------------------------------------------------------

std::string fire_torch() {
  Painted p;
  for (int i = 0; i < 5; ++i) {
    float a = 2 * m::PI_F * float(i) / 5;
    S(p, 0.16f, {0.22f * std::cos(a), 0.06f, 0.22f * std::sin(a)}, hex("#8E8270"), {1, 0.6f, 1}, 6, 4);
  }
  C(p, 0.05f, 0.07f, 1.95f, {0, 0.98f, 0}, WOOD, 6);
  C(p, 0.07f, 0.07f, 0.12f, {0, 1.5f, 0}, IRON, 6);
  C(p, 0.18f, 0.09f, 0.22f, {0, 2.03f, 0}, IRON, 8);
  // The dark disc tops out at y 2.15, 0.01 above the bowl's rim at 2.14, so it stays visible. The
  // model holds no flame.
  C(p, 0.15f, 0.15f, 0.04f, {0, 2.13f, 0}, hex("#3A2418"), 8);
  return p.bytes("fire_torch");
}

std::string fire_pit() {
  Painted p;
  C(p, 0.7f, 0.72f, 0.03f, {0, 0.015f, 0}, hex("#4A3A30"), 14);
  for (int i = 0; i < 10; ++i) {
    float a = 2 * m::PI_F * float(i) / 10;
    S(p, 0.2f + 0.03f * jitter(i, 1), {0.78f * std::cos(a), 0.1f, 0.78f * std::sin(a)},
      hex("#8E8270").blend(hex("#B3A68E"), 0.5f + 0.5f * jitter(i, 2)), {1.2f, 0.75f, 1.0f}, 6, 4);
  }
  // Each log leans 70 degrees from upright and passes through the middle, so yaws of 0, 45, 90 and
  // 135 degrees are enough to spread eight ends round the pit.
  for (int i = 0; i < 4; ++i)
    C(p, 0.07f, 0.08f, 1.0f, {0, 0.22f, 0}, i % 2 ? WOOD : hex("#3A2418"), 6, {0, 45.0f * float(i), 70});
  S(p, 0.22f, {0, 0.06f, 0}, hex("#C8502A"), {1.4f, 0.4f, 1.4f}, 6, 3);
  return p.bytes("fire_pit");
}

std::string fire_brazier() {
  // The origin is not at the foot: legs and base plate reach down to y -0.175. To stand on a
  // surface the brazier has to be raised by that much, times its scale.
  Painted p;
  const Color bronze = hex("#8A5A2B");
  C(p, 0.5f, 0.28f, 0.34f, {0, 0.2f, 0}, bronze, 10);
  C(p, 0.53f, 0.53f, 0.06f, {0, 0.38f, 0}, hex("#B07A3C"), 10);
  C(p, 0.44f, 0.44f, 0.04f, {0, 0.33f, 0}, hex("#2A1A12"), 10);
  for (int i = 0; i < 3; ++i) {
    float a = 2 * m::PI_F * float(i) / 3;
    B(p, {0.07f, 0.3f, 0.07f}, {0.3f * std::cos(a), -0.02f, 0.3f * std::sin(a)}, IRON);
  }
  C(p, 0.3f, 0.3f, 0.05f, {0, -0.15f, 0}, IRON, 10);
  return p.bytes("fire_brazier");
}

// ---- camp ------------------------------------------------------------------------------

// A Bedouin tent of dark striped goat hair, open at the front (+z).
std::string camp_tent() {
  Painted p;
  const Color hair = hex("#4A3428"), stripe = hex("#D9C7A4"), rug = hex("#B3261E");
  for (int i = 0; i < 5; ++i) {
    float x = -2.4f + 1.2f * float(i);
    Color c = i % 2 ? stripe.darkened(0.15f) : hair;
    P(p, {1.2f, 1.1f, 4.6f}, {x, 2.05f, 0}, c, {0, 90, 0});
  }
  B(p, {6.0f, 1.6f, 0.08f}, {0, 0.8f, -2.2f}, hair.lightened(0.05f), {-8, 0, 0});
  // The sign of s flips the 10 degree roll along with the position, so both side walls lean inward
  // at the top.
  for (float s : {-1.0f, 1.0f}) B(p, {0.08f, 1.5f, 4.0f}, {s * 3.0f, 0.75f, -0.2f}, hair, {0, 0, s * 10});
  for (float x : {-2.4f, 0.0f, 2.4f})
    for (float z : {-1.6f, 1.9f}) C(p, 0.05f, 0.06f, 2.2f, {x, 1.1f, z}, WOOD_LIGHT, 5);
  B(p, {6.2f, 0.08f, 0.1f}, {0, 1.62f, 2.15f}, stripe);
  B(p, {3.2f, 0.03f, 2.4f}, {0, 0.02f, 0.6f}, rug);
  // The yellow field is 0.3 smaller than the red rug on every side and its top lies 0.0125 higher,
  // so the red shows as an even border and the two do not flicker.
  B(p, {2.6f, 0.035f, 1.8f}, {0, 0.03f, 0.6f}, hex("#F2C94C"));
  for (float x : {-1.8f, 1.8f}) S(p, 0.35f, {x, 0.22f, -1.4f}, hex("#7B2D8B"), {1.4f, 0.6f, 0.8f}, 6, 4);
  return p.bytes("camp_tent");
}

std::string camp_well() {
  Painted p;
  const Color stone = hex("#BCA784");
  for (int i = 0; i < 12; ++i) {
    float a = 2 * m::PI_F * float(i) / 12;
    // Block centres on the unit circle are about 0.52 apart and the blocks are 0.62 wide, so
    // neighbours overlap there and the ring has no holes through it.
    B(p, {0.62f, 0.8f, 0.38f}, {1.0f * std::sin(a), 0.4f, 1.0f * std::cos(a)}, stone.blend(hex("#9C8A6A"), 0.5f + 0.5f * jitter(i, 3)),
      {0, glm::degrees(a), 0});
  }
  C(p, 1.18f, 1.18f, 0.1f, {0, 0.84f, 0}, hex("#D9C7A4"), 12);
  C(p, 0.82f, 0.82f, 0.04f, {0, 0.6f, 0}, hex("#1E4E5A"), 12);
  for (float s : {-1.0f, 1.0f}) B(p, {0.16f, 2.0f, 0.16f}, {s * 1.05f, 1.5f, 0}, WOOD);
  B(p, {2.4f, 0.14f, 0.14f}, {0, 2.45f, 0}, WOOD);
  C(p, 0.1f, 0.1f, 0.6f, {0, 2.2f, 0}, hex("#8A7A5A"), 6, {0, 0, 90});
  C(p, 0.18f, 0.15f, 0.28f, {0, 1.4f, 0}, WOOD_LIGHT, 8);
  return p.bytes("camp_well");
}

std::string camp_cart() {
  Painted p;
  B(p, {1.5f, 0.14f, 2.6f}, {0, 0.8f, 0}, WOOD_LIGHT);
  for (float s : {-1.0f, 1.0f}) B(p, {0.1f, 0.4f, 2.6f}, {s * 0.72f, 1.05f, 0}, WOOD);
  B(p, {1.5f, 0.4f, 0.1f}, {0, 1.05f, -1.25f}, WOOD);
  for (float s : {-1.0f, 1.0f}) {
    // The roll of 90 degrees lays the axle along x. Radius and centre height are both 0.6, so the
    // wheel just touches the ground; change them together. The hub reaches 0.05 further out than
    // the wheel.
    C(p, 0.6f, 0.6f, 0.1f, {s * 0.85f, 0.6f, -0.2f}, WOOD, 12, {0, 0, 90});
    C(p, 0.15f, 0.15f, 0.14f, {s * 0.88f, 0.6f, -0.2f}, IRON, 8, {0, 0, 90});
    // The pitch of -8 degrees lifts the +z ends of the shafts to about y 0.85, so the cart's front
    // is +z.
    B(p, {0.08f, 0.08f, 2.2f}, {s * 0.4f, 0.7f, 2.2f}, WOOD, {-8, 0, 0});
  }
  S(p, 0.4f, {-0.3f, 1.15f, 0.4f}, hex("#C9A877"), {1, 0.7f, 1.2f}, 7, 4);
  S(p, 0.35f, {0.35f, 1.1f, -0.4f}, hex("#B58E5A"), {1, 0.7f, 1.1f}, 7, 4);
  C(p, 0.25f, 0.25f, 0.5f, {0.35f, 1.15f, 0.6f}, hex("#C96F45"), 8);
  return p.bytes("camp_cart");
}

// ---- ruins -----------------------------------------------------------------------------

void column_base(Painted& p) {
  // The two slabs end at y 0.5, the height from which ruin_column() starts its drums.
  B(p, {1.1f, 0.3f, 1.1f}, {0, 0.15f, 0}, BLEACH_DARK);
  B(p, {0.9f, 0.2f, 0.9f}, {0, 0.4f, 0}, BLEACH);
}

// A column 4.74 m to the top of its capital (a brazier stands on it).
std::string ruin_column(bool broken) {
  Painted p;
  column_base(p);
  // The drums share the space between the base at 0.5 and this height: five of 0.768 when whole,
  // three of about 0.567 when broken. The capital below is placed at fixed heights that start at
  // 4.34, so a new top value means moving it too.
  float top = broken ? 2.2f : 4.34f;
  int drums = broken ? 3 : 5;
  float dh = (top - 0.5f) / float(drums);
  // The 0.02 taken off each drum leaves a thin joint. The small sideways jitter and the 9 degree
  // twist keep the twelve facets from lining up into one smooth shaft.
  for (int i = 0; i < drums; ++i)
    C(p, 0.36f, 0.38f, dh - 0.02f, {0.015f * jitter(i, 5), 0.5f + dh * (float(i) + 0.5f), 0.015f * jitter(i, 6)},
      i % 2 ? BLEACH : BLEACH.darkened(0.05f), 12, {0, 9.0f * float(i), 0});
  if (!broken) {
    C(p, 0.5f, 0.38f, 0.2f, {0, 4.44f, 0}, BLEACH, 12);
    B(p, {1.0f, 0.2f, 1.0f}, {0, 4.64f, 0}, BLEACH_DARK.lightened(0.2f));
  } else {
    P(p, {0.7f, 0.35f, 0.74f}, {0.05f, top + 0.12f, 0}, BLEACH_DARK, {0, 30, 20});
    C(p, 0.36f, 0.38f, 0.7f, {1.1f, 0.36f, 0.4f}, BLEACH_DARK, 12, {0, 40, 90});
    B(p, {0.4f, 0.25f, 0.3f}, {-0.8f, 0.12f, -0.6f}, BLEACH, {0, 25, 8});
  }
  return p.bytes(broken ? "ruin_column_broken" : "ruin_column");
}

// An arch of two piers 5.72 m apart along x.
std::string ruin_arch(bool fallen) {
  Painted p;
  // X is half the distance between the piers. H is the height of a whole pier without its 0.35
  // base and 0.2 cap.
  const float X = 2.86f, H = 3.6f;
  for (float s : {-1.0f, 1.0f}) {
    float h = fallen && s > 0 ? 1.5f : H;
    B(p, {1.1f, 0.35f, 1.2f}, {s * X, 0.17f, 0}, BLEACH_DARK);
    B(p, {0.9f, h, 1.0f}, {s * X, 0.35f + h / 2, 0}, BLEACH);
    if (!fallen || s < 0) B(p, {1.05f, 0.2f, 1.1f}, {s * X, 0.35f + h + 0.1f, 0}, BLEACH_DARK.lightened(0.2f));
  }
  const int n = 9;
  // The arch springs from the cap's top: 0.35 + 3.6 + 0.2 = 4.15, which is 0.55 + H.
  const float R = X, y0 = 0.55f + H;
  for (int i = 0; i < n; ++i) {
    float a0 = m::PI_F * float(i) / n, a1 = m::PI_F * float(i + 1) / n;
    float am = (a0 + a1) / 2;
    if (fallen && am < m::PI_F * 0.62f) continue;
    // i = 0 is at the -x end. The factor 0.8 flattens the half circle, so the crown's centre is at
    // 4.15 + 2.29 = 6.44. The roll below lets each block follow the curve: 80 degrees for the
    // first block, 0 for the middle one.
    glm::vec3 c(-R * std::cos(am), y0 + R * 0.8f * std::sin(am), 0);
    B(p, {0.7f, 0.62f, 1.0f}, c, i % 2 ? BLEACH : BLEACH.darkened(0.06f), {0, 0, -glm::degrees(am) + 90});
  }
  // Four fallen blocks lie on the ground from x 1.4 to 3.29, round the broken pier at 2.86. Their
  // height of 0.55 and centre of 0.27 put them on the floor.
  if (fallen)
    for (int i = 0; i < 4; ++i)
      B(p, {0.7f, 0.55f, 0.95f}, {1.4f + 0.9f * float(i) * 0.7f, 0.27f, 0.9f * jitter(i, 11)}, BLEACH.darkened(0.04f * float(i)),
        {0, 40.0f * jitter(i, 12), 12.0f * jitter(i, 13)});
  else
    B(p, {2 * X + 1.0f, 0.4f, 1.05f}, {0, y0 + 0.8f * R + 0.35f, 0}, BLEACH_DARK.lightened(0.15f));
  return p.bytes(fallen ? "ruin_arch_fallen" : "ruin_arch");
}

std::string ruin_statue(bool broken) {
  Painted p;
  B(p, {1.5f, 0.3f, 1.5f}, {0, 0.15f, 0}, BLEACH_DARK);
  B(p, {1.2f, 1.0f, 1.2f}, {0, 0.8f, 0}, BLEACH);
  B(p, {1.4f, 0.15f, 1.4f}, {0, 1.37f, 0}, BLEACH_DARK.lightened(0.2f));
  const Color robe = hex("#DCCFB2");
  // Whole and broken robes both start at y 1.45, just above the plinth: 2.4 - 1.9 / 2 and 1.95 -
  // 1.0 / 2. A new height needs a new centre as well.
  C(p, 0.42f, 0.55f, broken ? 1.0f : 1.9f, {0, broken ? 1.95f : 2.4f, 0}, robe, 10);
  if (!broken) {
    S(p, 0.36f, {0, 3.55f, 0.02f}, robe, {1, 0.8f, 1}, 8, 5);
    S(p, 0.28f, {0, 3.98f, 0}, BLEACH, {1, 1.15f, 1}, 8, 6);
    C(p, 0.11f, 0.12f, 1.2f, {0.5f, 3.0f, 0.1f}, robe, 6, {0, 0, 12});
    C(p, 0.11f, 0.12f, 1.0f, {-0.4f, 3.35f, 0.35f}, robe, 6, {-60, 0, -20});
    C(p, 0.05f, 0.05f, 2.6f, {-0.46f, 3.2f, 0.85f}, hex("#B8A882"), 6);
  } else {
    P(p, {0.9f, 0.3f, 0.9f}, {0, 2.55f, 0}, robe.darkened(0.08f), {0, 20, 15});
    // The fallen head has the same radius and stretch as the one on the whole statue. It is 0.32
    // from centre to crown and lies at 0.26, so it is sunk a little into the ground.
    S(p, 0.28f, {0.9f, 0.26f, 0.7f}, BLEACH, {1, 1.15f, 1}, 8, 6);
    B(p, {0.3f, 0.25f, 0.4f}, {-0.8f, 0.12f, 0.5f}, robe, {0, 30, 0});
  }
  return p.bytes(broken ? "ruin_statue_broken" : "ruin_statue");
}

std::string ruin_drums() {
  Painted p;
  // Rolls close to 90 degrees lay the drums on their sides, with the centre about one radius up.
  // The last piece is a capital, wider at one end and tipped on its edge.
  C(p, 0.38f, 0.38f, 0.85f, {0, 0.38f, 0}, BLEACH, 12, {0, 0, 90});
  C(p, 0.38f, 0.36f, 0.8f, {1.0f, 0.37f, 0.3f}, BLEACH.darkened(0.05f), 12, {0, 20, 88});
  C(p, 0.37f, 0.38f, 0.75f, {-0.9f, 0.36f, -0.4f}, BLEACH_DARK, 12, {0, -30, 92});
  C(p, 0.5f, 0.38f, 0.22f, {0.3f, 0.35f, 1.1f}, BLEACH, 12, {60, 10, 0});
  return p.bytes("ruin_drums");
}

// ---- canyon ------------------------------------------------------------------------------

// Legs at x = -5.6 and 5.6, the span about 7 m up.
std::string canyon_arch() {
  Painted p;
  for (float s : {-1.0f, 1.0f}) {
    // Each side has its own seeds, so the legs are not mirror images. The upper lump starts at y
    // 3.0 while the lower one is 3.2 high; the overlap hides its open foot.
    lump(p, s > 0 ? 11 : 12, 8, 1.9f, 3.2f, 0.15f, {s * 5.6f, 0, 0}, red_rock);
    lump(p, s > 0 ? 13 : 14, 7, 1.55f, 3.0f, 0.2f, {s * 5.3f, 3.0f, 0}, red_rock);
  }
  const int n = 7;
  for (int i = 0; i < n; ++i) {
    float a = m::PI_F * (float(i) + 0.5f) / n;
    glm::vec3 c(-5.2f * std::cos(a), 5.4f + 2.2f * std::sin(a), 0.2f * jitter(i, 4));
    // The half height of 0.85 is subtracted because lump() takes the foot and c is the middle. The
    // middle lump, i = 3, has its centre at y 7.6 and so runs from about 6.75 to 8.45. The colour
    // function squeezes t into 0.6 to 1, which limits the span's sides to the upper two rock
    // bands.
    lump(p, 30 + i, 7, 1.3f - 0.25f * std::sin(a), 1.7f, 0.1f, c - glm::vec3(0, 0.85f, 0),
         [](float t, bool up) { return red_rock(0.6f + 0.4f * t, up); });
  }
  return p.bytes("canyon_arch");
}

std::string canyon_hoodoo() {
  Painted p;
  // Each lump starts 0.1 below the nominal top of the one under it: 1.5 in 1.6, 3.0 in 3.1 and 4.3
  // in 4.4. The colour ranges climb with them so the layers seem to run on. The cap, radius 1.25
  // on a neck of 0.7, ignores height and has a dark side colour.
  lump(p, 41, 8, 1.3f, 1.6f, 0.25f, {0, 0, 0}, red_rock);
  lump(p, 42, 7, 0.95f, 1.6f, 0.3f, {0.1f, 1.5f, 0}, [](float t, bool up) { return red_rock(0.3f + 0.4f * t, up); });
  lump(p, 43, 7, 0.7f, 1.4f, 0.2f, {0.05f, 3.0f, 0.1f}, [](float t, bool up) { return red_rock(0.6f + 0.3f * t, up); });
  lump(p, 44, 8, 1.25f, 0.7f, 0.1f, {0.1f, 4.3f, 0.05f}, [](float, bool up) { return up ? hex("#E9B88A") : hex("#7E3E24"); });
  return p.bytes("canyon_hoodoo");
}

std::string canyon_skeleton() {
  Painted p;
  const Color dark = hex("#CDBFA2");
  for (int i = 0; i < 16; ++i) {
    float x = -3.2f + 0.42f * float(i);
    // The spine is a shallow arch, 0.5 high at both ends and 0.85 in the middle.
    float y = 0.5f + 0.35f * std::sin(m::PI_F * float(i) / 15.0f);
    B(p, {0.3f, 0.22f, 0.24f}, {x, y, 0}, i % 2 ? BONE : dark, {0, 0, 8});
  }
  for (int i = 0; i < 7; ++i) {
    float x = -1.6f + 0.45f * float(i);
    // The middle rib is the largest at 0.95, and the outermost ones are 0.77.
    float r = 0.95f - 0.06f * std::fabs(float(i) - 3.0f);
    // This is the spine's curve written in terms of x: it starts at -3.2 and is 15 * 0.42 = 6.3
    // long. If the vertebrae move, these two numbers must follow, or the ribs come off the spine.
    float y0 = 0.5f + 0.35f * std::sin(m::PI_F * (x + 3.2f) / 6.3f);
    for (float s : {-1.0f, 1.0f}) {
      glm::vec3 prev(x, y0, 0);
      for (int k = 1; k <= 4; ++k) {
        // A rib is four short limbs along an arc of 99 degrees, each starting where the last one
        // ended. For the middle rib the tip comes out at about y -0.04, so it just enters the
        // ground.
        float a = m::PI_F * 0.55f * float(k) / 4;
        glm::vec3 q(x + 0.05f * float(k), y0 - r * (1 - std::cos(a)) * 0.9f + 0.1f, s * r * std::sin(a));
        p.limb(prev, q, 0.05f, 0.04f, BONE, 4);
        prev = q;
      }
    }
  }
  S(p, 0.45f, {3.6f, 0.42f, 0.1f}, BONE, {1.6f, 0.7f, 0.9f}, 8, 5);
  B(p, {0.7f, 0.12f, 0.3f}, {4.2f, 0.2f, 0.1f}, dark, {0, 0, -10});
  for (float s : {-1.0f, 1.0f}) C(p, 0.03f, 0.1f, 1.0f, {3.4f, 0.9f, s * 0.35f}, BONE, 6, {s * 40, 0, -30});
  for (int i = 0; i < 4; ++i)
    C(p, 0.07f, 0.08f, 1.1f, {-2.0f + 1.3f * float(i > 1), 0.1f, (i % 2 ? 1.0f : -1.0f) * 0.9f}, dark, 6, {0, 30.0f * float(i), 88});
  return p.bytes("canyon_skeleton");
}

std::string canyon_crystal(bool violet) {
  Painted p;
  lump(p, violet ? 52 : 51, 8, 1.1f, 0.5f, 0.3f, {0, 0, 0}, [](float, bool up) { return up ? hex("#8E6A58") : hex("#5E4438"); });
  Color glow = violet ? hex("#B98CFF") : hex("#6FD8FF");
  const int n = violet ? 6 : 5;
  for (int i = 0; i < n; ++i) {
    // The variant flag goes into jitter as an extra index, so the two clusters get different noise
    // from the same code.
    float a = 2 * m::PI_F * float(i) / float(n) + 0.4f * jitter(i, 8, violet);
    float lean = 14.0f + 12.0f * (0.5f + 0.5f * jitter(i, 9, violet));
    // Crystal 0 is the tall upright one at 2.4. The others fall between 1.2 and 1.8, and the
    // violet variant scales either by 0.9.
    float h = (i == 0 ? 2.4f : 1.2f + 0.6f * (0.5f + 0.5f * jitter(i, 10, violet))) * (violet ? 0.9f : 1.0f);
    float r = i == 0 ? 0.3f : 0.18f;
    glm::vec3 base = i == 0 ? glm::vec3(0, 0.2f, 0) : glm::vec3(0.5f * std::cos(a), 0.2f, 0.5f * std::sin(a));
    // Splitting the lean between x and z by the crystal's own angle tips it away from the centre.
    // At a = 0 the turn is -lean about z, which moves the top towards +x.
    glm::vec3 rot = i == 0 ? glm::vec3(0) : glm::vec3(lean * std::sin(a), 0, -lean * std::cos(a));
    glm::mat4 xf = at(base, rot);
    // The cylinder is centred, so it is raised by h / 2 inside the tilted frame. That makes the
    // crystal lean about its foot; shifting it before the tilt would swing the foot away.
    p.glow(prim::cylinder(r, r * 1.1f, h, 6, 1), xf * glm::translate(glm::mat4(1), {0, h / 2, 0}), glow, 1.6f);
    // The point is 1.6 r high and centred 0.8 r above the shaft, so its base meets the shaft's top
    // exactly. With r = 0.3 and h = 2.4 it spans 2.4 to 2.88.
    p.glow(prim::cylinder(0.0f, r, r * 1.6f, 6, 1), xf * glm::translate(glm::mat4(1), {0, h + r * 0.8f, 0}), glow, 1.6f);
  }
  return p.bytes(violet ? "canyon_crystal_b" : "canyon_crystal_a");
}

// ---- marsh ---------------------------------------------------------------------------------

std::string marsh_tree(bool b) {
  Painted p;
  const Color bark = hex("#5B4A3C"), pale = hex("#7A6A58");
  const float H = b ? 3.2f : 4.0f;
  const glm::vec3 top(b ? 0.35f : -0.2f, H, b ? -0.2f : 0.1f);
  p.limb({0, 0, 0}, top, 0.3f, 0.12f, bark, 7);
  for (int i = 0; i < 3; ++i) {
    // Steps of 2.1 radians are close to a third of a turn, which spreads the three roots evenly.
    float a = 2.1f * float(i) + 0.3f;
    p.limb({0, 0.25f, 0}, {0.75f * std::cos(a), 0.0f, 0.75f * std::sin(a)}, 0.12f, 0.04f, bark);
  }
  const int n = b ? 4 : 5;
  for (int i = 0; i < n; ++i) {
    float a = 2 * m::PI_F * float(i) / float(n) + (b ? 0.6f : 0.0f);
    float t = 0.45f + 0.11f * float(i);
    // The trunk is a straight limb from the origin to top, so top * t always lies on its axis.
    // With t at 0.89 at most, the branches start below the trunk's end.
    glm::vec3 from = top * t;
    float l = 1.5f - 0.15f * float(i);
    glm::vec3 out(std::cos(a), 0.8f + 0.15f * jitter(i, 5, b), std::sin(a));
    // Normalising first makes the branch exactly l long whatever the jitter did to its direction.
    // Lengths drop from 1.5 by 0.15 per branch, so the lower ones are the longest.
    glm::vec3 to = from + glm::normalize(out) * l;
    p.limb(from, to, 0.09f, 0.035f, i % 2 ? pale : bark);
    glm::vec3 twig(std::cos(a + 0.8f), 1.2f, std::sin(a + 0.8f));
    // The twig leaves the branch 0.3 before its end and is 0.5 long, turned 0.8 radians round from
    // the branch's heading.
    p.limb(to - glm::normalize(out) * 0.3f, to - glm::normalize(out) * 0.3f + glm::normalize(twig) * 0.5f, 0.035f, 0.015f, pale, 4);
  }
  p.limb(top, top + glm::vec3(0.3f, 0.6f, -0.1f), 0.1f, 0.03f, bark);
  return p.bytes(b ? "marsh_tree_b" : "marsh_tree_a");
}

std::string marsh_wreck() {
  Painted p;
  const Color plank = hex("#6E5238"), dark = hex("#4A3626");
  for (int i = 0; i < 5; ++i) {
    // Planks are 0.26 high and 0.28 apart. Going up they sit further out and get shorter, from 4.4
    // down to 3.2. The +x side keeps only the lowest three.
    float y = 0.25f + 0.28f * float(i);
    float w = 0.75f + 0.12f * float(i);
    for (float s : {-1.0f, 1.0f}) {
      if (s > 0 && i > 2) continue;  // the broken side
      B(p, {0.1f, 0.26f, 4.4f - 0.3f * float(i)}, {s * w, y, 0}, i % 2 ? plank : dark, {0, 0, s * (18.0f + 6.0f * float(i))});
    }
  }
  B(p, {1.2f, 0.12f, 4.2f}, {0, 0.1f, 0}, dark);
  for (int i = 0; i < 5; ++i) {
    float z = -1.8f + 0.9f * float(i);
    for (float s : {-1.0f, 1.0f}) B(p, {0.1f, 1.3f, 0.12f}, {s * 0.85f, 0.7f, z}, dark, {0, 0, s * 20});
  }
  P(p, {1.2f, 1.4f, 0.5f}, {0, 0.8f, 2.35f}, plank, {90, 0, 0});
  C(p, 0.07f, 0.09f, 2.6f, {0.1f, 1.5f, 0.4f}, dark, 6, {20, 0, 30});
  return p.bytes("marsh_wreck");
}

std::string marsh_salt() {
  Painted p;
  for (int i = 0; i < 6; ++i) {
    float a = 2 * m::PI_F * float(i) / 6 + 0.5f * jitter(i, 21);
    // Lump 0 is the large one in the middle. The other five stand 0.6 to 1.2 from it, each with
    // its own seed.
    float r = i == 0 ? 0.0f : 0.9f + 0.3f * jitter(i, 22);
    lump(p, 60 + i, 6, i == 0 ? 0.8f : 0.45f, i == 0 ? 0.6f : 0.35f, 0.4f, {r * std::cos(a), 0, r * std::sin(a)},
         [](float t, bool up) { return up ? hex("#F4F1E8") : hex("#D8D2C2").blend(hex("#EDE8DC"), t); });
  }
  return p.bytes("marsh_salt");
}

// ---- souq and brine -------------------------------------------------------------------------

// Water stands 0.367 m up inside a basin of inner radius 1.7 (at scale 1).
std::string souq_fountain() {
  Painted p;
  const Color tile = hex("#2F7F86"), lime = TRIM;
  for (int i = 0; i < 8; ++i) {
    float a = 2 * m::PI_F * (float(i) + 0.5f) / 8;
    // At radius 1.82 one side of an octagon is about 1.51 long, so walls of 1.5 nearly close the
    // ring along their centre line. The inner faces lie at 1.68.
    B(p, {1.5f, 0.46f, 0.28f}, {1.82f * std::sin(a), 0.23f, 1.82f * std::cos(a)}, lime, {0, glm::degrees(a), 0});
    // The tile band reaches radius 1.98 against the wall's 1.96, so it shows on the outside.
    B(p, {1.5f, 0.12f, 0.3f}, {1.83f * std::sin(a), 0.2f, 1.83f * std::cos(a)}, tile, {0, glm::degrees(a), 0});
    B(p, {1.56f, 0.08f, 0.4f}, {1.84f * std::sin(a), 0.49f, 1.84f * std::cos(a)}, hex("#E0D2B4"), {0, glm::degrees(a), 0});
  }
  // The painted bed ends at y 0.1, and no part of the model is a water surface in the basin; only
  // the upper bowl has a painted one.
  C(p, 1.75f, 1.75f, 0.1f, {0, 0.05f, 0}, hex("#1F5E6A"), 8);
  C(p, 0.22f, 0.3f, 1.3f, {0, 0.65f, 0}, lime, 8);
  C(p, 0.7f, 0.25f, 0.25f, {0, 1.35f, 0}, lime, 8);
  C(p, 0.6f, 0.6f, 0.04f, {0, 1.46f, 0}, hex("#2FB5C4"), 8);
  S(p, 0.16f, {0, 1.62f, 0}, hex("#EDBB3B"), {1, 1.3f, 1}, 8, 5);
  return p.bytes("souq_fountain");
}

// A unit-radius brine pool's crusted rim and bed.
std::string ground_brine() {
  Painted p;
  const int n = 24;
  for (int i = 0; i < n; ++i) {
    float a0 = 2 * m::PI_F * float(i) / n, a1 = 2 * m::PI_F * float(i + 1) / n;
    // Both ends of a segment take their wobble from the point's own index, so neighbours share the
    // same edge, and the modulo closes the ring from segment 23 back to 0. Computing w1 any other
    // way would open cracks.
    float w0 = 1.0f + 0.06f * jitter(i, 31), w1 = 1.0f + 0.06f * jitter((i + 1) % n, 31);
    auto Q = [](float a, float r, float y) { return glm::vec3(std::cos(a) * r, y, std::sin(a) * r); };
    // Rim, shallows and bed form a flat dish: 0 at the outer edge, 0.02 at the crest, 0.005 in the
    // middle. With the wobble the crest comes in to 0.865 at most, so it never crosses the bed's
    // round edge at 0.8.
    p.ground(Q(a0, 0.92f * w0, 0.02f), Q(a0, 1.22f * w0, 0.0f), Q(a1, 1.22f * w1, 0.0f), Q(a1, 0.92f * w1, 0.02f), hex("#F1EDE2"));
    p.ground(Q(a0, 0.8f, 0.012f), Q(a0, 0.92f * w0, 0.02f), Q(a1, 0.92f * w1, 0.02f), Q(a1, 0.8f, 0.012f), hex("#CFE6DC"));
    p.ground(Q(a0, 0.0f, 0.005f), Q(a1, 0.8f, 0.012f), Q(a0, 0.8f, 0.012f), hex("#6E9C98"));
  }
  for (int i = 0; i < 7; ++i) {
    float a = 2 * m::PI_F * float(i) / 7 + jitter(i, 33);
    S(p, 0.08f, {1.1f * std::cos(a), 0.02f, 1.1f * std::sin(a)}, hex("#FFFFFF"), {1.6f, 0.5f, 1.0f}, 6, 3);
  }
  return p.bytes("ground_brine");
}

// ---- caravan pieces -------------------------------------------------------------------------

std::string caravan_trough() {
  Painted p;
  const Color stone = hex("#B49A78");
  B(p, {2.3f, 0.55f, 0.8f}, {0, 0.27f, 0}, stone);
  B(p, {2.0f, 0.04f, 0.5f}, {0, 0.5f, 0}, hex("#3C8A96"));
  for (float s : {-1.0f, 1.0f}) B(p, {0.14f, 0.6f, 0.84f}, {s * 1.12f, 0.3f, 0}, stone.darkened(0.1f));
  S(p, 0.2f, {1.3f, 0.1f, 0.5f}, hex("#9C8A6A"), {1.2f, 0.6f, 1}, 6, 3);
  return p.bytes("caravan_trough");
}

std::string caravan_bones() {
  Painted p;
  // The 60 degree tilt opens each pair outward. The lower ends meet near the spine at ground level
  // and the upper ones reach z 0.58 at a height of about 0.35.
  for (int i = 0; i < 6; ++i)
    for (float s : {-1.0f, 1.0f}) C(p, 0.03f, 0.04f, 0.7f, {-0.5f + 0.2f * float(i), 0.18f, s * 0.28f}, BONE, 5, {s * 60, 0, 0});
  C(p, 0.06f, 0.07f, 1.4f, {0, 0.05f, 0}, BONE.darkened(0.08f), 6, {0, 0, 90});
  S(p, 0.16f, {0.85f, 0.1f, 0.05f}, BONE, {1.7f, 0.7f, 0.9f}, 7, 4);
  C(p, 0.04f, 0.05f, 0.8f, {-0.2f, 0.04f, 0.6f}, BONE.darkened(0.1f), 5, {0, 40, 90});
  return p.bytes("caravan_bones");
}

std::string caravan_bush(bool b) {
  Painted p;
  const Color lo = b ? hex("#8A8446") : hex("#7C8A48"), hi = b ? hex("#C2B06A") : hex("#A8B866");
  C(p, 0.03f, 0.05f, 0.3f, {0, 0.15f, 0}, hex("#6A5238"), 5);
  const int n = b ? 5 : 4;
  // The balls overlap round the stem, 0.16 to 0.28 from the centre, and take a random shade
  // between the two greens. The last ball, on top, has the pure light colour.
  for (int i = 0; i < n; ++i) {
    float a = 2 * m::PI_F * float(i) / float(n) + (b ? 0.4f : 0.0f);
    float r = 0.22f + 0.06f * jitter(i, 41, b);
    S(p, 0.24f, {r * std::cos(a), 0.22f + 0.06f * jitter(i, 42, b), r * std::sin(a)}, lo.blend(hi, 0.5f + 0.5f * jitter(i, 43, b)),
      {1.0f, 0.75f, 1.0f}, 6, 4);
  }
  S(p, 0.26f, {0, 0.36f, 0}, hi, {1.0f, 0.8f, 1.0f}, 6, 4);
  return p.bytes(b ? "caravan_bush_b" : "caravan_bush_a");
}

// Broken mud-brick rooms of an old caravanserai, about 7 by 5 m.
std::string caravan_ruin(bool b) {
  Painted p;
  const Color mud = hex("#C08A5E"), dark = hex("#9E6E48");
  // Builds a wall of separate blocks centred on c, which is given at ground level, along x or z.
  // The same seed gives the same skyline.
  auto wall = [&](glm::vec3 c, float len, bool along_x, int seed) {
    // Rounding down gives blocks of 0.9 or more: a wall of 7 gets seven blocks of 1.0. A length
    // under 0.9 would give no blocks, only the footing.
    int n = int(len / 0.9f);
    for (int i = 0; i < n; ++i) {
      // Blocks are 1.0 to 2.6 high, and where the second noise value is above 0.55 the wall has
      // collapsed to 0.4. Each block is 0.02 longer than its share, which hides the seams.
      float h = 1.0f + 1.6f * (0.5f + 0.5f * jitter(seed, i));
      if (jitter(seed, i, 2) > 0.55f) h = 0.4f;
      float o = -len / 2 + (float(i) + 0.5f) * len / float(n);
      glm::vec3 at_ = c + (along_x ? glm::vec3(o, h / 2, 0) : glm::vec3(0, h / 2, o));
      B(p, along_x ? glm::vec3(len / float(n) + 0.02f, h, 0.6f) : glm::vec3(0.6f, h, len / float(n) + 0.02f), at_,
        i % 2 ? mud : mud.darkened(0.06f));
    }
    B(p, along_x ? glm::vec3(len + 0.2f, 0.3f, 0.8f) : glm::vec3(0.8f, 0.3f, len + 0.2f), c + glm::vec3(0, 0.15f, 0), dark);
  };
  // Both variants share the back and left walls, with other seeds. Variant b closes the right
  // side, the other one part of the front.
  wall({0, 0, -2.5f}, 7.0f, true, b ? 71 : 72);
  wall({-3.5f, 0, 0}, 5.0f, false, b ? 73 : 74);
  if (b) wall({3.5f, 0, -0.5f}, 4.0f, false, 75);
  else wall({1.0f, 0, 2.5f}, 3.0f, true, 76);
  for (int i = 0; i < 5; ++i)
    B(p, {0.5f, 0.3f, 0.4f}, {-1.0f + 1.1f * float(i) * (b ? -0.6f : 0.7f), 0.15f, 0.5f + 0.8f * jitter(i, 77, b)}, dark,
      {0, 50.0f * jitter(i, 78, b), 10.0f * jitter(i, 79, b)});
  return p.bytes(b ? "caravan_ruin_b" : "caravan_ruin_a");
}

// ---- fort floor ----------------------------------------------------------------------------

// Paving of flagstones in rings about the centre; a ragged round edge and a
// few lost stones are cut out (alpha 0).
Image fort_floor() {
  const int N = 512;
  Image img(N, N, 4);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // Pixel centres are mapped to -1 to 1, so the floor is a unit disc and r and a are its polar
      // coordinates.
      float u = (float(x) + 0.5f) / N * 2 - 1, v = (float(y) + 0.5f) / N * 2 - 1;
      float r = std::sqrt(u * u + v * v), a = std::atan2(v, u);
      float ring_w = 0.085f;
      int ring = int(r / ring_w);
      // Stones are about 0.09 wide at the middle of their ring, with at least six in a ring. Ring
      // 5 is 2.94 round there, which gives 32. The count is rounded down to a whole number so that
      // the pattern closes after a full turn.
      float per = std::max(6.0f, std::floor(2 * m::PI_F * (float(ring) + 0.5f) * ring_w / 0.09f));
      // Odd rings are turned by half a stone, so that joints do not run on from ring to ring.
      float sa = (a + m::PI_F) / (2 * m::PI_F) * per + (ring % 2 ? 0.5f : 0.0f);
      int stone = int(std::floor(sa));
      float fr = r / ring_w - float(ring), fs = sa - float(stone);
      bool joint = fr < 0.08f || fs < 0.05f || fs > 0.97f;
      float k = 0.5f + 0.5f * jitter(ring, stone, 91);
      Color c = hex("#D9C7A4").blend(hex("#B89F78"), 0.2f + 0.45f * k);
      // Later tests override earlier ones: base stone, pale centre, the two reddish rings 3 and 7,
      // and last the joints, which must cut through all of them.
      if (ring == 0) c = hex("#E8D8B8");
      if (ring == 3 || ring == 7) c = hex("#C9955C").blend(hex("#B07A48"), k);
      if (joint) c = hex("#8E7A5C");
      // The outline changes in steps of 0.05 radians, between radius 0.93 and 0.99. It therefore
      // stays inside the image and looks chipped, not smooth.
      float edge = 0.96f + 0.03f * jitter(int(a * 20), 3, 92);
      // The noise depends on ring and stone alone, so the pixels of one stone agree. Nothing is
      // lost within radius 0.7, which keeps the middle whole.
      bool lost = r > 0.7f && jitter(ring, stone, 93) > 0.82f;
      bool keep = r < edge && !lost;
      uint8_t* q = img.at(x, y);
      // The clamp comes before the cast because converting a float outside the byte's range is
      // undefined.
      q[0] = uint8_t(std::clamp(c.r, 0.0f, 1.0f) * 255);
      q[1] = uint8_t(std::clamp(c.g, 0.0f, 1.0f) * 255);
      q[2] = uint8_t(std::clamp(c.b, 0.0f, 1.0f) * 255);
      // Cut pixels keep their stone colour under alpha 0, so texture filtering along the edge does
      // not blend in black.
      q[3] = keep ? 255 : 0;
    }
  return img;
}

// Names carry their extension here, since this family makes both models and an image, and artgen
// picks its loading test by that extension. The flag passed to a two-variant function must match
// the file name beside it; the function picks its internal name by the same flag.
void map_models(Emit& out) {
  auto put = [&](const std::string& name, std::string bytes) { out.push_back({"map/" + name, std::move(bytes)}); };
  put("fort_tower.glb", fort_tower());
  put("fort_wall.glb", fort_wall());
  put("fire_torch.glb", fire_torch());
  put("fire_pit.glb", fire_pit());
  put("fire_brazier.glb", fire_brazier());
  put("camp_tent.glb", camp_tent());
  put("camp_well.glb", camp_well());
  put("camp_cart.glb", camp_cart());
  put("ruin_column.glb", ruin_column(false));
  put("ruin_column_broken.glb", ruin_column(true));
  put("ruin_arch.glb", ruin_arch(false));
  put("ruin_arch_fallen.glb", ruin_arch(true));
  put("ruin_statue.glb", ruin_statue(false));
  put("ruin_statue_broken.glb", ruin_statue(true));
  put("ruin_drums.glb", ruin_drums());
  put("canyon_arch.glb", canyon_arch());
  put("canyon_hoodoo.glb", canyon_hoodoo());
  put("canyon_skeleton.glb", canyon_skeleton());
  put("canyon_crystal_a.glb", canyon_crystal(false));
  put("canyon_crystal_b.glb", canyon_crystal(true));
  put("marsh_tree_a.glb", marsh_tree(false));
  put("marsh_tree_b.glb", marsh_tree(true));
  put("marsh_wreck.glb", marsh_wreck());
  put("marsh_salt.glb", marsh_salt());
  put("souq_fountain.glb", souq_fountain());
  put("ground_brine.glb", ground_brine());
  put("caravan_trough.glb", caravan_trough());
  put("caravan_bones.glb", caravan_bones());
  put("caravan_bush_a.glb", caravan_bush(false));
  put("caravan_bush_b.glb", caravan_bush(true));
  put("caravan_ruin_a.glb", caravan_ruin(false));
  put("caravan_ruin_b.glb", caravan_ruin(true));
  put("fort_floor.png", encode_png(fort_floor()));
}

Register reg("map_models", map_models);

}  // namespace

}  // namespace artgen
