#pragma once
// Tagged logging: plain lines "TAG message", the tag an upper-case area name.
// Every line goes through redact(), so a token or key pasted into a message
// by accident never reaches the log.
#include <functional>
#include <string>
#include <string_view>

#include "core/format.hpp"

namespace qv::log {

using Sink = std::function<void(std::string_view line)>;

void line(std::string_view tag, std::string_view message);

template <class... A>
void f(std::string_view tag, std::string_view fmt, const A&... args) {
  line(tag, qv::format(fmt, args...));
}

// Replaces the output (tests capture lines); an empty sink restores stdout.
void set_sink(Sink sink);
// Sends log lines to stderr, for tools whose report owns stdout.
void to_stderr();

// Masks secret values in a text: values after secret-looking names
// ("token", "password", "http_key", "backend-key", "ticket", ...) followed by
// '=' or ':' and after "Bearer ".
std::string redact(std::string_view text);

// A short stand-in for a secret, safe to show: "***" plus its length.
std::string mask_secret(std::string_view secret);

}  // namespace qv::log
