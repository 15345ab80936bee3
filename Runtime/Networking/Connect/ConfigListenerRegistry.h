#pragma once

#include "Runtime/Core/Callbacks/CallbackList.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <atomic>
#include <map>

class JsonReadTransfer;

namespace PlimoEngine
{
namespace Connect
{
// Hands the top-level members of a configuration document to the listeners registered under their
// names. Shared by reference count (1 at creation; the last release frees it). Registration happens on
// the main thread before the client asks for a configuration; dispatch on the cloud worker.
class ConfigListenerRegistry
{
public:
    // Called with the member's key and the reader at the document's top level.
    typedef CallbackList<const core::string&, JsonReadTransfer&> ListenerList;
    typedef ListenerList::Function Listener;
    typedef ListenerList::FunctionWithUserData ListenerWithUserData;

    static ConfigListenerRegistry* Create();
    void AddRef() { m_RefCount.fetch_add(1); }
    void Release();

    // The key's entry is made on first use; a full list refuses the registration (reported).
    bool RegisterConfigListener(const char* key, Listener listener);
    bool RegisterConfigListener(const char* key, ListenerWithUserData listener, void* userData);
    // The key's entry stays, even when its list is empty.
    void UnregisterConfigListener(const char* key, Listener listener);
    void UnregisterConfigListener(const char* key, ListenerWithUserData listener, void* userData);

    // Parses the text; for every key in byte-wise order whose member the document's top-level object
    // has, calls the key's listeners in registration order. False, with no listener called, for text
    // that is not JSON.
    bool DispatchConfig(const char* text);

    size_t GetKeyCount() const { return m_Listeners.size(); }

private:
    ConfigListenerRegistry();
    ~ConfigListenerRegistry() = default;
    ConfigListenerRegistry(const ConfigListenerRegistry&) = delete;
    ConfigListenerRegistry& operator=(const ConfigListenerRegistry&) = delete;

    struct KeyLess
    {
        bool operator()(const core::string& a, const core::string& b) const { return a.compare(b) < 0; }
    };
    typedef std::map<core::string, ListenerList, KeyLess,
                     stl_allocator<std::pair<const core::string, ListenerList>, kMemCloudService>>
        ListenerMap;

    ListenerList& ListFor(const char* key);

    ListenerMap m_Listeners;
    std::atomic<int> m_RefCount;
};
} // namespace Connect
} // namespace PlimoEngine
