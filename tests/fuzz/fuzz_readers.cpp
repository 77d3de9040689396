// The readers of outside text: numbers from arguments and files, JSON
// records and their typed reads. Never a fault; what they accept is sound.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_common.hpp"
#include "core/args.hpp"
#include "core/json.hpp"

namespace {
using qv::fuzz::require;
bool digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  int64_t i = 0;
  if (qv::parse_int(text, i)) {
    // One optional sign and decimal digits only, and the value reads back.
    const size_t from = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    require(from < text.size());
    for (size_t k = from; k < text.size(); ++k) require(digit(text[k]));
    int64_t again = 0;
    require(qv::parse_int(std::to_string(i), again) && again == i);
  }
  double d = 0;
  if (qv::parse_real(text, d)) {
    require(std::isfinite(d));
    for (char c : text) require(digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E');
  }

  bool ok = false;
  const qv::Json j = qv::json_parse(text, &ok);
  require(ok || j.empty());
  // Whatever is accepted nests within the limit.
  require(!ok || qv::json_depth_ok(text));
  const std::string dumped = qv::json_dump(j);
  bool ok2 = false;
  const qv::Json back = qv::json_parse(dumped, &ok2);
  require(ok2);
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      (void)qv::json_int(j, key, 0);
      require(std::isfinite(qv::json_num(j, key, 0.0)));
      (void)qv::json_str(j, key, "");
      (void)qv::json_bool(j, key, false);
      (void)qv::json_obj(j, key);
      (void)qv::json_list(j, key);
      // A whole number past the signed range reads as the default.
      if (it.value().is_number_unsigned() && it.value().get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
        require(qv::json_int(j, key, -7) == -7);
    }
  }
  return 0;
}
