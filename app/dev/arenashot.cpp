// --arenashot=<file>: one picture of the arena screen in a state the flags
// ask for. A real arena screen is set from the set-up flags and added without
// a transition; bots play while the steps below force the battle, the
// heads-up layer and the camera, each step skipped when its flag is absent or
// its condition fails; then the shot is saved and the run quits.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/dev/dev.hpp"
#include "app/dev/probe.hpp"
#include "app/dev/scenes.hpp"
#include "core/files.hpp"
#include "core/format.hpp"
#include "core/log.hpp"
#include "core/qmath.hpp"
#include "core/rng.hpp"
#include "game/arena_rank.hpp"
#include "game/league.hpp"
#include "game/profile.hpp"
#include "game/streak.hpp"
#include "game/style_rules.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/scene/node.hpp"
#include "sim/brawl_bot.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/share_card.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/arena/arena_view.hpp"
#include "view/art/fx.hpp"
#include "view/battle/hud.hpp"
#include "view/art/ko_fx.hpp"

namespace qv::dev {

// Stages an arena battle by editing the live objects of the screen and its battle, in one
// coroutine whose steps run in a fixed order. Style items and levels go into the profile first,
// then the screen is built and swapped in, and four groups of scenes follow with smaller steps
// between them. The battle keeps running at each co_await, so the steps share it through a small
// accessor that looks it up anew. Later steps can overwrite what earlier ones left, such as the
// camera focus. The picture is taken last, so what it shows is the sum of the flags given.
void _wear_style(std::string_view ids);  // app/dev/lobby.cpp

namespace {

namespace sc = scenes;
using Hero = Brawl::Hero;

constexpr const char* kTag = "DEV";

void say(Harness& h, const std::string& s) { h.line(s); }

const char* tf(bool v) { return v ? "true" : "false"; }

// Joins the values for a log line: two values give "[true, false]" and an empty vector gives "[]".
std::string bools(const std::vector<bool>& v) {
  std::string out = "[";
  for (size_t i = 0; i < v.size(); ++i) out += std::string(i ? ", " : "") + tf(v[i]);
  return out + "]";
}

// The screen while it is the root's (null once it is gone).
struct Scene {
  // Nothing but the app is held, so a call made after a co_await sees the screen as it is then.
  // Pointers got from these accessors before a wait may be stale after it, which is why the steps
  // ask again.
  App& app;
  ArenaView* av() const { return app._arena(); }
  Brawl* b() const {
    ArenaView* v = av();
    return v ? v->brawl : nullptr;
  }
  bool battle() const { return b() != nullptr; }
  Hero* me() const {
    ArenaView* v = av();
    return v && v->brawl ? v->my_hero() : nullptr;
  }
  // Checks the unit as well as the life flag, so a caller that has tested this can use me()->unit
  // without a test of its own, until the next wait.
  bool me_alive() const {
    const Hero* h = me();
    return h && h->alive && h->unit;
  }
  // The cast gives null when the screen's layer is of another type, so callers must test the
  // result even while a screen is up.
  ArenaHud* hud() const {
    ArenaView* v = av();
    return v ? dynamic_cast<ArenaHud*>(v->ahud.get()) : nullptr;
  }
  bool last() const {
    ArenaView* v = av();
    return v && v->mode == "last";
  }
  bool pairs() const {
    const Brawl* br = b();
    return br && br->duo;
  }
  BrawlBots* bots() const {
    ArenaView* v = av();
    return v ? v->_abots.get() : nullptr;
  }
  void drop_bot(int idx) const { sc::remove_bot(bots(), idx); }
  // Both movement vectors are cleared along with the position; otherwise a walk begun before the
  // move would carry the hero off the staged spot. A caller that wants the hero moving sets move
  // after this call.
  void stand(Hero& h, Vec2 at) const {
    if (!h.unit) return;
    h.unit->pos = at;
    h.walk = Vec2{};
    h.move = Vec2{};
  }
};

// Every frame, while the screen's battle is not over, the shown hero stays whole.
void keep_safe_loop(App& app) {
  // The function lives on the heap because it has to hand itself to the next timer after this call
  // has returned.
  auto step = std::make_shared<std::function<void()>>();
  std::weak_ptr<int> alive = app._glue_alive;
  // The closure keeps a weak copy of its own pointer. A shared one would make the function own
  // itself, and it would not be freed when the loop ends.
  std::weak_ptr<std::function<void()>> weak = step;
  *step = [&app, alive, weak] {
    // The token is tested before the app reference is touched, since a timer may fire after the
    // app's glue is gone.
    if (alive.expired()) return;
    ArenaView* av = app._arena();
    // Returning here sets no further timer, so the loop is over for good: a battle begun later
    // needs a new call.
    if (!av || !av->brawl || av->brawl->over) return;
    keep_safe(*av);
    // The next frame's timer holds the loop; it ends when none is set.
    if (auto again = weak.lock()) app._after(0.0, [again] { (*again)(); });
  };
  app._after(0.0, [step] { (*step)(); });
}

std::string value(App& app, std::string_view flag) { return app._arg_value(flag); }

// An absent flag and one with an empty value both give the default, while an explicit "0" is
// passed on to the parser.
double num_or(App& app, std::string_view flag, double dflt) {
  const std::string v = app._arg_value(flag);
  return v.empty() ? dflt : sc::num(v);
}

// Declared ahead because the run below awaits them before their bodies appear. The second unnamed
// namespace further down is the same one, so these are the same functions. They take references,
// so the app and the harness must outlive the tasks.
Task run_scenes_early(App& app, Harness& h);
Task run_scenes_mid(App& app, Harness& h);
Task run_scenes_late(App& app, Harness& h);
Task run_scenes_last(App& app, Harness& h);

}  // namespace

// Builds the layer without attaching it. The caller has to add it to the same view it passes in,
// because the draw callback keeps a plain pointer to that view.
std::shared_ptr<Layer2D> arena_toast_layer(ArenaView& v) {
  auto over = std::make_shared<Layer2D>(11, "share_toast");  // above the heads-up layer's 10
  // The layer is the screen's child, so the screen outlives every draw.
  ArenaView* view = &v;
  over->on_draw = [view](Canvas& c) {
    const auto* hud = dynamic_cast<const ArenaHud*>(view->ahud.get());
    // Read again at each draw, so the toast goes away by itself once the heads-up layer's _result
    // changes from -2.
    if (!hud || hud->_result != -2) return;
    const Vec2 size = view->content;
    // During play the toast is centred 124 units from the top. In other phases it sits 100 above
    // the bottom, so at y = 620 on content 720 high.
    ShareCard::draw_toast(c, size, Vec2(size.x * 0.5f, view->phase == "play" ? 124.0f : size.y - 100.0f));
  };
  return over;
}

// The step numbers are labels, not the order of execution: 6 runs ahead of 3 because it replaces
// the whole staged run.
Task run_arenashot(App& app, Harness& h) {
  const std::string shot = app._arg_value("--arenashot");
  Scene s{app};
  // 1. Style items.
  if (const std::string w = value(app, "--wear"); !w.empty()) _wear_style(w);
  // Worn here so that the items are in place before the screen is built; step 21 reads the same
  // list again to play them one by one.
  if (const std::string w = value(app, "--stylefx"); !w.empty()) _wear_style(w);
  // 2. Levels.
  const sc::Setup set = sc::setup([&app](std::string_view f) { return app._arg_value(f); },
                                  [&app](std::string_view f) { return app._has(f); });
  if (set.level > 0) {
    // Data without a "v" entry is treated as no profile at all and is reset before the levels are
    // written into it.
    if (!Profile::data.is_object() || !Profile::data.contains("v")) Profile::reset();
    Json& fighters = Profile::data["fighters"];
    if (!fighters.is_object()) fighters = Json::object();
    for (std::string_view id : Brawl::ORDER) {
      // Indexing creates the entry when it is missing. For a fighter already present only the
      // level is replaced, and its other fields stay.
      Json& f = fighters[std::string(id)];
      if (!f.is_object()) f = Json::object();
      f["level"] = set.level;
    }
  }
  // 6. The touch check runs instead of the staged steps, on a screen of its
  // own that no bot plays (its taps drive the shown hero).
  if (app._has("--touchtest")) {
    Task check = run_touchtest(app, h);
    co_await check;
    // Leaves without saving a picture and without the quit call at the end; the run ends because
    // the routine does.
    co_return;
  }
  picture_run(h);
  // 3. The screen, set before it is added.
  auto av = std::make_shared<ArenaView>();
  av->hero_id = set.hero_id;
  av->mode = set.mode;
  av->arena = set.arena;
  av->demo = set.demo;
  av->star = set.star;
  av->mood_ask = set.mood_ask;
  av->mood_at = set.mood_at;
  av->flood_ask = set.flood_ask;
  av->twist_ask = set.twist_ask;
  av->chosen = set.chosen;
  av->speed = set.speed;
  if (const std::string d = value(app, "--day"); !d.empty()) {
    // The number is not used afterwards. The call serves to test the text, and a date it refuses
    // leaves the day as it was.
    int64_t n = 0;
    if (ArenaRank::day_number(d, &n))
      ArenaRank::fake_day = d;
    else
      log::line(kTag, "--day wants a date like 2026-03-07, not \"" + d.substr(0, 40) + "\"");
  }
  app._arena_wire(*av);
  // Has to come after the wiring, so that an address set there does not survive, and before the
  // swap, which can start the battle.
  av->net_url.clear();
  // 4. Added at once: with a hero the battle begins now.
  app._swap(av);
  // 5.
  if (const std::string v = value(app, "--played"); !v.empty()) Profile::data["arena_played"] = int64_t(sc::num(v));
  if (const std::string v = value(app, "--seed"); !v.empty()) {
    // Going through a signed integer gives a negative seed a defined value: -1 becomes
    // 18446744073709551615. The seed takes hold from here on, after the screen has been added.
    const auto n = uint64_t(int64_t(sc::num(v)));
    Rng::unseeded().seed(n);
    if (ArenaView* v2 = s.av()) v2->_rng.seed(n);
  }
  // 7. The pick screen.
  if (!s.battle()) {
    if (ArenaHud* hud = s.hud()) {
      // Needs --mode as well as --pick; with --pick alone the heads-up layer keeps the mode it
      // chose for itself.
      if (app._has("--pick") && !value(app, "--mode").empty()) hud->_mode = s.av()->mode;
      if (app._has("--allopen")) {
        hud->all_open = true;
        if (const std::string hero = value(app, "--hero"); !hero.empty()) hud->_pick = hero;
      }
      if (app._has("--oaths")) {
        hud->_mode = "last";
        hud->_oath_open = true;
        hud->_press["oaths"] = 0.0;
      }
    }
  }
  // 8. Straight to the landing.
  if (app._has("--drop") && s.battle()) {
    // Polls 400 times at 0.05 s, so it gives up after about 20 s. The steps after it run in that
    // case too, whatever phase the screen is in.
    for (int i = 0; i < 400; ++i) {
      if (!s.av() || s.av()->phase == "land") break;
      co_await h._wait(0.05);
    }
    co_await h._wait(0.4);
    if (ArenaView* v = s.av()) v->land_ready();
  }
  // 9.
  if (app._has("--safe") && s.battle()) keep_safe_loop(app);
  // 10.
  if (const std::string k = value(app, "--dark"); !k.empty())
    if (Brawl* b = s.b()) b->dark_ask = sc::num(k);
  // 11.
  co_await h._wait(num_or(app, "--at", 14.0));
  // 12.
  co_await run_scenes_early(app, h);
  // 13. Dusk falling.
  if (const std::string d = value(app, "--dusk"); !d.empty() && s.battle()) {
    const double len = sc::num(d);
    const double from = h.clock();
    while (s.battle() && h.clock() - from < len) {
      // The share of the dusk that has passed: with --dusk=8, two seconds in gives 0.25. A length
      // of zero does not enter the loop at all, and the full value is set below it, which also
      // covers a last frame that stopped short of 1.
      s.b()->dark_ask = len > 0.0 ? std::clamp((h.clock() - from) / len, 0.0, 1.0) : 1.0;
      co_await h._frames(1);
    }
    if (ArenaView* v = s.av(); v && v->brawl) {
      v->brawl->dark_ask = 1.0;
      v->ahud->banner(std::string(T::t("ar_night")), Color::rgb(0xBFD0FF));
      if (v->feedback) v->feedback->play("arena_night", -2.0f, 0.05);
      v->_later.push_back({0.0, "lk_night"});
    }
    co_await h._wait(6.0);
  }
  // 14. Aiming, by the fingers a player would use on the button.
  if (const std::string kind = value(app, "--aim"); (kind == "attack" || kind == "super") && s.battle()) {
    ArenaView* v = s.av();
    v->demo = false;
    if (Hero* me = s.me()) {
      // The charge is filled up first, so that the super can be aimed as well as the attack.
      me->power = me->kit.charge;
      me->move = Vec2{};
      if (me->alive && me->unit) me->unit->pos = Vec2{-11.0f, -1.5f};
    }
    if (ArenaHud* hud = s.hud()) {
      const Vec2 origin = kind == "attack" ? hud->_attack_at() : hud->_super_at();
      // The finger goes down, one frame passes so that the press is handled, and only then is it
      // dragged 100 right and 12 down. It is not lifted in this step, so the aim is still held
      // when the later steps run.
      h._touch(7, origin, true);
      co_await h._frames(1);
      h._drag(7, origin + Vec2{100.0f, 12.0f});
    }
    co_await h._wait(0.7);
  }
  // 15.
  co_await run_scenes_mid(app, h);
  // 16. A paid result with its league and streak notes.
  if (app._has("--paid") && s.battle()) {
    ArenaView* v = s.av();
    // Put in place before step 18, so that the payment and its notes are there when --end or --win
    // finishes the battle.
    v->paid = Json{{"trophies", v->mode == "gems" ? 8 : 6}, {"coins", 41}, {"cards", 4}, {"streak", 2},
                   {"bonus", 0.1},   {"mode", v->mode}};
    League::fake(2, 7, 180);
    Streak::fake(4, true, 1);
    Hud::league_test = true;
  }
  // 17. A match-server address where nothing listens: the ranked look.
  if (app._has("--rankedpick") && !s.battle())
    if (ArenaView* v = s.av()) v->net_url = "ws://127.0.0.1:1";
  // 18.
  co_await run_scenes_late(app, h);
  // 19. The storm's edge.
  if (const std::string way = value(app, "--look"); !way.empty() && s.battle()) {
    // Any value other than s, e or w looks north, towards negative y.
    const Vec2 dir = way == "s" ? Vec2{0.0f, 1.0f} : way == "e" ? Vec2{1.0f, 0.0f} : way == "w" ? Vec2{-1.0f, 0.0f}
                                                                                          : Vec2{0.0f, -1.0f};
    Brawl* b = s.b();
    // Aims 7 inside the storm's edge: with a half width of 20 the focus lies 13 from the storm's
    // centre, so both sides of the edge can be in view.
    s.av()->debug_focus = b->storm_c + dir * float(b->storm_half - 7.0);
    co_await h._wait(0.8);
    if (app._has("--bolt") && s.battle()) {
      Brawl* b2 = s.b();
      // The bolt falls 1.5 beyond the edge and 4 to the side. Swapping the components of dir gives
      // a perpendicular because dir lies on an axis: (1, 0) becomes (0, 1).
      s.av()->_storm_bolt(b2->storm_c + dir * float(b2->storm_half + 1.5) + Vec2{dir.y, dir.x} * 4.0f);
      co_await h._wait(0.12);
    }
  }
  // 20. Effects in a row beside the shown hero, an unknown name keeping its slot.
  if (const std::string fx = value(app, "--fx"); !fx.empty() && s.battle() && s.me() && s.me()->unit && s.av()->fx) {
    ArenaView* v = s.av();
    const Vec2 p2 = s.me()->unit->pos;
    // Battle positions are flat: their y becomes z in the 3D scene, and the scene's own y is
    // height.
    const glm::vec3 at{p2.x, 0.0f, p2.y};
    const std::vector<std::string> names = sc::list(fx);
    for (size_t k = 0; k < names.size(); ++k) {
      const glm::vec3 p = sc::fx_point(at, int(k));
      const std::string& n = names[k];
      if (n == "shock")
        v->fx->shock(p, 2.3f);
      else if (n == "blast")
        v->fx->blast(p, 2.6f);
      else if (n == "bolt")
        v->fx->bolt(p, 9.0f);
      else if (n == "firework")
        v->fx->firework(p + glm::vec3(0.0f, 6.0f, 0.0f), 2.0f, Color::rgb(0xFF5A6E));
      else if (n == "dust")
        v->fx->dust(p, 2.0f);
      else if (n == "flash")
        v->fx->flash(p + glm::vec3(0.0f, 1.0f, 0.0f), 3.0f);
      else if (n == "shaft")
        v->fx->shaft(p, 9.0f, Color::rgb(0xFFD060));
    }
    co_await h._wait(num_or(app, "--fxwait", 0.12));
  }
  // 21. Worn style items shown one by one.
  if (const std::string ids = value(app, "--stylefx"); !ids.empty() && s.battle() && s.me_alive()) {
    keep_safe_loop(app);
    Hero* me = s.me();
    s.drop_bot(me->idx);
    // Moved into the open first, since the rolls for trail items need free ground on both sides.
    s.stand(*me, s.b()->_open_place(me->unit->pos, 5.0, {}, 0.0));
    co_await h._wait(0.3);
    // Three rounds when the flag is absent; --cycles=0 skips the items altogether.
    const int cycles = value(app, "--cycles").empty() ? 3 : int(sc::num(value(app, "--cycles")));
    std::vector<std::string> list;
    for (std::string& id : sc::list(ids))
      if (!id.empty()) list.push_back(std::move(id));
    float way = 1.0f;
    for (int c = 0; c < cycles; ++c) {
      for (size_t i = 0; i < list.size(); ++i) {
        const std::string& id = list[i];
        const std::string_view kind = StyleRules::kind_of(id);
        ArenaView* v = s.av();
        Hero* m = s.me();
        // Leaves the inner loop only, so the next round looks for the screen and the hero again.
        if (!v || !m || !m->unit) break;
        if (kind == "ko") {
          KoFx::play(v->fx.get(), v->sparks.get(), glm::vec3(m->unit->pos.x + 2.6f, 0.0f, m->unit->pos.y - 1.2f),
                     id, true);
        } else if (kind == "trail") {
          // A roll can be refused, so it is tried once a frame until it is accepted, for at most
          // 60 frames. The item's wait below follows even if no roll came about.
          for (int t = 0; t < 60; ++t) {
            Brawl* b = s.b();
            if (!b || b->over || !s.me() || b->roll(s.me()->idx, Vec2{way, 0.0f})) break;
            co_await h._frames(1);
          }
          // The direction flips after each trail item, so the hero rolls back and forth around one
          // place instead of drifting away across the yard.
          way = -way;
        }
        // True for one item in the whole run: with 2 items and 3 rounds, when c is 2 and i is 1.
        // That item waits --fxat seconds in place of 1.5, so the picture can catch its effect at a
        // chosen age.
        const bool very_last = c == cycles - 1 && i + 1 == list.size();
        co_await h._wait(very_last && !value(app, "--fxat").empty() ? sc::num(value(app, "--fxat")) : 1.5);
        int lit = 0, dull = 0;
        if (ArenaView* v2 = s.av(); v2 && v2->fx) {
          lit = v2->fx->glow ? v2->fx->glow->n : 0;
          dull = v2->fx->dull ? v2->fx->dull->n : 0;
        }
        say(h, format("stylefx %s: bits now %d lit, %d dull", id, lit, dull));
      }
    }
  }
  // 22.
  co_await run_scenes_last(app, h);
  // 23.
  if (const std::string l = value(app, "--linger"); !l.empty()) co_await h._wait(sc::num(l));
  // 24.
  if (Vec2 f; sc::point(value(app, "--focus"), &f) && s.battle()) {
    // Placed after the scene groups so that it wins over a focus left by --look, --bush or
    // --vanfilm. The camera target is set along with the focus, and 20 frames pass for the view to
    // settle.
    s.av()->debug_focus = f;
    s.av()->cam_target = glm::vec3(f.x, 0.6f, f.y);
    co_await h._frames(20);
  }
  // 25.
  if (app._has("--nohud") && s.battle())
    if (s.av()->layer) s.av()->layer->visible = false;
  // 26. The held cinematic camera.
  if (const std::string p = value(app, "--pitch"); !p.empty() && s.av()) {
    ArenaView* v = s.av();
    v->_cine_held = true;
    v->cine_pitch = sc::num(p);
    // The yaw is given in degrees and turned into radians, so 90 becomes about 1.57; the pitch is
    // handed on as it was typed.
    v->cine_yaw = sc::num(value(app, "--yaw")) * m::PI / 180.0;
    v->cine_dist = value(app, "--dist").empty() ? -1.0 : sc::num(value(app, "--dist"));
    // Pushes the far plane out so that a distant camera does not clip the yard: a distance of 300
    // needs at least 460. A plane that is already farther is kept.
    if (v->cam) v->cam->far = std::max(double(v->cam->far), v->cine_dist + 160.0);
    co_await h._frames(3);
  }
  // 27. The screen draws the toast over its results only (where sharing is
  // offered); over play or the pick a layer of the mode's own draws it.
  if (app._has("--sharetoast")) {
    const std::string path = (files::pictures_dir() / "talvek_2026-11-22_18-30-00.png").string();
    ShareCard::say(T::t("share_saved"), path);
    if (ArenaView* v = s.av()) v->add_child(arena_toast_layer(*v));
    co_await h._wait(0.8);
  }
  // 28.
  // The run ends when the routine does, so it stays suspended while the game runs on.
  if (app._has("--stay")) {
    // The condition stays false and the outer loop starts the wait again if its limit runs out.
    // Nothing below is reached, so no picture is saved with this flag.
    const std::function<bool()> never = [] { return false; };
    while (true) co_await h._until(never, 1e9);
  }
  // 29.
  if (s.battle() && s.last())
    if (const Hero* me = s.me()) {
      // A hero still standing has lasted until now, so the battle's clock is used; for a fallen
      // one it is the time kept in survived.
      const double lasted = me->alive ? s.b()->time : me->survived;
      say(h, format("arenashot: the shown hero %s, place %d, lasted %.0f s, knockouts %d", me->def_id,
                         s.av()->place, lasted, me->kos));
    }
  // 30.
  co_await h._save(shot);
  // Comes after the awaited save, since quitting sooner could end the run before the picture is
  // written.
  h.quit(0);
}

namespace {

// Vendetta, avenge, down and second.
Task run_scenes_early(App& app, Harness& h) {
  Scene s{app};
  if ((app._has("--vendetta") || app._has("--avenge")) && s.battle() && s.me_alive()) {
    ArenaView* v = s.av();
    Brawl& b = *s.b();
    Hero& me = *s.me();
    // The demo play and the hero's bot are both switched off before the knock-out, so neither of
    // them steers the shown hero while the picture is staged.
    v->demo = false;
    s.drop_bot(me.idx);
    Hero* foe = sc::nearest(b, me, [&b](const Hero& k) { return sc::fighting(b, k, -1); });
    sc::knock_out(b, me, sc::KO, foe, false);
    co_await h._wait(num_or(app, "--wait", 2.2));
    if (app._has("--avenge") && foe && s.battle()) {
      Brawl& b2 = *s.b();
      Hero* other = nullptr;
      // There is no break, so the last living knight in the list that is not the foe gets the
      // credit; if there is none, other stays null.
      for (const Brawl::HeroRef& k : b2.knights)
        if (k && k.get() != foe && k->alive && k->unit) other = k.get();
      sc::knock_out(b2, *foe, sc::KO, other, false);
      // Waits out the return delay and the fall, with 0.4 s to spare, so the bot added next gets a
      // hero that is back on the ground.
      co_await h._wait(Brawl::RETURN_WAIT + Brawl::LAND_FALL + 0.4);
      if (ArenaView* v2 = s.av(); v2 && v2->_abots && v2->brawl) {
        v2->_abots->add(v2->player, 5, 0.95);
        v2->demo = true;
      }
      co_await h._wait(num_or(app, "--wait2", 2.4));
    }
  }
  if (const std::string who_v = value(app, "--down"); !who_v.empty() && s.battle() && s.pairs()) {
    const int who = who_v == "mate" ? s.av()->mate() : s.av()->player;
    // Partners sit in neighbouring seats, an even one and the odd one after it, so flipping the
    // lowest bit gives the other: 4 and 5 map to each other.
    const int partner = who ^ 1;
    // Holds on for up to 10 s until both partners are up and on the ground, so that the knock-out
    // does not hit one who is still falling in or already down.
    for (int i = 0; i < 200; ++i) {
      Brawl* b = s.b();
      Hero* a = b ? b->hero(who) : nullptr;
      Hero* p = b ? b->hero(partner) : nullptr;
      if (!a || !p || (Brawl::up(*a) && Brawl::up(*p) && !Brawl::airborne(*a) && !Brawl::airborne(*p))) break;
      co_await h._wait(0.05);
    }
    Brawl* b = s.b();
    Hero* a = b ? b->hero(who) : nullptr;
    Hero* p = b ? b->hero(partner) : nullptr;
    if (a && p && a->unit && p->unit) {
      a->unit->pos = sc::down_spot(p->unit->pos, a->unit->pos,
                                   [b](Vec2 q, double r) { return b->_solid(q, r); });
      Hero* foe = sc::nearest(*b, *a, [b, a](const Hero& k) { return k.alive && k.unit && !b->friends(a->team, k.team); });
      // The foe is credited only with --by=foe; otherwise the hero goes down with nobody named.
      sc::knock_out(*b, *a, sc::KO_BIG, value(app, "--by") == "foe" ? foe : nullptr, false);
      say(h, format("down: %s down %s, bleeds %.0f s", a->name, tf(a->down), b->bleed_left(who)));
      co_await h._wait(num_or(app, "--wait", 2.0));
      if (Brawl* b2 = s.b(); b2 && b2->hero(who) && b2->hero(partner))
        say(h, format("down after: down %s, lift %.2f, lifts %d", tf(b2->hero(who)->down),
                           b2->hero(who)->lift, b2->hero(partner)->lifts));
    }
  }
  if (app._has("--second") && s.battle() && s.pairs()) {
    Brawl& b = *s.b();
    // Halving the seat gives the pair: seats 4 and 5 are both pair 2.
    const int mine = s.av()->player / 2;
    int keep = -1;
    for (const Brawl::HeroRef& k : b.knights)
      if (k && k->alive && k->idx / 2 != mine) {
        keep = k->idx / 2;
        break;
      }
    // One rival pair is spared. The own pair is knocked out after the others, so it should finish
    // behind that single pair, in second place.
    for (const Brawl::HeroRef& k : b.knights)
      if (k && k->alive && k->idx / 2 != mine && k->idx / 2 != keep) sc::knock_out(b, *k, sc::KO_BIG, nullptr, true);
    co_await h._wait(0.6);
    if (Brawl* b2 = s.b()) {
      for (const int idx : {s.av()->mate(), s.av()->player})
        if (Hero* k = b2->hero(idx); k && k->alive) sc::knock_out(*b2, *k, sc::KO_BIG, nullptr, true);
      co_await h._wait(num_or(app, "--wait", 3.0));
      int pairs = 0;
      // Steps through the seats two at a time and counts a pair while at least one of its two
      // knights lives.
      if (Brawl* b3 = s.b())
        for (size_t i = 0; i + 1 < b3->knights.size(); i += 2)
          if ((b3->knights[i] && b3->knights[i]->alive) || (b3->knights[i + 1] && b3->knights[i + 1]->alive)) ++pairs;
      if (s.av()) say(h, format("second: place %d, pairs left %d", s.av()->place, pairs));
    }
  }
}

// Fight, wind or tools, the caravan, put, bush, sealed, the sand and hold.
Task run_scenes_mid(App& app, Harness& h) {
  Scene s{app};
  if (app._has("--fight") && s.battle() && s.me_alive()) {
    Brawl& b = *s.b();
    Hero& me = *s.me();
    std::vector<Hero*> foes;
    for (const Brawl::HeroRef& k : b.knights)
      if (k && k.get() != &me && sc::fighting(b, *k, me.team)) foes.push_back(k.get());
    // Sorted before anyone is moved, since the comparison reads live positions. Being stable, it
    // keeps seat order between foes at equal distance.
    std::stable_sort(foes.begin(), foes.end(), [&me](const Hero* x, const Hero* y) {
      return (x->unit->pos - me.unit->pos).length() < (y->unit->pos - me.unit->pos).length();
    });
    for (size_t k = 0; k < foes.size() && k < 2; ++k)
      foes[k]->unit->pos = sc::clear(b, me.unit->pos + Vec2{2.6f, 0.0f}.rotated(0.4 + 2.4 * double(k)), 0.7);
    if (b.last_mode()) me.tool = "horn";
    co_await h._wait(num_or(app, "--wait", 1.3));
  }
  if ((app._has("--wind") || app._has("--tools")) && s.battle() && s.me_alive()) {
    Brawl& b = *s.b();
    Hero& me = *s.me();
    s.drop_bot(me.idx);
    if (app._has("--wind") && !b.winds.empty()) {
      const Vec2 w = b.winds[0];
      const Vec2 z = !b.zones.empty() ? b.zones[0].c : Vec2{float(-12.0 * (w.x > 0 ? 1 : w.x < 0 ? -1 : 0)), w.y};
      const Vec2 way = (z - w).normalized();
      // The hero starts 2.4 short of the whirlwind on the side away from the zone, and walks
      // through it towards the zone. With the wind at (10, 0) and the zone at (0, 0), he starts at
      // (12.4, 0) heading for negative x.
      me.unit->pos = w - way * 2.4f;
      me.walk = Vec2{};
      me.move = way;
      co_await h._wait(num_or(app, "--fly", 0.9));
      if (Hero* m = s.me(); m && m->unit && s.av()) {
        m->move = Vec2{};
        const double dist = (m->unit->pos - w).length();
        say(h, format("wind shot: flights %d, in the air %.2f s more, %.1f m from the whirlwind, %.1f m up",
                           m->flights, m->flying, dist, m->flying > 0 ? s.av()->_fly_height(*m) : 0.0));
      }
    } else if (app._has("--tools") && !app._has("--wind")) {
      // Reached only without --wind; when both flags are given, the wind scene takes the step even
      // on a yard that has no winds.
      s.av()->demo = false;
      std::vector<Vec2> away(b.winds.begin(), b.winds.end());
      for (const Brawl::Spring& sp : b.springs) away.push_back(sp.c);
      const Vec2 spot = b._open_place(me.unit->pos, 4.0, away, 9.0);
      struct Use {
        const char* tool;
        Vec2 off, aim;
      };
      // One hero lays out all three tools: he is moved to an offset from the spot, handed the tool
      // and made to use it. The two frames after each use let the battle take it in before he is
      // moved on.
      for (const Use u : {Use{"snare", {2.5f, 2.5f}, {}}, Use{"smoke", {-6.5f, 0.5f}, {}},
                          Use{"flask", {0.0f, 0.0f}, {0.75f, -0.1f}}}) {
        Brawl* b2 = s.b();
        Hero* m = s.me();
        if (!b2 || !m || !m->unit) break;
        s.stand(*m, spot + u.off);
        m->tool = u.tool;
        b2->use_tool(m->idx, u.aim);
        co_await h._frames(2);
      }
      if (Hero* m = s.me(); m && m->unit) {
        s.stand(*m, spot);
        m->tool = "horn";
        if (s.av()) s.av()->ahud->got_tool();
      }
      co_await h._wait(1.0);
    }
  }
  if ((app._has("--van") || app._has("--vanend")) && s.battle() && s.b()->caravan && s.me_alive()) {
    if (app._has("--vanend"))
      for (int i = 0; i < 1200; ++i) {
        Brawl* b = s.b();
        if (!b || b->over || (b->van_done && !b->heroes.empty() && b->heroes.back()->def_id == "royal")) break;
        co_await h._wait(0.05);
      }
    if (Brawl* b = s.b(); b && s.me_alive()) {
      Hero& me = *s.me();
      const Brawl::HeroRef chest = !b->heroes.empty() && b->heroes.back()->def_id == "royal" ? b->heroes.back() : nullptr;
      if (app._has("--vanend") && chest && chest->unit) {
        // Turned 1.2 radians off the line from the chest to the caravan's position, so the hero
        // stands beside that line and not on it.
        const Vec2 to_mid = (b->van_pos() - chest->unit->pos).normalized().rotated(1.2);
        me.unit->pos = sc::clear(*b, chest->unit->pos + to_mid * 3.0f, 0.7);
      } else if (const Brawl::Camel* head = b->van_head()) {
        // road_dir follows the road's own direction, so it is multiplied by van_dir to point where
        // the caravan is heading. With way (1, 0) the hero stands 2.5 ahead of the lead camel and
        // 2.6 to its side.
        const Vec2 way = b->map.road_dir(head->at) * float(b->van_dir);
        me.unit->pos = sc::clear(*b, head->pos + way * 2.5f + Vec2{-way.y, way.x} * 2.6f, 0.7);
      }
      me.walk = Vec2{};
      co_await h._frames(2);
    }
  }
  if (app._has("--vanfilm") && s.battle() && s.b()->caravan) {
    const bool from_given = !value(app, "--from").empty();
    const double from = sc::num(value(app, "--from"));
    for (int i = 0; i < 20000; ++i) {
      Brawl* b = s.b();
      if (!b || b->over) break;
      if (from_given) {
        if (b->time >= from) break;
      } else if (const Brawl::Camel* head = b->van_head(); head && b->time > 18.0 && b->van_rest <= 0.0 &&
                                                            b->van_end >= MapData::INF) {
        double ahead = MapData::INF;
        const double len = std::max(b->map.road_len, 1.0);
        // Distance from the lead camel to the next stop, measured in the direction of travel
        // around a closed road. The second fmod makes a negative remainder positive: on a road of
        // 100, with the camel at 95 and a stop at 10, -85 becomes 15.
        for (const double stop : b->map.stops) ahead = std::min(ahead, std::fmod(std::fmod((stop - head->at) * b->van_dir, len) + len, len));
        if (ahead < 9.0) break;
      }
      co_await h._frames(1);
    }
    if (Brawl* b = s.b()) {
      say(h, format("vanfilm: following from match second %.1f", b->time));
      // Seconds are turned into frames at 30 a second, so the default of 14 follows the caravan
      // for 420 frames.
      const int frames = int(num_or(app, "--follow", 14.0) * 30.0);
      for (int i = 0; i < frames && s.battle(); ++i) {
        Brawl* b2 = s.b();
        const Brawl::Camel* head = b2->van_head();
        const Brawl::Camel* tail = b2->van_tail();
        if (head && tail) s.av()->debug_focus = (head->pos + tail->pos) * 0.5f;
        co_await h._frames(1);
      }
    }
  }
  if (Vec2 at; sc::point(value(app, "--put"), &at) && s.battle() && s.me_alive()) {
    Brawl& b = *s.b();
    Hero& me = *s.me();
    s.drop_bot(me.idx);
    s.stand(me, at);
    // Set after the hero was placed, because placing him clears move. A longer vector is cut to
    // length 1: (3, 4) becomes (0.6, 0.8).
    if (Vec2 w; sc::point(value(app, "--walk"), &w)) me.move = w.limit_length(1.0);
    int lurker_idx = -1;
    if (app._has("--ambush") && !b.map.aflaj.empty()) {
      const int m = b.map.mouth_near(me.unit->pos, 8.0);
      Hero* lurker = sc::nearest(b, me, [&b](const Hero& k) { return sc::fighting(b, k, -1); });
      if (m >= 0 && lurker) {
        // The two mouths of one channel have neighbouring numbers, so flipping the lowest bit
        // gives the far end. The lurker is put 3.2 from it, towards the middle of the map.
        const Vec2 mouth = b.map.mouth_at(m ^ 1);
        const Vec2 in = (b.map.centre - mouth).normalized();
        lurker->unit->pos = sc::clear(b, mouth + in * 3.2f, 0.7);
        lurker->walk = Vec2{};
        lurker->move = Vec2{};
        lurker_idx = lurker->idx;
        // The lurker loses its bot so that it stays put during the wait. Its index is remembered
        // because a bot is given back to that seat afterwards.
        s.drop_bot(lurker_idx);
      }
    }
    co_await h._wait(num_or(app, "--wait", 1.0));
    if (ArenaView* v = s.av(); v && v->_abots && lurker_idx >= 0)
      v->_abots->add(lurker_idx, BrawlBot::seat_seed(7, lurker_idx), 0.7);
  }
  if (app._has("--bush") && s.battle()) {
    ArenaView* v = s.av();
    Brawl& b = *s.b();
    v->demo = false;
    // With the bots gone and the moves cleared, the knights keep the fixed places given below.
    if (v->_abots) v->_abots->bots().clear();
    for (const Brawl::HeroRef& k : b.knights)
      if (k) k->move = Vec2{};
    auto put = [&b](int idx, Vec2 at) {
      if (Hero* k = b.hero(idx); k && k->unit) k->unit->pos = at;
    };
    put(v->player, {-9.8f, 4.2f});
    put(0, {-6.2f, 2.4f});
    put(3, {0.5f, 10.9f});
    put(4, {-4.0f, 9.0f});
    v->debug_focus = Vec2{-5.5f, 6.0f};
    if (app._has("--count")) {
      for (const Brawl::HeroRef& k : b.knights)
        if (k) k->gems = k->idx == 3 ? 6 : k->idx == 4 ? 4 : 0;
      // Seats 3 and 4 are moved a second time, so with --count these places and the focus below
      // replace the ones set above.
      put(3, {9.8f, 4.2f});
      put(4, {4.5f, 9.0f});
      v->debug_focus = Vec2{1.5f, 5.0f};
    }
    co_await h._wait(2.5);
  }
  if (app._has("--sealed") && s.battle() && s.b()->last_mode() && s.me_alive() && s.b()->zones.size() > 1) {
    Brawl& b = *s.b();
    const Brawl::Zone& zone = b.zones[1];
    Hero* crate = nullptr;
    for (const Brawl::HeroRef& k : b.heroes) {
      if (!k || !k->alive || !k->unit || k->npc != "crate" || k->def_id != "crate") continue;
      const Vec2 d = k->unit->pos - zone.c;
      // Leaves out crates within 2 of the zone's border, so that the chosen one lies well inside:
      // with a half width of 8 it is at most 6 from the centre on either axis.
      if (std::abs(d.x) > zone.half - 2.0 || std::abs(d.y) > zone.half - 2.0) continue;
      // The highest tier wins, and between equal tiers the crate nearer to the zone's centre.
      if (!crate || k->tier > crate->tier ||
          (k->tier == crate->tier && d.length() < (crate->unit->pos - zone.c).length()))
        crate = k.get();
    }
    if (crate) {
      s.drop_bot(s.me()->idx);
      s.stand(*s.me(), sc::clear(b, crate->unit->pos + Vec2{2.6f, 1.6f}, 0.7));
    }
    co_await h._wait(num_or(app, "--wait", 1.0));
  }
  if (app._has("--sandwarn") && s.battle() && s.b()->sand) {
    // Stops the wait partway into the warning: with the default of 1.5, that is 1.5 s after the
    // remaining time has dropped to SAND_WARN.
    const double lead = Brawl::SAND_WARN - num_or(app, "--wait", 1.5);
    for (int i = 0; i < 6000; ++i) {
      Brawl* b = s.b();
      if (!b) break;
      const Brawl::SandAt at = b->sand_at(b->time);
      if (at.wait > 0.0 && at.wait <= lead) break;
      co_await h._frames(1);
    }
    if (Brawl* b = s.b()) say(h, format("sandwarn: frame %d, match second %.1f", h.frames(), b->time));
  }
  // The flag works bare or with a value; the value "other" is handed to turn_view below to ask for
  // the opposing side.
  if ((app._has("--sandshot") || !value(app, "--sandshot").empty()) && s.battle() && s.b()->sand) {
    for (int i = 0; i < 6000; ++i) {
      Brawl* b = s.b();
      // Multiplying by the direction lets one test serve both ways: the sand has to pass y = -2.5
      // when it moves up the axis and y = 2.5 when it moves down. An infinite sand_y means there
      // is no sand on the yard yet.
      if (!b || (b->sand_y < MapData::INF && b->sand_y * b->sand_way > -2.5)) break;
      co_await h._frames(1);
    }
    if (ArenaView* v = s.av(); v && v->brawl) {
      if (v->_abots) v->_abots->bots().clear();
      sc::Sides sides = sc::sides(*v->brawl, v->my_team);
      if (sc::turn_view(value(app, "--sandshot") == "other", sides)) {
        v->my_team = 1 - v->my_team;
        v->player = sides.theirs.front();
        // Worked out again after the switch, because ours and theirs have changed places for the
        // new team.
        sides = sc::sides(*v->brawl, v->my_team);
      }
      const double len = num_or(app, "--wait", 1.6);
      const double from = h.clock();
      while (s.battle() && h.clock() - from < len && s.b()->sand_y < MapData::INF) {
        Brawl& b = *s.b();
        sc::sand_frame(b, sides);
        // Looks 2.5 ahead of the sand in its direction of travel, and is set again each frame
        // because the sand keeps moving.
        s.av()->debug_focus = Vec2{-6.0f, float(b.sand_y + 2.5 * b.sand_way)};
        co_await h._frames(1);
      }
      if (Brawl* b = s.b()) {
        std::vector<bool> hidden, seen;
        for (const int i : sides.ours) {
          // One list holds the negated answer for the other team and the other the plain answer
          // for the own team, so a full hiding effect reads as true in both.
          hidden.push_back(!b->sees(1 - s.av()->my_team, i));
          seen.push_back(b->sees(s.av()->my_team, i));
        }
        say(h, format("sandshot: sand at %.1f, ours hidden from theirs %s, seen by ours %s", b->sand_y,
                           bools(hidden), bools(seen)));
      }
    }
  }
  if (app._has("--watch") && s.battle() && s.hud() && s.hud()->_can_watch()) {
    s.hud()->set_watching(true);
    co_await h._wait(1.0);
    if (app._has("--back") && s.av()) s.av()->back_knight();
    co_await h._wait(1.0);
  }
  if (app._has("--hold") && s.battle()) {
    Brawl& b = *s.b();
    if (Hero* k = b.hero(0)) sc::gain_gems(*k, 6);
    if (Hero* k = b.hero(2)) sc::gain_gems(*k, 5);
    co_await h._wait(4.4);
    if (app._has("--holdend")) {
      // Shortens a hold that is under way to 0.3 s so that it runs out during the wait; a hold
      // with less time left is not lengthened.
      if (Brawl* b2 = s.b(); b2 && b2->hold_team >= 0) b2->hold_left = std::min(b2->hold_left, 0.3);
      co_await h._wait(num_or(app, "--wait", 3.0));
    }
  }
}

// End, win, final and third.
Task run_scenes_late(App& app, Harness& h) {
  Scene s{app};
  if (app._has("--end") && s.battle()) {
    if (Hero* me = s.me()) sc::gain_gems(*me, 3);
    // Moves the clock to 0.1 s before the limit and lets the battle end by its own rules, instead
    // of setting the over flag.
    s.b()->time = s.b()->match_time - 0.1;
    co_await h._wait(4.2);
  }
  if (app._has("--win") && s.battle() && s.me_alive()) {
    Brawl& b = *s.b();
    Hero& me = *s.me();
    // Takes out teammates as well as foes, so the shown hero is the last one standing, and credits
    // him with each knock-out.
    for (const Brawl::HeroRef& k : b.knights)
      if (k && k.get() != &me && k->alive) sc::knock_out(b, *k, sc::KO, &me, true);
    co_await h._wait(num_or(app, "--wait", 3.0));
  }
  if (app._has("--final") && s.battle() && s.last() && s.me_alive() && s.b()->standing() >= 2) {
    Brawl& b = *s.b();
    Hero& me = *s.me();
    Hero* last = sc::nearest(b, me, [](const Hero& k) { return k.alive && k.unit; });
    if (last) {
      for (const Brawl::HeroRef& k : b.knights)
        if (k && k.get() != &me && k.get() != last && k->alive) sc::knock_out(b, *k, sc::KO, nullptr, true);
      // Pending returns are cancelled as well, or a knight knocked out earlier could land in the
      // middle of the duel.
      sc::cancel_returns(b);
      s.drop_bot(last->idx);
      static constexpr std::array<Vec2, 4> NEAR = {Vec2{3.0f, -0.4f}, Vec2{-3.0f, -0.4f}, Vec2{0.0f, -2.8f},
                                                   Vec2{0.0f, 2.8f}};
      // A free spot in the open with nothing between the two: a wall between
      // them would take every blow of the duel, and reeds hide the last
      // knight from the blows' aim.
      auto open_way = [&](Vec2 off, int samples) {
        // The samples run from the far end back towards the hero: with 8 samples an offset of 3 is
        // tested every 0.375. With one sample just the end point is tested, and reeds are allowed.
        const Vec2 at = me.unit->pos + off;
        if (samples > 1 && b.map.zone_at(at) == "reeds") return false;
        for (int i = samples; i >= 1; --i)
          if (b._solid(me.unit->pos + off * (float(i) / float(samples)), last->unit->radius)) return false;
        return true;
      };
      // The open way first; else, as before, any free spot.
      static constexpr std::array<int, 2> SAMPLES = {8, 1};
      bool placed = false;
      // The strict test is tried on all four spots before the loose one is tried on any. If
      // neither finds a place, the last knight stays where he was.
      for (const int samples : SAMPLES)
        for (const Vec2 off : NEAR)
          if (!placed && open_way(off, samples)) {
            last->unit->pos = me.unit->pos + off;
            placed = true;
          }
      // Clears the timers that could keep the knight moving or shielded, so that the next blows
      // reach him.
      last->falling = last->flying = last->shield = last->rolling = last->armor = 0.0;
      last->stand_used = true;
      // Cuts his health to 8 percent of the maximum, so 4000 becomes 320; a knight who already has
      // less keeps what he has.
      last->unit->hp = std::min(last->unit->hp, last->unit->max_hp * 0.08);
      me.unit->hp = me.unit->max_hp;
      s.drop_bot(me.idx);
      me.move = last->move = Vec2{};
      // The index is kept across the frames below, and the hero is looked up from it on each one.
      const int last_idx = last->idx;
      co_await h._wait(num_or(app, "--lead", 1.2));
      const double from = h.clock();
      // Bounded to 12 s, so that a duel in which the blow does not land still goes on to the
      // report and the picture.
      while (s.battle() && !s.b()->over && h.clock() - from < 12.0) {
        Brawl* b2 = s.b();
        Hero* m = s.me();
        Hero* l = b2->hero(last_idx);
        if (!m || !l) break;
        sc::final_frame(*b2, *m, *l);
        co_await h._frames(1);
      }
      if (Brawl* b2 = s.b())
        say(h, format("final blow: over %s, winner %d (the shown hero %d), after %.1f s", tf(b2->over),
                           b2->winner, s.av()->player, h.clock() - from));
      co_await h._wait(num_or(app, "--wait", 3.0));
    }
  }
  if (app._has("--third") && s.battle() && s.last() && s.me_alive()) {
    Hero& me0 = *s.me();
    s.drop_bot(me0.idx);
    me0.move = Vec2{};
    const double from = h.clock();
    // Thins the field frame by frame until three stand, the shown hero among them. He is knocked
    // out next, which should give him third place.
    while (s.battle() && s.me() && s.b()->standing() > 3 && !s.b()->over && h.clock() - from < 12.0) {
      sc::fell_to(*s.b(), *s.me(), 3);
      co_await h._frames(1);
    }
    if (Brawl* b = s.b(); b && s.me()) {
      sc::knock_out(*b, *s.me(), sc::KO, nullptr, true);
      sc::cancel_returns(*b);
    }
    co_await h._wait(3.0);
    if (Brawl* b = s.b())
      say(h, format("third: place %d, standing %d, can watch %s", s.av()->place, b->standing(),
                         tf(s.hud() && s.hud()->_can_watch())));
    // An extra picture, saved in the middle of the run; the main one is still taken at the end.
    if (const std::string f = value(app, "--thirdshot"); !f.empty()) co_await h._save(f);
    if (app._has("--watchend") && s.battle()) {
      if (ArenaHud* hud = s.hud()) hud->set_watching(true);
      co_await h._wait(1.0);
      const double from2 = h.clock();
      // The same thinning as before, now down to one knight, while the fallen hero watches the
      // battle end.
      while (s.battle() && s.me() && s.b()->standing() > 1 && !s.b()->over && h.clock() - from2 < 12.0) {
        sc::fell_to(*s.b(), *s.me(), 1);
        co_await h._frames(1);
      }
      if (Brawl* b = s.b())
        say(h, format("watched end: over %s, winner %d, blow %.2f", tf(b->over), b->winner, s.av()->final_blow()));
      co_await h._wait(num_or(app, "--wait", 3.0));
    }
  }
}

// Rich and fell, on a large gems yard.
Task run_scenes_last(App& app, Harness& h) {
  Scene s{app};
  const bool large_gems = s.battle() && !s.b()->last_mode() && s.b()->large;
  if (app._has("--rich") && large_gems) {
    Brawl& b = *s.b();
    for (const Brawl::HeroRef& k : b.knights)
      if (k && k->alive && k->team != s.av()->my_team) {
        sc::gain_gems(*k, 6 - k->gems);
        // Set outright after the gain, so the knight carries exactly 6: one with 4 is first given
        // 2. The loop stops after the first living opponent.
        k->gems = 6;
        k->reveal = 4.0;
        break;
      }
    co_await h._wait(0.5);
  }
  if (app._has("--fell") && large_gems && s.me_alive()) {
    s.b()->_fall(*s.me());
    co_await h._wait(1.2);
  }
}

}  // namespace
}  // namespace qv::dev
