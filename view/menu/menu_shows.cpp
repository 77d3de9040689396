// The four full-screen reward shows: the fighter reveal, the level-up, the
// perk show and the style prize. Each has a build-up, a boom at a fixed age,
// staggered texts and a "Tap to continue"; the rewards were applied before.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/qmath.hpp"
#include "game/profile.hpp"
#include "game/style_rules.hpp"
#include "platform/gfx/canvas.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/card_frame.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "ui/voice.hpp"
#include "ui/wrap_text.hpp"
#include "view/art/skin_data.hpp"
#include "view/art/ko_fx.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Seconds a closing show's backdrop takes to fade: the level-up uses kLevelFade, the other three
// kFade. _tick_shows ends the fade with the same constant the draw methods divide by, so the alpha
// reaches zero just as the record is emptied. Change the value here, not in one of those places.
constexpr float kFade = 0.25f, kLevelFade = 0.2f;
constexpr Color kStar{1, 0.94f, 0.7f, 1};
constexpr Color kWarm{1, 0.85f, 0.5f, 1};

// Because it subtracts the floor, negative input lands in 0 to 1 too: frac(-0.25) is 0.75. The
// sine-based numbers below rely on that.
float frac(float x) { return x - std::floor(x); }
// Fixed per-star numbers, so a build-up looks the same every time.
float star_u(int i) { return frac(std::sin(12.9898f * float(i)) * 43758.5453f); }
float star_v(int i) { return frac(std::sin(78.233f * float(i)) * 12543.123f); }
// Scale for something that pops in at second `at` and takes 0.3 s. The floor of 0.001 keeps the
// scale above zero before its time has come, so a matrix built from it never collapses or mirrors
// the text.
float pop(float after, float at) { return std::max(0.001f, Ui::back((after - at) / 0.3f)); }

Color style_colour(std::string_view id) {
  const StyleRules::Color c = StyleRules::color_of(id);
  return {c.r, c.g, c.b, c.a};
}

// Reads the level from the saved profile, so after an upgrade has been applied it gives the new
// level, as _level_up expects. A fighter without a stored level counts as level 1.
int level_of(std::string_view id) {
  return int(json_int(json_obj(json_obj(Profile::data, "fighters"), id), "level", 1));
}

// An unknown id is coloured as rarity 0, and a rarity outside 0 to 2 is clamped, so the table
// index stays in range.
Color rarity_col(std::string_view id) {
  const UnitDef* u = Defs::UNITS.find(id);
  return Ui::RARITY[size_t(std::clamp(u ? u->rarity : 0, 0, 2))];
}

// Hands back one of the two views it was given and copies nothing, so the result lasts just as
// long as the row or unit that owns the text.
std::string_view lang_of(std::string_view ar, std::string_view en) { return T::arabic() ? ar : en; }

void backdrop(Canvas& ci, Vec2 size, Color c, float a) { ci.fill_rect({0, 0, size.x, size.y}, c.with_alpha(a)); }

// Stars streaming inward on ellipses.
void inward_stars(Canvas& ci, Vec2 c, float k, int n, float far, float near, float squash, float grow, float alpha) {
  for (int i = 0; i < n; ++i) {
    const float u = star_u(i), v = star_v(i);
    // Each star runs its own loop from 0 to 1, starting at u and making between 1.2 and 2.2 rounds
    // while k goes from 0 to 1. With u 0.5, v 0.3 and k 0.5 the sum is 1.25, so the star is a
    // quarter of the way through its second round.
    const float along = frac(k * (1.2f + v) + u);
    // Squaring makes a star drift at first and then rush in: with far 620 and near 30, halfway
    // through the loop it is still at 472.5.
    const float rad = far + (near - far) * along * along;
    const float ang = 2 * m::PI_F * 3 * u + float(i);
    const Vec2 p{c.x + std::cos(ang) * rad, c.y + std::sin(ang) * rad * squash};
    // The sine is zero at both ends of the loop, which hides the jump from the centre back to the
    // rim.
    const float a = std::sin(m::PI_F * along) * alpha;
    if (a > 0.01f) Ui::star(ci, p, 4 + grow * v, kStar.with_alpha(a), m::PI_F / 4);
  }
}

// Ring j starts gap * j seconds after the first and lives `life` seconds, growing while it thins
// from 11 to 2 and fades out. With gap 0.13, r0 60 and speed 880, at age 0.2 the first ring has
// radius 236 and the second 121.6.
void rings(Canvas& ci, Vec2 c, float age, int n, float gap, float life, float r0, float speed, Color col) {
  for (int j = 0; j < n; ++j) {
    const float a = age - gap * float(j);
    if (a < 0 || a >= life) continue;
    const float k = 1 - a / life;
    ci.circle_line(c, r0 + speed * a, col.with_alpha(0.8f * k), 2 + 9 * k);
  }
}

// Rays from `from` out to `reach`, each a thin triangle.
void ray_fan(Canvas& ci, Vec2 c, int n, float from, float turn, float (*reach)(int), float (*half)(int), Color col,
             float t, float grow) {
  for (int i = 0; i < n; ++i) {
    const float ang = 2 * m::PI_F * float(i) / float(n) + turn;
    const Vec2 d{std::cos(ang), std::sin(ang)}, nrm{-d.y, d.x};
    // With grow at 0 a ray has no length beyond `from`; at 1 it ends at its own reach, so growing
    // the fan shoots the rays out from the inner circle.
    const float len = from + (reach(i) - from) * grow, h = half(i);
    // Each ray twinkles between 35% and 100% of the given alpha; the offset of 2.3 per ray keeps
    // neighbours from pulsing together.
    const float a = col.a * (0.35f + 0.65f * std::abs(std::sin(1.6f * t + 2.3f * float(i))));
    const Vec2 pts[3] = {c + d * from + nrm * h, c + d * from - nrm * h, c + d * len};
    // The tip is fully transparent, so a ray fades out along its length and has no hard end.
    const Color cols[3] = {col.with_alpha(a), col.with_alpha(a), col.with_alpha(0)};
    ci.polygon(pts, cols);
  }
}

void tap_line(Canvas& ci, Vec2 size, float alpha, int px = 26) {
  Ui::put(ci, {0, size.y - 64, size.x, 40}, T::t("tap_continue"), px, Color(1, 0.96f, 0.86f, alpha), 4);
}

// Draws `text` centred on `at`, scaled by `s` about it.
void popped(MenuUi& ui, Canvas& ci, Vec2 at, float w, float h, std::string_view text, int px, Color col, float s,
            float outline = 5) {
  // Builds on the transform in force and leaves the scaled one set. Callers put their own base
  // back before the next draw; otherwise the scales of two texts would multiply.
  ui._tf(ci, ui._cur_tf * Ui::mat(at, s));
  Ui::put(ci, {at.x - w / 2, at.y - h / 2, w, h}, text, px, col, outline);
}

}  // namespace

MenuShows::MenuShows(MenuUi& ui) : ui(ui) {}

// ---- starting the shows

void MenuShows::_reveal_fighter(std::string_view id) {
  // Both records start afresh: the show's own and the State here. A `boom` or `spoke` left set
  // from an earlier reveal would keep _tick_shows from firing the burst or the voice line again.
  ui._reveal = MenuUi::Show{};
  ui._reveal.on = true;
  ui._reveal.id = std::string(id);
  reveal = MenuShows::State{};
  Sfx::play("whoosh");
  Sfx::duck(2.4, -10);
}

void MenuShows::_show_perk(std::string_view id, int idx) {
  ui._perk_show = MenuUi::Show{};
  ui._perk_show.on = true;
  ui._perk_show.id = std::string(id);
  perk = MenuShows::State{};
  // The show record carries the fighter's id; the row index lives in this State, so it has to be
  // set after the State is replaced.
  perk.idx = idx;
  Sfx::play("whoosh");
  Sfx::duck(2.6, -10);
}

