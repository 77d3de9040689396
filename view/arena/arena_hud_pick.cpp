// The hero pick screen, the oath slot and picker, the vendetta panel, the
// emote menu and the search and connection panels. Nothing moves in Arabic:
// only the pick column's texts, the stat labels and the badge's reading
// order flip. Texts made from a value are remade only when it changes, so a
// steady frame allocates nothing.
#include <algorithm>
#include <cmath>

#include "core/format.hpp"
#include "core/log.hpp"
#include "core/qmath.hpp"
#include "game/arena_rank.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/net_client.hpp"
#include "platform/gfx/canvas.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/arena/arena_hud_paint.hpp"
#include "view/arena/arena_view.hpp"
#include "view/art/relic_disc.hpp"

namespace qv {

namespace {

constexpr Color rgb(uint32_t v) { return Color::rgb(v); }
constexpr Color GREY_BTN = pal::GREY;
// Multiplied into the art of a hero not owned: each channel falls to about 0.4, so the face stays
// recognisable but dark under the padlock that _draw_card puts on it.
constexpr Color LOCKED_TINT{0.4f, 0.38f, 0.37f, 1.0f};

using arena_paint::clamp01;

using arena_paint::Scaled;

// The age of the last press of that name. A name absent from the map reads as 9.0, old enough for
// the spring curves fed with it to have settled, so nothing bounces on a screen where nothing was
// pressed yet. The press handlers start a bounce by setting the entry to 0.0.
double age_of(const std::map<std::string, double, std::less<>>& press, std::string_view what) {
  auto it = press.find(what);
  return it == press.end() ? 9.0 : it->second;
}

// Without a font of its own the face is chosen by size, so a caller that shrinks px may change
// face on the way and has to measure again at each step. With no font at all the width is a guess
// of 0.6 px per byte, not per letter: 10 bytes at size 20 give 120, and Arabic, at two bytes a
// letter in UTF-8, is guessed wide.
float ink_w(std::string_view s, int px, const FontPtr& font = nullptr) {
  const FontPtr f = font ? font : Ui::font_for(px);
  return f ? Ui::ink(f, s, px).w : 0.6f * float(px) * float(s.size());
}

// A line from its reading side in a row: left in English, right in Arabic;
// `mid` is the row's vertical centre.
void side_line(Canvas& c, float x, float w, float mid, std::string_view s, int px, Color col, bool shadow = false) {
  // The anchor moves with the alignment: in Arabic x + w is the point the line ends at. The label
  // is placed by its baseline, so 0.36 of the size is added to bring the letters' middle to `mid`;
  // at size 20 that is 7.2 lower.
  const bool rtl = T::arabic();
  Ui::label(c, {rtl ? x + w : x, mid + float(px) * 0.36f}, s, px, col, w, rtl ? Align::Right : Align::Left, shadow);
}

// A table text, or nothing when the table lacks the key (never the raw key).
std::string_view text_of(std::string_view key) { return T::has(key) ? T::t(key) : std::string_view(); }

// The place found here also indexes OATH_LOOK and OATH_DESC, so those tables must keep the order
// of Brawl::OATHS. An empty or unknown id gives -1, which callers must check before they index
// with it.
int oath_index(std::string_view id) {
  for (std::size_t i = 0; i < Brawl::OATHS.size(); ++i)
    if (Brawl::OATHS[i] == id) return int(i);
  return -1;
}

// A centred line whose "✕" the fonts lack: the mark is drawn as strokes
// between the two halves, each half measured in its own reading order.
void put_marked(Canvas& c, const Rect& r, std::string_view s, int px, Color col, const FontPtr& font) {
  // The mark takes several bytes in UTF-8, so the second half is cut at X.size() past the find,
  // not one byte on. Only the first mark is drawn as strokes.
  constexpr std::string_view X = "✕";
  const std::size_t at = s.find(X);
  if (at == std::string_view::npos) {
    Ui::put(c, r, s, px, col, 0.0f, false, font);
    return;
  }
  std::string_view first = s.substr(0, at), second = s.substr(at + X.size());
  const float gap = 1.5f * float(px);  // the halves' ink leaves out their blanks
  // Measured in reading order, before the swap below; l1 and l2 then assign the widths to the left
  // and right places.
  const float w1 = ink_w(first, px, font), w2 = ink_w(second, px, font);
  // Arabic runs from the right: its first half stands on the right.
  if (T::arabic()) std::swap(first, second);
  // Once the halves are swapped, the left place holds the second half and so needs w2. With halves
  // of 100 and 60 at size 22 the gap is 33 and the whole is 193, so drawing starts 96.5 left of
  // the centre in either language.
  const float l1 = T::arabic() ? w2 : w1, l2 = T::arabic() ? w1 : w2;
  float x = r.center().x - (l1 + gap + l2) * 0.5f;
  Ui::put(c, {x, r.y, l1, r.h}, first, px, col, 0.0f, false, font);
  x += l1;
  Ui::mark(c, {x + gap * 0.5f, r.center().y}, 0.32f * float(px), X, col);
  Ui::put(c, {x + gap, r.y, l2, r.h}, second, px, col, 0.0f, false, font);
}

// An empty object that lives as long as the program, so _draw_rank can be given a reference to
// "nothing to animate" without a temporary being built each frame.
const Json& no_animation() {
  static const Json empty = Json::object();
  return empty;
}

}  // namespace

// ---- layout ------------------------------------------------------------------------

Rect ArenaHud::_card_rect(int i) const {
  // Six columns share what is left of the width after the art panel and a margin of 14 on each
  // side. Rows are 148 apart, a card of 138 and a gap of 10: card 7 is column 1, row 1, with its
  // top at 256. Drawing, taps and keys all take their places from here, so they stay in agreement.
  constexpr float x0 = 14.0f + ART_W + 14.0f, gap = 10.0f;
  const float w = (size.x - 14.0f - x0 - 5.0f * gap) / 6.0f;
  return {x0 + float(i % 6) * (w + gap), 108.0f + float(i / 6) * 148.0f, w, 138.0f};
}

// The row under the cards, by slot: 0 the stats, 1 the oath, 2 the daily box, 3 the goal of gems.
// A slot the mode does not show gives an empty rect, and _draw_goal draws nothing for one.
Rect ArenaHud::_under_rect(int i) const {
  constexpr float x0 = 14.0f + ART_W + 14.0f, oath_w = 250.0f;
  // Card 11 stands for the end of the second row, at 394, so this row starts at 406. A third row
  // of cards would run into it.
  const float top = _card_rect(11).y + _card_rect(11).h + 12.0f;
  const float h = _fight_rect().y - 12.0f - top;
  const float all = size.x - 14.0f - x0;
  // The stats box takes the room of what the battle does not show: the whole
  // row in gems, the daily box's place in an online battle.
  const bool gems = _mode == "gems", daily_on = !gems && !(view && !view->net_url.empty());
  // Gems has no oath slot: its place holds the mode's goal.
  if (gems) {
    // In gems the stats take all but the goal's 250 and one gap of 12; slots 1 and 2 fall through
    // to the empty rect.
    const float stats = all - oath_w - 12.0f;
    return i == 0 ? Rect{x0, top, stats, h} : i == 3 ? Rect{x0 + stats + 12.0f, top, oath_w, h} : Rect{};
  }
  if (i == 3) return {};
  const float daily = daily_on ? std::clamp(0.32f * all, 270.0f, 340.0f) : 0.0f;
  // Each box shown beside the stats costs its width and a gap of 12. With 1000 to share, the daily
  // box gets 320, the oath 250 and the stats 406; the oath then starts at 418 and the daily box at
  // 680, ending exactly at 1000.
  const float stats = all - oath_w - 12.0f - (daily_on ? daily + 12.0f : 0.0f);
  if (i == 1) return {x0 + stats + 12.0f, top, oath_w, h};
  if (i == 2) return daily_on ? Rect{x0 + stats + oath_w + 24.0f, top, daily, h} : Rect{};
  return {x0, top, stats, h};
}

// Five tiles a row make a block 1228 wide, centred: in a view 1280 wide it starts at 26. The
// second row begins at 360, which leaves 12 between rows as between columns. The step of five here
// is the one _pick_key uses for up and down.
Rect ArenaHud::_oath_tile(int i) const {
  constexpr float w = 236.0f, gap = 12.0f;
  const float x0 = (size.x - (5.0f * w + 4.0f * gap)) * 0.5f;
  return {x0 + float(i % 5) * (w + gap), 128.0f + float(i / 5) * 232.0f, w, 220.0f};
}

// The plate of mode i, sized to its words. The 44 of padding, the top at 62, the height of 34 and
// the text size 20 are repeated in _draw_pick, so a change to one must be made in both or the
// plate drawn and this rect part ways.
Rect ArenaHud::_mode_rect(int i) const {
  // An index outside MODES gets an empty rect; the test for a negative comes first because the
  // cast to an unsigned type would turn it into a huge number.
  if (i < 0 || std::size_t(i) >= MODES.size()) return {};
  const std::string_view m = MODES[std::size_t(i)];
  float w = 0.0f;
  if (m == "gems") {
    w = ink_w(T::t("bt_gems"), 20);
  } else if (m == "last") {
    w = ink_w(T::t("bt_last"), 20);
  } else {
    const std::string words = std::string(T::t("bt_last")) + " · " + std::string(T::t("bt_duo"));
    w = ink_w(words, 20);
  }
  w += 44.0f;
  return {size.x * 0.5f - w * 0.5f, 62.0f, w, 34.0f};
}

// ---- small pieces ----------------------------------------------------------------------

const std::string& ArenaHud::_made(Made& m, std::string_view fmt, int64_t n) {
  // The format is compared by address and length, not letter by letter, so it must point at text
  // that stays in place, such as a literal or a table entry. The test for an empty text makes a
  // fresh Made fill itself even when n happens to equal its starting value. The reference returned
  // points into m and changes with the next remake of the same m.
  if (m.fmt.data() != fmt.data() || m.fmt.size() != fmt.size() || m.n != n || m.text.empty()) {
    m.fmt = fmt;
    m.n = n;
    m.text = qv::format(fmt, n);
  }
  return m.text;
}

const std::string& ArenaHud::_made(Made& m, std::string_view fmt, std::string_view s) {
  // The name is compared by its letters, unlike the format, because the caller's string may be
  // rewritten in place. For the same reason m keeps its own copy of it and not a view.
  if (m.fmt.data() != fmt.data() || m.fmt.size() != fmt.size() || m.s != s || m.text.empty()) {
    m.fmt = fmt;
    m.s.assign(s);
    // Filled as the text table fills a name, isolated where it is written the other way.
    FmtArg arg[] = {FmtArg(s)};
    m.text = T::fill(fmt, arg);
  }
  return m.text;
}

// The language is part of the key beside the mode, since the words are joined from table texts and
// would otherwise stay in the old language after a switch.
const std::string& ArenaHud::_mode_words() {
  // Remade when the language or the mode changes.
  if (_mode_text.empty() || _mode_text_ar != T::arabic() || _mode_text_of != _mode) {
    _mode_text_ar = T::arabic();
    _mode_text_of = _mode;
    if (_mode == "gems")
      _mode_text = T::t("bt_gems");
    else if (_mode == "duo")
      _mode_text = std::string(T::t("bt_last")) + " · " + std::string(T::t("bt_duo"));
    else
      _mode_text = T::t("bt_last");
  }
  return _mode_text;
}

// Ownership as the cards, taps and keys all see it: all_open frees every hero, otherwise the id
// has to be in _free.
bool ArenaHud::_owned(std::string_view id) const {
  return all_open || std::find(_free.begin(), _free.end(), id) != _free.end();
}

std::array<float, 4> ArenaHud::gauges(const Brawl::Kit& k) {
  const Brawl::Move& a = k.attack;
  // Damage of one whole attack: per hit, times the burst, times n. A missing factor counts as 1
  // but missing damage as 0. With 100, a burst of 3 and n of 2 this is 600, a gauge of 0.48.
  const double dmg = a.dmg.value_or(0.0) * a.burst.value_or(1.0) * a.n.value_or(1.0);
  // Shares of a full bar, not clamped here: a kit above the divisor exceeds 1 and a speed under
  // 5.2 goes negative. _bar does the clamping. Speed is measured from 5.2 and not from 0 so that
  // small differences show: 6.3 gives 0.5.
  return {float(k.hp / 5800.0), float(dmg / 1250.0), float(a.range.value_or(0.0) / 10.5),
          float((k.speed - 5.2) / 2.2)};
}

void ArenaHud::_art_crop(Canvas& c, std::string_view id, const Rect& r, Color tint, const Rect& shape, float radius) {
  // A shape with an area clips the picture to rounded corners; one with none, as a caller may
  // pass, means a plain image and leaves the radius unused.
  auto paint = [&](const TexturePtr& t, const Rect& into, const Rect& from) {
    if (shape.w > 0.0f && shape.h > 0.0f) Ui::image_rounded(c, t, into, from, shape, radius, tint);
    else c.image(t, into, tint, from);
  };
  // The splash comes first. An entry whose texture is null counts as missing, so the portrait is
  // tried next, and with neither one the rect is left as it was.
  auto sp = splash.find(id);
  if (sp == splash.end() || !sp->second) {
    auto p = portraits.find(id);
    if (p == portraits.end() || !p->second) return;
    // The portrait is painted as a centred square on the shorter side, so it is not stretched: a
    // rect of 100 by 80 gets a square of 80, set in by 10 at left and right.
    const float side = std::min(r.w, r.h);
    paint(p->second, {r.x + (r.w - side) * 0.5f, r.y + (r.h - side) * 0.5f, side, side}, {});
    return;
  }
  const TexturePtr& t = sp->second;
  // The cut comes with its own target rect, which may differ from r, so the two have to be used
  // together. An empty cut paints nothing.
  const FighterFaces::Crop cut = crop_region(face_of(id), float(t->width()), float(t->height()), r);
  if (cut.from.w <= 0.0f || cut.from.h <= 0.0f) return;
  paint(t, cut.into, cut.from);
}

void ArenaHud::_draw_sign_badge(Canvas& c, std::string_view id, Vec2 at) {
  // The badge needs both a sign earned at the hero's level and a relic word in SIGNATURE; if
  // either is lacking, nothing is drawn.
  const int n = Brawl::signs(ArenaView::my_level(std::string(id)));
  std::string_view relic;
  for (const auto& s : Brawl::SIGNATURE)
    if (s.id == id) relic = s.word;
  if (n <= 0 || relic.empty()) return;
  const std::string_view word = T::t("ar_sign");
  const float ww = ink_w(word, 18);
  const FontPtr face = Ui::display();
  const std::string& count = _made(_count_made, "×%d", n);
  // The count is drawn from two signs up, so a single one takes no width here and no "×1" appears.
  const float cw = n > 1 ? ink_w(count, 22, face) : 0.0f;
  // The width is the sum of the parts in reading order: 16, the word, 10, the disc of 34, then 6
  // and the count if there is one, and 14. A word of 60 and a count of 30 give 170. The offsets
  // used below come from the same numbers and have to move with them.
  const float w = 16.0f + ww + 10.0f + 34.0f + (n > 1 ? 6.0f + cw : 0.0f) + 14.0f;
  const Rect r{at.x - w * 0.5f, at.y - 21.0f, w, 42.0f};
  c.round_box(r, 21.0f, Color(0.1f, 0.06f, 0.04f, 0.88f), Ui::GOLD, 2.5f);
  // Arabic reads the badge from the right: each part mirrors inside it.
  const bool rtl = T::arabic();
  // `from` is the distance from the side reading starts at, so the calls below are written once
  // for both languages. Only the parts' places mirror; each text is still laid out by Ui::put.
  auto place = [&](float from, float width) {
    return rtl ? Rect{r.right() - from - width, r.y, width, r.h} : Rect{r.x + from, r.y, width, r.h};
  };
  Ui::put(c, place(16.0f, ww), word, 18, Ui::CREAM);
  // The distance to the disc's centre, hence its radius of 17 at the end. The count then starts 17
  // + 6 further on, clear of the rim.
  const float disc = 16.0f + ww + 10.0f + 17.0f;
  relic_disc(c, relic, {rtl ? r.right() - disc : r.x + disc, at.y}, 17.0f);
  if (n > 1) Ui::put(c, place(disc + 17.0f + 6.0f, cw), count, 22, Ui::GOLD, 3.0f, false, face);
}

// `w` is the track alone. The label takes 110 and a gap of 12 before it, so the whole piece is w +
// 122 wide, and a caller who centres it must count that in. The fill grows from the left in both
// languages.
void ArenaHud::_bar(Canvas& c, Vec2 at, float w, std::string_view label, float k, Color col) {
  const bool rtl = T::arabic();
  Ui::label(c, {rtl ? at.x + 110.0f : at.x, at.y + 16.0f}, label, 18, Ui::CREAM, 110.0f,
            rtl ? Align::Right : Align::Left, false);
  const Rect track{at.x + 122.0f, at.y, w, 18.0f};
  c.round_box(track, 9.0f, rgb(0x2A1A12), Ui::INK, 3.0f);
  // The track's rim takes 3 on each side. At w = 300 a gauge of 0.5 fills 147 and one of 0 still
  // fills 14.7, so a weak stat shows as a stub. The floor of 12 is twice the corner radius, the
  // shortest bar whose round ends keep their form; it takes effect once w is under 246.
  const float fill = std::max(12.0f, (w - 6.0f) * std::clamp(k, 0.05f, 1.0f));
  c.round_box({track.x + 3.0f, track.y + 3.0f, fill, 12.0f}, 6.0f, col);
}

// ---- the pick screen ----------------------------------------------------------------------

void ArenaHud::_draw_card(Canvas& c, int i) {
  const std::string_view id = Brawl::ORDER[std::size_t(i)];
  const Rect r = _card_rect(i);
  const bool picked = id == _pick;
  const bool owned = _owned(id);
  const UnitDef* def = Defs::UNITS.find(id);
  // Clamped because it indexes the colour table: a rarity out of range in the definitions takes
  // the nearest colour, and a hero without a definition takes the first.
  const int rarity = def ? std::clamp(def->rarity, 0, int(Ui::RARITY.size()) - 1) : 0;
  // The picked card settles at 1.06 of its size and bounces there after a press; the others stay
  // at exactly 1, for which Scaled pushes no transform.
  const float k = picked ? 1.06f * Ui::spring(float(age_of(_press, "card"))) : 1.0f;
  // Held to the end of the function, so frame, art, name, padlock and wins all scale together.
  // Taps are tested against the unscaled rect.
  Scaled s(c, r.center(), k);
  Ui::card(c, r, picked ? Ui::GOLD : Ui::RARITY[std::size_t(rarity)]);
  // The art starts 7 below the top and stops 44 above the bottom, just where the name's band
  // begins: 87 high on a card of 138.
  _art_crop(c, id, {r.x + 7.0f, r.y + 7.0f, r.w - 14.0f, r.h - 51.0f}, owned ? Color::white() : LOCKED_TINT);
  // In the band between the face and the frame's inner rim (16 in), a size
  // smaller where the name with its outline would not fit.
  const std::string_view name = T::unit_name(id);
  int px = 20;
  // The 8 added to the ink is the outline of 4 on both sides. The ink is measured anew after each
  // step down, and the search ends at 15 even if the name is still too wide; it is not cut.
  for (Rect ink = Ui::ink(Ui::font(), name, px); px > 15 && (ink.h + 8.0f > 28.0f || ink.w + 8.0f > r.w - 8.0f);
       ink = Ui::ink(Ui::font(), name, px))
    --px;
  Ui::put(c, {r.x + 4.0f, r.bottom() - 44.0f, r.w - 8.0f, 28.0f}, name, px, owned ? Ui::CREAM : rgb(0xA89C8E), 4.0f);
  if (!owned) {
    // A padlock: a half-ring shackle over a body with a keyhole.
    const Vec2 at{r.center().x, r.y + 58.0f};
    const Vec2 ring{at.x, at.y - 4.0f};
    // The half circle from PI to 2 PI is the upper one, as y grows downward. The ink stroke of 9
    // goes under the gold of 5, leaving an edge of 2 on each side, and the body drawn next covers
    // the shackle's ends.
    c.arc(ring, 12.0f, m::PI_F, 2.0f * m::PI_F, Ui::INK, 9.0f);
    c.arc(ring, 12.0f, m::PI_F, 2.0f * m::PI_F, Ui::GOLD, 5.0f);
    c.round_box({at.x - 19.0f, at.y - 6.0f, 38.0f, 30.0f}, 6.0f, Ui::GOLD, Ui::INK, 2.5f);
    c.circle({at.x, at.y + 6.0f}, 4.5f, Ui::INK);
    c.fill_rect({at.x - 2.0f, at.y + 7.0f, 4.0f, 10.0f}, Ui::INK);
  } else if (_mode != "gems") {
    const Json& rec = ArenaRank::hero(id);
    const int64_t wins = json_int(rec, "wins", 0);
    if (wins > 0) {
      crown_icon(c, {r.x + 22.0f, r.y + 24.0f}, 10.0f);
      // Each card has its own Made. One shared by all would be overwritten by the next card with
      // other wins and so be remade many times in every frame.
      Ui::put(c, {r.x + 2.0f, r.y + 36.0f, 40.0f, 22.0f}, _made(_wins_made[std::size_t(i)], "%d", wins), 18, Ui::GOLD,
              4.0f);
    }
  }
}

void ArenaHud::_draw_art(Canvas& c) {
  const Rect r = _art_rect();
  const UnitDef* def = Defs::UNITS.find(_pick);
  const int rarity = def ? std::clamp(def->rarity, 0, int(Ui::RARITY.size()) - 1) : 0;
  const Color rc = Ui::RARITY[std::size_t(rarity)];
  c.round_box(r, 18.0f, Color(0.1f, 0.06f, 0.04f, 0.92f), Ui::GOLD, 3.0f);
  const Vec2 glow{r.center().x, r.y + 160.0f};
  // Five discs laid over each other make a soft glow without a gradient. With ordinary alpha
  // blending the middle, under all five, reaches about 0.30 while the outermost ring keeps 0.07.
  for (float rad : {150.0f, 126.0f, 102.0f, 78.0f, 54.0f}) c.circle(glow, rad, rc.with_alpha(0.07f));
  // The splash (else the portrait) fitted into 304 x 300, standing on the band's foot.
  const TexturePtr* pic = nullptr;
  if (auto sp = splash.find(_pick); sp != splash.end() && sp->second) pic = &sp->second;
  else if (auto p = portraits.find(_pick); p != portraits.end() && p->second) pic = &p->second;
  if (pic) {
    const float tw = float((*pic)->width()), th = float((*pic)->height());
    if (tw > 0.0f && th > 0.0f) {
      // The smaller ratio keeps the whole picture inside and its shape intact: 608 by 1200 gives
      // 0.5 and 0.25, so it is drawn 152 by 300. A small picture is enlarged by the same rule. The
      // test for a size above 0 guards these divisions.
      const float s = std::min(304.0f / tw, 300.0f / th);
      const Vec2 foot{r.center().x, r.y + 8.0f + 300.0f};
      // Scaled about the foot, so the picture bounces without leaving its ground line. The spring
      // moves only 0.06 of the size: a swing to 1.2 gives 1.012. The guard ends with this block,
      // so the badge and the texts below keep still.
      Scaled sc(c, foot, 0.94f + 0.06f * Ui::spring(float(age_of(_press, "card"))));
      c.image(*pic, {foot.x - tw * s * 0.5f, foot.y - th * s, tw * s, th * s});
    }
  }
  _draw_sign_badge(c, _pick, {r.center().x, r.y + 284.0f});
  // The top of the name; the rows below are all offsets from it, so moving this one moves the text
  // block as a whole.
  const float ny = r.y + 314.0f;
  Ui::put(c, {r.x + 8.0f, ny, r.w - 16.0f, 44.0f}, T::unit_name(_pick), 36, Ui::GOLD, 6.0f, true);
  const float cx = r.x + 18.0f, cw = r.w - 36.0f;
  side_line(c, cx, cw, ny + 70.0f, T::t("ar_strike"), 16, rgb(0xD8C8B0));
  const Brawl::Kit* kit = Brawl::KITS.find(_pick);
  // Stays empty when the hero has no kit, when its attack kind is not in ROLE, or when the table
  // lacks the text; the row is then left blank.
  std::string_view role;
  if (kit)
    for (const auto& [kind, key] : ROLE)
      if (kind == kit->attack.kind) role = text_of(key);
  if (!role.empty()) {
    int px = 21;
    while (px > 14 && ink_w(role, px) > cw) --px;
    side_line(c, cx, cw, ny + 96.0f, role, px, Ui::CREAM);
  }
  side_line(c, cx, cw, ny + 132.0f, T::t("ar_super"), 16, rgb(0xD8C8B0));
  if (def && !def->power.empty()) {
    const bool rtl = T::arabic();
    // The icon, 32 across, stands on the side reading starts at. The name gives up 40 on that
    // side, which leaves 8 between them; in Arabic its row keeps cx and merely ends earlier.
    Ui::power_icon(c, Ui::power_key(def->power), {rtl ? cx + cw - 16.0f : cx + 16.0f, ny + 156.0f}, 16.0f, Ui::GOLD);
    const std::string_view name = rtl ? def->power.ar : def->power.en;
    side_line(c, rtl ? cx : cx + 40.0f, cw - 40.0f, ny + 156.0f, name, 22, Ui::GOLD);
  }
  if (_mode != "gems") {
    const Json& rec = ArenaRank::hero(_pick);
    const bool duo = _mode == "duo";
    // Solo and duo bests are kept under separate keys in the same record, and the label is chosen
    // by the same flag. A best of 0, or none, shows no line.
    const int64_t best = json_int(rec, duo ? "duo_best" : "best", 0);
    if (best > 0)
      Ui::put(c, {r.x, r.y + 8.0f, r.w, 20.0f}, _made(_best_made, T::t(duo ? "ar_best_duo" : "ar_best"), best), 16,
              Ui::CREAM, 3.0f);
  }
}

void ArenaHud::_draw_stats(Canvas& c) {
  const Rect box = _under_rect(0);
  // Darker than the tracks, which are the ink's own colour.
  c.round_box(box, 18.0f, Color(0.08f, 0.05f, 0.03f, 0.92f), Ui::GOLD, 3.0f);
  const Brawl::Kit* kit = Brawl::KITS.find(_pick);
  // A pick without a kit leaves the empty box standing, so the layout does not jump.
  if (!kit) return;
  const std::array<float, 4> k = gauges(*kit);
  static constexpr std::array<std::string_view, 4> LABELS = {"ar_hp", "ar_dmg", "ar_reach", "ar_speed"};
  static constexpr std::array<Color, 4> COLS = {Color::rgb(0x5CE08A), Color::rgb(0xFF7A5A), Color::rgb(0x7CCBFF),
                                                pal::SAFFRON};
  // The bars grow with a wide box, so its middle is not a narrow column.
  const float bw = std::min(box.w - 160.0f, std::max(300.0f, 0.6f * box.w));
  // The 122 is the label's share in _bar, counted in so that label and track are centred as one
  // piece.
  const float x = box.x + (box.w - (122.0f + bw)) * 0.5f;
  // Four rows of 38 make 152, but the last row has 20 of blank under its bar of 18. The 8 added
  // gives back most of half that blank, so that the bars look centred.
  const float y = box.y + (box.h - 152.0f) * 0.5f + 8.0f;
  for (std::size_t i = 0; i < 4; ++i) _bar(c, {x, y + 38.0f * float(i)}, bw, T::t(LABELS[i]), k[i], COLS[i]);
}

void ArenaHud::_draw_goal(Canvas& c, const Rect& r) {
  if (r.empty()) return;
  // A heap of gems over the mode's one line (the mode plate above names it).
  c.round_box(r, 18.0f, Color(0.16f, 0.1f, 0.06f, 0.94f), Ui::GOLD, 3.0f);
  const std::vector<std::string>& lines = _wrap(T::t("bt_gems_d"), 19, r.w - 28.0f);
  const float text_h = 26.0f * float(lines.size());
  // The text is served first and the heap takes what remains, up to 96 and down to nothing. In a
  // box 200 high with two lines, 52 for text and 40 for spacing would leave 108, so the heap is 96
  // and the block starts 21 below the top.
  const float heap = std::clamp(r.h - text_h - 40.0f, 0.0f, 96.0f);
  const float top = r.y + (r.h - heap - 10.0f - text_h) * 0.5f;
  const Vec2 mid{r.center().x, top + heap * 0.5f};
  // The gems' size and their spacing both follow the heap's height, so the heap shrinks in
  // proportion when the text is long.
  const float g = heap * 0.26f;
  for (const Vec2 d : {Vec2{-0.6f, -0.5f}, Vec2{0.6f, -0.5f}, Vec2{-1.2f, 0.5f}, Vec2{0.0f, 0.5f}, Vec2{1.2f, 0.5f}})
    Ui::gem(c, mid + d * g * 1.5f, g);
  float y = top + heap + 10.0f;
  for (const std::string& line : lines) {
    // Lines that would cross the lower rim are dropped whole, not drawn over the frame.
    if (y + 26.0f > r.bottom() - 4.0f) break;
    Ui::put(c, {r.x + 8.0f, y, r.w - 16.0f, 26.0f}, line, 19, Ui::CREAM);
    y += 26.0f;
  }
}

void ArenaHud::_draw_pick(Canvas& c) {
  if (!view) return;
  const float W = size.x, H = size.y;
  const bool gems = _mode == "gems";
  const bool online = !view->net_url.empty();
  // 1-3. Dim, title, the mode plate.
  c.fill_rect({0.0f, 0.0f, W, H}, Color(0.1f, 0.06f, 0.04f, 0.62f));
  Ui::put(c, {0.0f, 8.0f, W, 50.0f}, T::t("ar_pick"), 42, Ui::GOLD, 7.0f, true);
  {
    const std::string& words = _mode_words();
    // The same measure as in _mode_rect, which gives this plate's place by the mode's index.
    const float w = ink_w(words, 20) + 44.0f;
    const Rect plate{W * 0.5f - w * 0.5f, 62.0f, w, 34.0f};
    Ui::plate(c, plate);
    Ui::put(c, plate, words, 20, Ui::CREAM, 4.0f);
  }
  // 4-9. Cards, the art panel, the stats.
  for (int i = 0; i < int(Brawl::ORDER.size()); ++i)
    if (Brawl::ORDER[std::size_t(i)] != _pick) _draw_card(c, i);
  // The picked card is drawn last: it is larger and would be covered by its neighbours.
  for (int i = 0; i < int(Brawl::ORDER.size()); ++i)
    if (Brawl::ORDER[std::size_t(i)] == _pick) _draw_card(c, i);
  _draw_art(c);
  _draw_stats(c);
  // 10-11. The ranked tag or the rank bar, the daily box and the oath slot.
  if (online) _draw_ranked_tag(c, {W - 250.0f, 34.0f});
  if (gems) _draw_goal(c, _under_rect(3));
  if (!gems) {
    if (!online) {
      // This screen has no change of rank to show, so the bar gets the empty animation and an age
      // of 0.
      _draw_rank(c, {W - 250.0f, 34.0f}, 150.0f, no_animation(), 0.0);
      _draw_daily(c, _under_rect(2));
    }
    _draw_oath_slot(c);
  }
  // 12. The buttons.
  Ui::button(c, BTN_FIGHT, _fight_rect(), Ui::GREEN, T::t("ar_fight"), 30);
  Ui::button(c, BTN_PICK_BACK, _back_rect(), GREY_BTN, T::t("back"), 26);
  // 13. The oath picker over everything.
  if (!gems && _oath_open) _draw_oath_tiles(c);
}

// One press on the pick screen. The tests run from the topmost layer down and each hit returns, so
// a press acts on one thing at most. _pick_key comes through here too, with the centre of the
// piece it means, so sounds and ownership checks are written once.
void ArenaHud::_pick_tap(Vec2 p) {
  if (!view) return;
  MatchFeedback& fb = *view->feedback;
  const bool gems = _mode == "gems";
  // 1. The open picker swallows every press.
  if (_oath_open) {
    for (int i = 0; i < int(Brawl::OATHS.size()); ++i) {
      if (!_oath_tile(i).contains(p)) continue;
      _oath = std::string(Brawl::OATHS[std::size_t(i)]);
      _press["oath"] = 0.0;
      // An oath is saved the moment it is chosen, unlike the hero, which waits for the fight
      // button.
      Profile::data["arena_oath"] = _oath;
      Profile::save();
      fb.play("arena_oath", -3.0f);
      fb.buzz(40);
      _oath_open = false;
      return;
    }
    if (_oath_close_rect().contains(p)) {
      fb.play("tap");
      _oath_open = false;
    }
    // Reached by presses beside the tiles too. Without it they would fall through to the cards and
    // buttons hidden under the picker.
    return;
  }
  // 2. The oath slot opens the picker.
  if (!gems && _oath_slot().contains(p)) {
    _oath_open = true;
    _oath_focus = -1;  // the keys' ring shows once a key moves
    _press["oaths"] = 0.0;
    fb.play("card", -4.0f);
    fb.feel("card");
    return;
  }
  // 3. A card: picked when owned; the pick is saved only by the fight button.
  for (int i = 0; i < int(Brawl::ORDER.size()); ++i) {
    // The cards' rects have gaps of 10 between them, so one card at most holds the point and the
    // loop can stop at the first.
    if (!_card_rect(i).contains(p)) continue;
    const std::string_view id = Brawl::ORDER[std::size_t(i)];
    if (_owned(id)) {
      _pick = std::string(id);
      _press["card"] = 0.0;
      fb.play("card", -4.0f);
      fb.feel("card");
    } else {
      // A locked card leaves the pick and the press ages as they were, so the card picked before
      // stays large and does not bounce.
      banner(std::string(T::t("ar_locked")), rgb(0xFFB36A));
      fb.play("tick", -6.0f);
    }
    return;
  }
  // 4. The fight button: every choice in one save, then the battle or the search.
  if (_fight_rect().contains(p)) {
    fb.play("tap");
    fb.feel("tap");
    Json& d = Profile::data;
    // A profile that holds something other than an object is replaced with an empty one before the
    // three named entries are written.
    if (!d.is_object()) d = Json::object();
    d["arena_hero"] = _pick;
    d["arena_mode"] = _mode;
    d["arena_oath"] = _oath;
    // The solo or duo setting is touched only when view->chosen is set, and gems leaves it as it
    // was, since that mode says nothing about duo.
    if (view->chosen && !gems) Settings::all()["battle_duo"] = _mode == "duo";
    if (!Profile::save()) log::line("ARENA_HUD", "the pick could not be saved; the battle starts anyway");
    // Set before start(), so the view already has the picked mode when the start begins.
    view->mode = _mode;
    view->start(_pick);
    return;
  }
  // 5. Back to the lobby.
  if (_back_rect().contains(p)) {
    fb.play("tap");
    view->back_to_menu.emit();
  }
}

void ArenaHud::_pick_key(int scan) {
  if (!view) return;
  // Physical places (SDL scancodes).
  constexpr int A = 4, D = 7, O = 18, S = 22, W = 26, RETURN = 40, ESCAPE = 41, BACKSPACE = 42, TAB = 43,
                SPACE = 44, RIGHT = 79, LEFT = 80, DOWN = 81, UP = 82, KP_ENTER = 88;
  const bool go = scan == RETURN || scan == KP_ENTER || scan == SPACE;
  const bool leave = scan == ESCAPE || scan == BACKSPACE;
  // Each comparison counts as 0 or 1, so the difference is -1, 0 or 1. One scancode sets at most
  // one of dx and dy.
  const int dx = (scan == RIGHT || scan == D) - (scan == LEFT || scan == A);
  const int dy = (scan == DOWN || scan == S) - (scan == UP || scan == W);
  // While searching, the leave keys work and all others are swallowed, so the pick cannot change
  // under the search panel.
  if (view->phase == "search") {
    if (leave) {
      // As a press on the cancel button, through the phase's own routing.
      _down(-200, _search_cancel_rect().center());
      _up(-200);
    }
    return;
  }
  if (_oath_open) {
    const int n = int(Brawl::OATHS.size());
    // The ring starts at the chosen oath, or the first if there is none. This happens before the
    // move below, so the first arrow already steps on: with oath 3 chosen, right lands on 4. A
    // confirm as the first key takes the chosen oath again and closes the picker.
    if (_oath_focus < 0 || _oath_focus >= n) _oath_focus = std::max(0, oath_index(_oath));
    if (dx != 0 || dy != 0) {
      // Adding 2 * n keeps the sum from going negative, where % in C++ would give a negative
      // index. With ten oaths, up from 2 is (2 - 5 + 20) % 10 = 7, the tile below it in the other
      // row.
      _oath_focus = (_oath_focus + dx + 5 * dy + 2 * n) % n;
      view->feedback->play("tick", -8.0f);
    } else if (go) {
      _pick_tap(_oath_tile(_oath_focus).center());
    } else if (leave) {
      _pick_tap(_oath_close_rect().center());
    }
    return;
  }
  if (go) {
    _pick_tap(_fight_rect().center());
  } else if (leave) {
    _pick_tap(_back_rect().center());
  } else if ((scan == O || scan == TAB) && _mode != "gems") {
    _pick_tap(_oath_slot().center());
  } else if (dx != 0 || dy != 0) {
    // The next free card that way, wrapping round; locked cards are passed over.
    const int n = int(Brawl::ORDER.size());
    // A pick that is not in ORDER counts as the first card, so the keys still have a place to
    // start from.
    int at = 0;
    for (int i = 0; i < n; ++i)
      if (Brawl::ORDER[std::size_t(i)] == _pick) at = i;
    // Up and down step by a whole row, so this 6 has to match the columns in _card_rect.
    const int step = dx != 0 ? dx : 6 * dy;
    for (int k = 1; k <= n; ++k) {
      // The remainder can be negative in C++, hence the second n and %. With 12 cards, up from 2
      // gives -4 and so 8; if that one is locked, the next step comes back to 2.
      const int j = ((at + step * k) % n + n) % n;
      if (_owned(Brawl::ORDER[std::size_t(j)])) {
        // Landing on the starting card means no other free one lies that way; it is not tapped,
        // which would replay the sound and the bounce for nothing.
        if (j != at) _pick_tap(_card_rect(j).center());
        break;
      }
    }
  }
}

// ---- oaths ---------------------------------------------------------------------------------

void ArenaHud::_draw_oath_slot(Canvas& c) {
  const Rect r = _oath_slot();
  const int oi = oath_index(_oath);
  const Color look = oath_color(_oath);
  {
    // Its own size at rest (the spring curve is 1 then); a choice makes it bounce a few per cent.
    Scaled s(c, r.center(), 1.0f + 0.25f * (Ui::spring(float(age_of(_press, "oath"))) - 1.0f));
    c.round_box(r, 20.0f, Color(0.16f, 0.1f, 0.07f, 0.94f), Ui::GOLD, 4.0f);
    Ui::put(c, {r.x, r.y + 10.0f, r.w, 26.0f}, T::t("ar_oath_yours"), 19, Ui::GOLD, 4.0f);
    const Vec2 at{r.center().x, r.y + 72.0f};
    c.circle(at, 31.0f, Ui::INK);
    c.circle(at, 27.0f, look.darkened(0.3f));
    c.circle({at.x, at.y - 2.0f}, 24.0f, look.darkened(0.1f));
    oath_icon(c, _oath, at, 15.0f);
    // An oath that is not in the list, or none, still draws the frame, the disc and its icon call,
    // but no name or description, because the tables cannot be indexed with -1.
    if (oi >= 0) {
      Ui::put(c, {r.x + 6.0f, r.y + 106.0f, r.w - 12.0f, 28.0f}, text_of(OATH_LOOK[std::size_t(oi)].key), 20,
              look.lightened(0.35f), 4.0f);
      const std::string_view desc = text_of(OATH_DESC[std::size_t(oi)]);
      if (!desc.empty()) {
        const std::vector<std::string>& lines = _wrap(desc, 15, r.w - 24.0f);
        // The slot has room for two lines; what _wrap gives beyond them is not drawn.
        for (std::size_t l = 0; l < std::min<std::size_t>(2, lines.size()); ++l)
          Ui::put(c, {r.x + 8.0f, r.y + 136.0f + 20.0f * float(l), r.w - 16.0f, 20.0f}, lines[l], 15, Ui::CREAM);
      }
    }
  }
  // The change tag stays still while the slot bounces.
  const Rect tag{r.right() - 90.0f, r.y - 16.0f, 96.0f, 26.0f};
  c.round_box(tag, 13.0f, Ui::BLUE, Ui::INK, 3.0f);
  Ui::put(c, tag, T::t("ar_oath_change"), 15, Ui::CREAM, 3.0f);
}

void ArenaHud::_draw_oath_tiles(Canvas& c) {
  const float W = size.x, H = size.y;
  c.fill_rect({0.0f, 0.0f, W, H}, Color(0.06f, 0.04f, 0.03f, 0.9f));
  Ui::put(c, {0.0f, 20.0f, W, 54.0f}, T::t("ar_oath_title"), 44, Ui::GOLD, 8.0f);
  Ui::put(c, {0.0f, 80.0f, W, 28.0f}, T::t("ar_oath_hint"), 19, Ui::CREAM);
  // Set to 0 when _pick_tap opens the picker, so the tiles enter anew each time.
  const double age = age_of(_press, "oaths");
  for (int i = 0; i < int(Brawl::OATHS.size()); ++i) {
    const std::string_view id = Brawl::OATHS[std::size_t(i)];
    const Rect r = _oath_tile(i);
    const bool on = id == _oath;
    const Color look = oath_color(id);
    {
      // The tiles come in one after another, each 0.025 later than the last: tile 4 waits until
      // the age is 0.1. The max holds a waiting tile at the curve's start, and the curve moves
      // just a tenth of the size.
      Scaled s(c, r.center(), 0.9f + 0.1f * Ui::spring(float(2.2 * std::max(0.0, age - 0.025 * i))));
      c.round_box(r, 20.0f, Color(0.16f, 0.105f, 0.07f, 0.98f), on ? Ui::GOLD : look.darkened(0.25f),
                  on ? 6.0f : 3.0f);
      const Vec2 at{r.center().x, r.y + 62.0f};
      if (on) Ui::halo(c, at, 62.0f, look, float(_clock * 1.4));
      c.circle(at, 45.0f, Ui::INK);
      c.circle(at, 40.0f, look.darkened(0.3f));
      c.circle({at.x, at.y - 3.0f}, 36.0f, look.darkened(0.1f));
      oath_icon(c, id, at, 22.0f);
      Ui::put(c, {r.x + 6.0f, r.y + 112.0f, r.w - 12.0f, 32.0f}, text_of(OATH_LOOK[std::size_t(i)].key), 22,
              look.lightened(0.35f), 5.0f);
      const std::string_view desc = text_of(OATH_DESC[std::size_t(i)]);
      if (!desc.empty()) {
        const std::vector<std::string>& lines = _wrap(desc, 17, r.w - 28.0f);
        for (std::size_t l = 0; l < std::min<std::size_t>(3, lines.size()); ++l)
          Ui::put(c, {r.x + 8.0f, r.y + 148.0f + 22.0f * float(l), r.w - 16.0f, 22.0f}, lines[l], 17, Ui::CREAM);
      }
    }
    // Outside the scaled block, so the tag keeps its place while the tile springs in.
    if (on) {
      const Rect tag{r.center().x - 52.0f, r.y - 13.0f, 104.0f, 26.0f};
      c.round_box(tag, 13.0f, Ui::GOLD, Ui::INK, 3.0f);
      Ui::put(c, tag, T::t("ar_oath_mine"), 15, Ui::INK);
    }
  }
  // Drawn after all the tiles so that no neighbour covers the ring, which stands 7 outside its
  // tile. A focus of -1, as after opening by a press, draws none.
  if (_oath_focus >= 0 && _oath_focus < int(Brawl::OATHS.size()))
    c.round_box(_oath_tile(_oath_focus).grown(7.0f), 26.0f, Color::clear(), Ui::CREAM, 3.0f);
  Ui::button(c, BTN_OATH_BACK, _oath_close_rect(), GREY_BTN, T::t("back"), 26);
}

// ---- vendetta and emotes ---------------------------------------------------------------------

void ArenaHud::_draw_vendetta(Canvas& c, const Brawl& b, const Brawl::Hero& me) {
  const float W = size.x;
  // Waiting to return takes precedence: the line stands where the panel would, and the two are not
  // shown together.
  if (me.back_t > 0.0) {
    Ui::put(c, {0.0f, 210.0f, W, 60.0f}, T::t("ar_returning"), 44, Ui::GOLD, 8.0f, true);
    return;
  }
  // A negative vendetta_on means there is no foe, and the lookup that follows may still find none;
  // in both cases no panel is drawn.
  if (me.vendetta <= 0.0 || me.vendetta_on < 0) return;
  const Brawl::Hero* foe = _hero(me.vendetta_on);
  if (!foe) return;
  const Rect p{W * 0.5f - 340.0f, 198.0f, 680.0f, 112.0f};
  c.round_box(p, 20.0f, Color(0.16f, 0.06f, 0.05f, 0.9f), rgb(0xE0483A), 4.0f);
  // The count: an arc over the share left, the seconds taken up.
  const Vec2 cc{p.x + 62.0f, p.y + p.h * 0.5f};
  c.circle(cc, 44.0f, Color(0.08f, 0.03f, 0.02f, 0.92f));
  const float k = clamp01(me.vendetta / Brawl::VENDETTA);
  // Starts at the top and, as y grows downward, runs clockwise. With half the time left it covers
  // the right half and ends at the bottom.
  if (k > 0.0f) c.arc(cc, 40.0f, -0.5f * m::PI_F, -0.5f * m::PI_F + 2.0f * m::PI_F * k, rgb(0xFF8A6A), 7.0f);
  Ui::put(c, {cc.x - 40.0f, cc.y - 24.0f, 80.0f, 48.0f}, _made(_vend_made, "%d", whole_up(me.vendetta)), 40,
          Ui::CREAM, 5.0f);
  // The slayer: portrait and health, empty once fallen.
  const Vec2 fc{p.right() - 62.0f, p.y + p.h * 0.5f - 8.0f};
  c.circle(fc, 36.0f, Ui::INK);
  c.circle(fc, 32.0f, ArenaView::RED);
  if (auto pt = portraits.find(foe->def_id); pt != portraits.end() && pt->second)
    c.image(pt->second, {fc.x - 28.0f, fc.y - 28.0f, 56.0f, 56.0f});
  const Rect bar{fc.x - 40.0f, fc.y + 42.0f - 5.0f, 80.0f, 10.0f};
  c.round_box(bar.grown(2.0f), 6.0f, rgb(0x1E120C));
  // A fallen foe, or one without a unit, counts as 0 and leaves the bare track. The max keeps the
  // division away from 0.
  const double share = foe->alive && foe->unit ? foe->unit->hp / std::max(1.0, foe->unit->max_hp) : 0.0;
  if (share > 0.0) c.round_box({bar.x, bar.y, bar.w * clamp01(share), bar.h}, 5.0f, rgb(0xF0503C));
  // Between them: the title and the hint, shrinking while too wide.
  const Rect mid{p.x + 112.0f, p.y, p.w - 224.0f, p.h};
  Ui::put(c, {mid.x, p.y + 12.0f, mid.w, 44.0f}, T::t("ar_vendetta"), 34, rgb(0xFF8A6A), 7.0f);
  const std::string& hint = _made(_hint_made, T::t("ar_vendetta_hint"), foe->name);
  // The limit, p.w - 236 = 444, is 12 less than the middle column's 456, which leaves room for the
  // outline at both ends. At 13 the hint is drawn as it is, even if still too wide.
  int px = 20;
  while (px > 13 && ink_w(hint, px) > p.w - 236.0f) --px;
  Ui::put(c, {mid.x, p.y + 60.0f, mid.w, 30.0f}, hint, px, Ui::CREAM, 3.0f);
  (void)b;
}

void ArenaHud::_draw_emote(Canvas& c) {
  const Vec2 at = _emote_at();
  const bool ready = _emote_cd <= 0.0;
  c.circle(at, 32.0f, Ui::INK);
  c.circle(at, 28.0f, ready ? rgb(0x8C7A64) : GREY_BTN);
  const Color white(1.0f, 1.0f, 1.0f, ready ? 0.95f : 0.45f);
  // A speech bubble as a flat ellipse of 28 points, 32 wide and 24 high, set 2 above the button's
  // centre to leave room for the tail below.
  std::array<Vec2, 28> ring;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const float a = 2.0f * m::PI_F * float(i) / float(ring.size());
    ring[i] = {at.x + 16.0f * std::cos(a), at.y - 2.0f + 12.0f * std::sin(a)};
  }
  c.polygon(ring, white);
  const std::array<Vec2, 3> tail = {at + Vec2{-8.0f, 6.0f}, at + Vec2{-14.0f, 18.0f}, at + Vec2{0.0f, 9.0f}};
  c.polygon(tail, white);
  const Color dot = Ui::INK.with_alpha(ready ? 1.0f : 0.6f);
  for (float dx : {-7.0f, 0.0f, 7.0f}) c.circle(at + Vec2{dx, -2.0f}, 2.4f, dot);
  // The button is drawn at all times, dimmed during the cooldown; the menu only while _emote_open
  // is above 0.
  if (_emote_open <= 0.0) return;
  const bool ar = T::arabic();
  for (int i = 0; i < int(EMOTES.size()); ++i) {
    // EMOTES holds places in the social pool, not texts. One place serves both languages, so the
    // two pools must keep the same order.
    const std::size_t w = std::size_t(EMOTES[std::size_t(i)]);
    const Rect r = _emote_rect(i);
    c.round_box(r, 14.0f, Color(1.0f, 1.0f, 1.0f, 0.95f), Ui::INK, 3.0f);
    Ui::put(c, r, ar ? Social::EMOTE_POOL[w] : Social::EMOTE_POOL_EN[w], 22, Ui::INK);
  }
}

