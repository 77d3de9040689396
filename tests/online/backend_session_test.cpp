// The session's pure parts: restore codes as typed, drawing a code evenly,
// the token's life, the queue file and the device id file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/files.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "net/backend.hpp"
#include "platform/net/coding.hpp"
#include "platform/os/device.hpp"

using qv::Json;
using qv::LiveBackend;

namespace {

// Joins an empty header, the payload and a fixed third part in the three-part token layout. The
// payload is the only thing that varies, so a life of 0 in the cases built here comes from the
// payload itself.
std::string token_with(const std::string& payload) {
  return qv::net::base64url_encode("{}") + "." + qv::net::base64url_encode(payload) + ".sig";
}

// Gives each test an empty user folder named after the process id, so test processes running side
// by side don't share files. Log lines are collected in order, for checks on what was written
// there.
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("qv_session_unit_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    qv::files::set_user_dir(dir);
    qv::log::set_sink([this](std::string_view l) { lines.emplace_back(l); });
    // The queue, its path, the store switch and the override are statics that outlive a test, so
    // each test starts from set values.
    LiveBackend::moves.clear();
    LiveBackend::moves_path.clear();
    LiveBackend::store = true;
    LiveBackend::device_override.clear();
  }
  void TearDown() override {
    qv::log::set_sink({});
    qv::files::set_user_dir({});
    qv::Device::set(nullptr);
    qv::Backend::url.clear();
    qv::Backend::key.clear();
    LiveBackend::moves.clear();
    // With an error code passed in, a removal that fails doesn't throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  std::vector<std::string> lines;
};

}  // namespace

TEST(RestoreCode, CleanedAsTyped) {
  struct Case {
    const char* typed;
    const char* clean;
  };
  const Case cases[] = {
      {"abcd-efgh-jkmn", "ABCD-EFGH-JKMN"},     // lower case
      {" ABCD EFGH JKMN ", "ABCD-EFGH-JKMN"},   // blanks
      {"ABCDEFGHJKMN", "ABCD-EFGH-JKMN"},       // dashes left out
      {"ABCD--EFGH--JKMN-", "ABCD-EFGH-JKMN"},  // dashes doubled
      {"ABCD-EFGH-JKMI", "ABCDEFGHJKM"},        // I is no code character
      {"L0O1-2345-6789", "23456789"},           // nor L, 0, O, 1
      {"ABCD-EFGH-JKMN-P", "ABCDEFGHJKMNP"},    // thirteen
      {"", ""},
      {"كود ABC", "ABC"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LiveBackend::clean_code(c.typed), c.clean) << c.typed;
    // Twelve kept characters and two dashes make 14. The thirteen of "ABCDEFGHJKMNP" are left
    // ungrouped, so that case is not mistaken for a full code.
    EXPECT_EQ(LiveBackend::clean_code(c.typed).size() == 14, std::string(c.clean).size() == 14);
  }
}

TEST(RestoreCode, DrawnEvenlyByRejection) {
  // Bytes 248 to 255 would make A to H likelier as b % 31: they are redrawn.
  std::vector<uint8_t> bytes = {248, 255, 0, 30, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  size_t at = 0;
  // Hands out the bytes in order and carries on where the last call stopped, so the result is the
  // same whether they are asked for singly or in blocks.
  auto source = [&](uint8_t* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = bytes[at++ % bytes.size()];
    return true;
  };
  // 248 and 255 are skipped, then 0 gives A, 30 gives 9, 1 gives B and so on up to 10, which gives
  // M. The last byte, 11, isn't needed for twelve characters.
  EXPECT_EQ(LiveBackend::draw_code(source), "A9BC-DEFG-HJKM");
  // A source that fails yields no code at all, not a partly drawn one.
  EXPECT_EQ(LiveBackend::draw_code([](uint8_t*, size_t) { return false; }), "");
  std::set<char> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string c = LiveBackend::draw_code();
    ASSERT_EQ(LiveBackend::clean_code(c), c);
    for (char ch : c)
      if (ch != '-') seen.insert(ch);
  }
  // 200 codes of twelve characters are 2400 draws over 31 characters, so one that never turns up
  // points to a gap in the drawing, not to chance.
  EXPECT_EQ(seen.size(), LiveBackend::CODE_CHARS.size());
}

