// The menu's drawing kit: toast, cheer, rolling counters, staggers and the
// shared painters and formatters every panel uses.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "game/profile.hpp"
#include "platform/os/device.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/card_frame.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "ui/wrap_text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {


}  // namespace

// Shared text style for the kit: the caller picks colour, alignment, width and outline thickness,
// while the outline colour is fixed to MenuFrame::INK, so outlined text matches the ink borders of
// the painters below.
TextStyle menu_style(Color c, Align a, float width, float outline) {
  TextStyle st;
  st.color = c;
  st.align = a;
  st.width = width;
  st.outline = outline;
  st.outline_color = MenuFrame::INK;
  return st;
}

// The same key goes to both Settings::feel and Sfx::play, so a name passed here has to mean
// something to both tables.
void menu_feel(std::string_view what) {
  Settings::feel(what);
  Sfx::play(what);
}

// Any kind other than silver, gold or royal, the empty string included, falls through to the wood
// colour; chest_size treats the same names the same way, so a new kind needs a case in both.
Color MenuFrame::chest_glow(std::string_view kind) {
  if (kind == "silver") return pal::CHEST_SILVER;
  if (kind == "gold") return pal::SAFFRON;
  if (kind == "royal") return pal::CHEST_ROYAL;
  return pal::CHEST_WOOD;
}

// A factor on the icon size, with the plain chest below 1 and royal the largest. _chest_icon damps
// its distance from 1 for small icons.
float MenuFrame::chest_size(std::string_view kind) {
  if (kind == "silver") return 0.88f;
  if (kind == "gold") return 1.06f;
  if (kind == "royal") return 1.3f;
  return 0.74f;
}

// ---- formatters

int MenuFrame::_fit_px(std::string_view text, int px, int least, float width) {
  // Steps down one pixel at a time and stops at the first size that leaves 4 px spare. At `least`
  // the text is accepted unmeasured, so a very long string can still run past the width. A missing
  // font ends the search at the current size.
  int p = px;
  for (; p > least; --p) {
    FontPtr f = Ui::font_for(p);
    if (!f || text_width(*f, text, p) <= width - 4) break;
  }
  // Matters when px is already below least: the loop never runs and least wins.
  return std::max(p, least);
}

// Countdown text; a time already past shows as zero. 125 s gives "2:05"; 3725 s takes the hour
// form with 1 and 2, dropping the seconds.
std::string MenuFrame::_time_left(int64_t s) {
  s = std::max<int64_t>(0, s);
  if (s >= 3600) return T::f("time_hm", s / 3600, (s % 3600) / 60);
  char b[32];
  std::snprintf(b, sizeof b, "%d:%02d", int(s / 60), int(s % 60));
  return b;
}

// Unlike _time_left this never shows seconds: 59 s reads as 0 minutes and 3725 s as 1 hour 2
// minutes.
std::string MenuFrame::_clock_text(int64_t s) {
  s = std::max<int64_t>(0, s);
  if (s >= 3600) return T::f("dur_hm", s / 3600, (s % 3600) / 60);
  return T::f("dur_m", s / 60);
}

// Coarse span in at most two units: days with hours, hours with minutes, or minutes alone. 90000 s
// is one day and one hour, so "1d 1h" outside Arabic.
std::string MenuFrame::_span(int64_t s) {
  s = std::max<int64_t>(0, s);
  const int64_t d = s / 86400, h = (s % 86400) / 3600;
  if (d > 0) {
    if (!T::arabic()) {
      char b[48];
      std::snprintf(b, sizeof b, "%dd %dh", int(d), int(h));
      return b;
    }
    // Arabic goes through T::count so that the noun can agree with its number; zero hours are left
    // out instead of being spelled.
    if (h == 0) return T::count(d, "n_day");
    return T::f("lgw_and", T::count(d, "n_day"), T::count(h, "n_hour"));
  }
  if (s >= 3600) return T::f("time_hm", h, (s % 3600) / 60);
  // Rounds up to one minute, so a span of 30 s, or one that has run out, does not read as zero.
  return T::count(std::max<int64_t>(1, s / 60), "n_minute");
}

// The meaning of the JSON fields depends on "kind": n is an amount for coins but an index into
// Profile::chest_type for a chest, and an unlock uses id instead. An unknown kind gives an empty
// string, which callers must be ready to show.
std::string MenuFrame::_reward_text(const Json& r) {
  const std::string kind = json_str(r, "kind");
  if (kind == "coins") return std::to_string(json_int(r, "n"));
  if (kind == "chest") return std::string(T::t("chest_" + std::string(Profile::chest_type(int(json_int(r, "n"))))));
  if (kind == "unlock") return std::string(T::unit_name(json_str(r, "id")));
  return "";
}

bool MenuFrame::_open_web(std::string_view url) {
  // Links come from the backend and from settings: only secure web pages open.
  if (url.substr(0, 8) != "https://" || url.size() == 8 || url.find_first_of(" \t\r\n\"'<>\\") != std::string_view::npos) {
    log::line("MENU", "refused to open a link that is not an https address");
    return false;
  }
  // From here the result is whatever the device reports, so false can mean either a refused link
  // or one that did not open.
  return Device::get().open_url(url);
}

