// The settings panel with its four tabs, and the delete and chat-rules sheets.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "core/format.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "game/analytics.hpp"
#include "game/backend.hpp"
#include "game/notify.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/backend.hpp"
#include "net/contact.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/ads.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/menu/yard.hpp"

namespace qv {
namespace {

// The position in this array is the value of ui.nav.set_tab: _draw_settings draws the tabs in this
// order and its switch maps 0, 1 and 2 to the sound, play and account tabs and the rest to
// contact. Reordering the names means reordering the cases too.
constexpr std::array<std::string_view, 4> kSetTabs = {"set_tab_sound", "set_tab_play", "set_tab_account",
                                                      "set_tab_contact"};
constexpr Color kLabel = pal::BROWN_830, kNote = pal::BROWN_560;
constexpr Color kTrack = pal::BROWN_860, kOff = pal::SAND_440;

// Whether the setting holds this option's value, read without copying the record.
bool chosen(std::string_view key, const MenuSettings::Option& o) {
  const Json& s = Settings::all();
  auto it = s.find(key);
  // A setting that was never stored, or is stored with another type than the option's, matches no
  // option, so its row shows none selected.
  if (it == s.end()) return false;
  if (o.text) return it->is_string() && it->get_ref<const std::string&>() == o.text;
  // Numbers may come back as doubles, so they are rounded before the comparison: a stored 1.0
  // matches the option whose num is 1.
  return it->is_number() && std::lround(it->get<double>()) == o.num;
}

// Where a run of `w` starts at the far end of `area` (the left end in Arabic).
float far_x(const Rect& area, float w) { return T::arabic() ? area.x : area.right() - w; }

}  // namespace

// The closures keep this object's address, so it must stay where it is for as long as ui can still
// call them. The sheet names are the ones handed to ui._sheet_open, such as "delete" in the
// account tab.
MenuSettings::MenuSettings(MenuUi& ui) : ui(ui) {
  ui.panels["settings"] = [this](Canvas& ci) { _draw_settings(ci); };
  ui.sheets["delete"] = [this](Canvas& ci) { _draw_delete_sheet(ci); };
  ui.sheets["rules"] = [this](Canvas& ci) { _draw_rules_sheet(ci); };
}

// Gathers the strings that are too costly to format on each frame. They are reused for under a
// second: gathered at 10.0, they still serve at 10.5 and are rebuilt at 11.0. A change of language
// or of the open sheet rebuilds them at once, and so does a negative `at`, which _delete_account
// uses to force it.
void MenuSettings::_settings_cache() {
  MenuSettings::Cache& c = cache;
  if (c.at >= 0 && ui._clock - c.at < 1.0f && c.arabic == T::arabic() && c.sheet == ui._sheet) return;
  c.at = ui._clock;
  c.arabic = T::arabic();
  c.sheet = ui._sheet;
  std::string version = LiveBackend::build_version.empty() ? std::string("0.1") : LiveBackend::build_version;
  std::string id = Backend::current_user().substr(0, 8);
  // The cast matters: toupper is undefined for a negative char, which a non-ASCII byte can be.
  for (char& ch : id) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  if (id.empty()) id = "\xE2\x80\x94";  // an em dash: no account yet
  c.about = T::f("set_about_note", version, id);
  const Json blocked = Social::blocked();
  c.blocked = qv::format("%s  %d", T::t("set_open"), int64_t(blocked.is_array() ? blocked.size() : 0));
}

void MenuSettings::_draw_settings(Canvas& ci) {
  // The list is rebuilt on each draw, and a slider's place in it is its draw order. `slide` refers
  // to that place, so the clearing must come before any tab draws.
  sliders.clear();
  ui._chat_field = {};
  _settings_cache();
  const Rect content = ui._frame(ci, T::t("set_title"));
  const bool ar = T::arabic();
  // Four tabs and three gaps make 4 * 222 + 3 * 12 = 924, centred on the content.
  const float tw = 222, th = 56, gap = 12, all = 4 * tw + 3 * gap;
  const float x0 = content.center().x - all / 2;
  for (int i = 0; i < 4; ++i) {
    // In Arabic the order is mirrored: tab 0 takes slot 3, at the far right.
    const int slot = ar ? 3 - i : i;
    const Rect r{x0 + float(slot) * (tw + gap), content.y, tw, th};
    ui._stagger(ci, 0, r.center());
    ui._tab(ci, r, T::t(kSetTabs[size_t(i)]), ui.nav.set_tab == i, [this, i] {
      ui.nav.set_tab = i;
      // A held slider is known only by its index, which would point at a different slider, or
      // none, on the new tab; so the hold is dropped with the switch.
      slide = -1;
      ui._scroll = 0;
    });
    // Unread replies mark the contact tab only while another tab is showing.
    if (i == 3 && ui.nav.set_tab != 3 && Contact::unread > 0) ui._dot(ci, {ar ? r.x + 10 : r.right() - 10, r.y + 4});
  }
  const Rect card = _set_card(content);
  ui._tf(ci, ui._pm);
  Ui::shadow(ci, card, 22, 6, 0.3f);
  Ui::nine(ci, "card", card);
  switch (ui.nav.set_tab) {
    case 0:
      _set_sound_tab(ci, card);
      break;
    case 1:
      _set_play_tab(ci, card);
      break;
    case 2:
      _set_account_tab(ci, card);
      break;
    default:
      pitch = 84;
      ui.contact._draw_contact(ci, card);
      break;
  }
  ui._tf(ci, ui._pm);
}

// Draws the label, and the note if there is one, of row i and returns the area left for its
// control. The label takes 42 % of the width and the control 54 %, on swapped sides in Arabic.
// `pitch` must be set by the tab beforehand: at 84, row 2 starts 18 + 2 * 84 = 186 below the
// card's top and is 76 high.
Rect MenuSettings::_set_row(Canvas& ci, const Rect& card, int i, std::string_view label, std::string_view note) {
  const Rect row{card.x + 26, card.y + 18 + float(i) * pitch, card.w - 52, pitch - 8};
  ui._stagger(ci, 1 + i, row.center());
  if (i > 0) ci.fill_rect({row.x + 8, row.y - 5, row.w - 16, 2}, ui.INK.with_alpha(0.12f));
  const bool ar = T::arabic();
  const float lw = row.w * 0.42f, cw = row.w * 0.54f;
  const Rect lab{ar ? row.right() - lw : row.x, row.y, lw, row.h};
  if (note.empty()) {
    ui._line(ci, lab, label, 26, kLabel);
  } else {
    ui._line(ci, {lab.x, lab.y + 2, lab.w, lab.h * 0.56f}, label, 26, kLabel);
    ui._line(ci, {lab.x, lab.y + lab.h * 0.56f, lab.w, lab.h * 0.4f}, note, ui._fit_px(note, 16, 12, lab.w), kNote,
             700);
  }
  return {ar ? row.x : row.right() - cw, row.y, cw, row.h};
}

// Draws the slider and registers its track with the callback that stores a new value. The callback
// keeps `key` as a view, so the text behind it must outlive this call; the callers pass literals.
void MenuSettings::_set_slider(Canvas& ci, const Rect& area, std::string_view key) {
  // A stored value outside 0 to 1 is clamped so the knob cannot leave the track.
  const float v = float(std::clamp(Settings::number(key), 0.0, 1.0));
  const bool ar = T::arabic();
  const Rect num{far_x(area, 76), area.center().y - 24, 76, 48};
  char pct[16];
  std::snprintf(pct, sizeof pct, "%d%%", int(std::lround(100.0f * v)));
  ci.round_box(num, 14, pal::AMBER_40, ui.INK, 3);
  Ui::put(ci, num, pct, 24, v <= 0 ? ui.RED : kLabel);
  // The 108 taken off the width is 76 for the number box, 20 between box and track, and 12 at the
  // outer end where the knob overhangs.
  const Rect track{ar ? area.x + 96 : area.x + 12, area.center().y - 9, area.w - 108, 18};
  // The size is the index this slider is about to receive, so the test has to come before the
  // push_back below.
  const bool held = slide == int(sliders.size());
  ci.round_box(track, 9, kTrack, ui.INK, 3);
  const float kx = track.x + track.w * v;
  // Near zero the fill is skipped, as its width would shrink to nothing and turn negative: -3 at v
  // = 0.
  if (kx - track.x > 6) ci.fill_round_rect({track.x + 3, track.y + 3, kx - track.x - 3, track.h - 6}, 6, ui.GOLD);
  const float kr = held ? 19 * 1.15f : 19;
  ci.circle({kx, track.center().y + 2}, kr + 2, Color(0, 0, 0, 0.25f));
  ci.circle({kx, track.center().y}, kr + 3, ui.INK);
  ci.circle({kx, track.center().y}, kr, pal::CREAM);
  ci.circle({kx, track.center().y - kr * 0.3f}, kr * 0.45f, Color(1, 1, 1, 0.6f));
  // Under an open sheet the track is not live: its grab area must not take the sheet's presses.
  if (!ui._sheet.empty()) return;
  // Released on the far side of the track, the value still lands on a 5 % step.
  sliders.push_back({track, [key](float frac, bool keep) {
                       // Clamped first, then rounded to twentieths: 0.43 gives 8.6, rounds to 9
                       // and is stored as 0.45.
                       const double snapped = std::round(std::clamp(double(frac), 0.0, 1.0) * 20.0) / 20.0;
                       Settings::change(key, snapped, keep);
                     }});
}

void MenuSettings::_set_switch(Canvas& ci, const Rect& area, std::string_view key) {
  const bool on = Settings::on(key);
  const Rect sw{far_x(area, 108), area.center().y - 24, 108, 48};
  ci.round_box(sw, 24, on ? Ui::GREEN : kOff, ui.INK, 4);
  // "On" shows at the right in both languages, as on the phone's own switches.
  const Vec2 knob{on ? sw.right() - 24 : sw.x + 24, sw.center().y};
  ci.circle(knob, 20, ui.INK);
  ci.circle(knob, 17, Color::white());
  // The press area reaches 12 beyond the switch on each side, making it 132 by 72.
  ui._hit({sw.x - 12, sw.y - 12, sw.w + 24, sw.h + 24}, [key] {
    // The setting is read again at the tap instead of using the drawn `on`, so two taps before the
    // next draw flip it twice.
    const bool now = !Settings::on(key);
    Settings::change(key, now);
    if (key == "vibrate" && now) Settings::buzz(40);
    if (key == "nature") Sfx::music(Menu::lobby_track());
    // Permission is asked for only when the switch goes on without it; switching off, or on with
    // permission already given, just refreshes.
    if (key == "notify") {
      if (now && !Notify::allowed()) Notify::ask();
      else Notify::refresh();
    }
  });
}

void MenuSettings::_set_choice(Canvas& ci, const Rect& area, const MenuSettings::Option* options, int n) {
  const bool ar = T::arabic();
  // Options are 150 wide at most and shrink to fit: three in an area of 400 get (400 - 20) / 3,
  // about 126.7 each.
  const float w = std::min(150.0f, (area.w - 10.0f * float(n - 1)) / float(n));
  const float all = float(n) * w + 10.0f * float(n - 1);
  const float x0 = far_x(area, all);
  for (int i = 0; i < n; ++i) {
    const int slot = ar ? n - 1 - i : i;
    const Rect r{x0 + float(slot) * (w + 10), area.center().y - 28, w, 56};
    // The tap handler keeps this pointer after the function returns, so the options must be in
    // static storage, as the callers' arrays are.
    const MenuSettings::Option* o = &options[i];
    ui._tab(ci, r, o->literal ? o->label : T::t(o->label), chosen(o->key, *o), [o] {
      // Text options are written as strings and the others as numbers, the same split that
      // chosen() uses to read them back.
      if (o->text) Settings::change(o->key, std::string(o->text));
      else Settings::change(o->key, o->num);
    });
  }
}

void MenuSettings::_set_sound_tab(Canvas& ci, const Rect& card) {
  pitch = 84;
  // The row is drawn first, being the argument. Music, effects and voice thereby become sliders 0,
  // 1 and 2.
  _set_slider(ci, _set_row(ci, card, 0, T::t("set_music")), "music");
  _set_slider(ci, _set_row(ci, card, 1, T::t("set_sfx")), "sfx");
  _set_slider(ci, _set_row(ci, card, 2, T::t("set_voice")), "voice");
  _set_switch(ci, _set_row(ci, card, 3, T::t("set_nature")), "nature");
  // Each language's name reads in its own script whatever the menu's language.
  static constexpr MenuSettings::Option kLangs[] = {
      {"lang", "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9", "ar", 0, true},
      {"lang", "English", "en", 0, true}};
  _set_choice(ci, _set_row(ci, card, 4, T::t("set_lang")), kLangs, 2);
}

void MenuSettings::_set_play_tab(Canvas& ci, const Rect& card) {
  pitch = 66;
  static constexpr MenuSettings::Option kQuality[] = {
      {"quality", "set_low", nullptr, 0}, {"quality", "set_mid", nullptr, 1}, {"quality", "set_high", nullptr, 2}};
  _set_choice(ci, _set_row(ci, card, 0, T::t("set_quality")), kQuality, 3);
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kSwitches = {
      {{"saver", "set_saver"},
       {"vibrate", "set_vibrate"},
       {"punch", "set_punch"},
       {"lefty", "set_lefty"},
       {"emotes", "set_emotes"},
       {"notify", "set_notify"}}};
  for (size_t i = 0; i < kSwitches.size(); ++i) {
    const auto& [key, label] = kSwitches[i];
    const std::string_view note = key == "emotes" ? T::t("set_emotes_note") : std::string_view();
    // Row 0 holds the quality choice, so the switches start at row 1.
    _set_switch(ci, _set_row(ci, card, int(i) + 1, T::t(label), note), key);
  }
}

void MenuSettings::_set_account_tab(Canvas& ci, const Rect& card) {
  const bool ads = Ads::privacy_needed();
  // The optional ads row makes seven rows instead of six; 7 * 60 and 6 * 70 both come to 420, so
  // the tab keeps its height. The buttons follow the pitch, 46 or 56 high.
  pitch = ads ? 60 : 70;
  const float bh = std::min(60.0f, pitch - 14);
  const auto one = [&](const Rect& area, float w) {
    return Rect{far_x(area, w), area.center().y - bh / 2, w, bh};
  };
  // A running index lets the rows after the ads row move up when it is left out.
  int i = 0;
  {
    const Rect b = one(_set_row(ci, card, i++, T::t("set_account")), 200);
    ui._btn(ci, b, T::t("set_open"), Ui::GEM, true, [this] {
      ui.nav.viewing = Json();
      ui._open("player");
      // Assigned after _open, so it overrides whatever value that call leaves in card_view.
      ui.nav.card_view = "account";
    });
    if (Backend::me && Backend::me->state() == "offline") ui._dot(ci, {T::arabic() ? b.x + 8 : b.right() - 8, b.y + 4});
  }
  ui._btn(ci, one(_set_row(ci, card, i++, T::t("set_tutorial")), 200), T::t("set_play"), Ui::BLUE, true, [this] {
    if (ui.menu) ui.menu->tutorial.emit();
  });
  if (ads)
    ui._btn(ci, one(_set_row(ci, card, i++, T::t("ad_choices")), 200), T::t("set_open"), Ui::BLUE, true,
         [] { Ads::privacy_open(); });
  {
    const Rect area = _set_row(ci, card, i++, T::t("set_legal"));
    const float w = std::min(200.0f, (area.w - 10) / 2), all = 2 * w + 10;
    const float x0 = far_x(area, all);
    const bool ar = T::arabic();
    const Rect first{x0, area.center().y - bh / 2, w, bh}, second{x0 + w + 10, first.y, w, bh};
    // Privacy comes first in reading order, which puts it in the right-hand slot in Arabic.
    ui._btn(ci, ar ? second : first, T::t("set_privacy"), ui.GREY, true,
            [] { MenuUi::_open_web(Menu::site_page("privacy")); }, 20);
    ui._btn(ci, ar ? first : second, T::t("set_terms"), ui.GREY, true,
            [] { MenuUi::_open_web(Menu::site_page("terms")); }, 20);
  }
  // The label with the count comes from _settings_cache, which _draw_settings runs before any tab.
  ui._btn(ci, one(_set_row(ci, card, i++, T::t("set_blocked")), 200), cache.blocked, ui.GREY, true,
          [this] { ui._sheet_open("blocked"); });
  ui._btn(ci, one(_set_row(ci, card, i++, T::t("set_delete")), 200), T::t("set_delete_btn"), ui.RED, true,
          [this] { ui._sheet_open("delete"); });
  const Rect area = _set_row(ci, card, i++, T::t("set_credits"), cache.about);
  ui._line(ci, area, T::t("set_credits_text"), 17, kNote, 700, 0, true);
}

// ---- sheets

void MenuSettings::_draw_delete_sheet(Canvas& ci) {
  _settings_cache();
  const Rect box = ui._sheet_box(ci, 720, 360, T::t("del_title"), ui.RED);
  ui._para(ci, {box.x + 40, box.y + 78, box.w - 80, box.h - 190}, T::t("del_text"), 22, kLabel);
  const bool ar = T::arabic();
  const float bw = std::min(300.0f, (box.w - 100) / 2), bh = 62, y = box.bottom() - 30 - bh;
  const Rect left{box.center().x - 10 - bw, y, bw, bh}, right{box.center().x + 10, y, bw, bh};
  // Keeping the account is also disabled during a deletion, as the request has already gone out.
  ui._btn(ci, ar ? left : right, T::t("del_keep"), Ui::GREEN, !deleting, [this] { ui._sheet.clear(); }, 22);
  const Rect go = ar ? right : left;
  if (deleting) {
    ui._btn(ci, go, T::t("del_busy"), ui.RED, false, {}, 22);
  } else if (ui._sheet_t < 3.0f) {
    // Counts the three-second wait down in whole seconds: 1.2 s after opening, 1.8 remain and 2 is
    // shown. The clamp keeps the number within 1 to 3.
    const int n = std::clamp(int(std::ceil(3.0f - ui._sheet_t)), 1, 3);
    // The text is formatted again only when the number or the language changes, not on each frame.
    if (n != cache.wait_n || ar != cache.wait_ar) {
      cache.wait_n = n;
      cache.wait_ar = ar;
      cache.wait = T::f("del_wait", n);
    }
    ui._btn(ci, go, cache.wait, ui.RED, false, {}, 22);
  } else {
    ui._btn(ci, go, T::t("del_go"), ui.RED, true, [this] { _delete_account(); }, 22);
  }
}

// Starts the deletion and finishes in `done`, which may run much later. An empty `why` means
// success; otherwise the local data stays untouched and the player is told, if the menu still
// exists.
void MenuSettings::_delete_account() {
  if (deleting) return;
  deleting = true;
  // The weak pointer tells `done` whether the menu still lives. `this` and ui may be touched only
  // when it has not expired.
  std::weak_ptr<int> life = ui._life;
  auto done = [this, life](const std::string& why) {
    const bool here = !life.expired();
    if (here) deleting = false;
    if (!why.empty()) {
      log::f("MENU", "account deletion failed: %s", why);
      if (here) {
        ui._sheet.clear();
        ui._say(T::t("del_fail"));
      }
      return;
    }
    // The account is gone on the backend: the device forgets it too, even
    // when the menu that asked has been rebuilt meanwhile.
    Analytics::log_event("account_deleted");
    Contact::messages = Json::array();
    Contact::unread = 0;
    // Reset comes before save, so that the emptied profile is what gets written.
    Profile::reset();
    Profile::save();
    Social::reset();  // forgets the live side's friends, tribe and chats first
    // The steps above use only static state and run in either case; those below need the living
    // menu.
    if (!here) return;
    ui._sheet.clear();
    cache.at = -1;
    ui.home.cache.at = -1;
    if (ui.menu) ui.menu->account_deleted.emit();
  };
  // A delete_call, when set, takes the place of the backend's own call.
  if (delete_call) {
    delete_call(std::move(done));
  } else if (auto* live = dynamic_cast<LiveBackend*>(Backend::me)) {
    live->delete_account(std::move(done));
  } else {
    // Without a live backend, a null one included, there is no remote account to wait for, so
    // success is reported at once and only the local data is cleared.
    done("");
  }
}

void MenuSettings::_draw_rules_sheet(Canvas& ci) {
  const Rect box = ui._sheet_box(ci, 740, 440, T::t("rules_title"), ui.INK);
  const bool ar = T::arabic();
  static constexpr std::array<std::string_view, 3> kRules = {"rules_1", "rules_2", "rules_3"};
  for (size_t i = 0; i < kRules.size(); ++i) {
    const float cy = box.y + 110 + 72.0f * float(i);
    const Vec2 dot{ar ? box.right() - 56 : box.x + 56, cy};
    ci.circle(dot, 11, ui.INK);
    ci.circle(dot, 8, ui.GOLD);
    // The text begins 80 from the side with the dot and ends 40 from the other, hence the 120 off
    // the width.
    ui._line(ci, {ar ? box.x + 40 : box.x + 80, cy - 30, box.w - 120, 60}, T::t(kRules[i]), 20, kLabel);
  }
  const float bw = std::min(300.0f, (box.w - 100) / 2), bh = 62, y = box.bottom() - 30 - bh;
  const Rect left{box.center().x - 10 - bw, y, bw, bh}, right{box.center().x + 10, y, bw, bh};
  ui._btn(ci, ar ? right : left, T::t("set_terms"), ui.GREY, true, [] { MenuUi::_open_web(Menu::site_page("terms")); },
          22);
  ui._btn(ci, ar ? left : right, T::t("rules_agree"), Ui::GREEN, true, [this] {
    // Consent is recorded and saved before _send_chat runs, so the message goes on with chat_ok
    // already set.
    Profile::data["chat_ok"] = true;
    Profile::save();
    ui._sheet.clear();
    ui.social._send_chat();
  }, 24);
}

}  // namespace qv
