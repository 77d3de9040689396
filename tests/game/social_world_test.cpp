// The social facade and its offline world: routing, tribes, chat, week,
// requests, board, cards, friends and blocking, over a fake clock.
#include <set>

#include "core/hash.hpp"
#include "game/fake_backend.hpp"
#include "sim/defs.hpp"
#include "tests/game/social_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using qv::Json;
using qv::Profile;
using qv::Social;
using socialtest::kMonday;
using socialtest::kNoon;

class SocialWorld : public socialtest::SocialTest {
 protected:
  SocialWorld() : SocialTest("qv_social_", 5) {}
};

TEST_F(SocialWorld, SixtyTribesComeOutTheSameOnEveryStart) {
  const Json first = Social::tribe_list();
  ASSERT_EQ(first.size(), 60u);
  // The reset makes the list be built anew, and rng isn't seeded again by the test, so the same
  // list must come from fixed rules.
  Social::reset();
  EXPECT_EQ(Social::tribe_list(), first);
  // Pinned: the world a player knows must not change under them between versions.
  EXPECT_EQ(qv::Hasher().add(first.dump()).value(), 0x1aef7732ede8bbc8ull) << std::hex << qv::Hasher().add(first.dump()).value();
  std::set<std::string> names;
  for (const auto& t : first) {
    // The list is sorted by trophies, so a tribe's number has to be read from its id, t12 giving
    // 12, and not from its place in the list.
    const int i = std::stoi(qv::json_str(t, "id").substr(1));
    EXPECT_EQ(qv::json_str(t, "badge"), Social::BADGES[i % 6]);
    // The badge and colour follow from the number. For tribe 2 the colour is (10 + 1) % 6, which
    // is 5.
    EXPECT_EQ(qv::json_str(t, "color"), Social::COLORS[(5 * i + 1) % 6]);
    EXPECT_TRUE(names.insert(t["name"][0].get<std::string>()).second);
    // The first twelve tribes have written names and entry needs; the others get names put
    // together from two word lists.
    if (i < 12) {
      EXPECT_EQ(t["name"][1], Social::TRIBE_NAMES[i].en);
      EXPECT_EQ(qv::json_int(t, "need"), Social::NEEDS[i]);
    }
    // Every fourth tribe, 3, 7, 11 and so on, is full at 30 and can't be joined. The rest keep at
    // least one place free.
    if (i % 4 == 3) {
      EXPECT_EQ(qv::json_int(t, "members"), 30);
      EXPECT_FALSE(Social::can_join(t));
    } else {
      EXPECT_GE(qv::json_int(t, "members"), i < 12 ? 14 : 4);
      EXPECT_LE(qv::json_int(t, "members"), 29);
    }
  }
  for (size_t i = 1; i < first.size(); ++i)
    EXPECT_GE(qv::json_int(first[i - 1], "trophies"), qv::json_int(first[i], "trophies"));
  // A made-up name reads the second word's English first.
  const Json t12 = Social::tribe_by_id("t12");
  const std::string ar = t12["name"][0], en = t12["name"][1];
  bool paired = false;
  // Which words were picked isn't exposed, so all pairs are tried. Both languages must match on
  // the same pair, or the two names would not mean the same.
  for (const auto& a : Social::TRIBE_WORDS_A)
    for (const auto& b : Social::TRIBE_WORDS_B)
      paired |= ar == std::string(a.ar) + " " + std::string(b.ar) && en == std::string(b.en) + " " + std::string(a.en);
  EXPECT_TRUE(paired) << ar << " / " << en;
}

// A test seed gives the made-up public chat the same lines on every start,
// where entropy would give others (the menu's pictures compare on it).
TEST_F(SocialWorld, ATestSeedGivesTheSameChatOnEveryStart) {
  // Drops the saved world and sets it up again, so the chat is filled afresh. The seed has to be
  // in place before the reset and the set-up that use it.
  auto first_chat = [](uint64_t seed) {
    Social::seed_test = seed;
    Social::reset();
    Profile::data["social"] = qv::Json();
    Social::setup();
    return Social::chat_list("global");
  };
  const Json a = first_chat(4242);
  const Json b = first_chat(4242);
  const Json c = first_chat(77);
  // The test seed is global; left set, it would fix the chat of later tests too.
  Social::seed_test = 0;
  // Makes sure that the comparison below is not between two empty lists.
  ASSERT_GE(a.size(), 7u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST_F(SocialWorld, FoldAndSearch) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"أسود", "اسود"}, {"إبل", "ابل"}, {"آمن", "امن"}, {"ٱلقمر", "القمر"},
      {"واحة", "واحه"}, {"مصطفى", "مصطفي"}, {"مُؤْمِن", "مومن"}, {"شاطئ", "شاطي"},
      {"صـــقور", "صقور"}, {"  Night Wolves ", "night wolves"}, {"سماٰء", "سماء"},
  };
  // Folding makes spellings that players mix up compare equal. Alef with any sign becomes a bare
  // alef, a final ta marbuta becomes ha and alef maqsura becomes ya; a hamza's carrier loses it.
  // Vowel marks and stretching strokes go, outer spaces are trimmed and Latin letters become lower
  // case. A hamza standing alone stays.
  for (const auto& c : cases) EXPECT_EQ(Social::fold(c.in), c.out) << c.in;

  EXPECT_EQ(Social::find_tribes("").size(), 60u);
  // A query that is blank after folding counts as no query and lists every tribe.
  EXPECT_EQ(Social::find_tribes("   ").size(), 60u);
  const Json lions = Social::find_tribes("أسود الوادي");
  ASSERT_FALSE(lions.empty());
  EXPECT_EQ(lions[0]["name"][1], "Valley Lions");
  // One search covers both languages, so the English name finds the same tribes as the Arabic one.
  EXPECT_EQ(Social::find_tribes("valley LIONS"), lions);
  // Every word of the query must be in the name, in any order: here the two words are swapped.
  for (const auto& t : Social::find_tribes("الوادي اسود")) {
    const std::string n = Social::fold(t["name"][0].get<std::string>());
    EXPECT_NE(n.find("الوادي"), std::string::npos);
    EXPECT_NE(n.find("اسود"), std::string::npos);
  }
  EXPECT_TRUE(Social::find_tribes("zzzz").empty());
}

