/*
 * Fetches the server's news posts, works out which still want the player's attention, and supplies
 * their texts, links and pictures. refresh and take both send a request through Backend::me and
 * hand the answer to take_answer, which replaces posts and taken; one busy flag keeps the two from
 * overlapping. Seen marks live in the profile, apart from the server's list of taken gifts.
 * Pictures are looked for in memory, then in the user folder, then on the server. reset raises
 * epoch_, and a reply carrying an older epoch is dropped.
 */
#include "net/news.hpp"

#include <algorithm>

#include "core/clock.hpp"
#include "core/files.hpp"
#include "core/log.hpp"
#include "game/backend.hpp"
#include "game/profile.hpp"
#include "net/online.hpp"
#include "platform/net/coding.hpp"
#include "platform/os/device.hpp"
#include "text/text.hpp"

namespace qv {

Json News::posts = Json::array();
std::vector<int64_t> News::taken;
bool News::loaded = false;
bool News::busy = false;
bool News::fake = false;
std::map<int64_t, std::shared_ptr<const Image>> News::pictures_;
std::map<int64_t, double> News::retry_at_;
// So far in the past that the first refresh passes the EVERY check whatever the clock reads.
double News::last_read_ = -1e18;
uint64_t News::epoch_ = 0;

namespace {

double seconds() { return static_cast<double>(clock::mono_usec()) / 1e6; }

const std::string kSeen(News::SEEN_KEY);

// Big-endian with no bounds check: the caller makes sure i + 1 lies inside b. Bytes 01 02 give 1 *
// 256 + 2 = 258.
uint32_t be16(std::string_view b, size_t i) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(b[i])) << 8) | static_cast<uint8_t>(b[i + 1]);
}
uint32_t be32(std::string_view b, size_t i) { return (be16(b, i) << 16) | be16(b, i + 2); }

bool starts_http(std::string_view s) {
  auto lower = [](std::string_view t) {
    std::string o(t);
    for (auto& c : o) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return o;
  };
  const std::string head = lower(s.substr(0, 8));
  return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

// English falls back to ar_key when its own text is empty; any other language reads ar_key
// directly, with no fallback to English.
std::string in_language(const Json& p, const char* en_key, const char* ar_key) {
  if (T::lang() == "en") {
    const std::string en = json_str(p, en_key);
    if (!en.empty()) return en;
  }
  return json_str(p, ar_key);
}

}  // namespace

void News::reset() {
  posts = Json::array();
  taken.clear();
  loaded = busy = fake = false;
  pictures_.clear();
  retry_at_.clear();
  last_read_ = -1e18;
  // Requests still on their way hold the old number, so their replies change nothing and their
  // done callbacks are not run. That is why busy can be cleared here without waiting for them.
  ++epoch_;
}

bool News::live() { return Backend::me && Backend::me->ready(); }

// Without a result object this returns false and leaves posts and taken as they were, so a failed
// request keeps the list already shown.
bool News::take_answer(const Json& a) {
  if (!a.is_object() || !a.contains("result") || !a["result"].is_object()) {
    if (json_int(a, "_code") == 200) log::line("NEWS", "news answer without posts");
    return false;
  }
  const Json& r = a["result"];
  Json list = Json::array();
  for (const auto& p : json_list(r, "posts"))
    if (p.is_object()) list.push_back(p);
  std::vector<Json> sorted(list.begin(), list.end());
  // Highest id first. to_pop returns the first match, so this order makes it offer the highest
  // unread id.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Json& x, const Json& y) { return json_int(x, "id") > json_int(y, "id"); });
  posts = Json::array();
  for (auto& p : sorted) posts.push_back(std::move(p));
  taken.clear();
  for (const auto& t : json_list(r, "taken")) {
    if (t.is_number_integer()) {
      taken.push_back(t.get<int64_t>());
    } else if (t.is_number_float() && t.get<double>() == static_cast<double>(static_cast<int64_t>(t.get<double>()))) {
      taken.push_back(static_cast<int64_t>(t.get<double>()));
    }
  }
  loaded = true;
  return true;
}

void News::refresh(bool now, std::function<void()> done) {
  auto finish = [&done] {
    if (done) done();
  };
  if (fake || busy || !live()) return finish();
  if (!now && seconds() - last_read_ < EVERY) return finish();
  // Stamped before the answer comes, so a failed read also waits out EVERY unless now is set.
  last_read_ = seconds();
  busy = true;
  const uint64_t epoch = epoch_;
  Backend::me->social(Json{{"do", "news"}}, [epoch, done](const Json& a) {
    if (epoch != epoch_) return;
    busy = false;
    take_answer(a);
    if (done) done();
  });
}

bool News::is_seen(int64_t id) {
  for (const auto& s : json_list(Profile::data, SEEN_KEY))
    if (s.is_number() && s.get<int64_t>() == id) return true;
  return false;
}

// New ids go to the back and the oldest marks fall off the front beyond SEEN_KEPT. A post whose
// mark was dropped counts as unread again if it is still listed.
void News::mark_seen(int64_t id) {
  if (is_seen(id)) return;
  Json& seen = Profile::data[kSeen];
  if (!seen.is_array()) seen = Json::array();
  seen.push_back(id);
  while (seen.size() > SEEN_KEPT) seen.erase(seen.begin());
  Profile::save();
}

