/*
 * Sets up the surroundings an App runs in and clears them away again. The constructor puts the
 * process-wide state (user folder, device, profile, sound, transitions) into a known condition,
 * and the destructor undoes it. A test may write a save, then starts the App, which reaches its
 * services through the seams; these note their calls in the journal and hand out fake screens. The
 * test then runs frames and reads the journal, the events and the current screen. Because that
 * state is global, two fixtures must not be alive at once in one process.
 */
#include "app_fixture.hpp"

#include <unistd.h>

#include <random>

#include "core/files.hpp"
#include "core/rng.hpp"
#include "game/profile.hpp"
#include "net/net_client.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/transition.hpp"

namespace qv {

AppFixture::AppFixture() {
  // The process id and a count: ctest runs tests in parallel processes, and
  // the game's own generator is reseeded by every start, so it can't name it.
  static int made = 0;
  dir = std::filesystem::temp_directory_path() /
        ("qv_app_" + std::to_string(::getpid()) + "_" + std::to_string(++made) + "_" +
         std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  files::set_user_dir(dir);
  Device::set(std::make_unique<FakeDevice>());
  Profile::enabled = true;
  Profile::data = Json();
  Sfx::enabled = false;
  Sfx::music_enabled = false;
  Transition::enabled = true;
  Transition::busy = false;
  Transition::play_sound = [](std::string_view, float) {};
}

// The App goes first, while the fakes and global state it uses still stand. The folder is removed
// last, after the user folder has been unset, and with an error code so that a failed removal
// can't throw out of the destructor.
AppFixture::~AppFixture() {
  if (app && app->parent()) app->parent()->remove_child(app.get());
  app.reset();
  Transition::play_sound = nullptr;
  Transition::busy = false;
  Transition::enabled = true;
  Profile::data = Json();
  Profile::enabled = true;
  Device::set(nullptr);
  files::set_user_dir({});
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Most closures capture the fixture, so it must outlive the App. `web` and `debug` are copied here
// and have to be set before start(); `now`, `session`, `page_args` and `video` are read at each
// call, so a test can change them while the App runs.
AppSeams AppFixture::seams() {
  AppSeams s;
  s.connect = [this](const std::string& url, const Json& join) {
    journal.push_back("connect");
    return std::make_unique<NetClient>(url, join, net.maker());
  };
  s.backend = [this] {
    journal.push_back("backend");
    return AppBackend{std::make_shared<Node>(), &adopted};
  };
  s.presence = [this](bool on) { in_match = on; };
  s.session = [this] { return session; };
  s.discover = [this](const std::vector<std::string>&) { journal.push_back("discover"); };
  s.poll_network = [] {};
  s.now = [this] { return now; };
  s.clock_seed = [] { return uint64_t(7); };
  s.os = "Linux";
  s.model = "Test Device";
  s.web = web;
  s.debug = debug;
  s.page_args = [this] { return page_args; };
  s.install_services = [this] {
    journal.push_back("install");
    Settings::install();
    Profile::install_daily_step();
  };
  s.start_audio = [this] { journal.push_back("audio"); };
  s.audio_frame = [](double) {};
  s.start_ads = [this] { journal.push_back("ads"); };
  s.refresh_reminders = [this] { ++reminders; };
  s.put_away = [this](Node&, bool closing) { journal.push_back(closing ? "put_away:closing" : "put_away"); };
  s.analytics = [this](std::string_view name, const Json& props) {
    journal.push_back("event:" + std::string(name));
    events.emplace_back(std::string(name), props);
  };
  s.lobby = [this] {
    journal.push_back("lobby");
    auto n = std::make_shared<FakeLobby>();
    // `made` holds weak pointers, so a screen the App has let go of expires instead of being kept
    // alive by the fixture.
    made.push_back(n);
    return n;
  };
  s.lobby_ui = [](Node& n) -> MenuUi* {
    auto* l = dynamic_cast<FakeLobby*>(&n);
    return l ? &l->ui : nullptr;
  };
  s.battle = [this] {
    journal.push_back("battle");
    auto b = std::make_shared<FakeBattle>();
    made.push_back(b);
    return b;
  };
  s.video_available = [this] { return video; };
  s.film = [this](bool v) -> std::shared_ptr<Node> {
    journal.push_back(v ? "film:video" : "film:3d");
    auto f = std::make_shared<FakeFilm>(v);
    made.push_back(f);
    return f;
  };
  s.title = [this](bool wait_tap) -> std::shared_ptr<Node> {
    journal.push_back(wait_tap ? "title:tap" : "title");
    return std::make_shared<Node>("title_card");
  };
  s.window = &window;
  return s;
}

void AppFixture::save(const Json& keys) {
  Profile::data = Json();
  Profile::load_data();
  // Each key replaces the whole value under it, without merging: saving "settings" with just a
  // quality drops the other settings of the loaded record.
  for (auto it = keys.begin(); it != keys.end(); ++it) Profile::data[it.key()] = it.value();
  Profile::save();
  Profile::data = Json();  // the start reads it back from the file
}

void AppFixture::know_backend() {
  if (!backend) backend.emplace(true);
}

void AppFixture::start(std::vector<std::string> args) {
  app = std::make_shared<App>(seams(), std::move(args));
  tree.root().add_child(app);
}

void AppFixture::frames(int n, double dt) {
  for (int i = 0; i < n; ++i) tree.frame(dt);
}

void AppFixture::settle(int limit) {
  // The default of 600 frames is 10 seconds at 1/60. Reaching the limit raises no failure, so a
  // caller that depends on the end must check Transition::busy.
  for (int i = 0; i < limit && Transition::busy; ++i) tree.frame(DT);
}

// This and the next two give null before start() and while a screen of another type is up, so they
// also tell which screen is showing.
FakeLobby* AppFixture::lobby() const { return app ? dynamic_cast<FakeLobby*>(app->_screen.get()) : nullptr; }
FakeBattle* AppFixture::battle() const { return app ? dynamic_cast<FakeBattle*>(app->_screen.get()) : nullptr; }
FakeFilm* AppFixture::film() const { return app ? dynamic_cast<FakeFilm*>(app->_screen.get()) : nullptr; }

bool AppFixture::logged(std::string_view name) const { return event(name) != nullptr; }

const Json* AppFixture::event(std::string_view name) const {
  // Searches from the newest, so a repeated event gives its latest properties. The pointer leads
  // into `events` and may dangle once another event is added.
  for (auto it = events.rbegin(); it != events.rend(); ++it)
    if (it->first == name) return &it->second;
  return nullptr;
}

int AppFixture::count(std::string_view entry) const {
  int n = 0;
  // Whole entries are compared: "title" does not count "title:tap", and an event needs its
  // "event:" prefix.
  for (const auto& j : journal) n += j == entry;
  return n;
}

}  // namespace qv
