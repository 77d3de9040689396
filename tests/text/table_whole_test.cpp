// Checks the whole text table as written in text/table/*.tsv, independently of
// the generator that compiles it: every key once, formats that the callers can
// fill in either language, the counted nouns, and each column in its script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.hpp"
#include "tests/text/table_rows.hpp"

namespace {

namespace fs = std::filesystem;

constexpr size_t kTableKeys = qv::texttest::kTableRows;
constexpr size_t kFormats = 270;
constexpr size_t kLineBreaks = 10;

struct Row {
  std::string key, ar, en, where;
};

struct Table {
  std::vector<Row> rows;
  std::vector<std::string> errors;  // file:line and what is wrong
};

std::string unescape(std::string_view field, const std::string& where,
                     std::vector<std::string>& errors) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    char n = i + 1 < field.size() ? field[i + 1] : '\0';
    if (n == 'n') {
      out += '\n';
    } else if (n == 't') {
      out += '\t';
    } else if (n == '\\') {
      out += '\\';
    } else {
      errors.push_back(where + ": bad escape");
    }
    ++i;
  }
  return out;
}

Table read_table() {
  Table t;
  const fs::path dir = fs::path(QV_SOURCE_DIR) / "text" / "table";
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() == ".tsv") files.push_back(e.path());
  }
  if (ec) t.errors.push_back(dir.string() + ": " + ec.message());
  std::sort(files.begin(), files.end());
  for (const auto& p : files) {
    std::ifstream in(p, std::ios::binary);
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
      ++no;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string where = p.filename().string() + ":" + std::to_string(no);
      if (line.empty() || line[0] == '#' ||
          line.find_first_not_of(" \t") == std::string::npos) {
        continue;
      }
      std::vector<std::string> f;
      size_t start = 0;
      for (;;) {
        size_t tab = line.find('\t', start);
        f.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
      }
      if (f.size() != 3) {
        t.errors.push_back(where + ": " + std::to_string(f.size()) + " fields");
        continue;
      }
      t.rows.push_back({f[0], unescape(f[1], where, t.errors),
                        unescape(f[2], where, t.errors), where});
    }
  }
  return t;
}

const Table& table() {
  static const Table t = read_table();
  return t;
}

// Code points of a UTF-8 text; an invalid byte gives U+FFFD.
std::vector<char32_t> code_points(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += len;
  }
  return out;
}

bool is_arabic_block(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
         (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF);
}

bool is_latin_letter(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

// Letters of Persian and Urdu keyboards that look Arabic but are not, and the
// eastern digits (numbers are written 0-9 in both languages).
bool is_foreign_in_arabic(char32_t c) {
  return c == 0x06CC || c == 0x06A9 || c == 0x06AF || c == 0x067E || c == 0x0686 ||
         c == 0x0698 || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
}

// The conversions of a format in order ('d', 's', 'f' for "%.1f"); "%%" is
// skipped. `clean` is false when some '%' starts no known conversion.
struct Conversions {
  std::string seq;
  bool clean = true;
  bool has_pct_pct = false;
};

Conversions conversions(std::string_view s) {
  Conversions c;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    std::string_view rest = s.substr(i + 1);
    if (rest.starts_with("d") || rest.starts_with("s")) {
      c.seq += rest[0];
      ++i;
    } else if (rest.starts_with(".1f")) {
      c.seq += 'f';
      i += 3;
    } else if (rest.starts_with("%")) {
      c.has_pct_pct = true;
      ++i;
    } else {
      c.clean = false;
    }
  }
  return c;
}

