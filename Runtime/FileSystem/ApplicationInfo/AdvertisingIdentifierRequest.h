#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/Mutex.h"

// Called with the identifier (empty when the system gives none), the tracking flag and an error text.
typedef void (*AdvertisingIdentifierCallback)(void* userData, const core::string& identifier,
                                              bool trackingEnabled, const core::string& error);

// Hands the device's advertising identifier and tracking flag to the callbacks that asked for them.
class AdvertisingIdentifierRequest
{
public:
    AdvertisingIdentifierRequest() = default;
    AdvertisingIdentifierRequest(const AdvertisingIdentifierRequest&) = delete;
    AdvertisingIdentifierRequest& operator=(const AdvertisingIdentifierRequest&) = delete;

    // Queues the callback, asks the system and calls every queued callback in order. Callbacks run under
    // the request's lock: one must not request again.
    bool Request(AdvertisingIdentifierCallback callback, void* userData);

    const core::string& GetIdentifier() const { return m_Identifier; }
    bool IsTrackingEnabled() const { return m_TrackingEnabled; }

private:
    struct Callback
    {
        AdvertisingIdentifierCallback function;
        void* userData;
    };

    core::string m_Identifier{kMemManager};
    bool m_TrackingEnabled = false;
    core::string m_Error{kMemManager};
    dynamic_array<Callback> m_Callbacks{kMemManager};
    Mutex m_Lock;
};

// The process's request, created by the runtime initialisation.
AdvertisingIdentifierRequest* GetAdvertisingIdentifierRequest();
bool RequestAdvertisingIdentifier(AdvertisingIdentifierRequest& request,
                                  AdvertisingIdentifierCallback callback, void* userData);
