// The fighter page's skins tab: a turning 3D preview of the picked look beside
// a grid of the default look and the fighter's three skins, and under the grid
// the action bar that wears, buys or tries the picked look.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>
#include <tuple>

#include "core/qmath.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "game/skin_rules.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx/gl.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "view/art/art.hpp"
#include "view/art/skin_data.hpp"
#include "view/art/skin_stage.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/menu/yard.hpp"

namespace qv {

namespace {

constexpr float PREVIEW_W = 400, BAR_H = 78, GAP = 12;
constexpr Color NOTE = pal::BROWN_700, HEAD_RED = pal::RED_540, PEARL_BAR = pal::PINK_310,
                SHUT = pal::VIOLET_630;

// The clamp keeps a rarity outside 0 to 3 from indexing past the table. Entry 0 doubles as the
// colour of the default look, which callers pass as rarity 0.
Color rarity_col(int r) { return Art::color(SkinStage::RARITY[size_t(std::clamp(r, 0, 3))]); }

// The default look and the fighter's skins in table order; null for a
// fighter the skin table does not hold.
const SkinData::Fighter* skins_of(std::string_view id) {
  // The result points into the skin table itself, not at a copy, so callers lean on the table
  // outliving the frame.
  for (const auto& f : SkinData::SKINS())
    if (f.id == id) return &f;
  return nullptr;
}

// Grid index 0 is the default look, whose key is the empty string, and index i is skin i - 1. With
// three skins, 3 gives the last one and 4 gives an empty key, so an index left over from a longer
// list reads as the default look.
std::string_view key_at(const SkinData::Fighter* f, int i) {
  if (i <= 0 || !f || i > int(f->skins.size())) return "";
  return f->skins[size_t(i - 1)].id;
}

bool fighter_unlocked(std::string_view id) {
  return json_bool(json_obj(json_obj(Profile::data, "fighters"), id), "unlocked");
}

// A null skin stands for the default look. The view returned for a skin points into the skin's own
// strings, so the entry must outlive it.
std::string_view look_name(const SkinData::Skin* s) {
  if (!s) return T::t("skin_own");
  return T::arabic() ? std::string_view(s->ar) : std::string_view(s->en);
}

// The card's rounded body as a convex outline (clockwise on screen).
using Outline = std::array<Vec2, 28>;
Outline outline_of(const Rect& r, float radius) {
  Outline out{};
  // A radius above half a side would make the corner arcs cross and the outline stop being convex,
  // which fill_clipped depends on.
  radius = std::min({radius, r.w / 2, r.h / 2});
  const Vec2 cs[] = {{r.right() - radius, r.y + radius}, {r.right() - radius, r.bottom() - radius},
                     {r.x + radius, r.bottom() - radius}, {r.x + radius, r.y + radius}};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 7; ++i) {
      // Each corner is a quarter turn in six steps of 15 degrees. Corner 0 (top right) runs from
      // -90 to 0 degrees, corner 1 from 0 to 90, and so on. The straight sides come from joining
      // the last point of one arc to the first of the next.
      const float a = -m::PI_F / 2 + float(k) * m::PI_F / 2 + float(i) * (m::PI_F / 2) / 6;
      out[size_t(k * 7 + i)] = cs[k] + Vec2(std::cos(a), std::sin(a)) * radius;
    }
  return out;
}

// `poly` cut to the convex `shape` and filled; scratch arrays instead of
// vectors, since every open card draws a dozen of these each frame.
void fill_clipped(Canvas& ci, std::span<const Vec2> poly, const Outline& shape, Color colour) {
  // Cutting a convex polygon by one line adds at most one corner, so a wedge of 3 points cut by
  // the 28 edges ends with at most 31, well under this limit.
  static constexpr size_t CAP = 64;
  std::array<Vec2, CAP> a{}, b{};
  size_t n = std::min(poly.size(), CAP);
  std::copy_n(poly.begin(), n, a.begin());
  // The polygon is cut by one edge of the shape at a time, and what survives one edge is the input
  // for the next. The loop ends early once nothing is left.
  for (size_t i = 0; i < shape.size() && n > 0; ++i) {
    const Vec2 p0 = shape[i], p1 = shape[(i + 1) % shape.size()], e = p1 - p0;
    // Positive on the inner side of the edge. For the top edge, which runs to the right, this is
    // e.x * (p.y - p0.y), above zero for points below it. The sign holds for a clockwise outline
    // only; reversed points would keep the outside.
    auto side = [&](Vec2 p) { return e.x * (p.y - p0.y) - e.y * (p.x - p0.x); };
    size_t m = 0;
    // One step can write two points, a kept corner and a crossing, so the loop stops while two
    // slots are still free.
    for (size_t j = 0; j < n && m + 2 <= CAP; ++j) {
      const Vec2 p = a[j], q = a[(j + 1) % n];
      const float sp = side(p), sq = side(q);
      if (sp >= 0) b[m++] = p;
      // The crossing lies at sp / (sp - sq) of the way from p to q: with sp = 3 and sq = -1 that
      // is 3/4. This runs only when the two fall on different sides, so the divisor is never zero.
      if ((sp >= 0) != (sq >= 0)) b[m++] = p + (q - p) * (sp / (sp - sq));
    }
    a = b;
    n = m;
  }
  if (n >= 3) ci.polygon(std::span<const Vec2>(a.data(), n), colour);
}

void feel_card() {
  Settings::feel("card");
  Sfx::play("card", -4);
}

// A button's face that only shows a state: drawn, never a target.
void face_only(Canvas& ci, const Rect& r, std::string_view text, Color colour, int px = 24) {
  Ui::nine(ci, Ui::button_art(colour), r);
  Ui::put(ci, Ui::face(r), text, MenuUi::_fit_px(text, px, 12, r.w - 16), Color::white(), 4);
}

// Text and a pearl side by side, in reading order, centred in `face`.
void pearl_label(Canvas& ci, const Rect& face, std::string_view text, int px, Color col) {
  FontPtr f = Ui::font_for(px);
  // Without a font the text can't be measured or centred, so the pearl is left out as well.
  if (!f) return;
  const float tw = text_width(*f, text, px), icon = px * 1.05f, total = icon + 8 + tw;
  const float x = face.center().x - total / 2;
  const bool ar = T::arabic();
  // Arabic swaps the two: the pearl takes the right end of the centred run and the text starts at
  // its left end.
  const float ix = ar ? x + total - icon / 2 : x + icon / 2, tx = ar ? x : x + icon + 8;
  Ui::gem(ci, {ix, face.center().y}, icon / 2);
  Ui::put(ci, {tx, face.y, tw, face.h}, text, px, col, 3);
}

}  // namespace

