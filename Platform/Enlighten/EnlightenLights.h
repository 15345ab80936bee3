#pragma once

#include "Platform/Enlighten/GeoGuid.h"

#include <cstdint>

// The light records the kit's worker keeps a copy of, by identifier, in the kit's own layouts.
namespace Enlighten
{
enum LightType : uint32_t
{
    kLightSpot = 0,
    kLightPoint = 1,
    kLightDirectional = 2,
};

// Attenuation at the kit's 13 sample distances; lights hold it by pointer, so it outlives their records.
struct InputLightFalloffTable
{
    uint64_t header = 0;
    float samples[13] = {};
    float scale = 1.0f;
};
static_assert(sizeof(InputLightFalloffTable) == 64);

struct DirectionalLight
{
    static constexpr LightType kType = kLightDirectional;
    uint32_t type;
    uint8_t flag;
    uint8_t reserved4[3];
    uint8_t reserved8[8];
    float direction[4];
    float colour[4];
    int32_t minusOne;
    uint8_t unset[12];
};
static_assert(sizeof(DirectionalLight) == 64);

struct PointLight
{
    static constexpr LightType kType = kLightPoint;
    uint32_t type;
    uint8_t flag;
    uint8_t reserved4[3];
    uint8_t reserved8[8];
    float position[4];
    float colour[4];
    uint32_t zero;
    float range;
    const InputLightFalloffTable* falloff;
};
static_assert(sizeof(PointLight) == 64);

struct Spotlight
{
    static constexpr LightType kType = kLightSpot;
    uint32_t type;
    uint8_t flag;
    uint8_t reserved4[3];
    uint8_t reserved8[8];
    float position[4];
    float direction[4];
    float colour[4];
    uint32_t zero;
    float range;
    float spotAngle;
    float innerConeAngle;
    const InputLightFalloffTable* falloff;
    uint8_t reserved88[8];
};
static_assert(sizeof(Spotlight) == 96);

// What a light update hands the worker; the record is copied before the call returns.
struct LightDescriptor
{
    Geo::GeoGuid id;
    const void* light;
    uint32_t firstWord;
    uint32_t secondWord;
    uint8_t firstFlag;
    uint8_t secondFlag;
    LightType type;
};

// The worker's copy of one light.
struct StoredLight
{
    LightType type;
    uint32_t firstWord;
    uint32_t secondWord;
    uint8_t firstFlag;
    uint8_t secondFlag;
    union
    {
        DirectionalLight directional;
        PointLight point;
        Spotlight spot;
    };
};
} // namespace Enlighten
