#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Serialization/Async/AsyncOperation.h"

#include <atomic>
#include <cstdint>

// The operations scripts wait on while a bundle loads and while assets are read from it. The loader
// completes them; until then they report progress 0.
class AssetBundleCreateOperation : public AsyncOperation
{
public:
    explicit AssetBundleCreateOperation(MemLabelIdentifier label) : AsyncOperation(label) {}

    bool IsDone() const override { return m_Done.load(std::memory_order_acquire); }
    float GetProgress() const override { return IsDone() ? 1.0f : 0.0f; }

    // The loaded bundle's instance ID (0 when it failed), published once.
    void Complete(int32_t assetBundleInstanceID);
    int32_t GetAssetBundle() const { return m_AssetBundle; }
    bool GetEnableCompatibilityChecks() const { return m_EnableCompatibilityChecks; }
    void SetEnableCompatibilityChecks(bool enable) { m_EnableCompatibilityChecks = enable; }

private:
    int32_t m_AssetBundle = 0;
    bool m_EnableCompatibilityChecks = true;
    std::atomic<bool> m_Done{false};
};

class AssetBundleLoadOperation : public AsyncOperation
{
public:
    explicit AssetBundleLoadOperation(MemLabelIdentifier label)
        : AsyncOperation(label), m_LoadedObjects(label)
    {
    }

    bool IsDone() const override { return m_Done.load(std::memory_order_acquire); }
    float GetProgress() const override { return IsDone() ? 1.0f : 0.0f; }

    void Complete(const dynamic_array<int32_t>& loadedObjects);
    // Instance IDs, in load order; read once done.
    const dynamic_array<int32_t>& GetLoadedObjects() const { return m_LoadedObjects; }

private:
    dynamic_array<int32_t> m_LoadedObjects;
    std::atomic<bool> m_Done{false};
};
