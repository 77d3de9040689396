// The house runner with scripted sockets and a scripted backend: texts that
// may be sent, hours, picking and summonses, sign-in and the director, the
// learn cycle and drift, the chat's answer log and the model's replies.
#include "server/house_players.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/format.hpp"
#include "net/net_client.hpp"
#include "net/net_socket_fake.hpp"
#include "net/proto.hpp"
#include "platform/net/coding.hpp"
#include "server/house_desk.hpp"

namespace qv {
namespace {

// One captured post: the URL, headers and parsed body for checking, and the callback that the
// runner waits on. Nothing answers by itself; a test plays the backend or the text model by
// calling done with the reply it wants, in the order it wants.
struct Call {
  std::string url;
  net::Headers headers;
  Json body;
  std::function<void(Json)> done;
};

// Runs a real HousePlayers on recorded posts, fake sockets and a settable hour. The Io callbacks
// hold this, so a Rig has to stay where it was built. The runner is declared last and so destroyed
// first, while the calls, lines and sockets its callbacks refer to still exist.
struct Rig {
  std::vector<Call> calls;
  std::vector<std::string> out;
  FakeNet net;
  int hour = 17;
  std::unique_ptr<HousePlayers> h;

  explicit Rig(std::vector<HousePlayers::Account> pool = {}, Json flags = Json::object(), Json lines = Json()) {
    HousePlayers::Io io;
    // The unnamed int is dropped here, so no test in this file sees the time limit passed with a
    // request.
    io.post = [this](const std::string& url, const net::Headers& hd, const std::string& body, int,
                     std::function<void(Json)> done) { calls.push_back({url, hd, json_parse(body), std::move(done)}); };
    io.sockets = net.maker();
    // Read at each call, not copied, so a test may change hour while the runner lives. The 17 it
    // starts with lies inside the default persona's hours, 16 to 20.
    io.hour = [this] { return hour; };
    io.out = [this](const std::string& l) { out.push_back(l); };
    // Only a null argument loads the packaged lines; a test that passes an empty object gets a
    // runner with no lines at all.
    if (lines.is_null()) lines = HousePlayers::read_lines(std::string(QV_SOURCE_DIR) + "/server/house_lines.json");
    h = std::make_unique<HousePlayers>(std::move(flags), std::move(pool), std::move(lines), "key-123", "srv-key", std::move(io));
    // A fixed seed makes the random delays, picks and answers repeat from run to run. Tests that
    // look at a range of draws, or need a certain one, seed again after construction.
    h->rng.seed(5);
  }
  // The bodies of admin calls of one kind.
  std::vector<Call*> admin(const std::string& what) {
    // The pointers lead into calls, so they last only until a further post makes that vector grow.
    // Gather them again after a pass or a reply that may send something. The match on the URL also
    // checks that the key went along with the request.
    std::vector<Call*> v;
    for (auto& c : calls)
      if (c.url.find("/v2/rpc/admin?unwrap&http_key=key-123") != std::string::npos && json_str(c.body, "do") == what)
        v.push_back(&c);
    return v;
  }
  void pass(double dt, int n = 1) {
    for (int i = 0; i < n; ++i) h->pass(dt);
  }
};

// Ids, devices and names count from 1 while pool indexes count from 0: u1 with House1 is pool[0].
// The tests that fill a pool by their own loop number from 0 instead.
std::vector<HousePlayers::Account> accounts(std::initializer_list<std::pair<int64_t, Json>> rows) {
  std::vector<HousePlayers::Account> v;
  int i = 0;
  for (const auto& [t, persona] : rows) {
    ++i;
    v.push_back({format("u%d", i), format("dev%d", i), format("House%d", i), t, persona, false});
  }
  return v;
}

TEST(HouseChat, FitAndScript) {
  // The two lengths sit on either side of the upper limit: 70 letters pass and 71 fail.
  const std::string s70(70, 'a'), s71(71, 'a');
  struct Fit {
    std::string text;
    bool ok;
  };
  const Fit fits[] = {{"gg", true},
                      {" gg ", true},
                      {"a", false},
                      {s70, true},
                      {s71, false},
                      {"see you at 9", false},
                      {"الساعة ٩", false},
                      {"mail me @ home", false},
                      {"add my insta", false},
                      {"INSTA pls", false},
                      {"your phone?", false},
                      {"where do you live", false},
                      {"I live where the sun is", true},
                      {"visit www.site", false},
                      {"go to site.com", false},
                      {"http stuff", false},
                      {"كم عمرك؟", false},
                      {"أرسل رقم هاتفك", false},
                      {"مرحبًا بك يا صديقي!", true}};
  for (const Fit& f : fits) EXPECT_EQ(HousePlayers::fit(f.text), f.ok) << f.text;
  struct Script {
    std::string text;
    bool arabic, ok;
  };
  // in_script holds a line to one alphabet and a small set of marks: a colon fails in English, an
  // Arabic semicolon in Arabic. One foreign letter, an emoji, an Arabic digit or a UTF-8 lead byte
  // without its continuation (0xC3 at the end) is enough to refuse the whole line.
  const Script scripts[] = {{"Nice one, friend!", false, true},   {"Nice one: friend", false, false},
                            {"Nice one ب", false, false},         {"Ready? Go.", false, true},
                            {"أهلًا بك، كيف حالك؟", true, true},  {"أهلًا؛ كيف حالك", true, false},
                            {"أهلًا hello", true, false},         {"ok \xF0\x9F\x98\x80", false, false},
                            {"broken \xC3", false, false},        {"عدد ٣", true, false}};
  for (const Script& s : scripts) EXPECT_EQ(HousePlayers::in_script(s.text, s.arabic), s.ok) << s.text;
}

TEST(HouseChat, ModelAnswersAreCleaned) {
  struct Case {
    std::string answer;
    bool arabic;
    std::string want;
  };
  // Only the first line counts, without its outer quotes and spaces. The word skip anywhere in it,
  // in any case, means no answer, as does a line in the other language or one with digits. Every
  // refusal is the same empty string, which callers take as the sign to use a canned line.
  const Case cases[] = {{"\"Good game, friend!\"\nAnd here is more\nand more", false, "Good game, friend!"},
                        {"  Nice match  ", false, "Nice match"},
                        {"SKIP", false, ""},
                        {"skip.", false, ""},
                        {"Sure! Skip it", false, ""},
                        {"\"مباراة رائعة!\"", true, "مباراة رائعة!"},
                        {"مباراة رائعة!", false, ""},
                        {"Call me: 555", false, ""},
                        {"", false, ""}};
  for (const Case& c : cases) EXPECT_EQ(HousePlayers::clean_reply(c.answer, c.arabic), c.want) << c.answer;
}

TEST(HouseChat, EveryPackagedLineMayBeSent) {
  const Json lines = HousePlayers::read_lines(std::string(QV_SOURCE_DIR) + "/server/house_lines.json");
  for (const char* kind : {"say", "hello", "play", "dm"})
    for (const char* lang : {"ar", "en"}) {
      // Stops the test on a missing list, since the size and loop below need an array.
      ASSERT_TRUE(lines[kind][lang].is_array()) << kind << lang;
      EXPECT_GE(lines[kind][lang].size(), 3u) << kind << lang;
      for (const Json& l : lines[kind][lang]) {
        const std::string t = l.get<std::string>();
        EXPECT_TRUE(HousePlayers::fit(t)) << t;
        EXPECT_TRUE(HousePlayers::in_script(t, std::string(lang) == "ar")) << t;
      }
    }
  // Each fragment is compared with its own lowered copy, so one capital Latin letter in the file
  // fails. The cast matters because Arabic text has bytes above 127, which may be negative as
  // char, and tolower is undefined for those.
  for (const char* k : {"hello_words", "play_words"})
    for (const Json& w : lines[k]) EXPECT_EQ(w.get<std::string>(), [&] {
        std::string s = w.get<std::string>();
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
      }()) << "fragments are lower case";
  for (const char* k : {"ar", "en", "start_ar", "start_en"}) EXPECT_FALSE(json_str(lines["model"], k).empty()) << k;
  // A file that can't be read yields an empty value and not an exception.
  EXPECT_TRUE(HousePlayers::read_lines("/nonexistent/house_lines.json").empty());
}

TEST(HousePlayers, PersonaDefaultsAndHours) {
  // An empty persona stands for an account whose settings were never filled in; these defaults
  // then decide its language, hours and play.
  const Json none = Json::object();
  EXPECT_EQ(HousePlayers::lang_of(none), "ar");
  EXPECT_EQ(HousePlayers::persona_num(none, "seed"), 1.0);
  EXPECT_EQ(HousePlayers::persona_num(none, "ease"), 0.3);
  EXPECT_EQ(HousePlayers::persona_num(none, "cries"), 0.2);
  // The span wraps past midnight: from 22 for 5 hours is 22, 23, 0, 1 and 2. The default covers 16
  // to 20, so the end hour, 21, is already outside.
  const Json late{{"from", 22}, {"hours", 5}};
  for (int hr = 0; hr < 24; ++hr) {
    EXPECT_EQ(HousePlayers::in_hours(late, hr), hr >= 22 || hr <= 2) << hr;
    EXPECT_EQ(HousePlayers::in_hours(none, hr), hr >= 16 && hr <= 20) << hr;
  }
  // With no hour given everyone counts as in hours; the last pick in the next test relies on the
  // same rule.
  EXPECT_TRUE(HousePlayers::in_hours(late, std::nullopt));
  // The same persona always gets the same 3 to 5 distinct words of its language.
  const Json en{{"lang", "en"}, {"seed", 42}};
  const auto w = HousePlayers::words_for(en);
  EXPECT_EQ(w, HousePlayers::words_for(en));
  EXPECT_GE(w.size(), 3u);
  EXPECT_LE(w.size(), 5u);
  // A set drops repeats, so equal sizes prove that the words are distinct.
  EXPECT_EQ(std::set<std::string>(w.begin(), w.end()).size(), w.size());
  for (const auto& x : w) EXPECT_TRUE(HousePlayers::in_script(x, false)) << x;
  for (const auto& x : HousePlayers::words_for(none)) EXPECT_TRUE(HousePlayers::in_script(x, true)) << x;
}

TEST(HousePlayers, PickPrefersHoursThenNearness) {
  const Json in{{"from", 16}, {"hours", 5}}, out{{"from", 2}, {"hours", 3}};
  // Distances from 1000 by index are 0, 150, 10, 400 and 10. Accounts in their hours come first,
  // nearest first (2, then 1), and those outside only fill up the remaining places (0, then 4).
  Rig r(accounts({{1000, out}, {1150, in}, {1010, in}, {1400, in}, {990, out}}));
  // Reach 60 + 150 = 210: 1400 is too far.
  EXPECT_EQ(r.h->pick(1000, 4, 17), (std::vector<int>{2, 1, 0, 4}));
  EXPECT_EQ(r.h->pick(1000, 1, 17), (std::vector<int>{2}));
  r.h->pool[2].busy = true;
  EXPECT_EQ(r.h->pick(1000, 3, 17), (std::vector<int>{1, 0, 4}));
  // Without an hour only distance orders them: 0, 10 and 150 give indexes 0, 4 and 1. Index 2 is
  // still busy and stays out.
  EXPECT_EQ(r.h->pick(1000, 3, std::nullopt), (std::vector<int>{0, 4, 1}));
}

TEST(HousePlayers, SummonsSendsAFewWithinTheirDelays) {
  std::vector<HousePlayers::Account> pool;
  for (int i = 0; i < 12; ++i) pool.push_back({format("u%d", i), format("d%d", i), format("H%d", i), 500 + i, Json::object(), false});
  for (int round = 0; round < 30; ++round) {
    Rig r(pool);
    r.h->rng.seed(uint64_t(round));
    r.h->answer_summons(Json{{"trophies", 500}, {"room", 10}});
    // All twelve accounts are within 11 trophies of the player, so neither distance nor a lack of
    // accounts limits the number sent. Thirty seeds try the random count and delays.
    ASSERT_GE(r.h->coming.size(), 2u);
    ASSERT_LE(r.h->coming.size(), 4u);
    // The clock of a new runner is still at 0, so at can be compared with the delays directly.
    EXPECT_GE(r.h->coming[0].at, 1.5);
    EXPECT_LE(r.h->coming[0].at, 4.0);
    for (std::size_t k = 1; k < r.h->coming.size(); ++k) {
      EXPECT_GE(r.h->coming[k].at - r.h->coming[k - 1].at, 1.2 - 1e-9);
      EXPECT_LE(r.h->coming[k].at - r.h->coming[k - 1].at, 5.0 + 1e-9);
    }
    // An account is taken as soon as it is chosen, not when it arrives; otherwise a second summons
    // during the delay could choose it again.
    for (const auto& c : r.h->coming) EXPECT_TRUE(r.h->pool[std::size_t(c.who)].busy);
    EXPECT_EQ(r.out.back().rfind("house: someone at 500 trophies is searching: H", 0), 0u) << r.out.back();
  }
  // The flag lowers the number; "on" false and a full room send nobody.
  Rig one(pool, Json{{"join", 1}});
  one.h->answer_summons(Json{{"trophies", 500}});
  EXPECT_EQ(one.h->coming.size(), 1u);
  Rig off(pool);
  off.h->config["on"] = false;
  off.h->answer_summons(Json{{"trophies", 500}, {"room", 10}});
  EXPECT_TRUE(off.h->coming.empty());
  EXPECT_EQ(off.out.back(), "house: someone at 500 trophies is searching: nobody near is free");
  Rig full(pool);
  // Nine rows are put in by hand and no account is marked busy. Three of the twelve don't appear
  // in any row, so it is the number already playing that stops the summons, not a shortage of
  // accounts.
  for (int i = 0; i < 9; ++i) {
    auto row = std::make_unique<HousePlayers::Playing>();
    row->who = i;
    row->client = std::make_unique<NetClient>("ws://x/", Json::object(), full.net.maker());
    full.h->playing.push_back(std::move(row));
  }
  full.h->answer_summons(Json{{"trophies", 500}, {"room", 10}});
  EXPECT_TRUE(full.h->coming.empty());
}

TEST(HousePlayers, SummonsWithADeadlineSendsOnlyThoseWhoArriveInTime) {
  std::vector<HousePlayers::Account> pool;
  for (int i = 0; i < 12; ++i) pool.push_back({format("u%d", i), format("d%d", i), format("H%d", i), 500 + i, Json::object(), false});
  struct Case {
    double within;
    std::size_t most;  // accounts that can fit before the deadline
  };
  // 1.5 s at the earliest, 1.2 s apart at the least, 1 s to join.
  const Case cases[] = {{5.0, 3}, {3.0, 1}, {2.4, 0}, {0.0, 0}, {30.0, 4}};
  // The last moment to set out is the deadline less the second for joining. For 5.0 that is 4.0,
  // which fits 1.5, 2.7 and 3.9; for 3.0 it is 2.0, which fits 1.5 but not 2.7; for 2.4 it is 1.4,
  // too early for anyone. With 30 s the usual limit of four applies.
  for (const Case& c : cases) {
    for (int round = 0; round < 20; ++round) {
      Rig r(pool);
      r.h->rng.seed(uint64_t(round));
      r.h->answer_summons(Json{{"trophies", 500}, {"room", 10}, {"within", c.within}});
      EXPECT_LE(r.h->coming.size(), c.most) << c.within;
      // At 3.0 the first account must leave within 2.0 s although its delay may otherwise reach
      // 4.0. A delay drawn over the full range and then dropped as too late would leave some of
      // these rounds with nobody.
      if (c.within >= 3.0) {
        EXPECT_GE(r.h->coming.size(), 1u) << c.within;
      }
      for (const auto& c2 : r.h->coming) EXPECT_LE(c2.at, c.within - HousePlayers::JOIN_LEAD + 1e-9) << c.within;
      int busy = 0;
      for (const auto& a : r.h->pool) busy += a.busy;
      EXPECT_EQ(std::size_t(busy), r.h->coming.size()) << "only those sent are taken";
    }
  }
  Rig empty(std::vector<HousePlayers::Account>{});
  empty.h->answer_summons(Json{{"trophies", 0}});
  EXPECT_EQ(empty.out.back(), "house: someone at 0 trophies is searching: nobody near is free");
}

// The director joins once with its word; a summons brings accounts that sign
// in by device and open game connections with their tokens; nothing secret
// is printed.
TEST(HousePlayers, DirectorSummonsSignInAndPlay) {
  Rig r(accounts({{300, Json::object()}, {320, Json::object()}, {340, Json::object()}}), Json{{"anyhour", true}});
  r.pass(0.1);
  ASSERT_EQ(r.net.made.size(), 1u);
  r.net.open_last();
  // A message put in a fake socket, or a change of its status, is noticed only when the runner
  // passes, so each such step in this test is followed by a pass.
  r.pass(0.1);
  r.pass(0.1);
  ASSERT_EQ(r.net.made[0]->sent.size(), 1u);
  const Json hello = NetProto::json_of(r.net.made[0]->sent[0]);
  EXPECT_EQ(r.net.made[0]->sent[0][0], NetProto::C_JOIN);
  // The word is computed from the key by HouseDesk, so both ends must use the same key for the
  // director to be known.
  EXPECT_EQ(hello["director"], HouseDesk::word("key-123"));
  EXPECT_EQ(hello["v"], NetProto::VERSION);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), "house: connected as the director"), 1);
  r.net.made[0]->inbox.push_back(NetProto::json_msg(NetProto::S_HOUSE, Json{{"trophies", 310}, {"room", 9}}));
  r.pass(0.1);
  // Kept now because coming empties as the accounts set out, and the number of sign-ins is
  // compared with it later.
  const std::size_t n = r.h->coming.size();
  ASSERT_GE(n, 2u);
  // The longest case is four accounts: 4 s for the first and three gaps of 5 s, 19 s in all.
  r.pass(0.5, 60);  // 30 s: every delay has run out
  EXPECT_TRUE(r.h->coming.empty());
  std::vector<Call*> signs;
  for (auto& c : r.calls)
    if (c.url == "http://127.0.0.1:7350/v2/account/authenticate/device?create=false") signs.push_back(&c);
  ASSERT_EQ(signs.size(), n);
  // Basic authorization with the server key as user name and an empty password, hence the colon at
  // the end.
  EXPECT_EQ(net::header_value(signs[0]->headers, "Authorization"), "Basic " + net::base64_encode("srv-key:"));
  EXPECT_EQ(net::header_value(signs[0]->headers, "Content-Type"), "application/json");
  const std::string dev = json_str(signs[0]->body, "id");
  EXPECT_EQ(dev.rfind("dev", 0), 0u);
  signs[0]->done(Json{{"token", "tok-secret"}});
  signs[1]->done(Json::object());  // a failed sign-in frees the account at once
  ASSERT_EQ(r.h->playing.size(), 1u);
  const Json& join = r.h->playing[0]->client->join;
  EXPECT_EQ(join["token"], "tok-secret");
  EXPECT_EQ(join["avatar"], "sayyaf");
  EXPECT_EQ(join["bot_level"], 1);
  int busy = 0;
  for (const auto& a : r.h->pool) busy += a.busy;
  // Of the n accounts only the one whose sign-in failed is free. Those whose sign-in has no answer
  // yet stay taken: with n = 3, one plays and one waits, which makes 2.
  EXPECT_EQ(busy, int(n) - 1);
  // The game connection waits in the queue: given up after 40 s, account free.
  r.net.open_last();
  r.pass(1.0, 39);
  EXPECT_EQ(r.h->playing.size(), 1u);
  r.pass(1.0, 3);
  EXPECT_TRUE(r.h->playing.empty());
  // The row is gone from playing before its socket is. The socket lives on for a moment so that
  // the leave message gets out, and only then is it closed.
  r.pass(0.5, 2);  // the leave's grace
  EXPECT_TRUE(r.net.last().closed_clean);
  EXPECT_EQ(r.net.last().sent.back(), std::vector<uint8_t>{NetProto::C_LEAVE});
  // Checks everything printed during the whole run. Device ids here begin with dev, so no log line
  // on this path may contain those letters, even inside another word.
  for (const auto& l : r.out) {
    EXPECT_EQ(l.find("tok-secret"), std::string::npos) << l;
    EXPECT_EQ(l.find("key-123"), std::string::npos) << l;
    EXPECT_EQ(l.find("dev"), std::string::npos) << l;
    EXPECT_EQ(l.rfind("house: ", 0), 0u) << l;
  }
  // A closed director is opened again 5 s after the last attempt, and joins again.
  r.net.made[0]->status = NetSocket::Status::closed;
  const std::size_t made = r.net.made.size();
  // Four steps of 1 s must open nothing and the fifth exactly one socket.
  r.pass(1.0, 4);
  EXPECT_EQ(r.net.made.size(), made);
  r.pass(1.0);
  EXPECT_EQ(r.net.made.size(), made + 1);
  r.pass(1.0, 3);
  EXPECT_EQ(r.net.made.size(), made + 1);  // still connecting: no second socket
  r.net.open_last();
  r.pass(0.1);
  EXPECT_EQ(r.net.last().sent.size(), 1u);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), "house: connected as the director"), 2);
}