// Groups digits in threes counted from the right. For 1234567 the breaks fall before i = 1 and i =
// 4, where 6 and 3 digits remain, giving 1 234 567. The sign is put back at the end so it is never
// counted as a digit.
std::string MenuFrame::_thousands(int64_t n) {
  std::string d = std::to_string(n < 0 ? -n : n), out;
  for (size_t i = 0; i < d.size(); ++i) {
    // A no-break space: in right-to-left lines a plain one splits the number
    // and shows its groups in reverse order.
    if (i > 0 && (d.size() - i) % 3 == 0) out += "\u00A0";
    out += d[i];
  }
  return n < 0 ? "-" + out : out;
}

// Picks the whole rows a scrolled list shows, as {first index, how many}. With a 300 px area, 50
// px rows and 10 items, 6 fit and 4 are hidden; a _scroll of -120 rounds to 2 rows, so rows 2 to 7
// show. An empty list gives {0, 0}.
std::pair<int, int> MenuFrame::_window(const Rect& area, float row_h, int count, bool from_end) {
  // At least one row is shown even in an area shorter than a row, and the inner max keeps a zero
  // row height from dividing by zero.
  const int fit = std::max(1, int(area.h / std::max(1.0f, row_h)));
  const int hidden = std::max(0, count - fit);
  const float span = float(hidden) * row_h;
  // Writes the clamped value back, so dragging past the end does not build up. The sign depends on
  // the mode: a list anchored at its end scrolls from 0 up to span, the others from 0 down to
  // -span.
  _scroll = from_end ? std::clamp(_scroll, 0.0f, span) : std::clamp(_scroll, -span, 0.0f);
  const int back = int(std::lround(std::abs(_scroll) / std::max(1.0f, row_h)));
  // Anchored at the end, a _scroll of 0 shows the last rows: 4 hidden rows give first = 4, and
  // scrolling back by 2 gives 2.
  const int first = from_end ? hidden - back : back;
  return {first, std::min(fit, count)};
}

// ---- counters and motion

int MenuFrame::_roll(std::string_view key, double target) {
  auto it = _numbers.find(key);
  // A key seen for the first time starts at its target, so numbers do not count up from zero when
  // they first appear.
  float cur = it == _numbers.end() ? float(target) : it->second;
  // An entry named key + "_hold" in the same map freezes the counter at its present value; once it
  // is gone the number rolls on from there. buf_ is shared scratch space, overwritten by other
  // painters too.
  std::snprintf(buf_, sizeof buf_, "%.*s_hold", int(key.size()), key.data());
  if (_numbers.find(std::string_view(buf_)) != _numbers.end()) return int(std::lround(cur));
  const float t = float(target);
  const float k = std::abs(cur - t) > 3 ? 4.0f : 9.0f;
  // Exponential easing keeps the speed independent of the frame rate: from 0 to 100 with _dt = 0.1
  // and k = 4 the step is 1 - e^-0.4, about 0.33, so 33 is shown.
  cur += (t - cur) * (1 - std::exp(-k * _dt));
  // Easing alone would only creep closer, so the last fraction snaps to the exact target.
  if (std::abs(cur - t) < 0.6f) cur = t;
  if (it == _numbers.end()) _numbers.emplace(std::string(key), cur);
  else it->second = cur;
  return int(std::lround(cur));
}

// What is left of an entrance, for callers to scale an offset by. Item i starts 0.07 s after the
// one before and takes 0.5 s: with i = 2 and delay 0.1 it runs from _age 0.24 to 0.74.
float MenuFrame::_enter(int i, float delay) const { return 1 - Ui::back((_age - delay - 0.07f * i) / 0.5f); }

// Sets the transform for one item of a panel and leaves it set, so everything drawn next moves
// with the item until the next _tf. With no panel open only the bump of `key` applies.
void MenuFrame::_stagger(Canvas& ci, int i, Vec2 centre, std::string_view key) {
  float s = 1;
  // Each item starts 0.045 s after the last, so item 4 begins at 0.28 s. The floor of 0.001 keeps
  // the scale above zero, where the matrix could not be inverted.
  if (!_panel.empty()) s = std::max(0.001f, Ui::back((_panel_t - 0.1f - 0.045f * i) / 0.3f));
  if (!key.empty())
    if (auto it = _bumps.find(key); it != _bumps.end()) s *= Ui::bump(it->second);
  _tf(ci, _pm * Ui::mat(centre, s));
}

// Draws the tile's shadow and plate under its press spring and slide, and leaves that transform
// on, so the caller's icon and label move with it. The rect comes back unmoved, in the tile's own
// coordinates.
Rect MenuFrame::_tile(Canvas& ci, const Rect& r, std::string_view name, std::string_view piece, float slide) {
  auto it = _press.find(name);
  const float sp = it == _press.end() ? 1.0f : Ui::spring(it->second);
  _tf(ci, Ui::mat(r.center(), sp, 0, {0.0f, slide}));
  Ui::shadow(ci, r, 30, 9, 0.45f);
  Ui::nine(ci, piece, r);
  return r;
}

// ---- painters

