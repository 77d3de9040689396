// News and support against the backend stand-in: posts and their picture, a
// gift taken once, a thread sent, answered by the team and replied to, and a
// report.
#include "net/contact.hpp"
#include "net/news.hpp"
#include "platform/net/coding.hpp"
#include "tests/online/backend_session_fixture.hpp"

using qv::Contact;
using qv::Json;
using qv::News;

namespace {

// News and Contact both keep their lists in statics, so both are cleared around each test, inside
// the life of the session fixture.
class NewsLive : public sessiontest::Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    News::reset();
    Contact::reset();
  }
  void TearDown() override {
    News::reset();
    Contact::reset();
    Session::TearDown();
  }
  // Runs frames until the call has reported its word. Waiting is marked by "?" because the empty
  // word already means success.
  std::string word(const std::function<void(qv::News::Word)>& call) {
    std::string w = "?";
    call([&](const std::string& x) { w = x; });
    EXPECT_TRUE(until([&] { return w != "?"; }));
    return w;
  }
};

}  // namespace

TEST_F(NewsLive, PostsAPictureAndAGiftTakenOnce) {
  serve();
  name("Sara");
  // The sides differ, so a mix-up of width and height would show, and the bytes are kept for
  // comparison with the cache file.
  const std::string pic = qv::encode_png(qv::Image(4, 3, 4));
  // The posts are seeded out of order to show the sorting. Post 1 says it has a picture, but only
  // post 6 has one stored.
  ASSERT_TRUE(stand->seed(Json{{"news", Json::array({Json{{"id", 3}, {"title_ar", "ثلاثة"}},
                                                      Json{{"id", 6}, {"img", true}, {"gift", {{"coins", 40}}}},
                                                      Json{{"id", 1}, {"img", true}}})},
                                {"pictures", Json{{"6", qv::net::base64_encode(pic)}}}}));
  ASSERT_TRUE(ready());
  bool read = false;
  News::refresh(true, [&] { read = true; });
  ASSERT_TRUE(until([&] { return read; }));
  ASSERT_EQ(News::posts.size(), 3u);
  EXPECT_EQ(qv::json_int(News::posts[0], "id"), 6);
  EXPECT_EQ(qv::json_int(News::posts[2], "id"), 1);

  EXPECT_EQ(News::image(News::posts[0]), nullptr) << "fetched in the background";
  ASSERT_TRUE(until([&] { return News::image(News::posts[0]) != nullptr; }));
  EXPECT_EQ(News::image(News::posts[0])->width, 4);
  // The cache file holds the bytes as they were sent, not a picture encoded anew.
  EXPECT_EQ(qv::files::read_text(dir / "news_6.img"), pic);
  EXPECT_EQ(News::image(News::posts[2]), nullptr);
  // Waits for the request about post 1 to end. The next look must then return nothing and start no
  // new request, which the count of 0 confirms.
  ASSERT_TRUE(until([&] { return node().calls_in_flight() == 0; }));
  EXPECT_EQ(News::image(News::posts[2]), nullptr) << "no picture there: not asked again";
  EXPECT_EQ(node().calls_in_flight(), 0u);

  EXPECT_TRUE(News::has_gift(News::posts[0]));
  // Noted before taking, because the check below is on the increase and not on a fixed sum.
  const int64_t coins = qv::json_int(qv::Profile::data, "coins");
  EXPECT_EQ(word([](auto d) { News::take(6, d); }), "");
  EXPECT_FALSE(News::has_gift(News::posts[0]));
  EXPECT_EQ(qv::json_int(qv::Profile::data, "coins"), coins + 40) << "the gift arrives with the progress";
  // A second take is refused by name, and post 3, which never had a gift, gets a different word.
  EXPECT_EQ(word([](auto d) { News::take(6, d); }), "taken");
  EXPECT_EQ(word([](auto d) { News::take(3, d); }), "none");
}

TEST_F(NewsLive, AThreadIsSentAnsweredAndRepliedTo) {
  serve();
  name("Sara");
  ASSERT_TRUE(ready());
  EXPECT_EQ(word([](auto d) { Contact::send("problem", "  the game froze  ", d); }), "");
  ASSERT_EQ(Contact::messages.size(), 1u);
  const int64_t id = qv::json_int(Contact::messages[0], "id");
  // The blanks around the text are gone in the stored message.
  EXPECT_EQ(qv::json_str(Contact::messages[0]["msgs"][0], "text"), "the game froze");

  // The team answers in the older form.
  Json rec = stand->record(qv::LiveBackend::user);
  rec["contact"][0] = Json{{"id", id}, {"at", 1}, {"kind", "problem"}, {"fresh", true},
                           {"text", "the game froze"}, {"reply", "fixed, thanks"}, {"reply_at", 2}};
  stand->set_record(qv::LiveBackend::user, rec);
  bool read = false;
  // Forced, so the read isn't held back by the throttle.
  Contact::refresh(true, false, [&] { read = true; });
  ASSERT_TRUE(until([&] { return read; }));
  EXPECT_EQ(Contact::unread, 1);
  EXPECT_TRUE(Contact::answered(Contact::thread(id)));
  read = false;
  // The second flag marks the threads as seen, which brings the unread count back to 0.
  Contact::refresh(false, true, [&] { read = true; });
  ASSERT_TRUE(until([&] { return read; }));
  EXPECT_EQ(Contact::unread, 0);

  EXPECT_EQ(word([&](auto d) { Contact::reply(id, "thank you", d); }), "");
  EXPECT_EQ(qv::json_str(Contact::thread(id)["msgs"].back(), "text"), "thank you");
  // The player's message is now the last one, so the thread waits for the team again.
  EXPECT_FALSE(Contact::answered(Contact::thread(id)));

  auto other = stand->player("Omar");
  secrets.push_back(other.first);
  EXPECT_EQ(word([&](auto d) { Contact::report(other.second, "name", d); }), "");
  // The backend takes "name" as a reason but not "shoes", and its refusal comes back as the word.
  EXPECT_EQ(word([&](auto d) { Contact::report(other.second, "shoes", d); }), "reason");
}
