#pragma once

// Positions of the built-in keywords the render loops switch, in their registration order.
namespace BuiltinKeywordIndices
{
constexpr int kShadowsShadowmask = 15;
constexpr int kLODFadePercentage = 23;
constexpr int kLODFadeCrossfade = 24;
constexpr int kInstancingOn = 25;
constexpr int kProceduralInstancingOn = 26;
} // namespace BuiltinKeywordIndices
