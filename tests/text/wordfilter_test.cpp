#include "text/wordfilter.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/rng.hpp"
#include "sim/defs.hpp"
#include "text/wordlist.hpp"

namespace qv {
namespace {

size_t chars(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
bool has_digit(std::string_view s) {
  for (char c : s)
    if (c >= '0' && c <= '9') return true;
  return false;
}
size_t words(std::string_view s) {
  size_t n = 0;
  bool in = false;
  for (char c : s) {
    if (c != ' ' && !in) ++n;
    in = c != ' ';
  }
  return n;
}

struct Case {
  const char* text;
  const char* masked;
};

TEST(WordFilterTest, MasksTheCasesOfTheTable) {
  const Case cases[] = {
      {"", ""},
      {"   ", "   "},
      {"***", "***"},
      // The sign anywhere in a word takes the whole word, punctuation and all.
      {"hi (\xF0\x9F\x96\x95)! you", "hi *** you"},
      {"\xF0\x9F\x96\x95", "***"},
      // Whole words are matched whole.
      {"cockpit class Sussex", "cockpit class Sussex"},
      // Stretched, leet, symbols, upper case.
      {"cooock", "***"},
      {"c0ck d!ck @ss $ex", "*** *** *** ***"},
      {"COCK", "***"},
      {"a55", "***"},
      {"sh1t happens", "*** happens"},
      // Arabic: marks, tatweel, folded variants, doubled letters, prefixes, endings.
      {"كَلْب", "***"},
      {"كـــلـب", "***"},
      {"إحا", "***"},
      {"قحبه", "***"},
      {"كلللللب", "***"},
      {"الكلب", "***"},
      {"بالكلب", "***"},
      {"كلبك", "***"},
      {"والكلبين", "***"},
      {"وكس", "وكس"},  // taking the prefix would leave two letters
      // Phrases take the single spaces between their words.
      {"you should kill yourself now", "you should *** now"},
      {"kill  yourself", "kill  yourself"},
      {"KILL YOURSELF", "***"},
      {"يا ابن الكلب", "يا ***"},
      {"kos omak", "***"},
      // Spelled out.
      {"c o c k", "***"},
      {"hey c o c k man", "hey *** man"},
      {"x c o c k", "x ***"},
      {"a s", "a s"},
      {"f", "f"},
      // Exceptions win over parts and stems.
      {"Scunthorpe", "Scunthorpe"},
      {"shiitake swanky", "shiitake swanky"},
      {"فخراً", "فخراً"},
      {"وخرا", "***"},
      // Arabic in Latin letters and digits.
      {"2a7ba", "***"},
      {"ka7beh", "***"},
      {"5awal", "***"},
      {"sawal", "sawal"},
      // Digits alone stand for letters too; numbers that spell nothing stay.
      {"455 7175", "*** ***"},
      {"I got 2024 and 100", "I got 2024 and 100"},
      // Tabs, line breaks and no-break spaces join their neighbours into one
      // word and are dropped inside its key, so they can't cut a listed word.
      {"sh\tit", "***"},
      {"f\nuck", "***"},
      {"co\xC2\xA0" "ck", "***"},
      {"ok sh\r\nit bye", "ok *** bye"},
      // A joined word also goes whole when one of its pieces offends alone.
      {"hello\tcock", "***"},
      {"ok\ncock\r\nbye", "***"},
      {"nice\xC2\xA0" "cock", "***"},
      {"kill\tyourself", "***"},
      {"c\to\tc\tk", "***"},
      // Two tabs no longer keep the phrase apart: the joined word reads "killyourself".
      {"kill\t\tyourself", "***"},
      {"\t \n", "\t \n"},
      {"good\tday\nfriend", "good\tday\nfriend"},
      // Malformed text never breaks the filter.
      {"\xFF\xFE ok", "\xFF\xFE ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WordFilter::mask(c.text), c.masked) << "text: " << c.text;
    EXPECT_EQ(WordFilter::is_clean(c.text), std::string(c.text) == c.masked) << c.text;
  }
}

// A spelled-out word inside a longer run of single letters is found wherever
// it starts and however it is stretched; the longest offending run is masked.
TEST(WordFilterTest, SpelledOutWordsInsideLongerRuns) {
  const Case cases[] = {
      {"p o r n x", "*** x"},
      {"k y s a", "*** a"},
      {"s e x y z", "*** z"},
      {"ن ي ك ا", "*** ا"},
      {"x p o r n x", "x *** x"},
      {"a b k y s c d", "a b *** c d"},
      {"ا ل ن ي ك ة", "***"},  // the article and the ending come off the spelled word too
      {"ن ي ك ك ك ا", "*** ا"},
      // Stretched: a repeated letter counts once, however long the stretch.
      {"p o o o o o o o o o o o o o o o o o o o o o o o o r n", "***"},
      {"ن ي ي ي ي ي ي ي ي ي ي ي ي ي ي ي ي ي ي ي ي ي ك ا", "*** ا"},
      {"k k k y y s s", "***"},
      // Leet letters spelled out.
      {"p 0 r n x", "*** x"},
      // The sign in a run's last part: the word and the sign each go.
      {"p o r n \xF0\x9F\x96\x95h", "*** ***"},
      // Runs that spell nothing stay, however long.
      {"a b c d e f g h i j k l m n o p q r s t u v w x y z", "a b c d e f g h i j k l m n o p q r s t u v w x y z"},
      {"ا ب ت ث ج ح خ د ذ", "ا ب ت ث ج ح خ د ذ"},
      {"x y z", "x y z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WordFilter::mask(c.text), c.masked) << "text: " << c.text;
    EXPECT_EQ(WordFilter::is_clean(c.text), std::string(c.text) == c.masked) << c.text;
  }
}

// Masking a masked text changes nothing more.
TEST(WordFilterTest, MaskingIsIdempotent) {
  const char* table[] = {
      "p o r n \xF0\x9F\x96\x95h", "p o r n x", "c o c k c o c k", "s c u n t h o r p e", "k i l l y o u r s e l f",
      "kill yourself kill yourself", "ن ي ك ن ي ك", "a s s a s s", "hi (\xF0\x9F\x96\x95)! you", "c l a s s",
  };
  for (const char* t : table) {
    const std::string once = WordFilter::mask(t);
    EXPECT_EQ(WordFilter::mask(once), once) << t;
  }
  // Random texts from pieces that make runs, words, phrases and signs.
  const char* pieces[] = {"p", "o", "r", "n", "s", "e", "x", "k", "y", "c", "a", "i", "l", "0", "$", "@",
                          "ن", "ي", "ك", "ل", "ب", "ا", "و", "ز", "porn", "kill", "yourself", "cock", "class",
                          "الكلب", "***", "\xF0\x9F\x96\x95", "\xF0\x9F\x96\x95h", "hello", "", "."};
  Rng rng(11);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int parts = static_cast<int>(rng.randi_range(1, 24));
    for (int k = 0; k < parts; ++k) {
      if (k) text += ' ';
      text += pieces[rng.randi_range(0, std::size(pieces) - 1)];
    }
    const std::string once = WordFilter::mask(text);
    ASSERT_EQ(WordFilter::mask(once), once) << "text: " << text;
  }
}

// The cost of a text grows with its length, not its square: a long run of
// single letters is masked whole and stays correct at the far end.
TEST(WordFilterTest, LongRunsOfSingleLettersStayCorrect) {
  std::string text;
  for (int k = 0; k < 16000; ++k) text += "q ";
  text += "p o r n";
  const std::string masked = WordFilter::mask(text);
  EXPECT_EQ(masked.substr(masked.size() - 3), WordFilter::MASK);
  EXPECT_EQ(masked.substr(0, 32000), text.substr(0, 32000));
}

TEST(WordFilterTest, NormalisesKeys) {
  EXPECT_EQ(WordFilter::_letters("أإآٱ ىئ ة ؤ"), "اااايي" "ه" "و");
  EXPECT_EQ(WordFilter::_letters("HeLLo, World! ١٢"), "helloworld!");
  EXPECT_EQ(WordFilter::_letters("\xC4\xB0" "K\xE2\x84\xAA"), "ikk");  // dotted I, Kelvin sign
  EXPECT_EQ(WordFilter::_squeeze("aaabbbc", 2), "aabbc");
  EXPECT_EQ(WordFilter::_squeeze("سسسلام", 1), "سلام");
  EXPECT_EQ(WordFilter::_key("Sh!!t"), "shiit");  // Latin keys keep repeats
  EXPECT_EQ(WordFilter::_key("كللب9"), "كلب9");   // mixed counts as Arabic
  EXPECT_EQ(WordFilter::_unleet("013457@$!"), "oieastasi");
  EXPECT_TRUE(WordFilter::_is_arabic("abc ء"));
  EXPECT_FALSE(WordFilter::_is_arabic("abc ١"));
}

TEST(WordFilterTest, ListsHaveTheirSizesAndForms) {
  auto all_nonempty = [](const auto& list) {
    for (auto w : list)
      if (w.empty()) return false;
    return true;
  };
  EXPECT_TRUE(all_nonempty(WordFilter::AR_WORDS));
  EXPECT_TRUE(all_nonempty(WordFilter::AR_PARTS));
  EXPECT_TRUE(all_nonempty(WordFilter::EN_WORDS));
  EXPECT_TRUE(all_nonempty(WordFilter::EN_PARTS));
  EXPECT_TRUE(all_nonempty(WordFilter::ALLOWED));
  EXPECT_TRUE(all_nonempty(WordList::AR));
  EXPECT_TRUE(all_nonempty(WordList::EN));
  EXPECT_TRUE(all_nonempty(WordList::EN_PHRASES));

  for (auto w : WordFilter::AR_WORDS) {
    EXPECT_TRUE(WordFilter::_is_arabic(w)) << w;
    EXPECT_GE(chars(w), 2u) << w;
    EXPECT_LE(chars(w), 5u) << w;
  }
  for (auto w : WordList::AR) {
    EXPECT_TRUE(WordFilter::_is_arabic(w)) << w;
    EXPECT_GE(chars(w), 2u) << w;
    EXPECT_LE(chars(w), 6u) << w;
  }
  for (auto p : WordFilter::AR_PARTS) {
    EXPECT_GE(chars(p), 3u) << p;
    EXPECT_LE(chars(p), 5u) << p;
    EXPECT_EQ(WordFilter::_squeeze(p, 1), p) << "doubled letter in " << p;
    EXPECT_EQ(WordFilter::_letters(p), p) << p;
  }
  for (auto p : WordFilter::AR_PHRASES) {
    EXPECT_TRUE(WordFilter::_is_arabic(p)) << p;
    EXPECT_EQ(words(p), 2u) << p;
  }
  size_t digits = 0;
  for (auto w : WordFilter::EN_WORDS) {
    EXPECT_FALSE(WordFilter::_is_arabic(w)) << w;
    EXPECT_GE(w.size(), 3u) << w;
    EXPECT_LE(w.size(), 8u) << w;
    digits += has_digit(w);
  }
  EXPECT_EQ(digits, 11u);
  digits = 0;
  for (auto p : WordFilter::EN_PARTS) {
    EXPECT_GE(p.size(), 4u) << p;
    EXPECT_LE(p.size(), 7u) << p;
    EXPECT_EQ(WordFilter::_letters(p), p) << p;
    digits += has_digit(p);
  }
  EXPECT_EQ(digits, 2u);
  for (auto p : WordFilter::EN_PHRASES) EXPECT_EQ(words(p), 2u) << p;

  size_t arabic_allowed = 0;
  for (auto a : WordFilter::ALLOWED) {
    arabic_allowed += WordFilter::_is_arabic(a);
    // Written as the comparison sees it.
    std::string plain = WordFilter::_letters(a);
    EXPECT_EQ(WordFilter::_is_arabic(a) ? WordFilter::_squeeze(plain, 1) : plain, a) << a;
  }
  EXPECT_EQ(arabic_allowed, 1u);

  size_t hyphen = 0, amp = 0, digit = 0, signs = 0;
  for (auto w : WordList::EN) {
    if (w == WordFilter::SIGNS[0]) {
      ++signs;
      continue;
    }
    EXPECT_FALSE(WordFilter::_is_arabic(w)) << w;
    EXPECT_GE(w.size(), 3u) << w;
    EXPECT_LE(w.size(), 14u) << w;
    hyphen += w.find('-') != std::string_view::npos;
    amp += w.find('&') != std::string_view::npos;
    digit += has_digit(w);
  }
  EXPECT_EQ(signs, 1u);
  EXPECT_EQ(hyphen, 1u);
  EXPECT_EQ(amp, 1u);
  EXPECT_EQ(digit, 1u);

  std::map<size_t, size_t> by_words;
  for (auto p : WordList::EN_PHRASES) ++by_words[words(p)];
  EXPECT_EQ(by_words, (std::map<size_t, size_t>{{2, 95}, {3, 11}, {4, 5}, {6, 1}}));
}

TEST(WordFilterTest, LookupStateMergesTheLists) {
  WordFilter::_load();
  EXPECT_TRUE(WordFilter::_loaded);
  EXPECT_EQ(WordFilter::_ar.size(), 95u);
  EXPECT_EQ(WordFilter::_en.size(), 306u);
  EXPECT_EQ(WordFilter::_phrases.size(), 108u);
  std::map<size_t, size_t> by_words;
  size_t total = 0;
  for (const auto& [first, list] : WordFilter::_phrases)
    for (const auto& ph : list) {
      ++total;
      ++by_words[ph.size()];
      EXPECT_EQ(ph.front(), first);
      for (const auto& k : ph) EXPECT_FALSE(k.empty()) << "phrase word without a key under " << first;
    }
  EXPECT_EQ(total, 131u);
  EXPECT_EQ(by_words, (std::map<size_t, size_t>{{2, 114}, {3, 11}, {4, 5}, {6, 1}}));
}

TEST(WordFilterTest, EveryListedWordAndPhraseIsMasked) {
  auto masked = [](std::string_view w) { return WordFilter::mask(w) == WordFilter::MASK; };
  for (auto w : WordFilter::AR_WORDS) EXPECT_TRUE(masked(w)) << w;
  for (auto w : WordList::AR) EXPECT_TRUE(masked(w)) << w;
  for (auto w : WordFilter::EN_WORDS) EXPECT_TRUE(masked(w)) << w;
  for (auto w : WordList::EN) EXPECT_TRUE(masked(w)) << w;
  for (auto p : WordFilter::AR_PHRASES) EXPECT_TRUE(masked(p)) << p;
  for (auto p : WordFilter::EN_PHRASES) EXPECT_TRUE(masked(p)) << p;
  for (auto p : WordList::EN_PHRASES) EXPECT_TRUE(masked(p)) << p;
  for (auto a : WordFilter::ALLOWED) EXPECT_TRUE(WordFilter::is_clean(a)) << a;
}

TEST(WordFilterTest, EverydayTextIsClean) {
  const char* clean[] = {
      "مرحبا يا شباب، كيف الحال؟",
      "فريق رائع! لعبة حلوة",
      "أنا ذيب نجد وهذا صقر الصحراء",
      "خولة وخراف وخريطة وكسكس",
      "good game, well played",
      "assassin of the classic bass",
      "Nasser Khalid Badr Reem",
  };
  for (auto t : clean) EXPECT_TRUE(WordFilter::is_clean(t)) << t;
}

TEST(WordFilterTest, EveryBotNameIsClean) {
  for (auto name : Defs::BOT_NAMES) EXPECT_TRUE(WordFilter::is_clean(name)) << name;
  for (const auto& form : Defs::BOT_LATIN) {
    EXPECT_TRUE(WordFilter::is_clean(form.name)) << form.name;
    EXPECT_TRUE(WordFilter::is_clean(form.latin)) << form.latin;
  }
}

}  // namespace
}  // namespace qv
