#pragma once
// WebSocket framing (RFC 6455) for both ends, without any socket: frames are
// appended to a string that is written in one go, and read out of a byte
// buffer in place. Private to this folder; no public header includes it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::net::ws {

enum Op : uint8_t { kCont = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10 };

// Appends one whole frame; `masked` masks the payload with `key` (what a
// client must do, a server never does).
void put_frame(std::string& out, Op op, std::string_view payload, bool masked = false, uint32_t key = 0);
// The payload of a close frame: the code, then at most 123 bytes of reason.
std::string close_payload(int code, std::string_view reason);

bool valid_utf8(std::string_view s);

// One thing taken out of the byte stream.
struct Event {
  enum Kind { kNone, kMessage, kPing, kPong, kClose, kFail } kind = kNone;
  bool binary = false;
  std::string_view data;  // message or control payload; valid until the next call
  int code = 0;           // kClose: the peer's code (1005 when none); kFail: the code to close with
};

// Takes frames out of received bytes, unmasking in place and joining
// fragments. After a kFail it is spent: nothing further is read.
class Reader {
 public:
  Reader(bool masked, size_t max_message) : _masked(masked), _max(max_message) {}
  // Looks at [data, data + size): `used` says how many bytes the caller may
  // drop (frames taken). kNone asks for more bytes; `wanted()` then says how
  // many the frame in progress needs from its first byte, when its header
  // is known.
  Event next(char* data, size_t size, size_t& used);
  size_t wanted() const { return _wanted; }
  bool failed() const { return _failed; }

 private:
  Event fail(int code);
  bool _masked;
  size_t _max;
  size_t _wanted = 0;
  bool _failed = false;
  bool _in_message = false;
  bool _message_binary = false;
  std::string _parts;  // fragments so far
  std::string _done;   // the last joined message
};

// Received bytes waiting to be framed: read into the free end, dropped from
// the front without moving; room is made by sliding what is left.
class Inbox {
 public:
  char* data() { return _buf.data() + _begin; }
  size_t size() const { return _end - _begin; }
  void consume(size_t n);
  // At least `n` free bytes at the end; returns where they start.
  char* prepare(size_t n);
  size_t room() const { return _buf.size() - _end; }
  void commit(size_t n) { _end += n; }
  void append(const char* p, size_t n);
  size_t capacity() const { return _buf.size(); }
  // Empty with more than `keep` bytes of room: the room goes back (a burst
  // that filled a read keeps no memory on an idle connection).
  bool trim(size_t keep);

 private:
  std::vector<char> _buf;
  size_t _begin = 0, _end = 0;
};

// Frames waiting to be written and the batch being written: whatever is
// queued while one write is under way goes out together in the next.
struct Outbox {
  std::string pending, flight;
  size_t pending_payload = 0, flight_payload = 0;  // message bytes, not framing
  bool writing = false;
  size_t bytes() const { return pending_payload + flight_payload; }
  void add(Op op, std::string_view payload, bool masked = false, uint32_t key = 0) {
    put_frame(pending, op, payload, masked, key);
    if (op == kText || op == kBinary) pending_payload += payload.size();
  }
  // Moves what waits into the batch; false when nothing waits or a write is
  // under way.
  bool start() {
    if (writing || pending.empty()) return false;
    pending.swap(flight);
    flight_payload = pending_payload;
    pending_payload = 0;
    writing = true;
    return true;
  }
  void written() {
    writing = false;
    flight_payload = 0;
    flight.clear();
    if (flight.capacity() > (64u << 10)) std::string().swap(flight);  // a burst keeps no memory
  }
  // A write made at once took `n` bytes of what waits: all of it is gone, or
  // the rest becomes the batch under way.
  void took_now(size_t n) {
    if (n < pending.size()) {
      flight.assign(pending, n, std::string::npos);
      flight_payload = pending_payload;
      writing = true;
    }
    pending.clear();
    pending_payload = 0;
    if (pending.capacity() > (64u << 10)) std::string().swap(pending);
  }
};

// Masking keys for a client, drawn from the system's secure source in
// batches. False when that source fails (there is no weaker fallback).
class MaskSource {
 public:
  bool next(uint32_t& key);

 private:
  uint32_t _keys[256] = {};
  size_t _left = 0;
};

// A fresh Sec-WebSocket-Key (16 random bytes in base64); empty when the
// secure source fails.
std::string new_key();
// The Sec-WebSocket-Accept answer to a key.
std::string accept_key(std::string_view key);
// A key a client may send: base64 of exactly 16 bytes.
bool key_ok(std::string_view key);
// True when a comma-separated header value holds `token` (any case).
bool has_token(std::string_view value, std::string_view token);

}  // namespace qv::net::ws
