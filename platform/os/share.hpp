#pragma once
// Hands a file the player made (a picture to show friends) to the system. On
// the web the page's share sheet takes it, or it downloads when the browser
// cannot share files; elsewhere it is written into the pictures folder (the
// user folder when there is none). The web branch runs a page script built
// here; the web build runs it in the page, tests answer it themselves.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qv {

struct Shared {
  // "shared", "downloaded", "saved" or "failed".
  std::string word;
  // The file written ("saved" only).
  std::filesystem::path path;
};

// `text` goes with the file into the share sheet (the web only).
Shared share_file(std::string_view bytes, std::string_view name, std::string_view mime, std::string_view text = {});

namespace share {

// Runs a script in the hosting page and gives its answer. The web build
// runs it in the page when this is unset; elsewhere unset means no page.
inline std::function<std::string(const std::string&)> run_script;

// Writes `bytes` into `folder` as `name`, or as "<stem>_2.<ext>" and on when
// that file exists; the full path, or empty on failure.
std::filesystem::path save_to(const std::filesystem::path& folder, std::string_view name, std::string_view bytes);

// The page scripts, with their values as JSON strings: the share sheet
// answers "share" or "none", the download "ok" or "none".
std::string web_share_script(std::string_view base64, std::string_view name, std::string_view mime,
                             std::string_view text);
std::string web_download_script(std::string_view base64, std::string_view name, std::string_view mime);

// ASCII-only JSON text of `s` with "<" escaped too: safe inside any script,
// and inside a page's script tag, whatever the value holds.
std::string js_string(std::string_view s);

}  // namespace share

std::string base64_encode(std::string_view bytes);

}  // namespace qv
