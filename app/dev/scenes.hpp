#pragma once
// The arena shot mode's words and the battle rules its staged scenes share,
// plain functions on a Brawl (and its bot list) so they are checked without
// a window. The rules write battle state between steps; the battle's own
// damage routine still decides (an airborne hero or an ended battle refuses
// the blow, a paired hero whose partner is up goes down instead of out).
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "core/vec2.hpp"
#include "sim/brawl.hpp"

namespace qv {
class BrawlBots;

namespace dev::scenes {

// ---- words ---------------------------------------------------------------------------

// A decimal number; 0 for "" or anything that does not read whole.
double num(std::string_view v);
// "x,y"; false (and `out` untouched) when either half does not read.
bool point(std::string_view v, Vec2* out);
// Words joined by commas, empty entries kept ("a,,b" gives three).
std::vector<std::string> list(std::string_view v);

// What the set-up flags give the screen before it is added.
struct Setup {
  std::string hero_id = "rami";  // "" with --pick
  std::string mode = "gems";
  std::string arena = "arena";
  bool demo = true, star = false, chosen = false;
  std::string mood_ask, twist_ask;
  double mood_at = -1.0, flood_ask = -1.0;
  int level = 0;  // 0: --level not given
  double speed = 1.0;  // --speed: the battle's time scale, as the arena shortcut takes it
};
// `value(flag)` is the root's value reading ("" when absent), `has(flag)` a
// switch test.
Setup setup(const std::function<std::string(std::string_view)>& value,
            const std::function<bool(std::string_view)>& has);
// The fighter a hero id plays: itself when it has an arena kit, else "sayyaf".
std::string kit_hero(std::string_view id);
// --level's value clamped to 1..Defs::MAX_LEVEL (a bad number is 0, so 1).
int level_of(std::string_view v);

// Where the k-th name of --fx plays, around the shown hero's 3D position.
glm::vec3 fx_point(glm::vec3 hero, int k);

// ---- shared battle rules ---------------------------------------------------------------

constexpr double KO = 99999.0, KO_BIG = 999999.0;

// Clears what would save `h` (shield, roll, the stand; its fall too when
// `end_falls`) and deals it `amount` through the battle's damage routine,
// credited to `by` (null: nobody). Whether the blow landed.
bool knock_out(Brawl& b, Brawl::Hero& h, double amount, Brawl::Hero* by, bool end_falls);
// No knocked-out knight comes back for revenge.
void cancel_returns(Brawl& b);
// The knight for which `ok` holds nearest to `ref` (never `ref` itself); on
// equal distances the lower index. Null when none.
template <class Ok>
Brawl::Hero* nearest(const Brawl& b, const Brawl::Hero& ref, Ok&& ok) {
  if (!ref.unit) return nullptr;
  Brawl::Hero* best = nullptr;
  double best_d = 0.0;
  for (const Brawl::HeroRef& k : b.knights) {
    if (!k || k.get() == &ref || !k->unit || !ok(*k)) continue;
    const double d = double((k->unit->pos - ref.unit->pos).length());
    if (!best || d < best_d) {
      best = k.get();
      best_d = d;
    }
  }
  return best;
}
// Living, not airborne, not on `team`'s side (-1: any side).
bool fighting(const Brawl& b, const Brawl::Hero& k, int team);
// Takes the bot that plays `idx` out of the list; whether there was one.
bool remove_bot(BrawlBots* bots, int idx);
// The free point nearest to p with clearance r.
Vec2 clear(Brawl& b, Vec2 p, double r);
// `h` gains n gems as though it had gathered them: they count among its
// pickups too, which the results' gems column shows.
void gain_gems(Brawl::Hero& h, int n);
// Where --down puts the downed hero: partner + the first offset whose 0.6 m
// circle is free, or `at` when none is.
constexpr std::array<Vec2, 4> DOWN_OFFSETS = {Vec2{3.5f, 0.0f}, Vec2{-3.5f, 0.0f}, Vec2{0.0f, 3.5f},
                                              Vec2{0.0f, -3.5f}};
Vec2 down_spot(Vec2 partner, Vec2 at, const std::function<bool(Vec2, double)>& solid);

// ---- scenario frames (one call a frame; no allocation) ----------------------------------

// The final blow's duel: every other standing knight falls, returns are
// cancelled, `last` stays weak, the shown hero `me` closes in and strikes.
void final_frame(Brawl& b, Brawl::Hero& me, Brawl::Hero& last);
// Knocks out every other living knight not airborne, in index order, while
// more than n stand; then cancels returns.
void fell_to(Brawl& b, const Brawl::Hero& me, int n);

// --sandshot's sides: ours are my_team's knights, theirs the living others.
struct Sides {
  std::vector<int> ours, theirs;
};
Sides sides(const Brawl& b, int my_team);
// Whether the view turns to the other side: only with someone of theirs.
bool turn_view(bool other, const Sides& s);
// One frame of --sandshot's placing.
void sand_frame(Brawl& b, const Sides& s);

}  // namespace dev::scenes
}  // namespace qv
