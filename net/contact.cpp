/*
 * Runs the thread list and reports as one request at a time to the backend, with a static busy
 * flag shared by refresh, send, reply and report. While one of them waits, the others return
 * without sending. Each request carries the epoch it started in and reset raises that number, so
 * an answer arriving after a reset changes nothing and its callback is not run. Thread answers
 * replace the whole list and the unread count through take_answer. With fake set, the same entry
 * points work on the list in memory and send nothing.
 */
#include "net/contact.hpp"

#include <algorithm>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "game/backend.hpp"
#include "game/contact_thread.hpp"
#include "game/profile.hpp"
#include "net/backend.hpp"
#include "platform/os/device.hpp"
#include "text/text.hpp"

namespace qv {

Json Contact::messages = Json::array();
int64_t Contact::unread = 0;
bool Contact::busy = false;
bool Contact::fake = false;
// Far enough in the past that the first plain refresh passes the EVERY test whatever the monotonic
// clock reads.
double Contact::last_read_ = -1e18;
uint64_t Contact::epoch_ = 0;

namespace {

double seconds() { return static_cast<double>(clock::mono_usec()) / 1e6; }

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so three two-byte Arabic
// letters count as 3, not 6.
size_t chars(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

// The match is exact, so "Idea" is sent as "other".
std::string known_kind(const std::string& kind) {
  for (auto k : Contact::KINDS)
    if (k == kind) return kind;
  return "other";
}

}  // namespace

void Contact::reset() {
  messages = Json::array();
  unread = 0;
  busy = fake = false;
  last_read_ = -1e18;
  // An answer still on its way holds the old number, so it cannot clear a busy flag that a newer
  // request has set.
  ++epoch_;
}

bool Contact::live() { return Backend::me && Backend::me->ready(); }

std::string Contact::clean_text(std::string_view text) {
  std::string t = Profile::trim_cut(text, TEXT_MAX);
  return chars(t) < TEXT_MIN ? std::string() : t;
}

Json Contact::threads_of(const Json& list) {
  Json out = Json::array();
  if (!list.is_array()) return out;
  for (const auto& t : list) {
    if (!t.is_object()) continue;
    Json th = t;
    th["msgs"] = contact_thread::msgs(t);
    out.push_back(th);
  }
  return out;
}

// Without a result object the state stays as it was. With one, a missing "messages" empties the
// list and a missing "unread" gives 0.
bool Contact::take_answer(const Json& a) {
  if (!a.is_object() || !a.contains("result") || !a["result"].is_object()) {
    if (json_int(a, "_code") == 200) log::line("CONTACT", "thread answer without threads");
    return false;
  }
  const Json& r = a["result"];
  messages = threads_of(r.contains("messages") ? r["messages"] : Json());
  unread = std::max<int64_t>(0, json_int(r, "unread", 0));
  return true;
}

void Contact::refresh(bool now, bool seen, std::function<void()> done) {
  // Holds done by reference, which is fine for the direct returns here; the request's own callback
  // outlives this call and so copies done.
  auto finish = [&done] {
    if (done) done();
  };
  if (fake) {
    if (seen) {
      unread = 0;
      for (auto& t : messages) t["fresh"] = false;
    }
    return finish();
  }
  if (busy || !live()) return finish();
  // A plain call 299 seconds after the last read ends here and one at 300 goes on; now or seen
  // skips the wait.
  if (!now && !seen && seconds() - last_read_ < EVERY) return finish();
  // Stamped at sending, so a read that fails also uses up the interval.
  last_read_ = seconds();
  busy = true;
  const uint64_t epoch = epoch_;
  Backend::me->social(Json{{"do", "contact_list"}, {"seen", seen}}, [epoch, seen, done](const Json& a) {
    if (epoch != epoch_) return;
    busy = false;
    take_answer(a);
    if (seen) unread = 0;
    if (done) done();
  });
}

Json Contact::thread(int64_t id) {
  for (const auto& t : messages)
    if (json_int(t, "id", -1) == id) return t;
  return Json::object();
}

bool Contact::answered(const Json& m) {
  const Json& msgs = json_list(m, "msgs");
  return !msgs.empty() && json_str(msgs.back(), "who") == "team";
}

// Hands done an empty word on success, otherwise the backend's reason, or "offline" when it gave
// none.
void Contact::call(Json body, Word done) {
  if (busy || !live()) return done("offline");
  busy = true;
  const uint64_t epoch = epoch_;
  Backend::me->social(body, [epoch, done](const Json& a) {
    if (epoch != epoch_) return;
    busy = false;
    if (!json_bool(a, "ok")) {
      const std::string why = json_str(a, "why");
      return done(why.empty() ? "offline" : why);
    }
    take_answer(a);
    done("");
  });
}

void Contact::send(const std::string& kind, const std::string& text_in, Word done) {
  const std::string text = clean_text(text_in);
  if (text.empty()) return done("short");
  if (fake) {
    // The new id is one above the highest in the list, so an empty list starts at 1.
    int64_t id = 0;
    for (const auto& t : messages) id = std::max(id, json_int(t, "id"));
    const int64_t now = clock::unix_now();
    messages.insert(messages.begin(),
                    Json{{"id", id + 1}, {"at", now}, {"kind", known_kind(kind)}, {"fresh", false},
                         {"msgs", Json::array({Json{{"who", "player"}, {"text", text}, {"at", now}}})}});
    return done("");
  }
  call(Json{{"do", "contact_send"},
            {"kind", known_kind(kind)},
            {"text", text},
            {"lang", std::string(T::lang())},
            {"ver", LiveBackend::build_version},
            {"platform", Device::get().os_name()}},
       std::move(done));
}

void Contact::reply(int64_t id, const std::string& text_in, Word done) {
  const std::string text = clean_text(text_in);
  if (text.empty()) return done("short");
  if (fake) {
    for (auto& t : messages) {
      if (json_int(t, "id", -1) != id) continue;
      const int64_t now = clock::unix_now();
      t["msgs"].push_back(Json{{"who", "player"}, {"text", text}, {"at", now}});
      t["last"] = now;
    }
    return done("");
  }
  call(Json{{"do", "contact_reply"}, {"id", id}, {"text", text}}, std::move(done));
}

// Follows the same steps as call, but a good answer does not go through take_answer, so the
// threads and the unread count stay untouched.
void Contact::report(const std::string& user_id, const std::string& reason, Word done) {
  if (fake) return done("");
  if (busy || !live()) return done("offline");
  busy = true;
  const uint64_t epoch = epoch_;
  Backend::me->social(Json{{"do", "report"}, {"user", user_id}, {"reason", reason}}, [epoch, done](const Json& a) {
    if (epoch != epoch_) return;
    busy = false;
    if (json_bool(a, "ok")) return done("");
    const std::string why = json_str(a, "why");
    done(why.empty() ? "offline" : why);
  });
}

void Contact::sample() {
  // Must come before fake is set, because reset clears it; the raised epoch also keeps a real
  // answer from replacing the sample.
  reset();
  fake = true;
  const int64_t now = clock::unix_now();
  messages = Json::array(
      {Json{{"id", 2},
            {"at", now - 3 * 86400},
            {"last", now - 86400},
            {"kind", "problem"},
            {"fresh", true},
            {"msgs", Json::array({Json{{"who", "player"}, {"text", "توقفت اللعبة بعد المعركة، فهل من حل؟"}, {"at", now - 3 * 86400}},
                                  Json{{"who", "team"}, {"text", "شكرًا لك! أصلحنا الخلل في التحديث الأخير."}, {"at", now - 86400}}})}},
       Json{{"id", 1},
            {"at", now - 9 * 86400},
            {"kind", "idea"},
            {"fresh", false},
            {"msgs", Json::array({Json{{"who", "player"}, {"text", "أقترح خريطة جديدة في الصحراء."}, {"at", now - 9 * 86400}}})}}});
  unread = 1;
}

}  // namespace qv
