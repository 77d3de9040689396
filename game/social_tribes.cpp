// The offline world's tribes: the sixty made-up ones, the player's own, the
// search, joining, founding and the members.
#include <algorithm>
#include <set>
#include <unordered_map>

#include "core/hash.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "game/profile_links.hpp"
#include "game/social.hpp"
#include "game/social_world.hpp"
#include "text/text.hpp"
#include "text/wordfilter.hpp"

namespace qv {

using namespace social_world;

namespace {
// With no backend object set, the calls go to unreachable, so the live branches below can use the
// reference without a null test.
SocialLive& side() { return live_side ? *live_side : unreachable; }
int64_t my_trophies() { return json_int(Profile::data, "trophies"); }

// Highest trophies first, and equal tribes keep their earlier order. rank_of reads a rank straight
// from the position in the list, so the offline list has to be sorted again after a trophy total
// changes.
void sort_tribes(Json& list) {
  std::stable_sort(list.begin(), list.end(), [](const Json& a, const Json& b) {
    return json_int(a, "trophies") > json_int(b, "trophies");
  });
}

// Appends one code point as UTF-8, six bits to each byte after the first. U+0627 takes the second
// branch: 0xC0 | 0x18 gives D8 and 0x80 | 0x27 gives A7.
void put_cp(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// One code point; a broken byte reads as U+FFFD and moves one byte on.
char32_t next_cp(std::string_view s, size_t& i) {
  // Read as unsigned, because a plain char may be negative from 0x80 up and would then pass the b
  // < 0x80 test.
  const auto b = static_cast<unsigned char>(s[i]);
  // The lead byte's top bits give the length of the sequence. 0 marks a byte that can't start one,
  // such as a stray continuation byte.
  size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (size_t k = 1; k < n; ++k) {
    const auto cb = static_cast<unsigned char>(s[i + k]);
    // Only the lead byte is skipped here, so the byte that broke the sequence is read again on its
    // own: D8 followed by 'a' gives U+FFFD and then 'a'.
    if ((cb & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  i += n;
  return c;
}

// Joins both language forms with a space, so a query can match either one whatever language the
// game shows. A plain string name is taken as it is, and any other shape gives an empty text.
std::string searchable(const Json& tribe) {
  const auto at = tribe.find("name");
  if (at == tribe.end()) return {};
  const Json& n = *at;
  if (n.is_array() && n.size() == 2 && n[0].is_string() && n[1].is_string())
    return n[0].get<std::string>() + " " + n[1].get<std::string>();
  return n.is_string() ? n.get<std::string>() : std::string();
}
}  // namespace

// Makes the form in which names and queries are compared, so both sides have to pass through it.
// Latin case is levelled for A to Z only, and Arabic spelling variants fall together: a query
// typed with U+0627 finds a name written with U+0623.
std::string Social::fold(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = next_cp(text, i);
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    // Vowel marks and the stretching stroke U+0640 are dropped altogether, since they are often
    // left out in typing.
    if ((c >= 0x64B && c <= 0x65F) || c == 0x670 || c == 0x640) continue;
    switch (c) {
      case 0x623: case 0x625: case 0x622: case 0x671: c = 0x627; break;
      case 0x629: c = 0x647; break;
      case 0x649: case 0x626: c = 0x64A; break;
      case 0x624: c = 0x648; break;
      default: break;
    }
    put_cp(out, c);
  }
  // Trimming comes after the folding because a dropped mark can leave a blank at the end: a text
  // ending in a space and U+0640 ends in just the space by now.
  const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
  size_t a = 0, b = out.size();
  while (a < b && blank(out[a])) ++a;
  while (b > a && blank(out[b - 1])) --b;
  return out.substr(a, b - a);
}

// Rebuilds the list from nothing, which also discards what join() added to a tribe's members and
// trophies. The player's own tribe is read from the store, so the store has to be up to date
// before the call.
void Social::_build_tribes() {
  // The fixed seed gives the same tribes on each build, which lets the save refer to one by its id
  // alone. Adding, removing or reordering a draw below changes the tribes that follow it.
  Rng r(4107);
  std::vector<std::pair<std::string, std::string>> names;
  std::set<std::string> taken;
  for (const auto& p : TRIBE_NAMES) {
    names.emplace_back(p.ar, p.en);
    taken.insert(std::string(p.ar));
  }
  // Runs until there are enough distinct names, so the two word tables must offer enough different
  // pairs to fill the list.
  while (names.size() < static_cast<size_t>(TRIBE_COUNT)) {
    const auto& a = TRIBE_WORDS_A[static_cast<size_t>(r.randi_range(0, TRIBE_WORDS_A.size() - 1))];
    const auto& b = TRIBE_WORDS_B[static_cast<size_t>(r.randi_range(0, TRIBE_WORDS_B.size() - 1))];
    std::string ar = std::string(a.ar) + " " + std::string(b.ar);
    // A name already taken costs its two draws and is simply drawn again.
    if (!taken.insert(ar).second) continue;
    // The two words swap places in the English name: the B word goes first there and last in the
    // Arabic one.
    names.emplace_back(std::move(ar), std::string(b.en) + " " + std::string(a.en));
  }
  Json list = Json::array();
  for (int i = 0; i < TRIBE_COUNT; ++i) {
    // The first twelve take the table's entries in order and use no draw; the rest pick one at
    // random.
    const int64_t need = i < 12 ? NEEDS[static_cast<size_t>(i)] : NEEDS[static_cast<size_t>(r.randi_range(0, 11))];
    int64_t members = 30;
    // One tribe in four (index 3, 7, 11 and so on) stays at 30 members. The others draw a smaller
    // number.
    if (i % 4 != 3) {
      members = r.randi_range(14, 29);
      // From index 12 on this second draw replaces the first. The first still moves the generator
      // along, so dropping it would change the later tribes.
      if (i >= 12) members = r.randi_range(4, 29);
    }
    // An average per member, kept above the entry need. With a need of 300, a draw of 100 and 20
    // members, the tribe has 20 * 400 = 8000 trophies.
    const int64_t per = need + r.randi_range(60, 260);
    // The id comes from the index before sorting, so it stays with the tribe wherever its trophies
    // place it.
    list.push_back(Json{{"id", "t" + std::to_string(i)},
                        {"name", Json::array({names[i].first, names[i].second})},
                        {"badge", BADGES[static_cast<size_t>(i % 6)]},
                        {"color", COLORS[static_cast<size_t>((5 * i + 1) % 6)]},
                        {"members", members},
                        {"need", need},
                        {"trophies", members * per},
                        {"own", false}});
  }
  Json& s = store();
  const Json& own = s["own"];
  // A player who has founded nothing has a null or empty object here, and no own tribe is added.
  if (!own.empty() && own.is_object()) {
    const std::string name = json_str(own, "name");
    int64_t trophies = my_trophies();
    for (const auto& rc : s["recruits"]) trophies += json_int(rc, "t");
    list.push_back(Json{{"id", "own"},
                        {"name", Json::array({name, name})},
                        {"badge", json_str(own, "badge", BADGES[0])},
                        {"color", json_str(own, "color", COLORS[0])},
                        {"members", 1 + static_cast<int64_t>(s["recruits"].size())},
                        {"need", 0},
                        {"trophies", trophies},
                        {"own", true}});
  }
  sort_tribes(list);
  tribes = std::move(list);
}

Json Social::tribe_list() { return live() ? side().tribes() : tribes; }

// Each word of the query must occur somewhere in the folded name, in any order and also inside a
// word. Matches keep the order of the list, and a query with no words returns the whole list.
Json Social::find_tribes(std::string_view query) {
  std::vector<std::string> words;
  const std::string q = fold(query);
  for (size_t i = 0; i < q.size();) {
    const size_t j = q.find(' ', i);
    const size_t end = j == std::string::npos ? q.size() : j;
    // Repeated spaces would give empty words, which are left out.
    if (end > i) words.push_back(q.substr(i, end - i));
    i = end + 1;
  }
  if (words.empty()) return tribe_list();
  // Offline the list is ours: read it in place. Folding is the costly part and
  // names rarely change, so folded names are kept by their raw text.
  const Json live_list = live() ? side().tribes() : Json::array();
  const Json& list = live() ? live_list : tribes;
  static std::unordered_map<std::string, std::string> folded;
  // Emptied only before the loop, never while an iterator into the map is in use. The map can pass
  // 1024 by the names of one search.
  if (folded.size() > 1024) folded.clear();
  Json out = Json::array();
  for (const auto& t : list) {
    if (!t.is_object()) continue;
    std::string raw = searchable(t);
    auto it = folded.find(raw);
    if (it == folded.end()) {
      std::string f = fold(raw);
      // The folding is done before raw is moved into the map as the key, because raw can't be read
      // afterwards.
      it = folded.emplace(std::move(raw), std::move(f)).first;
    }
    bool all = true;
    for (const auto& w : words) all = all && it->second.find(w) != std::string::npos;
    if (all) out.push_back(t);
  }
  return out;
}

std::string Social::tribe_name(const Json& tribe) {
  if (!tribe.is_object() || !tribe.contains("name")) return {};
  const Json& n = tribe["name"];
  if (n.is_array() && n.size() == 2 && n[0].is_string() && n[1].is_string())
    return n[T::arabic() ? 0 : 1].get<std::string>();
  return n.is_string() ? n.get<std::string>() : std::string();
}

Json Social::tribe_by_id(const std::string& id) {
  if (live()) return side().tribe_by_id(id);
  for (const auto& t : tribes)
    if (json_str(t, "id") == id) return t;
  return Json::object();
}

// Empty both for a player without a tribe and, offline, for a saved id that no tribe in the list
// has.
Json Social::my_tribe() {
  if (live()) return side().tribe();
  const std::string id = json_str(store(), "tribe");
  if (id.empty()) return Json::object();
  return tribe_by_id(id);
}

// Asked every menu frame: the offline world answers without copying a tribe.
std::string Social::my_tribe_id() {
  if (live()) return json_str(side().tribe(), "id");
  std::string id = json_str(store(), "tribe");
  if (id.empty()) return id;
  for (const auto& t : tribes)
    if (json_str(t, "id") == id) return id;
  // A saved id without a matching tribe counts as no tribe, so can_join() and can_create() don't
  // stay blocked by it.
  return {};
}

// Ranks start at 1, and 0 offline means the tribe isn't in the list.
int Social::rank_of(const Json& tribe) {
  if (live()) return static_cast<int>(json_int(tribe, "rank"));
  const std::string id = json_str(tribe, "id");
  for (size_t i = 0; i < tribes.size(); ++i)
    if (json_str(tribes[i], "id") == id) return static_cast<int>(i) + 1;
  return 0;
}

bool Social::can_join(const Json& tribe) {
  if (live()) return side().can_join(tribe);
  return my_tribe_id().empty() && !tribe.empty() && json_int(tribe, "members") < TRIBE_SIZE &&
         my_trophies() >= json_int(tribe, "need");
}

bool Social::join(const std::string& id) {
  if (live()) return side().join(id);
  Json* t = nullptr;
  for (auto& r : tribes)
    if (json_str(r, "id") == id) t = &r;
  // Checked before the id is stored, since can_join() refuses a player who already has a tribe.
  if (!t || !can_join(*t)) return false;
  Json& s = store();
  s["tribe"] = id;
  (*t)["members"] = json_int(*t, "members") + 1;
  (*t)["trophies"] = json_int(*t, "trophies") + my_trophies();
  // The old chat is cleared first, so the joining note and the three opening lines are what the
  // new one starts with.
  s["tchat"] = Json::array();
  note_tribe("joined", Profile::display_name());
  for (int k = 0; k < 3; ++k) say_tribe();
  // t points into the list, and sorting moves tribes between places. This use has to stay before
  // sort_tribes, or t could refer to another tribe.
  _enter_week(*t);
  sort_tribes(tribes);
  save();
  Analytics::log_event("tribe_join", Json{{"tribe", id}});
  return true;
}

void Social::leave() {
  if (live()) {
    side().leave();
    return;
  }
  Json& s = store();
  // A copy, because the stored id is emptied before the function ends.
  const std::string old = json_str(s, "tribe");
  if (old.empty()) return;
  Analytics::log_event("tribe_leave", Json{{"tribe", old}});
  s["tribe"] = "";
  s["own"] = Json::object();
  s["recruits"] = Json::array();
  s["req"] = Json::object();
  s["asks"] = Json::array();
  s["tchat"] = Json::array();
  // Runs after the store is cleared: the own tribe then drops out of the list, and a joined one
  // returns to its drawn members and trophies without the player's share.
  _build_tribes();
  save();
}

bool Social::can_create() {
  if (live()) return side().can_create();
  return my_tribe_id().empty() && json_int(Profile::data, "coins") >= CREATE_COST;
}

bool Social::create(std::string_view typed, const std::string& badge, const std::string& color) {
  // The cut is filtered as well as the typed text: cutting may expose a word.
  const std::string name = Profile::trim_cut(typed, TRIBE_NAME_MAX);
  // Nothing is charged or stored until all the checks pass, and they apply to the live path as
  // well.
  if (!WordFilter::is_clean(typed) || !WordFilter::is_clean(name) || name.empty() || !can_create()) return false;
  if (live()) return side().create(name, badge, color);
  Json& s = store();
  Profile::data["coins"] = json_int(Profile::data, "coins") - CREATE_COST;
  s["own"] = Json{{"name", name}, {"badge", badge}, {"color", color}};
  s["recruits"] = Json::array();
  s["tribe"] = "own";
  s["tchat"] = Json::array();
  // my_tribe() below looks up "own" in the list, so the list has to be rebuilt from the new record
  // first.
  _build_tribes();
  note_tribe("founded", Profile::display_name());
  _enter_week(my_tribe());
  save();
  Analytics::log_event("tribe_create");
  return true;
}

// Offline, the own tribe lists its stored recruits, while a made-up tribe gets invented members.
// The player's row is added to both before sorting.
Json Social::members() {
  if (live()) return side().members();
  const Json t = my_tribe();
  if (t.empty()) return Json::array();
  Json rows = Json::array();
  const bool own = json_bool(t, "own");
  if (own) {
    for (const auto& rc : store()["recruits"])
      rows.push_back(Json{{"id", json_str(rc, "n")}, {"name", json_str(rc, "n")}, {"face", json_str(rc, "f", "sayyaf")},
                          {"trophies", json_int(rc, "t")}, {"role", "member"}, {"me", false}});
  } else {
    // Seeded by the tribe's id, so the same names and faces come back each time the screen asks.
    Rng r(name_hash(json_str(t, "id")));
    std::array<std::string_view, 32> names = PLAYERS;
    // Shuffles the whole name table by swapping from the end down, so the names taken from the
    // front below can't repeat a table entry.
    for (int k = 31; k >= 1; --k) std::swap(names[k], names[static_cast<size_t>(r.randi_range(0, k))]);
    const int64_t others = std::clamp<int64_t>(json_int(t, "members") - 1, 0, 31);
    const int64_t need = json_int(t, "need");
    // The player's share is taken out first. A total of 9000 with 1000 of them the player's leaves
    // 20 others an average of 400. The max avoids dividing by zero when there are no others.
    const int64_t avg = (json_int(t, "trophies") - my_trophies()) / std::max<int64_t>(1, others);
    const auto& ids = profile_links::unit_ids();
    for (int64_t k = 0; k < others; ++k) {
      const std::string face = ids.empty() ? "sayyaf" : ids[static_cast<size_t>(r.randi_range(0, ids.size() - 1))];
      // Spread around the average but never below the entry need: with an average of 400 and a
      // need of 300, a factor of 0.5 gives 200, raised to 300, and 1.5 gives 600.
      const auto tro = std::max<int64_t>(need, static_cast<int64_t>(static_cast<double>(avg) * r.randf_range(0.45, 1.6)));
      const std::string name(names[static_cast<size_t>(k)]);
      rows.push_back(Json{{"id", name}, {"name", name}, {"face", face}, {"trophies", tro}, {"role", "member"}, {"me", false}});
    }
  }
  rows.push_back(Json{{"id", ""}, {"name", Profile::display_name()}, {"face", json_str(Profile::data, "avatar", "sayyaf")},
                      {"trophies", my_trophies()}, {"role", own ? "leader" : "member"}, {"me", true}});
  // The player's row was added last, so on equal trophies it stays below the others.
  std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
    return json_int(a, "trophies") > json_int(b, "trophies");
  });
  if (!own) {
    int seen = 0;
    for (auto& m : rows) {
      if (json_bool(m, "me")) continue;
      // Roles follow trophies among the others: the first leads, the next two are elders. The
      // player is skipped and remains a member even at the top of the list.
      m["role"] = seen == 0 ? "leader" : seen <= 2 ? "elder" : "member";
      ++seen;
    }
  }
  return rows;
}

// Offline this is false for everyone, the player's own recruits included.
bool Social::can_kick(const std::string& id) { return live() && side().can_kick(id); }

void Social::kick(const std::string& id) {
  if (live() && side().can_kick(id)) side().kick(id);
}

}  // namespace qv
