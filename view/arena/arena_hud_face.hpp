#pragma once
// Room arena/: the arena battle screen family.
// The fighters' face table as the arena heads-up layer reads it: the layer's
// own header carries it (ArenaHud::FACE is FighterFaces::FACE).
#include "view/arena/arena_hud.hpp"
