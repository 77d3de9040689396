// The battle chip over PLAY and the battle picker, what PLAY starts, the
// search overlay while the root looks for a match, and the invite banner.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "game/analytics.hpp"
#include "game/league.hpp"
#include "game/lobby_rules.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/net_client.hpp"
#include "net/party.hpp"
#include "net/trail_net.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/text/font.hpp"
#include "sim/brawl.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/screen_kinds.hpp"

namespace qv {
namespace {

constexpr Color kChosen = pal::BROWN_880, kDark = pal::GREY_950, kBlue = pal::BLUE,
                kOrange = pal::AMBER_260, kTrail = pal::GREEN_640, kParty = pal::BLUE_550;

// Members of the party record, read in place (Party::members copies them).
int party_count() {
  // Zero also covers a party record whose member list is missing or malformed.
  if (!Party::active()) return 0;
  auto it = Party::state.find("members");
  return it != Party::state.end() && it->is_array() ? int(it->size()) : 0;
}
// A party of one counts as playing alone, so its owner keeps the normal choices.
bool in_party() { return party_count() >= 2; }

// Returns a pointer into `j` instead of a copy. It is valid only as long as that record is not
// changed, and is null when the key is missing or holds no string.
const std::string* str_at(const Json& j, std::string_view key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// A count that the server sends either as a number or as a list.
int count_at(const Json& j, std::string_view key, int def) {
  // Falls back to `def` when the record is no object, the key is missing or the value has another
  // type. Fractions are cut off.
  if (!j.is_object()) return def;
  auto it = j.find(key);
  if (it == j.end()) return def;
  if (it->is_array()) return int(it->size());
  if (it->is_number()) return int(it->get<double>());
  return def;
}

// Whole minutes, halves away from zero: 150 s reads 3.
int minutes_of(double seconds) { return int(std::lround(seconds / 60.0)); }

// Two arrows pointing opposite ways, one above and one below the centre. The shafts stop short of
// their heads, so the line ends do not poke through the tips.
void swap_mark(Canvas& ci, Vec2 c, float r) {
  ci.circle(c, r + 3, MenuUi::INK);
  ci.circle(c, r, kBlue);
  const float a = 0.5f * r, h = 0.28f * r;
  const Color w = Color::white();
  ci.line({c.x - a, c.y - h}, {c.x + a - 3, c.y - h}, w, 3.5f);
  const Vec2 head1[] = {{c.x + a + 2, c.y - h}, {c.x + a - 6, c.y - h - 6}, {c.x + a - 6, c.y - h + 6}};
  ci.polygon(head1, w);
  ci.line({c.x + a, c.y + h}, {c.x - a + 3, c.y + h}, w, 3.5f);
  const Vec2 head2[] = {{c.x - a - 2, c.y + h}, {c.x - a + 6, c.y + h - 6}, {c.x - a + 6, c.y + h + 6}};
  ci.polygon(head2, w);
}

void map_sign(Canvas& ci, Vec2 c, float s) {
  const float w = 0.9f * s, h = 0.66f * s;
  // The top and bottom edges step by 6 px at each third, which gives the sheet its folds.
  const Vec2 sheet[] = {{c.x - w, c.y - h}, {c.x - w / 3, c.y - h + 6}, {c.x + w / 3, c.y - h}, {c.x + w, c.y - h + 6},
                        {c.x + w, c.y + h},  {c.x + w / 3, c.y + h - 6}, {c.x - w / 3, c.y + h}, {c.x - w, c.y + h - 6}};
  // The wide ink stroke goes under the fill and the thin one over it, so the outline is strong
  // outside but stays fine inside.
  ci.polyline(sheet, MenuUi::INK, 7, true);
  ci.polygon(sheet, pal::AMBER_160);
  ci.polyline(sheet, MenuUi::INK, 3, true);
  // Four dots climb from the lower left towards the cross painted last, like a route.
  for (int k = 0; k < 4; ++k) {
    const float x = c.x - 0.7f * w + k * 0.32f * w;
    ci.circle({x, c.y + 0.25f * h - k * 0.18f * h}, 2.6f, pal::RED_560);
  }
  Ui::mark(ci, {c.x + 0.62f * w, c.y - 0.32f * h}, 0.16f * s, "x", pal::RED_560);
}

}  // namespace

// The painter stored in `ui.panels` captures `this`, so this object must live as long as that
// entry can be called.
MenuBattle::MenuBattle(MenuUi& ui) : ui(ui) {
  ui.panels["battle"] = [this](Canvas& ci) { _draw_battle(ci); };
}

// ---- what PLAY starts ----------------------------------------------------------------------

int MenuBattle::_battle_index(std::string_view kind) {
  // The index is shared by the kinds, their cards, colours, pictures and payment flags; -1 means
  // an unknown kind.
  for (size_t i = 0; i < lobby::BATTLES.size(); ++i)
    if (lobby::BATTLES[i] == kind) return int(i);
  return -1;
}

// True only for someone who follows another player's choice; the leader and a player alone both
// give false.
bool MenuBattle::_party_member() const { return in_party() && !Party::lead(); }

bool MenuBattle::_battle_open(std::string_view kind) const {
  if (kind == "squad") return true;
  // The arena kinds need the feature and a screen to play them on.
  if (_battle_index(kind) < 0) return false;
  // Both conditions are needed: the unlock belongs to the player's progress, the screen to the
  // build being run.
  return ui.home._unlocked("arena") && ScreenKinds::exists("arena");
}

// Gives the kind that can really be played now, not simply the stored one. An unknown, locked or
// unavailable kind falls back to "squad" without changing the setting, so the old choice returns
// once it is open again.
std::string MenuBattle::_battle() const {
  std::string kind = json_str(Settings::all(), "battle", "squad");
  if (_party_member()) {
    kind = Party::battle();
    // The party carries the pair version as a kind of its own, while this menu keeps it as "last"
    // plus a flag, which `_battle_duo` reads.
    if (kind == "duo") kind = "last";
  }
  if (_battle_index(kind) < 0 || !ui.home._unlocked("battle") || !_battle_open(kind)) return "squad";
  return kind;
}

// A member takes the flag from the leader's choice, and a leader with more than two people gets
// false. The stored wish is left alone, so it applies again when the party shrinks to two.
bool MenuBattle::_battle_duo() const {
  if (in_party()) {
    if (!Party::lead()) return Party::battle() == "duo";
    if (party_count() > 2) return false;
  }
  return json_bool(Settings::all(), "battle_duo", false);
}

// The reverse of the split in `_battle`: "last" with the flag set becomes "duo", the form that the
// party and the arena signal use.
std::string MenuBattle::_party_choice() const {
  const std::string kind = _battle();
  if (kind == "last") return _battle_duo() ? "duo" : "last";
  return kind;
}

// A party goes first: its leader launches for everyone and a member is only told to wait. Without
// a party the matching signal starts the battle.
void MenuBattle::_play() {
  ui._press["play"] = 0;
  if (in_party()) {
    if (!Party::lead()) {
      ui._say(T::t("pt_wait_leader"));
    } else if (Party::busy.empty()) {
      // Every member's search starts when the launch comes back.
      Party::go(_party_choice());
    }
    return;
  }
  // Only the path without a party needs the menu, so the check comes after the party has been
  // handled.
  if (!ui.menu) return;
  const std::string kind = _battle();
  if (kind == "gems") ui.menu->arena.emit("gems");
  else if (kind == "last") ui.menu->arena.emit(_battle_duo() ? "duo" : "last");
  else ui.menu->start.emit();
}

// Stores the kind and tells everyone who depends on it. The setting has to be written first,
// because `_party_choice` and the duo flag are read back from the settings.
void MenuBattle::_choose_battle(std::string_view kind) {
  if (_battle_index(kind) < 0) return;
  Settings::change("battle", std::string(kind));
  ui._press["chip"] = 0;
  if (in_party() && Party::lead()) Party::pick(_party_choice());
  Analytics::log_event("battle_pick", Json{{"battle", std::string(kind)}, {"duo", _battle_duo()}});
  // A negative time makes the next `_battle_cache` rebuild in full instead of waiting for its next
  // check.
  cache.at = -1;
}

// A member's tap changes nothing and leaves the panel open, so the message can be read there.
void MenuBattle::_pick_battle(std::string_view kind) {
  if (_party_member()) {
    ui._say(T::t("pt_leader_picks"));
    return;
  }
  _choose_battle(kind);
  // Starts the card's bump under the same key that `_draw_battle` builds for it.
  ui._bumps["bt_" + std::string(kind)] = 0;
  Settings::feel("card");
  ui._close();
}

// Unlike picking a card this keeps the picker open, so the player can see the switch move. It also
// selects "last", since the flag means nothing for other kinds.
void MenuBattle::_set_duo(bool duo) {
  // A pair has no room for a third player. This comes before the member check, so a member of a
  // big party hears this reason first.
  if (duo && in_party() && party_count() > 2) {
    ui._say(T::t("pt_duo_three"));
    return;
  }
  if (_party_member()) {
    ui._say(T::t("pt_leader_picks"));
    return;
  }
  // Must be written before `_choose_battle`, which sends the combined choice to the party and logs
  // the flag.
  Settings::change("battle_duo", duo);
  _choose_battle("last");
  ui._bumps["bt_last"] = 0;
}

// ---- texts ---------------------------------------------------------------------------------

std::vector<std::string> MenuBattle::_battle_facts(std::string_view kind, bool duo) {
  // `duo` matters only for "last". The chip shows the first fact as its subtitle, so a kind other
  // than "last" that can be chosen needs at least one entry here.
  if (kind == "squad") return {T::f("bt_f_squads", Defs::SQUAD_COUNT), T::f("bt_f_min", minutes_of(Defs::MATCH_TIME))};
  if (kind == "gems") return {std::string(T::t("bt_f_3v3")), T::f("bt_f_min", minutes_of(Brawl::MATCH_TIME))};
  if (kind == "last") return {std::string(T::t(duo ? "bt_f_pairs" : "bt_f_16"))};
  return {};
}

std::string MenuBattle::_battle_pays(std::string_view kind) {
  const int i = _battle_index(kind);
  // The test for -1 has to come first, since the index is used to read the payment table right
  // after it.
  if (i < 0 || !lobby::BATTLE_PAYS[size_t(i)]) return std::string(T::t("bt_p_none"));
  std::string s(T::t("bt_p_trophies"));
  if (League::on()) s.append(" · ").append(T::t("bt_p_league"));
  s.append(" · ").append(T::t("bt_p_quests")).append(" · ").append(T::t("bt_p_season"));
  return s;
}

// Decides the dot on the chip and on the trail row: something given, a raid, held coins or a pass
// step that has been reached.
bool MenuBattle::_trail_waiting() const {
  if (!TrailNet::given.empty() && TrailNet::given.is_object()) return true;
  // Read in place: a copy of the record each second would be the frame's only allocation.
  if (!TrailNet::state.is_object() || TrailNet::state.empty()) (void)TrailNet::trail();
  const Json& own = json_obj(TrailNet::state, "trail");
  // The record from the net wins; the profile's own copy serves while the other is empty.
  const Json& t = own.empty() ? Profile::trail() : own;
  if (!json_list(t, "raids").empty() || json_int(t, "held_coins") > 0) return true;
  const int64_t claimed = json_int(t, "pass_claimed");
  // `pass_claimed` is also the index of the next reward. With 2 claimed, the dot appears once
  // `pass` reaches the mark of entry 2. The range is checked first, so a finished pass reads
  // nothing past the table.
  return claimed >= 0 && claimed < int64_t(Profile::TRAIL_PASS.size()) &&
         json_int(t, "pass") >= Profile::TRAIL_PASS[size_t(claimed)].at;
}

// Prepares texts and sizes so that a steady frame measures nothing. The language, role, flag,
// party size and kind are compared on every call, the costlier checks once a second.
void MenuBattle::_battle_cache() {
  MenuBattle::Cache& c = cache;
  const bool ar = T::arabic(), member = _party_member(), duo = _battle_duo();
  const int size = party_count();
  const std::string kind = _battle();  // a short kind: no allocation
  if (c.at < 0 || ui._clock - c.at >= 1.0f) {
    // Refreshed before the comparison below, because the dot is painted straight from this field
    // and does not need the texts rebuilt.
    c.waiting = ui.home._unlocked("trail") && _trail_waiting();
    if (c.at >= 0 && c.arabic == ar && c.member == member && c.duo == duo && c.party_size == size &&
        c.kind == kind && c.trail_open == ui.home._unlocked("trail") && c.social_open == ui.home._unlocked("social")) {
      // Nothing changed, so only the time is renewed and the next check is a second away.
      c.at = ui._clock;
      return;
    }
  } else if (c.arabic == ar && c.member == member && c.duo == duo && c.party_size == size && c.kind == kind) {
    return;
  }
  c.at = ui._clock;
  c.trail_open = ui.home._unlocked("trail");
  c.social_open = ui.home._unlocked("social");
  c.arabic = ar;
  c.member = member;
  c.duo = duo;
  c.party_size = size;
  c.kind = kind;
  c.duo_ok = size <= 2;
  c.chip_name = T::t("bt_" + kind);
  c.chip_sub = kind == "last" ? std::string(T::t(duo ? "bt_duo" : "bt_solo")) : _battle_facts(kind, duo).front();
  // The parts taken off add up to 182 px, the same as in `_draw_battle_chip`: 118 on the picture's
  // side and 64 on the mark's. If the two differ, the text is sized for a space it does not get.
  const float text_w = _chip_rect().w - 8 - 96 - 14 - 2 * 21 - 8 - 14;
  c.chip_name_px = ui._fit_px(c.chip_name, 26, 16, text_w);
  c.chip_sub_px = ui._fit_px(c.chip_sub, 16, 12, text_w);
  const float card_w = _battle_card_rect(0).w;
  FontPtr chip_font = Ui::font(800);
  // Every kind's card is prepared, not only the chosen one, since the picker shows them side by
  // side.
  for (size_t k = 0; k < lobby::BATTLES.size(); ++k) {
    MenuBattle::Card& b = c.cards[k];
    const std::string_view bk = lobby::BATTLES[k];
    b.name = T::t("bt_" + std::string(bk));
    b.desc = T::t(bk == "last" ? (duo ? "bt_duo_d" : "bt_last_d") : "bt_" + std::string(bk) + "_d");
    b.name_px = ui._fit_px(b.name, 30, 18, card_w - 24);
    b.desc_px = ui._fit_px(b.desc, 17, 12, card_w - 24);
    b.facts.clear();
    for (auto& f : _battle_facts(bk, duo)) b.facts.emplace_back(std::move(f), BATTLE_COL[k]);
    // Facts drop from the end while their chips are wider than the card.
    while (chip_font && !b.facts.empty()) {
      // Each chip counts its text plus 26 px of padding and an 8 px gap, and the -8 takes back the
      // gap after the last one. Texts of 60 and 80 px give -8 + 94 + 114 = 200.
      float total = -8;
      for (const auto& [t, col] : b.facts) total += text_width(*chip_font, t, 15) + 26 + 8;
      if (total <= card_w - 16) break;
      // The last fact goes first, so the entries of `_battle_facts` should stand in order of
      // importance.
      b.facts.pop_back();
    }
  }
  c.pays = _battle_pays("squad");
  c.trail_row = T::t("tr_title");
  c.party_row = size >= 1 ? T::f("pt_row_in", size) : std::string(T::t("pt_row"));
  // 118 px go to the icon and 16 px to the far edge; a locked row gives up another 124.
  const float row_w = _battle_row_rect(0).w - 118 - 16;
  // Both rows use the smaller of the two sizes, so they match even when one text is longer.
  c.row_px = std::min(ui._fit_px(c.trail_row, 26, 16, row_w - (ui.home._unlocked("trail") ? 0 : 124)),
                      ui._fit_px(c.party_row, 26, 16, row_w - (ui.home._unlocked("social") ? 0 : 124)));
  // At most three faces are kept; a member without a portrait gets the default one.
  c.faces.clear();
  if (Party::active()) {
    auto it = Party::state.find("members");
    if (it != Party::state.end() && it->is_array())
      for (const auto& m : *it)
        if (c.faces.size() < 3) c.faces.push_back(json_str(m, "f", "sayyaf"));
  }
}

// ---- pictures ------------------------------------------------------------------------------

void MenuBattle::_battle_pic(Canvas& ci, std::string_view kind, const Rect& r) {
  const int i = _battle_index(kind);
  if (i < 0) return;
  // The pictures are looked up once for all kinds. The flag is set even if some are missing, so
  // they are not searched for again on every frame.
  if (!tex_tried) {
    // The kit's named pictures (assets/ui/battle/<kind>.png), shared by every
    // lobby; a missing one is logged once by the kit.
    tex_tried = true;
    for (size_t k = 0; k < lobby::BATTLES.size(); ++k) tex[k] = Ui::tex("battle/" + std::string(lobby::BATTLES[k]));
  }
  const TexturePtr& tex = this->tex[size_t(i)];
  // A size of zero is treated like a missing picture, since the crop below divides by the height.
  if (!tex || tex->width() <= 0 || tex->height() <= 0) {
    // Without its picture a kind still reads by its colour and a sign.
    ci.round_box(r, 12, BATTLE_COL[size_t(i)]);
    const Vec2 c = r.center();
    const float s = std::min(r.w, r.h) * 0.22f;
    const Color ink = Color(1, 1, 1, 0.32f);
    if (kind == "squad") {
      ui.shows._people(ci, c, s, ink, Color(0, 0, 0, 0.15f));
    } else if (kind == "gems") {
      const Vec2 gem[] = {{c.x, c.y - s}, {c.x + 0.8f * s, c.y - 0.2f * s}, {c.x, c.y + s}, {c.x - 0.8f * s, c.y - 0.2f * s}};
      ci.polygon(gem, ink);
    } else {
      ci.line({c.x - 0.7f * s, c.y + 0.7f * s}, {c.x + 0.7f * s, c.y - 0.7f * s}, ink, 0.22f * s);
      ci.line({c.x - 0.45f * s, c.y + 0.05f * s}, {c.x + 0.05f * s, c.y + 0.55f * s}, ink, 0.18f * s);
    }
    return;
  }
  // Cropped from the centre to the rectangle's proportions.
  const float tw = float(tex->width()), th = float(tex->height());
  Rect region{0, 0, tw, th};
  // A picture that is too wide loses its sides, one that is too tall its top and bottom. For
  // example, 400 by 200 in a square frame uses the middle 200 by 200, starting at x = 100.
  if (tw / th > r.w / r.h) {
    region.w = th * r.w / r.h;
    region.x = (tw - region.w) / 2;
  } else {
    region.h = tw * r.h / r.w;
    region.y = (th - region.h) / 2;
  }
  // Cut to the frame's round corners (radius 12); the frame's border covers the steps.
  Ui::image_rounded(ci, tex, r, region, r, 12.0f);
}

// ---- the chip over PLAY ----------------------------------------------------------------------

Rect MenuBattle::_chip_rect() const {
  const Rect p = ui.home._play_rect();
  // The chip is 84 px high, ends 14 px above the PLAY button and is 4 px narrower on each side.
  return {p.x + 4, p.y - 14 - 84, p.w - 8, 84};
}

// Painted from the cache, which must be brought up to date first. In Arabic the picture and the
// swap mark change sides, and the text takes what is left between them.
void MenuBattle::_draw_battle_chip(Canvas& ci) {
  if (!ui.home._unlocked("battle")) return;
  _battle_cache();
  const MenuBattle::Cache& c = cache;
  const Rect r = _chip_rect();
  const bool ar = T::arabic();
  auto it = ui._press.find("chip");
  // Without a recorded press the chip keeps its normal size.
  const float sp = it == ui._press.end() ? 1 : Ui::spring(it->second);
  // The chip slides in sideways from up to 420 px away, on top of the press effect.
  ui._tf(ci, Ui::mat(r.center(), sp, 0, Vec2{420 * ui._enter(6), 0.0f}));
  Ui::shadow(ci, r, 18, 6, 0.35f);
  Ui::box(ci, r, MenuUi::INK, 18, MenuUi::GOLD, 4);
  const Rect lead = ar ? Rect{r.right() - 10 - 96, r.y + 10, 96, r.h - 20} : Rect{r.x + 10, r.y + 10, 96, r.h - 20};
  _battle_pic(ci, c.kind, lead);
  // Painted after the picture, so the border covers its cut corners.
  ci.round_box(lead, 12, Color::clear(), MenuUi::CREAM, 3);
  const Vec2 mark{ar ? r.x + 14 + 21 : r.right() - 14 - 21, r.center().y};
  swap_mark(ci, mark, 21);
  const float tx = ar ? mark.x + 21 + 8 : lead.right() + 12;
  const float tw = ar ? lead.x - 12 - tx : mark.x - 21 - 8 - tx;
  ui._line(ci, {tx, r.y + 10, tw, 36}, c.chip_name, c.chip_name_px, MenuUi::GOLD, 800, 3);
  ui._line(ci, {tx, r.y + 46, tw, 26}, c.chip_sub, c.chip_sub_px, MenuUi::CREAM, 700);
  if (c.waiting) ui._dot(ci, {mark.x, r.y + 2});
  // The transform is put back before the tap area is added, and that area uses the chip's resting
  // place rather than its animated one.
  ui._tf(ci, Affine::identity());
  ui._hit(r, [this] {
    ui._press["chip"] = 0;
    // For a guided player, opening the picker also ends the hint that leads to the trail.
    if (ui.home._guided() && ui.home._unlocked("trail")) Profile::mark_tip("trail_pointed");
    ui._open("battle");
  });
}

// ---- the picker ----------------------------------------------------------------------------

Rect MenuBattle::_battle_area() const {
  const Rect p = ui._panel_rect();
  return {p.x + 24, p.y + 86, p.w - 48, p.h - 108};
}

Rect MenuBattle::_battle_card_rect(int i) const {
  const Rect a = _battle_area();
  // Three cards share the width with two gaps of 16 px: an area of 932 px gives cards of 300.
  const float w = (a.w - 32) / 3;
  // In Arabic the order runs from the right, so card 0 takes the last slot; the index itself stays
  // the same.
  const int slot = T::arabic() ? 2 - i : i;
  // A member's view has a line about the leader above the cards. It ends 30 px down, so the cards
  // start at 34 instead of 6.
  const float top = a.y + (_party_member() ? 34 : 6);
  // The 98 px kept free below are the 84 px rows and a gap of 14.
  return {a.x + float(slot) * (w + 16), top, w, a.bottom() - 98 - top};
}

Rect MenuBattle::_battle_row_rect(int i) const {
  const Rect a = _battle_area();
  const float w = (a.w - 16) / 2;
  const int slot = T::arabic() ? 1 - i : i;
  return {a.x + float(slot) * (w + 16), a.bottom() - 84, w, 84};
}

Rect MenuBattle::_battle_duo_rect(int i) const {
  // The switch is tied to card 2, so "last" must stay the third entry of the kinds.
  const Rect c = _battle_card_rect(2);
  const int slot = T::arabic() ? 1 - i : i;
  // The halves touch each other, 208 px in all, and end 18 px above the card's bottom.
  return {c.center().x - 104 + float(slot) * 104, c.bottom() - 58, 104, 40};
}

// Paints the three cards, then the two rows, and registers the tap areas as it goes. Sizes come
// from the cache, so it has to run before the first card.
void MenuBattle::_draw_battle(Canvas& ci) {
  _battle_cache();
  const MenuBattle::Cache& c = cache;
  const Rect area = ui._frame(ci, T::t("bt_title"));
  const bool ar = T::arabic();
  if (c.member) Ui::put(ci, {area.x, area.y + 2, area.w, 28}, T::t("pt_picks_sub"), 20, kOrange, 3);
  const std::string_view chosen = c.kind;
  for (int i = 0; i < 3; ++i) {
    const std::string_view kind = lobby::BATTLES[size_t(i)];
    const MenuBattle::Card& b = c.cards[size_t(i)];
    const Rect r = _battle_card_rect(i);
    // The key is written into a shared buffer to avoid building a string per card. The length is
    // given because a view need not end in a zero. The result equals the keys in `_bumps`, such as
    // "bt_last".
    std::snprintf(ui.buf_, sizeof ui.buf_, "bt_%.*s", int(kind.size()), kind.data());
    ui._stagger(ci, i, r.center(), ui.buf_);
    const bool on = kind == chosen;
    Ui::shadow(ci, r, 20, 6, 0.35f);
    if (on) Ui::box(ci, r, kChosen, 20, MenuUi::GOLD, 5);
    else Ui::box(ci, r, MenuUi::INK, 20, kDark, 3);
    // 214 px are kept for the texts: a card of 300 by 400 gets a picture 186 px high. The upper
    // limit must not fall below 120, so a card has to be at least about 172 px wide.
    const float ph = std::clamp(r.h - 214, 120.0f, 0.7f * r.w);
    const Rect pic{r.x + 10, r.y + 10, r.w - 20, ph};
    _battle_pic(ci, kind, pic);
    ci.round_box(pic, 12, Color::clear(), kDark, 3);
    float y = pic.bottom() + 10;
    Ui::put(ci, {r.x + 12, y, r.w - 24, 40}, b.name, b.name_px, MenuUi::GOLD, 4);
    y += 44;
    Ui::put(ci, {r.x + 12, y, r.w - 24, 26}, b.desc, b.desc_px, MenuUi::CREAM, 0, false, Ui::font(700));
    y += 42;
    ui._chips(ci, {r.center().x, y}, b.facts, 15);
    y += 20;
    const bool open = _battle_open(kind);
    // The cache allows pairs only up to two people; beyond that the card explains the limit where
    // the rewards would stand.
    const bool too_big = kind == "last" && !c.duo_ok;
    if (too_big) Ui::put(ci, {r.x + 12, y, r.w - 24, 26}, T::t("pt_duo_three"), ui._fit_px(T::t("pt_duo_three"), 16, 12, r.w - 24), kOrange, 3);
    else Ui::put(ci, {r.x + 12, y, r.w - 24, 26}, c.pays, 14, Color(1, 0.96f, 0.86f, 0.7f), 0, false, Ui::font(700));
    if (on) {
      const Vec2 tick{ar ? pic.x + 6 : pic.right() - 6, pic.y + 6};
      ci.circle(tick, 22, MenuUi::INK);
      ci.circle(tick, 18, MenuUi::GOLD);
      Ui::mark(ci, tick, 9, "✓", MenuUi::INK);
    }
    // This kind is open from the start and never gets the veil or the lock.
    if (kind == "squad") {
      ui._hit(r, [this] { _pick_battle("squad"); });
    } else if (!open) {
      // The arena kinds wait for the feature, then for their screen.
      ci.fill_round_rect(r, 20, Color(0.07f, 0.04f, 0.1f, 0.55f));
      const Vec2 lc = pic.center();
      ui._lock(ci, lc, 54);
      // The number of matches still to be played before the feature opens.
      const int left = lobby::unlock_need("arena") - ui.home._played();
      const bool by_matches = !ui.home._unlocked("arena");
      // `cap` may point into this string, so it has to live until the caption has been painted.
      std::string many;  // only while locked by matches, a short-lived state
      std::string_view cap = T::t("perk_soon");
      if (by_matches) {
        if (left > 2) many = T::f("lock_n", left);
        // One and two have wordings of their own, and only larger numbers go through the text with
        // a slot.
        cap = left <= 1 ? T::t("lock_1") : left == 2 ? T::t("lock_2") : std::string_view(many);
      }
      if (FontPtr f = Ui::font(800)) {
        const int px = ui._fit_px(cap, 18, 12, r.w - 40);
        const float cw = std::min(r.w - 24, text_width(*f, cap, px) + 24);
        ci.round_box({lc.x - cw / 2, lc.y + 40, cw, 30}, 15, Color(0.07f, 0.04f, 0.1f, 0.85f));
        ci.text_centered(*f, px, cap, {lc.x - cw / 2, lc.y + 40, cw, 30}, menu_style(pal::AMBER_190, Align::Center, 0, 3));
      }
      ui._hit(r, [this, by_matches] {
        // Counted again at the moment of the tap instead of being stored while painting.
        const int n = lobby::unlock_need("arena") - ui.home._played();
        if (!by_matches) ui._say(T::t("perk_soon"));
        else if (n <= 1) ui._say(T::t("opens_1"));
        else if (n == 2) ui._say(T::t("opens_2"));
        else ui._say(T::f("opens_n", n));
      });
    } else {
      // Captures the index and looks the kind up when tapped.
      ui._hit(r, [this, i] { _pick_battle(lobby::BATTLES[size_t(i)]); });
      if (kind == "last") {
        for (int d = 0; d < 2; ++d) {
          const Rect s = _battle_duo_rect(d);
          const bool lit = (d == 1) == c.duo;
          // The unavailable half is only dimmed. It still takes taps, so that `_set_duo` can say
          // why a pair is not possible.
          const bool dim = d == 1 && !c.duo_ok;
          Ui::box(ci, s, lit ? kBlue : pal::TAUPE_760, 12, MenuUi::INK, 3);
          const std::string_view label = T::t(d == 1 ? "bt_duo" : "bt_solo");
          Ui::put(ci, s, label, ui._fit_px(label, 20, 12, s.w - 12), dim ? Color(1, 1, 1, 0.4f) : Color::white(), 3);
          if (dim) ci.fill_round_rect(s, 12, Color(0, 0, 0, 0.3f));
          ui._hit(s, [this, d] { _set_duo(d == 1); });
        }
      }
    }
  }
  // The rows: the trail page and the party.
  for (int i = 0; i < 2; ++i) {
    const Rect r = _battle_row_rect(i);
    // Continues the cards' numbering, so the rows come in after them.
    ui._stagger(ci, 3 + i, r.center());
    const bool trail = i == 0;
    const std::string_view key = trail ? "trail" : "social";
    const bool open = ui.home._unlocked(key);
    Ui::box(ci, r, trail ? kTrail : kParty, 20, MenuUi::INK, 4);
    const Vec2 ic{ar ? r.right() - 62 : r.x + 62, r.center().y};
    if (trail) {
      map_sign(ci, ic, 34);
    } else if (!c.faces.empty()) {
      const float step = 26;
      for (size_t k = 0; k < c.faces.size(); ++k) {
        // Centres the faces around the icon's place: three stand at -26, 0 and +26 px, and in
        // Arabic the order is reversed.
        const float off = (float(k) - float(c.faces.size() - 1) / 2) * step * (ar ? -1.0f : 1.0f);
        ui._face_disc(ci, {ic.x + off, ic.y}, 18, c.faces[k], MenuUi::CREAM);
      }
    } else {
      ui.shows._people(ci, {ic.x, ic.y - 4}, 30, MenuUi::CREAM, MenuUi::INK);
    }
    // Must agree with the row width in `_battle_cache`, where the text size was chosen.
    const float tw = r.w - 118 - 16 - (open ? 0 : 124);
    const float tx = ar ? r.right() - 118 - tw : r.x + 118;
    ui._line(ci, {tx, r.y, tw, r.h}, trail ? c.trail_row : c.party_row, c.row_px, Color::white(), 800, 4);
    if (trail && open && c.waiting) ui._dot(ci, {ar ? r.x + 10 : r.right() - 10, r.y + 6});
    // The badge invites a guided player to the trail until the tip for opening it has been seen;
    // it pulses by 8 percent.
    if (trail && open && ui.home._guided() && !Profile::tip_seen("open_trail")) {
      const float pulse = 1 + 0.08f * std::sin(6 * ui._clock);
      const Vec2 bc{ar ? r.x + 34 : r.right() - 34, r.y - 4};
      const Rect badge{bc.x - 34 * pulse, bc.y - 15 * pulse, 68 * pulse, 30 * pulse};
      ci.round_box(badge, 15 * pulse, MenuUi::RED, MenuUi::INK, 3);
      Ui::put(ci, badge, T::t("new_badge"), ui._fit_px(T::t("new_badge"), 17, 11, badge.w - 8), Color::white(), 3);
    }
    // The gate gets the action along with the key, so a locked row is handled there and not here.
    if (trail) ui.home._gate(ci, key, r, [this] { ui.trail._open_trail_page(); }, 20);
    else ui.home._gate(ci, key, r, [this] { ui.party._open_party(); }, 20);
  }
  // Comes after both rows, so whatever the gates paint lies on top of them.
  ui.home._draw_gates(ci);
  ui._tf(ci, Affine::identity());
}

// ---- the search overlay --------------------------------------------------------------------

MenuBattle::SearchText MenuBattle::_search_text() const {
  MenuBattle::SearchText t;
  // Without a search the texts stay empty.
  if (!ui.searching) return t;
  const NetClient& n = *ui.searching;
  const std::string* host = str_at(Social::joining, "n");
  // A non-empty `joining` record means the player is entering somebody's room rather than the open
  // queue.
  const bool room = Social::joining.is_object() && !Social::joining.empty();
  const std::string* battle = str_at(n.join, "battle");
  const bool trail = battle && *battle == "trail";
  if (room) t.head = T::f("cg_in_room", host ? *host : std::string());
  else t.head = T::t(trail ? "tr_net_enter" : "net_search");
  // The trail's notes come first whatever the state is, while the headline above gives a room
  // precedence.
  if (trail) {
    t.first = T::t("tr_net_enter_note");
    t.second = T::t("tr_net_counts");
  } else if (room && n.state == "queued") {
    t.first = T::t("cg_wait_host");
    t.second = std::string(T::t("cg_players")) + "  " + std::to_string(count_at(n.room, "players", 0)) + "/" +
               std::to_string(Defs::SQUAD_COUNT);
  } else if (n.state == "queued" && n.queue.is_object() && !n.queue.empty()) {
    // Without a count from the server the player is taken as the only one.
    t.first = T::f("net_found", count_at(n.queue, "humans", 1));
    // Rounds up, so 2.3 s reads 3 and the count does not show 0 too early. The tiny amount taken
    // off keeps a value like 3.0000000001 from reading 4.
    const int left = int(std::ceil(std::max(0.0, json_num(n.queue, "left", 0.0)) - 1e-9));
    t.second = T::f("net_starts", left) + "   ·   " + std::string(T::t("net_bots"));
  } else if (n.state == "playing") {
    t.first = T::f("net_found", count_at(n.start, "humans", 1));
  } else {
    // Covers every other state, so the first line is never empty during a search.
    t.first = T::t("net_connecting");
  }
  return t;
}

void MenuBattle::_draw_search(Canvas& ci) {
  // Cleared on every frame, so no button place is left over once the overlay has gone.
  cancel = {};
  _draw_invite(ci);
  if (!ui.searching) return;
  ui._tf(ci, Affine::identity());
  // What the lines depend on, compared in place so a steady frame allocates nothing.
  const NetClient& n = *ui.searching;
  MenuBattle::Search& s = search;
  const std::string* host = str_at(Social::joining, "n");
  // Packs two counts into one number: 5 people and 12 in the room give 5012. They stay distinct
  // while the room holds fewer than 1000.
  const int a = n.state == "playing" ? count_at(n.start, "humans", 1)
                                     : count_at(n.queue, "humans", 1) * 1000 + count_at(n.room, "players", 0);
  // Rounded exactly as in `_search_text`, so the texts are rebuilt when the visible second changes
  // and not on every frame.
  const int b = int(std::ceil(std::max(0.0, json_num(n.queue, "left", 0.0)) - 1e-9));
  // One bit for a room and one for a queue record, since either changes which lines are chosen.
  const int cc = (Social::joining.is_object() && !Social::joining.empty() ? 1 : 0) + (n.queue.empty() ? 0 : 2);
  // Anything that `_search_text` starts to depend on has to join this comparison, or the overlay
  // keeps showing the old text.
  if (s.of != &n || s.arabic != T::arabic() || s.state != n.state || s.a != a || s.b != b || s.c != cc ||
      (host ? s.host != *host : !s.host.empty())) {
    s.of = &n;
    s.arabic = T::arabic();
    s.state = n.state;
    s.a = a;
    s.b = b;
    s.c = cc;
    s.host = host ? *host : std::string();
    s.text = _search_text();
    // 560 px is the panel's 600 less the 20 px margins on both sides.
    s.head_px = ui._fit_px(s.text.head, 44, 26, 560);
    s.first_px = ui._fit_px(s.text.first, 32, 18, 560);
    s.second_px = ui._fit_px(s.text.second, 22, 13, 560);
  }
  ci.fill_rect({0, 0, ui.size().x, ui.size().y}, Color(0.05f, 0.03f, 0.02f, 0.72f));
  const Rect p{ui.size().x / 2 - 300, ui.size().y / 2 - 5 - 165, 600, 330};
  Ui::shadow(ci, p, 30, 10, 0.5f);
  Ui::nine(ci, "panel_wood", p);
  Ui::put(ci, {p.x + 20, p.y + 26, p.w - 40, 56}, s.text.head, s.head_px, MenuUi::GOLD, 5);
  // The lit dot moves on three times a second.
  const int lit = int(ui._clock * 3) % 3;
  for (int k = 0; k < 3; ++k) {
    const Vec2 d{p.center().x + float(k - 1) * 30, p.y + 104};
    ci.circle(d, k == lit ? 10.0f : 8.0f, MenuUi::INK);
    ci.circle(d, k == lit ? 7.0f : 5.0f, k == lit ? MenuUi::GOLD : pal::TAUPE_530);
  }
  Ui::put(ci, {p.x + 20, p.y + 128, p.w - 40, 44}, s.text.first, s.first_px, Color::white(), 4);
  if (!s.text.second.empty())
    Ui::put(ci, {p.x + 20, p.y + 178, p.w - 40, 30}, s.text.second, s.second_px, MenuUi::CREAM, 3, false, Ui::font(800));
  const Rect cancel{p.center().x - 110, p.bottom() - 26 - 66, 220, 66};
  Ui::nine(ci, "btn_red", cancel);
  const std::string_view word = T::t("cancel");
  Ui::put(ci, Ui::face(cancel), word, ui._fit_px(word, 28, 14, cancel.w - 20), Color::white(), 4);
  // The local rectangle hides the member of the same name, hence `this`. It is handed over only
  // after the button has been painted there.
  this->cancel = cancel;
}

// ---- the invite banner ---------------------------------------------------------------------

void MenuBattle::_draw_invite(Canvas& ci) {
  // Shows only the first invite, and none during a search or over the name and chest panels.
  if (ui.searching || Social::invites.empty() || ui._panel == "name" || ui._panel == "chest") return;
  const Json& inv = Social::invites.front();
  MenuBattle::Cache& c = cache;
  const bool party = inv.contains("party");
  // The whole record is compared, so another invite, an edited one or a new language renews the
  // text and the face.
  if (c.invite_of != inv || c.invite_ar != T::arabic()) {
    c.invite_of = inv;
    c.invite_ar = T::arabic();
    c.invite = T::f(party ? "pt_invited_by" : "cg_invited_by", json_str(inv, "n", "?"));
    c.invite_face = json_str(inv, "f", "sayyaf");
  }
  const bool ar = T::arabic();
  // The invite's "t" is compared with the monotonic clock in seconds, so it must have been stamped
  // from the same clock.
  const double age = double(clock::mono_usec()) / 1e6 - json_num(inv, "t", 0.0);
  // Starts 150 px higher and slides down to its place during the first 0.35 s.
  const float drop = 150 * (1 - Ui::back(float(age) / 0.35f));
  const Rect b{ui.size().x / 2 - 330, 92 - drop, 660, 92};
  ui._tf(ci, Affine::identity());
  Ui::shadow(ci, b, 22, 6, 0.4f);
  Ui::box(ci, b, pal::BLUE_550, 22, MenuUi::INK, 4);
  // An empty action covers the whole banner, so a tap beside its buttons has a target of its own
  // here.
  ui._hit(b, [] {});
  const Vec2 face{ar ? b.right() - 50 : b.x + 50, b.center().y};
  ui._face_disc(ci, face, 32, c.invite_face, MenuUi::CREAM);
  const Rect xr = ar ? Rect{b.x + 14, b.center().y - 24, 48, 48} : Rect{b.right() - 14 - 48, b.center().y - 24, 48, 48};
  const Rect join = ar ? Rect{xr.right() + 10, b.center().y - 28, 156, 56} : Rect{xr.x - 10 - 156, b.center().y - 28, 156, 56};
  // The text starts 96 px in, clear of the face, whose disc ends at 82, and runs up to the join
  // button.
  const float tx = ar ? join.right() + 10 : b.x + 96;
  const float tw = ar ? b.right() - 96 - tx : join.x - 10 - tx;
  ui._line(ci, {tx, b.y, tw, b.h}, c.invite, 23, Color::white(), 800, 3);
  // Accepts index 0, the same invite that `front()` gave above. The limit of four steps keeps the
  // closing loop from running forever if a panel stays open.
  ui._btn(ci, join, T::t("cg_join"), Ui::GREEN, true, [this] {
    Social::accept_invite(0);
    // Any open panel closes: sub-views step back until none is left.
    for (int k = 0; k < 4 && (!ui._panel.empty() || !ui._sheet.empty()); ++k) ui._close();
  }, 24);
  Ui::box(ci, xr, MenuUi::RED, 12, MenuUi::INK, 3);
  Ui::mark(ci, xr.center(), 10, "x", Color::white());
  ui._hit(xr, [] { Social::decline_invite(0); });
}

}  // namespace qv