void MenuShows::_level_up(std::string_view id, int old_level) {
  ui._levelup = MenuUi::Show{};
  ui._levelup.on = true;
  ui._levelup.id = std::string(id);
  levelup = MenuShows::State{};
  levelup.was = old_level;
  // The new level is read from the profile, so the upgrade must be stored before this is called.
  // The old one can no longer be read there, which is why the caller passes it in.
  levelup.now = level_of(id);
  // Takes over the skin this upgrade opened and clears the profile's note of it, so a later
  // level-up doesn't announce the same skin again. _tick_shows uses it once the show has faded.
  levelup.skin = Profile::skin_opened;
  Profile::skin_opened.clear();
  menu_feel("fuse");
}

// Unlike the other three shows, the prize has no timed boom in _tick_shows: flash, bursts and
// confetti go off here, at age zero. The centre at 0.4 of the height matches the one in
// _draw_prize, so the two must be moved together.
void MenuShows::_show_prize(std::string_view id) {
  ui._sprize = MenuUi::Show{};
  ui._sprize.on = true;
  ui._sprize.id = std::string(id);
  ui._sprize.kind = std::string(StyleRules::kind_of(id));
  prize = MenuShows::State{};
  const Color col = style_colour(id);
  ui._flash = 0.8f;
  menu_feel("unlock");
  const Vec2 c{ui.size().x / 2, 0.4f * ui.size().y};
  ui._fx.burst(c, 60, {ui.GOLD, Color::white(), col, col.lightened(0.4f)}, 1000, 20);
  ui._fx.burst(c, 30, {pal::YELLOW_250, Color::white()}, 520, 13);
  ui._fx.confetti(ui.size().x, 90);
  // Marked as seen when the show opens, so closing it early makes no difference.
  Profile::mark_style_seen(id);
}

// ---- perk rows

int MenuShows::_perk_opened(std::string_view id, int was, int now) {
  // k is the index of the last row open at the new level; it counts as opened if it was still shut
  // at the old one. With 1 row open before and 2 after, k is 1 and is returned; with 1 before and
  // 3 after, the result is 2, the highest row. Without a new row, or with k outside the fighter's
  // rows, the result is -1.
  const int k = Defs::perks_open(now) - 1;
  const int rows = int(Defs::perks_of(id).size());
  return k >= Defs::perks_open(was) && k >= 0 && k < rows ? k : -1;
}

// Teal covers "self" and any kind not named here. The show, its emblem and its bursts take their
// colour from this one place, while the emblem's number band has a matching list of its own.
Color MenuShows::_perk_col(std::string_view id, int idx) {
  const std::string_view kind = Defs::perk_kind(id, idx);
  if (kind == "power") return pal::ORANGE_420;
  if (kind == "squad") return pal::BLUE_510;
  if (kind == "master") return pal::VIOLET_420;
  return pal::TEAL_550;
}

std::string MenuShows::_perk_teaser(std::string_view id, int idx) {
  const auto rows = Defs::perks_of(id);
  // The teaser is about the row after idx, so on the last row it says that all are open. With
  // three rows and idx 0 it names row 1 and the level in PERK_LEVELS[1]; rows and levels share one
  // index.
  if (idx + 1 >= int(rows.size())) return std::string(T::t("perk_all_open"));
  const PerkRow& next = rows[size_t(idx + 1)];
  return T::f("perk_upcoming", Defs::PERK_LEVELS[size_t(idx + 1)], std::string(lang_of(next.tag_ar, next.tag_en)));
}

// ---- the frame step

void MenuShows::_tick_shows(float dt) {
  // Leaving: only the backdrop fades; then the record empties.
  auto gone = [dt](MenuUi::Show& s, MenuShows::State& x, float fade) {
    // Returns true in a single frame, the one in which the fade ends, and by then both records are
    // already empty. A caller that needs something from them must copy it beforehand, as the
    // level-up does below.
    if (!s.on || !s.leaving) return false;
    x.out += dt;
    if (x.out < fade) return false;
    s = MenuUi::Show{};
    x = MenuShows::State{};
    return true;
  };
  // Speaks one pick from a group of voice lines and sets ui._voice_t to zero. The follow-up lines
  // wait until that value is back at 0.25, which keeps them off the heels of the line before.
  auto line = [this](const std::string& l) {
    Sfx::say(Voice::pick(l), 0.25);
    ui._voice_t = 0;
  };
  // The fighter reveal.
  if (ui._reveal.on && !ui._reveal.leaving) {
    // The age stays past REVEAL_AT in the frames that follow, so the flag is what makes this
    // happen once. The test is >= because a frame seldom lands on the exact moment.
    if (!reveal.boom && ui._reveal.age >= MenuShows::REVEAL_AT) {
      reveal.boom = true;
      const Vec2 c{ui.size().x / 2, 0.44f * ui.size().y};
      const Color rar = rarity_col(ui._reveal.id);
      ui._flash = 1.0f;
      menu_feel("unlock");
      Settings::feel("reward");
      Sfx::play("reward", -3);
      line("new_fighter");
      ui._fx.burst(c, 60, {ui.GOLD, Color::white(), rar, rar.lightened(0.4f)}, 1000, 20);
      ui._fx.burst(c, 40, {pal::YELLOW_250, Color::white()}, 520, 13);
      ui._fx.confetti(ui.size().x, 110);
    }
    // The fighter's own line follows the "new_fighter" line: at least 1.6 s after the set boom
    // time, and later still if ui._voice_t has not yet reached 0.25.
    if (reveal.boom && !reveal.spoke && ui._reveal.age >= MenuShows::REVEAL_AT + 1.6f && ui._voice_t >= 0.25f) {
      reveal.spoke = true;
      line("unit_" + ui._reveal.id);
    }
  }
  // Runs whether or not the show is closing; gone() returns at once unless it is on and leaving.
  gone(ui._reveal, reveal, kFade);
  // The perk show.
  if (ui._perk_show.on && !ui._perk_show.leaving) {
    if (!perk.boom && ui._perk_show.age >= MenuShows::PERK_AT) {
      perk.boom = true;
      const Vec2 c{ui.size().x / 2, 0.43f * ui.size().y};
      const Color kc = _perk_col(ui._perk_show.id, perk.idx);
      ui._flash = 1.0f;
      menu_feel("unlock");
      Settings::feel("reward");
      Sfx::play("reward", -3);
      ui._fx.burst(c, 70, {ui.GOLD, Color::white(), kc, kc.lightened(0.45f)}, 1100, 20);
      ui._fx.burst(c, 40, {pal::YELLOW_250, Color::white()}, 560, 13);
      ui._fx.confetti(ui.size().x, 120);
    }
    // The boom here has no voice line, so this is the first one of the show; it comes about half a
    // second after the burst.
    if (perk.boom && !perk.spoke && ui._perk_show.age >= MenuShows::PERK_AT + 0.55f && ui._voice_t >= 0.25f) {
      perk.spoke = true;
      line("power_" + ui._perk_show.id);
    }
  }
  gone(ui._perk_show, perk, kFade);
  // The level-up show, which leaves by itself and then chains on.
  if (ui._levelup.on && !ui._levelup.leaving) {
    // The burst sits at 0.32 of the width, where _draw_levelup places the fighter, and not in the
    // middle of the screen.
    if (!levelup.boom && ui._levelup.age >= MenuShows::LEVELUP_AT) {
      levelup.boom = true;
      const Color rar = rarity_col(ui._levelup.id);
      ui._flash = 0.7f;
      Settings::feel("reward");
      Sfx::play("reward", -2);
      ui._fx.burst({0.32f * ui.size().x, 0.5f * ui.size().y}, 46, {ui.GOLD, Color::white(), Ui::GREEN, rar}, 820, 17);
    }
    if (ui._levelup.age >= MenuShows::LEVELUP_LEAVE) {
      ui._levelup.leaving = true;
      // Starts the fade with the time already spent past the leaving moment. dt is taken off
      // because gone() adds it again in this same step: 0.010 s late with a dt of 0.016 gives
      // -0.006 here and 0.010 after gone(), so the fade doesn't depend on the frame rate.
      levelup.out = ui._levelup.age - MenuShows::LEVELUP_LEAVE - dt;
    }
  }
  if (ui._levelup.on && ui._levelup.leaving) {
    // Copied by value, since gone() empties both records before the code that follows uses these.
    const std::string id = ui._levelup.id, skin = levelup.skin;
    const int was = levelup.was, now = levelup.now;
    if (gone(ui._levelup, levelup, kLevelFade)) {
      // A newly opened perk row takes the next screen. The fighter page with the new skin opens
      // when no row was opened.
      const int p = _perk_opened(id, was, now);
      if (p >= 0) {
        _show_perk(id, p);
      } else if (!skin.empty()) {
        // Set before and again after the page opens, so the pick is in place while _open_fighter
        // runs and stands whatever that call does to it.
        ui.nav.skin_pick = skin;
        ui.fighters._open_fighter(id, 1);
        ui.nav.skin_pick = skin;
        const SkinData::Skin* s = SkinData::find(id, skin);
        // If the skin isn't in the data, its id is shown in place of a name.
        ui._say(T::f("skin_unlocked", s ? (T::arabic() ? s->ar : s->en) : skin));
      }
    }
  }
  gone(ui._sprize, prize, kFade);
}

