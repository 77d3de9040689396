#pragma once
// Small shape makers shared by the gear, skin piece and prop families.
#include "tools/artgen/artgen.hpp"

namespace artgen {

qv::MeshPtr box(float x, float y, float z);
qv::MeshPtr cyl(float top, float bottom, float h, int sides = 8);
qv::MeshPtr ball(float r, int radial = 8, int rings = 5);
qv::MeshPtr prism(float x, float y, float z);
qv::MeshPtr ring(float inner, float outer, int rings = 12, int segs = 4);

// A blade along +z from the grip: handle, guard and a tapered blade.
void blade(Piece& p, float len, float width, Color steel, Color guard, Color grip, bool curved = false);
// A pole along +z, centred on the grip at `grip` from its foot.
void pole(Piece& p, float len, float grip, float r, Color c);
// A horn curving up and out from `base`.
void horn(Piece& p, glm::vec3 base, float side, float len, Color c);
// A ring of n spikes (cones) around the vertical axis.
void spikes(Piece& p, glm::vec3 centre, float radius, int n, float len, float tilt_deg, Color c, bool glow = false,
            Color glow_c = Color::white());

}  // namespace artgen
