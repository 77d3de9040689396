#pragma once
// Address discovery (the match server's address, the backend's address and
// key) and the join payload with which the game introduces the player to the
// match server. Static state only.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "platform/net/loop.hpp"

namespace qv {

class PageHooks;

class Online {
 public:
  Online() = delete;

  // The match server's WebSocket address; "" = no online matches.
  static std::string url;
  // The web page's own server file has been asked for (once a run).
  static bool asked;
  // Builds made for players read the packaged "online.json"; developer
  // builds do not.
  static bool player_build;
  // Where the packaged "online.json" lies (the asset folder).
  static std::filesystem::path asset_dir;
  // The number of players in the player's party (the party fills it in); a
  // party of two or more adds "party" to the payload.
  static std::function<int()> party_size;

  // Fills url, Backend::url and Backend::key from the arguments, the packaged
  // file, "server.txt" and, in the web build, the page's "server.json".
  static void discover(const std::vector<std::string>& args, PageHooks* page = nullptr,
                       net::Loop& loop = net::Loop::main());
  static bool enabled() { return !url.empty(); }
  static Json join_payload();
  // Drops a web request still running (tests, shutdown).
  static void reset();
};

}  // namespace qv
