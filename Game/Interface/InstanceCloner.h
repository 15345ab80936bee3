#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

// Copies its own object beside the original, with meshes of its own so that the copy can be changed
// without touching the source; and a component that holds two floats.

namespace Marrowtide
{
class InstanceCloner : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(InstanceCloner, PlimoEngine::MonoBehaviour)
public:
    void Ctor();
    brenic::Ref<InstanceCloner> Clone();

    // Kept for the scene data; cloning does not read it.
    bool enabledFlag;
};

class FloatPair : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(FloatPair, PlimoEngine::MonoBehaviour)
public:
    float get_First() { return first; }
    void set_First(float value) { first = value; }
    float get_Second() { return second; }
    void set_Second(float value) { second = value; }

    // Kept for the scene data; the accessors do not use it.
    bool unusedFlag;
    float first;
    float second;
};
} // namespace Marrowtide
