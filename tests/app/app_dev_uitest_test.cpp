// The control sizes the UI self-check finds in the menu's hit list: each
// panel and sheet it presses, opened over a recording canvas in both
// languages and both content widths, must register a control of each size
// (and none of the sizes that must be absent). A size the menu drifts from
// fails here, by name, before any run of the game.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/dev/dev.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "tests/view/menu/stand_in_yard_fixture.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

using dev::Harness;

// One control size a panel must show or must lack. The size is a function, not a number, because
// some widths depend on the open menu; the test calls it after the frames have run, so the panel's
// own rectangle can be used.
struct Want {
  const char* what;
  std::function<Vec2(const MenuUi&)> size;  // the size looked up
  bool absent = false;                      // must not be found
};

// One case of the table. `open` brings a freshly entered menu to the panel, then the frames run,
// then each of `wants` is looked up, and `also` comes last. `also` answers with an empty string
// when its rule holds and otherwise with the words the failure prints.
struct Panel {
  const char* name;
  std::function<void(MenuUi&)> open;
  std::vector<Want> wants;
  // Beyond plain sizes: a rule of the panel's own (empty: none).
  std::function<std::string(const MenuUi&)> also = {};
};

Vec2 fixed(float w, float h) { return {w, h}; }

void tribe_player() {
  Profile::data["trophies"] = 900;
  Social::setup();
}

// The id of the first listed tribe that takes this player, or an empty string when none does. The
// caller hands the result straight to Social::join, so the trophies and the social setup have to
// be in place first.
std::string join_first() {
  for (const Json& t : Social::tribe_list())
    if (Social::can_join(t)) return json_str(t, "id");
  return "";
}

