// The daily login reward: the seven-day cycle as a row of tiles and one Claim.
// A chest won here opens in the chest panel right after the claim.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/qmath.hpp"
#include "game/notify.hpp"
#include "game/profile.hpp"
#include "game/skin_rules.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Shows the seven login rewards and turns a tap on Claim into a paid reward. Each frame
// _draw_login reads the day and claimed flag from the profile, lays out panel, track, tiles and
// button, and hands the button _claim_login. That method pays through Profile and sets
// ui._login_done to 0; from then on the drawing reads this value as the time since the claim, and
// a negative value means no claim has been made on this showing. Opening motion runs on
// ui._panel_t, idle motion on ui._clock. Tile geometry comes from one helper, so track, tiles and
// the claim burst line up.
constexpr float kPanelW = 1020, kPanelH = 500, kTileH = 244, kTileGap = 10, kLastW = 196;

// Centred in the given size; drawing and claim effects both start from this one rectangle.
Rect login_panel(Vec2 size) { return {(size.x - kPanelW) / 2, (size.y - kPanelH) / 2, kPanelW, kPanelH}; }

// Tile of day i + 1; day 7 is wider, and the days run right to left in Arabic.
Rect login_tile(Vec2 size, int i) {
  const Rect p = login_panel(size);
  // With 28 kept free on each side the inner width is 964. Less 196 for day 7 and six gaps of 10,
  // that leaves 708, so days 1 to 6 are 118 wide; day 7 starts at 768 and ends exactly at 964.
  const float inner = p.w - 56;
  const float w = (inner - kLastW - 6 * kTileGap) / 6;
  float x = 0;
  for (int k = 0; k < i; ++k) x += w + kTileGap;
  const float tw = i == 6 ? kLastW : w;
  Rect r{p.x + 28 + x, p.y + 106, tw, kTileH};
  // Mirrors the same offset from the right edge: day 1, at x = 0, lands at 964 - 118 = 846 within
  // the inner width.
  if (T::arabic()) r.x = p.x + 28 + inner - x - tw;
  return r;
}

// A missing record counts as already claimed, so absent data never shows a reward as still open.
bool claimed_today() { return json_bool(json_obj(Profile::data, "login"), "claimed", true); }
// The clamp keeps day - 1 a valid index into the seven tiles, whatever the record holds.
int login_day() { return int(std::clamp<int64_t>(json_int(json_obj(Profile::data, "login"), "day", 1), 1, 7)); }

}  // namespace

MenuLogin::MenuLogin(MenuUi& ui) : ui(ui) {}

// Reward and day are read before the claim, so the effects show the reward as it stood before
// Profile::claim_login() ran. A refused claim closes the panel and moves on to the next chest
// without any effects.
void MenuLogin::_claim_login() {
  const Json reward = Profile::login_reward();
  const int day = login_day();
  if (!Profile::claim_login()) {
    ui._close();
    ui.chest._next_chest();
    return;
  }
  Notify::maybe_ask(day);
  // The unscaled tile centre: the panel's growth and the tile's pulse are not applied to the burst
  // or the coins.
  const Vec2 at = login_tile(ui.size(), day - 1).center();
  ui._fx.burst(at, 30, {ui.GOLD, Color::white()}, 560, 15);
  if (json_str(reward, "kind") == "coins") ui.home._coins_fly(at, int(json_int(reward, "n")));
  menu_feel("reward");
  // Starts the flip of today's tile and, being no longer negative, switches the button off so a
  // second tap can't claim again.
  ui._login_done = 0;
}

