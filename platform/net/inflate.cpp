/*
 * Decodes through one shared loop that inflates in 16 KB steps and checks the caller's limit at
 * each step, and encodes gzip in a single deflate call.
 */
#include "platform/net/inflate.hpp"

#include <zlib.h>

#include <climits>

namespace qv::net {
namespace {

std::string run(int window_bits, std::string_view in, size_t max_out, std::string& out) {
  z_stream z{};
  if (inflateInit2(&z, window_bits) != Z_OK) return "protocol";
  out.clear();
  char buf[16384];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  size_t left = in.size();
  std::string why = "protocol";
  for (;;) {
    // zlib counts input in a uInt, so a longer body is handed over in pieces; next_in already
    // points at the next one.
    if (z.avail_in == 0 && left > 0) {
      uInt take = left > UINT_MAX ? UINT_MAX : uInt(left);
      z.avail_in = take;
      left -= take;
    }
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    int rc = inflate(&z, Z_NO_FLUSH);
    size_t got = sizeof buf - z.avail_out;
    // Checked before the append, so out never passes max_out: with 20000, a first full 16384 fits
    // and a second (32768) ends it.
    if (out.size() + got > max_out) {
      why = "too_large";
      break;
    }
    out.append(buf, got);
    if (rc == Z_STREAM_END) {
      // Trailing bytes after the stream mean a damaged or smuggled body.
      why = (z.avail_in == 0 && left == 0) ? "" : "protocol";
      break;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
    // Z_OK with no input left goes round again, since output may still be pending; only a call
    // without progress proves the stream incomplete.
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && left == 0) break;  // truncated
  }
  inflateEnd(&z);
  if (!why.empty()) out.clear();
  return why;
}

}  // namespace

std::string inflate_body(std::string_view encoding, std::string_view in, size_t max_out,
                         std::string& out) {
  if (encoding == "gzip") return run(16 + MAX_WBITS, in, max_out, out);
  if (encoding == "deflate") {
    std::string why = run(MAX_WBITS, in, max_out, out);
    // A negative window means raw deflate, without the zlib header; "too_large" is final and not
    // retried.
    if (why == "protocol") why = run(-MAX_WBITS, in, max_out, out);
    return why;
  }
  return "protocol";
}

std::string gzip_body(std::string_view in) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out;
  // Room for the worst case, so one Z_FINISH call can complete the stream.
  out.resize(deflateBound(&z, uLong(in.size())) + 32);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = uInt(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END ? out : std::string{};
}

}  // namespace qv::net
