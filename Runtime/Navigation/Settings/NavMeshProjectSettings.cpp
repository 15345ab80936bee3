/*
 * Keeps a project's areas and agent types, gives them defaults and moves them through a transfer.
 * Apart from a reference remap, a transfer is followed by repairs that guarantee a first display
 * name and a first entry of agent type 0. Settings and names are separate lists: AddSettings
 * extends both, while RepairSettings may lengthen only the settings. Lookups return pointers into
 * the settings list, so they hold only until that list changes.
 */
#include "Runtime/Navigation/Settings/NavMeshProjectSettings.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Navigation/Settings/NavMeshBuildSettingsTransfer.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <algorithm>

PLIMO_REGISTER_CLASS(NavMeshProjectSettings, 126);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(NavMeshProjectSettings)

namespace
{
// The built-in agent type as a repair or a reset makes it.
NavMeshBuildSettings BuiltinAgentType()
{
    // The agent type ID stays at its default of 0, which is what RepairSettings looks for in the
    // first entry.
    NavMeshBuildSettings settings;
    settings.agentClimb = 0.75f;
    return settings;
}
} // namespace

NavMeshProjectSettings::NavMeshProjectSettings(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_LastAgentTypeID(0), m_Settings(kMemAI), m_SettingNames(kMemAI)
{
}

NavMeshProjectSettings::~NavMeshProjectSettings() = default;

void NavMeshProjectSettings::ResetDefaults()
{
    GlobalGameManager::ResetDefaults();
    // Names past the third are left as they are.
    const char* const names[] = {"Walkable", "Not Walkable", "Jump"};
    for (unsigned i = 0; i < kAreaCount; ++i)
    {
        if (i < 3)
            m_Areas[i].name = names[i];
        m_Areas[i].cost = i == 2 ? 2.0f : 1.0f;
    }
    m_LastAgentTypeID = int32_t(0xCB1AB31Fu);
    // Cut or grown to one entry, as the names are below, so agent types added earlier are dropped.
    m_Settings.resize_initialized(1);
    m_Settings[0].agentClimb = 0.75f;
    m_SettingNames.resize_initialized(1);
    m_SettingNames[0] = "Humanoid";
}

void NavMeshProjectSettings::RepairAreaNames()
{
    if (m_Areas[0].name == "Default")
        m_Areas[0].name = "Walkable";
}

void NavMeshProjectSettings::RepairSettingNames()
{
    // The resize has to come first: the next test reads element 0, which an empty list does not
    // have.
    if (m_SettingNames.empty())
        m_SettingNames.resize_initialized(1);
    if (m_SettingNames[0].empty())
        m_SettingNames[0] = "Humanoid";
}

void NavMeshProjectSettings::RepairSettings()
{
    // The names stay where they are: only the settings get the built-in type in front.
    if (m_Settings.empty() || m_Settings[0].agentTypeID != 0)
    {
        const NavMeshBuildSettings builtin = BuiltinAgentType();
        // A list with the IDs 5, 7 becomes 0, 5, 7, so existing entries move up one index.
        m_Settings.insert(m_Settings.begin(), builtin);
    }
}

template <class TransferFunction>
void NavMeshProjectSettings::Transfer(TransferFunction& transfer)
{
    // The manager base stores nothing. Names and numbers only: a reference remap has nothing to visit.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.SetVersion(2);

    // A stored list may hold fewer or more than 32 areas: slots it does not reach keep what they had.
    dynamic_array<NavMeshAreaData> areas(kMemTempAlloc);
    // Filled beforehand so that a write has the current areas to send. On a read, 3 stored areas
    // replace slots 0 to 2, and of 40 the last 8 are dropped.
    areas.assign(m_Areas, m_Areas + kAreaCount);
    transfer.Transfer(areas, "areas");
    if (transfer.IsReading())
        std::copy(areas.begin(), areas.begin() + std::min<size_t>(areas.size(), kAreaCount), m_Areas);
    RepairAreaNames();

    transfer.Transfer(m_LastAgentTypeID, "m_LastAgentTypeID");
    transfer.Transfer(m_Settings, "m_Settings");
    transfer.Transfer(m_SettingNames, "m_SettingNames");
    RepairSettingNames();
    RepairSettings();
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
    // An index past the end is ignored without a report, unlike in GetAreaCost.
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

const NavMeshBuildSettings* NavMeshProjectSettings::GetSettingsByIndex(int32_t index) const
{
    return index >= 0 && size_t(index) < m_Settings.size() ? &m_Settings[size_t(index)] : nullptr;
}

NavMeshBuildSettings& NavMeshProjectSettings::AddSettings(const char* name)
{
    m_SettingNames.push_back(core::string(name));
    // The new entry has agent type 0 until the caller changes it through the returned reference,
    // which a later addition may invalidate.
    m_Settings.push_back(NavMeshBuildSettings());
    return m_Settings.back();
}

NavMeshProjectSettings* GetNavMeshProjectSettings()
{
    // The cast is unchecked, so this table slot must hold this class; null stays null.
    return static_cast<NavMeshProjectSettings*>(GetGameManager(kNavMeshProjectSettings));
}
