/*
 * Checks text lookup through T: plain texts by key, formatted texts, counted nouns, and the choice
 * and locking of the language. The language and its lock are shared state, so the fixture saves
 * both before a test and puts them back afterwards, and the tests switch freely in between.
 * Expected strings are spelled out, so rewording one of these rows in the text table means
 * changing it here too.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/args.hpp"
#include "core/log.hpp"
#include "text/text.hpp"

using qv::T;

namespace {

// Every test leaves the language as it found it.
class TextLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = T::lang();
    locked_ = T::lang_locked;
    T::lang_locked = false;
  }
  void TearDown() override {
    T::set_lang(saved_);
    T::lang_locked = locked_;
  }
  std::string saved_;
  bool locked_ = false;
};

TEST_F(TextLookup, StartsArabicAndPicksColumnByLanguage) {
  // saved_ was read before this test switched anything, so it shows the starting language; it
  // holds only while earlier tests restore theirs.
  EXPECT_EQ(saved_, "ar");
  T::set_lang("ar");
  EXPECT_EQ(T::t("title"), "قورفان");
  // t() hands back a counted noun's row whole, bars included; choosing one form is left to
  // count().
  EXPECT_EQ(T::t("n_day"), "يوم|يومين|أيام|يومًا");
  T::set_lang("en");
  EXPECT_EQ(T::t("title"), "Qorvane");
  EXPECT_EQ(T::count(1, "n_day"), "1 day");
  // Any other value reads Arabic: the language is one of the two.
  for (const char* other : {"xx", "", "AR", "fr"}) {
    T::set_lang(other);
    EXPECT_TRUE(T::arabic()) << other;
    EXPECT_EQ(T::t("title"), "قورفان") << other;
  }
}

TEST_F(TextLookup, MissingKeyIsItselfInBothLanguagesAndOutlivesTheCaller) {
  std::string_view got;
  {
    std::string key = "no_such_key_" + std::to_string(42);
    for (const char* l : {"ar", "en"}) {
      T::set_lang(l);
      got = T::t(key);
      EXPECT_EQ(got, key);
      EXPECT_FALSE(T::has(key));
    }
    key.assign(key.size(), 'x');  // the caller's text changes; the view must not
  }
  EXPECT_EQ(got, "no_such_key_42");
  EXPECT_EQ(T::t(""), "");
}

TEST_F(TextLookup, MissingKeyLogsOnceInDebugBuildsOnly) {
  std::vector<std::string> lines;
  qv::log::set_sink([&](std::string_view l) { lines.emplace_back(l); });
  for (int i = 0; i < 3; ++i) T::t("zz_logged_once");
  EXPECT_EQ(T::t("title"), "قورفان");
  // The sink holds a reference to lines, so it must be taken out before lines goes away.
  qv::log::set_sink({});
#ifdef NDEBUG
  EXPECT_TRUE(lines.empty());
#else
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("zz_logged_once"), std::string::npos);
  EXPECT_EQ(lines[0].rfind("TEXT ", 0), 0u);
#endif
}

TEST_F(TextLookup, SetLangStoresOnlyTheTwoLanguages) {
  T::set_lang("en");
  EXPECT_EQ(T::lang(), "en");
  T::set_lang("de");
  EXPECT_EQ(T::lang(), "ar");
  T::set_lang("");
  EXPECT_EQ(T::lang(), "ar");
}

TEST_F(TextLookup, ArgumentsLockTheLanguage) {
  struct Case {
    std::vector<std::string> args;
    bool locks;
    const char* lang;
  };
  const Case cases[] = {
      {{"--en"}, true, "en"},
      {{"--ar"}, true, "ar"},
      {{"--ar", "--en"}, true, "en"},
      {{"--en", "--ar"}, true, "en"},
      {{"--map=oasis"}, false, "ar"},
      {{}, false, "ar"},
  };
  for (const Case& c : cases) {
    // The previous row's lock can still be on here, as it is when the --map row starts. That row
    // expects Arabic all the same, so set_lang has to work under a lock, unlike apply_setting.
    T::set_lang("ar");
    T::lang_locked = false;
    EXPECT_EQ(T::lock_from_args(qv::Args(c.args)), c.locks);
    EXPECT_EQ(T::lang(), c.lang);
    EXPECT_EQ(T::lang_locked, c.locks);
    // Later settings never switch a locked language.
    std::string before(T::lang());
    // Asks for the language not in use, so a change would show: after --ar it asks for English and
    // must still read Arabic, while after --map=oasis the same request goes through.
    T::apply_setting(before == "en" ? "ar" : "en");
    if (c.locks) EXPECT_EQ(T::lang(), before);
    else EXPECT_NE(T::lang(), before);
  }
}

TEST_F(TextLookup, SettingsLanguage) {
  T::apply_setting("en");
  EXPECT_EQ(T::lang(), "en");
  T::apply_setting("ar");
  EXPECT_EQ(T::lang(), "ar");
  // English first, so that the Arabic below comes from the unknown value and isn't left over.
  T::apply_setting("en");
  T::apply_setting("klingon");  // anything but "en" is Arabic
  EXPECT_EQ(T::lang(), "ar");
}

TEST_F(TextLookup, FormatFillsAndNeverCrashes) {
  T::set_lang("en");
  EXPECT_EQ(T::f("level", 7), "Level 7");
  EXPECT_EQ(T::f("streak", 3, 20), "Streak x3 (+20%)");
  EXPECT_EQ(T::f("level"), "Level %d");          // missing argument stays as written
  EXPECT_EQ(T::f("level", "seven"), "Level seven");  // wrong kind shows as it is
  T::set_lang("ar");
  EXPECT_EQ(T::f("level", 7), "مستوى 7");
}

// Arabic number agreement picks the form by the last two digits.
TEST_F(TextLookup, CountTable) {
  struct Case {
    long long n;
    const char* ar;
    const char* en;
  };
  // The four Arabic forms serve 1, 2, 3 to 10 and 11 to 99. 103 ends in 03 and takes the third
  // form, 111 ends in 11 and takes the fourth, while 100, 101 and 102 fall back to the first.
  // Exactly 1 and 2 drop the number. Negative counts take the first form whatever their digits,
  // and English uses its singular for 1 alone, so -1 reads as a plural.
  const Case cases[] = {
      {0, "0 جوهرة", "0 gems"},
      {1, "جوهرة", "1 gem"},
      {2, "جوهرتين", "2 gems"},
      {3, "3 جواهر", "3 gems"},
      {7, "7 جواهر", "7 gems"},
      {10, "10 جواهر", "10 gems"},
      {11, "11 جوهرةً", "11 gems"},
      {50, "50 جوهرةً", "50 gems"},
      {99, "99 جوهرةً", "99 gems"},
      {100, "100 جوهرة", "100 gems"},
      {101, "101 جوهرة", "101 gems"},
      {102, "102 جوهرة", "102 gems"},
      {103, "103 جواهر", "103 gems"},
      {110, "110 جواهر", "110 gems"},
      {111, "111 جوهرةً", "111 gems"},
      {150, "150 جوهرةً", "150 gems"},
      {199, "199 جوهرةً", "199 gems"},
      {1000, "1000 جوهرة", "1000 gems"},
      {1001, "1001 جوهرة", "1001 gems"},
      {1005, "1005 جواهر", "1005 gems"},
      {12345, "12345 جوهرةً", "12345 gems"},
      {-1, "-1 جوهرة", "-1 gems"},
      {-2, "-2 جوهرة", "-2 gems"},
      {-5, "-5 جوهرة", "-5 gems"},
      {-15, "-15 جوهرة", "-15 gems"},
  };
  for (const Case& c : cases) {
    T::set_lang("ar");
    EXPECT_EQ(T::count(c.n, "n_gem"), c.ar) << c.n;
    T::set_lang("en");
    EXPECT_EQ(T::count(c.n, "n_gem"), c.en) << c.n;
  }
}

TEST_F(TextLookup, CountDaysAndTwoWordDuals) {
  T::set_lang("ar");
  EXPECT_EQ(T::count(1, "n_day"), "يوم");
  EXPECT_EQ(T::count(2, "n_day"), "يومين");
  EXPECT_EQ(T::count(0, "n_day"), "0 يوم");
  EXPECT_EQ(T::count(2, "n_player"), "لاعبَين اثنين");
  EXPECT_EQ(T::count(2, "n_fighter"), "مقاتلَين اثنين");
  EXPECT_EQ(T::count(12, "n_fighter"), "12 مقاتلًا");
  T::set_lang("en");
  EXPECT_EQ(T::count(1, "n_day"), "1 day");
  EXPECT_EQ(T::count(0, "n_day"), "0 days");
  EXPECT_EQ(T::count(2, "n_spell"), "2 abilities");
}

TEST_F(TextLookup, CountOfAMissingNounStillReadsSanely) {
  T::set_lang("ar");
  // The key itself takes the noun's place, and Arabic still leaves out the number for 1, as it
  // does for a listed noun.
  EXPECT_EQ(T::count(1, "n_nothing"), "n_nothing");
  EXPECT_EQ(T::count(5, "n_nothing"), "5 n_nothing");
  T::set_lang("en");
  EXPECT_EQ(T::count(5, "n_nothing"), "5 n_nothing");
}

}  // namespace
