/*
 * Runs a two-lane drumming game against a chart of timed notes. _play() moves the song clock,
 * which sets off the ticks, the section banners and the misses; strike() matches a press to the
 * nearest open note, and draw_play() places each note by its distance from the same clock. The
 * loops over the notes stop at the first one too far ahead, so the chart has to stay sorted by
 * time. Autoplay goes through strike() as well, so it is judged like a player.
 */
#include "view/games/drum_beat.hpp"

#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"

namespace qv {

void DrumBeat::_setup() {
  combo_gap = 3.0;
  count_key = "mg_count_beats";
  _scene();
  // The Kind values 0 to 2 double as indexes into the samples and sounds.
  for (int k = 0; k < 3; ++k) {
    _samples[size_t(k)] = _drum(Kind(k));
    _sounds[size_t(k)] = AudioClip::from_pcm16_mono(_samples[size_t(k)], RATE);
  }
  _players = std::make_unique<MiniSounds>(8);
  build_chart();
}

void DrumBeat::_scene() {
  desert({-10, 25, 0}, true, "#2E3C78", "#FF9E66");
  sun->color = Art::color("#FFB98A");
  // Scales what desert() has set, so it must come after that call; the ambient energy below does
  // the same.
  sun->energy *= 0.8f;
  env->ambient = Art::color("#D2B0BE");
  env->ambient_energy *= 0.85f;
  prop("tent_detailedOpen", {-4.8f, 0, -5}, 2.4f, 30);
  prop("tent_smallOpen", {4.6f, 0, -5.6f}, 2.4f, -35);
  // The rug before the drummer, striped across.
  Art::box(*this, {2.8f, 0.03f, 1.9f}, {0, 0.015f, 1.0f}, Art::color("#8A2F2A"));
  static const char* const kStripes[] = {"#F2C14E", "#F3E6C8", "#1E9C96", "#F3E6C8"};
  for (int i = 0; i < 4; ++i)
    Art::box(*this, {2.8f, 0.035f, 0.12f}, {0, 0.018f, 0.3f + 0.45f * float(i)}, Art::color(kStripes[i]));
  prop("campfire_stones", {1.7f, 0, -1.8f}, 2.2f);
  static const char* const kFlames[] = {"#E8401A", "#FF7A1E", "#FFC23A"};
  for (int i = 0; i < 3; ++i) {
    const float r = 0.34f - 0.08f * float(i), h = 0.9f - 0.15f * float(i);
    _fire[size_t(i)] = Art::cyl(*this, 0.0f, r, h, {1.7f, 0.2f + h * 0.5f, -1.8f}, Art::color(kFlames[i]), 8, 2.0f);
    _fire[size_t(i)]->cast_shadow = false;
  }
  _fire_light = add<PointLight>("fire_light");
  _fire_light->color = Art::color("#FF9440");
  _fire_light->range = 7.0f;
  _fire_light->energy = 2.2f;
  _fire_light->position = {1.7f, 1.2f, -1.6f};
  put_fighter({0, 0, 0.2f}, {0, 0, 10}, 0.95f);
  // Taken once the fighter stands at its final size; _animate() works out every bounce from it.
  _base_scale = fighter.node->scale;
  put_camera({0, 1.55f, 5.6f}, {0, 1.3f, 0});
}

// Replaces the notes whole, so marks left by an earlier round go with them. The tick and section
// cursors are not touched here; _reset() sets them to zero beside this call.
void DrumBeat::build_chart() {
  mini::tabbal::Deal c = mini::tabbal::Deal::of(round_time);
  notes.clear();
  for (const mini::tabbal::Deal::Note& n : c.notes) notes.push_back({n.t, n.lane});
  ticks = std::move(c.ticks);
  sections = std::move(c.sections);
}

void DrumBeat::_play(double dt) {
  song += dt;
  // A loop, so a long frame catches up on all the ticks it passed. Ticks 0, 4, 8 and so on are
  // accented, at -11 dB against -15.
  while (_tick_i < ticks.size() && ticks[_tick_i] <= song) {
    _voice(SOUND_RIQ, _tick_i % 4 == 0 ? -11.0f : -15.0f);
    ++_tick_i;
  }
  // The banner comes up 0.8 s before its section begins. If two fall due in one frame, the later
  // text stays.
  while (_sec_i < sections.size() && sections[_sec_i].at <= song + 0.8) {
    const Section& s = sections[_sec_i];
    _banner = std::string(T::t("mg_rhythm_" + s.name));
    if (s.faster) {
      _banner += "   •   ";
      _banner += T::t("mg_faster");
      if (MiniSeams::now().play) MiniSeams::now().play("power", -6.0f, 0.05);
    }
    _banner_t = 2.6;
    ++_sec_i;
  }
  for (Note& n : notes) {
    if (n.t > song) break;
    // A note is missed once the clock is more than GOOD past it. Marking it done makes the miss
    // count once and hides the note from strike() and draw_play().
    if (!n.done && song > n.t + GOOD) {
      n.done = true;
      missed(hit_point(n.lane) - Vec2(0.0f, 100.0f), "mg_late");
    }
  }
  _animate(dt);
}

void DrumBeat::_finished() { play_anim("Cheer"); }

void DrumBeat::_reset() {
  song = 0;
  _tick_i = _sec_i = 0;
  _banner.clear();
  _banner_t = 0;
  play_anim("Idle");
  build_chart();
}

Vec2 DrumBeat::hit_point(int lane) const {
  const Vec2 s = screen();
  // The same shares and offset as in draw_play(); change them together, or the bursts and score
  // texts leave the drums.
  return {s.x * (lane == 0 ? 0.19f : 0.81f), s.y - 150};
}

void DrumBeat::press(Vec2 at) { strike(at.x < screen().x * 0.5f ? 0 : 1); }

// The sound, pulse and swing answer every press, whether or not a note is in reach.
void DrumBeat::strike(int lane) {
  ++_strikes;
  _voice(lane == 0 ? SOUND_DOUM : SOUND_TAK, lane == 0 ? -1.0f : -3.0f);
  _pulse[size_t(lane)] = 1;
  _bounce = 1;
  act("1H_Melee_Attack_Chop");
  // Skips the first 0.18 s of the swing so the blow follows the press closely. The name is checked
  // because another animation may be the one playing.
  if (fighter.anim && fighter.anim->current() == "1H_Melee_Attack_Chop") fighter.anim->seek(0.18f);
  Note* took = nullptr;
  // Starting at WINDOW with a strict comparison takes only notes nearer than that, and of two
  // equally near the earlier one.
  double dist = WINDOW;
  for (Note& n : notes) {
    if (n.t > song + WINDOW) break;
    if (n.done || n.lane != lane) continue;
    const double d = std::fabs(n.t - song);
    if (d < dist) {
      dist = d;
      took = &n;
    }
  }
  // With no note in reach the press costs no points and counts as no miss.
  if (!took) return;
  took->done = true;
  const Vec2 hp = hit_point(lane), up = hp - Vec2(0.0f, 104.0f);
  const Color col = lane == 0 ? DOUM : TAK;
  if (dist <= PERFECT) {
    ++count;
    good(Rules::PERFECT_POINTS, up, T::t("mg_perfect"), true);
    if (hud) {
      hud->burst(hp, {col, col.lightened(0.4f), Color::white()}, 18, 340, 9);
      hud->ring(hp);
    }
  } else if (dist <= GOOD) {
    ++count;
    good(Rules::GOOD_POINTS, up, T::t("mg_good"));
    if (hud) hud->burst(hp, {col, Color::white()}, 10, 240, 7);
  } else {
    // Within WINDOW but outside GOOD, the note is used up and counts as a miss.
    missed(up, "mg_late");
  }
}

void DrumBeat::autoplay(double) {
  for (Note& n : notes) {
    if (n.t > song + 0.15) break;
    if (n.done) continue;
    // The error and the skip are drawn once per note; drawn anew each frame, the 4% chance of a
    // skip would be tried again and again.
    if (!n.seen) {
      n.seen = true;
      n.err = fx_rng.randfn(0.0, 0.04);
      n.skip = fx_rng.randf() < 0.04;
    }
    // The error may be negative, hence the look ahead of 0.15 s: with -0.05, a note at 2.0 is
    // struck at 1.95.
    if (!n.skip && song >= n.t + n.err) strike(n.lane);
  }
}

void DrumBeat::_animate(double dt) {
  _wall += dt;
  // A pulse fades in 0.2 s, the bounce below in about 0.14 s.
  for (float& p : _pulse) p = std::max(0.0f, p - 5.0f * float(dt));
  _bounce = std::max(0.0f, _bounce - 7.0f * float(dt));
  if (fighter.node)
    fighter.node->scale = _base_scale * glm::vec3(1 + 0.035f * _bounce, 1 - 0.045f * _bounce, 1 + 0.035f * _bounce);
  _banner_t = std::max(0.0, _banner_t - dt);
  const float now = float(_wall);
  for (int i = 0; i < 3; ++i) {
    if (!_fire[size_t(i)]) continue;
    const float fi = float(i);
    // Each flame has its own frequencies, so the three do not sway in step.
    const float hgt = 1 + 0.16f * std::sin(now * (9 + 3.1f * fi)) + 0.08f * std::sin(now * (23 + 5.3f * fi));
    const float wid = 1 + 0.06f * std::sin(now * (13 + 4 * fi));
    _fire[size_t(i)]->scale = {wid, hgt, wid};
  }
  if (_fire_light) _fire_light->energy = 2.2f + 0.35f * std::sin(11 * now) + 0.2f * std::sin(27 * now);
}

void DrumBeat::_voice(Kind kind, float db) {
  // Drawn even when there are no players, so fx_rng moves on by the same amount either way.
  const float pitch = float(fx_rng.randf_range(0.98, 1.02));
  if (_players) _players->play(_sounds[size_t(kind)], db, pitch);
}

std::vector<int16_t> DrumBeat::_drum(Kind kind) {
  const double len = kind == SOUND_DOUM ? 0.55 : kind == SOUND_TAK ? 0.2 : 0.22;
  const int n = int(RATE * len);
  // A fixed seed for each kind gives the same samples on every run.
  Rng noise_gen(kind == SOUND_DOUM ? 5 : kind == SOUND_TAK ? 9 : 13);
  std::vector<int16_t> out(static_cast<size_t>(n));
  double low = 0, p1 = 0, p2 = 0, p3 = 0;
  const double tau = 2 * m::PI;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / RATE;
    const double noise = noise_gen.randf_range(-1, 1);
    // A one-pole low-pass: `low` trails the noise, and `noise - low` further down keeps the bright
    // part.
    low += (noise - low) * 0.22;
    double v = 0;
    if (kind == SOUND_DOUM) {
      // The pitch falls from 176 Hz towards 56, so the phase is summed sample by sample; a sine of
      // frequency times t would bend the pitch wrongly.
      p1 += tau * (56 + 120 * std::exp(-26 * t)) / RATE;
      v = std::sin(p1) * std::exp(-6 * t) + low * std::exp(-80 * t) * 0.7;
    } else if (kind == SOUND_TAK) {
      p1 += tau * 780 / RATE;
      p2 += tau * 2350 / RATE;
      v = noise * std::exp(-60 * t) * 0.6 + std::sin(p1) * std::exp(-36 * t) * 0.5 +
          std::sin(p2) * std::exp(-75 * t) * 0.25;
    } else {
      p1 += tau * 5300 / RATE;
      p2 += tau * 7100 / RATE;
      p3 += tau * 6200 / RATE;
      const double shake = t < 0.012 ? 1.0 : std::exp(-18 * (t - 0.012));
      v = (noise - low) * shake * 0.55 + (std::sin(p1) + std::sin(p2) + std::sin(p3)) * std::exp(-16 * t) * 0.07;
    }
    // tanh rounds off the peaks and 0.9 leaves headroom, so no sample goes beyond about 29490.
    v = std::tanh(1.5 * v) * 0.9;
    out[size_t(i)] = int16_t(std::clamp(v, -1.0, 1.0) * 32767);
  }
  return out;
}

