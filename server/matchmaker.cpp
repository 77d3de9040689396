/*
 * Decides who plays with whom and when. Each entry's trophies and time waited give it a range that
 * widens as it waits, and pick() goes through the entries in join order, building a group around
 * each free real one and releasing the groups that are full or due. The per-entry rules read the
 * join's JSON directly, while the group search runs on rows sorted once per pass. Nothing is
 * stored between calls: the caller passes in the time and the entries and removes the started ones
 * itself.
 */
#include "server/matchmaker.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <string_view>

namespace qv {

namespace {
// The party name without copying it: empty when absent or not a string.
std::string_view party_view(const QueueEntry& e) {
  // The view points into the entry's own JSON, so it is good only while that join is left
  // unchanged.
  auto it = e.join.find("party");
  return it != e.join.end() && it->is_string() ? std::string_view(it->get_ref<const std::string&>()) : std::string_view();
}
}  // namespace

double Matchmaker::trophies(const QueueEntry& e) { return json_num(e.join, "trophies", 0.0); }

// Without hold the filler mark is ignored, and such an entry counts as real unless it is from the
// house.
bool Matchmaker::filler(const QueueEntry& e, bool hold) {
  if (!hold) return false;
  auto it = e.join.find("filler");
  return it != e.join.end() && it->is_boolean() && it->get<bool>();
}

bool Matchmaker::house(const QueueEntry& e) { return json_bool(e.join, "house"); }

bool Matchmaker::gentle(const Entries& group, bool hold) {
  for (const auto& e : group)
    if (real(*e, hold) && json_num(e->join, "ease", 0.0) > 0.0) return true;
  return false;
}

// At 400 trophies the base is 60 + 0.15 * 400 = 120. After 2 s it is 120 * 1.7 = 204, and from
// about 5.7 s on it stays at three times the base, 360.
double Matchmaker::reach(const QueueEntry& e, double now) {
  const double waited = std::max(0.0, now - e.t);
  return (REACH_BASE + REACH_SHARE * trophies(e)) * std::min(REACH_MAX, 1.0 + REACH_GROW * waited);
}

// Starts from the same base as reach() but grows faster and further: 120 at 400 trophies becomes
// 840 after 10 s, where the factor stops at 7.
double Matchmaker::wide(const QueueEntry& e, double now) {
  const double waited = std::max(0.0, now - e.t);
  return (REACH_BASE + REACH_SHARE * trophies(e)) * std::min(WIDE_MAX, 1.0 + WIDE_GROW * waited);
}

// The narrower reach needs only one side to stretch far enough, the wide one needs both. A long
// waiter can so take in a newcomer within its reach, but the widest gaps need two patient entries.
bool Matchmaker::fits(const QueueEntry& a, const QueueEntry& b, double now) {
  const double gap = std::abs(trophies(a) - trophies(b));
  return gap <= std::max(reach(a, now), reach(b, now)) || gap <= std::min(wide(a, now), wide(b, now));
}

std::string Matchmaker::party_of(const QueueEntry& e) { return json_str(e.join, "party"); }

// The entry itself comes first, then its party mates in list order. Without a party the unit is
// the entry alone.
Entries Matchmaker::unit(const EntryPtr& e, const Entries& entries) {
  Entries u{e};
  const std::string_view p = party_view(*e);
  if (p.empty()) return u;
  for (const auto& o : entries)
    if (o != e && party_view(*o) == p) u.push_back(o);
  return u;
}

// Holds a party back until all its members have joined, or until PARTY_GATHER seconds after its
// first member did; then it goes ahead short. A join with no party_size counts as a party of 1 and
// never holds.
bool Matchmaker::gathering(const EntryPtr& e, const Entries& entries, double now) {
  if (party_view(*e).empty()) return false;
  const Entries u = unit(e, entries);
  if (int64_t(u.size()) >= json_int(e->join, "party_size", 1)) return false;
  double earliest = e->t;
  for (const auto& m : u) earliest = std::min(earliest, m->t);
  return now - earliest < PARTY_GATHER;
}

// Gives the short lone wait when the real entries all belong to one complete unit, and the full
// wait as soon as a real entry stands outside it. A wait of 12 becomes 5 for a lone searcher,
// while a wait of 3 stays 3.
double Matchmaker::wait_for(const Entries& entries, double wait, bool hold) {
  EntryPtr first;
  Entries first_unit;
  for (const auto& e : entries) {
    if (!real(*e, hold)) continue;
    if (!first) {
      first = e;
      first_unit = unit(e, entries);
      continue;
    }
    if (std::find(first_unit.begin(), first_unit.end(), e) == first_unit.end()) return wait;
  }
  // A party still missing members keeps the full wait, giving the others time to arrive.
  if (first && !party_of(*first).empty() && int64_t(first_unit.size()) < json_int(first->join, "party_size", 1))
    return wait;
  return std::min(LONE_WAIT, wait);
}

namespace {

// The entries sorted by trophies once a pass, with trophies and join times
// read out of their records so the outward scan never parses JSON.
struct ByTrophies {
  struct Row {
    double trophies, t;
    // Points into the list the rows were built from, so that list must outlive the rows and must
    // not change meanwhile.
    const EntryPtr* e;
    bool party;  // in a party: its unit needs a scan
  };
  std::vector<Row> rows;
  std::unordered_map<const QueueEntry*, std::size_t> at;
  // The earliest join time of all, which bounds how far any entry's reach can have grown.
  double oldest = 0.0;
  explicit ByTrophies(const Entries& entries) {
    rows.reserve(entries.size());
    for (const auto& e : entries) {
      rows.push_back({Matchmaker::trophies(*e), e->t, &e, !party_view(*e).empty()});
      oldest = rows.size() == 1 ? e->t : std::min(oldest, e->t);
    }
    // Stable, so entries with equal trophies keep their join order and the grouping stays
    // repeatable.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.trophies < b.trophies; });
    at.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) at[rows[i].e->get()] = i;
  }
  std::size_t index(const QueueEntry* e) const {
    auto it = at.find(e);
    // An unknown entry gets an index one past the end, which Marks reads as not set and ignores
    // when setting.
    return it == at.end() ? rows.size() : it->second;
  }
};

// Marks by sorted row, for the taken and in-group sets of one pass.
struct Marks {
  std::vector<char> on;
  explicit Marks(std::size_t n) : on(n, 0) {}
  bool has(std::size_t i) const { return i < on.size() && on[i]; }
  void set(std::size_t i) {
    if (i < on.size()) on[i] = 1;
  }
};

double factor(double grow, double cap, double t, double now) { return std::min(cap, 1.0 + grow * std::max(0.0, now - t)); }

// The same rule as Matchmaker::fits, worked out from the values in the rows. The two must be
// changed together, or groups would stop matching the public rule.
bool fits_rows(const ByTrophies::Row& a, const ByTrophies::Row& b, double now) {
  const double gap = std::abs(a.trophies - b.trophies);
  const double ba = Matchmaker::REACH_BASE + Matchmaker::REACH_SHARE * a.trophies;
  const double bb = Matchmaker::REACH_BASE + Matchmaker::REACH_SHARE * b.trophies;
  const double reach = std::max(ba * factor(Matchmaker::REACH_GROW, Matchmaker::REACH_MAX, a.t, now),
                                bb * factor(Matchmaker::REACH_GROW, Matchmaker::REACH_MAX, b.t, now));
  const double wide = std::min(ba * factor(Matchmaker::WIDE_GROW, Matchmaker::WIDE_MAX, a.t, now),
                               bb * factor(Matchmaker::WIDE_GROW, Matchmaker::WIDE_MAX, b.t, now));
  return gap <= reach || gap <= wide;
}

// The group of one anchor among `entries` less `taken`: its unit, then the
// nearest fitting entries by an outward scan of the sorted rows. The scan
// stops once the group is full or past the trophy window in which anything
// can fit: above the anchor b's reach is at most F (60 + 0.15 b), F the
// largest reach factor of anyone here; below it, at most the anchor's.
Entries group_in(const EntryPtr& anchor, const Entries& entries, const ByTrophies& sorted, const Marks& taken, Marks& in,
                 double now, int max_humans, bool hold) {
  const std::size_t cap = std::size_t(std::max(1, max_humans));
  Entries g;
  g.reserve(cap);
  const std::size_t ai = sorted.index(anchor.get());
  const auto add_unit = [&](const EntryPtr& e, std::size_t i, bool party) {
    if (!party) {
      if (!taken.has(i) && g.size() < cap) g.push_back(e);
      return;
    }
    for (const auto& m : Matchmaker::unit(e, entries))
      if (!taken.has(sorted.index(m.get())) && g.size() < cap) g.push_back(m);
  };
  add_unit(anchor, ai, ai >= sorted.rows.size() || sorted.rows[ai].party);
  for (const auto& e : g) in.set(sorted.index(e.get()));
  if (ai < sorted.rows.size() && g.size() < cap) {
    const ByTrophies::Row& a = sorted.rows[ai];
    const double base = Matchmaker::REACH_BASE + Matchmaker::REACH_SHARE * a.trophies;
    const double wide = base * factor(Matchmaker::WIDE_GROW, Matchmaker::WIDE_MAX, a.t, now);
    const double f = factor(Matchmaker::REACH_GROW, Matchmaker::REACH_MAX, sorted.oldest, now);
    const double lo = a.trophies - std::max(wide, base * f);
    // Solves b - a <= F (60 + 0.15 b) for b. With a at 400 and F at its cap of 3 that is (400 +
    // 180) / 0.55, about 1054. The divisor cannot fall below 0.55 because F never exceeds 3.
    const double hi = std::max(a.trophies + wide,
                               (a.trophies + Matchmaker::REACH_BASE * f) / (1.0 - Matchmaker::REACH_SHARE * f));
    std::ptrdiff_t down = std::ptrdiff_t(ai) - 1;
    std::size_t up = ai + 1;
    while (g.size() < cap) {
      const bool can_down = down >= 0 && sorted.rows[std::size_t(down)].trophies >= lo;
      const bool can_up = up < sorted.rows.size() && sorted.rows[up].trophies <= hi;
      if (!can_down && !can_up) break;
      // Takes the nearer of the two next rows; at equal distance the lower one goes first.
      const bool take_up =
          can_up && (!can_down || sorted.rows[up].trophies - a.trophies < a.trophies - sorted.rows[std::size_t(down)].trophies);
      // The chosen side moves on whether or not the entry is taken, so a rejected row is not
      // looked at twice and the loop must end.
      const std::size_t bi = take_up ? up++ : std::size_t(down--);
      const ByTrophies::Row& b = sorted.rows[bi];
      const EntryPtr& e = *b.e;
      // The window is only a rough bound, so each candidate still has to pass the exact rule.
      // Fillers are left for the end.
      if (in.has(bi) || taken.has(bi) || Matchmaker::filler(*e, hold) || !fits_rows(a, b, now)) continue;
      if (!b.party) {
        g.push_back(e);
        in.set(bi);
        continue;
      }
      Entries u = Matchmaker::unit(e, entries);
      // A member already taken keeps the unit out (it never splits).
      bool clash = false;
      for (const auto& m : u) {
        const std::size_t mi = sorted.index(m.get());
        clash = clash || in.has(mi) || taken.has(mi);
      }
      // A party too big for the seats left is passed over and the scan goes on: with 5 of 6 seats
      // filled a pair is skipped, but a single further out can still get in.
      if (clash || g.size() + u.size() > cap) continue;
      for (const auto& m : u) {
        g.push_back(m);
        in.set(sorted.index(m.get()));
      }
    }
  }
  // Fillers get only the seats the scan left empty, in list order and without regard to trophies.
  // A group with an eased player gets none.
  if (hold && !Matchmaker::gentle(g, hold))
    for (const auto& e : entries) {
      if (g.size() >= cap) break;
      const std::size_t i = sorted.index(e.get());
      if (Matchmaker::filler(*e, hold) && !in.has(i) && !taken.has(i)) {
        g.push_back(e);
        in.set(i);
      }
    }
  // Clear this group's marks so the next anchor starts clean.
  for (const auto& e : g) in.on[sorted.index(e.get())] = 0;
  return g;
}

}  // namespace

