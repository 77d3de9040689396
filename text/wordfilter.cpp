#include "text/wordfilter.hpp"

#include <algorithm>

#include "text/wordlist.hpp"

namespace qv {

// The word lists below are data for the filter; they are never shown.
const std::array<std::string_view, 71> WordFilter::AR_WORDS = {
    "كس",    "كسك",   "كسها",  "كسم",   "كسمك",  "كسامك", "كسختك", "طيز",   "تيز",
    "زب",    "زبي",   "زبر",   "ايري",  "نيك",   "نياك",  "ينيك",  "انيك",  "منيك",
    "منيوك", "متناك", "شرموط", "قحبة",  "عاهر",  "عاهرة", "زاني",  "زانية", "لوطي",
    "خولات", "عرص",   "معرص",  "ديوث",  "مخنث",  "لواط",  "سكس",   "سكسي",  "نيج",
    "طبون",  "زك",    "داعر",  "داعرة", "مومس",  "فاجر",  "فاجرة", "خرا",   "خراء",
    "زق",    "أحا",   "كلب",   "كلاب",  "حمار",  "خنزير", "حقير",  "وسخ",   "واطي",
    "سافل",  "سفلة",  "منحط",  "نذل",   "وغد",   "حثالة", "ساقطة", "ملعون", "يلعن",
    "وصخ",   "معفن",  "جحش",   "لقيط",  "نغل",   "قذر",   "زنجي",  "رافضي",
};

const std::array<std::string_view, 8> WordFilter::AR_PARTS = {
    "شرموط", "منيوك", "متناك", "قحب", "معرص", "ديوث", "عاهر", "كسخت",
};

const std::array<std::string_view, 13> WordFilter::AR_PHRASES = {
    "كس أمك",     "كس أختك",    "يلعن أبوك",     "ابن الكلب",   "بنت الكلب",
    "ابن الحرام", "ولد الحرام", "ابن زنا",       "ابن الشرموطة", "ابن القحبة",
    "كل خرا",     "يا خول",     "ابن الوسخة",
};

const std::array<std::string_view, 49> WordFilter::EN_WORDS = {
    "fuck",     "fucker",  "fucking", "shit",    "shitty", "cunt",     "bitch",  "whore",
    "slut",     "dick",    "cock",    "pussy",   "asshole", "bastard", "nigger", "nigga",
    "faggot",   "fag",     "retard",  "wanker",  "twat",   "porn",     "sex",    "rape",
    "rapist",   "kys",     "kos",     "kosomak", "zeb",    "zebi",     "ayre",   "sharmota",
    "manyak",   "khawal",  "khara",   "qahba",   "teez",   "metnak",   "2a7ba",  "9a7ba",
    "8a7ba",    "ga7ba",   "ka7ba",   "sharmo6a", "6eez",  "6eezak",   "manyo8", "3ahra",
    "lo6i",
};

const std::array<std::string_view, 20> WordFilter::EN_PARTS = {
    "fuck", "shit",  "cunt",   "bitch",  "whore", "pussy", "nigg",    "fagg", "ashole", "slut",
    "penis", "vagina", "wank", "twat",  "dildo", "retard", "bastard", "jizz", "5awal",  "ka7b",
};

const std::array<std::string_view, 6> WordFilter::EN_PHRASES = {
    "kos omak", "kos okhtak", "kol khara", "ibn kalb", "ya kalb", "yel3an abook",
};

const std::array<std::string_view, 14> WordFilter::ALLOWED = {
    "فخرا",    "scunthorpe", "penistone", "shiitake", "shitake",  "swank",    "swanky",
    "niggle",  "niggling",   "snigger",   "sniggering", "retardant", "pussycat", "pussyfoot",
};

const std::array<std::string_view, 1> WordFilter::SIGNS = {"\xF0\x9F\x96\x95"};  // U+1F595

const std::array<std::string_view, 9> WordFilter::AR_PREFIXES = {
    "يال", "وال", "بال", "ال", "يا", "و", "ب", "ل", "ف",
};

const std::array<std::string_view, 9> WordFilter::AR_ENDINGS = {
    "كم", "هم", "ها", "ين", "ون", "ات", "ك", "ه", "ي",
};

const std::array<std::pair<char, char>, 9> WordFilter::LEET = {{
    {'0', 'o'}, {'1', 'i'}, {'3', 'e'}, {'4', 'a'}, {'5', 's'},
    {'7', 't'}, {'@', 'a'}, {'$', 's'}, {'!', 'i'},
}};

std::unordered_set<std::string> WordFilter::_ar;
std::unordered_set<std::string> WordFilter::_en;
std::unordered_map<std::string, std::vector<std::vector<std::string>>> WordFilter::_phrases;
bool WordFilter::_loaded = false;
WordFilter::Trie WordFilter::_en_trie, WordFilter::_en_part_trie, WordFilter::_ar_trie, WordFilter::_ar_part_trie;
size_t WordFilter::_run_bound = 0;

void WordFilter::Trie::add(std::u32string_view word) {
  int n = 0;
  for (char32_t c : word) {
    int m = step(n, c);
    if (m < 0) {
      m = static_cast<int>(nodes.size());
      auto& next = nodes[static_cast<size_t>(n)].next;
      // Kept sorted so that a step is a binary search.
      next.insert(std::lower_bound(next.begin(), next.end(), std::pair<char32_t, int>(c, -1)), {c, m});
      nodes.emplace_back();
    }
    n = m;
  }
  nodes[static_cast<size_t>(n)].end = true;
}

int WordFilter::Trie::step(int node, char32_t c) const {
  const auto& next = nodes[static_cast<size_t>(node)].next;
  auto it = std::lower_bound(next.begin(), next.end(), std::pair<char32_t, int>(c, -1));
  return (it != next.end() && it->first == c) ? it->second : -1;
}

namespace {

// One code point from UTF-8 at s[i]; advances i. A malformed byte is taken
// alone as U+FFFD, which no rule keeps.
char32_t next_cp(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += len;
  return cp;
}

void put_cp(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

size_t cp_count(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    next_cp(s, i);
    ++n;
  }
  return n;
}

bool is_arabic_letter(char32_t c) { return c >= 1569 && c <= 1610; }

bool is_leet_key(char32_t c) {
  for (auto [k, v] : WordFilter::LEET)
    if (static_cast<char32_t>(static_cast<unsigned char>(k)) == c) return true;
  return false;
}

// Separator of the text at s[i]: its byte length, 0 when none. Spaces split as
// typed; tabs, line breaks (CR LF as one) and no-break spaces split too.
size_t separator_at(std::string_view s, size_t i) {
  char c = s[i];
  if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f') return 1;
  if (c == '\r') return (i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
  size_t j = i;
  char32_t cp = next_cp(s, j);
  switch (cp) {
    case 0x85:    // next line
    case 0xA0:    // no-break space
    case 0x2007:  // figure space
    case 0x202F:  // narrow no-break space
    case 0x2028:  // line separator
    case 0x2029:  // paragraph separator
      return j - i;
    default:
      return 0;
  }
}

bool contains(std::string_view hay, std::string_view needle) {
  return hay.find(needle) != std::string_view::npos;
}

template <size_t N>
bool holds(const std::array<std::string_view, N>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// A phrase as its words' keys; empty when it has fewer than two words.
std::vector<std::string> phrase_keys(std::string_view phrase) {
  std::vector<std::string> keys;
  size_t start = 0;
  while (start <= phrase.size()) {
    size_t end = phrase.find(' ', start);
    if (end == std::string_view::npos) end = phrase.size();
    if (end > start) keys.push_back(WordFilter::_key(phrase.substr(start, end - start)));
    start = end + 1;
  }
  if (keys.size() < 2) keys.clear();
  return keys;
}

std::u32string to_u32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) out += next_cp(s, i);
  return out;
}

char32_t unleet_cp(char32_t c) {
  for (auto [k, v] : WordFilter::LEET)
    if (static_cast<char32_t>(static_cast<unsigned char>(k)) == c) return static_cast<char32_t>(v);
  return c;
}

std::u32string squeezed(std::u32string s, bool unleet) {
  std::u32string out;
  out.reserve(s.size());
  for (char32_t c : s) {
    if (unleet) c = unleet_cp(c);
    if (out.empty() || out.back() != c) out += c;
  }
  return out;
}

}  // namespace

void WordFilter::_load() {
  if (_loaded) return;
  for (auto w : AR_WORDS) _ar.insert(_key(w));
  for (auto w : WordList::AR) _ar.insert(_key(w));
  for (auto w : EN_WORDS) _en.insert(_key(w));
  for (auto w : WordList::EN) _en.insert(_key(w));
  auto file = [](std::string_view phrase) {
    auto keys = phrase_keys(phrase);
    if (keys.empty()) return;
    std::string first = keys.front();
    _phrases[first].push_back(std::move(keys));
  };
  for (auto p : AR_PHRASES) file(p);
  for (auto p : EN_PHRASES) file(p);
  for (auto p : WordList::EN_PHRASES) file(p);

  size_t longest = 0;
  auto note = [&](const std::u32string& w) { longest = std::max(longest, w.size()); };
  for (const auto& k : _en) {
    _en_trie.add(squeezed(to_u32(k), true));
    note(to_u32(k));
  }
  for (auto p : EN_PARTS) {
    _en_part_trie.add(squeezed(to_u32(p), true));
    note(to_u32(p));
  }
  for (const auto& k : _ar) {
    _ar_trie.add(to_u32(k));
    note(to_u32(k));
  }
  for (auto p : AR_PARTS) {
    _ar_part_trie.add(squeezed(to_u32(p), false));
    note(to_u32(p));
  }
  size_t prefix = 0, ending = 0;
  for (auto p : AR_PREFIXES) prefix = std::max(prefix, cp_count(p));
  for (auto e : AR_ENDINGS) ending = std::max(ending, cp_count(e));
  _run_bound = longest + prefix + ending;
  _loaded = true;
}

std::string WordFilter::_letters(std::string_view word) {
  std::string out;
  out.reserve(word.size());
  for (size_t i = 0; i < word.size();) {
    char32_t c = next_cp(word, i);
    // Lower-casing: only these code points lower-case into kept characters.
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    else if (c == 0x130) c = 'i';  // capital I with dot: "i" and a dropped dot
    else if (c == 0x212A) c = 'k';  // Kelvin sign
    if ((c >= 1611 && c <= 1618) || c == 1648 || c == 1600) continue;
    switch (c) {
      case 0x623: case 0x625: case 0x622: case 0x671: c = 0x627; break;  // alef forms
      case 0x649: case 0x626: c = 0x64A; break;                          // yeh forms
      case 0x629: c = 0x647; break;                                      // teh marbuta
      case 0x624: c = 0x648; break;                                      // waw with hamza
      default: break;
    }
    bool keep = is_arabic_letter(c) || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                is_leet_key(c);
    if (keep) put_cp(out, c);
  }
  return out;
}

std::string WordFilter::_squeeze(std::string_view s, int keep) {
  std::string out;
  out.reserve(s.size());
  char32_t prev = 0;
  int run = 0;
  for (size_t i = 0; i < s.size();) {
    char32_t c = next_cp(s, i);
    run = (run > 0 && c == prev) ? run + 1 : 1;
    prev = c;
    if (run <= keep) put_cp(out, c);
  }
  return out;
}

bool WordFilter::_is_arabic(std::string_view s) {
  for (size_t i = 0; i < s.size();)
    if (is_arabic_letter(next_cp(s, i))) return true;
  return false;
}

std::string WordFilter::_unleet(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    for (auto [k, v] : LEET)
      if (ch == k) {
        ch = v;
        break;
      }
  return out;
}

std::string WordFilter::_key(std::string_view word) { return key_of_letters(_letters(word)); }

std::string WordFilter::key_of_letters(const std::string& plain) {
  if (_is_arabic(plain)) return _squeeze(plain, 1);
  return _unleet(plain);
}

bool WordFilter::_bad_arabic(std::string_view w) {
  if (holds(ALLOWED, w)) return false;
  for (auto p : AR_PARTS)
    if (contains(w, p)) return true;
  const size_t n = cp_count(w);
  std::vector<std::string> stems{std::string(w)};
  for (auto p : AR_PREFIXES)
    if (w.starts_with(p) && n - cp_count(p) >= 3) stems.emplace_back(w.substr(p.size()));
  const size_t with_prefixes = stems.size();
  for (size_t k = 0; k < with_prefixes; ++k) {
    const std::string stem = stems[k];
    const size_t m = cp_count(stem);
    for (auto e : AR_ENDINGS)
      if (std::string_view(stem).ends_with(e) && m - cp_count(e) >= 3)
        stems.push_back(stem.substr(0, stem.size() - e.size()));
  }
  for (const auto& s : stems)
    if (_ar.count(s)) return true;
  return false;
}

bool WordFilter::_bad(std::string_view word) {
  _load();
  return bad_word(word, _letters(word));
}

bool WordFilter::bad_word(std::string_view word, const std::string& plain) {
  for (auto sign : SIGNS)
    if (contains(word, sign)) return true;
  if (cp_count(plain) < 2) return false;
  if (_is_arabic(plain)) return _bad_arabic(_squeeze(plain, 1));
  if (holds(ALLOWED, plain) || holds(ALLOWED, _squeeze(plain, 2))) return false;

  std::vector<std::string> variants;
  auto add = [&](std::string v) {
    if (std::find(variants.begin(), variants.end(), v) == variants.end())
      variants.push_back(std::move(v));
  };
  add(plain);
  add(_squeeze(plain, 2));
  add(_squeeze(plain, 1));
  // Digits alone are a disguise too: "455" is read as the word it spells.
  const std::string u = _unleet(plain);
  add(u);
  add(_squeeze(u, 2));
  add(_squeeze(u, 1));
  for (const auto& v : variants) {
    if (_en.count(v)) return true;
    for (auto p : EN_PARTS)
      if (contains(v, p)) return true;
  }
  return false;
}

namespace {

// The runs of one-letter parts of one text, scanned once each so that every
// start in a run is tested in time bounded by the longest entry, not by the
// run's length. A run's letters are reduced twice: Latin (leet decoded, every
// letter once) and Arabic (every letter once); a candidate's reduced form is
// then a slice of the run's, which the tries test without building strings.
// The tries only say when a candidate might offend: _bad decides.
class SpelledRuns {
 public:
  size_t begin = 0, end = 0;  // the run scanned last: parts [begin, end)

