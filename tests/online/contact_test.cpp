// Support threads on the device and against a scripted session: texts
// trimmed and cut, the older thread form, reads and their throttle, refusals
// and the made-up threads.
#include "net/contact.hpp"

#include "tests/online/trail_net_fixture.hpp"

using qv::Contact;
using qv::Json;

namespace {

// Contact keeps its threads, unread count and throttle in statics. They are cleared after the base
// set-up and again before the base teardown, while the device is still in place.
class ContactTest : public devicetest::OnDevice {
 protected:
  void SetUp() override {
    OnDevice::SetUp();
    Contact::reset();
  }
  void TearDown() override {
    Contact::reset();
    OnDevice::TearDown();
  }
  // Returns the word a call reports back. "?" means the callback hasn't run yet, which differs
  // from the empty word of success. The callback writes to a local, so this suits only calls that
  // answer before they return.
  static std::string said(void (*fn)(const std::string&, const std::string&, Contact::Word), const std::string& a,
                          const std::string& b) {
    std::string w = "?";
    fn(a, b, [&](const std::string& x) { w = x; });
    return w;
  }
};

}  // namespace

TEST_F(ContactTest, TextsAreTrimmedCutAndShortOnesRefused) {
  struct Case {
    std::string in, out;
  };
  // 600 letters of two bytes each. The expected cut is 1000 bytes, which is 500 letters: the limit
  // counts characters, not bytes, and so never splits a letter.
  const std::string long_ar = [] {
    std::string s;
    for (int i = 0; i < 600; ++i) s += "ب";
    return s;
  }();
  // Blanks are trimmed before the length is judged, so "ab" with three blanks counts as two
  // characters and becomes empty, while "abc" is just long enough.
  const Case cases[] = {
      {"ab   ", ""}, {"   ab", ""}, {"abc", "abc"}, {"  نعم  ", "نعم"},
      {std::string(600, 'x'), std::string(500, 'x')}, {long_ar, long_ar.substr(0, 1000)},
  };
  for (const auto& k : cases) EXPECT_EQ(Contact::clean_text(k.in), k.out) << k.in.size();
  // The length is checked before the connection: with no session here, a short text still gets
  // "short" and only a usable one gets "offline".
  EXPECT_EQ(said(&Contact::send, "idea", "ab   "), "short");
  EXPECT_EQ(said(&Contact::send, "idea", "a fine idea"), "offline");
}

TEST_F(ContactTest, OlderThreadsBecomeMessagesAndCountAsAnswered) {
  // The first thread has the older text and reply pair. The second has an empty reply and an empty
  // msgs list, so its text becomes the one message. In the last, msgs is used as it stands, less
  // the stray 5.
  const Json list = Json::array({
      Json{{"id", 1}, {"at", 10}, {"kind", "idea"}, {"text", "hello"}, {"reply", "thanks"}, {"reply_at", 20}},
      Json{{"id", 2}, {"at", 30}, {"kind", "other"}, {"text", "again"}, {"reply", ""}, {"msgs", Json::array()}},
      "junk",
      Json{{"id", 3}, {"msgs", Json::array({Json{{"who", "player"}, {"text", "q"}}, 5})}},
  });
  const Json t = Contact::threads_of(list);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0]["msgs"], Json::array({Json{{"who", "player"}, {"text", "hello"}, {"at", 10}},
                                       Json{{"who", "team"}, {"text", "thanks"}, {"at", 20}}}));
  EXPECT_TRUE(Contact::answered(t[0]));
  EXPECT_EQ(t[1]["msgs"].size(), 1u);
  // An empty reply adds no team message, so the player's own text is the last word here.
  EXPECT_FALSE(Contact::answered(t[1]));
  EXPECT_EQ(t[2]["msgs"].size(), 1u);
  // Input that is no list gives an empty list, so callers can loop over the result without
  // checking it.
  EXPECT_EQ(Contact::threads_of(Json("x")), Json::array());
}

