#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class BillboardRenderData;
class GfxDevice;
class ShaderPropertySheet;
struct BatchRun;
struct RenderNodeQueue;
struct ShaderKeywordSet;

// What a billboard render node carries: its asset's render data (one reference held) and the renderer's
// four instance floats, of which x and y must be positive for it to be drawn.
struct BillboardNodeData
{
    BillboardRenderData* data;
    float instance[4];
};

// Billboard vertex: the instance's world position, the asset vertex, the instance floats.
struct BillboardVertex
{
    Vector3f position;
    float assetVertex[2];
    float instance[4];
};
static_assert(sizeof(BillboardVertex) == 36, "billboard vertices are 36 bytes");

// More instances than this per run would need indices past 16 bits.
uint32_t GetBillboardRunLimit(uint32_t assetVertexCount);
// Instances of a run below 512 fill it in one job, larger ones in n / 512 jobs.
uint32_t GetBillboardJobCount(uint32_t instanceCount);

// The per-camera values that turn billboards towards the view: normal, tangent and (position, view
// angle) into the device's built-in vectors, and the face-camera-position keyword. Gives the angle.
float SetBillboardCameraParams(ShaderKeywordSet& keywords, GfxDevice& device, bool faceCameraPosition,
                               const Matrix4x4f& worldToCamera, const Vector3f& cameraPosition);

// Sets the values for another view (a light's, while it renders shadows) and puts the camera's back when
// it ends.
class BillboardCameraParamsScope
{
public:
    BillboardCameraParamsScope(ShaderKeywordSet& keywords, GfxDevice& device, bool faceCameraPosition,
                               const Matrix4x4f& worldToCamera, const Vector3f& cameraPosition);
    ~BillboardCameraParamsScope();
    BillboardCameraParamsScope(const BillboardCameraParamsScope&) = delete;
    BillboardCameraParamsScope& operator=(const BillboardCameraParamsScope&) = delete;

private:
    ShaderKeywordSet& m_Keywords;
    GfxDevice& m_Device;
    bool m_KeywordWasOn;
    float m_Saved[3][4];
};

void SetBillboardAssetProperties(ShaderPropertySheet& sheet, const BillboardRenderData& data);

// Node callbacks of billboard render nodes.
void DrawBillboardNode(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask, int subMeshIndex);
void DrawBillboardNodes(RenderNodeQueue& queue, const BatchRun& batch, uint32_t channelMask);
void ReleaseBillboardNode(RenderNodeQueue& queue, int nodeIndex);
