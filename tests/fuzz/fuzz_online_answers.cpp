// What the backend sends back, as the session reads it: a session token's
// payload, an answer body merged under its status, the queue file and a
// realtime frame. Any bytes: no fault, and the read values keep their shape.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_common.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "game/backend.hpp"
#include "net/backend.hpp"
#include "net/realtime.hpp"

using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  require(qv::LiveBackend::token_life(text) >= 0);

  const qv::Json a = qv::Backend::answer(401, qv::json_parse(text));
  require(a.is_object() && qv::json_int(a, "_code", -1) == 401);

  if (auto moves = qv::LiveBackend::parse_moves(text))
    for (const auto& m : *moves) require(m.is_object());

  const std::string clean = qv::LiveBackend::clean_code(text);
  require(clean.size() <= size + 2);
  if (clean.size() == 14) require(qv::LiveBackend::clean_code(clean) == clean);

  static qv::Realtime rt;
  static bool wired = [] {
    rt.message.connect([](const qv::Json& m) { require(m["content"].is_object()); });
    rt.noted.connect([](const qv::Json& n) { require(n["content"].is_object()); });
    return true;
  }();
  (void)wired;
  rt.handle_frame(text);
  return 0;
}