TEST_F(SocialWorld, JoinMembersAndLeave) {
  // Enough trophies that the entry need doesn't keep the player out.
  Profile::data["trophies"] = 5000;
  std::string id;
  // More than five members, so that there are enough people for the leader and two elders counted
  // below. The loop keeps the last tribe that fits.
  for (const auto& t : Social::tribe_list())
    if (Social::can_join(t) && qv::json_int(t, "members") > 5) id = qv::json_str(t, "id");
  ASSERT_FALSE(id.empty());
  const int64_t before = qv::json_int(Social::tribe_by_id(id), "members");
  ASSERT_TRUE(Social::join(id));
  EXPECT_FALSE(Social::join(id));  // already inside
  EXPECT_EQ(Social::my_tribe_id(), id);
  // The player counts as a member, so joining raises the number by one.
  EXPECT_EQ(qv::json_int(Social::my_tribe(), "members"), before + 1);
  const Json chat = Social::chat_list("tribe");
  ASSERT_GE(chat.size(), 4u);
  EXPECT_EQ(qv::json_str(chat[0], "sys"), "joined");
  EXPECT_EQ(logged("tribe_join"), 1);

  // The made-up members are worked out on request, so two calls in a row must agree or the list
  // would change under the player.
  const Json m1 = Social::members(), m2 = Social::members();
  EXPECT_EQ(m1, m2);
  EXPECT_EQ(static_cast<int64_t>(m1.size()), before + 1);
  int leaders = 0, elders = 0, me = 0;
  for (const auto& m : m1) {
    leaders += m["role"] == "leader";
    elders += m["role"] == "elder";
    me += qv::json_bool(m, "me");
  }
  EXPECT_EQ(leaders, 1);
  EXPECT_EQ(elders, 2);
  EXPECT_EQ(me, 1);

  Social::leave();
  // Leaving clears the tribe's chat and member list along with its id.
  EXPECT_EQ(Social::my_tribe_id(), "");
  EXPECT_TRUE(Social::chat_list("tribe").empty());
  EXPECT_TRUE(Social::members().empty());
}

TEST_F(SocialWorld, CreateCutsFiltersAndCharges) {
  // The last column is the name the tribe ends up with: trimmed, then cut to 16 characters. The 20
  // letters from a to t keep only those up to p.
  struct Case {
    const char* name;
    bool founded;
    const char* as;
  } cases[] = {
      {"fuck crew", false, ""},
      {"      ", false, ""},
      {"", false, ""},
      {"abcdefghijklmnopqrst", true, "abcdefghijklmnop"},
      {"  ذئاب البادية  ", true, "ذئاب البادية"},
      // Clean as typed; its 16-character cut ends in a listed word.
      {"hello there fuckers", false, ""},
  };
  for (const auto& c : cases) {
    // Each case starts outside a tribe and with full coins, so one result can't affect the next.
    Social::leave();
    Profile::data["coins"] = 1000;
    EXPECT_EQ(Social::create(c.name, "gem", "#2F8CE8"), c.founded) << c.name;
    // Founding costs 300 coins, and a refused name costs nothing.
    EXPECT_EQ(qv::json_int(Profile::data, "coins"), c.founded ? 700 : 1000) << c.name;
    if (c.founded) {
      EXPECT_EQ(Social::tribe_name(Social::my_tribe()), c.as);
    }
  }
  Social::leave();
  // One coin short of the price.
  Profile::data["coins"] = 299;
  EXPECT_FALSE(Social::create("ذئاب", "gem", "#2F8CE8"));
}

