// The developer modes built so far: title and film stills, the film's
// self-check and clip, lobby shots, the guided match's self-check, the
// screenshot tour and the performance run. Each is one routine; every
// co_await hands the frame loop back until its wait is over.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "app/app.hpp"
#include "app/dev/dev.hpp"
#include "core/args.hpp"
#include "core/files.hpp"
#include "core/json.hpp"
#include "core/format.hpp"
#include "core/log.hpp"
#include "core/qmath.hpp"
#include "core/rng.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "game/style_rules.hpp"
#include "sim/bot.hpp"
#include "sim/defs.hpp"
#include "sim/sim.hpp"
#include "text/text.hpp"
#include "core/clock.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/scene/visual.hpp"
#include "ui/settings.hpp"
#include "ui/transition.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_view.hpp"
#include "view/film/cutscene.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv::dev {

namespace {

namespace fs = std::filesystem;

// Gives null for a null match view, for one without a HUD, and for one whose HUD is not a Hud, so
// callers test this single result.
Hud* hud_of(MatchView* mv) { return mv ? dynamic_cast<Hud*>(mv->hud.get()) : nullptr; }

// A user folder of its own for a mode that plays with saving on: the
// developer's save is never read or written.
fs::path throwaway_user(Harness& h) {
  // The two draws happen before run_guidedtest seeds the same generator, so naming the folder does
  // not shift the sequence that test depends on.
  const fs::path dir = fs::temp_directory_path() / ("qv_dev_" + std::to_string(Rng::unseeded().randi()) + "_" +
                                                    std::to_string(Rng::unseeded().randi()));
  std::error_code ec;
  fs::create_directories(dir, ec);
  files::set_user_dir(dir);
  // The path is captured by value because the routine's own copy may be gone when this runs. Two
  // self-checks also call drop_folder themselves; a second remove_all on a missing folder simply
  // finds nothing to delete.
  h.at_end.push_back([dir] {
    std::error_code gone;
    fs::remove_all(dir, gone);
  });
  return dir;
}

// The error code overload keeps a failed removal from throwing, and the empty check keeps
// remove_all from being called on no path at all.
void drop_folder(const fs::path& dir) {
  std::error_code ec;
  if (!dir.empty()) fs::remove_all(dir, ec);
}

// Used by the modes that only make pictures. The self-checks that work in their own folder leave
// Profile::enabled on instead, because they test what gets saved.
void quiet_pictures(App& app) {
  Transition::enabled = false;
  Profile::enabled = false;
  app._analytics_off();
  Analytics::enabled = false;
}

// The battle clock of the screen on show (-1 without a battle).
double battle_time(App& app) {
  // The -1 never reaches a target second, so a wait on this clock alone would not end once the
  // battle is gone. That is why the waits below pair it with battle_over, which turns true in that
  // case.
  MatchView* mv = app._battle();
  return mv && mv->sim ? mv->sim->time : -1.0;
}

// A missing match view or simulation counts as over. Waits therefore finish when the screen
// changes under them.
bool battle_over(App& app) {
  MatchView* mv = app._battle();
  return !mv || !mv->sim || mv->sim->over;
}

}  // namespace

// ---- title and film -----------------------------------------------------------------

Task run_titleshot(App& app, Harness& h) {
  quiet_pictures(app);
  sample_save();
  app._show_menu();
  // The title hook may be unset and may also return null; in both cases the shots show the plain
  // menu. The card is added after _show_menu so that it joins the app while the menu is already
  // up.
  if (app.seams.title) {
    if (std::shared_ptr<Node> card = app.seams.title(app._has("--tapstart"))) app.add_child(card);
  }
  co_await h._wait(1.0);
  co_await h._save("title.png");
  // The waits add up: the second still is taken about 1.85 seconds after the card was added, the
  // first at 1.0.
  co_await h._wait(0.85);
  co_await h._save("title_fading.png");
  h.quit(0);
}

Task run_cutsceneshot(App& app, Harness& h) {
  sound_off();
  Transition::enabled = false;
  if (!app._has("--oldfilm")) app._args.push_back("--oldfilm");  // the 3D film
  app._show_cutscene(false);
  constexpr double AT[] = {2.6, 7.6, 12.6, 16.6, 20.4, 23.6};
  for (int i = 0; i < 6; ++i) {
    const double at = AT[i];
    // The wait follows the film's own clock, not elapsed time, so slow frames do not move the
    // stills. It also ends when no film is on show, and the loop then goes on to the next still.
    // The time is captured by value, the app by reference.
    co_await h._until([&app, at] {
      const Film* f = app._film();
      return !f || f->t >= at;
    });
    co_await h._save(qv::format("cutscene_%d.png", i + 1));
  }
  h.quit(0);
}

Task run_cutscenetest(App& app, Harness& h) {
  sound_off();
  Transition::enabled = false;
  app._analytics_off();
  Analytics::enabled = false;
  // A first start as the normal start decides it, in a folder of its own:
  // "remembered" is then the save's own word, and the developer's save is
  // never touched.
  const fs::path dir = throwaway_user(h);
  Profile::enabled = true;
  Profile::data = Json();
  Profile::reset();
  Profile::save();
  // The data is emptied again after the blank profile was written, so nothing that reset() put in
  // memory is still there when the start-up code runs.
  Profile::data = Json();
  lowest_quality();  // the checks read the screens, never pixels
  // The switch has to be among the arguments before _normal_start runs.
  if (!app._has("--notitle")) app._args.push_back("--notitle");
  app._normal_start();
  co_await h._wait(1.6);
  Film* film = app._film();
  // After 1.6 seconds of waiting the film must be past 1.0, which leaves 0.6 seconds for the start
  // itself.
  h._check(film && !film->done && film->t > 1.0, "the opening film plays on the first start");
  auto* cs = dynamic_cast<Cutscene*>(app._screen.get());
  const std::string first = Cutscene::SHOTS[0].caption;
  // A caption counts as present when looking it up gives something other than the key that went
  // in.
  h._check(cs && cs->ui && !first.empty() && T::t(first) != first, "it has captions");
  if (cs) {
    // The button's place depends on the screen width, so the tap is worked out from the live
    // screen. The film pointers read above are not used again after this, since the tap is meant
    // to replace that screen.
    const Rect r = Cutscene::skip_rect(cs->screen.x);
    h._tap({r.x + r.w / 2, r.y + r.h / 2});
  }
  co_await h._wait(0.6);
  {
    MatchView* mv = app._battle();
    const std::optional<std::string> saved = files::read_text(files::user_dir() / "profile.json");
    // Both copies must agree: the flag in memory and the text in profile.json. The text search
    // expects the pair written with no space after the colon, so a change to the JSON layout would
    // fail this check.
    const bool remembered = json_bool(Profile::data, "intro_seen") && saved &&
                            saved->find("\"intro_seen\":true") != std::string::npos;
    h._check(mv && mv->is_tutorial && remembered, "skipping it starts the tutorial match and is remembered");
  }
  app._show_cutscene(false);
  co_await h._frames(2);
  // Jumps to 0.3 seconds before the end; the 0.8 second wait then covers the ending and the change
  // of screen. The max keeps a film that is already further on from being set back.
  if (Film* f = app._film()) f->t = std::max(f->t, Cutscene::LENGTH - 0.3);
  co_await h._wait(0.8);
  {
    MatchView* mv = app._battle();
    h._check(mv && mv->is_tutorial, "left to play, the film ends and the tutorial starts");
  }
  // The verdict is taken first, then the folder goes, then the program is told to quit with that
  // code.
  const int code = h.verdict("CUTSCENE");
  drop_folder(dir);
  h.quit(code);
}

