/*
 * Runs a sandbox on top of the live battle by editing the Sim directly. The constructor turns the
 * inherited lesson off and gives the squad its first fighter. A touch goes from tap, through the
 * rectangles that buttons() lays out, to press, which changes the squad or the monsters and
 * reports through the hud and the sound layer. update keeps the timers and refills an empty squad.
 * draw paints the same buttons from a cache, so what is seen and what can be hit share one layout.
 */
#include "view/guided/training.hpp"

#include <algorithm>
#include <cmath>

#include "core/format.hpp"
#include "core/qmath.hpp"
#include "platform/gfx/canvas.hpp"
#include "sim/defs.hpp"
#include "sim/sim.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {


// One button in a row. label is a text key; an empty one means that buttons() or draw supplies an
// icon or fixed text instead.
struct Spec {
  std::string_view key, label;
  float width;
};
// With gaps of 8 the six widths come to 668 + 40 = 708, so a layer 1280 wide starts this row at x
// = 286.
constexpr Spec ROW1[] = {{"pack", "trn_pack", 122}, {"elite", "trn_elite", 122}, {"giant", "trn_giant", 108},
                         {"boss", "trn_boss", 108}, {"clear", "trn_clear", 104}, {"exit", "trn_exit", 104}};
constexpr Spec ROW2[] = {{"add", "trn_add", 196}, {"fire", "", 66},   {"heal", "", 66},
                         {"freeze", "", 66},      {"rage", "", 66},   {"coins", "", 104},
                         {"reset", "trn_reset", 124}};

bool is_spell(std::string_view k) { return k == "fire" || k == "heal" || k == "freeze" || k == "rage"; }

// Spell keys and unknown keys fall through to BLUE; for spells draw picks its own colour by
// whether that spell is held.
Color colour_of(std::string_view k) {
  if (k == "pack" || k == "elite" || k == "giant" || k == "boss") return Training::RED;
  if (k == "clear" || k == "reset") return Color::rgb(0x6A6058);
  if (k == "exit") return Color::rgb(0x8A2E26);
  if (k == "add") return Ui::GREEN;
  if (k == "coins") return Ui::GOLD;
  return Training::BLUE;
}

}  // namespace

// An empty result also tells press that the key calls no monsters.
std::vector<std::string_view> Training::GROUP(std::string_view key) {
  if (key == "pack") return std::vector<std::string_view>(8, "ghoul");
  if (key == "elite") return {"brute", "warlock", "brute"};
  if (key == "giant") return {"giant"};
  if (key == "boss") return {"boss"};
  return {};
}

// The base constructor has already queued pictures and notes, so they are emptied here. With gated
// false, allows() refuses nothing, and DONE keeps the inherited helpers from treating this as a
// running lesson.
Training::Training(MatchView& screen, std::string fighter) : Tutorial(screen), id(std::move(fighter)) {
  gated = false;
  _queue.clear();
  _notes.clear();
  step = DONE;  // no tutorial steps run here
  if (!mv.sim) return;
  Sim::Squad* me = mv.sim->squad(mv.player);
  if (!me) return;
  // 1-3. A lone card of the fighter, taken at once; the power ready.
  Sim::Offer o;
  // The offer has a single option, so index 0 in the choose call below can be no other fighter.
  o.options = {id};
  o.timer = 99.0;
  me->pending = o;
  mv.sim->choose(mv.player, 0);
  me->power_cd = 0.0;
  // Read after the choice, so it counts what the squad holds once the fighter is in. update shows
  // it later, at 0.9 s.
  _came_with = me->coins;
}

// Dead and fused units and other fighters are left out, so this can be lower than units.size(),
// which is what the MAX_UNITS test in press uses.
int Training::loose() const {
  const Sim::Squad* me = mv.sim ? mv.sim->squad(mv.player) : nullptr;
  if (!me) return 0;
  int n = 0;
  for (const auto& u : me->units)
    if (u && u->alive && !u->fused && u->def_id == id) ++n;
  return n;
}

