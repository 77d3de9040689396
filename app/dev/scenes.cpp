// The arena shot mode's words and the staged scenes' shared battle rules.
#include "app/dev/scenes.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "sim/brawl_bot.hpp"
#include "sim/defs.hpp"

namespace qv::dev::scenes {

double num(std::string_view v) {
  double out = 0.0;
  if (v.empty()) return 0.0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  // The end test refuses trailing text, so "1.5x" gives 0 and not 1.5. The finite test is needed
  // because from_chars also reads "inf" and "nan".
  if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(out)) return 0.0;
  return out;
}

bool point(std::string_view v, Vec2* out) {
  const size_t comma = v.find(',');
  if (comma == std::string_view::npos) return false;
  const std::string_view a = v.substr(0, comma), b = v.substr(comma + 1);
  double x = 0.0, y = 0.0;
  const auto ra = std::from_chars(a.data(), a.data() + a.size(), x);
  const auto rb = std::from_chars(b.data(), b.data() + b.size(), y);
  // Only the first comma splits, so "1,2,3" fails here: the second half "2,3" stops reading at its
  // own comma.
  if (a.empty() || b.empty() || ra.ec != std::errc() || rb.ec != std::errc() || ra.ptr != a.data() + a.size() ||
      rb.ptr != b.data() + b.size() || !std::isfinite(x) || !std::isfinite(y))
    return false;
  *out = Vec2{float(x), float(y)};
  return true;
}

std::vector<std::string> list(std::string_view v) {
  std::vector<std::string> out;
  if (v.empty()) return out;
  while (true) {
    const size_t comma = v.find(',');
    // With no comma left, substr(0, npos) takes the whole rest, so the last word is stored before
    // the loop ends; "a," gives "a" and "".
    out.emplace_back(v.substr(0, comma));
    if (comma == std::string_view::npos) break;
    v = v.substr(comma + 1);
  }
  return out;
}

std::string kit_hero(std::string_view id) {
  return Brawl::KITS.has(id) ? std::string(id) : std::string("sayyaf");
}

// The cast drops the fraction, so "3.9" is level 3.
int level_of(std::string_view v) { return std::clamp(int(num(v)), 1, Defs::MAX_LEVEL); }

Setup setup(const std::function<std::string(std::string_view)>& value,
            const std::function<bool(std::string_view)>& has) {
  Setup s;
  const std::string m = value("--mode");
  s.mode = m == "last" || m == "duo" ? m : std::string("gems");
  // --pick wins over --hero; with neither, the default of Setup stays.
  if (has("--pick"))
    s.hero_id.clear();
  else if (const std::string h = value("--hero"); !h.empty())
    s.hero_id = kit_hero(h);
  const std::string g = value("--ground");
  // A given ground is passed on unchecked. Without one, gems gets "arena" and the other two modes
  // get an empty id.
  s.arena = !g.empty() ? g : s.mode == "gems" ? std::string("arena") : std::string();
  s.demo = !has("--hand") && !has("--touchtest");
  s.star = has("--star");
  s.chosen = has("--chosen");
  s.mood_ask = value("--mood");
  if (const std::string v = value("--moodat"); !v.empty()) s.mood_at = num(v);
  if (const std::string v = value("--floodat"); !v.empty()) s.flood_ask = num(v);
  s.twist_ask = value("--twist");
  if (const std::string v = value("--level"); !v.empty()) s.level = level_of(v);
  // A factor that does not read, or is not above 0, keeps the battle's own pace.
  if (const double k = num(value("--speed")); k > 0.0) s.speed = k;
  return s;
}

// Names stand 4 apart along x: k = 0 is at -6, k = 1 at -2, k = 2 at +2, all 3 back in z.
glm::vec3 fx_point(glm::vec3 hero, int k) { return hero + glm::vec3(-6.0f + 4.0f * float(k), 0.0f, -3.0f); }

bool knock_out(Brawl& b, Brawl::Hero& h, double amount, Brawl::Hero* by, bool end_falls) {
  // These writes stay even when the blow is refused, so after a false return the hero has still
  // lost its shield, roll and stand.
  h.shield = 0.0;
  h.rolling = 0.0;
  h.stand_used = true;
  if (end_falls) h.falling = 0.0;
  return b._damage(h, amount, by);
}

void cancel_returns(Brawl& b) {
  for (const Brawl::HeroRef& k : b.knights) {
    if (!k || k->alive) continue;
    k->vendetta = 0.0;
    k->back_t = 0.0;
  }
}

bool fighting(const Brawl& b, const Brawl::Hero& k, int team) {
  return k.alive && k.unit && !Brawl::airborne(k) && (team < 0 || !b.friends(team, k.team));
}

