// Knock-outs, streaks, the player's own fall, the final blow on the global
// time scale, the finish and leaving, over a real screen with recording seams
// and the real arena rank record in the harness's sandboxed save.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "game/arena_rank.hpp"
#include "game/profile.hpp"
#include "platform/scene/node.hpp"
#include "sim/brawl_bot.hpp"
#include "text/text.hpp"
#include "view/arena/arena_harness.hpp"
#include "net/net_brawl.hpp"
#include "net/net_client.hpp"
#include "net/net_socket_fake.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

// Plays out endings of an arena match by feeding hand-made battle events to the view and checking
// what follows. InPlay brings a harness to the play phase, drops the bots and empties the
// recordings, so a test sees what its own events caused. Tests first set hero fields such as
// alive, place and vendetta, then send a die or over event, because the view reads those fields
// while handling it. Results are read from the view, the recorded sounds and voices, the HUD's log
// and the arena rank state. OnlineLast supplies a replica battle for the online tests.
struct InPlay {
  ArenaHarness h;
  explicit InPlay(const char* mode, const char* ground = "") {
    h.av->mode = mode;
    h.av->hero_id = "rami";
    h.av->arena = ground;
    h.start();
    // Gems is run straight to play; the other modes pass through a land phase, where land_ready()
    // is called before running on.
    if (std::string(mode) != "gems") {
      EXPECT_TRUE(h.run_to_phase("land"));
      h.av->land_ready();
    }
    EXPECT_TRUE(h.run_to_phase("play"));
    // Cleared only once play is reached, so sounds, banners and queued voice lines from the
    // opening cannot satisfy a later count or voice_due().
    h.av->_abots.reset();
    h.fb->clear();
    h.hud->told.clear();
    h.hud->banners.clear();
    h.events.clear();
    h.av->_later.clear();
  }
  // The time scale is static and outlives the harness, so a test ending in mid-blow would
  // otherwise slow the tests after it.
  ~InPlay() { SceneTree::set_time_scale(1.0); }
  ArenaView& av() { return *h.av; }
  Brawl& b() { return *h.av->brawl; }
  Brawl::Hero& me() { return *h.av->my_hero(); }
  // Handles the event at once without running a frame, so battle time and queued voice delays have
  // not moved when it returns.
  void send(const Brawl::Event& e) {
    b().events.push_back(e);
    av()._events();
  }
  // Builds the event from the hero's present state but does not change the hero: the caller sets
  // alive, place or vendetta itself. A hero without a unit gives id -1 and a zero position.
  // Passing -1 as by means that no knight dealt the blow.
  Brawl::Event die(int idx, int by) {
    const Brawl::Hero& k = *b().hero(idx);
    return Brawl::Event("die")
        .set("id", k.unit ? k.unit->id : int64_t(-1))
        .set("hero", idx)
        .set("team", k.team)
        .set("by", by)
        .set("pos", k.unit ? k.unit->pos : Vec2{})
        .set("def", k.def_id)
        .set("gems", 0)
        .set("npc", k.npc);
  }
  // The winner is a hero index in last and duo, but a team number in gems, where -1 is a draw.
  static Brawl::Event over(int w) { return Brawl::Event("over").set("winner", w); }
  // Other knights, in index order.
  std::vector<int> rivals() {
    std::vector<int> out;
    // Alive is not checked here, so fallen knights stay in the list.
    for (const auto& k : b().heroes)
      if (k->is_knight() && !av().ours(k->idx)) out.push_back(k->idx);
    return out;
  }
  // The entry's t is the delay still left, matched within 1e-9, so call this before any frame
  // counts it down.
  bool voice_due(const std::string& line, double t) const {
    for (const auto& l : h.av->_later)
      if (l.line == line && std::abs(l.t - t) < 1e-9) return true;
    return false;
  }
};

std::string tx_streak(int n) { return std::string(T::t("ar_streak_" + std::to_string(n))); }

// ---- knock-outs ------------------------------------------------------------------

