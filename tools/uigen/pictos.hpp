#pragma once
// Pictures of the kit's pictograms: "icons/power_<key>", "icons/spell_<key>"
// and "icons/trait_<fighter id>", 128 × 128, white with an ink outline (the
// kit tints them).
#include <string>
#include <vector>

#include "platform/image/image.hpp"

namespace qv::uigen {

const std::vector<std::string>& power_keys();
const std::vector<std::string>& spell_keys();
const std::vector<std::string>& trait_ids();
Image power_picture(const std::string& key);
Image trait_picture(const std::string& id);

}  // namespace qv::uigen
