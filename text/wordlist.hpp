#pragma once
// Longer word lists that the word filter merges into its own: more Arabic
// words, English words and English phrases. Constant data, never instanced.
#include <array>
#include <string_view>

namespace qv {

class WordList {
 public:
  WordList() = delete;

  // Arabic words, matched like WordFilter::AR_WORDS.
  static const std::array<std::string_view, 31> AR;
  // English words (and the rude-gesture sign), matched like WordFilter::EN_WORDS.
  static const std::array<std::string_view, 267> EN;
  // English phrases of two to six words, matched like WordFilter::EN_PHRASES.
  static const std::array<std::string_view, 112> EN_PHRASES;
};

}  // namespace qv
