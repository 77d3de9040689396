#pragma once
// Small synthesis kit for the sound generator: buffers, oscillators, filters,
// plucked strings, drums, reverb and level tools. Everything is plain float
// mono buffers at one rate; stereo music is a pair of them.
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/qmath.hpp"
#include "core/rng.hpp"

namespace qv::snd {

using m::PI;
using m::TAU;
constexpr int RATE = 44100;

using Mono = std::vector<float>;

struct Stereo {
  Mono l, r;
  explicit Stereo(size_t n = 0) : l(n, 0.f), r(n, 0.f) {}
  size_t size() const { return l.size(); }
};

inline size_t secs(double s, int rate = RATE) { return s <= 0 ? 0 : static_cast<size_t>(s * rate + 0.5); }
inline double db(double d) { return std::pow(10.0, d / 20.0); }
inline double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// White noise in [-1, 1) from the seeded generator.
inline float noise(Rng& r) { return static_cast<float>(r.randf() * 2.0 - 1.0); }

// Add src into dst at sample offset `at` with gain.
void mix(Mono& dst, const Mono& src, long at, double gain = 1.0);
// Add a mono source into stereo with an equal-power pan (-1 left .. 1 right).
void mix_pan(Stereo& dst, const Mono& src, long at, double gain, double pan);

// Biquad (RBJ cookbook), direct form I.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  static Biquad lowpass(double f, double q = 0.707, int rate = RATE);
  static Biquad highpass(double f, double q = 0.707, int rate = RATE);
  static Biquad bandpass(double f, double q, int rate = RATE);  // 0 dB peak
  static Biquad peak(double f, double q, double gain_db, int rate = RATE);
  void set_lowpass(double f, double q = 0.707, int rate = RATE);
  void set_bandpass(double f, double q, int rate = RATE);
  float operator()(float x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return static_cast<float>(y);
  }
};

struct OnePole {  // lowpass; hp = x - lp
  double a = 0, z = 0;
  void set(double f, int rate = RATE) { a = 1.0 - std::exp(-TAU * f / rate); }
  float operator()(float x) {
    z += a * (x - z);
    return static_cast<float>(z);
  }
};

void apply(Mono& m, Biquad f);
void lowpass(Mono& m, double f, double q = 0.707);
void highpass(Mono& m, double f, double q = 0.707);
void bandpass(Mono& m, double f, double q);

// Envelope shapes, t in seconds.
inline double env_ad(double t, double a, double d) {  // linear attack, exp decay
  if (t < 0) return 0;
  if (t < a) return t / a;
  return std::exp(-(t - a) / d);
}
inline double env_adsr(double t, double len, double a, double r) {  // hold then release
  if (t < 0 || t > len) return 0;
  double e = t < a ? t / a : 1.0;
  if (t > len - r) e *= (len - t) / r;
  return e;
}

// Oscillators with their own phase.
struct Osc {
  double ph = 0;
  float sine(double f, int rate = RATE) {
    ph += f / rate;
    ph -= std::floor(ph);
    return static_cast<float>(std::sin(TAU * ph));
  }
  // Band-limited-ish saw and square (polyBLEP).
  float saw(double f, int rate = RATE);
  float square(double f, int rate = RATE, double pw = 0.5);
  float tri(double f, int rate = RATE) {
    ph += f / rate;
    ph -= std::floor(ph);
    return static_cast<float>(ph < 0.5 ? 4 * ph - 1 : 3 - 4 * ph);
  }
};

// A tone whose frequency follows f(t) and whose level follows e(t); wave:
// 0 sine, 1 triangle, 2 saw, 3 square.
template <class F, class E>
Mono tone(double len, int wave, F freq, E env) {
  Mono m(secs(len));
  Osc o;
  for (size_t i = 0; i < m.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    double f = freq(t);
    float v = wave == 0 ? o.sine(f) : wave == 1 ? o.tri(f) : wave == 2 ? o.saw(f) : o.square(f);
    m[i] = static_cast<float>(v * env(t));
  }
  return m;
}

