#pragma once
// The player's device preferences: one section ("settings") of the save
// record, made whole and migrated on every read, and put into effect by
// apply (language, sound buses, frame cap, 3D render scale). Also the game's
// haptic pulses. Static state only; main loop only.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/json.hpp"
#include "text/text.hpp"

namespace qv {

class Args;
class SceneTree;
struct RenderSettings;

class Settings {
 public:
  Settings() = delete;

  static constexpr std::string_view KEY = "settings";
  static constexpr int SOUND_V = 1;
  static constexpr double MUSIC_FULL = 0.6;
  static constexpr std::array<double, 3> WORLD_HEIGHT = {540.0, 660.0, 800.0};
  static constexpr std::array<double, 3> QUALITY_SCALE = {0.62, 0.8, 1.0};
  static constexpr std::array<std::pair<std::string_view, int>, 9> FEEL = {{{"tap", 8},
                                                                             {"tick", 6},
                                                                             {"card", 14},
                                                                             {"reward", 35},
                                                                             {"chest", 40},
                                                                             {"fuse", 45},
                                                                             {"unlock", 60},
                                                                             {"win", 120},
                                                                             {"lose", 150}}};
  // Keys, types and defaults of the record, in table order.
  static const Json& DEFAULTS();

  // ---- switches of developer and test modes
  static Json forced;               // laid over the record at every read
  static inline bool& lang_locked = T::lang_locked;  // one flag with the text lookup's
  static bool phone_test;

  // ---- what apply decides
  static int max_fps;  // 0: no cap

  // ---- what fit_render fits, set by the app shell
  static SceneTree* tree;       // the game's scene tree; null: nothing to fit yet
  static RenderSettings* view;  // the root view's settings; null: the shared renderer's
  static int window_height;     // drawable pixels, kept current on resize

  // Start-up: registers carry_over + apply as the save loader's settings
  // step. Calling it again changes nothing.
  static void install();
  // Start-up flags: "--en"/"--ar" lock the language, "--nature" and
  // "--lefty" force those settings on, "--phonetest" sets phone_test.
  static void from_args(const Args& args);

  // ---- the record
  static Json& all();
  static Json value(std::string_view key);
  static bool on(std::string_view key);
  static double number(std::string_view key);  // a volume or a whole setting as a real
  static int quality();                         // "quality" truncated and clamped to 0..2
  static void change(std::string_view key, const Json& v, bool keep = true);
  static std::string track(std::string_view name);

  // ---- putting it into effect
  static void carry_over();
  static void apply();
  static bool phone_browser();
  static void fit_render();
  // What quality q makes of a view whose configured ("base") scale,
  // multisampling and shadow map are given: the render scale, multisampling,
  // shadows (one smaller map at the middle quality) and glow. The root view
  // and every off-screen view that stands for it (shots) fit through it.
  static void fit_view(RenderSettings& rs, const RenderSettings& base, int q, bool phone, int window_height);
  static bool shadows();
  static bool glow();
  // Level in dB that a volume gives a bus ("Music", "SFX" or "Voice").
  static float bus_level_db(std::string_view bus, double volume);

  // ---- haptics
  static void feel(std::string_view what);
  static void buzz(int ms = 30);

  // Tests: forgets the base render values, the pulse clock and the flags.
  static void reset_for_tests();

 private:
  static bool fitted_;
  static float base_scale_;  // the view's configured values, taken at the first fitting
  static int base_msaa_;
  static int base_shadow_size_, base_shadow_splits_;
  static int64_t last_pulse_ms_;
};

}  // namespace qv