  void scan(const std::vector<bool>& single, const std::vector<std::string>& letters, size_t from) {
    begin = from;
    end = from;
    while (end < single.size() && single[end]) ++end;
    const size_t n = end - begin;
    cps_.resize(n);
    for (size_t k = 0; k < n; ++k) {
      size_t at = 0;
      cps_[k] = next_cp(letters[begin + k], at);
    }
    reduce(true, latin_, latin_at_);
    reduce(false, arabic_, arabic_at_);
    part_starts(WordFilter::_en_part_trie, latin_, latin_part_);
    part_starts(WordFilter::_ar_part_trie, arabic_, arabic_part_);
    arabic_before_.assign(n + 1, 0);
    for (size_t k = 0; k < n; ++k) arabic_before_[k + 1] = arabic_before_[k] + (is_arabic_letter(cps_[k]) ? 1 : 0);
    stretch_end_.resize(n);
    for (size_t k = n; k-- > 0;)
      stretch_end_[k] = (k + 1 < n && cps_[k + 1] == cps_[k]) ? stretch_end_[k + 1] : k + 1;
  }

  // One past the last part of the longest offending run of at least three
  // parts that starts at part i (inside the scanned run); 0 when none.
  size_t longest_bad(size_t i, const std::vector<std::string>& letters) {
    const size_t k0 = i - begin;
    const size_t n = end - begin;
    if (n - k0 < 3) return 0;
    // The furthest end: up to the bound, a repeated letter counted once.
    const size_t bound = WordFilter::_run_bound;
    size_t far = k0, kept = 0;
    while (far < n && kept < bound) {
      far = stretch_end_[far];
      ++kept;
    }
    if (far - k0 < 3) return 0;
    whole_words(WordFilter::_en_trie, latin_, latin_at_[k0], latin_ends_);
    arabic_ends_.clear();
    if (arabic_before_[far] == arabic_before_[k0]) {
      // Latin letters only, as most runs: nothing can offend when no listed
      // word starts here and no listed part lies inside the longest one.
      const size_t h = latin_at_[far - 1];
      if (latin_ends_.empty() && (latin_part_[h] == NONE || latin_part_[h] < latin_at_[k0])) return 0;
    } else {
      static const std::vector<std::u32string> prefixes = [] {
        std::vector<std::u32string> v;
        for (auto p : WordFilter::AR_PREFIXES) v.push_back(to_u32(p));
        return v;
      }();
      const size_t a0 = arabic_at_[k0];
      whole_words(WordFilter::_ar_trie, arabic_, a0, arabic_ends_, true);
      for (const auto& pre : prefixes)
        if (arabic_.compare(a0, pre.size(), pre) == 0)
          whole_words(WordFilter::_ar_trie, arabic_, a0 + pre.size(), arabic_ends_, true);
    }
    // Ends to try: every end of a stretch of one repeated letter up to the
    // bound, and the stretch's own end (more repeats change nothing once
    // longer than any entry).
    ends_.clear();
    for (size_t k = k0; k < far; k = stretch_end_[k]) {
      const size_t stop = stretch_end_[k];
      for (size_t e = k + 1; e <= stop && e - k <= bound; ++e) ends_.push_back(e);
      if (stop - k > bound) ends_.push_back(stop);
    }
    for (size_t x = ends_.size(); x-- > 0;) {
      const size_t e = ends_[x];
      if (e - k0 < 3) break;
      if (!might_offend(k0, e - 1)) continue;
      joined_.clear();
      for (size_t k = k0; k < e; ++k) joined_ += letters[begin + k];
      if (WordFilter::_bad(joined_)) return begin + e;
    }
    return 0;
  }

