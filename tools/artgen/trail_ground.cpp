// The trail ground's models in "trail/": each chapter's props (sandstone
// strata and the oasis marker, ruined columns and the obelisk, basalt and
// ember boulders and shards), the spike plate with its spikes, the fire
// pool's rim and the falling fire ball and rock. A prop of scale 1 fills a
// blocker of radius 1 (0.8 for the ruins); the plate, spikes and rim fill a
// hazard of radius 1, since the game scales them by the hazard's radius.
#include <cmath>
#include <string>

#include "core/qmath.hpp"
#include "core/rng.hpp"
#include "tools/artgen/shapes.hpp"

namespace artgen {

using namespace qv;

namespace {


// Chapter 1: wind-cut sandstone of the oasis.
const Color SAND_A = hex("#E0B97C"), SAND_B = hex("#C99A5B"), SAND_C = hex("#A9773F"), SAND_D = hex("#8A5C2E"),
            TILE = hex("#2E8C9A"), TILE_L = hex("#7CD3D8");
// Chapter 2: pale limestone of the ruins.
const Color LIME_A = hex("#DDD3BA"), LIME_B = hex("#BDB297"), LIME_C = hex("#978C73"), MOSS = hex("#7C8A4A"),
            GILT = hex("#E0B04A");
// Chapter 3: basalt with glowing seams.
const Color BAS_A = hex("#4A4046"), BAS_B = hex("#342C32"), BAS_C = hex("#241E22"), EMBER = hex("#FF6A2A"),
            FLAME = hex("#FFB03A"), HOT = hex("#FFD23F");
const Color IRON = hex("#6E6862"), IRON_D = hex("#4A4440"), STEEL = hex("#C8CCD2");

// Flat layers stacked like strata, each a little smaller and turned, the
// lowest one filling radius `r`.
void strata(Piece& p, float r, int layers, float h, uint64_t seed) {
  Rng rng(seed);
  const Color tones[4] = {SAND_A, SAND_B, SAND_C, SAND_B};
  float y = 0.0f;
  for (int i = 0; i < layers; ++i) {
    const float k = 1.0f - 0.16f * float(i);
    const float lh = h * (0.8f + 0.4f * float(rng.randf()));
    const float turn = float(rng.randf_range(0, 360));
    const float sq = 0.78f + 0.2f * float(rng.randf());
    p.add(cyl(r * k * 0.92f, r * k, lh, 7), at({0.06f * float(i), y + lh * 0.5f, 0}, {0, turn, 0}, {1, 1, sq}),
          tones[i % 4]);
    y += lh;
  }
}

std::string oasis_strata_a() {
  Piece p("oasis_strata_a");
  strata(p, 1.0f, 4, 0.42f, 61);
  p.add(box(0.36f, 0.3f, 0.28f), at({0.7f, 0.15f, 0.55f}, {0, 28, 8}), SAND_D);
  return p.bytes();
}

std::string oasis_strata_b() {
  Piece p("oasis_strata_b");
  // A long ledge and a leaning slab on it.
  strata(p, 0.95f, 3, 0.5f, 62);
  p.add(box(0.9f, 0.22f, 0.5f), at({-0.1f, 1.42f, 0.05f}, {0, 35, 12}), SAND_C);
  p.add(box(0.3f, 0.2f, 0.3f), at({-0.72f, 0.1f, -0.5f}, {0, 12, 0}), SAND_D);
  return p.bytes();
}

// A tall cairn of dressed stones with a tiled cap: the oasis's waymark.
std::string oasis_marker() {
  Piece p("oasis_marker");
  p.add(cyl(0.62f, 0.7f, 0.3f, 8), at({0, 0.15f, 0}), SAND_C);
  p.add(cyl(0.4f, 0.5f, 1.1f, 6), at({0, 0.85f, 0}), SAND_A);
  p.add(box(0.62f, 0.08f, 0.62f), at({0, 1.44f, 0}, {0, 30, 0}), SAND_D);
  p.add(cyl(0.0f, 0.36f, 0.5f, 6), at({0, 1.73f, 0}), TILE);
  p.glow(ball(0.07f, 6, 3), at({0, 2.02f, 0}), TILE_L, 1.4f);
  for (int i = 0; i < 3; ++i) {
    const float a = 2 * m::PI_F * float(i) / 3.0f + 0.4f;
    p.add(box(0.26f, 0.22f, 0.22f), at({0.62f * std::sin(a), 0.11f, 0.62f * std::cos(a)}, {0, glm::degrees(a), 0}),
          SAND_B);
  }
  return p.bytes();
}

// A broken fluted column on its plinth; `tall` leaves more of the shaft.
std::string ruin_column(const char* name, float tall, bool fallen) {
  Piece p(name);
  p.add(box(1.1f, 0.24f, 1.1f), at({0, 0.12f, 0}), LIME_C);
  p.add(box(0.92f, 0.16f, 0.92f), at({0, 0.32f, 0}), LIME_B);
  p.add(cyl(0.42f, 0.46f, tall, 10), at({0, 0.4f + tall * 0.5f, 0}), LIME_A);
  // The break: a tilted stub of the next drum.
  p.add(cyl(0.4f, 0.42f, 0.26f, 10), at({0.04f, 0.52f + tall, 0.02f}, {0, 20, 9}), LIME_B);
  p.add(box(0.24f, 0.1f, 0.3f), at({-0.3f, 0.45f, 0.45f}, {0, 40, 0}), MOSS);
  if (fallen) p.add(cyl(0.36f, 0.36f, 0.7f, 10), at({0.36f, 0.3f, -0.34f}, {0, 60, 90}), LIME_B);
  return p.bytes();
}

// A tapering obelisk with a gilt tip.
std::string ruin_obelisk() {
  Piece p("ruin_obelisk");
  p.add(box(1.1f, 0.3f, 1.1f), at({0, 0.15f, 0}), LIME_C);
  p.add(cyl(0.36f, 0.55f, 2.6f, 4), at({0, 1.6f, 0}, {0, 45, 0}), LIME_A);
  p.add(cyl(0.0f, 0.36f, 0.42f, 4), at({0, 3.11f, 0}, {0, 45, 0}), GILT);
  p.add(box(0.5f, 0.06f, 0.04f), at({0, 1.4f, 0.4f}), LIME_C);
  p.add(box(0.3f, 0.06f, 0.04f), at({0, 1.7f, 0.36f}), LIME_C);
  return p.bytes();
}

// A rough block of basalt made of leaning columns; `seams` glow between them.
std::string ember_basalt(const char* name, uint64_t seed, float tall) {
  Piece p(name);
  Rng rng(seed);
  const Color tones[3] = {BAS_A, BAS_B, BAS_A};
  p.add(cyl(0.9f, 1.0f, 0.3f, 6), at({0, 0.15f, 0}), BAS_C);
  for (int i = 0; i < 5; ++i) {
    const float a = 2 * m::PI_F * float(i) / 5.0f + float(rng.randf()) * 0.5f;
    const float d = i == 0 ? 0.0f : 0.5f;
    const float h = tall * (0.6f + 0.5f * float(rng.randf()));
    const glm::vec3 c(d * std::sin(a), 0.3f + h * 0.5f, d * std::cos(a));
    p.add(cyl(0.3f, 0.36f, h, 6), at(c, {float(rng.randf_range(-6, 6)), glm::degrees(a), 0}), tones[i % 3]);
  }
  p.glow(box(0.05f, 0.5f, 0.05f), at({0.28f, 0.5f, 0.3f}, {0, 30, 0}), EMBER, 1.8f);
  p.glow(box(0.05f, 0.4f, 0.05f), at({-0.32f, 0.45f, -0.2f}, {0, 70, 0}), EMBER, 1.8f);
  return p.bytes();
}

// A rounded boulder cracked with fire.
std::string ember_boulder(const char* name, uint64_t seed, float squash) {
  Piece p(name);
  Rng rng(seed);
  p.add(ball(0.95f, 7, 4), at({0, 0.55f * squash, 0}, {0, float(rng.randf_range(0, 360)), 0}, {1, 0.62f * squash, 0.9f}),
        BAS_A);
  p.add(ball(0.45f, 6, 3), at({0.55f, 0.32f, -0.4f}, {}, {1, 0.8f, 1}), BAS_B);
  for (int i = 0; i < 3; ++i) {
    const float a = float(rng.randf_range(0, 2 * m::PI_F));
    p.glow(box(0.06f, 0.04f, 0.6f), at({0.55f * std::sin(a), 0.7f * squash, 0.55f * std::cos(a)}, {0, glm::degrees(a), 20}),
           i == 0 ? HOT : EMBER, 1.8f);
  }
  return p.bytes();
}

// Jagged shards standing in a cluster.
std::string ember_shards() {
  Piece p("ember_shards_a");
  Rng rng(73);
  p.add(cyl(0.85f, 1.0f, 0.16f, 7), at({0, 0.08f, 0}), BAS_C);
  for (int i = 0; i < 6; ++i) {
    const float a = 2 * m::PI_F * float(i) / 6.0f;
    const float d = i == 0 ? 0.0f : 0.52f;
    const float h = 0.8f + 0.9f * float(rng.randf());
    const glm::vec3 c(d * std::sin(a), h * 0.45f, d * std::cos(a));
    const glm::vec3 tilt(float(rng.randf_range(-18, 18)), glm::degrees(a), float(rng.randf_range(-14, 14)));
    p.add(cyl(0.0f, 0.26f, h, 4), at(c, tilt), i % 2 ? BAS_B : BAS_A);
  }
  p.glow(ball(0.16f, 6, 3), at({0, 0.14f, 0}), EMBER, 2.0f);
  return p.bytes();
}

// ---- hazards --------------------------------------------------------------------

// An iron plate flush with the sand: radius 1, its holes in a ring.
std::string trap_plate() {
  Piece p("trap_plate");
  p.add(cyl(1.0f, 1.0f, 0.06f, 16), at({0, 0.03f, 0}), IRON_D);
  p.add(cyl(0.9f, 0.92f, 0.08f, 16), at({0, 0.04f, 0}), IRON);
  for (int i = 0; i < 8; ++i) {
    const float a = 2 * m::PI_F * float(i) / 8.0f;
    p.add(cyl(0.07f, 0.07f, 0.09f, 5), at({0.6f * std::sin(a), 0.045f, 0.6f * std::cos(a)}), IRON_D.darkened(0.5f));
  }
  p.add(cyl(0.12f, 0.12f, 0.09f, 6), at({0, 0.045f, 0}), IRON_D.darkened(0.5f));
  return p.bytes();
}

// The spikes, 0.6 m tall at scale 1 (the game stretches them to spring):
// an outer ring, an inner ring and one in the middle, all inside radius 1.
std::string trap_spikes() {
  Piece p("trap_spikes");
  for (int i = 0; i < 8; ++i) {
    const float a = 2 * m::PI_F * float(i) / 8.0f;
    p.add(cyl(0.0f, 0.09f, 0.6f, 5), at({0.6f * std::sin(a), 0.3f, 0.6f * std::cos(a)}), STEEL);
  }
  for (int i = 0; i < 4; ++i) {
    const float a = 2 * m::PI_F * (float(i) + 0.5f) / 4.0f;
    p.add(cyl(0.0f, 0.08f, 0.5f, 5), at({0.3f * std::sin(a), 0.25f, 0.3f * std::cos(a)}), STEEL.darkened(0.15f));
  }
  p.add(cyl(0.0f, 0.1f, 0.7f, 5), at({0, 0.35f, 0}), STEEL);
  return p.bytes();
}

// Blackened stones ringing a fire pool of radius 1.
std::string ember_rim() {
  Piece p("ember_rim");
  Rng rng(91);
  constexpr int N = 11;
  for (int i = 0; i < N; ++i) {
    const float a = 2 * m::PI_F * float(i) / float(N) + float(rng.randf()) * 0.2f;
    const float s = 0.16f + 0.1f * float(rng.randf());
    const glm::vec3 c(1.08f * std::sin(a), s * 0.4f, 1.08f * std::cos(a));
    p.add(ball(s, 5, 3), at(c, {0, glm::degrees(a), 0}, {1.3f, 0.7f, 1}), i % 3 ? BAS_B : BAS_A);
    if (i % 4 == 0) p.glow(ball(0.05f, 4, 2), at(c + glm::vec3(0, s * 0.5f, 0)), EMBER, 1.6f);
  }
  return p.bytes();
}

// A burning ball half a metre across, its flames licking upward.
std::string fall_fire() {
  Piece p("fall_fire");
  p.add(ball(0.42f, 8, 5), at({0, 0, 0}), BAS_B);
  p.glow(ball(0.46f, 8, 5), at({0, 0.06f, 0}, {}, {0.9f, 0.8f, 0.9f}), EMBER, 2.2f);
  for (int i = 0; i < 5; ++i) {
    const float a = 2 * m::PI_F * float(i) / 5.0f;
    p.glow(cyl(0.0f, 0.16f, 0.5f, 5), at({0.22f * std::sin(a), 0.38f, 0.22f * std::cos(a)}, {0, glm::degrees(a), 14}),
           i % 2 ? FLAME : HOT, 2.4f);
  }
  return p.bytes();
}

// A rough falling boulder.
std::string fall_rock() {
  Piece p("fall_rock");
  p.add(ball(0.55f, 6, 4), at({0, 0, 0}, {0, 20, 10}, {1, 0.85f, 0.95f}), SAND_D);
  p.add(ball(0.3f, 5, 3), at({0.3f, 0.22f, 0.1f}), SAND_C);
  p.add(ball(0.26f, 5, 3), at({-0.28f, -0.2f, -0.12f}), hex("#6E4A26"));
  return p.bytes();
}

Register reg("trail_ground", [](Emit& out) {
  auto put = [&](const char* name, std::string bytes) { out.push_back({std::string("trail/") + name + ".glb", std::move(bytes)}); };
  put("oasis_strata_a", oasis_strata_a());
  put("oasis_strata_b", oasis_strata_b());
  put("oasis_marker", oasis_marker());
  put("ruin_column_a", ruin_column("ruin_column_a", 1.5f, false));
  put("ruin_column_b", ruin_column("ruin_column_b", 0.7f, true));
  put("ruin_obelisk", ruin_obelisk());
  put("ember_basalt_a", ember_basalt("ember_basalt_a", 81, 1.2f));
  put("ember_basalt_b", ember_basalt("ember_basalt_b", 82, 0.8f));
  put("ember_boulder_a", ember_boulder("ember_boulder_a", 83, 1.0f));
  put("ember_boulder_b", ember_boulder("ember_boulder_b", 84, 0.8f));
  put("ember_shards_a", ember_shards());
  put("trap_plate", trap_plate());
  put("trap_spikes", trap_spikes());
  put("ember_rim", ember_rim());
  put("fall_fire", fall_fire());
  put("fall_rock", fall_rock());
});

}  // namespace

}  // namespace artgen
