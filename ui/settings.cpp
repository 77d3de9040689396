/*
 * Keeps the player's settings as a JSON section inside Profile::data and pushes them out to the
 * language, the mixer, the frame cap and the renderer. Reads go through all(), which mends the
 * section in place first, so callers can rely on the default keys being there with the right kind
 * of value. change() writes a value and runs apply(); on profile load, carry_over() runs before
 * apply(). The render part waits until a tree is set and the profile is loaded, so fit_render()
 * has to run again after that.
 */
#include "ui/settings.hpp"

#include <algorithm>
#include <cmath>

#include "core/args.hpp"
#include "core/clock.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/os/device.hpp"
#include "platform/scene/node.hpp"
#include "ui/sfx.hpp"

namespace qv {

namespace {

// Whole numbers truncated, never overflowing.
int64_t whole_of(const Json& v, int64_t def) {
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_unsigned()) return static_cast<int64_t>(std::min<uint64_t>(v.get<uint64_t>(), INT64_MAX));
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d)) return def;
    // The bounds lie inside int64_t's range of about 9.22e18, so the cast is defined: 2.9 gives 2
    // and 1e300 gives 9e18.
    return static_cast<int64_t>(std::clamp(std::trunc(d), -9.0e18, 9.0e18));
  }
  return def;
}

double real_of(const Json& v, double def) {
  if (!v.is_number()) return def;
  const double d = v.get<double>();
  return std::isfinite(d) ? d : def;
}

// Whether a stored value may stand where the default is.
bool same_kind(const Json& def, const Json& v) {
  if (def.is_boolean()) return v.is_boolean();
  if (def.is_string()) return v.is_string();
  // A whole default takes reals (the save reader may give reals); a real
  // default takes whole numbers (1 is a full slider, not a broken one).
  // A number that isn't finite is never a setting.
  if (def.is_number()) return v.is_number() && std::isfinite(v.get<double>());
  return v.type() == def.type();
}

bool web_phone_os() {
  const std::string os = Device::get().os_name();
  return os == "Android" || os == "iOS";
}

constexpr std::array<std::string_view, 3> VOLUMES = {"music", "sfx", "voice"};
// Paired with VOLUMES by index: apply() sets BUSES[i] from the volume read under VOLUMES[i], so
// both keep one order.
constexpr std::array<std::string_view, 3> BUSES = {"Music", "SFX", "Voice"};

}  // namespace

// Laid over the stored values at each all() call, so a change() to a forced key is undone by the
// next read.
Json Settings::forced = Json::object();
bool Settings::phone_test = false;
int Settings::max_fps = 0;
SceneTree* Settings::tree = nullptr;
RenderSettings* Settings::view = nullptr;
int Settings::window_height = 0;
bool Settings::fitted_ = false;
float Settings::base_scale_ = 1.0f;
int Settings::base_msaa_ = 4;
int Settings::base_shadow_size_ = 2048;
int Settings::base_shadow_splits_ = 2;
int64_t Settings::last_pulse_ms_ = 0;

// Besides the values, this fixes the kind of each key: all() puts the default back where a stored
// value's kind doesn't fit.
const Json& Settings::DEFAULTS() {
  static const Json d = [] {
    Json j = Json::object();
    j["music"] = 0.5;
    j["sfx"] = 1.0;
    j["voice"] = 1.0;
    j["nature"] = true;
    j["sound_v"] = 0;
    // Reached only when the stored language isn't a string; a missing one is filled from the
    // device's locale before the defaults are applied.
    j["lang"] = "ar";
    j["quality"] = 2;
    j["saver"] = false;
    j["vibrate"] = true;
    j["punch"] = true;
    j["lefty"] = false;
    j["emotes"] = true;
    j["arena_twist"] = true;
    j["notify"] = true;
    j["battle"] = "squad";
    j["battle_duo"] = false;
    return j;
  }();
  return d;
}

void Settings::install() {
  Profile::add_load_step("settings", Profile::STEP_SETTINGS, [] {
    carry_over();
    apply();
  });
}

void Settings::from_args(const Args& args) {
  T::lock_from_args(args);
  if (!forced.is_object()) forced = Json::object();
  if (args.has("nature")) forced["nature"] = true;
  if (args.has("lefty")) forced["lefty"] = true;
  if (args.has("phonetest")) phone_test = true;
}