void MenuLogin::_draw_login(Canvas& ci) {
  const float clock = ui._panel_t;
  const int d = login_day();
  const bool claimed = claimed_today();
  ui._tf(ci, Affine::identity());
  // The dimmer, which takes every touch.
  ci.fill_rect({0, 0, ui.size().x, ui.size().y}, Color(0.1f, 0.06f, 0.03f, 0.78f * Ui::cubic(clock / 0.25f)));
  ui._hit({0, 0, ui.size().x, ui.size().y}, [] {});
  // The panel, growing in.
  const Rect p = login_panel(ui.size());
  // The panel's matrix is kept in ui._pm because tiles, done marks and button each multiply their
  // own motion onto it. It grows from 0.8 to full size in 0.32 s.
  ui._pm = Ui::mat(p.center(), 0.8f + 0.2f * Ui::back(clock / 0.32f));
  ui._tf(ci, ui._pm);
  Ui::shadow(ci, p, 30, 10, 0.45f);
  Ui::nine(ci, "panel_wood", p);
  if (FontPtr f = Ui::display()) ci.text(*f, 46, T::t("daily"), {p.x, p.y + 62}, menu_style(ui.GOLD, Align::Center, p.w, 5));
  // The track under the tiles, drawn first so the tiles sit on it
  const int reached = std::clamp(d - 1 + (claimed ? 1 : 0), 0, 7);
  const float ty = p.y + 106 + kTileH + 22;
  const Vec2 first{login_tile(ui.size(), 0).center().x, ty}, last{login_tile(ui.size(), 6).center().x, ty};
  ci.line(first, last, Color(0.12f, 0.08f, 0.06f), 8);
  // Needs two reached days, since a line from the first dot to itself has no length. On day 3
  // unclaimed, reached is 2 and the gold ends at the second dot; once claimed it is 3.
  if (reached >= 2) ci.line(first, {login_tile(ui.size(), reached - 1).center().x, ty}, ui.GOLD, 5);
  for (int i = 0; i < 7; ++i) {
    const Vec2 dot{login_tile(ui.size(), i).center().x, ty};
    const Color col = i < reached ? ui.GOLD : i + 1 == d ? pal::AMBER_110 : pal::OFFLINE;
    ci.circle(dot, 9, ui.INK);
    ci.circle(dot, 6.5f, col);
  }
  // The tiles. Their words are the same every frame: made once a language.
  if (_login_lang != T::lang()) {
    _login_lang = T::lang();
    for (size_t i = 0; i < 7; ++i) {
      const Profile::LoginDay& rw = Profile::LOGIN[i];
      _login_words[i] = {T::f("day", int(i) + 1), ui._reward_text(Json{{"kind", std::string(rw.kind)}, {"n", rw.n}}),
                         rw.kind == "chest" ? T::count(rw.n, "n_prize") : std::string()};
    }
  }
  FontPtr font = Ui::font(800);
  for (int i = 0; i < 7; ++i) {
    const Rect r = login_tile(ui.size(), i);
    const bool today = i + 1 == d, past = i + 1 < d, lastday = i == 6;
    const Profile::LoginDay& reward = Profile::LOGIN[size_t(i)];
    // Only today's tile flips; -1 sends the others through the opening pop below.
    const float flip_t = today && ui._login_done >= 0 ? ui._login_done : -1;
    Affine m;
    if (flip_t >= 0) {
      // The width follows |cos|: full at 0 s, edge-on at 0.2 s, full again at 0.4 s and after. The
      // floor of 0.02 keeps the tile from collapsing to zero width.
      const float sx = std::max(0.02f, std::abs(std::cos(m::PI_F * std::min(1.0f, flip_t / 0.4f))));
      m = Affine::translate(r.center()) * Affine::scale(sx, 1) * Affine::translate({-r.center().x, -r.center().y});
    } else {
      // Tiles pop in one after another, 0.05 s apart: day 1 starts at 0.12 s, day 7 at 0.42 s.
      float sc = Ui::back((clock - 0.12f - 0.05f * float(i)) / 0.3f);
      if (today) sc *= 1 + 0.03f * std::sin(4.5f * ui._clock);
      m = Ui::mat(r.center(), std::max(0.001f, sc));
    }
    // The faded look and the mark wait for 0.2 s, when the flipping tile is thinnest, so the
    // change of face isn't seen. With flip_t below 0 the day was claimed before this showing, and
    // the mark is there at once.
    const bool done = past || (today && claimed && (flip_t < 0 || flip_t >= 0.2f));
    ui._tf(ci, ui._pm * m);
    // Today's glow and day 7's halo: soft, and kept inside the panel's frame.
    ci.push_clip({p.x + 14, p.y + 14, p.w - 28, p.h - 28});
    if (today) Ui::glow(ci, r.center(), 200, ui.GOLD.with_alpha(0.7f));
    if (lastday) Ui::halo(ci, r.center(), 150, ui.GOLD.with_alpha(0.3f), ui._clock);
    ci.pop_clip();
    // Today's red wins over day 7's indigo in the header, while the body below tests day 7 first,
    // so on day 7 the tile has a red header on violet.
    const Color head = today ? ui.RED : lastday ? pal::INDIGO_460 : past ? pal::GREEN_520 : pal::TAUPE_540;
    const Color body = lastday ? pal::VIOLET_530 : past ? pal::SAND_160 : ui.CREAM;
    const Color border = today || lastday ? ui.GOLD : ui.INK;
    Ui::shadow(ci, r, 16, 6, 0.35f);
    ci.round_box(r, 16, body, border, today ? 6.0f : lastday ? 4.0f : 3.0f);
    const Rect hd{r.x + 6, r.y + 6, r.w - 12, 36};
    ci.fill_round_rect(hd, 11, head);
    if (today) {
      Ui::put(ci, hd, T::t("today_tag"), 20, Color::white(), 3);
    } else {
      Ui::put(ci, hd, _login_words[size_t(i)].day, 20, Color::white(), 3);
    }
    // Pearl line.
    const Color pc = lastday ? pal::PINK_90 : past ? Color(0.55f, 0.52f, 0.5f) : pal::PINK_520;
    // ui.buf_ is scratch space shared with the chest path below, so this text must be drawn before
    // the buffer is written again.
    std::snprintf(ui.buf_, sizeof ui.buf_, "+%d", SkinRules::earn_login(i + 1));
    const float px_x = T::arabic() ? r.right() - 24 : r.x + 20;
    Ui::icon(ci, "pearl", {px_x, r.y + 58}, 22);
    Ui::put(ci, {T::arabic() ? px_x - 54 : px_x + 10, r.y + 46, 44, 24}, ui.buf_, 17, pc);
    if (lastday) Ui::sparkles(ci, r.center(), {r.w / 2, r.h / 2}, ui._clock, 10, Color(1, 0.95f, 0.7f));
    // Picture.
    Vec2 pic{r.center().x, r.y + 124};
    if (today) pic.y += std::sin(3 * ui._clock) * 4;
    const Color fade(1, 1, 1, done ? 0.45f : 1.0f);
    if (reward.kind == "coins") {
      Ui::icon(ci, reward.n >= 200 ? "coins" : "coin", pic, reward.n >= 200 ? 84.0f : 64.0f, fade);
    } else {
      const std::string_view ck = Profile::chest_type(reward.n);
      // The chest name is a string_view with no promised end mark, hence the explicit length. The
      // texture test takes the whole path; the icon call skips the six characters of "icons/".
      std::snprintf(ui.buf_, sizeof ui.buf_, "icons/chest_%.*s", int(ck.size()), ck.data());
      if (Ui::has_tex(ui.buf_)) Ui::icon(ci, ui.buf_ + 6, pic, lastday ? 150.0f : 96.0f, fade);
      else ui._chest_icon(ci, pic, lastday ? 44.0f : 30.0f, false, ck);
    }
    // Reward words.
    const std::string& words = _login_words[size_t(i)].reward;
    const Color wc = lastday ? Color::white() : ui.INK;
    // Words start at 30 px for coins or 20 px for chests and shrink a pixel at a time down to 12
    // until they fit the tile less 12, which is 106 on a normal day.
    int px = reward.kind == "coins" ? 30 : 20;
    while (px > 12 && font && text_width(*font, words, px) > r.w - 12) --px;
    Ui::put(ci, {r.x + 6, r.bottom() - 66, r.w - 12, 30}, words, px, wc, lastday ? 3.0f : 0.0f);
    if (reward.kind == "chest") {
      Ui::put(ci, {r.x + 6, r.bottom() - 36, r.w - 12, 22}, _login_words[size_t(i)].prizes, 14, wc);
    }
    // Done mark.
    if (done) {
      float k = 1;
      // The mark drops from three times its size to normal during the flip's second half, 0.2 to
      // 0.4 s.
      if (today && flip_t >= 0) k = 3 - 2 * Ui::cubic((flip_t - 0.2f) / 0.2f);
      // Over the picture's lower corner, so the faded reward still shows.
      const Vec2 at{pic.x + (T::arabic() ? -1.0f : 1.0f) * r.w * 0.2f, pic.y + 20};
      ui._tf(ci, ui._pm * m * Ui::mat(at, k));
      ci.circle(at, 24, ui.INK);
      ci.circle(at, 20, Ui::GREEN);
      Ui::mark(ci, at, 10, "✓", Color::white());
    }
  }
  // Claim
  ui._tf(ci, ui._pm);
  const Rect btn{p.center().x - 150, p.bottom() - 100, 300, 72};
  // The button wakes when the panel has nearly finished growing and goes dead after a successful
  // claim.
  const bool live = clock > 0.3f && ui._login_done < 0;
  if (ui._login_done < 0) ui._tf(ci, ui._pm * Ui::mat(btn.center(), 1 + 0.025f * std::sin(4 * ui._clock)));
  ui._btn(ci, btn, T::t("claim"), Ui::GREEN, live, [this] { _claim_login(); });
  ui._tf(ci, Affine::identity());
}

}  // namespace qv
