#pragma once
// Digests, message authentication and secure random numbers (OpenSSL).
// A failing random source is a value (nothing), never a weaker fallback.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv::net {

std::string sha256(std::string_view data);      // 32 raw bytes
std::string sha256_hex(std::string_view data);  // 64 lower-case hex digits
std::string hmac_sha256(std::string_view key, std::string_view data);  // 32 raw bytes
std::string hmac_sha256_hex(std::string_view key, std::string_view data);
std::string to_hex(std::string_view bytes);  // lower case

// Compares in time that depends on the lengths only.
bool constant_time_equal(std::string_view a, std::string_view b);

bool random_fill(void* out, size_t n);
std::optional<std::string> random_bytes(size_t n);
std::optional<std::string> random_hex(size_t n_bytes);  // 2 * n_bytes digits

// Fills `out` with n bytes; false when it cannot.
using ByteSource = std::function<bool(uint8_t* out, size_t n)>;

// An index in [0, n) with every value equally likely: whole draws of the
// fewest bytes that cover n, redrawn while they fall in the uneven tail.
std::optional<uint32_t> random_index(uint32_t n);
std::optional<uint32_t> random_index(uint32_t n, const ByteSource& source);

}  // namespace qv::net
