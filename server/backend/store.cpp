/*
 * Wraps one SQLite connection and its prepared statements. Db::q hands out a cached Stmt, the
 * caller chains binds onto it, and step or run executes it. A bind or step that fails is
 * remembered in the statement, so one check at the end covers the whole chain. Db::open sets up
 * the file and brings its schema up to date, one transaction per migration. begin, commit and
 * rollback share the tx_ flag and first reset statements that still have rows unread.
 */
#include "server/backend/store.hpp"

#include <sys/stat.h>

#include "core/log.hpp"

namespace qv::backend {

namespace {
// The hook lives in a function so that it is built on first use, whatever the order of static
// initialisation. An empty hook tests false in open and is skipped.
std::function<void(const std::string&)>& after_create() {
  static std::function<void(const std::string&)> hook;
  return hook;
}
}  // namespace

void Db::after_create_for_tests(std::function<void(const std::string&)> hook) { after_create() = std::move(hook); }

// SQLite counts parameters from 1, as next_ does. The position moves on even when a bind fails,
// and ok_ stays false until reset, so step then refuses to run a half-bound statement.
Stmt& Stmt::bind(int64_t v) {
  if (sqlite3_bind_int64(s_, next_++, v) != SQLITE_OK) ok_ = false;
  return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may be gone before step.
// The length is passed, so the view needs no terminator. A view with a null pointer binds NULL,
// not empty text.
Stmt& Stmt::bind(std::string_view v) {
  if (sqlite3_bind_text(s_, next_++, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK) ok_ = false;
  return *this;
}

Stmt& Stmt::bind_null() {
  if (sqlite3_bind_null(s_, next_++) != SQLITE_OK) ok_ = false;
  return *this;
}

// False means finished or failed, and only ok() tells them apart. Stop at the first false: SQLite
// starts a finished statement over when it is stepped again.
bool Stmt::step() {
  if (!ok_) return false;
  const int rc = sqlite3_step(s_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) {
    ok_ = false;
    log::f("BACKEND", "database step failed: %s", sqlite3_errmsg(db_));
  }
  return false;
}

// Rows are discarded on the way. A write that matches no row still answers true, so callers that
// care must look at changes().
bool Stmt::run() {
  while (step()) {
  }
  return ok_;
}

// NULL comes back as "", the same as empty text; use col_null where the difference matters. The
// text is fetched before its size because fetching may convert the value and change its length.
std::string Stmt::col_text(int i) const {
  const unsigned char* t = sqlite3_column_text(s_, i);
  if (!t) return {};
  return std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s_, i)));
}

// sqlite3_reset keeps the old bindings, so they are cleared separately. Otherwise a parameter left
// unbound would silently reuse the value from the last call.
void Stmt::reset() {
  sqlite3_reset(s_);
  sqlite3_clear_bindings(s_);
  next_ = 1;
  ok_ = true;
}

// The cached statements must be finalised first: sqlite3_close refuses to close a connection that
// still has any.
Db::~Db() {
  cache_.clear();
  if (db_) sqlite3_close(db_);
}

