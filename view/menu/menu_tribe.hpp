#pragma once
// The Majlis's tribe tab (menu_tribe.cpp): its drawing and actions, the
// new-tribe form's choices and what the tribe, its members, goals and the
// search list write.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "platform/geom/types.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuTribe {
  MenuUi& ui;
  explicit MenuTribe(MenuUi& ui);

  void _draw_tribe(Canvas& ci, const Rect& body);
  bool _tribe_search_shown() const;
  void _draw_tribe_list(Canvas& ci, const Rect& area);
  void _tribe_row(Canvas& ci, const Rect& r, int index, const Json& tribe);
  void _draw_tribe_form(Canvas& ci, const Rect& area);
  void _draw_tribe_home(Canvas& ci, const Rect& area, const Json& tribe);
  void _draw_goals(Canvas& ci, const Rect& body, const Json& tribe);
  void _join_tribe(const std::string& id);
  void _found_tribe();
  void _open_tribe_form();
  void _tribe_cache();

  int form_badge = 0, form_color = 0;  // the new-tribe form's badge and colour
  // What the tribe tab writes, gathered at most once a second and at once
  // after the player's own actions or a new query.
  struct Row {
    std::string id, name, members, trophies, button, badge;
    Color color;
    int rank = 0, state = 0;  // 0 join, 1 full, 2 needs more trophies
  };
  struct MemberRow {
    std::string id, name, face, frame, title, trophies, role, place;
    int64_t t = 0;
    bool me = false, kick = false;
  };
  struct AskRow {
    std::string unit, who, count;
    bool gave = false, give = false;
  };
  struct Cache {
    float at = -1;
    bool arabic = false;
    std::string query, id, name, badge, head, points, mine, days, claim, req_text, req_count, wait;
    Color color;
    Json tribe;
    std::vector<Row> rows;
    std::vector<MemberRow> members;
    std::vector<AskRow> asks;
    std::vector<std::string> units;
    double week_points = 0;
    int claimed = 0, claimable = -1, req_got = 0;
    bool can_create = false, has_req = false, can_request = false, goals_dot = false;
    uint32_t gen = 0;
  };
  Cache cache;
};

}  // namespace qv
