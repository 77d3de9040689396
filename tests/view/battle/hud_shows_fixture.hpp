#pragma once
// A squad battle drawn under Mesa with its heads-up layer, for the pictures
// of the intros and the results in build/hud/.
#include <string>

#include "tests/view/battle/match_render_fixture.hpp"
#include "view/battle/hud.hpp"

namespace qv::shows_test {

struct Shot : render_test::Shot<Hud> {
  Shot(int width, int height, Vec2 content_size) : render_test::Shot<Hud>(width, height, content_size) {}
  bool save(const std::string& name) { return save_to("hud", name); }
};

using render_test::Screen;
using render_test::SCREENS;

}  // namespace qv::shows_test
