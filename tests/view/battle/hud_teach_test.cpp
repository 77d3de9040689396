// The heads-up layer's teaching, headless on the squad battle screen: guided
// lessons hold the battle and go by a late press, first-match tips, learn
// hints and price teaching only for learners, the price plate's change, rival
// odds and battle words.
#include <gtest/gtest.h>

#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "sim/bot.hpp"
#include "text/text.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_harness.hpp"

namespace qv {
namespace {

// One harness frame. Frame counts are written int(seconds / DT), which truncates and may lose a
// frame, so the timing checks leave some slack.
constexpr double DT = 1.0 / 30.0;

// Teaching switches are process-wide: each case starts from developer defaults.
struct Switches {
  // Resetting on both ends means that a case left early by a failed ASSERT still hands defaults to
  // the next one. Profile::enabled and the language are not covered here: a case that changes them
  // puts them back itself.
  Switches() { reset(); }
  ~Switches() { reset(); }
  static void reset() {
    Hud::lesson_test.clear();
    Hud::learn_test = false;
    Analytics::enabled = false;
  }
};

struct Battle {
  // Declared first, so the switches are reset before the harness is built and again only after it
  // is destroyed.
  Switches sw;
  MatchHarness h;
  std::shared_ptr<Hud> hud;

  // `layer` lets a case pass its own subclass of Hud. The view gets its mode, map and layer here
  // because start() must come after them.
  explicit Battle(bool guided, Json settings = Json::object(), std::shared_ptr<Hud> layer = std::make_shared<Hud>())
      : h(settings), hud(std::move(layer)) {
    h.mv->guided = guided;
    h.mv->map_name = "oasis";
    h.mv->hud = hud;
  }
  void start() {
    h.start();
    h.run(1, DT);
  }
  Sim::Squad& me() { return *h.mv->me(); }
  // Waits up to 30 frames for a card choice, takes the first card, then runs a frame so that the
  // choice takes effect.
  void pick() {
    for (int i = 0; i < 30 && !me().pending; ++i) h.run(1, DT);
    hud->_choose(0);
    h.run(1, DT);
  }
  // Down and up arrive with no frame between them, so nothing ages during a tap.
  void tap(Vec2 p) {
    hud->_touch_down(1, p);
    hud->_touch_up(1, p);
  }
  // Seconds of play until `f` holds, or -1.
  template <class F>
  double until(F f, double limit) {
    // The condition is tested before each frame, so one that already holds gives 0. The time
    // counts harness frames, not battle time, and so goes on while a lesson holds the battle.
    for (int i = 0; i < int(limit / DT); ++i) {
      if (f()) return i * DT;
      h.run(1, DT);
    }
    return f() ? limit : -1.0;
  }
};

TEST(HudTeach, GuidedLessonHoldsTheBattleUntilALatePress) {
  Battle b(true);
  b.start();
  ASSERT_TRUE(b.me().pending);
  b.h.run(int(4.0 / DT), DT);  // the open first choice holds the lessons back
  EXPECT_FALSE(b.hud->lesson);
  b.pick();
  const double waited = b.until([&] { return b.hud->lesson.has_value(); }, 10);
  ASSERT_GE(waited, 0.0);
  // The wait is counted from the pick, not from the start of the battle; 0.1 s is three frames of
  // slack.
  EXPECT_NEAR(waited, Hud::LESSON_FIRST, 0.1);
  EXPECT_EQ(b.hud->lesson->key, "goal");
  ASSERT_TRUE(b.hud->lesson->spot);
  EXPECT_FLOAT_EQ(b.hud->lesson->spot->x, 122.0f);
  EXPECT_FLOAT_EQ(b.hud->lesson->radius, 110.0f);
  // The battle stands still; a press at 0.5 s does nothing at all.
  b.until([&] { return b.hud->lesson->age >= 0.3; }, 1);
  // Read once the lesson has been up for 0.3 s and compared at 0.8 s: about fifteen frames in
  // which the battle clock must not move at all.
  const double t = b.h.mv->sim->time;
  b.until([&] { return b.hud->lesson->age >= 0.5; }, 1);
  b.tap(b.hud->_joy_home());
  EXPECT_TRUE(b.hud->lesson);
  EXPECT_EQ(b.hud->_joy_touch, -1) << "the press reached the stick";
  b.until([&] { return b.hud->lesson->age >= 0.8; }, 1);
  EXPECT_DOUBLE_EQ(b.h.mv->sim->time, t);
  b.tap(b.hud->_joy_home());
  EXPECT_FALSE(b.hud->lesson);
  EXPECT_EQ(b.hud->_joy_touch, -1);
  // The next lesson waits at least the gap.
  Hud::lesson_test = "boss";
  const double gap = b.until([&] { return b.hud->lesson.has_value(); }, 20);
  // One frame of slack, since the wait is measured in whole frames.
  EXPECT_GE(gap, Hud::LESSON_GAP - DT);
  ASSERT_TRUE(b.hud->lesson);
  EXPECT_EQ(b.hud->lesson->key, "boss");
  EXPECT_FALSE(b.hud->lesson->spot) << "the boss lesson has no spotlight";
  EXPECT_EQ(b.hud->lessons_shown.size(), 2u);
  // The end of the battle drops the lesson and marks the guided match played.
  Profile::enabled = true;
  // The end is forced instead of played out. The profile is on for just the one frame in which the
  // layer notices it.
  b.h.mv->sim->over = true;
  b.h.run(1, DT);
  Profile::enabled = false;
  EXPECT_FALSE(b.hud->lesson);
  EXPECT_TRUE(Profile::tip_seen("guided_match"));
}

TEST(HudTeach, FirstMatchTipsOnlyForANewPlayerOutsideTheGuidedMatch) {
  for (bool guided : {false, true}) {
    SCOPED_TRACE(guided);
    Battle b(guided);
    Profile::data["matches"] = 0;
    Analytics::enabled = true;
    Profile::enabled = true;
    b.h.mv->intro = true;  // tips count from the go, which follows the intro
    b.start();
    // go_age stays below zero until the go.
    b.until([&] { return b.h.mv->go_age >= 0.0; }, 20);
    b.pick();
    std::vector<std::pair<double, std::string>> tips;
    // Stops just past the last tip, due at 45 s of battle. The frame limit is needed as well,
    // because lessons in the guided round stop the battle clock.
    for (int i = 0; i < int(60 / DT) && b.h.mv->sim->time < 46; ++i) {
      const std::string before = b.hud->coach ? b.hud->coach->text : "";
      b.h.run(1, DT);
      // A tip set during this frame still has age 0, and comparing the text keeps one tip from
      // being listed twice.
      if (b.hud->coach && b.hud->coach->age == 0.0 && b.hud->coach->text != before)
        tips.emplace_back(b.h.mv->sim->time, b.hud->coach->text);
      // Only the guided round gets here: without the press its first lesson would hold the battle
      // for the rest of the loop.
      if (b.hud->lesson && b.hud->lesson->age > 0.8) b.tap({5, 5});
    }
    Profile::enabled = false;
    if (guided) {
      EXPECT_TRUE(tips.empty());
      continue;
    }
    // The middle tip is only counted; the first and the last are checked for text and time.
    ASSERT_EQ(tips.size(), 3u);
    EXPECT_EQ(tips[0].second, T::t("fm_goal"));
    EXPECT_NEAR(tips[0].first, 14.0, 0.2);
    EXPECT_EQ(tips[2].second, T::t("fm_chest"));
    EXPECT_NEAR(tips[2].first, 45.0, 0.2);
  }
}

TEST(HudTeach, LearnHintsAndPriceTeachingOnlyInTheFirstMatches) {
  struct Case {
    int matches;
    bool learner;
  };
  // The two sides of the limit: with 3 matches played the player is still a learner, with 4 no
  // longer.
  for (const Case& c : {Case{3, true}, Case{4, false}}) {
    SCOPED_TRACE(c.matches);
    Battle b(false);
    b.start();
    b.pick();
    Profile::data["matches"] = c.matches;
    Analytics::enabled = true;
    Profile::enabled = true;
    Sim& sim = *b.h.mv->sim;
    // A monster two units away and a power off cooldown together call for the "power" hint.
    sim._new_monster("ghoul", b.me().pos + Vec2(2.0f, 0.0f));
    b.me().power_cd = 0.0;
    b.h.run(2, DT);
    EXPECT_EQ(b.hud->learn_now, c.learner ? "power" : "");
    EXPECT_EQ(b.hud->price_teaching(), c.learner);
    b.hud->fused("sayyaf");
    EXPECT_EQ(b.hud->coach.has_value(), c.learner);
    Profile::enabled = false;
  }
}

TEST(HudTeach, FusionMessageComesAfterTheShowAndStaysSixSeconds) {
  Battle b(false);
  Hud::learn_test = true;
  b.start();
  b.pick();
  b.hud->fused("sayyaf");
  ASSERT_TRUE(b.hud->coach);
  EXPECT_EQ(b.hud->coach->text, T::t("learn_fuse"));
  // The message starts at a negative age, so it waits out the fusion show. From about -3, 3.3 s
  // brings it to 0.3, 5.5 s more to 5.8, still up, and 0.6 s more to 6.4, past its six seconds.
  EXPECT_DOUBLE_EQ(b.hud->coach->age, -Hud::FUSED_LIFE);
  EXPECT_TRUE(Profile::tip_seen("learn_fuse"));
  b.h.run(int(3.3 / DT), DT);
  ASSERT_TRUE(b.hud->coach);
  EXPECT_GE(b.hud->coach->age, 0.0);
  b.h.run(int(5.5 / DT), DT);
  EXPECT_TRUE(b.hud->coach);
  b.h.run(int(0.6 / DT), DT);
  EXPECT_FALSE(b.hud->coach);
  b.hud->fused("sayyaf");  // once per player
  EXPECT_FALSE(b.hud->coach);
}

TEST(HudTeach, PricePlateAnnouncesChangesAndTeachesTheRiseOnce) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    Battle b(false);
    Hud::learn_test = true;
    b.start();
    b.pick();
    Sim& sim = *b.h.mv->sim;
    while (b.me().units.size() < 3) sim._add_unit(b.me(), "rami");
    RecordingCanvas c;
    // Drawing is what compares the price with price_seen, so a change is noticed only at the next
    // draw. The first draw just stores 5, the price with three fighters.
    b.hud->_draw_price(c);
    EXPECT_EQ(b.hud->price_seen, 5);
    EXPECT_FALSE(b.hud->price_change) << "the first price is no change";
    // Emptied so that the last sound can only come from the rise that follows.
    b.h.fb->sounds.clear();
    sim._add_unit(b.me(), "tajir");
    c.clear();
    b.hud->_draw_price(c);
    ASSERT_TRUE(b.hud->price_change);
    EXPECT_EQ(b.hud->price_change->was, 5);
    EXPECT_EQ(b.hud->price_change->now, 10);
    ASSERT_FALSE(b.h.fb->sounds.empty());
    EXPECT_EQ(b.h.fb->sounds.back().name, "tick");
    ASSERT_TRUE(b.hud->coach);
    EXPECT_EQ(b.hud->coach->text, T::t("learn_price"));
    // Old price in the first third, new in the last, from the right in Arabic.
    const auto was = c.texts("5"), now = c.texts("10");
    ASSERT_FALSE(was.empty());
    ASSERT_FALSE(now.empty());
    const bool ar = std::string_view(lang) == "ar";
    EXPECT_EQ(was.front()->bounds.x < now.front()->bounds.x, !ar);
    // Down and up again: the rise is taught only once per player.
    b.hud->coach.reset();
    // Back to three fighters, so the price falls to 5 again; a fall sounds "tap" where a rise
    // sounds "tick".
    b.me().units.back()->alive = false;
    b.me().units.pop_back();
    b.hud->price_change.reset();
    b.hud->_draw_price(c);
    EXPECT_EQ(b.h.fb->sounds.back().name, "tap");
    b.hud->price_change.reset();
    sim._add_unit(b.me(), "tajir");
    b.hud->_draw_price(c);
    EXPECT_FALSE(b.hud->coach);
    // Forgets that the rise was taught, or the Arabic round would get no message.
    Profile::reset();
    Profile::load_data();
  }
  T::set_lang("en");
}

