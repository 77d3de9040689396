#include "view/battle/hud.hpp"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/format.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "net/net_client.hpp"
#include "platform/input/input.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/ui.hpp"
#include "view/battle/match_view.hpp"

namespace qv {

namespace {

Vec2 cut(Vec2 v, double len) {
  const double l = v.length();
  return l > len ? v * (len / l) : v;
}

double dist(Vec2 a, Vec2 b) { return (a - b).length(); }

bool lefty() { return Settings::on("lefty"); }

// A hero spell's key: the hero prefix, then a fighter id.
const std::string HERO = std::string(Sim::HERO_PREFIX);
bool hero_of(const std::string& key) { return key.rfind(HERO, 0) == 0; }

}  // namespace

// ---- layout ---------------------------------------------------------------

// Controls sit by the handed edge; only "lefty" moves them, never Arabic.
static float handed(Vec2 s, float d) { return lefty() ? d : s.x - d; }
static float other(Vec2 s, float d) { return lefty() ? s.x - d : d; }

Vec2 Hud::_turbo_centre() const { return {handed(size_, 138), size_.y - 136}; }
Vec2 Hud::_spell_centre() const { return {handed(size_, 138), size_.y - 306}; }
Vec2 Hud::_spell2_centre() const { return {handed(size_, 138), size_.y - 428}; }
Vec2 Hud::_power_centre() const { return {handed(size_, 304), size_.y - 112}; }
Vec2 Hud::_power2_centre() const { return {handed(size_, 300), size_.y - 270}; }
Vec2 Hud::_joy_home() const { return {other(size_, 176), size_.y - 170}; }
Vec2 Hud::_emote_centre() const { return {other(size_, 62), size_.y - 322}; }
Rect Hud::_emote_rect(int i) const {
  const float x = lefty() ? size_.x - 226 - 126.0f * i : 108 + 126.0f * i;
  return {x, size_.y - 348, 118, 52};
}
// The card row is centred unless that brings it within reach of the first
// power button's ring (the narrow content of 1280): then it moves toward the
// joystick's side, which has room to spare. Above the cards, from the bottom:
// the time bar, the header's plate and the reroll button, each with a gap.
Rect Hud::_card_rect(int i) const {
  constexpr float row = 552, ring = 304 + 74, gap = 24;
  float x0 = (size_.x - row) / 2;
  x0 = lefty() ? std::max(x0, ring + gap) : std::min(x0, size_.x - ring - gap - row);
  return {x0 + 188.0f * float(i), size_.y - 306, 176, 290};
}
float Hud::_cards_mid() const { return _card_rect(1).center().x; }
Rect Hud::_timer_rect() const { return {_cards_mid() - 200, _card_rect(0).y - 22, 400, 14}; }
Rect Hud::_reroll_rect() const { return {_cards_mid() - 100, _card_rect(0).y - 150, 200, 54}; }
Rect Hud::_pick_plate(std::string_view head) const {
  const float top = _card_rect(0).y, tw = Ui::ink(Ui::font_for(34), head, 34).w;
  const float pw = std::min(size_.x - 40, tw + 56);
  return {_cards_mid() - pw / 2, top - 76, pw, 46};
}
Rect Hud::_choice_area() const {
  if (!mv_ || !mv_->sim || results || !_choosing()) return {};
  const Sim::Squad* me = mv_->sim->squad(mv_->player);
  if (!me || !me->alive || !me->pending || (mv_->tutorial && mv_->tutorial->show > 0.0)) return {};
  const std::string_view head = !me->started ? T::t("pick_first") : me->pending->fused ? T::t("pick_fused") : T::t("pick");
  const Rect plate = _pick_plate(head), first = _card_rect(0), last = _card_rect(2);
  float x0 = std::min(plate.x, first.x), x1 = std::max(plate.right(), last.right());
  float y0 = plate.y;
  if (_has("reroll")) {
    const Rect rr = _reroll_rect();
    x0 = std::min(x0, rr.x), x1 = std::max(x1, rr.right()), y0 = rr.y;
  }
  return Rect{x0, y0, x1 - x0, first.bottom() - y0}.grown(12);
}
Rect Hud::_result_button(int i) const { return {0.27f * size_.x - 258 + 264.0f * i, size_.y / 2 + 158, 252, 80}; }
Rect Hud::_share_rect() const { return {0.27f * size_.x - 115, size_.y / 2 + 252, 230, 64}; }
Rect Hud::_lost_rect() const { return {size_.x / 2 - 130, size_.y / 2 + 30, 260, 72}; }
Rect Hud::_minimap_rect() const { return {size_.x - 372, 36, 140, 140}; }

Vec2 Hud::_screen(glm::vec3 p, bool* behind) const {
  if (!mv_ || !mv_->cam) {
    if (behind) *behind = true;
    return {};
  }
  // The renderer sizes the camera in device pixels; the layer draws in its
  // own content size (the two differ on a scaled screen).
  const Vec2 q = mv_->cam->project(p, behind);
  const glm::vec2 vs = mv_->cam->viewport_size;
  if (vs.x < 1.0f || vs.y < 1.0f) return q;
  return {q.x * size_.x / vs.x, q.y * size_.y / vs.y};
}

bool Hud::_on_screen(Vec2 p, float margin) const {
  return p.x >= -margin && p.y >= -margin && p.x <= size_.x + margin && p.y <= size_.y + margin;
}

bool Hud::_has(std::string_view what) const { return !mv_ || !mv_->tutorial || mv_->tutorial->allows(what); }

bool Hud::_choosing() const {
  if (!mv_ || !mv_->sim || results || mv_->autoplay) return false;
  const Sim::Squad* s = mv_->sim->squad(mv_->player);
  return s && s->pending.has_value();
}

// ---- frame helpers --------------------------------------------------------

const std::vector<int>& Hud::_rank() const {
  static const std::vector<int> none;
  if (!mv_ || !mv_->sim) return none;
  const Sim& sim = *mv_->sim;
  // What the ranking reads: gems, lives and the knock-out order, and a
  // replica's snapshot count, as it takes its order from the server. Keyed
  // so the order is made again only when it may have changed, not each frame.
  uint64_t k = 1469598103934665603ull;
  auto mix = [&](uint64_t v) { k = (k ^ v) * 1099511628211ull; };
  mix(reinterpret_cast<uintptr_t>(&sim));
  mix(sim.ranking_stamp());
  mix(sim._bust_order.size());
  for (int i : sim._bust_order) mix(uint64_t(i));
  for (const auto& sp : sim.squads) {
    mix(uint64_t(sp->gems));
    mix(sp->alive ? 1 : 2);
  }
  if (k != rank_key_ || rank_.empty()) {
    rank_ = sim.ranking();
    rank_key_ = k;
  }
  return rank_;
}

std::string_view Hud::_fmt(const char* f, ...) const {
  char* b = fmt_buf_[fmt_i_];
  fmt_i_ = (fmt_i_ + 1) % 4;
  va_list ap;
  va_start(ap, f);
  const int n = std::vsnprintf(b, sizeof fmt_buf_[0], f, ap);
  va_end(ap);
  return {b, size_t(std::clamp(n, 0, int(sizeof fmt_buf_[0]) - 1))};
}

TexturePtr Hud::_pic(std::string_view folder, std::string_view id) const {
  scratch_.assign(folder);
  scratch_.append(id);
  return Ui::tex(scratch_);
}

const Hud::Wrapped& Hud::_wrapped(std::string_view id, std::string_view trait, float width, float height) const {
  scratch_.assign(id);
  scratch_.append(T::arabic() ? "|ar|" : "|en|");
  char num[32];
  std::snprintf(num, sizeof num, "%.0f|%.0f", double(width), double(height));
  scratch_.append(num);
  if (auto it = wrapped_.find(scratch_); it != wrapped_.end()) return it->second;
  if (wrapped_.size() > 200) wrapped_.clear();
  Wrapped w;
  // From 16 px down to 12 until the wrapped lines fit the column's height.
  const FontPtr f = Ui::font(600);
  for (w.px = 16; f && w.px >= 12; --w.px) {
    w.lines.clear();
    std::string line;
    size_t i = 0;
    while (i < trait.size()) {
      size_t j = trait.find(' ', i);
      if (j == std::string_view::npos) j = trait.size();
      const std::string_view word = trait.substr(i, j - i);
      std::string next = line.empty() ? std::string(word) : line + " " + std::string(word);
      if (!line.empty() && Ui::ink(f, next, w.px).w > width) {
        w.lines.push_back(line);
        line = std::string(word);
      } else {
        line = std::move(next);
      }
      i = j + 1;
    }
    if (!line.empty()) w.lines.push_back(line);
    if (w.lines.size() <= 4 && float(w.lines.size()) * float(w.px) * 1.2f <= height) break;
  }
  w.px = std::max(w.px, 12);
  if (w.lines.size() > 4) w.lines.resize(4);
  return wrapped_.emplace(scratch_, std::move(w)).first->second;
}

std::string_view Hud::_pill(std::string_view id, int have, bool* max) const {
  const Sim::Squad* s = mv_ && mv_->sim ? mv_->sim->squad(mv_->player) : nullptr;
  // The squad's make-up: who is in it, fused or not, at which level.
  uint64_t sig = 1469598103934665603ull;
  auto mix = [&](uint64_t v) { sig = (sig ^ v) * 1099511628211ull; };
  mix(uint64_t(have));
  mix(T::arabic() ? 1 : 2);
  if (s)
    for (const auto& u : s->units) {
      if (!u || !u->alive) continue;
      for (unsigned char ch : u->def_id) mix(ch);
      mix(u->fused ? 3 : 4);
      mix(uint64_t(u->level));
    }
  auto it = pills_.find(id);
  if (it == pills_.end()) {
    if (pills_.size() > 64) pills_.clear();
    it = pills_.emplace(std::string(id), Pill{}).first;
    it->second.sig = ~sig;
  }
  Pill& p = it->second;
  if (p.sig != sig) {
    p.text = _pick_short(id, have, &p.max);
    p.sig = sig;
  }
  if (max) *max = p.max;
  return p.text;
}

int Hud::face_index(std::string_view name) {
  uint32_t h = 2166136261u;
  for (unsigned char ch : name) {
    h ^= ch;
    h *= 16777619u;
  }
  return int(h % uint32_t(Defs::UNITS.size()));
}

std::string_view Hud::face_id(std::string_view name) { return Defs::UNITS.at(size_t(face_index(name))).id; }

// ---- the link -------------------------------------------------------------

Hud::Link Hud::link() const {
  if (link_test) return *link_test;
  Link l;
  if (!mv_ || !mv_->net) return l;
  const NetClient& n = *mv_->net;
  l.online = true;
  l.state = n.state;
  l.rejoin = n.state == "rejoining" ? n._back_time : 0.0;
  l.no_server = n.state == "rejoining" && n.back_refused > 0;
  l.error = n.error;
  l.ranked = n.start.is_object() && n.start.value("ranked", false);
  l.trail = mv_->trail.is_object() && !mv_->trail.empty();
  l.ping_ms = n.rtt_ms;
  l.kb_in = n.kb_in_s;
  l.kb_out = n.kb_out_s;
  return l;
}

bool Hud::link_down() const {
  const Link l = link();
  return l.online && !results && NetClient::told(l.state, l.rejoin, l.no_server) != LinkTold::nothing;
}

void Hud::_leave_lost() {
  const Link l = link();
  if (!l.trail && l.ranked) {
    // The server keeps the progress; the backend is told to expect this match.
    log::line("HUD", "left a lost ranked match");
  }
  if (mv_) mv_->back_to_menu.emit();
}

// ---- intake ---------------------------------------------------------------

void Hud::attach(MatchView* mv) {
  mv_ = mv;
  if (mv_) size_ = mv_->content;
}

void Hud::banner(const std::string& text, Color col, std::string_view art) {
  banner_now = Banner{text, col, std::string(art), 0.0};
}

void Hud::feed(const std::string& text) {
  feeds.push_back({text, 0.0});
  while (feeds.size() > FEED_MAX) feeds.pop_front();
}

void Hud::emote(int squad, const std::string& word) {
  if (mv_ && squad != mv_->player && !Settings::on("emotes")) return;  // bots' words hidden by the setting
  emotes[squad] = {word, 0.0};
}

void Hud::collected(std::string_view kind, glm::vec3 at) {
  const bool gem = kind == "gem";
  if (!gem && kind != "coin") return;
  if (flies.size() < FLY_MAX && mv_ && mv_->cam) {
    // A trail run has no gem or coin plates: its bag (drawn by the trail
    // screen at the top end) takes what is picked up.
    const bool trail = mv_->trail.is_object() && !mv_->trail.empty();
    const Vec2 to = trail ? trail_bag_coin(size_) : gem ? Vec2(58.0f, 70.0f) : Vec2(size_.x - 186.0f, 70.0f);
    flies.push_back({gem, _screen(at), to, 0.0});
  } else {
    _bump(gem ? "gem" : "coin");
  }
}

void Hud::damage_number(glm::vec3 at, int dmg, bool on_me) {
  if (on_me) return;
  if (numbers.size() > DAMAGE_MAX - 1) numbers.pop_front();
  // A fixed sideways spread from the count keeps tests and pictures stable.
  static const float SPREAD[5] = {-0.4f, 0.2f, -0.1f, 0.35f, -0.25f};
  at.x += SPREAD[numbers.size() % 5];
  numbers.push_back({at, dmg, 0.0});
}

void Hud::fused(std::string_view def_id) {
  fuse = Fused{std::string(def_id), 0.0, true, FUSED_BIG};
  // The big show only when no rival squad is close: it would hide the fight.
  if (mv_ && mv_->sim)
    if (const Sim::Squad* me = mv_->sim->squad(mv_->player))
      for (int i = 0; i < int(mv_->sim->squads.size()); ++i) {
        const Sim::Squad* s = mv_->sim->squad(i);
        if (s && s != me && s->alive && !s->units.empty() && dist(s->pos, me->pos) < FUSED_CLEAR) fuse->big = false;
      }
  if (!fuse->big) fuse->shrink = 0.0;
  if (mv_) _teach_fused();
}

void Hud::knocked(const std::string& name) { knock = Line{name, 0.0}; }

void Hud::kill_pop(glm::vec3 at, int n, Color col) {
  pops.push_back({at, n, col, 0.0});
  streak = n;
  streak_age = 0.0;
}

void Hud::squad_hit(int squad) { hits[squad] = 0.0; }

// ---- input ----------------------------------------------------------------

void Hud::input(const Input& in) {
  for (const InputEvent& e : in.events()) event(e);
}

void Hud::event(const InputEvent& e) {
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::TouchDown: raw_ = true; _touch_down(e.id + 1, e.pos); break;
    case K::TouchMove: _touch_move(e.id + 1, e.pos); break;
    case K::TouchUp: _touch_up(e.id + 1, e.pos); break;
    // The mouse's left button is finger 0; real fingers are shifted by one.
    case K::MouseDown:
      if (e.id == 1) {
        raw_ = true;
        _touch_down(0, e.pos);
      }
      break;
    case K::MouseMove: _touch_move(0, e.pos); break;
    case K::MouseUp:
      if (e.id == 1) _touch_up(0, e.pos);
      break;
    case K::KeyDown:
      if (!e.repeat) key_down(e.scan);
      break;
    case K::KeyUp: key_up(e.scan); break;
    case K::FocusLost:
      held_.clear();
      break;
    default: break;
  }
}