void MenuFrame::_btn(Canvas& ci, const Rect& r, std::string_view text, Color colour, bool enabled, Action a, int px) {
  // A disabled button returns before _hit, so its action is dropped and a tap there triggers
  // nothing from this button.
  if (!enabled) {
    Ui::nine(ci, "btn_grey", r);
    Ui::put(ci, Ui::face(r), text, _fit_px(text, px, 12, r.w - 16), Color(1, 1, 1, 0.6f), 4);
    return;
  }
  Ui::nine(ci, Ui::button_art(colour), r);
  Ui::put(ci, Ui::face(r), text, _fit_px(text, px, 12, r.w - 16), Color::white(), 4);
  _hit(r, std::move(a));
}

// Registers its hit even when it is the chosen tab, so the action must tolerate being run for the
// tab already open.
void MenuFrame::_tab(Canvas& ci, const Rect& r, std::string_view text, bool on, Action a) {
  Ui::nine(ci, on ? "btn_gold" : "btn_grey", r);
  Ui::put(ci, Ui::face(r, on), text, _fit_px(text, 24, 12, r.w - 12), Color(1, 1, 1, on ? 1.0f : 0.75f), 4);
  _hit(r, std::move(a));
}

void MenuFrame::_progress(Canvas& ci, const Rect& r, float frac, std::string_view text, Color colour) {
  ci.round_box(r, r.h / 2, Color(0.12f, 0.08f, 0.06f), INK, 3);
  // The bar fills up on entry, timed from the screen's age at home and from the panel's opening
  // otherwise.
  const float grow = _panel.empty() ? Ui::cubic((_age - 0.5f) / 0.6f) : Ui::cubic((_panel_t - 0.15f) / 0.5f);
  const float shown = std::clamp(frac, 0.0f, 1.0f) * grow;
  // A sliver would be narrower than its rounded ends, so up to 3% only the empty track shows.
  if (shown > 0.03f) {
    const float w = (r.w - 6) * shown;
    // The fill lies 3 px inside the track and grows from the right edge in Arabic. A 206 px bar at
    // half shows a 100 px fill.
    const Rect f{T::arabic() ? r.right() - 3 - w : r.x + 3, r.y + 3, w, r.h - 6};
    ci.fill_round_rect(f, f.h / 2, colour);
    ci.fill_round_rect({f.x + 4, f.y + 2, std::max(0.0f, f.w - 8), f.h * 0.3f}, f.h * 0.15f, Color(1, 1, 1, 0.3f));
  }
  if (!text.empty()) Ui::put(ci, r, text, 17, Color::white(), 3);
}

void MenuFrame::_card_bar(Canvas& ci, const Rect& r, float frac, std::string_view text) {
  // The bar gets no text of its own, because icon and text are centred below as one group; text
  // passed here would be drawn twice.
  _progress(ci, r, frac, "", Ui::GREEN);
  FontPtr f = Ui::font(800);
  const float tw = f ? text_width(*f, text, 17) : 0;
  const float ih = r.h * 0.78f, total = ih * 0.75f + 6 + tw;
  const float x0 = r.center().x - total / 2;
  Ui::card_icon(ci, {x0 + ih * 0.375f, r.center().y}, ih);
  Ui::put(ci, {x0 + ih * 0.75f + 6, r.y, tw, r.h}, text, 17, Color::white(), 3);
}

void MenuFrame::_dot(Canvas& ci, Vec2 c) {
  // The absolute sine makes the dot hop up by at most 7 px and land at its given place, never
  // below it.
  c.y -= std::abs(std::sin(4 * _clock)) * 7;
  ci.circle(c, 17, INK);
  ci.circle(c, 13, pal::RED_420);
  Ui::put(ci, {c.x - 13, c.y - 13, 26, 26}, "!", 24, Color::white());
}

void MenuFrame::_chest_icon(Canvas& ci, Vec2 c, float s, bool open, std::string_view kind) {
  // Small icons take only 55% of the size difference so that they still fit their slots: royal is
  // 1.3 times at s = 55 and above, but 1.165 below.
  const float k = 1 + (chest_size(kind) - 1) * (s >= 55 ? 1.0f : 0.55f);
  if (open) ci.image(Ui::tex("glow"), {c.x - 1.8f * s * k, c.y - 2.1f * s * k, 3.6f * s * k, 3.6f * s * k},
                     chest_glow(kind).with_alpha(0.8f));
  std::snprintf(buf_, sizeof buf_, "icons/chest_%.*s", int(kind.size()), kind.data());
  if (Ui::has_tex(buf_)) {
    // Skips the six characters of "icons/", which has_tex needed in the full name.
    Ui::icon(ci, buf_ + 6, c, 2.7f * s * k);  // Ui::icon adds "icons/"
    return;
  }
  // Drawn by hand while the picture is missing.
  const float w = 2.0f * s * k, h = 1.5f * s * k;
  const Color body = chest_glow(kind).darkened(0.35f);
  ci.round_box({c.x - w / 2, c.y - h * 0.3f, w, h * 0.8f}, 8, body, INK, 4);
  ci.round_box({c.x - w / 2, c.y - h * 0.75f, w, h * 0.5f}, 12, body.lightened(0.15f), INK, 4);
  ci.fill_rect({c.x - w * 0.08f, c.y - h * 0.4f, w * 0.16f, h * 0.3f}, GOLD);
}

