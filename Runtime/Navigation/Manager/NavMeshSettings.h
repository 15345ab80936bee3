#pragma once

#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

// A scene's navigation: the data baked for it, put into the navigation world once the scene has loaded
// and taken out when the last scene naming it unloads. Its class owns the navigation manager.
class NavMeshSettings : public LevelGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(NavMeshSettings, LevelGameManager)
public:
    DECLARE_SERIALIZE_TYPE("NavMeshSettings")
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NavMeshSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NavMeshSettings() override;

    // Makes the manager and hears the scene events; its clean-up undoes both.
    static void InitializeClass();
    static void CleanupClass();

    int32_t GetNavMeshDataID() const { return m_NavMeshData; }
    void SetNavMeshDataID(int32_t instanceID) { m_NavMeshData = instanceID; }

private:
    int32_t m_NavMeshData;
};