// The reference points into Profile::data itself, so what is written through it is what a later
// save sees.
Json& Settings::all() {
  Json& data = Profile::data;
  if (!data.is_object()) data = Json::object();
  Json& s = data[std::string(KEY)];
  if (!s.is_object()) s = Json::object();
  if (!s.contains("lang")) s["lang"] = Device::get().locale_language() == "ar" ? "ar" : "en";
  const Json& defs = DEFAULTS();
  for (auto it = defs.begin(); it != defs.end(); ++it) {
    auto v = s.find(it.key());
    if (v == s.end() || !same_kind(it.value(), *v)) s[it.key()] = it.value();
  }
  // Runs once per profile, since storing SOUND_V makes the test false afterwards. Music that was
  // turned off stays off; any other level becomes 0.5.
  if (whole_of(s["sound_v"], 0) < SOUND_V) {
    s["sound_v"] = SOUND_V;
    s["nature"] = true;
    if (real_of(s["music"], 0.0) > 0.0) s["music"] = 0.5;
  }
  if (forced.is_object()) {
    for (auto it = forced.begin(); it != forced.end(); ++it) s[it.key()] = it.value();
  }
  return s;
}

// An unknown key gives a null Json, which on() reads as false and number() as 0.
Json Settings::value(std::string_view key) {
  const Json& s = all();
  auto it = s.find(key);
  return it == s.end() ? Json() : *it;
}

bool Settings::on(std::string_view key) {
  const Json v = value(key);
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return real_of(v, 0.0) != 0.0;
  return false;
}

double Settings::number(std::string_view key) { return real_of(value(key), 0.0); }

// A stored 7 gives 2, -1 gives 0 and 1.9 gives 1, so the result can index the three-step quality
// tables.
int Settings::quality() { return static_cast<int>(std::clamp<int64_t>(whole_of(value("quality"), 2), 0, 2)); }

// Saving comes after apply(), which writes clamped volumes back: unless audio is locked, a music
// level of 1.7 is saved as 1.0. With `keep` false the value still stands in Profile::data and goes
// out with the next save.
void Settings::change(std::string_view key, const Json& v, bool keep) {
  all()[std::string(key)] = v;
  apply();
  if (keep) Profile::save();
}

std::string Settings::track(std::string_view name) {
  if (!name.empty() && on("nature")) return "amb_" + std::string(name);
  return std::string(name);
}

// Turns the old "audio" mode into volumes: any non-zero mode silences music, and 2 silences
// effects and voice as well. The mode is then zeroed, or the next load would mute again what the
// player has since turned up.
void Settings::carry_over() {
  Json& s = all();
  Json& data = Profile::data;
  const int64_t mode = whole_of(data.contains("audio") ? data["audio"] : Json(), 0);
  if (mode != 0) {
    s["music"] = 0.0;
    if (mode == 2) {
      s["sfx"] = 0.0;
      s["voice"] = 0.0;
    }
  }
  data["audio"] = 0;
}

float Settings::bus_level_db(std::string_view bus, double volume) {
  float base = 0.0f;
  double gain = 1.0;
  if (bus == "Music") {
    base = Sfx::MUSIC_DB;
    gain = MUSIC_FULL;
  } else if (bus == "SFX") {
    base = Sfx::SFX_DB;
  }
  // The floor keeps log10 away from zero and ends the scale 60 dB under the base; an SFX volume of
  // 0.5 lands about 6 dB under it.
  return base + 20.0f * static_cast<float>(std::log10(std::max(volume * gain, 0.001)));
}

void Settings::apply() {
  Json& s = all();
  T::apply_setting(s["lang"].is_string() && s["lang"].get<std::string>() == "en" ? "en" : "ar");

  if (!Profile::audio_locked) {
    std::array<double, 3> vol{};
    for (size_t i = 0; i < VOLUMES.size(); ++i) {
      vol[i] = std::clamp(real_of(s[std::string(VOLUMES[i])], 0.0), 0.0, 1.0);
      s[std::string(VOLUMES[i])] = vol[i];
    }
    Sfx::music_enabled = vol[0] > 0.0;
    // One switch covers effects and voice, so it stays on while either is heard; the bus mute
    // below silences the other.
    Sfx::enabled = vol[1] > 0.0 || vol[2] > 0.0;
    Sfx::apply_settings();
    Mixer& mx = Sfx::mixer();
    for (size_t i = 0; i < BUSES.size(); ++i) {
      const float db = bus_level_db(BUSES[i], vol[i]);
      // The lowest level is still 60 dB under the base, not silence, so the mute is what makes
      // zero silent.
      mx.set_bus_mute(BUSES[i], vol[i] <= 0.001);
      mx.set_bus_db(BUSES[i], db);
      if (BUSES[i] == "SFX") Sfx::set_sfx_rest(db);
    }
  }

  if (on("saver")) {
    max_fps = 30;
  } else {
    max_fps = Device::get().is_web() ? 60 : 0;
  }
  fit_render();
}

