// The arena touch check: real touches on the arena screen's heads-up layer,
// from the fighter pick to the tool button, each followed by a verdict line.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/app.hpp"
#include "app/dev/dev.hpp"
#include "core/format.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "core/rng.hpp"
#include "game/profile.hpp"
#include "sim/brawl.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/arena/arena_view.hpp"

namespace qv::dev {

namespace {

constexpr const char* kTag = "TOUCHTEST";

// Fingers by what they press.
constexpr int PICK = 0, STICK = 0, ATTACK = 1, SUPER = 2, SUPER_AGAIN = 3, ROLL = 4, WORDS = 5, TOOL = 6;

// The saved oath as the check found it, put back once: when the battle has
// sworn the hero, or on whichever path ends the check first (the pick
// screen's fight button writes it in every mode).
class OathBack {
 public:
  // An absent key, a stored empty string and profile data that is no object all come out as an
  // empty string here, and put() answers an empty string by erasing the key.
  void take() {
    was_ = Profile::data.is_object() ? json_str(Profile::data, "arena_oath", "") : std::string();
    armed_ = true;
  }
  void put() {
    if (!armed_) return;
    // Disarmed before the work, so a second call returns at once. After the battle has sworn the
    // hero, both the put at the check's end and the one in the destructor find nothing left to do.
    armed_ = false;
    Json& d = Profile::data;
    if (!d.is_object()) d = Json::object();
    if (was_.empty())
      d.erase("arena_oath");
    else
      d["arena_oath"] = was_;
    // A save that fails is logged but adds no failed check, so it leaves the exit code as it was.
    if (!Profile::save()) log::line(kTag, "the oath put back could not be saved");
  }
  OathBack() = default;
  // A copy would carry its own armed flag and write the old oath a second time, perhaps after the
  // profile had changed again.
  OathBack(const OathBack&) = delete;
  OathBack& operator=(const OathBack&) = delete;
  // Covers the paths that leave the coroutine before an explicit put(). Until take() has run it
  // does nothing.
  ~OathBack() { put(); }

 private:
  std::string was_;
  bool armed_ = false;
};

Vec2 centre(const Rect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }

// Press and release go out with no frame between them, so callers wait a few frames afterwards
// before they read what the screen made of the tap.
void tap(Harness& h, int finger, Vec2 at) {
  h._touch(finger, at, true);
  h._touch(finger, at, false);
}

// Returns -1 when the list lacks the id. The match is exact, with no folding of case.
int index_of(std::string_view id, auto const& list) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == id) return int(i);
  return -1;
}

// Null covers a battle not yet made, a missing hero and a hero with no unit. The steps ask again
// after a wait instead of keeping the pointer across it, and a null turns their verdict false
// rather than being followed.
Brawl::Hero* shown(const ArenaView& v) {
  Brawl::Hero* me = v.brawl ? v.my_hero() : nullptr;
  return me && me->unit ? me : nullptr;
}

}  // namespace

