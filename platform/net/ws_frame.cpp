/*
 * Writes and reads WebSocket frames, and holds the receive buffer, mask keys and handshake helpers
 * that go with them. Reader::next works on the caller's bytes in place, reports through used how
 * many it has finished with, and returns at most one event a call. Pieces of a fragmented message
 * collect in _parts across calls, while control frames between them are reported at once. After a
 * failure the reader stays failed and yields only empty events.
 */
#include "platform/net/ws_frame.hpp"

#include <openssl/sha.h>

#include <cstring>

#include "platform/net/coding.hpp"
#include "platform/net/crypto.hpp"

namespace qv::net::ws {

namespace {

// XORs the payload with the key's four bytes in wire order.
void apply_mask(char* p, size_t n, const uint8_t key[4]) {
  uint64_t k8;
  uint8_t wide[8];
  for (int i = 0; i < 8; ++i) wide[i] = key[i & 3];
  // Key and payload words are both loaded in memory order, so the XOR is the same on either byte
  // order, and memcpy allows any alignment.
  std::memcpy(&k8, wide, 8);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    v ^= k8;
    std::memcpy(p + i, &v, 8);
  }
  for (; i < n; ++i) p[i] = char(p[i] ^ key[i & 3]);
}

// 1004, 1005, 1006 and 1015 are refused because they must not appear in a close frame.
bool close_code_ok(int c) {
  if (c >= 3000 && c <= 4999) return true;
  return c >= 1000 && c <= 1014 && c != 1004 && c != 1005 && c != 1006;
}

}  // namespace

void put_frame(std::string& out, Op op, std::string_view payload, bool masked, uint32_t key) {
  // The longest header: 2 bytes, 8 of extended length and 4 of mask key.
  char head[14];
  size_t h = 0;
  const uint64_t n = payload.size();
  head[h++] = char(0x80 | op);
  const uint8_t m = masked ? 0x80 : 0;
  // The shortest length form that fits is used: 5 bytes give 5, 200 bytes give 126 and then 0x00
  // 0xC8.
  if (n < 126) {
    head[h++] = char(m | n);
  } else if (n < 65536) {
    head[h++] = char(m | 126);
    head[h++] = char(n >> 8);
    head[h++] = char(n & 0xFF);
  } else {
    head[h++] = char(m | 127);
    for (int i = 7; i >= 0; --i) head[h++] = char((n >> (8 * i)) & 0xFF);
  }
  uint8_t k[4];
  if (masked) {
    std::memcpy(k, &key, 4);
    std::memcpy(head + h, k, 4);
    h += 4;
  }
  size_t at = out.size();
  // May move out's storage, so payload must not be a view into out.
  out.resize(at + h + payload.size());
  std::memcpy(out.data() + at, head, h);
  if (!payload.empty()) std::memcpy(out.data() + at + h, payload.data(), payload.size());
  if (masked) apply_mask(out.data() + at + h, payload.size(), k);
}

std::string close_payload(int code, std::string_view reason) {
  std::string p;
  p += char((code >> 8) & 0xFF);
  p += char(code & 0xFF);
  // With the two code bytes this stays within the 125 bytes a control frame may carry.
  p.append(reason.substr(0, 123));
  return p;
}

