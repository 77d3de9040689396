/*
 * Keeps the player's record as one JSON object in memory, loads it from disk over a full set of
 * defaults, and writes it back whole. Loading runs through read_file, typed_merge and carry_over,
 * and load_data then runs the registered steps in their order. The "v" key marks a loaded record:
 * save refuses one without it, so a partly built record cannot replace the player's file. Writing
 * is also blocked while an unreadable save could not be moved aside or another running copy owns
 * the folder. With a known backend, tell passes moves on to it, while adopt_progress lays a
 * received record over the local one.
 */
#include "game/profile.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/clock.hpp"
#include "core/files.hpp"
#include "core/log.hpp"
#include "game/profile_links.hpp"

namespace qv {
namespace fs = std::filesystem;

namespace {

// Positions must rise from step to step, because carry_over stops walking at the first one beyond
// its mark.
constexpr std::array<Profile::RoadStep, 40> build_road() {
  std::array<Profile::RoadStep, 40> r = {{{10, "chest", 3},
                                          {20, "chest", 5},
                                          {40, "coins", 200},
                                          {60, "chest", 5},
                                          {90, "chest", 4},
                                          {120, "chest", 8},
                                          {155, "coins", 400},
                                          {190, "chest", 5},
                                          {230, "chest", 4},
                                          {270, "chest", 8},
                                          {315, "coins", 600},
                                          {360, "chest", 5},
                                          {415, "chest", 5},
                                          {470, "chest", 8},
                                          {530, "coins", 800},
                                          {590, "chest", 8}}};
  // From 700 on: a chest of 8 at every multiple of 500, else coins and chests
  // of 5 in turn, the turn counting every step from 700.
  size_t i = 16;
  // Adds 24 steps, 700 to 3000, to the 16 above, which fills the 40 entries exactly; the range and
  // the array size have to change together.
  for (int at = 700, turn = 0; at <= 3000; at += 100, ++turn, ++i) {
    if (at % 500 == 0) {
      r[i] = {at, "chest", 8};
    } else if (turn % 2 == 0) {
      // At 700 the turn is 0, giving 800 + 350 = 1150 coins; 800 is a chest of 5, 900 gives 1250
      // coins, and 1000 is a chest of 8 that still uses up turn 3.
      r[i] = {at, "coins", 800 + at / 2};
    } else {
      r[i] = {at, "chest", 5};
    }
  }
  return r;
}

struct LoadStep {
  std::string key;
  int order;
  Profile::Step step;
};
// A static inside the function exists from the first call, so steps can be registered while other
// files' globals are still being set up.
std::vector<LoadStep>& load_steps() {
  static std::vector<LoadStep> steps;
  return steps;
}

// Write state: a failed write is owed until one succeeds; an unreadable save
// that could not be moved aside holds every write back so it is never lost.
bool g_write_failed = false;
int g_failed_writes = 0;
bool g_hold_writes = false;

fs::path save_path() { return files::user_path(Profile::FILE_NAME); }

// Lets any kind of value load into a yes/no field: a number counts when it is not zero, a list or
// record when it has entries.
bool truthy(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0.0;
  if (v.is_null()) return false;
  return !v.empty();
}

int64_t cut_whole(double d) {
  if (!std::isfinite(d)) return 0;
  constexpr double lim = 9.2e18;
  if (d >= lim) return std::numeric_limits<int64_t>::max();
  if (d <= -lim) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(std::trunc(d));
}

// Moves an unreadable save out of the way so no write replaces it; the copy
// keeps the player's bytes for a later look.
void keep_aside(const fs::path& path, std::string_view why) {
  std::error_code ec;
  const std::string stamp = std::to_string(clock::unix_now());
  fs::path dest;
  // The stamp is in whole seconds, so a second bad save within the same second takes the suffix
  // -1, the next -2.
  for (int n = 0; n < 100; ++n) {
    dest = path;
    dest += ".bad-" + stamp + (n ? "-" + std::to_string(n) : "");
    if (!fs::exists(dest, ec)) break;
  }
  fs::rename(path, dest, ec);
  if (ec) {
    std::error_code ec2;
    // When the rename fails, a copy is enough: the original stays in place, but a later save may
    // then replace it. With copy_options::none an existing destination is an error, not
    // overwritten.
    fs::copy_file(path, dest, fs::copy_options::none, ec2);
    if (ec2) {
      // Neither way worked, so the only copy of the player's bytes is the save itself; from here
      // on save refuses to write for the rest of the run.
      g_hold_writes = true;
      log::f("PROFILE", "%s is %s and could not be moved aside (%s): saves are held back to keep it",
             path.filename().string(), why, ec.message());
      return;
    }
  }
  log::f("PROFILE", "%s is %s: kept as %s, starting from a fresh record", path.filename().string(), why,
         dest.filename().string());
}

// A writer killed mid-way leaves its temporary file behind; the save itself
// is whole, so the leftovers only take space.
void remove_stale_temps(const fs::path& path) {
  std::error_code ec;
  const std::string prefix = "." + path.filename().string() + ".tmp-";
  // Collected first and removed afterwards, because it is unspecified whether a directory iterator
  // sees changes made while it runs.
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind(prefix, 0) == 0) stale.push_back(it->path());
  }
  for (const auto& p : stale) fs::remove(p, ec);
}