Task run_cutsceneclip(App& app, Harness& h) {
  quiet_pictures(app);
  if (!app._has("--oldfilm")) app._args.push_back("--oldfilm");
  app._show_cutscene(false);
  // The end of the film is seen as the film no longer being on show. The limit is five seconds
  // beyond its length, so a film that never leaves cannot hold the run.
  co_await h._until([&app] { return app._film() == nullptr; }, Cutscene::LENGTH + 5.0);
  h.quit(0);
}

// ---- guided match self-check ------------------------------------------------------------

Task run_guidedtest(App& app, Harness& h) {
  // A player fresh from the tutorial, in a folder of its own with saving on:
  // the developer's save (a veteran's, which gets no guided match) is never read.
  const fs::path dir = throwaway_user(h);
  sound_off();
  Transition::enabled = false;
  app._analytics_off();
  Analytics::enabled = false;
  Profile::enabled = true;
  Profile::data = Json();
  // The sample save comes first and the fields below overwrite parts of it. Saving is already on
  // and pointed at the throwaway folder by then.
  sample_save();
  Profile::data["tutorial_done"] = true;
  Profile::data["intro_seen"] = true;
  Profile::data["name"] = "Tester";
  Profile::save();
  // The same battle and the same frames on any machine: the seeds from 4242
  // (the bot's own), and frames of a fixed length.
  Rng::unseeded().seed(4242);
  // Each frame counts as a tenth of a second whatever the machine's real speed, so 10 frames are
  // one second.
  h.fixed_step = 1.0 / 10.0;
  lowest_quality();  // the checks read the battle and the screens, never pixels
  app._start_match();
  co_await h._frames(1);
  MatchView* mv = app._battle();
  h._check(mv && mv->guided, "a player fresh from the lesson gets the guided match");
  // Asking to quit does not leave this routine, so the co_return is needed to keep the code below
  // from using a missing battle.
  if (!mv || !mv->sim) {
    h.quit(h.verdict("GUIDED"));
    drop_folder(dir);
    co_return;
  }
  // The intro and the countdown skipped the way they end: the bots take
  // their first cards, then the go.
  if (mv->before_go()) {
    mv->_begin_countdown();
    mv->_go();
  }
  co_await h._frames(10);
  // The screen may have been replaced during any wait, so the match view is fetched again after
  // each co_await here rather than kept. The same habit runs through the other modes.
  mv = app._battle();
  if (mv && mv->bots && mv->sim) {
    // This extra brain plays the player's own squad, with the same seed as the run. Its ease is
    // set before it is moved into the list.
    BotBrain bot(*mv->sim, mv->player, 4242);
    bot.ease = 0.3;
    mv->bots->push_back(std::move(bot));
  }
  // A card offer that is already waiting is answered with the first card, through the HUD as a
  // player would.
  if (Hud* hud = hud_of(mv); hud && mv->me() && mv->me()->pending) hud->_choose(0);
  if (mv) mv->speed = 4.0;
  std::map<std::string, double> seen;
  // The map sorts by key, so this list keeps the order in which lessons first appeared. A key is
  // added to both at the same moment, and a lesson shown again changes neither.
  std::vector<std::string> order;
  bool frozen_ok = true, saved = false;
  // The loop normally leaves through the break when the battle ends. The cap of 60000 frames, 6000
  // seconds at the fixed step, stops a battle that never does.
  for (int frame = 0; frame < 60000; ++frame) {
    mv = app._battle();
    if (!mv || !mv->sim || mv->sim->over) break;
    Hud* hud = hud_of(mv);
    // With frames of 0.1 seconds this prints once per 60 seconds of frame time.
    if (frame % 600 == 0)
      h.line(qv::format("GUIDEDSTAT frame %d: battle %.1f s, lessons %d, units %d", frame, mv->sim->time,
                         int(order.size()), mv->me() ? int(mv->me()->units.size()) : 0));
    const double t0 = mv->sim->time;
    const bool showing = hud && hud->lesson.has_value();
    if (showing) {
      const std::string key = hud->lesson->key;
      if (!seen.count(key)) {
        seen[key] = t0;
        order.push_back(key);
      }
      // A lesson is left up until its age reaches 0.9 before it is tapped away. The first one that
      // is not "goal" is photographed instead; the flag is set before the save, so this happens
      // once, and the continue starts over with fresh pointers because saving waits for frames.
      // The tap then follows on a later pass.
      if (hud->lesson->age >= 0.9) {
        if (!saved && key != "goal") {
          saved = true;
          co_await h._save("guided_" + key + ".png");
          continue;
        }
        h._tap({640, 500});
      }
    } else if (hud && mv->me() && mv->me()->pending) {
      hud->_choose(0);
    }
    // Worked out before the frame, because the HUD may be gone after it. Lessons aged 0.3 or less
    // are left out, so the clock may still move while one is arriving.
    const bool old_lesson = showing && hud->lesson->age > 0.3;
    co_await h._frames(1);
    mv = app._battle();
    // The lesson must still be there after the frame, so the frame that closes it is not held
    // against the clock. Comparing the times exactly is right here: a frozen clock is not written
    // to, so even a tiny change means the world moved.
    if (old_lesson && mv && mv->sim && hud_of(mv) && hud_of(mv)->lesson && mv->sim->time != t0) frozen_ok = false;
  }
  if (MatchView* end = app._battle(); end && end->sim && end->me())
    h.line(qv::format("GUIDEDSTAT end: battle %.1f s, squad %s (out at %.0f s), gems %d, lessons %d",
                      end->sim->time, end->me()->alive ? "alive" : "out", end->me()->bust_time, end->me()->gems,
                      int(order.size())));
  std::string list;
  for (const std::string& k : order) {
    if (!list.empty()) list += ", ";
    // Each key in the order list was stored in the map too, so this lookup does not add entries.
    list += qv::format("%s (%.0f)", k, seen[k]);
  }
  h.line("GUIDED lessons seen (at match second): " + list);
  const bool goal = seen.count("goal") > 0;
  // Needs the "goal" lesson and at least five different ones in total, counting that one.
  h._check(goal && order.size() >= 5,
           qv::format("the guided match stops for the new things it meets (%d of 12)", int(order.size())));
  h._check(frozen_ok, "the world stands still while a lesson is on the screen");
  mv = app._battle();
  // Requires the match to be still on show and over, so a loop that ended by the frame cap or by
  // losing the screen fails here.
  const bool calm = mv && mv->sim && mv->sim->over && mv->map_name == "oasis" && mv->mod.empty() &&
                    mv->sim->squads.size() == 6;
  h._check(calm, "it is played to the end on calm ground: the oasis, no twist, six squads");
  const int code = h.verdict("GUIDED");
  drop_folder(dir);
  h.quit(code);
}

}  // namespace qv::dev

