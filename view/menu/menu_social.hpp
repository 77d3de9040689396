#pragma once
// The Majlis (menu_social.cpp): its drawing and actions, where its tabs
// rested, the direct messages open and what its chat and friends lists write.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/geom/types.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuSocial {
  MenuUi& ui;
  explicit MenuSocial(MenuUi& ui);  // hangs the panel

  void _draw_social(Canvas& ci);
  void _draw_chat(Canvas& ci, const Rect& area, std::string_view channel);
  void _send_chat();
  std::string_view _chat_channel();
  void _place_chat_field();
  // Puts the text field at `field` for this frame; until it comes up (or while the typing bar holds it) its place shows the hint.
  void _chat_field_at(Canvas& ci, const Rect& field, std::string_view hint);
  void _choose_social_tab(std::string_view tab);
  void _draw_friends(Canvas& ci, const Rect& body);
  void _draw_friend_list(Canvas& ci, const Rect& body);
  void _draw_dm(Canvas& ci, const Rect& body);
  void _friend_name(Canvas& ci, Vec2 at, std::string_view name, std::string_view status, float width, bool rtl);
  void _open_dm(const std::string& id);
  void _social_cache();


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
