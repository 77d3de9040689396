#pragma once
// Strict parsing of the absolute URLs the network layer opens.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::net {

struct Url {
  std::string scheme;  // "http", "https", "ws" or "wss"
  std::string host;    // lower case; an IPv6 address without its brackets
  uint16_t port = 0;   // the scheme's default when the URL names none
  std::string target;  // path and query, at least "/"
  bool secure() const { return scheme == "https" || scheme == "wss"; }
  bool numeric_host() const;  // an IPv4 or IPv6 literal: no resolver needed
  std::string path() const;   // target without its query
  // "host" or "host:port" as the Host header says it (port left out when default).
  std::string host_header() const;
};

// Refuses user info, fragments with odd bytes, spaces, control and non-ASCII
// bytes, empty hosts, bad ports and schemes other than the four above. A
// fragment is dropped (never sent).
std::optional<Url> parse_url(std::string_view text);

}  // namespace qv::net