void MenuFrame::_stat(Canvas& ci, const Rect& r, int i, Color accent, std::string_view value, std::string_view label) {
  // The first two stagger slots are left to whatever comes before the stat cards. The transform
  // stays set afterwards, so the next item has to set its own.
  _stagger(ci, i + 2, r.center());
  Ui::shadow(ci, r, 18, 6, 0.35f);
  Ui::nine(ci, "card", r);
  ci.fill_round_rect({r.center().x - 22, r.y + 8, 44, 7}, 3.5f, accent);
  Ui::put(ci, {r.x, r.y + 16, r.w, r.h * 0.5f}, value, 36, INK);
  Ui::put(ci, {r.x + 8, r.y + r.h * 0.62f, r.w - 16, r.h * 0.3f}, label, _fit_px(label, 19, 12, r.w - 16),
          pal::BROWN_700);
}

void MenuFrame::_para(Canvas& ci, const Rect& r, std::string_view text, int px, Color colour, int weight) {
  FontPtr f = Ui::font(weight);
  if (!f) return;
  draw_wrapped(ci, *f, text, px, r, menu_style(colour, Align::Center));
}

void MenuFrame::_chips(Canvas& ci, Vec2 centre, const std::vector<std::pair<std::string, Color>>& items, int px) {
  FontPtr f = Ui::font(800);
  if (!f) return;
  float total = 0;
  // Each chip is its text plus 26 px of padding and an 8 px gap; the gap after the last one is
  // taken off again. Texts of 40 and 60 px give chips of 66 and 86 and a row of 160.
  for (const auto& [t, c] : items) total += text_width(*f, t, px) + 26 + 8;
  total -= 8;
  float x = centre.x - total / 2;
  const bool ar = T::arabic();
  for (size_t k = 0; k < items.size(); ++k) {
    // Arabic walks the list backwards while x still grows to the right, which puts the first item
    // rightmost.
    const auto& [t, c] = items[ar ? items.size() - 1 - k : k];
    const float w = text_width(*f, t, px) + 26;
    const Rect r{x, centre.y - 15, w, 30};
    ci.round_box(r, 15, c, INK, 3);
    Ui::put(ci, r, t, px, Color::white(), 3);
    x += w + 8;
  }
}

void MenuFrame::_head(Canvas& ci, const Rect& r, std::string_view text, Color colour) {
  FontPtr f = Ui::font(800);
  const float w = (f ? text_width(*f, text, 18) : 60) + 34;
  // The label straddles the top border of r, from 21 px above it to 9 px inside.
  const Rect t{r.center().x - w / 2, r.y - 6 - 15, w, 30};
  ci.round_box(t, 15, colour, INK, 3);
  Ui::put(ci, t, text, 18, Color::white(), 3);
}

void MenuFrame::_line(Canvas& ci, const Rect& r, std::string_view text, int px, Color colour, int weight, float outline,
                   bool far) {
  // Shrinks one line to fit r.w, down to 11 px, where it is drawn even if still too wide. The font
  // is chosen anew at each size: dropping from 24 to 23 changes from the display face to the
  // weighted one, which changes the width too.
  int p = px;
  FontPtr f;
  for (;; --p) {
    f = p >= 24 ? Ui::display() : Ui::font(weight);
    if (!f || p <= 11 || text_width(*f, text, p) <= r.w) break;
  }
  if (!f) return;
  // `far` means the end of the reading direction: right in left-to-right languages, left in
  // Arabic. Without it the text sits at the reading start.
  const bool right = T::arabic() != far;
  TextStyle st = menu_style(colour, right ? Align::Right : Align::Left, r.w, outline);
  // text takes a baseline, so the line is lowered by about a third of the ascent to look centred
  // in r.
  ci.text(*f, p, text, {r.x, r.center().y + f->ascent(p) * 0.36f}, st);
}

void MenuFrame::_side_card(Canvas& ci, const Rect& r, std::string_view title) {
  ci.round_box(r, 16, Color(0.17f, 0.11f, 0.08f, 0.92f), INK, 3);
  if (!title.empty()) _line(ci, {r.x + 16, r.y + 8, r.w - 32, 30}, title, 19, CREAM);
}

void MenuFrame::_face_disc(Canvas& ci, Vec2 c, float r, std::string_view face, Color fill, std::string_view frame) {
  ci.circle(c, r + 4, INK);
  ci.circle(c, r, fill);
  // The ring goes on before the portrait, so the head, which reaches 1.45 r above the centre,
  // overlaps the frame.
  if (!frame.empty()) CardFrame::ring(ci, c, r + 2, frame, _clock);
  _portrait(ci, face, {c.x - 1.27f * r, c.y - 1.45f * r, 2.54f * r, 2.54f * r});
}