bool Hud::press(Vec2 at) {
  if (raw_) return true;
  // The screen has already offered this press to the guided controller.
  routed_ = true;
  _touch_down(-100, at);
  _touch_up(-100, at);
  routed_ = false;
  return true;
}

bool Hud::_power_press(int slot, Vec2 p) {
  const Vec2 c = slot == 0 ? _power_centre() : _power2_centre();
  if (dist(p, c) >= (slot == 0 ? 82.0 : 64.0)) return false;
  _press_spring(slot == 0 ? "power0" : "power1");
  Sim& sim = *mv_->sim;
  const Sim::Squad* s = sim.squad(mv_->player);
  if (!s) return true;
  const FighterPower& pw = sim.power_def(*s, slot);
  if (pw.empty() || !sim.power_ready(*s, slot)) return true;  // swallowed, as intended
  if (pw.aimed) {
    _aim_touch = -2;  // set by the caller to the finger
    aiming_ = true;
    aim_slot_ = slot;
    aim_vec_ = {};
  } else {
    _use_power(slot, {});
  }
  return true;
}

void Hud::_use_power(int slot, Vec2 aim) {
  if (mv_ && mv_->sim) mv_->sim->use_power(mv_->player, aim, slot);
}

void Hud::_cast(int slot) {
  if (!mv_ || !mv_->sim) return;
  _press_spring(slot == 0 ? "spell" : "spell2");
  mv_->sim->cast(mv_->player, slot);
}