TEST_F(SocialWorld, FoundedTribeStartsQuietAndRecruits) {
  Profile::data["coins"] = 300;
  Profile::data["trophies"] = 200;
  ASSERT_TRUE(Social::create("ذئاب البادية", "sun", "#4CC96A"));
  ASSERT_TRUE(Social::send("tribe", "أهلاً بالجميع"));
  // The set-up fills empty chats with made-up lines. It must leave a founded tribe's alone, so
  // only the founding note and the player's line remain.
  Social::setup();
  const Json chat = Social::chat_list("tribe");
  ASSERT_EQ(chat.size(), 2u);
  EXPECT_EQ(qv::json_str(chat[0], "sys"), "founded");
  EXPECT_TRUE(qv::json_bool(chat[1], "me"));
  EXPECT_EQ(Social::members()[0]["role"], "leader");
  // Ten minutes of ticks, long enough for some recruits to come in; their number stops at 14.
  run(600.0);
  const size_t recruits = Social::store()["recruits"].size();
  EXPECT_GT(recruits, 0u);
  EXPECT_LE(recruits, 14u);
  // The founder is the one member who isn't a recruit.
  EXPECT_EQ(qv::json_int(Social::my_tribe(), "members"), 1 + static_cast<int64_t>(recruits));
}

TEST_F(SocialWorld, ChatClockRepliesAndUnread) {
  // Eleven unwatched lines leave the count at 9.
  for (int i = 0; i < 200 && Social::chat_list("global").size() < 18; ++i) Social::tick(0.5);
  EXPECT_EQ(Social::unread_count(), 9);
  Social::seen();
  EXPECT_EQ(Social::unread_count(), 0);

  // Lines in the watched channel are read as they come, so the reply doesn't raise the unread
  // count.
  Social::watching = "global";
  ASSERT_TRUE(Social::send("global", "  مرحباً يا شباب  "));
  const Json mine = Social::chat_list("global").back();
  EXPECT_EQ(mine["t"], "مرحباً يا شباب");
  double t = 0, replied = -1;
  // Small steps, so the moment of the reply is known to within a twentieth of a second. The upper
  // bound below leaves room for one such step.
  while (t < 5.0 && replied < 0) {
    Social::tick(0.05);
    t += 0.05;
    for (const auto& l : Social::chat_list("global"))
      if (qv::json_str(l, "k") == "r") replied = t;
  }
  EXPECT_GE(replied, 1.4);
  EXPECT_LE(replied, 3.65);
  EXPECT_EQ(Social::unread_count(), 0);

  // Hostile input goes through the filter; empty text is refused.
  ASSERT_TRUE(Social::send("global", "you sh\tit"));
  // The tab inside the word doesn't hide it from the filter, which stars out the whole word.
  EXPECT_EQ(Social::chat_list("global").back()["t"], "you ***");
  EXPECT_FALSE(Social::send("global", " \t "));
  // The player is in no tribe here, and nobody is not a friend, so neither channel takes a line.
  EXPECT_FALSE(Social::send("tribe", "hi"));
  EXPECT_FALSE(Social::send("dm:nobody", "hi"));
  // However many lines come in, the list is held to 40.
  EXPECT_LE(Social::chat_list("global").size(), 40u);
}

TEST_F(SocialWorld, TextOfNotesAndBlockedSenders) {
  const Json line{{"u", "فهد"}, {"n", "فهد"}, {"l", 26 + 3}, {"me", false}};
  EXPECT_EQ(Social::text_of(line), Social::TALK[3].ar);
  qv::T::set_lang("en");
  EXPECT_EQ(Social::text_of(line), Social::TALK[3].en);
  EXPECT_EQ(Social::text_of(Json{{"t", "typed"}}), "typed");
  // The kind r picks from the list of replies instead of the small talk, so the same index means
  // another text.
  EXPECT_EQ(Social::text_of(Json{{"l", 1}, {"k", "r"}}), Social::REPLIES[1].en);
  qv::T::set_lang("ar");
  EXPECT_TRUE(Social::is_note(Json{{"sys", "joined"}, {"n", "x"}}));

  // Not one of the made-up players: the chat they prefill must not hold this sender.
  Social::_push("global", Json{{"n", "Nobody_42"}, {"t", "hi"}});
  // A note about the sender, which is not something they said; it stays visible when they are
  // blocked.
  Social::_push("global", Json{{"sys", "joined"}, {"n", "Nobody_42"}});
  EXPECT_EQ(Social::chat_shown("global"), Social::chat_list("global"));
  ASSERT_TRUE(Social::block("Nobody_42"));
  EXPECT_FALSE(Social::block("Nobody_42"));
  EXPECT_FALSE(Social::block(""));
  // The repeated block and the one with an empty name are refused, so they log nothing.
  EXPECT_EQ(logged("block"), 1);
  const Json shown = Social::chat_shown("global");
  // Blocking hides the typed line when the chat is shown but doesn't delete it from the saved
  // chat, which is why unblocking brings it back.
  EXPECT_EQ(shown.size() + 1, Social::chat_list("global").size());
  EXPECT_TRUE(Social::is_note(shown.back()));
  // The newest line shown, as the courtyard reads it each frame: a blocked
  // sender's newer line is passed over, the note about them stays.
  EXPECT_EQ(Social::last_shown("global"), shown.back());
  Social::_push("global", Json{{"n", "Nobody_42"}, {"t", "again"}});
  EXPECT_EQ(Social::chat_shown("global").back(), shown.back());
  EXPECT_EQ(Social::last_shown("global"), shown.back());
  Social::unblock("Nobody_42");
  EXPECT_EQ(Social::last_shown("global"), Social::chat_list("global").back());
  // An unknown channel has no newest line and gives null.
  EXPECT_TRUE(Social::last_shown("dm:nobody").is_null());
}

