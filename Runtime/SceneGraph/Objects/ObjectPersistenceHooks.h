#pragma once

#include <cstdint>

class Object;

// What objects ask of the persistent manager, which loads them from serialized files. The manager is
// a higher layer: it installs these at start-up. Until then no object is persistent: lookups of
// unknown IDs give null and references map to (0, 0).
struct ObjectPersistenceHooks
{
    void (*forgetObject)(int32_t instanceID, int flag) = nullptr;
    // Main thread: loads an object that is not in memory yet (IDs <= 0 give null).
    Object* (*loadPersistentObject)(int32_t instanceID) = nullptr;
    // Any thread: the object being produced or loaded on the calling thread.
    Object* (*loadObjectThreadSafe)(int32_t instanceID) = nullptr;
    // Inside an object read: the object a reference names, produced (and read later in the same load)
    // when it is neither live nor being loaded yet.
    Object* (*produceReferencedObject)(int32_t instanceID) = nullptr;
    bool (*isObjectAvailable)(int32_t instanceID) = nullptr;
    void (*instanceIDToLocalFileAndPathID)(int32_t instanceID, int32_t* fileID, int64_t* pathID) = nullptr;
    void (*localFileAndPathIDToInstanceID)(int32_t fileID, int64_t pathID, int32_t* instanceID) = nullptr;
};

void SetObjectPersistenceHooks(const ObjectPersistenceHooks& hooks);
const ObjectPersistenceHooks& GetObjectPersistenceHooks();

void InstanceIDToLocalFileAndPathID(int32_t instanceID, int32_t* fileID, int64_t* pathID);
void LocalFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID, int32_t* instanceID);