TEST(ArenaKnockouts, TheStreakQuickensUpToUnstoppable) {
  InPlay p("last");
  const auto rivals = p.rivals();
  ASSERT_GE(rivals.size(), 6u);
  struct Row {
    std::string banner;  // "" none
    const char* sting;
    bool rampage;
  };
  // The three signals stop growing at different points: the banner stays at streak 4, the sting
  // goes on to ko5, and the rampage voice starts at the third knock-out. The sixth row repeats the
  // fifth to show that nothing goes past the top.
  const Row rows[] = {{"", "ko1", false},
                      {tx_streak(2), "ko2", false},
                      {tx_streak(3), "ko3", true},
                      {tx_streak(4), "ko4", true},
                      {tx_streak(4), "ko5", true},
                      {tx_streak(4), "ko5", true}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i + 1);
    p.h.fb->clear();
    p.h.hud->banners.clear();
    // No frames run between the six falls, so the streak is tested without any pause in it.
    p.send(p.die(rivals[size_t(i)], p.av().player));
    EXPECT_EQ(p.av()._kos_row, i + 1);
    if (rows[i].banner.empty()) {
      EXPECT_TRUE(p.h.hud->banners.empty());
    } else {
      EXPECT_EQ(p.h.hud->banners, std::vector<std::string>{rows[i].banner});
    }
    EXPECT_EQ(p.h.fb->count(rows[i].sting), 1);
    EXPECT_EQ(p.h.fb->said("rampage"), rows[i].rampage);
    EXPECT_TRUE(p.h.fb->said("knockout"));
  }
  EXPECT_EQ(p.h.hud->count("fell:"), 6);
  // The player's own fall ends the streak.
  p.me().vendetta = 4.0;
  // The vendetta set just before keeps this fall from ending the match, which leaves the streak
  // reset as the thing tested.
  p.send(p.die(p.av().player, rivals[6]));
  EXPECT_EQ(p.av()._kos_row, 0);
}

TEST(ArenaKnockouts, APendingVendettaHoldsTheResultBack) {
  InPlay p("last");
  // Same setup as a final solo fall except for the vendetta time left: with it above zero, the
  // phase stays in play and no place is given.
  p.me().alive = false;
  p.me().vendetta = 5.0;
  p.send(p.die(p.av().player, p.rivals()[0]));
  EXPECT_EQ(p.av().phase, "play");
  EXPECT_EQ(p.av().place, 0);
  ASSERT_NE(p.h.fb->last("arena_vendetta"), nullptr);
  EXPECT_EQ(p.h.fb->last("arena_vendetta")->db, -2.0f);
  EXPECT_TRUE(p.voice_due("lk_vendetta", 1.0));
  EXPECT_EQ(p.av()._watch, p.rivals()[0]);
}

TEST(ArenaKnockouts, ASoloFallFinishesWithThePlace) {
  InPlay p("last");
  const int64_t wins = json_int(Profile::data, "arena_wins", 0);
  p.me().alive = false;
  p.me().place = 9;
  p.me().kos = 2;
  const int by = p.rivals()[1];
  p.send(p.die(p.av().player, by));
  EXPECT_EQ(p.av().phase, "over");
  EXPECT_EQ(p.av().place, 9);
  EXPECT_EQ(p.av()._watch, by);
  // A loss is passed to the HUD as -1; a win passes the winner's index instead, as the storm death
  // test shows.
  EXPECT_EQ(p.h.hud->finishes, std::vector<int>{-1});
  EXPECT_EQ(p.h.fb->count("reward"), 1);
  EXPECT_EQ(p.h.fb->count("win"), 0);
  EXPECT_EQ(json_int(Profile::data, "arena_wins", 0), wins);
  // The arena result of place 9 with its two knock-outs.
  EXPECT_EQ(json_int(p.av().rank, "kos", -1), 2);
  EXPECT_EQ(json_int(ArenaRank::state(), "best", 0), 9);
  EXPECT_EQ(json_int(ArenaRank::state(), "kos", 0), 2);
  const Json* end = p.h.event("arena_end");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(json_int(*end, "place", 0), 9);
  EXPECT_FALSE(json_bool(*end, "won", true));
  EXPECT_EQ(json_str(*end, "mode"), "last");
  // The match's later end only crowns; no second finish.
  p.send(InPlay::over(by));
  EXPECT_EQ(p.h.hud->finishes.size(), 1u);
  EXPECT_EQ(p.h.hud->count("match_over"), 1);
}