void Hud::_reroll() {
  if (mv_ && mv_->sim && _choosing()) mv_->sim->reroll(mv_->player);
}

void Hud::_touch_down(int64_t finger, Vec2 p) {
  if (!mv_ || !mv_->sim) return;
  MatchFeedback* fb = mv_->feedback.get();
  if (_teach_press(p)) return;  // 1. A lesson on the screen.
  // 2. The intro: a local skip after half a second; online it plays out.
  if (mv_->intro_left > 0.0) {
    _tap_intro();
    return;
  }
  // 3. The link is down: only the button, only once the link has failed.
  if (link_down()) {
    if (link().state == "failed" && _lost_rect().contains(p)) _leave_lost();
    return;
  }
  // 4. Results.
  if (results) {
    _tap_results(p);
    return;
  }
  // 5. The guided controller.
  if (mv_->tutorial && !routed_ && (mv_->tutorial->_closing || mv_->tutorial->tap(*this, p))) return;
  // 6. Cards.
  if (_choosing()) {
    for (int i = 0; i < 3; ++i)
      if (_card_rect(i).contains(p)) {
        _choose(i);
        return;
      }
    if (_has("reroll") && _reroll_rect().contains(p)) {
      _reroll();
      return;
    }
  }
  // 7. Nothing else before the go.
  if (mv_->before_go()) return;
  if (_emote_press(p)) return;  // 8. Battle words.
  // 9. Powers: a press on either button ends here, ready or not.
  if (_has("power"))
    for (int slot = 0; slot < 2; ++slot)
      if (_power_press(slot, p)) {
        if (aiming_ && _aim_touch == -2) _aim_touch = finger;
        return;
      }
  // 10. The twist tag.
  const Sim& sim = *mv_->sim;
  if (!sim.mod.empty() && twist_rect.w > 0 &&
      Rect(twist_rect.x - 10, twist_rect.y - 10, twist_rect.w + 20, twist_rect.h + 20).contains(p)) {
    banner(qv::format("%s: %s", T::t("mod_" + sim.mod), T::t("modd_" + sim.mod)), Color::rgb(0xE9D2FF));
    return;
  }
  const Sim::Squad* me = sim.squad(mv_->player);
  // 11. Spells.
  if (_has("spell") && me) {
    if (!me->spell2.empty() && dist(p, _spell2_centre()) < 54) {
      _cast(1);
      return;
    }
    if (dist(p, _spell_centre()) < 70) {
      _cast(0);
      return;
    }
  }
  // 12. Turbo.
  if (_has("turbo") && dist(p, _turbo_centre()) < 92) {
    _turbo_touch = finger;
    _press_spring("turbo");
    return;
  }
  // 13. The minimap and the big map.
  if (_map_shown() && big_map) {
    big_map = false;
    if (fb) fb->feel("tap");
    return;
  }
  if (_map_shown())
    if (const Rect mm = _minimap_rect(); Rect(mm.x - 8, mm.y - 8, mm.w + 16, mm.h + 16).contains(p)) {
      big_map = true;
      if (fb) {
        fb->feel("tap");
        fb->play("tap", -6.0f, 0.05);
      }
      return;
    }
  // 14. The stick starts wherever a free finger lands.
  if (_joy_touch < 0 && _has("joy")) {
    _joy_touch = finger;
    joy_origin = p;
    joy_point = p;
  }
}