TEST(HousePlayers, LearnCycleAndDrift) {
  std::vector<HousePlayers::Account> pool;
  // Ids count from 0 here, so u0 in the reply below is pool[0].
  for (int i = 0; i < 300; ++i) pool.push_back({format("u%d", i), "d", format("H%d", i), 100, Json::object(), false});
  Rig r(pool, Json{{"anyhour", true}});
  r.pass(0.01);
  auto list = r.admin("house_list");
  ASSERT_EQ(list.size(), 1u);
  // Rows are matched by id. An empty name keeps the old one, a persona that isn't an object
  // becomes an empty one, and an account the reply leaves out, such as u2, keeps what it had.
  list[0]->done(Json{{"ok", true},
                     {"result", Json{{"house", Json::array({Json{{"id", "u0"}, {"trophies", 777}, {"persona", Json{{"lang", "en"}}}, {"name", "Noor"}},
                                                            Json{{"id", "u1"}, {"trophies", 5}, {"persona", "bad"}, {"name", ""}}})}}}});
  EXPECT_EQ(r.h->pool[0].trophies, 777);
  EXPECT_EQ(r.h->pool[0].name, "Noor");
  EXPECT_EQ(r.h->pool[0].persona["lang"], "en");
  EXPECT_EQ(r.h->pool[1].name, "H1");
  EXPECT_TRUE(r.h->pool[1].persona.empty());
  EXPECT_EQ(r.h->pool[2].trophies, 100);
  auto cfg = r.admin("house_config");
  ASSERT_EQ(cfg.size(), 1u);
  cfg[0]->done(Json{{"ok", true}, {"result", Json{{"config", Json{{"on", true}, {"join", 2}, {"drift", true}}}}}});
  EXPECT_EQ(r.h->config, (Json{{"on", true}, {"join", 2}, {"drift", true}}));  // replaced whole
  // No pass comes between the config reply and this line: the drift requests are sent from within
  // the reply, under the config it just brought.
  const auto drift = r.admin("house_drift");
  // 300 accounts at 4 / 150 each: about eight results.
  EXPECT_GE(drift.size(), 1u);
  EXPECT_LE(drift.size(), 25u);
  for (const Call* c : drift) {
    const int64_t t = json_int(c->body, "trophies");
    EXPECT_EQ(json_int(c->body, "matches"), 1);
    // A win is worth 26 give or take 4; other results are worth 10 or -8 with the same spread. The
    // values between these bands, such as 0 or 18, must not occur.
    if (json_int(c->body, "wins") == 1) {
      EXPECT_TRUE(t >= 22 && t <= 30) << t;
    } else {
      EXPECT_TRUE((t >= 6 && t <= 14) || (t >= -12 && t <= -4)) << t;
    }
  }
  // No second cycle before 120 s.
  r.pass(1.0, 118);
  EXPECT_EQ(r.admin("house_list").size(), 1u);
  r.pass(1.0, 2);
  EXPECT_EQ(r.admin("house_list").size(), 2u);
}

