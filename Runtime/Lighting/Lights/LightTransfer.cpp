/*
 * Moves a light's stored fields in and out through one template that serves reading, writing and
 * reference remapping. Nested records go through small wrappers that hold references, so values
 * read land directly in the light's record. That record is made unique before a read or a remap
 * that writes back. Data from older type trees is converted along the way, and falloff samples are
 * exchanged for a shared table from the light registry. The order of the Transfer calls is the
 * stored layout and has to stay as it is.
 */
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/RenderLoops/Lighting/LightColorSpace.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourTransfer.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <cstring>
#include <type_traits>

namespace
{
// Gives the nested settings their own type name in the stored layout without adding serialization
// code to the runtime struct.
struct ShadowSettingsTransfer
{
    DECLARE_SERIALIZE_TYPE("ShadowSettings")
    ShadowSettings& s;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(s.m_Type, "m_Type");
        transfer.Transfer(s.m_Resolution, "m_Resolution");
        transfer.Transfer(s.m_CustomResolution, "m_CustomResolution");
        transfer.Transfer(s.m_Strength, "m_Strength");
        transfer.Transfer(s.m_Bias, "m_Bias");
        transfer.Transfer(s.m_NormalBias, "m_NormalBias");
        transfer.Transfer(s.m_NearPlane, "m_NearPlane");
    }
};

// The light's culling mask is the core bit field with its bits also hidden from the inspector, which
// other classes' masks are not.
struct LightCullingMaskTransfer
{
    DECLARE_SERIALIZE_TYPE("BitField")
    uint32_t& bits;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The mask has a version of its own, apart from the light's. A version 1 mask of
        // 0x00000020 becomes 0xFFFF0020, while 0x0000001F stays as it is.
        transfer.SetVersion(2);
        transfer.Transfer(bits, "m_Bits", kMetaBitMask | kMetaHideInEditor);
        // Version 1 masks kept layers 16 to 31 implied by bit 5.
        if (transfer.IsTypeTreeReading() && !transfer.IsCurrentVersion() && transfer.IsVersionEqual(1) &&
            (bits & 0x20u) != 0)
            bits |= 0xFFFF0000u;
    }
};

struct BakingOutputTransfer
{
    DECLARE_SERIALIZE_TYPE("LightBakingOutput")
    LightBakingOutput& b;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(b.probeOcclusionLightIndex, "probeOcclusionLightIndex");
        transfer.Transfer(b.occlusionMaskChannel, "occlusionMaskChannel");
        transfer.Transfer(b.lightmappingMask, "lightmappingMask");
    }
};

struct FalloffTableTransfer
{
    DECLARE_SERIALIZE_TYPE("FalloffTable")
    float (&table)[LightFalloff::kSampleCount];

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Each sample is stored as a separate named float, not as an array. The list must have
        // kSampleCount names, since a shorter one would leave null names at the end.
        static const char* const kNames[LightFalloff::kSampleCount] = {
            "m_Table[0]", "m_Table[1]", "m_Table[2]", "m_Table[3]",  "m_Table[4]",  "m_Table[5]", "m_Table[6]",
            "m_Table[7]", "m_Table[8]", "m_Table[9]", "m_Table[10]", "m_Table[11]", "m_Table[12]"};
        for (int i = 0; i < LightFalloff::kSampleCount; ++i)
            transfer.Transfer(table[i], kNames[i]);
    }
};

// The byte is stored as a bool and comes back as exactly 0 or 1, so a flag of 5 becomes 1. The
// Align call pads after the single byte, and leaving it out would shift every later field.
template <class TransferFunction>
void TransferFlag(TransferFunction& transfer, uint8_t& flag, const char* name)
{
    bool value = flag != 0;
    transfer.Transfer(value, name);
    flag = value ? 1 : 0;
    transfer.Align();
}
} // namespace

PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Light)

