// Pictures of the lobby menu drawn under Mesa into build/menu/1/, in Arabic
// and English at 1280×720 and 2400×1080 (1600×720 of content), over a plain
// backdrop where the courtyard would be. The checks are that each is drawn;
// the pictures are for eyes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "game/analytics.hpp"
#include "game/fake_backend.hpp"
#include "game/league.hpp"
#include "game/profile.hpp"
#include "net/backend.hpp"
#include "platform/image/image.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Three wanderers talking, one of them the player, at fixed screen points.
struct TalkYard : StandInYard {
  size_t walker_count() const override { return 4; }
  YardWalker walker(size_t i) const override {
    YardWalker w;
    w.id = i == 0 ? "faris" : i == 1 ? "rami" : i == 2 ? "tajir" : "hakeem";
    w.pos = {float(i), 0, 0};
    w.talking = i < 3;
    w.age = 1.0f;
    w.me = i == 1;
    const bool ar = T::arabic();
    w.name = i == 1 ? std::string(T::t("you")) : ar ? "أبو فهد" : "Falcon77";
    w.text = i == 0 ? (ar ? "مرحبًا يا أبطال الواحة!" : "Hello, heroes of the oasis!")
             : i == 1 ? (ar ? "من يلعب معي؟" : "Who plays with me?")
                      : (ar ? "جولة أخيرة قبل النوم، ثم نلتقي غدًا عند البئر" : "One last round before bed, see you tomorrow");
    return w;
  }
  Vec2 to_screen(glm::vec3 p, bool* behind) const override {
    if (behind) *behind = false;
    return {260.0f + 330.0f * p.x, 380.0f + 40.0f * p.x};
  }
};

class MenuRender : public MenuRenderFixture {
 protected:
  void TearDown() override {
    MenuUi::coach_test = false;
    MenuUi::kb_test = -1;
    MenuUi::touch_test = -1;
    League::clear();
    MenuRenderFixture::TearDown();
  }
};

void fresh(bool seasoned) {
  new_player(T::arabic() ? "سارة" : "Sara");
  if (seasoned) {
    Profile::data["streak"] = 3;
    seasoned_player();
  }
  Profile::last = Json::object();
}

// Draws the menu after `setup` and `seconds` of frames, into both sizes.
void shoot(const std::string& name, bool seasoned, const std::function<void(MenuUi&)>& setup, double seconds = 2.0,
           const std::function<void(MenuUi&)>& late = {}, bool talk = false,
           const std::function<void(MenuUi&, const RecordingCanvas&)>& check = {}) {
  MenuShot shot;
  shot.folder = "1";
  shot.name = name;
  shot.player = [seasoned] { fresh(seasoned); };
  shot.yard = [talk]() -> std::unique_ptr<MenuYardApi> {
    if (talk) return std::make_unique<TalkYard>();
    return std::make_unique<StandInYard>();
  };
  shot.setup = setup;
  shot.seconds = seconds;
  shot.late = late;
  shot.check = check;
  qv::shoot(shot);
}

// The recorded round boxes that hold the centre of `text`'s ink, `h` high.
std::vector<Rect> boxes_under(const RecordingCanvas& rec, const DrawItem& text, float h) {
  std::vector<Rect> out;
  for (const DrawItem& it : rec.items())
    if (it.kind == DrawItem::Kind::RoundBox && std::abs(it.bounds.h - h) < 1 && it.bounds.contains(text.bounds.center()))
      out.push_back(it.bounds);
  return out;
}

