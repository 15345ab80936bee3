#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Kinevra/StateMachine/ControllerConstantTransfer.h"
#include "Runtime/Animation/Tests/KinevraTestRecords.h"
#include "Runtime/Core/Testing/FuzzConsole.h"

#include <cstddef>
#include <cstring>
#include <cstdint>

// Controller constants come from the player's data files: any bytes must read, by the streamed readers
// of both byte orders or by the constant's own stored type tree (the first byte picks which, and for the
// tree the stored versions of states and nodes), without reading past the data or allocating more than
// it backs; whatever validates must then be walked by its indices without leaving its arrays.

namespace
{
using namespace kinevra;

volatile uint32_t s_Sink = 0;

void WalkTree(const BlendTreeConstant& tree)
{
    for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
        for (uint32_t c = 0; c < node.m_ChildCount; ++c)
        {
            const BlendTreeNodeConstant& child = *tree.m_NodeArray[node.m_ChildIndices[c]];
            s_Sink = s_Sink + child.m_ClipID;
            if (node.m_BlendType == kBlendSimple1D)
                s_Sink = s_Sink + (node.m_Blend1dData->m_ChildThresholdArray[c] != 0.0f);
            else if (node.m_BlendType == kBlendDirect)
                s_Sink = s_Sink + node.m_BlendDirectData->m_ChildBlendEventIDArray[c];
            else
                s_Sink = s_Sink + (node.m_Blend2dData->m_ChildPositionArray[c].x != 0.0f);
        }
        if (node.m_ChildCount != 0 && node.m_BlendType >= kBlendSimpleDirectional2D &&
            node.m_BlendType <= kBlendFreeformCartesian2D)
        {
            const Blend2dDataConstant& data = *node.m_Blend2dData;
            for (uint32_t i = 0; i < data.m_ChildNeighborListCount; ++i)
                for (uint32_t j = 0; j < data.m_ChildNeighborListArray[i].m_Count; ++j)
                    s_Sink = s_Sink + (data.m_ChildPositionArray[data.m_ChildNeighborListArray[i].m_NeighborArray[j]].y != 0.0f);
        }
    }
}

void Walk(const ControllerConstant& constant)
{
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const LayerConstant& layer = *constant.m_LayerArray[l];
        const StateMachineConstant& machine = *constant.m_StateMachineArray[layer.m_StateMachineIndex];
        if (machine.m_StateCount != 0)
            s_Sink = s_Sink + machine.m_StateConstantArray[machine.m_DefaultState]->m_NameID;
        for (uint32_t s = 0; s < machine.m_StateCount; ++s)
        {
            const StateConstant& state = *machine.m_StateConstantArray[s];
            if (const BlendTreeConstant* tree = GetBlendTreeConstant(state, layer.m_StateMachineMotionSetIndex))
                WalkTree(*tree);
            for (uint32_t t = 0; t < state.m_TransitionCount; ++t)
            {
                const uint32_t destination = state.m_TransitionConstantArray[t]->m_DestinationState;
                if (destination < machine.m_StateCount)
                    s_Sink = s_Sink + machine.m_StateConstantArray[destination]->m_PathID;
                else if (destination != 0xFFFFFFFFu)
                    s_Sink = s_Sink + machine.m_SelectorStateConstantArray[destination - 30000]->m_FullPathID;
            }
        }
    }
    for (uint32_t i = 0; i < constant.m_Values->m_Count; ++i)
    {
        const ValueConstant& value = constant.m_Values->m_ValueArray[i];
        if (value.m_Type == kFloatType)
            s_Sink = s_Sink + (constant.m_DefaultValues->m_FloatValues[value.m_Index] != 0.0f);
        else if (value.m_Type == kBoolType || value.m_Type == kTriggerType)
            s_Sink = s_Sink + constant.m_DefaultValues->m_BoolValues[value.m_Index];
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    kinevra::RegisterControllerConstantRenames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    using namespace kinevra_test;
    if (size < 1)
        return 0;
    memory::ChainedAllocator allocator(kMemAnimation);
    ControllerConstant* constant = NewRecords<ControllerConstant>(allocator, 1);
    const uint8_t* data = input + 1;
    const size_t length = size - 1;
    switch (input[0] % 4)
    {
    case 0: ReadStreamed<false>(data, length, *constant, &allocator); break;
    case 1: ReadStreamed<true>(data, length, *constant, &allocator); break;
    default:
    {
        TypeTree tree;
        BuildDefaultTree<ControllerConstant>(tree);
        // Older versions of states and nodes run their conversions on what was read.
        const uint16_t version = static_cast<uint16_t>(input[0] >> 4);
        for (TypeTreeNode& node : tree.GetNodes())
        {
            const char* type = tree.GetString(node.m_TypeStrOffset);
            if (std::strcmp(type, "StateConstant") == 0 || std::strcmp(type, "BlendTreeNodeConstant") == 0)
                node.m_Version = version;
        }
        ReadByStoredTree(tree, data, length, *constant, &allocator, (input[0] & 4) != 0);
        break;
    }
    }
    // Clip indices are bounded by the clips of the asset; any count serves the walk.
    if (ValidateControllerConstant(*constant, 16))
        Walk(*constant);
    return 0;
}
