#pragma once

#include "Platform/Enlighten/GeoGuid.h"

#include <cstdint>

// The light records the kit's worker keeps a copy of, by identifier.
namespace Enlighten
{
enum LightType : int32_t
{
    kLightDirectional = 0,
    kLightPoint = 1,
    kLightSpot = 2,
};

struct DirectionalLight
{
    static constexpr LightType kType = kLightDirectional;
    float colour[3];
    float direction[3];
};

struct PointLight
{
    static constexpr LightType kType = kLightPoint;
    float colour[3];
    float position[3];
    float radius;
    uint32_t falloffTable;
};

struct Spotlight
{
    static constexpr LightType kType = kLightSpot;
    float colour[3];
    float position[3];
    float radius;
    uint32_t falloffTable;
    float direction[3];
    float cosOuterAngle;
    float cosInnerAngle;
    float reserved;
};
static_assert(sizeof(Spotlight) >= sizeof(PointLight) && sizeof(Spotlight) >= sizeof(DirectionalLight));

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
