// Skins and cosmetic styles in the save: owned, open, offered, featured, worn.
#include <algorithm>

#include "core/clock.hpp"
#include "game/profile.hpp"
#include "game/profile_links.hpp"
#include "game/skin_rules.hpp"
#include "game/style_rules.hpp"

namespace qv {
namespace {

// The key used in skin_offers and skin_feature. skin_key_parts splits it at the first slash, so a
// fighter id must not contain one.
std::string skin_key(std::string_view fighter, std::string_view skin) {
  std::string k(fighter);
  k += '/';
  k += skin;
  return k;
}

// Entries that are not strings are passed over, since get<std::string> would throw on them.
bool list_has(const Json& list, std::string_view v) {
  if (!list.is_array()) return false;
  return std::any_of(list.begin(), list.end(), [&](const Json& e) { return e.is_string() && e.get<std::string>() == v; });
}

const Json& fighter_of(std::string_view id) { return json_obj(json_obj(Profile::data, "fighters"), id); }

// The fighter's skins entry, created empty on first change.
Json& skins_entry(std::string_view fighter) {
  // Each level is checked and replaced if it has the wrong type, so buy_skin and wear_skin can
  // write to own and on directly.
  Json& skins = Profile::data["skins"];
  if (!skins.is_object()) skins = Json::object();
  Json& e = skins[std::string(fighter)];
  if (!e.is_object()) e = Json::object();
  if (!e["own"].is_array()) e["own"] = Json::array();
  if (!e["on"].is_string()) e["on"] = "";
  return e;
}

// A negative time means the present; 0 is taken as a real time.
int64_t now_or(int64_t now) { return now < 0 ? clock::unix_now() : now; }

}  // namespace

// ---- skins ----

std::string Profile::skin_on(std::string_view fighter) { return json_str(json_obj(json_obj(data, "skins"), fighter), "on"); }

bool Profile::skin_owned(std::string_view fighter, std::string_view skin) {
  return list_has(json_list(json_obj(json_obj(data, "skins"), fighter), "own"), skin);
}

// Open means that the fighter is unlocked and has reached the level of the skin's tier; it says
// nothing of owning the skin. A fighter with no stored level counts as level 1.
bool Profile::skin_open(std::string_view fighter, std::string_view skin) {
  const int t = SkinRules::tier(fighter, skin);
  if (t < 0) return false;
  const Json& f = fighter_of(fighter);
  return json_bool(f, "unlocked") && json_int(f, "level", 1) >= SkinRules::LEVEL[static_cast<size_t>(t)];
}

// Lists skins that could be bought now, as [fighter, skin, tier]. pick_featured_skin reads the
// first two places, so their order matters.
Json Profile::skins_open() {
  Json out = Json::array();
  for (const auto& id : unit_ids()) {
    for (int t = 0; t < 3; ++t) {
      std::string_view skin = SkinRules::skin_at(id, t);
      if (skin.empty() || !skin_open(id, skin) || skin_owned(id, skin)) continue;
      out.push_back(Json::array({id, std::string(skin), t}));
    }
  }
  return out;
}

// The save holds the end of the offer in unix seconds. With an end of 1000, a now of 400 leaves
// 600 and a now of 1200 leaves 0; a missing offer reads as end 0.
int64_t Profile::skin_offer_left(std::string_view fighter, std::string_view skin, int64_t now) {
  const int64_t end = json_int(json_obj(data, "skin_offers"), skin_key(fighter, skin), 0);
  return std::max<int64_t>(0, end - now_or(now));
}

// Without a slash it returns false and leaves both outputs untouched.
bool Profile::skin_key_parts(std::string_view key, std::string& fighter, std::string& skin) {
  const size_t slash = key.find('/');
  if (slash == std::string_view::npos) return false;
  fighter.assign(key.substr(0, slash));
  skin.assign(key.substr(slash + 1));
  return true;
}

// The stored pick counts only on its own day, and it is checked again on each call: once the skin
// is bought, the feature is gone even though its key is still in the save.
std::string Profile::skin_featured() {
  const Json& feat = json_obj(data, "skin_feature");
  const std::string day = server_owned() ? server_day() : today();
  const std::string key = json_str(feat, "key");
  if (json_str(feat, "date") != day || key.empty()) return "";
  std::string f, s;
  if (!skin_key_parts(key, f, s) || !skin_open(f, s) || skin_owned(f, s)) return "";
  return key;
}

// An unknown skin is priced 0, so a buyer must rule that case out first, as buy_skin does.
int Profile::skin_price(std::string_view fighter, std::string_view skin, int64_t now) {
  const int t = SkinRules::tier(fighter, skin);
  if (t < 0) return 0;
  const bool offered = skin_offer_left(fighter, skin, now) > 0;
  const bool featured = skin_featured() == skin_key(fighter, skin);
  return SkinRules::price(t, offered, featured);
}

// Returns an empty string on success, otherwise a word for the first check that failed. All checks
// come before the first write, so a refused purchase leaves pearls and skins as they were.
std::string Profile::buy_skin(std::string_view fighter, std::string_view skin) {
  const int t = SkinRules::tier(fighter, skin);
  if (t < 0 || !json_bool(fighter_of(fighter), "unlocked")) return "no_skin";
  if (!skin_open(fighter, skin)) return "level";
  if (skin_owned(fighter, skin)) return "owned";
  // The price is taken before the skin is added to own, because skin_featured drops an owned skin
  // and the featured price would be lost.
  const int price = skin_price(fighter, skin);
  const int64_t pearls = json_int(data, "pearls");
  if (pearls < price) return "pearls";
  data["pearls"] = pearls - price;
  Json& e = skins_entry(fighter);
  e["own"].push_back(std::string(skin));
  e["on"] = std::string(skin);
  Json& offers = data["skin_offers"];
  // Erasing by key throws on a value that is not an object, and the indexing above leaves null
  // when there were no offers.
  if (offers.is_object()) offers.erase(skin_key(fighter, skin));
  save();
  tell(Json{{"do", "buy_skin"}, {"fighter", std::string(fighter)}, {"skin", std::string(skin)}});
  profile_links::log_event("skin_buy", Json{{"fighter", std::string(fighter)},
                                            {"skin", std::string(skin)},
                                            {"tier", t},
                                            {"pearls", price}});
  return "";
}

// An empty skin takes off the worn one and needs no ownership. Fighters without a row are refused
// before skins_entry can create an entry for them.
bool Profile::wear_skin(std::string_view fighter, std::string_view skin) {
  if (!SkinRules::row(fighter)) return false;
  if (!skin.empty() && !skin_owned(fighter, skin)) return false;
  skins_entry(fighter)["on"] = std::string(skin);
  save();
  tell(Json{{"do", "wear_skin"}, {"fighter", std::string(fighter)}, {"skin", std::string(skin)}});
  profile_links::log_event("skin_wear", Json{{"fighter", std::string(fighter)}, {"skin", std::string(skin)}});
  return true;
}

// Names that SkinRules does not know for that fighter are left out, so an outdated entry in the
// save does not reach the caller.
Json Profile::worn() {
  Json out = Json::object();
  const Json& skins = json_obj(data, "skins");
  for (auto it = skins.begin(); it != skins.end(); ++it) {
    const std::string on = json_str(it.value(), "on");
    if (!on.empty() && SkinRules::tier(it.key(), on) >= 0) out[it.key()] = on;
  }
  return out;
}

// Lays the skin on trial over the worn ones for its fighter. The save is not changed, and the
// trial skin need not be owned.
Json Profile::worn_now() {
  Json out = worn();
  std::string f, s;
  if (skin_key_parts(skin_trial, f, s) && SkinRules::tier(f, s) >= 0) out[f] = s;
  return out;
}

// Starts the timed offer when the fighter's level equals a tier's level exactly. A level past the
// mark opens nothing, so it has to be called at each level gained. The caller must save.
std::string Profile::open_skin_offer(std::string_view fighter, int64_t now) {
  const int64_t level = json_int(fighter_of(fighter), "level", 1);
  for (int t = 0; t < 3; ++t) {
    if (SkinRules::LEVEL[static_cast<size_t>(t)] != level) continue;
    std::string_view skin = SkinRules::skin_at(fighter, t);
    if (skin.empty()) return "";
    Json& offers = data["skin_offers"];
    if (!offers.is_object()) offers = Json::object();
    // Stores the end, not the start. If UNLOCK_HOURS were 24, a now of 1000 would store 87400.
    offers[skin_key(fighter, skin)] = now_or(now) + int64_t{SkinRules::UNLOCK_HOURS} * 3600;
    skin_opened = std::string(skin);
    return skin_opened;
  }
  return "";
}

// The date is written even when no skin is open, with an empty key that skin_featured reads as no
// feature.
void Profile::pick_featured_skin(std::string_view day) {
  const Json open = skins_open();
  std::string key;
  if (!open.empty()) {
    const Json& pick = open[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(open.size()) - 1))];
    key = skin_key(pick[0].get<std::string>(), pick[1].get<std::string>());
  }
  data["skin_feature"] = Json{{"date", std::string(day)}, {"key", key}};
}