TEST(SessionToken, LifeFromItsPayloadOnly) {
  struct Case {
    std::string token;
    int64_t life;
  };
  // Life is exp minus iat: 8200 - 1000 = 7200. It is 0 when iat is 0 or a string, when both times
  // are equal, when the payload is no object, and when the token doesn't have exactly three
  // readable parts.
  const Case cases[] = {
      {token_with(R"({"iat":1000,"exp":8200})"), 7200},
      {token_with(R"({"iat":1000,"exp":1600,"uid":"u"})"), 600},
      {token_with(R"({"iat":0,"exp":600})"), 0},
      {token_with(R"({"iat":900,"exp":900})"), 0},
      {token_with(R"({"iat":"1","exp":600})"), 0},
      {token_with(R"([1,2])"), 0},
      {token_with("not json"), 0},
      {"a.b", 0},
      {"a.b.c.d", 0},
      {"a.@@@.c", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(LiveBackend::token_life(c.token), c.life) << c.token;
}

TEST(MoveQueue, FileParsing) {
  EXPECT_FALSE(LiveBackend::parse_moves("{}"));
  EXPECT_FALSE(LiveBackend::parse_moves("[1,"));
  // Entries that aren't objects are dropped one by one without failing the file: 5 and "x" go, so
  // "b" moves up to index 1. It is kept although it has no "mid".
  auto m = LiveBackend::parse_moves(R"([{"do":"a","mid":"1"}, 5, "x", {"do":"b"}])");
  ASSERT_TRUE(m);
  ASSERT_EQ(m->size(), 2u);
  EXPECT_EQ((*m)[1]["do"], "b");
}

TEST_F(Folder, AnUnreadableQueueFileIsKeptAsideAndNeverEmptied) {
  // The text stops in the middle of an entry, as a half-written file would, and it has to be there
  // before the session starts.
  std::ofstream(dir / "moves.json") << "[{\"do\":\"claim_road\",";
  qv::Profile::enabled = false;
  qv::Profile::reset();
  qv::Profile::data["name"] = "Sara";
  qv::Backend::url = "http://127.0.0.1:9";
  qv::Backend::key = "k";
  qv::FrameLoop loop;
  qv::SceneTree tree(&loop);
  auto b = std::make_shared<LiveBackend>();
  tree.root().add_child(b);
  EXPECT_TRUE(LiveBackend::moves.empty());
  // The broken text is kept byte for byte under the second name, which leaves moves.json free for
  // a new queue.
  EXPECT_EQ(qv::files::read_text(dir / "moves.json.bad").value_or(""), "[{\"do\":\"claim_road\",");
  const Json move{{"do", "rename"}, {"name", "Huda"}};
  b->act(move);
  EXPECT_FALSE(move.contains("mid")) << "the queue keeps a copy";
  // No frame has run since act, so the move must have reached the file before act returned. The
  // file holds this one move and nothing of the broken text.
  auto back = LiveBackend::parse_moves(qv::files::read_text(dir / "moves.json").value_or(""));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 1u);
  EXPECT_EQ((*back)[0]["name"], "Huda");
  // The session leaves the tree while the tree and its loop still exist; both are locals of this
  // test.
  b->Node::detach();
}

TEST_F(Folder, DeviceIdIsWrittenPrivatelyAndKept) {
  auto dev = std::make_unique<qv::FakeDevice>();
  dev->id = "0123456789abcdef0123456789abcdef";
  qv::Device::set(std::move(dev));
  const std::string id = LiveBackend::device_id();
  // The id is "d-" followed by the device's own 32 digits, used unchanged.
  EXPECT_EQ(id, "d-0123456789abcdef0123456789abcdef");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "device_id").c_str(), &st), 0);
  // The mask drops the file type bits, leaving read and write for the owner and nothing for the
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(qv::files::read_text(dir / "device_id").value_or(""), id);

  // The file wins over the device once written; a short one is replaced.
  auto other = std::make_unique<qv::FakeDevice>();
  other->id = "x";  // too short: random digits instead
  qv::Device::set(std::move(other));
  EXPECT_EQ(LiveBackend::device_id(), id);
  std::filesystem::remove(dir / "device_id");
  // Seven characters with the blanks, too few for an id. The fake device's "x" is too short as
  // well, so neither source can supply the new one.
  std::ofstream(dir / "device_id") << " short ";
  const std::string fresh = LiveBackend::device_id();
  // Two characters of "d-" and 32 digits.
  EXPECT_EQ(fresh.size(), 34u);
  EXPECT_EQ(fresh.rfind("d-", 0), 0u);
  // The override goes before the file, which by now holds a good id.
  LiveBackend::device_override = "tool-device";
  EXPECT_EQ(LiveBackend::device_id(), "tool-device");
  // Neither the first id nor its replacement may show up in a log line of this test.
  for (const auto& l : lines) {
    EXPECT_EQ(l.find(id), std::string::npos) << l;
    EXPECT_EQ(l.find(fresh), std::string::npos) << l;
  }
}