TEST_F(ContactTest, ReadsSendsAndReportsThroughTheSession) {
  // The script reads this variable at the time of each call, so giving it a new value changes what
  // the next call is answered.
  Json next = Json{{"_code", 200}, {"ok", true},
                   {"result", {{"messages", Json::array({Json{{"id", 4}, {"text", "hi"}, {"reply", "yo"}}})}, {"unread", 1}}}};
  auto& b = scripted([&](const Json&) { return next; });
  Contact::refresh();
  EXPECT_EQ(Contact::unread, 1);
  EXPECT_TRUE(Contact::answered(Contact::thread(4)));
  EXPECT_TRUE(Contact::thread(5).empty());
  Contact::refresh();
  EXPECT_EQ(b.calls.size(), 1u) << "within 300 s";
  // A read that marks threads as seen goes out even within the 300 s. The unread count then
  // becomes 0 although the scripted answer still says 1.
  Contact::refresh(false, true);
  EXPECT_EQ(b.calls.back().body, (Json{{"do", "contact_list"}, {"seen", true}}));
  EXPECT_EQ(Contact::unread, 0);
  pass(300, 5);
  Contact::refresh();
  // With the 300 s gone, a plain refresh asks again: the first read, the seen read and this one
  // make three.
  EXPECT_EQ(b.calls.size(), 3u);

  // Trimming comes first, then the cut from 600 to 500 characters. "wish" is not sent on as a
  // kind; it goes out as "other".
  EXPECT_EQ(said(&Contact::send, "wish", "  " + std::string(600, 'k') + " "), "");
  // Refers to an entry of the call list, so it is read only before the next call is added.
  const Json& sent = b.calls.back().body;
  EXPECT_EQ(qv::json_str(sent, "do"), "contact_send");
  EXPECT_EQ(qv::json_str(sent, "text"), std::string(500, 'k'));
  EXPECT_EQ(qv::json_str(sent, "kind"), "other");
  EXPECT_TRUE(sent.contains("lang") && sent.contains("ver") && sent.contains("platform"));

  next = Json{{"_code", 200}, {"ok", false}, {"why", "too_many"}};
  std::string w;
  Contact::reply(4, "one more", [&](const std::string& x) { w = x; });
  // The reason in "why" is passed on unchanged as the word.
  EXPECT_EQ(w, "too_many");
  EXPECT_EQ(b.calls.back().body, (Json{{"do", "contact_reply"}, {"id", 4}, {"text", "one more"}}));
  EXPECT_EQ(Contact::thread(4).size() > 0, true) << "a refusal keeps the threads";
  next = Json{{"_code", 200}, {"ok", true}, {"result", Json::object()}};
  EXPECT_EQ(said(&Contact::report, "u-9", "cheat"), "");
  EXPECT_EQ(b.calls.back().body, (Json{{"do", "report"}, {"user", "u-9"}, {"reason", "cheat"}}));
  // A failed status, an answer that is no object and a refusal without a reason have no word of
  // their own, so each is reported as "offline".
  for (const Json& bad : {Json{{"_code", 500}}, Json(3), Json{{"_code", 200}, {"ok", false}}}) {
    next = bad;
    EXPECT_EQ(said(&Contact::report, "u-9", "cheat"), "offline");
    // Puts the session back to ready, so the next bad answer is met in the same state whatever
    // this one did to it.
    b.set_state("ready");
  }
  // The flag has to come down after failures too, not just after good answers.
  EXPECT_FALSE(Contact::busy);
}

TEST_F(ContactTest, TheMadeUpThreadsChangeOnlyOnTheDevice) {
  Contact::sample();
  ASSERT_EQ(Contact::messages.size(), 2u);
  EXPECT_EQ(Contact::unread, 1);
  EXPECT_TRUE(Contact::answered(Contact::messages[0]));
  EXPECT_EQ(said(&Contact::send, "problem", "it froze"), "");
  // The new thread goes to the front and takes the next id after the two samples.
  EXPECT_EQ(qv::json_int(Contact::messages[0], "id"), 3);
  std::string w;
  Contact::reply(3, "still frozen", [&](const std::string& x) { w = x; });
  EXPECT_EQ(w, "");
  EXPECT_EQ(Contact::thread(3)["msgs"].size(), 2u);
  EXPECT_EQ(said(&Contact::report, "u", "name"), "");
  // Marking as seen works without a session here: it clears the unread count and also the "fresh"
  // mark of the thread itself.
  Contact::refresh(true, true);
  EXPECT_EQ(Contact::unread, 0);
  EXPECT_FALSE(qv::json_bool(Contact::thread(2), "fresh"));
}