void DrumBeat::draw_play(Canvas& ci) {
  const Vec2 s = screen();
  const float top = 112, hit = s.y - 150;
  for (int lane = 0; lane < 2; ++lane) {
    const float x = s.x * (lane == 0 ? 0.19f : 0.81f);
    const Color col = lane == 0 ? DOUM : TAK;
    ci.fill_round_rect({x - 74, top, 148, hit + 74 - top}, 30, Color(0.08f, 0.05f, 0.04f, 0.38f));
    const float g = _pulse[size_t(lane)];
    const float r = 60 + 9 * g;
    ci.circle({x, hit + 5}, r + 6, Color(0, 0, 0, 0.3f));
    ci.circle({x, hit}, r + 6, Ui::INK);
    ci.circle({x, hit}, r, col.darkened(0.5f).blend(col, 0.6f * g));
    ci.circle_line({x, hit}, r - 7, col, 6);
    Ui::put(ci, {x - r, hit - r, 2 * r, 2 * r}, T::t(lane == 0 ? "mg_doum" : "mg_tak"), 36, Color::white(), 5);
  }
  for (const Note& n : notes) {
    const double a = n.t - song;
    if (a > TRAVEL + 0.15) break;
    if (n.done) continue;
    const float x = s.x * (n.lane == 0 ? 0.19f : 0.81f);
    // Top of the lane at TRAVEL seconds ahead, the drum at zero, below it when late. On a screen
    // 720 high, half of TRAVEL gives 341, midway between 112 and 570.
    const float y = hit - float(a / TRAVEL) * (hit - top);
    const float r = n.lane == 0 ? 42 : 35;
    // A note shows only once it is wholly inside its lane: above the lane's
    // top lie the score plate and the combo star.
    const float op = std::clamp((y - r - top) / 40, 0.0f, 1.0f);
    // For a note of radius 42 the fade starts at y = 154 and is complete at 194.
    if (op <= 0) continue;
    const Color col = n.lane == 0 ? DOUM : TAK;
    ci.circle({x, y + 5}, r, Color(0, 0, 0, 0.3f * op));
    ci.circle({x, y}, r, Ui::INK.with_alpha(op));
    ci.circle({x, y}, r - 5, col.with_alpha(op));
    ci.circle({x - r * 0.3f, y - r * 0.35f}, r * 0.22f, Color(1, 1, 1, 0.75f * op));
  }
  if (_banner_t > 0 && !_banner.empty()) {
    // 2.6 is the time _play() gives the banner, and the two must agree for the fade in over the
    // first 0.25 s to work.
    const double shown = 2.6 - _banner_t;
    const float a = float(std::min({1.0, shown / 0.25, _banner_t / 0.4}));
    const Rect b{s.x * 0.5f - 230, 104, 460, 50};
    Ui::plate(ci, b, a);
    Ui::put(ci, b, _banner, 24, Color(1, 0.9f, 0.55f, a), 4, false, Ui::font(800));
  }
}

}  // namespace qv