template <class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    // The version conversions below are limited to type tree reads.
    constexpr bool kTypeTreeRead = std::is_same_v<TransferFunction, TypeTreeReadTransfer>;
    constexpr bool kRemap = std::is_same_v<TransferFunction, ReferenceRemapTransfer>;
    // Holders of the old record (culled lists, clones) keep what they took.
    if constexpr (kRemap)
    {
        // A remap that only visits references changes nothing, so the record can stay shared.
        if (transfer.GetWriteBack())
            MakeSharedDataUnique();
    }
    else if (transfer.IsReading())
        MakeSharedDataUnique();

    Super::Transfer(transfer);
    transfer.SetVersion(8);
    // Bound only after MakeSharedDataUnique, which may replace m_SharedData; an earlier reference
    // could point to the record that others still hold.
    SharedLightData& d = *m_SharedData;
    transfer.Transfer(d.m_Type, "m_Type");
    transfer.Transfer(d.m_Color, "m_Color");
    transfer.Transfer(d.m_Intensity, "m_Intensity");
    transfer.Transfer(d.m_Range, "m_Range");
    transfer.Transfer(d.m_SpotAngle, "m_SpotAngle");
    // Up to version 2 the cookie size is not read but derived from the spot angle, which must
    // therefore be transferred first: an angle of 30 gives 60.
    if (kTypeTreeRead && transfer.IsVersionSmallerOrEqual(2))
        d.m_CookieSize = 2.0f * d.m_SpotAngle;
    else
        transfer.Transfer(d.m_CookieSize, "m_CookieSize");
    ShadowSettingsTransfer shadows{d.m_Shadows};
    transfer.Transfer(shadows, "m_Shadows");
    transfer.Transfer(d.m_Cookie, "m_Cookie");
    TransferFlag(transfer, d.m_DrawHalo, "m_DrawHalo");
    BakingOutputTransfer baking{d.m_BakingOutput};
    transfer.Transfer(baking, "m_BakingOutput");
    if constexpr (kTypeTreeRead)
    {
        // Up to version 6 the baking output is rebuilt from one flag. If m_ActuallyLightmapped is
        // not stored, the flag comes from whether lightmappingMask is nonzero.
        if (transfer.IsVersionSmallerOrEqual(6))
        {
            bool lightmapped = d.m_BakingOutput.lightmappingMask != 0;
            if (transfer.HasStoredField("m_ActuallyLightmapped"))
                transfer.Transfer(lightmapped, "m_ActuallyLightmapped");
            d.m_BakingOutput.probeOcclusionLightIndex = -1;
            d.m_BakingOutput.occlusionMaskChannel = -1;
            d.m_BakingOutput.lightmappingMask = lightmapped ? 0x20002 : 0;
        }
    }
    // The member is a PPtr<Object>, so the stored type name has to be given explicitly.
    transfer.TransferWithTypeString(m_Flare, "m_Flare", "PPtr<Flare>");
    transfer.Transfer(d.m_RenderMode, "m_RenderMode");
    LightCullingMaskTransfer cullingMask{d.m_CullingMask};
    transfer.Transfer(cullingMask, "m_CullingMask");
    transfer.Transfer(d.m_Lightmapping, "m_Lightmapping");
    transfer.Transfer(d.m_AreaSize, "m_AreaSize");
    transfer.Transfer(d.m_BounceIntensity, "m_BounceIntensity");
    FalloffTableTransfer falloff{d.m_Falloff.m_Table};
    transfer.Transfer(falloff, "m_FalloffTable");
    // Remapping leaves the samples alone, so the table is resolved only for the other transfers,
    // and only after the samples are in place.
    if constexpr (!kRemap)
    {
        if (LightRegistry* registry = GetLightRegistry())
            d.m_Falloff.SetTable(registry->GetFalloffTable(d.m_Falloff.m_Table));
        // The registry answers null for a default description, and that case ends here.
        if (d.m_Falloff.GetTable() == nullptr)
            d.m_Falloff.ResetToDefault();
    }
    transfer.Transfer(d.m_ColorTemperature, "m_ColorTemperature");
    TransferFlag(transfer, d.m_UseColorTemperature, "m_UseColorTemperature");

    if constexpr (kTypeTreeRead)
    {
        // Up to version 5 the intensity is doubled, so 0.5 becomes 1, and in color space 1 the
        // doubled value is then converted to gamma. The conversions add up: a version 2 light
        // passes through all those in this function.
        if (transfer.IsVersionSmallerOrEqual(5))
        {
            const float doubled = 2.0f * d.m_Intensity;
            d.m_Intensity = GetActiveColorSpace() == 1 ? LinearToGammaSpace(doubled) : doubled;
        }
        // Overwrites whatever the two transfers above left, so lights up to version 7 load with
        // the temperature switched off.
        if (transfer.IsVersionSmallerOrEqual(7))
        {
            d.m_ColorTemperature = 6570.0f;
            d.m_UseColorTemperature = 0;
        }
    }
}
