#pragma once
// What the minigame benchmarks share: the game's services laid over by
// silent stand-ins (no sound, no analytics, a daily try always granted) and a
// tree of its own to run a game in.
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/json.hpp"
#include "game/profile.hpp"
#include "platform/loop/loop.hpp"
#include "platform/scene/node.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/games/minigame.hpp"

namespace qv::mini_bench {

inline void quiet() {
  static bool done = false;
  if (done) return;
  done = true;
  Ui::set_asset_dir(QV_ASSET_DIR);
  Profile::enabled = false;
  Profile::data = Json::object();
  T::set_lang("en");
  MiniSeams s;
  s.play = [](std::string_view, float, double) {};
  s.music = [](std::string_view) {};
  s.say = [](std::string_view) {};
  s.feel = [](std::string_view) {};
  s.event = [](std::string_view, const Json&) {};
  s.submit = [](int64_t, int64_t) {};
  s.start = [](std::function<void(bool)> done) { done(true); };
  MiniSeams::now() = s;
}

struct Stage {
  FrameLoop loop;
  SceneTree tree{&loop};
};

}  // namespace qv::mini_bench
