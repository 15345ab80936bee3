/*
 * Keeps a billboard's shape in a reference-counted block that render nodes may hold as well.
 * SetShape always builds a new block, while PostLoad does so only when the loaded one is shared.
 * Both finish in Validate, so that index data which doesn't fit the vertices is emptied before the
 * asset is drawn.
 */
#include "Runtime/Cameras/Renderers/BillboardAsset.h"

#include "Runtime/Cameras/Renderers/BillboardAssetTransfer.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(BillboardAsset, 226);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(BillboardAsset)

BillboardAsset::BillboardAsset(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Data(PLIMO_NEW(BillboardRenderData, label)(label))
{
}

BillboardAsset::~BillboardAsset()
{
    m_Data->Release();
}

void BillboardAsset::Validate()
{
    BillboardRenderData& data = *m_Data;
    // Three indices make a triangle, so 7 indices fail; with 4 vertices, an index of 4 fails the
    // loop below.
    bool valid = data.indices.size() % 3 == 0;
    for (const uint16_t index : data.indices)
        valid = valid && index < data.vertices.size();
    if (valid)
        return;
    LogReport(kLogModeWarning, GetInstanceID(),
              "Billboard asset %s has indices outside its %u vertices; it draws nothing.", GetName(),
              unsigned(data.vertices.size()));
    // Only the triangles go: size, images and vertices stay, so the local bounds are unchanged.
    data.indices.clear();
}

void BillboardAsset::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    // A count of 1 is the asset's own reference, and the loaded values can then stay where they
    // are.
    if (m_Data->GetRefCount() > 1)
    {
        // Render nodes hold the old block: the read values move into a block of their own.
        BillboardRenderData* fresh = PLIMO_NEW(BillboardRenderData, GetMemoryLabel())(GetMemoryLabel());
        fresh->width = m_Data->width;
        fresh->height = m_Data->height;
        fresh->bottom = m_Data->bottom;
        fresh->imageTexCoords = m_Data->imageTexCoords;
        fresh->vertices = m_Data->vertices;
        fresh->indices = m_Data->indices;
        m_Data->Release();
        m_Data = fresh;
    }
    // Comes after the swap, so that clearing the indices touches the asset's own block and not one
    // that nodes hold.
    Validate();
}

void BillboardAsset::SetShape(float width, float height, float bottom, const Vector4f* images,
                              size_t imageCount, const Vector2f* vertices, size_t vertexCount,
                              const uint16_t* indices, size_t indexCount)
{
    BillboardRenderData* fresh = PLIMO_NEW(BillboardRenderData, GetMemoryLabel())(GetMemoryLabel());
    fresh->width = width;
    fresh->height = height;
    fresh->bottom = bottom;
    fresh->imageTexCoords.assign(images, images + imageCount);
    fresh->vertices.assign(vertices, vertices + vertexCount);
    fresh->indices.assign(indices, indices + indexCount);
    // The inputs are copied before this release, so they may even point into the old block's
    // arrays.
    m_Data->Release();
    m_Data = fresh;
    Validate();
}

BillboardRenderData* BillboardAssetAcquireData(const BillboardAsset& asset)
{
    return BillboardAssetAcquireData(asset.GetRenderData());
}

AABB BillboardAssetLocalBounds(const BillboardAsset& asset)
{
    return BillboardAssetLocalBounds(asset.GetRenderData());
}
