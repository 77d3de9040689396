#pragma once
// The queue's rules: trophy reaches, parties, waits, groups and start times.
// Static and pure; the match server applies them battle by battle.
#include <memory>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "server/server_session.hpp"

namespace qv {

// One join waiting to be placed; the queue, the checks and the rooms share it.
struct QueueEntry {
  ConnKey key = 0;
  Json join = Json::object();
  double t = 0.0;
  bool ready = true;
  bool party_ask = false;
  std::string room;
  bool host = false;
  std::string trail;
  bool gone = false;
  bool called = false;
};
using EntryPtr = std::shared_ptr<QueueEntry>;
using Entries = std::vector<EntryPtr>;

struct Outlook {
  int humans = 1;
  double left = 0.0;
};

class Matchmaker {
 public:
  static constexpr double REACH_BASE = 60.0, REACH_SHARE = 0.15, REACH_GROW = 0.35, REACH_MAX = 3.0;
  static constexpr double WIDE_GROW = 0.6, WIDE_MAX = 7.0;
  static constexpr double LATE_JOIN = 4.0, PARTY_GATHER = 12.0, LONE_WAIT = 5.0;

  static double trophies(const QueueEntry& e);
  static bool filler(const QueueEntry& e, bool hold);
  static bool house(const QueueEntry& e);
  static bool real(const QueueEntry& e, bool hold) { return !filler(e, hold) && !house(e); }
  static bool gentle(const Entries& group, bool hold);
  static double reach(const QueueEntry& e, double now);
  static double wide(const QueueEntry& e, double now);
  static bool fits(const QueueEntry& a, const QueueEntry& b, double now);
  static std::string party_of(const QueueEntry& e);
  static Entries unit(const EntryPtr& e, const Entries& entries);
  static bool gathering(const EntryPtr& e, const Entries& entries, double now);
  static double wait_for(const Entries& entries, double wait, bool hold);
  static Entries group(const EntryPtr& anchor, const Entries& entries, double now, int max_humans, bool hold);
  static double start_at(const Entries& group, double wait, int max_humans, double wait_max, bool hold);
  // Groups that start now, in the order taken. `entries` in join order.
  static std::vector<Entries> pick(const Entries& entries, double now, double wait, int max_humans, bool hold,
                                   double wait_max);
  static Outlook outlook(const EntryPtr& e, const Entries& entries, double now, double wait, int max_humans,
                         bool hold, double wait_max);
};

}  // namespace qv
