// The arena screen's event layer: each event of a step turned into what the
// player sees, hears and feels, and the few changes to the screen's own state.
// Knock-outs, downs and the final blow are in arena_knockouts.cpp.
#include <algorithm>
#include <cmath>

#include "core/log.hpp"
#include "game/arena_rank.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "platform/scene/mesh.hpp"
#include "text/text.hpp"
#include "view/arena/arena_view.hpp"
#include "view/art/art.hpp"
#include "view/art/relic_disc.hpp"
#include "view/art/fx.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {

constexpr Color rgb(uint32_t v) { return Color::rgb(v); }

// Both parts must be real numbers, as a NaN or infinity in either would spoil a node's position.
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

glm::vec3 at(Vec2 p, float h) { return MapView::v3(p, h); }
void sound_of(ArenaView& v, std::string_view name, float db, double gap = 0.05) { v.feedback->play(name, db, gap); }
// The line is queued with its delay in seconds, so it doesn't start on top of the event's own
// sound.
void say_later(ArenaView& v, double t, std::string line) { v._later.push_back({t, std::move(line)}); }
// Takes the stronger of the running shake and the new one. Several events in one step don't add
// up, and a weak one can't cut a strong one short.
void shake_up(ArenaView& v, float x) { v._shake = std::max(v._shake, x); }
// _units is keyed by the unit's id, while _views is keyed by the hero's index; the two must not be
// mixed. An unknown id gives null, which callers test for.
std::shared_ptr<UnitView> unit_of(ArenaView& v, int64_t id) {
  auto it = v._units.find(id);
  return it == v._units.end() ? nullptr : it->second;
}

}  // namespace

// ---- the list ---------------------------------------------------------------------

void ArenaView::_events() {
  if (!brawl) return;
  auto& list = brawl->events;
  for (size_t i = 0; i < list.size(); ++i) {
    // The check comes before _event because the handlers use the indices and positions without
    // testing them again. A refused event is logged and skipped, and those after it still play.
    if (!_event_sane(list[i])) {
      log::line("arena", "skipped a \"" + std::string(list[i].kind()) + "\" event naming what the battle lacks");
      continue;
    }
    _event(list[i]);
  }
  // Emptied once all are handled, so no event is shown again on the next call.
  list.clear();
}

// Checks just the fields an event carries. A field that is absent passes, and the handlers then
// fall back on their own defaults.
bool ArenaView::_event_sane(const Brawl::Event& e) const {
  const int64_t n = int64_t(brawl->heroes.size());
  if (e.has("hero")) {
    // A hero that is named must exist: with 8 heroes, 0 to 7 pass and both 8 and -1 are refused.
    const int64_t h = e.num_i("hero", -1);
    if (h < 0 || h >= n) return false;
  }
  for (const char* k : {"by", "on"})
    if (e.has(k)) {
      // Unlike "hero", these may be -1, which stands for nobody, as when the storm or a trap has
      // no owner to name.
      const int64_t h = e.num_i(k, -1);
      if (h < -1 || h >= n) return false;
    }
  for (const char* k : {"pos", "to", "from", "dir"})
    if (e.has(k) && !finite(e.vec(k))) return false;
  for (const char* k : {"in", "radius", "time", "amount", "range"})
    if (e.has(k) && !std::isfinite(e.num(k))) return false;
  return true;
}

