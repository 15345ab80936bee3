#include "Runtime/FileSystem/ApplicationInfo/AdvertisingIdentifierRequest.h"

#include "Platform/AdvertisingIdentifier/AdvertisingIdentifier.h"
#include "Runtime/Core/Initialization/RuntimeRegisteredGlobal.h"

namespace
{
RuntimeRegisteredGlobal<AdvertisingIdentifierRequest> s_Request("", "", kRuntimeGlobalCreateAtInitialization,
                                                                0, kMemManager, 16);
} // namespace

bool AdvertisingIdentifierRequest::Request(AdvertisingIdentifierCallback callback, void* userData)
{
    {
        Mutex::AutoLock lock(m_Lock);
        m_Callbacks.push_back(Callback{callback, userData});
    }
    bool tracking = false;
    const char* identifier = GetAdvertisingIdentifier(&tracking);
    Mutex::AutoLock lock(m_Lock);
    m_Identifier = identifier != nullptr ? identifier : "";
    m_TrackingEnabled = tracking;
    for (const Callback& queued : m_Callbacks)
        if (queued.function != nullptr)
            queued.function(queued.userData, m_Identifier, m_TrackingEnabled, m_Error);
    m_Callbacks.clear();
    return true;
}

AdvertisingIdentifierRequest* GetAdvertisingIdentifierRequest()
{
    return s_Request.GetIfExists();
}

bool RequestAdvertisingIdentifier(AdvertisingIdentifierRequest& request,
                                  AdvertisingIdentifierCallback callback, void* userData)
{
    return request.Request(callback, userData);
}
