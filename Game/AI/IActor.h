#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ManagedClass.h"

#include <cstdint>

// Whatever a scripted step can send somewhere or have use something: a point or an object to walk to,
// an object to use (with two further objects of the step's own), and where it stands.

namespace Marrowtide
{
class IActor
{
    PLIMO_INTERFACE(IActor)
public:
    virtual void GoTo(PlimoEngine::Vector3 point) = 0;
    virtual void GoTo(brenic::Ref<PlimoEngine::Object> target) = 0;
    virtual void Interact(brenic::Ref<PlimoEngine::Object> target) = 0;
    virtual void Interact(brenic::Ref<PlimoEngine::Object> target, brenic::Ref<PlimoEngine::Object> a,
                          brenic::Ref<PlimoEngine::Object> b) = 0;
    virtual PlimoEngine::Vector3 Position() = 0;
};
} // namespace Marrowtide
