// Every file the review tools load by path is in the build's asset folder:
// the character models of every unit and skin they show, the trail models,
// the flood's two sounds and the UI font.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/pictures/film_export.hpp"
#include "tools/pictures/review.hpp"
#include "tools/pictures/wadi.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "view/art/art.hpp"
#include "view/art/skin_data.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;
const fs::path ASSETS = QV_ASSET_DIR;

// The model file a look names (under assets/chars/).
void expect_model(std::string_view id, std::string_view skin = "") {
  const LookPtr look = Art::look_of(id, skin);
  ASSERT_NE(look, nullptr) << id << " " << skin;
  if (!look->contains("model") || !(*look)["model"].is_string()) return;  // built from primitives
  const std::string model = (*look)["model"].get<std::string>();
  EXPECT_TRUE(fs::is_regular_file(ASSETS / "chars" / (model + ".glb"))) << id << " " << skin << ": " << model;
}

TEST(ReviewAssets, EveryFileTheToolsLoadIsThere) {
  Ui::set_asset_dir(ASSETS);
  for (const std::string& id : pics::review::lineup_units()) expect_model(id);
  for (const std::string& id : pics::film::units()) expect_model(id);
  for (const std::string& id : pics::review::boss_units({})) expect_model(id);
  for (const SkinData::Fighter& f : SkinData::SKINS())
    for (const SkinData::Skin& s : f.skins) expect_model(f.id, s.id);
  expect_model("sayyaf");  // mine_options' fighter
  int trail = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(ASSETS / "trail", ec)) trail += e.path().extension() == ".glb";
  EXPECT_GT(trail, 9) << "model_sheet's folder";
  for (std::string_view sound : {pics::wadi::film_sound("warn"), pics::wadi::film_sound("open")})
    EXPECT_TRUE(fs::is_regular_file(Sfx::sfx_path(std::string(sound) + ".ogg")) ||
                fs::is_regular_file(Sfx::sfx_path(std::string(sound) + "_1.ogg")))
        << sound;
  EXPECT_NE(Ui::font(), nullptr) << "the sheets' captions and labels";
}

}  // namespace
}  // namespace qv