TEST_F(SocialWorld, WeekClaimsAndGifts) {
  // This second clock takes over from the fixture's Thursday. The week starts on Monday at
  // midnight, so all seven days are left.
  qv::clock::FakeClock monday{kMonday};
  // The week made on the fixture's Thursday is dropped, so that a new one starts from Monday.
  Social::store()["week"] = Json::object();
  EXPECT_EQ(Social::days_left(), 7);
  Profile::data["trophies"] = 5000;
  std::string id;
  for (const auto& t : Social::tribe_list())
    if (Social::can_join(t)) id = qv::json_str(t, "id");
  ASSERT_TRUE(Social::join(id));
  // Joining right at the start of the week brings no points, as there are no past hours to count.
  EXPECT_DOUBLE_EQ(qv::json_num(Social::week(), "points"), 0.0);
  EXPECT_EQ(qv::json_int(Social::week(), "claimed"), 0);

  // With 700 points and the first reward taken, the second one, index 1, is ready. After it the
  // points don't reach a third, so -1 means nothing to claim and claiming gives 0.
  Social::week()["points"] = 700.0;
  Social::week()["claimed"] = 1;
  EXPECT_EQ(Social::week_claimable(), 1);
  EXPECT_EQ(Social::claim_week(), 4);
  EXPECT_EQ(Social::week_claimable(), -1);
  EXPECT_EQ(Social::claim_week(), 0);

  Social::on_match(1);
  // Winning a match adds 12 points to the tribe's week.
  EXPECT_DOUBLE_EQ(qv::json_num(Social::week(), "points"), 712.0);
  // Two points below the limit of 1500, so that the gift below runs into it.
  Social::week()["points"] = 1498.0;
  Social::store()["asks"] = Json::array({Json{{"n", "فهد"}, {"f", "sayyaf"}, {"unit", "sayyaf"}, {"got", 0},
                                              {"need", 4}, {"gave", false}}});
  // The player holds just one copy to give, and no coins, so what the gift costs and pays can be
  // read off directly.
  Profile::data["fighters"]["sayyaf"]["copies"] = 1;
  Profile::data["coins"] = 0;
  ASSERT_TRUE(Social::donate(0));
  // The same request can't be answered twice.
  EXPECT_FALSE(Social::donate(0));
  EXPECT_EQ(qv::json_int(Profile::data, "coins"), 15);
  EXPECT_EQ(qv::json_int(Profile::data["fighters"]["sayyaf"], "copies"), 0);
  // The gift's points stop at the limit instead of passing it.
  EXPECT_DOUBLE_EQ(qv::json_num(Social::week(), "points"), 1500.0);

  // A day later the members' hours count, within the cap.
  Social::week()["points"] = 0.0;
  // One hour: each member other than the player brings 1.2 points for it, so ten of them would add
  // 12.
  monday.advance_sec(3600.0);
  // The tick is tiny because the hours are taken from the clock and not from the time passed to
  // the tick.
  Social::tick(0.01);
  const double mates = static_cast<double>(qv::json_int(Social::my_tribe(), "members") - 1);
  EXPECT_NEAR(qv::json_num(Social::week(), "points"), mates * 1.2, 1e-6);
}

TEST_F(SocialWorld, AloneInATribeGathersNothing) {
  Profile::data["coins"] = 300;
  ASSERT_TRUE(Social::create("واحة", "sun", "#4CC96A"));
  // Without recruits the player is the only member; the tribes are built again so that the member
  // count follows.
  Social::store()["recruits"] = Json::array();
  Social::_build_tribes();
  const double before = qv::json_num(Social::week(), "points");
  // Two hours go by, but with no other members they are worth 0 times 1.2 a hour.
  clock.advance_sec(7200.0);
  Social::tick(0.01);
  EXPECT_DOUBLE_EQ(qv::json_num(Social::week(), "points"), before);
}

TEST_F(SocialWorld, BoardRankAndCards) {
  Profile::data["trophies"] = 0;
  const Json b = Social::board();
  ASSERT_EQ(b.size(), 50u);
  EXPECT_EQ(b, Social::board());
  // The board has only 50 rows, so a player below it gets a rank worked out from the trophies.
  EXPECT_EQ(Social::my_rank(), 48051);
  Profile::data["trophies"] = 9000;
  EXPECT_EQ(Social::my_rank(), 1);
  // Once on the board the player takes up one of its 50 rows and doesn't add another.
  EXPECT_EQ(Social::board().size(), 50u);

  const Json a = Social::profile_of("فهد", "فهد", "sayyaf");
  // A made-up player's card must be the same each time it is opened.
  EXPECT_EQ(a, Social::profile_of("فهد", "فهد", "sayyaf"));
  // The last argument fixes the trophies, so the card agrees with the list it was opened from. The
  // peak follows from it: never below 420, and at most 45 above.
  const Json c = Social::profile_of("فهد", "فهد", "sayyaf", 420);
  EXPECT_EQ(c["d"]["trophies"], 420);
  EXPECT_GE(qv::json_int(c["d"], "peak"), 420);
  EXPECT_LE(qv::json_int(c["d"], "peak"), 465);
  EXPECT_EQ(c["emotes"].size(), 3u);
  EXPECT_EQ(c["d"]["history"].size(), 8u);
}

