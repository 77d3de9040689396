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

std::string WordFilter::_key(std::string_view word) {
  std::string plain = _letters(word);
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
  for (auto sign : SIGNS)
    if (contains(word, sign)) return true;
  const std::string plain = _letters(word);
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

std::string WordFilter::mask(std::string_view text) {
  _load();
  // Parts between separators; seps[i] is the separator after part i ("" for
  // the last), so parts and separators together give back the exact text.
  std::vector<std::string_view> parts;
  std::vector<std::string_view> seps;
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    size_t n = separator_at(text, i);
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
    keys[i] = _key(parts[i]);
    letters[i] = _letters(parts[i]);
    single[i] = cp_count(letters[i]) == 1;
  }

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
    // Spelled-out words: the longest run of one-letter parts from here.
    size_t run = 0;
    std::string joined;
    while (i + run < count && single[i + run]) joined += letters[i + run++];
    if (run >= 3 && _bad(joined)) {
      out += MASK;
      out += seps[i + run - 1];
      i += run;
      continue;
    }
    if (_bad(parts[i]))
      out += MASK;
    else
      out += parts[i];
    out += seps[i];
    ++i;
  }
  return out;
}

bool WordFilter::is_clean(std::string_view text) { return mask(text) == text; }

}  // namespace qv
