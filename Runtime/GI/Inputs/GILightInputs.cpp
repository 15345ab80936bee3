/*
 * Picks the lights that feed realtime GI, fingerprints them and translates their data into the
 * solver's light records. The hash covers the light's own fields and the project-wide switches
 * that alter how its colour is computed, so a change in either shows up. GetLightColorForGI is the
 * single source of colour for the three FillGILight overloads. The hash functions bring the
 * light's transform up to date themselves, whereas the fill functions read the matrices as they
 * find them.
 */
#include "Runtime/GI/Inputs/GILightInputs.h"

#include "Platform/Enlighten/EnlightenLights.h"
#include "Runtime/GI/Inputs/GIHashing.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/Lighting/Lights/LightRegistry.h"
#include "Runtime/Lighting/Settings/GraphicsSettings.h"
#include "Runtime/RenderLoops/Lighting/LightColorSpace.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <cmath>

namespace
{
void CopyVector(float (&out)[4], const Vector3f& v, float w)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = w;
}

void CopyColour(float (&out)[4], const ColorRGBA& c)
{
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}
} // namespace

// Appends to the list without clearing it, and returns only how many lights this call added.
size_t CollectRealtimeGILights(dynamic_array<Light*>& lights, int32_t mask)
{
    LightRegistry* registry = GetLightRegistry();
    if (mask == 0 || registry == nullptr)
        return 0;
    size_t count = 0;
    for (Light* light = registry->First(); light != nullptr; light = registry->Next(*light))
    {
        if (light->IsPersistent())
            continue;
        const GameObject* object = light->GetGameObjectPtr();
        const SharedLightData& data = light->GetLightData();
        // Written as a negated comparison so that a not-a-number intensity is rejected along with
        // zero and negative ones.
        if (!light->GetEnabled() || object == nullptr || !object->IsActiveInHierarchy() || !(data.m_Intensity > 0.0f) ||
            (GetLightmappingMask(data) & mask) == 0)
            continue;
        lights.push_back(light);
        ++count;
    }
    return count;
}

// The chaining order and the size of each field are part of the value, so reordering or retyping
// one changes the hash of an unchanged light.
Hash128 ComputeLightHashForGI(Light& light)
{
    // Has to run before the matrix is read, or a moved light could still hash with its old
    // placement.
    light.EnsureTransformCurrent();
    const SharedLightData& d = light.GetLightData();
    Hash128 hash;
    ChainGIValue(hash, d.m_Type);
    Matrix4x4f worldToLocal = d.m_WorldToLocal;
    // A directional light lights alike wherever it stands.
    if (d.m_Type == kLightDirectional)
    {
        // Elements 12 to 14 hold the translation. Only this local copy is altered, and the
        // rotation stays in the hash.
        worldToLocal[12] = 0.0f;
        worldToLocal[13] = 0.0f;
        worldToLocal[14] = 0.0f;
        worldToLocal[15] = 1.0f;
    }
    ChainGIValue(hash, HashQuantizedMatrix(worldToLocal));
    ChainGIValue(hash, d.m_Type == kLightArea ? d.m_AreaLightRange : d.m_Range);
    ChainGIValue(hash, d.m_SpotAngle);
    ChainGIValue(hash, d.m_Color);
    ChainGIValue(hash, d.m_Intensity);
    ChainGIValue(hash, d.m_BounceIntensity);
    ChainGIValue(hash, d.m_Shadows.m_Type);
    ChainGIValue(hash, d.m_ColorTemperature);
    const GraphicsSettings* graphics = TryGetGraphicsSettings();
    // Missing graphics settings count as both switches off, matching the fallback in
    // GetLightColorForGI.
    const uint8_t linear = graphics != nullptr && graphics->m_LightsUseLinearIntensity ? 1 : 0;
    const uint8_t temperature = graphics != nullptr && graphics->m_LightsUseColorTemperature ? 1 : 0;
    ChainGIValue(hash, linear);
    ChainGIValue(hash, temperature);
    // These constants tell no lights apart, but they advance the hash; dropping or resizing one
    // would change each light's value.
    const uint32_t zero32 = 0;
    const uint64_t zero64 = 0;
    ChainGIValue(hash, zero32);
    ChainGIValue(hash, zero32);
    ChainGIValue(hash, zero64);
    return hash;
}

Hash128 ComputeLightIdentifierForGI(Light& light)
{
    Hash128 id = ComputeLightHashForGI(light);
    ChainGIValue(id, GetLightmappingMask(light.GetLightData()));
    return id;
}

// In linear mode the final colour is only scaled by the bounce. Otherwise intensity and bounce
// multiply the encoded colour before conversion: intensity 2, bounce 1 and red 0.5 give 1.0, hence
// linear 1.0. Alpha is scaled but not converted.
ColorRGBA GetLightColorForGI(const SharedLightData& light)
{
    const float bounce = light.m_BounceIntensity;
    const GraphicsSettings* graphics = TryGetGraphicsSettings();
    if (graphics != nullptr && graphics->m_LightsUseLinearIntensity)
    {
        const ColorRGBA& c = light.m_FinalColor;
        return ColorRGBA(c.r * bounce, c.g * bounce, c.b * bounce, c.a * bounce);
    }
    const float k = light.m_Intensity * bounce;
    const ColorRGBA& c = light.m_Color;
    return ColorRGBA(GammaToLinearSpace(k * c.r), GammaToLinearSpace(k * c.g), GammaToLinearSpace(k * c.b), k * c.a);
}

void FillGILight(const SharedLightData& light, Enlighten::DirectionalLight& kit)
{
    // Resets the whole record, so reused storage keeps nothing from an earlier light.
    kit = {};
    kit.type = Enlighten::kLightDirectional;
    CopyVector(kit.direction, light.m_LocalToWorld.GetAxisZ(), 0.0f);
    CopyColour(kit.colour, GetLightColorForGI(light));
    kit.minusOne = -1;
}

void FillGILight(const SharedLightData& light, const Enlighten::InputLightFalloffTable* falloff,
                 Enlighten::PointLight& kit)
{
    kit = {};
    kit.type = Enlighten::kLightPoint;
    CopyVector(kit.position, light.m_LocalToWorld.GetPosition(), 1.0f);
    CopyColour(kit.colour, GetLightColorForGI(light));
    kit.range = light.m_Range;
    // The record takes the pointer and not a copy of the table, so the table must outlive the
    // record's use.
    kit.falloff = falloff;
}

void FillGILight(const SharedLightData& light, const Enlighten::InputLightFalloffTable* falloff,
                 Enlighten::Spotlight& kit)
{
    constexpr double kPi = 3.14159265358979323846;
    kit = {};
    kit.type = Enlighten::kLightSpot;
    CopyVector(kit.position, light.m_LocalToWorld.GetPosition(), 1.0f);
    CopyVector(kit.direction, light.m_LocalToWorld.GetAxisZ(), 0.0f);
    CopyColour(kit.colour, GetLightColorForGI(light));
    kit.range = light.m_Range;
    // Degrees to radians for the full cone: 90 / 360 * 2 * pi is about 1.571.
    kit.spotAngle = light.m_SpotAngle / 360.0f * 2.0f * float(kPi);
    // The kit's inner cone, from the half angle.
    kit.innerConeAngle = float(2.0 * std::atan(std::tan(double(light.m_SpotAngle) * 0.5 / 360.0 * 2.0 * kPi) * 0.71875));
    kit.falloff = falloff;
}
