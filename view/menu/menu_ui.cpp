// The menu frame: entry, the per-frame steps and automatic openings, opening
// and closing panels and sheets, the backdrops, the layer order and input.
#include "view/menu/menu_ui.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/log.hpp"
#include "game/analytics.hpp"
#include "game/league.hpp"
#include "game/lobby_rules.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/backend.hpp"
#include "net/contact.hpp"
#include "net/news.hpp"
#include "net/trail_net.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/input/input.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/transition.hpp"
#include "ui/ui.hpp"

namespace qv {
namespace {

bool login_unclaimed() { return !json_bool(json_obj(Profile::data, "login"), "claimed", true); }
bool chest_queued() { return !json_list(Profile::data, "chests").empty(); }

TexturePtr packaged(const std::string& folder, const std::string& name) {
  return Ui::picture(Ui::asset_dir() / folder / (name + ".png"));
}

}  // namespace

bool MenuUi::is_panel(std::string_view k) {
  return std::find(PANELS.begin(), PANELS.end(), k) != PANELS.end();
}
bool MenuUi::is_sheet(std::string_view k) {
  return std::find(SHEETS.begin(), SHEETS.end(), k) != SHEETS.end();
}

MenuUi::MenuUi(MenuYardApi* yard) : menu(yard) {
  _hits.reserve(256);
  home.gates.reserve(16);
  panels["chest"] = [this](Canvas& ci) { chest._draw_chest(ci); };
  sheets["unlock"] = [this](Canvas& ci) { unlock._draw_unlock_sheet(ci); };
}

MenuUi::~MenuUi() = default;

void MenuUi::enter() {
  // Once a run: another copy holds the save folder, so nothing here is kept.
  if (!told_locked_out && Profile::save_locked_out()) {
    told_locked_out = true;
    _say(T::t("acc_other_copy"));
  } else if (!next_toast.empty()) {
    _say(next_toast);
    next_toast.clear();
  }
  for (const auto& id : Profile::unit_ids()) {
    if (TexturePtr t = Ui::portrait(id)) portraits[id] = t;
    if (TexturePtr t = packaged("splash", id)) splash[id] = t;
  }
  for (int n = 1; n <= Profile::TRAIL_CHAPTERS; ++n) {
    if (TexturePtr t = Ui::picture(Ui::asset_dir() / "trail" / ("map" + std::to_string(n) + ".jpg")))
      splash["trail" + std::to_string(n)] = t;
  }
  // The name field: the name, battle words, restore code and first-run ask.
  _name_edit = TextField{};
  _name_edit.limit = NAME_LONGEST;
  _name_edit.submitted.connect([this] {
    // Enter restores a code only here, on an explicit submit.
    if (_edit_kind == "ask") names._confirm_name();
    else if (_edit_kind == "code") {
      const std::string typed = Profile::trim_cut(_name_edit.text(), CODE_MAX);
      _name_edit.hide();
      if (!typed.empty()) names._restore(typed);
    } else {
      names._commit_name();
    }
  });
  _name_edit.focus_lost.connect([this] { names._commit_name(); });
  _chat_edit = TextField{};
  _chat_edit.display_font = false;
  _chat_edit.px = 22;
  _chat_edit.centred = false;
  _chat_edit.border = INK;
  _chat_edit.radius = 18;
  _chat_edit.limit = 60;
  _chat_edit.submitted.connect([this] { social._send_chat(); });
  Social::setup();
  if (names._needs_name()) {
    _open("name");
  } else if (login_unclaimed()) {
    _open("login");
    _login_offered = true;
  } else {
    chest._next_chest();
  }
}

void MenuUi::_common_ok(bool& ok) const {
  ok = _panel.empty() && _after_name < 0 && !login_unclaimed() && !names._needs_name() && _age > 1.0f && !searching &&
       !chest_queued() && json_bool(Profile::data, "tutorial_done");
}

void MenuUi::update(double dt_d) {
  const float dt = float(dt_d);
  // The frame's clocks; the skins preview rests unless its tab shows.
  _dt = dt;
  _clock += dt;
  skins._skin_rest_unless_shown();
  // A name the backend refused comes back to the name field.
  if (!LiveBackend::name_taken.empty()) {
    const std::string n = LiveBackend::name_taken;
    LiveBackend::name_taken.clear();
    names._name_taken(n);
  }
  // Every running timer, the presses' bounces and the toast age.
  for (float* c : {&_voice_t, &_age, &_panel_t, &_sheet_t, &_close_t, &chest.card_t, &chest.t, &chest.shake}) *c += dt;
  for (auto& [k, v] : _press) v += dt;
  for (auto& [k, v] : _bumps) v += dt;
  _flash = std::max(0.0f, _flash - 1.8f * dt);
  if (_toast && (_toast->age += dt) > TOAST_LIFE) _toast.reset();
  // Effects, the made-up chat, the fields' places, the shows and the chest's landing.
  _fx.update(dt);
  Social::tick(dt);
  social._place_chat_field();
  _place_typing_bar();
  for (Show* s : {&_reveal, &_sprize, &_perk_show, &_levelup})
    if (s->on) s->age += dt;
  chest._tick_chest();
  shows._tick_shows(dt);
  home._homecoming();
  // The cheer's life.
  if (_cheer && (_cheer->age += dt) > CHEER_LIFE) _cheer.reset();
  // A claimed login reward closes itself and brings the next chest.
  if (_login_done >= 0 && (_login_done += dt) >= 0.85f) {
    _login_done = -1;
    _close();
    chest._next_chest();
  }
  // After the name is chosen: the login reward if unclaimed, else the next chest.
  if (_after_name >= 0 && (_after_name += dt) >= 1.6f) {
    _after_name = -1;
    if (login_unclaimed()) {
      _open("login");
      _login_offered = true;
    } else {
      chest._next_chest();
    }
  }
  // A chest waiting for its contents fills once the save has them.
  if (_panel == "chest" && _chest_waiting && !Profile::chest_pending()) chest._fill_waiting_chest();
  // The news and support services refresh; may a show open by itself now?
  News::refresh();
  Contact::refresh();
  bool common = false;
  _common_ok(common);
  // A league reached since the last look is shown once.
  const int reached = Profile::league_reached();
  const int seen = int(json_int(Profile::data, "league_seen", 0));
  if (reached > seen) {
    // A peak above the trophies held now came with an adopted record (or
    // before a fall): it was reached elsewhere or earlier, so it is only noted.
    if (League::on() || Profile::league_index() < reached) {
      Profile::data["league_seen"] = reached;
      Profile::save();
    } else if (common) {
      Profile::data["league_seen"] = reached;
      Profile::save();
      menu_feel("unlock");
      _open("league");
      common = false;
    }
  }
  // The home card's league standing refreshes.
  home._league_refresh();
  // An ended week with something to show opens its page.
  // The week and news records are copied out of their services, so they are
  // asked twice a second rather than every frame.
  const bool poll = _clock >= poll_at_;
  if (poll) poll_at_ = _clock + 0.5f;
  if (poll && common && League::on() && home._unlocked("league") && !_week_offered) {
    const Json ended = League::ended();
    if (!ended.empty() && !ended.is_null()) {
      _week_offered = true;
      const bool sat_out = json_int(ended, "played", 0) == 0 && league._week_to(ended) >= league._week_from(ended) &&
                           !League::claimable() && !ended.contains("paid");
      if (sat_out) {
        League::mark_seen();
      } else {
        _open("week");
        common = false;
      }
    }
  }
  // A news post asking to pop opens once a run.
  if (poll && _panel.empty() && _after_name < 0 && !_news_offered && !login_unclaimed() && !names._needs_name() &&
      _age > 1.2f && !searching && !chest_queued()) {
    const Json post = News::to_pop();
    if (post.is_object() && !post.empty()) {
      _news_offered = true;
      _open("news");
      news.id = json_int(post, "id", -1);
    }
  }
  // An unclaimed login reward opens once a run.
  if (_panel.empty() && _after_name < 0 && !_login_offered && login_unclaimed() && !names._needs_name()) {
    _open("login");
    _login_offered = true;
  }
  // One social event a frame becomes a toast or a cheer.
  if (!Social::events.empty() && !_toast) {
    const Json ev = Social::events.front();
    Social::events.erase(Social::events.begin());
    const std::string kind = json_str(ev, "kind"), name = json_str(ev, "n");
    if (ev.contains("say")) {
      _say(T::t(json_str(ev, "say")));
    } else if (kind == "accepted" && !_cheer) {
      _celebrate(T::f("fr_accepted", name), json_str(ev, "f", "sayyaf"));
    } else if (!kind.empty()) {
      // The name is filled in as text, never read as a format.
      _say(T::f("fr_" + kind, name));
    }
  }
}

void MenuUi::_open(std::string_view name_v) {
  const std::string name(name_v);
  // Without a drawer the panel would dim the lobby and show nothing.
  const auto drawer = panels.find(name);
  if (name != "name" && name != "login" && (drawer == panels.end() || !drawer->second)) {
    log::f("MENU", "panel \"%s\" has no drawer; not opened", name);
    return;
  }
  if (name == "road") {
    roads.page = roads.season_page = -1;
    if (!home._unlocked("season") || Profile::road_claimable()) roads.tab = "trophy";
    else if (Profile::season_claimable()) roads.tab = "season";
    const Json& last = json_obj(Profile::season(), "last");
    const std::string id = json_str(last, "id");
    if (home._unlocked("season") && !id.empty() && json_int(last, "steps") > 0 && !Profile::tip_seen("ssn_last_" + id)) {
      Profile::mark_tip("ssn_last_" + id);
      roads.tab = "season";
      const std::string theme = json_str(last, "theme", "caravan");
      _celebrate(T::f("ssn_last", T::t("ssn_th_" + (theme.empty() ? std::string("caravan") : theme))), "",
                 "", GOLD);
      if (_cheer) _cheer->face = json_str(Profile::data, "avatar", "sayyaf");
    }
  } else if (name == "player") {
    nav.card_view = "card";
    nav.view_back = _panel == "rank" ? "rank" : "social";
  } else if (name == "week") {
    league.ended = League::ended();
    if (league._week_kind(league.ended) == "up") menu_feel("unlock");
  } else if (name == "rank") {
    _scroll = 0;
    _lg_at = -1;
    if (nav.rank_tab == "league" && !League::on()) nav.rank_tab = "world";
  } else if (name == "news") {
    news.id = -1;
  }
  settings.slide = -1;
  _coach.clear();
  _sheet.clear();
  if (lobby::unlock_need(name) > 0 && home._guided()) Profile::mark_tip("open_" + name);
  _press[name] = 0;
  _panel = name;
  _panel_t = 0;
  Analytics::log_event("panel_open", Json{{"name", name}});
  Sfx::play("whoosh", -4);
}

void MenuUi::_close() {
  home.cache.at = -1;  // what a panel changed shows at once
  if (!_sheet.empty()) {
    if (!settings.deleting) _sheet.clear();
    return;
  }
  if (_name_edit.visible && _edit_kind != "ask") {
    // Closing only ends the edit: a code is restored on an explicit submit.
    if (_edit_kind == "code") _name_edit.hide();
    else names._commit_name();
  }
  if (_panel == "trail") {
    TrailNet::given = Json::object();
    _trail_info.clear();
    trail.warn = 0;
  }
  if (_panel == "social" && nav.tribe_form) {
    nav.tribe_form = false;
    _chat_edit.clear();
    return;
  }
  if (_panel == "week" && !League::claimable()) League::mark_seen();
  // Sub-views go back where they came from, popping in from part-way.
  std::string back;
  if (_panel == "rank" && nav.rank_back) back = "social";
  else if (_panel == "player" && nav.viewing.is_object() && !nav.viewing.empty()) back = nav.view_back;
  else if (_panel == "fighter") back = "fighters";
  if (!back.empty()) {
    if (_panel == "rank") nav.rank_back = false;
    nav.viewing = Json();
    _panel = back;
    _panel_t = 0.12f;
    menu_feel("tap");
    return;
  }
  if (_panel.empty()) return;
  _closing = _panel;
  _close_t = 0;
  _panel.clear();
}

void MenuUi::_say(std::string_view text) { _toast = Toast{std::string(text), 0}; }

void MenuUi::_celebrate(std::string_view text, std::string_view face, std::string_view badge, Color color) {
  _cheer = Cheer{std::string(text), std::string(face), std::string(badge), color, 0};
  Settings::feel("reward");
  Sfx::play("reward", -3);
  _fx.burst({size_.x / 2, 150.0f}, 34, {GOLD, Color::white(), color}, 620, 14);
}

Rect MenuUi::_panel_rect() const {
  const float w = std::min(size_.x - 80, 1120.0f), h = std::min(size_.y - 32, 688.0f);
  return {(size_.x - w) / 2, (size_.y - h) / 2, w, h};
}

void MenuUi::_sheet_open(std::string_view name) {
  _sheet = std::string(name);
  _sheet_t = 0;
  _chat_edit.unfocus(false);
  Sfx::play("whoosh", -6);
}

Rect MenuUi::_frame(Canvas& ci, std::string_view title) {
  const bool opening = !_panel.empty();
  const float dim = opening ? Ui::cubic(_panel_t / 0.2f) : 1 - _close_t / CLOSE_FADE;
  const float scale = opening ? 0.8f + 0.2f * Ui::back(_panel_t / 0.3f) : 1.0f - 0.14f * (_close_t / CLOSE_FADE);
  _tf(ci, Affine::identity());
  ci.fill_rect({0, 0, size_.x, size_.y}, Color(0.1f, 0.06f, 0.03f, 0.72f * dim));
  _hit({0, 0, size_.x, size_.y}, [this] { _close(); });
  const Rect p = _panel_rect();
  _pm = Ui::mat(p.center(), scale, 0, {0.0f, (1 - scale) * 160});
  _tf(ci, _pm);
  Ui::shadow(ci, p, 30, 10, 0.45f * dim);
  Ui::nine(ci, "panel_wood", p, Color(1, 1, 1, std::clamp(dim, 0.0f, 1.0f)));
  _hit(p, [] {});
  const float side = std::max(150.0f, _frame_side);
  _frame_side = 0;
  Ui::sadu(ci, {p.x + side, p.y + 68, p.w - 2 * side, 12});
  if (FontPtr f = Ui::display()) {
    const int px = _fit_px(title, 46, 30, 600);
    TextStyle st;
    st.color = GOLD;
    st.outline = 5;
    st.outline_color = INK;
    st.align = Align::Center;
    st.width = 600;
    ci.text(*f, px, title, {p.center().x - 300, p.y + 58}, st);
  }
  const Rect x{p.right() - 74, p.y + 14, 60, 56};
  Ui::box(ci, x, RED, 16, INK, 4);
  Ui::mark(ci, x.center(), 13, "x", Color::white());
  _hit(x, [this] { _close(); });
  return {p.x + 24, p.y + 86, p.w - 48, p.h - 108};
}

Rect MenuUi::_sheet_box(Canvas& ci, float w, float h, std::string_view title, Color title_col) {
  _tf(ci, Affine::identity());
  ci.fill_rect({0, 0, size_.x, size_.y}, Color(0.05f, 0.03f, 0.02f, 0.74f * std::clamp(_sheet_t / 0.15f, 0.0f, 1.0f)));
  // The sheet takes every touch: what lies under it is drawn, never pressed.
  _hits.clear();
  _hit({0, 0, size_.x, size_.y}, [] {});
  const float bw = std::min(w, size_.x - 40), bh = std::min(h, size_.y - 24);
  const Rect box{(size_.x - bw) / 2, (size_.y - bh) / 2, bw, bh};
  _tf(ci, Ui::mat(box.center(), std::max(0.001f, Ui::back(_sheet_t / 0.22f))));
  Ui::shadow(ci, box, 24, 10, 0.45f);
  Ui::nine(ci, "card", box);
  if (FontPtr f = Ui::display()) {
    const int px = _fit_px(title, 30, 20, box.w - 60);
    TextStyle st;
    st.color = title_col;
    st.align = Align::Center;
    st.width = box.w - 60;
    ci.text_centered(*f, px, title, {box.x + 30, box.y + 18, box.w - 60, 46}, st);
  }
  return box;
}

Vec2 MenuUi::_stage(Canvas& ci, Color colour) {
  const bool opening = !_panel.empty();
  const float dim = opening ? Ui::cubic(_panel_t / 0.25f) : 1 - _close_t / CLOSE_FADE;
  _tf(ci, Affine::identity());
  ci.fill_rect({0, 0, size_.x, size_.y}, Color(0.04f, 0.02f, 0.06f, 0.97f * dim));
  _hit({0, 0, size_.x, size_.y}, [this] { _close(); });
  const Vec2 c{size_.x / 2, 0.37f * size_.y};
  for (int k = 0; k < 7; ++k) ci.circle(c, 560.0f - 72.0f * k, colour.with_alpha(0.03f * dim * (1 + 0.45f * k)));
  _rays(ci, c, 820, colour.with_alpha(0.22f * dim), 0.12f * _clock, 16);
  _rays(ci, c, 600, Color(1, 1, 1, 0.09f * dim), 0.2f - 0.2f * _clock, 10);
  Ui::sparkles(ci, {size_.x / 2, size_.y / 2}, {size_.x / 2, size_.y / 2}, _clock, 30, Color(1, 1, 1, dim));
  _pm = Ui::mat({size_.x / 2, size_.y / 2}, opening ? 1.0f : 1.0f - 0.1f * (_close_t / CLOSE_FADE));
  return c;
}

void MenuUi::_draw_panel(Canvas& ci, const std::string& name) {
  _coach_at.reset();
  if (name == "name") names._draw_name_ask(ci);
  else if (name == "login") login._draw_login(ci);
  else if (auto it = panels.find(name); it != panels.end() && it->second) it->second(ci);
  if (!_sheet.empty() && name == _panel) {
    const Affine keep = _cur_tf;
    _draw_sheet(ci);
    _tf(ci, keep);
  }
  if (name == _panel) home._panel_guidance(ci, name);
  _tf(ci, Affine::identity());
  trail._draw_trail_warn(ci);
  _tf(ci, Affine::identity());
  home._draw_trail_info(ci);
}

void MenuUi::_draw_sheet(Canvas& ci) {
  auto it = sheets.find(_sheet);
  if (!is_sheet(_sheet) || it == sheets.end() || !it->second) {
    _sheet.clear();
    return;
  }
  it->second(ci);
}

void MenuUi::draw(Canvas& ci) {
  _hits.clear();
  ci.reset_state();
  _cur_tf = Affine::identity();
  _pm = Affine::identity();
  // The home screen under everything.
  home._draw_home(ci);
  // The open panel, or the one fading out (drawn, never pressed).
  if (!_panel.empty()) {
    _draw_panel(ci, _panel);
  } else if (!_closing.empty() && _close_t < CLOSE_FADE && _closing != "chest" && _closing != "login") {
    const size_t from = _hits.size();
    _draw_panel(ci, _closing);
    _hits.resize(from);  // a fading panel is drawn, never pressed
  }
  _tf(ci, Affine::identity());
  // The search overlay.
  battle._draw_search(ci);
  _tf(ci, Affine::identity());
  // The cheer.
  _draw_cheer(ci);
  _tf(ci, Affine::identity());
  // The reward shows.
  shows._draw_shows(ci);
  _tf(ci, Affine::identity());
  // The 2D effects.
  _fx.draw(ci);
  ci.set_transform(Affine::identity());
  // The screen's flash.
  if (_flash > 0) ci.fill_rect({0, 0, size_.x, size_.y}, Color(1, 0.92f, 0.6f, 0.6f * _flash));
  // The typing bar.
  _draw_typing(ci);
  // The toast, over all.
  _draw_toast(ci);
  ci.set_transform(Affine::identity());
  _cur_tf = Affine::identity();
}

void MenuUi::input(Input& in) {
  kb_px_ = in.keyboard_height();
  for (const auto& e : in.events()) event(e);
  const bool want = (_name_edit.visible && _name_edit.focused()) || (_chat_edit.visible && _chat_edit.focused());
  if (want && !in.text_active()) in.start_text();
  if (!want && in.text_active()) in.stop_text();
}

void MenuUi::event(const InputEvent& e) {
  using K = InputEvent::Kind;
  // Nothing answers while a screen transition runs.
  if (transition_busy ? transition_busy() : Transition::busy) return;
  const bool down = e.kind == K::TouchDown || (e.kind == K::MouseDown && e.id == 1);
  const bool move = e.kind == K::TouchMove || (e.kind == K::MouseMove && held_);
  const bool up = e.kind == K::TouchUp || (e.kind == K::MouseUp && e.id == 1);
  // The fields see typing and touches on themselves first.
  if (e.kind == K::Text || e.kind == K::KeyDown || e.kind == K::KeyUp) {
    if (_name_edit.visible && _name_edit.focused() && _name_edit.event(e)) return;
    if (_chat_edit.visible && _chat_edit.focused() && _chat_edit.event(e)) return;
  }
  if (down && !_typing) {
    if (_name_edit.visible && _name_edit.rect.contains(e.pos)) {
      held_ = true;
      last_touch_ = e.pos;
      _name_edit.event(e);
      return;
    }
    if (_chat_edit.visible && _chat_edit.rect.contains(e.pos)) {
      held_ = true;
      last_touch_ = e.pos;
      _chat_edit.event(e);
      return;
    }
  }
  if (e.kind == K::Wheel) {
    const bool list = _panel == "social" || _panel == "rank" ||
                      (_panel == "settings" && nav.set_tab == 3 && contact.open) || _sheet == "style";
    if (list) _scroll += e.delta.y > 0 ? 60.0f : -60.0f;
    if (_panel == "shop" && _sheet.empty()) shop.v += e.delta.y > 0 ? -900.0f : 900.0f;
    return;
  }
  if (down) {
    held_ = true;
    last_touch_ = e.pos;
    touch(e.pos);
    return;
  }
  if (move || up) {
    const Vec2 delta = e.pos - last_touch_;
    last_touch_ = e.pos;
    if (up) held_ = false;
    _drag(e.pos, delta, up);
    return;
  }
  if (e.kind == K::KeyDown) key(e.key, e.repeat);
}

void MenuUi::_drag(Vec2 p, Vec2 delta, bool release) {
  // The scrolled lists.
  const bool list = _panel == "social" || _panel == "rank" ||
                    (_panel == "settings" && nav.set_tab == 3 && contact.open) || _sheet == "style";
  if (list && !release) {
    _scroll += delta.y;
    return;
  }
  // The skin stage.
  if (_panel == "fighter" && nav.fighter_tab == 1 && nav.skin_up && skins.drag) {
    if (release) skins.drag = false;
    else if (skins.turn) skins.turn(delta.x);
    return;
  }
  // The shop shelf, unless a sheet lies over it.
  if (_panel == "shop" && _sheet.empty()) {
    if (!shop.press) return;
    if (!release) {
      if (!shop.dragged && std::abs(p.x - shop.press->x) > 14.0f) shop.dragged = true;
      if (shop.dragged) {
        const float m = T::arabic() ? -delta.x : delta.x;
        shop.x = std::clamp(shop.x - m, -60.0f, shop.len + 60.0f);
        shop.v = -m / std::max(_dt, 0.001f);
      }
      return;
    }
    const bool dragged = shop.dragged;
    shop.press.reset();
    if (!dragged) {
      shop.v = 0;
      _hit_list_touch(p);
    }
    return;
  }
  // The sliders.
  if (_panel == "settings" && settings.slide >= 0 && settings.slide < int(settings.sliders.size())) {
    const MenuSettings::Slider& s = settings.sliders[size_t(settings.slide)];
    const float frac = std::clamp((p.x - s.rect.x) / std::max(1.0f, s.rect.w), 0.0f, 1.0f);
    if (s.set) s.set(frac, release);
    if (release) {
      settings.slide = -1;
      menu_feel("tap");
    }
    return;
  }
  // Nothing else drags.
}

void MenuUi::touch(Vec2 p) {
  if (transition_busy ? transition_busy() : Transition::busy) return;
  // A press on the skins preview turns the model.
  if (_panel == "fighter" && nav.fighter_tab == 1 && nav.skin_up && skins.rect.contains(p)) {
    skins.drag = true;
    skins.idle = 0;
    return;
  }
  // The shop shelf, unless a sheet over it takes the touch as any panel's.
  if (_panel == "shop" && _sheet.empty()) {
    shop.press = p;
    shop.dragged = false;
    shop.v = 0;
    shop.to = -1;
    return;
  }
  // A press near a settings slider takes it.
  if (_panel == "settings") {
    for (size_t i = 0; i < settings.sliders.size(); ++i) {
      const Rect& r = settings.sliders[i].rect;
      const Rect grown{r.x - 24, r.y - 22, r.w + 48, r.h + 44};
      if (grown.contains(p)) {
        settings.slide = int(i);
        if (settings.sliders[i].set)
          settings.sliders[i].set(std::clamp((p.x - r.x) / std::max(1.0f, r.w), 0.0f, 1.0f), false);
        return;
      }
    }
  }
  // A search covers the lobby: only its Cancel answers.
  if (searching) {
    if (battle.cancel.contains(p)) {
      menu_feel("tap");
      if (menu) menu->cancel_search.emit();
    }
    return;
  }
  // The reward shows swallow touches until they may leave.
  if (_reveal.on) {
    if (!_reveal.leaving && _reveal.age > 2.5f) _reveal.leaving = true, menu_feel("tap");
    return;
  }
  if (_sprize.on) {
    if (!_sprize.leaving && _sprize.age > 0.9f) {
      if (_sprize.use.contains(p) && Profile::style_owned(_sprize.id) && Profile::style_on(_sprize.kind) != _sprize.id)
        Profile::wear_style(_sprize.kind, _sprize.id);
      _sprize.leaving = true;
      menu_feel("tap");
    }
    return;
  }
  if (_perk_show.on) {
    if (!_perk_show.leaving && _perk_show.age > 2.6f) _perk_show.leaving = true, menu_feel("tap");
    return;
  }
  if (_levelup.on) {
    if (!_levelup.leaving && _levelup.age > 1.12f) _levelup.leaving = true, menu_feel("tap");
    return;
  }
  // The typing bar holds the keyboard's touches.
  if (_typing) {
    _typing_touch(p);
    return;
  }
  // A press in the chat field is the field's own.
  if (_chat_edit.visible && _chat_edit.rect.contains(p)) return;
  // The name field: a press inside is its own, one away ends the edit.
  if (_name_edit.visible) {
    if (_name_edit.rect.contains(p)) return;
    if (_edit_kind == "ask") {
      _name_edit.unfocus(false);
    } else {
      // A touch away ends the edit; a code is only restored on a submit.
      if (_edit_kind == "code") _name_edit.hide();
      else names._commit_name();
      return;
    }
  }
  if (_chat_edit.focused()) _chat_edit.unfocus();
  // Everything else: the hit list, last drawn first.
  _hit_list_touch(p);
}

void MenuUi::_hit_list_touch(Vec2 p) {
  for (size_t i = _hits.size(); i-- > 0;) {
    if (_hits[i].rect.contains(p)) {
      menu_feel("tap");
      Action a = _hits[i].action;  // the action may open or close what registered it
      if (a) a();
      return;
    }
  }
}

void MenuUi::key(int k, bool repeat) {
  if (repeat) return;
  if (k == key::Escape) {
    if (_panel != "chest" && _panel != "login" && _panel != "name") _close();
    return;
  }
  if ((k == key::Return || k == key::Space) && _panel.empty() && !_chat_edit.focused() && !_name_edit.focused())
    battle._play();
}

// ---- the transient layers: toast and cheer

void MenuUi::_draw_toast(Canvas& ci) {
  if (!_toast) return;
  const float age = _toast->age, a = std::clamp((TOAST_LIFE - age) * 2.5f, 0.0f, 1.0f);
  const Rect r{size_.x / 2 - 190, size_.y / 2 - 40 - 20 * age, 380, 76};
  FontPtr f = Ui::display();
  const float tw = f ? text_width(*f, _toast->text, 34) : 300;
  const Rect box = tw + 60 > r.w ? Rect{size_.x / 2 - (tw + 60) / 2, r.y, tw + 60, r.h} : r;
  _tf(ci, Ui::mat(box.center(), Ui::back(age / 0.25f)));
  ci.round_box(box, 38, Color(0.23f, 0.16f, 0.13f, 0.92f * a), INK.with_alpha(a), 4);
  if (f) {
    TextStyle st = menu_style(Color(1, 0.96f, 0.86f, a), Align::Center, 0, 6);
    st.outline_color = INK.with_alpha(a);
    st.shadow = true;
    st.shadow_color = Color(0, 0, 0, 0.4f * a);
    ci.text_centered(*f, 34, _toast->text, box, st);
  }
  _tf(ci, Affine::identity());
}

void MenuUi::_draw_cheer(Canvas& ci) {
  if (!_cheer) return;
  const float t = _cheer->age;
  const float out = std::clamp((CHEER_LIFE - t) / 0.3f, 0.0f, 1.0f), drop = Ui::back(t / 0.35f);
  const float lift = (1 - drop) * 260 + (1 - out) * 200;
  const Vec2 c{size_.x / 2, 150 - lift};
  FontPtr f = Ui::display();
  const float tw = f ? text_width(*f, _cheer->text, 32) : 300;
  const Rect plate{c.x - (tw + 150) / 2, c.y - 44, tw + 150, 88};
  for (int j = 0; j < 2; ++j) {
    const float ra = t - 0.3f - 0.12f * j;
    if (ra > 0 && ra < 0.6f) ci.circle_line(c, 60 + 520 * ra, Color(1, 0.92f, 0.6f, 0.8f * (1 - ra / 0.6f)), 7);
  }
  Ui::shadow(ci, plate, 44, 8, 0.45f);
  ci.round_box(plate, 44, Color(0.16f, 0.1f, 0.07f, 0.95f), GOLD, 5);
  const bool ar = T::arabic();
  const Vec2 fc{ar ? plate.right() - 50 : plate.x + 50, c.y};
  if (!_cheer->badge.empty()) _badge(ci, fc, 30, _cheer->badge, _cheer->color);
  else _face_disc(ci, fc, 30, _cheer->face, pal::TEAL_600);
  if (f) {
    const Rect tr{ar ? plate.x + 20 : plate.x + 96, plate.y, plate.w - 116, plate.h};
    ci.text_centered(*f, 32, _cheer->text, tr, menu_style(pal::AMBER_190, Align::Center, 0, 5));
  }
  // Twelve sparkles around the plate's two ends, clear of the text.
  for (float end : {plate.x, plate.right()})
    Ui::sparkles(ci, {end, c.y}, {36.0f, 56.0f}, _clock + end * 0.01f, 6, Color(1, 1, 1, 0.9f * out));
}

}  // namespace qv
