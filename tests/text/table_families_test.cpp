// The keys that the battle, arena, trail and minigame screens build at run
// time (a prefix, a game object's id or a small number, a suffix) must all be
// in the table, or the screen shows a bare key. Read straight from the table
// files so the check does not depend on the generated table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Key -> the file it stands in.
std::map<std::string, std::string> table_keys() {
  std::map<std::string, std::string> keys;
  const fs::path dir = fs::path(QV_SOURCE_DIR) / "text" / "table";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() != ".tsv") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      size_t tab = line.find('\t');
      if (tab != std::string::npos) keys.emplace(line.substr(0, tab), e.path().filename().string());
    }
  }
  return keys;
}

const std::map<std::string, std::string>& keys() {
  static const auto k = table_keys();
  return k;
}

struct Family {
  std::string_view prefix;
  std::vector<std::string_view> slots;
  std::string_view suffix = "";
};

const std::vector<std::string_view> kFighters = {
    "sayyaf", "faris", "rami", "saqqar", "bahhar", "tajir",
    "hakeem", "kashshaf", "rammah", "tabbal", "haddad", "naffat"};

const std::vector<std::string_view> kArenaMaps = {
    "arena", "arena2", "arena_ford", "arena_souq", "arena_dunes",
    "oasis", "wadi", "arena_town", "arena_caravan"};

// The grounds that carry an idea line; the arena intro shows one exactly when
// the key exists, so no other ground may have one.
const std::vector<std::string_view> kIdeaMaps = {
    "arena_ford", "arena_souq", "arena_dunes", "arena_town", "arena_caravan", "wadi"};

const std::vector<Family>& families() {
  static const std::vector<Family> f = {
      // Arena battle.
      {"ar_tw_", {"night", "bounty", "swift_storm", "winds", "mirror", "glass", "tools",
                  "light_feet", "gem_rush"}},
      {"ar_twd_", {"night", "bounty", "swift_storm", "winds", "mirror", "glass", "tools",
                   "light_feet", "gem_rush"}},
      {"ar_o_", {"wind", "storm", "ambush", "hunter", "iron", "stand", "plunder", "falcon",
                 "water", "wrath"}},
      {"ar_os_", {"wind", "storm", "ambush", "hunter", "iron", "stand", "plunder", "falcon",
                  "water", "wrath"}},
      {"ar_m_", {"stars", "haboob", "flood"}},
      {"ar_mood_", {"stars", "haboob", "flood"}},
      {"ar_mood_soon_", {"stars", "haboob", "flood"}},
      {"ar_t_", {"smoke", "flask", "snare", "horn"}},
      // Relic names: the trail boon names, and its own key for armour.
      {"tr_b_", {"might", "haste", "vigor", "swift", "leech"}},
      {"ar_r_", {"armor"}},
      {"ar_map_", kArenaMaps},
      {"ar_idea_", kIdeaMaps},
      {"ar_lg_", {"you", "others", "crates", "guards", "caravan"}},
      {"ar_ch_", {"top3", "win", "kos", "crates", "relics", "play", "rolls", "jars", "crown",
                  "spring", "wind", "tools", "night", "back"}},
      {"ar_streak_", {"2", "3", "4"}},
      {"ar_rank_", {"0", "1", "2", "3", "4", "5", "6"}},
      {"ar_a_", {"shot", "swing", "thrust", "lob"}},
      // Squad battle, tutorial and film.
      {"map_", {"oasis", "ruins", "souq", "deera", "wadi", "tutorial", "training", "trail1",
                "trail2", "trail3"}},
      {"mod_", {"gem_rush", "bargain", "chest_rush"}},
      {"modd_", {"gem_rush", "bargain", "chest_rush"}},
      {"mods_", {"gem_rush", "bargain", "chest_rush"}},
      {"ev_", {"runner", "gem_rain", "royal_chest"}},
      {"gl_", {"goal", "coins", "price", "power", "spell", "fuse", "event", "rival", "turbo",
               "boss", "final", "hurt"}},
      {"learn_", {"power", "spell", "turbo"}},
      {"tip_", {"power1", "power2", "stack"}},
      {"tut_", {"pick", "move", "fight", "chest", "pick2", "fuse", "gems", "done"}},
      {"tut_", {"goal", "squad", "move", "fight", "chest", "fuse", "gems", "rivals"}, "_s"},
      {"tut_praise_", {"0", "1", "2"}},
      {"cut_", {"1", "2", "3", "4", "5"}},
      // Trail.
      {"tr_info_", {"run", "pass", "day", "raids"}},
      {"tr_info_", {"run", "pass", "day", "raids"}, "_t"},
      {"tr_warn_t", {"1", "2"}},
      {"tr_ch_risk", {"0", "1", "2"}},
      {"tr_why_", {"tries", "locked", "busy", "offline"}},
      {"tr_curse_", {"swarm", "swift_foes", "frail", "no_hearts", "glass"}},
      {"tr_boss_en_", {"1", "2", "3"}},
      {"tr_boss_sub_", {"1", "2", "3"}},
      {"tr_mode_", {"dark", "survive", "treasure"}},
      {"tr_clock_", {"survive", "treasure"}},
      {"tr_kind_", {"fighter", "spell", "bless"}},
      {"tr_b_", {"might", "haste", "vigor", "swift", "leech", "thorns", "gold", "storm",
                 "phoenix", "feast", "twin"}},
      {"tr_bd_", {"might", "haste", "vigor", "swift", "leech", "thorns", "gold", "storm",
                  "phoenix", "feast", "twin"}},
      {"tr_end_", {"won", "banked", "lost"}},
      {"tr_elite_", {"swift", "burst", "regen"}},
      // Minigames: a game's id is its fighter's id.
      {"mg_", kFighters},
      {"mg_hint_", kFighters},
      {"mg_rhythm_", {"maqsum", "baladi", "saidi"}},
      {"mg_count_", {"birds", "cuts", "metres", "beats", "hits", "blocks", "pegs", "deals",
                     "recipes", "strikes", "pearls", "burnt"}},
  };
  return f;
}