TEST(HudTeach, RivalOddsColourTheTag) {
  struct Case {
    double ratio;
    uint32_t col;
    bool skull;
  };
  // Both limits belong to the outer bands: 1.25 is already red with a skull and 0.8 already green,
  // while 1.24 and 0.81 stay pale.
  for (const Case& c : {Case{1.25, 0xFF5A3C, true}, Case{3.0, 0xFF5A3C, true}, Case{1.24, 0xFFC2B8, false},
                        Case{1.0, 0xFFC2B8, false}, Case{0.81, 0xFFC2B8, false}, Case{0.8, 0x8CF07A, false},
                        Case{0.1, 0x8CF07A, false}}) {
    // Starts as the opposite of the expected value, so a call that never writes it fails.
    bool skull = !c.skull;
    EXPECT_EQ(Hud::rival_col(c.ratio, &skull), Color::rgb(c.col)) << c.ratio;
    EXPECT_EQ(skull, c.skull) << c.ratio;
  }
}

TEST(HudTeach, BattleWordsHaveACooldownAndTheSettingHidesOnlyBots) {
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    Battle b(false, Json{{"emotes", shown}});
    b.start();
    b.pick();
    const std::string first = Profile::emotes()[0].get<std::string>();
    const std::string second = Profile::emotes()[1].get<std::string>();
    b.tap(b.hud->_emote_centre());
    EXPECT_GT(b.hud->emote_open, 0.0);
    b.tap(b.hud->_emote_rect(0).center());
    EXPECT_EQ(b.hud->emote_open, 0.0);
    ASSERT_TRUE(b.hud->emotes.count(b.h.mv->player));
    EXPECT_EQ(b.hud->emotes[b.h.mv->player].text, first);
    // One second after the first word the next is still refused; 0.6 s later it goes through, so
    // the cooldown ends between the two.
    b.h.run(int(1.0 / DT), DT);
    b.tap(b.hud->_emote_centre());
    b.tap(b.hud->_emote_rect(1).center());
    EXPECT_EQ(b.hud->emote_open, 0.0) << "the second press just closes the words";
    EXPECT_EQ(b.hud->emotes[b.h.mv->player].text, first);
    b.h.run(int(0.6 / DT), DT);
    b.tap(b.hud->_emote_centre());
    b.tap(b.hud->_emote_rect(1).center());
    EXPECT_EQ(b.hud->emotes[b.h.mv->player].text, second);
    // A bot's word shows only with the setting on.
    b.hud->emote(1, "yalla");
    // The player's own words above appear in both rounds; only the bot's depends on the setting.
    EXPECT_EQ(b.hud->emotes.count(1), shown ? 1u : 0u);
  }
}

