/*
 * Moves lightmap settings to and from their stored form, one Transfer template per type, so the
 * same field lists serve whichever back end is passed in. LightmapSettings::Transfer handles the
 * whole object and reaches the nested types through the transfer object. The fields of the present
 * form are transferred first; the blocks after them upgrade older versions and are compiled for
 * TypeTreeReadTransfer alone. A read also touches the shared render record and the renderer
 * lookup, so the order of steps in that method matters.
 */
#pragma once

#include "Runtime/Lighting/Probes/LightProbes.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <type_traits>

// The lightmap settings' stored form, for the engine's back ends and the tools' record readers.

namespace lightmap_settings_transfer
{
// Tested with if constexpr, so the upgrade branches are not instantiated for other back ends,
// which need not offer what those branches call.
template <class TransferFunction>
constexpr bool IsTypeTreeRead()
{
    return std::is_same_v<TransferFunction, TypeTreeReadTransfer>;
}

// The stored "EnlightenSceneMapping": its five stored lists.
struct StoredSceneMapping
{
    DECLARE_SERIALIZE_TYPE("EnlightenSceneMapping")
    EnlightenSceneMapping& mapping;

    // Works through a reference, so a read fills the live mapping directly. m_SceneRanges and
    // m_RendererLookup are left out of the stored form; the caller rebuilds the lookup after a
    // read.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(mapping.m_Renderers, "m_Renderers");
        transfer.Align();
        transfer.Transfer(mapping.m_Systems, "m_Systems");
        transfer.Align();
        transfer.Transfer(mapping.m_Probesets, "m_Probesets");
        transfer.Align();
        transfer.Transfer(mapping.m_SystemAtlases, "m_SystemAtlases");
        transfer.Align();
        transfer.Transfer(mapping.m_TerrainChunks, "m_TerrainChunks");
        transfer.Align();
    }
};
} // namespace lightmap_settings_transfer

template <class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_DirLightmap, "m_DirLightmap");
    transfer.Transfer(m_ShadowMask, "m_ShadowMask");
    // Version 1 kept this texture as m_IndirectLightmap, so it lands in m_DirLightmap.
    if constexpr (lightmap_settings_transfer::IsTypeTreeRead<TransferFunction>())
        if (transfer.IsVersionSmallerOrEqual(1))
            transfer.Transfer(m_DirLightmap, "m_IndirectLightmap");
}

template <class TransferFunction>
void GISettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
    // Mode 1 means nothing without baked lightmaps: it is stored as 0.
    uint32_t mode = m_EnvironmentLightingMode;
    // The correction is made on a local copy, so writing leaves the live setting alone: mode 1
    // with baked lightmaps off stores 0 while m_EnvironmentLightingMode stays 1.
    if (transfer.IsWriting() && mode == 1 && !m_EnableBakedLightmaps)
        mode = 0;
    transfer.Transfer(mode, "m_EnvironmentLightingMode");
    if (transfer.IsReading())
        m_EnvironmentLightingMode = mode;
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    transfer.Align();
    if constexpr (lightmap_settings_transfer::IsTypeTreeRead<TransferFunction>())
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // The old flag is inverted: a stored false gives mode 1, a stored true gives 0. A
            // missing field gives 0 too, which is why DidReadLastField is asked right after the
            // transfer.
            bool dynamicEnvironment = true;
            transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
            m_EnvironmentLightingMode = transfer.DidReadLastField() && !dynamicEnvironment ? 1u : 0u;
        }
}

template <class TransferFunction>
void EnlightenRendererInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderer, "renderer");
    transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem");
    transfer.Transfer(systemId, "systemId");
    transfer.Transfer(instanceHash, "instanceHash");
}

template <class TransferFunction>
void EnlightenSystemInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(rendererIndex, "rendererIndex");
    transfer.Transfer(rendererSize, "rendererSize");
    transfer.Transfer(atlasIndex, "atlasIndex");
    transfer.Transfer(atlasOffsetX, "atlasOffsetX");
    transfer.Transfer(atlasOffsetY, "atlasOffsetY");
    transfer.Transfer(inputSystemHash, "inputSystemHash");
    transfer.Transfer(radiositySystemHash, "radiositySystemHash");
}

template <class TransferFunction>
void EnlightenSystemAtlasInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(atlasSize, "atlasSize");
    transfer.Transfer(atlasHash, "atlasHash");
    transfer.Transfer(firstSystemId, "firstSystemId");
}

template <class TransferFunction>
void EnlightenTerrainChunksInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstSystemId, "firstSystemId");
    transfer.Transfer(numChunksInX, "numChunksInX");
    transfer.Transfer(numChunksInY, "numChunksInY");
}

template <class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    // The manager base stores nothing.
    transfer.SetVersion(11);
    // m_LightmapsMode lives in the shared record, which a frame may still hold. Splitting the
    // record off before the read keeps that frame's mode unchanged. It must also happen before the
    // reference to the mode is taken further down, since the record may be replaced here.
    if (transfer.IsReading())
        MakeSharedDataUnique();
    lightmap_settings_transfer::StoredSceneMapping mapping{m_EnlightenSceneMapping};
    transfer.Transfer(mapping, "m_EnlightenSceneMapping");
    // The lookup holds indices into m_Renderers and is not stored, so it would be stale until
    // rebuilt from the list just read.
    if (transfer.IsReading())
        m_EnlightenSceneMapping.RebuildRendererLookup();
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Align();
    transfer.Transfer(m_SharedData->m_LightmapsMode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_UseShadowmask, "m_UseShadowmask");

    if constexpr (lightmap_settings_transfer::IsTypeTreeRead<TransferFunction>())
    {
        int32_t& mode = m_SharedData->m_LightmapsMode;
        // The version tests are cumulative, so an old file passes through several steps in order:
        // version 1 meets every one of them, version 9 just the last two.
        if (transfer.IsVersionSmallerOrEqual(3))
            mode = 1;
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            m_GISettings.m_EnableBakedLightmaps = true;
            m_GISettings.m_EnableRealtimeLightmaps = false;
        }
        // A mode of 2 or more falls back to 1 here, while a stored 0 stays 0.
        if (transfer.IsVersionSmallerOrEqual(8) && mode >= 2)
            mode = 1;
        if (transfer.IsVersionSmallerOrEqual(9))
        {
            // The integer mode turns into a flag: 2 gives true, 0 gives false.
            int32_t shadowMaskMode = 0;
            transfer.Transfer(shadowMaskMode, "m_ShadowMaskMode");
            m_UseShadowmask = shadowMaskMode > 0;
        }
        if (transfer.IsVersionSmallerOrEqual(10))
        {
            // This name differs from m_UseShadowmask by its capital M, so it is a separate stored
            // field. It is read last and replaces the result of the step above, but not when the
            // file lacks it.
            bool useShadowMask = m_UseShadowmask;
            transfer.Transfer(useShadowMask, "m_UseShadowMask");
            if (transfer.DidReadLastField())
                m_UseShadowmask = useShadowMask;
        }
    }
}