MenuSkins::MenuSkins(MenuUi& ui) : ui(ui) {}

// A rewalk_test hook, when set, replaces the real call. Otherwise the request reaches the menu
// only if it really is a Menu; with another menu or none, nothing happens.
void MenuSkins::_rewalk(const std::string& id) {
  if (rewalk_test) rewalk_test(id);
  else if (auto* yard = dynamic_cast<Menu*>(ui.menu)) yard->rewalk(id);
}

// The stage exists only after the preview has been drawn once, hence the null check. Tab 1 of the
// fighter panel is the one place where it keeps running.
void MenuSkins::_skin_rest_unless_shown() {
  if (stage && !(ui._panel == "fighter" && ui.nav.fighter_tab == 1)) stage->rest();
}

// Runs each frame. The pick is checked against this fighter first, because the preview, the cards
// and the bar all read ui.nav.skin_pick afterwards and must agree on it.
void MenuSkins::_draw_skins_tab(Canvas& ci, const Rect& area) {
  const std::string& id = ui._fighter_id;
  const SkinData::Fighter* fs = skins_of(id);
  const int n = 1 + (fs ? int(fs->skins.size()) : 0);
  // A pick left over from another fighter (the arrows) falls back to the default look.
  bool known = ui.nav.skin_pick.empty();
  for (int i = 1; i < n && !known; ++i) known = key_at(fs, i) == ui.nav.skin_pick;
  if (!known) ui.nav.skin_pick.clear();
  const SkinData::Skin* picked = ui.nav.skin_pick.empty() ? nullptr : SkinData::find(id, ui.nav.skin_pick);
  const int rarity = picked ? picked->rarity : 0;
  // The default look is never hidden; a skin is hidden until Profile reports it open.
  const bool hidden = picked && !Profile::skin_open(id, ui.nav.skin_pick);
  const bool rtl = T::arabic();

  // The preview column
  const Rect prev = rtl ? Rect{area.right() - PREVIEW_W, area.y, PREVIEW_W, area.h} : Rect{area.x, area.y, PREVIEW_W, area.h};
  _skin_preview(ci, prev, id, ui.nav.skin_pick, rarity, hidden);

  // The grid, two columns from the reading start, above the action bar
  const float gw = area.w - PREVIEW_W - 18, gx = rtl ? area.x : area.x + PREVIEW_W + 18;
  const Rect grid{gx, area.y, gw, area.h - BAR_H - GAP};
  // Rounds up, so the default look plus three skins gives 2 rows and a fighter without skins still
  // gives 1. The row count is a divisor below and must not reach zero.
  const int rows = (n + 1) / 2;
  const float cw = (gw - GAP) / 2, ch = (grid.h - GAP * float(rows - 1)) / float(rows);
  const std::string worn = Profile::skin_on(id);
  cards.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    const std::string_view key = key_at(fs, i);
    const SkinData::Skin* s = i == 0 ? nullptr : &fs->skins[size_t(i - 1)];
    const int col = i % 2, row = i / 2;
    const float x = rtl ? grid.right() - cw - float(col) * (cw + GAP) : grid.x + float(col) * (cw + GAP);
    const Rect r{x, grid.y + float(row) * (ch + GAP), cw, ch};
    // The default look counts as open and owned without asking Profile, which is queried only with
    // real skin keys.
    const bool open = i == 0 || Profile::skin_open(id, key);
    const bool mine = i == 0 || Profile::skin_owned(id, key);
    TexturePtr pic;
    if (i == 0) {
      if (auto it = ui.splash.find(id); it != ui.splash.end()) pic = it->second;
    } else {
      pic = ui._skin_tex(id, key);
    }
    // The key is a view with no promised terminator, so its length is passed along. The click
    // handler below builds the same name for ui._bumps, so the two spellings must stay alike.
    std::snprintf(ui.buf_, sizeof ui.buf_, "skin_%.*s", int(key.size()), key.data());
    ui._stagger(ci, i, r.center(), ui.buf_);
    _skin_card(ci, r, id, key, s ? s->rarity : 0, look_name(s), open, mine, key == ui.nav.skin_pick, key == worn, pic, rtl, i);
    cards[size_t(i)] = {std::string(key), r};
    // The handler keeps the index, not the key, and looks up the fighter again when it runs.
    // Pressing the card already picked returns early, so the sound and the analytics event come
    // once per change of pick.
    ui._hit(r, [this, i] {
      const SkinData::Fighter* f = skins_of(ui._fighter_id);
      const std::string_view k = key_at(f, i);
      if (k == ui.nav.skin_pick) return;
      ui.nav.skin_pick = std::string(k);
      // Comes after the new pick is stored, because the name is built from it.
      ui._bumps["skin_" + ui.nav.skin_pick] = 0;
      feel_card();
      Analytics::log_event("skin_view", Json{{"fighter", ui._fighter_id}, {"skin", ui.nav.skin_pick}});
    });
  }
  ui._tf(ci, ui._pm);

  // The action bar
  _skin_bar(ci, {gx, area.bottom() - BAR_H, gw, BAR_H}, id, ui.nav.skin_pick);
}

