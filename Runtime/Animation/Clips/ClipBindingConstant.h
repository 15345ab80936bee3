#pragma once

#include "Runtime/Animation/Clips/CurveRecords.h"
#include "Runtime/SceneGraph/Animation/AnimationBinding.h"

// The custom type of an Animator binding that drives a humanoid channel (a generic human binding name)
// rather than a property.
constexpr uint8_t kHumanMuscleCustomType = 8;

// A muscle clip's bindings, one per value, and the objects its reference curves show.
struct AnimationClipBindingConstant
{
    DECLARE_SERIALIZE_TYPE("AnimationClipBindingConstant")
    explicit AnimationClipBindingConstant(MemLabelIdentifier label = kMemAnimation)
        : genericBindings(label), pptrCurveMapping(label)
    {
    }

    dynamic_array<GenericBinding> genericBindings;
    dynamic_array<PPtr<Object>> pptrCurveMapping;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(genericBindings);
        transfer.Align();
        TRANSFER(pptrCurveMapping);
        transfer.Align();
    }
};
