// Every sound, voice line and music track the arena screen's events,
// knock-outs, final blow and finish ask for by name is among what the
// generators wrote into the build's asset folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sim/brawl.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "ui/voice.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Checks names against files: each sound, voice line and track listed here must be found in the
// generated asset folder, and sounds and voice lines must also stand in the tables kept by `Sfx`
// and `Voice`. The folder and the sound state are static and shared with other tests, so set-up
// points them at the generated assets and tear-down puts them back. The names are written out by
// hand, so a new sound in the arena needs adding here too.
class ArenaAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure here skips the test body, though gtest still runs TearDown.
    ASSERT_TRUE(fs::is_directory(fs::path(QV_ASSET_DIR) / "sfx")) << "no generated sounds in " << QV_ASSET_DIR;
    Ui::set_asset_dir(QV_ASSET_DIR);
    Sfx::reset_for_tests();
  }
  void TearDown() override {
    Sfx::reset_for_tests();
    Ui::set_asset_dir("assets");
  }
};

TEST_F(ArenaAssets, EverySoundTheBattleEndsAndEventsPlay) {
  const char* names[] = {
      "whoosh", "gem", "heal", "spell", "card", "chest", "boss", "unlock", "crack", "reward", "win", "lose", "bust",
      "die", "blast", "quake", "jar_break", "dam_horn", "winch_done", "flood_burst", "arena_stand", "arena_dodge",
      "arena_plate", "arena_avenged", "arena_roll", "arena_horn", "arena_storm", "arena_drop", "arena_fall",
      "arena_haboob", "arena_flood", "arena_star", "arena_night", "arena_slam", "arena_sandwall", "arena_relic",
      "arena_vendetta", "arena_rank", "arena_heart", "ko1", "ko2", "ko3", "ko4", "ko5"};
  for (const char* n : names) {
    EXPECT_FALSE(Sfx::_streams(n).empty()) << n;
    // Having a file is not enough; the name must also be in the `NAMES` list.
    EXPECT_NE(std::find(Sfx::NAMES().begin(), Sfx::NAMES().end(), n), Sfx::NAMES().end()) << n << " is not listed";
  }
}

TEST_F(ArenaAssets, EveryVoiceLineAndTrack) {
  std::vector<std::string> lines = {"lk_storm", "event_royal_chest", "lk_duel",  "lk_stars",  "lk_haboob",
                                    "lk_flood", "lk_night",          "lk_crown", "lk_crown_fell", "lk_avenged",
                                    "lk_return", "lk_vendetta",      "lk_win",   "lk_backed", "rampage",
                                    "knockout", "win"};
  // Takes the heroes from the battle's own order, so a new hero without a cheer fails here.
  for (std::string_view id : Brawl::ORDER) lines.push_back("cheer_" + std::string(id));
  for (const std::string& line : lines) {
    // Each line needs an entry in the table and a file ending in `_1` in both voice folders.
    const auto it = Voice::COUNT().find(line);
    ASSERT_NE(it, Voice::COUNT().end()) << line;
    for (const char* lang : {"el", "el_en"})
      EXPECT_TRUE(fs::is_regular_file(Sfx::voice_path(std::string(lang) + "/" + line + "_1"))) << lang << " " << line;
  }
  for (const char* track : {"battle", "showdown", "victory"})
    EXPECT_TRUE(fs::is_regular_file(Sfx::music_path(track))) << track;
}

}  // namespace
}  // namespace qv