std::string without_conversions(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    std::string_view rest = s.substr(i);
    if (rest.starts_with("%d") || rest.starts_with("%s") || rest.starts_with("%%")) {
      ++i;
    } else if (rest.starts_with("%.1f")) {
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string join(const std::vector<std::string>& v) {
  std::ostringstream o;
  for (const auto& s : v) o << "\n  " << s;
  return o.str();
}

// The English boss names stand in both columns: the Arabic boss card shows
// the monster's own Arabic name instead.
bool english_in_both_columns(std::string_view key) { return key.starts_with("tr_boss_en_"); }

TEST(TextTableWhole, FilesParseIntoThreeFieldsWithKnownEscapes) {
  EXPECT_TRUE(table().errors.empty()) << join(table().errors);
}

TEST(TextTableWhole, HoldsEveryKeyOnce) {
  std::map<std::string, std::string> first;
  std::vector<std::string> bad;
  for (const auto& r : table().rows) {
    auto [it, fresh] = first.emplace(r.key, r.where);
    if (!fresh) bad.push_back(r.where + ": duplicate " + r.key + " (first at " + it->second + ")");
    bool word = !r.key.empty() && r.key.front() != '_' && r.key.back() != '_' &&
                r.key.find("__") == std::string::npos &&
                std::all_of(r.key.begin(), r.key.end(), [](char c) {
                  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
                });
    if (!word) bad.push_back(r.where + ": bad key " + r.key);
  }
  EXPECT_TRUE(bad.empty()) << join(bad);
  EXPECT_EQ(table().rows.size(), kTableKeys);
  EXPECT_EQ(first.size(), kTableKeys);
}

TEST(TextTableWhole, FormatsHoldOnlyKnownConversionsInTheSameOrder) {
  size_t formats = 0;
  std::vector<std::string> bad;
  for (const auto& r : table().rows) {
    Conversions a = conversions(r.ar), e = conversions(r.en);
    if (a.seq.empty() && e.seq.empty()) {
      // Never formatted: a plain '%' may stand, but "%%" would show doubled.
      if (a.has_pct_pct || e.has_pct_pct) bad.push_back(r.where + ": \"%%\" in a plain text");
      continue;
    }
    ++formats;
    if (!a.clean || !e.clean) bad.push_back(r.where + ": stray '%' in a format " + r.key);
    if (a.seq != e.seq) {
      bad.push_back(r.where + ": conversions differ " + r.key + " ar=" + a.seq + " en=" + e.seq);
    }
  }
  EXPECT_TRUE(bad.empty()) << join(bad);
  EXPECT_EQ(formats, kFormats);
}

TEST(TextTableWhole, CountedNounsHaveTheirForms) {
  // Arabic one|two|few|many, English one|other.
  const std::map<std::string, std::pair<std::string, std::string>> nouns = {
      {"n_place", {"مركز|مركزين|مراكز|مركزًا", "place|places"}},
      {"n_monster", {"وحش|وحشين|وحوش|وحشًا", "monster|monsters"}},
      {"n_gem", {"جوهرة|جوهرتين|جواهر|جوهرةً", "gem|gems"}},
      {"n_ko", {"إقصاء|إقصاءين|إقصاءات|إقصاءً", "knockout|knockouts"}},
      {"n_chest", {"صندوق|صندوقين|صناديق|صندوقًا", "chest|chests"}},
      {"n_prize", {"جائزة|جائزتين|جوائز|جائزةً", "prize|prizes"}},
      {"n_time", {"مرة|مرتين|مرات|مرةً", "time|times"}},
      {"n_piece", {"قطعة|قطعتين|قطع|قطعةً", "piece|pieces"}},
      {"n_match", {"مباراة|مباراتين|مباريات|مباراةً", "match|matches"}},
      {"n_player", {"لاعب|لاعبَين اثنين|لاعبين|لاعبًا", "player|players"}},
      {"n_coin", {"عملة|عملتين|عملات|عملةً", "coin|coins"}},
      {"n_spell", {"قدرة|قدرتين|قدرات|قدرةً", "ability|abilities"}},
      {"n_minute", {"دقيقة|دقيقتين|دقائق|دقيقةً", "minute|minutes"}},
      {"n_second", {"ثانية|ثانيتين|ثوانٍ|ثانيةً", "second|seconds"}},
      {"n_fighter", {"مقاتل|مقاتلَين اثنين|مقاتلين|مقاتلًا", "fighter|fighters"}},
      {"n_tribe", {"قبيلة|قبيلتين|قبائل|قبيلةً", "tribe|tribes"}},
      {"n_day", {"يوم|يومين|أيام|يومًا", "day|days"}},
      {"n_hour", {"ساعة|ساعتين|ساعات|ساعةً", "hour|hours"}},
      {"n_month", {"شهر|شهرين|أشهر|شهرًا", "month|months"}},
      {"n_point", {"نقطة|نقطتين|نقاط|نقطةً", "point|points"}},
  };
  std::set<std::string> seen;
  for (const auto& r : table().rows) {
    if (!r.key.starts_with("n_")) {
      EXPECT_EQ(r.ar.find('|'), std::string::npos) << r.where << " " << r.key;
      EXPECT_EQ(r.en.find('|'), std::string::npos) << r.where << " " << r.key;
      continue;
    }
    seen.insert(r.key);
    auto it = nouns.find(r.key);
    if (it == nouns.end()) {
      ADD_FAILURE() << r.where << ": " << r.key << " is no counted noun";
      continue;
    }
    EXPECT_EQ(r.ar, it->second.first) << r.key;
    EXPECT_EQ(r.en, it->second.second) << r.key;
  }
  EXPECT_EQ(seen.size(), nouns.size());

  // Every noun counts through the lookup in both languages.
  const std::string lang(qv::T::lang());
  for (const auto& [key, forms] : nouns) {
    std::vector<std::string> ar, en;
    for (auto [text, out] : {std::pair{&forms.first, &ar}, std::pair{&forms.second, &en}}) {
      std::stringstream ss(*text);
      for (std::string f; std::getline(ss, f, '|');) out->push_back(f);
    }
    ASSERT_EQ(ar.size(), 4u);
    ASSERT_EQ(en.size(), 2u);
    qv::T::set_lang("ar");
    EXPECT_EQ(qv::T::count(1, key), ar[0]);
    EXPECT_EQ(qv::T::count(2, key), ar[1]);
    EXPECT_EQ(qv::T::count(7, key), "7 " + ar[2]);
    EXPECT_EQ(qv::T::count(25, key), "25 " + ar[3]);
    EXPECT_EQ(qv::T::count(100, key), "100 " + ar[0]);
    qv::T::set_lang("en");
    EXPECT_EQ(qv::T::count(1, key), "1 " + en[0]);
    EXPECT_EQ(qv::T::count(25, key), "25 " + en[1]);
  }
  qv::T::set_lang(lang);
}

TEST(TextTableWhole, EachColumnIsInItsOwnScript) {
  std::vector<std::string> bad;
  for (const auto& r : table().rows) {
    for (char32_t c : code_points(r.en)) {
      if (is_arabic_block(c) || c == 0xFFFD) {
        bad.push_back(r.where + ": Arabic script or bad UTF-8 in English " + r.key);
        break;
      }
    }
    if (english_in_both_columns(r.key)) {
      if (r.ar != r.en) bad.push_back(r.where + ": columns differ " + r.key);
      continue;
    }
    // Words in English need words in Arabic ("%s · %s" has none in either).
    auto en_cp = code_points(without_conversions(r.en));
    auto ar_cp = code_points(without_conversions(r.ar));
    if (std::any_of(en_cp.begin(), en_cp.end(), is_latin_letter) &&
        std::none_of(ar_cp.begin(), ar_cp.end(), is_arabic_block)) {
      bad.push_back(r.where + ": no Arabic words for the English " + r.key);
    }
    for (char32_t c : ar_cp) {
      std::string what;
      if (c == 0xFFFD) what = "bad UTF-8";
      else if (is_latin_letter(c)) what = "Latin letters";
      else if (is_foreign_in_arabic(c)) what = "Persian letters or eastern digits";
      else if (c == ',' || c == ';' || c == '?') what = "Latin punctuation (، ؛ ؟)";
      if (!what.empty()) {
        bad.push_back(r.where + ": " + what + " in Arabic " + r.key);
        break;
      }
    }
  }
  EXPECT_TRUE(bad.empty()) << join(bad);
}

TEST(TextTableWhole, NoRowFallsBackToItsKeyOrLosesItsText) {
  std::vector<std::string> bad;
  size_t breaks = 0;
  for (const auto& r : table().rows) {
    if (r.ar == r.key || r.en == r.key) bad.push_back(r.where + ": shows its key " + r.key);
    // The tutorial's last step has no instruction; every other row says something.
    bool may_be_empty = r.key == "tut_done";
    if (may_be_empty ? !(r.ar.empty() && r.en.empty()) : (r.ar.empty() || r.en.empty())) {
      bad.push_back(r.where + ": empty column " + r.key);
    }
    for (const std::string* s : {&r.ar, &r.en}) {
      if (!s->empty() && (std::string_view(" \n\t").find(s->front()) != std::string_view::npos ||
                          std::string_view(" \n\t").find(s->back()) != std::string_view::npos)) {
        bad.push_back(r.where + ": space at an end " + r.key);
      }
      if (s->find('\t') != std::string::npos) bad.push_back(r.where + ": tab in " + r.key);
    }
    size_t ar_lines = std::count(r.ar.begin(), r.ar.end(), '\n');
    size_t en_lines = std::count(r.en.begin(), r.en.end(), '\n');
    if (ar_lines || en_lines) {
      ++breaks;
      // Info cards draw one bulleted paragraph per line in either language.
      if (ar_lines != en_lines) bad.push_back(r.where + ": line counts differ " + r.key);
    }
  }
  EXPECT_TRUE(bad.empty()) << join(bad);
  EXPECT_EQ(breaks, kLineBreaks);
}

// Canonical combining classes of the marks the table may hold (Arabic
// harakat and Quranic marks); any other mark counts as foreign.
int combining_class(char32_t c) {
  if (c >= 0x064B && c <= 0x0652) return 27 + int(c - 0x064B);  // fathatan 27 ... sukun 34
  if (c == 0x0670) return 35;                                    // superscript alef
  if (c == 0x0653 || c == 0x0654 || c == 0x0657 || c == 0x0658) return 230;
  if (c == 0x0655 || c == 0x0656) return 220;
  if (c >= 0x0300 && c <= 0x036F) return 230;  // Latin marks: never needed, see below
  return 0;
}

// A letter and a mark that Unicode composes into one letter (alef with madda
// or hamza, waw and yeh with hamza, ...): NFC writes the composed letter.
bool composes(char32_t base, char32_t mark) {
  switch (mark) {
    case 0x0653: return base == 0x0627;
    case 0x0654: return base == 0x0627 || base == 0x0648 || base == 0x064A || base == 0x06D5 ||
                        base == 0x06C1 || base == 0x06D2;
    case 0x0655: return base == 0x0627;
    default: return false;
  }
}

std::string utf8(std::u32string_view cps) {
  std::string out;
  for (char32_t c : cps) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    } else {
      out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    }
  }
  return out;
}

