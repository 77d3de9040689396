#pragma once
// Text codings of the web: percent-encoding for URIs and queries, base64 and
// base64url. Decoders are strict and answer nothing for malformed input.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::net {

// An ordered query: repeated keys stay, in their order ("ids=a&ids=b").
using Query = std::vector<std::pair<std::string, std::string>>;

// Keeps the RFC 3986 unreserved characters (A-Z a-z 0-9 - . _ ~) and writes
// every other byte as %XX (upper-case hex).
std::string uri_encode(std::string_view s);
// Every '%' must start two hex digits; "+" stays "+". Any other byte passes.
std::optional<std::string> uri_decode(std::string_view s);

// "k=v&k2=v2", keys and values encoded with uri_encode.
std::string query_build(const Query& q);
// Splits at '&' (empty pieces skipped), a piece without '=' has the value "".
// Nothing when any piece holds a bad escape.
std::optional<Query> query_parse(std::string_view s);
// The first value of a key, or nullptr.
const std::string* query_get(const Query& q, std::string_view key);

std::string base64_encode(std::string_view bytes);
// Padded, canonical (unused bits zero), no white space.
std::optional<std::string> base64_decode(std::string_view text);
// The URL alphabet ('-' and '_'), written without padding.
std::string base64url_encode(std::string_view bytes);
// Padding may be left out; when present it must be right.
std::optional<std::string> base64url_decode(std::string_view text);

}  // namespace qv::net
