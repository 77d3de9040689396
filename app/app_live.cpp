// The game's own services behind the root's seams.
#include <chrono>
#include <random>

#include "app/app.hpp"
#include "core/clock.hpp"
#include "game/analytics.hpp"
#include "game/notify.hpp"
#include "game/profile.hpp"
#include "net/backend.hpp"
#include "net/net_client.hpp"
#include "net/online.hpp"
#include "net/social_live.hpp"
#include "platform/net/loop.hpp"
#include "platform/os/device.hpp"
#include "ui/ads.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/title.hpp"
#include "view/battle/match_view.hpp"
#include "view/film/cutscene.hpp"
#include "view/film/intro_video.hpp"
#include "view/menu/menu_layer.hpp"
#include "view/menu/yard.hpp"

namespace qv {

// Starts from live() and replaces three seams, so a new seam added to live() reaches offline runs
// too unless it is also overridden here. Screens, clock, sound and connect stay the real ones.
AppSeams AppSeams::offline() {
  AppSeams s = live();
  s.discover = [](const std::vector<std::string>&) {};
  s.backend = [] { return AppBackend{}; };
  s.analytics = [](std::string_view, const Json&) {};
  return s;
}

AppSeams AppSeams::live() {
  AppSeams s;
  // Only builds the client. The caller picks how it connects: open_search calls open(), while
  // take_back passes an empty join and calls open_back() with the match and ticket.
  s.connect = [](const std::string& url, const Json& join) { return std::make_unique<NetClient>(url, join); };
  s.backend = [] {
    auto b = std::make_shared<LiveBackend>();
    // The handler is stored in the node's own signal, so it captures a raw pointer; a shared_ptr
    // there would keep the node alive forever.
    LiveBackend* raw = b.get();
    b->tree_entered.connect([raw] { raw->start(); });
    // The second member points inside the node, so it is valid only while the node lives.
    return AppBackend{b, &b->adopted};
  };
  s.presence = [](bool on) { LiveBackend::playing(on); };
  s.session = [] { return LiveBackend::session(); };
  s.discover = [](const std::vector<std::string>& args) { Online::discover(args); };
  s.poll_network = [] { net::Loop::main().poll(); };
  s.now = [] { return clock::unix_now(); };
  // Mixing the steady clock's fine ticks with the wall clock lets two starts within the same
  // second get different seeds.
  s.clock_seed = [] {
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ uint64_t(clock::unix_now());
  };

  // These four are plain values, read once when the seams are built; the lambdas around them look
  // things up at each call.
  DeviceServices& dev = Device::get();
  s.os = dev.os_name();
  s.model = dev.model();
  s.web = dev.is_web();
  s.debug = dev.is_debug();
  s.install_services = [] {
    Settings::install();
    // Friends, chat, tribes and rooms go through the backend once it owns the progress.
    LiveSocial::install();
    Profile::install_daily_step();
    Notify::notify_on = [] { return Settings::on("notify"); };
    Ads::master_mute.get = [] { return Sfx::mixer().bus_mute("Master"); };
    Ads::master_mute.set = [](bool m) { Sfx::mixer().set_bus_mute("Master", m); };
  };
  s.start_audio = [] { Sfx::open_device(); };
  s.audio_frame = [](double dt) { Sfx::frame(dt); };
  s.start_ads = [] { Ads::start(); };
  s.refresh_reminders = [] { Notify::refresh(); };
  s.app_resumed = [] { Ads::app_resumed(); };
  s.put_away = [](Node& node, bool closing) {
    auto* b = dynamic_cast<LiveBackend*>(&node);
    if (!b) return;
    // Bounded: a quit never hangs on a backend that does not answer.
    if (closing) b->put_away_before_closing(1500);
    else b->put_away();
  };
  s.analytics = [](std::string_view name, const Json& props) { Analytics::log_event(name, props); };

  s.lobby = [] { return std::make_shared<Menu>(); };
  // Null when the node is not a Menu or its _ui is not a MenuLayer. The pointer belongs to the
  // layer, so ask again after a screen swap.
  s.lobby_ui = [](Node& n) -> MenuUi* {
    auto* yard = dynamic_cast<Menu*>(&n);
    auto* layer = yard ? dynamic_cast<MenuLayer*>(yard->_ui.get()) : nullptr;
    return layer ? &layer->ui : nullptr;
  };
  s.battle = [] { return std::make_shared<MatchView>(); };
  s.video_available = [] { return IntroVideo::available(); };
  // The return type is spelled out because the two branches return different shared_ptr types.
  s.film = [](bool video) -> std::shared_ptr<Node> {
    if (video) return std::make_shared<IntroVideo>();
    return std::make_shared<Cutscene>();
  };
  s.title = [](bool wait_tap) {
    auto card = std::make_shared<TitleCard>();
    card->wait_tap = wait_tap;
    return card;
  };
  return s;
}

}  // namespace qv
