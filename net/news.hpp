#pragma once
// News posts, read through the backend's social procedure and shown by the
// lobby: titles and bodies in Arabic and English, a picture (fetched once,
// then kept in the user folder), a read-more link and an optional gift taken
// once. Static state only, main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "platform/image/image.hpp"

namespace qv {

class News {
 public:
  News() = delete;

  using Word = std::function<void(const std::string&)>;
  static constexpr std::string_view SEEN_KEY = "news_seen";
  static constexpr double EVERY = 300.0;
  static constexpr size_t SEEN_KEPT = 60;
  // Larger pictures are refused before they are decoded.
  static constexpr size_t B64_MAX = 4u << 20;
  static constexpr int SIDE_MAX = 2048;
  // A picture whose fetch failed is asked again no sooner than this: the
  // lobby asks every frame.
  static constexpr double PICTURE_RETRY = 5.0;

  static Json posts;  // highest "id" first
  static std::vector<int64_t> taken;
  static bool loaded;
  static bool busy;
  static bool fake;

  static bool live();
  static void refresh(bool now = false, std::function<void()> done = {});
  static bool is_seen(int64_t id);
  static void mark_seen(int64_t id);
  static bool has_gift(const Json& p);
  static int waiting();
  static Json to_pop();
  static std::string title(const Json& p);
  static std::string body(const Json& p);
  // The read-more address; "" unless it is http(s).
  static std::string link(const Json& p);
  // Null while the picture is not there (or never will be).
  static std::shared_ptr<const Image> image(const Json& p);
  static void take(int64_t id, Word done);
  static void sample();

  // ---- pure parts (also fuzzed) ----
  // Takes a "news" answer; false when it has no posts record.
  static bool take_answer(const Json& a);
  // "news_<id>.img" for a whole-number id, "" for any other.
  static std::string cache_name(const Json& id);
  // Width and height from a PNG or JPEG header; false when not readable.
  static bool picture_size(std::string_view bytes, int& w, int& h);
  // The picture in the bytes: PNG when the first byte is 137, else JPEG;
  // nothing for fewer than 8 bytes, an oversized or undecodable picture.
  static std::shared_ptr<const Image> decode_picture(std::string_view bytes);
  // The picture of a "news_image" answer's base64 text; nothing when it is
  // too long or does not decode.
  static std::shared_ptr<const Image> picture_of_b64(std::string_view b64, std::string* bytes = nullptr);

  static void reset();

 private:
  static void fetch(int64_t id, const std::string& file);
  // Entry present: known or being fetched (null = none).
  static std::map<int64_t, std::shared_ptr<const Image>> pictures_;
  static std::map<int64_t, double> retry_at_;
  static double last_read_;
  static uint64_t epoch_;
};

}  // namespace qv
