#pragma once
// What the developer probes share and what can be checked without a window:
// the percentile rule of every report, the trail probe's guard on its two
// addresses, the raw backend call, and the arena shot modes' safety net.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace qv {
class ArenaView;
namespace net {
class HttpClient;
}

namespace dev {

// The value at index min(n - 1, floor(n * q)) of a sorted list; -1 when it
// is empty. q is clamped to 0..0.999 ("max" is 0.999: the largest value
// below a thousand samples).
double percentile(std::span<const double> sorted, double q);

// Why the trail probe refuses its addresses, "" when it takes them: the
// account server an HTTP address on this machine, not the real one's port
// 7350; the match server a WebSocket address on this machine, not 8070.
std::string trail_guard(std::string_view backend_url, std::string_view match_url);

// Why the live shots refuse their addresses, "" when they take them: they
// post made-up results, so the account server must be on this machine, and
// so must the match server when one is given.
std::string live_guard(std::string_view backend_url, std::string_view match_url);

// One raw call to the account server: base + path with a JSON body (none for
// null), "Authorization: Basic base64(key + ':')" when `basic_key` is given,
// else "Bearer <token>" when a token is. `done` gets {"_code": the status, 0
// when nothing came} merged with the answer when it is a JSON object. It
// gives up after NK_GIVE_UP seconds ({"_code": 0}).
constexpr int NK_GIVE_UP_MS = 15000;
void nk(net::HttpClient& http, std::string_view base, std::string_view method, std::string_view path,
        std::string_view token, const Json& body, std::string_view basic_key, std::function<void(Json)> done);

// Once a frame for the arena shot modes: while the battle runs, the player's
// hero, alive and not down, is whole again. An online replica, a battle
// that is over and a down hero are left as they are.
void keep_safe(ArenaView& screen);

}  // namespace dev
}  // namespace qv