// The kinds the screen answers, all in one place: each kind's handler keeps
// its own effects in their order, and a kind not listed here passes unseen.
// Kinds that need only the record go straight to their step.
namespace {

using Answered = void (ArenaView::*)(const ArenaView::EventAt& n);
using Stepped = void (ArenaView::*)(const Brawl::Event& e);
// An entry sets one of the two pointers and leaves the other null; _event picks the call by
// testing answer first. The on overloads choose the field from the handler's parameter type.
struct Answer {
  std::string_view kind;
  Answered answer = nullptr;
  Stepped step = nullptr;
  bool prefix = false;  // the kind begins with `kind`
};
constexpr Answer on(std::string_view kind, Answered f) { return {kind, f, nullptr, false}; }
constexpr Answer on(std::string_view kind, Stepped f) { return {kind, nullptr, f, false}; }
constexpr Answer on_prefix(std::string_view kind, Stepped f) { return {kind, nullptr, f, true}; }

// Searched from the top, and the first match wins. An exact kind beginning with "caravan_" would
// therefore have to stand above the prefix entry to be reached.
constexpr Answer ANSWERS[] = {
    // Attacks, shots and healing
    on("fire", &ArenaView::_sound_shot),
    on("swing", &ArenaView::_flash_swing),
    on("thrust", &ArenaView::_flash_thrust),
    on("lob", &ArenaView::_mark_lob),
    on("shot_end", &ArenaView::_spark_shot_end),
    on("hit", &ArenaView::_hit),
    on("power", &ArenaView::_great),
    on("blast", &ArenaView::_blast),
    on("blocked", &ArenaView::_ring_block),
    on("heal", &ArenaView::_show_heal_number),
    on("stun", &ArenaView::_daze_hero),
    // Downs, knock-outs, returns and oaths
    on("down", &ArenaView::_down_fx),
    on("lift", &ArenaView::_down_fx),
    on("lift_break", &ArenaView::_down_fx),
    on("die", &ArenaView::_fallen),
    on("back", &ArenaView::_hero_returns),
    on("restack", &ArenaView::_hero_restacks),
    on("stand", &ArenaView::_hero_stands),
    on("ambush", &ArenaView::_tell_ambush),
    on("plate", &ArenaView::_hero_plates),
    on("vendetta_end", &ArenaView::_end_after_vendetta),
    on("avenged", &ArenaView::_tell_avenged),
    // Loot, kits and rolls
    on("mine", &ArenaView::_show_gem_mine),
    on("take", &ArenaView::_take),
    on("kit", &ArenaView::_hero_uses_kit),
    on("roll", &ArenaView::_hero_rolls),
    on("dodged", &ArenaView::_tell_dodge),
    // Storm, sky drops, moods and night
    on("storm_warn", &ArenaView::_warn_storm),
    on("storm_close", &ArenaView::_storm_closes),
    on("drop_warn", &ArenaView::_warn_drop),
    on("drop_land", &ArenaView::_drop_lands),
    on("duel", &ArenaView::_announce_duel),
    on("mood_warn", &ArenaView::_warn_mood),
    on("mood", &ArenaView::_mood_begins),
    on("mood_end", &ArenaView::_mood_ends),
    on("star_warn", &ArenaView::_star_fx),
    on("star", &ArenaView::_star_strikes),
    on("night", &ArenaView::_night_falls),
    // Landing, winds, jars and map features
    on("land", &ArenaView::_land),
    on("wind", &ArenaView::_wind_fx),
    on("wind_land", &ArenaView::_wind_drops_hero),
    on("shock", &ArenaView::_ground_shock),
    on("jar", &ArenaView::_jar_bursts),
    on("sand_warn", &ArenaView::_warn_sand),
    on("tunnel_down", &ArenaView::_channel_fx),
    on("tunnel_rumble", &ArenaView::_channel_fx),
    on("tunnel_up", &ArenaView::_channel_fx),
    on("channel_shut", &ArenaView::_channel_fx),
    on_prefix("caravan_", &ArenaView::_caravan_fx),
    on("tool", &ArenaView::_tool_fx),
    on("snare", &ArenaView::_snare_fx),
    on("snare_gone", &ArenaView::_snare_goes),
    on("flood_warn", &ArenaView::_warn_flood),
    on("flood_open", &ArenaView::_flood_bursts),
    on("flood_left", &ArenaView::_flood_leaves),
    on("swept", &ArenaView::_hero_swept),
    // Crown, gems end and words
    on("crown", &ArenaView::_crown_passes),
    on("crown_fall", &ArenaView::_crown_falls),
    on("hold", &ArenaView::_hold_turns),
    on("overtime", &ArenaView::_announce_overtime),
    on("over", &ArenaView::_battle_over),
    on("emote", &ArenaView::_hero_speaks),
};

}  // namespace

void ArenaView::_event(const Brawl::Event& e) {
  const std::string_view k = e.kind();
  const int hero = int(e.num_i("hero", -1));
  // The test for hero >= 0 keeps an event without a hero, which reads as -1, from counting as the
  // player's own when player is negative too.
  const bool mine = hero >= 0 && hero == player;
  const Vec2 pos = e.vec("pos");
  const Brawl::Hero* me = my_hero();
  // True for a player who is alive or watching. Handlers use it to hold back spoken lines from
  // someone who is out and has stopped watching.
  const bool aw = (me && me->alive) || ahud->watching();
  // The shared values above are worked out once and handed on in EventAt. Kinds with a step get
  // the bare record and read what they need themselves.
  for (const Answer& a : ANSWERS) {
    if (a.prefix ? !k.starts_with(a.kind) : a.kind != k) continue;
    if (a.answer)
      (this->*a.answer)(EventAt{e, hero, mine, pos, me, aw});
    else
      (this->*a.step)(e);
    return;
  }
}

// ---- attacks, shots and healing --------------------------------------------------

void ArenaView::_sound_shot(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const int hero = n.hero;
  const bool mine = n.mine;
  const Brawl::Hero* h = brawl->hero(hero);
  // The player's own shot sounds here only offline. Other heroes' shots are heard within 13 of the
  // view, more softly, and the hero's unit gives the place because the shooter may have moved from
  // the event's point.
  if (mine && !online())
    sound_of(*this, "whoosh", -7.0f, 0.06);
  else if (!mine && h && h->unit && _near(h->unit->pos, 13.0))
    sound_of(*this, "whoosh", -14.0f, 0.06);
  // Without a "dir" in the event the former aim is kept, as it is passed as the default.
  if (mine) _aim_dir = e.vec("dir", _aim_dir);
}

void ArenaView::_flash_swing(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const Vec2 pos = n.pos;
  if (!_own_echo(e) && _near(pos, 20.0)) _arc_flash(e);
}

void ArenaView::_flash_thrust(const EventAt& n) {
  const Brawl::Event& e = n.e;
  if (!_own_echo(e) && _near(e.vec("from"), 20.0))
    _lance(at(e.vec("from"), 1.0f), at(e.vec("to"), 1.0f), rgb(0xF4F8FF));
}

void ArenaView::_mark_lob(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const float r = float(e.num("radius", 1.0));
  // The sizes run from large to small, while the other rings here pass the small one first. For
  // radius 2 that is 2 to 0.6 over the lob's time, so the mark closes as the shot comes down.
  _ring_fx(at(e.vec("to"), 0.12f), team_col(int(e.num_i("team", 0))), r, r * 0.3f, float(e.num("time", 0.6)));
}