bool valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t n = s.size(), i = 0;
  while (i < n) {
    // Plain ASCII runs go eight at a time.
    if (i + 8 <= n) {
      uint64_t v;
      std::memcpy(&v, p + i, 8);
      if ((v & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    // Bounds for the second byte only; later ones take the full 0x80 to 0xBF. E0 80 80 fails
    // because 0x80 is below 0xA0.
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;  // overlong
      if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;  // overlong
      if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    // A character cut off at the end is invalid, which is why next checks a fragmented text only
    // once it is joined.
    if (i + len > n) return false;
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (size_t k = 2; k < len; ++k)
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
    i += len;
  }
  return true;
}

Event Reader::fail(int code) {
  _failed = true;
  _parts.clear();
  Event e;
  e.kind = Event::kFail;
  e.code = code;
  return e;
}

// An empty event can still come with used above zero, when fragments were stored before the bytes
// ran out. The caller must drop the used bytes each time: they are already unmasked and would be
// read as new frames.
Event Reader::next(char* data, size_t size, size_t& used) {
  used = 0;
  _wanted = 0;
  if (_failed) return {};
  for (;;) {
    const auto* u = reinterpret_cast<const uint8_t*>(data + used);
    size_t left = size - used;
    if (left < 2) return {};
    const bool fin = u[0] & 0x80;
    const uint8_t op = u[0] & 0x0F;
    if (u[0] & 0x70) return fail(1002);  // no extension was agreed
    const bool masked = u[1] & 0x80;
    if (masked != _masked) return fail(1002);
    uint64_t len = u[1] & 0x7F;
    size_t h = 2;
    if (len == 126) {
      if (left < 4) return {};
      len = (uint64_t(u[2]) << 8) | u[3];
      h = 4;
    } else if (len == 127) {
      if (left < 10) return {};
      len = 0;
      for (int i = 0; i < 8; ++i) len = (len << 8) | u[2 + i];
      if (len >> 63) return fail(1002);
      h = 10;
    }
    const bool control = op & 0x08;
    if (control) {
      if (op != kClose && op != kPing && op != kPong) return fail(1002);
      if (!fin || len > 125) return fail(1002);
    } else {
      if (op != kCont && op != kText && op != kBinary) return fail(1002);
      // A continuation needs an open message, and a new text or binary frame needs none open.
      if ((op == kCont) != _in_message) return fail(1002);
      // Over the limit is known from the header: the payload is never kept.
      size_t before = op == kCont ? _parts.size() : 0;
      // With _max 1000 and 700 bytes held, a continuation of 400 fails.
      if (len > _max || before + len > _max) return fail(1009);
    }
    if (masked) h += 4;
    if (left < h) return {};
    if (left - h < len) {
      // The whole frame's size, counted from the first unused byte. It is set only after the limit
      // check, so a data frame can't ask for more than _max plus its header.
      _wanted = h + size_t(len);
      return {};
    }
    char* payload = data + used + h;
    if (masked) {
      uint8_t key[4];
      std::memcpy(key, u + h - 4, 4);
      // Runs only once the whole frame is here, so a frame that arrives in parts isn't unmasked
      // twice.
      apply_mask(payload, size_t(len), key);
    }
    std::string_view body(payload, size_t(len));
    used += h + size_t(len);
    Event e;
    if (control) {
      e.data = body;
      if (op == kPing) {
        e.kind = Event::kPing;
      } else if (op == kPong) {
        e.kind = Event::kPong;
      } else {
        e.kind = Event::kClose;
        // Stands for a close frame without a code; a payload of one byte can't hold a code and
        // fails.
        e.code = 1005;
        if (len == 1) return fail(1002);
        if (len >= 2) {
          e.code = (uint8_t(body[0]) << 8) | uint8_t(body[1]);
          if (!close_code_ok(e.code)) return fail(1002);
          e.data = body.substr(2);
          if (!valid_utf8(e.data)) return fail(1007);
        } else {
          e.data = {};
        }
      }
      return e;
    }
    // Continuations keep the type of the message's first frame.
    if (op != kCont) _message_binary = op == kBinary;
    if (fin && op != kCont) {
      // The common case: one frame, handed over where it lies.
      if (!_message_binary && !valid_utf8(body)) return fail(1007);
      e.kind = Event::kMessage;
      e.binary = _message_binary;
      e.data = body;
      return e;
    }
    _parts.append(body);
    _in_message = true;
    if (!fin) continue;
    _in_message = false;
    if (!_message_binary && !valid_utf8(_parts)) return fail(1007);
    e.kind = Event::kMessage;
    e.binary = _message_binary;
    // The event's view points into _done, so it holds while _parts collects the next message,
    // until that one is complete and swapped in.
    _done.swap(_parts);
    _parts.clear();
    e.data = _done;
    return e;
  }
}

void Inbox::consume(size_t n) {
  _begin += n;
  if (_begin < _end) return;
  _begin = _end = 0;
  if (_buf.size() > (256u << 10)) std::vector<char>().swap(_buf);  // one big message keeps no memory
}

// Returns room for n bytes after the unread ones, moving those to the front before growing. With
// size 100, _begin 60, _end 90 and n 30, the move leaves 70 free and no resize is needed. Pointers
// from before the call may no longer hold.
char* Inbox::prepare(size_t n) {
  if (_buf.size() - _end >= n) return _buf.data() + _end;
  if (_begin > 0) {
    std::memmove(_buf.data(), _buf.data() + _begin, _end - _begin);
    _end -= _begin;
    _begin = 0;
  }
  if (_buf.size() - _end < n) _buf.resize(_end + n);
  return _buf.data() + _end;
}

bool Inbox::trim(size_t keep) {
  // Memory is given back only when nothing is unread.
  if (_begin != _end || _buf.size() <= keep) return false;
  std::vector<char>().swap(_buf);
  _begin = _end = 0;
  return true;
}

void Inbox::append(const char* p, size_t n) {
  if (n == 0) return;
  std::memcpy(prepare(n), p, n);
  commit(n);
}

// Fills _keys in one go and hands each key out once, from the end. On failure _left stays 0, so
// the next call tries again.
bool MaskSource::next(uint32_t& key) {
  if (_left == 0) {
    if (!random_fill(_keys, sizeof _keys)) return false;
    _left = sizeof _keys / sizeof _keys[0];
  }
  key = _keys[--_left];
  return true;
}

// Empty when no random bytes could be had; callers must check for it.
std::string new_key() {
  auto b = random_bytes(16);
  return b ? base64_encode(*b) : std::string();
}

std::string accept_key(std::string_view key) {
  std::string s(key);
  // RFC 6455's fixed suffix, added to the key's base64 text as sent, not to its decoded bytes.
  s += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char md[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(s.data()), s.size(), md);
  return base64_encode(std::string_view(reinterpret_cast<char*>(md), sizeof md));
}

bool key_ok(std::string_view key) {
  auto raw = base64_decode(key);
  return raw && raw->size() == 16;
}

// Compares whole comma-separated items without regard to case: "keep-alive, Upgrade" has
// "upgrade", but "upgrades" does not match it.
bool has_token(std::string_view value, std::string_view token) {
  size_t i = 0;
  while (i <= value.size()) {
    size_t j = value.find(',', i);
    if (j == std::string_view::npos) j = value.size();
    std::string_view t = value.substr(i, j - i);
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    if (t.size() == token.size()) {
      bool same = true;
      for (size_t k = 0; k < t.size() && same; ++k)
        same = std::tolower(static_cast<unsigned char>(t[k])) == std::tolower(static_cast<unsigned char>(token[k]));
      if (same) return true;
    }
    i = j + 1;
  }
  return false;
}

}  // namespace qv::net::ws
