// The arena heads-up layer's state: its creation, the screen's notices, the
// per-frame ageing and the end of a battle. Input is in arena_hud_input.cpp,
// the landing map in arena_hud_land.cpp, the play frame in arena_hud_play.cpp.
#include "view/arena/arena_hud.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/json.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "platform/scene/visual.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/share_card.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_view.hpp"

namespace qv {

namespace {

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Cuts from the front, so with rows pushed at the back the oldest go first: 7 rows with a limit of
// 6 lose one. The size test has to come before the subtraction, which is unsigned and would wrap.
template <class Row>
void keep_last(std::vector<Row>& rows, std::size_t most) {
  if (rows.size() > most) rows.erase(rows.begin(), rows.begin() + std::ptrdiff_t(rows.size() - most));
}

}  // namespace

ArenaHud::ArenaHud() {
  // The feed and the directions get one spare place because a row is pushed before keep_last trims
  // the list. The numbers need none, since _slot stops growing the pool at NUMBERS.
  _numbers.reserve(NUMBERS);
  _feed.reserve(FEED + 1);
  _dirs.reserve(DIRS + 1);
  for (const auto& def : Defs::UNITS) {
    const std::string id(def.id);
    std::error_code ec;
    // The fighter portraits sit beside the ui folder, as the squad layer finds them.
    const auto face = Ui::asset_dir() / "portraits" / (id + ".png");
    // With the error_code a failing check reads as false instead of throwing. A picture that is
    // missing or loads as null simply leaves its id out of the map.
    if (std::filesystem::exists(face, ec))
      if (TexturePtr t = Ui::picture(face)) portraits[id] = t;
    const auto big = Ui::asset_dir() / "splash" / (id + ".png");
    if (std::filesystem::exists(big, ec))
      if (TexturePtr t = Ui::picture(big)) splash[id] = t;
  }
}

void ArenaHud::attach(ArenaView* v) {
  // The view has to be set before the choices load, because the mode it carries is read there.
  view = v;
  _load_choices();
}

void ArenaHud::_load_choices() {
  // The saved hero, if still free to play; else the first free one.
  _pick = json_str(Profile::data, "arena_hero");
  _free = Profile::unlocked_ids();
  const std::vector<std::string>& free = _free;
  // With no unlocked fighter at all the pick still gets a name, so it is never left empty here.
  if (std::find(free.begin(), free.end(), _pick) == free.end()) _pick = free.empty() ? "sayyaf" : free.front();
  auto known_mode = [](std::string_view m) { return std::find(MODES.begin(), MODES.end(), m) != MODES.end(); };
  _mode = json_str(Profile::data, "arena_mode", "last");
  // A known mode on the view beats the saved one, and "last" replaces a saved name that MODES
  // lacks.
  if (view && known_mode(view->mode)) _mode = view->mode;
  if (!known_mode(_mode)) _mode = "last";
  _oath = json_str(Profile::data, "arena_oath", ArenaView::DEFAULT_OATH);
  if (std::find(Brawl::OATHS.begin(), Brawl::OATHS.end(), _oath) == Brawl::OATHS.end())
    _oath = std::string(ArenaView::DEFAULT_OATH);
}

const Brawl::Hero* ArenaHud::_hero(int idx) const {
  // The sign is tested before the cast, which would turn -1 into a huge index. Callers use the
  // null both to reject a bad event and to go without a hero.
  if (!view || !view->brawl || idx < 0 || std::size_t(idx) >= view->brawl->heroes.size()) return nullptr;
  return view->brawl->hero(idx);
}

std::optional<Vec2> ArenaHud::_screen(glm::vec3 at) const {
  if (!view || !view->cam) return std::nullopt;
  bool behind = false;
  const Vec2 q = view->cam->project(at, &behind);
  if (behind) return std::nullopt;
  // The camera counts device pixels; the layer draws in its own size.
  const glm::vec2 vs = view->cam->viewport_size;
  // A viewport under one pixel gives nothing to scale by, so the point goes back as projected and
  // the division below is never by zero.
  if (vs.x < 1.0f || vs.y < 1.0f) return q;
  // With a 2560 by 1440 viewport and a 1280 by 720 layer, the projected point (1280, 720) lands on
  // (640, 360).
  return Vec2{q.x * size.x / vs.x, q.y * size.y / vs.y};
}

// ---- notices ------------------------------------------------------------------------

ArenaHud::Number& ArenaHud::_slot() {
  Number* oldest = nullptr;
  for (Number& n : _numbers) {
    if (!n.on) return n;
    // Age, not life, picks the oldest, so a number that a merge has just made younger is less
    // likely to be overwritten.
    if (!oldest || n.age > oldest->age) oldest = &n;
  }
  if (_numbers.size() < NUMBERS) return _numbers.emplace_back();
  return *oldest;
}

ArenaHud::Number& ArenaHud::_born(glm::vec3 at, const std::string& text, Color col) {
  Number& n = _slot();
  // The sideways jitter is kept in off as well as added to the position, so blow can move a merged
  // number to a new point without it jumping to another offset.
  n.off = {float(look_rng_.randf_range(-0.4, 0.4)), 0.0f, 0.0f};
  n.pos = at + n.off;
  n.text = text;
  n.age = n.life = 0.0;
  n.color = col;
  // The slot may still hold an earlier number, so its key, total and size are reset too. Otherwise
  // a later hit could join a total that is gone.
  n.key = -1;
  n.amount = 0;
  n.px = 26;
  n.bump = 9.0;
  n.nudge = {};
  n.on = true;
  return n;
}

void ArenaHud::number(glm::vec3 at, const std::string& text, Color col) {
  if (!finite(at)) {
    log::line("ARENA_HUD", "a number at a non-finite point is dropped");
    return;
  }
  _born(at, text, col);
}

void ArenaHud::blow(glm::vec3 at, int64_t key, int amount, Color col) {
  if (!finite(at)) {
    log::line("ARENA_HUD", "a hit at a non-finite point is dropped");
    return;
  }
  // One unit larger for each whole 300 of the total, up to 12: a total of 900 gives 31, and 3600
  // or more gives 40. A negative total stays at 28.
  auto size_of = [](int64_t total) { return 28 + int(std::min<int64_t>(12, std::max<int64_t>(0, total) / 300)); };
  for (Number& n : _numbers) {
    // A hit joins a live number of the same key and colour. Merging turns age back but not life,
    // so under a steady stream of hits a fresh number still starts once the old one is MERGE_FOR
    // seconds old.
    if (!n.on || n.key != key || !(n.color == col) || n.age >= MERGE || n.life >= MERGE_FOR) continue;
    n.amount += amount;
    n.text = std::to_string(n.amount);
    n.pos = at + n.off;
    // A number aged 0.4 goes back to 0.1 and so has 0.8 seconds left before update ends it at 0.9.
    // One younger than 0.1 keeps its age.
    n.age = std::min(n.age, 0.1);
    n.bump = 0.0;
    n.px = size_of(n.amount);
    return;
  }
  Number& n = _born(at, std::to_string(amount), col);
  // These follow _born because it sets the key to -1 and the size to the plain 26.
  n.key = key;
  n.amount = amount;
  n.px = size_of(amount);
}

void ArenaHud::banner(const std::string& text, Color col) {
  _banner = text;
  _banner_col = col;
  _banner_age = 0.0;
}

void ArenaHud::took(int team) {
  if (team != 0 && team != 1) {
    log::f("ARENA_HUD", "a gem taken by team %d is dropped", team);
    return;
  }
  _took[std::size_t(team)] = 0.0;
}

void ArenaHud::great_used(int hero) {
  if (!_hero(hero)) {
    log::f("ARENA_HUD", "a super of hero %d, not in the battle, is dropped", hero);
    return;
  }
  _great_age[hero] = 0.0;
}

void ArenaHud::hit_from(Vec2 dir) {
  if (!finite(dir)) {
    log::line("ARENA_HUD", "a hit from a non-finite direction is dropped");
    return;
  }
  if (dir.length() <= 0.5f) return;  // the striker stands on the player
  _dirs.push_back({float(std::atan2(dir.y, dir.x)), 0.0});
  keep_last(_dirs, DIRS);
}

void ArenaHud::say(int hero, const std::string& word) {
  if (!_hero(hero)) {
    log::f("ARENA_HUD", "a word of hero %d, not in the battle, is dropped", hero);
    return;
  }
  Say& s = _says[hero];
  s.word = word;
  s.age = 0.0;
}

void ArenaHud::drop(Vec2 at, double left) {
  if (!finite(at) || !std::isfinite(left)) {
    log::line("ARENA_HUD", "a sky drop with a non-finite place or time is dropped");
    return;
  }
  // Time already past becomes zero. Since update stops a running countdown at 0.01, a drop stands
  // at exactly zero only when a notice said so.
  _drop = Drop{at, std::max(0.0, left)};
}

void ArenaHud::got(std::string_view relic) {
  const bool known = std::any_of(Brawl::RELICS.begin(), Brawl::RELICS.end(),
                                 [&](const Brawl::Relic& r) { return r.id == relic; });
  if (!known) {
    log::f("ARENA_HUD", "an unknown relic \"%s\" is dropped", std::string(relic.substr(0, 32)));
    return;
  }
  // The map compares string views directly, so a string is built only for a relic not yet in it.
  auto it = _got.find(relic);
  if (it == _got.end())
    _got.emplace(std::string(relic), 0.0);
  else
    it->second = 0.0;
}

void ArenaHud::mood(std::string_view id, double left) {
  // An empty id is accepted as the way to clear the mood, and its time is then zero whatever was
  // passed.
  const bool known = id.empty() || std::find(Brawl::MOODS.begin(), Brawl::MOODS.end(), id) != Brawl::MOODS.end();
  if (!known || !std::isfinite(left)) {
    log::f("ARENA_HUD", "a mood \"%s\" is dropped", std::string(id.substr(0, 32)));
    return;
  }
  _mood = id;
  _mood_left = id.empty() ? 0.0 : std::max(0.0, left);
}

void ArenaHud::came_back(int hero) {
  if (!_hero(hero)) {
    log::f("ARENA_HUD", "a return of hero %d, not in the battle, is dropped", hero);
    return;
  }
  _feed.push_back({-1, hero, 0.0, false, true});
  keep_last(_feed, FEED);
}

void ArenaHud::fell(int by, int who, bool down) {
  const Brawl::Hero* fallen = _hero(who);
  // A by of -1 is a fall with no striker and is let through, while any other index must name a
  // hero of the battle.
  if (!fallen || (by != -1 && !_hero(by))) {
    log::f("ARENA_HUD", "a fall of hero %d by %d, not both in the battle, is dropped", who, by);
    return;
  }
  _feed.push_back({by, who, 0.0, down, false});
  keep_last(_feed, FEED);
  // The mark restarts only for a final fall by the player's own hand of a hero whose npc is empty.
  // Testing by against zero keeps a fall without a striker from matching a player index of -1.
  if (view && by >= 0 && by == view->player && fallen->npc.empty() && !down) _ko_age = 0.0;
}

// ---- ageing ----------------------------------------------------------------------

void ArenaHud::update(double dt) {
  // A bad step counts as no time passed, so no age turns into NaN or runs backwards, and the rest
  // of the frame still runs.
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  _clock += dt;
  const Vec2 knob_to = _joy_touch != -1 ? move_dir_ * JOY_R : Vec2{};
  // The exponential makes the glide independent of the frame rate: a step of 1/60 s covers about
  // 35 percent of the way left. With no finger on the stick the target is zero, so the knob eases
  // back.
  _knob = _knob + (knob_to - _knob) * float(1.0 - std::exp(-26.0 * dt));
  _banner_age += dt;
  _hurt = std::max(0.0, _hurt - 2.2 * dt);
  for (double& a : _took) a += dt;
  _full_age += dt;
  if (_result > -2) {
    _result_age += dt;
    // Asked once per result: the card's data stays put once the battle is decided for the player.
    if (_result_age > RESULT_DEAF && !_share_asked && view && !ShareCard::busy() && _share_ok()) {
      _share_asked = true;
      ShareCard::prepare(*view, _share_data());
    }
  }
  ShareCard::tick(dt);
  for (auto* ages : {&_refused, &_press})
    for (auto& [what, age] : *ages) age += dt;
  for (auto& [hero, age] : _great_age) age += dt;
  for (Number& n : _numbers) {
    if (!n.on) continue;
    n.age += dt;
    n.life += dt;
    n.bump += dt;
    // Spent numbers are switched off rather than erased, which leaves their slots for _slot to
    // hand out again.
    if (n.age >= 0.9) n.on = false;
  }
  for (FeedEntry& f : _feed) f.age += dt;
  std::erase_if(_feed, [](const FeedEntry& f) { return f.age >= 4.5; });
  _ko_age += dt;
  _tool_age += dt;
  for (double* left : {&_emote_open, &_emote_cd, &_mood_left}) *left = std::max(0.0, *left - dt);
  for (Dir& d : _dirs) d.age += dt;
  std::erase_if(_dirs, [](const Dir& d) { return d.age >= 1.1; });
  for (auto& [hero, s] : _says) s.age += dt;
  std::erase_if(_says, [](const auto& kv) { return kv.second.age > 2.4; });
  for (auto& [relic, age] : _got) age += dt;
  // A drop keeps a sliver of time until the screen tells of its landing.
  if (_drop && _drop->left > 0.0) _drop->left = std::max(0.01, _drop->left - dt);

  // Everything above ages without a battle; what follows reads the battle.
  if (!view || !view->brawl) return;
  const Brawl& b = *view->brawl;
  // The keys' direction is written anew each frame of play while no finger holds the stick, so
  // letting go of them also stops the movement.
  const bool play = view->phase == "play";
  // A held finger wins over the keys.
  if (play && _joy_touch == -1) move_dir_ = _key_move();
  const Brawl::Hero* me = view->my_hero();
  const bool full = me && me->power >= 1.0;
  // Only the step from not full to full counts, so a super that stays charged sounds once. In a
  // demo, or outside play, the age restarts without the sound.
  if (full && !_was_full) {
    _full_age = 0.0;
    if (play && !view->demo) view->feedback->play("card", -5.0f);
  }
  _was_full = full;
  if ((!me || !me->alive) && !aiming_.empty()) {
    aiming_.clear();
    _aim_touch = -1;
    aim_vec_ = {};
  }
  _hold_age += dt;
  // Seconds are rounded up, so 2.4 shows 3. The tiny subtraction keeps a rounding error just above
  // 3 from showing 4. With no holding team, or once the battle is over, the count is 0.
  const int hold = b.hold_team >= 0 && !b.over ? int(std::ceil(std::max(0.0, b.hold_left) - 1e-9)) : 0;
  if (hold != _hold_n) {
    _hold_n = hold;
    _hold_age = 0.0;
    // This runs only when the whole second changes, which gives one tick per second from 10 down
    // to 1.
    if (hold >= 1 && hold <= 10) view->feedback->play("tick", hold <= 5 ? -2.0f : -7.0f);
  }
  if (!_said_last && play && !b.last_mode() && b.remaining() <= 30.0) {
    // Set at once so the notice comes a single time, though the condition stays true for the rest
    // of the battle.
    _said_last = true;
    banner(std::string(T::t("ar_last")), Color::rgb(0xFFB36A));
    view->feedback->play("tick", -3.0f);
    view->feedback->music_pitch(1.06f);
  }
}

// ---- the end of a battle ------------------------------------------------------------

void ArenaHud::match_over() {
  watching_ = false;
  // Lifts the age to at least 0.6 and never lowers it. A later call of finished sets it afresh.
  _result_age = std::max(_result_age, 0.6);
}

void ArenaHud::finished(int winner) {
  // One battle counts once, whatever calls come after.
  if (view && !view->demo && !_counted) {
    _counted = true;
    Profile::data["arena_played"] = json_int(Profile::data, "arena_played") + 1;
    Profile::save();
  }
  _result = winner;
  // This has to come before the celebration case below, which may replace it. There the age starts
  // at 0.5 less WIN_SHOW and so reaches 0.5 after exactly WIN_SHOW seconds, and the share request
  // in update waits longer by the same shift.
  _result_age = 0.0;
  _res_lg_t = -1.0;
  _share_asked = false;
  ShareCard::hush();
  // The winning side's show plays out before the results come.
  if (view && view->brawl && view->brawl->last_mode() && view->place == 1 && view->celebrating())
    _result_age = 0.5 - ArenaView::WIN_SHOW;
  // Fingers still down lose their hold on the stick and the aim, so the screen reads no leftover
  // movement or shot from them.
  move_dir_ = {};
  aim_vec_ = {};
  aiming_.clear();
  _joy_touch = -1;
  _aim_touch = -1;
}

}  // namespace qv