// The steps run in order on one battle and lean on each other: the pick decides the hero, the
// landing puts him on the ground, and the later steps use the thumbs and buttons of that same
// match. A failed step doesn't stop the ones after it; the failures are summed into the exit code
// at the end.
Task arena_touch_check(Harness& h, std::shared_ptr<ArenaView> screen, std::string asked) {
  // A local, not the parameter: the screen is let go when the check ends,
  // not when the harness goes at the process's end.
  const std::shared_ptr<ArenaView> v = std::move(screen);
  OathBack oath_back;
  // A null screen and a layer of another type both end here as a null pointer, and the check then
  // closes with the same final line as a full run but exit code 1.
  auto* hud = dynamic_cast<ArenaHud*>(v ? v->ahud.get() : nullptr);
  if (!hud) {
    h._check(false, "the arena screen shows the game's own heads-up layer");
    h.line("ARENA TOUCH TEST DONE");
    h.quit(1);
    co_return;
  }
  // The reference stays good across the waits because v, in the same coroutine frame, holds a
  // share of the screen.
  ArenaView& av = *v;

  // 1.
  co_await h._wait(1.0);
  // 2. The plate naming the mode answers no press: the layer keeps the mode
  // the screen opened on.
  if (!asked.empty()) {
    tap(h, PICK, centre(hud->_mode_rect(index_of(asked, ArenaHud::MODES))));
    co_await h._frames(3);
    h._check(hud->_mode == asked, format("a tap on a tab chooses that way to play (%s)", hud->_mode));
  }
  // 3.
  tap(h, PICK, centre(hud->_card_rect(1)));
  co_await h._frames(3);
  h._check(hud->_pick == "rami", format("a tap on a fighter's card chooses him (%s)", hud->_pick));
  // 4.
  oath_back.take();
  // One name serves both ends of the proof: the tile tapped in the pick screen, and the oath the
  // hero carries once the battle exists.
  constexpr std::string_view WANTED = "hunter";
  // 5.
  if (hud->_mode != "gems") {
    tap(h, PICK, centre(hud->_oath_slot()));
    co_await h._frames(3);
    h._check(hud->_oath_open, "a tap on the oath's slot lays the ten oaths out");
    tap(h, PICK, centre(hud->_oath_tile(index_of(WANTED, Brawl::OATHS))));
    co_await h._frames(3);
    // Both halves matter: the oath must be the tapped one, and the sheet of oaths must have closed
    // by itself.
    h._check(hud->_oath == WANTED && !hud->_oath_open,
             format("a tap on an oath takes it and closes them (%s)", hud->_oath));
  }
  // 6.
  tap(h, PICK, centre(hud->_fight_rect()));
  co_await h._wait(0.3);
  h._check(av.brawl && av.hero_id == "rami" && av.phase == "intro",
           format("the green button enters the arena as him (%s)", av.phase));
  std::function<bool()> in_land = [&av] { return av.phase == "land"; };
  std::function<bool()> in_play = [&av] { return av.phase == "play"; };
  // 7.
  if (av.mode != "gems") {
    const Brawl::Hero* me = shown(av);
    h._check(me && me->oath == WANTED, format("sworn to the oath he chose (%s)", me ? me->oath : std::string()));
    // Put back as soon as the sworn hero has been looked at, so the player's own choice doesn't
    // wait on the rest of the match.
    oath_back.put();
    co_await h._until(in_land, 10.0);
    Vec2 chosen{ArenaView::NO_POINT, ArenaView::NO_POINT};
    if (av.brawl && av.brawl->springs.size() > 2) {
      const Rect r = hud->_land_map_rect();
      const float half = float(av.brawl->map.half);
      const Vec2 target = av.brawl->springs[2].c;
      // The world runs from -half to half on each axis and is stretched over the map's rectangle.
      // With half 40, a spring at x 10 and a map 400 wide, (10 + 40) / 80 is 0.625, so the tap
      // lands 250 from the left edge.
      const Vec2 at = Vec2{r.x, r.y} + Vec2{(target.x + half) / (2.0f * half) * r.w,
                                            (target.y + half) / (2.0f * half) * r.h};
      const Vec2 before = av.land_at;
      tap(h, PICK, at);
      co_await h._frames(3);
      // The tapped point taken back through the inverse mapping. The landing point must have
      // changed and lie within 1.5 of it, so a landing point that was there by default doesn't
      // pass.
      const Vec2 meant{(at.x - r.x) / r.w * 2.0f * half - half, (at.y - r.y) / r.h * 2.0f * half - half};
      const Vec2 now = av.land_at;
      h._check(av.phase == "land" && now != before && (now - meant).length() < 1.5f,
               format("on the landing map a tap chooses where to come down (%d, %d)", int(std::lround(now.x)),
                      int(std::lround(now.y))));
    } else {
      h._check(false, "on the landing map a tap chooses where to come down (the battle has no third spring)");
    }
    tap(h, PICK, centre(hud->_land_go_rect()));
    // Read right after the press, before a frame passes, so it is the point that was set when the
    // button was pressed.
    chosen = av.land_at;
    co_await h._wait(0.3);
    me = shown(av);
    h._check(av.phase == "play" && me && me->falling > 0.0, "the green button sends him down, falling");
    // The fall's whole length and a little more, counted on top of the 0.3 s already waited, so he
    // should be down by then. The stick is still untouched, so nothing has walked him off the
    // spot.
    co_await h._wait(Brawl::LAND_FALL + 0.3);
    me = shown(av);
    h._check(me && me->falling <= 0.0 && (me->unit->pos - chosen).length() < 0.3f, "and he lands where he chose");
  }
  // 8.
  co_await h._until(in_play, 10.0);
  h._check(av.phase == "play", "after the fly-in and 3-2-1 the match is on");
  // 9. The stick.
  {
    const Brawl::Hero* me = shown(av);
    const float x0 = me ? me->unit->pos.x : 0.0f;
    h._touch(STICK, {200.0f, 520.0f}, true);
    h._drag(STICK, {300.0f, 520.0f});
    co_await h._wait(1.0);
    me = shown(av);
    const float gained = me ? me->unit->pos.x - x0 : 0.0f;
    // Checks the layer and the battle together: the stick must read nearly full east, and the body
    // must really have gained ground in x. Without a hero the gain is 0 and the step fails.
    h._check(me && gained > 3.0f && hud->move_dir().x > 0.9f,
             format("the left thumb pulled east walks him east (%.1f m)", gained));
    h._touch(STICK, {300.0f, 520.0f}, false);
    co_await h._frames(3);
    h._check(hud->move_dir().x == 0.0f && hud->move_dir().y == 0.0f, "and let go, he stops");
  }
  // 10. The aimed attack.
  const Vec2 r{hud->size.x - 300.0f, 380.0f};
  {
    const Brawl::Hero* me = shown(av);
    const double ammo0 = me ? me->ammo : 0.0;
    h._touch(ATTACK, r, true);
    h._drag(ATTACK, r + Vec2{100.0f, 0.0f});
    co_await h._frames(4);
    // Read while the finger is still down, since the release below looses the shot and the aim is
    // over.
    const bool shown_aim = hud->aiming() == "attack" && hud->aim_vec().x > 0.8f && !av._aim_lanes.empty() &&
                           av._aim_lanes.front()->visible;
    h._touch(ATTACK, r + Vec2{100.0f, 0.0f}, false);
    co_await h._wait(0.25);
    me = shown(av);
    const double left = me ? me->ammo : 0.0;
    // Facing is an angle whose sine is the x part of the direction, as the roll step below uses
    // it, so east is a sine of 1. Within 0.2 of that allows about 37 degrees to either side. The
    // ammo is a fraction, so a drop of more than half a charge counts as one shot.
    h._check(shown_aim && me && ammo0 - left > 0.5 && std::abs(std::sin(me->unit->facing) - 1.0) < 0.2,
             format("the right thumb pulled east shows the arrows' lane, and let go looses them that way "
                    "(%.1f charges left)",
                    left));
  }
  // 11. The tapped attack.
  {
    co_await h._wait(0.6);
    const Brawl::Hero* me = shown(av);
    const double ammo0 = me ? me->ammo : 0.0;
    tap(h, ATTACK, r);
    co_await h._wait(0.2);
    me = shown(av);
    h._check(me && ammo0 - me->ammo > 0.5, "a tap with no pull strikes too");
  }
  // 12. The roll: a wall right ahead excuses a short one.
  {
    const Vec2 p = hud->_roll_at();
    const Brawl::Hero* me = shown(av);
    const Vec2 from = me ? me->unit->pos : Vec2{};
    bool open = me != nullptr;
    if (me) {
      const Vec2 ahead{float(std::sin(me->unit->facing)), float(std::cos(me->unit->facing))};
      // Eight probes half a metre apart, from 0.5 m to 4 m ahead, each with his own radius. One
      // solid probe clears the flag, and a short roll is then forgiven.
      for (int i = 1; i <= 8 && open; ++i)
        if (av.brawl->_solid(from + ahead * (0.5f * float(i)), me->unit->radius)) open = false;
    }
    tap(h, ROLL, p);
    co_await h._wait(0.45);
    me = shown(av);
    const float rolled = me ? (me->unit->pos - from).length() : 0.0f;
    tap(h, ROLL, p);
    co_await h._frames(3);
    me = shown(av);
    const auto said = hud->_refused.find("roll");
    // A button that was not refused has no entry, and 9.0 stands in as an age too old to pass. A
    // fresh refusal is about 0.2 s old after three frames of 1/15 s.
    const double no_age = said == hud->_refused.end() ? 9.0 : said->second;
    h._check(me && me->roll_cd > 0.0 && (rolled > 2.0f || !open) && no_age < 0.5,
             format("the roll button rolls him the way he faces (%.1f m); tapped again at once, it says no", rolled));
  }
  // 13. The super.
  {
    // The charge is filled by hand, so the step doesn't depend on how the fight has gone. Less
    // than 1.0 after the release then shows that it was spent.
    if (Brawl::Hero* me = shown(av)) me->power = 1.0;
    co_await h._frames(2);
    const Vec2 p = hud->_super_at();
    const Vec2 to = p + Vec2{90.0f, -20.0f};
    h._touch(SUPER, p, true);
    h._drag(SUPER, to);
    co_await h._frames(4);
    const bool aimed = hud->aiming() == "super" && av._aim_ring && av._aim_ring->visible;
    h._touch(SUPER, to, false);
    co_await h._wait(0.3);
    const Brawl::Hero* me = shown(av);
    h._check(aimed && me && me->power < 1.0,
             "the great power's button, full, pulled and let go: its ring is shown, and it is used");
    tap(h, SUPER_AGAIN, p);
    co_await h._frames(3);
    me = shown(av);
    const auto said = hud->_refused.find("super");
    const double no_age = said == hud->_refused.end() ? 9.0 : said->second;
    h._check(me && me->power < 1.0 && no_age < 0.5, "empty, the button says no");
  }
  // 14. The battle words.
  {
    tap(h, WORDS, hud->_emote_at());
    co_await h._frames(3);
    const bool offered = hud->_emote_open > 0.0;
    tap(h, WORDS, centre(hud->_emote_rect(1)));
    co_await h._frames(3);
    const auto said = hud->_says.find(av.player);
    const std::string word = said == hud->_says.end() ? std::string() : said->second.word;
    h._check(offered && said != hud->_says.end() && hud->_emote_open <= 0.0,
             format("the speech button offers words, and one tapped is said over his head (%s)", word));
  }
  // 15. The tool. He may walk onto another lying in the sand as he runs, so
  // the proof is the count of tools used and the horn's haste.
  if (av.mode != "gems") {
    int used0 = 0;
    if (Brawl::Hero* me = shown(av)) {
      me->tool = "horn";
      // The count before the tap, so tools used earlier in the match don't matter.
      used0 = me->tools_used;
    }
    co_await h._frames(2);
    tap(h, TOOL, hud->_tool_at());
    co_await h._frames(3);
    const Brawl::Hero* me = shown(av);
    h._check(me && me->tools_used == used0 + 1 && me->tool != "horn" && me->haste > 0.0,
             format("the tool's button uses the tool he carries (a war horn: he runs faster for %.1f s)",
                    me ? me->haste : 0.0));
  }
  // 16.
  oath_back.put();
  h.line("ARENA TOUCH TEST DONE");
  h.quit(h._ui_fail > 0 ? 1 : 0);
}

Task run_touchtest(App& app, Harness& h) {
  // The same battle on any machine, however slowly it draws: the seeds from
  // one number and frames of one length, so no bot or spot differs by load.
  Rng::unseeded().seed(4242);
  // At this step a wait of three frames is 0.2 s of game time on every machine.
  h.fixed_step = 1.0 / 15.0;
  // The check reads the layout and the taps' answers, never pixels.
  lowest_quality();
  auto av = std::make_shared<ArenaView>();
  // With --pick the view keeps the hero it was built with; otherwise --hero names him, and Rami is
  // the fallback.
  if (!app._has("--pick")) {
    const std::string hero = app._arg_value("--hero");
    av->hero_id = hero.empty() ? std::string("rami") : hero;
  }
  const std::string asked = app._arg_value("--mode");
  // Anything but "last" and "duo" plays the Gem Mine, while the check still gets the word as
  // typed: an empty one skips the tab step.
  av->mode = asked == "last" || asked == "duo" ? asked : std::string("gems");
  if (av->mode == "gems") av->arena = "arena";
  av->demo = false;
  app._swap(av);
  Task check = arena_touch_check(h, av, asked);
  co_await check;
}

}  // namespace qv::dev
