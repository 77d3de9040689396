// The arena screen run headless: who celebrates, the offline start and its
// bots, the frame loop, the online start's waits, the search, the landing,
// the strike echo and the leaving.
#include "view/arena/arena_harness.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "game/arena_rank.hpp"
#include "net/net_brawl.hpp"
#include "net/net_client.hpp"
#include "net/net_socket_fake.hpp"
#include "net/proto.hpp"
#include "sim/brawl_bot.hpp"
#include "text/text.hpp"
#include "view/arena/arena_hud.hpp"

namespace qv {
namespace {

// ---- an online battle without a server: a client holding a replica --------------

Json start_of(const std::string& mode, bool duo, double delay, int you = 0) {
  // The seat count sizes both picks and names: 6 for gems, 16 for anything else. A duo is asked
  // for by the flag, which alters opts.duo and battle, while opts.mode keeps the mode passed in.
  const int n = mode == "gems" ? 6 : 16;
  return Json{{"seed", 3},
              {"you", you},
              {"picks", std::vector<std::string>(std::size_t(n), "")},
              {"opts", {{"mode", mode}, {"map", mode == "gems" ? "arena" : "oasis+big"}, {"duo", duo}, {"twist", ""}}},
              {"names", std::vector<std::string>(std::size_t(n), "n")},
              {"humans", {you}},
              {"tick", 30},
              {"snap", 2},
              {"delay", delay},
              {"tick0", 0},
              {"battle", duo ? "duo" : mode}};
}

// Puts a client straight into a running battle with no handshake: start, state and replica are
// written by hand, all from the same start message. The tests hand the view a raw pointer to this
// client, so an Online is declared before its harness and is destroyed after it.
struct Online {
  FakeNet fake;
  std::vector<Json> actions;
  std::unique_ptr<NetClient> c;
  explicit Online(const std::string& mode = "gems", double delay = 0.0, bool duo = false, int you = 0) {
    c = std::make_unique<NetClient>("ws://arena.test", Json::object(), fake.maker());
    const Json start = start_of(mode, duo, delay, you);
    c->start = start;
    c->state = "playing";
    // Stands in for the socket's sending side. Only action messages are decoded and kept, in the
    // order sent, and the size is checked before the first byte is read. The lambda holds this, so
    // an Online must stay where it was built.
    c->brawl = std::make_unique<NetBrawlReplica>(NetBrawl::from_start(start, [this](std::span<const uint8_t> b) {
      if (!b.empty() && b[0] == NetProto::C_ACTION) actions.push_back(NetProto::json_of({b.begin(), b.end()}));
    }));
  }
  // The battle inside the replica, for tests that read its wait or put end stats into it. The cast
  // throws if the client holds any other kind of brawl, and the reference lasts as long as the
  // client does.
  NetBrawl& battle() { return dynamic_cast<NetBrawlReplica&>(*c->brawl).battle(); }
};

// ---- celebrating ---------------------------------------------------------------

TEST(ArenaCelebrating, TheWholeWinningSideCelebratesInADuo) {
  struct Case {
    const char* mode;
    int player, win;
    bool fallen;
    bool want;
  };
  // Seats 0 and 1 are one side in a duo, so a win named for either counts for both, even after the
  // player has fallen. In the solo rows the same neighbouring seat is a foe.
  const Case cases[] = {
      {"duo", 0, 1, true, true},    // the partner won after the player fell
      {"duo", 1, 0, false, true},   // seat 1 when seat 0 is named
      {"duo", 0, 2, false, false},  // another pair
      {"last", 0, 0, false, true},  // solo: only the player's own index
      {"last", 0, 1, false, false},
  };
  for (const Case& k : cases) {
    ArenaHarness h;
    h.av->mode = k.mode;
    h.av->hero_id = "rami";
    h.start();
    h.av->player = k.player;
    if (k.fallen) h.av->my_hero()->alive = false;
    // The end is written in by hand and no battle is played out: phase, winner and time since the
    // win are what these cases vary. This has to come after start, which sets up a battle of its
    // own.
    h.av->phase = "over";
    h.av->_win = k.win;
    h.av->_win_t = 1.0;
    EXPECT_EQ(h.av->celebrating(), k.want) << k.mode << " player " << k.player << " win " << k.win;
    // The limit is exclusive: at exactly WIN_SHOW the celebration has already stopped.
    h.av->_win_t = ArenaView::WIN_SHOW;
    EXPECT_FALSE(h.av->celebrating()) << "the show is over";
  }
}

// ---- begin ----------------------------------------------------------------------

TEST(ArenaBegin, HeroesPlayersAndBotsByMode) {
  struct Case {
    const char* mode;
    bool demo;
    size_t knights, bots;
    int player, team;
  };
  // Gems seats the player at 1 among 6 knights, leaving 5 for bots. Last seats the player at 0
  // among 16. In a demo a bot plays the player's knight too, so there are 16 bots and the battle's
  // human is -1.
  const Case cases[] = {{"gems", false, 6, 5, 1, 0}, {"last", false, 16, 15, 0, 0}, {"last", true, 16, 16, 0, 0}};
  for (const Case& k : cases) {
    ArenaHarness h;
    h.av->mode = k.mode;
    h.av->demo = k.demo;
    h.av->hero_id = "rami";
    h.start();
    ASSERT_NE(h.av->brawl, nullptr);
    EXPECT_EQ(h.av->phase, "intro");
    EXPECT_EQ(h.av->brawl->knights.size(), k.knights) << k.mode;
    EXPECT_EQ(h.av->_abots->bots().size(), k.bots) << k.mode << (k.demo ? " demo" : "");
    EXPECT_EQ(h.av->player, k.player);
    EXPECT_EQ(h.av->my_hero()->team, k.team);
    EXPECT_EQ(h.av->brawl->human, k.demo ? -1 : k.player);
    EXPECT_EQ(h.av->my_hero()->def_id, "rami");
    if (k.demo) {
      EXPECT_EQ(h.av->my_hero()->name, Profile::display_name());
    }
    EXPECT_EQ(h.av->_views.size(), h.av->brawl->heroes.size()) << "one actor a hero";
    const Json* e = h.event("arena_start");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(json_str(*e, "mode"), k.mode);
    EXPECT_EQ(json_str(*e, "hero"), "rami");
  }
}

TEST(ArenaBegin, FoeSkillFollowsWinsAndFormAndTheEaseIsSoloOnly) {
  struct Case {
    const char* mode;
    int64_t wins;
    double skill, ease;
  };
  // The form of a fresh arena record is 0.12.
  const Case cases[] = {{"gems", 0, 0.5, 0.0}, {"gems", 12, 0.92, 0.0}, {"last", 0, 0.284, 0.76}};
  for (const Case& k : cases) {
    ArenaHarness h;
    // Written before start, because that is where the bots are made and given their skill.
    Profile::data["arena_wins"] = k.wins;
    h.av->mode = k.mode;
    h.av->hero_id = "faris";
    h.start();
    ASSERT_NEAR(ArenaRank::form(), 0.12, 1e-9);
    EXPECT_NEAR(h.av->brawl->ease, k.ease, 1e-9) << k.mode;
    // Proves that the loop met at least one foe; without it a battle with no foes would pass
    // unchecked.
    int foes = 0;
    for (const BrawlBot& b : h.av->_abots->bots()) {
      const Brawl::Hero& hero = *h.av->brawl->heroes[size_t(b.idx)];
      if (hero.team == h.av->my_team) {
        EXPECT_DOUBLE_EQ(b.skill, 0.72) << "own side";
      } else {
        EXPECT_NEAR(b.skill, k.skill, 1e-9) << k.mode << " wins " << k.wins;
        ++foes;
      }
    }
    EXPECT_GT(foes, 0);
  }
}

TEST(ArenaBegin, KnightLevelsAskTheBotLevelOnce) {
  ArenaHarness h;
  const std::vector<double> lv = ArenaView::knight_levels(0, "rami", 16);
  ASSERT_EQ(lv.size(), 16u);
  EXPECT_EQ(lv[0], double(ArenaView::my_level("rami")));
  // Seat 0 has the player's own level. Seats 1 to 15 must share a single bot level, so each later
  // one is compared with seat 1.
  for (size_t i = 2; i < lv.size(); ++i) EXPECT_EQ(lv[i], lv[1]);
  EXPECT_EQ(ArenaView::my_level("nobody"), 1) << "a fighter without a record is level 1";
}

TEST(ArenaBegin, NoTwistWithNoneAndAnUnknownHeroFightsAsSayyaf) {
  // Six seeds are tried so that an empty twist cannot be one seed's luck. The unknown hero must be
  // replaced both in the view and in the battle, or the two would disagree about who is fighting.
  for (int seed = 1; seed <= 6; ++seed) {
    ArenaHarness h;
    h.av->look_seed = seed;
    h.av->mode = "last";
    h.av->twist_ask = "none";
    h.av->hero_id = "nobody";
    h.start();
    EXPECT_EQ(h.av->brawl->twist, "");
    EXPECT_EQ(h.av->hero_id, "sayyaf");
    EXPECT_EQ(h.av->my_hero()->def_id, "sayyaf");
  }
}

TEST(ArenaBegin, ADuoColoursThePartnersSide) {
  ArenaHarness h;
  h.av->mode = "duo";
  h.av->hero_id = "rami";
  h.start();
  // A duo is fought by the rules of last, with the battle's duo flag set.
  EXPECT_EQ(h.av->rules_mode(), "last");
  EXPECT_TRUE(h.av->brawl->duo);
  EXPECT_EQ(h.av->mate(), 1);
  EXPECT_TRUE(h.av->ours(1));
  EXPECT_FALSE(h.av->ours(2));
  // Partners have team numbers that differ in the lowest bit only, so flipping it gives the
  // partner's: 0 becomes 1, and 1 becomes 0. Team 5 belongs to another pair and is red.
  EXPECT_EQ(h.av->team_col(h.av->my_team ^ 1), ArenaView::MATE);
  EXPECT_EQ(h.av->team_col(5), ArenaView::RED);
  EXPECT_EQ(h.av->team_col(h.av->my_team), ArenaView::BLUE);
}

// A "back" after a rejoin stands the hero again: one actor, never two.
TEST(ArenaBegin, StandingAHeroAgainKeepsOneActor) {
  ArenaHarness h;
  h.av->mode = "last";
  h.av->hero_id = "rami";
  h.start();
  // Taken after start, when each hero already has its actor, so any actor left behind by the two
  // calls below would raise the count.
  const size_t children = h.av->child_count();
  Brawl::Hero& me = *h.av->my_hero();
  h.av->_stand(me);
  h.av->_stand(me);
  EXPECT_EQ(h.av->child_count(), children);
  EXPECT_EQ(h.av->_units.count(me.unit->id), 1u);
}

// ---- the loop -----------------------------------------------------------------------

void to_play(ArenaHarness& h, const char* mode = "gems") {
  h.av->mode = mode;
  h.av->hero_id = "rami";
  h.start();
  // A failed ASSERT here leaves only this helper; the test that called it carries on.
  ASSERT_TRUE(h.run_to_phase("play", 2000));
}

TEST(ArenaLoop, ALongFrameMakesEightStepsAndCarriesTheRest) {
  ArenaHarness h;
  to_play(h);
  // Time left over from earlier frames is cleared, so the sums below depend only on the half
  // second given.
  h.av->_acc = 0.0;
  // Half a second holds fifteen steps. Eight are made at once and the time of the others stays in
  // _acc, so the next frame makes seven even though it adds no time itself.
  h.run(1, 0.5);
  EXPECT_EQ(h.av->steps_last_frame, 8);
  EXPECT_NEAR(h.av->_acc, 0.5 - 8 * Defs::TICK, 1e-9);
  h.run(1, 0.0);
  EXPECT_EQ(h.av->steps_last_frame, 7) << "the carried time is worked off next";
}

TEST(ArenaLoop, EarlyOverRunsAtAThirdOfTheSpeed) {
  ArenaHarness h;
  to_play(h);
  h.av->phase = "over";
  h.av->_over_t = 0.0;
  h.av->_acc = 0.0;
  // At 0.35 of the speed, 0.02 s adds only 0.007 s. That is too short for a step, so nothing is
  // taken out of _acc and the scaled time can be read straight from it. With _over_t at 2.0 the
  // full 0.02 s is added.
  h.run(1, 0.02);
  EXPECT_NEAR(h.av->_acc, 0.02 * 0.35, 1e-9);
  h.av->_over_t = 2.0;
  h.av->_acc = 0.0;
  h.run(1, 0.02);
  EXPECT_NEAR(h.av->_acc, 0.02, 1e-9);
}

// Leaves `sides` knights standing (the player's among them).
void keep_sides(ArenaView& av, int sides) {
  int left = 0;
  for (auto& k : av.brawl->knights) {
    // The player's knight stays without being counted, wherever it comes in the list. With sides
    // at 3, the first two others stay as well and the rest are marked dead. The flag is written
    // directly, so no knock-out is played. This counts knights, so it fits solo battles, where
    // each is a side.
    if (k->idx == av.player || left < sides - 1) {
      left += k->idx != av.player;
      continue;
    }
    k->alive = false;
  }
}

TEST(ArenaLoop, HeartbeatAtTwoSidesPulseAboveTwo) {
  struct Case {
    int sides;
    bool low;
    int heart, pulse;
  };
  // Two sides left bring the heartbeat, and low health brings the pulse only while there are more
  // than two. The last row has both reasons and must give the heartbeat alone.
  const Case cases[] = {{2, false, 1, 0}, {3, false, 0, 0}, {3, true, 0, 1}, {2, true, 1, 0}};
  for (const Case& k : cases) {
    ArenaHarness h;
    h.av->demo = false;
    to_play(h, "last");
    keep_sides(*h.av, k.sides);
    ASSERT_EQ(h.av->brawl->sides_left(), k.sides);
    // A tenth of full health is low enough to call for the pulse.
    if (k.low) h.av->my_hero()->unit->hp = 0.1 * h.av->my_hero()->unit->max_hp;
    h.av->_freeze = 1.0;  // no steps: the cues only
    h.fb->clear();
    h.run(6);
    int heart = 0, pulse = 0;
    for (const auto& s : h.fb->sounds) {
      // Both cues use the same sound, so loudness tells them apart: -3 dB for the heartbeat and
      // -11 dB for the pulse.
      heart += s.name == "arena_heart" && s.db == -3.0f;
      pulse += s.name == "arena_heart" && s.db == -11.0f;
    }
    EXPECT_EQ(heart, k.heart) << k.sides << " sides";
    EXPECT_EQ(pulse, k.pulse) << k.sides << " sides" << (k.low ? " low" : "");
  }
}

TEST(ArenaLoop, ActionsOutsidePlayAreSilentAndARefusalTicks) {
  ArenaHarness h;
  h.av->mode = "last";
  h.av->hero_id = "rami";
  h.start();
  ASSERT_EQ(h.av->phase, "intro");
  h.fb->clear();
  // All five actions are tried during the intro. None may tick or show a refusal, since a refusal
  // belongs to play only.
  h.av->strike({1, 0});
  h.av->great({});
  h.av->kit();
  h.av->tumble();
  h.av->use_tool();
  EXPECT_EQ(h.fb->count("tick"), 0);
  EXPECT_EQ(h.hud->count("refused"), 0);
  ASSERT_TRUE(h.run_to_phase("play", 2000));
  // Empties the hand so that use_tool has nothing to use. In play this is a refusal the player
  // must notice, on the HUD and by a tick.
  h.av->my_hero()->tool.clear();
  h.av->use_tool();
  h.av->kit();  // no kits yet
  EXPECT_EQ(h.hud->count("refused:tool"), 1);
  EXPECT_EQ(h.hud->count("refused:kit"), 1);
  ASSERT_NE(h.fb->last("tick"), nullptr);
  EXPECT_EQ(h.fb->last("tick")->db, -8.0f);
  EXPECT_EQ(h.fb->last("tick")->gap, 0.12);
}

TEST(ArenaLoop, GemsCountdownTicksAtTwoAndOne) {
  ArenaHarness h;
  h.av->mode = "gems";
  h.av->hero_id = "rami";
  h.start();
  ASSERT_TRUE(h.run_to_phase("count"));
  EXPECT_TRUE(h.fb->said("ready"));
  // Cleared after the ready call, so only what the countdown itself plays is counted.
  h.fb->clear();
  ASSERT_TRUE(h.run_to_phase("play"));
  EXPECT_EQ(h.fb->count("tick"), 2);
  EXPECT_TRUE(h.fb->said("start"));
  // go_age starts at 0 when a countdown ends. The tests below show its other starts: 1 for an
  // online battle entered with no wait, and -1 while the player is still diving.
  EXPECT_EQ(h.av->go_age, 0.0);
}

// ---- the online start's waits ---------------------------------------------------------

TEST(ArenaWaits, TheIntroEndsWithTheServersWait) {
  struct Case {
    const char* mode;
    double wait;
    const char* phase;
    double phase_t;
  };
  // A long wait leaves room for the whole intro, so 11.8 s starts it at 0. A short one starts the
  // intro at its very end, 3.4 for gems and 2.8 for last, so that the next frame moves on. With no
  // wait, play begins at once.
  const Case cases[] = {{"gems", 2.0, "intro", 3.4},
                        {"last", 11.8, "intro", 0.0},
                        {"last", 5.0, "intro", 2.8},
                        {"gems", 0.0, "play", 0.0},
                        {"last", 0.0, "play", 0.0}};
  for (const Case& k : cases) {
    Online o(k.mode, k.wait);
    ArenaHarness h;
    h.av->net = o.c.get();
    h.start();
    EXPECT_TRUE(h.av->online());
    EXPECT_EQ(h.av->phase, k.phase) << k.mode << " " << k.wait;
    EXPECT_NEAR(h.av->phase_t, k.phase_t, 1e-9) << k.mode << " " << k.wait;
    if (std::string(k.phase) == "play") {
      EXPECT_EQ(h.av->go_age, 1.0);
    }
    EXPECT_EQ(h.av->_abots, nullptr) << "no offline bots online";
    h.run(1);
    if (k.wait > 0.0 && k.wait < 3.0) {
      EXPECT_EQ(h.av->phase, "count") << "the countdown follows at once";
      // The countdown must show the battle's own remaining wait, so that go comes when the server
      // starts and not by a clock of the screen's own.
      EXPECT_NEAR(h.av->count_left, o.battle().wait_left(), 1e-9);
    }
    if (std::string(k.mode) == "last" && k.wait == 5.0) {
      EXPECT_EQ(h.av->phase, "land");
    }
  }
}

// ---- the search ------------------------------------------------------------------------

struct Searching {
  // Starts a search with a connect hook in place of a real connection. The hook records the
  // address's join message and returns a client on the fake net, which the view then owns; made is
  // only a borrowed pointer to it.
  ArenaHarness h;
  FakeNet fake;
  NetClient* made = nullptr;
  Json join;
  int updates = 0;
  explicit Searching(const char* mode = "gems") {
    h.av->mode = mode;
    h.av->hero_id = "rami";
    h.av->net_url = "ws://arena.test";
    h.av->connect = [this](const std::string& url, const Json& j) {
      join = j;
      auto c = std::make_unique<NetClient>(url, j, fake.maker());
      made = c.get();
      return c;
    };
    h.av->need_update.connect([this] { ++updates; });
    h.start();
  }
  // Fails the search the way a lost connection would: state and error are set first, the socket is
  // killed, and one frame lets the view react. The view drops its client in that frame, so made
  // must not be used afterwards.
  void fail(const std::string& error) {
    made->state = "failed";
    made->error = error;
    fake.kill_last();
    h.run(1);
  }
};

TEST(ArenaSearch, AGuestsPayloadAndCancel) {
  Searching s;
  EXPECT_EQ(s.h.av->phase, "search");
  EXPECT_EQ(json_str(s.join, "battle"), "gems");
  EXPECT_EQ(json_str(s.join, "hero"), "rami");
  EXPECT_EQ(json_str(s.join, "oath"), "stand");
  EXPECT_FALSE(s.join.contains("token")) << "a guest sends no token";
  // Cancelling must also let go of the client, or a late answer could still start a battle.
  s.h.av->cancel_search();
  EXPECT_EQ(s.h.av->phase, "pick");
  EXPECT_EQ(s.h.av->net, nullptr);
}

TEST(ArenaSearch, EachFailure) {
  struct Case {
    const char* error;
    const char* phase;
    bool practice;
    int updates;
    const char* banner;
  };
  // An old version and a battle held elsewhere both lead back to the pick, the first by asking for
  // an update and the second with a banner. No server or a full one leads on to a practice battle.
  // The banner column holds text keys, which are looked up when compared.
  const Case cases[] = {{"version", "pick", false, 1, ""},
                        {"elsewhere", "pick", false, 0, "net_elsewhere"},
                        {"no_server", "intro", true, 0, "ar_practice"},
                        {"full", "intro", true, 0, "ar_practice"}};
  for (const Case& k : cases) {
    Searching s;
    s.fail(k.error);
    EXPECT_EQ(s.h.av->phase, k.phase) << k.error;
    EXPECT_EQ(s.h.av->practice, k.practice) << k.error;
    EXPECT_EQ(s.updates, k.updates) << k.error;
    EXPECT_FALSE(s.h.av->online());
    EXPECT_EQ(s.h.av->net, nullptr);
    if (*k.banner) {
      ASSERT_EQ(s.h.hud->banners.size(), 1u) << k.error;
      EXPECT_EQ(s.h.hud->banners[0], T::t(k.banner));
    }
    if (k.practice) {
      // Searching asks for gems by default: six knights less the player's leave five bots.
      EXPECT_EQ(s.h.av->_abots->bots().size(), 5u) << "a practice battle against bots";
    }
  }
}

TEST(ArenaSearch, ADuoSearchLogsDuoAndItsBattleLast) {
  Searching s("duo");
  const Json* e = s.h.event("arena_search");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(json_str(*e, "mode"), "duo");
  EXPECT_EQ(json_str(s.join, "battle"), "duo");
  s.fail("no_server");
  const Json* st = s.h.event("arena_start");
  ASSERT_NE(st, nullptr);
  // The search logs what the player asked for, duo, while the start logs the rules the battle runs
  // by, last.
  EXPECT_EQ(json_str(*st, "mode"), "last");
}

TEST(ArenaSearch, AFriendlyStartNeverPays) {
  Online o("gems", 0.0);
  // Both flags are set, so this checks that friendly outweighs ranked. They go into the client's
  // start message before the view starts from it.
  o.c->start["ranked"] = true;
  o.c->start["friendly"] = true;
  ArenaHarness h;
  h.av->net = o.c.get();
  h.start();
  EXPECT_FALSE(h.av->ranked());
  h.av->_pay(1, Json{{"rank", 1}});
  EXPECT_TRUE(h.av->paid.empty());
  EXPECT_EQ(h.fb->count("coin"), 0);
}

TEST(ArenaSearch, ARankedBattlePaysOnceWhateverComesTwice) {
  Online o("gems", 0.0);
  o.c->start["ranked"] = true;
  ArenaHarness h;
  // Profile is shared by every test in the program, so the flag is put back at the end.
  Profile::enabled = true;
  h.av->net = o.c.get();
  h.start();
  ASSERT_TRUE(Profile::server_owned()) << "the harness's backend owns the progress";
  ASSERT_TRUE(h.av->ranked());
  // End stats are placed in the battle as if the server had sent them, and the next frame finds
  // them and pays. Later the same stats and a direct call to _pay must both find the payment
  // already made.
  o.battle().stats_end = Json{{"rank", 1}, {"kos", 2}};
  h.run(1);
  EXPECT_FALSE(h.av->paid.empty());
  EXPECT_EQ(h.fb->count("coin"), 1);
  o.battle().stats_end = Json{{"rank", 1}, {"kos", 2}};  // the stats again
  h.run(1);
  h.av->_pay(1, Json{{"rank", 1}});  // and an early leave's call
  EXPECT_EQ(h.fb->count("coin"), 1) << "one payment only";
  Profile::enabled = false;
}

// ---- landing ----------------------------------------------------------------------------

TEST(ArenaLanding, OfflinePinsAndTheDuoPartnerFollows) {
  for (const char* mode : {"last", "duo"}) {
    ArenaHarness h;
    h.av->mode = mode;
    h.av->hero_id = "rami";
    h.start();
    ASSERT_TRUE(h.run_to_phase("land"));
    // Sixteen knights less the player's, whose own spot is kept in land_at and not among the
    // picks.
    EXPECT_EQ(h.av->land_picks.size(), 15u);
    for (const auto& p : h.av->land_picks) {
      EXPECT_GE(p.t, 0.5);
      EXPECT_LE(p.t, 6.75);
      EXPECT_NE(p.idx, h.av->player);
    }
    EXPECT_TRUE(h.av->has_land_at());
    if (std::string(mode) != "duo") continue;
    // Reads the partner's pin, seat 1, afresh on each call. off therefore measures the present gap
    // both before the tap and after it.
    auto partner = [&] {
      for (const auto& p : h.av->land_picks)
        if (p.idx == 1) return p.at;
      return Vec2{};
    };
    auto off = [&] { return (partner() - h.av->land_at).length(); };
    // The partner's pin stands about 2.6 to 4.6 m from the player's, with 0.01 m allowed for
    // rounding.
    EXPECT_GE(off(), 2.59);
    EXPECT_LE(off(), 4.61);
    // A legal tap moves the player and the partner after it.
    Vec2 to = h.av->land_at + Vec2{3.0f, 2.0f};
    // The chosen spot may not be legal ground, so it slides along x by a metre at a time, up to 20
    // times, until the battle accepts it.
    for (int i = 0; i < 20 && !h.av->brawl->can_land(to); ++i) to = to + Vec2{1.0f, 0.0f};
    ASSERT_TRUE(h.av->choose_land(to));
    EXPECT_EQ(h.av->land_at, to);
    EXPECT_LE(off(), 4.61);
  }
}

TEST(ArenaLanding, ARefusedTapChangesAndSendsNothing) {
  Online o("last", 9.0);
  ArenaHarness h;
  h.av->net = o.c.get();
  h.start();
  ASSERT_EQ(h.av->phase, "intro");
  h.run(1);
  ASSERT_EQ(h.av->phase, "land");
  ASSERT_EQ(o.actions.size(), 1u) << "the suggestion goes at once";
  EXPECT_EQ(json_str(o.actions[0], "a"), "land");
  EXPECT_FALSE(json_bool(o.actions[0], "ready"));
  const Vec2 before = h.av->land_at;
  // A point far beyond any map. The old choice must stand and the count of sent actions must stay
  // at one, so the server hears nothing of the refused tap.
  EXPECT_FALSE(h.av->choose_land({1e5f, 1e5f}));
  EXPECT_EQ(h.av->land_at, before);
  EXPECT_EQ(o.actions.size(), 1u);
  EXPECT_LE(h.av->land_left(), 9.0) << "online never above the window";
}

TEST(ArenaLanding, LandAtThreeSecondsLandsEveryoneTheNextFrame) {
  ArenaHarness h;
  h.av->mode = "last";
  h.av->hero_id = "rami";
  h.start();
  ASSERT_TRUE(h.run_to_phase("land"));
  while (h.av->phase_t < 3.0) h.run(1);
  // The loop ends at or just past 3 s, so a little under 6 s is left, and rounding up shows 6.
  EXPECT_EQ(int(std::ceil(h.av->land_left())), 6) << "the clock shows 6";
  // Only asks for the landing. The phase changes in the next frame, which is why it is still land
  // on the line after.
  h.av->land_ready();
  EXPECT_EQ(h.av->phase, "land");
  h.run(1);
  EXPECT_EQ(h.av->phase, "play");
  EXPECT_EQ(h.av->go_age, -1.0);
  EXPECT_TRUE(h.av->diving());
  int falling = 0;
  for (const auto& k : h.av->brawl->knights) falling += k->falling > 0.0;
  EXPECT_EQ(falling, 16);
  // The player's own landing ends the dive.
  for (int i = 0; i < 600 && h.av->go_age < 0.0; ++i) h.run(1);
  EXPECT_GE(h.av->go_age, 0.0);
  EXPECT_FALSE(h.av->diving());
}

TEST(ArenaLanding, ADemoLandingIsShortAndHoldsThePlayersKnight) {
  ArenaHarness h;
  h.av->mode = "last";
  h.av->hero_id = "rami";
  h.av->demo = true;
  h.start();
  ASSERT_TRUE(h.run_to_phase("land"));
  // One more than in a played landing, since the demo also picks a spot for the player's knight.
  EXPECT_EQ(h.av->land_picks.size(), 16u);
  for (const auto& p : h.av->land_picks) EXPECT_LE(p.t, 2.0);
  const double at = h.av->_clock;
  ASSERT_TRUE(h.run_to_phase("play"));
  // The landing must last DEMO_LAND seconds. The 0.05 allows for the frame in which each phase
  // change is noticed.
  EXPECT_NEAR(h.av->_clock - at, ArenaView::DEMO_LAND, 0.05);
}

TEST(ArenaLanding, TapsMapToThePlaneAlikeInBothLanguages) {
  const std::string_view lang = T::lang();
  ArenaHarness h;
  h.av->mode = "last";
  h.av->hero_id = "rami";
  h.start();
  ArenaHud hud;
  hud.attach(h.av.get());
  const Rect r = hud._land_map_rect();
  const float half = float(h.av->brawl->map.half);
  struct Case {
    float fx, fy;
    Vec2 want;
  };
  // A fraction f of the map's picture stands for (2f - 1) times the half span. So 0.75 across
  // gives +0.5 of it, and 0.25 down gives -0.5. Arabic must give the same points: the map is not
  // mirrored with the text.
  const Case cases[] = {{0.0f, 0.0f, {-half, -half}},
                        {1.0f, 1.0f, {half, half}},
                        {0.5f, 0.5f, {0.0f, 0.0f}},
                        {0.75f, 0.25f, {half * 0.5f, -half * 0.5f}}};
  for (const char* l : {"en", "ar"}) {
    T::set_lang(l);
    for (const Case& k : cases) {
      const Vec2 p = hud._land_point({r.x + r.w * k.fx, r.y + r.h * k.fy});
      EXPECT_NEAR(p.x, k.want.x, 1e-3) << l;
      EXPECT_NEAR(p.y, k.want.y, 1e-3) << l;
    }
  }
  T::set_lang(lang);
  EXPECT_EQ(ArenaHud::minimap_name("oasis+big"), "minimap/oasis_big");
}

// ---- strike echo and leaving -------------------------------------------------------------

TEST(ArenaOnline, AnEchoedHeavySwingDrawsOnce) {
  Online o("gems", 0.0);
  ArenaHarness h;
  h.av->net = o.c.get();
  h.start();
  ASSERT_EQ(h.av->phase, "play");
  Brawl::Hero& me = *h.av->my_hero();
  me.kit.attack.kind = "swing";
  // The player's own blow is drawn at once, before the server's word, and leaves one echo to wait
  // for.
  h.av->_own_strike();
  EXPECT_EQ(h.av->made["swing"], 1);
  Brawl::Event e("swing");
  const Vec2 near{h.av->cam_target.x, h.av->cam_target.z};  // within the event's sight of the camera
  e.set("hero", h.av->player).set("pos", near).set("dir", Vec2{0, 1}).set("range", 2.0);
  e.set("arc", 90.0).set("heavy", true);
  // The first event uses up the waiting echo. It adds the heavy blow's shake and its own tally,
  // but no second swing.
  h.av->brawl->events.push_back(e);
  h.av->_events();
  EXPECT_EQ(h.av->made["swing"], 1) << "the server's echo is not drawn again";
  EXPECT_EQ(h.av->made["echo_heavy"], 1);
  EXPECT_GE(h.av->_shake, 0.15f);
  h.av->brawl->events.push_back(e);
  h.av->_events();
  EXPECT_EQ(h.av->made["swing"], 2) << "with no echo waiting the event draws";
}

TEST(ArenaOnline, LeavingMidBattleDropsOnCloseElseCloses) {
  for (bool quitting : {true, false}) {
    Online o("gems", 0.0);
    {
      ArenaHarness h;
      h.av->net = o.c.get();
      h.start();
      // Quitting first means the view leaves the client as it is, still playing. Without it,
      // taking the view out of the tree closes the client.
      if (quitting) h.av->quit_request();
      h.av->parent()->remove_child(h.av.get());
    }
    EXPECT_EQ(o.c->state, quitting ? "playing" : "closed") << (quitting ? "dropped" : "closed");
  }
}

}  // namespace
}  // namespace qv