TEST(HouseChat, FriendRequestsAndDirectMessagesAreAnsweredOnce) {
  for (bool chat : {true, false}) {
    // The large chat_first keeps the runner's own opening line out of the run, so every house_say
    // counted below is an answer to a message.
    Rig r(accounts({{0, Json{{"lang", "en"}}}, {0, Json::object()}}), Json{{"chat_first", 100000}});
    r.h->config["chat"] = chat;
    // The house id zz belongs to no account in the pool; its request must be passed over, which is
    // why a single accept is expected.
    const Json news{{"asks", Json::array({Json{{"house", "u1"}, {"from", "p9"}}, Json{{"house", "zz"}, {"from", "p9"}}})},
                    {"dms", Json::array({Json{{"house", "u1"}, {"u", "p7"}}})}};
    r.h->handle_news(news);
    ASSERT_GE(r.h->later.size(), 1u);
    EXPECT_GE(r.h->later[0].at, r.h->clock + 20.0);
    EXPECT_LE(r.h->later[0].at, r.h->clock + 180.0);
    // 15 s is less than the shortest delay of 20, so the same news arrives while the first answers
    // are still waiting. The 200 s after it outlast the longest delay, 180, so the third delivery
    // comes after the answers were sent.
    r.pass(15.0);
    r.h->handle_news(news);  // the next, overlapping window
    r.pass(1.0, 200);
    r.h->handle_news(news);  // still within ten minutes of the answer
    r.pass(1.0, 200);
    EXPECT_EQ(r.admin("house_accept").size(), 1u) << chat;
    const auto says = r.admin("house_say");
    // Turning chat off stops the written reply only; the friend request is accepted either way.
    ASSERT_EQ(says.size(), chat ? 1u : 0u);
    if (chat) {
      EXPECT_EQ(says[0]->body["to"], "p7");
      EXPECT_EQ(says[0]->body["id"], "u1");
      EXPECT_EQ(r.out.back(), "house: House1 writes to a friend: " + json_str(says[0]->body, "text"));
    }
  }
}

