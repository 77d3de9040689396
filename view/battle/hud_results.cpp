// The results: opening them once, recording the battle, the buttons and the
// painting.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "core/format.hpp"
#include "core/json.hpp"
#include "game/league.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "game/streak.hpp"
#include "game/backend.hpp"
#include "net/net_client.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/league_col.hpp"
#include "ui/share_card.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/hud_shows_kit.hpp"
#include "view/battle/match_view.hpp"
#include "view/art/unit_view.hpp"

namespace qv {

using shows::clamp01;
using shows::popped;
using shows::scaled;
using shows::text;

// ---- opening the results ---------------------------------------------------

int Hud::_place() const {
  // Zero stands for no battle to rank. It fails the 1 to 3 podium tests, so the results then show
  // neither confetti nor the share button.
  if (!mv_ || !mv_->sim) return 0;
  const auto& rank = _rank();
  for (size_t i = 0; i < rank.size(); ++i)
    if (rank[i] == mv_->own_squad()) return int(i) + 1;
  // An own squad that is absent from the ranking counts as last: with 6 ranked squads the answer
  // is 6.
  return int(rank.size());
}

// The one gate for the share picture: _results_tick asks it before preparing, _draw_results before
// painting the button and _tap_results before taking a tap, so a hidden button cannot be pressed.
// Keep the three on this same test.
bool Hud::_share_ok() const {
  if (!results || !mv_ || mv_->autoplay || mv_->guided || mv_->tutorial) return false;
  return ShareCard::available() && results_place >= 1 && results_place <= 3;
}

// The same object feeds ShareCard's cache key, the picture prepared ahead and the final share. It
// is built from the fields show_results froze, plus the live squad and profile, so call it only
// once the results are open.
Json Hud::_share_data() const {
  Json d = Json::object();
  const Sim::Squad* me = mv_ && mv_->sim ? mv_->sim->squad(mv_->player) : nullptr;
  // The error_code overload of exists does not throw, so a file-system error simply counts as a
  // missing splash.
  auto has_splash = [](const std::string& id) {
    std::error_code ec;
    const auto p = ShareCard::splash_path(id);
    return !p.empty() && std::filesystem::exists(p, ec);
  };
  // The hero is picked in three steps: the captain, then the profile's favourite, then a fixed id.
  // An id without a splash file is passed over like an empty one, but the last id is taken without
  // that check.
  std::string hero = me && me->captain ? me->captain->def_id : "";
  if (hero.empty() || !has_splash(hero)) hero = Profile::favourite();
  if (hero.empty() || !has_splash(hero)) hero = "sayyaf";
  d["hero"] = hero;
  d["mode"] = "squad";
  d["place"] = results_place;
  d["of"] = mv_ && mv_->sim ? int(mv_->sim->squads.size()) : 0;
  d["kos"] = me ? me->stat_busts : 0;
  d["gems"] = results_gems;
  d["name"] = Profile::display_name();
  return d;
}

// Works backwards from the profile after recording: with 130 trophies now and a last gain of 30,
// the bar starts at 130 - 30 = 100. It must therefore run after Profile::record_match. An empty
// object tells _draw_results to leave the road panel out.
Json Hud::_road_progress() {
  if (!Profile::last.is_object() || Profile::last.empty()) return Json::object();
  const int64_t after = json_int(Profile::data, "trophies");
  const int64_t before = after - json_int(Profile::last, "trophies");
  // Used as the index of the step being worked towards, so a negative stored value is lifted to 0
  // before it can index ROAD.
  const int64_t i = std::max<int64_t>(0, json_int(Profile::data, "road_claimed"));
  // Past the last step there is no target to fill towards, so "done" is the only field and
  // _draw_road must test it before reading the others.
  if (i >= int64_t(Profile::ROAD.size())) return Json{{"done", true}};
  const Profile::RoadStep& step = Profile::ROAD[size_t(i)];
  Json reward = Json{{"kind", std::string(step.kind)}, {"n", step.n}};
  // The bar covers one step, not the whole road. With steps at 100 and 250 and i at 1 it runs from
  // 100 to 250; the first step runs from 0.
  const int64_t from = i == 0 ? 0 : Profile::ROAD[size_t(i - 1)].at;
  return Json{{"before", before}, {"after", after}, {"from", from}, {"to", step.at}, {"reward", reward},
              {"ready", after >= step.at}};
}

// Scores each kind of deed as its count times a weight and names the highest, so a rare deed can
// outrank a frequent one. It reads nothing but the given squad's stats.
std::string Hud::_best_moment(const SquadStats& s) {
  struct Cand {
    int score;
    const char* key;
    int n;
  };
  // Two busts score 120 and beat one boss at 100. The largest squad size counts only from 5 on: 5
  // gives 30, more than one rampage (25) but less than one fusion (35).
  const Cand cands[] = {{100 * s.stat_bosses, "bm_boss", s.stat_bosses},
                        {60 * s.stat_busts, "bm_busts", s.stat_busts},
                        {35 * s.stat_fusions, "bm_fusions", s.stat_fusions},
                        {25 * s.stat_rampages, "bm_rampage", s.stat_rampages},
                        {s.stat_most >= 5 ? 6 * s.stat_most : 0, "bm_squad", s.stat_most},
                        {4 * s.stat_chests, "bm_chests", s.stat_chests},
                        {s.stat_monsters, "bm_monsters", s.stat_monsters}};
  // While nothing is chosen the score to beat is 0, so a deed that did not happen cannot be
  // picked.
  const Cand* best = nullptr;
  for (const Cand& c : cands)
    if (c.score > (best ? best->score : 0)) best = &c;  // a later one must score strictly more
  // A battle without a scoring deed still gets a line, the gem count, so the text is not left out.
  if (!best) return T::f("bm_gems", s.stat_gems);
  // The boss line is a fixed text without a number, even for several bosses. The key is compared
  // as a string_view because comparing two char pointers would compare addresses, not letters.
  if (std::string_view(best->key) == "bm_boss") return std::string(T::t("bm_boss"));
  return T::f(best->key, best->n);
}

// Names the battle that the stored league gain belongs to. _shows_before remembers it until the
// results open, and _league_note compares against it to tell a fresh gain from an old one.
std::string Hud::_league_battle() {
  const Json& g = json_obj(json_obj(Profile::data, "league"), "gain");
  return json_str(g, "match");
}

// Gives the league gain of this battle, or an empty object when there is nothing to show. The tick
// and the painter ask again each time, so a gain that reaches the profile after the results have
// opened still gets its note.
Json Hud::_league_note() const {
  if (!mv_) return Json::object();
  if (!league_test) {
    // Only a recorded online battle that is neither friendly nor practice can bring a note. The
    // test flag skips all of these conditions.
    if (!mv_->net || !recorded || mv_->friendly || mv_->practice || !League::on()) return Json::object();
  }
  Json g = League::gain();
  // The test flag fills in a sample when there is no real gain: 24 points and a climb from place 9
  // to 7, enough to paint both lines of the note.
  if (league_test && (g.empty() || json_int(g, "pts") <= 0))
    g = Json{{"match", "test"}, {"pts", 24}, {"before", 9}, {"after", 7}, {"done", true}};
  if (g.empty() || json_int(g, "pts") <= 0) return Json::object();
  // The gain still carries the battle id seen before the results opened, so it was earned earlier
  // and must not be shown as this battle's.
  if (!league_test && json_str(g, "match") == league_seen) return Json::object();
  return g;
}

// Writes the battle into the profile at most once, then gathers what the painter needs from the
// change. The order matters: snapshots first, then record_match, then the values read back, and
// last the road.
void Hud::_record() {
  if (recorded || !mv_ || !mv_->sim || !mv_->record || mv_->practice || mv_->autoplay) return;
  const Sim::Squad* me = mv_->sim->squad(mv_->player);
  if (!me) return;
  // Set before the profile is touched, and read later by the painter and _league_note as proof
  // that the gains belong to this battle.
  recorded = true;
  ++records;
  // Taken before record_match changes the profile. The painter counts up the difference to
  // trophies_after, which would be 0 if both were read on the same side of that call.
  trophies_before = json_int(Profile::data, "trophies");
  // The chest count from before is kept so that a longer list afterwards can reveal a new chest.
  const int64_t chests_before = Profile::data.value("chests", Json::array()).size();
  Profile::record_match(results_place, results_gems, Profile::match_stats(*me, double(results_seconds), !results_busted));
  results_steps.push_back("record");
  trophies_after = json_int(Profile::data, "trophies");
  // Either sign is enough: cards in the last gains, or more chests than before. The flag turns the
  // menu button's label into the chest one.
  chest_won = json_int(Profile::last, "cards") > 0 ||
              int64_t(Profile::data.value("chests", Json::array()).size()) > chests_before;
  if (mv_->net) {
    // The backend's progress is adopted only once it has counted this battle.
    expected_matches = int(json_int(Profile::data, "matches"));
    if (Backend::me) Backend::me->expect_matches(expected_matches);
    results_steps.push_back("expect");
  }
  Social::on_match(results_place);
  results_steps.push_back("on_match");
  // Needs the profile after recording, and is kept in a field so that the panel paints the same
  // progress for as long as the results are open.
  road = _road_progress();
  results_steps.push_back("road");
}

// Freezes place, time and gems into fields, lets the server's numbers replace them, and only then
// records, because _record hands those very fields to the profile. Sound, voice and the release of
// the controls follow.
void Hud::show_results(bool busted) {
  // A knock-out opens the results; the battle's end later must not record again.
  if (results_once_) return;
  results_once_ = true;
  results = true;
  results_busted = busted;
  results_age = 0.0;
  const Sim::Squad* me = mv_ && mv_->sim ? mv_->sim->squad(mv_->own_squad()) : nullptr;
  results_place = _place();
  // The cast drops the fraction: 83.9 seconds of battle become 83.
  results_seconds = mv_ && mv_->sim ? int64_t(mv_->sim->time) : 0;
  results_gems = me ? me->gems : 0;
  // Online, the match server's own count of the battle wins.
  if (mv_ && mv_->net && mv_->net->stats.is_object()) {
    // The local value is passed as the default for each field, so stats that lack one of them
    // leave that number as the device counted it.
    const Json& st = mv_->net->stats;
    results_place = int(json_int(st, "rank", results_place));
    results_seconds = json_int(st, "seconds", results_seconds);
    results_gems = int(json_int(st, "gems", results_gems));
  }
  // Must stay below the server's numbers. Recorded earlier, the profile would get the local place
  // and gems while the screen showed the server's.
  _record();
  if (me) best_moment = _best_moment(*me);
  results_steps.push_back("moment");
  ShareCard::hush();
  aiming_ = false;
  _aim_touch = -1;
  MatchFeedback* fb = mv_ ? mv_->feedback.get() : nullptr;
  if (fb) {
    fb->music("");
    fb->feel("win");
    // The sound goes by the place alone, so a knocked-out player who still ranks third hears "win"
    // here, followed by the "busted" voice below.
    fb->play(results_place >= 1 && results_place <= 3 ? "win" : "lose", 0.0f, 0.05);
  }
  results_steps.push_back("sound");
  // A knock-out takes the voice line whatever the place. Without one, places 1 to 3 get praise and
  // lower places get no line.
  if (busted) {
    if (fb) fb->say("busted", 1.3);
  } else if (results_place == 1) {
    if (fb) fb->say("win", 1.3);
    if (me && me->captain) {
      // The captain's cheer is only scheduled here; _results_tick counts the 2.4 seconds down and
      // speaks it, which leaves the winning line time to be heard first.
      cheer_in = 2.4;
      cheer_line = "cheer_" + me->captain->def_id;
    }
  } else if (results_place == 2 || results_place == 3) {
    if (fb) fb->say("good", 1.3);
  }
  results_steps.push_back("voice");
  // Together with the aim reset above, this lets go of the controls, so a finger still down when
  // the results open does not go on steering, aiming or boosting.
  move_dir_ = {};
  turbo_ = false;
  _joy_touch = _turbo_touch = -1;
}

// ---- every frame -------------------------------------------------------------

void Hud::_shows_before(double dt) {
  // Followed only until the results open. From then on the id stays frozen, which is what lets
  // _league_note recognise a gain that arrives afterwards.
  if (!results) league_seen = _league_battle();
  ShareCard::tick(dt);
}

void Hud::_results_tick(double dt) {
  // The age before this frame is kept to detect the frame that crosses a moment, as the fireworks
  // below need.
  const double before = results_age;
  results_age += dt;
  const double age = results_age;
  MatchFeedback* fb = mv_ ? mv_->feedback.get() : nullptr;
  // Zero or more means a cheer is waiting. The frame that takes it below zero speaks the line, and
  // the parked -1 keeps it from being said again.
  if (cheer_in >= 0.0 && (cheer_in -= dt) < 0.0) {
    if (fb) fb->say(cheer_line, 0.3);
    cheer_in = -1.0;
  }
  // The share picture is rendered once per record (a failed render is not retried every frame).
  if (age >= 0.6 && _share_ok() && mv_ && !ShareCard::busy()) {
    const Json data = _share_data();
    std::string key = ShareCard::cache_key(data);
    if (key != share_asked_) {
      share_asked_ = std::move(key);
      ShareCard::prepare(*mv_, data);
    }
  }
  const bool podium = results_place >= 1 && results_place <= 3;
  if (podium && age >= 0.3 && age <= 2.6) show_fx->confetti(size_.x, 2);
  if (results_place == 1 && !results_busted && age >= 0.7 && age <= 5.5) {
    // The frame that crosses 0.7 seconds zeroes the timer, so the first burst comes at once
    // instead of waiting for whatever the timer held.
    if (before < 0.7) firework_in = 0.0;
    firework_in -= dt;
    if (firework_in <= 0.0) {
      static const Color TINTS[] = {Color::rgb(0xFFD23F), Color::rgb(0xFF6A5A), Color::rgb(0x5CE0FF),
                                    Color::rgb(0xC77DFF), Color::rgb(0x7CF08C)};
      // The range 0 to 4 has to follow the length of TINTS; a shorter table would be read past its
      // end.
      const Color tint = TINTS[size_t(fx_rng_.randi_range(0, 4))];
      // Bursts stay off the edges: 8% to 92% of the width and 6% to 42% of the height, the upper
      // part of the screen.
      const Vec2 at(size_.x * float(0.08 + 0.84 * fx_rng_.randf()), size_.y * float(0.06 + 0.36 * fx_rng_.randf()));
      show_fx->burst(at, 22, {tint, tint.blend(Color::white(), 0.5f), Color::white()}, 430.0f, 11.0f);
      if (fb) {
        fb->feel("tick");
        fb->play("tick", -12.0f, 0.1);
      }
      // The next burst follows 0.22 to 0.45 seconds later. The random share keeps them from
      // falling into an even beat.
      firework_in = 0.22 + 0.23 * fx_rng_.randf();
    }
  }
  show_fx->update(dt);
  const bool note = age >= 1.3 && !_league_note().empty();
  // Remembers the age at which the note first existed, and a negative value means not yet. A note
  // that arrives late can then pop in from its own start instead of appearing fully grown.
  if (note && league_shown < 0) league_shown = age;
}

// Relies on the caller having passed _share_ok, which rules out a null mv_.
void Hud::_share() {
  if (mv_->feedback) mv_->feedback->play("tap", 0.0f, 0.05);
  // The answer may come after this Hud is gone. The callback holds only a weak reference to alive_
  // and checks it before it writes through this.
  ShareCard::share(*mv_, _share_data()).then([this, alive = std::weak_ptr<bool>(alive_)](const std::string& word) {
    if (!alive.expired()) share_word = word;
  });
}

// Takes each tap that reaches it, hit or miss, so nothing underneath reacts while the results are
// open.
bool Hud::_tap_results(Vec2 p) {
  // Taps in the first 0.6 seconds are swallowed: the buttons are not painted yet, and a finger
  // still busy with the battle would otherwise leave the results by accident.
  if (results_age < 0.6) return true;
  if (_share_ok() && results_age >= 0.9 && _share_rect().contains(p)) {
    _share();
    return true;
  }
  if (_result_button(0).contains(p)) mv_->back_to_menu.emit();
  else if (_result_button(1).contains(p)) mv_->play_again.emit();
  return true;
}

// ---- results --------------------------------------------------------------

void Hud::_draw_results(Canvas& c) {
  // The left column is centred on lx at 27% of the width; the ranking panel starts at 52%. A wider
  // text here has to stay clear of that panel.
  const float w = size_.x, h = size_.y, lx = 0.27f * w, cy = h / 2;
  const bool ar = T::arabic();
  const double age = results_age;
  // Reaches 1 after 0.4 seconds. Until the backdrop is full nothing else is painted, so the
  // moments below are best kept at 0.4 or later.
  const float a = float(std::min(2.5 * age, 1.0));
  c.fill_rect({0, 0, w, h}, Color(0.12f, 0.07f, 0.04f, 0.74f * a));
  if (a < 1.0f) return;
  const bool podium = results_place >= 1 && results_place <= 3;
  // The busted line slams in, then shudders.
  if (results_busted && age >= 0.25) {
    // The scale falls from 2.6 to 1 within 0.2 seconds. The shudder then swings 6 units to either
    // side and dies out between 0.45 and 0.85 seconds.
    const float k = clamp01((age - 0.25) / 0.2);
    const float shudder = age > 0.45 ? float(std::sin(60 * age) * 6 * clamp01(1 - (age - 0.45) / 0.4)) : 0.0f;
    const Vec2 p(lx + shudder, cy - 264);
    scaled(c, p, 2.6f - 1.6f * k);
    text(c, p, T::t("you_busted"), 34, Color(1, 0.6f, 0.55f, k), Align::Center, 560);
    c.pop_transform();
  }
  // The title.
  const std::string title = results_place == 1 ? std::string(T::t("win")) : T::f("place", results_place);
  const Vec2 tp(lx, cy - 206);
  if (age >= 0.4) {
    const float k = clamp01((age - 0.4) / 0.22);
    if (podium && k >= 1) Ui::halo(c, tp, 260, GOLD.with_alpha(0.35f), float(clock) * 0.3f, 14);
    // The slam takes 0.22 seconds from 0.4, so it lands at 0.62, and the bump is timed from that
    // moment.
    const float bump = k >= 1 ? Ui::bump(float(age - 0.62)) : 0.0f;
    scaled(c, tp, 3.2f - 2.2f * k + 0.08f * bump);
    text(c, tp, title, 88, (podium ? Color(1, 0.77f, 0.19f) : CREAM).with_alpha(k), Align::Center, 620);
    c.pop_transform();
  }
  // The crown drops onto the title's end.
  if (results_place == 1 && !results_busted && age >= 0.7) {
    const FontPtr f = Ui::display();
    // Half the measured title width finds the end the crown sits on. Without a font 150 stands in,
    // so the crown still lands near the title.
    const float half = f ? Ui::ink(f, title, 88).w / 2 : 150.0f;
    const float e = Ui::back(clamp01((age - 0.7) / 0.4));
    // Arabic ends on the left, so the sign flips both the crown's offset and its tilt.
    const float side = ar ? -1.0f : 1.0f;
    // At e = 0 the crown hangs 320 units above its resting place and at e = 1 it sits there.
    const Vec2 cp(lx + side * (half - 20), cy - 206 - 62 - (1 - e) * 320);
    c.push_transform(Ui::mat(cp, 1.0f, side * (0.26f + 0.05f * float(std::sin(2.0 * clock)))));
    crown(c, cp, 18);
    c.pop_transform();
    Ui::sparkles(c, tp, {half + 30, 60.0f}, float(age), 16, GOLD);
  }
  if (results_busted && age >= 0.3 && age <= 1.6)
    c.fill_rect({0, 0, w, h}, Color(0.9f, 0.08f, 0.06f, 0.34f * clamp01(1 - (age - 0.3) / 1.3)));
  // Friendly, practice or guided notes. A guided match that paid shows its
  // gains in that place instead (it counted, and the two would overlap).
  const bool paid = recorded && Profile::last.is_object() && !Profile::last.empty();
  if (age >= 0.8) {
    const float k = popped(age - 0.8, 0.3);
    if (mv_->friendly) {
      scaled(c, {lx, cy - 96}, k);
      text(c, {lx, cy - 96}, T::t("friendly_match"), 34, CREAM, Align::Center, 560);
      c.pop_transform();
    } else if ((mv_->practice || mv_->guided) && !paid) {
      scaled(c, {lx, cy - 84}, k);
      text(c, {lx, cy - 104}, T::t(mv_->guided ? "guided_done" : "practice_match"), 34, CREAM, Align::Center, 560);
      text(c, {lx, cy - 64}, T::t(mv_->guided ? "guided_note" : "practice_note"), 21, Color::rgb(0xFFE08A),
           Align::Center, 560);
      c.pop_transform();
    }
  }
  // The trophy and coin gains count up; then the chest and streak line.
  if (paid && age >= 0.8) {
    const float k = popped(age - 0.8, 0.3), e = Ui::cubic(clamp01((age - 0.8) / 0.8));
    // Taken from the snapshots around record_match, so it can be negative. Halfway through the
    // easing, a gain of 30 shows +15.
    const int64_t d = trophies_after - trophies_before;
    const int64_t coins = json_int(Profile::last, "coins");
    const int shown = int(std::lround(double(d) * e)), cshown = int(std::lround(double(coins) * e));
    // A loss already brings its own minus sign from the number, so only gains and zero get a
    // written plus.
    const std::string tt = d < 0 ? qv::format("%d", shown) : qv::format("+%d", shown);
    scaled(c, {lx, cy - 108}, k);
    // Trophies stand on the reading start side and coins on the other. The sign mirrors all four
    // positions for Arabic.
    const float side = ar ? 1.0f : -1.0f;
    Ui::trophy(c, {lx + side * 150, cy - 108}, 16);
    text(c, {lx + side * 80, cy - 108}, tt, 38, d < 0 ? Color::rgb(0xFF9A8A) : Color::rgb(0x9CF09C), Align::Center, 130);
    Ui::coin(c, {lx - side * 30, cy - 108}, 15);
    text(c, {lx - side * 100, cy - 108}, qv::format("+%d", cshown), 38, CREAM, Align::Center, 130);
    c.pop_transform();
  }
  if (paid && age >= 1.2) {
    std::string line;
    const int64_t cards = json_int(Profile::last, "cards"), streak = json_int(Profile::last, "streak");
    if (cards > 0) {
      const std::string chest = std::string(T::t("chest_" + std::string(Profile::chest_type(int(cards)))));
      line = T::f("won_chest", chest, T::count(cards, "n_prize"));
    }
    // A streak is mentioned only from 2 on. The bonus is stored as a fraction, so 0.15 is shown as
    // 15 percent.
    if (streak >= 2) {
      const int pct = int(std::lround(100.0 * json_num(Profile::last, "bonus")));
      // The chest and the streak share one line, and the gap is added only when a chest text
      // stands before it.
      line += (line.empty() ? "" : "   ") + T::f("streak", int(streak), pct);
    }
    if (!line.empty()) {
      scaled(c, {lx, cy - 62}, popped(age - 1.2, 0.3));
      text(c, {lx, cy - 62}, line, _fit_px(line, 22, 560), Color::rgb(0xFFE08A), Align::Center, 580);
      c.pop_transform();
    }
  }
  // The league note, else the best moment.
  if (age >= 1.3) {
    const Json g = _league_note();
    if (!g.empty()) {
      // The pop-in counts from when the note first appeared, but not from before 1.3. A note that
      // arrives at 3.0 seconds starts growing at 3.0. If the tick has not marked it yet, the
      // current age gives a start of zero.
      const double since = std::max(1.3, league_shown < 0 ? age : league_shown);
      league_note(c, {lx - 280, cy - 46, 560, 66}, g, age - since, clock, league_test);
    } else if (!best_moment.empty()) {
      const Rect r(lx - 250, cy - 40, 500, 54);
      scaled(c, r.center(), popped(age - 1.3, 0.3));
      Ui::plate(c, r);
      if (!Ui::has_tex("plate")) Ui::box(c, r, Color::rgb(0x3B2A22), 18, INK, 3);
      const int px = _fit_px(best_moment, 21, r.w - 90);
      text(c, r.center(), best_moment, px, CREAM, Align::Center, r.w - 80);
      const FontPtr f = Ui::font_for(px);
      const float tw = f ? Ui::ink(f, best_moment, px).w : 200.0f;
      // The star stands 24 units before the text's reading start: left of it, or right of it in
      // Arabic. The measured width keeps it there for short and long lines alike.
      const Vec2 sp(ar ? r.center().x + tw / 2 + 24 : r.center().x - tw / 2 - 24, r.center().y);
      Ui::star(c, sp, 15, INK, float(clock));
      Ui::star(c, sp, 11, GOLD, float(clock));
      c.pop_transform();
    }
  }
  // The panel's clock starts at zero when it appears, so the timings inside _draw_road are
  // relative to 1.55 seconds.
  if (age >= 1.55 && road.is_object() && !road.empty()) _draw_road(c, {lx - 250, cy + 26, 500, 116}, age - 1.55);
  _draw_results_rank(c);
  // The buttons.
  if (age >= 0.6) {
    const Rect b0 = _result_button(0), b1 = _result_button(1);
    const float pulse = 1.0f + 0.02f * float(std::sin(5.0 * clock));
    scaled(c, b0.center(), popped(age - 0.6, 0.3) * pulse);
    Ui::button(c, 9101, b0, GOLD, {}, 30);
    // Only the label changes when a chest was won. The button does the same either way:
    // _tap_results emits back_to_menu.
    text(c, Ui::face(b0).center(), chest_won && recorded ? T::t("open_chest") : T::t("menu"), 30, INK, Align::Center,
         b0.w - 16);
    c.pop_transform();
    if (age >= 0.72) {
      scaled(c, b1.center(), popped(age - 0.72, 0.3));
      Ui::button(c, 9102, b1, Color::rgb(0x2F8CE8), {}, 30);
      text(c, Ui::face(b1).center(), T::t("again"), 30, Color::white(), Align::Center, b1.w - 16);
      c.pop_transform();
    }
    if (_share_ok() && age >= 0.84) {
      const Rect sr = _share_rect();
      scaled(c, sr.center(), popped(age - 0.84, 0.3));
      ShareCard::button(c, 9103, sr, 26, Color::rgb(0x4CC96A));
      c.pop_transform();
    }
  }
  // Particles go over the panels and buttons, and the share toast over the particles, so its words
  // stay readable.
  show_fx->draw(c);
  ShareCard::draw_toast(c, size_, {lx, 14.0f});
}

// Reads the ranking from the sim each time it is painted, unlike the title, which uses the place
// frozen when the results opened. If the battle runs on after a knock-out, the rows keep following
// it.
void Hud::_draw_results_rank(Canvas& c) {
  const Sim& sim = *mv_->sim;
  const float w = size_.x, h = size_.y;
  const std::vector<int> rank = sim.ranking();
  // Each squad takes 46 units and the margins 64, so 6 squads make a panel 340 high, centred on
  // the screen.
  const float pw = std::min(0.44f * w, 560.0f), ph = 46.0f * float(rank.size()) + 64;
  const float slide = (1 - Ui::back(clamp01((results_age - 0.4) / 0.4))) * 700;
  const Rect panel(0.52f * w + slide, h / 2 - ph / 2, pw, ph);
  Ui::shadow(c, panel, 24);
  Ui::plate(c, panel);
  if (!Ui::has_tex("plate")) Ui::box(c, panel, Color::rgb(0x6B4428), 24, INK, 5);
  const bool ar = T::arabic();
  for (size_t i = 0; i < rank.size(); ++i) {
    const Sim::Squad* s = sim.squad(rank[i]);
    if (!s) continue;
    // Rows start 0.05 seconds apart: the first at 0.55, the third at 0.65. Each slides in from 520
    // units to the right.
    const double t0 = 0.55 + 0.05 * double(i);
    const float e = Ui::cubic(clamp01((results_age - t0) / 0.35));
    const Rect row(panel.x + 16 + (1 - e) * 520, panel.y + 32 + 46.0f * float(i), panel.w - 32, 42);
    const bool me = rank[i] == mv_->own_squad();
    if (me) Ui::box(c, row, Color::rgb(0x2F6FB8), 12, INK, 3);
    const float al = s->alive ? 1.0f : 0.5f;
    // Measures x from the row's reading start, so one set of offsets serves both directions:
    // at(24) is 24 from the left edge, or 24 from the right in Arabic.
    auto at = [&](float x) { return ar ? row.x + row.w - x : row.x + x; };
    Ui::medal(c, {at(24), row.center().y}, int(i) + 1, 15);
    // In autoplay nobody is playing the own squad, so it goes by its name instead of "you".
    const std::string name = me && !mv_->autoplay ? std::string(T::t("you")) : s->name;
    text(c, {at(50), row.center().y}, name, _fit_px(name, 28, 166), CREAM.with_alpha(al), ar ? Align::Right : Align::Left,
         166);
    // A rival's zero busts are dimmed to make real counts stand out. The own row stays bright, and
    // dead squads are dimmed further through al.
    const float ka = s->stat_busts == 0 && !me ? 0.35f : 1.0f;
    Ui::swords(c, {at(row.w - 150), row.center().y}, 11, ka * al);
    text(c, {at(row.w - 118), row.center().y}, qv::format("%d", s->stat_busts), 24, CREAM.with_alpha(ka * al),
         Align::Center, 40);
    Ui::gem(c, {at(row.w - 72), row.center().y}, 9);
    text(c, {at(row.w - 34), row.center().y}, qv::format("%d", s->gems), 24, CREAM.with_alpha(al), Align::Center, 56);
  }
}

// Paints the snapshot _road_progress left in road; t is the time since the panel appeared.
void Hud::_draw_road(Canvas& c, const Rect& r, double t) {
  const bool ar = T::arabic();
  scaled(c, r.center(), popped(t, 0.3));
  Ui::plate(c, r);
  if (!Ui::has_tex("plate")) Ui::box(c, r, Color::rgb(0x3B2A22), 18, INK, 3);
  if (json_bool(road, "done", false)) {
    text(c, r.center(), T::t("road_done"), 22, GOLD, Align::Center, r.w - 20);
    // The early way out has to pop the transform pushed by scaled, or everything painted
    // afterwards would keep this panel's scale.
    c.pop_transform();
    return;
  }
  const bool ready = json_bool(road, "ready", false);
  const Json& reward = json_obj(road, "reward");
  const std::string kind = json_str(reward, "kind");
  const int64_t n = json_int(reward, "n");
  const Vec2 disc(ar ? r.x + 62 : r.x + r.w - 62, r.center().y);
  if (ready) Ui::halo(c, disc, 58, GOLD.with_alpha(0.5f), float(clock) * 0.8f, 10);
  c.circle(disc, 40, INK);
  c.circle(disc, 36, ready ? GOLD : Color::rgb(0x3F7FE0));
  std::string what;
  if (kind == "unlock") {
    const std::string id = json_str(reward, "id");
    portrait_disc(c, id, disc, 34, ready ? GOLD : Color::rgb(0x3F7FE0));
    what = std::string(T::unit_name(id));
  } else if (kind == "chest") {
    shows::chest_icon(c, disc, 52);
    what = T::f("road_chest", T::count(n, "n_prize"));
  } else {
    Ui::coin(c, disc + Vec2(-6.0f, 4.0f), 13);
    Ui::coin(c, disc + Vec2(6.0f, -4.0f), 13);
    what = T::f("road_coins", int(n));
  }
  // Leaves 118 units for the reward disc at the reading end and 24 at the other edge. In the
  // 500-wide panel the text and bar get 500 - 142 = 358.
  const float x0 = ar ? r.x + 118 : r.x + 24, tw = r.w - 142;
  text(c, {ar ? x0 + tw : x0, r.y + 14 + 12}, what, _fit_px(what, 20, tw), ready ? GOLD : CREAM,
       ar ? Align::Right : Align::Left, tw);
  const Rect bar(x0, r.y + 54, tw, 26);
  Ui::box(c, bar, Color::rgb(0x2A1E18), 13, INK, 3);
  const double from = double(json_int(road, "from")), to = double(json_int(road, "to"));
  // At least 1, so two thresholds with the same value cannot lead to a division by zero.
  const double span = std::max(1.0, to - from);
  // Both ends are shares of the current step. From 100 to 250, going from 130 to 160 trophies
  // gives 0.2 and 0.4, and the bar grows between them. Values outside the step are held at its
  // ends.
  const double s0 = std::clamp((double(json_int(road, "before")) - from) / span, 0.0, 1.0);
  const double s1 = std::clamp((double(json_int(road, "after")) - from) / span, 0.0, 1.0);
  const double fill = s0 + (s1 - s0) * double(Ui::cubic(clamp01((t - 0.3) / 0.9)));
  // A sliver under 3% is left out, as it would be too narrow for the rounded corners.
  if (fill > 0.03) c.fill_round_rect({bar.x + 3, bar.y + 3, float(double(bar.w - 6) * fill), bar.h - 6}, 10, GOLD);
  // The label gives the total trophies against the step's threshold, such as 160 / 250, not the
  // share within the step.
  text(c, bar.center(), qv::format("%d / %d", int(json_int(road, "after")), int(to)), 17, Color::white(), Align::Center,
       bar.w);
  Ui::trophy(c, {ar ? bar.x + bar.w : bar.x, bar.center().y}, 17);
  c.pop_transform();
}

// Paints a gain as _league_note returns it. The streak flame and its news join in only when the
// kept streak result came from the same battle, or when force is set for tests.
void Hud::league_note(Canvas& c, const Rect& r, const Json& g, double age, double clock, bool force) {
  const bool ar = T::arabic();
  scaled(c, r.center(), popped(age, 0.3));
  Ui::plate(c, r);
  if (!Ui::has_tex("plate")) Ui::box(c, r, Color::rgb(0x3B2A22), 18, INK, 3);
  const Json k = Streak::kept();
  const bool fire = !k.empty() && (force || json_str(k, "match") == json_str(g, "match"));
  const Color lc = league_col(League::id());
  const Vec2 disc(ar ? r.x + r.w - 34 : r.x + 34, r.center().y);
  c.circle(disc, 19, INK);
  c.circle(disc, 16, lc);
  Ui::star5(c, disc, 10, lc.darkened(0.45f));
  // The flame and its number take 92 units from the text. In a 560-wide note that leaves 392
  // instead of 484.
  const float tw = r.w - 76 - (fire ? 92.0f : 0.0f);
  const float tx = ar ? r.x + r.w - 62 : r.x + 62;
  const Align al = ar ? Align::Right : Align::Left;
  const std::string l1 = T::f("lgr_pts", int(json_int(g, "pts")), int(json_int(g, "after")));
  std::string l2;
  // A smaller place number is better, so a climb from 9 to 7 gives +2. A fall or an unchanged
  // place is not mentioned.
  const int64_t up = json_int(g, "before") - json_int(g, "after");
  if (up > 0) l2 = T::f("lgr_up_only", T::count(up, "n_place"));
  else if (fire) {
    // The first news that fits wins: a milestone, then a saved streak, a new start, and last the
    // guard. If none fits, the second line stays empty and the points line moves to the middle.
    const int64_t m = json_int(k, "m");
    if (m > 0) l2 = T::f("sk_milestone", T::count(m, "n_day"));
    else if (json_bool(k, "saved", false)) l2 = std::string(T::t("sk_saved"));
    else if (json_bool(k, "lost", false) || json_int(k, "before") <= 0) l2 = std::string(T::t("sk_new"));
    else if (json_bool(k, "guard", false)) l2 = std::string(T::t("sk_guard"));
  }
  const int p1 = std::max(14, _fit_px(l1, 21, tw));
  text(c, {tx, l2.empty() ? r.center().y : r.y + 22}, l1, p1, GOLD, al, tw);
  if (!l2.empty()) {
    const int p2 = std::max(12, _fit_px(l2, 18, tw, true));
    Ui::label(c, {tx, r.y + 46 + 0.36f * float(p2)}, l2, p2, CREAM, tw, al, false);
  }
  if (fire) {
    const Vec2 fp(ar ? r.x + 30 : r.x + r.w - 62, r.center().y);
    Ui::campfire(c, fp, 16, true, float(clock));
    text(c, fp + Vec2(ar ? 30.0f : 30.0f, 0.0f), qv::format("%d", int(json_int(k, "n"))), 26, GOLD, Align::Center, 40);
  }
  c.pop_transform();
}

// ---- pictures ---------------------------------------------------------------

TexturePtr Hud::_file_pic(const std::string& path) {
  // A failed load is stored as well, so a missing file is looked for once and not in each frame.
  auto it = pics_.find(path);
  if (it != pics_.end()) return it->second;
  TexturePtr t = Ui::picture(path);  // decoded once per GL context, shared with the menu
  pics_.emplace(path, t);
  return t;
}

// Fighter ids are plain words; anything else never reaches the file system.
static bool plain_id(std::string_view id) {
  // Without dots, slashes or capitals, an id can only name a file directly in the folder it is
  // joined to. The callers rely on this when they build paths from it.
  return !id.empty() && id.size() <= 40 &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

TexturePtr Hud::_portrait(std::string_view id) {
  if (!plain_id(id)) return nullptr;
  // Asked for every frame: kept by id so a frame builds no path.
  scratch_.assign("portrait/");
  scratch_.append(id);
  // The prefix keeps portraits apart from the splash pictures _art stores in the same map, whose
  // keys begin with the fighter's id.
  if (auto it = art_.find(std::string_view(scratch_)); it != art_.end()) return it->second;
  // The loose file comes first and the Ui texture is the fallback. Whatever comes out is cached
  // below, even null, so a missing portrait costs one search.
  TexturePtr t = _file_pic((Ui::asset_dir() / "portraits" / (std::string(id) + ".png")).string());
  if (!t) t = Ui::tex("portraits/" + std::string(id));
  art_.emplace(scratch_, t);
  return t;
}

// Finds the splash of a fighter in the skin the player's team wears. It tries the painted skin,
// then the plain skin picture, then the fighter's normal splash.
TexturePtr Hud::_art(std::string_view id) {
  if (!plain_id(id)) return nullptr;
  std::string skin;
  if (mv_) {
    const auto team = UnitView::skins.find(mv_->player);
    if (team != UnitView::skins.end()) {
      const auto it = team->second.find(std::string(id));
      // A skin name goes into a file name just like the id, so it has to pass the same test;
      // otherwise the fighter is shown without a skin.
      if (it != team->second.end() && plain_id(it->second)) skin = it->second;
    }
  }
  scratch_.assign(id);
  scratch_.append("/");
  scratch_.append(skin);
  // Only a view into scratch_, so it holds until the buffer is next changed. The insert further
  // down builds its own string instead.
  const std::string_view key = scratch_;
  if (auto it = art_.find(key); it != art_.end()) return it->second;
  TexturePtr t;
  const auto dir = Ui::asset_dir() / "splash";
  if (!skin.empty()) {
    const std::string file = std::string(id) + "_" + skin + ".png";
    t = _file_pic((dir / "painted" / file).string());
    if (!t) t = _file_pic((dir / "skins" / file).string());
  }
  if (!t) t = _file_pic((dir / (std::string(id) + ".png")).string());
  // The skin is part of the key, and without one the key ends in the slash. A changed skin
  // therefore looks up a new entry instead of returning the old picture.
  art_.emplace(std::string(id) + "/" + skin, t);
  return t;
}

// Draws the ink ring, the coloured disc and the face in that order, one over the other. Without a
// portrait the trait icon fills the disc, so an unknown id still shows something.
void Hud::portrait_disc(Canvas& c, std::string_view id, Vec2 p, float r, Color col, float alpha) {
  c.circle(p, r + 3, INK.with_alpha(alpha));
  c.circle(p, r, col.with_alpha(alpha));
  if (TexturePtr t = _portrait(id)) {
    // The face sits in the portrait's upper middle.
    c.image(t, {p.x - r, p.y - r, 2 * r, 2 * r}, Color(1, 1, 1, alpha), {107, 78, 160, 160});
  } else {
    Ui::trait_icon(c, id, p, 0.2f * r, Color(1, 1, 1, alpha));
  }
}

}  // namespace qv