TEST_F(SocialWorld, BoardNamesFollowTheLanguageItWasMadeIn) {
  Profile::data["trophies"] = 0;
  qv::T::set_lang("en");
  // The board is kept once it is made, so it has to be dropped before the new language can show.
  Social::_forget_board();
  const Json en = Social::board();
  qv::T::set_lang("ar");
  EXPECT_EQ(Social::board(), en);  // made once: a language switch doesn't rebuild it
  for (const auto& row : en) {
    const std::string name = qv::json_str(row, "name");
    ASSERT_FALSE(name.empty());
    // Every byte below 0x80 means the name has no Arabic letters. The unsigned type matters: as
    // signed chars, the bytes of Arabic letters would be negative and pass.
    for (unsigned char ch : name) EXPECT_LT(ch, 0x80) << name;
  }
  Social::_forget_board();
  const Json ar = Social::board();
  ASSERT_EQ(ar.size(), en.size());
  int differ = 0;
  for (size_t i = 0; i < ar.size(); ++i) {
    differ += ar[i]["name"] != en[i]["name"];
    // Row for row only the names may change; the language must not touch the trophies or the
    // order.
    EXPECT_EQ(ar[i]["trophies"], en[i]["trophies"]);
  }
  // One different name is enough, since some players have the same name in both languages.
  EXPECT_GT(differ, 0);
  Social::_forget_board();
}

TEST_F(SocialWorld, JoiningMidWeekStartsWithHalfTheMembersHours) {
  // Thursday noon: 3 days and 12 hours into the week.
  Social::store()["week"] = Json::object();
  // Three and a half days are left, and a part of a day counts as a whole one.
  EXPECT_EQ(Social::days_left(), 4);
  Profile::data["trophies"] = 5000;
  Json tribe;
  for (const auto& t : Social::tribe_list())
    if (Social::can_join(t) && qv::json_int(t, "members") < 20) tribe = t;
  ASSERT_FALSE(tribe.empty());
  ASSERT_TRUE(Social::join(qv::json_str(tribe, "id")));
  // Taken from the copy made before joining, so the player isn't counted.
  const double others = static_cast<double>(qv::json_int(tribe, "members"));  // before the player came in
  // Monday midnight to Thursday noon is 84 hours. Ten other members would give 10 * 1.2 * 84 *
  // 0.5, which is 504 points.
  EXPECT_NEAR(qv::json_num(Social::week(), "points"), std::min(1500.0, others * 1.2 * 84.0 * 0.5), 1e-6);
  // The starting points belong to the tribe; the player's own share begins at 0.
  EXPECT_EQ(qv::json_int(Social::week(), "mine"), 0);
}

TEST_F(SocialWorld, OnlyOnlineFriendsAnswerDirectMessages) {
  std::string on, off;
  // Status depends on the name and the time, so one online and one offline player are looked up
  // instead of being written in.
  for (auto n : Social::PLAYERS) {
    const std::string name(n);
    const std::string st = Social::status_of(name);
    if (st == "online" && on.empty()) on = name;
    if (st == "offline" && off.empty()) off = name;
  }
  ASSERT_FALSE(on.empty());
  ASSERT_FALSE(off.empty());
  Social::_befriend(on, "sayyaf", 100);
  Social::_befriend(off, "sayyaf", 100);
  // A direct message needs a friend at the other end; a stranger's channel refuses it.
  EXPECT_FALSE(Social::send("dm:stranger", "hello"));
  ASSERT_TRUE(Social::send("dm:" + on, "مرحبًا"));
  ASSERT_TRUE(Social::send("dm:" + off, "مرحبًا"));
  // The offline friend's thread is the open one, so a reply from the other friend has to count as
  // unread.
  Social::watching = "dm:" + off;
  // Short ticks so the friend clock's own lines can't come in first.
  for (double t = 0; t < 3.7; t += 0.05) Social::tick(0.05);
  const Json a = Social::chat_list("dm:" + on);
  ASSERT_GE(a.size(), 2u);
  EXPECT_TRUE(qv::json_bool(a[0], "me"));
  EXPECT_EQ(qv::json_str(a[1], "n"), on);
  EXPECT_EQ(qv::json_str(a[1], "k"), "r");
  EXPECT_GE(Social::dm_unread(on), 1);
  const Json b = Social::chat_list("dm:" + off);
  // No answer came: the thread holds only the player's own line.
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(Social::dm_unread(off), 0);
  Social::watching.clear();
}

