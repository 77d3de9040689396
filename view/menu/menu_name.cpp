// The two text fields' uses: names and battle words, the restore code, the
// typing bar over an on-screen keyboard, the first-run name ask and the
// account card.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/format.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/backend.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/os/device.hpp"
#include "text/text.hpp"
#include "text/wordfilter.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Runs what the player types into the menu's fields: edits of the name and battle words, the
// first-run name ask, the restore code and the bar that lifts a field above an on-screen keyboard.
// One field, ui._name_edit, serves several uses, and ui._edit_kind says which: "name", "code",
// "ask", or "e" and a digit. The _edit_ methods set it up, _commit_name, _restore or _confirm_name
// take the result, and ui._name_home remembers where the field rests. _place_typing_bar must run
// before _draw_typing and _typing_touch, as it sets the bar and field both work on.
std::string typed_of(const TextField& f) { return Profile::trim_cut(f.text(), 64); }

}  // namespace

MenuName::MenuName(MenuUi& ui) : ui(ui) {}

// The name is trimmed first, so one of spaces alone still counts as missing. Before the tutorial
// is done the answer is no.
bool MenuName::_needs_name() {
  return json_bool(Profile::data, "tutorial_done") && Profile::trim_cut(json_str(Profile::data, "name"), 64).empty();
}

// A touch_test of 0 or more overrides the device: 1 means touch, any other such value means none.
bool MenuUi::_touch_screen() const {
  if (touch_test >= 0) return touch_test == 1;
  return Device::get().is_phone();
}

void MenuName::_edit_name(const Rect& r) {
  ui._edit_kind = "name";
  ui._name_edit.limit = ui.NAME_LONGEST;
  // The resting place is stored along with the live one, so the typing bar may move the field and
  // later put it back.
  ui._name_home = ui._name_edit.rect = r;
  ui._name_edit.set_text(json_str(Profile::data, "name"));
  ui._name_edit.placeholder = std::string(T::t("name_hint"));
  ui._name_edit.show();
  ui._name_edit.focus();
}

void MenuName::_edit_emote(int i, const Rect& r) {
  // _commit_name reads exactly one digit after the "e", so the index must stay within 0 to 9.
  ui._edit_kind = "e" + std::to_string(i);
  ui._name_edit.limit = ui.EMOTE_MAX;
  ui._name_home = ui._name_edit.rect = r;
  const Json& em = Profile::emotes();
  // An absent list, a short one or an entry that isn't a string all open as empty text.
  ui._name_edit.set_text(em.is_array() && size_t(i) < em.size() && em[size_t(i)].is_string()
                          ? em[size_t(i)].get<std::string>() : "");
  ui._name_edit.placeholder = std::string(T::t("emote_hint"));
  ui._name_edit.show();
  ui._name_edit.focus();
}

void MenuName::_edit_code(const Rect& r) {
  ui._edit_kind = "code";
  ui._name_edit.limit = ui.CODE_MAX;
  ui._name_home = ui._name_edit.rect = r;
  // Starts empty every time: an earlier code is never offered again.
  ui._name_edit.clear();
  ui._name_edit.placeholder = "XXXX-XXXX-XXXX";
  ui._name_edit.show();
  ui._name_edit.focus();
}

void MenuName::_commit_name() {
  // Makes a repeated call harmless, since the first one hides the field.
  if (!ui._name_edit.visible) return;
  if (ui._edit_kind == "ask") return;  // the ask's field never closes by itself
  // Hidden before any check, so a refused text closes the field too and the stored value stays as
  // it was. The text is read afterwards, so hiding must not clear it.
  ui._name_edit.hide();
  if (ui._edit_kind == "code") return;  // restored only by an explicit submit
  const std::string text = Profile::trim_cut(ui._name_edit.text(), 64);
  // One filter for both names and battle words, run before the kinds part ways.
  if (!WordFilter::is_clean(text)) {
    ui._say(T::t("bad_word"));
    menu_feel("tick");
    return;
  }
  if (ui._edit_kind == "name") {
    const std::string before = json_str(Profile::data, "name");
    // Both sides are trimmed the same way, so an untouched name, or one with only outer spaces
    // added, never reaches Profile::rename().
    if (text == Profile::trim_cut(before, 64)) return;
    if (!Profile::rename(text)) {
      // Rounds seconds up to whole days: 86400 gives 1, 86401 gives 2. The max below turns a wait
      // of 0 into 1, so the message never says zero days.
      const int64_t days = (Profile::rename_wait() + 86399) / 86400;
      ui._say(T::f("rename_wait", T::count(std::max<int64_t>(1, days), "n_day")));
      return;
    }
    ui._bumps["name"] = 0;
    ui._say(T::f("renamed", T::count(Profile::RENAME_DAYS / 30, "n_month")));
    return;
  }
  // Turns the kind back into an index: "e3" gives 3. The bump uses the same key, so the slot that
  // changed is the one that moves.
  if (ui._edit_kind.size() == 2 && ui._edit_kind[0] == 'e') {
    const int i = ui._edit_kind[1] - '0';
    if (Profile::set_emote(i, text)) ui._bumps[ui._edit_kind] = 0;
  }
}