 private:
  bool might_offend(size_t first, size_t last) const {
    if (arabic_before_[last + 1] > arabic_before_[first]) {
      const size_t g = arabic_at_[first], h = arabic_at_[last];
      if (arabic_part_[h] != NONE && arabic_part_[h] >= g) return true;
      // A stem may stop one or two letters short of the end (an ending).
      for (size_t t : arabic_ends_)
        if (t <= h && h - t <= 2) return true;
      return false;
    }
    const size_t g = latin_at_[first], h = latin_at_[last];
    if (latin_part_[h] != NONE && latin_part_[h] >= g) return true;
    return std::find(latin_ends_.begin(), latin_ends_.end(), h) != latin_ends_.end();
  }

  void reduce(bool unleet, std::u32string& out, std::vector<size_t>& at) const {
    out.clear();
    at.resize(cps_.size());
    for (size_t k = 0; k < cps_.size(); ++k) {
      const char32_t c = unleet ? unleet_cp(cps_[k]) : cps_[k];
      if (out.empty() || out.back() != c) out += c;
      at[k] = out.size() - 1;
    }
  }

  // part[t]: the latest start of a listed part that ends at or before t.
  static void part_starts(const WordFilter::Trie& trie, const std::u32string& s, std::vector<size_t>& part) {
    part.assign(s.size(), NONE);
    for (size_t st = 0; st < s.size(); ++st) {
      int node = 0;
      for (size_t t = st; t < s.size(); ++t) {
        node = trie.step(node, s[t]);
        if (node < 0) break;
        if (trie.nodes[static_cast<size_t>(node)].end && (part[t] == NONE || part[t] < st)) part[t] = st;
      }
    }
    for (size_t t = 1; t < s.size(); ++t)
      if (part[t - 1] != NONE && (part[t] == NONE || part[t] < part[t - 1])) part[t] = part[t - 1];
  }

