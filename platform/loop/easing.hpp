#pragma once
// Easing curves for tweens: a transition shape and how it is applied.
namespace qv {

enum class Trans { Linear, Sine, Quad, Cubic, Quart, Quint, Expo, Circ, Back, Elastic, Bounce };
enum class Ease { In, Out, InOut, OutIn };

// Eased progress for t in [0, 1] (clamped); 0 at 0 and 1 at 1 for every curve.
float ease(float t, Trans trans = Trans::Linear, Ease how = Ease::InOut);

}  // namespace qv
