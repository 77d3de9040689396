// The queue of progress moves, its file, batches, the first synchronisation,
// adoption of the backend's progress and the analytics upload.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/clock.hpp"
#include "core/files.hpp"
#include "core/log.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "net/backend.hpp"
#include "net/proto.hpp"
#include "platform/net/crypto.hpp"
#include "text/text.hpp"

namespace qv {
namespace {

constexpr const char* kTag = "BACKEND";

Json progress_ask() { return Json{{"quests", Profile::QUEST_TABLE}}; }

bool has_progress(const Json& a) { return a.contains("progress") && a["progress"].is_object(); }

LiveBackend* live() { return dynamic_cast<LiveBackend*>(Backend::me); }

}  // namespace

// ---- the queue file ----

std::optional<std::vector<Json>> LiveBackend::parse_moves(std::string_view text) {
  bool ok = false;
  Json j = json_parse(text, &ok);
  if (!ok || !j.is_array()) return std::nullopt;
  std::vector<Json> out;
  out.reserve(j.size());
  // Entries that are not objects are skipped and the rest keep their order. An empty array is a
  // valid, empty queue.
  for (auto& m : j)
    if (m.is_object()) out.push_back(std::move(m));
  return out;
}

void LiveBackend::write_moves() {
  if (moves_path.empty()) return;
  Json arr = Json::array();
  for (const auto& m : moves) arr.push_back(m);
  std::string why;
  // A failed write is only logged. The queue in memory is intact, and each later write stores all
  // of it again.
  if (!files::atomic_write(moves_path, json_dump(arr), &why)) log::f(kTag, "moves not written: %s", why);
}

void LiveBackend::load_moves() {
  if (moves_path.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(moves_path, ec)) return;
  auto text = files::read_text(moves_path);
  auto parsed = text ? parse_moves(*text) : std::nullopt;
  if (!parsed) {
    // Kept aside, never emptied: the moves in it may still matter.
    const std::string aside = moves_path + ".bad";
    std::filesystem::rename(moves_path, aside, ec);
    log::f(kTag, "moves file unreadable, kept as %s; the queue starts empty",
           std::filesystem::path(aside).filename().string());
    return;
  }
  moves = std::move(*parsed);
}

// ---- queueing ----

void LiveBackend::act(const Json& move) {
  // A move made before there is a name or a saved code is dropped, not queued.
  if (!Backend::configured() || !may_start() || !move.is_object()) return;
  // The id goes into a copy; the caller's move stays unchanged.
  Json m = move;
  if (auto mid = net::random_hex(8))
    m["mid"] = *mid;
  else
    log::line(kTag, "no secure random source: move queued without an id");
  moves.push_back(std::move(m));
  write_moves();
}

void LiveBackend::expect_match(int n) {
  LiveBackend* b = live();
  if (!b || !Backend::configured()) return;
  // A total to reach, not a number to add: take() compares it with the "matches" count of the
  // progress.
  b->expected_ = n;
  b->expect_timer_ = 0;
  // Starts at the full interval, so the first fetch is due in the next free frame and not 1.5
  // seconds later.
  b->poll_timer_ = POLL_EVERY;
  b->held_ = Json::object();
}

// ---- batches ----

void LiveBackend::send_batch() {
  busy_ = true;
  // A queue of 95 moves goes out as batches of 40, 40 and 15, each sent after the one before was
  // answered.
  const size_t n = std::min(moves.size(), MOVES_MAX);
  Json batch = Json::array();
  std::vector<std::string> mids;
  mids.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    // Copied, not removed: the moves stay queued and on disk until an answer settles them, so a
    // lost call loses none.
    batch.push_back(moves[i]);
    mids.push_back(json_str(moves[i], "mid"));
  }
  const uint64_t epoch = epoch_;
  rpc("act", Json{{"moves", std::move(batch)}}, [this, epoch, mids](const Json& a) {
    if (epoch != epoch_) {  // the account changed meanwhile: nothing to take
      busy_ = false;
      return;
    }
    const int st = json_int(a, "_code", 0);
    if (st == 200 && has_progress(a)) {
      failures_ = 0;
      transient_ = 0;
      const Json& answers = json_list(a, "answers");
      const size_t k = std::min(answers.size(), mids.size());
      // Answers are matched by position. That holds because act() only appends, so the front of
      // the queue is still the batch that was sent.
      for (size_t i = 0; i < k && i < moves.size(); ++i) {
        const Json& ans = answers[i];
        const Json& mv = moves[i];
        if (json_str(ans, "why") == "taken") {
          Analytics::log_event("name_taken");
          name_taken = json_str(mv, "name");
        }
        // A refusal inside an accepted batch is final: it is logged here and the move is dropped
        // with the others.
        if (!(ans.is_object() && ans.contains("ok") && ans["ok"] == true))
          log::f("MOVE", "%s refused: %s", json_str(mv, "do"), json_str(ans, "why"));
      }
      // Must come before take(), which ignores progress while moves are queued. Moves added during
      // the call stay, and then the progress of their own batch is the one adopted.
      drop_batch(mids, false);
      take(a["progress"]);
      busy_ = false;
      return;
    }
    // The batch stays queued and is sent again after the next successful start.
    if (st == 0 || st == 401) {
      set_state("offline");
      busy_ = false;
      return;
    }
    batch_failed(st, a, mids);
  });
}