// The position in this list is the version number: entry 0 takes a file from version 0 to 1. Add
// new entries at the end only, since an entry already applied to a file is not run on it again.
const std::vector<std::string_view>& Db::migrations() {
  static const std::vector<std::string_view> list = {
      // 1: accounts, sessions, answered moves and counted results.
      "CREATE TABLE meta(k TEXT PRIMARY KEY, v TEXT NOT NULL);"
      "CREATE TABLE accounts(id TEXT PRIMARY KEY, device TEXT UNIQUE, custom TEXT UNIQUE,"
      " name TEXT NOT NULL DEFAULT '', created INTEGER NOT NULL, record TEXT NOT NULL, rng INTEGER NOT NULL);"
      "CREATE INDEX accounts_name ON accounts(name);"
      "CREATE TABLE sessions(sid TEXT PRIMARY KEY, uid TEXT NOT NULL, exp INTEGER NOT NULL);"
      "CREATE INDEX sessions_uid ON sessions(uid);"
      "CREATE TABLE moves(uid TEXT NOT NULL, mid TEXT NOT NULL, answer TEXT NOT NULL, PRIMARY KEY(uid, mid));"
      "CREATE TABLE results(match TEXT NOT NULL, uid TEXT NOT NULL, PRIMARY KEY(match, uid));",
      // 2: league groups and their members.
      "CREATE TABLE league_groups(id INTEGER PRIMARY KEY, week INTEGER NOT NULL, tier INTEGER NOT NULL,"
      " members INTEGER NOT NULL DEFAULT 0, closed INTEGER NOT NULL DEFAULT 0);"
      "CREATE INDEX league_open ON league_groups(week, tier, closed);"
      "CREATE TABLE league_members(gid INTEGER NOT NULL, uid TEXT NOT NULL, pts INTEGER NOT NULL DEFAULT 0,"
      " at INTEGER NOT NULL DEFAULT 0, seat INTEGER NOT NULL, PRIMARY KEY(gid, uid));"
      "CREATE INDEX league_uid ON league_members(uid);",
      // 3: friends, notifications and channel messages.
      "CREATE TABLE friends(uid TEXT NOT NULL, other TEXT NOT NULL, state INTEGER NOT NULL,"
      " at INTEGER NOT NULL, PRIMARY KEY(uid, other));"
      "CREATE TABLE notes(id INTEGER PRIMARY KEY, uid TEXT NOT NULL, code INTEGER NOT NULL, subject TEXT NOT NULL,"
      " content TEXT NOT NULL, sender TEXT NOT NULL, at INTEGER NOT NULL);"
      "CREATE INDEX notes_uid ON notes(uid);"
      "CREATE TABLE messages(id INTEGER PRIMARY KEY, channel TEXT NOT NULL, sender TEXT NOT NULL,"
      " content TEXT NOT NULL, at INTEGER NOT NULL);"
      "CREATE INDEX messages_channel ON messages(channel, id);",
      // 4: trail runs.
      "CREATE TABLE trail_runs(id TEXT PRIMARY KEY, uid TEXT NOT NULL, chapter INTEGER NOT NULL, daily TEXT NOT NULL,"
      " captive TEXT NOT NULL, raider TEXT NOT NULL, seated INTEGER NOT NULL DEFAULT 0,"
      " paid TEXT, created INTEGER NOT NULL);"
      "CREATE INDEX trail_runs_uid ON trail_runs(uid);",
      // 5: the daily minigame boards.
      "CREATE TABLE mini_runs(id TEXT PRIMARY KEY, uid TEXT NOT NULL, day INTEGER NOT NULL, created INTEGER NOT NULL,"
      " scored INTEGER NOT NULL DEFAULT 0);"
      "CREATE TABLE mini_scores(day INTEGER NOT NULL, uid TEXT NOT NULL, best INTEGER NOT NULL, at INTEGER NOT NULL,"
      " PRIMARY KEY(day, uid));"
      "CREATE TABLE mini_days(day INTEGER PRIMARY KEY, paid INTEGER NOT NULL DEFAULT 0);",
      // 6: tribes and the analytics rows.
      "CREATE TABLE tribes(id TEXT PRIMARY KEY, name TEXT NOT NULL UNIQUE, badge TEXT NOT NULL, color TEXT NOT NULL,"
      " need INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL);"
      "CREATE TABLE tribe_members(uid TEXT PRIMARY KEY, tid TEXT NOT NULL, role TEXT NOT NULL, joined INTEGER NOT "
      "NULL);"
      "CREATE INDEX tribe_members_tid ON tribe_members(tid, joined);"
      "CREATE TABLE events(id INTEGER PRIMARY KEY, uid TEXT NOT NULL, at INTEGER NOT NULL, row TEXT NOT NULL);",
      // 7: tribe weeks, card requests, and trophies for the boards.
      "CREATE TABLE tribe_points(week INTEGER NOT NULL, tid TEXT NOT NULL, uid TEXT NOT NULL, pts INTEGER NOT NULL,"
      " PRIMARY KEY(week, tid, uid));"
      "CREATE TABLE tribe_claims(week INTEGER NOT NULL, uid TEXT NOT NULL, claimed INTEGER NOT NULL,"
      " PRIMARY KEY(week, uid));"
      "CREATE TABLE tribe_asks(id INTEGER PRIMARY KEY, tid TEXT NOT NULL, uid TEXT NOT NULL, unit TEXT NOT NULL,"
      " got INTEGER NOT NULL DEFAULT 0, need INTEGER NOT NULL, gave TEXT NOT NULL DEFAULT '[]', t INTEGER NOT NULL);"
      "CREATE INDEX tribe_asks_tid ON tribe_asks(tid, got);"
      "CREATE INDEX tribe_asks_uid ON tribe_asks(uid, t);"
      "CREATE INDEX accounts_trophies ON accounts(json_extract(record, '$.trophies'));",
      // 8: trail rivals, raids avenged and the coins of raiders held off; reports of
      // players; what the deletion of an account looks up.
      "ALTER TABLE trail_runs ADD COLUMN rival TEXT NOT NULL DEFAULT '';"
      "ALTER TABLE trail_runs ADD COLUMN revenge TEXT NOT NULL DEFAULT '';"
      "CREATE TABLE trail_players(uid TEXT PRIMARY KEY, at INTEGER NOT NULL, held INTEGER NOT NULL DEFAULT 0,"
      " coins INTEGER NOT NULL DEFAULT 0);"
      "CREATE INDEX trail_players_at ON trail_players(at);"
      "CREATE INDEX mini_runs_uid ON mini_runs(uid);"
      "CREATE INDEX mini_scores_uid ON mini_scores(uid);"
      "CREATE TABLE reports(uid TEXT NOT NULL, user TEXT NOT NULL, day INTEGER NOT NULL, reason TEXT NOT NULL,"
      " at INTEGER NOT NULL, PRIMARY KEY(uid, user, day));"
      "CREATE INDEX reports_user ON reports(user);",
      // 9: the daily try a minigame run plays (its layout's seed); older runs have none.
      "ALTER TABLE mini_runs ADD COLUMN try INTEGER;",
  };
  return list;
}