// Draws the frame, hands the look to the 3D stage, advances it, then paints the stage's texture
// into the box with the title on top. It also leaves the inner box in rect, where _skin_buy
// centres its burst.
void MenuSkins::_skin_preview(Canvas& ci, const Rect& box, std::string_view id, std::string_view pick, int rarity,
                           bool hidden) {
  ui._tf(ci, ui._pm);
  const Color tone = rarity_col(rarity).darkened(0.2f);
  Ui::shadow(ci, box, 22, 8, 0.4f);
  ci.round_box(box, 22, tone, MenuUi::INK, 4);
  const Rect in = box.grown(-8);
  // The stage is made on the first draw and then kept, so later frames only change what it shows.
  if (!stage) {
    stage = std::make_shared<SkinStage>();
    // The lobby renders it with the rest of its scene; without one it is drawn here.
    if (auto* yard = dynamic_cast<Menu*>(ui.menu)) yard->add_child_deferred(stage->view);
  }
  // The flag keeps the turn handler from being assigned again every frame; once something clears
  // it, the next draw installs the handler anew. The handler tests the stage when called, not when
  // made.
  if (!ui.nav.skin_up) {
    turn = [this](float dx) {
      if (stage) stage->turn(dx);
    };
    ui.nav.skin_up = true;
  }
  stage->show_skin(id, pick, hidden);
  // A press on the preview zeroes the menu's idle clock; the stage follows it.
  if (idle < stage->idle) stage->idle = idle;
  stage->tick(ui._dt);
  // Copied back after the tick so both clocks match. On the next frame the comparison above then
  // holds only if something lowered idle in between.
  idle = stage->idle;
  // Rendered on the next frame only: a tab that stops being drawn stops the stage.
  stage->view->update = Viewport3D::Update::Once;
  // A view with no parent has nobody else to render it, and rendering needs a GL context. Without
  // one the texture test below decides what is painted.
  if (!stage->view->parent() && gl::has_context()) stage->view->render();
  rect = in;

  ci.push_clip(in);
  ci.fill_rect_vertical(in, tone.lightened(0.15f), tone.darkened(0.35f));
  // Until there is a texture with a real size, the gradient alone fills the box.
  if (TexturePtr t = stage->view->texture(); t && t->width() > 0 && t->height() > 0) {
    const float W = float(t->width()), H = float(t->height());
    // The larger ratio makes the picture cover the box, and the overflow is cropped from the
    // source. A box of 384 by 600 and a texture of 512 by 512 give max(0.75, 1.17), so the full
    // height and about 328 of the 512 columns are shown.
    const float k = std::max(in.w / W, in.h / H);
    const float rw = in.w / k, rh = in.h / k;
    // The crop is centred at 42% of the texture's height and held inside it: with H = 1000 and rh
    // = 600 it starts at 420 - 300 = 120.
    const float ry = std::clamp(0.42f * H - rh / 2, 0.0f, H - rh);
    ci.image(t, in, Color::white(), {(W - rw) / 2, ry, rw, rh});
  }
  ci.pop_clip();
  if (hidden) ui._lock(ci, {in.center().x, in.y + in.h * 0.55f}, 110);

  // The title: the look's name, and a tier chip for a skin.
  const SkinData::Skin* s = pick.empty() ? nullptr : SkinData::find(id, pick);
  const std::string_view name = look_name(s);
  const int px = ui._fit_px(name, 30, 18, in.w - 24);
  Ui::put(ci, {in.x + 12, in.y + 10, in.w - 24, 40}, name, px, Color::white(), 5, true, Ui::display());
  if (s) {
    // The chip exists only for skins, so the tier is clamped from 1, unlike the colour index,
    // which has an entry 0.
    std::snprintf(ui.buf_, sizeof ui.buf_, "skin_tier%d", std::clamp(s->rarity, 1, 3));
    const std::string_view tier = T::t(ui.buf_);
    FontPtr f = Ui::font(800);
    const float tw = (f ? text_width(*f, tier, 16) : 80) + 28;
    const Rect chip{in.center().x - tw / 2, in.y + 54, tw, 28};
    ci.round_box(chip, 14, rarity_col(s->rarity), MenuUi::INK, 3);
    Ui::put(ci, chip, tier, 16, Color::white(), 3);
  }
  // Left alone it turns by itself: the hint that it can be turned by hand.
  if (stage->idle > SkinStage::IDLE_AFTER) {
    // The hint pulses between alpha 0.1 and 1.
    const float a = 0.55f + 0.45f * std::sin(4 * ui._clock);
    const Vec2 c{in.center().x, in.bottom() - 34};
    for (int side : {-1, 1}) {
      const Vec2 o{c.x + side * 62.0f, c.y};
      // The right arc mirrors the left: 27 to 279 degrees on one side, 153 to -99 on the other.
      // The arrowhead sits at a1, and because the right arc runs backwards the ends are sorted
      // with min and max before drawing.
      const float a0 = side < 0 ? m::PI_F * 0.15f : m::PI_F * 0.85f, a1 = side < 0 ? m::PI_F * 1.55f : -m::PI_F * 0.55f;
      ci.arc(o, 17, std::min(a0, a1), std::max(a0, a1), MenuUi::INK.with_alpha(a), 8);
      ci.arc(o, 17, std::min(a0, a1), std::max(a0, a1), Color(1, 1, 1, a), 4);
      const float e = a1;
      const Vec2 tip = o + Vec2(std::cos(e), std::sin(e)) * 17.0f;
      // The tangent at the arc's end, flipped for the right arc because its angle falls, so both
      // heads point the way their arc travels.
      const Vec2 along = Vec2(-std::sin(e), std::cos(e)) * float(side < 0 ? 1 : -1);
      const Vec2 across{std::cos(e), std::sin(e)};
      const std::array<Vec2, 3> head = {tip + along * 10.0f, tip + across * 8.0f, tip - across * 8.0f};
      ci.polygon(head, Color(1, 1, 1, a));
    }
  }
}