void Hud::_stick(Vec2 p) {
  joy_point = p;
  Vec2 d = p - joy_origin;
  const double l = d.length();
  if (l > JOY_R) {
    joy_origin = p - d * (JOY_R / l);
    d = p - joy_origin;
  }
  const Vec2 m = d / JOY_R;
  move_dir_ = m.length() > DEAD_ZONE ? cut(m, 1.0) : Vec2{};
}

void Hud::_touch_move(int64_t finger, Vec2 p) {
  if (_joy_touch != -1 && finger == _joy_touch) _stick(p);
  if (finger == _aim_touch && aiming_) {
    const Vec2 c = aim_slot_ == 0 ? _power_centre() : _power2_centre();
    aim_vec_ = cut((p - c) / 100.0, 1.0);
  }
}

void Hud::_touch_up(int64_t finger, Vec2 /*p*/) {
  if (finger == _joy_touch && _joy_touch != -1) {
    _joy_touch = -1;
    move_dir_ = {};
  }
  if (finger == _turbo_touch) _turbo_touch = -1;
  if (finger == _aim_touch && aiming_) {
    _use_power(aim_slot_, aim_vec_.length() > 0.2 ? aim_vec_ : Vec2{});
    aiming_ = false;
    _aim_touch = -1;
  }
}

