#pragma once

#include "Runtime/Animation/Kinevra/Transfer/ContainerTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

// A state of a layer: the key under which a state's behaviours are listed.
struct StateKey
{
    static const char* GetTypeString() { return "StateKey"; }
    static constexpr uint64_t kMinStreamedSize = 8;
    uint32_t m_StateID = 0;
    int32_t m_LayerIndex = -1;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_StateID);
        TRANSFER(m_LayerIndex);
    }
};

// A run of m_StateMachineBehaviourIndices.
struct StateRange
{
    static const char* GetTypeString() { return "StateRange"; }
    static constexpr uint64_t kMinStreamedSize = 8;
    uint32_t m_StartIndex = 0;
    uint32_t m_Count = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_StartIndex);
        TRANSFER(m_Count);
    }
};

template <>
struct MightContainObjectReference<StateKey>
{
    static constexpr bool value = false;
};
template <>
struct MightContainObjectReference<StateRange>
{
    static constexpr bool value = false;
};

// Which behaviours each state of a controller runs: ranges by key into the index list. Transfer keeps
// the order it finds; the controller sorts them once it has them.
struct StateMachineBehaviourVectorDescription
{
    static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
    dynamic_array<std::pair<StateKey, StateRange>> m_StateMachineBehaviourRanges{kMemAnimation};
    dynamic_array<uint32_t> m_StateMachineBehaviourIndices{kMemAnimation};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(m_StateMachineBehaviourRanges, "m_StateMachineBehaviourRanges", "map");
        TRANSFER(m_StateMachineBehaviourIndices);
        transfer.Align();
    }
};

template <>
struct MightContainObjectReference<StateMachineBehaviourVectorDescription>
{
    static constexpr bool value = false;
};
