#pragma once
// The tutorial or the guided match played in a window, for the program's
// developer entry until the root of the game puts screens up itself.
#include <filesystem>

namespace qv {

// Plays until the window closes or the screen asks for the menu; `frames`
// above 0 stops after that many frames (smoke runs), saving the last one to
// `shot` when given. The save is loaded already. Returns the exit code.
int play_guided(bool tutorial, const std::filesystem::path& assets, int frames = 0,
                const std::filesystem::path& shot = {});

}  // namespace qv