// Paints one card from back to front and registers no target; the caller does that. The index i
// only shifts the phase of the animations, so neighbouring cards do not move in step.
void MenuSkins::_skin_card(Canvas& ci, const Rect& r, std::string_view id, std::string_view sk, int rarity,
                        std::string_view name, bool open, bool mine, bool on, bool worn, const TexturePtr& pic, bool rtl,
                        int i) {
  const int rr = std::clamp(rarity, 0, 3);
  const Color col = open ? rarity_col(rr) : SHUT;
  // The frame and the gradient body
  Ui::shadow(ci, r, 22, 6, 0.35f);
  ci.fill_round_rect(r, 22, MenuUi::INK);
  const Rect inner = r.grown(-4);
  ci.fill_round_rect(inner, 19, open ? col.lightened(0.1f) : pal::VIOLET_710);
  const Rect body = r.grown(-9);
  const Outline shape = outline_of(body, 14);
  {
    const Color top = open ? col.lightened(0.25f) : pal::GREY_810;
    const Color foot = open ? col.darkened(0.55f) : pal::GREY_880;
    std::array<Color, std::tuple_size_v<Outline>> cs{};
    // Each outline point gets its colour from its height: 0 at the top of the body gives the light
    // tone, 1 at the bottom the dark one. The divisor is kept at 1 or more for a body with no
    // height.
    for (size_t k = 0; k < shape.size(); ++k) cs[k] = top.blend(foot, (shape[k].y - body.y) / std::max(1.0f, body.h));
    ci.polygon(shape, cs);
    ci.fill_round_rect({body.x + 6, body.y + 4, body.w - 12, body.h / 3 - 4}, 12, Color(1, 1, 1, 0.07f));
  }
  // The picture at the reading start, the text on the other side
  const float pw = std::min(r.h - 16, 0.52f * r.w), ph = r.h - 16;
  const Rect pa = rtl ? Rect{r.right() - 8 - pw, r.y + 8, pw, ph} : Rect{r.x + 8, r.y + 8, pw, ph};
  // On a card 300 wide with a picture 156 wide, the text gets 300 - 156 - 30 = 114, which leaves 8
  // to the picture and 14 to the card's edge in either direction.
  const Rect ta = rtl ? Rect{r.x + 14, r.y + 10, r.w - pw - 30, r.h - 20} : Rect{pa.right() + 8, r.y + 10, r.w - pw - 30, r.h - 20};
  const Vec2 pc = pa.center();
  // Turning wedges and a halo behind an open look
  if (open) {
    static constexpr std::array<float, 4> WEDGE = {0.08f, 0.14f, 0.17f, 0.22f}, HALO = {0.14f, 0.3f, 0.32f, 0.38f};
    const float turn = ui._clock * (rr == 3 ? 0.45f : 0.25f) + 0.7f * float(i);
    const float reach = std::max(r.w, r.h);
    // Ten wedges stand 36 degrees apart and each is about 15 wide, leaving dark gaps between the
    // rays. They reach past the card, so they are cut to its outline.
    for (int k = 0; k < 10; ++k) {
      const float a = turn + float(k) * 2 * m::PI_F / 10;
      const std::array<Vec2, 3> wedge = {pc, pc + Vec2(std::cos(a - 0.13f), std::sin(a - 0.13f)) * reach,
                                         pc + Vec2(std::cos(a + 0.13f), std::sin(a + 0.13f)) * reach};
      fill_clipped(ci, wedge, shape, Color(1, 1, 1, WEDGE[size_t(rr)]));
    }
    // Two discs at half strength overlap, which makes the centre of the halo brighter than its
    // rim.
    ci.circle(pc, 0.46f * ph, Color(1, 1, 1, HALO[size_t(rr)] * 0.5f));
    ci.circle(pc, 0.3f * ph, Color(1, 1, 1, HALO[size_t(rr)] * 0.5f));
  }
  // The figure on a flattened shadow, a silhouette while shut
  {
    std::array<Vec2, 18> foot{};
    for (size_t k = 0; k < foot.size(); ++k) {
      const float a = float(k) * 2 * m::PI_F / float(foot.size());
      foot[k] = {pc.x + std::cos(a) * pw * 0.36f, pa.bottom() - 8 + std::sin(a) * 9};
    }
    ci.polygon(foot, Color(0, 0, 0, 0.3f));
  }
  if (pic && pic->width() > 0 && pic->height() > 0) {
    const float W = float(pic->width()), H = float(pic->height());
    // The height sets the scale and the width is cropped equally on both sides if it overflows.
    // With pw = 156, ph = 164 and a 512 square picture, k is 0.328 and about 494 of the 512
    // columns are kept.
    const float k = (ph + 4) / H, vis = std::min(W, (pw + 6) / k);
    const float dw = vis * k;
    const Color tint = open ? Color::white() : Color(0.07f, 0.06f, 0.1f, 0.92f);
    ci.image(pic, {pc.x - dw / 2, pa.bottom() - (ph + 4), dw, ph + 4}, tint, {(W - vis) / 2, 0, vis, H});
  }
  // The shine band and the sparkles of the rarer looks
  if (open && rr >= 1) {
    // One sweep takes five seconds. On a card 300 by 180 the band's x runs from 120 left of the
    // card to 540, so the band is off the card at both ends and its jump back is not seen.
    const float ph5 = std::fmod(ui._clock / 5.0f + 0.27f * float(i), 1.0f);
    const float x = r.x - r.w * 0.4f + ph5 * r.w * 2.2f;
    const std::array<Vec2, 4> band = {Vec2{x, r.y}, Vec2{x + 46, r.y}, Vec2{x + 46 - r.h * 0.5f, r.bottom()},
                                      Vec2{x - r.h * 0.5f, r.bottom()}};
    fill_clipped(ci, band, shape, Color(1, 1, 1, 0.16f));
    if (rr == 3) Ui::sparkles(ci, r.center(), {r.w / 2 - 14, r.h / 2 - 14}, ui._clock + float(i), 7, Color(1, 1, 1, 0.9f));
    else if (rr == 2) Ui::sparkles(ci, pc, {pw / 2 - 6, ph / 2 - 10}, ui._clock + float(i), 3, Color(1, 1, 1, 0.9f));
  }
  // The name, on two lines when one line would be too small
  FontPtr df = Ui::display();
  const float foot_h = 44;
  const Rect name_r{ta.x, ta.y + 4, ta.w, ta.h - foot_h - 34};
  int px = ui._fit_px(name, 26, 15, ta.w);
  size_t split = std::string_view::npos;
  if (px < 19) {
    std::vector<size_t> spaces;
    // Scanning bytes is enough: in UTF-8 a space byte never occurs inside a longer character.
    for (size_t k = 0; k < name.size(); ++k)
      if (name[k] == ' ') spaces.push_back(k);
    if (!spaces.empty()) {
      // The first line takes the larger half: 3 words split 2 and 1, 4 words split 2 and 2. A
      // single word has no space and stays on one line however small it gets.
      const size_t words = spaces.size() + 1, first = (words + 1) / 2;
      split = spaces[first - 1];
    }
  }
  const Align al = rtl ? Align::Right : Align::Left;
  if (df) {
    auto line = [&](std::string_view s, int p, float y) {
      ci.text(*df, p, s, {ta.x, y}, menu_style(Color::white(), al, ta.w, 4));
    };
    if (split == std::string_view::npos) {
      line(name, px, name_r.y + name_r.h * 0.5f + df->ascent(px) * 0.36f);
    } else {
      const std::string_view a = name.substr(0, split), b = name.substr(split + 1);
      // Both lines share the smaller of the two fitting sizes, so the halves of one name look
      // alike.
      const int p2 = std::min(ui._fit_px(a, 24, 15, ta.w), ui._fit_px(b, 24, 15, ta.w));
      const float mid = name_r.y + name_r.h * 0.5f;
      line(a, p2, mid - 2);
      line(b, p2, mid + p2 + 2);
    }
  }
  // Stars and the tier name
  if (rr >= 1) {
    std::snprintf(ui.buf_, sizeof ui.buf_, "skin_tier%d", rr);
    const std::string_view tier = T::t(ui.buf_);
    const float y = name_r.bottom() + 14;
    const Color star = open ? MenuUi::GOLD : pal::SLATE_450;
    for (int k = 0; k < rr; ++k) {
      // Stars are laid from the reading start, 19 apart, and the tier name takes what is left:
      // three stars push it 63 in.
      const float sx = rtl ? ta.right() - 9 - 19 * float(k) : ta.x + 9 + 19 * float(k);
      Ui::star(ci, {sx, y}, 8, star);
    }
    const float tx = rtl ? ta.x : ta.x + 19 * float(rr) + 6;
    ui._line(ci, {tx, y - 10, ta.w - 19 * float(rr) - 6, 20}, tier, 14, Color(1, 1, 1, 0.85f), 800, 3);
  }
  // The foot shows the state only; the card's one target is the pick
  const Rect ft{ta.x, r.bottom() - 10 - foot_h, ta.w, foot_h};
  // The order of these cases matters: a shut skin shows its level and never a price, and a worn
  // look says so before the plain owned case can offer to wear it.
  if (!open) {
    ci.round_box(ft, foot_h / 2, Color(0.08f, 0.06f, 0.1f, 0.85f), MenuUi::INK, 3);
    // A negative tier would index before the level table, so it falls to the first entry.
    const int t = std::max(0, SkinRules::tier(id, sk));
    const std::string lv = T::f("skin_at_level", SkinRules::LEVEL[size_t(t)]);
    FontPtr f = Ui::font(800);
    // The lock (22), the gap (8) and the text are centred as one run, which is why the text starts
    // 30 in when it follows the lock. A width of 80 stands in when there is no font to measure
    // with.
    const float tw = f ? text_width(*f, lv, 19) : 80, total = 22 + 8 + tw, x0 = ft.center().x - total / 2;
    ui._lock(ci, {rtl ? x0 + total - 11 : x0 + 11, ft.center().y}, 20);
    Ui::put(ci, {rtl ? x0 : x0 + 30, ft.y, tw, ft.h}, lv, 19, MenuUi::GOLD, 3);
    ui._lock(ci, {pc.x, pc.y}, 44);
  } else if (worn) {
    ci.round_box(ft, 12, Ui::GREEN.darkened(0.15f), MenuUi::INK, 3);
    // The tick is drawn: not every font carries "✓".
    const std::string_view t = T::t("skin_in_use");
    const int tp = ui._fit_px(t, 20, 12, ft.w - 40);
    FontPtr f = Ui::font_for(tp);
    const float tw = f ? text_width(*f, t, tp) : 80, total = 16 + 10 + tw, x0 = ft.center().x - total / 2;
    Ui::mark(ci, {rtl ? x0 + total - 8 : x0 + 8, ft.center().y}, 8, "✓", Color::white());
    Ui::put(ci, {rtl ? x0 : x0 + 26, ft.y, tw, ft.h}, t, tp, Color::white(), 3);
  } else if (mine) {
    face_only(ci, ft, T::t("skin_wear"), Ui::BLUE, 22);
  } else {
    Ui::nine(ci, Ui::button_art(Ui::GREEN), ft);
    pearl_label(ci, Ui::face(ft), std::to_string(Profile::skin_price(id, sk)), 24, Color::white());
    if (Profile::skin_offer_left(id, sk) > 0) {
      // Rounded, since a product just under a whole number would otherwise be cut to one percent
      // less.
      std::snprintf(ui.buf_, sizeof ui.buf_, "-%d%%", int(std::lround(SkinRules::UNLOCK_OFF * 100)));
      const Rect tag{rtl ? r.x + 14 : r.right() - 14 - 66, r.y - 12, 66, 28};
      ci.round_box(tag, 10, MenuUi::RED, MenuUi::INK, 3);
      Ui::put(ci, tag, ui.buf_, 18, Color::white(), 3);
    }
  }
  // The picked card's pulsing gold edge
  if (on) ci.round_box(r.grown(3), 24, Color::clear(), MenuUi::GOLD.with_alpha(0.65f + 0.35f * std::sin(4 * ui._clock)), 5);
}