// ---- drawing

void MenuShows::_draw_shows(Canvas& ci) {
  // The order is the stacking order: a later show covers an earlier one, with the perk show on
  // top. The draw methods may return with a shake or scale still set, so the identity is put back
  // after each.
  _draw_reveal(ci);
  ui._tf(ci, Affine::identity());
  _draw_prize(ci);
  ui._tf(ci, Affine::identity());
  _draw_levelup(ci);
  ui._tf(ci, Affine::identity());
  _draw_perk_show(ci);
  ui._tf(ci, Affine::identity());
}

void MenuShows::_draw_reveal(Canvas& ci) {
  if (!ui._reveal.on) return;
  const Color bg(0.05f, 0.03f, 0.09f);
  ui._tf(ci, Affine::identity());
  // While closing, nothing but the backdrop is drawn; the opacity runs from 0.96 down to zero over
  // kFade, driven by reveal.out and no longer by the age.
  if (ui._reveal.leaving) {
    backdrop(ci, ui.size(), bg, 0.96f * (1 - reveal.out / kFade));
    return;
  }
  const std::string& id = ui._reveal.id;
  const UnitDef* u = Defs::UNITS.find(id);
  const float t = ui._reveal.age, after = t - MenuShows::REVEAL_AT;
  const Vec2 c{ui.size().x / 2, 0.44f * ui.size().y};
  const Rect art{c.x - 230, c.y - 205, 460, 410};
  const Color rar = rarity_col(id);
  backdrop(ci, ui.size(), bg, 0.96f * std::min(1.0f, t / 0.25f));
  // Draws the large art, or the portrait if _big_art returns false. The portrait is square and
  // stands centred on the bottom edge of the area: in 460 by 410 it is 410 on a side, so the feet
  // stay on the same floor line.
  auto picture = [&](const Rect& area, Color tint) {
    if (!ui._big_art(ci, id, area, tint)) {
      const float s = std::min(area.w, area.h);
      ui._portrait(ci, id, {area.center().x - s / 2, area.bottom() - s, s, s}, tint);
    }
  };
  // Scaling about the feet lets the figure grow upward from the floor; about its centre it would
  // sink below the shadow.
  const Vec2 foot{art.center().x, art.bottom()};
  if (t < 1.2f) {
    // Build-up.
    const float k = t / 1.2f;
    // The tremble grows with k squared: 1.5 px at the midpoint, 6 px at the end. Different rates
    // on the two axes keep it from running along a fixed line.
    const Affine shake = Affine::translate({std::sin(71 * t) * 6 * k * k, std::cos(53 * t) * 6 * k * k});
    ui._tf(ci, shake);
    const Color beam = rar.lightened(0.55f);
    const float top = 30 + 50 * k, low = 150 + 260 * k;
    const Vec2 shaft[4] = {{c.x - top, 0.0f}, {c.x + top, 0.0f}, {c.x + low, art.bottom() + 30}, {c.x - low, art.bottom() + 30}};
    const Color cols[4] = {beam.with_alpha(0.5f * k), beam.with_alpha(0.5f * k), beam.with_alpha(0), beam.with_alpha(0)};
    ci.polygon(shaft, cols);
    Ui::halo(ci, c, 130 + 190 * k, rar.with_alpha(0.3f), t);
    inward_stars(ci, c, k, 44, 620, 30, 0.72f, 9, 0.4f + 0.6f * k);
    // The silhouette grows from 0.5 to 0.96 of full size, with a quiver that reaches 3.5% at the
    // end.
    const float s = (0.5f + 0.46f * Ui::cubic(k)) * (1 + 0.035f * std::sin(34 * t) * k);
    ui._tf(ci, shake * Ui::mat(foot, s));
    // A nearly black tint turns the art into a silhouette. In the last quarter it is drawn again
    // in the rarity colour, up to alpha 0.55: at k 0.875 that is 0.275.
    picture(art, Color(0.03f, 0.02f, 0.07f));
    if (k > 0.75f) picture(art, rar.with_alpha((k - 0.75f) / 0.25f * 0.55f));
    return;
  }
  // After the boom.
  Vec2 sh{};
  // The jolt after the boom starts at 18 px and dies out evenly in 0.45 s, so about 9 px are left
  // at 0.225 s.
  if (after < 0.45f) sh = Vec2{std::sin(90 * t), std::cos(77 * t)} * (18 * (1 - after / 0.45f));
  const Affine base = Affine::translate(sh);
  ui._tf(ci, base);
  const float breathe = 1 + 0.04f * std::sin(2.4f * t);
  Ui::halo(ci, c, 470 * breathe, rar.with_alpha(0.3f), t);
  Ui::halo(ci, c, 260 * breathe, kWarm.with_alpha(0.3f), t);
  // ray_fan takes plain function pointers, so these lambdas must not capture anything. Reach runs
  // from 330 to 480 and half width from 10 to 22, fixed by the ray's index so the fan keeps its
  // shape from frame to frame.
  ray_fan(
      ci, c, 18, 70, 0.1f * t, [](int i) { return 330 + 150 * frac(0.37f * float(i)); },
      [](int i) { return 10 + 12 * frac(0.61f * float(i)); }, Color(1, 0.95f, 0.75f, 0.32f), t, Ui::cubic(after / 0.35f));
  rings(ci, c, after, 2, 0.13f, 0.7f, 60, 880, rar.lightened(0.4f));
  Ui::shadow(ci, {c.x - 150, art.bottom() - 20, 300, 30}, 15, 0, 0.4f);
  const float s = 1 + 0.3f * (1 - Ui::cubic(after / 0.28f)) + 0.012f * std::sin(2.2f * t);
  ui._tf(ci, base * Ui::mat(foot, s));
  picture(art, Color::white());
  ui._tf(ci, base);
  Ui::sparkles(ci, c, {300, 220}, t, 30, Color(1, 0.95f, 0.7f));
  // Texts.
  {
    popped(ui, ci, {ui.size().x / 2, 70.0f}, ui.size().x, 70, T::t("new_fighter"), 56, ui.GOLD, pop(after, 0.08f), 6);
    ui._tf(ci, base);
    // The name also shrinks from 1.5 times its size to normal within 0.25 s, on top of its pop, so
    // it seems to land on the screen.
    const float extra = after > 0.28f ? 1 + 0.5f * (1 - Ui::cubic((after - 0.28f) / 0.25f)) : 1;
    popped(ui, ci, {c.x, art.bottom() + 40}, ui.size().x, 86, T::unit_name(id), 76, Color::white(),
           pop(after, 0.28f) * extra, 7);
    ui._tf(ci, base);
    if (u) {
      ui._tf(ci, base * Ui::mat({c.x, art.bottom() + 96}, pop(after, 0.55f)));
      // buf_ is a scratch buffer that many steps in these draw methods overwrite, so the text
      // looked up through it is copied into a string right away.
      std::snprintf(ui.buf_, sizeof ui.buf_, "rarity%d", std::clamp(u->rarity, 0, 2));
      const std::string role = "role_" + std::string(u->role);
      ui._chips(ci, {c.x, art.bottom() + 96}, {{std::string(T::t(ui.buf_)), rar}, {std::string(T::t(role)), pal::BROWN_750}},
             19);
    }
  }
  // Side pills: the trait at the reading start's side, the power opposite.
  if (u) {
    // Each pill starts 246 from the centre, so taking off 262 leaves a 16 px margin at the screen
    // edge. A width of 1280 would allow 378 and is capped at 360; a width of 1200 gives 338.
    const float pw = std::min(360.0f, ui.size().x / 2 - 262), ph = 116;
    const bool ar = T::arabic();
    for (int which = 0; which < 2; ++which) {
      const float from = which == 0 ? 0.85f : 1.03f;
      if (after < from) continue;
      const float slide = (1 - Ui::cubic((after - from) / 0.35f)) * 500;
      // Flips the sides for Arabic: the trait (0) is on the left in left-to-right text and on the
      // right in Arabic, with the power opposite. The slide then brings each pill in from its own
      // edge.
      const bool left = (which == 0) != ar;
      const float x = left ? c.x - 246 - pw - slide : c.x + 246 + slide;
      const Rect r{x, c.y - ph / 2, pw, ph};
      ui._tf(ci, base);
      ci.round_box(r, 24, Color(0.12f, 0.08f, 0.16f, 0.92f), which == 0 ? pal::TEAL_600 : pal::ORANGE_420, 3);
      const Vec2 disc{ar ? r.right() - 48 : r.x + 48, r.center().y};
      const Color dc = which == 1 ? pal::ORANGE_420
                                  : Defs::trait_scope(id) == "squad" ? pal::TEAL_600 : pal::TAUPE_610;
      ci.circle(disc, 36, ui.INK);
      ci.circle(disc, 32, dc);
      if (which == 0) Ui::trait_icon(ci, id, disc, 40);
      else Ui::power_icon(ci, Ui::power_key(u->power), disc, 40);
      // Leaves 94 px on the side of the disc and 14 on the other, which together are the 108 taken
      // off the width.
      const Rect tx{ar ? r.x + 14 : r.x + 94, r.y + 8, r.w - 108, r.h - 16};
      ui._line(ci, {tx.x, tx.y, tx.w, 26}, T::t(which == 0 ? "rv_trait" : "rv_power"), 18,
            which == 0 ? pal::TEAL_280 : pal::ORANGE_260, 800, 3);
      const std::string_view body = which == 0 ? T::unit_trait(id) : lang_of(u->power.ar, u->power.en);
      if (FontPtr f = Ui::font(700)) {
        int px = which == 0 ? 25 : 30;
        // Steps the font down until the text takes at most two lines and 64 px of height. At 14 it
        // stops and draws the text as it falls.
        while (px > 14) {
          const WrappedText& w = wrap_text(*f, body, px, tx.w);
          if (w.lines.size() <= 2 && w.height() <= 64) break;
          --px;
        }
        draw_wrapped(ci, *f, body, px, {tx.x, tx.y + 28, tx.w, tx.h - 28}, menu_style(ui.CREAM, Align::Center, 0, 3));
      }
    }
  }
  // Back to the identity, so the tap line stays clear of the shake. It pulses between 0.2 and 1
  // and fades in over 0.3 s.
  ui._tf(ci, Affine::identity());
  if (after > 1.7f) tap_line(ci, ui.size(), (0.6f + 0.4f * std::sin(4 * t)) * std::min(1.0f, (after - 1.7f) / 0.3f));
}