void read_file() {
  // Set before anything can fail, so each early return below leaves a complete record with "v" in
  // it.
  Profile::data = Profile::defaults();
  if (!Profile::enabled) return;
  const fs::path path = save_path();
  std::error_code ec;
  // Another running copy owns the folder (and the temp files in it): read
  // its save, but clean nothing and write nothing.
  if (files::claim_user_dir()) remove_stale_temps(path);
  else log::line("PROFILE", "another copy of the game is running on this user folder: progress is not saved");
  if (!fs::exists(path, ec)) return;
  auto text = files::read_text(path);
  if (!text) {
    keep_aside(path, "unreadable");
    return;
  }
  bool ok = false;
  Json file = json_parse(*text, &ok);
  if (!ok || !file.is_object()) {
    keep_aside(path, ok ? "not a record" : "not valid JSON");
    return;
  }
  // Taken from the file, not from data, where the defaults have already put the current version. A
  // file without a numeric "v" counts as version 1.
  int64_t version = 1;
  if (auto v = file.find("v"); v != file.end() && v->is_number()) version = cut_whole(v->get<double>());
  // The merge comes first because carry_over works on the road_claimed value it brings in.
  Profile::typed_merge(Profile::data, file);
  Profile::carry_over(version);
}

void run_steps(int only_order = -1) {
  // Copy: a step may register or remove steps.
  std::vector<LoadStep> steps = load_steps();
  // Stable, so steps with the same order run in the order they were registered.
  std::stable_sort(steps.begin(), steps.end(), [](const LoadStep& a, const LoadStep& b) { return a.order < b.order; });
  for (const auto& s : steps) {
    // With the default of -1 all steps run; otherwise just those whose order matches exactly.
    if (only_order >= 0 && s.order != only_order) continue;
    if (s.step) s.step();
  }
}

}  // namespace

const std::array<Profile::RoadStep, 40> Profile::ROAD = build_road();

Json Profile::data;
Json Profile::last = Json::object();
bool Profile::enabled = true;
// One draw fills the low half of the 64-bit seed and the other, shifted by 32, the high half.
Rng Profile::rng(Rng::unseeded().randi() ^ (static_cast<uint64_t>(Rng::unseeded().randi()) << 32));
std::string Profile::today_override;
bool Profile::audio_locked = false;
std::string Profile::skin_trial;
std::string Profile::skin_opened;

void Profile::add_load_step(std::string_view key, int order, Step step) {
  // Keeps keys unique: registering one again replaces its step, which then runs after the others
  // of the same order.
  remove_load_step(key);
  load_steps().push_back({std::string(key), order, std::move(step)});
}

void Profile::remove_load_step(std::string_view key) {
  auto& s = load_steps();
  s.erase(std::remove_if(s.begin(), s.end(), [&](const LoadStep& l) { return l.key == key; }), s.end());
}

bool Profile::has_load_step(std::string_view key) {
  const auto& s = load_steps();
  return std::any_of(s.begin(), s.end(), [&](const LoadStep& l) { return l.key == key; });
}

