#pragma once
// A plain heads-up layer for the squad battle screen: the clock, the
// player's gems and place, the banner, the feed, damage numbers, kill pops
// and a results plate. It stands in wherever the full heads-up layer is not
// plugged in (developer runs, pictures, the benchmark); its stick and turbo
// are set by whoever owns it (keys, a bot, a test).
#include <deque>
#include <string>
#include <vector>

#include "view/battle/match_seams.hpp"

namespace qv {

class MatchPlainHud : public MatchHudApi {
 public:
  static constexpr double BANNER_TIME = 2.6;
  static constexpr double FEED_TIME = 4.0;
  static constexpr size_t FEED_MAX = 4;

  Vec2 stick;
  bool turbo_on = false;
  bool results_open = false;
  bool busted = false;

  void attach(MatchView* mv) override { mv_ = mv; }
  void banner(const std::string& text, Color col, std::string_view art) override;
  void feed(const std::string& text) override;
  void emote(int squad, const std::string& word) override;
  void collected(std::string_view, glm::vec3) override {}
  void damage_number(glm::vec3 at, int dmg, bool on_me) override;
  void fused(std::string_view def_id) override;
  void knocked(const std::string& name) override;
  void show_results(bool busted) override;
  void kill_pop(glm::vec3 at, int streak, Color col) override;
  void squad_hit(int) override {}
  Vec2 move_dir() const override { return stick; }
  bool turbo() const override { return turbo_on; }
  bool aiming() const override { return false; }
  Vec2 aim_vec() const override { return {}; }
  int aim_slot() const override { return 0; }
  void update(double dt) override;
  void draw(Canvas& c, Vec2 size) override;
  // On the results plate: "again" emits play_again, "menu" back_to_menu.
  bool press(Vec2 at) override;
  static Rect again_rect(Vec2 size) { return {size.x * 0.5f - 230, size.y * 0.5f + 30, 220, 70}; }
  static Rect menu_rect(Vec2 size) { return {size.x * 0.5f + 10, size.y * 0.5f + 30, 220, 70}; }

  // What is on screen, for tests.
  struct Line {
    std::string text;
    Color col;
    double age = 0.0;
  };
  struct Pop {
    glm::vec3 at;
    std::string text;
    Color col;
    double age = 0.0;
    float px = 30.0f;
  };
  Line banner_now;
  bool banner_on = false;
  std::deque<Line> feeds;
  std::vector<Pop> pops;

 private:
  MatchView* mv_ = nullptr;
  Vec2 size_{1280.0f, 720.0f};
};

}  // namespace qv
