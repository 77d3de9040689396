#pragma once
// Bounded decoding of gzip and deflate bodies, so a small bomb stops at the
// caller's limit instead of filling memory.
#include <cstddef>
#include <string>
#include <string_view>

namespace qv::net {

// "" on success, "too_large" when the output would pass `max_out`, "protocol"
// when the data is not a whole gzip or deflate stream. `encoding` is
// "gzip" or "deflate" (zlib-wrapped or raw; both are seen in the wild).
std::string inflate_body(std::string_view encoding, std::string_view in, size_t max_out,
                         std::string& out);

// gzip of `in` (tests, benchmarks and servers that want to send it).
std::string gzip_body(std::string_view in);

}  // namespace qv::net