TEST(HouseChat, ChatLinesWaitNinetySecondsPerWriter) {
  Rig r(accounts({{0, Json::object()}}), Json{{"anyhour", true}});
  int answered = 0;
  // Forty different writers, so the wait per writer never holds a line back and only the random
  // choice does. Seven in ten of 40 is 28, well inside the wide bounds below.
  for (int i = 0; i < 40; ++i) {
    const std::string u = format("w%d", i);
    r.h->handle_news(Json{{"lines", Json::array({Json{{"u", u}, {"at", 1000 + i}, {"t", "hello all"}}})}});
    answered += r.h->log.count("to:" + u) > 0;
  }
  EXPECT_GT(answered, 15);  // three in ten stay unanswered
  EXPECT_LT(answered, 40);
  // One writer: answered, then a line 60 s later is passed over, one 91 s later is considered.
  Rig one(accounts({{0, Json::object()}}), Json{{"anyhour", true}});
  one.h->rng.seed(1);
  // Tries a new line each second until the random choice falls on an answer. Only an answer sets
  // the "to:" entry, and its time is where the ninety seconds start.
  while (!one.h->log.count("to:p")) {
    one.h->handle_news(Json{{"lines", Json::array({Json{{"u", "p"}, {"at", one.h->clock}, {"t", "hi!"}}})}});
    one.pass(1.0);
  }
  const double t0 = one.h->log["to:p"];
  // One step that brings the clock to exactly 60 s after the answer; the 31 s further on make it
  // 91.
  one.pass(60.0 - (one.h->clock - t0));
  one.h->handle_news(Json{{"lines", Json::array({Json{{"u", "p"}, {"at", 5000}, {"t", "again"}}})}});
  // The "line:" entry, made of writer and time, shows that a line was considered, not that it was
  // answered. Checking it keeps the random choice out of the result.
  EXPECT_FALSE(one.h->log.count("line:p:5000"));
  one.pass(31.0);
  one.h->handle_news(Json{{"lines", Json::array({Json{{"u", "p"}, {"at", 5001}, {"t", "again"}}})}});
  EXPECT_TRUE(one.h->log.count("line:p:5001"));
  // The canned greeting answered the first line.
  const auto says = one.admin("house_say");
  ASSERT_GE(says.size(), 1u);
  EXPECT_EQ(says[0]->body["to"], "global");
  const Json& hello = one.h->lines["hello"]["ar"];
  EXPECT_NE(std::find(hello.begin(), hello.end(), says[0]->body["text"]), hello.end());
}

