/*
 * Lists the stored fields of the archive, material and texture classes, so one template serves
 * reading, writing and other visitors. Each Transfer first lets its base class handle its own
 * fields, then passes its members with their stored names. Names, order and Align calls together
 * form the layout, so changing one of them affects data already saved. Repairs of old or
 * out-of-range values happen in the same pass, right where the later fields need them or at the
 * end.
 */
#pragma once

#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Shaders/Materials/MaterialTransfer.h"
#include "Runtime/Textures/Base/TextureTransfer.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstancePackage.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

// The stored layouts of the procedural classes, for visitors beyond the registered back ends (the data
// writer fills them from descriptions).

template <class TransferFunction>
void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A pass that remaps object references stops here, so it neither visits nor dereferences the
    // package data.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_PackageData->assembly, "m_Assembly");
    transfer.Align();
}

template <class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsVersionSmallerOrEqual(2))
    {
        // Layouts up to version 2 hold one size for both sides: a stored 512 becomes 512 by 512.
        // Starting from m_Width gives the local a defined value before the visitor sees it.
        int32_t maximumSize = m_Width;
        transfer.Transfer(maximumSize, "m_MaximumSize");
        m_Width = m_Height = maximumSize;
    }
    else
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
    }
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    transfer.Align();
    transfer.Transfer(m_Textures, "m_Textures");
    transfer.Align();
    transfer.Transfer(m_Data.flags, "m_Flags");
    if (transfer.IsReading())
    {
        // Old data tells the loading behaviour by its lowest flag; a stored behaviour overrides it.
        m_Data.loadingBehavior = static_cast<int32_t>(m_Data.flags & kProceduralOldDefaultBehavior);
        // Both bits are dropped after reading. A saved "inputs changed" bit would otherwise make
        // LoadOutputsFromCache refuse the cache for a freshly loaded material. This must stay
        // before the m_LoadingBehavior transfer, which may replace the value derived above.
        m_Data.flags &= ~(kProceduralOldDefaultBehavior | kProceduralInputsChangedSinceLoad);
    }
    transfer.Transfer(m_Data.loadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Data.inputs, "m_Inputs");
    transfer.Align();
    transfer.Transfer(m_Data.prototypeName, "m_PrototypeName");
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_Data.hash, "m_Hash");
    // Runs last, once the fields above have been visited, and for every kind of visitor, not just
    // readers.
    AfterTransfer();
}

template <class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    transfer.Transfer(m_OutputInfo.textureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_OutputInfo.type, "Type");
    transfer.Transfer(m_OutputInfo.alphaSource, "AlphaSource");
    transfer.Transfer(m_OutputInfo.alphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_OutputInfo.alphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    transfer.Transfer(m_OutputInfo.alphaSourceIsInverted, "m_AlphaSourceIsInverted");
    transfer.Align();
    transfer.Transfer(m_OutputInfo.mipmaps, "m_Mipmaps");
    transfer.Transfer(m_OutputInfo.format, "Format");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    transfer.Transfer(m_TextureParameters, "m_TextureParameters");
    // The member and its stored name differ; the stored name has to stay for existing data to
    // match.
    transfer.Transfer(m_UsageMode, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    // The unsigned cast catches negative values too: -1 becomes 4294967295, which is above the
    // limit, so it falls back to the compressed format.
    if (static_cast<uint32_t>(m_OutputInfo.format) > kProceduralOutputRAWNoAlpha)
        m_OutputInfo.format = kProceduralOutputCompressed;
}
