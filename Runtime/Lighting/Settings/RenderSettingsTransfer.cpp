/*
 * Moves the render settings to and from storage through one templated function, whose call order
 * is the stored field order. Reference remapping takes a short path over the object references
 * alone. On a type-tree read, data of earlier versions is then upgraded in place, step by step
 * from oldest to newest. The steps build on each other's results, so their order matters.
 */
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/Lighting/Settings/RenderSettings.h"
#include "Runtime/RenderLoops/Lighting/LightColorSpace.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <type_traits>

PLIMO_IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

namespace
{
// Alpha is scaled along with the colour.
ColorRGBA Scaled(const ColorRGBA& c, float s)
{
    return ColorRGBA(c.r * s, c.g * s, c.b * s, c.a * s);
}
} // namespace

template <class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    // A compile-time constant, so the upgrade steps are compiled only for the type-tree reader.
    constexpr bool kTypeTreeRead = std::is_same_v<TransferFunction, TypeTreeReadTransfer>;
    // The manager base stores nothing.
    transfer.SetVersion(8);
    // A new object reference has to be added both here and in the full list below, or remapping
    // will miss it.
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial");
        transfer.Transfer(m_HaloTexture, "m_HaloTexture");
        transfer.Transfer(m_SpotCookie, "m_SpotCookie");
        transfer.Transfer(m_CustomReflection, "m_CustomReflection");
        transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection");
        transfer.Transfer(m_Sun, "m_Sun");
        return;
    }
    transfer.Transfer(m_Fog, "m_Fog");
    // Pads after the one-byte flag so that the colour starts aligned.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor");
    transfer.Transfer(m_FogMode, "m_FogMode");
    transfer.Transfer(m_FogDensity, "m_FogDensity");
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart");
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd");
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SubtractiveShadowColor, "m_SubtractiveShadowColor");
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial");
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection");
    // Only the source probe is stored; ComputeAmbientProbe rebuilds the one in use from it.
    transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection");
    transfer.Transfer(m_Sun, "m_Sun");
    transfer.Transfer(m_IndirectSpecularColor, "m_IndirectSpecularColor");

    // The tests are cumulative: version 1 data passes through each step, version 7 data only the
    // last.
    if constexpr (kTypeTreeRead)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // Missing fields keep the value they have; "m_Ambient" is read under its later name.
            transfer.Transfer(m_AmbientSkyColor, "m_AmbientLight");
            // One ambient colour becomes all three, and the flat mode set here steers the steps
            // that follow.
            m_AmbientEquatorColor = m_AmbientSkyColor;
            m_AmbientGroundColor = m_AmbientSkyColor;
            m_AmbientMode = kAmbientFlat;
        }
        // Flat mode takes its colour from the equator field in this data, while
        // ComputeAmbientProbe reads the sky colour. For version 1 the two are already equal.
        if (transfer.IsVersionSmallerOrEqual(4) && m_AmbientMode == kAmbientFlat)
            m_AmbientSkyColor = m_AmbientEquatorColor;
        if (transfer.IsVersionSmallerOrEqual(5))
        {
            // ComputeAmbientProbe turns the ambient intensity from gamma to linear, so a linear
            // value is encoded here to come out the same. The reflection intensity is converted
            // whatever the mode or colour space.
            if (m_AmbientMode != kAmbientTrilight && GetActiveColorSpace() == 1)
                m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
            m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
        }
        // Outside the skybox case the probe is built from the colours without the intensity, so it
        // is folded into them: sky 0.4 at intensity 0.5 becomes 0.2. This must follow the step
        // above, whose converted intensity it uses. The intensity itself is kept and still weights
        // a skybox probe.
        if (transfer.IsVersionSmallerOrEqual(6))
        {
            m_AmbientSkyColor = Scaled(m_AmbientSkyColor, m_AmbientIntensity);
            m_AmbientEquatorColor = Scaled(m_AmbientEquatorColor, m_AmbientIntensity);
            m_AmbientGroundColor = Scaled(m_AmbientGroundColor, m_AmbientIntensity);
        }
        // Reads the shadow colour under its earlier name; if that is missing too, the current
        // value stays.
        if (transfer.IsVersionSmallerOrEqual(7))
            transfer.Transfer(m_SubtractiveShadowColor, "m_MixedShadowColor");
    }
}
