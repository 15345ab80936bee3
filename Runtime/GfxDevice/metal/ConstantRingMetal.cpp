/*
 * Hands out constant-buffer blocks by moving a write position through a chunk from the scratch
 * pool. A block is built with NextBlock, AddSlot per buffer, FinishBlock, then writes and
 * BindSlot. Table offsets are relative to the write position, so a block can be moved by copying
 * its bytes. After a failed allocation the CPU base is null, which callers must check before
 * writing.
 */
#include "Runtime/GfxDevice/metal/ConstantRingMetal.h"

#include "Platform/Metal/MetalResources.h"

#include <cstring>

namespace
{
// Works for units that are not powers of two as well: 65 with unit 64 gives 128, and 0 stays 0.
uint32_t RoundUp(uint32_t value, uint32_t unit)
{
    return (value + unit - 1) / unit * unit;
}
} // namespace

MetalConstantRing::MetalConstantRing()
{
    ClearTable();
    std::memset(m_SavedTable, 0, sizeof(m_SavedTable));
}

MetalConstantRing::~MetalConstantRing()
{
    Shutdown();
}

void MetalConstantRing::ClearTable()
{
    std::memset(m_Table, 0, sizeof(m_Table));
    m_PendingSize = 0;
}

void MetalConstantRing::Allocate(uint32_t size)
{
    mtl::Clear(m_Buffer);
    m_CpuBase = nullptr;
    m_WritePosition = 0;
    if (m_Pool == nullptr)
        return;
    // Even a size of 0 asks for one whole unit, and the 512 from Begin becomes 256 KiB.
    const uint32_t request = RoundUp(size != 0 ? size : 1, kBlockUnit);
    if (m_Pool->Allocate(request, &m_Allocation, 64) == nullptr)
    {
        m_Allocation = MetalScratchAllocation();
        return;
    }
    m_Buffer = mtl::Retain(m_Allocation.buffer);
    m_BaseOffset = m_Allocation.offset;
    m_CpuBase = m_Allocation.contents + m_Allocation.offset;
}

void MetalConstantRing::Begin()
{
    Allocate(512);
    ClearTable();
}

void MetalConstantRing::NextBlock()
{
    m_WritePosition += m_PendingSize;
    ClearTable();
}

void MetalConstantRing::AddSlot(int stage, uint32_t size, int slot)
{
    m_Table[stage][slot] = static_cast<int32_t>(m_PendingSize);
    m_PendingSize += RoundUp(size, 64);
}

void MetalConstantRing::FinishBlock()
{
    m_PendingSize = RoundUp(m_PendingSize, 64);
    // Added in 64 bits so the sum cannot wrap. A new chunk resets the write position but leaves
    // the table valid; values must be written only after this, since the base may change.
    if (m_CpuBase == nullptr || m_Allocation.size < uint64_t(m_WritePosition) + m_PendingSize)
        Allocate(m_PendingSize);
}

void MetalConstantRing::BindSlot(int stage, int slot, BindFunc bind, void* userData) const
{
    bind(userData, stage, m_Buffer,
         m_BaseOffset + m_WritePosition + static_cast<uint32_t>(m_Table[stage][slot]), slot);
}

void MetalConstantRing::AppendCopyOf(const uint8_t* source, uint32_t size)
{
    // The copy goes right after the current block; when that does not fit, it starts a new block (the old
    // one stays valid in its chunk until its frame completes).
    if (m_CpuBase != nullptr && m_Allocation.size >= uint64_t(m_WritePosition) + m_PendingSize + size)
    {
        std::memcpy(m_CpuBase + m_WritePosition + m_PendingSize, source, size);
        m_WritePosition += m_PendingSize;
        return;
    }
    Allocate(size);
    if (m_CpuBase != nullptr)
        std::memcpy(m_CpuBase, source, size);
}

void MetalConstantRing::CopyBlockForward()
{
    if (m_PendingSize == 0 || m_CpuBase == nullptr)
        return;
    AppendCopyOf(m_CpuBase + m_WritePosition, m_PendingSize);
}

void MetalConstantRing::SaveBlock()
{
    m_SavedCpuBase = m_CpuBase;
    m_SavedWritePosition = m_WritePosition;
    std::memcpy(m_SavedTable, m_Table, sizeof(m_Table));
    m_SavedPendingSize = m_PendingSize;
}

void MetalConstantRing::RestoreBlock()
{
    // The foreign draw moved the ring on: the next draw starts from a copy of the saved block.
    if (m_SavedCpuBase != nullptr && m_SavedPendingSize != 0)
        AppendCopyOf(m_SavedCpuBase + m_SavedWritePosition, m_SavedPendingSize);
    else
        m_WritePosition += m_PendingSize;
    // Restored only now, because AppendCopyOf needs the foreign block's pending size to find the
    // free space behind it.
    std::memcpy(m_Table, m_SavedTable, sizeof(m_Table));
    m_PendingSize = m_SavedPendingSize;
}

void MetalConstantRing::Release()
{
    mtl::Clear(m_Buffer);
    m_CpuBase = nullptr;
    m_WritePosition = 0;
    m_Allocation = MetalScratchAllocation();
}

void MetalConstantRing::Shutdown()
{
    Release();
    ClearTable();
    m_Pool = nullptr;
}
