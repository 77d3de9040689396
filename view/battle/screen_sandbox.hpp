#pragma once
// What a screen harness runs its screen in: the save off disk in a
// temporary user folder, a fake device, sound off and the settings record
// laid over with `settings` ("nature" off unless given); all undone when it
// goes. The squad and arena harnesses hold one each.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "core/files.hpp"
#include "core/rng.hpp"
#include "game/profile.hpp"
#include "platform/os/device.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "view/battle/match_fakes.hpp"

namespace qv {

struct ScreenSandbox {
  std::filesystem::path dir;
  FakeDevice* device = nullptr;

  // `prefix` names the temporary folder ("qv_match_", "qv_arena_").
  ScreenSandbox(std::string_view prefix, const Json& settings) {
    dir = std::filesystem::temp_directory_path() /
          (std::string(prefix) + std::to_string(Rng::unseeded().randi()) + std::to_string(Rng::unseeded().randi()));
    std::filesystem::create_directories(dir);
    files::set_user_dir(dir);
    auto d = std::make_unique<FakeDevice>();
    device = d.get();
    Device::set(std::move(d));
    Profile::enabled = false;
    Profile::reset();
    Profile::load_data();
    Sfx::enabled = false;
    Sfx::music_enabled = false;
    Json forced = {{"nature", false}};
    for (auto it = settings.begin(); it != settings.end(); ++it) forced[it.key()] = it.value();
    Settings::forced = forced;
  }
  ~ScreenSandbox() {
    Settings::forced = Json::object();
    Device::set(nullptr);
    files::set_user_dir({});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  ScreenSandbox(const ScreenSandbox&) = delete;
  ScreenSandbox& operator=(const ScreenSandbox&) = delete;
};

}  // namespace qv
