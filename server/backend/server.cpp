/*
 * Joins the HTTP and WebSocket server to the request service and the realtime part. An HTTP
 * request passes through the CORS check into Service::handle, while socket events go straight to
 * Realtime. The service reaches the sockets through callbacks set in start, and Realtime asks back
 * about tribes and friendships the same way. These callbacks hold this object's address, so it
 * must outlive the running server.
 */
#include "server/backend/service.hpp"

#include <algorithm>

#include "core/log.hpp"
#include "server/backend/realtime.hpp"
#include "server/backend/social.hpp"
#include "server/backend/tribes.hpp"

namespace qv::backend {

namespace {

bool loopback_origin(std::string_view o) {
  for (std::string_view host : {"http://127.0.0.1", "http://localhost", "http://[::1]", "https://127.0.0.1",
                                "https://localhost", "https://[::1]"}) {
    if (o.rfind(host, 0) == 0) {
      const std::string_view rest = o.substr(host.size());
      if (rest.empty()) return true;
      if (rest[0] != ':' || rest.size() < 2) return false;
      return std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
  }
  return false;
}

}  // namespace

struct BackendServer::Rt {
  Realtime rt;
  explicit Rt(net::Server& s, Service& svc) : rt(s, svc) {}
};

// A configured list replaces the loopback rule, so local origins must then be listed too. Entries
// are compared whole, scheme and port included.
bool cors_allowed(const Config& cfg, std::string_view origin) {
  if (origin.empty()) return false;
  if (cfg.origins.empty()) return loopback_origin(origin);
  return std::find(cfg.origins.begin(), cfg.origins.end(), origin) != cfg.origins.end();
}

BackendServer::BackendServer(net::Loop& loop) : server_(loop) {}

// The handlers use rt_, so the server stops before rt_ is released.
BackendServer::~BackendServer() {
  server_.stop();
  rt_.reset();
}

// The order matters: the service opens first, rt_ exists before a callback can use it, and the
// handlers are set before the port listens.
bool BackendServer::start(const Config& cfg, const std::string& bind, int port) {
  if (!service_.open(cfg)) return false;
  rt_ = std::make_unique<Rt>(server_, service_);
  service_.on_deleted = [this](const std::string& uid) { rt_->rt.drop_user(uid); };
  service_.deliver = [this](const Service::Out& o) {
    // An unfollow has note false as well, so it must be tested before the channel message branch.
    if (!o.unfollow.empty()) {
      rt_->rt.unfollow(o.to, o.unfollow);
    } else if (o.note) {
      rt_->rt.notify(o.to, o.body);
    } else {
      rt_->rt.publish(o.to, o.body);
    }
  };
  service_.online = [this](const std::string& uid) { return rt_->rt.present(uid); };
  rt_->rt.member_of = [this](const std::string& uid, const std::string& tribe) {
    return tribes::tribe_of(service_, uid) == tribe;
  };
  rt_->rt.friends = [this](const std::string& a, const std::string& b) { return social::are_friends(service_, a, b); };
  net::ServerHandlers h;
  h.request = [this](const net::ServerRequest& req, net::Responder r) {
    const std::string origin = req.header("origin");
    const bool cors = cors_allowed(service_.config(), origin);
    net::ServerResponse out;
    if (cors) {
      out.headers.push_back({"Access-Control-Allow-Origin", origin});
      out.headers.push_back({"Vary", "Origin"});
    }
    // A preflight is answered here, without opening a transaction in the service.
    if (req.method == "OPTIONS") {
      out.status = cors ? 204 : 403;
      if (cors) {
        out.headers.push_back({"Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS"});
        out.headers.push_back({"Access-Control-Allow-Headers", "Authorization, Content-Type"});
        out.headers.push_back({"Access-Control-Max-Age", "600"});
      }
      r.send(std::move(out));
      return;
    }
    Reply rep = service_.handle(req);
    out.status = rep.status;
    out.body = std::move(rep.body);
    out.headers.push_back({"Content-Type", "application/json"});
    r.send(std::move(out));
  };
  h.upgrade = [this](const net::UpgradeRequest& u) { return rt_->rt.upgrade(u); };
  h.opened = [this](net::PeerId p) { rt_->rt.opened(p); };
  h.message = [this](net::PeerId p, std::string_view d, bool bin) { rt_->rt.message(p, d, bin); };
  h.closed = [this](net::PeerId p, int code, std::string_view why) { rt_->rt.closed(p, code, why); };
  server_.set_handlers(std::move(h));
  net::ServerOptions opt;
  opt.bind = bind;
  opt.port = port;
  opt.max_body = cfg.max_body;
  // A negative setting becomes 0 before the cast; cast directly, -1 would be a huge size_t.
  opt.max_per_address = static_cast<size_t>(std::max(0, cfg.per_address));
  opt.proxies = cfg.proxies;
  // Seconds to milliseconds, capped at 60 s before the multiplication so a large setting cannot
  // overflow int: 5.0 gives 5000, 90 gives 60000, 0 gives 1.
  opt.header_ms = std::max(1, static_cast<int>(std::min(cfg.header_time, 60.0) * 1000.0));
  opt.ws_max_message = WS_MAX_FRAME;
  std::string why;
  if (!server_.listen(opt, &why)) {
    log::f("BACKEND", "cannot listen: %s", why);
    return false;
  }
  return true;
}

int BackendServer::port() const { return server_.port(); }

void BackendServer::stop() { server_.stop(); }

// rt_ is empty until start has opened the service, so the count is 0 before that.
size_t BackendServer::sockets() const { return rt_ ? rt_->rt.count() : 0; }

}  // namespace qv::backend
