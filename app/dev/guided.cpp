// The guided-mode self-checks: the trail run playing itself (or the lobby to
// lobby flow of one run), the training ground's buttons, and the tutorial
// played with taps and a bot (or left alone). Each routine checks, saves its
// pictures and ends on a verdict line.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/dev/dev.hpp"
#include "core/format.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "core/rng.hpp"
#include "game/mini_games.hpp"
#include "game/profile.hpp"
#include "net/trail_net.hpp"
#include "platform/scene/node.hpp"
#include "sim/bot.hpp"
#include "sim/defs.hpp"
#include "sim/sim.hpp"
#include "sim/trail_run.hpp"
#include "text/wordfilter.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_view.hpp"
#include "view/games/minigame.hpp"
#include "view/guided/training.hpp"
#include "view/guided/tutorial.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/menu/menu_yard_api.hpp"
#include "view/trail/trail.hpp"

namespace qv::dev {

// ---- the pure rules -------------------------------------------------------------------

int64_t trail_given(int64_t payout, int cleared) {
  // A payout over the profile's cap for that many cleared stages is cut to the cap, and a negative
  // one becomes 0. With a cap of 100, a payout of 120 gives 100 and one of 80 stays 80. The flow
  // check compares this figure with the coins that were really given.
  return std::max<int64_t>(0, std::min(payout, Profile::trail_cap(1, cleared, false, false)));
}

// Picks the next picture worth taking: the first key, in table order, whose condition holds and
// which is not yet in seen. The caller must add the key to seen, or the same moment comes back on
// the next frame.
std::string trail_moment(const TrailMoment& m, const std::set<std::string, std::less<>>& seen) {
  const bool fight = m.state == "fight";
  const bool last = m.stage == TrailRun::STAGES;
  // A row whose condition fails is an empty string, so the table's order is its priority. In stage
  // 3 at t 2.6 with a live raider, "fight" comes first and "raid" on a later call. A mode is its
  // own key, so two modes get two pictures.
  const std::string rows[] = {
      m.state == "boon" ? "boon" : "",
      m.state == "camp" ? "camp" : "",
      m.state == "down" ? "down" : "",
      fight && m.stage == 3 && m.t > 2.5 ? "fight" : "",
      fight && m.stage == TrailRun::CAGE_STAGE && m.t > 0.5 ? "cage" : "",
      fight && m.raider && m.t > 2.0 ? "raid" : "",
      fight && last && m.t > 4.0 ? "boss" : "",
      fight && m.stage == 5 && m.t > 2.2 ? "danger" : "",
      fight && !m.mode.empty() && m.t > 1.6 ? m.mode : "",
      fight && m.stage == 8 && m.t > 1.2 ? "elite" : "",
      m.state == "intro" && last && m.t > 1.0 ? "card" : "",
      m.fury ? "fury" : "",
      fight && m.stage == 17 && m.t > 3.0 ? "late" : "",
  };
  // The empty test has to stay: seen never holds "", so a failed row would otherwise be returned
  // as if it were a new key and hide the rows below it.
  for (const std::string& key : rows)
    if (!key.empty() && !seen.count(key)) return key;
  // An empty key means nothing new to show, and the caller then plays on without a still.
  return "";
}

// The name that heads the verdict line, taken from the flags. The tests run in order, so
// --tutorialtest wins over the others, and --idle or --flow count only beside their own mode. The
// views point at literals and so outlive the call.
std::string_view guided_name(const std::vector<std::string>& args) {
  auto has = [&](std::string_view w) { return std::find(args.begin(), args.end(), w) != args.end(); };
  if (has("--tutorialtest")) return has("--idle") ? "TUTORIAL IDLE" : "TUTORIAL";
  if (has("--trainingtest")) return "TRAINING";
  if (has("--trailtest")) return has("--flow") ? "TRAIL FLOW" : "TRAIL";
  return "";
}

namespace {

// The match view keeps its guide in one slot, tutorial, whichever mode runs. The cast gives null
// for an empty slot or another mode's guide, so a null result also tells the loops that the run
// has left the screen.
Trail* trail_of(MatchView* mv) { return mv ? dynamic_cast<Trail*>(mv->tutorial.get()) : nullptr; }
Hud* hud_of(MatchView* mv) { return mv ? dynamic_cast<Hud*>(mv->hud.get()) : nullptr; }
Vec2 centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// Reads a whole number from a flag. A missing or empty value gives the fallback silently, while a
// malformed one such as "12x" gives it with a log line.
int int_arg(App& app, std::string_view flag, int fallback) {
  const std::string v = app._arg_value(flag);
  if (v.empty()) return fallback;
  char* end = nullptr;
  const long n = std::strtol(v.c_str(), &end, 10);
  // If end has not moved there were no digits; if it stops before the terminator something follows
  // the number. Both count as malformed.
  if (end == v.c_str() || *end != '\0') {
    log::line("DEV", std::string(flag) + "=" + v.substr(0, 20) + " is not a whole number; " + std::to_string(fallback) +
                         " is used");
    return fallback;
  }
  // The clamp works on the long, before the cast, so a huge value cannot wrap when narrowed:
  // 250000 becomes 100000. Callers narrow the range further where they need to.
  return int(std::clamp<long>(n, -100000, 100000));
}

// The trail and training checks' player: the defaults, past the tutorial, named.
void fresh_player() {
  // The tutorial check must not call this: it expects an empty name and reads tutorial_done as a
  // result of its own run, and both are filled in here.
  sample_save();
  Profile::data["tutorial_done"] = true;
  Profile::data["intro_seen"] = true;
  Profile::data["name"] = "قائد";
}

int64_t coins_now() { return json_int(Profile::data, "coins"); }

// Lists the live monsters for the log lines, as "boss@3,-2" or, with state, "boss@3,-2 hp40 st1".
// Null and dead entries are skipped, and an empty list reads "none".
std::string live_monsters(const Sim& sim, bool with_state) {
  std::string out;
  for (const auto& m : sim.monsters) {
    if (!m || !m->alive) continue;
    if (!out.empty()) out += " ";
    out += with_state ? qv::format("%s@%d,%d hp%d st%d", m->def_id, int(std::lround(m->pos.x)),
                                   int(std::lround(m->pos.y)), int(std::lround(m->hp)), m->state)
                      : qv::format("%s@%d,%d", m->def_id, int(std::lround(m->pos.x)), int(std::lround(m->pos.y)));
  }
  return out.empty() ? "none" : out;
}

// Holds the run's speed at 4 in the states that fight.
void hold_speed(MatchView& mv, const TrailRun& r) {
  // Speed 0 is left alone because it is the pause used while a still is taken. The 3.9 is a margin
  // below 4.0, so a speed already there is not written again.
  if ((r.state == "fight" || r.state == "intro" || r.state == "loot") && mv.speed > 0.0 && mv.speed < 3.9)
    mv.speed = 4.0;
}

// The trail screen and its run each have a cfg, so the flag is written to both; changing one alone
// would leave them in disagreement.
void set_auto(Trail& tr, bool on) {
  tr.cfg["auto"] = on;
  tr.run->cfg["auto"] = on;
}

// Builds the run's settings from the flags, with chapter 1 and the captive "saqqar" when those are
// not given. The raider is fixed, so runs with the same flags meet the same one.
Json trail_config(App& app) {
  Json cfg = Json::object();
  cfg["chapter"] = int_arg(app, "--chapter", 1);
  cfg["auto"] = true;
  cfg["auto_finish"] = false;
  cfg["daily"] = app._arg_value("--daily");
  const std::string captive = app._arg_value("--captive");
  cfg["captive"] = captive.empty() ? "saqqar" : captive;
  cfg["raider"] = Json{{"name", "ذيب٧٧"},
                       {"units", Json::array({Json::array({"sayyaf", true}), Json::array({"rami", false}),
                                              Json::array({"rami", false}), Json::array({"faris", false})})},
                       {"level", 3}};
  if (app._has("--practice")) cfg["practice"] = true;
  // A start above 0 also brings a ready squad of eleven, three each of three kinds and two single
  // fighters. With 0 or less, both keys are left out.
  if (const int start = int_arg(app, "--start", 0); start > 0) {
    cfg["start"] = start;
    cfg["squad"] = Json::array({"sayyaf", "sayyaf", "sayyaf", "rami", "rami", "rami", "faris", "faris", "faris",
                                "hakeem", "rammah"});
  }
  return cfg;
}

// Gives the squad's blessings as "id:count" pairs joined by commas, such as "twin:1". Counts of 0
// or less are dropped, and "none" stands for an empty list.
std::string blessings(const Sim::Squad& s) {
  std::string out;
  for (const auto& [id, n] : s.bless) {
    if (n <= 0) continue;
    if (!out.empty()) out += ",";
    out += qv::format("%s:%d", id, n);
  }
  return out.empty() ? "none" : out;
}

// True when at least one living fighter is unfused. The --twin option asks this before it puts the
// twin blessing on offer.
bool has_twin_target(const Sim::Squad& s) {
  for (const auto& u : s.units)
    if (u && u->alive && !u->fused) return true;
  return false;
}

}  // namespace

// ---- trail --------------------------------------------------------------------------------

namespace {

// Follows one run from the lobby and back: picker, trail page, run, payout, trail page again. It
// relies on run_trailtest having set the seed, the frame length and the fresh player, and it ends
// the program itself.
Task trail_flow(App& app, Harness& h) {
  // The login is marked claimed before the menu is shown, so the lobby opens on a record with
  // nothing left to claim there.
  Profile::ensure_daily();
  Profile::data["login"]["claimed"] = true;
  app._show_menu();
  co_await h._frames(20);
  // The balance is read before the run starts; the difference from it at the end is what the
  // player was really paid.
  const int64_t before = coins_now();
  // The lobby is fetched again after each wait and tested, since the screen may have changed while
  // frames went by.
  if (MenuUi* ui = app._lobby_ui()) h._tap(centre(ui->battle._chip_rect()));
  co_await h._frames(30);
  if (MenuUi* ui = app._lobby_ui()) h._tap(centre(ui->battle._battle_row_rect(0)));
  co_await h._frames(30);
  MenuUi* ui = app._lobby_ui();
  h._check(ui && ui->_panel == "trail", "the battle picker's first row opens the trail page");
  if (ui) ui->trail._start_trail(false);
  // Gives the battle screen up to 200 frames, about 6.7 s at this step, and stops as soon as the
  // trail is there. Running out is reported by the check below.
  for (int i = 0; i < 200 && !trail_of(app._battle()); ++i) co_await h._frames(1);
  MatchView* mv = app._battle();
  Trail* tr = trail_of(mv);
  h._check(tr != nullptr, "the page's start button opens a trail run on the battle screen");
  if (!tr) {
    h.quit(h.verdict(guided_name(app._args)));
    co_return;
  }
  set_auto(*tr, true);
  // The match view has trail settings of its own, beside the two that set_auto writes, so the flag
  // is set there as well.
  mv->trail["auto"] = true;
  mv->speed = 4.0;
  // Both pointers are fetched anew on each pass, because a frame may replace the battle screen.
  // The frame limit ends a run that never reaches its end state.
  for (int f = 0; f < 40000; ++f) {
    mv = app._battle();
    tr = trail_of(mv);
    if (!tr || tr->state() == "end") break;
    hold_speed(*mv, *tr->run);
    // From stage 5 on, the first fight is given up, which bounds the run's length. The checks
    // below take the cleared count from the result, so they do not depend on how far it came.
    if (tr->stage() > 4 && tr->state() == "fight") tr->press("quit");
    co_await h._frames(1);
  }
  mv = app._battle();
  tr = trail_of(mv);
  // The result is copied out before finish(), as that call starts the way back to the lobby and
  // the run may be gone afterwards.
  const Json result = tr ? tr->result() : Json::object();
  const int cleared = int(json_int(result, "cleared"));
  const int64_t want = trail_given(json_int(result, "payout"), cleared);
  if (tr) tr->finish();
  // Waits for three things together: the lobby, a filled TrailNet::given and the trail page.
  // Reading the coins earlier could compare a payment that has not arrived. After 400 frames it
  // goes on, and the checks decide.
  for (int i = 0; i < 400; ++i) {
    ui = app._lobby_ui();
    if (ui && !TrailNet::given.empty() && ui->_panel == "trail") break;
    co_await h._frames(1);
  }
  co_await h._frames(40);
  co_await h._save("trail_back.png");
  ui = app._lobby_ui();
  const int64_t given = json_int(TrailNet::given, "coins");
  h.line(qv::format("TRAIL flow: outcome %s, cleared %d, payout %d, given %d, coins %d -> %d",
                    json_str(result, "outcome"), cleared, int(json_int(result, "payout")), int(given), int(before),
                    int(coins_now())));
  // Two equalities are tested: the coins given match the capped payout, and the balance rose by
  // that same amount. A payment reported but not booked, or booked twice, fails the second.
  h._check(ui && given == want && coins_now() - before == given,
           qv::format("back in the lobby the run's coins are the player's (%d for %d stages)", int(given), cleared));
  const Json& rec = Profile::trail();
  // The count of exactly one run holds because the player was made fresh at the start; a second
  // run in this flow would break it.
  h._check(json_int(rec, "runs") == 1 && json_int(rec, "pass") == cleared && ui && ui->_panel == "trail",
           qv::format("the trail record counts one run and its %d stages as pass points, on the trail page", cleared));
  h.quit(h.verdict(guided_name(app._args)));
}

}  // namespace

// Plays a trail run on its own settings, or hands over to the lobby flow. The main loop steps one
// frame at a time, stops the run for a still when trail_moment names a new one, and judges the
// outcome at the end.
Task run_trailtest(App& app, Harness& h) {
  // The same run on any machine: the seeds from one number, frames of one length.
  Rng::unseeded().seed(4242);
  h.fixed_step = 1.0 / 30.0;
  fresh_player();
  // Its verdict reads the run's record and screens, never pixels.
  lowest_quality();
  for (const char* id : {"faris", "rammah", "hakeem"}) Profile::unlock(id);
  // The level is forced into the valid range: --level=0 plays at 1, and anything too high plays at
  // the maximum.
  const int level = std::clamp(int_arg(app, "--level", 4), 1, Defs::MAX_LEVEL);
  // This comes after the unlocks, so that the three fighters just opened get the level too.
  // Entries that are not objects are passed over.
  for (auto& [id, f] : Profile::data["fighters"].items())
    if (f.is_object()) f["level"] = level;
  if (app._has("--flow")) {
    co_await trail_flow(app, h);
    co_return;
  }
  const int stages = int_arg(app, "--stages", 99);
  const bool twin = app._has("--twin");
  const Json cfg = trail_config(app);
  app._open_trail(cfg);
  co_await h._frames(10);
  MatchView* mv = app._battle();
  Trail* tr = trail_of(mv);
  h._check(tr && mv->sim && mv->sim->squads.size() == 1 && mv->sim->chests.empty(),
           "the trail opens with the squad alone in its arena");
  // Without a trail and a sim there is nothing to step, so the verdict is given here with the
  // failed check above in it.
  if (!tr || !mv->sim) {
    h.quit(h.verdict(guided_name(app._args)));
    co_return;
  }
  mv->speed = 4.0;
  int highest = 0;
  bool offered = false, twinned = false;
  std::set<std::string, std::less<>> seen;
  for (int f = 0; f < 60000; ++f) {
    mv = app._battle();
    tr = trail_of(mv);
    if (!tr || !mv->sim || tr->state() == "end") break;
    TrailRun& r = *tr->run;
    hold_speed(*mv, r);
    highest = std::max(highest, r.stage);
    // With --twin, the first offer has its third boon replaced by the twin blessing, provided
    // there are at least three boons and a living unfused fighter to receive it.
    if (r.state == "boon") {
      offered = true;
      if (twin && !twinned && r.boons.size() >= 3 && has_twin_target(r.me())) r.boons[2] = {"bless", "twin"};
      twinned = true;
    }
    // A progress line each 900 passes, which is 30 s of stepped frames, shows where a run hangs if
    // it does not end.
    if (f % 900 == 0) {
      const Sim::Squad& me = r.me();
      h.line(qv::format("TRAILSTAT stage %d %s t%.0f units %d at %d,%d alive %s speed %.1f waves %d coming %d foes %s",
                        r.stage, r.state, r.state_t, int(me.units.size()), int(std::lround(me.pos.x)),
                        int(std::lround(me.pos.y)), me.alive ? "true" : "false", mv->speed, int(r.waves.size()),
                        int(r.coming.size()), live_monsters(*mv->sim, true)));
    }
    // A negative raider index means there is none, and looking it up must be avoided. A raider
    // that has fallen counts as absent for the moments.
    const Sim::Squad* raider = r.raider >= 0 ? mv->sim->squad(r.raider) : nullptr;
    const TrailMoment now{r.state, r.stage, r.state_t, raider && raider->alive, r.mode, r.furious()};
    // The key goes into seen before the still is taken, so the moment cannot be chosen again when
    // the loop resumes.
    if (const std::string key = trail_moment(now, seen); !key.empty()) {
      seen.insert(key);
      // The speed is remembered, then auto play and the match are halted, so that the scene does
      // not move on during the 24 frames before the picture.
      const double speed = mv->speed;
      set_auto(*tr, false);
      mv->speed = 0.0;
      co_await h._frames(24);
      co_await h._save("trail_" + key + ".png");
      mv = app._battle();
      // Auto and speed are restored on the screen as it is now, not through the old pointer, since
      // the waits may have replaced it.
      if (Trail* back = trail_of(mv)) {
        set_auto(*back, true);
        mv->speed = speed;
      }
      // Starts the pass again because r and the state read from it date from before the waits.
      continue;
    }
    // The limit lets the run finish its last allowed stage: with --stages=4 it is given up when
    // the fight of stage 5 is on.
    if (r.stage > stages && r.state == "fight") tr->press("quit");
    co_await h._frames(1);
  }
  co_await h._frames(70);
  co_await h._save("trail_end.png");
  mv = app._battle();
  tr = trail_of(mv);
  // If the trail is gone, the result is an empty object; the payout then reads as the default -1
  // in the last check, which fails.
  const Json res = tr ? tr->result() : Json::object();
  const Sim::Squad* me = tr ? &tr->run->me() : nullptr;
  h.line(qv::format(
      "TRAIL chapter %d: outcome %s, stage %d, cleared %d, bag %d, payout %d, kills %d, seconds %d, rescued %s, raid "
      "%s, revived %s, units %d, bless %s",
      int(json_int(res, "chapter", 1)), json_str(res, "outcome"), int(json_int(res, "stage")),
      int(json_int(res, "cleared")), int(json_int(res, "bag")), int(json_int(res, "payout")),
      int(json_int(res, "kills")), int(json_int(res, "seconds")), json_bool(res, "rescued") ? "true" : "false",
      json_bool(res, "raid_won") ? "true" : "false", json_bool(res, "revived") ? "true" : "false",
      me ? int(me->units.size()) : 0, me ? blessings(*me) : std::string("none")));
  // The run must get as far as stage 3. Starting from stage 1, --stages=1 gives up in stage 2, so
  // this check needs a limit of 2 or more.
  h._check(highest >= 3 && offered, qv::format("stages are cleared and boons are offered (reached stage %d)", highest));
  h._check(tr && json_int(res, "payout", -1) >= 0 && !json_str(res, "outcome").empty(),
           "the run ends with an outcome and a payout of at least 0");
  h.quit(h.verdict(guided_name(app._args)));
}

// ---- training -----------------------------------------------------------------------------

namespace {

Training* training_of(MatchView* mv) { return mv ? dynamic_cast<Training*>(mv->tutorial.get()) : nullptr; }

// Taps the training button of that key; false when there is none.
bool press_button(Harness& h, const Training& t, std::string_view key) {
  // Takes the rectangle from the screen's own button list and taps its centre, so the check goes
  // through the same input as a finger and follows the layout when it moves.
  for (const Training::Button& b : t.buttons())
    if (b.key == key) {
      h._tap(centre(b.rect));
      return true;
    }
  return false;
}

// Counts the living, unfused fighters of one kind, the ones that can still go into a fusion.
int loose_of(const Sim::Squad& s, std::string_view id) {
  int n = 0;
  for (const auto& u : s.units)
    if (u && u->alive && !u->fused && u->def_id == id) ++n;
  return n;
}

}  // namespace

// Works through the training ground's buttons in one session. The steps build on each other's
// squad, coins and monsters, so their order matters: the add and fusion checks, for example, count
// on the reset before them.
Task run_trainingtest(App& app, Harness& h) {
  Rng::unseeded().seed(4242);
  h.fixed_step = 1.0 / 30.0;
  fresh_player();
  lowest_quality();  // it judges the steps, never pixels
  std::string id = app._arg_value("--fighter");
  if (id.empty()) id = "sayyaf";
  if (!Defs::UNITS.has(id)) {
    h._check(false, "--fighter=" + id.substr(0, 40) + " names a fighter");
    h.quit(h.verdict(guided_name(app._args)));
    co_return;
  }
  const UnitDef& def = *Defs::UNITS.find(id);
  // A kind that names no joining coins counts as 0, and the coin checks below are all reckoned
  // from this value.
  const int join = def.join_coins.value_or(0);
  Profile::unlock(id);
  std::string locked;
  {
    // Looks for the first kind in the table that the player has not unlocked. The fighter under
    // test was unlocked just before, so it cannot be the one found.
    const std::vector<std::string> open = Profile::unlocked_ids();
    for (const UnitDef& u : Defs::UNITS)
      if (std::find(open.begin(), open.end(), u.id) == open.end()) {
        locked = std::string(u.id);
        break;
      }
  }
  app._show_menu();
  co_await h._frames(10);
  if (MenuUi* ui = app._lobby_ui()) ui->fighters._open_fighter(id);
  co_await h._wait(0.9);
  co_await h._save("training_page.png");
  app._open_training(locked);
  co_await h._frames(4);
  h._check(app._lobby_ui() != nullptr, "a locked fighter's training opens nothing: the lobby stays");
  // The lobby's signal is sent directly, which tests the link from the lobby to the training
  // ground without depending on where its button sits.
  if (MenuYardApi* yard = app._lobby()) yard->training.emit(id);
  co_await h._frames(12);
  MatchView* mv = app._battle();
  Training* t = training_of(mv);
  h._check(t != nullptr && mv->sim, "the lobby's training signal opens the training ground");
  if (!t || !mv->sim || !mv->me()) {
    h.quit(h.verdict(guided_name(app._args)));
    co_return;
  }
  // The sim, the squad and the hud are held across all the waits that follow. No step before the
  // exit button may leave this screen, or they would dangle.
  Sim& sim = *mv->sim;
  Sim::Squad* me = mv->me();
  Hud* hud = hud_of(mv);
  const Vec2 size = t->size();
  auto units_of = [&] { return int(me->units.size()); };

  // 1-3
  h._check(sim.squads.size() == 1 && units_of() == 1 && me->units[0]->def_id == id && t->foes() == 0,
           "one squad, one fighter of the kind asked for, no monsters");
  h._check(sim.chests.size() == 2, "two chests stand in the arena");
  h._check(me->coins == join, qv::format("he comes with the coins his kind joins with (%d)", join));
  // 4
  press_button(h, *t, "coins");
  co_await h._frames(3);
  h._check(me->coins == join + 10, "the coins button gives ten coins");
  // 5
  if (def.power.kind == "discount") {
    // The full price is read first, as it is the measure for the cut one. The cooldown is then set
    // to 0 so that the power can be used at once.
    const int price = sim.price_for(*me);
    me->power_cd = 0.0;
    sim.use_power(mv->player, me->pos);
    const int cut = sim.price_for(*me);
    h._check(cut < price, qv::format("the merchant's power cuts the chest's price (%d -> %d)", price, cut));
    co_await h._wait(0.6);
    co_await h._save("training_chest.png");
  }
  // 6
  {
    const int coins = me->coins;
    // Puts the squad 1.2 to the left of the chest and 0.8 beside it, about 1.44 units from its
    // centre, and leaves the purchase to the sim. The coins are read before this, since the check
    // needs them to fall.
    if (!sim.chests.empty()) me->pos = sim.chests[0].pos + Vec2(-1.2f, 0.8f);
    co_await h._frames(8);
    h._check(me->pending.has_value() && me->coins < coins, "walking onto a chest buys it: a card choice comes up");
    co_await h._wait(0.7);
    co_await h._save("training_cards.png");
  }
  // 7
  if (hud) h._tap(centre(hud->_card_rect(0)));
  co_await h._frames(6);
  h._check(!me->pending && units_of() == 2, "taking the first card adds a second fighter");
  // 8
  press_button(h, *t, "reset");
  co_await h._frames(6);
  // The squad is moved to a fixed spot, so the steps after this do not start from beside the
  // chest.
  me->pos = Vec2(0.0f, 2.0f);
  co_await h._frames(4);
  h._check(!mv->record, "the training ground records no match");
  // 9
  co_await h._wait(0.6);
  press_button(h, *t, "pack");
  co_await h._frames(6);
  h._check(t->foes() == 8, qv::format("the pack button calls eight monsters (%d live)", t->foes()));
  co_await h._wait(0.8);
  co_await h._save("training_pack.png");
  // 10-12
  press_button(h, *t, "add");
  co_await h._frames(4);
  h._check(units_of() == 2 && loose_of(*me, id) == 2, "the add button gives a second copy, both unfused");
  // The reset left one fighter with his own coins and the added copy brings the same again: with 5
  // joining coins the total must be 10. Coins from the earlier button or chest would show up here.
  h._check(me->coins == 2 * join, qv::format("each copy comes with its coins (%d)", me->coins));
  press_button(h, *t, "add");
  co_await h._frames(6);
  // One fighter from the reset plus two added copies make three, and the squad must then count a
  // single fused unit.
  h._check(units_of() == 1 && me->units[0]->fused, "a third copy fuses the three into one");
  // 13
  press_button(h, *t, "fire");
  co_await h._frames(3);
  h._check(me->spell == "fire", "the fire button puts the fire spell in hand");
  // 14
  {
    // Puts a finger down near the lower left and drags it 95 to the left, which works the movement
    // stick as a player would.
    const Vec2 from{260.0f, size.y - 220.0f};
    h._touch(0, from, true);
    co_await h._frames(1);
    h._drag(0, from + Vec2(-95.0f, -14.0f));
    bool held = true;
    mv->speed = 3.0;
    // Runs until the first of the eight monsters falls or 2400 frames pass. The stick is let go
    // once the squad is left of x -3, so it stands and fights instead of walking on.
    for (int f = 0; f < 2400 && t->foes() == 8; ++f) {
      if (held && me->pos.x < -3.0f) {
        h._touch(0, from + Vec2(-95.0f, -14.0f), false);
        held = false;
      }
      co_await h._frames(1);
    }
    // If the squad never got past x -3 the finger is still down; it is lifted here, so it cannot
    // steer the squad during the later steps.
    if (held) h._touch(0, from + Vec2(-95.0f, -14.0f), false);
    mv->speed = 1.0;
    const Vec2 stick = hud ? hud->move_dir() : Vec2{};
    h._check(t->foes() < 8,
             qv::format("walking up to them, the squad fights and they fall (%d left; squad at %d,%d with %d units, "
                        "alive %s, stick %.2f,%.2f, foes %s)",
                        t->foes(), int(std::lround(me->pos.x)), int(std::lround(me->pos.y)), units_of(),
                        me->alive ? "true" : "false", stick.x, stick.y, live_monsters(sim, false)));
  }
  // 15-17
  press_button(h, *t, "boss");
  co_await h._frames(6);
  {
    bool boss = false;
    // Searches for a living boss by its id, because the foe count may still include monsters left
    // from the pack.
    for (const auto& m : sim.monsters)
      if (m && m->alive && m->def_id == "boss") boss = true;
    h._check(boss, "the boss button calls the boss");
  }
  co_await h._wait(1.2);
  co_await h._save("training_boss.png");
  press_button(h, *t, "clear");
  co_await h._frames(6);
  h._check(t->foes() == 0, "the clear button leaves no enemy");
  press_button(h, *t, "reset");
  co_await h._frames(6);
  h._check(units_of() == 1 && !me->units[0]->fused && me->spell.empty(),
           "the reset button brings back one unfused fighter and no spell");
  // 18
  {
    // The time left is measured before the half second wait. More than 60 s must remain even after
    // all the steps above.
    const double left = sim.match_time - sim.time;
    co_await h._wait(0.5);
    h._check(!sim.over && left > 60.0, qv::format("the clock does not run out (%.0f s)", left));
  }
  // 19
  press_button(h, *t, "exit");
  co_await h._frames(10);
  MenuUi* ui = app._lobby_ui();
  h._check(ui && ui->_panel == "fighter" && ui->_fighter_id == id, "the exit button goes back to the fighter's page");
  // 20-21
  if (MenuYardApi* yard = app._lobby()) yard->minigame.emit(MiniGames::today());
  co_await h._wait(1.5);
  MiniGame* game = dynamic_cast<MiniGame*>(app._screen.get());
  h._check(game != nullptr, qv::format("the lobby opens today's minigame (%s)", MiniGames::today()));
  // The end of the game is signalled by hand, so the way back to the lobby is tested without
  // playing a round.
  if (game) game->finished.emit();
  co_await h._wait(1.5);
  ui = app._lobby_ui();
  h._check(ui && ui->_panel == "daily", "a finished daily minigame goes back to the lobby's daily page");
  h.quit(h.verdict(guided_name(app._args)));
}

// ---- tutorial ------------------------------------------------------------------------------

namespace {

// Asks for the match's tutorial flag as well as the type of its guide; either one missing gives
// null.
Tutorial* tutorial_of(MatchView* mv) {
  return mv && mv->is_tutorial ? dynamic_cast<Tutorial*>(mv->tutorial.get()) : nullptr;
}

// What the tutorial shows: its picture, else its note, else "".
std::string on_screen(const Tutorial& t) {
  // A picture goes before a note when both are set. The result doubles as a file name and as an
  // entry of the expected order: the card "goal" gives "card_goal".
  if (t.show > 0.0) return "card_" + t.card;
  if (t.note) return "note_" + t.note->first;
  return "";
}

std::string joined(const std::vector<std::string>& v, std::string_view sep = ", ") {
  std::string out;
  for (const std::string& s : v) {
    if (!out.empty()) out += sep;
    out += s;
  }
  return out;
}

// Gives no input at all and waits for the tutorial to carry itself to its last step, at six times
// the speed. It notes when each step name is first met, so a failure shows how far it came.
Task tutorial_idle(App& app, Harness& h) {
  SceneTree::set_time_scale(6.0);
  std::vector<std::string> met;
  std::string clocks;
  int frames = 0;
  for (;;) {
    Tutorial* t = tutorial_of(app._battle());
    // Ends when the tutorial is gone, done, or has run 500 s by its own clock. The last case
    // leaves a step other than DONE, which the final check reports.
    if (!t || t->step == Tutorial::DONE || t->clock >= 500.0) break;
    const std::string n = t->name();
    if (std::find(met.begin(), met.end(), n) == met.end()) {
      met.push_back(n);
      clocks += qv::format("%s%s %.1f", clocks.empty() ? "" : ", ", n, std::round(t->clock * 10.0) / 10.0);
      // For these three steps time goes back to normal until the step is 1.2 s old, so the picture
      // shows it settled. The inner loop gives up if the step changes or 600 frames pass.
      if (n == "fight" || n == "fuse" || n == "gems") {
        SceneTree::set_time_scale(1.0);
        for (int i = 0; i < 600; ++i) {
          Tutorial* now = tutorial_of(app._battle());
          if (!now || now->name() != n || now->age >= 1.2) break;
          co_await h._frames(1);
        }
        co_await h._save("tutorial_idle_" + n + ".png");
        SceneTree::set_time_scale(6.0);
        // The tutorial must be fetched again after those waits, so the rest of this pass is
        // skipped.
        continue;
      }
    }
    if (frames % 300 == 0) {
      const Sim::Squad* me = app._battle() ? app._battle()->me() : nullptr;
      if (me)
        h.line(qv::format("IDLESTAT %s clock %.1f idle %.1f helping %s squad %.1f,%.1f dir %.2f,%.2f", n, t->clock,
                          t->idle, t->helping ? "true" : "false", me->pos.x, me->pos.y, t->auto_dir.x, t->auto_dir.y));
    }
    ++frames;
    co_await h._frames(1);
  }
  SceneTree::set_time_scale(1.0);
  MatchView* mv = app._battle();
  Tutorial* t = tutorial_of(mv);
  const Sim::Squad* me = mv ? mv->me() : nullptr;
  std::string units;
  if (me)
    for (const auto& u : me->units)
      if (u && u->alive) units += (units.empty() ? "" : " ") + u->def_id + (u->fused ? "*" : "");
  const std::string reached = t ? t->name() : "none";
  // Printed just for a tutorial that stopped short while its squad still exists; t and me both
  // being set also means mv is valid here.
  if (t && me && t->step != Tutorial::DONE) {
    // Where a stuck step stands: what the squad has and what it walks to.
    std::string chests;
    for (const Sim::Chest& c : mv->sim->chests)
      chests += qv::format("%s%d,%d%s", chests.empty() ? "" : " ", int(std::lround(c.pos.x)), int(std::lround(c.pos.y)),
                           c.ready ? " ready" : "");
    const std::optional<Vec2> goal = t->goal();
    h.line(qv::format("TUTORIAL idle stuck: squad at %d,%d, coins %d for a price of %d, chests %s, goal %s", int(std::lround(me->pos.x)),
                      int(std::lround(me->pos.y)), me->coins, mv->sim->price_for(*me), chests.empty() ? "none" : chests,
                      goal ? qv::format("%d,%d", int(std::lround(goal->x)), int(std::lround(goal->y))) : std::string("none")));
  }
  h._check(t && t->step == Tutorial::DONE,
           qv::format("left alone, the tutorial still gets through every step (reached '%s': %s; frames %d, idle "
                      "%.1f, helping %s, pending %s, fusions %d, picks %d, units %s)",
                      reached, clocks, frames, t ? t->idle : 0.0, t && t->helping ? "true" : "false",
                      me && me->pending ? joined(me->pending->options, "/") : std::string("none"),
                      me ? me->stat_fusions : 0, t ? t->_fuse_picks : 0, units.empty() ? "none" : units));
  h.quit(h.verdict(guided_name(app._args)));
}

}  // namespace

// Plays the first match as a new player would, then the naming in the lobby and the start of a
// plain match. A bot walks the squad between lessons, while the cards, pictures and panels are
// handled by taps.
Task run_tutorialtest(App& app, Harness& h) {
  Rng::unseeded().seed(4242);
  h.fixed_step = 1.0 / 30.0;
  const bool idle = app._has("--idle");
  // Left alone, the run is judged by its steps; the guided run's cards are
  // looked at, so they keep the save's quality.
  if (idle) lowest_quality();
  // The flag has to be set before the match starts, and it stays on until the last step, which
  // clears it to get a plain match.
  app._force_tutorial = true;
  app._start_match();
  co_await h._frames(10);
  MatchView* mv = app._battle();
  Tutorial* t = tutorial_of(mv);
  h._check(t && mv->sim && mv->sim->squads.size() == 1, "the tutorial match holds the player's squad alone");
  h._check(t && t->name() == "pick", "it begins with the first pick");
  if (!t || !mv->sim || !mv->me()) {
    h.quit(h.verdict(guided_name(app._args)));
    co_return;
  }
  if (idle) {
    co_await tutorial_idle(app, h);
    co_return;
  }
  Hud* hud = hud_of(mv);
  const Vec2 size = t->size();
  const Vec2 mid = size * 0.5f;
  // This one point serves twice: tapping it puts away the opening pictures, and later it picks the
  // middle card. That is how the check can prove that the early taps chose nothing.
  const Vec2 card = hud ? centre(hud->_card_rect(1)) : mid;
  // 3-4
  std::vector<std::string> seen;
  // At most twelve rounds of wait, picture and tap while the tutorial is busy. A thing still
  // showing after a tap is tapped again but not listed twice.
  for (int i = 0; i < 12 && t->busy(); ++i) {
    co_await h._wait(1.1);
    // The assignment fetches the tutorial afresh after the wait; if it is null the loop ends and
    // the check below reports it.
    if (!(t = tutorial_of(app._battle()))) break;
    if (const std::string thing = on_screen(*t);
        !thing.empty() && std::find(seen.begin(), seen.end(), thing) == seen.end()) {
      seen.push_back(thing);
      co_await h._save("tutorial_" + thing + ".png");
    }
    h._tap(card);
    co_await h._frames(4);
    if (!(t = tutorial_of(app._battle()))) break;
  }
  mv = app._battle();
  if (!t || !mv || !mv->me()) {
    h._check(false, "the tutorial match is still on the screen after its first pictures");
    h.quit(h.verdict(guided_name(app._args)));
    co_return;
  }
  Sim::Squad* me = mv->me();
  const std::vector<std::string> want = {"card_goal", "card_squad", "note_art", "note_trait", "note_power"};
  // The vectors are compared whole, so a missing, extra or misplaced lesson fails. The squad must
  // also not have started yet.
  h._check(seen == want && !me->started,
           "before the first pick: the aim, the squad, then the card's parts one at a time, and no pick made by "
           "those taps (" + joined(seen) + ")");
  // 5
  co_await h._save("tutorial_pick.png");
  h._tap(card);
  co_await h._frames(6);
  h._check(t->name() == "move", "the middle card is the first pick; the step is now to move");
  h._check(t->show > 0.0 && hud && !hud->_has("power") && !hud->_has("spell") && !hud->_has("turbo"),
           "a lesson picture shows, and no power, spell or turbo button yet");
  co_await h._wait(0.5);
  co_await h._save("tutorial_card_move.png");
  co_await h._wait(0.5);
  h._tap(mid);
  co_await h._frames(3);
  h._check(t->show <= 0.0, "a tap takes the picture away");
  co_await h._save("tutorial_move.png");
  // 6
  auto add_bot = [&] {
    // A bot brain is added under the player's own index, so it steers the player's squad. It must
    // be taken out again with drop_bot before a part that needs the squad left alone.
    if (!mv->bots) return;
    BotBrain bot(*mv->sim, mv->player, 3);
    mv->bots->push_back(std::move(bot));
  };
  auto drop_bot = [&] {
    if (!mv->bots) return;
    auto& b = *mv->bots;
    // Removes whatever brains carry the player's index and leaves those of other squads in place.
    b.erase(std::remove_if(b.begin(), b.end(), [&](const BotBrain& x) { return x.idx == mv->player; }), b.end());
  };
  add_bot();
  mv->speed = 4.0;
  std::vector<std::string> met;
  for (int f = 0; f < 3600 && t->step != Tutorial::DONE; ++f) {
    const std::string n = t->name();
    if (std::find(met.begin(), met.end(), n) == met.end()) {
      met.push_back(n);
      // At these steps the speed drops to 1, any praise is given time to fade, and the lesson card
      // is pictured and then tapped away.
      if (n == "fight" || n == "chest" || n == "fuse" || n == "gems") {
        mv->speed = 1.0;
        for (int i = 0; i < 600 && t->praise > 0.0; ++i) co_await h._frames(1);
        co_await h._wait(1.0);
        co_await h._save("tutorial_card_" + n + ".png");
        h._tap(mid);
        co_await h._frames(20);
        if (n == "fuse") {
          // The bot is taken away while the note on the stars is awaited, so that it does not play
          // on through the step, and is put back once the note is tapped.
          drop_bot();
          for (int i = 0; i < 600 && !t->note && t->busy(); ++i) co_await h._frames(1);
          co_await h._wait(1.0);
          h._check(t->note && t->note->first == "stars", "the fuse step's note is on the stars");
          co_await h._save("tutorial_note_stars.png");
          h._tap(mid);
          co_await h._frames(6);
          add_bot();
        }
        co_await h._save("tutorial_" + n + ".png");
        mv->speed = 4.0;
        // The step name read at the top may be out of date after all these waits, so the loop
        // reads it again.
        continue;
      }
    }
    // During the fuse step a card choice is answered with the middle card. Trying once in 20
    // frames gives the hud time to react between taps.
    if (n == "fuse" && f % 20 == 0 && hud && hud->_choosing()) h._tap(card);
    co_await h._frames(1);
  }
  // 7
  mv->speed = 1.0;
  // The bot goes before the closing pictures, so the squad is not steered during them.
  drop_bot();
  h._check(t->step == Tutorial::DONE,
           qv::format("every step can be completed (reached '%s', saw %s)", t->name(), joined(met)));
  h._check(me->alive && mv->sim->time <= 50.0 && !mv->sim->over,
           qv::format("the squad is alive, the match young (%.0f s) and not over", mv->sim->time));
  // 8
  co_await h._wait(1.2);
  h._check(t->show > 0.0 && t->card == "rivals", "at the end a picture shows the rivals to come");
  co_await h._save("tutorial_card_rivals.png");
  h._tap(mid);
  co_await h._wait(1.0);
  co_await h._save("tutorial_done.png");
  h._tap(centre(Tutorial::done_rect(size)));
  co_await h._frames(8);
  MenuUi* ui = app._lobby_ui();
  h._check(ui && json_bool(Profile::data, "tutorial_done"), "the done button goes to the lobby, the tutorial marked done");
  // 9
  co_await h._wait(0.6);
  ui = app._lobby_ui();
  h._check(ui && ui->_panel == "name" && ui->_name_edit.visible && json_str(Profile::data, "name").empty(),
           "the lobby asks for a name: the name panel with its field, and no name yet");
  co_await h._save("tutorial_name.png");
  if (!ui) {
    h.quit(h.verdict(guided_name(app._args)));
    co_return;
  }
  // 10
  const std::string refused(WordFilter::EN_WORDS[0]);
  // The word comes from the filter's own list, so the check stays valid when that list changes.
  // Setting the text directly skips the typing but not the confirm button.
  ui->_name_edit.set_text(refused);
  co_await h._frames(2);
  const Vec2 confirm = Harness::_find_hit(*ui, {320, 72});
  h._tap(confirm);
  co_await h._frames(3);
  // The refusal must show in three places: the panel stays open, the profile's name stays empty
  // and an error text is set.
  h._check(ui->_panel == "name" && json_str(Profile::data, "name").empty() && !ui->_ask_error.empty(),
           "a refused word is not taken as a name: the panel stays and says why");
  // 11
  h._tap(Harness::_find_hit(*ui, {60, 64}));
  co_await h._frames(3);
  {
    const std::string offered = ui->_name_edit.text();
    std::vector<size_t> starts;
    // The length is counted in letters, not bytes: an Arabic letter takes two bytes in UTF-8, so a
    // name of three letters would measure 6 by size().
    TextField::letter_starts(offered, starts);
    h._check(int(starts.size()) >= MenuUi::NAME_MIN && WordFilter::is_clean(offered),
             "the suggest button offers a name (" + offered + ")");
  }
  // 12
  const std::string name = "صقر الرمال";
  ui->_name_edit.set_text(name);
  co_await h._frames(2);
  h._tap(Harness::_find_hit(*ui, {320, 72}));
  co_await h._wait(0.5);
  co_await h._save("tutorial_named.png");
  // This second wait lets the lobby move on from the name panel, as the next checks look at the
  // panel that follows it.
  co_await h._wait(1.6);
  ui = app._lobby_ui();
  h._check(ui && json_str(Profile::data, "name") == name && ui->_panel != "name" && !ui->_name_edit.visible,
           "a clean name is taken and the name panel closes");
  // The balance is tested as at least the reward, so coins the player already had do not matter.
  // Either the login or the chest panel may come next.
  h._check(ui && coins_now() >= Tutorial::REWARD_COINS && (ui->_panel == "login" || ui->_panel == "chest"),
           qv::format("the tutorial's coins are paid (%d) and the lobby goes on to the %s panel", int(coins_now()),
                      ui ? ui->_panel : std::string("no")));
  // 13
  app._force_tutorial = false;
  // With the flag cleared, the same call must now open a match without a guide and with the full
  // number of squads.
  app._start_match();
  co_await h._frames(6);
  mv = app._battle();
  h._check(mv && mv->sim && !mv->tutorial && mv->sim->squads.size() == size_t(Defs::SQUAD_COUNT),
           qv::format("the next match is a plain one of %d squads", mv && mv->sim ? int(mv->sim->squads.size()) : 0));
  h.quit(h.verdict(guided_name(app._args)));
}

}  // namespace qv::dev
