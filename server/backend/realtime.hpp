#pragma once
// The realtime socket "/ws": the session token is checked before the
// upgrade; "status=true" makes the socket present; channels of type 1
// (rooms), 2 (direct, between friends) and 3 (groups, members only);
// presence reaches followers as a leave plus a join, and an unfollowed
// user's sessions reach the follower as leaves. A frame that is not a
// JSON object, or one over the frame limit, closes the socket, as does an
// outbound queue the peer does not drain.
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "platform/net/server.hpp"
#include "server/backend/service.hpp"

namespace qv::backend {

class Realtime {
 public:
  // Channels one socket may be joined to (the game joins the global room,
  // its tribe and the conversations it opens), and its joins: a burst of
  // JOIN_BURST, then one every JOIN_EVERY_MS. Beyond either a join is
  // refused with an error envelope.
  static constexpr size_t MAX_CHANNELS = 64;
  static constexpr int JOIN_BURST = 64;
  static constexpr int64_t JOIN_EVERY_MS = 500;

  Realtime(net::Server& server, Service& service) : server_(server), service_(service) {}

  int upgrade(const net::UpgradeRequest& u);
  void opened(net::PeerId p);
  void message(net::PeerId p, std::string_view data, bool binary);
  void closed(net::PeerId p, int code, std::string_view reason);

  // Ends the presence follows between two users either way; each socket
  // that followed is told the other's sessions left.
  void unfollow(const std::string& a, const std::string& b);
  // Closes every socket of a user (its account is gone).
  void drop_user(const std::string& uid);
  // Sends a channel message to every socket joined to the channel.
  void publish(const std::string& channel, const Json& message);
  // Sends a notification record to every socket of a user.
  void notify(const std::string& uid, const Json& note);
  bool present(const std::string& uid) const;
  size_t count() const { return peers_.size(); }

  // The channel id of a join, "" when refused.
  std::string channel_for(const std::string& uid, int type, const std::string& target);
  // Who may join a group channel; unset: nobody.
  std::function<bool(const std::string& uid, const std::string& group)> member_of;
  std::function<bool(const std::string& a, const std::string& b)> friends;

 private:
  struct Peer {
    std::string uid, sid, status;
    bool present = false;
    std::set<std::string> channels;
    std::set<std::string> follows;
    double join_room = JOIN_BURST;  // joins it may make now
    int64_t join_at_us = 0;         // when join_room was last filled
  };
  bool join_allowed(Peer& peer);
  void send(net::PeerId p, const Json& env);
  void error(net::PeerId p, const Json& cid, int code, std::string_view message);
  void presence(const Peer& peer, bool joined, const std::string& status);
  Json presence_of(const Peer& peer, const std::string& status) const;
  // {"status_presence_event": {"joins": [], "leaves": every present session of the users}}
  Json leaves_of(const std::set<std::string>& users) const;

  net::Server& server_;
  Service& service_;
  std::map<net::PeerId, std::pair<std::string, bool>> pending_;  // peer -> (uid, status)
  std::map<net::PeerId, Peer> peers_;
};

}  // namespace qv::backend