void LiveBackend::batch_failed(int status, const Json& a, const std::vector<std::string>& mids) {
  log::f("MOVE", "moves not taken (%d): %s", status, json_str(a, "message"));
  if (status >= 500 || status == 429) {
    // The backend is struggling, not refusing: keep the batch and back off.
    ++transient_;
    double wait = 2;
    // The waits are 2, 4, 8, 16 and 32 seconds, then 60, as the sixth doubling result of 64 is
    // capped. The loop stops at the cap, so a long outage cannot make the value run away.
    for (int i = 1; i < transient_ && wait < TRANSIENT_MAX_WAIT; ++i) wait *= 2;
    // busy_ stays on until process() has counted this down, which holds back fetches and ordered
    // calls too.
    batch_wait_ = std::min(wait, TRANSIENT_MAX_WAIT);
    return;
  }
  ++failures_;
  // The first two refusals pause 2 and 4 seconds and send the batch again. The third drops it, or
  // one bad batch would block the queue for good.
  if (failures_ >= 3) {
    failures_ = 0;
    drop_batch(mids, true);
    const uint64_t epoch = epoch_;
    // Asks for the backend's own progress now that the dropped moves will never reach it. busy_ is
    // held until the answer.
    rpc("progress", progress_ask(), [this, epoch](const Json& p) {
      busy_ = false;
      if (epoch == epoch_ && has_progress(p)) take(p["progress"]);
    });
    return;
  }
  batch_wait_ = 2.0 * failures_;
}

void LiveBackend::drop_batch(const std::vector<std::string>& mids, bool log_dropped) {
  size_t n = 0;
  // Counts from the front and stops at the first id outside the batch: with a, b, c queued and a,
  // b sent, c stays.
  while (n < moves.size() && std::find(mids.begin(), mids.end(), json_str(moves[n], "mid")) != mids.end()) {
    if (log_dropped) log::f("MOVE", "%s dropped after three refusals", json_str(moves[n], "do"));
    ++n;
  }
  if (n == 0) return;
  moves.erase(moves.begin(), moves.begin() + static_cast<long>(n));
  write_moves();
}

// ---- progress ----

void LiveBackend::take(const Json& p) {
  if (!moves.empty()) return;  // a later answer brings the progress of those moves
  // With 12 expected, progress showing 11 matches is held, not adopted. Newer progress replaces
  // the held one, and process() adopts it when the wait runs out.
  if (expected_ > 0 && json_int(p, "matches", 0) < expected_) {
    held_ = p;
    return;
  }
  expected_ = 0;
  held_ = Json::object();
  Profile::adopt_progress(p);
}

void LiveBackend::fetch() {
  busy_ = true;
  const uint64_t epoch = epoch_;
  rpc("progress", progress_ask(), [this, epoch](const Json& a) {
    busy_ = false;
    if (epoch != epoch_) return;
    if (has_progress(a)) {
      take(a["progress"]);
      return;
    }
    const int st = json_int(a, "_code", 0);
    // Other error codes leave the session up, and the timers in process() decide when to ask
    // again.
    if (st == 0 || st == 401) set_state("offline");
  });
}

