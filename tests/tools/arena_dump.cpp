// Prints the world a new arena battle starts with, for checking set-ups by eye
// and comparing builds: arena_dump --mode gems|last [--duo] --map K --seed S [--twist T]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sim/brawl.hpp"

using qv::Brawl;

namespace {

// Ends no line, so more can follow on the same one; the caller prints the newline.
void pt(const char* label, qv::Vec2 p) { std::printf("%s (%.3f, %.3f)", label, p.x, p.y); }

// Returns the exit status for bad arguments, so main can print the help and stop in one statement.
int usage() {
  std::fprintf(stderr,
               "usage: arena_dump --mode gems|last [--duo] --map K --seed S [--twist T]\n");
  return 2;
}

}  // namespace

// Reads the options, builds one battle from them and prints its state as constructed. The seed is
// 1 unless given, and an option given twice keeps its last value.
int main(int argc, char** argv) {
  Brawl::Options o;
  long long seed = 1;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Moves i on to the next argument, so the loop doesn't read the value as an option. With
    // nothing left it returns null, the option's test fails and the chain ends in usage().
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--duo") {
      o.duo = true;
    } else if (a == "--mode" && (v = value())) {
      o.mode = v;
    } else if (a == "--map" && (v = value())) {
      o.map = v;
    } else if (a == "--twist" && (v = value())) {
      o.twist = v;
    } else if (a == "--seed" && (v = value())) {
      char* end = nullptr;
      seed = std::strtoll(v, &end, 10);
      // end stops at the first character that isn't part of the number, so 12x leaves x and is
      // refused.
      if (!end || *end) return usage();
    } else {
      return usage();
    }
  }
  Brawl b(seed, -1, {}, o);
  // Values come from b, not from o, so the output shows what the battle settled on. Decimals are
  // rounded: two builds that differ by less than the printed digits can look alike here.
  std::printf("mode %s duo %d twist '%s' map %s idea '%s' large %d\n", b.mode.c_str(), b.duo,
              b.twist.c_str(), b.map.key.c_str(), b.idea.c_str(), b.large);
  std::printf("clock %.2f hold %.2f respawn %.2f gem_every %.2f drops", b.match_time, b.hold,
              b.respawn, b.gem_every);
  for (double d : b.drops) std::printf(" %.2f", d);
  std::printf("\nmood '%s' at %.2f dark %.2f sight %.2f\n", b.mood.c_str(), b.mood_at, b.dark,
              b.sight);
  for (size_t i = 0; i < b.zones.size(); ++i) {
    const auto& z = b.zones[i];
    std::printf("zone %zu ", i);
    pt("c", z.c);
    std::printf(" half %.2f from %.2f to %.2f\n", z.half, z.from, z.to);
  }
  for (size_t i = 0; i < b.map.spawns.size(); ++i) {
    std::printf("spawn %zu ", i);
    pt("at", b.map.spawns[i]);
    std::printf("\n");
  }
  for (const auto& h : b.heroes) {
    std::printf("hero %d team %d %s %s tier %d ", h->idx, h->team, h->npc.empty() ? "knight" : h->npc.c_str(),
                h->def_id.c_str(), h->tier);
    pt("at", h->unit->pos);
    std::printf(" hp %.2f", h->unit->max_hp);
    // dmg may be absent; a kit without it prints no figure.
    if (h->kit.attack.dmg) std::printf(" attack %.2f", *h->kit.attack.dmg);
    if (h->kit.super.dmg) std::printf(" super %.2f", *h->kit.super.dmg);
    if (h->shield > 0) std::printf(" sealed");
    if (!h->tool.empty()) std::printf(" tool %s", h->tool.c_str());
    for (const auto& of : h->offers) std::printf(" offer %s", of.c_str());
    std::printf("\n");
  }
  for (const auto& s : b.sealed) std::printf("seal hero %d until %.2f\n", s.crate->idx, s.at);
  // The comma keeps the newline inside the loop's unbraced body.
  for (const auto& s : b.springs) pt("spring", s.c), std::printf("\n");
  for (qv::Vec2 w : b.winds) pt("wind", w), std::printf("\n");
  std::printf("sand %d\n", b.sand);
  for (const auto& c : b.camels) {
    std::printf("camel at %.3f ", c.at);
    pt("pos", c.pos);
    std::printf(" load %d\n", c.load);
  }
  if (b.caravan) std::printf("caravan dir %.0f stop %d rest %.2f\n", b.van_dir, b.van_stop, b.van_rest);
  for (double f : b.flood_plan) std::printf("flood %.2f\n", f);
  for (const auto& s : b.sluices) pt("sluice", s.pos), std::printf("\n");
  // Padded to sixteen digits so that signatures line up, and cast to the type %llx expects.
  std::printf("signature %016llx\n", static_cast<unsigned long long>(b.signature()));
  return 0;
}
