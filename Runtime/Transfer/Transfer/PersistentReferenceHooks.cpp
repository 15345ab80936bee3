/*
 * Keeps one global set of hooks and routes reference conversions through it, falling back to the
 * identity where a hook is null: instance ID 7 becomes (0, 7) and back.
 */
#include "Runtime/Transfer/Transfer/PersistentReferenceHooks.h"

namespace
{
PersistentReferenceHooks g_Hooks;
}

PersistentReferenceHooks SetPersistentReferenceHooks(const PersistentReferenceHooks& hooks)
{
    // Copied before the overwrite, so a caller can later reinstall the previous set.
    const PersistentReferenceHooks previous = g_Hooks;
    g_Hooks = hooks;
    return previous;
}

const PersistentReferenceHooks& GetPersistentReferenceHooks()
{
    return g_Hooks;
}

int32_t LocalFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID)
{
    if (g_Hooks.localFileAndPathIDToInstanceID != nullptr)
        return g_Hooks.localFileAndPathIDToInstanceID(fileID, pathID);
    return static_cast<int32_t>(pathID);
}

LocalFileAndPathID InstanceIDToLocalFileAndPathID(int32_t instanceID)
{
    if (g_Hooks.instanceIDToLocalFileAndPathID != nullptr)
        return g_Hooks.instanceIDToLocalFileAndPathID(instanceID);
    return LocalFileAndPathID{0, instanceID};
}
