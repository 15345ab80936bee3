#pragma once

#include "Runtime/GfxDevice/metal/ScratchBufferMetal.h"

#include <cstdint>

namespace mtl
{
class Buffer;
} // namespace mtl

// Per-draw blocks of constant-buffer contents in the device's scratch pool: each draw reserves its
// programs' buffers at 64-byte aligned offsets per stage and slot, writes the values there and binds the
// slots at those offsets. Blocks come from the pool in 256 KiB units.
class MetalConstantRing
{
public:
    enum
    {
        kStageCount = 6,
        kSlotCount = 31,
        kBlockUnit = 0x40000,
    };

    // A stage's buffer binding: (stage 1 vertex, 2 fragment, else compute), buffer, offset, slot.
    typedef void (*BindFunc)(void* userData, int stage, mtl::Buffer* buffer, uint32_t offset, int slot);

    MetalConstantRing();
    ~MetalConstantRing();
    MetalConstantRing(const MetalConstantRing&) = delete;
    MetalConstantRing& operator=(const MetalConstantRing&) = delete;

    void SetScratchBuffer(MetalScratchBuffer* pool) { m_Pool = pool; }
    void Begin();
    void NextBlock();
    void AddSlot(int stage, uint32_t size, int slot);
    void FinishBlock();
    void BindSlot(int stage, int slot, BindFunc bind, void* userData) const;
    void CopyBlockForward();
    void SaveBlock();
    void RestoreBlock();
    void Release();
    void Shutdown();

    // Where the values of (stage, slot) go in the current block.
    uint8_t* GetSlotData(int stage, int slot) const
    {
        return m_CpuBase + m_WritePosition + m_Table[stage][slot];
    }
    uint8_t* GetCpuBase() const { return m_CpuBase; }
    uint32_t GetWritePosition() const { return m_WritePosition; }
    uint32_t GetBaseOffset() const { return m_BaseOffset; }
    uint32_t GetPendingSize() const { return m_PendingSize; }
    int32_t GetSlotOffset(int stage, int slot) const { return m_Table[stage][slot]; }
    mtl::Buffer* GetBuffer() const { return m_Buffer; }
    uint32_t GetBlockSize() const { return m_Allocation.size; }

private:
    void Allocate(uint32_t size);
    void ClearTable();
    void AppendCopyOf(const uint8_t* source, uint32_t size);

    mtl::Buffer* m_Buffer = nullptr;
    uint32_t m_BaseOffset = 0;
    uint8_t* m_CpuBase = nullptr;
    uint8_t* m_SavedCpuBase = nullptr;
    uint32_t m_WritePosition = 0;
    uint32_t m_SavedWritePosition = 0;
    int32_t m_Table[kStageCount][kSlotCount];
    int32_t m_SavedTable[kStageCount][kSlotCount];
    uint32_t m_SavedPendingSize = 0;
    uint32_t m_PendingSize = 0;
    MetalScratchAllocation m_Allocation;
    MetalScratchBuffer* m_Pool = nullptr;
};
