/*
 * Drives the match server's account calls and its house desk with a scripted backend and a
 * hand-moved clock, so nothing here waits or touches the network. Script records each request with
 * its time and answers before the send returns; Keyed supplies the key file, catches the log lines
 * and moves the script's clock in step with the accounts' updates. Retry times are read from what
 * Script recorded. Both must outlive the accounts using them, so each test declares them first.
 */
#include "server/accounts.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "net/proto.hpp"
#include "server/house_desk.hpp"
#include "server/match_server_lines.hpp"
#include "text/text.hpp"

using qv::Json;
using qv::MatchAccounts;

namespace {

// A backend that answers every request at once from a script.
struct Script {
  // A copy of one request and the script's time when it was sent.
  struct Seen {
    qv::net::HttpRequest req;
    double at;
  };
  std::vector<Seen> seen;
  // Only Keyed::run moves this; a test that calls update itself leaves it where it was.
  double now = 0.0;
  // Until a test sets its own answer every request fails with 500, which is what the retry test
  // relies on.
  std::function<qv::net::HttpResult(const qv::net::HttpRequest&)> answer = [](const qv::net::HttpRequest&) {
    return qv::net::HttpResult{500, {}, "{\"message\":\"down\"}", ""};
  };
  MatchAccounts::Transport transport() {
    // Holds a pointer to this Script. The callback runs inside the send, so a caller can have its
    // answer before its own call returns.
    return [this](qv::net::HttpRequest r, MatchAccounts::HttpDone d) {
      seen.push_back({r, now});
      d(answer(r));
    };
  }
};

// The key file and log sink a test needs, both undone at its end. The path is the same for every
// Keyed in a process, so only one may live at a time; the process id keeps parallel runs apart.
struct Keyed {
  Keyed() {
    path = (std::filesystem::temp_directory_path() / ("qv_acc_" + std::to_string(::getpid()) + ".env")).string();
    // The key appears twice, the second time with spaces around it and an "=" inside: the last
    // line wins, is trimmed, and is split at its first "=" only, giving "k&y=1". The temporary
    // stream closes at the end of this statement, so the file is complete before its mode is set.
    std::ofstream(path) << "HTTP_KEY=old\nOTHER=1\nHTTP_KEY=  k&y=1 \n";
    ::chmod(path.c_str(), 0600);
    qv::srv::set_line_sink([this](bool err, std::string_view l) { (err ? errors : lines).emplace_back(l); });
  }
  ~Keyed() {
    // The sink points at this object's vectors, so it is taken away before they go.
    qv::srv::set_line_sink({});
    std::filesystem::remove(path);
  }
  // Updates in half-second steps for `seconds`.
  void run(MatchAccounts& a, Script& s, double seconds) {
    for (int i = 0; i < int(seconds * 2); ++i) {
      // The clock moves before the update, so a request sent by the first update is stamped 0.5,
      // not 0.
      s.now += 0.5;
      a.update(0.5);
    }
  }
  std::string path;
  std::vector<std::string> errors, lines;
};

TEST(MatchAccounts, KeyQueryAndHeaders) {
  Keyed k;
  Script s;
  s.answer = [](const qv::net::HttpRequest&) { return qv::net::HttpResult{200, {}, "{\"ok\":true}", ""}; };
  MatchAccounts a("http://b:7350/", k.path, s.transport());
  EXPECT_TRUE(a.enabled());
  EXPECT_EQ(a.url, "http://b:7350");
  EXPECT_EQ(a.http_key(), "k&y=1");
  EXPECT_EQ(a.run.size(), 8u);
  EXPECT_EQ(a.match_id(3), a.run + "-3");
  MatchAccounts b("", k.path, s.transport());
  EXPECT_NE(a.run, b.run);
  a.report(3, "u1", 1, 7, Json::object());
  // No time passes, yet the report goes out: its first try is due at once and waits only for an
  // update.
  a.update(0.0);
  ASSERT_EQ(s.seen.size(), 1u);
  // The key's "&" and "=" are escaped; sent raw, the "&" would end the parameter after "k".
  EXPECT_EQ(s.seen[0].req.url, "http://b:7350/v2/rpc/match_result?unwrap&http_key=k%26y%3D1");
  EXPECT_EQ(qv::net::header_value(s.seen[0].req.headers, "Content-Type"), "application/json");
  EXPECT_EQ(qv::net::header_value(s.seen[0].req.headers, "Authorization"), "");
  const Json body = qv::json_parse(s.seen[0].req.body);
  EXPECT_EQ(body["results"][0], (Json{{"user", "u1"}, {"rank", 1}, {"gems", 7}, {"stats", Json::object()}, {"mode", "squad"}}));
  EXPECT_EQ(a.sent, 1);
  EXPECT_EQ(a.waiting(), 0);
  // A check goes out without an update and carries the player's own token, while the report above
  // had the key in its address and no Authorization header.
  a.check("tok", [](Json) {});
  EXPECT_EQ(qv::net::header_value(s.seen.back().req.headers, "Authorization"), "Bearer tok");
}

TEST(MatchAccounts, NoAddressMakesNoRequest) {
  Keyed k;
  Script s;
  MatchAccounts a("", k.path, s.transport());
  EXPECT_FALSE(a.enabled());
  a.report(1, "u", 1, 0, Json::object());
  a.flag("u", "flood");
  std::vector<Json> got;
  a.check("t", [&](Json j) { got.push_back(j); });
  a.party_seat("u", "squad", [&](Json j) { got.push_back(j); });
  a.trail_seat("u", "r", "m", [&](Json j) { got.push_back(j); });
  a.trail_report("u", "r", "m", Json::object(), true, "", [&](Json j) { got.push_back(j); });
  a.update(1.0);
  EXPECT_TRUE(s.seen.empty());
  EXPECT_EQ(a.waiting(), 0);
  // Calls that take a callback are still answered, so nobody is left waiting: an empty object for
  // the check, a party of one for the seat, and "offline" for both trail calls.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_TRUE(got[0].empty());
  EXPECT_EQ(got[1], (Json{{"party", ""}, {"size", 1}}));
  EXPECT_EQ(got[2], (Json{{"ok", false}, {"why", "offline"}}));
  EXPECT_EQ(got[3], (Json{{"ok", false}, {"why", "offline"}}));
}

TEST(MatchAccounts, ResultsAndFlagsRetrySevenTimes) {
  Keyed k;
  Script s;
  MatchAccounts a("http://b", k.path, s.transport());
  a.report(4, "user-123456789", 2, 0, Json::object());
  a.flag("user-2", "flood", Json{{"dropped", 240}});
  // Only the result is counted as waiting; the flag is retried on the same schedule but stays out
  // of waiting and failed.
  EXPECT_EQ(a.waiting(), 1);
  k.run(a, s, 200.0);
  std::vector<double> result_at, flag_at;
  for (const auto& x : s.seen) (x.req.url.find("/ac_flag?") != std::string::npos ? flag_at : result_at).push_back(x.at);
  // Seven tries with gaps of 2, 5, 10, 20, 40 and 80 seconds. Half-second steps are exact in a
  // double, so the times can be compared for equality.
  EXPECT_EQ(result_at, (std::vector<double>{0.5, 2.5, 7.5, 17.5, 37.5, 77.5, 157.5}));
  EXPECT_EQ(flag_at, result_at);
  EXPECT_EQ(a.failed, 1);
  EXPECT_EQ(a.waiting(), 0);
  ASSERT_EQ(k.errors.size(), 1u);  // the flag goes silently
  // The user is cut to eight characters, and the status and the message from the answer's body
  // close the line.
  EXPECT_EQ(k.errors[0], "result for user-123 in match " + a.match_id(4) + " not recorded (500): down");
}

TEST(MatchAccounts, TrailReportWaitsOutTheAdvert) {
  Keyed k;
  Script s;
  s.answer = [](const qv::net::HttpRequest&) {
    return qv::net::HttpResult{200, {}, "{\"ok\":false,\"why\":\"ad_wait\",\"progress\":{}}", ""};
  };
  MatchAccounts a("http://b", k.path, s.transport());
  Json answer;
  a.trail_report("u", "run-1", "m-1", Json{{"stage", 3}}, true, "ad-token", [&](Json j) { answer = j; });
  k.run(a, s, 30.0);
  // Eight tries ask for the doubled reward and are told to wait; the ninth asks for the plain one.
  // This script says "ad_wait" even to that, so the caller gets that answer, without its empty
  // progress, and the whole exchange counts as one sent.
  ASSERT_EQ(s.seen.size(), 9u);
  for (std::size_t i = 0; i < 9; ++i)
    EXPECT_EQ(qv::json_parse(s.seen[i].req.body)["doubled"], i < 8) << i;
  EXPECT_EQ(qv::json_str(answer, "why"), "ad_wait");
  EXPECT_FALSE(answer.contains("progress"));
  EXPECT_EQ(a.sent, 1);
}

TEST(MatchAccounts, PartySeatClamps) {
  Keyed k;
  Script s;
  s.answer = [](const qv::net::HttpRequest&) {
    return qv::net::HttpResult{200, {}, qv::json_dump(Json{{"party", std::string(100, 'p')}, {"size", 7}}), ""};
  };
  MatchAccounts a("http://b", k.path, s.transport());
  Json got;
  a.party_seat("u", "squad", [&](Json j) { got = j; });
  // The backend's answer is cut to what the server accepts: 100 characters of party id become 64,
  // and a size of 7 becomes 3.
  EXPECT_EQ(got, (Json{{"party", std::string(64, 'p')}, {"size", 3}}));
}

TEST(MatchAccounts, JoinMakers) {
  // A guest's claims are not taken at their word: an unknown avatar falls back, trophies stop at
  // zero, and the levels sent are replaced by 1.
  const Json blank = MatchAccounts::guest_join(Json{{"v", 7}, {"name", "   "}, {"avatar", "dragon"}, {"trophies", -5},
                                                    {"levels", Json{{"sayyaf", 20}}}, {"bot_level", 9}});
  EXPECT_EQ(blank["name"], std::string(qv::T::t("player")));
  EXPECT_EQ(blank["avatar"], "sayyaf");
  EXPECT_EQ(blank["trophies"], 0);
  EXPECT_EQ(blank["levels"]["sayyaf"], 1);
  EXPECT_EQ(blank["bot_level"], 1);
  EXPECT_EQ(blank["mods"], (Json{"gem_rush", "bargain"}));
  EXPECT_FALSE(blank.contains("user"));
  const Json named = MatchAccounts::guest_join(
      Json{{"name", "  abcdefghijklmnopq "}, {"trophies", 1e9}, {"mods", Json{"chest_rush", "gem_rush", "other"}}});
  // Trimmed first, then cut to 14 characters, a to n. Below, the mods come back in a fixed order,
  // not the one sent, without the unknown one.
  EXPECT_EQ(named["name"], "abcdefghijklmn");
  EXPECT_EQ(named["trophies"], 100000);
  EXPECT_EQ(named["mods"], (Json{"gem_rush", "chest_rush"}));
  const Json filler = MatchAccounts::filler_join(Json{{"name", "load"}}, 40);
  EXPECT_EQ(filler["levels"]["sayyaf"], 20);
  EXPECT_EQ(filler["bot_level"], 20);
  EXPECT_EQ(filler["filler"], true);
  EXPECT_EQ(filler["allowed"].size(), 12u);
  Json join = blank;
  join["battle"] = "gems";
  join["hero"] = "rami";
  const Json acc{{"user", "u-9"},
                 {"name", "Display"},
                 {"progress", Json{{"fighters", Json{{"rami", Json{{"level", 50}, {"unlocked", false}}}}},
                                   {"trophies", 400},
                                   {"matches", 0},
                                   {"name", " "}}}};
  // Levels, trophies and user come from the account, battle and hero from the join. Level 50 is
  // held to 20, and the blank name in progress gives way to the display name.
  const Json mine = MatchAccounts::join_for(join, acc);
  EXPECT_EQ(mine["levels"]["rami"], 20);
  EXPECT_EQ(mine["allowed"].size(), 4u);  // none unlocked: the starters
  EXPECT_EQ(mine["name"], "Display");
  EXPECT_EQ(mine["user"], "u-9");
  EXPECT_EQ(mine["battle"], "gems");
  EXPECT_EQ(mine["hero"], "rami");
  EXPECT_EQ(mine["trophies"], 400);
  EXPECT_EQ(MatchAccounts::filler_word("key").size(), 64u);
  EXPECT_NE(MatchAccounts::filler_word("key"), qv::HouseDesk::word("key"));
}

TEST(HouseDesk, ListDirectorAndSummons) {
  Keyed k;
  Script s;
  bool list_ok = true;
  s.answer = [&](const qv::net::HttpRequest&) {
    if (!list_ok) return qv::net::HttpResult{500, {}, "", ""};
    return qv::net::HttpResult{200, {}, qv::json_dump(Json{{"ok", true}, {"result", Json{{"house", Json::array({Json{{"id", "h1"}}})}}}}), ""};
  };
  MatchAccounts a("http://b", k.path, s.transport());
  std::vector<std::pair<qv::ConnKey, Json>> sent;
  qv::HouseDesk desk(a, [&](qv::ConnKey key, std::span<const uint8_t> m) { sent.push_back({key, qv::NetProto::json_of(m)}); });
  desk.update(0.1);
  EXPECT_TRUE(desk.is_house("h1"));
  // A failed refresh keeps the set.
  list_ok = false;
  desk.update(60.0);
  EXPECT_TRUE(desk.is_house("h1"));
  // Ordinary joins pass; a wrong word is used up without a director.
  EXPECT_FALSE(desk.join(5, Json{{"v", 7}}));
  EXPECT_TRUE(desk.join(5, Json{{"director", "wrong"}}));
  EXPECT_EQ(desk.director, -1);
  qv::QueueEntry e;
  e.join = Json{{"trophies", 300}};
  // With no director nothing is sent and the entry is not marked as called, which is why the same
  // entry can still be summoned further down.
  desk.summon(e, 10);
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(desk.join(6, Json{{"director", qv::HouseDesk::word(a.http_key())}}));
  EXPECT_EQ(desk.director, 6);
  desk.summon(e, 10);
  desk.summon(e, 10);  // once per entry
  qv::QueueEntry h;
  desk.mark(h, Json{{"user", "h1"}});
  EXPECT_TRUE(qv::json_bool(h.join, "house"));
  desk.summon(h, 10);  // never for a house account
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, 6);
  EXPECT_EQ(sent[0].second, (Json{{"trophies", 300}, {"room", 10}}));
  // With the time left before the searcher's match: told to the house, or
  // nobody summoned when no one could arrive in it.
  qv::QueueEntry soon, later;
  soon.join = later.join = Json{{"trophies", 300}};
  // Too little time to arrive: the entry counts as called although nothing is sent, so sent grows
  // only by the next summon.
  desk.summon(soon, 10, qv::HouseDesk::MIN_LEAD - 0.1);
  EXPECT_TRUE(soon.called);
  desk.summon(later, 10, 4.96);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].second, (Json{{"trophies", 300}, {"room", 10}, {"within", 5.0}}));
  sent.pop_back();
  // Only the director's own connection ending clears the seat; connection 5 never held it.
  desk.gone(5);
  EXPECT_EQ(desk.director, 6);
  desk.gone(6);
  EXPECT_EQ(desk.director, -1);
}

TEST(HouseDesk, NoBackendNoDirector) {
  Keyed k;
  Script s;
  MatchAccounts a("", k.path, s.transport());
  qv::HouseDesk desk(a, [](qv::ConnKey, std::span<const uint8_t>) {});
  desk.update(100.0);
  EXPECT_TRUE(s.seen.empty());
  // Without a backend the join is still used up, but nobody becomes director.
  EXPECT_TRUE(desk.join(1, Json{{"director", qv::HouseDesk::word("")}}));
  EXPECT_EQ(desk.director, -1);
}

}  // namespace
