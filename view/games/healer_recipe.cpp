/*
 * Plays a memory game: a recipe of bowl numbers is shown step by step with lights and tones, and
 * the player repeats it by touch. _play moves the phase from rest to show to turn; press passes a
 * touch on to put_in during the turn, and put_in judges it against recipe[done] and returns to
 * rest once the recipe is finished or spoilt. A finished recipe grows by one step, a spoilt one is
 * replaced. The glow in lit and the colour in potion carry the outcome to _fade and draw_play,
 * which show it.
 */
#include "view/games/healer_recipe.hpp"

#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/scene/material.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"

namespace qv {
namespace {

void sfx(std::string_view name, float db) {
  if (MiniSeams::now().play) MiniSeams::now().play(name, db, 0.05);
}

}  // namespace

void HealerRecipe::_setup() {
  count_key = "mg_count_recipes";
  combo_gap = 15.0;
  _scene();
  for (size_t i = 0; i < BOWLS.size(); ++i) {
    samples[i] = note(BOWLS[i].hz);
    notes[i] = AudioClip::from_pcm16_mono(samples[i], RATE);
  }
  players = std::make_unique<MiniSounds>(PLAYERS);
  phase = REST_PHASE;
  phase_t = REST;
  deal(START_LEN);
}

// Drops the players as the node leaves the tree; light tests for them, so a bowl lit later stays
// silent.
void HealerRecipe::exiting_tree() {
  MiniGame::exiting_tree();
  players.reset();
}

void HealerRecipe::_scene() {
  desert({-20, 200, 0}, true, "#4E7FC8", "#FFD9A3");
  // The rug before the fire, with its gold border.
  Art::box(*this, {3.2f, 0.03f, 2.2f}, {0, 0.015f, 0.9f}, Art::color("#C9A23E"));
  Art::box(*this, {3.0f, 0.035f, 2.0f}, {0, 0.018f, 0.9f}, Art::color("#2F7A4A"));
  prop("campfire_stones", {0, 0, 0.8f}, 1.8f);
  const Color iron = Art::color("#26242A");
  const glm::vec3 at{0, 0, 0.8f};
  // Body and rim stay below the potion's surface (0.94 m) so it shows.
  Art::ball(*this, 0.62f, at + glm::vec3(0, 0.55f, 0), iron, {1.0f, 0.6f, 1.0f});
  Art::cyl(*this, 0.62f, 0.6f, 0.3f, at + glm::vec3(0, 0.77f, 0), iron, 20);
  Art::torus(*this, 0.56f, 0.68f, at + glm::vec3(0, 0.95f, 0), Art::color("#3A3840"));
  for (int i = 0; i < 3; ++i) {
    const float a = float(i) * 2 * m::PI_F / 3 + 0.5f;
    Art::cyl(*this, 0.05f, 0.04f, 0.34f, at + glm::vec3(0.42f * std::cos(a), 0.17f, 0.42f * std::sin(a)), iron, 6);
  }
  auto surface = Art::cyl(*this, 0.57f, 0.57f, 0.02f, at + glm::vec3(0, 0.94f, 0), POT, 20, 0.4f);
  // A private copy of the flat material, because _fade keeps rewriting its colour and could
  // otherwise tint other things drawn with the same one.
  potion_mat = std::make_shared<Material>(*flat_material(POT, 0.4f));
  potion_mat->name = "potion";
  surface->material_override = potion_mat;
  for (int i = 0; i < 4; ++i) {
    const float a = float(i) * 1.7f + 0.3f, r = 0.18f + 0.08f * float(i % 2);
    bubbles[size_t(i)] = Art::ball(*this, 0.06f - 0.008f * float(i), at + glm::vec3(r * std::cos(a), 0.95f, r * std::sin(a)),
                                   Color::rgb(0xCFF5E8), glm::vec3(1.0f), 1.2f);
  }
  // Two shelves of jars between two posts.
  const Color wood = Art::color("#7A5230");
  for (float x : {-2.6f, 2.6f}) Art::box(*this, {0.12f, 2.2f, 0.12f}, {x, 1.1f, -1.6f}, wood);
  static const char* const kJars[] = {"#3FB35A", "#F08A1E", "#F2C14E", "#F06C9B", "#8A5AC8", "#3A86D8"};
  for (int s = 0; s < 2; ++s) {
    const float y = 0.9f + 0.7f * float(s);
    Art::box(*this, {5.3f, 0.07f, 0.4f}, {0, y, -1.6f}, wood);
    for (int j = 0; j < 6; ++j) {
      const Color c = Art::color(kJars[(j + 2 * s) % 6]);
      const float x = -2.1f + 0.84f * float(j), h = 0.28f + 0.06f * float((j + s) % 3);
      Art::cyl(*this, 0.12f, 0.14f, h, {x, y + 0.035f + h * 0.5f, -1.6f}, c, 10);
      Art::cyl(*this, 0.07f, 0.07f, 0.06f, {x, y + 0.065f + h, -1.6f}, Art::color("#8A5A32"), 8);
    }
  }
  put_fighter({-1.35f, 0, -0.2f}, {0.4f, 0, 6.0f}, 1.0f, "Idle");
  put_camera({0, 2.6f, 6.3f}, {0, 1.25f, 0}, 50);
}

void HealerRecipe::_reset() {
  phase = REST_PHASE;
  phase_t = REST;
  shown = done = 0;
  potion = POT;
  lit.fill(0);
  deal(START_LEN);
}

// ---- the recipe

int HealerRecipe::_draw_bowl() {
  // Lets a bowl come twice in a row but not three times: after 3, 3 a further 3 is drawn again
  // until another number comes. The draw looks back at recipe, so steps have to be pushed one at a
  // time, as deal does.
  const size_t n = recipe.size();
  int pick = int(rng.randi() % 5);
  while (n >= 2 && pick == recipe[n - 1] && pick == recipe[n - 2]) pick = int(rng.randi() % 5);
  return pick;
}

void HealerRecipe::deal(int n) {
  recipe.clear();
  for (int i = 0; i < n; ++i) recipe.push_back(_draw_bowl());
}

void HealerRecipe::extend() { recipe.push_back(_draw_bowl()); }

double HealerRecipe::step_time() const { return Rules::step_time(int(recipe.size())); }

std::vector<int16_t> HealerRecipe::note(double hz) {
  std::vector<int16_t> out(static_cast<size_t>(NOTE_SAMPLES));
  // The formula's sines and decays, stepped sample by sample by rotation and
  // by constant factors instead of a libm call each (the drift over a note is
  // far below one step of the 16-bit output).
  const double w = 2 * m::PI * hz / RATE;
  const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2 * w), s2 = std::sin(2 * w);
  const double c3 = std::cos(3 * w), s3 = std::sin(3 * w);
  const double k42 = std::exp(-4.2 / RATE), k3 = std::exp(-3.0 / RATE), k6 = std::exp(-6.0 / RATE);
  double a1 = 0, b1 = 1, a2 = 0, b2 = 1, a3 = 0, b3 = 1;  // sin and cos of 1, 2 and 3 times the phase
  double e42 = 1, e3 = 1, e6 = 1;
  for (int i = 0; i < NOTE_SAMPLES; ++i) {
    const double t = double(i) / RATE;
    // The 4 ms rise starts the note from silence. Below, e3 and e6 come on top of the e42 in env,
    // so the overtones die sooner than the base tone and the note softens as it rings.
    const double env = std::min(1.0, t / 0.004) * e42;
    const double v = (a1 + 0.45 * a2 * e3 + 0.2 * a3 * e6) * env * 0.5;
    // The sum stays within (1 + 0.45 + 0.2) * 0.5 = 0.825, so the clamp is just a guard against
    // overflow in the 16-bit cast.
    out[size_t(i)] = int16_t(std::clamp(v, -1.0, 1.0) * 32767);
    // The new sines wait in n1 to n3 because the cosine lines below still need the old a1 to a3;
    // overwriting those first would spoil the rotation.
    const double n1 = a1 * c1 + b1 * s1, n2 = a2 * c2 + b2 * s2, n3 = a3 * c3 + b3 * s3;
    b1 = b1 * c1 - a1 * s1;
    b2 = b2 * c2 - a2 * s2;
    b3 = b3 * c3 - a3 * s3;
    a1 = n1;
    a2 = n2;
    a3 = n3;
    e42 *= k42;
    e3 *= k3;
    e6 *= k6;
  }
  return out;
}