void MenuName::_restore(const std::string& entered) {
  // The cast gives null both for no backend and for one of another type, so either ends in the
  // same "off" message.
  auto* live = dynamic_cast<LiveBackend*>(Backend::me);
  if (!live || !Backend::configured()) {
    ui._say(T::t("acc_off"));
    return;
  }
  // Set before the request, because success may be answered when this menu no longer exists to
  // speak for itself.
  ui.next_toast = std::string(T::t("acc_restored"));
  // The code itself is never logged.
  // The answer may come to a rebuilt lobby: this menu is then gone.
  std::weak_ptr<int> life = ui._life;
  // An empty reason means success, and that branch touches nothing of this menu. The toast and
  // sound of a failure come only after the life check.
  live->restore(entered, [this, life](const std::string& why) {
    if (why.empty()) {
      menu_feel("reward");
      return;
    }
    ui.next_toast.clear();
    if (life.expired()) return;
    // Only "bad_code" gets its own text; any other reason is told as a network problem.
    ui._say(T::t(why == "bad_code" ? "acc_bad_code" : "acc_no_net"));
    menu_feel("tick");
  });
}

float MenuUi::_keyboard_height() const {
  // A kb_test of 0 or more stands in for the real height, even on a device without touch.
  if (kb_test >= 0) return kb_test;
  if (Device::get().is_web() || !_touch_screen()) return 0;
  return std::max(0.0f, kb_px_);  // already in layout pixels
}

// Picks the field being typed in, if any, and moves it into a bar just above the keyboard. It
// works from the present state alone, so it can be called again whenever the height or the focus
// changes.
void MenuUi::_place_typing_bar() {
  const float kb = _keyboard_height();
  TextField* served = nullptr;
  // The chat field must hold the focus to be served, whereas the name field only has to be
  // visible. Under kb_test an unfocused chat field counts as well, unless the name field is
  // showing.
  if (_chat_edit.visible && (_chat_edit.focused() || (kb_test >= 0 && !_name_edit.visible))) served = &_chat_edit;
  else if (_name_edit.visible) served = &_name_edit;
  // Heights under 40 count as no keyboard. Clearing _typing is what turns off the bar's drawing
  // and its touch handling.
  if (kb < 40 || !served) {
    _typing = nullptr;
    if (_name_edit.visible) _name_edit.rect = _name_home;
    return;
  }
  _typing = served;
  // The bar is 58 high and stays 10 above the keyboard: with a height of 720 and a keyboard of 300
  // it spans 352 to 410, and the keyboard starts at 420. The floor of 8 keeps it on screen under a
  // very tall keyboard.
  _bar = {64, std::max(8.0f, size_.y - kb - 68), size_.x - 128, 58};
  const bool ar = T::arabic();
  _bar_btn = ar ? Rect{_bar.x, _bar.y, 132, _bar.h} : Rect{_bar.right() - 132, _bar.y, 132, _bar.h};
  // The button takes 132 and a gap of 10, so the field gets the bar's width less 142 and, in
  // Arabic, starts 142 further right.
  const float fx = ar ? _bar.x + 142 : _bar.x;
  served->rect = {fx, _bar.y + 2, _bar.w - 142, 52};
}

