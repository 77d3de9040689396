// Whole offline last-knight battles on a real screen with its real heads-up
// layer: the battle decided by the rules, the final blow, the winner's show,
// the results, and the results' buttons pressed by an injected mouse.
#include <gtest/gtest.h>

#include "game/profile.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/node.hpp"
#include "text/text.hpp"
#include "ui/share_card.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"

namespace qv {
namespace {

struct Battle {
  ArenaHarness h;
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  RecordingCanvas c{{1280.0f, 720.0f}};
  Input in;
  int again = 0, lobby = 0;
  Battle() {
    // The results prepare their share card: a stand-in picture, so no GL
    // context opens in these headless battles.
    ShareCard::clear_cache();
    ShareCard::render_with = [](const Json&) { return Image(8, 8, 3); };
    h.av->ahud = hud;
    h.av->mode = "last";
    h.av->hero_id = "rami";
    h.av->play_again.connect([this] { ++again; });
    h.av->back_to_menu.connect([this] { ++lobby; });
    h.start();
    hud->size = {1280.0f, 720.0f};
  }
  ~Battle() {
    SceneTree::set_time_scale(1.0);
    ShareCard::render_with = nullptr;
    ShareCard::clear_cache();
  }
  ArenaView& av() { return *h.av; }
  Brawl& b() { return *h.av->brawl; }
  // The landing: "Land!" pressed by the mouse, then the fall.
  bool to_play() {
    if (!h.run_to_phase("land")) return false;
    click(hud->_land_go_rect().center());
    return h.run_to_phase("play");
  }
  void click(Vec2 at) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseDown;
    e.id = 1;
    e.pos = at;
    in.push(e);
    in.begin_frame();
    hud->input(in);
    e.kind = InputEvent::Kind::MouseUp;
    in.push(e);
    in.begin_frame();
    hud->input(in);
  }
  void draw() {
    c.clear();
    hud->draw(c, {1280.0f, 720.0f});
  }
  bool shows(std::string_view key) const { return !c.texts(T::t(key)).empty(); }
};

// What one frame of the decided battle paints.
struct Seen {
  bool blow = false, show = false, results = false;
};

// Runs frame by frame until the results' buttons answer, noting what was painted.
Seen to_results(Battle& t, int limit = 60 * 30) {
  Seen s;
  for (int i = 0; i < limit; ++i) {
    t.h.run(1);
    t.draw();
    if (t.av().final_blow() >= 0.0) {
      s.blow = true;
      EXPECT_FALSE(t.shows("again")) << "nothing but the blow while it plays";
    }
    s.show |= t.shows("ar_last_one");
    if (t.shows("again")) {
      s.results = true;
      if (t.hud->_result_age > ArenaHud::RESULT_DEAF + 0.1) break;
    }
  }
  return s;
}

TEST(ArenaPlay, AWonBattleGoesThroughTheBlowAndTheShowToPlayAgain) {
  Battle t;
  ASSERT_TRUE(t.to_play());
  t.h.run(60);
  // Every rival leaves the battle by the rules; the player is the last knight.
  for (const auto& k : t.b().heroes)
    if (k->is_knight() && k->idx != t.av().player) t.b().give_up(k->idx);
  const Seen s = to_results(t);
  EXPECT_TRUE(t.b().over);
  EXPECT_EQ(t.av().place, 1);
  EXPECT_TRUE(s.blow) << "the last fall gets its final blow";
  EXPECT_TRUE(s.show) << "the last knight's show before the results";
  ASSERT_TRUE(s.results);
  EXPECT_TRUE(t.shows("ar_win"));
  EXPECT_EQ(SceneTree::time_scale(), 1.0);
  EXPECT_FALSE(t.hud->_can_watch()) << "nothing left to watch";
  t.click(t.hud->_again_rect().center());
  EXPECT_EQ(t.again, 1);
  EXPECT_EQ(t.lobby, 0);
}

TEST(ArenaPlay, ALostBattleGoesToTheResultsAndTheLobby) {
  Battle t;
  ASSERT_TRUE(t.to_play());
  t.h.run(60);
  const int64_t wins = json_int(Profile::data, "arena_wins", 0);
  t.b().give_up(t.av().player);
  const Seen s = to_results(t);
  EXPECT_FALSE(t.b().over) << "the others fight on";
  EXPECT_GT(t.av().place, 1);
  EXPECT_FALSE(s.show);
  ASSERT_TRUE(s.results);
  EXPECT_TRUE(t.hud->_can_watch());
  EXPECT_EQ(json_int(Profile::data, "arena_wins", 0), wins);
  // A look at the battle, then back to the results and out.
  t.click(t.hud->_watch_rect().center());
  EXPECT_TRUE(t.hud->watching());
  t.h.run(30);
  t.click(t.hud->_watch_rects()[1].center());
  EXPECT_FALSE(t.hud->watching());
  t.click(t.hud->_lobby_rect().center());
  EXPECT_EQ(t.lobby, 1);
  EXPECT_EQ(t.again, 0);
}

}  // namespace
}  // namespace qv
