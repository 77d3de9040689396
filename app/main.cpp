// Qorvane's entry point: the root of the game in a window, or, where there is
// no display, the same on the offscreen driver (the attract run when no run is
// asked for). `qorvane --help` lists the arguments (app/app_args.cpp).
#include "app/app_run.hpp"

int main(int argc, char** argv) { return qv::run_game(argc, argv); }