int Training::foes() const {
  if (!mv.sim) return 0;
  int n = 0;
  for (const auto& m : mv.sim->monsters)
    if (m && m->alive && m->team == Sim::TEAM_MONSTER) ++n;
  return n;
}

// Replaces the lesson's update altogether: no pictures, praise, freezing or help run here.
void Training::update(double dt) {
  // The negated test catches NaN as well as negative steps; isfinite catches infinity. One bad
  // step would otherwise spoil every timer for good.
  if (!(dt >= 0.0) || !std::isfinite(dt)) dt = 0.0;
  age += dt;
  clock += dt;
  for (auto& [k, v] : _pressed) v += dt;
  if (!mv.sim) return;
  Sim::Squad* me = mv.sim->squad(mv.player);
  if (!me) return;
  if (!_greeted && clock >= 0.9) {
    _greeted = true;
    _show_coins(_came_with);
  }
  // A squad still marked alive but without units gets a fresh fighter, so the ground stays
  // playable after the last one is gone.
  if (me->alive && me->units.empty()) _join();
}

// At most ten coins fly, while the feed line names the full n. Zero or less shows nothing, which
// lets callers pass a plain before-and-after difference.
void Training::_show_coins(int n) {
  if (n <= 0 || !mv.sim) return;
  const Sim::Squad* me = mv.sim->squad(mv.player);
  if (!me || !mv.hud) return;
  for (int i = 0; i < std::min(n, 10); ++i) mv.hud->collected("coin", MapView::v3(me->pos, 1.2f));
  mv.hud->feed(T::f("trn_coins", n));
  if (mv.feedback) mv.feedback->play("coin", -4.0f, 0.05);
}

// Needs a live sim and squad; update has checked both.
void Training::_join() {
  Sim::Squad* me = mv.sim->squad(mv.player);
  const int before = me->coins;
  mv.sim->_add_unit(*me, id);
  me->started = true;
  _show_coins(me->coins - before);
}

// Built afresh on each call, as the add label carries the current loose() count.
std::vector<Training::Button> Training::buttons() const {
  std::vector<Button> out;
  const float w = size().x;
  const bool ar = T::arabic();
  auto row = [&](const Spec* specs, size_t n, float y) {
    float total = GAP * float(n - 1);
    for (size_t i = 0; i < n; ++i) total += specs[i].width;
    float x = (w - total) / 2;
    for (size_t j = 0; j < n; ++j) {
      // In Arabic the specs are read from the end, so the first one lands at the right while x
      // still runs left to right.
      const Spec& s = specs[ar ? n - 1 - j : j];
      Button b;
      b.key = std::string(s.key);
      b.rect = {x, y, s.width, BUTTON_H};
      if (s.key == "add") {
        b.label = std::string(T::t("trn_add")) + qv::format("  %d/%d", loose(), Defs::FUSE_COUNT);
      } else if (s.key == "coins") {
        b.label = "+10";
      } else if (!s.label.empty()) {
        b.label = std::string(T::t(s.label));
      }
      b.col = colour_of(s.key);
      out.push_back(std::move(b));
      x += s.width + GAP;
    }
  };
  row(ROW1, std::size(ROW1), ROW1_Y);
  row(ROW2, std::size(ROW2), ROW2_Y);
  return out;
}

// True means the touch is used up. A miss returns false, leaving it to the rest of the layer; once
// closing, everything is swallowed.
bool Training::tap(MatchHudApi& /*hud*/, Vec2 pos) {
  if (_closing) return true;
  for (const Button& b : buttons())
    if (b.rect.contains(pos)) {
      // Zero restarts this key's press animation; update counts it up and draw reads it.
      _pressed[b.key] = 0.0;
      press(b.key);
      return true;
    }
  return false;
}

