// Pictures of the tribe tab drawn under Mesa into build/menu/5/, in Arabic
// and English at 1280×720 and 2400×1080: the search list, the founding form
// and the tribe home on each of its three views. The pictures are for eyes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/clock.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

using MenuTribeRender = MenuRenderFixture;

std::string pick(const char* ar, const char* en) { return T::arabic() ? ar : en; }

// Puts the profile and the tribe state back to a known start, so no picture depends on the one
// drawn before it. A non-member stops there; a member gets a joined tribe, a week in progress and
// two card requests.
void tribe_player(bool member) {
  new_player(pick("سارة", "Sara"));
  seasoned_player();
  Profile::data["chests"] = Json::array();
  Profile::data["chat_ok"] = true;
  Social::leave();
  Social::reset();
  Social::events.clear();
  if (!member) return;
  // Joins the first tribe that is open to the player and accepts the join; the break keeps it to
  // one.
  for (const auto& t : Social::find_tribes(""))
    if (Social::can_join(t) && Social::join(json_str(t, "id"))) break;
  Json& w = Social::week();
  w["points"] = 820.0;
  w["claimed"] = 1;
  w["mine"] = 64;
  // An hour ahead of now, so the points stay at the 820 set above while the picture is drawn.
  w["t"] = double(clock::unix_now()) + 3600;
  const auto ids = Profile::unlocked_ids();
  // Calling front() on an empty list is undefined, hence the fallback id.
  const std::string unit = ids.empty() ? "sayyaf" : ids.front();
  Json asks = Json::array();
  // One request still to be answered at 1 of 4 and one already given to at 3 of 4, so both kinds
  // of row are in the picture.
  asks.push_back(Json{{"n", pick("راشد", "Rashid")}, {"unit", unit}, {"got", 1}, {"need", 4}, {"gave", false}});
  asks.push_back(Json{{"n", pick("هند", "Hind")}, {"unit", unit}, {"got", 3}, {"need", 4}, {"gave", true}});
  Social::store()["asks"] = asks;
  Social::pending.clear();
}

void shoot(const std::string& name, bool member, const std::function<void(MenuUi&)>& setup) {
  MenuShot shot;
  shot.folder = "5";
  shot.name = name;
  shot.player = [member] { tribe_player(member); };
  // The setup runs after the tab is open, so what it writes to the navigation is what gets drawn.
  shot.setup = [setup](MenuUi& ui) {
    ui._open("social");
    ui.social._choose_social_tab("tribe");
    setup(ui);
  };
  shot.seconds = 1.2;
  shot.slack = 1e-6;
  shot.reset_glyphs = true;
  qv::shoot(shot);
}

TEST_F(MenuTribeRender, SearchFormAndHomeViews) {
  shoot("tribe_search", false, [](MenuUi&) {});
  shoot("tribe_form", false, [](MenuUi& ui) {
    ui.nav.tribe_form = true;
    ui.tribe.form_badge = 2;
    ui.tribe.form_color = 1;
  });
  shoot("tribe_chat", true, [](MenuUi& ui) { ui.nav.tribe_view = "chat"; });
  shoot("tribe_members", true, [](MenuUi& ui) { ui.nav.tribe_view = "members"; });
  shoot("tribe_goals", true, [](MenuUi& ui) { ui.nav.tribe_view = "goals"; });
}

}  // namespace
}  // namespace qv