void MenuFrame::_portrait(Canvas& ci, std::string_view id, const Rect& sq, Color tint) {
  // An entry holding a null texture counts as no portrait and gets the painted one.
  if (auto it = portraits.find(id); it != portraits.end() && it->second) {
    ci.image(it->second, sq, tint);
    return;
  }
  // A painted stand-in: a head with a headcloth in the fighter's own colour.
  static constexpr std::array<Color, 6> CLOTH = {pal::RED_510, pal::TEAL_620, pal::AMBER_420,
                                                 pal::BLUE_440, pal::VIOLET_470, pal::GREEN_540};
  // FNV-1a over the id: the same id gets the same cloth and skin on every frame and every run,
  // with nothing stored. Skin uses higher bits, so it does not simply follow the cloth.
  uint32_t hsh = 2166136261u;
  for (char ch : id) hsh = (hsh ^ uint8_t(ch)) * 16777619u;
  const Color cloth = CLOTH[hsh % CLOTH.size()];
  const Color skin = pal::ORANGE_370.blend(pal::BROWN_580, float((hsh >> 8) % 5) / 5.0f);
  auto tnt = [&](Color c) { return Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a); };
  // The face is laid out on a 100-unit square, so all offsets below scale with sq.
  const float u = sq.w / 100.0f;
  const Vec2 c{sq.center().x, sq.y + 58 * u};
  // The shoulders are a circle centred on the bottom edge; the clip cuts off what would spill out
  // of a square sq. It must be popped before returning.
  ci.push_clip(sq);
  ci.circle({c.x, sq.y + 100 * u}, 30 * u, tnt(cloth.darkened(0.25f)));
  ci.circle(c, 27 * u, tnt(INK));
  ci.circle(c, 24 * u, tnt(skin));
  ci.sector({c.x, c.y - 2 * u}, 29 * u, 3.34f, 6.08f, tnt(INK));
  ci.sector({c.x, c.y - 2 * u}, 26 * u, 3.34f, 6.08f, tnt(cloth));
  ci.fill_rect({c.x - 26 * u, c.y - 8 * u, 52 * u, 6 * u}, tnt(cloth.darkened(0.35f)));
  ci.circle({c.x - 8 * u, c.y + 4 * u}, 3 * u, tnt(INK));
  ci.circle({c.x + 8 * u, c.y + 4 * u}, 3 * u, tnt(INK));
  ci.arc({c.x, c.y + 10 * u}, 7 * u, 0.4f, 2.74f, tnt(INK), 2.2f * u);
  ci.pop_clip();
}

// An unknown badge name matches no branch and leaves the plain disc. The gem is painted without
// the white used for the other signs.
void MenuFrame::_badge(Canvas& ci, Vec2 c, float r, std::string_view badge, Color color) {
  ci.circle(c + Vec2(0, 4), r + 4, Color(0, 0, 0, 0.35f));
  ci.circle(c, r + 4, INK);
  ci.circle(c, r, color.darkened(0.3f));
  ci.circle(c, r * 0.86f, color);
  ci.arc(c, r * 0.7f, -2.6f, -1.2f, Color(1, 1, 1, 0.45f), r * 0.12f);
  const Color w = Color::white();
  if (badge == "star") Ui::star5(ci, c, r * 0.55f, w);
  else if (badge == "gem") Ui::gem(ci, c, r * 0.5f);
  else if (badge == "flame") {
    const Vec2 p[] = {{c.x, c.y - r * 0.6f}, {c.x + r * 0.4f, c.y + r * 0.1f}, {c.x, c.y + r * 0.5f},
                      {c.x - r * 0.4f, c.y + r * 0.1f}};
    ci.polygon(p, w);
  } else if (badge == "sun") {
    ci.circle(c, r * 0.3f, w);
    for (int k = 0; k < 8; ++k) {
      const float a = k * m::PI_F / 4;
      ci.line(c + Vec2(std::cos(a), std::sin(a)) * (r * 0.4f), c + Vec2(std::cos(a), std::sin(a)) * (r * 0.6f), w,
              r * 0.1f);
    }
  } else if (badge == "peak") {
    const Vec2 p[] = {{c.x - r * 0.6f, c.y + r * 0.4f}, {c.x - r * 0.1f, c.y - r * 0.5f},
                      {c.x + r * 0.2f, c.y}, {c.x + r * 0.35f, c.y - r * 0.2f}, {c.x + r * 0.6f, c.y + r * 0.4f}};
    ci.polygon(p, w);
  } else if (badge == "bolt") {
    const Vec2 p[] = {{c.x + r * 0.1f, c.y - r * 0.6f}, {c.x - r * 0.35f, c.y + r * 0.1f}, {c.x, c.y + r * 0.05f},
                      {c.x - r * 0.1f, c.y + r * 0.6f}, {c.x + r * 0.35f, c.y - r * 0.1f}, {c.x, c.y - r * 0.05f}};
    ci.polygon(p, w);
  }
}

void MenuFrame::_bubble(Canvas& ci, Vec2 c, Vec2 sz, Color colour, float side) {
  const Rect r{c.x - sz.x / 2, c.y - sz.y / 2, sz.x, sz.y};
  const float tx = c.x + side * 0.22f * sz.x;
  const Vec2 tail_ink[] = {{tx - 14, r.bottom() - 4}, {tx + 14, r.bottom() - 4}, {tx + side * 4, r.bottom() + 18}};
  ci.polygon(tail_ink, INK);
  // Order matters: the inked tail first, then the body, then the coloured tail 5 px into the body,
  // which wipes out the border between them so both read as one shape.
  ci.round_box(r, std::min(26.0f, sz.y / 2), colour, INK, 4);
  const Vec2 tail[] = {{tx - 9, r.bottom() - 5}, {tx + 9, r.bottom() - 5}, {tx + side * 3, r.bottom() + 11}};
  ci.polygon(tail, colour);
}