// ---- styles ----

Json& Profile::style() {
  // Repairs the section and gives each kind a string slot, so writers can index own and on without
  // checks.
  Json& s = data["style"];
  if (!s.is_object()) s = Json::object();
  if (!s["own"].is_array()) s["own"] = Json::array();
  Json& on = s["on"];
  if (!on.is_object()) on = Json::object();
  for (auto kind : StyleRules::KINDS) {
    Json& v = on[std::string(kind)];
    if (!v.is_string()) v = "";
  }
  return s;
}

// Turns the name of a goal into its present value; an unknown name gives 0. Peak takes the larger
// of the stored peak and the present trophies, in case the stored one lags.
int64_t Profile::style_stat(std::string_view key) {
  if (key == "wins" || key == "matches") return json_int(data, key);
  if (key == "peak") return std::max(json_int(data, "peak"), json_int(data, "trophies"));
  if (key == "busts" || key == "monsters" || key == "gems" || key == "best_streak") {
    return json_int(json_obj(data, "stats"), key);
  }
  if (key == "fighters" || key == "level") {
    int64_t count = 0, top = 0;
    const Json& fighters = json_obj(data, "fighters");
    for (auto it = fighters.begin(); it != fighters.end(); ++it) {
      // Locked fighters count for neither goal: with unlocked ones at levels 3 and 7 and a locked
      // one at 9, fighters is 2 and level is 7.
      if (!json_bool(it.value(), "unlocked")) continue;
      ++count;
      top = std::max(top, json_int(it.value(), "level", 1));
    }
    return key == "fighters" ? count : top;
  }
  if (key == "trail") return json_int(json_obj(data, "trail"), "cleared");
  return 0;
}

