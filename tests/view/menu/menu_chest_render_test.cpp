// Pictures of the chest opening, the login reward and the reward shows drawn
// under Mesa into build/menu/2/, in Arabic and English at 1280×720 and
// 2400×1080 (1600×720 of content). The checks are that each is drawn; the
// pictures are for eyes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "game/analytics.hpp"
#include "game/fake_backend.hpp"
#include "game/profile.hpp"
#include "game/style_rules.hpp"
#include "platform/image/image.hpp"
#include "platform/text/font.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "sim/defs.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

using MenuChestRender = MenuRenderFixture;

// Draws the menu after `setup`, `seconds` of frames and `late`, into both sizes.
void shoot(const std::string& name, const std::function<void(MenuUi&)>& setup, double seconds,
           const std::function<void(MenuUi&)>& late = {},
           const std::function<void(MenuUi&, const RecordingCanvas&)>& check = {}) {
  MenuShot shot;
  shot.folder = "2";
  shot.name = name;
  shot.player = lobby_player;
  shot.setup = setup;
  shot.seconds = seconds;
  shot.slack = 1e-6;
  shot.late = late;
  shot.reset_glyphs = true;
  shot.check = check;
  qv::shoot(shot);
}

// A chest of n cards: coins, copies (one doubled) and, from five cards, an
// unlock.
Json chest_cards(int n) {
  const auto& ids = Profile::unit_ids();
  Json c = Json::array();
  for (int i = 0; i < n; ++i) {
    if (i == 0) c.push_back(Json{{"kind", "coins"}, {"id", ""}, {"n", 120}});
    else if (i == 2 && n >= 5) c.push_back(Json{{"kind", "unlock"}, {"id", ids[ids.size() - 1]}, {"n", 1}});
    else c.push_back(Json{{"kind", "copies"}, {"id", ids[size_t(i) % ids.size()]}, {"n", 3 * i}, {"big", i == 1}});
  }
  return c;
}

void turn_all(MenuUi& ui) {
  while (ui.chest.shown < int(ui.chest.cards.size())) {
    for (int k = 0; k < 7; ++k) ui.update(0.05);
    ui.chest._chest_tap();
    // An unlock's reveal is let go at once for the picture of the row.
    if (ui._reveal.on) ui._reveal = MenuUi::Show{};
  }
  for (int k = 0; k < 12; ++k) ui.update(0.05);
}

TEST_F(MenuChestRender, ChestsFallingLandedAndWithAllCards) {
  for (auto [kind, n] : {std::pair{"wood", 3}, std::pair{"silver", 4}, std::pair{"gold", 5}, std::pair{"royal", 8}}) {
    auto open = [n = n](MenuUi& ui) {
      Profile::data["chests"].push_back(chest_cards(n));
      ui.chest._next_chest();
    };
    const bool big = n >= 5;
    shoot(std::string("chest_") + kind + "_falling", open, big ? 0.35 : 0.2);
    shoot(std::string("chest_") + kind + "_landed", open, big ? 0.65 : 1.0);
    // "Tap to continue" stands clear under the row of cards, however many.
    shoot(std::string("chest_") + kind + "_cards", open, 1.0, turn_all, [n = n](MenuUi& ui, const RecordingCanvas& rec) {
      const auto tap = rec.texts(T::t("tap"));
      ASSERT_EQ(tap.size(), 1u);
      for (int i = 0; i < n; ++i) EXPECT_GT(tap[0]->bounds.y - ui.chest._card_slot(i, n).bottom(), 30) << "card " << i;
    });
  }
  FakeBackend fb;
  fb.set_state("signing_in");
  shoot("chest_waiting", [](MenuUi& ui) {
    Profile::queue_chest(4);
    ui.chest._next_chest();
  }, 1.4);
}

TEST_F(MenuChestRender, LoginDaysBeforeAndAfterClaim) {
  for (int day : {3, 7}) {
    auto open = [day](MenuUi& ui) {
      Profile::data["login"] = Json{{"day", day}, {"claimed", false}};
      ui._open("login");
    };
    shoot("login_day" + std::to_string(day), open, 1.0);
    shoot("login_day" + std::to_string(day) + "_claimed", open, 1.0, [](MenuUi& ui) {
      ui.login._claim_login();
      for (int k = 0; k < 10; ++k) ui.update(0.05);
    });
  }
}

TEST_F(MenuChestRender, EachShowJustAfterItsBoom) {
  shoot("show_reveal", [](MenuUi& ui) { ui.shows._reveal_fighter("sayyaf"); }, 3.0);
  // Its badge's seconds read in the picture's language.
  shoot("show_perk", [](MenuUi& ui) { ui.shows._show_perk("sayyaf", 2); }, 2.6, {}, [](MenuUi&, const RecordingCanvas& rec) {
    const std::string raw(Defs::perks_of("sayyaf")[2].num);
    ASSERT_NE(raw.find('s'), std::string::npos) << "a perk counted in seconds";
    const std::string shown = T::arabic() ? MenuPerks::_perk_num(raw, true) : raw;
    EXPECT_FALSE(rec.texts(shown).empty()) << shown;
    if (T::arabic()) {
      EXPECT_TRUE(rec.texts(raw).empty()) << raw;
      // Read from the right: the number, its sign on its left, then the
      // seconds letter to the left of it all.
      const auto drawn = rec.texts(shown);
      ASSERT_FALSE(drawn.empty());
      const ShapedLine& line = TextShaper::shape(*drawn[0]->font, shown, drawn[0]->px);
      const auto x_of = [&](std::string_view piece) {
        const size_t at = shown.find(piece);
        uint32_t cp = 0;
        for (size_t i = 0; i < at; ++i) cp += (uint8_t(shown[i]) & 0xC0) != 0x80;
        for (const ShapedGlyph& g : line.glyphs)
          if (g.cluster == cp) return g.x;
        return -1.0f;
      };
      const float minus = x_of("-"), one = x_of("1"), secs = x_of("ث");
      ASSERT_TRUE(minus >= 0 && one >= 0 && secs >= 0) << minus << " " << one << " " << secs;
      EXPECT_LT(minus, one) << "the sign on the number's left";
      EXPECT_LT(secs, minus) << "the seconds after the number, read from the right";
    }
  });
  shoot("show_levelup", [](MenuUi& ui) {
    Profile::data["fighters"]["sayyaf"]["level"] = 8;
    ui.shows._level_up("sayyaf", 7);
  }, 0.6);
  shoot("show_levelup_perk", [](MenuUi& ui) {
    Profile::data["fighters"]["sayyaf"]["level"] = 3;
    ui.shows._level_up("sayyaf", 2);
  }, 1.5);
}

TEST_F(MenuChestRender, PrizeShowForATitleAFrameAndAnEffect) {
  for (const char* kind : {"title", "frame", "ko"}) {
    std::string item;
    for (const auto& it : StyleRules::order(kind))
      if (!StyleRules::is_given(it.id)) {
        item = std::string(it.id);
        break;
      }
    ASSERT_FALSE(item.empty()) << kind;
    shoot(std::string("prize_") + kind, [item](MenuUi& ui) {
      Profile::style_give(item);
      ui.shows._show_prize(item);
    }, 0.8);
  }
}

}  // namespace
}  // namespace qv
