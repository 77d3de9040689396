#pragma once
// The settings' contact tab (menu_contact.cpp): its drawing and actions, the
// open support thread, the kind of a new one and what the tab writes and wraps.
#include <cstdint>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "platform/geom/types.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuContact {
  MenuUi& ui;
  explicit MenuContact(MenuUi& ui) : ui(ui) {}
  int64_t open = 0;           // the open support thread; 0: the overview
  std::string kind = "idea";  // the kind of a new thread (one of Contact::KINDS)
  // What the tab writes and wraps, gathered only when the threads, the open
  // thread, the language or the card's width change, so a steady frame
  // (even of a long thread) measures and allocates nothing.
  struct Row {
    int64_t id = 0;
    int state = 0;  // 0 a new answer, 1 answered, 2 waiting
    bool team = false;  // the last message is support's
    std::string tag, last;
    float pill_w = 0;
  };
  struct Bubble {
    bool team = false;
    std::string head;
    std::vector<std::string> lines;
    float w = 0, h = 0;
  };
  struct Cache {
    uint64_t stamp = 0;
    bool made = false;
    std::vector<Row> rows;
    int64_t thread = 0;  // whose bubbles these are
    std::string title;
    std::vector<Bubble> bubbles;
    float line_h = 22;
  };
  Cache cache;

  // The day and month of a Unix time on the server's day (UTC+3), "%d/%d".
  static std::string _news_date(int64_t unix_time);
  void _draw_contact(Canvas& ci, const Rect& card);
  void _draw_contact_thread(Canvas& ci, const Rect& inner, const Json& thread);
  void _send_contact();  // the field's text as a new thread, or as a reply to the open one
  uint64_t _contact_stamp(const Json* open, float width) const;
  void _contact_gather(const Json* open, const Rect& inner);
};

}  // namespace qv