// Keys skip `_has`: the keyboard is the developer's and the tester's.
void Hud::key_down(int scan) {
  held_.insert(scan);
  if (!mv_ || !mv_->sim) return;
  const bool go = !mv_->before_go();
  const Sim::Squad* me = mv_->sim->squad(mv_->player);
  switch (scan) {
    case Scan::N1: _choose(0); break;
    case Scan::N2: _choose(1); break;
    case Scan::N3: _choose(2); break;
    case Scan::R: _reroll(); break;
    case Scan::E:
      if (go) _cast(0);
      break;
    case Scan::Q:
      if (go) _cast(me && !me->spell2.empty() ? 1 : 0);
      break;
    case Scan::F:
    case Scan::G:
      if (go && !results) _use_power(scan == Scan::F ? 0 : 1, {});
      break;
    default: break;
  }
}

void Hud::key_up(int scan) { held_.erase(scan); }

// ---- cards ----------------------------------------------------------------

std::string Hud::_choose_tip() const {
  if (!mv_ || mv_->tutorial || mv_->autoplay || mv_->showcase || !mv_->sim) return "";
  const Sim::Squad* s = mv_->sim->squad(mv_->player);
  if (!s || !s->pending) return "";
  bool dup = false, other_kind = false;
  const std::string cap = s->captain ? s->captain->def_id : "";
  for (const auto& id : s->pending->options) {
    bool in = false;
    for (const auto& u : s->units)
      if (u && u->alive && u->def_id == id) in = true;
    if (in) dup = true;
    else if (!cap.empty() && id != cap) other_kind = true;
  }
  if (!s->started && !Profile::tip_seen("power1")) return "power1";
  if (s->started && !s->captain2 && other_kind && !Profile::tip_seen("power2")) return "power2";
  if (dup && !Profile::tip_seen("stack")) return "stack";
  return "";
}

