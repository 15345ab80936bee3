/*
 * Keeps the meta flags in force while references are visited, and collects strong dependencies by
 * letting the collector and the transfer call each other until no new ID turns up.
 */
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"

#include "Runtime/Transfer/Transfer/PersistentReferenceMapping.h"

ReferenceRemapTransfer::ReferenceRemapTransfer(uint32_t flags, GenerateIDFunctor* functor, bool writeBack)
    : TransferBase(flags), m_Functor(functor), m_MetaFlagStack(kMemSerialization), m_WriteBack(writeBack)
{
    m_MetaFlagStack.reserve(4);
    m_MetaFlagStack.push_back(0);
}

void ReferenceRemapTransfer::PushMetaFlag(uint32_t metaFlags)
{
    // Nested fields inherit outer flags: pushing 0x2 over 0x1 gives 0x3.
    m_CurrentMetaFlags = metaFlags | m_MetaFlagStack[m_MetaFlagStack.size() - 1];
    m_MetaFlagStack.push_back(m_CurrentMetaFlags);
}

void ReferenceRemapTransfer::PopMetaFlag()
{
    // The bottom entry stays: an unbalanced pop must not empty the stack.
    if (m_MetaFlagStack.size() > 1)
        m_MetaFlagStack.pop_back();
    m_CurrentMetaFlags = m_MetaFlagStack[m_MetaFlagStack.size() - 1];
}

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t oldInstanceID, uint32_t metaFlags)
{
    // Weak references and null IDs end the walk here.
    if ((metaFlags & kMetaStrongReference) == 0 || oldInstanceID == 0)
        return oldInstanceID;
    // Inserted first, so a cycle back to this object stops here.
    if (!m_IDs->insert(oldInstanceID).second)
        return oldInstanceID;
    // A fresh transfer starts without inherited flags; false leaves the visited references
    // unchanged.
    ReferenceRemapTransfer transfer(0, this, false);
    if (!GetPersistentReferenceMapping().RemapObjectReferences(oldInstanceID, transfer))
        m_IDs->erase(oldInstanceID);
    return oldInstanceID;
}

void CollectStrongDependencies(int32_t instanceID, InstanceIDSet& ids)
{
    IDCollectorFunctor collector(ids);
    // Passing the strong flag gets the root past the collector's own check.
    collector.GenerateInstanceID(instanceID, kMetaStrongReference);
}