// Settles on one state and returns: fighter locked, skin not open, look owned, and last, for sale.
// Each later case relies on the earlier ones having been ruled out, so their order is part of the
// logic.
void MenuSkins::_skin_bar(Canvas& ci, const Rect& bar, std::string_view id, std::string_view pick) {
  ui._tf(ci, ui._pm);
  Ui::shadow(ci, bar, 18, 6, 0.35f);
  Ui::nine(ci, "card", bar);
  const bool rtl = T::arabic();
  const float by = bar.center().y - 28;
  const Rect btn = rtl ? Rect{bar.x + 12, by, 250, 56} : Rect{bar.right() - 12 - 250, by, 250, 56};
  const Rect note = rtl ? Rect{btn.right() + 14, bar.y, bar.right() - 18 - btn.right() - 14, bar.h}
                        : Rect{bar.x + 18, bar.y, btn.x - 14 - bar.x - 18, bar.h};
  this->btn = btn;
  // Cleared on every draw, so that the rectangle of an earlier frame does not linger in the states
  // without a Try button.
  try_btn = {};
  auto note_text = [&](std::string_view s) { ui._line(ci, note, s, ui._fit_px(s, 17, 11, note.w), NOTE, 800); };
  const std::string worn = Profile::skin_on(id);
  const bool owned = pick.empty() || Profile::skin_owned(id, pick);
  const SkinData::Skin* s = pick.empty() ? nullptr : SkinData::find(id, pick);
  // A locked fighter wears nothing yet
  if (!fighter_unlocked(id)) {
    note_text(T::t("skin_need_fighter"));
    ui._btn(ci, btn, T::t("locked"), MenuUi::GREY, false, {});
    return;
  }
  // A skin its level has not opened
  if (!pick.empty() && !Profile::skin_open(id, pick)) {
    const int t = std::max(0, SkinRules::tier(id, pick));
    note_text(look_name(s));
    ui._btn(ci, btn, T::f("skin_at_level", SkinRules::LEVEL[size_t(t)]), MenuUi::GREY, false, {});
    return;
  }
  // Owned looks are worn or in use
  if (owned) {
    note_text(look_name(s));
    // Two empty keys match as well, which is how the default look shows as in use.
    if (std::string_view(worn) == pick) {
      face_only(ci, btn, T::t("skin_in_use"), Ui::GREEN);
      return;
    }
    // Fighter and pick are read when the button fires. The feedback and the rewalk follow only if
    // wear_skin accepts the look.
    ui._btn(ci, btn, T::t("skin_wear"), Ui::BLUE, true, [this] {
      if (!Profile::wear_skin(ui._fighter_id, ui.nav.skin_pick)) return;
      menu_feel("card");
      _rewalk(ui._fighter_id);
    });
    return;
  }
  // Open, not owned: buy, try, and how far the pearls reach
  const int price = Profile::skin_price(id, pick);
  const int64_t left = Profile::skin_offer_left(id, pick);
  const int64_t have = json_int(Profile::data, "pearls");
  const Rect buy = rtl ? Rect{bar.x + 12, by, 210, 56} : Rect{bar.right() - 12 - 210, by, 210, 56};
  const Rect tr = rtl ? Rect{buy.right() + 10, by, 92, 56} : Rect{buy.x - 10 - 92, by, 92, 56};
  // Replaces the wide rectangle stored above, because Buy is narrower to leave room for Try.
  this->btn = buy;
  try_btn = tr;
  const bool afford = have >= price;
  Ui::nine(ci, afford ? Ui::button_art(Ui::GREEN) : "btn_grey", buy);
  std::snprintf(ui.buf_, sizeof ui.buf_, "%.*s  %d", int(T::t("skin_buy").size()), T::t("skin_buy").data(), price);
  pearl_label(ci, Ui::face(buy), ui.buf_, ui._fit_px(ui.buf_, 24, 14, buy.w - 60), afford ? Color::white() : Color(1, 1, 1, 0.7f));
  // A grey Buy still acts: it leads to the shop.
  ui._hit(buy, [this] { _skin_buy(ui._fighter_id, ui.nav.skin_pick); });
  ui._btn(ci, tr, T::t("skin_try"), Ui::BLUE, true, [this] { _skin_try(ui._fighter_id, ui.nav.skin_pick); }, 22);
  const float x0 = rtl ? tr.right() + 14 : bar.x + 18, x1 = rtl ? bar.right() - 18 : tr.x - 14;
  std::string_view head;
  std::string head_s;
  if (left > 0) {
    // head is only a view, so head_s has to live outside this block until the line is drawn.
    head_s = T::f("skin_offer", ui._time_left(left));
    head = head_s;
  } else if (Profile::skin_featured() == std::string(id) + "/" + std::string(pick)) {
    head = T::t("skin_day");
  }
  const float bh = 26;
  const float y = head.empty() ? bar.center().y - bh / 2 : bar.y + 40;
  if (!head.empty()) ui._line(ci, {x0, bar.y + 8, x1 - x0, 26}, head, ui._fit_px(head, 18, 11, x1 - x0), HEAD_RED, 800);
  // The count stops at the price: 500 pearls against a price of 300 reads 300/300. The buffer is
  // reused here, after the Buy label has been drawn from it.
  std::snprintf(ui.buf_, sizeof ui.buf_, "%lld/%d", static_cast<long long>(std::min<int64_t>(have, price)), price);
  // A price of zero counts as a full bar, which also avoids dividing by it.
  const float frac = price > 0 ? std::min(1.0f, float(have) / float(price)) : 1.0f;
  ui._progress(ci, {x0, y, std::max(20.0f, x1 - x0), bh}, frac, ui.buf_, PEARL_BAR);
}

