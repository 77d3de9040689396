// Every picture the heads-up layer's signs, tray and maps ask for by name is
// among what the generators wrote into the build's asset folder: the
// minimaps of the last-knight arenas and the kit icons of the relic discs
// and the gem marks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sim/brawl.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/art/relic_disc.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

bool made(const std::string& name) { return fs::is_regular_file(fs::path(QV_ASSET_DIR) / "ui" / (name + ".png")); }

TEST(ArenaSignsAssets, EveryMinimapOfTheLastKnightArenas) {
  ASSERT_TRUE(fs::is_directory(fs::path(QV_ASSET_DIR) / "ui")) << "no generated pictures in " << QV_ASSET_DIR;
  for (std::string_view key : Brawl::LAST_MAPS) EXPECT_TRUE(made(ArenaHud::minimap_name(key))) << key;
}

TEST(ArenaSignsAssets, EveryIconOfTheRelicDiscsAndTheGemMarks) {
  ASSERT_TRUE(fs::is_directory(fs::path(QV_ASSET_DIR) / "ui")) << "no generated pictures in " << QV_ASSET_DIR;
  for (const RelicLook& l : RELIC_LOOK) {
    ASSERT_FALSE(l.icon.empty()) << l.id;
    // The power pictures go under their own name, "spell_" ones first as power pictures.
    const std::string icon(l.icon);
    const bool found = made("icons/" + icon) ||
                       (icon.starts_with("spell_") && made("icons/power_" + icon.substr(6)));
    EXPECT_TRUE(found) << l.id << ": " << icon;
  }
  EXPECT_TRUE(made("icons/gem"));
}

}  // namespace
}  // namespace qv
