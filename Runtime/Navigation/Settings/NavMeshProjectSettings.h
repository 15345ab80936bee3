#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Navigation/Settings/NavMeshBuildSettings.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"

// The project's navigation areas and the build settings of each agent type. So far what queries read:
// area costs and settings by agent type; the stored form comes with the navigation data.
class NavMeshProjectSettings : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(NavMeshProjectSettings, GlobalGameManager)
public:
    static const unsigned kAreaCount = 32;

    NavMeshProjectSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NavMeshProjectSettings() override;

    // Areas "Walkable", "Not Walkable", "Jump" (cost 2), one "Humanoid" agent type.
    void ResetDefaults() override;

    // An index of 32 or more is reported and costs 0.
    float GetAreaCost(unsigned index) const;
    void SetAreaCost(unsigned index, float cost);
    // The first entry of that agent type, or null.
    const NavMeshBuildSettings* GetSettingsByID(int32_t agentTypeID) const;
    int GetSettingsCount() const { return int(m_Settings.size()); }
    NavMeshBuildSettings& AddSettings(const char* name);

private:
    struct Area
    {
        core::string name;
        float cost;
    };
    Area m_Areas[kAreaCount];
    int32_t m_LastAgentTypeID;
    dynamic_array<NavMeshBuildSettings> m_Settings;
    dynamic_array<core::string> m_SettingNames;
};

// The manager of the global-manager table, or null before the settings managers are loaded.
NavMeshProjectSettings* GetNavMeshProjectSettings();
