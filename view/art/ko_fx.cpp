/*
 * Builds bursts and trails as plain lists of Entry values and then hands them to an Fx. play() and
 * trail() check the id and the distance, get a list from recipe() or trail_bits(), and pass it to
 * _make(), which places the whole list or nothing. The builders touch no pool, but they draw from
 * the process-wide generator, so two calls with equal arguments give different spreads. Sizes
 * written in a builder are scaled once more after it has run, so they are not final.
 */
#include "view/art/ko_fx.hpp"

#include <algorithm>
#include <cmath>

#include "core/hash.hpp"
#include "core/qmath.hpp"
#include "core/rng.hpp"
#include "view/art/sparks.hpp"

namespace qv {

namespace {

float rand(float a, float b) { return float(Rng::unseeded().randf_range(a, b)); }
float ang() { return float(Rng::unseeded().randf() * m::TAU_F); }
glm::vec3 dir(float a) { return {std::cos(a), 0.0f, std::sin(a)}; }
using E = KoFx::Entry;
using O = Fx::Opt;

template <size_t N>
bool among(const std::array<std::string_view, N>& list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Adds 20 entries when big and 11 otherwise, of which only the ring is in the glow layer. All
// places come from g, so the height of at plays no part.
void k_sand(std::vector<E>& L, glm::vec3 at, glm::vec3 g, float s, bool big) {
  L.push_back({true, Fx::RING, g, {}, 0.5f, 0.8f * s, 5.0f * s, {1.0f, 0.9f, 0.68f, 0.8f},
               {.hold = 0, .solid = 0.35f, .held = Fx::FLAT}});
  int m = big ? 6 : 3;
  // Even and odd whirls differ in colour and spin in opposite directions. The jitter of up to 0.5
  // rad is less than the 1.05 rad between six of them, so they stay spread around the circle.
  for (int k = 0; k < m; ++k) {
    glm::vec3 o = dir(m::TAU_F * float(k) / float(m) + rand(0.0f, 0.5f));
    bool even = k % 2 == 0;
    L.push_back({false, Fx::TWIRL, g + 0.7f * s * o + glm::vec3(0, 0.6f, 0),
                 1.6f * s * o + glm::vec3(0, rand(3.0f, 4.6f), 0), rand(0.9f, 1.2f), 0.8f * s, 1.9f * s,
                 even ? Color{0.6f, 0.4f, 0.2f, 0.95f} : Color{1.0f, 0.97f, 0.9f, 0.95f},
                 {.turn = ang(), .spin = even ? 7.0f : -7.0f, .drag = 1.8f, .hold = 0.35f, .held = Fx::UP}});
  }
  m = big ? 8 : 4;
  for (int k = 0; k < m; ++k) {
    glm::vec3 o = dir(m::TAU_F * float(k) / float(m) + rand(0.0f, 0.4f));
    L.push_back({false, k % 2 ? Fx::CLOUD : Fx::PUFF, g + 0.5f * o + glm::vec3(0, 0.4f, 0),
                 s * rand(4.0f, 5.5f) * o + glm::vec3(0, rand(0.4f, 1.2f), 0), rand(0.8f, 1.1f), 0.7f * s,
                 s * rand(1.6f, 2.1f), Fx::PALE.with_alpha(0.85f),
                 {.turn = ang(), .spin = rand(-1.2f, 1.2f), .drag = 2.6f}});
  }
  m = big ? 5 : 3;
  for (int k = 0; k < m; ++k)
    L.push_back({false, Fx::DIRT, g + glm::vec3(0, 0.4f, 0),
                 s * rand(2.0f, 3.5f) * dir(ang()) + glm::vec3(0, rand(4.0f, 6.5f), 0), rand(0.55f, 0.8f),
                 0.4f * s, 0.9f * s, {0.52f, 0.38f, 0.22f, 0.95f},
                 {.turn = ang(), .spin = rand(-3, 3), .grav = 13, .hold = 0.6f}});
  (void)at;
}

void k_gold(std::vector<E>& L, glm::vec3 at, glm::vec3 g, float s, bool big) {
  glm::vec3 c = at + glm::vec3(0, 1.4f, 0);
  L.push_back({true, Fx::FLARE, c, {}, 0.35f, 1.0f * s, 3.0f * s, {1.0f, 0.9f, 0.55f, 1.0f},
               {.turn = ang(), .hold = 0, .solid = 0.4f}});
  if (big)
    L.push_back({true, Fx::GLOW, c, {}, 0.7f, 2.4f, 4.0f, {1.0f, 0.77f, 0.19f, 0.5f}, {.hold = 0, .solid = 0.2f}});
  L.push_back({true, Fx::RING, g, {}, 0.5f, 0.8f * s, 4.2f * s, {1.0f, 0.82f, 0.29f, 0.85f},
               {.hold = 0, .solid = 0.35f, .held = Fx::FLAT}});
  int m = big ? 16 : 8;
  // Odd glints go to the glow layer and even ones to the plain layer, so a big burst of 16 asks
  // for 8 in each. The even ones alternate between two golds through k / 2: k 0 takes the first, k
  // 2 the second, k 4 the first again.
  for (int k = 0; k < m; ++k) {
    glm::vec3 o = dir(ang());
    bool odd = k % 2 == 1;
    Color col = odd ? Color::rgb(0xFFF0A0) : ((k / 2) % 2 == 0 ? Color::rgb(0xFFB000) : Color::rgb(0xE07A00));
    L.push_back({odd, Fx::GLINT, c, s * rand(1.5f, 3.6f) * o + glm::vec3(0, s * rand(5.0f, 8.0f), 0),
                 rand(1.3f, 1.7f), 0.75f * s, 0.45f * s, col,
                 {.turn = ang(), .spin = rand(-6, 6), .grav = 9.0f, .drag = 0.6f, .hold = 0.6f, .solid = 0.45f}});
  }
}

void k_cv_lantern(std::vector<E>& L, glm::vec3 at, glm::vec3 g, float s, bool big) {
  L.push_back({true, Fx::RING, g, {}, 0.6f, 1.0f * s, 4.5f * s, {1.0f, 0.7f, 0.35f, 0.85f},
               {.hold = 0, .solid = 0.35f, .held = Fx::FLAT}});
  if (big) {
    L.push_back({true, Fx::GLOW, g + glm::vec3(0, 0.2f, 0), {}, 0.6f, 2.5f, 3.6f, {1.0f, 0.62f, 0.25f, 0.5f},
                 {.hold = 0.1f, .solid = 0.2f, .held = Fx::FLAT}});
    for (int k = 0; k < 2; ++k)
      L.push_back({false, Fx::CLOUD, at + glm::vec3(rand(-0.6f, 0.6f), 0.8f, rand(-0.6f, 0.6f)),
                   {0, rand(1.0f, 1.6f), 0}, 1.4f, 1.0f, 2.2f, {0.42f, 0.36f, 0.62f, 0.45f},
                   {.turn = ang(), .spin = 0.6f, .drag = 0.8f}});
  }
  int m = big ? 6 : 3;
  for (int k = 0; k < m; ++k) {
    // Each light is a small bright core in the glow layer over a wider orange halo in the plain
    // one. Place, velocity, life and wait are drawn once and used for both, and drag is equal too;
    // separate draws would let the core drift out of its halo.
    glm::vec3 o = dir(m::TAU_F * float(k) / float(m) + rand(0.0f, 0.4f));
    glm::vec3 p = at + 0.6f * s * o + glm::vec3(0, 0.9f, 0);
    glm::vec3 v = s * rand(0.5f, 0.9f) * o + glm::vec3(0, rand(1.7f, 2.5f), 0);
    // Lights rise one after another, 0.07 s apart, so the sixth starts at 0.35 s.
    float life = rand(1.8f, 2.2f), wait = 0.07f * float(k);
    L.push_back({true, Fx::GLOW, p, v, life, 0.55f * s, 0.5f * s, {1.0f, 0.88f, 0.62f, 1.0f},
                 {.wait = wait, .drag = 0.3f, .hold = 0.6f, .solid = 0.5f}});
    L.push_back({false, Fx::GLOW, p, v, life, 1.4f * s, 1.3f * s, {0.95f, 0.42f, 0.06f, 0.8f},
                 {.wait = wait, .drag = 0.3f, .hold = 0.6f}});
  }
}

void k_st_whirl(std::vector<E>& L, glm::vec3 at, glm::vec3 g, float s, bool big) {
  L.push_back({true, Fx::RING, g, {}, 0.45f, 0.8f * s, 3.6f * s, {1.0f, 0.88f, 0.68f, 0.7f},
               {.hold = 0, .solid = 0.3f, .held = Fx::FLAT}});
  int m = big ? 3 : 2;
  // Stacks the whirls into a funnel: each is wider, higher and slower in spin than the one below.
  // For k 2 the width is 2.9 s, the height 3.2 s and the spin 6, against 1.5 s, 0.9 s and 9 for k
  // 0.
  for (int k = 0; k < m; ++k) {
    float w = (1.5f + 0.7f * float(k)) * s;
    L.push_back({false, Fx::TWIRL, at + glm::vec3(0, (0.9f + 1.15f * float(k)) * s, 0), {0, 0.3f, 0}, 1.25f, w,
                 1.3f * w, k % 2 == 0 ? Color{0.55f, 0.32f, 0.16f, 0.95f} : Color{1.0f, 0.96f, 0.88f, 0.95f},
                 {.tall = 0.85f, .turn = ang(), .spin = 9.0f - 1.5f * float(k), .hold = 0.5f, .held = Fx::UP}});
  }
  m = big ? 12 : 6;
  for (int k = 0; k < m; ++k) {
    // The divisor is 6 and not m, so the 12 puffs of a big burst go round twice. As each also
    // starts a little higher and 0.03 s later, they form a rising spiral.
    glm::vec3 o = dir(m::TAU_F * float(k) / 6.0f);
    // This is o turned by a quarter in the ground plane: (1, 0, 0) gives (0, 0, 1). Moving mostly
    // along side and only 0.8 outward makes the puffs swirl instead of scatter.
    glm::vec3 side{-o.z, 0, o.x};
    L.push_back({false, k % 2 ? Fx::CLOUD : Fx::PUFF, at + 0.9f * s * o + glm::vec3(0, 0.3f + 0.22f * float(k) * s, 0),
                 4.2f * s * side + 0.8f * o + glm::vec3(0, rand(1.6f, 2.6f), 0), rand(0.8f, 1.1f), 0.6f * s, 1.3f * s,
                 k % 2 == 0 ? Color{0.7f, 0.46f, 0.24f, 0.85f} : Fx::PALE.with_alpha(0.85f),
                 {.wait = 0.03f * float(k), .turn = ang(), .spin = 3.0f, .drag = 1.4f}});
  }
  m = big ? 6 : 3;
  for (int k = 0; k < m; ++k)
    L.push_back({false, Fx::DIRT, at + glm::vec3(0, 0.6f, 0),
                 s * rand(3.0f, 4.5f) * dir(ang()) + glm::vec3(0, rand(3.0f, 5.0f), 0), rand(0.6f, 0.85f),
                 0.35f * s, 0.8f * s, {0.45f, 0.28f, 0.16f, 0.95f},
                 {.turn = ang(), .spin = rand(-4, 4), .grav = 12, .hold = 0.6f}});
}

void k_nt_stars(std::vector<E>& L, glm::vec3 at, glm::vec3 g, float s, bool big) {
  glm::vec3 c = at + glm::vec3(0, 1.1f, 0);
  // G and F are shared by the star, its streak and the closing flare. The flare's place is worked
  // out from them in advance, so they have to change together.
  const float G = 4.0f, F = 0.75f;
  L.push_back({true, Fx::GLOW, c, {}, 0.5f, 2.0f * s, 3.4f * s, {0.61f, 0.78f, 1.0f, 0.55f}, {.hold = 0, .solid = 0.2f}});
  if (big)
    L.push_back({true, Fx::RING, g, {}, 0.45f, 0.8f, 4.0f, {0.8f, 0.88f, 1.0f, 0.8f},
                 {.hold = 0, .solid = 0.35f, .held = Fx::FLAT}});
  int m = big ? 6 : 3;
  for (int k = 0; k < m; ++k) {
    glm::vec3 o = dir(m::TAU_F * float(k) / float(m) + rand(0.0f, 0.5f));
    glm::vec3 v = s * rand(2.5f, 3.6f) * o + glm::vec3(0, s * rand(8.0f, 10.0f), 0);
    bool odd = k % 2 == 1;
    L.push_back({odd, Fx::GLINT, c, v, F, 0.95f * s, 0.6f * s,
                 odd ? Color{0.92f, 0.96f, 1.0f, 1.0f} : Color{0.55f, 0.7f, 1.0f, 1.0f},
                 {.spin = 5.0f, .grav = G, .hold = 0.7f, .solid = 0.5f}});
    // The streak follows the star's path 0.04 s behind it, and with a life of F - 0.05 it ends
    // just before the star does.
    L.push_back({false, Fx::STREAK, c, v, F - 0.05f, 0.4f * s, 0.3f * s, {0.3f, 0.48f, 0.95f, 0.9f},
                 {.wait = 0.04f, .tall = 3.6f, .turn = -std::atan2(v.x, v.y), .grav = G, .hold = 0.4f, .held = Fx::UP}});
    // The flare doesn't move; it waits where the star will be after F seconds. With an upward
    // speed of 10 that is 7.5 - 1.125 = 6.375 above c. The sum leaves out drag, so giving the star
    // any would make the flare open away from it.
    L.push_back({true, Fx::FLARE, c + F * v - glm::vec3(0, 0.5f * G * F * F, 0), {}, 0.3f, 0.4f * s, 1.6f * s,
                 {0.81f, 0.89f, 1.0f, 1.0f}, {.wait = F - 0.04f, .turn = ang(), .hold = 0, .solid = 0.4f}});
  }
}

void k_fire(std::vector<E>& L, glm::vec3 at, glm::vec3, float s, bool big) {
  // The height is 4 times s but at most 4.6, so a big burst at s 1.2 opens at 4.6 instead of 4.8,
  // and a small one at 3.4.
  glm::vec3 top = at + glm::vec3(0, std::min(4.0f * s, 4.6f), 0);
  const float u = 0.25f;
  // The speed is the remaining climb divided by u, so the glint reaches top just as its life ends:
  // 4.0 / 0.25 = 16 when big. It has no gravity or drag, which would make it fall short.
  // Everything after it waits u and so opens on its arrival.
  L.push_back({true, Fx::GLINT, at + glm::vec3(0, 0.6f, 0), {0, (top.y - at.y - 0.6f) / u, 0}, u, 0.7f, 0.5f,
               {1.0f, 0.94f, 0.75f, 1.0f}, {.hold = 0.8f, .solid = 0.5f}});
  L.push_back({true, Fx::FLARE, top, {}, 0.35f, 0.8f * s, 2.6f * s, {1.0f, 0.96f, 0.88f, 1.0f},
               {.wait = u, .turn = ang(), .hold = 0, .solid = 0.45f}});
  L.push_back({true, Fx::RING, top, {}, 0.5f, 0.4f * s, 4.6f * s, {1.0f, 0.48f, 0.63f, 0.85f},
               {.wait = u, .hold = 0, .solid = 0.35f}});
  if (big)
    L.push_back({true, Fx::GLOW, top, {}, 0.8f, 2.0f, 3.8f, {1.0f, 0.48f, 0.63f, 0.45f},
                 {.wait = u, .hold = 0.1f, .solid = 0.2f}});
  const Color pal[3] = {Color::rgb(0xFFB800), Color::rgb(0x0FB8A0), Color::rgb(0xF0407A)};
  int m = big ? 18 : 8;
  for (int k = 0; k < m; ++k) {
    float y = 1.0f - 2.0f * (float(k) + 0.5f) / float(m);
    float rho = std::sqrt(std::max(0.0f, 1.0f - y * y));
    float a = 2.39996f * float(k);
    glm::vec3 o{rho * std::cos(a), y, rho * std::sin(a)};
    // Every third glint is lit and goes to the glow layer, always in a lighter shade of the third
    // colour, as k % 3 is 2 there. The two before it share a plain colour that changes with each
    // group: k 0 and 1 take the first, 3 and 4 the second, 6 and 7 the third.
    bool lit = k % 3 == 2;
    Color col = lit ? pal[k % 3].lightened(0.45f) : pal[(k / 3) % 3];
    L.push_back({lit, Fx::GLINT, top, s * rand(5.0f, 6.2f) * o, rand(1.1f, 1.5f), 0.8f * s, 0.35f * s, col,
                 {.wait = u, .turn = ang(), .spin = rand(-4, 4), .grav = 2.4f, .drag = 2.0f, .hold = 0.6f, .solid = 0.5f}});
  }
}

}  // namespace

bool KoFx::is_ko(std::string_view id) { return among(KOS, id); }
bool KoFx::is_trail(std::string_view id) { return among(TRAILS, id); }

// An id not named here gives the clear colour, not an error.
Color KoFx::tint_of(std::string_view id) {
  if (id == "r_dust") return Color::rgb(0xFFE08A);
  if (id == "r_cv_ember") return Color::rgb(0xFFB45A);
  if (id == "r_st_sand") return Color::rgb(0xE8C98A);
  if (id == "r_nt_star") return Color::rgb(0x9CC8FF);
  if (id == "r_flame") return Color::rgb(0xFF7A3A);
  return Color::clear();
}

float KoFx::still(std::string_view id) {
  if (id == "k_sand") return 0.55f;
  if (id == "k_gold") return 0.5f;
  if (id == "k_cv_lantern" || id == "k_st_whirl") return 0.4f;
  if (id == "k_nt_stars") return 0.6f;
  if (id == "k_fire") return 0.72f;
  return 1.2f;
}

// An id outside KOS gives an empty list, which _make() then refuses. The longest lists, the big
// k_st_whirl and k_fire, have 22 entries, so the reserve spares them any regrowth.
std::vector<KoFx::Entry> KoFx::recipe(std::string_view id, glm::vec3 at, bool big) {
  std::vector<Entry> L;
  if (!is_ko(id)) return L;
  L.reserve(64);
  float s = big ? 1.2f : 0.85f;
  glm::vec3 g{at.x, 0.12f, at.z};
  // The last branch takes whatever is in KOS but not named above it, so a new id there plays as
  // k_fire until it gets a branch of its own.
  if (id == "k_sand") k_sand(L, at, g, s, big);
  else if (id == "k_gold") k_gold(L, at, g, s, big);
  else if (id == "k_cv_lantern") k_cv_lantern(L, at, g, s, big);
  else if (id == "k_st_whirl") k_st_whirl(L, at, g, s, big);
  else if (id == "k_nt_stars") k_nt_stars(L, at, g, s, big);
  else k_fire(L, at, g, s, big);
  // Only widths grow here; places and speeds keep the builder's values. Small bursts shrink twice,
  // through s and through 0.8: a width written as s ends at 0.68 SEEN against 1.2 SEEN for a big
  // one.
  float grow = big ? SEEN : 0.8f * SEEN;
  for (Entry& e : L) {
    e.from *= grow;
    e.to *= grow;
  }
  return L;
}

std::vector<KoFx::Entry> KoFx::trail_bits(std::string_view id, glm::vec3 at, glm::vec2 d) {
  std::vector<Entry> L;
  if (!is_trail(id)) return L;
  glm::vec3 back(0.0f);
  float len = glm::length(d);
  // d holds ground movement as x and z. At a length of 0.01 or less, back stays zero, which avoids
  // dividing by nothing; side and j are then zero too, and the bits start without any sideways
  // spread.
  if (len > 0.01f) back = -glm::vec3(d.x, 0.0f, d.y) / len;
  glm::vec3 side{-back.z, 0.0f, back.x};
  // One draw serves a pair of bits: the first takes +j and the second -j, so they fall on opposite
  // sides of the path.
  glm::vec3 j = side * rand(-0.3f, 0.3f);
  if (id == "r_dust") {
    L.push_back({false, Fx::PUFF, at + j + glm::vec3(0, 0.3f, 0), 1.2f * back + glm::vec3(0, 0.6f, 0), 0.45f, 0.5f,
                 1.1f, {0.98f, 0.78f, 0.3f, 0.85f}, {.turn = ang(), .spin = rand(-2, 2), .drag = 2.0f}});
    L.push_back({false, Fx::GLINT, at - j + glm::vec3(0, rand(0.4f, 0.9f), 0), 0.6f * back + glm::vec3(0, 0.8f, 0),
                 0.4f, 0.55f, 0.25f, Color::rgb(0xE89A00), {.turn = ang(), .spin = 6.0f}});
  } else if (id == "r_cv_ember") {
    // The first ember is plain and darker, the second is lit and paler, so each call asks for one
    // slot in each layer.
    for (int k = 0; k < 2; ++k)
      L.push_back({k == 1, Fx::GLINT, at + side * rand(-0.35f, 0.35f) + glm::vec3(0, rand(0.5f, 1.0f), 0),
                   side * rand(-1.5f, 1.5f) + 0.8f * back + glm::vec3(0, rand(1.8f, 2.8f), 0), rand(0.38f, 0.48f),
                   0.5f, 0.22f, k == 0 ? Color::rgb(0xF07A10) : Color::rgb(0xFFD890),
                   {.turn = ang(), .spin = rand(-6, 6), .grav = 6.0f, .solid = 0.45f}});
  } else if (id == "r_st_sand") {
    L.push_back({false, Fx::CLOUD, at + j + glm::vec3(0, 0.5f, 0),
                 2.6f * back + side * rand(-0.6f, 0.6f) + glm::vec3(0, 0.4f, 0), 0.5f, 0.8f, 1.8f,
                 Fx::PALE.with_alpha(0.85f), {.turn = ang(), .spin = rand(-1.5f, 1.5f), .drag = 3.0f}});
    L.push_back({false, Fx::PUFF, at - j + glm::vec3(0, 0.25f, 0), 1.6f * back + glm::vec3(0, 0.3f, 0), 0.4f, 0.5f,
                 1.2f, {0.66f, 0.46f, 0.26f, 0.9f}, {.turn = ang(), .spin = rand(-2, 2), .drag = 3.0f}});
  } else if (id == "r_nt_star") {
    L.push_back({false, Fx::GLINT, at + j + glm::vec3(0, rand(0.5f, 1.1f), 0),
                 side * rand(-0.6f, 0.6f) + glm::vec3(0, 0.4f, 0), 0.5f, 0.6f, 0.15f, {0.36f, 0.55f, 1.0f, 1.0f},
                 {.turn = ang(), .spin = 6.0f, .hold = 0.3f}});
    L.push_back({true, Fx::FLARE, at - j + glm::vec3(0, rand(0.4f, 0.9f), 0), {0, 0.3f, 0}, 0.25f, 0.3f, 0.6f,
                 {0.61f, 0.78f, 1.0f, 1.0f}, {.turn = ang(), .hold = 0, .solid = 0.3f}});
  } else {
    // Takes any id in TRAILS not named above. The wider, redder flame goes to the plain layer and
    // the narrower, paler one to the glow layer, as the hot core.
    for (int k = 0; k < 2; ++k)
      L.push_back({k == 1, Fx::FLAME, at + side * rand(-0.3f, 0.3f) + glm::vec3(0, 0.45f, 0),
                   0.5f * back + glm::vec3(0, 1.5f, 0), rand(0.36f, 0.45f), k == 0 ? 0.9f : 0.6f, 0.3f,
                   k == 0 ? Color::rgb(0xF04A10) : Color::rgb(0xFFA040),
                   {.tall = 1.3f, .hold = 0.3f, .solid = 0.5f, .held = Fx::UP}});
  }
  // Applies to every trail alike. Lives are stretched by a quarter but end at 0.5 s: 0.36 becomes
  // 0.45, while 0.45 would be 0.56 and is cut to 0.5. Hold is raised to at least 0.45 even where a
  // branch asks for 0, as the r_nt_star flare does.
  for (Entry& e : L) {
    e.from *= 1.3f * SEEN;
    e.to *= 1.3f * SEEN;
    e.life = std::min(0.5f, 1.25f * e.life);
    e.opt.hold = std::max(e.opt.hold, 0.45f);  // no hold given is the default 0.15
  }
  return L;
}

// Both layers are checked before the first bit is placed, so an effect never appears with parts
// missing. A big k_st_whirl needs 1 glow and 21 plain slots; with 280 plain bits alive that makes
// 301, over the limit of 300, and even its ring is left out.
bool KoFx::_make(Fx& fx, const std::vector<Entry>& entries) {
  if (entries.empty()) return false;
  int lit = 0, plain = 0;
  for (const Entry& e : entries) (e.glows ? lit : plain)++;
  if (!fx.room(true, lit) || !fx.room(false, plain)) return false;
  for (const Entry& e : entries) fx.bit(e.glows, e.cell, e.at, e.vel, e.life, e.from, e.to, e.col, e.opt);
  return true;
}

void KoFx::play(Fx* fx, Sparks* sparks, glm::vec3 at, std::string_view id, bool big) {
  // The extra 4 lets a burst through when its centre is slightly out of reach.
  if (!fx || !is_ko(id) || fx->far(at, 4.0f)) return;
  // Sparks come only after the bits have been placed, so a burst refused for lack of room doesn't
  // leave sparks on their own. A null sparks still shows the bits.
  if (!_make(*fx, recipe(id, at, big)) || !sparks) return;
  if (id == "k_gold")
    sparks->burst(at + glm::vec3(0, 1.2f, 0), Color::rgb(0xFFD24A), big ? 10 : 5, 4.0f, 0.7f, 0.22f, 4.0f, 9.0f);
  else if (id == "k_sand")
    sparks->burst(at + glm::vec3(0, 0.6f, 0), Color::rgb(0xC9A46A), big ? 8 : 4, 4.0f, 0.6f, 0.24f, 3.0f, 12.0f);
}

// A null fx, an unknown id, a place out of reach or a full layer each skip this trail without a
// sign to the caller.
void KoFx::trail(Fx* fx, glm::vec3 at, glm::vec2 d, std::string_view id) {
  if (!fx || !is_trail(id) || fx->far(at)) return;
  _make(*fx, trail_bits(id, at, d));
}

// The remainder keeps the result below 997, so different ids can share a value.
int KoFx::seed(std::string_view id) { return int(Hasher().add(id).value() % 997u); }

}  // namespace qv
