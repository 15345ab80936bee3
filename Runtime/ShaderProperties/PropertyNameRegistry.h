#pragma once

#include "Runtime/Core/Threads/SpinReaderWriterLock.h"

#include <atomic>
#include <cstdint>

// The table behind FastPropertyName: names to ids and plain ids back to names. The process has one
// (Get); tests make their own to see what a fresh process sees. Constant-initialised, so static
// initialisers of any unit can queue names in it before its own unit has been initialised.
class PropertyNameRegistry
{
public:
    enum
    {
        kPendingCapacity = 500
    };

    constexpr PropertyNameRegistry() = default;
    ~PropertyNameRegistry() = default;
    PropertyNameRegistry(const PropertyNameRegistry&) = delete;
    PropertyNameRegistry& operator=(const PropertyNameRegistry&) = delete;

    static PropertyNameRegistry& Get();

    // Writes the id of the name to *id; before Initialize the call is queued instead and *id is left.
    void Resolve(int32_t* id, const char* name);
    const char* GetName(int32_t id) const;
    int32_t FindByNameCRC(uint32_t checksum) const;

    // Main thread only: registers the empty name as id 0 and replays the queued calls in the order they
    // were made. Built-in names are looked up in the device's tables, built on first use.
    void Initialize();
    // Main thread only: frees every name; ids handed out earlier name nothing afterwards.
    void Cleanup();

    bool Exists() const { return m_Map.load(std::memory_order_acquire) != nullptr; }
    int32_t GetNextIndex() const { return m_NextIndex; }
    int GetPendingCount() const { return m_PendingCount; }

private:
    struct NameMap;
    struct NameTable;
    struct Pending
    {
        int32_t* id;
        const char* name;
    };

    std::atomic<NameMap*> m_Map{nullptr};
    NameTable* m_Table = nullptr;
    mutable SpinReaderWriterLock m_Lock;
    int32_t m_NextIndex = 0;
    int m_PendingCount = 0;
    Pending m_Pending[kPendingCapacity] = {};
    // Queued calls past the capacity are refused; Initialize reports them.
    int m_RefusedCount = 0;
    const char* m_FirstRefused = nullptr;
};
