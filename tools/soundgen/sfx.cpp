// Sound effects: each name has a recipe; variants of one name share the recipe
// and differ in pitch, timbre and envelope, drawn from the name's own seed.
#include <algorithm>
#include <functional>
#include <map>

#include "tools/soundgen/dsp.hpp"
#include "tools/soundgen/sfx.hpp"

namespace qv::snd {
namespace {

// Per-variant pitch offsets in semitones: close enough to read as one sound.
double vpitch(int v) {
  // Variants count from 1, so v = 1 takes offset 0 and keeps the written pitch, and v = 9 wraps
  // round to it again. v = 4 takes 3 semitones, a factor of 2^(3/12), about 1.19. v must be at
  // least 1, since a lower value would give a negative index; make_effect handles variant 0 before
  // it gets here.
  static const double st[] = {0, 1.5, -1.5, 3, -2.5, 4.5, -3.5, 2};
  return std::pow(2.0, st[(v - 1) % 8] / 12.0);
}

// Silent buffer of s seconds that a recipe mixes its layers into. Recipes with a reverb ask for
// more time than their dry layers fill, so the tail has room to ring.
Mono empty(double s) { return Mono(secs(s), 0.f); }

// A short sine "blip" with pitch glide.
Mono blip(double f0, double f1, double len, double decay, int wave = 0) {
  // The pitch closes on f1 exponentially with a time constant of 0.3 * len. For 1400 to 820 Hz
  // over 0.07 s it passes about 1033 Hz after 0.021 s and ends near 841 Hz, so most of the drop is
  // heard in the attack.
  return tone(len, wave, [=](double t) { return f1 + (f0 - f1) * std::exp(-t / (len * 0.3)); },
              [=](double t) { return env_ad(t, 0.0015, decay); });
}

// A struck metal/glass tone with a few partials.
Mono chime(double f, double len, double bright = 1.0) {
  // bright multiplies the middle number of the upper three partials and leaves the fundamental
  // alone, so it changes the balance and not the pitch. The last numbers shrink from half of len
  // to 0.12 of it and follow the note length.
  return bell(f, len,
              {{1.0, 1.0, len * 0.5}, {2.0, 0.35 * bright, len * 0.3}, {3.01, 0.18 * bright, len * 0.18},
               {4.17, 0.1 * bright, len * 0.12}},
              0.001);
}

// Filtered noise whose centre moves from f0 to f1 in equal ratios per unit of time: 350 to 2600 Hz
// passes about 954 Hz at the midpoint. Both ends must be above zero. A falling sweep works the
// same way, with f1 below f0.
Mono whoosh_core(Rng& r, double len, double f0, double f1, double q = 1.6) {
  return noise_band(
      r, len, q, [=](double t) { return f0 * std::pow(f1 / f0, t / len); },
      [=](double t) {
        // The level is a half sine raised to 1.5, tilted so that the midpoint sits at 0.85 and the
        // later half is weaker. x is capped at 1 because past the end the sine turns negative, and
        // a negative base with a fractional power gives NaN.
        double x = t / len;
        return std::pow(std::sin(PI * std::min(1.0, x)), 1.5) * (1.0 - 0.3 * x);
      });
}

// A low body from boom with a short noise crack on its front; crunch is the gain of the crack
// alone. The filter on the noise starts at 5300 Hz and drops to about 1126 Hz by 0.1 s, so the hit
// goes dull quickly. Both layers draw from r, so swapping them changes the sound a seed gives.
Mono impact(Rng& r, double f0, double f1, double len, double crunch) {
  Mono m = boom(r, f0, f1, len);
  Mono n = noise_low(r, len * 0.6, [](double t) { return 5000 * std::exp(-t * 18) + 300; },
                     [](double t) { return env_ad(t, 0.0008, 0.04); });
  mix(m, n, 0, crunch);
  return m;
}

// Rising or falling run of plucked/chimed notes (semitones from the root).
Mono arpeggio(Rng& r, double root_hz, const std::vector<double>& steps, double gap, double note_len, int timbre) {
  // The last note starts at gap * (size - 1), so this length leaves one gap plus 0.1 s after it
  // ends. Four steps with a gap of 0.06 and notes of 0.5 s give 0.84 s, with the last note ending
  // at 0.68 s. No steps at all give plain silence.
  Mono m = empty(gap * steps.size() + note_len + 0.1);
  for (size_t i = 0; i < steps.size(); i++) {
    double f = root_hz * std::pow(2.0, steps[i] / 12.0);
    Mono n;
    // Timbre 0 is a chime, 1 a plucked string and any other value a plain tone, which is mixed at
    // 0.35 where the other two use 1.0. Of the three, the pluck alone takes r, so switching timbre
    // also shifts the random draws of whatever the recipe builds next.
    if (timbre == 0) n = chime(f, note_len);
    else if (timbre == 1) n = pluck(r, f, note_len, {0.75, note_len * 0.8, 0.15, 4, 0.6, -1});
    else n = tone(note_len, 3, [=](double) { return f; }, [=](double t) { return env_ad(t, 0.003, note_len * 0.25); });
    mix(m, n, static_cast<long>(secs(gap * i)), timbre == 2 ? 0.35 : 1.0);
  }
  return m;
}

// Two detuned saws through a low-pass that opens with the note. bright sets how far the filter
// opens, and vib is the vibrato depth as a fraction of the pitch: 0.006 means 0.6 percent either
// way. No random numbers are used, so the same arguments give the same samples.
Mono brass(double f, double len, double bright, double vib = 0.0) {
  Mono m(secs(len));
  // The oscillators are given a frequency and no time, so each has to carry its own phase from
  // sample to sample. That is why the two saws and the vibrato need separate objects and are
  // advanced once per sample.
  Osc a, b, lfo;
  Biquad lp;
  for (size_t i = 0; i < m.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    double e = env_adsr(t, len, 0.04, std::min(0.3, len * 0.4));
    // The vibrato runs at 5.5 Hz and fades in over the first third of a second, so a note starts
    // steady and short notes hardly waver.
    double vf = 1.0 + vib * lfo.sine(5.5) * std::min(1.0, t * 3);
    // The cutoff is refreshed every 32 samples to save recomputing the filter; i = 0 is included,
    // so it is set before the first sample passes. It opens over 1/12 s and partly closes as the
    // envelope falls. With bright 0.8 at full level it reaches 200 + 2800 = 3000 Hz.
    if (i % 32 == 0) lp.set_lowpass(200 + bright * 3500 * std::min(1.0, t * 12) * (0.6 + 0.4 * e), 1.2);
    // The second saw is 0.4 percent sharp, which makes the pair beat slowly: at 220 Hz the
    // difference is 0.88 Hz. Both follow the same vibrato factor, so the detuning ratio stays
    // fixed.
    double v = a.saw(f * vf) + 0.6 * b.saw(f * 1.004 * vf);
    m[i] = static_cast<float>(lp(static_cast<float>(v)) * e * 0.5);
  }
  return m;
}

// Low noise whose cutoff sways between half and one and a half times fc, a little more than once a
// second. The release takes 60 percent of len, so attack should fit in the other 40 percent:
// arena_flood uses 1.0 s of its 2.5 s and leaves no flat part between.
Mono rumble(Rng& r, double len, double fc, double attack) {
  return noise_low(r, len, [=](double t) { return fc * (1.0 + 0.5 * std::sin(t * 7.0)); },
                   [=](double t) { return env_adsr(t, len, attack, len * 0.6); }, 1.0);
}

// Scatters len * density tiny noise grains, rounded down, at random places, so density is grains
// per second. Each grain gets its own centre frequency around fc and its own gain, which stops the
// result from sounding like a regular tick.
Mono crackle(Rng& r, double len, double density, double fc) {
  Mono m = empty(len);
  int n = static_cast<int>(len * density);
  for (int k = 0; k < n; k++) {
    // Starts stay 400 samples short of the end. The size is unsigned, so len must come to more
    // than 400 samples; a shorter buffer would wrap the subtraction to a huge number.
    long at = static_cast<long>(r.randf() * (m.size() - 400));
    double f = fc * (0.6 + 0.8 * r.randf());
    // The decay brings a grain down to about 0.25 percent by its end at 12 ms, so cutting it off
    // there makes no audible click.
    Mono c = noise_band(r, 0.012, 2.0, [=](double) { return f; }, [](double t) { return std::exp(-t * 500); });
    mix(m, c, at, 0.3 + 0.7 * r.randf());
  }
  return m;
}

Mono shatter(Rng& r, double len, double base, int pieces) {
  Mono m = empty(len);
  for (int k = 0; k < pieces; k++) {
    double f = base * (1 + 3.5 * r.randf());
    // Squaring the random number crowds the pieces towards the start: a draw of 0.5 lands at an
    // eighth of len instead of a quarter. With draws from 0 to 1 every start falls in the first
    // half, leaving the rest for ringing.
    long at = static_cast<long>(std::pow(r.randf(), 2.0) * len * 0.5 * RATE);
    Mono c = bell(f, 0.25, {{1.0, 1.0, 0.05 + 0.08 * r.randf()}, {2.7, 0.4, 0.03}, {5.1, 0.2, 0.02}}, 0.0005);
    mix(m, c, at, 0.12 + 0.15 * r.randf());
  }
  // One bright burst at 6000 Hz marks the moment of breaking. It doesn't depend on pieces or base,
  // so even a count of zero leaves this hit.
  Mono n = noise_band(r, len * 0.5, 0.9, [](double) { return 6000.0; }, [](double t) { return env_ad(t, 0.001, 0.05); });
  mix(m, n, 0, 0.6);
  return m;
}

// The noise level starts at level_lo + level_hi and settles towards level_lo. burst scales both
// the opening brightness and the number of bubbles. In flood_burst (0.3, 0.9, 1.5) the level goes
// from 1.2 to about 0.42 in the first second, before the envelope, and the cutoff starts at 4650
// Hz.
Mono water(Rng& r, double len, double level_lo, double level_hi, double burst) {
  Mono m = noise_low(r, len, [=](double t) { return 900 + 2500 * std::exp(-t * 3) * burst; },
                     [=](double t) { return env_adsr(t, len, 0.01, len * 0.7) * (level_lo + level_hi * std::exp(-t * 2)); });
  // Bubbles: short rising sine chirps.
  int nb = static_cast<int>(len * 30 * burst);
  // Each bubble rises to 3.5 times its start pitch over its own length bl, and its start is drawn
  // from len - bl, so it ends inside the buffer. A 2.5 s sound with burst 1.5 gets 112 of them.
  for (int k = 0; k < nb; k++) {
    double f = 300 + 900 * r.randf();
    double bl = 0.02 + 0.04 * r.randf();
    Mono b = tone(bl, 0, [=](double t) { return f * (1 + 2.5 * t / bl); }, [=](double t) { return env_ad(t, 0.002, bl * 0.4); });
    mix(m, b, static_cast<long>(r.randf() * (len - bl) * RATE), 0.15 * r.randf());
  }
  return m;
}

// Two booms 0.2 s apart, the second lower and softer. The low-pass comes after both are mixed, so
// it takes the noise edge off the pair together.
Mono heartbeat(Rng& r, double p) {
  Mono m = empty(0.7);
  mix(m, boom(r, 70 * p, 45 * p, 0.22), 0, 1.0);
  mix(m, boom(r, 62 * p, 40 * p, 0.25), static_cast<long>(secs(0.2)), 0.7);
  lowpass(m, 400);
  return m;
}

// Brass with a quieter, duller copy a fifth above (1.5 times the pitch) to thicken it. Both copies
// share length and vibrato depth, so they swell and stop together.
Mono horn(double f, double len, double bright) {
  Mono m = brass(f, len, bright, 0.006);
  Mono o = brass(f * 1.5, len, bright * 0.6, 0.006);
  mix(m, o, 0, 0.25);
  return m;
}

using Recipe = std::function<Mono(Rng&, int, double)>;  // rng, variant (1-based), pitch factor

// A knock-out sting of a streak's level n (1..5): each level starts higher,
// climbs further and hits harder, so a run of knock-outs is heard rising.
Mono ko_sting(Rng& r, int n, double p) {
  // The root climbs two semitones per level: 392 Hz at n = 1 and about 622 Hz at n = 5. p is
  // already in here, so the arpeggio and the horn below must not apply it again.
  const double root = 392.0 * std::pow(2.0, 2.0 * (n - 1) / 12.0) * p;
  std::vector<double> steps = {0, 7};
  // Even i adds 12 + 3 * (i / 2) and odd i adds 12 + 4 * (i / 2) with whole-number division. The
  // added steps are 15, 16, 18 and 20, so level 5 plays 0, 7, 15, 16, 18, 20. Level 1 skips the
  // loop and keeps two notes.
  for (int i = 2; i <= n; ++i) steps.push_back(i % 2 ? 12.0 + 4.0 * (i / 2) : 12.0 + 3.0 * (i / 2));
  Mono m = empty(0.9 + 0.08 * n);
  mix(m, impact(r, 150 * p, 55, 0.35, 0.6 + 0.15 * n), 0, 0.7);
  mix(m, arpeggio(r, root, steps, 0.055, 0.45 + 0.05 * n, 0), static_cast<long>(secs(0.02)), 0.6);
  // The horn joins from level 3, an octave under the arpeggio's root, and gets longer, brighter
  // and louder with n: its gain goes from 0.4 at level 3 to 0.5 at level 5.
  if (n >= 3) mix(m, horn(root / 2, 0.35 + 0.08 * n, 0.5 + 0.1 * n), static_cast<long>(secs(0.05)), 0.25 + 0.05 * n);
  // The reverb runs last so that the hit, the notes and the horn share one room. The buffer grows
  // by 0.08 s per level to hold the longer run and its tail.
  reverb_mono(m, 0.5, 0.25 + 0.03 * n, 0.25);
  return m;
}

// The table is built on the first call and shared by reference after that. has_effect and
// make_effect both read it, so an entry added here is known to both at once. A repeated key would
// be dropped silently, because a map built from a list keeps the first. Gains in a recipe mainly
// set the balance between layers, as make_effect levels the result, but a hotter mix also drives
// its limiter harder.
const std::map<std::string, Recipe>& recipes() {
  static const std::map<std::string, Recipe> t = {
      // --- knock-out stings, rising with the streak ---
      {"ko1", [](Rng& r, int, double p) { return ko_sting(r, 1, p); }},
      {"ko2", [](Rng& r, int, double p) { return ko_sting(r, 2, p); }},
      {"ko3", [](Rng& r, int, double p) { return ko_sting(r, 3, p); }},
      {"ko4", [](Rng& r, int, double p) { return ko_sting(r, 4, p); }},
      {"ko5", [](Rng& r, int, double p) { return ko_sting(r, 5, p); }},
      // --- controls ---
      {"tap",
       [](Rng& r, int, double p) {
         // The gliding blip gives the pitch, and a 10 ms noise click on top gives the contact. The
         // click scales with p too, so both stay matched across variants.
         Mono m = blip(1400 * p, 820 * p, 0.07, 0.018);
         mix(m, noise_band(r, 0.01, 1.5, [=](double) { return 3500 * p; }, [](double t) { return std::exp(-t * 600); }), 0, 0.4);
         return m;
       }},
      {"tick",
       [](Rng& r, int, double p) {
         Mono m = bell(2100 * p, 0.05, {{1.0, 1.0, 0.012}, {2.6, 0.4, 0.008}}, 0.0003);
         mix(m, noise_band(r, 0.006, 2, [=](double) { return 5000 * p; }, [](double t) { return std::exp(-t * 900); }), 0, 0.3);
         return m;
       }},
      {"card",
       [](Rng& r, int, double p) {
         Mono m = whoosh_core(r, 0.16, 1800 * p, 5200 * p, 1.2);
         Mono snap = noise_band(r, 0.03, 1.8, [=](double) { return 2600 * p; }, [](double t) { return env_ad(t, 0.0005, 0.008); });
         // The snap comes at 0.11 s, after the sweep has passed its loudest point, so the card is
         // heard to travel first and then land.
         mix(m, snap, static_cast<long>(secs(0.11)), 0.9);
         return m;
       }},
      {"whoosh",
       [](Rng& r, int v, double p) {
         // The length cycles with the variant: 0.32, 0.36 and 0.28 s for variants 1, 2 and 3. The
         // second, narrower sweep uses the same length, so both bands finish together.
         double len = 0.28 + 0.04 * (v % 3);
         Mono m = whoosh_core(r, len, 350 * p, 2600 * p, 1.4);
         mix(m, whoosh_core(r, len, 700 * p, 4200 * p, 3.0), 0, 0.4);
         return m;
       }},
      {"reward",
       [](Rng& r, int v, double p) {
         // The variant picks the note run, and both arpeggios must use the same one, since the
         // plucked layer doubles the chimes an octave lower. The sparkle at 0.18 s falls on the
         // fourth note, 3 * 0.06.
         static const std::vector<std::vector<double>> runs = {{0, 4, 7, 12}, {0, 5, 9, 12}, {0, 4, 7, 11, 12}};
         Mono m = arpeggio(r, 660 * p, runs[(v - 1) % 3], 0.06, 0.5, 0);
         mix(m, arpeggio(r, 330 * p, runs[(v - 1) % 3], 0.06, 0.45, 1), 0, 0.5);
         mix(m, shatter(r, 0.5, 3000, 10), static_cast<long>(secs(0.18)), 0.25);
         return m;
       }},
      {"unlock",
       [](Rng& r, int, double p) {
         Mono m = empty(1.3);
         mix(m, whoosh_core(r, 0.5, 400, 6000, 2.0), 0, 0.5);
         // The interval also sets the delay: steps 0, 4, 7, 12 and 16 start at 0.300, 0.348,
         // 0.384, 0.444 and 0.492 s. The chord therefore unrolls from low to high, with wider
         // leaps taking longer.
         for (double st : {0.0, 4.0, 7.0, 12.0, 16.0})
           mix(m, chime(523 * p * std::pow(2, st / 12), 0.9), static_cast<long>(secs(0.3 + st * 0.012)), 0.35);
         mix(m, boom(r, 110, 55, 0.5), static_cast<long>(secs(0.3)), 0.5);
         return m;
       }},
      {"win",
       [](Rng& r, int, double p) {
         Mono m = empty(1.8);
         const double root = 349 * p;  // F major flourish
         const double st[] = {0, 4, 7, 12};
         // Three quick notes lead up at 0.11 s spacing. Each lasts 0.14 s and overlaps the next by
         // 0.03 s, so the line has no holes. The held chord and the drum enter at 0.33 s, the
         // fourth slot of the same grid; changing the spacing means moving them too.
         for (int i = 0; i < 3; i++) mix(m, horn(root * std::pow(2, st[i] / 12), 0.14, 0.8), static_cast<long>(secs(i * 0.11)), 0.6);
         mix(m, horn(root * 2, 1.1, 0.9), static_cast<long>(secs(0.33)), 0.6);
         mix(m, horn(root * std::pow(2, 7 / 12.0), 1.1, 0.7), static_cast<long>(secs(0.33)), 0.4);
         mix(m, horn(root * std::pow(2, 4 / 12.0), 1.1, 0.7), static_cast<long>(secs(0.33)), 0.4);
         mix(m, drum_daf(r, 1.0), static_cast<long>(secs(0.33)), 0.7);
         mix(m, shatter(r, 1.0, 3500, 16), static_cast<long>(secs(0.35)), 0.2);
         reverb_mono(m, 0.6, 0.4, 0.25);
         return m;
       }},
      {"lose",
       [](Rng& r, int, double p) {
         Mono m = empty(1.6);
         const double st[] = {0, -1, -3, -5};
         // The first three notes last 0.24 s in slots of 0.26 s, so they are heard apart; the last
         // is held for 0.8 s at about 220 Hz. It starts at 3 * 0.26 = 0.78 s, where the drum below
         // is placed to meet it.
         for (int i = 0; i < 4; i++)
           mix(m, brass(294 * p * std::pow(2, st[i] / 12), i == 3 ? 0.8 : 0.24, 0.35, 0.012), static_cast<long>(secs(i * 0.26)), 0.6);
         mix(m, drum_doum(r, 0.8), static_cast<long>(secs(0.78)), 0.5);
         reverb_mono(m, 0.5, 0.5, 0.2);
         return m;
       }},
      {"chest",
       [](Rng& r, int, double p) {
         Mono m = empty(1.2);
         // Wooden lid: creak then thunk, then the shine of what is inside.
         Mono creak = tone(0.22, 2, [=](double t) { return (90 + 40 * std::sin(t * 40)) * p; }, [](double t) { return env_adsr(t, 0.22, 0.02, 0.05) * 0.4; });
         // The filter is applied to the creak before mixing, so it turns the 50 to 130 Hz tone
         // into a woody squeak without touching the other layers. The thunk at 0.2 s comes in just
         // before the creak ends at 0.22 s.
         bandpass(creak, 900 * p, 2.0);
         mix(m, creak, 0, 1.0);
         mix(m, impact(r, 160 * p, 80 * p, 0.25, 0.6), static_cast<long>(secs(0.2)), 0.8);
         mix(m, arpeggio(r, 990 * p, {0, 7, 12, 16}, 0.05, 0.5, 0), static_cast<long>(secs(0.28)), 0.45);
         mix(m, shatter(r, 0.7, 4000, 14), static_cast<long>(secs(0.3)), 0.2);
         return m;
       }},
      {"coin",
       [](Rng&, int v, double p) {
         double f = 1320 * p;
         Mono m = empty(0.45);
         Mono a = bell(f, 0.1, {{1.0, 1.0, 0.05}, {2.76, 0.3, 0.03}}, 0.0005);
         // Odd variants jump up by 1.335, close to a fourth, and even ones by 1.5, a fifth. The
         // second note starts at 0.055 s while the first is still sounding, which makes the two
         // read as one coin.
         Mono b = bell(f * (v % 2 ? 1.335 : 1.5), 0.4, {{1.0, 1.0, 0.16}, {2.76, 0.3, 0.06}, {5.4, 0.15, 0.03}}, 0.0005);
         mix(m, a, 0, 0.7);
         mix(m, b, static_cast<long>(secs(0.055)), 0.8);
         return m;
       }},
      {"gem",
       [](Rng& r, int, double p) {
         Mono m = empty(0.7);
         mix(m, bell(1760 * p, 0.6, {{1.0, 1.0, 0.25}, {2.32, 0.5, 0.18}, {4.25, 0.3, 0.1}, {6.8, 0.15, 0.06}}, 0.0005), 0, 0.6);
         mix(m, bell(2637 * p, 0.5, {{1.0, 1.0, 0.2}, {2.32, 0.4, 0.12}}, 0.0005), static_cast<long>(secs(0.05)), 0.45);
         mix(m, shatter(r, 0.4, 5000, 6), 0, 0.15);
         return m;
       }},
      {"heal",
       [](Rng& r, int, double p) {
         Mono m = empty(0.9);
         Mono sweep = tone(0.7, 1, [=](double t) { return 440 * p * (1 + t * 1.2); }, [](double t) { return env_adsr(t, 0.7, 0.15, 0.4) * 0.35; });
         mix(m, sweep, 0, 1.0);
         mix(m, arpeggio(r, 880 * p, {0, 4, 7, 12}, 0.09, 0.45, 0), static_cast<long>(secs(0.05)), 0.4);
         reverb_mono(m, 0.5, 0.3, 0.3);
         return m;
       }},
      {"power",
       [](Rng& r, int, double p) {
         Mono m = empty(0.9);
         mix(m, whoosh_core(r, 0.35, 300 * p, 3500 * p, 1.2), 0, 0.8);
         // The pitch climbs two octaves, from 110 to 440 Hz, in 0.35 s while the level swells for
         // 0.3 s. The impact enters at 0.33 s, before the rise has stopped, so the build-up runs
         // into the hit without a gap.
         Mono rise = tone(0.35, 2, [=](double t) { return 110 * p * std::pow(4.0, t / 0.35); }, [](double t) { return env_ad(t, 0.3, 0.05) * 0.25; });
         lowpass(rise, 2500);
         mix(m, rise, 0, 1.0);
         mix(m, impact(r, 140 * p, 50 * p, 0.5, 0.7), static_cast<long>(secs(0.33)), 0.9);
         mix(m, chime(880 * p, 0.4), static_cast<long>(secs(0.34)), 0.25);
         return m;
       }},
      {"spell",
       [](Rng& r, int, double p) {
         Mono m = empty(0.9);
         // The sine term swings the pitch between half and one and a half times its centre about
         // six times a second, and (1 + t) lifts that centre from 600 to 960 Hz. The whole wobble
         // thus climbs as it goes.
         Mono sw = tone(0.6, 0, [=](double t) { return 600 * p * (1 + 0.5 * std::sin(t * 40)) * (1 + t); }, [](double t) { return env_adsr(t, 0.6, 0.05, 0.3) * 0.3; });
         mix(m, sw, 0, 1.0);
         mix(m, shatter(r, 0.8, 2500 * p, 18), 0, 0.35);
         mix(m, whoosh_core(r, 0.5, 1000, 7000, 2.0), 0, 0.4);
         reverb_mono(m, 0.5, 0.3, 0.3);
         return m;
       }},
      {"fuse",
       [](Rng& r, int, double p) {
         Mono m = empty(1.0);
         // One tone rises from 300 to 540 Hz while the other falls from 700 to 476 Hz. They cross
         // near 507 Hz at about 0.345 s, almost where the 0.35 s attack peaks, so they are loudest
         // as they meet. The impact and chimes follow at 0.38 s.
         Mono a = tone(0.4, 1, [=](double t) { return 300 * p * (1 + 2 * t); }, [](double t) { return env_ad(t, 0.35, 0.05) * 0.3; });
         Mono b = tone(0.4, 1, [=](double t) { return 700 * p * (1 - 0.8 * t); }, [](double t) { return env_ad(t, 0.35, 0.05) * 0.3; });
         mix(m, a, 0, 1.0);
         mix(m, b, 0, 1.0);
         mix(m, whoosh_core(r, 0.4, 500, 3000, 1.5), 0, 0.5);
         mix(m, impact(r, 180 * p, 70 * p, 0.35, 0.4), static_cast<long>(secs(0.38)), 0.6);
         mix(m, arpeggio(r, 784 * p, {0, 7, 12}, 0.04, 0.5, 0), static_cast<long>(secs(0.38)), 0.4);
         return m;
       }},
      {"boot",
       [](Rng& r, int, double p) {
         Mono m = empty(0.5);
         mix(m, whoosh_core(r, 0.18, 800, 4000, 1.5), 0, 0.6);
         Mono boing = tone(0.3, 0, [=](double t) { return 260 * p * (1 + 1.5 * t / 0.3) * (1 + 0.08 * std::sin(t * 90)); }, [](double t) { return env_ad(t, 0.003, 0.1) * 0.6; });
         mix(m, boing, static_cast<long>(secs(0.05)), 1.0);
         return m;
       }},
      // --- battle ---
      {"boss",
       [](Rng& r, int, double p) {
         Mono m = empty(2.2);
         // The two notes are near a fifth apart: three times 55 is 165 and twice 82 is 164, so
         // their harmonics beat about once a second. Together with the deep vibrato this makes a
         // growl instead of a clean chord.
         Mono growl = brass(55 * p, 1.6, 0.5, 0.02);
         Mono g2 = brass(82 * p, 1.6, 0.4, 0.03);
         mix(m, growl, 0, 0.9);
         mix(m, g2, 0, 0.5);
         mix(m, boom(r, 90, 35, 1.6), 0, 1.0);
         mix(m, rumble(r, 1.8, 200, 0.05), 0, 0.6);
         reverb_mono(m, 0.7, 0.5, 0.3);
         return m;
       }},
      {"hit",
       [](Rng& r, int v, double p) {
         // Length follows v % 3 and crunch follows v % 2, so the pairs repeat after six variants.
         // Variant 1 gives 0.18 s with crunch 1.1, variant 2 gives 0.20 s with 0.9.
         Mono m = impact(r, 190 * p, 80 * p, 0.16 + 0.02 * (v % 3), 0.9 + 0.2 * (v % 2));
         Mono slap = noise_band(r, 0.04, 1.0, [=](double) { return 1800 * p; }, [](double t) { return env_ad(t, 0.0005, 0.012); });
         mix(m, slap, 0, 0.8);
         return m;
       }},
      {"die",
       [](Rng& r, int, double p) {
         Mono m = empty(0.55);
         mix(m, noise_low(r, 0.4, [](double t) { return 3000 * std::exp(-t * 8) + 200; }, [](double t) { return env_ad(t, 0.002, 0.09); }), 0, 0.8);
         Mono fall = tone(0.35, 1, [=](double t) { return 520 * p * std::exp(-t * 4); }, [](double t) { return env_ad(t, 0.005, 0.12) * 0.4; });
         mix(m, fall, 0, 1.0);
         return m;
       }},
      {"bust",
       [](Rng& r, int, double p) {
         Mono m = empty(1.4);
         mix(m, impact(r, 120 * p, 40 * p, 0.8, 1.2), 0, 1.0);
         mix(m, shatter(r, 0.6, 1500, 12), 0, 0.3);
         Mono down = brass(220 * p, 0.9, 0.4, 0.0);
         Mono shaped(down.size());
         Osc o;
         for (size_t i = 0; i < shaped.size(); i++) {
           double t = static_cast<double>(i) / RATE;
           // The saw is written out here because the pitch has to fall during the note, while
           // brass holds one pitch. It drops from 330 to about 102 Hz over 0.9 s, and the envelope
           // uses that same 0.9 s so it closes at the end of the buffer.
           shaped[i] = static_cast<float>(o.saw(330 * p * std::exp(-t * 1.3)) * env_adsr(t, 0.9, 0.02, 0.4) * 0.25);
         }
         lowpass(shaped, 1400);
         mix(m, shaped, static_cast<long>(secs(0.1)), 1.0);
         reverb_mono(m, 0.6, 0.5, 0.25);
         return m;
       }},
      {"blast",
       [](Rng& r, int, double p) {
         Mono m = empty(1.6);
         mix(m, boom(r, 100 * p, 30 * p, 1.4), 0, 1.0);
         mix(m, noise_low(r, 1.5, [](double t) { return 4000 * std::exp(-t * 3) + 150; }, [](double t) { return env_ad(t, 0.002, 0.35); }, 0.9), 0, 1.0);
         mix(m, crackle(r, 1.0, 40, 2500), static_cast<long>(secs(0.05)), 0.4);
         return m;
       }},
      {"crack",
       [](Rng& r, int, double p) {
         Mono m = empty(0.5);
         mix(m, noise_band(r, 0.08, 0.8, [=](double) { return 2500 * p; }, [](double t) { return env_ad(t, 0.0003, 0.012); }), 0, 1.2);
         mix(m, crackle(r, 0.35, 60, 1800 * p), static_cast<long>(secs(0.01)), 0.7);
         mix(m, boom(r, 150 * p, 70, 0.2), 0, 0.5);
         return m;
       }},
      {"quake",
       [](Rng& r, int, double p) {
         Mono m = empty(1.9);
         mix(m, rumble(r, 1.8, 120 * p, 0.04), 0, 1.4);
         mix(m, boom(r, 70 * p, 30, 1.2), 0, 1.0);
         mix(m, crackle(r, 1.4, 30, 900), static_cast<long>(secs(0.1)), 0.4);
         return m;
       }},
      {"ice",
       [](Rng& r, int, double p) {
         Mono m = empty(1.0);
         mix(m, whoosh_core(r, 0.5, 2000, 9000, 3.0), 0, 0.5);
         mix(m, shatter(r, 0.9, 2800 * p, 24), 0, 0.5);
         mix(m, chime(1568 * p, 0.8, 1.5), static_cast<long>(secs(0.05)), 0.35);
         reverb_mono(m, 0.6, 0.2, 0.3);
         return m;
       }},
      {"ice_break",
       [](Rng& r, int, double p) {
         Mono m = shatter(r, 0.9, 2200 * p, 40);
         mix(m, impact(r, 300 * p, 120 * p, 0.15, 0.8), 0, 0.5);
         return m;
       }},
      {"jar_break",
       [](Rng& r, int, double p) {
         Mono m = empty(0.8);
         mix(m, impact(r, 260 * p, 150 * p, 0.12, 0.8), 0, 0.8);
         Mono clink = shatter(r, 0.6, 900 * p, 18);
         // The shards are filtered before they are mixed, which makes them sound like clay while
         // the impact and crackle keep their edge.
         lowpass(clink, 5000);
         mix(m, clink, static_cast<long>(secs(0.01)), 0.9);
         mix(m, crackle(r, 0.5, 40, 1500 * p), static_cast<long>(secs(0.05)), 0.5);
         return m;
       }},
      {"net",
       [](Rng& r, int, double p) {
         Mono m = empty(0.8);
         mix(m, whoosh_core(r, 0.45, 250 * p, 1500 * p, 0.9), 0, 1.0);
         mix(m, crackle(r, 0.4, 50, 1200 * p), static_cast<long>(secs(0.05)), 0.3);
         // The thud is placed at 0.45 s, exactly where the sweep above ends. The two numbers
         // belong together.
         mix(m, impact(r, 120 * p, 60, 0.25, 0.3), static_cast<long>(secs(0.45)), 0.7);
         return m;
       }},
      {"falcon",
       [](Rng& r, int v, double p) {
         Mono m = empty(0.8);
         // Screech: a falling FM chirp with a breathy edge.
         Mono s(secs(0.55));
         Osc car, mod;
         for (size_t i = 0; i < s.size(); i++) {
           double t = static_cast<double>(i) / RATE;
           // The pitch falls from 3200 to 1760 Hz across the 0.55 s, with a 3 percent flutter
           // about eleven times a second.
           double f = 3200 * p * (1.0 - 0.45 * t / 0.55) * (1 + 0.03 * std::sin(t * 70));
           double e = env_adsr(t, 0.55, 0.03, 0.25);
           // A modulator at half the pitch pushes the carrier up and down by as much as 900 Hz,
           // which adds the harsh sidebands of a screech. Noise follows the same envelope, so the
           // breath stops with the voice. The band-pass below then trims both together.
           s[i] = static_cast<float>(car.sine(f + 900 * mod.sine(f * 0.5)) * e * 0.5 + noise(r) * e * 0.08);
         }
         bandpass(s, 2800 * p, 0.8);
         mix(m, s, 0, 1.4);
         mix(m, whoosh_core(r, 0.3, 600, 2500, 1.2), static_cast<long>(secs(v == 2 ? 0.35 : 0.45)), 0.5);
         return m;
       }},
      {"fireball",
       [](Rng& r, int, double p) {
         Mono m = empty(1.0);
         mix(m, noise_low(r, 0.7, [=](double t) { return (600 + 2500 * t) * p; }, [](double t) { return env_adsr(t, 0.7, 0.15, 0.3); }, 1.5), 0, 1.0);
         mix(m, crackle(r, 0.7, 50, 2500), 0, 0.35);
         // The roar above brightens as it flies and begins to fade at 0.4 s. The boom and the
         // burst of noise share the start at 0.55 s, inside that fade, and must be moved together
         // to stay one explosion.
         mix(m, boom(r, 120 * p, 45, 0.45), static_cast<long>(secs(0.55)), 0.9);
         mix(m, noise_low(r, 0.4, [](double t) { return 3000 * std::exp(-t * 6); }, [](double t) { return env_ad(t, 0.002, 0.1); }), static_cast<long>(secs(0.55)), 0.8);
         return m;
       }},
      {"flood_burst",
       [](Rng& r, int, double p) {
         Mono m = water(r, 2.5, 0.3, 0.9, 1.5);
         mix(m, boom(r, 80 * p, 35, 1.2), 0, 0.7);
         return m;
       }},
      {"dam_horn",
       [](Rng&, int, double p) {
         Mono m = empty(2.4);
         mix(m, horn(98 * p, 2.1, 0.5), 0, 0.9);
         // The second horn is 0.6 percent sharp and 30 ms late, so the pair beats slowly and
         // sounds like more than one player.
         mix(m, horn(98 * p * 1.006, 2.1, 0.4), static_cast<long>(secs(0.03)), 0.6);
         reverb_mono(m, 0.8, 0.5, 0.4);
         return m;
       }},
      {"winch_done",
       [](Rng& r, int, double p) {
         Mono m = empty(0.9);
         // Five clicks 0.07 s apart, each a little softer, from 0.6 down to 0.4. The last falls at
         // 0.28 s, and the clunk and ring share 0.38 s, a slightly longer wait that marks the
         // stop.
         for (int k = 0; k < 5; k++)
           mix(m, bell(900 * p, 0.05, {{1.0, 1.0, 0.01}, {2.3, 0.5, 0.008}}, 0.0003), static_cast<long>(secs(k * 0.07)), 0.6 - k * 0.05);
         mix(m, impact(r, 140 * p, 70, 0.4, 0.6), static_cast<long>(secs(0.38)), 1.0);
         mix(m, bell(420 * p, 0.5, {{1.0, 1.0, 0.25}, {2.76, 0.5, 0.1}, {5.4, 0.2, 0.05}}, 0.0005), static_cast<long>(secs(0.38)), 0.4);
         return m;
       }},
      // --- arena ---
      {"arena_avenged",
       [](Rng& r, int, double p) {
         Mono m = empty(1.4);
         mix(m, horn(392 * p, 0.18, 0.8), 0, 0.5);
         mix(m, horn(523 * p, 0.9, 0.9), static_cast<long>(secs(0.16)), 0.55);
         mix(m, horn(659 * p, 0.9, 0.7), static_cast<long>(secs(0.16)), 0.35);
         mix(m, drum_daf(r, 1.1), static_cast<long>(secs(0.16)), 0.6);
         reverb_mono(m, 0.6, 0.4, 0.25);
         return m;
       }},
      {"arena_crumble",
       [](Rng& r, int, double p) {
         Mono m = rumble(r, 1.2, 250 * p, 0.02);
         mix(m, crackle(r, 1.0, 80, 1200 * p), 0, 0.7);
         for (int k = 0; k < 6; k++)
           mix(m, impact(r, 200 * p * (0.7 + 0.6 * r.randf()), 90, 0.12, 0.4), static_cast<long>(secs(r.randf() * 0.8)), 0.4);
         return m;
       }},
      {"arena_dodge",
       [](Rng& r, int, double p) { return whoosh_core(r, 0.2, 900 * p, 3800 * p, 1.8); }},
      {"arena_drop",
       [](Rng& r, int, double p) {
         Mono m = empty(1.3);
         Mono w = tone(1.0, 0, [=](double t) { return 1800 * p * std::exp(-t * 1.2); }, [](double t) { return env_adsr(t, 1.0, 0.2, 0.1) * 0.2; });
         mix(m, w, 0, 1.0);
         mix(m, whoosh_core(r, 1.0, 400, 2000, 1.0), 0, 0.5);
         // The landing comes 20 ms before the one-second whistle and wind finish, so no silence
         // opens between the fall and the hit.
         mix(m, impact(r, 120 * p, 45, 0.3, 0.6), static_cast<long>(secs(0.98)), 0.8);
         return m;
       }},
      {"arena_fall",
       [](Rng& r, int, double p) {
         Mono m = impact(r, 110 * p, 45 * p, 0.5, 0.9);
         mix(m, noise_low(r, 0.6, [](double t) { return 1500 * std::exp(-t * 4) + 200; }, [](double t) { return env_ad(t, 0.01, 0.2); }), 0, 0.5);
         return m;
       }},
      {"arena_firework",
       [](Rng& r, int, double p) {
         Mono m = empty(1.8);
         Mono whistle = tone(0.6, 0, [=](double t) { return 1200 * p * (1 + 1.5 * t); }, [](double t) { return env_adsr(t, 0.6, 0.05, 0.05) * 0.15; });
         mix(m, whistle, 0, 1.0);
         mix(m, boom(r, 160 * p, 60, 0.6), static_cast<long>(secs(0.62)), 0.9);
         mix(m, crackle(r, 1.0, 70, 3000), static_cast<long>(secs(0.7)), 0.5);
         reverb_mono(m, 0.7, 0.4, 0.3);
         return m;
       }},
      {"arena_flask",
       [](Rng& r, int, double p) {
         Mono m = shatter(r, 0.6, 1800 * p, 20);
         mix(m, noise_low(r, 0.8, [](double t) { return 800 + 1800 * t; }, [](double t) { return env_adsr(t, 0.8, 0.08, 0.4); }), static_cast<long>(secs(0.05)), 0.8);
         mix(m, crackle(r, 0.8, 40, 2200), static_cast<long>(secs(0.1)), 0.3);
         return m;
       }},
      {"arena_flood",
       [](Rng& r, int, double p) {
         Mono m = water(r, 2.5, 0.5, 0.6, 1.0);
         // A one-second swell under water that starts at full force: the splash is heard first and
         // the weight of the flood arrives after it.
         Mono swell = rumble(r, 2.5, 180 * p, 1.0);
         mix(m, swell, 0, 0.6);
         return m;
       }},
      {"arena_haboob",
       [](Rng& r, int, double p) {
         // The band centre peaks near 1000 Hz at about 1.05 s, as the attack completes, then sinks
         // to about 64 Hz at the end. It would touch zero at 3.14 s, so the 2.8 s length is what
         // keeps the centre above zero; a longer sound needs another sweep.
         Mono m = noise_band(r, 2.8, 0.7, [=](double t) { return (500 + 500 * std::sin(t * 1.5)) * p; }, [](double t) { return env_adsr(t, 2.8, 1.0, 1.2); });
         mix(m, noise_band(r, 2.8, 0.5, [](double) { return 4000.0; }, [](double t) { return env_adsr(t, 2.8, 1.2, 1.0) * 0.3; }), 0, 1.0);
         return m;
       }},
      {"arena_heart", [](Rng& r, int, double p) { return heartbeat(r, p); }},
      {"arena_horn",
       [](Rng&, int v, double p) {
         Mono m = empty(1.6);
         mix(m, horn(147 * p, 0.35, 0.6), 0, 0.8);
         // Variant 1 answers the 147 Hz call a fourth higher, the others a fifth higher. The first
         // note ends at 0.35 s, which leaves a 30 ms breath before this one.
         mix(m, horn((v == 1 ? 196 : 220) * p, 1.0, 0.7), static_cast<long>(secs(0.38)), 0.8);
         reverb_mono(m, 0.7, 0.5, 0.35);
         return m;
       }},
      {"arena_night",
       [](Rng& r, int, double p) {
         Mono m = empty(2.6);
         mix(m, bell(110 * p, 2.5, {{1.0, 1.0, 1.5}, {2.01, 0.4, 1.0}, {2.76, 0.3, 0.8}, {5.4, 0.15, 0.4}}, 0.004), 0, 0.8);
         Mono fall = tone(1.5, 1, [=](double t) { return 880 * p * std::exp(-t * 0.8); }, [](double t) { return env_adsr(t, 1.5, 0.3, 0.8) * 0.15; });
         mix(m, fall, 0, 1.0);
         reverb_mono(m, 0.8, 0.4, 0.4);
         (void)r;
         return m;
       }},
      {"arena_oath",
       [](Rng& r, int, double p) {
         Mono m = empty(2.0);
         mix(m, bell(196 * p, 1.9, {{1.0, 1.0, 1.0}, {2.0, 0.5, 0.6}, {3.0, 0.3, 0.4}, {4.2, 0.2, 0.3}}, 0.002), 0, 0.7);
         mix(m, drum_doum(r, 0.7, 0.9), 0, 0.6);
         reverb_mono(m, 0.7, 0.4, 0.35);
         return m;
       }},
      {"arena_plate",
       [](Rng& r, int, double p) {
         Mono m = bell(520 * p, 0.6, {{1.0, 1.0, 0.2}, {2.41, 0.7, 0.15}, {3.9, 0.5, 0.1}, {6.3, 0.3, 0.06}}, 0.0003);
         mix(m, impact(r, 300 * p, 150, 0.1, 0.8), 0, 0.5);
         return m;
       }},
      {"arena_rank",
       [](Rng& r, int, double p) {
         Mono m = arpeggio(r, 523 * p, {0, 4, 7, 12, 16, 19}, 0.07, 0.6, 0);
         // The plucked run sits an octave lower with twice the gap, so its three notes fall
         // together with the first, third and fifth chimes at 0, 0.14 and 0.28 s.
         mix(m, arpeggio(r, 262 * p, {0, 7, 12}, 0.14, 0.6, 1), 0, 0.6);
         reverb_mono(m, 0.6, 0.3, 0.3);
         return m;
       }},
      {"arena_relic",
       [](Rng& r, int, double p) {
         Mono m = empty(1.0);
         mix(m, shatter(r, 0.8, 3000 * p, 16), 0, 0.4);
         mix(m, bell(988 * p, 0.9, {{1.0, 1.0, 0.5}, {2.0, 0.4, 0.3}, {2.99, 0.3, 0.2}}, 0.01), 0, 0.5);
         mix(m, bell(1480 * p, 0.8, {{1.0, 1.0, 0.4}, {2.0, 0.4, 0.2}}, 0.01), static_cast<long>(secs(0.08)), 0.4);
         reverb_mono(m, 0.6, 0.3, 0.3);
         return m;
       }},
      {"arena_roll",
       [](Rng& r, int, double p) {
         Mono m = whoosh_core(r, 0.3, 300 * p, 1200 * p, 0.8);
         mix(m, noise_low(r, 0.3, [](double) { return 900.0; }, [](double t) { return env_adsr(t, 0.3, 0.05, 0.15) * 0.5; }), 0, 1.0);
         mix(m, impact(r, 120 * p, 60, 0.12, 0.3), static_cast<long>(secs(0.25)), 0.5);
         return m;
       }},
      {"arena_rustle",
       [](Rng& r, int, double p) {
         Mono m = crackle(r, 0.35, 120, 3500 * p);
         mix(m, noise_band(r, 0.35, 0.7, [=](double) { return 2500 * p; }, [](double t) { return env_adsr(t, 0.35, 0.05, 0.2) * 0.4; }), 0, 1.0);
         return m;
       }},
      {"arena_sandwall",
       [](Rng& r, int, double p) {
         Mono m = noise_low(r, 1.4, [=](double t) { return (300 + 2500 * t / 1.4) * p; }, [](double t) { return env_adsr(t, 1.4, 0.3, 0.4); });
         mix(m, crackle(r, 1.4, 150, 4000), 0, 0.3);
         mix(m, rumble(r, 1.4, 100, 0.2), 0, 0.8);
         return m;
       }},
      {"arena_slam",
       [](Rng& r, int, double p) {
         Mono m = impact(r, 90 * p, 32, 1.0, 1.3);
         mix(m, crackle(r, 0.5, 60, 1200), static_cast<long>(secs(0.02)), 0.5);
         return m;
       }},
      {"arena_smoke",
       [](Rng& r, int, double p) {
         Mono m = noise_low(r, 1.0, [=](double t) { return (5000 * std::exp(-t * 3) + 400) * p; }, [](double t) { return env_ad(t, 0.005, 0.3); });
         mix(m, boom(r, 140 * p, 70, 0.3), 0, 0.5);
         return m;
       }},
      {"arena_snare",
       [](Rng& r, int, double p) {
         Mono m = bell(1700 * p, 0.4, {{1.0, 1.0, 0.1}, {2.3, 0.6, 0.06}, {3.7, 0.4, 0.04}}, 0.0002);
         mix(m, impact(r, 250 * p, 120, 0.15, 1.0), 0, 0.8);
         return m;
       }},
      {"arena_snare_set",
       [](Rng& r, int, double p) {
         Mono m = empty(0.35);
         mix(m, drum_ka(r, 1.4 * p), 0, 0.8);
         mix(m, bell(1300 * p, 0.15, {{1.0, 1.0, 0.03}, {2.5, 0.5, 0.02}}, 0.0002), static_cast<long>(secs(0.12)), 0.6);
         return m;
       }},
      {"arena_stand",
       [](Rng& r, int, double p) {
         Mono m = empty(1.3);
         mix(m, boom(r, 110 * p, 50, 0.6), 0, 0.8);
         mix(m, arpeggio(r, 392 * p, {0, 7, 12, 19}, 0.05, 0.9, 0), 0, 0.5);
         mix(m, horn(196 * p, 0.9, 0.6), 0, 0.4);
         reverb_mono(m, 0.6, 0.4, 0.3);
         return m;
       }},
      {"arena_star",
       [](Rng& r, int, double p) {
         Mono m = shatter(r, 0.7, 4000 * p, 10);
         mix(m, chime(2093 * p, 0.7, 1.2), 0, 0.4);
         return m;
       }},
      {"arena_star_fall",
       [](Rng& r, int, double p) {
         Mono m = empty(1.6);
         Mono w = tone(0.9, 0, [=](double t) { return 2600 * p * std::exp(-t * 1.5); }, [](double t) { return env_adsr(t, 0.9, 0.1, 0.05) * 0.15; });
         mix(m, w, 0, 1.0);
         mix(m, whoosh_core(r, 0.9, 3000, 500, 1.2), 0, 0.5);
         // The impact at 0.88 s overlaps the last 20 ms of the whistle and the falling sweep, and
         // the shards follow at 0.90 s. All of these move together if the fall is made longer.
         mix(m, impact(r, 100 * p, 40, 0.7, 1.0), static_cast<long>(secs(0.88)), 0.9);
         mix(m, shatter(r, 0.5, 3000, 10), static_cast<long>(secs(0.9)), 0.3);
         return m;
       }},
      {"arena_step",
       [](Rng& r, int, double p) {
         Mono m = noise_low(r, 0.09, [=](double t) { return (2500 * std::exp(-t * 30) + 600) * p; }, [](double t) { return env_ad(t, 0.004, 0.025); });
         // About twelve grains in 0.08 s give the grit under the foot. This is the shortest
         // crackle in the table, so it is the one nearest to that function's 400-sample minimum.
         mix(m, crackle(r, 0.08, 150, 3000 * p), 0, 0.5);
         mix(m, boom(r, 120 * p, 80, 0.07), 0, 0.4);
         return m;
       }},
      {"arena_storm",
       [](Rng& r, int, double p) {
         Mono m = noise_band(r, 2.5, 0.6, [=](double t) { return (300 + 600 * t / 2.5) * p; }, [](double t) { return env_adsr(t, 2.5, 0.8, 1.0); });
         mix(m, rumble(r, 2.5, 90, 0.6), 0, 0.9);
         return m;
       }},
      {"arena_thunder",
       [](Rng& r, int, double p) {
         Mono m = empty(3.0);
         mix(m, noise_band(r, 0.15, 0.5, [](double) { return 3000.0; }, [](double t) { return env_ad(t, 0.0005, 0.03); }), 0, 1.0);
         // The rolling part starts 20 ms after the crack. Its cutoff drops from 1620 Hz to about
         // 323 Hz in the first second, and the level sways between 0.6 and 1.4 about 1.4 times a
         // second, so it rolls instead of simply fading.
         mix(m, noise_low(r, 2.9, [=](double t) { return (1500 * std::exp(-t * 2) + 120) * p; },
                          [](double t) { return env_ad(t, 0.01, 0.8) * (1 + 0.4 * std::sin(t * 9)); }, 0.8), static_cast<long>(secs(0.02)), 1.3);
         return m;
       }},
      {"arena_tunnel_down",
       [](Rng& r, int, double p) {
         Mono m = noise_low(r, 0.7, [=](double t) { return (2500 * std::exp(-t * 4) + 200) * p; }, [](double t) { return env_adsr(t, 0.7, 0.05, 0.35); });
         mix(m, crackle(r, 0.6, 80, 1200), 0, 0.5);
         mix(m, tone(0.5, 1, [=](double t) { return 300 * p * std::exp(-t * 2.5); }, [](double t) { return env_ad(t, 0.01, 0.15) * 0.2; }), 0, 1.0);
         return m;
       }},
      {"arena_tunnel_up",
       [](Rng& r, int, double p) {
         // The mirror of the downward tunnel: the filter opens from 300 to 2750 Hz and the level
         // swells for 0.35 s. The impact at 0.38 s then reads as breaking through the surface.
         Mono m = noise_low(r, 0.7, [=](double t) { return (300 + 3500 * t) * p; }, [](double t) { return env_ad(t, 0.35, 0.12); });
         mix(m, crackle(r, 0.7, 80, 1500), 0, 0.5);
         mix(m, impact(r, 140 * p, 60, 0.3, 0.6), static_cast<long>(secs(0.38)), 0.7);
         return m;
       }},
      {"arena_vendetta",
       [](Rng& r, int, double p) {
         Mono m = empty(1.6);
         mix(m, drum_doum(r, 0.6, 1.0), 0, 0.9);
         mix(m, brass(73 * p, 1.3, 0.5, 0.01), 0, 0.6);
         // At pitch factor 1 the two fundamentals beat about 4.8 times a second. The bell's 622 Hz
         // is three octaves above this upper note, so it sharpens the clash instead of adding a
         // new chord tone.
         mix(m, brass(77.8 * p, 1.3, 0.5, 0.01), 0, 0.5);  // a minor second: threat
         mix(m, bell(622 * p, 1.2, {{1.0, 1.0, 0.6}, {2.76, 0.4, 0.3}}, 0.002), static_cast<long>(secs(0.05)), 0.25);
         reverb_mono(m, 0.7, 0.5, 0.35);
         return m;
       }},
      {"arena_warhorn",
       [](Rng&, int, double p) {
         Mono m = empty(2.0);
         mix(m, horn(110 * p, 1.7, 0.7), 0, 0.8);
         // The upper horn enters a fifth above at 0.35 s and ends at 1.65 s, just before the lower
         // one at 1.70 s, which leaves the rest of the two seconds to the reverb.
         mix(m, horn(165 * p, 1.3, 0.6), static_cast<long>(secs(0.35)), 0.45);
         reverb_mono(m, 0.8, 0.5, 0.4);
         return m;
       }},
      {"arena_wind",
       [](Rng& r, int, double p) {
         Mono m = whoosh_core(r, 0.9, 250 * p, 1600 * p, 0.9);
         mix(m, whoosh_core(r, 0.9, 1500 * p, 5000 * p, 2.5), 0, 0.4);
         return m;
       }},
  };
  return t;
}

// Loops: textures made longer than needed, then crossfaded into a seamless
// cycle.
Mono make_loop(const std::string& name, Rng& r) {
  // xf is extra material for the crossfade, so each texture below must fill len + xf = 13.5 s. An
  // unknown name matches no branch and goes on as silence, not as an empty result.
  double len = 12.0, xf = 1.5;
  size_t total = secs(len + xf);
  Mono m(total, 0.f);
  if (name == "flood_rush") {
    // The two sine speeds are not multiples of each other, so the cutoff wanders between 600 and
    // 2200 Hz without an obvious cycle.
    Mono a = noise_low(r, len + xf, [](double t) { return 1400 + 500 * std::sin(t * 0.9) + 300 * std::sin(t * 2.3); }, [](double) { return 1.0; });
    Mono b = noise_band(r, len + xf, 0.8, [](double t) { return 3500 + 800 * std::sin(t * 1.7); }, [](double) { return 0.35; });
    mix(m, a, 0, 1.0);
    mix(m, b, 0, 1.0);
    // With both levels at zero the noise in water is silent, and what remains is its bubbles,
    // about 486 of them over 13.5 s.
    mix(m, water(r, len + xf, 0.0, 0.0, 1.2), 0, 1.0);
  } else if (name == "winch") {
    // Capstan: ratchet clicks on a steady cycle with a wooden groan.
    double step = 0.25;
    // Stopping 0.2 s early keeps the last hit from starting right at the edge. Twelve seconds hold
    // exactly 48 steps, so clicks in the extra tail sit on the same grid as those at the start. A
    // step that doesn't divide 12 would stumble at the seam.
    for (double t = 0; t < len + xf - 0.2; t += step) {
      double f = 1100 * (1 + 0.04 * std::sin(t * 3));
      mix(m, bell(f, 0.05, {{1.0, 1.0, 0.012}, {2.4, 0.4, 0.008}}, 0.0002), static_cast<long>(secs(t)), 0.5);
      mix(m, drum_ka(r, 0.5), static_cast<long>(secs(t)), 0.3);
    }
    // Pitch and level share a two-second sine, so the groan is louder as it rises. Six cycles fit
    // in 12 s, which keeps it in phase across the seam.
    Mono groan = tone(len + xf, 2, [](double t) { return 70 + 15 * std::sin(t * TAU / 2.0); }, [](double t) { return 0.12 * (0.6 + 0.4 * std::sin(t * TAU / 2.0)); });
    bandpass(groan, 600, 1.5);
    mix(m, groan, 0, 1.0);
  } else if (name == "arena_amb_wind") {
    // The two sways add up to at most 270 Hz around 380, so the centre stays between 110 and 650
    // Hz. The second layer is narrower and quieter and gives the whistle above the wind.
    Mono a = noise_band(r, len + xf, 0.5, [](double t) { return 380 + 180 * std::sin(t * 0.7) + 90 * std::sin(t * 1.9); },
                        [](double t) { return 0.7 + 0.3 * std::sin(t * 0.45); });
    Mono b = noise_band(r, len + xf, 3.0, [](double t) { return 1200 + 400 * std::sin(t * 0.33); }, [](double t) { return 0.15 + 0.1 * std::sin(t * 1.1); });
    mix(m, a, 0, 1.0);
    mix(m, b, 0, 1.0);
  } else if (name == "arena_amb_storm") {
    Mono a = noise_low(r, len + xf, [](double t) { return 700 + 400 * std::sin(t * 1.3); }, [](double t) { return 0.8 + 0.2 * std::sin(t * 2.1); });
    Mono b = noise_band(r, len + xf, 1.5, [](double t) { return 2500 + 1200 * std::sin(t * 0.8); }, [](double) { return 0.3; });
    mix(m, a, 0, 1.0);
    mix(m, b, 0, 1.0);
    mix(m, crackle(r, len + xf, 200, 5000), 0, 0.15);  // sand grains
  } else if (name == "arena_amb_spring") {
    Mono a = noise_band(r, len + xf, 1.2, [](double t) { return 2200 + 500 * std::sin(t * 1.7); }, [](double) { return 0.4; });
    mix(m, a, 0, 1.0);
    // Fourteen bubbles a second make 189 over the full length. Each rises to 2.8 times its start
    // pitch, and drawing the start from what is left after bl keeps its end inside the buffer.
    for (int k = 0; k < static_cast<int>((len + xf) * 14); k++) {
      double f = 600 + 1400 * r.randf();
      double bl = 0.02 + 0.05 * r.randf();
      Mono b = tone(bl, 0, [=](double t) { return f * (1 + 1.8 * t / bl); }, [=](double t) { return env_ad(t, 0.002, bl * 0.35); });
      mix(m, b, static_cast<long>(r.randf() * (len + xf - bl) * RATE), 0.12 * r.randf());
    }
  } else if (name == "arena_amb_night") {
    // Crickets in two groups and a low breeze.
    for (int g = 0; g < 2; g++) {
      // Each group has its own pitch and its own call interval, and every call adds up to 0.1 s of
      // random delay. The groups therefore drift against each other instead of locking into a
      // rhythm.
      double f = g ? 4700 : 5300, rate = g ? 0.9 : 1.3;
      for (double t = 0.1 * g; t < len + xf - 0.2; t += rate + 0.1 * r.randf()) {
        // A call is three 30 ms chirps spaced 45 ms apart, 0.12 s in total, which fits in the 0.2
        // s kept free at the end. The half-sine envelope starts and ends at zero, so the short
        // tones don't click.
        for (int c = 0; c < 3; c++)
          mix(m, tone(0.03, 0, [=](double) { return f; }, [](double u) { return std::sin(PI * u / 0.03); }),
              static_cast<long>(secs(t + c * 0.045)), 0.18);
      }
    }
    mix(m, noise_band(r, len + xf, 0.6, [](double t) { return 300 + 100 * std::sin(t * 0.5); }, [](double) { return 0.25; }), 0, 1.0);
  }
  // This has to follow all the mixing, since a layer added later would not be blended across the
  // seam.
  loop_crossfade(m, secs(xf));
  return m;
}

}  // namespace

// Knows the one-shot recipes and not the loops: "winch_done" is found, while "winch" is not.
bool has_effect(const std::string& name) { return recipes().count(name) > 0; }

// Variant 0 asks for the loop of that name; variants from 1 up ask for a one-shot. An unknown
// one-shot name gives an empty buffer, so the caller can tell it apart from a sound.
Mono make_effect(const std::string& name, int variant, Rng& r) {
  if (variant == 0) {
    Mono m = make_loop(name, r);
    // A loop is levelled and nothing more. Trimming or fading it, as is done for one-shots below,
    // would break the join between its end and its start.
    normalize(m, -3.0);
    return m;
  }
  auto it = recipes().find(name);
  if (it == recipes().end()) return {};
  Mono m = it->second(r, variant, vpitch(variant));
  // Removing what lies below 35 Hz comes before the trim, because a slow offset could hold the
  // tail above the threshold and stop it from being cut.
  highpass(m, 35);
  // Trim the silent tail and give every effect a clean end.
  size_t end = m.size();
  // The threshold is relative, 0.0008 of the peak or about 62 dB below it, so quiet and loud
  // recipes are trimmed alike. For pure silence the peak is 0, no sample is below it, and the
  // length stays as it was.
  double pk = peak(m);
  while (end > 0 && std::fabs(m[end - 1]) < pk * 0.0008) end--;
  // Keeps 20 ms after the last audible sample; the min stops this from making the buffer longer
  // than it was.
  m.resize(std::min(m.size(), end + secs(0.02)));
  // Fades out over 30 ms or a fifth of the length, whichever is shorter: a 0.1 s effect gets 20
  // ms, so short clicks keep their body. It must follow the resize, or the faded end would be cut
  // away.
  fade(m, 0.0, std::min(0.03, m.size() / static_cast<double>(RATE) * 0.2));
  // Limiting comes before normalizing so that one lone spike is held down first and doesn't decide
  // the gain of the whole effect.
  limit(m, -3.5);
  normalize(m, -3.0);  // Vorbis may overshoot a decibel on sharp attacks
  return m;
}

}  // namespace qv::snd
