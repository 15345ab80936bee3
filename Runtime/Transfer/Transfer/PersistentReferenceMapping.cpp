/*
 * Holds the mapping used by transfers that are given none, starting with an identity object built
 * on the base class defaults.
 */
#include "Runtime/Transfer/Transfer/PersistentReferenceMapping.h"

namespace
{
class IdentityMapping final : public PersistentReferenceMapping
{
};

const IdentityMapping s_Identity;
const PersistentReferenceMapping* s_Mapping = &s_Identity;
} // namespace

int32_t PersistentReferenceMapping::LocalFileAndPathIDToInstanceID(int32_t, int64_t pathID) const
{
    return static_cast<int32_t>(pathID);
}

LocalFileAndPathID PersistentReferenceMapping::InstanceIDToLocalFileAndPathID(int32_t instanceID) const
{
    return LocalFileAndPathID{0, instanceID};
}

bool PersistentReferenceMapping::RemapObjectReferences(int32_t, ReferenceRemapTransfer&) const
{
    return false;
}

void SetPersistentReferenceMapping(const PersistentReferenceMapping* mapping)
{
    // Never left null, so the getter can dereference it unchecked. Only the pointer is kept: the
    // mapping must outlive its installation.
    s_Mapping = mapping != nullptr ? mapping : &s_Identity;
}

const PersistentReferenceMapping& GetPersistentReferenceMapping()
{
    return *s_Mapping;
}