// Noise shaped by a moving band-pass: centre fc(t), q, level e(t).
template <class F, class E>
Mono noise_band(Rng& r, double len, double q, F fc, E env) {
  Mono m(secs(len));
  Biquad bp;
  for (size_t i = 0; i < m.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    if (i % 32 == 0) bp.set_bandpass(fc(t), q);
    m[i] = static_cast<float>(bp(noise(r)) * env(t));
  }
  return m;
}

// Noise through a moving low-pass.
template <class F, class E>
Mono noise_low(Rng& r, double len, F fc, E env, double q = 0.707) {
  Mono m(secs(len));
  Biquad lp;
  for (size_t i = 0; i < m.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    if (i % 32 == 0) lp.set_lowpass(fc(t), q);
    m[i] = static_cast<float>(lp(noise(r)) * env(t));
  }
  return m;
}

// A bell or chime: inharmonic partials (ratio, level, decay seconds).
struct Partial {
  double ratio, level, decay;
};
Mono bell(double f, double len, const std::vector<Partial>& parts, double attack = 0.002);

// Plucked string (Karplus-Strong) with a two-course detune and a pick burst.
// bright 0..1 sets the loop filter; decay is the rough time to fall 60 dB.
struct PluckOpts {
  double bright = 0.5;
  double decay = 2.0;
  double pick_pos = 0.18;  // comb on the excitation: where the plectrum strikes
  double detune_cents = 3.0;
  double body = 1.0;  // oud body resonance amount
  double mute_after = -1;  // damp the string after this many seconds
};
Mono pluck(Rng& r, double f, double len, const PluckOpts& o);

// Frame drums. Each returns a short hit.
Mono drum_doum(Rng& r, double pitch = 1.0, double len = 0.6);
Mono drum_tak(Rng& r, double pitch = 1.0);
Mono drum_ka(Rng& r, double pitch = 1.0);  // soft rim
Mono drum_daf(Rng& r, double pitch = 1.0);  // big frame drum with jingles
Mono jingles(Rng& r, double len = 0.18, double level = 1.0);  // riq / daf zills
Mono clap(Rng& r, double bright = 1.0);
Mono boom(Rng& r, double f0, double f1, double len);  // deep drum / impact

// Stereo reverb (Freeverb-style) over the whole buffer, added wet.
void reverb(Stereo& s, double room, double damp, double wet, double predelay = 0.012);
void reverb_mono(Mono& m, double room, double damp, double wet);

// Levels.
double peak(const Mono& m);
double rms(const Mono& m);
void gain(Mono& m, double g);
void normalize(Mono& m, double peak_db);
void normalize(Stereo& s, double peak_db);
void fade(Mono& m, double in_s, double out_s);
void soft_clip(Stereo& s, double drive);  // tanh, keeps small signals linear
void soft_clip(Mono& m, double drive);
// Limit to ceiling with a short look-ahead-free envelope follower.
void limit(Stereo& s, double ceiling_db);
void limit(Mono& m, double ceiling_db);
// Set loudness: scale so RMS is target_db, then limit to the ceiling.
void loudness(Stereo& s, double target_rms_db, double ceiling_db);

// Seamless loop helpers.
// The part of `s` past `len` is wrapped onto the start (tails of the last bar
// ring into the first), then the buffer is cut to `len`.
void wrap_tail(Stereo& s, size_t len);
void wrap_tail(Mono& m, size_t len);
// Crossfade the last `xf` samples of a buffer of len + xf into its head (for
// textures that have no bar grid), leaving len samples.
void loop_crossfade(Mono& m, size_t xf);
void loop_crossfade(Stereo& s, size_t xf);

// Reverb that treats the buffer as one turn of a loop: runs two turns and
// keeps the second, so the end rings into the start.
void loop_reverb(Stereo& s, double room, double damp, double wet);

}  // namespace qv::snd