  // The last letters of every listed word that starts at s[from].
  static void whole_words(const WordFilter::Trie& trie, const std::u32string& s, size_t from,
                          std::vector<size_t>& ends, bool keep = false) {
    if (!keep) ends.clear();
    int node = 0;
    for (size_t t = from; t < s.size(); ++t) {
      node = trie.step(node, s[t]);
      if (node < 0) return;
      if (trie.nodes[static_cast<size_t>(node)].end) ends.push_back(t);
    }
  }

  static constexpr size_t NONE = static_cast<size_t>(-1);
  std::vector<char32_t> cps_;
  std::u32string latin_, arabic_;
  std::vector<size_t> latin_at_, arabic_at_, latin_part_, arabic_part_, arabic_before_, stretch_end_;
  std::vector<size_t> latin_ends_, arabic_ends_, ends_;
  std::string joined_;
};

}  // namespace

namespace {
// A single space splits words; tabs, line breaks and no-break spaces join
// their neighbours into one word (so they can't cut a listed word in two) and
// split it into pieces only for the second look below.
size_t space_at(std::string_view s, size_t i) { return s[i] == ' ' ? 1 : 0; }
}  // namespace

std::string WordFilter::mask(std::string_view text) {
  _load();
  return mask_split(text, false);
}

std::string WordFilter::mask_split(std::string_view text, bool pieces) {
  // Parts between separators; seps[i] is the separator after part i ("" for
  // the last), so parts and separators together give back the exact text.
  std::vector<std::string_view> parts;
  std::vector<std::string_view> seps;
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    size_t n = pieces ? separator_at(text, i) : space_at(text, i);
    if (n == 0) {
      // Step over the whole code point so a separator is never found inside one.
      size_t j = i;
      next_cp(text, j);
      i = j;
      continue;
    }
    parts.push_back(text.substr(start, i - start));
    seps.push_back(text.substr(i, n));
    i += n;
    start = i;
  }
  parts.push_back(text.substr(start));
  seps.push_back({});