void MenuUi::_draw_typing(Canvas& ci) {
  // Nothing is drawn without a served field; _bar is only up to date while there is one.
  if (!_typing) return;
  _tf(ci, Affine::identity());
  ci.fill_rect({0, 0, size_.x, size_.y}, Color(0.08f, 0.05f, 0.04f, 0.78f));
  const bool ar = T::arabic();
  const Rect hint{64, _bar.y - 54, size_.x - 128, 40};
  const bool chat = _typing == &_chat_edit;
  // What stands above the bar depends on the use: the name ask shows a live tag of the typed name,
  // chat its latest lines, search its results, and the rest a single hint.
  if (!chat && _edit_kind == "ask" && _ask_mode == "name") {
    _line(ci, {64, _bar.y - 58, size_.x - 128, 28}, T::t("ask_seen"), 19, CREAM);
    names._battle_tag(ci, {size_.x / 2, _bar.y - 82}, typed_of(_name_edit));
  } else if (chat && _edit_mode == "chat") {
    // The channel's last four lines, newest lowest, so the player sees what
    // they answer while the keyboard covers the chat.
    const std::vector<MenuSocial::ChatRow>& rows = social.cache.lines;
    // Cached lines may belong to a channel the player has left; then none are shown.
    const bool ours = social.cache.channel == social._chat_channel();
    int shown = 0;
    // Walks from the newest line back. Notes are skipped without using up one of the four places,
    // and testing before the decrement keeps the unsigned index from wrapping on an empty list.
    for (size_t i = ours ? rows.size() : 0; i-- > 0 && shown < 4;) {
      const MenuSocial::ChatRow& r = rows[i];
      if (r.note) continue;
      const Rect at{64, _bar.y - 16 - 32.0f * float(shown + 1), size_.x - 128, 32};
      if (at.y < 44) break;
      _line(ci, at, qv::format("%s:  %s", r.mine ? std::string(T::t("you")) : r.name, r.text), 21,
            r.mine ? pal::AMBER_190 : CREAM, 700);
      ++shown;
    }
  } else if (chat && _edit_mode == "search") {
    const int n = int(nav.tribe_found.size());
    // The heading sits over at most four results. With two found it is 118 above the bar, and the
    // results are 80 and 48 above it, the first on top.
    _line(ci, {64, _bar.y - 16 - 32.0f * float(std::min(n, 4) + 1) - 6, size_.x - 128, 34},
          n > 0 ? T::f("tribe_results", T::count(n, "n_tribe")) : std::string(T::t("tribe_none")), 24,
          pal::AMBER_190);
    for (int i = 0; i < std::min(n, 4); ++i)
      _line(ci, {64, _bar.y - 16 - 32.0f * float(std::min(n, 4) - i), size_.x - 128, 32},
            Social::tribe_name(nav.tribe_found[size_t(i)]), 22, CREAM, 700);
  } else {
    std::string_view key = "tribe_name_hint";
    if (chat) key = _edit_mode == "contact" ? "contact_hint" : "tribe_name_hint";
    else if (_edit_kind == "name") key = "name_hint";
    else if (_edit_kind == "ask") key = _ask_mode == "code" ? "acc_enter_hint" : "ask_name";
    else if (_edit_kind == "code") key = "acc_enter_hint";
    else key = "emote_hint";
    _line(ci, hint, T::t(key), 24, CREAM);
  }
  (void)ar;
  ci.round_box(_bar.grown(4), 18, Color(0.2f, 0.13f, 0.1f, 0.95f), INK, 3);
  _typing->draw(ci);
  const bool send = chat && _edit_mode == "chat";
  Ui::nine(ci, "btn_green", _bar_btn);
  Ui::put(ci, Ui::face(_bar_btn), T::t(send ? "send" : "claimed"), 24, Color::white(), 4);
}

// Returns true for every touch while a field is served, so false means only that there is no bar.
// A touch inside the field is taken without further action here.
bool MenuUi::_typing_touch(Vec2 p) {
  TextField* f = _typing;
  if (!f) return false;
  if (f->rect.contains(p)) return true;
  const bool on_btn = _bar_btn.contains(p);
  if (on_btn) menu_feel("tap");
  if (f == &_chat_edit) {
    // Sending returns before the unfocus below, so this path leaves the chat field focused for the
    // next message. In the other chat modes the button just ends typing.
    if (on_btn && _edit_mode == "chat") {
      _chat_edit.submitted.emit();
      return true;
    }
    _chat_edit.unfocus();
    return true;
  }
  // The ask can't be dismissed: the button tries to confirm, and a touch elsewhere only takes the
  // focus away.
  if (_edit_kind == "ask") {
    if (on_btn) names._confirm_name();
    else _name_edit.unfocus(false);
    return true;
  }
  if (on_btn && _edit_kind == "code") {
    // Done is an explicit submit.
    _name_edit.submitted.emit();
    return true;
  }
  // Touching beside the bar drops a half-typed code without restoring, while a name or battle word
  // is committed just as the button would do.
  if (_edit_kind == "code") _name_edit.hide();
  else names._commit_name();
  return true;
}

