#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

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
