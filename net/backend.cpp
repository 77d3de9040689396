/*
 * Signs the player in, carries the calls to the backend and decides once a frame what to send
 * next. Sign-in tries the saved code, then the device id, reads the account and links a code when
 * it has none; start() then synchronises progress before the state becomes "ready". process()
 * drives the rest: it starts, retries and renews the session, and while busy_ is clear it begins
 * one ordered call, batch or fetch at a time. epoch_ tells an answer which account it was asked
 * for. The account state and the moves queue are static, so code without the node can read them.
 */
#include "net/backend.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/clock.hpp"
#include "core/files.hpp"
#include "core/log.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "platform/net/coding.hpp"
#include "platform/net/credentials.hpp"
#include "platform/net/crypto.hpp"
#include "platform/os/device.hpp"

namespace qv {

std::string LiveBackend::account_state = "off";
std::string LiveBackend::user;
std::string LiveBackend::code;
bool LiveBackend::store = true;
std::string LiveBackend::device_override;
std::string LiveBackend::name_taken;
std::vector<Json> LiveBackend::moves;
std::string LiveBackend::moves_path;
#ifdef QV_VERSION
std::string LiveBackend::build_version = QV_VERSION;
#else
std::string LiveBackend::build_version = "0.1";
#endif

namespace {

constexpr const char* kTag = "BACKEND";

std::string trimmed(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

// Expects exactly 12 characters: ABCDEFGHJKMN becomes ABCD-EFGH-JKMN, which is 14 long, the length
// restore() tests for.
std::string grouped(std::string_view twelve) {
  return std::string(twelve.substr(0, 4)) + "-" + std::string(twelve.substr(4, 4)) + "-" +
         std::string(twelve.substr(8, 4));
}

// Null when there is no backend or it is of another kind, so the static callers test the result
// first.
LiveBackend* live() { return dynamic_cast<LiveBackend*>(Backend::me); }

}  // namespace

LiveBackend::LiveBackend(net::Loop& loop, PageHooks* page)
    : Node("Backend"), loop_(loop), http_(loop), page_(page) {
  // After this page_ is never null and is used without a check. A page passed in by the caller is
  // not owned and must outlive the node.
  if (!page_) {
    own_page_ = std::make_unique<PageHooks>();
    page_ = own_page_.get();
  }
  rt = std::make_shared<Realtime>(loop);
}

LiveBackend::~LiveBackend() {
  *alive_ = false;
  // Ordered calls still waiting hear that the session is gone.
  auto waiting = std::move(ordered_);
  // The list was moved to a local first, so a callback that calls social() again cannot disturb
  // this loop.
  for (auto& o : waiting)
    if (o.done) o.done(offline_answer());
  Backend::detach();
}

void LiveBackend::entered_tree() {
  attach();
  // A node that enters the tree a second time may still have rt as its child.
  if (rt && rt->parent() != this) add_child(rt);
  // A path set beforehand wins. With store off the path stays empty and no queue file is read or
  // written.
  if (moves_path.empty() && store) moves_path = files::user_path("moves.json").string();
  load_moves();
}

void LiveBackend::exiting_tree() { Backend::detach(); }

// ---- state ----

void LiveBackend::set_state(const std::string& s) {
  // Callers may set the same state every frame; the log gets a line only on a change.
  if (account_state == s) return;
  account_state = s;
  log::line("ACCOUNT", s);
}

bool LiveBackend::named() { return !Profile::trim_cut(json_str(Profile::data, "name"), std::string::npos).empty(); }

// A saved code is enough without a name, because its account can be signed in without creating
// one.
bool LiveBackend::may_start() { return named() || !saved_code().empty(); }

std::string LiveBackend::session() {
  LiveBackend* b = live();
  if (!b || account_state != "ready" || b->token_.empty()) return {};
  // With an expiry of 1000 the token is handed out until 939 and refused from 940 on. An expiry of
  // 0 means the life could not be read, and then no time check applies.
  if (b->expiry_ > 0 && clock::unix_now() >= b->expiry_ - SESSION_MARGIN) return {};
  return b->token_;
}

// ---- restore code and device id ----

std::string LiveBackend::clean_code(std::string_view s) {
  std::string kept;
  for (char ch : s) {
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Dashes, spaces and the characters missing from CODE_CHARS (I, L, O, 0 and 1) are dropped,
    // not reported.
    if (CODE_CHARS.find(up) != std::string_view::npos) kept.push_back(up);
  }
  // Only exactly 12 kept characters get their dashes; "ab-c" comes back as ABC.
  return kept.size() == 12 ? grouped(kept) : kept;
}

std::string LiveBackend::draw_code(const std::function<bool(uint8_t*, size_t)>& source) {
  std::string out;
  for (int i = 0; i < 12; ++i) {
    // Evenly over the 31 characters: a byte modulo 31 would favour A to H.
    auto idx = source ? net::random_index(static_cast<uint32_t>(CODE_CHARS.size()), source)
                      : net::random_index(static_cast<uint32_t>(CODE_CHARS.size()));
    // One failed draw gives up the whole code, so a shorter one is never returned.
    if (!idx) return {};
    out.push_back(CODE_CHARS[*idx]);
  }
  return grouped(out);
}

std::string LiveBackend::saved_code() {
  if (!store) return {};
  net::CredentialStore& cs = net::credentials();
  // An older build kept the code in a plain file: move it in once.
  const auto old_path = files::user_path(CODE_STORE_NAME);
  std::error_code ec;
  if (std::filesystem::exists(old_path, ec)) {
    const std::string old = trimmed(files::read_text(old_path).value_or(""));
    // The old file is removed only after put() succeeded, so the code is never without a stored
    // copy. When put() fails the text of the file is used, and the next call tries the move again.
    // An empty file has nothing to store and is just removed.
    if (old.empty() || cs.put(CODE_STORE_NAME, old)) {
      std::filesystem::remove(old_path, ec);
      log::line(kTag, "restore code moved into protected storage");
    } else {
      log::line(kTag, "restore code could not be moved into protected storage; the old file stays");
      return old;
    }
  }
  return trimmed(cs.get(CODE_STORE_NAME).value_or(""));
}

void LiveBackend::save_code(const std::string& c) {
  if (!store) return;
  net::CredentialStore& cs = net::credentials();
  // An empty code means delete. A failure is logged but not returned, so callers carry on either
  // way.
  const bool ok = c.empty() ? cs.erase(CODE_STORE_NAME) : cs.put(CODE_STORE_NAME, c);
  if (!ok) log::line(kTag, c.empty() ? "saved restore code could not be deleted" : "restore code could not be saved");
}

std::string LiveBackend::device_id() {
  if (!device_override.empty()) return device_override;
  const auto path = files::user_path("device_id");
  if (auto text = files::read_text(path)) {
    std::string t = trimmed(*text);
    // Ids written below have at least 10 characters, "d-" plus 8 or more. A shorter text is not
    // one of them, and a new id is made.
    if (t.size() >= 10) return t;
  }
  std::string id = Device::get().device_id();
  // A platform id this short is replaced by a random one. Without a random source the result is
  // empty, and the callers turn that into "offline".
  if (id.size() < 8) {
    auto hex = net::random_hex(16);
    if (!hex) {
      log::line(kTag, "no secure random source for a device id");
      return {};
    }
    id = *hex;
  }
  id = "d-" + id;
  if (store) {
    // The id is returned even when the write fails, so the sign-in can still go on.
    std::string why;
    // Alone it opens the account: readable by this user only.
    if (!files::atomic_write(path, id, &why, 0600)) log::f(kTag, "device id not written: %s", why);
  }
  return id;
}

void LiveBackend::playing(bool yes) {
  if (LiveBackend* b = live(); b && b->rt) b->rt->set_status(yes ? "match" : "");
}

// ---- transport ----

void LiveBackend::call(const std::string& method, const std::string& path, const Json& body, bool basic,
                       bool again, Done done) {
  net::HttpRequest req;
  req.method = method;
  req.url = Backend::url + path;
  req.timeout_ms = CALL_TIMEOUT_MS;
  req.accept_gzip = !page_->web();
  // Sign-in calls have no token yet and send the key with a trailing colon as Basic credentials.
  // Other calls read token_ at this moment, so a repeated call picks up the new token.
  req.headers = {{"Content-Type", "application/json"},
                 {"Accept", "application/json"},
                 {"Authorization", basic ? "Basic " + net::base64_encode(Backend::key + ":") : "Bearer " + token_}};
  req.body = body.is_null() ? std::string() : json_dump(body);
  http_.request(std::move(req), [this, method, path, body, basic, again, done = std::move(done)](net::HttpResult r) {
    // A request that got no answer becomes status 0, which callers read as "_code" 0 and mostly
    // turn into "offline". A body that does not parse becomes null while the status is kept.
    const int status = r.ok() ? r.status : 0;
    Json parsed;
    if (!r.body.empty()) {
      bool ok = false;
      parsed = json_parse(r.body, &ok);
      if (!ok) parsed = Json();
    }
    Json a = Backend::answer(status, parsed);
    if (status == 0 && !r.error.empty()) log::f(kTag, "%s %s failed: %s", method, path.substr(0, path.find('?')), r.error);
    // An expired token is handled here: sign in again, then repeat the call with again false, so
    // it is repeated once at most. If the sign-in fails the caller gets the first 401 answer. The
    // calls that sign_in() makes pass again as false, or a 401 among them would start another
    // sign-in inside this one.
    if (status == 401 && !basic && again) {
      sign_in([this, method, path, body, a, done](const std::string& w) {
        if (w.empty())
          call(method, path, body, false, false, done);
        else if (done)
          done(a);
      });
      return;
    }
    if (done) done(a);
  });
}

void LiveBackend::rpc(const std::string& name, const Json& body, Done done) {
  call("POST", "/v2/rpc/" + name + "?unwrap", body.is_object() ? body : Json::object(), false, true, std::move(done));
}

void LiveBackend::api(const std::string& method, const std::string& path, const Json& body, Done done) {
  // Outside "ready" nothing is sent and the callback runs before api() returns.
  if (account_state != "ready") {
    if (done) done(Backend::answer(0, Json()));
    return;
  }
  call(method, path, body, false, true, std::move(done));
}

void LiveBackend::social(const Json& body, bool ordered, Done done) {
  if (account_state != "ready") {
    if (done) done(offline_answer());
    return;
  }
  if (ordered) {
    // Only queued here. process() sends it once no moves are waiting and nothing is running, so
    // the backend has the player's earlier moves first.
    ordered_.push_back(Ordered{body, std::move(done)});
    return;
  }
  rpc("social", body, [this, done = std::move(done)](const Json& a) {
    if (json_int(a, "_code", 0) == 0) set_state("offline");
    if (a.contains("progress") && a["progress"].is_object()) take(a["progress"]);
    if (done) done(a);
  });
}

void LiveBackend::run_ordered() {
  // The queue must not be empty; process() checks that before calling.
  Ordered o = std::move(ordered_.front());
  ordered_.erase(ordered_.begin());
  busy_ = true;
  const uint64_t epoch = epoch_;
  rpc("social", o.body, [this, epoch, done = std::move(o.done)](const Json& a) {
    // Cleared before the callback and whatever the epoch, or process() would send nothing more.
    busy_ = false;
    if (json_int(a, "_code", 0) == 0) set_state("offline");
    if (epoch == epoch_ && a.contains("progress") && a["progress"].is_object()) take(a["progress"]);
    if (done) done(a);
  });
}

// ---- sign-in ----

void LiveBackend::take_token(const std::string& t) {
  token_ = t;
  // Both stay 0 when the life cannot be read, which turns off the early renewal and the time check
  // in session().
  life_ = 0;
  expiry_ = 0;
  const int64_t life = token_life(t);
  if (life > 0) {
    life_ = life;
    // The device clock plus the life: a wrong device clock does not matter.
    expiry_ = clock::unix_now() + life;
  }
}

int64_t LiveBackend::token_life(std::string_view token) {
  const size_t a = token.find('.');
  if (a == std::string_view::npos) return 0;
  const size_t b = token.find('.', a + 1);
  // Exactly two dots are accepted, the header.payload.signature form; the middle part holds the
  // times.
  if (b == std::string_view::npos || token.find('.', b + 1) != std::string_view::npos) return 0;
  std::string mid(token.substr(a + 1, b - a - 1));
  // Token payloads use the URL-safe base64 alphabet without padding, while the decoder gets the
  // standard one. A middle part of 6 characters gets two '=' to reach 8.
  for (char& c : mid) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  while (mid.size() % 4) mid.push_back('=');
  auto bytes = net::base64_decode(mid);
  if (!bytes) return 0;
  bool ok = false;
  const Json p = json_parse(*bytes, &ok);
  if (!ok || !p.is_object()) return 0;
  const auto iat = p.find("iat"), exp = p.find("exp");
  if (iat == p.end() || exp == p.end() || !iat->is_number() || !exp->is_number()) return 0;
  const int64_t i = json_int(p, "iat", 0), e = json_int(p, "exp", 0);
  // An iat of 1000 with an exp of 4600 gives 3600. An exp that is not later than iat counts as
  // unreadable, so the result is never negative.
  if (i <= 0 || e <= i) return 0;
  return e - i;
}

// Answers with one word: "" for signed in, "waiting" when there is no account and no name to
// create one with, "offline" for other failures.
void LiveBackend::sign_in(Word done) {
  const std::string saved = saved_code();
  if (saved.empty()) {
    sign_in_device(std::move(done));
    return;
  }
  call("POST", "/v2/account/authenticate/custom?create=false", Json{{"id", saved}}, true, false,
       [this, done = std::move(done)](const Json& a) mutable {
         const int st = json_int(a, "_code", 0);
         const std::string t = json_str(a, "token");
         // Only a 404 proves the code useless, so only then is it forgotten. After a timeout or a
         // server error it stays saved for the next attempt.
         if (st == 404) {
           log::line(kTag, "saved restore code has no account; forgotten");
           save_code("");
         }
         if (st == 200 && !t.empty()) {
           take_token(t);
           read_account(std::move(done));
           return;
         }
         // Reached after every failure above, so a player whose code did not work can still get in
         // by device.
         sign_in_device(std::move(done));
       });
}

void LiveBackend::sign_in_device(Word done) {
  // Kept from the moment of asking: the answer must be judged by the create flag that was sent,
  // even if the name changes meanwhile.
  const bool is_named = named();
  const std::string id = device_id();
  if (id.empty()) {
    done("offline");
    return;
  }
  // An account is created only for a named player. Without a name a 404 is the normal answer and
  // means "waiting", not a failure.
  call("POST", std::string("/v2/account/authenticate/device?create=") + (is_named ? "true" : "false"), Json{{"id", id}},
       true, false, [this, is_named, done = std::move(done)](const Json& a) mutable {
         const int st = json_int(a, "_code", 0);
         const std::string t = json_str(a, "token");
         if (st == 404 && !is_named) {
           done("waiting");
           return;
         }
         if (st != 200 || t.empty()) {
           done("offline");
           return;
         }
         take_token(t);
         read_account(std::move(done));
       });
}

void LiveBackend::read_account(Word done) {
  call("GET", "/v2/account", Json(), false, false, [this, done = std::move(done)](const Json& a) mutable {
    if (json_int(a, "_code", 0) != 200 || !a.contains("user") || !a["user"].is_object()) {
      done("offline");
      return;
    }
    user = json_str(a["user"], "id");
    code = json_str(a, "custom_id");
    // Only an account without a restore code gets one linked, so an existing code is not replaced.
    if (code.empty())
      link_code(0, std::move(done));
    else
      done("");
  });
}

void LiveBackend::link_code(int attempt, Word done) {
  // Attempts 0, 1 and 2 each try a newly drawn code. Running out still answers "", because a
  // missing code must not block a sign-in that worked.
  if (attempt >= 3) {
    log::line(kTag, "no restore code could be linked; the next sign-in tries again");
    done("");
    return;
  }
  const std::string fresh = draw_code();
  if (fresh.empty()) {
    done("");
    return;
  }
  call("POST", "/v2/account/link/custom", Json{{"id", fresh}}, false, false,
       [this, attempt, fresh, done = std::move(done)](const Json& a) mutable {
         if (json_int(a, "_code", 0) == 200) {
           code = fresh;
           done("");
           return;
         }
         link_code(attempt + 1, std::move(done));
       });
}

void LiveBackend::start() {
  if (!Backend::configured()) {
    set_state("off");
    return;
  }
  set_state("signing_in");
  sign_in([this](const std::string& w) {
    if (w == "waiting") {
      set_state("waiting");
      // Hands the decision back to process(), which calls start() again once may_start() holds.
      started_ = false;
      return;
    }
    if (!w.empty()) {
      set_state("offline");
      return;
    }
    // The state stays short of "ready" until this is done, so process() sends no queued moves to
    // an account that has not been offered its begin move.
    sync([this](bool ok) {
      if (!ok) {
        set_state("offline");
        return;
      }
      // Reset only after the whole start succeeded; a sign-in followed by a failed sync keeps
      // lengthening the retry wait.
      retries_ = 0;
      set_state("ready");
      if (rt) rt->open(Backend::url, token_);
    });
  });
}

void LiveBackend::renew() {
  // Keeps process() from starting a batch or fetch while the token is replaced. The state stays
  // "ready" unless the sign-in fails.
  busy_ = true;
  sign_in([this](const std::string& w) {
    busy_ = false;
    if (!w.empty()) {
      set_state("offline");
      return;
    }
    if (rt) rt->open(Backend::url, token_);
  });
}

// ---- restore and deletion ----

void LiveBackend::restore(const std::string& entered, Word done) {
  const std::string c = clean_code(entered);
  if (c.size() != 14 || !Backend::configured()) {
    done(c.size() != 14 ? "bad_code" : "offline");
    return;
  }
  call("POST", "/v2/account/authenticate/custom?create=false", Json{{"id", c}}, true, false,
       [this, c, done = std::move(done)](const Json& a) mutable {
         const int st = json_int(a, "_code", 0);
         if (st == 404) {
           done("bad_code");
           return;
         }
         const std::string t = json_str(a, "token");
         if (st != 200 || t.empty()) {
           done("offline");
           return;
         }
         take_token(t);
         read_account([this, c, done = std::move(done)](const std::string& w) mutable {
           if (!w.empty()) {
             // The token already belongs to the entered account, but the saved code is still the
             // old one. Going "offline" makes the retry sign in again from what is stored.
             set_state("offline");
             done("offline");
             return;
           }
           rpc("progress", Json{{"quests", Profile::QUEST_TABLE}}, [this, c, done](const Json& p) mutable {
             if (!p.contains("progress") || !p["progress"].is_object()) {
               set_state("offline");
               done("offline");
               return;
             }
             // Saved only now that the progress has arrived, so a failure in an earlier step
             // leaves the previous code in place.
             save_code(c);
             // Without this a restore made from "waiting" would be followed by a second sign-in
             // from process().
             started_ = true;
             // The queued moves belonged to the previous account.
             ++epoch_;
             moves.clear();
             write_moves();
             expected_ = 0;
             held_ = Json::object();
             // Adopted directly and not through take(), which could ignore or hold it back for
             // queued moves or an expected match.
             Profile::adopt_progress(p["progress"]);
             adopted.emit();
             retries_ = 0;
             set_state("ready");
             if (rt) rt->open(Backend::url, token_);
             done("");
           });
         });
       });
}

void LiveBackend::forget_account() {
  if (rt) rt->shut();
  token_.clear();
  expiry_ = life_ = 0;
  user.clear();
  code.clear();
  save_code("");
  // Answers still on their way for the deleted account will no longer match the epoch, so their
  // progress is not taken.
  ++epoch_;
  moves.clear();
  write_moves();
  expected_ = 0;
  held_ = Json::object();
  started_ = false;
  set_state("waiting");
}

void LiveBackend::delete_account(Word done) {
  if (account_state == "off") {
    done("");
    return;
  }
  if (account_state == "waiting") {
    // The device may still have an account of its own (a name cleared, a
    // code forgotten): ask for it without creating one, and delete it.
    if (!Backend::configured()) {
      done("");
      return;
    }
    const std::string id = device_id();
    if (id.empty()) {
      done("offline");
      return;
    }
    call("POST", "/v2/account/authenticate/device?create=false", Json{{"id", id}}, true, false,
         [this, done = std::move(done)](const Json& a) mutable {
           const int st = json_int(a, "_code", 0);
           const std::string t = json_str(a, "token");
           if (st == 404) {
             done("");
             return;
           }
           if (st != 200 || t.empty()) {
             done("offline");
             return;
           }
           // Only token_ is needed, as it serves a single DELETE. The false below keeps a 401 from
           // running sign_in(), which may create an account for a named player.
           token_ = t;
           finish_delete(done, false);
         });
    return;
  }
  if (account_state != "ready") {
    done("offline");
    return;
  }
  finish_delete(done, true);
}

void LiveBackend::finish_delete(Word& done, bool again) {
  // Moves from the caller's done, which is empty afterwards and must not be called there.
  call("DELETE", "/v2/account", Json(), false, again, [this, done = std::move(done)](const Json& a) {
    if (json_int(a, "_code", 0) != 200) {
      done("offline");
      return;
    }
    log::line(kTag, "account deleted");
    forget_account();
    done("");
  });
}

// ---- frame step ----

void LiveBackend::process(double dt) {
  note_timer_ += dt;
  ping_timer_ += dt;
  // The timer keeps growing without focus, so the first focused frame after a long absence logs
  // one ping, not one for each missed minute.
  if (ping_timer_ >= PING_EVERY && focused) {
    ping_timer_ = 0;
    Analytics::log_event("ping");
  }
  // Independent of busy_: analytics may travel beside a batch or fetch.
  if (notes_due()) send_notes();

  if (!started_ && Backend::configured()) {
    if (may_start()) {
      started_ = true;
      start();
    } else {
      set_state("waiting");
    }
  }

  day_timer_ += dt;
  if (expected_ > 0) {
    expect_timer_ += dt;
    poll_timer_ += dt;
  }

  if (account_state == "offline") {
    retry_timer_ += dt;
    // The waits are 3, 6 and 12 seconds, then 20 for each further try; the min keeps the index at
    // 3 however large retries_ grows.
    if (retry_timer_ >= RETRY[std::min<size_t>(static_cast<size_t>(retries_), RETRY.size() - 1)]) {
      retry_timer_ = 0;
      ++retries_;
      start();
    }
    // Ordered calls keep waiting while offline; the drain below answers them in the first later
    // frame whose state is neither "offline" nor "ready".
    return;
  }
  retry_timer_ = 0;

  // A value of -1 means no pause. batch_failed() sets a pause and leaves busy_ on, so clearing it
  // here is what lets the batch go out again.
  if (batch_wait_ >= 0) {
    batch_wait_ -= dt;
    if (batch_wait_ <= 0) {
      batch_wait_ = -1;
      busy_ = false;
    }
  }
  if (account_state != "ready") {
    // Ordered calls waiting for a session that went away answer offline.
    while (!ordered_.empty()) {
      Ordered o = std::move(ordered_.front());
      ordered_.erase(ordered_.begin());
      if (o.done) o.done(offline_answer());
    }
    return;
  }
  if (busy_) return;
  // With moves waiting this is skipped and the branches below send them first; the ordered call
  // follows in a later frame.
  if (!ordered_.empty() && moves.empty()) {
    run_ordered();
    return;
  }

  // A life of 3600 is renewed 600 seconds before its end, a life of 120 only 60 before. Without
  // the half, a token living under 600 seconds would be renewed again and again.
  if (expiry_ > 0 && clock::unix_now() >= expiry_ - std::min<int64_t>(RENEW_BEFORE, life_ / 2)) {
    renew();
  } else if (!moves.empty()) {
    send_batch();
  } else if (expected_ > 0 && expect_timer_ >= EXPECT_MAX) {
    // Cleared before take(), which would otherwise hold the same progress back again.
    expected_ = 0;
    if (!held_.empty()) {
      Json h = std::move(held_);
      held_ = Json::object();
      take(h);
    } else {
      fetch();
    }
  } else if (expected_ > 0 && poll_timer_ >= POLL_EVERY) {
    poll_timer_ = 0;
    fetch();
  } else if (day_timer_ >= DAY_CHECK &&
             json_str(json_obj(Profile::data, "quests"), "date") != Profile::server_day()) {
    // Reset only when a fetch is made, so after 60 seconds the date is compared in each free frame
    // and a new day is noticed at once.
    day_timer_ = 0;
    fetch();
  }
}

}  // namespace qv