void MenuUi::_ask_field() {
  // Clears the field only when it is taken over from another use. _draw_name_ask calls this every
  // frame, and without the test the typed text would be wiped each time.
  if (!(_name_edit.visible && _edit_kind == "ask")) {
    _edit_kind = "ask";
    _name_edit.clear();
    _name_edit.show();
    // On a touch screen the field waits for a tap instead of taking the focus by itself.
    if (!_touch_screen()) _name_edit.focus();
  }
  const bool code = _ask_mode == "code";
  // Renewed on every call, so switching between name and code takes effect on a field that is
  // already open.
  _name_edit.placeholder = code ? "XXXX-XXXX-XXXX" : std::string(T::t("name_hint"));
  _name_edit.limit = code ? CODE_MAX : NAME_LONGEST;
}

void MenuName::_battle_tag(Canvas& ci, Vec2 c, std::string_view name) {
  FontPtr f = Ui::display();
  if (!f) return;
  const bool empty = name.empty();
  const std::string_view shown = empty ? T::t("ask_your_name") : name;
  // A name 230 or wider at 30 px drops to 24 px, then is measured again, since the gem's place
  // hangs on the final width.
  const int px = text_width(*f, shown, 30) >= 230 ? 24 : 30;
  const float tw = text_width(*f, shown, px);
  const Color col = empty ? Color(1, 0.76f, 0.72f, 0.6f) : pal::CORAL_140;
  const float gx = c.x - tw / 2 - 34;
  Ui::gem(ci, {gx, c.y - px * 0.35f}, 11);
  Ui::put(ci, {gx + 12, c.y - px, 18, px * 1.2f}, "0", 20, Color::white(), 3);
  ci.text_centered(*f, px, shown, {c.x - tw / 2, c.y - px, tw, px * 1.2f}, menu_style(col, Align::Center, 0, 4));
  ci.round_box({c.x - 34, c.y + 8, 68, 13}, 5, ui.RED, ui.INK, 2);
}

