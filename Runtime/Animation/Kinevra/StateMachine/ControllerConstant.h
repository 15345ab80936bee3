#pragma once

#include "Runtime/Animation/Kinevra/Constants/ValueArray.h"
#include "Runtime/Animation/Kinevra/Human/HumanPose.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Animation/Kinevra/StateMachine/StateMachineConstants.h"

#include <cstdint>

// The immutable description of an animator controller: its layers, their state machines and its
// parameters with their defaults, one blob of offset-pointer records.
namespace kinevra
{
struct LayerConstant
{
    static const char* GetTypeString() { return "LayerConstant"; }
    static constexpr uint64_t kMinStreamedSize = 40;
    // Always read: no defaults.
    uint32_t m_StateMachineIndex;
    uint32_t m_StateMachineMotionSetIndex;
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding;
    int32_t m_LayerBlendingMode = 0;
    float m_DefaultWeight;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ControllerConstant
{
    static const char* GetTypeString() { return "ControllerConstant"; }
    static constexpr uint64_t kMinStreamedSize = 8;
    uint32_t m_LayerCount = 0;
    OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A constant with no layers, no state machines and no parameters: what a controller without data holds.
// Null when out of memory.
ControllerConstant* CreateEmptyControllerConstant(memory::Allocator& allocator);

// Whether evaluating the constant stays inside its arrays: every index a record holds names an element
// that exists (children after their parents, 2-D tables sized by the child count). A constant read from a
// damaged file that fails this must not be used.
// clipCount bounds the clips leaves name.
bool ValidateControllerConstant(const ControllerConstant& constant, uint32_t clipCount);

// Older names of the constant's stored fields; once, at start-up.
void RegisterControllerConstantRenames();
} // namespace kinevra