// Why a text is not in NFC, or "" when it is (for the scripts the table uses).
std::string not_nfc(std::string_view s) {
  auto cp = code_points(s);
  for (size_t i = 0; i < cp.size(); ++i) {
    if (cp[i] >= 0x0300 && cp[i] <= 0x036F) return "a decomposed Latin letter";
    if (i == 0) continue;
    int a = combining_class(cp[i - 1]), b = combining_class(cp[i]);
    if (a > 0 && b > 0 && a > b) return "marks out of canonical order";
    if (composes(cp[i - 1], cp[i])) return "a letter and hamza or madda not composed";
  }
  return "";
}

TEST(TextTableWhole, PunctuationIsOneFormAndEveryRowIsNfc) {
  std::vector<std::string> bad;
  for (const auto& r : table().rows) {
    for (const std::string* s : {&r.ar, &r.en}) {
      if (s->find("...") != std::string::npos) bad.push_back(r.where + ": \"...\" for \"…\" in " + r.key);
      std::string why = not_nfc(*s);
      if (!why.empty()) bad.push_back(r.where + ": not NFC (" + why + ") " + r.key);
    }
    // Arabic prints its own percent sign "٪"; a '%' left after the
    // conversions would show the Latin one.
    if (without_conversions(r.ar).find('%') != std::string::npos || r.ar.find("%%") != std::string::npos) {
      bad.push_back(r.where + ": Latin '%' printed by Arabic " + r.key);
    }
  }
  EXPECT_TRUE(bad.empty()) << join(bad);

  // The checks see the faults they are for.
  EXPECT_EQ(not_nfc(utf8(U"\u0631\u0642\u0650\u0651")), "");  // kasra, then shadda
  EXPECT_EQ(not_nfc(utf8(U"\u0631\u0642\u0651\u0650")), "marks out of canonical order");
  EXPECT_EQ(not_nfc(utf8(U"\u0623")), "");
  EXPECT_EQ(not_nfc(utf8(U"\u0627\u0654")), "a letter and hamza or madda not composed");
  EXPECT_EQ(not_nfc("cafe\xCC\x81"), "a decomposed Latin letter");
}

