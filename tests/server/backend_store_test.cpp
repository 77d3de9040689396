// The backend's database file carries an older file's rows over to the
// newest layout.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "server/backend/store.hpp"

// Builds a version 7 file by hand with one run in it, lets Db::open bring it up to date, then
// reads that run back.
TEST(BackendStore, AnOlderFileIsMigratedWithItsRowsKept) {
  const auto dir = std::filesystem::temp_directory_path() / ("qv_store_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "old.db").string();
  const auto& list = qv::backend::Db::migrations();
  // Seven migrations are run by hand below, so an eighth must exist for open to have anything left
  // to apply.
  ASSERT_GE(list.size(), 8u);
  {
    // A file as the layout before the trail rivals left it, with a run.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    for (size_t i = 0; i < 7; ++i) ASSERT_EQ(sqlite3_exec(raw, std::string(list[i]).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // user_version 7 matches the seven steps just run; after open the version has to equal the
    // length of the whole list.
    ASSERT_EQ(sqlite3_exec(raw,
                           "PRAGMA user_version=7; INSERT INTO trail_runs(id, uid, chapter, daily, captive, raider, created)"
                           " VALUES('run1', 'u1', 2, '', 'faris', '{}', 5);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
  }
  qv::backend::Db db;
  ASSERT_TRUE(db.open(path));
  EXPECT_EQ(db.version(), static_cast<int>(list.size()));
  qv::backend::Stmt* q = db.q("SELECT chapter, captive, rival, revenge FROM trail_runs WHERE id='run1'");
  ASSERT_TRUE(q && q->step());
  EXPECT_EQ(q->col_int(0), 2);
  EXPECT_EQ(q->col_text(1), "faris");
  // The row was inserted without rival and revenge, so both must read back as empty text.
  EXPECT_EQ(q->col_text(2), "");
  EXPECT_EQ(q->col_text(3), "");
  EXPECT_EQ(db.integrity(), "ok");
  std::filesystem::remove_all(dir);
}