void ArenaView::_spark_shot_end(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const Vec2 pos = n.pos;
  if (!_near(pos, 22.0)) return;
  const TailRow* tail = TAILS(e.str("kind"));
  const bool wall = e.flag("wall");
  // An unknown shot kind has no tail row and gets the pale yellow colour. A wall hit throws 5
  // sparks instead of 3 and adds a puff.
  _sparks(at(pos, 1.0f), tail ? tail->col : rgb(0xFFE9A8), wall ? 5 : 3, 3.0f, 0.35f, 0.18f);
  if (wall) _puff(at(pos, 1.0f), rgb(0xE8DCC0), 0.55f);
}

void ArenaView::_ring_block(const EventAt& n) {
  const Vec2 pos = n.pos;
  _ring_fx(at(pos, 1.0f), rgb(0xCFEAFF), 0.5f, 1.3f, 0.25f);
}

void ArenaView::_show_heal_number(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const Vec2 pos = n.pos;
  if (!_near(pos, 22.0)) return;
  _sparks(at(pos, 0.6f), rgb(0x7CF0A0), 6, 1.2f, 0.9f, 0.24f, 4.5f, -1.0f, 0.4f);
  ahud->number(at(pos, 2.6f), "+" + std::to_string(int64_t(std::lround(e.num("amount")))), rgb(0x7CF0A0));
}

void ArenaView::_daze_hero(const EventAt& n) {
  const Brawl::Event& e = n.e;
  // Looked up by unit id, so anything with a view in _units can be dazed, hero or not.
  if (auto v = unit_of(*this, e.num_i("id", -1))) {
    v->dazed(3.0f);
    _sparks(v->position + glm::vec3(0.0f, v->head_height, 0.0f), rgb(0xFFE45C), 7, 3.0f, 0.6f, 0.26f, 3.0f, 6.0f);
  }
}

// ---- downs, knock-outs, returns and oaths ----------------------------------------

void ArenaView::_hero_returns(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const int hero = n.hero;
  const bool mine = n.mine;
  const Vec2 pos = n.pos;
  // Must come before the sky branch: _sky_back lifts the actor found in _views and would have
  // nothing to lift if _stand had not run.
  if (Brawl::Hero* h = brawl->hero(hero); h && h->unit) _stand(*h);
  // A return from the sky shows no ring or sparks yet, since the hero is still in the air. The
  // "land" event brings those later.
  if (e.flag("sky")) {
    _sky_back(e);
    return;
  }
  const Color col = brawl->hero(hero) ? team_col(brawl->hero(hero)->team) : RED;
  _ring_fx(at(pos, 0.1f), col, 0.4f, 3.0f, 0.5f);
  _sparks(at(pos, 1.0f), col, 14, 4.0f, 0.7f, 0.26f, 5.0f);
  if (mine) {
    sound_of(*this, "spell", -4.0f);
    // The player is back in the battle, so no other hero is being watched any more.
    _watch = -1;
  }
}

void ArenaView::_hero_restacks(const EventAt& n) {
  const int hero = n.hero;
  const Vec2 pos = n.pos;
  if (Brawl::Hero* h = brawl->hero(hero); h && h->unit) _stand(*h);
  if (_near(pos, 26.0)) _sparks(at(pos, 0.4f), rgb(0xE8C79A), 8, 2.2f, 0.6f, 0.3f, 3.0f);
}

void ArenaView::_hero_stands(const EventAt& n) {
  const bool mine = n.mine;
  const Vec2 pos = n.pos;
  _ring_fx(at(pos, 0.14f), GOLD, 0.4f, 3.4f, 0.5f);
  _sparks(at(pos, 1.2f), GOLD, 22, 6.0f, 0.9f, 0.3f, 6.0f);
  // The ring and sparks are drawn for everyone; the words and sound are for the player's own hero
  // or one within 18. The banner, the brief freeze and the buzz belong to the player alone.
  if (mine || _near(pos, 18.0)) {
    ahud->number(at(pos, 3.2f), std::string(T::t("ar_stood")), GOLD);
    sound_of(*this, "arena_stand", mine ? -1.0f : -9.0f);
  }
  if (mine) {
    ahud->banner(std::string(T::t("ar_stood_you")), GOLD);
    _hitstop(0.08);
    shake_up(*this, 0.4f);
    feedback->buzz(90);
  }
}

void ArenaView::_tell_ambush(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const bool mine = n.mine;
  const Vec2 pos = n.pos;
  // Both sides are told: the hero who struck from ambush and the one it was done to.
  if (mine || e.num_i("on", -1) == player) {
    ahud->number(at(pos, 3.3f), std::string(T::t("ar_ambush")), rgb(0xB8F07A));
    sound_of(*this, "arena_dodge", -4.0f);
  }
}

void ArenaView::_hero_plates(const EventAt& n) {
  const bool mine = n.mine;
  const Vec2 pos = n.pos;
  if (mine) {
    sound_of(*this, "arena_plate", -8.0f);
    ahud->got("armor");
  }
  if (mine || _near(pos, 14.0)) _sparks(at(pos, 1.2f), rgb(0x9CD0FF), 8, 3.0f, 0.5f, 0.22f);
}

void ArenaView::_end_after_vendetta(const EventAt& n) {
  const bool mine = n.mine;
  const Brawl::Hero* me = n.me;
  // Place 0 means the player's result is still open. The player's own fall was left open while the
  // vendetta ran, and its end settles it.
  if (mine && phase == "play" && me && !me->alive && place == 0) {
    // At least 1, because 0 would read as undecided and let a later event finish the battle a
    // second time. It is set before _finish is called.
    place = std::max(1, me->place);
    _finish(-1);
  }
}

