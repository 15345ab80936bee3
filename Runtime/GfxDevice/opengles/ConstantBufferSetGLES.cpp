/*
 * Keeps a CPU copy of each constant buffer and sends it to a pooled GL buffer only when it has
 * changed. Entries are found by a key made from name and size, and the index returned addresses
 * the entry in later calls until the set is cleared. Writes touch the CPU copy and mark it dirty;
 * UploadAndBindConstantBuffers then uploads the dirty entries and binds those that have a binding.
 * The entry and key lists run in parallel and must change together.
 */
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

#include <cstring>

ConstantBufferSetGLES::~ConstantBufferSetGLES()
{
    ClearConstantBuffers();
}

int ConstantBufferSetGLES::FindConstantBuffer(int nameId, int size) const
{
    const uint32_t key = Key(nameId, size);
    for (size_t i = 0; i < m_Keys.size(); ++i)
        if (m_Keys[i] == key)
            return static_cast<int>(i);
    return -1;
}

int ConstantBufferSetGLES::FindOrCreateConstantBuffer(int nameId, int size, const void* data)
{
    const int found = FindConstantBuffer(nameId, size);
    if (found >= 0)
    {
        // An existing entry is marked dirty even without new data, so the next upload sends it
        // again.
        Entry& entry = m_Entries[found];
        if (data != nullptr)
            std::memcpy(entry.data, data, size);
        entry.dirty = true;
        return found;
    }
    Entry entry;
    entry.size = size;
    // A size of zero still allocates one byte.
    entry.data = static_cast<uint8_t*>(AllocateWithLabel(size > 0 ? size : 1, 16, kMemGfxDevice));
    if (data != nullptr)
        std::memcpy(entry.data, data, size);
    else
        std::memset(entry.data, 0, size);
    entry.buffer = GetDataBufferPool().AcquireDataBuffer(size, kDataBufferConstant, false);
    entry.binding = -1;
    entry.dirty = true;
    m_Entries.push_back(entry);
    m_Keys.push_back(Key(nameId, size));
    return static_cast<int>(m_Entries.size()) - 1;
}

int ConstantBufferSetGLES::SetConstantBufferBinding(int nameId, int binding, int size)
{
    const int index = FindConstantBuffer(nameId, size);
    // A negative binding leaves the earlier one in place; the index is returned either way.
    if (index >= 0 && binding >= 0)
        m_Entries[index].binding = static_cast<int16_t>(binding);
    return index;
}

void ConstantBufferSetGLES::ResetConstantBufferBindings()
{
    for (Entry& entry : m_Entries)
        entry.binding = -1;
}

void ConstantBufferSetGLES::SetConstantBufferData(int index, int offset, const void* data, int size)
{
    // A write may end exactly at the buffer's end: in 64 bytes, 4 bytes at offset 60 pass and at
    // offset 61 are dropped.
    if (index < 0 || index >= GetCount())
        return;
    // Offsets come from shader data: a write past the buffer is dropped, not made.
    if (offset < 0 || size < 0 || offset + size > m_Entries[index].size)
        return;
    Entry& entry = m_Entries[index];
    uint8_t* target = entry.data + offset;
    if (size == 4)
    {
        // Copying through locals avoids any alignment demand on data or the offset.
        uint32_t value;
        std::memcpy(&value, data, 4);
        uint32_t old;
        std::memcpy(&old, target, 4);
        if (old == value)
            return;
        std::memcpy(target, &value, 4);
    }
    else
    {
        // Unchanged bytes leave the dirty flag alone, which saves an upload.
        if (std::memcmp(target, data, size) == 0)
            return;
        std::memcpy(target, data, size);
    }
    entry.dirty = true;
}

void ConstantBufferSetGLES::UploadAndBindConstantBuffers(CallLayerGLES& layer)
{
    DataBufferPoolGLES& pool = GetDataBufferPool();
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        Entry& entry = m_Entries[i];
        if (entry.dirty)
        {
            // A buffer still in flight is exchanged for another from the pool rather than
            // overwritten. The new one lacks the old contents, so the whole copy is uploaded, not
            // just the changed range.
            if (pool.IsInFlight(*entry.buffer))
            {
                const size_t size = entry.buffer->GetSize();
                pool.ReleaseDataBuffer(entry.buffer);
                entry.buffer = pool.AcquireDataBuffer(size, kDataBufferConstant, false);
            }
            entry.buffer->Upload(0, entry.size, entry.data);
            entry.dirty = false;
        }
        // Binding happens on each call, for clean entries too.
        if (entry.binding >= 0)
            layer.BindUniformBuffer(entry.binding, entry.buffer->GetName());
    }
}

void ConstantBufferSetGLES::ClearConstantBuffers()
{
    if (m_Entries.empty())
        return;
    DataBufferPoolGLES& pool = GetDataBufferPool();
    for (Entry& entry : m_Entries)
    {
        FreeWithLabel(entry.data, kMemGfxDevice);
        pool.ReleaseDataBuffer(entry.buffer);
    }
    m_Entries.clear();
    m_Keys.clear();
}