// Exit is handled before the squad check, so leaving works even when there is no squad. The
// branches below rely on me being set.
void Training::press(std::string_view key) {
  if (!mv.sim) return;
  Sim& sim = *mv.sim;
  Sim::Squad* me = sim.squad(mv.player);
  MatchFeedback* fb = mv.feedback.get();
  auto card = [&] {
    if (fb) {
      fb->feel("card");
      fb->play("card", -4.0f, 0.05);
    }
  };
  if (key == "exit") {
    card();
    finish();
  } else if (!me) {
    return;
  } else if (key == "add") {
    // Counts every entry in units, whatever its state, so the list cannot grow past nine from this
    // button.
    if (int(me->units.size()) >= MAX_UNITS) {
      if (mv.hud) mv.hud->feed(std::string(T::t("trn_full")));
      return;
    }
    const int before = me->coins;
    sim._add_unit(*me, id);
    me->started = true;
    card();
    _show_coins(me->coins - before);
  } else if (key == "coins") {
    me->coins += 10;
    _show_coins(10);
  } else if (is_spell(key)) {
    // One spell is held at a time; a new one replaces the last.
    me->spell = std::string(key);
    card();
    if (mv.hud) mv.hud->feed(std::string(T::t("trn_spell_hint")));
  } else if (key == "clear") {
    _clear();
  } else if (key == "reset") {
    _reset();
  } else if (!GROUP(key).empty()) {
    _call(key);
  }
}

// Needs a sim and a squad, which press has checked, and a key with a non-empty group.
void Training::_call(std::string_view key) {
  Sim& sim = *mv.sim;
  const Sim::Squad* me = sim.squad(mv.player);
  const auto group = GROUP(key);
  // The whole group must fit or none of it comes: with 28 foes a pack of 8 makes 36 and is let in,
  // with 29 it is refused.
  if (foes() + int(group.size()) > MAX_MONSTERS) {
    if (mv.hud) mv.hud->feed(std::string(T::t("trn_crowded")));
    return;
  }
  const Vec2 dir = Vec2(-1.0f, -0.15f).normalized();
  const Vec2 centre = me->pos + dir * (key == "boss" ? 9.5 : 8.0);
  const int n = int(group.size());
  for (int i = 0; i < n; ++i) {
    const double a = m::TAU * i / n;
    // A lone monster stands on the centre. Three stand on a ring of radius 1.6, a third of a turn
    // apart; eight on one of 2.6, so bigger groups do not bunch up.
    const double r = n == 1 ? 0.0 : 1.0 + 0.2 * n;
    const Vec2 at = sim.map.clear(centre + Vec2(std::cos(a), std::sin(a)) * r, 0.6);
    // home is taken from the unit's own position, not from the point asked for, in case the two
    // differ.
    if (Sim::UnitRef m = sim._new_monster(group[size_t(i)], at)) m->home = m->pos;
  }
  if (mv.feedback) mv.feedback->play(key == "boss" ? "boss" : "whoosh", -6.0f, 0.05);
}

void Training::_clear() {
  Sim& sim = *mv.sim;
  // Set dead here rather than killed: no loot, no splits. The events let the
  // screen show the deaths as usual.
  for (size_t i = 0; i < sim.monsters.size(); ++i) {
    Sim::Unit& m = *sim.monsters[i];
    // Entries of other teams stay on the field, in line with what foes() counts.
    if (!m.alive || m.team != Sim::TEAM_MONSTER) continue;
    m.alive = false;
    sim.emit("die").set("id", m.id).set("pos", m.pos).set("def", m.def_id).set("team", int64_t(Sim::TEAM_MONSTER));
  }
  // Each event takes the pickup itself, so they go out before the list is emptied.
  for (const auto& p : sim.pickups)
    if (p) sim.ev_pickup_gone(*p);
  sim.pickups.clear();
  if (mv.feedback) mv.feedback->play("whoosh", -6.0f, 0.05);
}

