/*
 * Holds one text socket to the backend and turns its JSON frames into signals and request answers.
 * `process` does the recurring work: it counts down a retry, reads the socket's state, drains
 * received frames through `handle_frame`, and lastly lets `finish_pending` run the callbacks that
 * are due. A request and its answer are paired by a "cid" string. `joined_` and `status_` outlive
 * a lost socket, so `rejoin` can restore them on the next open. An empty `token_` stops
 * reconnecting.
 */
#include "net/realtime.hpp"

#include <algorithm>

#include "core/log.hpp"
#include "platform/net/coding.hpp"
#include "platform/net/websocket.hpp"

namespace qv {
namespace {

class LiveSocket final : public RtSocket {
 public:
  explicit LiveSocket(net::Loop& loop) : ws_(loop) {}
  bool open(const std::string& url, size_t max_inbound) override {
    net::WsOptions o;
    o.max_message = max_inbound;
    return ws_.open(url, o);
  }
  std::string state() const override { return ws_.state(); }
  bool send(std::string_view text) override { return ws_.send_text(text); }
  bool take(std::string& out) override {
    while (ws_.take(m_)) {
      if (m_.binary) continue;  // the backend speaks text only
      out = std::move(m_.data);
      return true;
    }
    return false;
  }
  void close() override { ws_.close(); }

