/*
 * Gives a file to the player: on the web through scripts run in the page, elsewhere by saving it
 * to disk. The web path tries the share sheet, then a download; the bytes travel as base64 inside
 * the script text, and js_string quotes each argument. The disk path prefers the pictures folder
 * and falls back to the user folder. The result carries a path only when the file was saved.
 */
#include "platform/os/share.hpp"

#include <cstdint>
#include <system_error>

#include "core/files.hpp"
#include "core/format.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "platform/os/device.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace qv {

namespace {

std::string run_in_page(const std::string& script) {
  // A hook that is set wins in every build, the web one included. An empty answer matches neither
  // "share" nor "ok", so share_file moves on to its next step or fails.
  if (share::run_script) return share::run_script(script);
#ifdef __EMSCRIPTEN__
  // The text lies in a buffer the runtime reuses, so it is copied at once.
  const char* answer = emscripten_run_script_string(script.c_str());
  return answer ? std::string(answer) : std::string();
#else
  return {};
#endif
}

}  // namespace

Shared share_file(std::string_view bytes, std::string_view name, std::string_view mime, std::string_view text) {
  DeviceServices& dev = Device::get();
  if (dev.is_web()) {
    const std::string b64 = base64_encode(bytes);
    // "share" means only that the sheet was requested; the player may still close it.
    if (run_in_page(share::web_share_script(b64, name, mime, text)) == "share") return {"shared", {}};
    if (run_in_page(share::web_download_script(b64, name, mime)) == "ok") return {"downloaded", {}};
    return {"failed", {}};
  }
  std::filesystem::path folder = dev.pictures_dir();
  std::error_code ec;
  // Made only now, for a picture really saved there.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  // Creation errors are not looked at above; this test covers them, as well as a plain file
  // standing at that path.
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) folder = files::user_dir();
  std::filesystem::path path = share::save_to(folder, name, bytes);
  if (path.empty()) return {"failed", {}};
  return {"saved", path};
}

namespace share {

std::filesystem::path save_to(const std::filesystem::path& folder, std::string_view name, std::string_view bytes) {
  const std::filesystem::path first = folder / std::string(name);
  std::filesystem::path path = first;
  std::error_code ec;
  // A second file of the same name (two shares within a second) gets its own.
  const std::string stem = first.stem().string(), ext = first.extension().string();
  // With "shot.png" taken, "shot_2.png" is tried, then "shot_3.png", up to 999. The error code
  // keeps exists() from throwing.
  for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n) path = folder / qv::format("%s_%d%s", stem, n, ext);
  std::string why;
  // Empty input is refused before any file is made; the empty path returned tells share_file that
  // it failed.
  if (bytes.empty() || !files::atomic_write(path, bytes, &why)) {
    log::f("SHARE", "could not write %s: %s", path.string(), bytes.empty() ? std::string("nothing to write") : why);
    return {};
  }
  return path;
}

std::string js_string(std::string_view s) {
  // A JSON string is also a JavaScript literal. Output is pure ASCII, and invalid UTF-8 is
  // replaced, where the default handler would throw.
  std::string j = Json(std::string(s)).dump(-1, ' ', true, Json::error_handler_t::replace);
  std::string out;
  out.reserve(j.size());
  for (char c : j) {
    if (c == '<') out += "\\u003c";
    else out += c;
  }
  return out;
}

std::string web_share_script(std::string_view base64, std::string_view name, std::string_view mime,
                             std::string_view text) {
  // The answer returns before the share promise settles, so a later refusal is handled inside the
  // script by downloading the file. AbortError means the player closed the sheet, and then nothing
  // is downloaded.
  static constexpr std::string_view BODY = R"JS((function (b64, name, mime, text) {
  try {
    var bin = atob(b64), bytes = new Uint8Array(bin.length);
    for (var i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
    var file = new File([bytes], name, { type: mime });
    if (!navigator.share || !navigator.canShare || !navigator.canShare({ files: [file] })) return "none";
    navigator.share({ files: [file], text: text }).catch(function (e) {
      if (e && e.name === "AbortError") return;
      try {
        var url = URL.createObjectURL(file), a = document.createElement("a");
        a.href = url; a.download = name; document.body.appendChild(a); a.click(); a.remove();
        setTimeout(function () { URL.revokeObjectURL(url); }, 5000);
      } catch (e2) {}
    });
    return "share";
  } catch (e) { return "none"; }
}))JS";
  // The arguments must stay in the order of the function's parameters; the call's value is the
  // script's answer.
  return std::string(BODY) + "(" + js_string(base64) + ", " + js_string(name) + ", " + js_string(mime) + ", " +
         js_string(text) + ")";
}

std::string web_download_script(std::string_view base64, std::string_view name, std::string_view mime) {
  // The object URL is released after five seconds, not at once, so the download started by the
  // click has time to read it.
  static constexpr std::string_view BODY = R"JS((function (b64, name, mime) {
  try {
    var bin = atob(b64), bytes = new Uint8Array(bin.length);
    for (var i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
    var url = URL.createObjectURL(new Blob([bytes], { type: mime })), a = document.createElement("a");
    a.href = url; a.download = name; document.body.appendChild(a); a.click(); a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 5000);
    return "ok";
  } catch (e) { return "none"; }
}))JS";
  return std::string(BODY) + "(" + js_string(base64) + ", " + js_string(name) + ", " + js_string(mime) + ")";
}

}  // namespace share

std::string base64_encode(std::string_view bytes) {
  static constexpr char A[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 because size() - 2 would wrap round for inputs under two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The uint8_t casts stop a negative char from spreading ones over the higher bits. "Man" is
    // 0x4D616E, split into 19, 22, 5 and 46: "TWFu".
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    out += A[v >> 18];
    out += A[(v >> 12) & 63];
    out += A[(v >> 6) & 63];
    out += A[v & 63];
  }
  // One or two bytes are left, with zeros for the missing bits and "=" filling the group: "M"
  // gives "TQ==", "Ma" gives "TWE=".
  if (size_t rest = bytes.size() - i; rest > 0) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | (rest > 1 ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0);
    out += A[v >> 18];
    out += A[(v >> 12) & 63];
    out += rest > 1 ? A[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace qv
