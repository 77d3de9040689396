// Upgrades, unlocks, name, avatar, battle words and the end of the tutorial.
#include "game/fake_backend.hpp"
#include "game/skin_rules.hpp"
#include "tests/game/profile2_fixture.hpp"
#include "text/wordfilter.hpp"

namespace profile2 {
namespace {

using Fighters = Economy;

// Checks the fighter side of the static Profile: tests write a starting state straight into
// Profile::data, call an operation and compare its answer with the save in memory. Where it
// matters they also read the saved file, the logged event and the moves collected by a
// FakeBackend, which counts from the point in the test where it is created. Refused calls are
// checked for what they leave behind, and the fixture's clock is moved by hand where a wait must
// pass.
TEST_F(Fighters, UpgradeFourToFive) {
  qv::FakeBackend backend;
  Json& f = fighter("rami");
  f["level"] = 4;
  f["copies"] = 20;
  Profile::data["coins"] = 200;
  // The cost is a pair, copies then coins: 20 - 16 leaves the 4 copies and 200 - 180 the 20 coins
  // expected below.
  EXPECT_EQ(Profile::upgrade_cost("rami"), Json::array({16, 180}));
  ASSERT_TRUE(Profile::upgrade("rami"));
  EXPECT_EQ(f["level"], 5);
  EXPECT_EQ(f["copies"], 4);
  EXPECT_EQ(num("coins"), 20);
  const std::string skin(qv::SkinRules::skin_at("rami", 0));
  EXPECT_EQ(Profile::skin_opened, skin);
  EXPECT_GT(Profile::skin_offer_left("rami", skin), 0);
  EXPECT_EQ(backend.moves, std::vector<Json>{(Json{{"do", "upgrade"}, {"id", "rami"}})});
  EXPECT_EQ(event("upgrade")["level"], 5);
  EXPECT_EQ(on_disk()["fighters"]["rami"]["level"], 5);
  // The next level-up opens no skin and names none.
  f["copies"] = 100;
  Profile::data["coins"] = 1000;
  ASSERT_TRUE(Profile::upgrade("rami"));
  // The first upgrade left a skin name here, so a level-up that opens none has to clear it.
  EXPECT_EQ(Profile::skin_opened, "");
}

TEST_F(Fighters, UpgradeRefusals) {
  struct Case {
    const char* id;
    bool unlocked;
    int64_t level, copies, coins;
  };
  const Case cases[] = {
      {"sayyaf", true, 20, 5000, 100000},  // top level
      {"faris", false, 1, 50, 1000},       // locked
      {"rami", true, 1, 4, 1000},          // short of cards
      {"tajir", true, 1, 5, 49},           // short of coins
      {"nobody", true, 1, 50, 1000},
  };
  for (const auto& c : cases) {
    // Giving "nobody" a record would make it a known fighter, so ids missing from the save are
    // left out.
    if (Profile::data["fighters"].contains(c.id)) {
      fighter(c.id) = Json{{"unlocked", c.unlocked}, {"copies", c.copies}, {"level", c.level}};
    }
    Profile::data["coins"] = c.coins;
    // Taken after the case is set up. Comparing the whole save shows a partial charge, such as
    // coins gone with the level unchanged.
    const std::string before = qv::json_dump(Profile::data);
    EXPECT_FALSE(Profile::can_upgrade(c.id)) << c.id;
    EXPECT_FALSE(Profile::upgrade(c.id)) << c.id;
    EXPECT_EQ(qv::json_dump(Profile::data), before) << c.id;
  }
  // Still at level 20 from the first row of the table; the top level has no next price, so the
  // pair is empty.
  EXPECT_TRUE(Profile::upgrade_cost("sayyaf").empty());
  fighter("tajir")["level"] = 19;
  EXPECT_EQ(Profile::upgrade_cost("tajir"), Json::array({1100, 24000}));
  EXPECT_EQ(Profile::levels()["tajir"], 19);
  EXPECT_EQ(Profile::levels().size(), 12u);
}

TEST_F(Fighters, UnlockForPearls) {
  EXPECT_EQ(Profile::unlock_price("bahhar"), 1500);
  EXPECT_EQ(Profile::unlock_price("faris"), 900);
  EXPECT_EQ(Profile::unlock_price("nobody"), 0);
  // The purchase must also drop pieces already gathered for the fighter, while the refusal one
  // pearl short keeps them.
  Profile::trail()["pieces"]["bahhar"] = 3;
  Profile::data["pearls"] = 1499;
  const std::string before = qv::json_dump(Profile::data);
  EXPECT_EQ(Profile::unlock_fighter("bahhar"), "pearls");
  EXPECT_EQ(qv::json_dump(Profile::data), before);
  Profile::data["pearls"] = 1500;
  EXPECT_EQ(Profile::unlock_fighter("bahhar"), "");
  EXPECT_EQ(num("pearls"), 0);
  EXPECT_TRUE(fighter("bahhar")["unlocked"].get<bool>());
  EXPECT_FALSE(Profile::trail()["pieces"].contains("bahhar"));
  EXPECT_EQ(event("fighter_unlock")["pearls"], 1500);
  // No pearls are left now, yet the answer is "owned" and not "pearls": ownership is checked
  // before the price.
  EXPECT_EQ(Profile::unlock_fighter("bahhar"), "owned");
  EXPECT_EQ(Profile::unlock_fighter("nobody"), "no_fighter");
  // faris has a price of 900, but without a record in the save there is nothing to unlock.
  Profile::data["fighters"].erase("faris");
  EXPECT_EQ(Profile::unlock_fighter("faris"), "no_fighter");
  EXPECT_EQ(on_disk()["pearls"], 0);
  const auto ids = Profile::unlocked_ids();
  // bahhar was unlocked last but stands third, so the list does not follow the order of unlocking.
  EXPECT_EQ(ids, (std::vector<std::string>{"sayyaf", "rami", "bahhar", "tajir", "kashshaf"}));
}

TEST_F(Fighters, RenameAndItsWait) {
  qv::FakeBackend backend;
  EXPECT_EQ(Profile::rename_wait(), 0);
  EXPECT_TRUE(Profile::rename("  Sara  "));
  EXPECT_EQ(Profile::data["name"], "Sara");
  EXPECT_EQ(Profile::display_name(), "Sara");
  EXPECT_EQ(Profile::data["name_at"], kNoon);
  EXPECT_EQ(Profile::rename_wait(), 90 * kDay);
  clock.advance_sec(kDay);
  EXPECT_FALSE(Profile::rename("Huda"));
  EXPECT_TRUE(Profile::rename("Sara "));  // the same name: no change, no move
  EXPECT_EQ(Profile::data["name"], "Sara");
  // 89 days and not 90: giving the same name again did not restart the wait.
  EXPECT_EQ(Profile::rename_wait(), 89 * kDay);
  // 1 + 89 days is exactly the wait of 90, so the boundary itself already allows a new name.
  clock.advance_sec(89 * kDay);
  EXPECT_EQ(Profile::rename_wait(), 0);
  // Arabic letters take two bytes each in UTF-8, so a limit counted in bytes would cut this name
  // far shorter.
  EXPECT_TRUE(Profile::rename("عبدالرحمن بن خالد الكبير"));
  EXPECT_EQ(Profile::data["name"], "عبدالرحمن بن خ");  // 14 characters
  EXPECT_EQ(backend.moves.size(), 2u);
  // The backend gets the name as kept, not as typed. The refused and the repeated rename sent
  // nothing, so this is the second move.
  EXPECT_EQ(backend.moves[1], (Json{{"do", "rename"}, {"name", "عبدالرحمن بن خ"}}));
  EXPECT_EQ(on_disk()["name"], "عبدالرحمن بن خ");
  // Blank text never wipes a name.
  clock.advance_sec(91 * kDay);
  // The 90 days are over, so the blank text alone is the cause of the refusal.
  EXPECT_FALSE(Profile::rename("   "));
  EXPECT_EQ(Profile::data["name"], "عبدالرحمن بن خ");
  Profile::data["name"] = "  ";
  EXPECT_EQ(Profile::display_name(), qv::T::t("player"));
}

TEST_F(Fighters, NameIsFilteredAfterTheCut) {
  // A blocked word followed by more letters can pass the filter whole and
  // be left bare by the cut; the cut name is what gets tested.
  std::string found;
  for (auto w : qv::WordFilter::EN_WORDS) {
    const std::string word(w);
    // The upper limit leaves at least one letter of padding; from 14 letters on, the unsigned
    // subtraction below would wrap to a huge length.
    if (word.size() < 3 || word.size() > 12 || word.find(' ') != std::string::npos) continue;
    // The part before "zq" fills 14 characters exactly: a word of 5 gets 8 letters and a space in
    // front, and the cut drops just the tail.
    const std::string text = std::string(14 - word.size() - 1, 'a') + " " + word + "zq";
    const std::string cut = Profile::trim_cut(text, 14);
    if (qv::WordFilter::is_clean(text) && !qv::WordFilter::is_clean(cut)) {
      found = text;
      break;
    }
  }
  ASSERT_FALSE(found.empty()) << "no word of the list shows the cut fault";
  EXPECT_FALSE(Profile::rename(found));
  EXPECT_EQ(Profile::data["name"], "");
  for (auto word : Profile::NAME_WORDS) {
    EXPECT_TRUE(qv::WordFilter::is_clean(word.ar)) << word.en;
    EXPECT_TRUE(qv::WordFilter::is_clean(word.en)) << word.en;
  }
  for (int i = 0; i < 50; ++i) {
    const std::string n = Profile::random_name();
    EXPECT_TRUE(qv::WordFilter::is_clean(n)) << n;
  }
}

TEST_F(Fighters, BlockedWordPastTheCutStillRefuses) {
  // The cut name alone would be clean; the text as typed is not.
  std::string word;
  for (auto w : qv::WordFilter::EN_WORDS) {
    // The word must be caught when it stands alone after a space, as it will in the text below.
    if (w.find(' ') == std::string_view::npos && !qv::WordFilter::is_clean(std::string("aaa ") + std::string(w))) {
      word = std::string(w);
      break;
    }
  }
  ASSERT_FALSE(word.empty());
  const std::string text = "Sarasarasarasa " + word;
  ASSERT_TRUE(qv::WordFilter::is_clean(Profile::trim_cut(text, 14)));
  EXPECT_FALSE(Profile::rename(text));
  EXPECT_EQ(Profile::data["name"], "");
  // The same shape with a harmless tail: length was not the cause above, and the refusal started
  // no wait.
  EXPECT_TRUE(Profile::rename("Sarasarasarasa okay"));
  EXPECT_EQ(Profile::data["name"], "Sarasarasarasa");

  // A battle word: the blocked part sits past the ten kept letters.
  std::string first;
  for (auto part : qv::WordFilter::EN_PARTS) {
    // Ten letters fill the whole allowance, so the cut removes exactly the part being tried.
    const std::string t = "hellohello" + std::string(part);
    if (!qv::WordFilter::is_clean(t) && qv::WordFilter::is_clean(Profile::trim_cut(t, 10))) {
      first = t;
      break;
    }
  }
  ASSERT_FALSE(first.empty()) << "no blocked part shows the cut fault";
  const Json before = Profile::emotes();
  EXPECT_FALSE(Profile::set_emote(0, first + " ok"));
  EXPECT_EQ(Profile::emotes(), before);
}

TEST_F(Fighters, TrimCutKeepsWholeCharacters) {
  EXPECT_EQ(Profile::trim_cut("\t ab c \n", 14), "ab c");
  // The first 5 characters are "abc" and two spaces, so the end has to be trimmed again after the
  // cut.
  EXPECT_EQ(Profile::trim_cut("abc   def", 5), "abc");
  EXPECT_EQ(Profile::trim_cut("ععععع", 3), "ععع");
  // Neither byte can occur in UTF-8, so both are dropped. "b" is added apart because "\xfeb" would
  // be read as a single hex escape.
  EXPECT_EQ(Profile::trim_cut(std::string("a\xff\xfe") + "b", 14), "ab");
  EXPECT_EQ(Profile::trim_cut(std::string("ab\xd8"), 14), "ab");  // a cut-off sequence
}

TEST_F(Fighters, BattleWords) {
  qv::T::set_lang("en");
  EXPECT_EQ(Profile::emotes(), Json::array({"Hi!", "Nice!", "Haha"}));
  qv::T::set_lang("ar");
  EXPECT_EQ(Profile::emotes(), Json::array({"هلا", "كفو", "ههه"}));
  // A list of the wrong length is passed over as a whole in favour of the defaults.
  Profile::data["emotes"] = Json::array({"a", "b"});
  EXPECT_EQ(Profile::emotes(), Json::array({"هلا", "كفو", "ههه"}));

  qv::FakeBackend backend;
  // Only the first word is kept, and a tab ends it just as a space does.
  EXPECT_TRUE(Profile::set_emote(1, "  yalla\tgo now "));
  EXPECT_EQ(Profile::emotes()[1], "yalla");
  EXPECT_EQ(backend.moves.back(), (Json{{"do", "set_emote"}, {"i", 1}, {"word", "yalla"}}));
  EXPECT_TRUE(Profile::set_emote(2, "Wonderfully"));
  EXPECT_EQ(Profile::emotes()[2], "Wonderfull");
  EXPECT_EQ(Profile::emotes()[2].get<std::string>().size(), 10u);
  EXPECT_FALSE(Profile::set_emote(3, "hi"));
  EXPECT_FALSE(Profile::set_emote(-1, "hi"));
  EXPECT_FALSE(Profile::set_emote(0, " \n\t "));
  EXPECT_EQ(backend.moves.size(), 2u);
  // Changed words are never swapped with the language.
  qv::T::set_lang("en");
  // Slot 0 was never set by hand, yet it stays Arabic: the first change stored all three words, so
  // the defaults no longer apply.
  EXPECT_EQ(Profile::emotes(), Json::array({"هلا", "yalla", "Wonderfull"}));
  EXPECT_EQ(on_disk()["emotes"], Json::array({"هلا", "yalla", "Wonderfull"}));
}

TEST_F(Fighters, Avatars) {
  // Unlocked: sayyaf, rami, tajir, kashshaf.
  Profile::data["avatar"] = "kashshaf";
  Profile::cycle_avatar(1);
  EXPECT_EQ(Profile::data["avatar"], "sayyaf");
  Profile::cycle_avatar(-1);
  EXPECT_EQ(Profile::data["avatar"], "kashshaf");
  Profile::data["avatar"] = "faris";  // locked
  // An avatar outside the unlocked list acts like position -1: a step of 1 gives 0, sayyaf, and a
  // step of -1 gives -2, which wraps to 2 of 4, tajir.
  Profile::cycle_avatar(1);
  EXPECT_EQ(Profile::data["avatar"], "sayyaf");
  Profile::data["avatar"] = "faris";
  Profile::cycle_avatar(-1);
  EXPECT_EQ(Profile::data["avatar"], "tajir");
  EXPECT_FALSE(Profile::set_avatar("faris"));
  EXPECT_FALSE(Profile::set_avatar("nobody"));
  EXPECT_TRUE(Profile::set_avatar("rami"));
  EXPECT_EQ(on_disk()["avatar"], "rami");
}

TEST_F(Fighters, RecordsOfPlayAndTheTutorial) {
  EXPECT_EQ(Profile::favourite(), "");
  EXPECT_EQ(Profile::win_rate(), 0);
  // Two fighters tie at 5 picks, so this also pins which one wins a tie.
  Profile::data["picks"] = Json{{"rami", 3}, {"tajir", 5}, {"sayyaf", 5}};
  EXPECT_EQ(Profile::favourite(), "tajir");
  Profile::data["matches"] = 3;
  Profile::data["wins"] = 2;
  EXPECT_EQ(Profile::win_rate(), 67);
  Profile::data["wins"] = 1;
  Profile::data["matches"] = 8;
  EXPECT_EQ(Profile::win_rate(), 13);  // 12.5 rounds up

  qv::FakeBackend backend;
  Profile::finish_tutorial(100, 3);
  // The second call must pay nothing: 100 coins and not 200, one chest, one move.
  Profile::finish_tutorial(100, 3);
  EXPECT_EQ(num("coins"), 100);
  EXPECT_EQ(Profile::data["chests"].size(), 1u);
  EXPECT_EQ(Profile::data["chests"][0].size(), 3u);
  EXPECT_EQ(backend.moves, (std::vector<Json>{Json{{"do", "finish_tutorial"}}}));
  EXPECT_TRUE(on_disk()["tutorial_done"].get<bool>());
  // With a backend the league pearls wait for it.
  EXPECT_FALSE(Profile::data["bundles"].contains("bronze"));
}

}  // namespace
}  // namespace profile2