TEST(TextTableFamilies, EveryBuiltKeyIsInTheTable) {
  std::vector<std::string> missing;
  for (const auto& f : families()) {
    for (auto slot : f.slots) {
      std::string key = std::string(f.prefix).append(slot).append(f.suffix);
      if (!keys().contains(key)) missing.push_back(key);
    }
  }
  std::string list;
  for (const auto& k : missing) list += " " + k;
  EXPECT_TRUE(missing.empty()) << "missing:" << list;
}

TEST(TextTableFamilies, OnlyTheSixGroundsHaveAnIdeaLine) {
  std::set<std::string> ideas;
  for (const auto& [k, file] : keys()) {
    if (k.starts_with("ar_idea_")) ideas.insert(k.substr(8));
  }
  EXPECT_EQ(ideas, std::set<std::string>(kIdeaMaps.begin(), kIdeaMaps.end()));
  for (auto m : kArenaMaps) {
    bool listed = std::find(kIdeaMaps.begin(), kIdeaMaps.end(), m) != kIdeaMaps.end();
    EXPECT_EQ(keys().contains("ar_idea_" + std::string(m)), listed) << m;
  }
}

// The battle, arena, trail and minigame rows live in files of their own; a
// key moved to another file or lost from one shows here.
TEST(TextTableFamilies, BattleArenaTrailAndMinigameFilesHoldTheirRows) {
  const std::map<std::string, size_t> want = {
      {"50_battle.tsv", 148}, {"60_arena.tsv", 237}, {"70_trail.tsv", 161}, {"80_minigames.tsv", 104}};
  std::map<std::string, size_t> got;
  for (const auto& [k, file] : keys()) {
    if (want.contains(file)) ++got[file];
  }
  for (const auto& [file, n] : want) EXPECT_EQ(got[file], n) << file;
  // Every arena row starts with ar_, and no ar_ row lives elsewhere.
  for (const auto& [k, file] : keys()) {
    EXPECT_EQ(k.starts_with("ar_"), file == "60_arena.tsv") << k << " in " << file;
  }
}

}  // namespace
