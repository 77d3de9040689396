// The results headless: what opening them does and in which order, the voice
// by place, the timed effects, the trophy road, the best moment, the league
// note's rules and lines, and when sharing is offered.
#include <gtest/gtest.h>

#include "game/backend.hpp"
#include "game/league.hpp"
#include "game/streak.hpp"
#include "game/profile.hpp"
#include "net/net_client.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/os/device.hpp"
#include "ui/share_card.hpp"
#include "text/text.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_fakes.hpp"
#include "view/battle/match_harness.hpp"

namespace qv {
namespace {

// A backend session that only counts what the results ask of it.
class CountingBackend : public Backend {
 public:
  // Keeps each count in call order, so a test can compare the whole list and catch a repeated call
  // as well as a wrong number.
  std::vector<int> expected;
  std::string state() const override { return "ready"; }
  std::string user_id() const override { return "u1"; }
  void social(const Json&, bool, Done done) override {
    // Answers inside the call itself, so whoever passed a callback is not left waiting; an empty
    // one is skipped.
    if (done) done(offline_answer());
  }
  void act(const Json&) override {}
  void expect_matches(int n) override { expected.push_back(n); }
};

// A squad battle with a layer the test can reach into. The match view and this struct share the
// layer, and it is put in place before the battle starts.
struct Results {
  MatchHarness h;
  std::shared_ptr<Hud> hud = std::make_shared<Hud>();
  Results() { h.mv->hud = hud; }
  Sim::Squad& me() { return *h.mv->me(); }
  // The cast is unchecked: it holds only while the harness's feedback is a RecordingFeedback.
  RecordingFeedback& fb() { return *static_cast<RecordingFeedback*>(h.mv->feedback.get()); }
  void to_play() {
    h.start();
    h.run_to_go();
    // A card choice may already be open at the start; it is answered with the first option.
    if (me().pending) hud->_choose(0);
    h.run(2);
  }
  // Gems that put the player's squad at `place` (1-based) of the ranking.
  void rank_at(int place) {
    // Squads take turns using up the places ahead of the player's 50 gems. For place 4, ahead
    // starts at 3, so the first three rivals get 102, 101 and 100 and the others 0. For place 1
    // every rival gets 0. The place must not exceed the number of squads.
    int ahead = place - 1;
    me().gems = 50;
    for (auto& s : h.mv->sim->squads) {
      if (s->idx == h.mv->player) continue;
      // The count drops before the sum is taken, so the leading squads get different totals and do
      // not tie with each other. Once it is below zero the rest still get 0.
      s->gems = ahead-- > 0 ? 100 + ahead : 0;
    }
  }
  // Press and release of one finger at one point with no frame between, so it cannot turn into a
  // drag or a hold.
  void tap(Vec2 p) {
    hud->_touch_down(5, p);
    hud->_touch_up(5, p);
  }
};

TEST(HudResults, OpeningRecordsOnceInItsOrder) {
  struct Case {
    const char* name;
    bool online, practice;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"local", false, false, {"record", "on_match", "road", "moment", "sound", "voice"}},
      {"online", true, false, {"record", "expect", "on_match", "road", "moment", "sound", "voice"}},
      {"practice", false, true, {"moment", "sound", "voice"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Results b;
    b.h.mv->practice = k.practice;
    b.to_play();
    b.rank_at(4);
    // Read before the results open, because opening them adds one to the save record's count.
    const int64_t matches = json_int(Profile::data, "matches");
    // The test never opens this link; it is there to carry the stats. Its rank 2 and 17 gems
    // differ on purpose from the local rank 4 and 50 gems, so the checks below can tell which
    // source was used.
    NetClient link("ws://127.0.0.1:1/", Json::object());
    link.stats = Json{{"rank", 2}, {"seconds", 101}, {"gems", 17}};
    // Attached only after the battle has been played, so the battle itself runs on the local
    // simulation.
    if (k.online) b.h.mv->net = &link;
    CountingBackend backend;
    backend.attach();
    b.hud->show_results(true);
    b.hud->show_results(false);  // the battle's end after the knock-out changes nothing
    backend.detach();
    // The link is declared after the battle and so is destroyed before it; the view must not keep
    // a pointer to it.
    b.h.mv->net = nullptr;
    // Online the backend is told once to wait for the battle's count.
    EXPECT_EQ(backend.expected, k.online ? std::vector<int>{int(matches + 1)} : std::vector<int>{});
    EXPECT_EQ(b.hud->results_steps, k.steps);
    EXPECT_TRUE(b.hud->results_busted);
    EXPECT_EQ(json_int(Profile::data, "matches"), matches + (k.practice ? 0 : 1));
    EXPECT_EQ(b.hud->records, k.practice ? 0 : 1);
    // The server's count wins online; locally the ranking does.
    EXPECT_EQ(b.hud->results_place, k.online ? 2 : 4);
    EXPECT_EQ(b.hud->results_gems, k.online ? 17 : 50);
    EXPECT_EQ(b.hud->expected_matches, k.online ? int(matches + 1) : -1);
    EXPECT_EQ(b.hud->road.empty(), k.practice);
    EXPECT_FALSE(b.hud->best_moment.empty());
    ASSERT_FALSE(b.fb().tracks.empty());
    EXPECT_EQ(b.fb().tracks.back(), "") << "the music stops";
    EXPECT_EQ(b.fb().feels.back(), "win");
    // The sound goes by place and not by the knock-out: second online gives "win", fourth locally
    // gives "lose", though both were opened as busted. The voice does the opposite and says
    // "busted" in every case.
    EXPECT_EQ(b.fb().count(k.online ? "win" : "lose"), 1);
    EXPECT_TRUE(b.fb().said("busted"));
    // With the results open, the layer no longer gives the battle any steering or aim.
    EXPECT_EQ(b.hud->move_dir(), Vec2{});
    EXPECT_FALSE(b.hud->aiming());
  }
}

TEST(HudResults, VoiceByPlaceAndTheCaptainsLateCheer) {
  struct Case {
    int place;
    bool busted;
    const char* line;  // "" for none
    bool cheer;
  };
  // The last row is first place but knocked out: the knock-out line replaces the winner's, and
  // there is no cheer.
  for (const Case& k : {Case{1, false, "win", true}, Case{2, false, "good", false}, Case{3, false, "good", false},
                        Case{5, false, "", false}, Case{1, true, "busted", false}}) {
    SCOPED_TRACE(k.place);
    Results b;
    b.to_play();
    b.rank_at(k.place);
    // Drops whatever was said up to here, so the count below covers the results alone.
    b.fb().clear();
    b.hud->show_results(k.busted);
    ASSERT_EQ(b.hud->results_place, k.place);
    EXPECT_EQ(b.fb().lines.size(), *k.line ? 1u : 0u);
    if (*k.line) {
      EXPECT_EQ(b.fb().lines.front(), k.line);
    }
    const std::string cheer = "cheer_" + (b.me().captain ? b.me().captain->def_id : std::string("?"));
    // The cheer is due at 2.4 s. The first run ends at 2.2 s and the second at 2.6 s, one on each
    // side of it.
    b.h.run(2.2 * 60);
    EXPECT_FALSE(b.fb().said(cheer)) << "not before 2.4 s";
    b.h.run(0.4 * 60);
    EXPECT_EQ(b.fb().said(cheer), k.cheer);
  }
}

TEST(HudResults, ConfettiForThePodiumFireworksOnlyForAWin) {
  struct Case {
    int place;
    bool busted, confetti, fireworks;
  };
  for (const Case& k : {Case{1, false, true, true}, Case{3, false, true, false}, Case{5, false, false, false}}) {
    SCOPED_TRACE(k.place);
    Results b;
    b.to_play();
    b.rank_at(k.place);
    b.hud->show_results(k.busted);
    // The sounds of opening are dropped, so only those of the timed effects are counted.
    b.fb().clear();
    b.h.run(0.25 * 60);
    EXPECT_TRUE(b.hud->show_fx->items.empty()) << "nothing in the first 0.3 s";
    // This brings the age to 0.55 s, past the confetti's start and before the first burst at 0.7
    // s, so fireworks cannot be mistaken for confetti here.
    b.h.run(0.3 * 60);
    EXPECT_EQ(!b.hud->show_fx->items.empty(), k.confetti);
    b.h.run(3.0 * 60);
    int ticks = 0;
    // Name and loudness together pick out the bursts from other ticks. The count covers 0.7 s to
    // 3.55 s: at the shortest gap that is 1 + 2.85 / 0.22, or 13 bursts, and at the longest 1 +
    // 2.85 / 0.45, or 7, so the lower limit of 5 leaves some slack.
    for (const auto& s : b.fb().sounds) ticks += s.name == "tick" && s.db == -12.0f;
    // Bursts come every 0.22..0.45 s from 0.7 s on.
    if (k.fireworks) {
      EXPECT_GE(ticks, 5);
      EXPECT_LE(ticks, 13);
    } else {
      EXPECT_EQ(ticks, 0);
    }
  }
}

TEST(HudResults, TrophyLineChestLineAndButtons) {
  struct Case {
    bool practice;
    int64_t gain;
    bool chest;
    const char* shown;  // "" when no trophy line
    Color col;
    const char* button;
  };
  // A loss has its own colour, while a gain of zero is written "+0" in the colour of a gain. The
  // chest in the second row changes the first button's label.
  const Case cases[] = {{false, -4, false, "-4", Color::rgb(0xFF9A8A), "menu"},
                        {false, 0, true, "+0", Color::rgb(0x9CF09C), "open_chest"},
                        {true, 3, false, "", Color::rgb(0x9CF09C), "menu"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.shown);
    Results b;
    b.h.mv->practice = k.practice;
    b.to_play();
    b.hud->show_results(false);
    EXPECT_EQ(b.hud->recorded, !k.practice) << "practice is never recorded";
    // Written over what opening the results worked out, so the lines depend on the case and not on
    // how the battle went.
    b.hud->trophies_before = 100;
    b.hud->trophies_after = 100 + k.gain;
    b.hud->chest_won = k.chest;
    if (!k.practice) Profile::last = Json{{"trophies", k.gain}, {"coins", 12}, {"cards", k.chest ? 4 : 0}, {"streak", 3}, {"bonus", 0.1}};
    // Two seconds let the numbers count up to their end, and are well past the 0.6 s in which
    // presses are ignored.
    b.h.run(2.0 * 60);
    RecordingCanvas c;
    b.hud->draw(c, {1280, 720});
    if (*k.shown) {
      const auto line = c.texts(k.shown);
      ASSERT_FALSE(line.empty());
      // The alpha is levelled first, so a line still fading in compares by its colour alone.
      EXPECT_EQ(line.front()->color.with_alpha(1), k.col);
      EXPECT_FALSE(c.texts("+12").empty()) << "the coins count up to the gain";
      // The saved bonus is a fraction and the line shows a percentage: 0.1 becomes 10.
      const std::string streak = T::f("streak", 3, 10);
      const std::string chest = T::f("won_chest", T::t("chest_" + std::string(Profile::chest_type(4))),
                                     T::count(4, "n_prize"));
      // Chest and streak are drawn as one text with three spaces between them, so it has to be
      // matched whole.
      EXPECT_FALSE(c.texts(k.chest ? chest + "   " + streak : streak).empty());
    } else {
      // The trophies were set to go from 100 to 103, yet practice must not show the difference.
      EXPECT_TRUE(c.texts("+3").empty());
      EXPECT_FALSE(c.texts(T::t("practice_match")).empty());
      EXPECT_FALSE(c.texts(T::t("practice_note")).empty());
    }
    EXPECT_FALSE(c.texts(T::t(k.button)).empty());
    int menu = 0, again = 0;
    b.h.mv->back_to_menu.connect([&] { ++menu; });
    b.h.mv->play_again.connect([&] { ++again; });
    // The first button leads back to the menu even when it is labelled "open_chest", and each tap
    // must reach its own signal once.
    b.tap(b.hud->_result_button(0).center());
    b.tap(b.hud->_result_button(1).center());
    EXPECT_EQ(menu, 1);
    EXPECT_EQ(again, 1);
  }
}

// The guided first battle that paid: its gains and no "the next match
// counts" note over them; one that did not pay keeps the note.
TEST(HudResults, AGuidedBattleThatPaidShowsItsGainsAlone) {
  for (bool paid : {true, false}) {
    SCOPED_TRACE(paid ? "paid" : "not paid");
    Results b;
    b.h.mv->guided = true;
    b.to_play();
    b.hud->show_results(false);
    // The same 0 to 30 is set in both runs; only the last result, filled or empty, tells a paid
    // battle from an unpaid one.
    b.hud->trophies_before = 0;
    b.hud->trophies_after = 30;
    Profile::last = paid ? Json{{"trophies", 30}, {"coins", 25}, {"cards", 0}, {"streak", 1}, {"bonus", 0.0}}
                         : Json::object();
    b.h.run(2.0 * 60);
    RecordingCanvas c;
    b.hud->draw(c, {1280, 720});
    EXPECT_EQ(c.texts(T::t("guided_note")).empty(), paid);
    EXPECT_EQ(c.texts(T::t("guided_done")).empty(), paid);
    // The gain is expected only when the battle both paid and was recorded; otherwise it must be
    // absent.
    EXPECT_EQ(c.texts("+30").empty(), !paid || !b.hud->recorded);
  }
  // The last result is static and would carry over into later tests.
  Profile::last = Json::object();
}

TEST(HudResults, PressesWaitSixTenthsOfASecond) {
  Results b;
  b.to_play();
  b.hud->show_results(false);
  int again = 0;
  b.h.mv->play_again.connect([&] { ++again; });
  // 30 frames are 0.5 s, too early; ten more make about 0.67 s. The final count of one also shows
  // that the early press was dropped and not kept for later.
  b.h.run(30);
  b.tap(b.hud->_result_button(1).center());
  EXPECT_EQ(again, 0);
  b.h.run(10);
  b.tap(b.hud->_result_button(1).center());
  EXPECT_EQ(again, 1);
}

TEST(HudResults, BestMomentTakesTheFirstHighestScore) {
  struct Case {
    int bosses, busts, monsters, most, gems;
    std::string want;
  };
  // As the rows bear out, a bust is worth 60, a boss 100 and a monster 1. A squad of five is worth
  // 30 but one of four nothing. In the last row 30 monsters tie with the squad, which is weighed
  // before them and so wins.
  const Case cases[] = {
      {1, 2, 0, 0, 0, T::f("bm_busts", 2)},        // 120 beats 100
      {1, 1, 0, 0, 0, std::string(T::t("bm_boss"))},  // 100 against 60
      {0, 0, 3, 0, 0, T::f("bm_monsters", 3)},
      {0, 0, 0, 4, 9, T::f("bm_gems", 9)},  // four fighters count nothing
      {0, 0, 24, 5, 0, T::f("bm_squad", 5)},  // 30 beats 24
      {0, 0, 30, 5, 0, T::f("bm_squad", 5)},  // a tie keeps the earlier one
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.want);
    SquadStats s;
    s.stat_bosses = k.bosses;
    s.stat_busts = k.busts;
    s.stat_monsters = k.monsters;
    s.stat_most = k.most;
    s.stat_gems = k.gems;
    EXPECT_EQ(Hud::_best_moment(s), k.want);
  }
}

TEST(HudResults, RoadProgressFromTheSaveRecord) {
  MatchHarness h;  // a fresh save record
  Profile::last = Json::object();
  EXPECT_TRUE(Hud::_road_progress().empty()) << "nothing without a last result";
  Profile::last = Json{{"trophies", 8}};
  // The save holds the total after the gain, and the total before is worked back from it: 3 past
  // the step minus a gain of 8 is 5 short of it. The battle therefore crossed the step, which
  // makes its reward ready.
  Profile::data["trophies"] = Profile::ROAD[1].at + 3;
  Profile::data["road_claimed"] = 1;
  Json r = Hud::_road_progress();
  EXPECT_EQ(json_int(r, "after"), Profile::ROAD[1].at + 3);
  EXPECT_EQ(json_int(r, "before"), Profile::ROAD[1].at - 5);
  EXPECT_EQ(json_int(r, "from"), Profile::ROAD[0].at);
  EXPECT_EQ(json_int(r, "to"), Profile::ROAD[1].at);
  EXPECT_TRUE(json_bool(r, "ready"));
  EXPECT_EQ(json_str(json_obj(r, "reward"), "kind"), Profile::ROAD[1].kind);
  // With nothing claimed there is no earlier step to start from, so the stretch begins at 0.
  Profile::data["road_claimed"] = 0;
  r = Hud::_road_progress();
  EXPECT_EQ(json_int(r, "from"), 0);
  Profile::data["road_claimed"] = int(Profile::ROAD.size());
  // The whole object is compared, so no other key may be left beside "done".
  EXPECT_EQ(Hud::_road_progress(), (Json{{"done", true}}));
  // Every step claimed: the plate says so.
  Results b;
  b.to_play();
  b.hud->show_results(false);
  Profile::data["road_claimed"] = int(Profile::ROAD.size());
  // Opening the results has already filled the road, so it is worked out again after the claim
  // count changes.
  b.hud->road = Hud::_road_progress();
  b.h.run(2.2 * 60);
  RecordingCanvas c;
  b.hud->draw(c, {1280, 720});
  EXPECT_FALSE(c.texts(T::t("road_done")).empty());
}

TEST(HudResults, LeagueNoteOnlyForANewGainOfARecordedOnlineBattle) {
  struct Case {
    const char* name;
    bool online, friendly, test, stale;
    int64_t pts;
    bool shows;
  };
  const Case cases[] = {
      {"new gain", true, false, false, false, 12, true},
      {"offline", false, false, false, false, 12, false},
      {"friendly", true, true, false, false, 12, false},
      {"gain of an earlier battle", true, false, false, true, 12, false},
      {"no points", true, false, false, false, 0, false},
      {"developer switch", false, false, true, true, 12, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Results b;
    b.h.mv->friendly = k.friendly;
    b.to_play();
    League::faked = true;
    // The last row is offline and its gain is stale, so this switch has to get past both of those
    // rules.
    Hud::league_test = k.test;
    Profile::data["league"]["gain"] = Json{{"match", "m1"}, {"pts", k.pts}, {"before", 9}, {"after", 6}, {"done", true}};
    // The layer notes the gain's match during play. A gain still named "m1" when the results open
    // is then an old one, while "m2" counts as new.
    b.h.run(1);  // remembered before the results
    if (!k.stale) Profile::data["league"]["gain"]["match"] = "m2";  // adopted after the battle
    NetClient link("ws://127.0.0.1:1/", Json::object());
    if (k.online) b.h.mv->net = &link;
    b.hud->show_results(false);
    EXPECT_EQ(!b.hud->_league_note().empty(), k.shows);
    b.h.run(1.5 * 60);
    RecordingCanvas c;
    b.hud->draw(c, {1280, 720});
    b.h.mv->net = nullptr;
    // The line's place is the group's after the gain, not the battle's.
    ASSERT_NE(b.hud->results_place, 6);
    const std::string line = T::f("lgr_pts", int(k.pts), 6);
    EXPECT_EQ(!c.texts(line).empty(), k.shows);
    // The battle's own place must not slip into the league line.
    EXPECT_TRUE(c.texts(T::f("lgr_pts", int(k.pts), b.hud->results_place)).empty());
    // The best moment takes its place otherwise.
    EXPECT_EQ(c.texts(b.hud->best_moment).empty(), k.shows);
    // Both switches are static and would otherwise change the next case.
    Hud::league_test = false;
    League::faked = false;
  }
}

TEST(HudResults, LeagueNoteSecondLine) {
  struct Case {
    const char* name;
    int64_t before, after;
    Json kept;  // the streak's kept day, "match" set to the gain's
    std::string want;  // "" for none
  };
  const Case cases[] = {
      {"places up", 9, 6, Json::object(), T::f("lgr_up_only", T::count(3, "n_place"))},
      {"no rise, no streak", 6, 6, Json::object(), ""},
      {"milestone", 6, 6, Json{{"m", 7}, {"n", 7}, {"before", 6}}, T::f("sk_milestone", T::count(7, "n_day"))},
      {"saved", 6, 6, Json{{"saved", true}, {"n", 4}, {"before", 3}}, std::string(T::t("sk_saved"))},
      {"new", 6, 6, Json{{"n", 1}, {"before", 0}}, std::string(T::t("sk_new"))},
      {"guard", 6, 6, Json{{"guard", true}, {"n", 5}, {"before", 4}}, std::string(T::t("sk_guard"))},
  };
  MatchHarness h;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The cases are const, so the day and match are added to a copy.
    Json kept = k.kept;
    if (!kept.empty()) {
      // The kept day belongs to this gain only when both name the same match; an empty one is left
      // without a match, so it has nothing to say.
      kept["match"] = "m9";
      kept["day"] = Streak::today();
    }
    Profile::data[std::string(Streak::KEY)]["kept"] = kept;
    const Json g{{"match", "m9"}, {"pts", 20}, {"before", k.before}, {"after", k.after}, {"done", true}};
    RecordingCanvas c;
    // The note is static and needs no battle: the gain is passed in, and the streak comes from the
    // save record.
    Hud::league_note(c, {100, 100, 560, 66}, g, 1.0, 0.0);
    EXPECT_FALSE(c.texts(T::f("lgr_pts", 20, int(k.after))).empty());
    size_t texts = c.of(DrawItem::Kind::Text).size();
    if (k.want.empty()) {
      // The points line is the only text, so a second line of any wording would fail here.
      EXPECT_EQ(texts, 1u);
    } else {
      EXPECT_FALSE(c.texts(k.want).empty());
    }
  }
}

TEST(HudResults, SharingIsOfferedOnTheDesktopForTheTopThree) {
  struct Case {
    const char* name;
    bool phone, guided, autoplay;
    int place;
    bool offered;
  };
  const Case cases[] = {
      {"desktop 1st", false, false, false, 1, true},  {"desktop 3rd", false, false, false, 3, true},
      {"desktop 4th", false, false, false, 4, false}, {"phone", true, false, false, 1, false},
      {"guided", false, true, false, 1, false},       {"autoplay", false, false, true, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Results b;
    auto dev = std::make_unique<FakeDevice>();
    dev->phone = k.phone;
    // The device is replaced after the harness is built, so this one is in force when the results
    // ask about the phone.
    Device::set(std::move(dev));
    b.h.mv->guided = k.guided;
    b.to_play();
    b.h.mv->autoplay = k.autoplay;
    b.rank_at(k.place);
    b.hud->show_results(false);
    EXPECT_EQ(b.hud->_share_ok(), k.offered);
    // The card's data is complete even where sharing is not offered, so it is checked in every
    // case.
    const Json d = b.hud->_share_data();
    EXPECT_EQ(json_str(d, "mode"), "squad");
    EXPECT_EQ(json_int(d, "place"), k.place);
    EXPECT_EQ(json_int(d, "of"), int64_t(b.h.mv->sim->squads.size()));
    EXPECT_EQ(json_str(d, "name"), Profile::display_name());
    EXPECT_FALSE(json_str(d, "hero").empty()) << "a missing splash falls back, finally to sayyaf";
    // Puts back a plain device, so the phone flag does not reach the next case.
    Device::set(std::make_unique<FakeDevice>());
  }
}

// The share button: a press before 0.9 s is swallowed, one after it renders
// and writes one picture into the pictures folder and says so in the toast.
TEST(HudResults, SharePressWritesOnePictureAndShowsTheToast) {
  // A destructor, because a failed ASSERT leaves the test early and the static render hook, cache
  // and toast still have to be cleared.
  struct Reset {
    ~Reset() {
      ShareCard::render_with = nullptr;
      ShareCard::clear_cache();
      ShareCard::hush();
    }
  } reset;
  ShareCard::clear_cache();
  ShareCard::hush();
  // A tiny blank picture replaces the real rendering; the test is about delivery, not looks.
  ShareCard::render_with = [](const Json&) { return Image(8, 8, 3); };
  Results b;
  const std::filesystem::path dir = b.h.sandbox.dir / "pictures";
  std::filesystem::create_directories(dir);
  b.h.sandbox.device->pictures = dir;
  std::vector<std::filesystem::path> files;
  // Each call lists the folder afresh and refills files, so files[0] below is the picture found by
  // the latest call.
  auto pictures = [&] {
    files.clear();
    for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
    return int(files.size());
  };
  auto taps = [](Results& b) {
    const auto& s = b.fb().sounds;
    return std::count_if(s.begin(), s.end(), [](const auto& x) { return x.name == "tap"; });
  };
  b.to_play();
  b.rank_at(1);
  b.hud->show_results(false);
  ASSERT_TRUE(b.hud->_share_ok());
  ASSERT_EQ(pictures(), 0);
  const Vec2 at = b.hud->_share_rect().center();
  // The frame limit keeps the test from hanging if the age stops growing.
  for (int i = 0; i < 600 && b.hud->results_age < 0.8; ++i) b.h.run(1);
  b.tap(at);
  // Twenty frames take the age past 0.9 s, so a press that was merely held back would show up
  // here.
  b.h.run(20);
  EXPECT_EQ(pictures(), 0) << "too early: the press is swallowed";
  EXPECT_EQ(taps(b), 0);
  EXPECT_EQ(ShareCard::toast(), nullptr);

  for (int i = 0; i < 600 && b.hud->results_age < 1.0; ++i) b.h.run(1);
  b.tap(at);
  // The delivery may take some frames; the wait ends once the layer has a word for its outcome.
  for (int i = 0; i < 120 && b.hud->share_word.empty(); ++i) b.h.run(1);
  EXPECT_EQ(b.hud->share_word, "saved");
  ASSERT_EQ(pictures(), 1);
  ASSERT_FALSE(ShareCard::cached_png().empty());
  // The cache was just checked to be non-empty, so a failed read, which gives an empty text,
  // cannot pass as a match. The name before the double colon is looked up as a namespace, so the
  // local vector does not hide it.
  EXPECT_EQ(files::read_text(files[0]).value_or(""), ShareCard::cached_png())
      << "the picture prepared after 0.6 s is the one delivered";
  EXPECT_EQ(taps(b), 1);
  ASSERT_NE(ShareCard::toast(), nullptr);
  EXPECT_EQ(ShareCard::toast()->title, T::t("share_saved"));
  RecordingCanvas c;
  b.hud->draw(c, {1280, 720});
  EXPECT_FALSE(c.texts(T::t("share_saved")).empty()) << "the toast is drawn over the results";
}

}  // namespace
}  // namespace qv