void MenuName::_draw_name_ask(Canvas& ci) {
  const float W = ui.size().x;
  const bool ar = T::arabic();
  const bool code = ui._ask_mode == "code";
  ui._tf(ci, Affine::identity());
  ci.fill_rect({0, 0, W, ui.size().y}, Color(0.1f, 0.06f, 0.03f, 0.78f * Ui::cubic(ui._panel_t / 0.25f)));
  // A touch outside the panel, like one on it, only ends the focus; neither closes the ask.
  ui._hit({0, 0, W, ui.size().y}, [this] { ui._name_edit.unfocus(false); });
  const Rect p{W / 2 - 470, 12, 940, 352};
  ui._pm = Ui::mat(p.center(), 0.8f + 0.2f * Ui::back(ui._panel_t / 0.32f));
  ui._tf(ci, ui._pm);
  Ui::shadow(ci, p, 30, 10, 0.45f);
  Ui::nine(ci, "panel_wood", p);
  ui._hit(p, [this] { ui._name_edit.unfocus(false); });
  // Reads as empty until the field has been taken for the ask, so text left from another use never
  // shows in the tag.
  const std::string typed = ui._name_edit.visible && ui._edit_kind == "ask" ? typed_of(ui._name_edit) : std::string();
  // Any change, typed or rolled by the die, makes the tag jump and removes the old error.
  if (typed != ui._ask_seen) {
    ui._ask_seen = typed;
    ui._bumps["ask_tag"] = 0;
    ui._ask_error.clear();
  }
  // The hero zone and the form zone, mirrored in Arabic.
  const Rect hero = ar ? Rect{p.x + 20, p.y + 20, 320, p.h - 40} : Rect{p.right() - 340, p.y + 20, 320, p.h - 40};
  const Rect form = ar ? Rect{hero.right() + 20, p.y + 28, p.w - 380, p.h - 56}
                       : Rect{p.x + 40, p.y + 28, p.w - 380, p.h - 56};
  Ui::halo(ci, {hero.center().x, hero.bottom() - 120}, 130, ui.GOLD.with_alpha(0.35f), ui._clock * 0.3f);
  // The ground shadow under the feet, flattened and inside the panel.
  ci.push_transform(Affine::translate({hero.center().x, hero.bottom() - 24}) * Affine::scale(1.0f, 0.3f));
  ci.circle({0, 0}, 70, Color(0, 0, 0, 0.25f));
  ci.pop_transform();
  const std::string avatar = json_str(Profile::data, "avatar", "sayyaf");
  const Color tint = code ? Color(0.55f, 0.55f, 0.6f) : Color::white();
  // The panel's transform is put aside so that each moving piece can add its own motion and then
  // return to it.
  const Affine keep = ui._cur_tf;
  ui._tf(ci, keep * Affine::translate({0.0f, std::sin(2 * ui._clock) * 3}));
  if (!ui._big_art(ci, avatar, {hero.x + 20, hero.y + 60, hero.w - 40, hero.h - 70}, tint))
    ui._face_disc(ci, {hero.center().x, hero.bottom() - 110}, 80, avatar, pal::TEAL_600);
  ui._tf(ci, keep);
  if (!code) {
    float s = 1;
    if (auto it = ui._bumps.find("ask_tag"); it != ui._bumps.end()) s = Ui::bump(it->second);
    ui._tf(ci, keep * Ui::mat({hero.center().x, hero.y + 40}, s));
    _battle_tag(ci, {hero.center().x, hero.y + 40}, typed);
    ui._tf(ci, keep);
  }
  if (FontPtr f = Ui::display())
    ci.text_centered(*f, ui._fit_px(T::t(code ? "ask_code_title" : "ask_name"), 42, 24, form.w), T::t(code ? "ask_code_title" : "ask_name"),
                     {form.x, form.y, form.w, 56}, menu_style(ui.GOLD, Align::Center, 0, 5));
  // In name mode 66 is left for the die: a gap of 6 and its width of 60. The form is 560 wide, so
  // the box gets 494.
  const float bw = code ? form.w : form.w - 66;
  float shake = 0;
  // A sideways shake of up to 7 that fades out evenly and is gone after 0.35 s.
  if (auto it = ui._bumps.find("ask_shake"); it != ui._bumps.end() && it->second < 0.35f)
    shake = std::sin(60 * it->second) * 7 * (1 - it->second / 0.35f);
  const Rect box{(ar ? form.right() - bw : form.x) + shake, form.y + 96, bw, 64};
  ci.round_box(box.grown(3), 18, Color(0, 0, 0, 0), ui._ask_error.empty() ? Color(0, 0, 0, 0) : pal::RED_540, 4);
  // The panel has finished growing at 0.32 s. Until just after that a plain box holds the place,
  // and the real field is opened only then.
  if (ui._panel_t >= 0.34f) {
    ui._ask_field();
    ui._name_home = box;
    // While the typing bar has the field, its rectangle belongs to _place_typing_bar; only the
    // resting place is updated here.
    if (!ui._typing) ui._name_edit.rect = box;
  } else {
    ci.round_box(box, 16, ui.CREAM, ui.GOLD, 4);
  }
  ui._name_edit.draw(ci);
  if (!code) {
    const Rect die = ar ? Rect{box.x - 66, box.y, 60, 64} : Rect{box.right() + 6, box.y, 60, 64};
    float spin = 0;
    // 6.283 is a full turn in radians, so the die ends the way up it began.
    if (auto it = ui._bumps.find("ask_die"); it != ui._bumps.end() && it->second < 0.35f) spin = it->second / 0.35f * 6.283f;
    Ui::nine(ci, "btn_blue", die);
    ui._tf(ci, keep * Ui::mat(Ui::face(die).center(), 1, spin));
    const Vec2 dc = Ui::face(die).center();
    ci.round_box({dc.x - 15, dc.y - 15, 30, 30}, 6, Color::white(), ui.INK, 2.5f);
    for (Vec2 d : {Vec2{-7, -7}, Vec2{0, 0}, Vec2{7, 7}}) ci.circle(dc + d, 3, ui.INK);
    ui._tf(ci, keep);
    // The field is claimed for the ask first, so that the random name isn't cleared by the
    // takeover afterwards.
    ui._hit(die, [this] {
      ui._ask_field();
      ui._name_edit.set_text(Profile::random_name());
      ui._bumps["ask_die"] = 0;
      Sfx::play("tick");
    });
    std::vector<size_t> starts;
    // Counts letters instead of bytes, as an Arabic letter takes two bytes in UTF-8 and would
    // otherwise count double.
    TextField::letter_starts(typed, starts);
    std::snprintf(ui.buf_, sizeof ui.buf_, "%d/%d", int(starts.size()), ui.NAME_LONGEST);
    ui._line(ci, {box.x, box.bottom() + 6, box.w, 24}, ui.buf_, 17, pal::AMBER_190, 800, 0, true);
    const std::string rule = ui._ask_error.empty() ? T::f("ask_rule_short", T::count(Profile::RENAME_DAYS / 30, "n_month"))
                                                : ui._ask_error;
    ui._line(ci, {box.x, box.bottom() + 6, box.w - 70, 24}, rule, 17,
          ui._ask_error.empty() ? pal::AMBER_190 : pal::CORAL_260);
  }
  bool ready = false;
  // A complete code is three groups of four with two hyphens, 12 + 2 = 14. _confirm_name repeats
  // this test.
  if (code) ready = LiveBackend::clean_code(typed).size() == 14;
  else {
    std::vector<size_t> st;
    TextField::letter_starts(typed, st);
    ready = int(st.size()) >= ui.NAME_MIN;
  }
  const Rect ok{form.center().x - 160, form.y + 198, 320, 72};
  ui._btn(ci, ok, T::t(code ? "ask_code_ok" : "ask_ok"), Ui::GREEN, ready, [this] { _confirm_name(); }, 30);
  if (!Backend::url.empty()) {
    const std::string_view link = T::t(code ? "back" : "ask_have_link");
    FontPtr f = Ui::font(800);
    const float lw = f ? text_width(*f, link, 19) : 200;
    const Rect lr{form.center().x - lw / 2, ok.bottom() + 14, lw, 26};
    ci.text_centered(*f, 19, link, lr, menu_style(pal::TEAL_310));
    ci.fill_rect({lr.x, lr.bottom() - 1, lr.w, 2}, pal::TEAL_310);
    // Name and code share one field, so switching empties the text and the error before _ask_field
    // sets the new hint and limit.
    ui._hit(lr.grown(10), [this] {
      ui._ask_mode = ui._ask_mode == "code" ? "name" : "code";
      ui._ask_error.clear();
      ui._name_edit.clear();
      ui._ask_field();
    });
  }
  ui._tf(ci, Affine::identity());
}

