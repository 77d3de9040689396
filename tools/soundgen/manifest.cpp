/*
 * Holds the name tables of the sound set and expands them into the flat list of files that the
 * generator writes and the checker reads. The tables are function-local statics, built on first
 * call and returned by const reference, so the references stay valid for the rest of the run.
 * all_assets walks them and gives each name its folder, number, kind, length range and channel
 * count. The names also select code: tables_agree compares effects and voice lines with their
 * recipes and texts, and make_music picks its renderer by track name.
 */
#include "tools/soundgen/manifest.hpp"

namespace qv::snd {

// The number is how many files a name gets: {"coin", 5} becomes coin_1 to coin_5, and 0 gives one
// unnumbered loop. It also decides how split_effect reads the path back.
const std::vector<EffectName>& effect_names() {
  static const std::vector<EffectName> t = {
      // Controls and rewards.
      {"tap", 4}, {"tick", 3}, {"card", 4}, {"whoosh", 4}, {"reward", 3}, {"unlock", 2}, {"win", 2},
      {"lose", 2}, {"chest", 3}, {"coin", 5}, {"gem", 4}, {"heal", 3}, {"power", 3}, {"spell", 3},
      {"fuse", 3}, {"boot", 3},
      // Squad battle and trail.
      {"boss", 2}, {"hit", 6}, {"die", 4}, {"bust", 3}, {"blast", 3}, {"crack", 3}, {"quake", 2},
      {"ice", 3}, {"ice_break", 3}, {"jar_break", 3}, {"net", 2}, {"falcon", 3}, {"fireball", 3},
      {"flood_burst", 2}, {"dam_horn", 2}, {"winch_done", 2},
      // Knock-out stings by the streak's length (one take each: the rise is the point).
      {"ko1", 1}, {"ko2", 1}, {"ko3", 1}, {"ko4", 1}, {"ko5", 1},
      // Arena.
      {"arena_avenged", 2}, {"arena_crumble", 3}, {"arena_dodge", 3}, {"arena_drop", 2},
      {"arena_fall", 3}, {"arena_firework", 3}, {"arena_flask", 3}, {"arena_flood", 2},
      {"arena_haboob", 2}, {"arena_heart", 2}, {"arena_horn", 2}, {"arena_night", 2},
      {"arena_oath", 2}, {"arena_plate", 3}, {"arena_rank", 2}, {"arena_relic", 3},
      {"arena_roll", 3}, {"arena_rustle", 4}, {"arena_sandwall", 2}, {"arena_slam", 3},
      {"arena_smoke", 3}, {"arena_snare", 3}, {"arena_snare_set", 2}, {"arena_stand", 2},
      {"arena_star", 3}, {"arena_star_fall", 3}, {"arena_step", 6}, {"arena_storm", 2},
      {"arena_thunder", 3}, {"arena_tunnel_down", 2}, {"arena_tunnel_up", 2}, {"arena_vendetta", 2},
      {"arena_warhorn", 2}, {"arena_wind", 3},
      // Loops played by the map world and the arena's ambience.
      {"flood_rush", 0}, {"winch", 0}, {"arena_amb_wind", 0}, {"arena_amb_storm", 0},
      {"arena_amb_spring", 0}, {"arena_amb_night", 0},
  };
  return t;
}

// These names must be keys of the song table in make_music, and must not start with "amb_" or
// "chant_", which are sent to other renderers.
const std::vector<std::string>& music_tracks() {
  static const std::vector<std::string> t = {"lobby", "battle", "calm", "showdown", "victory"};
  return t;
}
// The "amb_" prefix is what leads make_music to render_ambience.
const std::vector<std::string>& ambience_tracks() {
  static const std::vector<std::string> t = {"amb_lobby", "amb_lobby_day", "amb_battle", "amb_calm"};
  return t;
}
// These stems are played together, so the checker demands the same sample count from each of them.
const std::vector<std::string>& chant_stems() {
  static const std::vector<std::string> t = {"chant_hum", "chant_step", "chant_lift"};
  return t;
}
// Each id here yields three voice lines in voice_lines, so a new fighter also needs six written
// texts: one cheer, two power and three unit.
const std::vector<std::string>& fighter_ids() {
  static const std::vector<std::string> t = {"sayyaf", "faris",  "rami",     "saqqar", "bahhar", "tajir",
                                             "hakeem", "kashshaf", "rammah", "tabbal", "haddad", "naffat"};
  return t;
}

const std::vector<VoiceLine>& voice_lines() {
  // The lambda runs once, on the first call, and C++ makes that initialisation thread-safe. The
  // twelve ids give 36 lines ahead of the fixed ones.
  static const std::vector<VoiceLine> t = [] {
    std::vector<VoiceLine> v;
    for (const auto& id : fighter_ids()) {
      v.push_back({"cheer_" + id, 1});
      v.push_back({"power_" + id, 2});
      v.push_back({"unit_" + id, 3});
    }
    const std::vector<VoiceLine> rest = {
        {"boss", 3}, {"busted", 3}, {"event_gem_rain", 2}, {"event_royal_chest", 2}, {"event_runner", 2},
        {"final", 3}, {"fused", 3}, {"good", 3}, {"knockout", 3}, {"lead", 3}, {"new_fighter", 2},
        {"rampage", 3}, {"ready", 2}, {"start", 3}, {"win", 3},
        {"lk_avenged", 2}, {"lk_backed", 1}, {"lk_choose", 1}, {"lk_crown", 2}, {"lk_crown_fell", 2},
        {"lk_duel", 2}, {"lk_first", 2}, {"lk_flood", 1}, {"lk_haboob", 2}, {"lk_land", 2},
        {"lk_left10", 1}, {"lk_left5", 2}, {"lk_night", 1}, {"lk_oath", 2}, {"lk_return", 1},
        {"lk_stars", 2}, {"lk_storm", 2}, {"lk_top3", 2}, {"lk_vendetta", 2}, {"lk_win", 2},
    };
    v.insert(v.end(), rest.begin(), rest.end());
    return v;
  }();
  return t;
}

// Builds a new vector on each call. The two numbers after the kind are the shortest and longest
// length in seconds that the checker accepts; the last is the channel count.
std::vector<Asset> all_assets() {
  std::vector<Asset> a;
  for (const auto& e : effect_names()) {
    if (e.variants == 0) {
      a.push_back({"sfx/" + std::string(e.name) + ".ogg", Kind::Loop, 4.0, 30.0, 1});
    } else {
      for (int k = 1; k <= e.variants; k++)
        a.push_back({"sfx/" + std::string(e.name) + "_" + std::to_string(k) + ".ogg", Kind::Effect, 0.02, 4.5, 1});
    }
  }
  // Tracks, ambiences and chants share the folder "music/", so a name may appear in just one of
  // the three tables.
  for (const auto& m : music_tracks()) a.push_back({"music/" + m + ".ogg", Kind::Music, 30.0, 120.0, 2});
  for (const auto& m : ambience_tracks()) a.push_back({"music/" + m + ".ogg", Kind::Ambience, 30.0, 120.0, 2});
  for (const auto& m : chant_stems()) a.push_back({"music/" + m + ".ogg", Kind::Chant, 8.0, 120.0, 2});
  // One line with count 2 becomes four files: numbers 1 and 2 in each of the two language folders.
  for (const auto& v : voice_lines())
    for (int k = 1; k <= v.count; k++)
      for (const char* dir : {"voice/el/", "voice/el_en/"})
        a.push_back({dir + v.line + "_" + std::to_string(k) + ".ogg", Kind::Voice, 0.25, 4.0, 1});
  return a;
}

}  // namespace qv::snd
