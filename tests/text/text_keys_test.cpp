// Every key that code passes as a literal must be in the table, or the
// screen would show the key itself. Add a key here when code starts to use
// one; keys built at run time are covered by the family table.
#include <gtest/gtest.h>

#include <string_view>

#include "text/text.hpp"

namespace {

constexpr std::string_view kUsed[] = {
    // Counted nouns.
    "n_place", "n_monster", "n_gem", "n_chest", "n_prize", "n_time", "n_piece", "n_match", "n_player", "n_coin",
    "n_spell", "n_minute", "n_second", "n_fighter", "n_tribe", "n_day", "n_hour", "n_month", "n_point",
    // Names for players without one, the match server's guest name.
    "you", "player", "title",
    // Chosen by callers outside the run-time families.
    "q_squad_only", "contact_short", "contact_too_many", "contact_offline", "new_trail_in", "bt_duo_d",
    "nt_league_t", "nt_league_hold", "nt_league_close", "fr_accepted", "share_place", "share_text",
    "share_squads", "share_mode_duo", "share_mode_last", "share_lasted",
    "tribe_full_now", "pt_full", "chat_slow", "rename_wait", "dur_hm", "dur_m", "pw_half", "pw_cut",
    "lock_1", "lock_2", "lock_n", "opens_1", "opens_2", "opens_n", "tr_info_close", "tr_info_go",
    "news_empty", "news_loading", "news_offline", "lgw_frame_item", "sty_season_now", "sty_season_back",
    "sty_season_any", "del_wait", "rules_agree", "set_credits_text", "set_about_note", "acc_other_copy",
};

// Keys of the battle, arena, trail and minigame rows, checked once the
// whole table is in.
constexpr std::string_view kUsedLater[] = {
    "ar_r_armor", "tr_why_offline", "mg_count", "mg_miss", "ar_win", "ar_last_pair", "ar_last_one",
    "ar_mode_duo", "ar_gems", "ar_kos",
};
constexpr size_t kWholeTable = 1395;

TEST(TextKeys, EveryKeyCodeUsesExists) {
  for (std::string_view k : kUsed) EXPECT_TRUE(qv::T::has(k)) << k;
  if (qv::T::S.size() < kWholeTable) GTEST_SKIP() << "battle rows not in yet: " << qv::T::S.size() << " keys";
  for (std::string_view k : kUsedLater) EXPECT_TRUE(qv::T::has(k)) << k;
}

}  // namespace

// The same promise for keys written in the code itself: every literal key
// handed to the lookup anywhere in the game's sources is in the table.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

TEST(TextKeys, EveryLiteralKeyInTheSourcesExists) {
  namespace fs = std::filesystem;
  // Only whole literals: a prefix that code completes ("nt_" + key) is a
  // family, checked by the family table.
  const std::regex call(R"re(T::(?:t|f)\(\s*"([a-z0-9_]+)"\s*[,)]|T::count\([^,()]+,\s*"([a-z0-9_]+)"\s*\))re");
  std::vector<std::string> missing;
  size_t seen = 0;
  for (const char* top : {"core", "text", "sim", "game", "platform", "ui", "view", "net", "server", "app", "tools"}) {
    const fs::path dir = fs::path(QV_SOURCE_DIR) / top;
    if (!fs::exists(dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      const auto ext = e.path().extension();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
      std::ifstream in(e.path());
      std::stringstream ss;
      ss << in.rdbuf();
      const std::string text = ss.str();
      for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
        const std::string key = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
        ++seen;
        if (!qv::T::has(key)) missing.push_back(e.path().filename().string() + ": " + key);
      }
    }
  }
  EXPECT_GT(seen, 0u) << "the scan found no lookups at all";
  for (const auto& m : missing) ADD_FAILURE() << "missing key " << m;
}
