/*
 * Packs a renderer's draw settings into a few words and manages its counted reference to the
 * property overrides. Flags, sorting group and lightmap indices are narrow fields, so input is
 * masked or range-checked before it is stored. The property sheet can be shared with render nodes,
 * so a write goes through WritableCustomProperties, which first makes the sheet this renderer's
 * own.
 */
#include "Runtime/Cameras/Renderers/BaseRenderer.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <cmath>

// Type 10 starts as 10 + 64 + 256 + 1024 = 1354: casting and receiving shadows, motion vector mode
// 1, not yet visible.
BaseRenderer::BaseRenderer(uint32_t rendererType)
    : m_RendererFlags((rendererType & kTypeMask) | 1u << kCastShadowsShift | kReceiveShadowsBit |
              1u << kMotionVectorsShift)
{
    m_TransformInfo.worldMatrix.SetIdentity();
    m_TransformInfo.previousWorldMatrix.SetIdentity();
}

BaseRenderer::~BaseRenderer()
{
    ReleaseCustomProperties();
}

void BaseRenderer::PrepareForCamera()
{
    const uint32_t type = GetRendererType();
    // The type indexes the callback table below, so types without an entry must leave here.
    if (type >= kRendererTypeCallbackCount)
        return;
    auto& callbacks = EngineCallbackHub::Get().prepareRenderersForCamera[type];
    if (callbacks.GetCount() == 0)
        return;
    Camera* camera = GetCameraRenderList().GetCurrentCamera();
    Matrix4x4f worldToCamera;
    if (camera != nullptr)
        worldToCamera = camera->GetWorldToCameraMatrix();
    else
        worldToCamera.SetIdentity();
    BaseRenderer* const renderers[1] = {this};
    callbacks.Invoke(renderers, 1, camera, worldToCamera);
}

uint32_t BaseRenderer::GetSortingGroupIndex(uint32_t) const
{
    return m_SortingGroup >> 12;
}

void BaseRenderer::SetSortingGroupIndex(uint32_t index, uint32_t)
{
    // Index 3 with order 5 gives 0x3005; index 0x100003 loses its top bit and also stores 3.
    m_SortingGroup = (index & kNoSortingGroup) << 12 | (m_SortingGroup & 0xFFFu);
}

void BaseRenderer::SetSortingGroupOrder(uint32_t order)
{
    m_SortingGroup = (m_SortingGroup & ~0xFFFu) | (order & 0xFFFu);
}

void BaseRenderer::SetSortingData(uint64_t data)
{
    // Undoes GetSortingData: 0x0000300580008000 splits into key 0x80008000 and group word 0x3005.
    m_SortingKey = uint32_t(data);
    m_SortingGroup = uint32_t(data >> 32);
}

void BaseRenderer::SetLightmapIndex(int index, int which)
{
    uint16_t stored = 0xFFFF;
    if (index >= 0 && index <= 0xFFFF)
        stored = uint16_t(index);
    else if (index != -1)
        LogReport(kLogModeError, GetLogContext(), "Lightmap index must be less than %d", 0xFFFF);
    (which == 0 ? m_LightmapIndex : m_LightmapIndexDynamic) = stored;
}

void BaseRenderer::SetLightmapST(const Vector4f& scaleOffset, int which)
{
    (which == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic) = scaleOffset;
}

ShaderPropertySheet& BaseRenderer::WritableCustomProperties(MemLabelIdentifier label)
{
    if (m_CustomProperties == nullptr)
        m_CustomProperties = PLIMO_NEW(ShaderPropertySheet, label)(label);
    else if (m_CustomProperties->GetRefCount() > 1)
    {
        // A render node still draws with the shared sheet: it keeps the values it copied.
        ShaderPropertySheet* clone = PLIMO_NEW(ShaderPropertySheet, label)(*m_CustomProperties, label);
        // Dropped only after the copy: until then this reference keeps the source sheet alive,
        // even if the other holders release theirs.
        m_CustomProperties->Release();
        m_CustomProperties = clone;
    }
    return *m_CustomProperties;
}

void BaseRenderer::ReleaseCustomProperties()
{
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
    // Null makes a second call harmless: a derived destructor may release first, and the base
    // destructor calls this again.
    m_CustomProperties = nullptr;
}

bool IsFiniteAABB(const AABB& bounds)
{
    const float values[6] = {bounds.m_Center.x, bounds.m_Center.y, bounds.m_Center.z,
                             bounds.m_Extent.x, bounds.m_Extent.y, bounds.m_Extent.z};
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}