// Also called from the typing bar's button, which has no ready state, so the length checks of the
// drawing are made again here. Text that is too short is passed over in silence.
void MenuName::_confirm_name() {
  const std::string typed = typed_of(ui._name_edit);
  if (ui._panel == "name" && ui._ask_mode == "code") {
    if (LiveBackend::clean_code(typed).size() == 14) _restore(typed);
    return;
  }
  std::vector<size_t> st;
  TextField::letter_starts(typed, st);
  if (ui._panel != "name" || int(st.size()) < ui.NAME_MIN) return;
  // The filter comes first, so Profile::rename() is never tried with a refused word. Both failures
  // give the same message and shake, and the ask stays open.
  if (!WordFilter::is_clean(typed) || !Profile::rename(typed)) {
    ui._ask_error = std::string(T::t("ask_bad"));
    ui._bumps["ask_shake"] = 0;
    menu_feel("tick");
    return;
  }
  ui._edit_kind = "name";
  ui._name_edit.hide();
  ui._panel.clear();  // home at once, no fade
  ui._toast.reset();
  ui._celebrate(T::f("ask_welcome", Profile::display_name()), json_str(Profile::data, "avatar", "sayyaf"));
  ui._after_name = 0;
}

void MenuName::_name_taken(const std::string& name) {
  menu_feel("tick");
  const std::string text = T::f("ask_taken", name);
  // The ask may take over only from the bare lobby, from itself or from the login panel. Over
  // anything else, or if the player has a name by now, the message is just a toast.
  const bool up = ui._panel.empty() || ui._panel == "name" || ui._panel == "login";
  if (_needs_name() && up) {
    // Set before opening, so the panel comes up asking for a name even if it was last used for a
    // code.
    ui._ask_mode = "name";
    if (ui._panel != "name") ui._open("name");
    ui._ask_error = text;
    ui._bumps["ask_shake"] = 0;
  } else {
    ui._say(text);
  }
}