bool Settings::phone_browser() {
  if (phone_test) return true;
  return Device::get().is_web() && web_phone_os();
}

void Settings::fit_render() {
  if (!tree) return;
  // Not loaded yet: a reader may have left a stray section, but no version.
  if (!Profile::data.is_object() || !Profile::data.contains("v")) return;
  RenderSettings& rs = view ? *view : Renderer::shared().settings;
  const bool phone = phone_browser();
  // Taken once, because `rs` is also where the result goes: a second capture would take already
  // reduced values as the base, and the picture would shrink with each call.
  if (!fitted_) {
    fitted_ = true;
    base_scale_ = rs.render_scale;
    base_msaa_ = rs.msaa;
    base_shadow_size_ = rs.shadow_size;
    base_shadow_splits_ = rs.shadow_splits;
    if (phone) {
      base_scale_ = std::min(base_scale_, 0.8f);
      base_msaa_ = std::min(base_msaa_, 2);
      base_shadow_size_ = 2048;
    }
  }
  RenderSettings base;  // full lighting; the view's own scale, samples and shadow map
  base.render_scale = base_scale_;
  base.msaa = base_msaa_;
  base.shadow_size = base_shadow_size_;
  base.shadow_splits = base_shadow_splits_;
  fit_view(rs, base, quality(), phone, window_height);
}

void Settings::fit_view(RenderSettings& rs, const RenderSettings& base, int q, bool phone, int window_height) {
  q = std::clamp(q, 0, 2);
  double scale = base.render_scale * QUALITY_SCALE[size_t(q)];
  // Holds the rendered height near WORLD_HEIGHT for this quality however tall the window is, down
  // to the 0.3 floor below. The test also avoids dividing by a height not yet set.
  if (phone && window_height > 1) scale = std::min(scale, WORLD_HEIGHT[size_t(q)] / window_height);
  rs.render_scale = static_cast<float>(std::clamp(scale, 0.3, 1.0));
  rs.msaa = q == 0 ? 0 : base.msaa;
  rs.shadows = q >= 1;
  // The middle quality draws one split at half the texels: most of the
  // shadow pass's cost, and the shadows still read.
  rs.shadow_size = q == 1 ? std::max(256, base.shadow_size / 2) : base.shadow_size;
  rs.shadow_splits = q == 1 ? 1 : base.shadow_splits;
  rs.glow = q >= 2 && !phone;
  // Software rasterisers spend most of a frame lighting pixels: the lowest
  // quality lights by the diffuse terms and the two nearest lamps a draw.
  rs.specular = q == 0 ? false : base.specular;
  // With a base of 8 lamps the three qualities get 2, 4 and 8; a base of 1 stays 1.
  rs.point_lights = q == 0 ? std::min(2, base.point_lights) : q == 1 ? std::min(4, base.point_lights) : base.point_lights;
}

bool Settings::shadows() { return quality() >= 1; }

// Repeats the glow rule of fit_view(), as shadows() does its shadow rule; change them together.
bool Settings::glow() { return quality() >= 2 && !phone_browser(); }

void Settings::feel(std::string_view what) {
  int ms = 0;
  for (const auto& [kind, len] : FEEL) {
    if (kind == what) ms = len;
  }
  if (ms <= 0) return;
  const int64_t now = clock::mono_usec() / 1000;
  const int64_t since = now - last_pulse_ms_;
  // The gap depends on the new pulse: 80 ms after the last one, a 10 ms pulse is dropped and a 20
  // ms one goes through. An unknown name has already left with 0.
  if (ms <= 10 ? since < 110 : since < 60) return;
  last_pulse_ms_ = now;
  buzz(ms);
}

void Settings::buzz(int ms) {
  if (!on("vibrate")) return;
  DeviceServices& d = Device::get();
  // Asks the device itself and not phone_browser(), so phone_test doesn't turn vibration on.
  if (!d.is_phone() && !(d.is_web() && web_phone_os())) return;
  d.vibrate(ms);
}

void Settings::reset_for_tests() {
  forced = Json::object();
  phone_test = false;
  max_fps = 0;
  tree = nullptr;
  view = nullptr;
  window_height = 0;
  // The base_ values can stay as they are: with this cleared, the next fit_render() that gets past
  // its checks captures them afresh.
  fitted_ = false;
  last_pulse_ms_ = 0;
}

}  // namespace qv
