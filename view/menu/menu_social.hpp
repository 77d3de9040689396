#pragma once
// The Majlis's state (menu_social.cpp): where its tabs rested, the direct
// messages open and what its chat and friends lists write.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/geom/types.hpp"

namespace qv {

class MenuUi;

struct MenuSocial {
  explicit MenuSocial(MenuUi& ui);  // hangs the panel

  std::array<std::pair<std::string_view, Rect>, 4> tab_rects{};  // global, tribe, friends, rank
  std::string dm_with;  // the friend whose direct messages are open
  // What the Majlis shows, gathered at most once a second and at once after
  // the player's own actions, a tab or language change: the facade's lists
  // are copies per call.
  struct ChatRow {
    bool note = false, mine = false;
    std::string u, name, face, text;
    float bubble_w = 0;
  };
  struct FriendRow {
    std::string id, name, face, frame, trophies, status;
    int64_t t = 0;
    bool unread = false;
    Color dot;
  };
  struct Cache {
    float at = -1;
    bool arabic = false;
    std::string key, channel, heading, tribe_id;
    std::vector<ChatRow> lines;
    std::vector<FriendRow> friends, requests, suggestions;
    std::vector<bool> sent;  // by suggestion: a request is out
    int waiting = 0;
    bool can_add = false;
    uint32_t gen = 0;  // bumped by each gathering; a tap on an older row is dropped
  };
  Cache cache;
  std::string channel_buf;  // the chat channel's name, built in place
};

}  // namespace qv
