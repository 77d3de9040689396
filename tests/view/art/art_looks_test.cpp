// The look table and skins laid over it.
#include "core/qmath.hpp"
#include "sim/defs.hpp"
#include "tests/view/art/art_fixture.hpp"
#include "view/art/skin_data.hpp"

namespace qv {
namespace {

using art_test::ArtTest;

TEST_F(ArtTest, LooksHoldEveryFighterThenEveryDrawnMonsterInOrder) {
  const auto& looks = Art::LOOKS();
  // Twelve fighters and thirteen monsters make the 25 rows.
  ASSERT_EQ(looks.size(), 25u);
  const char* order[] = {"sayyaf", "faris", "rami", "saqqar", "bahhar", "tajir", "hakeem", "kashshaf", "rammah", "tabbal",
                         "haddad", "naffat", "ghoul", "runner", "brute", "warlock", "giant", "boss", "slinger", "bomber",
                         "charger", "splitter", "boss_sand", "boss_horde", "boss_fire"};
  // The literal list pins the full order. The loops below only tie the rows to the unit and
  // monster tables.
  for (size_t i = 0; i < looks.size(); ++i) EXPECT_EQ(looks[i].id, order[i]);
  size_t i = 0;
  for (const auto& u : Defs::UNITS) EXPECT_EQ(looks[i++].id, std::string(u.id));
  for (const auto& m : Defs::MONSTERS) {
    std::string id(m.id);
    bool has = Art::look_of(id) != nullptr;
    // The cage and the crate are the two monsters without a look, so look_of must give null for
    // them.
    EXPECT_EQ(has, id != "cage" && id != "crate") << id;
  }
  for (const auto& r : looks) {
    const Json& l = *r.look;
    EXPECT_TRUE(l["model"].is_string() && l["tex"].is_string()) << r.id;
    EXPECT_TRUE(l["attack"].is_array()) << r.id;
  }
  const Json& boss = *Art::look_of("boss_fire");
  ASSERT_EQ(boss["gear"].size(), 4u);
  // A gear entry is a list read by position, with the piece name at index 1 and numbers from index
  // 2 on. Reordering its items would change their meaning.
  EXPECT_EQ(boss["gear"][2][1], "king_pauldron");
  EXPECT_NEAR(boss["gear"][2][2][0].get<double>(), -0.62, 1e-9);
  EXPECT_NEAR(boss["gear"][2][3][1].get<double>(), m::PI, 1e-9);
  EXPECT_NEAR(boss["gear"][2][4].get<double>(), 0.55, 1e-9);
  // Json equality compares numbers exactly, so the row must hold the same double as m::PI / 2, not
  // a rounded decimal.
  EXPECT_EQ((*Art::look_of("boss_sand"))["hand"], Json::array({"guard_axe", 0.74, m::PI / 2}));
  EXPECT_EQ((*Art::look_of("runner"))["attack"], Json::array());
  EXPECT_EQ((*Art::look_of("rami"))["attack"], Json::array({"2H_Ranged_Shoot"}));
  EXPECT_EQ((*Art::look_of("sayyaf"))["tex_for"], Json({{"Rogue_Cape", "tex_sayyaf_cape"}}));
}

TEST_F(ArtTest, LookOfReturnsTheRowItselfWithoutASkinRecord) {
  // The pairs cover an empty skin, unknown skins and one that belongs to another fighter: "sky"
  // exists for saqqar but not for ghoul.
  for (auto [id, skin] : {std::pair{"ghoul", "x"}, {"sayyaf", ""}, {"sayyaf", "lion"}, {"ghoul", "sky"}}) {
    LookPtr row;
    for (const auto& r : Art::LOOKS())
      if (r.id == id) row = r.look;
    // This compares pointers: with nothing to lay over it, the row must come back without being
    // copied.
    EXPECT_EQ(Art::look_of(id, skin), row) << id << "/" << skin;
  }
  EXPECT_EQ(Art::look_of("nobody"), nullptr);
}

TEST_F(ArtTest, ASkinReplacesKeysWholeAndNullRemovesThem) {
  // A full copy of the row is taken first, so the comparison after the skin is applied shows that
  // the shared table was not written to.
  Json before = *Art::look_of("rammah");
  LookPtr palm = Art::look_of("rammah", "palm");
  ASSERT_NE(palm, Art::look_of("rammah"));
  EXPECT_FALSE(palm->contains("weapon"));
  EXPECT_FALSE(palm->contains("head"));
  EXPECT_EQ((*palm)["model"], "Knight");
  EXPECT_EQ((*palm)["tex"], "tex_rammah_palm");
  EXPECT_EQ((*palm)["hand"], Json::array({"skin_rammah_palm_hand", 1.0}));
  EXPECT_EQ(*Art::look_of("rammah"), before);

  LookPtr sky = Art::look_of("saqqar", "sky");
  EXPECT_FALSE(sky->contains("falcon"));
  EXPECT_EQ((*sky)["bird"], "skin_saqqar_sky_bird");
  EXPECT_EQ((*sky)["head"], "turban");
  EXPECT_EQ((*sky)["head_color"], "#F3EAD6");
  EXPECT_EQ((*sky)["band_color"], "#3F8CFF");
  EXPECT_FALSE(sky->contains("hand"));

  // A list is replaced, never merged.
  LookPtr obs = Art::look_of("faris", "obsidian");
  EXPECT_EQ((*obs)["hide"], Json::array({"Knight_Helmet", "Knight_Cape"}));
  // An empty list is not a null: the key stays and simply holds no entries.
  EXPECT_EQ((*obs)["keep"], Json::array());
  LookPtr star = Art::look_of("sayyaf", "star");
  // The plain sayyaf look maps Rogue_Cape here. A merge key by key would have kept that entry,
  // while replacing the whole value leaves the object empty.
  EXPECT_EQ((*star)["tex_for"], Json::object());
  EXPECT_FALSE(star->contains("right"));
  EXPECT_EQ((*star)["spin"], Json::array({"skin_sayyaf_star_orbit"}));
}

}  // namespace
}  // namespace qv
