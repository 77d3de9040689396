#pragma once
// The byte buffers under every match-protocol reader and writer; every width
// wider than a byte is little-endian.
//
// The reader never touches memory past its end: a read that does not fit
// yields 0 and marks it overrun, and every later read yields 0 too. List
// readers ask `more()` before each entry, so a count that the bytes cannot
// hold (a 9-byte message claiming 65,535 records) yields no entries at all.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

namespace qv {

// round(v) clamped to lo..hi; NaN gives 0 (or the bound nearest to 0).
inline int64_t wire_round(double v, int64_t lo, int64_t hi) {
  if (!(v == v)) return lo > 0 ? lo : (hi < 0 ? hi : 0);
  if (v <= double(lo)) return lo;
  if (v >= double(hi)) return hi;
  return static_cast<int64_t>(std::llround(v));
}

// A whole number clamped to lo..hi.
inline int64_t wire_clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

class ByteWriter {
 public:
  ByteWriter() = default;
  explicit ByteWriter(std::size_t reserve) { b_.reserve(reserve); }

  void clear() { b_.clear(); }
  std::size_t size() const { return b_.size(); }
  const std::vector<uint8_t>& bytes() const { return b_; }
  std::span<const uint8_t> view() const { return {b_.data(), b_.size()}; }
  std::vector<uint8_t> take() { return std::move(b_); }

  // Raw stores: the value's low bits, two's complement for the signed ones.
  void u8(uint32_t v) { b_.push_back(static_cast<uint8_t>(v)); }
  void i8(int32_t v) { u8(static_cast<uint32_t>(v)); }
  void u16(uint32_t v) {
    uint8_t p[2] = {uint8_t(v), uint8_t(v >> 8)};
    b_.insert(b_.end(), p, p + 2);
  }
  void i16(int32_t v) { u16(static_cast<uint32_t>(v)); }
  void u32(uint32_t v) {
    uint8_t p[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    b_.insert(b_.end(), p, p + 4);
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  // Non-finite values are written as 0; finite ones beyond a single's range
  // as the largest single of their sign.
  void f32(double v) {
    float f = 0.0f;
    if (std::isfinite(v)) {
      constexpr double M = std::numeric_limits<float>::max();
      f = static_cast<float>(v > M ? M : (v < -M ? -M : v));
    }
    uint32_t u;
    std::memcpy(&u, &f, 4);
    u32(u);
  }
  void raw(std::string_view s) {
    b_.insert(b_.end(), reinterpret_cast<const uint8_t*>(s.data()),
              reinterpret_cast<const uint8_t*>(s.data()) + s.size());
  }
  void raw(std::span<const uint8_t> s) { b_.insert(b_.end(), s.begin(), s.end()); }

  // Clamped stores of scaled values: round(v) within the field's range.
  void u8r(double v) { u8(uint32_t(wire_round(v, 0, 255))); }
  void i8r(double v) { i8(int32_t(wire_round(v, -128, 127))); }
  void u16r(double v) { u16(uint32_t(wire_round(v, 0, 65535))); }
  void i16r(double v) { i16(int32_t(wire_round(v, -32767, 32767))); }

  // Rewrites a u16 written earlier at `pos` (a count known only afterwards).
  void patch_u16(std::size_t pos, uint32_t v) {
    if (pos + 2 > b_.size()) return;
    b_[pos] = uint8_t(v);
    b_[pos + 1] = uint8_t(v >> 8);
  }
  void patch_u8(std::size_t pos, uint32_t v) {
    if (pos < b_.size()) b_[pos] = uint8_t(v);
  }

 private:
  std::vector<uint8_t> b_;
};

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> b, std::size_t pos = 0)
      : p_(b.data()), n_(b.size()), pos_(pos > b.size() ? b.size() : pos) {}

  std::size_t pos() const { return pos_; }
  std::size_t size() const { return n_; }
  std::size_t left() const { return n_ - pos_; }
  // True once a read did not fit (or the reader was stopped).
  bool overrun() const { return overrun_; }
  // True when the bytes broke a rule of the format (`stop`).
  bool malformed() const { return malformed_; }
  bool ok() const { return !overrun_ && !malformed_; }
  // Whether another list entry may start here.
  bool more() const { return !overrun_ && !malformed_ && pos_ < n_; }
  // Asked before each entry of a counted list: false, and the reader overrun,
  // when the entry would start past the end.
  bool entry() {
    if (more()) return true;
    if (!malformed_) overrun_ = true;
    return false;
  }

  // Ends the reading of this message: every later read yields 0.
  void stop() {
    malformed_ = true;
    pos_ = n_;
  }

  uint8_t u8() {
    if (!fits(1)) return 0;
    return p_[pos_++];
  }
  int8_t i8() { return static_cast<int8_t>(u8()); }
  uint16_t u16() {
    if (!fits(2)) return 0;
    uint16_t v = uint16_t(p_[pos_] | (p_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  uint32_t u32() {
    if (!fits(4)) return 0;
    uint32_t v = uint32_t(p_[pos_]) | (uint32_t(p_[pos_ + 1]) << 8) |
                 (uint32_t(p_[pos_ + 2]) << 16) | (uint32_t(p_[pos_ + 3]) << 24);
    pos_ += 4;
    return v;
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  // A non-finite single on the wire reads as 0, so no NaN enters a battle.
  float f32() {
    uint32_t u = u32();
    float f;
    std::memcpy(&f, &u, 4);
    return std::isfinite(f) ? f : 0.0f;
  }
  // The next n bytes; "" (and overrun) when fewer are left.
  std::string_view text(std::size_t n) {
    if (!fits(n)) return {};
    std::string_view s(reinterpret_cast<const char*>(p_ + pos_), n);
    pos_ += n;
    return s;
  }
  void skip(std::size_t n) {
    if (fits(n)) pos_ += n;
  }
  // A reader over the next n bytes, which are skipped here. When fewer are
  // left, the slice holds what there is and this reader is overrun.
  ByteReader slice(std::size_t n) {
    if (overrun_ || malformed_) return ByteReader();
    std::size_t k = n <= left() ? n : left();
    ByteReader r(std::span<const uint8_t>(p_ + pos_, k));
    pos_ += k;
    if (k < n) overrun_ = true;
    return r;
  }

 private:
  bool fits(std::size_t k) {
    if (overrun_ || malformed_ || k > n_ - pos_) {
      overrun_ = true;
      pos_ = n_;
      return false;
    }
    return true;
  }
  const uint8_t* p_ = nullptr;
  std::size_t n_ = 0;
  std::size_t pos_ = 0;
  bool overrun_ = false;
  bool malformed_ = false;
};

}  // namespace qv