// Texts shown together on one screen say different things, so no two of its
// keys share an Arabic text, unless the rows are the same by design (the
// same quoted words serving two places of one screen, listed per screen).
TEST(TextTableWhole, NoTwoKeysOfOneScreenShareTheirArabic) {
  struct Screen {
    const char* name;
    std::vector<std::string> prefixes;  // a key belongs when it starts with one ("=" marks a whole key)
    std::set<std::set<std::string>> same;  // groups allowed to share
  };
  const std::vector<Screen> screens = {
      {"fighter page",
       {"=trait", "=power", "=melee", "=level_n", "=max", "=locked", "=upgrade", "tab_", "perk", "scope_",
        "stack_", "ft_", "=per_sec", "=need_coins", "=up_need_coins", "=cards_name", "fuse_", "pw_", "=tr_armor",
        "=tr_monster", "=tr_shot", "=tr_gems", "=tr_coins", "=tr_heal", "=tr_speed", "=tr_pierce", "=tr_haste",
        "=tr_stun", "=tr_aoe", "skin_", "role_"},
       // the skins tab's level and the page's level; the power's and the trait's stun
       {{"level_n", "skin_at_level"}, {"pw_stun", "tr_stun"}}},
      {"party panel", {"=pt_title", "pt_i", "pt_l", "pt_a", "pt_here", "pt_s", "pt_f", "pt_n", "pt_c", "pt_r",
                       "pt_w", "pt_p", "pt_d", "pt_g", "pt_o", "pt_j", "pt_e"}, {}},
      {"custom room", {"cg_"}, {}},
      {"trail pick", {"tr_choose", "tr_kind_", "=tr_joins", "=tr_have", "=tr_fuses", "=tr_spell_note",
                      "tr_reroll", "tr_b_", "tr_bd_"}, {}},
      {"settings", {"set_"}, {}},
      {"battle picker", {"bt_"}, {}},
      {"arena results", {"=ar_win", "=ar_last_one", "=ar_last_pair", "=ar_lose", "=ar_draw", "=ar_kos",
                         "=ar_dealt", "=ar_gems", "=ar_marks", "=ar_lobby", "=ar_results", "=again", "=ar_place",
                         "=ar_best", "=ar_survived", "=ar_best_duo", "=ar_last_kos"}, {}},
      {"share card", {"share_", "=ar_win", "=ar_last_one", "=ar_last_pair", "=ar_kos", "=ar_gems", "=ar_mode_duo"},
       {}},
      // two quests of one wording each: the matches to play and the time to stay
      {"quest list", {"q_", "bonus_"}, {{"q_matches", "q_play"}, {"q_stay", "q_minutes"}}},
      {"weekly league", {"lgw_", "lg_"}, {}},
      {"streak", {"sk_"}, {}},
      {"tribe", {"tribe_", "week_", "req_", "asks_", "give_", "gave_"}, {}},
      {"squad results", {"bm_", "friendly_", "practice_", "guided_", "lgr_", "=won_chest", "=open_chest", "=again",
                         "=menu", "=share"}, {}},
  };
  std::vector<std::string> bad;
  for (const Screen& sc : screens) {
    std::map<std::string, std::set<std::string>> by_text;
    for (const auto& r : table().rows) {
      bool in = std::any_of(sc.prefixes.begin(), sc.prefixes.end(), [&](const std::string& p) {
        return p.starts_with("=") ? r.key == p.substr(1) : r.key.starts_with(p);
      });
      if (in) by_text[r.ar].insert(r.key);
    }
    for (const auto& [text, keys] : by_text) {
      if (keys.size() > 1 && !sc.same.contains(keys)) {
        std::string list;
        for (const auto& k : keys) list += " " + k;
        bad.push_back(std::string(sc.name) + ": \"" + text + "\" for" + list);
      }
    }
  }
  EXPECT_TRUE(bad.empty()) << join(bad);
}