void MenuFrame::_glass(Canvas& ci, Vec2 c, float r) {
  ci.line(c + Vec2(r * 0.5f, r * 0.5f), c + Vec2(r * 1.2f, r * 1.2f), INK, r * 0.45f);
  ci.circle(c, r + 3, INK);
  ci.circle(c, r * 0.72f, pal::BLUE_130);
}

void MenuFrame::_lock(Canvas& ci, Vec2 c, float s) {
  // Drawn in units where the body is 38 wide, so s is the width of the lock's body in pixels.
  const float k = s / 38.0f;
  // The shackle comes before the body, which then covers its lower ends; the wider ink arc under
  // the gold one leaves a rim on both sides.
  ci.arc({c.x, c.y - 8 * k}, 11 * k, m::PI_F, 2 * m::PI_F, INK, 9 * k);
  ci.arc({c.x, c.y - 8 * k}, 11 * k, m::PI_F, 2 * m::PI_F, GOLD, 5 * k);
  const Rect b{c.x - 19 * k, c.y - 8 * k, 38 * k, 30 * k};
  ci.round_box(b, 6 * k, GOLD, INK, 3.5f * k);
  ci.circle({c.x, c.y + 4 * k}, 4.5f * k, INK);
  ci.fill_rect({c.x - 2 * k, c.y + 5 * k, 4 * k, 8 * k}, INK);
}

void MenuFrame::_priced(Canvas& ci, const Rect& face, std::string_view text, int price, int px) {
  FontPtr f = Ui::font_for(px);
  if (!f) return;
  const std::string p = _thousands(price);
  const float tw = text_width(*f, text, px), pw = text_width(*f, p, px), icon = px * 1.1f;
  // Text, coin and price are centred as one group and not shrunk, so px must suit the face. For
  // widths 60, 22 and 40 the total is 136; around x = 200 the text starts at 132, the coin is
  // centred at 211 and the price starts at 228.
  const float total = tw + 8 + icon + 6 + pw;
  float x = face.center().x - total / 2;
  const float y = face.center().y;
  const bool ar = T::arabic();
  // In Arabic the text comes first from the right.
  const float tx = ar ? x + total - tw : x, cx = ar ? x + pw + 6 + icon / 2 : x + tw + 8 + icon / 2,
              px0 = ar ? x : x + total - pw;
  Ui::put(ci, {tx, face.y, tw, face.h}, text, px, Color::white(), 3);
  Ui::coin(ci, {cx, y}, icon / 2);
  Ui::put(ci, {px0, face.y, pw, face.h}, p, px, Color::white(), 3);
}

void MenuFrame::_ribbon(Canvas& ci, const Rect& r, Color colour) {
  const Color dark = colour.darkened(0.3f);
  const float t = r.h * 0.5f;
  // The tails go under the band, which hides their inner ends; the fifth point, set inwards, cuts
  // the notch.
  const Vec2 l[] = {{r.x - t, r.y + r.h * 0.2f}, {r.x + t, r.y + r.h * 0.2f}, {r.x + t, r.bottom() + 8},
                    {r.x - t, r.bottom() + 8}, {r.x - t * 0.4f, r.y + r.h * 0.6f}};
  const Vec2 rr[] = {{r.right() + t, r.y + r.h * 0.2f}, {r.right() - t, r.y + r.h * 0.2f},
                     {r.right() - t, r.bottom() + 8}, {r.right() + t, r.bottom() + 8},
                     {r.right() + t * 0.4f, r.y + r.h * 0.6f}};
  ci.polygon(l, dark);
  ci.polygon(rr, dark);
  ci.round_box(r, 10, colour, INK, 4);
  ci.fill_round_rect({r.x + 8, r.y + 5, r.w - 16, r.h * 0.28f}, 6, Color(1, 1, 1, 0.25f));
  ci.fill_rect({r.x + 10, r.bottom() - 9, r.w - 20, 3}, GOLD);
}

void MenuFrame::_burst(Canvas& ci, Vec2 c, float r, Color colour, float turn) {
  std::array<Vec2, 28> outer{}, inner{};
  for (int k = 0; k < 28; ++k) {
    const float a = turn + k * m::PI_F / 14;
    // Even corners reach r and odd ones 0.82 r, making 14 points; the ink copy is 5 px larger all
    // round.
    const float rr = k % 2 == 0 ? r : 0.82f * r;
    outer[size_t(k)] = c + Vec2(std::cos(a), std::sin(a)) * (rr + 5);
    inner[size_t(k)] = c + Vec2(std::cos(a), std::sin(a)) * rr;
  }
  ci.polygon(outer, INK);
  ci.polygon(inner, colour);
  ci.circle(c, 0.7f * r, colour.lightened(0.25f));
}

void MenuFrame::_rays(Canvas& ci, Vec2 c, float r, Color colour, float turn, int n) {
  const Color clear = colour.with_alpha(0);
  for (int k = 0; k < n; ++k) {
    // Each ray covers 28% of its share of the circle, whatever n is. The colour sits at the centre
    // vertex only, so rays fade out towards r.
    const float a = turn + k * 2 * m::PI_F / n, half = 0.28f * m::PI_F / n;
    const Vec2 p[] = {c, c + Vec2(std::cos(a - half), std::sin(a - half)) * r,
                      c + Vec2(std::cos(a + half), std::sin(a + half)) * r};
    const Color cols[] = {colour, clear, clear};
    ci.polygon(p, cols);
  }
}