bool Db::open(const std::string& path) {
  path_ = path;
  // Sessions and device digests live here: the owner's alone from the first
  // byte, the log and its index too (they are made under the same mask).
  const mode_t was = ::umask(077);
  // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use this Db
  // at the same time.
  const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  if (rc == SQLITE_OK) {
    // Another connection's lock is waited for up to two seconds before a statement fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    // The log's files come with the first statement that reads the file.
    exec("PRAGMA journal_mode=WAL;");
  }
  ::umask(was);
  if (rc == SQLITE_OK && after_create()) after_create()(path);
  // A failed open can still leave a handle, which carries the error text and has to be closed; it
  // is null only when memory ran out.
  if (rc != SQLITE_OK) {
    log::f("BACKEND", "cannot open the database: %s", db_ ? sqlite3_errmsg(db_) : "no memory");
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  // A file made by an older version may still be readable by others.
  ::chmod(path.c_str(), 0600);
  // The log folds back every thousand pages (SQLite's own check at each
  // commit) and its file is cut back to 4 MiB after each fold.
  if (!exec("PRAGMA journal_mode=WAL;") || !exec("PRAGMA synchronous=NORMAL;") || !exec("PRAGMA foreign_keys=ON;") ||
      !exec("PRAGMA wal_autocheckpoint=1000;") || !exec("PRAGMA journal_size_limit=4194304;")) {
    return false;
  }
  // A new file reports version 0 and so gets the whole list.
  const int have = version();
  if (have < 0) return false;
  const auto& list = migrations();
  if (have > static_cast<int>(list.size())) {
    log::f("BACKEND", "database version %d is newer than this program (%d)", have, static_cast<int>(list.size()));
    return false;
  }
  // The version number is written in the same transaction as the schema change, so a failure
  // leaves both at the previous step and the next open resumes there. A file at version 7 runs
  // entries 7 and 8 and ends at version 9.
  for (size_t i = static_cast<size_t>(have); i < list.size(); ++i) {
    if (!begin()) return false;
    if (!exec(list[i]) || !exec("PRAGMA user_version=" + std::to_string(i + 1) + ";") || !commit()) {
      rollback();
      log::f("BACKEND", "migration %d failed", static_cast<int>(i + 1));
      return false;
    }
  }
  if (have < static_cast<int>(list.size())) {
    log::f("BACKEND", "database migrated from version %d to %d", have, static_cast<int>(list.size()));
  }
  settle();
  return true;
}

// Walks the connection's own list of statements and resets those stepped but not finished. A loop
// still reading rows across begin, commit or rollback would therefore start its query again, so
// read everything needed before calling them.
void Db::settle() {
  for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s)) {
    if (sqlite3_stmt_busy(s)) sqlite3_reset(s);
  }
}

