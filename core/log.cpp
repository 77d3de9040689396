/*
 * Writes tagged lines to one shared output and masks secret-looking values on the way. line passes
 * the message, but not the tag, through redact, then takes g_mu and hands the text to the sink or,
 * without one, to stdout. set_sink swaps the sink under the same mutex, so a line goes wholly to
 * the old or the new one.
 */
#include "core/log.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace qv::log {
namespace {

std::mutex g_mu;
Sink g_sink;

// The variable is read once, on first use, so later changes have no effect. A value starting with
// 0 counts as not quiet. Sinks get their lines either way.
bool quiet() {
  static const bool q = [] {
    const char* v = std::getenv("QORVANE_QUIET");
    return v && *v && *v != '0';
  }();
  return q;
}

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Names whose values are secrets. Matched case-insensitively at a word start
// ('_' and '-' count as separators, so "HTTP_KEY" and "--backend-key" match).
constexpr std::string_view kSecretNames[] = {
    "access_token", "refresh_token", "session_token", "token", "secret", "password", "passwd",
    "api_key", "apikey", "http_key", "backend_key", "backend-key", "server_key", "serverkey",
    "authorization", "account_code", "restore_code", "ticket", "device_key"};

// Only the text is lowered, so word must already be in lower case.
bool iequals_at(std::string_view text, size_t pos, std::string_view word) {
  if (pos + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[pos + i])) != word[i]) return false;
  return true;
}

}  // namespace

std::string redact(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // An underscore is not a word character here, so in HTTP_TOKEN=abc the name "token" matches
    // after it.
    bool at_start = i == 0 || !is_word_char(text[i - 1]);
    if (at_start && iequals_at(text, i, "bearer ")) {
      out.append(text.substr(i, 7));
      i += 7;
      size_t j = i;
      while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) && text[j] != '"' && text[j] != ',') ++j;
      if (j > i) out += "***";
      i = j;
      continue;
    }
    bool matched = false;
    if (at_start) {
      for (std::string_view name : kSecretNames) {
        if (!iequals_at(text, i, name)) continue;
        size_t j = i + name.size();
        // Allow a suffix like "token_2"? No: the name must end here.
        if (j < text.size() && is_word_char(text[j])) continue;
        size_t k = j;
        // Steps over the closing quote of a JSON key, so "token": "abc" is matched too.
        if (k < text.size() && (text[k] == '"' || text[k] == '\'')) ++k;
        while (k < text.size() && text[k] == ' ') ++k;
        if (k >= text.size() || (text[k] != '=' && text[k] != ':')) continue;
        ++k;
        while (k < text.size() && text[k] == ' ') ++k;
        char quote = 0;
        if (k < text.size() && (text[k] == '"' || text[k] == '\'')) quote = text[k++];
        // Keep an authorization scheme word ("Bearer", "Basic"), mask what follows.
        if (iequals_at(text, k, "bearer ")) k += 7;
        else if (iequals_at(text, k, "basic ")) k += 6;
        size_t v = k;
        // A quoted value runs to its matching quote, spaces included; an unquoted one ends at
        // whitespace or a separator.
        while (v < text.size()) {
          char c = text[v];
          if (quote ? c == quote : (std::isspace(static_cast<unsigned char>(c)) || c == '&' || c == ',' || c == '}' || c == ';' || c == '"'))
            break;
          ++v;
        }
        // The name, separator and opening quote are kept, and the scan resumes at the character
        // that ended the value: password=abc&x=1 becomes password=***&x=1.
        out.append(text.substr(i, k - i));
        if (v > k) out += "***";
        i = v;
        matched = true;
        break;
      }
    }
    if (!matched) out += text[i++];
  }
  return out;
}

std::string mask_secret(std::string_view secret) {
  if (secret.empty()) return "";
  return "***(" + std::to_string(secret.size()) + ")";
}

void set_sink(Sink sink) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_sink = std::move(sink);
}

void to_stderr() {
  set_sink([](std::string_view l) {
    std::fwrite(l.data(), 1, l.size(), stderr);
    std::fputc('\n', stderr);
  });
}

void line(std::string_view tag, std::string_view message) {
  std::string text;
  text.reserve(tag.size() + message.size() + 1);
  text.append(tag);
  if (!tag.empty()) text += ' ';
  text += redact(message);
  std::lock_guard<std::mutex> lock(g_mu);
  if (g_sink) {
    // The sink runs with g_mu held, and the mutex is not recursive, so a sink must not call line
    // or set_sink.
    g_sink(text);
    return;
  }
  if (quiet()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace qv::log
