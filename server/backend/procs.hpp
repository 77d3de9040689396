#pragma once
// The procedures and REST calls behind Service: accounts' records run
// through the game's own rules (game/backend_rules), the league's groups,
// and the match server's calls.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>
#include <string_view>

#include "core/json.hpp"
#include "platform/net/server.hpp"
#include "server/backend/rate_table.hpp"
#include "server/backend/service.hpp"

namespace qv::backend {

// What the procedures keep in memory only (parties, presence, tickets).
struct ProcState {
  RateTable lines{10000, 60000};         // user -> times of recent chat lines (ms)
  RateTable invites_sent{10000, 60000};  // user -> times of recent room invites (ms)
  struct Ticket {
    std::string uid, purpose;
    int64_t issued_ms;
    bool used = false;
  };
  std::map<std::string, Ticket> tickets;
  struct Party {
    std::string id, code, leader, battle = "squad";
    std::vector<std::string> members;
    std::map<std::string, int64_t> polled_ms;     // member -> last poll
    std::map<std::string, std::string> heroes;    // member -> arena hero
    std::map<std::string, int64_t> invites;       // user -> when invited (ms)
    int64_t go_n = 0, go_ms = 0;
    std::string go_battle;
    std::vector<std::string> go_members;
  };
  std::map<std::string, Party> parties;
  std::map<std::string, std::string> party_of;  // user -> party id
  // Daily score bounds once worked out (a day's seven tries, with the counts
  // sent), newest last, and how many were worked out in all.
  struct Bound {
    int64_t day, try_no, count, most;
  };
  std::deque<Bound> mini_bounds;
  int64_t mini_bounds_worked = 0;
};

struct Account {
  std::string id, name;
  Json record;
  uint64_t rng = 0;
};

struct Procs {
  static bool open(Service& s);
  static void close(Service& s);

  static bool is_server(std::string_view name);
  static bool is_player(std::string_view name);
  static Reply server_call(Service& s, std::string_view name, const Json& body);
  static Reply player_call(Service& s, std::string_view name, const std::string& uid, const Json& body);
  static Reply rest(Service& s, const net::ServerRequest& req, const std::string& uid);

  // {"f": face, "t": trophies, "ti": title, "fr": frame}
  static Json metadata_of(const Json& record);
  static bool drop_account(Service& s, const std::string& uid);

  // A new account with a fresh record; "" on failure. device is the
  // digest kept for a device id, custom the custom id ("" for none).
  static std::string create_account(Service& s, const std::string& device, const std::string& custom);
  static bool load(Service& s, const std::string& uid, Account& a);
  // Writes the record back, its chest queue first cut to MAX_CHESTS (the
  // oldest kept: they open first), so that a record cannot grow without end
  // while its chests stay shut.
  static bool store(Service& s, Account& a);
  static constexpr size_t MAX_CHESTS = 100;
};

}  // namespace qv::backend