// With "llm" on the model is asked; a quoted first line is used, "SKIP"
// falls back to the canned line.
TEST(HouseChat, ModelRepliesAndFallbacks) {
  // An empty model flag counts as not given, so the default model name is expected in the request.
  Rig r(accounts({{0, Json{{"lang", "en"}}}}), Json{{"anyhour", true}, {"model", ""}});
  r.h->config["llm"] = true;
  std::vector<std::string> got;
  r.h->model_reply(0, "hey there\nhow are you", [&](std::string s) { got.push_back(s); });
  r.h->model_reply(0, "hello", [&](std::string s) { got.push_back(s); });
  std::vector<Call*> asks;
  for (auto& c : r.calls)
    if (c.url == "http://127.0.0.1:11434/api/generate") asks.push_back(&c);
  ASSERT_EQ(asks.size(), 2u);
  const Json& b = asks[0]->body;
  EXPECT_EQ(b["model"], "qwen2.5:7b");
  EXPECT_EQ(b["stream"], false);
  EXPECT_EQ(b["options"]["num_predict"], 40);
  EXPECT_EQ(b["options"]["temperature"], 0.9);
  const std::string p = b["prompt"];
  // The line break in the message became a space, so the heard text stays on one line between the
  // instructions and the closing "Reply:".
  EXPECT_EQ(p, json_str(r.h->lines["model"], "en") + "Message: hey there how are you\nReply:");
  asks[0]->done(Json{{"response", "\"Doing great, thanks!\"\nAnything else?"}});
  asks[1]->done(Json{{"response", "SKIP"}});
  // model_reply itself hands back an empty string for "SKIP"; putting a canned line in its place
  // is left to its callers, as the two cases below show.
  EXPECT_EQ(got, (std::vector<std::string>{"Doing great, thanks!", ""}));
  // An opening line asks with the start text; a failed request falls back to "say".
  r.h->global_line();
  ASSERT_EQ(r.calls.back().url, "http://127.0.0.1:11434/api/generate");
  EXPECT_EQ(json_str(r.calls.back().body, "prompt"),
            json_str(r.h->lines["model"], "en") + json_str(r.h->lines["model"], "start_en"));
  // An object without "response" stands for a failed request. The canned line is posted from
  // within this callback.
  r.calls.back().done(Json::object());
  const auto says = r.admin("house_say");
  ASSERT_EQ(says.size(), 1u);
  const Json& say = r.h->lines["say"]["en"];
  EXPECT_NE(std::find(say.begin(), say.end(), says[0]->body["text"]), say.end());
  // A heard greeting whose model answer is "skip." gets a canned greeting.
  r.h->rng.seed(3);
  // Some lines go unanswered at random, so new writers greet until one answer is planned; stopping
  // there leaves exactly one in later.
  for (int i = 0; i < 20 && r.h->later.empty(); ++i)
    r.h->handle_news(Json{{"lines", Json::array({Json{{"u", format("g%d", i)}, {"at", i}, {"t", "Hello everyone"}}})}});
  ASSERT_EQ(r.h->later.size(), 1u);
  // The opening line already went to the same URL, so only requests from this index on can belong
  // to the greeting.
  const std::size_t before = r.calls.size();
  r.pass(20.0);
  Call* ask = nullptr;
  for (std::size_t i = before; i < r.calls.size(); ++i)
    if (r.calls[i].url == "http://127.0.0.1:11434/api/generate") ask = &r.calls[i];
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(json_str(ask->body, "prompt"), json_str(r.h->lines["model"], "en") + "Message: Hello everyone\nReply:");
  ask->done(Json{{"response", "skip."}});
  const auto greet = r.admin("house_say");
  // The first of the two is the opening line from before; the second is the greeting.
  ASSERT_EQ(greet.size(), 2u);
  const Json& hello = r.h->lines["hello"]["en"];
  EXPECT_NE(std::find(hello.begin(), hello.end(), greet[1]->body["text"]), hello.end());
  // "llm" off: no request at all.
  r.h->config["llm"] = false;
  const std::size_t calls = r.calls.size();
  r.h->model_reply(0, "hello", [&](std::string s) { got.push_back(s); });
  EXPECT_EQ(r.calls.size(), calls);
  // With the model off the callback runs at once with an empty string, so a caller gets its canned
  // line the same way as after a refusal.
  EXPECT_EQ(got.back(), "");
}

}  // namespace
}  // namespace qv
