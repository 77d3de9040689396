#include "game/mini/naffat.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/qmath.hpp"
#include "game/mini/round.hpp"

namespace qv::mini::naffat {

Deal::Foe Deal::foe(Rng& rng, bool runner, float x, float z, float speed) {
  Foe f;
  f.runner = runner;
  f.x = x;
  f.z = z;
  f.speed = speed;
  f.start = float(rng.randf() * 0.6);
  f.sway = runner ? Rules::RUNNER_SWAY : float(rng.randf_range(0.5, 1.3));
  f.phase = rng.randf() * 2 * m::PI;
  return f;
}

double Deal::beat(Rng& rng) { return rng.randf_range(0.85, 1.15); }

std::vector<Deal::Foe> Deal::pack(Rng& rng, double k, bool runner_may) {
  std::vector<Foe> out;
  const float cx = float(rng.randf_range(-(Rules::WIDE - 1.5), Rules::WIDE - 1.5));
  if (runner_may && k > Rules::RUNNER_AFTER && rng.randf() < 0.12) {
    out.push_back(foe(rng, true, cx, Rules::FAR, Rules::RUNNER_SPEED));
    return out;
  }
  int n = int(rng.randi_range(2, 4));
  if (k > Rules::BIGGER_AFTER && rng.randf() < 0.5) n += 1;
  // Made for every pack, so a layout never hangs on the clock's share alone.
  if (rng.randf() < 0.15) n += 2;
  const float speed = float(rng.randf_range(2.3, 3.0) + 1.3 * k);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * m::PI * i / n + rng.randf() * 0.8;
    const double r = rng.randf_range(0.7, 1.5);
    const float x = std::clamp(float(cx + r * std::cos(a)), -Rules::WIDE, Rules::WIDE);
    const float z = float(Rules::FAR + r * std::sin(a) - rng.randf() * 0.6);
    const float s = speed * float(rng.randf_range(0.94, 1.06));
    out.push_back(foe(rng, false, x, z, s));
  }
  return out;
}