namespace qv::dev {

// ---- screenshot tour ---------------------------------------------------------------------

namespace {

// The sample match history of the tour, recorded in this order.
struct SampleMatch {
  int rank, gems, monsters;
  int busts, chests, fusions, powers;  // -1: absent
  std::vector<std::pair<const char*, int>> picks;
  int seconds;
};

// Rank and gems are passed on their own and the gems are repeated inside the stats. The order of
// the rows is the order in the history.
void record_samples() {
  const SampleMatch rows[] = {
      {1, 62, 41, 2, 7, 2, 11, {{"rami", 3}, {"sayyaf", 2}, {"tajir", 1}}, 180},
      {4, 21, 22, 0, 5, 1, 8, {{"rami", 2}, {"kashshaf", 2}}, 180},
      {9, 3, 9, -1, 2, -1, 3, {{"sayyaf", 2}}, 74},
      {2, 48, 37, 1, 6, 2, 12, {{"rami", 3}, {"tajir", 2}}, 180},
  };
  for (const SampleMatch& m : rows) {
    Json stats{{"gems", m.gems}, {"monsters", m.monsters}, {"chests", m.chests}, {"powers", m.powers}};
    // A negative count leaves the key out instead of storing -1. The third row shows it: its stats
    // have chests 2 and powers 3 but no busts and no fusions.
    if (m.busts >= 0) stats["busts"] = m.busts;
    if (m.fusions >= 0) stats["fusions"] = m.fusions;
    // Turns the pairs into an object of counts by fighter; the first row becomes rami 3, sayyaf 2,
    // tajir 1.
    Json picks = Json::object();
    for (const auto& [id, n] : m.picks) picks[id] = n;
    stats["picks"] = picks;
    stats["seconds"] = m.seconds;
    Profile::record_match(m.rank, m.gems, stats);
  }
}

// Makes a full record first when the fighter has none, then sets the fields on top. A level of 0
// means leave the level alone: ("sayyaf", 12) changes only the copies and the unlock, while
// ("tajir", 0, 2) also sets level 2.
void set_fighter(std::string_view id, int copies, int level = 0) {
  Json& f = Profile::data["fighters"][std::string(id)];
  if (!f.is_object()) f = Profile::fighter_record(true);
  f["unlocked"] = true;
  f["copies"] = copies;
  if (level > 0) f["level"] = level;
}

// Accepts a null lobby and does nothing then, so callers can pass app._lobby_ui() straight in.
void open_panel(MenuUi* ui, std::string_view panel) {
  if (!ui) return;
  ui->_open(panel);
  ui->_panel_t = 2.0f;
}

}  // namespace

// Steps 20 and 21: the player's own battle.
Task shots_tail(App& app, Harness& h) {
  // 20. The player's own battle: nothing after this sees --shots.
  app._args.clear();
  app._start_match();
  co_await h._frames(2);
  co_await h._until([&app] { return battle_over(app) || battle_time(app) >= 1.2; });
  co_await h._save("player_pick.png");
  // 21.
  if (MatchView* mv = app._battle(); mv && mv->sim && mv->me()) {
    // Replaces whatever offer is waiting and takes its first card at once, so the squad starts
    // from "rami" whatever the battle had dealt.
    Sim::Offer offer;
    offer.options = {"rami", "sayyaf", "tajir"};
    offer.timer = 99.0;
    mv->me()->pending = offer;
    mv->sim->choose(mv->player, 0);
  }
  co_await h._until([&app] { return battle_over(app) || battle_time(app) >= 6.0; });
  // Stays at a point off the screen when there is no battle or HUD to give a button.
  Vec2 power{-1, -1};
  if (MatchView* mv = app._battle(); mv && mv->me()) {
    // The captain's power, whichever button carries it.
    mv->me()->power_cd = 0;
    // Both cooldowns are cleared because which of the two buttons will be used is only decided
    // below: the first when slot 0 has a power, otherwise the second.
    mv->me()->power_cd2 = 0;
    if (Hud* hud = hud_of(mv))
      power = mv->sim->power_def(*mv->me(), 0).empty() ? hud->_power2_centre() : hud->_power_centre();
  }
  // The power's own stick, pressed and pulled the way a thumb aims it.
  h._touch(1, power, true);
  co_await h._frames(1);
  // Pulls the stick 72 to the right and 45 up: from a centre of (1000, 600) to (1072, 555). The
  // frame before lets the press be handled first, and the picture is taken while the finger is
  // still down; the release afterwards uses the same end point.
  h._drag(1, {power.x + 0.8f * 90.0f, power.y - 0.5f * 90.0f});
  co_await h._frames(4);
  co_await h._save("player_aim.png");
  h._touch(1, {power.x + 0.8f * 90.0f, power.y - 0.5f * 90.0f}, false);
}

// The step numbers give the order of work, while the file names carry numbers of their own: step 2
// saves 02_daily and step 3 saves 00_lobby. Steps build on each other, since they share one
// profile, one social store and one lobby, so moving a step changes the pictures after it.
Task run_shots(App& app, Harness& h) {

  const bool ar = T::lang() == "ar";
  // 1.
  sample_save();
  app._show_menu();
  co_await h._wait(6.0);
  // 2.
  co_await h._save("02_daily.png");
  // 3.
  Profile::claim_login();
  Json& d = Profile::data;
  d["trophies"] = 34;
  d["coins"] = 640;
  d["matches"] = 5;
  d["wins"] = 1;
  d["best"] = 1;
  d["streak"] = 2;
  d["tutorial_done"] = true;
  d["intro_seen"] = true;
  set_fighter("sayyaf", 12);
  set_fighter("rami", 6);
  set_fighter("tajir", 0, 2);
  // The first quest is filled exactly to its end, goal times per, with a per below 1 counted as 1:
  // goal 4 and per 10 give 40, goal 4 and per 0 give 4. The second gets a progress of 3. A quest
  // whose id has no row is left as it was.
  if (Json& list = d["quests"]["list"]; list.is_array()) {
    for (size_t i = 0; i < list.size() && i < 2; ++i) {
      const Profile::QuestRow* row = Profile::quest_row(json_str(list[i], "id"));
      if (!row) continue;
      list[i]["progress"] = i == 0 ? row->goal * std::max(1, row->per) : 3;
    }
  }
  MenuUi* ui = app._lobby_ui();
  if (ui) {
    ui->_open("");
    ui->_close();
  }
  co_await h._frames(4);
  co_await h._save("00_lobby.png");
  // 4.
  Profile::rename(ar ? "صقر الرمال" : "Sand Falcon");
  record_samples();
  // 5.
  for (const char* id : {"sayyaf", "rammah", "tabbal", "haddad", "naffat"}) {
    ui = app._lobby_ui();
    if (ui) {
      // The fighter is named before the panel opens, so the panel never opens on the previous one.
      ui->_fighter_id = id;
      open_panel(ui, "fighter");
    }
    co_await h._frames(4);
    co_await h._save(qv::format("03_fighter_%s.png", id));
  }
  // 6.
  Social::setup();
  Social::send("global", ar ? "السلام عليكم يا أهل الواحة!" : "Hello, people of the oasis!");
  ui = app._lobby_ui();
  if (ui) {
    ui->nav.social_tab = "global";
    open_panel(ui, "social");
  }
  co_await h._frames(6);
  co_await h._save("05_chat.png");
  // 7.
  if ((ui = app._lobby_ui())) ui->social._choose_social_tab("tribe");
  co_await h._frames(6);
  co_await h._save("05_tribes.png");
  // 8.
  if ((ui = app._lobby_ui())) {
    ui->nav.tribe_form = true;
    ui->_chat_edit.set_text(ar ? "فرسان الكثبان" : "Dune Riders");
    ui->tribe.form_badge = 2;
    ui->tribe.form_color = 3;
  }
  co_await h._frames(6);
  co_await h._save("05_tribe_new.png");
  // 9.
  if ((ui = app._lobby_ui())) {
    // Takes back the form and the typed text of the step before, so that they do not carry over
    // into the tribe chat shot.
    ui->nav.tribe_form = false;
    ui->_chat_edit.set_text("");
  }
  Social::join("t2");
  Social::send("tribe", ar ? "مرحبًا يا إخوتي، جئت لأقاتل معكم!" : "Hello, friends, I came to fight beside you!");
  co_await h._frames(6);
  co_await h._save("05_tribe_chat.png");
  // 10.
  if ((ui = app._lobby_ui())) ui->nav.tribe_view = "members";
  co_await h._frames(6);
  co_await h._save("05_tribe_members.png");
  // 11.
  if ((ui = app._lobby_ui())) ui->nav.tribe_view = "goals";
  // Sets the copies back to 12 just before the requests are written, the first of which asks for
  // this same fighter.
  set_fighter("sayyaf", 12);
  Social::week()["points"] = 760;
  Social::week()["mine"] = 42;
  // The three requests differ on purpose in their state: 1 of 4, 3 of 4, and 2 of 4 with a gift
  // already made by the player.
  Social::store()["asks"] = Json::array({
      Json{{"n", ar ? "نورة" : "Noura"}, {"f", "rami"}, {"unit", "sayyaf"}, {"got", 1}, {"need", 4}, {"gave", false}},
      Json{{"n", ar ? "بدر" : "Badr"}, {"f", "faris"}, {"unit", "hakeem"}, {"got", 3}, {"need", 4}, {"gave", false}},
      Json{{"n", ar ? "سلمى" : "Salma"}, {"f", "tajir"}, {"unit", "rami"}, {"got", 2}, {"need", 4}, {"gave", true}},
  });
  co_await h._frames(6);
  co_await h._save("05_tribe_goals.png");
  // 12.
  if ((ui = app._lobby_ui())) {
    ui->rank._choose_rank_tab("world");
    ui->rank.board = "players";
    open_panel(ui, "rank");
  }
  co_await h._frames(6);
  co_await h._save("05_rank_players.png");
  // 13.
  if ((ui = app._lobby_ui())) {
    ui->rank._choose_rank_tab("tribes");
    ui->rank.board = "tribes";
  }
  co_await h._frames(6);
  co_await h._save("05_rank_tribes.png");
  // 14.
  if ((ui = app._lobby_ui())) {
    ui->rank.board = "players";
    ui->nav.rank_tab = "league";
    ui->_open("social");
    // The viewed player is placed in "t2", the tribe joined in step 9. The social panel is opened
    // first and the player is shown on top of it.
    ui->player._view_player("p_sample", ar ? "ريم" : "Reem", "rami", 640, "t2");
    ui->_panel_t = 2.0f;
  }
  co_await h._frames(6);
  co_await h._save("05_other_player.png");
  // 15.
  if ((ui = app._lobby_ui())) {
    // Clears the viewed player and puts the tabs back, so the panels of step 16 do not start from
    // this one.
    ui->nav.viewing = Json();
    ui->nav.tribe_view = "chat";
    ui->nav.social_tab = "global";
  }
  Social::leave();
  // 16.
  for (const char* p : {"player", "fighters", "quests", "road", "shop"}) {
    open_panel(app._lobby_ui(), p);
    co_await h._frames(4);
    co_await h._save(qv::format("03_%s.png", p));
  }
  // 17.
  Profile::rng.seed(12);
  // The generator was seeded just before, so a chest that draws from it comes out the same on each
  // run.
  Profile::queue_chest(5);
  if ((ui = app._lobby_ui())) {
    ui->_close();
    ui->chest._next_chest();
    // Marks as many cards shown as the chest holds, so the picture does not depend on tapping
    // through them. The count is read after _next_chest.
    ui->chest.shown = int(ui->chest.cards.size());
  }
  co_await h._frames(20);
  co_await h._save("04_chest.png");
  // 18. A battle played by bots in every squad.
  if ((ui = app._lobby_ui())) ui->_close();
  app._start_match();
  co_await h._frames(2);
  // Battle seconds at which a still is taken. If the battle ends early the remaining waits return
  // at once, and the files are still written under their names.
  constexpr double AT[] = {0.4, 12, 30, 60, 100, 130, 160, 175, 181};
  for (const double t : AT) {
    // Runs fast to the wanted second and then at normal speed for 25 frames, so a still shows a
    // moment slightly after the second in its name.
    if (MatchView* mv = app._battle()) mv->speed = 10.0;
    co_await h._until([&app, t] { return battle_over(app) || battle_time(app) >= t; }, 60.0);
    if (MatchView* mv = app._battle()) mv->speed = 1.0;
    co_await h._frames(25);
    // Comparing doubles directly works because the value comes unchanged from the table above.
    if (t == 160) {
      if (MatchView* mv = app._battle(); mv && mv->sim) {
        // Taking 0.7 of the radius along both axes gives a point about 0.99 of the radius from the
        // origin: a radius of 20 gives (14, 14), 19.8 away. The camera thus looks at the storm's
        // edge, just inside it.
        const float r = float(mv->sim->storm_radius) * 0.7f;
        mv->debug_focus = Vec2{r, r};
      }
      co_await h._frames(40);
      co_await h._save("match_storm.png");
      // Gives the camera back and allows it 40 frames, so that the ordinary still for second 160
      // does not show the storm view.
      if (MatchView* mv = app._battle()) mv->debug_focus.reset();
      co_await h._frames(40);
    }
    // The seconds are cut to whole numbers and padded to three digits: 0.4 gives match_000.png and
    // 12 gives match_012.png.
    co_await h._save(qv::format("match_%03d.png", int(t)));
  }
  // 19.
  co_await h._frames(30);
  co_await h._save("match_results.png");
  // Comes last because it empties the argument list, which the steps above may still need.
  co_await shots_tail(app, h);
  h.quit(0);
}

// ---- performance run ---------------------------------------------------------------------

namespace {

// Every node under `n`, depth first.
template <class Fn>
void walk(Node& n, const Fn& fn) {
  fn(n);
  for (Node* c : n.children()) walk(*c, fn);
}

// Only words in this table reach perf_apply and the printed list. A new option therefore needs an
// entry here and a branch there.
constexpr std::string_view PERF_WORDS[] = {"noshadow", "onesplit", "scale70", "scale80", "msaa0",
                                           "msaa2",    "noglow",   "nohud",   "noanim"};

// Changes the running battle directly, so it must be called after the battle exists. The scale and
// msaa words need render settings; with a null rs they match no branch and change nothing.
void perf_apply(std::string_view w, MatchView& mv, RenderSettings* rs) {
  if (w == "noshadow" || w == "onesplit") {
    walk(mv, [w](Node& n) {
      if (auto* l = dynamic_cast<DirectionalLight*>(&n)) {
        if (w == "noshadow") l->shadows = false;
        else l->shadow_splits = 1;
      }
    });
  } else if ((w == "scale70" || w == "scale80") && rs) {
    rs->render_scale = w == "scale70" ? 0.7f : 0.8f;
  } else if ((w == "msaa0" || w == "msaa2") && rs) {
    rs->msaa = w == "msaa0" ? 0 : 2;
  } else if (w == "noglow") {
    if (mv.map_view && mv.map_view->env) mv.map_view->env->glow = false;
  } else if (w == "nohud") {
    if (mv.layer) mv.layer->visible = false;
  } else if (w == "noanim") {
    // Affects only the units that exist at this moment. Both steps are needed: one pauses the
    // animation, the other stops the unit's own processing.
    for (auto& [id, actor] : mv._units) {
      if (!actor) continue;
      if (actor->anim) actor->anim->paused = true;
      actor->process_mode = ProcessMode::Disabled;
    }
  }
}

}  // namespace

Task run_perf(App& app, Harness& h) {
  // 1. A bot-played battle, its seeds drawn from 7.
  Rng::unseeded().seed(7);
  app._args.push_back("--autoplay");
  app._start_match();
  co_await h._frames(2);
  // 2.
  if (MatchView* mv = app._battle()) mv->speed = 10.0;
  // At ten times speed the 90 battle seconds take about nine real ones, and the measuring below
  // starts from a battle well under way.
  co_await h._until([&app] { return battle_over(app) || battle_time(app) >= 90.0; }, 120.0);
  if (MatchView* mv = app._battle()) mv->speed = 1.0;
  // 3. The option words, each occurrence once, in argument order.
  std::string applied;
  RenderSettings* rs = h.io.render ? h.io.render() : nullptr;
  for (const std::string& w : app._args) {
    // Other arguments are passed over, so the option words can stand anywhere among them.
    if (std::find(std::begin(PERF_WORDS), std::end(PERF_WORDS), w) == std::end(PERF_WORDS)) continue;
    if (MatchView* mv = app._battle()) perf_apply(w, *mv, rs);
    if (!applied.empty()) applied += " ";
    applied += w;
  }
  // 4.
  const Vec2 size = h.io.size ? h.io.size() : Vec2{0, 0};
  h.line(qv::format("perf options: %s  screen %dx%d  3d scale %.2f  msaa %d", applied, int(size.x), int(size.y),
                    rs ? double(rs->render_scale) : 1.0, rs ? rs->msaa : 0));
  // One second at normal speed, so that the first frames after the options changed stay out of the
  // measurement.
  co_await h._wait(1.0);
  // 5.
  for (int span = 0; span < 3; ++span) {
    const int64_t t0 = clock::mono_usec();
    int frames = 0;
    // The body runs before the test, so there is at least one frame to divide by. A span ends on
    // the first frame that reaches three seconds, not in the middle of one.
    do {
      co_await h._frames(1);
      ++frames;
    } while (clock::mono_usec() - t0 < 3000000);
    // The clock is read again, so the last frame counts in full: 3,010,000 microseconds over 180
    // frames give 16.72 ms, printed as 60 fps.
    const double ms = double(clock::mono_usec() - t0) / 1000.0 / frames;
    // The draw counts are read once, at the end of the span. They describe that moment and are not
    // averages like the frame time.
    const RenderStats& st = Renderer::shared().stats();
    MatchView* mv = app._battle();
    h.line(qv::format("perf: %.2f ms/frame (%.0f fps) | draw calls %d | objects drawn %d | primitives %d | unit views %d | process %.2f ms",
                      ms, 1000.0 / ms, st.draws, st.objects, int(st.triangles), mv ? int(mv->_units.size()) : 0,
                      h.io.process_ms ? h.io.process_ms() : 0.0));
  }
  // 6.
  h.quit(0);
}

}  // namespace qv::dev