void ArenaView::_tell_avenged(const EventAt& n) {
  const bool mine = n.mine;
  if (mine) {
    ahud->banner(std::string(T::t("ar_avenged_you")), GOLD);
    sound_of(*this, "arena_avenged", -1.0f);
    say_later(*this, 0.5, "lk_avenged");
    feedback->buzz(80);
  }
}

// ---- loot, kits and rolls --------------------------------------------------------

void ArenaView::_show_gem_mine(const EventAt& n) {
  const Vec2 pos = n.pos;
  _ring_fx(at(pos, 0.2f), rgb(0x3DDFC0), 2.0f, 4.2f, 0.5f);
  _sparks(at(pos, 2.4f), rgb(0x7FF5DC), 12, 5.0f, 0.8f, 0.28f, 6.0f);
  sound_of(*this, "gem", -12.0f);
}

void ArenaView::_hero_uses_kit(const EventAt& n) {
  const bool mine = n.mine;
  const Vec2 pos = n.pos;
  _ring_fx(at(pos, 0.12f), rgb(0x5CE08A), 0.3f, 2.2f, 0.5f);
  _sparks(at(pos, 0.6f), rgb(0x7CF0A0), 12, 1.4f, 1.0f, 0.26f, 4.5f, -1.0f, 0.4f);
  if (mine)
    sound_of(*this, "heal", 0.0f);
  else if (_near(pos))
    sound_of(*this, "heal", -10.0f);
}

void ArenaView::_hero_rolls(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const bool mine = n.mine;
  const Vec2 pos = n.pos;
  const Vec2 dir = e.vec("dir");
  // A hidden hero's roll gives neither movement nor dust nor sound, so it can't betray where that
  // hero is.
  if (auto v = unit_of(*this, e.num_i("id", -1)); v && v->visible) {
    v->act("Dodge_Forward", 1.9f);
    // Three puffs lie along the roll, at the start and at 1.3 and 2.6 in its direction.
    for (float s : {0.0f, 1.3f, 2.6f})
      if (fx) fx->dust(at(pos + dir * s, 0.1f), 1.0f, Fx::PALE, 2, 0.6f);
    sound_of(*this, "arena_roll", mine ? -3.0f : -12.0f);
  }
  if (mine) {
    feedback->buzz(14);
    // Lasts 0.05 s longer than the roll itself, so the trailing effect covers its end.
    _roll_fx_t = Brawl::ROLL_TIME + 0.05;
    _roll_dir = dir;
  }
}

void ArenaView::_tell_dodge(const EventAt& n) {
  const bool mine = n.mine;
  const Vec2 pos = n.pos;
  _ring_fx(at(pos, 1.0f), Color::white(), 0.4f, 1.5f, 0.22f);
  if (mine || _near(pos, 14.0)) {
    ahud->number(at(pos, 2.9f), std::string(T::t("ar_dodged")), rgb(0xCFEAFF));
    sound_of(*this, "arena_dodge", mine ? -3.0f : -10.0f, 0.08);
  }
}

// ---- storm, sky drops, moods and night -------------------------------------------

void ArenaView::_warn_storm(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const bool aw = n.aw;
  // Rounds up so the banner never promises less time than is left: 4.2 says 5. The tiny
  // subtraction stops a value such as 5.0000000001, left by float steps, from saying 6.
  const int secs = int(std::ceil(e.num("in") - 1e-9));
  ahud->banner(T::f("ar_storm_in", secs), rgb(0xFFB36A));
  sound_of(*this, "arena_horn", -2.0f);
  const int64_t zone = e.num_i("zone", 0);
  // The spoken warning comes with zones 0 to 3. Later zones have just the banner, the horn and the
  // buzz.
  if (zone >= 0 && zone <= 3 && aw) say_later(*this, 0.5, "lk_storm");
  feedback->buzz(30);
}

void ArenaView::_storm_closes(const EventAt&) {
  sound_of(*this, "arena_storm", -2.0f);
  shake_up(*this, 0.2f);
}

void ArenaView::_warn_drop(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const Vec2 pos = n.pos;
  const bool aw = n.aw;
  ahud->banner(std::string(T::t("ar_drop_soon")), GOLD);
  // Starts the countdown at the drop's place; _drop_lands passes 0 to end it.
  ahud->drop(pos, e.num("in"));
  sound_of(*this, "arena_drop", -3.0f);
  if (aw) say_later(*this, 0.4, "event_royal_chest");
  _drop_beam(pos);
}

void ArenaView::_drop_lands(const EventAt& n) {
  const int hero = n.hero;
  const Vec2 pos = n.pos;
  if (_beam) {
    // The beam _warn_drop raised is taken down here. It is removed only while it is still this
    // node's child, but the pointer is let go in either case, so the next drop starts clean.
    if (_beam->parent() == this) remove_child(_beam.get());
    _beam.reset();
  }
  // The drop itself is one of the battle's heroes and gets its actor now. One already broken by
  // the time the event is handled gets none.
  if (Brawl::Hero* h = brawl->hero(hero); h && h->alive && h->unit) _stand(*h);
  _impact(pos, 3.2f, GOLD);
  if (fx) {
    fx->shock(at(pos, 0.0f), 2.6f, Fx::PALE, {1.0f, 0.84f, 0.4f});
    fx->shaft(at(pos, 0.0f), 12.0f, GOLD, 1.6f);
  }
  // Counted whether or not fx exists, so the tally tells how often the effect was asked for.
  ++made["shock"];
  _ring_fx(at(pos, 0.14f), GOLD, 0.5f, 5.0f, 0.5f);
  _sparks(at(pos, 1.0f), GOLD, 26, 7.0f, 1.0f, 0.34f, 7.0f);
  _puff(at(pos, 0.8f), rgb(0xE8C98A), 3.2f);
  ahud->drop(pos, 0.0);
  if (_near(pos, 22.0)) {
    sound_of(*this, "chest", -2.0f);
    shake_up(*this, 0.35f);
  }
}

