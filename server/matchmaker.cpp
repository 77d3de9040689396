#include "server/matchmaker.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace qv {

double Matchmaker::trophies(const QueueEntry& e) { return json_num(e.join, "trophies", 0.0); }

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

double Matchmaker::reach(const QueueEntry& e, double now) {
  const double waited = std::max(0.0, now - e.t);
  return (REACH_BASE + REACH_SHARE * trophies(e)) * std::min(REACH_MAX, 1.0 + REACH_GROW * waited);
}

double Matchmaker::wide(const QueueEntry& e, double now) {
  const double waited = std::max(0.0, now - e.t);
  return (REACH_BASE + REACH_SHARE * trophies(e)) * std::min(WIDE_MAX, 1.0 + WIDE_GROW * waited);
}

bool Matchmaker::fits(const QueueEntry& a, const QueueEntry& b, double now) {
  const double gap = std::abs(trophies(a) - trophies(b));
  return gap <= std::max(reach(a, now), reach(b, now)) || gap <= std::min(wide(a, now), wide(b, now));
}

std::string Matchmaker::party_of(const QueueEntry& e) { return json_str(e.join, "party"); }

Entries Matchmaker::unit(const EntryPtr& e, const Entries& entries) {
  Entries u{e};
  const std::string p = party_of(*e);
  if (p.empty()) return u;
  for (const auto& o : entries)
    if (o != e && party_of(*o) == p) u.push_back(o);
  return u;
}

bool Matchmaker::gathering(const EntryPtr& e, const Entries& entries, double now) {
  if (party_of(*e).empty()) return false;
  const Entries u = unit(e, entries);
  if (int64_t(u.size()) >= json_int(e->join, "party_size", 1)) return false;
  double earliest = e->t;
  for (const auto& m : u) earliest = std::min(earliest, m->t);
  return now - earliest < PARTY_GATHER;
}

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
  if (first && !party_of(*first).empty() && int64_t(first_unit.size()) < json_int(first->join, "party_size", 1))
    return wait;
  return std::min(LONE_WAIT, wait);
}

Entries Matchmaker::group(const EntryPtr& anchor, const Entries& entries, double now, int max_humans, bool hold) {
  const std::size_t cap = std::size_t(std::max(1, max_humans));
  Entries g = unit(anchor, entries);
  if (g.size() > cap) g.resize(cap);
  std::unordered_set<const QueueEntry*> in;
  for (const auto& e : g) in.insert(e.get());
  const double at = trophies(*anchor);
  Entries near;
  for (const auto& e : entries)
    if (!in.count(e.get()) && !filler(*e, hold) && fits(*anchor, *e, now)) near.push_back(e);
  std::stable_sort(near.begin(), near.end(), [at](const EntryPtr& a, const EntryPtr& b) {
    return std::abs(trophies(*a) - at) < std::abs(trophies(*b) - at);
  });
  for (const auto& e : near) {
    if (g.size() >= cap) break;
    if (in.count(e.get())) continue;
    Entries u = unit(e, entries);
    // A member already taken elsewhere keeps the unit out (it never splits).
    bool clash = false;
    for (const auto& m : u) clash = clash || in.count(m.get());
    if (clash || g.size() + u.size() > cap) continue;
    for (const auto& m : u) {
      g.push_back(m);
      in.insert(m.get());
    }
  }
  if (hold && !gentle(g, hold))
    for (const auto& e : entries) {
      if (g.size() >= cap) break;
      if (filler(*e, hold) && !in.count(e.get())) {
        g.push_back(e);
        in.insert(e.get());
      }
    }
  return g;
}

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

std::vector<Entries> Matchmaker::pick(const Entries& entries, double now, double wait, int max_humans, bool hold,
                                      double wait_max) {
  Entries free;
  for (const auto& e : entries)
    if (!gathering(e, entries, now)) free.push_back(e);
  std::vector<Entries> out;
  std::unordered_set<const QueueEntry*> taken;
  for (const auto& anchor : Entries(free)) {
    if (!real(*anchor, hold) || taken.count(anchor.get())) continue;
    Entries avail;
    for (const auto& e : free)
      if (!taken.count(e.get())) avail.push_back(e);
    Entries g = group(anchor, avail, now, max_humans, hold);
    if (int(g.size()) >= max_humans || now >= start_at(g, wait, max_humans, wait_max, hold)) {
      for (const auto& e : g) taken.insert(e.get());
      out.push_back(std::move(g));
    }
  }
  return out;
}

Outlook Matchmaker::outlook(const EntryPtr& e, const Entries& entries, double now, double wait, int max_humans,
                            bool hold, double wait_max) {
  const Entries g = group(e, entries, now, max_humans, hold);
  Outlook o;
  o.humans = int(g.size());
  o.left = std::clamp(start_at(g, wait, max_humans, wait_max, hold) - now, 0.0, std::max(wait, wait_max));
  return o;
}

}  // namespace qv
