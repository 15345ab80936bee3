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

// Where the transfer layer reaches the persistent manager and the object model, which sit above or
// beside it: the manager installs the conversions between instance IDs and file references, the
// object model installs the dereference used by dependency collection. Until then the conversions
// are the identity (instance ID n is (0, n)) and nothing is dereferenced.
struct PersistentReferenceHooks
{
    // Called for every reference read with kReadWriteFromSerializedFile.
    int32_t (*localFileAndPathIDToInstanceID)(int32_t fileID, int64_t pathID) = nullptr;
    // Called for every reference written with kReadWriteFromSerializedFile.
    LocalFileAndPathID (*instanceIDToLocalFileAndPathID)(int32_t instanceID) = nullptr;
    // Finds (loading when needed) the object of an instance ID and runs its remap operation with the
    // transfer; false when no object results.
    bool (*remapObjectReferences)(int32_t instanceID, ReferenceRemapTransfer& transfer) = nullptr;
};

// Installs the hooks; members left null keep their defaults. Gives the previous set.
PersistentReferenceHooks SetPersistentReferenceHooks(const PersistentReferenceHooks& hooks);
const PersistentReferenceHooks& GetPersistentReferenceHooks();

int32_t LocalFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID);
LocalFileAndPathID InstanceIDToLocalFileAndPathID(int32_t instanceID);