void ArenaView::_announce_duel(const EventAt& n) {
  const bool aw = n.aw;
  ahud->banner(std::string(T::t("ar_duel")), GOLD);
  sound_of(*this, "boss", -4.0f);
  feedback->music_pitch(1.1f);
  _heart_t = 0.6;
  if (aw) say_later(*this, 1.2, "lk_duel");
}

void ArenaView::_warn_mood(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const bool aw = n.aw;
  const std::string what(e.str("what"));
  // The mood's name is part of the text key and of the spoken line's key: "flood" reads
  // "ar_mood_soon_flood" and "lk_flood". A new mood needs both, and the "ar_mood_" text used when
  // it begins.
  ahud->banner(std::string(T::t("ar_mood_soon_" + what)), rgb(0xFFD27A));
  sound_of(*this, "arena_horn", -4.0f);
  if (aw) say_later(*this, 0.6, "lk_" + what);
}

void ArenaView::_mood_begins(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const std::string what(e.str("what"));
  ahud->banner(std::string(T::t("ar_mood_" + what)), rgb(0xFFD27A));
  // Shows the mood with its running time. An empty name with time 0, sent by _mood_ends, takes it
  // away again.
  ahud->mood(what, e.num("time"));
  if (what == "haboob") sound_of(*this, "arena_haboob", -2.0f);
  if (what == "flood") {
    sound_of(*this, "arena_flood", -3.0f);
    // Every spring gets a ring reaching 1.4 times its flooded radius, so the player sees which
    // places are about to matter.
    for (const auto& s : brawl->springs)
      _ring_fx(at(s.c, 0.14f), rgb(0x9CF5E8), 0.5f, float(Brawl::SPRING_R * Brawl::FLOOD_R * 1.4), 0.8f);
  }
}

void ArenaView::_mood_ends(const EventAt&) {
  ahud->mood("", 0.0);
}

void ArenaView::_star_strikes(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const Vec2 pos = n.pos;
  // The effects scale with the star's own radius. The default of 2 gives a blast of 1.7, a flash
  // of 4.4 and a ring out to 3.4.
  const float r = float(e.num("radius", 2.0));
  _impact(pos, r, rgb(0xFFD27A));
  if (fx) {
    fx->blast(at(pos, 0.0f), r * 0.85f, {1.0f, 0.66f, 0.26f});
    fx->flash(at(pos, 1.2f), r * 2.2f, rgb(0xFFF2C0), 0.3f);
  }
  ++made["flash"];
  _ring_fx(at(pos, 0.14f), rgb(0xFFF2C0), 0.4f, r * 1.7f, 0.4f);
  _sparks(at(pos, 0.6f), rgb(0xFFE08A), 26, 8.0f, 0.9f, 0.34f, 7.0f);
  _sparks(at(pos, 0.6f), rgb(0xBFE0FF), 12, 5.0f, 0.7f, 0.26f, 8.0f);
  _puff(at(pos, 0.8f), rgb(0xFFE9B0), 2.6f);
  if (_near(pos, 30.0)) {
    // Three distances apply: sound and shake start within 30, the sound is loud within 10 and the
    // shake strong within 8.
    const bool close = _near(pos, 10.0);
    sound_of(*this, "arena_star", close ? -1.0f : -9.0f, 0.06);
    shake_up(*this, _near(pos, 8.0) ? 0.45f : 0.12f);
  }
}

void ArenaView::_night_falls(const EventAt& n) {
  const Brawl::Hero* me = n.me;
  const bool aw = n.aw;
  ahud->banner(std::string(T::t("ar_night")), rgb(0xBFD0FF));
  sound_of(*this, "arena_night", -2.0f);
  // Kept only for a player who is alive as night falls; watching it as a spectator doesn't count.
  if (me && me->alive) _saw_night = true;
  if (aw) say_later(*this, 0.7, "lk_night");
}

// ---- landing, winds, jars and map features ---------------------------------------

void ArenaView::_wind_drops_hero(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const bool mine = n.mine;
  const Vec2 pos = n.pos;
  if (auto v = unit_of(*this, e.num_i("id", -1))) {
    // Puts the actor back on the ground, as the wind had carried it up and the landing animation
    // expects it there.
    v->position.y = 0.0f;
    // Not every figure has a landing animation, so one without it plays a hit reaction instead.
    v->act(v->_has("Jump_Land") ? "Jump_Land" : "Hit_A", 1.3f);
  }
  if (mine || _near(pos, 22.0)) {
    _puff(at(pos, 0.3f), SAND, mine ? 1.7f : 1.2f);
    _ring_fx(at(pos, 0.12f), rgb(0xFFF4DC), 0.4f, 2.8f, 0.35f);
    sound_of(*this, "quake", mine ? -9.0f : -16.0f);
  }
  if (mine) {
    feedback->buzz(25);
    shake_up(*this, 0.2f);
  }
}

