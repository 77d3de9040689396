// The heads-up layer's teaching: guided lessons that hold the battle still,
// first-match tips, learn hints on the controls, the chest price plate with
// its price teaching, rival odds and the battle words.
#include <algorithm>
#include <cmath>

#include "core/format.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "platform/gfx/canvas.hpp"
#include "sim/sim.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/ui.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_view.hpp"

namespace qv {

namespace {

// Shared by the ring around a lesson's spot and the pulsing ring of the learn hints, so both read
// as the same kind of pointer.
constexpr Color HINT(1.0f, 0.86f, 0.3f, 1.0f);
constexpr Color PRICE_GOLD = Color::rgb(0xFFD23F);

// One first-match tip: the battle time in seconds from which it is due, and the key of its text.
struct Tip {
  double at;
  std::string_view key;
};
// Keep this sorted by time. _teach_update looks only at the entry first_tip points to, so a late
// entry placed early would hold back those after it.
constexpr Tip FIRST_TIPS[] = {{14, "fm_goal"}, {24, "fm_coins"}, {45, "fm_chest"}, {80, "fm_rivals"}, {122, "fm_final"}};
// The order is the priority: the first lesson not yet shown whose condition holds is taken. A new
// key also needs a condition in holds, which answers false for keys it does not know.
constexpr std::string_view LESSONS[] = {"goal",  "coins", "price", "power", "spell", "fuse",
                                        "event", "rival", "turbo", "boss",  "final", "hurt"};

float clamp01(double v) { return float(std::clamp(v, 0.0, 1.0)); }

int64_t matches_played() { return json_int(Profile::data, "matches"); }

// Tells whether a living monster of another team is within d, the limit included. Crates sit in
// the same list but are no threat, so they are left out.
bool foe_within(const Sim& sim, const Sim::Squad& me, double d) {
  for (const auto& m : sim.monsters)
    if (m && m->alive && m->team != me.idx && m->team != Sim::TEAM_CRATE && m->pos.distance_to(me.pos) <= d)
      return true;
  return false;
}

// Squads that are dead or have not started do not count as rivals nearby.
bool rival_within(const Sim& sim, const Sim::Squad& me, double d) {
  for (const auto& s : sim.squads)
    if (s && s->idx != me.idx && s->alive && s->started && s->pos.distance_to(me.pos) <= d) return true;
  return false;
}

// Treats p.y as the middle of the line: Ui::label is given a point 0.36 of the size lower, 10
// units for size 28.
void text(Canvas& c, Vec2 p, std::string_view s, int px, Color col, float width = 400.0f) {
  Ui::label(c, {p.x, p.y + 0.36f * float(px)}, s, px, col, width, Align::Center, false);
}

}  // namespace

// Both the profile and analytics must be on for teaching; the test flag overrides that.
bool Hud::teaching() const { return (Profile::enabled && Analytics::enabled) || learn_test; }

// Price teaching ends after LEARN_MATCHES battles, which the test flag ignores. The tutorial,
// autoplay and showcase rule it out even in a test.
bool Hud::price_teaching() const {
  if (!mv_ || mv_->tutorial || mv_->autoplay || mv_->showcase) return false;
  return learn_test || (Profile::enabled && Analytics::enabled && matches_played() < LEARN_MATCHES);
}

// Asked by both the painter and the press handler, so a button that is not drawn does not catch
// presses.
bool Hud::emote_shown() const {
  if (!mv_ || !mv_->sim || results || mv_->autoplay || mv_->tutorial || mv_->before_go()) return false;
  const Sim::Squad* me = mv_->sim->squad(mv_->player);
  return me && me->alive && me->started;
}

// Both limits belong to the outer bands: a ratio exactly at RIVAL_STRONGER already gives red and
// the skull. The skull pointer may be null when only the colour is wanted.
Color Hud::rival_col(double ratio, bool* skull) {
  if (skull) *skull = ratio >= RIVAL_STRONGER;
  if (ratio >= RIVAL_STRONGER) return Color::rgb(0xFF5A3C);
  if (ratio <= RIVAL_WEAKER) return Color::rgb(0x8CF07A);
  return Color::rgb(0xFFC2B8);
}

// ---- each frame -------------------------------------------------------------

void Hud::_teach_update(double dt) {
  if (emote_cd > 0.0) emote_cd = std::max(0.0, emote_cd - dt);
  if (emote_open > 0.0) emote_open = std::max(0.0, emote_open - dt);
  // Ages the bubble and drops it in one step. An age may start below zero, which delays the
  // bubble, as _teach_fused does.
  if (coach && (coach->age += dt) > COACH_LIFE) coach.reset();
  if (price_change && (price_change->age += dt) > PRICE_SHOWS) price_change.reset();
  // Decided anew each frame, so any early return below leaves no hint standing from the frame
  // before.
  learn_now.clear();
  if (!mv_ || !mv_->sim) return;
  Sim& sim = *mv_->sim;
  Sim::Squad* me = sim.squad(mv_->player);
  MatchFeedback* fb = mv_->feedback.get();
  const bool playing = me && me->alive && me->started;

  // First-match tips.
  if (!mv_->tutorial && !mv_->autoplay && !mv_->showcase && !results && !mv_->guided && Profile::enabled &&
      Analytics::enabled && matches_played() == 0 && mv_->go_age >= 0.0 && me && me->started &&
      first_tip < int(std::size(FIRST_TIPS)) && sim.time >= FIRST_TIPS[first_tip].at) {
    coach = Line{std::string(T::t(FIRST_TIPS[first_tip].key)), 0.0};
    if (fb) {
      fb->feel("reward");
      fb->play("reward", -8.0f, 0.05);
    }
    // Each tip is passed once. When the index reaches the end of the table, the size test comes
    // before the table is read.
    ++first_tip;
  }

  // Guided lessons.
  if (mv_->guided && !mv_->tutorial) {
    // The end of the battle closes an open lesson, so the freeze is no longer renewed, and marks
    // the guided match as seen however it ended.
    if (sim.over || results) {
      lesson.reset();
      if (Profile::enabled && !Profile::tip_seen("guided_match")) Profile::mark_tip("guided_match");
    } else if (lesson) {
      lesson->age += dt;
      // Renewed each frame while a lesson is open, which holds the battle still. The max leaves a
      // longer freeze alone, and once the lesson closes nothing tops it up.
      mv_->_freeze = std::max(mv_->_freeze, 0.1);
    } else if (!mv_->before_go() && playing && !me->pending && !fuse) {
      // The pause between lessons runs only while the player is really playing, with nothing
      // pending and no fuse under way, so a lesson does not cut into those.
      lesson_gap -= dt;
      if (lesson_gap <= 0.0) {
        const double price = sim.price_for(*me);
        const float w = size_.x;
        // Says whether the battle is at a point where the lesson makes sense. "goal" holds at once
        // and so opens the series; the others wait for their moment, such as "coins" for enough
        // coins with no chest opened yet.
        auto holds = [&](std::string_view k) {
          if (k == "goal") return true;
          if (k == "coins") return me->stat_chests == 0 && me->coins >= price;
          if (k == "price") return price >= 10;
          if (k == "power") return me->stat_powers == 0 && sim.power_ready(*me, 0) && foe_within(sim, *me, 6.5);
          if (k == "spell") return !me->spell.empty() && me->stat_spells == 0;
          if (k == "fuse") return me->stat_fusions >= 1;
          if (k == "event") return !sim.event.empty();
          if (k == "rival") return rival_within(sim, *me, 13.0);
          if (k == "turbo")
            return sim.time > 30.0 && (me->turbo_fuel > 0.0 || me->boots > 0) && !foe_within(sim, *me, 7.0);
          if (k == "boss")
            return std::any_of(sim.monsters.begin(), sim.monsters.end(),
                               [](const auto& m) { return m && m->alive && m->def_id == "boss"; });
          if (k == "final") return sim.final_stretch();
          if (k == "hurt") return sim.squad_health(*me) < 0.4;
          return false;
        };
        std::string_view take;
        // The lesson named for a test goes first, once, without its condition being asked. After
        // that the normal order applies.
        if (!lesson_test.empty() && !lessons_shown.count(lesson_test)) {
          take = lesson_test;
        } else {
          for (std::string_view k : LESSONS)
            if (!lessons_shown.count(k) && holds(k)) {
              take = k;
              break;
            }
        }
        if (!take.empty()) {
          Lesson l;
          l.key = std::string(take);
          l.text = std::string(T::t("gl_" + l.key));
          // The centre of the plates at the top right, measured from the right edge so that it
          // follows the screen width. Lessons on coins, price and fusing all point here.
          const Vec2 plates(w - 122.0f, 126.0f);
          // Lessons without a branch here (event, rival, boss, hurt) keep no spot, and
          // _draw_teach_top then dims the whole screen instead of cutting a hole.
          if (take == "goal") l.spot = Vec2(122.0f, 70.0f), l.radius = 110;
          else if (take == "coins" || take == "price" || take == "fuse") l.spot = plates, l.radius = 112;
          else if (take == "power") l.spot = _power_centre(), l.radius = 104;
          else if (take == "spell") l.spot = _spell_centre(), l.radius = 84;
          else if (take == "turbo") l.spot = _turbo_centre(), l.radius = 104;
          else if (take == "final") l.spot = Vec2(w / 2, 70.0f), l.radius = 120;
          // Marked when it opens, not when it is dismissed, so the search cannot pick the same
          // lesson twice.
          lessons_shown.insert(l.key);
          lesson = std::move(l);
          if (fb) {
            fb->feel("reward");
            fb->play("reward", -6.0f, 0.05);
          }
        }
      }
    }
  }

  // Learn hints.
  if (mv_->before_go() || mv_->autoplay || mv_->showcase || results || !teaching() ||
      (matches_played() >= LEARN_MATCHES && !learn_test) || !playing || me->pending)
    return;
  // Asks before marking, because the calls below come round in each frame once a control has been
  // used.
  auto mark = [](std::string_view k) {
    if (!Profile::tip_seen(k)) Profile::mark_tip(k);
  };
  // Using a control once retires its hint for good. This happens before the choice below, so the
  // hint is gone in the same frame.
  if (me->stat_powers > 0) mark("learn_power");
  if (me->stat_spells > 0) mark("learn_spell");
  if (me->turbo_on) mark("learn_turbo");
  // At most one hint at a time: power, then spell, then turbo. The first two wait for a foe in
  // reach; turbo wants the opposite, no foe within 6, and more than 20 seconds of battle.
  if (!Profile::tip_seen("learn_power") && sim.power_ready(*me, 0) && foe_within(sim, *me, 6.5))
    learn_now = "power";
  else if (!Profile::tip_seen("learn_spell") && !me->spell.empty() && foe_within(sim, *me, 7.5))
    learn_now = "spell";
  else if (!Profile::tip_seen("learn_turbo") && sim.time > 20.0 && (me->turbo_fuel > 0.0 || me->boots > 0) &&
           !foe_within(sim, *me, 6.0))
    learn_now = "turbo";
}

// Teaches fusing once per profile. The age starts at -FUSED_LIFE and the bubble is drawn only from
// 0 on, so it waits that long before it appears.
void Hud::_teach_fused() {
  if (!price_teaching() || mv_->guided || Profile::tip_seen("learn_fuse")) return;
  Profile::mark_tip("learn_fuse");
  coach = Line{std::string(T::t("learn_fuse")), -FUSED_LIFE};
}

// ---- presses ------------------------------------------------------------------

bool Hud::_teach_press(Vec2 /*p*/) {
  // While a lesson is open it swallows each press, even one too early to close it, so nothing
  // behind it is triggered.
  if (!lesson) return false;
  // A lesson has to stand for LESSON_MIN before a press closes it; otherwise a tap meant for the
  // battle could dismiss it unread. LESSON_GAP then spaces out the next one.
  if (lesson->age > LESSON_MIN) {
    lesson.reset();
    lesson_gap = LESSON_GAP;
    if (MatchFeedback* fb = mv_ ? mv_->feedback.get() : nullptr) {
      fb->feel("tap");
      fb->play("tap", -6.0f, 0.05);
    }
  }
  return true;
}

// The open words are tested before the button, so a word wins where the two overlap. A press that
// misses both returns false and leaves the words open until their time runs out.
bool Hud::_emote_press(Vec2 p) {
  if (!emote_shown()) return false;
  if (emote_open > 0.0)
    for (int i = 0; i < 3; ++i)
      if (_emote_rect(i).contains(p)) {
        say_word(i);
        return true;
      }
  // The reach of 44 is wider than the painted radius of 30, which makes the button easier to hit
  // with a finger.
  if (p.distance_to(_emote_centre()) >= 44.0) return false;
  emote_open = emote_open > 0.0 ? 0.0 : EMOTE_OPEN;
  _press_spring("emote");
  if (MatchFeedback* fb = mv_->feedback.get()) {
    fb->feel("tap");
    fb->play("tap", 0.0f, 0.05);
  }
  return true;
}

// Closes the words first, even when the word is then refused by the cooldown or a bad index.
void Hud::say_word(int i) {
  emote_open = 0.0;
  if (emote_cd > 0.0 || !mv_ || i < 0 || i > 2) return;
  const Json& words = Profile::emotes();
  // The words come from profile data, so the list, the length and the type are checked here. A
  // missing word does not start the cooldown.
  if (!words.is_array() || size_t(i) >= words.size() || !words[size_t(i)].is_string()) return;
  const std::string word = words[size_t(i)].get<std::string>();
  emote_cd = EMOTE_COOL;
  emotes[mv_->player] = {word, 0.0};
  if (MatchFeedback* fb = mv_->feedback.get()) {
    fb->feel("card");
    fb->play("card", -4.0f, 0.05);
  }
  mv_->player_emoted(word);
}

// ---- the price plate ----------------------------------------------------------

void Hud::_price_tick() {
  const Sim::Squad* me = mv_->sim->squad(mv_->player);
  const int price = mv_->sim->price_for(*me);
  // A price_seen of 0 means no price is known yet, so the first one is stored without a show.
  // While something is pending and a change is already on display, further changes are stored
  // quietly too.
  if (price_seen > 0 && price != price_seen && !(me->pending && price_change)) {
    const bool rose = price > price_seen;
    price_change = PriceChange{price_seen, price, 0.0};
    _bump("price");
    if (MatchFeedback* fb = mv_->feedback.get()) {
      fb->feel("tap");
      fb->play(rose ? "tick" : "tap", -4.0f, 0.05);
    }
    // The lesson on rising prices waits for a rise to 10 or more and for a free coach bubble. If a
    // bubble is up, the tip is not marked and a later rise can still bring it.
    if (rose && price >= 10 && price_teaching() && !mv_->guided && !Profile::tip_seen("learn_price") && !coach) {
      Profile::mark_tip("learn_price");
      coach = Line{std::string(T::t("learn_price")), 0.0};
    }
  }
  price_seen = price;
}

bool Hud::price_plate_shown() const {
  if (!price_tag || !mv_ || !mv_->sim || mv_->tutorial || results || mv_->showcase) return false;
  const Sim::Squad* me = mv_->sim->squad(mv_->player);
  return me && me->alive && me->started;
}

// Also drives _price_tick, so price changes are noticed only while the plate is visible. The
// visibility test has to come first, since it proves the sim and the squad that the tick uses
// unchecked.
void Hud::_draw_price(Canvas& c) {
  if (!price_plate_shown()) return;
  const Sim::Squad* me = mv_->sim->squad(mv_->player);
  _price_tick();
  const bool ar = T::arabic();
  const float w = size_.x;
  const Rect r(w - 214, 104, 184, 44);
  const int price = price_seen;
  const bool can = me->coins >= price;
  float k = 1.0f;
  // The short bump and the steady 1.12 during a price change multiply, so the plate stays larger
  // until the change has been shown.
  if (auto it = _bumps.find("price"); it != _bumps.end()) k *= Ui::bump(float(it->second));
  if (price_change) k *= 1.12f;
  c.push_transform(Ui::mat(r.center(), k));
  Ui::box(c, r, Color(0.16f, 0.1f, 0.07f, 0.9f), 18, can ? PRICE_GOLD : INK, can ? 4.0f : 3.0f);
  // The share of the price already saved: 45 coins of 60 give 0.75, or 132 of the 176 units. It
  // stops at 1, and a price of 0 counts as paid.
  const float frac = price > 0 ? std::min(1.0f, float(me->coins) / float(price)) : 1.0f;
  if (frac > 0.02f) {
    const float bw = (r.w - 8) * frac;
    const float bx = ar ? r.x + r.w - 4 - bw : r.x + 4;
    c.fill_rect({bx, r.y + r.h - 10, bw, 6}, can ? PRICE_GOLD : Color::rgb(0xC9962B));
  }
  const float icon_x = ar ? r.x + r.w - 28 : r.x + 28;
  Ui::icon(c, "chest", {icon_x, r.center().y - 2}, 40);
  if (!Ui::has_tex("icons/chest")) Ui::card_icon(c, {icon_x, r.center().y - 2}, 28);
  // The text area after the icon, split in thirds from the start side.
  const float ax = ar ? r.x + 8 : r.x + 52, aw = r.w - 60;
  // Centre of one third of the text area, counted from the reading start. Of the 124 units, third
  // 0 is centred about 21 in and third 2 about 103; Arabic swaps the two.
  auto third = [&](int i) {
    const int j = ar ? 2 - i : i;
    return Vec2(ax + aw * (float(j) + 0.5f) / 3.0f, r.center().y - 2);
  };
  if (price_change) {
    // Full strength until 0.3 seconds before the change expires, then fading out.
    const float a = clamp01((PRICE_SHOWS - price_change->age) / 0.3);
    const bool rose = price_change->now > price_change->was;
    text(c, third(0), qv::format("%d", price_change->was), 24, Color(1, 1, 1, 0.6f * a), aw / 3);
    const Color now = rose ? Color(1, 0.42f, 0.36f, a) : Color(0.42f, 0.92f, 0.5f, a);
    text(c, third(2), qv::format("%d", price_change->now), 30, now, aw / 3);
    const Vec2 m = third(1);
    // Screen y grows downwards, so -1 turns the triangle's tip up for a rise. A rise is red and a
    // fall green, because a lower price is good for the player.
    const float dir = rose ? -1.0f : 1.0f;
    const Vec2 tri[3] = {m + Vec2(0.0f, 11.0f * dir), m + Vec2(-10.0f, -7.0f * dir), m + Vec2(10.0f, -7.0f * dir)};
    c.polygon(tri, now);
    c.polyline(tri, INK.with_alpha(a), 3, true);
  } else {
    const Vec2 m = r.center() + Vec2(ar ? -22.0f : 22.0f, -2.0f);
    Ui::coin(c, m - Vec2(ar ? -26.0f : 26.0f, 0.0f), 10);
    text(c, m + Vec2(ar ? -12.0f : 12.0f, 0.0f), qv::format("%d", price), 28, CREAM, 80);
  }
  c.pop_transform();
}

// ---- drawing --------------------------------------------------------------------

void Hud::_draw_teach_top(Canvas& c) {
  // Painted from back to front: the coach bubble, the price plate, then the lesson, whose dimming
  // has to cover both.
  if (!mv_ || !mv_->sim) return;
  const float w = size_.x, h = size_.y;
  // The coach bubble of tips and price teaching.
  if (coach && coach->age >= 0.0) {
    // Grows with the age and shrinks over the last moments. With 0.4 seconds left the value is at
    // most 0.6.
    const float pop = float(std::min(coach->age, (COACH_LIFE - coach->age) * 1.5));
    Ui::coach(c, {w / 2, 214.0f}, coach->text, 28, float(clock), std::nullopt, w - 520, pop);
  }
  _draw_price(c);
  // The lesson over everything drawn so far.
  if (lesson) {
    const float a = float(std::min(lesson->age / 0.25, 1.0));
    if (lesson->spot) {
      Ui::spot(c, *lesson->spot, lesson->radius, 0.72f * a, float(clock));
      c.circle_line(*lesson->spot, lesson->radius, HINT.with_alpha(0.95f * a), 6);
    } else {
      c.fill_rect({0, 0, w, h}, Color(0.05f, 0.03f, 0.02f, 0.6f * a));
    }
    const Rect b = Ui::coach(c, {w / 2, 0.42f * h}, lesson->text, 30, float(clock), lesson->spot,
                             std::min(w - 360, 820.0f), float(lesson->age));
    // The prompt appears at the same limit _teach_press uses, so it does not invite a tap that
    // would be ignored.
    if (lesson->age > LESSON_MIN)
      text(c, {w / 2, b.y + b.h + 14 + 10}, T::t("tut_tap"), 21,
           Color(1, 1, 1, 0.6f + 0.3f * std::sin(4.0f * float(clock))), w);
  }
}

// learn_now holds "power", "spell" or "turbo", so the last branch stands for turbo. A new hint
// name would be drawn there unless it gets its own branch.
void Hud::_draw_learn(Canvas& c) {
  if (learn_now.empty() || results || !mv_ || mv_->tutorial) return;
  Vec2 ctr;
  float r;
  std::string_view key;
  if (learn_now == "power") ctr = _power_centre(), r = 82, key = "learn_power";
  else if (learn_now == "spell") ctr = _spell_centre(), r = 62, key = "learn_spell";
  else ctr = _turbo_centre(), r = 82, key = "learn_turbo";
  // The fraction of the current second: the outer ring grows by 26 units and fades as it runs from
  // 0 to 1, then starts over. The hand's pressed state follows the same beat.
  const float f = float(clock - std::floor(clock));
  c.circle_line(ctr, r + 26 * f, HINT.with_alpha(1 - f), 5);
  c.circle_line(ctr, r, HINT.with_alpha(0.9f), 5);
  Ui::hand(c, ctr + Vec2(26.0f, 26.0f), float(clock), 1.0f, f > 0.35f);
  // Keeps the 340-wide bubble's centre 190 from both edges. The inner max matters on a screen
  // narrower than 380, where the upper limit would otherwise fall below the lower one, which
  // std::clamp does not allow.
  const float x = std::clamp(ctr.x, 190.0f, std::max(190.0f, size_.x - 190));
  Ui::coach(c, {x, ctr.y - r - 54}, T::t(key), 22, float(clock), ctr, 340);
}

// The spring scale applies to the button only. It is popped before the words are drawn, since each
// word has its own pop-in.
void Hud::_draw_emotes(Canvas& c) {
  if (!emote_shown()) return;
  const Vec2 e = _emote_centre();
  float k = 1.0f;
  if (auto it = presses.find("emote"); it != presses.end()) k = Ui::spring(float(it->second));
  c.push_transform(Ui::mat(e, k));
  Ui::orb(c, e, 30, emote_cd > 0.0 ? Color::rgb(0x5A6470) : Color::rgb(0x1FA8A0));
  c.fill_round_rect({e.x - 15, e.y - 12, 30, 20}, 7, Color::white());
  const Vec2 tail[3] = {e + Vec2(-8.0f, 7.0f), e + Vec2(-12.0f, 16.0f), e + Vec2(0.0f, 7.0f)};
  c.polygon(tail, Color::white());
  for (int i = 0; i < 3; ++i) c.circle(e + Vec2(-8.0f + 8.0f * float(i), -2.0f), 2.4f, INK);
  c.pop_transform();
  if (emote_open <= 0.0) return;
  // emote_open counts down, so the time since opening is what has already gone from EMOTE_OPEN.
  const double open_t = EMOTE_OPEN - emote_open;
  const Json& words = Profile::emotes();
  for (int i = 0; i < 3 && i < int(words.size()); ++i) {
    if (!words[size_t(i)].is_string()) continue;
    const std::string word = words[size_t(i)].get<std::string>();
    const Rect r = _emote_rect(i);
    // Words follow each other by 0.05 seconds, and all shrink together in the last 0.15. A word
    // scaled to almost nothing is skipped.
    float s = Ui::back(clamp01((open_t - 0.05 * i) / 0.2));
    if (emote_open < 0.15) s *= clamp01(emote_open / 0.15);
    if (s <= 0.01f) continue;
    c.push_transform(Ui::mat(r.center(), s));
    Ui::shadow(c, r, 20, 5);
    Ui::box(c, r, CREAM, 20, INK, 4);
    int px = 24;
    // A word too wide for its box at size 24, with 16 units kept free, drops to 18. There is no
    // further step below that.
    if (FontPtr f = Ui::font_for(24); f && Ui::ink(f, word, 24).w > r.w - 16) px = 18;
    Ui::put(c, r, word, px, INK);
    c.pop_transform();
  }
}

// Built from overlapping shapes, so the order counts: each ink shape lies under a slightly smaller
// cream one and remains as its outline, with the eyes and tooth gaps last. All but the outline
// widths scale with r.
void Hud::skull(Canvas& c, Vec2 p, float r) {
  c.circle(p, r + 2, INK);
  c.circle(p, r, CREAM);
  c.fill_round_rect({p.x - r * 0.55f, p.y + r * 0.5f, r * 1.1f, r * 0.7f}, 2, INK);
  c.fill_round_rect({p.x - r * 0.45f, p.y + r * 0.5f, r * 0.9f, r * 0.5f}, 2, CREAM);
  c.circle(p + Vec2(-r * 0.38f, -r * 0.05f), r * 0.26f, INK);
  c.circle(p + Vec2(r * 0.38f, -r * 0.05f), r * 0.26f, INK);
  c.line(p + Vec2(-r * 0.15f, r * 0.55f), p + Vec2(-r * 0.15f, r * 0.95f), INK, 1.5f);
  c.line(p + Vec2(r * 0.15f, r * 0.55f), p + Vec2(r * 0.15f, r * 0.95f), INK, 1.5f);
}

}  // namespace qv
