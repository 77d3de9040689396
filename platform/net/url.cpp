/*
 * Splits URL text into a Url, or gives nullopt at the first check that fails. The byte check
 * covers the whole text before anything is cut; then scheme, authority, host, port and target are
 * taken as views of the input and copied into the result once checked. The Url methods derive
 * their answers from those fields on each call, so they rely on the form parse_url leaves:
 * lower-case host without brackets, and a port that is set.
 */
#include "platform/net/url.hpp"

#include <arpa/inet.h>

#include <cctype>

namespace qv::net {
namespace {

// A '%' passes here alone; parse_url tests the two digits after it.
bool allowed_in_target(unsigned char c) {
  // RFC 3986 pchar, '/', '?' and '%' (escapes are checked below).
  if (std::isalnum(c)) return true;
  switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '$': case '&': case '\'': case '(':
    case ')': case '*': case '+': case ',': case ';': case '=': case ':': case '@': case '/':
    case '?': case '%':
      return true;
    default:
      return false;
  }
}

bool hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool Url::numeric_host() const {
  unsigned char buf[16];
  return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

std::string Url::path() const {
  size_t q = target.find('?');
  return q == std::string::npos ? target : target.substr(0, q);
}

std::string Url::host_header() const {
  // In a host from parse_url only an IPv6 literal holds a colon, so "::1" on port 8080 becomes
  // "[::1]:8080".
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  uint16_t def = secure() ? 443 : 80;
  if (port != def) h += ":" + std::to_string(port);
  return h;
}

std::optional<Url> parse_url(std::string_view text) {
  // Spaces, control and non-ASCII bytes anywhere, the fragment included: a
  // NUL inside a bracketed host would otherwise pass the address check,
  // which reads only up to it.
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7f) return std::nullopt;
  }
  Url u;
  size_t colon = text.find("://");
  if (colon == std::string_view::npos) return std::nullopt;
  for (char c : text.substr(0, colon)) u.scheme += char(std::tolower(static_cast<unsigned char>(c)));
  if (u.scheme != "http" && u.scheme != "https" && u.scheme != "ws" && u.scheme != "wss") return std::nullopt;
  std::string_view rest = text.substr(colon + 3);
  size_t hash = rest.find('#');
  if (hash != std::string_view::npos) rest = rest.substr(0, hash);
  size_t end = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, end);
  std::string_view target = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;

  std::string_view host = authority;
  std::string_view port;
  if (authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
      if (port.empty()) return std::nullopt;
    }
    unsigned char buf[16];
    std::string h(host);
    if (inet_pton(AF_INET6, h.c_str(), buf) != 1) return std::nullopt;
  } else {
    // Splits at the last colon, so an IPv6 address without brackets leaves a colon in host and the
    // loop below refuses it.
    size_t c = authority.rfind(':');
    if (c != std::string_view::npos) {
      host = authority.substr(0, c);
      port = authority.substr(c + 1);
      // Refused here because an empty port further down means that none was named.
      if (port.empty()) return std::nullopt;
    }
    for (char ch : host) {
      unsigned char uc = static_cast<unsigned char>(ch);
      if (!(std::isalnum(uc) || ch == '-' || ch == '.' || ch == '_')) return std::nullopt;
    }
  }
  if (host.empty()) return std::nullopt;
  for (char ch : host) u.host += char(std::tolower(static_cast<unsigned char>(ch)));

  if (!port.empty()) {
    // Five digits keep v at 99999 or less, so it can't overflow before the range check.
    if (port.size() > 5) return std::nullopt;
    unsigned v = 0;
    for (char ch : port) {
      if (ch < '0' || ch > '9') return std::nullopt;
      v = v * 10 + unsigned(ch - '0');
    }
    if (v == 0 || v > 65535) return std::nullopt;
    u.port = uint16_t(v);
  } else {
    u.port = u.secure() ? 443 : 80;
  }

  for (size_t i = 0; i < target.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(target[i]);
    if (!allowed_in_target(c)) return std::nullopt;
    // Both digits must lie inside the target: "/%4" has i + 2 == size and is refused, "/%41"
    // passes.
    if (c == '%' && (i + 2 >= target.size() || !hex(target[i + 1]) || !hex(target[i + 2])))
      return std::nullopt;
  }
  u.target = target.empty() ? "/" : std::string(target);
  // "?x=1" becomes "/?x=1", so the target starts with a slash.
  if (u.target.front() == '?') u.target = "/" + u.target;
  return u;
}

}  // namespace qv::net
