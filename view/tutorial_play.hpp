#pragma once
// The tutorial, the guided match or a squad battle played in a window, for
// the program's developer entry until the root of the game puts screens up
// itself.
#include <filesystem>
#include <string>

namespace qv {

// Plays until the window closes or the screen asks for the menu; `frames`
// above 0 stops after that many frames (smoke runs), saving the last one to
// `shot` when given. The save is loaded already. Returns the exit code.
enum class WindowPlay { Tutorial, Guided, Battle };

// `map` is the battle's layout (Battle only).
int play_guided(WindowPlay mode, const std::filesystem::path& assets, int frames = 0,
                const std::filesystem::path& shot = {}, const std::string& map = "oasis");

}  // namespace qv
