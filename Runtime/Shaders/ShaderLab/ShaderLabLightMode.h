#pragma once

#include "Runtime/Core/Strings/CoreString.h"

namespace ShaderLab
{
// Light modes in the order of their tag values; 13 also stands for an unknown value.
enum ShaderLabLightMode
{
    kLightModeAlways = 0,
    kLightModeVertex = 1,
    kLightModeVertexLM = 2,
    kLightModeVertexLMRGBM = 3,
    kLightModeForwardBase = 4,
    kLightModeForwardAdd = 5,
    kLightModePrePassBase = 6,
    kLightModePrePassFinal = 7,
    kLightModeShadowCaster = 8,
    kLightModeShadowCollector = 9,
    kLightModeDeferred = 10,
    kLightModeMeta = 11,
    kLightModeMotionVectors = 12,
    kLightModeNeverExecuted = 13,
    kLightModeCount = 14,
};

enum RenderingPathCategory
{
    kCategoryVertexLit = 0,
    kCategoryVertexLitLightmapped = 1,
    kCategoryForward = 2,
    kCategoryLightPrePass = 3,
    kCategoryDeferred = 4,
    kCategoryMotionVectors = 5,
    kCategoryNone = 6,
    kCategoryCount = 6,
};

enum PassFlags
{
    kPassFlagSoftVegetation = 1 << 0,
    kPassFlagOnlyDirectional = 1 << 1,
};

RenderingPathCategory GetLightModeCategory(int lightMode);

// A queue name with an optional signed offset ("Geometry", "Transparent-100"); false when no name matches.
bool ParseRenderQueue(const core::string& text, int& queue);
} // namespace ShaderLab
