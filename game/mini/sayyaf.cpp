#include "game/mini/sayyaf.hpp"

#include <algorithm>
#include <vector>

#include "core/qmath.hpp"
#include "game/mini/round.hpp"

namespace qv::mini::sayyaf {

Deal::Volley Deal::volley(Rng& rng, double p, int& gold_left) {
  using R = Rules;
  Volley v;
  int n = 1;
  if (p > R::TWO_FROM) n = rng.randf() < 0.55 ? 2 : 1;
  if (p > R::THREE_FROM) n = int(rng.randi_range(2, 3));
  if (p > R::FOUR_FROM) n = int(rng.randi_range(2, 4));
  v.next = rng.randf_range(R::VOLLEY, R::VOLLEY + R::VOLLEY_SPREAD) + R::VOLLEY_EACH * (n - 1);
  for (int i = 0; i < n; ++i) {
    R::Kind kind = rng.randf() < 0.62 ? R::BALE : R::BUNDLE;
    if (gold_left > 0 && p > R::GOLD_FROM && rng.randf() < 0.07) {
      kind = R::GOLD;
      --gold_left;
    }
    const double delay = double(i) * rng.randf_range(0.12, 0.32);
    v.item[size_t(v.items++)] = {delay, kind};
  }
  if (p > R::JAR_FROM && rng.randf() < (p >= R::JARS_MORE_FROM ? 0.34 : 0.24))
    v.item[size_t(v.items++)] = {rng.randf_range(0.0, 0.4), R::JAR};
  return v;
}

Deal::Throw Deal::toss(Rng& rng) {
  Throw t;
  t.x0 = float(rng.randf_range(Rules::SKY_X0, Rules::SKY_X1));
  t.apex = float(rng.randf_range(5.2, 8.6));
  t.x1 = std::clamp(t.x0 + float(rng.randf_range(-6, 6)), Rules::SKY_X0, Rules::SKY_X1);
  t.roll = float(rng.randf() * 2 * m::PI);
  t.spin = float(rng.randf_range(-1, 1));
  return t;
}

namespace {

using R = Rules;

// The bands of the played clock a volley is drawn alike in: its size, gold
// and jars change only at these.
constexpr std::array<double, 6> EDGES = {R::JAR_FROM,   R::TWO_FROM,       R::GOLD_FROM,
                                         R::THREE_FROM, R::JARS_MORE_FROM, R::FOUR_FROM};
int band(double p) {
  int b = 0;
  for (double e : EDGES) b += e == R::JARS_MORE_FROM ? p >= e : p > e;
  return b;
}
constexpr double STEP = FRAME_STEP;  // a volley comes up to a frame late
// A throw leaves within 0.96 s of its volley and falls within 2.5 s, before
// the fourth volley on (each at least 1 s after the last).
constexpr int GOLD_GAPS = 4;

// One way the round can go, up to a volley.
struct Walk {
  Rng rng;
  int gold_left = R::GOLDS;
  // Where the played clock can stand at this volley.
  double lo = R::FIRST_VOLLEY, hi = R::FIRST_VOLLEY + STEP;
  int volley = 0;
  std::array<int, R::GOLDS> gold_from{};  // the volleys the golds not cut yet came in
  int golds_up = 0;
  std::array<int64_t, 3> straws{};  // bales, bundles and golds thrown
};

struct Search {
  double end;
  int64_t count;
  int64_t best = 0;

  // One stroke cutting every straw, its bonus and points at the combo as it grows.
  int64_t score(const Walk& w) const {
    std::vector<int64_t> points;
    for (R::Kind k : {R::BALE, R::BUNDLE, R::GOLD})
      points.insert(points.end(), size_t(w.straws[size_t(k)]),
                    k == R::BALE     ? R::BALE_POINTS
                    : k == R::BUNDLE ? R::BUNDLE_POINTS
                                     : R::GOLD_POINTS);
    int64_t cuts = int64_t(points.size());
    if (count >= 0) cuts = std::min(cuts, count);
    int64_t bonus = 0;
    for (int64_t m = 1; m <= cuts; ++m) bonus += std::min(m, COMBO) * R::STROKE_BONUS * (m - 1);
    return bonus + combo_best_of(std::move(points), count);
  }

  void walk(const Walk& w) {
    if (w.lo >= end) {
      best = std::max(best, score(w));
      return;
    }
    const double top = std::min(w.hi, end);
    for (int b = band(w.lo); b <= band(top); ++b) {
      const double l = b == 0 ? w.lo : std::max(w.lo, EDGES[size_t(b - 1)]);
      const double h = b == int(EDGES.size()) ? top : std::min(top, EDGES[size_t(b)]);
      const double at = (l + h) / 2;
      if (l > h || band(at) != b) continue;
      Walk n = w;
      const Deal::Volley v = Deal::volley(n.rng, at, n.gold_left);
      int jars = 0;
      for (int i = 0; i < v.items; ++i) {
        Deal::toss(n.rng);
        const R::Kind k = v.item[size_t(i)].kind;
        if (k == R::JAR) ++jars;
        else ++n.straws[size_t(k)];
        if (k == R::GOLD) n.gold_from[size_t(n.golds_up++)] = w.volley;
      }
      n.volley = w.volley + 1;
      // A jar broken as soon as it is up moves the clock on the furthest.
      const double lo = l + v.next, hi = h + v.next + STEP + R::JAR_COST * jars;
      // Each gold up may be cut before the next volley, or later, or never.
      for (int cut = 0; cut < (1 << n.golds_up); ++cut) {
        Walk c = n;
        c.golds_up = 0;
        int shift = 0;
        for (int g = 0; g < n.golds_up; ++g) {
          if (cut >> g & 1) ++shift;
          else if (c.volley - n.gold_from[size_t(g)] < GOLD_GAPS)
            c.gold_from[size_t(c.golds_up++)] = n.gold_from[size_t(g)];
        }
        c.lo = lo - R::GOLD_TIME * shift;
        c.hi = hi - R::GOLD_TIME * shift;
        walk(c);
      }
    }
  }
};

}  // namespace

// A volley is drawn by the band of the played clock it comes in, and the
// player moves that clock: a gold cut gives 2 s back, a broken
// jar takes 3, a frame step delays a volley up to 0.1 s. From the seed this
// walks every band each volley can come in that way, and takes the way that
// throws the most: one stroke may last the round and cut every straw, its
// m-th cut earning 10 (m - 1) more than the straw's own points, at the combo
// as it grows; the count sent (cuts) keeps only that many cuts.
int64_t bound(int64_t seed, int64_t count) {
  Search s{MiniGames::round_of("sayyaf")->time, count};
  Walk w;
  w.rng.seed(uint64_t(seed));
  s.walk(w);
  return s.best;
}

}  // namespace qv::mini::sayyaf