namespace qv::dev {

// ---- film clips and battle-screen shots -------------------------------------------------

namespace {

// Overwrites any offer that is already waiting, so call choose_first before it if the earlier card
// should still be taken.
void offer(MatchView* mv, std::vector<std::string> options, double timer) {
  if (!mv || !mv->me()) return;
  Sim::Offer o;
  o.options = std::move(options);
  o.timer = timer;
  mv->me()->pending = std::move(o);
}

// Answers through the simulation, not the HUD, and does nothing without a waiting offer.
void choose_first(MatchView* mv) {
  if (mv && mv->sim && mv->me() && mv->me()->pending) mv->sim->choose(mv->player, 0);
}

// Every "--wear=<fighter>:<skin>", also several joined by commas.
void wear_skins(App& app) {
  for (const std::string& a : app._args) {
    if (a.rfind("--wear=", 0) != 0) continue;
    // Seven is the length of "--wear=". The views point into the argument itself, and the parts
    // that are kept are copied into strings below.
    std::string_view rest = std::string_view(a).substr(7);
    while (!rest.empty()) {
      const size_t comma = rest.find(',');
      const std::string_view one = rest.substr(0, comma);
      // Moves past the current pair before it is judged, so the continue on a bad pair cannot
      // repeat it. For "rami:a,sayyaf:b" the first pass takes "rami:a" and leaves "sayyaf:b";
      // without a comma the rest becomes empty and the loop ends.
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      const size_t colon = one.find(':');
      // A pair needs a colon and a known fighter before it. A bad one is logged, cut to 40
      // characters, and the other pairs still count.
      if (colon == std::string_view::npos || !Defs::UNITS.has(one.substr(0, colon))) {
        log::line("DEV", "--wear wants <fighter>:<skin>, not \"" + std::string(one.substr(0, 40)) + "\"");
        continue;
      }
      const std::string skin(one.substr(colon + 1));
      // Replaces the fighter's whole skin record, so the named skin is the only one owned. When a
      // fighter is named twice, the later pair wins.
      Profile::data["skins"][std::string(one.substr(0, colon))] = Json{{"own", Json::array({skin})}, {"on", skin}};
    }
  }
}

}  // namespace

Task run_pickshot(App& app, Harness& h) {
  // 1.
  sound_off();
  sample_save();
  Profile::data["tutorial_done"] = true;
  wear_skins(app);
  // 2. The player's own battle, on the device, not recorded.
  app._start_match();
  co_await h._frames(2);
  // 3.
  offer(app._battle(), {"kashshaf", "sayyaf", "tabbal"}, 99.0);
  co_await h._wait(1.6);
  co_await h._save("pick_1_first.png");
  // 4.
  choose_first(app._battle());
  // Lets the chosen card's effects play out for three frames before the next offer is put up.
  co_await h._frames(3);
  offer(app._battle(), {"hakeem", "kashshaf", "tajir"}, 99.0);
  co_await h._wait(1.6);
  co_await h._save("pick_2_second.png");
  // 5. Cards the squad already holds.
  choose_first(app._battle());
  // The choice just made was "hakeem", and these additions bring more of the other two, so the
  // offer that follows names only fighters the squad has been given.
  if (MatchView* mv = app._battle(); mv && mv->sim && mv->me())
    for (const char* id : {"kashshaf", "tabbal", "tabbal"}) mv->sim->_add_unit(*mv->me(), id);
  co_await h._frames(3);
  offer(app._battle(), {"kashshaf", "tabbal", "hakeem"}, 99.0);
  co_await h._wait(1.6);
  co_await h._save("pick_3_duplicate.png");
  h.quit(0);
}

Task run_clip(App& app, Harness& h) {
  // 1.
  app._args.push_back("--autoplay");
  app._show_menu();
  co_await h._wait(2.0);
  app._start_match();
  co_await h._frames(2);
  // 2. Four stretches at normal speed, joined at forty times.
  constexpr std::pair<double, double> STRETCHES[] = {{6, 12}, {40, 10}, {100, 9}, {150, 31}};
  for (const auto& stretch : STRETCHES) {
    const double start = stretch.first, length = stretch.second;
    if (MatchView* mv = app._battle()) mv->speed = 40.0;
    co_await h._until([&app, start] { return battle_over(app) || battle_time(app) >= start; }, 120.0);
    if (MatchView* mv = app._battle()) mv->speed = 1.0;
    // At forty times speed the clock can run past the start, so the length is counted from where
    // the battle really is: a start of 40 reached at 40.6 runs to 50.6. Without a battle the time
    // is -1, the max gives the start, and the wait below returns at once.
    const double until = std::max(start, battle_time(app)) + length;
    co_await h._until([&app, until] { return battle_over(app) || battle_time(app) >= until; }, length + 30.0);
  }
  // 3.
  co_await h._wait(2.5);
  h.quit(0);
}

Task run_showcase(App& app, Harness& h) {
  // 1.
  quiet_pictures(app);
  sample_save();
  // 2. The fighters named, in argument order, else all of them.
  std::vector<std::string> ids;
  // An argument counts only when it is exactly a unit id, so switches are passed over.
  for (const std::string& a : app._args)
    if (Defs::UNITS.has(a)) ids.push_back(a);
  if (ids.empty())
    for (const UnitDef& u : Defs::UNITS) ids.emplace_back(u.id);
  const bool ar = T::lang() == "ar";
  for (const std::string& id : ids) {
    // 3.1 A showcase battle swapped in at once.
    if (!app.seams.battle) break;
    std::shared_ptr<MatchView> screen = app.seams.battle();
    // The flags are set before the swap, so the battle has them from its first frame on screen.
    screen->showcase = true;
    screen->record = false;
    app._swap(screen);
    co_await h._frames(2);
    MatchView* mv = app._battle();
    if (!mv || !mv->sim || !mv->me()) {
      h.line("showcase: the battle did not start");
      h.quit(1);
      co_return;
    }
    // 3.2
    Sim::Squad& sq = *mv->me();
    // The squad is moved before the card is chosen; the units are then set on the same spot so
    // that none has to walk in from elsewhere.
    sq.pos = {0.0f, 9.5f};
    offer(mv, {id}, 5.0);
    choose_first(mv);
    for (const Sim::UnitRef& u : sq.units) {
      u->pos = sq.pos;
      u->facing = m::PI / 2;
    }
    // Holds the power back through the fight that follows. Step 3.5 clears the cooldown when it is
    // time to show it.
    sq.power_cd = 99.0;
    // Monsters of team -1 within 16 of the squad are marked dead rather than taken out of the
    // list, which is being walked here.
    for (const Sim::UnitRef& m : mv->sim->monsters)
      if (m && m->team == -1 && m->pos.distance_to(sq.pos) < 16.0) m->alive = false;
    // 3.3
    mv->cam_target = glm::vec3(sq.pos.x + 1.8f, 0.6f, sq.pos.y);
    mv->cam_dist = 13.0f;
    if (Hud* hud = hud_of(mv)) {
      hud->showcase_text = std::string(T::unit_name(id));
      hud->showcase_sub = std::string(T::unit_trait(id));
    }
    co_await h._wait(1.1);
    // 3.4 Five ghouls and a brute at the fighter.
    if ((mv = app._battle()) && mv->sim && mv->me()) {
      const UnitDef* def = Defs::UNITS.find(id);
      // Fighters with a range under 2.5 meet the monsters from 5.5 away, others from 7. The brute
      // stands 3.6 further out, so it starts 9.1 or 10.6 away along x.
      const float d = def && def->range < 2.5 ? 5.5f : 7.0f;
      const Vec2 at = mv->me()->pos;
      const Sim::UnitRef fighter = mv->me()->units.empty() ? nullptr : mv->me()->units.front();
      const std::pair<const char*, Vec2> spawns[] = {{"ghoul", {d, -1.8f}},         {"ghoul", {d + 1.0f, 0.0f}},
                                                     {"ghoul", {d, 1.8f}},          {"ghoul", {d + 2.2f, -1.0f}},
                                                     {"ghoul", {d + 2.2f, 1.2f}},   {"brute", {d + 3.6f, 0.2f}}};
      for (const auto& [kind, off] : spawns) {
        Sim::UnitRef m = mv->sim->_new_monster(kind, {at.x + off.x, at.y + off.y});
        if (!m) continue;
        // The monster's home is put where it was made, and its target is set to the fighter so
        // that it has someone to attack from the start. With an empty squad the target is null.
        m->home = m->pos;
        m->target = fighter;
      }
    }
    co_await h._wait(2.6);
    // 3.5 The power, its text as the subtitle.
    if ((mv = app._battle()) && mv->sim && mv->me()) {
      if (const UnitDef* def = Defs::UNITS.find(id); def)
        if (Hud* hud = hud_of(mv)) hud->showcase_sub = std::string(ar ? def->power.ar : def->power.en);
      // Cleared first because step 3.2 had set it to 99.
      mv->me()->power_cd = 0;
      mv->sim->use_power(mv->player, {0, 0}, 0);
    }
    co_await h._wait(2.3);
  }
  h.quit(0);
}

}  // namespace qv::dev

