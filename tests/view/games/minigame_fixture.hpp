/*
 * Runs a minigame on real profile and daily-board code, with its outward calls swapped for lambdas
 * that append to heard. A test opens a game, moves time with frame or run, and hands it input with
 * send, which spends no time. draw refills the canvas from the game's display, after which drawn
 * and count tell what was shown and heard. Submits and starts also go on to MiniDaily, so the
 * board's state follows the play.
 */
#pragma once
// What the minigame tests share: a save in a temporary folder, a scene tree on
// its own frame loop, recorders over the frame's sounds, analytics and daily
// board, and input injected as the shell hands it over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "net/mini_daily.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/input/input.hpp"
#include "platform/loop/loop.hpp"
#include "platform/scene/node.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/games/minigame.hpp"

namespace qv::mini_test {

struct Heard {
  std::string kind, name;
  Json props;
};

class Stage : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests running side by side out of each other's saves.
    dir = std::filesystem::temp_directory_path() /
          ("qv_mini_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    files::set_user_dir(dir);
    log::set_sink([this](std::string_view l) { lines.emplace_back(l); });
    Ui::set_asset_dir(QV_ASSET_DIR);
    Profile::enabled = true;
    // Emptied before loading, so nothing held in memory from an earlier test survives into this
    // one.
    Profile::data = Json();
    Profile::load_data();
    MiniDaily::reset();
    MiniDaily::loop = &loop;
    T::set_lang("en");
    MiniSeams s;
    s.play = [this](std::string_view n, float, double) { heard.push_back({"play", std::string(n), {}}); };
    s.music = [this](std::string_view n) { heard.push_back({"music", std::string(n), {}}); };
    s.say = [this](std::string_view n) { heard.push_back({"say", std::string(n), {}}); };
    s.feel = [this](std::string_view n) { heard.push_back({"feel", std::string(n), {}}); };
    s.event = [this](std::string_view n, const Json& p) { heard.push_back({"event", std::string(n), p}); };
    // Recorded first, then passed on, so heard has the score whatever the board does with it.
    s.submit = [this](int64_t score, int64_t count) {
      heard.push_back({"submit", "", Json{{"score", score}, {"count", count}}});
      MiniDaily::submit(score, count);
    };
    s.start = [this](std::function<void(bool)> done) {
      ++starts;
      // A held start keeps its callback in pending, for the test to answer when it likes; a second
      // one replaces it.
      if (hold_start) {
        pending = std::move(done);
        return;
      }
      MiniDaily::start(std::move(done));
    };
    MiniSeams::now() = s;
  }
  void TearDown() override {
    // The recording lambdas hold this fixture's pointer, so they must be gone before it is
    // destroyed.
    MiniSeams::now() = MiniSeams::live();
    MiniDaily::reset();
    MiniDaily::loop = nullptr;
    T::set_lang("ar");
    log::set_sink({});
    Profile::data = Json();
    files::set_user_dir({});
    std::filesystem::remove_all(dir);
  }

  // Adds the game to the tree (its set-up runs) at the given content size.
  template <class G>
  std::shared_ptr<G> open(std::shared_ptr<G> g, Vec2 size = {1280, 720}) {
    // The size comes first because joining the tree runs the set-up.
    g->set_size(size);
    tree.root().add_child(g);
    return g;
  }
  void frame(double dt = 1.0 / 60.0) { tree.frame(dt); }
  void run(double seconds, double dt = 1.0 / 60.0) {
    // The small margin stops rounding in the summed time from adding a frame: 0.6 seconds is 36
    // frames.
    for (double t = 0; t < seconds - 1e-9; t += dt) frame(dt);
  }
  void draw(MiniGame& g) {
    ci.clear();
    ci.set_size(g.screen());
    ci.reset_state();
    g.hud->draw(ci);
  }
  static void send(MiniGame& g, InputEvent::Kind k, Vec2 at, int64_t id = 1) {
    // A fresh Input for each event, so nothing stays pressed in it between calls; the game must
    // remember that itself.
    Input in;
    InputEvent e;
    e.kind = k;
    e.pos = at;
    e.id = id;
    in.push(e);
    in.begin_frame();
    g.input(in);
  }
  static void click(MiniGame& g, Vec2 at, int button = 1) {
    send(g, InputEvent::Kind::MouseDown, at, button);
    send(g, InputEvent::Kind::MouseUp, at, button);
  }
  int count(const std::string& kind, const std::string& name = "") const {
    int n = 0;
    for (const Heard& h : heard) n += h.kind == kind && (name.empty() || h.name == name);
    return n;
  }
  bool drawn(std::string_view text) const { return !ci.texts(text).empty(); }

  std::filesystem::path dir;
  FrameLoop loop;
  // Declared after loop, whose address it takes, so the loop also outlives it.
  SceneTree tree{&loop};
  RecordingCanvas ci;
  std::vector<Heard> heard;
  std::vector<std::string> lines;
  int starts = 0;
  bool hold_start = false;
  std::function<void(bool)> pending;
};

}  // namespace qv::mini_test