bool remove_bot(BrawlBots* bots, int idx) {
  if (!bots) return false;
  auto& list = bots->bots();
  const auto it = std::find_if(list.begin(), list.end(), [idx](const BrawlBot& bot) { return bot.idx == idx; });
  if (it == list.end()) return false;
  // Erasing shifts or drops list entries, so no reference or iterator into the bot list should be
  // kept across this call.
  list.erase(it);
  return true;
}

void gain_gems(Brawl::Hero& h, int n) {
  if (n <= 0) return;
  h.gems += n;
  h.taken += n;
}

Vec2 clear(Brawl& b, Vec2 p, double r) { return b.map.clear(p, r); }

Vec2 down_spot(Vec2 partner, Vec2 at, const std::function<bool(Vec2, double)>& solid) {
  // The first free offset wins, in the order +x, -x, +y, -y; all four lie 3.5 from the partner.
  for (const Vec2 off : DOWN_OFFSETS)
    if (!solid(partner + off, 0.6)) return partner + off;
  return at;
}

// Made to be repeated: knights already out are skipped, and one that was airborne is struck on a
// later frame once it has landed. Unlike knock_out, this leaves shield and roll as they are.
void final_frame(Brawl& b, Brawl::Hero& me, Brawl::Hero& last) {
  for (const Brawl::HeroRef& k : b.knights) {
    if (!k || k.get() == &me || k.get() == &last || !k->alive || Brawl::airborne(*k)) continue;
    k->stand_used = true;
    b._damage(*k, KO, nullptr);
  }
  cancel_returns(b);
  if (!last.unit || !me.unit) return;
  // A cap, not a fixed value: with max_hp 1000 the hero is held to 80 at most, and damage below
  // that is kept.
  last.unit->hp = std::min(last.unit->hp, last.unit->max_hp * 0.08);
  const Vec2 to = last.unit->pos - me.unit->pos;
  const double d = to.length();
  // The two ranges overlap: beyond 5 the hero only walks, between 3.5 and 5 it walks and fires,
  // and from 3.5 inwards it stands and fires.
  b.set_move(me.idx, d > 3.5 ? to.normalized() : Vec2{});
  b.set_move(last.idx, Vec2{});
  if (d <= 5.0) b.fire(me.idx, Vec2{});
}

void fell_to(Brawl& b, const Brawl::Hero& me, int n) {
  for (const Brawl::HeroRef& k : b.knights) {
    // Read again for each knight, since every fall can change the count or end the battle. With 8
    // standing and n = 3, five blows that land stop the loop.
    if (b.standing() <= n || b.over) break;
    if (!k || k.get() == &me || !k->alive || Brawl::airborne(*k)) continue;
    knock_out(b, *k, KO, nullptr, true);
  }
  // Has to follow the loop so that the knights who just fell are covered too.
  cancel_returns(b);
}

Sides sides(const Brawl& b, int my_team) {
  Sides s;
  for (const Brawl::HeroRef& k : b.knights) {
    if (!k) continue;
    // Our own side is listed even when out, while the other side must be alive; the lists are
    // indices, so sand_frame looks each hero up again.
    if (k->team == my_team)
      s.ours.push_back(k->idx);
    else if (k->alive)
      s.theirs.push_back(k->idx);
  }
  return s;
}

bool turn_view(bool other, const Sides& s) { return other && !s.theirs.empty(); }

void sand_frame(Brawl& b, const Sides& s) {
  static constexpr std::array<Vec2, 3> OURS = {Vec2{-8.0f, 0.0f}, Vec2{-4.6f, -1.6f}, Vec2{-11.6f, 1.4f}};
  const double y = b.sand_y, way = b.sand_way;
  const double top = double(b.map.yard.y) - 1.5;
  for (size_t i = 0; i < s.ours.size(); ++i) {
    Brawl::Hero* h = b.hero(s.ours[i]);
    if (!h || !h->unit) continue;
    // The modulo reuses the three places when a side has more knights, and open_near then looks
    // for open ground around the shared spot.
    const Vec2 o = OURS[i % OURS.size()];
    h->reveal = 0.0;
    h->unit->pos = b.open_near(Vec2{o.x, float(y + o.y)});
    h->move = Vec2{};
  }
  for (size_t i = 0; i < s.theirs.size(); ++i) {
    Brawl::Hero* h = b.hero(s.theirs[i]);
    if (!h || !h->unit) continue;
    // The other side stands ahead of the sand in its direction of travel, each knight 2 further
    // on: the third is at x = 12, SAND_HALF + 8.5 from the sand's line. The clamp keeps it 1.5
    // inside the yard and needs top to be at least 0.
    const double ty = std::clamp(y + way * (Brawl::SAND_HALF + 4.5 + 2.0 * double(i)), -top, top);
    h->unit->pos = b.open_near(Vec2{float(-6.0 + 9.0 * double(i)), float(ty)});
    h->move = Vec2{};
  }
}

}  // namespace qv::dev::scenes
