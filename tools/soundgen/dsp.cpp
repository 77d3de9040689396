/*
 * Synthesizes and processes sound in whole float buffers: plucked strings, bells, drums and claps
 * are built sample by sample from oscillators, noise, filters and envelopes, then mixed, given
 * reverb, levelled and made to loop. The sources return a new buffer, and those with noise draw it
 * from the caller's generator, so the order of calls affects the result. The processing functions
 * work in place on the buffer they are given, and only wrap_tail and loop_crossfade change its
 * length.
 */
#include "tools/soundgen/dsp.hpp"

#include <algorithm>

namespace qv::snd {

// Never grows dst: source samples that land before its start or past its end are dropped. With at
// = -100 the first sample heard is src[100].
void mix(Mono& dst, const Mono& src, long at, double g) {
  for (size_t i = 0; i < src.size(); i++) {
    long j = at + static_cast<long>(i);
    if (j < 0) continue;
    if (static_cast<size_t>(j) >= dst.size()) break;
    dst[j] += static_cast<float>(src[i] * g);
  }
}

// Equal-power panning: the squares of both gains add up to the same sum at any pan. The factor
// sqrt(2) makes the centre come out at g on each side, while hard left gives 1.41 g and 0.
void mix_pan(Stereo& dst, const Mono& src, long at, double g, double pan) {
  double a = (std::clamp(pan, -1.0, 1.0) + 1.0) * PI / 4.0;
  double gl = std::cos(a) * g * 1.41421356, gr = std::sin(a) * g * 1.41421356;
  for (size_t i = 0; i < src.size(); i++) {
    long j = at + static_cast<long>(i);
    if (j < 0) continue;
    if (static_cast<size_t>(j) >= dst.size()) break;
    dst.l[j] += static_cast<float>(src[i] * gl);
    dst.r[j] += static_cast<float>(src[i] * gr);
  }
}

// Scales the filter so that a0 is 1 and need not be stored. Only the five coefficients are
// written, so a running filter can be retuned without disturbing its other state.
static void norm_coeffs(Biquad& q, double b0, double b1, double b2, double a0, double a1, double a2) {
  q.b0 = b0 / a0;
  q.b1 = b1 / a0;
  q.b2 = b2 / a0;
  q.a1 = a1 / a0;
  q.a2 = a2 / a0;
}

// Keeps the corner clear of 0 and of half the sample rate, where the formulas below degenerate. At
// 44100 Hz the highest corner is 19845 Hz.
static double clampf(double f, int rate) { return std::clamp(f, 10.0, rate * 0.45); }

void Biquad::set_lowpass(double f, double q, int rate) {
  double w = TAU * clampf(f, rate) / rate, c = std::cos(w), al = std::sin(w) / (2 * q);
  norm_coeffs(*this, (1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al);
}
void Biquad::set_bandpass(double f, double q, int rate) {
  double w = TAU * clampf(f, rate) / rate, c = std::cos(w), al = std::sin(w) / (2 * q);
  norm_coeffs(*this, al, 0, -al, 1 + al, -2 * c, 1 - al);
}
Biquad Biquad::lowpass(double f, double q, int rate) {
  Biquad b;
  b.set_lowpass(f, q, rate);
  return b;
}
Biquad Biquad::highpass(double f, double q, int rate) {
  Biquad b;
  double w = TAU * clampf(f, rate) / rate, c = std::cos(w), al = std::sin(w) / (2 * q);
  norm_coeffs(b, (1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al);
  return b;
}
Biquad Biquad::bandpass(double f, double q, int rate) {
  Biquad b;
  b.set_bandpass(f, q, rate);
  return b;
}
// A is the square root of the linear gain, because the numerator and the denominator each
// contribute one factor of it at f. For 6 dB A is about 1.41 and the gain at f about 2; at 0 dB
// both halves are equal and the signal passes unchanged.
Biquad Biquad::peak(double f, double q, double gain_db, int rate) {
  Biquad b;
  double A = std::pow(10.0, gain_db / 40.0);
  double w = TAU * clampf(f, rate) / rate, c = std::cos(w), al = std::sin(w) / (2 * q);
  norm_coeffs(b, 1 + al * A, -2 * c, 1 - al * A, 1 + al / A, -2 * c, 1 - al / A);
  return b;
}

// The filter is taken by value, so the caller's copy keeps its state and can be applied again from
// the same start.
void apply(Mono& m, Biquad f) {
  for (auto& x : m) x = f(x);
}
void lowpass(Mono& m, double f, double q) { apply(m, Biquad::lowpass(f, q)); }
void highpass(Mono& m, double f, double q) { apply(m, Biquad::highpass(f, q)); }
void bandpass(Mono& m, double f, double q) { apply(m, Biquad::bandpass(f, q)); }

static double blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// The phase carries over between calls, so f may change with each sample without a click. At the
// wrap the raw wave falls from 1 to -1, and the correction pulls both sides towards 0.
float Osc::saw(double f, int rate) {
  double dt = f / rate;
  ph += dt;
  ph -= std::floor(ph);
  return static_cast<float>(2.0 * ph - 1.0 - blep(ph, dt));
}

float Osc::square(double f, int rate, double pw) {
  double dt = f / rate;
  ph += dt;
  ph -= std::floor(ph);
  double v = ph < pw ? 1.0 : -1.0;
  v += blep(ph, dt);
  // t2 is the phase measured from the falling edge: with pw = 0.25 it is 0 at ph = 0.25. The
  // rising edge at 0 adds the correction, the falling one subtracts it.
  double t2 = ph + (1.0 - pw);
  t2 -= std::floor(t2);
  v -= blep(t2, dt);
  return static_cast<float>(v);
}

Mono bell(double f, double len, const std::vector<Partial>& parts, double attack) {
  Mono m(secs(len));
  for (const auto& p : parts) {
    double fr = f * p.ratio;
    // Partials this close to half the sample rate are left out, as higher ones would fold back as
    // false tones.
    if (fr > RATE * 0.45) continue;
    double w = TAU * fr / RATE;
    for (size_t i = 0; i < m.size(); i++) {
      double t = static_cast<double>(i) / RATE;
      m[i] += static_cast<float>(p.level * std::sin(w * i) * env_ad(t, attack, p.decay));
    }
  }
  return m;
}

// A plucked string as a delay line fed back through a soft low-pass, so high harmonics die first.
// Two slightly detuned strings are summed, which makes the note beat.
Mono pluck(Rng& r, double f, double len, const PluckOpts& o) {
  Mono out(secs(len));
  // Loop gain from the decay time: each trip round the loop loses g.
  double trips = f * o.decay;
  // Sets the loss so that the level falls to 0.001, or -60 dB, after o.decay seconds. At 220 Hz
  // and 1.5 s there are 330 trips and g is about 0.979.
  double g = std::pow(0.001, 1.0 / std::max(trips, 1.0));
  double s = 0.5 + 0.45 * o.bright;  // weight of the newest sample in the loop filter
  for (int course = 0; course < 2; course++) {
    // One string is tuned down by 0.3 of the detune and the other up by all of it: 5 cents give
    // -1.5 and +5.
    double fc = f * std::pow(2.0, (course ? o.detune_cents : -o.detune_cents * 0.3) / 1200.0);
    // The loop filter delays by (1 - s) samples; the line makes up the rest.
    double D = std::max(2.0, static_cast<double>(RATE) / fc - (1.0 - s));
    size_t n = static_cast<size_t>(D);
    double fr = D - n;
    size_t L = n + 2;
    std::vector<double> line(L, 0.0);
    // Excitation: noise through a one-pole tone filter, then a pick-position comb.
    OnePole tonef;
    tonef.set(800 + 7000 * o.bright);
    std::vector<double> ex(L);
    for (size_t i = 0; i < L; i++) ex[i] = tonef(noise(r));
    // Subtracting a delayed copy removes the harmonics with a node at the pick: with n = 200 and
    // pick_pos = 0.25, pp is 50 and every fourth harmonic goes. At pp = 0 each sample would cancel
    // itself, hence the minimum of 1.
    size_t pp = std::max<size_t>(1, static_cast<size_t>(o.pick_pos * n));
    for (size_t i = 0; i < L; i++) line[i] = ex[i] - (i >= pp ? ex[i - pp] : 0.0);
    // The loop filter passes a constant offset in full, so an offset left in the line would ring
    // on with the note.
    double mean = 0;
    for (double v : line) mean += v;
    mean /= L;
    for (double& v : line) v -= mean;
    size_t w = 0;
    double prev = 0;
    double lvl = course ? 0.45 : 0.55;
    for (size_t i = 0; i < out.size(); i++) {
      double t = static_cast<double>(i) / RATE;
      bool muted = o.mute_after >= 0 && t > o.mute_after;  // a finger stops the string
      // With L = n + 2, d0 was written n samples ago and d1 n + 1 ago. A delay of 200.3 therefore
      // mixes 0.7 of d0 with 0.3 of d1, and both must be read before line[w] is overwritten.
      double d0 = line[(w + 2) % L], d1 = line[(w + 1) % L];
      double y = d0 * (1 - fr) + d1 * fr;
      double fy = s * y + (1 - s) * prev;
      prev = y;
      line[w] = fy * g * (muted ? 0.996 : 1.0);
      w = (w + 1) % L;
      out[i] += static_cast<float>(y * lvl);
    }
  }
  // Oud body: a few resonances and a bit of low-cut.
  if (o.body > 0) {
    Mono body(out);
    apply(body, Biquad::peak(110, 1.2, 6 * o.body));
    apply(body, Biquad::peak(260, 1.5, 4 * o.body));
    apply(body, Biquad::peak(1400, 1.0, -3 * o.body));
    apply(body, Biquad::highpass(70));
    out.swap(body);
  }
  // Pick click.
  for (size_t i = 0; i < std::min<size_t>(out.size(), 200); i++)
    out[i] += static_cast<float>(noise(r) * 0.15 * std::exp(-static_cast<double>(i) / 40.0) * o.bright);
  // Short notes get a shorter fade: 0.1 s of sound fades over 0.02 s, not 0.03.
  fade(out, 0.0, std::min(0.03, len * 0.2));
  return out;
}

Mono drum_doum(Rng& r, double pitch, double len) {
  Mono m(secs(len));
  Osc o;
  OnePole lp;
  lp.set(300);
  for (size_t i = 0; i < m.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    // The pitch drops quickly after the hit: at pitch 1 it starts at 168 Hz, is near 123 Hz after
    // 25 ms and settles at 78 Hz.
    double f = pitch * (78 + 90 * std::exp(-t * 28));
    double body = o.sine(f) * std::exp(-t * 6.5);
    double thump = lp(noise(r)) * std::exp(-t * 45) * 2.5;
    m[i] = static_cast<float>((body + thump) * 0.9 * std::min(1.0, t / 0.0008));  // a skin, not a click
  }
  apply(m, Biquad::peak(2200 * pitch, 2, 4));
  fade(m, 0.0, 0.05);
  return m;
}

// Band-passed noise over three sines that aren't in harmonic ratio, the higher ones dying sooner.
// No closing fade is needed, as the slowest part is down to about 0.002 of its start after 0.16 s.
Mono drum_tak(Rng& r, double pitch) {
  double len = 0.16;
  Mono m(secs(len));
  Osc a, b, c;
  Biquad bp = Biquad::bandpass(3200 * pitch, 1.2);
  for (size_t i = 0; i < m.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    double v = bp(noise(r)) * std::exp(-t * 55) * 1.6 + a.sine(740 * pitch) * std::exp(-t * 40) * 0.55 +
               b.sine(1220 * pitch) * std::exp(-t * 60) * 0.3 + c.sine(2650 * pitch) * std::exp(-t * 90) * 0.2;
    m[i] = static_cast<float>(v * std::min(1.0, t / 0.0005));
  }
  return m;
}

Mono drum_ka(Rng& r, double pitch) {
  Mono m(secs(0.08));
  Biquad bp = Biquad::bandpass(2500 * pitch, 1.5);
  Osc a;
  for (size_t i = 0; i < m.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    m[i] = static_cast<float>((bp(noise(r)) * 1.2 + a.sine(900 * pitch) * 0.2) * std::exp(-t * 70));
  }
  return m;
}

Mono jingles(Rng& r, double len, double level) {
  Mono m(secs(len));
  // Several small zills: metallic partials with staggered onsets.
  for (int z = 0; z < 5; z++) {
    double f = 4200 + 2600 * r.randf();
    long at = static_cast<long>(r.randf() * 0.012 * RATE);
    Mono b = bell(f, len, {{1.0, 0.5, 0.05}, {1.47, 0.35, 0.04}, {2.09, 0.25, 0.03}}, 0.0005);
    mix(m, b, at, 0.25 * level);
  }
  Mono n = noise_band(r, len, 0.8, [](double) { return 7500.0; },
                      [](double t) { return t < 0.01 ? 1.0 : std::exp(-(t - 0.01) * 22); });
  mix(m, n, 0, 0.35 * level);
  return m;
}

// The jingles last 0.3 s and so fit whole inside the 0.9 s drum; mix would cut off anything
// longer.
Mono drum_daf(Rng& r, double pitch) {
  Mono m = drum_doum(r, pitch * 0.8, 0.9);
  gain(m, 1.1);
  mix(m, jingles(r, 0.3, 0.9), 0, 1.0);
  return m;
}

Mono clap(Rng& r, double bright) {
  Mono m(secs(0.25));
  Biquad bp = Biquad::bandpass(1400 * bright, 1.0);
  for (size_t i = 0; i < m.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    // Three quick bursts then a tail: hands don't meet all at once.
    double e = 0;
    for (int k = 0; k < 3; k++) e = std::max(e, env_ad(t - k * 0.009, 0.0005, 0.006));
    // The envelopes are joined by their maximum, not their sum, so overlapping bursts don't pile
    // up in level.
    e = std::max(e, env_ad(t - 0.027, 0.001, 0.06) * 0.8);
    m[i] = static_cast<float>(bp(noise(r)) * e * 2.0);
  }
  return m;
}

Mono boom(Rng& r, double f0, double f1, double len) {
  Mono m(secs(len));
  Osc o;
  OnePole lp;
  lp.set(180);
  for (size_t i = 0; i < m.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    double f = f1 + (f0 - f1) * std::exp(-t * 18);
    // The decay scales with len, so the sine always ends near 0.05 of its level; the fade after
    // the loop takes that to zero.
    m[i] = static_cast<float>(o.sine(f) * std::exp(-t * 3.0 / len) + lp(noise(r)) * 3.0 * std::exp(-t * 30));
  }
  fade(m, 0, 0.05);
  return m;
}

// Freeverb-style reverb.
namespace {
// Echo with feedback. The old sample is read before its slot is overwritten, so the delay equals
// the buffer's size, and store low-passes the feedback so that later echoes grow duller.
struct Comb {
  std::vector<float> b;
  size_t i = 0;
  float store = 0;
  float process(float x, float fb, float damp) {
    float y = b[i];
    store = y * (1 - damp) + store * damp;
    b[i] = x + store * fb;
    if (++i >= b.size()) i = 0;
    return y;
  }
};
struct Allpass {
  std::vector<float> b;
  size_t i = 0;
  float process(float x) {
    float y = b[i];
    b[i] = x + y * 0.5f;
    if (++i >= b.size()) i = 0;
    return y - x;
  }
};
// Eight combs in parallel, then four allpasses in series for each side. The differing lengths keep
// echoes from coinciding, and the 23 extra samples on the right make the sides differ although
// both get the same mono input. The buffers keep their contents between runs, so each reverb below
// starts with a new Verb.
struct Verb {
  Comb cl[8], cr[8];
  Allpass al[4], ar[4];
  Verb() {
    const int c[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const int a[4] = {556, 441, 341, 225};
    for (int k = 0; k < 8; k++) {
      cl[k].b.assign(c[k], 0.f);
      cr[k].b.assign(c[k] + 23, 0.f);
    }
    for (int k = 0; k < 4; k++) {
      al[k].b.assign(a[k], 0.f);
      ar[k].b.assign(a[k] + 23, 0.f);
    }
  }
  void run(const float* inl, const float* inr, float* outl, float* outr, size_t n, double room, double damp,
           double predelay) {
    // room from 0 to 1 gives a feedback of 0.7 to 0.98; from about 1.07 it would reach 1 and the
    // tail would no longer die away.
    float fb = static_cast<float>(0.7 + 0.28 * room), dp = static_cast<float>(damp * 0.4);
    size_t pd = secs(predelay);
    // The extra slot keeps the ring from being empty when the predelay is zero, which the modulo
    // below relies on.
    std::vector<float> hist(pd + 1, 0.f);
    size_t hi = 0;
    for (size_t i = 0; i < n; i++) {
      float x = (inl[i] + inr[i]) * 0.015f;
      float xd = hist[hi];
      hist[hi] = x;
      hi = (hi + 1) % hist.size();
      float l = 0, r = 0;
      for (int k = 0; k < 8; k++) {
        l += cl[k].process(xd, fb, dp);
        r += cr[k].process(xd, fb, dp);
      }
      for (int k = 0; k < 4; k++) {
        l = al[k].process(l);
        r = ar[k].process(r);
      }
      outl[i] = l;
      outr[i] = r;
    }
  }
};
}  // namespace

// Adds the wet signal to the untouched dry one. The length stays the same, so a tail rings out
// only into silence already present at the end.
void reverb(Stereo& s, double room, double damp, double wet, double predelay) {
  Verb v;
  size_t n = s.size();
  Mono wl(n), wr(n);
  v.run(s.l.data(), s.r.data(), wl.data(), wr.data(), n, room, damp, predelay);
  for (size_t i = 0; i < n; i++) {
    s.l[i] += static_cast<float>(wl[i] * wet);
    s.r[i] += static_cast<float>(wr[i] * wet);
  }
}

void reverb_mono(Mono& m, double room, double damp, double wet) {
  Stereo s;
  s.l = m;
  s.r = m;
  Verb v;
  Mono wl(m.size()), wr(m.size());
  v.run(s.l.data(), s.r.data(), wl.data(), wr.data(), m.size(), room, damp, 0.01);
  for (size_t i = 0; i < m.size(); i++) m[i] += static_cast<float>((wl[i] + wr[i]) * 0.5 * wet);
}

// Runs the loop through the reverb twice and keeps the second pass, where the ringing of the
// loop's end already lies over its start. The tail thus carries across the seam.
void loop_reverb(Stereo& s, double room, double damp, double wet) {
  size_t n = s.size();
  Mono il(2 * n), ir(2 * n), wl(2 * n), wr(2 * n);
  for (size_t i = 0; i < 2 * n; i++) {
    il[i] = s.l[i % n];
    ir[i] = s.r[i % n];
  }
  Verb v;
  v.run(il.data(), ir.data(), wl.data(), wr.data(), 2 * n, room, damp, 0.015);
  for (size_t i = 0; i < n; i++) {
    s.l[i] += static_cast<float>(wl[n + i] * wet);
    s.r[i] += static_cast<float>(wr[n + i] * wet);
  }
}

double peak(const Mono& m) {
  double p = 0;
  for (float x : m) p = std::max(p, static_cast<double>(std::fabs(x)));
  return p;
}
double rms(const Mono& m) {
  if (m.empty()) return 0;
  double s = 0;
  for (float x : m) s += static_cast<double>(x) * x;
  return std::sqrt(s / m.size());
}
void gain(Mono& m, double g) {
  for (auto& x : m) x = static_cast<float>(x * g);
}
void normalize(Mono& m, double peak_db) {
  double p = peak(m);
  if (p > 0) gain(m, db(peak_db) / p);
}
// One gain from the louder channel serves both, so the stereo balance holds. Silence is left
// alone, which also avoids dividing by zero.
void normalize(Stereo& s, double peak_db) {
  double p = std::max(peak(s.l), peak(s.r));
  if (p > 0) {
    gain(s.l, db(peak_db) / p);
    gain(s.r, db(peak_db) / p);
  }
}
// Both ramps are linear and reach exactly 0 at the outermost sample; a 4-sample fade-in multiplies
// by 0, 0.25, 0.5 and 0.75. Lengths are cut to the buffer, and where the ramps overlap both apply.
void fade(Mono& m, double in_s, double out_s) {
  size_t a = std::min(secs(in_s), m.size()), b = std::min(secs(out_s), m.size());
  for (size_t i = 0; i < a; i++) m[i] *= static_cast<float>(static_cast<double>(i) / a);
  for (size_t i = 0; i < b; i++) m[m.size() - 1 - i] *= static_cast<float>(static_cast<double>(i) / b);
}
// Dividing by drive keeps quiet samples at their level and caps loud ones at 1 / drive: with drive
// 2, an input of 1 gives 0.48.
void soft_clip(Mono& m, double drive) {
  for (auto& x : m) x = static_cast<float>(std::tanh(x * drive) / drive);
}
void soft_clip(Stereo& s, double drive) {
  soft_clip(s.l, drive);
  soft_clip(s.r, drive);
}

template <class Get, class Set>
static void limit_impl(size_t n, double ceiling_db, Get get, Set set) {
  // Gain computer with instant attack on a 2 ms look-ahead and 80 ms release.
  double c = db(ceiling_db);
  size_t la = secs(0.002);
  std::vector<float> need(n, 1.f);
  for (size_t i = 0; i < n; i++) {
    double a = get(i);
    if (a > c) need[i] = static_cast<float>(c / a);
  }
  // Spread each dip backward over the look-ahead so the gain is already down.
  std::vector<float> g(n, 1.f);
  // Walking backward, the gain may rise by only 1 / la per sample, so in playing order a dip to
  // 0.5 begins about 1 ms ahead of its peak.
  float cur = 1.f;
  for (size_t i = n; i-- > 0;) {
    cur = std::min(need[i], cur + static_cast<float>(1.0 / la));
    g[i] = std::min(cur, 1.f);
  }
  double rel = 1.0 - std::exp(-1.0 / (0.08 * RATE));
  double env = 1.0;
  // env drops at once to g but climbs back only part of the way per sample. It never exceeds g,
  // and g never exceeds need, which is what holds the output to the ceiling.
  for (size_t i = 0; i < n; i++) {
    if (g[i] < env)
      env = g[i];
    else
      env += (g[i] - env) * rel;
    set(i, env);
  }
}

// Both channels share the gain that the louder one needs, so limiting doesn't shift the stereo
// image.
void limit(Stereo& s, double ceiling_db) {
  limit_impl(
      s.size(), ceiling_db, [&](size_t i) { return std::max(std::fabs(s.l[i]), std::fabs(s.r[i])); },
      [&](size_t i, double g) {
        s.l[i] = static_cast<float>(s.l[i] * g);
        s.r[i] = static_cast<float>(s.r[i] * g);
      });
}
void limit(Mono& m, double ceiling_db) {
  limit_impl(
      m.size(), ceiling_db, [&](size_t i) { return std::fabs(m[i]); },
      [&](size_t i, double g) { m[i] = static_cast<float>(m[i] * g); });
}

// The level is the power average of both channels. Limiting comes after the gain, so a signal with
// high peaks can end below the target.
void loudness(Stereo& s, double target_rms_db, double ceiling_db) {
  double r = std::sqrt((rms(s.l) * rms(s.l) + rms(s.r) * rms(s.r)) / 2);
  if (r <= 0) return;
  double g = db(target_rms_db) / r;
  gain(s.l, g);
  gain(s.r, g);
  limit(s, ceiling_db);
}

// Folds everything past len back onto the loop, several times round if need be: with len 1000,
// sample 2300 is added at 300. A shorter buffer is padded with silence. len must not be 0.
void wrap_tail(Mono& m, size_t len) {
  for (size_t i = len; i < m.size(); i++) m[(i - len) % len] += m[i];
  m.resize(len);
}
void wrap_tail(Stereo& s, size_t len) {
  wrap_tail(s.l, len);
  wrap_tail(s.r, len);
}
// Blends the last xf samples into the first and cuts them off. With 1000 samples and xf = 100, the
// new sample 0 is the old sample 900, which follows straight on from the new last one, 899. A
// buffer of at most 2 * xf samples is left as it is.
void loop_crossfade(Mono& m, size_t xf) {
  if (m.size() <= 2 * xf) return;
  size_t len = m.size() - xf;
  for (size_t i = 0; i < xf; i++) {
    double a = static_cast<double>(i) / xf;
    // Equal-power: noise textures are uncorrelated.
    m[i] = static_cast<float>(m[i] * std::sin(a * PI / 2) + m[len + i] * std::cos(a * PI / 2));
  }
  m.resize(len);
}
void loop_crossfade(Stereo& s, size_t xf) {
  loop_crossfade(s.l, xf);
  loop_crossfade(s.r, xf);
}

}  // namespace qv::snd