void MenuShows::_people(Canvas& ci, Vec2 c, float r, Color fill, Color ink) {
  // One figure: a head with its outline made by a larger ink circle beneath, then a rounded body.
  // The middle figure is drawn last, larger and a little lower, so it stands in front of the other
  // two.
  auto one = [&](Vec2 at, float s) {
    ci.circle({at.x, at.y - 0.32f * s}, 0.26f * s + 3, ink);
    ci.circle({at.x, at.y - 0.32f * s}, 0.26f * s, fill);
    const Rect body{at.x - 0.42f * s, at.y, 0.84f * s, 0.55f * s};
    ci.round_box(body, 0.3f * s, fill, ink, 3);
  };
  one({c.x - 0.56f * r, c.y}, 0.8f * r);
  one({c.x + 0.56f * r, c.y}, 0.8f * r);
  one({c.x, c.y + 0.1f * r}, r);
}

void MenuShows::_perk_emblem(Canvas& ci, Vec2 c, float r, std::string_view id, int idx, float lit, float t) {
  const Color night(0.06f, 0.04f, 0.1f);
  // Mixes a colour with the night tone by `lit` and keeps its own alpha. The shows pass 0 for a
  // row still closed, which leaves a dark badge, and 1 for an open one.
  auto dim = [&](Color col) { return night.blend(col, lit).with_alpha(col.a); };
  const std::string_view kind = Defs::perk_kind(id, idx);
  const Color kc = _perk_col(id, idx);
  const Color gold = pal::AMBER_440;
  // A 12-pointed star badge
  auto star = [&](float a, float b, Color col) {
    Vec2 pts[24];
    // 24 points, 15 degrees apart, alternate between the outer radius a and the inner radius b,
    // which makes the 12 tips.
    for (int i = 0; i < 24; ++i) {
      const float ang = m::PI_F * float(i) / 12, rr = (i % 2 == 0 ? a : b) * r;
      pts[i] = {c.x + std::cos(ang) * rr, c.y + std::sin(ang) * rr};
    }
    ci.polygon(pts, col);
  };
  star(1.16f, 0.98f, dim(ui.INK));
  star(1.08f, 0.93f, dim(gold.darkened(0.15f)));
  // A gold medallion
  ci.circle(c, 0.92f * r, dim(ui.INK));
  ci.circle(c, 0.86f * r, dim(gold));
  ci.arc(c, 0.8f * r, -2.6f, -1.2f, dim(pal::YELLOW_170), 4);
  for (int i = 0; i < 12; ++i) {
    const float ang = 2 * m::PI_F * float(i) / 12;
    ci.circle({c.x + std::cos(ang) * 0.79f * r, c.y + std::sin(ang) * 0.79f * r}, 0.035f * r + 1, dim(pal::BROWN_730));
  }
  // The core
  ci.circle(c, 0.72f * r, dim(ui.INK));
  ci.circle(c, 0.68f * r, dim(kc.darkened(0.25f)));
  ci.circle({c.x, c.y - 0.08f * r}, 0.6f * r, dim(kc));
  ci.arc(c, 0.52f * r, -2.5f, -1.4f, Color(1, 1, 1, 0.25f * lit), 3);
  // The picture
  std::snprintf(ui.buf_, sizeof ui.buf_, "perks/%.*s_%d", int(id.size()), id.data(), idx);
  const Color mod = Color(lit, lit, lit, 1).blend(Color::white(), 0) ;
  const Color pic = night.blend(Color::white(), lit);
  // A picture made for this very row comes first; without one, the row's kind chooses a drawn
  // icon, and the star serves "master" and unknown kinds.
  if (Ui::has_tex(ui.buf_)) {
    ci.image(Ui::tex(ui.buf_), {c.x - 0.59f * r, c.y - 0.59f * r, 1.18f * r, 1.18f * r}, mod);
  } else if (kind == "power") {
    if (const UnitDef* u = Defs::UNITS.find(id)) Ui::power_icon(ci, Ui::power_key(u->power), {c.x, c.y - 0.1f * r}, 0.7f * r, pic);
  } else if (kind == "self") {
    Ui::trait_icon(ci, id, {c.x, c.y - 0.1f * r}, 0.7f * r, pic);
  } else if (kind == "squad") {
    _people(ci, {c.x, c.y - 0.1f * r}, 0.42f * r, pic, dim(ui.INK));
  } else {
    Ui::star5(ci, {c.x, c.y - 0.1f * r}, 0.42f * r, dim(ui.INK));
    Ui::star5(ci, {c.x, c.y - 0.1f * r}, 0.34f * r, dim(ui.GOLD));
  }
  // A glint across the lit core
  if (lit >= 1) {
    // One sweep about every 2.2 s (1 / 0.45), visible during the first 30% of it, roughly 0.67 s.
    // The strip travels from 0.6 r left of the centre to 0.6 r right of it.
    const float cyc = frac(t * 0.45f);
    if (cyc < 0.3f) {
      const float x = c.x - 0.6f * r + (cyc / 0.3f) * 1.2f * r;
      const Vec2 g[4] = {{x - 0.08f * r, c.y - 0.55f * r}, {x + 0.08f * r, c.y - 0.55f * r},
                         {x - 0.12f * r, c.y + 0.5f * r}, {x - 0.28f * r, c.y + 0.5f * r}};
      ci.polygon(g, Color(1, 1, 1, 0.35f));
    }
  }
  // The band with the row's number
  const Color band = kind == "power" ? pal::RED_550
                     : kind == "squad" ? pal::BLUE_650
                     : kind == "master" ? pal::VIOLET_580
                                        : pal::TEAL_690;
  const auto rows = Defs::perks_of(id);
  // Seconds read as the Arabic rows write them ("-1 ث"), as on the fighter page.
  const std::string num = idx >= 0 && idx < int(rows.size()) ? ui.perks._perk_num(rows[size_t(idx)].num, T::arabic()) : "";
  FontPtr f = Ui::font(800);
  // The band grows with its text but is at least 1.1 r wide. For r 118 the number is measured at
  // 36 px, one more than it is drawn at, and the minimum is 129.8; without a font the minimum
  // applies.
  const float bw = std::max(1.1f * r, (f ? text_width(*f, num, int(0.3f * r) + 1) : 0) + 0.3f * r);
  const Rect br{c.x - bw / 2, c.y + 0.42f * r, bw, 0.42f * r};
  ci.round_box(br, br.h / 2, dim(band), dim(ui.INK), 3);
  // A dark emblem shows an empty band, so a closed row doesn't give its number away. The floor of
  // 11 px keeps small emblems readable in the side column.
  if (lit > 0.5f) Ui::put(ci, br, num, std::max(11, int(0.3f * r)), Color::white(), 3);
}

