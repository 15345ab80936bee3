/*
 * Keeps the memory region behind a Metal buffer and decides when a write must move it. CPU writes
 * go through BeginWrite and EndWrite, with WriteData wrapping the pair. BeginWrite compares the
 * frame of last use with the last completed one and may take a new region from the buffer's pool;
 * EndWrite stamps the current frame for the next such test. Buffer, contents and offset change
 * together when a region is taken, so addresses from before a write may be stale after it.
 */
#include "Runtime/GfxDevice/metal/BufferMetal.h"

#include "Platform/Metal/MetalCommands.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalFrames.h"
#include "Runtime/GfxDevice/metal/ScratchBufferMetal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Compute kinds among the buffer flags, and those that keep a counter.
const uint32_t kComputeKindFlags = 0x7C;
const uint32_t kCounterFlags = kGfxBufferFlagAppend | kGfxBufferFlagCounter;
} // namespace

// No pool is made here, so BeginWrite writes in place and WriteData returns without writing. The
// contents pointer is the start of the whole Metal buffer; GetRegionContents adds the offset.
BufferMetal::BufferMetal(const GfxBufferDesc& desc, mtl::Buffer* buffer, uint32_t offset)
    : GfxBuffer(desc), m_Buffer(mtl::Retain(buffer)), m_Offset(offset)
{
    m_Contents = buffer != nullptr ? static_cast<uint8_t*>(buffer->contents()) : nullptr;
    m_RegionSize = uint32_t(desc.size);
}

BufferMetal::BufferMetal(GfxDeviceMetal& device, const GfxBufferDesc& desc, const void* initialData)
    : GfxBuffer(desc), m_Device(&device), m_OwnsPool(true)
{
    size_t size = desc.size;
    if (size == 0)
    {
        ConsolePrintf("Metal: buffer with 0 size was requested\n");
        size = 1;
    }
    m_Compute = desc.target == kGfxBufferTargetCompute || (desc.flags & kComputeKindFlags) != 0;
    m_HasCounter = (desc.flags & kCounterFlags) != 0;
    const bool simple = (!m_Compute && desc.usage == kGfxBufferUsageStatic) || !m_OwnsPool;
    m_Relocatable = !simple;
    if (m_Compute)
    {
        // A compute buffer of 256 bytes gets a region of 260: the counter in bytes 0 to 3, the
        // data from byte 4.
        m_DataOffset = 4;
        size += 4;
    }
    m_RegionSize = uint32_t(size);
    m_Pool = PLIMO_NEW(MetalScratchBuffer, kMemGfxDevice)(device.GetMetalDevice(), m_Compute ? 4 : 1,
                                                          uint32_t(size), m_Relocatable ? 16 : 1,
                                                          m_Relocatable ? 4 : 1);
    // A relocatable buffer that WriteData fills below skips this: BeginWrite sees a null m_Buffer
    // and takes the region itself.
    if (initialData == nullptr || !m_Relocatable)
        TakeRegion();
    if (!m_Compute && initialData != nullptr)
        WriteData(initialData, 0);
    if (m_Compute)
    {
        char label[32];
        std::snprintf(label, sizeof(label), "Compute_%d", int(desc.computeId));
        SetLabel(label);
        if (uint8_t* contents = GetRegionContents())
            std::memset(contents, 0, m_RegionSize);
        device.RegisterComputeBuffer(desc.computeId, this);
    }
}

BufferMetal::~BufferMetal()
{
    Release();
}

void BufferMetal::Release()
{
    mtl::Clear(m_Buffer);
    m_Contents = nullptr;
    m_MappedOffset = m_MappedSize = -1;
    m_Relocated = false;
    ForgetWriter(false);
    ForgetWriter(true);
    m_DataOffset = 0;
    if (m_Pool != nullptr)
    {
        // A pool exists only if the device constructor ran, so m_Device is set here.
        m_Pool->Reset(m_Device->GetRetiredChunks());
        PLIMO_DELETE(m_Pool, kMemGfxDevice);
        m_Pool = nullptr;
    }
    // Passing this lets the device keep the entry when another buffer has since registered under
    // the same id.
    if (m_Compute && m_Device != nullptr)
        m_Device->UnregisterComputeBuffer(m_Desc.computeId, this);
    FreeWithLabel(m_Label, kMemGfxDevice);
    m_Label = nullptr;
}