// Built on the first call and shared by each language and width, so an entry must keep no state of
// its own: what `open` changes has to live in the menu or in the data the test resets before each
// panel.
const std::vector<Panel>& panels() {
  static const std::vector<Panel> all = {
      {"chat",
       [](MenuUi& ui) {
         Social::setup();
         ui.nav.social_tab = "global";
         ui._open("social");
       },
       {{"Send", [](const MenuUi&) { return fixed(132, 56); }}}},
      {"chat rules",
       [](MenuUi& ui) {
         Social::setup();
         ui._open("social");
         ui._sheet_open("rules");
       },
       {},
       [](const MenuUi& ui) -> std::string {
         // The agree button: the last control 62 high (to within 1), after the terms.
         int n = 0;
         // Counts heights from 61 to 63. A single match is not enough, since it could be either
         // the terms or the agree button.
         for (const MenuUi::Hit& h : ui._hits)
           if (std::fabs(h.rect.h - 62) <= 1) ++n;
         return n >= 2 ? "" : "no terms and agree buttons 62 high";
       }},
      {"tribe list",
       [](MenuUi& ui) {
         tribe_player();
         ui._open("social");
         ui.social._choose_social_tab("tribe");
       },
       {{"Join", [](const MenuUi&) { return fixed(180, 54); }}}},
      {"tribe goals",
       [](MenuUi& ui) {
         tribe_player();
         Social::join(join_first());
         ui._open("social");
         ui.social._choose_social_tab("tribe");
         ui.nav.tribe_view = "goals";
       },
       {{"a goals fighter", [](const MenuUi&) { return fixed(50, 48); }}}},
      {"world ranking",
       [](MenuUi& ui) {
         Social::setup();
         ui._open("social");
         ui.nav.rank_back = true;
         ui._open("rank");
         ui.rank._choose_rank_tab("world");
       },
       {{"a ranking row", [](const MenuUi& ui) { return Vec2{ui._panel_rect().w - 48.0f, 48.0f}; }}}},
      {"own player card",
       [](MenuUi& ui) {
         ui.nav.viewing = Json();
         ui._open("player");
       },
       {{"a portrait arrow", [](const MenuUi&) { return fixed(44, 48); }},
        {"Account", [](const MenuUi&) { return fixed(170, 56); }},
        {"the name plate", [](const MenuUi&) { return fixed(256, 54); }},
        {"a battle word", [](const MenuUi&) { return fixed(84, 46); }},
        {"the style badge", [](const MenuUi&) { return fixed(64, 64); }}}},
      {"another player's card",
       [](MenuUi& ui) {
         ui._open("social");
         ui.player._view_player("u7", "Rami", "rami", 640, "?");
       },
       {{"a portrait arrow", [](const MenuUi&) { return fixed(44, 48); }, true}}},
      {"style sheet",
       [](MenuUi& ui) {
         // The sheet lies over the player panel, so that is opened first. The tab width sought is
         // a quarter of the sheet less 90: at a content width of 1280 the sheet is min(1000, 1240)
         // = 1000, which gives (1000 - 90) / 4 = 227.5. At 1600 the cap of 1000 gives the same.
         ui._open("player");
         ui._sheet_open("style");
       },
       {{"a style tab",
         [](const MenuUi& ui) { return Vec2{(std::min(1000.0f, ui.size().x - 40) - 90) / 4, 54.0f}; }}}},
      {"a locked fighter's card",
       [](MenuUi& ui) {
         ui._fighter_id = "faris";
         ui._open("fighter");
       },
       {{"an arrow", [](const MenuUi&) { return fixed(44, 50); }},
        {"the speaker", [](const MenuUi&) { return fixed(58, 60); }},
        {"Unlock", [](const MenuUi&) { return fixed(250, 66); }}}},
      {"unlock sheet",
       [](MenuUi& ui) {
         ui._fighter_id = "faris";
         ui._open("fighter");
         ui._sheet_open("unlock");
       },
       {},
       [](const MenuUi& ui) -> std::string {
         // The first control of the choice size is the Trail's: it spends nothing.
         for (const MenuUi::Hit& h : ui._hits) {
           const Rect& r = h.rect;
           if (r.h >= 63 && r.h <= 69 && r.w >= 250 && r.w <= 400) {
             // The pearls are read before the press, to be compared after it.
             const int64_t pearls = json_int(Profile::data, "pearls");
             // This really presses the control, so the menu and the hit list may change under the
             // loop. Each path from here returns, and neither `h` nor `r` is used again.
             h.action();
             if (!ui._sheet.empty()) return "the first choice left the sheet open";
             if (json_int(Profile::data, "pearls") != pearls || MenuFighters::_owned("faris"))
               return "the first choice spent pearls";
             return "";
           }
         }
         return "no choice 63 to 69 high and 250 to 400 wide";
       }},
      {"road tabs",
       [](MenuUi& ui) {
         ui.roads.tab = "trophy";
         ui._open("road");
       },
       {{"a road tab", [](const MenuUi&) { return fixed(150, 54); }}},
       [](const MenuUi& ui) -> std::string {
         // Tabs 150 wide whose centres lie 158 apart have a gap of 8 between them. The tab found
         // here is at distance 0 from itself and so isn't counted. Exactly one neighbour is
         // wanted: a tab with others on both sides would count two.
         const Vec2 last = Harness::_find_hit(ui, {150, 54});
         int apart = 0;
         for (const MenuUi::Hit& h : ui._hits)
           if (std::fabs(h.rect.w - 150) < 3 && std::fabs(h.rect.h - 54) < 3 &&
               std::fabs(std::fabs(h.rect.center().x - last.x) - 158) < 1)
             ++apart;
         return apart == 1 ? "" : "no second road tab 158 from the last";
       }},
      {"fighters list, an upgrade affordable",
       [](MenuUi& ui) {
         Profile::data["coins"] = 99999;
         // Coins and copies are both raised far up, so that neither holds the upgrade back.
         Profile::data["fighters"]["sayyaf"]["copies"] = 999;
         ui._open("fighters");
       },
       {{"an upgrade button", [](const MenuUi&) { return fixed(102, 42); }}}},
      {"quests, the first one done",
       [](MenuUi& ui) {
         // Quests are dealt here if the record has none yet, as the claim button needs a first
         // quest to finish.
         if (!Profile::data["quests"]["list"].is_array() || Profile::data["quests"]["list"].empty())
           Profile::data["quests"]["list"] = Profile::deal_quests();
         if (Json& list = Profile::data["quests"]["list"]; list.is_array() && !list.empty()) {
           // An id without a row leaves the progress as it was. Otherwise the progress is the goal
           // times `per`, with a `per` below 1 taken as 1: a goal of 5 with `per` 10 needs 50, and
           // with `per` 0 it needs 5.
           if (const Profile::QuestRow* row = Profile::quest_row(json_str(list[0], "id")))
             list[0]["progress"] = row->goal * std::max(1, row->per);
         }
         ui._open("quests");
       },
       {{"a quest's claim", [](const MenuUi&) { return fixed(130, 56); }}}},
      {"trophy road, a reward reached",
       [](MenuUi& ui) {
         Profile::data["trophies"] = 900;
         ui.roads.tab = "trophy";
         ui._open("road");
       },
       {},
       [](const MenuUi& ui) -> std::string {
         // One match is enough. The width has just an upper bound, while the height must lie
         // within 3 of 46.
         for (const MenuUi::Hit& h : ui._hits)
           if (std::fabs(h.rect.h - 46) < 3 && h.rect.w < 140) return "";
         return "no reward claim 46 high and under 140 wide";
       }},
      {"name panel",
       [](MenuUi& ui) {
         // Clears the name the test gave the player, so the panel opens without one.
         Profile::data["name"] = "";
         ui._open("name");
         ui._ask_field();
         ui._name_edit.set_text("Sahar");  // confirm takes presses once a name is typed
       },
       {{"confirm", [](const MenuUi&) { return fixed(320, 72); }},
        {"suggest", [](const MenuUi&) { return fixed(60, 64); }}}},
  };
  return all;
}