// For a single question rather than a whole pass: it sorts afresh and treats nobody as taken.
Entries Matchmaker::group(const EntryPtr& anchor, const Entries& entries, double now, int max_humans, bool hold) {
  const ByTrophies sorted(entries);
  const Marks taken(sorted.rows.size());
  Marks in(sorted.rows.size());
  return group_in(anchor, entries, sorted, taken, in, now, max_humans, hold);
}

// Only real entries set the time. With joins at 0 and 4, a wait of 5 and a wait_max of 12, an
// unfilled group starts at max(5, 4 + 4) = 8. Had the second come at 10, 14 would be cut to 12, so
// a stream of late joiners cannot hold the first one for ever.
double Matchmaker::start_at(const Entries& g, double wait, int max_humans, double wait_max, bool hold) {
  bool any = false;
  double oldest = 0.0, newest = 0.0;
  for (const auto& e : g) {
    if (!real(*e, hold)) continue;
    oldest = any ? std::min(oldest, e->t) : e->t;
    newest = any ? std::max(newest, e->t) : e->t;
    any = true;
  }
  if (!any) return 1e300;  // nobody real: never due by time
  double start = oldest + wait;
  if (int(g.size()) < max_humans && newest > oldest) start = std::max(start, newest + LATE_JOIN);
  return std::min(start, oldest + std::max(wait, wait_max));
}

