#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Networking/CloudWebServices/CloudServiceHandler.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"

#include <list>
#include <map>

// Owns one handler per cloud service type and steps the started ones once per frame.
class CloudWebServicesManager : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(CloudWebServicesManager, GlobalGameManager)
public:
    typedef PlimoEngine::CloudWebService::CloudServiceHandler Handler;
    typedef PlimoEngine::CloudWebService::CloudServiceType ServiceType;

    CloudWebServicesManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~CloudWebServicesManager() override;

    // Null for types 0 and 3; otherwise the type's handler, made on first asking (nothing started).
    Handler* GetCloudServiceHandler(ServiceType type);
    void Update();

    void AddToUpdateList(Handler* handler) { m_UpdateList.push_back(handler); }
    void RemoveFromUpdateList(Handler* handler) { m_UpdateList.remove(handler); }
    void EraseHandler(Handler* handler);
    size_t GetUpdateListSize() const { return m_UpdateList.size(); }

private:
    typedef std::map<ServiceType, Handler*, std::less<ServiceType>,
                     stl_allocator<std::pair<const ServiceType, Handler*>, kMemCloudService>>
        HandlerMap;
    typedef std::list<Handler*, stl_allocator<Handler*, kMemCloudService>> UpdateList;

    HandlerMap m_Handlers;
    UpdateList m_UpdateList;
};

// The manager of the global-manager table, or null.
CloudWebServicesManager* GetCloudWebServicesManager();