// ---- play

void HealerRecipe::_play(double dt) {
  phase_t -= dt;
  if (phase == REST_PHASE) {
    if (phase_t <= 0) {
      phase = SHOW;
      shown = 0;
      phase_t = 0;
      potion = POT;
    }
  } else if (phase == SHOW) {
    if (phase_t <= 0) {
      if (shown < int(recipe.size())) {
        light(recipe[size_t(shown)]);
        ++shown;
        // This wait also follows the last bowl, so the turn opens once its step and gap have
        // passed.
        phase_t = step_time() + GAP;
      } else {
        phase = TURN;
        done = 0;
      }
    }
  }
  _fade(dt);
}

void HealerRecipe::_fade(double dt) {
  _wall += dt;
  // A full light fades out in about 0.38 seconds (1 / 2.6), whatever the step time.
  for (float& k : lit) k = std::max(0.0f, k - 2.6f * float(dt));
  const float now = float(_wall);
  for (size_t i = 0; i < bubbles.size(); ++i) {
    if (!bubbles[i]) continue;
    const float fi = float(i);
    bubbles[i]->position.y = 0.95f + 0.05f * std::fabs(std::sin(now * (2.2f + 0.7f * fi) + fi));
  }
  if (potion_mat) {
    potion_mat->albedo = potion;
    potion_mat->emission = potion.with_alpha(1);
  }
}

