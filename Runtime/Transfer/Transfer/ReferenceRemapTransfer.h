#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Transfer/Transfer/StreamingInfo.h"
#include "Runtime/Transfer/Transfer/TransferBase.h"

#include <set>

// Maps one instance ID to another while references are visited.
class GenerateIDFunctor
{
public:
    virtual int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};

// Visits only object references and hands their instance IDs to the functor; with write-back the
// functor's answer is stored into the reference.
class ReferenceRemapTransfer : public TransferBase
{
public:
    ReferenceRemapTransfer(uint32_t flags, GenerateIDFunctor* functor, bool writeBack);

    bool IsRemapPPtrTransfer() const { return true; }

    template <typename T>
    void Transfer(T& data, const char*, uint32_t metaFlags = kNoTransferFlags)
    {
        if constexpr (MightContainObjectReference<T>::value)
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                PopMetaFlag();
        }
    }
    template <typename T>
    void TransferWithTypeString(T& data, const char* name, const char*, uint32_t metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }

    template <typename T>
    void TransferBasicData(T&)
    {
    }

    template <typename Container>
    void TransferSTLStyleArray(Container& data, uint32_t = kNoTransferFlags)
    {
        typedef typename SerializeTraits<Container>::value_type Element;
        if constexpr (MightContainObjectReference<Element>::value)
        {
            for (Element& element : data)
                Transfer(element, "data");
        }
    }

    template <typename Reference>
    void TransferObjectReference(Reference& reference)
    {
        const int32_t remapped = m_Functor->GenerateInstanceID(reference.GetInstanceID(), m_CurrentMetaFlags);
        if (!m_WriteBack)
            return;
        if constexpr (requires { reference.AssignRemappedInstanceID(remapped); })
            reference.AssignRemappedInstanceID(remapped);
        else
            reference.SetInstanceID(remapped);
    }

    void Align() {}
    void TransferTypeless(uint32_t*, const char*, uint32_t = kNoTransferFlags) {}
    void TransferTypelessData(uint32_t, void*, uint32_t = kNoTransferFlags) {}
    void TransferStreamingInfo(StreamingInfo&, const char*) {}

    // The new top is the flags OR-ed with the previous top.
    void PushMetaFlag(uint32_t metaFlags);
    void PopMetaFlag();
    uint32_t GetCurrentMetaFlags() const { return m_CurrentMetaFlags; }
    size_t GetMetaFlagDepth() const { return m_MetaFlagStack.size(); }

    GenerateIDFunctor* GetFunctor() const { return m_Functor; }
    bool GetWriteBack() const { return m_WriteBack; }

private:
    GenerateIDFunctor* m_Functor;
    dynamic_array<uint32_t> m_MetaFlagStack;
    uint32_t m_CurrentMetaFlags = 0;
    bool m_WriteBack;
};

typedef std::set<int32_t, std::less<int32_t>, stl_allocator<int32_t, kMemSerialization, 16>> InstanceIDSet;

// Collects the instance IDs reachable through strong references, each object visited once.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(InstanceIDSet& ids) : m_IDs(&ids) {}
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t metaFlags) override;

private:
    InstanceIDSet* m_IDs;
};

// Adds the object and everything it reaches through strong references to the set. Objects are
// reached through the installed mapping (PersistentReferenceMapping).
void CollectStrongDependencies(int32_t instanceID, InstanceIDSet& ids);
