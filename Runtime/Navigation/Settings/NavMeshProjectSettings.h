#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Navigation/Settings/NavMeshBuildSettings.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/Transfer/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

// One navigation area: its name, for display, and what walking it costs.
struct NavMeshAreaData
{
    static const char* GetTypeString() { return "NavMeshAreaData"; }
    static constexpr uint64_t kMinStreamedSize = 8;
    // Defined here: the settings' tests transfer areas on their own, and an implicit instantiation in the
    // settings' source need not survive the optimiser.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(cost, "cost");
    }

    core::string name;
    float cost = 1.0f;
};

template <>
struct MightContainObjectReference<NavMeshAreaData>
{
    static constexpr bool value = false;
};

// The project's 32 navigation areas and the build settings of each agent type with its display name.
class NavMeshProjectSettings : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(NavMeshProjectSettings, GlobalGameManager)
public:
    static const unsigned kAreaCount = 32;

    DECLARE_SERIALIZE_TYPE("NavMeshProjectSettings")
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NavMeshProjectSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NavMeshProjectSettings() override;

    // Areas "Walkable", "Not Walkable", "Jump" (cost 2), one "Humanoid" agent type with climb 0.75.
    void ResetDefaults() override;

    // An index of 32 or more is reported and costs 0.
    float GetAreaCost(unsigned index) const;
    void SetAreaCost(unsigned index, float cost);
    const core::string& GetAreaName(unsigned index) const
    {
        return m_Areas[index < kAreaCount ? index : 0].name;
    }
    // The first entry of that agent type, or null.
    const NavMeshBuildSettings* GetSettingsByID(int32_t agentTypeID) const;
    // Null for an index outside the list.
    const NavMeshBuildSettings* GetSettingsByIndex(int32_t index) const;
    int GetSettingsCount() const { return int(m_Settings.size()); }
    const dynamic_array<core::string>& GetSettingNames() const { return m_SettingNames; }
    int32_t GetLastAgentTypeID() const { return m_LastAgentTypeID; }
    NavMeshBuildSettings& AddSettings(const char* name);

private:
    // Area 0's old name, a missing first name and a first agent type other than the built-in one are
    // mended whenever the settings move through a transfer.
    void RepairAreaNames();
    void RepairSettingNames();
    void RepairSettings();

    NavMeshAreaData m_Areas[kAreaCount];
    int32_t m_LastAgentTypeID;
    dynamic_array<NavMeshBuildSettings> m_Settings;
    dynamic_array<core::string> m_SettingNames;
};

// The manager of the global-manager table, or null before the settings managers are loaded.
NavMeshProjectSettings* GetNavMeshProjectSettings();
