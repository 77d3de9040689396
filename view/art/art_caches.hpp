#pragma once
// The view's process-wide caches of models, materials and ground pictures
// (the art kit's and the map ground's), dropped with the window's GL context.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/texture.hpp"
#include "platform/gfx/texture_array.hpp"
#include "platform/gfx3d/model.hpp"

namespace qv {

struct ArtCaches {
  struct FusedPart {
    MeshPtr mesh;
    MaterialPtr material;
    bool shadow;
  };
  std::map<std::string, ModelPtr> scenes;                  // path -> model (null: failed)
  std::map<std::string, MaterialPtr> mats;                 // "hex|alpha|emission|unshaded"
  std::map<std::pair<const Material*, std::string>, std::pair<MaterialPtr, MaterialPtr>> tinted;  // -> (base, copy)
  std::map<std::string, std::vector<FusedPart>> fused;
  std::map<std::string, MeshPtr> slashes;                  // "#RRGGBBAA|reach"
  std::map<std::string, MaterialPtr> skins;                // texture name -> skin material
  std::map<std::string, MeshPtr> bodies;                   // model|material|part names -> merged body
  std::set<std::string> looped;                            // models whose loops are set
  // The map ground's layer stacks ("wide", "narrow") and its GPU pictures
  // (noise, wadi): decoded once, not on every visit to the lobby.
  std::map<std::string, TextureArrayPtr> ground_layers;
  std::map<std::string, TexturePtr> ground_tex;
};

ArtCaches& art_caches();

}  // namespace qv
