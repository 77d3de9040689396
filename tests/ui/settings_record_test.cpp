/*
 * Checks the settings record from the save file to the systems it steers: the mixer's buses, the
 * language, the frame cap and the render settings. A test usually writes a profile, loads it, then
 * reads or changes settings and looks at the record, the file or the system behind them. Settings,
 * Sfx, T, Profile and Device keep global state, so the fixture puts them back before and after
 * each test. Order matters: the fake device and the user folder must be in place before Settings
 * is installed, and a changed device needs a new load or apply to be noticed.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "core/args.hpp"
#include "core/clock.hpp"
#include "core/files.hpp"
#include "game/profile.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/os/device.hpp"
#include "platform/scene/node.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

class SettingsRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of its own: test runs that overlap never share a save.
    std::string tmpl = (fs::temp_directory_path() /
                        (std::string("qv_settings_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                         "_XXXXXX"))
                           .string();
    // mkdtemp replaces the six X's in the string itself, so the buffer must be writable and is
    // read as the folder's name only afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    files::set_user_dir(dir_);
    Ui::set_asset_dir(QV_ASSET_DIR);
    auto dev = std::make_unique<FakeDevice>();
    // The raw pointer is kept because Device takes over ownership on the next lines; it serves to
    // change the device in mid-test and is valid until TearDown sets another one.
    dev_ = dev.get();
    dev_->lang = "ar";
    Device::set(std::move(dev));
    Profile::enabled = true;
    Profile::audio_locked = false;
    Profile::data = Json();
    T::lang_locked = false;
    T::set_lang("ar");
    Settings::reset_for_tests();
    Sfx::reset_for_tests();
    // Installed last, on top of the reset state, so that it meets the fake device, the empty
    // profile and the unlocked language.
    Settings::install();
  }
  void TearDown() override {
    Profile::data = Json();
    T::lang_locked = false;
    T::set_lang("ar");
    Settings::reset_for_tests();
    Sfx::reset_for_tests();
    Device::set(nullptr);
    // The user folder is unset before its files are removed, so nothing later in the run points at
    // a deleted folder.
    files::set_user_dir({});
    fs::remove_all(dir_);
  }

  // Loads a save whose file holds `file` (nothing written when null).
  void load(const Json& file = Json()) {
    // A null argument doesn't delete a file from an earlier load in the same test; that file is
    // then read again.
    if (!file.is_null()) {
      ASSERT_TRUE(files::atomic_write(dir_ / "profile.json", json_dump(file)));
    }
    // Memory is emptied first, so what the test sees afterwards comes from the file or the
    // defaults and not from the previous case.
    Profile::data = Json();
    Profile::load_data();
  }
  // Reads the disk and not Profile::data, to tell a kept change from one that is only in memory.
  Json stored() { return json_read_file(dir_ / "profile.json"); }

  fs::path dir_;
  FakeDevice* dev_ = nullptr;
};

TEST_F(SettingsRecord, FreshSaveGivesTheDefaultsAndTheLocaleLanguage) {
  struct Case {
    const char* locale;
    const char* lang;
  };
  // A locale that is neither Arabic nor English, here "fr", starts in English.
  for (const Case c : {Case{"ar", "ar"}, Case{"en", "en"}, Case{"fr", "en"}}) {
    SCOPED_TRACE(c.locale);
    dev_->lang = c.locale;
    load();
    const Json& s = Settings::all();
    EXPECT_EQ(s["lang"], c.lang);
    EXPECT_EQ(T::lang(), c.lang);
    EXPECT_EQ(s["sound_v"], 1);
    const Json& d = Settings::DEFAULTS();
    for (auto it = d.begin(); it != d.end(); ++it) {
      // These two were checked above: the language follows the device's locale, and the sound
      // version is expected as 1.
      if (it.key() == "sound_v" || it.key() == "lang") continue;
      EXPECT_EQ(s[it.key()], it.value()) << it.key();
    }
  }
}

TEST_F(SettingsRecord, SoundMigrationAndTypeRepair) {
  struct Case {
    const char* what;
    Json stored;
    Json want;  // keys checked after the first read
  };
  // A record without sound_v is an old one: its music goes to 0.5 unless it was 0, and nature is
  // switched on. With sound_v present, only values of the wrong type are replaced by their
  // defaults; a whole number and a real both count as numbers.
  const Case cases[] = {
      {"old sound settings", {{"music", 0.8}, {"nature", false}}, {{"sound_v", 1}, {"music", 0.5}, {"nature", true}}},
      {"muted music stays muted", {{"music", 0.0}, {"nature", false}}, {{"music", 0.0}, {"nature", true}}},
      {"current version untouched", {{"sound_v", 1}, {"music", 0.8}, {"nature", false}},
       {{"music", 0.8}, {"nature", false}}},
      {"version stored as a real", {{"sound_v", 1.0}, {"music", 0.3}}, {{"sound_v", 1.0}, {"music", 0.3}}},
      {"quality as a real", {{"sound_v", 1}, {"quality", 1.0}}, {{"quality", 1.0}}},
      {"quality as text", {{"sound_v", 1}, {"quality", "high"}}, {{"quality", 2}}},
      {"music as a bool", {{"sound_v", 1}, {"music", true}}, {{"music", 0.5}}},
      {"full music as a whole number", {{"sound_v", 1}, {"music", 1}}, {{"music", 1}}},
      {"flags of the wrong kind", {{"sound_v", 1}, {"vibrate", 0}, {"lefty", "yes"}, {"battle", 3}},
       {{"vibrate", true}, {"lefty", false}, {"battle", "squad"}}},
      {"language of the wrong kind", {{"sound_v", 1}, {"lang", 7}}, {{"lang", "ar"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The locale is English on purpose: the case with a language of 7 expects "ar", which shows
    // that a broken entry falls back to the default and not to the device's language.
    dev_->lang = "en";
    load(Json{{"v", 3}, {"settings", c.stored}});
    const Json& s = Settings::all();
    for (auto it = c.want.begin(); it != c.want.end(); ++it) EXPECT_EQ(s[it.key()], it.value()) << it.key();
  }
  // The whole-number readers truncate.
  load(Json{{"v", 3}, {"settings", {{"sound_v", 1}, {"quality", 1.9}}}});
  // 1.9 is cut to 1, not rounded to 2. The middle quality has shadows but no glow, so the two
  // checks below would tell the levels apart.
  EXPECT_EQ(Settings::quality(), 1);
  EXPECT_TRUE(Settings::shadows());
  EXPECT_FALSE(Settings::glow());
}

TEST_F(SettingsRecord, MigrationsReachTheFileWithTheNextSave) {
  load(Json{{"v", 3}, {"settings", {{"music", 0.8}, {"quality", "high"}}}});
  // The first read does the migration in memory; the save after it takes the repaired values to
  // the file.
  Settings::all();
  ASSERT_TRUE(Profile::save());
  const Json s = stored()["settings"];
  EXPECT_EQ(s["sound_v"], 1);
  EXPECT_EQ(s["music"], 0.5);
  EXPECT_EQ(s["quality"], 2);
}

TEST_F(SettingsRecord, OldAudioModeBecomesVolumes) {
  // Mode 2 silences everything, so it overrides the stored music volume of 0.7.
  load(Json{{"v", 3}, {"audio", 2}, {"settings", {{"sound_v", 1}, {"music", 0.7}}}});
  const Json& s = Settings::all();
  EXPECT_EQ(s["music"], 0.0);
  EXPECT_EQ(s["sfx"], 0.0);
  EXPECT_EQ(s["voice"], 0.0);
  // Once the mode has been turned into volumes it goes back to 0, and the volumes alone say what
  // is heard.
  EXPECT_EQ(Profile::data["audio"], 0);
  Mixer& mx = Sfx::mixer();
  EXPECT_TRUE(mx.bus_mute("Music"));
  EXPECT_TRUE(mx.bus_mute("SFX"));
  EXPECT_TRUE(mx.bus_mute("Voice"));
  EXPECT_FALSE(Sfx::music_enabled);
  EXPECT_FALSE(Sfx::enabled);

  // Mode 1, here stored as a real, turns off the music only; effects keep their full volume.
  load(Json{{"v", 3}, {"audio", 1.0}, {"settings", {{"sound_v", 1}}}});
  EXPECT_EQ(Settings::value("music"), 0.0);
  EXPECT_EQ(Settings::value("sfx"), 1.0);
  EXPECT_TRUE(Sfx::mixer().bus_mute("Music"));
  EXPECT_FALSE(Sfx::mixer().bus_mute("SFX"));
  EXPECT_TRUE(Sfx::enabled);
  EXPECT_FALSE(Sfx::music_enabled);

  // A later change of the audio mode is carried over at once.
  Profile::set_audio(2);
  EXPECT_EQ(Settings::value("voice"), 0.0);
  EXPECT_EQ(Profile::data["audio"], 0);
}

TEST_F(SettingsRecord, BusLevelsAndMutes) {
  load();
  struct Case {
    const char* key;
    double v;
    const char* bus;
    float db;
  };
  // Each bus has a level at full volume (-13.44, -3 and 0 dB), and the volume adds 20 * log10(v)
  // to it. Half volume adds -6.02 dB, so music at 0.5 gives -13.44 - 6.02 = -19.46.
  const Case cases[] = {
      {"music", 0.5, "Music", -19.46f}, {"music", 1.0, "Music", -13.44f}, {"sfx", 0.5, "SFX", -9.02f},
      {"sfx", 1.0, "SFX", -3.0f},       {"voice", 0.5, "Voice", -6.02f},  {"voice", 1.0, "Voice", 0.0f},
      {"music", 7.0, "Music", -13.44f},  // clamped to 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.v));
    Settings::change(c.key, c.v, false);
    EXPECT_NEAR(Sfx::mixer().bus_db(c.bus), c.db, 0.01);
    EXPECT_FALSE(Sfx::mixer().bus_mute(c.bus));
  }
  EXPECT_EQ(Settings::value("music"), 1.0);  // the clamp is kept
  EXPECT_NEAR(Sfx::sfx_rest(), -3.0f, 0.01);

  // Effects off with voice on: lines still play while the SFX bus is muted.
  Settings::change("sfx", 0.0, false);
  // Sfx::enabled covers effects and voice together: it stays true while either has a volume and
  // drops only when both are 0.
  Settings::change("voice", 0.5, false);
  EXPECT_TRUE(Sfx::enabled);
  EXPECT_TRUE(Sfx::mixer().bus_mute("SFX"));
  EXPECT_FALSE(Sfx::mixer().bus_mute("Voice"));
  Settings::change("voice", 0.0, false);
  EXPECT_FALSE(Sfx::enabled);
  EXPECT_TRUE(Sfx::mixer().bus_mute("Voice"));

  // The master keeps its limiter.
  EXPECT_TRUE(Sfx::mixer().limiter_on());
  EXPECT_NEAR(Sfx::mixer().limiter_ceiling_db(), -1.5f, 1e-4);
}

// What the mixer puts out: a muted effects bus is silent, voice still sounds.
TEST_F(SettingsRecord, MutedBusesAreSilent) {
  // The fake clock is set up before the load, so that the sounds' timing follows the 3 s steps
  // below and not real time.
  clock::FakeClock clock(1767225600, 50'000'000);
  load();
  Sfx::frame(0.0);
  // Two floats for each of the 2048 frames rendered.
  std::vector<float> out(2 * 2048);
  auto peak_of = [&](auto play) {
    // The clock and the frame step move together by 3 s, so the peak measured belongs to the sound
    // just started and not to the tail of the one before.
    clock.advance_sec(3.0);
    Sfx::frame(3.0);  // whatever played before is over
    play();
    Sfx::mixer().render(out.data(), 2048);
    return Sfx::mixer().last_peak();
  };
  Settings::change("sfx", 0.0, false);
  Settings::change("voice", 0.5, false);
  // Exactly 0 is expected: a muted bus adds nothing at all, not merely something quiet.
  EXPECT_EQ(peak_of([] { Sfx::play("tap"); }), 0.0f);
  EXPECT_GT(peak_of([] { Sfx::say("el/win_1"); }), 0.0f);
  Settings::change("sfx", 1.0, false);
  EXPECT_GT(peak_of([] { Sfx::play("tap"); }), 0.0f);
}

TEST_F(SettingsRecord, AudioLockLeavesTheBusesAlone) {
  load();
  // The level is taken after the load, so the comparison shows what the two changes did and not
  // what the install did.
  const float before = Sfx::mixer().bus_db("Music");
  Profile::audio_locked = true;
  Sfx::enabled = false;
  Settings::change("music", 0.1, false);
  Settings::change("sfx", 0.0, false);
  // The lock holds back only the mixer; the record still takes the new value.
  EXPECT_EQ(Settings::value("music"), 0.1);
  EXPECT_FLOAT_EQ(Sfx::mixer().bus_db("Music"), before);
  EXPECT_FALSE(Sfx::mixer().bus_mute("SFX"));
  EXPECT_FALSE(Sfx::enabled);  // the developer's switch stays
}

TEST_F(SettingsRecord, ChangeSavesOnlyWhenKept) {
  load();
  Settings::change("music", 0.25, false);
  EXPECT_FALSE(fs::exists(dir_ / "profile.json"));
  // Without the third argument the change is saved at once; false keeps it in memory, as for the
  // step before.
  Settings::change("music", 0.3);
  EXPECT_EQ(stored()["settings"]["music"], 0.3);
  // Callers may write into the record; the file follows at the next save.
  Settings::all()["battle"] = "gems";
  EXPECT_EQ(Settings::value("battle"), "gems");
  Profile::save();
  EXPECT_EQ(stored()["settings"]["battle"], "gems");
}

TEST_F(SettingsRecord, ForcedValuesWinAndAreWritten) {
  load(Json{{"v", 3}, {"settings", {{"sound_v", 1}, {"nature", false}}}});
  EXPECT_FALSE(Settings::on("nature"));
  EXPECT_EQ(Settings::track("lobby"), "lobby");
  // The file says nature is off, but the argument forces it on. With nature on, a track name gets
  // its "amb_" form, while an empty name stays empty.
  Settings::from_args(Args({"--nature", "--lefty"}));
  EXPECT_TRUE(Settings::on("nature"));
  EXPECT_TRUE(Settings::on("lefty"));
  EXPECT_EQ(Settings::track("lobby"), "amb_lobby");
  EXPECT_EQ(Settings::track(""), "");
  Profile::save();
  EXPECT_EQ(stored()["settings"]["nature"], true);
  // A forced value also wins over a later change, not only over the file.
  Settings::change("nature", false);
  EXPECT_TRUE(Settings::on("nature"));
}

TEST_F(SettingsRecord, LanguageFollowsTheRecordUnlessLocked) {
  load(Json{{"v", 3}, {"settings", {{"sound_v", 1}, {"lang", "en"}}}});
  EXPECT_EQ(T::lang(), "en");
  Settings::change("lang", "fr", false);  // anything but "en" is Arabic
  EXPECT_EQ(T::lang(), "ar");

  // The argument locks both Settings and T, so neither a change of the record nor a new load moves
  // the language from English.
  Settings::from_args(Args({"--en"}));
  EXPECT_TRUE(Settings::lang_locked);
  EXPECT_TRUE(T::lang_locked);
  EXPECT_EQ(T::lang(), "en");
  Settings::change("lang", "ar", false);
  EXPECT_EQ(T::lang(), "en");
  load();
  EXPECT_EQ(T::lang(), "en");
}

TEST_F(SettingsRecord, FrameCap) {
  load();
  // 0 means no cap of its own on a desktop; a web build gets 60, and the saver lowers that to 30.
  EXPECT_EQ(Settings::max_fps, 0);
  dev_->web = true;
  // The device was changed behind Settings' back, so the cap must be worked out again by hand;
  // change() below does it by itself.
  Settings::apply();
  EXPECT_EQ(Settings::max_fps, 60);
  Settings::change("saver", true, false);
  EXPECT_EQ(Settings::max_fps, 30);
}

TEST_F(SettingsRecord, RenderFitting) {
  RenderSettings rs;
  rs.render_scale = 0.9f;
  rs.msaa = 4;
  // Settings writes into rs through this pointer, so rs must live as long as fitting can happen.
  Settings::view = &rs;
  // No scene tree yet, or no save: nothing is fitted.
  load();
  EXPECT_FLOAT_EQ(rs.render_scale, 0.9f);
  SceneTree tree;
  Settings::tree = &tree;
  // View and tree are both set now; only the empty profile holds the fitting back.
  Profile::data = Json();
  Settings::fit_render();
  EXPECT_FLOAT_EQ(rs.render_scale, 0.9f);
  load();

  struct Case {
    int quality;
    float scale;
    int msaa;
    bool shadows, glow;
    int shadow_size, shadow_splits;  // the middle quality draws one smaller map
    bool specular;
    int point_lights;
  };
  // Down and back up: nothing fitted at a lower quality sticks.
  for (const Case c : {Case{0, 0.9f * 0.62f, 0, false, false, 2048, 2, false, 2},
                       Case{1, 0.9f * 0.8f, 4, true, false, 1024, 1, true, 4},
                       Case{2, 0.9f, 4, true, true, 2048, 2, true, 8},
                       Case{0, 0.9f * 0.62f, 0, false, false, 2048, 2, false, 2},
                       Case{2, 0.9f, 4, true, true, 2048, 2, true, 8}}) {
    SCOPED_TRACE(c.quality);
    Settings::change("quality", c.quality, false);
    EXPECT_NEAR(rs.render_scale, c.scale, 1e-5);
    EXPECT_EQ(rs.msaa, c.msaa);
    EXPECT_EQ(Settings::shadows(), c.shadows);
    EXPECT_EQ(Settings::glow(), c.glow);
    EXPECT_EQ(rs.shadows, c.shadows);
    EXPECT_EQ(rs.glow, c.glow);
    EXPECT_EQ(rs.shadow_size, c.shadow_size);
    EXPECT_EQ(rs.shadow_splits, c.shadow_splits);
    EXPECT_EQ(rs.specular, c.specular);
    EXPECT_EQ(rs.point_lights, c.point_lights);
  }
}

TEST_F(SettingsRecord, RenderFittingOnAPhoneBrowser) {
  dev_->web = true;
  dev_->os = "Android";
  RenderSettings rs;  // scale 1, 4x, 2048 shadows unless changed
  // Set above the 2048 that a phone browser is held to, so that the cap can be seen to work.
  rs.shadow_size = 4096;
  SceneTree tree;
  Settings::view = &rs;
  Settings::tree = &tree;
  Settings::window_height = 1600;
  load();
  EXPECT_TRUE(Settings::phone_browser());
  EXPECT_NEAR(rs.render_scale, 0.5f, 1e-6);  // 800 px of 1600
  EXPECT_EQ(rs.msaa, 2);
  EXPECT_EQ(rs.shadow_size, 2048);
  // The default quality is 2, which glows elsewhere; a phone browser goes without it.
  EXPECT_FALSE(rs.glow);
  // The base is taken once: a short window gives the capped base back.
  Settings::window_height = 600;
  Settings::fit_render();
  // 800 / 600 would be more than 1, so the height no longer limits the scale, and the base of 1
  // capped to 0.8 does. Starting from the earlier 0.5 could not give this result.
  EXPECT_NEAR(rs.render_scale, 0.8f, 1e-6);
  // Very tall windows stop at the least scale.
  Settings::window_height = 5000;
  Settings::change("quality", 0, false);
  // 800 / 5000 is 0.16, under the floor of 0.3.
  EXPECT_NEAR(rs.render_scale, 0.3f, 1e-6);

  dev_->web = false;
  // The same phone in a native build is not a phone browser; the test switch then makes it count
  // as one even without the web flag.
  EXPECT_FALSE(Settings::phone_browser());
  Settings::phone_test = true;
  EXPECT_TRUE(Settings::phone_browser());
}

}  // namespace
}  // namespace qv
