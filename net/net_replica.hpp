#pragma once
// What both online replicas (the squad battle's NetSim, the arena's NetBrawl)
// keep alike of their link to the match server: the start record's pace and
// wait, the gaps between snapshots that set how long others glide, the input
// numbers with their send times, how often the stick goes out, and how the
// own prediction is pulled back to the server's word. Each replica keeps its
// own battle, snapshot reading and prediction rule.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "core/vec2.hpp"

namespace qv {

class ReplicaLink {
 public:
  using SendFn = std::function<void(std::span<const uint8_t>)>;

  // A prediction off by less than SNAP_JUMP metres takes SETTLE of the error
  // a snapshot; a larger one jumps to the server's word.
  static constexpr double SETTLE = 0.3;
  static constexpr double SNAP_JUMP = 2.5;
  // An unchanged stick goes out every STICK_EVERY s; no two within STICK_GAP.
  static constexpr double STICK_EVERY = 0.25;
  static constexpr double STICK_GAP = 0.033;

  // ---- settings from the start record ----------------------------------------
  int you = 0;
  SendFn send;
  double snap_interval = 2.0 / 30.0;
  int tick_rate = 30;
  double start_wait = 0.0;
  int64_t start_tick = 0;
  int64_t last_tick = 0;

  // ---- kept current ----------------------------------------------------------
  double rtt = 0.12;
  bool rtt_measured = false;
  std::vector<int64_t> removed;
  bool interpolate_on = true;
  bool predict = true;
  double corrected = 0.0;  // metres the prediction was pulled back in all

  // How long others glide from one snapshot to the next: the measured gap and
  // its spread, within one and two and a half intervals.
  double glide_span() const {
    if (_gap_avg < 0.0) return snap_interval;
    return std::clamp(_gap_avg + 2.0 * _gap_dev, snap_interval, 2.5 * snap_interval);
  }
  // What of a frame of `dt` (already counted in _since) the battle's clock
  // may run: it holds once the snapshots are later than the glide span, as
  // the glide does, so a silent link neither runs it on nor steps it back
  // when the server's word comes again.
  double clock_dt(double dt) const { return std::clamp(glide_span() - (_since - dt), 0.0, dt); }
  // Seconds of the start's wait still to run.
  double wait_left() const {
    const double w = start_wait - double(last_tick - start_tick) / double(tick_rate) - _since;
    return w > 0.0 ? w : 0.0;
  }

  // ---- the link's clocks (read by probes and tests) ----------------------------
  double _since = 0.0;  // since the last snapshot
  double _clock = 0.0;  // the replica's own, sent with each input
  double _gap_avg = -1.0, _gap_dev = 0.0;
  int _seq = 0;  // the last input's number
  double _sent_at = -1.0;

 protected:
  explicit ReplicaLink(SendFn s) : send(std::move(s)) { _seq_sent.fill(-1.0); }

  void _frame(double dt) {
    _since += dt;
    _clock += dt;
  }
  // A snapshot came; `timed` when the gap since the one before counts.
  void _snapshot_in(bool timed) {
    if (timed) {
      const double gap = std::min(_since, 4.0 * snap_interval);
      if (_gap_avg < 0.0) {
        _gap_avg = gap;
      } else {
        _gap_avg += 0.05 * (gap - _gap_avg);
        _gap_dev += 0.05 * (std::abs(gap - _gap_avg) - _gap_dev);
      }
    }
    _since = 0.0;
  }
  // The stick goes out now (`changed`: not what was sent last). `slack`
  // forgives the rounding of summed frame times.
  bool _stick_due(bool changed, double slack) const {
    if (_sent_at >= 0.0 && _clock - _sent_at < STICK_GAP - slack) return false;
    return changed || _sent_at < 0.0 || _clock - _sent_at >= STICK_EVERY - slack;
  }
  // Numbers the input going out now.
  void _number_input() {
    _sent_at = _clock;
    _seq = (_seq + 1) & 255;
    _seq_sent[std::size_t(_seq)] = _clock;
  }
  // When input `seq` went out on `_clock`; below 0 when unknown.
  double _sent_time(int seq) const { return seq >= 0 && seq < 256 ? _seq_sent[std::size_t(seq)] : -1.0; }
  // A rejoin: the inputs' numbers and pacing start again.
  void _relink() {
    _seq_sent.fill(-1.0);
    _sent_at = -1.0;
  }

  struct Pull {
    Vec2 shift;
    bool jumped = false;
    bool moves = false;  // false below a millimetre
  };
  // What a prediction `err` off the server's word moves by; counted in `corrected`.
  Pull _pull_back(Vec2 err) {
    Pull p;
    p.jumped = err.length() > SNAP_JUMP;
    p.shift = p.jumped ? err : err * float(SETTLE);
    p.moves = p.shift.length() >= 0.001;
    if (p.moves) corrected += p.shift.length();
    return p;
  }

 private:
  std::array<double, 256> _seq_sent{};
};

}  // namespace qv
