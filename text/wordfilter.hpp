#pragma once
// Decides whether text a player typed may be shown to other players, and
// masks what may not: offensive words and phrases in Arabic, Arabic written
// in Latin letters and digits, and English, seen through vowel marks, letter
// variants, stretched letters, digits and symbols for letters, attached
// Arabic prefixes and endings, and words spelled out letter by letter.
// Constant lists plus a lookup built once on first use; one thread only.
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qv {

class WordFilter {
 public:
  WordFilter() = delete;

  static constexpr std::string_view MASK = "***";

  static const std::array<std::string_view, 71> AR_WORDS;
  static const std::array<std::string_view, 8> AR_PARTS;
  static const std::array<std::string_view, 13> AR_PHRASES;
  static const std::array<std::string_view, 49> EN_WORDS;
  static const std::array<std::string_view, 20> EN_PARTS;
  static const std::array<std::string_view, 6> EN_PHRASES;
  static const std::array<std::string_view, 14> ALLOWED;
  static const std::array<std::string_view, 1> SIGNS;
  static const std::array<std::string_view, 9> AR_PREFIXES;
  static const std::array<std::string_view, 9> AR_ENDINGS;
  static const std::array<std::pair<char, char>, 9> LEET;

  // True when mask(text) == text.
  static bool is_clean(std::string_view text);
  // The text with every offending word, phrase or spelled-out word replaced
  // by MASK. Words are separated by single spaces; tabs, line breaks and
  // no-break spaces are dropped inside a word's key, and a word whose pieces
  // between them offend is masked whole. Every other character is kept.
  static std::string mask(std::string_view text);

  // --- Building blocks, public for tests.
  static void _load();
  // Normalised key of one word.
  static std::string _key(std::string_view word);
  // The word lower-cased, Arabic marks and tatweel dropped, letter variants
  // folded, and only Arabic letters, a-z, 0-9 and LEET keys kept.
  static std::string _letters(std::string_view word);
  // Every run of one repeated character cut to at most `keep` characters.
  static std::string _squeeze(std::string_view s, int keep);
  static bool _is_arabic(std::string_view s);
  static std::string _unleet(std::string_view s);
  static bool _bad(std::string_view word);
  // For a squeezed Arabic word.
  static bool _bad_arabic(std::string_view w);
  // _key and _bad for a word whose _letters are known.
  static std::string key_of_letters(const std::string& plain);
  static bool bad_word(std::string_view word, const std::string& plain);
  // mask with words split at single spaces only, or (pieces) at every blank.
  static std::string mask_split(std::string_view text, bool pieces);
  static bool offends_in_pieces(std::string_view part);

  // Lookup state (built by _load).
  // A prefix tree of code points: node 0 is the root.
  struct Trie {
    struct Node {
      std::vector<std::pair<char32_t, int>> next;
      bool end = false;
    };
    std::vector<Node> nodes{Node{}};
    void add(std::u32string_view word);
    int step(int node, char32_t c) const;  // -1 when no entry goes on with c
  };
  // Necessary conditions for a spelled-out run to offend, so that most runs
  // are passed over without _bad. Latin: keys of _en and the EN_PARTS, each
  // leet-decoded with every letter once; Arabic: keys of _ar and AR_PARTS.
  static Trie _en_trie, _en_part_trie, _ar_trie, _ar_part_trie;
  // Spelled-out runs are tested up to this many letters (a repeated letter
  // counted once): the longest entry plus an Arabic prefix and ending.
  static size_t _run_bound;
  static std::unordered_set<std::string> _ar;
  static std::unordered_set<std::string> _en;
  static std::unordered_map<std::string, std::vector<std::vector<std::string>>> _phrases;
  static bool _loaded;
};

}  // namespace qv