void ArenaView::_ground_shock(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const bool mine = n.mine;
  const Vec2 pos = n.pos;
  const float r = float(e.num("radius", 2.0));
  _impact(pos, r, SAND);
  _ring_fx(at(pos, 0.14f), rgb(0xFFF4DC), 0.4f, r * 1.3f, 0.35f);
  _spark_ring(at(pos, 0.3f), SAND, 16, r * 0.6f, 6.0f, 0.5f, 0.3f);
  // The drawing above is done at any distance; sound and shake are kept for the player's own shock
  // or one within 20.
  if (mine || _near(pos, 20.0)) {
    sound_of(*this, "quake", mine ? -2.0f : -10.0f);
    shake_up(*this, mine ? 0.35f : 0.12f);
  }
}

void ArenaView::_jar_bursts(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const Vec2 pos = n.pos;
  const float r = float(Brawl::JAR_R);
  _impact(pos, r, rgb(0xFF6A2A));
  if (fx) fx->blast(at(pos, 0.0f), r * 0.8f);
  _ring_fx(at(pos, 0.14f), rgb(0xFFB040), 0.4f, r * 2.0f, 0.45f);
  _sparks(at(pos, 0.8f), rgb(0xFF8A3A), 26, 7.5f, 0.8f, 0.34f, 6.0f);
  _sparks(at(pos, 0.6f), rgb(0xFFE08A), 12, 4.0f, 0.6f, 0.28f, 8.0f);
  _puff(at(pos, 0.8f), rgb(0x5A4A40), 2.6f);
  if (_near(pos, 26.0)) {
    // Louder when the player is the one who broke the jar, whoever was hurt by it.
    sound_of(*this, "blast", e.num_i("by", -1) == player ? -2.0f : -8.0f);
    shake_up(*this, _near(pos, 10.0) ? 0.4f : 0.15f);
  }
}

void ArenaView::_warn_sand(const EventAt&) {
  Json& st = ArenaRank::state();
  const int64_t seen = json_int(st, "sand_seen", 0);
  // Uses the count from before this warning, so the tip shows for 0, 1 and 2, the first three
  // sandwalls, and then no more.
  sand_tip = seen < 3;
  // A demo neither uses up the three tips nor writes to the profile. The count is saved at once,
  // so it holds even if the battle is left early.
  if (!demo) {
    st["sand_seen"] = seen + 1;
    Profile::save();
  }
  sound_of(*this, "arena_sandwall", -5.0f);
  feedback->buzz(20);
}

void ArenaView::_snare_goes(const EventAt& n) {
  const Brawl::Event& e = n.e;
  _drop_snare(e.num_i("id", -1));
}

void ArenaView::_warn_flood(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const int by = int(e.num_i("by", -1));
  std::string text;
  // Three texts: the player opened the flood, another hero did and is named, or it came by itself.
  // The last also covers an index for which no hero is found.
  if (by >= 0 && by == player)
    text = std::string(T::t("flood_you"));
  else if (const Brawl::Hero* h = by >= 0 ? brawl->hero(by) : nullptr)
    text = T::f("flood_by", h->name);
  else
    text = std::string(T::t("flood_self"));
  ahud->banner(text, rgb(0x7FD8E6));
  // The gap of 3 s is far above the usual 0.05, so two warnings close together sound one horn. The
  // music is then lowered by 9 dB for 5 s to let it through.
  sound_of(*this, "dam_horn", -1.0f, 3.0);
  feedback->duck(5.0, -9.0f);
  if (by >= 0) sound_of(*this, "winch_done", by == player ? 0.0f : -7.0f);
  feedback->buzz(40);
}

void ArenaView::_flood_bursts(const EventAt&) {
  sound_of(*this, "flood_burst", -1.0f);
  shake_up(*this, 0.3f);
}

void ArenaView::_flood_leaves(const EventAt&) {
  sound_of(*this, "reward", -8.0f);
}

void ArenaView::_hero_swept(const EventAt& n) {
  const bool mine = n.mine;
  const Vec2 pos = n.pos;
  if (mine) {
    feedback->buzz(60);
    sound_of(*this, "arena_dodge", -4.0f);
  }
  // Seen within 30 for any hero; the buzz and the sound are for the player alone.
  if (_near(pos, 30.0)) _sparks(at(pos, 0.3f), rgb(0xE6FAFF), 10, 3.5f, 0.7f, 0.3f, 4.0f);
}

// ---- crown, gems end and words ---------------------------------------------------

void ArenaView::_crown_passes(const EventAt& n) {
  const int hero = n.hero;
  const bool mine = n.mine;
  // Read before _put_crown moves the crown, or the player who just lost it could not be
  // recognised.
  const int before = _crown_on;
  _put_crown(hero);
  if (mine) {
    ahud->banner(std::string(T::t("ar_crown_you")), GOLD);
    sound_of(*this, "unlock", -2.0f);
    say_later(*this, 0.9, "lk_crown");
    feedback->buzz(50);
  } else {
    const Brawl::Hero* h = brawl->hero(hero);
    // The new bearer must be visible to the viewed team and also within the player's sight.
    const bool seen = h && h->unit && brawl->sees(eye_team(), hero) && _in_my_sight(h->unit->pos);
    // Others learn the bearer's name only if they can see the hero or have just lost the crown
    // themselves. The sound plays for all, so they know it changed hands but not where.
    if ((before >= 0 && before == player) || seen) ahud->banner(T::f("ar_crown_on", h ? h->name : ""), GOLD);
    sound_of(*this, "boss", -9.0f);
  }
}

