// The character clips, keyed as poses. Arms and legs hang down at rest; a
// negative turn about x swings a limb forward, the chest's positive x leans
// it forward, its positive y turns it to its left. Weapons point along the
// hand's +z, so a raised arm holds the blade up.
#include "tools/artgen/clips.hpp"

#include <map>

#include "core/qmath.hpp"

namespace artgen {

using namespace qv;

namespace {

using P = std::map<std::string, glm::vec3>;

// The turns are radians about x, y and z. Leaving out y and z makes a pure swing about x, so
// v(-0.15f) is a small forward bend.
glm::vec3 v(float x, float y = 0, float z = 0) { return {x, y, z}; }

// Merges poses: later entries win.
P operator+(P a, const P& b) {
  // The whole vector is replaced, not each axis. GUARD_1H has chest (0.08, -0.15, 0), and adding
  // {"chest", v(0.2f)} gives (0.2, 0, 0), so the sideways turn is lost unless the new entry
  // repeats it. Bones that b leaves out keep a's value.
  for (const auto& [k, e] : b) a[k] = e;
  return a;
}

// Outward is positive z for the left arm and negative z for the right, so mirrored poses flip the
// sign of z and keep that of x. Only arm bones are listed, which lets this merge with CROUCH in
// either order.
const P RELAXED = {{"upperarm.l", v(0, 0, 0.14f)}, {"upperarm.r", v(0, 0, -0.14f)}, {"lowerarm.l", v(-0.15f)},
                   {"lowerarm.r", v(-0.25f)}, {"hand.r", v(-0.8f)}};
// Knees bent, feet apart: the base of every fighting pose.
const P CROUCH = {{"upperleg.l", v(-0.25f, 0, 0.08f)}, {"upperleg.r", v(-0.25f, 0, -0.08f)},
                  {"lowerleg.l", v(0.4f)}, {"lowerleg.r", v(0.4f)}, {"foot.l", v(-0.15f)}, {"foot.r", v(-0.15f)}};
// The hip offset that goes with CROUCH: bending the legs does not lower the body by itself. Clips
// scale it for deeper stances, so LOW * 2.4f drops the hips by 0.144.
const glm::vec3 LOW(0, -0.06f, 0);
// Built from CROUCH while the program's globals are being initialised, which runs top to bottom
// within a file. CROUCH must therefore stay above every pose that merges it.
const P GUARD_1H = CROUCH + P{{"upperarm.r", v(-0.5f, 0, -0.15f)}, {"lowerarm.r", v(-0.7f)}, {"hand.r", v(-0.2f)},
                              {"upperarm.l", v(-0.3f, 0, 0.3f)}, {"lowerarm.l", v(-0.9f)}, {"chest", v(0.08f, -0.15f)}};
// The left upper arm turns inward here (z -0.35, against +0.3 in GUARD_1H), which brings the left
// hand over to the weapon held in the right.
const P GUARD_2H = CROUCH + P{{"upperarm.r", v(-0.7f, 0, -0.1f)}, {"lowerarm.r", v(-0.9f)}, {"hand.r", v(-0.2f)},
                              {"upperarm.l", v(-0.85f, 0, -0.35f)}, {"lowerarm.l", v(-0.9f)}, {"chest", v(0.1f, -0.35f)}};
// The hand's 1.45 undoes the raised arm, since the weapon follows the hand's +z. Adding the x
// turns of chest, upper arm, forearm and hand gives 0.05 - 1.45 - 0.1 + 1.45 = -0.05, so the
// weapon points almost level. Change one of them and the hand must make up for it.
const P AIM = CROUCH + P{{"upperarm.r", v(-1.45f, 0, 0.1f)}, {"lowerarm.r", v(-0.1f)}, {"hand.r", v(1.45f)},
                         {"upperarm.l", v(-1.25f, 0, -0.5f)}, {"lowerarm.l", v(-0.55f)}, {"chest", v(0.05f, -0.2f)},
                         {"head", v(0, 0.15f)}};
// Only the limbs and chest are posed, so this must be keyed together with SIT_LOW or the figure
// sits in mid-air.
const P SIT = {{"upperleg.l", v(-1.45f, 0, 0.25f)}, {"upperleg.r", v(-1.45f, 0, -0.25f)}, {"lowerleg.l", v(1.2f)},
               {"lowerleg.r", v(1.2f)}, {"upperarm.l", v(0.35f, 0, 0.3f)}, {"upperarm.r", v(0.35f, 0, -0.3f)},
               {"lowerarm.l", v(-0.3f)}, {"lowerarm.r", v(-0.3f)}, {"chest", v(0.1f)}};
// Ten times the drop of LOW, and slightly back, to take the hips from standing height down to the
// floor pose.
const glm::vec3 SIT_LOW(0, -0.6f, -0.05f);

// Wraps the builder so that a clip can be written as one chain of keys.
struct Clip {
  ClipBuilder b;
  Clip(const char* n, float len, bool loop = false) : b(n, len, loop) {}
  // Returns the same clip so that calls chain. Without a hips argument the offset is zero, which
  // suits upright poses, while crouched ones need LOW passed each time. Every clip below starts
  // with a key at 0, lists its times in rising order and ends with a key at its full length.
  Clip& k(float t, const P& p, glm::vec3 hips = glm::vec3(0)) {
    b.key(t, p, hips);
    return *this;
  }
};

// Builds the whole list afresh on each call. The clip helper returns a reference into c, and the
// next emplace_back may move the elements, so each chain has to finish within its own statement
// and the reference must not be kept.
std::vector<Clip> make() {
  std::vector<Clip> c;
  auto clip = [&](const char* n, float len, bool loop = false) -> Clip& { return c.emplace_back(n, len, loop); };

  // ---- loops ----
  clip("Idle", 2.0f, true)
      .k(0, RELAXED)
      .k(1.0f, RELAXED + P{{"chest", v(-0.04f)}, {"head", v(0.03f, 0.12f)}, {"upperarm.l", v(0, 0, 0.2f)},
                           {"upperarm.r", v(0, 0, -0.2f)}}, {0, 0.015f, 0})
      .k(2.0f, RELAXED);
  // The middle key repeats the guard's chest turn of -0.15 because the merge would otherwise reset
  // it to zero. The first and last keys match, so the loop closes without a jump.
  clip("Idle_Combat", 1.2f, true).k(0, GUARD_1H, LOW).k(0.6f, GUARD_1H + P{{"chest", v(0.14f, -0.15f)}}, LOW * 1.5f).k(1.2f, GUARD_1H, LOW);
  // A slower breath than the one-handed idle, and the chest also unwinds a little, from -0.35 to
  // -0.3.
  clip("2H_Melee_Idle", 1.6f, true).k(0, GUARD_2H, LOW).k(0.8f, GUARD_2H + P{{"chest", v(0.16f, -0.3f)}}, LOW * 1.6f).k(1.6f, GUARD_2H, LOW);
  // The extra chest lean of 0.03 is not countered at the hand, so the weapon dips slightly with
  // each breath.
  clip("2H_Ranged_Aiming", 1.6f, true).k(0, AIM, LOW).k(0.8f, AIM + P{{"chest", v(0.08f, -0.24f)}}, LOW * 1.3f).k(1.6f, AIM, LOW);
  // Builds a run loop from two mirrored strides. Each arm swings against the leg on its side, and
  // arm_fwd shifts the centre of both swings forward. With arm 0.7 and arm_fwd 0.1, the left arm
  // is at 0.6 (back) and the right at -0.8 (forward) while the left leg leads.
  auto run = [&](const char* n, float len, float stride, float lean, float arm, float arm_fwd) {
    P a = {{"upperleg.l", v(-stride)}, {"upperleg.r", v(stride * 0.8f)}, {"lowerleg.l", v(0.3f)}, {"lowerleg.r", v(1.1f)},
           {"upperarm.l", v(arm - arm_fwd, 0, 0.15f)}, {"upperarm.r", v(-arm - arm_fwd, 0, -0.15f)},
           {"lowerarm.l", v(-0.9f)}, {"lowerarm.r", v(-0.9f)}, {"chest", v(lean, 0.12f)}, {"head", v(-lean * 0.5f)}};
    // The other stride: the x turns change sides and the chest twist changes sign, but each arm
    // keeps its own z so that it stays clear of the body. An edit to one stride needs the same
    // edit here.
    P b = {{"upperleg.r", v(-stride)}, {"upperleg.l", v(stride * 0.8f)}, {"lowerleg.r", v(0.3f)}, {"lowerleg.l", v(1.1f)},
           {"upperarm.r", v(arm - arm_fwd, 0, -0.15f)}, {"upperarm.l", v(-arm - arm_fwd, 0, 0.15f)},
           {"lowerarm.l", v(-0.9f)}, {"lowerarm.r", v(-0.9f)}, {"chest", v(lean, -0.12f)}, {"head", v(-lean * 0.5f)}};
    // The passing pose between strides, used twice per loop: both knees bent, arms at the centre
    // of their swing and the chest untwisted. The head turns back by half the lean to keep the
    // gaze up.
    P mid = {{"lowerleg.l", v(0.9f)}, {"lowerleg.r", v(0.9f)}, {"lowerarm.l", v(-0.9f)}, {"lowerarm.r", v(-0.9f)},
             {"upperarm.l", v(-arm_fwd, 0, 0.15f)}, {"upperarm.r", v(-arm_fwd, 0, -0.15f)}, {"chest", v(lean)},
             {"head", v(-lean * 0.5f)}};
    // Keys sit at quarters of the length, so a 0.66 loop has them at 0, 0.165, 0.33, 0.495 and
    // 0.66. The hips are low on each stride and high on each pass, which gives two bounces per
    // loop, and ending on a closes it.
    clip(n, len, true)
        .k(0, a, {0, -0.04f, 0})
        .k(len * 0.25f, mid, {0, 0.04f, 0})
        .k(len * 0.5f, b, {0, -0.04f, 0})
        .k(len * 0.75f, mid, {0, 0.04f, 0})
        .k(len, a, {0, -0.04f, 0});
  };
  // The upright run, with the widest arm swing of the three.
  run("Running_A", 0.66f, 0.75f, 0.18f, 0.7f, 0.1f);
  // A negative arm_fwd puts both arms behind the body: the upper arms swing between 0.9 and 0.1
  // and never pass in front.
  run("Running_B", 0.6f, 0.9f, 0.38f, 0.4f, -0.5f);
  // The large arm_fwd holds both arms out ahead, swinging only between -0.95 and -1.45.
  run("Running_C", 0.54f, 0.7f, 0.3f, 0.25f, 1.2f);
  {
    // The left leg leads while the left arm goes back. Elbows and right hand come from RELAXED, so
    // the arms hang looser than in the runs.
    P a = RELAXED + P{{"upperleg.l", v(-0.38f)}, {"upperleg.r", v(0.3f)}, {"lowerleg.r", v(0.35f)},
                      {"upperarm.l", v(0.3f, 0, 0.12f)}, {"upperarm.r", v(-0.3f, 0, -0.12f)}};
    // Mirror of a, with the sides swapped and each arm's z sign kept.
    P b = RELAXED + P{{"upperleg.r", v(-0.38f)}, {"upperleg.l", v(0.3f)}, {"lowerleg.l", v(0.35f)},
                      {"upperarm.r", v(0.3f, 0, -0.12f)}, {"upperarm.l", v(-0.3f, 0, 0.12f)}};
    // Both knees bend for the pass, and the arms fall back to their RELAXED angles at the sides.
    P m = RELAXED + P{{"lowerleg.l", v(0.3f)}, {"lowerleg.r", v(0.3f)}};
    // The same low, high, low, high rhythm as the runs, with half their bounce (0.02 against
    // 0.04).
    clip("Walking_A", 1.0f, true).k(0, a, {0, -0.02f, 0}).k(0.25f, m, {0, 0.02f, 0}).k(0.5f, b, {0, -0.02f, 0})
        .k(0.75f, m, {0, 0.02f, 0}).k(1.0f, a, {0, -0.02f, 0});
  }

  // ---- one-handed strikes: wind-up, strike, follow-through, recover ----
  const P& G = GUARD_1H;
  // In this and the following strikes each key starts again from the guard, so a bone that a key
  // does not name returns to its guard angle instead of holding the last one. Here the arm goes
  // from raised and outward (z -0.9) to low and across the body (z 0.75), while the chest unwinds
  // from -0.6 to 0.7.
  clip("1H_Melee_Attack_Slice_Diagonal", 0.9f)
      .k(0, G, LOW)
      .k(0.3f, G + P{{"upperarm.r", v(-2.5f, 0, -0.9f)}, {"lowerarm.r", v(-0.6f)}, {"hand.r", v(-0.3f)}, {"chest", v(-0.05f, -0.6f)}}, LOW)
      .k(0.42f, G + P{{"upperarm.r", v(-1.5f, 0, 0.2f)}, {"lowerarm.r", v(-0.2f)}, {"hand.r", v(0.3f)}, {"chest", v(0.2f, 0.1f)}}, LOW * 1.5f)
      .k(0.55f, G + P{{"upperarm.r", v(-0.6f, 0, 0.75f)}, {"lowerarm.r", v(-0.3f)}, {"hand.r", v(0.6f)}, {"chest", v(0.3f, 0.7f)}}, LOW * 2.0f)
      .k(0.9f, G, LOW);
  // The swing is almost purely about x, from -2.9 overhead to -0.7, and the force comes from the
  // chest folding forward and the hips dropping to -0.144.
  clip("1H_Melee_Attack_Chop", 0.8f)
      .k(0, G, LOW)
      .k(0.28f, G + P{{"upperarm.r", v(-2.9f, 0, -0.15f)}, {"lowerarm.r", v(-1.0f)}, {"hand.r", v(-0.4f)}, {"chest", v(-0.15f, -0.2f)}}, LOW)
      .k(0.4f, G + P{{"upperarm.r", v(-1.7f, 0, -0.05f)}, {"lowerarm.r", v(-0.2f)}, {"hand.r", v(0.2f)}, {"chest", v(0.2f)}}, LOW * 1.6f)
      .k(0.5f, G + P{{"upperarm.r", v(-0.7f)}, {"lowerarm.r", v(-0.1f)}, {"hand.r", v(0.6f)}, {"chest", v(0.38f, 0.1f)}}, LOW * 2.4f)
      .k(0.8f, G, LOW);
  // The upper arm stays near -1.5, about shoulder height, and the cut comes from its y turn, -1.2
  // to 1.1. The hand's turn of about 1.2 lays the blade forward; without it the blade would stand
  // upright.
  clip("1H_Melee_Attack_Slice_Horizontal", 0.9f)
      .k(0, G, LOW)
      .k(0.3f, G + P{{"upperarm.r", v(-1.5f, -1.2f)}, {"lowerarm.r", v(-0.3f)}, {"hand.r", v(1.2f)}, {"chest", v(0.05f, -0.8f)}}, LOW)
      .k(0.42f, G + P{{"upperarm.r", v(-1.5f, -0.1f)}, {"lowerarm.r", v(-0.1f)}, {"hand.r", v(1.3f)}, {"chest", v(0.1f, 0)}}, LOW * 1.5f)
      .k(0.54f, G + P{{"upperarm.r", v(-1.45f, 1.1f)}, {"lowerarm.r", v(-0.3f)}, {"hand.r", v(1.2f)}, {"chest", v(0.12f, 0.8f)}}, LOW * 1.8f)
      .k(0.9f, G, LOW);
  // The hand turn changes with the arm to keep the blade level. In the wind-up 0.35 - 1.6 + 1.3
  // leaves 0.05, and in the thrust -1.5 - 0.05 + 1.5 leaves -0.05. The z added to the hips is the
  // lunge, and it is gone again by the last key.
  clip("1H_Melee_Attack_Stab", 0.7f)
      .k(0, G, LOW)
      .k(0.25f, G + P{{"upperarm.r", v(0.35f, 0, -0.25f)}, {"lowerarm.r", v(-1.6f)}, {"hand.r", v(1.3f)}, {"chest", v(0, -0.5f)}}, LOW)
      .k(0.36f, G + P{{"upperarm.r", v(-1.5f, 0.1f)}, {"lowerarm.r", v(-0.05f)}, {"hand.r", v(1.5f)}, {"chest", v(0.2f, 0.35f)}}, LOW * 1.5f + glm::vec3(0, 0, 0.1f))
      .k(0.46f, G + P{{"upperarm.r", v(-1.55f, 0.2f)}, {"lowerarm.r", v(0)}, {"hand.r", v(1.5f)}, {"chest", v(0.25f, 0.4f)}}, LOW * 1.6f + glm::vec3(0, 0, 0.14f))
      .k(0.7f, G, LOW);
  // The jump itself is in the hip offsets: down to -0.22, up to 0.4, then a landing at -0.25 that
  // is 0.25 forward. The last key brings the hips back to the guard's place.
  clip("1H_Melee_Attack_Jump_Chop", 1.2f)
      .k(0, G, LOW)
      .k(0.25f, G + CROUCH + P{{"lowerleg.l", v(1.0f)}, {"lowerleg.r", v(1.0f)}, {"upperleg.l", v(-0.8f)}, {"upperleg.r", v(-0.8f)},
                               {"upperarm.r", v(-0.3f, 0, -0.6f)}}, {0, -0.22f, 0})
      .k(0.5f, G + P{{"upperarm.r", v(-3.0f)}, {"lowerarm.r", v(-0.9f)}, {"upperarm.l", v(-2.6f, 0, 0.4f)}, {"chest", v(-0.2f)},
                     {"upperleg.l", v(-0.6f)}, {"lowerleg.l", v(0.9f)}, {"upperleg.r", v(-0.2f)}, {"lowerleg.r", v(0.6f)}}, {0, 0.4f, 0.1f})
      .k(0.68f, G + P{{"upperarm.r", v(-0.6f)}, {"lowerarm.r", v(0)}, {"hand.r", v(0.6f)}, {"chest", v(0.5f)},
                      {"upperleg.l", v(-0.9f)}, {"lowerleg.l", v(1.1f)}, {"upperleg.r", v(-0.9f)}, {"lowerleg.r", v(1.1f)}}, {0, -0.25f, 0.25f})
      .k(1.2f, G, LOW);

  // ---- two-handed strikes ----
  const P& H = GUARD_2H;
  // Both arms are keyed in step so that the left hand stays with the weapon. Leaving one out of a
  // key would send it back to the guard angle and part the hands.
  clip("2H_Melee_Attack_Chop", 1.0f)
      .k(0, H, LOW)
      .k(0.35f, H + P{{"upperarm.r", v(-2.9f, 0, 0.1f)}, {"lowerarm.r", v(-1.1f)}, {"upperarm.l", v(-2.8f, 0, -0.4f)},
                      {"lowerarm.l", v(-1.1f)}, {"chest", v(-0.2f, -0.1f)}}, LOW)
      .k(0.5f, H + P{{"upperarm.r", v(-1.6f, 0, 0.1f)}, {"lowerarm.r", v(-0.3f)}, {"hand.r", v(0.3f)}, {"upperarm.l", v(-1.6f, 0, -0.4f)},
                     {"lowerarm.l", v(-0.4f)}, {"chest", v(0.3f)}}, LOW * 2.0f)
      .k(0.62f, H + P{{"upperarm.r", v(-0.6f, 0, 0.1f)}, {"lowerarm.r", v(-0.2f)}, {"hand.r", v(0.7f)}, {"upperarm.l", v(-0.7f, 0, -0.45f)},
                      {"lowerarm.l", v(-0.3f)}, {"chest", v(0.55f)}}, LOW * 3.0f)
      .k(1.0f, H, LOW);
  // The two arms sweep in y together, from about -1 to above 1, and the chest turns the same way,
  // -1.0 to 0.9, to widen the arc.
  clip("2H_Melee_Attack_Slice", 1.0f)
      .k(0, H, LOW)
      .k(0.35f, H + P{{"upperarm.r", v(-1.4f, -1.3f)}, {"lowerarm.r", v(-0.3f)}, {"hand.r", v(1.1f)}, {"upperarm.l", v(-1.3f, -1.0f, -0.4f)},
                      {"chest", v(0.05f, -1.0f)}}, LOW)
      .k(0.5f, H + P{{"upperarm.r", v(-1.5f, 0)}, {"lowerarm.r", v(-0.1f)}, {"hand.r", v(1.3f)}, {"upperarm.l", v(-1.4f, 0.1f, -0.5f)},
                     {"chest", v(0.1f, 0)}}, LOW * 1.8f)
      .k(0.64f, H + P{{"upperarm.r", v(-1.4f, 1.2f)}, {"lowerarm.r", v(-0.3f)}, {"hand.r", v(1.1f)}, {"upperarm.l", v(-1.2f, 1.3f, -0.3f)},
                      {"chest", v(0.15f, 0.9f)}}, LOW * 2.2f)
      .k(1.0f, H, LOW);
  // As in the one-handed stab, the right hand cancels the arm's pitch: 0.3 - 1.5 + 1.3 is 0.1
  // drawn back, and -1.45 - 0.05 + 1.45 is -0.05 at full reach.
  clip("2H_Melee_Attack_Stab", 0.8f)
      .k(0, H, LOW)
      .k(0.28f, H + P{{"upperarm.r", v(0.3f, 0, -0.2f)}, {"lowerarm.r", v(-1.5f)}, {"hand.r", v(1.3f)}, {"upperarm.l", v(-0.6f, 0, -0.3f)},
                      {"lowerarm.l", v(-0.8f)}, {"chest", v(-0.05f, -0.5f)}}, LOW)
      .k(0.4f, H + P{{"upperarm.r", v(-1.3f, 0.2f)}, {"lowerarm.r", v(-0.2f)}, {"hand.r", v(1.35f)}, {"upperarm.l", v(-1.45f, 0, -0.35f)},
                     {"lowerarm.l", v(-0.1f)}, {"chest", v(0.25f, 0.2f)}}, LOW * 1.8f + glm::vec3(0, 0, 0.15f))
      .k(0.5f, H + P{{"upperarm.r", v(-1.45f, 0.25f)}, {"lowerarm.r", v(-0.05f)}, {"hand.r", v(1.45f)}, {"upperarm.l", v(-1.5f, 0, -0.3f)},
                     {"lowerarm.l", v(0)}, {"chest", v(0.3f, 0.3f)}}, LOW * 2.0f + glm::vec3(0, 0, 0.2f))
      .k(0.8f, H, LOW);
  {
    // The arms stay fixed in this pose while the body turns, so it leaves the chest and hips out.
    P out = CROUCH + P{{"upperarm.r", v(-1.5f, -0.4f)}, {"lowerarm.r", v(-0.1f)}, {"hand.r", v(1.3f)}, {"upperarm.l", v(-1.2f, -0.9f, -0.3f)},
                       {"lowerarm.l", v(-0.3f)}};
    // The turn goes on the hips, so legs, chest and weapon come round together.
    auto spin = [&](float a) { return out + P{{"hips", v(0, a)}}; };
    // A short wind-up to 0.6, then one full turn the other way. The widest gap between keys is 0.6
    // + 0.4 pi, about 1.86, which is less than half a turn, so the direction stays unambiguous.
    // The last key says -2 pi and not 0: the facing is the same, but the angles keep falling and
    // do not unwind.
    clip("2H_Melee_Attack_Spin", 1.2f)
        .k(0, H, LOW)
        .k(0.2f, spin(0.6f), LOW * 2.0f)
        .k(0.4f, spin(-qv::m::PI_F * 0.4f), LOW * 2.0f)
        .k(0.6f, spin(-qv::m::PI_F * 0.9f), LOW * 2.0f)
        .k(0.8f, spin(-qv::m::PI_F * 1.4f), LOW * 2.0f)
        .k(0.95f, spin(-qv::m::PI_F * 1.9f), LOW * 1.5f)
        .k(1.2f, H + P{{"hips", v(0, -2 * qv::m::PI_F)}}, LOW);
  }
  // ---- two blades ----
  P D = CROUCH + P{{"upperarm.r", v(-0.5f, 0, -0.2f)}, {"lowerarm.r", v(-0.8f)}, {"upperarm.l", v(-0.5f, 0, 0.2f)},
                   {"lowerarm.l", v(-0.8f)}, {"chest", v(0.1f)}};
  // The arms mirror each other through the sign of z: both open outward to 1.0, then cross in
  // front to 0.7 past the middle.
  clip("Dualwield_Melee_Attack_Slice", 0.8f)
      .k(0, D, LOW)
      .k(0.26f, D + P{{"upperarm.r", v(-2.4f, 0, -1.0f)}, {"upperarm.l", v(-2.4f, 0, 1.0f)}, {"lowerarm.r", v(-0.4f)}, {"lowerarm.l", v(-0.4f)},
                      {"chest", v(-0.1f)}}, LOW)
      .k(0.38f, D + P{{"upperarm.r", v(-1.4f, 0, 0.1f)}, {"upperarm.l", v(-1.4f, 0, -0.1f)}, {"hand.r", v(0.4f)}, {"hand.l", v(0.4f)},
                      {"chest", v(0.2f)}}, LOW * 1.6f)
      .k(0.5f, D + P{{"upperarm.r", v(-0.7f, 0, 0.7f)}, {"upperarm.l", v(-0.7f, 0, -0.7f)}, {"hand.r", v(0.6f)}, {"hand.l", v(0.6f)},
                     {"chest", v(0.35f)}}, LOW * 2.2f)
      .k(0.8f, D, LOW);
  // Two thrusts, right at 0.32 and left at 0.46. While one arm is extended the other is drawn
  // back, and the chest twist flips from 0.35 to -0.35 to drive each side.
  clip("Dualwield_Melee_Attack_Stab", 0.7f)
      .k(0, D, LOW)
      .k(0.2f, D + P{{"upperarm.r", v(0.3f, 0, -0.2f)}, {"lowerarm.r", v(-1.5f)}, {"hand.r", v(1.2f)}, {"chest", v(0, -0.4f)}}, LOW)
      .k(0.32f, D + P{{"upperarm.r", v(-1.5f, 0.15f)}, {"lowerarm.r", v(0)}, {"hand.r", v(1.5f)}, {"upperarm.l", v(0.3f, 0, 0.2f)},
                      {"lowerarm.l", v(-1.5f)}, {"chest", v(0.2f, 0.35f)}}, LOW * 1.6f + glm::vec3(0, 0, 0.1f))
      .k(0.46f, D + P{{"upperarm.l", v(-1.5f, -0.15f)}, {"lowerarm.l", v(0)}, {"hand.l", v(1.5f)}, {"upperarm.r", v(0.2f, 0, -0.2f)},
                      {"lowerarm.r", v(-1.4f)}, {"chest", v(0.2f, -0.35f)}}, LOW * 1.6f + glm::vec3(0, 0, 0.14f))
      .k(0.7f, D, LOW);

  // ---- ranged and spells ----
  clip("2H_Ranged_Shoot", 0.6f)
      .k(0, AIM, LOW)
      .k(0.08f, AIM + P{{"upperarm.r", v(-1.75f, 0, 0.1f)}, {"hand.r", v(1.3f)}, {"chest", v(-0.12f, -0.2f)}, {"head", v(-0.1f, 0.15f)}}, LOW)
      .k(0.25f, AIM + P{{"upperarm.r", v(-1.6f, 0, 0.1f)}, {"chest", v(-0.05f, -0.2f)}}, LOW)
      .k(0.6f, AIM, LOW);
  // Starts and ends on AIM with LOW, as the shot and the aiming loop do, so it can be played
  // between them. The middle keys are built on CROUCH, because the arms must leave the aim while
  // the left one pulls back from -0.7 to 0.3.
  clip("2H_Ranged_Reload", 1.2f)
      .k(0, AIM, LOW)
      .k(0.3f, CROUCH + P{{"upperarm.r", v(-0.5f)}, {"lowerarm.r", v(-0.9f)}, {"hand.r", v(0.6f)}, {"upperarm.l", v(-0.7f, 0, -0.4f)},
                          {"lowerarm.l", v(-1.2f)}, {"chest", v(0.3f, -0.3f)}}, LOW * 1.5f)
      .k(0.65f, CROUCH + P{{"upperarm.r", v(-0.5f)}, {"lowerarm.r", v(-0.9f)}, {"hand.r", v(0.6f)}, {"upperarm.l", v(0.3f, 0, 0.1f)},
                           {"lowerarm.l", v(-1.6f)}, {"chest", v(0.2f, -0.4f)}}, LOW * 1.5f)
      .k(1.2f, AIM, LOW);
  // RELAXED and CROUCH share no bone, so the order of that merge does not matter. The arm comes
  // over from -2.6 to -0.9 as the chest swings from -0.7 to 0.55.
  clip("Throw", 0.9f)
      .k(0, RELAXED + CROUCH, LOW)
      .k(0.32f, CROUCH + P{{"upperarm.r", v(-2.6f, 0, -0.7f)}, {"lowerarm.r", v(-1.4f)}, {"upperarm.l", v(-1.3f, 0, 0.3f)},
                           {"chest", v(-0.15f, -0.7f)}}, LOW)
      .k(0.46f, CROUCH + P{{"upperarm.r", v(-1.9f, 0, 0.1f)}, {"lowerarm.r", v(-0.3f)}, {"upperarm.l", v(-0.4f, 0, 0.4f)},
                           {"chest", v(0.25f, 0.3f)}}, LOW * 1.8f)
      .k(0.58f, CROUCH + P{{"upperarm.r", v(-0.9f, 0, 0.5f)}, {"lowerarm.r", v(-0.2f)}, {"upperarm.l", v(0.2f, 0, 0.3f)},
                           {"chest", v(0.4f, 0.55f)}}, LOW * 2.2f)
      .k(0.9f, RELAXED + CROUCH, LOW);
  // The ready pose that the next three spell clips start and end on, so they can follow one
  // another without a jump.
  P CAST = CROUCH + P{{"upperarm.r", v(-0.8f, 0, -0.2f)}, {"lowerarm.r", v(-0.9f)}, {"hand.r", v(-0.3f)},
                      {"upperarm.l", v(-0.5f, 0, 0.3f)}, {"lowerarm.l", v(-0.8f)}};
  // The left arm reaches out for balance while the right is drawn back. The key at 0.52 no longer
  // names it, so it eases back to its CAST angle.
  clip("Spellcast_Shoot", 0.8f)
      .k(0, CAST, LOW)
      .k(0.28f, CAST + P{{"upperarm.r", v(-0.3f, 0, -0.4f)}, {"lowerarm.r", v(-1.7f)}, {"upperarm.l", v(-1.2f, 0, 0.6f)},
                         {"chest", v(-0.1f, -0.4f)}}, LOW)
      .k(0.4f, CAST + P{{"upperarm.r", v(-1.55f, 0.1f)}, {"lowerarm.r", v(-0.05f)}, {"hand.r", v(0.4f)}, {"upperarm.l", v(-0.3f, 0, 0.5f)},
                        {"chest", v(0.2f, 0.25f)}}, LOW * 1.5f + glm::vec3(0, 0, 0.08f))
      .k(0.52f, CAST + P{{"upperarm.r", v(-1.6f, 0.15f)}, {"lowerarm.r", v(0)}, {"hand.r", v(0.5f)}, {"chest", v(0.25f, 0.3f)}},
         LOW * 1.6f + glm::vec3(0, 0, 0.1f))
      .k(0.8f, CAST, LOW);
  // The hips rise to 0.06 while the arms are held overhead, then fall to -0.12 and move forward as
  // both arms come down at 0.95. That late drop gives the release its weight.
  clip("Spellcast_Long", 1.3f)
      .k(0, CAST, LOW)
      .k(0.4f, CAST + P{{"upperarm.r", v(-2.7f, 0, -0.4f)}, {"lowerarm.r", v(-0.3f)}, {"upperarm.l", v(-2.7f, 0, 0.4f)},
                        {"lowerarm.l", v(-0.3f)}, {"chest", v(-0.2f)}, {"head", v(-0.25f)}}, {0, 0.04f, 0})
      .k(0.75f, CAST + P{{"upperarm.r", v(-2.9f, 0, -0.3f)}, {"lowerarm.r", v(-0.2f)}, {"upperarm.l", v(-2.9f, 0, 0.3f)},
                         {"lowerarm.l", v(-0.2f)}, {"chest", v(-0.25f)}, {"head", v(-0.3f)}}, {0, 0.06f, 0})
      .k(0.95f, CAST + P{{"upperarm.r", v(-1.5f, 0, 0.1f)}, {"lowerarm.r", v(0)}, {"upperarm.l", v(-1.5f, 0, -0.1f)},
                         {"lowerarm.l", v(0)}, {"chest", v(0.3f)}}, LOW * 2.0f + glm::vec3(0, 0, 0.1f))
      .k(1.3f, CAST, LOW);
  // The middle keys build on RELAXED, which carries no leg bend, and the hips rise to match, so
  // the caster stands up out of the crouch to raise the arms.
  clip("Spellcast_Raise", 1.0f)
      .k(0, CAST, LOW)
      .k(0.45f, RELAXED + P{{"upperarm.r", v(-2.8f, 0, -0.5f)}, {"upperarm.l", v(-2.8f, 0, 0.5f)}, {"lowerarm.r", v(-0.2f)},
                            {"lowerarm.l", v(-0.2f)}, {"chest", v(-0.15f)}, {"head", v(-0.3f)}}, {0, 0.05f, 0})
      .k(0.7f, RELAXED + P{{"upperarm.r", v(-2.9f, 0, -0.6f)}, {"upperarm.l", v(-2.9f, 0, 0.6f)}, {"chest", v(-0.2f)},
                           {"head", v(-0.35f)}}, {0, 0.06f, 0})
      .k(1.0f, CAST, LOW);
  {
    P a = RELAXED + P{{"upperarm.r", v(-0.6f, 0, -1.1f)}, {"upperarm.l", v(-0.6f, 0, 1.1f)}, {"lowerarm.r", v(-0.5f)},
                      {"lowerarm.l", v(-0.5f)}, {"chest", v(-0.1f)}, {"head", v(-0.15f)}};
    // Merged onto a, so only the upper arms and chest move, and the elbows and head stay as they
    // were.
    P b = a + P{{"upperarm.r", v(-0.9f, 0, -1.3f)}, {"upperarm.l", v(-0.9f, 0, 1.3f)}, {"chest", v(-0.15f, 0.1f)}};
    // Starts and ends on a at zero offset, so it can be repeated without a visible seam.
    clip("Spellcasting", 1.2f).k(0, a).k(0.6f, b, {0, 0.04f, 0}).k(1.2f, a);
  }

  // ---- unarmed ----
  P F = CROUCH + P{{"upperarm.r", v(-0.6f, 0, -0.2f)}, {"lowerarm.r", v(-1.6f)}, {"upperarm.l", v(-0.7f, 0, 0.2f)},
                   {"lowerarm.l", v(-1.6f)}, {"chest", v(0.15f, -0.2f)}};
  // The right arm goes from tightly folded (-2.0 at the elbow) to nearly straight (-0.1) in a
  // tenth of a second, with the chest turning behind it.
  clip("Unarmed_Melee_Attack_Punch_A", 0.6f)
      .k(0, F, LOW)
      .k(0.18f, F + P{{"upperarm.r", v(-0.2f, 0, -0.3f)}, {"lowerarm.r", v(-2.0f)}, {"chest", v(0.1f, -0.45f)}}, LOW)
      .k(0.28f, F + P{{"upperarm.r", v(-1.5f, 0.2f)}, {"lowerarm.r", v(-0.1f)}, {"chest", v(0.25f, 0.35f)}}, LOW + glm::vec3(0, 0, 0.1f))
      .k(0.6f, F, LOW);
  // A hook, not a straight punch: the elbow stays bent at -0.9, and the blow comes from the arm
  // swinging inward and the chest turning from 0.45 to -0.5.
  clip("Unarmed_Melee_Attack_Punch_B", 0.6f)
      .k(0, F, LOW)
      .k(0.18f, F + P{{"upperarm.l", v(-0.4f, 0, 0.9f)}, {"lowerarm.l", v(-1.4f)}, {"chest", v(0.1f, 0.45f)}}, LOW)
      .k(0.3f, F + P{{"upperarm.l", v(-1.4f, -0.6f, 0.3f)}, {"lowerarm.l", v(-0.9f)}, {"chest", v(0.25f, -0.5f)}}, LOW + glm::vec3(0, 0, 0.08f))
      .k(0.6f, F, LOW);
  // The knee comes up folded, then the shin snaps out: -1.5 at the thigh plus 0.05 at the knee
  // leaves the leg nearly level. The chest leans back as a counterweight, and the left leg keeps
  // its crouch.
  clip("Unarmed_Melee_Attack_Kick", 0.8f)
      .k(0, F, LOW)
      .k(0.25f, F + P{{"upperleg.r", v(-1.3f)}, {"lowerleg.r", v(1.6f)}, {"chest", v(-0.1f)}}, LOW)
      .k(0.38f, F + P{{"upperleg.r", v(-1.5f)}, {"lowerleg.r", v(0.05f)}, {"foot.r", v(0.4f)}, {"chest", v(-0.3f)}}, LOW)
      .k(0.5f, F + P{{"upperleg.r", v(-1.2f)}, {"lowerleg.r", v(0.6f)}, {"chest", v(-0.2f)}}, LOW)
      .k(0.8f, F, LOW);

  // ---- reactions ----
  clip("Hit_A", 0.45f)
      .k(0, RELAXED)
      .k(0.1f, RELAXED + P{{"chest", v(-0.4f)}, {"head", v(-0.35f)}, {"upperarm.r", v(-0.6f, 0, -0.5f)}, {"upperarm.l", v(-0.6f, 0, 0.5f)}},
         {0, -0.03f, -0.08f})
      .k(0.45f, RELAXED);
  // The blow comes from the side: the chest twists and tilts while the hips shift sideways as well
  // as back.
  clip("Hit_B", 0.45f)
      .k(0, RELAXED)
      .k(0.1f, RELAXED + P{{"chest", v(-0.15f, 0.45f, 0.2f)}, {"head", v(-0.1f, 0.3f)}, {"upperarm.r", v(-0.3f, 0, -0.7f)}},
         {0.04f, -0.03f, -0.05f})
      .k(0.45f, RELAXED);
  // The last two keys leave RELAXED out and tip the whole body through the hips, where -1.57 is a
  // quarter turn onto the back. The drop to -0.76 has to go with that turn, or the body would lie
  // in the air. It ends on the ground and does not return to rest.
  clip("Death_A", 1.2f)
      .k(0, RELAXED)
      .k(0.3f, RELAXED + P{{"chest", v(-0.5f)}, {"head", v(-0.4f)}, {"upperarm.r", v(-1.2f, 0, -0.6f)}, {"upperarm.l", v(-1.2f, 0, 0.6f)},
                           {"lowerleg.l", v(0.7f)}, {"lowerleg.r", v(0.7f)}}, {0, -0.2f, -0.1f})
      .k(0.75f, P{{"hips", v(-1.45f)}, {"chest", v(-0.1f)}, {"head", v(-0.2f)}, {"upperarm.r", v(-2.6f, 0, -0.4f)},
                  {"upperarm.l", v(-2.5f, 0, 0.5f)}, {"upperleg.l", v(-0.2f, 0, 0.2f)}, {"lowerleg.l", v(0.3f)}},
         {0, -0.72f, -0.45f})
      .k(1.2f, P{{"hips", v(-1.57f)}, {"chest", v(0)}, {"head", v(0.1f, 0.4f)}, {"upperarm.r", v(-2.8f, 0, -0.6f)},
                 {"upperarm.l", v(-2.7f, 0, 0.7f)}, {"upperleg.l", v(-0.1f, 0, 0.2f)}}, {0, -0.76f, -0.5f});
  // Two hops to 0.12 with a knee bend between them. Adding CROUCH last is harmless to the raised
  // arms because it names only leg bones.
  clip("Cheer", 1.2f)
      .k(0, RELAXED)
      .k(0.3f, RELAXED + P{{"upperarm.r", v(-2.9f, 0, -0.4f)}, {"upperarm.l", v(-2.9f, 0, 0.4f)}, {"lowerarm.r", v(-0.3f)},
                           {"lowerarm.l", v(-0.3f)}, {"head", v(-0.3f)}}, {0, 0.12f, 0})
      .k(0.6f, RELAXED + P{{"upperarm.r", v(-2.6f, 0, -0.7f)}, {"upperarm.l", v(-2.6f, 0, 0.7f)}, {"lowerarm.r", v(-0.9f)},
                           {"lowerarm.l", v(-0.9f)}} + CROUCH, {0, -0.06f, 0})
      .k(0.9f, RELAXED + P{{"upperarm.r", v(-2.9f, 0, -0.4f)}, {"upperarm.l", v(-2.9f, 0, 0.4f)}, {"head", v(-0.3f)}}, {0, 0.12f, 0})
      .k(1.2f, RELAXED);
  {
    // The ball shape held through the roll. It leaves the hips out so that each key can add its
    // own turn.
    P tuck = P{{"upperleg.l", v(-1.9f)}, {"upperleg.r", v(-1.9f)}, {"lowerleg.l", v(2.0f)}, {"lowerleg.r", v(2.0f)},
               {"upperarm.l", v(-1.4f, 0, 0.3f)}, {"upperarm.r", v(-1.4f, 0, -0.3f)}, {"lowerarm.l", v(-1.5f)},
               {"lowerarm.r", v(-1.5f)}, {"chest", v(0.6f)}, {"head", v(0.5f)}};
    // A full forward roll through the hips. The gaps between the angles stay below 2 rad, under
    // half a turn, so the roll cannot be read as going backward. Unlike the lunges, the forward
    // travel is not undone: the clip ends with the hips at z 1.4.
    clip("Dodge_Forward", 0.7f)
        .k(0, CROUCH, LOW)
        .k(0.12f, tuck + P{{"hips", v(0.9f)}}, {0, -0.45f, 0.3f})
        .k(0.3f, tuck + P{{"hips", v(qv::m::PI_F * 0.9f)}}, {0, -0.5f, 0.8f})
        .k(0.45f, tuck + P{{"hips", v(qv::m::PI_F * 1.5f)}}, {0, -0.45f, 1.2f})
        .k(0.7f, CROUCH + P{{"hips", v(2 * qv::m::PI_F)}}, LOW + glm::vec3(0, 0, 1.4f));
  }
  // The left arm is raised across the front with the chest turned behind it. The four block clips
  // share this pose.
  P GU = CROUCH + P{{"upperarm.l", v(-1.3f, 0, -0.2f)}, {"lowerarm.l", v(-1.2f)}, {"upperarm.r", v(-0.9f, 0, 0.1f)},
                    {"lowerarm.r", v(-1.3f)}, {"chest", v(0.1f, 0.3f)}, {"head", v(0.1f)}};
  // Reaches the block at 0.18 and holds it to the end, at the same hip height where Blocking
  // begins.
  clip("Block", 0.5f).k(0, GUARD_1H, LOW).k(0.18f, GU, LOW * 1.5f).k(0.5f, GU, LOW * 1.5f);
  // Only the chest and hips move, so the guarding arm stays steady.
  clip("Blocking", 1.0f).k(0, GU, LOW * 1.5f).k(0.5f, GU + P{{"chest", v(0.15f, 0.28f)}}, LOW * 1.8f).k(1.0f, GU, LOW * 1.5f);
  // The hips are pushed back 0.12 and the chest tips from leaning forward to leaning back, then
  // both settle into the block again.
  clip("Block_Hit", 0.45f)
      .k(0, GU, LOW * 1.5f)
      .k(0.1f, GU + P{{"chest", v(-0.25f, 0.35f)}, {"upperarm.l", v(-1.0f, 0, -0.1f)}, {"head", v(-0.2f)}}, LOW + glm::vec3(0, 0, -0.12f))
      .k(0.45f, GU, LOW * 1.5f);
  // The strike comes from the guarding left arm: the elbow opens from -1.7 to -0.2 while the hips
  // step forward 0.15.
  clip("Block_Attack", 0.7f)
      .k(0, GU, LOW * 1.5f)
      .k(0.22f, GU + P{{"upperarm.l", v(-0.9f, 0, 0.3f)}, {"lowerarm.l", v(-1.7f)}, {"chest", v(0, 0.6f)}}, LOW * 1.5f)
      .k(0.34f, GU + P{{"upperarm.l", v(-1.55f, 0, -0.1f)}, {"lowerarm.l", v(-0.2f)}, {"chest", v(0.3f, -0.2f)}}, LOW * 2.0f + glm::vec3(0, 0, 0.15f))
      .k(0.7f, GU, LOW * 1.5f);
  // Squats with the arms behind, then throws them up and points the toes. The hips rise only 0.1
  // in this clip.
  clip("Jump_Start", 0.35f)
      .k(0, RELAXED)
      .k(0.15f, CROUCH + P{{"upperleg.l", v(-0.9f)}, {"upperleg.r", v(-0.9f)}, {"lowerleg.l", v(1.2f)}, {"lowerleg.r", v(1.2f)},
                           {"upperarm.l", v(0.6f, 0, 0.2f)}, {"upperarm.r", v(0.6f, 0, -0.2f)}, {"chest", v(0.35f)}}, {0, -0.25f, 0})
      .k(0.35f, RELAXED + P{{"upperarm.l", v(-2.4f, 0, 0.3f)}, {"upperarm.r", v(-2.4f, 0, -0.3f)}, {"foot.l", v(0.5f)},
                            {"foot.r", v(0.5f)}}, {0, 0.1f, 0});
  {
    // The legs are bent unevenly so the leap does not look stiff. Jump_Idle and the start of
    // Jump_Land both use this pose, which lets one run into the other.
    P air = P{{"upperleg.l", v(-0.9f)}, {"lowerleg.l", v(1.3f)}, {"upperleg.r", v(-0.3f)}, {"lowerleg.r", v(0.8f)},
              {"upperarm.l", v(-1.6f, 0, 0.6f)}, {"upperarm.r", v(-1.6f, 0, -0.6f)}, {"lowerarm.l", v(-0.4f)},
              {"lowerarm.r", v(-0.4f)}, {"chest", v(0.1f)}};
    clip("Jump_Idle", 0.6f).k(0, air).k(0.3f, air + P{{"upperarm.l", v(-1.8f, 0, 0.7f)}, {"upperarm.r", v(-1.8f, 0, -0.7f)}}).k(0.6f, air);
    // The knees fold and the hips sink to -0.3 to take up the landing, then the figure straightens
    // into RELAXED at zero offset.
    clip("Jump_Land", 0.45f)
        .k(0, air)
        .k(0.12f, CROUCH + P{{"upperleg.l", v(-1.0f)}, {"upperleg.r", v(-1.0f)}, {"lowerleg.l", v(1.4f)}, {"lowerleg.r", v(1.4f)},
                             {"chest", v(0.4f)}, {"upperarm.l", v(-0.6f, 0, 0.5f)}, {"upperarm.r", v(-0.6f, 0, -0.5f)}}, {0, -0.3f, 0})
        .k(0.45f, RELAXED);
  }
  // Passes through a deep squat with the chest well forward, which keeps the weight over the feet,
  // and ends on the pose and offset that Sit_Floor_Idle starts from.
  clip("Sit_Floor_Down", 1.0f)
      .k(0, RELAXED)
      .k(0.45f, CROUCH + P{{"upperleg.l", v(-1.5f)}, {"upperleg.r", v(-1.5f)}, {"lowerleg.l", v(1.9f)}, {"lowerleg.r", v(1.9f)},
                           {"chest", v(0.5f)}, {"upperarm.l", v(-0.9f)}, {"upperarm.r", v(-0.9f)}}, {0, -0.4f, -0.1f})
      .k(1.0f, SIT, SIT_LOW);
  clip("Sit_Floor_Idle", 2.0f, true)
      .k(0, SIT, SIT_LOW)
      .k(1.0f, SIT + P{{"chest", v(0.04f, 0.05f)}, {"head", v(0.06f, 0.2f)}}, SIT_LOW + glm::vec3(0, 0.01f, 0))
      .k(2.0f, SIT, SIT_LOW);
  // The way down in reverse, through the same squat with slightly more lean, ending upright at
  // zero offset.
  clip("Sit_Floor_StandUp", 1.0f)
      .k(0, SIT, SIT_LOW)
      .k(0.5f, CROUCH + P{{"upperleg.l", v(-1.5f)}, {"upperleg.r", v(-1.5f)}, {"lowerleg.l", v(1.9f)}, {"lowerleg.r", v(1.9f)},
                          {"chest", v(0.55f)}, {"upperarm.l", v(-0.9f)}, {"upperarm.r", v(-0.9f)}}, {0, -0.4f, -0.1f})
      .k(1.0f, RELAXED);
  return c;
}

}  // namespace

// Each clip is built against the rig it is written to, and the clips are added in the order make
// lists them.
void add_clips(RigBuilder& rig) {
  for (const Clip& c : make()) rig.writer.add_animation(c.b.build(rig));
}

// Takes the names from the built clips, so there is no second list to keep in step. A default rig
// is enough here because only the name is kept, and the order matches that of add_clips.
std::vector<std::string> clip_names() {
  std::vector<std::string> out;
  RigBuilder rig;
  for (const Clip& c : make()) out.push_back(c.b.build(rig).name);
  return out;
}

}  // namespace artgen
