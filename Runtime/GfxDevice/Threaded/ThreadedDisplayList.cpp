/*
 * Holds a recorded command stream as a private copy of its bytes, plus tables of the places in it
 * that need fresh values on each call. WritePatchValues puts those values into a stream as up to
 * five blocks, and ReadPatchValues takes them out and copies them over the recorded bytes;
 * PatchInPlace does the same without a stream. Both ends derive sizes and order from the same
 * tables, so these must not change between a write and its read. Lists are reference counted, and
 * each one holds the lists it calls.
 */
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

#include <cstring>

namespace
{
constexpr uint32_t kValueBytes[GpuProgramPatchList::kValueKindCount] = {4, 16, 64};
constexpr uint32_t kTextureBytes = 12;
constexpr uint32_t kBufferBytes = 4;

// Visits every patch in block order with the bytes its fresh value takes.
template <typename Visit>
void ForEachPatch(const GpuProgramPatchList& patches, Visit visit)
{
    for (int kind = 0; kind < GpuProgramPatchList::kValueKindCount; ++kind)
        for (const GpuProgramPatchRecord& record : patches.values[kind])
            visit(kind, record, kValueBytes[kind] * record.elementCount);
    for (const GpuProgramPatchRecord& record : patches.textures)
        visit(GpuProgramPatchList::kValueKindCount, record, kTextureBytes);
    for (const GpuProgramPatchRecord& record : patches.buffers)
        visit(GpuProgramPatchList::kValueKindCount + 1, record, kBufferBytes);
}

// Bytes of each of the five blocks.
void BlockSizes(const GpuProgramPatchList& patches, uint32_t (&sizes)[5])
{
    // The stored total must equal the sum of elementCount over this kind's records, because the
    // cursors in the blocks advance by record. Records of 1 and 3 elements in kind 1 need 16 * 4 =
    // 64 bytes, with the second starting at byte 16.
    for (int kind = 0; kind < GpuProgramPatchList::kValueKindCount; ++kind)
        sizes[kind] = kValueBytes[kind] * patches.valueElementCounts[kind];
    sizes[3] = kTextureBytes * static_cast<uint32_t>(patches.textures.size());
    sizes[4] = kBufferBytes * static_cast<uint32_t>(patches.buffers.size());
}

void WriteFreshValue(int block, const GpuProgramPatchRecord& record, const ShaderPropertySheet* properties,
                     const BuiltinShaderValues& builtins, uint8_t* out)
{
    if (block < GpuProgramPatchList::kValueKindCount)
        WritePatchedValues(block, record, builtins, properties, out);
    else if (block == GpuProgramPatchList::kValueKindCount)
        WritePatchedTexture(record, builtins, properties, out);
    else
        WritePatchedBuffer(record, properties, out);
}

void ClearPatches(GpuProgramPatchList& patches)
{
    for (auto& table : patches.values)
        table.clear();
    patches.textures.clear();
    patches.buffers.clear();
    for (uint32_t& count : patches.valueElementCounts)
        count = 0;
    patches.textureCount = 0;
    patches.bufferCount = 0;
}
} // namespace

ThreadedDisplayList::ThreadedDisplayList(const void* data, int size)
    : m_Data(kMemGfxDevice), m_CalledLists(kMemGfxDevice)
{
    m_Data.resize_uninitialized(static_cast<size_t>(size));
    if (size > 0)
        std::memcpy(m_Data.data(), data, static_cast<size_t>(size));
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* list : m_CalledLists)
        list->Release();
}

void ThreadedDisplayList::AdoptCalledLists(dynamic_array<ThreadedDisplayList*>& lists)
{
    // The references move along with the pointers: the caller's array ends up empty, and the
    // destructor releases them.
    m_CalledLists.swap(lists);
    lists.clear();
}

void ThreadedDisplayList::AdoptPatches(GpuProgramPatchList& patches)
{
    for (int kind = 0; kind < GpuProgramPatchList::kValueKindCount; ++kind)
    {
        m_Patches.values[kind].swap(patches.values[kind]);
        m_Patches.valueElementCounts[kind] = patches.valueElementCounts[kind];
    }
    m_Patches.textures.swap(patches.textures);
    m_Patches.buffers.swap(patches.buffers);
    m_Patches.textureCount = patches.textureCount;
    m_Patches.bufferCount = patches.bufferCount;
    ClearPatches(patches);
}

void ThreadedDisplayList::SetFinalState(bool stagesCaptured, const bool* stageActive, int32_t stencilRefBits)
{
    m_StagesCaptured = stagesCaptured;
    // Copies as many bytes as the member holds, so stageActive must point to a full set of stages.
    std::memcpy(m_StageActive, stageActive, sizeof(m_StageActive));
    m_StencilRefBits = stencilRefBits;
}

void ThreadedDisplayList::Release()
{
    // The last release deletes the object, so the caller must not use the list afterwards.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        PLIMO_DELETE(this, kMemGfxDevice);
}

void ThreadedDisplayList::Call(GfxDeviceClient& client, const ShaderPropertySheet* properties)
{
    client.CallDisplayList(*this, properties);
}

void ThreadedDisplayList::WritePatchValues(ThreadedStreamBuffer& stream, const ShaderPropertySheet* properties,
                                           const BuiltinShaderValues& builtins) const
{
    uint32_t sizes[5];
    BlockSizes(m_Patches, sizes);
    uint8_t* blocks[5] = {};
    // Empty blocks take no stream space. The reader skips them by the same test, which keeps the
    // two in step.
    for (int block = 0; block < 5; ++block)
        if (sizes[block] != 0)
            blocks[block] = static_cast<uint8_t*>(stream.GetWriteDataPointer(static_cast<int>(sizes[block]), 4));
    ForEachPatch(m_Patches, [&](int block, const GpuProgramPatchRecord& record, uint32_t bytes) {
        WriteFreshValue(block, record, properties, builtins, blocks[block]);
        blocks[block] += bytes;
    });
}

void ThreadedDisplayList::ReadPatchValues(ThreadedStreamBuffer& stream, bool apply)
{
    uint32_t sizes[5];
    BlockSizes(m_Patches, sizes);
    const uint8_t* blocks[5] = {};
    for (int block = 0; block < 5; ++block)
        if (sizes[block] != 0)
            blocks[block] =
                static_cast<const uint8_t*>(stream.GetReadDataPointer(static_cast<int>(sizes[block]), 4));
    // The blocks have been read by now even when they are not wanted, so the stream stands at
    // whatever follows them.
    if (!apply)
        return;
    ForEachPatch(m_Patches, [&](int block, const GpuProgramPatchRecord& record, uint32_t bytes) {
        // A place past the recorded bytes is never written.
        if (blocks[block] != nullptr && record.streamOffset + bytes <= m_Data.size())
            std::memcpy(m_Data.data() + record.streamOffset, blocks[block], bytes);
        // Advances even if the copy was skipped, so the next record still finds its own value.
        if (blocks[block] != nullptr)
            blocks[block] += bytes;
    });
}

// Writes straight to the recorded places, so no block cursors are needed and the block number only
// selects the kind of value.
void ThreadedDisplayList::PatchInPlace(const ShaderPropertySheet* properties, const BuiltinShaderValues& builtins)
{
    ForEachPatch(m_Patches, [&](int block, const GpuProgramPatchRecord& record, uint32_t bytes) {
        if (record.streamOffset + bytes <= m_Data.size())
            WriteFreshValue(block, record, properties, builtins, m_Data.data() + record.streamOffset);
    });
}
