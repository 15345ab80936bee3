#pragma once

#include <cstdint>

class ReferenceRemapTransfer;

// The file-side form of an object reference: file ID 0 is the file itself, n its n-th external
// reference; path ID 0 is a null reference.
struct LocalFileAndPathID
{
    int32_t fileID;
    int64_t pathID;
};

// How references between objects map to references inside files. The persistent manager, a higher
// layer, installs its mapping through the object model (ObjectPersistence); a writer of one file passes
// its own to the transfer. Without one the conversions are the identity (instance ID n is (0, n)) and
// nothing is dereferenced.
class PersistentReferenceMapping
{
public:
    // Called for every reference read with kReadWriteFromSerializedFile.
    virtual int32_t LocalFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) const;
    // Called for every reference written with kReadWriteFromSerializedFile.
    virtual LocalFileAndPathID InstanceIDToLocalFileAndPathID(int32_t instanceID) const;
    // Finds (loading when needed) the object of an instance ID and runs its remap operation with the
    // transfer; false when no object results.
    virtual bool RemapObjectReferences(int32_t instanceID, ReferenceRemapTransfer& transfer) const;

protected:
    ~PersistentReferenceMapping() = default;
};

// The mapping transfers use when they are given none; null restores the identity.
void SetPersistentReferenceMapping(const PersistentReferenceMapping* mapping);
const PersistentReferenceMapping& GetPersistentReferenceMapping();