void HealerRecipe::light(int i) {
  lit[size_t(i)] = 1.0f;
  ++_lit_count;
  if (players) players->play(notes[size_t(i)], -4.0f);
}

Vec2 HealerRecipe::bowl_at(int i) const {
  const Vec2 s = screen();
  // k runs from -1 to 1 and the row arches: bowl 0 sits 360 left of centre and 92 above the
  // bottom, bowl 1 is 180 left and 111.5 up, bowl 2 is in the middle and 118 up. Drawing, press
  // and autoplay share this, so touch and picture agree.
  const float k = float(i - 2) / 2;
  return {s.x * 0.5f + 360 * k, s.y - 92 - 26 * (1 - k * k)};
}

Vec2 HealerRecipe::cauldron() const { return to_screen({0, 1.0f, 0.8f}); }

void HealerRecipe::press(Vec2 at) {
  if (phase != TURN) return;
  for (int i = 0; i < int(BOWLS.size()); ++i) {
    const Vec2 d = at - bowl_at(i);
    if (std::sqrt(double(d.x) * d.x + double(d.y) * d.y) <= REACH) {
      put_in(i);
      return;
    }
  }
}

// Expects the turn phase, where done is below the recipe's length. Both endings leave that phase
// at once, so recipe[done] stays in range.
void HealerRecipe::put_in(int i) {
  light(i);
  const Color col = BOWLS[size_t(i)].col;
  const Vec2 pot = cauldron();
  if (hud) hud->burst(pot, {col, col.lightened(0.4f)}, 8, 180, 7);
  const int len = int(recipe.size());
  if (i != recipe[size_t(done)]) {
    potion = MURKY;
    if (hud) hud->burst(pot, {MURKY, Color::rgb(0x2A2A30)}, 22, 260, 10);
    missed(pot - Vec2(0.0f, 70.0f), "mg_spoilt");
    sfx("bust", -3.0f);
    act("Hit_B");
    phase = REST_PHASE;
    phase_t = REST_SPOILT;
    // len was read before this deal: a spoilt recipe of 6 is followed by one of 5, though no
    // shorter than START_LEN. The steps are all drawn anew.
    deal(std::max(START_LEN, len - 1));
    return;
  }
  potion = potion.blend(col, 0.55f);
  ++done;
  if (done < len) return;
  ++count;
  good(Rules::BOWL_POINTS * len, pot - Vec2(0.0f, 80.0f), T::t("mg_remedy"), len >= 6);
  if (hud) hud->burst(pot, {pal::GREEN_220, Color::white(), pal::SAFFRON}, 24, 320, 8);
  sfx("heal", -2.0f);
  act("Spellcast_Shoot");
  phase = REST_PHASE;
  phase_t = REST;
  extend();
}

void HealerRecipe::autoplay(double dt) {
  if (phase != TURN) {
    // Redrawn until the turn opens, so the first touch comes 0.35 to 0.6 seconds into it.
    delay = fx_rng.randf_range(0.35, 0.6);
    return;
  }
  delay -= dt;
  if (delay > 0) return;
  delay = fx_rng.randf_range(0.3, 0.5);
  int i = recipe[size_t(done)];
  // The chance of a slip grows with the recipe: 3% a touch at 5 steps, 6% at 10.
  if (fx_rng.randf() <= 0.006 * double(recipe.size())) {
    const int other = int(fx_rng.randi() % 4);
    // Four draws are spread over the other four bowls by skipping i: with i at 2, draws 0 to 3
    // give 0, 1, 3 and 4.
    i = other >= i ? other + 1 : other;
  }
  press(bowl_at(i));
}

// ---- drawing

