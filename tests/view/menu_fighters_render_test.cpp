// Pictures of the fighters list and the fighter page drawn under Mesa into
// build/menu/2/, in Arabic and English at 1280×720 and 2400×1080 (1600×720
// of content). The checks are that each is drawn; the pictures are for eyes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "net/trail_net.hpp"
#include "platform/image/image.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// These tests draw the real MenuUi over a courtyard with no walkers and save what it shows as PNG
// files. Each one hands shoot() a small setup function that opens a page, and shoot() repeats it
// for both languages and both sizes. Every picture starts from a profile rebuilt by fresh() and a
// new MenuUi, so nothing one setup changes reaches the next.
struct Yard : MenuYardApi {
  size_t walker_count() const override { return 0; }
  YardWalker walker(size_t) const override { return {}; }
  Vec2 to_screen(glm::vec3, bool* behind) const override {
    if (behind) *behind = false;
    return {};
  }
  void update(double) override {}
};

class FightersRender : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes the framework skip the test body, so nothing is drawn without a
    // context.
    ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
    Ui::set_asset_dir(QV_ASSET_DIR);
    Profile::enabled = false;
    Analytics::enabled = false;
  }
  void TearDown() override {
    T::set_lang("en");
    Profile::data = Json();
    TrailNet::state = Json::object();
    Ui::set_asset_dir("assets");
  }
};

// The language must be set before this call, because the player's name is chosen by it.
void fresh(bool seasoned) {
  Profile::data = Profile::defaults();
  Profile::data["tutorial_done"] = true;
  Profile::data["login"]["claimed"] = true;
  Profile::data["name"] = T::arabic() ? "سارة" : "Sara";
  Profile::data["league_seen"] = Profile::league_reached();
  TrailNet::state = Json::object();
  if (!seasoned) return;
  Profile::data["matches"] = 40;
  Profile::data["trophies"] = 640;
  Profile::data["coins"] = 12480;
  Profile::data["pearls"] = 230;
  // Set a second time because the trophies have changed since the first.
  Profile::data["league_seen"] = Profile::league_reached();
  // Levels and copies across the list: a top fighter, upgradable ones, short ones.
  const std::pair<const char*, std::array<int, 3>> roster[] = {
      {"sayyaf", {1, 20, 0}}, {"rami", {1, 7, 60}},   {"tajir", {1, 4, 10}}, {"kashshaf", {1, 12, 40}},
      {"faris", {1, 10, 3}},  {"hakeem", {1, 2, 5}},  {"rammah", {1, 5, 30}}};
  for (const auto& [id, v] : roster) {
    Json& f = Profile::data["fighters"][id];
    f["unlocked"] = v[0] == 1;
    f["level"] = v[1];
    f["copies"] = v[2];
  }
  Profile::trail()["pieces"]["saqqar"] = 3;
  Profile::trail()["pieces"]["naffat"] = 5;
}

void shoot(const std::string& name, bool seasoned, const std::function<void(MenuUi&)>& setup, double seconds = 2.0) {
  for (const char* lang : {"ar", "en"}) {
    // The third number is the content width at a height of 720: 1080 / 720 is 1.5, and 2400 / 1.5
    // is 1600.
    for (auto [w, h, cw] : {std::tuple{1280, 720, 1280.0f}, std::tuple{2400, 1080, 1600.0f}}) {
      T::set_lang(lang);
      fresh(seasoned);
      // Declared before the MenuUi that points to it, so it is destroyed after it.
      Yard yard;
      MenuUi ui(&yard);
      ui.transition_busy = [] { return false; };
      ui.set_size({cw, 720.0f});
      ui.enter();
      setup(ui);
      // Time passes in small steps, about forty for the default two seconds, so opening animations
      // can play out before the picture.
      for (double t = 0; t < seconds; t += 0.05) ui.update(0.05);
      ui.update(0.016);
      Image img = render_canvas(w, h, [&](Canvas& ci) {
        // Two plain gradients take the place of the courtyard behind the menu.
        ci.fill_rect_vertical({0, 0, cw, 720.0f}, Color::rgb(0x9CC7E8), Color::rgb(0xE8C98E));
        ci.fill_rect_vertical({0, 420, cw, 300.0f}, Color::rgb(0xD9C7A3), Color::rgb(0xC4AE84));
        ui.draw(ci);
      }, OffscreenOptions{Color::black(), false, {cw, 720.0f}});
      // A failed assertion leaves only this helper, so the remaining shoot() calls of the test
      // still run.
      ASSERT_FALSE(img.empty()) << name;
      const auto dir = std::filesystem::path(QV_BINARY_DIR) / "menu" / "2";
      std::filesystem::create_directories(dir);
      const auto file = dir / (name + "_" + lang + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
      ASSERT_TRUE(write_png(file, img)) << file;
    }
  }
}

TEST_F(FightersRender, FightersList) {
  shoot("fighters_new", false, [](MenuUi& ui) { ui._open("fighters"); });
  shoot("fighters_seasoned", true, [](MenuUi& ui) { ui._open("fighters"); });
}

TEST_F(FightersRender, FighterPage) {
  shoot("fighter_locked", true, [](MenuUi& ui) { ui._show_fighter("saqqar"); });
  shoot("fighter_level4", true, [](MenuUi& ui) {
    // The setup runs after fresh() and enter(), so changes to the profile made here hold for the
    // page opened next.
    Profile::data["fighters"]["tajir"]["level"] = 4;
    ui._show_fighter("tajir");
  });
  shoot("fighter_level20", true, [](MenuUi& ui) {
    Profile::mark_tip("perk_tap");
    ui._show_fighter("sayyaf");
  });
  shoot("fighter_power_info", true, [](MenuUi& ui) {
    ui._show_fighter("rami");
    ui._hero_info = "power";
  });
  shoot("perk_bubble", true, [](MenuUi& ui) {
    ui._show_fighter("kashshaf");
    ui._hero_info = "perk3";
  });
}

}  // namespace
}  // namespace qv
