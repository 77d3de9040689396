// The arena heads-up layer's fingers and keys over a real screen: the two
// thumb sticks, the press routing in every phase, the round buttons and the
// keys by their physical place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/input/input.hpp"
#include "ui/share_card.hpp"
#include "ui/transition.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"

namespace qv {
namespace {

// A battle driven by fingers through the layer's own _down, _move and _up. The signal's handler
// keeps a pointer to this object, so it must stay where it was built and not be copied or moved.
struct Touch {
  ArenaHarness h;
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  // How often the layer has asked to go back to the menu.
  int left = 0;
  explicit Touch(const char* mode, bool demo = false) {
    h.av->ahud = hud;
    h.av->mode = mode;
    h.av->hero_id = "rami";
    h.av->demo = demo;
    h.av->back_to_menu.connect([this] { ++left; });
    h.start();
  }
  // Gets past the landing by pressing "Land!" as a player would, then waits for play. Finger 50 is
  // used nowhere else here, so it cannot be mistaken for one a test holds.
  bool to_play() {
    if (h.av->phase == "land") {
      hud->_down(50, hud->_land_go_rect().center());
      hud->_up(50);
    }
    return h.run_to_phase("play");
  }
  Brawl::Hero& me() { return *h.av->my_hero(); }
  // The strikes asked of the battle and not yet acted on. Tests read them without stepping the
  // battle in between and clear them first, so that entry 0 is the press under test.
  const std::vector<Brawl::Ask>& asks() { return h.av->brawl->_asks; }
};

TEST(ArenaHudSticks, TheFloatingStickWishesWithoutNormalising) {
  Touch t("gems");
  ASSERT_TRUE(t.to_play());
  ArenaHud& hud = *t.hud;
  struct Case {
    Vec2 to, origin, dir;
  };
  // The radius is 96, so 48 out gives 0.5, and 10 out is about 0.10 and counts as rest. The rows
  // are one continuous drag: the last needs the centre that the third left at x 404, from which
  // (404, 404) is a full radius up.
  const Case cases[] = {
      {{310, 500}, {300, 500}, {0.0f, 0.0f}},     // 10 units: inside the 0.18 share
      {{348, 500}, {300, 500}, {0.5f, 0.0f}},     // half-way: a half-length wish
      {{500, 500}, {404, 500}, {1.0f, 0.0f}},     // 200 out: the centre trails by 96
      {{404, 404}, {404, 500}, {0.0f, -1.0f}},    // back within reach of the moved centre
  };
  hud._down(4, {300, 500});
  EXPECT_EQ(hud._joy_touch, 4);
  for (const Case& c : cases) {
    hud._move(4, c.to);
    EXPECT_NEAR(hud._joy_origin.x, c.origin.x, 1e-3) << c.to.x << "," << c.to.y;
    EXPECT_NEAR(hud._joy_origin.y, c.origin.y, 1e-3) << c.to.x << "," << c.to.y;
    EXPECT_NEAR(hud.move_dir().x, c.dir.x, 1e-4) << c.to.x << "," << c.to.y;
    EXPECT_NEAR(hud.move_dir().y, c.dir.y, 1e-4) << c.to.x << "," << c.to.y;
  }
  // A second finger on the left half owns nothing; the first one's release stops.
  hud._down(5, {200, 400});
  EXPECT_EQ(hud._joy_touch, 4);
  hud._move(5, {100, 400});
  // The stick still points up from the first finger's last place; had the second finger's move
  // been taken, it would point left.
  EXPECT_NEAR(hud.move_dir().y, -1.0f, 1e-4);
  hud._up(4);
  hud._move(5, {50, 400});
  // The second finger is still down but does not inherit the stick when its owner lifts. It would
  // have to press anew.
  EXPECT_EQ(hud.move_dir().length(), 0.0f);
  EXPECT_EQ(hud._joy_touch, -1);
}

TEST(ArenaHudSticks, TheAimStickFiresOnRelease) {
  Touch t("gems");
  ASSERT_TRUE(t.to_play());
  ArenaHud& hud = *t.hud;
  struct Case {
    const char* name;
    std::vector<Vec2> path;  // offsets from the press at (1000, 400)
    float len;               // aim length while held at the end
    bool fires;
    Vec2 fired;
  };
  // The aim's radius is 110 and its dead share lies between 30 / 110 = 0.273 and 32 / 110 = 0.291.
  // A release in the dead zone is a plain tap if the finger never left it, and a called-off aim if
  // it did, so the path counts and not just the last point.
  const Case cases[] = {
      {"a tap strikes the nearest", {}, 0.0f, true, {0.0f, 0.0f}},
      {"30 out is still the dead zone", {{30, 0}}, 0.0f, true, {0.0f, 0.0f}},
      {"32 out aims", {{32, 0}}, 32.0f / 110.0f, true, {32.0f / 110.0f, 0.0f}},
      {"far out is capped at 1", {{0, 300}}, 1.0f, true, {0.0f, 1.0f}},
      {"out and back in is called off", {{80, 0}, {5, 0}}, 0.0f, false, {0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.h.av->brawl->_asks.clear();
    t.h.fb->clear();
    hud._down(9, {1000, 400});
    ASSERT_EQ(hud.aiming(), "attack");
    // The mark holds the time since the press, so 0.0 means that it was made just now.
    EXPECT_EQ(hud._press.at("attack"), 0.0);
    for (Vec2 o : c.path) hud._move(9, Vec2{1000, 400} + o);
    EXPECT_NEAR(hud.aim_vec().length(), c.len, 1e-4);
    hud._up(9);
    EXPECT_EQ(hud.aiming(), "");
    EXPECT_EQ(hud.aim_vec().length(), 0.0f);
    EXPECT_EQ(hud._aim_touch, -1);
    // Asserted and not merely expected, because the lines below read the first entry.
    ASSERT_EQ(t.asks().size(), c.fires ? 1u : 0u);
    if (c.fires) {
      EXPECT_FALSE(t.asks()[0].great);
      EXPECT_NEAR(t.asks()[0].aim.x, c.fired.x, 1e-4);
      EXPECT_NEAR(t.asks()[0].aim.y, c.fired.y, 1e-4);
    } else {
      // A called-off aim is answered with a quiet tick, so that the player can tell it from a
      // strike.
      ASSERT_NE(t.h.fb->last("tick"), nullptr);
      EXPECT_EQ(t.h.fb->last("tick")->db, -8.0f);
    }
  }
  // A finger that owns nothing does nothing on release.
  hud._up(77);
  EXPECT_TRUE(t.asks().empty());
}

TEST(ArenaHudButtons, TheSuperTakesTheStickOnlyWhenFullAndFree) {
  Touch t("gems");
  ASSERT_TRUE(t.to_play());
  ArenaHud& hud = *t.hud;
  // Off the button's centre on purpose: later the press point and not the centre has to become the
  // middle of the stick.
  const Vec2 sup = hud._super_at() + Vec2{30, 0};
  t.me().power = 0.5;
  hud._down(1, sup);
  EXPECT_EQ(hud.aiming(), "");
  EXPECT_EQ(hud._refused.at("super"), 0.0);
  // The press is recorded even though it is refused, so the button still reacts to the finger.
  EXPECT_EQ(hud._press.at("super"), 0.0);
  // Full, but another finger already aims: refused again.
  t.me().power = 1.0;
  hud._down(2, {1150, 200});
  ASSERT_EQ(hud.aiming(), "attack");
  // The first refusal left 0.0 and no update has aged it. Moving it to 5.0 makes the next 0.0
  // proof of a second refusal.
  hud._refused["super"] = 5.0;
  hud._down(3, sup);
  EXPECT_EQ(hud._refused.at("super"), 0.0);
  EXPECT_EQ(hud._aim_touch, 2);
  // Lifting this finger strikes as a tap would, which is why the asks are cleared before the super
  // is tried.
  hud._up(2);
  // Full and free: the press point becomes the stick's centre.
  t.h.av->brawl->_asks.clear();
  hud._down(3, sup);
  EXPECT_EQ(hud.aiming(), "super");
  EXPECT_EQ(hud._aim_origin, sup);
  // A full 110 up gives an aim of length 1, so y comes out as -1.
  hud._move(3, sup + Vec2{0, -110});
  hud._up(3);
  ASSERT_EQ(t.asks().size(), 1u);
  EXPECT_TRUE(t.asks()[0].great);
  EXPECT_NEAR(t.asks()[0].aim.y, -1.0f, 1e-4);
}

TEST(ArenaHudButtons, RoundButtonsByModeAndTheEmoteMenu) {
  for (const char* mode : {"gems", "last"}) {
    SCOPED_TRACE(mode);
    Touch t(mode);
    ASSERT_TRUE(t.to_play());
    ArenaHud& hud = *t.hud;
    const bool last = std::string(mode) == "last";
    // 50 below the centre still belongs to the button, and the press must not start either stick
    // as well.
    hud._down(1, hud._roll_at() + Vec2{0, 50});
    EXPECT_EQ(hud._press.count("roll"), 1u);
    EXPECT_EQ(hud._joy_touch, -1);
    EXPECT_EQ(hud._aim_touch, -1);
    // The kit's place is a button in last-knight battles, else the attack's half.
    hud._down(2, hud._kit_at());
    EXPECT_EQ(hud._press.count("kit"), last ? 1u : 0u);
    EXPECT_EQ(hud._aim_touch, last ? -1 : 2);
    // In gems this finger held the attack stick, so lifting it leaves a strike behind, which is
    // cleared next.
    hud._up(2);
    t.h.av->brawl->_asks.clear();
    // The emote button opens its menu; a row says its word and cools the button.
    t.h.fb->clear();
    hud._down(3, hud._emote_at() + Vec2{0, 37});
    EXPECT_EQ(hud._emote_open, 4.0);
    ASSERT_NE(t.h.fb->last("tap"), nullptr);
    EXPECT_EQ(t.h.fb->last("tap")->db, -6.0f);
    // Rows count from 0, so this is the third one. Its word appears over the player himself.
    hud._down(3, hud._emote_rect(2).center());
    EXPECT_EQ(hud._emote_open, 0.0);
    EXPECT_EQ(hud._emote_cd, 2.5);
    ASSERT_EQ(hud._says.count(t.h.av->player), 1u);
    EXPECT_EQ(hud._says.at(t.h.av->player).word, T::arabic() ? "كفو" : "Nice!");
    // On cooldown the button swallows the press.
    hud._down(4, hud._emote_at());
    EXPECT_EQ(hud._emote_open, 0.0);
    // The button lies on the attack's half. If the press fell through while the button cools, the
    // player would strike by accident.
    EXPECT_EQ(hud._aim_touch, -1);
    EXPECT_TRUE(t.asks().empty());
  }
}

TEST(ArenaHudButtons, InDemoPlayTheEmotePlaceIsTheAttackHalf) {
  Touch t("gems", true);
  ASSERT_TRUE(t.to_play());
  ArenaHud& hud = *t.hud;
  hud._down(1, hud._emote_at());
  EXPECT_EQ(hud._emote_open, 0.0);
  // The same press that opens the menu in a normal battle now starts an aim, since demo play has
  // no emote button.
  EXPECT_EQ(hud.aiming(), "attack");
}

TEST(ArenaHudPhases, ExitAndDeafTimesAcrossPhases) {
  struct Case {
    const char* name;
    const char* mode;
    const char* phase;  // forced after reaching play, "" to keep the real one
    bool blow, result;
    bool leaves;
  };
  // The exit answers in the landing, the search and play. The pick, a final blow under way and a
  // shown result each silence it, and then it makes no sound either.
  const Case cases[] = {
      {"landing: no mark drawn, still leaves", "last", "", false, false, true},
      {"search", "gems", "search", false, false, true},
      {"play", "gems", "", false, false, true},
      {"pick never", "gems", "pick", false, false, false},
      {"a final blow silences even the exit", "gems", "", true, false, false},
      {"a shown result hides the exit", "gems", "", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Touch t(c.mode);
    if (std::string(c.mode) == "last")
      ASSERT_TRUE(t.h.run_to_phase("land"));
    else
      ASSERT_TRUE(t.to_play());
    // Forced after the battle has really begun and without stepping it, so just the phase name
    // differs from the play row.
    if (*c.phase) t.h.av->phase = c.phase;
    if (c.blow) t.h.av->_blow_t = 0.1;
    // Even a result without a winner, -1, counts as shown.
    if (c.result) t.hud->_result = -1;
    t.h.fb->clear();
    t.hud->_down(1, t.hud->_exit_rect().center());
    EXPECT_EQ(t.left, c.leaves ? 1 : 0);
    EXPECT_EQ(t.h.fb->count("tap"), c.leaves ? 1 : 0);
  }
}

// Counts the sounds named exactly "tap", so that the buttons' presses can be added up and
// compared.
int taps(const RecordingFeedback& fb) {
  return int(std::count_if(fb.sounds.begin(), fb.sounds.end(), [](const auto& x) { return x.name == "tap"; }));
}

// The results' buttons, each only once the first 1.6 s are over; a press off
// them does nothing.
TEST(ArenaHudResults, TheButtonsAnswerAfterTheDeafTime) {
  struct Case {
    const char* what;
    double age;
    Rect (ArenaHud::*button)() const;  // null: a press off the buttons
    int again, lobby;
    bool shared;
  };
  // The ages lie on either side of 1.6 s, and each button is tried on both, so a button that skips
  // the wait would show up.
  const Case cases[] = {
      {"Play again too early", 1.5, &ArenaHud::_again_rect, 0, 0, false},
      {"Lobby too early", 1.5, &ArenaHud::_lobby_rect, 0, 0, false},
      {"share too early", 1.5, &ArenaHud::_share_rect, 0, 0, false},
      {"Play again", 1.7, &ArenaHud::_again_rect, 1, 0, false},
      {"Lobby", 1.7, &ArenaHud::_lobby_rect, 0, 1, false},
      {"share", 1.7, &ArenaHud::_share_rect, 0, 0, true},
      {"off the buttons", 1.7, nullptr, 0, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ShareCard::clear_cache();
    // Stands in for the real drawing with a tiny blank picture. The hook is shared by the whole
    // program, so it is taken out again at the end of the round.
    ShareCard::render_with = [](const Json&) { return Image(8, 8, 3); };
    Touch t("gems");
    ASSERT_TRUE(t.to_play());
    const std::filesystem::path dir = t.h.sandbox.dir / "pictures";
    std::filesystem::create_directories(dir);
    // Shared pictures go to a folder of this round's own, which is what makes counting its files
    // meaningful.
    t.h.sandbox.device->pictures = dir;
    int again = 0;
    t.h.av->play_again.connect([&] { ++again; });
    ArenaHud& hud = *t.hud;
    // Both sticks are held when the battle ends. Had they survived it, the fingers would go on
    // steering and aiming under the result.
    hud._down(1, {200, 500});
    hud._down(2, {1000, 500});
    hud.finished(t.h.av->my_team);
    EXPECT_EQ(hud._joy_touch, -1) << "the result drops both sticks";
    EXPECT_EQ(hud._aim_touch, -1);
    t.h.av->phase = "over";
    ASSERT_TRUE(hud._share_ok()) << "a gems win may be shared";
    // Set directly, so the age is exact and does not depend on how long the steps before it took.
    hud._result_age = k.age;
    // The held fingers and the end of the battle may have made sounds of their own, which must not
    // be counted as the button's.
    t.h.fb->sounds.clear();
    t.h.fb->feels.clear();
    hud._down(3, k.button ? (hud.*k.button)().center() : Vec2{640.0f, 300.0f});
    hud._up(3);
    EXPECT_EQ(again, k.again);
    EXPECT_EQ(t.left, k.lobby);
    EXPECT_EQ(ShareCard::sharing(), k.shared);
    EXPECT_EQ(taps(*t.h.fb), k.again + k.lobby + int(k.shared));
    EXPECT_EQ(t.h.fb->feels.size(), size_t(k.again)) << "Play again also taps the hand";
    if (k.shared) {
      // Sharing goes on over several frames. The loop stops as soon as it is done and gives up
      // after 120 steps.
      for (int i = 0; i < 120 && ShareCard::sharing(); ++i) t.h.run(1);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "one picture delivered";
    }
    ShareCard::render_with = nullptr;
    ShareCard::clear_cache();
    ShareCard::hush();
  }
}

// The share card is made once the deaf time is over, and only for a result
// that may be shared.
TEST(ArenaHudResults, TheShareCardIsPreparedPastTheDeafTime) {
  // Its destructor runs however the test is left, a failed assertion included, so the drawing hook
  // and the cached card never reach the next test.
  struct Reset {
    ~Reset() {
      ShareCard::render_with = nullptr;
      ShareCard::clear_cache();
    }
  } reset;
  for (const bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "lost");
    ShareCard::clear_cache();
    ShareCard::render_with = [](const Json&) { return Image(8, 8, 3); };
    Touch t("gems");
    ASSERT_TRUE(t.to_play());
    ArenaHud& hud = *t.hud;
    // Teams are 0 and 1, so 1 - my_team is the other side and the battle counts as lost.
    hud.finished(won ? t.h.av->my_team : 1 - t.h.av->my_team);
    t.h.av->phase = "over";
    // Stays 0.2 s short of the 1.6, which leaves room for the ten steps that follow, since they
    // age the result as well.
    hud.update(1.4);
    t.h.run(10);  // the screen ages the result too
    EXPECT_EQ(ShareCard::cached_key(), "") << "nothing before 1.6 s";
    hud.update(0.2);
    t.h.run(10);
    // For a win the cached card must be the one made from this very result. A lost battle may not
    // be shared, so nothing is cached however long it waits.
    EXPECT_EQ(ShareCard::cached_key(), won ? ShareCard::cache_key(hud._share_data()) : std::string());
  }
}

// Watch mode: backing the watched knight once while the battle goes on, the
// next knight, and back to the results.
TEST(ArenaHudResults, WatchingBacksAKnightOnceAndGoesBack) {
  Touch t("last");
  ASSERT_TRUE(t.to_play());
  ArenaView& av = *t.h.av;
  ArenaHud& hud = *t.hud;
  // Sets up a player who is out in twelfth place while the others fight on, the state in which
  // watching is offered.
  t.me().alive = false;
  t.me().place = 12;
  av.place = 12;
  av.phase = "over";
  hud.finished(-1);
  hud._result_age = 1.7;
  ASSERT_TRUE(hud._can_watch());
  hud._down(1, hud._watch_rect().center());
  hud._up(1);
  ASSERT_TRUE(hud.watching());
  // Makes sure that some knight is being watched, since there must be one to back.
  av.watch_next();
  const int watched = av._watch;
  ASSERT_GE(watched, 0);
  t.h.fb->buzzes.clear();
  hud._down(2, hud._champ_rect().center());
  hud._up(2);
  EXPECT_EQ(av.backed, watched);
  EXPECT_EQ(t.h.fb->buzzes, std::vector<int>{30});
  // Moves on to the next knight, so that a second backing, if it were let through, would show as a
  // changed number.
  av.watch_next();
  hud._down(3, hud._champ_rect().center());
  hud._up(3);
  EXPECT_EQ(av.backed, watched) << "one knight backed per battle";
  // The second of the watch mode's buttons leads back to the results and not to the menu, so left
  // stays 0.
  hud._down(4, hud._watch_rects()[1].center());
  hud._up(4);
  EXPECT_FALSE(hud.watching());
  EXPECT_EQ(t.left, 0);
}

TEST(ArenaHudKeys, KeysByPlaceOnlyInPlayAndNoRepeats) {
  Touch t("gems");
  ASSERT_TRUE(t.h.run_to_phase("count"));
  ArenaHud& hud = *t.hud;
  Input in;
  // Sends one event in a frame of its own. The frame has to begin after the push, so that the
  // event belongs to it when the layer reads the input.
  auto send = [&](int key, bool down, bool repeat = false) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    e.key = key;
    e.repeat = repeat;
    in.push(e);
    in.begin_frame();
    hud.input(in);
  };
  send(key::Space, true);
  send(key::Space, false);
  EXPECT_EQ(hud._press.count("attack"), 0u) << "keys wait for play";
  ASSERT_TRUE(t.to_play());
  t.h.av->brawl->_asks.clear();
  send(key::Space, true);
  // The last argument marks the event as the system's automatic repeat of a held key.
  send(key::Space, true, true);
  EXPECT_EQ(t.asks().size(), 1u) << "a held key does not repeat the strike";
  send(key::Space, false);
  // Both shifts and both ctrls roll.
  for (int k : {key::LShift, 0x400000E5, key::LCtrl, 0x400000E4}) {
    // The mark from the key before would still be there, so it is removed to let each key prove
    // itself.
    hud._press.erase("roll");
    send(k, true);
    send(k, false);
    EXPECT_EQ(hud._press.count("roll"), 1u) << k;
  }
  // W and D together: diagonal, length 1; a held finger wins over the keys.
  send('w', true);
  send('d', true);
  // Held keys are turned into a direction by update(), not by the event, so a frame has to pass
  // first.
  hud.update(1.0 / 60.0);
  // Up and right would add to a length of 1.41. It is cut to 1, about 0.71 on each axis, so that
  // walking diagonally is no faster.
  EXPECT_NEAR(hud.move_dir().length(), 1.0f, 1e-5);
  EXPECT_NEAR(hud.move_dir().x, -hud.move_dir().y, 1e-5);
  hud._down(6, {300, 500});
  hud._move(6, {300, 548});
  hud.update(1.0 / 60.0);
  // The finger is 48 below its press, half the radius, and W and D are still held. The wish is the
  // finger's alone, not a sum of the two.
  EXPECT_NEAR(hud.move_dir().y, 0.5f, 1e-4);
  hud._up(6);
  send('w', false);
  send('d', false);
  hud.update(1.0 / 60.0);
  EXPECT_EQ(hud.move_dir().length(), 0.0f);
}

TEST(ArenaHudKeys, RawEventsMapFingersAndTheMouseAndWaitForTheCover) {
  Touch t("gems");
  ASSERT_TRUE(t.to_play());
  ArenaHud& hud = *t.hud;
  Input in;
  // A switch for the whole program, so it is turned off again before anything is checked.
  Transition::busy = true;
  in.inject_touch(InputEvent::Kind::TouchDown, 0, {300, 500});
  in.begin_frame();
  hud.input(in);
  Transition::busy = false;
  EXPECT_EQ(hud._joy_touch, -1) << "nothing while the cover runs";
  // The same finger presses again: the press made under the cover was dropped and not kept for
  // later.
  in.inject_touch(InputEvent::Kind::TouchDown, 0, {300, 500});
  in.inject_touch(InputEvent::Kind::TouchMove, 0, {500, 500});
  InputEvent m;
  m.kind = InputEvent::Kind::MouseDown;
  m.id = 1;
  m.pos = {1000, 400};
  in.push(m);
  in.begin_frame();
  hud.input(in);
  EXPECT_NE(hud._joy_touch, -1);
  EXPECT_NEAR(hud.move_dir().x, 1.0f, 1e-4);
  EXPECT_EQ(hud.aiming(), "attack") << "the left button is a finger";
  // A mouse button and a touch may carry the same number. They must end up as different fingers,
  // or one would take over the other's stick.
  EXPECT_NE(hud._aim_touch, hud._joy_touch);
}

}  // namespace
}  // namespace qv