bool News::has_gift(const Json& p) {
  if (!p.is_object() || !p.contains("gift") || !p["gift"].is_object()) return false;
  const int64_t id = json_int(p, "id", -1);
  return std::find(taken.begin(), taken.end(), id) == taken.end();
}

int News::waiting() {
  int n = 0;
  // An unread post with a gift counts once; a read one keeps counting until its gift is taken.
  for (const auto& p : posts) n += !is_seen(json_int(p, "id", -1)) || has_gift(p);
  return n;
}

Json News::to_pop() {
  for (const auto& p : posts)
    if (json_bool(p, "pop") && !is_seen(json_int(p, "id", -1))) return p;
  return Json::object();
}

std::string News::title(const Json& p) { return in_language(p, "title_en", "title_ar"); }
std::string News::body(const Json& p) { return in_language(p, "body_en", "body_ar"); }

// The language is chosen before the tests, so a link_en that fails them gives an empty link rather
// than falling back to link.
std::string News::link(const Json& p) {
  const std::string l = in_language(p, "link_en", "link");
  return starts_http(l) && is_safe_url(l) ? l : std::string();
}

// Only integer ids get a name, such as news_12.img for 12. image() relies on the empty result to
// stop before it reads the id as a number.
std::string News::cache_name(const Json& id) {
  if (!id.is_number_integer()) return {};
  return "news_" + std::to_string(id.get<int64_t>()) + ".img";
}

// Reads the size from the header alone, so decode_picture can turn down an oversized picture
// before decoding it. w and h count only when this returns true.
bool News::picture_size(std::string_view b, int& w, int& h) {
  w = h = 0;
  if (b.size() >= 24 && static_cast<uint8_t>(b[0]) == 137) {
    if (b.substr(1, 3) != "PNG" || b.substr(12, 4) != "IHDR") return false;
    // Width sits at byte 16 and height at byte 20, four bytes each, hence the 24-byte minimum.
    const uint32_t pw = be32(b, 16), ph = be32(b, 20);
    // The upper bound keeps both casts to int in range.
    if (pw == 0 || ph == 0 || pw > 1u << 30 || ph > 1u << 30) return false;
    w = static_cast<int>(pw);
    h = static_cast<int>(ph);
    return true;
  }
  if (b.size() < 4 || static_cast<uint8_t>(b[0]) != 0xFF || static_cast<uint8_t>(b[1]) != 0xD8) return false;
  size_t i = 2;
  while (i + 4 <= b.size()) {
    if (static_cast<uint8_t>(b[i]) != 0xFF) return false;
    const uint8_t m = static_cast<uint8_t>(b[i + 1]);
    if (m == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    // These markers stand alone with no length field, so only their two bytes are skipped.
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
      i += 2;
      continue;
    }
    if (m == 0xD9 || m == 0xDA) return false;  // no frame header before the data
    const uint32_t len = be16(b, i + 2);
    if (len < 2) return false;
    // C4, C8 and CC lie inside the range but are not frame headers.
    const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (sof) {
      if (len < 7 || i + 9 > b.size()) return false;
      h = static_cast<int>(be16(b, i + 5));
      w = static_cast<int>(be16(b, i + 7));
      return w > 0 && h > 0;
    }
    // len counts its own two bytes but not the marker's. A segment at i = 2 with len 16 puts the
    // next marker at 20.
    i += 2 + len;
  }
  return false;
}

std::shared_ptr<const Image> News::decode_picture(std::string_view bytes) {
  if (bytes.size() < 8) return nullptr;
  int w = 0, h = 0;
  if (!picture_size(bytes, w, h)) {
    log::line("NEWS", "picture not readable");
    return nullptr;
  }
  if (w > SIDE_MAX || h > SIDE_MAX) {
    log::f("NEWS", "picture of %dx%d refused", w, h);
    return nullptr;
  }
  Image img = decode_image(bytes, static_cast<uint8_t>(bytes[0]) == 137 ? "news png" : "news jpeg");
  // Checks the decoder's own sizes too, not just those read from the header.
  if (img.empty() || img.width > SIDE_MAX || img.height > SIDE_MAX) return nullptr;
  return std::make_shared<const Image>(std::move(img));
}

// Fills bytes only when the picture decoded, so fetch never caches data that could not be shown.
std::shared_ptr<const Image> News::picture_of_b64(std::string_view b64, std::string* bytes) {
  if (b64.size() > B64_MAX) {
    log::f("NEWS", "picture text of %d bytes refused", b64.size());
    return nullptr;
  }
  auto raw = net::base64_decode(b64);
  if (!raw) {
    log::line("NEWS", "picture text is not base64");
    return nullptr;
  }
  auto pic = decode_picture(*raw);
  if (pic && bytes) *bytes = std::move(*raw);
  return pic;
}

// Null means no picture for now, and callers may simply ask again: a later call returns it once
// the fetch has filled the map.
std::shared_ptr<const Image> News::image(const Json& p) {
  if (!json_bool(p, "img")) return nullptr;
  const std::string file = cache_name(p.contains("id") ? p["id"] : Json());
  if (file.empty()) return nullptr;
  const int64_t id = p["id"].get<int64_t>();
  if (auto it = pictures_.find(id); it != pictures_.end()) return it->second;
  if (auto r = retry_at_.find(id); r != retry_at_.end() && seconds() < r->second) return nullptr;
  // The null entry marks the picture as asked for, so repeated calls do not start a second
  // request. It must be set before fetch, which erases it again when a retry is due.
  pictures_[id] = nullptr;
  if (fake) {
    // Packaged pictures only; a missing file shows no picture.
    auto bytes = files::read_text(Online::asset_dir / json_str(p, "img_file", "news/key_art.png"));
    if (bytes) pictures_[id] = decode_picture(*bytes);
    return pictures_[id];
  }
  if (auto bytes = files::read_text(files::user_dir() / file)) {
    // A cached file that no longer decodes falls through to fetch, whose result overwrites it.
    if (auto pic = decode_picture(*bytes)) return pictures_[id] = pic;
  }
  fetch(id, file);
  return nullptr;
}

void News::fetch(int64_t id, const std::string& file) {
  if (!live()) {
    // Takes back the null set by image(), which would otherwise block further requests; retry_at_
    // then holds them off for PICTURE_RETRY.
    pictures_.erase(id);
    retry_at_[id] = seconds() + PICTURE_RETRY;
    return;
  }
  const uint64_t epoch = epoch_;
  Backend::me->social(Json{{"do", "news_image"}, {"id", id}}, [epoch, id, file](const Json& a) {
    if (epoch != epoch_) return;
    const Json& r = a.is_object() && a.contains("result") ? a["result"] : Json();
    if (!r.is_object()) {
      // The connection or the status failed: asked again later. A 200
      // without a picture is not.
      if (json_int(a, "_code") != 200) {
        pictures_.erase(id);
        retry_at_[id] = seconds() + PICTURE_RETRY;
      }
      return;
    }
    std::string bytes;
    auto pic = picture_of_b64(json_str(r, "b64"), &bytes);
    // A null result stays in the map, so an unreadable picture is not requested again before a
    // reset.
    pictures_[id] = pic;
    retry_at_.erase(id);
    if (pic && !files::atomic_write(files::user_dir() / file, bytes)) {
      log::f("NEWS", "picture %s not cached", file);
    }
  });
}

// done gets an empty word on success, otherwise the server's reason or "offline". A refresh in
// progress also gives "offline", since both share busy.
void News::take(int64_t id, Word done) {
  if (fake) {
    if (std::find(taken.begin(), taken.end(), id) == taken.end()) taken.push_back(id);
    return done("");
  }
  if (busy || !live()) return done("offline");
  busy = true;
  const uint64_t epoch = epoch_;
  Backend::me->social(Json{{"do", "news_take"}, {"id", id}}, [epoch, done](const Json& a) {
    if (epoch != epoch_) return;
    busy = false;
    // Runs before ok is checked, so a refused take still brings the lists up to date if the answer
    // carries them.
    take_answer(a);
    if (json_bool(a, "ok")) return done("");
    const std::string why = json_str(a, "why");
    done(why.empty() ? "offline" : why);
  });
}

// Fills the news with made-up posts. The fake flag keeps refresh, take and image() away from the
// server.
void News::sample() {
  reset();
  fake = true;
  loaded = true;
  const int64_t now = clock::unix_now();
  auto post = [&](int64_t id, bool pop, bool img, const char* ar, const char* en, Json gift) {
    // Higher ids are newer: post 6 is dated one day back, post 1 six days.
    Json p{{"id", id},
           {"at", now - (7 - id) * 86400},
           {"pop", pop},
           {"img", img},
           {"title_ar", ar},
           {"title_en", en},
           {"body_ar", std::string(ar) + "، التفاصيل في الداخل."},
           {"body_en", std::string(en) + ": the details inside."},
           {"link", "https://qorvane.example/news/" + std::to_string(id)},
           {"link_en", ""}};
    // Post 6 gets no img_file, so image() uses its default key art.
    if (img && id != 6) p["img_file"] = "news/key_art_" + std::to_string(id) + ".png";
    if (!gift.is_null()) p["gift"] = gift;
    posts.push_back(p);
  };
  // Posts are added in falling id order because take_answer's sort does not run here.
  post(6, true, true, "موسم جديد على الأبواب", "A new season is coming", Json{{"coins", 500}});
  post(5, false, true, "مقاتل جديد في القافلة", "A new fighter joins the caravan", Json());
  post(4, true, false, "هدية العيد", "A holiday gift", Json{{"chest", 10}, {"pearls", 20}});
  post(3, false, true, "تحديات الدرب اليومية", "Daily trail challenges", Json());
  post(2, false, false, "إصلاحات وتحسينات", "Fixes and improvements", Json());
  post(1, false, false, "أهلًا بكم في قورفان", "Welcome to Qorvane", Json{{"skin", "sayyaf/dune"}});
}

}  // namespace qv