TEST_F(SocialWorld, FriendsRequestsStatusAndBlocking) {
  int accepted = 0, declined = 0;
  const int tries = 200;
  // Many requests are sent so that the share of accepted ones can be measured. Emptying the
  // friends each time keeps the list from growing over the 200 rounds.
  for (int k = 0; k < tries; ++k) {
    const std::string name = "p" + std::to_string(k);
    Social::store()["friends"] = Json::array();
    Social::events.clear();
    ASSERT_TRUE(Social::add_friend(name, name, "sayyaf", 100));
    EXPECT_EQ(Social::friend_state(name), "sent");
    // A request that is still waiting can't be sent again.
    EXPECT_FALSE(Social::add_friend(name, name, "sayyaf", 100));
    double t = 0;
    while (Social::friend_state(name) == "sent" && t < 10.0) {
      Social::tick(0.1);
      t += 0.1;
    }
    // The answer comes after 2.5 to 7 seconds; the bounds leave some room for rounding in steps of
    // 0.1.
    EXPECT_GE(t, 2.45);
    EXPECT_LE(t, 7.05);
    for (const auto& e : Social::events) {
      accepted += e["kind"] == "accepted" && e["n"] == name;
      declined += e["kind"] == "declined" && e["n"] == name;
    }
  }
  EXPECT_EQ(accepted + declined, tries);
  // Between 156 and 184 of the 200 must accept. The generator is seeded, so the result doesn't
  // change from run to run.
  EXPECT_NEAR(accepted / static_cast<double>(tries), 0.85, 0.07);

  // A player who asked is befriended at once.
  Social::store()["friends"] = Json::array();
  Social::store()["freq_in"] = Json::array({Json{{"n", "ريم"}, {"f", "sayyaf"}, {"t", 10}}});
  EXPECT_EQ(Social::friend_state("ريم"), "asked");
  // Someone who has already asked is not suggested as well.
  for (const auto& s : Social::suggestions()) EXPECT_NE(s["id"], "ريم");
  EXPECT_TRUE(Social::add_friend("ريم", "ريم", "sayyaf", 10));
  EXPECT_EQ(Social::friend_state("ريم"), "friend");
  // Adding the player answers the waiting request, so it has to leave the list.
  EXPECT_TRUE(Social::requests().empty());
  for (const auto& s : Social::suggestions()) {
    EXPECT_NE(s["id"], "ريم");
    EXPECT_NE(s["id"], Profile::display_name());
  }

  // Status holds within a 75-second beat.
  const int64_t beat_start = (kNoon / 75 + 1) * 75;
  qv::clock::FakeClock at{beat_start + 1};
  const std::string s1 = Social::status_of("ريم");
  at.advance_sec(70.0);
  EXPECT_EQ(Social::status_of("ريم"), s1);

  // Blocking drops the friend, the thread and a pending request.
  Social::_push("dm:ريم", Json{{"n", "ريم"}, {"l", 0}, {"k", "f"}});
  Social::store()["dm_unread"]["ريم"] = 2;
  // This request is still waiting for its answer when the player is blocked.
  ASSERT_TRUE(Social::add_friend("خالد", "خالد", "sayyaf", 5));
  ASSERT_TRUE(Social::block("ريم"));
  ASSERT_TRUE(Social::block("خالد"));
  EXPECT_EQ(Social::friend_state("ريم"), "none");
  EXPECT_EQ(Social::friend_state("خالد"), "none");
  EXPECT_EQ(Social::dm_unread("ريم"), 0);
  EXPECT_TRUE(Social::chat_list("dm:ريم").empty());
  Social::events.clear();
  // Ten seconds is longer than the slowest answer, so one that was still to come would have shown
  // up.
  run(10.0);
  for (const auto& e : Social::events) EXPECT_NE(e["n"], "خالد");
}

TEST_F(SocialWorld, IncomingRequestsStopAtThree) {
  // More than half an hour without an answer from the player; new requests stop once three are
  // waiting.
  run(2000.0, 0.5);
  EXPECT_EQ(Social::requests().size(), 3u);
  EXPECT_TRUE(Social::answer_request(0, true));
  // An index outside the list is refused and changes nothing.
  EXPECT_FALSE(Social::answer_request(5, true));
  EXPECT_EQ(Social::friends().size(), 1u);
  // Two requests are left after accepting one, and the total also counts unread direct messages,
  // which the new friend may already have sent.
  EXPECT_EQ(Social::friends_waiting(), 2 + Social::dm_unread_total());
}

TEST_F(SocialWorld, SaveRoundTripKeepsTheWorld) {
  Profile::data["coins"] = 300;
  ASSERT_TRUE(Social::create("ذئاب", "sun", "#4CC96A"));
  ASSERT_TRUE(Social::send("global", "مرحباً"));
  Social::_befriend("فهد", "sayyaf", 20);
  ASSERT_TRUE(Profile::save());
  const Json before = Social::store();
  // Wiping the profile in memory makes sure that what is compared below was read back from the
  // disk.
  Profile::data = Json();
  Profile::load_data();
  Social::setup();
  EXPECT_EQ(Social::my_tribe_id(), "own");
  // The set-up after loading must not fill the chat again, or the saved lines would be changed.
  EXPECT_EQ(Social::store()["global"], before["global"]);
  EXPECT_EQ(Social::friend_state("فهد"), "friend");
  // A hand-edited save with wrong types reads as the defaults.
  Profile::data["social"]["friends"] = "oops";
  Profile::data["social"]["tribe"] = 7;
  EXPECT_TRUE(Social::friends().empty());
  EXPECT_EQ(Social::my_tribe_id(), "");
}

