/*
 * Gathers the text keys that are built at run time into one constant list, so that checks can walk
 * them without running the code that asks for them. The slot arrays come first, kFamilies joins
 * them to a prefix and a suffix, and key_families() hands out the result, from which
 * KeyFamily::key() makes the full key. One array can serve several families, so a slot added to it
 * calls for a text under each of their prefixes. A key without a text does not stop the program:
 * T::t() shows the key itself.
 */
#include "text/key_families.hpp"

namespace qv {
namespace {

using sv = std::string_view;

// Two families use this array, so a new id needs two texts: night needs ar_tw_night and
// ar_twd_night.
constexpr sv kTwists[] = {"night", "bounty", "swift_storm", "winds", "mirror", "glass", "tools", "light_feet", "gem_rush"};
constexpr sv kOaths[] = {"wind", "storm", "ambush", "hunter", "iron", "stand", "plunder", "falcon", "water", "wrath"};
// Shared by three families: stars gives ar_m_stars, ar_mood_stars and ar_mood_soon_stars.
constexpr sv kMoods[] = {"stars", "haboob", "flood"};
constexpr sv kTools[] = {"smoke", "flask", "snare", "horn"};
// Armor's number shows under ar_r_armor (listed on its own below).
constexpr sv kRelics[] = {"might", "haste", "vigor", "swift", "leech"};
constexpr sv kArmor[] = {"armor"};
constexpr sv kArenaMaps[] = {"arena", "arena2", "arena_ford", "arena_souq", "arena_dunes",
                             "oasis", "wadi", "arena_town", "arena_caravan"};
// A subset of kArenaMaps: arena, arena2 and oasis have an ar_map_ key but no ar_idea_ key.
constexpr sv kIdeaMaps[] = {"arena_ford", "arena_souq", "arena_dunes", "arena_town", "arena_caravan", "wadi"};
constexpr sv kLegend[] = {"you", "others", "crates", "guards", "caravan"};
constexpr sv kChallenges[] = {"top3", "win", "kos", "crates", "relics", "play", "rolls",
                              "jars", "crown", "spring", "wind", "tools", "night", "back"};
// Numbers are kept as text because key() only joins strings. The list starts at 2, so there is no
// ar_streak_1.
constexpr sv kKoStreak[] = {"2", "3", "4"};
constexpr sv kRanks[] = {"0", "1", "2", "3", "4", "5", "6"};
constexpr sv kAttacks[] = {"shot", "swing", "thrust", "lob"};
constexpr sv kSquadMaps[] = {"oasis", "ruins", "souq", "deera", "wadi", "tutorial", "training", "trail1", "trail2", "trail3"};
constexpr sv kMods[] = {"gem_rush", "bargain", "chest_rush"};
constexpr sv kEvents[] = {"runner", "gem_rain", "royal_chest"};
constexpr sv kGoals[] = {"goal", "coins", "price", "power", "spell", "fuse", "event", "rival", "turbo", "boss", "final", "hurt"};
constexpr sv kLessons[] = {"power", "spell", "turbo"};
constexpr sv kTips[] = {"power1", "power2", "stack"};
constexpr sv kChests[] = {"wood", "silver", "gold", "royal"};
// The prefix for these has no closing underscore, so slot 0 gives rarity0, not rarity_0. The same
// holds for skin_tier, share_p, tr_warn_t and tr_ch_risk.
constexpr sv kRarity[] = {"0", "1", "2"};
constexpr sv kRoles[] = {"fighter", "tank", "ranged", "healer", "supplier", "speedster", "leader", "elder"};
// Twelve ids under say_, mg_ and mg_hint_ make 36 keys. Since mg_ also begins mg_hint_, mg_rhythm_
// and mg_count_, an id that starts with hint_, rhythm_ or count_ could clash with those families.
constexpr sv kFighters[] = {"sayyaf", "faris", "rami", "saqqar", "bahhar", "tajir",
                            "hakeem", "kashshaf", "rammah", "tabbal", "haddad", "naffat"};
constexpr sv kPowers[] = {"quake", "firepot", "dash", "slam", "volley", "dive", "net", "discount", "mend", "sprint", "guard", "rally"};
constexpr sv kQuests[] = {"monsters", "gems", "chests", "fusions", "matches", "play", "stay", "top3", "powers", "busts", "coins",
                          "rampages", "spells", "minutes", "big_squad", "gems_one", "pick", "boss", "royal", "survive", "monsters_one"};
// The leading letter belongs to the id, so t_rain gives sty_t_rain. Ids that start with tab_ or
// how_ would run into the sty_tab_ and sty_how_ families.
constexpr sv kStyles[] = {"t_rain", "t_field", "t_breaker", "t_dust", "t_hunter", "t_gems", "t_dunes", "t_champion",
                          "t_caravan", "t_pathfinder", "t_cv_guard", "t_cv_road", "t_cv_caller", "t_cv_lantern",
                          "t_st_child", "t_st_rider", "t_st_eye", "t_st_rock", "t_nt_watch", "t_nt_stars",
                          "t_nt_falcon", "t_nt_ember", "f_sadu", "f_gold", "f_blades", "f_crown", "f_cv_rope",
                          "f_st_dune", "f_nt_sky", "f_palm", "f_week", "k_sand", "k_gold", "k_cv_lantern",
                          "k_st_whirl", "k_nt_stars", "k_fire", "r_dust", "r_cv_ember", "r_st_sand", "r_nt_star", "r_flame"};
constexpr sv kStyleKinds[] = {"title", "frame", "ko", "trail"};
constexpr sv kEarn[] = {"wins", "matches", "peak", "busts", "monsters", "gems", "best_streak", "fighters", "level", "trail", "league"};
constexpr sv kThemes[] = {"caravan", "storm", "nights"};
constexpr sv kLeagues[] = {"bronze", "silver", "gold", "platinum", "diamond", "champion"};
// Listed with the suffix _t alone: up gives lgw_up_t, and there is no plain lgw_up.
constexpr sv kWeekResults[] = {"up", "stay", "down", "away"};
constexpr sv kSkinTiers[] = {"0", "1", "2", "3"};
constexpr sv kBattles[] = {"squad", "gems", "last"};
// Kept apart from kBattles because of duo, which has bt_duo_d but no bt_duo.
constexpr sv kBattleDescs[] = {"squad", "gems", "last", "duo"};
constexpr sv kFeatures[] = {"fighters", "road", "quests", "shop", "battle", "daily", "social", "league", "trail_in"};
constexpr sv kCoach[] = {"p_fighters", "p_quests", "p_road", "p_social", "p_daily", "run"};
// Info cards: the lobby panels, then the trail page.
constexpr sv kInfoLobby[] = {"p_fighters", "p_quests", "p_road", "p_social", "p_daily"};
constexpr sv kInfoTrail[] = {"run", "pass", "raids", "day"};
constexpr sv kContact[] = {"idea", "problem", "purchase", "other", "short", "too_many", "offline"};
constexpr sv kReports[] = {"name", "chat", "cheat", "other"};
constexpr sv kRules[] = {"1", "2", "3"};
constexpr sv kPresence[] = {"online", "match", "offline"};
constexpr sv kFriendEvents[] = {"request", "declined", "dm", "accepted"};
constexpr sv kTribeNotes[] = {"joined", "founded", "asked", "gave", "quit", "out"};
constexpr sv kReminders[] = {"daily", "squad", "trail", "tribe", "last", "streak_keep", "streak_save"};
// Kept out of kReminders because that array is listed both plain and with _t. These two have no _t
// key of their own; the one league title is nt_league_t, from the array below.
constexpr sv kLeagueReminders[] = {"league_hold", "league_close"};
constexpr sv kLeagueReminderTitle[] = {"league"};
constexpr sv kSharePlaces[] = {"1", "2", "3"};
constexpr sv kWarn[] = {"1", "2"};
constexpr sv kRisk[] = {"0", "1", "2"};
constexpr sv kTrailWhy[] = {"tries", "locked", "busy", "offline"};
constexpr sv kCurses[] = {"swarm", "swift_foes", "frail", "no_hearts", "glass"};
constexpr sv kChapters[] = {"1", "2", "3"};
constexpr sv kModes[] = {"dark", "survive", "treasure"};
// The kModes ids without dark, so tr_mode_dark exists but tr_clock_dark does not.
constexpr sv kClocks[] = {"survive", "treasure"};
constexpr sv kPicks[] = {"fighter", "spell", "bless"};
// The first five ids repeat kRelics, and both arrays go under tr_b_, so a walk over the families
// meets tr_b_might twice. Code that counts keys or expects them to be unique must allow for that.
// The tr_bd_ family uses this array alone.
constexpr sv kBoons[] = {"might", "haste", "vigor", "swift", "leech", "thorns", "gold", "storm", "phoenix", "feast", "twin"};
constexpr sv kOutcomes[] = {"won", "banked", "lost"};
constexpr sv kElites[] = {"swift", "burst", "regen"};
constexpr sv kTutSteps[] = {"pick", "move", "fight", "chest", "pick2", "fuse", "gems", "done"};
// Overlaps kTutSteps but does not match it: move gives both tut_move and tut_move_s, while goal
// has only the _s key and done only the plain one.
constexpr sv kTutCards[] = {"goal", "squad", "move", "fight", "chest", "fuse", "gems", "rivals"};
constexpr sv kPraise[] = {"0", "1", "2"};
constexpr sv kCaptions[] = {"1", "2", "3", "4", "5"};
constexpr sv kRhythms[] = {"maqsum", "baladi", "saidi"};
constexpr sv kScoreUnits[] = {"birds", "cuts", "metres", "beats", "hits", "blocks", "pegs", "deals", "recipes", "strikes", "pearls", "burnt"};

// The slots member is a span, which views an array without owning it, so the arrays are named
// constants that live as long as this table. A prefix may appear in several rows when the suffix
// or the slots differ. For example, {"nt_", kReminders, "_t"} with slot daily gives nt_daily_t,
// while the row without a suffix gives nt_daily.
constexpr KeyFamily kFamilies[] = {
    {"ar_tw_", kTwists, ""},
    {"ar_twd_", kTwists, ""},
    {"ar_o_", kOaths, ""},
    {"ar_os_", kOaths, ""},
    {"ar_m_", kMoods, ""},
    {"ar_mood_", kMoods, ""},
    {"ar_mood_soon_", kMoods, ""},
    {"ar_t_", kTools, ""},
    {"tr_b_", kRelics, ""},
    {"ar_r_", kArmor, ""},
    {"ar_map_", kArenaMaps, ""},
    {"ar_idea_", kIdeaMaps, ""},
    {"ar_lg_", kLegend, ""},
    {"ar_ch_", kChallenges, ""},
    {"ar_streak_", kKoStreak, ""},
    {"ar_rank_", kRanks, ""},
    {"ar_a_", kAttacks, ""},
    {"map_", kSquadMaps, ""},
    {"mod_", kMods, ""},
    {"modd_", kMods, ""},
    {"mods_", kMods, ""},
    {"ev_", kEvents, ""},
    {"gl_", kGoals, ""},
    {"learn_", kLessons, ""},
    {"tip_", kTips, ""},
    {"chest_", kChests, ""},
    {"rarity", kRarity, ""},
    {"role_", kRoles, ""},
    {"say_", kFighters, ""},
    {"mg_", kFighters, ""},
    {"mg_hint_", kFighters, ""},
    {"pw_", kPowers, ""},
    {"q_", kQuests, ""},
    {"sty_", kStyles, ""},
    {"sty_tab_", kStyleKinds, ""},
    {"sty_how_", kEarn, ""},
    {"ssn_kind_", kStyleKinds, ""},
    {"ssn_new_", kStyleKinds, ""},
    {"ssn_th_", kThemes, ""},
    {"lg_", kLeagues, ""},
    {"lgw_", kWeekResults, "_t"},
    {"skin_tier", kSkinTiers, ""},
    {"bt_", kBattles, ""},
    {"bt_", kBattleDescs, "_d"},
    {"new_", kFeatures, ""},
    {"coach_", kCoach, ""},
    {"tr_info_", kInfoLobby, ""},
    {"tr_info_", kInfoLobby, "_t"},
    {"tr_info_", kInfoTrail, ""},
    {"tr_info_", kInfoTrail, "_t"},
    {"contact_", kContact, ""},
    {"rep_", kReports, ""},
    {"rules_", kRules, ""},
    {"st_", kPresence, ""},
    {"fr_", kFriendEvents, ""},
    {"tribe_", kTribeNotes, ""},
    {"nt_", kReminders, ""},
    {"nt_", kReminders, "_t"},
    {"nt_", kLeagueReminders, ""},
    {"nt_", kLeagueReminderTitle, "_t"},
    {"share_p", kSharePlaces, ""},
    {"tr_warn_t", kWarn, ""},
    {"tr_ch_risk", kRisk, ""},
    {"tr_why_", kTrailWhy, ""},
    {"tr_curse_", kCurses, ""},
    {"tr_boss_en_", kChapters, ""},
    {"tr_boss_sub_", kChapters, ""},
    {"tr_mode_", kModes, ""},
    {"tr_clock_", kClocks, ""},
    {"tr_kind_", kPicks, ""},
    {"tr_b_", kBoons, ""},
    {"tr_bd_", kBoons, ""},
    {"tr_end_", kOutcomes, ""},
    {"tr_elite_", kElites, ""},
    {"tut_", kTutSteps, ""},
    {"tut_", kTutCards, "_s"},
    {"tut_praise_", kPraise, ""},
    {"cut_", kCaptions, ""},
    {"mg_rhythm_", kRhythms, ""},
    {"mg_count_", kScoreUnits, ""},
};

}  // namespace

// The span views constant data that lasts for the whole run, so callers may keep it, and it is
// ready even during static initialisation.
std::span<const KeyFamily> key_families() { return kFamilies; }

}  // namespace qv
