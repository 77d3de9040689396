#pragma once
// Recording stand-ins for the squad battle screen's seams: what tests (and
// tools that run a battle without sound or a heads-up layer) hand the
// screen. Each keeps what it was told as short text lines, in order.
#include <string>
#include <vector>

#include "view/battle/match_seams.hpp"

namespace qv {

class RecordingFeedback : public MatchFeedback {
 public:
  struct Sound {
    std::string name;
    float db;
    double gap;
  };
  std::vector<Sound> sounds;
  std::vector<std::string> lines;   // voice lines
  std::vector<std::string> feels;
  std::vector<int> buzzes;
  std::vector<std::string> tracks;
  std::vector<float> pitches;
  int ducks = 0;

  // The name is copied into a string, so the record outlives the caller's view of it.
  void play(std::string_view name, float db, double gap) override { sounds.push_back({std::string(name), db, gap}); }
  void say(std::string_view line, double) override { lines.emplace_back(line); }
  void feel(std::string_view kind) override { feels.emplace_back(kind); }
  void buzz(int ms) override { buzzes.push_back(ms); }
  void music(std::string_view track) override { tracks.emplace_back(track); }
  void music_pitch(float pitch) override { pitches.push_back(pitch); }
  void duck(double, float) override { ++ducks; }

  // Exact name match; zero when the sound was never played.
  int count(std::string_view name) const {
    int n = 0;
    for (const auto& s : sounds) n += s.name == name;
    return n;
  }
  // Searches from the newest back. The pointer aims into sounds, so a later play() or clear() can
  // leave it dangling: read it at once.
  const Sound* last(std::string_view name) const {
    for (auto it = sounds.rbegin(); it != sounds.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }
  bool said(std::string_view line) const {
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  }
  // Assigning a fresh object resets the duck counter along with the lists.
  void clear() { *this = RecordingFeedback(); }
};

class RecordingHud : public MatchHudApi {
 public:
  // ---- what the screen told it
  std::vector<std::string> banners, feeds, emotes, collects, fuses, knocks;
  // Grows in step with banners: index i in both is the same call. damage and damage_on_me pair up
  // the same way.
  std::vector<Color> banner_cols;
  std::vector<int> damage, streaks, squad_hits;
  std::vector<bool> damage_on_me;
  std::vector<bool> results;  // busted flags
  // ---- what the player does
  Vec2 stick;
  bool turbo_on = false;
  bool aim_on = false;
  Vec2 aim;
  int slot = 0;
  std::string style = "flyover";
  int updates = 0;

  void banner(const std::string& text, Color col, std::string_view) override {
    banners.push_back(text);
    banner_cols.push_back(col);
  }
  void feed(const std::string& text) override { feeds.push_back(text); }
  // Squad and word are joined, so squad 2 saying gg is kept as "2:gg".
  void emote(int squad, const std::string& word) override { emotes.push_back(std::to_string(squad) + ":" + word); }
  void collected(std::string_view kind, glm::vec3) override { collects.emplace_back(kind); }
  void damage_number(glm::vec3, int dmg, bool on_me) override {
    damage.push_back(dmg);
    damage_on_me.push_back(on_me);
  }
  void fused(std::string_view def_id) override { fuses.emplace_back(def_id); }
  void knocked(const std::string& name) override { knocks.push_back(name); }
  void show_results(bool busted) override { results.push_back(busted); }
  void kill_pop(glm::vec3, int streak, Color) override { streaks.push_back(streak); }
  void squad_hit(int squad) override { squad_hits.push_back(squad); }

  Vec2 move_dir() const override { return stick; }
  bool turbo() const override { return turbo_on; }
  bool aiming() const override { return aim_on; }
  Vec2 aim_vec() const override { return aim; }
  int aim_slot() const override { return slot; }
  std::string intro_style() const override { return style; }
  void update(double) override { ++updates; }
};

class RecordingController : public MatchController {
 public:
  // Changes just the answer of wants_events(); event() records whatever arrives, whatever this
  // says.
  bool takes_events = true;
  std::vector<std::string> kinds;  // every event handed over, by kind
  double real_time = 0.0;
  int finishes = 0;

  // The base update must stay, or the controller under test would stop doing its own work.
  // real_time sums the dt values passed in.
  void update(double dt) override {
    MatchController::update(dt);
    real_time += dt;
  }
  bool wants_events() const override { return takes_events; }
  void event(const Sim::Event& e) override { kinds.emplace_back(e.kind()); }
  void finish() override { ++finishes; }
};

}  // namespace qv
