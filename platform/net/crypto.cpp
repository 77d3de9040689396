/*
 * Wraps OpenSSL hashing, comparison and random bytes, and builds hex text and unbiased random
 * indices on top. The guarded sections need OpenSSL; the rest compiles for every build and goes
 * through the declared functions. Failures travel upward as an empty string from the digests and
 * as false or nullopt from the random functions, so callers must check before using a result.
 */
#include "platform/net/crypto.hpp"

#if !defined(__EMSCRIPTEN__)  // the web build has no OpenSSL (browser_crypto.cpp)
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#endif

#include <climits>

namespace qv::net {

std::string to_hex(std::string_view bytes) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += HEX[c >> 4];
    out += HEX[c & 15];
  }
  return out;
}

#if !defined(__EMSCRIPTEN__)
std::string sha256(std::string_view data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // A failed digest is empty, and sha256_hex then returns an empty string too.
  if (EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr) != 1) return {};
  return std::string(reinterpret_cast<char*>(md), len);
}

#endif

std::string sha256_hex(std::string_view data) { return to_hex(sha256(data)); }

#if !defined(__EMSCRIPTEN__)
std::string hmac_sha256(std::string_view key, std::string_view data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // HMAC takes the key length as an int, so a longer key must be refused before the cast.
  if (key.size() > INT_MAX) return {};
  static const unsigned char empty = 0;
  // An empty view may carry a null pointer; this gives HMAC a real address with length 0.
  const void* k = key.empty() ? static_cast<const void*>(&empty) : key.data();
  if (!HMAC(EVP_sha256(), k, int(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), md, &len))
    return {};
  return std::string(reinterpret_cast<char*>(md), len);
}

#endif

std::string hmac_sha256_hex(std::string_view key, std::string_view data) {
  return to_hex(hmac_sha256(key, data));
}

#if !defined(__EMSCRIPTEN__)
bool constant_time_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Returns before possibly null pointers reach the comparison.
  if (a.empty()) return true;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Zero bytes succeed. After a failure part of `out` may already be filled and must not be used.
bool random_fill(void* out, size_t n) {
  auto* p = static_cast<unsigned char*>(out);
  while (n > 0) {
    // RAND_bytes counts in int, so large requests go in pieces of at most 1 MiB.
    int chunk = n > (1u << 20) ? (1 << 20) : int(n);
    if (RAND_bytes(p, chunk) != 1) return false;
    p += chunk;
    n -= size_t(chunk);
  }
  return true;
}

#endif

std::optional<std::string> random_bytes(size_t n) {
  std::string s(n, '\0');
  if (n > 0 && !random_fill(s.data(), n)) return std::nullopt;
  return s;
}

std::optional<std::string> random_hex(size_t n_bytes) {
  auto b = random_bytes(n_bytes);
  if (!b) return std::nullopt;
  return to_hex(*b);
}

std::optional<uint32_t> random_index(uint32_t n, const ByteSource& source) {
  if (n == 0) return std::nullopt;
  if (n == 1) return 0u;
  size_t width = 1;
  uint64_t span = 256;
  // n = 256 needs one byte, n = 257 two. The largest n needs four, which fills `buf` exactly and
  // makes span 2^32, hence the 64-bit type.
  while (span < n) {
    span <<= 8;
    ++width;
  }
  // For n = 10 the limit is 250: draws 250 to 255 are thrown away, otherwise 0 to 5 would each
  // come up 26 times in 256 and the others 25.
  const uint64_t limit = span - span % n;  // draws at or above it would favour low indices
  // Less than half of the span is ever rejected, so a sound source practically cannot miss 1000
  // times in a row.
  for (int tries = 0; tries < 1000; ++tries) {
    uint8_t buf[4];
    if (!source(buf, width)) return std::nullopt;
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) v = (v << 8) | buf[i];
    if (v < limit) return uint32_t(v % n);
  }
  return std::nullopt;  // a source that keeps giving the tail is broken
}

std::optional<uint32_t> random_index(uint32_t n) {
  return random_index(n, [](uint8_t* out, size_t k) { return random_fill(out, k); });
}

}  // namespace qv::net
