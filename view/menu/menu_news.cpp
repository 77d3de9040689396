// The news panel (posts, pictures, links and gifts) and the update notice.
#include <algorithm>
#include <cmath>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "net/news.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/os/device.hpp"
#include "text/text.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "ui/wrap_text.hpp"
#include "view/art/skin_data.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/menu/yard.hpp"

namespace qv {
namespace {

// Draws two lobby panels: a list of posts beside the page of the chosen post, and a full-stage
// update notice. The constructor hangs both in `ui.panels`. _draw_news checks on each draw whether
// `cache` is stale and, if so, has _news_gather copy, measure and wrap the texts; it then draws
// from the cache. Both hand page_geom the same page and flags, so the body is wrapped for the very
// room it is drawn in. A tap on a row changes `id`, and a claim runs through _take_gift, whose
// reply marks the cache stale so that the next draw gathers again.
constexpr float LIST_W = 340, ROW_H = 76, ROW_GAP = 86, PAGE_GAP = 16;
constexpr Color INDIGO = pal::INDIGO_580, PAPER = pal::BROWN_770, UPDATE_GREEN = pal::GREEN_480;

// Where a post's page puts its pieces.
struct PageGeom {
  Rect title, room, slot, text, link, gift, claim;
};

// Works up from the page's foot: the gift strip takes its share first, then the link button, and
// the room gets what is left under the title. On a page 500 high at y 0 with all the parts, the
// gift leaves bottom at 388, the link at 314, and the room runs from 78 to 314. The picture takes
// 62% of those 236, which is 146, and the text gets 78 starting at 236.
PageGeom page_geom(const Rect& p, bool img, bool text, bool gift, bool link, bool rtl) {
  PageGeom g;
  g.title = {p.x + 20, p.y + 12, p.w - 40, 48};
  const float top = p.y + 78;
  // 112 is the strip's 86, the 12 below it and a gap of 14 above it.
  float bottom = p.bottom() - (gift ? 112.0f : 16.0f);
  if (gift) {
    g.gift = {p.x + 12, p.bottom() - 12 - 86, p.w - 24, 86};
    g.claim = {rtl ? g.gift.x + 14 : g.gift.right() - 14 - 200, g.gift.center().y - 29, 200, 58};
  }
  if (link) {
    g.link = {p.center().x - 170, bottom - 66, 340, 60};
    bottom -= 74;
  }
  // The floor of 40 keeps the height positive on a very short page, so the picture's scale and the
  // text's fit have something to work with.
  g.room = {p.x + 16, top, p.w - 32, std::max(40.0f, bottom - top)};
  if (img) {
    g.slot = text ? Rect{g.room.x, g.room.y, g.room.w, std::round(g.room.h * 0.62f)} : g.room;
    const float y = g.slot.bottom() + 12;
    // With a picture and no text the slot is the whole room, so y lies 12 below the room's foot
    // and the max turns -12 into 0.
    g.text = {g.room.x, y, g.room.w, std::max(0.0f, g.room.bottom() - y)};
  } else {
    g.text = g.room;
  }
  return g;
}

// Gives a pointer into News::posts, good only while that list stays as it is. Callers therefore
// keep the id, look the post up again when they need it, and must expect null once the post is
// gone.
const Json* post_of(int64_t id) {
  for (const auto& p : News::posts)
    if (json_int(p, "id", -1) == id) return &p;
  return nullptr;
}

bool claimed(int64_t id) { return std::find(News::taken.begin(), News::taken.end(), id) != News::taken.end(); }

// The list's gift icon: a chest when the gift holds one, else a pearl for
// pearls or a skin, else a coin.
char gift_icon(const Json& gift) {
  if (json_int(gift, "chest") > 0) return 'c';
  if (json_int(gift, "pearls") > 0 || !json_str(gift, "skin").empty()) return 'p';
  // The coin is also the fallback for a gift with none of the amounts tested, so the result is
  // never 0, which in Row::gift means no icon.
  return 'm';
}

// A rolled scroll, drawn faded over an empty list.
void scroll_icon(Canvas& ci, Vec2 c, float s, float a) {
  const Color paper = MenuUi::CREAM.with_alpha(a), ink = MenuUi::INK.with_alpha(a),
              rod = pal::ORANGE_440.with_alpha(a);
  ci.round_box({c.x - 0.8f * s, c.y - 0.55f * s, 1.6f * s, 1.1f * s}, 6, paper, ink, 4);
  for (float y : {-0.62f * s, 0.62f * s}) ci.round_box({c.x - 0.95f * s, c.y + y - 0.14f * s, 1.9f * s, 0.28f * s},
                                                      0.14f * s, rod, ink, 4);
  for (int k = 0; k < 3; ++k)
    ci.line({c.x - 0.5f * s, c.y - 0.22f * s + 0.22f * s * k}, {c.x + (k == 2 ? 0.2f : 0.5f) * s, c.y - 0.22f * s + 0.22f * s * k},
            ink, 4);
}

// An upward arrow (the update emblem's), its centre at c.
void up_arrow(Canvas& ci, Vec2 c, float s, Color col) {
  const Vec2 head[] = {{c.x, c.y - 0.6f * s}, {c.x + 0.55f * s, c.y}, {c.x - 0.55f * s, c.y}};
  ci.polygon(head, col);
  // The shaft starts 0.02 s above the head's base, so the two shapes overlap and no gap shows
  // between them.
  ci.fill_rect({c.x - 0.2f * s, c.y - 0.02f * s, 0.4f * s, 0.6f * s}, col);
}

}  // namespace

MenuNews::MenuNews(MenuUi& ui) : ui(ui) {
  // The callbacks capture this object's address, so it must stay in place for as long as
  // `ui.panels` can call them.
  ui.panels["news"] = [this](Canvas& ci) { _draw_news(ci); };
  ui.panels["update"] = [this](Canvas& ci) { _draw_update(ci); };
}

std::string MenuNews::_update_link() { return UPDATE_LINK.empty() ? Menu::site_page("download") : UPDATE_LINK; }

// Rebuilds what _draw_news writes. The values that _draw_news compares are stored first, so even
// the early return for a missing post leaves them up to date.
void MenuNews::_news_gather(const Rect& page) {
  MenuNews::Cache& k = cache;
  k.at = ui._clock;
  k.arabic = T::arabic();
  k.loaded = News::loaded;
  k.posts = News::posts.size();
  k.taken = News::taken.size();
  k.width = page.w;
  // A post that is gone gives way to the newest.
  const Json* cur = post_of(id);
  if (!cur && !News::posts.empty()) {
    cur = &News::posts[0];
    // The replacement's id is written back to the member as well. Otherwise `k.id != id` would
    // hold on every frame and the panel would gather each time.
    id = json_int(*cur, "id", -1);
  }
  k.rows.clear();
  for (const auto& p : News::posts) {
    MenuNews::Row row;
    row.id = json_int(p, "id", -1);
    row.title = News::title(p);
    row.date = MenuContact::_news_date(json_int(p, "at"));
    // LIST_W - 96 is 244, the width of the text box that _draw_news gives the row, so the size
    // found here fits there.
    row.title_px = ui._fit_px(row.title, 22, 15, LIST_W - 96);
    if (p.contains("gift") && p["gift"].is_object()) row.gift = gift_icon(p["gift"]);
    k.rows.push_back(std::move(row));
  }
  if (!cur) {
    k.id = -1;
    return;
  }
  // Must be read before k.id is overwritten. The gather that runs every second for the same post
  // then keeps the loaded picture, and only a new post drops it.
  const bool changed = k.id != id;
  k.id = id;
  k.title = News::title(*cur);
  k.body = News::body(*cur);
  k.link = News::link(*cur);
  k.img = json_bool(*cur, "img");
  k.gift = cur->contains("gift") && (*cur)["gift"].is_object();
  k.gift_rec = k.gift ? (*cur)["gift"] : Json::object();
  k.title_px = ui._fit_px(k.title, 32, 20, page.w - 40);
  if (changed) {
    k.image.reset();
    k.pic.reset();
    // A negative time lets _draw_news ask for the new post's picture at once instead of waiting
    // out the 0.2 s pause.
    k.pic_at = -1;
  }
  // The body: 22 px, smaller until it fits its room.
  const PageGeom g = page_geom(page, k.img, !k.body.empty(), k.gift, !k.link.empty(), k.arabic);
  k.lines.clear();
  k.line_h = 0;
  if (FontPtr f = Ui::font(700); f && !k.body.empty()) {
    // The 20 is a margin of 10 on each side; _draw_news starts the lines at g.text.x + 10.
    const float w = std::max(20.0f, g.text.w - 20);
    int px = 22;
    // Tries 22 down to 15 and stops at the first size that fits: a body too tall at 22, 21 and 20
    // but not at 19 is set at 19. If none fits, px ends at 14, which is used without a height
    // test.
    for (; px > 14; --px)
      if (wrap_text(*f, k.body, px, w).height() <= g.text.h) break;
    const WrappedText& wr = wrap_text(*f, k.body, px, w);
    k.body_px = px;
    k.lines = wr.lines;
    k.line_h = wr.line_h;
  }
  // The gift's parts, in reading order.
  k.parts.clear();
  k.skin_pic.reset();
  // An amount that is zero or missing adds no part. The order of these tests is the order in which
  // the parts appear on the strip.
  if (k.gift) {
    const Json& gf = k.gift_rec;
    if (const int64_t n = json_int(gf, "coins"); n > 0) k.parts.push_back({'m', ui._thousands(n)});
    if (const int64_t n = json_int(gf, "chest"); n > 0) k.parts.push_back({'c', T::f("news_chest", n)});
    if (const int64_t n = json_int(gf, "pearls"); n > 0) k.parts.push_back({'p', ui._thousands(n)});
    if (const std::string skin = json_str(gf, "skin"); !skin.empty()) {
      std::string fighter, look;
      // A key that does not split into fighter and look is used whole as the fighter, and a skin
      // that SkinData does not know is named by its fighter.
      if (!Profile::skin_key_parts(skin, fighter, look)) fighter = skin;
      const SkinData::Skin* s = SkinData::find(fighter, look);
      std::string name = s ? (k.arabic ? s->ar : s->en) : std::string(T::unit_name(fighter));
      k.parts.push_back({'s', std::move(name)});
      k.skin_pic = ui._skin_tex(fighter, look);
    }
    FontPtr f = Ui::font(800), word = Ui::font_for(26);
    k.gift_w = word ? text_width(*word, T::t("news_gift"), 26) : 60;
    // Runs along the strip just as _draw_news does: margin, word, gap, then icon, text and a gap
    // of 20 for each part. With a word 60 wide and a coin text of 50, `used` goes from 96 to 206.
    // A change to these steps has to be made in both methods, or the skin's name is fitted to the
    // wrong room.
    float used = 18 + k.gift_w + 18;
    for (auto& part : k.parts) {
      if (part.kind == 's') {
        // The name takes what is left before the button.
        const float room = std::max(40.0f, g.gift.w - 14 - 200 - 12 - used - 58);
        k.skin_px = ui._fit_px(part.text, 20, 12, room);
        part.w = std::min(room, f ? text_width(*f, part.text, k.skin_px) : room);
      } else {
        part.w = f ? text_width(*f, part.text, 22) : 40;
      }
      used += (part.kind == 's' ? 58 : 40) + part.w + 20;
    }
  }
}

void MenuNews::_draw_news(Canvas& ci) {
  const Rect c = ui._frame(ci, T::t("news_title"));
  const bool rtl = T::arabic();
  if (News::posts.empty()) {
    // `loaded` is tested before `busy`, so refreshing a list already known to be empty goes on
    // saying that it is empty.
    const std::string_view line = T::t(News::loaded ? "news_empty" : News::busy ? "news_loading" : "news_offline");
    scroll_icon(ci, {c.center().x, c.center().y - 50}, 70, 0.45f);
    Ui::put(ci, {c.x + 40, c.center().y + 40, c.w - 80, 50}, line, ui._fit_px(line, 30, 18, c.w - 80), ui.CREAM, 4);
    ui._tf(ci, Affine::identity());
    return;
  }
  // Arabic swaps the columns: the list stands at the right and the page takes the rest from the
  // left edge. A frame 1000 wide leaves the page 644.
  const Rect list{rtl ? c.right() - LIST_W : c.x, c.y, LIST_W, c.h};
  const Rect page{rtl ? c.x : list.right() + PAGE_GAP, c.y, c.w - LIST_W - PAGE_GAP, c.h};
  MenuNews::Cache& k = cache;
  // A negative `at` forces a gather. Posts and claims are compared by count alone, so an edit that
  // leaves the counts unchanged shows when the one-second limit runs out.
  if (k.at < 0 || ui._clock - k.at >= 1 || k.arabic != rtl || k.loaded != News::loaded ||
      k.posts != News::posts.size() || k.taken != News::taken.size() || k.id != this->id || k.width != page.w)
    _news_gather(page);
  if (k.id < 0) return;
  // Comes before the list, whose dots ask News::is_seen later in this same draw.
  News::mark_seen(k.id);

  // The list, as many rows as the column holds.
  FontPtr body = Ui::font(800);
  // The last row needs no gap below it, so the 10 between ROW_GAP and ROW_H is added back before
  // dividing. A column 506 high holds exactly 6 rows (5 * 86 + 76), one of 505 holds 5, and at
  // least one row is drawn however short the column is.
  const int fit = std::max(1, int((list.h + ROW_GAP - ROW_H) / ROW_GAP));
  for (int i = 0; i < std::min<int>(fit, int(k.rows.size())); ++i) {
    const MenuNews::Row& row = k.rows[size_t(i)];
    const Rect r{list.x, list.y + ROW_GAP * float(i), list.w, ROW_H};
    ui._stagger(ci, i, r.center());
    if (row.id == k.id) {
      Ui::box(ci, r, INDIGO, 16, ui.INK, 4);
    } else {
      Ui::nine(ci, "tile_wood", r);
    }
    const Rect text{rtl ? r.x + 82 : r.x + 14, r.y + 6, r.w - 96, 36};
    ui._line(ci, text, row.title, row.title_px, Color::white(), 800, 3);
    ui._line(ci, {text.x, r.y + 44, text.w, 24}, row.date, 16, ui.CREAM.with_alpha(0.8f), 700, 2);
    const Vec2 mark{rtl ? r.x + 40 : r.right() - 40, r.center().y};
    // An unclaimed gift takes the place of the unread dot. Once it is claimed, the row falls
    // through to the dot, if the post is still unread.
    if (row.gift && !claimed(row.id)) {
      if (row.gift == 'c') ui._chest_icon(ci, {mark.x, mark.y + 4}, 21);
      else if (row.gift == 'p') Ui::gem(ci, mark, 16);
      else Ui::coin(ci, mark, 16);
    } else if (!News::is_seen(row.id)) {
      ui._dot(ci, {mark.x, mark.y - 10});
    }
    // The tap handler gets a copy of the id, because `row` refers into k.rows, which the next
    // gather clears and fills again.
    const int64_t id = row.id;
    ui._hit(r, [this, id] {
      if (this->id == id) return;
      this->id = id;
      cache.at = -1;
      menu_feel("tap");
    });
  }

  // The page.
  ui._tf(ci, ui._pm);
  const PageGeom g = page_geom(page, k.img, !k.body.empty(), k.gift, !k.link.empty(), rtl);
  Ui::shadow(ci, page, 20, 6, 0.35f);
  Ui::nine(ci, "card", page);
  Ui::put(ci, g.title, k.title, k.title_px, ui.INK, 0, false, Ui::display());
  // The ornament: a line with a diamond in its middle.
  const float oy = g.title.bottom() + 8;
  ci.line({page.x + 60, oy}, {page.right() - 60, oy}, ui.GOLD.darkened(0.2f), 3);
  const Vec2 dia[] = {{page.center().x, oy - 8}, {page.center().x + 8, oy}, {page.center().x, oy + 8},
                      {page.center().x - 8, oy}};
  ci.polygon(dia, ui.GOLD.darkened(0.2f));

  if (k.img) {
    // Once a texture exists the asking stops. Until then `pic_at` spaces the requests 0.2 s apart,
    // and the placeholder fills the slot.
    if (!k.pic && (k.pic_at < 0 || ui._clock - k.pic_at >= 0.2f)) {
      // Asked a few times a second until the service has it.
      k.pic_at = ui._clock;
      if (const Json* p = post_of(k.id)) {
        k.image = News::image(*p);
        if (k.image) k.pic = Texture::from_image(*k.image);
      }
    }
    if (k.pic && k.pic->valid()) {
      // The smaller of the two scales shows the whole picture without stretching it. An 800 by 400
      // picture in a slot of 600 by 150 gets 0.375 and is drawn 300 by 150, centred.
      const float s = std::min(g.slot.w / float(k.pic->width()), g.slot.h / float(k.pic->height()));
      const float w = float(k.pic->width()) * s, h = float(k.pic->height()) * s;
      const Rect at{g.slot.center().x - w / 2, g.slot.center().y - h / 2, w, h};
      ci.fill_round_rect({at.x - 4, at.y - 4, at.w + 8, at.h + 8}, 6, ui.INK);
      ci.image(k.pic, at);
    } else {
      ci.round_box(g.slot, 10, pal::AMBER_140, ui.INK.with_alpha(0.35f), 3);
      Ui::put(ci, g.slot, T::t("news_loading"), 22, PAPER);
    }
  }
  if (!k.lines.empty() && body) {
    FontPtr f = Ui::font(700);
    const float w = std::max(20.0f, g.text.w - 20);
    TextStyle st = menu_style(PAPER, rtl ? Align::Right : Align::Left, w);
    float y = g.text.y;
    // The distance from a line's top to its baseline: the ascent plus half of the height that the
    // letters leave over. With a line of 30, an ascent of 18 and a descent of 5 it is 21.5.
    const float lead = f ? f->ascent(k.body_px) + (k.line_h - f->ascent(k.body_px) - f->descent(k.body_px)) / 2 : 0;
    for (const auto& ln : k.lines) {
      if (f) ci.text(*f, k.body_px, ln, {g.text.x + 10, y + lead}, st);
      y += k.line_h;
    }
    // A short post leaves the page bare: a faint scroll fills the space.
    const float free = g.text.bottom() - y;
    // With a text room 300 high and 100 of it written, 200 is free, more than half, so a scroll of
    // size 50 is drawn in the middle of the gap.
    if (!k.img && free > g.text.h * 0.5f) scroll_icon(ci, {g.text.center().x, y + free / 2}, std::min(70.0f, free / 4), 0.12f);
  }
  if (!k.link.empty()) {
    ui._btn(ci, g.link, T::t("news_more"), Ui::BLUE, true, [this] {
      const Json* p = post_of(this->id);
      if (!p) return;
      menu_feel("tap");
      Analytics::log_event("news_more", Json{{"id", this->id}});
      MenuUi::_open_web(News::link(*p));
    }, 24);
  }
  if (k.gift) {
    ci.round_box(g.gift, 14, pal::AMBER_170, ui.INK, 3);
    // From the reading side: the word, then the parts.
    auto at = [&](float d, float w) { return rtl ? Rect{g.gift.right() - d - w, g.gift.y, w, g.gift.h} : Rect{g.gift.x + d, g.gift.y, w, g.gift.h}; };
    float d = 18;
    Ui::put(ci, at(d, k.gift_w), T::t("news_gift"), 26, ui.GOLD, 4);
    d += k.gift_w + 18;
    const float cy = g.gift.center().y;
    for (const MenuNews::GiftPart& part : k.parts) {
      const float icon = part.kind == 's' ? 58 : 40;
      const Rect ir = at(d, icon);
      const Vec2 ic{ir.center().x, cy};
      if (part.kind == 'm') {
        Ui::coin(ci, ic, 17);
      } else if (part.kind == 'c') {
        ui._chest_icon(ci, {ic.x, ic.y + 4}, 17);
      } else if (part.kind == 'p') {
        Ui::gem(ci, ic, 17);
      } else {
        const Rect fr{ic.x - 26, cy - 26, 52, 52};
        ci.round_box(fr, 8, pal::INDIGO_810, ui.GOLD, 3);
        if (k.skin_pic && k.skin_pic->valid()) ci.image(k.skin_pic, {fr.x + 3, fr.y + 3, fr.w - 6, fr.h - 6});
      }
      d += icon;
      const Rect tr = at(d, part.w);
      Ui::put(ci, tr, part.text, part.kind == 's' ? k.skin_px : 22, ui.INK);
      d += part.w + 20;
    }
    if (claimed(k.id)) {
      ui._btn(ci, g.claim, T::t("news_taken"), ui.GREY, false, {}, 24);
    } else {
      // Swells and shrinks the button by 3% about its centre, roughly once in 1.26 s. The panel's
      // own transform is put back right after it.
      const float s = 1 + 0.03f * std::sin(5 * ui._clock);
      ui._tf(ci, ui._pm * Ui::mat(g.claim.center(), s));
      const int64_t id = k.id;
      ui._btn(ci, g.claim, T::t("news_take"), Ui::GREEN, !News::busy, [this, id] {
        // The post is looked up at the moment of the tap, since the list may have changed after
        // the button was drawn. If the post or its gift is gone, the tap does nothing.
        if (const Json* p = post_of(id); p && p->contains("gift")) _take_gift(id, (*p)["gift"]);
      }, 26);
      ui._tf(ci, ui._pm);
    }
  }
  ui._tf(ci, Affine::identity());
}

void MenuNews::_take_gift(int64_t id, const Json& gift) {
  if (News::busy) return;
  // The amounts are read before the request because `gift` refers into News::posts, which may have
  // changed by the time the reply comes. The reply works from these copied flags.
  const bool coins = json_int(gift, "coins") > 0, pearls = json_int(gift, "pearls") > 0,
             chest = json_int(gift, "chest") > 0;
  std::weak_ptr<int> life = ui._life;
  News::take(id, [this, life, coins, pearls, chest](const std::string& why) {
    // The reply can come after the menu is gone. The weak pointer is tested before `this` or `ui`
    // is touched, and that order must stay.
    if (life.expired()) return;
    cache.at = -1;
    // An empty `why` means the claim went through; any other text is the reason it failed. The
    // cache has been marked stale in both cases.
    if (!why.empty()) {
      log::f("MENU", "news gift not claimed: %s", why);
      ui._say(T::t(why == "taken" ? "news_taken" : "news_fail"));
      // Claimed on another device: the claims are asked again so the button turns.
      if (why == "taken") News::refresh(true);
      return;
    }
    menu_feel("reward");
    if (coins) ui._bumps["coins"] = 0;
    if (pearls) ui._bumps["pearls"] = 0;
    ui._say(T::t("news_got"));
    // Closes the panel only if the gift held a chest, the profile now lists one and the news is
    // still the open panel. Without the last test a late reply would close whatever the player had
    // opened since.
    if (chest && !json_list(Profile::data, "chests").empty() && ui._panel == "news") ui._close();
  });
}

void MenuNews::_draw_update(Canvas& ci) {
  const Vec2 sc = ui._stage(ci, UPDATE_GREEN);
  // With no panel open, the time is set to 9 s, past each entrance below, so the notice is drawn
  // at rest. Otherwise the emblem starts at 0.1 s, the ribbon at 0.4 s and the button at 0.7 s.
  const float t = ui._panel.empty() ? 9.0f : ui._panel_t;
  const Vec2 c{sc.x, sc.y - 20};
  // The emblem: a ring, a turning burst and a disc with arrows rising.
  ui._tf(ci, ui._pm);
  ui._shockwave(ci, c, 90, Color::white(), 0.3f);
  // Before 0.1 s the curve gets a negative input, -0.25 at t = 0. The floor keeps the scale above
  // zero whatever comes back.
  const float pop = std::max(0.001f, Ui::back((t - 0.1f) / 0.4f));
  ui._tf(ci, ui._pm * Ui::mat(c, pop, 0.06f * std::sin(2.4f * ui._clock)));
  ui._burst(ci, c, 118, ui.GOLD, 0.35f * ui._clock);
  ci.circle(c, 88, ui.INK);
  ci.circle(c, 82, UPDATE_GREEN.darkened(0.15f));
  ci.circle(c, 70, UPDATE_GREEN);
  ci.arc(c, 60, -2.6f, -1.3f, Color(1, 1, 1, 0.35f), 8);
  for (int k = 0; k < 2; ++k) {
    // The two arrows run half a cycle of 1.1 s apart. Each climbs from 34 below the centre to 30
    // above it, and the sine makes it clear at both ends, which hides the jump back to the start.
    const float ph = std::fmod(ui._clock / 1.1f + 0.5f * float(k), 1.0f);
    const float a = std::sin(m::PI_F * ph) * (k == 0 ? 1.0f : 0.4f);
    up_arrow(ci, {c.x, c.y + 34 - 64 * ph}, 52, Color(1, 1, 1, a));
  }
  // The ribbon with the title, the words under it.
  const float rib_s = std::max(0.001f, Ui::back((t - 0.4f) / 0.35f));
  const Rect rib{sc.x - 300, c.y + 136, 600, 72};
  ui._tf(ci, ui._pm * Ui::mat(rib.center(), rib_s));
  ui._ribbon(ci, rib, UPDATE_GREEN.darkened(0.3f));
  const std::string_view title = T::t("upd_title");
  Ui::put(ci, {rib.x + 20, rib.y, rib.w - 40, rib.h - 6}, title, ui._fit_px(title, 44, 24, rib.w - 40), Color::white(),
          5);
  ui._tf(ci, ui._pm);
  ui._para(ci, {sc.x - 380, rib.bottom() + 18, 760, 70}, T::t("upd_text"), 26, ui.CREAM);
  if (Device::get().os_name() == "iOS") {
    const std::string_view line = T::t("upd_ios");
    Ui::put(ci, {sc.x - 460, ui.size().y - 100, 920, 50}, line, ui._fit_px(line, 28, 16, 920), ui.GOLD, 4);
  } else {
    const Rect b{sc.x - 200, ui.size().y - 84 - 36, 400, 84};
    const float in = (t - 0.7f) / 0.3f;
    // The entrance lasts until `in` reaches 1, at t = 1 s. From then on the button pulses by 3%
    // like the gift button.
    const float s = in < 1 ? std::max(0.001f, Ui::back(in)) : 1 + 0.03f * std::sin(5 * ui._clock);
    ui._tf(ci, ui._pm * Ui::mat(b.center(), s));
    ui._btn(ci, b, T::t("upd_btn"), Ui::GREEN, true, [] {
      menu_feel("tap");
      if (Device::get().is_web()) {
        // The reloaded page brings the new version.
        if (!Device::get().reload_page()) log::line("MENU", "the page did not reload");
      } else {
        MenuUi::_open_web(_update_link());
      }
    }, 32);
  }
  ui._tf(ci, Affine::identity());
}

}  // namespace qv