void MenuFrame::_shockwave(Canvas& ci, Vec2 c, float r, Color colour, float at) {
  // Two rings 0.16 s apart, each alive for 0.7 s of panel time and thinning from 12 to 2 px.
  // Outside that window nothing is drawn, so this can be called every frame.
  for (float start : {at, at + 0.16f}) {
    const float t = (_panel_t - start) / 0.7f;
    if (t < 0 || t > 1) continue;
    ci.circle_line(c, r * (0.7f + 1.9f * Ui::cubic(t)), colour.with_alpha(0.75f * (1 - t)), 10 * (1 - t) + 2);
  }
}

void MenuFrame::_stamp(Canvas& ci, std::string_view key, Vec2 c, std::string_view text, int px, Color colour,
                    float width) {
  auto it = _bumps.find(key);
  // Seconds since the stamp was struck. Without an entry 9 stands for long ago, so the stamp
  // appears already at rest, slightly tilted.
  const float s = it == _bumps.end() ? 9.0f : it->second;
  const Vec2 pivot{c.x, c.y - 0.3f * px};
  float scale = 1, turn = -0.06f, alpha = 1;
  if (s < 0.6f) {
    // The stamp drops from 3.4 times its size in 0.2 s, and the ring starts just before it lands.
    // At s = 0.39 half the ring's 0.42 s is over: radius about 75, alpha 0.5.
    const float k = Ui::cubic(s / 0.2f);
    if (s > 0.18f) {
      const float g = s - 0.18f;
      if (g < 0.42f) ci.circle_line(pivot, 20 + 260 * g, colour.with_alpha(1 - g / 0.42f), 6);
    }
    scale = (3.4f + (1 - 3.4f) * k) * Ui::bump(s - 0.2f);
    turn = -0.3f * (1 - k) - 0.06f;
    alpha = std::min(1.0f, s / 0.08f);
  }
  _tf(ci, _pm * Ui::mat(pivot, scale, turn));
  const Rect r{c.x - width / 2, c.y - px * 0.9f, width, px * 1.3f};
  ci.round_box(r, 8, Color(0, 0, 0, 0), colour.with_alpha(alpha), 4);
  Ui::put(ci, r, text, px, colour.with_alpha(alpha));
  // Goes back to the panel's transform, so what follows is not tilted or scaled with the stamp.
  _tf(ci, _pm);
}

TexturePtr MenuFrame::_skin_tex(std::string_view id, std::string_view skin) {
  std::string key = std::string(id) + "_" + std::string(skin);
  if (auto it = skin_tex_.find(key); it != skin_tex_.end()) return it->second;
  TexturePtr t;
  // "painted" takes precedence over "skins" when both hold the picture.
  for (const char* folder : {"painted", "skins"}) {
    if ((t = Ui::picture(Ui::asset_dir() / "splash" / folder / (key + ".png")))) break;
  }
  // A miss is stored as a null texture too, which spares the disk a search on every frame; a
  // picture added later is not noticed while the entry stays.
  skin_tex_.emplace(std::move(key), t);
  return t;
}

bool MenuFrame::_big_art(Canvas& ci, std::string_view id, const Rect& area, Color tint) {
  TexturePtr pic;
  const std::string skin = Profile::skin_on(id);
  // Falls back step by step: the worn skin, the fighter's splash, the portrait. False means
  // nothing was drawn and the area is still empty.
  if (!skin.empty()) pic = _skin_tex(id, skin);
  if (!pic)
    if (auto it = splash.find(id); it != splash.end()) pic = it->second;
  if (pic && pic->width() > 0 && pic->height() > 0) {
    // Fits the whole picture without distortion and stands it on the bottom edge: 400 x 800 in a
    // 300 x 400 area scales by 0.5 to 200 x 400. The size check above prevents a division by zero.
    const float k = std::min(area.w / float(pic->width()), area.h / float(pic->height()));
    const float w = pic->width() * k, h = pic->height() * k;
    ci.image(pic, {area.center().x - w / 2, area.bottom() - h, w, h}, tint);
    return true;
  }
  if (auto it = portraits.find(id); it != portraits.end() && it->second) {
    const float s = std::min(area.w, area.h);
    ci.image(it->second, {area.center().x - s / 2, area.bottom() - s, s, s}, tint);
    return true;
  }
  return false;
}

