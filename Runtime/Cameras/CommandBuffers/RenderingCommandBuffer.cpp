#include "Runtime/Cameras/CommandBuffers/RenderingCommandBuffer.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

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
}

RenderingCommandBuffer* RenderingCommandBuffer::Create(MemLabelIdentifier label, const char* name)
{
    return PLIMO_NEW(RenderingCommandBuffer, label)(label, name);
}

RenderingCommandBuffer* RenderingCommandBuffer::Clone() const
{
    RenderingCommandBuffer* copy = Create(GetMemoryLabel(), m_Name.c_str());
    copy->stream = stream;
    copy->nodeDrawCount = nodeDrawCount;
    copy->propertyBlocks = propertyBlocks;
    for (ShaderPropertySheet* sheet : copy->propertyBlocks)
        if (sheet != nullptr)
            sheet->AddRef();
    copy->acquiredMaterials = acquiredMaterials;
    copy->ownTemporaries = ownTemporaries;
    copy->activeTempRTs = activeTempRTs;
    return copy;
}
