/*
 * Checks the static Backend handle and the scripted session that tests attach through it.
 * Constructing a FakeBackend sets Backend::me and destroying it clears the handle, so scope alone
 * decides whether the code under test sees a session. Social calls either wait in the fake until a
 * reply is given or get their answer at once, from a responder or as the offline record.
 */
#include "game/backend.hpp"

#include <gtest/gtest.h>

#include "game/fake_backend.hpp"

namespace qv {
namespace {

TEST(BackendTest, HandleFollowsTheAttachedSession) {
  EXPECT_EQ(Backend::me, nullptr);
  EXPECT_EQ(Backend::current_user(), "");
  EXPECT_FALSE(Backend::tell(Json{{"do", "x"}}));
  {
    FakeBackend fake;
    EXPECT_EQ(Backend::me, &fake);
    fake.set_user("abc");
    EXPECT_EQ(Backend::current_user(), "abc");
    EXPECT_TRUE(Backend::tell(Json{{"do", "upgrade"}, {"id", "rami"}}));
    ASSERT_EQ(fake.moves.size(), 1u);
    EXPECT_EQ(fake.moves[0]["id"], "rami");
  }
  EXPECT_EQ(Backend::me, nullptr);  // destroyed session leaves no dangling handle
}

TEST(BackendTest, AnswerRecordMergesBodyButKeepsStatus) {
  // The body brings its own _code of 999, yet the record must keep the 200 passed as the status.
  Json body = Json::parse(R"({"_code": 999, "ok": true, "result": {"ticket": "t"}})");
  Json a = Backend::answer(200, body);
  EXPECT_EQ(a.dump(), R"({"_code":200,"ok":true,"result":{"ticket":"t"}})");
  // An array has no named fields to merge, so the record holds the status alone.
  EXPECT_EQ(Backend::answer(0, Json::array({1, 2})).dump(), R"({"_code":0})");
  EXPECT_EQ(Backend::offline_answer().dump(), R"({"_code":0,"ok":false,"why":"offline"})");
}

TEST(BackendTest, FakeAnswersOfflineAtOnceWhenNotReady) {
  FakeBackend fake;
  fake.set_state("signing_in");
  Json got;
  fake.social(Json{{"do", "ad_ticket"}}, [&](const Json& a) { got = a; });
  EXPECT_EQ(got, Backend::offline_answer());
  EXPECT_TRUE(fake.calls.empty());
}

TEST(BackendTest, FakeHoldsCallsUntilRepliedAndGoesOfflineOnCodeZero) {
  FakeBackend fake;
  std::vector<Json> got;
  fake.social(Json{{"do", "a"}}, true, [&](const Json& a) { got.push_back(a); });
  fake.social(Json{{"do", "b"}}, [&](const Json& a) { got.push_back(a); });
  ASSERT_EQ(fake.calls.size(), 2u);
  EXPECT_TRUE(fake.calls[0].ordered);
  EXPECT_FALSE(fake.calls[1].ordered);
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(fake.reply_ok(Json{{"ticket", "T1"}}));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["result"]["ticket"], "T1");
  EXPECT_EQ(got[0]["_code"], 200);
  // Code 0 completes the waiting call and also turns the session offline. The next reply finds
  // nothing waiting and returns false.
  EXPECT_TRUE(fake.reply(Json{{"_code", 0}}));
  EXPECT_EQ(fake.state(), "offline");
  EXPECT_FALSE(fake.reply(Json::object()));
}

TEST(BackendTest, FakeResponderAnswersAtOnce) {
  FakeBackend fake;
  // This answer has no _code; the fake fills in 200.
  fake.responder = [](const Json& body) {
    return Json{{"ok", true}, {"result", {{"echo", body["do"]}}}};
  };
  Json got;
  fake.social(Json{{"do", "ping"}}, [&](const Json& a) { got = a; });
  EXPECT_EQ(got["result"]["echo"], "ping");
  EXPECT_EQ(got["_code"], 200);
  EXPECT_EQ(fake.waiting(), 0u);
}

}  // namespace
}  // namespace qv
