/*
 * Moves a render texture's description through one routine for both reading and writing, after the
 * base texture's own fields.
 */
#pragma once

#include "Runtime/Textures/Base/TextureTransfer.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <type_traits>

// The description's stored fields; only three flag bits are stored, the others are kept as they are.
template <class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A reference remap stops after the base class, as the fields below hold numbers and settings,
    // not object references.
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        transfer.Transfer(m_Desc.width, "m_Width");
        transfer.Transfer(m_Desc.height, "m_Height");
        transfer.Transfer(m_Desc.antiAliasing, "m_AntiAliasing");
        transfer.Transfer(m_Desc.depthFormat, "m_DepthFormat");
        transfer.Transfer(m_Desc.colorFormat, "m_ColorFormat");
        const uint32_t bits[3] = {kRTFlagMipMap, kRTFlagGenerateMips, kRTFlagSRGB};
        const char* names[3] = {"m_MipMap", "m_GenerateMips", "m_SRGB"};
        for (int i = 0; i < 3; ++i)
        {
            // A bit cannot be passed by reference, so it travels as a bool. Reading m_SRGB as
            // false turns flags 0x86 into 0x82.
            bool value = (m_Desc.flags & bits[i]) != 0;
            transfer.Transfer(value, names[i]);
            if (transfer.IsReading())
                m_Desc.flags = value ? (m_Desc.flags | bits[i]) : (m_Desc.flags & ~bits[i]);
        }
        // Pads after the three bools; the settings are stored behind this padding.
        transfer.Align();
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_Desc.dimension, "m_Dimension");
        transfer.Transfer(m_Desc.volumeDepth, "m_VolumeDepth");
    }
}
