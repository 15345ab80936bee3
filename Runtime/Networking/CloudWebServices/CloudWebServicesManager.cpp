/*
 * Hands out one handler per service type and steps the active ones from a player loop slot. The
 * map, filled on first request, finds a handler by type, while the update list holds the handlers
 * added for stepping. A handler's Update returning true takes it off that list but leaves it in
 * the map.
 */
#include "Runtime/Networking/CloudWebServices/CloudWebServicesManager.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(CloudWebServicesManager, 301);

using PlimoEngine::CloudWebService::CloudServiceHandler;

namespace
{
void CloudWebServicesUpdateStage()
{
    // The global table can hold no manager, in which case the stage does nothing.
    if (CloudWebServicesManager* manager = GetCloudWebServicesManager())
        manager->Update();
}
} // namespace

CloudWebServicesManager* GetCloudWebServicesManager()
{
    return static_cast<CloudWebServicesManager*>(GetGameManager(kCloudWebServicesManager));
}

CloudWebServicesManager::CloudWebServicesManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    PlayerLoopCallbacks[kSlotCloudWebServicesUpdate] = &CloudWebServicesUpdateStage;
}

CloudWebServicesManager::~CloudWebServicesManager()
{
    // A handler's destructor erases itself from the map, so release from a copy.
    HandlerMap handlers(m_Handlers);
    for (auto& entry : handlers)
        entry.second->Release();
    m_Handlers.clear();
    m_UpdateList.clear();
    // Cleared only if the slot still holds this stage, so a callback put there by other code
    // stays.
    if (PlayerLoopCallbacks[kSlotCloudWebServicesUpdate] == &CloudWebServicesUpdateStage)
        PlayerLoopCallbacks[kSlotCloudWebServicesUpdate] = nullptr;
}

CloudServiceHandler* CloudWebServicesManager::GetCloudServiceHandler(ServiceType type)
{
    auto found = m_Handlers.find(type);
    if (found != m_Handlers.end())
        return found->second;
    // These two values name no service, so nothing is made or cached for them.
    if (type == PlimoEngine::CloudWebService::kCloudServiceUnknown ||
        type == PlimoEngine::CloudWebService::kCloudServiceTypeCount)
        return nullptr;
    CloudServiceHandler* handler = PLIMO_NEW(CloudServiceHandler, kMemCloudService)(type);
    m_Handlers[type] = handler;
    return handler;
}

void CloudWebServicesManager::EraseHandler(Handler* handler)
{
    for (auto it = m_Handlers.begin(); it != m_Handlers.end(); ++it)
    {
        if (it->second == handler)
        {
            m_Handlers.erase(it);
            break;
        }
    }
    m_UpdateList.remove(handler);
}

void CloudWebServicesManager::Update()
{
    for (auto it = m_UpdateList.begin(); it != m_UpdateList.end();)
    {
        // erase returns the next position, so removal does not break the walk.
        if ((*it)->Update())
            it = m_UpdateList.erase(it);
        else
            ++it;
    }
}
