// The shareable result picture: drawing, texts, off-screen render, PNG cache,
// delivery and the toast.
#include "ui/share_card.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "core/clock.hpp"
#include "core/format.hpp"
#include "core/log.hpp"
#include "core/qmath.hpp"
#include "platform/os/device.hpp"
#include "platform/os/share.hpp"
#include "platform/window/offscreen.hpp"
#include "text/text.hpp"
#include "ui/fighter_face.hpp"

namespace qv {
namespace {

constexpr std::string_view JOIN = "   ·   ";
constexpr Color DUSK = Color(0.11f, 0.06f, 0.04f, 1.0f);

struct State {
  // A cache of one picture: the PNG and the key of the data and language it was drawn from.
  std::string key, png;
  // busy covers a render under way, sharing a whole delivery including any wait for that render.
  bool busy = false, sharing = false;
  bool has_toast = false;
  ShareCard::Toast toast;
};
State& st() {
  static State s;
  return s;
}

std::string hero_of(const Json& d) { return json_str(d, "hero", "sayyaf"); }
std::string mode_of(const Json& d) { return json_str(d, "mode", "last"); }
int64_t place_of(const Json& d) { return json_int(d, "place", 1); }
int64_t of_of(const Json& d) { return json_int(d, "of", 16); }

// A short list or a non-numeric entry reads as 0, so the score line can print two numbers whatever
// the record holds.
int64_t score_at(const Json& d, size_t i) {
  const Json& s = json_list(d, "score");
  if (i < s.size() && s[i].is_number()) return s[i].get<int64_t>();
  return 0;
}

// The largest size in [lo, hi] stepping down by `step` at which the text fits.
int fit(const FontPtr& f, std::string_view s, int hi, int lo, int step, float width) {
  // Without a font the size stays at hi. If nothing fits, the smallest size reached is returned
  // and the text may still be wider than asked.
  int px = hi;
  while (px - step >= lo && f && Ui::ink(f, s, px).w > width) px -= step;
  return px;
}

std::string english_ordinal(int64_t n) {
  int64_t t = n % 100;
  std::string_view suf = "th";
  // 11, 12 and 13 keep "th" in every hundred: 21 gives 21st, but 111 gives 111th.
  if (t < 11 || t > 13) {
    if (n % 10 == 1) suf = "st";
    else if (n % 10 == 2) suf = "nd";
    else if (n % 10 == 3) suf = "rd";
  }
  return std::to_string(n) + std::string(suf);
}

// Civil date from days since 1970-01-01.
void civil(int64_t days, int64_t& y, int& m, int& d) {
  // Moves day zero to 1 March of year 0, so years run from March and the leap day falls at the end
  // of one. Day 0 becomes 719468: era 4, year of era 369, day of year 306, month index 10, hence 1
  // January, and the last step turns 1969 into 1970.
  days += 719468;
  // Rounds down for days before the shifted zero too, where plain division would round toward
  // zero. An era is 400 years, or 146097 days.
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t doe = days - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year that began the year before.
  if (m <= 2) ++y;
}

void band(Canvas& ci, float y0, float y1, Color c0, Color c1) {
  ci.fill_rect_vertical(Rect(0, y0, float(ShareCard::W), y1 - y0), c0, c1);
}

// The two sine weights add up to 1, so the crest stays within height of y: 860 with height 40 runs
// between 820 and 900.
void dune(Canvas& ci, float y, float height, float freq, float phase, Color col) {
  std::array<Vec2, 51> pts;
  for (int i = 0; i <= 48; ++i) {
    float x = float(ShareCard::W) * float(i) / 48;
    float crest = y - height * (0.6f * std::sin(x * freq + phase) + 0.4f * std::sin(x * freq * 2.3f + phase * 1.7f));
    pts[size_t(i)] = {x, crest};
  }
  // The two bottom corners close the shape. The light crest line below takes only the first 49
  // points, so it does not run around the picture's edge.
  pts[49] = {float(ShareCard::W), float(ShareCard::H)};
  pts[50] = {0.0f, float(ShareCard::H)};
  ci.polygon(pts, col);
  ci.polyline(std::span<const Vec2>(pts.data(), 49), col.lightened(0.25f), 4);
}

void clock_icon(Canvas& ci, Vec2 c) {
  ci.circle(c, 15, Ui::INK);
  ci.circle(c, 12, Color::rgb(0xFFE3A0));
  ci.line(c, c + Vec2(0.0f, -8.0f), Ui::INK, 3);
  ci.line(c, c + Vec2(6.0f, 2.0f), Ui::INK, 3);
}

}  // namespace

// ---------------------------------------------------------------- texts

std::string ShareCard::place_words(int64_t place, int64_t of) {
  // Places below 1 count as first. The first three have words of their own; from the fourth on
  // English gets an ordinal such as 4th, Arabic the bare number.
  place = std::max<int64_t>(1, place);
  std::string which;
  if (place <= 3) which = std::string(T::t(place == 1 ? "share_p1" : place == 2 ? "share_p2" : "share_p3"));
  else which = T::arabic() ? std::to_string(place) : english_ordinal(place);
  return T::f("share_place", which, of);
}

std::string ShareCard::headline(const Json& d) {
  std::string mode = mode_of(d);
  int64_t place = place_of(d);
  // Tested before the place, so a card of this mode carries the win headline whatever its place
  // says.
  if (mode == "gems") return std::string(T::t("ar_win"));
  if (place == 1) {
    if (mode == "squad") return std::string(T::t("ar_win"));
    if (mode == "duo") return std::string(T::t("ar_last_pair"));
    return std::string(T::t("ar_last_one"));
  }
  return place_words(place, of_of(d));
}

// Complements headline: on a first place the headline does not say the place, so the "last" and
// "squad" modes say it here, while for other places the headline already has it. In "duo" the
// mate's name takes this line if there is one.
std::string ShareCard::subline(const Json& d) {
  std::string mode = mode_of(d);
  int64_t place = place_of(d), of = of_of(d);
  if (mode == "gems")
    return qv::format("%s   ·   %d : %d", T::t("share_mode_gems"), score_at(d, 0), score_at(d, 1));
  if (mode == "squad") {
    std::string squads = T::f("share_squads", of);
    return place == 1 ? place_words(1, of) + std::string(JOIN) + squads : squads;
  }
  if (mode == "duo") {
    std::string mate = json_str(d, "mate", "");
    return mate.empty() ? std::string(T::t("ar_mode_duo")) : T::f("share_mode_duo", T::unit_name(mate));
  }
  return place == 1 ? place_words(1, of) : std::string(T::t("share_mode_last"));
}

std::array<ShareCard::Chip, 2> ShareCard::chips(const Json& d) {
  std::string mode = mode_of(d);
  // Each word agrees with the number drawn beside it.
  const int64_t ko = json_int(d, "kos", 0), gem = json_int(d, "gems", 0);
  std::string kos = std::to_string(ko), gems = std::to_string(gem);
  if (mode == "squad" || mode == "gems")
    return {{{"swords", kos, T::noun(ko, "n_ko")}, {"gem", gems, T::noun(gem, "n_gem")}}};
  // A negative time shows as 0:00. 125 seconds show as 2:05, and an hour as 60:00, since there is
  // no hours field.
  int64_t lasted = std::max<int64_t>(0, json_int(d, "lasted", 0));
  return {{{"swords", kos, T::noun(ko, "n_ko")},
           {"clock", qv::format("%d:%02d", lasted / 60, lasted % 60), std::string(T::t("share_lasted"))}}};
}

std::filesystem::path ShareCard::splash_path(std::string_view hero) {
  // The name becomes part of a file path, so only lower-case letters, digits and underscores pass,
  // at most 40 of them. Anything else, such as a slash or a dot, gives an empty path, and draw
  // then goes on without a picture.
  bool plain = !hero.empty() && hero.size() <= 40 &&
               std::all_of(hero.begin(), hero.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
  if (!plain) return {};
  return Ui::asset_dir() / "splash" / (std::string(hero) + ".png");
}

// ---------------------------------------------------------------- drawing

void ShareCard::draw(Canvas& ci) {
  const float Wf = float(W), Hf = float(H);
  const std::string hero = hero_of(info);
  if (!loaded_) {
    // Set before the attempt, so a missing picture is looked up and logged once per card although
    // draw runs again for later frames.
    loaded_ = true;
    auto path = splash_path(hero);
    std::error_code ec;
    if (!path.empty() && std::filesystem::exists(path, ec)) hero_ = Texture::load(path);
    if (!hero_) log::f("SHARE", "no splash picture for %s", hero);
  }

  // sky
  for (size_t i = 0; i + 1 < SKY.size(); ++i) band(ci, SKY[i].at * Hf, SKY[i + 1].at * Hf, SKY[i].col, SKY[i + 1].col);
  // The last colour stop is carried flat to the bottom edge.
  band(ci, SKY.back().at * Hf, Hf, SKY.back().col, SKY.back().col);

  // where the hero stands
  if (hero_ && hero_->width() > 0 && hero_->height() > 0) {
    FighterFaces::Face f = FighterFaces::face_of(hero);
    // Fits the picture into 960 by 760 with its proportions kept.
    float k = std::min(760.0f / float(hero_->height()), 960.0f / float(hero_->width()));
    float w = float(hero_->width()) * k, h = float(hero_->height()) * k;
    // Moves the picture half of the way that would centre the face. At w = 600 and f.x = 0.3, left
    // becomes 240 + 60 = 300 and the face lands at 480 instead of 420.
    float left = 540 - w / 2 + (0.5f - f.x) * w * 0.5f;
    // Keeps the picture between 40 and 1040. As w is at most 960, the right-hand limit is at least
    // 80 and cannot fall below the left one.
    left = std::max(40.0f, std::min(left, 1040 - w));
    hero_area_ = Rect(left, 1000 - h, w, h);
    face_ = hero_area_.pos() + Vec2(f.x * w, f.y * h);
  } else {
    // Without a picture the sun below still needs a face position, so fixed values stand in.
    hero_area_ = Rect(140, 300, 800, 720);
    face_ = {540.0f, 520.0f};
  }

  // sun
  Vec2 sun(0.55f * face_.x + 0.45f * 540, face_.y - 30);
  for (int i = 0; i < 24; ++i) {
    // Rays start every 15 degrees and are 7.5 degrees wide, so gaps and rays are equal.
    float a0 = 2 * m::PI_F * float(i) / 24 + 0.06f, a1 = a0 + 2 * m::PI_F / 48;
    Vec2 tri[3] = {sun, sun + Vec2(std::cos(a0), std::sin(a0)) * 1500.0, sun + Vec2(std::cos(a1), std::sin(a1)) * 1500.0};
    ci.polygon(tri, Color(1.0f, 0.86f, 0.55f, 0.07f));
  }
  TexturePtr glow = Ui::tex("glow");
  if (glow) {
    ci.image(glow, Rect(sun.x - 620, sun.y - 620, 1240, 1240), Color(1.0f, 0.7f, 0.35f, 0.75f));
    ci.image(glow, Rect(sun.x - 300, sun.y - 300, 600, 600), Color(1.0f, 0.92f, 0.6f, 0.9f));
  }
  ci.circle(sun, 150, Color(1.0f, 0.9f, 0.62f, 0.5f));
  ci.circle(sun, 120, Color(1.0f, 0.95f, 0.75f, 0.75f));

  // dunes, back to front
  dune(ci, 860, 40, 0.006f, 1.3f, Color::rgb(0xC9703F));
  dune(ci, 920, 46, 0.0045f, 4.0f, Color::rgb(0xA9532F));
  dune(ci, 990, 34, 0.0038f, 2.2f, Color::rgb(0x7A3A24));

  Ui::sparkles(ci, {540.0f, 620.0f}, {470.0f, 300.0f}, 7.3f, 22, Color(1.0f, 0.92f, 0.6f, 0.85f));

  if (hero_) {
    const Rect& a = hero_area_;
    if (glow) ci.image(glow, Rect(a.x + 0.05f * a.w, a.bottom() - 70, 0.9f * a.w, 120), Color(0.08f, 0.03f, 0.02f, 0.8f));
    ci.image(hero_, a);
  }

  // darkening
  band(ci, 890, 1030, DUSK.with_alpha(0), DUSK.with_alpha(0.93f));
  // Starts with the colour and opacity the band above ends on, so no seam shows at 1030.
  band(ci, 1030, Hf, DUSK.with_alpha(0.93f), Color(0.08f, 0.04f, 0.03f, 1));
  band(ci, 0, 300, Color(0.08f, 0.04f, 0.08f, 0.55f), Color(0.08f, 0.04f, 0.08f, 0));

  if (TexturePtr logo = Ui::tex(T::arabic() ? "logo" : "logo_en"); logo && logo->width() > 0) {
    float h = 700.0f * float(logo->height()) / float(logo->width());
    ci.image(logo, Rect((Wf - 700) / 2, 44, 700, h));
  }

  // Name and result come after the darkening bands, which would otherwise dim them.
  draw_name(ci);
  draw_result(ci);

  Ui::sadu(ci, Rect(22, Hf - 84, Wf - 44, 12));
  Ui::put(ci, Rect(0, Hf - 70, Wf, 50), SITE, 40, Ui::GOLD, 7, true, Ui::display());

  Ui::box(ci, Rect(16, 16, Wf - 32, Hf - 32), Color::clear(), 26, Ui::GOLD.with_alpha(0.85f), 6);
  Ui::box(ci, Rect(8, 8, Wf - 16, Hf - 16), Color::clear(), 32, Ui::INK, 6);
}

void ShareCard::draw_name(Canvas& ci) {
  FontPtr disp = Ui::display();
  std::string name = json_str(info, "name", "");
  // A name fitted to 500 px makes a plate of at most 620, under the 640 limit, so it keeps 60 px
  // on each side. Only a name still too wide at size 24 meets the limit.
  int px = fit(disp, name, 44, 24, 2, 500);
  float nw = disp && !name.empty() ? Ui::ink(disp, name, px).w : 0.0f;
  float pw = std::clamp(nw + 120, 380.0f, 640.0f);
  Rect plate((float(W) - pw) / 2, 952, pw, 74);
  Ui::shadow(ci, plate, 30, 6, 0.45f);
  Ui::box(ci, plate, Color::rgb(0x3B2A22), 30, Ui::GOLD, 5);
  Ui::put(ci, plate, name, px, Ui::CREAM, 6, false, disp);

  FontPtr body = Ui::font();
  std::string_view hero_name = T::unit_name(hero_of(info));
  float hw = body ? Ui::ink(body, hero_name, 20).w : 0.0f;
  float tw = std::max(220.0f, hw + 60);
  // Overlaps the plate by 10 px and is drawn after it, so it looks pinned to its lower edge.
  Rect tag((float(W) - tw) / 2, plate.bottom() - 10, tw, 34);
  Ui::box(ci, tag, Ui::GOLD, 14, Ui::INK, 3);
  Ui::put(ci, tag, hero_name, 20, Ui::INK, 0, false, body);
}

namespace {

// The box a text put centred in `band` inks, grown by its outline and, below,
// by the drop of its shadow (as Ui::put draws them).
Rect drawn_box(const FontPtr& f, std::string_view s, int px, const Rect& band, float outline, bool shadow) {
  Rect ink = Ui::ink(f, s, px);
  Rect at = ink.moved(band.center() - ink.center()).grown(outline);
  // The shadow lengthens the box downwards only: 9 px at size 100, and at least 2 px for small
  // text.
  if (shadow && outline > 0) at.h += std::max(2.0f, 0.09f * float(px));
  return at;
}

}  // namespace

// Measures the result texts without drawing them. draw_result puts the headline with the band and
// size found here, so both must use the same font, outline and shadow.
ShareCard::ResultLayout ShareCard::result_layout(const Json& data) {
  FontPtr disp = Ui::display(), body = Ui::font();
  const std::string head = headline(data);
  ResultLayout l;
  // Measured first, because the top of its ink limits how far down the headline may reach.
  l.sub_box = drawn_box(body, subline(data), 30, SUB_BAND, 0, false);
  // Centred by its ink box, a tall Arabic headline (dots and tails below the
  // line) reaches as far down as up, and the subline's ink rises into the
  // headline's band: the headline is centred and fitted whole in the band
  // above the subline's ink.
  const float floor = std::min(HEAD_BAND.bottom(), l.sub_box.y - 4);
  l.head_band = Rect(HEAD_BAND.x, HEAD_BAND.y, HEAD_BAND.w, floor - HEAD_BAND.y);
  l.head_px = 100;
  for (;;) {
    l.head_box = drawn_box(disp, head, l.head_px, l.head_band, HEAD_OUTLINE, true);
    // the shadow hangs below the centred box: lift the text by half of it
    const float lift = (l.head_box.bottom() - l.head_band.bottom()) - (l.head_band.y - l.head_box.y);
    if (lift > 0) {
      // The band moves along with the box, since the text is later centred in the band and has to
      // land where it was measured.
      l.head_band.y -= lift / 2;
      l.head_box.y -= lift / 2;
    }
    // The width is checked without the outline, the height with outline and shadow.
    const bool fits = l.head_box.w - 2 * HEAD_OUTLINE <= 940 && l.head_box.h <= floor - HEAD_BAND.y;
    // Sizes run 100, 96 and so on down to 48. The last one is kept even if the text still does not
    // fit.
    if (fits || l.head_px - 4 < 48) break;
    // Undoes the lift before the next size is measured; otherwise lifts would add up.
    l.head_band.y = HEAD_BAND.y;
    l.head_px -= 4;
  }
  return l;
}

void ShareCard::draw_result(Canvas& ci) {
  FontPtr disp = Ui::display(), body = Ui::font();
  // The same two cases in which headline picks win words instead of a place.
  const bool first = place_of(info) == 1 || mode_of(info) == "gems";
  const ResultLayout l = result_layout(info);
  if (first) Ui::halo(ci, {540.0f, 1110.0f}, 260, Color(1.0f, 0.8f, 0.3f, 0.12f), 0);
  Ui::put(ci, l.head_band, headline(info), l.head_px, first ? Ui::GOLD : Color::rgb(0xFFE3A0), HEAD_OUTLINE, true,
          disp);
  Ui::put(ci, SUB_BAND, subline(info), 30, Color::rgb(0xF4E4C8), 0, false, body);

  auto cs = chips(info);
  const bool ar = T::arabic();
  const float cw = 290, ch = 50, gap = 24, y = 1206;
  const float x0 = (float(W) - (2 * cw + gap)) / 2;
  for (size_t i = 0; i < 2; ++i) {
    const Chip& c = cs[i];
    // In Arabic the first chip stands on the right.
    float x = x0 + float(ar ? 1 - i : i) * (cw + gap);
    Rect r(x, y, cw, ch);
    Ui::box(ci, r, Color(1, 1, 1, 0.07f), 25, Ui::GOLD.with_alpha(0.5f), 2);
    // distances from the leading edge: left in English, right in Arabic
    auto from_lead = [&](float in, float w) { return ar ? Rect(x + cw - in - w, y, w, ch) : Rect(x + in, y, w, ch); };
    // A rectangle of zero width serves as a point, 32 px in from the leading edge in either
    // direction.
    Vec2 ic = from_lead(32, 0).pos() + Vec2(0.0f, ch / 2);
    if (c.icon == "swords") Ui::swords(ci, ic, 15);
    else if (c.icon == "gem") Ui::gem(ci, ic, 10);
    else clock_icon(ci, ic);
    Ui::put(ci, from_lead(52, 80), c.number, 30, Color::white(), 5, false, disp);
    Rect word = from_lead(128, cw - 128 - 12);
    // The word gets what is left of the chip, 290 - 128 - 12 = 150 px, and is fitted to 142.
    int wpx = fit(body, c.word, 22, 14, 1, word.w - 8);
    Ui::put(ci, word, c.word, wpx, Color::rgb(0xE8D8BC), 0, false, body);
  }
}

// ---------------------------------------------------------------- service

bool ShareCard::available() {
  DeviceServices& d = Device::get();
  // Only a phone running the game outside a browser is excluded; a phone's browser counts as web.
  return d.is_web() || !d.is_phone();
}

Image ShareCard::draw_image(ShareCard& card) {
  // When set, render_with replaces the whole drawing and sees only the card's data.
  if (render_with) return render_with(card.info);
  OffscreenOptions opt;
  opt.clear = Color::black();
  opt.alpha = false;
  return render_canvas(W, H, [&](Canvas& ci) { card.draw(ci); }, opt);
}

void ShareCard::View::process(double) {
  if (!updating) return;
  picture_ = draw_image(card);
  ++frames_;
  // Emitted after picture_ is stored, so listeners can read the frame just drawn.
  drawn.emit();
}

namespace {

// A host outside the tree has no loop of its own, and the completion still needs one to resolve
// on.
FrameLoop& loop_of(const Node& host) { return host.in_tree() ? host.tree()->loop() : FrameLoop::main(); }

// The picture once the second frame is drawn, if the view is still there.
void read_back(std::weak_ptr<ShareCard::View> weak, Promise<Image> done) {
  auto v = weak.lock();
  if (!v || !v->in_tree()) {
    done.resolve({});
    return;
  }
  // Stops further drawing before the picture is taken. The image is fetched ahead of queue_free,
  // and the locked pointer keeps the view alive until this function returns.
  v->updating = false;
  Image img = v->picture();
  v->queue_free();
  if (img.empty()) log::line("SHARE", "the card could not be rendered");
  else if (img.channels != 3) img = img.to_rgb();
  done.resolve(std::move(img));
}

}  // namespace

// Adds a view to the host, waits for two drawn signals in a row and lets read_back collect the
// picture. Failures arrive as an empty image: host not in the tree, view gone early, or nothing
// rendered.
Completion<Image> ShareCard::render(Node& host, const Json& data) {
  FrameLoop& loop = loop_of(host);
  Promise<Image> done(loop);
  if (!host.in_tree()) {
    log::line("SHARE", "no render: the host is not in the scene tree");
    done.resolve({});
    return done.completion();
  }
  auto view = host.add<View>(data);
  // The callbacks hold the view weakly, so waiting for a frame does not keep it alive after the
  // host has let go of it.
  std::weak_ptr<View> weak = view;
  // Gone before its picture was read (the host left the tree): nothing.
  view->tree_exiting.connect([done]() mutable { done.resolve({}); });
  FrameLoop* lp = &loop;
  next_emit(view->drawn, loop).then([weak, done, lp]() mutable {
    auto v = weak.lock();
    if (!v || !v->in_tree()) {
      done.resolve({});
      return;
    }
    next_emit(v->drawn, *lp).then([weak, done] { read_back(weak, done); });
  });
  return done.completion();
}

// The language is part of the key because the texts are drawn into the picture: after a language
// switch the same result needs a new one.
std::string ShareCard::cache_key(const Json& data) { return json_dump(data) + (T::arabic() ? "ar" : "en"); }
const std::string& ShareCard::cached_key() { return st().key; }
const std::string& ShareCard::cached_png() { return st().png; }
void ShareCard::_store(std::string key, std::string png) {
  st().key = std::move(key);
  st().png = std::move(png);
}
void ShareCard::clear_cache() { _store({}, {}); }
bool ShareCard::busy() { return st().busy; }
bool ShareCard::sharing() { return st().sharing; }

// Resolves true once the cache holds this data's picture. While another render runs it answers
// false at once, even if that render is for the same data; deliver_when_free exists to wait that
// out.
Completion<bool> ShareCard::prepare(Node& host, const Json& data) {
  State& s = st();
  FrameLoop& loop = loop_of(host);
  std::string key = cache_key(data);
  if (key == s.key && !s.png.empty()) return Completion<bool>::ready(loop, true);
  if (s.busy) return Completion<bool>::ready(loop, false);
  s.busy = true;
  Promise<bool> done(loop);
  render(host, data).then([key, done](const Image& img) mutable {
    State& s = st();
    // Cleared before done resolves, so whoever that wakes can start a render of its own.
    s.busy = false;
    std::string png = img.empty() ? std::string() : encode_png(img);
    if (!png.empty()) _store(key, std::move(png));
    // A failed render leaves the earlier picture in the cache, so the key is compared as well.
    done.resolve(!s.png.empty() && s.key == key);
  });
  return done.completion();
}

namespace {

// Waits while a render is under way, one frame at a time, then delivers.
void deliver_when_free(std::weak_ptr<Node> host, Json data, FrameLoop* loop, Promise<std::string> done) {
  // Checks again through the loop instead of blocking. The data travels by value and the host
  // weakly, as both may be gone by the time the render ends.
  if (st().busy) {
    loop->after(0).then([host, data, loop, done] { deliver_when_free(host, data, loop, done); });
    return;
  }
  auto h = host.lock();
  if (!h) {
    // Each way out has to clear this flag; left set, every later share would answer "busy".
    st().sharing = false;
    done.resolve("");
    return;
  }
  ShareCard::_deliver(*h, data).then([done](const std::string& out) mutable {
    st().sharing = false;
    done.resolve(out);
  });
}

}  // namespace

// Resolves with "busy" while an earlier share is unfinished, with an empty string if the host is
// gone or there is no picture, and otherwise with the word from share_file. The host must be held
// by a shared pointer for the weak reference to work.
Completion<std::string> ShareCard::share(Node& host, const Json& data) {
  State& s = st();
  FrameLoop& loop = loop_of(host);
  if (s.sharing) return Completion<std::string>::ready(loop, "busy");
  s.sharing = true;
  Promise<std::string> done(loop);
  deliver_when_free(host.weak_from_this(), data, &loop, done);
  return done.completion();
}

std::string ShareCard::file_name(int64_t local_seconds) {
  // Rounds down for times before 1970: -1 gives day -1 and second 86399, so the name reads
  // 1969-12-31_23-59-59.
  int64_t days = local_seconds >= 0 ? local_seconds / 86400 : (local_seconds - 86399) / 86400;
  int64_t sec = local_seconds - days * 86400;
  int64_t y = 0;
  int m = 0, d = 0;
  civil(days, y, m, d);
  return qv::format("talvek_%04d-%02d-%02d_%02d-%02d-%02d.png", y, m, d, sec / 3600, (sec / 60) % 60, sec % 60);
}

Completion<std::string> ShareCard::_deliver(Node& host, const Json& data) {
  State& s = st();
  FrameLoop& loop = loop_of(host);
  const std::string key = cache_key(data);
  if (s.key == key && !s.png.empty()) return Completion<std::string>::ready(loop, deliver_cached());
  Promise<std::string> done(loop);
  // The flag from prepare is ignored; what counts is whether the cache now holds this key.
  prepare(host, data).then([key, done](bool) mutable {
    // still no picture for this data (the render failed): nothing, silently
    State& s = st();
    done.resolve(s.key == key && !s.png.empty() ? deliver_cached() : std::string());
  });
  return done.completion();
}

// Needs a picture in the cache; both calls in _deliver check that first. Words other than the
// three handled here are returned without a toast.
std::string ShareCard::deliver_cached() {
  State& s = st();
  const std::string name = file_name(clock::unix_now() + clock::local_offset());
  const Shared out = share_file(s.png, name, "image/png", T::f("share_text", SITE));
  if (out.word == "saved") {
    log::f("SHARE", "saved %s", out.path.string());
    say(T::t("share_saved"), saved_words(out.path));
  } else if (out.word == "downloaded") {
    say(T::t("share_downloaded"), "");
  } else if (out.word == "failed") {
    say(T::t("share_failed"), "");
  }
  return out.word;
}

// ---------------------------------------------------------------- toast and button

std::string ShareCard::saved_words(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::path pictures = Device::get().pictures_dir();
  // Compares the folders themselves, not their spelling, so a link or a relative path still
  // matches. If the comparison fails, the toast names the game's own folder.
  const bool in_pictures = !pictures.empty() && std::filesystem::equivalent(path.parent_path(), pictures, ec) && !ec;
  return std::string(T::t(in_pictures ? "share_in_pictures" : "share_in_game"));
}

// Replaces the toast on show and starts its age again. A line that is an absolute path is turned
// into words, so no raw path reaches the screen.
void ShareCard::say(std::string_view title, std::string_view line) {
  State& s = st();
  s.has_toast = true;
  const std::filesystem::path p(line);
  s.toast = {std::string(title), p.is_absolute() ? saved_words(p) : std::string(line), 0};
}

void ShareCard::hush() { st().has_toast = false; }

void ShareCard::tick(double dt) {
  State& s = st();
  if (!s.has_toast) return;
  s.toast.age += dt;
  if (s.toast.age > TOAST_LIFE) s.has_toast = false;
}

// Points into the shared state: the next say overwrites what it shows, so fetch it anew each
// frame.
const ShareCard::Toast* ShareCard::toast() { return st().has_toast ? &st().toast : nullptr; }

Rect ShareCard::toast_box(Vec2 screen, Vec2 at) {
  const Toast* t = toast();
  if (!t) return {};
  FontPtr title_font = Ui::font(), line_font = Ui::font(700);
  float tw = title_font ? Ui::ink(title_font, t->title, 22).w : 0.0f;
  float lw = line_font && !t->line.empty() ? Ui::ink(line_font, t->line, 16).w : 0.0f;
  float w = std::min(std::max(tw, lw) + 70, screen.x - 40);
  // std::clamp needs an upper limit no lower than the lower one. At the widest box, screen.x - 40,
  // both are 20.
  float left = std::clamp(at.x - w / 2, 20.0f, std::max(20.0f, screen.x - 20 - w));
  return Rect(left, at.y, w, t->line.empty() ? 56.0f : 78.0f);
}

void ShareCard::draw_toast(Canvas& ci, Vec2 screen, Vec2 at) {
  const Toast* t = toast();
  if (!t) return;
  float a = float(t->age);
  // Fades in over 0.2 s and out over the last third of a second before 4.5 s: age 0.1 gives 0.5,
  // age 4.3 gives 0.6.
  float op = std::clamp(5 * a, 0.0f, 1.0f) * std::clamp(3 * (4.5f - a), 0.0f, 1.0f);
  FontPtr title_font = Ui::font(), line_font = Ui::font(700);
  // It rises into its box as it comes.
  Rect r = toast_box(screen, at).moved({0.0f, (1 - Ui::back(a / 0.3f)) * 24});
  const float left = r.x, top = r.y, w = r.w;
  Ui::box(ci, r.moved({0.0f, 5.0f}), Color(0, 0, 0, 0.3f * op), 18, Ui::INK, 0);
  Ui::box(ci, r, Color(0.16f, 0.1f, 0.07f, 0.94f * op), 18, Ui::GOLD.with_alpha(op), 3);
  Ui::put(ci, Rect(left, top + 6, w, 40), t->title, 22, Ui::CREAM.with_alpha(op), 0, false, title_font);
  if (!t->line.empty())
    Ui::put(ci, Rect(left + 16, top + 42, w - 32, 26), t->line, 16, Color::rgb(0xFFD88A).with_alpha(op), 0, false,
            line_font);
}

bool ShareCard::button(Canvas& ci, int id, const Rect& r, int px, Color col) {
  const bool pressed = Ui::button(ci, id, r, col);
  // Mark and word are placed on the button's face as it stands now, so they move with it while it
  // is held.
  Rect f = Ui::face(r, ci.held(id));
  FontPtr disp = Ui::display();
  std::string_view word = T::t("share");
  float tw = disp ? Ui::ink(disp, word, px).w : 0.0f;
  float mw = 0.9f * float(px), gap = 12;
  // Centres word, gap and mark as one group. The mark leads, which puts it left of the word in
  // English and right of it in Arabic.
  float x0 = f.center().x - (tw + gap + mw) / 2;
  const bool ar = T::arabic();
  float wx = ar ? x0 : x0 + mw + gap;
  float mx = ar ? x0 + tw + gap + mw / 2 : x0 + mw / 2;
  Ui::put(ci, Rect(wx, f.y, tw, f.h), word, px, Color::white(), float(std::max(3, px / 6)), true, disp);
  share_mark(ci, {mx, f.center().y}, 0.45f * float(px), Color::white());
  return pressed;
}

void ShareCard::share_mark(Canvas& ci, Vec2 c, float s, Color col) {
  Vec2 a = c + Vec2(-0.62f * s, 0.0f), b = c + Vec2(0.62f * s, -0.66f * s), d = c + Vec2(0.62f * s, 0.66f * s);
  auto pass = [&](Color k, float lw, float dr) {
    ci.line(a, b, k, lw);
    ci.line(a, d, k, lw);
    for (Vec2 p : {a, b, d}) ci.circle(p, dr, k);
  };
  // The whole dark pass comes first. Outlining line by line would leave dark edges across the
  // joints.
  pass(Ui::INK, 0.42f * s, 0.36f * s);
  pass(col, 0.18f * s, 0.24f * s);
}

}  // namespace qv