namespace qv::dev {

Task run_introshot(App& app, Harness& h) {
  // 1.
  sound_off();
  sample_save();
  Profile::data["tutorial_done"] = true;
  Profile::rename(T::lang() == "ar" ? "نسر الواحة" : "Oasis Eagle");
  Profile::data["trophies"] = 18;
  // 2. The player's own battle, not recorded.
  app._start_match();
  co_await h._frames(1);
  // 3.
  co_await h._wait(0.8);
  co_await h._save("intro_art.png");
  co_await h._wait(1.6);
  co_await h._save("intro_card.png");
  if (app._has("--introonly")) {
    // 4. The intro as it plays, the countdown and the go.
    const bool clip = app._has("--introclip");
    std::string style = "flyover";
    if (Hud* hud = hud_of(app._battle())) style = hud->intro_style();
    co_await h._save("intro_" + style + ".png");
    co_await h._until([&app] {
      const MatchView* mv = app._battle();
      return !mv || mv->intro_left <= 0.0;
    });
    co_await h._wait(1.2);
    if (Hud* hud = hud_of(app._battle())) hud->_choose(0);
    co_await h._wait(0.4);
    if (!clip) co_await h._save("intro_count.png");
    // Waits for the match itself to leave its opening, not for a fixed time, so the still follows
    // the go whatever the countdown's length.
    co_await h._until([&app] {
      const MatchView* mv = app._battle();
      return !mv || !mv->before_go();
    });
    co_await h._wait(0.25);
    if (!clip) co_await h._save("intro_go.png");
    co_await h._wait(1.5);
    h.quit(0);
    co_return;
  }
  // 5. Straight to a finished battle's results.
  if (MatchView* mv = app._battle()) mv->intro_left = 0;
  co_await h._frames(4);
  MatchView* mv = app._battle();
  if (mv && mv->sim && mv->me()) {
    for (const char* id : {"sayyaf", "rami", "sayyaf", "hakeem"}) {
      offer(mv, {id}, 5.0);
      choose_first(mv);
    }
    Sim::Squad& me = *mv->me();
    me.gems = 44;
    me.stat_busts = 2;
    me.stat_fusions = 1;
    me.stat_monsters = 37;
    me.stat_chests = 8;
    // A practice match is shown as one and is not recorded; without --practice both flags are the
    // other way round.
    const bool practice = app._has("--practice");
    mv->record = !practice;
    mv->practice = practice;
    Rng gems(Rng::unseeded().randi());
    // Gives the other squads gems so the table has a spread around the player's 44. A draw of 130
    // leaves 12 after the division by 59 and gives 14 gems. This must happen before the results
    // are shown.
    for (const auto& sq : mv->sim->squads)
      if (sq && sq->idx != mv->player) sq->gems = 2 + int(gems.randi() % 59);
    if (Hud* hud = hud_of(mv)) hud->show_results(false);
  }
  co_await h._wait(3.2);
  co_await h._save(app._has("--practice") ? "results_practice.png" : "results_new.png");
  h.quit(0);
}

}  // namespace qv::dev

