// The skin table: its order against the skin rules, rarities, names, and the
// looks its naming rule builds.
#include <gtest/gtest.h>

#include "core/qmath.hpp"
#include "game/skin_rules.hpp"
#include "sim/defs.hpp"
#include "view/art/skin_data.hpp"

namespace qv {
namespace {

TEST(SkinData, IdsAndOrderFollowTheSkinRules) {
  const auto& t = SkinData::SKINS();
  // The loops below use one index for all three tables, so the sizes are checked first and a
  // mismatch stops the test before anything is read out of range.
  ASSERT_EQ(t.size(), SkinRules::LIST.size());
  for (size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i].id, SkinRules::LIST[i].fighter);
    EXPECT_EQ(t[i].id, std::string(Defs::UNITS.at(i).id));
    ASSERT_EQ(t[i].skins.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(t[i].skins[k].id, SkinRules::LIST[i].skins[k]);
      // Rarity follows the slot: 1, 2 and 3 in the order the skins are listed.
      EXPECT_EQ(t[i].skins[k].rarity, int(k) + 1);
    }
  }
  // An unknown fighter and a known fighter without that skin both find nothing, and an empty skin
  // id has rarity 0.
  EXPECT_FALSE(SkinData::find("ghoul", "sky"));
  EXPECT_FALSE(SkinData::find("sayyaf", "sky"));
  EXPECT_EQ(SkinData::rarity("sayyaf", ""), 0);
  // A skin id is only ever read with its fighter.
  EXPECT_EQ(SkinData::find("tajir", "sky")->en, "Sky Merchant");
  EXPECT_EQ(SkinData::find("saqqar", "sky")->en, "Sky Hunter");
}

TEST(SkinData, NamesAreAsWritten) {
  struct Case {
    const char *f, *s, *en, *ar;
  };
  // The Arabic names are compared byte for byte, so a changed or reordered vowel mark fails too.
  for (const Case& c : {Case{"sayyaf", "scorpion", "Scorpion Lord", "سيّد العقارب"},
                        Case{"saqqar", "storm", "Storm Roc", "رُخّ العاصفة"},
                        Case{"rammah", "scarab", "Scarab Lancer", "رمّاح الجُعل"},
                        Case{"naffat", "dragon", "Dragon's Breath", "نَفَس التنّين"},
                        Case{"kashshaf", "jackal", "Jackal", "ابن آوى"}}) {
    const auto* s = SkinData::find(c.f, c.s);
    ASSERT_TRUE(s) << c.s;
    EXPECT_EQ(s->en, c.en);
    EXPECT_EQ(s->ar, c.ar);
  }
}

TEST(SkinData, LooksFollowTheNamingRule) {
  int pieces = 0;
  for (const auto& f : SkinData::SKINS())
    for (const auto& s : f.skins) {
      const Json& L = s.look;
      // For faris and sun this is "skin_faris_sun_"; every model name of the skin must start with
      // it.
      std::string stem = "skin_" + f.id + "_" + s.id + "_";
      EXPECT_EQ(L["tex"], "tex_" + f.id + "_" + s.id);
      // This fighter holds nothing: the hand entry must be absent and a bird model takes its
      // place.
      if (f.id == "saqqar") {
        EXPECT_FALSE(L.contains("hand"));
        EXPECT_EQ(L["bird"], stem + "bird");
        // L is const, so reading cannot insert a missing key as null: the entry has to be there
        // with an explicit null.
        EXPECT_TRUE(L["falcon"].is_null());
      } else {
        EXPECT_EQ(L["hand"], Json::array({stem + "hand", 1.0}));
      }
      bool orbit = false;
      // A gear entry is an array of attachment point, model, position, rotation and scale; g[2][1]
      // is therefore the height.
      for (const auto& g : L["gear"]) {
        std::string model = g[1];
        ASSERT_EQ(model.rfind(stem, 0), 0u) << model;
        std::string part = model.substr(stem.size());
        if (part == "head" || part == "orbit") {
          EXPECT_EQ(g[0], "head");
          EXPECT_DOUBLE_EQ(g[2][1].get<double>(), SkinData::head_height(f.id));
        }
        orbit |= part == "orbit";
        ++pieces;
      }
      // Only an orbit piece spins. Other skins still carry the key, with an empty array and not
      // null.
      EXPECT_EQ(L["spin"], orbit ? Json::array({stem + "orbit"}) : Json::array());
    }
  // Shoulders come in pairs, the second turned half round.
  const Json& g = SkinData::find("faris", "sun")->look["gear"];
  EXPECT_EQ(g[2], Json::array({"chest", "skin_faris_sun_shoulders", {0.46, 1.28, 0.0}, {0.0, 0.0, 0.0}, 1.0}));
  // The second shoulder reuses the model at x = -0.46 with a half turn about y.
  EXPECT_NEAR(g[3][3][1].get<double>(), m::PI, 1e-9);
  EXPECT_DOUBLE_EQ(g[3][2][0].get<double>(), -0.46);
  EXPECT_EQ(SkinData::find("tabbal", "thunder")->look["drum_model"], "skin_tabbal_thunder_drum");
  EXPECT_TRUE(SkinData::find("tabbal", "thunder")->look["drum"].is_null());
  EXPECT_DOUBLE_EQ(SkinData::find("tajir", "sky")->look["float"].get<double>(), 0.34);
  // 165 gear pieces in all. The checks above look only at pieces that exist, so this total is what
  // catches one left out or added twice.
  EXPECT_EQ(pieces, 36 + 11 + 72 + 26 + 12 + 6 + 2);
}

}  // namespace
}  // namespace qv
