/*
 * Carries JSON envelopes between connected sockets and the backend. A socket passes from upgrade,
 * which checks its token and leaves the uid in pending_, to opened, which moves it into peers_,
 * then through message until closed removes it. Channels and follows are sets held by each peer,
 * so publish, notify and presence find their receivers by walking peers_. One user may have
 * several sockets, each a session of its own.
 */
#include "server/backend/realtime.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "platform/net/crypto.hpp"

namespace qv::backend {

// Returns the HTTP status for the handshake, 101 letting it go on. A missing token and one that
// fails the check both end as 401.
int Realtime::upgrade(const net::UpgradeRequest& u) {
  if (u.path != "/ws") return 404;
  const std::string* token = net::query_get(u.query, "token");
  const std::string uid = token ? service_.check_token(*token) : std::string();
  if (uid.empty()) return 401;
  const std::string* st = net::query_get(u.query, "status");
  // Upgrades that never opened are forgotten rather than kept for ever.
  if (pending_.size() > 10000) pending_.clear();
  pending_[u.peer] = {uid, st && *st == "true"};
  return 101;
}

// Without a pending entry, as after pending_ was cleared for size, the socket has no user and is
// closed.
void Realtime::opened(net::PeerId p) {
  auto it = pending_.find(p);
  if (it == pending_.end()) {
    server_.close(p, 1008, "no session");
    return;
  }
  Peer peer;
  peer.uid = it->second.first;
  peer.present = it->second.second;
  // If no random bytes are to be had, the peer id serves as the session id.
  peer.sid = net::random_hex(8).value_or(std::to_string(p));
  peer.join_at_us = clock::mono_usec();
  pending_.erase(it);
  // peer has been moved from, so the presence is announced from the stored copy.
  auto& stored = peers_[p] = std::move(peer);
  if (stored.present) presence(stored, true, stored.status);
}

void Realtime::closed(net::PeerId p, int, std::string_view) {
  pending_.erase(p);
  auto it = peers_.find(p);
  if (it == peers_.end()) return;
  // Taken out of peers_ before the leave is announced, so the closed socket is not among the
  // receivers.
  Peer gone = std::move(it->second);
  peers_.erase(it);
  if (gone.present) presence(gone, false, gone.status);
}

void Realtime::send(net::PeerId p, const Json& env) {
  // A peer that does not drain its queue is let go rather than held.
  if (!server_.send_text(p, json_dump(env))) server_.close(p, 1008, "too much queued");
}

void Realtime::error(net::PeerId p, const Json& cid, int code, std::string_view message) {
  Json env{{"error", Json{{"code", code}, {"message", std::string(message)}}}};
  if (!cid.is_null()) env["cid"] = cid;
  send(p, env);
}

Json Realtime::presence_of(const Peer& peer, const std::string& status) const {
  return Json{{"user_id", peer.uid}, {"session_id", peer.sid}, {"status", status}};
}

void Realtime::presence(const Peer& peer, bool joined, const std::string& status) {
  Json ev{{"status_presence_event", Json{{"joins", Json::array()}, {"leaves", Json::array()}}}};
  ev["status_presence_event"][joined ? "joins" : "leaves"].push_back(presence_of(peer, status));
  for (auto& [id, other] : peers_) {
    if (other.follows.count(peer.uid)) send(id, ev);
  }
}

// A direct channel puts the smaller uid first, so both friends reach the same one: "a" joining "b"
// and "b" joining "a" both get "4.a.b". Direct and group joins are refused while their hook is
// unset; a room is open to any target of 1 to 128 bytes.
std::string Realtime::channel_for(const std::string& uid, int type, const std::string& target) {
  if (target.empty() || target.size() > 128) return {};
  if (type == 1) return "2." + target;
  if (type == 2) {
    if (target == uid || !friends || !friends(uid, target)) return {};
    return uid < target ? "4." + uid + "." + target : "4." + target + "." + uid;
  }
  if (type == 3) {
    if (!member_of || !member_of(uid, target)) return {};
    return "3." + target;
  }
  return {};
}

bool Realtime::join_allowed(Peer& peer) {
  const int64_t now = clock::mono_usec();
  // Room refills with the time passed, up to the burst: 250 ms adds 0.5 of a join, so an empty
  // allowance needs 500 ms for the next. Fractions are kept and a refusal takes nothing off, so
  // trying too early does not delay the refill.
  peer.join_room = std::min<double>(JOIN_BURST, peer.join_room + static_cast<double>(now - peer.join_at_us) /
                                                                   static_cast<double>(JOIN_EVERY_MS * 1000));
  peer.join_at_us = now;
  if (peer.join_room < 1.0) return false;
  peer.join_room -= 1.0;
  return true;
}

// The first known key in the order tested here decides what an envelope is; further keys are
// ignored.
void Realtime::message(net::PeerId p, std::string_view data, bool binary) {
  auto it = peers_.find(p);
  if (it == peers_.end()) return;
  bool ok = false;
  const Json env = binary ? Json() : json_parse(data, &ok);
  if (binary || !ok || !env.is_object()) {
    server_.close(p, 1003, "not a JSON object");
    return;
  }
  Peer& me = it->second;
  // Echoed in replies so that the sender can match them to its request; leaves and status changes
  // are acknowledged only when it is given.
  const Json cid = env.contains("cid") ? env["cid"] : Json();
  if (env.contains("channel_join")) {
    // Charged before the target is looked at, so a join that is then refused uses up room too.
    if (!join_allowed(me)) return error(p, cid, 7, "joining too fast");
    const Json& j = env["channel_join"];
    const std::string target = json_str(j, "target");
    const std::string id = channel_for(me.uid, static_cast<int>(json_int(j, "type", 0)), target);
    if (id.empty()) return error(p, cid, 7, "join refused");
    // Joining a channel again is let through at the limit, as the set does not grow.
    if (!me.channels.count(id) && me.channels.size() >= MAX_CHANNELS) return error(p, cid, 7, "too many channels");
    me.channels.insert(id);
    Json out{{"channel", Json{{"id", id}, {"presences", Json::array()}, {"self", presence_of(me, me.status)}}}};
    if (!cid.is_null()) out["cid"] = cid;
    return send(p, out);
  }
  if (env.contains("channel_leave")) {
    me.channels.erase(json_str(env["channel_leave"], "channel_id"));
    if (!cid.is_null()) send(p, Json{{"cid", cid}});
    return;
  }
  if (env.contains("status_follow")) {
    Json presences = Json::array();
    for (const auto& u : json_list(env["status_follow"], "user_ids")) {
      // Once 1000 users are followed, the remaining ids are passed over without an error and are
      // missing from the presences sent back.
      if (!u.is_string() || me.follows.size() >= 1000) continue;
      const std::string who = u.get<std::string>();
      me.follows.insert(who);
      for (const auto& [id, other] : peers_) {
        if (other.uid == who && other.present) presences.push_back(presence_of(other, other.status));
      }
    }
    Json out{{"status", Json{{"presences", presences}}}};
    if (!cid.is_null()) out["cid"] = cid;
    return send(p, out);
  }
  if (env.contains("status_unfollow")) {
    std::set<std::string> gone;
    for (const auto& u : json_list(env["status_unfollow"], "user_ids")) {
      // Only users that were really followed count, so no leaves are sent for others.
      if (u.is_string() && me.follows.erase(u.get<std::string>()) > 0) gone.insert(u.get<std::string>());
    }
    // The follower forgets what it was shown of them.
    if (!gone.empty()) {
      const Json ev = leaves_of(gone);
      if (!json_list(json_obj(ev, "status_presence_event"), "leaves").empty()) send(p, ev);
    }
    if (!cid.is_null()) send(p, Json{{"cid", cid}});
    return;
  }
  if (env.contains("status_update")) {
    const std::string status = json_str(env["status_update"], "status").substr(0, 128);
    // me.status still holds the old status here and is replaced after the loop, as the leave must
    // carry the old one. A socket that is not present keeps the new status without telling anyone.
    if (me.present) {
      // Followers see the change as the old presence leaving and the new one joining.
      Json ev{{"status_presence_event",
               Json{{"leaves", Json::array({presence_of(me, me.status)})}, {"joins", Json::array({presence_of(me, status)})}}}};
      for (auto& [id, other] : peers_) {
        if (id != p && other.follows.count(me.uid)) send(id, ev);
      }
    }
    me.status = status;
    if (!cid.is_null()) send(p, Json{{"cid", cid}});
    return;
  }
  if (env.contains("channel_message_send")) return error(p, cid, 3, "lines are sent through the chat procedure");
  error(p, cid, 3, "unknown envelope");
}

// Sockets that are connected but not present are left out, since followers were never shown them.
Json Realtime::leaves_of(const std::set<std::string>& users) const {
  Json leaves = Json::array();
  for (const auto& [id, other] : peers_) {
    if (other.present && users.count(other.uid)) leaves.push_back(presence_of(other, other.status));
  }
  return Json{{"status_presence_event", Json{{"joins", Json::array()}, {"leaves", leaves}}}};
}

void Realtime::unfollow(const std::string& a, const std::string& b) {
  // Runs once for each direction. A socket is told only if it did follow the other and that user
  // has a present session to take away.
  for (const auto& [who, whom] : {std::pair{a, b}, std::pair{b, a}}) {
    const Json ev = leaves_of({whom});
    const bool any = !json_list(json_obj(ev, "status_presence_event"), "leaves").empty();
    std::vector<net::PeerId> told;
    for (auto& [id, peer] : peers_) {
      if (peer.uid == who && peer.follows.erase(whom) > 0 && any) told.push_back(id);
    }
    for (auto id : told) send(id, ev);
  }
}

void Realtime::drop_user(const std::string& uid) {
  // closed() erases from peers_, so the ids are gathered before any socket is closed.
  std::vector<net::PeerId> ids;
  for (const auto& [id, peer] : peers_) {
    if (peer.uid == uid) ids.push_back(id);
  }
  for (auto id : ids) server_.close(id, 1000, "account deleted");
}

void Realtime::publish(const std::string& channel, const Json& message) {
  const Json env{{"channel_message", message}};
  for (auto& [id, peer] : peers_) {
    if (peer.channels.count(channel)) send(id, env);
  }
}

void Realtime::notify(const std::string& uid, const Json& note) {
  const Json env{{"notifications", Json{{"notifications", Json::array({note})}}}};
  for (auto& [id, peer] : peers_) {
    if (peer.uid == uid) send(id, env);
  }
}

// One present socket is enough; a user connected only without "status=true" counts as absent.
bool Realtime::present(const std::string& uid) const {
  for (const auto& [id, peer] : peers_) {
    if (peer.uid == uid && peer.present) return true;
  }
  return false;
}

}  // namespace qv::backend
