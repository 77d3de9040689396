// Names from the definition tables, and the key families that follow the
// rule tables' ids.
#include <gtest/gtest.h>

#include <string>

#include "game/style_rules.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"

using qv::Defs;
using qv::T;

namespace {

// The tests switch T's language, which outlives a single test, so the fixture saves it before each
// one and puts it back afterwards, even when an expectation fails. Lookups are then compared with
// literal wordings or with the Defs rows themselves. The rule-table test at the end needs no
// fixture, since it only asks whether keys exist and never sets a language.
class TextNames : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = T::lang(); }
  void TearDown() override { T::set_lang(saved_); }
  std::string saved_;
};

TEST_F(TextNames, FighterNamesAndTraitsFollowTheLanguage) {
  struct Case {
    const char* id;
    const char* ar;
    const char* en;
    const char* trait_en;
  };
  const Case cases[] = {
      {"sayyaf", "السيّاف", "Swordsman", "Grows stronger as he fights"},
      {"naffat", "النفّاط", "Fire Thrower", "His fire pots burst and hit everyone near the target"},
      {"tabbal", "الطبّال", "War Drummer", "His beat speeds up the squad's attacks"},
  };
  for (const Case& c : cases) {
    T::set_lang("ar");
    EXPECT_EQ(T::unit_name(c.id), c.ar);
    // The Arabic trait is checked against the fighter's own row, so each id in the cases must be
    // in Defs::UNITS: the result of find is dereferenced at once.
    EXPECT_EQ(T::unit_trait(c.id), Defs::UNITS.find(c.id)->trait_ar);
    T::set_lang("en");
    EXPECT_EQ(T::unit_name(c.id), c.en);
    EXPECT_EQ(T::unit_trait(c.id), c.trait_en);
  }
  // The loop takes its Arabic traits from the table, so this literal pins one actual wording.
  T::set_lang("ar");
  EXPECT_EQ(T::unit_trait("faris"), "درعه يخفّف الضرر");
}

TEST_F(TextNames, SpellNames) {
  struct Case {
    std::string id;
    const char* ar;
    const char* en;
  };
  // A bare "hero" gives the question mark of the current language, but "hero:" with an unknown or
  // empty id gives the ASCII "?" in both.
  const Case cases[] = {
      {"hero", "؟", "?"},
      {"hero:sayyaf", "اندفاع", "Dash"},
      {"hero:naffat", "قارورة لهب", "Fire jar"},
      {"hero:nobody", "?", "?"},
      {"hero:", "?", "?"},
      {"fire", "كرة لهب", "Fireball"},
      {"rage", "غضب", "Rage"},
  };
  for (const Case& c : cases) {
    T::set_lang("ar");
    EXPECT_EQ(T::spell_name(c.id), c.ar) << c.id;
    T::set_lang("en");
    EXPECT_EQ(T::spell_name(c.id), c.en) << c.id;
  }
}

TEST_F(TextNames, EverySpellAndFighterHasBothNames) {
  for (const auto& u : Defs::UNITS) {
    for (const char* l : {"ar", "en"}) {
      T::set_lang(l);
      EXPECT_FALSE(T::unit_name(u.id).empty()) << u.id;
      EXPECT_FALSE(T::unit_trait(u.id).empty()) << u.id;
      // "?" is the answer for a hero id that matches no fighter, so a non-empty check would not
      // catch a failed lookup here.
      EXPECT_NE(T::spell_name(std::string(T::HERO_PREFIX) + std::string(u.id)), "?") << u.id;
    }
  }
  for (const auto& s : Defs::SPELLS) {
    T::set_lang("ar");
    EXPECT_EQ(T::spell_name(s.id), s.ar);
    T::set_lang("en");
    EXPECT_EQ(T::spell_name(s.id), s.en);
  }
}

TEST_F(TextNames, UnknownIdsShowAsThemselves) {
  // Declared outside the block so that the view is read after id is destroyed; unit_name must
  // therefore not return a view into its argument.
  std::string_view name;
  {
    std::string id = "ghost_" + std::to_string(7);
    T::set_lang("en");
    name = T::unit_name(id);
    EXPECT_EQ(T::unit_trait(id), id);
    EXPECT_EQ(T::spell_name("no_spell"), "no_spell");
  }
  EXPECT_EQ(name, "ghost_7");  // outlives the caller's string
}

// The rule tables name the ids; the text table must have a key for each.
TEST(TextFamilies, FollowTheRuleTables) {
  for (const auto& u : Defs::UNITS) {
    EXPECT_TRUE(T::has("say_" + std::string(u.id))) << u.id;
    EXPECT_TRUE(T::has("role_" + std::string(u.role))) << u.id;
    EXPECT_TRUE(T::has("rarity" + std::to_string(u.rarity))) << u.id;
    EXPECT_TRUE(T::has("pw_" + std::string(u.power.icon()))) << u.id;
  }
  for (const auto& item : qv::StyleRules::ITEMS) {
    EXPECT_TRUE(T::has("sty_" + std::string(item.id))) << item.id;
    // Items earned by "season" are exempt from needing a "sty_how_" key.
    if (item.earn != "season") {
      EXPECT_TRUE(T::has("sty_how_" + std::string(item.earn))) << item.id;
    }
  }
  for (std::string_view kind : qv::StyleRules::KINDS) {
    for (const char* prefix : {"sty_tab_", "ssn_kind_", "ssn_new_"})
      EXPECT_TRUE(T::has(std::string(prefix) + std::string(kind))) << prefix << kind;
  }
  for (std::string_view theme : qv::StyleRules::THEMES) EXPECT_TRUE(T::has("ssn_th_" + std::string(theme))) << theme;
}

}  // namespace