// Starts the squad over and leaves monsters and pickups alone; those belong to _clear.
void Training::_reset() {
  Sim& sim = *mv.sim;
  Sim::Squad* me = sim.squad(mv.player);
  for (const auto& u : me->units) {
    if (!u || !u->alive) continue;
    u->alive = false;
    // Sent while the unit is still in the list, since the event needs the unit itself.
    sim.ev_die_silent(*u);
  }
  me->units.clear();
  me->captain.reset();
  me->captain2.reset();
  me->spell.clear();
  me->rage = 0.0;
  me->coins = 0;
  me->gems = 0;
  // Drops an open card choice, which belonged to the squad just removed.
  me->pending.reset();
  me->discount = false;
  sim._add_unit(*me, id);
  me->started = true;
  me->power_cd = 0.0;
  // Coins were set to zero above, so this is exactly what adding the fighter brought.
  _show_coins(me->coins);
  if (mv.feedback) mv.feedback->play("whoosh", -6.0f, 0.05);
}

// Overrides the tutorial's finish, so no reward is paid. The flag is set before the signal goes
// out, so a second call does nothing.
void Training::finish() {
  if (_closing) return;
  _closing = true;
  mv.back_to_menu.emit();
}

// Width, language and loose count are the cache key. Anything new that alters a label or a
// rectangle must join it, or the picture goes stale while taps use the new layout.
const Training::Drawn& Training::_drawn() {
  const float w = size().x;
  const bool ar = T::arabic();
  const int n = loose();
  if (drawn_.w == w && drawn_.ar == ar && drawn_.loose == n) return drawn_;
  drawn_.w = w;
  drawn_.ar = ar;
  drawn_.loose = n;
  drawn_.rows = buttons();
  drawn_.px.clear();
  for (const Button& b : drawn_.rows) {
    int px = 22;
    // Shrinks the label from 22 until its ink leaves 22 pixels spare: a button 122 wide allows
    // 100. It stops at 14 even if the text is still wider.
    if (!b.label.empty() && Ui::font_for(px))
      while (px > 14 && Ui::ink(Ui::font_for(px), b.label, px).w > b.rect.w - 22) --px;
    drawn_.px.push_back(px);
  }
  return drawn_;
}

void Training::draw(Canvas& c) {
  if (const Hud* h = hud(); h && h->results) return;
  const Sim::Squad* me = mv.sim ? mv.sim->squad(mv.player) : nullptr;
  const float pop = Ui::back(float(std::clamp(clock / 0.35, 0.0, 1.0)));
  const Drawn& d = _drawn();
  for (size_t i = 0; i < d.rows.size(); ++i) {
    const Button& b = d.rows[i];
    const auto it = _pressed.find(std::string_view(b.key));
    // A key not yet pressed counts as pressed long ago, so it is drawn at rest.
    const double since = it == _pressed.end() ? 99.0 : it->second;
    const bool held = since < 0.12;
    // The floor keeps the scale above zero while the buttons pop in during the first 0.35 s.
    const float k = std::max(0.01f, pop * (1.0f + 0.12f * Ui::bump(float(since))));
    Rect r = b.rect;
    if (held) r.y += 3;
    c.push_transform(Ui::mat(r.center(), k));
    Color col = b.col;
    // The spell in hand is lit; the other three are dimmed.
    if (is_spell(b.key)) col = me && me->spell == b.key ? BLUE : Color::rgb(0x3E5670);
    Ui::shadow(c, r, 14, held ? 2.0f : 6.0f);
    Ui::box(c, r, col, 14, Ui::INK, 3);
    c.fill_round_rect({r.x + 5, r.y + 4, r.w - 10, r.h * 0.32f}, 9, Color(1, 1, 1, 0.16f));
    if (is_spell(b.key)) {
      Ui::icon(c, b.key == "fire" ? "spell_fire" : b.key == "heal" ? "spell_heal" : b.key == "freeze" ? "spell_freeze" : "spell_rage", r.center(), 44);
    } else if (b.key == "coins") {
      Ui::coin(c, {r.x + 26, r.center().y}, 13);
      Ui::put(c, {r.x + 40, r.y, r.w - 46, r.h}, b.label, 24, Ui::INK);
    } else {
      Ui::put(c, r, b.label, d.px[i], Color::white(), 3);
    }
    c.pop_transform();
  }
}

}  // namespace qv
