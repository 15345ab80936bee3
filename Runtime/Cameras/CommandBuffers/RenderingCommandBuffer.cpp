/*
 * Manages the lifetime of a recorded command buffer and the resources it refers to. Create makes
 * an empty buffer, Clone fills a new one from an existing recording, and the destructor gives back
 * what the buffer still holds.
 */
#include "Runtime/Cameras/CommandBuffers/RenderingCommandBuffer.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

// A null name is stored as an empty string, so GetName does not return null.
RenderingCommandBuffer::RenderingCommandBuffer(MemLabelIdentifier label, const char* name)
    : ThreadSharedObject(label), stream(label), propertyBlocks(label), acquiredMaterials(label),
      ownTemporaries(label), m_Name(name != nullptr ? name : "", label)
{
}

RenderingCommandBuffer::~RenderingCommandBuffer()
{
    for (ShaderPropertySheet* sheet : propertyBlocks)
        if (sheet != nullptr)
            sheet->Release();
    // A buffer detached before its owner's render ended still holds what its last replay took.
    for (SharedMaterialData* data : acquiredMaterials)
        data->Release();
    // Temporaries belong to the pool and go back to it instead of being destroyed here. Without a
    // pool this step is skipped.
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        for (const TempRTPair& pair : ownTemporaries)
            if (pair.texture != nullptr)
                pool->ReleaseTempBuffer(pair.texture);
}

RenderingCommandBuffer* RenderingCommandBuffer::Create(MemLabelIdentifier label, const char* name)
{
    return PLIMO_NEW(RenderingCommandBuffer, label)(label, name);
}

RenderingCommandBuffer* RenderingCommandBuffer::Clone() const
{
    RenderingCommandBuffer* copy = Create(GetMemoryLabel(), m_Name.c_str());
    copy->stream = stream;
    // Describes the commands in the stream, so the two have to be copied together.
    copy->nodeDrawCount = nodeDrawCount;
    copy->propertyBlocks = propertyBlocks;
    // Copying the array copies just the pointers. Each sheet needs one more reference to balance
    // the Release in the copy's destructor; null entries are allowed and skipped in both places.
    for (ShaderPropertySheet* sheet : copy->propertyBlocks)
        if (sheet != nullptr)
            sheet->AddRef();
    copy->acquiredMaterials = acquiredMaterials;
    copy->ownTemporaries = ownTemporaries;
    copy->activeTempRTs = activeTempRTs;
    return copy;
}