TEST_F(SocialWorld, BotWordFollowsTheLanguage) {
  std::set<std::string> en(Social::EMOTE_POOL_EN.begin(), Social::EMOTE_POOL_EN.end());
  std::set<std::string> ar(Social::EMOTE_POOL.begin(), Social::EMOTE_POOL.end());
  qv::T::set_lang("en");
  // The word is picked at random, so several draws are checked; each must come from the pool of
  // the language now set.
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(en.count(Social::bot_word()));
  qv::T::set_lang("ar");
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(ar.count(Social::bot_word()));
}

TEST_F(SocialWorld, EveryArabicPlayerHasALatinForm) {
  for (auto n : Social::PLAYERS) {
    // In UTF-8 the first byte of an Arabic letter is 0x80 or more, so one byte tells the two
    // scripts apart.
    const bool latin = static_cast<unsigned char>(n[0]) < 0x80;
    if (!latin) {
      EXPECT_FALSE(qv::Defs::latin_of(n).empty()) << n;
    }
  }
}

// The live side answers whenever the backend owns the progress, even when it
// can't be reached; nothing of the offline world enters the save then.
class FakeLive : public qv::SocialLive {
 public:
  Json chat_list(const std::string&) override { return Json::array({Json{{"t", "live"}}}); }
  bool send(const std::string&, const std::string& text) override {
    sent = text;
    return true;
  }
  std::string sent;
};

TEST_F(SocialWorld, RoutingFollowsWhoOwnsTheProgress) {
  EXPECT_FALSE(Social::live());
  EXPECT_EQ(Social::tribe_list().size(), 60u);
  // Removed so that the check near the end can show that nothing wrote it back.
  Profile::data.erase("social");
  qv::FakeBackend backend;
  // Unreachable is still live: the backend owns the progress, so the offline world must not step
  // in.
  backend.set_state("unreachable");
  qv::Backend::me = &backend;
  ASSERT_TRUE(Social::live());
  Social::setup();
  run(30.0);
  // With no live side set, reads come back empty and sending fails, even after 30 seconds of
  // ticks.
  EXPECT_TRUE(Social::tribe_list().empty());
  EXPECT_TRUE(Social::chat_list("global").empty());
  EXPECT_EQ(Social::status_of("فهد"), "offline");
  EXPECT_FALSE(Social::send("global", "hi"));
  FakeLive fake;
  Social::set_live(&fake);
  // The filter runs before the text reaches the live side, and a line break inside a word doesn't
  // get it through.
  EXPECT_TRUE(Social::send("global", "this is f\nuck"));
  EXPECT_EQ(fake.sent, "this is ***");
  EXPECT_EQ(Social::chat_list("global")[0]["t"], "live");
  EXPECT_FALSE(Profile::data.contains("social"));
  // Both pointers lead to objects of this test and are dropped before those go.
  qv::Backend::me = nullptr;
  Social::set_live(nullptr);
  EXPECT_FALSE(Social::live());
}

// Every operation the screens use reaches the live side while the backend owns
// the progress: none may quietly answer from (or write to) the offline world.
class RecordingLive : public qv::SocialLive {
 public:
  bool answer_request(int, bool) override { return hit("answer_request"); }
  void remove_friend(const std::string&) override { hit("remove_friend"); }
  void dm_seen(const std::string&) override { hit("dm_seen"); }
  bool is_blocked(const std::string&) override { return hit("is_blocked"); }
  void unblock(const std::string&) override { hit("unblock"); }
  // The comma records the call first and then returns a made-up answer. The answers differ from
  // method to method, so the test can tell that they came from here.
  Json suggestions() override { return hit("suggestions"), Json::array({Json{{"id", "u1"}}}); }
  bool can_kick(const std::string&) override { return hit("can_kick"); }
  void kick(const std::string&) override { hit("kick"); }
  int week_claimable() override { return hit("week_claimable"), 2; }
  int claim_week() override { return hit("claim_week"), 5; }
  int64_t request_wait() override { return hit("request_wait"), 7; }
  bool can_request() override { return hit("can_request"); }
  Json my_request() override { return hit("my_request"), Json{{"unit", "live"}}; }
  bool request(const std::string&) override { return hit("request"); }
  Json asks() override { return hit("asks"), Json::array({Json{{"unit", "live"}}}); }
  bool can_donate(int) override { return hit("can_donate"); }
  bool donate(int) override { return hit("donate"); }
  // Notes the call and returns true, so the methods with a yes or no answer can return it
  // directly.
  bool hit(const std::string& what) {
    calls.push_back(what);
    return true;
  }
  std::vector<std::string> calls;
};