void MenuFrame::_shield(Canvas& ci, Vec2 c, float r, std::string_view league, bool lit) {
  // An unlit shield is grey for every league, so the league only matters when lit.
  const Color col = lit ? league_col(league) : Color(0.36f, 0.33f, 0.30f);
  auto shape = [&](float s) {
    std::array<Vec2, 7> p = {Vec2{c.x - s, c.y - s * 0.9f}, {c.x, c.y - s * 1.1f}, {c.x + s, c.y - s * 0.9f},
                             {c.x + s, c.y + s * 0.1f},     {c.x + s * 0.55f, c.y + s * 0.75f},
                             {c.x, c.y + s * 1.1f},         {c.x - s * 0.55f, c.y + s * 0.75f}};
    return p;
  };
  auto o = shape(r + 3), m = shape(r), in = shape(r * 0.8f);
  // The seventh corner closes the left side back to the top.
  std::array<Vec2, 8> outer{}, mid{}, inner{};
  auto close = [&](const std::array<Vec2, 7>& a, std::array<Vec2, 8>& b, float s) {
    std::copy(a.begin(), a.end(), b.begin());
    b[7] = {c.x - s, c.y + s * 0.1f};
  };
  // The scale passed here must equal the one given to shape, or the added corner falls off the
  // left side.
  close(o, outer, r + 3);
  close(m, mid, r);
  close(in, inner, r * 0.8f);
  ci.polygon(outer, INK);
  ci.polygon(mid, col.darkened(0.35f));
  ci.polygon(inner, col);
  ci.fill_rect({c.x - r * 0.7f, c.y - r * 0.75f, r * 1.4f, r * 0.18f}, Color(1, 1, 1, 0.4f));
  Ui::star5(ci, {c.x, c.y + r * 0.05f}, r * 0.45f, lit ? Color::white() : Color(0.2f, 0.18f, 0.16f));
}

void MenuFrame::_gear(Canvas& ci, Vec2 c, float r, Color colour) {
  for (int k = 0; k < 8; ++k) {
    const float a = k * m::PI_F / 4;
    // n is d turned by a right angle, giving each tooth its width. Teeth start at 0.8 r, under the
    // disc of 0.85 r, so no gap shows between them.
    const Vec2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
    const Vec2 p[] = {c + d * (r * 0.8f) - n * (r * 0.2f), c + d * (r * 1.15f) - n * (r * 0.15f),
                      c + d * (r * 1.15f) + n * (r * 0.15f), c + d * (r * 0.8f) + n * (r * 0.2f)};
    ci.polygon(p, colour);
  }
  ci.circle(c, r * 0.85f, colour);
  ci.circle(c, r * 0.38f, pal::BROWN_790);
}

// The hand is drawn smaller in the lowest 200 px of the screen, where there is less room for it.
void MenuFrame::_hand(Canvas& ci, Vec2 at) { Ui::hand(ci, at, _clock, at.y > size_.y - 200 ? 0.8f : 1.0f); }

std::vector<Vec2> MenuFrame::_round_poly(const Rect& r, float radius) {
  std::vector<Vec2> out;
  // Capped at half the shorter side, so opposite corners cannot overlap.
  radius = std::min({radius, r.w / 2, r.h / 2});
  const Vec2 cs[] = {{r.right() - radius, r.y + radius}, {r.right() - radius, r.bottom() - radius},
                     {r.x + radius, r.bottom() - radius}, {r.x + radius, r.y + radius}};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 7; ++i) {
      // Seven points per corner, 15 degrees apart, 28 in all, running clockwise on screen from the
      // top right. _clipped relies on this direction.
      const float a = -m::PI_F / 2 + k * m::PI_F / 2 + i * (m::PI_F / 2) / 6;
      out.push_back(cs[k] + Vec2(std::cos(a), std::sin(a)) * radius);
    }
  return out;
}

// Cuts poly by one edge of shape after another, each pass working on the result of the last, and
// fills what remains.
void MenuFrame::_clipped(Canvas& ci, const std::vector<Vec2>& poly, const std::vector<Vec2>& shape, Color colour) {
  // Sutherland-Hodgman against the (convex) shape.
  std::vector<Vec2> out = poly;
  for (size_t i = 0; i < shape.size() && !out.empty(); ++i) {
    const Vec2 a = shape[i], b = shape[(i + 1) % shape.size()];
    // With y pointing down, the inner side of a clockwise edge gives a cross product of zero or
    // more; a shape wound the other way would keep the outside. Points on the edge count as
    // inside.
    auto inside = [&](Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) >= 0; };
    std::vector<Vec2> in = std::move(out);
    out.clear();
    for (size_t j = 0; j < in.size(); ++j) {
      const Vec2 p = in[j], q = in[(j + 1) % in.size()];
      const bool pi = inside(p), qi = inside(q);
      if (pi) out.push_back(p);
      if (pi != qi) {
        const Vec2 d = q - p, e = b - a;
        const float den = e.x * d.y - e.y * d.x;
        // Nearly parallel lines have no usable crossing, so none is added. For an edge from (0,
        // 10) to (0, 0) and a side from (-10, 5) to (10, 5), den is 200 and t is 0.5, giving (0,
        // 5).
        if (std::abs(den) > 1e-6f) {
          // Where p + t·d meets the edge's line: cross(e, p + t·d − a) = 0.
          const float t = -(e.x * (p.y - a.y) - e.y * (p.x - a.x)) / den;
          out.push_back(p + d * t);
        }
      }
    }
  }
  // Fewer than three corners enclose no area, as when poly lies wholly outside shape.
  if (out.size() >= 3) ci.polygon(out, colour);
}

// ---- toast and cheer

void MenuFrame::_hit(const Rect& r, Action a) { _hits.push_back({r, std::move(a)}); }

// Keeps a copy of the canvas transform in _cur_tf. Setting it on the canvas directly would leave
// the two out of step.
void MenuFrame::_tf(Canvas& ci, const Affine& m) {
  _cur_tf = m;
  ci.set_transform(m);
}

}  // namespace qv