// The trial is stored before the training signal goes out, so whoever listens finds it set.
void MenuSkins::_skin_try(const std::string& id, const std::string& skin) {
  Profile::skin_trial = id + "/" + skin;
  Analytics::log_event("skin_try", Json{{"fighter", id}, {"skin", skin}});
  feel_card();
  if (ui.menu) ui.menu->training.emit(id);
}

void MenuSkins::_skin_buy(const std::string& id, const std::string& skin) {
  // An empty answer means the skin was bought; any other text is the reason it was not. The Buy
  // button does not check the balance itself, so too few pearls are handled here.
  const std::string answer = Profile::buy_skin(id, skin);
  if (answer.empty()) {
    const SkinData::Skin* s = SkinData::find(id, skin);
    menu_feel("reward");
    ui._flash = 0.5f;
    // The burst takes the colour of the skin's rarity, falling back to the default look's colour
    // if the skin is not found.
    ui._fx.burst(rect.center(), 40, {MenuUi::GOLD, Color::white(), rarity_col(s ? s->rarity : 0)}, 760, 15);
    ui._say(T::f("skin_bought", std::string(look_name(s))));
    _rewalk(id);
    return;
  }
  Sfx::play("tick");
  if (answer == "pearls") {
    ui._open("shop");
    ui._say(T::t("skin_no_pearls"));
  } else {
    ui._say(T::t("shop_soon"));
  }
}

}  // namespace qv