TEST_F(SocialWorld, EveryLiveOperationReachesTheLiveSide) {
  qv::FakeBackend backend;
  backend.set_state("ready");
  qv::Backend::me = &backend;
  RecordingLive fake;
  Social::set_live(&fake);
  ASSERT_TRUE(Social::live());
  // The profile as text, compared again at the end: no call may leave a trace in the save.
  const std::string before = Profile::data.dump();
  EXPECT_TRUE(Social::answer_request(0, true));
  Social::remove_friend("u1");
  Social::dm_seen("u1");
  EXPECT_TRUE(Social::is_blocked("u1"));
  Social::unblock("u1");
  EXPECT_EQ(Social::suggestions().size(), 1u);
  EXPECT_TRUE(Social::can_kick("u1"));
  Social::kick("u1");
  EXPECT_EQ(Social::week_claimable(), 2);
  EXPECT_EQ(Social::claim_week(), 5);
  EXPECT_EQ(Social::request_wait(), 7);
  EXPECT_TRUE(Social::can_request());
  EXPECT_EQ(qv::json_str(Social::my_request(), "unit"), "live");
  EXPECT_TRUE(Social::request("sayyaf"));
  EXPECT_EQ(Social::asks().size(), 1u);
  EXPECT_TRUE(Social::can_donate(0));
  EXPECT_TRUE(Social::donate(0));
  // The calls must come in this order. The name can_kick stands twice because kick asks for
  // permission itself before it acts.
  const std::vector<std::string> want = {"answer_request", "remove_friend", "dm_seen",     "is_blocked",
                                         "unblock",        "suggestions",   "can_kick",    "can_kick",
                                         "kick",           "week_claimable", "claim_week", "request_wait",
                                         "can_request",    "my_request",    "request",     "asks",
                                         "can_donate",     "donate"};
  EXPECT_EQ(fake.calls, want);
  EXPECT_EQ(Profile::data.dump(), before);
  qv::Backend::me = nullptr;
  Social::set_live(nullptr);
  // Offline, a made-up tribe's members can't be kicked.
  EXPECT_FALSE(Social::can_kick("u1"));
}

// The public room never talks over the player: whatever its clock said, the
// first line after a sent one is its reply, in the public chat and the tribe's.
TEST_F(SocialWorld, ASentLineStaysLastUntilItsReply) {
  // The tribe's channel is only open to a member, so the player joins one first.
  Profile::data["trophies"] = 5000;
  std::string id;
  for (const auto& t : Social::tribe_list())
    if (Social::can_join(t) && qv::json_int(t, "members") > 5) id = qv::json_str(t, "id");
  ASSERT_TRUE(Social::join(id));
  for (const char* channel : {"global", "tribe"}) {
    for (uint64_t seed : {1u, 7u, 42u, 4242u, 99991u}) {
      Social::rng.seed(seed);
      // Different seeds leave the clocks of the two chats at different points, so some of them
      // would be about to bring a line when the player sends one.
      run(17.9, 0.05);  // somewhere along both rooms' clocks
      ASSERT_TRUE(Social::send(channel, "hello")) << channel;
      // The place of the sent line, which is the last one at this moment.
      const size_t mine = Social::chat_list(channel).size() - 1;
      // Waits at most 10 seconds and stops as soon as one more line has come.
      for (int i = 0; i < 200 && Social::chat_list(channel).size() == mine + 1; ++i) Social::tick(0.05);
      const Json list = Social::chat_list(channel);
      // Checked with an assert because the next line reads that index.
      ASSERT_GT(list.size(), mine + 1) << channel << " seed " << seed;
      EXPECT_EQ(qv::json_str(list[mine + 1], "k"), "r") << channel << " seed " << seed;
    }
  }
}

// A reset starts the offline world's clocks again: what was about to happen
// before it does not happen at once after it.
TEST_F(SocialWorld, ResetStartsTheWorldsClocksAgain) {
  const size_t fresh = Social::chat_list("global").size();
  // Stops a tenth of a second before the first public line is due.
  run(3.9, 0.05);
  ASSERT_EQ(Social::chat_list("global").size(), fresh) << "the first public line comes at 4 s";
  Social::reset();
  const size_t again = Social::chat_list("global").size();
  // If the old clock had gone on, the line would have come after 0.1 seconds of this run.
  run(3.9, 0.05);
  EXPECT_EQ(Social::chat_list("global").size(), again) << "the clock left at 0.1 s was started again";
  // Together 4.1 seconds since the reset, so the first line is now there.
  run(0.2, 0.05);
  EXPECT_EQ(Social::chat_list("global").size(), again + 1);
}

TEST_F(SocialWorld, ResetForgetsRoomsAndInvites) {
  Social::open_room();
  // Put in directly, as the test is about what the reset clears and not about how invites arrive.
  Social::invites.push_back(Json{{"from", "u1"}});
  Social::joining = Json{{"code", "0123456789"}};
  Social::reset();
  EXPECT_TRUE(Social::room.empty());
  EXPECT_TRUE(Social::invites.empty());
  EXPECT_TRUE(Social::joining.empty());
}

}  // namespace
