#pragma once
// The weekly league's groups as the backend keeps them: a week's first
// counted battle seats a player in an open group of its tier, battles add
// points by the league's table, and a week's groups close once, at the first
// read after the week ended, moving places up and down and setting prizes.
#include <string>

#include "server/backend/procs.hpp"

namespace qv::backend::league_table {

// Closes every open group of an ended week. False on a storage failure.
bool close_due(Service& s);
// Counts a battle of mode and rank for the account (seating it first).
bool count(Service& s, Account& a, const std::string& match, const std::string& mode, int rank);
// The answer of {"do": "league"}.
Reply view(Service& s, const std::string& uid);

}  // namespace qv::backend::league_table