void Hud::_choose(int i) {
  if (!mv_ || !mv_->sim) return;
  Sim::Squad* s = mv_->sim->squad(mv_->player);
  if (!s || !s->pending) return;
  if (!pick_tip.empty()) {
    Profile::mark_tip(pick_tip);
    pick_tip.clear();
  }
  const auto& opts = s->pending->options;
  const bool valid = i >= 0 && i < int(opts.size());
  if (valid) picked = Picked{opts[size_t(i)], _card_rect(i), 0.0};
  MatchFeedback* fb = mv_->feedback.get();
  if (fb) {
    if (!s->started && mv_->intro_left <= 0.0 && mv_->count_left <= 0.0 && mv_->go_age < 0.0) {
      fb->say("start", 1.3);
    } else if (valid && !announced.count(opts[size_t(i)])) {
      announced.insert(opts[size_t(i)]);
      fb->say("unit_" + opts[size_t(i)], 2.5);
    }
  }
  mv_->sim->choose(mv_->player, i);
  if (fb) {
    fb->feel("card");
    fb->play("card", 0.0f, 0.05);
  }
}

std::string Hud::_pick_short(std::string_view id, int have, bool* max) const {
  if (max) *max = false;
  if (!mv_ || !mv_->sim) return "";
  Sim& sim = *mv_->sim;
  const Sim::Squad* s = sim.squad(mv_->player);
  const UnitDef* d = Defs::UNITS.find(id);
  if (!s || !d) return "";
  static constexpr std::pair<std::string_view, std::string_view> TRAITS[] = {
      {"squad_speed", "speed"}, {"squad_haste", "haste"}, {"heal", "heal"}, {"gem_luck", "gems"}};
  for (const auto& [trait, kind] : TRAITS) {
    if (!d->trait_field(trait)) continue;
    const std::string_view bonus = kind;  // a plain name: clang 14 can't capture a structured binding
    const SquadBonuses now = sim.bonuses(*s), after = sim.bonuses_after(*s, id);
    auto pick = [&](const SquadBonuses& x) {
      return bonus == "speed" ? x.speed * 100 : bonus == "haste" ? x.haste * 100 : bonus == "heal" ? x.heal : x.gems * 100;
    };
    const int a = int(pick(now)), b = int(pick(after));
    if (b <= a) {
      if (max) *max = true;
      return std::string(T::t("fx_max"));
    }
    return qv::format("+%d%s", b, bonus == "heal" ? "" : "%");
  }
  if (d->join_coins.value_or(0) > 0)
    return qv::format("+%d", *d->join_coins + (have == Defs::FUSE_COUNT - 1 ? d->fuse_coins.value_or(0) : 0));
  return "";
}

