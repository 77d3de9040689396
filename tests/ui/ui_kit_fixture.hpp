#pragma once
// The drawing kit's set-up for the UI tests: the fonts of the asset folder,
// the packaged pictures from `assets` (by default a folder without any, so
// every texture is a remembered miss and a run needs neither a GL context nor
// the generated art), empty caches and a language; the tear-down puts back
// the default picture folder and Arabic.
#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "platform/gfx/recording_canvas.hpp"

namespace qv::test {

std::filesystem::path no_assets();
void kit_setup(const std::filesystem::path& assets = no_assets(), std::string_view lang = "en");
void kit_teardown();

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override { kit_setup(); }
  void TearDown() override { kit_teardown(); }
  RecordingCanvas ci;
};

}  // namespace qv::test