// The first fall gives only a banner and moves the camera; the second, with both partners no
// longer alive, produces the place and the record.
TEST(ArenaKnockouts, ADuoIsOutOnlyWhenBothHaveFallen) {
  InPlay p("duo");
  const int mate = p.av().mate();
  ASSERT_GE(mate, 0);
  const int by = p.rivals()[0];
  p.me().alive = false;
  p.send(p.die(p.av().player, by));
  EXPECT_EQ(p.h.hud->banners, std::vector<std::string>{std::string(T::t("ar_mate_fights"))});
  EXPECT_EQ(p.av().phase, "play");
  EXPECT_EQ(p.av()._watch, mate) << "the camera follows the partner";
  // The partner's fall finishes the pair with its place.
  p.b().hero(mate)->alive = false;
  // The pair's place is put on the player's own hero, although the partner is the one who falls
  // last.
  p.me().place = 3;
  p.send(p.die(mate, by));
  EXPECT_EQ(p.av().phase, "over");
  EXPECT_EQ(p.av().place, 3);
  EXPECT_EQ(json_int(ArenaRank::state(), "duo_best", 0), 3);
  const Json* end = p.h.event("arena_end");
  ASSERT_NE(end, nullptr);
  // Two pairs finished ahead, which is four knights, so 3rd becomes 2 * 3 - 1 = 5. The rank record
  // keeps the pair's own 3 under duo_best.
  EXPECT_EQ(json_int(*end, "place", 0), 5) << "a pair's 3rd reads as a solo 5th";
}

// ---- the final blow --------------------------------------------------------------------

TEST(ArenaBlow, TheCurveCatchesSlowsAndReturns) {
  struct Case {
    bool mine;
    double t, want;
  };
  // The player's own blow is longer and slows deeper, to 0.18 against 0.24. The third sample of
  // each kind lies halfway back to full speed: (0.18 + 1) / 2 = 0.59 at 0.825, and (0.24 + 1) / 2
  // = 0.62 at 0.675.
  const Case cases[] = {{true, 0.05, 0.05},  {true, 0.3, 0.18},    {true, 0.825, 0.59},
                        {true, 1.1, 1.0},    {false, 0.05, 0.05},  {false, 0.2, 0.24},
                        {false, 0.675, 0.62}, {false, 0.9, 1.0}};
  for (const Case& c : cases) {
    const double len = c.mine ? ArenaView::BLOW_MINE : ArenaView::BLOW;
    EXPECT_NEAR(ArenaView::_blow_speed(c.t, len, c.mine), c.want, 1e-9) << c.mine << " " << c.t;
  }
}

TEST(ArenaBlow, AStormDeathStillCrownsThePlayerAfterTheBlow) {
  InPlay p("last");
  const int last = p.rivals()[0];
  // With -1 as the killer, the last fall is not the player's, yet the over event still names the
  // player as winner. blow_mine() follows the first and blow_crowns_me() the second, so the two
  // must stay separate.
  p.send(p.die(last, -1));
  p.send(InPlay::over(p.av().player));
  // _blow_t is zero or more while a blow runs and negative when idle.
  ASSERT_GE(p.av()._blow_t, 0.0);
  EXPECT_EQ(p.av()._blow_len, ArenaView::BLOW) << "not the player's own";
  EXPECT_FALSE(p.av().blow_mine());
  EXPECT_TRUE(p.av().blow_crowns_me());
  EXPECT_EQ(SceneTree::time_scale(), 0.05);
  EXPECT_EQ(p.av().phase, "play") << "the result waits for the blow";
  // The battle runs at the curve's scale while the blow runs on wall time.
  const double t0 = p.b().time;
  p.h.run(6);
  EXPECT_LT(p.b().time - t0, 0.05);
  EXPECT_LT(SceneTree::time_scale(), 1.0);
  // These frames outlast the blow. The held-back end is then carried out, bringing the over phase,
  // the finish and the win sound together.
  p.h.run(60);
  EXPECT_LT(p.av()._blow_t, 0.0);
  EXPECT_EQ(SceneTree::time_scale(), 1.0);
  EXPECT_FALSE(p.av().blow_crowns_me());
  EXPECT_EQ(p.av().phase, "over");
  EXPECT_EQ(p.h.hud->finishes, std::vector<int>{p.av().player});
  EXPECT_EQ(p.h.fb->count("win"), 1);
  EXPECT_TRUE(p.h.fb->said("lk_win"));
  bool cheer = false;
  // The delay has been counting down during the frames since the win, so a range is checked and
  // not exactly 2.6.
  for (const auto& l : p.av()._later) cheer |= l.line == "cheer_rami" && l.t > 2.0 && l.t <= 2.6;
  EXPECT_TRUE(cheer) << "the fighter's cheer is due 2.6 s after the win";
  EXPECT_EQ(p.h.fb->ducks, 1);
}

