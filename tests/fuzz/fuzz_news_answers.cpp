// What the backend answers to the trail, board, news and support calls, and
// the picture bytes of a news post. Any bytes: no fault, the taken records
// keep their shape, and no picture over the size limit is kept.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_common.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "net/contact.hpp"
#include "net/mini_daily.hpp"
#include "net/news.hpp"
#include "net/trail_net.hpp"

using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const qv::Json a = qv::json_parse(bytes);

  if (qv::News::take_answer(a)) {
    require(qv::News::posts.is_array());
    int64_t last = INT64_MAX;
    for (const auto& p : qv::News::posts) {
      require(p.is_object());
      require(qv::json_int(p, "id") <= last);
      last = qv::json_int(p, "id");
      (void)qv::News::title(p), (void)qv::News::link(p), (void)qv::News::has_gift(p);
      (void)qv::News::cache_name(p.contains("id") ? p["id"] : qv::Json());
    }
  }
  if (qv::Contact::take_answer(a)) {
    for (const auto& t : qv::Contact::messages) {
      require(t.is_object() && t["msgs"].is_array());
      (void)qv::Contact::answered(t);
    }
  }
  (void)qv::Contact::clean_text(bytes);

  qv::MiniDaily::state = qv::Json::object();
  if (qv::MiniDaily::took(a) || qv::MiniDaily::state.is_object()) {
    require(qv::MiniDaily::state.is_object() && !qv::MiniDaily::state.contains("paid"));
    (void)qv::MiniDaily::try_no(), (void)qv::MiniDaily::ends_in(), (void)qv::MiniDaily::rewards();
    (void)qv::MiniDaily::game();
  }
  qv::MiniDaily::paid = qv::Json::array();

  if (qv::TrailNet::usable_state(a)) {
    qv::TrailNet::state = a;
    (void)qv::TrailNet::practice_cfg(2, true);
    qv::TrailNet::state = qv::Json::object();
  }

  int w = 0, h = 0;
  if (qv::News::picture_size(bytes, w, h)) require(w > 0 && h > 0);
  if (auto pic = qv::News::decode_picture(bytes)) {
    require(pic->width <= qv::News::SIDE_MAX && pic->height <= qv::News::SIDE_MAX);
  }
  return 0;
}
