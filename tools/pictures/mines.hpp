#pragma once
// mine_options' pictures: the gem mine's centrepiece of one style on a disc of
// sand beside sayyaf, and the three styles written with their joined sheet.
#include <filesystem>
#include <string>

#include "platform/image/image.hpp"

namespace qv::pics::sheets {

// One style's picture, 640×620: ten frames, then the next one drawn; empty
// without GL.
Image mine_picture(const std::string& style);
// mine_<style>.png for each style, then mine_options.png, into `shots`;
// false (and the file in `failed`) when one could not be written.
bool write_mines(const std::filesystem::path& shots, std::filesystem::path* failed = nullptr);

}  // namespace qv::pics::sheets