TEST(ArenaBlow, TheWholeWinningPairIsCrowned) {
  InPlay p("duo");
  struct Case {
    int player, winner;
    bool alive, crowned;
  };
  // Seats 0 and 1 form a pair, so a win by either crowns both, whether or not the player still
  // stands. Seat 2 belongs to another pair.
  const Case cases[] = {{0, 1, false, true},  // won by the partner after the player fell
                        {1, 0, true, true},   // online on seat 1
                        {1, 1, false, true},
                        {0, 2, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.player) + " " + std::to_string(c.winner));
    p.av().player = c.player;
    p.b().hero(c.player)->alive = c.alive;
    // The pending end is planted directly, so blow_crowns_me() is tested without playing a blow.
    p.av()._blow_end = InPlay::over(c.winner);
    EXPECT_EQ(p.av().blow_crowns_me(), c.crowned);
  }
  p.av()._blow_end.reset();
  EXPECT_FALSE(p.av().blow_crowns_me()) << "only while a blow runs";
}

TEST(ArenaBlow, GemsEndsWithAndWithoutABlow) {
  struct Case {
    const char* what;
    bool counted, overtime, same_team, draw;
    bool blow;
  };
  // A blow needs a winner and either a finished hold count or overtime. The draw has overtime set
  // but winner -1, so it ends at once; the time-up win has a winner but neither of the other two.
  const Case cases[] = {{"time-up win", false, false, true, false, false},
                        {"draw", false, true, false, true, false},
                        {"counted win", true, false, true, false, true},
                        {"overtime loss", false, true, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InPlay p("gems");
    // Teams are 0 and 1, so 1 - my_team is the other side.
    const int w = c.draw ? -1 : c.same_team ? p.av().my_team : 1 - p.av().my_team;
    // A counted win is a hold by the winning team with no time left on it; -1 means that nobody is
    // holding.
    p.b().hold_team = c.counted ? w : -1;
    p.b().hold_left = 0.0;
    p.b().overtime = c.overtime;
    p.send(InPlay::over(w));
    EXPECT_EQ(p.av()._blow_t >= 0.0, c.blow);
    if (c.blow) {
      EXPECT_EQ(p.av().blow_mine(), c.same_team);
      // Enough frames to outlast the longer, own blow as well.
      p.h.run(80);
    }
    EXPECT_EQ(p.av().phase, "over");
    EXPECT_EQ(SceneTree::time_scale(), 1.0);
    const Json* end = p.h.event("arena_end");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(json_bool(*end, "draw", false), c.draw);
    EXPECT_EQ(json_bool(*end, "won", false), !c.draw && c.same_team);
    // Gems gives no place and adds nothing to the arena rank, even for a win.
    EXPECT_EQ(p.av().place, 0);
    EXPECT_TRUE(p.av().rank.empty());
    if (c.draw) {
      EXPECT_EQ(p.h.fb->count("reward"), 1);
    } else if (c.same_team) {
      EXPECT_EQ(p.h.fb->count("win"), 1);
      EXPECT_TRUE(p.h.fb->said("win"));
    }
  }
}

TEST(ArenaBlow, AnOwnBlowOnACountedWinCentresOnThePlayer) {
  InPlay p("gems");
  const int w = p.av().my_team;
  p.b().hold_team = w;
  p.b().hold_left = 0.0;
  // No die event comes first, so there is no fall to centre on and the player's own position is
  // used.
  p.send(InPlay::over(w));
  ASSERT_GE(p.av()._blow_t, 0.0);
  const Vec2 at = p.me().unit->pos;
  EXPECT_NEAR(p.av()._blow_at.x, at.x, 1e-4);
  // Battle positions are flat: their y is the z axis of the 3D view.
  EXPECT_NEAR(p.av()._blow_at.z, at.y, 1e-4);
  EXPECT_EQ(p.av()._blow_len, ArenaView::BLOW_MINE);
}

TEST(ArenaBlow, LeavingMidBlowRestoresTheTimeScale) {
  InPlay p("last");
  p.send(p.die(p.rivals()[0], p.av().player));
  p.send(InPlay::over(p.av().player));
  ASSERT_LT(SceneTree::time_scale(), 1.0);
  EXPECT_TRUE(p.av().blow_mine());
  // Taking the view out of the tree must undo the slowdown, because the scale is global and
  // whatever runs next would inherit it.
  p.h.tree.root().remove_child(p.h.av.get());
  EXPECT_EQ(SceneTree::time_scale(), 1.0);
}

TEST(ArenaBlow, ReedsAheadLiftTheCamera) {
  InPlay p("last", "wadi");
  // A point with reeds 2.4 m toward the camera's side, and one with nothing ahead.
  std::optional<Vec2> screened, open;
  // Samples a strip from 1.2 to 6 m toward the camera and 0.8 m to either side. One solid or reed
  // point anywhere in it rejects the spot.
  auto clear_ahead = [&](Vec2 q) {
    for (double d : {1.2, 2.4, 3.6, 4.8, 6.0})
      for (double s : {-0.8, 0.0, 0.8}) {
        const Vec2 r{float(q.x + s), float(q.y + d)};
        if (p.b()._solid(r, 0.4) || p.b().map.zone_at(r) == "reeds") return false;
      }
    return true;
  };
  for (float x = -60.0f; x <= 60.0f && !(screened && open); x += 1.0f)
    for (float y = -60.0f; y <= 60.0f && !(screened && open); y += 1.0f) {
      const Vec2 q{x, y};
      if (p.b()._solid(q, 0.4)) continue;
      // The reed point must not be solid too, so that the reeds and not an obstacle account for
      // the tilt.
      if (!screened && p.b().map.zone_at({x, y + 2.4f}) == "reeds" && !p.b()._solid({x, y + 2.4f}, 0.4)) screened = q;
      if (!open && clear_ahead(q)) open = q;
    }
  // Both spots are dereferenced below, so a map lacking either one has to stop the test here.
  ASSERT_TRUE(screened && open);
  struct Case {
    Vec2 at;
    int by;
    double tilt;
  };
  // For the player's own blow, reeds ahead turn the tilt from -14 to 14. On open ground a blow
  // that is not the player's tilts less, at -10.
  const Case cases[] = {{*screened, p.av().player, 14.0}, {*open, p.av().player, -14.0}, {*open, -1, -10.0}};
  for (const Case& c : cases) {
    // The previous case left a blow running, so it is set back to idle. The fall is also planted
    // by hand, since _blow_start() is called here without a die event.
    p.av()._blow_t = -1.0;
    p.av()._last_fall = {c.at, c.by};
    p.av()._fell_seen = true;
    ASSERT_TRUE(p.av()._blow_start(InPlay::over(p.av().player)));
    EXPECT_EQ(p.av()._blow_tilt, c.tilt) << c.at.x << "," << c.at.y;
  }
}

// ---- finish, leaving and backing ---------------------------------------------------

TEST(ArenaLeave, AnOfflineLeaveRecordsWhatWasEarned) {
  struct Case {
    const char* what;
    int sides;       // knights left standing, the player among them
    double time;     // battle seconds
    bool standing;
    int best;        // the arena record's best place; 0 nothing recorded
  };
  // A knight still standing is recorded at the number of sides left, and a fallen one at the place
  // already held. Leaving at 0.8 s records nothing.
  const Case cases[] = {{"standing with 5 sides", 5, 30.0, true, 5},
                        {"standing with 2 sides: never a win", 2, 30.0, true, 2},
                        {"out at 11th", 0, 30.0, false, 11},
                        {"in the first second", 5, 0.8, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InPlay p("last");
    int standing = 0;
    for (const auto& k : p.b().heroes) {
      if (!k->is_knight()) continue;
      // The player counts as one of the sides: with 5 sides and the player standing, 5 - 1 = 4
      // others are kept. With the player out and 0 sides, nobody is.
      const bool keep = k->idx == p.av().player ? c.standing : standing < c.sides - (c.standing ? 1 : 0);
      if (k->idx != p.av().player && keep) ++standing;
      k->alive = keep;
    }
    if (!c.standing) p.me().place = 11;
    p.b().time = c.time;
    int menus = 0;
    p.av().back_to_menu.connect([&] { ++menus; });
    const int64_t played = json_int(ArenaRank::state(), "played", 0);
    p.av().leave();
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(json_int(ArenaRank::state(), "played", 0), played + (c.best ? 1 : 0));
    if (c.best) {
      EXPECT_EQ(json_int(ArenaRank::state(), "best", 0), c.best);
    }
    EXPECT_TRUE(p.av().rank.empty()) << "a leave's answer is not kept";
  }
}

TEST(ArenaLeave, GemsAndLeavingAfterTheResultRecordNothingMore) {
  {
    // This match is torn down at the end of the block, before the second harness is built.
    InPlay p("gems");
    p.b().time = 40.0;
    p.av().leave();
    EXPECT_EQ(json_int(ArenaRank::state(), "played", 0), 0);
  }
  InPlay p("last");
  p.me().alive = false;
  p.me().place = 6;
  p.send(p.die(p.av().player, p.rivals()[0]));
  ASSERT_EQ(p.av().phase, "over");
  // The fall has already recorded the match, so this count includes it and leaving must not raise
  // it again.
  const int64_t played = json_int(ArenaRank::state(), "played", 0);
  p.av().leave();
  EXPECT_EQ(json_int(ArenaRank::state(), "played", 0), played);
}

TEST(ArenaBack, OneBackingAndItsOfflineBonus) {
  InPlay p("last");
  const auto rivals = p.rivals();
  // Not while the player's own knight stands.
  p.av()._watch = rivals[0];
  p.av().back_knight();
  EXPECT_EQ(p.av().backed, -1);
  p.me().alive = false;
  p.me().place = 10;
  p.send(p.die(p.av().player, rivals[0]));
  ASSERT_EQ(p.av().phase, "over");
  p.h.hud->watch_on = true;
  // back_knight() takes no index: it backs the knight that _watch points at, so the test moves
  // _watch to choose one.
  p.av()._watch = rivals[0];
  p.h.fb->clear();
  p.av().back_knight();
  EXPECT_EQ(p.av().backed, rivals[0]);
  ASSERT_NE(p.h.fb->last("card"), nullptr);
  EXPECT_EQ(p.h.fb->last("card")->db, -2.0f);
  // Backing twice does nothing.
  p.av()._watch = rivals[1];
  p.av().back_knight();
  EXPECT_EQ(p.av().backed, rivals[0]);
  EXPECT_EQ(p.h.fb->count("card"), 1);
  // The backed knight wins: the bonus is added to the shown result.
  const int64_t after = json_int(p.av().rank, "after", 0);
  p.h.hud->watch_on = false;  // no blow: the player left watch mode
  p.send(InPlay::over(rivals[0]));
  EXPECT_TRUE(p.av().backed_won);
  EXPECT_GE(json_int(p.av().rank, "after", 0), after + ArenaRank::BACK);
  EXPECT_TRUE(p.voice_due("lk_backed", 0.8));
}

// A ranked online last battle joined as seat 0, through a fake socket.
struct OnlineLast {
  // Declared before the client because members are destroyed in reverse order, so the client goes
  // while its fake network still exists.
  FakeNet fake;
  std::unique_ptr<NetClient> c;
  OnlineLast() {
    c = std::make_unique<NetClient>("ws://arena.test", Json::object(), fake.maker());
    // Sixteen seats with a single human in seat 0, which is also the player's seat.
    const Json start{{"seed", 3},
                     {"you", 0},
                     {"picks", std::vector<std::string>(16, "")},
                     {"opts", {{"mode", "last"}, {"map", "oasis+big"}, {"duo", false}, {"twist", ""}}},
                     {"names", std::vector<std::string>(16, "n")},
                     {"humans", {0}},
                     {"tick", 30},
                     {"snap", 2},
                     {"delay", 0.0},
                     {"tick0", 0},
                     {"battle", "last"},
                     {"ranked", true}};
    // The client is put into the playing state by hand, with no messages exchanged. The replica is
    // built from the same start data, and its send callback discards whatever it is given.
    c->start = start;
    c->state = "playing";
    c->brawl = std::make_unique<NetBrawlReplica>(NetBrawl::from_start(start, [](std::span<const uint8_t>) {}));
  }
};

TEST(ArenaLeave, ARankedOnlineLeavePaysTheSidesLeftOnce) {
  // Declared before the harness so that it is destroyed after it: the view holds a plain pointer
  // to this client.
  OnlineLast o;
  ArenaHarness h;
  // A global switch, turned on for this test and back off at its end.
  Profile::enabled = true;
  h.av->net = o.c.get();
  h.start();
  ASSERT_TRUE(h.av->ranked());
  h.av->phase = "play";
  Brawl& b = *h.av->brawl;
  int standing = 0;
  // The player is kept without being counted, as the || stops before the increment. The first five
  // others stay up, which makes six sides.
  for (const auto& k : b.heroes)
    if (k->is_knight()) k->alive = k->idx == h.av->player || ++standing <= 5;
  ASSERT_EQ(b.sides_left(), 6);
  b.time = 95.6;
  h.av->my_hero()->kos = 3;
  const int64_t seconds = json_int(json_obj(Profile::data, "stats"), "seconds", 0);
  int menus = 0;
  h.av->back_to_menu.connect([&] { ++menus; });
  h.av->leave();
  EXPECT_EQ(menus, 1);
  ASSERT_FALSE(h.av->paid.empty());
  // Leaving while standing pays for the sides left, here the sixth place.
  EXPECT_EQ(json_int(h.av->paid, "cards", -1), Profile::battle_pay("last", "cards", 6));
  // Only whole seconds are added, so 95.6 counts as 95.
  EXPECT_EQ(json_int(json_obj(Profile::data, "stats"), "seconds", 0), seconds + 95);
  EXPECT_EQ(h.fb->count("coin"), 1);
  // The end stats arriving later pay nothing more.
  dynamic_cast<NetBrawlReplica&>(*o.c->brawl).battle().stats_end = Json{{"rank", 6}, {"kos", 3}};
  // One frame gives the view the chance to notice the end stats; a second payment would show as
  // another coin sound.
  h.run(1);
  EXPECT_EQ(h.fb->count("coin"), 1);
  EXPECT_TRUE(ArenaRank::state().empty() || json_int(ArenaRank::state(), "played", 0) == 0)
      << "an online battle keeps no arena record on the device";
  Profile::enabled = false;
}

// Online the replica learns the damage dealt only with the end stats.
TEST(ArenaResults, OnlineDamageWaitsForTheBattlesEnd) {
  OnlineLast o;
  ArenaHarness h;
  auto hud = std::make_shared<ArenaHud>();
  // The real HUD takes the place of the recording one, since its own drawing is what gets tested.
  h.av->ahud = hud;
  h.av->net = o.c.get();
  h.start();
  ASSERT_TRUE(h.av->online());
  Brawl& b = *h.av->brawl;
  h.av->my_hero()->alive = false;
  h.av->my_hero()->place = 9;
  h.av->place = 9;
  h.av->phase = "over";
  hud->size = {1280.0f, 720.0f};
  hud->_result = -1;
  hud->_result_age = 3.0;
  RecordingCanvas c{{1280.0f, 720.0f}};
  hud->_draw_result(c, b);
  const size_t rows = hud->_result_rows(b).size();
  ASSERT_GT(rows, 0u);
  // One dash for each result row, standing in for damage that is not yet known.
  EXPECT_EQ(c.texts("–").size(), rows);
  // The over flag alone ends the dashes; no end stats are delivered here.
  b.over = true;
  // Without this the dashes from the first drawing would still be in the recording.
  c.clear();
  hud->_draw_result(c, b);
  EXPECT_TRUE(c.texts("–").empty());
}

}  // namespace
}  // namespace qv
