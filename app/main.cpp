// Qorvane's entry point: the root of the game in a window, or, where there is
// no display, the unattended attract run on the offscreen driver.
//
//   qorvane [--en|--ar] [--user-dir=<folder>] [--frames=<n> --shot=<png>]
//   qorvane --attract        the attract run even with a display
#include "app/app_run.hpp"

int main(int argc, char** argv) { return qv::run_game(argc, argv); }