bool BufferMetal::TakeRegion()
{
    MetalScratchAllocation allocation;
    // On failure the members stay as they were, so the buffer keeps its current region.
    if (m_Pool == nullptr || m_Pool->Allocate(m_RegionSize, &allocation, 16) == nullptr)
        return false;
    mtl::Assign(m_Buffer, allocation.buffer);
    m_Contents = allocation.contents;
    m_Offset = allocation.offset;
    return true;
}

void* BufferMetal::BeginWrite(size_t offset, size_t size)
{
    // Offsets count from the start of the region, counter included, so callers after compute data
    // add GetDataOffset first.
    const size_t dataSize = m_RegionSize;
    if (size == 0)
        size = offset < dataSize ? dataSize - offset : 0;
    // With a last use in frame 7, the write moves while the last completed frame is 7 or lower and
    // stays in place from 8 on.
    if (m_Relocatable && m_Pool != nullptr &&
        (m_Buffer == nullptr || int64_t(m_LastUseFrame) >= int64_t(GetMetalLastCompletedFrame())))
    {
        // The GPU may still read this memory: the write goes to a fresh region holding the old bytes.
        mtl::Buffer* oldBuffer = mtl::Retain(m_Buffer);
        const uint8_t* oldContents = GetRegionContents();
        if (TakeRegion())
        {
            // The whole region is copied because the caller may overwrite just a part of it. A
            // first region has no old bytes to bring along.
            if (oldContents != nullptr && oldContents != GetRegionContents())
                std::memcpy(GetRegionContents(), oldContents, m_RegionSize);
            m_Relocated = true;
            // The label belongs to the Metal buffer object, and the new region may lie in a
            // different one.
            ApplyLabel();
        }
        // This extra reference kept the old bytes readable during the copy, after TakeRegion had
        // replaced m_Buffer.
        mtl::Release(oldBuffer);
    }
    // The offset is tested first so that the subtraction cannot wrap. In a region of 100 bytes,
    // offset 90 with size 20 fails, as 10 are left.
    if (GetRegionContents() == nullptr || offset > dataSize || size > dataSize - offset)
        return nullptr;
    m_MappedOffset = int64_t(offset);
    m_MappedSize = int64_t(size);
    return GetRegionContents() + offset;
}

void BufferMetal::EndWrite()
{
    // The stamp makes another write to a relocatable buffer in the same frame move it again.
    m_LastUseFrame = GetMetalFrameCounter();
    m_MappedOffset = m_MappedSize = -1;
    m_Relocated = false;
}

void BufferMetal::WriteData(const void* data, size_t size)
{
    if (data == nullptr || m_Pool == nullptr)
        return;
    const size_t room = m_RegionSize - m_DataOffset;
    // Longer data is cut to the room after the counter, so the copy stays inside the region.
    const size_t bytes = size != 0 ? std::min<size_t>(size, room) : room;
    if (void* at = BeginWrite(m_DataOffset, bytes))
        std::memcpy(at, data, bytes);
    EndWrite();
}

void BufferMetal::SetLabel(const char* label)
{
    FreeWithLabel(m_Label, kMemGfxDevice);
    m_Label = nullptr;
    if (label != nullptr)
    {
        // Copied because the caller's string may be short-lived, like the constructor's local
        // array.
        const size_t length = std::strlen(label);
        m_Label = static_cast<char*>(AllocateWithLabel(length + 1, 1, kMemGfxDevice));
        std::memcpy(m_Label, label, length + 1);
    }
    ApplyLabel();
}

void BufferMetal::ApplyLabel()
{
    if (m_Buffer != nullptr)
        m_Buffer->setLabel(m_Label);
}

// The slot needs its own hold on the command buffer: WaitForWriter still asks the writer for its
// status after clearing the device's pointer to it.
void BufferMetal::SetWriter(mtl::CommandBuffer* writer, bool counter)
{
    mtl::Assign(counter ? m_CounterWriter : m_Writer, writer);
}

void BufferMetal::ForgetWriter(bool counter)
{
    mtl::Clear(counter ? m_CounterWriter : m_Writer);
}