void MenuShows::_draw_perk_show(Canvas& ci) {
  if (!ui._perk_show.on) return;
  const Color bg(0.04f, 0.02f, 0.08f);
  ui._tf(ci, Affine::identity());
  if (ui._perk_show.leaving) {
    backdrop(ci, ui.size(), bg, 0.95f * (1 - perk.out / kFade));
    return;
  }
  const std::string& id = ui._perk_show.id;
  const int idx = perk.idx;
  const float t = ui._perk_show.age, after = t - MenuShows::PERK_AT, r = 118;
  const Vec2 c{ui.size().x / 2, 0.43f * ui.size().y};
  const Color kc = _perk_col(id, idx);
  const auto rows = Defs::perks_of(id);
  backdrop(ci, ui.size(), bg, 0.95f * std::min(1.0f, t / 0.25f));
  if (t < MenuShows::PERK_AT) {
    const float k = t / 1.2f;
    // Same build-up as the fighter reveal with a slightly stronger shake; here the branch ends at
    // PERK_AT, the moment that also sets off the burst.
    const Affine shake = Affine::translate({std::sin(71 * t) * 7 * k * k, std::cos(53 * t) * 7 * k * k});
    ui._tf(ci, shake);
    Ui::halo(ci, c, 140 + 200 * k, kc.with_alpha(0.3f), t);
    inward_stars(ci, c, k, 40, 600, 40, 0.75f, 8, 0.4f + 0.6f * k);
    ui._tf(ci, shake * Ui::mat(c, (0.7f + 0.3f * Ui::cubic(k)) * (1 + 0.04f * std::sin(36 * t) * k)));
    _perk_emblem(ci, c, r, id, idx, 0, t);
    // Cracks of light out of the emblem.
    for (int i = 0; i < 9; ++i) {
      // The cracks open one after another: crack i starts at k = 0.85 * i / 9 and takes 0.25 of k
      // to reach full length. Crack 4 runs from about 0.38 to 0.63, and the last is as good as
      // full when k reaches 1.
      const float g = std::clamp((k - 0.85f * float(i) / 9) / 0.25f, 0.0f, 1.0f);
      if (g <= 0) continue;
      // A step of 0.381966 of a turn is the golden angle, about 137.5 degrees, which spreads the
      // cracks without two neighbours in order lying side by side.
      float ang = 2 * m::PI_F * frac(0.381966f * float(i));
      Vec2 pts[5];
      pts[0] = c;
      for (int s = 0; s < 4; ++s) {
        // Each of the four segments bends by up to 0.45 radians either way. The bend comes from i
        // and s alone, so a crack keeps its shape while it grows instead of flickering.
        ang += (frac(std::sin(float(7 * i + s) * 3.7f) * 991) - 0.5f) * 0.9f;
        pts[s + 1] = pts[s] + Vec2{std::cos(ang), std::sin(ang)} * (0.3f * r * g);
      }
      // The wide faint stroke goes first and the narrow bright one over it, which gives a glow
      // around the crack.
      ci.polyline(pts, kWarm.with_alpha(0.35f), 9);
      ci.polyline(pts, Color(1, 0.92f, 0.6f), 3);
    }
    ci.circle(c, 10 + 26 * k * k, Color(1, 0.95f, 0.75f, 0.9f));
    // Drops the emblem's scale but keeps the shake, so the heading trembles with the scene at a
    // steady size.
    ui._tf(ci, shake);
    const std::string head = T::f("perk_opening", std::string(T::unit_name(id)));
    Ui::put(ci, {0, 60, ui.size().x, 50}, head, 30, Color(1, 0.96f, 0.86f, 0.55f + 0.45f * k), 4);
    return;
  }
  Vec2 sh{};
  if (after < 0.45f) sh = Vec2{std::sin(90 * t), std::cos(77 * t)} * (20 * (1 - after / 0.45f));
  const Affine base = Affine::translate(sh);
  ui._tf(ci, base);
  const float breathe = 1 + 0.05f * std::sin(2.4f * t);
  Ui::halo(ci, c, 480 * breathe, kc.with_alpha(0.3f), t);
  Ui::halo(ci, c, 250 * breathe, kWarm.with_alpha(0.3f), t);
  ui._rays(ci, c, 560 * Ui::cubic(after / 0.35f), Color(1, 0.95f, 0.75f, 0.3f), 0.15f * t, 16);
  rings(ci, c, after, 2, 0.13f, 0.7f, 70, 900, kc.lightened(0.45f));
  if (after < 0.8f) {
    const float e = after / 0.8f;
    for (int i = 0; i < 14; ++i) {
      const float ang = 2 * m::PI_F * float(i) / 14 + 0.3f;
      // Shards start 0.4 r from the centre and fly out to between about 2.6 and 4.6 r, depending
      // on the index. The 260 * e * e in the next line pulls them down like gravity: 65 px at half
      // time, 260 at the end.
      const float dist = r * (0.4f + 3.2f * Ui::cubic(e) * (0.7f + 0.6f * frac(0.618f * float(i))));
      const Vec2 p{c.x + std::cos(ang) * dist, c.y + std::sin(ang) * dist + 260 * e * e};
      const float spin = 6 * e * (i % 2 ? 1 : -1), s = 18;
      Vec2 tri[3];
      for (int j = 0; j < 3; ++j) {
        const float a = spin + 2 * m::PI_F * float(j) / 3;
        tri[j] = {p.x + std::cos(a) * s, p.y + std::sin(a) * s};
      }
      ci.polygon(tri, Color(0.16f, 0.1f, 0.22f, 1 - e));
      ci.polyline(tri, pal::AMBER_440.with_alpha(1 - e), 2, true);
    }
  }
  const float s = 1 + 0.45f * (1 - Ui::cubic(after / 0.3f)) + 0.015f * std::sin(2.2f * t);
  // The emblem bobs 5 px up and down, and the same moving point is the centre of its scale and of
  // the white flash, so all three stay together.
  const Vec2 ec{c.x, c.y + std::sin(2 * t) * 5};
  ui._tf(ci, base * Ui::mat(ec, s));
  _perk_emblem(ci, ec, r, id, idx, 1, t);
  if (after < 0.3f) ci.circle(ec, 1.1f * r, Color(1, 1, 1, 1 - after / 0.3f));
  ui._tf(ci, base);
  Ui::sparkles(ci, c, {300, 220}, t, 30, Color(1, 0.95f, 0.7f));
  // Texts.
  {
    const Rect rib{ui.size().x / 2 - 250, 34, 500, 70};
    ui._tf(ci, base * Ui::mat(rib.center(), pop(after, 0.06f)));
    ui._ribbon(ci, rib, pal::AMBER_490);
    Ui::put(ci, rib, T::t("perk_new_big"), 40, Color::white(), 5);
  }
  // An index outside the fighter's rows leaves out the name and the description; the rest of the
  // show is still drawn.
  if (idx >= 0 && idx < int(rows.size())) {
    const PerkRow& row = rows[size_t(idx)];
    ui._tf(ci, base);
    const float extra = after > 0.26f ? 1 + 0.5f * (1 - Ui::cubic((after - 0.26f) / 0.25f)) : 1;
    popped(ui, ci, {c.x, c.y + 1.42f * r}, ui.size().x, 72, lang_of(row.tag_ar, row.tag_en), 62, Color::white(),
           pop(after, 0.26f) * extra, 6);
    if (after > 0.5f) {
      const float k = Ui::cubic((after - 0.5f) / 0.35f);
      const std::string_view text = lang_of(row.ar, row.en);
      FontPtr f = Ui::font(800);
      // The pill follows its text plus 70 px of padding, up to 760. A text 500 wide gives 570;
      // longer ones hit the cap and are shrunk by _fit_px, down to 14 px.
      const float w = std::min(760.0f, (f ? text_width(*f, text, 26) : 400) + 70);
      const Rect pill{c.x - w / 2, c.y + 1.42f * r + 50 + 40 * (1 - k), w, 58};
      ui._tf(ci, base);
      ci.round_box(pill, 29, Color(0.1f, 0.07f, 0.14f, 0.92f * k), kc.with_alpha(k), 4);
      Ui::put(ci, pill, text, ui._fit_px(text, 26, 14, w - 30), Color(1, 0.96f, 0.86f, k), 3);
    }
  }
  // Side panels.
  if (after > 0.75f) {
    const float slide = (1 - Ui::cubic((after - 0.75f) / 0.35f)) * 300;
    const bool ar = T::arabic();
    // The fighter is on the left and the column of perk rows on the right, swapped for Arabic.
    // Both slide in from their own screen edge.
    const float fx = ar ? ui.size().x - 170 + slide : 170 - slide;
    const float px = ar ? 170 - slide : ui.size().x - 170 + slide;
    ui._tf(ci, base);
    const Vec2 face{fx, c.y - 40};
    ci.circle(face, 74, ui.INK);
    ci.circle(face, 68, pal::AMBER_370);
    ci.circle(face, 60, pal::BLUE_550);
    ui._portrait(ci, id, {face.x - 60, face.y - 70, 120, 120});
    const std::string_view nm = T::unit_name(id);
    Ui::put(ci, {fx - 150, face.y + 82, 300, 36}, nm, ui._fit_px(nm, 28, 14, 280), Color::white(), 4);
    // Guards the level table: an index outside 0 to 6 shows level 0 instead of reading past it.
    const int lvl = idx >= 0 && idx < 7 ? Defs::PERK_LEVELS[size_t(idx)] : 0;
    Ui::put(ci, {fx - 150, face.y + 120, 300, 30}, T::f("level_n", lvl), 22, ui.GOLD, 3);
    const int n = int(rows.size());
    if (n > 0) {
      Ui::put(ci, {px - 120, 60, 240, 30}, T::t("perks_head"), 20, ui.CREAM, 3);
      // Spreads the rows over the height, at most 120 apart. On a height of 720, five rows would
      // get 132.5 and are capped, while seven get about 88 and an emblem radius of about 35. The
      // inner max avoids dividing by zero with a single row.
      const float gap = std::min(120.0f, (ui.size().y - 190) / float(std::max(1, n - 1)));
      const float er = std::min(44.0f, gap * 0.4f);
      for (int i = 0; i < n; ++i) {
        const Vec2 p{px, 96 + er + float(i) * gap};
        _perk_emblem(ci, p, er, id, i, i <= idx ? 1.0f : 0.0f, t);
        // Rows after the new one are dark and carry the level that opens them; the new one gets a
        // pulsing ring.
        if (i > idx) Ui::put(ci, {p.x - 60, p.y - 12, 120, 24}, T::f("level_n", Defs::PERK_LEVELS[size_t(i)]), 13,
                             Color(1, 1, 1, 0.85f), 3);
        if (i == idx) ci.circle_line(p, er * 1.25f + 3 * std::sin(5 * t), Color(1, 0.92f, 0.5f, 0.9f), 4);
      }
    }
  }
  ui._tf(ci, Affine::identity());
  if (after > 1.2f)
    Ui::put(ci, {0, ui.size().y - 110, ui.size().x, 36}, _perk_teaser(id, idx), 22,
            Color(1, 0.9f, 0.6f, std::min(1.0f, (after - 1.2f) / 0.3f)), 3);
  if (after > 1.6f) tap_line(ci, ui.size(), (0.6f + 0.4f * std::sin(4 * t)) * std::min(1.0f, (after - 1.6f) / 0.3f));
}

