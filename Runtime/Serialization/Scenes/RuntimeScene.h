#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/SceneGraph/Transform/SceneRootList.h"

#include <atomic>
#include <cstdint>

// What lower layers know of a scene: an opaque record they pass around.
struct PlimoScene
{
};

// One loaded, loading or created scene. Shared by reference count between the scene manager's lists
// and the load operation; scripts reach it by its handle.
class RuntimeScene : public PlimoScene
{
public:
    enum LoadState : int32_t
    {
        kNotLoaded = 0,
        kLoading = 1,
        kLoaded = 2,
        kUnloading = 3,
    };
    enum
    {
        kFirstLevelManagerSlot = 24,
        kLevelManagerCount = 4,
    };

    // Reference count 1, a new handle, state not loaded.
    static RuntimeScene* Create(MemLabelIdentifier label, const core::string& path,
                                const core::string& sharedAssetsPath, const GUID& guid, int32_t buildIndex);
    // The DontDestroyOnLoad scene lives inside the manager and is never released.
    RuntimeScene(MemLabelIdentifier label, const core::string& path, const core::string& sharedAssetsPath,
                 const GUID& guid, int32_t buildIndex);
    ~RuntimeScene();

    RuntimeScene(const RuntimeScene&) = delete;
    RuntimeScene& operator=(const RuntimeScene&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last reference frees the record.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }
    int32_t GetHandle() const { return m_Handle; }
    const core::string& GetPath() const { return m_Path; }
    const core::string& GetName() const { return m_Name; }
    const core::string& GetSharedAssetsPath() const { return m_SharedAssetsPath; }
    const GUID& GetGUID() const { return m_GUID; }
    int32_t GetBuildIndex() const { return m_BuildIndex; }
    LoadState GetLoadState() const { return m_LoadState; }
    void SetLoadState(LoadState state) { m_LoadState = state; }
    bool IsLoaded() const { return m_LoadState == kLoaded; }

    int32_t GetLevelManagerID(int slot) const { return m_LevelManagers[slot - kFirstLevelManagerSlot]; }
    void SetLevelManagerID(int slot, int32_t instanceID)
    {
        m_LevelManagers[slot - kFirstLevelManagerSlot] = instanceID;
    }

    SceneRootList& GetRoots() { return m_Roots; }
    uint64_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint64_t mask) { m_CullingMask = mask; }

    static RuntimeScene* FromPlimoScene(PlimoScene* scene) { return static_cast<RuntimeScene*>(scene); }

private:
    MemLabelIdentifier m_Label;
    std::atomic<int32_t> m_RefCount;
    int32_t m_Handle;
    core::string m_Path;
    core::string m_Name;
    core::string m_SharedAssetsPath;
    GUID m_GUID;
    int32_t m_BuildIndex;
    LoadState m_LoadState;
    int32_t m_LevelManagers[kLevelManagerCount];
    SceneRootList m_Roots;
    uint64_t m_CullingMask;
};
