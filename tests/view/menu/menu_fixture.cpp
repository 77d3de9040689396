#include "tests/view/menu/menu_fixture.hpp"

#include <tuple>

#include "core/rng.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "platform/image/image.hpp"
#include "platform/text/font.hpp"
#include "platform/window/offscreen.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"

namespace qv {

// The confetti, sparks and shimmer of the shows draw from the process-wide
// generator, seeded from the OS: the same seed gives the same pictures.
constexpr uint64_t kLookSeed = 4242;

void quiet_menu_world(const std::filesystem::path& assets) {
  Rng::unseeded().seed(kLookSeed);
  // The made-up chat, tribes and friends of the social panels.
  Social::seed_test = kLookSeed;
  Ui::set_asset_dir(assets);
  Profile::enabled = false;
  Analytics::enabled = false;
}

void restore_menu_world() {
  T::set_lang("en");
  Profile::data = Json();
  Social::seed_test = 0;
  Ui::set_asset_dir("assets");
}

void new_player(std::string_view name) {
  Profile::data = Profile::defaults();
  Profile::data["tutorial_done"] = true;
  Profile::data["name"] = std::string(name);
  Profile::data["login"]["claimed"] = true;
}

void seasoned_player() {
  Profile::data["matches"] = 40;
  Profile::data["trophies"] = 640;
  Profile::data["coins"] = 12480;
  Profile::data["pearls"] = 230;
  Profile::data["league_seen"] = Profile::league_reached();  // no league show over the pictures
}

void lobby_player() {
  new_player(T::arabic() ? "سارة" : "Sara");
  seasoned_player();
  Profile::data["chests"] = Json::array();
  Profile::last = Json::object();
}

void MenuFixture::start(const std::filesystem::path& assets, std::string_view name) {
  T::set_lang("en");
  quiet_menu_world(assets);
  new_player(name);
}

void MenuFixture::open_menu(MenuYardApi* yard) {
  ui = std::make_unique<MenuUi>(yard);
  ui->transition_busy = [] { return false; };
}

void shoot(const MenuShot& shot) {
  for (const char* lang : {"ar", "en"}) {
    for (auto [w, h, cw] : {std::tuple{1280, 720, 1280.0f}, std::tuple{2400, 1080, 1600.0f}}) {
      T::set_lang(lang);
      Rng::unseeded().seed(kLookSeed);  // each picture as if it were the test's only one
      shot.player();
      std::unique_ptr<MenuYardApi> yard = shot.yard ? shot.yard() : nullptr;
      MenuUi ui(yard.get());
      ui.transition_busy = [] { return false; };
      if (shot.made) shot.made(ui);
      ui.set_size({cw, 720.0f});
      ui.enter();
      shot.setup(ui);
      for (double t = 0; t < shot.seconds - shot.slack; t += 0.05) ui.update(0.05);
      if (shot.late) shot.late(ui);
      ui.update(0.016);
      // One frame per picture: a glyph atlas that filled up during the
      // picture would only be emptied after it, with glyphs missing.
      if (shot.reset_glyphs) GlyphAtlas::reset();
      Image img = render_canvas(w, h, [&](Canvas& ci) {
        ci.fill_rect_vertical({0, 0, cw, 720.0f}, Color::rgb(0x9CC7E8), Color::rgb(0xE8C98E));
        if (shot.ground)
          ci.fill_rect_vertical({0, 420, cw, 300.0f}, Color::rgb(0xD9C7A3), Color::rgb(0xC4AE84));
        ui.draw(ci);
      }, OffscreenOptions{Color::black(), false, {cw, 720.0f}});
      ASSERT_FALSE(img.empty()) << shot.name;
      const auto dir = std::filesystem::path(QV_BINARY_DIR) / "menu" / shot.folder;
      std::filesystem::create_directories(dir);
      const auto file =
          dir / (shot.name + "_" + lang + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
      ASSERT_TRUE(write_png(file, img)) << file;
      if (shot.check) {
        SCOPED_TRACE(file.filename().string());
        RecordingCanvas rec({cw, 720.0f});
        ui.draw(rec);
        shot.check(ui, rec);
      }
    }
  }
}

}  // namespace qv