const std::vector<std::string>& Profile::unit_ids() { return profile_links::unit_ids(); }
int Profile::max_level() { return profile_links::max_level(); }

Json Profile::fighter_record(bool unlocked) {
  return Json{{"unlocked", unlocked}, {"copies", 0}, {"level", 1}};
}

// The kinds used here also steer loading: typed_merge turns loaded values into whole numbers or
// booleans according to what it finds in this record. A new field should start with a value of the
// kind its readers expect.
Json Profile::defaults() {
  Json fighters = Json::object();
  for (const auto& id : unit_ids()) {
    bool starter = std::find(STARTERS.begin(), STARTERS.end(), id) != STARTERS.end();
    fighters[id] = fighter_record(starter);
  }
  Json emotes = Json::array();
  for (auto w : EMOTES_DEFAULT) emotes.push_back(std::string(w));
  Json d = Json::object();
  d["v"] = SAVE_VERSION;
  d["trophies"] = 0;
  d["coins"] = 0;
  d["pearls"] = 0;
  d["matches"] = 0;
  d["wins"] = 0;
  d["best"] = 0;
  d["streak"] = 0;
  d["peak"] = 0;
  d["tutorial_done"] = false;
  d["intro_seen"] = false;
  d["audio"] = 0;
  d["name"] = "";
  d["name_at"] = 0;
  d["avatar"] = std::string(STARTERS[0]);
  d["emotes"] = emotes;
  d["tips"] = Json::object();
  d["stats"] = Json{{"top3", 0},   {"busts", 0},  {"monsters", 0},    {"gems", 0},   {"fusions", 0},
                    {"chests", 0}, {"powers", 0}, {"best_streak", 0}, {"seconds", 0}};
  d["picks"] = Json::object();
  d["history"] = Json::array();
  d["fighters"] = fighters;
  d["road_claimed"] = 0;
  d["chests"] = Json::array();
  d["login"] = Json{{"date", ""}, {"day", 0}, {"claimed", true}};
  d["quests"] = Json{{"date", ""}, {"list", Json::array()}, {"bonus", false}};
  d["shop"] = Json{{"date", ""}, {"deals", Json::array()}, {"chest_bought", false}};
  d["tribe"] = "";
  d["bundles"] = Json::object();
  d["trail"] = Json::object();
  d["skins"] = Json::object();
  d["skin_offers"] = Json::object();
  d["skin_feature"] = Json{{"date", ""}, {"key", ""}};
  d["style"] = Json{{"own", Json::array()}, {"on", Json{{"title", ""}, {"frame", ""}, {"ko", ""}, {"trail", ""}}}};
  d["season"] = Json{{"id", ""},        {"pts", 0},       {"claimed", 0},         {"day", ""},
                     {"day_match", 0},  {"day_trail", 0}, {"last", Json::object()}};
  d["league"] = Json{{"week", 0},   {"tier", -1}, {"group", ""},          {"pts", 0},
                     {"day", Json::array({0, 0, 0, 0, 0, 0, 0})},         {"at", 0},
                     {"idle", 0},   {"best", -1}, {"gain", Json::object()}, {"last", Json::object()}};
  d["days"] = Json{{"n", 0},          {"best", 0},           {"day", 0},
                   {"guards", 0},     {"due", Json::array()}, {"kept", Json::object()},
                   {"paid", Json::object()}};
  return d;
}