namespace {

using R = Rules;

// A pack comes at most a frame late.
constexpr double FRAME = FRAME_STEP;
// Two foes in one burst stand at most this far apart.
constexpr double SPAN = 2.0 * double(R::BLAST);

// A dealt foe with what the timing leaves open: its speed (the pack's grows
// with the round's progress) and how soon after the first pack it comes.
struct Known {
  Deal::Foe foe;
  int pack = 0;
  double speed_lo = 0, speed_hi = 0;
  double x_lo = 0, x_hi = 0;  // where its sway can take it
  double life = 0;            // the longest it can run before the fence
};

struct Field {
  Rng rng;
  double soonest = R::FIRST, latest = R::FIRST + FRAME;  // the next pack's time into the round
  int runners_left = R::RUNNERS;
  std::vector<Known> foes;
  std::vector<double> gap;  // the least wait after each pack
};

void sway_span(Known& k) {
  const double w = k.foe.runner ? R::RUNNER_SWAY_W : R::GHOUL_SWAY_W;
  const double a = double(k.foe.sway) / w;
  const double now = std::sin(w * k.foe.phase);
  // The frames sum the sway where the curve integrates it: at most
  // sway w dt t / 2 apart over t.
  const double slack = double(k.foe.sway) * w * FRAME * k.life / 2 + 0.05;
  double lo = double(k.foe.x) + a * (-1 - now) - slack, hi = double(k.foe.x) + a * (1 - now) + slack;
  // The field's edge only pushes a foe back in, shifting the rest of its sway.
  const double wide = double(R::WIDE);
  if (lo < -wide) hi += -wide - lo, lo = -wide;
  if (hi > wide) lo -= hi - wide, hi = wide;
  k.x_lo = lo;
  k.x_hi = hi;
}

// Whether g (of a later pack or the same) can stand within a burst's span of
// a, at the soonest `after` s behind it.
bool near(const Known& a, const Known& g, double after, bool same) {
  const double dx = std::max({0.0, g.x_lo - a.x_hi, a.x_lo - g.x_hi});
  if (dx > SPAN) return false;
  // A centimetre for the frames' float sums of their runs.
  const double dz = std::sqrt(SPAN * SPAN - dx * dx) + 0.01;
  if (after >= a.life) return false;
  const double end = std::min(a.life, after + g.life);
  // a's lead over g at t after a's pack, at its least and its most.
  const auto lead_lo = [&](double t) {
    return double(a.foe.z) - double(g.foe.z) + a.speed_lo * t - g.speed_hi * (t - after);
  };
  const auto lead_hi = [&](double t) {
    return double(a.foe.z) - double(g.foe.z) + a.speed_hi * t - g.speed_lo * (t - after);
  };
  // A later pack only comes further behind, so its soonest is the nearest it
  // gets; a lead below the span at some time is all that is asked of it.
  if (std::min(lead_lo(after), lead_lo(end)) > dz) return false;
  return !same || std::max(lead_hi(after), lead_hi(end)) >= -dz;
}

// The most of `among` that all stand near each other (a clique of `near`),
// by branch and bound: small sets, a few dozen foes at most.
int64_t most_together(const std::vector<std::vector<size_t>>& near_of, std::vector<size_t> among) {
  int64_t best = 0;
  std::vector<size_t> taken;
  const auto linked = [&](size_t a, size_t b) {
    const auto& n = near_of[a];
    return std::find(n.begin(), n.end(), b) != n.end();
  };
  const std::function<void(std::vector<size_t>)> grow = [&](std::vector<size_t> left) {
    if (int64_t(taken.size() + left.size()) <= best) return;
    if (left.empty()) {
      best = int64_t(taken.size());
      return;
    }
    while (!left.empty()) {
      if (int64_t(taken.size() + left.size()) <= best) return;
      const size_t v = left.back();
      left.pop_back();
      std::vector<size_t> both;
      for (size_t u : left)
        if (linked(u, v)) both.push_back(u);
      taken.push_back(v);
      grow(both);
      taken.pop_back();
    }
    best = std::max(best, int64_t(taken.size()));
  };
  grow(std::move(among));
  return best;
}

// A burst of n foes pays 10 a ghoul, 50 a runner and 5 (n - 1) for each, at
// a combo of at most 5 and 1 on the first scoring: a foe pays at most 5 (10 +
// 5 (m - 1)) with m the foes that can ever stand with it in one burst.
int64_t pay(std::vector<Known>& foes, const std::vector<double>& gap, int64_t count) {
  std::vector<double> at(gap.size() + 1, 0.0);
  for (size_t i = 0; i < gap.size(); ++i) at[i + 1] = at[i] + gap[i];
  std::vector<std::vector<size_t>> next(foes.size());
  for (size_t i = 0; i < foes.size(); ++i)
    for (size_t j = i + 1; j < foes.size(); ++j) {
      const Known &a = foes[i], &g = foes[j];
      const double after = at[size_t(g.pack)] - at[size_t(a.pack)];
      if (near(a, g, after, a.pack == g.pack)) next[i].push_back(j), next[j].push_back(i);
    }
  // One burst's foes all stand near each other: the most of them with a foe
  // is the biggest such set about it.
  std::vector<int64_t> with(foes.size(), 1);
  for (size_t i = 0; i < foes.size(); ++i) with[i] = 1 + most_together(next, next[i]);
  std::vector<int64_t> worth;
  for (size_t i = 0; i < foes.size(); ++i)
    worth.push_back((foes[i].foe.runner ? R::RUNNER_POINTS : R::GHOUL_POINTS) + R::PAIR * (with[i] - 1));
  std::sort(worth.rbegin(), worth.rend());
  const size_t n = count < 0 ? worth.size() : std::min(worth.size(), size_t(count));
  int64_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += worth[i];
  return n == 0 ? 0 : COMBO * sum - (COMBO - 1) * R::GHOUL_POINTS;
}

// Packs come on the seed's waits; the wait and the pack's draws hang on the
// round's progress k, which the player's timing moves (frames late, runners'
// seconds back). Each pack is dealt over every band of k it can fall in (a
// runner's draw past 0.2, the bigger packs' past 0.5), and the best is kept.
int64_t send(Field field, int64_t count) {
  const double round = MiniGames::round_of("naffat")->time;
  int64_t best = 0;
  while (field.soonest < round + R::RUNNER_SECONDS * double(R::RUNNERS - field.runners_left)) {
    const double ran = R::RUNNER_SECONDS * double(R::RUNNERS - field.runners_left);
    const double k_lo = std::clamp((field.soonest - ran) / round, 0.0, 1.0);
    const double k_hi = std::clamp(field.latest / round, 0.0, 1.0);
    // The bands of k in which the pack's draws are the same.
    std::vector<std::pair<double, double>> bands;
    const double cut1 = field.runners_left > 0 ? R::RUNNER_AFTER : -1.0, cut2 = R::BIGGER_AFTER;
    double from = k_lo;
    for (double cut : {cut1, cut2}) {
      if (cut < from || cut >= k_hi) continue;
      bands.push_back({from, cut});
      from = std::nextafter(cut, 2.0);
    }
    bands.push_back({from, k_hi});
    for (size_t b = 0; b < bands.size(); ++b) {
      const auto [lo, hi] = bands[b];
      Field next = field;
      const double beat = Deal::beat(next.rng);
      Rng copy = next.rng;
      const std::vector<Deal::Foe> slow = Deal::pack(copy, lo, next.runners_left > 0);
      const std::vector<Deal::Foe> fast = Deal::pack(next.rng, hi, next.runners_left > 0);
      const int pack = int(next.gap.size());
      for (size_t i = 0; i < fast.size(); ++i) {
        Known k;
        k.foe = fast[i];
        k.pack = pack;
        k.speed_lo = double(std::min(slow[i].speed, fast[i].speed)) * (1 - 1e-6);
        k.speed_hi = double(std::max(slow[i].speed, fast[i].speed)) * (1 + 1e-6);
        k.life = (double(R::FENCE) - double(k.foe.z)) / k.speed_lo;
        sway_span(k);
        if (k.foe.runner) --next.runners_left;
        next.foes.push_back(k);
      }
      // The wait is shortest at the greatest k the pack's time allows.
      const double soon = next.soonest + Deal::wait(std::min(hi, next.soonest / round), beat);
      next.gap.push_back(Deal::wait(hi, beat));
      next.latest += Deal::wait(lo, beat) + FRAME;
      next.soonest = soon;
      if (b + 1 == bands.size()) {
        field = std::move(next);
      } else {
        best = std::max(best, send(std::move(next), count));
      }
    }
  }
  return std::max(best, pay(field.foes, field.gap, count));
}

}  // namespace

// Every foe the seed's packs can send in the round (45 s and 3 s a runner)
// burnt, each in the biggest burst it can stand in.
int64_t bound(int64_t seed, int64_t count) {
  Field field;
  field.rng.seed(uint64_t(seed));
  return send(std::move(field), count);
}

}  // namespace qv::mini::naffat
