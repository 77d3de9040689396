#pragma once
#include <string>

#include "tools/soundgen/dsp.hpp"

namespace qv::snd {
// The words of variant k (1-based) of a line in "ar" or "en"; false when missing.
bool voice_words(const std::string& line, int k, const std::string& lang, std::string& out);
// How many variants the words table has for a line (0 when absent).
int voice_table_count(const std::string& line);
// What the speaker is given for the words (Arabic gets its pause forms).
std::string speaker_text(const std::string& words, const std::string& lang);
// Whether the espeak-ng program runs.
bool espeak_works(const std::string& espeak);
// Speaks one variant through espeak-ng into `out` (mono, at `rate`).
bool speak(const std::string& espeak, const std::string& line, int k, const std::string& lang,
           const std::string& tmp_wav, Mono& out, int& rate);
}  // namespace qv::snd
