/*
 * Turns a texture's stored sampler settings into the state the device receives. MakeSamplerState
 * applies the limits to a separate state and leaves the stored settings alone, so once a global
 * limit is relaxed the next Apply brings the stored values back.
 */
#include "Runtime/Textures/Base/GLTextureSettings.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <algorithm>

namespace
{
// Changing these alone alters no existing sampler; a texture picks them up when its settings are
// next applied.
int32_t s_UserMinAniso = 1;
int32_t s_UserMaxAniso = 16;
} // namespace

int32_t GetUserMinAniso()
{
    return s_UserMinAniso;
}

int32_t GetUserMaxAniso()
{
    return s_UserMaxAniso;
}

void StoreGlobalAnisoLimits(int32_t minimum, int32_t maximum)
{
    s_UserMinAniso = minimum;
    s_UserMaxAniso = maximum;
    if (minimum <= 0)
        LogReport(kLogModeError, 0, "gUserMinAniso < 1");
    if (maximum > 16)
        LogReport(kLogModeError, 0, "gUserMaxAniso > 16");
}

void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapU = std::clamp(m_WrapU, 0, 3);
    m_WrapV = std::clamp(m_WrapV, 0, 3);
    m_WrapW = std::clamp(m_WrapW, 0, 3);
}

GfxTextureParams GLTextureSettings::MakeSamplerState(TextureDimension dimension, bool hasMipMap, int32_t colorSpace,
                                                     int32_t shadowMode, bool npot) const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GfxTextureParams state;
    state.dimension = dimension;
    // Clamped again here, because a wrap mode set at run time is stored unchecked.
    state.wrapU = std::clamp(m_WrapU, 0, 3);
    state.wrapV = std::clamp(m_WrapV, 0, 3);
    state.wrapW = std::clamp(m_WrapW, 0, 3);
    // Restricted non-power-of-two support samples 2D textures clamped only.
    if (npot && caps.npotSupport < 2 && dimension == kTexDim2D)
        state.wrapU = state.wrapV = state.wrapW = kTexWrapClamp;
    if (!caps.hasMirrorOnce)
    {
        for (int32_t* wrap : {&state.wrapU, &state.wrapV, &state.wrapW})
            if (*wrap == kTexWrapMirrorOnce)
                *wrap = kTexWrapMirror;
    }
    // Trilinear filtering blends between mip levels, so without mips bilinear does the same work.
    state.filterMode = m_FilterMode == kTexFilterTrilinear && !hasMipMap ? kTexFilterBilinear : m_FilterMode;
    // With limits of 9 and 16, level 1 becomes 9 and level 20 becomes 16, while level 0 and
    // nearest filtering get 1 whatever the minimum. The maximum is applied last, so it wins if the
    // limits cross.
    if (m_Aniso == 0 || m_FilterMode == kTexFilterNearest)
        state.anisoLevel = 1;
    else
        state.anisoLevel = std::min(std::max(m_Aniso, s_UserMinAniso), s_UserMaxAniso);
    state.mipBias = m_MipBias;
    state.hasMipMaps = hasMipMap;
    state.colorSpace = colorSpace;
    state.compareMode = shadowMode;
    return state;
}

void GLTextureSettings::Apply(GfxDevice& device, TextureID texture, TextureDimension dimension, bool hasMipMap,
                              int32_t colorSpace, int32_t shadowMode, bool npot) const
{
    device.SetTextureParams(texture, MakeSamplerState(dimension, hasMipMap, colorSpace, shadowMode, npot));
}