// ---- the frame ------------------------------------------------------------

template <class Q>
static void age_front(Q& q, double dt, double life) {
  for (auto& x : q) x.age += dt;
  while (!q.empty() && q.front().age > life) q.pop_front();
}

void Hud::_watch_battle() {
  Sim& sim = *mv_->sim;
  Sim::Squad* me = sim.squad(mv_->player);
  if (!me) return;
  MatchFeedback* fb = mv_->feedback.get();
  const bool choice = me->pending.has_value();
  if (choice && !had_choice_) {
    pick_tip = _choose_tip();
    _cards_t = 0.0;
  }
  had_choice_ = choice;
  for (int slot = 0; slot < 2; ++slot) {
    const bool r = !sim.power_def(*me, slot).empty() && sim.power_ready(*me, slot);
    if (r && !ready_[slot] && me->started) {
      ready_age_[slot] = 0.0;
      _bump(slot == 0 ? "power0" : "power1");
      if (fb) {
        if (slot == 0) fb->feel("card");
        fb->play("card", slot == 0 ? -5.0f : -8.0f, 0.05);
      }
    }
    ready_[slot] = r;
  }
  const std::string* now[2] = {&me->spell, &me->spell2};
  for (int k = 0; k < 2; ++k) {
    const std::string& sp = *now[k];
    if (!sp.empty() && sp != spells_[0] && sp != spells_[1] && hero_of(sp)) {
      const std::string hero = sp.substr(HERO.size());
      banner(T::f("hero_spell_got", T::spell_name(sp), T::unit_name(hero)), HERO_COL);
    }
  }
  if (!me->spell.empty() && spells_[0].empty() && spells_[1] != me->spell) _bump("spell");
  if (!me->spell2.empty() && spells_[1].empty()) _bump("spell2");
  spells_[0] = me->spell;
  spells_[1] = me->spell2;
}

