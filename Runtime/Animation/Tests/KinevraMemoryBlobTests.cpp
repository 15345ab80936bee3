#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Kinevra/Transfer/MemoryBlob.h"

#include <gtest/gtest.h>

using namespace kinevra;

namespace
{
template <typename T>
T* NewZeroed(memory::Allocator& allocator, uint32_t count)
{
    return NewRecords<T>(allocator, count);
}

// A controller memory as the controller builds it: two state machines (with 2 and 0 auto weights), three
// layers and a value array with every kind of value.
ControllerRuntimeMemory* MakeControllerMemory(memory::Allocator& allocator)
{
    ControllerRuntimeMemory* memory = NewRecords<ControllerRuntimeMemory>(allocator, 1);
    memory->m_StateMachineCount = 2;
    memory->m_StateMachineMemory = NewZeroed<OffsetPtr<StateMachineMemory>>(allocator, 2);
    for (uint32_t i = 0; i < 2; ++i)
    {
        StateMachineMemory* machine = NewRecords<StateMachineMemory>(allocator, 1);
        machine->m_CurrentStateIndex = 10 + i;
        machine->m_TransitionTime = 0.25f * static_cast<float>(i + 1);
        machine->m_InTransition = i == 1;
        machine->m_ResetPlayableGraph = true;
        if (i == 0)
        {
            machine->m_MotionSetCount = 2;
            machine->m_MotionSetAutoWeightArray = NewZeroed<float>(allocator, 2);
            machine->m_MotionSetAutoWeightArray[1] = 0.5f;
        }
        memory->m_StateMachineMemory[i] = machine;
    }
    memory->m_LayerCount = 3;
    memory->m_LayerWeights = NewZeroed<float>(allocator, 3);
    memory->m_LayerWeights[2] = 0.75f;
    ValueArray* values = NewRecords<ValueArray>(allocator, 1);
    values->m_PositionCount = 1;
    values->m_PositionValues = NewZeroed<float3>(allocator, 1);
    values->m_PositionValues[0] = float3(1, 2, 3, 9);
    values->m_QuaternionCount = 1;
    values->m_QuaternionValues = NewZeroed<float4>(allocator, 1);
    values->m_QuaternionValues[0] = float4(0, 0, 0, 1);
    values->m_FloatCount = 2;
    values->m_FloatValues = NewZeroed<float>(allocator, 2);
    values->m_FloatValues[1] = -4;
    values->m_IntCount = 1;
    values->m_IntValues = NewZeroed<int32_t>(allocator, 1);
    values->m_IntValues[0] = 42;
    values->m_BoolCount = 3;
    values->m_BoolValues = NewZeroed<bool>(allocator, 3);
    values->m_BoolValues[2] = true;
    memory->m_Values = values;
    memory->m_FirstEval = 1;
    memory->m_InPlayback = true;
    return memory;
}

bool Inside(const void* p, const void* block, size_t size)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uintptr_t b = reinterpret_cast<uintptr_t>(block);
    return a >= b && a < b + size;
}

class FailingAllocator final : public memory::Allocator
{
public:
    void* Allocate(size_t, size_t) override { return nullptr; }
    void Deallocate(void*) override {}
};
} // namespace

TEST(KinevraMemoryBlob, RecordSizesFromTheCounter)
{
    AvatarMemory avatar;
    ControllerRuntimeMemory controller;
    StateMachineMemory machine;
    ValueArray values;
    EXPECT_EQ(ComputeBlobSize(avatar), 176u);
    EXPECT_EQ(ComputeBlobSize(controller), 48u);
    EXPECT_EQ(ComputeBlobSize(machine), 120u);
    EXPECT_EQ(ComputeBlobSize(values), 96u);
}

