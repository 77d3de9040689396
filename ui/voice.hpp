#pragma once
// Voice lines: which recorded variant of a line to speak, in the player's
// language. Static state only.
#include <map>
#include <string>
#include <string_view>

namespace qv {

class Voice {
 public:
  Voice() = delete;

  // Line -> number of recorded variants (files _1 .. _n in each language).
  static const std::map<std::string, int, std::less<>>& COUNT();

  // "el/<line>_<k>" (Arabic) or "el_en/<line>_<k>" (English) with k never
  // the same twice in a row; a line not in COUNT comes back as itself.
  static std::string pick(std::string_view line);

  static void reset_for_tests();
};

}  // namespace qv