namespace qv::dev {

namespace {

Vec2 centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// The panel's close point, as a finger finds it.
Vec2 close_point(const MenuUi& ui) {
  // Measured from the panel's top right corner: a panel at (100, 50) that is 1000 wide gives
  // (1056, 92).
  const Rect p = ui._panel_rect();
  return {p.x + p.w - 44, p.y + 42};
}

// The centre of the first hit about `height` high (within 2) and narrower
// than `width`; (-1, -1) when none is.
Vec2 first_hit(const MenuUi& ui, float height, float width) {
  // Takes the first match in the order of the hit list. For a height of 40 and a width of 200 it
  // accepts heights from 38 to 42 and widths below 200.
  for (const MenuUi::Hit& hit : ui._hits)
    if (std::fabs(hit.rect.h - height) <= 2 && hit.rect.w < width) return centre(hit.rect);
  return {-1, -1};
}

}  // namespace

// Taps the middle of the screen for as long as the chest panel is open, so it ends by itself and
// does nothing when no chest came up. Forty taps, 34 seconds, are the limit.
Task _open_chest_in_clip(App& app, Harness& h) {
  co_await h._wait(1.0);
  for (int i = 0; i < 40; ++i) {
    MenuUi* ui = app._lobby_ui();
    if (!ui || ui->_panel != "chest") break;
    h._tap({ui->size().x / 2, ui->size().y / 2});
    co_await h._wait(0.85);
  }
}

Task run_uxclip(App& app, Harness& h) {
  // 1. A young player's progress on a fixed day.
  sample_save();
  Profile::rng.seed(12);
  // The day and the seed are fixed before ensure_daily runs, so what it sets up belongs to that
  // day and not to the real date.
  Profile::today_override = "2026-11-12";
  Profile::ensure_daily();
  Json& d = Profile::data;
  d["tutorial_done"] = true;
  d["intro_seen"] = true;
  d["trophies"] = 34;
  d["coins"] = 640;
  d["matches"] = 5;
  d["wins"] = 1;
  d["best"] = 1;
  d["streak"] = 2;
  d["name"] = T::lang() == "ar" ? "صقر الرمال" : "Sand Falcon";
  set_fighter("sayyaf", 12);
  // A walk without a film is judged by its taps alone.
  if (app._arg_value("--movie").empty()) lowest_quality();
  // Fills the first quest to its end so that step 5 has something to claim.
  if (Json& list = d["quests"]["list"]; list.is_array() && !list.empty())
    if (const Profile::QuestRow* row = Profile::quest_row(json_str(list[0], "id")))
      list[0]["progress"] = row->goal * std::max(1, row->per);
  // 2.
  app._show_menu();
  co_await h._wait(2.4);
  MenuUi* ui = app._lobby_ui();
  if (!ui) {
    h.line("uxclip: no lobby came up");
    h.quit(1);
    co_return;
  }
  // Each tap of the walk says whether it did what it is there for.
  int did = 0, taps = 0;
  // Counts the statements made here, not the finger taps, so several taps can stand behind one
  // count. The counters are captured by reference and live as long as the routine does, across its
  // waits.
  const auto said = [&h, &did, &taps](std::string_view what, bool ok) {
    ++taps;
    did += ok ? 1 : 0;
    h.line("uxclip: " + std::string(what) + ": " + (ok ? "yes" : "no"));
  };
  const auto panel_is = [&app](std::string_view p) {
    MenuUi* u = app._lobby_ui();
    return u && u->_panel == p;
  };
  // Reads the level afresh on each call, with 1 for a missing one, so it can be compared before
  // and after the tap.
  const auto level = [] { return json_int(json_obj(json_obj(Profile::data, "fighters"), "sayyaf"), "level", 1); };
  // 3. The daily reward's claim button.
  h._tap({ui->size().x / 2, ui->size().y / 2 + 154});
  co_await h._wait(2.0);
  said("the login reward claimed", json_bool(json_obj(Profile::data, "login"), "claimed"));
  // 4. Fighters: the upgrade of one that can be upgraded.
  if ((ui = app._lobby_ui())) h._tap(centre(ui->home._fighters_rect()));
  co_await h._wait(1.3);
  said("the fighters open", panel_is("fighters"));
  // Must be read before the upgrade is tapped, or the comparison below would see no change.
  const int64_t was = level();
  // The first green upgrade button of the list (40 high, a card wide).
  if ((ui = app._lobby_ui())) h._tap(first_hit(*ui, 40, 200));
  co_await h._wait(1.4);
  said("a fighter upgraded", level() > was);
  // The level-up show (and any it leads to) is tapped through.
  for (int i = 0; i < 6; ++i) {
    ui = app._lobby_ui();
    if (!ui || !(ui->_levelup.on || ui->_perk_show.on || ui->_reveal.on || ui->_sprize.on)) break;
    h._tap({ui->size().x / 2, ui->size().y / 2});
    co_await h._wait(0.8);
  }
  if ((ui = app._lobby_ui())) h._tap(close_point(*ui));
  co_await h._wait(0.6);
  said("the fighters closed", panel_is(""));
  // 5. Quests: the completed one's claim.
  if ((ui = app._lobby_ui())) h._tap(centre(ui->home._quests_rect()));
  co_await h._wait(1.2);
  said("the quests open", panel_is("quests"));
  if ((ui = app._lobby_ui())) h._tap(Harness::_find_hit(*ui, {130, 56}));
  co_await h._wait(1.6);
  {
    // Looks at the first quest, the one filled in step 1. The empty test comes first so that index
    // 0 exists.
    const Json& list = json_list(json_obj(Profile::data, "quests"), "list");
    said("the finished quest claimed", !list.empty() && json_bool(list[0], "claimed"));
  }
  if ((ui = app._lobby_ui())) h._tap(close_point(*ui));
  co_await h._wait(0.6);
  // 6. The road: the first reward to claim, and its chest.
  if ((ui = app._lobby_ui())) h._tap(centre(ui->home._road_rect()));
  co_await h._wait(1.3);
  said("the road open", panel_is("road"));
  const int64_t claimed = json_int(Profile::data, "road_claimed");
  // The next step's claim, on the page the road opens at.
  if ((ui = app._lobby_ui())) h._tap(centre(ui->roads._road_foot(int(claimed % MenuRoads::PAGE))));
  co_await _open_chest_in_clip(app, h);
  said("the road's reward claimed", json_int(Profile::data, "road_claimed") > claimed);
  co_await h._wait(0.5);
  // The panel may already be closed after the chest, and the close point is tapped only when one
  // is still open.
  if ((ui = app._lobby_ui()) && !ui->_panel.empty()) {
    h._tap(close_point(*ui));
    co_await h._wait(0.6);
  }
  h.line(qv::format("uxclip: the lobby walk: %d of %d taps did what they should", did, taps));
  // 7. PLAY, the middle card, then a bot steering the squad.
  if ((ui = app._lobby_ui())) h._tap(centre(ui->home._play_rect()));
  co_await h._wait(2.2);
  if (Hud* hud = hud_of(app._battle())) h._tap(centre(hud->_card_rect(1)));
  co_await h._wait(0.8);
  // Seats a bot in the player's squad after the card was tapped, so the choice is the walk's own
  // and the play after it is the bot's.
  if (MatchView* mv = app._battle(); mv && mv->bots && mv->sim) mv->bots->emplace_back(*mv->sim, mv->player, 7);
  co_await h._wait(13.0);
  // 8. Fast to second 150, the end, or the squad's fall; then the results.
  if (MatchView* mv = app._battle()) mv->speed = 40.0;
  co_await h._until(
      [&app] {
        MatchView* mv = app._battle();
        // The order of the tests matters: battle_over is true without a match view, so the later
        // tests, which use the pointer, are not reached then.
        return battle_over(app) || battle_time(app) >= 150.0 || !mv->me() || !mv->me()->alive;
      },
      60.0);
  if (MatchView* mv = app._battle()) mv->speed = 1.0;
  // Waits for the HUD to show its results, and also ends if the HUD goes away.
  co_await h._until([&app] {
    Hud* hud = hud_of(app._battle());
    return !hud || hud->results;
  });
  co_await h._wait(4.5);
  // 9. Back to the lobby and any chest it shows.
  if (Hud* hud = hud_of(app._battle())) h._tap(centre(hud->_result_button(0)));
  co_await h._wait(1.6);
  // Only a return to the lobby can show a chest, so the tapping is skipped when another screen is
  // up.
  if (app._lobby_ui()) co_await _open_chest_in_clip(app, h);
  co_await h._wait(1.5);
  h.quit(0);
}

}  // namespace qv::dev