int64_t Db::log_bytes() const {
  struct stat st {};
  if (path_.empty() || ::stat((path_ + "-wal").c_str(), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

// Answers -1 on failure, which open takes as a reason to stop. The reset ends the read once the
// single row is taken.
int Db::version() {
  Stmt* s = q("PRAGMA user_version;");
  if (!s || !s->step()) return -1;
  const int v = static_cast<int>(s->col_int(0));
  s->reset();
  return v;
}

// The same SQL text gives the same Stmt, so asking for it again while its rows are being read
// resets that reading. Entries stay until the Db goes, which keeps the pointer valid; pass values
// through binds, because each new text adds an entry.
Stmt* Db::q(std::string_view sql) {
  auto it = cache_.find(sql);
  if (it != cache_.end()) {
    it->second->reset();
    return it->second.get();
  }
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
    log::f("BACKEND", "statement does not compile: %s", sqlite3_errmsg(db_));
    return nullptr;
  }
  auto [pos, _] = cache_.emplace(std::string(sql), std::make_unique<Stmt>(db_, raw));
  return pos->second.get();
}

// Runs several statements separated by semicolons and stops at the first that fails. The copy is
// there because sqlite3_exec needs terminated text.
bool Db::exec(std::string_view sql) {
  const std::string text(sql);
  char* err = nullptr;
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    log::f("BACKEND", "database: %s", err ? err : "failed");
    sqlite3_free(err);
    return false;
  }
  return true;
}

// Transactions do not nest: a second begin joins the open one, and the first commit ends it for
// both. IMMEDIATE takes the write lock now, so a request that reads first cannot fail later when
// it turns to writing.
bool Db::begin() {
  if (tx_) return true;
  settle();
  tx_ = exec("BEGIN IMMEDIATE;");
  return tx_;
}

// A failed commit leaves tx_ set, so the caller's rollback still takes effect.
bool Db::commit() {
  if (!tx_) return true;
  settle();
  const bool done = exec("COMMIT;");
  if (done) tx_ = false;
  return done;
}

// tx_ is cleared whatever ROLLBACK answers, because after some errors SQLite has already rolled
// back by itself and the statement then fails.
void Db::rollback() {
  if (!tx_) return;
  settle();
  exec("ROLLBACK;");
  tx_ = false;
}

// Only the first row is read: it is "ok" for a sound file, otherwise the first problem found.
std::string Db::integrity() {
  Stmt* s = q("PRAGMA integrity_check;");
  if (!s || !s->step()) return "failed";
  std::string out = s->col_text(0);
  s->reset();
  return out;
}

}  // namespace qv::backend