TEST(KinevraMemoryBlob, ControllerMemoryClonesIntoOneBlock)
{
    memory::KinevraAllocator heap(kMemAnimation);
    memory::ChainedAllocator source(kMemAnimation);
    ControllerRuntimeMemory* original = MakeControllerMemory(source);
    memory::ChainedAllocator target(kMemAnimation);
    size_t size = 0;
    ControllerRuntimeMemory* copy = CopyControllerMemoryToBlob(*original, target, size);
    ASSERT_NE(copy, nullptr);
    // Depth first: header 48, two machine pointers 16, machine 0 and its two weights, machine 1, three
    // layer weights, 4 bytes to align the value array, its 96-byte header, 8 bytes to align the
    // positions to 16, then positions, quaternions, floats, ints and bools.
    EXPECT_EQ(size, 48u + 16 + 120 + 8 + 120 + 12 + 4 + 96 + 8 + 16 + 16 + 8 + 4 + 3);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(copy->m_Values.Get()) - reinterpret_cast<const uint8_t*>(copy), 328);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(copy->m_StateMachineMemory[1].Get()) -
                  reinterpret_cast<const uint8_t*>(copy),
              192);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy) % 16, 0u);

    // Every reference resolves inside the block; the source is left as it was.
    ASSERT_EQ(copy->m_StateMachineCount, 2u);
    EXPECT_TRUE(Inside(copy->m_StateMachineMemory.Get(), copy, size));
    for (uint32_t i = 0; i < 2; ++i)
    {
        const StateMachineMemory* machine = copy->m_StateMachineMemory[i].Get();
        ASSERT_TRUE(Inside(machine, copy, size));
        EXPECT_EQ(machine->m_CurrentStateIndex, 10 + i);
        EXPECT_EQ(machine->m_TransitionTime, 0.25f * static_cast<float>(i + 1));
        EXPECT_EQ(machine->m_InTransition, i == 1);
        EXPECT_TRUE(machine->m_ResetPlayableGraph);
        EXPECT_EQ(machine->m_TransitionIndex, -1);
    }
    const StateMachineMemory& first = *copy->m_StateMachineMemory[0];
    ASSERT_EQ(first.m_MotionSetCount, 2u);
    EXPECT_TRUE(Inside(first.m_MotionSetAutoWeightArray.Get(), copy, size));
    EXPECT_EQ(first.m_MotionSetAutoWeightArray[1], 0.5f);
    EXPECT_TRUE(copy->m_StateMachineMemory[1]->m_MotionSetAutoWeightArray.IsNull());
    EXPECT_EQ(copy->m_LayerWeights[2], 0.75f);
    EXPECT_TRUE(Inside(copy->m_LayerWeights.Get(), copy, size));
    const ValueArray& values = *copy->m_Values;
    EXPECT_TRUE(Inside(&values, copy, size));
    EXPECT_EQ(values.m_PositionValues[0].y, 2);
    EXPECT_EQ(values.m_PositionValues[0].w, 9);
    EXPECT_EQ(values.m_QuaternionValues[0].w, 1);
    EXPECT_TRUE(values.m_ScaleValues.IsNull());
    EXPECT_EQ(values.m_FloatValues[1], -4);
    EXPECT_EQ(values.m_IntValues[0], 42);
    EXPECT_TRUE(values.m_BoolValues[2]);
    EXPECT_TRUE(Inside(&values.m_BoolValues[2], copy, size));
    EXPECT_EQ(copy->m_FirstEval, 1);
    EXPECT_TRUE(copy->m_InPlayback);
    EXPECT_EQ(original->m_StateMachineMemory[0]->m_MotionSetAutoWeightArray[1], 0.5f);

    // The clone of a clone is the same bytes: nothing in it depends on its address.
    size_t again = 0;
    void* second = CopyControllerMemoryToBlob(*copy, heap, again);
    ASSERT_EQ(again, size);
    EXPECT_EQ(std::memcmp(second, copy, size), 0);
    heap.Deallocate(second);
}

TEST(KinevraMemoryBlob, EmptyValueArrayIsItsHeaderAlone)
{
    ControllerRuntimeMemory memory;
    ValueArray values;
    memory.m_Values = &values;
    memory::ChainedAllocator target(kMemAnimation);
    size_t size = 0;
    ControllerRuntimeMemory* copy = CopyControllerMemoryToBlob(memory, target, size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(size, 48u + 96);
    const ValueArray& packed = *copy->m_Values;
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&packed) - reinterpret_cast<const uint8_t*>(copy), 48);
    for (const int64_t offset : {packed.m_PositionValues.GetOffset(), packed.m_QuaternionValues.GetOffset(),
                                 packed.m_ScaleValues.GetOffset(), packed.m_FloatValues.GetOffset(),
                                 packed.m_IntValues.GetOffset(), packed.m_BoolValues.GetOffset()})
        EXPECT_EQ(offset, 0);
}

TEST(KinevraMemoryBlob, AvatarMemoryRoundTripAndFailingTarget)
{
    AvatarMemory memory;
    memory.m_LeftFootX.t = float3(1, 2, 3, 4);
    memory.m_Pivot = float4(5, 6, 7, 8);
    memory.m_PivotWeight = 0.25f;
    memory.m_FirstEval = false;
    memory.m_SkeletonPoseOutputReady = true;
    memory::ChainedAllocator target(kMemAnimation);
    size_t size = 0;
    AvatarMemory* copy = CopyAvatarMemoryToBlob(memory, target, size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(size, 176u);
    // The blob carries the fourth components of translations too.
    EXPECT_EQ(copy->m_LeftFootX.t.w, 4);
    EXPECT_EQ(copy->m_Pivot.z, 7);
    EXPECT_EQ(copy->m_PivotWeight, 0.25f);
    EXPECT_FALSE(copy->m_FirstEval);
    EXPECT_TRUE(copy->m_SkeletonPoseOutputReady);

    FailingAllocator failing;
    size_t reported = 0;
    EXPECT_EQ(CopyAvatarMemoryToBlob(memory, failing, reported), nullptr);
    EXPECT_EQ(reported, 176u);
    memory::ChainedAllocator source(kMemAnimation);
    ControllerRuntimeMemory* controller = MakeControllerMemory(source);
    reported = 0;
    EXPECT_EQ(CopyControllerMemoryToBlob(*controller, failing, reported), nullptr);
    EXPECT_GT(reported, 48u);
}
