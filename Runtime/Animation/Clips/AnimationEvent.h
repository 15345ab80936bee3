#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

struct AnimatorClipInfoValue;
struct AnimatorStateInfo;

// A script call at a time of an animation clip: the method name and what it is given.
struct AnimationEvent
{
    DECLARE_SERIALIZE_TYPE("AnimationEvent")
    static constexpr uint64_t kMinStreamedSize = 36;
    explicit AnimationEvent(MemLabelIdentifier label = kMemAnimation) : functionName(label), data(label) {}

    float time = 0;
    core::string functionName;
    core::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    // Who fires it, set only while it is being delivered (not serialized). The sender is the legacy
    // state, opaque until the legacy Animation component's states exist.
    mutable void* stateSender = nullptr;
    mutable const AnimatorStateInfo* animatorStateInfo = nullptr;
    mutable const AnimatorClipInfoValue* animatorClipInfo = nullptr;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(time);
        TRANSFER(functionName);
        TRANSFER(data);
        TRANSFER(objectReferenceParameter);
        TRANSFER(floatParameter);
        TRANSFER(intParameter);
        TRANSFER(messageOptions);
    }
};
