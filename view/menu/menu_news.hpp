#pragma once
// The news and update panels (menu_news.cpp): their drawing and actions, the
// post on show and what the list and the post write.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "platform/geom/types.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/image/image.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuNews {
  MenuUi& ui;
  explicit MenuNews(MenuUi& ui);  // hangs the news and update panels

  int64_t id = -1;  // the post on show; -1 the newest
  // What the news panel writes, gathered at most once a second and whenever the language,
  // the post shown, the posts or the claims change, so a steady frame allocates nothing.
  struct Row {
    int64_t id = -1;
    std::string title, date;
    int title_px = 22;
    char gift = 0;  // the list's gift icon: 'c' chest, 'p' pearl, 'm' coin; 0 none
  };
  struct GiftPart {
    char kind = 0;  // 'm' coins, 'c' chest, 'p' pearls, 's' skin
    std::string text;
    float w = 0;  // the text's width
  };
  struct Cache {
    float at = -1, pic_at = -1;
    bool arabic = false, loaded = false, img = false, gift = false;
    size_t posts = 0, taken = 0;
    float width = 0;
    int64_t id = -1;
    std::vector<Row> rows;
    std::string title, body, link;
    int title_px = 32, body_px = 22, skin_px = 18;
    std::vector<std::string> lines;  // the body wrapped to the room it has now
    float line_h = 0, gift_w = 0;
    std::vector<GiftPart> parts;
    Json gift_rec;
    std::shared_ptr<const Image> image;
    TexturePtr pic, skin_pic;
  };
  Cache cache;

  void _draw_news(Canvas& ci);
  void _draw_update(Canvas& ci);
  void _take_gift(int64_t id, const Json& gift);
  // Where the update button leads outside the web build; "" the website's download page.
  static inline std::string UPDATE_LINK;
  static std::string _update_link();
  void _news_gather(const Rect& page);
};

}  // namespace qv