namespace {
// A whole number above 2^63 - 1 has no place in the record: every reader
// takes whole numbers as signed 64-bit values.
bool too_big(const Json& v) {
  return v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
}

// The value with every too-big number taken out (null inside a list, so the
// other entries keep their places); counts what it took.
Json without_too_big(const Json& v, int& dropped) {
  if (too_big(v)) {
    ++dropped;
    return nullptr;
  }
  if (v.is_object()) {
    Json out = Json::object();
    for (auto it = v.begin(); it != v.end(); ++it) {
      // Inside a record the key is left out altogether, while a list gets null through the check
      // at the top: {"a": 2^63, "b": 1} becomes {"b": 1}, and [2^63, 1] becomes [null, 1].
      if (too_big(it.value())) {
        ++dropped;
        continue;
      }
      out[it.key()] = without_too_big(it.value(), dropped);
    }
    return out;
  }
  if (v.is_array()) {
    Json out = Json::array();
    for (const auto& e : v) out.push_back(without_too_big(e, dropped));
    return out;
  }
  return v;
}

void merge_into(Json& target, const Json& source, int& dropped) {
  if (!target.is_object() || !source.is_object()) return;
  for (auto it = source.begin(); it != source.end(); ++it) {
    const Json& v = it.value();
    auto t = target.find(it.key());
    if (too_big(v)) {
      ++dropped;  // the record's own value (or none) stays
      continue;
    }
    if (t == target.end()) {
      // Keys that the record does not know are taken over, so they survive a load followed by a
      // save.
      target[it.key()] = without_too_big(v, dropped);
      continue;
    }
    // Records merge key by key, so defaults that the source lacks stay, while lists are replaced
    // whole. For whole numbers and booleans the target's kind wins: 5.7 onto 0 stores 5, and 1
    // onto false stores true.
    if (t->is_object() && v.is_object()) {
      merge_into(*t, v, dropped);
    } else if (t->is_number_integer() && v.is_number_float()) {
      *t = cut_whole(v.get<double>());
    } else if (t->is_number_integer() && v.is_number_unsigned()) {
      *t = static_cast<int64_t>(v.get<uint64_t>());  // keep whole numbers of one kind
    } else if (t->is_boolean()) {
      *t = truthy(v);
    } else {
      *t = without_too_big(v, dropped);
    }
  }
}
}  // namespace

void Profile::typed_merge(Json& target, const Json& source) {
  int dropped = 0;
  merge_into(target, source, dropped);
  if (dropped > 0)
    log::f("PROFILE", "%d whole numbers above the 64-bit range were ignored (the record's values stay)", dropped);
}

// An existing record keeps its copies and level, and a second call changes nothing; a missing or
// malformed one is replaced by a fresh unlocked record.
void Profile::unlock(std::string_view fighter) {
  Json& fighters = section("fighters");
  auto f = fighters.find(fighter);
  if (f == fighters.end() || !f->is_object()) {
    fighters[std::string(fighter)] = fighter_record(true);
  } else {
    (*f)["unlocked"] = true;
  }
}

void Profile::carry_over(int64_t version) {
  // Before version 3 road_claimed counted steps on a different road, so the count is turned into
  // the position it reached and then into a count on ROAD. If the last claimed step stood at 100,
  // the steps at 10, 20, 40, 60 and 90 fit and the new count is 5.
  if (version < 3) {
    const int* old = version <= 1 ? ROAD_V1.data() : ROAD_V2.data();
    const int64_t len = version <= 1 ? static_cast<int64_t>(ROAD_V1.size()) : static_cast<int64_t>(ROAD_V2.size());
    const int64_t claimed = json_int(data, "road_claimed", 0);
    // The count is capped at the old road's length to stay inside the table. Zero or less reaches
    // position 0, before the first step at 10, so walked stays 0.
    const int64_t reached = claimed > 0 ? old[std::min(claimed, len) - 1] : 0;
    int walked = 0;
    for (const auto& s : ROAD) {
      if (s.at > reached) break;
      ++walked;
      // Steps passed here count as claimed from now on, so the fighters listed for them are handed
      // over during the walk.
      for (const auto& once : ROAD_ONCE) {
        if (once.at == s.at) unlock(once.fighter);
      }
    }
    data["road_claimed"] = walked;
  }
  data["v"] = SAVE_VERSION;
}

void Profile::load_data() {
  // The file is read only while no record is loaded; the steps below run on each call.
  if (!data.is_object() || !data.contains("v")) read_file();
  run_steps();
}

// Changes memory only; the file keeps the old record until the next save.
void Profile::reset() {
  data = defaults();
  last = Json::object();
}

