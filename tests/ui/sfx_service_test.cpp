#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.hpp"
#include "game/profile.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "ui/voice.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A mono 16-bit WAV tone of `seconds` (the loader tells formats by content,
// so it may carry the .ogg name the game looks up).
void write_tone(const fs::path& path, double seconds, int rate = 8000) {
  fs::create_directories(path.parent_path());
  const uint32_t n = uint32_t(seconds * rate);
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  u32(36 + n * 2);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(uint32_t(rate));
  u32(uint32_t(rate) * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(n * 2);
  for (uint32_t i = 0; i < n; ++i) u16(uint16_t(int16_t(8000 * std::sin(i * 0.3))));
}

class SfxService : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           (std::string("qv_sfx_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    for (int k = 1; k <= 3; ++k) write_tone(dir_ / "sfx" / ("tri_" + std::to_string(k) + ".ogg"), 0.05);
    write_tone(dir_ / "sfx" / "tri_5.ogg", 0.05);  // past a gap: not a variant
    write_tone(dir_ / "sfx" / "one.ogg", 0.05);
    write_tone(dir_ / "sfx" / "both.ogg", 0.05);
    write_tone(dir_ / "sfx" / "both_1.ogg", 0.05);
    write_tone(dir_ / "sfx" / "both_2.ogg", 0.05);
    write_tone(dir_ / "voice" / "el" / "long_1.ogg", 1.5);
    write_tone(dir_ / "voice" / "el" / "longer_1.ogg", 2.0);
    write_tone(dir_ / "voice" / "el" / "short_1.ogg", 0.4);
    write_tone(dir_ / "music" / "lobby.ogg", 3.0);
    write_tone(dir_ / "music" / "battle.ogg", 3.0);
    Ui::set_asset_dir(dir_);
    Sfx::reset_for_tests();
    Profile::audio_locked = false;
    clock_.mono = 20'000'000;
    Sfx::_host();
    Sfx::frame(0.0);  // the node joins the frame loop
  }
  void TearDown() override {
    Sfx::reset_for_tests();
    Settings::reset_for_tests();
    Profile::data = Json();
    T::set_lang("ar");
    Ui::set_asset_dir("assets");
    fs::remove_all(dir_);
  }

  // Runs the frame loop for `seconds` at 60 frames a second.
  void run(double seconds) {
    const int frames = int(std::lround(seconds * 60.0));
    for (int i = 0; i < frames; ++i) {
      clock_.advance_usec(16'667);
      Sfx::frame(1.0 / 60.0);
    }
  }
  Mixer& mx() { return Sfx::mixer(); }
  Sfx::SfxNode& node() { return Sfx::_host(); }
  // The clip of the effect player used last.
  ClipPtr last_effect() { return mx().clip(node().effect_player((node().next_player() + Sfx::VOICES - 1) % Sfx::VOICES)); }

  fs::path dir_;
  clock::FakeClock clock_;
};

TEST_F(SfxService, VariantFilesAndTheirLookup) {
  EXPECT_EQ(Sfx::_streams("tri").size(), 3u);   // stops at the first missing number
  EXPECT_EQ(Sfx::_streams("one").size(), 1u);
  EXPECT_EQ(Sfx::_streams("both").size(), 1u);  // the plain file wins
  EXPECT_TRUE(Sfx::_streams("nothing").empty());
  EXPECT_EQ(&Sfx::_streams("tri"), &Sfx::_streams("tri"));  // cached
  Sfx::play("nothing");                                        // silent, no crash
  EXPECT_EQ(node().next_player(), 0);
}

TEST_F(SfxService, VariantsNeverRepeatTwiceInARow) {
  const auto& tri = Sfx::_streams("tri");
  std::set<const AudioClip*> seen;
  const AudioClip* prev = nullptr;
  for (int i = 0; i < 200; ++i) {
    clock_.advance_usec(100'000);
    Sfx::play("tri");
    const AudioClip* now = last_effect().get();
    ASSERT_NE(now, prev) << "play " << i;
    ASSERT_TRUE(now == tri[0].get() || now == tri[1].get() || now == tri[2].get());
    seen.insert(now);
    prev = now;
  }
  EXPECT_EQ(seen.size(), 3u);
  const AudioClip* one = Sfx::_streams("one")[0].get();
  for (int i = 0; i < 5; ++i) {
    clock_.advance_usec(100'000);
    Sfx::play("one");
    EXPECT_EQ(last_effect().get(), one);
  }
}

TEST_F(SfxService, LeastGapPerName) {
  Sfx::play("tri");
  clock_.advance_usec(30'000);
  Sfx::play("tri");  // dropped, the name's time stays
  Sfx::play("one");  // another name has its own gap
  EXPECT_EQ(node().next_player(), 2);
  clock_.advance_usec(30'000);  // 60 ms after the first play
  Sfx::play("tri");
  EXPECT_EQ(node().next_player(), 3);
  clock_.advance_usec(60'000);
  Sfx::play("tri", 0.0f, 0.07);  // bursts ask for a longer gap
  EXPECT_EQ(node().next_player(), 3);
}

TEST_F(SfxService, TwelvePlayersInTurn) {
  for (int i = 0; i < Sfx::VOICES + 1; ++i) {
    clock_.advance_usec(100'000);
    Sfx::play("one", -6.0f);
    const int used = (node().next_player() + Sfx::VOICES - 1) % Sfx::VOICES;
    EXPECT_EQ(used, i % Sfx::VOICES);
    EXPECT_FLOAT_EQ(mx().volume_db(node().effect_player(used)), -6.0f);
    const float p = mx().pitch(node().effect_player(used));
    EXPECT_GE(p, 0.96f);
    EXPECT_LE(p, 1.05f);
  }
  Sfx::enabled = false;
  clock_.advance_usec(100'000);
  Sfx::play("one");
  EXPECT_EQ(node().next_player(), 1);
}

TEST_F(SfxService, SoundsBeforeTheNodeJoinsAreDroppedRequestsStay) {
  Sfx::destroy_node();
  Sfx::play("one");
  Sfx::say("el/short_1");
  Sfx::music("lobby");
  EXPECT_FALSE(node().in_tree());
  run(0.1);
  EXPECT_TRUE(node().in_tree());
  EXPECT_FALSE(node().voice_playing());
  EXPECT_EQ(node().track(), "lobby");
  EXPECT_TRUE(mx().is_playing(node().music_player()));
}

TEST_F(SfxService, VoiceLinesNeverOverlap) {
  Sfx::say("el/longer_1");
  EXPECT_TRUE(node().voice_playing());
  const ClipPtr first = mx().clip(node().voice_player());
  run(1.0);
  Sfx::say("el/short_1");  // within the default gap
  run(0.5);
  Sfx::say("el/short_1");  // past the gap, the line still plays
  EXPECT_EQ(mx().clip(node().voice_player()), first);
  run(0.6);  // the first line is over
  EXPECT_FALSE(node().voice_playing());
  Sfx::say("el/short_1");
  EXPECT_NE(mx().clip(node().voice_player()), first);
  EXPECT_FLOAT_EQ(mx().volume_db(node().voice_player()), Sfx::VOICE_DB);
  run(0.5);
  Sfx::say("el/short_1", 0.1);  // a caller's own shorter gap
  EXPECT_TRUE(node().voice_playing());
  run(0.5);
  Sfx::say("el/missing_1", 0.1);  // no file: nothing, not even a duck
  EXPECT_FALSE(node().voice_playing());
}

TEST_F(SfxService, MusicDucksAndEffectsDipUnderAVoiceLine) {
  Sfx::music("lobby");
  run(1.0);
  const auto music = node().music_player();
  EXPECT_FLOAT_EQ(mx().volume_db(music), 0.0f);
  EXPECT_FLOAT_EQ(mx().bus_db("SFX"), Sfx::SFX_DB);

  Sfx::say("el/long_1");  // 1.5 s: ducked until 1.65 s
  run(0.25);
  EXPECT_NEAR(mx().volume_db(music), -8.0f, 1e-3);
  EXPECT_NEAR(mx().bus_db("SFX"), Sfx::SFX_DB - 5.0f, 1e-3);
  run(1.2);  // 1.45 s into the line
  EXPECT_NEAR(mx().volume_db(music), -8.0f, 1e-3);
  EXPECT_NEAR(mx().bus_db("SFX"), Sfx::SFX_DB - 5.0f, 1e-3);
  run(0.2);  // 1.65 s: the line is over, the duck ends
  EXPECT_FALSE(node().voice_playing());
  EXPECT_GT(mx().bus_db("SFX"), Sfx::SFX_DB - 5.0f);
  EXPECT_NEAR(mx().volume_db(music), -8.0f, 0.7);
  run(0.1);  // back up at 40 dB a second
  EXPECT_NEAR(mx().volume_db(music), -4.0f, 0.8);
  run(0.2);
  EXPECT_FLOAT_EQ(mx().volume_db(music), 0.0f);
  EXPECT_FLOAT_EQ(mx().bus_db("SFX"), Sfx::SFX_DB);

  // A duck of the caller's own replaces the one under way.
  Sfx::duck();
  run(0.5);
  EXPECT_NEAR(mx().volume_db(music), -10.0f, 1e-3);
  Sfx::duck(0.1, -4.0f);
  run(0.1);
  EXPECT_NEAR(mx().volume_db(music), -6.0f, 0.7);
}

TEST_F(SfxService, EffectsDipFromTheSettingsLevel) {
  Profile::enabled = false;
  Profile::data = Profile::defaults();
  Settings::reset_for_tests();
  struct Case {
    double sfx;
    float rest;
  };
  for (const Case c : {Case{0.5, -9.02f}, Case{1.0, -3.0f}}) {
    SCOPED_TRACE(c.sfx);
    Settings::change("sfx", c.sfx, false);
    run(0.5);
    EXPECT_NEAR(mx().bus_db("SFX"), c.rest, 0.01);
    Sfx::say("el/long_1", 0.0);
    run(0.5);
    EXPECT_NEAR(mx().bus_db("SFX"), c.rest - 5.0f, 0.01);
    run(1.5);
    EXPECT_NEAR(mx().bus_db("SFX"), c.rest, 0.01);
  }
  // A node made again keeps the player's levels.
  Settings::change("music", 0.5, false);
  Sfx::destroy_node();
  Sfx::music("lobby");
  run(0.1);
  EXPECT_NEAR(mx().bus_db("Music"), -19.46f, 0.01);
  Profile::enabled = true;
}

TEST_F(SfxService, CrossFadeBetweenTracks) {
  Sfx::music("lobby");
  run(1.0 / 60.0);
  const auto lobby = node().music_player();
  EXPECT_EQ(node().track(), "lobby");
  run(0.7);
  EXPECT_LT(mx().volume_db(lobby), 0.0f);
  run(0.15);  // 0.8 s from -40 dB
  EXPECT_FLOAT_EQ(mx().volume_db(lobby), 0.0f);

  Sfx::music("battle");
  run(1.0 / 60.0);
  const auto battle = node().music_player();
  ASSERT_NE(battle, lobby);
  EXPECT_EQ(node().fading_player(), lobby);
  run(0.7);
  EXPECT_LT(mx().volume_db(battle), 0.0f);
  run(0.15);
  EXPECT_FLOAT_EQ(mx().volume_db(battle), 0.0f);
  EXPECT_TRUE(mx().is_playing(lobby));
  run(0.35);  // 1.2 s after the switch
  EXPECT_TRUE(mx().is_playing(lobby));
  run(0.2);  // 1.4 s: down to -59 dB after 59/45 s
  EXPECT_FALSE(mx().is_playing(lobby));

  // The same track again changes nothing.
  Sfx::music("battle");
  run(0.5);
  EXPECT_EQ(node().music_player(), battle);
  EXPECT_FLOAT_EQ(mx().volume_db(battle), 0.0f);

  // Silence: the track fades out and nothing takes its place.
  Sfx::music("");
  run(1.0 / 60.0);
  EXPECT_EQ(node().fading_player(), battle);
  EXPECT_FALSE(mx().is_playing(node().music_player()));
  run(1.5);
  EXPECT_FALSE(mx().is_playing(battle));

  // A missing file leaves silence too.
  Sfx::music("nowhere");
  run(0.5);
  EXPECT_EQ(node().track(), "nowhere");
  EXPECT_FALSE(mx().is_playing(node().music_player()));
}

TEST_F(SfxService, MusicPitchEases) {
  Sfx::music("lobby");
  Sfx::music_pitch(1.1f);
  run(0.25);
  EXPECT_NEAR(mx().pitch(node().music_player()), 1.05f, 0.005);
  run(0.5);
  EXPECT_NEAR(mx().pitch(node().music_player()), 1.1f, 1e-5);
}

TEST_F(SfxService, TheNodeLastsAndIsRemadeWhenDropped) {
  Sfx::music("lobby");
  run(0.5);
  const auto* first = Sfx::node();
  for (int i = 0; i < 3; ++i) {
    Sfx::music("lobby");  // each screen asks again
    run(0.5);
  }
  EXPECT_EQ(Sfx::node(), first);
  EXPECT_TRUE(mx().is_playing(node().music_player()));
  Sfx::destroy_node();
  EXPECT_EQ(Sfx::node(), nullptr);
  Sfx::music("battle");
  run(0.1);
  EXPECT_NE(Sfx::node(), nullptr);
  EXPECT_EQ(node().track(), "battle");
}

TEST_F(SfxService, ApplySettingsMutesBySwitches) {
  Sfx::music_enabled = false;
  Sfx::apply_settings();
  EXPECT_TRUE(mx().bus_mute("Music"));
  EXPECT_FALSE(mx().bus_mute("SFX"));
  Sfx::enabled = false;
  Sfx::music_enabled = true;
  Sfx::apply_settings();
  EXPECT_FALSE(mx().bus_mute("Music"));
  EXPECT_TRUE(mx().bus_mute("SFX"));
  EXPECT_TRUE(mx().bus_mute("Voice"));
}

// SDL's dummy driver stands in for a sound card: the frame loop feeds it.
TEST_F(SfxService, FeedsTheDummyDevice) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(Sfx::open_device());
  Sfx::music("lobby");
  clock_.advance_usec(100'000);
  Sfx::play("one");
  // The driver drains its queue in real time on its own thread and the frame
  // loop tops it up: a loaded machine may starve that thread for seconds, so
  // the wait is bounded by a deadline, not a count of frames.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (mx().position(node().music_player()) <= 0.0 && std::chrono::steady_clock::now() < until) {
    Sfx::frame(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(mx().is_playing(node().music_player()));
  EXPECT_GT(mx().position(node().music_player()), 0.0);
  Sfx::close_device();
  unsetenv("SDL_AUDIODRIVER");
}

TEST(VoicePick, VariantsByLanguage) {
  Voice::reset_for_tests();
  T::set_lang("en");
  std::string prev;
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string p = Voice::pick("win");
    EXPECT_TRUE(p == "el_en/win_1" || p == "el_en/win_2" || p == "el_en/win_3") << p;
    EXPECT_NE(p, prev);
    seen.insert(p);
    prev = p;
  }
  EXPECT_EQ(seen.size(), 3u);
  T::set_lang("ar");
  EXPECT_EQ(Voice::pick("lk_backed"), "el/lk_backed_1");
  EXPECT_EQ(Voice::pick("lk_backed"), "el/lk_backed_1");
  EXPECT_EQ(Voice::pick("not_a_line"), "not_a_line");
  EXPECT_EQ(Voice::COUNT().size(), 71u);
}

}  // namespace
}  // namespace qv