void ArenaView::_crown_falls(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const bool mine = n.mine;
  const Vec2 pos = n.pos;
  const bool aw = n.aw;
  // Nobody wears it from here on; -1 takes the crown off whichever actor had it.
  _put_crown(-1);
  const int by = int(e.num_i("by", -1));
  // Told to the one who lost it, to the one who brought the bearer down and to anyone who sees the
  // place.
  if (mine || (by >= 0 && by == player) || _in_my_sight(pos)) ahud->banner(std::string(T::t("ar_crown_fell")), GOLD);
  if (aw) say_later(*this, 0.8, "lk_crown_fell");
  _sparks(at(pos, 2.0f), GOLD, 24, 6.0f, 1.0f, 0.3f, 8.0f);
  sound_of(*this, "reward", -4.0f);
}

void ArenaView::_hold_turns(const EventAt& n) {
  const Brawl::Event& e = n.e;
  // A team of 0 or more has begun to hold, and the music speeds up a little. -1 means the hold was
  // broken and returns the pitch to normal.
  if (e.num_i("team", -1) >= 0) {
    sound_of(*this, "boss", -5.0f);
    feedback->music_pitch(1.08f);
    feedback->buzz(40);
  } else {
    feedback->music_pitch(1.0f);
    sound_of(*this, "crack", -8.0f);
  }
}

void ArenaView::_announce_overtime(const EventAt&) {
  ahud->banner(std::string(T::t("ar_overtime")), GOLD);
  sound_of(*this, "boss", -6.0f);
}

void ArenaView::_battle_over(const EventAt& n) {
  const Brawl::Event& e = n.e;
  // If no final blow is running, _blow_start gets the first chance, and when it takes the event
  // _over is not called here. When it declines, or a blow is already under way, the end follows at
  // once.
  if (_blow_t >= 0.0 || !_blow_start(e)) _over(e);
}

void ArenaView::_hero_speaks(const EventAt& n) {
  const Brawl::Event& e = n.e;
  const int hero = n.hero;
  const Brawl::Hero* h = brawl->hero(hero);
  // Speech is a clue to where a hero stands, so it shows only for heroes the viewed team can see,
  // within 26.
  if (!h || !h->unit || !brawl->sees(eye_team(), hero) || !_near(h->unit->pos, 26.0)) return;
  // The server's shape carries a player's word; the rules' carries a mood.
  if (e.has("word")) {
    // The word comes from another player, so it passes through clean_emote first, and one that
    // comes out empty is not shown.
    const std::string word = clean_emote(e.str("word"));
    if (!word.empty()) ahud->say(hero, word);
  } else {
    ahud->say(hero, Social::bot_word());
  }
}

// ---- steps of "take", "back" with "sky" and "land" ---------------------------------

void ArenaView::_take(const Brawl::Event& e) {
  const int hero = int(e.num_i("hero", -1));
  const Vec2 pos = e.vec("pos");
  const std::string_view what = e.str("what"), relic = e.str("relic");
  // 1.
  if (!brawl->last_mode()) {
    // Outside last_mode the place and taker of the latest pickup are remembered.
    _last_fall = {pos, hero};
    _fell_seen = true;
  }
  // 2.
  _sparks(MapView::v3(pos, 0.8f), Color::rgb(0x7FF5DC), 8, 3.5f, 0.5f, 0.22f, 5.0f);
  // 3.
  const bool is_tool = what == "tool";
  Color c = GOLD;
  // A tool's name travels in the "relic" field too, but it has no relic look, so tools keep gold
  // here and get their own colour in the text below.
  if (!relic.empty() && !is_tool) c = relic_look(relic).colour;
  if (!relic.empty()) {
    _ring_fx(MapView::v3(pos, 0.12f), c, 0.3f, 2.4f, 0.4f);
    _sparks(MapView::v3(pos, 1.2f), c, 12, 4.0f, 0.6f, 0.26f, 5.0f);
  }
  // 4-5.
  if (hero == player) {
    const glm::vec3 over = MapView::v3(pos, 3.1f);
    if (what == "relic") {
      ahud->number(over, "+ " + relic_name(relic), c.lightened(0.35f));
      ahud->got(relic);
    } else if (is_tool) {
      ahud->number(over, "+ " + std::string(T::t("ar_t_" + std::string(relic))), tool_col(relic).lightened(0.3f));
      ahud->got_tool();
    } else if (what == "heart") {
      ahud->number(over, "+ " + std::string(T::t("ar_kit")), Color::rgb(0x7CF0A0));
    }
    // Tests the field, not the kind, so tools play the relic sound as well. A heart has its own
    // sound, and what remains counts as a gem.
    if (!relic.empty())
      feedback->play("arena_relic", -3.0f);
    else if (what == "heart")
      feedback->play("card", -2.0f);
    else
      feedback->play("gem", -2.0f);
    feedback->buzz(18);
  } else if (_near(pos)) {
    feedback->play("gem", -12.0f);
  }
  // 6.
  if (const Brawl::Hero* h = brawl->hero(hero)) ahud->took(std::min(h->team, 1));
}

