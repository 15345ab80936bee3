#pragma once

#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <cstdint>

// A platform clock the test moves by hand: ticks are nanoseconds.
class ControlledClock
{
public:
    ControlledClock();
    ~ControlledClock();
    void Advance(double seconds);
    static uint64_t Ticks();
};

// Makes a manager through its class's factory, puts it into its slot, and destroys it at the end.
template <typename T>
class ScopedManager
{
public:
    explicit ScopedManager(int slot, bool resetDefaults = true)
    {
        m_Manager = static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
        if (resetDefaults)
            m_Manager->ResetDefaults();
        SetGameManager(slot, m_Manager);
    }
    ~ScopedManager() { Object::DestroyAndFree(m_Manager); }
    ScopedManager(const ScopedManager&) = delete;
    ScopedManager& operator=(const ScopedManager&) = delete;

    T* operator->() const { return m_Manager; }
    T& operator*() const { return *m_Manager; }
    T* get() const { return m_Manager; }

private:
    T* m_Manager;
};

#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

// The streamed bytes of a value, written by the block writer.
template <typename T>
dynamic_array<uint8_t> WriteStreamed(T& value)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer;
    transfer.SetCacheWriter(cacher);
    transfer.Transfer(value, "Base");
    transfer.CompleteWriting();
    return bytes;
}

// Reads with the block reader; gives the bytes consumed.
template <bool kSwap, typename T>
uint64_t ReadStreamed(dynamic_array<uint8_t>& bytes, T& value)
{
    MemoryCacheReader cacher(bytes);
    BlockReadTransfer<kSwap> transfer;
    transfer.SetCacheReader(cacher, 0, bytes.size());
    transfer.Transfer(value, "Base");
    return transfer.EndReading();
}

// Reads data laid out by the stored tree.
template <typename T>
void ReadByTypeTree(const TypeTree& stored, dynamic_array<uint8_t>& bytes, T& value, uint32_t flags = 0)
{
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(stored.Root(), cacher, 0, bytes.size(), flags, kMemDefault);
    transfer.Transfer(value, "Base");
    transfer.EndReading();
}