// The layer with a bot's thumb on the stick, as a player would steer.
class ThumbHud : public Hud {
 public:
  Vec2 thumb;
  // Replaces the touch stick, so whatever is put in `thumb` steers the squad.
  Vec2 move_dir() const override { return thumb; }
};

TEST(HudTeach, GuidedMatchPlayedByABotShowsItsLessonsOnAStillBattle) {
  // Kept under its own type, because Battle holds the same object as a plain Hud, which has no
  // `thumb`.
  auto layer = std::make_shared<ThumbHud>();
  Battle b(true, Json::object(), layer);
  b.h.mv->speed = 4.0;
  b.start();
  BotBrain bot(*b.h.mv->sim, b.h.mv->player, 99);
  std::vector<std::string> order;
  int moved_while_shown = 0;
  for (int i = 0; i < 60 * 120 && !b.h.mv->sim->over; ++i) {
    // The bot rests before the go and during a lesson, as its moves would have no effect on a held
    // battle.
    if (!b.h.mv->before_go() && !b.hud->lesson) {
      bot.update(Defs::TICK);
      layer->thumb = b.me().move;
    }
    // Taken before the frame and checked after it. The first 0.3 s of a lesson are left out, so
    // only a battle that should already stand still is judged.
    const bool held = b.hud->lesson && b.hud->lesson->age > 0.3;
    const double t = b.h.mv->sim->time;
    b.h.run(1, 1.0 / 60.0);
    if (held && b.h.mv->sim->time != t) ++moved_while_shown;
    // A lesson lasts many frames; its key is added only when it differs from the last one.
    if (b.hud->lesson && (order.empty() || order.back() != b.hud->lesson->key)) order.push_back(b.hud->lesson->key);
    if (b.hud->lesson && b.hud->lesson->age > 0.8) b.tap({5, 5});
  }
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), "goal");
  EXPECT_GE(order.size(), 6u) << ::testing::PrintToString(order);
  EXPECT_EQ(moved_while_shown, 0);
}

}  // namespace
}  // namespace qv