// Anchors are tried in join order, so the longest waiting choose first.
std::vector<Entries> Matchmaker::pick(const Entries& entries, double now, double wait, int max_humans, bool hold,
                                      double wait_max) {
  Entries free;
  for (const auto& e : entries)
    if (!gathering(e, entries, now)) free.push_back(e);
  std::vector<Entries> out;
  // The rows point into free, so free must not change from here on.
  const ByTrophies sorted(free);  // once a pass
  Marks taken(sorted.rows.size()), in(sorted.rows.size());
  for (const auto& anchor : free) {
    if (taken.has(sorted.index(anchor.get())) || !real(*anchor, hold)) continue;
    Entries g = group_in(anchor, free, sorted, taken, in, now, max_humans, hold);
    // A group that is neither full nor due is dropped without marking anyone, which leaves its
    // entries open to later anchors.
    if (int(g.size()) >= max_humans || now >= start_at(g, wait, max_humans, wait_max, hold)) {
      for (const auto& e : g) taken.set(sorted.index(e.get()));
      out.push_back(std::move(g));
    }
  }
  return out;
}

// Answers as if this entry were the anchor, so the group may differ from the one pick() ends up
// making.
Outlook Matchmaker::outlook(const EntryPtr& e, const Entries& entries, double now, double wait, int max_humans,
                            bool hold, double wait_max) {
  const Entries g = group(e, entries, now, max_humans, hold);
  Outlook o;
  o.humans = int(g.size());
  // The clamp also turns the huge start time of a group with nobody real into the longest wait.
  o.left = std::clamp(start_at(g, wait, max_humans, wait_max, hold) - now, 0.0, std::max(wait, wait_max));
  return o;
}

}  // namespace qv
