// The share card shot and the heads-up layer shots: a card drawn from
// command-line values, and a real local squad battle written into set-up
// states, with staged moments and effects filmed frame by frame.
#include "app/dev/shots.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/app.hpp"
#include "app/dev/dev.hpp"
#include "core/args.hpp"
#include "core/files.hpp"
#include "core/format.hpp"
#include "core/log.hpp"
#include "game/analytics.hpp"
#include "game/league.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "game/streak.hpp"
#include "platform/image/image.hpp"
#include "platform/scene/node.hpp"
#include "sim/brawl.hpp"
#include "sim/defs.hpp"
#include "sim/map_data.hpp"
#include "sim/sim.hpp"
#include "text/text.hpp"
#include "ui/share_card.hpp"
#include "ui/transition.hpp"
#include "view/art/sparks.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_view.hpp"

namespace qv::dev::shots {

namespace {

constexpr std::string_view kTag = "DEV";

// The value of the first "<flag>=..." ("" none).
std::string first_value(const std::vector<std::string>& args, std::string_view flag, bool* given = nullptr) {
  // The "=" must follow the flag directly, so "--place" does not match "--placement=3" and a bare
  // "--place" counts as absent. `given` tells "--name=" (present but empty) from no flag at all.
  for (const std::string& a : args)
    if (a.size() > flag.size() && a.compare(0, flag.size(), flag) == 0 && a[flag.size()] == '=') {
      if (given) *given = true;
      return a.substr(flag.size() + 1);
    }
  if (given) *given = false;
  return "";
}

void note(std::vector<std::string>* notes, std::string line) {
  if (notes) notes->push_back(std::move(line));
}

// A whole number of the flag, `def` when absent or not one.
int64_t whole(const std::vector<std::string>& args, std::string_view flag, int64_t def,
              std::vector<std::string>* notes) {
  // An absent flag takes the default silently; one that is present but does not read, such as
  // "--kos=x", takes it with a note.
  bool given = false;
  const std::string v = first_value(args, flag, &given);
  if (!given) return def;
  int64_t n = 0;
  if (parse_int(v, n)) return n;
  note(notes, std::string(flag) + " wants a whole number; taking " + std::to_string(def));
  return def;
}

}  // namespace

// Builds the record that run_sharecard draws, from the arguments alone. Bad values never stop it:
// numbers fall back with a note, an unknown mode falls back to "last" without one.
Json card_record(const std::vector<std::string>& args, bool arabic, std::vector<std::string>* notes) {
  std::string mode = first_value(args, "--mode");
  if (mode != "last" && mode != "duo" && mode != "gems" && mode != "squad") mode = "last";
  int of = Brawl::LAST;
  if (mode == "duo") of = Brawl::LAST / 2;
  // Two sides of three in a gems battle.
  if (mode == "gems") of = Brawl::GEMS_HEROES;
  if (mode == "squad") of = Defs::SQUAD_COUNT;

  bool given = false;
  // `given` is reused for each flag, so it must be read before the next lookup. An empty "--mate="
  // stays empty; the sample name stands in only when the flag is missing.
  std::string hero = first_value(args, "--hero", &given);
  if (!given) hero = "rami";
  std::string mate = first_value(args, "--mate", &given);
  if (!given) mate = "faris";
  std::string name = first_value(args, "--name", &given);
  if (!given) name = std::string(arabic ? SAMPLE_NAME_AR : SAMPLE_NAME_EN);

  double lasted = 312;
  // The lookup in the initializer sets `given` before the condition reads it.
  if (const std::string v = first_value(args, "--lasted", &given); given) {
    double s = 0;
    if (parse_real(v, s) && std::isfinite(s))
      lasted = s;
    else
      note(notes, "--lasted wants seconds; taking 312");
  }

  Json score = Json::array({10, 6});
  if (const std::string v = first_value(args, "--score", &given); given) {
    const size_t colon = v.find(':');
    int64_t a = 0, b = 0;
    // Without a colon the first substr takes the whole text and b stays 0, so "7" means 7:0. In
    // "7:x" the second half fails, and both numbers go back to 10:6.
    const bool ok = parse_int(std::string_view(v).substr(0, colon), a) &&
                    (colon == std::string::npos || parse_int(std::string_view(v).substr(colon + 1), b));
    if (ok)
      score = Json::array({a, b});
    else
      note(notes, "--score wants <a>:<b>; taking 10:6");
  }

  Json d = Json::object();
  d["hero"] = hero;
  d["mode"] = mode;
  d["place"] = whole(args, "--place", 1, notes);
  d["of"] = of;
  d["mate"] = mate;
  d["kos"] = whole(args, "--kos", 7, notes);
  d["lasted"] = lasted;
  d["gems"] = whole(args, "--gems", 14, notes);
  d["score"] = score;
  d["name"] = name;
  return d;
}

// The name is later joined to the shots folder with operator/, where an absolute right-hand path
// would replace the folder altogether.
bool card_file_ok(std::string_view file) {
  if (file.empty()) return false;
  const std::filesystem::path p{std::string(file)};
  // The root tests are separate because on Windows "C:card.png" has a drive and yet is not
  // absolute, and "/card.png" has a root folder but no drive.
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  // Compared part by part, so "a..b.png" passes, while "x/../card.png" is refused even though it
  // would end up inside the folder.
  return std::none_of(p.begin(), p.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

// An empty "--moment=" still gives a value, not nullopt. run_hudshot then takes its moment branch,
// matches no word there and saves "moment_.png".
std::optional<std::string> first_moment(const std::vector<std::string>& args) {
  bool given = false;
  std::string m = first_value(args, "--moment", &given);
  if (!given) return std::nullopt;
  return m;
}

std::vector<Vec2> focus_points(const std::vector<std::string>& args, std::vector<std::string>* notes) {
  std::vector<Vec2> out;
  for (const std::string& a : args) {
    // Every --focus counts, in the order given, unlike the other flags, where the first one wins;
    // 8 is the length of the prefix "--focus=".
    if (a.rfind("--focus=", 0) != 0) continue;
    const std::string_view v = std::string_view(a).substr(8);
    const size_t comma = v.find(',');
    double x = 0, y = 0;
    if (comma != std::string_view::npos && parse_real(v.substr(0, comma), x) && parse_real(v.substr(comma + 1), y) &&
        std::isfinite(x) && std::isfinite(y))
      out.push_back({float(x), float(y)});
    else
      note(notes, "--focus wants <x>,<y>; one left out");
  }
  return out;
}

bool known_moment(std::string_view m) { return std::find(MOMENTS.begin(), MOMENTS.end(), m) != MOMENTS.end(); }

const Film* film(std::string_view word) {
  // The table is static, so the returned pointer stays good while a coroutine holding it is
  // suspended. Each number is a wait in seconds after the previous picture, not a time from the
  // start: dive is due at 0.03, 0.11, 0.21 and so on.
  static const Film FILMS[] = {
      {"net", {0.1, 0.08, 0.1, 0.1, 0.25, 0.6, 0.42, 0.06}},
      {"slam", {0.06, 0.1, 0.14, 0.25, 0.5, 0.6}},
      {"quake", {0.06, 0.1, 0.14, 0.25, 0.5, 0.6}},
      {"freeze", {0.06, 0.1, 0.2, 0.9, 0.75, 0.12}},
      {"dive", {0.03, 0.08, 0.1, 0.1, 0.15, 0.3}},
      {"fire", {0.05, 0.08, 0.06, 0.1, 0.2, 0.5}},
      {"firepot", {0.3, 0.3, 0.05, 0.1, 0.2, 0.4}},
  };
  for (const Film& f : FILMS)
    if (f.word == word) return &f;
  return nullptr;
}

std::string frame_line(std::string_view word, int k, double ms) {
  return qv::format("%s frame %d at %d ms", std::string(word), k, int(std::lround(ms)));
}

// Hands out gems so that the player, fixed at 31, ends up at the wanted place. With 5 squads,
// player 2 and place 3, squads 0 and 1 get 50 and 45, and the last two draw from 0 to 30. With
// place 0 or less the others draw from 0 to 40, so the rank is left to chance.
std::vector<int> results_gems(int squads, int player, int place, Rng& rng) {
  std::vector<int> gems(size_t(std::max(0, squads)), 0);
  int ahead = place >= 1 ? place - 1 : 0;
  // Starting at 40 + 5 per squad ahead and going down by 5 makes the last of them hold 45, still
  // above the player's 31. If place asks for more squads ahead than there are, the player simply
  // comes last.
  int top = 40 + 5 * ahead;
  for (int i = 0; i < squads; ++i) {
    if (i == player) {
      gems[size_t(i)] = 31;
    } else if (place <= 0) {
      gems[size_t(i)] = int(rng.randi_range(0, 40));
    } else if (ahead > 0) {
      gems[size_t(i)] = top;
      top -= 5;
      --ahead;
    } else {
      gems[size_t(i)] = int(rng.randi_range(0, 30));
    }
  }
  return gems;
}

std::string rivals_line(std::string_view name, int units, double strength, double player_strength) {
  // The floor of 0.001 keeps a player squad of no strength from dividing by zero; 30 against 20
  // prints x1.50.
  return qv::format("rivals: %s, %d fighters, strength x%.2f of the player's", std::string(name), units,
                    strength / std::max(player_strength, 0.001));
}

// The flood moment has already waited 1.6 when this wait begins, so that much is taken off the
// warning. The squad stands 60 along the flow, hence 60 / FLOOD_SPEED for the water to arrive,
// plus 0.6.
double flood_second_wait() { return MapData::FLOOD_WARN - 1.6 + 60.0 / MapData::FLOOD_SPEED + 0.6; }
double winch_time() { return MapData::FLOOD_FILL0 + 0.5; }
double winch_last_wait() { return MapData::FLOOD_WARN + 0.4; }
// The half second that the final moment waits leaves about 6.9 seconds of MATCH_TIME on the clock
// in its picture.
double final_time() { return Defs::MATCH_TIME - 7.4; }
// One time on each side of STORM_FIRST. With the waits of 1.4 and 1.2 that follow, the pictures
// fall about 5.6 seconds before it and 8.2 after.
std::array<double, 2> storm_times() { return {Defs::STORM_FIRST - 7, Defs::STORM_FIRST + 7}; }

}  // namespace qv::dev::shots

namespace qv::dev {

namespace {

namespace fs = std::filesystem;
using namespace shots;

// A null view and a hud of another type both give null, which the live() check in run_hudshot
// treats as a battle that is gone.
Hud* hud_in(MatchView* mv) { return mv ? dynamic_cast<Hud*>(mv->hud.get()) : nullptr; }

// The path a share toast names: the pictures folder as the desktop finds it.
fs::path toast_path() { return files::pictures_dir() / "talvek_2026-11-22_18-30-00.png"; }

// The squad takes one card: a pending offer of that one fighter, taken.
void take(MatchView& mv, int squad, std::string_view id) {
  // Overwrites whatever offer the squad had open. The offer is set and answered in the same call,
  // so no battle step runs in between and its timer has no time to count down.
  Sim::Squad* s = mv.sim ? mv.sim->squad(squad) : nullptr;
  if (!s) return;
  Sim::Offer o;
  o.options = {std::string(id)};
  o.timer = 5.0;
  s->pending = std::move(o);
  mv.sim->choose(squad, 0);
}

void stand(Sim::Squad& s, Vec2 at) {
  // The squad keeps a position of its own beside those of its units, so both are moved; every unit
  // lands on the same point.
  s.pos = at;
  for (const Sim::UnitRef& u : s.units)
    if (u) u->pos = at;
}

Sim::Event event(std::string_view kind) { return Sim::Event(kind); }

}  // namespace

// The lobby shots' style wearer (app/dev/modes.cpp).
void _wear_style(std::string_view ids);

namespace {

// A filmed effect: "FXSTART", then per frame its wait, its line and its
// picture; `after_wait` runs after each wait with the frame's number.
Task filmed(Harness& h, std::string word, std::function<void(int)> after_wait) {
  // The word and the callback are parameters by value because the coroutine outlives the call
  // expression; the harness is a reference and must live until the task ends. An unknown word ends
  // the task before FXSTART is printed.
  const Film* f = film(word);
  if (!f) co_return;
  h.line("FXSTART " + std::to_string(h.frames()));
  const double start = h.clock();
  for (int k = 0; k < int(f->waits.size()); ++k) {
    co_await h._wait(f->waits[size_t(k)]);
    if (after_wait) after_wait(k);
    // The time is read from the harness clock, not summed from the table, so whatever the earlier
    // pictures cost is included. It is taken before this frame's own save.
    h.line(frame_line(word, k, (h.clock() - start) * 1000.0));
    co_await h._save(qv::format("moment_%s_%d.png", word, k));
  }
}

}  // namespace

// Draws one card and ends the run with exactly one quit: code 0 once the picture is written, 1
// when the name is refused, nothing was drawn or the write fails. The switches at the top are set
// before any frame runs.
Task run_sharecard(App& app, Harness& h) {
  Transition::enabled = false;
  Profile::enabled = false;
  app._analytics_off();
  Analytics::enabled = false;
  const std::string file = app._arg_value("--sharecard");
  std::vector<std::string> notes;
  // 1.
  const Json record = card_record(app._args, T::arabic(), &notes);
  for (const std::string& n : notes) log::line(kTag, n);
  // 2.
  co_await h._frames(1);
  // 3.
  // The callbacks are made before the wait: GCC 12 loses a copied capture
  // of a temporary made inside a co_await's operand.
  auto got = std::make_shared<std::optional<Image>>();
  // The picture arrives through a callback, possibly after the ten-second wait has given up. The
  // shared pointer captured by value keeps its slot alive for that late answer.
  ShareCard::render(app, record).then([got](const Image& img) { *got = img; });
  std::function<bool()> rendered = [got] { return got->has_value(); };
  co_await h._until(rendered, 10.0);
  // A timeout is not reported on its own: it leaves an empty image, which ends in the "could not
  // save" branch below.
  const Image img = got->value_or(Image());
  // The joined path serves the refusal message too, so it is built before the name is checked;
  // nothing is written until the check has passed.
  const fs::path path = h.shot_dir / file;
  if (!card_file_ok(file)) {
    h.line("could not save " + path.string() + " (the file stays inside the shots folder)");
    h.quit(1);
    co_return;
  }
  // 4.
  std::error_code ec;
  // The error code is left unread: if the folder could not be made, write_png fails and reports
  // it.
  fs::create_directories(h.shot_dir, ec);
  // 5.
  if (img.empty() || !write_png(path, img)) {
    h.line("could not save " + path.string());
    h.quit(1);
    co_return;
  }
  h.line("saved " + path.string() + " " + std::to_string(img.width) + "x" + std::to_string(img.height));
  h.quit(0);
}

// Starts a real battle, fits out the player's squad, then follows one of three ways out: a staged
// moment, the --fuse pair of pictures, or the optional stages that build up to hud_now.png. The
// first two quit early, so a --moment leaves the later flags without effect.
Task run_hudshot(App& app, Harness& h) {
  MatchView* mv = nullptr;
  Hud* hud = nullptr;
  // After every wait: the screen may have gone.
  auto live = [&]() -> bool {
    // Fetches both raw pointers anew, since the screen that owns them can be replaced while the
    // coroutine is suspended. On false the run has already been told to quit with 1, so the caller
    // must return at once and touch neither pointer.
    mv = app._battle();
    hud = hud_in(mv);
    if (mv && mv->sim && mv->me() && hud) return true;
    h.line("hudshot: the battle is gone");
    h.quit(1);
    return false;
  };
  picture_run(h);
  // The reset comes before the tutorial mark and before --played writes its match count, or it
  // would wipe them.
  Profile::reset();
  Profile::data["tutorial_done"] = true;
  // 1.
  MatchView::plain_kills = app._has("--plainkill");
  // 2.
  if (const std::string w = app._arg_value("--wear"); !w.empty()) _wear_style(w);
  // 3.
  if (const std::string s = app._arg_value("--seed"); !s.empty()) {
    // Seeding has to come before _start_match so that the battle's set-up can draw from it. The
    // gems of the results moment and the scatter of --rivals use the same generator.
    int64_t n = 0;
    if (parse_int(s, n))
      Rng::unseeded().seed(uint64_t(n));
    else
      log::line("DEV", "--seed wants a whole number; the battle is drawn afresh");
  }
  // 4.
  app._start_match();
  co_await h._frames(10);
  if (!live()) co_return;
  mv->record = false;
  // 5.
  if (const std::string p = app._arg_value("--played"); !p.empty()) {
    int64_t n = 0;
    // A negative count becomes 0; text that is not a number leaves the count from the reset
    // profile.
    if (parse_int(p, n)) Profile::data["matches"] = std::max<int64_t>(0, n);
  }
  // 6. Two sayyaf stay unfused.
  const int me_idx = mv->player;
  for (const char* id : {"sayyaf", "rami", "sayyaf", "hakeem"}) take(*mv, me_idx, id);
  Sim& sim = *mv->sim;
  // Comes before the lesson block, which adds to this timer. No wait lies between the two, so with
  // --lesson the timer stands at exactly 99.
  sim._event_timer = 0;
  {
    Sim::Squad& me = *mv->me();
    me.spell = "fire";
    if (app._has("--twospells")) me.spell2 = "heal";
    if (app._has("--herospell")) {
      // Written after --twospells, so with both flags the hero spell takes the second slot.
      me.spell2 = std::string(Sim::HERO_PREFIX) + "naffat";
      if (Sim::PickupRef p = sim._drop("spell", 1, me.pos + Vec2{-3, 3}, 0.3, 0.1))
        p->spell = std::string(Defs::HERO_SPELL);
    }
    me.boots = 2;
  }
  // 7.
  if (const std::string l = app._arg_value("--lesson"); !l.empty()) {
    Hud::lesson_test = l;
    mv->guided = true;
    hud->lesson_gap = 0;
    sim._event_timer += 99.0;
  }
  // 8.
  co_await h._wait(1.6);
  if (!live()) co_return;
  // 9.
  mv->me()->power_cd = 0;
  // Set after the 1.6 second wait, which would otherwise have used up part of the 3.2. One power
  // is ready and the other still cooling down, unless --ready clears both.
  mv->me()->power_cd2 = 3.2;
  hud->shot_aim(true, 0, {0.9f, -0.3f});
  if (app._has("--ready")) {
    mv->me()->power_cd2 = 0;
    hud->shot_aim(false);
  }

  // 10. The first moment only, then its shot and the end.
  if (const std::optional<std::string> chosen = first_moment(app._args)) {
    const std::string moment = *chosen;
    hud->shot_aim(false);
    Sim::Squad* me = mv->me();
    // `at` and `spot` are copies and stay usable after a wait, while `me` points into the battle.
    // That is why later steps ask mv->me() again once live() has passed.
    const Vec2 at = me->pos;
    const Vec2 spot = at + Vec2{-4.5f, 1.5f};
    const bool flood_map = !mv->sim->map.flow.empty();
    if (moment == "ko") {
      hud->knocked(mv->_squad_name(3));
      co_await h._wait(0.6);
    } else if (moment == "kofeed") {
      Sim::Event a = event("bust");
      a.set("squad", 3).set("pos", at + Vec2{5, 0}).set("by", me_idx);
      mv->sim->events.push_back(std::move(a));
      co_await h._wait(0.45);
      if (!live()) co_return;
      Sim::Event b = event("bust");
      // The first knock-out is the player's, 5 away; this one is squad 4's, 40 to the side. The
      // position is taken from a fresh mv->me() because a wait lies between the two.
      b.set("squad", 5).set("pos", mv->me()->pos + Vec2{-40, 12}).set("by", 4);
      mv->sim->events.push_back(std::move(b));
      co_await h._wait(0.45);
    } else if (moment == "results") {
      // Stays 0 for a missing, unreadable or non-positive --place, which makes results_gems draw
      // all the other squads at random.
      int place = 0;
      if (const std::string p = app._arg_value("--place"); !p.empty()) {
        int64_t n = 0;
        if (parse_int(p, n) && n >= 1) place = int(n);
      }
      const int count = int(mv->sim->squads.size());
      const std::vector<int> gems = results_gems(count, me_idx, place, Rng::unseeded());
      for (int i = 0; i < count; ++i)
        if (Sim::Squad* s = mv->sim->squad(i)) s->gems = gems[size_t(i)];
      me->stat_busts = 2;
      if (Sim::Squad* s = mv->sim->squad(4)) s->stat_busts = 3;
      if (Sim::Squad* s = mv->sim->squad(7)) s->stat_busts = 1;
      if (app._has("--leaguenote")) {
        League::fake(2, 7, 180);
        Streak::fake(4, true, 1);
        Hud::league_test = true;
      }
      const bool paid = app._has("--paid");
      if (paid) {
        Profile::last = Json{{"trophies", 8}, {"coins", 41}, {"cards", 4}, {"streak", 2}, {"bonus", 0.1}};
        Profile::data["trophies"] = 52;
        Profile::data["road_claimed"] = 2;
      }
      hud->show_results(false);
      if (paid) {
        hud->recorded = true;
        hud->trophies_after = json_int(Profile::data, "trophies");
        // The profile holds 52 trophies after a gain of 8, so the count starts from 44.
        hud->trophies_before = hud->trophies_after - json_int(Profile::last, "trophies");
        hud->road = Hud::_road_progress();
      }
      co_await h._wait(3.0);
      if (!live()) co_return;
      if (app._has("--sharetoast")) {
        ShareCard::say(T::t("share_saved"), toast_path().string());
        co_await h._wait(0.8);
      }
    } else if (moment == "final") {
      mv->sim->time = final_time();
      co_await h._wait(0.5);
    } else if (moment == "flood" || moment == "winch") {
      if (!flood_map) {
        // Not an error exit: on a map without a flow the line is printed, and the run still takes
        // its closing picture and quits with 0.
        h.line("hudshot: " + moment + " needs --map=wadi");
      } else if (moment == "flood") {
        // The assignment runs right to left: max_hp grows thirtyfold and hp is then filled up to
        // it, so the squad enters the flood at full health.
        for (const Sim::UnitRef& u : me->units)
          if (u) u->hp = u->max_hp = u->max_hp * 30.0;
        // The 60 here is the same distance that flood_second_wait counts on; change both together.
        stand(*me, mv->sim->map.flow_point(60));
        mv->sim->open_dam(-1);
        co_await h._wait(1.6);
        co_await h._save("moment_flood_0.png");
        co_await h._wait(flood_second_wait());
        co_await h._save("moment_flood_1.png");
        if (!live()) co_return;
        MapData& map = mv->sim->map;
        stand(*mv->me(), map.bank(map.flow_point(150, 1), 1, 1));
        // Puts the clock 0.6 short of flood_at + flood_span. The wait of 1.9 then takes the
        // picture about 1.3 past that point, with the squad already moved to the bank.
        mv->sim->time = map.flood_at + map.flood_span() - 0.6;
        co_await h._wait(1.9);
        co_await h._save("moment_flood_2.png");
      } else {
        stand(*me, MapData::WINCHES[0] + Vec2{0.4f, 0.6f});
        // The max only ever moves the clock forward; a battle already past this time keeps its
        // own.
        mv->sim->time = std::max(mv->sim->time, winch_time());
        co_await h._wait(1.8);
        co_await h._save("moment_winch_0.png");
        co_await h._wait(2.2);
        co_await h._save("moment_winch_1.png");
        co_await h._wait(winch_last_wait());
        co_await h._save("moment_winch_2.png");
      }
    } else if (moment == "storm") {
      const double mid = mv->sim->map.bound * Defs::STORM_MID;
      mv->sim->time = storm_times()[0];
      mv->debug_focus = Vec2{float(mid - 4), 6.0f};
      co_await h._wait(1.4);
      co_await h._save("moment_storm_0.png");
      if (!live()) co_return;
      mv->sim->time = storm_times()[1];
      co_await h._wait(1.2);
      co_await h._save("moment_storm_1.png");
      if (!live()) co_return;
      mv->sim->time = mv->sim->match_time - 25;
      // storm_plan is asked for the time just set, so the clock has to be written first. The
      // camera then looks 3 inside the first value it returns.
      const double low = mv->sim->storm_plan(mv->sim->time)[0];
      mv->debug_focus = Vec2{float(low - 3), 4.0f};
      co_await h._wait(1.2);
      co_await h._save("moment_storm_2.png");
      if (!live()) co_return;
      hud->big_map = true;
      co_await h._wait(0.7);
      co_await h._save("moment_storm_3.png");
    } else if (moment == "map") {
      // Lands 8 seconds into the final stretch, or leaves the clock alone when the battle is
      // already further on.
      mv->sim->time = std::max(mv->sim->time, mv->sim->match_time - Defs::FINAL_STRETCH + 8);
      for (int i = 0; i < int(mv->sim->squads.size()); ++i)
        if (Sim::Squad* s = mv->sim->squad(i)) s->gems = 3 + (7 * i) % 11;
      co_await h._wait(1.2);
      co_await h._save("moment_map_0.png");
      if (!live()) co_return;
      hud->big_map = true;
      co_await h._wait(0.6);
      co_await h._save("moment_map_1.png");
    } else if (moment == "royal") {
      Sim::Offer o;
      o.options = {"faris", "rami", "tabbal"};
      o.timer = Defs::CHOICE_TIME;
      o.tier = 2;
      o.fused = true;
      // Left pending with no choose() call, unlike take(), so the choice is still open when the
      // picture is taken.
      me->pending = std::move(o);
      co_await h._wait(1.2);
    } else if (moment == "priceup" || moment == "pricedown") {
      Hud::learn_test = true;
      me->coins = 14;
      co_await h._wait(0.3);
      if (!live()) co_return;
      if (moment == "priceup") {
        take(*mv, me_idx, "tajir");
        co_await h._wait(0.9);
      } else {
        take(*mv, me_idx, "tajir");
        take(*mv, me_idx, "tajir");
        co_await h._wait(0.4);
        if (!live()) co_return;
        // The set-up took two sayyaf already, so this is the third, coming after two tajir.
        take(*mv, me_idx, "sayyaf");
        co_await h._wait(1.25);
      }
    } else if (moment == "net") {
      if (Sim::UnitRef m = mv->sim->_new_monster("brute", spot + Vec2{0.8f, 0.3f})) {
        // The figure of 2.3 is a little more than the 0.3 wait below plus the 1.71 that the net
        // film's waits add up to.
        m->frozen = 2.3;
        m->hp = m->max_hp = 99999;
      }
      co_await h._wait(0.3);
      if (!live()) co_return;
      Sim::Event e = event("power");
      e.set("kind", "net").set("squad", me_idx).set("pos", spot).set("radius", 3.0).set("from", mv->me()->pos);
      e.set("time", 2.0);
      mv->sim->events.push_back(std::move(e));
      co_await filmed(h, "net", nullptr);
    } else if (moment == "kill") {
      // Squad 1, or 2 when the player is squad 1, so the target is never the player's own squad.
      const int rival = me_idx == 1 ? 2 : 1;
      for (const char* id : {"sayyaf", "faris", "rami"}) take(*mv, rival, id);
      if (Sim::Squad* r = mv->sim->squad(rival)) {
        r->pos = at + Vec2{-3.2f, 0.0f};
        // Lines the units up 3.2 to the side of the player: three of them stand at -1.6, 0 and 1.6
        // in y.
        for (size_t k = 0; k < r->units.size(); ++k)
          if (r->units[k]) r->units[k]->pos = at + Vec2{-3.2f, -1.6f + 1.6f * float(k)};
      }
      co_await h._wait(0.5);
      if (!live()) co_return;
      h.line("FXSTART " + std::to_string(h.frames()));
      // A copy of the list, since a blow may change the squad's own list while the loop runs. The
      // shared references also keep each unit alive across the waits.
      const std::vector<Sim::UnitRef> units = mv->sim->squad(rival) ? mv->sim->squad(rival)->units
                                                                     : std::vector<Sim::UnitRef>();
      for (const Sim::UnitRef& u : units) {
        if (!live()) co_return;
        // Checked at each turn, because the battle goes on during the 0.55 between blows and a
        // unit may have fallen by itself.
        if (u && u->alive) {
          const Sim::UnitRef by = mv->me()->units.empty() ? nullptr : mv->me()->units.front();
          u->last_hit_team = me_idx;
          mv->sim->_damage(*u, u->hp + 1, me_idx, by, 0.0);
        }
        co_await h._wait(0.55);
      }
      co_await h._wait(1.4);
    } else if (film(moment)) {
      // The six power and spell effects.
      const double frozen = moment == "slam" ? 1.9 : moment == "quake" ? 1.3 : moment == "freeze" ? 2.3 : 0.0;
      // The net moment has a film too, but its own branch above catches it first. For dive, fire
      // and firepot `frozen` is 0, so those foes are free to move.
      const std::pair<const char*, Vec2> foes[] = {
          {"brute", {0.9f, 0.3f}}, {"ghoul", {-1.2f, -0.8f}}, {"ghoul", {-0.3f, 1.6f}}};
      for (const auto& [kind, off] : foes)
        if (Sim::UnitRef m = mv->sim->_new_monster(kind, spot + off)) {
          m->hp = m->max_hp = 99999;
          m->frozen = frozen;
        }
      co_await h._wait(0.3);
      if (!live()) co_return;
      const Vec2 from = mv->me()->pos;
      Sim::Event e = event(moment == "freeze" || moment == "fire" ? "spell" : "power");
      if (moment == "slam" || moment == "quake") {
        // A quake is sent as a slam as well; the wider radius and the fx name set on the next line
        // tell the two apart.
        e.set("kind", "slam").set("squad", me_idx).set("pos", spot).set("radius", moment == "slam" ? 3.0 : 4.2);
        e.set("fx", moment == "slam" ? "" : "quake");
      } else if (moment == "freeze" || moment == "fire") {
        e.set("spell", moment).set("pos", spot).set("radius", moment == "freeze" ? 6.5 : 3.6).set("squad", me_idx);
      } else if (moment == "dive") {
        // Normalizing needs a length, so a squad standing right on the spot dives along +x
        // instead. The dive ends 4 beyond the spot and so passes through the foes placed around
        // it.
        const Vec2 way = (spot - from).length() > 1e-6f ? (spot - from).normalized() : Vec2{1, 0};
        e.set("kind", "dive").set("squad", me_idx).set("from", from).set("to", spot + way * 4.0f).set("width", 1.5);
      } else {
        e.set("kind", "volley").set("squad", me_idx).set("pos", spot).set("radius", 3.6).set("delay", 0.7);
        e.set("fx", "firepot").set("from", from);
      }
      mv->sim->events.push_back(std::move(e));
      const bool pots = moment == "firepot";
      App* root = &app;
      // Holds the app and looks the battle up again at each call, since the view can change
      // between frames. It copies `spot` and is named before the co_await, in line with the
      // compiler note in run_sharecard.
      std::function<void(int)> land = [root, pots, spot](int k) {
        MatchView* v = root->_battle();
        // Acts once, after the second wait of the firepot film: 0.3 + 0.3 puts the blast at about
        // 0.6, close to the 0.7 delay the volley was given. For the other films it returns at
        // once.
        if (!pots || k != 1 || !v || !v->sim) return;
        Sim::Event blast = event("blast");
        blast.set("pos", spot).set("radius", 3.6).set("fx", "firepot");
        v->sim->events.push_back(std::move(blast));
      };
      co_await filmed(h, moment, land);
    } else if (moment == "boss" || moment == "thief") {
      const bool boss = moment == "boss";
      hud->banner(std::string(T::t(boss ? "boss" : "ev_runner")), boss ? Color::rgb(0xD070FF) : Color::rgb(0xC77DFF),
                  boss ? "monsters/boss" : "monsters/runner");
      co_await h._wait(0.9);
    } else if (moment == "ready") {
      // The remaining 0.25 runs out during the wait of 0.36, so the picture comes about 0.11 after
      // the power turns ready.
      me->power_cd = 0.25;
      co_await h._wait(0.36);
    } else if (moment == "win") {
      me->gems = 99;
      hud->show_results(false);
      mv->_cheer();
      co_await h._wait(1.5);
      co_await h._save("moment_win_a.png");
      co_await h._wait(1.3);
    } else if (moment == "lose") {
      mv->_drain_colour();
      hud->show_results(true);
      co_await h._wait(0.75);
      co_await h._save("moment_lose_a.png");
      co_await h._wait(1.2);
    }
    // Every moment ends here, including the ones that saved numbered pictures on the way and words
    // that matched no branch.
    co_await h._save("moment_" + moment + ".png");
    h.quit(0);
    co_return;
  }

  // 11.
  if (app._has("--fuse")) {
    hud->shot_aim(false);
    take(*mv, me_idx, "sayyaf");
    // With the two from the set-up, the squad has now taken four sayyaf cards; the two pictures
    // follow 0.45 and 0.95 seconds later.
    take(*mv, me_idx, "sayyaf");
    co_await h._wait(0.45);
    co_await h._save("fuse_1.png");
    co_await h._wait(0.5);
    co_await h._save("fuse_2.png");
    h.quit(0);
    co_return;
  }
  // 12.
  std::vector<std::string> notes;
  const std::vector<Vec2> focus = focus_points(app._args, &notes);
  for (const std::string& n : notes) log::line("DEV", n);
  // The points are visited in turn for 1.2 seconds each, and the last one stays in force for the
  // stages below and the closing picture.
  for (const Vec2 p : focus) {
    if (!live()) co_return;
    mv->debug_focus = p;
    hud->shot_aim(false);
    co_await h._wait(1.2);
  }
  if (!live()) co_return;
  // 13.
  if (app._has("--emotes")) {
    hud->shot_aim(false);
    hud->emote_open = 3.5;
    const Json& words = Profile::emotes();
    // The second word is used only if it exists and is text; otherwise the player stays silent
    // while the other squads still speak.
    if (words.is_array() && words.size() > 1 && words[1].is_string()) hud->emote(me_idx, words[1].get<std::string>());
    for (const auto& s : mv->sim->squads)
      if (s && s->idx != me_idx) hud->emote(s->idx, Social::bot_word());
    co_await h._wait(0.5);
    if (!live()) co_return;
  }
  // 14.
  if (app._has("--fxtest")) {
    hud->shot_aim(false);
    const Vec2 p = mv->me()->pos;
    // The battle's flat y becomes z in the 3D scene, where the middle value is the height.
    const glm::vec3 c(p.x, 1.0f, p.y);
    if (mv->sparks) {
      mv->sparks->burst(c + glm::vec3(-3, 0, 0), Color::rgb(0xFF8A2A), 26, 7.0f, 0.9f, 0.4f, 6.0f, 9.0f);
      mv->sparks->burst(c + glm::vec3(3, 0, 1), Color::rgb(0xFFD23F), 30, 6.0f, 0.9f, 0.34f, 6.0f, 12.0f, 0.7f);
      mv->sparks->ring(glm::vec3(p.x, 0.2f, p.y + 3.5f), Color::rgb(0x8A6A4A), 22, 2.0f, 7.0f, 0.7f, 0.34f);
    }
    mv->_guard_dome(me_idx, 4.0);
    Sim::Event v = event("volley");
    v.set("pos", p + Vec2{-5, -3}).set("radius", 2.8).set("delay", 0.3).set("fx", "arrows");
    // Called on the view directly rather than queued in sim->events, so no battle step has to pass
    // before it starts.
    mv->_volley(v);
    co_await h._wait(0.08);
    if (!live()) co_return;
  }
  // 15.
  if (app._has("--rivals")) {
    hud->shot_aim(false);
    std::vector<int> rivals;
    for (const auto& s : mv->sim->squads)
      if (s && s->idx != me_idx && rivals.size() < 3) rivals.push_back(s->idx);
    const std::vector<std::vector<const char*>> cards = {{"sayyaf", "sayyaf", "sayyaf", "faris", "rami", "tabbal"},
                                                         {"faris", "rami", "rammah"},
                                                         {}};
    // The limit of three rivals keeps i within both `cards` and `offs`. The third rival's list is
    // empty, so it keeps the squad it started with.
    for (size_t i = 0; i < rivals.size(); ++i)
      for (const char* id : cards[i]) take(*mv, rivals[i], id);
    const Vec2 offs[] = {Vec2{-6.0, 3.0}, Vec2{5.5, 0.5}, Vec2{0.5, 7.0}};
    // Placed again three times, 0.12 apart, because the squads go on moving in between; each round
    // starts from where the player stands now.
    for (int round = 0; round < 3; ++round) {
      if (!live()) co_return;
      for (size_t i = 0; i < rivals.size(); ++i) {
        Sim::Squad* r = mv->sim->squad(rivals[i]);
        if (!r) continue;
        r->pos = mv->me()->pos + offs[i];
        for (const Sim::UnitRef& u : r->units)
          if (u)
            u->pos = r->pos + Vec2{float(Rng::unseeded().randf_range(-1.2, 1.2)),
                                   float(Rng::unseeded().randf_range(-1.2, 1.2))};
      }
      co_await h._wait(0.12);
    }
    if (!live()) co_return;
    // Measured once, after the last wait, so all the rivals are compared with the same strength.
    const double mine = mv->sim->squad_power(*mv->me());
    for (int idx : rivals)
      if (const Sim::Squad* r = mv->sim->squad(idx))
        h.line(rivals_line(r->name, int(r->units.size()), mv->sim->squad_power(*r), mine));
  }
  // 16.
  if (app._has("--nohud") && mv->layer) mv->layer->visible = false;
  // 17.
  co_await h._frames(6);
  // --emotes, --fxtest and --rivals do not quit, so given together they all show in this one
  // picture.
  co_await h._save("hud_now.png");
  h.quit(0);
}

}  // namespace qv::dev
