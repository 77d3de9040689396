/*
 * Turns bytes into web-safe text and back, and finds HTTP headers by name whatever their letter
 * case. Both base64 variants run through one encoder and one decoder that differ just in the
 * alphabet passed in, while padding is checked and cut off before the decoder sees the text. Query
 * strings are built and split on top of the percent-coding functions, so separators inside keys
 * and values survive a round trip. Decoders return nullopt at the first malformed piece, never a
 * partial result. The only state kept between calls is the pair of constant reverse tables.
 */
#include "platform/net/coding.hpp"

#include <array>
#include <cctype>
#include <cstdint>

#include "platform/net/http.hpp"

namespace qv::net {
namespace {

constexpr char HEX[] = "0123456789ABCDEF";

// Takes both letter cases, so "%2f" and "%2F" decode alike; -1 marks a non-digit and must be
// tested before the value is used.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

constexpr char B64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char B64URL[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encode64(std::string_view in, const char* alphabet, bool pad) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 3 <= size because size - 3 would wrap around for inputs shorter than three
  // bytes.
  for (; i + 3 <= in.size(); i += 3) {
    // Three bytes become one 24-bit number, read as four 6-bit indices: "Man" is 0x4D616E, giving
    // 19, 22, 5, 46 and so "TWFu".
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  size_t rest = in.size() - i;
  // One leftover byte fills two digits, the low four bits of the second being zero: "M" gives 19
  // and 16, "TQ", plus "==" when padded. Two leftover bytes need three digits and one "=".
  if (rest == 1) {
    uint32_t v = uint8_t(in[i]) << 16;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    if (pad) out += "==";
  } else if (rest == 2) {
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    if (pad) out += '=';
  }
  return out;
}

std::array<int8_t, 256> table_of(const char* alphabet) {
  std::array<int8_t, 256> t{};
  // -1 marks bytes outside the alphabet. Index 0 is a real digit ('A'), so zero could not serve as
  // the marker.
  t.fill(-1);
  for (int i = 0; i < 64; ++i) t[uint8_t(alphabet[i])] = int8_t(i);
  return t;
}

// `text` without padding; its length mod 4 must not be 1.
std::optional<std::string> decode64(std::string_view text, const std::array<int8_t, 256>& t) {
  // A single leftover digit carries 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = t[uint8_t(c)];
    if (v < 0) return std::nullopt;
    // Old bits simply fall off the top of the unsigned accumulator. Only the low `bits` bits are
    // still pending, and that count runs 6, 4, 2, 0 over each group of four digits.
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((acc >> bits) & 0xFF);
    }
  }
  // Canonical form only: the bits left over must be zero.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return std::nullopt;
  // Each byte string thus has one accepted spelling: "TQ" decodes to "M", but "TR" leaves 0001 in
  // its four spare bits and is refused.
  return out;
}

// Only ever sets `bad`, never clears it, so the caller must start it at false and test it before
// using the returned view, which points into `s`.
std::string_view strip_padding(std::string_view s, bool& bad) {
  size_t pads = 0;
  while (pads < s.size() && s[s.size() - 1 - pads] == '=') ++pads;
  // "====" and "A===" satisfy both length tests below; this count is what rejects them.
  if (pads > 2) bad = true;
  std::string_view core = s.substr(0, s.size() - pads);
  if (pads > 0 && (core.size() + pads) % 4 != 0) bad = true;
  if (pads > 0 && core.size() % 4 + pads != 4) bad = true;
  return core;
}

}  // namespace

std::string uri_encode(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 3);
  // The unsigned type matters: with a signed char, a byte above 0x7F would make c >> 4 a negative
  // index. 0xE9 becomes "%E9".
  for (unsigned char c : s) {
    if (unreserved(c)) {
      out += char(c);
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

std::optional<std::string> uri_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Both digits must lie inside the view: "%4" has size 2 and fails here, "%41" has size 3 and
    // passes.
    if (i + 2 >= s.size()) return std::nullopt;
    int hi = hex_value(s[i + 1]);
    int lo = hex_value(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += char(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::string query_build(const Query& q) {
  std::string out;
  for (const auto& [k, v] : q) {
    // A non-empty `out` means a pair came before, since even an empty key and value write "=".
    if (!out.empty()) out += '&';
    out += uri_encode(k);
    out += '=';
    out += uri_encode(v);
  }
  return out;
}

std::optional<Query> query_parse(std::string_view s) {
  Query q;
  size_t start = 0;
  // start may equal the size, for empty input or after a trailing '&'. That round sees an empty
  // piece and then moves start past the end, which stops the loop.
  while (start <= s.size()) {
    size_t amp = s.find('&', start);
    if (amp == std::string_view::npos) amp = s.size();
    std::string_view piece = s.substr(start, amp - start);
    if (!piece.empty()) {
      // The first '=' divides the piece and later ones stay in the value: "a=b=c" gives "a" and
      // "b=c". Decoding comes after the splitting, so "%26" and "%3D" count as data, not as
      // separators.
      size_t eq = piece.find('=');
      auto k = uri_decode(piece.substr(0, eq));
      auto v = uri_decode(eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1));
      if (!k || !v) return std::nullopt;
      q.emplace_back(std::move(*k), std::move(*v));
    }
    start = amp + 1;
  }
  return q;
}

// The pointer leads into `q` and lasts only as long as that element stays in place.
const std::string* query_get(const Query& q, std::string_view key) {
  for (const auto& [k, v] : q)
    if (k == key) return &v;
  return nullptr;
}

std::string base64_encode(std::string_view bytes) { return encode64(bytes, B64, true); }
std::string base64url_encode(std::string_view bytes) { return encode64(bytes, B64URL, false); }

std::optional<std::string> base64_decode(std::string_view text) {
  static const auto table = table_of(B64);
  // strip_padding checks the length only when it finds padding, so unpadded text such as "TQ" has
  // to be refused here.
  if (text.size() % 4 != 0) return std::nullopt;
  bool bad = false;
  std::string_view core = strip_padding(text, bad);
  if (bad) return std::nullopt;
  return decode64(core, table);
}

std::optional<std::string> base64url_decode(std::string_view text) {
  static const auto table = table_of(B64URL);
  bool bad = false;
  std::string_view core = text;
  // "TQ" and "TQ==" both decode. An '=' anywhere but the end reaches decode64, where the table
  // rejects it.
  if (!text.empty() && text.back() == '=') {
    if (text.size() % 4 != 0) return std::nullopt;
    core = strip_padding(text, bad);
  }
  if (bad) return std::nullopt;
  return decode64(core, table);
}

// Both HTTP clients (sockets natively, fetch in the browser) share it.
std::string header_value(const Headers& h, std::string_view name) {
  for (const auto& [k, v] : h) {
    // Equal lengths let the loop below index both strings with one counter.
    if (k.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < k.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(k[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    if (same) return v;
  }
  // A missing header and one with an empty value look the same to the caller.
  return {};
}

}  // namespace qv::net
