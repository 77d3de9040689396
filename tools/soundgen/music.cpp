// Music tracks, ambiences and crowd-chant stems. Tracks are written as
// sections of bars on a maqam, with a seeded melody built from motifs,
// chord and bass movement, frame-drum rhythms and a drone; every track is
// rendered as one turn of a loop so its end rings into its start.
#include "tools/soundgen/music.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

namespace qv::snd {
namespace {

// Start the loop a few milliseconds before its top, at the smoothest sample
// step there, so the seam is never on a drum's attack or a crackle.
void rotate_to_quiet_seam(Stereo& s) {
  // k is how many samples move from the end to the front. After the rotation the loop jumps from
  // old sample n - k - 1 to n - k, which is the very step measured below. The 4 ms start value
  // stands if the search finds nothing.
  size_t n = s.size(), best = secs(0.004);
  double bd = 1e9;
  // Searches 2 to 12 ms before the end, 88 to 528 samples at 44100 Hz, and adds up both channels
  // because they must share one seam.
  for (size_t k = secs(0.002); k < secs(0.012) && k + 1 < n; k++) {
    double d = std::fabs(s.l[n - k] - s.l[n - k - 1]) + std::fabs(s.r[n - k] - s.r[n - k - 1]);
    if (d < bd) {
      bd = d;
      best = k;
    }
  }
  // Both channels turn by the same amount, or the stereo image would shift.
  std::rotate(s.l.begin(), s.l.end() - best, s.l.end());
  std::rotate(s.r.begin(), s.r.end() - best, s.r.end());
}

// ---------- scales ----------
struct Maqam {
  double st[7];  // semitones of the seven degrees above the tonic
};
// Seven rising offsets below 12. degree_midi indexes them directly and adds whole octaves itself,
// so the octave note is not stored.
const Maqam HIJAZ = {{0, 1, 4, 5, 7, 8, 10}};
const Maqam BAYATI = {{0, 1.5, 3, 5, 7, 8, 10}};  // the half-flat second
const Maqam AJAM = {{0, 2, 4, 5, 7, 9, 11}};
const Maqam KURD = {{0, 1, 3, 5, 7, 8, 10}};

// Turns a scale degree, which may be negative or above 6, into a MIDI pitch. C++ division
// truncates toward zero, so negatives get their own rounding down: degree -1 gives octave -1 and
// index 6, which in HIJAZ is root - 12 + 10. Degree 7 gives octave 1, index 0.
double degree_midi(const Maqam& m, double root, int deg) {
  int oct = deg >= 0 ? deg / 7 : -((-deg + 6) / 7);
  int idx = deg - oct * 7;
  return root + 12.0 * oct + m.st[idx];
}

// ---------- instruments ----------
enum Inst { OUD, QANUN, NEY, BASS, STRINGS, BRASS, DRONE, VOICE_OO, VOICE_AH, BELL };

struct Note {
  // t and dur are in seconds, and t may be slightly negative for a grace note before the top. midi
  // may be fractional for quarter tones. vel is a gain applied when the note is mixed.
  double t, dur, midi, vel;
  Inst inst;
  double pan;
};

// Vowel formants (centre, bandwidth-ish q, gain).
struct Formant {
  double f, q, g;
};
using Vowel = std::vector<Formant>;
const Vowel V_OO = {{420, 6, 1.0}, {800, 8, 0.45}, {2400, 12, 0.12}};
const Vowel V_AH = {{760, 5, 1.0}, {1250, 7, 0.6}, {2600, 10, 0.22}};
const Vowel V_EH = {{520, 5, 1.0}, {1850, 8, 0.5}, {2650, 10, 0.25}};

// A sung or hummed note: saw source through formants, with vibrato and breath.
Mono voice_note(Rng& r, double f, double len, const Vowel& vw, double vib, double attack) {
  // The envelope ends at len + 0.12 with a release of 0.14, so the voice starts to fall 20 ms
  // before len and the buffer finishes in silence.
  Mono m(secs(len + 0.15));
  Osc src, lfo;
  std::vector<Biquad> fs;
  for (const auto& fm : vw) fs.push_back(Biquad::bandpass(fm.f, fm.q));
  // A vibrato rate of 4.8 to 6 Hz and a random starting phase keep stacked voices from wavering
  // together. Adding or moving a draw from r changes whatever is drawn from it later.
  double jit = 0, vrate = 4.8 + r.randf() * 1.2, vph = r.randf();
  lfo.ph = vph;
  for (size_t i = 0; i < m.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    // A slow random drift of pitch: every 64 samples, about 1.5 ms, a tenth of new noise is
    // blended in.
    if (i % 64 == 0) jit = jit * 0.9 + 0.1 * noise(r);
    // Vibrato grows over the first 0.4 s, so a note starts straight. The drift adds at most 0.4
    // percent.
    double ff = f * (1 + vib * lfo.sine(vrate) * std::min(1.0, t * 2.5) + 0.004 * jit);
    double s = src.saw(ff) + 0.08 * noise(r);
    double y = 0;
    // The formant filters run side by side on the same source and are summed. Each band-pass peaks
    // at 0 dB, so g alone sets the strength of its formant.
    for (size_t k = 0; k < fs.size(); k++) y += fs[k](static_cast<float>(s)) * vw[k].g;
    m[i] = static_cast<float>(y * env_adsr(t, len + 0.12, attack, 0.14));
  }
  return m;
}

Mono ney_note(Rng& r, double f, double len, double vel) {
  // The envelope lasts len + 0.15 with a release of 0.15, so the tone holds until len and then
  // fades.
  Mono m(secs(len + 0.2));
  Osc a, b, c, lfo;
  Biquad breath = Biquad::bandpass(f * 2.2, 3.0);
  for (size_t i = 0; i < m.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    double e = env_adsr(t, len + 0.15, 0.07, 0.15);
    // Vibrato waits 0.15 s and then takes a third of a second to reach full depth.
    double vib = 1 + 0.006 * lfo.sine(5.2) * std::min(1.0, std::max(0.0, t - 0.15) * 3);
    double ff = f * vib;
    double tone_v = a.sine(ff) + 0.28 * b.sine(ff * 2) + 0.08 * c.sine(ff * 3);
    // Breath starts at 1.45 times the filtered noise and settles to 0.55 within a few tenths of a
    // second, which makes the puff at the start of a note.
    double br = breath(noise(r)) * (0.55 + 0.9 * std::exp(-t * 12));
    m[i] = static_cast<float>((tone_v * 0.5 + br * 0.9) * e * vel);
  }
  return m;
}

Mono strings_note(Rng& r, double f, double len, double vel) {
  // The release of 0.5 s starts at len, so consecutive bars overlap instead of leaving a gap.
  Mono m(secs(len + 0.6));
  Osc o[4];
  // Random phases stop the four saws from starting aligned, which would make a sharp peak at the
  // onset.
  for (auto& x : o) x.ph = r.randf();
  // Relative detuning: at 440 Hz the four saws run from about 437.4 to 443.1 Hz and beat against
  // one another.
  const double det[4] = {-0.006, -0.002, 0.003, 0.007};
  // The cutoff follows the pitch at five times the fundamental and stops rising at 4000 Hz, which
  // it reaches for notes from 800 Hz.
  Biquad lp = Biquad::lowpass(std::min(4000.0, f * 5), 0.7);
  for (size_t i = 0; i < m.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    double s = 0;
    for (int k = 0; k < 4; k++) s += o[k].saw(f * (1 + det[k]));
    m[i] = static_cast<float>(lp(static_cast<float>(s * 0.25)) * env_adsr(t, len + 0.5, 0.25, 0.5) * vel);
  }
  return m;
}

Mono render_note(Rng& r, const Note& n) {
  // Velocity is not applied as a gain here, since render_song multiplies by it when mixing; doing
  // both would square it. It is used only to brighten the oud.
  double f = midi_hz(n.midi);
  switch (n.inst) {
    case OUD: {
      // The values fill PluckOpts by position: bright, decay, pick_pos, detune_cents, body,
      // mute_after. A velocity of 1.3 gives a brightness of 0.68, and the string is damped 50 ms
      // after the written end.
      PluckOpts o{0.42 + 0.2 * n.vel, 1.6, 0.2, 3.5, 1.0, n.dur + 0.05};
      return pluck(r, f, n.dur + 0.5, o);
    }
    case QANUN: {
      // mute_after is -1, so the string rings on past its written length. The buffer allows 1.6 s
      // of that, up to 2.4 s in total.
      PluckOpts o{0.78, 2.2, 0.13, 2.0, 0.3, -1};
      Mono m = pluck(r, f, std::min(2.4, n.dur + 1.6), o);
      return m;
    }
    case NEY:
      return ney_note(r, f, n.dur, 1.0);
    case BASS: {
      PluckOpts o{0.25, 1.4, 0.3, 1.0, 0.6, n.dur};
      Mono m = pluck(r, f, n.dur + 0.3, o);
      // A quiet sine at the same pitch puts weight under the plucked string. It has the same
      // length as the pluck, so the mix covers the whole note.
      Mono sub = tone(n.dur + 0.3, 0, [=](double) { return f; }, [=](double t) { return env_adsr(t, n.dur + 0.12, 0.005, 0.1) * 0.45; });
      mix(m, sub, 0, 1.0);
      return m;
    }
    case STRINGS:
      return strings_note(r, f, n.dur, 1.0);
    case BRASS: {
      Mono m(secs(n.dur + 0.3));
      Osc a, b, lfo;
      Biquad lp;
      for (size_t i = 0; i < m.size(); i++) {
        double t = static_cast<double>(i) / RATE;
        double e = env_adsr(t, n.dur + 0.2, 0.03, 0.18);
        double vv = 1 + 0.005 * lfo.sine(5.5) * std::min(1.0, t * 2);
        // The cutoff opens from 300 to 3100 Hz in the first 0.1 s and closes toward 1700 Hz as the
        // envelope falls, which gives the swelling attack of brass. It is recomputed every 32
        // samples to save work.
        if (i % 32 == 0) lp.set_lowpass(300 + 2800 * std::min(1.0, t * 10) * (0.5 + 0.5 * e), 1.1);
        // The second saw is 0.3 percent sharp; at 220 Hz the two beat about 0.7 times a second.
        m[i] = static_cast<float>(lp(static_cast<float>(a.saw(f * vv) + 0.5 * b.saw(f * 1.003 * vv))) * e * 0.5);
      }
      return m;
    }
    case DRONE: {
      // This buffer has no tail beyond dur. Its 0.6 s fades at both ends are hidden in render_song
      // by a second, shifted copy.
      Mono m(secs(n.dur));
      Osc a, b, c;
      Biquad lp = Biquad::lowpass(f * 4, 0.7);
      for (size_t i = 0; i < m.size(); i++) {
        double t = static_cast<double>(i) / RATE;
        // The tonic, a fifth above it a touch sharp, and the octave below.
        double s = a.saw(f) + 0.7 * b.saw(f * 1.5 * 1.001) + 0.5 * c.saw(f * 0.5);
        m[i] = static_cast<float>(lp(static_cast<float>(s * 0.3)) * env_adsr(t, n.dur, 0.6, 0.6));
      }
      return m;
    }
    case VOICE_OO:
      return voice_note(r, f, n.dur, V_OO, 0.012, 0.12);
    case VOICE_AH:
      return voice_note(r, f, n.dur, V_AH, 0.015, 0.06);
    case BELL:
      return bell(f, 1.5, {{1.0, 1.0, 0.8}, {2.0, 0.3, 0.5}, {3.0, 0.15, 0.3}, {4.16, 0.08, 0.2}}, 0.001);
  }
  // Reached only by a value outside the enum; the empty buffer adds nothing to the mix.
  return {};
}

// ---------- rhythm ----------
// 16 sixteenths per bar: D doum, T tak, k soft ka, j jingles, . rest.
struct Groove {
  // Both strings must be 16 characters long, because the drum and bass loops index positions 0 to
  // 15 without looking at the length.
  const char* bar;
  const char* fill;
};
const Groove MAQSUM = {"D.k.T.k.D.k.T.k.", "D.k.T.k.D.TkTkTT"};
const Groove MAQSUM2 = {"D.T.k.T.D.k.T.kk", "D.T.k.T.DkTkTkTT"};
const Groove SAIDI = {"D.T.k.D.D.k.T.k.", "D.T.k.D.DkTkTTTT"};
const Groove BALADI = {"D.D.k.T.D.k.T.k.", "D.D.k.T.DkTkTkTk"};
const Groove WAHDA = {"D.......k...T...", "D.......k.T.T.T."};

struct Kit {
  // The first four are gains for the strokes, and pitch scales all the drums except the jingles. A
  // jingle of 0 turns the jingles off.
  double doum = 0.5, tak = 0.3, ka = 0.15, jingle = 0.0, pitch = 1.0;
  // Replaces the doum on the very first stroke of a section, not of each bar.
  bool daf_on_one = false;
  bool claps = false;  // hand claps on the taks
};

// ---------- song description ----------
struct Section {
  char label;               // the tune played (sections with one label share it)
  // Bars step through this list and start again when it runs out. An empty list means the tonic
  // throughout.
  std::vector<int> chords;  // scale degree of each bar's chord root
  Inst lead;
  int octave = 0;           // melody shift in semitones
  bool arps = true;
};

struct Song {
  std::string name;
  // Counted in quarter notes, four to a bar: at 104 bpm a bar lasts 2.31 s.
  double bpm;
  Maqam scale;
  double root;  // midi of the tonic
  Groove groove;
  Kit kit;
  // Tunes by label, four bars each: "degree/sixteenths" tokens, "r" for a rest,
  // "|" between bars (only for reading).
  std::map<char, const char*> tunes;
  // Sections in playing order. Repeating a label is how a tune returns with its extra doubling.
  std::vector<Section> form;
  Inst comp = QANUN;
  bool strings = false;
  bool drone = true;
  double verb = 0.25;
  // In decibels. render_song does not use it; make_music applies it to the finished loop.
  double target_rms = -17.0;
};

struct MelNote {
  int at16, len16, deg;
  bool rest;
};

// Start times are a running sum of lengths: "3/6 2/2" gives degree 3 at 0 and degree 2 at 6. Bar
// marks are skipped like spaces, so a bar that does not add up to 16 shifts everything after it.
std::vector<MelNote> parse_tune(const char* t) {
  std::vector<MelNote> out;
  int at = 0;
  const char* p = t;
  while (*p) {
    while (*p == ' ' || *p == '|') p++;
    if (!*p) break;
    bool rest = *p == 'r';
    int deg = 0;
    if (rest) {
      p++;
    } else {
      // strtol reads a sign as well, so "-1" is the degree below the tonic, and it moves p past
      // the number.
      deg = static_cast<int>(std::strtol(p, const_cast<char**>(&p), 10));
    }
    // A token without a slash lasts four sixteenths, one beat.
    int len = 4;
    if (*p == '/') len = static_cast<int>(std::strtol(p + 1, const_cast<char**>(&p), 10));
    out.push_back({at, len, deg, rest});
    at += len;
  }
  return out;
}

int tune_bars(const std::vector<MelNote>& m) {
  int end = 0;
  // Rounds up to whole bars: 64 sixteenths make 4 bars, 65 make 5. An empty tune gives 0, which
  // render_song raises to 1.
  for (const auto& n : m) end = std::max(end, n.at16 + n.len16);
  return (end + 15) / 16;
}

struct Track {
  // Exactly one turn of the loop; len is its length in samples and bar_s the length of a bar in
  // seconds.
  Stereo buf;
  double bar_s;
  size_t len;
};

void add_drums(Rng& r, Stereo& out, const Song& s, double t0, int bars, double bar_s, bool fill_last) {
  const double six = bar_s / 16.0;
  for (int b = 0; b < bars; b++) {
    // The fill replaces the last bar of the span. render_song calls this once per section, so each
    // section ends with a fill.
    const char* pat = (fill_last && b == bars - 1) ? s.groove.fill : s.groove.bar;
    for (int i = 0; i < 16; i++) {
      // Odd sixteenths come 6 percent of a step late: at 104 bpm a step is 144 ms, so the delay is
      // about 9 ms.
      double t = t0 + b * bar_s + i * six + (i % 2 ? six * 0.06 : 0.0);  // a touch of swing
      long at = static_cast<long>(secs(t));
      char c = pat[i];
      double v = 0.85 + 0.15 * r.randf();
      if (c == 'D') {
        if (b == 0 && i == 0 && s.kit.daf_on_one)
          mix_pan(out, drum_daf(r, s.kit.pitch), at, s.kit.doum * v, 0.0);
        else
          mix_pan(out, drum_doum(r, s.kit.pitch), at, s.kit.doum * v, -0.05);
      } else if (c == 'T') {
        mix_pan(out, drum_tak(r, s.kit.pitch * (0.97 + 0.06 * r.randf())), at, s.kit.tak * v, 0.15);
        if (s.kit.claps) mix_pan(out, clap(r), at, 0.3 * v, -0.3);
      } else if (c == 'k') {
        mix_pan(out, drum_ka(r, s.kit.pitch), at, s.kit.ka * v, 0.25);
      } else if (i % 2 == 1 && r.randf() < 0.22) {
        // Ghost strokes between the written ones keep the bars from repeating exactly.
        mix_pan(out, drum_ka(r, s.kit.pitch * 1.1), at, s.kit.ka * 0.45 * v, 0.3);
      }
      // Falls on steps 2, 6, 10 and 14, halfway between the beats, in addition to whatever drum
      // plays there.
      if (s.kit.jingle > 0 && i % 4 == 2) mix_pan(out, jingles(r, 0.15, 1.0), at, s.kit.jingle * v, 0.35);
    }
  }
}

// Works in three passes: count the bars to size the buffer, write the score as a list of notes
// with the drums mixed in section by section, then render and mix the notes. The finishing steps
// depend on their order, since the buffer has to be exactly one loop turn before the reverb.
Track render_song(const Song& s, uint64_t seed) {
  Rng r(seed);
  const double beat = 60.0 / s.bpm, bar_s = beat * 4, six = bar_s / 16;
  int total_bars = 0;
  std::vector<std::vector<MelNote>> mels;
  for (const auto& sec : s.form) {
    auto it = s.tunes.find(sec.label);
    mels.push_back(it == s.tunes.end() ? std::vector<MelNote>{} : parse_tune(it->second));
    // A missing or empty tune counts as one bar, the same rule as in the section loop below. If
    // the two differed, notes would drift away from the loop length.
    total_bars += std::max(1, tune_bars(mels.back())) - 0;
  }
  size_t len = secs(total_bars * bar_s);
  // Four spare seconds catch notes that ring past the end; wrap_tail later folds them onto the
  // start.
  Stereo out(len + secs(4.0));
  std::vector<Note> notes;
  double t = 0;
  for (size_t si = 0; si < s.form.size(); si++) {
    const Section& sec = s.form[si];
    const auto& mel = mels[si];
    const int bars = std::max(1, tune_bars(mel));
    bool heard_before = false;
    // True when an earlier section had the same label, which makes the repeat bring in the qanun
    // doubling.
    for (size_t pj = 0; pj < si; pj++) heard_before = heard_before || s.form[pj].label == sec.label;
    for (const auto& mn : mel) {
      if (mn.rest) continue;
      double nt = t + mn.at16 * six, nd = mn.len16 * six;
      // The melody sits an octave above the song's root, and sec.octave shifts it in semitones, so
      // -12 brings a brass tune back down.
      double midi = degree_midi(s.scale, s.root + 12 + sec.octave, mn.deg);
      // Strong beats lean in; instruments quieter as accompaniment step up to lead.
      double vel = ((mn.at16 % 8 == 0) ? 1.0 : 0.8) * (sec.lead == QANUN ? 1.8 : sec.lead == STRINGS ? 1.3 : sec.lead == OUD ? 1.3 : 1.0);
      // A grace note starts 50 ms early, so on the first note of the song its time is negative;
      // the render loop wraps it to the end.
      if (sec.lead == OUD && mn.len16 >= 4 && r.randf() < 0.3)  // grace note from above
        notes.push_back({nt - 0.05, 0.06, degree_midi(s.scale, s.root + 12 + sec.octave, mn.deg + 1), 0.5, OUD, -0.15});
      // For oud notes of six sixteenths or more, half the time. A note of eight sixteenths becomes
      // eight strokes, the first at full level and the others at 0.55. The half-step margin in the
      // loop stops rounding from adding a ninth.
      if (sec.lead == OUD && nd >= beat * 1.5 && r.randf() < 0.5) {
        // Tremolo on a held oud note.
        for (double q = 0; q < nd - six * 0.5; q += six)
          notes.push_back({nt + q, six, midi, vel * (q == 0 ? 1.0 : 0.55), OUD, -0.15});
      } else {
        notes.push_back({nt, nd, midi, vel, sec.lead, sec.lead == OUD ? -0.15 : 0.1});
      }
      // Ney and voices get an oud doubling an octave down, softly, to bind them.
      if (sec.lead == NEY && mn.at16 % 4 == 0) notes.push_back({nt, nd, midi - 12, 0.35, OUD, -0.3});
      // Heard again, the tune gets the qanun along with it an octave up, a
      // hair late, as players in a takht follow one another.
      if (heard_before && sec.lead != QANUN && sec.lead != STRINGS)
        notes.push_back({nt + 0.012, nd, midi + (sec.lead == BRASS ? 0 : 12), 0.4, QANUN, 0.35});
      // Strings double the brass an octave lower.
      if (sec.lead == BRASS) notes.push_back({nt, nd, midi - 12, 0.3, STRINGS, 0.2});
    }
    // Bass and accompaniment follow the chords.
    for (int b = 0; b < bars; b++) {
      int ch = sec.chords.empty() ? 0 : sec.chords[b % sec.chords.size()];
      double bt = t + b * bar_s;
      double bass = degree_midi(s.scale, s.root - 12, ch);
      for (int i = 0; i < 16; i++) {
        char c = s.groove.bar[i];
        // The bass plays where the groove has a doum, longer and louder on the first step. It
        // reads the plain bar even when the drums play the fill, so the harmony stays steady.
        if (c == 'D') notes.push_back({bt + i * six, six * (i == 0 ? 3.5 : 1.8), bass, i == 0 ? 1.0 : 0.8, BASS, 0.0});
      }
      if (sec.arps) {
        // Qanun (or oud) answers on the off-beats with chord tones.
        const int pat[4] = {0, 2, 4, 2};
        for (int i = 0; i < 4; i++) {
          double at = bt + (i * 4 + 2) * six;
          // Skipping every other scale degree builds a chord inside the maqam. The third note goes
          // up an octave: for chord 3 the degrees are 3, 5, 14, 5, on steps 2, 6, 10 and 14.
          double m = degree_midi(s.scale, s.root + 12, ch + pat[i] + 7 * (i == 2));
          notes.push_back({at, six * 2, m, 0.45, s.comp, 0.45});
        }
      }
      // Strings hold the third and the fifth of the chord for the whole bar, on opposite sides.
      if (s.strings) notes.push_back({bt, bar_s, degree_midi(s.scale, s.root, ch + 2), 0.28, STRINGS, -0.4});
      if (s.strings) notes.push_back({bt, bar_s, degree_midi(s.scale, s.root, ch + 4), 0.22, STRINGS, 0.4});
    }
    add_drums(r, out, s, t, bars, bar_s, true);
    t += bars * bar_s;
  }

  // Render notes (each with its own seed so order doesn't matter).
  static const std::map<Inst, double> level = {{OUD, 0.9}, {QANUN, 0.45}, {NEY, 0.6}, {BASS, 0.5},
                                               {STRINGS, 0.45}, {BRASS, 0.5}, {DRONE, 0.12}, {VOICE_OO, 0.3},
                                               {VOICE_AH, 0.3}, {BELL, 0.2}};
  for (const auto& n : notes) {
    double nt = n.t < 0 ? n.t + total_bars * bar_s : n.t;  // a grace note before the top wraps to the end
    // The seed joins the song's seed, the start in milliseconds and the pitch, so adding a note
    // leaves the sound of the others alone. The factor 7 keeps quarter tones apart after
    // truncation: 51, 51.5 and 52 give 357, 360 and 364.
    Rng nr(seed ^ (static_cast<uint64_t>(nt * 1000) * 2654435761ULL) ^ static_cast<uint64_t>(n.midi * 7));
    Mono m = render_note(nr, n);
    // at() throws for an instrument that is not in the level table, so a new Inst needs an entry
    // there.
    mix_pan(out, m, static_cast<long>(secs(nt)), level.at(n.inst) * n.vel, n.pan);
  }
  // Drone across the whole loop: tonic and fifth, no attack at the seam since
  // both ends are wrapped.
  if (s.drone) {
    // The extra 1.2 s puts the closing fade beyond the loop's end, so only the opening fade lies
    // inside it.
    Note d{0, total_bars * bar_s + 1.2, s.root - 12, 1.0, DRONE, 0};
    Mono m = render_note(r, d);
    // Hold steady through the seam: make it start and end at full level by
    // cross-laying a second copy half a loop later.
    Mono full(len, 0.f);
    for (size_t i = 0; i < len; i++) {
      // The second copy is half a loop away. At i = 0 it reads m[len / 2] and at the last i the
      // sample just before that, so the sound runs through the seam without a step.
      size_t j = (i + len / 2) % len;
      // The two weights, w squared and one minus it, add up to 1. The second copy's own jump, at
      // the middle of the loop, falls where its weight is 0.
      double w = std::sin(PI * static_cast<double>(i) / len);
      full[i] = static_cast<float>(m[i] * w * w + m[j] * (1 - w * w));
    }
    mix_pan(out, full, 0, 0.12, 0.0);
  }
  // The tail must be folded in before the reverb, because loop_reverb takes the buffer as one
  // complete turn. The seam is chosen last, when nothing more will change the samples around it.
  wrap_tail(out, len);
  highpass(out.l, 30);
  highpass(out.r, 30);
  loop_reverb(out, 0.72, 0.45, s.verb);
  rotate_to_quiet_seam(out);
  return {std::move(out), bar_s, len};
}

// ---------- songs ----------
Song lobby() {
  // Sixteen bars at 104 bpm last about 36.9 s, above the 30 s minimum for music. The second A
  // repeats the first, so the qanun joins the oud there.
  Song s;
  s.name = "lobby";
  s.bpm = 104;
  s.scale = HIJAZ;
  s.root = 50;  // D
  s.groove = MAQSUM;
  s.kit.jingle = 0.1;
  s.kit.claps = true;
  s.kit.daf_on_one = true;
  s.tunes = {
      {'A', "4/2 5/2 4/2 2/2 3/4 2/2 1/2 | 2/3 1/1 0/4 -1/2 0/2 1/4 | 4/2 5/2 7/2 6/2 5/2 4/2 3/2 2/2 | 3/2 2/2 1/2 2/2 0/8"},
      {'B', "7/4 6/2 5/2 6/4 5/2 4/2 | 5/2 4/2 3/2 4/2 4/8 | 7/2 8/2 7/2 6/2 5/3 6/1 5/2 4/2 | 5/2 4/2 3/2 2/2 4/8"},
      {'C', "0/1 1/1 2/2 1/1 2/1 3/2 2/2 3/2 4/4 | 5/2 4/2 3/2 2/2 1/4 2/4 | 0/1 1/1 2/2 3/2 4/2 5/2 4/2 3/2 2/2 | 1/2 2/2 1/2 0/2 0/8"},
  };
  s.form = {
      {'A', {0, 6, 3, 0}, OUD},
      {'A', {0, 6, 3, 0}, OUD},
      {'B', {3, 0, 6, 0}, QANUN},
      {'C', {0, 1, 3, 0}, OUD},
  };
  s.verb = 0.22;
  return s;
}

Song battle() {
  // Six sections of four bars, about 45.7 s. The brass sections are lowered by 12 semitones, and
  // when B returns the qanun doubles them at the same pitch.
  Song s;
  s.name = "battle";
  s.bpm = 126;
  s.scale = HIJAZ;
  s.root = 52;  // E
  s.groove = SAIDI;
  s.kit.doum = 0.55;
  s.kit.tak = 0.32;
  s.kit.jingle = 0.08;
  s.kit.daf_on_one = true;
  s.strings = true;
  s.tunes = {
      {'A', "0/2 0/1 1/1 2/2 1/2 0/2 1/1 2/1 3/4 | 2/2 1/2 0/2 -1/2 0/8 | 0/2 0/1 1/1 2/2 3/2 4/2 5/1 4/1 3/4 | 2/2 3/2 2/2 1/2 0/8"},
      {'B', "4/6 3/2 4/4 5/4 | 4/8 2/4 3/4 | 7/6 6/2 5/4 4/4 | 3/4 2/4 4/8"},
      {'C', "7/3 6/3 5/2 4/3 5/3 4/2 | 3/3 2/3 3/2 4/8 | 5/3 4/3 3/2 2/3 1/3 2/2 | 1/2 0/2 -1/2 1/2 0/8"},
  };
  s.form = {
      {'A', {0, 6, 3, 0}, OUD}, {'A', {0, 6, 3, 0}, OUD}, {'B', {3, 0, 3, 0}, BRASS, -12},
      {'B', {3, 0, 3, 0}, BRASS, -12}, {'C', {6, 3, 1, 0}, OUD}, {'A', {0, 6, 3, 0}, OUD},
  };
  // The off-beat answers go to the oud instead of the default qanun.
  s.comp = OUD;
  s.verb = 0.2;
  s.target_rms = -16.0;
  return s;
}

Song calm() {
  // Sixteen slow bars, about 45.7 s. The ney leads the A sections, so the soft lower oud doubles
  // it on the beats; with strings left off, the drone is the only sustained accompaniment.
  Song s;
  s.name = "calm";
  s.bpm = 84;
  s.scale = BAYATI;
  s.root = 50;
  s.groove = WAHDA;
  s.kit.doum = 0.35;
  s.kit.tak = 0.18;
  s.kit.ka = 0.1;
  s.tunes = {
      {'A', "0/4 1/2 2/2 3/6 2/2 | 1/4 2/2 1/2 0/8 | 2/4 3/2 4/2 5/4 4/2 3/2 | 2/4 1/4 0/8"},
      {'B', "4/4 5/2 4/2 3/4 4/4 | 5/4 6/2 5/2 4/8 | 7/4 6/2 5/2 4/4 3/4 | 4/2 3/2 2/2 1/2 2/4 3/4"},
      {'C', "5/6 4/2 3/4 2/4 | 3/4 2/2 1/2 2/8 | 0/4 1/2 2/2 3/4 2/2 1/2 | 1/4 0/12"},
  };
  s.form = {
      {'A', {0, 0, 3, 0}, NEY},
      {'B', {0, 5, 3, 3}, OUD},
      {'A', {0, 0, 3, 0}, NEY},
      {'C', {5, 3, 6, 0}, OUD},
  };
  s.verb = 0.38;
  s.target_rms = -19.0;
  return s;
}

Song showdown() {
  // Twenty-four bars at 138 bpm, about 41.7 s. The returning A gets no qanun because a strings
  // lead is excluded from that doubling, while the returning B does.
  Song s;
  s.name = "showdown";
  s.bpm = 138;
  s.scale = KURD;
  s.root = 50;
  s.groove = MAQSUM2;
  s.kit.doum = 0.6;
  s.kit.tak = 0.35;
  s.kit.ka = 0.18;
  s.kit.jingle = 0.1;
  s.kit.daf_on_one = true;
  s.strings = true;
  s.tunes = {
      {'A', "0/2 0/2 1/2 0/2 2/2 1/2 0/2 -1/2 | 0/2 0/2 1/2 2/2 3/4 2/4 | 0/2 0/2 1/2 0/2 2/2 1/2 0/2 -1/2 | 1/2 0/2 -1/2 -2/2 0/8"},
      {'B', "4/1 3/1 2/1 3/1 4/2 4/2 5/1 4/1 3/1 4/1 5/2 7/2 | 6/2 5/2 4/2 3/2 4/8 | 4/1 3/1 2/1 3/1 4/2 4/2 5/1 4/1 3/1 2/1 1/2 0/2 | 1/2 2/2 3/2 2/2 4/8"},
      {'C', "7/8 6/4 5/4 | 4/8 5/4 6/4 | 7/4 8/4 7/4 6/4 | 5/4 4/4 4/8"},
      {'D', "5/6 4/2 3/4 4/4 | 5/4 4/4 3/4 2/4 | 3/6 2/2 1/4 2/4 | 1/4 0/4 0/8"},
  };
  s.form = {
      {'A', {0, 1, 0, 0}, STRINGS}, {'B', {0, 6, 3, 0}, OUD},        {'A', {0, 1, 0, 0}, STRINGS},
      {'C', {3, 0, 6, 0}, BRASS, -12}, {'B', {0, 6, 3, 0}, OUD},   {'D', {5, 3, 1, 0}, BRASS, -12},
  };
  s.comp = OUD;
  s.verb = 0.2;
  s.target_rms = -15.5;
  return s;
}

Song victory() {
  // Sixteen bars at 112 bpm, about 34.3 s, so dropping a section would take it below the 30 s that
  // the checker accepts.
  Song s;
  s.name = "victory";
  s.bpm = 112;
  s.scale = AJAM;
  s.root = 53;  // F
  s.groove = BALADI;
  s.kit.doum = 0.5;
  s.kit.tak = 0.3;
  s.kit.jingle = 0.14;
  s.kit.claps = true;
  s.kit.daf_on_one = true;
  s.strings = true;
  s.tunes = {
      {'A', "0/2 2/2 4/4 4/2 5/2 4/4 | 3/2 2/2 1/2 2/2 3/4 2/4 | 4/2 5/2 6/2 7/2 8/4 7/4 | 6/2 5/2 4/2 2/2 0/8"},
      {'B', "2/2 3/1 2/1 1/2 2/2 4/2 3/2 2/4 | 1/2 2/1 1/1 0/2 1/2 2/8 | 5/2 6/1 5/1 4/2 5/2 7/2 6/2 5/4 | 4/2 5/2 4/2 3/2 4/8"},
      {'C', "7/1 8/1 9/2 8/2 7/2 9/4 7/4 | 6/2 7/2 8/2 6/2 4/8 | 5/2 6/2 7/2 8/2 9/2 8/2 7/4 | 6/2 5/2 6/2 4/2 7/8"},
  };
  s.form = {
      {'A', {0, 3, 4, 0}, BRASS},
      {'B', {0, 1, 5, 4}, OUD},
      {'A', {0, 3, 4, 0}, BRASS},
      {'C', {0, 4, 5, 0}, QANUN},
  };
  s.verb = 0.25;
  s.target_rms = -16.0;
  return s;
}

// ---------- ambiences ----------
Mono bird_call(Rng& r, double base) {
  int chirps = static_cast<int>(r.randi_range(2, 5));
  double gap = 0.06 + 0.06 * r.randf();
  Mono m(secs(chirps * (gap + 0.09) + 0.2), 0.f);
  // One base pitch serves the whole call; the length and direction of the slide are drawn anew for
  // each chirp.
  double f0 = base * (0.8 + 0.4 * r.randf());
  for (int c = 0; c < chirps; c++) {
    double cl = 0.05 + 0.05 * r.randf();
    double up = r.randf() < 0.5 ? 1.0 : -1.0;
    // The pitch slides 35 percent up or down over the chirp with a fast 5 percent wobble. The
    // squared sine envelope is zero at both ends, so a chirp does not click.
    Mono ch = tone(cl, 0, [=](double t) { return f0 * (1 + up * 0.35 * t / cl) * (1 + 0.05 * std::sin(t * 300)); },
                   [=](double t) { return std::pow(std::sin(PI * std::min(1.0, t / cl)), 2); });
    mix(m, ch, static_cast<long>(secs(c * (gap + cl))), 0.5);
  }
  return m;
}

Mono cricket(Rng& r, double len, double f) {
  Mono m(secs(len), 0.f);
  double period = 0.5 + 0.5 * r.randf();
  // Each round is three 25 ms pulses, 40 ms apart, and takes about 0.1 s. Stopping 0.2 s before
  // the end leaves room for the last one. The interval varies by 10 percent either way.
  for (double t = r.randf() * period; t < len - 0.2; t += period * (0.9 + 0.2 * r.randf()))
    for (int c = 0; c < 3; c++)
      mix(m, tone(0.025, 0, [=](double) { return f; }, [](double u) { return std::sin(PI * u / 0.025); }),
          static_cast<long>(secs(t + c * 0.04)), 0.2);
  return m;
}

// Distant murmur: babbling voices.
Mono murmur(Rng& r, double len, int voices) {
  Mono m(secs(len), 0.f);
  for (int v = 0; v < voices; v++) {
    // Voices enter at different moments within the first 1.5 s and have their own base pitch, so
    // they blur together instead of speaking in step.
    double t = r.randf() * 1.5;
    double f0 = 100 + 120 * r.randf();
    while (t < len - 1.0) {
      double sl = 0.12 + 0.2 * r.randf();
      // The second draw is made only when the first misses, so the three vowels come out about
      // equally often.
      const Vowel& vw = (r.randf() < 0.33) ? V_AH : (r.randf() < 0.5 ? V_EH : V_OO);
      Mono syl = voice_note(r, f0 * (0.9 + 0.25 * r.randf()), sl, vw, 0.02, 0.03);
      mix(m, syl, static_cast<long>(secs(t)), 0.25);
      // After a syllable there is usually a gap of 30 ms, but 15 times in 100 a pause of 0.5 to
      // 1.5 s, as between phrases.
      t += sl + (r.randf() < 0.15 ? 0.5 + r.randf() : 0.03);
    }
  }
  // Taking off the highs is what makes the voices sound far away.
  lowpass(m, 1800);
  return m;
}

Mono fire_crackle(Rng& r, double len) {
  Mono m = noise_low(r, len, [](double t) { return 500 + 200 * std::sin(t * 0.7); }, [](double t) { return 0.25 + 0.08 * std::sin(t * 1.3); });
  // Nine crackles a second on average: a 43 s bed gets 387.
  for (int k = 0; k < static_cast<int>(len * 9); k++) {
    double f = 1500 + 3500 * r.randf();
    Mono c = noise_band(r, 0.015, 2.0, [=](double) { return f; }, [](double t) { return std::exp(-t * 400); });
    // Start times stop 50 ms before the end so that a 15 ms burst fits. Multiplying two draws
    // makes loud crackles rare within the range 0.4 to 1.6.
    mix(m, c, static_cast<long>(r.randf() * (len - 0.05) * RATE), 0.4 + 1.2 * r.randf() * r.randf());
  }
  return m;
}

Mono wind_bed(Rng& r, double len, double base, double amount, double period) {
  // Gust LFOs tuned to whole cycles of the period keep the bed loopable.
  double w = TAU / period;
  Mono a = noise_band(r, len, 0.6, [=](double t) { return base * (1 + 0.35 * std::sin(w * t) + 0.15 * std::sin(3 * w * t + 1)); },
                      [=](double t) { return amount * (0.65 + 0.35 * std::sin(w * t + 0.5)); });
  // A fainter, narrower band at three times the base adds a whistle. Its gusts run at twice the
  // basic rate, so it too completes whole cycles in one period.
  Mono b = noise_band(r, len, 4.0, [=](double t) { return base * 3 * (1 + 0.2 * std::sin(2 * w * t)); },
                      [=](double t) { return amount * 0.12 * (0.5 + 0.5 * std::sin(2 * w * t + 2)); });
  mix(a, b, 0, 1.0);
  lowpass(a, 3200, 0.6);  // wind is soft; keep the hiss out
  return a;
}

// Long textures go into bed and are crossfaded over 3 s; short sounds go into ev and have their
// tails wrapped. Both end up n samples long and are then summed.
Stereo render_ambience(const std::string& name, uint64_t seed) {
  Rng r(seed);
  const double len = 40.0, xf = 3.0;
  const size_t n = secs(len), nx = secs(len + xf);
  // Beds: crossfaded. Events: wrapped.
  Stereo bed(nx), ev(n + secs(3.0));
  auto bed_add = [&](const Mono& m, double g, double pan) { mix_pan(bed, m, 0, g, pan); };
  // Times are in seconds from the top. Events may start right up to the end of the loop, because
  // ev has 3 s of room for their tails.
  auto ev_add = [&](const Mono& m, double at, double g, double pan) { mix_pan(ev, m, static_cast<long>(secs(at)), g, pan); };
  if (name == "amb_lobby") {
    // Evening at the camp: breeze, fire, crickets, distant voices.
    bed_add(wind_bed(r, len + xf, 420, 0.5, len / 2), 1.0, -0.3);
    bed_add(wind_bed(r, len + xf, 520, 0.4, len / 4), 1.0, 0.3);
    bed_add(fire_crackle(r, len + xf), 0.9, 0.25);
    bed_add(cricket(r, len + xf, 4800), 1.0, -0.6);
    bed_add(cricket(r, len + xf, 5400), 0.8, 0.6);
    bed_add(murmur(r, len + xf, 4), 0.6, -0.2);
    for (int k = 0; k < 6; k++) {
      // A far-off oud phrase now and then.
      double at = 3 + k * 6.5 + r.randf();
      for (int q = 0; q < 4; q++) {
        // Random degrees of one maqam, so any four notes in a row still belong together.
        double midi = degree_midi(BAYATI, 62, static_cast<int>(r.randi_range(0, 5)));
        Mono p = pluck(r, midi_hz(midi), 1.2, {0.35, 1.4, 0.2, 3, 1.0, -1});
        ev_add(p, at + q * 0.3, 0.12, -0.5);
      }
    }
  } else if (name == "amb_lobby_day") {
    bed_add(wind_bed(r, len + xf, 500, 0.55, len / 2), 1.0, -0.2);
    bed_add(wind_bed(r, len + xf, 900, 0.3, len / 5), 1.0, 0.4);
    bed_add(murmur(r, len + xf, 10), 0.9, 0.1);  // the souq beyond the tents
    for (int k = 0; k < 26; k++) ev_add(bird_call(r, 2600 + 1600 * r.randf()), r.randf() * len, 0.3 + 0.15 * r.randf(), r.randf() * 2 - 1);
    for (int k = 0; k < 5; k++) {
      // Camel bell in the distance.
      Mono b = bell(620, 1.2, {{1.0, 1.0, 0.6}, {2.76, 0.4, 0.3}, {5.4, 0.2, 0.15}}, 0.002);
      ev_add(b, 2 + k * 8 + r.randf() * 2, 0.1, 0.6);
    }
  } else if (name == "amb_battle") {
    bed_add(wind_bed(r, len + xf, 330, 0.8, len / 4), 1.0, -0.3);
    bed_add(wind_bed(r, len + xf, 450, 0.6, len / 5), 1.0, 0.3);
    bed_add(noise_band(r, len + xf, 0.9, [](double) { return 2800.0; }, [](double) { return 0.06; }), 1.0, 0.0);  // sand hiss
    // Distant war drums on a slow pulse, and a far crowd.
    for (double t = 0; t < len; t += 0.85) {
      Mono d = drum_doum(r, 0.7, 0.9);
      lowpass(d, 500);
      // The louder level goes to hits in the first 0.5 s of a 3.4 s cycle, which is four pulses of
      // 0.85 s.
      ev_add(d, t, (std::fmod(t, 3.4) < 0.5) ? 0.35 : 0.2, -0.4);
    }
    Mono crowd = murmur(r, len + xf, 14);
    bed_add(crowd, 0.6, 0.2);
    for (int k = 0; k < 3; k++) {
      Mono h = render_note(r, Note{0, 2.5, 43, 1.0, BRASS, 0});
      // A low cutoff on top of the low gain places the horn far away.
      lowpass(h, 900);
      ev_add(h, 5 + k * 13 + r.randf() * 3, 0.25, 0.5);
    }
  } else {  // amb_calm: the oasis pool
    // This branch takes any name not matched above, so a new ambience needs its own branch before
    // it.
    bed_add(wind_bed(r, len + xf, 600, 0.35, len / 2), 1.0, 0.0);
    // The lapping has a 5 s cycle, eight of which fill the 40 s loop, so it also lines up in the
    // crossfade.
    Mono lap = noise_low(r, len + xf, [](double t) { return 700 + 300 * std::sin(t * TAU / 5.0); },
                         [](double t) { return 0.18 * (0.6 + 0.4 * std::sin(t * TAU / 5.0)); });
    bed_add(lap, 1.0, -0.3);
    bed_add(cricket(r, len + xf, 6100), 0.5, 0.5);
    for (int k = 0; k < 12; k++) ev_add(bird_call(r, 2200 + 1400 * r.randf()), r.randf() * len, 0.28, r.randf() * 2 - 1);
    for (int k = 0; k < 60; k++) {
      double f = 500 + 900 * r.randf(), bl = 0.03 + 0.05 * r.randf();
      // A drop is a sine that rises to 2.5 times its starting pitch within 30 to 80 ms while it
      // dies away.
      Mono b = tone(bl, 0, [=](double t) { return f * (1 + 1.5 * t / bl); }, [=](double t) { return env_ad(t, 0.002, bl * 0.35); });
      ev_add(b, r.randf() * len, 0.05 + 0.05 * r.randf(), r.randf() - 0.5);
    }
  }
  // Takes bed from 43 s to 40 s, the length that ev is cut to on the next line. The summing loop
  // needs both to hold n samples.
  loop_crossfade(bed, secs(xf));
  wrap_tail(ev, n);
  for (size_t i = 0; i < n; i++) {
    bed.l[i] += ev.l[i];
    bed.r[i] += ev.r[i];
  }
  highpass(bed.l, 30);
  highpass(bed.r, 30);
  loop_reverb(bed, 0.6, 0.5, 0.15);
  rotate_to_quiet_seam(bed);
  loudness(bed, -22.0, -3.0);
  return bed;
}

// ---------- crowd chant ----------
// All three stems: 96 bpm, 16 bars of four beats (40 s), melody in Bayati on D.
constexpr double CHANT_BPM = 96;
// Sixteen bars of 2.5 s make 40 s. Both render_chant and chant_seconds use these constants, so the
// reported length follows a change here.
constexpr int CHANT_BARS = 16;

Stereo render_chant(const std::string& stem, uint64_t seed) {
  Rng r(seed);
  const double beat = 60.0 / CHANT_BPM, bar = beat * 4;
  const size_t n = secs(bar * CHANT_BARS);
  Stereo out(n + secs(3.0));
  // The chant tune: two bars, repeated with an answer.
  const int tune[2][8] = {{0, 0, 2, 3, 2, 2, 1, 0}, {3, 3, 4, 3, 2, 1, 0, 0}};
  if (stem == "chant_hum") {
    for (int b = 0; b < CHANT_BARS; b++) {
      // Two-bar phrases alternate between the rows of tune, and b % 2 picks the first or second
      // four entries. Bar 3 uses row 1 from entry 4 on: 2, 1, 0, 0. Each entry lasts one beat.
      const int* tn = tune[(b / 2) % 2];
      for (int h = 0; h < 4; h++) {  // half-bar notes
        int deg = tn[(b % 2) * 4 + h];
        double t = b * bar + h * beat;
        for (int v = 0; v < 10; v++) {
          // Six voices sing from MIDI 50 and four an octave lower, each up to 0.08 semitone off,
          // so that they sound like a crowd and not one loud singer.
          double midi = degree_midi(BAYATI, v < 6 ? 50 : 38, deg) + 0.08 * noise(r);
          Mono m = voice_note(r, midi_hz(midi), beat * 0.95, V_OO, 0.01, 0.1);
          // Entries are spread over 20 ms, and the voices stand in a row from left to right.
          mix_pan(out, m, static_cast<long>(secs(t + 0.02 * r.randf())), 0.09, -0.8 + 0.16 * v);
        }
      }
    }
    // Low drone hum under it.
    for (int b = 0; b < CHANT_BARS; b++)
      for (int v = 0; v < 4; v++) {
        // Four bar-long voices with a slow 0.4 s attack. Each rings 0.12 s into the next bar,
        // which softens the joins.
        Mono m = voice_note(r, midi_hz(38 + 0.1 * noise(r)), bar, V_OO, 0.006, 0.4);
        mix_pan(out, m, static_cast<long>(secs(b * bar)), 0.06, -0.5 + 0.33 * v);
      }
  } else if (stem == "chant_step") {
    // Stamp, stamp, clap: feet on the doums, hands on the taks, many people.
    const char* pat = "D.D.T...D.D.T.T.";
    for (int b = 0; b < CHANT_BARS; b++)
      for (int i = 0; i < 16; i++) {
        char c = pat[i];
        if (c == '.') continue;
        double t = b * bar + i * beat / 4;
        for (int p = 0; p < 8; p++) {
          // Eight people per stroke, each up to 25 ms late, so a stamp or clap spreads out like
          // that of a crowd.
          long at = static_cast<long>(secs(t + 0.025 * r.randf()));
          double pan = -0.8 + 0.2 * p;
          if (c == 'D') {
            Mono st = boom(r, 95 + 20 * r.randf(), 45, 0.22);
            lowpass(st, 700);
            mix_pan(out, st, at, 0.16, pan);
          } else {
            mix_pan(out, clap(r, 0.8 + 0.4 * r.randf()), at, 0.16, pan);
          }
        }
        // One big frame drum in the centre marks the first beat of each bar, exactly on time.
        if (c == 'D' && i == 0) mix_pan(out, drum_daf(r, 0.9), static_cast<long>(secs(t)), 0.5, 0.0);
      }
  } else {  // chant_lift
    // Shouts on the first and third beats, a high answering line, and trills.
    for (int b = 0; b < CHANT_BARS; b++) {
      for (int beat_i : {0, 2}) {
        double t = b * bar + beat_i * beat;
        for (int v = 0; v < 9; v++) {
          // Five voices shout on the tonic and four a fifth above, each up to 3 percent off in
          // pitch.
          double f = midi_hz(degree_midi(BAYATI, v < 5 ? 50 : 57, 0)) * (1 + 0.03 * noise(r));
          Mono sh(secs(0.3));
          Mono s = voice_note(r, f, 0.18, V_EH, 0.0, 0.01);
          // Pitch falls at the end of a shout: use a short fade for the bite.
          fade(s, 0.005, 0.08);
          mix_pan(out, s, static_cast<long>(secs(t + 0.03 * r.randf())), 0.12, -0.8 + 0.2 * v);
        }
      }
      const int* tn = tune[(b / 2) % 2];
      for (int h = 0; h < 4; h++) {
        // Beats one and three belong to the shouts, so the answering line sings on two and four.
        if (h == 0 || h == 2) continue;
        // Four scale degrees above the tune: in bar 0, beat two, degree 0 becomes 4, a fifth above
        // the tonic.
        int deg = tn[(b % 2) * 4 + h] + 4;
        for (int v = 0; v < 6; v++) {
          Mono m = voice_note(r, midi_hz(degree_midi(BAYATI, 50, deg) + 0.08 * noise(r)), beat * 0.9, V_AH, 0.015, 0.05);
          mix_pan(out, m, static_cast<long>(secs(b * bar + h * beat + 0.02 * r.randf())), 0.07, -0.6 + 0.24 * v);
        }
      }
      if (b % 4 == 3) {
        // Ululation over the turn of each four bars.
        Mono u(secs(bar * 0.9));
        Osc o, l;
        for (size_t i = 0; i < u.size(); i++) {
          double t = static_cast<double>(i) / RATE;
          // The trill is a pitch wobble of 6 percent, 7.5 times a second.
          double f = 1050 * (1 + 0.06 * l.sine(7.5));
          u[i] = static_cast<float>(o.saw(f) * env_adsr(t, bar * 0.9, 0.1, 0.3) * 0.2);
        }
        bandpass(u, 2200, 1.5);
        // Starts on the third beat and lasts 0.9 bar, so it carries about 1 s into the next bar.
        // After the last bar that second is wrapped onto the start.
        mix_pan(out, u, static_cast<long>(secs(b * bar + beat * 2)), 0.6, 0.4);
      }
    }
    // A bed of cheering.
    Mono roar = noise_band(r, bar * CHANT_BARS + 1, 0.7, [](double) { return 1200.0; },
                           [=](double t) { return 0.05 * (0.8 + 0.2 * std::sin(t * TAU / bar)); });
    mix_pan(out, roar, 0, 1.0, 0.0);
  }
  wrap_tail(out, n);
  highpass(out.l, 40);
  highpass(out.r, 40);
  loop_reverb(out, 0.75, 0.4, 0.3);
  // Same small lead as the tracks; all stems share it, so they stay locked.
  size_t lead = secs(0.004);
  std::rotate(out.l.begin(), out.l.end() - lead, out.l.end());
  std::rotate(out.r.begin(), out.r.end() - lead, out.r.end());
  // Every stem peaks at the same level; the chant sets their mix at run time.
  double pk = std::max(peak(out.l), peak(out.r));
  // Silence is left alone, as there is no peak to divide by. One gain from the louder channel
  // serves both, which keeps the balance between left and right.
  if (pk > 0) {
    double g = db(-4.0) / pk;
    gain(out.l, g);
    gain(out.r, g);
  }
  limit(out, -2.0);
  return out;
}

}  // namespace

// 60 / 96 * 4 * 16 = 40 s, the length render_chant cuts its stems to.
double chant_seconds() { return 60.0 / CHANT_BPM * 4 * CHANT_BARS; }

Stereo make_music(const std::string& name, uint64_t seed) {
  // rfind with position 0 tests for a prefix. The renderers behind the prefixes end in a catch-all
  // branch, so an unknown "amb_" or "chant_" name still produces sound, unlike an unknown song.
  if (name.rfind("amb_", 0) == 0) return render_ambience(name, seed);
  if (name.rfind("chant_", 0) == 0) return render_chant(name, seed);
  static const std::map<std::string, std::function<Song()>> songs = {
      {"lobby", lobby}, {"battle", battle}, {"calm", calm}, {"showdown", showdown}, {"victory", victory}};
  auto it = songs.find(name);
  // An empty result tells the caller that there is no such song; generate reports it as a failure.
  if (it == songs.end()) return Stereo();
  Song s = it->second();
  Track tr = render_song(s, seed);
  loudness(tr.buf, s.target_rms, -3.0);  // the encoder may overshoot by a decibel or so
  // A member of a local is not moved by a plain return, so std::move avoids copying two long
  // channels.
  return std::move(tr.buf);
}

}  // namespace qv::snd