  const size_t count = parts.size();
  std::vector<std::string> keys(count), letters(count);
  std::vector<bool> single(count);
  for (size_t i = 0; i < count; ++i) {
    letters[i] = _letters(parts[i]);
    keys[i] = key_of_letters(letters[i]);
    single[i] = cp_count(letters[i]) == 1;
  }

  SpelledRuns runs;
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < count) {
    // Phrases: the longest one filed under this part's key that matches here.
    size_t phrase_len = 0;
    if (!keys[i].empty()) {
      auto it = _phrases.find(keys[i]);
      if (it != _phrases.end())
        for (const auto& ph : it->second) {
          if (ph.size() <= phrase_len || i + ph.size() > count) continue;
          bool match = true;
          for (size_t k = 0; k < ph.size() && match; ++k) match = keys[i + k] == ph[k];
          if (match) phrase_len = ph.size();
        }
    }
    if (phrase_len > 0) {
      out += MASK;
      out += seps[i + phrase_len - 1];
      i += phrase_len;
      continue;
    }
    // Spelled-out words: the longest offending run of one-letter parts that
    // starts here.
    if (single[i]) {
      if (i >= runs.end) runs.scan(single, letters, i);
      const size_t end = runs.longest_bad(i, letters);
      if (end > 0) {
        out += MASK;
        out += seps[end - 1];
        i = end;
        continue;
      }
    }
    if (bad_word(parts[i], letters[i]) || (!pieces && offends_in_pieces(parts[i])))
      out += MASK;
    else
      out += parts[i];
    out += seps[i];
    ++i;
  }
  return out;
}

// A word joined by tabs or line breaks also offends when its pieces, read as
// words of their own, hold an offending word, phrase or spelled-out word.
bool WordFilter::offends_in_pieces(std::string_view part) {
  bool joined = false;
  for (size_t i = 0; i < part.size() && !joined;) {
    if (separator_at(part, i) > 0) joined = true;
    else next_cp(part, i);
  }
  return joined && mask_split(part, true) != part;
}

bool WordFilter::is_clean(std::string_view text) { return mask(text) == text; }

}  // namespace qv
