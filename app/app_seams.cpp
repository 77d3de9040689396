// Operations of the root whose bodies are still to come; each moves to its
// own file when it is built.
#include "app/app.hpp"
#include "net/net_client.hpp"

namespace qv {

// ---- battle choice, matchmaking, party
void App::_start_match() {}
bool App::_guided_next() const { return false; }
bool App::_online_match() const { return false; }
void App::_begin_match() {}
void App::_matchmake() {}
void App::_cancel_matchmake() {}
void App::_tick_matchmaking(double) {}
void App::_begin_net_match() {}
void App::_tick_party(double) {}
bool App::_in_battle() const { return false; }
void App::_party_search(const std::string&) {}
bool App::_party_again(const std::string&) { return false; }
void App::_say_later(const std::string&) {}


}  // namespace qv