// ---- search and connection ---------------------------------------------------------------------

ArenaHud::QueueShown ArenaHud::queue_shown(const Json& queue) {
  QueueShown q;
  // Anything but an object gives the defaults of QueueShown, so callers need no check of their
  // own.
  if (!queue.is_object()) return q;
  // Server input: a missing or mistyped value counts as none; json_num never
  // yields a non-finite number.
  q.humans = int(std::clamp(std::floor(json_num(queue, "humans", 1.0)), 1.0, 16.0));
  // Seconds are rounded up, so 4.2 shows 5 and 0 appears only at the end. The 1e-9 absorbs
  // arithmetic dust: without it 5.0000000004 would show 6. Large values stop at 999.
  q.left = int(std::clamp(std::ceil(json_num(queue, "left", 0.0) - 1e-9), 0.0, 999.0));
  return q;
}

void ArenaHud::_draw_search(Canvas& c) {
  if (!view) return;
  const float W = size.x, H = size.y;
  const Vec2 cc{W * 0.5f, H * 0.5f};
  c.fill_rect({0.0f, 0.0f, W, H}, Color(0.05f, 0.03f, 0.02f, 0.72f));
  const Rect p{cc.x - 300.0f, cc.y - 170.0f, 600.0f, 330.0f};
  Ui::shadow(c, p, 40.0f, 10.0f, 0.45f);
  Ui::nine(c, "panel_wood", p);
  {
    const std::string_view title = T::t("net_search");
    int px = 44;
    while (px > 24 && ink_w(title, px) > 560.0f) --px;
    Ui::put(c, {p.x, p.y + 70.0f - 30.0f, p.w, 60.0f}, title, px, rgb(0xFFD23F), 6.0f, true);
  }
  // The lit dot moves on three times per unit of _clock: at 1.4 the product is 4.2, floored to 4,
  // and 4 % 3 lights the middle one.
  const int lit = int(std::floor(3.0 * _clock)) % 3;
  for (int k = 0; k < 3; ++k) {
    const Vec2 d{cc.x - 30.0f + 30.0f * float(k), p.y + 104.0f};
    if (k == lit)
      c.circle(d, 8.0f, rgb(0xFFE9A8));
    else
      c.circle(d, 6.0f, Color(1.0f, 0.96f, 0.86f, 0.35f));
  }
  const NetClient* net = view->net;
  // Being in the queue is not enough: until the first queue data has arrived the panel keeps to
  // the connecting text, so it does not show invented numbers.
  const bool queued = net && net->state == "queued" && net->queue.is_object() && !net->queue.empty();
  std::string_view line1;
  const std::string* line2 = nullptr;
  if (queued) {
    const QueueShown q = queue_shown(net->queue);
    line1 = _made(_found_made, T::t("net_found"), q.humans);
    const std::string& starts = _made(_starts_made, T::t("net_starts"), q.left);
    // Both branches share this one cache and use n as a mark for whose text it holds, 1 here and 0
    // below. Passing from connecting to queued therefore forces a remake. The countdown changes
    // `starts` once per shown second, and with it the line.
    if (_line2_made.s != starts || _line2_made.n != 1 || _line2_made.fmt.data() != T::t("net_bots").data()) {
      _line2_made.s = starts;
      _line2_made.n = 1;
      _line2_made.fmt = T::t("net_bots");
      _line2_made.text.assign(starts).append("   ·   ").append(T::t("net_bots"));
    }
    line2 = &_line2_made.text;
  } else {
    line1 = T::t("net_connecting");
    const std::string_view a = T::t(_mode == "gems" ? "bt_gems" : "bt_last");
    const std::string_view b =
        T::t(_mode == "gems" ? "bt_f_3v3" : _mode == "duo" ? "bt_f_pairs" : "bt_f_16");
    // Here s holds the mode's words and fmt the address of the format's, so a change of either
    // remakes the line, as does coming back from the queued text.
    if (_line2_made.fmt.data() != b.data() || _line2_made.n != 0 || _line2_made.s != a) {
      _line2_made.fmt = b;
      _line2_made.n = 0;
      _line2_made.s.assign(a);
      _line2_made.text.assign(a).append("  ·  ").append(b);
    }
    line2 = &_line2_made.text;
  }
  Ui::put(c, {p.x, p.y + 130.0f, p.w, 50.0f}, line1, 32, Ui::CREAM, 5.0f);
  Ui::put(c, {p.x, p.y + 178.0f, p.w, 36.0f}, *line2, 22, rgb(0xE8D7B8), 0.0f, false, Ui::font(700));
  Ui::button(c, BTN_CANCEL, _search_cancel_rect(), rgb(0xC8483A), T::t("cancel"), 28);
}

