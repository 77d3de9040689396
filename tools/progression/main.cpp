// Progression study: four model players run 120 days each through the real
// progression rules (results, chests, quests, the trophy road, upgrades and
// the shop). No battles are played: a match's place and statistics come from
// a simple model of the player. Writes no file.
//
// Usage: progression [level shift]   (default 0.33)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "core/rng.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "sim/defs.hpp"

namespace {

using qv::Json;
using qv::Profile;

constexpr int DAYS = 120;
// Spread, in places, of the normal draw around a player's average place.
constexpr double SD = 2.3;
constexpr int SNAPSHOT_DAYS[] = {1, 3, 7, 14, 30, 60, 120};
// Used for the highest possible sum of levels and for how many fighters were never unlocked.
constexpr int FIGHTERS = 12;

// Places gained or lost on average per level of difference; main() may replace it before anything
// is printed.
double LEVEL_SHIFT = 0.33;
// The study's own generator; the trophy table draws from it before the
// first run seeds it, from this fixed start.
qv::Rng rng(1);

int nearest(double v) { return static_cast<int>(std::lround(v)); }

// Draws beyond the ends pile up on 1 and 10, so the real average lies a little nearer the middle
// than the mean asked for when that is close to an end.
int place_of(double mean) { return std::clamp(nearest(rng.randfn(mean, SD)), 1, 10); }

// Prints what a match is worth at several average places, drawing 20000 places for each. The plain
// sum / 10 printed above them is the gain when all ten places are equally likely.
void trophy_maths() {
  std::printf("PROGRESSION over %d days   (a level of advantage moves the average place by %.2f)\n", DAYS,
              LEVEL_SHIFT);
  std::string list = "[";
  int sum = 0;
  for (size_t i = 0; i < Profile::TROPHIES_BY_RANK.size(); ++i) {
    list += (i ? ", " : "") + std::to_string(Profile::TROPHIES_BY_RANK[i]);
    sum += Profile::TROPHIES_BY_RANK[i];
  }
  list += "]";
  std::printf("  trophies for places 1-10: %s   sum %d  (a player who finishes anywhere at random gains %.1f a match)\n",
              list.c_str(), sum, sum / 10.0);
  for (double avg : {3.0, 4.0, 5.0, 5.5, 6.0, 7.0}) {
    constexpr int kDraws = 20000;
    double total = 0;
    // Places count from 1 and the table from 0.
    for (int i = 0; i < kDraws; ++i) total += Profile::TROPHIES_BY_RANK[static_cast<size_t>(place_of(avg) - 1)];
    std::printf("     average place %.1f  ->  %+.2f trophies a match\n", avg, total / kDraws);
  }
}

bool is_starter(const std::string& id) {
  return std::find(Profile::STARTERS.begin(), Profile::STARTERS.end(), id) != Profile::STARTERS.end();
}

const Json& fighter(const std::string& id) { return qv::json_obj(qv::json_obj(Profile::data, "fighters"), id); }

bool unlocked(const std::string& id) { return qv::json_bool(fighter(id), "unlocked", false); }

int64_t level_of(const std::string& id) { return qv::json_int(fighter(id), "level", 1); }

// Mean level of the unlocked fighters; with none unlocked the divisor of 1 makes it 0.
double own_level() {
  const auto ids = Profile::unlocked_ids();
  int64_t sum = 0;
  for (const auto& id : ids) sum += level_of(id);
  return static_cast<double>(sum) / static_cast<double>(std::max<size_t>(1, ids.size()));
}

// The state at the end of one day. The levels field sums over unlocked fighters only, bot is the
// other squads' exact level and own the player's mean level. The field order matters, as run()
// fills it by position.
struct Snapshot {
  int day;
  int64_t trophies, fighters, levels, coins;
  double bot, own;
};

// What one player's run collects. -1 means not reached yet; first_upgrade and first_new are
// counted in matches, all_max and road_done in days. quiet_run is the current stretch of
// uneventful days and longest_quiet the longest so far.
struct Run {
  std::map<std::string, int> unlock_day;
  int first_upgrade = -1, first_new = -1, all_max = -1, road_done = -1;
  int upgrades = 0, matches = 0, unlock_cards = 0;
  int quiet = 0, quiet_run = 0, longest_quiet = 0;
  std::vector<Snapshot> snaps;
};

// Opens chests until open_chest() gives no cards, counting the cards that unlock a fighter.
void open_all(Run& r) {
  for (;;) {
    const Json cards = Profile::open_chest();
    if (!cards.is_array() || cards.empty()) return;
    for (const auto& c : cards) {
      if (qv::json_str(c, "kind") == "unlock") ++r.unlock_cards;
    }
  }
}

// Plays one match and then spends like a keen player: chests, quests and the road first, upgrades
// next, the shop with what is left. Later steps use what earlier ones brought in, so the order
// shapes the results. Sets eventful on a road claim, an upgrade or a new fighter, and never clears
// it.
void play_match(Run& r, double skill, int day, bool& eventful) {
  const auto& ids = Profile::unit_ids();
  // Stronger opponents push the mean towards a worse place. With skill 4.8, bots at level 5 and
  // own fighters at 3, it is 4.8 + 0.33 × 2 = 5.46. The gap is capped at 3 levels, so at 0.33 the
  // shift stays within 0.99 of a place.
  const double mean =
      skill + LEVEL_SHIFT * std::clamp(static_cast<double>(Profile::bot_level()) - own_level(), -3.0, 3.0);
  const int place = place_of(mean);
  // Centred on 62 for first place and 8 for tenth. The random draws here and below share one
  // seeded sequence, so adding, dropping or reordering one changes all later results.
  const int gems = std::clamp(nearest(62 - 6.0 * (place - 1) + rng.randfn(0, 6)), 0, 95);
  Json stats = Json::object();
  // Before the noise this gives 43 for first place and 16 for tenth.
  stats["monsters"] = std::max(5, static_cast<int>(std::trunc(46 - 3.0 * place + rng.randfn(0, 6))));
  stats["gems"] = gems;
  stats["chests"] = std::max(2, nearest(9 - 0.45 * place));
  stats["fusions"] = std::max(0, nearest(2.3 - 0.22 * place + rng.randfn(0, 0.7)));
  stats["powers"] = std::max(3, 15 - place);
  stats["busts"] = place <= 3 ? rng.randi_range(1, 2) : rng.randi_range(0, 1);
  stats["seconds"] = 180;
  Profile::record_match(place, gems, stats);
  ++r.matches;

  open_all(r);
  const int quests = static_cast<int>(qv::json_list(qv::json_obj(Profile::data, "quests"), "list").size());
  // Every quest is tried without asking whether it is done; the results are ignored.
  for (int i = 0; i < quests; ++i) Profile::claim_quest(i);
  Profile::claim_quest_bonus();
  while (Profile::road_claimable()) {
    Profile::claim_road();
    eventful = true;
  }
  // A second round, for chests that the quest and road claims may have added.
  open_all(r);

  // Each pass gives a fighter at most one upgrade, which spreads coins over the squad instead of
  // pouring them into the first. Passes repeat until one upgrades nobody; a refused upgrade does
  // not count, or the loop might never end.
  for (bool any = true; any;) {
    any = false;
    for (const auto& id : ids) {
      if (!unlocked(id) || !Profile::can_upgrade(id)) continue;
      if (!Profile::upgrade(id)) continue;
      any = true;
      eventful = true;
      ++r.upgrades;
      if (r.first_upgrade < 0) r.first_upgrade = r.matches;
    }
  }

  const int deals = static_cast<int>(qv::json_list(qv::json_obj(Profile::data, "shop"), "deals").size());
  for (int i = 0; i < deals; ++i) {
    // Looked up anew each time round, because buying the previous deal may have changed the
    // profile.
    const Json& deal = qv::json_list(qv::json_obj(Profile::data, "shop"), "deals")[static_cast<size_t>(i)];
    if (qv::json_bool(deal, "bought", false)) continue;
    if (level_of(qv::json_str(deal, "id")) >= qv::Defs::MAX_LEVEL) continue;
    // Deals are bought only while more than 700 coins are held, and the chest below needs more
    // than 2500, so a reserve stays for upgrades.
    if (qv::json_int(Profile::data, "coins") > 700) Profile::buy_deal(i);
  }
  if (qv::json_int(Profile::data, "coins") > 2500) Profile::buy_chest();

  // Notes the day each fighter is first seen unlocked. Starters are noted too, but do not count as
  // something new.
  for (const auto& id : ids) {
    if (!unlocked(id) || r.unlock_day.count(id)) continue;
    r.unlock_day[id] = day;
    if (!is_starter(id)) {
      eventful = true;
      if (r.first_new < 0) r.first_new = r.matches;
    }
  }
  if (r.road_done < 0 && qv::json_int(Profile::data, "road_claimed") >= static_cast<int64_t>(Profile::ROAD.size())) {
    r.road_done = day;
  }
}

// Plays one model player through all the days, then prints the summary. Both generators are seeded
// again and the profile reset, so a run's result does not depend on the runs before it.
void run(const char* name, double skill, int per_day) {
  rng.seed(2026);
  Profile::rng.seed(77);
  Profile::reset();
  Run r;
  const auto& ids = Profile::unit_ids();
  for (int d = 1; d <= DAYS; ++d) {
    char day_text[16];
    std::snprintf(day_text, sizeof day_text, "day-%03d", d);
    // Set before the daily calls so that they work on the new day.
    Profile::today_override = day_text;
    Profile::ensure_daily();
    Profile::claim_login();
    // The login claim alone does not make a day eventful.
    bool eventful = false;
    for (int m = 0; m < per_day; ++m) play_match(r, skill, d, eventful);

    // Needs every fighter unlocked as well as at top level, not just those the player owns.
    if (r.all_max < 0 && std::all_of(ids.begin(), ids.end(), [](const std::string& id) {
          return unlocked(id) && level_of(id) >= qv::Defs::MAX_LEVEL;
        })) {
      r.all_max = d;
    }
    if (eventful) {
      r.quiet_run = 0;
    } else {
      ++r.quiet;
      // The stretch grows before it is compared, so three quiet days in a row give 3.
      r.longest_quiet = std::max(r.longest_quiet, ++r.quiet_run);
    }
    if (std::find(std::begin(SNAPSHOT_DAYS), std::end(SNAPSHOT_DAYS), d) != std::end(SNAPSHOT_DAYS)) {
      const auto open = Profile::unlocked_ids();
      int64_t levels = 0;
      for (const auto& id : open) levels += level_of(id);
      r.snaps.push_back({d, qv::json_int(Profile::data, "trophies"), static_cast<int64_t>(open.size()), levels,
                         qv::json_int(Profile::data, "coins"), Profile::bot_level_exact(), own_level()});
    }
  }

  std::printf("\n== %s  (average place %.1f at equal levels, %d matches a day, about %d minutes)\n", name, skill,
              per_day, 4 * per_day);
  std::printf("   first upgrade after match %d, first new fighter after match %d\n", r.first_upgrade, r.first_new);
  for (const auto& s : r.snaps) {
    std::printf(
        "   day %2d: trophies %4d  fighters %2d/12  levels %3d/%d  coins %5d  other squads level %.1f, the player's "
        "fighters %.1f\n",
        s.day, static_cast<int>(s.trophies), static_cast<int>(s.fighters), static_cast<int>(s.levels),
        qv::Defs::MAX_LEVEL * FIGHTERS, static_cast<int>(s.coins), s.bot, s.own);
  }
  std::vector<std::pair<std::string, int>> fresh;
  for (const auto& id : ids) {
    auto it = r.unlock_day.find(id);
    if (it != r.unlock_day.end() && !is_starter(id)) fresh.emplace_back(id, it->second);
  }
  // A stable sort keeps fighters unlocked on the same day in the unit table's order.
  std::stable_sort(fresh.begin(), fresh.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  std::string list;
  for (const auto& [id, day] : fresh) {
    // An id that the unit table does not know is printed as it is.
    const auto* u = qv::Defs::UNITS.find(id);
    list += std::string(u ? u->en : std::string_view(id)) + " d" + std::to_string(day) + "  ";
  }
  const int others = FIGHTERS - static_cast<int>(Profile::STARTERS.size());
  const std::string never =
      static_cast<int>(fresh.size()) < others ? "(" + std::to_string(others - static_cast<int>(fresh.size())) + " never)" : "";
  std::printf("   new fighters: %s%s  (%d of them early, out of a chest)\n", list.c_str(), never.c_str(), r.unlock_cards);
  const std::string road = r.road_done >= 0 ? "day " + std::to_string(r.road_done) : "not in " + std::to_string(DAYS) + " days";
  const std::string top = r.all_max >= 0 ? "day " + std::to_string(r.all_max) : "not in " + std::to_string(DAYS) + " days";
  std::printf("   trophy road finished: %s   everything at top level: %s   upgrades made: %d\n", road.c_str(), top.c_str(),
              r.upgrades);
  std::printf("   days when nothing new happened: %d of %d, longest stretch %d days\n", r.quiet, DAYS, r.longest_quiet);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    char* end = nullptr;
    const double v = std::strtod(argv[1], &end);
    // The whole argument must be one finite number. Text such as "0.5x" or "nan" keeps the
    // default, and the study still runs after the message.
    if (end != argv[1] && *end == '\0' && std::isfinite(v)) {
      LEVEL_SHIFT = v;
    } else {
      std::fprintf(stderr, "progression: level shift \"%s\" is not a number, using %.2f\n", argv[1], LEVEL_SHIFT);
    }
  }
  // Nothing is written and the rules' own log lines stay out of the report.
  Profile::enabled = false;
  qv::Analytics::enabled = false;
  qv::log::to_stderr();
  // A fixed wall clock, so a run never depends on the day it is made.
  qv::clock::FakeClock fixed(1767225600);

  trophy_maths();
  // Skill is an average place, so a lower number is a better player. The last run repeats the
  // average player's skill with 3 matches a day instead of 8, which shows the effect of playing
  // time alone.
  run("strong player", 3.3, 8);
  run("average player", 4.8, 8);
  run("weak player", 6.0, 8);
  run("average, casual", 4.8, 3);
  std::fflush(stdout);
  return 0;
}
