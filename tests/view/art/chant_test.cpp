/*
 * Drives a Chant frame by frame and checks the three stem levels it heads for, how fast they get
 * there, and the volumes and pitch that reach the shared mixer. Each test builds its own Chant
 * after the fixture has set the asset directory, because the stems are already counted as loaded
 * straight after construction. The asset directory, the mixer, the log sink and the logging flag
 * are global, so the fixture puts them back after each test. The last test swaps in a directory
 * with one stem left out.
 */
#include "view/art/chant.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/log.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

class ChantTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Ui::set_asset_dir(QV_ASSET_DIR);
    Sfx::reset_for_tests();
  }
  // The log test's sink captures a vector local to its body, which is gone by now, so the sink is
  // cleared before Sfx is reset.
  void TearDown() override {
    Chant::log_levels = false;
    log::set_sink(nullptr);
    Sfx::reset_for_tests();
    Ui::set_asset_dir("assets");
  }
  // Drives `c` for `seconds` at 60 frames a second.
  static void run(Chant& c, double seconds, float heat, bool last, bool on) {
    // Adding a half rounds to the nearest frame: 1.15 s gives 69 frames even if the product lands
    // just under 69.
    const int frames = int(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) c.drive(heat, last, on, 1.0f / 60.0f);
  }
};

TEST_F(ChantTest, WantedLevels) {
  struct Case {
    float heat;
    bool last, on;
    float hum, step, lift;
  };
  // The hum is 0.6 + 0.4 * heat, so 0.25 gives 0.7. Heat 0.675 is the middle of the 0.5 to 0.85
  // ramp, so its lift is 0.5. The last minute raises the step to 1 and the lift to at least 0.75;
  // at heat 0.8 the ramp is already above that and wins.
  const Case cases[] = {
      {0.0f, false, true, 0.6f, 0.0f, 0.0f},  {0.25f, false, true, 0.7f, 0.5f, 0.0f},
      {0.675f, false, true, 0.87f, 1.0f, 0.5f}, {1.0f, false, true, 1.0f, 1.0f, 1.0f},
      {0.0f, true, true, 0.6f, 1.0f, 0.75f},  {0.8f, true, true, 0.92f, 1.0f, Chant::smoothstep(0.5f, 0.85f, 0.8f)},
      {1.0f, true, false, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heat);
    const auto w = Chant::wanted(c.heat, c.last, c.on);
    EXPECT_NEAR(w[0], c.hum, 1e-5);
    EXPECT_NEAR(w[1], c.step, 1e-5);
    EXPECT_NEAR(w[2], c.lift, 1e-5);
  }
}

TEST_F(ChantTest, StemsRiseFallAndLiftInTheLastMinute) {
  Chant c;
  ASSERT_EQ(c.stems_loaded(), 3);
  Mixer& mx = Sfx::mixer();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(mx.is_playing(c.player(i)));
    EXPECT_FLOAT_EQ(mx.volume_db(c.player(i)), Chant::QUIET);
  }
  // At 0.9 a second, 0.6 s reaches only 0.54.
  run(c, 0.6, 0.0f, false, true);
  EXPECT_LT(c.levels()[0], 0.6f);
  run(c, 0.1, 0.0f, false, true);  // 0.6 at 0.9 a second: about 0.67 s
  EXPECT_FLOAT_EQ(c.levels()[0], 0.6f);
  // A level is a linear gain, so 0.6 becomes about -4.4 dB. Level 0 has no logarithm and maps to
  // QUIET instead.
  EXPECT_NEAR(mx.volume_db(c.player(0)), 20.0f * std::log10(0.6f), 1e-4);
  EXPECT_FLOAT_EQ(c.levels()[1], 0.0f);
  EXPECT_FLOAT_EQ(mx.volume_db(c.player(1)), Chant::QUIET);
  EXPECT_FLOAT_EQ(mx.volume_db(c.player(2)), Chant::QUIET);

  // 1.15 s is enough for the step (1.035, capped at 1), but the pitch, at 0.05 a second, has only
  // reached 1.0575.
  run(c, 1.15, 0.0f, true, true);  // 1 at 0.9 a second
  EXPECT_FLOAT_EQ(c.levels()[1], 1.0f);
  EXPECT_FLOAT_EQ(c.levels()[2], 0.75f);
  EXPECT_LT(c.pitch(), 1.06f);
  run(c, 0.1, 0.0f, true, true);  // 1.2 s to climb 0.06
  EXPECT_FLOAT_EQ(c.pitch(), 1.06f);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(mx.pitch(c.player(i)), 1.06f);

  // One second at full heat brings all three stems to 1, so the fall below starts from a known
  // height.
  run(c, 1.0, 1.0f, true, true);
  // The battle ends: everything falls at 0.45 a second, the pitch returns.
  run(c, 2.1, 1.0f, true, false);
  // 2.1 s * 0.45 = 0.945, which leaves about 0.055 of the hum.
  EXPECT_GT(c.levels()[0], 0.0f);
  run(c, 0.15, 1.0f, true, false);  // a full stem in about 2.2 s
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(c.levels()[size_t(i)], 0.0f);
    EXPECT_FLOAT_EQ(mx.volume_db(c.player(i)), Chant::QUIET);
  }
  EXPECT_FLOAT_EQ(c.pitch(), 1.0f);
}

TEST_F(ChantTest, LevelsLogEveryFiveSeconds) {
  std::vector<std::string> lines;
  log::set_sink([&](std::string_view l) { lines.emplace_back(l); });
  Chant::log_levels = true;
  Chant c;
  // Eleven seconds hold two intervals of five. The second line comes long after the levels have
  // settled, so its numbers are exact.
  run(c, 11.0, 0.25f, false, true);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("chant heat 0.25 levels 0.70 0.50 0.00 pitch 1.000 playing true"), std::string::npos)
      << lines[1];
}

TEST_F(ChantTest, AMissingStemKeepsTheCrowdSilent) {
  const fs::path dir = fs::temp_directory_path() / "qv_chant_missing";
  // An aborted run may have left files here, and copy_file fails when its target exists.
  fs::remove_all(dir);
  fs::create_directories(dir / "music");
  for (const char* stem : {"chant_hum", "chant_lift"})
    fs::copy_file(fs::path(QV_ASSET_DIR) / "music" / (std::string(stem) + ".ogg"),
                  dir / "music" / (std::string(stem) + ".ogg"));
  Ui::set_asset_dir(dir);
  {
    Chant c;
    EXPECT_EQ(c.stems_loaded(), 2);
    EXPECT_EQ(c.player(1), -1);
    // With all stems present these two seconds would bring every level to 1, so the silence can
    // only come from the missing one.
    run(c, 2.0, 1.0f, true, true);
    EXPECT_FLOAT_EQ(c.levels()[0], 0.0f);
    EXPECT_FLOAT_EQ(Sfx::mixer().volume_db(c.player(0)), Chant::QUIET);
    EXPECT_FLOAT_EQ(Sfx::mixer().volume_db(c.player(2)), Chant::QUIET);
  }
  // The inner block has already destroyed the Chant that loaded from this directory.
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv
