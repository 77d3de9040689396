/*
 * Answers questions about the machine from SDL, the environment, system files and uname, mostly by
 * trying sources in turn until one gives a usable value. Device hands out one process-wide object,
 * built on first use and replaceable by tests. The desktop and fake versions put addresses through
 * the same check before opening or recording them. The object and its cached id have no lock.
 */
#include "platform/os/device.hpp"

#include <SDL2/SDL.h>
#include <sys/utsname.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cctype>
#include <cstdlib>
#include <random>

#include "core/files.hpp"
#include "core/hash.hpp"
#include "core/log.hpp"

namespace qv {

std::string language_of_locale(std::string_view loc) {
  std::string out;
  for (char c : loc) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    out += char(std::tolower(static_cast<unsigned char>(c)));
  }
  // Only two or three letters count as a language: "pt_BR" gives "pt", while "POSIX" has five and
  // gives "".
  if (out.size() < 2 || out.size() > 3 || out == "c") return "";
  return out;
}

bool is_safe_url(std::string_view url) {
  // The cast matters: where char is signed, UTF-8 bytes from 0x80 up would be negative and be
  // refused as control characters.
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  auto starts = [&](std::string_view p) {
    if (url.size() <= p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  return starts("https://") || starts("http://") || starts("mailto:");
}

std::string DesktopDevice::locale_language() {
  if (SDL_Locale* list = SDL_GetPreferredLocales()) {
    // Only the first preferred locale is tried. The language is copied out because SDL_free
    // releases the whole list.
    std::string lang = list[0].language ? language_of_locale(list[0].language) : "";
    SDL_free(list);
    if (!lang.empty()) return lang;
  }
  // The usual order of precedence, but a value without a language does not end the search:
  // LC_ALL=C with LANG=ar_SA.UTF-8 gives "ar".
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) {
      std::string lang = language_of_locale(v);
      if (!lang.empty()) return lang;
    }
  return "en";
}

bool DesktopDevice::is_web() const {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return false;
#endif
}

bool DesktopDevice::is_debug() const {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

std::string DesktopDevice::os_name() const {
  const char* p = SDL_GetPlatform();
  return p ? p : "Linux";
}

std::string DesktopDevice::model() {
  if (auto v = files::read_text("/sys/devices/virtual/dmi/id/product_name")) {
    std::string s = *v;
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    // A name of nothing but white space falls through to uname, which gives something like "Linux
    // x86_64".
    if (!s.empty()) return s;
  }
  struct utsname u{};
  if (uname(&u) == 0) return std::string(u.sysname) + " " + u.machine;
  return "Desktop";
}

std::string DesktopDevice::device_id() {
  if (!id_.empty()) return id_;
  // The machine's id with the user's, hashed: stable for one user on one
  // machine, and the machine id itself never leaves the process.
  std::string seed;
  for (const char* p : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
    if (auto v = files::read_text(p); v && !v->empty()) {
      // Used as read, with any line end; trimming it would change the ids already derived from it.
      seed = *v;
      break;
    }
  if (seed.empty()) {
    // No machine id: a random one kept in the user data folder.
    auto path = files::user_path("platform_uid");
    // A stored seed under 16 characters counts as unusable and is replaced, which changes the id.
    if (auto v = files::read_text(path); v && v->size() >= 16) {
      seed = *v;
    } else {
      std::random_device rd;
      for (int i = 0; i < 4; ++i) seed += std::to_string(rd());
      files::atomic_write(path, seed);
    }
  }
  std::string user = std::to_string(getuid());
  // The two labels make two different 64-bit hashes of the same inputs, 16 hex digits each, for
  // the promised 32. Changing a label, the field order or the seed changes the id.
  uint64_t a = hash_record({std::string_view("device-a"), std::string_view(seed), std::string_view(user)});
  uint64_t b = hash_record({std::string_view("device-b"), std::string_view(seed), std::string_view(user)});
  char buf[33];
  // The padding keeps leading zeros, so a half of 0xff still fills 16 digits; the buffer has one
  // more place for the closing null.
  std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b));
  id_ = buf;
  return id_;
}

std::string DesktopDevice::clipboard() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (char* t = SDL_GetClipboardText()) {
      std::string s = t;
      SDL_free(t);
      return s;
    }
  }
  return clip_;
}

void DesktopDevice::set_clipboard(std::string_view text) {
  // Stored first, both as the fallback and because SDL needs a null-terminated string, which a
  // view need not be.
  clip_ = std::string(text);
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(clip_.c_str()) != 0)
    log::f("DEVICE", "clipboard unavailable: %s", SDL_GetError());
}

bool DesktopDevice::open_url(std::string_view url) {
  if (!is_safe_url(url)) {
    log::line("DEVICE", "refused to open an address that is not a web page");
    return false;
  }
  if (SDL_OpenURL(std::string(url).c_str()) != 0) {
    log::f("DEVICE", "cannot open the browser: %s", SDL_GetError());
    return false;
  }
  return true;
}

bool DesktopDevice::reload_page() {
#ifdef __EMSCRIPTEN__
  emscripten_run_script("location.reload()");
  return true;
#else
  return false;
#endif
}

std::filesystem::path DesktopDevice::pictures_dir() { return files::pictures_dir(); }

bool FakeDevice::open_url(std::string_view url) {
  if (!is_safe_url(url)) return false;
  opened.emplace_back(url);
  return true;
}

namespace {
std::unique_ptr<DeviceServices>& device_slot() {
  static std::unique_ptr<DeviceServices> d;
  return d;
}
}  // namespace

DeviceServices& Device::get() {
  auto& d = device_slot();
  // An empty slot is filled on demand, which is how set(null) brings the desktop version back.
  if (!d) d = std::make_unique<DesktopDevice>();
  return *d;
}

// The old object is destroyed here, so references from an earlier get() must not be used
// afterwards.
void Device::set(std::unique_ptr<DeviceServices> d) { device_slot() = std::move(d); }

}  // namespace qv
