// The guided first battle run headless on the squad battle screen with the
// real heads-up layer: its help alone finishes it, side cards never pick, the
// card clock never runs out, the fuse step gives up after four offers, and a
// skip pays the reward once.
#include <gtest/gtest.h>

#include "game/profile.hpp"
#include "text/text.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_harness.hpp"
#include "view/guided/tutorial.hpp"

namespace qv {
namespace {

struct TutorialRun {
  MatchHarness h;
  std::shared_ptr<Hud> hud = std::make_shared<Hud>();
  int menus = 0;

  TutorialRun() {
    h.mv->is_tutorial = true;
    h.mv->hud = hud;
    h.mv->back_to_menu.connect([this] { ++menus; });
    h.start();
  }
  Tutorial& tut() { return *static_cast<Tutorial*>(h.mv->tutorial.get()); }
  Sim::Squad& me() { return *h.mv->me(); }
  void tap(Vec2 p) {
    hud->_touch_down(1, p);
    hud->_touch_up(1, p);
  }
  // Frames until `done` holds (at most `seconds` of play).
  template <class F>
  bool until(F done, double seconds) {
    for (int i = 0; i < int(seconds * 30); ++i) {
      if (done()) return true;
      h.run(1, 1.0 / 30.0);
    }
    return done();
  }
  // Closes pictures and notes as a player would, until the cards can be picked.
  void past_explaining() {
    for (int i = 0; i < 2000 && tut().busy(); ++i) {
      h.run(1, 1.0 / 30.0);
      tap({5, 5});
    }
  }
};

TEST(Tutorial, IsTheScreensControllerAndGatesItsControls) {
  TutorialRun r;
  ASSERT_NE(dynamic_cast<Tutorial*>(r.h.mv->tutorial.get()), nullptr);
  Tutorial& t = r.tut();
  EXPECT_TRUE(t.gated);
  EXPECT_EQ(t.name(), "pick");
  struct Case {
    std::string_view what;
    bool at_pick, at_move;
  };
  for (const Case& c : {Case{"joy", false, true}, Case{"reroll", false, false}, Case{"timer", false, false},
                        Case{"power", false, false}, Case{"spell", false, false}, Case{"turbo", false, false}}) {
    t.step = Tutorial::PICK;
    EXPECT_EQ(t.allows(c.what), c.at_pick) << c.what;
    t.step = Tutorial::MOVE;
    EXPECT_EQ(t.allows(c.what), c.at_move) << c.what;
  }
  t.step = Tutorial::PICK;
  EXPECT_FALSE(r.hud->_has("joy"));
}

TEST(Tutorial, LeftAloneItReachesDoneByItsHelp) {
  TutorialRun r;
  std::vector<std::string> seen;
  const bool done = r.until(
      [&] {
        if (seen.empty() || seen.back() != r.tut().name()) seen.push_back(r.tut().name());
        return r.tut().name() == "done";
      },
      900);
  ASSERT_TRUE(done) << "stuck at " << r.tut().name() << " idle " << r.tut().idle;
  EXPECT_EQ(seen, (std::vector<std::string>{"pick", "move", "fight", "chest", "pick2", "fuse", "gems", "done"}));
  EXPECT_GE(r.me().gems, 5);
  EXPECT_NE(std::find(r.h.fb->lines.begin(), r.h.fb->lines.end(), "ready"), r.h.fb->lines.end());
  // The last step opens with the rivals picture.
  r.until([&] { return r.tut().show > 0.0; }, 3);
  EXPECT_EQ(r.tut().card, "rivals");
  EXPECT_EQ(r.menus, 0);  // it never finishes by itself
}

TEST(Tutorial, PicturesFreezeTheBattleAndNotesComeOneAtATime) {
  TutorialRun r;
  Tutorial& t = r.tut();
  r.h.run(2, 1.0 / 30.0);
  EXPECT_EQ(t.card, "goal");
  EXPECT_GT(r.h.mv->_freeze, 0.0);
  // A tap before 0.7 s keeps the picture; a later one closes it.
  r.tap({5, 5});
  EXPECT_GT(t.show, 0.0);
  r.h.run(25, 1.0 / 30.0);
  r.tap({5, 5});
  EXPECT_EQ(t.show, 0.0);
  r.h.run(2, 1.0 / 30.0);
  EXPECT_EQ(t.card, "squad");
  r.h.run(25, 1.0 / 30.0);
  r.tap({5, 5});
  // The notes wait for the cards to be up 0.9 s, then show one by one.
  std::vector<std::string> notes;
  for (int i = 0; i < 900 && (t.note || !t._notes.empty()); ++i) {
    r.h.run(1, 1.0 / 30.0);
    if (t.note && (notes.empty() || notes.back() != t.note->first)) {
      notes.push_back(t.note->first);
      EXPECT_GT(r.hud->_cards_t, Tutorial::NOTES_AFTER);
    }
    if (t.note && t.note_t > 0.6) r.tap({5, 5});
  }
  EXPECT_EQ(notes, (std::vector<std::string>{"art", "trait", "power"}));
  EXPECT_FALSE(r.me().started);
}

TEST(Tutorial, SideCardsNeverPickAndTheOfferSurvivesARerollAndTheClock) {
  TutorialRun r;
  r.past_explaining();
  Tutorial& t = r.tut();
  ASSERT_TRUE(r.me().pending);
  const std::vector<std::string> offer = {"rami", "sayyaf", "kashshaf"};
  EXPECT_EQ(r.me().pending->options, offer);
  for (int side : {0, 2}) {
    t.idle = 0.0;
    r.tap(r.hud->_card_rect(side).center());
    r.h.run(1, 1.0 / 30.0);
    EXPECT_FALSE(r.me().started) << side;
    EXPECT_GE(t.idle, Tutorial::NUDGE) << side;
  }
  r.hud->key_down(Hud::Scan::R);
  r.hud->key_up(Hud::Scan::R);
  r.h.run(1, 1.0 / 30.0);
  EXPECT_EQ(r.me().pending->options, offer);
  r.h.run(300, 1.0 / 30.0);  // ten seconds: longer than the card clock
  ASSERT_TRUE(r.me().pending);
  EXPECT_DOUBLE_EQ(r.me().pending->timer, Defs::CHOICE_TIME);
  EXPECT_FALSE(r.me().started);
  // The middle card is left to the layer, which picks it.
  r.tap(r.hud->_card_rect(Tutorial::WANT).center());
  r.h.run(1, 1.0 / 30.0);
  EXPECT_TRUE(r.me().started);
  EXPECT_EQ(r.me().units.front()->def_id, "sayyaf");
}

TEST(Tutorial, FuseStepEndsAfterTheFourthOfferWithoutAFusion) {
  TutorialRun r;
  r.past_explaining();
  r.tap(r.hud->_card_rect(1).center());
  Tutorial& t = r.tut();
  r.h.run(2, 1.0 / 30.0);
  // Straight to the fuse step, as if the steps between were played.
  t.step = Tutorial::FUSE;
  t._queue.clear();
  t._notes.clear();
  t.praise = 0.0;
  r.me().pending.reset();
  int answered = 0;
  for (int i = 0; i < 3000 && t.step == Tutorial::FUSE; ++i) {
    r.h.run(1, 1.0 / 30.0);
    if (r.me().pending && t.step == Tutorial::FUSE && r.hud->_cards_t > 0.2) {
      EXPECT_EQ(r.me().pending->options, (std::vector<std::string>{"kashshaf", "sayyaf", "tajir"}));
      EXPECT_DOUBLE_EQ(r.me().pending->timer, Defs::CHOICE_TIME);
      r.hud->_choose(answered % 2 == 0 ? 0 : 2);  // never three alike
      ++answered;
    }
  }
  EXPECT_EQ(t.name(), "gems");
  EXPECT_EQ(answered, Tutorial::FUSE_OFFERS);
  EXPECT_EQ(t._fuse_picks, Tutorial::FUSE_OFFERS);
  EXPECT_EQ(r.me().stat_fusions, 0);
  // Past the fuse step any choice takes its first card at once.
  Sim::Offer o;
  o.options = {"rami", "tajir", "kashshaf"};
  r.me().pending = o;
  t.praise = 0.0;
  t.show = 0.0;
  t._queue.clear();
  r.h.run(1, 1.0 / 30.0);
  EXPECT_FALSE(r.me().pending);
}

TEST(Tutorial, SkipFromMoveOnPaysTheRewardOnce) {
  TutorialRun r;
  r.past_explaining();
  // No skip button at "pick": the tap only nudges.
  r.tap(Tutorial::skip_rect().center());
  EXPECT_FALSE(r.tut()._closing);
  r.tap(r.hud->_card_rect(1).center());
  r.h.run(2, 1.0 / 30.0);
  ASSERT_EQ(r.tut().name(), "move");
  r.tut().show = 0.0;
  r.tut()._queue.clear();
  const int64_t coins = json_int(Profile::data, "coins");
  const size_t chests = Profile::data.value("chests", Json::array()).size();
  r.tap(Tutorial::skip_rect().center());
  EXPECT_TRUE(r.tut()._closing);
  EXPECT_EQ(r.menus, 1);
  EXPECT_EQ(json_int(Profile::data, "coins"), coins + Tutorial::REWARD_COINS);
  const Json q = Profile::data.value("chests", Json::array());
  ASSERT_EQ(q.size(), chests + 1);
  EXPECT_EQ(q.back().size(), size_t(Tutorial::REWARD_CARDS));
  EXPECT_TRUE(json_bool(Profile::data, "tutorial_done"));
  // Later presses are swallowed and nothing is paid again.
  r.tap(Tutorial::skip_rect().center());
  r.tut().finish();
  EXPECT_EQ(r.menus, 1);
  EXPECT_EQ(json_int(Profile::data, "coins"), coins + Tutorial::REWARD_COINS);
}

TEST(Tutorial, CardPartsFallOnTheCardFace) {
  T::set_lang("en");
  const Rect r(552, 402, 176, 290);
  struct Case {
    std::string_view part;
    Rect want;
  };
  for (const Case& c : {Case{"art", {552, 402, 176, 169}}, Case{"trait", {558, 573, 164, 66}},
                        Case{"power", {549, 525, 56, 56}}, Case{"stars", {566, 640, 148, 46}}}) {
    const Rect got = Tutorial::part_rect(r, c.part);
    EXPECT_FLOAT_EQ(got.x, c.want.x) << c.part;
    EXPECT_FLOAT_EQ(got.y, c.want.y) << c.part;
    EXPECT_FLOAT_EQ(got.w, c.want.w) << c.part;
    EXPECT_FLOAT_EQ(got.h, c.want.h) << c.part;
  }
  T::set_lang("ar");
  EXPECT_FLOAT_EQ(Tutorial::part_rect(r, "power").x, 557.0f + 166.0f - 48.0f);
  EXPECT_FLOAT_EQ(Tutorial::part_rect(r, "trait").x, 558.0f);
  T::set_lang("en");
}

}  // namespace
}  // namespace qv
