// The trail in the save: chapters won, rescue pieces of the captives, the
// pay of a finished run on the device, the daily tries and the trail pass.
#include <algorithm>
#include <cmath>

#include "game/profile.hpp"
#include "game/profile_links.hpp"
#include "sim/defs.hpp"

namespace qv {
namespace {
using profile_links::whole;


// A whole-number field: reals are accepted (and made whole), anything else
// is replaced.
void fix_whole(Json& t, const char* key) {
  // A missing key is created as null here and so ends up as 0.
  Json& v = t[key];
  if (v.is_number_integer()) return;
  v = v.is_number() ? whole(t, key) : 0;
}

// A fighter with no record at all is not locked, so trail_captive passes it over.
bool locked(std::string_view id) {
  const Json& f = json_obj(json_obj(Profile::data, "fighters"), id);
  return !f.empty() && !json_bool(f, "unlocked");
}

// Both the unit table and the save must hold the fighter before its pieces are counted or it is
// unlocked.
bool known(std::string_view id) {
  return Defs::UNITS.has(id) && json_obj(Profile::data, "fighters").contains(std::string(id));
}

// A refused run gets the same keys as a paid one, so callers can read them without checks.
Json nothing_paid() { return Json{{"coins", 0}, {"chest", 0}, {"piece", 0}, {"unlocked", ""}, {"opened", 0}}; }

// Clamping makes chapter minus 1 a valid index into the chapter tables for any input.
int chapter_of(int64_t c) { return static_cast<int>(std::clamp<int64_t>(c, 1, Profile::TRAIL_CHAPTERS)); }

}  // namespace

// One row per chapter. The order within a row is the order of rescue, since trail_captive takes
// the first one still locked.
const std::array<std::vector<std::string_view>, 3> Profile::TRAIL_CAPTIVES = {{
    {"rammah", "faris", "hakeem"},
    {"saqqar", "tabbal", "bahhar"},
    {"haddad", "naffat"},
}};

// Repairs the record on each call and returns a reference into the save, so the other trail
// methods can use get<> freely.
Json& Profile::trail() {
  if (!data.is_object()) data = Json::object();
  Json& t = data["trail"];
  if (!t.is_object()) t = Json::object();
  for (const char* k : {"cleared", "runs", "pass", "pass_claimed", "day", "day_tries", "day_best"}) fix_whole(t, k);
  Json& best = t["best"];
  if (!best.is_array()) best = Json::array();
  while (best.size() < TRAIL_CHAPTERS) best.push_back(0);
  for (auto& b : best) {
    if (b.is_number_integer()) continue;
    // Scores that are reals are cut to whole numbers, 4.8 to 4; NaN and huge values become 0
    // before the cast could go wrong.
    const double d = b.is_number() ? b.get<double>() : 0.0;
    b = std::isfinite(d) && std::fabs(d) < 9e15 ? static_cast<int64_t>(std::trunc(d)) : 0;
  }
  if (!t["pieces"].is_object()) t["pieces"] = Json::object();
  if (!t["raids"].is_array()) t["raids"] = Json::array();
  return t;
}

// The chapter after the last one cleared: 1 for a new save, and the final chapter once all are
// cleared.
int Profile::trail_open() {
  return static_cast<int>(std::clamp<int64_t>(trail()["cleared"].get<int64_t>() + 1, 1, TRAIL_CHAPTERS));
}

std::string Profile::trail_captive(int chapter) {
  for (auto id : TRAIL_CAPTIVES[static_cast<size_t>(chapter_of(chapter) - 1)]) {
    if (locked(id)) return std::string(id);
  }
  return "";
}

std::vector<std::string> Profile::trail_order() {
  std::vector<std::string> out;
  for (const auto& ch : TRAIL_CAPTIVES) {
    for (auto id : ch) out.emplace_back(id);
  }
  return out;
}

int Profile::trail_need(std::string_view id) {
  for (const auto& n : TRAIL_NEED) {
    if (n.id == id) return n.n;
  }
  return TRAIL_NEED_OTHER;
}

// Chapters count from 1, which leaves 0 to mean that no chapter holds this fighter.
int Profile::trail_map_of(std::string_view id) {
  for (size_t c = 0; c < TRAIL_CAPTIVES.size(); ++c) {
    const auto& list = TRAIL_CAPTIVES[c];
    if (std::find(list.begin(), list.end(), id) != list.end()) return static_cast<int>(c) + 1;
  }
  return 0;
}

// Counts unlocked fighters at or above the chapter's level, stopping at 4, the number at which
// trail_risk reports no risk.
int Profile::trail_ready(int chapter) {
  const int64_t need = TRAIL_LEVELS[static_cast<size_t>(chapter_of(chapter) - 1)];
  const Json& fighters = json_obj(data, "fighters");
  int n = 0;
  for (const auto& id : unlocked_ids()) {
    if (json_int(json_obj(fighters, id), "level", 1) >= need) ++n;
  }
  return std::min(n, 4);
}

int Profile::trail_risk(int chapter) {
  const int ready = trail_ready(chapter);
  // Four ready give 0, two or three give 1, fewer give 2.
  return ready >= 4 ? 0 : ready >= 2 ? 1 : 2;
}

std::string Profile::trail_curse(int64_t day) {
  const int64_t n = static_cast<int64_t>(TRAIL_CURSES.size());
  // The second modulo keeps the index in range for negative days: with 5 curses, day -1 gives -1,
  // then 4.
  return std::string(TRAIL_CURSES[static_cast<size_t>(((day % n) + n) % n)]);
}

int64_t Profile::trail_day() { return server_day_number(); }

int64_t Profile::trail_cap(int chapter, int cleared, bool doubled, bool daily) {
  return TrailRules::cap(chapter, cleared, doubled, daily);
}

// The first try on a new day clears the day's count and best score. The save is written only when
// a try is taken.
bool Profile::trail_take_try(int64_t day) {
  Json& t = trail();
  if (t["day"].get<int64_t>() != day) {
    t["day"] = day;
    t["day_tries"] = 0;
    t["day_best"] = 0;
  }
  const int64_t used = t["day_tries"].get<int64_t>();
  if (used >= TRAIL_DAILY_TRIES) return false;
  t["day_tries"] = used + 1;
  save();
  return true;
}

// Pays a finished run: coins, chest, pieces, then counters and progress, with one save at the end.
// Counts from the result are clamped first, and a chapter that is not open yet pays nothing and
// changes no counter.
Json Profile::trail_finish(const Json& result, std::string_view captive_in) {
  const int chapter = chapter_of(whole(result, "chapter", 1));
  const int cleared = static_cast<int>(std::clamp<int64_t>(whole(result, "cleared"), 0, TRAIL_STAGES));
  const bool daily = !json_str(result, "daily").empty();
  if (chapter > trail_open()) return nothing_paid();

  Json paid = nothing_paid();
  const int64_t cap = trail_cap(chapter, cleared, json_bool(result, "doubled"), daily);
  // With a cap of 120, a payout of 500 pays 120 and a negative one pays 0.
  const int64_t coins = std::clamp<int64_t>(whole(result, "payout"), 0, cap);
  data["coins"] = json_int(data, "coins") + coins;
  paid["coins"] = coins;

  // The first row that fits wins, so TRAIL_CHESTS has to list the highest stage count first for
  // the best chest to be paid.
  for (const auto& c : TRAIL_CHESTS) {
    if (cleared >= c.stages) {
      queue_chest(c.cards);
      paid["chest"] = c.cards;
      break;
    }
  }

  // The outcome word alone is not enough: all stages must be cleared too.
  const bool won = json_str(result, "outcome") == "won" && cleared == TRAIL_STAGES;
  Json& t = trail();
  Json& pieces = t["pieces"];
  std::string freed;
  const std::string captive(captive_in);
  if (!captive.empty() && known(captive) && locked(captive)) {
    int64_t piece = 0;
    if (json_bool(result, "rescued") && cleared >= TRAIL_PIECE_AT) piece = won ? 2 : 1;
    if (piece > 0) {
      const int64_t have = json_int(pieces, captive) + piece;
      paid["piece"] = piece;
      // Holding 3 pieces of a needed 5, a won run adds 2 and frees the captive. The count is then
      // erased; any surplus is not kept.
      if (have >= trail_need(captive)) {
        unlock(captive);
        pieces.erase(captive);
        freed = captive;
      } else {
        pieces[captive] = have;
      }
    }
  }
  // Pieces enough from earlier runs (a need lowered, a save adopted) free too.
  std::vector<std::string> ready;
  // Ids are gathered first and erased afterwards, because erasing inside this loop would
  // invalidate the iterator.
  for (auto it = pieces.begin(); it != pieces.end(); ++it) {
    if (known(it.key()) && locked(it.key()) && json_int(pieces, it.key()) >= trail_need(it.key())) {
      ready.push_back(it.key());
    }
  }
  for (const auto& id : ready) {
    unlock(id);
    pieces.erase(id);
    // All ready captives are unlocked, but the answer names only one, and the captive of this run
    // comes first.
    if (freed.empty()) freed = id;
  }
  paid["unlocked"] = freed;

  t["runs"] = t["runs"].get<int64_t>() + 1;
  t["pass"] = t["pass"].get<int64_t>() + cleared;
  // Passes stages, not points; season_add multiplies and caps them.
  season_add("trail", cleared);

  Json& tt = trail();  // season_add may have touched the record
  Json& best = tt["best"];
  best[static_cast<size_t>(chapter - 1)] =
      std::max<int64_t>(best[static_cast<size_t>(chapter - 1)].get<int64_t>(), cleared);
  // Only a win in the next uncleared chapter moves progress; replaying an earlier one leaves it
  // alone. Winning the final chapter reports 0 as opened.
  if (won && chapter == tt["cleared"].get<int64_t>() + 1) {
    tt["cleared"] = chapter;
    paid["opened"] = chapter < TRAIL_CHAPTERS ? chapter + 1 : 0;
  }
  if (daily) tt["day_best"] = std::max(tt["day_best"].get<int64_t>(), whole(result, "score"));
  save();
  return paid;
}

Json Profile::trail_state(int64_t now) {
  const Json t = trail();
  const int64_t d = trail_day();
  // If the stored day is not the present one, its tries and score are ignored, so a new day shows
  // full tries before trail_take_try resets the record.
  const bool today = json_int(t, "day", -1) == d;
  Json captives = Json::array();
  for (int c = 1; c <= 3; ++c) captives.push_back(trail_captive(c));
  return Json{{"trail", t},
              {"day", d},
              {"curse", trail_curse(d)},
              {"tries_left", TRAIL_DAILY_TRIES - (today ? json_int(t, "day_tries", 0) : 0)},
              {"captive", trail_captive(1)},
              {"captives", captives},
              {"open", trail_open()},
              {"top", Json::array()},
              {"me", 0},
              {"score", today ? json_int(t, "day_best", 0) : 0},
              {"ends_in", 86400 - ((now + 3 * 3600) % 86400 + 86400) % 86400}};
}

// Claims one step per call, in order. pass_claimed is the index of the next step, and the pass
// points are compared but not spent. An empty object means that the pass is finished or the points
// fall short.
Json Profile::trail_pass_claim() {
  Json& t = trail();
  const int64_t claimed = t["pass_claimed"].get<int64_t>();
  if (claimed < 0 || claimed >= static_cast<int64_t>(TRAIL_PASS.size())) return Json::object();
  const TrailPassStep& s = TRAIL_PASS[static_cast<size_t>(claimed)];
  if (t["pass"].get<int64_t>() < s.at) return Json::object();
  t["pass_claimed"] = claimed + 1;
  const Json step{{"at", s.at}, {"kind", std::string(s.kind)}, {"n", s.n}};
  grant(step);
  save();
  tell(Json{{"do", "trail_pass_claim"}});
  profile_links::log_event("trail_pass_claim", Json{{"step", claimed + 1}});
  return step;
}

}  // namespace qv
