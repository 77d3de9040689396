#pragma once
// The backend's SQLite file: write-ahead log, numbered migrations under
// user_version, prepared statements kept per SQL text, and one transaction
// at a time. Failures are values: a failed step answers false and the
// caller rolls the request back.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv::backend {

class Stmt {
 public:
  Stmt(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  // Binds in order from the first parameter; reset() starts again.
  Stmt& bind(int64_t v);
  Stmt& bind(std::string_view v);
  Stmt& bind(const char* v) { return bind(std::string_view(v)); }
  Stmt& bind(const std::string& v) { return bind(std::string_view(v)); }
  Stmt& bind_null();
  // True while a row is ready; false when done or failed (ok() tells).
  bool step();
  // Runs to the end; false on failure.
  bool run();
  bool ok() const { return ok_; }
  int64_t col_int(int i) const { return sqlite3_column_int64(s_, i); }
  std::string col_text(int i) const;
  bool col_null(int i) const { return sqlite3_column_type(s_, i) == SQLITE_NULL; }
  void reset();

 private:
  sqlite3* db_;
  sqlite3_stmt* s_;
  int next_ = 1;
  bool ok_ = true;
};

class Db {
 public:
  Db() = default;
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // Opens (creating) the file, turns on WAL and runs the migrations not yet
  // applied. False with a logged reason when it cannot.
  bool open(const std::string& path);
  bool is_open() const { return db_ != nullptr; }
  // The statement for this SQL text, reset and ready to bind; nullptr when
  // the SQL does not compile (logged).
  Stmt* q(std::string_view sql);
  bool exec(std::string_view sql);
  // Each of the three first lets go of every statement left with a row
  // unread: one such statement keeps a read open, and an open read stops
  // the log from being folded back into the file.
  bool begin();
  bool commit();
  void rollback();
  void settle();
  // Bytes of the write-ahead log on disk (0 when there is none).
  int64_t log_bytes() const;
  bool in_tx() const { return tx_; }
  int64_t changes() const { return sqlite3_changes(db_); }
  int64_t last_id() const { return sqlite3_last_insert_rowid(db_); }
  // "ok" when the file is sound.
  std::string integrity();
  int version();

  static const std::vector<std::string_view>& migrations();

  // Test hook: runs with the path as soon as the file exists, before the
  // open touches its mode again. Empty switches it off.
  static void after_create_for_tests(std::function<void(const std::string&)> hook);

 private:
  sqlite3* db_ = nullptr;
  std::string path_;
  bool tx_ = false;
  std::map<std::string, std::unique_ptr<Stmt>, std::less<>> cache_;
};

}  // namespace qv::backend