void MenuName::_draw_account(Canvas& ci, const Rect& r) {
  ui._stagger(ci, 2, r.center());
  Ui::shadow(ci, r, 18, 6, 0.35f);
  Ui::nine(ci, "card", r);
  const bool ar = T::arabic();
  if (FontPtr f = Ui::display()) ci.text_centered(*f, 30, T::t("acc_title"), {r.x, r.y + 10, r.w, 40}, menu_style(ui.INK));
  // No backend at all is treated like one that reports "off", and an unknown state keeps the "off"
  // text and dot as well.
  const std::string state = Backend::me ? Backend::me->state() : "off";
  std::string_view key = "acc_off";
  Color dot = pal::OFFLINE;
  if (state == "ready") key = "acc_ready", dot = pal::GREEN_650;
  else if (state == "signing_in") key = "acc_signing", dot = pal::ORANGE_550;
  else if (state == "offline") key = "acc_offline", dot = pal::RED_570;
  const std::string_view st = T::t(key);
  FontPtr f = Ui::font(800);
  const float tw = f ? text_width(*f, st, 20) : 200;
  // Dot and text are centred as one group: 26 is the dot's share, which moves to the right of the
  // text in Arabic.
  const float sx = r.center().x - (tw + 26) / 2;
  const Vec2 dc{ar ? sx + tw + 18 : sx + 8, r.y + 70};
  ci.circle(dc, 10, ui.INK);
  ci.circle(dc, 8, dot);
  if (f) ci.text_centered(*f, 20, st, {ar ? sx : sx + 26, r.y + 58, tw, 24}, menu_style(ui.INK));
  const std::string code = LiveBackend::code;
  // The code, the copy button and the entry for another code all need a backend and a code;
  // without them the card ends at its status line.
  if (state == "off" || code.empty()) return;
  ui._line(ci, {r.x + 24, r.y + 96, r.w - 48, 24}, T::t("acc_code"), 18, pal::BROWN_700);
  // Plate 370, gap 12 and button 122 make 504, centred as one. In Arabic the button comes first,
  // so the plate starts 122 + 12 = 134 further in.
  const float total = 370 + 12 + 122;
  const float x0 = r.center().x - total / 2;
  const Rect plate = ar ? Rect{x0 + 134, r.y + 126, 370, 70} : Rect{x0, r.y + 126, 370, 70};
  const Rect copy = ar ? Rect{x0, r.y + 130, 122, 62} : Rect{plate.right() + 12, r.y + 130, 122, 62};
  ci.round_box(plate, 14, Color(0.17f, 0.11f, 0.08f), ui.INK, 3);
  if (FontPtr d = Ui::display()) {
    TextStyle s = menu_style(pal::AMBER_190, Align::Center, 0, 4);
    s.shadow = true;
    ci.text_centered(*d, 37, code, plate, s);
  }
  ui._btn(ci, copy, T::t("acc_copy"), Ui::BLUE, true, [this] {
    // Copies the code as it stands at the tap, not the string drawn in this frame.
    Device::get().set_clipboard(LiveBackend::code);
    ui._say(T::t("acc_copied"));
  });
  ui._para(ci, {r.x + 24, plate.bottom() + 6, r.w - 48, 46}, T::t("acc_code_why"), 19, pal::BROWN_700);
  const float by = r.bottom() - 112;
  ci.fill_rect({r.x + 30, by - 8, r.w - 60, 2}, ui.INK.with_alpha(0.25f));
  const Rect slot{r.center().x - 160, by, 320, 52};
  // The slot holds either the open field or the button that opens it. The button passes the slot's
  // rectangle by value, as the local is gone by the time of the tap, and it works only in the
  // "ready" state.
  if (ui._name_edit.visible && ui._edit_kind == "code") {
    ci.round_box(slot.grown(4), 18, Color(0.17f, 0.11f, 0.08f, 0.5f));
    ui._name_edit.draw(ci);
  } else {
    const Rect b{r.center().x - 140, by, 280, 52};
    const std::string_view t = T::t("acc_enter");
    ui._btn(ci, b, t, Ui::GREEN, state == "ready", [this, slot] { _edit_code(slot); }, ui._fit_px(t, 22, 14, 260));
  }
  ui._line(ci, {r.x + 24, by + 60, r.w - 48, 22}, T::t("acc_switch_note"), 15, pal::BROWN_700);
}

}  // namespace qv