// Points the assets at a folder named as absent while a test runs, and afterwards puts back the
// shared state the panels touch: social data, language, profile and asset folder.
class UiTestSizes : public ::testing::Test {
 protected:
  void SetUp() override {
    Ui::set_asset_dir(std::filesystem::path(QV_BINARY_DIR) / "no_assets_here");
    Profile::enabled = false;
    Analytics::enabled = false;
  }
  void TearDown() override {
    Social::reset();
    T::set_lang("en");
    Profile::data = Json();
    Ui::set_asset_dir("assets");
  }
};

// Each panel gets a new menu and a new record, so a tribe joined, a fighter bought or coins added
// for one can't help the next one pass.
TEST_F(UiTestSizes, EveryPanelTheCheckPressesHasItsControlsAtTheirSizes) {
  for (const char* lang : {"en", "ar"}) {
    for (const float width : {1280.0f, 1600.0f}) {
      for (const Panel& p : panels()) {
        SCOPED_TRACE(std::string(p.name) + " in " + lang + " at " + std::to_string(int(width)));
        T::set_lang(lang);
        // The social state and the record are reset before the menu is made and entered, so it
        // starts from these values. A panel's `open` runs later and may overwrite them.
        Social::reset();
        Profile::data = Profile::defaults();
        Profile::data["tutorial_done"] = true;
        Profile::data["name"] = "Nadia";
        Profile::data["login"]["claimed"] = true;
        // The menu holds a pointer to the yard, so the yard is declared first and is destroyed
        // after it.
        StandInYard yard;
        MenuUi ui(&yard);
        ui.transition_busy = [] { return false; };
        ui.set_size({width, 720.0f});
        ui.enter();
        p.open(ui);
        RecordingCanvas ci;
        // Thirty steps of 0.05 make 1.5 seconds of menu time before anything is measured. The
        // canvas is cleared before each draw, so it holds one frame and not thirty.
        for (int i = 0; i < 30; ++i) {
          ui.update(0.05);
          ci.clear();
          ui.draw(ci);
        }
        // The sizes are for the failure text alone. They are cut to whole numbers, so a tab 227.5
        // wide is printed as 227, while the lookup uses the exact size.
        std::string sizes;
        for (const MenuUi::Hit& h : ui._hits)
          sizes += " " + std::to_string(int(h.rect.w)) + "x" + std::to_string(int(h.rect.h));
        for (const Want& w : p.wants) {
          const Vec2 s = w.size(ui);
          // A negative x means no control of that size was found, which is the wanted answer for
          // an `absent` entry.
          const Vec2 at = Harness::_find_hit(ui, s);
          if (w.absent) {
            EXPECT_LT(at.x, 0) << w.what << " " << s.x << "x" << s.y << " must be absent";
          } else {
            EXPECT_GE(at.x, 0) << w.what << " " << s.x << "x" << s.y << " is missing; the panel drew" << sizes;
          }
        }
        if (p.also) {
          // Runs after the size lookups because a rule may press a control, as the unlock sheet's
          // does, and so change what the menu shows.
          EXPECT_EQ(p.also(ui), "") << "the panel drew" << sizes;
        }
      }
    }
  }
}

}  // namespace
}  // namespace qv
