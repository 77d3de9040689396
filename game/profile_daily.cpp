// The day's content on the device (login reward, three quests, the shop),
// its claims and purchases, the trophy road and the pearls of new leagues.
#include <algorithm>
#include <cmath>

#include "core/clock.hpp"
#include "game/profile.hpp"
#include "game/profile_links.hpp"
#include "game/skin_rules.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"

namespace qv {
namespace {
using profile_links::whole;


// Deals each day's login reward, quests and shop into Profile::data when a section's stored date
// differs from today, and then lets the player claim or buy from them. ensure_daily does the
// dealing; the claim and purchase methods work on the records it left. They check first, change
// the record, save it, and only then pass the move to tell() and the log. Profile::rng supplies
// the draws for quests and offers. Pearls for newly reached leagues are paid by offer_bundles,
// which may run at any time because it marks what it has paid.
Json& section_of(std::string_view key) {
  Json& s = Profile::data[std::string(key)];
  if (!s.is_object()) s = Json::object();
  return s;
}

// A missing or wrongly typed list becomes an empty one, so the index checks in claim_quest and
// buy_deal refuse it instead of reading a non-array.
Json& list_in(Json& s, const char* key) {
  Json& l = s[key];
  if (!l.is_array()) l = Json::array();
  return l;
}

int64_t coins() { return json_int(Profile::data, "coins"); }
// n may be negative to spend. There is no floor here, so the purchase methods compare coins() with
// the price first.
void add(const char* key, int64_t n) { Profile::data[key] = json_int(Profile::data, key) + n; }

// Both ends of randi_range count, hence n - 1. n must be at least 1, so callers draw only from a
// pool that has entries.
size_t draw_index(size_t n) { return static_cast<size_t>(Profile::rng.randi_range(0, static_cast<int64_t>(n) - 1)); }

// Up to three different unlocked fighters, removed from the pool at random.
Json deal_offers() {
  std::vector<std::string> pool = Profile::unlocked_ids();
  Json deals = Json::array();
  // Fixed before the pool shrinks: with two unlocked fighters n is 2, the draws choose among 2 and
  // then 1, and both are offered.
  const size_t n = std::min<size_t>(pool.size(), 3);
  for (size_t k = 0; k < n; ++k) {
    const size_t i = draw_index(pool.size());
    deals.push_back(Json{{"id", pool[i]}, {"bought", false}});
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return deals;
}

// -1 marks an unknown id, which buy_deal refuses. Known rarities are pinned to 0 to 2 so that they
// can index the price table.
int rarity_of(std::string_view id) {
  const UnitDef* u = Defs::UNITS.find(id);
  return u ? std::clamp(u->rarity, 0, 2) : -1;
}

// Gives a road step the kind and n keys that grant() reads.
Json step_json(const Profile::RoadStep& s) { return Json{{"at", s.at}, {"kind", std::string(s.kind)}, {"n", s.n}}; }

}  // namespace

// Rows in table order.
const std::array<Profile::QuestRow, 21> Profile::QUESTS = {{
    // id, stat, noun, goal, per, coins, tier, squad, mine, best, fighter, dealt, table
    {"chests", "chests", "n_chest", 10, 1, 80, 0, true, false, false, false, true, 1},
    {"powers", "powers", "n_time", 15, 1, 80, 0, true, false, false, false, true, 1},
    {"coins", "coins_got", "n_coin", 60, 1, 80, 0, true, false, false, false, true, 1},
    {"rampages", "rampages", "n_time", 1, 1, 80, 0, true, false, false, false, true, 2},
    {"play", "matches", "n_match", 2, 1, 80, 0, false, false, false, false, true, 2},
    {"stay", "seconds", "n_minute", 180, 60, 80, 0, false, false, false, false, true, 2},
    {"monsters", "monsters", "n_monster", 40, 1, 100, 1, true, false, false, false, true, 1},
    {"gems", "gems", "n_gem", 60, 1, 100, 1, false, true, false, false, true, 1},
    {"fusions", "fusions", "n_time", 3, 1, 120, 1, true, false, false, false, true, 1},
    {"matches", "matches", "n_match", 3, 1, 100, 1, false, false, false, false, true, 1},
    {"spells", "spells", "n_spell", 2, 1, 100, 1, true, false, false, false, true, 1},
    {"minutes", "seconds", "n_minute", 360, 60, 100, 1, false, false, false, false, true, 1},
    {"big_squad", "most", "n_fighter", 5, 1, 120, 1, true, false, true, false, true, 2},
    {"gems_one", "gems", "n_gem", 30, 1, 120, 1, true, false, true, false, true, 1},
    {"pick", "picks", "n_time", 3, 1, 100, 1, false, false, false, true, true, 1},
    {"busts", "busts", "n_player", 2, 1, 150, 2, false, false, false, false, true, 1},
    {"top3", "top3", "", 1, 1, 150, 2, false, false, false, false, true, 1},
    {"boss", "bosses", "", 1, 1, 200, 2, true, false, false, false, false, 1},
    {"royal", "royal", "", 1, 1, 200, 2, true, false, false, false, false, 1},
    {"survive", "survived", "n_match", 1, 1, 150, 2, false, false, false, false, true, 2},
    {"monsters_one", "monsters", "n_monster", 35, 1, 150, 2, true, false, true, false, true, 1},
}};

void Profile::install_daily_step() {
  add_load_step("daily", STEP_DAILY, [] { ensure_daily(); });
}

// ---- the daily dealing ----

void Profile::ensure_daily() {
  // A server-owned save is left exactly as it is: nothing is dealt, repaired or saved here.
  if (server_owned()) return;
  if (!data.is_object()) data = Json::object();
  const std::string d = today();

  Json& login = section_of("login");
  if (json_str(login, "date") != d) {
    const int64_t day = whole(login, "day");
    login["date"] = d;
    // The day moves on whenever a new date is met, claimed or not, and skipped dates do not reset
    // it: 3 becomes 4, 7 wraps to 1, and a missing or out-of-range day starts at 1.
    login["day"] = day >= 1 && day < 7 ? day + 1 : 1;
    login["claimed"] = false;
  }

  Json& quests = section_of("quests");
  // A list without a deal number counts as deal 1. Today's list from an earlier deal is replaced
  // only while nothing in it is claimed; with a claim made, new quests would let the same day pay
  // again.
  if (json_str(quests, "date") == d && whole(quests, "deal", 1) < QUESTS_DEAL) {
    const Json& list = json_list(quests, "list");
    const bool any_claimed =
        std::any_of(list.begin(), list.end(), [](const Json& e) { return json_bool(e, "claimed"); });
    if (!any_claimed) quests["date"] = "";
  }
  if (json_str(quests, "date") != d) {
    quests["date"] = d;
    quests["list"] = deal_quests();
    quests["bonus"] = false;
    // Stamping the number stops the check above from replacing this list on the next run today.
    quests["deal"] = QUESTS_DEAL;
  }

  Json& shop = section_of("shop");
  if (json_str(shop, "date") != d) {
    shop["date"] = d;
    shop["deals"] = deal_offers();
    shop["chest_bought"] = false;
    // Back to zero, so refresh_cost starts again from the first price.
    shop["refreshes"] = 0;
    // A wait for a backend's offers ends with the device's own deal.
    shop.erase("waiting");
  }

  if (json_str(json_obj(data, "skin_feature"), "date") != d) pick_featured_skin(d);
  // Also run here, so leagues reached without an entry yet get one at the next dealing, not only
  // after a battle.
  offer_bundles(clock::unix_now());
  season_turn(season_month());
  save();
}

// ---- login reward ----

Json Profile::login_reward() {
  // A missing day reads as 1 and a stored 9 as 7, which keeps day - 1 between 0 and 6.
  const int day = static_cast<int>(std::clamp<int64_t>(whole(json_obj(data, "login"), "day"), 1, 7));
  const LoginDay& r = LOGIN[static_cast<size_t>(day - 1)];
  return Json{{"day", day}, {"kind", std::string(r.kind)}, {"n", r.n}, {"pearls", SkinRules::earn_login(day)}};
}

bool Profile::claim_login() {
  Json& login = section_of("login");
  // The default is true: a section without the flag has had no reward dealt, and must refuse
  // rather than pay.
  if (json_bool(login, "claimed", true)) return false;
  const Json r = login_reward();
  // Marked before paying, and login is not used afterwards: adding coins or pearls may grow the
  // record and move what the reference points to.
  login["claimed"] = true;
  grant(r);
  add("pearls", r["pearls"].get<int64_t>());
  season_add("login", SeasonRules::LOGIN);
  save();
  tell(Json{{"do", "claim_login"}});
  profile_links::log_event("login_claim", Json{{"day", r["day"]}});
  return true;
}

// ---- quests ----

const Profile::QuestRow* Profile::quest_row(std::string_view id) {
  for (const auto& q : QUESTS) {
    if (q.id == id) return &q;
  }
  return nullptr;
}

Json Profile::quest_def(std::string_view id) {
  const QuestRow* q = quest_row(id);
  if (!q) return Json::object();
  return Json{{"id", std::string(q->id)},
              {"stat", std::string(q->stat)},
              {"noun", std::string(q->noun)},
              {"goal", q->goal},
              {"per", q->per},
              {"coins", q->coins},
              {"tier", q->tier},
              {"squad", q->squad},
              {"mine", q->mine},
              {"best", q->best},
              {"fighter", q->fighter},
              {"dealt", q->dealt},
              {"table", q->table}};
}

// True for a quest marked neither squad nor mine. The first drawn quest that fails this test
// restricts the tiers after it in deal_quests.
bool Profile::quest_knights(const QuestRow& row) { return !row.squad && !row.mine; }

std::vector<const Profile::QuestRow*> Profile::quest_pool(int tier, const std::vector<std::string>& counted,
                                                          bool no_knights, int table) {
  std::vector<const QuestRow*> pool;
  for (const auto& q : QUESTS) {
    // boss and royal have dealt set to false, so no pool holds them, though quest_row still finds
    // them by id.
    if (q.tier != tier || !q.dealt || q.table > table) continue;
    // Compares the stat, not the id: stay and minutes both count seconds, so drawing stay in tier
    // 0 rules out minutes in tier 1.
    if (std::find(counted.begin(), counted.end(), q.stat) != counted.end()) continue;
    if (no_knights && !quest_knights(q)) continue;
    pool.push_back(&q);
  }
  return pool;
}

// Draws one quest per tier, easiest first, and each draw narrows the next. If tier 0 gives chests,
// a squad quest, limit is set and tier 1 can only choose among matches, minutes and pick.
Json Profile::deal_quests() {
  std::vector<std::string> counted;
  bool limit = false;
  Json list = Json::array();
  for (int tier = 0; tier < 3; ++tier) {
    std::vector<const QuestRow*> pool = quest_pool(tier, counted, limit);
    // Gives up the limit before leaving a tier empty, but still keeps out stats already counted.
    if (pool.empty()) pool = quest_pool(tier, counted, false);
    if (pool.empty()) continue;
    const QuestRow& row = *pool[draw_index(pool.size())];
    counted.emplace_back(row.stat);
    if (!quest_knights(row)) limit = true;
    Json e{{"id", std::string(row.id)}, {"progress", 0}, {"claimed", false}};
    if (row.fighter) {
      const std::vector<std::string> ids = unlocked_ids();
      // The fighter is fixed when the quest is dealt, so later unlocks do not change it.
      e["fighter"] = ids.empty() ? std::string(STARTERS[0]) : ids[draw_index(ids.size())];
    }
    list.push_back(std::move(e));
  }
  return list;
}

std::string Profile::quest_text(const Json& entry) {
  const std::string id = json_str(entry, "id");
  const QuestRow* row = quest_row(id);
  const std::string key = "q_" + id;
  if (!row) return std::string(T::t(key));
  std::string text;
  if (row->fighter) {
    std::string f = json_str(entry, "fighter");
    if (f.empty()) f = std::string(STARTERS[0]);
    text = T::f(key, T::unit_name(f), T::count(row->goal, "n_time"));
  } else if (row->id == "rampages") {
    text = T::f(key, T::count(Defs::RAMPAGE_KILLS, "n_monster"),
                T::count(static_cast<int64_t>(Defs::RAMPAGE_WINDOW), "n_second"), T::count(row->goal, "n_time"));
  } else {
    const std::string_view raw = T::t(key);
    // A text without a placeholder, or a row without a noun such as top3, is used as it stands.
    if (raw.find("%s") != std::string_view::npos && !row->noun.empty()) {
      // The goal is turned into the unit shown: stay has goal 180 and per 60, so the text says 3
      // minutes.
      text = T::f(key, T::count(row->goal / std::max(1, row->per), row->noun));
    } else {
      text = std::string(raw);
    }
  }
  if (row->squad) text = T::f("q_squad_only", text);
  return text;
}

// Progress and goal in shown units, both rounded down: 119 seconds of stay give 1 of 3. An entry
// with an unknown id gets a goal of 0.
Json Profile::quest_numbers(const Json& entry) {
  const QuestRow* row = quest_row(json_str(entry, "id"));
  const int64_t per = row ? std::max(1, row->per) : 1;
  const int64_t goal = row ? row->goal : 0;
  return Json::array({whole(entry, "progress") / per, goal / per});
}

bool Profile::claim_quest(int i) {
  Json& quests = section_of("quests");
  Json& list = list_in(quests, "list");
  if (i < 0 || static_cast<size_t>(i) >= list.size() || !list[static_cast<size_t>(i)].is_object()) return false;
  Json& e = list[static_cast<size_t>(i)];
  const QuestRow* row = quest_row(json_str(e, "id"));
  // An unknown id refuses before row is read. advance_quests caps progress at the goal, so a
  // finished quest stands exactly on it.
  if (!row || json_bool(e, "claimed") || whole(e, "progress") < row->goal) return false;
  e["claimed"] = true;
  add("coins", row->coins);
  add("pearls", SkinRules::EARN_QUEST);
  season_add("quest", SeasonRules::QUEST);
  save();
  tell(Json{{"do", "claim_quest"}, {"i", i}});
  profile_links::log_event("quest_claim", Json{{"quest", std::string(row->id)}});
  return true;
}

bool Profile::quests_all_claimed() {
  const Json& list = json_list(json_obj(data, "quests"), "list");
  // all_of is true for an empty list, so without the first test the bonus could be claimed with no
  // quests dealt.
  return !list.empty() && std::all_of(list.begin(), list.end(), [](const Json& e) { return json_bool(e, "claimed"); });
}

bool Profile::claim_quest_bonus() {
  if (json_bool(json_obj(data, "quests"), "bonus") || !quests_all_claimed()) return false;
  section_of("quests")["bonus"] = true;
  queue_chest(QUEST_BONUS_CARDS);
  add("pearls", SkinRules::EARN_QUEST_BONUS);
  season_add("bonus", SeasonRules::BONUS);
  save();
  tell(Json{{"do", "claim_quest_bonus"}});
  profile_links::log_event("quest_claim", Json{{"quest", "bonus"}});
  return true;
}

bool Profile::quest_claimable() {
  const Json& q = json_obj(data, "quests");
  for (const auto& e : json_list(q, "list")) {
    const QuestRow* row = quest_row(json_str(e, "id"));
    // The same conditions as claim_quest, so a hint shown from this matches a claim that will go
    // through.
    if (row && !json_bool(e, "claimed") && whole(e, "progress") >= row->goal) return true;
  }
  return quests_all_claimed() && !json_bool(q, "bonus");
}

// ---- trophy road ----

bool Profile::road_claimable() {
  // road_claimed is both the number of steps taken and the index of the next one; at ROAD.size()
  // the road is finished.
  const int64_t n = json_int(data, "road_claimed");
  if (n < 0 || n >= static_cast<int64_t>(ROAD.size())) return false;
  return json_int(data, "trophies") >= ROAD[static_cast<size_t>(n)].at;
}

// Takes one step per call, in road order, so a player who has passed three thresholds needs three
// calls. A refusal returns an empty object.
Json Profile::claim_road() {
  if (!road_claimable()) return Json::object();
  const int64_t n = json_int(data, "road_claimed");
  const RoadStep& s = ROAD[static_cast<size_t>(n)];
  data["road_claimed"] = n + 1;
  const Json step = step_json(s);
  grant(step);
  add("pearls", SkinRules::EARN_ROAD);
  save();
  tell(Json{{"do", "claim_road"}});
  profile_links::log_event("road_claim", Json{{"at", s.at}});
  return step;
}

// ---- shop ----

bool Profile::buy_deal(int i) {
  Json& deals = list_in(section_of("shop"), "deals");
  if (i < 0 || static_cast<size_t>(i) >= deals.size() || !deals[static_cast<size_t>(i)].is_object()) return false;
  Json& deal = deals[static_cast<size_t>(i)];
  const std::string id = json_str(deal, "id");
  const int rarity = rarity_of(id);
  const Json& fighters = json_obj(data, "fighters");
  const auto f_it = fighters.find(id);
  // A negative rarity must be refused before it indexes DEAL_PRICE. Requiring an existing fighter
  // record means the write below cannot create a new one.
  if (json_bool(deal, "bought") || rarity < 0 || f_it == fighters.end() || !f_it->is_object()) return false;
  const int price = DEAL_PRICE[static_cast<size_t>(rarity)];
  if (coins() < price) return false;
  deal["bought"] = true;
  add("coins", -price);
  Json& f = data["fighters"][id];
  f["copies"] = json_int(f, "copies") + DEAL_COPIES;
  save();
  tell(Json{{"do", "buy_deal"}, {"i", i}});
  profile_links::log_event("shop_buy", Json{{"item", id}, {"price", price}});
  return true;
}

int Profile::refresh_cost() {
  const int64_t n = std::max<int64_t>(0, whole(json_obj(data, "shop"), "refreshes"));
  // Past the end of the table the last price stays in force, however many refreshes are made.
  return SHOP_REFRESH[static_cast<size_t>(std::min<int64_t>(n, SHOP_REFRESH.size() - 1))];
}

bool Profile::refresh_shop() {
  const int cost = refresh_cost();
  // While offers are awaited a second refresh is refused, so the player does not pay twice for one
  // set.
  if (json_bool(json_obj(data, "shop"), "waiting") || coins() < cost) return false;
  add("coins", -cost);
  Json& shop = section_of("shop");
  shop["refreshes"] = std::max<int64_t>(0, whole(shop, "refreshes")) + 1;
  // A refresh also puts the chest back on sale.
  shop["chest_bought"] = false;
  if (server_owned()) {
    // The old deals stay in the record until others replace them; the device does not deal its own
    // here.
    shop["waiting"] = true;
  } else {
    shop["deals"] = deal_offers();
  }
  save();
  tell(Json{{"do", "shop_refresh"}});
  profile_links::log_event("shop_refresh", Json{{"cost", cost}});
  return true;
}

bool Profile::buy_chest() {
  Json& shop = section_of("shop");
  if (json_bool(shop, "chest_bought") || coins() < SHOP_CHEST_PRICE) return false;
  shop["chest_bought"] = true;
  add("coins", -SHOP_CHEST_PRICE);
  queue_chest(SHOP_CHEST_CARDS);
  save();
  tell(Json{{"do", "buy_chest"}});
  profile_links::log_event("shop_buy", Json{{"item", "chest"}, {"price", SHOP_CHEST_PRICE}});
  return true;
}

// ---- leagues ----

int Profile::league_index(int64_t trophies) {
  // A negative argument asks for the stored trophies.
  const int64_t t = trophies < 0 ? json_int(data, "trophies") : trophies;
  int idx = 0;
  for (size_t i = 0; i < LEAGUES.size(); ++i) {
    // The last threshold met wins, so LEAGUES must stand in rising order. Below every threshold
    // the index is 0.
    if (t >= LEAGUES[i].at) idx = static_cast<int>(i);
  }
  return idx;
}

int Profile::league_reached() {
  // The peak keeps a league reached after trophies fall. The outer max matters because a negative
  // value would make league_index use the stored trophies instead.
  return league_index(std::max<int64_t>(0, std::max(json_int(data, "peak"), json_int(data, "trophies"))));
}

// Each reached league gets one entry, which also marks its pearls as paid, so repeated calls pay
// nothing more. With top 2 and only league 0 entered, leagues 1 and 2 are added and EARN_LEAGUE is
// paid twice.
bool Profile::offer_bundles(int64_t now) {
  if (!json_bool(data, "tutorial_done")) return false;
  bool any = false;
  const int top = league_reached();
  for (int i = 0; i <= top; ++i) {
    const std::string id(LEAGUES[static_cast<size_t>(i)].id);
    Json& bundles = section_of("bundles");  // afresh: adding pearls may grow the record
    if (bundles.contains(id)) continue;
    bundles[id] = Json{{"at", now}};
    // The starting league gets an entry but no pearls, since nobody had to climb to it.
    if (i > 0) add("pearls", SkinRules::EARN_LEAGUE);
    any = true;
  }
  if (any) save();
  return any;
}

// Pays without saving, so callers save afterwards. An unknown kind pays nothing, and a negative n
// counts as 0.
void Profile::grant(const Json& reward) {
  const std::string kind = json_str(reward, "kind");
  const int64_t n = std::max<int64_t>(0, whole(reward, "n"));
  if (kind == "coins") {
    add("coins", n);
  } else if (kind == "chest") {
    // Capped before the cast, so a huge stored number cannot overflow int.
    queue_chest(static_cast<int>(std::min<int64_t>(n, 1000)));
  } else if (kind == "unlock") {
    const std::string id = json_str(reward, "id");
    if (Defs::UNITS.has(id)) unlock(id);
  }
}

}  // namespace qv
