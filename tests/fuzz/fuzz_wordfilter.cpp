// Player text through the word filter: never a fault, masking twice changes
// nothing more, and is_clean agrees with mask.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_common.hpp"
#include "text/wordfilter.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string once = qv::WordFilter::mask(text);
  if (qv::WordFilter::mask(once) != once) std::abort();
  if (qv::WordFilter::is_clean(text) != (once == text)) std::abort();
  return 0;
}
