#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

class DataBufferPoolGLES;

// What a data buffer is for; it picks the GL usage hint and the binding slot of its data operations.
enum DataBufferUsageGLES
{
    kDataBufferVertexStatic = 0,
    kDataBufferVertexDynamic = 1,
    kDataBufferVertexStream = 2,
    kDataBufferVertexCopy = 3,
    kDataBufferIndexStatic = 4,
    kDataBufferIndexDynamic = 5,
    kDataBufferIndexStream = 6,
    kDataBufferStaticOther = 7,
    kDataBufferConstant = 8,
    kDataBufferCompute = 9,
    kDataBufferDeviceInternal = 10,
    kDataBufferUsageCount = 11,
};

// One GL buffer object of the pool. Its storage is made lazily, on the first upload, map or copy.
class DataBufferGLES
{
public:
    DataBufferGLES(DataBufferPoolGLES& pool, size_t size, int usage);

    void AllocateStorage(size_t size, const void* data);
    void EnsureStorage(size_t size);
    void Upload(size_t offset, size_t size, const void* data);
    void* Map(size_t offset, size_t length, uint32_t access);
    void FlushMapped(size_t offset, size_t length);
    void Unmap();
    void CopyFrom(const DataBufferGLES& source, size_t sourceOffset, size_t destinationOffset, size_t size);
    void MarkWritten();
    void MarkUsed();
    void DestroyGLBuffer();

    uint32_t GetName() const { return m_Name; }
    size_t GetSize() const { return m_Size; }
    int GetUsage() const { return m_Usage; }
    uint32_t GetUsageHint() const { return m_Hint; }
    BufferSlotGLES GetSlot() const;
    bool HasStorage() const { return m_StorageAllocated; }
    uint32_t GetAllocationFrame() const { return m_AllocationFrame; }
    uint32_t GetWriteFrame() const { return m_WriteFrame; }
    uint32_t GetLastUseFrame() const { return m_LastUseFrame; }

private:
    DataBufferPoolGLES& m_Pool;
    uint32_t m_Name = 0;
    size_t m_Size;
    int m_Usage;
    uint32_t m_Hint;
    bool m_StorageAllocated = false;
    bool m_MappedReadOnly = false;
    uint32_t m_AllocationFrame = 0;
    uint32_t m_WriteFrame = 0;
    uint32_t m_LastUseFrame = 0;
};

// Recycles GL buffers by usage and size. A released buffer that the GPU may still read waits until a
// fence (or, without sync objects, a fixed delay of frames) says the GPU is past it; idle free buffers
// are destroyed after a time that shrinks with their size.
class DataBufferPoolGLES
{
public:
    DataBufferPoolGLES();
    ~DataBufferPoolGLES();
    DataBufferPoolGLES(const DataBufferPoolGLES&) = delete;
    DataBufferPoolGLES& operator=(const DataBufferPoolGLES&) = delete;

    DataBufferGLES* AcquireDataBuffer(size_t size, int usage, bool clear);
    void ReleaseDataBuffer(DataBufferGLES* buffer);
    // Closes the frame; without sync objects the GPU is taken to finish one frame per frame.
    void EndPoolFrame(bool useSyncObjects);
    void ClearPool();

    bool IsInFlight(const DataBufferGLES& buffer) const;
    uint32_t GetCurrentFrame() const { return m_CurrentFrame; }
    uint32_t GetLastCompletedFrame() const { return m_LastCompletedFrame; }
    size_t GetPendingCount() const { return m_Pending.size(); }
    size_t GetFreeCount(int usage) const;
    size_t GetFenceCount() const { return m_Fences.size(); }

private:
    struct Fence
    {
        GLsync sync;
        uint32_t frame;
    };
    typedef std::multimap<size_t, DataBufferGLES*, std::less<size_t>,
                          stl_allocator<std::pair<const size_t, DataBufferGLES*>, kMemGfxDevice>>
        FreeMap;

    void AddFree(DataBufferGLES* buffer);
    void DestroyBuffer(DataBufferGLES* buffer);
    void PurgeIdleBuffers();

    uint32_t m_CurrentFrame = 4;
    std::vector<DataBufferGLES*, stl_allocator<DataBufferGLES*, kMemGfxDevice>> m_Pending;
    FreeMap m_Free[kDataBufferUsageCount];
    std::deque<Fence, stl_allocator<Fence, kMemGfxDevice>> m_Fences;
    uint32_t m_LastCompletedFrame = 0;
};

// The process's pool, made on first use; DestroyDataBufferPool clears and frees it.
DataBufferPoolGLES& GetDataBufferPool();
void DestroyDataBufferPool();
