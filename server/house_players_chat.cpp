// The house accounts' chat: global lines, answers to chat lines, direct
// messages and friend requests, heard and said through the backend. Every
// text passes `fit` (and a model's reply `in_script` too) before it is sent.
#include <algorithm>
#include <cmath>

#include "core/format.hpp"
#include "server/house_players.hpp"
#include "text/wordfilter.hpp"

namespace qv {

namespace {

// Code points of a UTF-8 text; false on a broken sequence.
bool code_points(std::string_view s, std::vector<char32_t>& out) {
  // On false, `out` keeps the points decoded before the break, so callers look at the result
  // before using it.
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int n = 0;
    char32_t cp = 0;
    // The lead byte gives the length and the top bits. For 0xD8 0xB3, n is 2 and cp starts at
    // 0x18; the loop then makes (0x18 << 6) | 0x33 = 0x633, an Arabic letter. A stray continuation
    // byte matches no case and fails.
    if (c < 0x80) n = 1, cp = c;
    else if ((c & 0xE0) == 0xC0) n = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) n = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) n = 4, cp = c & 0x07;
    else return false;
    // Checked before the continuation bytes are read, so a text cut off mid-character fails
    // instead of reading past its end.
    if (i + std::size_t(n) > s.size()) return false;
    for (int k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + std::size_t(k)]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    out.push_back(cp);
    i += std::size_t(n);
  }
  return true;
}

std::string trim(std::string_view s) {
  const auto a = s.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string_view::npos) return "";
  const auto b = s.find_last_not_of(" \t\r\n\f\v");
  return std::string(s.substr(a, b - a + 1));
}

// Changes ASCII letters only. The bytes of Arabic letters are all 0x80 or above, so UTF-8 text
// stays intact.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// The first n code points.
std::string first_points(std::string_view s, std::size_t n) {
  // Steps by lead byte without validating, so a broken or cut sequence can carry `i` past the end;
  // the min below brings it back.
  std::size_t i = 0, k = 0;
  while (i < s.size() && k < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    i += c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    ++k;
  }
  return std::string(s.substr(0, std::min(i, s.size())));
}

// Searched as substrings of lower-cased text, so entries must be lower case, and they also hit
// inside longer words: "snap" refuses "snapped".
constexpr std::string_view BANNED[] = {"http", "www.", ".com", "snap", "insta", "whats", "telegram", "discord",
                                       "tiktok", "سناب", "انستا", "واتس", "تلقرام", "ديسكورد", "رقم", "عمرك",
                                       "وين ساكن", "how old", "your age", "phone"};

}  // namespace

// The 2 to 70 limit counts code points, not bytes, so an Arabic letter counts once although it
// takes two bytes. The text is judged trimmed, but the caller's copy is left as it is.
bool HousePlayers::fit(std::string_view text) {
  const std::string t = trim(text);
  std::vector<char32_t> cps;
  if (!code_points(t, cps) || cps.size() < 2 || cps.size() > 70) return false;
  if (!WordFilter::is_clean(t)) return false;
  // Refuses both ASCII and Arabic-Indic digits, so even "gg 2" fails.
  for (char32_t c : cps)
    if ((c >= '0' && c <= '9') || (c >= 0x0660 && c <= 0x0669) || c == '@') return false;
  const std::string low = lower(t);
  for (auto b : BANNED)
    if (low.find(b) != std::string::npos) return false;
  // Refuses "where" followed later by "live", as in "where do you live"; the search for the second
  // word starts after the five letters of the first.
  const auto where = low.find("where");
  return where == std::string::npos || low.find("live", where + 5) == std::string::npos;
}

bool HousePlayers::in_script(std::string_view text, bool arabic) {
  std::vector<char32_t> cps;
  if (!code_points(text, cps)) return false;
  for (char32_t c : cps) {
    // Shared by both scripts: space, the ASCII marks from ! to /, and the question mark, plus the
    // Arabic question mark and comma. Digits, line breaks and emoji match neither this nor the
    // letter ranges, so they fail.
    if (c == 32 || (c >= 33 && c <= 47) || c == 63 || c == 1567 || c == 1548) continue;
    if (arabic ? (c >= 1569 && c <= 1618) : ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) continue;
    return false;
  }
  return true;
}

