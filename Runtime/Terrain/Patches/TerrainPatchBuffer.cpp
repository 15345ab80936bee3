#include "Runtime/Terrain/Patches/TerrainPatchBuffer.h"

#include "Runtime/Core/Memory/MemoryManager.h"

TerrainPatchBuffer* TerrainPatchBuffer::Create(size_t bytes, MemLabelIdentifier label)
{
    return PLIMO_NEW(TerrainPatchBuffer, label)(bytes, label);
}

bool TerrainPatchBuffer::Release()
{
    if (m_Refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return true;
    const MemLabelIdentifier label = m_Label;
    PLIMO_DELETE(this, label);
    return false;
}
