// Every sound the game asks for by name is in the shipped set that the
// generator writes into the build's asset folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "ui/voice.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Checks the sound names known to the code against the real files on disk: effects, music tracks
// and voice lines in two language folders. The fixture points the shared asset folder at the
// build's output and then resets the sound service, since streams are cached by name and could
// come from another folder. A missing folder fails in SetUp, so no test body runs against it.
class SfxAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::is_directory(fs::path(QV_ASSET_DIR) / "sfx"))
        << "no generated sounds in " << QV_ASSET_DIR << " (build the sound_assets target)";
    Ui::set_asset_dir(QV_ASSET_DIR);
    Sfx::reset_for_tests();
  }
  void TearDown() override {
    Sfx::reset_for_tests();
    Ui::set_asset_dir("assets");
  }
};

TEST_F(SfxAssets, EveryEffectNameHasFiles) {
  for (std::string_view name : Sfx::NAMES()) EXPECT_FALSE(Sfx::_streams(name).empty()) << name;
}

TEST_F(SfxAssets, EveryMusicTrackHasAFile) {
  for (std::string_view track : Sfx::TRACKS())
    EXPECT_TRUE(fs::is_regular_file(Sfx::music_path(track))) << track;
}

TEST_F(SfxAssets, VoiceCountsMatchTheRecordedFiles) {
  int files = 0;
  for (const char* lang : {"el", "el_en"}) {
    for (const auto& [line, n] : Voice::COUNT()) {
      for (int k = 1; k <= n; ++k) {
        const std::string path = std::string(lang) + "/" + line + "_" + std::to_string(k);
        EXPECT_TRUE(fs::is_regular_file(Sfx::voice_path(path))) << path;
        ++files;
      }
      // The number just past the count must be free: with n = 3, files 1 to 3 must exist and 4
      // must not.
      const std::string past = std::string(lang) + "/" + line + "_" + std::to_string(n + 1);
      EXPECT_FALSE(fs::exists(Sfx::voice_path(past))) << past << ": recorded but never picked";
    }
  }
  EXPECT_EQ(files, 2 * 146);
}

}  // namespace
}  // namespace qv