void HealerRecipe::draw_play(Canvas& ci) {
  const Vec2 s = screen();
  if (running()) {
    // Under the clock's plate, as the other games' banners sit.
    const Rect plate{s.x * 0.5f - 170, 100, 340, 50};
    Ui::plate(ci, plate, 0.92f);
    const bool turn = phase == TURN;
    Ui::put(ci, plate, T::t(turn ? "mg_your_turn" : "mg_watch"), 22, turn ? pal::AMBER_190 : Ui::CREAM, 0,
            false, Ui::font(800));
    const int n = int(recipe.size());
    // Dots fill with the steps shown, then start again with the steps done; during the rest none
    // is filled.
    const int lit_steps = phase == SHOW ? shown : turn ? done : 0;
    for (int k = 0; k < n; ++k) {
      const Vec2 c(s.x * 0.5f + 18 * (float(k) - float(n - 1) * 0.5f), plate.bottom() + 16);
      ci.circle(c, 6, k < lit_steps ? pal::SAFFRON : Color(1, 1, 1, 0.3f));
    }
  }
  for (int i = 0; i < int(BOWLS.size()); ++i) {
    const Vec2 c = bowl_at(i);
    const float k = lit[size_t(i)];
    const float r = 52 + 10 * k;
    const Color col = BOWLS[size_t(i)].col;
    if (k > 0) ci.circle(c, r + 18 * k, col.with_alpha(0.35f * k));
    ci.circle(c + Vec2(0.0f, 6.0f), r + 4, Color(0, 0, 0, 0.3f));
    ci.circle(c, r + 4, Ui::INK);
    ci.circle(c, r, Color::rgb(0xC9A57A).blend(Color::white(), 0.5f * k));
    const Color inside = col.darkened(0.15f).blend(col.lightened(0.35f), k);
    ci.circle(c, r - 9, inside);
    _icon(ci, i, c, r / 2);
  }
}

void HealerRecipe::_icon(Canvas& ci, int i, Vec2 c, float s) {
  switch (i) {
    case 0: {  // mint: a leaf with its midrib
      ci.oval(c, 0.5f * s, 0.95f * s, Color::rgb(0xCFF5C6), 0.6f);
      // The rib shares the leaf's tilt of 0.6 radians and reaches 0.85 s each way, inside the
      // leaf's 0.95 s.
      const Vec2 d(std::sin(0.6f) * -0.85f * s, std::cos(0.6f) * 0.85f * s);
      ci.line(c - d, c + d, Color::rgb(0x2E7A3E), 0.12f * s);
      break;
    }
    case 1: {  // saffron: three threads from one foot
      const Vec2 foot = c + Vec2(0.0f, 0.8f * s);
      for (float a : {-0.45f, 0.0f, 0.45f}) {
        const Vec2 tip = foot + Vec2(std::sin(a), -std::cos(a)) * (0.9f * s + 0.8f * s);
        ci.line(foot, tip, Color::rgb(0xFFE0A0), 0.13f * s);
        ci.circle(tip, 0.14f * s, pal::AMBER_110);
      }
      break;
    }
    case 2: {  // honey: a drop
      const Vec2 mid = c + Vec2(0.0f, 0.2f * s);
      // The lower corners lie about 0.56 s from mid, inside the circle of 0.6 s, so the two shapes
      // join without a corner showing.
      const Vec2 tri[3] = {mid + Vec2(-0.55f * s, -0.1f * s), mid + Vec2(0.55f * s, -0.1f * s),
                           c - Vec2(0.0f, 0.95f * s)};
      ci.polygon(tri, Color::rgb(0xFFF2B0));
      ci.circle(mid, 0.6f * s, Color::rgb(0xFFF2B0));
      break;
    }
    case 3: {  // rose: five petals and a heart
      for (int p = 0; p < 5; ++p) {
        // The quarter turn back puts the first petal at the top.
        const float a = float(p) * 2 * m::PI_F / 5 - m::PI_F / 2;
        ci.circle(c + Vec2(std::cos(a), std::sin(a)) * (0.42f * s), 0.38f * s, Color::rgb(0xFFD0E0));
      }
      ci.circle(c, 0.24f * s, pal::AMBER_110);
      break;
    }
    default: {  // seeds
      static const Vec2 kAt[5] = {{-0.45f, -0.3f}, {0.35f, -0.42f}, {0.0f, 0.1f}, {-0.38f, 0.5f}, {0.48f, 0.38f}};
      for (const Vec2& p : kAt) ci.circle(c + p * s, 0.2f * s, Color::rgb(0xD8D8E0));
      break;
    }
  }
}

}  // namespace qv
