/*
 * Turns the name of a voice line into the name of one recorded variant. pick looks up how many
 * variants the line has in a fixed table, draws one at random and steps on if it matches the last
 * one remembered for that line. The memory is one map shared by the whole program, so repeats are
 * avoided across all callers; reset_for_tests empties it.
 */
#include "ui/voice.hpp"

#include "core/format.hpp"
#include "core/rng.hpp"
#include "text/text.hpp"

namespace qv {

namespace {

std::map<std::string, int, std::less<>>& last_k() {
  static std::map<std::string, int, std::less<>> m;
  return m;
}

}  // namespace

const std::map<std::string, int, std::less<>>& Voice::COUNT() {
  static const std::map<std::string, int, std::less<>> c = [] {
    std::map<std::string, int, std::less<>> m;
    // Every id gets three lines with 1, 2 and 3 variants, so "cheer_rami" has one and "unit_rami"
    // three.
    for (const char* id : {"sayyaf", "faris", "rami", "saqqar", "bahhar", "tajir", "hakeem", "kashshaf", "rammah",
                           "tabbal", "haddad", "naffat"}) {
      m[std::string("cheer_") + id] = 1;
      m[std::string("power_") + id] = 2;
      m[std::string("unit_") + id] = 3;
    }
    const std::pair<const char*, int> rest[] = {
        {"boss", 3},        {"busted", 3},     {"event_gem_rain", 2}, {"event_royal_chest", 2},
        {"event_runner", 2}, {"final", 3},     {"fused", 3},          {"good", 3},
        {"knockout", 3},    {"lead", 3},       {"new_fighter", 2},    {"rampage", 3},
        {"ready", 2},       {"start", 3},      {"win", 3},            {"lk_avenged", 2},
        {"lk_backed", 1},   {"lk_choose", 1},  {"lk_crown", 2},       {"lk_crown_fell", 2},
        {"lk_duel", 2},     {"lk_first", 2},   {"lk_flood", 1},       {"lk_haboob", 2},
        {"lk_land", 2},     {"lk_left10", 1},  {"lk_left5", 2},       {"lk_night", 1},
        {"lk_oath", 2},     {"lk_return", 1},  {"lk_stars", 2},       {"lk_storm", 2},
        {"lk_top3", 2},     {"lk_vendetta", 2}, {"lk_win", 2}};
    for (const auto& [line, n] : rest) m[line] = n;
    return m;
  }();
  return c;
}

std::string Voice::pick(std::string_view line) {
  const auto& count = COUNT();
  auto it = count.find(line);
  const int n = it == count.end() ? 0 : it->second;
  if (n <= 0) return std::string(line);
  int k = int(Rng::unseeded().randi_range(1, n));
  auto& last = last_k();
  auto prev = last.find(line);
  if (prev == last.end()) {
    last.emplace(std::string(line), k);
  } else {
    // On a repeat, moves to the next variant and wraps round: with n = 3, a second 3 becomes 1. A
    // line with a single variant has nothing to move to and does repeat.
    if (n > 1 && prev->second == k) k = k % n + 1;
    prev->second = k;
  }
  // Variant 2 of "win" becomes "el/win_2" in Arabic and "el_en/win_2" otherwise.
  return qv::format(T::arabic() ? "el/%s_%d" : "el_en/%s_%d", std::string(line), k);
}

void Voice::reset_for_tests() { last_k().clear(); }

}  // namespace qv
