#pragma once

#include "Runtime/Transfer/Transfer/PersistentReferenceMapping.h"

#include <cstdint>

class Object;

// What objects ask of the persistent manager, which loads them from serialized files and maps their
// references to file references. The manager is a higher layer: it installs itself at start-up. Until
// then no object is persistent: lookups of unknown IDs give null and references are the identity.
// How an object leaves the persistent manager's books.
enum ReleaseMode : int
{
    // It stops being persistent; its file may read it again.
    kReleaseNoLongerPersistent = 0,
    // It is destroyed: its file never reads it again.
    kReleaseDestroyed = 1,
};

class ObjectPersistence : public PersistentReferenceMapping
{
public:
    virtual void ForgetObject(int32_t instanceID, ReleaseMode mode) = 0;
    // Main thread: loads an object that is not in memory yet (called only for IDs > 0).
    virtual Object* LoadPersistentObject(int32_t instanceID) = 0;
    // Any thread: the object being produced or loaded on the calling thread.
    virtual Object* LoadObjectThreadSafe(int32_t instanceID) = 0;
    // Inside an object read: the object a reference names, produced (and read later in the same load)
    // when it is neither live nor being loaded yet.
    virtual Object* ProduceReferencedObject(int32_t instanceID) = 0;
    virtual bool IsObjectAvailable(int32_t instanceID) = 0;

protected:
    ~ObjectPersistence() = default;
};

// Installs persistence for objects and their references in one step; null removes it. Gives the
// previous one.
ObjectPersistence* SetObjectPersistence(ObjectPersistence* persistence);
ObjectPersistence* GetObjectPersistence();
