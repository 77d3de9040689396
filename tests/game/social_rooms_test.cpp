// Custom-game rooms and the invite list: offline friends becoming ready, the
// battle's friends at Start, the room's size limit, and the invite list's
// one-per-sender, expiry and accept rules, with a fake live side for the
// live paths.
#include "game/fake_backend.hpp"
#include "tests/game/social_fixture.hpp"

namespace {

using qv::Json;
using qv::Profile;
using qv::Social;
using socialtest::kNoon;

class SocialRooms : public socialtest::SocialTest {
 protected:
  SocialRooms() : SocialTest("qv_rooms_", 9) {}
  void SetUp() override {
    SocialTest::SetUp();
    Social::close_room();
    Social::invites.clear();
    Social::joining = Json::object();
    // The battle that start_room hands over stays here, so it is emptied before each test.
    Social::custom = Json::object();
  }
  void TearDown() override {
    Social::close_room();
    Social::invites.clear();
    SocialTest::TearDown();
  }
  // Made-up friends whose status is "online" at the test's time.
  std::vector<std::string> online_friends(size_t n) {
    std::vector<std::string> out;
    // Whether a made-up name is online depends on the name and the time, so names are tried in
    // turn. The limit of 400 ends the search, and callers check that they got enough.
    for (int i = 0; out.size() < n && i < 400; ++i) {
      const std::string name = "Mate_" + std::to_string(i);
      if (Social::status_of(name) != "online") continue;
      // Befriending directly skips the request and its wait for an answer.
      Social::_befriend(name, "sayyaf", 100);
      out.push_back(name);
    }
    return out;
  }
};

// Stands in for the live side and records what it is asked. The room code can be changed by a
// test, and an empty one means that no code could be made.
struct FakeLive : qv::SocialLive {
  bool invite(const std::string& id) override {
    asked.push_back(id);
    return true;
  }
  std::string room_code() override { return code; }
  std::string code = "0123456789";
  void accept_party(const Json& inv) override { accepted.push_back(inv); }
  void decline_party(const Json& inv) override { declined.push_back(inv); }
  std::vector<std::string> asked;
  std::vector<Json> accepted, declined;
};

TEST_F(SocialRooms, OfflineFriendsBecomeReadyAndOnlyTheReadyPlay) {
  const auto mates = online_friends(2);
  ASSERT_EQ(mates.size(), 2u);
  Social::open_room();
  // A value other than the one a new room starts with would be lost if the second open_room made
  // the room again.
  Social::room["squads"] = 6;
  Social::open_room();  // an existing room stays
  EXPECT_EQ(Social::room["squads"], 6);
  EXPECT_FALSE(Social::room.contains("code"));

  ASSERT_TRUE(Social::invite(mates[0]));
  EXPECT_FALSE(Social::invite(mates[0])) << "twice";
  EXPECT_FALSE(Social::invite("Nobody_here")) << "not a friend";
  // An invited friend takes between 1 and 3.5 seconds to join. The 4 seconds run below are past
  // the longest wait, and the half second later on is under the shortest.
  const double w = qv::json_num(Social::invited(mates[0]), "wait");
  EXPECT_GE(w, 1.0);
  EXPECT_LE(w, 3.5);
  run(4.0);
  EXPECT_EQ(qv::json_num(Social::invited(mates[0]), "wait"), 0.0);
  // Invited under a second before Start: still joining, so not in the battle.
  ASSERT_TRUE(Social::invite(mates[1]));
  run(0.5);
  // Starting moves the room's settings into custom and empties the room; only friends whose wait
  // is over go along.
  Social::start_room();
  EXPECT_TRUE(Social::room.empty());
  EXPECT_EQ(Social::custom["friends"], Json::array({mates[0]}));
  EXPECT_EQ(Social::custom["squads"], 6);
  EXPECT_EQ(Social::custom["map"], "random");
  EXPECT_EQ(Social::custom["big"], false);
  ASSERT_FALSE(qv::Analytics::waiting.empty());
  EXPECT_EQ(qv::json_str(qv::Analytics::waiting.back(), "e"), "custom_game");
}

TEST_F(SocialRooms, ARoomHoldsSquadsLessOneAndUninviteFreesARow) {
  const auto mates = online_friends(5);
  ASSERT_EQ(mates.size(), 5u);
  Social::open_room();
  Social::room["squads"] = 5;
  // The player's own squad takes one place, so five squads leave room for four invites.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Social::invite(mates[static_cast<size_t>(i)])) << i;
  EXPECT_FALSE(Social::invite(mates[4])) << "a fifth invite with five squads";
  Social::uninvite(mates[1]);
  EXPECT_TRUE(Social::invited(mates[1]).empty());
  EXPECT_TRUE(Social::invite(mates[4]));
  Social::close_room();
  // This friend is no longer invited, so the missing room is the only reason left to refuse.
  EXPECT_FALSE(Social::invite(mates[1])) << "no room";
  Social::uninvite(mates[1]);  // nothing without a room
}

TEST_F(SocialRooms, InvitesKeepOnePerSenderExpireAndAccept) {
  qv::FakeBackend backend;
  backend.set_state("ready");
  FakeLive fake;
  Social::set_live(&fake);
  ASSERT_TRUE(Social::live());
  Social::open_room();
  EXPECT_EQ(Social::room["code"], "0123456789");
  EXPECT_EQ(Social::room["host"], true);
  Social::open_room();
  EXPECT_EQ(Social::room["code"], "0123456789");
  // On the live path the id goes straight to the live side; u1 is not in the offline friends list.
  EXPECT_TRUE(Social::invite("u1"));
  EXPECT_EQ(fake.asked, std::vector<std::string>{"u1"});

  // Invites are stamped in seconds of the monotonic clock, which the fake clock moves on.
  const double now = static_cast<double>(qv::clock::mono_usec()) / 1e6;
  Social::add_invite(Json{{"room", "aaaa000000"}, {"n", "Hala"}, {"from", "h1"}, {"t", now}});
  Social::add_invite(Json{{"party", "p1"}, {"code", "c1"}, {"n", "Sami"}, {"from", "h2"}, {"t", now}});
  Social::add_invite(Json{{"room", "bbbb000000"}, {"n", "Hala"}, {"from", "h1"}, {"t", now}});
  // The second invite from h1 removes the first and goes to the end, so the party invite from h2
  // is now at index 0.
  ASSERT_EQ(Social::invites.size(), 2u);
  EXPECT_EQ(Social::invites[1]["room"], "bbbb000000") << "the newer replaces the older";

  // A party invite goes to the party; a room invite clears every invite and
  // closes the player's own room.
  Social::accept_invite(0);
  ASSERT_EQ(fake.accepted.size(), 1u);
  EXPECT_EQ(fake.accepted[0]["party"], "p1");
  // This one lands behind the room invite, so that accepting the room has another invite to clear.
  Social::add_invite(Json{{"party", "p2"}, {"code", "c2"}, {"from", "h3"}, {"t", now}});
  Social::accept_invite(7);  // outside the list
  Social::accept_invite(0);
  EXPECT_TRUE(Social::invites.empty());
  EXPECT_TRUE(Social::room.empty());
  // The room's code and the host's name are kept for the join that follows.
  EXPECT_EQ(Social::joining, (Json{{"code", "bbbb000000"}, {"n", "Hala"}}));

  Social::add_invite(Json{{"party", "p3"}, {"from", "h4"}, {"t", now}});
  // An invite lasts 60 seconds from its own time. Stamped 30 seconds ahead, it has 30 left when
  // the clock has moved by 60, and goes when it has moved by 90.
  Social::add_invite(Json{{"room", "cccc000000"}, {"from", "h5"}, {"t", now + 30}});
  Social::decline_invite(0);
  EXPECT_EQ(fake.declined.size(), 1u);
  clock.advance_sec(60.0);
  Social::expire_invites();
  EXPECT_EQ(Social::invites.size(), 1u) << "thirty seconds left";
  clock.advance_sec(30.0);
  Social::expire_invites();
  EXPECT_TRUE(Social::invites.empty());
  // The fake lives on this test's stack, so the pointer to it is dropped before it goes.
  Social::set_live(nullptr);
}

// No secure random source: no code, so no live room, and the player is told.
TEST_F(SocialRooms, ALiveRoomWithoutACodeIsNotOpened) {
  qv::FakeBackend backend;
  backend.set_state("ready");
  FakeLive fake;
  fake.code = "";
  Social::set_live(&fake);
  // Emptied so that the one event checked below can only come from the failed opening.
  Social::events.clear();
  EXPECT_FALSE(Social::open_room());
  EXPECT_TRUE(Social::room.empty());
  ASSERT_EQ(Social::events.size(), 1u);
  EXPECT_EQ(Social::events[0], (Json{{"say", "cg_room_failed"}}));
  EXPECT_FALSE(Social::invite("u1")) << "no room to invite to";
  // The refused invite never got as far as the live side.
  EXPECT_TRUE(fake.asked.empty());
  fake.code = "0123456789";
  // A failed opening leaves nothing behind: once there is a code, the same call works.
  EXPECT_TRUE(Social::open_room());
  EXPECT_EQ(Social::room["code"], "0123456789");
  Social::set_live(nullptr);
}

}  // namespace