// Follows _stand in _hero_returns: lifts the actor to FALL_FROM, marks the spot and settles what
// the return changes. The fall itself ends in _land, which takes the mark away.
void ArenaView::_sky_back(const Brawl::Event& e) {
  const int hero = int(e.num_i("hero", -1));
  const Vec2 pos = e.vec("pos");
  // 1.
  if (auto it = _views.find(hero); it != _views.end() && it->second) it->second->position.y = float(FALL_FROM);
  // 2. The landing mark.
  for (auto it = _land_marks.begin(); it != _land_marks.end();)
    if (it->hero == hero) {
      if (it->node && it->node->parent() == this) remove_child(it->node.get());
      it = _land_marks.erase(it);
    } else {
      ++it;
    }
  auto mark = std::make_shared<Node3D>("land_mark");
  mark->position = MapView::v3(pos, 0.06f);
  auto disc = std::make_shared<MeshInstance>(prim::cylinder(0.75f, 0.75f, 0.02f, 28), "land_disc");
  disc->material_override = _fx_mat(Color(0.0f, 0.0f, 0.0f, 0.32f));
  auto ring = Art::torus(*mark, 0.9f, 1.1f, {0, 0, 0}, GOLD.with_alpha(0.9f));
  ring->scale.y = 0.15f;
  mark->add_child(disc);
  disc->cast_shadow = false;
  ring->cast_shadow = false;
  add_child(mark);
  // Kept with the hero's index so _land can find it when this hero touches down.
  _land_marks.push_back({hero, mark});
  // 3.
  ahud->came_back(hero);
  // 4. A late return can move the player's final place.
  if (phase == "over" && place > 0 && !rank.empty()) {
    if (const Brawl::Hero* me = my_hero(); me && me->place > 0 && me->place != place) {
      // Needs the old place, so the rank is moved before place is overwritten. If the player stood
      // fifth and now counts as fourth, it is called with 5 and 4.
      rank = ArenaRank::moved(rank, place, me->place);
      place = me->place;
    }
  }
  // 5-6.
  const Brawl::Hero* me = my_hero();
  if (hero == player) {
    _watch = -1;
    ahud->set_watching(false);
    feedback->play("arena_drop", -4.0f);
    feedback->play("arena_fall", -3.0f);
    feedback->buzz(60);
  } else if (((me && me->alive) || ahud->watching()) && !_said.count("return")) {
    // Spoken for the first return of another hero and then not again, as the set remembers it.
    _said.insert("return");
    _later.push_back({0.3, "lk_return"});
  }
}

void ArenaView::_land(const Brawl::Event& e) {
  const int hero = int(e.num_i("hero", -1));
  const bool mine = hero == player;
  const Vec2 pos = e.vec("pos");
  auto at = [](Vec2 p, float h) { return MapView::v3(p, h); };
  // 1.
  for (auto it = _land_marks.begin(); it != _land_marks.end();)
    if (it->hero == hero) {
      // The mark set by _sky_back has done its work. Landings without a mark simply find none.
      if (it->node && it->node->parent() == this) remove_child(it->node.get());
      it = _land_marks.erase(it);
    } else {
      ++it;
    }
  // 2.
  if (auto it = _units.find(e.num_i("id", -1)); it != _units.end() && it->second) {
    // Sets the height to exactly 0, as the last step of the fall may have stopped above or below
    // the ground.
    it->second->position.y = 0.0f;
    it->second->act(it->second->_has("Jump_Land") ? "Jump_Land" : "Hit_A", 1.2f);
  }
  // 3. The hardness: the drop-in show's, else a plain landing.
  double k = 1.0;
  // landed is below 0 while an entrance is still in the air, so one that is over is passed by.
  // land() gives the hardness, and the search stops at the first match.
  for (auto& en : _entrances)
    if (en.hero == hero && en.landed < 0.0) {
      k = en.land();
      break;
    }
  const float kf = float(k);
  // 4.
  if (k > 0.0 && (mine || _near(pos, 70.0))) {
    if (fx) {
      fx->shock(at(pos, 0.0f), (mine ? 2.3f : 1.7f) * kf);
      fx->flash(at(pos, 0.8f), (mine ? 3.4f : 2.2f) * kf, Color::rgb(0xFFE9B8));
    }
    ++made["shock"];
    ++made["flash"];
  }
  // 5-6.
  if (k > 0.0 && (mine || _near(pos, 24.0))) {
    _impact(pos, (mine ? 2.6f : 1.8f) * kf, pal::CREAM, k >= 1.0);
    _spark_ring(at(pos, 0.2f), SAND, 14, 0.6f, 7.0f, 0.6f, 0.26f);
    // A landing softer than 1 is 5 dB quieter: -6 for the player and -17 for others.
    feedback->play("arena_slam", (mine ? -1.0f : -12.0f) - (k < 1.0 ? 5.0f : 0.0f));
  } else if (mine || _near(pos, 24.0)) {
    if (fx) fx->dust(at(pos, 0.0f), 1.4f, Fx::PALE, 4, 0.8f);
    ++made["dust"];
  }
  // 7.
  if (mine) {
    // Even a soft landing shakes a little and a hard one is capped: k of 0 gives 0.175, 1 gives
    // 0.7, and from 1.5 up 1.05.
    _shake = std::max(_shake, float(0.7 * std::clamp(k, 0.25, 1.5)));
    _zoom_punch = std::max(_zoom_punch, 2.5f);
    feedback->buzz(70);
    // Only the player's own landing resets the clock and the cine values; when others land the
    // camera is left as it is.
    go_age = 0.0;
    cine_pitch = -1.0;
    cine_dist = -1.0;
    cine_yaw = 0.0;
    if (cam) cam->far = 200.0f;
  }
}

}  // namespace qv
