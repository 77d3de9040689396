#pragma once
// What the film tests share: a scene tree on a fake frame clock and a
// recording sink for every sound, music track, voice line and feedback.
#include <string>
#include <vector>

#include "core/log.hpp"
#include "platform/loop/loop.hpp"
#include "platform/scene/node.hpp"
#include "ui/ui.hpp"
#include "view/film/cutscene_film.hpp"

namespace qv::film_test {

struct Heard {
  std::string kind;  // "play", "music", "say", "feel"
  std::string name;
  float db = 0.0f;
  double at = 0.0;  // the film's clock when it was heard
};

class Stage {
 public:
  explicit Stage(const double* clock = nullptr) : clock_(clock) {
    Ui::set_asset_dir(QV_ASSET_DIR);
    auto at = [this] { return clock_ ? *clock_ : 0.0; };
    FilmSound::hooks() = {
        [this, at](std::string_view n, float db) { heard.push_back({"play", std::string(n), db, at()}); },
        [this, at](std::string_view n) { heard.push_back({"music", std::string(n), 0.0f, at()}); },
        [this, at](std::string_view n) { heard.push_back({"say", std::string(n), 0.0f, at()}); },
        [this, at](std::string_view n) { heard.push_back({"feel", std::string(n), 0.0f, at()}); }};
    log::set_sink([this](std::string_view l) { lines.emplace_back(l); });
  }
  ~Stage() {
    FilmSound::hooks() = {};
    log::set_sink({});
  }
  void watch(const double* clock) { clock_ = clock; }
  int count(const std::string& kind, const std::string& name) const {
    int n = 0;
    for (auto& h : heard) n += h.kind == kind && h.name == name;
    return n;
  }
  const Heard* find(const std::string& kind, const std::string& name) const {
    for (auto& h : heard)
      if (h.kind == kind && h.name == name) return &h;
    return nullptr;
  }
  int lines_tagged(const std::string& tag) const {
    int n = 0;
    for (auto& l : lines) n += l.rfind(tag, 0) == 0;
    return n;
  }

  FrameLoop loop;
  SceneTree tree{&loop};
  std::vector<Heard> heard;
  std::vector<std::string> lines;

 private:
  const double* clock_;
};

}  // namespace qv::film_test
