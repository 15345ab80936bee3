// NetworkSettingsReporter: logs what the player loaded of the legacy layer's settings (debug level, send
// rate, each asset-to-prefab entry and whether it names a prefab) and of the scene's network views (their
// synchronisation, observed component's class and view ID), then quits.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <cstdio>

namespace PlimoPlayerTests
{
// Keeps no state: Start does all the work in one pass and only reads the settings and views.
class NetworkSettingsReporter : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(NetworkSettingsReporter, PlimoEngine::MonoBehaviour)

private:
    void Start();
};
} // namespace PlimoPlayerTests

namespace PlimoPlayerTests
{
// The two halves are independent: without a manager the views are still listed, each then with
// known 0.
void NetworkSettingsReporter::Start()
{
    // Shared by all the lines below, so each is logged before the next overwrites it. snprintf
    // cuts a longer line at 255 characters and still terminates it.
    char line[256];
    const ::NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr)
    {
        PlimoEngine::Debug::Log(brenic::Strings::FromUtf8("NetworkSettingsReporter: no manager"));
    }
    else
    {
        std::snprintf(line, sizeof line, "NetworkSettingsReporter: debug %d sendrate %g prefabs %d",
                      int(manager->m_DebugLevel), double(manager->m_Sendrate),
                      int(manager->GetAssetToPrefab().size()));
        PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
        for (const ::NetworkManager::AssetPrefab& entry : manager->GetAssetToPrefab())
        {
            // The asset's four words are padded to eight hex digits each, so 0x1f prints as
            // 0000001f. The last number only tells whether the prefab reference is non-zero, not
            // whether that prefab is loaded.
            std::snprintf(line, sizeof line, "NetworkSettingsReporter: prefab %08x %08x %08x %08x set %d",
                          entry.asset.data[0], entry.asset.data[1], entry.asset.data[2], entry.asset.data[3],
                          entry.prefab != 0 ? 1 : 0);
            PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
        }
    }

    // Receives instance IDs, not pointers, so each one is resolved in the loop before use.
    dynamic_array<int32_t> views(kMemTempAlloc);
    ::Object::FindInstanceIDsOfType(::NetworkView::GetClassTypeRecord(), views);
    for (int32_t id : views)
    {
        // The cast relies on the search above having asked for this type only.
        const ::NetworkView* view = static_cast<const ::NetworkView*>(::Object::IDToPointer(id));
        // An ID that no longer resolves to an object is skipped without a line.
        if (view == nullptr)
            continue;
        // Null when the view observes nothing or the ID resolves to no object; both are logged as
        // "none".
        const ::Object* observed = ::Object::IDToPointer(view->m_Observed.GetInstanceID());
        // Known is 1 only when the manager's lookup of this view ID leads back to this same
        // object. Finding a different view under the ID counts as 0, as does having no manager.
        std::snprintf(line, sizeof line,
                      "NetworkSettingsReporter: view sync %d observed %s id %u type %u prefix %u known %d",
                      int(view->m_StateSynchronization),
                      observed != nullptr ? observed->GetTypeRecord()->className : "none", view->m_ViewID.id,
                      view->m_ViewID.type, view->m_ViewID.levelPrefix,
                      manager != nullptr && manager->FindNetworkView(view->m_ViewID) == view ? 1 : 0);
        PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(line));
    }
    // Reached with or without a manager, so the run ends either way.
    PlimoEngine::Application::Quit();
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::NetworkSettingsReporter, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "NetworkSettingsReporter")
{
}