 private:
  net::WebSocket ws_;
  net::WsMessage m_;
};

// The "content" of a message or notification, parsed; {} unless a record.
void parse_content(Json& rec) {
  if (!rec.is_object()) return;
  auto it = rec.find("content");
  Json c = Json::object();
  // Content comes as JSON text or as a ready object; broken text, an array or a missing key leaves
  // {}, so handlers find an object in every case.
  if (it != rec.end() && it->is_string()) {
    bool ok = false;
    Json p = json_parse(it->get_ref<const std::string&>(), &ok);
    if (ok && p.is_object()) c = std::move(p);
  } else if (it != rec.end() && it->is_object()) {
    c = *it;
  }
  rec["content"] = std::move(c);
}

}  // namespace

Realtime::Realtime(net::Loop& loop) : Node("Realtime") {
  make_socket = [&loop] { return std::unique_ptr<RtSocket>(new LiveSocket(loop)); };
}

Realtime::~Realtime() {
  // Callers waiting on a request hear nothing from a node that is gone.
  pending_.clear();
}

std::string Realtime::socket_address(const std::string& url, const std::string& token) {
  std::string base = url;
  if (base.rfind("https://", 0) == 0)
    base = "wss://" + base.substr(8);
  else if (base.rfind("http://", 0) == 0)
    base = "ws://" + base.substr(7);
  // The token is encoded, since a raw & or # in it would end the parameter early.
  return base + "/ws?lang=ar&status=true&token=" + net::uri_encode(token);
}

void Realtime::open(const std::string& url, const std::string& token) {
  url_ = url;
  token_ = token;
  drop_socket();
  retry_ = -1;
  connect();
}

// The token goes first, so a callback run by `finish_pending` sees the node already shut down.
// `joined_` and `status_` are kept and apply again at the next `open`.
void Realtime::shut() {
  token_.clear();
  retry_ = -1;
  drop_socket();
  finish_pending(true);
}

// Sets `state_` directly, so a deliberate close emits no `closed`; that signal is left to losses
// noticed in `process`.
void Realtime::drop_socket() {
  if (sock_) sock_->close();
  sock_.reset();
  state_ = "closed";
}

void Realtime::connect() {
  sock_ = make_socket ? make_socket() : nullptr;
  if (!sock_ || !sock_->open(socket_address(url_, token_), INBOUND_MAX)) {
    sock_.reset();
    state_ = "closed";
    log::line("REALTIME", "connection could not start");
    schedule_retry();
    return;
  }
  state_ = "connecting";
}

void Realtime::schedule_retry() {
  // `retries_` picks the wait and the last entry repeats: 1, 2, 5, 10, 20, 20 seconds and so on,
  // until a successful open resets the count.
  retry_ = RETRY[std::min<size_t>(static_cast<size_t>(retries_), RETRY.size() - 1)];
  ++retries_;
}

void Realtime::process(double dt) {
  if (retry_ >= 0) {
    retry_ -= dt;
    if (retry_ < 0) {
      // Back to idle before `connect`, which may itself schedule a new wait when it fails.
      retry_ = -1;
      if (!token_.empty()) connect();
    }
  }
  if (sock_) {
    const std::string s = sock_->state();
    if (s == "open") {
      if (state_ != "open") {
        // Must come before `rejoin`, whose requests are refused while `state_` is not "open".
        state_ = "open";
        retries_ = 0;
        rejoin();
        opened.emit();
      }
      // A handler may shut or reopen the socket: stop reading the old one then.
      RtSocket* now = sock_.get();
      while (sock_ && sock_.get() == now && sock_->take(frame_)) handle_frame(frame_);
    } else if (s == "closed") {
      const bool was_open = state_ == "open";
      sock_.reset();
      state_ = "closed";
      if (was_open) {
        log::line("REALTIME", "socket lost");
        closed.emit();
      }
      // A `closed` handler may already have called `open` or `shut`; the three tests avoid adding
      // a retry to its new socket, to a wait it scheduled, or after a shutdown.
      if (!token_.empty() && !sock_ && retry_ < 0) schedule_retry();
    }
  }
  for (auto& p : pending_) p.waited += dt;
  finish_pending(false);
}

void Realtime::finish_pending(bool all) {
  if (pending_.empty()) {
    answers_.clear();
    return;
  }
  const bool open_now = state_ == "open" && !all;
  // Callbacks are collected here and run only once both containers are settled, so one of them may
  // send a new request without disturbing the loop.
  std::vector<std::pair<Answer, Json>> due;
  for (size_t i = 0; i < pending_.size();) {
    Pending& p = pending_[i];
    auto a = answers_.find(p.cid);
    // An answer already received wins over the timeout and over a lost socket, as it is looked up
    // first.
    if (a != answers_.end()) {
      due.emplace_back(std::move(p.done), std::move(a->second));
      answers_.erase(a);
    } else if (!open_now || p.waited >= ANSWER_MAX) {
      due.emplace_back(std::move(p.done), Json::object());
    } else {
      ++i;
      continue;
    }
    pending_.erase(pending_.begin() + static_cast<long>(i));
  }
  // Answers nobody waits for any more are dropped.
  answers_.clear();
  for (auto& [done, a] : due)
    if (done) done(a);
}

std::string Realtime::send_request(Json env) {
  const std::string cid = std::to_string(++counter_);
  env["cid"] = cid;
  if (!sock_ || !sock_->send(json_dump(env))) return {};
  return cid;
}

void Realtime::request(const Json& env, Answer done) {
  if (state_ != "open" || !env.is_object()) {
    if (done) done(Json::object());
    return;
  }
  const std::string cid = send_request(env);
  if (cid.empty()) {
    if (done) done(Json::object());
    return;
  }
  pending_.push_back(Pending{cid, 0, std::move(done)});
}

void Realtime::join(const std::string& key, const std::string& target, int type,
                    std::function<void(const std::string&)> done) {
  // Recorded before the request: when the socket is not open, `done` gets "" at once, yet `rejoin`
  // asks for the channel at the next open.
  joined_[key] = Channel{target, type};
  Json env{{"channel_join", Json{{"target", target}, {"type", type}, {"persistence", true}, {"hidden", false}}}};
  request(env, [this, key, done = std::move(done)](const Json& a) {
    std::string id = json_str(json_obj(a, "channel"), "id");
    // A key left while the join was under way must not get its id back.
    if (!id.empty() && joined_.count(key)) channel_ids_[key] = id;
    if (done) done(id);
  });
}

void Realtime::leave(const std::string& key) {
  joined_.erase(key);
  auto it = channel_ids_.find(key);
  if (it == channel_ids_.end()) return;
  const std::string id = it->second;
  channel_ids_.erase(it);
  if (state_ == "open") request(Json{{"channel_leave", Json{{"channel_id", id}}}}, {});
}

void Realtime::follow(const std::vector<std::string>& user_ids) {
  // The ids are not kept, so unlike channels and status they must be sent again after a reopen.
  if (user_ids.empty() || state_ != "open") return;
  Json ids = Json::array();
  for (const auto& u : user_ids) ids.push_back(u);
  request(Json{{"status_follow", Json{{"user_ids", ids}}}}, [this](const Json& a) {
    for (const auto& p : json_list(json_obj(a, "status"), "presences"))
      presence.emit(json_str(p, "user_id"), json_str(p, "session_id"), json_str(p, "status"), true);
  });
}

void Realtime::set_status(const std::string& s) {
  // Stored even while closed; `rejoin` sends it on open unless it is empty.
  status_ = s;
  if (state_ == "open" && sock_) sock_->send(json_dump(Json{{"status_update", Json{{"status", s}}}}));
}

void Realtime::rejoin() {
  if (!status_.empty() && sock_) sock_->send(json_dump(Json{{"status_update", Json{{"status", status_}}}}));
  // All at once; each answer lands as it comes.
  for (const auto& [key, ch] : joined_) {
    Json env{{"channel_join", Json{{"target", ch.target}, {"type", ch.type}, {"persistence", true}, {"hidden", false}}}};
    const std::string k = key;
    request(env, [this, k](const Json& a) {
      std::string id = json_str(json_obj(a, "channel"), "id");
      if (!id.empty() && joined_.count(k)) channel_ids_[k] = id;
    });
  }
}

void Realtime::handle_frame(std::string_view text) {
  bool ok = false;
  Json f = json_parse(text, &ok);
  if (!ok || !f.is_object()) return;
  auto cid = f.find("cid");
  if (cid != f.end() && cid->is_string()) {
    const std::string& c = cid->get_ref<const std::string&>();
    // Kept only for a request still waiting, so an answer that comes after the timeout is not
    // stored. The callback runs later, in `finish_pending`, after this frame's signals.
    for (const auto& p : pending_)
      if (p.cid == c) {
        answers_[c] = f;
        break;
      }
  }
  auto m = f.find("channel_message");
  if (m != f.end() && m->is_object()) {
    Json msg = *m;
    parse_content(msg);
    message.emit(msg);
  }
  auto n = f.find("notifications");
  if (n != f.end() && n->is_object()) {
    for (const auto& one : json_list(*n, "notifications")) {
      if (!one.is_object()) continue;
      Json note = one;
      parse_content(note);
      noted.emit(note);
    }
  }
  auto pe = f.find("status_presence_event");
  if (pe != f.end() && pe->is_object()) {
    // Leaves first: a session that changes its status ends up present.
    for (const auto& p : json_list(*pe, "leaves"))
      if (p.is_object()) presence.emit(json_str(p, "user_id"), json_str(p, "session_id"), json_str(p, "status"), false);
    for (const auto& p : json_list(*pe, "joins"))
      if (p.is_object()) presence.emit(json_str(p, "user_id"), json_str(p, "session_id"), json_str(p, "status"), true);
  }
}

}  // namespace qv
