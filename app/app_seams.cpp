// Operations of the root whose bodies are still to come; each moves to its
// own file when it is built.
#include "app/app.hpp"
#include "net/net_client.hpp"

namespace qv {

// ---- resume record
void App::_note_match(const NetClient&) {}
void App::_forget_match() {}
void App::_try_return() {}
void App::_tick_trail_note(double) {}

// ---- trail
void App::_open_trail(const Json&) {}
bool App::_trail_online(const Json&) const { return false; }
void App::_trail_enter(const Json&, const Json&) {}
void App::_trail_refused(const std::string&) {}
void App::_play_trail(const Json&) {}
void App::_begin_net_trail(std::unique_ptr<NetClient>, bool) {}
void App::_on_trail_done(const Json&) {}

}  // namespace qv