void ArenaHud::_draw_net_state(Canvas& c) {
  if (!view || view->phase == "over" || !view->online()) return;
  // The squad battle's rule; a failure after the battle ended loses nothing.
  LinkTold told = view->net ? view->net->told() : LinkTold::nothing;
  // The view's own flag decides about a loss: it overrides what the link tells, and a loss told by
  // the link alone is turned into nothing. The other states pass through unchanged.
  if (view->net_lost) told = LinkTold::lost;
  else if (told == LinkTold::lost) told = LinkTold::nothing;
  if (told == LinkTold::nothing) return;
  const bool lost = told == LinkTold::lost;
  // The banner tells the loss first, in the same words; the panel says it
  // once the banner has gone, not a second time beneath it.
  if (lost && _banner_age <= BANNER_LIFE && _banner == T::t("net_lost")) return;
  const Rect p{size.x * 0.5f - 330.0f, size.y * 0.36f - 70.0f, 660.0f, 140.0f};
  Ui::shadow(c, p, 30.0f, 8.0f, 0.4f);
  c.round_box(p, 22.0f, Color(0.1f, 0.06f, 0.04f, 0.88f), Ui::INK, 3.0f);
  // A server that refuses shares the rejoining title, since only a loss has a title of its own;
  // the second line is then left out below.
  Ui::put(c, {p.x, p.y + 18.0f, p.w, 48.0f}, T::t(lost ? "net_lost" : "net_rejoining"), 32, rgb(0xFFD23F), 5.0f);
  // A server that refuses the reconnects outright plays nobody's knight.
  if (told == LinkTold::no_server) return;
  // Through put_marked and not Ui::put, because these table texts may hold the "✕"; a text without
  // one is drawn there as a plain line.
  put_marked(c, {p.x, p.y + 76.0f, p.w, 40.0f}, T::t(lost ? "ar_net_leave" : "ar_net_bot"), 22, Ui::CREAM,
             Ui::font(700));
}

}  // namespace qv
