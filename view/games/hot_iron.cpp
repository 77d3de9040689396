/*
 * Runs a timed round in which glowing spots appear along a blade, cool down and score by the heat
 * left when struck. Each step of play turns the elapsed time into a share k from 0 to 1, and k
 * sets both the cap on live spots and how long a new one stays hot. The spots vector is the shared
 * state: _play adds to it and drops cold spots, press removes the struck one, and drawing reads
 * it. The autoplay strikes through press, so it follows the same reach and scoring as a tap.
 */
#include "view/games/hot_iron.hpp"

#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"

namespace qv {
namespace {

constexpr Color kIron = Color::rgb(0x3A3F4A), kWood = Color::rgb(0x6B4A2E), kStone = Color::rgb(0x8C7F72);
constexpr std::array<Color, 5> kRamp = {Color::rgb(0x5A2A20), Color::rgb(0xD83A1A), Color::rgb(0xFF8A20),
                                        Color::rgb(0xFFD040), Color::rgb(0xFFF6D0)};

void sfx(std::string_view name, float db, double gap) {
  if (MiniSeams::now().play) MiniSeams::now().play(name, db, gap);
}

}  // namespace

void HotIron::_setup() {
  count_key = "mg_count_strikes";
  combo_gap = 2.5;
  // _play holds live spots to cap(1) = 4 at most, so pushes in play do not reallocate.
  spots.reserve(8);
  _scene();
}

void HotIron::_scene() {
  desert({-18, 150, 0}, true);
  // The work mat under everything.
  Art::box(*this, {6.4f, 0.02f, 3.6f}, {0, 0.01f, -0.3f}, Art::color("#7A4A2C"));
  // The stripe's top lies at 0.0245 and the mat's at 0.02, so the two faces do not flicker in one
  // plane.
  Art::box(*this, {6.0f, 0.025f, 0.1f}, {0, 0.012f, 1.2f}, Art::color("#C8483A"));
  // The anvil: a dark foot, a waist, a lighter face and a horn to the left.
  Art::box(*this, {1.3f, 0.22f, 0.8f}, {0, 0.11f, 0.25f}, kIron.darkened(0.25f));
  Art::box(*this, {0.7f, 0.5f, 0.46f}, {0, 0.47f, 0.25f}, kIron);
  Art::box(*this, {1.9f, 0.26f, 0.62f}, {0.1f, 0.85f, 0.25f}, kIron);
  Art::box(*this, {1.9f, 0.03f, 0.6f}, {0.1f, 0.975f, 0.25f}, kIron.lightened(0.3f));
  Art::prism(*this, {0.26f, 0.7f, 0.5f}, {-1.2f, 0.86f, 0.25f}, kIron, glm::vec3(0, 0, 90));
  // The wooden block to the right, with a pair of tongs on it.
  Art::cyl(*this, 0.4f, 0.44f, 0.7f, {2.2f, 0.35f, 0.6f}, kWood, 14);
  Art::cyl(*this, 0.41f, 0.41f, 0.03f, {2.2f, 0.715f, 0.6f}, Art::color("#B88A58"), 14);
  Art::box(*this, {0.7f, 0.04f, 0.05f}, {2.2f, 0.75f, 0.58f}, kIron, glm::vec3(0, 14, 0));
  Art::box(*this, {0.7f, 0.04f, 0.05f}, {2.2f, 0.75f, 0.66f}, kIron, glm::vec3(0, -8, 0));
  // The blade: glowing, with its point to the right and a dark handle to the left.
  const Color hot = Art::color("#B8442A");
  // The bar spans x from -1.5 to 1.5, as LEFT and RIGHT do. Resize or move it together with them,
  // or spots will float off the metal.
  auto bar = Art::box(*this, {3.0f, 0.05f, 0.3f}, {0, 0.995f, 0.25f}, hot);
  bar->material_override = Art::flat(hot, 0.9f);
  auto tip = Art::prism(*this, {0.3f, 0.3f, 0.05f}, {1.64f, 0.995f, 0.25f}, hot, glm::vec3(90, 0, -90));
  tip->material_override = Art::flat(hot, 0.9f);
  Art::box(*this, {0.5f, 0.08f, 0.12f}, {-1.75f, 0.995f, 0.25f}, Art::color("#2B2118"));
  // The stone forge with its glowing mouth toward the camera and a chimney.
  const glm::vec3 forge{2.6f, 0.7f, -2.2f};
  Art::box(*this, {1.6f, 1.4f, 1.3f}, forge, kStone);
  Art::box(*this, {1.7f, 0.12f, 1.4f}, forge + glm::vec3(0, 0.76f, 0), kStone.darkened(0.2f));
  auto mouth = Art::box(*this, {0.8f, 0.5f, 0.05f}, forge + glm::vec3(0, 0.05f, 0.66f), Art::color("#FF7A1E"));
  mouth->material_override = Art::flat(Art::color("#FF7A1E"), 2.2f);
  mouth->cast_shadow = false;
  Art::box(*this, {0.5f, 1.9f, 0.5f}, forge + glm::vec3(-0.2f, 1.75f, -0.2f), kStone.darkened(0.1f));
  forge_light = add<PointLight>("forge_light");
  forge_light->color = Art::color("#FF8A3A");
  forge_light->range = 6.0f;
  forge_light->energy = 2.0f;
  forge_light->position = {2.6f, 1.0f, -1.2f};
  // Two posts carrying an awning of seven boards, red and cream in turn.
  for (float x : {-3.0f, 3.0f}) Art::cyl(*this, 0.08f, 0.09f, 3.4f, {x, 1.7f, -1.6f}, kWood, 8);
  for (int i = 0; i < 7; ++i) {
    const float z = -2.6f + 0.36f * float(i);
    // Tilted by 9 degrees, a board 0.36 deep climbs about 0.057, close to the 0.06 step between
    // boards, so they read as one slope.
    Art::box(*this, {6.6f, 0.05f, 0.36f}, {0, 3.4f + 0.06f * float(i), z},
             Art::color(i % 2 == 0 ? "#C8483A" : "#F3E6C8"), glm::vec3(-9, 0, 0));
  }
  put_fighter({-2.35f, 0, -0.35f}, {0, 0, 0.25f}, 1.0f, "2H_Melee_Idle");
  put_camera({0.35f, 2.25f, 4.5f}, {0.15f, 0.95f, 0}, 50);
}

void HotIron::_reset() {
  spots.clear();
  // The blow count, spot ids, spawn total and flicker time run on across rounds.
  spawn_t = Rules::FIRST;
  play_anim("2H_Melee_Idle");
}

double HotIron::progress() const {
  // Without a round length the share is 1, which also avoids dividing by zero.
  if (round_time <= 0) return 1;
  return std::clamp((round_time - t_left) / round_time, 0.0, 1.0);
}

int HotIron::cap(double k) { return int(std::floor(MOST0 + (MOST1 - MOST0) * k + 0.5)); }

int HotIron::points_for(double heat) {
  // The first limit the heat lies strictly above decides, so HEAT must run from the hottest step
  // down. Heat exactly on a limit falls through to the next step.
  for (const Heat& h : HEAT)
    if (heat > h.above) return h.points;
  return HEAT.back().points;
}

Color HotIron::ramp(double h) {
  const double x = std::clamp(h, 0.0, 1.0) * double(kRamp.size() - 1);
  // Five colours make four segments. Heat 0.6 gives x = 2.4, so colour 2 blends 0.4 of the way to
  // colour 3; heat 1 gives x = 4, and the cap at 3 keeps i + 1 inside the array.
  const size_t i = std::min(kRamp.size() - 2, size_t(x));
  return kRamp[i].blend(kRamp[i + 1], float(x - double(i)));
}

Vec2 HotIron::spot_point(const Spot& s) const { return to_screen(glm::mix(LEFT, RIGHT, float(s.at))); }

void HotIron::_spawn(double k) {
  // The draw sees only the generator and k, so the live spots cannot change which random numbers
  // are used.
  const mini::haddad::Deal::Draw d = mini::haddad::Deal::draw(rng, k);
  spawn_t = d.wait;
  const auto& cand = d.places;
  // The last place is the fallback and is not tested, so a spawn succeeds on a crowded blade too,
  // if need be on top of another spot.
  double at = cand.back();
  for (size_t i = 0; i + 1 < cand.size(); ++i) {
    bool clear = true;
    for (const Spot& o : spots)
      if (std::fabs(o.at - cand[i]) <= NEAR) {
        clear = false;
        break;
      }
    if (clear) {
      at = cand[i];
      break;
    }
  }
  Spot s;
  s.id = _next_id++;
  s.at = at;
  s.life = Rules::life(k);
  spots.push_back(s);
  ++_spawned;
}

void HotIron::_play(double dt) {
  const double k = progress();
  spawn_t -= dt;
  // The timer keeps falling while the blade is full, so an overdue spot appears once a place frees
  // up.
  if (spawn_t <= 0 && int(spots.size()) < cap(k)) _spawn(k);
  for (size_t i = 0; i < spots.size();) {
    Spot& s = spots[i];
    s.heat -= dt / s.life;
    if (s.heat <= 0) {
      // The point is worked out before the erase, because s refers into the vector.
      const Vec2 p = spot_point(s) - Vec2(0.0f, 50.0f);
      spots.erase(spots.begin() + std::ptrdiff_t(i));
      missed(p, "mg_cooled");
      continue;
    }
    ++i;
  }
  _flicker(dt);
}

void HotIron::_flicker(double dt) {
  _wall += dt;
  const double t = _wall;
  if (forge_light) forge_light->energy = float(2.0 + 0.3 * std::sin(9 * t) + 0.2 * std::sin(23 * t));
}

void HotIron::press(Vec2 at) {
  // The nearest spot strictly within reach; the older one wins a tie.
  int pick = -1;
  float best_d = REACH;  // strictly under: exactly 62 px misses
  for (size_t i = 0; i < spots.size(); ++i) {
    const float d = float(spot_point(spots[i]).distance_to(at));
    if (d < best_d) {
      best_d = d;
      pick = int(i);
    }
  }
  const std::string swing = blows % 2 == 0 ? "2H_Melee_Attack_Chop" : "2H_Melee_Attack_Slice";
  ++blows;
  if (_clips.has(fighter.anim.get(), id, swing)) {
    act(swing);
    // The seek skips the first 0.25 s of the swing, and only if act really switched to that clip.
    if (fighter.anim->current() == swing) fighter.anim->seek(0.25f);
  }
  if (pick < 0) {
    missed(at - Vec2(0.0f, 50.0f), "mg_cold_iron");
    sfx("tick", -4.0f, 0.0);
    return;
  }
  // This is a copy, since the erase below ends the life of the element.
  const Spot s = spots[size_t(pick)];
  spots.erase(spots.begin() + pick);
  const Vec2 sp = spot_point(s);
  const int pts = points_for(s.heat);
  ++count;
  // It is the same strict test as the first step in points_for, so the label and the top score
  // come together.
  const bool white = s.heat > HEAT.front().above;
  if (white) good(pts, sp - Vec2(0.0f, 56.0f), T::t("mg_white_hot"), true);
  else good(pts, sp - Vec2(0.0f, 56.0f));
  if (hud)
    hud->burst(sp, {Color::rgb(0xFFF2B0), Color::rgb(0xFFB627), pal::ORANGE_450}, s.heat > 0.5 ? 16 : 9, 380,
               6);
  sfx("hit", -1.0f, 0.03);
}

void HotIron::autoplay(double dt) {
  for (Spot& s : spots) {
    // Each spot gets its strike moment once. One in twenty gets 99 s, which in effect leaves it
    // alone.
    if (s.when < 0) s.when = fx_rng.randf() < 0.95 ? fx_rng.randf_range(0.3, 0.75) : 99.0;
    s.age += dt;
    if (s.age >= s.when) {
      const Vec2 off(float(fx_rng.randf_range(-12, 12)), float(fx_rng.randf_range(-10, 10)));
      press(spot_point(s) + off);
      // press may have erased an element of spots, so the loop must not go on.
      return;
    }
  }
}

void HotIron::draw_play(Canvas& ci) {
  for (const Spot& s : spots) {
    const Vec2 p = spot_point(s);
    const float h = float(std::clamp(s.heat, 0.0, 1.0));
    const float r = 26 + 22 * h;
    const Color col = ramp(h);
    ci.circle(p, 1.9f * r, col.with_alpha(0.12f));
    ci.circle(p, 1.5f * r, col.with_alpha(0.22f));
    ci.circle(p, 1.1f * r, col.with_alpha(0.32f));
    ci.circle(p, 0.7f * r, col);
    ci.circle(p, 0.32f * r, col.blend(Color::white(), 0.5f));
    if (h > 0) {
      // The ring starts at the top and shrinks with the heat: a full circle at 1, half of one at
      // 0.5.
      const float a0 = -0.5f * m::PI_F;
      ci.arc(p, r + 10, a0, a0 + 2 * m::PI_F * h, Color(1, 1, 1, 0.75f), 4);
    }
  }
}

}  // namespace qv
