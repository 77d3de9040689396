#pragma once
// An App over fakes: a temporary user folder, its own scene tree and frame
// loop, a scriptable match-server socket (FakeNet), a stand-in window, light
// screens (a lobby with a real menu object but no courtyard, a battle screen
// that never sets up, a film that only counts time), a fixed clock and a
// journal of the services in the order the root started them.
//
//   AppFixture f;
//   f.save({{"tutorial_done", true}});   // the save the start loads
//   f.start({"--en"});                   // the App enters the tree
//   f.frames(60);
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "core/json.hpp"
#include "core/signal.hpp"
#include "game/fake_backend.hpp"
#include "net/net_socket_fake.hpp"
#include "platform/loop/loop.hpp"
#include "platform/os/device.hpp"
#include "platform/scene/node.hpp"
#include "view/battle/match_view.hpp"
#include "view/film/cutscene_film.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/menu/menu_yard_api.hpp"

namespace qv {

class FakeWindow : public AppWindow {
 public:
  int w = 1280, h = 720;
  Vec2 c{1280.0f, 720.0f};
  bool ex = false;
  int content_sets = 0, expand_sets = 0;

  int width() const override { return w; }
  int height() const override { return h; }
  Vec2 content() const override { return c; }
  bool expand() const override { return ex; }
  void set_content(Vec2 size) override {
    c = size;
    ++content_sets;
  }
  void set_expand(bool on) override {
    ex = on;
    ++expand_sets;
  }
  void resize(int nw, int nh) {
    w = nw;
    h = nh;
    size_changed.emit();
  }
};

// The lobby without its courtyard: the menu object is real, nothing is built.
class FakeLobby : public Node, public MenuYardApi {
 public:
  FakeLobby() : Node("lobby") {}
  MenuUi ui{this};
  size_t walker_count() const override { return 0; }
  YardWalker walker(size_t) const override { return {}; }
  Vec2 to_screen(glm::vec3, bool* behind = nullptr) const override {
    if (behind) *behind = false;
    return {};
  }
  void update(double) override {}
};

// A squad battle screen that keeps its fields and never sets up.
class FakeBattle : public MatchView {
 public:
  void process(double) override {}

 protected:
  void entered_tree() override {}
};

// A film that counts the time it runs.
class FakeFilm : public Node, public Film {
 public:
  explicit FakeFilm(bool video) : Node(video ? "intro_video" : "cutscene"), video(video) {}
  bool video;
  void process(double dt) override {
    if (!done) t += dt;
  }
};

struct AppFixture {
  static constexpr double DT = 1.0 / 60.0;

  std::filesystem::path dir;
  FrameLoop loop;
  SceneTree tree{&loop};
  FakeNet net;
  FakeWindow window;
  Signal<> adopted;
  std::optional<FakeBackend> backend;  // made by know_backend()

  // What the root did, in order: "discover", "backend", "event:<name>",
  // "ads", "audio", "lobby", "battle", "film:video"/"film:3d", "title", ...
  std::vector<std::string> journal;
  std::vector<std::pair<std::string, Json>> events;  // analytics
  int64_t now = 1'800'000'000;
  bool in_match = false;       // the presence
  std::string session;         // the sign-in token
  bool video = false;          // the packaged film exists
  bool web = false, debug = false;
  std::string page_args;
  int reminders = 0;
  std::vector<std::weak_ptr<Node>> made;  // every screen made, oldest first

  std::shared_ptr<App> app;

  AppFixture();
  ~AppFixture();
  AppFixture(const AppFixture&) = delete;
  AppFixture& operator=(const AppFixture&) = delete;

  // The seams over this fixture's fakes.
  AppSeams seams();
  // Writes the save the start will load (over a fresh player's record).
  void save(const Json& keys);
  // A backend with an address and key (progress owned by it when `owns`).
  void know_backend();
  // Makes the App with these user arguments and lets it enter the tree.
  void start(std::vector<std::string> args = {});
  void frames(int n, double dt = DT);
  // Frames until no transition runs (at most `limit`).
  void settle(int limit = 600);

  FakeLobby* lobby() const;
  FakeBattle* battle() const;
  FakeFilm* film() const;
  bool logged(std::string_view event) const;
  const Json* event(std::string_view name) const;
  int count(std::string_view entry) const;
};

}  // namespace qv