std::string HousePlayers::clean_reply(std::string_view response, bool arabic) {
  // Trimmed before the line break is looked for, so a reply that starts with blank lines still
  // yields its first real line.
  std::string t = trim(response);
  const auto nl = t.find_first_of("\r\n");
  if (nl != std::string::npos) t = trim(std::string_view(t).substr(0, nl));
  if (!t.empty() && t.front() == '"') t.erase(0, 1);
  // Emptiness is tested again because a reply of a single quote mark is already used up by the
  // line above.
  if (!t.empty() && t.back() == '"') t.pop_back();
  if (t.empty() || lower(t).find("skip") != std::string::npos) return "";
  if (!fit(t) || !in_script(t, arabic)) return "";
  return t;
}

std::string HousePlayers::prompt(const Account& a, const std::string& heard) const {
  const std::string lang = lang_of(a.persona);
  const bool ar = lang == "ar";
  const Json& model = lines.contains("model") && lines["model"].is_object() ? lines["model"] : Json::object();
  std::string p = json_str(model, lang, "");
  if (p.empty()) return "";
  if (!heard.empty()) {
    // Capped at 120 code points and kept on one line, so a heard text can't add lines of its own
    // to the Message/Reply layout.
    std::string h = first_points(heard, 120);
    std::replace(h.begin(), h.end(), '\n', ' ');
    std::replace(h.begin(), h.end(), '\r', ' ');
    p += (ar ? "رسالة: " : "Message: ") + h + "\n" + (ar ? "الرد:" : "Reply:");
  } else {
    p += json_str(model, ar ? "start_ar" : "start_en", "");
  }
  return p;
}

// Draws one entry of lines[kind][lang] at random. A missing kind or language, an empty list or an
// entry that is no string gives "", which `write` drops.
std::string HousePlayers::canned(const std::string& kind, const std::string& lang) {
  if (!lines.contains(kind) || !lines[kind].is_object()) return "";
  const Json& by = lines[kind];
  if (!by.contains(lang) || !by[lang].is_array() || by[lang].empty()) return "";
  const Json& row = by[lang][std::size_t(rng.randi_range(0, int64_t(by[lang].size()) - 1))];
  return row.is_string() ? row.get<std::string>() : "";
}

// Only the heard text is lower-cased, so list words match only when stored in lower case. Empty
// words are skipped because they would be found in every text.
bool HousePlayers::has_word(const std::string& heard, const char* key) const {
  if (!lines.contains(key) || !lines[key].is_array()) return false;
  const std::string low = lower(heard);
  for (const Json& w : lines[key])
    if (w.is_string() && !w.get<std::string>().empty() && low.find(w.get<std::string>()) != std::string::npos)
      return true;
  return false;
}

// `done` gets "" at once when the model is off or there is no prompt, and "" later when the
// request fails or the reply is refused, so callers handle one empty case.
void HousePlayers::model_reply(int who, const std::string& heard, std::function<void(std::string)> done) {
  if (!json_bool(config, "llm", false)) return done("");
  const Account& a = pool[std::size_t(who)];
  const std::string p = prompt(a, heard);
  if (p.empty()) return done("");
  std::string tag = json_str(flags, "model", "");
  if (tag.empty()) tag = "qwen2.5:7b";
  const bool ar = lang_of(a.persona) == "ar";
  const Json body{{"model", tag},
                  {"prompt", p},
                  {"stream", false},
                  {"options", Json{{"temperature", 0.9}, {"num_predict", 40}}}};
  // The callbacks passed in capture `this`. The weak pointer expires with this object, and a late
  // answer is then dropped without calling `done`.
  std::weak_ptr<bool> alive = alive_;
  _post_json(json_str(flags, "llm_url", ""), {}, body, MODEL_MS, [alive, ar, done = std::move(done)](Json ans) {
    if (alive.expired()) return;
    done(clean_reply(json_str(ans, "response", ""), ar));
  });
}

void HousePlayers::write(int who, const std::string& text, const std::string& to) {
  // Every chat text ends up here, canned lines included, so callers may pass an empty reply to say
  // nothing.
  if (text.empty() || !fit(text)) return;
  const Account& a = pool[std::size_t(who)];
  _print(format("%s writes%s: %s", a.name, to == "global" ? "" : " to a friend", text));
  _admin(Json{{"do", "house_say"}, {"id", a.id}, {"text", text}, {"to", to}}, [](Json) {});
}

void HousePlayers::global_line() {
  std::vector<int> here;
  for (std::size_t i = 0; i < pool.size(); ++i)
    if (around(pool[i])) here.push_back(int(i));
  if (here.empty()) return;
  const int who = here[std::size_t(rng.randi_range(0, int64_t(here.size()) - 1))];
  model_reply(who, "", [this, who](std::string r) {
    if (r.empty()) r = canned("say", lang_of(pool[std::size_t(who)].persona));
    write(who, r, "global");
  });
}