// One concept, one word: the fighter's trait is not a perk, the pairs of the
// arena are one word everywhere, the lobby and the custom room's map size do
// not share a word, and the trail's info card names the picks as they are named.
TEST(TextTableWhole, OneWordPerConcept) {
  std::map<std::string, std::string> ar;
  for (const auto& r : table().rows) ar[r.key] = r.ar;
  struct Rule {
    std::vector<std::string> keys;
    std::string word;
    bool holds;
  };
  const std::vector<Rule> rules = {
      {{"trait", "rv_trait", "scope_squad_long", "scope_self_long", "stack_self"}, "سم", true},
      {{"trait", "rv_trait", "scope_squad_long", "scope_self_long", "stack_self"}, "ميز", false},
      {{"perk_upcoming", "perk_new", "perk_new_big", "perk_all_open", "perks_head"}, "ميز", true},
      {{"bt_duo", "bt_duo_d", "bt_f_pairs", "ar_mode_duo", "ar_duo_goal", "ar_last_pair", "ar_pairs_left",
        "ar_best_duo", "share_mode_duo", "pt_duo_three"},
       "ثنائي", true},
      {{"bt_duo_d", "ar_duo_goal", "ar_last_pair", "ar_pairs_left"}, "زوج", false},
      {{"ar_lobby", "tut_go", "sk_milestone"}, "الساحة", true},
      {{"cg_size", "cg_size_normal", "cg_size_big"}, "الساحة", false},
      {{"tr_info_run"}, "ميزة", false},
  };
  for (const Rule& rule : rules) {
    for (const std::string& k : rule.keys) {
      ASSERT_TRUE(ar.contains(k)) << k;
      std::string text = ar[k];
      // "السِّمة" and "سمته" both hold the root; compare without the marks.
      std::u32string bare;
      for (char32_t c : code_points(text)) {
        if (combining_class(c) == 0) bare += c;
      }
      const std::string plain = utf8(bare);
      bool has = plain.find(rule.word) != std::string::npos;
      EXPECT_EQ(has, rule.holds) << k << ": \"" << text << "\" " << (rule.holds ? "lacks " : "holds ") << rule.word;
    }
  }
  // the trail's picks as the info card names them
  for (const char* k : {"tr_kind_fighter", "tr_kind_spell", "tr_kind_bless"}) {
    std::string w = ar[k];
    EXPECT_NE(ar["tr_info_run"].find(w.substr(0, w.size() - 2)), std::string::npos) << k << " " << w;
  }
}

