// Numbers and their nouns in the Arabic table. Arabic agreement depends on the
// count (1 and 2 stand alone, 3..10 take the plural, 11..99 the accusative
// singular, by the last two digits), so a row is right only for the counts
// its callers really pass. Two rules hold the table together:
// - a "%d" followed by a noun is listed below with the counts its callers
//   pass and the noun's forms; every other "%d" stands where any count reads
//   right (a label "…: %d", "%d من العملات", a unit abbreviation);
// - a counted noun from T::count stands after a preposition or as the second
//   term of a construct (genitive), or as an object; never as subject or
//   predicate, since the dual forms are the genitive ones ("نقطتين", not
//   "نقطتان"), and a masculine object never at 1 ("مركزًا" needs the alif).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "game/arena_rank.hpp"
#include "game/profile.hpp"
#include "game/streak_rules.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"

namespace qv {
namespace {

std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    out.emplace_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// The text without its vowel marks (unvowelled "مرحلةً" is "مرحلة").
std::string bare(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 == 0xD9 && i + 1 < s.size()) {
      auto b1 = static_cast<unsigned char>(s[i + 1]);
      if ((b1 >= 0x8B && b1 <= 0x92) || b1 == 0xB0) {  // U+064B..U+0652, U+0670
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

bool starts_arabic_letter(std::string_view w) {
  if (w.size() < 2) return false;
  auto b0 = static_cast<unsigned char>(w[0]), b1 = static_cast<unsigned char>(w[1]);
  unsigned cp = ((b0 & 0x1Fu) << 6) | (b1 & 0x3Fu);
  return (b0 & 0xE0) == 0xC0 && cp >= 0x0621 && cp <= 0x064A;
}

std::string trim_punct(std::string w) {
  for (std::string_view p : {":", "!", "،", ".", "؟"}) {
    while (w.size() >= p.size() && w.ends_with(p)) w.resize(w.size() - p.size());
  }
  return w;
}

// Which form T::count picks for n (0 one, 1 dual, 2 few, 3 many) and whether
// the number is written.
struct Pick {
  int form;
  bool number;
};
Pick pick(int64_t n) {
  if (n == 1) return {0, false};
  if (n == 2) return {1, false};
  int64_t k = n % 100;
  return {k >= 3 && k <= 10 ? 2 : k >= 11 ? 3 : 0, true};
}

// The word after the index-th "%d" of a format, "" when none follows.
std::string word_after(std::string_view text, int index) {
  size_t at = std::string_view::npos, from = 0;
  for (int i = 0; i <= index; ++i) {
    at = text.find("%d", from);
    if (at == std::string_view::npos) return "";
    from = at + 2;
  }
  std::string_view rest = text.substr(from);
  if (!rest.starts_with(" ")) return "";
  rest.remove_prefix(1);
  return trim_punct(std::string(rest.substr(0, rest.find(' '))));
}

// A fixed noun after a number, right for n? "" when right, else why.
std::string fixed_noun_fault(std::string_view text, int index, std::string_view forms, int64_t n) {
  const std::vector<std::string> f = split(forms, '|');
  const std::string word = word_after(text, index);
  const Pick p = pick(n);
  if (!p.number) return "a count of " + std::to_string(n) + " stands alone, without its number";
  if (bare(word) != bare(f[size_t(p.form)])) return "\"" + word + "\" for \"" + f[size_t(p.form)] + "\"";
  return "";
}

// Words that may follow a number whatever it is: partitive "من", prepositions,
// and the abbreviated units.
const std::set<std::string> kAnyCount = {"من", "إلى", "في", "كل", "للدمج", "ث", "د", "س", "م"};

// Callers' counts for the rows that write a noun after "%d".
struct Fixed {
  std::string key;
  int index;  // which "%d"
  std::string forms;  // one|two|few|many of the noun in the row
  std::vector<int64_t> counts;
  std::string from;  // where the counts come from
};

std::vector<Fixed> fixed_rows() {
  std::vector<Fixed> rows = {
      {"tr_shot", 0, "سهم|سهمين|سهام|سهمًا", {*Defs::UNITS.find("rami")->power_shot, 3},
       "the archer's power_shot, and 3 with the quick_shot perk"},
      {"bt_f_min", 0, "دقيقة|دقيقتين|دقائق|دقيقةً", {int64_t(Defs::MATCH_TIME / 60)}, "the squad battle's length"},
      {"bt_f_squads", 0, "فريق|فريقين|فرق|فريقًا", {Defs::SQUAD_COUNT}, "the squads of a squad battle"},
      {"share_squads", 0, "فريق|فريقين|فرق|فريقًا", {5, 6, 8, 10, Defs::SQUAD_COUNT},
       "a squad battle, or a custom room of 5, 6, 8 or 10 squads"},
      {"tr_reached", 1, "مرحلة|مرحلتين|مراحل|مرحلةً", {Profile::TRAIL_STAGES}, "the stages of a trail run"},
      // The lobby's unlock table waits at most four matches; one and two have
      // rows of their own (lock_1, lock_2, opens_1, opens_2).
      {"lock_n", 0, "مباراة|مباراتين|مباريات|مباراةً", {3, 4}, "the home tiles' unlock waits of three and four"},
      {"opens_n", 0, "مباراة|مباراتين|مباريات|مباراةً", {3, 4}, "the home tiles' unlock waits of three and four"},
  };
  Fixed league{"lg_reached", 0, "كأس|كأسين|كؤوس|كأسًا", {}, "the trophies each league starts at"};
  for (const auto& l : Profile::LEAGUES) league.counts.push_back(l.at);
  rows.push_back(league);
  const std::map<std::string, std::string> challenge_nouns = {
      {"wind", "زوبعة|زوبعتين|زوابع|زوبعةً"}, {"tools", "أداة|أداتين|أدوات|أداةً"},
      {"kos", "فارس|فارسين|فرسان|فارسًا"},    {"crates", "صندوق|صندوقين|صناديق|صندوقًا"},
      {"relics", "أثر|أثرين|آثار|أثرًا"},     {"play", "مباراة|مباراتين|مباريات|مباراةً"},
      {"rolls", "مرة|مرتين|مرات|مرةً"},       {"jars", "جرة|جرتين|جرار|جرةً"},
      {"spring", "نقطة|نقطتين|نقاط|نقطةً"},
  };
  for (const auto& c : ArenaRank::CHALLENGES) {
    auto it = challenge_nouns.find(std::string(c.id));
    if (it != challenge_nouns.end()) {
      rows.push_back({"ar_ch_" + std::string(c.id), 0, it->second, {c.goal}, "the daily challenge's goal"});
    }
  }
  return rows;
}

class TableCounts : public ::testing::Test {
 protected:
  void SetUp() override {
    lang_ = std::string(T::lang());
    T::set_lang("ar");
  }
  void TearDown() override { T::set_lang(lang_); }
  std::string lang_;
};

TEST_F(TableCounts, FixedNounsAgreeWithEveryCountTheirCallersPass) {
  std::map<std::pair<std::string, int>, const Fixed*> listed;
  const std::vector<Fixed> rows = fixed_rows();
  for (const Fixed& f : rows) listed[{f.key, f.index}] = &f;

  for (const Fixed& f : rows) {
    ASSERT_TRUE(T::has(f.key)) << f.key;
    const std::string_view text = T::t(f.key);
    for (int64_t n : f.counts) {
      EXPECT_EQ(fixed_noun_fault(text, f.index, f.forms, n), "") << f.key << " at " << n << " (" << f.from << ")";
    }
  }
  // Every other number of the table is followed by no noun at all.
  for (const TextRow& r : T::S.rows()) {
    std::string_view ar = r.text.ar;
    int index = 0;
    for (size_t at = ar.find("%d"); at != std::string_view::npos; at = ar.find("%d", at + 2), ++index) {
      const std::string w = word_after(ar, index);
      if (w.empty() || !starts_arabic_letter(w) || kAnyCount.contains(w)) continue;
      EXPECT_TRUE(listed.contains({std::string(r.key), index}))
          << r.file << ":" << r.line << " " << r.key << ": \"%d " << w << "\" agrees only with some counts";
    }
  }

  // The wordings this replaced, with the counts that showed them wrong.
  EXPECT_NE(fixed_noun_fault("ابقَ صامدًا حتى يحلّ الليل %d مرات", 0, "مرة|مرتين|مرات|مرةً", 2), "");
  EXPECT_NE(fixed_noun_fault("المتبقي %d أيام", 0, "يوم|يومين|أيام|يومًا", 12), "");
  EXPECT_NE(fixed_noun_fault("+%d عملة", 0, "عملة|عملتين|عملات|عملةً", 5), "");
  EXPECT_EQ(fixed_noun_fault("+%d عملة", 0, "عملة|عملتين|عملات|عملةً", 25), "");
}

// A slot a counted noun fills: the genitive after `word`, or an object.
enum class Slot { Genitive, Object };

// Words after which a counted noun is genitive: prepositions, and the heads
// of a construct ("طوال", "بُعد", "سلسلة").
const std::set<std::string> kGenitiveHeads = {"إلى", "على", "من",  "في",    "بعد",   "عند",  "طوال",
                                              "كل",  "لمدة", "خلال", "بمقدار", "برصيد", "سلسلة", "جائزة"};

// The word before the index-th "%s" of a text.
std::string word_before(std::string_view text, int index) {
  size_t at = std::string_view::npos, from = 0;
  for (int i = 0; i <= index; ++i) {
    at = text.find("%s", from);
    if (at == std::string_view::npos) return "";
    from = at + 2;
  }
  std::string_view head = text.substr(0, at);
  while (head.ends_with(" ")) head.remove_suffix(1);
  size_t sp = head.rfind(' ');
  return trim_punct(std::string(head.substr(sp == std::string_view::npos ? 0 : sp + 1)));
}

// Why a counted noun in this slot is wrong for n, or "".
std::string slot_fault(std::string_view text, int index, Slot slot, std::string_view noun, int64_t n) {
  if (slot == Slot::Genitive) {
    const std::string w = bare(word_before(text, index));
    return kGenitiveHeads.contains(w) ? "" : "\"" + w + " %s\": the count stands as subject or predicate";
  }
  const std::string one = split(T::t(noun), '|')[0];
  if (n == 1 && !one.ends_with("ة")) return "\"" + one + "\" as an object needs \"" + one + "ًا\"";
  return "";
}

struct Counted {
  std::string key;
  int index;  // which "%s"
  Slot slot;
  std::string noun;
  std::vector<int64_t> counts;
  std::string from;
};

std::vector<int64_t> span(int64_t lo, int64_t hi) {
  std::vector<int64_t> v;
  for (int64_t n = lo; n <= hi; ++n) v.push_back(n);
  return v;
}

std::vector<Counted> counted_rows() {
  using S = Slot;
  std::vector<int64_t> milestones;
  for (const auto& m : StreakRules::MILESTONES) milestones.push_back(m.n);
  milestones.push_back(StreakRules::MILESTONES.back().n + StreakRules::AFTER);
  std::vector<Counted> rows = {
      {"rename_wait", 0, S::Genitive, "n_day", span(1, 30), "the wait before the next name change"},
      {"rename_wait", 0, S::Genitive, "n_month", span(1, 12), "the same wait in months"},
      {"renamed", 0, S::Genitive, "n_day", span(1, 30), "the wait after a name change"},
      {"ask_rule_short", 0, S::Genitive, "n_day", span(1, 30), "how often a name may change"},
      {"unl_text", 1, S::Object, "n_piece", span(1, 10), "the map pieces that free a fighter"},
      {"road_chest", 0, S::Object, "n_prize", span(1, 120), "the cards in a road chest"},
      {"won_chest", 1, S::Object, "n_prize", span(1, 120), "the cards in a won chest"},
      {"lgw_to_up", 0, S::Genitive, "n_point", span(1, 300), "points to the up zone"},
      {"lgw_to_prize", 0, S::Genitive, "n_point", span(1, 300), "points to the prizes"},
      {"lgw_to_safe", 0, S::Genitive, "n_point", span(1, 300), "points clear of the drop"},
      {"lgr_up_only", 0, S::Genitive, "n_place", span(1, 29), "places moved up on the ladder"},
      {"sk_next", 0, S::Genitive, "n_day", milestones, "the next streak milestone"},
      {"sk_next", 1, S::Genitive, "n_day", span(1, StreakRules::AFTER), "days to the next milestone"},
      {"sk_milestone", 0, S::Genitive, "n_day", milestones, "a milestone reached"},
      {"nt_streak_save", 0, S::Genitive, "n_day", span(1, 400), "the streak at risk"},
      {"nt_streak_keep", 0, S::Genitive, "n_day", span(1, 400), "the streak kept"},
      {"nt_league_hold", 0, S::Genitive, "n_hour", span(1, 72), "hours to the league's end"},
      {"nt_league_close", 0, S::Genitive, "n_hour", span(1, 72), "hours to the league's end"},
      {"nt_league_close", 1, S::Genitive, "n_point", span(1, 300), "points to the next place"},
      {"tribe_results", 0, S::Object, "n_tribe", span(0, 50), "tribes a search found"},
      {"ar_gems_goal", 0, S::Object, "n_gem", span(1, 30), "gems the team carries"},
      {"ar_gems_goal", 1, S::Object, "n_second", span(1, 30), "seconds the team holds them"},
      {"tr_given_piece", 0, S::Genitive, "n_piece", span(1, 3), "map pieces a run brought"},
      {"dg_crowd", 0, S::Genitive, "n_player", span(1, 500), "the crowd of the bigger prizes"},
      {"sty_season_back", 0, S::Genitive, "n_month", span(1, 12), "months until a season returns"},
      {"lgw_result", 0, S::Genitive, "n_point", span(0, 300), "the week's league points"},
  };
  // Times left written as counted days, hours or minutes (and "lgw_and"
  // joining days and hours, which takes the case of its slot).
  for (const char* key : {"sk_risk", "lgw_ends", "ssn_left", "dg_ends", "tr_day_ends", "shop_refresh", "req_wait",
                          "skin_offer"}) {
    for (const char* noun : {"n_day", "n_hour", "n_minute"}) {
      rows.push_back({key, 0, S::Genitive, noun, span(1, 59), "a time left"});
    }
  }
  // The quests, with their own goals; which slot each quest's wording gives.
  const std::map<std::string, Slot> quest_slot = {
      {"monsters", S::Genitive}, {"gems", S::Object},     {"chests", S::Object},    {"fusions", S::Object},
      {"matches", S::Object},    {"play", S::Object},     {"stay", S::Object},      {"powers", S::Object},
      {"busts", S::Object},      {"coins", S::Object},    {"spells", S::Object},    {"minutes", S::Object},
      {"big_squad", S::Genitive}, {"gems_one", S::Object}, {"survive", S::Object},  {"monsters_one", S::Genitive},
  };
  for (const auto& q : Profile::QUESTS) {
    const std::string id(q.id);
    const int64_t goal = q.goal / std::max(1, q.per);
    if (id == "pick") {
      rows.push_back({"q_pick", 1, S::Object, "n_time", {goal}, "the quest's goal"});
    } else if (id == "rampages") {
      rows.push_back({"q_rampages", 0, S::Genitive, "n_monster", {Defs::RAMPAGE_KILLS}, "a rampage's knock-outs"});
      rows.push_back({"q_rampages", 1, S::Genitive, "n_second", {int64_t(Defs::RAMPAGE_WINDOW)}, "its window"});
      rows.push_back({"q_rampages", 2, S::Object, "n_time", {goal}, "the quest's goal"});
    } else if (!q.noun.empty()) {
      auto it = quest_slot.find(id);
      if (it == quest_slot.end()) {
        ADD_FAILURE() << "quest " << id << " has no slot in this table";
        continue;
      }
      rows.push_back({"q_" + id, 0, it->second, std::string(q.noun), {goal}, "the quest's goal"});
    }
  }
  return rows;
}

TEST_F(TableCounts, CountedNounsStandWhereTheirFormsAreRight) {
  for (const Counted& c : counted_rows()) {
    ASSERT_TRUE(T::has(c.key)) << c.key;
    const std::string_view text = T::t(c.key);
    for (int64_t n : c.counts) {
      EXPECT_EQ(slot_fault(text, c.index, c.slot, c.noun, n), "") << c.key << " with " << n << " " << c.noun
                                                                  << " (" << c.from << ")";
    }
  }
  // The wordings this replaced.
  EXPECT_NE(slot_fault("تفصلك %s عن الصعود", 0, Slot::Genitive, "n_point", 2), "");
  EXPECT_NE(slot_fault("الهدف التالي: %s · المتبقي %s", 1, Slot::Genitive, "n_day", 2), "");
  EXPECT_NE(slot_fault("تقدّمت %s", 0, Slot::Object, "n_place", 1), "");
  EXPECT_EQ(slot_fault("أقصِ %s", 0, Slot::Object, "n_player", 2), "");
}

// The sentences as shown, for the counts where case shows: the genitive dual,
// one alone, and the accusative of 11 and above.
TEST_F(TableCounts, CountsReadRightInTheirSentences) {
  struct Said {
    std::string got, want;
  } cases[] = {
      {T::f("lgw_to_up", T::count(2, "n_point")), "تحتاج إلى نقطتين للصعود"},
      {T::f("lgw_to_safe", T::count(11, "n_point")), "تحتاج إلى 11 نقطةً لتتفادى الهبوط"},
      {T::f("lgr_up_only", T::count(1, "n_place")), "تقدّمت بمقدار مركز"},
      {T::f("lgr_up_only", T::count(12, "n_place")), "تقدّمت بمقدار 12 مركزًا"},
      {T::f("sk_next", T::count(7, "n_day"), T::count(2, "n_day")), "الهدف التالي: سلسلة من 7 أيام · على بُعد يومين"},
      {T::f("sk_milestone", T::count(14, "n_day")), "جائزة سلسلة 14 يومًا تنتظرك في الساحة"},
      {T::f("nt_league_close", T::count(2, "n_hour"), 4, T::count(2, "n_point"), 3),
       "ينتهي الدوري بعد ساعتين. أنت في المركز 4، وعلى بُعد نقطتين من المركز 3."},
      {T::f("tr_given_piece", T::count(2, "n_piece")), "حصلت على قطعتين من الخريطة"},
      {T::f("won_chest", "صندوق فضي", T::count(2, "n_prize")), "صندوق فضي · يضمّ جائزتين"},
      {T::f("week_left", 2), "الأيام المتبقية: 2"},
      {T::f("blk_more", 2), "وآخرون (2)"},
      {T::f("ar_ch_night", 2), "ابقَ صامدًا حتى يحلّ الليل في 2 من المباريات"},
      {T::f("tr_held", 3, 250), "خصوم صدّتهم قافلتك: 3 — استلم 250 من العملات"},
      {T::f("streak", 3, 15), "سلسلة ×3 (\u2066+15\u2069٪)"},  // the signed number isolated left to right
      {Profile::quest_text(json_parse(R"({"id":"busts"})")), "أقصِ لاعبَين اثنين"},
      {Profile::quest_text(json_parse(R"({"id":"survive"})")), "أنهِ مباراة دون أن تُقصى"},
  };
  for (const Said& s : cases) EXPECT_EQ(s.got, s.want);
}

}  // namespace
}  // namespace qv