void HousePlayers::news_poll() {
  std::weak_ptr<bool> alive = alive_;
  _admin(Json{{"do", "house_news"}, {"seconds", 20}}, [this, alive](Json r) {
    if (!alive.expired()) handle_news(r);
  });
}

void HousePlayers::handle_news(const Json& res) {
  // Returns a reference, so the fallback is static; a missing or malformed list then simply loops
  // zero times.
  auto list = [&](const char* k) -> const Json& {
    static const Json none = Json::array();
    return res.is_object() && res.contains(k) && res[k].is_array() ? res[k] : none;
  };
  auto account = [&](const std::string& id) {
    for (std::size_t i = 0; i < pool.size(); ++i)
      if (!id.empty() && pool[i].id == id) return int(i);
    return -1;
  };
  for (const Json& ask : list("asks")) {
    const std::string h = json_str(ask, "house", ""), from = json_str(ask, "from", "");
    const int who = account(h);
    const std::string key = format("ask:%s:%s", h, from);
    // A request is accepted once per house account and sender for as long as its key stays in the
    // log.
    if (who < 0 || from.empty() || log.count(key)) continue;
    log[key] = clock;
    later.push_back({clock + rng.randf_range(20.0, 180.0), [this, who, from] {
                       _admin(Json{{"do", "house_accept"}, {"id", pool[std::size_t(who)].id}, {"from", from}},
                              [](Json) {});
                     }});
  }
  // Friend requests are handled above this, so they are still accepted with chat switched off.
  if (!json_bool(config, "chat", true)) return;
  for (const Json& line : list("lines")) {
    const std::string u = json_str(line, "u", "");
    const std::string heard = json_str(line, "t", "");
    const double at = line.contains("at") && line["at"].is_number() ? line["at"].get<double>() : 0.0;
    // A non-finite time becomes 0 because converting it to an integer is undefined. Times are cut
    // to whole seconds, so lines from one user at 12.2 and 12.9 share a key and the second is
    // skipped.
    const std::string key = format("line:%s:%d", u, int64_t(std::isfinite(at) ? at : 0.0));
    if (u.empty() || log.count(key)) continue;
    const auto to = log.find("to:" + u);
    // A user answered at clock 100 is passed over until 190. This comes before the line is logged,
    // so the line can still be taken if it is reported again later.
    if (to != log.end() && clock - to->second < 90.0) continue;
    // Logged before the draw below, so a line that is left unanswered by chance isn't drawn again
    // when it is reported twice.
    log[key] = clock;
    std::vector<int> here;
    for (std::size_t i = 0; i < pool.size(); ++i)
      if (around(pool[i])) here.push_back(int(i));
    if (here.empty() || rng.randf() < 0.3) continue;
    log["to:" + u] = clock;
    const int who = here[std::size_t(rng.randi_range(0, int64_t(here.size()) - 1))];
    // The job runs 4 to 16 seconds later, when `res` may be gone, so it holds the account's index
    // and copies of the text.
    later.push_back({clock + rng.randf_range(4.0, 16.0), [this, who, heard] {
                       model_reply(who, heard, [this, who, heard](std::string r) {
                         const std::string lang = lang_of(pool[std::size_t(who)].persona);
                         // Canned answers step in only when the model gave nothing, greetings
                         // first. If neither word list matches, `r` stays empty and nothing is
                         // sent.
                         if (r.empty() && has_word(heard, "hello_words")) r = canned("hello", lang);
                         else if (r.empty() && has_word(heard, "play_words")) r = canned("play", lang);
                         write(who, r, "global");
                       });
                     }});
  }
  for (const Json& dm : list("dms")) {
    const std::string h = json_str(dm, "house", ""), u = json_str(dm, "u", "");
    const int who = account(h);
    if (who < 0 || u.empty()) continue;
    const std::string key = format("dm:%s:%s", h, u);
    const auto seen = log.find(key);
    // One answer per house account and user in 600 seconds: after one at clock 1000, a message at
    // 1500 is skipped and one at 1600 is answered.
    if (seen != log.end() && clock - seen->second < 600.0) continue;
    log[key] = clock;
    later.push_back({clock + rng.randf_range(8.0, 45.0), [this, who, u] {
                       // The message's own text is not read; the answer is a canned "dm" line,
                       // addressed to the user instead of "global".
                       write(who, canned("dm", lang_of(pool[std::size_t(who)].persona)), u);
                     }});
  }
}

}  // namespace qv
