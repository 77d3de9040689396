/*
 * Holds the steps that battles share whatever their seat type: reading settings, cost figures,
 * rejoin tickets, emote limits and the timing of inputs. The figures start at zero, grow in
 * `stats` as the session runs and are divided by battle time for the summary. Emotes and input
 * timing keep their history in the seat record and measure it on the session clock, so each seat
 * is limited and smoothed on its own.
 */
#include "server/server_session.hpp"

#include <cmath>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "platform/net/crypto.hpp"
#include "text/wordfilter.hpp"

namespace qv {
namespace {

double round_to(double v, double step) { return std::round(v / step) * step; }

}  // namespace

double SessionShell::_setting(const Json& j, const char* key, double def) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_number()) return def;
  const double d = j[key].get<double>();
  return std::isfinite(d) ? d : def;
}

std::string SessionShell::first_chars(std::string_view s, std::size_t n) {
  std::size_t i = 0, k = 0;
  while (i < s.size() && k < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length, so a complete code point is never split: one character of
    // "é!" keeps two bytes. A stray byte counts as one, and a sequence broken off at the end stops
    // there.
    const std::size_t w = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    i = std::min(s.size(), i + w);
    ++k;
  }
  return std::string(s.substr(0, i));
}

double SessionShell::_us_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

// ---- settings and figures ----------------------------------------------------------

void SessionShell::_pace(const Json& set) {
  tick_rate = int(std::clamp(_setting(set, "tick", 30.0), 1.0, 1000.0));
  snap_every = int(std::clamp(_setting(set, "snap", 2.0), 1.0, 1000.0));
  friendly = json_bool(set, "friendly");
}

void SessionShell::_zero_stats(std::initializer_list<const char*> extra) {
  for (const char* k : {"bot_us", "sim_us", "net_us", "ticks", "snaps", "events", "events_sent", "bytes_out",
                        "bytes_in", "msgs_out", "msgs_in", "max_tick_us", "refused"})
    stats[k] = 0.0;
  for (const char* k : extra) stats[k] = 0.0;
  stats["started_ms"] = double(clock::mono_usec() / 1000);
}

void SessionShell::_cost_figures(Json& out, double s) const {
  auto st = [&](const char* k) {
    auto it = stats.find(k);
    return it == stats.end() ? 0.0 : it->second;
  };
  out["ticks"] = int64_t(st("ticks"));
  // Microseconds over 1000, then over the battle's seconds, so s must not be zero: 30000 µs in 10
  // s give 3 ms per second.
  out["cpu_ms_per_game_s"] = round_to((st("bot_us") + st("sim_us") + st("net_us")) / 1000.0 / s, 0.01);
  out["sim_ms_per_s"] = round_to(st("sim_us") / 1000.0 / s, 0.01);
  out["bots_ms_per_s"] = round_to(st("bot_us") / 1000.0 / s, 0.01);
  out["net_ms_per_s"] = round_to(st("net_us") / 1000.0 / s, 0.01);
  out["max_tick_ms"] = round_to(st("max_tick_us") / 1000.0, 0.01);
  out["events"] = int64_t(st("events"));
}

void SessionShell::_draw_ticket(SeatRecord& p, const char* kind) {
  if (auto t = net::random_hex(8)) {
    p.ticket = *t;
  } else {
    log::f("MATCH", "%s %d: no secure random source, seat %d cannot rejoin", kind, id_, p.idx);
  }
}

// ---- emotes and input timing ----------------------------------------------------------

bool SessionShell::_emote(SeatRecord& p, const Json& a, const char* who, int who_value) {
  while (!p.emotes.empty() && p.emotes.front() < clock_ - EMOTE_WINDOW) p.emotes.pop_front();
  if (!p.emotes.empty() && clock_ - p.emotes.back() < EMOTE_GAP) return false;
  if (p.emotes.size() >= EMOTE_MAX_N) return false;
  const std::string w = a.contains("w") && a["w"].is_string() ? a["w"].get<std::string>() : std::string();
  const std::string masked = WordFilter::mask(first_chars(w, std::size_t(Profile::EMOTE_MAX)));
  if (masked.empty()) return false;
  // Noted only once accepted, so a refused try neither fills the window nor lengthens the gap.
  p.emotes.push_back(clock_);
  BattleEvent e("emote");
  e.set(who, who_value);
  e.set("word", masked);
  events.push_back(std::move(e));
  return true;
}

double SessionShell::input_when(SeatRecord& p, double clock, double sent, double arrived) {
  // The offset mixes the difference of the two clocks with the travel time, so only its excess
  // over the window's least offset tells how late an input is. The queue is kept rising, with that
  // least at its front.
  const double offset = arrived - sent;
  while (!p.offs.empty() && p.offs.back().offset >= offset) p.offs.pop_back();
  p.offs.push_back({clock, offset});
  while (!p.offs.empty() && p.offs.front().clock < clock - INPUT_WINDOW) p.offs.pop_front();
  const double least = p.offs.empty() ? offset : p.offs.front().offset;
  const double lateness = offset - least;
  p.late += 0.1 * (lateness - p.late);
  // From zero, a lateness of 0.05 makes late 0.005 and late_dev 0.0045, so wanted becomes least
  // plus 0.014.
  p.late_dev += 0.1 * (std::abs(lateness - p.late) - p.late_dev);
  const double wanted = least + std::clamp(p.late + 2.0 * p.late_dev, 0.0, INPUT_MARGIN_MAX);
  if (p.delay < -0.5) {
    p.delay = wanted;
  } else if (p.delay - wanted > CLOCK_SLIP) {
    // A large fall is followed at once, and inputs already queued are pulled forward too, so that
    // they do not hold back newer ones.
    p.delay = wanted;
    p.last_when = std::min(p.last_when, sent + p.delay);
    for (auto& in : p.inputs) in.when = std::min(in.when, p.last_when);
  } else if (wanted > p.delay) {
    p.delay = std::min(wanted, p.delay + 0.008);
  } else {
    p.delay = std::max(wanted, p.delay - 0.002);
  }
  // Never earlier than the input before, because the queue is applied from its front and relies on
  // times that do not fall.
  p.last_when = std::max(sent + p.delay, p.last_when);
  return p.last_when;
}

}  // namespace qv
