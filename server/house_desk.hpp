#pragma once
// The match server's side of house accounts: the house list, refreshed from
// the backend every minute, the director link proved by the director word,
// the house mark on joins and the summons sent to the director.
#include <functional>
#include <set>
#include <span>
#include <string>

#include "core/json.hpp"
#include "server/accounts.hpp"
#include "server/matchmaker.hpp"

namespace qv {

class HouseDesk {
 public:
  static constexpr double REFRESH = 60.0;
  using Send = std::function<void(ConnKey, std::span<const uint8_t>)>;

  HouseDesk(MatchAccounts& accounts, Send send) : accounts_(accounts), send_(std::move(send)) {}

  // The director word of an HTTP key (the house runner builds the same).
  static std::string word(const std::string& http_key);
  // Equal texts, compared without an early exit (the time tells nothing).
  static bool same_word(const std::string& a, const std::string& b);

  void update(double dt);
  // False for an ordinary join; true when it was a director join (used up).
  bool join(ConnKey key, const Json& payload);
  void mark(QueueEntry& entry, const Json& account) const;
  // `within`: seconds until the searcher's match starts (below 0: unknown);
  // too soon for anyone to arrive, nobody is summoned.
  void summon(QueueEntry& entry, int seats, double within = -1.0);
  static constexpr double MIN_LEAD = 2.5;  // the earliest arrival (1.5 s) and the join (1 s)
  void gone(ConnKey key);
  bool is_house(const std::string& user) const { return !user.empty() && ids_.count(user) > 0; }

  ConnKey director = -1;
  const std::set<std::string>& ids() const { return ids_; }

 private:
  void _refresh();
  MatchAccounts& accounts_;
  Send send_;
  std::set<std::string> ids_;
  double countdown_ = 0.0;
};

}  // namespace qv
