// Fighter gear and boss pieces of assets/trail/: the weapons, the drum, the
// two tinted head pieces, and the crowns, pauldrons, capes and arms of the
// three bosses. Hand items lie along +z from the grip.
#include <cmath>

#include "core/qmath.hpp"
#include "tools/artgen/shapes.hpp"

namespace artgen {

using namespace qv;

namespace {


// The parts are given tint slot names in place of fixed colours. The jewel sits at z 0.33 and the
// hanging band at z -0.3, so the head faces +z.
std::string turban() {
  Piece p("gear_turban");
  p.tint("tint_main", cyl(0.3f, 0.31f, 0.16f, 12), at({0, -0.06f, 0}));
  p.tint("tint_main", ball(0.32f, 12, 6), at({0, 0.06f, -0.01f}, {}, {1.0f, 0.72f, 1.0f}));
  p.tint("tint_main", ring(0.24f, 0.36f, 14, 4), at({0, 0.0f, 0}, {-8, 0, 0}, {1, 1.4f, 1}));
  p.tint("tint_band", ring(0.29f, 0.335f, 14, 4), at({0, -0.1f, 0}));
  p.tint("tint_band", box(0.12f, 0.3f, 0.05f), at({0.06f, -0.2f, -0.3f}, {10, 0, 8}));
  p.tint("tint_jewel", ball(0.06f, 8, 4), at({0, -0.06f, 0.33f}));
  p.tint("tint_jewel", prism(0.1f, 0.14f, 0.03f), at({0, 0.04f, 0.33f}));
  return p.bytes();
}

// The slots differ from the turban's: main, band and main_dark here, main, band and jewel there.
// Whoever fills the tints has to allow for either set.
std::string helmet() {
  Piece p("gear_helmet");
  p.tint("tint_main", cyl(0.3f, 0.32f, 0.22f, 12), at({0, -0.09f, 0}));
  p.tint("tint_main", ball(0.3f, 12, 6), at({0, 0.02f, 0}, {}, {1.0f, 0.85f, 1.0f}));
  p.tint("tint_band", ring(0.3f, 0.355f, 14, 4), at({0, -0.19f, 0}));
  p.tint("tint_band", cyl(0, 0.06f, 0.2f, 6), at({0, 0.35f, 0}));
  p.tint("tint_main_dark", box(0.06f, 0.22f, 0.06f), at({0, -0.16f, 0.32f}));
  for (float s : {1.0f, -1.0f}) p.tint("tint_main_dark", box(0.05f, 0.2f, 0.18f), at({0.3f * s, -0.22f, 0.08f}));
  return p.bytes();
}

std::string spear() {
  Piece p("gear_spear");
  pole(p, 2.3f, 0.7f, 0.035f, hex("#7A4E2A"));
  // Turning the cone 90 degrees about x points its +y tip along +z. It is 0.36 long and centred at
  // 1.78, so it runs from z 1.6 to 1.96 and starts inside the collar, which covers 1.51 to 1.61.
  p.add(cyl(0, 0.09f, 0.36f, 6), at({0, 0, 1.78f}, {90, 0, 0}), hex("#D6DCE4"));
  p.add(cyl(0.06f, 0.05f, 0.1f, 6), at({0, 0, 1.56f}, {90, 0, 0}), hex("#F2C14E"));
  p.add(box(0.02f, 0.24f, 0.14f), at({0, -0.12f, 1.5f}, {20, 0, 0}), hex("#E9EEF5"));
  return p.bytes();
}

std::string stick() {
  Piece p("gear_stick");
  pole(p, 0.55f, 0.08f, 0.025f, hex("#8A5A34"));
  p.add(ball(0.07f, 8, 4), at({0, 0, 0.48f}), hex("#F3EAD6"));
  return p.bytes();
}

std::string hammer() {
  Piece p("gear_hammer");
  pole(p, 1.1f, 0.25f, 0.045f, hex("#5A3A22"));
  p.add(box(0.48f, 0.26f, 0.28f), at({0, 0, 0.78f}), hex("#5A5E66"));
  // The band is 0.02 larger than the head in x and z, so it stands 0.01 proud on those sides and
  // does not share a plane with them.
  p.add(box(0.5f, 0.08f, 0.3f), at({0, 0, 0.78f}), hex("#FF8A2A"));
  p.add(box(0.1f, 0.2f, 0.2f), at({0.28f, 0, 0.78f}), hex("#3A3F4A"));
  return p.bytes();
}

std::string pot() {
  Piece p("gear_pot");
  p.add(ball(0.17f, 10, 5), at({0, 0.06f, 0.1f}), hex("#B8642E"));
  p.add(cyl(0.07f, 0.09f, 0.1f, 8), at({0, 0.24f, 0.1f}), hex("#8A4A22"));
  p.add(ring(0.12f, 0.18f, 10, 3), at({0, 0.06f, 0.1f}), hex("#2A2224"));
  // The flame spans y 0.27 to 0.45 and starts 0.02 below the top of the neck at 0.29, which leaves
  // no gap when the pot is seen from the side.
  p.glow(cyl(0, 0.06f, 0.18f, 5), at({0, 0.36f, 0.1f}), hex("#FF7A2A"), 2.4f);
  return p.bytes();
}

std::string drum() {
  Piece p("gear_drum");
  p.add(cyl(0.3f, 0.3f, 0.34f, 12), at({0, 0, 0}), hex("#C8743A"));
  p.add(cyl(0.31f, 0.31f, 0.04f, 12), at({0, 0.17f, 0}), hex("#1E9C96"));
  p.add(cyl(0.31f, 0.31f, 0.04f, 12), at({0, -0.17f, 0}), hex("#1E9C96"));
  // The skin's top lies at y 0.195, just above the rim's 0.19, so it stays visible. Only the +y
  // end has a skin.
  p.add(cyl(0.28f, 0.28f, 0.01f, 12), at({0, 0.19f, 0}), hex("#F3EAD6"));
  for (int i = 0; i < 6; ++i) {
    // Sine goes to x and cosine to z, so angle 0 is +z and a yaw by the same angle turns the strip
    // to face outward. For i = 1 the strip stands at x 0.264, z 0.153, turned 60 degrees.
    float a = 2 * qv::m::PI_F * float(i) / 6.0f;
    p.add(box(0.03f, 0.3f, 0.03f), at({std::sin(a) * 0.305f, 0, std::cos(a) * 0.305f}, {0, glm::degrees(a), 12}), hex("#F7D070"));
  }
  return p.bytes();
}

// ---- bosses ----
struct Boss {
  // Prefix of the piece names, and the text crown() compares to pick its shape. The output paths
  // are spelled out separately in the registration below, so a renamed kind has to be changed
  // there too.
  const char* kind;
  Color main, accent, dark, glow;
};
// The registration below picks bosses by index: 0 guard, 1 witch, 2 king. Keep this order, or
// pieces come out in another boss's colours.
const Boss kBosses[] = {{"guard", hex("#3A8A7A"), hex("#E8D8A0"), hex("#1E3A34"), hex("#3DDFC0")},
                        {"witch", hex("#3A2A6A"), hex("#C0D0F8"), hex("#1A1236"), hex("#6FB8FF")},
                        {"king", hex("#8A1E1A"), hex("#FFC531"), hex("#3A0E0C"), hex("#FF7A1E")}};

std::string crown(const Boss& b) {
  Piece p(std::string(b.kind) + "_crown");
  p.add(cyl(0.33f, 0.31f, 0.16f, 12), at({0, 0.0f, 0}), b.accent);
  // Wrapping kind in std::string makes == compare the text; on a bare const char* it would compare
  // pointers. The witch gets 5 spikes and the others 7, with 0.4 against 0.26 in the call below.
  int n = std::string(b.kind) == "witch" ? 5 : 7;
  spikes(p, {0, 0.14f, 0}, 0.29f, n, std::string(b.kind) == "witch" ? 0.4f : 0.26f, 6, b.accent);
  for (int i = 0; i < 3; ++i) {
    // Three gems at -40, 0 and 40 degrees from +z, so they all sit on the front of the band.
    float a = glm::radians(-40.0f + 40.0f * float(i));
    p.glow(ball(0.045f, 6, 3), at({std::sin(a) * 0.33f, 0.01f, std::cos(a) * 0.33f}), b.glow, 2.2f);
  }
  return p.bytes();
}

// The negative turns about z make the dome and plate slope down towards +x, and the gem sits on
// that side too. The piece is therefore not symmetrical, and +x is its outer side.
std::string pauldron(const Boss& b) {
  Piece p(std::string(b.kind) + "_pauldron");
  p.add(ball(0.36f, 10, 5), at({0, 0.1f, 0}, {0, 0, -12}, {1.1f, 0.6f, 1.0f}), b.main);
  p.add(box(0.62f, 0.1f, 0.72f), at({0.06f, -0.06f, 0}, {0, 0, -18}), b.accent);
  spikes(p, {0.02f, 0.24f, 0}, 0.12f, 3, 0.34f, 18, b.dark);
  p.glow(ball(0.06f, 6, 3), at({0.22f, 0.12f, 0.3f}), b.glow, 2.0f);
  return p.bytes();
}

std::string cape(const Boss& b) {
  Piece p(std::string(b.kind) + "_cape");
  p.add(box(1.5f, 0.18f, 0.24f), at({0, 0.3f, 0.06f}), b.accent);
  p.add(box(1.4f, 1.9f, 0.08f), at({0, -0.66f, -0.06f}, {-8, 0, 0}), b.main);
  // The half turn makes the points hang down. Their centres run from x -0.56 to 0.56 in steps of
  // 0.28, and with a width of 0.26 the row ends at 0.69, just inside the 1.4 wide sheet.
  for (int i = 0; i < 5; ++i) p.add(prism(0.26f, 0.22f, 0.08f), at({-0.56f + 0.28f * float(i), -1.68f, -0.2f}, {180 - 8, 0, 0}), b.main);
  p.glow(box(1.42f, 0.06f, 0.09f), at({0, -1.5f, -0.19f}, {-8, 0, 0}), b.glow, 1.6f);
  return p.bytes();
}

std::string collar(const Boss& b) {
  Piece p(std::string(b.kind) + "_collar");
  spikes(p, {0, 0.1f, 0}, 0.42f, 9, 0.42f, 40, b.main);
  p.add(ring(0.3f, 0.48f, 14, 4), at({0, 0.05f, 0}), b.dark);
  p.glow(ring(0.44f, 0.48f, 14, 3), at({0, 0.1f, 0}), b.glow, 1.6f);
  return p.bytes();
}

std::string guard_axe(const Boss& b) {
  Piece p("guard_axe");
  pole(p, 2.0f, 0.6f, 0.05f, b.dark);
  p.add(box(0.06f, 0.7f, 0.5f), at({0, 0.22f, 1.15f}), hex("#C9D0D8"));
  p.add(prism(0.06f, 0.3f, 0.5f), at({0, 0.7f, 1.15f}), hex("#C9D0D8"));
  p.add(box(0.1f, 0.12f, 0.22f), at({0, -0.1f, 1.15f}), b.accent);
  // The glowing edge covers z 1.39 to 1.43 while the blade ends at 1.40, so it is sunk 0.01 into
  // the metal and shows in front of it. It is also 0.01 thicker than the blade, so it can be seen
  // from both flat sides.
  p.glow(box(0.07f, 0.64f, 0.04f), at({0, 0.25f, 1.41f}), b.glow, 2.0f);
  return p.bytes();
}

std::string witch_staff(const Boss& b) {
  Piece p("witch_staff");
  pole(p, 2.1f, 0.7f, 0.05f, b.dark);
  p.add(ring(0.12f, 0.26f, 12, 4), at({0, 0, 1.5f}, {90, 0, 0}), b.accent);
  spikes(p, {0, 0, 1.5f}, 0.2f, 5, 0.2f, 90, b.accent);
  // The ball's radius of 0.13 is slightly more than the ring's inner 0.12, so the two touch and
  // the ball does not float.
  p.glow(ball(0.13f, 8, 4), at({0, 0, 1.5f}), b.glow, 2.6f);
  return p.bytes();
}

std::string king_blade(const Boss& b) {
  Piece p("king_blade");
  blade(p, 1.5f, 0.2f, hex("#D6DCE4"), b.accent, b.dark);
  p.glow(box(0.05f, 0.035f, 1.3f), at({0, 0, 0.85f}), b.glow, 2.0f);
  return p.bytes();
}

// Constructing this object at start-up adds the family to the registry; the lambda runs when
// artgen asks for its files. The order of the put calls is free, since artgen sorts the result by
// path.
Register reg("gear", [](Emit& out) {
  auto put = [&](const char* n, std::string bytes) { out.push_back({std::string("trail/") + n + ".glb", std::move(bytes)}); };
  put("gear_spear", spear());
  put("gear_stick", stick());
  put("gear_hammer", hammer());
  put("gear_pot", pot());
  put("gear_drum", drum());
  put("gear_turban", turban());
  put("gear_helmet", helmet());
  const Boss& g = kBosses[0];
  const Boss& w = kBosses[1];
  const Boss& k = kBosses[2];
  put("guard_axe", guard_axe(g));
  put("guard_crown", crown(g));
  put("guard_pauldron", pauldron(g));
  put("guard_cape", cape(g));
  put("witch_staff", witch_staff(w));
  put("witch_crown", crown(w));
  put("witch_collar", collar(w));
  put("witch_cape", cape(w));
  put("king_blade", king_blade(k));
  put("king_crown", crown(k));
  put("king_pauldron", pauldron(k));
  put("king_cape", cape(k));
});

}  // namespace

}  // namespace artgen