// A style is owned if it is in the own list or if its goal is met now. Earned styles are worked
// out on each call and need no entry in the list; given ones count only through the list.
bool Profile::style_owned(std::string_view id) {
  const StyleRules::Item* it = StyleRules::find(id);
  if (!it) return false;
  if (list_has(json_list(json_obj(data, "style"), "own"), id)) return true;
  if (StyleRules::is_given(id)) return false;
  return style_stat(it->earn) >= it->n;
}

// The value stops at the goal, so 73 wins toward 50 read as 50 of 50. Unknown and given styles
// have no goal and yield two zeros.
std::array<int64_t, 2> Profile::style_progress(std::string_view id) {
  const StyleRules::Item* it = StyleRules::find(id);
  if (!it || StyleRules::is_given(id)) return {0, 0};
  return {std::min<int64_t>(style_stat(it->earn), it->n), it->n};
}

// Kind and ownership are checked again on reading, so a stored style that no longer qualifies
// shows as none.
std::string Profile::style_on(std::string_view kind) {
  const std::string id = json_str(json_obj(json_obj(data, "style"), "on"), kind);
  if (id.empty() || StyleRules::kind_of(id) != kind || !style_owned(id)) return "";
  return id;
}

// An empty id clears the slot of that kind.
bool Profile::wear_style(std::string_view kind, std::string_view id) {
  if (!StyleRules::is_kind(kind)) return false;
  if (!id.empty() && (StyleRules::kind_of(id) != kind || !style_owned(id))) return false;
  style()["on"][std::string(kind)] = std::string(id);
  save();
  tell(Json{{"do", "wear_style"}, {"kind", std::string(kind)}, {"id", std::string(id)}});
  profile_links::log_event("style_wear", Json{{"kind", std::string(kind)}, {"id", std::string(id)}});
  return true;
}

// The tip key must be built just as in mark_style_seen, or styles would stay unseen.
std::vector<std::string> Profile::style_unseen() {
  std::vector<std::string> out;
  for (auto kind : StyleRules::KINDS) {
    for (const auto& it : StyleRules::order(kind)) {
      if (style_owned(it.id) && !tip_seen("sty_seen_" + std::string(it.id))) out.emplace_back(it.id);
    }
  }
  return out;
}

void Profile::mark_style_seen(std::string_view id) { mark_tip("sty_seen_" + std::string(id)); }

// False also covers a style already earned through its goal, and season_grant relies on this to
// pay coins instead. The caller saves.
bool Profile::style_give(std::string_view id) {
  if (!StyleRules::find(id) || style_owned(id)) return false;
  style()["own"].push_back(std::string(id));
  return true;
}

}  // namespace qv