void LiveBackend::sync(std::function<void(bool)> done) {
  rpc("progress", progress_ask(), [this, done = std::move(done)](const Json& a) mutable {
    if (!has_progress(a)) {
      done(false);
      return;
    }
    const Json& p = a["progress"];
    // Only an account with neither a begin nor a match gets the local name, avatar and settings;
    // otherwise the backend's progress is taken as it is.
    if (!json_bool(p, "begun") && json_int(p, "matches", 0) == 0) {
      const Json d = Profile::data.is_object() ? Profile::data : Json::object();
      Json begin{{"do", "begin"},
                 {"name", Profile::trim_cut(json_str(d, "name"), std::string::npos)},
                 {"avatar", json_str(d, "avatar")},
                 {"emotes", Profile::emotes()},
                 {"tutorial", json_bool(d, "tutorial_done")}};
      // Copied because the answer it sits in ends with this callback, while the next call may
      // still need it as the fallback.
      Json first = p;
      rpc("act", begin, [this, first, done = std::move(done)](const Json& b) mutable {
        take(has_progress(b) ? b["progress"] : first);
        done(true);
      });
      return;
    }
    take(p);
    done(true);
  });
}

// ---- analytics ----

bool LiveBackend::notes_due() const {
  // Whichever comes first, 20 seconds or 40 rows. noting_ allows one upload at a time.
  return account_state == "ready" && !noting_ && !Analytics::waiting.empty() &&
         (note_timer_ >= NOTE_EVERY || Analytics::waiting.size() >= NOTE_ROWS);
}

void LiveBackend::send_notes() {
  noting_ = true;
  note_timer_ = 0;
  auto rows = std::make_shared<std::vector<Json>>();
  Json list = Json::array();
  while (!Analytics::waiting.empty() && rows->size() < NOTE_BATCH) {
    // The rows are kept beside the body, so a failed upload can put them back.
    rows->push_back(std::move(Analytics::waiting.front()));
    Analytics::waiting.pop_front();
    list.push_back(rows->back());
  }
  Json body{{"platform", Analytics::platform()},
            {"lang", std::string(T::lang())},
            {"ver", build_version + "." + std::to_string(NetProto::VERSION)},
            {"events", std::move(list)}};
  rpc("events", body, [this, rows](const Json& a) {
    noting_ = false;
    if (json_int(a, "_code", 0) == 200) return;
    // Pushed back last row first, which restores the order: a, b returned before a waiting c gives
    // a, b, c. If that exceeds the limit, the oldest rows go.
    for (auto it = rows->rbegin(); it != rows->rend(); ++it) Analytics::waiting.push_front(std::move(*it));
    while (Analytics::waiting.size() > Analytics::WAITING_MAX) Analytics::waiting.pop_front();
  });
}

bool LiveBackend::put_away_before_closing(int max_ms) {
  put_away();
  if (page_->web()) return true;  // the page's keep-alive send outlives it
  // A negative max_ms counts as 0, and the widening before the multiplication keeps large values
  // from overflowing an int.
  const int64_t until = clock::mono_usec() + int64_t(std::max(0, max_ms)) * 1000;
  while (calls_in_flight() > 0) {
    const int64_t left_ms = (until - clock::mono_usec()) / 1000;
    if (left_ms <= 0) break;
    // Waits in slices of at most 50 ms, so the open calls and the deadline are checked again in
    // between.
    loop_.wait(int(std::min<int64_t>(left_ms, 50)));
  }
  if (calls_in_flight() > 0) log::line("BACKEND", "closing with calls still out: the moves wait for the next start");
  return calls_in_flight() == 0;
}

void LiveBackend::put_away() {
  // Stands before the check on moves, which returns early when none are queued and would leave the
  // rows unsent.
  if (!page_->web() && account_state == "ready" && !noting_ && !Analytics::waiting.empty()) send_notes();
  if (account_state != "ready" || moves.empty()) return;
  if (page_->web()) {
    // Losing focus while the page is still visible needs no send, as frames go on.
    if (!page_->hidden()) return;
    Json first = Json::array();
    for (size_t i = 0; i < moves.size() && i < MOVES_MAX; ++i) first.push_back(moves[i]);
    const std::string body = json_dump(Json{{"moves", std::move(first)}});
    // The moves stay queued: the backend takes a mid once.
    if (body.size() <= PAGE_SEND_MAX) page_->send(Backend::url + "/v2/rpc/act?unwrap", token_, body);
    return;
  }
  // When busy_ is set a batch may already be out or pausing, and a second one would carry the same
  // moves.
  if (!busy_) send_batch();
}

}  // namespace qv
