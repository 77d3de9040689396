/*
 * Sets the global state of the drawing kit and the language for a test and puts back the defaults
 * afterwards, clearing the caches after each change of asset folder.
 */
#include "ui_kit_fixture.hpp"

#include <string>

#include "platform/text/font.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"

namespace qv::test {

std::filesystem::path no_assets() { return std::filesystem::path(QV_BINARY_DIR) / "ui_kit_test_no_assets"; }

void kit_setup(const std::filesystem::path& assets, std::string_view lang) {
  Fonts::set_dir(std::string(QV_ASSET_DIR) + "/fonts");
  Ui::set_asset_dir(assets);
  Ui::clear_caches();
  T::set_lang(lang);
}

void kit_teardown() {
  Ui::set_asset_dir("assets");
  Ui::clear_caches();
  T::set_lang("ar");
}

}  // namespace qv::test