void MenuShows::_draw_levelup(Canvas& ci) {
  if (!ui._levelup.on) return;
  const Color bg(0.05f, 0.03f, 0.09f);
  ui._tf(ci, Affine::identity());
  if (ui._levelup.leaving) {
    // The max keeps the alpha from going negative should the fade run past its end.
    backdrop(ci, ui.size(), bg, 0.94f * std::max(0.0f, 1 - levelup.out / kLevelFade));
    return;
  }
  const std::string& id = ui._levelup.id;
  const UnitDef* u = Defs::UNITS.find(id);
  const float t = ui._levelup.age, after = t - MenuShows::LEVELUP_AT;
  const bool boom = after >= 0;
  const Vec2 c{0.32f * ui.size().x, 0.52f * ui.size().y};
  const Rect art{c.x - 210, c.y - 195, 420, 390};
  const Color rar = rarity_col(id);
  const bool ar = T::arabic();
  backdrop(ci, ui.size(), bg, 0.94f * std::min(1.0f, t / 0.18f));
  // Left half.
  const Affine jolt = Affine::translate({0.0f, boom && after < 0.35f ? -12 * (1 - after / 0.35f) : 0.0f});
  // The boom kicks the fighter's side up by 12 px and lets it settle in 0.35 s. The texts and stat
  // rows on the other side are drawn with the identity and hold still.
  ui._tf(ci, jolt);
  const Color green(0.45f, 1, 0.55f);
  for (int i = 0; i < 16; ++i) {
    // Arrows rise 500 px per loop, faster once the boom has come. The column is taken from
    // star_u(i + 40), another number than the phase, so the arrows don't line up along a slope.
    const float along = frac(t * (boom ? 1.25f : 0.5f) * (0.6f + 0.4f * star_v(i)) + star_u(i));
    const Vec2 p{c.x - 220 + 440 * star_u(i + 40), c.y + 250 - 500 * along};
    const float a = std::sin(m::PI_F * along) * (boom ? 0.5f : 0.25f);
    const Vec2 arrow[7] = {{p.x, p.y - 16}, {p.x + 14, p.y},     {p.x + 6, p.y},     {p.x + 6, p.y + 16},
                           {p.x - 6, p.y + 16}, {p.x - 6, p.y}, {p.x - 14, p.y}};
    ci.polygon(arrow, green.with_alpha(a));
  }
  Ui::halo(ci, c, boom ? 380.0f : 300.0f, rar.with_alpha(0.3f), t);
  if (boom) rings(ci, c, after, 2, 0.12f, 0.6f, 60, 760, green);
  float s = 0.86f + 0.08f * Ui::cubic(t / 0.42f);
  // Before the boom the figure swells from 0.86 to 0.94; the boom replaces that with a jump to 1.2
  // that settles at 1 in 0.3 s.
  if (boom) s = after < 0.3f ? 1.2f - 0.2f * Ui::cubic(after / 0.3f) : 1.0f;
  const Vec2 foot{art.center().x, art.bottom()};
  ui._tf(ci, jolt * Ui::mat(foot, s));
  if (!ui._big_art(ci, id, art)) ui._portrait(ci, id, {art.center().x - 195, art.bottom() - 390, 390, 390});
  if (boom && after < 0.3f) {
    // Drawn over the normal art with colour factors of 3, which pushes it towards white; its alpha
    // runs out after 0.3 s and the plain art is left.
    const Color hot(3, 3, 3, 1 - after / 0.3f);
    if (!ui._big_art(ci, id, art, hot)) ui._portrait(ci, id, {art.center().x - 195, art.bottom() - 390, 390, 390}, hot);
  }
  ui._tf(ci, jolt);
  Ui::sparkles(ci, c, {240, 200}, t, 24, Color(1, 0.95f, 0.7f));
  // Right column.
  const float x = 0.56f * ui.size().x, w = std::min(480.0f, ui.size().x - x - 50), mid = x + w / 2;
  ui._tf(ci, Affine::identity());
  popped(ui, ci, {mid, 92.0f}, w + 80, 72, T::t("level_up"), 62, ui.GOLD, std::max(0.001f, Ui::back(t / 0.3f)), 6);
  ui._tf(ci, Affine::identity());
  const std::string_view nm = T::unit_name(id);
  Ui::put(ci, {x, 130, w, 40}, nm, ui._fit_px(nm, 32, 16, w), ui.CREAM, 4);
  // Level discs: old then new in reading order.
  const float dy = 92 + 130;
  const Vec2 old_c{mid + (ar ? 110.0f : -110.0f), dy}, new_c{mid + (ar ? -110.0f : 110.0f), dy};
  ci.circle(old_c, 44, ui.INK);
  ci.circle(old_c, 40, pal::SLATE_590);
  std::snprintf(ui.buf_, sizeof ui.buf_, "%d", levelup.was);
  Ui::put(ci, {old_c.x - 40, old_c.y - 40, 80, 80}, ui.buf_, 44, Color(1, 1, 1, 0.75f), 3);
  for (int i = 0; i < 3; ++i) {
    // The three chevrons come on 0.15 s apart, and the phase shift by i sends the pulse from the
    // old level towards the new one. cx and dir are mirrored for Arabic, so that holds in both
    // directions.
    const float lit = std::clamp((t - 0.15f * float(i)) * 3, 0.0f, 1.0f) * (0.5f + 0.5f * std::sin(6 * t - float(i)));
    const float cx = mid + (float(i) - 1) * 34 * (ar ? -1.0f : 1.0f), dir = ar ? -1.0f : 1.0f;
    const Vec2 ch[3] = {{cx - 8 * dir, dy - 14}, {cx + 10 * dir, dy}, {cx - 8 * dir, dy + 14}};
    ci.polyline(ch, green.with_alpha(0.3f + 0.7f * lit), 6);
  }
  if (boom) {
    ui._tf(ci, Ui::mat(new_c, 1 + 1.1f * (1 - Ui::cubic(after / 0.28f))));
    ci.circle(new_c, 62, ui.GOLD);
    ci.circle(new_c, 55, pal::BLUE_550);
    std::snprintf(ui.buf_, sizeof ui.buf_, "%d", levelup.now);
    Ui::put(ci, {new_c.x - 55, new_c.y - 55, 110, 110}, ui.buf_, 70, Color::white(), 5);
    ui._tf(ci, Affine::identity());
  }
  // Stat rows.
  if (u) {
    // The figures count up from 0.25 s after the boom and take 0.9 s. Until the boom the old value
    // is shown: from 100 to 120, k2 at 0.5 reads 110.
    const float k2 = Ui::cubic((after - 0.25f) / 0.9f);
    // The full bar stands for the stat at MAX_LEVEL, so its length shows progress towards the top
    // level and not just this one step. A value beyond that is clamped to the bar in fill().
    const double top_hp = u->hp * Defs::level_mult(Defs::MAX_LEVEL), top_dmg = u->dmg * Defs::level_mult(Defs::MAX_LEVEL);
    for (int row = 0; row < 2; ++row) {
      const double base = row == 0 ? u->hp : u->dmg, top = row == 0 ? top_hp : top_dmg;
      const double was =
          base * (row == 0 ? Defs::hp_mult(id, levelup.was) : Defs::dmg_mult(id, levelup.was));
      const double now =
          base * (row == 0 ? Defs::hp_mult(id, levelup.now) : Defs::dmg_mult(id, levelup.now));
      const double shown = was + (now - was) * double(boom ? k2 : 0);
      const Color col = row == 0 ? pal::GREEN : pal::RED;
      const float slide = (1 - Ui::cubic((t - 0.2f - 0.12f * float(row)) / 0.3f)) * 300;
      const Rect r{x + slide, dy + 90 + 96 * float(row), w, 82};
      ci.round_box(r, 18, Color(0.16f, 0.11f, 0.2f, 0.92f), ui.INK, 3);
      ui._line(ci, {r.x + 16, r.y + 6, r.w * 0.45f, 30}, T::t(row == 0 ? "ft_hp" : "ft_dmg"), 20, ui.CREAM, 800, 3);
      // The value at the far end, its gain beside it toward the label.
      std::snprintf(ui.buf_, sizeof ui.buf_, "%lld", static_cast<long long>(std::llround(shown)));
      FontPtr vf = Ui::display();
      // The width of the value is needed to set the gain next to it without overlap. It is
      // measured now because buf_ is about to be overwritten with the gain.
      const float vw = vf ? text_width(*vf, ui.buf_, 26) : 60;
      ui._line(ci, {r.x + 16, r.y + 6, r.w - 32, 30}, ui.buf_, 26, Color::white(), 800, 3, true);
      if (boom) {
        std::snprintf(ui.buf_, sizeof ui.buf_, "+%lld", static_cast<long long>(std::llround(now - was)));
        const Rect g = ar ? Rect{r.x + 16 + vw + 12, r.y + 6, r.w * 0.4f, 30}
                          : Rect{r.x + 16, r.y + 6, r.w - 32 - vw - 12, 30};
        ui._line(ci, g, ui.buf_, 20, Ui::GREEN.with_alpha(std::min(1.0f, 2 * k2)), 800, 3, true);
      }
      const Rect bar{r.x + 16, r.y + 48, r.w - 32, 20};
      ci.round_box(bar, 10, Color(0.08f, 0.06f, 0.1f), ui.INK, 2);
      // Fills from the reading start, which is the right end in Arabic. The 1e-6 avoids dividing
      // by a zero top, and a strip narrower than one pixel is left out.
      auto fill = [&](double v, Color cc) {
        const float f = float(std::clamp(v / std::max(1e-6, top), 0.0, 1.0)) * (bar.w - 4);
        if (f < 1) return;
        ci.fill_round_rect({ar ? bar.right() - 2 - f : bar.x + 2, bar.y + 2, f, bar.h - 4}, 8, cc);
      };
      // The light strip up to the counting value goes first and the solid one up to the old value
      // over it, so what stays light is the gain. The other way round the gain would cover the old
      // part.
      fill(shown, col.lightened(0.45f));
      fill(was, col);
      // A white mark shows where the bar will end, until the count is within half a point of it:
      // for 120 it goes at 119.5.
      if (shown < now - 0.5) {
        const float f = float(std::clamp(now / std::max(1e-6, top), 0.0, 1.0)) * (bar.w - 4);
        const float tx = ar ? bar.right() - 2 - f : bar.x + 2 + f;
        ci.fill_rect({tx - 1, bar.y, 2, bar.h}, Color::white());
      }
    }
    // The opened perk row.
    const int p = _perk_opened(id, levelup.was, levelup.now);
    const auto rows = Defs::perks_of(id);
    if (p >= 0 && t >= 0.5f && p < int(rows.size())) {
      const float slide = (1 - Ui::cubic((t - 0.5f) / 0.3f)) * 300;
      const Rect r{x + slide, dy + 90 + 192, w, 82};
      ci.round_box(r, 18, pal::AMBER_290, ui.INK, 3);
      Ui::put(ci, {r.x, r.y + 6, r.w, 24}, T::t("perk_new"), 18, pal::BROWN_720);
      const std::string_view text = lang_of(rows[size_t(p)].ar, rows[size_t(p)].en);
      Ui::put(ci, {r.x + 12, r.y + 34, r.w - 24, 40}, text, ui._fit_px(text, 22, 13, r.w - 24), ui.INK);
    }
  }
  if (after > 0.9f) tap_line(ci, ui.size(), 0.6f + 0.4f * std::sin(4 * t), 22);
}

