// The most one round of sword trial can score.
#include <algorithm>
#include <array>
#include <vector>

#include "game/mini_bounds.hpp"
#include "game/mini_sword_deal.hpp"

namespace qv::mini_bound {
namespace {

using D = SwordDeal;

// The bands of the played clock a volley is drawn alike in: its size, gold
// and jars change only at these.
constexpr std::array<double, 6> EDGES = {D::JAR_FROM,   D::TWO_FROM,       D::GOLD_FROM,
                                         D::THREE_FROM, D::JARS_MORE_FROM, D::FOUR_FROM};
int band(double p) {
  int b = 0;
  for (double e : EDGES) b += e == D::JARS_MORE_FROM ? p >= e : p > e;
  return b;
}
constexpr double STEP = FRAME_STEP;  // a volley comes up to a frame late
// A throw leaves within 0.96 s of its volley and falls within 2.5 s, before
// the fourth volley on (each at least 1 s after the last).
constexpr int GOLD_GAPS = 4;

// One way the round can go, up to a volley.
struct Walk {
  Rng rng;
  int gold_left = D::GOLDS;
  // Where the played clock can stand at this volley.
  double lo = D::FIRST_VOLLEY, hi = D::FIRST_VOLLEY + STEP;
  int volley = 0;
  std::array<int, D::GOLDS> gold_from{};  // the volleys the golds not cut yet came in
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
    for (D::Kind k : {D::BALE, D::BUNDLE, D::GOLD})
      points.insert(points.end(), size_t(w.straws[size_t(k)]),
                    k == D::BALE     ? D::BALE_POINTS
                    : k == D::BUNDLE ? D::BUNDLE_POINTS
                                     : D::GOLD_POINTS);
    int64_t cuts = int64_t(points.size());
    if (count >= 0) cuts = std::min(cuts, count);
    int64_t bonus = 0;
    for (int64_t m = 1; m <= cuts; ++m) bonus += std::min(m, COMBO) * D::STROKE_BONUS * (m - 1);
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
      const D::Volley v = D::volley(n.rng, at, n.gold_left);
      int jars = 0;
      for (int i = 0; i < v.items; ++i) {
        for (int d = 0; d < D::THROW_DRAWS; ++d) n.rng.randi();
        const D::Kind k = v.item[size_t(i)].kind;
        if (k == D::JAR) ++jars;
        else ++n.straws[size_t(k)];
        if (k == D::GOLD) n.gold_from[size_t(n.golds_up++)] = w.volley;
      }
      n.volley = w.volley + 1;
      // A jar broken as soon as it is up moves the clock on the furthest.
      const double lo = l + v.next, hi = h + v.next + STEP + D::JAR_COST * jars;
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
        c.lo = lo - D::GOLD_TIME * shift;
        c.hi = hi - D::GOLD_TIME * shift;
        walk(c);
      }
    }
  }
};

}  // namespace

// Sword trial: a volley is drawn by the band of the played clock it comes
// in, and the player moves that clock: a gold cut gives 2 s back, a broken
// jar takes 3, a frame step delays a volley up to 0.1 s. From the seed this
// walks every band each volley can come in that way, and takes the way that
// throws the most: one stroke may last the round and cut every straw, its
// m-th cut earning 10 (m - 1) more than the straw's own points, at the combo
// as it grows; the count sent (cuts) keeps only that many cuts.
int64_t sayyaf(int64_t seed, int64_t count) {
  Search s{MiniGames::round_of("sayyaf")->time, count};
  Walk w;
  w.rng.seed(uint64_t(seed));
  s.walk(w);
  return s.best;
}

}  // namespace qv::mini_bound
