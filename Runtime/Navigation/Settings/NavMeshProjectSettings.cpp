#include "Runtime/Navigation/Settings/NavMeshProjectSettings.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(NavMeshProjectSettings, 126);

NavMeshProjectSettings::NavMeshProjectSettings(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_LastAgentTypeID(0), m_Settings(kMemAI), m_SettingNames(kMemAI)
{
    for (Area& area : m_Areas)
        area.cost = 1.0f;
}

NavMeshProjectSettings::~NavMeshProjectSettings() = default;

void NavMeshProjectSettings::ResetDefaults()
{
    GlobalGameManager::ResetDefaults();
    const char* const names[] = {"Walkable", "Not Walkable", "Jump"};
    for (unsigned i = 0; i < kAreaCount; ++i)
    {
        if (i < 3)
            m_Areas[i].name = names[i];
        m_Areas[i].cost = i == 2 ? 2.0f : 1.0f;
    }
    m_LastAgentTypeID = int32_t(0xCB1AB31Fu);
    m_Settings.resize_initialized(1);
    m_Settings[0].agentClimb = 0.75f;
    m_SettingNames.resize_initialized(1);
    m_SettingNames[0] = "Humanoid";
}

float NavMeshProjectSettings::GetAreaCost(unsigned index) const
{
    if (index >= kAreaCount)
    {
        LogReport(kLogModeError, 0, "Index out of bounds");
        return 0.0f;
    }
    return m_Areas[index].cost;
}

void NavMeshProjectSettings::SetAreaCost(unsigned index, float cost)
{
    if (index < kAreaCount)
        m_Areas[index].cost = cost;
}

const NavMeshBuildSettings* NavMeshProjectSettings::GetSettingsByID(int32_t agentTypeID) const
{
    for (const NavMeshBuildSettings& settings : m_Settings)
        if (settings.agentTypeID == agentTypeID)
            return &settings;
    return nullptr;
}

NavMeshBuildSettings& NavMeshProjectSettings::AddSettings(const char* name)
{
    m_SettingNames.push_back(core::string(name));
    m_Settings.push_back(NavMeshBuildSettings());
    return m_Settings.back();
}

NavMeshProjectSettings* GetNavMeshProjectSettings()
{
    return static_cast<NavMeshProjectSettings*>(GetGameManager(kNavMeshProjectSettings));
}