void MenuShows::_draw_prize(Canvas& ci) {
  // Emptied before anything else, so no tap area is left over from an earlier frame while the show
  // is off, closing or has no button. It is filled again below when the button is drawn.
  ui._sprize.use = Rect{};
  if (!ui._sprize.on) return;
  const Color bg(0.05f, 0.03f, 0.09f);
  ui._tf(ci, Affine::identity());
  if (ui._sprize.leaving) {
    backdrop(ci, ui.size(), bg, 0.94f * (1 - prize.out / kFade));
    return;
  }
  const std::string& id = ui._sprize.id;
  const std::string& kind = ui._sprize.kind;
  const float t = ui._sprize.age;
  const Vec2 c{ui.size().x / 2, 0.4f * ui.size().y};
  const Color col = style_colour(id);
  backdrop(ci, ui.size(), bg, 0.94f * std::min(1.0f, t / 0.2f));
  Ui::halo(ci, c, 380, col.with_alpha(0.22f), t);
  Ui::halo(ci, c, 210, kWarm.with_alpha(0.3f), t);
  ray_fan(
      ci, c, 16, 40, 0.2f + 0.08f * t, [](int i) { return 300 + 120 * frac(0.37f * float(i)); },
      [](int) { return 16.0f; }, Color(1, 0.95f, 0.75f, 0.28f), t, Ui::cubic(t / 0.35f));
  rings(ci, c, t, 2, 0.13f, 0.7f, 60, 760, col.lightened(0.3f));
  Ui::sparkles(ci, c, {320, 220}, t, 24, Color(1, 0.95f, 0.7f));
  // The item.
  ui._tf(ci, Ui::mat(c, std::max(0.001f, Ui::back(t / 0.35f))));
  if (kind == "title") {
    CardFrame::title(ci, {c.x - 300, c.y - 34, 600, 68}, id, 42);
  } else if (kind == "frame") {
    ci.circle(c, 104, ui.INK);
    ci.circle(c, 100, pal::BLUE_550);
    // Shows the frame around the player's own avatar, so it looks as it will when worn. The ring
    // comes last to cover the portrait's edge.
    ui._portrait(ci, json_str(Profile::data, "avatar", "sayyaf"), {c.x - 127, c.y - 145, 254, 254});
    CardFrame::ring(ci, c, 110, id, t);
  } else {
    const Rect card{c.x - 190, c.y - 125, 380, 250};
    ci.round_box(card, 22, pal::INDIGO_850, ui.INK, 4);
    ci.round_box({card.x + 10, card.y + 10, card.w - 20, card.h - 20}, 16, Color::clear(), col, 3);
    KoFx::icon(ci, c, 120, id, t);
  }
  // Texts.
  ui._tf(ci, Affine::identity());
  popped(ui, ci, {ui.size().x / 2, 64.0f}, ui.size().x, 64, T::t("ssn_new_" + kind), 52, ui.GOLD, pop(t, 0.08f), 6);
  ui._tf(ci, Affine::identity());
  popped(ui, ci, {c.x, c.y + 196}, ui.size().x, 60, T::t("sty_" + id), 50, Color::white(), pop(t, 0.25f), 6);
  ui._tf(ci, Affine::identity());
  std::string theme;
  if (const StyleRules::Item* it = StyleRules::find(id)) theme = std::string(it->theme);
  // An item without a theme, or with "any", is credited to the current season, and to "caravan"
  // when there is no season theme or its id is empty. The name is looked up from this key, so it
  // must end up non-empty.
  if (theme.empty() || theme == "any") {
    const SeasonRules::Theme* th = Profile::season_theme();
    theme = th && !th->id.empty() ? std::string(th->id) : "caravan";
  }
  const std::string from = T::f("ssn_from", std::string(T::t("ssn_th_" + theme)));
  Ui::put(ci, {0, c.y + 222, ui.size().x, 30}, from, 24, Color(1, 0.9f, 0.65f, std::min(1.0f, t / 0.4f)), 3);
  // The button and the tap line appear together at 60% of PRIZE_AT. The button is left out if this
  // style is already worn.
  if (t >= 0.6f * MenuShows::PRIZE_AT) {
    if (Profile::style_on(kind) != id) {
      // Normally 262 below the centre, but kept clear of the tap line on low screens: at a height
      // of 720 it sits at 550, at 600 it moves up from 502 to 470 and ends at 534, just above the
      // tap line at 536.
      const Rect b{c.x - 130, std::min(c.y + 262, ui.size().y - 130), 260, 64};
      Ui::nine(ci, Ui::button_art(Ui::GREEN), b);
      Ui::put(ci, Ui::face(b), T::t("sty_wear"), 26, Color::white(), 4);
      ui._sprize.use = b;
    }
    tap_line(ci, ui.size(), 0.55f + 0.45f * std::sin(4 * t));
  }
}

}  // namespace qv