void Hud::update(double dt) {
  if (!(dt >= 0.0) || !std::isfinite(dt)) dt = 0.0;
  clock += dt;                                                   // 1
  dt_last = dt;
  if (!mv_ || !mv_->sim) return;
  MatchFeedback* fb = mv_->feedback.get();
  _shows_before(dt);                                             // 2 (and the share toast)
  if (mv_->intro_left > 0.0) _cards_t = 0.0;                     // 3
  if (mv_->count_left > 0.0) {                                   // 4
    const int s = int(std::ceil(mv_->count_left));
    if (s != count_sec_ && count_sec_ >= 0 && fb) {
      fb->feel("tick");
      fb->play("tick", 0.0f, 0.05);
    }
    count_sec_ = s;
  }
  if (!_map_shown()) big_map = false;                            // 5: no minimap, no big map
  const float want = big_map ? 1.0f : 0.0f;
  const float stepk = float(6.0 * dt);
  big_open = big_open < want ? std::min(want, big_open + stepk) : std::max(want, big_open - stepk);
  for (auto it = emotes.begin(); it != emotes.end();) {          // 6
    it->second.age += dt;
    it = it->second.age > EMOTE_LIFE ? emotes.erase(it) : std::next(it);
  }
  if (mv_->go_age >= 0.0) hint_age += dt;                        // 7
  _teach_update(dt);                                             // 8
  _cards_t += dt;
  if (results) _results_tick(dt);                                // 9
  for (auto& [k, v] : _bumps) v += dt;                           // 10
  for (auto& [k, v] : presses) v += dt;
  if (picked && (picked->age += dt) > 0.4) picked.reset();
  for (auto& f : flies) f.age += dt;
  for (auto it = flies.begin(); it != flies.end();) {
    if (it->age >= 0.55) {
      _bump(it->gem ? "gem" : "coin");
      it = flies.erase(it);
    } else {
      ++it;
    }
  }
  const float k = float(1.0 - std::exp(-26.0 * dt));             // 11
  const Vec2 want_knob = _joy_touch != -1 ? move_dir_ * JOY_R : Vec2{};
  knob = knob + (want_knob - knob) * k;
  _watch_battle();                                               // 12
  for (int s = 0; s < 2; ++s) ready_age_[s] += dt;
  age_front(numbers, dt, DAMAGE_LIFE);                           // 13
  age_front(pops, dt, POP_LIFE);
  streak_age += dt;
  for (auto it = hits.begin(); it != hits.end();) {
    it->second += dt;
    it = it->second > HIT_LIFE ? hits.erase(it) : std::next(it);
  }
  if (banner_now && (banner_now->age += dt) > BANNER_LIFE) banner_now.reset();
  if (fuse) {
    fuse->age += dt;
    // A rival arriving while the big show runs shrinks it early.
    if (fuse->big && fuse->age < fuse->shrink && mv_->sim) {
      const Sim::Squad* me = mv_->sim->squad(mv_->player);
      for (int i = 0; me && i < int(mv_->sim->squads.size()); ++i) {
        const Sim::Squad* s = mv_->sim->squad(i);
        if (s && s != me && s->alive && !s->units.empty() && dist(s->pos, me->pos) < FUSED_CLEAR)
          fuse->shrink = fuse->age;
      }
    }
    if (fuse->age > FUSED_LIFE) fuse.reset();
  }
  if (knock && (knock->age += dt) > KNOCK_LIFE) knock.reset();
  age_front(feeds, dt, FEED_LIFE);
  if (results) return;                                           // 14
  if (const Sim::Squad* me = mv_->sim->squad(mv_->player); me && me->alive && me->started && !mv_->autoplay) {
    const int place = _place();
    if (place == 1 && place_last_ > 1 && me->gems > 0) {
      banner(std::string(T::t("lead")), GOLD);
      if (fb) fb->say("lead", 1.3);
    }
    place_last_ = place;
  }
  // 15. Held keys steer whenever no finger holds the stick.
  auto held = [&](int a, int b) { return held_.count(a) || held_.count(b); };
  if (_joy_touch == -1) {
    Vec2 d{float(held(Scan::D, Scan::Right)) - float(held(Scan::A, Scan::Left)),
           float(held(Scan::S, Scan::Down)) - float(held(Scan::W, Scan::Up))};
    const double l = d.length();
    move_dir_ = l > 0 ? d / l : Vec2{};
  }
  turbo_ = _turbo_touch != -1 || held(Scan::Space, Scan::LShift) || held_.count(Scan::RShift);
}

}  // namespace qv
