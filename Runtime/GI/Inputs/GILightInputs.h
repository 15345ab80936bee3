#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Math/Color.h"

#include <cstdint>

class Light;
class SharedLightData;
namespace Enlighten
{
struct InputLightFalloffTable;
struct DirectionalLight;
struct PointLight;
struct Spotlight;
}

// The lights taking part in realtime GI for the mask (bits of the lights' GI masks), in registry order;
// mask 0 gives none.
size_t CollectRealtimeGILights(dynamic_array<Light*>& lights, int32_t mask);
// What of a light the solver sees; any change gives another value.
Hash128 ComputeLightHashForGI(Light& light);
// The kit's identifier of a light: its hash with its GI mask chained on.
Hash128 ComputeLightIdentifierForGI(Light& light);
// The colour the solver bounces, linear.
ColorRGBA GetLightColorForGI(const SharedLightData& light);

// The kit's records of a light, with the colour of GetLightColorForGI; falloff is the light's table.
void FillGILight(const SharedLightData& light, Enlighten::DirectionalLight& kit);
void FillGILight(const SharedLightData& light, const Enlighten::InputLightFalloffTable* falloff,
                 Enlighten::PointLight& kit);
void FillGILight(const SharedLightData& light, const Enlighten::InputLightFalloffTable* falloff,
                 Enlighten::Spotlight& kit);