// The built Arabic text less the isolates the build wraps around signed numbers.
std::string without_isolates(std::string_view s) {
  std::string out(s);
  for (const char* mark : {"\u2066", "\u2069"})
    for (size_t at; (at = out.find(mark)) != std::string::npos;) out.erase(at, 3);
  return out;
}

// The table compiled into the program is the one in the files, row for row
// (signed numbers in Arabic come out isolated left to right).
TEST(TextTableWhole, BuiltTableMatchesTheFiles) {
  ASSERT_TRUE(table().errors.empty());
  EXPECT_EQ(qv::T::S.size(), table().rows.size());
  std::vector<std::string> bad;
  for (const auto& r : table().rows) {
    const qv::TextEntry* e = qv::T::S.find(r.key);
    if (e == nullptr) {
      bad.push_back(r.where + ": not built " + r.key);
    } else if (without_isolates(e->ar) != r.ar || e->en != r.en) {
      bad.push_back(r.where + ": built text differs " + r.key);
    }
  }
  EXPECT_TRUE(bad.empty()) << join(bad);
}

}  // namespace

namespace {

// The Arabic-Indic and Eastern Arabic-Indic digits, which the game never writes.
bool eastern_digit(char32_t c) { return (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9); }

std::string first_eastern(std::string_view s) {
  for (char32_t c : code_points(s))
    if (eastern_digit(c)) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", unsigned(c));
      return hex;
    }
  return {};
}

}  // namespace

// Numbers are written with the digits 0 to 9 in both languages: no row of
// the table holds another digit, nor does a counted noun or a format filled
// with numbers in Arabic.
TEST(TextTableWhole, NumbersAreWrittenWithTheDigitsZeroToNine) {
  const Table& t = table();
  ASSERT_FALSE(t.rows.empty());
  std::vector<std::string> bad;
  for (const Row& r : t.rows)
    for (const std::string* s : {&r.ar, &r.en})
      if (const std::string e = first_eastern(*s); !e.empty()) bad.push_back(r.where + " " + r.key + ": " + e);
  const std::string was(qv::T::lang());
  qv::T::set_lang("ar");
  for (const Row& r : t.rows) {
    if (r.key.rfind("n_", 0) == 0)
      for (int64_t n : {0, 1, 2, 5, 11, 105, 1234567890})
        if (const std::string e = first_eastern(qv::T::count(n, r.key)); !e.empty()) bad.push_back(r.key + ": " + e);
    // Formats of numbers alone, filled with every digit.
    std::string_view f = r.ar;
    int ds = 0;
    bool numbers = true;
    for (std::size_t i = f.find('%'); i != std::string_view::npos && numbers; i = f.find('%', i + 2)) {
      numbers = i + 1 < f.size() && (f[i + 1] == 'd' || f[i + 1] == '%');
      ds += numbers && f[i + 1] == 'd';
    }
    if (numbers && ds > 0 && ds <= 3) {
      constexpr int64_t n = 1234567890;
      const std::string s = ds == 1 ? qv::T::f(r.key, n) : ds == 2 ? qv::T::f(r.key, n, n) : qv::T::f(r.key, n, n, n);
      if (const std::string e = first_eastern(s); !e.empty()) bad.push_back(r.key + " filled: " + e);
    }
  }
  qv::T::set_lang(was);
  EXPECT_TRUE(bad.empty()) << bad.size() << " texts, the first " << bad.front();
}