bool meet(const Rect& a, const Rect& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

TEST_F(MenuRender, HomeScreens) {
  // A new player: padlocks everywhere, the first-match coach. Every tile
  // keeps its name in sight, and no padlock's caption lies on a name or on
  // the road's bar.
  shoot("home_new", false, [](MenuUi&) { MenuUi::coach_test = true; }, 2.0, {}, false,
        [](MenuUi&, const RecordingCanvas& rec) {
          std::vector<const DrawItem*> caps, names;
          for (const char* k : {"lock_1", "lock_2"})
            for (const DrawItem* it : rec.texts(T::t(k))) caps.push_back(it);
          for (const DrawItem* it : rec.texts(T::f("lock_n", 3))) caps.push_back(it);
          EXPECT_EQ(caps.size(), 6u) << "five tiles and the day's game";
          for (const char* k : {"road", "fighters", "quests", "shop", "social"}) {
            const auto n = rec.texts(T::t(k));
            EXPECT_EQ(n.size(), 1u) << k;
            if (!n.empty()) names.push_back(n[0]);
          }
          const auto bar = rec.texts("0/10");
          ASSERT_EQ(bar.size(), 1u);
          const std::vector<Rect> bars = boxes_under(rec, *bar[0], 28);
          ASSERT_FALSE(bars.empty());
          for (const DrawItem* c : caps) {
            const std::vector<Rect> plates = boxes_under(rec, *c, 22);
            ASSERT_FALSE(plates.empty()) << c->text;
            for (const DrawItem* n : names) EXPECT_FALSE(meet(plates[0].grown(2), n->bounds)) << c->text << " on " << n->text;
            for (const Rect& b : bars) EXPECT_FALSE(meet(plates[0].grown(4), b)) << c->text << " on the road's bar";
          }
          // The locked day's game: its tag's words inside their red pill, the padlock's shackle off the pill.
          const auto today = rec.texts(T::t("mg_today"));
          ASSERT_EQ(today.size(), 1u);
          const std::vector<Rect> pills = boxes_under(rec, *today[0], 22);
          ASSERT_FALSE(pills.empty());
          const Rect pill = pills[0], words = today[0]->bounds;
          EXPECT_TRUE(words.x >= pill.x + 3 && words.right() <= pill.right() - 3)
              << "words " << words.x << ".." << words.right() << " in a pill " << pill.x << ".." << pill.right();
          for (const DrawItem& it : rec.items()) {
            if (it.kind == DrawItem::Kind::Arc) {
              EXPECT_FALSE(meet(it.bounds, pill)) << "a padlock's shackle on the tag";
            }
          }
        });
  // After one guided match: the spotlight on the fighters tile.
  shoot("home_spotlight", false, [](MenuUi&) {
    MenuUi::coach_test = true;
    Profile::mark_tip("guided_match");
  });
  // A seasoned player: the league widget, counters and the run of top finishes.
  // Its goal line sits under the last row, clear of the box's gold line.
  shoot("home_seasoned", true, [](MenuUi&) {
    MenuUi::coach_test = false;
    League::fake(2, 4, 210);
  }, 2.0, {}, false, [](MenuUi& ui, const RecordingCanvas& rec) {
    const std::string& goal = ui.home.cache.goal;
    ASSERT_FALSE(goal.empty());
    const auto g = rec.texts(goal);
    ASSERT_EQ(g.size(), 1u);
    const Rect box = ui.home._league_rect();
    EXPECT_LT(g[0]->bounds.bottom(), box.grown(-6).bottom() - 3) << "the gold line 6 px in";
    float rows = 0;
    for (const DrawItem& it : rec.items())
      if (it.kind == DrawItem::Kind::RoundBox && std::abs(it.bounds.h - 25) < 1 && box.contains(it.bounds.center()))
        rows = std::max(rows, it.bounds.bottom());
    EXPECT_GT(rows, 0);
    EXPECT_GT(g[0]->bounds.y, rows) << "the third row";
    // The subtitle's dots and tails stand clear of the first row.
    const auto ends = rec.texts(ui.home.cache.lg_ends);
    ASSERT_EQ(ends.size(), 1u);
    float first = 1e9f;
    for (const DrawItem& it : rec.items())
      if (it.kind == DrawItem::Kind::RoundBox && std::abs(it.bounds.h - 25) < 1 && box.contains(it.bounds.center()))
        first = std::min(first, it.bounds.y);
    EXPECT_LE(ends[0]->bounds.bottom() + 2, first) << "the subtitle on the first row";
  });
}

TEST_F(MenuRender, SpeechBubbles) {
  shoot("bubbles", true, [](MenuUi&) {}, 2.0, {}, true);
}

TEST_F(MenuRender, NameAskTypingAndAccount) {
  shoot("name_ask", false, [](MenuUi& ui) {
    MenuUi::touch_test = 0;
    Profile::data["name"] = "";
    ui._open("name");
  }, 1.0, [](MenuUi& ui) { ui._name_edit.set_text(T::arabic() ? "صقر٧٧" : "Falcon77"); });
  shoot("name_ask_error", false, [](MenuUi& ui) {
    Profile::data["name"] = "";
    ui._open("name");
  }, 1.0, [](MenuUi& ui) {
    ui._name_edit.set_text("Rider12");
    ui._ask_seen = "Rider12";
    ui._ask_error = T::f("ask_taken", "Rider12");
  });
  shoot("name_ask_code", false, [](MenuUi& ui) {
    Backend::url = "http://127.0.0.1:1";
    Profile::data["name"] = "";
    ui._open("name");
    ui._ask_mode = "code";
  }, 1.0, [](MenuUi& ui) {
    ui._name_edit.set_text("ABCD-EFGH-JK");
    Backend::url.clear();
  });
  shoot("typing_bar", true, [](MenuUi& ui) {
    MenuUi::kb_test = 300;
    ui.names._edit_name({500, 300, 300, 60});
  }, 1.0, [](MenuUi& ui) { ui._name_edit.set_text(T::arabic() ? "نجم" : "Star"); });
  for (const char* state : {"ready", "offline"}) {
    FakeBackend fb;
    fb.set_state(state);
    LiveBackend::code = "K7QM-2XPA-9DHT";
    shoot(std::string("account_") + state, true, [](MenuUi& ui) {
      ui.panels["player"] = [&ui](Canvas& ci) {
        const Rect c = ui._frame(ci, T::t("acc_title"));
        ui.names._draw_account(ci, {c.center().x - 330, c.y + 20, 660, 500});
      };
      ui._open("player");
    }, 1.0);
    LiveBackend::code.clear();
  }
}

TEST_F(MenuRender, OverlaysToastCheerAndSheet) {
  shoot("info_overlay", true, [](MenuUi& ui) {
    ui._trail_info = "run";
    ui._trail_info_t = 0;
  }, 1.0);
  shoot("toast_cheer", true, [](MenuUi&) {}, 1.0, [](MenuUi& ui) {
    ui._celebrate(T::f("ask_welcome", Profile::display_name()), "sayyaf");
    for (int i = 0; i < 12; ++i) ui.update(0.05);
    ui._say(T::t("road_waiting"));
    ui.update(0.2);
  });
  // The longest toast: the notice that another copy holds the save folder.
  shoot("toast_other_copy", true, [](MenuUi&) {}, 1.0, [](MenuUi& ui) {
    ui._say(T::t("acc_other_copy"));
    ui.update(0.2);
  });
  shoot("sheet", true, [](MenuUi& ui) {
    ui.panels["settings"] = [&ui](Canvas& ci) {
      const Rect c = ui._frame(ci, T::t("acc_title"));
      ui._para(ci, {c.x + 40, c.y + 20, c.w - 80, 120}, T::t("acc_code_why"), 24, MenuUi::CREAM);
    };
    ui.sheets["delete"] = [&ui](Canvas& ci) {
      const Rect b = ui._sheet_box(ci, 560, 300, T::t("acc_title"));
      ui._btn(ci, {b.center().x - 120, b.bottom() - 100, 240, 70}, T::t("back"), MenuUi::RED, true, [] {});
    };
    ui._open("settings");
    ui._sheet_open("delete");
  }, 1.0);
}

}  // namespace
}  // namespace qv
