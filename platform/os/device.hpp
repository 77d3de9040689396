#pragma once
// Device services behind one small interface: locale, build kind, device
// model and id, clipboard, opening a web page, haptic pulses and the
// pictures folder. The desktop implementation is the default; tests swap in
// a FakeDevice.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class DeviceServices {
 public:
  virtual ~DeviceServices() = default;
  // Two-letter lower-case language of the device's locale ("ar", "en"); "en"
  // when nothing is known.
  virtual std::string locale_language() = 0;
  virtual bool is_phone() const = 0;
  virtual bool is_web() const = 0;
  virtual bool is_debug() const = 0;
  virtual std::string os_name() const = 0;
  virtual std::string model() = 0;
  // Stable across runs on one device and user; 32 hex digits.
  virtual std::string device_id() = 0;
  virtual std::string clipboard() = 0;
  virtual void set_clipboard(std::string_view text) = 0;
  // Opens an http(s) or mailto address in the system browser; anything else
  // is refused (false).
  virtual bool open_url(std::string_view url) = 0;
  // Reloads the page that runs the game (the web build); false elsewhere.
  virtual bool reload_page() { return false; }
  // A haptic pulse; nothing where there is no vibrator (desktop).
  virtual void vibrate(int ms) = 0;
  virtual std::filesystem::path pictures_dir() = 0;
};

class DesktopDevice : public DeviceServices {
 public:
  std::string locale_language() override;
  bool is_phone() const override { return false; }
  bool is_web() const override;
  bool is_debug() const override;
  std::string os_name() const override;
  std::string model() override;
  std::string device_id() override;
  std::string clipboard() override;
  void set_clipboard(std::string_view text) override;
  bool open_url(std::string_view url) override;
  bool reload_page() override;
  void vibrate(int) override {}
  std::filesystem::path pictures_dir() override;

 private:
  std::string id_;
  std::string clip_;  // used when the system clipboard is unavailable
};

// A scriptable stand-in: answers what the test sets, records what was asked.
class FakeDevice : public DeviceServices {
 public:
  std::string lang = "en";
  bool phone = false, web = false, debug = true;
  std::string os = "Linux", model_name = "Test Device", id = "0123456789abcdef0123456789abcdef";
  std::string clip;
  std::vector<std::string> opened;
  std::vector<int> pulses;
  int reloads = 0;
  std::filesystem::path pictures = "pictures";

  std::string locale_language() override { return lang; }
  bool is_phone() const override { return phone; }
  bool is_web() const override { return web; }
  bool is_debug() const override { return debug; }
  std::string os_name() const override { return os; }
  std::string model() override { return model_name; }
  std::string device_id() override { return id; }
  std::string clipboard() override { return clip; }
  void set_clipboard(std::string_view t) override { clip = std::string(t); }
  bool open_url(std::string_view url) override;
  bool reload_page() override {
    ++reloads;
    return web;
  }
  void vibrate(int ms) override { pulses.push_back(ms); }
  std::filesystem::path pictures_dir() override { return pictures; }
};

// The process's device services.
class Device {
 public:
  static DeviceServices& get();
  // Replaces them (null: back to the desktop implementation).
  static void set(std::unique_ptr<DeviceServices> d);
};

// The language part of a locale name: "ar_SA.UTF-8" gives "ar", "C" or ""
// gives "".
std::string language_of_locale(std::string_view locale);
// True for http://, https:// and mailto: addresses without control characters.
bool is_safe_url(std::string_view url);

}  // namespace qv
