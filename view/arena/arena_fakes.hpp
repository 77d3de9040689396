/*
 * Turns the calls an arena screen makes on its heads-up layer into text lines in told, while the
 * input getters answer from plain public fields that a test sets beforehand. Lines carry ids,
 * amounts and words after a colon; positions, colours and durations are dropped. Banners and
 * finishes also go to lists of their own. set_watching, attach and update change fields without
 * adding a line.
 */
#pragma once
// Room arena/: a recording stand-in for the arena heads-up layer, for tests,
// benchmarks and tools that run the screen without drawing. It keeps what it
// was told as short text lines, in order, and hands back the input its
// fields hold.
#include <string>
#include <vector>

#include "view/arena/arena_seams.hpp"

namespace qv {

class RecordingArenaHud : public ArenaHudApi {
 public:
  std::vector<std::string> told;  // "banner:<text>", "refused:<what>", ...
  std::vector<std::string> banners;
  std::vector<int> finishes;
  int updates = 0;
  // Set by attach and not owned; null until then.
  ArenaView* view = nullptr;
  // ---- what the player does
  Vec2 stick;
  std::string aim_kind;
  Vec2 aim;
  bool watch_on = false;

  void number(glm::vec3, const std::string& text, Color) override { told.push_back("number:" + text); }
  // Key 12 hit for 340 gives "blow:12:340".
  void blow(glm::vec3, int64_t key, int amount, Color) override {
    told.push_back("blow:" + std::to_string(key) + ":" + std::to_string(amount));
  }
  void banner(const std::string& text, Color) override {
    banners.push_back(text);
    told.push_back("banner:" + text);
  }
  void hurt() override { told.emplace_back("hurt"); }
  void took(int team) override { told.push_back("took:" + std::to_string(team)); }
  void refused(std::string_view what) override { told.push_back("refused:" + std::string(what)); }
  void great_used(int hero) override { told.push_back("great:" + std::to_string(hero)); }
  void hit_from(Vec2) override { told.emplace_back("hit_from"); }
  void say(int hero, const std::string& word) override { told.push_back("say:" + std::to_string(hero) + ":" + word); }
  void drop(Vec2, double) override { told.emplace_back("drop"); }
  void got(std::string_view relic) override { told.push_back("got:" + std::string(relic)); }
  void got_tool() override { told.emplace_back("got_tool"); }
  void used_tool(std::string_view tool) override { told.push_back("used_tool:" + std::string(tool)); }
  void mood(std::string_view id, double) override { told.push_back("mood:" + std::string(id)); }
  void came_back(int hero) override { told.push_back("back:" + std::to_string(hero)); }
  // The hitter comes first: by 2, who 5 and down true give "fell:2:5:down".
  void fell(int by, int who, bool down) override {
    told.push_back("fell:" + std::to_string(by) + ":" + std::to_string(who) + (down ? ":down" : ""));
  }
  void match_over() override {
    // Watching ends with the match, so watching() turns false here even if a test had switched it
    // on.
    watch_on = false;
    told.emplace_back("match_over");
  }
  void finished(int winner) override {
    finishes.push_back(winner);
    told.push_back("finished:" + std::to_string(winner));
  }
  Vec2 move_dir() const override { return stick; }
  std::string aiming() const override { return aim_kind; }
  Vec2 aim_vec() const override { return aim; }
  bool watching() const override { return watch_on; }
  void set_watching(bool on) override { watch_on = on; }
  void attach(ArenaView* v) override { view = v; }
  void update(double) override { ++updates; }

  int count(std::string_view prefix) const {
    int n = 0;
    // Matches at the start of the line only. "fell:1" also counts "fell:12:3", so end the prefix
    // with a colon to pin a number; an empty prefix counts every line.
    for (const auto& t : told) n += t.rfind(prefix, 0) == 0;
    return n;
  }
};

}  // namespace qv
