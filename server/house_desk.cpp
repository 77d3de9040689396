/*
 * Keeps the match server's dealings with house accounts: `join` proves and holds the director
 * link, `update` renews the set of house ids, `mark` flags the joins of those ids and `summon`
 * tells the director of a searcher. An entry has to be marked before it reaches `summon`, or house
 * players would summon more house players.
 */
#include "server/house_desk.hpp"

#include <cmath>

#include "net/proto.hpp"
#include "platform/net/crypto.hpp"

namespace qv {
namespace {
constexpr std::string_view kDirectorSuffix = ":qorvane-house-director";
}  // namespace

bool HouseDesk::same_word(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string HouseDesk::word(const std::string& http_key) {
  return net::sha256_hex(http_key + std::string(kDirectorSuffix));
}

void HouseDesk::update(double dt) {
  countdown_ -= dt;
  if (countdown_ > 0.0 || !accounts_.enabled()) return;
  countdown_ = REFRESH;
  _refresh();
}

void HouseDesk::_refresh() {
  accounts_.proc("admin", Json{{"do", "house_list"}}, [this](Json a) {
    if (!json_bool(a, "ok")) return;
    std::set<std::string> ids;
    for (const Json& row : json_list(json_obj(a, "result"), "house")) {
      const std::string id = json_str(row, "id");
      if (!id.empty()) ids.insert(id);
    }
    // Replaced whole, so an account gone from the list drops out; a failed answer keeps the old
    // set.
    ids_ = std::move(ids);
  });
}

bool HouseDesk::join(ConnKey key, const Json& payload) {
  if (!payload.is_object() || !payload.contains("director")) return false;
  const Json& d = payload["director"];
  if (accounts_.enabled() && d.is_string() && same_word(d.get<std::string>(), word(accounts_.http_key()))) {
    director = key;
    countdown_ = 0.0;
  }
  // A wrong word is used up as well and leaves `director` as it was.
  return true;
}

void HouseDesk::mark(QueueEntry& entry, const Json& account) const {
  if (is_house(json_str(account, "user"))) entry.join["house"] = true;
}

void HouseDesk::summon(QueueEntry& entry, int seats, double within) {
  if (director < 0 || entry.called || json_bool(entry.join, "house")) return;
  // Set before the lead test, so a searcher found too late is not tried again.
  entry.called = true;
  if (within >= 0.0 && within < MIN_LEAD) return;
  Json rec{{"trophies", json_int(entry.join, "trophies", 0)}, {"room", seats}};
  if (within >= 0.0) rec["within"] = std::round(within * 10.0) / 10.0;
  const auto msg = NetProto::json_msg(NetProto::S_HOUSE, rec);
  send_(director, msg);
}

void HouseDesk::gone(ConnKey key) {
  // An older link that closes must not drop the one that replaced it.
  if (key == director) director = -1;
}

}  // namespace qv