bool Profile::save() {
  // Reports success when saving is turned off, so callers do not take it for a failed write.
  if (!enabled) return true;
  if (!data.is_object() || !data.contains("v")) {
    // Nothing loaded yet (a reader may have made a stray section): a partial
    // record must never replace the player's file.
    log::line("PROFILE", "save before load ignored");
    return false;
  }
  if (g_hold_writes) {
    log::line("PROFILE", "save held back: the unreadable save file could not be moved aside");
    return false;
  }
  if (files::user_dir_locked_out()) return false;  // said once at load
  std::string why;
  // Writes the whole record, so the next successful save also makes up for any that failed before
  // it.
  if (!files::atomic_write(save_path(), json_dump(data), &why)) {
    ++g_failed_writes;
    g_write_failed = true;
    log::f("PROFILE", "save failed (%d in a row, retried on the next save): %s", g_failed_writes, why);
    return false;
  }
  if (g_write_failed) log::f("PROFILE", "saved again after %d failed writes", g_failed_writes);
  g_write_failed = false;
  g_failed_writes = 0;
  return true;
}

bool Profile::save_failed() { return g_write_failed || g_hold_writes || files::user_dir_locked_out(); }

bool Profile::save_locked_out() { return files::user_dir_locked_out(); }

bool Profile::server_owned() { return profile_links::backend_known(); }

void Profile::tell(const Json& move) {
  if (!server_owned()) return;
  if (!move.is_object() || !move.contains("do")) {
    log::line("PROFILE", "move without a move word dropped");
    return;
  }
  profile_links::act(move);
}

bool Profile::adopt_progress(const Json& progress) {
  if (!progress.is_object()) {
    log::line("PROFILE", "progress is not a record, not adopted");
    return false;
  }
  // Adopting into a record never loaded would write a partial record over
  // the player's file.
  if (!data.is_object() || !data.contains("v")) read_file();
  // Holds the old values as text in the iteration order of progress, which the last loop relies on
  // when it matches them by index.
  std::vector<std::string> before;
  before.reserve(progress.size());
  for (auto it = progress.begin(); it != progress.end(); ++it) {
    auto d = data.find(it.key());
    before.push_back(json_dump(d == data.end() ? Json() : *d));
  }
  // Progress is laid over defaults, not over the player's data: within a section it sends, fields
  // it lacks fall back to their defaults, while sections it does not mention stay as they are.
  Json merged = defaults();
  typed_merge(merged, progress);
  for (auto it = progress.begin(); it != progress.end(); ++it) data[it.key()] = merged[it.key()];
  save();
  size_t i = 0;
  bool changed = false;
  for (auto it = progress.begin(); it != progress.end(); ++it, ++i) {
    // Compared after conversion, so 5.0 arriving for a stored 5 does not count as a change.
    if (json_dump(data[it.key()]) != before[i]) changed = true;
  }
  return changed;
}

std::string Profile::today() {
  if (!today_override.empty()) return today_override;
  return SeasonRules::date_text(clock::unix_now() + clock::local_offset());
}

std::string Profile::server_day() {
  // Uses a fixed offset where today uses the device's, so this date does not depend on the
  // device's time zone.
  return SeasonRules::date_text(clock::unix_now() + int64_t{DAY_OFFSET_HOURS} * 3600);
}

int64_t Profile::server_day_number() {
  const int64_t t = clock::unix_now() + int64_t{DAY_OFFSET_HOURS} * 3600;
  // Integer division rounds toward zero, so one is taken off when there is a negative remainder: t
  // = -1 gives day -1, and t = -86400 also gives -1.
  return t / 86400 - (t % 86400 < 0);
}

bool Profile::tip_seen(std::string_view key) { return json_bool(json_obj(data, "tips"), key, false); }

void Profile::mark_tip(std::string_view key) {
  // Spares a write of the whole file when the tip is already marked.
  if (tip_seen(key)) return;
  section("tips")[std::string(key)] = true;
  save();
}

void Profile::set_audio(int mode) {
  data["audio"] = mode;
  run_steps(STEP_SETTINGS);
  save();
}

// Replaces a value that is not a record with an empty one. The reference points into data, so it
// must not be kept across a reset or load. Called before loading, it leaves a record without "v",
// which save refuses and load_data replaces.
Json& Profile::section(std::string_view key) {
  if (!data.is_object()) data = Json::object();
  Json& s = data[std::string(key)];
  if (!s.is_object()) s = Json::object();
  return s;
}

}  // namespace qv
