// Checks every row of the text table, whichever file it came from.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/format.hpp"
#include "text/key_families.hpp"
#include "text/text.hpp"

using qv::T;

namespace {

// Rows whose fixed form breaks a general rule on purpose.
const std::set<std::string_view> kEmptyRows = {"tut_done"};
const std::set<std::string_view> kLatinInArabic = {"tr_boss_en_1", "tr_boss_en_2", "tr_boss_en_3"};

constexpr size_t kWholeTable = 1395;
constexpr size_t kNouns = 20;

std::vector<char32_t> code_points(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

bool arabic_letter(char32_t c) {
  return (c >= 0x0621 && c <= 0x064A) || (c >= 0x0671 && c <= 0x06D3) || (c >= 0xFB50 && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFC);
}
bool latin_letter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The conversions a caller may pass, in order; anything else after a "%"
// is a stray percent sign.
struct Scan {
  std::vector<std::string> conv;
  int strays = 0;
  int literal_percents = 0;  // "%%"
  std::string rest;          // the text without its conversions
};

Scan scan(std::string_view s) {
  Scan out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out.rest += s[i];
      continue;
    }
    std::string_view tail = s.substr(i);
    if (tail.starts_with("%%")) {
      ++out.literal_percents;
      ++i;
    } else if (tail.starts_with("%d") || tail.starts_with("%s")) {
      out.conv.emplace_back(tail.substr(0, 2));
      ++i;
    } else if (tail.starts_with("%.1f")) {
      out.conv.emplace_back("%.1f");
      i += 3;
    } else {
      ++out.strays;
    }
  }
  return out;
}

std::string where(const qv::TextRow& r) { return std::string(r.file) + ":" + std::to_string(r.line) + " " + std::string(r.key); }

std::vector<std::string_view> split_bar(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    size_t bar = s.find('|', start);
    out.push_back(s.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) return out;
    start = bar + 1;
  }
}

TEST(TextTable, EveryRowIsWellFormed) {
  ASSERT_GT(T::S.size(), 0u);
  for (const qv::TextRow& r : T::S.rows()) {
    const std::string at = where(r);
    const std::string_view ar = r.text.ar, en = r.text.en;
    if (kEmptyRows.count(r.key)) {
      EXPECT_TRUE(ar.empty() && en.empty()) << at << ": stays empty";
      continue;
    }
    ASSERT_FALSE(ar.empty()) << at << ": no Arabic";
    ASSERT_FALSE(en.empty()) << at << ": no English";
    EXPECT_NE(ar, r.key) << at << ": Arabic is the key";
    EXPECT_NE(en, r.key) << at << ": English is the key";
    for (std::string_view t : {ar, en}) {
      EXPECT_EQ(t.find('\t'), std::string_view::npos) << at << ": tab in text";
      EXPECT_FALSE(t.front() == ' ' || t.back() == ' ' || t.back() == '\n') << at << ": loose space";
    }

    Scan sa = scan(ar), se = scan(en);
    bool format = !sa.conv.empty() || !se.conv.empty();
    EXPECT_EQ(sa.conv, se.conv) << at << ": the two columns take different values";
    if (format) {
      EXPECT_EQ(qv::format_conversions(ar), qv::format_conversions(en)) << at;
      EXPECT_EQ(sa.strays, 0) << at << ": stray % in a format (write %% for a percent sign)";
      EXPECT_EQ(se.strays, 0) << at << ": stray % in a format (write %% for a percent sign)";
    } else {
      // Nothing formats a text without conversions, so "%%" would show doubled.
      EXPECT_EQ(sa.literal_percents + se.literal_percents, 0) << at << ": %% in a text that is never formatted";
    }

    bool has_arabic = false, latin_in_ar = false;
    for (char32_t c : code_points(sa.rest)) {
      has_arabic |= arabic_letter(c);
      latin_in_ar |= latin_letter(c);
    }
    // A row of only conversions and separators ("%s · %s") has no words to write.
    if (!has_arabic && !latin_in_ar) has_arabic = true;
    if (!kLatinInArabic.count(r.key)) {
      EXPECT_TRUE(has_arabic) << at << ": the Arabic column has no Arabic letter";
      EXPECT_FALSE(latin_in_ar) << at << ": Latin letters in the Arabic column";
      // Arabic punctuation in the Arabic column.
      for (char p : {',', '?', ';'}) EXPECT_EQ(ar.find(p), std::string_view::npos) << at << ": Latin '" << p << "'";
    }
    for (char32_t c : code_points(se.rest)) EXPECT_FALSE(arabic_letter(c)) << at << ": Arabic in the English column";

    if (r.key.starts_with("n_")) {
      auto fa = split_bar(ar), fe = split_bar(en);
      EXPECT_EQ(fa.size(), 4u) << at << ": a counted noun has four Arabic forms";
      EXPECT_EQ(fe.size(), 2u) << at << ": a counted noun has two English forms";
      for (auto f : fa) EXPECT_FALSE(f.empty()) << at;
      for (auto f : fe) EXPECT_FALSE(f.empty()) << at;
      EXPECT_FALSE(format) << at;
    }
  }
}

TEST(TextTable, CountedNounsAreAllThere) {
  size_t nouns = 0;
  for (const qv::TextRow& r : T::S.rows()) nouns += r.key.starts_with("n_");
  EXPECT_EQ(nouns, kNouns);
}

TEST(TextTable, LookupFindsEveryRowAndNothingElse) {
  std::set<std::string_view> keys;
  for (const qv::TextRow& r : T::S.rows()) {
    EXPECT_TRUE(keys.insert(r.key).second) << r.key;
    const qv::TextEntry* e = T::S.find(r.key);
    ASSERT_NE(e, nullptr) << r.key;
    EXPECT_EQ(e, &r.text) << r.key;
    // A key one letter off is another key or none.
    std::string near = std::string(r.key) + "x";
    if (!keys.count(near)) {
      EXPECT_NE(T::S.find(near), &r.text) << r.key;
    }
  }
  EXPECT_LE(T::S.size(), kWholeTable);
  EXPECT_FALSE(T::S.contains(""));
  EXPECT_FALSE(T::S.contains("Title"));
}

// Families built at run time must be complete. While part of the table is
// still being written, a family with no key at all is left for later; a
// family with some keys must have all of them, and once the table is whole
// every family must be.
TEST(TextTable, KeyFamiliesAreComplete) {
  // The families of the shared, progression and social rows, always required.
  const std::set<std::string_view> always = {
      "chest_", "rarity", "role_", "say_", "pw_", "q_", "sty_", "sty_tab_", "sty_how_", "ssn_kind_",
      "ssn_new_", "ssn_th_", "lg_", "lgw_", "skin_tier", "bt_", "new_", "coach_", "contact_", "rep_",
      "rules_", "st_", "fr_", "tribe_", "nt_", "share_p"};
  const bool whole = T::S.size() >= kWholeTable;
  for (const qv::KeyFamily& fam : qv::key_families()) {
    std::vector<std::string> missing;
    for (std::string_view slot : fam.slots)
      if (!T::has(fam.key(slot))) missing.push_back(fam.key(slot));
    if (!whole && !always.count(fam.prefix) && missing.size() == fam.slots.size()) continue;
    for (const std::string& k : missing)
      ADD_FAILURE() << "family " << fam.prefix << "<slot>" << fam.suffix << " lacks " << k;
  }
}

}  // namespace
