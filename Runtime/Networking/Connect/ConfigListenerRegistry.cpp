/*
 * Keeps one listener list per configuration key. A dispatch parses the text once and passes the
 * same reader to each list whose key the document has, so a listener has to leave the reader at
 * the level where it found it.
 */
#include "Runtime/Networking/Connect/ConfigListenerRegistry.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ScriptSerialization/Json/JsonReadTransfer.h"

namespace PlimoEngine
{
namespace Connect
{
ConfigListenerRegistry::ConfigListenerRegistry() : m_RefCount(1)
{
}

ConfigListenerRegistry* ConfigListenerRegistry::Create()
{
    return PLIMO_NEW(ConfigListenerRegistry, kMemCloudService)();
}

void ConfigListenerRegistry::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means that this call gave up the
    // last reference.
    if (m_RefCount.fetch_sub(1) != 1)
        return;
    // Destructor and memory are handled separately so that the block goes back under the label
    // Create allocated it with.
    this->~ConfigListenerRegistry();
    FreeWithLabel(this, kMemCloudService);
}

ConfigListenerRegistry::ListenerList& ConfigListenerRegistry::ListFor(const char* key)
{
    // Uses the lasting label, unlike the lookups in Unregister, because this name may be copied
    // into the map as a new key.
    core::string name(key, kMemCloudService);
    auto found = m_Listeners.find(name);
    if (found == m_Listeners.end())
        found = m_Listeners.emplace(name, ListenerList()).first;
    return found->second;
}

bool ConfigListenerRegistry::RegisterConfigListener(const char* key, Listener listener)
{
    return ListFor(key).Register(listener);
}

bool ConfigListenerRegistry::RegisterConfigListener(const char* key, ListenerWithUserData listener, void* userData)
{
    return ListFor(key).Register(listener, userData);
}

void ConfigListenerRegistry::UnregisterConfigListener(const char* key, Listener listener)
{
    // Looks the key up directly instead of through ListFor, so unregistering from an unknown key
    // does not add an empty entry.
    auto found = m_Listeners.find(core::string(key, kMemTempAlloc));
    if (found != m_Listeners.end())
        found->second.Unregister(listener);
}

void ConfigListenerRegistry::UnregisterConfigListener(const char* key, ListenerWithUserData listener,
                                                      void* userData)
{
    auto found = m_Listeners.find(core::string(key, kMemTempAlloc));
    if (found != m_Listeners.end())
        found->second.Unregister(listener, userData);
}

bool ConfigListenerRegistry::DispatchConfig(const char* text)
{
    if (text == nullptr)
        return false;
    JsonReadTransfer reader(text, 0, kMemCloudService);
    if (reader.HasParseError())
        return false;
    // Listeners may add keys as they run: map entries never move, so the walk goes on past them.
    for (auto& entry : m_Listeners)
        if (reader.HasMember(entry.first.c_str()))
            entry.second.Invoke(entry.first, reader);
    // True means that the text parsed, even when no registered key was in it.
    return true;
}
} // namespace Connect
} // namespace PlimoEngine
