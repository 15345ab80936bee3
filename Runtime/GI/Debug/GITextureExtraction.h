#pragma once

#include "Runtime/Core/Hash/Hash128.h"

#include <cstdint>

class EnlightenRuntimeManager;
class Texture2D;

// What the realtime GI holds for one system (by its input-system identifier) as an ordinary texture:
// the rendered albedo (type 1) or emission (2), the solved irradiance (3) or directionality (4) cut out of
// the atlas, or the input workspace's lit points (7). Failures give false or null without a message.
bool GetGITextureSize(EnlightenRuntimeManager& runtime, const Hash128& inputSystem, int32_t type, int32_t& width, int32_t& height);
// A new texture the caller owns.
Texture2D* ExtractGITexture(EnlightenRuntimeManager& runtime, const Hash128& inputSystem, int32_t type);
// Changes when what the texture of that type would show changes.
Hash128 ComputeGITextureHash(const EnlightenRuntimeManager& runtime, const Hash128& inputSystem, int32_t type);
