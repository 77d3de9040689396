/*
 * Drives the guided first battle as a row of steps, each ended by a rule on the squad's state.
 * Each frame update works through fixed phases: praise, then pictures, then notes, then the step's
 * rule, and an earlier phase that is active returns before the later ones. _advance moves to the
 * next step and queues its pictures, notes and praise. When idle passes HELP, the rules steer
 * through auto_dir or pick a card. tap closes pictures and notes early and filters touches on
 * cards; finish pays and leaves.
 */
#include "view/guided/tutorial.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "sim/defs.hpp"
#include "sim/sim.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_view.hpp"
#include "view/guided/training.hpp"

namespace qv {

namespace {

// The middle card, index WANT, is the same fighter in all three offers, so a player who follows
// the hints gathers copies of one fighter for the fuse step.
constexpr std::array<std::string_view, 3> OFFER_PICK = {"rami", "sayyaf", "kashshaf"};
constexpr std::array<std::string_view, 3> OFFER_PICK2 = {"tajir", "sayyaf", "rami"};
constexpr std::array<std::string_view, 3> OFFER_FUSE = {"kashshaf", "sayyaf", "tajir"};

// Order counts, since the hints and the help pick by index.
bool same_offer(const std::vector<std::string>& have, const std::array<std::string_view, 3>& want) {
  if (have.size() != want.size()) return false;
  for (size_t i = 0; i < want.size(); ++i)
    if (have[i] != want[i]) return false;
  return true;
}

std::vector<std::string> offer_list(const std::array<std::string_view, 3>& o) {
  return {std::string(o[0]), std::string(o[1]), std::string(o[2])};
}

}  // namespace

const std::vector<Tutorial::Note>& Tutorial::NOTES_PICK() {
  static const std::vector<Note> v = {{"art", "note_fighter"}, {"trait", "note_trait"}, {"power", "note_power"}};
  return v;
}
const std::vector<Tutorial::Note>& Tutorial::NOTES_FUSE() {
  static const std::vector<Note> v = {{"stars", "note_stars"}};
  return v;
}

// Looked up by step name. Null means the step leaves the sim's own options as they are.
const std::array<std::string_view, 3>* Tutorial::OFFERS(std::string_view step) {
  if (step == "pick") return &OFFER_PICK;
  if (step == "pick2") return &OFFER_PICK2;
  if (step == "fuse") return &OFFER_FUSE;
  return nullptr;
}

// Steps whose name is also queued as a picture on arrival. The first step is absent because _queue
// starts with its own pictures.
bool Tutorial::CARDS(std::string_view s) {
  return s == "move" || s == "fight" || s == "chest" || s == "fuse" || s == "gems";
}

bool Tutorial::LATER(std::string_view what) { return what == "power" || what == "spell" || what == "turbo"; }

// A derived controller that wants no lesson must empty _queue and _notes itself, as Training does.
Tutorial::Tutorial(MatchView& screen) : mv(screen) {
  gated = mv.is_tutorial;
  for (const auto& n : NOTES_PICK()) _notes.push_back(n);
}

// Null both when there is no layer and when it is not a Hud, so each caller needs a fallback.
Hud* Tutorial::hud() const { return dynamic_cast<Hud*>(mv.hud.get()); }

Vec2 Tutorial::size() const {
  if (const Hud* h = hud()) return h->size();
  return mv.content;
}

bool Tutorial::choice_shown() const {
  if (const Hud* h = hud()) return h->_choosing();
  const Sim::Squad* s = mv.sim ? mv.sim->squad(mv.player) : nullptr;
  return s && s->pending.has_value();
}

// Without a Hud the time comes from own_cards_t_, which update restarts when a choice opens.
double Tutorial::cards_up() const {
  if (const Hud* h = hud()) return h->_cards_t;
  return own_cards_t_;
}

// Ungated controllers allow everything. While gated, the stick is locked until the first fighter
// is chosen.
bool Tutorial::allows(std::string_view what) const {
  if (!gated) return true;
  if (what == "reroll" || what == "timer" || LATER(what)) return false;
  if (what == "joy") return step >= MOVE;
  return true;
}

// Waiting notes count only in the two steps that can show them; otherwise leftovers would keep
// this true in the steps between.
bool Tutorial::busy() const {
  const bool noting = step == PICK || step == FUSE;
  return show > 0.0 || !_queue.empty() || note.has_value() || (noting && !_notes.empty());
}

// The nearest thing the current step asks for; on equal distance the first found stays. Other
// steps, or nothing left to find, give no goal.
std::optional<Vec2> Tutorial::goal() const {
  if (!mv.sim) return std::nullopt;
  const Sim& sim = *mv.sim;
  const Sim::Squad* me = sim.squad(mv.player);
  if (!me) return std::nullopt;
  std::optional<Vec2> best;
  double best_d = std::numeric_limits<double>::infinity();
  auto consider = [&](Vec2 p) {
    const double d = me->pos.distance_to(p);
    if (d < best_d) {
      best_d = d;
      best = p;
    }
  };
  if (step == FIGHT) {
    for (const auto& m : sim.monsters)
      if (m && m->alive && m->def_id == "ghoul") consider(m->pos);
  } else if (step == CHEST) {
    for (const auto& c : sim.chests)
      if (c.ready) consider(c.pos);
  } else if (step == GEMS) {
    for (const auto& p : sim.pickups)
      if (p && p->kind == "gem") consider(p->pos);
  }
  return best;
}

void Tutorial::_feel_tap() {
  if (auto* fb = mv.feedback.get()) {
    fb->feel("tap");
    fb->play("tap", -6.0f, 0.05);
  }
}

// Goes through the layer when there is one, so its cards and the sim move together; without one
// the sim is told directly.
void Tutorial::_pick(int i) {
  if (Hud* h = hud()) {
    h->_choose(i);
  } else if (mv.sim) {
    mv.sim->choose(mv.player, i);
  }
}

void Tutorial::update(double dt) {
  // Negative, NaN and infinite steps become zero, so no timer is spoiled.
  if (!(dt >= 0.0) || !std::isfinite(dt)) dt = 0.0;
  age += dt;
  clock += dt;
  if (!mv.sim) return;
  Sim& sim = *mv.sim;
  Sim::Squad* me = sim.squad(mv.player);
  if (!me) return;
  MatchFeedback* fb = mv.feedback.get();
  // 1. Movement since the last frame; the step's first active frame.
  if (_has_last) _moved += me->pos.distance_to(_last);
  _last = me->pos;
  _has_last = true;
  // Praise and pictures clear _entered again, so first comes true once they are over and the
  // step's play really begins.
  const bool first = !_entered;
  _entered = true;
  // 2. The step's own cards, and a clock that never runs out while gated.
  if (me->pending && !had_choice_) own_cards_t_ = 0.0;
  // Remembered to spot the frame on which a choice opens; only then does the fallback clock
  // restart.
  had_choice_ = me->pending.has_value();
  own_cards_t_ += dt;
  if (const auto* offer = OFFERS(name()); offer && me->pending && !same_offer(me->pending->options, *offer))
    me->pending->options = offer_list(*offer);
  // Refilled every frame, so the sim's countdown cannot choose for the player.
  if (gated && me->pending) me->pending->timer = Defs::CHOICE_TIME;
  // 3. Praise.
  if (praise > 0.0) {
    // The timers are held at zero so that reading time does not count as idling.
    praise = std::max(0.0, praise - dt);
    age = idle = 0.0;
    auto_dir = {};
    auto_turbo = false;
    helping = false;
    _entered = false;
    return;
  }
  // 4. Pictures.
  if (show <= 0.0 && !_queue.empty() && (!me->pending || step == PICK)) {
    card = _queue.front();
    _queue.pop_front();
    show = SHOW;
    if (fb) fb->play("whoosh_1", -6.0f, 0.05);
  }
  if (show > 0.0) {
    show = std::max(0.0, show - dt);
    // Topped up by a short amount each frame, not set once for the full 6.5 s, so a picture tapped
    // away early leaves no long freeze behind.
    mv._freeze = std::max(mv._freeze, 0.1);
    age = idle = 0.0;
    auto_dir = {};
    auto_turbo = false;
    _entered = false;
    return;
  }
  // 5. Notes on the card parts.
  const bool noting = step == PICK || step == FUSE;
  // Waits until the cards have been up for 0.9 s, then takes one note at a time.
  if (!note && !_notes.empty() && noting && choice_shown() && cards_up() > NOTES_AFTER) {
    note = _notes.front();
    _notes.pop_front();
    note_t = 0.0;
  }
  if (note) {
    note_t += dt;
    age = idle = 0.0;
    auto_dir = {};
    auto_turbo = false;
    // A note also ends when the choice closes, since the card it points at is gone.
    if (note_t > NOTE || !choice_shown()) note.reset();
    return;
  }
  // 6. Idle time.
  const Hud* h = hud();
  const Vec2 stick = mv.hud ? mv.hud->move_dir() : Vec2{};
  const bool stick_moved = stick.x != 0.0f || stick.y != 0.0f;
  if (step == FIGHT || step == CHEST || step == GEMS) {
    idle = stick_moved ? 0.0 : idle + dt;
  } else if (step == MOVE) {
    // With a full layer a finger resting on the stick counts as activity even if it is centred.
    const bool held = h ? h->_joy_touch != -1 : stick_moved;
    idle = held ? 0.0 : idle + dt;
  } else {
    // In the choosing steps only time counts here; moving the stick does not put help off.
    idle += dt;
  }
  auto_dir = {};
  auto_turbo = false;
  helping = idle > HELP && step != DONE;
  // 7. Past the fuse step a choice takes its first card at once.
  if (step > FUSE && me->pending) _pick(0);
  // 8. The step's rule.
  switch (step) {
    case PICK:
      if (me->started) {
        // Distance covered before this point must not count towards the move step.
        _moved = 0.0;
        _advance();
      } else if (helping && me->pending) {
        _pick(WANT);
      }
      break;
    case MOVE:
      if (_moved > 7.0) {
        _advance();
      } else if (helping) {
        // A unit direction turning 0.9 radians a second, so help walks a circle with one turn in
        // about 7 s.
        auto_dir = Vec2(std::cos(0.9 * clock), std::sin(0.9 * clock));
      }
      break;
    case FIGHT:
      // Ends when the squad has a kill and can pay the current price. A chest already opened also
      // ends it, or a quick player would be stuck.
      if ((me->stat_monsters > 0 && me->coins >= sim.price_for(*me)) || me->stat_chests > 0) {
        _advance();
      } else if (helping) {
        _walk_to(goal(), 2.2);
      }
      break;
    case CHEST:
      if (me->stat_chests > 0) {
        _advance();
      } else if (helping) {
        _walk_to(goal(), 0.3);
      }
      break;
    case PICK2:
      // Expects the choice to be open already; with none pending the step counts as done.
      if (!me->pending) {
        _advance();
      } else if (helping) {
        _pick(WANT);
      }
      break;
    case FUSE:
      // Ends on a fusion, or after four offers even without one, so refusing the hinted card
      // cannot hold the lesson forever. An open choice is settled first.
      if ((me->stat_fusions > 0 || _fuse_picks >= FUSE_OFFERS) && !me->pending) {
        _advance();
      } else if (!me->pending && me->captain) {
        Sim::Offer o;
        o.options = offer_list(OFFER_FUSE);
        o.timer = FUSE_TIMER;
        me->pending = o;
        // Both card clocks restart, as this offer is placed straight into the squad.
        if (Hud* hh = hud()) hh->_cards_t = 0.0;
        own_cards_t_ = 0.0;
        idle = 0.0;
        ++_fuse_picks;
      } else if (helping && me->pending) {
        _pick(1);
      }
      break;
    case GEMS:
      if (first) {
        // Gems already held are not counted: starting with 2, the step ends at 7. Eight are
        // dropped for the five needed, so a few may be missed.
        _gems_from = me->gems;
        for (int i = 0; i < 8; ++i) sim._drop("gem", 1, me->pos, 5.0, 2.5);
      } else if (me->gems >= _gems_from + 5) {
        _advance();
      } else if (helping) {
        _walk_to(goal(), 0.2);
      }
      break;
    default: break;
  }
}

// Sets auto_dir towards the goal and does nothing once within stop of it.
void Tutorial::_walk_to(std::optional<Vec2> to, double stop) {
  const Sim::Squad* me = mv.sim ? mv.sim->squad(mv.player) : nullptr;
  if (!me || !to || me->pos.distance_to(*to) <= stop) return;
  // A path is kept for 0.6 s unless the goal moves more than 1. _route_t starts far in the past,
  // so the first call finds one.
  if (clock - _route_t > 0.6 || to->distance_to(_route_to) > 1.0) {
    mv.sim->map.path(me->pos, *to, _route);
    _route_t = clock;
    _route_to = *to;
  }
  // The route begins at the free cell the path finder moved the squad to when
  // it stands by an obstacle; behind the squad, that start would walk it into
  // the obstacle for good, so it is passed over.
  const double left = me->pos.distance_to(*to);
  Vec2 aim = *to;
  for (size_t i = 0; i < _route.size(); ++i) {
    const Vec2& p = _route[i];
    if (i == 0 && p.distance_to(*to) > left) continue;
    // Aims at the first point more than 1.2 away, as closer ones count as reached. If none is
    // left, the goal itself is the aim.
    if (p.distance_to(me->pos) > 1.2) {
      aim = p;
      break;
    }
  }
  const Vec2 d = aim - me->pos;
  const double l = d.length();
  // Scales to a stick push of 0.8: an offset of (3, 4) has length 5 and gives (0.48, 0.64). The
  // length test avoids dividing by zero.
  if (l > 1e-6) auto_dir = d * (0.8 / l);
}

void Tutorial::_advance() {
  // Logged before the step changes, so the name is that of the step just finished.
  Analytics::log_event("tutorial_step", Json{{"done", name()}, {"seconds", int(age)}});
  MatchFeedback* fb = mv.feedback.get();
  if (step < DONE) {
    ++step;
    if (step == DONE && fb) fb->say("ready", 1.3);
  }
  age = idle = 0.0;
  helping = false;
  _entered = false;
  if (fb) {
    fb->feel("reward");
    fb->play("reward", -3.0f, 0.05);
  }
  if (Hud* h = hud()) h->_bumps["tutorial"] = 0.0;
  const std::string n = name();
  if (CARDS(n)) _queue.push_back(n);
  if (step == FUSE)
    for (const auto& x : NOTES_FUSE()) _notes.push_back(x);
  if (step == DONE) _queue.push_back("rivals");
  // Entering the move step or the end brings no praise; the five steps between do.
  if (step > MOVE && step != DONE) {
    praise = PRAISE;
    ++_praised;
  }
}

// The checks run from the topmost thing down: picture, note, end panel, skip button, cards. True
// swallows the touch; false passes it on to the layer.
bool Tutorial::tap(MatchHudApi& layer, Vec2 pos) {
  if (_closing) return true;
  if (show > 0.0) {
    // A picture must have been up for 0.7 s, so a tap meant for the battle does not close it
    // unread.
    if (SHOW - show > PICTURE_MIN) {
      show = 0.0;
      _feel_tap();
    }
    return true;
  }
  if (note) {
    if (note_t > NOTE_MIN) {
      note.reset();
      _feel_tap();
    }
    return true;
  }
  const bool choosing_step = step == PICK || step == PICK2 || step == FUSE;
  // While notes are still waiting the cards cannot be taken, or the choice would close before they
  // were shown.
  if ((step == PICK || step == FUSE) && !_notes.empty() && choice_shown()) return true;
  if (step == DONE) {
    if (age > DONE_MIN && done_rect(size()).contains(pos)) finish();
    return true;
  }
  if (step >= MOVE && skip_rect().contains(pos)) {
    Analytics::log_event("tutorial_skip", Json{{"at", name()}});
    // Skipping pays the same reward as playing to the end.
    finish();
    return true;
  }
  if (choosing_step && choice_shown()) {
    const Hud* h = dynamic_cast<const Hud*>(&layer);
    // The fallback matches three cards 176 wide with gaps of 12: 552 in all, the middle one
    // starting at 188.
    const Rect want = h ? h->_card_rect(WANT) : Rect{(size().x - 552) / 2 + 188.0f, size().y - 318, 176, 290};
    if (want.contains(pos)) return false;
    if (Hud* hh = hud()) hh->_bumps["tutorial"] = 0.0;
    // Raises idle to the nudge limit, so the next counted frame turns the hint on; a longer wait
    // is kept.
    idle = std::max(idle, NUDGE);
    _feel_tap();
    return true;
  }
  return false;
}

// The flag comes first, so a second call cannot pay twice.
void Tutorial::finish() {
  if (_closing) return;
  _closing = true;
  Profile::finish_tutorial(REWARD_COINS, REWARD_CARDS);
  if (auto* fb = mv.feedback.get()) {
    fb->feel("unlock");
    fb->play("unlock", 0.0f, 0.05);
  }
  mv.back_to_menu.emit();
}

// The tutorial flag wins over a training id. Null means the match has no guide.
std::unique_ptr<MatchController> make_guided(MatchView& mv) {
  if (mv.is_tutorial) return std::make_unique<Tutorial>(mv);
  if (!mv.training_id.empty()) return std::make_unique<Training>(mv, mv.training_id);
  return nullptr;
}

}  // namespace qv
