#include "text/text.hpp"

#include <mutex>
#include <unordered_set>

#include "core/args.hpp"
#include "core/log.hpp"
#include "text/text_table.hpp"

namespace qv {

constinit bool T::arabic_ = true;
constinit bool T::lang_locked = false;
const TextTable T::S{};

const TextEntry* TextTable::find(std::string_view key) const {
  using namespace text_data;
  size_t h = key_hash(key) & kSlotMask;
  // The table is at most half full, so a probe always meets an empty slot.
  for (size_t step = 0; step <= kSlotMask; ++step) {
    uint16_t s = kSlots[h];
    if (s == 0) return nullptr;
    const TextRow& row = kRows[s - 1];
    if (row.key == key) return &row.text;
    h = (h + 1) & kSlotMask;
  }
  return nullptr;
}

size_t TextTable::size() const { return text_data::kRowCount; }

namespace {

// Whether a text holds a letter written the other way from the current
// language's: Latin (Greek, Cyrillic) in Arabic, Arabic (Hebrew) in English.
bool has_other_way_letter(std::string_view s, bool arabic) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    int len = 1;
    if (c >= 0xF0) cp = c & 0x07, len = 4;
    else if (c >= 0xE0) cp = c & 0x0F, len = 3;
    else if (c >= 0xC0) cp = c & 0x1F, len = 2;
    for (int k = 1; k < len && i + size_t(k) < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
    i += size_t(len);
    const bool rtl = (cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF);
    const bool ltr = (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || (cp >= 0x00C0 && cp <= 0x024F && cp != 0x00D7 && cp != 0x00F7) ||
                     (cp >= 0x0370 && cp <= 0x052F);
    if (arabic ? ltr : rtl) return true;
  }
  return false;
}

}  // namespace

std::string T::fill(std::string_view fmt, std::span<FmtArg> args) {
  const std::string conv = format_conversions(fmt);
  for (size_t i = 0; i < args.size() && i < conv.size(); ++i)
    if (conv[i] == 's' && args[i].kind == FmtArg::Kind::Text && has_other_way_letter(args[i].s, arabic_))
      args[i].s = "\u2068" + args[i].s + "\u2069";
  return format_args(fmt, args);
}

std::span<const TextRow> TextTable::rows() const {
  return {text_data::kRows, text_data::kRowCount};
}

namespace text_data {

// A missing key shows as itself. Keep a copy so the returned view outlives
// the caller's string; bounded, since a backend could send any kind word.
std::string_view keep_missing(std::string_view what, std::string_view key) {
  static std::mutex mu;
  static std::unordered_set<std::string> kept;
  static thread_local std::string overflow;
  std::lock_guard<std::mutex> lock(mu);
  auto it = kept.find(std::string(key));
  if (it != kept.end()) return *it;
  if (kept.size() >= 4096) {
    overflow.assign(key);
    return overflow;
  }
#ifndef NDEBUG
  log::line("TEXT", "missing " + std::string(what) + " \"" + std::string(key) + "\"");
#else
  (void)what;
#endif
  return *kept.emplace(key).first;
}

}  // namespace text_data

std::string_view T::t(std::string_view key) {
  const TextEntry* e = S.find(key);
  if (!e) return text_data::keep_missing("key", key);
  return arabic() ? e->ar : e->en;
}

std::string T::count(int64_t n, std::string_view noun) {
  std::string word = T::noun(n, noun);
  // Arabic says one and two by the singular and the dual alone.
  if (arabic() && (n == 1 || n == 2)) return word;
  return std::to_string(n) + " " + word;
}

std::string T::noun(int64_t n, std::string_view noun) {
  std::string_view text = t(noun);
  std::string_view forms[4];
  size_t nforms = 0;
  size_t start = 0;
  while (nforms < 4) {
    size_t bar = text.find('|', start);
    forms[nforms++] = text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  // A noun with fewer forms than the rule picks uses its last form.
  auto form = [&](size_t i) { return forms[i < nforms ? i : nforms - 1]; };
  if (!arabic()) return std::string(form(n == 1 ? 0 : 1));
  if (n == 1) return std::string(form(0));
  if (n == 2) return std::string(form(1));
  int64_t k = n % 100;  // takes the sign of n
  size_t pick = 0;
  if (k >= 3 && k <= 10) {
    pick = 2;
  } else if (k >= 11) {
    pick = 3;
  }
  return std::string(form(pick));
}

void T::set_lang(std::string_view l) { arabic_ = l != "en"; }

bool T::lock_from_args(const Args& args) {
  bool en = args.has("en");
  if (!en && !args.has("ar")) return false;
  arabic_ = !en;
  lang_locked = true;
  return true;
}

void T::apply_setting(std::string_view setting_lang) {
  if (lang_locked) return;
  set_lang(setting_lang);
}

}  // namespace qv
